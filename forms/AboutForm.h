// About the program: a picture that carries its text and a Close button.
//
// Created once at start and reused for the whole run.
#pragma once

#include "platform/vcl/Form.h"

class TsuiButton;
class TsuiForm;
class TsuiImagePanel;
class TsuiThemeManager;

class TAboutForm : public TForm {
    MG_CLASS(TAboutForm, TForm)

    explicit TAboutForm(TComponent* owner);
    static void Publish(TPublisher<TAboutForm>& p);

    // Close: the result OK.
    void suiButton2Click(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiImagePanel* suiImagePanel1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiThemeManager* suiThemeManager1 = nullptr;
};

// The application's instance.
extern TAboutForm* AboutForm;
