// TCanvas: keeping the DC in step with the pen, brush and font, and the
// drawing calls that forward to the drawing layer.
#include "platform/vcl/Canvas.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphic.h"

namespace {

[[nodiscard]] int ClampCount(std::size_t count)
{
    // Sizes above the largest int are clamped to it, so the int count passed to the drawing layer
    // never wraps to a negative value.
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
}

}  // namespace

// ===== Construction ========================================================

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>())
{
    // Each object's OnChange marks it out of step with the DC. Each object also shares the
    // canvas's lock.
    font_->OnChange = MakeEvent<&TCanvas::FontChanged>(this);
    font_->OwnerCriticalSection = &lock_;
    pen_->OnChange = MakeEvent<&TCanvas::PenChanged>(this);
    pen_->OwnerCriticalSection = &lock_;
    brush_->OnChange = MakeEvent<&TCanvas::BrushChanged>(this);
    brush_->OwnerCriticalSection = &lock_;
}

TCanvas::~TCanvas()
{
    // A null handle gives the old DC its stock objects back without deleting it.
    SetHandle(nullptr);
}

// ===== The device context ==================================================

HDC TCanvas::Handle()
{
    Changing();
    RequiredState(csAllValid);
    return handle_;
}

HDC TCanvas::HandleForOwnBrush()
{
    Changing();
    // The brush is left unselected and csBrushValid stays unset. The background colour and mode
    // are still set from the brush, so the next call that needs the brush selects it again.
    RequiredState({csHandleValid, csFontValid, csPenValid});
    if (!state_.Contains(csBrushValid)) {
        const bool opaque = brush_->Style() == bsSolid || brush_->Bitmap() != nullptr;
        SetBkColor(handle_, ColorToRGB(brush_->Color()));
        SetBkMode(handle_, opaque ? OPAQUE : TRANSPARENT);
    }
    return handle_;
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == handle_)
        return;
    if (handle_ != nullptr) {
        // The stock objects go back into the old DC, and its current position is kept in penPos_,
        // so the next DC continues at the same point.
        DeselectHandles();
        GetCurrentPositionEx(handle_, &penPos_);
        handle_ = nullptr;
        state_.Exclude(csHandleValid);
    }
    if (dc != nullptr) {
        handle_ = dc;
        state_.Include(csHandleValid);
        MoveToEx(handle_, penPos_.x, penPos_.y, nullptr);
    }
}

void TCanvas::Refresh()
{
    DeselectHandles();
}

void TCanvas::RequiredState(TCanvasState required)
{
    // Only the missing flags are handled. For example, with {handle, font} valid and csAllValid
    // required, only the pen and brush are selected.
    const TCanvasState needed = required - state_;
    if (needed.Empty())
        return;
    if (needed.Contains(csHandleValid)) {
        CreateHandle();
        // The exception is thrown before any object is selected or any flag is set.
        if (handle_ == nullptr)
            throw EInvalidOperation("Canvas does not allow drawing");
    }
    if (needed.Contains(csFontValid)) {
        SelectObject(handle_, font_->Handle());
        SetTextColor(handle_, ColorToRGB(font_->Color()));
    }
    if (needed.Contains(csPenValid)) {
        SelectObject(handle_, pen_->Handle());
        SetROP2(handle_, PenModeToRop2(pen_->Mode()));
    }
    if (needed.Contains(csBrushValid)) {
        SelectObject(handle_, brush_->Handle());
        // A solid (or pattern) brush fills behind text and hatches; any other
        // brush leaves the background alone.
        const bool opaque = brush_->Style() == bsSolid || brush_->Bitmap() != nullptr;
        SetBkColor(handle_, ColorToRGB(brush_->Color()));
        SetBkMode(handle_, opaque ? OPAQUE : TRANSPARENT);
    }
    // All flags that were handled are now marked valid.
    state_ = state_ + needed;
}

void TCanvas::DeselectHandles()
{
    // There is nothing to undo without a DC, or when none of the pen, brush or font is selected.
    if (handle_ == nullptr || (state_ * TCanvasState{csFontValid, csPenValid, csBrushValid}).Empty())
        return;
    // Stock objects replace the canvas's own, so those can change or be freed while not selected.
    SelectObject(handle_, GetStockObject(BLACK_PEN));
    SelectObject(handle_, GetStockObject(NULL_BRUSH));
    SelectObject(handle_, GetStockObject(SYSTEM_FONT));
    state_ = state_ - TCanvasState{csFontValid, csPenValid, csBrushValid};
}

// A changed object is taken out of the DC at once, so its old handle can go;
// the next drawing call selects the new one.
void TCanvas::FontChanged(TObject*)
{
    // The DC is touched only when the font is actually selected. Otherwise the flag is already
    // clear.
    if (state_.Contains(csFontValid)) {
        state_.Exclude(csFontValid);
        SelectObject(handle_, GetStockObject(SYSTEM_FONT));
    }
}

void TCanvas::PenChanged(TObject*)
{
    if (state_.Contains(csPenValid)) {
        state_.Exclude(csPenValid);
        SelectObject(handle_, GetStockObject(BLACK_PEN));
    }
}

void TCanvas::BrushChanged(TObject*)
{
    if (state_.Contains(csBrushValid)) {
        state_.Exclude(csBrushValid);
        SelectObject(handle_, GetStockObject(NULL_BRUSH));
    }
}

// ===== State ===============================================================

POINT TCanvas::PenPos()
{
    RequiredState({csHandleValid});
    POINT p;
    GetCurrentPositionEx(handle_, &p);
    return p;
}

RECT TCanvas::ClipRect()
{
    RequiredState({csHandleValid});
    RECT r;
    GetClipBox(handle_, &r);
    return r;
}

TColor TCanvas::Pixels(int x, int y)
{
    RequiredState({csHandleValid});
    return static_cast<TColor>(GetPixel(handle_, x, y));
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    Changing();
    RequiredState({csHandleValid, csPenValid});
    ::SetPixel(handle_, x, y, ColorToRGB(color));
    Changed();
}

// ===== Lines and shapes ====================================================

void TCanvas::MoveTo(int x, int y)
{
    RequiredState({csHandleValid});
    MoveToEx(handle_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    Changing();
    // Lines also need the brush, because selecting it sets the background colour and mode used in
    // the gaps of styled pens.
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::LineTo(handle_, x, y);
    Changed();
}

void TCanvas::Polyline(std::span<const POINT> points)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polyline(handle_, points.data(), ClampCount(points.size()));
    Changed();
}

void TCanvas::PolyBezier(std::span<const POINT> points)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::PolyBezier(handle_, points.data(), static_cast<DWORD>(ClampCount(points.size())));
    Changed();
}

void TCanvas::PolyBezierTo(std::span<const POINT> points)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::PolyBezierTo(handle_, points.data(), static_cast<DWORD>(ClampCount(points.size())));
    Changed();
}

void TCanvas::Polygon(std::span<const POINT> points)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polygon(handle_, points.data(), ClampCount(points.size()));
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Rectangle(handle_, x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::RoundRect(handle_, x1, y1, x2, y2, x3, y3);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Ellipse(handle_, x1, y1, x2, y2);
    Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Arc(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Chord(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Pie(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

// ===== Fills ===============================================================

void TCanvas::FillRect(const RECT& rect)
{
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FillRect(handle_, &rect, brush_->Handle());
    Changed();
}

void TCanvas::FrameRect(const RECT& rect)
{
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FrameRect(handle_, &rect, brush_->Handle());
    Changed();
}

void TCanvas::DrawFocusRect(const RECT& rect)
{
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::DrawFocusRect(handle_, &rect);
    Changed();
}

// ===== Text ================================================================

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ExtTextOutA(handle_, x, y, textFlags_, nullptr, text.data(), static_cast<UINT>(ClampCount(text.size())), nullptr);
    // The current position moves to the end of the text. For example, x = 10 and a 40-pixel-wide
    // text give (50, y). TextWidth's RequiredState is a no-op here because the font is already
    // valid.
    MoveTo(x + TextWidth(text), y);
    Changed();
}

void TCanvas::TextRect(const RECT& rect, int x, int y, const AnsiString& text)
{
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    UINT options = ETO_CLIPPED | textFlags_;
    // Any brush style except bsClear fills the whole rectangle behind the text.
    if (brush_->Style() != bsClear)
        options |= ETO_OPAQUE;
    ExtTextOutA(handle_, x, y, options, &rect, text.data(), static_cast<UINT>(ClampCount(text.size())), nullptr);
    Changed();
}

SIZE TCanvas::TextExtent(const AnsiString& text)
{
    RequiredState({csHandleValid, csFontValid});
    SIZE size;
    GetTextExtentPoint32A(handle_, text.data(), ClampCount(text.size()), &size);
    return size;
}

// ===== Pictures ============================================================

void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
    if (graphic == nullptr || graphic->Empty())
        return;
    // The graphic's own size sets the target. A 16x16 graphic at (5, 5) draws into (5, 5, 21, 21).
    StretchDraw(RECT{x, y, x + graphic->Width(), y + graphic->Height()}, graphic);
}

void TCanvas::StretchDraw(const RECT& rect, TGraphic* graphic)
{
    if (graphic == nullptr || graphic->Empty())
        return;
    Changing();
    RequiredState({csHandleValid});
    // Monochrome pictures draw their two colours as the font and brush colours.
    SetBkColor(handle_, ColorToRGB(brush_->Color()));
    SetTextColor(handle_, ColorToRGB(font_->Color()));
    graphic->Draw(this, rect);
    Changed();
}

void TCanvas::CopyRect(const RECT& dest, TCanvas* canvas, const RECT& source)
{
    if (canvas == nullptr)
        return;
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    // The source canvas also needs a DC. The blit then uses copyMode_ as its raster operation.
    canvas->RequiredState({csHandleValid, csBrushValid});
    StretchBlt(handle_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, canvas->handle_,
               source.left, source.top, source.right - source.left, source.bottom - source.top,
               static_cast<DWORD>(copyMode_));
    Changed();
}

// ===== Locking and notifications ===========================================

void TCanvas::Lock()
{
    lock_.lock();
    // The count changes only while the recursive mutex is held. The mutex lets one thread nest
    // locks, and lockCount_ counts that depth.
    ++lockCount_;
}

bool TCanvas::TryLock()
{
    if (!lock_.try_lock())
        return false;
    ++lockCount_;
    return true;
}

void TCanvas::Unlock()
{
    // The count is decremented before unlocking, so it too changes only under the lock.
    --lockCount_;
    lock_.unlock();
}

void TCanvas::Changing()
{
    // Each event fires only when a handler is assigned.
    if (OnChanging.Assigned())
        OnChanging(this);
}

void TCanvas::Changed()
{
    if (OnChange.Assigned())
        OnChange(this);
}
