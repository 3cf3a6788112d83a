// The application's instance of TStrategyAdminForm.
#include "forms/StrategyAdminForm.h"

TStrategyAdminForm* StrategyAdminForm = nullptr;
