// TGraphicControl: a control without a window of its own (labels, images,
// speed buttons). Its parent paints it during its own WM_PAINT: the parent's
// DC arrives in wParam with its origin moved to the control's top-left and
// its clip cut to the control's bounds, and the control paints on its Canvas.
//
// Ownership: the control owns its canvas.
#pragma once

#include "platform/vcl/Control.h"

#include <memory>

class TGraphicControl : public TControl {
    MG_CLASS(TGraphicControl, TControl)

    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TControlCanvas* Canvas() const { return canvas_.get(); }

protected:
    // Draws the control on Canvas, in its own coordinates.
    virtual void Paint();

    void WMPaint(TMessage& message);

private:
    std::unique_ptr<TControlCanvas> canvas_;
};
