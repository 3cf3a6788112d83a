// TButtonControl: press tracking for buttons, check boxes and radio buttons.
#include "platform/vcl/ButtonControl.h"

#include "platform/win/User.h"

TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner)
{
    // Clicks are the control's own business (Activated), not TControl's.
    controlStyle_ = {csSetCaption, csDoubleClicks, csCaptureMouse};
    // Buttons take part in tab order unless the tab stop is turned off later.
    SetTabStop(true);
    tabStopByDefault_ = true;
}

const TMessageMap& TButtonControl::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TButtonControl::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TButtonControl::WMLButtonDown>(WM_LBUTTONDBLCLK),
                                     OnMessage<&TButtonControl::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TButtonControl::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TButtonControl::WMKeyDown>(WM_KEYDOWN),
                                     OnMessage<&TButtonControl::WMKeyUp>(WM_KEYUP),
                                     OnMessage<&TButtonControl::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TButtonControl::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TButtonControl::WMCancelMode>(WM_CANCELMODE),
                                     OnMessage<&TButtonControl::CMTextChanged>(CM_TEXTCHANGED),
                                     OnMessage<&TButtonControl::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                 });
    return map;
}

void TButtonControl::SetWordWrap(bool value)
{
    if (value == wordWrap_)
        return;
    wordWrap_ = value;
    Invalidate();
}

RECT TButtonControl::FocusRect()
{
    RECT r = ClientRect();
    // The focus frame is inset 3 pixels on each side. A 75x25 client gives (3, 3, 72, 22).
    return {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
}

void TButtonControl::SetPressed(bool value)
{
    if (value == pressed_)
        return;
    pressed_ = value;
    Invalidate();
}

void TButtonControl::WMLButtonDown(TMessage& message)
{
    // The inherited handler runs first. A disabled control then does nothing more.
    Inherited<TButtonControl>(message);
    if (!Enabled())
        return;
    if (CanFocus() && !Focused())
        SetFocus();
    // Capturing the mouse keeps moves and the release coming here after the pointer leaves the
    // control, so WMMouseMove can show the button as released or pressed again.
    tracking_ = true;
    SetMouseCapture(true);
    SetPressed(true);
}

void TButtonControl::WMMouseMove(TMessage& message)
{
    Inherited<TButtonControl>(message);
    if (!tracking_)
        return;
    const RECT r = ClientRect();
    const int x = message.XPos();
    const int y = message.YPos();
    // The bounds test is half-open. With a client width of 75, x = 74 counts as inside and x = 75
    // as outside.
    SetPressed(x >= r.left && x < r.right && y >= r.top && y < r.bottom);
}

void TButtonControl::WMLButtonUp(TMessage& message)
{
    // The decision is taken before the state is cleared. Only a release while the control still
    // shows pressed activates it, and Activated runs after the inherited handler.
    const bool activate = tracking_ && pressed_;
    tracking_ = false;
    SetMouseCapture(false);
    SetPressed(false);
    Inherited<TButtonControl>(message);
    if (activate)
        Activated();
}

void TButtonControl::WMKeyDown(TMessage& message)
{
    // spaceDown_ ignores auto-repeat key-downs while Space is held. If DoKeyDown returns true, the
    // key is treated as consumed and no press starts.
    if (message.WParam == VK_SPACE && !spaceDown_ && Enabled()) {
        if (DoKeyDown(message))
            return;
        spaceDown_ = true;
        SetPressed(true);
        return;
    }
    Inherited<TButtonControl>(message);
}

void TButtonControl::WMKeyUp(TMessage& message)
{
    if (message.WParam == VK_SPACE && spaceDown_) {
        spaceDown_ = false;
        // The release activates only if the control still shows pressed at that moment.
        const bool activate = pressed_;
        SetPressed(false);
        Inherited<TButtonControl>(message);
        if (activate)
            Activated();
        return;
    }
    Inherited<TButtonControl>(message);
}

void TButtonControl::WMSetFocus(TMessage& message)
{
    Inherited<TButtonControl>(message);
    Invalidate();
}

void TButtonControl::WMKillFocus(TMessage& message)
{
    // Losing focus cancels a Space press. A mouse press keeps its pressed look, because capture
    // still brings its release here.
    spaceDown_ = false;
    if (!tracking_)
        SetPressed(false);
    Inherited<TButtonControl>(message);
    Invalidate();
}

void TButtonControl::WMCancelMode(TMessage& message)
{
    // Cancel mode ends both kinds of press without calling Activated.
    tracking_ = false;
    spaceDown_ = false;
    SetMouseCapture(false);
    SetPressed(false);
    Inherited<TButtonControl>(message);
}

void TButtonControl::CMTextChanged(TMessage& message)
{
    Inherited<TButtonControl>(message);
    Invalidate();
}

void TButtonControl::CMEnabledChanged(TMessage& message)
{
    Inherited<TButtonControl>(message);
    Invalidate();
}
