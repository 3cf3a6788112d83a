// The application's instance of TAddCurrencyForm.
#include "forms/AddCurrencyForm.h"

TAddCurrencyForm* AddCurrencyForm = nullptr;
