// Skinned dialogs: the message box, the input box and the user-name-and-
// password box in the skinned look, and SUIMsgDlg, the message-box call that
// shows the first.
//
// Each ShowModal builds a fresh window (TfrmMsg, TfrmInput, TfrmPass: a
// TsuiForm frame with skinned buttons), hands it to the dialog service
// (platform/vcl/Dialogs.h) as the request's own window, copies the entries
// back when the answer is OK and frees the window. A scripted service thus
// answers these boxes as it answers MessageDlg and InputQuery.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Cursor.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "skin/SUIThemes.h"

#include <memory>

class TEdit;
class TFont;
class TImage;
class TLabel;
class TsuiButton;
class TsuiFileTheme;
class TsuiForm;
class TWinControl;

// The message box's icon. Scoped, as the title bar's buttons have a suiHelp
// too; the names without that clash are brought out.
enum class TsuiIconType : std::uint8_t { suiNone, suiWarning, suiStop, suiInformation, suiHelp };
const TTypeInfo& EnumTypeInfo(TsuiIconType);
inline constexpr TsuiIconType suiNone = TsuiIconType::suiNone;
inline constexpr TsuiIconType suiWarning = TsuiIconType::suiWarning;
inline constexpr TsuiIconType suiStop = TsuiIconType::suiStop;
inline constexpr TsuiIconType suiInformation = TsuiIconType::suiInformation;
// How many buttons a message box shows: 1 to 3.
using TsuiDialogButtonsCount = int;

// ============================================================================
// The dialog windows
// ============================================================================

// Every window: border style dialog, minimum width 150, "MS Sans Serif" 8
// point, and a frame `suiForm1` (border width 3, WinXP, passing its style to
// the children, corner 13, one close button) holding the controls.
class TsuiDialogWindow : public TForm {
    MG_CLASS(TsuiDialogWindow, TForm)

    TsuiDialogWindow(TComponent* owner, int clientWidth, int clientHeight);

    TsuiForm* suiForm1 = nullptr;

    // The control that takes the focus when the window shows.
    void SetFirstFocus(TWinControl* control) { firstFocus_ = control; }

private:
    TWinControl* firstFocus_ = nullptr;
};

// The message box: 336 x 130, key preview on; Ctrl+C copies its texts.
class TfrmMsg : public TsuiDialogWindow {
    MG_CLASS(TfrmMsg, TsuiDialogWindow)

    explicit TfrmMsg(TComponent* owner);

    TLabel* lbl = nullptr;
    TImage* Image1 = nullptr;

    // What Ctrl+C puts on the clipboard: dashed lines round the caption,
    // the message and the button captions (in component order).
    [[nodiscard]] AnsiString ClipboardText() const;

private:
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
};

// The input box: 254 x 177.
class TfrmInput : public TsuiDialogWindow {
    MG_CLASS(TfrmInput, TsuiDialogWindow)

    explicit TfrmInput(TComponent* owner);

    TLabel* lbl_prompt = nullptr;
    TEdit* edt_value = nullptr;
    TsuiButton* btn1 = nullptr;
    TsuiButton* btn2 = nullptr;
};

// The user-name-and-password box: 241 x 194.
class TfrmPass : public TsuiDialogWindow {
    MG_CLASS(TfrmPass, TsuiDialogWindow)

    explicit TfrmPass(TComponent* owner);

    TLabel* lbl1 = nullptr;
    TLabel* lbl2 = nullptr;
    TEdit* edt1 = nullptr;
    TEdit* edt2 = nullptr;
    TsuiButton* btn1 = nullptr;
    TsuiButton* btn2 = nullptr;
};

// ============================================================================
// TsuiDialog and its three boxes
// ============================================================================

// Ownership: owns Font and CaptionFont; FileTheme is a weak reference, and
// when that component goes the style falls back to DeepBlue.
class TsuiDialog : public TComponent {
    MG_CLASS(TsuiDialog, TComponent)

    explicit TsuiDialog(TComponent* owner);
    ~TsuiDialog() override;
    static void Publish(TPublisher<TsuiDialog>& p);

    void Notification(TComponent* component, TOperation operation) override;

    // Shows the box modally and answers its modal result.
    virtual TModalResult ShowModal() = 0;

    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Sets the caption font colour from the theme.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value) { caption_ = value; }
    [[nodiscard]] TFont* Font() const { return font_.get(); }
    void SetFont(TFont* value);
    [[nodiscard]] TFont* CaptionFont() const { return captionFont_.get(); }
    void SetCaptionFont(TFont* value);
    // The buttons' cursor; the three boxes publish it.
    [[nodiscard]] TCursor ButtonCursor() const { return buttonCursor_; }
    void SetButtonCursor(TCursor value) { buttonCursor_ = value; }

protected:
    // Position, the frame's caption, style, file theme and caption font.
    void ApplyTo(TsuiDialogWindow& window);
    // Hands the window to the dialog service; `kind` and `buttons` tell a
    // scripted service what kind of box this is.
    [[nodiscard]] TDialogAnswer Ask(TsuiDialogWindow& window, TDialogKind kind, TMsgDlgType type,
                                    TMsgDlgButtons buttons, const AnsiString& text, const AnsiString& value,
                                    const std::function<AnsiString()>& entered);

private:
    TsuiFileTheme* fileTheme_ = nullptr;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TPosition position_ = poScreenCenter;
    AnsiString caption_ = "suiDialog";
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TFont> captionFont_;
    TCursor buttonCursor_ = crHandPoint;
};

class TsuiMessageDialog : public TsuiDialog {
    MG_CLASS(TsuiMessageDialog, TsuiDialog)

    explicit TsuiMessageDialog(TComponent* owner);
    static void Publish(TPublisher<TsuiMessageDialog>& p);

    TModalResult ShowModal() override;

    [[nodiscard]] TsuiDialogButtonsCount ButtonCount() const { return buttonCount_; }
    void SetButtonCount(TsuiDialogButtonsCount value) { buttonCount_ = value < 1 ? 1 : value > 3 ? 3 : value; }
    // Buttons 1..3.
    [[nodiscard]] const AnsiString& ButtonCaption(int button) const { return captions_[button - 1]; }
    void SetButtonCaption(int button, const AnsiString& value) { captions_[button - 1] = value; }
    [[nodiscard]] TModalResult ButtonModalResult(int button) const { return results_[button - 1]; }
    void SetButtonModalResult(int button, TModalResult value) { results_[button - 1] = value; }
    [[nodiscard]] TsuiIconType IconType() const { return iconType_; }
    void SetIconType(TsuiIconType value) { iconType_ = value; }
    [[nodiscard]] const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& value) { text_ = value; }

    // Builds the window as ShowModal shows it (the caller frees it).
    [[nodiscard]] std::unique_ptr<TfrmMsg> CreateWindow();

private:
    TsuiDialogButtonsCount buttonCount_ = 1;
    AnsiString captions_[3] = {"OK", "Cancel", "Cancel"};
    TModalResult results_[3] = {mrOk, mrCancel, mrCancel};
    TsuiIconType iconType_ = suiNone;
    AnsiString text_ = "Hello world!";
};

class TsuiInputDialog : public TsuiDialog {
    MG_CLASS(TsuiInputDialog, TsuiDialog)

    explicit TsuiInputDialog(TComponent* owner);
    static void Publish(TPublisher<TsuiInputDialog>& p);

    // On OK ValueText takes the entered text; otherwise it stays.
    TModalResult ShowModal() override;

    [[nodiscard]] char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char value) { passwordChar_ = value; }
    [[nodiscard]] const AnsiString& PromptText() const { return promptText_; }
    void SetPromptText(const AnsiString& value) { promptText_ = value; }
    [[nodiscard]] const AnsiString& ValueText() const { return valueText_; }
    void SetValueText(const AnsiString& value) { valueText_ = value; }
    [[nodiscard]] const AnsiString& ButtonOKCaption() const { return okCaption_; }
    void SetButtonOKCaption(const AnsiString& value) { okCaption_ = value; }
    [[nodiscard]] const AnsiString& ButtonCancelCaption() const { return cancelCaption_; }
    void SetButtonCancelCaption(const AnsiString& value) { cancelCaption_ = value; }

    [[nodiscard]] std::unique_ptr<TfrmInput> CreateWindow();

private:
    char passwordChar_ = '\0';
    AnsiString promptText_ = "Prompt text:";
    AnsiString valueText_;
    AnsiString okCaption_ = "OK";
    AnsiString cancelCaption_ = "Cancel";
};

class TsuiPasswordDialog : public TsuiDialog {
    MG_CLASS(TsuiPasswordDialog, TsuiDialog)

    explicit TsuiPasswordDialog(TComponent* owner);
    static void Publish(TPublisher<TsuiPasswordDialog>& p);

    // On OK Item1Text and Item2Text take the entries; otherwise they stay.
    // A scripted answer's value gives the user name, then after a line
    // break the password.
    TModalResult ShowModal() override;

    [[nodiscard]] const AnsiString& Item1Caption() const { return item1Caption_; }
    void SetItem1Caption(const AnsiString& value) { item1Caption_ = value; }
    [[nodiscard]] const AnsiString& Item2Caption() const { return item2Caption_; }
    void SetItem2Caption(const AnsiString& value) { item2Caption_ = value; }
    [[nodiscard]] char Item1PasswordChar() const { return item1PasswordChar_; }
    void SetItem1PasswordChar(char value) { item1PasswordChar_ = value; }
    [[nodiscard]] char Item2PasswordChar() const { return item2PasswordChar_; }
    void SetItem2PasswordChar(char value) { item2PasswordChar_ = value; }
    [[nodiscard]] const AnsiString& Item1Text() const { return item1Text_; }
    void SetItem1Text(const AnsiString& value) { item1Text_ = value; }
    [[nodiscard]] const AnsiString& Item2Text() const { return item2Text_; }
    void SetItem2Text(const AnsiString& value) { item2Text_ = value; }
    [[nodiscard]] const AnsiString& ButtonOKCaption() const { return okCaption_; }
    void SetButtonOKCaption(const AnsiString& value) { okCaption_ = value; }
    [[nodiscard]] const AnsiString& ButtonCancelCaption() const { return cancelCaption_; }
    void SetButtonCancelCaption(const AnsiString& value) { cancelCaption_ = value; }

    [[nodiscard]] std::unique_ptr<TfrmPass> CreateWindow();

private:
    AnsiString item1Caption_ = "User name:";
    AnsiString item2Caption_ = "Password:";
    char item1PasswordChar_ = '\0';
    char item2PasswordChar_ = '*';
    AnsiString item1Text_;
    AnsiString item2Text_;
    AnsiString okCaption_ = "OK";
    AnsiString cancelCaption_ = "Cancel";
};

// ============================================================================
// SUIMsgDlg
// ============================================================================

// A message box of the given type and buttons (the first three of the set,
// in the set's order) and style, captioned with the application's title
// ("Default" without an application); answers the pressed button's result.
TModalResult SUIMsgDlg(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, TsuiUIStyle style);
TModalResult SUIMsgDlg(const AnsiString& message, const AnsiString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                       TsuiUIStyle style);
