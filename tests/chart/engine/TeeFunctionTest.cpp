// Series functions: one value over all points, per period of points or of
// X range with each alignment, the moving window, several sources, and how
// a function joins, leaves and recalculates its series.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeFunction.h"
#include "chart/engine/TeeProcs.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"

namespace {

// Sums the mandatory values of points first .. last (all for -1, -1), and
// over several sources the values at one index.
class TSumFunction : public TTeeFunction {
    MG_CLASS(TSumFunction, TTeeFunction)

    explicit TSumFunction(TComponent* owner) : TTeeFunction(owner) {}

    // Sums the indices first to last inclusive from the function's value list. The pair -1, -1
    // stands for the whole source and becomes 0 .. Count() - 1. The range actually summed is
    // appended to Calls, so the tests can check which periods were asked for and that empty ranges
    // are never passed in.
    double Calculate(TChartSeries* source, int first, int last) override
    {
        if (first == -1) {
            first = 0;
            last = source->Count() - 1;
        }
        Calls.push_back({first, last});
        double sum = 0;
        for (int t = first; t <= last; ++t) {
            sum += ValueList(source)->Value(t);
        }
        return sum;
    }
    // Adds the Y value at valueIndex from each source and skips any source too short to have that
    // index. With sources of 2 and 3 points, index 2 gets only the longer source's value.
    double CalculateMany(TList* sources, int valueIndex) override
    {
        double sum = 0;
        for (int t = 0; t < sources->Count(); ++t) {
            auto* series = static_cast<TChartSeries*>(sources->Get(t));
            if (valueIndex < series->Count()) {
                sum += series->YValues()->Value(valueIndex);
            }
        }
        return sum;
    }
    // The source named "Refused" is turned down, which makes SetDataSource with that series throw.
    bool IsValidSource(TChartSeries* source) override { return source->Name() != "Refused"; }

    // Each (first, last) pair passed to Calculate, in call order, after -1 has been turned into
    // the full range.
    std::vector<std::pair<int, int>> Calls;
};

// Returns the plain sum of Y over each window. The period, its alignment and its defaults come
// from TTeeMovingFunction.
class TMovingSum : public TTeeMovingFunction {
    MG_CLASS(TMovingSum, TTeeMovingFunction)

    explicit TMovingSum(TComponent* owner) : TTeeMovingFunction(owner) {}
    double Calculate(TChartSeries* source, int first, int last) override
    {
        double sum = 0;
        for (int t = first; t <= last; ++t) {
            sum += source->YValues()->Value(t);
        }
        return sum;
    }
};

// A concrete axis panel with no owner, so the series in the tests have a chart to belong to.
class TFunctionChart : public TCustomAxisPanel {
public:
    TFunctionChart() : TCustomAxisPanel(nullptr) {}
};

using TPoints = std::vector<std::pair<double, double>>;

// Returns the whole series as (x, y) pairs, so a test can compare all its points with one
// EXPECT_EQ.
TPoints PointsOf(TChartSeries& series)
{
    TPoints result;
    for (int t = 0; t < series.Count(); ++t) {
        result.emplace_back(series.XValues()->Value(t), series.YValues()->Value(t));
    }
    return result;
}

class FunctionTest : public ::testing::Test {
protected:
    // The engine is started before the series join the chart. Both series need the chart, because
    // the function writes its output into result.
    void SetUp() override
    {
        TeEngineInit();
        source.SetName("Source");
        source.SetParentChart(&chart);
        result.SetParentChart(&chart);
    }
    // Undoes SetUp in reverse order: the series leave the chart before the engine is shut down.
    void TearDown() override
    {
        result.SetParentChart(nullptr);
        source.SetParentChart(nullptr);
        TeEngineShutdown();
    }

    // Source points (x, y) for x = xs[i], y = 10 * (i + 1).
    void Fill(const std::vector<double>& xs)
    {
        // Clearing first makes a second Fill replace the points instead of adding to them. For
        // example, Fill({2, 4, 10}) gives (2, 10), (4, 20) and (10, 30).
        source.Clear();
        for (std::size_t t = 0; t < xs.size(); ++t) {
            source.AddXY(xs[t], 10.0 * static_cast<double>(t + 1));
        }
    }

    // A sum function on `result`, fed by `source`.
    TSumFunction* Attach(double period, TFunctionPeriodStyle style = psNumPoints, TFunctionPeriodAlign align = paCenter)
    {
        // The function has no owner; result takes it through SetFunction. Style, align, function
        // and source are all set between BeginUpdate and EndUpdate, so the points are calculated
        // once, at EndUpdate, with every setting in place. The period is set with
        // InternalSetPeriod before that.
        auto* function = new TSumFunction(nullptr);
        function->InternalSetPeriod(period);
        function->BeginUpdate();
        function->SetPeriodStyle(style);
        function->SetPeriodAlign(align);
        result.SetFunction(function);
        result.SetDataSource(&source);
        function->EndUpdate();
        return function;
    }

    TFunctionChart chart;
    TChartSeries source{nullptr};
    TChartSeries result{nullptr};
};

}  // namespace

TEST_F(FunctionTest, PeriodZeroGivesOnePointMidRangeOrTwoAtTheEnds)
{
    // Period 0 sums all points, 10 + 20 + 30 = 60. By default that one point sits at the middle of
    // the X range, (2 + 10) / 2 = 6.
    Fill({2, 4, 10});
    Attach(0);
    EXPECT_EQ(PointsOf(result), (TPoints{{6, 60}}));

    // Turning off the single point gives two points at the first and last X. CheckDataSource
    // recalculates the series so the new setting takes effect.
    result.SetSingleFunctionPoint(false);
    result.CheckDataSource();
    EXPECT_EQ(PointsOf(result), (TPoints{{2, 60}, {10, 60}}));
}

TEST_F(FunctionTest, PointPeriodsSkipTheIncompleteLastPeriodAndAlignX)
{
    // Seven points in periods of three: 0-2 sums to 60 and 3-5 sums to 150. Point 6 alone would be
    // an incomplete period, so it gets no call and no point.
    Fill({0, 1, 2, 3, 4, 5, 6});
    struct Case {
        TFunctionPeriodAlign align;
        TPoints expected;
    };
    const Case cases[] = {
        {paFirst, {{0, 60}, {3, 150}}},
        {paCenter, {{1, 60}, {4, 150}}},
        {paLast, {{2, 60}, {5, 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        // Removing the previous function first makes each case start from a fresh function with
        // empty Calls.
        result.SetFunction(nullptr);
        TSumFunction* function = Attach(3, psNumPoints, c.align);
        EXPECT_EQ(PointsOf(result), c.expected);
        EXPECT_EQ(function->Calls, (std::vector<std::pair<int, int>>{{0, 2}, {3, 5}}));
    }
}

TEST_F(FunctionTest, APointPeriodRoundsHalvesToEvenAndNeverBelowOnePoint)
{
    // With five points and a period of 2, point 4 would be an incomplete third period, so it is
    // left out.
    Fill({0, 1, 2, 3, 4});
    // 2.5 rounds to 2: periods 0-1 and 2-3.
    TSumFunction* function = Attach(2.5);
    EXPECT_EQ(function->Calls, (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}}));

    // A period rounding to no points takes one point a period (it used to
    // read before the first point and never end).
    result.SetFunction(nullptr);
    // A period of 0.25 rounds to 0 points and is then raised to one point. Each source point comes
    // back unchanged, at its own X under paFirst.
    function = Attach(0.25, psNumPoints, paFirst);
    EXPECT_EQ(PointsOf(result), (TPoints{{0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 50}}));
}

TEST_F(FunctionTest, RangePeriodsGroupPointsByXAndGiveZeroForAnEmptyRange)
{
    // Ranges are 2 wide and start at the first X, 0. The point at X 7 falls in [6, 8).
    Fill({0, 1, 2, 7});
    TSumFunction* function = Attach(2, psRange, paFirst);
    // [0,2) 10+20, [2,4) 30, [4,6) empty, [6,8) 40.
    EXPECT_EQ(PointsOf(result), (TPoints{{0, 30}, {2, 30}, {4, 0}, {6, 40}}));
    // The empty range [4, 6) gets its 0 without a call to Calculate, so only three calls are made.
    EXPECT_EQ(function->Calls, (std::vector<std::pair<int, int>>{{0, 1}, {2, 2}, {3, 3}}));

    // The end of a range is its break less a thousandth of the period.
    function->SetPeriodAlign(paLast);
    EXPECT_DOUBLE_EQ(result.XValues()->Value(0), 1.998);
    function->SetPeriodAlign(paCenter);
    EXPECT_DOUBLE_EQ(result.XValues()->Value(0), 0.999);
    // Alignment moves X only.
    EXPECT_EQ(result.YValues()->Value(0), 30);
}

TEST_F(FunctionTest, ARangeThatCannotAdvanceEndsTheCalculation)
{
    // X values this large have a step between adjacent doubles much greater than 1, so adding the
    // period leaves the range start where it was.
    Fill({1e20, 2e20});
    TSumFunction* function = Attach(1, psRange);
    // 1e20 + 1 is 1e20: the first range would repeat for ever.
    EXPECT_EQ(result.Count(), 0);
    EXPECT_TRUE(function->Calls.empty());
}

TEST_F(FunctionTest, AMovingWindowGivesOnePointPerPositionAligned)
{
    Fill({0, 1, 2, 3, 4});
    auto* moving = new TMovingSum(nullptr);
    // A new moving function starts with a window of one point, aligned to the window's last X.
    EXPECT_EQ(moving->Period(), 1);
    EXPECT_EQ(moving->PeriodAlign(), paLast);
    result.SetFunction(moving);
    result.SetDataSource(&source);
    // A window of one copies every point.
    EXPECT_EQ(PointsOf(result), PointsOf(source));

    // Changing the period outside an update recalculates at once. Five points with a window of 3
    // give three windows: 10+20+30 = 60, 20+30+40 = 90 and 30+40+50 = 120. Under paLast each sits
    // at the X of its window's last point.
    moving->SetPeriod(3);
    EXPECT_EQ(PointsOf(result), (TPoints{{2, 60}, {3, 90}, {4, 120}}));
    moving->SetPeriodAlign(paFirst);
    EXPECT_EQ(PointsOf(result), (TPoints{{0, 60}, {1, 90}, {2, 120}}));
    moving->SetPeriodAlign(paCenter);
    EXPECT_EQ(PointsOf(result), (TPoints{{1, 60}, {2, 90}, {3, 120}}));

    // Longer than the source, or below one point: nothing.
    moving->SetPeriod(6);
    EXPECT_EQ(result.Count(), 0);
    moving->SetPeriod(0.4);
    EXPECT_EQ(result.Count(), 0);
}

TEST_F(FunctionTest, SeveralSourcesAreCalculatedAlongTheLongest)
{
    TChartSeries other(nullptr);
    other.SetName("Other");
    other.SetParentChart(&chart);
    // source has two points and other has three. Each result point is the sum at one index, so
    // index 2 holds only other's 3.
    Fill({0, 1});
    other.Add(1, "a");
    other.Add(2, "b");
    other.Add(3, "c");

    auto* function = new TSumFunction(nullptr);
    result.SetFunction(function);
    // Two sources are added through the list, because SetDataSource sets only one.
    result.DataSources().Add(&source);
    result.DataSources().Add(&other);
    EXPECT_EQ(PointsOf(result), (TPoints{{0, 11}, {1, 22}, {2, 3}}));
    // The third point takes its label from other, the only source that reaches index 2.
    EXPECT_EQ(result.GetXLabel(2), "c");
    // other lives only in this test, while result outlives it. So other leaves the chart and
    // result's sources are reset before other is destroyed.
    other.SetParentChart(nullptr);
    result.SetDataSource(nullptr);
}

TEST_F(FunctionTest, ANegativePeriodIsRefusedAndChangesRecalculate)
{
    Fill({0, 1, 2, 3});
    // Four points with a period of 2 give 2 points. A refused period leaves the old value of 2 in
    // place.
    TSumFunction* function = Attach(2);
    EXPECT_EQ(result.Count(), 2);
    try {
        function->SetPeriod(-1);
        FAIL() << "no exception";
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "Function Period should be >= 0");
    }
    EXPECT_EQ(function->Period(), 2);

    function->SetPeriod(1);
    // A period of 1 gives one point for each of the four source points.
    EXPECT_EQ(result.Count(), 4);
    // Nothing recalculates inside an update; its end does once.
    function->BeginUpdate();
    function->SetPeriod(4);
    EXPECT_EQ(result.Count(), 4);
    function->EndUpdate();
    // A period of 4 over 4 points gives one full period. That single point appears only at
    // EndUpdate.
    EXPECT_EQ(result.Count(), 1);

    // Assign copies the period, style and alignment. copy has no series, so nothing is calculated
    // for it.
    TSumFunction copy(nullptr);
    copy.Assign(function);
    EXPECT_EQ(copy.Period(), 4);
    EXPECT_EQ(copy.PeriodStyle(), psNumPoints);
    EXPECT_EQ(copy.PeriodAlign(), paCenter);
}

TEST_F(FunctionTest, AFunctionBelongsToOneSeriesAtATime)
{
    source.Add(1);
    // StreamedData is set before SetFunction, so the test can show that attaching a function
    // clears it.
    source.SetStreamedData(true);
    auto* function = new TSumFunction(nullptr);
    source.SetFunction(function);
    EXPECT_EQ(function->ParentSeries(), &source);
    EXPECT_EQ(function->GetParentComponent(), &source);
    EXPECT_FALSE(source.StreamedData());

    // Moving it: the old series forgets it.
    function->SetParentSeries(&result);
    // SetParentSeries moves the function. The old series no longer refers to it, and the new
    // series does.
    EXPECT_EQ(source.FunctionType(), nullptr);
    EXPECT_EQ(result.FunctionType(), function);

    // Freeing it: the series forgets it.
    delete function;
    EXPECT_EQ(result.FunctionType(), nullptr);
    EXPECT_FALSE(result.HasFunction());

    // Replacing one frees the old one.
    auto* first = new TSumFunction(nullptr);
    bool freed = false;
    // A component that records whether it was ever told of an opRemove. The flag stays true once
    // set, so later notifications cannot clear it.
    struct TWatch : public TComponent {
        explicit TWatch(bool& flag) : TComponent(nullptr), flag_(flag) {}
        void Notification(TComponent* component, TOperation operation) override
        {
            TComponent::Notification(component, operation);
            flag_ = flag_ || operation == opRemove;
        }
        bool& flag_;
    } watch(freed);
    // FreeNotification lets watch hear when first is destroyed.
    first->FreeNotification(&watch);
    result.SetFunction(first);
    // A second SetFunction replaces first. The watch shows that first was freed as part of that.
    result.SetFunction(new TSumFunction(nullptr));
    EXPECT_TRUE(freed);
}

TEST_F(FunctionTest, AFunctionThatRefusesASourceMakesItInvalid)
{
    TChartSeries refused(nullptr);
    refused.SetName("Refused");
    refused.SetParentChart(&chart);
    result.SetFunction(new TSumFunction(nullptr));
    // When the function refuses a source, SetDataSource throws and the series keeps no data
    // source.
    EXPECT_THROW(result.SetDataSource(&refused), ChartException);
    EXPECT_EQ(result.GetDataSource(), nullptr);
    refused.SetParentChart(nullptr);
}

TEST_F(FunctionTest, AFunctionIsStreamedAsAChildOfItsSeries)
{
    // The reader creates components by class name, so both classes are registered for this test
    // and unregistered at its end.
    RegisterClasses({TChartSeries::StaticClass(), TSumFunction::StaticClass()});
    TChartSeries written(nullptr);
    written.SetName("Written");
    // written owns the function, and that ownership is what makes GetChildren report it as
    // written's only child.
    auto* function = new TSumFunction(&written);
    function->SetName("Sum1");
    function->SetPeriod(3);
    function->SetPeriodStyle(psRange);
    written.SetFunction(function);
    std::vector<TComponent*> children;
    written.GetChildren([&children](TComponent* child) { children.push_back(child); }, &written);
    EXPECT_EQ(children, (std::vector<TComponent*>{function}));

    TMemoryStream stream;
    WriteComponentToStream(stream, &written);
    stream.SetPosition(0);
    TChartSeries read(nullptr);
    // Reading back rebuilds the function as a child of the new series. Its parent series, period,
    // style and name must all survive the round trip.
    ReadComponentFromStream(stream, &read);
    auto* readFunction = dynamic_cast<TSumFunction*>(read.FunctionType());
    ASSERT_NE(readFunction, nullptr);
    EXPECT_EQ(readFunction->ParentSeries(), &read);
    EXPECT_EQ(readFunction->Period(), 3);
    EXPECT_EQ(readFunction->PeriodStyle(), psRange);
    EXPECT_EQ(readFunction->Name(), "Sum1");
    UnRegisterClasses({TChartSeries::StaticClass(), TSumFunction::StaticClass()});
}

TEST_F(FunctionTest, ClearingTheSeriesClearsItsFunction)
{
    // A function that only counts its Clear calls.
    struct TClearCounter : public TTeeFunction {
        explicit TClearCounter(TComponent* owner) : TTeeFunction(owner) {}
        void Clear() override { ++Cleared; }
        int Cleared = 0;
    };
    auto* function = new TClearCounter(nullptr);
    result.SetFunction(function);
    // The count is taken after SetFunction, so only the Clear that comes from result.Clear() is
    // measured.
    const int before = function->Cleared;
    result.Clear();
    EXPECT_EQ(function->Cleared, before + 1);
}

TEST_F(FunctionTest, AFormOwningSeriesAndFunctionFreesEachOnce)
{
    // Either may go first: the series frees its function, or the function
    // leaves its series.
    for (bool functionFirst : {false, true}) {
        SCOPED_TRACE(functionFirst);
        auto* form = new TComponent(nullptr);
        TChartSeries* series = nullptr;
        TSumFunction* function = nullptr;
        if (functionFirst) {
            series = new TChartSeries(form);
            function = new TSumFunction(form);
        } else {
            function = new TSumFunction(form);
            series = new TChartSeries(form);
        }
        series->SetFunction(function);
        delete form;
    }
}

TEST_F(FunctionTest, AssigningASeriesHandsOverItsFunction)
{
    auto* function = new TSumFunction(nullptr);
    source.SetFunction(function);
    TChartSeries copy(nullptr);
    // Assigning a series moves its function to the copy instead of sharing it. The function's
    // parent changes with it, and the source is left without one.
    copy.Assign(&source);
    EXPECT_EQ(copy.FunctionType(), function);
    EXPECT_EQ(source.FunctionType(), nullptr);
    EXPECT_EQ(function->ParentSeries(), &copy);
}

TEST_F(FunctionTest, PreparingForTheGalleryGivesEverySeriesSamplePointsAndColours)
{
    TSumFunction function(nullptr);
    // A function prepared for the gallery sets up every series of the chart it is given. Each gets
    // four sample points, hidden small marks drawn every second point, and per-point colours.
    // source and result take the chart's default colours 0 and 3.
    function.PrepareForGallery(&chart);
    for (TChartSeries* series : {&source, &result}) {
        EXPECT_EQ(series->Count(), 4);
        EXPECT_FALSE(series->Marks()->Visible());
        EXPECT_EQ(series->Marks()->Font()->Size(), 7);
        EXPECT_EQ(series->Marks()->DrawEvery(), 2);
        EXPECT_TRUE(series->ColorEachPoint());
    }
    EXPECT_EQ(source.GetSeriesColor(), chart.GetDefaultColor(0));
    EXPECT_EQ(result.GetSeriesColor(), chart.GetDefaultColor(3));

    // Called on the series with false, PrepareForGallery replaces the colour with the fixed value
    // the test expects.
    result.PrepareForGallery(false);
    EXPECT_EQ(result.GetSeriesColor(), static_cast<TColor>(0xC0C0C0));
}

TEST_F(FunctionTest, NothingIsCalculatedWithoutParentOrPoints)
{
    TSumFunction loose(nullptr);
    // A function with no parent series adds no points and calls Calculate for nothing.
    loose.AddPoints(&source);
    EXPECT_TRUE(loose.Calls.empty());

    // An empty source gives no periods.
    TSumFunction* function = Attach(2);
    // An empty source has no points to split into periods, so no range is calculated.
    function->CalculateByPeriod(&source, source.NotMandatoryValueList());
    EXPECT_EQ(result.Count(), 0);
    EXPECT_TRUE(function->Calls.empty());
}
