// Data sources as the chart checks them: circular series, series sources
// moving between series and let go, refreshing a series source, and sample
// points for a series without data.
#include <gtest/gtest.h>

#include <string>

#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeProcs.h"

namespace {

class TSourceChart : public TCustomAxisPanel {
public:
    TSourceChart() : TCustomAxisPanel(nullptr) {}
};

// A series source that adds one point per load.
class TCountingSource : public TTeeSeriesSource {
public:
    explicit TCountingSource(TComponent* owner) : TTeeSeriesSource(owner) {}
    void Load() override
    {
        ++Loads;
        if (Series() != nullptr) {
            Series()->Add(Loads);
        }
    }
    int Loads = 0;
};

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TeEngineInit();
        for (TChartSeries* s : {&a, &b, &c}) {
            s->SetParentChart(&chart);
        }
        a.SetName("A");
        b.SetName("B");
        c.SetName("C");
    }
    void TearDown() override
    {
        for (TChartSeries* s : {&a, &b, &c}) {
            s->SetDataSource(nullptr);
            s->SetParentChart(nullptr);
        }
        TeEngineShutdown();
    }

    static std::string CircularText(TChartSeries& series, TComponent* source)
    {
        try {
            series.SetDataSource(source);
        } catch (const ChartException& e) {
            return e.what();
        }
        return "no exception";
    }

    TSourceChart chart;
    TChartSeries a{nullptr};
    TChartSeries b{nullptr};
    TChartSeries c{nullptr};
};

}  // namespace

TEST_F(DataSourceTest, CircularSeriesAreRefusedDirectlyAndThroughOthers)
{
    b.SetDataSource(&a);
    EXPECT_EQ(CircularText(a, &b), "Circular Series dependences are not allowed");
    EXPECT_EQ(a.GetDataSource(), nullptr);

    c.SetDataSource(&b);
    EXPECT_EQ(CircularText(a, &c), "Circular Series dependences are not allowed");
    EXPECT_EQ(a.GetDataSource(), nullptr);
}

TEST_F(DataSourceTest, ACycleThroughASecondSourceIsRefusedToo)
{
    // B takes C and A: a cycle A -> B -> A runs through B's second source.
    b.DataSources().Add(&c);
    b.DataSources().Add(&a);
    EXPECT_EQ(CircularText(a, &b), "Circular Series dependences are not allowed");
    EXPECT_EQ(a.DataSources().Count(), 0);
    // A source that does not lead back is fine.
    a.SetDataSource(&c);
    EXPECT_EQ(a.GetDataSource(), &c);
}

TEST_F(DataSourceTest, ASeriesSourceMovesToTheSeriesItIsGivenTo)
{
    auto* source = new TCountingSource(&a);
    source->SetSeries(&a);
    source->Open();
    EXPECT_EQ(a.GetDataSource(), source);
    const int loads = source->Loads;

    b.SetDataSource(source);
    EXPECT_EQ(source->Series(), &b);
    EXPECT_EQ(source->Owner(), &b);
    EXPECT_EQ(a.ComponentCount(), 0);
    EXPECT_EQ(a.GetDataSource(), nullptr);
    EXPECT_EQ(b.GetDataSource(), source);
    // Closed and opened again: it loaded once more, into its new series.
    EXPECT_TRUE(source->Active());
    EXPECT_GT(source->Loads, loads);
    EXPECT_GT(b.Count(), 0);
}

TEST_F(DataSourceTest, AClosedSourceMovesWithoutLoadingAndKeepsItsOwner)
{
    TComponent form(nullptr);
    auto* source = new TCountingSource(&form);
    source->SetSeries(&a);
    b.SetDataSource(source);
    EXPECT_EQ(source->Series(), &b);
    EXPECT_EQ(source->Owner(), &form);
    EXPECT_FALSE(source->Active());
    EXPECT_EQ(source->Loads, 0);
    b.SetDataSource(nullptr);
}

TEST_F(DataSourceTest, ARemovedSeriesSourceLetsItsSeriesGo)
{
    TCountingSource source(nullptr);
    source.SetSeries(&a);
    EXPECT_EQ(a.GetDataSource(), &source);
    a.SetDataSource(nullptr);
    EXPECT_EQ(source.Series(), nullptr);
    EXPECT_EQ(a.GetDataSource(), nullptr);
}

TEST_F(DataSourceTest, CheckingASeriesFedByASourceRefreshesTheSource)
{
    TCountingSource source(nullptr);
    source.SetSeries(&a);
    source.Open();
    const int loads = source.Loads;
    a.CheckDataSource();
    EXPECT_EQ(source.Loads, loads + 1);
    // A closed source is not loaded.
    source.Close();
    a.CheckDataSource();
    EXPECT_EQ(source.Loads, loads + 1);
    a.SetDataSource(nullptr);
}

TEST_F(DataSourceTest, ASeriesWithoutDataGetsSamplePointsOnlyWhereAllowed)
{
    // At run time: nothing.
    a.CheckDataSource();
    EXPECT_EQ(a.Count(), 0);

    // The run-time switch, or design time: the series' sample count.
    TeeRandomAtRunTime = true;
    a.CheckDataSource();
    TeeRandomAtRunTime = false;
    EXPECT_EQ(a.Count(), a.NumSampleValues());
    EXPECT_FALSE(a.StreamedData());

    b.SetDesigning(true);
    b.CheckDataSource();
    EXPECT_EQ(b.Count(), 25);

    // Points of its own are kept.
    c.SetDesigning(true);
    c.Add(1);
    c.CheckDataSource();
    EXPECT_EQ(c.Count(), 1);
}

TEST_F(DataSourceTest, AFreedCurrentSourceTakesTheOthersWithItALaterOneGoesAlone)
{
    auto* first = new TCountingSource(nullptr);
    auto* second = new TCountingSource(nullptr);
    a.DataSources().Add(first);
    a.DataSources().Add(second);
    a.DataSources().Add(&b);
    delete second;
    ASSERT_EQ(a.DataSources().Count(), 2);
    EXPECT_EQ(a.DataSources().Items(1), &b);

    delete first;
    EXPECT_EQ(a.DataSources().Count(), 0);
    EXPECT_EQ(b.LinkedSeries().IndexOf(&a), -1);
}
