// The rasteriser against cairo doing the same aliased work on a buffer of the
// same size: rectangle fills, a 100 000-segment polyline, outlined ellipses
// and small outlined polygons.
// Each pair runs the same figures; compare the times of the Ours/Cairo pairs.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/platform/gdi/BenchDC.h"
#include "platform/gdi/Gdi.h"

namespace {

// Both sides draw on buffers of this size, 1024 x 768 pixels at 4 bytes each.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Our side: a DIB section of the benchmark's size.
struct TOurs : TBenchDC {
    // The constructor sizes the DIB section to the benchmark's width and height.
    TOurs() : TBenchDC(kWidth, kHeight) {}
};

// Cairo's side: an image surface over a pixel buffer this struct owns, with one 32-bit word per
// pixel.
struct TCairo {
    // The vector is zero-filled at kWidth * kHeight words. It is declared before surface and cr,
    // so it already exists when the surface is created over it.
    TCairo() : pixels(static_cast<std::size_t>(kWidth) * kHeight)
    {
        // The stride is kWidth * 4 = 4096 bytes, because the RGB24 format still stores each pixel
        // in 32 bits.
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                      CAIRO_FORMAT_RGB24, kWidth, kHeight, kWidth * 4);
        cr = cairo_create(surface);
        // Antialiasing is turned off so cairo draws hard-edged pixels, like the GDI side.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~TCairo()
    {
        // The context is destroyed before the surface it draws on. The pixel vector is freed only
        // after the destructor body has run.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    std::vector<std::uint32_t> pixels;
    cairo_surface_t* surface;
    cairo_t* cr;
};

// Deterministic figures shared by both sides.
std::uint32_t Next(std::uint32_t& s)
{
    // A linear congruential step that wraps modulo 2^32. Only the upper 24 bits are returned,
    // since the low bits of a power-of-two-modulus generator repeat with short periods. Each
    // figure generator has its own fixed seed, so both sides get identical figures on every run.
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

std::vector<RECT> Rects()
{
    std::vector<RECT> out;
    std::uint32_t s = 1;
    for (int i = 0; i < 1000; ++i) {
        // Rectangles are 1 to 200 pixels on a side and are clipped to the canvas. For example, x =
        // 1000 with w = 150 gives right = min(1150, 1024) = 1024.
        const int x = static_cast<int>(Next(s) % kWidth);
        const int y = static_cast<int>(Next(s) % kHeight);
        const int w = 1 + static_cast<int>(Next(s) % 200);
        const int h = 1 + static_cast<int>(Next(s) % 200);
        out.push_back(RECT{x, y, std::min(x + w, kWidth), std::min(y + h, kHeight)});
    }
    return out;
}

// A chart line: x advancing across the width, y wandering.
std::vector<POINT> ChartLine()
{
    std::vector<POINT> out;
    std::uint32_t s = 2;
    int y = kHeight / 2;
    // There are 100 001 points, so 100 000 segments. y takes a random-walk step of −20..+20 per
    // point and is clamped to the canvas height.
    for (int i = 0; i <= 100000; ++i) {
        y += static_cast<int>(Next(s) % 41) - 20;
        y = std::clamp(y, 0, kHeight - 1);
        // x reaches 1023 only at i = 100 000. About 98 consecutive points share each x column, so
        // most segments are short vertical runs.
        out.push_back(POINT{static_cast<LONG>(static_cast<std::int64_t>(i) * (kWidth - 1) / 100000), y});
    }
    return out;
}

// Segments between random points anywhere on the surface (10 000: cairo
// needs seconds for more).
std::vector<POINT> Scribble()
{
    std::vector<POINT> out;
    std::uint32_t s = 3;
    // There are 10 001 points, so 10 000 segments crossing the whole surface.
    for (int i = 0; i <= 10000; ++i)
        out.push_back(POINT{static_cast<LONG>(Next(s) % kWidth), static_cast<LONG>(Next(s) % kHeight)});
    return out;
}

std::vector<RECT> EllipseBoxes()
{
    std::vector<RECT> out;
    std::uint32_t s = 4;
    for (int i = 0; i < 1000; ++i) {
        // Boxes start at most 923 pixels across and 667 down and are at most 99 on a side, so
        // every box stays inside the canvas.
        const int x = static_cast<int>(Next(s) % (kWidth - 100));
        const int y = static_cast<int>(Next(s) % (kHeight - 100));
        const int w = 4 + static_cast<int>(Next(s) % 96);
        const int h = 4 + static_cast<int>(Next(s) % 96);
        out.push_back(RECT{x, y, x + w, y + h});
    }
    return out;
}

void Ours_FillRects(benchmark::State& state)
{
    TOurs o;
    // The figures are built before the loop, so only drawing is timed.
    const auto rects = Rects();
    HBRUSH brush = CreateSolidBrush(RGB(30, 120, 200));
    // The brush is passed to FillRect directly and never selected into the DC, so no restore is
    // needed.
    for (auto _ : state)
        for (const RECT& r : rects)
            FillRect(o.dc, &r, brush);
    DeleteObject(brush);
}

void Cairo_FillRects(benchmark::State& state)
{
    TCairo c;
    const auto rects = Rects();
    cairo_set_source_rgb(c.cr, 200 / 255.0, 120 / 255.0, 30 / 255.0);
    // The SOURCE operator replaces pixels instead of blending them, which is what a GDI fill does.
    cairo_set_operator(c.cr, CAIRO_OPERATOR_SOURCE);
    for (auto _ : state)
        for (const RECT& r : rects) {
            // One path and one fill per rectangle, matching one FillRect call per rectangle on the
            // GDI side.
            cairo_rectangle(c.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_fill(c.cr);
        }
    // Any drawing cairo still has pending is flushed to the pixel buffer before the surface is
    // destroyed.
    cairo_surface_flush(c.surface);
}

// Shared by the chart line and the scribble. The red pen is selected before the loop and replaced
// by the stock black pen before it is deleted.
void OursPolyline(benchmark::State& state, const std::vector<POINT>& pts)
{
    TOurs o;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    SelectObject(o.dc, pen);
    for (auto _ : state)
        Polyline(o.dc, pts.data(), static_cast<int>(pts.size()));
    SelectObject(o.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    // Items are segments: points − 1 per iteration, so the 100 001-point line counts 100 000 per
    // iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pts.size() - 1));
}

void CairoPolyline(benchmark::State& state, const std::vector<POINT>& pts)
{
    TCairo c;
    cairo_set_source_rgb(c.cr, 0, 0, 200 / 255.0);
    cairo_set_line_width(c.cr, 1);
    // The whole polyline is one path, stroked once per iteration.
    for (auto _ : state) {
        // Pixel centres, as an aliased one-pixel line is drawn.
        cairo_move_to(c.cr, pts[0].x + 0.5, pts[0].y + 0.5);
        for (std::size_t i = 1; i < pts.size(); ++i)
            cairo_line_to(c.cr, pts[i].x + 0.5, pts[i].y + 0.5);
        cairo_stroke(c.cr);
    }
    cairo_surface_flush(c.surface);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pts.size() - 1));
}

void Ours_ChartPolyline(benchmark::State& state)
{
    OursPolyline(state, ChartLine());
}
void Cairo_ChartPolyline(benchmark::State& state)
{
    CairoPolyline(state, ChartLine());
}
void Ours_ScribblePolyline(benchmark::State& state)
{
    OursPolyline(state, Scribble());
}
void Cairo_ScribblePolyline(benchmark::State& state)
{
    CairoPolyline(state, Scribble());
}

void Ours_Ellipses(benchmark::State& state)
{
    // The ellipses are filled with the selected brush and outlined with the DC's default black
    // pen.
    TOurs o;
    const auto boxes = EllipseBoxes();
    HBRUSH brush = CreateSolidBrush(RGB(0, 160, 60));
    SelectObject(o.dc, brush);
    for (auto _ : state)
        for (const RECT& r : boxes)
            Ellipse(o.dc, r.left, r.top, r.right, r.bottom);
    // WHITE_BRUSH, the default brush of a new DC, goes back in so the created brush is no longer
    // selected when it is deleted.
    SelectObject(o.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

void Cairo_Ellipses(benchmark::State& state)
{
    TCairo c;
    const auto boxes = EllipseBoxes();
    for (auto _ : state)
        for (const RECT& r : boxes) {
            const double w = r.right - r.left;
            const double h = r.bottom - r.top;
            cairo_save(c.cr);
            // The unit circle is translated to the box centre and scaled to radii of (w − 1) / 2
            // and (h − 1) / 2. For example, a box 10 wide at left 100 gives a centre of 105 and a
            // radius of 4.5.
            cairo_translate(c.cr, r.left + w / 2, r.top + h / 2);
            cairo_scale(c.cr, (w - 1) / 2, (h - 1) / 2);
            cairo_arc(c.cr, 0, 0, 1, 0, 2 * M_PI);
            // The scale is undone before stroking, so the 1-pixel line width is not scaled with
            // the path.
            cairo_restore(c.cr);
            cairo_set_source_rgb(c.cr, 60 / 255.0, 160 / 255.0, 0);
            // The path is filled with fill_preserve so the same path can then be stroked in black,
            // like Ellipse's brush interior with a pen outline.
            cairo_fill_preserve(c.cr);
            cairo_set_source_rgb(c.cr, 0, 0, 0);
            cairo_set_line_width(c.cr, 1);
            cairo_stroke(c.cr);
        }
    cairo_surface_flush(c.surface);
}

// Outlined quadrilaterals a few pixels across, as a dense chart's bars and
// faces are: the cost of one small figure, set-up included.
std::vector<POINT> SmallQuads()
{
    std::vector<POINT> out;
    std::uint32_t s = 5;
    for (int i = 0; i < 10000; ++i) {
        // Quads start at most 1015 across and 759 down, and each is at most 7 pixels on a side, so
        // every quad stays inside the canvas.
        const int x = static_cast<int>(Next(s) % (kWidth - 8));
        const int y = static_cast<int>(Next(s) % (kHeight - 8));
        out.push_back(POINT{x, y});
        // The corners go clockwise from the top-left point: a top-right point 1..6 to the right
        // and 0..2 down, a bottom-right point, then a bottom-left point 0..2 right and 2..6 down.
        out.push_back(POINT{x + 1 + static_cast<int>(Next(s) % 6), y + static_cast<int>(Next(s) % 3)});
        out.push_back(POINT{x + 1 + static_cast<int>(Next(s) % 6), y + 2 + static_cast<int>(Next(s) % 5)});
        out.push_back(POINT{x + static_cast<int>(Next(s) % 3), y + 2 + static_cast<int>(Next(s) % 5)});
    }
    return out;
}

void Ours_SmallPolygons(benchmark::State& state)
{
    TOurs o;
    const auto quads = SmallQuads();
    HBRUSH brush = CreateSolidBrush(RGB(0, 160, 60));
    SelectObject(o.dc, brush);
    for (auto _ : state)
        for (std::size_t i = 0; i < quads.size(); i += 4)
            Polygon(o.dc, quads.data() + i, 4);
    SelectObject(o.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(quads.size() / 4));
}

void Cairo_SmallPolygons(benchmark::State& state)
{
    TCairo c;
    const auto quads = SmallQuads();
    cairo_set_line_width(c.cr, 1);
    for (auto _ : state)
        for (std::size_t i = 0; i < quads.size(); i += 4) {
            // The 0.5 offsets put the corners on pixel centres, as with the polylines. The path is
            // closed so the outline comes back to the first corner.
            cairo_move_to(c.cr, quads[i].x + 0.5, quads[i].y + 0.5);
            for (std::size_t k = 1; k < 4; ++k)
                cairo_line_to(c.cr, quads[i + k].x + 0.5, quads[i + k].y + 0.5);
            cairo_close_path(c.cr);
            cairo_set_source_rgb(c.cr, 60 / 255.0, 160 / 255.0, 0);
            cairo_fill_preserve(c.cr);
            cairo_set_source_rgb(c.cr, 0, 0, 0);
            cairo_stroke(c.cr);
        }
    cairo_surface_flush(c.surface);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(quads.size() / 4));
}

}  // namespace

// Ours/Cairo pairs are registered next to each other, so their results print side by side, in
// milliseconds.
BENCHMARK(Ours_FillRects)->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo_FillRects)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_ChartPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo_ChartPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_ScribblePolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo_ScribblePolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Ellipses)->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo_Ellipses)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_SmallPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo_SmallPolygons)->Unit(benchmark::kMillisecond);
