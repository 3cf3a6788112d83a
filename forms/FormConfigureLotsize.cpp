// The application's instance of TConfigureLotsizeForm.
#include "forms/ConfigureLotsizeForm.h"

TConfigureLotsizeForm* ConfigureLotsizeForm = nullptr;
