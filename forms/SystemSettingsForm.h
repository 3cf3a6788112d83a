// An empty window of its class for now: the start-up creates it in its place,
// and its own layout and behaviour come with the window's work.
#pragma once

#include "platform/vcl/Form.h"

class TSystemSettingsForm : public TForm {
    MG_CLASS(TSystemSettingsForm, TForm)

    explicit TSystemSettingsForm(TComponent* owner) : TForm(owner) {}

    // Asks for the service-wide settings (get-system-settings) after letting
    // pending messages run; the reply stores them.
    void RequestSystemSettings();
};

// The application's instance.
extern TSystemSettingsForm* SystemSettingsForm;
