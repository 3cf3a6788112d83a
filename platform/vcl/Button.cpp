// TButton: default and cancel buttons, accelerators, modal results, painting.
#include "platform/vcl/Button.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

TShiftState KeyDataToShiftState(LPARAM keyData)
{
    TShiftState s;
    // GetKeyState reports a held key with a negative value (high bit set), so each test checks
    // whether that modifier is down right now.
    if (GetKeyState(VK_SHIFT) < 0)
        s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s << ssCtrl;
    // Bit 29 of the key data: Alt was held.
    if ((static_cast<std::uintptr_t>(keyData) & 0x20000000u) != 0 || GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    return s;
}

TButton::TButton(TComponent* owner) : TButtonControl(owner)
{
    // A new button is 75 by 25 with the button face colour; Paint later draws the frame control
    // over the whole client area.
    SetBounds(0, 0, 75, 25);
    SetColor(clBtnFace);
}

void TButton::Publish(TPublisher<TButton>& p)
{
    p.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    p.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
    p.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

const TMessageMap& TButton::MessageMap()
{
    static const TMessageMap map(&TButtonControl::MessageMap(),
                                 {
                                     OnMessage<&TButton::CMDialogKey>(CM_DIALOGKEY),
                                     OnMessage<&TButton::CMDialogChar>(CM_DIALOGCHAR),
                                     OnMessage<&TButton::CMFocusChanged>(CM_FOCUSCHANGED),
                                     OnMessage<&TButton::WMGetDlgCode>(WM_GETDLGCODE),
                                 });
    return map;
}

void TButton::Click()
{
    // The form's modal result is set before the inherited Click runs. With mrNone, or with no
    // parent form, the form is left untouched.
    if (modalResult_ != mrNone) {
        if (TCustomForm* form = GetParentForm())
            form->SetModalResult(modalResult_);
    }
    TButtonControl::Click();
}

void TButton::SetDefault(bool value)
{
    // Setting the same value returns early, so neither active_ nor the paint state changes.
    if (value == default_)
        return;
    default_ = value;
    // Without a focused button the default one takes Enter at once.
    TCustomForm* form = GetParentForm();
    TWinControl* focused = form != nullptr ? form->ActiveControl() : nullptr;
    // If the form has no focused control, or focus sits on a non-button such as an edit box, a
    // default button becomes active. If another TButton has the focus, it does not. Without a
    // form, focused is null, the dynamic_cast yields null, and a default button counts as active.
    active_ = focused == this || (default_ && dynamic_cast<TButton*>(focused) == nullptr);
    Invalidate();
}

void TButton::CMFocusChanged(TMessage& message)
{
    // LParam is read as the control that now has the focus. The rule below matches SetDefault's.
    auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
    const bool active = focused == this || (default_ && dynamic_cast<TButton*>(focused) == nullptr);
    // Repaint only when the state flips, since Paint draws the outer ring from active_.
    if (active != active_) {
        active_ = active;
        Invalidate();
    }
    // The inherited handler still runs, so base classes see every focus change.
    Inherited<TButton>(message);
}

void TButton::CMDialogKey(TMessage& message)
{
    const WORD key = static_cast<WORD>(message.WParam);
    const bool enter = key == VK_RETURN && (active_ || (default_ && Focused()));
    const bool escape = key == VK_ESCAPE && cancel_;
    // Any held Shift, Ctrl or Alt stops the click. For example, Ctrl+Enter falls through to the
    // inherited handler. Result 1 marks the key as handled.
    if ((enter || escape) && KeyDataToShiftState(message.LParam).Empty() && CanFocus()) {
        Click();
        message.Result = 1;
        return;
    }
    Inherited<TButton>(message);
}

void TButton::CMDialogChar(TMessage& message)
{
    if (IsAccel(static_cast<char>(message.WParam), Caption()) && CanFocus()) {
        Click();
        message.Result = 1;
        return;
    }
    Inherited<TButton>(message);
}

void TButton::WMGetDlgCode(TMessage& message)
{
    // The dialog manager is told this is a button, and active_ decides whether it is the default
    // push button.
    message.Result = DLGC_BUTTON | (active_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::Paint()
{
    TCanvas* canvas = Canvas();
    RECT r = ClientRect();
    HDC dc = canvas->Handle();
    // The default (active) button has a dark outer ring.
    if (active_ || Focused()) {
        canvas->Brush()->SetColor(clWindowFrame);
        canvas->FrameRect(r);
        // The ring uses one pixel on each side. A 75x25 client leaves 73x23 for the frame control
        // and the text.
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    UINT state = DFCS_BUTTONPUSH;
    if (Pressed())
        state |= DFCS_PUSHED;
    if (!Enabled())
        state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &r, DFC_BUTTON, state);
    const AnsiString& caption = Caption();
    if (!caption.empty()) {
        RECT text = r;
        if (Pressed())
            OffsetRect(&text, 1, 1);
        canvas->Font()->Assign(Font());
        // Assigning the font makes the canvas drop its selected font, so the handle is read again
        // to select the caption's font before drawing.
        dc = canvas->Handle();
        // This setting stays in force until the brush changes, so the face drawn by
        // DrawFrameControl shows behind the text.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
        UINT format = DT_CENTER | DT_VCENTER | (WordWrap() ? DT_WORDBREAK : DT_SINGLELINE);
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text, format);
    }
    // The focus frame is drawn last so it lies over the caption.
    if (Focused()) {
        const RECT f = FocusRect();
        canvas->DrawFocusRect(f);
    }
}
