// The application's instance of TLotsizeAdminForm.
#include "forms/LotsizeAdminForm.h"

TLotsizeAdminForm* LotsizeAdminForm = nullptr;
