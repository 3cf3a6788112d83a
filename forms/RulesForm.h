// The rules of the service: a picture that carries their text and a Close
// button. Its caption is the contact window's, as the service has it.
//
// Created once at start and reused for the whole run.
#pragma once

#include "platform/vcl/Form.h"

class TsuiButton;
class TsuiForm;
class TsuiImagePanel;
class TsuiThemeManager;

class TRulesForm : public TForm {
    MG_CLASS(TRulesForm, TForm)

    explicit TRulesForm(TComponent* owner);
    static void Publish(TPublisher<TRulesForm>& p);

    // Close: the result OK.
    void suiButton2Click(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiImagePanel* suiImagePanel1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiThemeManager* suiThemeManager1 = nullptr;
};

// The application's instance.
extern TRulesForm* RulesForm;
