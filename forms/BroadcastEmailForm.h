// The broadcast e-mail window: an administrator writes one e-mail and asks
// the command server to send it to the ticked groups of accounts. The server
// chooses the recipients and answers how many it reached.
//
// Created once at start; each opening starts with an empty subject and
// message.
#pragma once

#include "platform/vcl/Form.h"

class TsuiButton;
class TsuiCheckListBox;
class TsuiEdit;
class TsuiForm;
class TsuiMemo;
class TserverDM;

class TBroadcastEmailForm : public TForm {
    MG_CLASS(TBroadcastEmailForm, TForm)

    explicit TBroadcastEmailForm(TComponent* owner);
    static void Publish(TPublisher<TBroadcastEmailForm>& p);

    // The main window's menu entry: empty subject and message, no selection
    // in the list (the ticks stay), both buttons usable, shown modally.
    void ResetForm();
    void FormShow(TObject* sender);
    // Send Email: the target bits, the check, the post; then the window
    // closes whatever the reply said.
    void suiButton1Click(TObject* sender);
    // Cancel.
    void suiButton2Click(TObject* sender);
    // The BROADCAST-EMAIL reply: the number of recipients, or the failure.
    static void CommandBroadcastEmail(const AnsiString& command, const AnsiString& value);
    static void RegisterCommandHandlers(TserverDM& module);

    TsuiForm* suiForm1 = nullptr;
    TsuiCheckListBox* optionsList = nullptr;
    TsuiEdit* subjectEdit = nullptr;
    TsuiMemo* messageEdit = nullptr;
    TsuiButton* suiButton1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
};

// The application's instance.
extern TBroadcastEmailForm* BroadcastEmailForm;
