// The application's instance of TUserPreferencesForm.
#include "forms/UserPreferencesForm.h"

TUserPreferencesForm* UserPreferencesForm = nullptr;
