// The application's instance of TCurrencyAdminForm.
#include "forms/CurrencyAdminForm.h"

TCurrencyAdminForm* CurrencyAdminForm = nullptr;
