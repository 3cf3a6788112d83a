// TCustomCheckBox: states, toggling and painting.
#include "platform/vcl/CheckBox.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

namespace {

// Side of the check square in pixels; BoxRect and FocusRect both place the box and the caption
// from it.
constexpr int kBoxSize = 13;

}  // namespace

const TTypeInfo& EnumTypeInfo(TCheckBoxState)
{
    // Names are listed in enum order, so cbUnchecked, cbChecked and cbGrayed map to positions 0, 1
    // and 2; the static is built on the first call only.
    static const TTypeInfo info = MakeEnumTypeInfo("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
    return info;
}

// Draws the caption on one line, centred vertically in textRect. When focused, it measures the
// text and frames that extent one pixel wider each way.
void PaintButtonCaption(TButtonControl* control, const RECT& textRect, bool focused)
{
    TCanvas* canvas = control->Canvas();
    const AnsiString& caption = control->Caption();
    canvas->Font()->Assign(control->Font());
    HDC dc = canvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    // A disabled control draws in clGrayText, whatever its font's colour.
    SetTextColor(dc, ColorToRGB(control->Enabled() ? control->Font()->Color() : clGrayText));
    RECT r = textRect;
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (focused && !caption.empty()) {
        // DT_CALCRECT draws nothing; it only shrinks measured to fit the text, and the left edge
        // stays where textRect puts it.
        RECT measured = textRect;
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &measured,
                  DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        const int h = measured.bottom - measured.top;
        // Uses the same vertical centring as the drawn text: textRect 0..17 with a text height of
        // 13 gives top = 2, so the focus frame spans y 1..16.
        const int top = textRect.top + ((textRect.bottom - textRect.top) - h) / 2;
        canvas->DrawFocusRect({measured.left - 1, top - 1, measured.right + 1, top + h + 1});
    }
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner)
{
    // Default size of 97 x 17.
    SetBounds(0, 0, 97, 17);
    SetColor(clBtnFace);
}

void TCustomCheckBox::Publish(TPublisher<TCustomCheckBox>& p)
{
    p.Property("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment).Default(taRightJustify);
    p.Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
    p.Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
    // Checked is derived from State, so only State is written when the form is saved.
    p.Property("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Stored([](TCustomCheckBox*) {
        return false;
    });
}

const TMessageMap& TCustomCheckBox::MessageMap()
{
    // Chained to TButtonControl's map, so any message not listed here still reaches the inherited
    // handlers.
    static const TMessageMap map(&TButtonControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomCheckBox::CMDialogChar>(CM_DIALOGCHAR),
                                 });
    return map;
}

void TCustomCheckBox::SetState(TCheckBoxState value)
{
    // Setting the current state again neither repaints nor fires Click.
    if (value == state_)
        return;
    state_ = value;
    Invalidate();
    // While properties are being loaded (csLoading), a change fires no Click. Otherwise every
    // change, whether from code or from Toggle, fires it.
    if (!HasState(csLoading))
        Click();
}

void TCustomCheckBox::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Invalidate();
}

void TCustomCheckBox::Toggle()
{
    // With AllowGrayed the cycle runs unchecked, grayed, checked, unchecked; without it the two
    // plain states alternate. Each step goes through SetState, so each one fires Click.
    switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbGrayed: SetState(cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    }
}

void TCustomCheckBox::CMDialogChar(TMessage& message)
{
    // The key must be the caption's accelerator and the control must be able to take focus. Result
    // 1 marks the character as handled; any other key goes to the inherited handler.
    if (IsAccel(static_cast<char>(message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        Toggle();
        message.Result = 1;
        return;
    }
    Inherited<TCustomCheckBox>(message);
}

RECT TCustomCheckBox::BoxRect()
{
    const RECT c = ClientRect();
    // The box is centred vertically: a client height of 17 gives top (17 - 13) / 2 = 2.
    const int top = (c.bottom - kBoxSize) / 2;
    // taRightJustify puts the box at the left edge. Otherwise it sits at the right: a client width
    // of 97 gives a left edge of 84.
    const int left = alignment_ == taRightJustify ? 0 : c.right - kBoxSize;
    return {left, top, left + kBoxSize, top + kBoxSize};
}

RECT TCustomCheckBox::FocusRect()
{
    const RECT c = ClientRect();
    // The caption area is the client minus the box and a 4-pixel gap, so with taRightJustify it
    // starts at x 17.
    return alignment_ == taRightJustify ? RECT{kBoxSize + 4, 0, c.right, c.bottom}
                                        : RECT{0, 0, c.right - kBoxSize - 4, c.bottom};
}

void TCustomCheckBox::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    RECT box = BoxRect();
    UINT state = DFCS_BUTTONCHECK;
    // A grayed state also sets DFCS_CHECKED; it differs from checked only by the inactive look
    // added below.
    if (state_ != cbUnchecked)
        state |= DFCS_CHECKED;
    if (state_ == cbGrayed || !Enabled())
        state |= DFCS_INACTIVE;
    // The pushed look follows Pressed(), as long as the mouse holds the button down.
    if (Pressed())
        state |= DFCS_PUSHED;
    DrawFrameControl(canvas->Handle(), &box, DFC_BUTTON, state);
    // Caption and focus frame go in the area beside the box, and the frame appears only while the
    // control has focus.
    PaintButtonCaption(this, FocusRect(), Focused());
}
