// A chart on a form shown through the SDL2 display on a real (virtual) X
// server, driven by SDL mouse events: a drag zooms, a backwards drag undoes
// the zoom, a right-button drag scrolls, the wheel scrolls the vertical
// axes, and a colour line and a cursor follow a drag. CTest runs this
// under tests/with-xvfb as chart.sdl_under_xvfb; without an X display it
// skips. The last picture is written to chart_sdl.png in the
// working folder for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/TeeTools.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/Form.h"
#include "platform/win/Display.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/User.h"
#include "tests/chart/ChartTest.h"

namespace {

class ChartSdl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "No X display; CTest runs this test under tests/with-xvfb (chart.sdl_under_xvfb)";
        }
        std::string error;
        std::unique_ptr<TDisplay> sdl = CreateSdlDisplay(&error);
        if (!sdl) {
            if (std::getenv("MG_XVFB") != nullptr) {
                FAIL() << "SDL2 could not open the virtual display: " << error;
            }
            GTEST_SKIP() << "SDL2 cannot open the display: " << error;
        }
        display_ = sdl.get();
        SetDisplay(std::move(sdl));
        WinInit();
        FormsInit();
        started_ = true;

        Application->CreateForm(&form_);
        form_->SetBorderStyle(bsNone);
        form_->SetBounds(30, 30, 420, 320);
        chart_ = new TChart(form_);
        chart_->SetParent(form_);
        chart_->SetBounds(10, 10, 400, 300);
        chart_->SetView3D(false);
        chart_->Legend()->SetVisible(false);
        chart_->Title()->SetCaption("Rates");
        series_ = new TBoxSeries(form_);
        series_->SetParentChart(chart_);
        for (int t = 0; t <= 10; ++t) {
            series_->AddXY(t * 10, t * 10);
        }
        chart_->LeftAxis()->SetMinMax(0, 100);
        chart_->BottomAxis()->SetMinMax(0, 100);
        form_->Show();
        Pump();
    }
    void TearDown() override
    {
        if (started_) {
            FormsShutdown();
            WinShutdown();
        }
    }

    // Handles what is queued, then does what the program's loop does when
    // idle: gives the control canvases' DCs back, so that what was drawn on
    // them outside a paint (XOR rubber lines) reaches the screen.
    void Pump()
    {
        for (int i = 0; i < 30; ++i) {
            Application->ProcessMessages();
        }
        TControlCanvas::FreeDeviceContexts();
        Application->ProcessMessages();
    }
    // Queues an event at the chart's client point (x, y) and pumps.
    void Mouse(TSdlMouseInput kind, int x, int y, int value)
    {
        ASSERT_TRUE(SdlQueueMouse(*display_, form_->Handle(), kind, x + chart_->Left(), y + chart_->Top(), value));
        Pump();
    }
    void Drag(int button, int x0, int y0, int x1, int y1)
    {
        Mouse(TSdlMouseInput::Move, x0, y0, 0);
        Mouse(TSdlMouseInput::Down, x0, y0, button);
        Mouse(TSdlMouseInput::Move, (x0 + x1) / 2, (y0 + y1) / 2, 0);
        Mouse(TSdlMouseInput::Move, x1, y1, 0);
        Mouse(TSdlMouseInput::Up, x1, y1, button);
    }

    // What the window shows at the chart's client points (x, y); the picture
    // is written to `file` for a look by eye.
    std::vector<COLORREF> ShownAt(std::initializer_list<POINT> points, const char* file)
    {
        std::vector<COLORREF> colours;
        HBITMAP shot = display_->Screenshot(form_->Handle());
        EXPECT_NE(shot, nullptr);
        if (shot == nullptr) {
            return colours;
        }
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, shot);
        for (const POINT& p : points) {
            colours.push_back(GetPixel(dc, chart_->Left() + p.x, chart_->Top() + p.y));
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_TRUE(SavePngFile(shot, file));
        DeleteObject(shot);
        return colours;
    }

    TDisplay* display_ = nullptr;
    bool started_ = false;
    TForm* form_ = nullptr;
    TChart* chart_ = nullptr;
    TBoxSeries* series_ = nullptr;
};

TEST_F(ChartSdl, ZoomUndoAndScrollWithTheMouse)
{
    const TRect area = chart_->ChartArea;
    ASSERT_GT(area.right - area.left, 200) << "the chart has painted";
    TChartAxis* bottom = chart_->BottomAxis();
    TChartAxis* left = chart_->LeftAxis();

    // Zoom: left button from upper left to lower right.
    const int x0 = area.left + 40;
    const int y0 = area.top + 30;
    const int x1 = area.left + 160;
    const int y1 = area.top + 150;
    const double minX = bottom->CalcPosPoint(x0);
    const double maxX = bottom->CalcPosPoint(x1);
    Drag(1, x0, y0, x1, y1);
    EXPECT_TRUE(chart_->Zoomed);
    EXPECT_DOUBLE_EQ(bottom->Minimum(), minX);
    EXPECT_DOUBLE_EQ(bottom->Maximum(), maxX);

    // Undo: the same drag backwards.
    Drag(1, x1, y1, x0, y0);
    EXPECT_FALSE(chart_->Zoomed);
    EXPECT_EQ(bottom->Minimum(), 0);
    EXPECT_EQ(bottom->Maximum(), 100);

    // Scroll: the right button drags the data along.
    Pump();
    const TRect now = chart_->ChartArea;
    const double step = bottom->CalcPosPoint(now.left + 20) - bottom->CalcPosPoint(now.left);
    Drag(3, now.left + 100, now.top + 100, now.left + 120, now.top + 100);
    EXPECT_NEAR(bottom->Minimum(), -step, 1e-6);
    EXPECT_NEAR(bottom->Maximum(), 100 - step, 1e-6);

    // The wheel (which goes to the focused control): a notch towards the
    // user scrolls the vertical axes by 3 %.
    chart_->SetFocus();
    Pump();
    const double before = left->Minimum();
    Mouse(TSdlMouseInput::Move, now.left + 100, now.top + 100, 0);
    Mouse(TSdlMouseInput::Wheel, now.left + 100, now.top + 100, -1);
    EXPECT_NEAR(left->Minimum(), before + 3, 1e-6);

    Pump();
    HBITMAP shot = display_->Screenshot(form_->Handle());
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(SavePngFile(shot, "chart_sdl.png"));
    DeleteObject(shot);
}

TEST_F(ChartSdl, DragAColourLine)
{
    auto* line = new TColorLineTool(form_);
    line->SetAxis(chart_->BottomAxis());
    line->Pen()->SetColor(clRed);
    line->SetValue(50);
    chart_->Invalidate();
    Pump();
    TChartAxis* bottom = chart_->BottomAxis();
    const TRect area = chart_->ChartArea;
    const int y = (area.top + area.bottom) / 2 + 7;
    const int from = bottom->CalcPosValue(50);
    const int to = bottom->CalcPosValue(70);
    Drag(1, from, y, to, y);
    EXPECT_FALSE(chart_->Zoomed) << "the line took the drag";
    EXPECT_DOUBLE_EQ(line->Value(), bottom->CalcPosPoint(to));
    EXPECT_FALSE(line->Dragging());

    Pump();
    const std::vector<COLORREF> shown = ShownAt({{to, y}, {from, y}}, "chart_sdl_colour_line.png");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], RGB(255, 0, 0));
    EXPECT_NE(shown[1], RGB(255, 0, 0));
}

TEST_F(ChartSdl, DragACursor)
{
    auto* cursor = new TCursorTool(form_);
    cursor->SetParentChart(chart_);
    cursor->SetStyle(cssVertical);
    cursor->Pen()->SetColor(clRed);
    chart_->Invalidate();
    Pump();
    TChartAxis* bottom = chart_->BottomAxis();
    const TRect area = chart_->ChartArea;
    const int from = cursor->ScreenPosition().x;
    ASSERT_EQ(from, (bottom->StartPixel() + bottom->EndPixel()) / 2) << "the first frame centred the cursor";
    const int to = from + 60;
    const int y = (area.top + area.bottom) / 2 + 7;
    Drag(1, from, y, to, y);
    EXPECT_FALSE(chart_->Zoomed) << "the cursor took the drag";
    EXPECT_EQ(cursor->ScreenPosition().x, to);
    EXPECT_DOUBLE_EQ(cursor->XValue(), bottom->CalcPosPoint(to));
    EXPECT_EQ(cursor->Dragged(), ccNone);

    // What the window shows: the XOR line at its new place only.
    Pump();
    const std::vector<COLORREF> shown =
        ShownAt({{to, y}, {to + 5, y}, {from, y}, {from + 5, y}}, "chart_sdl_cursor.png");
    ASSERT_EQ(shown.size(), 4u);
    const COLORREF back = ColorToRGB(chart_->Color() == clTeeColor ? clBtnFace : chart_->Color());
    EXPECT_EQ(shown[0], shown[1] ^ ColorToRGB(clRed) ^ back);
    EXPECT_EQ(shown[2], shown[3]) << "rubbed out at the start";
}

}  // namespace
