// TControlCanvas: taking and giving back a control's DC.
#include "platform/vcl/ControlCanvas.h"

#include <algorithm>
#include <vector>

namespace {

// The control canvases alive now, for FreeDeviceContexts (GUI thread only).
std::vector<TControlCanvas*>& ControlCanvases()
{
    static std::vector<TControlCanvas*> canvases;
    return canvases;
}

}  // namespace

TControlCanvas::TControlCanvas()
{
    ControlCanvases().push_back(this);
}

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
    std::erase(ControlCanvases(), this);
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
    if (control_ != nullptr)
        control_->ReleaseCanvasDC(dc);
}

void TControlCanvas::CreateHandle()
{
    if (control_ == nullptr)
        return;
    deviceContext_ = control_->AcquireCanvasDC();
    if (deviceContext_ != nullptr)
        SetHandle(deviceContext_);
}

void TControlCanvas::FreeDeviceContexts()
{
    // Runs whenever the loop goes idle, over every control's canvas; few
    // hold a DC. A release may destroy canvases, so the walk starts again
    // after each one.
    for (bool released = true; released;) {
        released = false;
        for (TControlCanvas* canvas : ControlCanvases()) {
            // A locked canvas is drawing (perhaps further up this very thread).
            if (canvas->deviceContext_ != nullptr && canvas->LockCount() == 0) {
                canvas->FreeHandle();
                released = true;
                break;
            }
        }
    }
}
