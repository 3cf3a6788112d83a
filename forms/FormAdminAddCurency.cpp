// The application's instance of TAdminAddCurrencyForm.
#include "forms/AdminAddCurrencyForm.h"

TAdminAddCurrencyForm* AdminAddCurrencyForm = nullptr;
