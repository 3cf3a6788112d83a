// TCustomControl: a windowed control that paints itself on a Canvas (the
// base of panels, buttons and the skinned controls). During WM_PAINT the
// canvas draws on the paint DC; outside a paint it takes the window's DC.
//
// Ownership: the control owns its canvas.
#pragma once

#include "platform/vcl/WinControl.h"

#include <memory>

class TCustomControl : public TWinControl {
    MG_CLASS(TCustomControl, TWinControl)

    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TControlCanvas* Canvas() const { return canvas_.get(); }

protected:
    // Draws the client area on Canvas.
    virtual void Paint();
    // Sets the canvas on the DC, calls Paint, and lets go of the DC.
    void PaintWindow(HDC dc) override;
    void DestroyWnd() override;

    void WMPaint(TMessage& message);

private:
    std::unique_ptr<TControlCanvas> canvas_;
};
