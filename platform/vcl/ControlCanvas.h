// TControlCanvas: a canvas that draws on a control, taking the control's DC
// when it first draws and giving it back when told to.
//
// The canvas knows the control only through TControlCanvasOwner, the
// interface a control implements to hand out a DC for drawing on it: its
// window's DC, or for a control without a window its parent's DC moved to
// the control's position and clipped to its bounds. The canvas releases the
// DC through the same interface: on FreeHandle, when it is bound to another
// control, when it goes, and in FreeDeviceContexts, which the message loop
// calls when it is idle so that no DC is held between paints.
//
// Ownership: a control owns its canvas; the canvas holds a plain pointer back
// and must be unbound (SetControl(nullptr)) or destroyed before the control.
#pragma once

#include "platform/vcl/Canvas.h"

class TControlCanvasOwner {
public:
    // A DC for drawing on the control, or nullptr when it has none yet (its
    // window is not made). The canvas gives it back with ReleaseCanvasDC.
    [[nodiscard]] virtual HDC AcquireCanvasDC() = 0;
    virtual void ReleaseCanvasDC(HDC dc) = 0;

protected:
    TControlCanvasOwner() = default;
    ~TControlCanvasOwner() = default;
    TControlCanvasOwner(const TControlCanvasOwner&) = default;
    TControlCanvasOwner& operator=(const TControlCanvasOwner&) = default;
};

class TControlCanvas : public TCanvas {
    MG_CLASS(TControlCanvas, TCanvas)

    TControlCanvas();
    ~TControlCanvas() override;

    [[nodiscard]] TControlCanvasOwner* Control() const { return control_; }
    // Gives the DC of the previous control back first.
    void SetControl(TControlCanvasOwner* control);
    // Gives the DC back to the control; the next drawing call takes a new one.
    void FreeHandle();

    // Gives back the DCs of every control canvas that is not locked.
    static void FreeDeviceContexts();

protected:
    void CreateHandle() override;

private:
    TControlCanvasOwner* control_ = nullptr;
    HDC deviceContext_ = nullptr;
};
