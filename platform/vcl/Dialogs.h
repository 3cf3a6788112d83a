// Message boxes and the simple dialogs (MessageBox, MessageDlg, ShowMessage,
// InputBox, InputQuery) and the file and colour dialogs (TOpenDialog,
// TSaveDialog, TColorDialog), all through one dialog service.
//
// The service is a seam: every dialog becomes a TDialogRequest (what kind,
// caption, text, buttons or flags, initial value) and the installed
// TDialogService answers it (a button's result, the entered text).
// - TWindowDialogs, installed by default, shows the window system's modal
//   message dialog. On the headless display, where nobody could answer, it
//   shows nothing and answers at once with the most cautious answer (see
//   DefaultAnswer), writing the request to the standard error stream: a
//   headless run never hangs on a dialog, and never agrees to anything. On
//   a real display the file dialogs show their own window (folders, a file
//   list, the filters: FileDialogForm.h) and the colour dialog is a plain
//   entry for a colour.
// - TScriptedDialogs, for tests, records every request and answers from a
//   queue of scripted answers; with the queue empty it gives the same
//   default answer.
// - A caller with a window of its own (the skinned message and input boxes)
//   puts it in the request as `window`: a service that shows dialogs on a
//   display runs that window in place of its built-in one, so a scripted
//   answer serves the test whichever box the code shows.
// MessageBoxA of the window system is routed here too (DialogsInit installs
// the hook), so the program's direct calls are seen and scripted alike.
//
// Captions: MessageDlg uses "Warning", "Error", "Information", "Confirm" by
// type and the application title for mtCustom; ShowMessage and InputBox
// get the title set with SetDialogsTitle, else Application->Title, else the
// program's name.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Color.h"
#include "platform/classes/Component.h"
#include "platform/classes/Set.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Form.h"
#include "platform/win/UserTypes.h"

class TStringList;
class TStrings;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing
};
const TTypeInfo& EnumTypeInfo(TOpenOption);
using TOpenOptions = TSet<TOpenOption>;

enum class TDialogKind { MessageBox, MessageDlg, ShowMessage, InputQuery, OpenFile, SaveFile, Color };

struct TDialogAnswer;

struct TDialogRequest {
    TDialogKind kind = TDialogKind::MessageBox;
    AnsiString caption;
    AnsiString text;
    // MessageBox: the MB_* flags.
    UINT flags = 0;
    // MessageDlg: the type and buttons (ShowMessage: mtCustom, OK).
    TMsgDlgType type = mtCustom;
    TMsgDlgButtons buttons;
    // InputQuery: the initial value; file dialogs: the file name.
    AnsiString value;
    // File dialogs.
    AnsiString filter;
    int filterIndex = 1;
    AnsiString initialDir;
    AnsiString defaultExt;
    TOpenOptions options;
    // Colour dialog.
    TColor color = clBlack;
    HWND owner = nullptr;
    // The caller's own window for the request: shows it modally and answers
    // from it (its modal result; for InputQuery the entered text).
    std::function<TDialogAnswer()> window;
};

struct TDialogAnswer {
    // MessageBox: IDOK..IDNO; the others: a modal result (mrOk or mrCancel
    // for InputQuery and the file and colour dialogs).
    int result = 0;
    // InputQuery: the text entered; file dialogs: the file chosen.
    AnsiString value;
    // File dialogs: the filter chosen (1-based; 0 keeps the asked one).
    int filterIndex = 0;
    // Colour dialog: the colour chosen.
    TColor color = clBlack;
};

class TDialogService {
public:
    virtual ~TDialogService() = default;
    [[nodiscard]] virtual TDialogAnswer Ask(const TDialogRequest& request) = 0;
};

// What a dialog answers when nobody chooses: the most cautious button, as
// the application's own fallback does: Cancel, else No, else Abort (else
// Ignore, else OK) for message boxes and MessageDlg; Cancel, with the value
// unchanged, for InputQuery and the file and colour dialogs.
[[nodiscard]] TDialogAnswer DefaultAnswer(const TDialogRequest& request);

class TWindowDialogs final : public TDialogService {
public:
    [[nodiscard]] TDialogAnswer Ask(const TDialogRequest& request) override;
};

class TScriptedDialogs final : public TDialogService {
public:
    // Queues the answer of the next dialog.
    void Answer(int result, const AnsiString& value = "");
    void Answer(const TDialogAnswer& answer) { answers_.push_back(answer); }
    [[nodiscard]] const std::vector<TDialogRequest>& Requests() const { return requests_; }
    [[nodiscard]] std::size_t Pending() const { return answers_.size(); }
    void Clear() { requests_.clear(); }
    // With windows shown, a request that brings its own window runs it (the
    // test drives its modal loop) instead of taking a scripted answer.
    void SetShowWindows(bool value) { showWindows_ = value; }
    [[nodiscard]] TDialogAnswer Ask(const TDialogRequest& request) override;

private:
    bool showWindows_ = false;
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

// ===== File and colour dialogs ==============================================

class TCommonDialog : public TComponent {
    MG_CLASS(TCommonDialog, TComponent)

    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    static void Publish(TPublisher<TCommonDialog>& p);

    // Asks the dialog service; true when the user chose (OK).
    virtual bool Execute() = 0;

    [[nodiscard]] int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    // Runs OnShow, asks the service, runs OnClose.
    TDialogAnswer Ask(const TDialogRequest& request);

private:
    int helpContext_ = 0;
};

// Filter: "Text files (*.txt)|*.TXT|CSV Files (*.csv)|*.CSV" (description,
// patterns, ...; several patterns joined by ";"); FilterIndex counts the
// pairs from 1 and is written back with the user's choice. A chosen name
// without an extension gets DefaultExt unless a file of that very name
// exists. Execute asks the dialog service with the dialog's window
// (TFileDialogForm) as the request's own: a display shows it, a script
// answers in its place unless it is told to show windows.
class TOpenDialog : public TCommonDialog {
    MG_CLASS(TOpenDialog, TCommonDialog)

    explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}
    static void Publish(TPublisher<TOpenDialog>& p);

    bool Execute() override;

    [[nodiscard]] const AnsiString& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const AnsiString& value) { defaultExt_ = value; }
    [[nodiscard]] const AnsiString& FileName() const { return fileName_; }
    void SetFileName(const AnsiString& value) { fileName_ = value; }
    [[nodiscard]] const AnsiString& Filter() const { return filter_; }
    void SetFilter(const AnsiString& value) { filter_ = value; }
    [[nodiscard]] int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int value) { filterIndex_ = value; }
    [[nodiscard]] const AnsiString& InitialDir() const { return initialDir_; }
    void SetInitialDir(const AnsiString& value) { initialDir_ = value; }
    [[nodiscard]] TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions value) { options_ = value; }
    [[nodiscard]] const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& value) { title_ = value; }

protected:
    [[nodiscard]] virtual TDialogKind Kind() const { return TDialogKind::OpenFile; }
    [[nodiscard]] virtual const char* DefaultTitle() const { return "Open"; }

private:
    AnsiString defaultExt_;
    AnsiString fileName_;
    AnsiString filter_;
    int filterIndex_ = 1;
    AnsiString initialDir_;
    TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
    AnsiString title_;
};

class TSaveDialog : public TOpenDialog {
    MG_CLASS(TSaveDialog, TOpenDialog)
    using TOpenDialog::TOpenDialog;

protected:
    [[nodiscard]] TDialogKind Kind() const override { return TDialogKind::SaveFile; }
    [[nodiscard]] const char* DefaultTitle() const override { return "Save As"; }
};

class TColorDialog : public TCommonDialog {
    MG_CLASS(TColorDialog, TCommonDialog)

    explicit TColorDialog(TComponent* owner);
    ~TColorDialog() override;
    static void Publish(TPublisher<TColorDialog>& p);

    bool Execute() override;

    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor value) { color_ = value; }
    // "ColorA=808022" lines, as the platform keeps sixteen custom colours.
    [[nodiscard]] TStrings* CustomColors() const;
    void SetCustomColors(TStrings* value);

private:
    TColor color_ = clBlack;
    std::unique_ptr<TStringList> customColors_;
};

// Registers the file and colour dialogs for form streams and routes the
// window system's MessageBoxA and Application->MessageBox through the
// dialog service; DialogsShutdown puts both routes back.
void DialogsInit();
void DialogsShutdown();
