// The chart panel: chart area from margins, bevels, border and shadow;
// buffered painting; setters that repaint only on change; listeners and
// MouseCancelled; window messages; the extended panel's back painting,
// back image placement, zoom settings, the not-xor zoom band and streams.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chart/engine/TeeProcs.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/ControlMessages.h"
#include "tests/chart/engine/ChartEngineTest.h"
#include "tests/support/HeadlessForms.h"

namespace {

// A panel that counts its repaint requests and frames; its frame is the
// panel's back.
class TProbePanel : public TCustomTeePanelExtended {
    MG_CLASS(TProbePanel, TCustomTeePanelExtended)

    explicit TProbePanel(TComponent* owner) : TCustomTeePanelExtended(owner) {}

    void Invalidate() override
    {
        ++Invalidates;
        TCustomTeePanelExtended::Invalidate();
    }
    using TCustomTeePanel::MouseMove;
    using TCustomTeePanel::Paint;
    using TCustomTeePanel::SetColorProperty;
    using TCustomTeePanel::SetDoubleProperty;
    using TCustomTeePanel::SetStringProperty;

    int Invalidates = 0;
    int Frames = 0;
    TRect FrameRect{};
    bool PaintBackInFrame = true;

protected:
    void InternalDraw(const TRect& rect) override
    {
        ++Frames;
        FrameRect = rect;
        if (PaintBackInFrame) {
            PanelPaint(rect);
        }
    }
};

// Records what it hears; optionally cancels mouse events.
class TProbeListener : public TTestListener {
public:
    void TeeEvent(TTeeEvent* event) override
    {
        Senders.push_back(event->Sender);
        if (auto* mouse = dynamic_cast<TTeeMouseEvent*>(event)) {
            Mouse.push_back(mouse->Event);
            LastX = mouse->X;
            LastY = mouse->Y;
            if (Cancel) {
                event->Sender->MouseCancelled = true;
            }
        } else if (dynamic_cast<TTeeView3DEvent*>(event) != nullptr) {
            ++View3DEvents;
        }
    }

    bool Cancel = false;
    std::vector<TCustomTeePanel*> Senders;
    std::vector<TTeeMouseEventKind> Mouse;
    int View3DEvents = 0;
    int LastX = -1;
    int LastY = -1;
};

// Draws the panel into a bitmap of its own size and returns the bitmap.
std::unique_ptr<TBitmap> DrawInto(TCustomTeePanel& panel, int width = 400, int height = 250)
{
    return DrawPanelInto(panel, width, height);
}

COLORREF Pixel(TBitmap& bitmap, int x, int y)
{
    return BitmapPixel(bitmap, x, y);
}

struct TAreaCase {
    const char* Name;
    std::function<void(TProbePanel&)> Setup;
    TRect Expected;
};

}  // namespace

// ===== Chart area ============================================================

TEST(TCustomTeePanel, ChartAreaFromMarginsBevelsBorderAndShadow)
{
    // Every case except the first and the inner-bevel case starts here, so the 3 and 4 percent
    // margins show without the default 1-pixel raised bevel; for 400 by 250 that is 12 pixels
    // across and 10 down.
    const auto noBevels = [](TProbePanel& p) { p.SetBevelOuter(bvNone); };
    // Each expected rectangle is for a 400 by 250 panel. Defaults: left 400 * 3 / 100 = 12, plus
    // the raised bevel's 1, gives 13, and top 250 * 4 / 100 = 10, plus 1, gives 11. Right and
    // bottom mirror these as 387 and 239.
    const TAreaCase cases[] = {
        {"defaults: raised outer bevel of 1", [](TProbePanel&) {}, {13, 11, 387, 239}},
        {"no bevels: 3 and 4 percent", noBevels, {12, 10, 388, 240}},
        {"margins in pixels",
         [&](TProbePanel& p) {
             noBevels(p);
             p.SetMarginUnits(muPixels);
             p.SetMarginLeft(5);
             p.SetMarginTop(6);
             p.SetMarginRight(7);
             p.SetMarginBottom(8);
         },
         {5, 6, 393, 242}},
        {"percent margins truncate",
         [&](TProbePanel& p) {
             noBevels(p);
             // With percent units the margin is scaled by the side it lies on: left 400 * 1 / 100
             // = 4, top 250 * 1 / 100 = 2.5, which truncates to 2.
             p.SetMarginLeft(1);  // 4 pixels
             p.SetMarginTop(1);   // 2.5 -> 2
         },
         {4, 2, 388, 240}},
        {"inner bevel, bevel width 2, border width 3",
         [](TProbePanel& p) {
             // The outer raised bevel of width 2, the border of 3 and the inner bevel of 2 add 7
             // on each side: 12 + 7 = 19, 10 + 7 = 17, 388 - 7 = 381, 240 - 7 = 233.
             p.SetBevelInner(bvLowered);
             p.SetBevelWidth(2);
             p.SetBorderWidth(3);
         },
         {19, 17, 381, 233}},
        {"visible border of width 2",
         [&](TProbePanel& p) {
             noBevels(p);
             // A visible border of width 2 takes 2 pixels from each side: 14, 12, 386, 238.
             p.Border()->SetVisible(true);
             p.Border()->SetWidth(2);
         },
         {14, 12, 386, 238}},
        {"shadow of 3 across and 2 down",
         [&](TProbePanel& p) {
             noBevels(p);
             // The shadow takes twice its size from the right and the bottom only: 388 - 2 * 3 =
             // 382 and 240 - 2 * 2 = 236, with left and top unchanged.
             p.Shadow()->SetHorizSize(3);
             p.Shadow()->SetVertSize(2);
         },
         {12, 10, 382, 236}},
        {"hidden shadow takes nothing",
         [&](TProbePanel& p) {
             noBevels(p);
             p.Shadow()->SetHorizSize(3);
             // Hiding the shadow gives back the room its size would take, leaving the plain 12,
             // 10, 388, 240.
             p.Shadow()->SetVisible(false);
         },
         {12, 10, 388, 240}},
        {"left passing right",
         [&](TProbePanel& p) {
             noBevels(p);
             p.SetMarginUnits(muPixels);
             // A left of 500 lies past the right of 400 - 3 = 397, so the expected right sits one
             // pixel past the left, at 501.
             p.SetMarginLeft(500);
         },
         {500, 4, 501, 246}},
        {"left meeting right",
         [&](TProbePanel& p) {
             noBevels(p);
             p.SetMarginUnits(muPixels);
             // Equal left and right margins make both edges 200, and the expected rectangle then
             // differs from the crossed case above.
             p.SetMarginLeft(200);
             p.SetMarginRight(200);
         },
         {200, 4, 600, 246}},
        {"a percent margin past 32 bits of pixels",
         [&](TProbePanel& p) {
             noBevels(p);
             // 68054317 * 400 is about 2.7e10, past 32 bits, but the expected left 68054317 * 4 =
             // 272217268 shows the product is not wrapped before the division by 100.
             p.SetMarginLeft(68054317);
         },
         {272217268, 10, 272217269, 240}},
        {"the largest pixel margin saturates",
         [&](TProbePanel& p) {
             noBevels(p);
             p.SetMarginUnits(muPixels);
             // INT32_MAX keeps the left at the largest int, and the right also stays at INT32_MAX
             // instead of overflowing to left + 1. A top of INT32_MIN ends at 0.
             p.SetMarginLeft(INT32_MAX);
             p.SetMarginTop(INT32_MIN);
         },
         {INT32_MAX, 0, INT32_MAX, 246}},
        {"negative margins stop at the bounds",
         [&](TProbePanel& p) {
             noBevels(p);
             p.SetMarginUnits(muPixels);
             // Negative pixel margins are clamped to the panel bounds, so left and top become 0.
             // Right and bottom keep the default pixel margins of 3 and 4: 397 and 246.
             p.SetMarginLeft(-20);
             p.SetMarginTop(-20);
         },
         {0, 0, 397, 246}},
    };
    // Each case gets a fresh panel, so no setting leaks from one case into the next.
    for (const TAreaCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProbePanel panel(nullptr);
        c.Setup(panel);
        // The chart area is only worked out while drawing, so each case draws before it checks.
        auto bitmap = DrawInto(panel);
        EXPECT_EQ(panel.PanelBounds(), (TRect{0, 0, 400, 250}));
        EXPECT_EQ(panel.FrameRect, (TRect{0, 0, 400, 250}));  // InternalDraw gets the whole panel
        EXPECT_EQ(panel.ChartArea, c.Expected);
        EXPECT_EQ(panel.ChartAreaWidth, c.Expected.right - c.Expected.left);
        EXPECT_EQ(panel.ChartAreaHeight, c.Expected.bottom - c.Expected.top);
        // The sum is taken in 64 bits because the saturating case adds INT32_MAX to itself.
        EXPECT_EQ(panel.ChartAreaXCenter, (std::int64_t{c.Expected.left} + c.Expected.right) / 2);
        EXPECT_EQ(panel.ChartAreaYCenter, (std::int64_t{c.Expected.top} + c.Expected.bottom) / 2);
    }
}

TEST(TCustomTeePanel, CustomChartAreaStaysAsPlaced)
{
    TProbePanel panel(nullptr);
    // With CustomChartArea set, drawing leaves a placed rectangle alone, even an inverted one with
    // right below left, and its width then comes out negative: 20 - 30 = -10.
    panel.CustomChartArea = true;
    panel.ChartArea = TRect{30, 40, 20, 100};
    auto bitmap = DrawInto(panel);
    EXPECT_EQ(panel.ChartArea, (TRect{30, 40, 20, 100}));
    EXPECT_EQ(panel.ChartAreaWidth, -10);
    EXPECT_EQ(panel.ChartAreaHeight, 60);
}

TEST(TCustomTeePanel, ConstructionDefaults)
{
    TProbePanel panel(nullptr);
    EXPECT_EQ(panel.Width(), 400);
    EXPECT_EQ(panel.Height(), 250);
    // The panel is expected to clear csSetCaption from its control style.
    EXPECT_FALSE(panel.ControlStyle().Contains(csSetCaption));
    EXPECT_EQ(panel.Color(), clBtnFace);
    EXPECT_EQ(panel.BevelOuter(), bvRaised);
    EXPECT_TRUE(panel.View3D());
    EXPECT_TRUE(panel.BufferedDisplay());
    EXPECT_FALSE(panel.Monochrome());
    EXPECT_FALSE(panel.Border()->Visible());
    EXPECT_EQ(panel.Border()->EndStyle(), esFlat);
    EXPECT_EQ(panel.PrintMargins(), (TRect{15, 15, 15, 15}));
    EXPECT_TRUE(panel.PrintProportional());
    EXPECT_EQ(panel.PrintScalePercent(), 0);
    EXPECT_EQ(panel.MarginUnits(), muPercent);
    EXPECT_TRUE(panel.ApplySeriesZOrder);
    EXPECT_TRUE(panel.RepaintEnabled);
    EXPECT_FALSE(panel.PanningState()->Active);
    EXPECT_EQ(panel.AllowPanning(), pmBoth);
    EXPECT_EQ(panel.GradientIfAny(), nullptr);
    EXPECT_EQ(panel.BackImageIfAny(), nullptr);
    TTeeZoom* zoom = panel.Zoom();
    EXPECT_TRUE(zoom->Allow());
    EXPECT_EQ(zoom->AnimatedSteps(), 8);
    EXPECT_EQ(zoom->Direction(), tzdBoth);
    EXPECT_EQ(zoom->MinimumPixels(), 16);
    EXPECT_EQ(zoom->MouseButton(), mbLeft);
    // The zoom brush and pen are expected to start out unmade. The Brush() and Pen() calls below
    // are expected to make them on demand.
    EXPECT_EQ(zoom->BrushIfAny(), nullptr);
    EXPECT_EQ(zoom->PenIfAny(), nullptr);
    EXPECT_EQ(zoom->Brush()->Color(), clWhite);
    EXPECT_EQ(zoom->Brush()->Style(), bsClear);
    EXPECT_EQ(zoom->Pen()->Color(), clWhite);
    // The pen colour matches its default here, so it is not stored; the stream test below relies
    // on this when Zoom.Brush is left out of the written text.
    EXPECT_FALSE(zoom->Pen()->IsColorStored());
}

// ===== Repaint requests ======================================================

TEST(TCustomTeePanel, SettersRepaintOnlyOnChange)
{
    // Each case is run twice: once with a new value, and once with that same value again.
    struct TSetterCase {
        const char* Name;
        std::function<void(TProbePanel&)> Set;
    };
    // These locals are what the generic colour, double and string setters write into; the lambdas
    // capture them by reference.
    TColor color = clRed;
    double number = 1.5;
    AnsiString text = "a";
    const TSetterCase cases[] = {
        {"MarginLeft", [](TProbePanel& p) { p.SetMarginLeft(9); }},
        {"SetMargin(3)", [](TProbePanel& p) { p.SetMargin(3, 0); }},
        {"MarginUnits", [](TProbePanel& p) { p.SetMarginUnits(muPixels); }},
        {"BorderRound", [](TProbePanel& p) { p.SetBorderRound(6); }},
        {"View3D", [](TProbePanel& p) { p.SetView3D(false); }},
        {"Monochrome", [](TProbePanel& p) { p.SetMonochrome(true); }},
        {"Border visible", [](TProbePanel& p) { p.Border()->SetVisible(true); }},
        {"Shadow size", [](TProbePanel& p) { p.Shadow()->SetHorizSize(4); }},
        {"3D rotation", [](TProbePanel& p) { p.View3DOptions()->SetRotation(20); }},
        {"gradient", [](TProbePanel& p) { p.Gradient()->SetVisible(true); }},
        {"back image mode", [](TProbePanel& p) { p.SetBackImageMode(pbmTile); }},
        {"colour property", [&](TProbePanel& p) { p.SetColorProperty(color, clBlue); }},
        {"double property", [&](TProbePanel& p) { p.SetDoubleProperty(number, 2.5); }},
        {"string property", [&](TProbePanel& p) { p.SetStringProperty(text, "b"); }},
    };
    for (const TSetterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProbePanel panel(nullptr);
        // Drawing first leaves the canvas clean, so any Dirty flag seen afterwards comes from the
        // setter alone.
        auto bitmap = DrawInto(panel);
        auto* canvas = dynamic_cast<TTeeCanvas3D*>(panel.Canvas());
        ASSERT_NE(canvas, nullptr);
        EXPECT_FALSE(canvas->Dirty());
        panel.Invalidates = 0;
        c.Set(panel);
        EXPECT_GE(panel.Invalidates, 1);
        EXPECT_TRUE(canvas->Dirty());
        // The redraw cleans the canvas again, so the second call starts from the same state as the
        // first.
        bitmap = DrawInto(panel);
        panel.Invalidates = 0;
        c.Set(panel);  // the same value again
        // Setting an unchanged value asks for no repaint and leaves the canvas clean.
        EXPECT_EQ(panel.Invalidates, 0);
        EXPECT_FALSE(canvas->Dirty());
    }
}

TEST(TCustomTeePanel, NoRepaintWhileRepaintIsOff)
{
    TProbePanel panel(nullptr);
    auto bitmap = DrawInto(panel);
    auto* canvas = dynamic_cast<TTeeCanvas3D*>(panel.Canvas());
    // While RepaintEnabled is false, setters still store their value but do not dirty the canvas.
    // A later explicit Invalidate catches up.
    panel.RepaintEnabled = false;
    panel.SetMarginLeft(20);
    EXPECT_FALSE(canvas->Dirty());
    EXPECT_EQ(panel.MarginLeft(), 20);
    panel.RepaintEnabled = true;
    panel.Invalidate();
    EXPECT_TRUE(canvas->Dirty());
}

TEST(TCustomTeePanel, ReplacingTheCanvasKeepsItsSettings)
{
    TProbePanel panel(nullptr);
    panel.SetMonochrome(true);
    // A null canvas is passed to check that it leaves the current canvas in place.
    panel.SetInternalCanvas(nullptr);  // ignored
    auto* replacement = new TTeeCanvas3D;
    // The replacement takes over the panel's monochrome setting and uses the panel's window canvas
    // as its reference canvas.
    panel.SetInternalCanvas(replacement);
    EXPECT_EQ(panel.Canvas(), replacement);
    EXPECT_TRUE(panel.Monochrome());
    EXPECT_EQ(replacement->ReferenceCanvas(), panel.WindowCanvas());
}

TEST(TCustomTeePanel, DoubleClickCancelledByItsHandlerIsAbortedSilently)
{
    TProbePanel panel(nullptr);
    int clicks = 0;
    panel.SetOnDblClick(TNotifyEvent::FromFunction([&](TObject*) { ++clicks; }));
    // A cancel flag left over from before is cleared before the handler runs, so this call raises
    // nothing.
    panel.MouseCancelled = true;
    EXPECT_NO_THROW(panel.DblClick());  // cleared first
    // The second handler sets the flag itself, so DblClick ends with EAbort. It does not count,
    // which leaves clicks at 1.
    panel.SetOnDblClick(TNotifyEvent::FromFunction([&](TObject*) { panel.MouseCancelled = true; }));
    EXPECT_THROW(panel.DblClick(), EAbort);
    EXPECT_EQ(clicks, 1);
}

TEST(TCustomTeePanel, MouseMovesReachListenersOnlyOutsideDesign)
{
    TProbePanel panel(nullptr);
    TProbeListener listener;
    panel.Listeners().Add(&listener);
    // MouseMove clears a leftover cancel flag and broadcasts meMove to the listeners.
    panel.MouseCancelled = true;
    panel.MouseMove({}, 3, 4);
    EXPECT_FALSE(panel.MouseCancelled);
    ASSERT_EQ(listener.Mouse.size(), 1u);
    EXPECT_EQ(listener.Mouse[0], meMove);
    // At design time the move reaches no listener, so the count stays at 1.
    panel.SetDesigning(true);
    panel.MouseMove({}, 5, 6);
    EXPECT_EQ(listener.Mouse.size(), 1u);
}

TEST(TCustomTeePanel, ClippingAllowedByTheTarget)
{
    struct TCase {
        bool Printing;
        bool Metafiling;
        bool ClipPrinting;
        bool ClipMetafiling;
        bool Expected;
    };
    // The fields are Printing, Metafiling, ClipPrinting, ClipMetafiling and the expected answer.
    // When neither printing nor metafiling, clipping is allowed. Otherwise the matching global
    // flag decides.
    const TCase cases[] = {
        {false, false, false, false, true}, {true, false, true, false, true},  {true, false, false, true, false},
        {false, true, false, true, true},   {false, true, true, false, false},
    };
    TProbePanel panel(nullptr);
    for (const TCase& c : cases) {
        panel.Printing = c.Printing;
        panel.Canvas()->Metafiling = c.Metafiling;
        TeeClipWhenPrinting = c.ClipPrinting;
        TeeClipWhenMetafiling = c.ClipMetafiling;
        EXPECT_EQ(panel.CanClip(), c.Expected) << c.Printing << c.Metafiling << c.ClipPrinting << c.ClipMetafiling;
    }
    // The clip flags are process-wide, so they are put back to true for later tests.
    TeeClipWhenPrinting = true;
    TeeClipWhenMetafiling = true;
}

TEST(TCustomTeePanel, HatchInTheBackColourStaysVisible)
{
    TProbePanel panel(nullptr);
    auto bitmap = DrawInto(panel, 20, 20);
    // The panel's canvas is pointed at the bitmap's, so SetBrushCanvas has a device to work on.
    panel.Canvas()->SetCanvas(bitmap->Canvas());
    TChartBrush brush;
    brush.SetStyle(bsCross);
    // A hatch whose colour equals the back colour would vanish. Red on red turns the brush black,
    // black on black turns it white, and a different back colour keeps red.
    panel.SetBrushCanvas(clRed, &brush, clRed);
    EXPECT_EQ(panel.Canvas()->Brush()->Color(), clBlack);
    panel.SetBrushCanvas(clBlack, &brush, clBlack);
    EXPECT_EQ(panel.Canvas()->Brush()->Color(), clWhite);
    panel.SetBrushCanvas(clRed, &brush, clBlue);
    EXPECT_EQ(panel.Canvas()->Brush()->Color(), clRed);
    // A solid brush keeps its own colour even when it matches the back.
    brush.SetStyle(bsSolid);
    panel.SetBrushCanvas(clRed, &brush, clRed);
    EXPECT_EQ(panel.Canvas()->Brush()->Color(), clRed);
}

TEST(TCustomTeePanel, CheckBoxIs13PixelsSquareAndScreenFacts)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(40, 40);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(TRect{0, 0, 40, 40});
    // The box is 13 pixels square from (10, 10), covering 10 to 22 on both axes. Column or row 23
    // and column 9 stay red.
    TeeDrawCheckBox(10, 10, bitmap.Canvas(), true, clBlue);
    EXPECT_NE(Pixel(bitmap, 10, 10), RGB(255, 0, 0));
    EXPECT_NE(Pixel(bitmap, 22, 22), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(bitmap, 23, 16), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(bitmap, 16, 23), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(bitmap, 9, 16), RGB(255, 0, 0));

    TProbePanel panel(nullptr);
    auto drawn = DrawInto(panel, 20, 20);
    panel.Canvas()->SetCanvas(drawn->Canvas());
    EXPECT_TRUE(panel.IsScreenHighColor());  // a 24-bit bitmap
    HDC dc = panel.Canvas()->GetHandle();
    const int vertical = GetDeviceCaps(dc, VERTSIZE);
    // When the device reports no vertical size, ScreenRatio is expected to be 0 and not a division
    // by zero. Otherwise it is HORZSIZE divided by VERTSIZE.
    if (vertical != 0) {
        EXPECT_DOUBLE_EQ(ScreenRatio(panel.Canvas()), static_cast<double>(GetDeviceCaps(dc, HORZSIZE)) / vertical);
    } else {
        EXPECT_EQ(ScreenRatio(panel.Canvas()), 0.0);
    }
}

// ===== Back painting =========================================================

TEST(TCustomTeePanelExtended, BackFillBevelsAndBorderPixels)
{
    TProbePanel panel(nullptr);
    panel.SetColor(clRed);
    auto bitmap = DrawInto(panel);
    const COLORREF highlight = ColorToRGB(clBtnHighlight);
    const COLORREF shadow = ColorToRGB(clBtnShadow);
    // The raised bevel is 1 pixel wide on the outermost ring: light along the top and left, dark
    // along the right and bottom. The panel colour fills from (1, 1) inward.
    EXPECT_EQ(Pixel(*bitmap, 0, 0), highlight);    // raised: light top-left
    EXPECT_EQ(Pixel(*bitmap, 200, 0), highlight);  // top edge
    EXPECT_EQ(Pixel(*bitmap, 399, 100), shadow);   // dark right edge
    EXPECT_EQ(Pixel(*bitmap, 200, 249), shadow);   // dark bottom edge
    EXPECT_EQ(Pixel(*bitmap, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(*bitmap, 200, 125), RGB(255, 0, 0));

    // A visible black border of width 1 outside a lowered bevel.
    panel.Border()->SetVisible(true);
    panel.Border()->SetColor(clBlack);
    panel.SetBevelOuter(bvLowered);
    bitmap = DrawInto(panel);
    // The border now takes the outermost ring, the lowered bevel the next one (dark top-left,
    // light bottom-right), and the fill starts at (2, 2).
    EXPECT_EQ(Pixel(*bitmap, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(*bitmap, 399, 249), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(*bitmap, 1, 1), shadow);  // lowered: dark top-left
    EXPECT_EQ(Pixel(*bitmap, 398, 248), highlight);
    EXPECT_EQ(Pixel(*bitmap, 2, 2), RGB(255, 0, 0));
}

TEST(TCustomTeePanelExtended, GradientAndClearColour)
{
    TProbePanel panel(nullptr);
    panel.SetBevelOuter(bvNone);
    panel.Gradient()->SetVisible(true);
    panel.Gradient()->SetStartColor(clBlue);
    // Equal start and end colours give a flat blue, so one pixel shows that the gradient replaced
    // the red fill.
    panel.Gradient()->SetEndColor(clBlue);
    panel.SetColor(clRed);
    auto bitmap = DrawInto(panel);
    EXPECT_EQ(Pixel(*bitmap, 100, 100), RGB(0, 0, 255));

    // Setting a null gradient drops it, so the plain colour fills the back again.
    panel.SetGradient(nullptr);
    EXPECT_EQ(panel.GradientIfAny(), nullptr);
    bitmap = DrawInto(panel);
    EXPECT_EQ(Pixel(*bitmap, 100, 100), RGB(255, 0, 0));
}

TEST(TCustomTeePanelExtended, ShadowStripTakesTheOwnColourAndTheBodyShrinks)
{
    TProbePanel panel(nullptr);
    panel.SetBevelOuter(bvNone);
    panel.SetColor(clRed);
    // Smoothing is off so the shadow pixels are exactly black.
    panel.Shadow()->SetSmooth(false);
    panel.Shadow()->SetColor(clBlack);
    panel.Shadow()->SetHorizSize(3);
    panel.Shadow()->SetVertSize(3);
    auto bitmap = DrawInto(panel);
    // The body ends 2 * 3 + 1 - 1 = 6 pixels in; the shadow falls from 3 in.
    EXPECT_EQ(Pixel(*bitmap, 393, 100), RGB(255, 0, 0));
    // At 395 the pixel is inside the 3-pixel shadow strip. At 245 the pixel is inside the strip
    // along the bottom.
    EXPECT_EQ(Pixel(*bitmap, 395, 100), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(*bitmap, 100, 245), RGB(0, 0, 0));
    // Beyond the shadow and above it: the colour around (the panel's own
    // without a parent).
    EXPECT_EQ(Pixel(*bitmap, 398, 100), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(*bitmap, 396, 1), RGB(255, 0, 0));
}

TEST(TCustomTeePanelExtended, BackImagePlacement)
{
    // A solid blue 100 by 50 picture, so every probe below is either blue (picture) or red (panel
    // fill).
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(100, 50);
    picture.Canvas()->Brush()->SetColor(clBlue);
    picture.Canvas()->FillRect(TRect{0, 0, 100, 50});

    struct TPlacement {
        const char* Name;
        TTeeBackImageMode Mode;
        int Left;
        int Top;
        std::vector<std::pair<TPoint, COLORREF>> Probes;
    };
    const COLORREF blue = RGB(0, 0, 255);
    const COLORREF red = RGB(255, 0, 0);
    // The panel is 300 by 150. Centred, the picture spans x 100 to 199 and y 50 to 99. At the
    // custom offset (7, 9) it spans 7 to 106 and 9 to 58. Three by three tiles cover the panel
    // exactly, and stretching fills it.
    const TPlacement cases[] = {
        {"centre: (300 - 100) / 2, (150 - 50) / 2",
         pbmCenter,
         0,
         0,
         {{{100, 50}, blue}, {{199, 99}, blue}, {{99, 50}, red}, {{200, 99}, red}, {{150, 100}, red}}},
        {"custom offset", pbmCustom, 7, 9, {{{7, 9}, blue}, {{106, 58}, blue}, {{6, 9}, red}, {{107, 58}, red}}},
        {"tiles", pbmTile, 0, 0, {{{0, 0}, blue}, {{150, 75}, blue}, {{299, 149}, blue}}},
        {"stretched", pbmStretch, 0, 0, {{{0, 0}, blue}, {{299, 149}, blue}}},
    };
    for (const TPlacement& c : cases) {
        SCOPED_TRACE(c.Name);
        TProbePanel panel(nullptr);
        // Without the bevel the picture's placement is measured from the panel's own corner.
        panel.SetBevelOuter(bvNone);
        panel.SetColor(clRed);
        panel.BackImage()->Assign(&picture);
        panel.BackImage()->SetMode(c.Mode);
        panel.BackImage()->SetLeft(c.Left);
        panel.BackImage()->SetTop(c.Top);
        // HasBackImage must hold, or the probes below would only be testing the red fill.
        ASSERT_TRUE(panel.HasBackImage());
        auto bitmap = DrawInto(panel, 300, 150);
        for (const auto& [point, color] : c.Probes) {
            EXPECT_EQ(Pixel(*bitmap, point.x, point.y), color) << point.x << "," << point.y;
        }
    }
}

TEST(TCustomTeePanelExtended, BackImageEdgeCases)
{
    TProbePanel panel(nullptr);
    panel.SetBevelOuter(bvNone);
    panel.SetColor(clRed);
    EXPECT_FALSE(panel.HasBackImage());
    EXPECT_FALSE(panel.BackImageTransp());
    // With no graphic, asking for transparency is ignored and reads back false.
    panel.SetBackImageTransp(true);  // no graphic: nothing
    EXPECT_FALSE(panel.BackImageTransp());

    // An empty graphic is not drawn.
    TBitmap empty;
    panel.BackImage()->Assign(&empty);
    EXPECT_FALSE(panel.HasBackImage());

    // A tile of width 0 draws nothing.
    TBitmap thin;
    // A zero-width tile must draw nothing, so the fill stays red.
    thin.SetSize(0, 10);
    panel.BackImage()->Assign(&thin);
    panel.BackImage()->SetMode(pbmTile);
    auto bitmap = DrawInto(panel, 50, 50);
    EXPECT_EQ(Pixel(*bitmap, 10, 10), RGB(255, 0, 0));

    // Inside: the panel leaves it to the chart.
    TBitmap blue;
    blue.SetSize(10, 10);
    blue.Canvas()->Brush()->SetColor(clBlue);
    blue.Canvas()->FillRect(TRect{0, 0, 10, 10});
    panel.BackImage()->Assign(&blue);
    panel.BackImage()->SetMode(pbmStretch);
    // With Inside set, the panel leaves the image for the chart to draw, so the panel back stays
    // red. Clearing it lets the stretched blue cover the back.
    panel.SetBackImageInside(true);
    bitmap = DrawInto(panel, 50, 50);
    EXPECT_EQ(Pixel(*bitmap, 10, 10), RGB(255, 0, 0));
    panel.SetBackImageInside(false);
    bitmap = DrawInto(panel, 50, 50);
    EXPECT_EQ(Pixel(*bitmap, 10, 10), RGB(0, 0, 255));
    EXPECT_FALSE(panel.BackImageTransp());
    // Once a graphic exists, the transparency setting is kept.
    panel.SetBackImageTransp(true);
    EXPECT_TRUE(panel.BackImageTransp());

    // Setting a null back image drops it, so BackImageIfAny reports none.
    panel.SetBackImage(nullptr);
    EXPECT_EQ(panel.BackImageIfAny(), nullptr);
}

TEST(TCustomTeePanelExtended, ZoomBandDrawnTwiceRestoresThePixels)
{
    // The case is run once with only the pen outline and once with a solid yellow brush filling
    // the band.
    for (const bool withBrush : {false, true}) {
        SCOPED_TRACE(withBrush ? "with a solid brush" : "with the pen only");
        TProbePanel panel(nullptr);
        panel.SetBevelOuter(bvNone);
        panel.SetColor(clRed);
        auto bitmap = DrawInto(panel, 100, 80);
        if (withBrush) {
            panel.Zoom()->Brush()->SetStyle(bsSolid);
            panel.Zoom()->Brush()->SetColor(clYellow);
        }
        // Some detail under the band.
        bitmap->Canvas()->SetPixels(20, 10, clBlue);
        bitmap->Canvas()->SetPixels(30, 30, clGreen);
        // A snapshot of every pixel, taken after the detail pixels are set, is the reference the
        // second drawing must restore.
        std::vector<COLORREF> before;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 100; ++x) {
                before.push_back(Pixel(*bitmap, x, y));
            }
        }
        // The panel canvas is pointed at the bitmap, so the band is drawn straight into the pixels
        // being compared.
        panel.Canvas()->SetCanvas(bitmap->Canvas());
        panel.Zoom()->Activate(50, 40);
        panel.Zoom()->EndX = 10;
        panel.Zoom()->EndY = 5;
        // Activate starts the band at (50, 40). After the end is moved to (10, 5), Check orders
        // the corners: Start (10, 5) and End (50, 40).
        panel.Zoom()->Check();
        EXPECT_EQ(panel.Zoom()->StartX, 10);
        EXPECT_EQ(panel.Zoom()->EndY, 40);

        panel.DrawZoomRectangle();
        // The band shows on its outline, and inside only with a brush.
        EXPECT_NE(Pixel(*bitmap, 10, 20), RGB(255, 0, 0));
        EXPECT_EQ(Pixel(*bitmap, 60, 60), RGB(255, 0, 0));
        if (withBrush) {
            EXPECT_NE(Pixel(*bitmap, 30, 30), RGB(0, 128, 0));
        } else {
            EXPECT_EQ(Pixel(*bitmap, 30, 30), RGB(0, 128, 0));
        }
        // The band is drawn not-xor, so drawing the same rectangle again must undo every pixel of
        // the first drawing.
        panel.DrawZoomRectangle();
        std::size_t i = 0;
        int changed = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 100; ++x) {
                changed += Pixel(*bitmap, x, y) != before[i++] ? 1 : 0;
            }
        }
        EXPECT_EQ(changed, 0);
    }
}

TEST(TCustomTeePanelExtended, UndoZoomAndAssign)
{
    TProbePanel panel(nullptr);
    int undos = 0;
    // The handler runs before Zoomed is cleared, so it still sees the zoomed state.
    panel.OnUndoZoom = TNotifyEvent::FromFunction([&](TObject* sender) {
        EXPECT_EQ(sender, &panel);
        EXPECT_TRUE(panel.Zoomed);  // still set while the handler runs
        ++undos;
    });
    panel.Zoomed = true;
    panel.Invalidates = 0;
    panel.UndoZoom();
    EXPECT_EQ(undos, 1);
    EXPECT_GE(panel.Invalidates, 1);
    EXPECT_FALSE(panel.Zoomed);

    TProbePanel source(nullptr);
    source.SetAllowPanning(pmVertical);
    source.Zoom()->SetMinimumPixels(4);
    source.Zoom()->Pen()->SetColor(clRed);
    source.Gradient()->SetVisible(true);
    source.SetMarginLeft(11);
    source.SetMarginUnits(muPixels);
    source.SetBorderRound(5);
    source.SetView3D(false);
    source.SetColor(clYellow);
    source.Shadow()->SetHorizSize(7);
    source.SetPrintMargins(TRect{1, 2, 3, 4});
    // Assign copies the panning, the zoom settings, the margins and their units, the border
    // roundness, the 3D flag, the colour, the shadow and the print margins. It also makes the
    // gradient on the target, because the source has one.
    panel.Assign(&source);
    EXPECT_EQ(panel.AllowPanning(), pmVertical);
    EXPECT_EQ(panel.Zoom()->MinimumPixels(), 4);
    EXPECT_EQ(panel.Zoom()->Pen()->Color(), clRed);
    ASSERT_NE(panel.GradientIfAny(), nullptr);
    EXPECT_TRUE(panel.Gradient()->Visible());
    EXPECT_EQ(panel.MarginLeft(), 11);
    EXPECT_EQ(panel.MarginUnits(), muPixels);
    EXPECT_EQ(panel.BorderRound(), 5);
    EXPECT_FALSE(panel.View3D());
    EXPECT_EQ(panel.Color(), clYellow);
    EXPECT_EQ(panel.Shadow()->HorizSize(), 7);
    EXPECT_EQ(panel.PrintMargins(), (TRect{1, 2, 3, 4}));
}

// ===== Listeners =============================================================

TEST(TCustomTeePanel, ListenersAddOnceAndRemove)
{
    TProbePanel panel(nullptr);
    TProbeListener a;
    TProbeListener b;
    TTeeEventListeners& list = panel.Listeners();
    // Add returns the listener's index. Adding one that is already there returns its existing
    // index and does not grow the list.
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 1);
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Count(), 2);
    panel.RemoveListener(&a);
    panel.RemoveListener(&a);  // absent: ignored
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Get(0), &b);
}

TEST(TCustomTeePanel, CancelledMouseEventStopsAtTheListenerOtherEventsReachAll)
{
    TProbePanel panel(nullptr);
    TProbeListener first;
    TProbeListener second;
    panel.Listeners().Add(&first);
    panel.Listeners().Add(&second);

    // An uncancelled event reaches every listener in order, with the panel as sender and the given
    // coordinates.
    panel.BroadcastMouseEvent(meDown, mbLeft, {}, 5, 6);
    EXPECT_EQ(first.Mouse.size(), 1u);
    EXPECT_EQ(second.Mouse.size(), 1u);
    EXPECT_EQ(second.LastX, 5);
    EXPECT_EQ(second.Senders.back(), &panel);

    first.Cancel = true;
    // The first listener sets MouseCancelled, which stops the broadcast before the second listener
    // and leaves the flag set on the panel.
    panel.BroadcastMouseEvent(meMove, mbLeft, {}, 7, 8);
    EXPECT_EQ(first.Mouse.size(), 2u);
    EXPECT_EQ(second.Mouse.size(), 1u);  // stopped
    EXPECT_TRUE(panel.MouseCancelled);

    panel.SetView3D(false);  // not a mouse event: reaches both
    EXPECT_EQ(first.View3DEvents, 1);
    EXPECT_EQ(second.View3DEvents, 1);
    // Setting an unchanged View3D sends no event, just as it asks for no repaint.
    panel.SetView3D(false);  // no change: no event
    EXPECT_EQ(first.View3DEvents, 1);
}

// ===== In a window ===========================================================

class TeePanelWindowTest : public HeadlessFormsTest {
protected:
    void SetUp() override
    {
        HeadlessFormsTest::SetUp();
        // The form owns the panel, which is a child window at (10, 10) sized 200 by 100. Red makes
        // painted pixels easy to tell from the form.
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 500, 400);
        panel = New<TProbePanel>(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 200, 100);
        panel->SetColor(clRed);
    }
    void ShowForm()
    {
        form->Show();
        // Pump lets the queued show and paint messages run, so the first frame is drawn before the
        // tests check.
        Pump();
    }

    TForm* form = nullptr;
    TProbePanel* panel = nullptr;
};

TEST_F(TeePanelWindowTest, PaintShowsTheCleanBitmapAgainWithoutDrawing)
{
    ShowForm();
    EXPECT_EQ(panel->Frames, 1);
    EXPECT_EQ(ClientPixel(panel, 100, 50), RGB(255, 0, 0));

    // The window asks again: the bitmap is shown, nothing is drawn.
    InvalidateRect(panel->Handle(), nullptr, TRUE);
    Pump();
    EXPECT_EQ(panel->Frames, 1);
    EXPECT_EQ(ClientPixel(panel, 100, 50), RGB(255, 0, 0));

    // Paint called directly: the same.
    panel->Paint();
    EXPECT_EQ(panel->Frames, 1);

    // Invalidate dirties the bitmap: the next paint draws.
    panel->SetColor(clBlue);
    Pump();
    EXPECT_EQ(panel->Frames, 2);
    EXPECT_EQ(ClientPixel(panel, 100, 50), RGB(0, 0, 255));

    // While printing a paint request draws nothing.
    panel->Printing = true;
    // The canvas is dirtied, so only the Printing flag can explain why nothing is drawn. Once the
    // flag is cleared, the same call draws.
    panel->Canvas()->Invalidate();
    panel->Paint();
    EXPECT_EQ(panel->Frames, 2);
    panel->Printing = false;
    panel->Paint();
    EXPECT_EQ(panel->Frames, 3);
    EXPECT_EQ(panel->GetRectangle(), (TRect{0, 0, 200, 100}));
}

TEST_F(TeePanelWindowTest, NewSystemColoursRedrawThePanel)
{
    ShowForm();
    ASSERT_EQ(panel->Frames, 1);
    // The button-face colour is changed system-wide to trigger the colour-change message, then set
    // back. Each change redraws the panel once.
    const int index = COLOR_BTNFACE;
    const COLORREF previous = GetSysColor(index);
    const COLORREF grey = RGB(210, 210, 210);
    ASSERT_TRUE(SetSysColors(1, &index, &grey));
    Pump();
    EXPECT_EQ(panel->Frames, 2);
    ASSERT_TRUE(SetSysColors(1, &index, &previous));
    Pump();
    EXPECT_EQ(panel->Frames, 3);
}

TEST_F(TeePanelWindowTest, MessagesEraseNothingAndWantArrows)
{
    ShowForm();
    HWND h = panel->Handle();
    HDC dc = GetDC(h);
    // The panel answers WM_ERASEBKGND with 1 without erasing, so the buffered red survives.
    EXPECT_EQ(SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(h, dc);
    EXPECT_EQ(ClientPixel(panel, 100, 50), RGB(255, 0, 0));  // not erased
    // Arrow keys are requested through the dialog code, so a dialog does not take them for
    // navigation.
    EXPECT_NE(SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, 0);

    // With TeeEraseBack the window erases first; the answer stays 1.
    TeeEraseBack = true;
    dc = GetDC(h);
    EXPECT_EQ(SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(h, dc);
    TeeEraseBack = false;

    panel->Invalidates = 0;
    panel->Perform(CM_SYSCOLORCHANGE);
    EXPECT_GE(panel->Invalidates, 1);
}

TEST_F(TeePanelWindowTest, MouseInputReachesListenersAndLeavingEndsPanning)
{
    ShowForm();
    TProbeListener listener;
    panel->Listeners().Add(&listener);
    // Real input is sent: the cursor goes to client point (30, 40), then a left click follows. At
    // least a down and an up arrive, and the last event is meUp at those coordinates.
    const POINT p = panel->ClientToScreen({30, 40});
    SetCursorPos(p.x, p.y);
    Pump();
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump();
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump();
    ASSERT_GE(listener.Mouse.size(), 2u);
    EXPECT_EQ(listener.Mouse.back(), meUp);
    EXPECT_EQ(listener.LastX, 30);
    EXPECT_EQ(listener.LastY, 40);
    EXPECT_EQ(panel->GetCursorPos().x, 30);

    // A cancelled mouse-down is cleared by the next one.
    panel->MouseCancelled = true;
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump();
    EXPECT_FALSE(panel->MouseCancelled);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump();

    panel->SetCursor(crCross);
    // Leaving the window puts back the saved cursor, which is crDefault since construction, and
    // ends any panning in progress.
    panel->PanningState()->Activate(3, 4);
    panel->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(panel->Cursor(), crDefault);  // as it was after construction
    EXPECT_FALSE(panel->PanningState()->Active);
    // The listener is a local, while the panel lives on in the fixture, so it is taken off the
    // list here.
    panel->Listeners().Remove(&listener);
}

TEST_F(TeePanelWindowTest, BorderRoundClipsTheWindow)
{
    ShowForm();
    // A border roundness above 0 gives the window a rounded region, so the corner (0, 0) falls
    // outside while the centre stays inside.
    panel->SetBorderRound(20);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(panel->Handle(), region), RGN_ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 100, 50));
    panel->SetBorderRound(0);
    // A roundness of 0 removes the region, so GetWindowRgn finds none.
    EXPECT_EQ(GetWindowRgn(panel->Handle(), region), RGN_ERROR);  // no region
    DeleteObject(region);
}

// ===== Streams ===============================================================

namespace {

std::string WriteText(TProbePanel& panel)
{
    TStringStream stream;
    WriteComponentToStream(stream, &panel);
    return FormStreamToText(stream.DataString());
}

void ReadText(TProbePanel& panel, const std::string& body)
{
    // The body is wrapped in an object header and an end line, so the test passes only the
    // property lines.
    TStringStream stream(FormTextToStream("object Probe: TProbePanel\n" + body + "end\n"));
    ReadComponentFromStream(stream, &panel);
}

}  // namespace

TEST(TCustomTeePanelStream, PrintMarginsWrittenOnlyWhenNotAll15)
{
    TProbePanel panel(nullptr);
    panel.SetName("Probe");
    // Print margins of 15 on all sides are the default and are not written.
    EXPECT_EQ(WriteText(panel).find("PrintMargins"), std::string::npos);
    panel.SetPrintMargins(TRect{15, 15, 15, 10});
    const std::string text = WriteText(panel);
    // The margins are written as a list of four integers in left, top, right, bottom order, one
    // per line.
    EXPECT_NE(text.find("PrintMargins = (\r\n    15\r\n    15\r\n    15\r\n    10)"), std::string::npos) << text;
    // KeyShift and BorderStyle must not appear in the written text.
    EXPECT_EQ(text.find("KeyShift"), std::string::npos) << text;
    EXPECT_EQ(text.find("BorderStyle"), std::string::npos) << text;

    TProbePanel copy(nullptr);
    TStringStream stream(FormTextToStream(text));
    ReadComponentFromStream(stream, &copy);
    EXPECT_EQ(copy.PrintMargins(), (TRect{15, 15, 15, 10}));
}

TEST(TCustomTeePanelStream, OldPropertiesAreRead)
{
    TProbePanel panel(nullptr);
    // Older property names are still read. BorderStyle maps to border visibility, and AllowZoom,
    // AnimatedZoom and AnimatedZoomSteps map to the matching Zoom settings.
    ReadText(panel, "  BorderStyle = bsSingle\n  AllowZoom = False\n  AnimatedZoom = True\n  AnimatedZoomSteps = 3\n");
    EXPECT_TRUE(panel.Border()->Visible());
    EXPECT_FALSE(panel.Zoom()->Allow());
    EXPECT_TRUE(panel.Zoom()->Animated());
    EXPECT_EQ(panel.Zoom()->AnimatedSteps(), 3);
    // Reading bsNone hides the border again, and GetBorderStyle reports it.
    ReadText(panel, "  BorderStyle = bsNone\n");
    EXPECT_FALSE(panel.Border()->Visible());
    EXPECT_EQ(panel.GetBorderStyle(), bsNone);
}

TEST(TCustomTeePanelStream, PublishedSettingsRoundTrip)
{
    TProbePanel panel(nullptr);
    panel.SetName("Probe");
    panel.SetMarginLeft(9);
    panel.SetMarginUnits(muPixels);
    panel.SetView3D(false);
    panel.Zoom()->SetDirection(tzdVertical);
    panel.Zoom()->Pen()->SetColor(clRed);
    panel.SetAllowPanning(pmNone);
    const std::string text = WriteText(panel);
    EXPECT_NE(text.find("MarginLeft = 9"), std::string::npos) << text;
    // MarginTop was left at its default, so it is not written.
    EXPECT_EQ(text.find("MarginTop"), std::string::npos) << text;
    EXPECT_NE(text.find("Zoom.Direction = tzdVertical"), std::string::npos) << text;
    EXPECT_NE(text.find("Zoom.Pen.Color = clRed"), std::string::npos) << text;
    // The zoom brush was never made, and the back image was never made, so neither appears.
    // Writing must not make the back image as a side effect.
    EXPECT_EQ(text.find("Zoom.Brush"), std::string::npos) << text;
    EXPECT_EQ(text.find("BackImage"), std::string::npos) << text;  // none made by writing
    EXPECT_EQ(panel.BackImageIfAny(), nullptr);

    TProbePanel copy(nullptr);
    TStringStream stream(FormTextToStream(text));
    ReadComponentFromStream(stream, &copy);
    EXPECT_EQ(copy.MarginLeft(), 9);
    EXPECT_EQ(copy.MarginUnits(), muPixels);
    EXPECT_FALSE(copy.View3D());
    EXPECT_EQ(copy.Zoom()->Direction(), tzdVertical);
    EXPECT_EQ(copy.Zoom()->Pen()->Color(), clRed);
    EXPECT_EQ(copy.AllowPanning(), pmNone);
}

TEST(TCustomTeePanelStream, StreamedCursorIsTheOneRestoredOnLeaving)
{
    TProbePanel panel(nullptr);
    // A streamed Cursor becomes the saved cursor, so leaving the window restores crCross and not a
    // cursor set later.
    ReadText(panel, "  Cursor = crCross\n");
    EXPECT_EQ(panel.SavedCursor(), crCross);
    panel.SetCursor(crHandPoint);
    panel.Perform(CM_MOUSELEAVE);
    EXPECT_EQ(panel.Cursor(), crCross);
}

TEST(TCustomTeePanelStream, BackImageWrappersReadIntoTheBackImage)
{
    TProbePanel panel(nullptr);
    EXPECT_EQ(panel.BackImageMode(), pbmStretch);
    EXPECT_FALSE(panel.BackImageInside());
    EXPECT_EQ(panel.BackImageIfAny(), nullptr);
    // The BackImageMode and BackImageInside properties write through to the back image, making it
    // on first use.
    ReadText(panel, "  BackImageMode = pbmCenter\n  BackImageInside = True\n");
    ASSERT_NE(panel.BackImageIfAny(), nullptr);
    EXPECT_EQ(panel.BackImage()->Mode(), pbmCenter);
    EXPECT_TRUE(panel.BackImage()->Inside());
}

TEST(TCustomTeePanelStream, BadPrintMarginsGiveAReadError)
{
    TProbePanel panel(nullptr);
    // A list of only two values and a string both fail with an Exception, and the print margins
    // keep their default 15 on all sides.
    EXPECT_THROW(ReadText(panel, "  PrintMargins = (\n    1\n    2)\n"), Exception);
    EXPECT_THROW(ReadText(panel, "  PrintMargins = 'x'\n"), Exception);
    EXPECT_EQ(panel.PrintMargins(), (TRect{15, 15, 15, 15}));
}
