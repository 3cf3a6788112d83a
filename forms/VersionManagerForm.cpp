// The application's instance of TVersionManagerForm.
#include "forms/VersionManagerForm.h"

TVersionManagerForm* VersionManagerForm = nullptr;
