// The progress window.
#include "forms/StatusForm.h"

#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Panel.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIMemo.h"
#include "skin/SUIProgressBar.h"

TStatusForm* StatusForm = nullptr;

namespace {

// How long a full bar stays on screen before the window goes on.
constexpr std::uint32_t FullBarPauseMs = 500;

}  // namespace

TStatusForm::TStatusForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", "StatusForm");
    messageEdit = FormComponent<TsuiMemo>(this, "messageEdit", "StatusForm");
    ProgressBar = FormComponent<TsuiProgressBar>(this, "ProgressBar", "StatusForm");
    bottomPanel = FormComponent<TPanel>(this, "bottomPanel", "StatusForm");
    CloseButton = FormComponent<TsuiButton>(this, "CloseButton", "StatusForm");
    ApplyMainWindowTheme(this);
}

void TStatusForm::Publish(TPublisher<TStatusForm>& p)
{
    p.Method<&TStatusForm::CloseButtonClick>("CloseButtonClick");
}

void TStatusForm::Start(const AnsiString&, bool closeWhenDone)
{
    // Kept for Step, which decides when the bar fills whether the window closes itself.
    closeWhenDone_ = closeWhenDone;
    messageEdit->Lines()->Clear();
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetPosition(0);
    Show();
    Application->ProcessMessages();
}

void TStatusForm::AddLine(const AnsiString& text)
{
    messageEdit->Lines()->Add(text);
}

void TStatusForm::Step(int n)
{
    // The new position is the old one plus n. For example, at 90 with n of 15 it becomes 105,
    // which the lines below clamp to 100.
    ProgressBar->SetPosition(ProgressBar->Position() + n);
    // Below the maximum nothing else happens, so the pause and the close run only once the bar is
    // full.
    if (ProgressBar->Position() < ProgressBar->Max())
        return;
    ProgressBar->SetPosition(ProgressBar->Max());
    // Blocks the GUI thread so that the full bar stays visible.
    Sleep(FullBarPauseMs);
    CloseButton->SetEnabled(true);
    if (closeWhenDone_) {
        SetModalResult(mrOk);
        // Without closeWhenDone the window stays open, with Exit enabled.
        Close();
    }
}

void TStatusForm::CloseButtonClick(TObject*)
{
    SetModalResult(mrOk);
    Close();
    // Ends the whole application, not only this window.
    Application->Terminate();
}
