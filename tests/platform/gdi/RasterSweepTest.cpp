// Many random polygons, lines and shapes, small and large, under every fill
// mode, raster operation and kind of clip, on 32-, 24- and 8-bit surfaces.
// The running hash of the surface after each call was taken from the
// rasteriser as it stood before its fast paths (batched spans, repeated rows
// as blocks, upright lines as columns, outlines painting overlapping upright
// segments once, wide 24-bit fills, the line's 64-bit set-up, the small
// crossing sort) were added: every pixel of every state must stay as it was.
// They were taken again when integer polygons and polygon regions (every
// group has them, as figures or as clips) came to sample each pixel at its
// own coordinates; the pixel rule itself is checked point by point in
// PrimitivesTest.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "tests/platform/gdi/TestCanvas.h"

namespace {

constexpr int kW = 97;
constexpr int kH = 83;

class TRandom {
public:
    explicit TRandom(std::uint32_t seed) : s_(seed * 2654435761u + 12345u) {}
    std::uint32_t Next()
    {
        s_ = s_ * 1664525u + 1013904223u;
        return s_ >> 8;
    }
    // [lo, hi]
    int In(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1)); }
    bool Chance(int percent) { return In(0, 99) < percent; }

private:
    std::uint32_t s_;
};

std::uint64_t HashSurface(const TTestCanvas& c, std::uint64_t h)
{
    const int rowBytes = c.width * c.bpp / 8;
    for (int y = 0; y < c.height; ++y) {
        const BYTE* row = GetBitmapScanLine(c.bitmap, y);
        for (int x = 0; x < rowBytes; ++x) {
            h ^= row[x];
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Points of a figure: small ones a few pixels across, large ones reaching
// past the surface's edges, thin tall ones as a chart's bars make.
std::vector<POINT> Figure(TRandom& r, int kind, int count)
{
    std::vector<POINT> pts;
    const int cx = r.In(-10, kW + 10);
    const int cy = r.In(-10, kH + 10);
    for (int i = 0; i < count; ++i) {
        POINT p{};
        switch (kind) {
        case 0:  // small
            p = POINT{cx + r.In(-4, 4), cy + r.In(-4, 4)};
            break;
        case 1:  // large
            p = POINT{r.In(-60, kW + 60), r.In(-60, kH + 60)};
            break;
        default:  // thin and tall
            p = POINT{cx + r.In(0, 1), r.In(-20, kH + 20)};
            break;
        }
        pts.push_back(p);
    }
    return pts;
}

HRGN RandomClip(TRandom& r)
{
    switch (r.In(0, 4)) {
    case 0: return nullptr;
    case 1: return CreateRectRgn(r.In(-5, 40), r.In(-5, 30), r.In(50, kW + 5), r.In(40, kH + 5));
    case 2: {
        // Several bands with holes: a clip of many boxes.
        HRGN all = CreateRectRgn(0, 0, 0, 0);
        for (int i = 0; i < 6; ++i) {
            const int x = r.In(0, kW - 10);
            const int y = r.In(0, kH - 10);
            HRGN part = CreateRectRgn(x, y, x + r.In(3, 50), y + r.In(3, 40));
            CombineRgn(all, all, part, i % 3 == 2 ? RGN_DIFF : RGN_OR);
            DeleteObject(part);
        }
        return all;
    }
    case 3: return CreateEllipticRgn(r.In(-10, 30), r.In(-10, 30), r.In(50, kW + 10), r.In(40, kH + 10));
    default: {
        const std::vector<POINT> p = Figure(r, 1, 5);
        return CreatePolygonRgn(p.data(), static_cast<int>(p.size()), r.Chance(50) ? WINDING : ALTERNATE);
    }
    }
}

HPEN RandomPen(TRandom& r)
{
    const COLORREF c = RGB(r.In(0, 255), r.In(0, 255), r.In(0, 255));
    switch (r.In(0, 7)) {
    case 0: return CreatePen(PS_NULL, 1, c);
    case 1: return CreatePen(PS_DOT, 1, c);
    case 2: return CreatePen(PS_DASHDOT, 0, c);
    case 3: return CreatePen(PS_SOLID, r.In(2, 5), c);
    case 4: {
        const LOGBRUSH lb{BS_SOLID, c, 0};
        return ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, static_cast<DWORD>(r.In(1, 4)),
                            &lb, 0, nullptr);
    }
    default: return CreatePen(PS_SOLID, r.In(0, 1), c);
    }
}

HBRUSH RandomBrush(TRandom& r)
{
    const COLORREF c = RGB(r.In(0, 255), r.In(0, 255), r.In(0, 255));
    switch (r.In(0, 4)) {
    case 0: return CreateHatchBrush(r.In(HS_HORIZONTAL, HS_DIAGCROSS), c);
    case 1: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default: return CreateSolidBrush(c);
    }
}

// Upright figures: bars, rectangles, L shapes, and lines along the axes.
void DrawUpright(TRandom& r, HDC dc)
{
    const int x = r.In(-20, kW);
    const int y = r.In(-20, kH);
    const int w = r.Chance(30) ? r.In(0, 2) : r.In(0, 90);
    const int h = r.In(0, 90);
    switch (r.In(0, 4)) {
    case 0: Rectangle(dc, x, y, x + w, y + h); break;
    case 1: {
        const RECT rc{x, y, x + w, y + h};
        FillRect(dc, &rc, static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)));
        break;
    }
    case 2: {
        const POINT p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        Polygon(dc, p, 4);
        break;
    }
    case 3: {
        const int m = r.In(0, h);
        const POINT p[6] = {{x, y}, {x + w / 2, y}, {x + w / 2, y + m}, {x + w, y + m}, {x + w, y + h}, {x, y + h}};
        Polygon(dc, p, 6);
        break;
    }
    default: {
        std::vector<POINT> p{{x, y}};
        for (int i = 0; i < 6; ++i) {
            POINT q = p.back();
            if (i % 2 == 0)
                q.y = r.In(-20, kH + 20);
            else
                q.x = r.In(-20, kW + 20);
            p.push_back(q);
        }
        Polyline(dc, p.data(), static_cast<int>(p.size()));
        break;
    }
    }
}

void DrawOne(TRandom& r, HDC dc, int group)
{
    if (group == 4) {
        DrawUpright(r, dc);
        return;
    }
    const int kind = group == 0 ? 0 : group == 1 ? 1 : r.In(0, 2);
    switch (group == 3 ? r.In(0, 5) : r.In(0, 2)) {
    case 0: {
        const std::vector<POINT> p = Figure(r, kind, r.In(2, 12));
        Polygon(dc, p.data(), static_cast<int>(p.size()));
        break;
    }
    case 1: {
        const std::vector<POINT> p = Figure(r, kind, r.In(6, 14));
        const int counts[2] = {3, static_cast<int>(p.size()) - 3};
        PolyPolygon(dc, p.data(), counts, 2);
        break;
    }
    case 2: {
        const std::vector<POINT> p = Figure(r, kind, r.In(2, 20));
        Polyline(dc, p.data(), static_cast<int>(p.size()));
        break;
    }
    case 3: {
        const int x = r.In(-10, kW);
        const int y = r.In(-10, kH);
        if (r.Chance(50))
            Ellipse(dc, x, y, x + r.In(0, 60), y + r.In(0, 60));
        else
            RoundRect(dc, x, y, x + r.In(0, 60), y + r.In(0, 60), r.In(0, 20), r.In(0, 20));
        break;
    }
    case 4: {
        const std::vector<POINT> p = Figure(r, kind, r.In(3, 9));
        HRGN rgn = CreatePolygonRgn(p.data(), static_cast<int>(p.size()), r.Chance(50) ? WINDING : ALTERNATE);
        HBRUSH b = CreateSolidBrush(RGB(r.In(0, 255), r.In(0, 255), r.In(0, 255)));
        FillRgn(dc, rgn, b);
        DeleteObject(b);
        DeleteObject(rgn);
        break;
    }
    default: {
        // A path with sub-pixel corners after a scaling map.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 16, 16, nullptr);
        SetViewportExtEx(dc, r.In(1, 40), r.In(1, 40), nullptr);
        const std::vector<POINT> p = Figure(r, 1, r.In(3, 8));
        BeginPath(dc);
        Polygon(dc, p.data(), static_cast<int>(p.size()));
        EndPath(dc);
        if (r.Chance(50))
            FillPath(dc);
        else
            StrokeAndFillPath(dc);
        SetMapMode(dc, MM_TEXT);
        break;
    }
    }
}

// Draws `steps` random calls in the group's style and returns the running hash.
std::uint64_t Sweep(int bpp, int group, int steps)
{
    TTestCanvas canvas(kW, kH, bpp);
    canvas.Noise(static_cast<unsigned>(bpp * 10 + group));
    TRandom r(static_cast<std::uint32_t>(bpp * 100 + group));
    std::uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < steps; ++i) {
        HRGN clip = RandomClip(r);
        SelectClipRgn(canvas.dc, clip);
        if (clip != nullptr)
            DeleteObject(clip);
        SetROP2(canvas.dc, r.In(R2_BLACK, R2_WHITE));
        SetPolyFillMode(canvas.dc, r.Chance(50) ? WINDING : ALTERNATE);
        SetBkMode(canvas.dc, r.Chance(50) ? OPAQUE : TRANSPARENT);
        SetBkColor(canvas.dc, RGB(r.In(0, 255), r.In(0, 255), r.In(0, 255)));
        HPEN pen = RandomPen(r);
        HBRUSH brush = RandomBrush(r);
        HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
        HGDIOBJ oldBrush = SelectObject(canvas.dc, brush);
        DrawOne(r, canvas.dc, group);
        SelectObject(canvas.dc, oldPen);
        SelectObject(canvas.dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
        h = HashSurface(canvas, h);
    }
    return h;
}

struct TSweepCase {
    int bpp;
    int group;  // 0 small figures, 1 large, 2 mixed with thin ones, 3 every kind of call, 4 upright
    std::uint64_t hash;
};

}  // namespace

TEST(RasterSweep, EveryPixelStaysAsItWas)
{
    const TSweepCase cases[] = {
        {32, 0, 0x066ed4c213846ca5ull}, {32, 1, 0x11d3bfe916ec7d9eull}, {32, 2, 0xe515266ebf31e278ull},
        {32, 3, 0xf229236f115d5780ull}, {24, 0, 0xc2c59d5130ce19c9ull}, {24, 1, 0x6cee42bb1bdde581ull},
        {24, 2, 0x944ba2fa35c538bfull}, {24, 3, 0x867cd6e2bed07d7eull}, {8, 0, 0x061c79a5441bd0acull},
        {8, 1, 0xb76324c6bca51403ull},  {8, 2, 0xc746895538b253b3ull},  {8, 3, 0x023ed4ca8938a3b2ull},
        {32, 4, 0x32f8ed5e60a1f30aull}, {24, 4, 0xbe29a4e36da446a0ull}, {8, 4, 0x58b10b7ad43b6f83ull},
    };
    for (const TSweepCase& c : cases) {
        const std::uint64_t h = Sweep(c.bpp, c.group, 1500);
        EXPECT_EQ(h, c.hash) << "bpp " << c.bpp << " group " << c.group << std::hex << ": 0x" << h;
    }
}
