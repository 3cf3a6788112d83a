// Message boxes and the simple dialogs (MessageBox, MessageDlg, ShowMessage,
// InputBox, InputQuery), all through one dialog service.
//
// The service is a seam: every dialog becomes a TDialogRequest (what kind,
// caption, text, buttons or flags, initial value) and the installed
// TDialogService answers it (a button's result, the entered text).
// - TWindowDialogs, installed by default, shows the window system's modal
//   message dialog. On the headless display, where nobody could answer, it
//   shows nothing and answers at once with the default button (InputQuery:
//   OK, the value unchanged), writing the request to the standard error
//   stream: a headless run never hangs on a dialog.
// - TScriptedDialogs, for tests, records every request and answers from a
//   queue of scripted answers; with the queue empty it gives the same
//   default answer.
// MessageBoxA of the window system is routed here too (DialogsInit installs
// the hook), so the program's direct calls are seen and scripted alike.
//
// Captions: MessageDlg uses "Warning", "Error", "Information", "Confirm" by
// type and the application title for mtCustom; ShowMessage and InputBox
// get the title set with SetDialogsTitle, else Application->Title, else the
// program's name.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/classes/Set.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Form.h"
#include "platform/win/UserTypes.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

enum class TDialogKind { MessageBox, MessageDlg, ShowMessage, InputQuery };

struct TDialogRequest {
    TDialogKind kind = TDialogKind::MessageBox;
    AnsiString caption;
    AnsiString text;
    // MessageBox: the MB_* flags.
    UINT flags = 0;
    // MessageDlg: the type and buttons (ShowMessage: mtCustom, OK).
    TMsgDlgType type = mtCustom;
    TMsgDlgButtons buttons;
    // InputQuery: the initial value.
    AnsiString value;
    HWND owner = nullptr;
};

struct TDialogAnswer {
    // MessageBox: IDOK..IDNO; the others: a modal result (InputQuery mrOk
    // or mrCancel).
    int result = 0;
    // InputQuery: the text entered.
    AnsiString value;
};

class TDialogService {
public:
    virtual ~TDialogService() = default;
    [[nodiscard]] virtual TDialogAnswer Ask(const TDialogRequest& request) = 0;
};

// What a dialog answers when nobody chooses: the default button (MessageBox:
// MB_DEFBUTTONn; MessageDlg: OK, else Yes, else the first button), and for
// InputQuery OK with the value unchanged.
[[nodiscard]] TDialogAnswer DefaultAnswer(const TDialogRequest& request);

class TWindowDialogs final : public TDialogService {
public:
    [[nodiscard]] TDialogAnswer Ask(const TDialogRequest& request) override;
};

class TScriptedDialogs final : public TDialogService {
public:
    // Queues the answer of the next dialog.
    void Answer(int result, const AnsiString& value = "");
    [[nodiscard]] const std::vector<TDialogRequest>& Requests() const { return requests_; }
    [[nodiscard]] std::size_t Pending() const { return answers_.size(); }
    void Clear() { requests_.clear(); }
    [[nodiscard]] TDialogAnswer Ask(const TDialogRequest& request) override;

private:
    std::deque<TDialogAnswer> answers_;
    std::vector<TDialogRequest> requests_;
};

// The service in use; installing returns the previous one (nullptr installs
// the default TWindowDialogs).
[[nodiscard]] TDialogService& DialogService();
std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> service);

// Installs a scripted service for a scope and puts the previous one back.
class TScopedDialogs {
public:
    TScopedDialogs();
    ~TScopedDialogs();
    TScopedDialogs(const TScopedDialogs&) = delete;
    TScopedDialogs& operator=(const TScopedDialogs&) = delete;
    TScriptedDialogs& operator*() { return *dialogs_; }
    TScriptedDialogs* operator->() { return dialogs_; }

private:
    TScriptedDialogs* dialogs_;
    std::unique_ptr<TDialogService> previous_;
};

// The caption of dialogs that have none of their own.
void SetDialogsTitle(const AnsiString& title);
[[nodiscard]] AnsiString DialogsTitle();

// MB_* flags; returns IDOK..IDNO.
int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags, HWND owner = nullptr);
// Returns the modal result of the button chosen.
int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
void ShowMessage(const AnsiString& text);
// The entered text, or `defaultValue` when cancelled.
[[nodiscard]] AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt, const AnsiString& defaultValue);
// True (and `value` replaced) when OK was chosen.
bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value);

// Routes the window system's MessageBoxA and Application->MessageBox
// through the dialog service.
void DialogsInit();
