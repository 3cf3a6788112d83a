// TGraphicControl: painting on the parent's DC through the control's canvas.
#include "platform/vcl/GraphicControl.h"

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(std::make_unique<TControlCanvas>())
{
    canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl()
{
    canvas_->SetControl(nullptr);
}

const TMessageMap& TGraphicControl::MessageMap()
{
    static const TMessageMap map(&TControl::MessageMap(), {
                                                              OnMessage<&TGraphicControl::WMPaint>(WM_PAINT),
                                                          });
    return map;
}

void TGraphicControl::Paint() {}

void TGraphicControl::WMPaint(TMessage& message)
{
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    if (dc == nullptr)
        return;
    // The canvas draws on the given DC for the length of Paint.
    TCanvasPaintScope scope(*canvas_, dc);
    Paint();
}
