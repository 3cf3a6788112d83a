// Galleries of the standard series kinds: each kind's list of variants,
// what choosing a variant changes, the small look of a gallery entry, and
// the second bar series the stacking variants add under a unique name; and
// every kind drawn whole with values that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chart/Series.h"
#include "chart/engine/Callout.h"
#include "chart/engine/SeriesMarks.h"
#include "tests/chart/SeriesTestChart.h"

namespace {

// The gallery reports each variant name through the callback in order; the names are collected as
// they arrive.
std::vector<std::string> SubGallery(const TChartSeries& series)
{
    std::vector<std::string> names;
    series.CreateSubGallery(
        TChartSubGalleryProc::FromFunction([&names](const AnsiString& name) { names.emplace_back(name); }), nullptr);
    return names;
}

using TNames = std::vector<std::string>;

// The horizontal kinds share their vertical kind's list, and the base series lists only "Normal".
TEST(SeriesGallery, EachKindListsItsVariantsAfterNormal)
{
    const TNames bar{"Normal", "Colors",     "Pyramid",      "Ellipse", "Inv. Pyramid", "Gradient",
                     "Stack",  "Stack 100%", "Self Stacked", "Sides",   "Side All"};
    const TNames line{"Normal", "Stairs", "Points", "Height", "Hollow", "Colors", "Marks", "No Border", "Outline"};
    const TNames area{"Normal",   "Stairs", "Marks",      "Colors", "Hollow",
                      "No Lines", "Stack",  "Stack 100%", "Points", "Gradient"};
    struct TCase {
        std::unique_ptr<TChartSeries> series;
        TNames names;
    };
    std::vector<TCase> cases;
    cases.push_back({std::make_unique<TChartSeries>(nullptr), {"Normal"}});
    cases.push_back({std::make_unique<TBarSeries>(nullptr), bar});
    cases.push_back({std::make_unique<THorizBarSeries>(nullptr), bar});
    cases.push_back({std::make_unique<TLineSeries>(nullptr), line});
    cases.push_back({std::make_unique<THorizLineSeries>(nullptr), line});
    cases.push_back({std::make_unique<TAreaSeries>(nullptr), area});
    cases.push_back({std::make_unique<THorizAreaSeries>(nullptr), area});
    cases.push_back({std::make_unique<TPointSeries>(nullptr),
                     {"Normal", "Colors", "Marks", "Hollow", "No Border", "Gradient", "Point 2D", "Triangle", "Star",
                      "Circle", "Down Tri.", "Cross", "Diamond", "Hexagon"}});
    cases.push_back({std::make_unique<TFastLineSeries>(nullptr), {"Normal", "Marks", "Dotted", "Stairs"}});
    cases.push_back({std::make_unique<TPieSeries>(nullptr),
                     {"Normal", "Patterns", "Exploded", "Shadow", "Marks", "Semi Pie", "No Border", "Dark Border"}});
    for (const TCase& c : cases) {
        // The class name in the message shows which kind failed.
        EXPECT_EQ(SubGallery(*c.series), c.names) << c.series->ClassName();
    }
}

// A point series without the extra pointer styles.
class TPlainPointSeries : public TPointSeries {
    // CanDoExtra returns false, which drops every pointer-shape entry after "Gradient".
    MG_CLASS(TPlainPointSeries, TPointSeries)
    explicit TPlainPointSeries(TComponent* owner) : TPointSeries(owner) {}
    [[nodiscard]] bool CanDoExtra() const override { return false; }
};

TEST(SeriesGallery, PointsWithoutExtrasStopAtGradient)
{
    TPlainPointSeries plain(nullptr);
    EXPECT_EQ(SubGallery(plain), (TNames{"Normal", "Colors", "Marks", "Hollow", "No Border", "Gradient"}));
    // Index 7 is a pointer-shape entry in the full list; here the pointer keeps its default style.
    plain.SetSubGallery(7);
    EXPECT_EQ(plain.Pointer()->Style(), psRectangle) << "no pointer styles without the extras";
}

TEST(SeriesGallery, LineVariants)
{
    // The line list has nine entries, 0 to 8. Each index turns on exactly one property, and index
    // 9, past the end, leaves every property at its default.
    for (int index = 0; index <= 9; ++index) {
        SCOPED_TRACE(index);
        TLineSeries s(nullptr);
        s.SetSubGallery(index);
        EXPECT_EQ(s.Stairs(), index == 1);
        EXPECT_EQ(s.Pointer()->Visible(), index == 2);
        EXPECT_EQ(s.LineHeight(), index == 3 ? 5 : 0);
        EXPECT_EQ(s.LineBrush(), index == 4 ? bsClear : bsSolid);
        EXPECT_EQ(s.ColorEachPoint(), index == 5);
        EXPECT_EQ(s.Marks()->Visible(), index == 6);
        EXPECT_EQ(s.LinePen()->Visible(), index != 7);
        EXPECT_EQ(s.OutLine()->Visible(), index == 8);
    }
}

TEST(SeriesGallery, AreaVariants)
{
    // The area list has ten entries, so index 10 is past the end. A second area series is attached
    // to see which settings reach every area series of the chart.
    for (int index = 0; index <= 10; ++index) {
        SCOPED_TRACE(index);
        TSeriesTestChart chart;
        TAreaSeries s(nullptr);
        TAreaSeries other(nullptr);
        s.SetParentChart(&chart);
        other.SetParentChart(&chart);
        s.SetSubGallery(index);
        EXPECT_EQ(s.Stairs(), index == 1);
        EXPECT_EQ(s.Marks()->Visible(), index == 2);
        EXPECT_EQ(s.ColorEachPoint(), index == 3);
        EXPECT_EQ(s.AreaBrush(), index == 4 ? bsClear : bsSolid);
        EXPECT_EQ(s.AreaLinesPen()->Visible(), index != 5);
        const TMultiArea multi = index == 6 ? maStacked : index == 7 ? maStacked100 : maNone;
        EXPECT_EQ(s.MultiArea(), multi);
        EXPECT_EQ(other.MultiArea(), multi) << "stacking takes every area series of the chart";
        EXPECT_EQ(s.Pointer()->Visible(), index == 8);
        EXPECT_EQ(s.Gradient()->Visible(), index == 9);
    }
}

TEST(SeriesGallery, PointVariants)
{
    struct TCase {
        int index;
        TSeriesPointerStyle style;
        int size;
    };
    // Index 14 is past the fourteen entries and keeps the default rectangle of size 4. Only the
    // circle variant sets a size of 8.
    for (const TCase& c :
         {TCase{7, psTriangle, 4}, TCase{8, psStar, 4}, TCase{9, psCircle, 8}, TCase{10, psDownTriangle, 4},
          TCase{11, psCross, 4}, TCase{12, psDiamond, 4}, TCase{13, psHexagon, 4}, TCase{14, psRectangle, 4}}) {
        SCOPED_TRACE(c.index);
        TPointSeries s(nullptr);
        s.SetSubGallery(c.index);
        EXPECT_EQ(s.Pointer()->Style(), c.style);
        EXPECT_EQ(s.Pointer()->HorizSize(), c.size);
        EXPECT_EQ(s.Pointer()->VertSize(), c.size);
    }
    // The variants 1 to 6 are applied in turn to one series, so their settings pile up. Each check
    // looks only at what its own variant sets; for example, 6 turns off the Draw3D that 5 turned
    // on.
    TPointSeries s(nullptr);
    s.SetSubGallery(1);
    EXPECT_TRUE(s.ColorEachPoint());
    EXPECT_EQ(s.Pointer()->Color(), clTeeColor);
    s.SetSubGallery(2);
    EXPECT_TRUE(s.Marks()->Visible());
    s.SetSubGallery(3);
    EXPECT_EQ(s.Pointer()->Brush()->Style(), bsClear);
    s.SetSubGallery(4);
    EXPECT_FALSE(s.Pointer()->Pen()->Visible());
    s.SetSubGallery(5);
    EXPECT_TRUE(s.Pointer()->Gradient()->Visible());
    EXPECT_TRUE(s.Pointer()->Draw3D());
    s.SetSubGallery(6);
    EXPECT_FALSE(s.Pointer()->Draw3D());
}

TEST(SeriesGallery, FastLineVariants)
{
    TFastLineSeries s(nullptr);
    // Index 4 is past the four entries and leaves marks, dots and stairs off.
    s.SetSubGallery(4);
    EXPECT_FALSE(s.Marks()->Visible());
    EXPECT_FALSE(s.LinePen()->SmallDots());
    EXPECT_FALSE(s.Stairs());
    s.SetSubGallery(1);
    EXPECT_TRUE(s.Marks()->Visible());
    s.SetSubGallery(2);
    EXPECT_TRUE(s.LinePen()->SmallDots());
    s.SetSubGallery(3);
    EXPECT_TRUE(s.Stairs());
}

// The variants are applied in turn to one series with the values 10, 20 and 40, and index 8 is
// past the eight entries.
TEST(SeriesGallery, PieVariants)
{
    TSeriesTestChart chart;
    TPieSeries s(nullptr);
    s.SetParentChart(&chart);
    for (double v : {10.0, 20.0, 40.0}) {
        s.Add(v);
    }
    // The circle gradient is turned on first so the test can see the patterns variant turn it off.
    s.CircleGradient()->SetVisible(true);
    s.SetSubGallery(1);
    EXPECT_TRUE(s.UsePatterns());
    EXPECT_FALSE(s.CircleGradient()->Visible());
    s.SetSubGallery(2);
    EXPECT_EQ(s.ExplodeBiggest(), 30);
    // The value 40 at index 2 is the biggest.
    EXPECT_EQ(s.ExplodedSlice().Get(2), 30) << "the biggest slice is exploded";
    s.SetSubGallery(3);
    EXPECT_EQ(s.Shadow()->HorizSize(), 10);
    EXPECT_EQ(s.Shadow()->VertSize(), 10);
    s.Marks()->SetVisible(false);
    s.SetSubGallery(4);
    EXPECT_TRUE(s.Marks()->Visible());
    // The marks variant replaces the points with two labelled ones, 30 and 70.
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.PieValues()->Value(0), 30);
    EXPECT_EQ(s.PieValues()->Value(1), 70);
    EXPECT_EQ(s.Labels().Labels(0), "A");
    EXPECT_EQ(s.Labels().Labels(1), "B");
    s.SetSubGallery(5);
    EXPECT_EQ(s.AngleSize(), 180);
    s.SetSubGallery(6);
    EXPECT_FALSE(s.Pen()->Visible());
    s.SetSubGallery(7);
    EXPECT_EQ(s.DarkPen(), 32);
    s.SetSubGallery(8);
    // Index 8 changes nothing, so the dark pen of 32 set by variant 7 remains.
    EXPECT_EQ(s.DarkPen(), 32);
}

TEST(SeriesGallery, BarShapesAndColours)
{
    struct TCase {
        int index;
        TBarStyle style;
    };
    for (const TCase& c : {TCase{0, bsRectangle}, TCase{2, bsPyramid}, TCase{3, bsEllipse}, TCase{4, bsInvPyramid},
                           TCase{5, bsRectGradient}}) {
        SCOPED_TRACE(c.index);
        TBarSeries s(nullptr);
        s.SetSubGallery(c.index);
        EXPECT_EQ(s.BarStyle(), c.style);
        EXPECT_FALSE(s.ColorEachPoint());
    }
    THorizBarSeries s(nullptr);
    // Index 1, the colours variant, is checked on the horizontal bar, which shares the bar list.
    s.SetSubGallery(1);
    EXPECT_TRUE(s.ColorEachPoint());
}

// The stacking and side variants give a chart that holds only this series
// a second one of its kind, named uniquely on the same owner.
TEST(SeriesGallery, BarStackingAddsASecondSeriesOnce)
{
    struct TCase {
        int index;
        TMultiBar multiBar;
    };
    for (const TCase& c :
         {TCase{6, mbStacked}, TCase{7, mbStacked100}, TCase{8, mbSelfStack}, TCase{9, mbSide}, TCase{10, mbSideAll}}) {
        SCOPED_TRACE(c.index);
        TSeriesTestChart chart;
        // The form owns the first series, so the added series can be given the next free name on
        // the same owner.
        TComponent form(nullptr);
        auto* s = new TBarSeries(&form);
        s->SetName("Series1");
        s->SetParentChart(&chart);
        s->SetBarWidthPercent(60);
        s->SetSubGallery(c.index);
        ASSERT_EQ(chart.SeriesCount(), 2);
        auto* second = dynamic_cast<TBarSeries*>(chart.Series(1));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->Name(), "Series2");
        EXPECT_EQ(second->Owner(), &form);
        EXPECT_GT(second->Count(), 0) << "sample values";
        EXPECT_FALSE(second->Marks()->Visible());
        EXPECT_EQ(second->BarWidthPercent(), 60);
        EXPECT_FALSE(s->Marks()->Visible());
        EXPECT_EQ(s->MultiBar(), c.multiBar);
        EXPECT_EQ(second->MultiBar(), c.multiBar) << "the mode is shared by the bars of the chart";

        // Choosing the variant again, now that the chart holds two series, adds no third.
        s->SetSubGallery(c.index);
        EXPECT_EQ(chart.SeriesCount(), 2) << "a chart with two series gets no third";
    }
}

TEST(SeriesGallery, BarsWithoutStackingShiftTheSideVariants)
{
    class TUnstackedBarSeries : public TBarSeries {
    public:
        explicit TUnstackedBarSeries(TComponent* owner) : TBarSeries(owner) {}
        // With SubGalleryStack false, the three stacking entries disappear, so indices 6 and 7
        // become the side variants.
        [[nodiscard]] bool SubGalleryStack() const override { return false; }
    };
    TUnstackedBarSeries s(nullptr);
    EXPECT_EQ(SubGallery(s),
              (TNames{"Normal", "Colors", "Pyramid", "Ellipse", "Inv. Pyramid", "Gradient", "Sides", "Side All"}));
    s.SetSubGallery(6);
    EXPECT_EQ(s.MultiBar(), mbSide);
    s.SetSubGallery(7);
    EXPECT_EQ(s.MultiBar(), mbSideAll);
    // Index 8 is past the eight entries and leaves mbSideAll as it was.
    s.SetSubGallery(8);
    EXPECT_EQ(s.MultiBar(), mbSideAll);
}

TEST(SeriesGallery, PreparedForTheGallery)
{
    TSeriesTestChart chart;
    // On a 600-wide chart the point size is 6; the 40-wide chart further down gives 4.
    chart.SetWidth(600);
    TBarSeries bar(nullptr);
    TAreaSeries area(nullptr);
    TPointSeries point(nullptr);
    // The three series are prepared with `enabled` true, and each gets four sample values, hidden
    // marks drawn every second point, and a colour per point.
    for (TChartSeries* s :
         {static_cast<TChartSeries*>(&bar), static_cast<TChartSeries*>(&area), static_cast<TChartSeries*>(&point)}) {
        s->SetParentChart(&chart);
        s->PrepareForGallery(true);
        EXPECT_EQ(s->Count(), 4) << s->ClassName();
        EXPECT_FALSE(s->Marks()->Visible());
        EXPECT_EQ(s->Marks()->DrawEvery(), 2);
        EXPECT_TRUE(s->ColorEachPoint());
    }
    EXPECT_EQ(bar.BarWidthPercent(), 85);
    EXPECT_EQ(bar.BarStyle(), bsRectGradient);
    EXPECT_TRUE(bar.Gradient()->Visible());
    EXPECT_EQ(bar.MultiBar(), mbNone);
    EXPECT_EQ(bar.DarkPen(), 130);

    EXPECT_TRUE(area.Gradient()->Visible());
    EXPECT_EQ(area.SeriesColor(), chart.GetDefaultColor(3));
    EXPECT_EQ(area.Gradient()->EndColor(), chart.GetDefaultColor(0));

    EXPECT_EQ(point.Pointer()->HorizSize(), 6);
    EXPECT_EQ(point.Pointer()->Style(), psRectangle) << "the third series keeps its style";

    TSeriesTestChart small;
    small.SetWidth(40);
    TPointSeries first(nullptr);
    TPointSeries second(nullptr);
    first.SetParentChart(&small);
    second.SetParentChart(&small);
    // The second series of the small chart is prepared with `enabled` false; it gets the triangle
    // style and a silver colour.
    first.PrepareForGallery(true);
    second.PrepareForGallery(false);
    EXPECT_EQ(first.Pointer()->HorizSize(), 4);
    EXPECT_EQ(first.Pointer()->VertSize(), 4);
    EXPECT_EQ(first.Pointer()->Style(), psRectangle);
    EXPECT_EQ(second.Pointer()->Style(), psTriangle) << "the second series of a chart";
    EXPECT_EQ(second.SeriesColor(), static_cast<TColor>(0xC0C0C0)) << "not enabled: silver";
}

TEST(SeriesGallery, PiePreparedForTheGalleryAndSwitchedTo3D)
{
    TSeriesTestChart chart;
    TPieSeries pie(nullptr);
    pie.SetParentChart(&chart);
    // The pie is prepared with `enabled` false, which also leaves ColorEachPoint off. The call
    // changes the chart too: its 3D percent and its view angles.
    pie.PrepareForGallery(false);
    EXPECT_EQ(pie.Count(), 8) << "eight sample slices in place of the four";
    EXPECT_EQ(chart.Chart3DPercent(), 75);
    EXPECT_EQ(pie.Marks()->Callout()->Length(), 0);
    EXPECT_EQ(pie.Marks()->DrawEvery(), 1);
    EXPECT_TRUE(pie.CircleGradient()->Visible());
    EXPECT_EQ(chart.View3DOptions()->Rotation(), 0);
    EXPECT_EQ(chart.View3DOptions()->Elevation(), 305);
    EXPECT_FALSE(chart.View3DOptions()->Orthogonal());
    EXPECT_FALSE(pie.ColorEachPoint()) << "ColorEachPoint follows `enabled`";

    // GalleryChanged3D sets the chart's 3D to its argument and Circled to the opposite.
    pie.GalleryChanged3D(true);
    EXPECT_TRUE(chart.View3D());
    EXPECT_FALSE(pie.Circled());
    pie.GalleryChanged3D(false);
    EXPECT_FALSE(chart.View3D());
    EXPECT_TRUE(pie.Circled());
}

// A point whose value is not a number (from a data source or a stream)
// never reaches an integer conversion: every kind draws the frame, marks
// and all, flat and in 3D, and its other points are drawn as usual.
TEST(SeriesKinds, NotANumberValuesAreDrawnWithoutReachingAnInteger)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TCase {
        const char* name;
        std::unique_ptr<TChartSeries> (*make)();
    };
    // Each entry builds a new series of one kind, so every case starts from a fresh object.
    const TCase kinds[] = {
        {"bar", [] { return std::unique_ptr<TChartSeries>(new TBarSeries(nullptr)); }},
        {"horizontal bar", [] { return std::unique_ptr<TChartSeries>(new THorizBarSeries(nullptr)); }},
        {"line", [] { return std::unique_ptr<TChartSeries>(new TLineSeries(nullptr)); }},
        {"horizontal line", [] { return std::unique_ptr<TChartSeries>(new THorizLineSeries(nullptr)); }},
        {"point", [] { return std::unique_ptr<TChartSeries>(new TPointSeries(nullptr)); }},
        {"area", [] { return std::unique_ptr<TChartSeries>(new TAreaSeries(nullptr)); }},
        {"horizontal area", [] { return std::unique_ptr<TChartSeries>(new THorizAreaSeries(nullptr)); }},
        {"fast line", [] { return std::unique_ptr<TChartSeries>(new TFastLineSeries(nullptr)); }},
        {"pie", [] { return std::unique_ptr<TChartSeries>(new TPieSeries(nullptr)); }},
    };
    // The sets put the non-numbers first, in the middle, alone, and as infinities of both signs,
    // next to ordinary values.
    const std::vector<double> valueSets[] = {
        {10, nan, 30}, {nan, 10, 30}, {nan}, {nan, nan}, {10, inf, 30}, {-inf, 5},
    };
    for (bool is3D : {false, true}) {
        for (const TCase& kind : kinds) {
            for (const std::vector<double>& values : valueSets) {
                SCOPED_TRACE(testing::Message()
                             << kind.name << (is3D ? " 3D " : " 2D ") << values.size() << " " << values.front());
                TSeriesTestChart chart(is3D);
                std::unique_ptr<TChartSeries> series = kind.make();
                series->SetParentChart(&chart);
                // Marks are turned on so that drawing them is covered as well.
                series->Marks()->SetVisible(true);
                for (const double v : values) {
                    series->Add(v, "", 0xFF0000);
                }
                chart.DrawFrame();
                // The value axis spans the values that are numbers only.
                TChartAxis* axis = series->YMandatory() ? series->GetVertAxis() : series->GetHorizAxis();
                // The axis is checked only for the three-value sets of the kinds other than the
                // pie. Its maximum is checked only when the middle value is NaN.
                if (dynamic_cast<TPieSeries*>(series.get()) == nullptr && values.size() == 3) {
                    ASSERT_NE(axis, nullptr);
                    EXPECT_LE(axis->Minimum(), 10);
                    EXPECT_FALSE(std::isnan(axis->Minimum()));
                    EXPECT_FALSE(std::isnan(axis->Maximum()));
                    if (std::isnan(values[1])) {
                        EXPECT_GE(axis->Maximum(), 30);
                    }
                }
                // The series is detached from the chart before the next case builds a new chart
                // and series.
                series->SetParentChart(nullptr);
            }
        }
    }
}

}  // namespace
