// How to reach the service: a picture that carries the addresses and a
// Close button.
//
// Created once at start and reused for the whole run.
#pragma once

#include "platform/vcl/Form.h"

class TsuiButton;
class TsuiForm;
class TsuiImagePanel;
class TsuiThemeManager;

class TContactForm : public TForm {
    MG_CLASS(TContactForm, TForm)

    explicit TContactForm(TComponent* owner);
    static void Publish(TPublisher<TContactForm>& p);

    // Close: the result OK.
    void suiButton2Click(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiImagePanel* suiImagePanel1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiThemeManager* suiThemeManager1 = nullptr;
};

// The application's instance.
extern TContactForm* ContactForm;
