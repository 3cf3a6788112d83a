// The broadcast e-mail window.
#include "forms/BroadcastEmailForm.h"

#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/server_DM.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckListBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIMemo.h"

// The global instance pointer, null until the application creates the window.
TBroadcastEmailForm* BroadcastEmailForm = nullptr;

namespace {

// The unit name given to each FormComponent lookup in the constructor.
constexpr const char* kBroadcastEmailFormUnit = "BroadcastEmailForm";

// The bit of each entry of the list, in the list's order.
constexpr long kTargetBits[] = {1, 4, 8, 16, 32};

}  // namespace

// The constructor also registers the BROADCAST-EMAIL reply handler on serverDM. Without serverDM,
// no reply is routed to this window.
TBroadcastEmailForm::TBroadcastEmailForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kBroadcastEmailFormUnit);
    optionsList = FormComponent<TsuiCheckListBox>(this, "optionsList", kBroadcastEmailFormUnit);
    subjectEdit = FormComponent<TsuiEdit>(this, "subjectEdit", kBroadcastEmailFormUnit);
    messageEdit = FormComponent<TsuiMemo>(this, "messageEdit", kBroadcastEmailFormUnit);
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", kBroadcastEmailFormUnit);
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", kBroadcastEmailFormUnit);
    ApplyMainWindowTheme(this);
    if (serverDM != nullptr)
        RegisterCommandHandlers(*serverDM);
}

void TBroadcastEmailForm::Publish(TPublisher<TBroadcastEmailForm>& p)
{
    p.Method<&TBroadcastEmailForm::FormShow>("FormShow");
    p.Method<&TBroadcastEmailForm::suiButton1Click>("suiButton1Click");
    p.Method<&TBroadcastEmailForm::suiButton2Click>("suiButton2Click");
}

void TBroadcastEmailForm::RegisterCommandHandlers(TserverDM& module)
{
    // The handler is a static function and reaches the window through the global pointer.
    module.ReplyHandlers["BROADCAST-EMAIL"] = &CommandBroadcastEmail;
}

void TBroadcastEmailForm::ResetForm()
{
    // Clearing the subject and the message here is what starts each opening empty.
    subjectEdit->SetText("");
    messageEdit->SetText("");
    optionsList->ClearSelection();
    suiButton1->SetEnabled(true);
    suiButton2->SetEnabled(true);
    ShowModal();
}

void TBroadcastEmailForm::FormShow(TObject*)
{
    serverDM->CheckConnection();
}

void TBroadcastEmailForm::suiButton1Click(TObject*)
{
    // The bits of the ticked entries are added together: the first and third entries ticked give 1
    // + 8 = 9. The loop stops at five entries, the size of kTargetBits.
    long target = 0;
    for (int i = 0; i < optionsList->Items()->Count() && i < 5; ++i)
        if (optionsList->Checked(i))
            target += kTargetBits[i];
    const AnsiString subject = subjectEdit->Text();
    const AnsiString message = messageEdit->Text();
    // A target of 0 means nothing was ticked. Any missing field keeps the window open.
    if (target == 0 || subject.empty() || message.empty()) {
        ShowMessage("Please ensure you have populated all fields and then try again!");
        return;
    }
    // The message's & signs become "and" because the posted text separates its fields with &.
    if (!serverDM->PostCommand(
            serverDM->Endpoint,
            CFormat("username=%s&session_id=%s&command=BROADCAST-EMAIL&target=%ld&subject=%s&message=%s&"
                    "EOF=1",
                    MainForm->username, MainForm->sessionId, target, subject, StringReplaceAll(message, "&", "and")))) {
        // The window stays as filled in, for another try.
        ShowMessage("The e-mail was not sent: the server cannot be reached.  Please try again when the connection is "
                    "back.");
        return;
    }
    // Both buttons are disabled until the reply arrives. CommandBroadcastEmail enables them again
    // on a failure.
    suiButton1->SetEnabled(false);
    suiButton2->SetEnabled(false);
    SetModalResult(mrOk);
}

void TBroadcastEmailForm::suiButton2Click(TObject*)
{
    SetModalResult(mrOk);
}

void TBroadcastEmailForm::CommandBroadcastEmail(const AnsiString&, const AnsiString& value)
{
    // The reply can arrive when the window is not created yet, so each use of form checks for
    // null.
    TBroadcastEmailForm* form = BroadcastEmailForm;
    AnsiString result;
    // A nonzero return from GetParameter is treated as failure, and the whole reply is shown.
    if (GetParameter(value, "result", result) != 0) {
        ShowMessage("Email failed: " + value);
        if (form != nullptr) {
            form->suiButton1->SetEnabled(true);
            form->suiButton2->SetEnabled(true);
        }
        return;
    }
    // A negative result is a failure. A result that is not a number counts as 0, so it is reported
    // as a success with its own text.
    if (StrToIntDef(result, 0) < 0) {
        ShowMessage("Failed To Send Email ( " + value + " )");
        if (form != nullptr) {
            form->suiButton1->SetEnabled(true);
            form->suiButton2->SetEnabled(true);
        }
        return;
    }
    ShowMessage("Successfully Emailed [ " + result + " ] recipients.");
    if (form != nullptr)
        form->SetModalResult(mrOk);
}
