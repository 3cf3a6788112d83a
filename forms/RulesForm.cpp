// The rules window.
#include "forms/RulesForm.h"

#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "skin/SUIButton.h"
#include "skin/SUIImagePanel.h"

TRulesForm* RulesForm = nullptr;

TRulesForm::TRulesForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiImagePanel1 = FormComponent<TsuiImagePanel>(this, "suiImagePanel1", "RulesForm");
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", "RulesForm");
    ApplyMainWindowTheme(this);
}

void TRulesForm::Publish(TPublisher<TRulesForm>& p)
{
    p.Method<&TRulesForm::suiButton2Click>("suiButton2Click");
}

void TRulesForm::suiButton2Click(TObject*)
{
    SetModalResult(mrOk);
}
