// TRadioButton: exclusive checking among siblings, painting.
#include "platform/vcl/RadioButton.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/WinControl.h"

namespace {

// Side of the radio glyph's square, used both for painting and for placing the caption beside it.
constexpr int kRadioBoxSize = 13;

}  // namespace

// The tab stop starts off; SetChecked turns it on only for the checked button, so a group has one
// tab stop.
TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 113, 17);
    SetColor(clBtnFace);
    SetTabStop(false);
    tabStopByDefault_ = false;
}

void TRadioButton::Publish(TPublisher<TRadioButton>& p)
{
    p.Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
    p.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
}

const TMessageMap& TRadioButton::MessageMap()
{
    // Chains to TButtonControl's map, so messages not listed here fall through to it.
    static const TMessageMap map(&TButtonControl::MessageMap(),
                                 {
                                     OnMessage<&TRadioButton::CMDialogChar>(CM_DIALOGCHAR),
                                     OnMessage<&TRadioButton::WMGetDlgCode>(WM_GETDLGCODE),
                                 });
    return map;
}

// An unchanged value returns early. Unchecking returns before the sibling loop. Together these end
// the recursion when siblings are unchecked.
void TRadioButton::SetChecked(bool value)
{
    if (value == checked_)
        return;
    checked_ = value;
    SetTabStop(value);
    Invalidate();
    if (!value)
        return;
    // The siblings let go.
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (sibling != nullptr && sibling != this)
                sibling->SetChecked(false);
        }
    }
    // Click fires only after the siblings are unchecked, and never while loading, so a streamed-in
    // Checked raises no OnClick.
    if (!HasState(csLoading))
        Click();
}

void TRadioButton::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Invalidate();
}

// A matching accelerator focuses and checks the button and sets Result 1 to mark the key as
// handled. Other keys go to the inherited handler.
void TRadioButton::CMDialogChar(TMessage& message)
{
    if (IsAccel(static_cast<char>(message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        SetChecked(true);
        message.Result = 1;
        return;
    }
    Inherited<TRadioButton>(message);
}

void TRadioButton::WMGetDlgCode(TMessage& message)
{
    // Tells dialog navigation to treat the control as a radio button.
    message.Result = DLGC_BUTTON | DLGC_RADIOBUTTON;
}

RECT TRadioButton::FocusRect()
{
    const RECT c = ClientRect();
    // The caption area sits beside the glyph with a 4-pixel gap, on the side that alignment_
    // selects.
    return alignment_ == taRightJustify ? RECT{kRadioBoxSize + 4, 0, c.right, c.bottom}
                                        : RECT{0, 0, c.right - kRadioBoxSize - 4, c.bottom};
}

void TRadioButton::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    const RECT c = ClientRect();
    // The glyph is centred vertically in the client area.
    const int top = (c.bottom - kRadioBoxSize) / 2;
    const int left = alignment_ == taRightJustify ? 0 : c.right - kRadioBoxSize;
    RECT box{left, top, left + kRadioBoxSize, top + kRadioBoxSize};
    UINT state = DFCS_BUTTONRADIO;
    if (checked_)
        state |= DFCS_CHECKED;
    if (!Enabled())
        state |= DFCS_INACTIVE;
    if (Pressed())
        state |= DFCS_PUSHED;
    DrawFrameControl(canvas->Handle(), &box, DFC_BUTTON, state);
    PaintButtonCaption(this, FocusRect(), Focused());
}
