// How to reach the service: a picture that carries the addresses and a
// Close button.
//
// Created once at start and reused for the whole run.
#pragma once

#include "platform/vcl/Form.h"

class TsuiButton;
class TsuiImagePanel;

class TContactForm : public TForm {
    MG_CLASS(TContactForm, TForm)

    explicit TContactForm(TComponent* owner);
    static void Publish(TPublisher<TContactForm>& p);

    // Close: the result OK.
    void suiButton2Click(TObject* sender);

    TsuiImagePanel* suiImagePanel1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
};

// The application's instance.
extern TContactForm* ContactForm;
