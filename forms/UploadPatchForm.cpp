// The application's instance of TUploadPatchForm.
#include "forms/UploadPatchForm.h"

TUploadPatchForm* UploadPatchForm = nullptr;
