// Value lists: ordered placing, growth, deletion with its checks, the cached
// statistics, reordering and the obsolete "Multiplier" stream property.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/engine/TeEngine.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"

namespace {

class ValueListTest : public ::testing::Test {
protected:
    void SetUp() override { TeEngineInit(); }
    void TearDown() override { TeEngineShutdown(); }

    // A list of its own on a series, so owner notifications have a target.
    TChartValueList& NewList(TChartListOrder order)
    {
        // The list is constructed with the series as its owner, which appends it to the series'
        // ValuesList after X and Y.
        auto* list = new TChartValueList(&series, "Extra");
        list->SetOrder(order);
        return *list;
    }

    TChartSeries series{nullptr};
};

// Copies the values out so whole lists can be compared with EXPECT_EQ.
std::vector<double> Values(const TChartValueList& list)
{
    std::vector<double> result;
    for (int t = 0; t < list.Count(); ++t) {
        result.push_back(list.Value(t));
    }
    return result;
}

// Expects an assertion of the engine with exactly this text.
template <class F>
void ExpectAssertion(F action, const std::string& text)
{
    // The action must throw EAssertionFailed; if it returns normally the test fails, and a thrown
    // assertion must carry this exact text and the unit "TeEngine".
    try {
        action();
        ADD_FAILURE() << "no assertion: " << text;
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Text(), text);
        EXPECT_EQ(e.Unit(), "TeEngine");
    }
}

}  // namespace

TEST_F(ValueListTest, ConstructionJoinsTheSeriesListsInOrderAndStartsEmptyAndStale)
{
    TChartValueList& list = NewList(loNone);
    // X and Y come first and the new list third; X starts ascending and Y unordered.
    ASSERT_EQ(series.ValuesList().Count(), 3);
    EXPECT_EQ(series.ValuesList()[0], series.XValues());
    EXPECT_EQ(series.ValuesList()[1], series.YValues());
    EXPECT_EQ(series.ValuesList()[2], &list);
    EXPECT_EQ(series.XValues()->Name(), "X");
    EXPECT_EQ(series.XValues()->Order(), loAscending);
    EXPECT_EQ(series.YValues()->Name(), "Y");
    EXPECT_EQ(series.YValues()->Order(), loNone);
    EXPECT_EQ(list.Count(), 0);
    // A new list holds no storage, and its statistics are stale until first read.
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_TRUE(list.StatsDirty());
}

TEST_F(ValueListTest, OrderedListsPlaceValuesAndKeepArrivalOrderOfEqualOnes)
{
    struct TCase {
        const char* name;
        TChartListOrder order;
        std::vector<double> added;
        std::vector<int> indexes;
        std::vector<double> result;
    };
    // Ascending {5, 3, 4, 4} gives indexes 0, 0, 1, 2: 3 goes before 5, the first 4 between them,
    // and the second 4 after the equal one; loNone always appends at the end.
    const TCase cases[] = {
        {"ascending", loAscending, {5, 3, 4, 4}, {0, 0, 1, 2}, {3, 4, 4, 5}},
        {"descending", loDescending, {3, 5, 4, 4}, {0, 0, 1, 2}, {5, 4, 4, 3}},
        {"descending, equal to last", loDescending, {5, 5}, {0, 1}, {5, 5}},
        {"none appends", loNone, {5, 3, 4}, {0, 1, 2}, {5, 3, 4}},
        {"ascending, below all", loAscending, {2, 3, 1}, {0, 1, 0}, {1, 2, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TChartValueList& list = NewList(c.order);
        std::vector<int> indexes;
        for (double v : c.added) {
            indexes.push_back(list.AddChartValue(v));
        }
        EXPECT_EQ(indexes, c.indexes);
        EXPECT_EQ(Values(list), c.result);
        // Every insertion marks the statistics stale.
        EXPECT_TRUE(list.StatsDirty());
    }
}

TEST_F(ValueListTest, EqualValuesGoAfterTheExistingOnes)
{
    // Tell equal values apart through the parallel insert a series makes.
    TChartValueList& key = NewList(loAscending);
    std::vector<int> tags;
    const double keys[] = {4, 2, 4, 2};
    for (int tag = 0; tag < 4; ++tag) {
        // Each tag is inserted at the index its key was given: 4 at 0, 2 at 0, 4 at 2 after the
        // first 4, and 2 at 1 after the first 2, giving 1, 3, 0, 2.
        const int index = key.AddChartValue(keys[tag]);
        tags.insert(tags.begin() + index, tag);
    }
    EXPECT_EQ(tags, (std::vector<int>{1, 3, 0, 2}));
}

TEST_F(ValueListTest, StorageGrowsByTheDefaultCapacityAndOnlyClearingFreesIt)
{
    TChartValueList& list = NewList(loNone);
    for (int t = 0; t < 1000; ++t) {
        list.AddChartValue(t);
    }
    // 1000 values fill the first block of TeeDefaultCapacity; the 1001st grows the storage by
    // another block to 2000.
    EXPECT_EQ(list.Capacity(), 1000);
    list.AddChartValue(1000);
    EXPECT_EQ(list.Capacity(), 2000);
    EXPECT_EQ(list.Count(), 1001);
    // Deleting and inserting keep the capacity; only ClearValues frees it back to 0.
    list.Delete(1000);
    EXPECT_EQ(list.Count(), 1000);
    EXPECT_EQ(list.Capacity(), 2000);
    list.InsertChartValue(0, -1);
    EXPECT_EQ(list.First(), -1);
    EXPECT_EQ(list.Value(1), 0);
    list.ClearValues();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);

    const int saved = TeeDefaultCapacity;
    // TeeDefaultCapacity is global, so it is restored right after use; four values with blocks of
    // 3 need two blocks, a capacity of 6.
    TeeDefaultCapacity = 3;
    for (int t = 0; t < 4; ++t) {
        list.AddChartValue(t);
    }
    TeeDefaultCapacity = saved;
    EXPECT_EQ(list.Capacity(), 6);
}

TEST_F(ValueListTest, DeletingOneOrABlockMovesTheRestDown)
{
    TChartValueList& list = NewList(loNone);
    for (double v : {1, 2, 3, 4, 5}) {
        list.AddChartValue(v);
    }
    // Delete(1) removes one value; Delete(2, 3) removes three starting at index 2, so {1, 3, 4, 5,
    // 6} becomes {1, 3}; a count of 0 changes nothing.
    list.Delete(1);
    EXPECT_EQ(Values(list), (std::vector<double>{1, 3, 4, 5}));
    list.AddChartValue(6);
    list.Delete(2, 3);
    EXPECT_EQ(Values(list), (std::vector<double>{1, 3}));
    list.Delete(0, 0);
    EXPECT_EQ(Values(list), (std::vector<double>{1, 3}));
}

TEST_F(ValueListTest, BadCountsIndexesAndBlocksFailWithTheEngineTextsChangingNothing)
{
    TChartValueList& list = NewList(loNone);
    for (double v : {1, 2, 3, 4, 5}) {
        list.AddChartValue(v);
    }
    const std::vector<double> before = Values(list);
    const std::string tooMany = "Quantity of data to delete must be less than Count.";
    // With five values, a block of 3 from index 3 would pass the end, and negative starts,
    // negative counts and indexes at or past Count fail with the same text.
    ExpectAssertion([&] { list.Delete(3, 3); }, tooMany);
    ExpectAssertion([&] { list.Delete(-1, 2); }, tooMany);
    ExpectAssertion([&] { list.Delete(1, -1); }, tooMany);
    ExpectAssertion([&] { list.Delete(5); }, tooMany);
    ExpectAssertion([&] { list.Delete(-1); }, tooMany);
    ExpectAssertion([&] { list.SetCount(-1); }, "ValueList Count must be greater than zero.");
    // Value accepts 0 to Count - 1, while InsertChartValue also accepts Count, so its range reads
    // "0 to 5".
    ExpectAssertion([&] { (void)list.Value(5); }, "ValueList index (5) out of range (0 to 4).");
    ExpectAssertion([&] { list.InsertChartValue(6, 0); }, "ValueList index (6) out of range (0 to 5).");
    EXPECT_EQ(Values(list), before);

    TChartValueList& empty = NewList(loNone);
    // On an empty list First asks for index 0 and Last for index -1, both outside "0 to -1".
    ExpectAssertion([&] { (void)empty.First(); }, "ValueList index (0) out of range (0 to -1).");
    ExpectAssertion([&] { (void)empty.Last(); }, "ValueList index (-1) out of range (0 to -1).");
    ExpectAssertion([&] { empty.Delete(0); }, tooMany);
}

TEST_F(ValueListTest, SetCountAboveTheCapacityGrowsTheStorage)
{
    TChartValueList& list = NewList(loNone);
    // Growing the count past the capacity enlarges the storage, and the new slots can be written
    // at once.
    list.SetCount(3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_GE(list.Capacity(), 3);
    list.SetValue(2, 7);
    EXPECT_EQ(list.Last(), 7);
    list.SetCount(0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ValueListTest, StatisticsAreCachedAndRecomputedAfterChanges)
{
    TChartValueList& list = NewList(loNone);
    // An empty list reports 0 for every statistic.
    EXPECT_EQ(list.MaxValue(), 0);
    EXPECT_EQ(list.MinValue(), 0);
    EXPECT_EQ(list.Total(), 0);
    EXPECT_EQ(list.TotalABS(), 0);

    list.AddChartValue(-2);
    EXPECT_EQ(list.MinValue(), -2);
    EXPECT_EQ(list.MaxValue(), -2);
    EXPECT_EQ(list.Total(), -2);
    EXPECT_EQ(list.TotalABS(), 2);
    // Reading any statistic recomputes them all and clears the stale flag.
    EXPECT_FALSE(list.StatsDirty());

    list.AddChartValue(5);
    list.AddChartValue(1);
    // After the values -2, 5, 1: min -2, max 5, total 4, magnitude total 2 + 5 + 1 = 8, range 5 -
    // (-2) = 7.
    EXPECT_TRUE(list.StatsDirty());
    EXPECT_EQ(list.MinValue(), -2);
    EXPECT_EQ(list.MaxValue(), 5);
    EXPECT_EQ(list.Total(), 4);
    EXPECT_EQ(list.TotalABS(), 8);
    EXPECT_EQ(list.Range(), 7);

    // The pie's overwritten magnitude total holds until the next change.
    list.SetTotalABS(100);
    EXPECT_EQ(list.TotalABS(), 100);
    list.SetValue(0, -3);
    // Replacing -2 with -3 makes the statistics stale, so the magnitude total is recomputed as 3 +
    // 5 + 1 = 9.
    EXPECT_EQ(list.TotalABS(), 9);
}

TEST_F(ValueListTest, ValuesThatAreNotNumbersCountInNoStatistic)
{
    const double nan = std::nan("");
    struct TCase {
        std::vector<double> values;
        double min, max, total, totalAbs;
    };
    // NaN is skipped: {nan, 2, -3} gives min -3, max 2, total -1, magnitude 5; a list of only NaN
    // reports 0 throughout.
    const TCase cases[] = {
        {{nan, 2, -3}, -3, 2, -1, 5},
        {{2, nan, 7}, 2, 7, 9, 9},
        {{4, nan}, 4, 4, 4, 4},
        {{nan, nan}, 0, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        // The trace shows the size and first two values, since a TCase has no name.
        SCOPED_TRACE(testing::Message() << c.values.size() << " " << c.values[0] << " " << c.values[1]);
        TChartValueList& list = NewList(loNone);
        for (double v : c.values) {
            list.AddChartValue(v);
        }
        EXPECT_EQ(list.MinValue(), c.min);
        EXPECT_EQ(list.MaxValue(), c.max);
        EXPECT_EQ(list.Total(), c.total);
        EXPECT_EQ(list.TotalABS(), c.totalAbs);
    }
    // Folded in from a start index after values that were not numbers.
    TChartValueList& list = NewList(loNone);
    list.AddChartValue(nan);
    list.RecalcStats();
    list.AddChartValue(5);
    // Folding from index 1 must set min and max to 5, not keep what the NaN-only pass left.
    list.RecalcStats(1);
    EXPECT_EQ(list.MinValue(), 5);
    EXPECT_EQ(list.MaxValue(), 5);
}

TEST_F(ValueListTest, RecalcFromAStartIndexFoldsInOnlyTheNewValues)
{
    TChartValueList& list = NewList(loNone);
    for (double v : {1, 2, 3}) {
        list.AddChartValue(v);
    }
    list.RecalcStats();
    list.AddChartValue(10);
    list.AddChartValue(-4);
    // From index 3 only 10 and -4 are folded into the cached stats of 1, 2, 3: total 6 + 10 - 4 =
    // 12, magnitudes 6 + 10 + 4 = 20, and the flag stays clear.
    list.RecalcStats(3);
    EXPECT_FALSE(list.StatsDirty());
    EXPECT_EQ(list.MaxValue(), 10);
    EXPECT_EQ(list.MinValue(), -4);
    EXPECT_EQ(list.Total(), 12);
    EXPECT_EQ(list.TotalABS(), 20);
}

TEST_F(ValueListTest, LocateFindsTheFirstExactMatchWithinBounds)
{
    TChartValueList& list = NewList(loNone);
    // Locate returns -1 on an empty list or when no value is exactly equal.
    EXPECT_EQ(list.Locate(1), -1);
    for (double v : {7.0, 3.0, 7.0, 1.5}) {
        list.AddChartValue(v);
    }
    EXPECT_EQ(list.Locate(7), 0);
    // The bounds are inclusive, so searching 1 to 3 for 7 finds index 2; a start past the end
    // finds nothing.
    EXPECT_EQ(list.Locate(7, 1, 3), 2);
    EXPECT_EQ(list.Locate(1.5), 3);
    EXPECT_EQ(list.Locate(2), -1);
    EXPECT_EQ(list.Locate(7, 3, 1), -1);
    EXPECT_EQ(list.ToString(3), "1.5");
}

TEST_F(ValueListTest, ScrollRotatesAndFillSequenceNumbers)
{
    TChartValueList& list = NewList(loNone);
    list.AddChartValue(1);
    // One value stays as it is; with three, the first moves to the end, {1, 2, 3} to {2, 3, 1}.
    list.Scroll();
    EXPECT_EQ(Values(list), (std::vector<double>{1}));
    list.AddChartValue(2);
    list.AddChartValue(3);
    (void)list.Total();
    list.Scroll();
    EXPECT_EQ(Values(list), (std::vector<double>{2, 3, 1}));
    // Total was read before the scroll, and rotating keeps the same values, so the statistics stay
    // clean.
    EXPECT_FALSE(list.StatsDirty());
    // FillSequence replaces the values with 0, 1, 2 and marks the statistics stale.
    list.FillSequence();
    EXPECT_EQ(Values(list), (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(list.StatsDirty());
}

TEST_F(ValueListTest, CompareAndExchangeFollowTheOrder)
{
    TChartValueList& list = NewList(loAscending);
    list.AddChartValue(1);
    list.AddChartValue(2);
    // The comparison gives -1, 0 or 1 by the list's order; switching to descending flips its sign.
    EXPECT_EQ(list.CompareValueIndex(0, 1), -1);
    EXPECT_EQ(list.CompareValueIndex(1, 0), 1);
    EXPECT_EQ(list.CompareValueIndex(1, 1), 0);
    list.SetOrder(loDescending);
    EXPECT_EQ(list.CompareValueIndex(0, 1), 1);
    list.Exchange(0, 1);
    EXPECT_EQ(Values(list), (std::vector<double>{2, 1}));
}

TEST_F(ValueListTest, SortMovesWholePointsOfTheSeries)
{
    series.AddXY(0, 3, "c", 0x0000FF);
    series.AddXY(1, 1, "a");
    series.AddXY(2, 2, "b");
    series.YValues()->SetOrder(loNone);
    // Sorting a list with loNone leaves the points unchanged.
    series.YValues()->Sort();
    EXPECT_EQ(Values(*series.YValues()), (std::vector<double>{3, 1, 2}));

    series.YValues()->SetOrder(loDescending);
    series.YValues()->Sort();
    EXPECT_EQ(Values(*series.YValues()), (std::vector<double>{3, 2, 1}));
    series.YValues()->SetOrder(loAscending);
    series.YValues()->Sort();
    EXPECT_EQ(Values(*series.YValues()), (std::vector<double>{1, 2, 3}));
    // Sorting Y moves each point's X value, label and color along with it: "c" with color 0x0000FF
    // ends at index 2, and a point given no color reads clTeeColor.
    EXPECT_EQ(Values(*series.XValues()), (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(series.GetXLabel(0), "a");
    EXPECT_EQ(series.GetXLabel(2), "c");
    EXPECT_EQ(series.InternalColor(2), 0x0000FF);
    EXPECT_EQ(series.InternalColor(0), clTeeColor);
}

TEST_F(ValueListTest, AssignCopiesSettingsButNeitherValuesNorName)
{
    TChartValueList& source = NewList(loDescending);
    source.AddChartValue(9);
    source.SetValueSource("Field");
    source.InitDateTime(true);
    TChartValueList& target = NewList(loNone);
    target.SetName("Target");
    // Assign copies the order, date-time flag and value source, keeping the target's own name and
    // values.
    target.Assign(&source);
    EXPECT_EQ(target.Order(), loDescending);
    EXPECT_TRUE(target.DateTime());
    EXPECT_EQ(target.ValueSource(), "Field");
    EXPECT_EQ(target.Name(), "Target");
    EXPECT_EQ(target.Count(), 0);
    target.Assign(&series);  // anything else is ignored
    EXPECT_EQ(target.Order(), loDescending);
}

TEST_F(ValueListTest, DateTimeIsStoredOnlyWhenItDiffersFromItsDefault)
{
    TChartValueList& list = NewList(loNone);
    // IsDateStored is true only when DateTime differs from the default that InitDateTime sets, so
    // re-initialising to true clears it and then setting false sets it.
    EXPECT_FALSE(list.IsDateStored());
    list.SetDateTime(true);
    EXPECT_TRUE(list.IsDateStored());
    list.InitDateTime(true);
    EXPECT_FALSE(list.IsDateStored());
    list.SetDateTime(false);
    EXPECT_TRUE(list.IsDateStored());
}

namespace {

// Reads one "Multiplier" property holding `value` into `list`.
void ReadMultiplier(TChartValueList& list, double value)
{
    // Writes a single property name and float, rewinds, and reads it back into the list through
    // ReadProperty.
    TMemoryStream stream;
    {
        TWriter writer(stream);
        writer.WriteStr("Multiplier");
        writer.WriteFloat(value);
    }
    stream.SetPosition(0);
    TReader reader(stream);
    reader.ReadProperty(&list);
}

}  // namespace

TEST_F(ValueListTest, AnObsoleteMultiplierIsReportedAndLoadingGoesOn)
{
    // TScopedDialogs captures the message requests instead of showing them.
    TScopedDialogs dialogs;
    TChartValueList& list = NewList(loNone);
    // A multiplier of 1 is silent.
    ReadMultiplier(list, 1);
    EXPECT_TRUE(dialogs->Requests().empty());

    // The queued IDOK answers the message, and the read returns after it.
    dialogs->Answer(IDOK);
    ReadMultiplier(list, 2.5);
    ASSERT_EQ(dialogs->Requests().size(), 1u);
    const TDialogRequest& request = dialogs->Requests()[0];
    EXPECT_EQ(request.text,
              "Error: Multiplier property is obsolete.\rModify TeeDefs (enable Multiplier) and recompile.");
    EXPECT_EQ(request.caption, "");
    EXPECT_EQ(request.flags, 8208u);
}

TEST_F(ValueListTest, GuessedContentsOfAPlainSeriesAreEmpty)
{
    for (int t = 0; t < 3; ++t) {
        series.Add(t * 2);
    }
    // Three points with X at their indexes, no labels and no colors give 0.
    EXPECT_EQ(SeriesGuessContents(&series), 0);
    series.SetXValue(1, 2.5);
    // A non-sequential X gives 1; with X back in sequence, a label gives 4, and a color raises
    // that to 6.
    EXPECT_EQ(SeriesGuessContents(&series), 1);
    series.SetXValue(1, 1);
    series.SetXLabel(2, "L");
    EXPECT_EQ(SeriesGuessContents(&series), 4);
    series.SetValueColor(0, 0x123456);
    EXPECT_EQ(SeriesGuessContents(&series), 6);
    // Once X values are not stored, an X change no longer affects the result.
    series.SetStoreXValues(false);
    series.SetXValue(1, 2.5);
    EXPECT_EQ(SeriesGuessContents(&series), 6);
}
