// TButton: a push button. Enter clicks the default button (or the focused
// one), Escape the cancel button, both only with no shift key held; "&X" in
// the caption is its accelerator. A click on a button with a ModalResult
// sets that result on its form, which ends a modal run.
#pragma once

#include "platform/vcl/ButtonControl.h"
#include "platform/vcl/Form.h"

class TButton : public TButtonControl {
    MG_CLASS(TButton, TButtonControl)

    // 75 x 25.
    explicit TButton(TComponent* owner);

    static void Publish(TPublisher<TButton>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void Click() override;

    [[nodiscard]] bool Default() const { return default_; }
    void SetDefault(bool value);
    [[nodiscard]] bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    [[nodiscard]] TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    // Whether Enter goes to this button now: it has the focus, or it is the
    // default button and no other button has it.
    [[nodiscard]] bool Active() const { return active_; }

protected:
    void Activated() override { Click(); }
    void Paint() override;

    void CMDialogKey(TMessage& message);
    void CMDialogChar(TMessage& message);
    void CMFocusChanged(TMessage& message);
    void WMGetDlgCode(TMessage& message);

private:
    bool default_ = false;
    bool cancel_ = false;
    bool active_ = false;
    TModalResult modalResult_ = mrNone;
};

// The shift state of a key message's key data (lParam) and the keyboard.
[[nodiscard]] TShiftState KeyDataToShiftState(LPARAM keyData);
