// The application's instance of TSystemSettingsForm.
#include "forms/SystemSettingsForm.h"

TSystemSettingsForm* SystemSettingsForm = nullptr;
