// The disclaimer window.
#include "forms/DisclaimerForm.h"

#include "app/local_DM.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/vcl/Application.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"

// The global instance pointer, null until the application creates the window.
TDisclaimerForm* DisclaimerForm = nullptr;

TDisclaimerForm::TDisclaimerForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", "DisclaimerForm");
    suiImagePanel1 = FormComponent<TsuiImagePanel>(this, "suiImagePanel1", "DisclaimerForm");
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", "DisclaimerForm");
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", "DisclaimerForm");
    suiThemeManager1 = FormComponent<TsuiThemeManager>(this, "suiThemeManager1", "DisclaimerForm");
    // The theme is applied after every component is bound.
    ApplyMainWindowTheme(this);
}

void TDisclaimerForm::Publish(TPublisher<TDisclaimerForm>& p)
{
    p.Method<&TDisclaimerForm::suiButton1Click>("suiButton1Click");
    p.Method<&TDisclaimerForm::suiButton2Click>("suiButton2Click");
}

void TDisclaimerForm::CheckDisclaimer()
{
    // A program that is ending (the disclaimer rejected) shows it no more,
    // though the login window is activated once again on the way out.
    if (Application->Terminated() || localDM->GetLocalResource("disclaimer") == "1")
        return;
    // This blocks until Accept sets the result or Reject ends the program.
    ShowModal();
}

void TDisclaimerForm::suiButton1Click(TObject*)
{
    // The setting is stored before the window closes, so every later call to CheckDisclaimer
    // returns at once.
    localDM->SetLocalResource("disclaimer", "1");
    SetModalResult(mrOk);
}

void TDisclaimerForm::suiButton2Click(TObject*)
{
    // Only asks the application to end; it sets no modal result. CheckDisclaimer's Terminated test
    // keeps the window from showing again while the program winds down.
    Application->Terminate();
}
