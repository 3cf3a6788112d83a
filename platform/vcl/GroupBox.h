// TCustomGroupBox and TGroupBox: a framed container with its caption set
// into the top edge of the frame; children are aligned inside the frame.
#pragma once

#include "platform/vcl/CustomControl.h"

class TCustomGroupBox : public TCustomControl {
    MG_CLASS(TCustomGroupBox, TCustomControl)

    // 185 x 105.
    explicit TCustomGroupBox(TComponent* owner);

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

protected:
    void Paint() override;
    void AdjustClientRect(RECT& rect) override;
    // The height of the caption's font.
    [[nodiscard]] int CaptionHeight();

    void CMTextChanged(TMessage& message);
    void CMDialogChar(TMessage& message);
};

class TGroupBox : public TCustomGroupBox {
    MG_CLASS(TGroupBox, TCustomGroupBox)

    explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};
