// The wait window: one message shown while a download or an upload blocks
// the program (the patch download of the version check, the patch upload).
// Callers hide it again themselves when the work is done or has failed.
#pragma once

#include "platform/vcl/Form.h"

class TsuiForm;
class TsuiMemo;

class TWaitForm : public TForm {
    MG_CLASS(TWaitForm, TForm)

    explicit TWaitForm(TComponent* owner);

    // Sets the message, shows the window and lets it paint once. Called
    // again while shown, it replaces the message.
    void ShowWait(const AnsiString& text);

    TsuiForm* suiForm1 = nullptr;
    TsuiMemo* messageLabel = nullptr;
};

// The application's instance.
extern TWaitForm* WaitForm;
