// Marks kept off each other (bars and pies): many crowded marks give the
// same pictures and the same stored places as the plain pass that compares
// each mark with every earlier one. The hashes were taken from that pass
// (the 3D pictures again when polygons came to sample each pixel at its own
// coordinates; the stored places did not change).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "chart/Series.h"
#include "chart/engine/Callout.h"
#include "chart/engine/SeriesMarks.h"
#include "tests/chart/ChartTest.h"
#include "tests/chart/SeriesTestChart.h"

namespace {

class TFnv {
public:
    void Add(std::int64_t v)
    {
        for (int b = 0; b < 8; ++b) {
            hash_ = (hash_ ^ static_cast<std::uint64_t>((v >> (8 * b)) & 0xFF)) * 0x100000001b3ull;
        }
    }
    [[nodiscard]] std::string Text() const
    {
        char text[20];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::string PictureHash(TSeriesTestChart& chart)
{
    TFnv fnv;
    for (int y = 0; y < TSeriesTestChart::Height; ++y) {
        for (int x = 0; x < TSeriesTestChart::Width; ++x) {
            fnv.Add(chart.Pixel(x, y));
        }
    }
    return fnv.Text();
}

std::string PlacesHash(TChartSeries& series)
{
    TFnv fnv;
    TSeriesMarksPositions& positions = series.Marks()->Positions();
    for (int t = 0; t < positions.Count(); ++t) {
        const TSeriesMarkPosition* p = positions.Get(t);
        if (p == nullptr) {
            fnv.Add(-1);
            continue;
        }
        for (int v : {p->LeftTop.x, p->LeftTop.y, p->ArrowEnd.x, p->ArrowEnd.y, p->ArrowStart.x, p->ArrowStart.y,
                      p->MidPoint.x, p->MidPoint.y, p->Width, p->Height}) {
            fnv.Add(v);
        }
    }
    return fnv.Text();
}

// A random walk that crosses zero, so marks stand above and below bars.
void Walk(TChartSeries& series, int count)
{
    unsigned seed = 2024;
    double v = 3;
    for (int t = 0; t < count; ++t) {
        seed = seed * 1103515245u + 12345u;
        v += static_cast<double>((seed >> 16) % 21) / 10.0 - 1.0;
        series.Add(v, "", Blue);
    }
}

struct TCase {
    const char* name;
    bool is3D;
    int points;
    const char* picture;
    const char* places;
};

class CrowdedBarMarks : public ::testing::TestWithParam<TCase> {};

TEST_P(CrowdedBarMarks, KeepTheirPicture)
{
    const TCase& c = GetParam();
    TSeriesTestChart chart(c.is3D);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    Walk(bar, c.points);
    bar.Marks()->Callout()->SetLength(5);
    chart.DrawFrame();
    EXPECT_EQ(PictureHash(chart), c.picture);
    EXPECT_EQ(PlacesHash(bar), c.places);
    // A second frame places the marks again from their computed places.
    chart.DrawFrame();
    EXPECT_EQ(PictureHash(chart), c.picture);
    EXPECT_EQ(PlacesHash(bar), c.places);
    bar.SetAutoMarkPosition(false);
    chart.DrawFrame();
    EXPECT_NE(PlacesHash(bar), c.places) << "the marks were moved";
}

INSTANTIATE_TEST_SUITE_P(Bars, CrowdedBarMarks,
                         ::testing::Values(TCase{"flat", false, 120, "a1302d2987bb6d32", "d51b41817fad77d4"},
                                           TCase{"deep", true, 120, "3132f6a4e0e1da56", "d51b41817fad77d4"},
                                           TCase{"dense", false, 1500, "663a3165e8481aea", "818ca0307abedbd1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pie marks move in depth from slice to slice.
TEST(CrowdedPieMarks, KeepTheirPicture)
{
    for (bool is3D : {false, true}) {
        SCOPED_TRACE(is3D);
        TSeriesTestChart chart(is3D);
        TPieSeries pie(nullptr);
        pie.SetParentChart(&chart);
        for (int t = 0; t < 40; ++t) {
            pie.Add(1 + (t * 7) % 5, "", clTeeColor);
        }
        chart.DrawFrame();
        EXPECT_EQ(PictureHash(chart), is3D ? "72894296c9e8671a" : "69b0ea6a124adb77");
        EXPECT_EQ(PlacesHash(pie), is3D ? "b320205852b7b575" : "f12c22faee02be11");
        pie.SetAutoMarkPosition(false);
        chart.DrawFrame();
        EXPECT_NE(PlacesHash(pie), is3D ? "b320205852b7b575" : "f12c22faee02be11") << "the marks were moved";
    }
}

}  // namespace
