// TRadioButton: one of a set of choices. Checking it unchecks the radio
// buttons with the same parent and fires OnClick (from the user or from
// code); it takes the tab stop of its group while it is checked.
#pragma once

#include "platform/classes/Alignment.h"
#include "platform/vcl/ButtonControl.h"

class TRadioButton : public TButtonControl {
    MG_CLASS(TRadioButton, TButtonControl)

    // 113 x 17.
    explicit TRadioButton(TComponent* owner);

    static void Publish(TPublisher<TRadioButton>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] bool Checked() const override { return checked_; }
    void SetChecked(bool value) override;
    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

protected:
    void Activated() override { SetChecked(true); }
    void Paint() override;
    [[nodiscard]] RECT FocusRect() override;

    void CMDialogChar(TMessage& message);
    void WMGetDlgCode(TMessage& message);

private:
    bool checked_ = false;
    TAlignment alignment_ = taRightJustify;
};
