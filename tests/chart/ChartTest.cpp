/*
 * Starts the chart unit once for the whole test program through a global gtest environment, with
 * the default font name taken from the test face, and shuts it down after the last test. The other
 * helpers draw a whole chart into a fresh 24-bit bitmap, read or write a chart's form text by
 * converting between text and binary streams, and measure a font on a scratch bitmap.
 */
#include "tests/chart/ChartTest.h"

#include <gtest/gtest.h>

#include "chart/ColorPalettes.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/Font.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Canvas.h"

namespace {

class TChartEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ChartUnitInit();
        GetDefaultFontName = TestFontFaceName;
    }
    void TearDown() override { ChartUnitShutdown(); }
};

[[maybe_unused]] ::testing::Environment* const gChartEnvironment =
    ::testing::AddGlobalTestEnvironment(new TChartEnvironment);

}  // namespace

void TBoxSeries::DrawValue(int index)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    const int x = CalcXPos(index);
    const int y = CalcYPos(index);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(GetValueColor(index));
    // The right and bottom edges are exclusive, so the box spans x-2..x+2, five pixels wide: x =
    // 50 fills 48..52.
    canvas->FillRect(TRect{x - 2, y - 2, x + 3, y + 3});
}

std::unique_ptr<TBitmap> DrawChart(TCustomChart& chart, int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    // The chart takes the bitmap's size as its bounds before it draws, so its layout fits the
    // picture.
    chart.SetBounds(0, 0, width, height);
    chart.Draw(bitmap->Canvas(), TRect{0, 0, width, height});
    return bitmap;
}

COLORREF Pixel(TBitmap& bitmap, int x, int y)
{
    return static_cast<COLORREF>(bitmap.Canvas()->Pixels(x, y));
}

void ReadChartText(TCustomChart& chart, const std::string& body)
{
    TStringStream text("object Chart1: TChart\n" + body + "end\n");
    TMemoryStream binary;
    // ReadComponentFromStream is given the binary form, which is converted from the text first and
    // then copied into a string stream.
    ObjectTextToBinary(text, binary);
    TStringStream in(std::string(static_cast<const char*>(binary.Memory()), static_cast<size_t>(binary.Size())));
    ReadComponentFromStream(in, &chart);
}

std::string WriteChartText(TCustomChart& chart)
{
    TStringStream binary;
    WriteComponentToStream(binary, &chart);
    TStringStream in(binary.DataString());
    TStringStream out;
    ObjectBinaryToText(in, out);
    return out.DataString();
}

TTextMetrics MeasureFont(TTeeFont* font)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    bitmap.Canvas()->Font()->Assign(font);
    return {bitmap.Canvas()->TextHeight(AnsiString("W")), bitmap.Canvas()->TextWidth(AnsiString("W"))};
}
