// Series marks: defaults, margins, stored and custom positions, hit tests
// (also rotated), anti-overlap, per-point items with their "Items" stream,
// and marks drawn by a whole frame.
#include <gtest/gtest.h>

#include <memory>

#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeEngine.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

namespace {

// A panel measuring text with the fixed metrics of the axis tests.
class TMarksPanel : public TCustomAxisPanel {
public:
    TMarksPanel() : TCustomAxisPanel(nullptr) {}
    int LineWidth(const AnsiString& line) override { return static_cast<int>(line.size()) * 6; }
    int FontHeight() override { return 10; }
};

// Builds a mark box whose arrow starts and ends at the middle of its bottom edge; Box(10, 10, 20,
// 8) gives LeftTop (10, 10) and the arrow at (20, 18).
TSeriesMarkPosition Box(int left, int top, int width, int height)
{
    TSeriesMarkPosition p;
    p.LeftTop = TPoint{left, top};
    p.ArrowEnd = TPoint{left + width / 2, top + height};
    p.ArrowStart = p.ArrowEnd;
    p.Width = width;
    p.Height = height;
    return p;
}

TEST(TSeriesMarks, Defaults)
{
    TChartSeries series(nullptr);
    TSeriesMarks* marks = series.Marks();
    ASSERT_NE(marks, nullptr);
    EXPECT_FALSE(marks->Visible());
    EXPECT_EQ(marks->Style(), smsLabel);
    EXPECT_EQ(marks->DrawEvery(), 1);
    EXPECT_EQ(marks->Color(), clInfoBk);
    EXPECT_EQ(marks->Margins()->Left(), 20);
    EXPECT_EQ(marks->Margins()->Top(), 5);
    EXPECT_EQ(marks->Margins()->Right(), 20);
    EXPECT_EQ(marks->Margins()->Bottom(), 5);
    EXPECT_EQ(marks->Margins()->Units(), maPercentFont);
    EXPECT_FALSE(marks->Margins()->IsHorizStored(0));
    EXPECT_EQ(marks->Shadow()->Color(), clGray);
    EXPECT_EQ(marks->TextAlign(), taCenter);
    // Below 1 acts as 1.
    marks->SetDrawEvery(0);
    // SetDrawEvery(0) is accepted, yet Every reports 1.
    EXPECT_EQ(marks->Every(), 1);
}

TEST(TMargins, PixelMarginsByUnits)
{
    TMargins margins;
    margins.SetDefaultHoriz(20);
    margins.Calculate(100, 40, 13);
    EXPECT_EQ(margins.PixelLeft(), 5);  // 20 x 0.02 x 13 = 5.2
    EXPECT_EQ(margins.PixelTop(), 1);   // 5 x 0.02 x 13 = 1.3
    // HorizSize sums both sides' pixels: 5 + 5.
    EXPECT_EQ(margins.HorizSize(), 10);
    margins.SetUnits(maPercentSize);
    margins.Calculate(100, 40, 13);
    // Under maPercentSize the left margin is 20 % of the width 100, giving 20, and the bottom is 5
    // % of the height 40, giving 2.
    EXPECT_EQ(margins.PixelLeft(), 20);
    EXPECT_EQ(margins.PixelBottom(), 2);
    margins.SetUnits(maPixels);
    margins.Calculate(100, 40, 13);
    EXPECT_EQ(margins.PixelRight(), 20);
    // Under maPixels the values count as pixels: right 20, and vertical 5 + 5 = 10.
    EXPECT_EQ(margins.VertSize(), 10);
}

TEST(TSeriesMarks, StoredAndCustomPositions)
{
    TChartSeries series(nullptr);
    TSeriesMarks* marks = series.Marks();
    EXPECT_EQ(marks->Positions().Get(3), nullptr);
    TSeriesMarkPosition computed = Box(10, 10, 20, 8);
    // With no custom entry, UsePosition stores the computed box at index 2 only, and a computed
    // store does not count as custom.
    marks->UsePosition(2, computed);
    ASSERT_NE(marks->Positions().Get(2), nullptr);
    EXPECT_EQ(marks->Positions().Get(2)->LeftTop.x, 10);
    EXPECT_EQ(marks->Positions().Get(1), nullptr);
    EXPECT_FALSE(marks->Positions().ExistCustom());

    // Dragged: later drawings keep it.
    marks->Positions().Put(2, Box(50, 60, 20, 8));
    // Put records a custom position, which ExistCustom now reports.
    EXPECT_TRUE(marks->Positions().ExistCustom());
    TSeriesMarkPosition again = Box(10, 10, 20, 8);
    // UsePosition now overwrites the box passed in with the custom one.
    marks->UsePosition(2, again);
    EXPECT_EQ(again.LeftTop.x, 50);
    EXPECT_EQ(again.LeftTop.y, 60);
    // A fixed arrow start stays with the point.
    marks->Positions().Get(2)->ArrowStartFixed = true;
    TSeriesMarkPosition fixed = Box(10, 10, 20, 8);
    fixed.ArrowStart = TPoint{1, 2};
    // The box comes from the stored entry, while the caller's ArrowStart (1, 2) is kept because
    // the entry is marked ArrowStartFixed.
    marks->UsePosition(2, fixed);
    EXPECT_EQ(fixed.ArrowStart, (TPoint{1, 2}));
    EXPECT_EQ(fixed.LeftTop.x, 50);

    // ResetPositions drops the custom entries, so the computed box wins again.
    marks->ResetPositions();
    EXPECT_FALSE(marks->Positions().ExistCustom());
    TSeriesMarkPosition reset = Box(10, 10, 20, 8);
    marks->UsePosition(2, reset);
    EXPECT_EQ(reset.LeftTop.x, 10);

    TSeriesMarkPosition moved;
    moved.Width = 21;
    moved.Height = 9;
    // MoveTo puts both arrow ends on (100, 50) and the box above it: left 100 - 21 / 2 = 90 by
    // integer division, top 50 - 9 + 1 = 42.
    marks->Positions().MoveTo(moved, 100, 50);
    EXPECT_EQ(moved.ArrowStart, (TPoint{100, 50}));
    EXPECT_EQ(moved.ArrowEnd, (TPoint{100, 50}));
    EXPECT_EQ(moved.LeftTop, (TPoint{90, 42}));

    // Clearing the series forgets every position.
    series.Add(1);
    series.Clear();
    // Clearing the series empties the position store, custom or not.
    EXPECT_EQ(marks->Positions().Count(), 0);
}

TEST(TSeriesMarks, ClickedFindsTheTopmostAndTurnedMarks)
{
    TChartSeries series(nullptr);
    TSeriesMarks* marks = series.Marks();
    // Box a spans x 10..50 and y 10..30; box b spans x 30..70 and y 20..40, so (40, 25) lies in
    // both.
    TSeriesMarkPosition a = Box(10, 10, 40, 20);
    TSeriesMarkPosition b = Box(30, 20, 40, 20);
    marks->UsePosition(0, a);
    marks->UsePosition(1, b);
    EXPECT_EQ(marks->Clicked(40, 25), 1);  // overlapping: the higher index
    EXPECT_EQ(marks->Clicked(12, 12), 0);
    EXPECT_EQ(marks->Clicked(100, 100), -1);
    marks->SetDrawEvery(2);
    // With DrawEvery 2 only even indexes count, so the point in both boxes resolves to mark 0.
    EXPECT_EQ(marks->Clicked(40, 25), 0);
    marks->SetDrawEvery(1);

    // Turned by 90 degrees the 40 x 20 box at (10, 10) stands 20 x 40 about
    // its centre (30, 20).
    marks->SetAngle(90);
    // The turned box spans x 20..40 and y 0..40, so (12, 20) misses it and (30, 2) hits it.
    EXPECT_EQ(marks->Clicked(12, 20), -1);
    EXPECT_EQ(marks->Clicked(30, 2), 0);
}

TEST(TSeriesMarks, AntiOverlapMovesOffEarlierMarks)
{
    TChartSeries series(nullptr);
    TSeriesMarks* marks = series.Marks();
    marks->SetShadow(nullptr);
    marks->Pen()->SetVisible(false);
    TSeriesMarkPosition first = Box(10, 50, 40, 20);
    marks->UsePosition(0, first);
    TSeriesMarkPosition second = Box(20, 60, 40, 20);
    second.HasMidPoint = true;
    second.MidPoint = TPoint{0, 65};
    marks->AntiOverlap(0, 1, second);
    // The earlier box is higher: the new one moves up by R.top - Ri.bottom.
    EXPECT_EQ(second.LeftTop.y, 60 - (60 - 70));
    EXPECT_EQ(second.MidPoint.y, 65 + 10);
    TSeriesMarkPosition third = Box(20, 40, 40, 20);
    marks->AntiOverlap(0, 1, third);
    // The earlier box is lower: up by R.bottom - Ri.top.
    EXPECT_EQ(third.LeftTop.y, 40 - (60 - 50));
    TSeriesMarkPosition apart = Box(200, 40, 40, 20);
    marks->AntiOverlap(0, 1, apart);
    // At x 200 the boxes do not overlap, so the position is left as it was.
    EXPECT_EQ(apart.LeftTop.y, 40);
}

// Between two calls the stored position of an earlier point changes: the
// second call reads it as it is now.
TEST(TSeriesMarks, AntiOverlapReadsEarlierPositionsAsTheyAreAtTheCall)
{
    enum TChange { Put, WrittenInPlace, DrawnAgain };
    struct TCase {
        const char* name;
        TChange change;
        int fromLeft;  // point 0's box: (fromLeft, 50), 40 x 20, then toLeft
        int toLeft;
        int shift;  // how far the box at (20, 60) then moves up
    };
    // From left 10, point 0's box overlaps the probe at (20, 60), which moves to 70; from left 200
    // it does not. shift gives the movement expected after the change.
    const TCase cases[] = {
        {"dragged away", Put, 10, 200, 0},
        {"dragged onto it", Put, 200, 10, 10},
        {"written in place", WrittenInPlace, 10, 200, 0},
        {"drawn again elsewhere", DrawnAgain, 10, 200, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TChartSeries series(nullptr);
        TSeriesMarks* marks = series.Marks();
        marks->SetShadow(nullptr);
        marks->Pen()->SetVisible(false);
        TSeriesMarkPosition first = Box(c.fromLeft, 50, 40, 20);
        marks->UsePosition(0, first);
        TSeriesMarkPosition probe = Box(20, 60, 40, 20);
        marks->AntiOverlap(0, 1, probe);
        EXPECT_EQ(probe.LeftTop.y, c.fromLeft == 10 ? 70 : 60);

        switch (c.change) {
        case Put: marks->Positions().Put(0, Box(c.toLeft, 50, 40, 20)); break;
        // Changes the stored entry directly through the pointer Get returns, without Put or
        // UsePosition.
        case WrittenInPlace: marks->Positions().Get(0)->LeftTop.x = c.toLeft; break;
        case DrawnAgain: {
            TSeriesMarkPosition again = Box(c.toLeft, 50, 40, 20);
            marks->UsePosition(0, again);
            break;
        }
        }
        TSeriesMarkPosition next = Box(20, 60, 40, 20);
        // Index 2 is checked against point 0's box as it stands now, not as it stood at the first
        // call.
        marks->AntiOverlap(0, 2, next);
        EXPECT_EQ(next.LeftTop.y, 60 + c.shift);
    }
}

TEST(TSeriesMarks, ItemTextReplacesOnePointsText)
{
    TChartSeries series(nullptr);
    series.Add(5, "Jan");
    series.Add(6, "Feb");
    // GetItem(1) creates an item for point 1, and its text replaces only that point's mark text.
    TMarksItem* item = series.Marks()->GetItem(1);
    item->Text()->Add("Own");
    EXPECT_EQ(series.GetMarkText(0), "Jan");
    EXPECT_EQ(series.GetMarkText(1), "Own");
    EXPECT_EQ(series.Marks()->MarkItem(1), item);
    // A point without an item falls back to the marks object itself, and Find creates no entry.
    EXPECT_EQ(series.Marks()->MarkItem(0), series.Marks());
    EXPECT_EQ(series.Marks()->Items().Find(7), nullptr);
}

TEST(TSeriesMarks, ItemsRoundTrip)
{
    TChartSeries source(nullptr);
    TMarksItem* item = source.Marks()->GetItem(2);
    item->SetColor(clRed);
    item->Text()->Add("Peak");
    TMemoryStream stream;
    {
        TWriter writer(stream);
        writer.WriteProperties(source.Marks());
        writer.WriteListEnd();
    }
    stream.SetPosition(0);
    TChartSeries target(nullptr);
    {
        TReader reader(stream);
        // Properties are read one by one until the list end written by WriteListEnd.
        while (!reader.EndOfList()) {
            reader.ReadProperty(target.Marks());
        }
    }
    TMarksItems& items = target.Marks()->Items();
    // Only item 2 was set, but reading creates entries 0 to 2; entry 0 keeps the default colour
    // clInfoBk.
    ASSERT_EQ(items.Count(), 3);
    ASSERT_NE(items.Find(0), nullptr);  // every entry is made when read
    EXPECT_EQ(items.Find(0)->Color(), clInfoBk);
    ASSERT_NE(items.Find(2), nullptr);
    EXPECT_EQ(items.Find(2)->Color(), clRed);
    EXPECT_EQ(items.Find(2)->Text()->Strings(0), "Peak");
    // Streamed items survive clearing the marks.
    target.Marks()->Clear();
    EXPECT_EQ(target.Marks()->Items().Count(), 3);
    // On the source, whose items were made by GetItem, Clear drops them all.
    source.Marks()->Clear();
    EXPECT_EQ(source.Marks()->Items().Count(), 0);
}

// A hand-built "Items" value: a 4-byte size, then a block whose count claims 100000 items although
// no bytes follow it, so the read must throw EReadError and add no item.
TEST(TSeriesMarks, ItemsCountBeyondTheBytesIsAReadError)
{
    TMemoryStream block;
    const std::int32_t count = 100000;
    block.WriteBuffer(&count, sizeof count);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        writer.WriteStr("Items");
        writer.WriteValue(vaBinary);
        const std::int32_t size = static_cast<std::int32_t>(block.Size());
        stream.WriteBuffer(&size, sizeof size);
        stream.WriteBuffer(block.Memory(), size);
    }
    stream.SetPosition(0);
    TChartSeries target(nullptr);
    TReader reader(stream);
    EXPECT_THROW(reader.ReadProperty(target.Marks()), EReadError);
    EXPECT_EQ(target.Marks()->Items().Count(), 0);
}

TEST(TSeriesMarks, DrawnWithTheFrame)
{
    TMarksPanel panel;
    TChartSeries series(nullptr);
    series.SetParentChart(&panel);
    series.Add(3, "Jan");
    series.Add(8, "February");
    series.Add(5, "Mar");
    series.Marks()->SetVisible(true);
    series.Marks()->SetShadow(nullptr);
    panel.SetView3D(false);
    panel.SetColor(clWhite);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(400, 300);
    panel.Draw(bitmap->Canvas(), TRect{0, 0, 400, 300});

    TSeriesMarkPosition* feb = series.Marks()->Positions().Get(1);
    ASSERT_NE(feb, nullptr);
    // "February" is 48 pixels wide and 10 high, with margins of 20 % and 5 %
    // of the font height each side, one more for the frame.
    EXPECT_EQ(feb->Width, 48 + 4 + 4 + 1 - 1 + 1 - 1);
    // The arrow starts at the point's pixel position, and the box's bottom row is on the point's
    // y.
    EXPECT_EQ(feb->ArrowStart, (TPoint{series.CalcXPos(1), series.CalcYPos(1)}));
    EXPECT_EQ(feb->LeftTop.y, series.CalcYPos(1) - feb->Height + 1);
    const TRect box = feb->Bounds();
    const COLORREF info = ColorToRGB(clInfoBk);
    // Inside the box is the mark colour; the left edge at box.left is the black frame.
    EXPECT_EQ(static_cast<COLORREF>(bitmap->Canvas()->Pixels(box.left + 1, box.top + 1)), info);
    EXPECT_EQ(static_cast<COLORREF>(bitmap->Canvas()->Pixels(box.left, box.top + 2)), RGB(0, 0, 0));
    EXPECT_EQ(series.Marks()->Clicked(box.left + 2, box.top + 2), 1);
    // The widest mark text is "February", 8 x 6 = 48 pixels.
    EXPECT_EQ(panel.MaxMarkWidth(), 48);
}

}  // namespace
