// The drawing objects a canvas holds: TFont, TPen and TBrush.
//
// Each is a persistent object with an OnChange event and a GDI handle that is
// made on first use from its properties and remade after a change. A canvas
// listens to OnChange and selects the new handle before it next draws, so a
// change of colour, width or style reaches the device context on the next
// drawing call. The handle belongs to the object (it deletes it); setting
// Handle adopts an outside handle, which the object then owns.
//
// The properties are published, so form streams set them as "Font.Name",
// "Pen.Color", "Brush.Style"; a setter fires OnChange only when the value
// really changes.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/classes/Color.h"
#include "platform/classes/Persistent.h"
#include "platform/gdi/FontTypes.h"
#include "platform/gdi/WinTypes.h"

class TBitmap;

// ===== Enumerations ========================================================

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
// A LOGFONT character set (DEFAULT_CHARSET, ANSI_CHARSET...), streamed by name.
using TFontCharset = std::uint8_t;

// Ordinals 0..6 are the GDI pen styles PS_SOLID..PS_INSIDEFRAME.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Each mode selects a binary raster operation (PenModeToRop2).
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
// The hatches are the GDI hatch styles HS_HORIZONTAL..HS_DIAGCROSS in order.
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

const TTypeInfo& EnumTypeInfo(TFontStyle);
const TTypeInfo& EnumTypeInfo(TFontPitch);
const TTypeInfo& EnumTypeInfo(TPenStyle);
const TTypeInfo& EnumTypeInfo(TPenMode);
const TTypeInfo& EnumTypeInfo(TBrushStyle);
// TFontCharset with its identifiers ("DEFAULT_CHARSET").
const TTypeInfo& CharsetTypeInfo();
[[nodiscard]] bool CharsetToIdent(std::int32_t charset, AnsiString& ident);
[[nodiscard]] bool IdentToCharset(std::string_view ident, std::int32_t& charset);

// The SetROP2 code of a pen mode: pmBlack 1, pmWhite 16, pmNop 11, pmNot 6,
// pmCopy 13, pmNotCopy 4, pmMergePenNot 14, pmMaskPenNot 5, pmMergeNotPen 12,
// pmMaskNotPen 3, pmMerge 15, pmNotMerge 2, pmMask 9, pmNotMask 8, pmXor 7,
// pmNotXor 10.
[[nodiscard]] int PenModeToRop2(TPenMode mode);

// ===== TGraphicsObject =====================================================

class TGraphicsObject : public TPersistent {
    MG_CLASS(TGraphicsObject, TPersistent)

    TGraphicsObject() = default;
    TGraphicsObject(const TGraphicsObject&) = delete;
    TGraphicsObject& operator=(const TGraphicsObject&) = delete;

    // Fired after every change of a property or of the handle.
    TNotifyEvent OnChange;

    // The lock the owning canvas holds while it draws; a change takes it
    // around the notification. Canvases set it to their own; code that shares
    // one object between canvases clears it (nullptr: no lock).
    std::recursive_mutex* OwnerCriticalSection = nullptr;

protected:
    virtual void Changed();
};

// ===== TFont ===============================================================

class TFont : public TGraphicsObject {
    MG_CLASS(TFont, TGraphicsObject)

    // The settings' default font (FormatSettings: "Tahoma", height -11), black
    // on the system window-text colour, at the screen's pixels per inch.
    TFont();
    ~TFont() override;

    static void Publish(TPublisher<TFont>& p);

    // Copies the description from another font. When the two fonts have
    // different PixelsPerInch the point size is kept, not the pixel height.
    void Assign(TPersistent* source) override;

    [[nodiscard]] const AnsiString& Name() const { return name_; }
    // An empty name is ignored.
    void SetName(const AnsiString& name);
    // Pixels: negative for the character height, positive for the cell height.
    [[nodiscard]] int Height() const { return height_; }
    void SetHeight(int height);
    // Points: -MulDiv(Height, 72, PixelsPerInch); setting gives
    // Height = -MulDiv(size, PixelsPerInch, 72) ("Arial" 8 at 96 ppi is -11).
    [[nodiscard]] int Size() const;
    void SetSize(int size);
    [[nodiscard]] TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    // The text colour; not part of the handle.
    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor color);
    [[nodiscard]] TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    [[nodiscard]] TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    // Only the conversion between Size and Height uses it; setting keeps Height.
    [[nodiscard]] int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }

    // The GDI font of the description, made on first use.
    [[nodiscard]] HFONT Handle();
    // Adopts a font made elsewhere (the object deletes it later) and takes
    // its description; nullptr drops the handle.
    void SetHandle(HFONT font);
    [[nodiscard]] bool HandleAllocated() const { return handle_ != nullptr; }

    // The LOGFONT the handle is made from.
    void GetLogFont(LOGFONTA& font) const;

private:
    // Drops the handle after a change of a property the handle is made of.
    void FreeHandle();

    AnsiString name_;
    int height_ = 0;
    TFontStyles style_;
    TColor color_ = clWindowText;
    TFontCharset charset_ = 1;
    TFontPitch pitch_ = fpDefault;
    int pixelsPerInch_ = 96;
    HFONT handle_ = nullptr;
};

// ===== TPen ================================================================

class TPen : public TGraphicsObject {
    MG_CLASS(TPen, TGraphicsObject)

    // Black, width 1, solid, pmCopy.
    TPen() = default;
    ~TPen() override;

    static void Publish(TPublisher<TPen>& p);

    void Assign(TPersistent* source) override;

    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor color);
    [[nodiscard]] int Width() const { return width_; }
    void SetWidth(int width);
    [[nodiscard]] TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    // Not part of the handle (changing it keeps an adopted handle): the
    // canvas sets the DC's raster operation from it.
    [[nodiscard]] TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode mode);

    // The GDI pen (CreatePen with the style, width and colour), made on first use.
    [[nodiscard]] HPEN Handle();
    // Adopts a pen made elsewhere (ExtCreatePen, a small-dots pen...); the
    // object deletes it later. Its LOGPEN, when it has one, sets Color, Width
    // and Style without remaking the handle.
    void SetHandle(HPEN pen);
    [[nodiscard]] bool HandleAllocated() const { return handle_ != nullptr; }

private:
    // Drops the handle after a change of a property the handle is made of.
    void FreeHandle();

    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    HPEN handle_ = nullptr;
};

// ===== TBrush ==============================================================

class TBrush : public TGraphicsObject {
    MG_CLASS(TBrush, TGraphicsObject)

    // White and solid.
    TBrush() = default;
    ~TBrush() override;

    static void Publish(TPublisher<TBrush>& p);

    void Assign(TPersistent* source) override;

    [[nodiscard]] TColor Color() const { return color_; }
    // Setting a colour makes a clear brush solid again.
    void SetColor(TColor color);
    [[nodiscard]] TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    // A pattern bitmap, tiled from the DC origin. The brush does not own it;
    // the caller keeps it alive while the brush uses it. While set it decides
    // the brush (Style and Color are kept for when it is cleared).
    [[nodiscard]] TBitmap* Bitmap() const { return bitmap_; }
    void SetBitmap(TBitmap* bitmap);

    // The GDI brush, made on first use: BS_HOLLOW for bsClear, a hatch for the
    // hatch styles, a pattern brush while Bitmap is set, else a solid brush.
    [[nodiscard]] HBRUSH Handle();
    // Adopts a brush made elsewhere; its LOGBRUSH sets Color and Style.
    void SetHandle(HBRUSH brush);
    [[nodiscard]] bool HandleAllocated() const { return handle_ != nullptr; }

private:
    // Drops the handle after a change of a property the handle is made of.
    void FreeHandle();

    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    TBitmap* bitmap_ = nullptr;
    HBRUSH handle_ = nullptr;
};
