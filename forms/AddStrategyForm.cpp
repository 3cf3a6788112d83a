// The application's instance of TAddStrategyForm.
#include "forms/AddStrategyForm.h"

TAddStrategyForm* AddStrategyForm = nullptr;
