// Printing and export of the chart panel: proportional margins and print
// rectangles on the recording printer, the scaled mapping of a printed
// panel, print errors, bitmaps, metafiles and the clipboard, the text
// exporters, the component text as XML, antialiasing, and a frame printed
// to PDF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeProcs.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Printer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/UserTypes.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// A panel that paints a red box in the middle of its rectangle and nothing
// else, so what an export adds around it shows.
class TBoxPanel : public TCustomTeePanel {
public:
    TBoxPanel() : TCustomTeePanel(nullptr) {}
    // Counts each frame and records the rectangle it was drawn into. It fills a 40 × 40 red square
    // around the centre, so on a 120 × 80 panel the pixel at (60, 40) is red.
    void InternalDraw(const TRect& rect) override
    {
        ++Frames;
        LastRect = rect;
        TCanvas3D* canvas = Canvas();
        canvas->Brush()->SetColor(clRed);
        canvas->Brush()->SetStyle(bsSolid);
        const int cx = (rect.left + rect.right) / 2;
        const int cy = (rect.top + rect.bottom) / 2;
        canvas->FillRect(TRect{cx - 20, cy - 20, cx + 20, cy + 20});
    }
    int Frames = 0;
    TRect LastRect{};
};

// The four edges, each reported with `context` when it differs.
void ExpectRect(const TRect& actual, const TRect& expected, const std::string& context = {})
{
    EXPECT_EQ(actual.left, expected.left) << context;
    EXPECT_EQ(actual.top, expected.top) << context;
    EXPECT_EQ(actual.right, expected.right) << context;
    EXPECT_EQ(actual.bottom, expected.bottom) << context;
}

// A printer of round numbers: 100 pixels per inch on a 10 x 20 inch sheet
// without border, so a portrait page is 1000 x 2000 pixels.
TPrinterSetup RoundSetup(int orientation = DMORIENT_PORTRAIT, int dpiX = 100)
{
    // Paper sizes are given in tenths of a millimetre, so 2540 is 10 inches. dpiX can differ from
    // the fixed 100 vertical to make pixels that are not square.
    TPrinterSetup setup;
    setup.PaperWidth = 2540;
    setup.PaperHeight = 5080;
    setup.DpiX = dpiX;
    setup.DpiY = 100;
    setup.Orientation = orientation;
    return setup;
}

class PrintTest : public ::testing::Test {
protected:
    // Each install replaces the recording printer. Setting the orientation makes the framework's
    // Printer() pick up the new sheet's page size.
    void Install(const TPrinterSetup& setup)
    {
        device = std::make_shared<TRecordingPrinter>(setup);
        InstallPrinter(device);
        // The framework's printer measures a new sheet.
        Printer()->SetOrientation(setup.Orientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait);
    }
    void SetUp() override
    {
        // The title is cleared so each job's StartDoc name comes from the panel. An unnamed panel
        // logs "StartDoc ".
        Printer()->Title.clear();
        Install(RoundSetup());
    }
    void TearDown() override { InstallPrinter(nullptr); }

    std::shared_ptr<TRecordingPrinter> device;
    TBoxPanel panel;
};

TEST_F(PrintTest, ProportionalMarginsKeepTheAspectRatio)
{
    struct Case {
        const char* name;
        TPrinterSetup setup;
        int width, height;
        TRect margins;
    };
    // margin = round(100 x (short - 0.7 x long x ratio x aspect) / short) div 2,
    // rounding halves to even (12.5 -> 12).
    const Case cases[] = {
        {"wide panel, landscape page", RoundSetup(DMORIENT_LANDSCAPE), 400, 250, {15, 6, 15, 6}},
        {"wide panel, portrait page", RoundSetup(DMORIENT_PORTRAIT), 400, 250, {15, 39, 15, 39}},
        {"tall panel, portrait page", RoundSetup(DMORIENT_PORTRAIT), 250, 400, {6, 15, 6, 15}},
        {"wide pixels", RoundSetup(DMORIENT_PORTRAIT, 200), 400, 250, {15, 6, 15, 6}},
        {"square panel counts as tall", RoundSetup(DMORIENT_PORTRAIT), 300, 300, {-20, 15, -20, 15}},
    };
    for (const Case& c : cases) {
        Install(c.setup);
        panel.SetBounds(0, 0, c.width, c.height);
        const TRect m = panel.CalcProportionalMargins();
        ExpectRect(m, c.margins, c.name);
    }
}

TEST_F(PrintTest, ProportionalMarginsWithoutPrinterOrArea)
{
    // With no printer, the margins still come out 15 at the sides and equal at top and bottom.
    InstallPrinter(nullptr);
    panel.SetBounds(0, 0, 400, 250);
    const TRect screen = panel.CalcProportionalMargins();
    EXPECT_EQ(screen.left, 15);
    EXPECT_EQ(screen.right, 15);
    EXPECT_EQ(screen.top, screen.bottom);

    // A panel with no width gets 15 on every side.
    panel.SetBounds(0, 0, 0, 250);
    const TRect empty = panel.CalcProportionalMargins();
    ExpectRect(empty, TRect{15, 15, 15, 15});
}

TEST_F(PrintTest, PrintRectangleFromTheMargins)
{
    Install(RoundSetup(DMORIENT_LANDSCAPE));
    ASSERT_EQ(Printer()->PageWidth(), 2000);
    ASSERT_EQ(Printer()->PageHeight(), 1000);
    panel.SetBounds(0, 0, 400, 250);
    const TRect r = panel.ChartPrintRect();
    // Margins are percentages of the page. On 2000 × 1000: 15% of 2000 is 300, 6% of 1000 is 60,
    // the right edge is 2000 - 300 = 1700 and the bottom is 1000 - 60 = 940.
    ExpectRect(r, TRect{300, 60, 1700, 940});
    // The proportional margins were stored.
    EXPECT_EQ(panel.PrintMargins().top, 6);

    // Fixed margins are used as they stand.
    panel.SetPrintProportional(false);
    panel.SetPrintMargins(TRect{10, 20, 5, 0});
    const TRect fixed = panel.ChartPrintRect();
    // Margins {10, 20, 5, 0} give left 200, top 200, right 2000 - 100 = 1900 and bottom 1000.
    ExpectRect(fixed, TRect{200, 200, 1900, 1000});
}

TEST_F(PrintTest, MetaBoundsScaleThePanelOntoThePrintRectangle)
{
    panel.SetBounds(0, 0, 400, 250);
    struct Case {
        int scale;
        int windowWidth, windowHeight;
        TRect logical;
    };
    // The viewport is the print rectangle, 1400 × 880. The window is the panel scaled by the
    // percent; the test expects 0 to give full size. The rectangle becomes logical units: 300 ×
    // 400 / 1400 ≈ 86 and 60 × 250 / 880 ≈ 17, plus the window size. At 50%: 300 × 200 / 1400 ≈ 43
    // and 60 × 125 / 880 ≈ 9.
    const Case cases[] = {
        {0, 400, 250, {86, 17, 486, 267}},
        {50, 200, 125, {43, 9, 243, 134}},
    };
    for (const Case& c : cases) {
        panel.SetPrintScalePercent(c.scale);
        TRect r{300, 60, 1700, 940};
        int ww = 0, wh = 0, vw = 0, vh = 0;
        panel.CalcMetaBounds(r, panel.GetRectangle(), ww, wh, vw, vh);
        EXPECT_EQ(vw, 1400) << c.scale;
        EXPECT_EQ(vh, 880) << c.scale;
        EXPECT_EQ(ww, c.windowWidth) << c.scale;
        EXPECT_EQ(wh, c.windowHeight) << c.scale;
        ExpectRect(r, c.logical, std::to_string(c.scale));
    }
}

TEST_F(PrintTest, PrintIsOneDocumentInAnAnisotropicMapping)
{
    Install(RoundSetup(DMORIENT_LANDSCAPE));
    panel.SetBounds(0, 0, 400, 250);
    panel.SetName("SalesChart");
    std::vector<bool> printingSeen;
    // The handler runs once, while Printing is true, and sees the rectangle already in logical
    // units.
    panel.OnBeforePrint = TTeePrintEvent::FromFunction([&](TCustomTeePanel* sender, TCanvas*, TRect& r) {
        printingSeen.push_back(sender->Printing);
        EXPECT_EQ(r.left, 86);
        EXPECT_EQ(r.right, 486);
    });
    panel.Print();

    // A whole print is one document of one page, named after the panel.
    EXPECT_EQ(device->Events, (std::vector<std::string>{"StartDoc SalesChart", "StartPage", "EndPage", "EndDoc"}));
    EXPECT_EQ(printingSeen, std::vector<bool>{true});
    EXPECT_FALSE(panel.Printing);
    EXPECT_EQ(panel.Frames, 1);
    // The panel was drawn into the logical print rectangle.
    ExpectRect(panel.LastRect, TRect{86, 17, 486, 267});

    // The anisotropic mapping is set for the page, and the last map mode set restores MM_TEXT.
    const auto modes = device->Log.Find(TGdiOp::SetMapMode);
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes.front()->Arg(0), MM_ANISOTROPIC);
    EXPECT_EQ(modes.back()->Arg(0), MM_TEXT);
    const auto window = device->Log.Find(TGdiOp::SetWindowExtEx);
    const auto viewport = device->Log.Find(TGdiOp::SetViewportExtEx);
    ASSERT_EQ(window.size(), 1u);
    ASSERT_EQ(viewport.size(), 1u);
    EXPECT_EQ(window[0]->Arg(0), 400);
    EXPECT_EQ(window[0]->Arg(1), 250);
    EXPECT_EQ(viewport[0]->Arg(0), 1400);
    EXPECT_EQ(viewport[0]->Arg(1), 880);
    // The box was filled on paper, inside a clip to the print rectangle.
    EXPECT_FALSE(device->Log.Find(TGdiOp::ExtSelectClipRgn).empty());
    // The screen bitmap is still there, to be drawn again.
    EXPECT_TRUE(panel.BufferedDisplay());
}

TEST_F(PrintTest, AnErrorAbortsTheJobAndReachesTheCaller)
{
    panel.SetBounds(0, 0, 400, 250);
    panel.OnBeforePrint =
        TTeePrintEvent::FromFunction([](TCustomTeePanel*, TCanvas*, TRect&) { throw Exception("paper jam"); });
    // An exception from the handler aborts the document instead of ending it. It still reaches the
    // caller, and both the panel and the printer leave the printing state. The map mode goes back
    // to MM_TEXT.
    EXPECT_THROW(panel.PrintRect(TRect{0, 0, 500, 400}), Exception);
    EXPECT_EQ(device->Events, (std::vector<std::string>{"StartDoc ", "StartPage", "AbortDoc"}));
    EXPECT_FALSE(panel.Printing);
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_EQ(device->Log.Find(TGdiOp::SetMapMode).back()->Arg(0), MM_TEXT);

    // The printer is free for the next job.
    panel.OnBeforePrint = {};
    panel.PrintRect(TRect{0, 0, 500, 400});
    EXPECT_EQ(device->Events.back(), "EndDoc");
}

TEST_F(PrintTest, APrinterFailureReachesTheCaller)
{
    panel.SetBounds(0, 0, 400, 250);
    // The recording printer fails the EndDoc step. The test expects EPrinter to reach the caller
    // and a second Print to finish with EndDoc.
    device->FailAt = "EndDoc";
    EXPECT_THROW(panel.Print(), EPrinter);
    EXPECT_FALSE(panel.Printing);
    EXPECT_FALSE(Printer()->Printing());
    panel.Print();
    EXPECT_EQ(device->Events.back(), "EndDoc");
}

TEST_F(PrintTest, OrientationComesBackAfterPrinting)
{
    panel.SetBounds(0, 0, 400, 250);
    // PrintLandscape prints on a landscape page, so the margin top of 6 matches the landscape case
    // above. The orientation goes back to portrait afterwards, even when the print throws.
    panel.PrintLandscape();
    EXPECT_EQ(Printer()->Orientation(), poPortrait);
    EXPECT_EQ(device->Events.size(), 4u);
    // The page was landscape while it printed: wide margins on the short side.
    EXPECT_EQ(panel.PrintMargins().top, 6);

    panel.OnBeforePrint =
        TTeePrintEvent::FromFunction([](TCustomTeePanel*, TCanvas*, TRect&) { throw Exception("out of toner"); });
    EXPECT_THROW(panel.PrintLandscape(), Exception);
    EXPECT_EQ(Printer()->Orientation(), poPortrait);
}

TEST_F(PrintTest, WithoutPrinterPrintingRaises)
{
    InstallPrinter(nullptr);
    EXPECT_THROW(panel.Print(), EPrinter);
    EXPECT_FALSE(panel.Printing);
}

// A series of points the paging counts, drawing nothing.
class TPlainSeries : public TChartSeries {
public:
    TPlainSeries() : TChartSeries(nullptr) {}
    // Draws nothing, so only the number of points, and with it the page count, matters.
    void DrawValue(int) override {}
};

class TPagedPanel : public TCustomAxisPanel {
public:
    TPagedPanel() : TCustomAxisPanel(nullptr) {}
    void InternalDraw(const TRect& rect) override
    {
        // Records the page number each time the panel draws, one entry per printed page.
        PagesDrawn.push_back(Page());
        TCustomAxisPanel::InternalDraw(rect);
    }
    std::vector<int> PagesDrawn;
};

TEST_F(PrintTest, PrintPagesPrintsEveryChartPage)
{
    TPagedPanel paged;
    paged.SetName("Paged");
    TPlainSeries series;
    series.SetParentChart(&paged);
    // 25 points at 10 a page make 3 pages. PrintPages prints all of them, each as its own printer
    // page, and then restores the page shown before, 2.
    for (int t = 0; t < 25; ++t) {
        series.Add(t);
    }
    paged.SetMaxPointsPerPage(10);
    paged.SetPage(2);
    paged.PrintPages();
    EXPECT_EQ(paged.PagesDrawn, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(device->Events, (std::vector<std::string>{"StartDoc Paged", "StartPage", "EndPage", "StartPage",
                                                        "EndPage", "StartPage", "EndPage", "EndDoc"}));
    EXPECT_EQ(paged.Page(), 2);

    paged.PagesDrawn.clear();
    device->Events.clear();
    // PrintPages(2, 2) prints only page 2.
    paged.PrintPages(2, 2);
    EXPECT_EQ(paged.PagesDrawn, std::vector<int>{2});
    EXPECT_EQ(device->Events.size(), 4u);

    // A new page the printer refuses: the job ends, the page comes back.
    device->Events.clear();
    // The first EndPage fails, so the job aborts after page 1. The shown page is still restored.
    device->FailAt = "EndPage";
    EXPECT_THROW(paged.PrintPages(), EPrinter);
    EXPECT_EQ(device->Events, (std::vector<std::string>{"StartDoc Paged", "StartPage", "EndPage", "AbortDoc"}));
    EXPECT_EQ(paged.Page(), 2);
    EXPECT_FALSE(Printer()->Printing());
    series.SetParentChart(nullptr);
}

// ===== Bitmaps, metafiles, clipboard =======================================

class ExportTest : public ::testing::Test {
protected:
    // Every export test uses a 120 × 80 panel, so the box covers 40..80 by 20..60.
    ExportTest() { panel.SetBounds(0, 0, 120, 80); }
    TBoxPanel panel;
};

TEST_F(ExportTest, BitmapOfTheWholePanelOnItsColour)
{
    panel.SetColor(clBlue);
    const std::unique_ptr<TBitmap> bitmap = panel.TeeCreateBitmap();
    ASSERT_EQ(bitmap->Width(), 120);
    ASSERT_EQ(bitmap->Height(), 80);
    // (2, 2) lies outside the box and shows the panel colour. (60, 40) lies inside the box.
    EXPECT_EQ(BitmapPixel(*bitmap, 2, 2), RGB(0, 0, 255));
    EXPECT_EQ(BitmapPixel(*bitmap, 60, 40), RGB(255, 0, 0));
    // Drawn unbuffered, and the screen bitmap is kept and marked dirty.
    EXPECT_TRUE(panel.BufferedDisplay());
    // The export drew into the panel's full 120-wide rectangle.
    EXPECT_EQ(panel.LastRect.right, 120);
}

TEST_F(ExportTest, WhiteBackgroundIsNotFilled)
{
    // The drawing paints its own back; a white export leaves the rest as the
    // new bitmap had it, a coloured one fills it first.
    const std::unique_ptr<TBitmap> plain = panel.TeeCreateBitmap(clWhite, TRect{0, 0, 120, 80}, pf24bit);
    const std::unique_ptr<TBitmap> green = panel.TeeCreateBitmap(clLime, TRect{0, 0, 120, 80}, pf24bit);
    TBitmap fresh;
    fresh.SetPixelFormat(pf24bit);
    fresh.SetSize(120, 80);
    EXPECT_EQ(BitmapPixel(*plain, 2, 2), BitmapPixel(fresh, 2, 2));
    EXPECT_EQ(BitmapPixel(*green, 2, 2), RGB(0, 255, 0));
    EXPECT_EQ(BitmapPixel(*plain, 60, 40), RGB(255, 0, 0));
}

TEST_F(ExportTest, ScreenBitmapSurvivesAnExport)
{
    TBitmap screen;
    screen.SetPixelFormat(pf24bit);
    screen.SetSize(120, 80);
    // Drawing to a screen bitmap gives the 3D canvas its buffer first.
    panel.Draw(screen.Canvas(), TRect{0, 0, 120, 80});
    auto* canvas = dynamic_cast<TTeeCanvas3D*>(panel.Canvas());
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->Bitmap(), nullptr);
    (void)panel.TeeCreateBitmap();
    // The export leaves the screen buffer in place but marks it dirty, with KeepBuffer off, so the
    // next screen draw paints it again.
    EXPECT_NE(canvas->Bitmap(), nullptr);
    EXPECT_TRUE(canvas->Dirty());
    EXPECT_FALSE(canvas->KeepBuffer);
    EXPECT_TRUE(panel.BufferedDisplay());
}

TEST_F(ExportTest, ExportStateComesBackAfterAnError)
{
    class TFailingPanel : public TCustomTeePanel {
    public:
        TFailingPanel() : TCustomTeePanel(nullptr) {}
        // Fails on every draw, so the test can check that a failing export puts back the buffering
        // and the metafiling flag.
        void InternalDraw(const TRect&) override { throw std::runtime_error("broken series"); }
    } failing;
    failing.SetBounds(0, 0, 50, 50);
    EXPECT_THROW((void)failing.TeeCreateMetafile(true, TRect{0, 0, 50, 50}), std::runtime_error);
    EXPECT_TRUE(failing.BufferedDisplay());
    EXPECT_FALSE(failing.Canvas()->Metafiling);
}

TEST_F(ExportTest, Metafiles)
{
    // The panel's metafiling flag is back off once the metafile has been made.
    const std::unique_ptr<TMetafile> metafile = panel.TeeCreateMetafile(false, TRect{0, 0, 120, 80});
    EXPECT_EQ(metafile->Width(), 120);
    EXPECT_EQ(metafile->Height(), 80);
    EXPECT_FALSE(metafile->Enhanced());
    EXPECT_FALSE(metafile->Empty());
    EXPECT_FALSE(panel.Canvas()->Metafiling);
    // Played back, the metafile shows the box.
    TBitmap shown;
    shown.SetPixelFormat(pf24bit);
    shown.SetSize(120, 80);
    shown.Canvas()->StretchDraw(TRect{0, 0, 120, 80}, metafile.get());
    EXPECT_EQ(BitmapPixel(shown, 60, 40), RGB(255, 0, 0));

    // An empty rectangle still gives a 1 x 1 picture.
    const std::unique_ptr<TMetafile> empty = panel.TeeCreateMetafile(true, TRect{10, 10, 10, 10});
    EXPECT_EQ(empty->Width(), 1);
    EXPECT_EQ(empty->Height(), 1);
    EXPECT_TRUE(empty->Enhanced());
}

TEST_F(ExportTest, FilesAndClipboard)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tee-export-test";
    std::filesystem::create_directories(folder);
    const std::string bmp = (folder / "panel.bmp").string();
    const std::string emf = (folder / "panel.emf").string();
    panel.SaveToBitmapFile(bmp);
    TBitmap loaded;
    loaded.LoadFromFile(bmp);
    EXPECT_EQ(loaded.Width(), 120);
    EXPECT_EQ(loaded.Height(), 80);
    EXPECT_EQ(BitmapPixel(loaded, 60, 40), RGB(255, 0, 0));

    // A rectangle given to SaveToBitmapFile sets the bitmap's size, here 30 wide.
    panel.SaveToBitmapFile(bmp, TRect{0, 0, 30, 20});
    loaded.LoadFromFile(bmp);
    EXPECT_EQ(loaded.Width(), 30);

    panel.SaveToMetafileEnh(emf);
    TMetafile metafile;
    metafile.LoadFromFile(emf);
    EXPECT_EQ(metafile.Width(), 120);
    EXPECT_EQ(metafile.Height(), 80);
    panel.SaveToMetafile(emf);
    metafile.LoadFromFile(emf);
    EXPECT_EQ(metafile.Width(), 120);
    std::filesystem::remove_all(folder);

    // A folder that is not there: the platform's file error.
    EXPECT_THROW(panel.SaveToMetafileRect(true, (folder / "none" / "x.emf").string(), TRect{0, 0, 5, 5}), Exception);

    Clipboard()->Clear();
    panel.CopyToClipboardBitmap();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    // Copying the metafile leaves no bitmap format on the clipboard, and copying a bitmap after it
    // brings that format back.
    panel.CopyToClipboardMetafile(true);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_ENHMETAFILE));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    panel.CopyToClipboardBitmap(TRect{0, 0, 10, 10});
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    Clipboard()->Clear();
}

TEST_F(ExportTest, PicturesAndGraphicsTakeThePanelAsABitmap)
{
    panel.SetColor(clYellow);
    TPicture picture;
    // Assigning the panel to a picture or to a bitmap gives a bitmap of the panel, drawn on its
    // own colour.
    picture.Assign(&panel);
    auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 120);
    EXPECT_EQ(BitmapPixel(*bitmap, 1, 1), RGB(255, 255, 0));

    TBitmap graphic;
    graphic.Assign(&panel);
    EXPECT_EQ(graphic.Height(), 80);
    EXPECT_EQ(BitmapPixel(graphic, 60, 40), RGB(255, 0, 0));

    // Anything else is the usual assign error.
    TFont font;
    // A font cannot take a panel, and the test expects EConvertError.
    EXPECT_THROW(font.Assign(&panel), EConvertError);
}

TEST_F(ExportTest, AntiAliasSoftensTheEdges)
{
    panel.SetColor(clWhite);
    const std::unique_ptr<TBitmap> sharp = panel.TeeCreateBitmap(clWhite, panel.ClientRect(), pf24bit);
    const std::unique_ptr<TBitmap> soft = TeeAntiAlias(&panel, false);
    ASSERT_EQ(soft->PixelFormat(), pf24bit);
    ASSERT_EQ(soft->Width(), 120);
    // Inside the box and far from it nothing changes; on its edge the red
    // mixes with the white.
    EXPECT_EQ(BitmapPixel(*soft, 60, 40), RGB(255, 0, 0));
    EXPECT_EQ(BitmapPixel(*soft, 10, 10), BitmapPixel(*sharp, 10, 10));
    // The soften kernel averages a pixel with its right and lower neighbours.
    EXPECT_EQ(BitmapPixel(*sharp, 39, 40), RGB(255, 255, 255));
    const COLORREF edge = BitmapPixel(*soft, 39, 40);
    EXPECT_EQ(Red(edge), 255);
    EXPECT_NEAR(Green(edge), 128, 1);
    EXPECT_NEAR(Blue(edge), 128, 1);
}

// ===== Text exporters =======================================================

class TFixedText : public TTeeExportData {
public:
    // An exporter whose text is a fixed string, to test the base class saving without any chart.
    explicit TFixedText(AnsiString text) : text_(std::move(text)) {}
    AnsiString AsString() override { return text_; }

private:
    AnsiString text_;
};

TEST(TeeExportData, StreamsFilesAndClipboard)
{
    TMemoryStream none;
    // A plain TTeeExportData writes zero bytes.
    TTeeExportData().SaveToStream(none);
    EXPECT_EQ(none.Size(), 0);

    TFixedText data("a;b\r\n1;2");
    TMemoryStream stream;
    data.SaveToStream(stream);
    // "a;b\r\n1;2" is exactly 8 bytes. It is written as is, with no terminator and no line-ending
    // change.
    ASSERT_EQ(stream.Size(), 8);
    EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), 8), "a;b\r\n1;2");

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tee-export-data.txt";
    data.SaveToFile(file.string());
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a;b\r\n1;2");
    in.close();
    std::filesystem::remove(file);

    data.CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "a;b\r\n1;2");
    Clipboard()->Clear();
}

TEST(TeeExportData, StringsStack)
{
    TStringsStack stack;
    // Pop on an empty stack gives an empty string. Push returns the new item's index.
    EXPECT_EQ(stack.Pop(), "");
    EXPECT_EQ(stack.Push("a"), 0);
    EXPECT_EQ(stack.Push("b"), 1);
    EXPECT_EQ(stack.Pop(), "b");
    EXPECT_EQ(stack.Pop(), "a");
    EXPECT_EQ(stack.Count(), 0);
}

// ===== Component text as XML ================================================

std::string ToXml(const std::string& text, bool header = false)
{
    // Writes the text, converts the stream in place and returns the stream's whole content.
    TMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    ConvertTextToXML(stream, header);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

TEST(ConvertTextToXML, Conversions)
{
    struct Case {
        const char* name;
        std::string text;
        std::string xml;
    };
    // Dotted names become nested elements. A run of lines with the same leading parts shares one
    // open element, which closes when the next line's prefix differs. Lists, binary data and
    // collections become children. OBJECT, END and End match in any case, and an object without a
    // name gets no Name attribute.
    const Case cases[] = {
        {"object without properties", "object Chart1: TChart\r\nend\r\n", "<TChart Name=\"Chart1\"/>\r\n"},
        {"plain values as written",
         "object Chart1: TChart\r\n  Left = 8\r\n  Title.Text.Strings = 'x'\r\n  Color = clWhite\r\nend\r\n",
         "<TChart Name=\"Chart1\">\r\n"
         "  <Left value=\"8\"/>\r\n"
         "  <Title>\r\n"
         "    <Text>\r\n"
         "      <Strings value=\"'x'\"/>\r\n"
         "    </Text>\r\n"
         "  </Title>\r\n"
         "  <Color value=\"clWhite\"/>\r\n"
         "</TChart>\r\n"},
        {"dotted parts stay open while they repeat",
         "object A: TB\r\n  Legend.Font.Color = clRed\r\n  Legend.Font.Size = 9\r\n  Legend.Visible = False\r\n"
         "  Gradient.Visible = True\r\nend\r\n",
         "<TB Name=\"A\">\r\n"
         "  <Legend>\r\n"
         "    <Font>\r\n"
         "      <Color value=\"clRed\"/>\r\n"
         "      <Size value=\"9\"/>\r\n"
         "    </Font>\r\n"
         "    <Visible value=\"False\"/>\r\n"
         "  </Legend>\r\n"
         "  <Gradient>\r\n"
         "    <Visible value=\"True\"/>\r\n"
         "  </Gradient>\r\n"
         "</TB>\r\n"},
        {"string lists and binary data",
         "object A: TB\r\n  Lines = (\r\n    'one'\r\n    'two')\r\n  Data = {\r\n    0102\r\n    03}\r\nend\r\n",
         "<TB Name=\"A\">\r\n"
         "  <Lines>\r\n"
         "    <String value=\"'one'\"/>\r\n"
         "    <String value=\"'two'\"/>\r\n"
         "  </Lines>\r\n"
         "  <Data>\r\n"
         "    <String value=\"0102\"/>\r\n"
         "    <String value=\"03\"/>\r\n"
         "  </Data>\r\n"
         "</TB>\r\n"},
        {"collections, the last item ended by end>",
         "object A: TB\r\n  Items = <\r\n    item\r\n      Width = 1\r\n    end\r\n    item\r\n      Width = 2\r\n"
         "    end>\r\nend\r\n",
         "<TB Name=\"A\">\r\n"
         "  <Items>\r\n"
         "    <item>\r\n"
         "      <Width value=\"1\"/>\r\n"
         "    </item>\r\n"
         "    <item>\r\n"
         "      <Width value=\"2\"/>\r\n"
         "    </item>\r\n"
         "  </Items>\r\n"
         "</TB>\r\n"},
        {"nested objects and an unnamed header",
         "OBJECT Form1: TForm\r\n  object Series1: TBarSeries\r\n    Active = True\r\n  end\r\n  object TPanel\r\n"
         "  END\r\nEnd\r\n",
         "<TForm Name=\"Form1\">\r\n"
         "  <TBarSeries Name=\"Series1\">\r\n"
         "    <Active value=\"True\"/>\r\n"
         "  </TBarSeries>\r\n"
         "  <TPanel/>\r\n"
         "</TForm>\r\n"},
        {"markup characters in values become entities", "object A: TB\r\n  Caption = 'a<b & \"c\">'\r\nend\r\n",
         "<TB Name=\"A\">\r\n  <Caption value=\"'a&lt;b &amp; &quot;c&quot;&gt;'\"/>\r\n</TB>\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToXml(c.text), c.xml) << c.name;
    }
}

TEST(ConvertTextToXML, HeaderAndEncoding)
{
    // The header names the encoding; ISO-8859-1 is expected here.
    EXPECT_EQ(ToXml("object A: TB\r\nend\r\n", true),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<TB Name=\"A\"/>\r\n");
    // The encoding follows FormatSettings().PrimaryLanguage. The test expects 17 to give
    // "shift_jis" and 9 to give "ISO-8859-1". ScopedFormatSettings restores the settings at the
    // end of the test.
    ScopedFormatSettings saved;
    FormatSettings().PrimaryLanguage = 17;
    EXPECT_EQ(TeeDefaultXMLEncoding(), "shift_jis");
    FormatSettings().PrimaryLanguage = 9;
    EXPECT_EQ(TeeDefaultXMLEncoding(), "ISO-8859-1");
}

TEST(ConvertTextToXML, TheStreamEndsWithTheXml)
{
    // A long input and a short output: nothing of the input is left behind.
    const std::string text = "object LongComponentName: TSomeRatherLongClassName\r\nend\r\n";
    TMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    // Even starting from position 7, the test expects the stream to end up exactly as long as the
    // XML.
    stream.SetPosition(7);
    ConvertTextToXML(stream, false);
    const std::string xml = "<TSomeRatherLongClassName Name=\"LongComponentName\"/>\r\n";
    EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(xml.size()));
}

TEST(ConvertTextToXML, UnknownLinesAreRefused)
{
    // A stray line, a lone "end" and an empty line are all refused with "Wrong DFM format: "
    // followed by that line.
    const char* const bad[] = {"object A: TB\r\n  junk line\r\nend\r\n", "end\r\n", "object A: TB\r\n\r\nend\r\n"};
    const char* const lines[] = {"junk line", "end", ""};
    for (int t = 0; t < 3; ++t) {
        TMemoryStream stream;
        const std::string text = bad[t];
        stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
        try {
            ConvertTextToXML(stream, false);
            ADD_FAILURE() << bad[t];
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Text(), std::string("Wrong DFM format: ") + lines[t]);
        }
        // The input is left as it was.
        EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size())),
                  text);
    }
}

// ===== A whole frame on paper ==================================================

class TFramePanel : public TCustomAxisPanel {
public:
    // A plain axis panel, drawn with its own axes, for the PDF print.
    TFramePanel() : TCustomAxisPanel(nullptr) {}
};

class TBarSeries : public TChartSeries {
public:
    TBarSeries() : TChartSeries(nullptr) {}
    // Draws a 10-pixel-wide blue bar from the point's Y down to the bottom of the chart rectangle.
    void DrawValue(int index) override
    {
        TCanvas3D* canvas = ParentChart()->Canvas();
        const int x = CalcXPosValue(XValues()->Value(index));
        const int y = CalcYPosValue(YValues()->Value(index));
        canvas->Brush()->SetColor(clBlue);
        canvas->FillRect(TRect{x - 5, y, x + 5, ParentChart()->ChartRect().bottom});
    }
};

TEST(PrintToPdf, AFrameBecomesAPdfFile)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tee-print-pdf";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TPrinterSetup setup;
    setup.DpiX = 72;
    setup.DpiY = 72;
    // A PDF printer at 72 dpi writing into the folder. The file is named after the panel, so the
    // path below is EquityCurve.pdf.
    InstallPrinter(CreatePdfPrinter(setup, folder.string()));
    {
        TFramePanel panel;
        panel.SetName("EquityCurve");
        panel.SetBounds(0, 0, 400, 250);
        panel.SetView3D(false);
        TBarSeries series;
        series.SetParentChart(&panel);
        for (const double y : {3.0, 8.0, 5.0, 9.0}) {
            series.Add(y);
        }
        panel.Print();
        // The series leaves the panel before the panel is destroyed at the end of the block.
        series.SetParentChart(nullptr);
    }
    InstallPrinter(nullptr);
    const std::filesystem::path pdf = folder / "EquityCurve.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The file starts with the PDF signature and must be more than 1000 bytes.
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_GT(bytes.size(), 1000u);
    in.close();
    std::filesystem::remove_all(folder);
}

}  // namespace
