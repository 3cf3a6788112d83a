// The series point store: adding with colours, labels and nulls, deleting
// and clearing with their notifications and errors, colour resolution,
// linked series and the chart the series belongs to.
#include <gtest/gtest.h>

#include <vector>

#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeProcs.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

namespace {

// A chart that records what the series tell it.
class TFakeChart : public TCustomAxisPanel {
public:
    TFakeChart() : TCustomAxisPanel(nullptr) {}

    // Counts repaint requests instead of painting, and does not call the base class.
    void Invalidate() override { ++Invalidated; }
    // Keeps each series event instead of passing it on, so tests read the events straight from
    // this list.
    void BroadcastSeriesEvent(TChartSeries* series, TChartSeriesEvent event) override
    {
        Events.push_back({series, event});
    }

    int Invalidated = 0;
    std::vector<std::pair<TChartSeries*, TChartSeriesEvent>> Events;
};

class SeriesTest : public ::testing::Test {
protected:
    void SetUp() override { TeEngineInit(); }
    void TearDown() override { TeEngineShutdown(); }

    // Records OnAfterAdd and OnClearValues of `series`.
    void Listen(TChartSeries& s)
    {
        s.OnAfterAdd = TDelegate<void(TChartSeries*, int)>::FromFunction(
            [this](TChartSeries*, int index) { afterAdd.push_back(index); });
        s.OnClearValues = TDelegate<void(TChartSeries*)>::FromFunction([this](TChartSeries*) { ++cleared; });
    }

    std::vector<int> afterAdd;
    int cleared = 0;
};

// Copies a whole value list into a vector, so a test can compare all values in one expression.
std::vector<double> Values(const TChartValueList* list)
{
    std::vector<double> result;
    for (int t = 0; t < list->Count(); ++t) {
        result.push_back(list->Value(t));
    }
    return result;
}

}  // namespace

TEST_F(SeriesTest, AddPutsValuesAtTheNextXWithoutColourListOrEmptyLabels)
{
    TChartSeries series(nullptr);
    // Add returns the new point's index and gives it the next X, which equals that index: 0, then
    // 1.
    EXPECT_EQ(series.Add(5, "five"), 0);
    EXPECT_EQ(series.Add(6), 1);
    EXPECT_EQ(Values(series.XValues()), (std::vector<double>{0, 1}));
    EXPECT_EQ(Values(series.YValues()), (std::vector<double>{5, 6}));
    // No colour was passed, so no colour list is created.
    EXPECT_FALSE(series.HasColorList());
    EXPECT_EQ(series.Labels().Count(), 2);  // labels stay aligned once there is one
    EXPECT_EQ(series.GetXLabel(0), "five");
    EXPECT_EQ(series.GetXLabel(1), "");

    // An empty label with no label before it creates no labels list, so Labels() stays at 0
    // entries.
    TChartSeries plain(nullptr);
    plain.Add(1);
    plain.Add(2, "");
    EXPECT_EQ(plain.Labels().Count(), 0);
}

TEST_F(SeriesTest, AHorizontalSeriesAddsTheValueAsX)
{
    TChartSeries series(nullptr);
    // Once horizontal, Add puts the value in X and the running index in Y, and X becomes the
    // mandatory list.
    series.SetHorizontal();
    series.Add(7);
    series.Add(8);
    EXPECT_EQ(Values(series.XValues()), (std::vector<double>{7, 8}));
    EXPECT_EQ(Values(series.YValues()), (std::vector<double>{0, 1}));
    EXPECT_EQ(series.MandatoryValueList(), series.XValues());
    EXPECT_FALSE(series.YMandatory());
}

TEST_F(SeriesTest, AddXYInsertsEveryColumnColourAndLabelAtTheOrderedIndex)
{
    TChartSeries series(nullptr);
    // An extra value list attached to the series is filled from its pending value at each add, so
    // the pending value must be set before each AddXY.
    auto* extra = new TChartValueList(&series, "Extra");
    extra->SetPendingValue(10);
    series.AddXY(0, 1, "a", 0x0000FF);
    extra->SetPendingValue(30);
    series.AddXY(2, 3, "c");
    extra->SetPendingValue(20);
    // X 1 falls between 0 and 2, so the point goes to index 1, which is returned. Its extra value
    // 20 moves to the middle along with its colour and label.
    EXPECT_EQ(series.AddXY(1, 2, "b", 0x00FF00), 1);
    EXPECT_EQ(Values(series.XValues()), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Values(series.YValues()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(extra), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(series.InternalColor(1), 0x00FF00);
    // Point c was added without a colour, so its slot holds clTeeColor.
    EXPECT_EQ(series.InternalColor(2), clTeeColor);
    EXPECT_EQ(series.GetXLabel(1), "b");
    EXPECT_EQ(series.GetXLabel(2), "c");

    // Equal X values keep their arrival order.
    series.AddXY(1, 99, "b2");
    // The second point with X 1 lands after the first one, at index 2.
    EXPECT_EQ(series.GetXLabel(2), "b2");
    EXPECT_EQ(series.YValues()->Value(2), 99);
}

TEST_F(SeriesTest, AnExplicitColourCreatesTheColourListForEarlierPoints)
{
    TChartSeries series(nullptr);
    series.Add(1);
    series.Add(2);
    // The first explicit colour creates the colour list, and the two earlier points get
    // clTeeColor.
    series.Add(3, "", 0x123456);
    ASSERT_TRUE(series.HasColorList());
    EXPECT_EQ(series.InternalColor(0), clTeeColor);
    EXPECT_EQ(series.InternalColor(1), clTeeColor);
    EXPECT_EQ(series.InternalColor(2), 0x123456);
}

TEST_F(SeriesTest, NullPointsResolveToNoneAndAreSkippedByColorRange)
{
    TChartSeries series(nullptr);
    // AddNull(7.0) keeps 7 as the Y value but marks the point null; AddNull("gap") stores the
    // label.
    series.AddNull(7.0);
    series.Add(8);
    series.AddNull("gap");
    EXPECT_EQ(series.YValues()->Value(0), 7);
    EXPECT_TRUE(series.IsNull(0));
    EXPECT_FALSE(series.IsNull(1));
    EXPECT_TRUE(series.IsNull(2));
    EXPECT_EQ(series.GetXLabel(2), "gap");
    // The range 0..100 covers both 7 and 8, yet only point 1 takes the colour. The null point 0
    // resolves to clNone.
    series.ColorRange(series.YValues(), 0, 100, 0x00AA00);
    EXPECT_EQ(series.InternalColor(0), clNone);
    EXPECT_EQ(series.InternalColor(1), 0x00AA00);
    series.SetNull(0, false);
    EXPECT_FALSE(series.IsNull(0));
}

TEST_F(SeriesTest, ValueColoursComeFromPointSeriesOrPalette)
{
    TFakeChart chart;
    TChartSeries series(nullptr);
    series.SetParentChart(&chart);
    series.Add(1);
    series.Add(2, "", 0x0000AA);
    // The chart handed out its first free palette colour.
    EXPECT_EQ(series.GetSeriesColor(), GetDefaultColor(0));
    EXPECT_EQ(series.GetValueColor(0), GetDefaultColor(0));
    EXPECT_EQ(series.GetValueColor(1), 0x0000AA);
    // With a colour for each point, an uncoloured point takes the chart's palette colour for its
    // index.
    series.SetColorEachPoint(true);
    EXPECT_EQ(series.GetValueColor(0), chart.GetDefaultColor(0));
    series.SetColorEachPoint(false);

    // A series colour replaces the palette colour for every point that has no colour of its own.
    series.SetSeriesColor(0x445566);
    EXPECT_EQ(series.SeriesColor(), 0x445566);
    EXPECT_EQ(series.GetValueColor(0), 0x445566);
    // Setting clTeeColor back restores the palette colour, and the colour is no longer stored.
    series.SetSeriesColor(clTeeColor);
    EXPECT_EQ(series.SeriesColor(), clTeeColor);
    EXPECT_EQ(series.GetSeriesColor(), GetDefaultColor(0));
    EXPECT_FALSE(series.IsColorStored());
    series.SetParentChart(nullptr);
}

TEST_F(SeriesTest, AddsNotifyAfterAddAndRepaintUnlessUpdating)
{
    TFakeChart chart;
    TChartSeries series(nullptr);
    series.SetParentChart(&chart);
    Listen(series);
    const int before = chart.Invalidated;
    series.Add(1);
    EXPECT_EQ(afterAdd, (std::vector<int>{0}));
    // One add gives one OnAfterAdd, with index 0, and one repaint request.
    EXPECT_EQ(chart.Invalidated, before + 1);

    // Inside BeginUpdate/EndUpdate, OnAfterAdd is not called, and EndUpdate does not replay it.
    // The chart is told seDataChanged instead.
    series.BeginUpdate();
    series.Add(2);
    series.Add(3);
    EXPECT_EQ(afterAdd.size(), 1u);
    series.EndUpdate();
    EXPECT_EQ(afterAdd.size(), 1u);
    ASSERT_FALSE(chart.Events.empty());
    EXPECT_EQ(chart.Events.back().second, seDataChanged);

    // Adds to an inactive series request no repaint.
    series.SetActive(false);
    const int inactive = chart.Invalidated;
    series.Add(4);
    EXPECT_EQ(chart.Invalidated, inactive);
    series.SetParentChart(nullptr);
}

TEST_F(SeriesTest, BeforeAddCanRefuseAPoint)
{
    TChartSeries series(nullptr);
    series.OnBeforeAdd =
        TDelegate<bool(TChartSeries*)>::FromFunction([](TChartSeries* s) { return s->YValues()->PendingValue() >= 0; });
    // The handler sees a pending Y of -1 and refuses it, so Add returns -1 and stores nothing.
    EXPECT_EQ(series.Add(-1), -1);
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(series.Add(1), 0);

    // The handler may change the pending values before they are placed.
    series.OnBeforeAdd = TDelegate<bool(TChartSeries*)>::FromFunction([](TChartSeries* s) {
        s->YValues()->SetPendingValue(s->YValues()->PendingValue() * 10);
        return true;
    });
    series.Add(2);
    EXPECT_EQ(series.YValues()->Last(), 20);
}

TEST_F(SeriesTest, DeleteRemovesThePointFromEveryListAndChecksTheIndex)
{
    TChartSeries series(nullptr);
    series.Add(1, "a", 0x0000FF);
    series.Add(2, "b");
    series.Add(3);
    // Deleting point 1 removes its Y, X, label and colour. X is not renumbered, so it reads 0 and
    // 2.
    series.Delete(1);
    EXPECT_EQ(Values(series.YValues()), (std::vector<double>{1, 3}));
    EXPECT_EQ(Values(series.XValues()), (std::vector<double>{0, 2}));
    // The point now at index 1 had no label, so it reads empty.
    EXPECT_EQ(series.GetXLabel(1), "");
    EXPECT_EQ(series.InternalColor(0), 0x0000FF);

    // With two points left, 2 and -1 both fall outside 0..1, and the message names the bad index
    // and the valid range.
    for (int bad : {2, -1}) {
        try {
            series.Delete(bad);
            ADD_FAILURE() << bad;
        } catch (const ChartException& e) {
            EXPECT_EQ(std::string(e.what()), Format("Series Delete: ValueIndex %d out of bounds (0 to 1).", bad));
        }
    }
    EXPECT_EQ(series.Count(), 2);
}

TEST_F(SeriesTest, RangeDeleteChecksItsArgumentsAndCanCloseTheGap)
{
    TChartSeries series(nullptr);
    for (int t = 0; t < 5; ++t) {
        // The Y values are 0, 10, 20, 30 and 40. Only the last point has a label and only point 1
        // has a colour.
        series.Add(t * 10, t == 4 ? "last" : "", t == 1 ? 0x0000FF : clTeeColor);
    }
    struct TCase {
        int start;
        int quantity;
        const char* text;
    };
    // A zero quantity is refused with its own message. Both 3 + 3 past a count of 5 and a start of
    // -1 get the Count message. All three raise EAssertionFailed tagged with the TeEngine unit.
    const TCase bad[] = {
        {0, 0, "Quantity of data points to delete must be greater than zero."},
        {3, 3, "Quantity of data to delete must be less than Count."},
        {-1, 2, "Quantity of data to delete must be less than Count."},
    };
    for (const TCase& c : bad) {
        try {
            series.Delete(c.start, c.quantity);
            ADD_FAILURE() << c.start << "," << c.quantity;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Text(), c.text);
            EXPECT_EQ(e.Unit(), "TeEngine");
        }
    }
    EXPECT_EQ(series.Count(), 5);

    // Passing true closes the gap: after removing Y 0 and 10, X is renumbered to 0, 1, 2.
    series.Delete(0, 2, true);
    EXPECT_EQ(Values(series.YValues()), (std::vector<double>{20, 30, 40}));
    EXPECT_EQ(Values(series.XValues()), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(series.GetXLabel(2), "last");
    // The only coloured point, point 1, was deleted, so no remaining point keeps its own colour.
    EXPECT_FALSE(series.HasColorList() && series.InternalColor(0) != clTeeColor);
}

// A dragged mark position and a mark's own text stay with their point
// when points before it are deleted, one by one or as a range.
TEST_F(SeriesTest, DeleteMovesTheMarksPositionsAndItemsWithTheirPoints)
{
    struct TCase {
        int start;
        int quantity;           // 0: Delete(start)
        std::vector<int> kept;  // the old index of every point left
    };
    const TCase cases[] = {
        {1, 0, {0, 2, 3, 4}}, {0, 0, {1, 2, 3, 4}}, {4, 0, {0, 1, 2, 3}},
        {1, 2, {0, 3, 4}},    {0, 4, {4}},          {3, 2, {0, 1, 2}},
    };
    // Each case rebuilds the series. For {1, 2}, the points left are old 0, 3 and 4, so new index
    // 1 must show "fourth" at (300, 3).
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.quantity);
        TChartSeries series(nullptr);
        TSeriesMarks* marks = series.Marks();
        for (int t = 0; t < 5; ++t) {
            series.Add(t + 1);
        }
        // Points 1 and 3 have custom texts, points 2 and 3 dragged positions;
        // the items list ends at 3 and the positions list at 3.
        marks->Items().Get(1)->Text()->SetText("second");
        marks->Items().Get(3)->Text()->SetText("fourth");
        for (int t : {2, 3}) {
            TSeriesMarkPosition placed;
            placed.LeftTop = TPoint{t * 100, t};
            marks->Positions().Put(t, placed);
        }
        if (c.quantity == 0) {
            series.Delete(c.start);
        } else {
            series.Delete(c.start, c.quantity);
        }
        ASSERT_EQ(series.Count(), static_cast<int>(c.kept.size()));
        for (int t = 0; t < series.Count(); ++t) {
            const int old = c.kept[static_cast<std::size_t>(t)];
            // A point without a custom text shows its value, t + 1, which gives "1", "3" and "5".
            const char* texts[] = {"1", "second", "3", "fourth", "5"};
            EXPECT_EQ(series.GetMarkText(t), texts[old]) << t;
            const TSeriesMarkPosition* position = marks->Positions().Get(t);
            if (old == 2 || old == 3) {
                ASSERT_NE(position, nullptr) << t;
                EXPECT_EQ(position->LeftTop, (TPoint{old * 100, old})) << t;
                EXPECT_TRUE(position->Custom);
            } else {
                EXPECT_EQ(position, nullptr) << t;
            }
        }
        // After shifting, neither the positions list nor the items list may be longer than the
        // series.
        EXPECT_LE(marks->Positions().Count(), series.Count());
        EXPECT_LE(marks->Items().Count(), series.Count());
    }
}

TEST_F(SeriesTest, ClearEmptiesEverythingOnceAndClearsLinkedSeries)
{
    TChartSeries source(nullptr);
    TChartSeries linked(nullptr);
    linked.SetDataSource(&source);
    Listen(source);
    source.Add(1, "a", 0x0000FF);
    source.Add(2);
    EXPECT_EQ(linked.Count(), 2);
    // Clear resets the visible range to -1, drops the colour and label lists, fires OnClearValues
    // once, and empties the linked series too.
    source.Clear();
    EXPECT_EQ(source.Count(), 0);
    EXPECT_EQ(source.FirstValueIndex(), -1);
    EXPECT_EQ(source.LastValueIndex(), -1);
    EXPECT_EQ(source.VisibleCount(), 0);
    EXPECT_FALSE(source.HasColorList());
    EXPECT_EQ(source.Labels().Count(), 0);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(linked.Count(), 0);
}

TEST_F(SeriesTest, LinkedSeriesFollowAddsDeletesAndTheEndOfAnUpdate)
{
    TChartSeries source(nullptr);
    TChartSeries linked(nullptr);
    linked.SetDataSource(&source);
    EXPECT_EQ(linked.GetDataSource(), &source);
    // The label and colour of the source point are copied to the linked series along with its
    // value.
    source.Add(1, "one", 0x0000FF);
    source.Add(2);
    EXPECT_EQ(Values(linked.YValues()), (std::vector<double>{1, 2}));
    EXPECT_EQ(linked.GetXLabel(0), "one");
    EXPECT_EQ(linked.InternalColor(0), 0x0000FF);
    source.Delete(0);
    EXPECT_EQ(Values(linked.YValues()), (std::vector<double>{2}));

    // During the update the linked series keeps its one point; EndUpdate passes all of them,
    // giving 2, 3, 4.
    source.BeginUpdate();
    source.Add(3);
    source.Add(4);
    EXPECT_EQ(linked.Count(), 1);
    source.EndUpdate();
    EXPECT_EQ(Values(linked.YValues()), (std::vector<double>{2, 3, 4}));

    // A range deletion takes the points again.
    source.Delete(0, 2);
    EXPECT_EQ(Values(linked.YValues()), (std::vector<double>{4}));

    // Without rOnInsert, additions are not passed on.
    linked.SetRecalcOptions({rOnDelete, rOnModify, rOnClear});
    source.AddXY(3, 5);
    EXPECT_EQ(linked.Count(), 1);
    // The source holds 4 and 5, and the 4 becomes 40. The modification refills the linked series
    // from the whole source, so the 5 that was not passed on insert arrives now.
    source.SetYValue(0, 40);
    EXPECT_EQ(Values(linked.YValues()), (std::vector<double>{40, 5}));
}

TEST_F(SeriesTest, InvalidDataSourcesAreRefusedLeavingTheListAsItWas)
{
    TChartSeries series(nullptr);
    try {
        // With no parent chart, every data source is refused, even the series itself, and the list
        // stays empty.
        series.SetDataSource(&series);
        ADD_FAILURE();
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "No ParentChart to validate DataSource");
    }
    EXPECT_EQ(series.DataSources().Count(), 0);

    TFakeChart chart;
    series.SetParentChart(&chart);
    TComponent other(nullptr);
    other.SetName("Other");
    try {
        // A plain component is not a valid source; the message names it, and the list is
        // unchanged.
        series.SetDataSource(&other);
        ADD_FAILURE();
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "No valid DataSource: Other");
    }
    EXPECT_EQ(series.DataSources().Count(), 0);
    series.SetParentChart(nullptr);
}

TEST_F(SeriesTest, AFreedSourceOrLinkedSeriesIsForgotten)
{
    TChartSeries linked(nullptr);
    {
        TChartSeries source(nullptr);
        linked.SetDataSource(&source);
        source.Add(1);
        EXPECT_EQ(source.LinkedSeries().Count(), 1);
    }
    // The destroyed source drops out of the linked series' DataSources.
    EXPECT_EQ(linked.DataSources().Count(), 0);

    TChartSeries source(nullptr);
    {
        TChartSeries shortLived(nullptr);
        shortLived.SetDataSource(&source);
    }
    // The destroyed linked series drops out of the source's LinkedSeries.
    EXPECT_EQ(source.LinkedSeries().Count(), 0);
    source.Add(1);  // nobody left to tell
}

TEST_F(SeriesTest, SwapSortByLabelsAndCheckOrderMoveWholePoints)
{
    TChartSeries series(nullptr);
    series.Add(3, "c", 0x0000FF);
    series.Add(1, "a");
    series.Add(2, "b");
    // Sorting by label moves whole points: Y follows the labels to 1, 2, 3, and the colour of "c"
    // moves to index 2. X still reads 0, 1, 2 in list order.
    series.SortByLabels(loAscending);
    EXPECT_EQ(Values(series.YValues()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(series.XValues()), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(series.InternalColor(2), 0x0000FF);
    series.SortByLabels(loDescending);
    EXPECT_EQ(series.GetXLabel(0), "c");

    // After the descending sort, Y is 3, 2, 1. Ascending Y order plus CheckOrder sorts it back, so
    // "a" is first again and X still reads 0, 1, 2.
    series.YValues()->SetOrder(loAscending);
    series.CheckOrder();
    EXPECT_EQ(Values(series.YValues()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(series.XValues()), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(series.GetXLabel(0), "a");
}

TEST_F(SeriesTest, AddArrayAddsEveryElementInOneUpdate)
{
    TChartSeries series(nullptr);
    Listen(series);
    // AddArray returns how many points it added, fires no OnAfterAdd for them, and ends its
    // update.
    EXPECT_EQ(series.AddArray({4, 5, 6}), 3);
    EXPECT_EQ(Values(series.YValues()), (std::vector<double>{4, 5, 6}));
    EXPECT_TRUE(afterAdd.empty());
    EXPECT_FALSE(series.IsUpdating());
}

TEST_F(SeriesTest, ReplaceListTakesTheOldPlaceAndName)
{
    TChartSeries series(nullptr);
    series.Add(1);
    auto* replacement = new TChartValueList(&series, "New");
    // The replacement takes over the Y list's name and its place, so the list count stays at 2 (X
    // and Y), and lookup by "y" finds it regardless of case.
    series.ReplaceList(series.YValues(), replacement);
    EXPECT_EQ(series.YValues(), replacement);
    EXPECT_EQ(series.MandatoryValueList(), replacement);
    EXPECT_EQ(replacement->Name(), "Y");
    EXPECT_EQ(series.ValuesList().Count(), 2);
    EXPECT_EQ(series.ValuesList()[1], replacement);
    EXPECT_EQ(series.GetYValueList("y"), replacement);
}

TEST_F(SeriesTest, LabelsListKeepsMissingEntriesEmpty)
{
    TChartSeries series(nullptr);
    TLabelsList& labels = series.Labels();
    // An empty label at an empty position stores nothing.
    labels.InsertLabel(0, "");
    EXPECT_EQ(labels.Count(), 0);
    // Setting label 5 pads entries 0..4 with empty strings, giving 6 entries.
    labels.SetLabels(5, "x");
    EXPECT_EQ(labels.Count(), 6);
    EXPECT_EQ(labels.Labels(2), "");
    EXPECT_EQ(labels.Labels(5), "x");
    // Reading past the end gives an empty string instead of an error.
    EXPECT_EQ(labels.Labels(9), "");
    // The default search matches case and misses "x"; passing false ignores case and finds index
    // 5.
    EXPECT_EQ(labels.IndexOfLabel("X"), -1);
    EXPECT_EQ(labels.IndexOfLabel("X", false), 5);
    labels.SetLabels(5, "");
    EXPECT_EQ(labels.Labels(5), "");
    // Index 6 is past the 6 entries, so deleting it throws.
    EXPECT_THROW(labels.DeleteLabel(6), EListError);
}

TEST_F(SeriesTest, JoiningAndLeavingAChartUpdatesItsSeriesList)
{
    TFakeChart chart;
    {
        TChartSeries series(nullptr);
        series.SetParentChart(&chart);
        EXPECT_EQ(chart.SeriesCount(), 1);
        EXPECT_EQ(series.ParentChart(), &chart);
    }
    // The destroyed series took itself off the chart's list.
    EXPECT_EQ(chart.SeriesCount(), 0);
    // A chart that goes first frees its series, here owned by a form.
    TComponent form(nullptr);
    {
        TFakeChart shortLived;
        auto* series = new TChartSeries(&form);
        series->SetParentChart(&shortLived);
        EXPECT_EQ(form.ComponentCount(), 1);
    }
    // The chart was destroyed first and freed the series, which also took it off the form.
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(SeriesTest, AssignCopiesPointsOrTheDataSourcesOfASeries)
{
    TChartSeries source(nullptr);
    source.SetTitle("Source");
    source.SetSeriesColor(0x101010);
    source.SetValueFormat("0.0");
    source.Add(1, "one", 0x0000FF);
    source.Add(2);

    TChartSeries copy(nullptr);
    // Assign copies the title, series colour, value format and every point with its label and
    // colour, but no data source, because the source series has none.
    copy.Assign(&source);
    EXPECT_EQ(copy.Title(), "Source");
    EXPECT_EQ(copy.SeriesColor(), 0x101010);
    EXPECT_EQ(copy.ValueFormat(), "0.0");
    EXPECT_EQ(Values(copy.YValues()), (std::vector<double>{1, 2}));
    EXPECT_EQ(copy.GetXLabel(0), "one");
    EXPECT_EQ(copy.InternalColor(0), 0x0000FF);
    EXPECT_EQ(copy.GetDataSource(), nullptr);

    TChartSeries fed(nullptr);
    fed.SetDataSource(&source);
    TChartSeries second(nullptr);
    // Assigning a series that has a data source copies the link, so the source now feeds two
    // series.
    second.Assign(&fed);
    EXPECT_EQ(second.GetDataSource(), &source);
    EXPECT_EQ(source.LinkedSeries().Count(), 2);
    source.Add(3);
    // Assign gave the second series the link but no points, so the one insert passed on afterwards
    // is all it holds.
    EXPECT_EQ(Values(second.YValues()), (std::vector<double>{3}));
}
