// TBitmap: the GDI bitmap behind it, format changes, BMP streams and
// resources, and drawing (opaque or transparent) onto other canvases.
//
// Contents
//   1. Helpers: depths, colour tables, making and copying GDI bitmaps
//   2. The bitmap's canvas
//   3. Size, format and handle
//   4. Palette and transparency
//   5. Streams and resources
//   6. Drawing and assignment
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Canvas.h"

const TTypeInfo& EnumTypeInfo(TPixelFormat)
{
    // The names must stay in TPixelFormat's declaration order, since name i stands for value i.
    // The static local is built once, on the first call.
    static const TTypeInfo info = MakeEnumTypeInfo("TPixelFormat", {"pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit",
                                                                    "pf16bit", "pf24bit", "pf32bit", "pfCustom"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TTransparentMode)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTransparentMode", {"tmAuto", "tmFixed"});
    return info;
}

// ===== 1. Helpers ==========================================================

namespace {

// Shared by InvalidBitmap and by SetHandle, so every rejected BMP or handle raises the same
// message.
constexpr const char* kInvalidBitmap = "Bitmap image is not valid";
// A BMP larger than the drawing layer's largest bitmap cannot be valid.
constexpr std::int64_t kMaxBmpBytes = (std::int64_t{1} << 31) + 65536;

[[noreturn]] void InvalidBitmap()
{
    throw EInvalidGraphic(kInvalidBitmap);
}

// Maps a format to bits per pixel. pfDevice is 1 when monochrome, else 32. pf15bit, pf16bit and
// pfCustom throw, which is how SetPixelFormat refuses them.
int DepthOf(TPixelFormat format, bool monochrome)
{
    switch (format) {
    case pfDevice: return monochrome ? 1 : 32;
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: throw EInvalidGraphic("Invalid pixel format");
    }
}

// Any depth other than 1, 4, 8 or 24 falls to pf32bit.
TPixelFormat FormatOfDepth(int bpp)
{
    switch (bpp) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 24: return pf24bit;
    default: return pf32bit;
    }
}

// A BITMAPINFO with room for a full colour table.
class TDibInfo {
public:
    // The sign of height carries row order: CopyImage and Mask pass a negative height to ask for
    // top-down rows.
    TDibInfo(int width, int height, int bpp)
    {
        BITMAPINFOHEADER& h = Header();
        h = BITMAPINFOHEADER{};
        h.biWidth = width;
        h.biHeight = height;
        h.biBitCount = static_cast<WORD>(bpp);
    }
    [[nodiscard]] BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(block_.data()); }
    [[nodiscard]] BITMAPINFOHEADER& Header() { return Get()->bmiHeader; }
    // Copies at most 256 entries and sets biClrUsed to the count copied, so a 2-entry table for 1
    // bit declares just those 2 colours.
    void SetColors(const std::vector<RGBQUAD>& colors)
    {
        const std::size_t n = std::min<std::size_t>(colors.size(), 256);
        std::memcpy(block_.data() + sizeof(BITMAPINFOHEADER), colors.data(), n * sizeof(RGBQUAD));
        Header().biClrUsed = static_cast<DWORD>(n);
    }
    // Reads count entries straight from the block, so count must not exceed 256; Palette passes 1
    // << bpp with bpp at most 8.
    [[nodiscard]] std::vector<RGBQUAD> Colors(int count) const
    {
        std::vector<RGBQUAD> colors(static_cast<std::size_t>(count));
        std::memcpy(colors.data(), block_.data() + sizeof(BITMAPINFOHEADER), colors.size() * sizeof(RGBQUAD));
        return colors;
    }

private:
    // Room for the header followed by a full 256-entry colour table, which SetColors, Colors and
    // GetDIBits all write into.
    std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
};

// The colour table a new bitmap of the depth starts with: black and white,
// the 16 VGA colours, or the palette's (else the system palette's) colours.
std::vector<RGBQUAD> DefaultColors(int bpp, HPALETTE palette)
{
    if (bpp == 1)
        return {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (bpp == 4)
        return {{0x00, 0x00, 0x00, 0}, {0x00, 0x00, 0x80, 0}, {0x00, 0x80, 0x00, 0}, {0x00, 0x80, 0x80, 0},
                {0x80, 0x00, 0x00, 0}, {0x80, 0x00, 0x80, 0}, {0x80, 0x80, 0x00, 0}, {0xC0, 0xC0, 0xC0, 0},
                {0x80, 0x80, 0x80, 0}, {0x00, 0x00, 0xFF, 0}, {0x00, 0xFF, 0x00, 0}, {0x00, 0xFF, 0xFF, 0},
                {0xFF, 0x00, 0x00, 0}, {0xFF, 0x00, 0xFF, 0}, {0xFF, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0xFF, 0}};
    // For 8 bits, and any depth other than 1 or 4, the colours come from the palette. When there
    // is no palette, or it yields no entries, they come from the system palette.
    std::vector<PALETTEENTRY> entries(256);
    UINT n = palette != nullptr ? GetPaletteEntries(palette, 0, 256, entries.data()) : 0;
    if (n == 0)
        n = GetSystemPaletteEntries(nullptr, 0, 256, entries.data());
    std::vector<RGBQUAD> colors;
    for (UINT i = 0; i < n; ++i)
        colors.push_back(RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0});
    return colors;
}

// A memory DC with a bitmap selected for the scope.
class TMemoryDC {
public:
    // Restoring old_ before DeleteDC deselects the bitmap again. Ok is false when the select
    // failed, for instance while the bitmap is still selected into another DC, so callers must
    // check it before drawing.
    explicit TMemoryDC(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr))
    {
        if (dc_ != nullptr && bitmap != nullptr)
            old_ = SelectObject(dc_, bitmap);
    }
    ~TMemoryDC()
    {
        if (old_ != nullptr)
            SelectObject(dc_, old_);
        if (dc_ != nullptr)
            DeleteDC(dc_);
    }
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    [[nodiscard]] HDC Get() const { return dc_; }
    [[nodiscard]] bool Ok() const { return dc_ != nullptr && old_ != nullptr; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

struct TImageFacts {
    int width = 0;
    int height = 0;
    int bpp = 0;
    bool dib = false;
};

// GetObject fills the whole DIBSECTION only for a DIB section; for a device bitmap it fills the
// BITMAP part alone. The returned count therefore tells the two kinds apart. On failure every fact
// is zero, and callers treat a width of 0 or less as invalid.
TImageFacts FactsOf(HBITMAP bitmap)
{
    TImageFacts facts;
    DIBSECTION ds;
    const int n = GetObject(bitmap, sizeof ds, &ds);
    if (n <= 0)
        return facts;
    facts.width = ds.dsBm.bmWidth;
    facts.height = ds.dsBm.bmHeight;
    facts.bpp = ds.dsBm.bmBitsPixel;
    facts.dib = n == static_cast<int>(sizeof ds);
    return facts;
}

// A new GDI bitmap of the format, all white (nullptr for an empty size).
HBITMAP NewImage(int width, int height, TPixelFormat format, bool monochrome, HPALETTE palette)
{
    // Returns no bitmap rather than a zero-sized one, so Empty() becomes true for a 0×N size.
    if (width <= 0 || height <= 0)
        return nullptr;
    const int bpp = DepthOf(format, monochrome);
    HBITMAP bitmap = nullptr;
    // Device bitmaps get one plane of 1 or 32 bits. DIB sections of 8 bits or less get their
    // starting colour table first.
    if (format == pfDevice) {
        bitmap = CreateBitmap(width, height, 1, static_cast<UINT>(bpp), nullptr);
    } else {
        TDibInfo info(width, height, bpp);
        if (bpp <= 8)
            info.SetColors(DefaultColors(bpp, palette));
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    if (bitmap == nullptr)
        throw EOutOfResources("Out of system resources");
    TMemoryDC dc(bitmap);
    // Paints every pixel white, so the parts that CopyImage does not cover stay white.
    PatBlt(dc.Get(), 0, 0, width, height, WHITENESS);
    return bitmap;
}

// Copies the pixels of `from` onto `to`, top-left aligned, converting the
// format through 32-bit colour (so indexes map to their nearest colour).
// Only the rows `to` has are read. Between two bitmaps of one format of 24
// or 32 bits the rows are copied as they are, by a plain blit: a chart's
// picture is resized this way at every change of the chart's size.
void CopyImage(HBITMAP from, HBITMAP to)
{
    const TImageFacts facts = FactsOf(from);
    const TImageFacts target = FactsOf(to);
    if (facts.width <= 0 || facts.height <= 0 || target.width <= 0 || target.height <= 0)
        return;
    // For example, copying 100×80 onto 60×120 reads 80 rows, and the blit path copies a 60×80
    // block.
    const int rows = std::min(facts.height, target.height);
    if (facts.bpp == target.bpp && facts.bpp >= 24) {
        TMemoryDC source(from);
        TMemoryDC dest(to);
        // If either DC cannot select its bitmap, or the blit fails, control falls through to the
        // 32-bit conversion below.
        if (source.Ok() && dest.Ok() &&
            BitBlt(dest.Get(), 0, 0, std::min(facts.width, target.width), rows, source.Get(), 0, 0, SRCCOPY))
            return;
    }
    TDibInfo info(facts.width, -rows, 32);
    const auto pixels = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(facts.width) *
                                                                        static_cast<std::size_t>(rows));
    // When the pixels cannot be read, `to` is left as it was.
    if (GetDIBits(nullptr, from, 0, static_cast<UINT>(rows), pixels.get(), info.Get(), DIB_RGB_COLORS) == 0)
        return;
    SetDIBits(nullptr, to, 0, static_cast<UINT>(rows), pixels.get(), info.Get(), DIB_RGB_COLORS);
}

// An exact copy: the same kind, depth, colour table, row order and bits.
HBITMAP CloneImage(HBITMAP source)
{
    DIBSECTION ds;
    const int n = GetObject(source, sizeof ds, &ds);
    if (n <= 0)
        return nullptr;
    const int width = ds.dsBm.bmWidth;
    const int height = ds.dsBm.bmHeight;
    const int bpp = ds.dsBm.bmBitsPixel;
    // A device bitmap has no colour table or row order to keep: a device bitmap of the same size
    // and depth is made, and CopyImage fills it.
    if (n != static_cast<int>(sizeof ds)) {
        HBITMAP copy = CreateBitmap(width, height, 1, static_cast<UINT>(bpp), nullptr);
        if (copy != nullptr)
            CopyImage(source, copy);
        return copy;
    }
    // Keeps the source's row order by giving the copy's header the same height sign.
    const bool topDown = ds.dsBmih.biHeight < 0;
    TDibInfo info(width, topDown ? -height : height, bpp);
    if (bpp <= 8) {
        // Asking for the same depth gives the bitmap's own colour table.
        GetDIBits(nullptr, source, 0, 0, nullptr, info.Get(), DIB_RGB_COLORS);
        // A biClrUsed of 0 makes CreateDIBSection take a full table of 1 << bpp entries from the
        // block.
        info.Header().biClrUsed = 0;
    }
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (copy == nullptr)
        return nullptr;
    // The bits are read in the copy's own format straight into its memory, so no colour conversion
    // happens.
    GetDIBits(nullptr, source, 0, static_cast<UINT>(height), bits, info.Get(), DIB_RGB_COLORS);
    return copy;
}

// Gives the copy a palette of its own, so that each bitmap can delete its palette without
// affecting the other. 0x300 is the LOGPALETTE version GDI expects.
HPALETTE ClonePalette(HPALETTE palette)
{
    if (palette == nullptr)
        return nullptr;
    std::vector<PALETTEENTRY> entries(256);
    const UINT n = GetPaletteEntries(palette, 0, 256, entries.data());
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = static_cast<WORD>(n);
    std::memcpy(logPalette->palPalEntry, entries.data(), n * sizeof(PALETTEENTRY));
    return CreatePalette(logPalette);
}

}  // namespace

// ===== 2. The bitmap's canvas ==============================================

// Draws through a memory DC with the bitmap selected, made when first needed
// and let go whenever the bitmap's handle is handed out or replaced (a bitmap
// can be selected into one DC at a time).
class TBitmapCanvas final : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    ~TBitmapCanvas() override { FreeContext(); }

    void FreeContext()
    {
        // Does nothing while no DC exists, so it is cheap to call before every handle change.
        HDC dc = CurrentHandle();
        if (dc == nullptr)
            return;
        // The handle is cleared first, so the canvas builds a new DC on its next use.
        SetHandle(nullptr);
        // The original object goes back before DeleteDC, so the bitmap is no longer selected and
        // can be selected elsewhere or deleted.
        if (oldBitmap_ != nullptr)
            SelectObject(dc, oldBitmap_);
        oldBitmap_ = nullptr;
        DeleteDC(dc);
    }

protected:
    void CreateHandle() override
    {
        HDC dc = CreateCompatibleDC(nullptr);
        if (dc == nullptr)
            throw EOutOfResources("Out of system resources");
        // An empty bitmap selects nothing here, and the DC keeps its default bitmap.
        if (bitmap_->handle_ != nullptr)
            oldBitmap_ = SelectObject(dc, bitmap_->handle_);
        SetHandle(dc);
    }

private:
    // Not owned: the bitmap owns this canvas through canvas_.
    TBitmap* bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
};

// ===== 3. Size, format and handle ==========================================

TBitmap::TBitmap() = default;

TBitmap::~TBitmap()
{
    // The canvas goes first, so its DC releases handle_ before DeleteObject, which cannot delete a
    // bitmap still selected into a DC.
    canvas_.reset();
    if (handle_ != nullptr)
        DeleteObject(handle_);
    FreePalette();
}

TCanvas* TBitmap::Canvas()
{
    if (canvas_ == nullptr) {
        canvas_ = std::make_unique<TBitmapCanvas>(this);
        // Drawing on the canvas raises the bitmap's Changed, so the bitmap's listeners hear of it.
        canvas_->OnChange = MakeEvent<&TBitmap::Changed>(this);
    }
    return canvas_.get();
}

void TBitmap::FreeContext()
{
    if (canvas_ != nullptr)
        canvas_->FreeContext();
}

void TBitmap::FreePalette()
{
    if (palette_ != nullptr)
        DeleteObject(palette_);
    palette_ = nullptr;
}

// Does not touch the palette; callers that replace the pixels' meaning free the palette
// themselves. The context is freed first, so the old bitmap is deselected before it is deleted.
void TBitmap::Replace(HBITMAP bitmap, int width, int height, TPixelFormat format, bool monochrome)
{
    FreeContext();
    if (handle_ != nullptr && handle_ != bitmap)
        DeleteObject(handle_);
    handle_ = bitmap;
    width_ = width;
    height_ = height;
    pixelFormat_ = format;
    monochrome_ = monochrome;
}

HBITMAP TBitmap::Remake(int width, int height, TPixelFormat format, bool monochrome)
{
    HBITMAP bitmap = NewImage(width, height, format, monochrome, palette_);
    // The canvas must let go of handle_ first, because CopyImage selects it into a memory DC of
    // its own. A zero width or height gives no new bitmap, so the old pixels are dropped when
    // Replace deletes the old one.
    if (bitmap != nullptr && handle_ != nullptr) {
        FreeContext();
        CopyImage(handle_, bitmap);
    }
    return bitmap;
}

void TBitmap::SetSize(int width, int height)
{
    // Negative sizes clamp to 0. For example, SetSize(0, 50) on a 100×80 bitmap leaves it empty
    // with height 50. A later SetWidth(30) then makes a white 30×50 bitmap, since there is no old
    // handle to copy from.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    Replace(Remake(width, height, pixelFormat_, monochrome_), width, height, pixelFormat_, monochrome_);
    Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    (void)DepthOf(format, false);  // refuses the formats the drawing layer lacks
    // A monochrome pfDevice bitmap set to pfDevice is still converted, becoming a 32-bit device
    // bitmap.
    if (format == pixelFormat_ && !monochrome_)
        return;
    Replace(Remake(width_, height_, format, false), width_, height_, format, false);
    Changed(this);
}

bool TBitmap::Monochrome() const
{
    // Also true for a 1-bit DIB section, not only for a 1-bit device bitmap.
    return monochrome_ || pixelFormat_ == pf1bit;
}

void TBitmap::SetMonochrome(bool monochrome)
{
    // For example, SetMonochrome(false) on a pf1bit bitmap turns it into a 32-bit device bitmap,
    // and the pixels are converted through CopyImage.
    if (monochrome == Monochrome())
        return;
    Replace(Remake(width_, height_, pfDevice, monochrome), width_, height_, pfDevice, monochrome);
    Changed(this);
}

BYTE* TBitmap::ScanLine(int row)
{
    // Bounds are checked against height_ before the GDI layer is asked for the address.
    if (handle_ == nullptr || row < 0 || row >= height_)
        throw EInvalidGraphic("Scan line index out of range");
    return GetBitmapScanLine(handle_, row);
}

long TBitmap::RowStep() const
{
    // Returns 0 while the bitmap is empty.
    return handle_ != nullptr ? GetBitmapRowStep(handle_) : 0;
}

HBITMAP TBitmap::Handle()
{
    // The canvas makes a new DC, reselecting the bitmap, the next time it draws.
    FreeContext();
    return handle_;
}

void TBitmap::SetHandle(HBITMAP bitmap)
{
    // Re-adopting the current handle is a no-op, which keeps Replace from deleting the bitmap
    // being adopted.
    if (bitmap == handle_)
        return;
    FreePalette();
    if (bitmap == nullptr) {
        Replace(nullptr, 0, 0, pfDevice, false);
    } else {
        const TImageFacts facts = FactsOf(bitmap);
        if (facts.width <= 0)
            throw EInvalidGraphic(kInvalidBitmap);
        // A DIB section's depth picks the format. A device bitmap counts as pfDevice, and as
        // monochrome only when it has 1 bit.
        Replace(bitmap, facts.width, facts.height, facts.dib ? FormatOfDepth(facts.bpp) : pfDevice,
                !facts.dib && facts.bpp == 1);
    }
    Changed(this);
}

HBITMAP TBitmap::ReleaseHandle()
{
    // Clearing handle_ hands ownership to the caller, so neither Replace nor the destructor
    // deletes it. Pixel format and transparency settings stay as they were.
    FreeContext();
    HBITMAP bitmap = handle_;
    handle_ = nullptr;
    width_ = 0;
    height_ = 0;
    FreePalette();
    return bitmap;
}

// ===== 4. Palette and transparency =========================================

HPALETTE TBitmap::Palette()
{
    // A palette built once is cached and owned. Deeper formats return nullptr on every call
    // without caching anything.
    if (palette_ != nullptr || handle_ == nullptr)
        return palette_;
    const int bpp = DepthOf(pixelFormat_, monochrome_);
    if (bpp > 8)
        return nullptr;
    TDibInfo info(width_, height_, bpp);
    // With no bits buffer, GetDIBits only fills the header and colour table. For example, 4 bits
    // reads 16 colours.
    if (GetDIBits(nullptr, handle_, 0, 0, nullptr, info.Get(), DIB_RGB_COLORS) == 0)
        return nullptr;
    const std::vector<RGBQUAD> colors = info.Colors(1 << bpp);
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = static_cast<WORD>(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        logPalette->palPalEntry[i] = PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    palette_ = CreatePalette(logPalette);
    return palette_;
}

void TBitmap::SetPalette(HPALETTE palette)
{
    if (palette == palette_)
        return;
    FreePalette();
    palette_ = palette;
    // Only an indexed DIB section gets the palette's colours, or the system palette's when the
    // palette yields none. Pixel indexes stay the same, so the pixels show the new colours. The
    // context is freed first so that TMemoryDC can select the bitmap.
    if (palette != nullptr && handle_ != nullptr && pixelFormat_ != pfDevice && DepthOf(pixelFormat_, false) <= 8) {
        const std::vector<RGBQUAD> colors = DefaultColors(8, palette);
        FreeContext();
        TMemoryDC dc(handle_);
        SetDIBColorTable(dc.Get(), 0, static_cast<UINT>(colors.size()), colors.data());
    }
    Changed(this);
}

// Ownership passes to the caller; this raises no Changed.
HPALETTE TBitmap::ReleasePalette()
{
    HPALETTE palette = palette_;
    palette_ = nullptr;
    return palette;
}

void TBitmap::SetIgnorePalette(bool ignore)
{
    if (ignore == ignorePalette_)
        return;
    ignorePalette_ = ignore;
    Changed(this);
}

TColor TBitmap::TransparentColor()
{
    // In tmAuto mode the colour is worked out afresh on each call. For a 10×5 colour bitmap it is
    // Pixels(0, 4), read through the canvas, which makes the canvas DC if there is none yet.
    if (transparentColor_ != clDefault)
        return transparentColor_;
    if (Empty())
        return clDefault;
    if (Monochrome())
        return clWhite;
    return Canvas()->Pixels(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color)
{
    if (color == transparentColor_)
        return;
    transparentColor_ = color;
    // Setting clDefault returns to tmAuto; any other colour fixes it.
    transparentMode_ = color == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode mode)
{
    if (mode == transparentMode_)
        return;
    // TransparentColor() runs while the colour is still clDefault, so tmFixed freezes the
    // automatic colour. On an empty bitmap that colour is clDefault, so SetTransparentColor
    // returns early and the mode stays tmAuto.
    if (mode == tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(TransparentColor());
}

void TBitmap::Mask(TColor transparentColor)
{
    if (Empty())
        return;
    FreeContext();
    // A negative height reads the rows top-down as 32-bit B, G, R, X, so row y of the buffer is
    // row y from the top.
    TDibInfo info(width_, -height_, 32);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    GetDIBits(nullptr, handle_, 0, static_cast<UINT>(height_), pixels.data(), info.Get(), DIB_RGB_COLORS);
    const COLORREF key = ColorToRGB(transparentColor);
    // Device bitmap rows of 1 bit are word-aligned, most significant bit first.
    const std::size_t stride = static_cast<std::size_t>((width_ + 15) / 16 * 2);
    std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p =
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
            // In each 32-bit value red is bits 16–23 and blue the low byte; RGB() rebuilds a
            // COLORREF to compare with the key.
            const COLORREF color = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            // For example, a 20-pixel-wide mask has rows of (20 + 15) / 16 * 2 = 4 bytes, and
            // pixel x = 9 sets bit 0x40 of byte 1.
            if (color == key)
                bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    HBITMAP mask = CreateBitmap(width_, height_, 1, 1, bits.data());
    if (mask == nullptr)
        throw EOutOfResources("Out of system resources");
    // The mask replaces the pixels as a 1-bit device bitmap; the palette is left as it was.
    Replace(mask, width_, height_, pfDevice, true);
    Changed(this);
}

// ===== 5. Streams and resources ============================================

void TBitmap::LoadBmp(std::span<const std::uint8_t> bytes)
{
    std::string error;
    // ReadBmp's error text is dropped, and every failure raises the generic message. The palette
    // is freed only after a successful read, so a bad file leaves the bitmap unchanged.
    HBITMAP bitmap = ReadBmp(bytes, error);
    if (bitmap == nullptr)
        InvalidBitmap();
    const TImageFacts facts = FactsOf(bitmap);
    FreePalette();
    Replace(bitmap, facts.width, facts.height, facts.dib ? FormatOfDepth(facts.bpp) : pfDevice, false);
    Changed(this);
}

void TBitmap::LoadFromStream(TStream& stream)
{
    const std::int64_t remaining = stream.Size() - stream.Position();
    if (remaining <= 0) {
        FreePalette();
        Replace(nullptr, 0, 0, pfDevice, false);
        Changed(this);
        return;
    }
    // Any bytes at all must include the 14-byte file header.
    if (remaining < 14)
        InvalidBitmap();
    std::uint8_t header[14];
    stream.ReadBuffer(header, sizeof header);
    if (header[0] != 'B' || header[1] != 'M')
        InvalidBitmap();
    // The header's file size, when it is plausible, says where the file ends
    // (the stream may hold more after it); otherwise the rest is the file.
    std::uint32_t fileSize = 0;
    std::memcpy(&fileSize, header + 2, sizeof fileSize);  // little-endian, as the host
    // For example, with 8000 bytes left, a size of 5000 reads 5000 and leaves the stream just
    // after the file. A size of 10, or of 9000, reads all 8000.
    const std::int64_t length = fileSize > sizeof header && fileSize <= remaining ? fileSize : remaining;
    if (length > kMaxBmpBytes)
        InvalidBitmap();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    std::memcpy(bytes.data(), header, sizeof header);
    // The header has already been read, so only the remainder follows it.
    stream.ReadBuffer(bytes.data() + sizeof header, length - static_cast<std::int64_t>(sizeof header));
    LoadBmp(bytes);
}

void TBitmap::SaveToStream(TStream& stream)
{
    // An empty bitmap writes nothing at all.
    if (Empty())
        return;
    const std::vector<std::uint8_t> bytes = WriteBmp(handle_);
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TBitmap::ReadData(TStream& stream)
{
    // A size of 0 means empty, matching what WriteData writes for an empty bitmap. A larger size
    // than the stream holds is rejected before anything is allocated.
    const std::uint32_t size = stream.ReadUInt32LE();
    if (size == 0) {
        FreePalette();
        Replace(nullptr, 0, 0, pfDevice, false);
        Changed(this);
        return;
    }
    if (static_cast<std::int64_t>(size) > stream.Size() - stream.Position())
        InvalidBitmap();
    std::vector<std::uint8_t> bytes(size);
    stream.ReadBuffer(bytes.data(), size);
    LoadBmp(bytes);
}

void TBitmap::WriteData(TStream& stream)
{
    if (Empty()) {
        stream.WriteUInt32LE(0);
        return;
    }
    const std::vector<std::uint8_t> bytes = WriteBmp(handle_);
    stream.WriteUInt32LE(static_cast<std::uint32_t>(bytes.size()));
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const AnsiString& name)
{
    TResourceStream resource(instance, TResId(name), TResId(RT_BITMAP));
    const std::span<const std::uint8_t> data(resource.Memory(), static_cast<std::size_t>(resource.Size()));
    // Data starting with 'BM' is taken as a whole BMP file.
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
        LoadBmp(data);
        return;
    }
    // A DIB without the file header, as resource compilers store bitmaps:
    // put the header in front (the pixels follow the colour table).
    if (data.size() < sizeof(BITMAPINFOHEADER))
        InvalidBitmap();
    BITMAPINFOHEADER info;
    std::memcpy(&info, data.data(), sizeof info);  // byte-exact and little-endian, as the host
    const std::uint32_t headerSize = info.biSize;
    const int bpp = info.biBitCount;
    const std::uint32_t compression = info.biCompression;
    const std::uint32_t used = info.biClrUsed;
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > data.size())
        InvalidBitmap();
    // A nonzero biClrUsed wins; otherwise bpp ≤ 8 means 1 << bpp entries. For example, an 8-bit
    // DIB with biClrUsed 0 has 256 colours, or 1024 bytes.
    std::uint64_t colors = bpp <= 8 ? (used != 0 ? used : (std::uint64_t{1} << bpp)) : 0;
    if (colors > 256)
        InvalidBitmap();
    // BI_BITFIELDS with the 40-byte header has three DWORD masks after the header. Larger headers
    // hold the masks inside themselves.
    const std::uint64_t masks = compression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
    // For example, a 40-byte header with 256 colours gives 14 + 40 + 1024 = 1078.
    const std::uint64_t offset = 14 + headerSize + colors * 4 + masks;
    std::vector<std::uint8_t> file(14 + data.size());
    const auto fileSize = static_cast<std::uint32_t>(file.size());
    // File size and pixel offset are written little-endian, with both reserved words zero.
    const std::uint8_t header[14] = {'B',
                                     'M',
                                     static_cast<std::uint8_t>(fileSize),
                                     static_cast<std::uint8_t>(fileSize >> 8),
                                     static_cast<std::uint8_t>(fileSize >> 16),
                                     static_cast<std::uint8_t>(fileSize >> 24),
                                     0,
                                     0,
                                     0,
                                     0,
                                     static_cast<std::uint8_t>(offset),
                                     static_cast<std::uint8_t>(offset >> 8),
                                     static_cast<std::uint8_t>(offset >> 16),
                                     static_cast<std::uint8_t>(offset >> 24)};
    std::memcpy(file.data(), header, sizeof header);
    std::memcpy(file.data() + sizeof header, data.data(), data.size());
    LoadBmp(file);
}

void TBitmap::LoadFromResourceID(HINSTANCE instance, int id)
{
    // The '#' form names a resource by its numeric ID.
    LoadFromResourceName(instance, "#" + std::to_string(id));
}

// ===== 6. Drawing and assignment ===========================================

void TBitmap::Changed(TObject* sender)
{
    inherited::Changed(sender);
}

void TBitmap::Draw(TCanvas* canvas, const RECT& rect)
{
    if (Empty())
        return;
    // The key is computed once before either DC is fetched.
    const COLORREF key = Transparent() ? ColorToRGB(TransparentColor()) : 0;
    HDC source = CanvasDC(Canvas());
    HDC dest = CanvasDC(canvas);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The whole bitmap is stretched onto rect. The opaque path uses the destination canvas's
    // CopyMode as the raster operation.
    if (Transparent())
        TransparentBlt(dest, rect.left, rect.top, width, height, source, 0, 0, width_, height_, key);
    else
        StretchBlt(dest, rect.left, rect.top, width, height, source, 0, 0, width_, height_,
                   static_cast<DWORD>(canvas->CopyMode()));
}

void TBitmap::Assign(TPersistent* source)
{
    // Assigning to itself is a no-op; nullptr empties the bitmap.
    if (source == this)
        return;
    if (source == nullptr) {
        FreePalette();
        Replace(nullptr, 0, 0, pfDevice, false);
        Changed(this);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        HBITMAP copy = nullptr;
        if (bitmap->handle_ != nullptr) {
            // The source's canvas must let go of its bitmap, because the device-bitmap path of
            // CloneImage selects that bitmap into memory DCs.
            bitmap->FreeContext();
            copy = CloneImage(bitmap->handle_);
            if (copy == nullptr)
                throw EOutOfResources("Out of system resources");
        }
        FreePalette();
        Replace(copy, bitmap->width_, bitmap->height_, bitmap->pixelFormat_, bitmap->monochrome_);
        // The palette is cloned rather than shared, since each bitmap deletes its own.
        palette_ = ClonePalette(bitmap->palette_);
        ignorePalette_ = bitmap->ignorePalette_;
        transparentColor_ = bitmap->transparentColor_;
        transparentMode_ = bitmap->transparentMode_;
        // The base class's transparency flag is set only when it differs.
        if (Transparent() != bitmap->Transparent())
            TGraphic::SetTransparent(bitmap->Transparent());
        Changed(this);
        return;
    }
    if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        // Another kind of picture is drawn into a bitmap of its size.
        FreePalette();
        // The bitmap keeps its own format and takes the graphic's size, clamped at 0. A zero-sized
        // graphic leaves the bitmap empty, and nothing is drawn.
        Replace(NewImage(graphic->Width(), graphic->Height(), pixelFormat_, monochrome_, nullptr),
                std::max(graphic->Width(), 0), std::max(graphic->Height(), 0), pixelFormat_, monochrome_);
        if (!Empty())
            Canvas()->Draw(0, 0, graphic);
        Changed(this);
        return;
    }
    // Sources that are not graphics go to the base class.
    inherited::Assign(source);
}
