// The 3D canvas against the drawing layer's raw primitives on the same
// 1300 x 784 buffer: a frame of 10 000 shaded cubes, and a 1 000 000-point
// polyline at a depth. The Raw runs draw the same projected shapes with GDI
// calls and no engine in between: the limit the canvas can approach.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "chart/engine/TeCanvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

namespace {

constexpr int kWidth = 1300;
constexpr int kHeight = 784;
// 125 columns by 80 rows of cubes; CubeRect spaces them 9 px across and 8 px down.
constexpr int kCubesAcross = 125;
constexpr int kCubesDown = 80;  // 10 000 cubes
// Points in the Wave polyline. Spread over about 1180 px of width, this puts roughly 850 points on
// each pixel column.
constexpr int kPoints = 1000000;

// A buffered chart canvas over a destination bitmap, set up once.
struct TScene {
    // Every benchmark in this file shares this setup: it starts the canvas unit, sets the view,
    // sizes the destination bitmap and binds the canvas to it, so the timed loops only draw.
    explicit TScene(bool orthogonal)
    {
        TeCanvasInit();
        options.SetOrthogonal(orthogonal);
        options.SetPerspective(0);
        destination.SetSize(kWidth, kHeight);
        const TRect r{0, 0, kWidth, kHeight};
        (void)canvas.InitWindow(destination.Canvas(), &options, clWhite, true, r);
        // Sets the projection over the full rectangle before anything is drawn; the
        // Calculate3DPosition and Calc3DPoints calls in the Raw and ProjectOnly runs use it.
        canvas.Projection(100, r, r);
    }
    ~TScene() { TeCanvasShutdown(); }
    TScene(const TScene&) = delete;
    TScene& operator=(const TScene&) = delete;

    // Runs inside every timed loop, canvas and raw alike, so each frame starts from a white buffer
    // and both sides pay the same clearing cost.
    void Clear()
    {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(clWhite);
        canvas.FillRect(TRect{0, 0, kWidth + 1, kHeight + 1});
    }

    TView3DOptions options;
    TBitmap destination;
    TTeeCanvas3D canvas;
};

// Screen rectangle of the cube in column i, row j: 6 x 5 px with 3 px gaps. For example, i = 124
// and j = 79 give {1156, 692, 1162, 697}, the far corner, still inside the buffer.
TRect CubeRect(int i, int j)
{
    const int x = 40 + i * 9;
    const int y = 60 + j * 8;
    return TRect{x, y, x + 6, y + 5};
}

void CubesThroughCanvas(benchmark::State& state, bool orthogonal)
{
    TScene scene(orthogonal);
    TTeeCanvas3D& c = scene.canvas;
    // No outline, so only filled faces are drawn, matching the NULL_PEN the raw version selects.
    c.Pen()->SetStyle(psClear);
    for (auto _ : state) {
        scene.Clear();
        for (int j = 0; j < kCubesDown; ++j) {
            for (int i = 0; i < kCubesAcross; ++i) {
                // The shade shifts with the column index, so each of the 125 columns gets its own
                // colour; CubesRaw uses the same base.
                c.Brush()->SetColor(static_cast<TColor>(0x2060A0 + i));
                // A cube from depth 0 to 6 on the rectangle. The canvas projects and fills its
                // faces on each call, so projection is inside the timing here.
                c.Cube(CubeRect(i, j), 0, 6, true);
            }
        }
        benchmark::DoNotOptimize(c.Bitmap()->ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * kCubesAcross * kCubesDown);
}

// The same faces, projected beforehand, drawn with the DC brush.
void CubesRaw(benchmark::State& state, bool orthogonal)
{
    TScene scene(orthogonal);
    TTeeCanvas3D& c = scene.canvas;
    // One prepared polygon: four projected corners and a final colour, so the timed loop only sets
    // the brush and draws.
    struct TFace {
        TPoint Points[4];
        COLORREF Color;
    };
    std::vector<TFace> faces;
    for (int j = 0; j < kCubesDown; ++j) {
        for (int i = 0; i < kCubesAcross; ++i) {
            const TRect r = CubeRect(i, j);
            const TColor base = static_cast<TColor>(0x2060A0 + i);
            // Projects the four corners through the scene's canvas and darkens the base colour
            // when dark is positive; the front face passes 0 and keeps the base.
            auto face = [&](std::initializer_list<TPoint3D> corners, int dark) {
                TFace f{};
                int k = 0;
                for (const TPoint3D& p : corners) {
                    f.Points[k++] = c.Calculate3DPosition(p);
                }
                f.Color = static_cast<COLORREF>(dark > 0 ? ApplyDark(base, dark) : base);
                faces.push_back(f);
            };
            face({{r.left, r.top, 0}, {r.right, r.top, 0}, {r.right, r.bottom, 0}, {r.left, r.bottom, 0}}, 0);
            // Right side, with x fixed at r.right and spanning depth 0 to 6.
            face({{r.right, r.top, 0}, {r.right, r.top, 6}, {r.right, r.bottom, 6}, {r.right, r.bottom, 0}},
                 DarkerColorQuantity);
            // Top side, with y fixed at r.top. Three faces per cube give 30 000 polygons per
            // frame.
            face({{r.left, r.top, 0}, {r.right, r.top, 0}, {r.right, r.top, 6}, {r.left, r.top, 6}}, DarkColorQuantity);
        }
    }
    HDC dc = c.Bitmap()->Canvas()->Handle();
    for (auto _ : state) {
        scene.Clear();
        // Fetched again after Clear, so the polygons go to the handle the bitmap's canvas holds
        // once the clear has run.
        dc = c.Bitmap()->Canvas()->Handle();
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        // The stock DC brush takes its colour from SetDCBrushColor, so no brush is created or
        // deleted per face.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
        for (const TFace& f : faces) {
            SetDCBrushColor(dc, f.Color);
            Polygon(dc, f.Points, 4);
        }
        // Puts the canvas's own pen and brush back before the next Clear draws through the canvas.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        benchmark::DoNotOptimize(c.Bitmap()->ScanLine(0));
    }
    // Counted per cube, not per polygon, so the rate compares directly with CubesThroughCanvas.
    state.SetItemsProcessed(state.iterations() * kCubesAcross * kCubesDown);
}

std::vector<TPoint> Wave()
{
    std::vector<TPoint> points(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        // x runs from 20 to 1199 across the points, with the product taken in 64 bits; i = 500000
        // gives 20 + 590 = 610.
        const int x = 20 + static_cast<int>(std::int64_t{i} * (kWidth - 120) / kPoints);
        // y swings 300 px either way about row 392. The sine repeats about every 6283 points, so
        // roughly 159 waves cross the width.
        const int y = kHeight / 2 + static_cast<int>(300 * std::sin(i * 0.001));
        points[static_cast<std::size_t>(i)] = TPoint{x, y};
    }
    return points;
}

void PolylineThroughCanvas(benchmark::State& state)
{
    TScene scene(true);
    const std::vector<TPoint> points = Wave();
    TTeeCanvas3D& c = scene.canvas;
    c.Pen()->SetColor(clBlue);
    for (auto _ : state) {
        scene.Clear();
        // Draws at depth 40 and projects all million points on every call.
        c.Polyline(points, 40);
        benchmark::DoNotOptimize(c.Bitmap()->ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void PolylineRaw(benchmark::State& state)
{
    TScene scene(true);
    TTeeCanvas3D& c = scene.canvas;
    c.Pen()->SetColor(clBlue);
    std::vector<TPoint> points = Wave();
    for (TPoint& p : points) {
        // Projected once, before timing, at the same depth 40, so the loop below measures only
        // Clear and the GDI Polyline.
        p = c.Calculate3DPosition(p.x, p.y, 40);
    }
    for (auto _ : state) {
        scene.Clear();
        HDC dc = c.Bitmap()->Canvas()->Handle();
        Polyline(dc, points.data(), static_cast<int>(points.size()));
        benchmark::DoNotOptimize(c.Bitmap()->ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The projection of the polyline alone, the canvas's share of its time.
void ProjectOnly(benchmark::State& state)
{
    TScene scene(true);
    const std::vector<TPoint> points = Wave();
    for (auto _ : state) {
        // Projects the million points at depth 40 into a new array each iteration. No item rate is
        // set, so only the time is reported.
        TPointArray p = scene.canvas.Calc3DPoints(points, 40);
        benchmark::DoNotOptimize(p.data());
    }
}

void Cubes_Orthogonal_Canvas(benchmark::State& state)
{
    CubesThroughCanvas(state, true);
}
void Cubes_Orthogonal_Raw(benchmark::State& state)
{
    CubesRaw(state, true);
}
void Cubes_Rotated_Canvas(benchmark::State& state)
{
    CubesThroughCanvas(state, false);
}
void Cubes_Rotated_Raw(benchmark::State& state)
{
    CubesRaw(state, false);
}

}  // namespace

BENCHMARK(Cubes_Orthogonal_Canvas)->Unit(benchmark::kMillisecond);
BENCHMARK(Cubes_Orthogonal_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(Cubes_Rotated_Canvas)->Unit(benchmark::kMillisecond);
BENCHMARK(Cubes_Rotated_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(PolylineThroughCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(PolylineRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectOnly)->Unit(benchmark::kMillisecond);
