// Blits: BitBlt, StretchBlt and PatBlt with any ternary raster operation,
// AlphaBlend and TransparentBlt.
//
// Every blit maps its rectangles to surface pixels, walks the visible
// rectangles of the destination and, per row, samples the source (nearest
// pixel, or a box average for HALFTONE shrinking), the brush pattern and the
// destination, and combines them. Plain 1:1 copies between surfaces of the
// same format move whole rows.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/RecordHook.h"

using namespace gdi;

namespace {

// ===== Ternary raster operations ===========================================

// The result of a ternary operation code (bits 16..23 of the ROP) on 32-bit
// values: bit k of the code is the result for pattern, source and
// destination bits p, s, d with k = 4p + 2s + d.
std::uint32_t Rop3(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) noexcept
{
    // Sixteen common codes return directly. Any other code falls through to the general form
    // below, which gives the same result for every code.
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0xFB: return p | ~s | d;
    case 0x5A: return p ^ d;
    default: break;
    }
    // OR together one minterm for each set bit of the code. For example, 0x66 sets bits 1, 2, 5
    // and 6, giving ~p&~s&d | ~p&s&~d | p&~s&d | p&s&~d, which is s ^ d.
    std::uint32_t r = 0;
    for (unsigned k = 0; k < 8; ++k) {
        if ((code & (1u << k)) == 0)
            continue;
        const std::uint32_t tp = (k & 4) != 0 ? p : ~p;
        const std::uint32_t ts = (k & 2) != 0 ? s : ~s;
        const std::uint32_t td = (k & 1) != 0 ? d : ~d;
        r |= tp & ts & td;
    }
    return r;
}

// Shifts the code back into bits 16..23 so that RopUsesSource sees a whole ROP value.
bool UsesSource(unsigned code) noexcept
{
    return RopUsesSource(static_cast<DWORD>(code) << 16);
}
bool UsesPattern(unsigned code) noexcept
{
    // The high nibble holds the results for p = 1 and the low nibble those for p = 0. If the two
    // nibbles are equal, the pattern never changes the result. For example, 0xCC gives 0xC ^ 0xC =
    // 0, so no pattern is used, while 0xF0 gives 0xF ^ 0x0, so it is.
    return ((code >> 4) ^ code) & 0x0F;
}

// ===== Geometry ============================================================

// A rectangle in surface pixels with signed extents (negative = mirrored).
struct TArea {
    int x;
    int y;
    int w;
    int h;
};

// Logical (x, y, w, h) to surface pixels through the DC's mapping. Corners
// and extents are kept within 2^29 pixels, so that the blit loops can add
// them up without overflow; no surface comes near.
TArea MapArea(const TGdiDC& dc, int x, int y, int w, int h)
{
    // Clamping to ±2^29 lets a corner plus an extent, or several such sums, stay inside int.
    const auto cut = [](std::int64_t v) {
        constexpr std::int64_t limit = std::int64_t{1} << 29;
        return static_cast<int>(std::clamp(v, -limit, limit));
    };
    const POINT a = ToSurface(dc, POINT{x, y});
    // The far corner x + w is summed in 64 bits and clamped to the 32-bit range before mapping, so
    // huge logical sizes cannot wrap.
    const POINT b = ToSurface(
        dc, POINT{static_cast<LONG>(std::clamp<std::int64_t>(static_cast<std::int64_t>(x) + w, INT32_MIN, INT32_MAX)),
                  static_cast<LONG>(std::clamp<std::int64_t>(static_cast<std::int64_t>(y) + h, INT32_MIN, INT32_MAX))});
    // Extents are differences of the mapped corners, so a mapping that flips an axis gives a
    // negative extent here.
    return TArea{cut(a.x), cut(a.y), cut(static_cast<std::int64_t>(b.x) - a.x),
                 cut(static_cast<std::int64_t>(b.y) - a.y)};
}

// The source pixel sampled for destination offset i of n (nearest, centred),
// mirrored when asked.
inline int Sample(int i, int n, int srcCount, bool mirror)
{
    // k = floor((2i + 1) * srcCount / (2n)) maps the centre of destination pixel i into the
    // source. For i in 0..n-1 it stays in 0..srcCount-1. For example, with n = 4 and srcCount = 2,
    // i = 0 gives 2/8 = 0 and i = 3 gives 14/8 = 1.
    const auto k =
        static_cast<int>(((2 * static_cast<std::int64_t>(i) + 1) * srcCount) / (2 * static_cast<std::int64_t>(n)));
    return mirror ? srcCount - 1 - k : k;
}

// A source DC's surface together with what TConverter needs to interpret its pixels.
struct TSourceView {
    TTarget target;
    bool monoDdb = false;  // 1-bit device bitmap: 0 -> text colour, 1 -> background
    // The source DC's resolved background colour. When the destination is 1-bit, a source pixel of
    // exactly this colour becomes 1.
    COLORREF bkColor = 0xFFFFFF;
};

// Fails when the DC has no surface to read. Otherwise it fills the whole view.
bool SourceOf(TGdiDC& dc, TSourceView& view)
{
    if (!DcTarget(dc, view.target))
        return false;
    // A selected bitmap is looked up only when the DC has no surface of its own. Only a non-DIB
    // 1-bit bitmap counts as a monochrome device bitmap.
    const TGdiBitmap* bm = dc.HasSurface ? nullptr : dc.S.Bitmap.As<TGdiBitmap>();
    view.monoDdb = view.target.bpp == 1 && bm != nullptr && !bm->Dib;
    view.bkColor = Resolve(dc.S.BkColor);
    return true;
}

// ===== The general blit ====================================================

struct TBlitJob {
    // The draw scope of the destination DC. Its target and effective clip are the ones written.
    TDrawScope* dest = nullptr;
    TArea dst{};
    // Null for operations without a source, such as PatBlt. In that case src equals dst.
    TSourceView* source = nullptr;
    TArea src{};
    // A ternary code, not a full ROP. 0xCC copies the source.
    unsigned rop3 = 0xCC;
    int stretchMode = COLORONCOLOR;
    // The brush whose painter PatternAt samples. When it is null the pattern value is 0.
    TBrushUse* brush = nullptr;  // pattern, when the operation uses one
};

// The destination's colour value of a source pixel (RGB for 24/32-bit
// destinations, full 32 bits when both are 32-bit).
struct TConverter {
    // The converter holds non-owning pointers. The target and the view must outlive every call.
    const TTarget* dst;
    const TSourceView* src;
    std::uint32_t monoZero = 0;
    std::uint32_t monoOne = 0;
    bool destMono = false;
    std::uint32_t srcBk = 0;

    // A monochrome device bitmap maps bit 0 to monoZero and any other value to monoOne, set from
    // the destination DC's text and background colours; a 1-bit destination takes the bit
    // unchanged. A 32-to-32 copy keeps all bits, alpha included. Every other case goes through a
    // COLORREF.
    std::uint32_t operator()(std::uint32_t raw) const
    {
        const TTarget& s = src->target;
        COLORREF color;
        if (src->monoDdb) {
            if (destMono)
                return raw;
            return raw != 0 ? monoOne : monoZero;
        }
        if (s.bpp == 32 && dst->bpp == 32)
            return raw;
        color = PixelToColor(s, raw);
        if (destMono)
            return color == src->bkColor ? 1u : 0u;
        return ColorToPixel(*dst, color);
    }
};

// Box average of a source block for HALFTONE shrinking (24/32-bit values).
std::uint32_t AverageBlock(const TTarget& s, int x0, int x1, int y0, int y1)
{
    // Alpha is summed only for 32-bit sources, so a 24-bit block averages to alpha 0.
    std::uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const COLORREF c = PixelToColor(s, ReadPixel(s, x, y));
            r += GetRValue(c);
            g += GetGValue(c);
            b += GetBValue(c);
            a += s.bpp == 32 ? (ReadPixel(s, x, y) >> 24) : 0;
            ++n;
        }
    // An empty block, possible after clamping to the surface, yields 0.
    if (n == 0)
        return 0;
    // Each channel is rounded to the nearest value by adding n/2. For example, red values 10 and
    // 13 give (23 + 1) / 2 = 12. The result packs alpha, red, green and blue from the top byte
    // down.
    return static_cast<std::uint32_t>(((a + n / 2) / n) << 24 | ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 |
                                      ((b + n / 2) / n));
}

// Returns the brush pattern's pixel at surface position (x, y), tiled from the painter's phase.
std::uint32_t PatternAt(const TPainter& p, int x, int y)
{
    // A brush without a pattern paints its single pixel value everywhere.
    if (p.pattern == nullptr)
        return p.pixel;
    const TPattern& pat = *p.pattern;
    // The second modulo keeps the index non-negative left of the phase. For example, x - phaseX =
    // -1 with width 8 gives (-1 + 8) % 8 = 7.
    const int px = ((x - p.phaseX) % pat.width + pat.width) % pat.width;
    const int py = ((y - p.phaseY) % pat.height + pat.height) % pat.height;
    return pat
        .pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(pat.width) + static_cast<std::size_t>(px)];
}

// Copies n pixels of source row sy from sx onto destination row y from x,
// for a 24 or 32-bit destination of another format than the source's: 24
// and 32-bit values keep their colour (no alpha), indexed ones go through
// `indexed`.
void ConvertRow(const TTarget& s, int sy, int sx, const TTarget& d, int y, int x, int n, const std::uint32_t* indexed)
{
    // Precondition: d is 24 or 32-bit, and `indexed` has an entry for every index the source can
    // hold.
    const std::uint8_t* from = s.Row(sy);
    std::uint8_t* to = d.Row(y) + static_cast<std::ptrdiff_t>(x) * (d.bpp / 8);
    for (int i = 0; i < n; ++i) {
        const int px = sx + i;
        std::uint32_t v;
        switch (s.bpp) {
        case 32: {
            std::memcpy(&v, from + 4 * static_cast<std::ptrdiff_t>(px), 4);
            // The source's alpha byte is dropped, so 32-bit destinations receive alpha 0.
            v &= 0x00FFFFFFu;
            break;
        }
        case 24: {
            const std::uint8_t* p = from + 3 * static_cast<std::ptrdiff_t>(px);
            v = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
            break;
        }
        case 8: v = indexed[from[px]]; break;
        // In 4-bit rows the even pixel sits in the high nibble. In 1-bit rows below, the leftmost
        // pixel is the most significant bit.
        case 4: v = indexed[(from[px >> 1] >> ((px & 1) != 0 ? 0 : 4)) & 0x0F]; break;
        default: v = indexed[(from[px >> 3] >> (7 - (px & 7))) & 0x01]; break;
        }
        if (d.bpp == 32) {
            std::memcpy(to, &v, 4);
            to += 4;
        } else {
            to[0] = static_cast<std::uint8_t>(v);
            to[1] = static_cast<std::uint8_t>(v >> 8);
            to[2] = static_cast<std::uint8_t>(v >> 16);
            to += 3;
        }
    }
}

void RunBlit(const TBlitJob& job)
{
    const TTarget& dt = job.dest->target;
    // A mirror applies only when exactly one of the two extents is negative. Two negative extents
    // cancel out.
    const bool mirrorX = (job.dst.w < 0) != (job.src.w < 0);
    const bool mirrorY = (job.dst.h < 0) != (job.src.h < 0);
    // A negative extent runs back from the pixel at the origin, inclusive:
    // x with width -w covers x - w + 1 .. x.
    const int dx0 = job.dst.w < 0 ? job.dst.x + job.dst.w + 1 : job.dst.x;
    const int dy0 = job.dst.h < 0 ? job.dst.y + job.dst.h + 1 : job.dst.y;
    const int dw = job.dst.w < 0 ? -job.dst.w : job.dst.w;
    const int dh = job.dst.h < 0 ? -job.dst.h : job.dst.h;
    const int sx0 = job.src.w < 0 ? job.src.x + job.src.w + 1 : job.src.x;
    const int sy0 = job.src.h < 0 ? job.src.y + job.src.h + 1 : job.src.y;
    const int sw = job.src.w < 0 ? -job.src.w : job.src.w;
    const int sh = job.src.h < 0 ? -job.src.h : job.src.h;
    // An empty destination draws nothing. An empty source does the same, but only when the
    // operation reads one.
    if (dw == 0 || dh == 0)
        return;
    const bool hasSource = job.source != nullptr;
    if (hasSource && (sw == 0 || sh == 0))
        return;
    const TTarget* st = hasSource ? &job.source->target : nullptr;
    // Only equal sizes without mirroring take the direct offset paths. Everything else samples
    // through Sample.
    const bool oneToOne = hasSource && sw == dw && sh == dh && !mirrorX && !mirrorY;
    // The value mask is the destination's pixel width in bits. For example, 8-bit gives 0xFF,
    // 1-bit gives 0x1 and 24-bit gives 0xFFFFFF.
    const std::uint32_t valueMask = dt.bpp == 32 ? 0xFFFFFFFFu : dt.bpp == 24 ? 0x00FFFFFFu : (1u << dt.bpp) - 1;
    const bool indexedDest = dt.bpp <= 8;
    // Box averaging applies only when one axis shrinks and both surfaces are 24 or 32-bit. Every
    // other stretch takes nearest pixels.
    const bool halftone =
        hasSource && job.stretchMode == HALFTONE && (sw > dw || sh > dh) && st->bpp >= 24 && dt.bpp >= 24;

    TConverter convert{&dt, job.source};
    if (hasSource) {
        convert.destMono = dt.bpp == 1;
        // These colours come from the destination DC, matching how a monochrome device bitmap is
        // shown on it.
        convert.monoZero = ColorToPixel(dt, Resolve(job.dest->dc.S.TextColor));
        convert.monoOne = ColorToPixel(dt, Resolve(job.dest->dc.S.BkColor));
    }

    // Plain copies between surfaces of one format move whole rows; plain
    // copies onto a 24 or 32-bit surface from another format convert row by
    // row, indexed sources through a table of their colours.
    const bool plainCopy = oneToOne && job.rop3 == 0xCC && dt.bpp >= 24;
    const bool rowCopy = plainCopy && st->bpp == dt.bpp;
    const bool rowConvert = plainCopy && !rowCopy;
    // Each table entry goes through convert, so converted rows give the same values as the
    // per-pixel path. The 256 entries cover an 8-bit source.
    std::uint32_t indexed[256] = {};
    if (rowConvert && st->bpp <= 8)
        for (std::uint32_t i = 0; i < (1u << st->bpp); ++i)
            indexed[i] = convert(i) & valueMask;
    // Two views count as one surface when their first rows share an address.
    const bool sameSurface = hasSource && st->row0 == dt.row0;
    // A plain stretched copy onto a 24 or 32-bit surface from another one
    // (the skins' pieces): each destination pixel is its sampled source
    // pixel, so the columns are sampled once a box, nothing of the
    // destination is read, and a row whose source row is the one before's
    // is that row again.
    const bool stretchCopy = hasSource && !oneToOne && job.rop3 == 0xCC && !halftone && dt.bpp >= 24 && !sameSurface;
    // `columns` is kept across boxes and only resized, so each box reuses its storage.
    std::vector<int> columns;

    int n = 0;
    // The clip boxes are in surface pixels. Each visible box is blitted on its own.
    const pixman_box32_t* boxes = pixman_region32_rectangles(EffectiveClip(job.dest->dc).Raw(), &n);
    std::vector<std::uint32_t> rowBuffer;
    std::vector<std::uint8_t> present;
    for (int bi = 0; bi < n; ++bi) {
        const pixman_box32_t& b = boxes[bi];
        int x0 = std::max(b.x1, dx0);
        int x1 = std::min(b.x2, dx0 + dw);
        int y0 = std::max(b.y1, dy0);
        int y1 = std::min(b.y2, dy0 + dh);
        if (x0 >= x1 || y0 >= y1)
            continue;
        if (oneToOne) {
            // Keep to the part whose source pixels exist.
            x0 = std::max(x0, dx0 + (0 - sx0));
            x1 = std::min(x1, dx0 + (st->width - sx0));
            y0 = std::max(y0, dy0 + (0 - sy0));
            y1 = std::min(y1, dy0 + (st->height - sy0));
            if (x0 >= x1 || y0 >= y1)
                continue;
        }
        if (stretchCopy) {
            columns.resize(static_cast<std::size_t>(x1 - x0));
            // Columns whose source pixel is missing leave the destination unchanged.
            bool whole = true;  // every column's source pixel exists
            for (int x = x0; x < x1; ++x) {
                const int sx = sx0 + Sample(x - dx0, dw, sw, mirrorX);
                columns[static_cast<std::size_t>(x - x0)] = sx;
                whole = whole && sx >= 0 && sx < st->width;
            }
            const std::size_t rowBytes = static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(dt.bpp / 8);
            int lastY = -1;
            int lastSy = -1;
            for (int y = y0; y < y1; ++y) {
                const int sy = sy0 + Sample(y - dy0, dh, sh, mirrorY);
                // A row whose source row falls off the surface is skipped, and it does not become
                // lastY.
                if (sy < 0 || sy >= st->height)
                    continue;
                // The last written row can be copied only when every column exists. Otherwise that
                // row holds kept destination pixels that belong to it, not to this row.
                if (whole && lastY >= 0 && sy == lastSy) {
                    std::memcpy(dt.Row(y) + static_cast<std::ptrdiff_t>(x0) * (dt.bpp / 8),
                                dt.Row(lastY) + static_cast<std::ptrdiff_t>(x0) * (dt.bpp / 8), rowBytes);
                } else {
                    for (int x = x0; x < x1; ++x) {
                        const int sx = columns[static_cast<std::size_t>(x - x0)];
                        if (sx >= 0 && sx < st->width)
                            WritePixel(dt, x, y, convert(ReadPixel(*st, sx, sy)) & valueMask);
                    }
                }
                lastY = y;
                lastSy = sy;
            }
            continue;
        }
        // Overlapping copies within one surface must not read what they wrote.
        const bool upwards = sameSurface && oneToOne && dy0 > sy0;
        for (int k = 0; k < y1 - y0; ++k) {
            const int y = upwards ? y1 - 1 - k : y0 + k;
            int sy = 0;
            if (hasSource) {
                sy = oneToOne ? sy0 + (y - dy0) : sy0 + Sample(y - dy0, dh, sh, mirrorY);
                if (sy < 0 || sy >= st->height)
                    continue;
            }
            if (rowCopy) {
                const int bytes = dt.bpp / 8;
                // memmove, not memcpy, because source and destination ranges may overlap within
                // one row.
                std::memmove(dt.Row(y) + static_cast<std::ptrdiff_t>(x0) * bytes,
                             st->Row(sy) + static_cast<std::ptrdiff_t>(sx0 + (x0 - dx0)) * bytes,
                             static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(bytes));
                continue;
            }
            if (rowConvert) {
                // The source column starts at the same offset into the box as on the 1:1 path.
                ConvertRow(*st, sy, sx0 + (x0 - dx0), dt, y, x0, x1 - x0, indexed);
                continue;
            }
            // Read the source row first, so overlapping blits stay correct.
            rowBuffer.assign(static_cast<std::size_t>(x1 - x0), 0);
            present.assign(static_cast<std::size_t>(x1 - x0), 1);
            if (hasSource) {
                for (int x = x0; x < x1; ++x) {
                    const int sx = oneToOne ? sx0 + (x - dx0) : sx0 + Sample(x - dx0, dw, sw, mirrorX);
                    if (sx < 0 || sx >= st->width) {
                        present[static_cast<std::size_t>(x - x0)] = 0;
                        continue;
                    }
                    std::uint32_t v;
                    if (halftone) {
                        const int ix = x - dx0;
                        const int iy = y - dy0;
                        // Destination pixel ix covers source columns floor(ix*sw/dw) up to
                        // floor((ix+1)*sw/dw). For example, sw = 10 and dw = 4 give 0..2, 2..5,
                        // 5..7 and 7..10.
                        int bx0 = static_cast<int>(static_cast<std::int64_t>(ix) * sw / dw);
                        int bx1 = static_cast<int>(static_cast<std::int64_t>(ix + 1) * sw / dw);
                        int by0 = static_cast<int>(static_cast<std::int64_t>(iy) * sh / dh);
                        int by1 = static_cast<int>(static_cast<std::int64_t>(iy + 1) * sh / dh);
                        // Mirroring reflects the block within the source extent, so the first
                        // destination pixel averages the last columns.
                        if (mirrorX) {
                            const int from = sw - bx1;
                            bx1 = sw - bx0;
                            bx0 = from;
                        }
                        if (mirrorY) {
                            const int from = sh - by1;
                            by1 = sh - by0;
                            by0 = from;
                        }
                        // When an axis does not shrink, a block can come out empty. Widening it to
                        // one pixel keeps a sample.
                        bx1 = std::max(bx1, bx0 + 1);
                        by1 = std::max(by1, by0 + 1);
                        // The clamping keeps the block on the surface. Columns past an edge drop
                        // out of the average.
                        v = AverageBlock(*st, std::clamp(sx0 + bx0, 0, st->width), std::clamp(sx0 + bx1, 0, st->width),
                                         std::clamp(sy0 + by0, 0, st->height), std::clamp(sy0 + by1, 0, st->height));
                        // A 24-bit destination cannot store the averaged alpha byte.
                        if (dt.bpp == 24)
                            v &= 0x00FFFFFF;
                    } else {
                        v = convert(ReadPixel(*st, sx, sy));
                    }
                    rowBuffer[static_cast<std::size_t>(x - x0)] = v;
                }
            }
            for (int x = x0; x < x1; ++x) {
                if (present[static_cast<std::size_t>(x - x0)] == 0)
                    continue;
                const std::uint32_t s = rowBuffer[static_cast<std::size_t>(x - x0)];
                // p and s are both already destination pixel values, as is d.
                const std::uint32_t p = job.brush != nullptr ? PatternAt(job.brush->painter, x, y) : 0;
                const std::uint32_t d = ReadPixel(dt, x, y);
                std::uint32_t r;
                if (indexedDest) {
                    // Palette destinations combine colours and store the
                    // nearest entry; a 1-bit one combines its bits.
                    if (dt.bpp == 1) {
                        // One-bit destinations combine the raw bits and keep the lowest.
                        r = Rop3(job.rop3, p, s, d) & 1u;
                    } else {
                        // Turns a palette index into a packed RGB value with red in bits 16..23,
                        // which the unpacking below relies on.
                        const auto toRgb = [&dt](std::uint32_t i) {
                            return ColorToPixel(TTarget{}, PixelToColor(dt, i));
                        };
                        const std::uint32_t rgb =
                            Rop3(job.rop3, toRgb(p), hasSource ? toRgb(s) : 0, toRgb(d)) & 0xFFFFFF;
                        r = ColorToPixel(dt, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
                    }
                } else {
                    r = Rop3(job.rop3, p, s, d) & valueMask;
                }
                WritePixel(dt, x, y, r);
            }
        }
    }
}

// Records BitBlt or StretchBlt with the source pixels the call reads.
void RecordStretch(TRecordScope& rec, TGdiDC& dc, TGdiDC* sdc, int x, int y, int w, int h, int xs, int ys, int ws,
                   int hs, DWORD rop, bool stretch)
{
    TGdiCall call = stretch
                        ? TRecordScope::Call(TGdiOp::StretchBlt, {x, y, w, h, xs, ys, ws, hs, static_cast<LONG>(rop)})
                        : TRecordScope::Call(TGdiOp::BitBlt, {x, y, w, h, xs, ys, static_cast<LONG>(rop)});
    if (sdc != nullptr) {
        // The mapped source area is captured before the blit draws. A copy within one surface thus
        // records the pixels it reads, as they were.
        TArea src = stretch ? MapArea(*sdc, xs, ys, ws, hs) : MapArea(*sdc, xs, ys, w, h);
        if (!stretch) {
            // BitBlt reads the destination's device size of source pixels.
            const TArea dst = MapArea(dc, x, y, w, h);
            // Matches StretchCore: BitBlt takes its source extents from the mapped destination.
            src.w = dst.w;
            src.h = dst.h;
        }
        call.Bits = CaptureSource(*sdc, src.x, src.y, src.w, src.h);
    }
    rec.Put(std::move(call));
}

bool StretchCore(HDC destHandle, int x, int y, int w, int h, HDC sourceHandle, int xs, int ys, int ws, int hs,
                 DWORD rop, bool stretch)
{
    TGdiDC* dc = DcOf(destHandle);
    if (dc == nullptr)
        return false;
    // Only the ternary byte of the ROP is used from here on.
    const unsigned code = (rop >> 16) & 0xFF;
    TGdiDC* sdc = nullptr;
    // A source DC is looked up and required only when the code reads the source. Otherwise the
    // source handle is ignored.
    if (UsesSource(code)) {
        sdc = DcOf(sourceHandle);
        if (sdc == nullptr)
            return false;
    }
    TRecordScope rec(*dc);
    // The call is recorded even when nothing can be drawn below.
    if (rec)
        RecordStretch(rec, *dc, sdc, x, y, w, h, xs, ys, ws, hs, rop, stretch);
    TDrawScope scope(*dc);
    // A DC that cannot be drawn on still reports success, after recording.
    if (!scope.Ok())
        return true;
    TBlitJob job;
    job.dest = &scope;
    job.dst = MapArea(*dc, x, y, w, h);
    job.rop3 = code;
    job.stretchMode = dc->S.StretchMode;
    TSourceView view;
    if (sdc != nullptr) {
        // A source DC without a readable surface fails the whole call.
        if (!SourceOf(*sdc, view))
            return false;
        job.source = &view;
        job.src = stretch ? MapArea(*sdc, xs, ys, ws, hs) : MapArea(*sdc, xs, ys, w, h);
        if (!stretch) {
            // BitBlt copies the destination's size of source pixels.
            job.src.w = job.dst.w;
            job.src.h = job.dst.h;
        }
    } else {
        // With src equal to dst, the extents have matching signs, so RunBlit mirrors nothing.
        job.src = job.dst;
    }
    TBrushUse brush;
    if (UsesPattern(code)) {
        // A brush that cannot be prepared ends the call as a success without drawing.
        if (!PrepareBrush(*dc, scope.target, nullptr, R2_COPYPEN, brush))
            return true;
        job.brush = &brush;
    }
    RunBlit(job);
    return true;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xs, int ys, DWORD rop)
{
    return StretchCore(dest, x, y, width, height, source, xs, ys, width, height, rop, false) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xs, int ys, int ws, int hs, DWORD rop)
{
    return StretchCore(dest, x, y, width, height, source, xs, ys, ws, hs, rop, true) ? TRUE : FALSE;
}

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop)
{
    const unsigned code = (rop >> 16) & 0xFF;
    // PatBlt refuses any code that reads a source.
    if (UsesSource(code))
        return FALSE;
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::PatBlt, {x, y, width, height, static_cast<LONG>(rop)});
    TDrawScope scope(*dc);
    if (!scope.Ok())
        return TRUE;
    TArea a = MapArea(*dc, x, y, width, height);
    // Negative extents are made positive here. For example, x = 10 with w = -4 becomes x = 6 with
    // w = 4, covering 6..9.
    if (a.w < 0) {
        a.x += a.w;
        a.w = -a.w;
    }
    if (a.h < 0) {
        a.y += a.h;
        a.h = -a.h;
    }
    // The common operations are binary ones with the brush.
    int rop2 = 0;
    // Codes that reduce to a binary raster operation take the fill path below. Any other code
    // leaves rop2 at 0 and goes through RunBlit.
    switch (code) {
    case 0xF0: rop2 = R2_COPYPEN; break;
    case 0x5A: rop2 = R2_XORPEN; break;
    case 0x55: rop2 = R2_NOT; break;
    case 0x00: rop2 = R2_BLACK; break;
    case 0xFF: rop2 = R2_WHITE; break;
    case 0xAA: return TRUE;
    default: break;
    }
    TBrushUse brush;
    // These three operations ignore the brush colour, so a painter with pixel 0 is enough.
    if (rop2 == R2_NOT || rop2 == R2_BLACK || rop2 == R2_WHITE) {
        brush.painter = TPainter(scope.target, 0, rop2);
    } else if (!PrepareBrush(*dc, scope.target, nullptr, rop2 != 0 ? rop2 : R2_COPYPEN, brush)) {
        return TRUE;
    }
    if (rop2 != 0) {
        const TPainter& painter = brush.painter;
        // The clip splits the rectangle into visible blocks, and each block is filled by the
        // painter.
        scope.clip.Rect(a.x, a.y, a.x + a.w, a.y + a.h,
                        [&painter](int x0, int y0, int x1, int y1) { painter.FillBlock(x0, y0, x1, y1); });
        return TRUE;
    }
    TBlitJob job;
    job.dest = &scope;
    job.dst = a;
    // With no source, src mirrors dst only to keep RunBlit from mirroring.
    job.src = a;
    job.rop3 = code;
    job.brush = &brush;
    RunBlit(job);
    return TRUE;
}

// ===== Alpha blending and transparency =====================================

namespace {

inline std::uint32_t Blend8(std::uint32_t s, std::uint32_t d, std::uint32_t a)
{
    // Rounds to the nearest value. For example, s = 255, d = 0 and a = 128 give (32640 + 127) /
    // 255 = 128.
    return (s * a + d * (255 - a) + 127) / 255;
}

// Mapped destination and source areas for AlphaBlend and TransparentBlt. PreparePair guarantees
// their extents are non-negative.
struct TPairJob {
    TDrawScope* dest;
    TSourceView* source;
    TArea dst;
    TArea src;
};

// Walks the visible destination pixels of a stretch (nearest source pixel)
// and calls f(destX, destY, sourceX, sourceY).
template <class F>
void ForEachPair(const TPairJob& job, F&& f)
{
    // No mirroring is done here. Each clip box is crossed with the destination area, and an empty
    // overlap runs no rows.
    const TTarget& st = job.source->target;
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(EffectiveClip(job.dest->dc).Raw(), &n);
    for (int bi = 0; bi < n; ++bi) {
        const pixman_box32_t& b = boxes[bi];
        const int x0 = std::max(b.x1, job.dst.x);
        const int x1 = std::min(b.x2, job.dst.x + job.dst.w);
        const int y0 = std::max(b.y1, job.dst.y);
        const int y1 = std::min(b.y2, job.dst.y + job.dst.h);
        for (int y = y0; y < y1; ++y) {
            // Source rows and columns are sampled with Sample. Any that fall off the surface are
            // skipped, and those pixels keep the destination.
            const int sy = job.src.y + Sample(y - job.dst.y, job.dst.h, job.src.h, false);
            if (sy < 0 || sy >= st.height)
                continue;
            for (int x = x0; x < x1; ++x) {
                const int sx = job.src.x + Sample(x - job.dst.x, job.dst.w, job.src.w, false);
                if (sx < 0 || sx >= st.width)
                    continue;
                f(x, y, sx, sy);
            }
        }
    }
}

// Looks up both DCs and maps both rectangles into the reference parameters. It returns false on
// any failure, and the callers turn that into FALSE.
bool PreparePair(HDC dest, int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, TGdiDC*& dc,
                 TGdiDC*& sdc, TSourceView& view, TArea& dst, TArea& src)
{
    dc = DcOf(dest);
    sdc = DcOf(source);
    // Negative logical extents are rejected before any mapping.
    if (dc == nullptr || sdc == nullptr || w < 0 || h < 0 || ws < 0 || hs < 0)
        return false;
    if (!SourceOf(*sdc, view))
        return false;
    dst = MapArea(*dc, x, y, w, h);
    src = MapArea(*sdc, xs, ys, ws, hs);
    // A mapping that flips an axis produces negative extents, and those are rejected too.
    if (dst.w < 0 || dst.h < 0 || src.w < 0 || src.h < 0)
        return false;
    // The source rectangle must lie inside the source surface.
    return src.x >= 0 && src.y >= 0 && src.x + src.w <= view.target.width && src.y + src.h <= view.target.height;
}

// Records AlphaBlend or TransparentBlt (whose last argument is `last`) with
// the source pixels.
void RecordPair(TGdiDC& dc, TGdiDC& sdc, TGdiOp op, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                LONG last, const TArea& src)
{
    // Nothing is built unless the destination DC is recording.
    TRecordScope rec(dc);
    if (!rec)
        return;
    TGdiCall call = TRecordScope::Call(op, {x, y, w, h, xs, ys, ws, hs, last});
    // Captures the mapped source area that the blend reads.
    call.Bits = CaptureSource(sdc, src.x, src.y, src.w, src.h);
    rec.Put(std::move(call));
}

}  // namespace

BOOL AlphaBlend(HDC dest, int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, BLENDFUNCTION blend)
{
    // Only source-over with zero flags is accepted.
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0)
        return FALSE;
    TGdiDC* dc = nullptr;
    TGdiDC* sdc = nullptr;
    TSourceView view;
    TArea dst{};
    TArea src{};
    if (!PreparePair(dest, x, y, w, h, source, xs, ys, ws, hs, dc, sdc, view, dst, src))
        return FALSE;
    // Recording happens before the alpha-format check and the draw-scope check. A call that then
    // returns FALSE or does nothing is still recorded.
    if (dc->Recorder != nullptr) {
        // Packs BlendOp into byte 0, BlendFlags into byte 1, SourceConstantAlpha into byte 2 and
        // AlphaFormat into byte 3.
        const auto packed = static_cast<LONG>(
            static_cast<DWORD>(blend.BlendOp) | static_cast<DWORD>(blend.BlendFlags) << 8 |
            static_cast<DWORD>(blend.SourceConstantAlpha) << 16 | static_cast<DWORD>(blend.AlphaFormat) << 24);
        RecordPair(*dc, *sdc, TGdiOp::AlphaBlend, x, y, w, h, xs, ys, ws, hs, packed, src);
    }
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    // Per-pixel alpha needs a 32-bit source to read it from.
    if (perPixel && view.target.bpp != 32)
        return FALSE;
    TDrawScope scope(*dc);
    // Zero-sized areas succeed without drawing.
    if (!scope.Ok() || dst.w == 0 || dst.h == 0 || src.w == 0 || src.h == 0)
        return TRUE;
    const TTarget& dt = scope.target;
    const std::uint32_t a = blend.SourceConstantAlpha;
    TPairJob job{&scope, &view, dst, src};
    ForEachPair(job, [&](int dx, int dy, int sx, int sy) {
        const std::uint32_t raw = ReadPixel(view.target, sx, sy);
        // A source without an alpha channel counts as opaque in the fourth byte.
        std::uint32_t s =
            view.target.bpp == 32 ? raw : ColorToPixel(TTarget{}, PixelToColor(view.target, raw)) | 0xFF000000U;
        const bool indexed = dt.bpp <= 8;
        std::uint32_t d =
            indexed ? ColorToPixel(TTarget{}, PixelToColor(dt, ReadPixel(dt, dx, dy))) : ReadPixel(dt, dx, dy);
        std::uint32_t out = 0;
        // All four bytes are blended, including alpha.
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t sc = (s >> shift) & 0xFF;
            const std::uint32_t dc8 = (d >> shift) & 0xFF;
            std::uint32_t r;
            if (perPixel) {
                // The source is treated as premultiplied: out = src*a + dst*(1 - srcAlpha*a). For
                // example, sc = 100, alpha 128, a = 255 and dc8 = 200 give sa = 128 and 100 +
                // (200*127 + 127)/255 = 200.
                const std::uint32_t sa = (((s >> 24) & 0xFF) * a + 127) / 255;
                const std::uint32_t scaled = (sc * a + 127) / 255;
                // The clamp keeps a byte from overflowing into the next channel when the source is
                // not truly premultiplied.
                r = std::min<std::uint32_t>(255, scaled + (dc8 * (255 - sa) + 127) / 255);
            } else {
                r = Blend8(sc, dc8, a);
            }
            out |= r << shift;
        }
        if (indexed)
            WritePixel(dt, dx, dy, ColorToPixel(dt, RGB((out >> 16) & 0xFF, (out >> 8) & 0xFF, out & 0xFF)));
        else
            WritePixel(dt, dx, dy, dt.bpp == 24 ? out & 0x00FFFFFF : out);
    });
    return TRUE;
}

BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, UINT transparent)
{
    TGdiDC* dc = nullptr;
    TGdiDC* sdc = nullptr;
    TSourceView view;
    TArea dst{};
    TArea src{};
    if (!PreparePair(dest, x, y, w, h, source, xs, ys, ws, hs, dc, sdc, view, dst, src))
        return FALSE;
    if (dc->Recorder != nullptr)
        RecordPair(*dc, *sdc, TGdiOp::TransparentBlt, x, y, w, h, xs, ys, ws, hs, static_cast<LONG>(transparent), src);
    TDrawScope scope(*dc);
    if (!scope.Ok() || dst.w == 0 || dst.h == 0 || src.w == 0 || src.h == 0)
        return TRUE;
    const TTarget& dt = scope.target;
    // Only the low 24 bits of the key are compared, as a COLORREF.
    const COLORREF key = transparent & 0x00FFFFFF;
    // Set up the same way as RunBlit's converter, so kept pixels come out as a BitBlt would write
    // them.
    TConverter convert{&dt, &view};
    convert.destMono = dt.bpp == 1;
    convert.monoZero = ColorToPixel(dt, Resolve(dc->S.TextColor));
    convert.monoOne = ColorToPixel(dt, Resolve(dc->S.BkColor));
    TPairJob job{&scope, &view, dst, src};
    ForEachPair(job, [&](int dx, int dy, int sx, int sy) {
        const std::uint32_t raw = ReadPixel(view.target, sx, sy);
        // The key is matched against the source colour before conversion. Matching pixels leave
        // the destination untouched.
        if (PixelToColor(view.target, raw) == key)
            return;
        std::uint32_t v = convert(raw);
        if (dt.bpp == 24)
            v &= 0x00FFFFFF;
        WritePixel(dt, dx, dy, v);
    });
    return TRUE;
}

// ===== Source captures for the recorder ====================================

namespace gdi {

std::shared_ptr<const TGdiBits> CaptureSource(TGdiDC& source, int x, int y, int w, int h)
{
    TTarget t;
    // A DC without a readable surface gives no capture at all, which differs from an empty one.
    if (!DcTarget(source, t))
        return nullptr;
    const TGdiBitmap* bm = source.HasSurface ? nullptr : source.S.Bitmap.As<TGdiBitmap>();
    auto bits = std::make_shared<TGdiBits>();
    bits->MonoDdb = t.bpp == 1 && bm != nullptr && !bm->Dib;
    bits->SrcBkColor = Resolve(source.S.BkColor);
    // The requested extents are stored as given, sign included, so a player can locate the block.
    bits->SrcWidth = w;
    bits->SrcHeight = h;
    // The part of the source rectangle that lies on the surface; sub-byte
    // formats start on a byte so that rows copy as bytes.
    // A negative extent covers the pixels back from the origin, inclusive, as
    // the blits read them.
    const std::int64_t ax = x;
    const std::int64_t ay = y;
    // For a negative extent the covered area runs back from the origin, inclusive. For example, x
    // = 10 with w = -4 covers 7..10.
    const std::int64_t left = w < 0 ? ax + w + 1 : ax;
    const std::int64_t top = h < 0 ? ay + h + 1 : ay;
    // The area is clamped to the surface, and the arithmetic stays in 64 bits so that extreme
    // extents cannot wrap.
    std::int64_t x0 = std::clamp<std::int64_t>(left, 0, t.width);
    const std::int64_t x1 = std::clamp<std::int64_t>(left + std::abs(std::int64_t{w}), 0, t.width);
    const std::int64_t y0 = std::clamp<std::int64_t>(top, 0, t.height);
    const std::int64_t y1 = std::clamp<std::int64_t>(top + std::abs(std::int64_t{h}), 0, t.height);
    if (x1 <= x0 || y1 <= y0)
        return bits;  // nothing of it: an empty capture
    const int perByte = t.bpp < 8 ? 8 / t.bpp : 1;
    // In sub-byte formats, the left edge moves down to a byte boundary. For example, at 1-bit, x0
    // = 13 becomes 8, and at 4-bit, 13 becomes 12.
    x0 -= x0 % perByte;
    const auto width = static_cast<int>(x1 - x0);
    const auto height = static_cast<int>(y1 - y0);
    // SrcX and SrcY give the request's origin relative to the captured block's top-left pixel. For
    // example, x = 13 with x0 = 8 gives SrcX = 5.
    bits->SrcX = static_cast<LONG>(ax - x0);
    bits->SrcY = static_cast<LONG>(ay - y0);

    BITMAPINFOHEADER header;
    header.biWidth = width;
    // A negative height marks the rows as stored from the top.
    header.biHeight = -height;  // rows from the top
    header.biBitCount = static_cast<WORD>(t.bpp);
    std::vector<RGBQUAD> colors;
    if (bits->MonoDdb)
        colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    else if (t.bpp <= 8)
        colors.assign(t.colors, t.colors + t.colorCount);
    header.biClrUsed = static_cast<DWORD>(colors.size());
    // Info holds the header followed directly by the colour table.
    bits->Info.resize(sizeof header + colors.size() * sizeof(RGBQUAD));
    std::memcpy(bits->Info.data(), &header, sizeof header);
    if (!colors.empty())
        std::memcpy(bits->Info.data() + sizeof header, colors.data(), colors.size() * sizeof(RGBQUAD));

    const std::size_t stride = DibStride(width, t.bpp);
    // rowBytes counts the bytes holding the block's pixels, rounded up. For example, 5 pixels at
    // 1-bit take one byte. Each row is laid out with DibStride.
    const auto rowBytes = static_cast<std::size_t>((static_cast<std::int64_t>(width) * t.bpp + 7) / 8);
    // x0 lies on a byte boundary, so this offset is exact.
    const auto offset = static_cast<std::size_t>(x0 * t.bpp / 8);
    // Data starts zeroed, so each row's bytes past rowBytes are zero.
    bits->Data.assign(stride * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row)
        std::memcpy(bits->Data.data() + static_cast<std::size_t>(row) * stride,
                    t.Row(static_cast<int>(y0) + row) + offset, rowBytes);
    return bits;
}

}  // namespace gdi
