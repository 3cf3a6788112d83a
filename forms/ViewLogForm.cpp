// The application's instance of TViewLogForm.
#include "forms/ViewLogForm.h"

TViewLogForm* ViewLogForm = nullptr;
