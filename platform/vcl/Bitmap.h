// TBitmap: a picture of pixels in memory, with a canvas that draws into it.
//
// The pixels live in one GDI bitmap: a device bitmap for pfDevice (32-bit
// B, G, R, X, or 1-bit when Monochrome), a DIB section of the format's depth
// otherwise. DIB sections keep their rows bottom-up as on the original
// platform (the distance between rows is negative), device bitmaps top-down;
// either way ScanLine(0) is the top row and RowStep the distance. The canvas
// draws into the same memory at once, so scan lines read what it drew and
// the canvas draws over what was written through them.
//
// New pixels are white: a fresh bitmap, and the part added when it grows
// (setting Width, then Height, keeps the top-left part of the old picture).
// Changing PixelFormat converts the pixels (to the nearest colour of the new
// colour table for 1, 4 and 8 bits).
//
// Transparent drawing leaves out the pixels of TransparentColor: in tmAuto
// mode that is white for a monochrome bitmap, else the colour of the
// bottom-left pixel; setting TransparentColor switches to tmFixed.
//
// Streams hold BMP files (platform/gdi/BmpFile.h). Resources of type
// RT_BITMAP hold a BMP file, or a DIB without the file header.
//
// Ownership: the bitmap owns its GDI bitmap, its palette and its canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/classes/Color.h"
#include "platform/classes/Resources.h"
#include "platform/vcl/Graphic.h"

class TBitmapCanvas;

// pf15bit, pf16bit and pfCustom are named for completeness; the drawing
// layer has no 16-bit surfaces, so asking for them raises EInvalidGraphic.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
const TTypeInfo& EnumTypeInfo(TPixelFormat);
const TTypeInfo& EnumTypeInfo(TTransparentMode);

class TBitmap : public TGraphic {
    MG_CLASS(TBitmap, TGraphic)
    friend class TBitmapCanvas;

    TBitmap();
    ~TBitmap() override;

    // From another bitmap (a copy of the pixels, the palette and the
    // transparency settings), from a picture (its graphic), from any other
    // graphic (drawn into a bitmap of its size) or from nullptr (empty).
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Empty() const override { return handle_ == nullptr; }
    [[nodiscard]] int Width() const override { return width_; }
    void SetWidth(int width) override { SetSize(width, height_); }
    [[nodiscard]] int Height() const override { return height_; }
    void SetHeight(int height) override { SetSize(width_, height); }
    // A zero width or height leaves the bitmap empty but remembers the other.
    void SetSize(int width, int height);

    [[nodiscard]] TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format);
    // True for 1 bit per pixel. Setting converts to a device bitmap of 1 bit
    // (or back to the device's colour format).
    [[nodiscard]] bool Monochrome() const;
    void SetMonochrome(bool monochrome);

    // The address of row `row` (0 = top). Rows are a constant distance apart:
    // ScanLine(1) - ScanLine(0), or RowStep() for a bitmap of one row. Raises
    // EInvalidGraphic "Scan line index out of range" outside the bitmap.
    [[nodiscard]] BYTE* ScanLine(int row);
    [[nodiscard]] long RowStep() const;

    // Created on first use; draws into the bitmap's pixels.
    [[nodiscard]] TCanvas* Canvas();

    // The GDI bitmap, nullptr while empty. Taking the handle lets the
    // canvas's DC go, so the caller may select the bitmap into a DC of its own.
    [[nodiscard]] HBITMAP Handle();
    // Adopts a GDI bitmap (the TBitmap deletes it later) and takes its size
    // and format from it.
    void SetHandle(HBITMAP bitmap);
    // Gives the GDI bitmap to the caller, who then owns it; the TBitmap is
    // left empty.
    [[nodiscard]] HBITMAP ReleaseHandle();
    [[nodiscard]] bool HandleAllocated() const { return handle_ != nullptr; }

    // The palette of a 1-, 4- or 8-bit bitmap (made from its colour table on
    // first use), or the one set; nullptr for deeper formats without one.
    [[nodiscard]] HPALETTE Palette() override;
    // Adopts the palette; a bitmap of 8 bits or less takes its colours.
    void SetPalette(HPALETTE palette) override;
    [[nodiscard]] HPALETTE ReleasePalette();
    [[nodiscard]] bool IgnorePalette() const { return ignorePalette_; }
    void SetIgnorePalette(bool ignore);

    [[nodiscard]] TColor TransparentColor();
    void SetTransparentColor(TColor color);
    [[nodiscard]] TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode);

    // Turns the bitmap into its monochrome mask: white where the pixel has
    // `transparentColor`, black elsewhere.
    void Mask(TColor transparentColor);

    // A BMP file from the stream's position (as long as its header says, or
    // to the end); no bytes give an empty bitmap. Raises EInvalidGraphic
    // "Bitmap image is not valid" for anything else.
    void LoadFromStream(TStream& stream) override;
    // A BMP file at the bitmap's own depth; nothing for an empty bitmap.
    void SaveToStream(TStream& stream) override;
    // The RT_BITMAP resource; a missing one raises EResNotFound.
    void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
    void LoadFromResourceID(HINSTANCE instance, int id);

protected:
    void Changed(TObject* sender) override;
    void Draw(TCanvas* canvas, const RECT& rect) override;
    // A 4-byte length, then the BMP file.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) override;

private:
    void LoadBmp(std::span<const std::uint8_t> bytes);
    // Installs a new GDI bitmap (or none) with its size and format.
    void Replace(HBITMAP bitmap, int width, int height, TPixelFormat format, bool monochrome);
    // A new bitmap of the size and format holding the old pixels (top-left
    // aligned) on white.
    [[nodiscard]] HBITMAP Remake(int width, int height, TPixelFormat format, bool monochrome);
    void FreeContext();
    void FreePalette();

    HBITMAP handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    TPixelFormat pixelFormat_ = pfDevice;
    bool monochrome_ = false;  // a 1-bit device bitmap
    HPALETTE palette_ = nullptr;
    bool ignorePalette_ = false;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = tmAuto;
    std::unique_ptr<TBitmapCanvas> canvas_;
};
