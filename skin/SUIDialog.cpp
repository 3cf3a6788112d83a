// Skinned dialogs: the three dialog windows, the components that fill and
// show them, and SUIMsgDlg.
#include "skin/SUIDialog.h"

#include "platform/classes/Resources.h"
#include "platform/classes/TypInfo.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/win/Clipboard.h"
#include "platform/win/UserTypes.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIMgr.h"
#include "skin/SUITitleBar.h"
#include "skin/Suipublic.h"

#include <algorithm>

// Builds the record once, on first call, and returns the same record after that. It gives the five
// icon names in enum order, so a published IconType property can be read and written by name.
const TTypeInfo& EnumTypeInfo(TsuiIconType)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TsuiIconType", {"suiNone", "suiWarning", "suiStop", "suiInformation", "suiHelp"});
    return info;
}

namespace {

// All buttons in these dialogs share this size. The message dialog also uses the width to space
// buttons leftward, and the height to work out the window height.
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 25;

// The window is the button's owner, so the button appears in the window's Components, which
// TfrmMsg scans. Its parent is the skinned form, so it draws inside the skinned area. Callers may
// change the modal result afterwards.
TsuiButton* MakeButton(TsuiDialogWindow* window, int left, int top, TModalResult result)
{
    auto* button = New<TsuiButton>(window);
    button->SetParent(window->suiForm1);
    button->SetBounds(left, top, kButtonWidth, kButtonHeight);
    button->SetModalResult(result);
    button->SetTabStop(true);
    return button;
}

// Labels are transparent so the skinned form's background shows behind the text.
TLabel* MakeLabel(TsuiDialogWindow* window, int left, int top)
{
    auto* label = New<TLabel>(window);
    label->SetParent(window->suiForm1);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetTransparent(true);
    return label;
}

// Edits always get height 19. Only left, top and width differ between the dialogs.
TEdit* MakeEdit(TsuiDialogWindow* window, int left, int top, int width)
{
    auto* edit = New<TEdit>(window);
    edit->SetParent(window->suiForm1);
    edit->SetBounds(left, top, width, 19);
    return edit;
}

// The OK and Cancel buttons of the input boxes, centred in the window.
void PlaceOkCancel(TsuiDialogWindow& window, TsuiButton* ok, TsuiButton* cancel, const AnsiString& okCaption,
                   const AnsiString& cancelCaption, TCursor cursor)
{
    ok->SetCaption(okCaption);
    ok->SetDefault(true);
    cancel->SetCaption(cancelCaption);
    cancel->SetCancel(true);
    // Each button sits 8 pixels from the window's centre line, OK on the left and Cancel on the
    // right. With Width 254 and an OK width of 73, OK lands at 127-8-73 = 46 and Cancel at 135.
    // Width() is the outer width, so callers that resize the window must do it before this call.
    ok->SetLeft(window.Width() / 2 - 8 - ok->Width());
    cancel->SetLeft(window.Width() / 2 + 8);
    ok->SetCursor(cursor);
    cancel->SetCursor(cursor);
}

// Maps a skinned icon to the message type given to the dialog service. suiNone, and any value the
// switch does not list, ends as mtCustom.
TMsgDlgType DlgTypeOf(TsuiIconType icon)
{
    switch (icon) {
    case suiWarning: return mtWarning;
    case suiStop: return mtError;
    case suiInformation: return mtInformation;
    case TsuiIconType::suiHelp: return mtConfirmation;
    case suiNone: break;
    }
    return mtCustom;
}

// The standard buttons in their order, with the captions and results the
// skinned message box gives them.
struct TStandardButton {
    TMsgDlgBtn button;
    const char* caption;
    TModalResult result;
};
// Order matters. SUIMsgDlg fills the three button slots in this order, so mbYes, mbNo and mbCancel
// become Yes, No, Cancel. ShowModal also scans this table to turn modal results back into button
// flags.
constexpr TStandardButton kStandardButtons[] = {
    {mbYes, "Yes", mrYes},
    {mbNo, "No", mrNo},
    {mbOK, "Ok", mrOk},
    {mbCancel, "Cancel", mrCancel},
    {mbAbort, "Abort", mrAbort},
    {mbRetry, "Retry", mrRetry},
    {mbIgnore, "Ignore", mrIgnore},
    {mbAll, "All", mrAll},
    {mbNoToAll, "No to All", mrNoToAll},
    {mbYesToAll, "Yes to All", mrYesToAll},
    // Counted, but with no result of its own: pressing it ends nothing.
    {mbHelp, "Help", mrNone},
};

}  // namespace

// ============================================================================
// The dialog windows
// ============================================================================

TsuiDialogWindow::TsuiDialogWindow(TComponent* owner, int clientWidth, int clientHeight) : TForm(owner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(clientWidth);
    SetClientHeight(clientHeight);
    Font()->SetName("MS Sans Serif");
    Font()->SetSize(8);
    // suiForm1 is the skinned surface that holds every control. It is made in the base constructor
    // because the Make helpers parent to it.
    suiForm1 = New<TsuiForm>(this);
    suiForm1->SetName("suiForm1");
    suiForm1->SetBorderWidth(3);
    suiForm1->SetUIStyle(WinXP);
    suiForm1->SetUIStyleAutoUpdateSub(true);
    suiForm1->SetRoundCorner(13);
    TsuiTitleBarButtons* buttons = suiForm1->TitleBarButtons();
    // The title bar is emptied and given only a close button.
    buttons->Clear();
    buttons->Add()->SetButtonType(suiClose);
    Constraints()->SetMinWidth(150);
    // The focus goes to the control chosen while the window was built.
    OnShow = TNotifyEvent::FromFunction([this](TObject*) {
        // firstFocus_ is set by SetFirstFocus while the window is built. The CanFocus check skips
        // a control that cannot take focus when shown.
        if (firstFocus_ != nullptr && firstFocus_->CanFocus())
            SetActiveControl(firstFocus_);
    });
}

TfrmMsg::TfrmMsg(TComponent* owner) : TsuiDialogWindow(owner, 336, 130)
{
    // KeyPreview sends keys to FormKeyDown before the focused button gets them, so Ctrl+C and
    // Escape work whichever button has focus.
    SetKeyPreview(true);
    lbl = MakeLabel(this, 88, 64);
    lbl->SetName("lbl");
    lbl->SetWidth(225);
    lbl->SetWordWrap(true);
    Image1 = New<TImage>(this);
    Image1->SetName("Image1");
    Image1->SetParent(suiForm1);
    Image1->SetBounds(24, 64, 40, 40);
    // AutoSize lets the image take the loaded bitmap's size instead of staying at 40x40.
    Image1->SetAutoSize(true);
    Image1->SetTransparent(true);
    OnKeyDown = TKeyEvent::Bind<&TfrmMsg::FormKeyDown>(this);
}

// Builds a plain-text copy of the box: title, message and button captions, each block framed by
// dash lines and joined with CRLF. Button captions are joined by three spaces in the order the
// window's components hold them, so two buttons give "A   B".
AnsiString TfrmMsg::ClipboardText() const
{
    static const AnsiString dash = "---------------------------";
    AnsiString buttons;
    bool first = true;
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* button = dynamic_cast<TsuiButton*>(Components(i))) {
            if (!first)
                buttons += "   ";
            buttons += button->Caption();
            first = false;
        }
    }
    return dash + "\r\n" + suiForm1->Caption() + "\r\n" + dash + "\r\n" + lbl->Caption() + "\r\n" + dash + "\r\n" +
           buttons + "\r\n" + dash;
}

void TfrmMsg::FormKeyDown(TObject*, WORD& key, TShiftState shift)
{
    if (key == 'C' && shift.Contains(ssCtrl)) {
        ClipboardStore().Clear();
        ClipboardStore().SetText(ClipboardText());
    }
    // A box with one button answers Escape with it, as a message box with
    // only OK does (a box with a Cancel button has Escape click that).
    if (key == VK_ESCAPE && shift.Empty()) {
        // Counts the buttons among the window's components. Only when there is exactly one does
        // Escape take its modal result. The key is then zeroed so it goes no further. With two or
        // more buttons, Escape is left to whichever button is marked Cancel.
        TsuiButton* only = nullptr;
        int buttons = 0;
        for (int i = 0; i < ComponentCount(); ++i) {
            if (auto* button = dynamic_cast<TsuiButton*>(Components(i))) {
                only = button;
                ++buttons;
            }
        }
        if (buttons == 1) {
            SetModalResult(only->ModalResult());
            key = 0;
        }
    }
}

TfrmInput::TfrmInput(TComponent* owner) : TsuiDialogWindow(owner, 254, 177)
{
    lbl_prompt = MakeLabel(this, 24, 56);
    lbl_prompt->SetName("lbl_prompt");
    edt_value = MakeEdit(this, 24, 78, 201);
    edt_value->SetName("edt_value");
    // These lefts are only a start. PlaceOkCancel moves both buttons to centre them.
    btn1 = MakeButton(this, 40, 128, mrOk);
    btn1->SetName("btn1");
    btn2 = MakeButton(this, 129, 128, mrCancel);
    btn2->SetName("btn2");
}

TfrmPass::TfrmPass(TComponent* owner) : TsuiDialogWindow(owner, 241, 194)
{
    lbl1 = MakeLabel(this, 24, 64);
    lbl1->SetName("lbl1");
    lbl2 = MakeLabel(this, 24, 96);
    lbl2->SetName("lbl2");
    // The edits start at 88, but TfrmPass's CreateWindow moves them to follow the wider label.
    edt1 = MakeEdit(this, 88, 62, 121);
    edt1->SetName("edt1");
    edt2 = MakeEdit(this, 88, 96, 121);
    edt2->SetName("edt2");
    btn1 = MakeButton(this, 40, 144, mrOk);
    btn1->SetName("btn1");
    btn2 = MakeButton(this, 129, 144, mrCancel);
    btn2->SetName("btn2");
}

// ============================================================================
// TsuiDialog
// ============================================================================

TsuiDialog::TsuiDialog(TComponent* owner)
    : TComponent(owner), font_(std::make_unique<TFont>()), captionFont_(std::make_unique<TFont>())
{
    // The caption font starts as white bold Tahoma. The SetUIStyle call below recolours it for the
    // owner's form style.
    captionFont_->SetColor(0x00FFFFFF);
    captionFont_->SetName("Tahoma");
    captionFont_->SetStyle({fsBold});
    SetUIStyle(GetSUIFormStyle(owner));
}

TsuiDialog::~TsuiDialog() = default;

void TsuiDialog::Publish(TPublisher<TsuiDialog>& p)
{
    p.Property("FileTheme", &TsuiDialog::FileTheme, &TsuiDialog::SetFileTheme);
    p.Property("Position", &TsuiDialog::Position, &TsuiDialog::SetPosition).Default(poScreenCenter);
    p.Property("Caption", &TsuiDialog::Caption, &TsuiDialog::SetCaption);
    p.Property("UIStyle", &TsuiDialog::UIStyle, &TsuiDialog::SetUIStyle);
    p.Property("Font", &TsuiDialog::Font, &TsuiDialog::SetFont);
    p.Property("CaptionFont", &TsuiDialog::CaptionFont, &TsuiDialog::SetCaptionFont);
}

void TsuiDialog::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The second test keeps a null component from matching an unset theme. Once the theme goes
    // away, the pointer is dropped and the style falls back to DeepBlue.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

void TsuiDialog::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    // Re-applying the current style makes the caption font colour follow the new theme, or lack of
    // one.
    SetUIStyle(uiStyle_);
}

void TsuiDialog::SetUIStyle(TsuiUIStyle value)
{
    // uiStyle_ keeps the requested style. The separate style local is what UsingFileTheme gets,
    // and the else branch reads that local.
    uiStyle_ = value;
    TsuiUIStyle style = value;
    if (UsingFileTheme(fileTheme_, value, style)) {
        TColor color = fileTheme_->GetColor(SUI_THEME::TitleBarFontColor);
        // When the theme gives -1 for the title font colour, the control font colour decides
        // instead. The four listed values pick black and every other value picks white.
        if (color == static_cast<TColor>(-1)) {
            const TColor marker = fileTheme_->GetColor(SUI_THEME::ControlFontColor);
            const bool dark = marker == 0x10000 || marker == 0x30000 || marker == 0x40000 || marker == 0x50000;
            color = dark ? 0x00000000 : 0x00FFFFFF;
        }
        captionFont_->SetColor(color);
    } else {
        // Without a file theme, the MacOS style gets black captions and every other style gets
        // white.
        captionFont_->SetColor(style == MacOS ? 0x00000000 : 0x00FFFFFF);
    }
}

void TsuiDialog::SetFont(TFont* value)
{
    // font_ stays the same object and only takes value's settings, so the pointer passed in is not
    // kept.
    font_->Assign(value);
}

void TsuiDialog::SetCaptionFont(TFont* value)
{
    // As with SetFont, captionFont_ is never replaced. ApplyTo hands this same object to each
    // window's title.
    captionFont_->Assign(value);
}

void TsuiDialog::ApplyTo(TsuiDialogWindow& window)
{
    // Each CreateWindow calls this last, so these settings override whatever the window set up for
    // itself.
    window.SetPosition(position_);
    window.suiForm1->ReAssign();
    window.suiForm1->SetCaption(caption_);
    window.suiForm1->SetUIStyle(uiStyle_);
    window.suiForm1->SetFileTheme(fileTheme_);
    window.suiForm1->SetTitleFont(captionFont_.get());
}

TDialogAnswer TsuiDialog::Ask(TsuiDialogWindow& window, TDialogKind kind, TMsgDlgType type, TMsgDlgButtons buttons,
                              const AnsiString& text, const AnsiString& value,
                              const std::function<AnsiString()>& entered)
{
    TDialogRequest request;
    request.kind = kind;
    request.caption = caption_;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.value = value;
    // The lambda holds window and entered by reference. It is valid only until Ask returns, so the
    // service must run it within this call. entered runs after ShowModal, so it reads what the
    // user typed. A null entered leaves answer.value empty.
    request.window = [&window, &entered]() {
        TDialogAnswer answer;
        answer.result = window.ShowModal();
        if (entered)
            answer.value = entered();
        return answer;
    };
    return DialogService().Ask(request);
}

// ============================================================================
// TsuiMessageDialog
// ============================================================================

TsuiMessageDialog::TsuiMessageDialog(TComponent* owner) : TsuiDialog(owner) {}

void TsuiMessageDialog::Publish(TPublisher<TsuiMessageDialog>& p)
{
    p.Property("ButtonCount", &TsuiMessageDialog::ButtonCount, &TsuiMessageDialog::SetButtonCount).Default(1);
    p.Property(
        "Button1Caption", [](TsuiMessageDialog* d) { return d->ButtonCaption(1); },
        [](TsuiMessageDialog* d, const AnsiString& v) { d->SetButtonCaption(1, v); });
    p.Property(
        "Button2Caption", [](TsuiMessageDialog* d) { return d->ButtonCaption(2); },
        [](TsuiMessageDialog* d, const AnsiString& v) { d->SetButtonCaption(2, v); });
    p.Property(
        "Button3Caption", [](TsuiMessageDialog* d) { return d->ButtonCaption(3); },
        [](TsuiMessageDialog* d, const AnsiString& v) { d->SetButtonCaption(3, v); });
    p.Property(
         "Button1ModalResult", [](TsuiMessageDialog* d) { return d->ButtonModalResult(1); },
         [](TsuiMessageDialog* d, int v) { d->SetButtonModalResult(1, v); })
        .Default(mrOk);
    p.Property(
         "Button2ModalResult", [](TsuiMessageDialog* d) { return d->ButtonModalResult(2); },
         [](TsuiMessageDialog* d, int v) { d->SetButtonModalResult(2, v); })
        .Default(mrCancel);
    p.Property(
         "Button3ModalResult", [](TsuiMessageDialog* d) { return d->ButtonModalResult(3); },
         [](TsuiMessageDialog* d, int v) { d->SetButtonModalResult(3, v); })
        .Default(mrCancel);
    p.Property("IconType", &TsuiMessageDialog::IconType, &TsuiMessageDialog::SetIconType).Default(suiNone);
    p.Property("Text", &TsuiMessageDialog::Text, &TsuiMessageDialog::SetText);
    p.Cursor("ButtonCursor", &TsuiMessageDialog::ButtonCursor, &TsuiMessageDialog::SetButtonCursor)
        .Default(crHandPoint);
}

std::unique_ptr<TfrmMsg> TsuiMessageDialog::CreateWindow()
{
    // The unique_ptr frees the window when the calling ShowModal returns, so each call builds a
    // new window.
    std::unique_ptr<TfrmMsg> window(New<TfrmMsg>(Application));
    window->Font()->Assign(Font());
    window->lbl->SetCaption(text_);
    // Buttons go 20 pixels below the lower of the label and the image, measured before the icon is
    // loaded. With the label bottom at 77 and the image at 64+40 = 104, buttons sit at 124 and the
    // height becomes 124+25+20 = 169.
    const int bottom =
        std::max(window->lbl->Top() + window->lbl->Height(), window->Image1->Top() + window->Image1->Height());
    if (iconType_ != suiNone) {
        window->lbl->SetLeft(88);
        TBitmap strip;
        strip.LoadFromResourceName(HInstance, "MSGDLG");
        TBitmap icon;
        // The MSGDLG resource strip is split into 4 pieces, and the piece chosen is given by the
        // integer value of iconType_.
        SpitBitmap(&strip, &icon, 4, static_cast<int>(iconType_));
        icon.SetTransparentColor(SUITransparentColor);
        window->Image1->Picture()->SetBitmap(&icon);
    } else {
        window->lbl->SetLeft(24);
        window->Image1->SetVisible(false);
        // With no icon the window narrows by 64, unless there are three buttons, which need the
        // room.
        if (buttonCount_ < 3)
            window->SetWidth(window->Width() - 64);
    }
    // Buttons are right-aligned. The last one sits at lastLeft and each earlier one 93 pixels
    // further left (73 of width plus a 20 gap). Width 336 with two buttons gives lastLeft =
    // 336-73-24 = 239, so button 2 is at 239 and button 1 at 146.
    const int lastLeft = window->Width() - kButtonWidth - 24;
    for (int i = buttonCount_; i >= 1; --i) {
        TsuiButton* button = MakeButton(window.get(), lastLeft - 93 * (buttonCount_ - i), bottom + 20, mrNone);
        button->SetCursor(ButtonCursor());
        button->SetTabOrder(1);
        button->SetCaption(ButtonCaption(i));
        button->SetModalResult(ButtonModalResult(i));
        // The Cancel and Default flags follow each button's result, so Escape and Enter press the
        // buttons whose results are mrCancel and mrOk.
        button->SetCancel(button->ModalResult() == mrCancel);
        button->SetDefault(button->ModalResult() == mrOk);
        // Buttons are made from last to first, so button 1, the left-most, is the one that finally
        // keeps first focus.
        window->SetFirstFocus(button);
    }
    window->SetHeight(bottom + 20 + kButtonHeight + 20);
    ApplyTo(*window);
    return window;
}

TModalResult TsuiMessageDialog::ShowModal()
{
    std::unique_ptr<TfrmMsg> window = CreateWindow();
    TMsgDlgButtons buttons;
    // Turns each slot's modal result back into a standard button flag for the service. Results of
    // mrNone, and custom values not in the table, add no flag.
    for (int i = 1; i <= buttonCount_; ++i)
        for (const TStandardButton& b : kStandardButtons)
            if (b.result == ButtonModalResult(i) && b.result != mrNone)
                buttons.Include(b.button);
    return Ask(*window, TDialogKind::MessageDlg, DlgTypeOf(iconType_), buttons, text_, "", nullptr).result;
}

// ============================================================================
// TsuiInputDialog
// ============================================================================

TsuiInputDialog::TsuiInputDialog(TComponent* owner) : TsuiDialog(owner) {}

void TsuiInputDialog::Publish(TPublisher<TsuiInputDialog>& p)
{
    p.Property("PasswordChar", &TsuiInputDialog::PasswordChar, &TsuiInputDialog::SetPasswordChar).Default('\0');
    p.Property("PromptText", &TsuiInputDialog::PromptText, &TsuiInputDialog::SetPromptText);
    p.Property("ValueText", &TsuiInputDialog::ValueText, &TsuiInputDialog::SetValueText);
    p.Property("ButtonOKCaption", &TsuiInputDialog::ButtonOKCaption, &TsuiInputDialog::SetButtonOKCaption);
    p.Property("ButtonCancelCaption", &TsuiInputDialog::ButtonCancelCaption, &TsuiInputDialog::SetButtonCancelCaption);
    p.Cursor("ButtonCursor", &TsuiInputDialog::ButtonCursor, &TsuiInputDialog::SetButtonCursor).Default(crHandPoint);
}

std::unique_ptr<TfrmInput> TsuiInputDialog::CreateWindow()
{
    std::unique_ptr<TfrmInput> window(New<TfrmInput>(Application));
    window->Font()->Assign(Font());
    window->lbl_prompt->SetCaption(promptText_);
    window->edt_value->SetText(valueText_);
    window->edt_value->SetPasswordChar(passwordChar_);
    PlaceOkCancel(*window, window->btn1, window->btn2, okCaption_, cancelCaption_, ButtonCursor());
    // Focus starts in the edit so the user can type at once.
    window->SetFirstFocus(window->edt_value);
    ApplyTo(*window);
    return window;
}

TModalResult TsuiInputDialog::ShowModal()
{
    std::unique_ptr<TfrmInput> window = CreateWindow();
    TEdit* edit = window->edt_value;
    const TDialogAnswer answer = Ask(*window, TDialogKind::InputQuery, mtCustom, mbOKCancel, promptText_, valueText_,
                                     [edit] { return edit->Text(); });
    if (answer.result == mrOk)
        valueText_ = answer.value;
    return answer.result;
}

// ============================================================================
// TsuiPasswordDialog
// ============================================================================

TsuiPasswordDialog::TsuiPasswordDialog(TComponent* owner) : TsuiDialog(owner) {}

void TsuiPasswordDialog::Publish(TPublisher<TsuiPasswordDialog>& p)
{
    p.Property("Item1Caption", &TsuiPasswordDialog::Item1Caption, &TsuiPasswordDialog::SetItem1Caption);
    p.Property("Item2Caption", &TsuiPasswordDialog::Item2Caption, &TsuiPasswordDialog::SetItem2Caption);
    p.Property("Item1PasswordChar", &TsuiPasswordDialog::Item1PasswordChar, &TsuiPasswordDialog::SetItem1PasswordChar)
        .Default('\0');
    p.Property("Item2PasswordChar", &TsuiPasswordDialog::Item2PasswordChar, &TsuiPasswordDialog::SetItem2PasswordChar)
        .Default('*');
    p.Property("Item1Text", &TsuiPasswordDialog::Item1Text, &TsuiPasswordDialog::SetItem1Text);
    p.Property("Item2Text", &TsuiPasswordDialog::Item2Text, &TsuiPasswordDialog::SetItem2Text);
    p.Property("ButtonOKCaption", &TsuiPasswordDialog::ButtonOKCaption, &TsuiPasswordDialog::SetButtonOKCaption);
    p.Property("ButtonCancelCaption", &TsuiPasswordDialog::ButtonCancelCaption,
               &TsuiPasswordDialog::SetButtonCancelCaption);
    p.Cursor("ButtonCursor", &TsuiPasswordDialog::ButtonCursor, &TsuiPasswordDialog::SetButtonCursor)
        .Default(crHandPoint);
}

std::unique_ptr<TfrmPass> TsuiPasswordDialog::CreateWindow()
{
    std::unique_ptr<TfrmPass> window(New<TfrmPass>(Application));
    window->Font()->Assign(Font());
    window->lbl1->SetCaption(item1Caption_);
    window->lbl2->SetCaption(item2Caption_);
    window->edt1->SetText(item1Text_);
    window->edt2->SetText(item2Text_);
    // Both edits start 5 pixels past the wider label. Label widths of 40 and 60 give editLeft =
    // 24+60+5 = 89 and a window width of 89+121+24 = 234. The width is set before PlaceOkCancel
    // because that function centres on Width().
    const int labelWidth = std::max(window->lbl1->Width(), window->lbl2->Width());
    const int editLeft = window->lbl1->Left() + labelWidth + 5;
    window->edt1->SetLeft(editLeft);
    window->edt2->SetLeft(editLeft);
    window->edt1->SetPasswordChar(item1PasswordChar_);
    window->edt2->SetPasswordChar(item2PasswordChar_);
    window->SetWidth(editLeft + window->edt1->Width() + 24);
    PlaceOkCancel(*window, window->btn1, window->btn2, okCaption_, cancelCaption_, ButtonCursor());
    window->SetFirstFocus(window->edt1);
    ApplyTo(*window);
    return window;
}

TModalResult TsuiPasswordDialog::ShowModal()
{
    std::unique_ptr<TfrmPass> window = CreateWindow();
    TEdit* user = window->edt1;
    TEdit* password = window->edt2;
    const TDialogAnswer answer =
        Ask(*window, TDialogKind::InputQuery, mtCustom, mbOKCancel, item1Caption_, item1Text_ + "\n" + item2Text_,
            [user, password] { return user->Text() + "\n" + password->Text(); });
    if (answer.result == mrOk) {
        // Splits at the first line break. The text before it goes to item 1 and the rest to item
        // 2. When there is no break, item 2 is set empty.
        const std::size_t brk = answer.value.find('\n');
        item1Text_ = answer.value.substr(0, brk);
        item2Text_ = brk == AnsiString::npos ? AnsiString() : answer.value.substr(brk + 1);
    }
    return answer.result;
}

// ============================================================================
// SUIMsgDlg
// ============================================================================

TModalResult SUIMsgDlg(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, TsuiUIStyle style)
{
    // The caption is the application title, or "Default" when there is no Application object.
    const AnsiString caption = Application != nullptr ? Application->Title() : AnsiString("Default");
    return SUIMsgDlg(message, caption, type, buttons, style);
}

TModalResult SUIMsgDlg(const AnsiString& message, const AnsiString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                       TsuiUIStyle style)
{
    // The dialog has no owner, so the unique_ptr is what frees it once the box closes.
    std::unique_ptr<TsuiMessageDialog> owned(New<TsuiMessageDialog>(nullptr));
    TsuiMessageDialog& dialog = *owned;
    dialog.SetText(message);
    int count = 0;
    // Counts every requested flag in table order. Only the first three get a caption and a result.
    // With mbYes, mbNo and mbCancel, slots 1 to 3 become Yes, No and Cancel, and count is 3.
    for (const TStandardButton& b : kStandardButtons) {
        if (!buttons.Contains(b.button))
            continue;
        ++count;
        if (count <= 3) {
            dialog.SetButtonCaption(count, b.caption);
            dialog.SetButtonModalResult(count, b.result);
        }
    }
    dialog.SetButtonCount(count);
    // Indexed by the numeric value of type, so this list follows the order of TMsgDlgType:
    // mtWarning, mtError, mtInformation, mtConfirmation, then mtCustom, which maps to no icon.
    static constexpr TsuiIconType kIcons[] = {suiWarning, suiStop, suiInformation, TsuiIconType::suiHelp, suiNone};
    dialog.SetIconType(kIcons[type]);
    dialog.SetUIStyle(style);
    dialog.SetCaption(caption);
    return dialog.ShowModal();
}
