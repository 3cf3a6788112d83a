// TButtonControl: the base of push buttons, check boxes and radio buttons.
// It tracks the pressed state itself (mouse pressed and released over the
// control, or Space pressed and released while it has the focus) and then
// calls Activated: a button clicks, a check box toggles, a radio button
// checks itself. Programmatic state changes of the subclasses fire OnClick
// as well, as the framework always did for check boxes and radio buttons.
#pragma once

#include "platform/vcl/CustomControl.h"

class TButtonControl : public TCustomControl {
    MG_CLASS(TButtonControl, TCustomControl)

    explicit TButtonControl(TComponent* owner);

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] virtual bool Checked() const { return false; }
    virtual void SetChecked(bool) {}
    [[nodiscard]] bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    // Whether the control shows pressed right now.
    [[nodiscard]] bool Pressed() const { return pressed_; }

protected:
    // The user pressed and released the control.
    virtual void Activated() = 0;
    // The rectangle for the focus frame (the default: the client inset by 3).
    [[nodiscard]] virtual RECT FocusRect();

    void WMLButtonDown(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMKeyUp(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void WMCancelMode(TMessage& message);
    void CMTextChanged(TMessage& message);
    void CMEnabledChanged(TMessage& message);

private:
    void SetPressed(bool value);

    bool wordWrap_ = false;
    bool pressed_ = false;
    bool tracking_ = false;
    bool spaceDown_ = false;
};
