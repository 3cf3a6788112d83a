// The framework's standard control classes, registered by name so form
// files can make them (FormsInit registers, FormsShutdown unregisters).
#pragma once

void RegisterStandardControls();
void UnregisterStandardControls();
