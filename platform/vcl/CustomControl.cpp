// TCustomControl: painting a windowed control through its canvas.
#include "platform/vcl/CustomControl.h"

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>())
{
    canvas_->SetControl(this);
}

TCustomControl::~TCustomControl()
{
    canvas_->SetControl(nullptr);
}

const TMessageMap& TCustomControl::MessageMap()
{
    static const TMessageMap map(&TWinControl::MessageMap(), {
                                                                 OnMessage<&TCustomControl::WMPaint>(WM_PAINT),
                                                             });
    return map;
}

void TCustomControl::Paint() {}

void TCustomControl::DestroyWnd()
{
    // The canvas may hold a DC of the window that is going.
    canvas_->FreeHandle();
    TWinControl::DestroyWnd();
}

void TCustomControl::PaintWindow(HDC dc)
{
    TCanvasPaintScope scope(*canvas_, dc);
    Paint();
}

void TCustomControl::WMPaint(TMessage& message)
{
    TControlStateScope custom(controlState_, csCustomPaint);
    Inherited<TCustomControl>(message);
}
