// The rules window.
#include "forms/RulesForm.h"

#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"

TRulesForm* RulesForm = nullptr;

// Loads the form's components from its resource first, because each FormComponent call that
// follows fetches one of them by name.
TRulesForm::TRulesForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", "RulesForm");
    suiImagePanel1 = FormComponent<TsuiImagePanel>(this, "suiImagePanel1", "RulesForm");
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", "RulesForm");
    suiThemeManager1 = FormComponent<TsuiThemeManager>(this, "suiThemeManager1", "RulesForm");
    ApplyMainWindowTheme(this);
}

void TRulesForm::Publish(TPublisher<TRulesForm>& p)
{
    // The string is the handler name that the form resource refers to, so it must match exactly
    // for the Close button to reach suiButton2Click.
    p.Method<&TRulesForm::suiButton2Click>("suiButton2Click");
}

void TRulesForm::suiButton2Click(TObject*)
{
    // A nonzero modal result ends a modal showing. The window is hidden, not freed, so the same
    // instance can be shown again.
    SetModalResult(mrOk);
}
