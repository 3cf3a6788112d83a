// Axis scales: pixel extent, value/pixel conversions (linear, clamped,
// unchecked, logarithmic, depth, inverted), rounding, margins, manual
// limits, scrolling, label increments and the setters' checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/engine/TeEngine.h"
#include "chart/engine/Teeconst.h"

namespace {

// A chart with the six standard axes over a 400 x 300 plot rectangle at
// (100, 50), measuring text in a fixed-metric font: every character 6
// pixels wide, every line 10 pixels high.
class TAxisChart : public TCustomAxisPanel {
public:
    // The axes are set up explicitly: the top axis is horizontal, the top and right axes sit on
    // the other side, and two axes are depth axes. The plot rectangle is 400 × 300 pixels. A
    // Width3D of 40 gives the depth axis its pixel span.
    TAxisChart() : TCustomAxisPanel(nullptr)
    {
        Bottom()->SetHorizontal(true);
        AxesList().Top()->SetHorizontal(true);
        AxesList().Top()->SetOtherSide(true);
        AxesList().Right()->SetOtherSide(true);
        AxesList().Depth()->SetIsDepthAxis(true);
        AxesList().DepthTop()->SetIsDepthAxis(true);
        SetChartRect(TRect{100, 50, 500, 350});
        Width3D = 40;
    }

    [[nodiscard]] TChartAxis* Bottom() { return AxesList().Bottom(); }
    [[nodiscard]] TChartAxis* Left() { return AxesList().Left(); }

    // Counts invalidations, so the scroll checks can see that the axis asked for a repaint.
    void Invalidate() override { ++Invalidated; }
    int LineWidth(const AnsiString& line) override { return static_cast<int>(line.size()) * 6; }
    int FontHeight() override { return 10; }

    int Invalidated = 0;
};

class AxisTest : public ::testing::Test {
protected:
    // Each test runs between TeEngineInit and TeEngineShutdown.
    void SetUp() override { TeEngineInit(); }
    void TearDown() override { TeEngineShutdown(); }
};

// Lays out `axis` over its chart with a manual scale.
void Layout(TChartAxis& axis, double minimum, double maximum)
{
    // The order matters. SetMinMax sets manual limits, AdjustMaxMin turns them into the scale, and
    // InternalCalcPositions sets the pixel ends that the conversions use.
    axis.SetMinMax(minimum, maximum);
    axis.AdjustMaxMin();
    axis.InternalCalcPositions();
}

template <class F>
void ExpectAxisException(F action, const std::string& text)
{
    // Only AxisException is caught, and its text must match exactly. Any other exception escapes
    // and fails the test.
    try {
        action();
        ADD_FAILURE() << "no exception: " << text;
    } catch (const AxisException& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

}  // namespace

TEST_F(AxisTest, TheFirstSixAxesAreStandardAndLaterOnesCustomItems)
{
    TAxisChart chart;
    EXPECT_EQ(chart.AxesList().Count(), 6);
    EXPECT_EQ(chart.CustomAxes().Count(), 0);
    EXPECT_FALSE(chart.Bottom()->IsCustom());
    // A new axis joins the list as its seventh member and is counted as custom. Deleting it
    // removes it from both counts.
    auto* custom = new TChartAxis(&chart);
    EXPECT_EQ(chart.AxesList().Count(), 7);
    EXPECT_EQ(chart.CustomAxes().Count(), 1);
    EXPECT_TRUE(custom->IsCustom());
    EXPECT_EQ(custom->ParentChart(), &chart);
    delete custom;
    EXPECT_EQ(chart.AxesList().Count(), 6);
    EXPECT_EQ(chart.CustomAxes().Count(), 0);

    const TChartAxis& axis = *chart.Bottom();
    EXPECT_TRUE(axis.Automatic());
    EXPECT_EQ(axis.LogarithmicBase(), 10);
    EXPECT_EQ(axis.LabelsSeparation(), 10);
    EXPECT_EQ(axis.AxisValuesFormat(), "#,##0.###");
    EXPECT_TRUE(axis.RoundFirstLabel());
    EXPECT_TRUE(axis.ExactDateTime());
    EXPECT_EQ(axis.EndPosition(), 100);
    EXPECT_TRUE(axis.Visible());
}

TEST_F(AxisTest, PixelExtentFollowsTheChartRectangleAndPositions)
{
    TAxisChart chart;
    struct TCase {
        const char* name;
        TChartAxis* axis;
        double start;
        double end;
        int startPixel;
        int endPixel;
        int center;
    };
    const TCase cases[] = {
        {"bottom", chart.Bottom(), 0, 100, 100, 500, 300},
        {"left", chart.Left(), 0, 100, 50, 350, 200},
        {"left, middle half", chart.Left(), 25, 75, 125, 275, 200},
        {"depth", chart.AxesList().Depth(), 0, 100, 0, 40, 20},
        // 400 x 0.01 x 12.5 = 50; 300 x 0.01 x 0.5 = 1.5 rounds to 2.
        {"bottom, halves to even", chart.Bottom(), 12.5, 100, 150, 500, 325},
        {"left, halves to even", chart.Left(), 0.5, 100, 52, 350, 201},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Start and end positions are percentages of the chart rectangle's span. For the left axis
        // at 25..75: 50 + 300 × 0.25 = 125 and 50 + 300 × 0.75 = 275, with the centre at (125 +
        // 275) / 2 = 200.
        c.axis->SetStartPosition(c.start);
        c.axis->SetEndPosition(c.end);
        c.axis->InternalCalcPositions();
        // The depth axis spans 0..Width3D, here 0..40, rather than the chart rectangle.
        EXPECT_EQ(c.axis->StartPixel(), c.startPixel);
        EXPECT_EQ(c.axis->EndPixel(), c.endPixel);
        EXPECT_EQ(c.axis->AxisSizePixels(), c.endPixel - c.startPixel);
        EXPECT_EQ(c.axis->CenterPixel(), c.center);
    }
    TChartAxis* top = chart.AxesList().Top();
    // A ZPosition of 100 puts the top axis at the full depth, Width3D = 40.
    top->SetZPosition(100);
    top->InternalCalcPositions();
    EXPECT_EQ(top->ZPos(), 40);
    TChartAxis* depth = chart.AxesList().Depth();
    depth->SetZPosition(50);
    EXPECT_EQ(depth->CalcZPos(), 150);
    EXPECT_EQ(depth->DepthAxisPos(), 200);
}

TEST_F(AxisTest, LinearConversionsBothWaysAndInverted)
{
    TAxisChart chart;
    TChartAxis& bottom = *chart.Bottom();
    TChartAxis& left = *chart.Left();
    Layout(bottom, 0, 100);
    Layout(left, 0, 100);
    // 400 pixels over 0..100 is 4 pixels per unit, so 50 maps to 100 + 200 = 300.
    EXPECT_EQ(bottom.CalcPosValue(0), 100);
    EXPECT_EQ(bottom.CalcPosValue(50), 300);
    EXPECT_EQ(bottom.CalcPosValue(100), 500);
    // Vertical axes grow upward on screen, so 0 maps to the bottom pixel 350 and 100 to 50.
    EXPECT_EQ(left.CalcPosValue(0), 350);
    EXPECT_EQ(left.CalcPosValue(100), 50);
    EXPECT_EQ(bottom.CalcSizeValue(25), 100);
    // A negative size gives 0 pixels.
    EXPECT_EQ(bottom.CalcSizeValue(-1), 0);
    // CalcPosPoint inverts the mapping: (300 - 100) / 4 = 50.
    EXPECT_DOUBLE_EQ(bottom.CalcPosPoint(300), 50);
    EXPECT_DOUBLE_EQ(left.CalcPosPoint(50), 100);
    EXPECT_DOUBLE_EQ(left.CalcPosPoint(200), 50);
    // 0.125 of 4 pixels per value is 0.5: halves go to the even pixel.
    EXPECT_EQ(bottom.CalcPosValue(0.125), 100);
    EXPECT_EQ(bottom.CalcPosValue(0.375), 102);

    bottom.SetInverted(true);
    left.SetInverted(true);
    // When inverted, the ends swap: 0 maps to 500. CalcPosPoint(400) gives (500 - 400) / 4 = 25.
    EXPECT_EQ(bottom.CalcPosValue(0), 500);
    EXPECT_EQ(bottom.CalcPosValue(100), 100);
    EXPECT_EQ(left.CalcPosValue(0), 50);
    EXPECT_EQ(left.CalcPosValue(100), 350);
    EXPECT_DOUBLE_EQ(bottom.CalcPosPoint(400), 25);
    EXPECT_DOUBLE_EQ(left.CalcPosPoint(125), 25);
    // The inverted left axis counts from the top: 50 + 25 × 3 = 125.
    EXPECT_EQ(left.CalcPosValue(25), 125);
}

TEST_F(AxisTest, ClampedConversionsStopAtTheLimitAndFastOnesDoNot)
{
    TAxisChart chart;
    TChartAxis& bottom = *chart.Bottom();
    Layout(bottom, 0, 1);
    // Out-of-range results are clamped to ±67108863 pixels.
    EXPECT_EQ(bottom.CalcPosValue(1e12), 67108863);
    EXPECT_EQ(bottom.CalcPosValue(-1e12), -67108863);
    // The left axis was never given a range, so every value maps to its centre.
    EXPECT_EQ(chart.Left()->CalcYPosValue(1e300), chart.Left()->CenterPixel());  // zero range

    // Fast calculation skips the clamp. 100 + 1e8 × 400 wraps to its low 32 bits.
    chart.AxesList().SetFastCalc(true);
    // 1e8 x 400 pixels: 4e10 wraps to its low 32 bits.
    const double value = 1e8;
    const int64_t k = 40000000000LL;
    EXPECT_EQ(bottom.CalcPosValue(value), static_cast<int>(static_cast<uint32_t>(100 + k)));
    chart.AxesList().SetFastCalc(false);
    // With fast calculation off again, the same value is clamped.
    EXPECT_EQ(bottom.CalcPosValue(value), 67108863);
}

TEST_F(AxisTest, AZeroRangeMapsEverythingToTheCentre)
{
    TAxisChart chart;
    TChartAxis& left = *chart.Left();
    left.InternalCalcPositions();
    left.SetScale(7, 7);
    EXPECT_TRUE(left.RangeIsZero());
    // A range of 7..7 sends every value to the centre, (50 + 350) / 2 = 200, with zero sizes and a
    // step of 1.
    EXPECT_EQ(left.CalcPosValue(-100), 200);
    EXPECT_EQ(left.CalcPosValue(7), 200);
    EXPECT_EQ(left.CalcSizeValue(3), 0);
    EXPECT_EQ(left.CalcLabelsIncrement(5), 1.0);
}

TEST_F(AxisTest, LogarithmicConversions)
{
    TAxisChart chart;
    TChartAxis& bottom = *chart.Bottom();
    TChartAxis& left = *chart.Left();
    Layout(bottom, 1, 10000);
    Layout(left, 1, 10000);
    bottom.SetLogarithmic(true);
    left.SetLogarithmic(true);
    bottom.AdjustMaxMin();
    left.AdjustMaxMin();
    // 1..10000 is four decades over 400 pixels, 100 pixels per decade, so 100 maps to 300. On the
    // 300-pixel left axis a decade is 75 pixels, so 10 maps to 350 - 75 = 275.
    EXPECT_EQ(bottom.CalcPosValue(1), 100);
    EXPECT_EQ(bottom.CalcPosValue(100), 300);
    EXPECT_EQ(bottom.CalcPosValue(10000), 500);
    EXPECT_EQ(left.CalcPosValue(10), 275);
    // Values of 0 and below have no logarithm and map to the minimum end, 100 on the bottom axis
    // and 350 on the left.
    EXPECT_EQ(bottom.CalcPosValue(0), 100);
    EXPECT_EQ(left.CalcPosValue(-5), 350);
    // The size of 10 is one decade, 100 pixels.
    EXPECT_EQ(bottom.CalcSizeValue(10), 100);
    EXPECT_NEAR(bottom.CalcPosPoint(300), 100, 1e-9);
    EXPECT_NEAR(left.CalcPosPoint(200), 100, 1e-9);
    EXPECT_EQ(bottom.CalcPosPoint(100), 1);
    EXPECT_EQ(bottom.CalcPosPoint(500), 10000);
    EXPECT_EQ(left.CalcPosPoint(50), 10000);

    bottom.SetInverted(true);
    left.SetInverted(true);
    // When inverted, the minimum end moves to 500 on the bottom axis and to 50 on the left.
    EXPECT_EQ(bottom.CalcPosValue(0), 500);
    EXPECT_EQ(left.CalcPosValue(0), 50);
    EXPECT_EQ(bottom.CalcPosValue(10000), 100);
    EXPECT_EQ(bottom.CalcPosPoint(100), 10000);

    // A minimum of 0 has no logarithm: it counts as 0.
    bottom.SetScale(0, 100);
    // LogMinimum counts a minimum of 0 as 0 instead of taking its logarithm.
    EXPECT_EQ(bottom.LogMinimum(), 0);
}

TEST_F(AxisTest, DepthConversionsAreOffsetsFromTheFront)
{
    TAxisChart chart;
    TChartAxis& depth = *chart.AxesList().Depth();
    depth.InternalCalcPositions();
    depth.SetScale(0, 4);
    // 0..4 over 40 depth pixels is 10 per unit. X and Y conversions both give offsets from the
    // front, not chart-rectangle pixels.
    EXPECT_EQ(depth.CalcXPosValue(1), 10);
    EXPECT_EQ(depth.CalcYPosValue(4), 40);
    depth.SetInverted(true);
    // When inverted, 1 maps to 40 - 10 = 30.
    EXPECT_EQ(depth.CalcPosValue(1), 30);
}

TEST_F(AxisTest, RoundedLimitsUseWholeIncrements)
{
    TAxisChart chart;
    TChartAxis& left = *chart.Left();
    left.InternalCalcPositions();
    left.SetScale(3, 97);
    left.SetMaximumRound(true);
    left.SetMinimumRound(true);
    // Rounding moves each limit out to a whole multiple of CalcIncrement. 3 floors to 0 and 97
    // rounds up to 100.
    left.CalcRoundScales();
    const double step = left.CalcIncrement();
    EXPECT_EQ(left.ScaleMaximum(), std::ceil(97 / step) * step);
    EXPECT_EQ(left.ScaleMinimum(), std::floor(3 / step) * step);
    EXPECT_EQ(left.ScaleMinimum(), 0);
    EXPECT_EQ(left.ScaleMaximum(), 100);

    // A step that makes Ceil exceed 32 bits still rounds in double.
    left.SetScale(0, 3e12);
    left.SetDesiredIncrement(1e-3);
    left.SetMaximumRound(true);
    left.SetMinimumRound(false);
    left.CalcRoundScales();
    EXPECT_NEAR(left.ScaleMaximum(), 3e12, 1);
}

TEST_F(AxisTest, MarginsWidenTheScale)
{
    TAxisChart chart;
    TChartAxis& bottom = *chart.Bottom();
    Layout(bottom, 0, 100);
    bottom.AdjustMaxMinRect(TRect{40, 0, 40, 0});
    // 320 pixels now hold 0..100: the full 400 pixels span -12.5 .. 112.5.
    EXPECT_DOUBLE_EQ(bottom.ScaleMinimum(), -12.5);
    EXPECT_DOUBLE_EQ(bottom.ScaleMaximum(), 112.5);
    // The 40-pixel margins give 320 pixels for 100 units, 3.2 per unit, so 0 maps to 100 + 12.5 ×
    // 3.2 = 140.
    EXPECT_EQ(bottom.CalcPosValue(0), 140);
    EXPECT_EQ(bottom.CalcPosValue(100), 460);

    TChartAxis& left = *chart.Left();
    Layout(left, 0, 100);
    // 30 pixels out of 300 leaves 240 for 100 units. 30 / 2.4 = 12.5 units are added at each end.
    left.AdjustMaxMinRect(TRect{0, 30, 0, 30});
    EXPECT_DOUBLE_EQ(left.ScaleMinimum(), -12.5);
    EXPECT_DOUBLE_EQ(left.ScaleMaximum(), 112.5);
}

TEST_F(AxisTest, ManualLimitsAreOrderedKeptApartAndPassedToCustomAxes)
{
    TAxisChart chart;
    TChartAxis& left = *chart.Left();
    // Reversed limits are swapped into order. Setting both turns every automatic flag off.
    left.SetMinMax(9, 1);
    EXPECT_EQ(left.Minimum(), 1);
    EXPECT_EQ(left.Maximum(), 9);
    EXPECT_FALSE(left.Automatic());
    EXPECT_FALSE(left.AutomaticMinimum());
    EXPECT_FALSE(left.AutomaticMaximum());
    left.SetMinMax(5, 5);
    // Equal limits are pushed apart: the maximum becomes 5 + 1e-10.
    EXPECT_EQ(left.Maximum(), 5 + 1e-10);

    auto* custom = new TChartAxis(&chart);
    // Limits set on the master axis are passed on to the custom axis.
    custom->SetMasterAxis(&left);
    left.SetMinMax(-3, 4);
    EXPECT_EQ(custom->Minimum(), -3);
    EXPECT_EQ(custom->Maximum(), 4);
}

TEST_F(AxisTest, AutomaticLimitsComeFromTheSeries)
{
    TAxisChart chart;
    TChartSeries series(nullptr);
    series.SetParentChart(&chart);
    series.AddXY(2, 30);
    series.AddXY(8, -5);
    EXPECT_EQ(series.GetHorizAxis(), chart.Bottom());
    EXPECT_EQ(series.GetVertAxis(), chart.Left());
    chart.Bottom()->AdjustMaxMin();
    chart.Left()->AdjustMaxMin();
    EXPECT_EQ(chart.Bottom()->ScaleMinimum(), 2);
    EXPECT_EQ(chart.Bottom()->ScaleMaximum(), 8);
    EXPECT_EQ(chart.Left()->ScaleMinimum(), -5);
    EXPECT_EQ(chart.Left()->ScaleMaximum(), 30);
    // The right axis has no series, so its automatic maximum is 0.
    EXPECT_EQ(chart.AxesList().Right()->ScaleMaximum(), 0);

    // Scrolling past the data is refused with limits checked.
    chart.Left()->SetMinMax(-5, 30);
    // With the check on, a scroll is refused if it would go past the data range -5..30. Scrolling
    // by 10 would reach 40, and by -2 would reach -7.
    chart.Left()->Scroll(10, true);
    EXPECT_EQ(chart.Left()->Maximum(), 30);
    chart.Left()->Scroll(-2, true);
    EXPECT_EQ(chart.Left()->Maximum(), 30);
    chart.Left()->SetMinMax(0, 20);
    const int before = chart.Invalidated;
    // Scrolling 0..20 by 5 gives 5..25, which stays inside the data, so it is applied and the
    // chart is invalidated.
    chart.Left()->Scroll(5, true);
    EXPECT_EQ(chart.Left()->Minimum(), 5);
    EXPECT_EQ(chart.Left()->Maximum(), 25);
    EXPECT_GT(chart.Invalidated, before);
    // Without the check, the limits move freely: 5..25 becomes 105..125.
    chart.Left()->Scroll(100, false);
    EXPECT_EQ(chart.Left()->Maximum(), 125);
    series.SetParentChart(nullptr);
}

TEST_F(AxisTest, IncrementsFromLabelSizesFollowTheOneTwoFiveRule)
{
    TAxisChart chart;
    TChartAxis& bottom = *chart.Bottom();
    bottom.SetPixels(0, 400);
    bottom.SetScale(0, 1000);
    // 30 + 3 pixels per label: 12 labels; 1000 / 13 = 76.9 grows to 100.
    EXPECT_EQ(bottom.CalcXYIncrement(30), 100);
    // A label size of 0 is treated like a size of 1.
    EXPECT_EQ(bottom.CalcXYIncrement(0), bottom.CalcLabelsIncrement(1));
    EXPECT_EQ(bottom.CalcLabelsIncrement(0), MinAxisIncrement);
    // A desired increment larger than the computed one is used as given.
    bottom.SetDesiredIncrement(5000);
    EXPECT_EQ(bottom.CalcXYIncrement(30), 5000);
    bottom.SetDesiredIncrement(0);

    struct TStep {
        double in;
        double out;
    };
    // NextStep climbs the 1-2-5 sequence across decades. A value that is not finite yields 1.
    for (const TStep& c : {TStep{0.3, 0.5}, TStep{1, 2}, TStep{2, 5}, TStep{5, 10}, TStep{76.9, 100}, TStep{150, 200},
                           TStep{INFINITY, 1}}) {
        EXPECT_NEAR(NextStep(c.in), c.out, 1e-12) << c.in;
    }
}

TEST_F(AxisTest, CalcIncrementMeasuresTheLabelsOfTheScale)
{
    TAxisChart chart;
    TChartAxis& bottom = *chart.Bottom();
    bottom.SetPixels(0, 400);
    bottom.SetScale(0, 1000);
    // "1,000", "0" and the middle sample "250" (after halving 500 and 250
    // is whole: 125) are at most 30 pixels wide: a step of 100.
    EXPECT_EQ(bottom.CalcIncrement(), 100);
    bottom.SetLabelsAlternate(true);
    // Alternating labels need room only every second label, so the step halves to 50.
    EXPECT_EQ(bottom.CalcIncrement(), 50);
    bottom.SetLabelsAlternate(false);
    // Computing the increment does not change DesiredIncrement.
    EXPECT_EQ(bottom.DesiredIncrement(), 0);

    // Labels rotated along a vertical axis measure by their height.
    TChartAxis& left = *chart.Left();
    left.SetPixels(0, 300);
    left.SetScale(0, 1000);
    // The label "1,000" is 30 pixels wide and 10 high.
    EXPECT_EQ(left.LabelHeight(1000), 10);
    EXPECT_EQ(left.LabelWidth(1000), 30);
    // 450 is reduced to 90. Rotated labels swap width and height, so the height becomes 30.
    left.SetLabelsAngle(450);
    EXPECT_EQ(left.LabelsAngle(), 90);
    EXPECT_EQ(left.LabelHeight(1000), 30);
}

TEST_F(AxisTest, FewBarsGetAStepOfAtLeastOne)
{
    TAxisChart chart;
    TChartSeries bars(nullptr);
    bars.SetParentChart(&chart);
    for (int t = 0; t < 5; ++t) {
        bars.Add(t);
    }
    TChartAxis& bottom = *chart.Bottom();
    bottom.SetPixels(0, 400);
    bottom.SetScale(0, 4);
    // With a series attached, the step on 0..4 is at least 1. Without it, the step may fall below
    // 1.
    EXPECT_GE(bottom.CalcLabelsIncrement(20), 1.0);
    bars.SetParentChart(nullptr);
    EXPECT_LT(bottom.CalcLabelsIncrement(20), 1.0);
}

TEST_F(AxisTest, LogarithmicIncrementsArePowersOfTheBase)
{
    TAxisChart chart;
    TChartAxis& left = *chart.Left();
    Layout(left, 1, 1e6);
    left.SetLogarithmic(true);
    left.AdjustMaxMin();
    // Rounding is done on the logarithm. log10(300) ≈ 2.48 rounds to 2, giving 100, and log10(400)
    // ≈ 2.60 rounds to 3, giving 1000.
    EXPECT_EQ(left.RoundLogPower(300), 100);
    EXPECT_EQ(left.RoundLogPower(400), 1000);
    const double step = left.CalcLabelsIncrement(3);
    // The label step is a whole power of the base.
    EXPECT_EQ(step, std::pow(10, std::round(std::log10(step))));

    // A base below 1 grows the step by its inverse and ends.
    left.SetLogarithmicBase(0.5);
    // A base between 0 and 1 still gives a positive step.
    EXPECT_GT(left.CalcLabelsIncrement(3), 0);
}

TEST_F(AxisTest, DateTimeIncrementsClimbTheStepTable)
{
    TAxisChart chart;
    TChartAxis& bottom = *chart.Bottom();
    bottom.SetPixels(0, 400);
    bottom.SetScale(0, 3);
    bottom.SetAxisDateTime(true);
    // Date-time steps come from a table of durations. 3 days with 6-pixel labels give half a day.
    EXPECT_NEAR(bottom.CalcLabelsIncrement(6), 0.5, 1e-12);
    // A label size of 0 gives the smallest step in the table.
    EXPECT_NEAR(bottom.CalcLabelsIncrement(0), 1.0 / 86400000000.0, 1e-20);
    bottom.SetScale(0, 3650);
    EXPECT_EQ(bottom.CalcLabelsIncrement(4), 1460);  // 365 x 2 x 2
}

TEST_F(AxisTest, LabelTextsFollowFormatEventAndMultiLine)
{
    TAxisChart chart;
    TChartAxis& left = *chart.Left();
    // The default format "#,##0.###" groups thousands and keeps three decimals, so 1234.5678
    // becomes "1,234.568".
    EXPECT_EQ(left.LabelValue(1234.5678), "1,234.568");
    left.SetAxisValuesFormat("0.0");
    EXPECT_EQ(left.LabelValue(2), "2.0");
    left.SetAxisDateTime(true);
    // A negative date-time value gives an empty label.
    EXPECT_EQ(left.LabelValue(-1), "");
    left.SetDateTimeFormat("yyyy mm");
    EXPECT_EQ(left.LabelValue(0), "1899 12");
    left.SetLabelsMultiLine(true);
    // Multi-line mode turns spaces into line breaks.
    EXPECT_EQ(left.LabelValue(0), "1899\r12");
    chart.OnGetAxisLabel = TDelegate<void(TChartAxis*, TChartSeries*, int, AnsiString&)>::FromFunction(
        [](TChartAxis*, TChartSeries* series, int index, AnsiString& text) {
            EXPECT_EQ(series, nullptr);
            EXPECT_EQ(index, -1);
            // The event sees no series and index -1 for scale labels. Its changed text is split
            // into lines afterwards as well.
            text = "a " + text;
        });
    EXPECT_EQ(left.LabelValue(0), "a\r1899\r12");
}

TEST_F(AxisTest, SettersRefuseBadValuesWithTheAxisTexts)
{
    TAxisChart chart;
    TChartAxis& left = *chart.Left();
    ExpectAxisException([&] { left.SetDesiredIncrement(-1); }, "Axis increment must be >= 0");
    ExpectAxisException([&] { left.SetLogarithmicBase(1); }, "Axis Logarithmic Base should be <> 1 and > 0");
    ExpectAxisException([&] { left.SetLogarithmicBase(0); }, "Axis Logarithmic Base should be <> 1 and > 0");
    ExpectAxisException([&] { left.SetLabelsSeparation(-1); }, "Labels Separation % must be greater than 0");
    left.SetMinMax(0, 10);
    ExpectAxisException([&] { left.SetMinimum(11); }, "Axis Minimum Value must be <= Maximum");
    ExpectAxisException([&] { left.SetMaximum(-1); }, "Axis Maximum Value must be >= Minimum");
    left.SetMinMax(-5, 10);
    ExpectAxisException([&] { left.SetLogarithmic(true); }, "Logarithmic Axis Min and Max values should be >= 0");
    // A refused setting leaves the property as it was. A minimum of -5 keeps the axis linear.
    EXPECT_FALSE(left.Logarithmic());

    TChartSeries series(nullptr);
    series.SetParentChart(&chart);
    series.YValues()->SetDateTime(true);
    // Y values marked as date-time make the left axis refuse the logarithmic mode.
    ExpectAxisException([&] { left.SetLogarithmic(true); }, "DateTime Axis cannot be Logarithmic");
    series.SetParentChart(nullptr);

    // Each refused value left the earlier setting in place.
    EXPECT_EQ(left.DesiredIncrement(), 0);
    EXPECT_EQ(left.LogarithmicBase(), 10);
    EXPECT_EQ(left.LabelsSeparation(), 10);
}

TEST_F(AxisTest, AutomaticFlagsFollowEachOther)
{
    TAxisChart chart;
    TChartAxis& left = *chart.Left();
    left.SetAutomaticMaximum(false);
    // Automatic is true only while both the minimum and the maximum are automatic.
    EXPECT_FALSE(left.Automatic());
    left.SetAutomaticMaximum(true);
    EXPECT_TRUE(left.Automatic());
    // Turning Automatic off clears both flags. Turning them on again one at a time restores it
    // only when both are set.
    left.SetAutomatic(false);
    EXPECT_FALSE(left.AutomaticMinimum());
    EXPECT_FALSE(left.AutomaticMaximum());
    left.SetAutomaticMinimum(true);
    EXPECT_FALSE(left.Automatic());
    left.SetAutomaticMaximum(true);
    EXPECT_TRUE(left.Automatic());
}

TEST_F(AxisTest, SeriesResolveTheirAxesAndForgetAFreedCustomAxis)
{
    TAxisChart chart;
    TChartSeries series(nullptr);
    series.SetParentChart(&chart);
    series.SetHorizAxis(aTopAxis);
    series.SetVertAxis(aRightAxis);
    EXPECT_EQ(series.GetHorizAxis(), chart.AxesList().Top());
    EXPECT_EQ(series.GetVertAxis(), chart.AxesList().Right());
    EXPECT_TRUE(series.AssociatedToAxis(chart.AxesList().Top()));
    EXPECT_FALSE(series.AssociatedToAxis(chart.Bottom()));
    // ValueListOfAxis returns the Y values for the series' vertical axis, and nullptr for an axis
    // the series does not use.
    EXPECT_EQ(series.ValueListOfAxis(chart.AxesList().Right()), series.YValues());
    EXPECT_EQ(series.ValueListOfAxis(chart.Left()), nullptr);
    // aBothHorizAxis ties the series to both the top and the bottom axis.
    series.SetHorizAxis(aBothHorizAxis);
    EXPECT_TRUE(series.AssociatedToAxis(chart.Bottom()));

    auto* custom = new TChartAxis(&chart);
    series.SetCustomVertAxis(custom);
    EXPECT_EQ(series.VertAxis(), aCustomVertAxis);
    EXPECT_EQ(series.GetVertAxis(), custom);
    // Deleting the custom axis clears it from the series, which falls back to the left axis.
    delete custom;
    EXPECT_EQ(series.CustomVertAxis(), nullptr);
    EXPECT_EQ(series.VertAxis(), aLeftAxis);
    EXPECT_EQ(series.GetVertAxis(), chart.Left());
    series.SetParentChart(nullptr);
    // A detached series resolves no axis.
    EXPECT_EQ(series.GetVertAxis(), nullptr);
}

TEST_F(AxisTest, PublishedPropertiesAreStoredOnlyAwayFromTheirDefaults)
{
    TAxisChart chart;
    TChartAxis& left = *chart.Left();
    auto stored = [&left](const char* name) {
        const TPropInfo* prop = GetPropInfo(&left, name);
        EXPECT_NE(prop, nullptr) << name;
        return prop != nullptr && IsStoredProp(&left, *prop);
    };
    // Each of these properties is left unstored while it keeps its default.
    for (const char* name : {"Maximum", "Minimum", "Horizontal", "OtherSide", "ZPosition", "AxisValuesFormat"}) {
        EXPECT_FALSE(stored(name)) << name;
    }
    left.SetMinMax(1, 2);
    EXPECT_TRUE(stored("Maximum"));
    EXPECT_TRUE(stored("Minimum"));
    left.SetZPosition(0);
    // A ZPosition of 0 is stored as 0.01 and still counts as unstored.
    EXPECT_EQ(left.ZPosition(), 0.01);
    EXPECT_FALSE(stored("ZPosition"));
    left.SetZPosition(50);
    EXPECT_TRUE(stored("ZPosition"));
    left.SetAxisValuesFormat("0.00");
    EXPECT_TRUE(stored("AxisValuesFormat"));

    TChartAxis& right = *chart.AxesList().Right();
    // 100 is the default for this other-side axis, so it is not stored.
    right.SetZPosition(100);
    const TPropInfo* z = GetPropInfo(&right, "ZPosition");
    ASSERT_NE(z, nullptr);
    EXPECT_FALSE(IsStoredProp(&right, *z));

    auto* custom = new TChartAxis(&chart);
    const TPropInfo* horizontal = GetPropInfo(custom, "Horizontal");
    ASSERT_NE(horizontal, nullptr);
    // A custom axis stores Horizontal even at its default.
    EXPECT_TRUE(IsStoredProp(custom, *horizontal));
}

TEST_F(AxisTest, ExtremeScalesEndTheirLoopsAndStayInsideThePixelLimit)
{
    TAxisChart chart;
    TChartAxis& bottom = *chart.Bottom();
    bottom.SetPixels(0, 400);
    // A subnormal range: the 1-2-5 rule cannot grow such a step by itself.
    bottom.SetScale(0, 5e-310);
    // Even for a subnormal range or an infinite one, the step search ends with a positive step.
    EXPECT_GT(bottom.CalcLabelsIncrement(27), 0);
    bottom.SetScale(0, INFINITY);
    EXPECT_GT(bottom.CalcLabelsIncrement(27), 0);

    // A decade of a scale a millionth wide spans billions of pixels.
    TChartAxis& left = *chart.Left();
    Layout(left, 1, 10);
    left.SetLogarithmic(true);
    left.SetScale(1, 1.000001);
    // Value 10 lies a whole decade past a maximum that is only a millionth above 1, which would be
    // billions of pixels. Both axes clamp it: to -67108863 on the upward-growing left axis and to
    // +67108863 on the bottom axis.
    EXPECT_EQ(left.CalcPosValue(10), -67108863);
    bottom.SetLogarithmic(true);
    bottom.SetScale(1, 1.000001);
    EXPECT_EQ(bottom.CalcPosValue(10), 67108863);
}
