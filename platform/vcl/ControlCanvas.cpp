// TControlCanvas: taking and giving back a control's DC.
#include "platform/vcl/ControlCanvas.h"

#include <algorithm>
#include <vector>

namespace {

// The control canvases that hold a DC now, for FreeDeviceContexts (GUI
// thread only): the loop goes idle after nearly every message, and a walk
// over every control's canvas (a few hundred, nearly none holding a DC) took
// a noticeable part of a busy program's time.
std::vector<TControlCanvas*>& HoldingDC()
{
    static std::vector<TControlCanvas*> canvases;
    return canvases;
}

}  // namespace

TControlCanvas::TControlCanvas() = default;

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
}

void TControlCanvas::SetControl(TControlCanvasOwner* control)
{
    if (control == control_)
        return;
    FreeHandle();
    control_ = control;
}

void TControlCanvas::FreeHandle()
{
    if (deviceContext_ == nullptr)
        return;
    HDC dc = deviceContext_;
    SetHandle(nullptr);
    deviceContext_ = nullptr;
    std::erase(HoldingDC(), this);
    if (control_ != nullptr)
        control_->ReleaseCanvasDC(dc);
}

void TControlCanvas::CreateHandle()
{
    if (control_ == nullptr)
        return;
    deviceContext_ = control_->AcquireCanvasDC();
    if (deviceContext_ != nullptr) {
        HoldingDC().push_back(this);
        SetHandle(deviceContext_);
    }
}

void TControlCanvas::FreeDeviceContexts()
{
    // Runs whenever the loop goes idle; few canvases hold a DC. A release
    // may destroy canvases, so the walk starts again after each one.
    for (bool released = true; released;) {
        released = false;
        for (TControlCanvas* canvas : HoldingDC()) {
            // A locked canvas is drawing (perhaps further up this very thread).
            if (canvas->LockCount() == 0) {
                canvas->FreeHandle();
                released = true;
                break;
            }
        }
    }
}
