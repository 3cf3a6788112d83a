// The application's instance of TAddUserForm.
#include "forms/AddUserForm.h"

TAddUserForm* AddUserForm = nullptr;
