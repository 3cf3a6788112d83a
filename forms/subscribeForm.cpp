// The application's instance of TsubscribeForm.
#include "forms/subscribeForm.h"

TsubscribeForm* subscribeForm = nullptr;
