// The wait window.
#include "forms/WaitForm.h"

#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/vcl/Application.h"
#include "skin/SUIForm.h"
#include "skin/SUIMemo.h"

TWaitForm* WaitForm = nullptr;

TWaitForm::TWaitForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", "WaitForm");
    messageLabel = FormComponent<TsuiMemo>(this, "messageLabel", "WaitForm");
    ApplyMainWindowTheme(this);
}

void TWaitForm::ShowWait(const AnsiString& text)
{
    messageLabel->SetText(text);
    SetVisible(true);
    // Callers go straight into blocking work after this call. Processing messages here lets the
    // window and its text paint first; otherwise nothing would appear until the work ended.
    Application->ProcessMessages();
}
