// The disclaimer: a picture that carries its text, Accept and Reject. It must
// be accepted once on each computer (the local setting "disclaimer" is "1"
// from then on) before the login window can be used; Reject ends the
// program.
//
// Created once at start and reused for the whole run.
#pragma once

#include "platform/vcl/Form.h"

class TsuiButton;
class TsuiForm;
class TsuiImagePanel;
class TsuiThemeManager;

class TDisclaimerForm : public TForm {
    MG_CLASS(TDisclaimerForm, TForm)

    explicit TDisclaimerForm(TComponent* owner);
    static void Publish(TPublisher<TDisclaimerForm>& p);

    // Shows the window modally unless the local setting "disclaimer" is "1".
    void CheckDisclaimer();
    // Accept: stores "1" and closes with OK. Reject: ends the program.
    void suiButton1Click(TObject* sender);
    void suiButton2Click(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiImagePanel* suiImagePanel1 = nullptr;
    TsuiButton* suiButton1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiThemeManager* suiThemeManager1 = nullptr;
};

// The application's instance.
extern TDisclaimerForm* DisclaimerForm;
