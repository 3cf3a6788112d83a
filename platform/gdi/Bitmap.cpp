// Bitmaps and device-independent bitmaps: creation, GetObject, scan lines,
// GetDIBits/SetDIBits and the DIB drawing calls, with pixel-format
// conversion between 1, 4, 8, 24 and 32 bits per pixel.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/gdi/RecordHook.h"
#include "platform/rtl/Numeric.h"

using namespace gdi;

// ===== Formats and conversion ==============================================

namespace {

// The cap on the pixel bytes of one bitmap (2^31), checked by both ValidHeader and NewBitmap.
constexpr std::int64_t kMaxBitmapBytes = std::int64_t{1} << 31;

std::ptrdiff_t StrideOf(int width, int bpp)
{
    // Rows are padded to a multiple of 32 bits, and the product is taken in 64 bits so width * bpp
    // cannot overflow an int. Width 10 at 24 bpp gives 240 bits, (240 + 31) / 32 = 8 words, so 32
    // bytes.
    return static_cast<std::ptrdiff_t>(((static_cast<std::int64_t>(width) * bpp + 31) / 32) * 4);
}

bool ValidDepth(int bpp)
{
    // 16 bpp is not among the accepted depths, so every check that goes through ValidDepth rejects
    // it.
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
}

const std::vector<RGBQUAD>& DefaultTable(int bpp)
{
    // The tables are function-local statics, built once on first use and returned by reference;
    // callers that keep one copy it.
    static const std::vector<RGBQUAD> mono{{0, 0, 0, 0}, {255, 255, 255, 0}};
    static const std::vector<RGBQUAD> vga{
        {0x00, 0x00, 0x00, 0}, {0x00, 0x00, 0x80, 0}, {0x00, 0x80, 0x00, 0}, {0x00, 0x80, 0x80, 0},
        {0x80, 0x00, 0x00, 0}, {0x80, 0x00, 0x80, 0}, {0x80, 0x80, 0x00, 0}, {0xC0, 0xC0, 0xC0, 0},
        {0x80, 0x80, 0x80, 0}, {0x00, 0x00, 0xFF, 0}, {0x00, 0xFF, 0x00, 0}, {0x00, 0xFF, 0xFF, 0},
        {0xFF, 0x00, 0x00, 0}, {0xFF, 0x00, 0xFF, 0}, {0xFF, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0xFF, 0},
    };
    // The system table is built once from SystemPalette, reordering each entry's red, green, blue
    // into RGBQUAD's blue, green, red.
    static const std::vector<RGBQUAD> system = [] {
        std::vector<RGBQUAD> t;
        for (const PALETTEENTRY& e : SystemPalette())
            t.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
        return t;
    }();
    // Depth 1 and depth 4 have their own tables; any other depth, 8 in practice, gets the system
    // table.
    return bpp == 1 ? mono : bpp == 4 ? vga : system;
}

// Copies `rows` rows of `width` pixels, converting formats. Rows are counted
// from the top on both sides.
void CopyPixels(const TTarget& src, int srcRow, const TTarget& dst, int dstRow, int rows, int width)
{
    // Pixel bytes can be copied unchanged when the depths match and, for indexed depths, both
    // colour tables hold the same entries in the same order. At 24 and 32 bpp the tables play no
    // part.
    const bool sameIndexes =
        src.bpp == dst.bpp && (src.bpp >= 24 || (src.colorCount == dst.colorCount &&
                                                 std::equal(src.colors, src.colors + src.colorCount, dst.colors)));
    // The unpadded bytes of pixel data in one row, rounded up to whole bytes: width 10 at 4 bpp
    // gives 5 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>((static_cast<std::int64_t>(width) * src.bpp + 7) / 8);
    for (int i = 0; i < rows; ++i) {
        const std::uint8_t* s = src.Row(srcRow + i);
        std::uint8_t* d = dst.Row(dstRow + i);
        // Below 8 bpp, rows are copied whole only when the width fills whole bytes. At 1 bpp,
        // width 16 is copied; width 13 goes pixel by pixel, so the destination bits past the last
        // pixel keep their values.
        if (sameIndexes && (src.bpp >= 8 || width % (8 / src.bpp) == 0)) {
            std::memcpy(d, s, rowBytes);
            continue;
        }
        if (src.bpp == 24 && dst.bpp == 32) {
            for (int x = 0; x < width; ++x) {
                d[4 * x] = s[3 * x];
                d[4 * x + 1] = s[3 * x + 1];
                d[4 * x + 2] = s[3 * x + 2];
                // The fourth byte of each 32-bit pixel is set to zero.
                d[4 * x + 3] = 0;
            }
            continue;
        }
        if (src.bpp == 32 && dst.bpp == 24) {
            for (int x = 0; x < width; ++x) {
                d[3 * x] = s[4 * x];
                d[3 * x + 1] = s[4 * x + 1];
                d[3 * x + 2] = s[4 * x + 2];
            }
            continue;
        }
        // In every other case each pixel is read from the source, turned into a colour through the
        // source's format and table, and written in the destination's format.
        for (int x = 0; x < width; ++x)
            WritePixel(dst, x, dstRow + i, ColorToPixel(dst, PixelToColor(src, ReadPixel(src, x, srcRow + i))));
    }
}

// The colour table a DIB header and its usage describe.
std::vector<RGBQUAD> DibColors(const BITMAPINFO* info, UINT usage, const TGdiDC* dc)
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    std::vector<RGBQUAD> colors;
    // Depths above 8 bpp have no colour table, and an empty vector is returned.
    if (h.biBitCount > 8)
        return colors;
    const DWORD maxColors = 1u << h.biBitCount;
    // biClrUsed 0 means the full 2^bpp entries; larger counts are clamped, so 8 bpp with biClrUsed
    // 300 gives 256.
    const DWORD n = h.biClrUsed != 0 ? std::min(h.biClrUsed, maxColors) : maxColors;
    // The table starts biSize bytes after the header start, so headers longer than 40 bytes have
    // their extra fields skipped.
    const auto* table = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
    if (usage == DIB_PAL_COLORS) {
        const TGdiPalette* pal = dc != nullptr ? dc->S.Palette.As<TGdiPalette>() : nullptr;
        for (DWORD i = 0; i < n; ++i) {
            WORD index = 0;
            // With DIB_PAL_COLORS each entry is a 16-bit index into the DC's selected palette;
            // memcpy reads it whatever the alignment of the table.
            std::memcpy(&index, table + 2 * i, 2);
            PALETTEENTRY e;
            if (pal != nullptr && index < pal->Entries.size())
                e = pal->Entries[index];
            colors.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
        }
        return colors;
    }
    colors.resize(n);
    // The n entries are read straight from the caller's memory after the header, so `info` must
    // hold them.
    std::memcpy(colors.data(), table, n * sizeof(RGBQUAD));
    return colors;
}

// A DIB memory block as a target (rows from the top).
TTarget DibTarget(const BITMAPINFOHEADER& h, const std::vector<RGBQUAD>& colors, void* bits)
{
    TTarget t;
    // A negative biHeight marks a top-down DIB; the row count is its magnitude.
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const std::ptrdiff_t stride = StrideOf(h.biWidth, h.biBitCount);
    auto* base = static_cast<std::uint8_t*>(bits);
    // Row 0 of the target is always the top row. Top-down DIBs start there with a positive pitch.
    // Bottom-up ones start at the last row in memory and step back: height 4 with stride 8 gives
    // row0 = base + 24 and pitch -8.
    if (h.biHeight < 0) {
        t.row0 = base;
        t.pitch = stride;
    } else {
        t.row0 = base + static_cast<std::ptrdiff_t>(height - 1) * stride;
        t.pitch = -stride;
    }
    t.width = h.biWidth;
    t.height = height;
    t.bpp = h.biBitCount;
    t.colors = colors.data();
    t.colorCount = static_cast<int>(colors.size());
    return t;
}

bool ValidHeader(const BITMAPINFOHEADER& h)
{
    // INT32_MIN is rejected because its negation overflows.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return false;
    if (h.biPlanes != 1 || !ValidDepth(h.biBitCount))
        return false;
    // BI_BITFIELDS is accepted only at 32 bpp; every other depth must be BI_RGB.
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && h.biBitCount == 32))
        return false;
    // The height is taken in 64 bits so negating it and dividing by it stay exact.
    const std::int64_t height = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    // Divided, not multiplied: the widest row times the tallest height is
    // past 64 bits.
    return StrideOf(h.biWidth, h.biBitCount) <= kMaxBitmapBytes / height;
}

}  // namespace

// ===== Bitmap objects ======================================================

TTarget TGdiBitmap::Target() const noexcept
{
    TTarget t;
    // Row(0) is the top row whatever the orientation; the pitch sign follows the same rule as
    // DibTarget.
    t.row0 = Row(0);
    t.pitch = TopDown ? Stride : -Stride;
    t.width = Width;
    t.height = Height;
    t.bpp = Bpp;
    t.colors = Colors.data();
    t.colorCount = static_cast<int>(Colors.size());
    return t;
}

int TGdiBitmap::GetObjectData(int size, void* buffer) const
{
    BITMAP bm;
    bm.bmType = 0;
    bm.bmWidth = Width;
    bm.bmHeight = Height;
    bm.bmWidthBytes = static_cast<LONG>(Stride);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(Bpp);
    // Only DIB sections report their bits; other bitmaps give a null bmBits.
    bm.bmBits = Dib ? Bits : nullptr;
    // A DIB section answers with a DIBSECTION when the buffer is null (a size query) or large
    // enough for one. Otherwise the BITMAP is returned, cut to the buffer size.
    if (Dib && (buffer == nullptr || size >= static_cast<int>(sizeof(DIBSECTION)))) {
        DIBSECTION ds;
        ds.dsBm = bm;
        ds.dsBmih.biWidth = Width;
        // The height is negative for a top-down bitmap, as in a DIB header.
        ds.dsBmih.biHeight = TopDown ? -Height : Height;
        ds.dsBmih.biBitCount = static_cast<WORD>(Bpp);
        ds.dsBmih.biSizeImage = static_cast<DWORD>(Stride * Height);
        ds.dsBmih.biClrUsed = static_cast<DWORD>(Colors.size());
        if (buffer == nullptr)
            return sizeof ds;
        std::memcpy(buffer, &ds, sizeof ds);
        return sizeof ds;
    }
    if (buffer == nullptr)
        return sizeof bm;
    // At most `size` bytes of the BITMAP are copied; a size of zero or less copies nothing and
    // returns 0.
    const int n = std::min(size, static_cast<int>(sizeof bm));
    if (n <= 0)
        return 0;
    std::memcpy(buffer, &bm, static_cast<std::size_t>(n));
    return n;
}

void TFreeBits::operator()(std::uint8_t* bits) const noexcept
{
    // std::free pairs with the calloc in ZeroedBits.
    std::free(bits);
}

TBitsStorage ZeroedBits(std::size_t bytes)
{
    // At least 1 byte is requested, so a zero-byte request still has its own allocation. calloc
    // zeroes the bits, so a new bitmap starts at pixel value 0.
    return TBitsStorage(static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(bytes, 1), 1)));
}

namespace {

TGdiBitmap* NewBitmap(int width, int height, int bpp, bool topDown, bool dib)
{
    if (width <= 0 || height <= 0 || !ValidDepth(bpp))
        return nullptr;
    const std::ptrdiff_t stride = StrideOf(width, bpp);
    // Divided first: the widest row times the tallest height is past 64 bits.
    if (stride > kMaxBitmapBytes / height)
        return nullptr;
    const std::int64_t bytes = static_cast<std::int64_t>(stride) * height;
    // A failed allocation returns before the bitmap object exists, so nothing needs to be freed.
    TBitsStorage storage = ZeroedBits(static_cast<std::size_t>(bytes));
    if (!storage)
        return nullptr;
    auto* b = new TGdiBitmap();
    b->Width = width;
    b->Height = height;
    b->Bpp = bpp;
    b->Stride = stride;
    b->TopDown = topDown;
    b->Dib = dib;
    b->Storage = std::move(storage);
    // Bits points into Storage, which the bitmap owns.
    b->Bits = b->Storage.get();
    if (bpp <= 8)
        b->Colors = DefaultTable(bpp);
    return b;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // A negative size fails; a zero width or height gives a 1x1 1-bpp bitmap below.
    if (planes != 1 || width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        return NewBitmap(1, 1, 1, true, false);
    // Every depth other than 1 is stored as 32 bpp.
    const int bpp = bitsPerPixel == 1 ? 1 : 32;
    TGdiBitmap* b = NewBitmap(width, height, bpp, true, false);
    if (b == nullptr || bits == nullptr)
        return b;
    // The caller's rows are word-aligned, as for device bitmaps.
    const std::size_t srcStride =
        bpp == 1 ? static_cast<std::size_t>((width + 15) / 16 * 2) : static_cast<std::size_t>(width) * 4;
    // Only the pixel bytes of each row are copied, not its padding. Every depth other than 1 is
    // read from `bits` at 4 bytes per pixel: width 10 gives 40 bytes per row, and at 1 bpp it
    // gives 2 bytes with a 2-byte source stride.
    const std::size_t rowBytes =
        bpp == 1 ? static_cast<std::size_t>((width + 7) / 8) : static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(b->Row(y), static_cast<const std::uint8_t*>(bits) + static_cast<std::size_t>(y) * srcStride,
                    rowBytes);
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height)
{
    const TGdiDC* dc = DcOf(h);
    if (dc == nullptr || width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        return NewBitmap(1, 1, 1, true, false);
    TTarget t;
    // The new bitmap is 1 bpp only when the DC has no surface and its target is 1 bpp; otherwise
    // it is 32 bpp.
    const bool mono = !dc->HasSurface && DcTarget(*dc, t) && t.bpp == 1;
    return NewBitmap(width, height, mono ? 1 : 32, true, false);
}

HBITMAP CreateDIBSection(HDC h, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset)
{
    // *bits is cleared first, so every failure leaves it null.
    if (bits != nullptr)
        *bits = nullptr;
    // Sections backed by `section` or a nonzero offset are not supported and fail.
    if (info == nullptr || section != nullptr || offset != 0 || !ValidHeader(info->bmiHeader))
        return nullptr;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return nullptr;
    const BITMAPINFOHEADER& hdr = info->bmiHeader;
    const int height = hdr.biHeight < 0 ? -hdr.biHeight : hdr.biHeight;
    TGdiBitmap* b = NewBitmap(hdr.biWidth, height, hdr.biBitCount, hdr.biHeight < 0, true);
    if (b == nullptr)
        return nullptr;
    // The table from the header and `usage` replaces the default one NewBitmap gave.
    if (hdr.biBitCount <= 8)
        b->Colors = DibColors(info, usage, DcOf(h));
    if (bits != nullptr)
        *bits = b->Bits;
    return b;
}

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    if (header == nullptr || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN)
        return nullptr;
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // The bitmap is always 32 bpp, top-down and not a DIB, whatever the header's depth; the
    // initial bits are converted into it.
    TGdiBitmap* b = NewBitmap(header->biWidth, height, 32, true, false);
    if (b == nullptr)
        return nullptr;
    // Bits are copied only with CBM_INIT. The SetDIBits result is ignored, so a failed copy leaves
    // the zeroed bitmap.
    if ((init & CBM_INIT) != 0 && bits != nullptr && info != nullptr)
        (void)SetDIBits(h, b, 0, static_cast<UINT>(height), bits, info, usage);
    return b;
}

// ===== Pattern brushes from packed DIBs ====================================

// The colour table follows the header (3 masks first for BI_BITFIELDS with
// the short header), then the bits. Every pixel, 1-bit ones included, takes
// its colour from the table.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage)
{
    if (packedDib == nullptr || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
        return nullptr;
    const auto* info = static_cast<const BITMAPINFO*>(packedDib);
    BITMAPINFOHEADER hdr;
    // The header is copied to a local so it can be read whatever the alignment of packedDib.
    std::memcpy(&hdr, packedDib, sizeof hdr);
    if (!ValidHeader(hdr))
        return nullptr;
    std::size_t offset = hdr.biSize;
    // The 40-byte header with BI_BITFIELDS is followed by three DWORD masks before any table;
    // longer headers include the masks.
    if (hdr.biCompression == BI_BITFIELDS && hdr.biSize == sizeof(BITMAPINFOHEADER))
        offset += 3 * sizeof(DWORD);
    std::vector<RGBQUAD> colors;
    if (hdr.biBitCount <= 8) {
        colors = DibColors(info, usage, nullptr);
        // Table entries take 2 bytes with palette indexes and 4 with RGB: 4 bpp, biClrUsed 0,
        // DIB_RGB_COLORS gives 64 bytes.
        offset += colors.size() * (usage == DIB_PAL_COLORS ? sizeof(WORD) : sizeof(RGBQUAD));
    }
    const auto* bits = static_cast<const std::uint8_t*>(packedDib) + offset;
    // The target reads the caller's block in place; nothing is written through it.
    const TTarget t = DibTarget(hdr, colors, const_cast<std::uint8_t*>(bits));
    auto* b = new TGdiBrush();
    b->Style = BS_DIBPATTERN;
    // For this style the Color field holds the usage value.
    b->Color = usage;
    b->PatternWidth = t.width;
    b->PatternHeight = t.height;
    b->PatternHandle = reinterpret_cast<std::uintptr_t>(packedDib);
    // Every pixel is resolved to a colour now, stored row by row from the top, one entry per
    // pixel.
    b->PatternColors.resize(static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height));
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            b->PatternColors[static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) +
                             static_cast<std::size_t>(x)] = PixelToColor(t, ReadPixel(t, x, y));
    return b;
}

// ===== DIB transfers =======================================================

int GetDIBits(HDC h, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    TGdiBitmap* bm = BitmapOf(bitmap);
    // Only DIB_RGB_COLORS is handled; the DC handle plays no part.
    if (bm == nullptr || info == nullptr || usage != DIB_RGB_COLORS)
        return 0;
    (void)h;
    BITMAPINFOHEADER& hdr = info->bmiHeader;
    if (hdr.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    // A null `bits` with biBitCount 0 is a format query. The header gets the bitmap's own depth
    // and a positive (bottom-up) height, and the bitmap height is returned.
    if (bits == nullptr && hdr.biBitCount == 0) {
        hdr.biWidth = bm->Width;
        hdr.biHeight = bm->Height;
        hdr.biPlanes = 1;
        hdr.biBitCount = static_cast<WORD>(bm->Bpp);
        hdr.biCompression = BI_RGB;
        hdr.biSizeImage = static_cast<DWORD>(bm->Stride * bm->Height);
        hdr.biClrUsed = 0;
        hdr.biClrImportant = 0;
        return bm->Height;
    }
    // Otherwise the caller's biBitCount chooses the output depth, and pixels are converted to it.
    if (!ValidDepth(hdr.biBitCount))
        return 0;
    const bool topDown = hdr.biHeight < 0;
    hdr.biWidth = bm->Width;
    hdr.biHeight = topDown ? -bm->Height : bm->Height;
    hdr.biPlanes = 1;
    hdr.biCompression = BI_RGB;
    // The image size uses the requested depth: width 10 at 8 bpp and height 5 gives 12 * 5 = 60
    // bytes.
    hdr.biSizeImage = static_cast<DWORD>(StrideOf(bm->Width, hdr.biBitCount) * bm->Height);
    // The colour table: the bitmap's own for the same depth, else the
    // default one for the depth (colours map to their nearest entry).
    std::vector<RGBQUAD> colors;
    if (hdr.biBitCount <= 8) {
        // The table is resized to the full 2^bpp entries, to match biClrUsed 0, and written after
        // the header at biSize. `info` must have room for that many entries.
        colors = (bm->Bpp == hdr.biBitCount) ? bm->Colors : DefaultTable(hdr.biBitCount);
        colors.resize(static_cast<std::size_t>(1) << hdr.biBitCount);
        hdr.biClrUsed = 0;
        std::memcpy(reinterpret_cast<std::uint8_t*>(info) + hdr.biSize, colors.data(), colors.size() * sizeof(RGBQUAD));
    }
    if (bits == nullptr)
        return bm->Height;
    // A start at or past the last row copies nothing and returns 0.
    if (start >= static_cast<UINT>(bm->Height))
        return 0;
    const int rows = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(bm->Height) - start));
    // The DIB covers rows [start, start + rows) counted from its first row in
    // memory order; expressed from the top of the whole image.
    BITMAPINFOHEADER part = hdr;
    part.biHeight = topDown ? -rows : rows;
    const TTarget dst = DibTarget(part, colors, bits);
    // For a bottom-up DIB, scan line `start` counts from the bottom. Height 100, start 10, rows 20
    // gives top row 70, so rows 70 to 89 from the top are copied.
    const int firstTop = topDown ? static_cast<int>(start) : bm->Height - static_cast<int>(start) - rows;
    CopyPixels(bm->Target(), firstTop, dst, 0, rows, bm->Width);
    return rows;
}

int SetDIBits(HDC h, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    TGdiBitmap* bm = BitmapOf(bitmap);
    if (bm == nullptr || info == nullptr || bits == nullptr || !ValidHeader(info->bmiHeader))
        return 0;
    const BITMAPINFOHEADER& hdr = info->bmiHeader;
    const int height = hdr.biHeight < 0 ? -hdr.biHeight : hdr.biHeight;
    // `start` is checked against the DIB's height, not the bitmap's.
    if (start >= static_cast<UINT>(height))
        return 0;
    const int rows = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(height) - start));
    const std::vector<RGBQUAD> colors = DibColors(info, usage, DcOf(h));
    BITMAPINFOHEADER part = hdr;
    part.biHeight = hdr.biHeight < 0 ? -rows : rows;
    const TTarget src = DibTarget(part, colors, const_cast<void*>(bits));
    // The band is placed with the same mapping as in GetDIBits, using the DIB's height.
    const int firstTop = hdr.biHeight < 0 ? static_cast<int>(start) : height - static_cast<int>(start) - rows;
    // Only what overlaps the bitmap is stored.
    const int width = std::min(bm->Width, hdr.biWidth);
    int srcRow = 0;
    int dstRow = firstTop;
    int count = rows;
    if (dstRow < 0) {
        srcRow = -dstRow;
        count += dstRow;
        dstRow = 0;
    }
    count = std::min(count, bm->Height - dstRow);
    if (count > 0)
        CopyPixels(src, srcRow, bm->Target(), dstRow, count, width);
    // The band's row count is returned even when fewer rows were stored.
    return rows;
}

namespace {

// Wraps DIB bits in a temporary memory DC for the drawing calls below.
struct TDibSource {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The DC, which has the bitmap selected, is deleted before the bitmap.
    ~TDibSource()
    {
        if (dc != nullptr)
            DeleteDC(dc);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
    }
    bool Make(HDC reference, const void* bits, const BITMAPINFO* info, UINT usage)
    {
        if (info == nullptr || bits == nullptr || !ValidHeader(info->bmiHeader))
            return false;
        BITMAPINFOHEADER hdr = info->bmiHeader;
        const int height = hdr.biHeight < 0 ? -hdr.biHeight : hdr.biHeight;
        // The copy keeps the DIB's depth and orientation, so its bits can be copied verbatim.
        // Stride * Height bytes are read from `bits`.
        TGdiBitmap* b = NewBitmap(hdr.biWidth, height, hdr.biBitCount, hdr.biHeight < 0, true);
        if (b == nullptr)
            return false;
        // The bitmap is stored before the later steps, so the destructor frees it whatever happens
        // after.
        bitmap = b;
        if (hdr.biBitCount <= 8)
            b->Colors = DibColors(info, usage, DcOf(reference));
        std::memcpy(b->Bits, bits, static_cast<std::size_t>(b->Stride * b->Height));
        dc = CreateCompatibleDC(reference);
        SelectObject(dc, bitmap);
        return true;
    }
};

}  // namespace

int StretchDIBits(HDC h, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return 0;
    // On a recording DC, the call is stored first, with its own copy of the DIB, and then drawn
    // like any other call.
    TRecordScope rec(*dc);
    if (rec && bits != nullptr && info != nullptr && ValidHeader(info->bmiHeader)) {
        TGdiCall call = TRecordScope::Call(TGdiOp::StretchDIBits, {xDest, yDest, destWidth, destHeight, xSrc, ySrc,
                                                                   srcWidth, srcHeight, static_cast<LONG>(rop)});
        const LONG height = info->bmiHeader.biHeight;
        // The whole DIB, all of its rows, is captured.
        call.Bits = CaptureDib(*dc, bits, info, usage, height < 0 ? -height : height);
        rec.Put(std::move(call));
    }
    TDibSource src;
    if (!src.Make(h, bits, info, usage))
        return 0;
    // Source y is measured from the bottom of a bottom-up DIB.
    const int height = info->bmiHeader.biHeight;
    // In 64 bits: a metafile may hold any origin and height.
    const int top = height > 0 ? SaturateToInt32(std::int64_t{height} - ySrc - srcHeight) : ySrc;
    if (!StretchBlt(h, xDest, yDest, destWidth, destHeight, src.dc, xSrc, top, srcWidth, srcHeight, rop))
        return 0;
    // The answer is the DIB's own scan-line count, signed as its header gives it.
    return height;
}

int SetDIBitsToDevice(HDC h, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    TGdiDC* dc = DcOf(h);
    // Sizes that do not fit an int, and a request for zero lines, fail at once.
    if (dc == nullptr || info == nullptr || width > INT32_MAX || height > INT32_MAX || lines == 0 ||
        lines > INT32_MAX || !ValidHeader(info->bmiHeader))
        return 0;
    TRecordScope rec(*dc);
    if (rec && bits != nullptr) {
        TGdiCall call = TRecordScope::Call(TGdiOp::SetDIBitsToDevice,
                                           {xDest, yDest, static_cast<LONG>(width), static_cast<LONG>(height), xSrc,
                                            ySrc, static_cast<LONG>(startScan), static_cast<LONG>(lines)});
        // Only the `lines` rows the caller passed are captured.
        call.Bits = CaptureDib(*dc, bits, info, usage, static_cast<int>(lines));
        rec.Put(std::move(call));
    }
    // The bits hold only the scan lines [startScan, startScan + lines): they
    // form a DIB of `lines` rows, drawn like StretchDIBits at 1:1.
    const BITMAPINFOHEADER& hdr = info->bmiHeader;
    std::size_t tableBytes = 0;
    if (hdr.biBitCount <= 8) {
        const DWORD maxColors = 1u << hdr.biBitCount;
        const DWORD n = hdr.biClrUsed != 0 ? std::min(hdr.biClrUsed, maxColors) : maxColors;
        // This is the same table length as in DibColors, at 2 or 4 bytes per entry.
        tableBytes = n * (usage == DIB_PAL_COLORS ? 2u : 4u);
    }
    std::vector<std::uint8_t> block(hdr.biSize + tableBytes);
    // The header and table are copied from `info`, so it must hold them. The header is then
    // replaced by one whose height is `lines`, with the original sign.
    std::memcpy(block.data(), info, block.size());
    BITMAPINFOHEADER part = hdr;
    part.biHeight = hdr.biHeight < 0 ? -static_cast<LONG>(lines) : static_cast<LONG>(lines);
    std::memcpy(block.data(), &part, sizeof part);
    // ySrc is made relative to the band: ySrc 30 with startScan 20 draws from row 10 of the band.
    const int r = StretchDIBits(h, xDest, yDest, static_cast<int>(width), static_cast<int>(height), xSrc,
                                SaturateToInt32(std::int64_t{ySrc} - startScan), static_cast<int>(width),
                                static_cast<int>(height), bits, reinterpret_cast<const BITMAPINFO*>(block.data()),
                                usage, SRCCOPY);
    // On success the number of lines passed in is returned, not StretchDIBits' height.
    return r != 0 ? static_cast<int>(lines) : 0;
}

UINT GetDIBColorTable(HDC h, UINT start, UINT count, RGBQUAD* colors)
{
    const TGdiDC* dc = DcOf(h);
    const TGdiBitmap* bm = dc != nullptr ? dc->S.Bitmap.As<TGdiBitmap>() : nullptr;
    // Only a DIB section of at most 8 bpp selected into the DC has a table to read.
    if (bm == nullptr || !bm->Dib || bm->Bpp > 8 || colors == nullptr)
        return 0;
    const auto size = static_cast<UINT>(bm->Colors.size());
    if (start >= size)
        return 0;
    // The count is clamped to the table's end: 16 entries, start 10, count 10 gives 6.
    const UINT n = std::min(count, size - start);
    std::copy_n(bm->Colors.begin() + start, n, colors);
    return n;
}

UINT SetDIBColorTable(HDC h, UINT start, UINT count, const RGBQUAD* colors)
{
    const TGdiDC* dc = DcOf(h);
    TGdiBitmap* bm = dc != nullptr ? dc->S.Bitmap.As<TGdiBitmap>() : nullptr;
    if (bm == nullptr || !bm->Dib || bm->Bpp > 8 || colors == nullptr)
        return 0;
    const auto size = static_cast<UINT>(bm->Colors.size());
    if (start >= size)
        return 0;
    const UINT n = std::min(count, size - start);
    // The same clamp applies, so writes never grow the table.
    std::copy_n(colors, n, bm->Colors.begin() + start);
    return n;
}

BYTE* GetBitmapScanLine(HBITMAP bitmap, int y)
{
    const TGdiBitmap* bm = BitmapOf(bitmap);
    // `y` counts from the top whatever the bitmap's orientation.
    if (bm == nullptr || y < 0 || y >= bm->Height)
        return nullptr;
    return bm->Row(y);
}

long GetBitmapRowStep(HBITMAP bitmap)
{
    const TGdiBitmap* bm = BitmapOf(bitmap);
    if (bm == nullptr)
        return 0;
    // The byte step from row y to row y + 1 is negative for a bottom-up bitmap.
    return static_cast<long>(bm->TopDown ? bm->Stride : -bm->Stride);
}

// ===== DIBs for the recorder and the metafile reader =======================

namespace gdi {

bool UsableDibHeader(const BITMAPINFOHEADER& header)
{
    return ValidHeader(header);
}

std::size_t DibStride(int width, int bitsPerPixel)
{
    return static_cast<std::size_t>(StrideOf(width, bitsPerPixel));
}

bool UsableBits(const TGdiBits& bits, int rows)
{
    BITMAPINFOHEADER header;
    if (bits.Info.size() < sizeof header)
        return false;
    std::memcpy(&header, bits.Info.data(), sizeof header);
    // The header must be exactly 40 bytes, the layout CaptureDib writes.
    if (header.biSize != sizeof header || !ValidHeader(header))
        return false;
    std::size_t entries = 0;
    if (header.biBitCount <= 8) {
        const DWORD maxColors = 1u << header.biBitCount;
        entries = header.biClrUsed != 0 ? std::min(header.biClrUsed, maxColors) : maxColors;
    }
    // Info must also hold the colour table the header describes.
    if (bits.Info.size() < sizeof header + entries * sizeof(RGBQUAD))
        return false;
    const std::int64_t height = header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
    // A negative `rows` asks for the full height.
    const std::int64_t needed = rows < 0 ? height : rows;
    // Data must cover at least stride * rows bytes.
    return static_cast<std::int64_t>(bits.Data.size()) >= StrideOf(header.biWidth, header.biBitCount) * needed;
}

std::shared_ptr<const TGdiBits> CaptureDib(const TGdiDC& dc, const void* bits, const BITMAPINFO* info, UINT usage,
                                           int rows)
{
    // Nothing is captured for a bad header or a row count of zero or less.
    if (bits == nullptr || info == nullptr || !ValidHeader(info->bmiHeader) || rows <= 0)
        return nullptr;
    BITMAPINFOHEADER header = info->bmiHeader;
    const std::vector<RGBQUAD> colors = DibColors(info, usage, &dc);
    // One layout for every DIB kept: the 40-byte header, an RGB table,
    // BI_RGB (the drawing core reads BI_BITFIELDS as B, G, R, X anyway).
    header.biSize = sizeof header;
    header.biCompression = BI_RGB;
    // biClrUsed is set to the table's actual length, so UsableBits expects exactly that many
    // entries.
    header.biClrUsed = static_cast<DWORD>(colors.size());
    auto captured = std::make_shared<TGdiBits>();
    captured->Info.resize(sizeof header + colors.size() * sizeof(RGBQUAD));
    std::memcpy(captured->Info.data(), &header, sizeof header);
    if (!colors.empty())
        std::memcpy(captured->Info.data() + sizeof header, colors.data(), colors.size() * sizeof(RGBQUAD));
    const auto* data = static_cast<const std::uint8_t*>(bits);
    // Stride * rows bytes are copied from `bits`, so the caller must supply that many.
    captured->Data.assign(data, data + DibStride(header.biWidth, header.biBitCount) * static_cast<std::size_t>(rows));
    return captured;
}

}  // namespace gdi
