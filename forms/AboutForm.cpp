// The about us window.
#include "forms/AboutForm.h"

#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(TComponent* owner) : TForm(owner)
{
    // The resource is loaded first so that FormComponent can find each component by name. The
    // theme is applied after all of them are found.
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", "AboutForm");
    suiImagePanel1 = FormComponent<TsuiImagePanel>(this, "suiImagePanel1", "AboutForm");
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", "AboutForm");
    suiThemeManager1 = FormComponent<TsuiThemeManager>(this, "suiThemeManager1", "AboutForm");
    ApplyMainWindowTheme(this);
}

void TAboutForm::Publish(TPublisher<TAboutForm>& p)
{
    // The handler is registered under the name the form resource uses to bind it.
    p.Method<&TAboutForm::suiButton2Click>("suiButton2Click");
}

void TAboutForm::suiButton2Click(TObject*)
{
    // Setting the modal result closes the modal window with OK.
    SetModalResult(mrOk);
}
