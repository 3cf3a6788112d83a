// The application's instance of TAddTicketForm.
#include "forms/AddTicketForm.h"

TAddTicketForm* AddTicketForm = nullptr;
