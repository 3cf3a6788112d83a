// The skinned single-line edits.
//
// Contents: TsuiEdit | TsuiMaskEdit | TsuiNumberEdit | TsuiSpinButtons |
// TsuiSpinEdit
#include "skin/SUIEdit.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/EditBalloon.h"
#include "platform/win/Clipboard.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// The text without the locale's thousands separators.
AnsiString WithoutThousands(const AnsiString& text)
{
    AnsiString result;
    const char separator = FormatSettings().ThousandSeparator;
    for (char ch : text)
        if (ch != separator)
            result += ch;
    return result;
}

bool ContainsNoCase(const AnsiString& text, char ch)
{
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return std::any_of(text.begin(), text.end(), [lower](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c))) == lower;
    });
}

// The edit's text with its selection replaced by `text`: what a key or a
// paste would leave.
AnsiString ReplacingSelection(const TCustomEdit& edit, const AnsiString& text)
{
    const AnsiString& shown = edit.Text();
    const auto start = std::min(static_cast<std::size_t>(edit.SelStart()), shown.size());
    const auto length = std::min(static_cast<std::size_t>(edit.SelLength()), shown.size() - start);
    return shown.substr(0, start) + text + shown.substr(start + length);
}

// The clipboard's text as a number box takes it: blanks around it and
// anything from its first line break on dropped. False when there is none.
bool ClipboardNumber(AnsiString& text)
{
    if (!ClipboardStore().GetText(text))
        return false;
    const auto cut = text.find_first_of("\r\n");
    if (cut != AnsiString::npos)
        text.resize(cut);
    text = Trim(text);
    return true;
}

// An integer as it is typed: digits after at most one leading minus (the
// minus alone, or nothing, on the way to one).
bool IsIntegerText(const AnsiString& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] >= '0' && text[i] <= '9') && !(text[i] == '-' && i == 0))
            return false;
    return true;
}

// The window's width and height now. A size message arrives before the
// control's own bounds follow the window, so its handlers ask the window.
void WindowSize(TWinControl& control, int& width, int& height)
{
    width = control.Width();
    height = control.Height();
    if (!control.HandleAllocated())
        return;
    RECT rect{};
    GetWindowRect(control.Handle(), &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

// Both edits: no window border, a 2-pixel margin for the painted frames.
void PrepareSkinnedEdit(TCustomEdit& edit)
{
    TControlStyle style = edit.ControlStyle();
    style << csOpaque;
    edit.SetControlStyle(style);
    edit.SetBorderStyle(bsNone);
    edit.SetBorderWidth(2);
}

}  // namespace

// ============================================================================
// TsuiEdit
// ============================================================================

TsuiEdit::TsuiEdit(TComponent* owner) : TCustomEdit(owner)
{
    PrepareSkinnedEdit(*this);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiEdit::Publish(TPublisher<TsuiEdit>& p)
{
    p.Property("FileTheme", &TsuiEdit::FileTheme, &TsuiEdit::SetFileTheme);
    p.Property("UIStyle", &TsuiEdit::UIStyle, &TsuiEdit::SetUIStyle);
    p.Color("BorderColor", &TsuiEdit::BorderColor, &TsuiEdit::SetBorderColor);
}

const TMessageMap& TsuiEdit::MessageMap()
{
    static const TMessageMap map(&TCustomEdit::MessageMap(), {
                                                                 OnMessage<&TsuiEdit::WMPaintFramed>(WM_PAINT),
                                                                 OnMessage<&TsuiEdit::WMPaintFramed>(WM_ERASEBKGND),
                                                                 OnMessage<&TsuiEdit::WMPaintFramed>(WM_NCPAINT),
                                                             });
    return map;
}

void TsuiEdit::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    borderColor_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ControlBorderColor);
    UIStyleChanged();
    Repaint();
}

void TsuiEdit::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiEdit::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

bool TsuiEdit::TypedAsKeys(AnsiString& text)
{
    if (!OnKeyPress.Assigned())
        return true;
    for (char& ch : text) {
        OnKeyPress(this, ch);
        if (ch == '\0')
            return false;
    }
    return true;
}

void TsuiEdit::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

// The frames lie in the margin outside what the edit paints itself, so they
// are drawn again after every paint and erase, and after every painting of
// the margin itself, which fills it with the edit's colour: a change that
// reaches the margin alone (the edge of a panel growing over the edit)
// paints just the margin.
void TsuiEdit::WMPaintFramed(TMessage& message)
{
    Inherited<TsuiEdit>(message);
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), true);
}

// ============================================================================
// TsuiMaskEdit
// ============================================================================

TsuiMaskEdit::TsuiMaskEdit(TComponent* owner) : TCustomMaskEdit(owner)
{
    PrepareSkinnedEdit(*this);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiMaskEdit::Publish(TPublisher<TsuiMaskEdit>& p)
{
    p.Property("FileTheme", &TsuiMaskEdit::FileTheme, &TsuiMaskEdit::SetFileTheme);
    p.Property("UIStyle", &TsuiMaskEdit::UIStyle, &TsuiMaskEdit::SetUIStyle);
    p.Color("BorderColor", &TsuiMaskEdit::BorderColor, &TsuiMaskEdit::SetBorderColor);
}

const TMessageMap& TsuiMaskEdit::MessageMap()
{
    static const TMessageMap map(&TCustomMaskEdit::MessageMap(),
                                 {
                                     OnMessage<&TsuiMaskEdit::WMPaintFramed>(WM_PAINT),
                                     OnMessage<&TsuiMaskEdit::WMPaintFramed>(WM_ERASEBKGND),
                                     OnMessage<&TsuiMaskEdit::WMPaintFramed>(WM_NCPAINT),
                                 });
    return map;
}

void TsuiMaskEdit::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    borderColor_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ControlBorderColor);
    Repaint();
}

void TsuiMaskEdit::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiMaskEdit::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

void TsuiMaskEdit::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

void TsuiMaskEdit::WMPaintFramed(TMessage& message)
{
    Inherited<TsuiMaskEdit>(message);
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), true);
}

// ============================================================================
// TsuiNumberEdit
// ============================================================================

TsuiNumberEdit::TsuiNumberEdit(TComponent* owner) : TsuiEdit(owner)
{
    mask_ = "0.00";
    SetValue(0);
    autoSelectSigns_ = 2;
}

void TsuiNumberEdit::Publish(TPublisher<TsuiNumberEdit>& p)
{
    p.Property("Mask", &TsuiNumberEdit::Mask, &TsuiNumberEdit::SetMask);
    p.Property("Value", &TsuiNumberEdit::Value, &TsuiNumberEdit::SetValue);
    p.Property("AutoSelectSigns", &TsuiNumberEdit::AutoSelectSigns, &TsuiNumberEdit::SetAutoSelectSigns);
}

const TMessageMap& TsuiNumberEdit::MessageMap()
{
    static const TMessageMap map(&TsuiEdit::MessageMap(), {OnMessage<&TsuiNumberEdit::WMPaste>(WM_PASTE)});
    return map;
}

void TsuiNumberEdit::CreateParams(TCreateParams& params)
{
    inherited::CreateParams(params);
    params.Style |= ES_RIGHT;
}

void TsuiNumberEdit::SetValue(double value)
{
    value_ = value;
    SetText(FormatFloat(mask_, value));
}

void TsuiNumberEdit::Change()
{
    const AnsiString text = Text();
    if (!text.empty() && text != "-") {
        try {
            value_ = StrToFloat(WithoutThousands(text));
        } catch (EConvertError&) {
            SetValue(value_);
            throw;
        }
    }
    inherited::Change();
}

// A text written by the program updates Value too.
void TsuiNumberEdit::TextChanged()
{
    inherited::TextChanged();
    Change();
}

void TsuiNumberEdit::KeyPress(char& key)
{
    inherited::KeyPress(key);
    // Backspace edits; Ctrl+C, Ctrl+V and Ctrl+X work the clipboard, as in
    // every edit (a paste is checked when it arrives).
    if (key == '\b' || key == 3 || key == 22 || key == 24)
        return;
    AnsiString typed(1, key);
    if (static_cast<unsigned char>(key) >= 32 && IsNumberText(ReplacingSelection(*this, WithDecimalPoint(typed)))) {
        key = typed[0];
        return;
    }
    Refuse();
    Abort();
}

void TsuiNumberEdit::Refuse()
{
    MessageBeep(0);
    const bool fractions = ContainsNoCase(mask_, '.');
    const bool negative = ContainsNoCase(mask_, '-');
    ShowBalloonTip(TEditBalloon::kRefusedTitle, fractions && negative ? TEditBalloon::kNumberText
                                                : fractions           ? "You can only type a number of 0 or more here."
                                                : negative            ? "You can only type a whole number here."
                                                           : "You can only type a whole number of 0 or more here.");
}

AnsiString& TsuiNumberEdit::WithDecimalPoint(AnsiString& text) const
{
    const char decimal = FormatSettings().DecimalSeparator;
    const char other = decimal == '.' ? ',' : '.';
    if (ContainsNoCase(mask_, '.') && text.find(decimal) == AnsiString::npos &&
        std::count(text.begin(), text.end(), other) == 1)
        std::replace(text.begin(), text.end(), other, decimal);
    return text;
}

bool TsuiNumberEdit::IsNumberText(const AnsiString& text) const
{
    const char decimal = FormatSettings().DecimalSeparator;
    bool separatorSeen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9')
            continue;
        if (ch == decimal && !separatorSeen && ContainsNoCase(mask_, '.')) {
            separatorSeen = true;
            continue;
        }
        if (ch == '-' && i == 0 && ContainsNoCase(mask_, '-'))
            continue;
        return false;
    }
    return true;
}

// A paste, from the keys or the context menu, goes in only when the text it
// leaves is a number the keys could have typed (each of its characters
// taken by the OnKeyPress event, a comma as the decimal point where that
// belongs); otherwise a beep, and the text stays.
void TsuiNumberEdit::WMPaste(TMessage& message)
{
    AnsiString pasted;
    if (ReadOnly() || !ClipboardNumber(pasted)) {
        Inherited<TsuiNumberEdit>(message);
        return;
    }
    if (!TypedAsKeys(pasted))
        return;
    if (pasted.empty() || !IsNumberText(ReplacingSelection(*this, WithDecimalPoint(pasted)))) {
        Refuse();
        return;
    }
    SetSelText(pasted);
}

void TsuiNumberEdit::SelectSigns()
{
    if (autoSelectSigns_ > 0 && AutoSelect()) {
        SetSelStart(static_cast<int>(Text().size()) - autoSelectSigns_);
        SetSelLength(autoSelectSigns_);
    }
}

void TsuiNumberEdit::DoEnter()
{
    inherited::DoEnter();
    SelectSigns();
}

void TsuiNumberEdit::Click()
{
    inherited::Click();
    DoEnter();
}

void TsuiNumberEdit::DoExit()
{
    inherited::DoExit();
    if (Text().empty() || Text() == "-")
        SetText("0");
    SetValue(StrToFloat(WithoutThousands(Text())));
}

// ============================================================================
// TsuiSpinButtons
// ============================================================================

TsuiSpinButtons::TsuiSpinButtons(TComponent* owner) : TWinControl(owner)
{
    TControlStyle style = ControlStyle();
    style >> csAcceptsControls >> csSetCaption;
    style << csFramed << csOpaque;
    SetControlStyle(style);
    upButton_ = MakeButton(suiUp);
    downButton_ = MakeButton(suiDown);
    SetWidth(20);
    SetHeight(25);
}

void TsuiSpinButtons::Publish(TPublisher<TsuiSpinButtons>& p)
{
    p.Property("OnUpClick", &TsuiSpinButtons::GetOnUpClick, &TsuiSpinButtons::SetOnUpClick);
    p.Property("OnDownClick", &TsuiSpinButtons::GetOnDownClick, &TsuiSpinButtons::SetOnDownClick);
    p.Property("FileTheme", &TsuiSpinButtons::FileTheme, &TsuiSpinButtons::SetFileTheme);
    p.Property("UIStyle", &TsuiSpinButtons::UIStyle, &TsuiSpinButtons::SetUIStyle);
}

const TMessageMap& TsuiSpinButtons::MessageMap()
{
    static const TMessageMap map(&TWinControl::MessageMap(), {
                                                                 OnMessage<&TsuiSpinButtons::WMSize>(WM_SIZE),
                                                             });
    return map;
}

void TsuiSpinButtons::CreateParams(TCreateParams& params)
{
    inherited::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
}

TsuiArrowButton* TsuiSpinButtons::MakeButton(int arrow)
{
    auto* button = New<TsuiArrowButton>(this);
    button->SetArrow(static_cast<TsuiArrowButtonType>(arrow));
    button->SetTabStop(false);
    button->OnClick = MakeEvent<&TsuiSpinButtons::ButtonClick>(this);
    button->OnMouseContinuouslyDown = MakeEvent<&TsuiSpinButtons::ButtonClick>(this);
    button->SetMouseContinuouslyDownInterval(400);
    button->SetVisible(true);
    button->SetEnabled(true);
    button->SetParent(this);
    return button;
}

void TsuiSpinButtons::ButtonClick(TObject* sender)
{
    if (sender == upButton_) {
        if (OnUpClick.Assigned())
            OnUpClick(this);
    } else if (OnDownClick.Assigned()) {
        OnDownClick(this);
    }
}

TsuiUIStyle TsuiSpinButtons::UIStyle() const
{
    return upButton_ != nullptr ? upButton_->UIStyle() : DeepBlue;
}

void TsuiSpinButtons::SetUIStyle(TsuiUIStyle value)
{
    if (upButton_ != nullptr)
        upButton_->SetUIStyle(value);
    if (downButton_ != nullptr)
        downButton_->SetUIStyle(value);
}

TsuiFileTheme* TsuiSpinButtons::FileTheme() const
{
    return upButton_ != nullptr ? upButton_->FileTheme() : nullptr;
}

void TsuiSpinButtons::SetFileTheme(TsuiFileTheme* value)
{
    if (upButton_ != nullptr)
        upButton_->SetFileTheme(value);
    if (downButton_ != nullptr)
        downButton_->SetFileTheme(value);
    SetUIStyle(UIStyle());
}

void TsuiSpinButtons::AdjustSize(int& width, int& height)
{
    if (upButton_ == nullptr || HasState(csLoading))
        return;
    width = std::max(width, 15);
    upButton_->SetBounds(0, 0, width, height / 2 + 1);
    downButton_->SetBounds(0, upButton_->Height() - 1, width, height - upButton_->Height() + 1);
}

void TsuiSpinButtons::SetBounds(int left, int top, int width, int height)
{
    int w = width;
    int h = height;
    AdjustSize(w, h);
    inherited::SetBounds(left, top, width, height);
}

void TsuiSpinButtons::FitToButtons()
{
    int width = 0;
    int height = 0;
    WindowSize(*this, width, height);
    int w = width;
    int h = height;
    AdjustSize(w, h);
    if (w != width || h != height)
        SetBounds(Left(), Top(), w, h);
}

void TsuiSpinButtons::Loaded()
{
    inherited::Loaded();
    FitToButtons();
}

void TsuiSpinButtons::WMSize(TMessage& message)
{
    Inherited<TsuiSpinButtons>(message);
    FitToButtons();
    message.Result = 0;
}

void TsuiSpinButtons::KeyDown(WORD& key, TShiftState)
{
    if (key == VK_UP)
        upButton_->Click();
    else if (key == VK_DOWN)
        downButton_->Click();
}

// ============================================================================
// TsuiSpinEdit
// ============================================================================

TsuiSpinEdit::TsuiSpinEdit(TComponent* owner) : TsuiEdit(owner)
{
    button_ = New<TsuiSpinButtons>(this);
    button_->SetWidth(15);
    button_->SetHeight(20);
    button_->SetVisible(true);
    button_->SetParent(this);
    button_->OnUpClick = MakeEvent<&TsuiSpinEdit::UpClick>(this);
    button_->OnDownClick = MakeEvent<&TsuiSpinEdit::DownClick>(this);
    UIStyleChanged();
    SetText("0");
    increment_ = 1;
    editorEnabled_ = true;
}

TsuiSpinEdit::~TsuiSpinEdit()
{
    delete button_;
    button_ = nullptr;
}

void TsuiSpinEdit::Publish(TPublisher<TsuiSpinEdit>& p)
{
    p.Property("EditorEnabled", &TsuiSpinEdit::EditorEnabled, &TsuiSpinEdit::SetEditorEnabled).Default(true);
    p.Property("Increment", &TsuiSpinEdit::Increment, &TsuiSpinEdit::SetIncrement).Default(1);
    p.Property("MaxValue", &TsuiSpinEdit::MaxValue, &TsuiSpinEdit::SetMaxValue).Default(0);
    p.Property("MinValue", &TsuiSpinEdit::MinValue, &TsuiSpinEdit::SetMinValue).Default(0);
    p.Property("Value", &TsuiSpinEdit::GetValue, &TsuiSpinEdit::SetValue);
}

const TMessageMap& TsuiSpinEdit::MessageMap()
{
    static const TMessageMap map(&TsuiEdit::MessageMap(), {
                                                              OnMessage<&TsuiSpinEdit::CMEnter>(CM_ENTER),
                                                              OnMessage<&TsuiSpinEdit::CMExit>(CM_EXIT),
                                                              OnMessage<&TsuiSpinEdit::WMSize>(WM_SIZE),
                                                              OnMessage<&TsuiSpinEdit::WMCut>(WM_CUT),
                                                              OnMessage<&TsuiSpinEdit::WMPaste>(WM_PASTE),
                                                          });
    return map;
}

void TsuiSpinEdit::CreateParams(TCreateParams& params)
{
    inherited::CreateParams(params);
    params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

void TsuiSpinEdit::CreateWnd()
{
    inherited::CreateWnd();
    SetEditRect();
}

void TsuiSpinEdit::SetEditRect()
{
    if (!HandleAllocated() || button_ == nullptr)
        return;
    RECT rect{};
    SendMessageA(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    RECT client{};
    GetClientRect(Handle(), &client);
    rect = {0, 0, client.right - button_->Width() - 2, client.bottom + 1};
    SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
}

void TsuiSpinEdit::WMSize(TMessage& message)
{
    Inherited<TsuiSpinEdit>(message);
    int width = 0;
    int height = 0;
    WindowSize(*this, width, height);
    if (height < 0) {
        SetHeight(0);
    } else if (button_ != nullptr) {
        button_->SetBounds(width - button_->Width() - 4, 0, button_->Width(), height - 4);
        SetEditRect();
    }
}

int TsuiSpinEdit::GetValue()
{
    int value = 0;
    if (!TryStrToInt(Text(), value))
        return minValue_;
    return value;
}

int TsuiSpinEdit::CheckValue(int value) const
{
    if (maxValue_ != minValue_) {
        if (value < minValue_)
            return minValue_;
        if (value > maxValue_)
            return maxValue_;
    }
    return value;
}

void TsuiSpinEdit::SetValue(int value)
{
    SetText(IntToStr(CheckValue(value)));
}

// Value plus delta in 64 bits, clamped to the range and to what an integer
// holds, so the limits never wrap.
void TsuiSpinEdit::Step(std::int64_t delta)
{
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    std::int64_t next = static_cast<std::int64_t>(GetValue()) + delta;
    next = std::clamp<std::int64_t>(next, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (maxValue_ != minValue_)
        next = std::clamp<std::int64_t>(next, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    SetValue(static_cast<int>(next));
}

void TsuiSpinEdit::UpClick(TObject*)
{
    Step(increment_);
}

void TsuiSpinEdit::DownClick(TObject*)
{
    Step(-static_cast<std::int64_t>(increment_));
}

void TsuiSpinEdit::UIStyleChanged()
{
    if (button_ != nullptr) {
        button_->SetUIStyle(UIStyle());
        button_->SetFileTheme(FileTheme());
    }
}

void TsuiSpinEdit::KeyDown(WORD& key, TShiftState shift)
{
    if (key == VK_UP)
        UpClick(this);
    else if (key == VK_DOWN)
        DownClick(this);
    inherited::KeyDown(key, shift);
}

bool TsuiSpinEdit::IsValidChar(char key)
{
    const auto code = static_cast<unsigned char>(key);
    bool valid = key == '-' || (key >= '0' && key <= '9') || (code < 32 && code != 13);
    if (!editorEnabled_ && valid && (code >= 32 || code == 8))
        valid = false;
    return valid;
}

// A key that would leave no integer (a minus after a digit, a second minus,
// a digit before the minus) is refused as an invalid one is: the edit would
// read such text as MinValue, another number than the one shown.
void TsuiSpinEdit::KeyPress(char& key)
{
    bool refused = false;
    if (!IsValidChar(key)) {
        key = '\0';
        refused = true;
    }
    if (key != '\0')
        inherited::KeyPress(key);
    if (static_cast<unsigned char>(key) >= 32 && !IsIntegerText(ReplacingSelection(*this, AnsiString(1, key)))) {
        key = '\0';
        refused = true;
    }
    if (refused) {
        MessageBeep(0);
        ShowBalloonTip(TEditBalloon::kRefusedTitle, "You can only type a whole number here.");
    }
}

void TsuiSpinEdit::CMEnter(TMessage& message)
{
    if (AutoSelect() && !ControlState().Contains(csLButtonDown))
        SelectAll();
    Inherited<TsuiSpinEdit>(message);
}

// A value out of range that the user typed or pasted is clamped when the
// box loses the focus; one the program showed (a ticket's pips worked out
// from a typed target) is left as it stands, or tabbing through the box
// would quietly move the target it was worked out from.
void TsuiSpinEdit::CMExit(TMessage& message)
{
    Inherited<TsuiSpinEdit>(message);
    if (Modified() && CheckValue(GetValue()) != GetValue())
        SetValue(GetValue());
}

void TsuiSpinEdit::WMCut(TMessage& message)
{
    if (editorEnabled_ && !ReadOnly())
        Inherited<TsuiSpinEdit>(message);
}

// A paste is typing at once: it goes in only when every character is one
// the keys would take there (the edit's own filter, then the OnKeyPress
// event) and the text it leaves is an integer; otherwise a beep, and the
// text stays.
void TsuiSpinEdit::WMPaste(TMessage& message)
{
    if (!editorEnabled_ || ReadOnly())
        return;
    AnsiString pasted;
    if (!ClipboardNumber(pasted)) {
        Inherited<TsuiSpinEdit>(message);
        return;
    }
    const bool valid = std::all_of(pasted.begin(), pasted.end(), [this](char ch) { return IsValidChar(ch); });
    if (valid && !TypedAsKeys(pasted))
        return;
    if (!valid || pasted.empty() || !IsIntegerText(ReplacingSelection(*this, pasted))) {
        MessageBeep(0);
        return;
    }
    SetSelText(pasted);
}

// The spin buttons belong to the edit and are never written to a form file.
void TsuiSpinEdit::GetChildren(const TGetChildProc&, TComponent*) {}
