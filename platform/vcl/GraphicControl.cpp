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

void TGraphicControl::Paint()
{
}

void TGraphicControl::WMPaint(TMessage& message)
{
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    if (dc == nullptr)
        return;
    // The canvas draws on the given DC for the length of Paint; a DC it had
    // taken for drawing outside a paint is given back first.
    canvas_->FreeHandle();
    canvas_->Lock();
    canvas_->SetHandle(dc);
    try
    {
        Paint();
    }
    catch (...)
    {
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
        throw;
    }
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
}
