// The application's instance of TConfigureAllLotsizeForm.
#include "forms/ConfigureAllLotsizeForm.h"

TConfigureAllLotsizeForm* ConfigureAllLotsizeForm = nullptr;
