// The framework's standard control classes, registered by name so form
// files can make them (FormsInit calls this).
#pragma once

void RegisterStandardControls();
