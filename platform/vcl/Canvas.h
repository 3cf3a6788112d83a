// TCanvas: drawing on a device context through a pen, a brush and a font.
//
// A canvas wraps an HDC (its own, a bitmap's memory DC, a control's DC, or a
// foreign DC handed to SetHandle) and keeps the DC in step with its Pen,
// Brush and Font: each drawing call first selects whatever of them changed
// since the last call (RequiredState), so the DC always draws with the
// objects' current settings. Selecting the pen also sets the DC's raster
// operation from Pen.Mode; selecting the brush sets the background colour and
// mode (OPAQUE with the brush colour for a solid brush, TRANSPARENT for a
// clear or hatched one); selecting the font sets the text colour. Reading
// Handle selects everything first, so GDI calls made on it afterwards see the
// objects, and settings they make (SetBkMode after Handle) stay until the
// next change of the object concerned.
//
// Every drawing call is bracketed by OnChanging and OnChange, which bitmaps
// use to learn that their pixels changed.
//
// Ownership: the canvas owns its Pen, Brush and Font. It never deletes a DC
// given to SetHandle; a canvas that makes its own DC (CreateHandle) frees it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>

#include "platform/classes/Persistent.h"
#include "platform/gdi/WinTypes.h"
#include "platform/vcl/GraphicsObjects.h"

class TGraphic;

// A ternary raster operation for CopyRect and bitmap drawing.
using TCopyMode = std::int32_t;
inline constexpr TCopyMode cmBlackness = static_cast<TCopyMode>(BLACKNESS);
inline constexpr TCopyMode cmDstInvert = static_cast<TCopyMode>(DSTINVERT);
inline constexpr TCopyMode cmMergeCopy = static_cast<TCopyMode>(MERGECOPY);
inline constexpr TCopyMode cmMergePaint = static_cast<TCopyMode>(MERGEPAINT);
inline constexpr TCopyMode cmNotSrcCopy = static_cast<TCopyMode>(NOTSRCCOPY);
inline constexpr TCopyMode cmNotSrcErase = static_cast<TCopyMode>(NOTSRCERASE);
inline constexpr TCopyMode cmPatCopy = static_cast<TCopyMode>(PATCOPY);
inline constexpr TCopyMode cmPatInvert = static_cast<TCopyMode>(PATINVERT);
inline constexpr TCopyMode cmPatPaint = static_cast<TCopyMode>(PATPAINT);
inline constexpr TCopyMode cmSrcAnd = static_cast<TCopyMode>(SRCAND);
inline constexpr TCopyMode cmSrcCopy = static_cast<TCopyMode>(SRCCOPY);
inline constexpr TCopyMode cmSrcErase = static_cast<TCopyMode>(SRCERASE);
inline constexpr TCopyMode cmSrcInvert = static_cast<TCopyMode>(SRCINVERT);
inline constexpr TCopyMode cmSrcPaint = static_cast<TCopyMode>(SRCPAINT);
inline constexpr TCopyMode cmWhiteness = static_cast<TCopyMode>(WHITENESS);

// What of the DC is known to be in step with the canvas.
enum TCanvasStateFlag { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStateFlag>;
inline constexpr TCanvasState csAllValid{csHandleValid, csFontValid, csPenValid, csBrushValid};

class TCanvas : public TPersistent {
    MG_CLASS(TCanvas, TPersistent)
    // Graphics draw on the canvas's DC while StretchDraw has it ready.
    friend class TGraphic;

    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // --- The device context -------------------------------------------------
    // The DC with the pen, brush and font selected. A canvas without a DC asks
    // CreateHandle for one; when there is still none it raises
    // EInvalidOperation "Canvas does not allow drawing".
    [[nodiscard]] HDC Handle();
    // Handle for a caller that fills with a brush of its own and puts the
    // DC's brush back when done: the brush is not made or selected (the next
    // call that needs it does that), but the background colour and mode are
    // set as selecting it sets them, so styled lines draw the same.
    [[nodiscard]] HDC HandleForOwnBrush();
    // Draws on a DC made elsewhere (a window's, another library's). The
    // previous DC gets the stock objects back; the canvas never deletes it.
    void SetHandle(HDC dc);
    [[nodiscard]] bool HandleAllocated() const { return handle_ != nullptr; }
    // Puts the stock pen, brush and font back into the DC, so the next call
    // selects the canvas's objects again (after outside code changed the DC).
    void Refresh();

    // --- Objects ------------------------------------------------------------
    [[nodiscard]] TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* pen) { pen_->Assign(pen); }
    [[nodiscard]] TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* brush) { brush_->Assign(brush); }
    [[nodiscard]] TFont* Font() const { return font_.get(); }
    void SetFont(TFont* font) { font_->Assign(font); }
    // The raster operation of CopyRect and of bitmaps drawn on this canvas.
    [[nodiscard]] TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
    // ETO_* options of TextOut (ETO_OPAQUE, ETO_CLIPPED with no rectangle do
    // nothing); TextRect adds its own.
    [[nodiscard]] unsigned TextFlags() const { return textFlags_; }
    void SetTextFlags(unsigned flags) { textFlags_ = flags; }

    // --- State --------------------------------------------------------------
    [[nodiscard]] TCanvasState State() const { return state_; }
    // The current position (MoveTo; LineTo and TextOut move it).
    [[nodiscard]] POINT PenPos();
    void SetPenPos(POINT position) { MoveTo(position.x, position.y); }
    // The visible part of the DC in logical coordinates.
    [[nodiscard]] RECT ClipRect();

    // --- Pixels -------------------------------------------------------------
    // A TColor (the pixel's RGB), or CLR_INVALID (-1) outside the visible part.
    [[nodiscard]] TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor color);

    // --- Lines and shapes (the pixel rules of the drawing layer) -----------
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(std::span<const POINT> points);
    void Polyline(std::initializer_list<POINT> points)
    {
        Polyline(std::span<const POINT>(points.begin(), points.size()));
    }
    void PolyBezier(std::span<const POINT> points);
    void PolyBezierTo(std::span<const POINT> points);
    void Polygon(std::span<const POINT> points);
    void Polygon(std::initializer_list<POINT> points)
    {
        Polygon(std::span<const POINT>(points.begin(), points.size()));
    }
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const RECT& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
    // Counter-clockwise from the radial through (x3, y3) to the one through (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    // --- Fills with the brush -----------------------------------------------
    void FillRect(const RECT& rect);
    // A frame one pixel wide inside the rectangle, painted with the brush.
    void FrameRect(const RECT& rect);
    // A dotted XOR frame; drawing it again removes it.
    void DrawFocusRect(const RECT& rect);

    // --- Text (Windows-1252) ------------------------------------------------
    // Writes at (x, y) and moves the current position to the end of the text.
    // With a solid brush the text cell is filled with the brush colour.
    void TextOut(int x, int y, const AnsiString& text);
    // Writes at (x, y) clipped to the rectangle; with a solid brush the whole
    // rectangle is filled first.
    void TextRect(const RECT& rect, int x, int y, const AnsiString& text);
    [[nodiscard]] SIZE TextExtent(const AnsiString& text);
    [[nodiscard]] int TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
    [[nodiscard]] int TextHeight(const AnsiString& text) { return TextExtent(text).cy; }

    // --- Pictures -----------------------------------------------------------
    // Draws the graphic at its own size with its top-left corner at (x, y).
    // An empty or null graphic draws nothing.
    void Draw(int x, int y, TGraphic* graphic);
    // Draws the graphic stretched into the rectangle.
    void StretchDraw(const RECT& rect, TGraphic* graphic);
    // Copies (stretching) `source` of another canvas into `dest` with CopyMode.
    void CopyRect(const RECT& dest, TCanvas* canvas, const RECT& source);

    // --- Locking ------------------------------------------------------------
    // A counted lock around drawing from more than one thread; the GUI thread
    // is the only one here, so it mostly documents intent.
    void Lock();
    [[nodiscard]] bool TryLock();
    void Unlock();
    [[nodiscard]] int LockCount() const { return lockCount_; }

    // Fired before and after every drawing call.
    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    virtual void Changing();
    virtual void Changed();
    // Called when the canvas needs a DC and has none: a canvas that makes its
    // own DC sets it here with SetHandle. The base makes none.
    virtual void CreateHandle() {}
    // Selects into the DC what the state says is out of step.
    void RequiredState(TCanvasState required);
    // Puts the stock objects back and marks the objects out of step.
    void DeselectHandles();
    // The DC as it is, nullptr when there is none (no state is made valid).
    [[nodiscard]] HDC CurrentHandle() const { return handle_; }

private:
    void FontChanged(TObject* sender);
    void PenChanged(TObject* sender);
    void BrushChanged(TObject* sender);

    HDC handle_ = nullptr;
    TCanvasState state_;
    // The current position while the canvas has no DC, handed to the next one.
    POINT penPos_;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    TCopyMode copyMode_ = cmSrcCopy;
    unsigned textFlags_ = 0;
    std::recursive_mutex lock_;
    int lockCount_ = 0;
};
