// The dialog service, its window and scripted implementations, and the
// dialog functions over it.
#include "platform/vcl/Dialogs.h"

#include <cstdio>
#include <cstring>

#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/FileDialogForm.h"
#include "platform/win/Display.h"
#include "platform/win/MessageDialog.h"
#include "platform/win/User.h"

namespace {

// One MessageDlg button: its caption (an ampersand marks the accelerator letter) and the modal
// result it returns. The result -1 of Help keeps it out of every choice below and off the shown
// dialog, since the loops here take only positive results.
struct TButtonInfo {
    TMsgDlgBtn button;
    const char* caption;
    int result;
};

// In the order the buttons show.
constexpr TButtonInfo kButtons[] = {
    {mbYes, "&Yes", mrYes},
    {mbNo, "&No", mrNo},
    {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel},
    {mbAbort, "&Abort", mrAbort},
    {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore},
    {mbAll, "&All", mrAll},
    {mbNoToAll, "N&o to All", mrNoToAll},
    {mbYesToAll, "Yes to &All", mrYesToAll},
    {mbHelp, "&Help", -1},
};

// The answer least likely to do harm when nobody is there to choose.
int CautiousDlgResult(TMsgDlgButtons buttons)
{
    // Tries a fixed order of preference first. For mbYesNoCancel this gives mrCancel, and for
    // mbAbortRetryIgnore it gives mrAbort (Abort comes before Ignore in the list).
    for (auto [button, result] : {std::pair{mbCancel, mrCancel}, std::pair{mbNo, mrNo}, std::pair{mbAbort, mrAbort},
                                  std::pair{mbIgnore, mrIgnore}, std::pair{mbOK, mrOk}})
        if (buttons.Contains(button))
            return result;
    // None of the five is present, so the first present button in kButtons order with a positive
    // result is taken. For {mbYes, mbRetry} that is mrYes, because Yes comes before Retry.
    for (const TButtonInfo& b : kButtons)
        if (buttons.Contains(b.button) && b.result > 0)
            return b.result;
    // Reached only for an empty set or one holding just Help.
    return mrOk;
}

// The button that gets the default mark in the window dialog: OK first, then Yes, else the first
// one shown. For mbAbortRetryIgnore that is mrAbort.
int DefaultDlgResult(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbOK))
        return mrOk;
    if (buttons.Contains(mbYes))
        return mrYes;
    for (const TButtonInfo& b : kButtons)
        if (buttons.Contains(b.button) && b.result > 0)
            return b.result;
    // An empty set gives mrOk, which matches no shown button, so the loop in TWindowDialogs::Ask
    // marks none as default.
    return mrOk;
}

// The result the window dialog reports when it is dismissed without a button. It is 0 when neither
// Cancel, No nor OK is in the set, as for mbAbortRetryIgnore.
int CancelDlgResult(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbCancel))
        return mrCancel;
    if (buttons.Contains(mbNo))
        return mrNo;
    if (buttons.Contains(mbOK))
        return mrOk;
    return 0;
}

// Used only for the standard error log line of the headless path; an out-of-range kind prints as
// an empty name.
const char* KindName(TDialogKind kind)
{
    switch (kind) {
    case TDialogKind::MessageBox: return "MessageBox";
    case TDialogKind::MessageDlg: return "MessageDlg";
    case TDialogKind::ShowMessage: return "ShowMessage";
    case TDialogKind::InputQuery: return "InputQuery";
    case TDialogKind::OpenFile: return "OpenFile";
    case TDialogKind::SaveFile: return "SaveFile";
    case TDialogKind::Color: return "Color";
    }
    return "";
}

bool HeadlessDisplay()
{
    // WinStarted is checked first, and the && stops there when it is false, so CurrentDisplay is
    // queried only once the window system runs.
    return WinStarted() && std::strcmp(CurrentDisplay().Name(), "headless") == 0;
}

std::unique_ptr<TDialogService>& Installed()
{
    // A function-local static, built on first use, so it exists before any other static code asks
    // for it; it stays empty until DialogService or SetDialogService fills it.
    static std::unique_ptr<TDialogService> service;
    return service;
}

AnsiString& Title()
{
    // Empty means unset: DialogsTitle then falls back to the application title or the program
    // name.
    static AnsiString title;
    return title;
}

TDialogAnswer AskService(const TDialogRequest& request)
{
    // Goes through DialogService on every call, so a service swapped between two dialogs (a
    // TScopedDialogs, say) answers the next one.
    return DialogService().Ask(request);
}

// The hook DialogsInit installs for the window system's MessageBoxA. A null text becomes empty and
// a null caption becomes "Error", so the request always holds valid strings.
int RoutedMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    TDialogRequest request;
    request.kind = TDialogKind::MessageBox;
    request.text = text != nullptr ? text : "";
    request.caption = caption != nullptr ? caption : "Error";
    request.flags = type;
    request.owner = owner;
    return AskService(request).result;
}

}  // namespace

TDialogAnswer DefaultAnswer(const TDialogRequest& request)
{
    TDialogAnswer answer;
    switch (request.kind) {
    case TDialogKind::MessageBox: {
        std::vector<TDialogButton> buttons;
        std::size_t defaultButton = 0;
        int cancelId = 0;
        // MessageBoxButtons decodes the MB_* flags into buttons and a cancel id. When it returns
        // false the result stays 0. Otherwise the answer is the cancel id if there is one, else
        // IDNO for MB_YESNO (the low four bits select the button set), else the first button.
        if (MessageBoxButtons(request.flags, buttons, defaultButton, cancelId))
            answer.result = cancelId != 0                        ? cancelId
                            : (request.flags & 0x0F) == MB_YESNO ? IDNO
                                                                 : buttons.front().id;  // Abort
        break;
    }
    case TDialogKind::MessageDlg:
    // ShowMessage asks with only mbOK, so its default result is mrOk.
    case TDialogKind::ShowMessage: answer.result = CautiousDlgResult(request.buttons); break;
    case TDialogKind::InputQuery:
    case TDialogKind::OpenFile:
    case TDialogKind::SaveFile:
    case TDialogKind::Color:
        answer.result = mrCancel;
        // The asked value and colour are echoed back, so a reader of the answer sees them
        // unchanged.
        answer.value = request.value;
        answer.color = request.color;
        break;
    }
    return answer;
}

TDialogAnswer TWindowDialogs::Ask(const TDialogRequest& request)
{
    // Without the window system, or on the headless display, no window opens: the call returns the
    // default answer at once and logs kind, caption, text and result.
    if (!WinStarted() || HeadlessDisplay()) {
        const TDialogAnswer answer = DefaultAnswer(request);
        std::fprintf(stderr, "[dialog %s] %s: %s -> %d\n", KindName(request.kind), request.caption.c_str(),
                     request.text.c_str(), answer.result);
        return answer;
    }
    // A caller's own window comes before every built-in branch below, message boxes included.
    if (request.window)
        return request.window();
    TMessageDialogSpec spec;
    spec.owner = request.owner;
    spec.caption = request.caption;
    spec.text = request.text;
    // The framework's dialogs are modal to the whole program, as a form shown
    // modally is: every other window is shut out while one runs, so a click
    // on a window behind cannot bring that window over the dialog (the
    // window manager keeps the dialog above the windows it is modal for).
    spec.taskModal = true;
    if (request.kind == TDialogKind::MessageBox) {
        // Without the hook, so it does not come back here.
        MESSAGEBOXHOOK hook = SetMessageBoxHook(nullptr);
        const int result = MessageBoxA(request.owner, request.text.c_str(), request.caption.c_str(), request.flags);
        // The hook is put back after the call, so the program's later direct MessageBoxA calls are
        // routed through the service again.
        SetMessageBoxHook(hook);
        return TDialogAnswer{result, ""};
    }
    if (request.kind == TDialogKind::OpenFile || request.kind == TDialogKind::SaveFile)
        return RunFileDialog(request);
    if (request.kind == TDialogKind::Color) {
        // The entry starts with the current colour's text. On OK it is parsed, and text that
        // StringToColor rejects turns the answer into mrCancel with the colour unchanged.
        spec.text = "Colour (a name such as clRed, or $00BBGGRR):";
        spec.input = ColorToString(request.color);
        spec.buttons = {{"OK", mrOk}, {"Cancel", mrCancel}};
        spec.cancelId = mrCancel;
        TDialogAnswer answer{ShowMessageDialog(spec), ""};
        answer.color = request.color;
        if (answer.result == mrOk) {
            try {
                answer.color = StringToColor(*spec.input);
            } catch (const EConvertError&) {
                answer.result = mrCancel;
            }
        }
        return answer;
    }
    if (request.kind == TDialogKind::InputQuery) {
        spec.input = request.value;
        spec.buttons = {{"OK", mrOk}, {"Cancel", mrCancel}};
        spec.cancelId = mrCancel;
        const int result = ShowMessageDialog(spec);
        // The entered text is returned whatever the button. InputQuery uses it only when the
        // result is mrOk.
        return TDialogAnswer{result, *spec.input};
    }
    // Indexed by TMsgDlgType in declaration order, mtWarning through mtCustom; mtCustom gets no
    // icon (0).
    static constexpr UINT kIcons[] = {MB_ICONEXCLAMATION, MB_ICONHAND, MB_ICONASTERISK, MB_ICONQUESTION, 0};
    spec.icon = kIcons[request.type];
    const int defaultResult = DefaultDlgResult(request.buttons);
    // Buttons appear in kButtons order, whatever order the set was built in. defaultButton is the
    // index the default button takes at the moment it is pushed.
    for (const TButtonInfo& b : kButtons) {
        if (!request.buttons.Contains(b.button) || b.result < 0)
            continue;
        if (b.result == defaultResult)
            spec.defaultButton = spec.buttons.size();
        spec.buttons.push_back(TDialogButton{b.caption, b.result});
    }
    spec.cancelId = CancelDlgResult(request.buttons);
    return TDialogAnswer{ShowMessageDialog(spec), ""};
}

void TScriptedDialogs::Answer(int result, const AnsiString& value)
{
    // Answers are consumed first in, first out: the first one queued answers the next request.
    answers_.push_back(TDialogAnswer{result, value});
}

TDialogAnswer TScriptedDialogs::Ask(const TDialogRequest& request)
{
    // Every request is recorded, including those answered by a window or by the default answer.
    requests_.push_back(request);
    // A request's own window runs only after SetShowWindows(true); otherwise a queued answer is
    // used even when a window was supplied.
    if (showWindows_ && request.window)
        return request.window();
    if (answers_.empty())
        return DefaultAnswer(request);
    TDialogAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

TDialogService& DialogService()
{
    auto& service = Installed();
    // Created lazily, so after SetDialogService(nullptr) the next dialog reinstalls a fresh
    // TWindowDialogs.
    if (!service)
        service = std::make_unique<TWindowDialogs>();
    return *service;
}

std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> service)
{
    // The previous service is returned to the caller. It is null if nothing has been installed
    // yet.
    std::unique_ptr<TDialogService> previous = std::move(Installed());
    Installed() = std::move(service);
    return previous;
}

TScopedDialogs::TScopedDialogs()
{
    auto scripted = std::make_unique<TScriptedDialogs>();
    // The raw pointer is taken before ownership moves into the installed slot. It is what
    // operator* and operator-> hand out.
    dialogs_ = scripted.get();
    previous_ = SetDialogService(std::move(scripted));
}

TScopedDialogs::~TScopedDialogs()
{
    // Dropping the returned pointer destroys the scripted service. A null previous service means
    // the default one is rebuilt on the next dialog.
    SetDialogService(std::move(previous_));
}

void SetDialogsTitle(const AnsiString& title)
{
    Title() = title;
}

AnsiString DialogsTitle()
{
    if (!Title().empty())
        return Title();
    if (Application != nullptr && !Application->Title().empty())
        return Application->Title();
    // The last fallback is the executable's file name without its extension, so "tool.exe" gives
    // "tool".
    return ChangeFileExt(ExtractFileName(ExeName()), "");
}

int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags, HWND owner)
{
    TDialogRequest request;
    request.kind = TDialogKind::MessageBox;
    request.text = text;
    request.caption = caption;
    request.flags = flags;
    request.owner = owner;
    return AskService(request).result;
}

int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    // Indexed by TMsgDlgType. mtCustom has no caption and takes DialogsTitle instead. The help
    // context parameter is unnamed and plays no part.
    static const char* const kCaptions[] = {"Warning", "Error", "Information", "Confirm", nullptr};
    TDialogRequest request;
    request.kind = TDialogKind::MessageDlg;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.caption = kCaptions[type] != nullptr ? AnsiString(kCaptions[type]) : DialogsTitle();
    return AskService(request).result;
}

void ShowMessage(const AnsiString& text)
{
    TDialogRequest request;
    request.kind = TDialogKind::ShowMessage;
    request.text = text;
    request.type = mtCustom;
    request.buttons = TMsgDlgButtons{mbOK};
    request.caption = DialogsTitle();
    (void)AskService(request);
}

bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value)
{
    TDialogRequest request;
    request.kind = TDialogKind::InputQuery;
    request.caption = caption;
    request.text = prompt;
    request.value = value;
    const TDialogAnswer answer = AskService(request);
    // Any result other than mrOk (including the headless default mrCancel) leaves `value`
    // untouched.
    if (answer.result != mrOk)
        return false;
    value = answer.value;
    return true;
}

AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt, const AnsiString& defaultValue)
{
    AnsiString value = defaultValue;
    // The result is ignored on purpose: after a cancel, `value` still holds defaultValue.
    InputQuery(caption, prompt, value);
    return value;
}

// ===== File and colour dialogs ==============================================

void TCommonDialog::Publish(TPublisher<TCommonDialog>& p)
{
    p.Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
}

TDialogAnswer TCommonDialog::Ask(const TDialogRequest& request)
{
    // OnShow and OnClose run around every service call, scripted answers included.
    if (OnShow.Assigned())
        OnShow(this);
    TDialogAnswer answer = AskService(request);
    if (OnClose.Assigned())
        OnClose(this);
    return answer;
}

const TTypeInfo& EnumTypeInfo(TOpenOption)
{
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TOpenOption",
        {"ofReadOnly",     "ofOverwritePrompt",  "ofHideReadOnly",       "ofNoChangeDir",         "ofShowHelp",
         "ofNoValidate",   "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",       "ofFileMustExist",
         "ofCreatePrompt", "ofShareAware",       "ofNoReadOnlyReturn",   "ofNoTestFileCreate",    "ofNoNetworkButton",
         "ofNoLongNames",  "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing"});
    return info;
}

void TOpenDialog::Publish(TPublisher<TOpenDialog>& p)
{
    p.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
    p.Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
    p.Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
    p.Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
    p.Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
    p.Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
        .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
    p.Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
}

bool TOpenDialog::Execute()
{
    TDialogRequest request;
    request.kind = Kind();
    // An empty Title falls back to the subclass's DefaultTitle, "Open" or "Save As".
    request.caption = title_.empty() ? AnsiString(DefaultTitle()) : title_;
    request.value = fileName_;
    request.filter = filter_;
    request.filterIndex = filterIndex_;
    request.initialDir = initialDir_;
    request.defaultExt = defaultExt_;
    request.options = options_;
    // The window is built only where it shows: a scripted answer lists no
    // folder.
    request.window = [request]() { return RunFileDialog(request); };
    const TDialogAnswer answer = Ask(request);
    // An empty file name counts as no choice, even with mrOk.
    if (answer.result != mrOk || answer.value.empty())
        return false;
    fileName_ = answer.value;
    // A name without an extension gets DefaultExt, unless a file of that
    // very name exists.
    if (!defaultExt_.empty() && ExtractFileExt(fileName_).empty() && !FileExists(fileName_)) {
        // With DefaultExt "txt" or ".txt", a chosen "notes" that does not exist becomes
        // "notes.txt".
        const bool dotted = defaultExt_.front() == '.';
        fileName_ += dotted ? defaultExt_ : "." + defaultExt_;
    }
    // An answer's filterIndex of 0 keeps the asked index.
    if (answer.filterIndex > 0)
        filterIndex_ = answer.filterIndex;
    return true;
}

// The list is created here and never reset, so CustomColors never returns null.
TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner), customColors_(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

void TColorDialog::Publish(TPublisher<TColorDialog>& p)
{
    p.Color("Color", &TColorDialog::Color, &TColorDialog::SetColor);
    p.Property("CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors);
}

TStrings* TColorDialog::CustomColors() const
{
    return customColors_.get();
}

void TColorDialog::SetCustomColors(TStrings* value)
{
    // The strings are copied in; the picker keeps its own list and does not take `value`.
    if (value != nullptr)
        customColors_->Assign(*value);
    else
        customColors_->Clear();
}

bool TColorDialog::Execute()
{
    TDialogRequest request;
    request.kind = TDialogKind::Color;
    request.caption = "Color";
    request.color = color_;
    // The colour travels in request.color and answer.color; text and value are left empty.
    const TDialogAnswer answer = Ask(request);
    if (answer.result != mrOk)
        return false;
    color_ = answer.color;
    return true;
}

namespace {

// Adapts the three-argument handler signature to MessageBox with no owner window.
int ApplicationMessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    return MessageBox(text, caption, flags);
}

}  // namespace

void DialogsInit()
{
    RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TColorDialog::StaticClass()});
    // Both routes stay in place until DialogsShutdown clears them.
    SetMessageBoxHook(&RoutedMessageBox);
    SetMessageBoxHandler(&ApplicationMessageBox);
}

void DialogsShutdown()
{
    SetMessageBoxHook(nullptr);
    SetMessageBoxHandler(nullptr);
}
