// The application's instance of TUserAdminForm.
#include "forms/UserAdminForm.h"

TUserAdminForm* UserAdminForm = nullptr;
