// The application's instance of TSignalAdminForm.
#include "forms/SignalAdminForm.h"

TSignalAdminForm* SignalAdminForm = nullptr;
