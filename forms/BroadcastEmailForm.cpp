// The application's instance of TBroadcastEmailForm.
#include "forms/BroadcastEmailForm.h"

TBroadcastEmailForm* BroadcastEmailForm = nullptr;
