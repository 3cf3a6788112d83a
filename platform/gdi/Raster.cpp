// The rasteriser's building blocks: painters, clipping, lines, polygon fill,
// ellipse rows and wide strokes. See Raster.h for the contents.
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <utility>

namespace gdi {

namespace {

// Floor and ceiling of a / b for b > 0.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) noexcept
{
    // C++ division truncates towards zero, so a negative quotient with a remainder is one too high
    // and is lowered here: FloorDiv(-7, 2) gives q = -3 and remainder -1, so the result is -4.
    // Positive a already floors.
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
constexpr std::int64_t CeilDiv(std::int64_t a, std::int64_t b) noexcept
{
    // Truncation already rounds negative quotients up, so only positive ones with a remainder are
    // raised: CeilDiv(7, 2) = 4, while CeilDiv(-7, 2) stays -3.
    const std::int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

int ClampInt(std::int64_t v) noexcept
{
    // The range of plus or minus 2^30 leaves room in int, so one clamped value plus one, or the
    // difference of two clamped values, still fits.
    constexpr std::int64_t lim = 1LL << 30;
    return static_cast<int>(std::clamp(v, -lim, lim));
}

}  // namespace

// ===== 1. Target surfaces and pixel values =================================

int NearestColorIndex(const RGBQUAD* colors, int count, COLORREF color)
{
    // Linear search for the palette entry nearest in squared RGB distance. Ties keep the earliest
    // index, an exact match stops the search, and a count of zero or less returns index 0.
    int best = 0;
    // -1 means no entry has been measured yet, since real distances are never negative.
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        const long dr = static_cast<long>(colors[i].rgbRed) - GetRValue(color);
        const long dg = static_cast<long>(colors[i].rgbGreen) - GetGValue(color);
        const long db = static_cast<long>(colors[i].rgbBlue) - GetBValue(color);
        // Each channel difference is at most 255, so d is at most 3 * 65025 = 195075, well inside
        // long.
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

std::uint32_t ColorToPixel(const TTarget& target, COLORREF color)
{
    // Deep surfaces store 0x00RRGGBB, the byte order of DIB memory with blue lowest, while
    // COLORREF keeps red lowest. RGB(1, 2, 3) becomes pixel 0x010203.
    if (target.bpp >= 24)
        return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
               (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
    // Palette depths get the index of the nearest colour-table entry, not a colour.
    return static_cast<std::uint32_t>(NearestColorIndex(target.colors, target.colorCount, color));
}

COLORREF PixelToColor(const TTarget& target, std::uint32_t pixel)
{
    if (target.bpp >= 24)
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    // Indexes past the colour table map to black rather than reading beyond it.
    if (static_cast<int>(pixel) >= target.colorCount)
        return 0;
    const RGBQUAD& q = target.colors[pixel];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

std::uint32_t ReadPixel(const TTarget& target, int x, int y)
{
    // Neither x nor y is range-checked here: the caller must pass a pixel inside the target.
    const std::uint8_t* row = target.Row(y);
    switch (target.bpp) {
    case 32: {
        std::uint32_t v;
        // memcpy reads a possibly unaligned 32-bit pixel without breaking aliasing rules.
        std::memcpy(&v, row + 4 * static_cast<std::ptrdiff_t>(x), 4);
        return v;
    }
    case 24: {
        const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
        // The three stored bytes are blue, green, red, so the value matches the 32-bit layout
        // without its top byte.
        return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    }
    case 8: return row[x];
    // Two pixels per byte with the even x in the high nibble: x = 3 reads the low nibble of byte
    // 1.
    case 4: return (row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 0x0F;
    // Every other depth is read as 1 bpp, with the leftmost pixel in bit 7.
    default: return (row[x >> 3] >> (7 - (x & 7))) & 0x01;
    }
}

// Uses the same layouts as ReadPixel. Sub-byte depths read, modify and write the byte so that the
// neighbouring pixels sharing it keep their values.
void WritePixel(const TTarget& target, int x, int y, std::uint32_t pixel)
{
    std::uint8_t* row = target.Row(y);
    switch (target.bpp) {
    // The 32-bit store writes all four bytes, including whatever the top byte of pixel holds.
    case 32: std::memcpy(row + 4 * static_cast<std::ptrdiff_t>(x), &pixel, 4); return;
    case 24: {
        std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
        p[0] = static_cast<std::uint8_t>(pixel);
        p[1] = static_cast<std::uint8_t>(pixel >> 8);
        p[2] = static_cast<std::uint8_t>(pixel >> 16);
        return;
    }
    case 8: row[x] = static_cast<std::uint8_t>(pixel); return;
    case 4: {
        std::uint8_t& b = row[x >> 1];
        if ((x & 1) != 0)
            b = static_cast<std::uint8_t>((b & 0xF0) | (pixel & 0x0F));
        else
            b = static_cast<std::uint8_t>((b & 0x0F) | ((pixel & 0x0F) << 4));
        return;
    }
    default: {
        std::uint8_t& b = row[x >> 3];
        const int bit = 7 - (x & 7);
        // Example: x = 10 lands in byte 1, bit 7 - 2 = 5; only that bit is replaced.
        b = static_cast<std::uint8_t>((b & ~(1 << bit)) | ((pixel & 1) << bit));
        return;
    }
    }
}

// ===== 2. Painters =========================================================

namespace {

// Each of the sixteen binary raster operations becomes a single expression at compile time, with d
// the destination and p the pen. The final else is reached only by R2_WHITE among 1 to 16, since
// the other fifteen are listed. Results use all 32 bits: FillIndexed masks them to the depth, and
// the 24-bit stores keep only the low three bytes.
template <int R>
inline std::uint32_t Rop2(std::uint32_t d, std::uint32_t p) noexcept
{
    if constexpr (R == R2_BLACK)
        return 0;
    else if constexpr (R == R2_NOTMERGEPEN)
        return ~(p | d);
    else if constexpr (R == R2_MASKNOTPEN)
        return ~p & d;
    else if constexpr (R == R2_NOTCOPYPEN)
        return ~p;
    else if constexpr (R == R2_MASKPENNOT)
        return p & ~d;
    else if constexpr (R == R2_NOT)
        return ~d;
    else if constexpr (R == R2_XORPEN)
        return p ^ d;
    else if constexpr (R == R2_NOTMASKPEN)
        return ~(p & d);
    else if constexpr (R == R2_MASKPEN)
        return p & d;
    else if constexpr (R == R2_NOTXORPEN)
        return ~(p ^ d);
    else if constexpr (R == R2_NOP)
        return d;
    else if constexpr (R == R2_MERGENOTPEN)
        return ~p | d;
    else if constexpr (R == R2_COPYPEN)
        return p;
    else if constexpr (R == R2_MERGEPENNOT)
        return p | ~d;
    else if constexpr (R == R2_MERGEPEN)
        return p | d;
    else
        return 0xFFFFFFFFu;
}

// Whether an operation reads the destination (only those need a load).
constexpr bool ReadsDestination(int r) noexcept
{
    // These four results do not depend on d, so their fills skip loading the destination and can
    // use bulk stores.
    return r != R2_BLACK && r != R2_NOTCOPYPEN && r != R2_COPYPEN && r != R2_WHITE;
}

template <int R, bool Pat>
void Fill32(const TPainter& p, int y, int x0, int x1)
{
    // Fills the half-open run [x0, x1) of row y on a 32-bit surface, with the range already
    // clipped by the caller.
    auto* row = reinterpret_cast<std::uint32_t*>(p.target->Row(y));
    if constexpr (!Pat) {
        const std::uint32_t v = p.pixel;
        if constexpr (!ReadsDestination(R)) {
            // The value is computed once, with a dummy destination of 0, and the run is filled
            // with it.
            std::fill(row + x0, row + x1, Rop2<R>(0, v));
        } else if constexpr (R != R2_NOP) {
            // R2_NOP compiles to nothing; the other destination-reading operations combine each
            // pixel in turn.
            for (int x = x0; x < x1; ++x)
                row[x] = Rop2<R>(row[x], v);
        }
    } else {
        const TPattern& pat = *p.pattern;
        // The double modulo keeps the pattern row non-negative when y lies before the phase: y -
        // phaseY = -3 with height 8 gives (-3 + 8) % 8 = 5.
        const int py = ((y - p.phaseY) % pat.height + pat.height) % pat.height;
        const std::uint32_t* src = pat.pixels.data() + static_cast<std::ptrdiff_t>(py) * pat.width;
        // A non-empty transparent mask has one byte per pattern pixel, laid out like pixels; a
        // nonzero byte leaves that destination pixel untouched.
        const std::uint8_t* skip =
            pat.transparent.empty() ? nullptr : pat.transparent.data() + static_cast<std::ptrdiff_t>(py) * pat.width;
        // The start column is reduced once and then wrapped by comparison, so the loop needs no
        // modulo per pixel.
        int px = static_cast<int>(((x0 - p.phaseX) % pat.width + pat.width) % pat.width);
        for (int x = x0; x < x1; ++x) {
            if (skip == nullptr || skip[px] == 0)
                row[x] = Rop2<R>(row[x], src[px]);
            if (++px == pat.width)
                px = 0;
        }
    }
}

// One 24-bit pixel under the operation.
template <int R>
inline void Put24(std::uint8_t* q, std::uint32_t v)
{
    // For operations that ignore the destination, d stays 0 and the three byte loads are skipped.
    std::uint32_t d = 0;
    if constexpr (ReadsDestination(R))
        d = q[0] | (q[1] << 8) | (static_cast<std::uint32_t>(q[2]) << 16);
    const std::uint32_t r = Rop2<R>(d, v);
    q[0] = static_cast<std::uint8_t>(r);
    q[1] = static_cast<std::uint8_t>(r >> 8);
    q[2] = static_cast<std::uint8_t>(r >> 16);
}

// Writes w pixels of value r from q on, four pixels a store.
inline void Solid24(std::uint8_t* q, int w, std::uint32_t r)
{
    // Twelve bytes hold exactly four 3-byte pixels, so back-to-back copies keep the blue, green,
    // red cadence across the whole run.
    std::uint8_t four[12];
    for (int i = 0; i < 12; i += 3) {
        four[i] = static_cast<std::uint8_t>(r);
        four[i + 1] = static_cast<std::uint8_t>(r >> 8);
        four[i + 2] = static_cast<std::uint8_t>(r >> 16);
    }
    int i = 0;
    // Example: w = 10 takes two 12-byte copies for 8 pixels, and the tail copies 6 bytes for the
    // last 2.
    for (; i + 4 <= w; i += 4, q += 12)
        std::memcpy(q, four, 12);
    if (i < w)
        std::memcpy(q, four, static_cast<std::size_t>(3 * (w - i)));
}

template <int R, bool Pat>
void Fill24(const TPainter& p, int y, int x0, int x1)
{
    std::uint8_t* q = p.target->Row(y) + 3 * static_cast<std::ptrdiff_t>(x0);
    if constexpr (!Pat && !ReadsDestination(R)) {
        // Only solid runs of at least 8 pixels take the four-pixel path; shorter ones fall through
        // to the per-pixel loop below.
        if (x1 - x0 >= 8) {
            Solid24(q, x1 - x0, Rop2<R>(0, p.pixel));
            return;
        }
    }
    // For solid painters pat may be null; it is read only inside the Pat branches.
    const TPattern* pat = p.pattern;
    int px = 0;
    const std::uint32_t* src = nullptr;
    const std::uint8_t* skip = nullptr;
    if constexpr (Pat) {
        const int py = static_cast<int>(((y - p.phaseY) % pat->height + pat->height) % pat->height);
        src = pat->pixels.data() + static_cast<std::ptrdiff_t>(py) * pat->width;
        skip =
            pat->transparent.empty() ? nullptr : pat->transparent.data() + static_cast<std::ptrdiff_t>(py) * pat->width;
        px = ((x0 - p.phaseX) % pat->width + pat->width) % pat->width;
    }
    // Held in a local: the byte stores below could alias the painter.
    const std::uint32_t solid = p.pixel;
    for (int x = x0; x < x1; ++x, q += 3) {
        std::uint32_t v = solid;
        if constexpr (Pat) {
            v = src[px];
            // The pattern column advances even over transparent pixels, so the pattern stays tied
            // to x.
            const bool skipped = skip != nullptr && skip[px] != 0;
            if (++px == pat->width)
                px = 0;
            if (skipped)
                continue;
        }
        Put24<R>(q, v);
    }
}

// Palette surfaces: the operation works on colour-table indexes, as on a
// palette device.
void FillIndexed(const TPainter& p, int y, int x0, int x1)
{
    // One routine serves every palette depth: the operation is chosen at run time by ApplyRop2,
    // and every pixel is read, combined and written, even for operations that ignore the
    // destination.
    const TTarget& t = *p.target;
    // Masks results to the depth. At 4 bpp the mask is 0x0F, so R2_NOTCOPYPEN on index 3 gives ~3
    // & 0x0F = 12.
    const std::uint32_t mask = (1u << t.bpp) - 1;
    for (int x = x0; x < x1; ++x) {
        std::uint32_t v = p.pixel;
        if (p.pattern != nullptr) {
            const TPattern& pat = *p.pattern;
            // Unlike the deep-surface routines, the pattern position is worked out afresh for each
            // pixel.
            const int px = ((x - p.phaseX) % pat.width + pat.width) % pat.width;
            const int py = ((y - p.phaseY) % pat.height + pat.height) % pat.height;
            const std::size_t i =
                static_cast<std::size_t>(py) * static_cast<std::size_t>(pat.width) + static_cast<std::size_t>(px);
            if (!pat.transparent.empty() && pat.transparent[i] != 0)
                continue;
            v = pat.pixels[i];
        }
        WritePixel(t, x, y, ApplyRop2(p.rop2, ReadPixel(t, x, y), v) & mask);
    }
}

using TFillFn = void (*)(const TPainter&, int, int, int);
using TBlockFn = void (*)(const TPainter&, int, int, int, int);

template <int R, bool Pat>
void Block32(const TPainter& p, int x0, int y0, int x1, int y1)
{
    // Fills the rectangle [x0, x1) x [y0, y1), which the caller has already clipped.
    if constexpr (R == R2_COPYPEN && !Pat) {
        // Solid blocks go to pixman's vectorised fill, which walks rows in
        // memory order: start from whichever end of the block comes first.
        const std::ptrdiff_t pitch = p.target->pitch;
        // pixman_fill takes its stride in 32-bit words, so only pitches divisible by 4 qualify.
        // For a bottom-up surface (negative pitch) the lowest address is row y1 - 1, and the
        // stride is the pitch's magnitude.
        if (pitch % 4 == 0) {
            std::uint8_t* first = p.target->Row(pitch > 0 ? y0 : y1 - 1);
            const std::ptrdiff_t stride = (pitch > 0 ? pitch : -pitch) / 4;
            // If the stride does not fit an int, or pixman reports failure by returning 0, the
            // block falls back to the row-by-row loop below.
            if (stride <= INT32_MAX && pixman_fill(reinterpret_cast<std::uint32_t*>(first), static_cast<int>(stride),
                                                   32, x0, 0, x1 - x0, y1 - y0, p.pixel) != 0)
                return;
        }
    }
    for (int y = y0; y < y1; ++y)
        Fill32<R, Pat>(p, y, x0, x1);
}

template <int R, bool Pat>
void Block24(const TPainter& p, int x0, int y0, int x1, int y1)
{
    if constexpr (!Pat) {
        // Everything read once: a byte store could alias the painter, and
        // blocks are often a pixel wide (the upright sides of thin figures).
        const std::uint32_t v = p.pixel;
        const std::ptrdiff_t pitch = p.target->pitch;
        const int w = x1 - x0;
        std::uint8_t* first = p.target->Row(y0) + 3 * static_cast<std::ptrdiff_t>(x0);
        if constexpr (!ReadsDestination(R)) {
            // The y0 < y1 test matters: without it an empty block would still have its first row
            // written by Solid24.
            if (w >= 8 && y0 < y1) {
                // Wide: the first row four pixels a store, the others copies of it.
                Solid24(first, w, Rop2<R>(0, v));
                const auto bytes = static_cast<std::size_t>(3 * w);
                // Adding pitch moves to the next row in either memory direction, since pitch is
                // negative on bottom-up surfaces.
                std::uint8_t* row = first + pitch;
                for (int y = y0 + 1; y < y1; ++y, row += pitch)
                    std::memcpy(row, first, bytes);
                return;
            }
        }
        // Narrow blocks and destination-reading operations go pixel by pixel with the value held
        // in v.
        for (int y = y0; y < y1; ++y, first += pitch) {
            std::uint8_t* q = first;
            for (int i = 0; i < w; ++i, q += 3)
                Put24<R>(q, v);
        }
    } else {
        for (int y = y0; y < y1; ++y)
            Fill24<R, Pat>(p, y, x0, x1);
    }
}

void BlockIndexed(const TPainter& p, int x0, int y0, int x1, int y1)
{
    // Palette blocks are just rows of FillIndexed.
    for (int y = y0; y < y1; ++y)
        FillIndexed(p, y, x0, x1);
}

using TSpansFn = void (*)(const TPainter&, const TSpan*, std::size_t);

// A batch of spans with the row painter inlined: thin figures give many
// spans of a pixel or two, where a call per span would cost more than the
// pixels.
template <TFillFn Fill>
void SpansWith(const TPainter& p, const TSpan* s, std::size_t n)
{
    // Each span is a half-open [x0, x1) on row y, already clipped.
    for (std::size_t i = 0; i < n; ++i)
        Fill(p, s[i].y, s[i].x0, s[i].x1);
}

// The painter's routines for one raster operation, pattern or not, and depth.
struct TKernels {
    // Paints one clipped span of a row.
    TFillFn fill;
    // Paints a clipped rectangle.
    TBlockFn block;
    // Paints a batch of clipped spans.
    TSpansFn spans;
};

template <int R, bool Pat, bool Is24>
constexpr TKernels KernelsOf()
{
    // Both depths get the same three shapes, with the row painter baked into the batch routine as
    // a template argument.
    if constexpr (Is24)
        return TKernels{&Fill24<R, Pat>, &Block24<R, Pat>, &SpansWith<&Fill24<R, Pat>>};
    else
        return TKernels{&Fill32<R, Pat>, &Block32<R, Pat>, &SpansWith<&Fill32<R, Pat>>};
}

template <std::size_t... I>
constexpr std::array<TKernels, 64> MakeKernelTable(std::index_sequence<I...>)
{
    // Index: (bpp is 24 ? 32 : 0) + (pattern ? 16 : 0) + rop - 1.
    return {{KernelsOf<static_cast<int>(I % 16) + 1, (I & 16) != 0, (I >= 32)>()...}};
}
// All 64 combinations are instantiated and the table is built at compile time.
constexpr std::array<TKernels, 64> kKernels = MakeKernelTable(std::make_index_sequence<64>());

}  // namespace

std::uint32_t ApplyRop2(int rop2, std::uint32_t d, std::uint32_t p) noexcept
{
    // Run-time form of Rop2 for the palette path. R2_NOP returns d directly, and any code outside
    // the sixteen operations copies the pen.
    switch (rop2) {
    case R2_BLACK: return Rop2<R2_BLACK>(d, p);
    case R2_NOTMERGEPEN: return Rop2<R2_NOTMERGEPEN>(d, p);
    case R2_MASKNOTPEN: return Rop2<R2_MASKNOTPEN>(d, p);
    case R2_NOTCOPYPEN: return Rop2<R2_NOTCOPYPEN>(d, p);
    case R2_MASKPENNOT: return Rop2<R2_MASKPENNOT>(d, p);
    case R2_NOT: return Rop2<R2_NOT>(d, p);
    case R2_XORPEN: return Rop2<R2_XORPEN>(d, p);
    case R2_NOTMASKPEN: return Rop2<R2_NOTMASKPEN>(d, p);
    case R2_MASKPEN: return Rop2<R2_MASKPEN>(d, p);
    case R2_NOTXORPEN: return Rop2<R2_NOTXORPEN>(d, p);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return Rop2<R2_MERGENOTPEN>(d, p);
    case R2_MERGEPENNOT: return Rop2<R2_MERGEPENNOT>(d, p);
    case R2_MERGEPEN: return Rop2<R2_MERGEPEN>(d, p);
    case R2_WHITE: return Rop2<R2_WHITE>(d, p);
    default: return p;
    }
}

TPainter::TPainter(const TTarget& t, std::uint32_t value, int rop) : target(&t), pixel(value), rop2(rop)
{
    // Kernels are chosen once, here, rather than on each fill.
    Choose();
}

// This pattern form does not set pixel; its fills take their values from the pattern.
TPainter::TPainter(const TTarget& t, const TPattern* pat, int px, int py, int rop)
    : target(&t), pattern(pat), phaseX(px), phaseY(py), rop2(rop)
{
    Choose();
}

void TPainter::Choose()
{
    // Out-of-range codes become R2_COPYPEN, which keeps the table index within the sixteen
    // operations of each group.
    if (rop2 < 1 || rop2 > 16)
        rop2 = R2_COPYPEN;
    // R2_NOP and empty patterns get routines that do nothing; an empty pattern would otherwise
    // make the fill routines take a modulo by zero.
    if (rop2 == R2_NOP || (pattern != nullptr && (pattern->width <= 0 || pattern->height <= 0))) {
        fill_ = &NoFill;
        block_ = &NoBlock;
        spans_ = &NoSpans;
        return;
    }
    if (target->bpp == 32 || target->bpp == 24) {
        // Example: 24 bpp, a pattern and R2_XORPEN (7) give index 32 + 16 + 6 = 54.
        const auto index =
            static_cast<std::size_t>((target->bpp == 24 ? 32 : 0) + (pattern != nullptr ? 16 : 0) + rop2 - 1);
        fill_ = kKernels[index].fill;
        block_ = kKernels[index].block;
        spans_ = kKernels[index].spans;
    } else {
        // Every depth other than 32 and 24 goes through the indexed routines.
        fill_ = &FillIndexed;
        block_ = &BlockIndexed;
        spans_ = &SpansWith<&FillIndexed>;
    }
}

// ===== 3. Clipping =========================================================

TClip::TClip(const pixman_region32_t* region)
{
    // pixman_region32_rectangles returns a pointer into the region's own storage, so the region
    // must outlive this clip and stay unchanged while it is used.
    boxes_ = pixman_region32_rectangles(region, &count_);
    // extents_ is set only for a non-empty region and otherwise keeps its default.
    if (count_ > 0)
        extents_ = *pixman_region32_extents(region);
}

int TClip::FirstBoxOfRow(int y) const
{
    // Rows are mostly visited in order, so try the last band and its
    // successor before searching.
    if (lastBand_ < count_ && boxes_[lastBand_].y1 <= y && y < boxes_[lastBand_].y2)
        return lastBand_;
    // pixman keeps the boxes in bands sorted by y, and boxes of one band share y1 and y2, so "y2
    // <= y" is false from some index on. The search finds the first box whose band ends below y,
    // or count_ when no band does.
    int lo = 0;
    int hi = count_;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (boxes_[mid].y2 <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lastBand_ is updated even though the method is const, so the result of the next call can
    // come from this cache.
    lastBand_ = lo;
    return lo;
}

void TSpanSink::Column(int x, int from, int to)
{
    if (!painter_.Paints())
        return;
    // Accepts the end rows in either order, and the + 1 turns the inclusive last row into the
    // exclusive bottom of a one-pixel-wide block.
    clip_.Rect(x, std::min(from, to), x + 1, std::max(from, to) + 1,
               [this](int x0, int y0, int x1, int y1) { painter_.FillBlock(x0, y0, x1, y1); });
}

void TSpanSink::Rows(int y0, int y1, const std::pair<int, int>* xs, std::size_t n)
{
    if (!painter_.Paints())
        return;
    // Each pair is the same horizontal extent repeated over rows [y0, y1), so it is clipped and
    // painted as one rectangle rather than row by row.
    for (std::size_t i = 0; i < n; ++i)
        clip_.Rect(xs[i].first, y0, xs[i].second, y1,
                   [this](int a, int t, int b, int u) { painter_.FillBlock(a, t, b, u); });
}

void TSpanSink::Spans(const TSpan* spans, std::size_t n)
{
    if (!painter_.Paints())
        return;
    // Visible pieces collect on the stack and go to the painter 256 at a time; one input span may
    // split into several pieces across clip boxes.
    constexpr std::size_t kBatch = 256;
    TSpan visible[kBatch];
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i)
        clip_.Span(spans[i].y, spans[i].x0, spans[i].x1, [&](int y, int a, int b) {
            visible[k++] = TSpan{y, a, b};
            // The batch is handed over as soon as it fills, before the next piece arrives.
            if (k == kBatch) {
                painter_.FillSpans(visible, k);
                k = 0;
            }
        });
    if (k != 0)
        painter_.FillSpans(visible, k);
}

bool TClip::Contains(int x, int y) const
{
    // No clip box reaches the last int (they lie inside surfaces).
    if (x == std::numeric_limits<int>::max())
        return false;
    bool found = false;
    Span(y, x, x + 1, [&found](int, int, int) { found = true; });
    return found;
}

// ===== 4. Cosmetic lines ===================================================

namespace {

// Holds spans and passes them on in batches, in their order. A producer
// whose spans never cover a pixel twice (a line, one fill) may hold them to
// its end: nothing reads the surface in between.
class TSpanBatch {
public:
    // Holds a reference to out, which must outlive the batch. The destructor flushes, so spans
    // still held reach out when the batch leaves scope.
    explicit TSpanBatch(ISpanOut& out) : out_(out) {}
    ~TSpanBatch() { Flush(); }
    TSpanBatch(const TSpanBatch&) = delete;
    TSpanBatch& operator=(const TSpanBatch&) = delete;
    void Add(int y, int x0, int x1)
    {
        // A full buffer is passed on before the new span is stored, which keeps the spans in the
        // order they were added.
        if (n_ == kSize)
            Flush();
        spans_[n_++] = TSpan{y, x0, x1};
    }
    void Flush()
    {
        if (n_ != 0)
            out_.Spans(spans_, n_);
        n_ = 0;
    }

private:
    static constexpr std::size_t kSize = 128;
    ISpanOut& out_;
    std::size_t n_ = 0;
    TSpan spans_[kSize];
};

}  // namespace

namespace {

// Gathers the pixels of a line into horizontal runs before passing them on.
class TRunBuffer {
public:
    explicit TRunBuffer(ISpanOut& out) : out_(out) {}
    ~TRunBuffer() { Flush(); }
    TRunBuffer(const TRunBuffer&) = delete;
    TRunBuffer& operator=(const TRunBuffer&) = delete;
    void Add(int x, int y)
    {
        // Extends the open run when the pixel is on the same row and touches either end. Pixels
        // (5,2), (6,2), (7,2) give row 2, [5, 8), and a later (4,2) widens it to [4, 8); any other
        // pixel closes the run and starts a new one.
        if (open_ && y == y_ && (x == x1_ || x == x0_ - 1)) {
            if (x == x1_)
                ++x1_;
            else
                --x0_;
            return;
        }
        Close();
        open_ = true;
        y_ = y;
        x0_ = x;
        x1_ = x + 1;
    }
    // Emits the open run and then flushes the batch. Calling it again later, as the destructor
    // does, emits nothing new.
    void Flush()
    {
        if (open_)
            out_.Add(y_, x0_, x1_);
        open_ = false;
        out_.Flush();
    }

private:
    // Unlike Flush, this passes the run to the batch without pushing the batch on to its output.
    void Close()
    {
        if (open_)
            out_.Add(y_, x0_, x1_);
        open_ = false;
    }
    TSpanBatch out_;
    bool open_ = false;
    int y_ = 0;
    int x0_ = 0;
    int x1_ = 0;
};

}  // namespace

namespace {

// Below this every product of the line's set-up fits in 64 bits.
constexpr std::int64_t kLineSmall = std::int64_t{1} << 30;

// The minor offset m of step iLo and its remainder e; T is wide enough for
// 2 * A * iLo.
template <class T>
void LineStart(std::int64_t A, std::int64_t D, std::int64_t iLo, std::int64_t twoD, int sv, std::int64_t& m,
               std::int64_t& e)
{
    // num = 2 A iLo - D for upward lines, giving m = ceil(num / 2D), and + D for downward ones,
    // giving m = floor. Example: A = 1, D = 4, iLo = 2 upward gives num = 0, so m = 0 and e = 0;
    // the first step raises e to 2 >= 1, so step 3 gets m = 1, matching 3/4 rounded.
    const T num = static_cast<T>(2) * A * iLo + (sv > 0 ? -D : D);
    T q = num / twoD;
    // Integer division truncates, so a positive num with a remainder is raised to its ceiling.
    if (sv > 0 && num % twoD != 0 && num > 0)
        ++q;  // ceiling
    // A negative num with a remainder is lowered to its floor.
    if (sv < 0 && num % twoD != 0 && num < 0)
        --q;  // floor
    m = static_cast<std::int64_t>(q);
    // Upward lines keep e in (-2D, 0]; downward ones are shifted by a further -2D into [-2D, 0).
    // The update loop adds 2A per step and steps m when e reaches the threshold.
    e = static_cast<std::int64_t>(num - static_cast<T>(twoD) * q) - (sv > 0 ? 0 : twoD);
}

}  // namespace

void RasterLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool includeLast,
                const pixman_box32_t& bounds, TLineStyle* style, ISpanOut& on, ISpanOut* off)
{
    // Draws the line pixel by pixel along its major axis. Steps outside bounds on that axis are
    // cut off arithmetically, and the minor axis is tested per pixel. Pixels where the style is on
    // go to on in merged runs; pixels where it is off go to off one by one.
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    // A 45-degree line counts as x-major.
    const bool xMajor = adx >= ady;
    // Major axis u, minor axis v.
    const std::int64_t u0 = xMajor ? x0 : y0;
    const std::int64_t v0 = xMajor ? y0 : x0;
    const int su = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sv = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t D = xMajor ? adx : ady;
    const std::int64_t A = xMajor ? ady : adx;
    // The end pixel is drawn only when includeLast is set, so a zero-length line draws one pixel
    // with it and nothing without it.
    const std::int64_t steps = D + (includeLast ? 1 : 0);
    // A solid style is dropped so the faster paths apply. This also skips the style position
    // update at the end.
    if (style != nullptr && style->Solid())
        style = nullptr;
    if (steps == 0)
        return;

    const std::int64_t uLo = xMajor ? bounds.x1 : bounds.y1;
    const std::int64_t uHi = xMajor ? bounds.x2 : bounds.y2;
    const std::int64_t vLo = xMajor ? bounds.y1 : bounds.x1;
    const std::int64_t vHi = xMajor ? bounds.y2 : bounds.x2;
    // [iLo, iHi) are the step indexes whose major coordinate lies in [uLo, uHi). Example: su > 0,
    // u0 = -5, bounds 0 to 100 and 20 steps give iLo = 5 and iHi = min(105, 20) = 20.
    std::int64_t iLo = su > 0 ? uLo - u0 : u0 - (uHi - 1);
    std::int64_t iHi = su > 0 ? uHi - u0 : u0 - uLo + 1;
    iLo = std::max<std::int64_t>(iLo, 0);
    iHi = std::min(iHi, steps);

    TRunBuffer onRuns(on);
    if (iLo < iHi) {
        // The minor offset m(i) rounds the ideal A*i/D to the nearest integer,
        // ties towards the smaller coordinate: upwards-running lines round
        // half down (ceil((2Ai - D) / 2D)), downwards-running ones half up in
        // magnitude (floor((2Ai + D) / 2D)). e tracks the remainder so that m
        // grows when e reaches the threshold.
        const std::int64_t twoD = 2 * (D == 0 ? 1 : D);
        std::int64_t m;
        std::int64_t e;
        const int threshold = sv > 0 ? 1 : 0;
        if (D == 0) {
            m = 0;
            // With A = 0 and e = -2, e never reaches the threshold, so m stays 0.
            e = -twoD;
        } else if (A < kLineSmall && iLo < kLineSmall && D < kLineSmall) {
            LineStart<std::int64_t>(A, D, iLo, twoD, sv, m, e);
        } else {
            // In 128 bits: far-away end points make 2 * A * i exceed 64.
            LineStart<__int128>(A, D, iLo, twoD, sv, m, e);
        }
        // dx is zero and the line is not x-major, so it is a vertical line. It goes out as one
        // column from the first to the last in-bounds step, and the per-pixel loop is skipped by
        // emptying its range.
        if (A == 0 && !xMajor && style == nullptr) {
            // Upright and solid: one column of pixels.
            if (v0 >= vLo && v0 < vHi)
                on.Column(static_cast<int>(v0), static_cast<int>(u0 + su * iLo), static_cast<int>(u0 + su * (iHi - 1)));
            iHi = iLo;
        }
        for (std::int64_t i = iLo; i < iHi; ++i) {
            const std::int64_t u = u0 + su * i;
            const std::int64_t v = v0 + sv * m;
            // The minor coordinate only moves in the direction sv, so once it passes the far
            // window edge no later pixel can be inside.
            const bool beyond = sv > 0 ? v >= vHi : v < vLo;
            if (beyond)
                break;
            // Pixels still before the near edge are skipped, but the error term still advances for
            // them.
            if (v >= vLo && v < vHi) {
                const int px = static_cast<int>(xMajor ? u : v);
                const int py = static_cast<int>(xMajor ? v : u);
                // The dash decision uses the step index i, so it is the same whether or not
                // earlier steps were clipped away.
                if (style == nullptr || style->On(i)) {
                    onRuns.Add(px, py);
                } else if (off != nullptr) {
                    off->Span(py, px, px + 1);
                }
            }
            // The error grows by 2A per major step; on reaching the threshold, m moves one pixel
            // and e drops by 2D.
            e += 2 * A;
            if (e >= threshold) {
                ++m;
                e -= twoD;
            }
        }
    }
    onRuns.Flush();
    // The style advances by the full major length D, whatever was clipped or whether the last
    // pixel was drawn, so the next segment continues the dash pattern.
    if (style != nullptr)
        style->position += D;
}

// ===== 5. Polygon filling ==================================================

TFixPoint ToFix(double x, double y) noexcept
{
    // Scales to kFixOne units per pixel and rounds to nearest: 2.53 becomes 40.48, then 40. NaN
    // maps to 0, and values are clamped to 2^26 fixed units either way before conversion.
    auto conv = [](double v) {
        constexpr double lim = static_cast<double>(1 << 26);
        if (std::isnan(v))
            return 0;
        v = std::clamp(v * kFixOne, -lim, lim);
        return static_cast<std::int32_t>(std::lround(v));
    };
    return TFixPoint{conv(x), conv(y)};
}

namespace {

struct TEdge {
    // The edge covers rows [rowStart, rowEnd), already limited to the fill window.
    std::int64_t rowStart;
    std::int64_t rowEnd;
    // +1 when the contour runs down (increasing y), -1 when it runs up; the winding rule sums
    // these.
    int dir;
    // Crossing threshold as q + (r > 0) with num = q * den + r.
    std::int64_t q;
    std::int64_t r;
    std::int64_t den;
    // The per-row change of num split the same way: q gains stepQ and r gains stepR, plus a carry.
    std::int64_t stepQ;
    std::int64_t stepR;
    // The upper endpoint and the extent to the lower one, in fixed units; dy is always positive.
    std::int64_t x0, y0, dx, dy;
};

struct TCrossing {
    // The first pixel column whose centre lies at or right of the edge on this row.
    std::int64_t x;
    int dir;
};

}  // namespace

namespace {

// The edges of one closed contour that cross rows [rowTop, rowBottom).
void AddEdges(const TFixPoint* contour, std::size_t n, int rowTop, int rowBottom, std::vector<TEdge>& edges)
{
    // A contour of fewer than two points has no edges; otherwise its last point joins back to its
    // first.
    if (n < 2)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        TFixPoint a = contour[i];
        TFixPoint b = contour[i + 1 < n ? i + 1 : 0];
        // A horizontal edge crosses no sample line, and skipping it also keeps dy and den nonzero.
        if (a.y == b.y)
            continue;
        int dir = 1;
        if (a.y > b.y) {
            std::swap(a, b);
            dir = -1;
        }
        TEdge e{};
        e.dir = dir;
        e.x0 = a.x;
        e.y0 = a.y;
        e.dx = static_cast<std::int64_t>(b.x) - a.x;
        e.dy = static_cast<std::int64_t>(b.y) - a.y;
        // Rows whose sample line 16 * row + 8 lies in [y0, y1).
        e.rowStart = CeilDiv(static_cast<std::int64_t>(a.y) - 8, kFixOne);
        e.rowEnd = CeilDiv(static_cast<std::int64_t>(b.y) - 8, kFixOne);
        e.rowStart = std::max<std::int64_t>(e.rowStart, rowTop);
        e.rowEnd = std::min<std::int64_t>(e.rowEnd, rowBottom);
        if (e.rowStart >= e.rowEnd)
            continue;
        // den is positive because the endpoints were ordered by y.
        e.den = kFixOne * e.dy;
        edges.push_back(e);
    }
}

// The lists a fill works in, kept between fills so that filling small
// figures does not allocate; a fill started while one runs gets its own.
struct TFillLists {
    std::vector<TEdge> edges;
    std::vector<TEdge*> active;
    std::vector<TCrossing> crossings;
    std::vector<std::pair<int, int>> rowSpans;
    // Set while a lease holds these lists.
    bool busy = false;
};

class TFillListsLease {
public:
    // Takes the thread's shared lists unless a lease already holds them, as in a fill started from
    // an output callback; that nested fill uses the lease's own lists and leaves the outer fill's
    // alone. Only edges is cleared here; FillEdges clears the others before use.
    TFillListsLease() : lists_(shared_.busy ? own_ : shared_)
    {
        lists_.busy = true;
        lists_.edges.clear();
    }
    ~TFillListsLease() { lists_.busy = false; }
    TFillListsLease(const TFillListsLease&) = delete;
    TFillListsLease& operator=(const TFillListsLease&) = delete;
    TFillLists& operator*() const { return lists_; }

private:
    // thread_local, so each thread keeps its own shared lists.
    static thread_local TFillLists shared_;
    TFillLists own_;
    TFillLists& lists_;
};

thread_local TFillLists TFillListsLease::shared_;

void FillEdges(TFillLists& lists, int fillMode, ISpanOut& out);

}  // namespace

void FillContours(const std::vector<std::vector<TFixPoint>>& contours, int fillMode, int rowTop, int rowBottom,
                  ISpanOut& out)
{
    // Edges of every contour go into one list, so all contours are filled together under one fill
    // rule.
    TFillListsLease lease;
    for (const auto& contour : contours)
        AddEdges(contour.data(), contour.size(), rowTop, rowBottom, (*lease).edges);
    FillEdges(*lease, fillMode, out);
}

void FillContours(const TFixPoint* points, const int* counts, std::size_t contours, int fillMode, int rowTop,
                  int rowBottom, ISpanOut& out)
{
    TFillListsLease lease;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < contours; ++i) {
        // Negative counts are treated as empty contours and do not advance the offset.
        const auto n = static_cast<std::size_t>(std::max(counts[i], 0));
        AddEdges(points + offset, n, rowTop, rowBottom, (*lease).edges);
        offset += n;
    }
    FillEdges(*lease, fillMode, out);
}

namespace {

void FillEdges(TFillLists& lists, int fillMode, ISpanOut& out)
{
    std::vector<TEdge>& edges = lists.edges;
    if (edges.empty())
        return;
    // With edges ordered by first row, edges that start later are found by moving next forward
    // only.
    std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.rowStart < b.rowStart; });

    // The crossing of row `row`: pixels x with 16x + 8 >= crossing lie to its
    // right, that is x >= ceil((xc - 8) / 16) where xc - 8 = num / (16 dy)
    // and num = (x0 - 8) * dy + (16 row + 8 - y0) * dx.
    auto start = [](TEdge& e) {
        // num for the first row's sample line. Dividing by den gives the crossing minus half a
        // pixel, and its ceiling is the first pixel to the right.
        const std::int64_t sc = kFixOne * e.rowStart + 8;
        const std::int64_t num = (e.x0 - 8) * e.dy + (sc - e.y0) * e.dx;
        // FloorDiv leaves r in [0, den), so the crossing column is q + (r > 0), and num stays
        // exactly q * den + r.
        e.q = FloorDiv(num, e.den);
        e.r = num - e.q * e.den;
        // Each row lies 16 fixed units lower, so num grows by 16 dx. Example: dx = 8, dy = 32
        // gives den = 512 and step 128, so stepQ = 0 and stepR = 128, a quarter pixel per row.
        const std::int64_t step = kFixOne * e.dx;
        e.stepQ = FloorDiv(step, e.den);
        e.stepR = step - e.stepQ * e.den;
    };

    std::vector<TEdge*>& active = lists.active;
    std::vector<TCrossing>& crossings = lists.crossings;
    std::vector<std::pair<int, int>>& rowSpans = lists.rowSpans;
    // Up to this many crossings a row (nearly every row) sort by insertion,
    // which leaves equal ones in the order std::sort leaves them at that
    // size: it, too, sorts so few by insertion alone.
    constexpr std::size_t kSmall = 16;
    TCrossing small[kSmall];
    TSpanBatch spans(out);
    active.clear();
    std::size_t next = 0;
    // Scanning begins at the first edge's row; empty rows between groups of edges are jumped
    // below.
    std::int64_t row = edges.front().rowStart;
    while (true) {
        // With no active edges the scan jumps to the next edge's first row, or ends when no edges
        // remain.
        if (active.empty()) {
            if (next >= edges.size())
                break;
            row = std::max(row, edges[next].rowStart);
        }
        while (next < edges.size() && edges[next].rowStart <= row) {
            start(edges[next]);
            active.push_back(&edges[next]);
            ++next;
        }
        const TCrossing* sorted = small;
        std::size_t count = active.size();
        if (count <= kSmall) {
            // Each crossing goes straight to its place: the insertion sort
            // std::sort runs on so few, without storing and reloading them.
            for (std::size_t i = 0; i < count; ++i) {
                // The insertion keeps equal crossings in the order of the active list.
                const TCrossing v{active[i]->q + (active[i]->r > 0 ? 1 : 0), active[i]->dir};
                std::size_t j = i;
                for (; j > 0 && v.x < small[j - 1].x; --j)
                    small[j] = small[j - 1];
                small[j] = v;
            }
        } else {
            crossings.clear();
            for (TEdge* e : active)
                crossings.push_back(TCrossing{e->q + (e->r > 0 ? 1 : 0), e->dir});
            std::sort(crossings.begin(), crossings.end(),
                      [](const TCrossing& a, const TCrossing& b) { return a.x < b.x; });
            sorted = crossings.data();
        }
        rowSpans.clear();
        int winding = 0;
        std::int64_t spanStart = 0;
        for (const TCrossing& c : std::span(sorted, count)) {
            const bool wasInside = winding != 0;
            // WINDING sums directions; any other mode toggles parity. A span opens when the count
            // becomes nonzero and closes when it returns to zero. Example, alternate crossings 3,
            // 7, 9, 12 give spans [3, 7) and [9, 12); a zero-width span is dropped.
            winding = fillMode == WINDING ? winding + c.dir : winding ^ 1;
            const bool inside = winding != 0;
            if (!wasInside && inside)
                spanStart = c.x;
            else if (wasInside && !inside && spanStart < c.x)
                rowSpans.emplace_back(ClampInt(spanStart), ClampInt(c.x));
        }
        // Upright edges cross every row at the same place: while no edge
        // starts or ends, the rows repeat this one (a bar's sides, and the
        // empty rows of a figure narrower than a pixel).
        std::int64_t until = row + 1;
        // active is never empty here, since a row is reached only after at least one edge starts.
        // The run lasts until the next edge starts or an active one ends, whichever comes first.
        if (std::all_of(active.begin(), active.end(), [](const TEdge* e) { return e->dx == 0; })) {
            until = next < edges.size() ? edges[next].rowStart : std::numeric_limits<std::int64_t>::max();
            for (const TEdge* e : active)
                until = std::min(until, e->rowEnd);
        }
        // Single rows go through the batch. A run of rows flushes the batch first, so output stays
        // in row order, and then goes out as one Rows call.
        if (until == row + 1) {
            for (const auto& [a, b] : rowSpans)
                spans.Add(static_cast<int>(row), a, b);
        } else if (!rowSpans.empty()) {
            spans.Flush();
            out.Rows(static_cast<int>(row), static_cast<int>(until), rowSpans.data(), rowSpans.size());
        }
        row = until;
        // Advance and retire.
        std::size_t kept = 0;
        // Edges ending at or before the new row are dropped. After a multi-row jump every
        // remaining edge is vertical with zero steps, so one advance is still correct.
        for (TEdge* e : active) {
            if (e->rowEnd <= row)
                continue;
            e->q += e->stepQ;
            e->r += e->stepR;
            // The carry keeps r in [0, den) after adding stepR.
            if (e->r >= e->den) {
                e->r -= e->den;
                ++e->q;
            }
            active[kept++] = e;
        }
        active.resize(kept);
    }
    spans.Flush();
}

}  // namespace

// ===== 6. Ellipse and round-rectangle rows =================================

namespace {

using i128 = __int128;

// For the ellipse of a W x H box, the largest X >= 0 with the right parity
// such that the pixel centre at doubled offsets (X, Y) is inside:
// X^2 H^2 + Y^2 W^2 <= W^2 H^2. Returns -1 when no X fits.
std::int64_t EllipseHalfSpan(std::int64_t W, std::int64_t H, std::int64_t Y)
{
    // The products of squared 64-bit extents are formed in 128 bits.
    const i128 w2 = static_cast<i128>(W) * W;
    const i128 h2 = static_cast<i128>(H) * H;
    // limit = W^2 (H^2 - Y^2); it is negative when the row centre lies beyond the ellipse's
    // height.
    const i128 limit = w2 * h2 - static_cast<i128>(Y) * Y * w2;
    if (limit < 0)
        return -1;
    auto fits = [&](std::int64_t X) { return static_cast<i128>(X) * X * h2 <= limit; };
    // A floating-point first guess; the two integer loops then move X to the exact answer, so
    // rounding in the guess does not matter.
    const double est =
        static_cast<double>(W) * std::sqrt(std::max(0.0, 1.0 - (static_cast<double>(Y) / static_cast<double>(H)) *
                                                                   (static_cast<double>(Y) / static_cast<double>(H))));
    std::int64_t X = static_cast<std::int64_t>(est);
    while (fits(X + 1))
        ++X;
    while (X >= 0 && !fits(X))
        --X;
    // X must have the parity of W + 1 (X = 2x + 1 - (2l + W)).
    if (((X - (W + 1)) & 1) != 0)
        --X;
    return X;
}

}  // namespace

namespace {

constexpr std::int64_t kRowLimit = 1LL << 30;

// Builds the rows of the window [rowTop, rowBottom) of a shape spanning rows
// [t, b), with one neighbour row on each side; rowFn(i, left, right) gives row
// t + i.
template <class RowFn>
TRows BuildRows(std::int64_t t, std::int64_t b, int rowTop, int rowBottom, RowFn&& rowFn)
{
    // Both ends are clamped to plus or minus 2^30, and b <= t yields no rows.
    TRows rows;
    t = std::clamp(t, -kRowLimit, kRowLimit);
    b = std::clamp(b, -kRowLimit, kRowLimit);
    if (b <= t)
        return rows;
    rows.shapeTop = static_cast<int>(t);
    rows.shapeBottom = static_cast<int>(b);
    rows.emitTop = static_cast<int>(std::max<std::int64_t>(t, rowTop));
    rows.emitBottom = static_cast<int>(std::min<std::int64_t>(b, rowBottom));
    // When the window misses the shape, the emit range is made empty at shapeTop and no rows are
    // stored.
    if (rows.emitTop >= rows.emitBottom) {
        rows.emitTop = rows.emitBottom = rows.shapeTop;
        return rows;
    }
    // One stored row of margin on each side gives EmitRows the neighbours it needs. Example: shape
    // [0, 100) and window [10, 20) store rows 9 to 20, twelve entries with first = 9.
    const std::int64_t from = std::max<std::int64_t>(t, static_cast<std::int64_t>(rows.emitTop) - 1);
    const std::int64_t to = std::min<std::int64_t>(b, static_cast<std::int64_t>(rows.emitBottom) + 1);
    rows.first = static_cast<int>(from);
    rows.left.resize(static_cast<std::size_t>(to - from));
    rows.right.resize(static_cast<std::size_t>(to - from));
    for (std::int64_t y = from; y < to; ++y) {
        std::int64_t l = 0;
        std::int64_t r = 0;
        // rowFn takes the row's index from the shape's top, not its absolute row.
        rowFn(y - t, l, r);
        rows.left[static_cast<std::size_t>(y - from)] = ClampInt(l);
        rows.right[static_cast<std::size_t>(y - from)] = ClampInt(r);
    }
    return rows;
}

// Row i of the ellipse inscribed in a W x H box at the origin, as [l, r).
void EllipseRow(std::int64_t W, std::int64_t H, std::int64_t i, std::int64_t& l, std::int64_t& r)
{
    // Y is the doubled offset of the row centre from the box centre: H = 4, i = 0 gives -3, one
    // and a half rows above.
    const std::int64_t X = EllipseHalfSpan(W, H, 2 * i + 1 - H);
    if (X < 0) {
        l = r = 0;
        return;
    }
    // x = (X + W - 1) / 2, exact by the parity rule.
    l = (-X + W - 1) / 2;
    r = (X + W - 1) / 2 + 1;
}

}  // namespace

TRows EllipseRows(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, int rowTop, int rowBottom)
{
    const std::int64_t W = r - l;
    const std::int64_t H = b - t;
    if (W <= 0 || H <= 0)
        return TRows{};
    // Rows are worked out at the origin and shifted by l.
    return BuildRows(t, b, rowTop, rowBottom, [&](std::int64_t i, std::int64_t& xl, std::int64_t& xr) {
        EllipseRow(W, H, i, xl, xr);
        xl += l;
        xr += l;
    });
}

TRows RectRows(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, int rowTop, int rowBottom)
{
    if (r <= l || b <= t)
        return TRows{};
    return BuildRows(t, b, rowTop, rowBottom, [&](std::int64_t, std::int64_t& xl, std::int64_t& xr) {
        xl = l;
        xr = r;
    });
}

TRows RoundRectRows(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, std::int64_t w, std::int64_t h,
                    int rowTop, int rowBottom)
{
    const std::int64_t W = r - l;
    const std::int64_t H = b - t;
    if (W <= 0 || H <= 0)
        return TRows{};
    // Corner sizes are made non-negative and at most the box size; a corner under 2 in either
    // direction gives a plain rectangle.
    w = std::clamp<std::int64_t>(w < 0 ? -w : w, 0, W);
    h = std::clamp<std::int64_t>(h < 0 ? -h : h, 0, H);
    if (w < 2 || h < 2)
        return RectRows(l, t, r, b, rowTop, rowBottom);
    return BuildRows(t, b, rowTop, rowBottom, [&](std::int64_t i, std::int64_t& xl, std::int64_t& xr) {
        xl = l;
        xr = r;
        // The sides are straight on rows [h/2, H - h/2); above and below,
        // the corner ellipses (w x h boxes in the corners) give the row.
        if (i >= h / 2 && i < H - h / 2)
            return;
        // Rows at the top use the upper half of a corner box, and rows at the bottom its lower
        // half. Example: H = 20, h = 6, row 18 gives ci = 6 - 2 = 4.
        const std::int64_t ci = i < h / 2 ? i : h - (H - i);
        std::int64_t cl = 0;
        std::int64_t cr = 0;
        EllipseRow(w, h, ci, cl, cr);
        // The corner ellipse has no pixels on this row, so only the strip between the corner
        // centres is kept, or an empty row when that strip is empty.
        if (cl >= cr) {
            // Only the strip between the corner ellipses' centres.
            xl = l + w / 2;
            xr = std::max(xl, r - w / 2);
            return;
        }
        // The right corner's row is shifted into the right w-wide box. Example: l = 0, r = 20, w =
        // 6 and corner row [1, 5) give [1, 19).
        xl = l + cl;
        xr = r - w + cr;
    });
}

void EmitRows(const TRows& rows, TRowPart part, ISpanOut& out)
{
    // Looks up stored rows. The margin that BuildRows keeps makes y - 1 and y + 1 valid for every
    // emitted row.
    auto at = [&rows](int y, int& l, int& r) {
        l = rows.left[static_cast<std::size_t>(y - rows.first)];
        r = rows.right[static_cast<std::size_t>(y - rows.first)];
    };
    for (int y = rows.emitTop; y < rows.emitBottom; ++y) {
        int l = 0;
        int r = 0;
        at(y, l, r);
        // Empty rows emit nothing in any part.
        if (l >= r)
            continue;
        if (part == TRowPart::All) {
            out.Span(y, l, r);
            continue;
        }
        // Interior: pixels whose four neighbours are in the shape.
        int il = l + 1;
        int ir = r - 1;
        // The shape's first and last rows lack a neighbour above or below, so they have no
        // interior.
        if (y == rows.shapeTop || y == rows.shapeBottom - 1) {
            ir = il;
        } else {
            int ul = 0, ur = 0, dl = 0, dr = 0;
            at(y - 1, ul, ur);
            at(y + 1, dl, dr);
            if (ul >= ur || dl >= dr) {
                ir = il;
            } else {
                il = std::max({il, ul, dl});
                ir = std::min({ir, ur, dr});
            }
        }
        if (part == TRowPart::Interior) {
            if (il < ir)
                out.Span(y, il, ir);
            continue;
        }
        // Without an interior the whole row is outline; otherwise the outline is the two end
        // pieces around it.
        if (il >= ir) {
            out.Span(y, l, r);
        } else {
            out.Span(y, l, il);
            out.Span(y, ir, r);
        }
    }
}

// ===== 7. Wide strokes =====================================================

namespace {

constexpr double kPi = 3.14159265358979323846;

double Cross(TPointD a, TPointD b) noexcept
{
    // The z component of the 2D cross product; its sign tells which way b turns from a.
    return a.x * b.y - a.y * b.x;
}

void AddOriented(std::vector<TPointD>& poly, std::vector<std::vector<TFixPoint>>& contours)
{
    if (poly.size() < 3)
        return;
    // Twice the signed area by the shoelace sum; contours with no area are dropped.
    double area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const TPointD& a = poly[i];
        const TPointD& b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0)
        return;
    // All contours are given one orientation, so under the winding rule overlapping pieces add up
    // instead of cancelling.
    if (area < 0)
        std::reverse(poly.begin(), poly.end());
    std::vector<TFixPoint> fix;
    fix.reserve(poly.size());
    for (const TPointD& p : poly)
        fix.push_back(ToFix(p.x, p.y));
    contours.push_back(std::move(fix));
}

int CircleSegments(double radius)
{
    // The step angle keeps each chord within 0.1 pixel of the circle. Example: radius 10 gives c =
    // 0.99 and step of about 0.283, so 23 segments; radii of 0.5 or less get 8, and all results
    // lie in 8 to 4096.
    if (radius <= 0.5)
        return 8;
    const double tolerance = 0.1;
    const double c = std::clamp(1.0 - tolerance / radius, -1.0, 1.0);
    const double step = 2 * std::acos(c);
    const int n = step > 0 ? static_cast<int>(std::ceil(2 * kPi / step)) : 8;
    return std::clamp(n, 8, 4096);
}

void AddCircle(TPointD c, double radius, std::vector<std::vector<TFixPoint>>& contours)
{
    // Points are evenly spaced in angle starting at angle 0; the contour closes back to the first
    // point implicitly.
    const int n = CircleSegments(radius);
    std::vector<TPointD> poly;
    poly.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        poly.push_back(TPointD{c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
    AddOriented(poly, contours);
}

void AddSquare(TPointD c, double half, std::vector<std::vector<TFixPoint>>& contours)
{
    // An axis-aligned square with sides of 2 * half, centred on c.
    std::vector<TPointD> poly{
        {c.x - half, c.y - half}, {c.x + half, c.y - half}, {c.x + half, c.y + half}, {c.x - half, c.y + half}};
    AddOriented(poly, contours);
}

}  // namespace

void StrokeOutline(const std::vector<TPointD>& input, bool closed, const TStrokeStyle& style,
                   std::vector<std::vector<TFixPoint>>& contours)
{
    // Builds the stroke as separate overlapping contours: a quad per segment, a piece per inner
    // join and circles for round caps, all appended to contours.
    const double hw = style.width / 2;
    std::vector<TPointD> pts;
    pts.reserve(input.size());
    // Consecutive duplicates are dropped so that every segment has nonzero length; dirOf divides
    // by it.
    for (const TPointD& p : input)
        if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y)
            pts.push_back(p);
    // A closing point equal to the first is removed, since closed figures join back implicitly.
    if (closed && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
        pts.pop_back();
    if (pts.empty())
        return;
    // A single point becomes a dot: a circle for round caps, a square for any other cap.
    if (pts.size() == 1) {
        if (style.endCap == PS_ENDCAP_ROUND)
            AddCircle(pts[0], hw, contours);
        else
            AddSquare(pts[0], hw, contours);
        return;
    }
    // A closed two-point figure would retrace its one segment, so it is drawn as an open line.
    if (closed && pts.size() == 2)
        closed = false;
    const std::size_t n = pts.size();
    const std::size_t segments = closed ? n : n - 1;
    auto dirOf = [&](std::size_t i) {
        const TPointD a = pts[i];
        const TPointD b = pts[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        return TPointD{(b.x - a.x) / len, (b.y - a.y) / len};
    };
    for (std::size_t i = 0; i < segments; ++i) {
        TPointD a = pts[i];
        TPointD b = pts[(i + 1) % n];
        const TPointD d = dirOf(i);
        // The unit direction turned a quarter and scaled to half the width.
        const TPointD nrm{-d.y * hw, d.x * hw};
        // Square caps lengthen the first and last segments by half the width. Other non-round caps
        // end flush at the points.
        if (!closed && style.endCap == PS_ENDCAP_SQUARE) {
            if (i == 0)
                a = TPointD{a.x - d.x * hw, a.y - d.y * hw};
            if (i == segments - 1)
                b = TPointD{b.x + d.x * hw, b.y + d.y * hw};
        }
        std::vector<TPointD> quad{{a.x + nrm.x, a.y + nrm.y},
                                  {b.x + nrm.x, b.y + nrm.y},
                                  {b.x - nrm.x, b.y - nrm.y},
                                  {a.x - nrm.x, a.y - nrm.y}};
        AddOriented(quad, contours);
    }
    // Joins at the inner vertices (every vertex of a closed figure).
    for (std::size_t v = closed ? 0 : 1; v < (closed ? n : n - 1); ++v) {
        const std::size_t prev = (v + n - 1) % n;
        const TPointD da = dirOf(prev);
        const TPointD db = dirOf(v);
        const TPointD p = pts[v];
        if (style.join == PS_JOIN_ROUND) {
            AddCircle(p, hw, contours);
            continue;
        }
        const double turn = Cross(da, db);
        // A straight continuation needs no join; a full reversal (turn 0 with a negative dot
        // product) still gets one.
        if (turn == 0 && da.x * db.x + da.y * db.y > 0)
            continue;
        // s puts both offsets on the outer side of the turn, where the two segment quads leave a
        // gap.
        const double s = turn > 0 ? -1.0 : 1.0;
        const TPointD na{-da.y * hw * s, da.x * hw * s};
        const TPointD nb{-db.y * hw * s, db.x * hw * s};
        const TPointD ca{p.x + na.x, p.y + na.y};
        const TPointD cb{p.x + nb.x, p.y + nb.y};
        const double cosPhi = da.x * db.x + da.y * db.y;
        // An exact reversal has no finite miter, so it is bevelled.
        bool miter = style.join == PS_JOIN_MITER && 1 + cosPhi > 1e-12;
        if (miter) {
            // ratio is the miter length over half the width, 1 / cos(phi / 2). A right angle gives
            // cos 0 and ratio sqrt(2), about 1.414, which the limit must allow.
            const double ratio = std::sqrt(2 / (1 + cosPhi));
            miter = ratio <= style.miterLimit;
        }
        std::vector<TPointD> poly;
        if (miter) {
            const double k = 1 / (1 + cosPhi);
            // At a right angle k = 1 and the tip is p + na + nb, the square corner.
            const TPointD m{p.x + (na.x + nb.x) * k, p.y + (na.y + nb.y) * k};
            poly = {p, ca, m, cb};
        } else {
            // Bevel: the triangle between the vertex and the two outer corners.
            poly = {p, ca, cb};
        }
        AddOriented(poly, contours);
    }
    // Only open lines get end caps.
    if (!closed && style.endCap == PS_ENDCAP_ROUND) {
        AddCircle(pts.front(), hw, contours);
        AddCircle(pts.back(), hw, contours);
    }
}

namespace {

// The part [tIn, tOut] of the segment a -> b (t in units of its length `len`)
// that lies in the window; false when none does.
bool ClipToWindow(TPointD a, TPointD b, double len, const TWindowD& w, double& tIn, double& tOut)
{
    // Liang-Barsky clipping: each window side narrows the parameter range [u0, u1]. A segment
    // parallel to a side is kept only if it lies inside that side.
    double u0 = 0;
    double u1 = 1;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const auto edge = [&u0, &u1](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0)
            u0 = std::max(u0, r);
        else
            u1 = std::min(u1, r);
        return u0 <= u1;
    };
    // Any side that empties the range rejects the whole segment.
    if (!edge(-dx, a.x - w.x0) || !edge(dx, w.x1 - a.x) || !edge(-dy, a.y - w.y0) || !edge(dy, w.y1 - a.y))
        return false;
    // Results are returned in length units, not as fractions of the segment.
    tIn = u0 * len;
    tOut = u1 * len;
    return true;
}

}  // namespace

double DashPolyline(const std::vector<TPointD>& points, bool closed, const std::vector<double>& dashes, double offset,
                    std::vector<std::vector<TPointD>>& pieces, const TWindowD* window)
{
    // Splits the polyline into pieces along the on-dashes, with even dash indexes on and odd ones
    // off. It returns the pattern position after the whole path, so a following path continues the
    // pattern.
    double period = 0;
    for (double d : dashes)
        period += std::max(d, 0.0);
    // Without a usable pattern the whole polyline is a single piece, and the offset comes back
    // unchanged.
    if (dashes.empty() || period <= 0) {
        pieces.push_back(points);
        return offset;
    }
    std::vector<TPointD> pts = points;
    // A closed polyline repeats its first point so that the closing segment is dashed too.
    if (closed && !pts.empty())
        pts.push_back(pts.front());
    // The offset is reduced to [0, period), negative offsets included.
    offset = std::fmod(offset, period);
    if (offset < 0)
        offset += period;
    // Find the dash the offset falls in and what is left of it.
    std::size_t k = 0;
    double left = std::max(dashes[0], 0.0);
    double pos = offset;
    // Example: dashes {4, 2} and offset 5 leave pos = 1 in dash 1, so left = 1 and the path starts
    // one unit into a gap.
    while (pos >= left && left < period) {
        pos -= left;
        k = (k + 1) % dashes.size();
        left = std::max(dashes[k], 0.0);
    }
    left -= pos;
    // From here on, each step flips on, so the on/off state no longer follows the parity of k.
    bool on = (k % 2) == 0;
    const auto step = [&] {
        on = !on;
        k = (k + 1) % dashes.size();
        left = std::max(dashes[k], 0.0);
    };
    // Moves along the pattern without producing dashes. Whole cycles (an even
    // number of dashes, so on and off stay in step) are jumped over.
    const double cycle = dashes.size() % 2 == 0 ? period : 2 * period;
    // Consumes d without drawing. It finishes the current dash, skips whole cycles with fmod, then
    // steps dash by dash through the rest.
    const auto skip = [&](double d) {
        if (d < left) {
            left -= d;
            return;
        }
        d -= left;
        step();
        d = std::fmod(d, cycle);
        while (d >= left) {
            d -= left;
            step();
        }
        left -= d;
    };
    std::vector<TPointD> current;
    // A path that starts in an on-dash begins its first piece at the first point.
    if (on && !pts.empty())
        current.push_back(pts[0]);
    // Pieces of fewer than two points are dropped.
    const auto finish = [&pieces, &current] {
        if (current.size() >= 2)
            pieces.push_back(std::move(current));
        current.clear();
    };
    double total = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const TPointD a = pts[i];
        const TPointD b = pts[i + 1];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        total += len;
        const auto at = [&a, &b, len](double t) {
            const double f = len > 0 ? t / len : 0;
            return TPointD{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        };
        double tIn = 0;
        double tOut = len;
        if (window != nullptr && !ClipToWindow(a, b, len, *window, tIn, tOut))
            tIn = tOut = len;
        double t0 = 0;
        if (tIn > 0) {
            // Outside the window up to tIn.
            finish();
            skip(tIn);
            t0 = tIn;
            if (on)
                current.push_back(at(tIn));
        }
        // Each dash boundary inside the visible part ends the current piece at m, or starts a new
        // piece at m after a gap. A boundary falling exactly at tOut is left with left = 0 for the
        // next segment.
        while (tOut - t0 > left) {
            t0 += left;
            const TPointD m = at(t0);
            if (on) {
                current.push_back(m);
                pieces.push_back(std::move(current));
                current.clear();
            } else {
                current.assign(1, m);
            }
            step();
        }
        left -= tOut - t0;
        if (tOut < len) {
            // Out of the window from tOut: the dash ends at its edge.
            if (on)
                current.push_back(at(tOut));
            finish();
            skip(len - tOut);
        }
        // On-dashes carry through vertices, so the vertex joins the piece and the corner is kept.
        if (on)
            current.push_back(b);
    }
    if (on && current.size() >= 2)
        pieces.push_back(std::move(current));
    // The result adds the whole path length, skipped parts included.
    return std::fmod(offset + total, period);
}

void FlattenEllipse(double cx, double cy, double rx, double ry, std::vector<TPointD>& points)
{
    // The segment count is the same as for a circle of the larger radius.
    const int n = CircleSegments(std::max(rx, ry));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        // Subtracting the sine makes the points run anticlockwise on a y-down surface, starting at
        // angle 0; no closing point is repeated.
        points.push_back(TPointD{cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
}

void FlattenBezier(TPointD p0, TPointD p1, TPointD p2, TPointD p3, std::vector<TPointD>& points)
{
    // Enough steps that the chords stay within a tenth of a pixel of the
    // curve: the control polygon's deviation bounds the curve's.
    const double dd = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                               std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    // Example: dd = 40 gives sqrt(300), about 17.3, so 18 steps, within the bounds of 1 to 1024.
    int n = static_cast<int>(std::ceil(std::sqrt(dd * 0.75 / 0.1)));
    n = std::clamp(n, 1, 1024);
    // Starting at i = 1 leaves p0 out, so the caller's last point is the curve's start and chained
    // curves add no duplicate points.
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1 - t;
        const double a = u * u * u;
        const double b = 3 * u * u * t;
        const double c = 3 * u * t * t;
        const double d = t * t * t;
        points.push_back(TPointD{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

}  // namespace gdi
