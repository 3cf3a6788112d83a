// TCustomCheckBox and TCheckBox: a box with a check mark and a caption.
// The state is unchecked, checked or (with AllowGrayed) grayed; a click or
// Space steps through them, and every change of the state, from the user or
// from code, fires OnClick.
#pragma once

#include "platform/classes/Alignment.h"
#include "platform/vcl/ButtonControl.h"

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
const TTypeInfo& EnumTypeInfo(TCheckBoxState);

class TCustomCheckBox : public TButtonControl {
    MG_CLASS(TCustomCheckBox, TButtonControl)

    // 97 x 17.
    explicit TCustomCheckBox(TComponent* owner);

    static void Publish(TPublisher<TCustomCheckBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] bool Checked() const override { return state_ == cbChecked; }
    void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }
    [[nodiscard]] TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState value);
    [[nodiscard]] bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool value) { allowGrayed_ = value; }
    // Which side the caption is on: taRightJustify puts it right of the box.
    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

protected:
    // The next state: unchecked -> checked -> (grayed) -> unchecked.
    virtual void Toggle();
    void Activated() override { Toggle(); }
    void Paint() override;
    [[nodiscard]] RECT FocusRect() override;
    [[nodiscard]] RECT BoxRect();

    void CMDialogChar(TMessage& message);

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
    MG_CLASS(TCheckBox, TCustomCheckBox)

    explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// Paints the caption of a check box or radio button beside its box.
void PaintButtonCaption(TButtonControl* control, const RECT& textRect, bool focused);
