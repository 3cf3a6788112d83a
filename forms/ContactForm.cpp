// The contact us window.
#include "forms/ContactForm.h"

#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"

// The global instance pointer, null until the application creates the window.
TContactForm* ContactForm = nullptr;

TContactForm::TContactForm(TComponent* owner) : TForm(owner)
{
    // The form resource is loaded first, so each FormComponent lookup by name finds its component.
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", "ContactForm");
    suiImagePanel1 = FormComponent<TsuiImagePanel>(this, "suiImagePanel1", "ContactForm");
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", "ContactForm");
    suiThemeManager1 = FormComponent<TsuiThemeManager>(this, "suiThemeManager1", "ContactForm");
    // The theme is applied after all four components are bound.
    ApplyMainWindowTheme(this);
}

void TContactForm::Publish(TPublisher<TContactForm>& p)
{
    p.Method<&TContactForm::suiButton2Click>("suiButton2Click");
}

void TContactForm::suiButton2Click(TObject*)
{
    // Closes the modal window with OK.
    SetModalResult(mrOk);
}
