// The standard series kinds (see Series.h).
//
// Contents
//   1. Shared helpers and published settings
//   2. Bar series base: slots, size, origins, stacking, drawing services
//   3. Vertical bars
//   4. Horizontal bars
//   5. Line family base (TCustomLineSeries, TCustomSeries)
//   6. Line, point and area series, fast line
//   6b. Circled series and pie
//   6c. Galleries
//   7. Unit routines
//   8. Legend symbols and registration
#include "chart/Series.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "chart/Chart.h"
#include "chart/engine/Callout.h"
#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeCanvas.h"
#include "chart/engine/TeeProcs.h"
#include "chart/engine/Teeconst.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Numeric.h"
#include "platform/rtl/Random.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Screen.h"
#include "platform/win/User.h"

// ===== 1. Shared helpers and published settings ==============================

namespace {

// Pixels from doubles: nearest, halves to even; saturated to 32 bits, and
// a value that is not a number gives 0.
int Nearest(double value)
{
    return RoundToInt(value);
}

// A slice's share of a pie: the size of its value, nothing for a value
// that is not a finite number.
double SliceValue(double value)
{
    // Negative values take a slice the size of their magnitude, so -30 and 30 weigh the same; an
    // infinity or NaN counts 0, which keeps one bad value from making a pie's whole total infinite
    // or NaN.
    const double size = std::fabs(value);
    return std::isfinite(size) ? size : 0.0;
}

// The position of the series in its chart's list, -1 without a chart.
int IndexInChart(const TChartSeries* series)
{
    TCustomAxisPanel* chart = series->ParentChart();
    // IndexOf takes a non-const pointer, hence the cast; the list is only searched. For
    // self-stacked bars this index is the X (or Y) position of the series' single column.
    return chart != nullptr ? chart->SeriesList().IndexOf(const_cast<TChartSeries*>(series)) : -1;
}

// The settings every series kind publishes.
template <class T>
void PublishSeriesCommon(TPublisher<T>& p)
{
    // Shared by every kind's Publish as its first call; the template parameter lets one list bind
    // to TPublisher<TBarSeries>, TPublisher<TPieSeries> and the rest, each entry naming a
    // published property with its getter and setter.
    p.Property("ColorEachPoint", &TChartSeries::ColorEachPoint, &TChartSeries::SetColorEachPoint).Default(false);
    p.Property("ColorSource", &TChartSeries::ColorSource, &TChartSeries::SetColorSource);
    p.Cursor("Cursor", &TChartSeries::Cursor, &TChartSeries::SetCursor).Default(0);
    p.Property("Depth", &TChartSeries::Depth, &TChartSeries::SetDepth).Default(-1);
    p.Property("HorizAxis", &TChartSeries::HorizAxis, &TChartSeries::SetHorizAxis).Default(aBottomAxis);
    p.Property("Marks", &TChartSeries::Marks, &TChartSeries::SetMarks);
    // PercentFormat, SeriesColor and ValueFormat are given a stored-test rather than a default
    // value.
    p.Property("PercentFormat", &TChartSeries::PercentFormat, &TChartSeries::SetPercentFormat)
        .Stored(&TChartSeries::IsPercentFormatStored);
    p.Color("SeriesColor", &TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor)
        .Stored(&TChartSeries::IsColorStored);
    p.Property("ValueFormat", &TChartSeries::ValueFormat, &TChartSeries::SetValueFormat)
        .Stored(&TChartSeries::IsValueFormatStored);
    p.Property("VertAxis", &TChartSeries::VertAxis, &TChartSeries::SetVertAxis).Default(aLeftAxis);
    p.Property("XLabelsSource", &TChartSeries::XLabelsSource, &TChartSeries::SetLabelsSource);
}

// Kept apart from the common list because not every kind publishes both lists: the pie publishes
// only XValues.
template <class T>
void PublishValueLists(TPublisher<T>& p)
{
    p.Property("XValues", &TChartSeries::XValues);
    p.Property("YValues", &TChartSeries::YValues);
}

// These are the three styles that DrawBar draws as a cube in 3D and as a plain rectangle in 2D, so
// tick lines, depth tick lines and smooth shadows treat them alike.
bool IsSolidOrRectangle(TBarStyle style)
{
    return style == bsRectangle || style == bsRectGradient || style == bsBevel;
}

}  // namespace

const TTypeInfo& EnumTypeInfo(TBarStyle)
{
    // The names are positional: they follow TBarStyle's order, so a new style needs its name added
    // at the same place in this list.
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TBarStyle", {"bsRectangle", "bsPyramid", "bsInvPyramid", "bsCilinder", "bsEllipse", "bsArrow",
                      "bsRectGradient", "bsCone", "bsBevel", "bsSlantCube", "bsDiamond", "bsInvArrow", "bsInvCone"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TMultiBar)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TMultiBar", {"mbNone", "mbSide", "mbStacked", "mbStacked100", "mbSideAll", "mbSelfStack"});
    return info;
}

// ===== 2. Bar series base ====================================================

TBarSeriesGradient::TBarSeriesGradient(const TNotifyEvent& onChange) : TCustomTeeGradient(onChange) {}

void TBarSeriesGradient::Publish(TPublisher<TBarSeriesGradient>& p)
{
    // SubGradient is stored only when one already exists, which is tested through
    // SubGradientIfAny, so writing an untouched gradient does not add one.
    p.Property("Relative", &TBarSeriesGradient::Relative, &TBarSeriesGradient::SetRelative).Default(false);
    p.Property("SubGradient", &TBarSeriesGradient::SubGradient, &TBarSeriesGradient::SetSubGradient)
        .Stored([](TBarSeriesGradient* g) { return g->SubGradientIfAny() != nullptr; });
    p.Property("Visible", &TBarSeriesGradient::Visible, &TBarSeriesGradient::SetVisible).Default(true);
}

void TBarSeriesGradient::Assign(TPersistent* source)
{
    // Relative is this class's only own setting; a source of another gradient class passes
    // straight to the base Assign, which copies the shared part.
    if (auto* gradient = dynamic_cast<TBarSeriesGradient*>(source)) {
        relative_ = gradient->relative_;
    }
    inherited::Assign(source);
}

void TBarSeriesGradient::SetRelative(bool value)
{
    // The value is compared first, so Changed, and with it a repaint through the owner's change
    // callback, fires only on a real change; the other setters in this file follow the same rule.
    if (relative_ != value) {
        relative_ = value;
        Changed();
    }
}

TCustomBarSeries::TCustomBarSeries(TComponent* owner) : TChartSeries(owner)
{
    // A single callback bound to CanvasChanged is shared by the gradient, the tick-line pen and
    // the shadow, so editing any of them repaints the series.
    const TNotifyEvent changed = TNotifyEvent::Bind<&TCustomBarSeries::CanvasChanged>(this);
    gradient_ = std::make_unique<TBarSeriesGradient>(changed);
    gradient_->SetVisible(true);
    // Marks start visible with a 20-pixel callout, and the Default fields are set to the same
    // values so that the live settings and their defaults begin equal.
    Marks()->SetVisible(true);
    Marks()->DefaultVisible = true;
    Marks()->Callout()->SetLength(20);
    Marks()->Callout()->DefaultLength = 20;
    tickLines_ = std::make_unique<TChartHiddenPen>(changed);
    shadow_ = std::make_unique<TTeeShadow>(changed);
    // The shadow keeps its current size and takes a fixed start colour.
    shadow_->InitValues(0x808080, shadow_->Size());
}

TCustomBarSeries::~TCustomBarSeries() = default;

void TCustomBarSeries::Publish(TPublisher<TCustomBarSeries>& p)
{
    p.Property("AutoBarSize", &TCustomBarSeries::AutoBarSize, &TCustomBarSeries::SetAutoBarSize).Default(false);
    p.Property("AutoMarkPosition", &TCustomBarSeries::AutoMarkPosition, &TCustomBarSeries::SetAutoMarkPosition)
        .Default(true);
    p.Property("BarBrush", &TCustomBarSeries::BarBrush, &TCustomBarSeries::SetBarBrush);
    p.Property("BarPen", &TCustomBarSeries::BarPen, &TCustomBarSeries::SetBarPen);
    p.Property("BarStyle", &TCustomBarSeries::BarStyle, &TCustomBarSeries::SetBarStyle).Default(bsRectangle);
    p.Property("BarWidthPercent", &TCustomBarSeries::BarWidthPercent, &TCustomBarSeries::SetBarWidthPercent)
        .Default(70);
    p.Property("BevelSize", &TCustomBarSeries::BevelSize, &TCustomBarSeries::SetBevelSize).Default(1);
    p.Property("Dark3D", &TCustomBarSeries::Dark3D, &TCustomBarSeries::SetDark3D).Default(true);
    p.Property("DarkPen", &TCustomBarSeries::DarkPen, &TCustomBarSeries::SetDarkPen).Default(0);
    p.Property("DepthPercent", &TCustomBarSeries::DepthPercent, &TCustomBarSeries::SetDepthPercent).Default(100);
    p.Property("Gradient", &TCustomBarSeries::Gradient, &TCustomBarSeries::SetGradient);
    p.Property("MultiBar", &TCustomBarSeries::MultiBar, &TCustomBarSeries::SetMultiBar).Default(mbSide);
    p.Property("OffsetPercent", &TCustomBarSeries::OffsetPercent, &TCustomBarSeries::SetOffsetPercent).Default(0);
    p.Property("Shadow", &TCustomBarSeries::Shadow, &TCustomBarSeries::SetShadow);
    p.Property("SideMargins", &TCustomBarSeries::SideMargins, &TCustomBarSeries::SetSideMargins).Default(true);
    p.Property("StackGroup", &TCustomBarSeries::StackGroup, &TCustomBarSeries::SetStackGroup).Default(0);
    p.Property("TickLines", &TCustomBarSeries::TickLines, &TCustomBarSeries::SetTickLines);
    p.Property("UseYOrigin", &TCustomBarSeries::UseYOrigin, &TCustomBarSeries::SetUseYOrigin).Default(true);
    p.Property("YOrigin", &TCustomBarSeries::YOrigin, &TCustomBarSeries::SetYOrigin).Default(0.0);
}

void TCustomBarSeries::Assign(TPersistent* source)
{
    // Fields are copied directly rather than through their setters, so no per-field Repaint or
    // SetOtherBars pass runs; owned objects go through their own Assign, so this series keeps its
    // own instances. A source that is not a bar series copies only the base part.
    if (auto* bar = dynamic_cast<TCustomBarSeries*>(source)) {
        autoMarkPosition_ = bar->autoMarkPosition_;
        barWidthPercent_ = bar->barWidthPercent_;
        barStyle_ = bar->barStyle_;
        bevelSize_ = bar->bevelSize_;
        customBarSize_ = bar->customBarSize_;
        dark3D_ = bar->dark3D_;
        darkPen_ = bar->darkPen_;
        depthPercent_ = bar->depthPercent_;
        gradient_->Assign(bar->gradient_.get());
        multiBar_ = bar->multiBar_;
        offsetPercent_ = bar->offsetPercent_;
        yOrigin_ = bar->yOrigin_;
        shadow_->Assign(bar->shadow_.get());
        sideMargins_ = bar->sideMargins_;
        stackGroup_ = bar->stackGroup_;
        tickLines_->Assign(bar->tickLines_.get());
        transparency_ = bar->transparency_;
        useYOrigin_ = bar->useYOrigin_;
    }
    inherited::Assign(source);
}

void TCustomBarSeries::SetBarStyle(TBarStyle value)
{
    if (barStyle_ != value) {
        barStyle_ = value;
        // The style affects only drawing, so unlike MultiBar and SideMargins it is not pushed to
        // the other bars.
        Repaint();
    }
}

void TCustomBarSeries::SetMultiBar(TMultiBar value)
{
    if (multiBar_ != value) {
        multiBar_ = value;
        // MultiBar is shared by all bars of the same class on a chart: SetOtherBars(true) writes
        // this value, along with SideMargins, into every one of them, this series included, before
        // the repaint.
        SetOtherBars(true);
        Repaint();
    }
}

void TCustomBarSeries::SetSideMargins(bool value)
{
    if (sideMargins_ != value) {
        sideMargins_ = value;
        // Side margins are shared across the group in the same way as MultiBar.
        SetOtherBars(true);
        Repaint();
    }
}

void TCustomBarSeries::SetParentChart(TCustomAxisPanel* chart)
{
    inherited::SetParentChart(chart);
    if (chart != nullptr) {
        // On joining a chart the series adopts the grouping of the first other bar of its class
        // already there, so adding a bar does not restyle the group; with no such bar it keeps its
        // own settings.
        SetOtherBars(false);
    }
}

void TCustomBarSeries::SetOtherBars(bool setOthers)
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        if (setOthers) {
            // Self-stacked bars put every point in one column, so they switch off the
            // visible-range-only limit, and CalcFirstLastVisibleIndex keeps all their points;
            // every other mode turns the limit on.
            SetVisibleRangeOnly(multiBar_ != mbSelfStack);
        }
        return;
    }
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        TChartSeries* series = chart->Series(t);
        // Series that SameClass rejects keep their own settings and are not counted.
        if (!SameClass(series)) {
            continue;
        }
        auto* bar = static_cast<TCustomBarSeries*>(series);
        if (setOthers) {
            bar->multiBar_ = multiBar_;
            bar->sideMargins_ = sideMargins_;
            bar->SetVisibleRangeOnly(multiBar_ != mbSelfStack);
        } else if (bar != this) {
            multiBar_ = bar->multiBar_;
            sideMargins_ = bar->sideMargins_;
            return;
        }
    }
}

// Recomputes each frame the layout that CalcBarSize, BarMargin and the CalcXPos/CalcYPos overrides
// read: barOrder_ (this series' 1-based slot), barSlotCount_ (slots per category), pointsBefore_
// (points of counted series listed before this one) and maxBarPoints_ (categories sharing the axis
// length). For side bars A, B, C seen from B: A makes one slot and moves the order to 2, B makes
// two slots, C three, so B is slot 2 of 3 and pointsBefore_ is A's count.
void TCustomBarSeries::DoBeforeDrawChart()
{
    inherited::DoBeforeDrawChart();
    barOrder_ = 1;
    pointsBefore_ = 0;
    barSlotCount_ = 0;
    // -1 marks that no counted series has been seen yet. With no chart the values stay 1, 0, 0 and
    // -1, which CalcBarSize turns into a zero bar size.
    maxBarPoints_ = -1;
    std::vector<int> stackGroups;
    bool selfSeen = false;
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        TChartSeries* series = chart->Series(t);
        if (!Counts(series)) {
            continue;
        }
        if (series == this) {
            selfSeen = true;
        }
        const int count = series->Count();
        // The category count is the largest point count, plus one with side margins so half a slot
        // stays free at each end; the extra one is added only when a count becomes the new
        // largest. Counts 5 then 7 give 6 and then 8.
        if (maxBarPoints_ == -1 || maxBarPoints_ < count) {
            maxBarPoints_ = count;
            if (sideMargins_ && count > 0) {
                ++maxBarPoints_;
            }
        }
        // The switch reads this series' own mode for every counted series, relying on SetOtherBars
        // having given the whole group one mode. Side modes add a slot per series, stacked modes
        // add one per distinct StackGroup, and the other modes keep a single slot.
        switch (multiBar_) {
        case mbNone:
        case mbSelfStack: barSlotCount_ = 1; break;
        case mbSide:
        case mbSideAll:
            ++barSlotCount_;
            if (!selfSeen) {
                ++barOrder_;
            }
            break;
        case mbStacked:
        case mbStacked100: {
            // The cast assumes that every series Counts accepts is a bar series.
            const int group = static_cast<TCustomBarSeries*>(series)->stackGroup_;
            if (std::find(stackGroups.begin(), stackGroups.end(), group) == stackGroups.end()) {
                stackGroups.push_back(group);
                ++barSlotCount_;
                if (!selfSeen) {
                    ++barOrder_;
                }
            }
            break;
        }
        }
        // Points of series listed before this one are summed for mbSideAll, which lays every
        // series' points end to end along one axis.
        if (!selfSeen) {
            pointsBefore_ += count;
        }
    }
    // In stacked modes the slot is the position of this series' group among the groups in
    // first-seen order, replacing the count above: groups seen as 5 then 2 give a group-2 series
    // slot 2. In side modes the list is empty, so the counted order stands.
    if (auto it = std::find(stackGroups.begin(), stackGroups.end(), stackGroup_); it != stackGroups.end()) {
        barOrder_ = static_cast<int>(it - stackGroups.begin()) + 1;
    }
    // Paging fixes the category count to the points per page; self-stacked bars fall back to the
    // slot count (1) when the chart does not page.
    const int perPage = chart->MaxPointsPerPage();
    if (multiBar_ == mbSelfStack) {
        maxBarPoints_ = perPage != 0 ? perPage : barSlotCount_;
    } else if (perPage > 0) {
        maxBarPoints_ = perPage;
    }
}

void TCustomBarSeries::CalcBarSize()
{
    // A custom size skips both the share calculation and the even-size rounding.
    if (customBarSize_ != 0) {
        barSize_ = customBarSize_;
        return;
    }
    // The size is measured along the category axis: the horizontal one for vertical bars, where Y
    // is mandatory.
    TChartAxis* axis = YMandatory() ? GetHorizAxis() : GetVertAxis();
    // No slot (no active series of the class counted) leaves no room to share.
    if (maxBarPoints_ <= 0 || barSlotCount_ <= 0 || axis == nullptr) {
        barSize_ = 0;
        return;
    }
    // Auto size divides the axis length by its value range plus 2, so bars follow zooming: 600
    // pixels over 0..4 gives 100. Otherwise the integer share per category is used: 700 pixels
    // over 7 categories gives 100.
    const int length = axis->AxisSizePixels();
    const double space = autoBarSize_ ? std::nearbyint(length / (2.0 + axis->Maximum() - axis->Minimum()))
                                      : static_cast<double>(length / maxBarPoints_);
    // Limited to the largest pixel: the percentage may come from a stream.
    barSize_ = TeeClampPixel(Round(barWidthPercent_ * 0.01 * space)) / barSlotCount_;
    // The width percent takes its share of the space, and the result is split among the slots: 100
    // at 70% over 2 slots gives 35. An odd size is bumped to even, here 36, so the halves taken
    // elsewhere with barSize_ / 2 lose nothing.
    if (barSize_ > 0 && barSize_ % 2 == 1) {
        ++barSize_;
    }
}

int TCustomBarSeries::BarMargin() const
{
    // Side-all bars stand one per point, so the margin is one bar. Other modes reserve a whole
    // category's slots, computed in 64 bits and saturated: 36 × 3 slots gives 108. Without side
    // margins half of that is kept, 54.
    int result = multiBar_ == mbSideAll ? barSize_ : SaturateToInt32(std::int64_t{barSize_} * barSlotCount_);
    if (!sideMargins_) {
        result /= 2;
    }
    return result;
}

void TCustomBarSeries::InternalApplyBarMargin(int& a, int& b)
{
    // The size is recalculated first, so the margins match the current axis length; both sides get
    // the same margin, saturated rather than wrapping.
    CalcBarSize();
    const int margin = BarMargin();
    a = SaturateToInt32(std::int64_t{a} + margin);
    b = SaturateToInt32(std::int64_t{b} + margin);
}

int TCustomBarSeries::ApplyBarOffset(int position) const
{
    // Worked in doubles and 64 bits, limited to the largest pixel: the
    // percentage may come from a stream.
    if (offsetPercent_ == 0) {
        return position;
    }
    // OffsetPercent shifts the bar by a share of its own width: 25% of a 36-pixel bar moves it 9
    // pixels, and negative percentages move it the other way.
    return TeeClampPixel(std::int64_t{position} + Round(static_cast<double>(offsetPercent_) * barSize_ * 0.01));
}

double TCustomBarSeries::PointOrigin(int valueIndex, bool sumAll) const
{
    // Gives where a point's bar starts on the value axis. Stacked modes add the values of counted
    // series in the same StackGroup listed before this one, taking only those on the same side of
    // zero as this point's value, so positives pile up from zero and negatives down from it: with
    // 3 and -2 before it, a value of 4 starts at 3 and a value of -1 at -2. sumAll takes every
    // series, this one included, which gives the column total used for percentages.
    switch (multiBar_) {
    case mbStacked:
    case mbStacked100: {
        const double value = MandatoryValueList()->Value(valueIndex);
        double result = 0;
        TCustomAxisPanel* chart = ParentChart();
        if (chart == nullptr) {
            return 0;
        }
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            TChartSeries* series = chart->Series(t);
            if (!sumAll && series == this) {
                break;
            }
            if (!Counts(series) || series->Count() <= valueIndex ||
                static_cast<TCustomBarSeries*>(series)->stackGroup_ != stackGroup_) {
                continue;
            }
            const double origin = series->GetOriginValue(valueIndex);
            // A value of 0 counts as positive here, and origins of exactly 0 add nothing either
            // way.
            if (value >= 0 ? origin > 0 : origin < 0) {
                result += origin;
            }
        }
        return result;
    }
    // Self-stacked bars pile up one series' own points: point 2 starts at the sum of points 0 and
    // 1.
    case mbSelfStack: {
        double result = 0;
        for (int t = 0; t < valueIndex; ++t) {
            result += MandatoryValueList()->Value(t);
        }
        return result;
    }
    // Side and unstacked bars start at YOrigin; InternalGetOriginPos decides whether that value is
    // used.
    default: return yOrigin_;
    }
}

int TCustomBarSeries::InternalGetOriginPos(int valueIndex, int defaultOrigin) const
{
    const double origin = PointOrigin(valueIndex, false);
    switch (multiBar_) {
    case mbStacked:
    case mbSelfStack: return CalcPosValue(origin);
    case mbStacked100: {
        // The start becomes a percentage of the column total: 3 under a total of 5 starts at 60. A
        // zero total gives pixel 0 rather than dividing by zero.
        const double total = PointOrigin(valueIndex, true);
        return total == 0 ? 0 : CalcPosValue(origin * 100 / total);
    }
    // Without UseYOrigin the caller's axis edge is the base: the vertical axis' end pixel for
    // TBarSeries, the horizontal axis' start pixel for THorizBarSeries.
    default: return useYOrigin_ ? CalcPosValue(origin) : defaultOrigin;
    }
}

// Gives the upper value extreme for axis scaling. Percent stacks always span 0..100, self-stacked
// bars reach the total of their points, and stacked bars reach their highest stacked top, start
// plus value. YOrigin is then included so the bars' base stays in range.
double TCustomBarSeries::MaxMandatoryValue(double value)
{
    if (multiBar_ == mbStacked100) {
        return 100;
    }
    double result = value;
    if (multiBar_ == mbSelfStack) {
        result = MandatoryValueList()->Total();
    } else if (multiBar_ == mbStacked) {
        for (int t = 0; t < Count(); ++t) {
            result = std::max(result, PointOrigin(t, false) + MandatoryValueList()->Value(t));
        }
    }
    if (useYOrigin_ && result < yOrigin_) {
        result = yOrigin_;
    }
    return result;
}

// The lower extreme mirrors MaxMandatoryValue: it takes the lowest stacked top, then YOrigin when
// that lies below.
double TCustomBarSeries::MinMandatoryValue(double value)
{
    if (multiBar_ == mbStacked100) {
        return 0;
    }
    double result = value;
    if (multiBar_ == mbStacked || multiBar_ == mbSelfStack) {
        for (int t = 0; t < Count(); ++t) {
            result = std::min(result, PointOrigin(t, false) + MandatoryValueList()->Value(t));
        }
    }
    if (useYOrigin_ && yOrigin_ < result) {
        result = yOrigin_;
    }
    return result;
}

void TCustomBarSeries::CalcFirstLastVisibleIndex()
{
    // Self-stacked bars always show every point; an empty series gets -1 at both ends, since
    // Count() - 1 is then -1.
    if (multiBar_ == mbSelfStack) {
        SetVisibleIndexes(Count() > 0 ? 0 : -1, Count() - 1);
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    // With one point per page the 1-based page number picks the single visible point: page 3 shows
    // index 2, and a page past the last point shows none.
    if (chart != nullptr && chart->MaxPointsPerPage() == 1) {
        const int index = chart->Page() - 1;
        const int visible = index < Count() ? index : -1;
        SetVisibleIndexes(visible, visible);
        return;
    }
    inherited::CalcFirstLastVisibleIndex();
}

void TCustomBarSeries::CalcZOrder()
{
    TCustomAxisPanel* chart = ParentChart();
    // Grouped bars take the depth plane of the first counted series listed before them, so
    // side-by-side and stacked bars stand at one depth. The first of the group, and any series in
    // mbNone, gets its plane from the base.
    if (multiBar_ != mbNone && chart != nullptr) {
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            TChartSeries* series = chart->Series(t);
            if (series == this) {
                break;
            }
            if (Counts(series)) {
                SetInternalZOrder(series->GetZOrder());
                return;
            }
        }
    }
    inherited::CalcZOrder();
}

void TCustomBarSeries::CalcDepthPositions()
{
    inherited::CalcDepthPositions();
    if (depthPercent_ != 0) {
        // DepthPercent trims the depth equally at front and back: a 40-pixel range at 50% gives d
        // = 40 × 50 × 0.005 = 10, so the bar spans StartZ + 10 to EndZ - 10.
        const int d = Nearest((EndZ() - StartZ()) * (100 - depthPercent_) * 0.005);
        SetZRange(StartZ() + d, EndZ() - d);
    }
}

void TCustomBarSeries::DrawValue(int valueIndex)
{
    // The point colour is kept in normalBarColor_, which DrawBar, DrawBevel and CalcGradientColor
    // read; clNone marks a point that is not drawn.
    inherited::DrawValue(valueIndex);
    const TColor pointColor = GetValueColor(valueIndex);
    normalBarColor_ = pointColor;
    if (pointColor == clNone) {
        return;
    }
    CalcBarBounds(valueIndex);
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    // DrawBar receives the bar's extent along the value axis in ascending order, whichever way the
    // bar runs.
    auto drawBar = [this, valueIndex]() {
        if (YMandatory()) {
            DrawBar(valueIndex, std::min(barBounds_.top, barBounds_.bottom),
                    std::max(barBounds_.top, barBounds_.bottom));
        } else {
            DrawBar(valueIndex, std::min(barBounds_.left, barBounds_.right),
                    std::max(barBounds_.left, barBounds_.right));
        }
    };
    // A visible shadow is drawn first, under the bar. Bounds, bar colour and pen colour are
    // switched to the shadow, then all three are restored before the bar itself is drawn.
    if (shadow_->Visible() && shadow_->Size() != 0) {
        const TColor savedPenColor = BarPen()->Color();
        normalBarColor_ = shadow_->Color();
        BarPen()->SetColor(shadow_->Color());
        const TRect savedBounds = barBounds_;
        // The bar shifts across the category axis by the full shadow offset, while along the value
        // axis only one edge moves, chosen by which way the bar runs.
        if (YMandatory()) {
            barBounds_.left += shadow_->HorizSize();
            barBounds_.right += shadow_->HorizSize();
            if (barBounds_.bottom > barBounds_.top) {
                barBounds_.top += shadow_->VertSize();
            } else {
                barBounds_.bottom -= shadow_->VertSize();
            }
        } else {
            barBounds_.top += shadow_->VertSize();
            barBounds_.bottom += shadow_->VertSize();
            if (barBounds_.right > barBounds_.left) {
                barBounds_.right += shadow_->HorizSize();
            } else {
                barBounds_.left -= shadow_->HorizSize();
            }
        }
        // Smooth shadows for the rectangle-like styles are filled as a shape: the plain rectangle
        // in 2D, its projected front face in orthogonal 3D, and its four projected corners
        // otherwise. Other styles draw the bar itself again in the shadow colour, blended when the
        // shadow is transparent.
        if (shadow_->Smooth() && IsSolidOrRectangle(GetBarStyle(valueIndex))) {
            if (!chart->View3D()) {
                shadow_->Draw(canvas, barBounds_);
            } else if (chart->View3DOptions()->Orthogonal()) {
                shadow_->Draw(canvas, canvas->CalcRect3D(barBounds_, StartZ()));
            } else {
                TPoint corners[4];
                canvas->FourPointsFromRect(barBounds_, StartZ(), corners);
                shadow_->Draw(canvas, std::span<const TPoint>(corners, 4));
            }
        } else {
            TTeeBlend* blend = shadow_->Transparency() >= 1 ? CreateBlend(shadow_->Transparency()) : nullptr;
            drawBar();
            if (blend != nullptr) {
                canvas->EndBlending(blend);
            }
        }
        barBounds_ = savedBounds;
        normalBarColor_ = pointColor;
        BarPen()->SetColor(savedPenColor);
    }
    // A transparency of 1 or more wraps the bar in a blend, which must be ended after drawing; 0
    // draws opaque with no blend.
    TTeeBlend* blend = transparency_ >= 1 ? CreateBlend(transparency_) : nullptr;
    drawBar();
    if (blend != nullptr) {
        canvas->EndBlending(blend);
    }
}

// In 3D the blended area is the union of the front and back faces' screen rectangles, so the whole
// cube is covered; in 2D it is the bar itself.
TTeeBlend* TCustomBarSeries::CreateBlend(TTeeTransparency transparency)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    TRect area = barBounds_;
    if (chart->View3D()) {
        const TRect front = OrientRectangle(canvas->CalcRect3D(barBounds_, StartZ()));
        const TRect back = OrientRectangle(canvas->CalcRect3D(barBounds_, EndZ()));
        UnionRect(&area, &front, &back);
    }
    return canvas->BeginBlending(area, transparency);
}

TBarStyle TCustomBarSeries::GetBarStyle(int valueIndex)
{
    TBarStyle style = barStyle_;
    // An OnGetBarStyle handler may replace the style per point; DrawValue and DrawBar both read
    // the style through here.
    if (OnGetBarStyle.Assigned()) {
        OnGetBarStyle(this, valueIndex, style);
    }
    return style;
}

void TCustomBarSeries::PrepareBarPen(int valueIndex)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    // DarkPen outlines each bar with a darkened copy of its point colour, darkened by 255 minus
    // the setting: a setting of 130 gives 125. Index -1, used for a whole series, always takes the
    // plain bar pen.
    if (darkPen_ >= 1 && valueIndex != -1) {
        canvas->AssignVisiblePenColor(BarPen(), ApplyDark(GetValueColor(valueIndex), 255 - darkPen_));
    } else {
        canvas->AssignVisiblePen(BarPen());
    }
}

void TCustomBarSeries::SetPenBrushBar(TColor barColor, int valueIndex)
{
    PrepareBarPen(valueIndex);
    // The pattern's background is the brush's own colour unless that is clTeeColor, in which case
    // the chart's colour is used.
    const TColor back = BarBrush()->Color() != clTeeColor ? BarBrush()->Color() : ParentChart()->Color();
    ParentChart()->SetBrushCanvas(barColor, BarBrush(), back);
}

void TCustomBarSeries::BarRectangle(TColor, int left, int top, int right, int bottom)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    // With a solid brush, bars too thin to show their fill are drawn in the fill colour. A bar of
    // zero width or height becomes a line, and one thinner than the pen becomes an outline only,
    // with the brush cleared so the pen alone forms it.
    if (canvas->Brush()->Style() == bsSolid) {
        auto penInBrushColor = [canvas]() {
            canvas->Pen()->SetColor(canvas->Brush()->Color());
            if (canvas->Pen()->Style() == psClear) {
                canvas->Pen()->SetStyle(psSolid);
            }
        };
        if (left == right || top == bottom) {
            penInBrushColor();
            canvas->Line(left, top, right, bottom);
        } else if (std::abs(right - left) < canvas->Pen()->Width() || std::abs(bottom - top) < canvas->Pen()->Width()) {
            penInBrushColor();
            canvas->Brush()->SetStyle(bsClear);
        }
    }
    canvas->Rectangle(left, top, right, bottom);
}

void TCustomBarSeries::CalcGradientColor(int valueIndex)
{
    // Plain gradients end at the bar colour. Relative gradients end between the start colour and
    // the bar colour, channel by channel, according to where the value lies between the lowest
    // value (or YOrigin) and the highest: with lo 0, hi 100 and value 25 the factor is 0.25, so a
    // channel going from 0 to 200 ends at 50.
    if (!gradient_->Relative()) {
        gradient_->SetEndColor(normalBarColor_);
        return;
    }
    TChartValueList* values = MandatoryValueList();
    const double lo = useYOrigin_ ? yOrigin_ : values->MinValue();
    const double hi = values->MaxValue();
    // Equal extremes give every bar the full bar colour.
    const double factor = hi == lo ? 1.0 : (values->Value(valueIndex) - lo) / (hi - lo);
    const auto start = static_cast<TColor>(ColorToRGB(gradient_->StartColor()));
    const auto bar = static_cast<TColor>(ColorToRGB(normalBarColor_));
    auto channel = [factor](int shift, TColor from, TColor to) {
        const int a = static_cast<int>((from >> shift) & 0xFF);
        const int b = static_cast<int>((to >> shift) & 0xFF);
        // Values below YOrigin give a negative factor, and the clamp keeps each channel within
        // 0..255.
        return static_cast<TColor>(std::clamp(a + Nearest((b - a) * factor), 0, 255)) << shift;
    };
    gradient_->SetEndColor(channel(0, start, bar) | channel(8, start, bar) | channel(16, start, bar));
}

void TCustomBarSeries::BarGradient(int valueIndex, const TRect& rect)
{
    CalcGradientColor(valueIndex);
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    const bool pen = BarPen()->Visible();
    const int width = BarPen()->Width();
    TRect r = rect;
    if (!chart->View3D()) {
        // With a visible pen the gradient is inset so the outline stays visible. In 2D it moves in
        // by 1 at left and top and by the pen width at right and bottom; in orthogonal 3D one
        // pixel less at right and bottom; in perspective each projected corner moves inwards by
        // the pen width.
        if (pen) {
            r = TRect{r.left + 1, r.top + 1, r.right - width, r.bottom - width};
        }
        gradient_->Draw(canvas, r);
    } else if (chart->View3DOptions()->Orthogonal()) {
        if (pen) {
            r = TRect{r.left + 1, r.top + 1, r.right - (width - 1), r.bottom - (width - 1)};
        }
        gradient_->Draw(canvas, canvas->CalcRect3D(r, StartZ()));
    } else {
        TPoint p[4];
        canvas->FourPointsFromRect(r, StartZ(), p);
        if (pen) {
            p[0] = {p[0].x + width, p[0].y + width};
            p[1] = {p[1].x - width, p[1].y + width};
            p[2] = {p[2].x - width, p[2].y - width};
            p[3] = {p[3].x + width, p[3].y - width};
        }
        gradient_->Draw(static_cast<TTeeCanvas*>(canvas), p);
    }
}

void TCustomBarSeries::DrawBevel()
{
    TCustomAxisPanel* chart = ParentChart();
    // Bevels are flat frames on the front rectangle, drawn only in 2D and orthogonal 3D.
    const bool orthogonal3D = chart->View3D() && chart->View3DOptions()->Orthogonal();
    if (chart->View3D() && !orthogonal3D) {
        return;
    }
    TRect r = barBounds_;
    // The frame sits inside the pen, and orthogonal 3D gives it back a pixel at right and bottom.
    // It uses a brightened and a darkened copy of the bar colour and is BevelSize pixels wide.
    if (BarPen()->Visible()) {
        const int w = BarPen()->Width();
        r = TRect{r.left + w, r.top + w, r.right - w, r.bottom - w};
        if (orthogonal3D) {
            ++r.right;
            ++r.bottom;
        }
    }
    chart->Canvas()->Frame3D(r, ApplyBright(normalBarColor_, DarkerColorQuantity),
                             ApplyDark(normalBarColor_, DarkColorQuantity), bevelSize_);
}

void TCustomBarSeries::DrawTickLines(int startPos, int endPos, TBarStyle style)
{
    if (!tickLines_->Visible()) {
        return;
    }
    TChartAxis* axis = MandatoryAxis();
    if (axis == nullptr) {
        return;
    }
    ParentChart()->Canvas()->AssignVisiblePen(tickLines_.get());
    // Only ticks strictly between the bar's two ends get a line, so a tick lying on the base or
    // the top is not drawn over the bar's edge. The pen is set once before the loop.
    for (const int tick : axis->TickPositions()) {
        if (startPos < tick && tick < endPos) {
            DrawTickLine(tick, style);
        }
    }
}

int TCustomBarSeries::CalcMarkLength(int valueIndex)
{
    // With no points, or with marks hidden, nothing is reserved.
    if (Count() == 0 || !Marks()->Visible()) {
        return 0;
    }
    ParentChart()->Canvas()->AssignFont(Marks()->Font());
    // The marks font is set first because InternalCalcMarkLength measures text with the canvas
    // font. A 13-pixel line, a 20-pixel callout and a 1-pixel pen on both sides give 13 + 20 + 2 =
    // 35.
    int result = InternalCalcMarkLength(valueIndex) + Marks()->Callout()->Length();
    if (Marks()->Pen()->Visible()) {
        result += 2 * Marks()->Pen()->Width();
    }
    return result;
}

int TCustomBarSeries::Clicked(int x, int y)
{
    // Only the visible range is tested, in index order, so where bars overlap the lowest index
    // wins; the last index is capped at Count() - 1.
    if (FirstValueIndex() < 0 || LastValueIndex() < 0) {
        return -1;
    }
    const int last = std::min(LastValueIndex(), Count() - 1);
    for (int t = FirstValueIndex(); t <= last; ++t) {
        if (InternalClicked(t, TPoint{x, y})) {
            return t;
        }
    }
    return -1;
}

int TCustomBarSeries::NumSampleValues() const
{
    TCustomAxisPanel* chart = ParentChart();
    // Sample data copies the point count of another bar series that has points, so sample bars
    // line up by category; alone, or with no other bar filled, it uses 6.
    if (chart != nullptr && chart->SeriesCount() >= 2) {
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            TChartSeries* series = chart->Series(t);
            if (series != this && dynamic_cast<TCustomBarSeries*>(series) != nullptr && series->Count() > 0) {
                return series->Count();
            }
        }
    }
    return 6;
}

void TCustomBarSeries::AddSampleValues(int numValues, bool onlyMandatory)
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart != nullptr) {
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            TChartSeries* series = chart->Series(t);
            // When another bar of the class passes HasNoMandatoryValues, a full sample set is
            // added first; the mandatory-only call below runs in every case.
            if (series != this && SameClass(series) && HasNoMandatoryValues(series)) {
                inherited::AddSampleValues(numValues, onlyMandatory);
                break;
            }
        }
    }
    inherited::AddSampleValues(numValues, true);
}

// ===== 3. Vertical bars ======================================================

TBarSeries::TBarSeries(TComponent* owner) : TCustomBarSeries(owner)
{
    // Vertical bars shade from top to bottom, and their Y list carries the bar value name.
    Gradient()->SetDirection(gdTopBottom);
    YValues()->SetName(TeeMsg_ValuesBar);
}

void TBarSeries::Publish(TPublisher<TBarSeries>& p)
{
    PublishSeriesCommon(p);
    p.Property("CustomBarWidth", &TBarSeries::CustomBarWidth, &TBarSeries::SetCustomBarWidth).Default(0);
    PublishValueLists(p);
}

int TBarSeries::GetOriginPos(int valueIndex) const
{
    // Bars without UseYOrigin rise from the vertical axis' end pixel; with no axis the base is 0.
    return InternalGetOriginPos(valueIndex, GetVertAxis() != nullptr ? GetVertAxis()->EndPixel() : 0);
}

int TBarSeries::CalcXPos(int index) const
{
    int result = 0;
    // Side-all bars give every point of every series its own category: point 2 of a series after
    // 10 earlier points sits at 12. Self-stacked bars stand at the series' chart index. Both are
    // centred on that position.
    if (MultiBar() == mbSideAll) {
        result = GetHorizAxis()->CalcXPosValue(index + pointsBefore_) - barSize_ / 2;
    } else if (MultiBar() == mbSelfStack) {
        result = CalcXPosValue(IndexInChart(this)) - barSize_ / 2;
    } else {
        result = inherited::CalcXPos(index);
        if (MultiBar() == mbNone) {
            result -= barSize_ / 2;
        } else {
            // Grouped bars are placed by slot: the offset is barSize × (order - slots/2 - 1). With
            // 36-pixel bars in 3 slots, orders 1, 2 and 3 start at -54, -18 and 18 from the point,
            // covering -54..54 around it.
            result += Nearest(barSize_ * (barOrder_ - 0.5 * barSlotCount_ - 1.0));
        }
    }
    // The offset percent is applied last, in every mode.
    return ApplyBarOffset(result);
}

int TBarSeries::CalcYPos(int index) const
{
    switch (MultiBar()) {
    case mbNone:
    case mbSide:
    case mbSideAll: return inherited::CalcYPos(index);
    default: break;
    }
    // Stacked bars end at start plus value. Percent stacks scale that to the column total, so a
    // top of 5 in a total of 5 sits at 100, and a zero total gives pixel 0.
    const double value = PointOrigin(index, false) + YValues()->Value(index);
    if (MultiBar() == mbStacked100) {
        const double total = PointOrigin(index, true);
        return total == 0 ? 0 : CalcYPosValue(value * 100 / total);
    }
    return CalcYPosValue(value);
}

double TBarSeries::MinXValue()
{
    // A self-stacked series spans a single X value, its own chart index.
    return MultiBar() == mbSelfStack ? IndexInChart(this) : inherited::MinXValue();
}

double TBarSeries::MaxXValue()
{
    if (MultiBar() == mbSideAll) {
        // Side-all X values continue from the points of earlier series: 4 points after 10 end at
        // 13.
        return Count() + pointsBefore_ - 1;
    }
    return MultiBar() == mbSelfStack ? MinXValue() : inherited::MaxXValue();
}

double TBarSeries::MaxYValue()
{
    return MaxMandatoryValue(inherited::MaxYValue());
}

double TBarSeries::MinYValue()
{
    return MinMandatoryValue(inherited::MinYValue());
}

bool TBarSeries::MoreSameZOrder()
{
    // Side-all bars never share a Z order with other series, whatever the base decides.
    return MultiBar() != mbSideAll && inherited::MoreSameZOrder();
}

void TBarSeries::CalcBarBounds(int valueIndex)
{
    // Bounds are rebuilt for each point and read by DrawBar, DrawBevel, DrawTickLine and
    // CreateBlend.
    barBounds_.left = CalcXPos(valueIndex);
    const bool pen = BarPen()->Visible();
    const int p = pen ? std::max(1, BarPen()->Width()) : 0;
    // At 100% width without a custom size, neighbouring bars touch. The right edge is taken from
    // the next bar's position, or from the previous one when the axis is inverted, and the last
    // bar (the first when inverted) falls back to its size. p is the pen width, at least 1 when
    // the pen shows.
    if (BarWidthPercent() == 100 && CustomBarSize() == 0 && MultiBar() != mbSelfStack) {
        if (GetHorizAxis()->Inverted()) {
            barBounds_.right = valueIndex > 0 ? CalcXPos(valueIndex - 1) : barBounds_.left + barSize_ + p;
        } else {
            barBounds_.right = valueIndex < Count() - 1 ? CalcXPos(valueIndex + 1) + 1 - p / 2
                                                        : barBounds_.left + barSize_ + 1 - p / 2;
        }
    } else {
        barBounds_.right = barBounds_.left + barSize_ + 1;
    }
    // Top is the value end and bottom the origin; either may be the larger pixel, so later code
    // orders them with min and max.
    barBounds_.top = CalcYPos(valueIndex);
    barBounds_.bottom = GetOriginPos(valueIndex);
    // Without a pen the bar grows one pixel at the right and one at whichever of top or bottom is
    // the larger pixel.
    if (!pen) {
        if (barBounds_.bottom > barBounds_.top) {
            ++barBounds_.bottom;
        } else {
            ++barBounds_.top;
        }
        ++barBounds_.right;
    }
}

void TBarSeries::DrawBar(int valueIndex, int startPos, int endPos)
{
    // Pen and brush are set once for the whole shape. s and e are the value-axis ends in ascending
    // order, while t and b keep the raw top and bottom.
    SetPenBrushBar(normalBarColor_, valueIndex);
    const TBarStyle style = GetBarStyle(valueIndex);
    const int l = barBounds_.left;
    const int t = barBounds_.top;
    const int r = barBounds_.right;
    const int b = barBounds_.bottom;
    const int s = startPos;
    const int e = endPos;
    const int mx = (l + r) / 2;
    const int my = (s + e) / 2;
    const int w = r - l;
    const int z0 = StartZ();
    const int zm = MiddleZ();
    const int z1 = EndZ();
    const bool dark = Dark3D();
    TCanvas3D* canvas = ParentChart()->Canvas();
    // In 3D each style has its own solid. Pyramids and cones pass their ends swapped for the
    // inverted forms, and ellipses and diamonds lie flat at middle depth.
    if (ParentChart()->View3D()) {
        switch (style) {
        case bsRectangle:
        case bsRectGradient:
        case bsBevel: canvas->Cube(l, r, s, e, z0, z1, dark); break;
        case bsPyramid: canvas->Pyramid(true, l, s, r, e, z0, z1, dark); break;
        case bsInvPyramid: canvas->Pyramid(true, l, e, r, s, z0, z1, dark); break;
        case bsCilinder: canvas->Cylinder(true, l, t, r, b, z0, z1, dark); break;
        case bsEllipse: canvas->EllipseWithZ(l, t, r, b, zm); break;
        case bsArrow: canvas->Arrow(true, TPoint{mx, e}, TPoint{mx, s}, w, w / 2, zm); break;
        case bsCone: canvas->Cone(true, l, s, r, e, z0, z1, dark, ConePercent()); break;
        case bsSlantCube: {
            // The slant cube is a cylinder with 4 sides. The global side count is changed for this
            // one call and restored straight after, because other cylinders read the same global.
            const int saved = TeeNumCylinderSides;
            TeeNumCylinderSides = 4;
            canvas->Cylinder(true, l, t, r, b, z0, z1, dark);
            TeeNumCylinderSides = saved;
            break;
        }
        case bsDiamond: {
            const TPoint p[4] = {{mx, s}, {r, my}, {mx, e}, {l, my}};
            canvas->PolygonWithZ(p, zm);
            break;
        }
        case bsInvArrow: canvas->Arrow(true, TPoint{mx, s}, TPoint{mx, e}, w, w / 2, zm); break;
        case bsInvCone: canvas->Cone(true, l, e, r, s, z0, z1, dark, ConePercent()); break;
        }
    } else {
        // In 2D, cylinders and the rectangle-like styles are plain rectangles, cones are drawn as
        // pyramids, and the slant cube is a rectangle split by a centre line.
        switch (style) {
        case bsRectangle:
        case bsCilinder:
        case bsRectGradient:
        case bsBevel: BarRectangle(normalBarColor_, l, t, r, b); break;
        case bsPyramid:
        case bsCone: {
            const TPoint p[3] = {{l, e}, {mx, s}, {r, e}};
            canvas->Polygon(p);
            break;
        }
        case bsInvPyramid:
        case bsInvCone: {
            const TPoint p[3] = {{l, s}, {mx, e}, {r, s}};
            canvas->Polygon(p);
            break;
        }
        case bsEllipse: canvas->Ellipse(barBounds_); break;
        case bsArrow: canvas->Arrow(true, TPoint{mx, e}, TPoint{mx, s}, w, w / 2, zm); break;
        case bsInvArrow: canvas->Arrow(true, TPoint{mx, s}, TPoint{mx, e}, w, w / 2, zm); break;
        case bsSlantCube:
            BarRectangle(normalBarColor_, l, t, r, b);
            canvas->Line(mx, t, mx, b);
            break;
        case bsDiamond: {
            const TPoint p[4] = {{mx, s}, {r, my}, {mx, e}, {l, my}};
            canvas->Polygon(p);
            break;
        }
        }
    }
    // Gradient and bevel are drawn over the shape already filled, and tick lines come last so they
    // sit on top.
    if (style == bsRectGradient) {
        BarGradient(valueIndex, TRect{l, s, r, e});
    } else if (style == bsBevel) {
        DrawBevel();
    }
    DrawTickLines(s, e, style);
}

void TBarSeries::DrawTickLine(int tickPos, TBarStyle style)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    const int l = barBounds_.left;
    const int r = barBounds_.right;
    const int t = barBounds_.top;
    const int b = barBounds_.bottom;
    // Rectangle-like bars get a full-width line on the front face; arrows get a shorter one, a
    // quarter of the width in from each side, at middle depth; other styles get none.
    if (IsSolidOrRectangle(style)) {
        canvas->HorizLine3D(l, r, tickPos, StartZ());
    } else if (style == bsArrow) {
        const int q = (r - l) / 4;
        canvas->HorizLine3D(l + q, r - q, tickPos, MiddleZ());
    }
    // In 3D, rectangle-like bars also get a line running in depth. It goes on the right edge when
    // TeeCull answers false for the right side's three projected corners, otherwise on the left
    // edge when TeeCull answers true for the left ones.
    if (!ParentChart()->View3D() || !IsSolidOrRectangle(style)) {
        return;
    }
    auto culled = [&](int x) {
        return TeeCull(canvas->Calculate3DPosition(x, b, StartZ()), canvas->Calculate3DPosition(x, b, EndZ()),
                       canvas->Calculate3DPosition(x, t, EndZ()));
    };
    if (!culled(r)) {
        canvas->ZLine3D(r, tickPos, StartZ(), EndZ());
    } else if (culled(l)) {
        canvas->ZLine3D(l, tickPos, StartZ(), EndZ());
    }
}

bool TBarSeries::InternalClicked(int valueIndex, const TPoint& point)
{
    TCustomAxisPanel* chart = ParentChart();
    const bool is3D = chart->View3D();
    const int x0 = CalcXPos(valueIndex);
    // In 2D a click outside the bar's horizontal span is rejected before anything else; in 3D the
    // click is first mapped to the front plane further below.
    if (!is3D && (point.x < x0 || point.x > x0 + barSize_)) {
        return false;
    }
    int y0 = CalcYPos(valueIndex);
    int y1 = GetOriginPos(valueIndex);
    if (y0 > y1) {
        std::swap(y0, y1);
    }
    TCanvas3D* canvas = chart->Canvas();
    auto triangle = [&](int base, int apex) {
        if (is3D) {
            const TPoint p[3] = {canvas->Calculate3DPosition(x0, base, StartZ()),
                                 canvas->Calculate3DPosition(x0 + barSize_ / 2, apex, MiddleZ()),
                                 canvas->Calculate3DPosition(x0 + barSize_, base, StartZ())};
            return PointInPolygon(point, p);
        }
        return PointInTriangle(point, x0, x0 + barSize_, base, apex);
    };
    // Pyramids and cones are tested as triangles with the apex at the value end and the base at
    // the origin, and the inverted forms the other way round. In 3D the triangle is projected with
    // its apex at middle depth.
    switch (BarStyle()) {
    case bsPyramid:
    case bsCone: return triangle(y1, y0);
    case bsInvPyramid:
    case bsInvCone: return triangle(y0, y1);
    default: break;
    }
    TPoint p = point;
    if (is3D) {
        canvas->Calculate2DPosition(p.x, p.y, StartZ());
        if (p.x < x0 || p.x > x0 + barSize_) {
            return false;
        }
    }
    if (BarStyle() == bsEllipse) {
        return PointInEllipse(p, x0, y0, x0 + barSize_, y1);
    }
    // Other styles count a hit anywhere between the ordered top and bottom; ellipses test the
    // inscribed ellipse instead.
    return y0 <= p.y && p.y <= y1;
}

bool TBarSeries::DrawSeriesForward(int index) const
{
    // Stacked and self-stacked values at or above YOrigin draw forward and others backward, and an
    // inverted vertical axis flips the answer; percent stacks draw forward unless the axis is
    // inverted.
    const bool inverted = GetVertAxis() != nullptr && GetVertAxis()->Inverted();
    switch (MultiBar()) {
    case mbStacked:
    case mbSelfStack: {
        const bool result = YValues()->Value(index) >= YOrigin();
        return inverted ? !result : result;
    }
    case mbStacked100: return !inverted;
    default: return inherited::DrawSeriesForward(index);
    }
}

int TBarSeries::InternalCalcMarkLength(int)
{
    // Vertical bar marks need one text line of height, whatever the point.
    return ParentChart()->Canvas()->GetFontHeight();
}

void TBarSeries::CalcVerticalMargins(int& topMargin, int& bottomMargin)
{
    inherited::CalcVerticalMargins(topMargin, bottomMargin);
    // The margins are made from point 0's mark length plus a pixel. Room is added below the axis
    // when some value lies under YOrigin, and above it when any lies over, or always with
    // UseYOrigin off; an inverted axis swaps top and bottom.
    int length = CalcMarkLength(0);
    if (length <= 0) {
        return;
    }
    ++length;
    const bool inverted = GetVertAxis() != nullptr && GetVertAxis()->Inverted();
    if (UseYOrigin() && MinYValue() < YOrigin()) {
        (inverted ? topMargin : bottomMargin) += length;
    }
    if (!UseYOrigin() || MaxYValue() > YOrigin()) {
        (inverted ? bottomMargin : topMargin) += length;
    }
}

void TBarSeries::CalcHorizMargins(int& leftMargin, int& rightMargin)
{
    inherited::CalcHorizMargins(leftMargin, rightMargin);
    // Across the category axis, the bar margin from InternalApplyBarMargin widens both left and
    // right.
    InternalApplyBarMargin(leftMargin, rightMargin);
}

void TBarSeries::DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position)
{
    // The mark moves by half a bar to the bar's centre and is lifted by callout length plus
    // distance: with 20 and 5 it rises 25. When the origin is above the arrow start the bar runs
    // downward, so d turns negative and includes the mark height: a 15-pixel mark then drops 40,
    // and the arrow start moves down by the distance.
    const int h = barSize_ / 2;
    TMarksCallout* callout = Marks()->Callout();
    int d = callout->Length() + callout->Distance();
    if (GetOriginPos(index) < position.ArrowStart.y) {
        d = -d - position.Height;
        position.ArrowStart.y += callout->Distance();
    } else {
        position.ArrowStart.y -= callout->Distance();
    }
    position.LeftTop.x += h;
    position.ArrowEnd.x += h;
    position.ArrowStart.x += h;
    position.LeftTop.y -= d;
    position.ArrowEnd.y -= d;
    // AntiOverlap adjusts the position against the marks from the first visible index up to this
    // one.
    if (AutoMarkPosition()) {
        Marks()->AntiOverlap(FirstValueIndex(), index, position);
    }
    inherited::DrawMark(index, text, position);
}

void TBarSeries::CalcSelectionPos(int index, int& x, int& y) const
{
    inherited::CalcSelectionPos(index, x, y);
    // The selection handle sits on the bar's centre line.
    x += barSize_ / 2;
}

// ===== 4. Horizontal bars ====================================================

THorizBarSeries::THorizBarSeries(TComponent* owner) : TCustomBarSeries(owner)
{
    // Horizontal bars are ordered by Y, their category, while X, the bar value, keeps insertion
    // order and carries the bar value name; the gradient runs left to right.
    SetHorizontal();
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
    Gradient()->SetDirection(gdLeftRight);
    XValues()->SetName(TeeMsg_ValuesBar);
}

void THorizBarSeries::Publish(TPublisher<THorizBarSeries>& p)
{
    PublishSeriesCommon(p);
    p.Property("CustomBarHeight", &THorizBarSeries::CustomBarHeight, &THorizBarSeries::SetCustomBarHeight).Default(0);
    PublishValueLists(p);
}

int THorizBarSeries::GetOriginPos(int valueIndex) const
{
    // Without UseYOrigin, horizontal bars start at the horizontal axis' start pixel.
    return InternalGetOriginPos(valueIndex, GetHorizAxis() != nullptr ? GetHorizAxis()->StartPixel() : 0);
}

// This mirrors TBarSeries::CalcXPos on the vertical axis, with the same slot formula, side-all and
// self-stack positions, and offset.
int THorizBarSeries::CalcYPos(int index) const
{
    int result = 0;
    if (MultiBar() == mbSideAll) {
        result = GetVertAxis()->CalcYPosValue(index + pointsBefore_) - barSize_ / 2;
    } else if (MultiBar() == mbSelfStack) {
        result = CalcYPosValue(IndexInChart(this)) - barSize_ / 2;
    } else {
        result = inherited::CalcYPos(index);
        if (MultiBar() == mbNone) {
            result -= barSize_ / 2;
        } else {
            result += Nearest(barSize_ * (barOrder_ - 0.5 * barSlotCount_ - 1.0));
        }
    }
    return ApplyBarOffset(result);
}

int THorizBarSeries::CalcXPos(int index) const
{
    switch (MultiBar()) {
    case mbNone:
    case mbSide:
    case mbSideAll: return inherited::CalcXPos(index);
    default: break;
    }
    // This mirrors TBarSeries::CalcYPos along X: stacked tops are start plus value, and percent
    // stacks are scaled to the column total.
    const double value = PointOrigin(index, false) + XValues()->Value(index);
    if (MultiBar() == mbStacked100) {
        const double total = PointOrigin(index, true);
        return total == 0 ? 0 : CalcXPosValue(value * 100 / total);
    }
    return CalcXPosValue(value);
}

double THorizBarSeries::MaxXValue()
{
    return MaxMandatoryValue(inherited::MaxXValue());
}

double THorizBarSeries::MinXValue()
{
    return MinMandatoryValue(inherited::MinXValue());
}

double THorizBarSeries::MinYValue()
{
    // As for vertical bars, but on the Y axis: a self-stacked series occupies its chart index, and
    // side-all values continue after earlier series' points.
    return MultiBar() == mbSelfStack ? IndexInChart(this) : inherited::MinYValue();
}

double THorizBarSeries::MaxYValue()
{
    if (MultiBar() == mbSideAll) {
        return Count() + pointsBefore_ - 1;
    }
    return MultiBar() == mbSelfStack ? MinYValue() : inherited::MaxYValue();
}

void THorizBarSeries::CalcBarBounds(int valueIndex)
{
    barBounds_.top = CalcYPos(valueIndex);
    const bool pen = BarPen()->Visible();
    const int p = pen ? BarPen()->Width() : 0;
    // Vertical axis pixels grow downward, so on a normal axis the previous point's bar lies below
    // and provides the bottom edge; when the axis is inverted, the next one does. Here the pen
    // width is used as it stands, and the fallback height is the size minus the pen, or the size
    // minus 1 outside the 100% rule.
    if (BarWidthPercent() == 100 && CustomBarSize() == 0 && MultiBar() != mbSelfStack) {
        if (GetVertAxis()->Inverted()) {
            barBounds_.bottom = valueIndex < Count() - 1 ? CalcYPos(valueIndex + 1) : barBounds_.top + barSize_ - p;
        } else {
            barBounds_.bottom = valueIndex > 0 ? CalcYPos(valueIndex - 1) : barBounds_.top + barSize_ - p;
        }
    } else {
        barBounds_.bottom = barBounds_.top + barSize_ - 1;
    }
    barBounds_.right = CalcXPos(valueIndex);
    barBounds_.left = GetOriginPos(valueIndex);
    // Without a pen the bar grows a pixel at the bottom. When the bar runs right it also grows at
    // the right end; when it runs left, its origin edge moves one pixel right and its value end
    // one pixel left.
    if (!pen) {
        if (barBounds_.right > barBounds_.left) {
            ++barBounds_.right;
        } else {
            ++barBounds_.left;
            --barBounds_.right;
        }
        ++barBounds_.bottom;
    }
}

// This mirrors TBarSeries::DrawBar, with the value ends s and e along X and t and b across.
void THorizBarSeries::DrawBar(int valueIndex, int startPos, int endPos)
{
    SetPenBrushBar(normalBarColor_, valueIndex);
    const TBarStyle style = GetBarStyle(valueIndex);
    const int l = barBounds_.left;
    const int t = barBounds_.top;
    const int r = barBounds_.right;
    const int b = barBounds_.bottom;
    const int s = startPos;
    const int e = endPos;
    const int my = (t + b) / 2;
    const int mx = (s + e) / 2;
    const int h = b - t;
    const int z0 = StartZ();
    const int zm = MiddleZ();
    const int z1 = EndZ();
    const bool dark = Dark3D();
    TCanvas3D* canvas = ParentChart()->Canvas();
    if (ParentChart()->View3D()) {
        switch (style) {
        case bsRectangle:
        case bsRectGradient:
        case bsBevel: canvas->Cube(s, e, t, b, z0, z1, dark); break;
        case bsPyramid: canvas->Pyramid(false, s, t, e, b, z0, z1, dark); break;
        case bsInvPyramid: canvas->Pyramid(false, e, t, s, b, z0, z1, dark); break;
        case bsCilinder: canvas->Cylinder(false, l, t, r, b, z0, z1, dark); break;
        case bsEllipse: canvas->EllipseWithZ(l, t, r, b, zm); break;
        case bsArrow: canvas->Arrow(true, TPoint{s, my}, TPoint{e, my}, h, h / 2, zm); break;
        case bsCone: canvas->Cone(false, s, t, e, b, z0, z1, dark, ConePercent()); break;
        case bsSlantCube: {
            const int saved = TeeNumCylinderSides;
            TeeNumCylinderSides = 4;
            canvas->Cylinder(false, l, t, r, b, z0, z1, dark);
            TeeNumCylinderSides = saved;
            break;
        }
        case bsDiamond: {
            const TPoint p[4] = {{s, my}, {mx, t}, {e, my}, {mx, b}};
            canvas->PolygonWithZ(p, zm);
            break;
        }
        case bsInvArrow: canvas->Arrow(true, TPoint{e, my}, TPoint{s, my}, h, h / 2, zm); break;
        case bsInvCone: canvas->Cone(false, e, t, s, b, z0, z1, dark, ConePercent()); break;
        }
    } else {
        switch (style) {
        case bsRectangle:
        case bsCilinder:
        case bsRectGradient:
        case bsBevel: BarRectangle(normalBarColor_, l, t, r, b); break;
        case bsPyramid:
        case bsCone: {
            const TPoint p[3] = {{s, t}, {e, my}, {s, b}};
            canvas->Polygon(p);
            break;
        }
        case bsInvPyramid:
        case bsInvCone: {
            const TPoint p[3] = {{e, t}, {s, my}, {e, b}};
            canvas->Polygon(p);
            break;
        }
        case bsEllipse: canvas->Ellipse(barBounds_); break;
        case bsArrow: canvas->Arrow(true, TPoint{s, my}, TPoint{e, my}, h, h / 2, zm); break;
        case bsInvArrow: canvas->Arrow(true, TPoint{e, my}, TPoint{s, my}, h, h / 2, zm); break;
        case bsSlantCube:
            BarRectangle(normalBarColor_, l, t, r, b);
            canvas->Line(l, my, r, my);
            break;
        case bsDiamond: {
            const TPoint p[4] = {{s, my}, {mx, t}, {e, my}, {mx, b}};
            canvas->Polygon(p);
            break;
        }
        }
    }
    if (style == bsRectGradient) {
        BarGradient(valueIndex, TRect{s, t, e, b});
    } else if (style == bsBevel) {
        DrawBevel();
    }
    DrawTickLines(s, e, style);
}

void THorizBarSeries::DrawTickLine(int tickPos, TBarStyle style)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    const int l = barBounds_.left;
    const int r = barBounds_.right;
    const int t = barBounds_.top;
    const int b = barBounds_.bottom;
    // This mirrors the vertical tick lines, drawn upright. In 3D a depth line is added along one
    // of the horizontal edges, picked by TeeCull tests on the faces at the top and bottom edges.
    if (IsSolidOrRectangle(style)) {
        canvas->VertLine3D(tickPos, t, b, StartZ());
    } else if (style == bsArrow) {
        const int q = (b - t) / 4;
        canvas->VertLine3D(tickPos, t + q, b - q, MiddleZ());
    }
    if (!ParentChart()->View3D() || !IsSolidOrRectangle(style)) {
        return;
    }
    auto culled = [&](int y) {
        return TeeCull(canvas->Calculate3DPosition(l, y, StartZ()), canvas->Calculate3DPosition(l, y, EndZ()),
                       canvas->Calculate3DPosition(r, y, EndZ()));
    };
    if (!culled(t)) {
        canvas->ZLine3D(tickPos, b, StartZ(), EndZ());
    } else if (culled(b)) {
        canvas->ZLine3D(tickPos, t, StartZ(), EndZ());
    }
}

bool THorizBarSeries::InternalClicked(int valueIndex, const TPoint& point)
{
    TCustomAxisPanel* chart = ParentChart();
    const bool is3D = chart->View3D();
    const int y0 = CalcYPos(valueIndex);
    // This mirrors TBarSeries::InternalClicked: the quick reject is on the bar's vertical span,
    // and the triangles point along X.
    if (!is3D && (point.y < y0 || point.y > y0 + barSize_)) {
        return false;
    }
    int x0 = CalcXPos(valueIndex);
    int x1 = GetOriginPos(valueIndex);
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    TCanvas3D* canvas = chart->Canvas();
    auto triangle = [&](int base, int apex) {
        if (is3D) {
            const TPoint p[3] = {canvas->Calculate3DPosition(base, y0, StartZ()),
                                 canvas->Calculate3DPosition(apex, y0 + barSize_ / 2, MiddleZ()),
                                 canvas->Calculate3DPosition(base, y0 + barSize_, StartZ())};
            return PointInPolygon(point, p);
        }
        return PointInHorizTriangle(point, y0, y0 + barSize_, base, apex);
    };
    switch (BarStyle()) {
    case bsPyramid:
    case bsCone: return triangle(x0, x1);
    case bsInvPyramid:
    case bsInvCone: return triangle(x1, x0);
    default: break;
    }
    TPoint p = point;
    if (is3D) {
        canvas->Calculate2DPosition(p.x, p.y, StartZ());
        if (p.y < y0 || p.y > y0 + barSize_) {
            return false;
        }
    }
    if (BarStyle() == bsEllipse) {
        return PointInEllipse(p, x0, y0, x1, y0 + barSize_);
    }
    return x0 <= p.x && p.x <= x1;
}

bool THorizBarSeries::DrawSeriesForward(int index) const
{
    // Side modes always draw backward here. Stacked and self-stacked values draw forward when at
    // or above 0, and percent stacks unless the axis is inverted; inversion flips the stacked
    // answers.
    const bool inverted = GetHorizAxis() != nullptr && GetHorizAxis()->Inverted();
    switch (MultiBar()) {
    case mbSide:
    case mbSideAll: return false;
    case mbStacked:
    case mbSelfStack: {
        const bool result = XValues()->Value(index) >= 0;
        return inverted ? !result : result;
    }
    case mbStacked100: return !inverted;
    default: return inherited::DrawSeriesForward(index);
    }
}

int THorizBarSeries::InternalCalcMarkLength(int valueIndex)
{
    // -1 asks for the widest mark, which is used for margins; a real index measures that point's
    // text.
    return valueIndex == -1 ? MaxMarkWidth() : Marks()->TextWidth(valueIndex);
}

void THorizBarSeries::CalcHorizMargins(int& leftMargin, int& rightMargin)
{
    inherited::CalcHorizMargins(leftMargin, rightMargin);
    // Horizontal bar marks sit beside the bars, so the widest mark's width, plus a pixel when
    // non-zero, widens the left side when values lie below YOrigin and the right side when above
    // (always with UseYOrigin off); an inverted axis swaps the two sides.
    int length = CalcMarkLength(-1);
    if (length > 0) {
        ++length;
    }
    const bool inverted = GetHorizAxis() != nullptr && GetHorizAxis()->Inverted();
    if (UseYOrigin() && MinXValue() < YOrigin()) {
        (inverted ? rightMargin : leftMargin) += length;
    }
    if (!UseYOrigin() || MaxXValue() > YOrigin()) {
        (inverted ? leftMargin : rightMargin) += length;
    }
}

void THorizBarSeries::CalcVerticalMargins(int& topMargin, int& bottomMargin)
{
    inherited::CalcVerticalMargins(topMargin, bottomMargin);
    // Horizontal bars share the vertical axis, so the bar margin applies to top and bottom.
    InternalApplyBarMargin(topMargin, bottomMargin);
}

void THorizBarSeries::DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position)
{
    const int h = barSize_ / 2;
    TMarksCallout* callout = Marks()->Callout();
    int d = callout->Length() + callout->Distance();
    // A bar running left of its origin puts the mark on the left: d becomes negative and includes
    // the mark width, and the arrow start moves left by the callout distance instead of right. The
    // whole mark drops by half a bar to the bar's centre line.
    const bool runsLeft = GetOriginPos(index) > position.ArrowStart.x;
    if (runsLeft) {
        d = -d - position.Width;
    }
    position.LeftTop.x += position.Width / 2 + d;
    position.LeftTop.y += position.Height / 2 + h;
    position.ArrowEnd.x += d;
    position.ArrowEnd.y += h;
    position.ArrowStart.y += h;
    position.ArrowStart.x += runsLeft ? -callout->Distance() : callout->Distance();
    inherited::DrawMark(index, text, position);
}

void THorizBarSeries::CalcSelectionPos(int index, int& x, int& y) const
{
    inherited::CalcSelectionPos(index, x, y);
    // The selection handle drops to the bar's centre line.
    y += barSize_ / 2;
}

// ===== 5. Line family base ===================================================

const TTypeInfo& EnumTypeInfo(TTreatNullsStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTreatNullsStyle", {"tnDontPaint", "tnSkip", "tnIgnore"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TCustomSeriesStack)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TCustomSeriesStack", {"cssNone", "cssOverlap", "cssStack", "cssStack100"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TMultiArea)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TMultiArea", {"maNone", "maStacked", "maStacked100"});
    return info;
}

void TCustomLineSeries::Assign(TPersistent* source)
{
    if (auto* series = dynamic_cast<TCustomLineSeries*>(source)) {
        // The null treatment is the only state this level adds.
        treatNulls_ = series->treatNulls_;
    }
    inherited::Assign(source);
}

void TCustomLineSeries::SetTreatNulls(TTreatNullsStyle value)
{
    if (treatNulls_ != value) {
        treatNulls_ = value;
        Repaint();
    }
}

TCustomSeries::TCustomSeries(TComponent* owner) : TCustomLineSeries(owner)
{
    const TNotifyEvent changed = TNotifyEvent::Bind<&TCustomSeries::CanvasChanged>(this);
    // All owned pens, the brush, the shadow and the gradient share one callback to CanvasChanged;
    // the pointer is owned too and gets the series as its parent.
    SetKeepPointPastRange(true);
    pointer_ = std::make_unique<TSeriesPointer>(this);
    areaLinesPen_ = std::make_unique<TChartPen>(changed);
    outLine_ = std::make_unique<TChartHiddenPen>(changed);
    shadow_ = std::make_unique<TTeeShadow>(changed);
    areaChartBrush_ = std::make_unique<TChartBrush>(changed);
    gradient_ = std::make_unique<TTeeGradient>(changed);
}

TCustomSeries::~TCustomSeries() = default;

void TCustomSeries::Assign(TPersistent* source)
{
    if (auto* series = dynamic_cast<TCustomSeries*>(source)) {
        // Fields are copied one by one, and owned objects are assigned so this series keeps its
        // own instances. Transparency goes through the getter and setter, which TPointSeries
        // redefines to use its pointer.
        clickableLine_ = series->clickableLine_;
        areaChartBrush_->Assign(series->areaChartBrush_.get());
        areaColor_ = series->areaColor_;
        areaLinesPen_->Assign(series->areaLinesPen_.get());
        colorEachLine_ = series->colorEachLine_;
        dark3D_ = series->dark3D_;
        drawArea_ = series->drawArea_;
        drawLine_ = series->drawLine_;
        invertedStairs_ = series->invertedStairs_;
        lineHeight_ = series->lineHeight_;
        pointer_->Assign(series->pointer_.get());
        stacked_ = series->stacked_;
        stairs_ = series->stairs_;
        outLine_->Assign(series->outLine_.get());
        shadow_->Assign(series->shadow_.get());
        SetTransparency(series->GetTransparency());
        gradient_->Assign(series->gradient_.get());
    }
    inherited::Assign(source);
}

void TCustomSeries::SetParentChart(TCustomAxisPanel* chart)
{
    inherited::SetParentChart(chart);
    // The pointer is told about the new chart as well, after the series itself has moved.
    pointer_->SetParent(chart);
}

void TCustomSeries::SetStacked(TCustomSeriesStack value)
{
    // The stacking mode is written to every series on the chart whose class derives from this
    // series' class, this one included, because PointOrigin sums across those series and they must
    // agree on stacking.
    if (stacked_ == value) {
        return;
    }
    stacked_ = value;
    if (TCustomAxisPanel* chart = ParentChart(); chart != nullptr) {
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            if (auto* series = dynamic_cast<TCustomSeries*>(chart->Series(t));
                series != nullptr && series->ClassType()->InheritsFrom(ClassType())) {
                series->stacked_ = value;
            }
        }
    }
    Repaint();
}

TColor TCustomSeries::GetAreaBrushColor(TColor color) const
{
    // Areas use the point or series colour when points are coloured one by one or AreaColor is
    // clTeeColor; otherwise they use the fixed AreaColor.
    return ColorEachPoint() || areaColor_ == clTeeColor ? color : areaColor_;
}

double TCustomSeries::PointOrigin(int valueIndex, bool sumAll) const
{
    // Like the bar version, this sums the values of active series before this one that
    // SameClassOrigin accepts and that have this index, taking only values on the same side of
    // zero as this point's value; sumAll covers all of them. Without a chart the start is 0.
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return 0;
    }
    const double value = MandatoryValueList()->Value(valueIndex);
    double result = 0;
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        TChartSeries* series = chart->Series(t);
        if (!sumAll && series == this) {
            break;
        }
        if (series->Active() && SameClassOrigin(series) && series->Count() > valueIndex) {
            const double origin = series->GetOriginValue(valueIndex);
            if (value >= 0 ? origin > 0 : origin < 0) {
                result += origin;
            }
        }
    }
    return result;
}

int TCustomSeries::CalcStackedPos(int valueIndex, double value) const
{
    // Gives the pixel for a stacked value. Percent stacks divide start plus value by the column
    // total, so 2 on 3 in a total of 10 lands at 50, and a zero total lands on the axis end pixel.
    // Plain stacks are capped at the end pixel, so no position passes it.
    TChartAxis* axis = MandatoryAxis();
    const int end = axis != nullptr ? axis->EndPixel() : 0;
    const double origin = PointOrigin(valueIndex, false);
    if (stacked_ == cssStack100) {
        const double total = PointOrigin(valueIndex, true);
        return total == 0 ? end : CalcPosValue((origin + value) * 100 / total);
    }
    return std::min(CalcPosValue(origin + value), end);
}

int TCustomSeries::GetOriginPos(int valueIndex) const
{
    // Stacked series start at the stacked pixel for value 0, the top of the series below.
    // Unstacked ones start at the vertical axis' end pixel (its start when inverted) or at the
    // horizontal axis' start pixel (its end when inverted).
    if (stacked_ == cssStack || stacked_ == cssStack100) {
        return CalcStackedPos(valueIndex, 0);
    }
    if (YMandatory()) {
        TChartAxis* axis = GetVertAxis();
        return axis == nullptr ? 0 : axis->Inverted() ? axis->StartPixel() : axis->EndPixel();
    }
    TChartAxis* axis = GetHorizAxis();
    return axis == nullptr ? 0 : axis->Inverted() ? axis->EndPixel() : axis->StartPixel();
}

int TCustomSeries::CalcXPos(int index) const
{
    if (!YMandatory() && (stacked_ == cssStack || stacked_ == cssStack100)) {
        return CalcStackedPos(index, XValues()->Value(index));
    }
    return inherited::CalcXPos(index);
}

int TCustomSeries::CalcYPos(int index) const
{
    if (YMandatory() && (stacked_ == cssStack || stacked_ == cssStack100)) {
        return CalcStackedPos(index, YValues()->Value(index));
    }
    return inherited::CalcYPos(index);
}

double TCustomSeries::MandatoryExtreme(bool isMax, bool stackedSums)
{
    // Gives the extreme of the mandatory values for axis scaling, skipping not-a-number points
    // and, unless nulls are ignored, null points; with nothing left it returns 0. With stacked
    // sums the maximum takes the higher of a value and its stacked top and the minimum the lower:
    // 5 on a start of 3 counts 8 for the maximum and 5 for the minimum, and -2 on -4 counts -2 and
    // -6.
    TChartValueList* values = MandatoryValueList();
    bool any = false;
    double result = 0;
    for (int t = 0; t < Count(); ++t) {
        if ((TreatNulls() != tnIgnore && IsNull(t)) || IsNotANumber(t)) {
            continue;
        }
        double value = values->Value(t);
        if (stackedSums) {
            value = std::max(value, PointOrigin(t, false) + value);
            if (!isMax) {
                value = std::min(values->Value(t), PointOrigin(t, false) + values->Value(t));
            }
        }
        result = !any ? value : isMax ? std::max(result, value) : std::min(result, value);
        any = true;
    }
    return result;
}

double TCustomSeries::MaxYValue()
{
    if (!YMandatory()) {
        return inherited::MaxYValue();
    }
    // Percent stacks always span 0..100 on the mandatory axis.
    return stacked_ == cssStack100 ? 100 : MandatoryExtreme(true, stacked_ == cssStack);
}

double TCustomSeries::MinYValue()
{
    if (!YMandatory()) {
        double result = inherited::MinYValue();
        if (stacked_ == cssStack) {
            for (int t = 0; t < Count(); ++t) {
                result = std::min(result, PointOrigin(t, false) + YValues()->Value(t));
            }
        }
        return result;
    }
    return stacked_ == cssStack100 ? 0 : MandatoryExtreme(false, stacked_ == cssStack);
}

double TCustomSeries::MaxXValue()
{
    if (YMandatory()) {
        return inherited::MaxXValue();
    }
    return stacked_ == cssStack100 ? 100 : MandatoryExtreme(true, stacked_ == cssStack);
}

double TCustomSeries::MinXValue()
{
    if (YMandatory()) {
        return inherited::MinXValue();
    }
    return stacked_ == cssStack100 ? 0 : MandatoryExtreme(false, false);
}

void TCustomSeries::CalcZOrder()
{
    TCustomAxisPanel* chart = ParentChart();
    if (stacked_ != cssNone && chart != nullptr && chart->View3D()) {
        // Shares the plane of the series before it: the counter stays.
        SetInternalZOrder(chart->MaxZOrder());
        return;
    }
    inherited::CalcZOrder();
}

void TCustomSeries::LinePrepareCanvas(TCanvas3D* canvas, TColor color)
{
    // Monochrome output draws lines in white.
    if (canvas->GetMonochrome()) {
        color = clWhite;
    }
    // In 3D the line is a ribbon: it is filled with the series brush image when one is loaded,
    // otherwise with LineBrush in the given colour, and it is outlined with LinePen as set. In 2D
    // only the pen is used, in the given colour.
    if (ParentChart()->View3D()) {
        if (TTeePicture* image = Brush()->ImageIfAny(); image != nullptr && image->Graphic() != nullptr) {
            ParentChart()->SetBrushCanvas(color, Brush(), clWhite);
        } else {
            canvas->Brush()->SetStyle(LineBrush());
            canvas->Brush()->SetColor(color);
        }
        canvas->AssignVisiblePen(LinePen());
    } else {
        canvas->Brush()->SetStyle(bsClear);
        canvas->AssignVisiblePenColor(LinePen(), color);
    }
}

TSeriesPointerStyle TCustomSeries::DoGetPointerStyle(int valueIndex)
{
    return OnGetPointerStyle.Assigned() ? OnGetPointerStyle(this, valueIndex) : pointer_->Style();
}

void TCustomSeries::DrawPointer(int x, int y, TColor color, int valueIndex)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    pointer_->PrepareCanvas(canvas, color);
    const TSeriesPointerStyle style = DoGetPointerStyle(valueIndex);
    // A handler may leave the canvas changed, so the pointer's settings are applied again after it
    // runs.
    if (OnGetPointerStyle.Assigned()) {
        pointer_->PrepareCanvas(canvas, color);
    }
    pointer_->Draw(x, y, color, style);
}

void TCustomSeries::DrawAllValues()
{
    TCustomAxisPanel* chart = ParentChart();
    // There are up to three passes over all values. The shadow pass moves both axes by the shadow
    // offset, hides pointers and replaces the draw colour; the axes, pointer visibility and colour
    // are restored before the next pass, which reads the same axes.
    if (chart != nullptr && shadow_->Visible() && shadow_->Size() != 0) {
        const TDrawColor color = ReplaceDrawColor(shadow_->Color());
        const bool pointerVisible = pointer_->Visible();
        pointer_->SetVisible(false);
        TChartAxis* horiz = GetHorizAxis();
        TChartAxis* vert = GetVertAxis();
        const int h0 = horiz->StartPixel();
        const int h1 = horiz->EndPixel();
        const int v0 = vert->StartPixel();
        const int v1 = vert->EndPixel();
        horiz->SetPixels(h0 + shadow_->HorizSize(), h1 + shadow_->HorizSize());
        vert->SetPixels(v0 + shadow_->VertSize(), v1 + shadow_->VertSize());
        inherited::DrawAllValues();
        horiz->SetPixels(h0, h1);
        vert->SetPixels(v0, v1);
        pointer_->SetVisible(pointerVisible);
        RestoreDrawColor(color);
    }
    if (chart != nullptr && outLine_->Visible()) {
        TChartPen saved;
        saved.Assign(LinePen());
        const TDrawColor color = ReplaceDrawColor(outLine_->Color());
        LinePen()->Assign(outLine_.get());
        // The outline pass draws a wider line under the real one, twice the line width plus the
        // outline width plus 1, so a 2-pixel line with a 1-pixel outline gets 6. The line pen is
        // saved and restored around this pass.
        LinePen()->SetWidth(2 * saved.Width() + outLine_->Width() + 1);
        inherited::DrawAllValues();
        LinePen()->Assign(&saved);
        // The series keeps its own colour (in 2D too): the line pen's
        // colour is not the series colour here.
        RestoreDrawColor(color);
    }
    // The real line comes last, on top of the shadow and the outline.
    inherited::DrawAllValues();
}

bool TCustomSeries::IsLastDrawn(int valueIndex) const
{
    // The last point drawn depends on direction: the last visible index when drawing forward, the
    // first when drawing backward.
    return DrawValuesForward() ? valueIndex == LastValueIndex() : valueIndex == FirstValueIndex();
}

void TCustomSeries::DrawValue(int valueIndex)
{
    // Values are drawn one at a time, each joining the previous call's point, which is kept in
    // oldX_, oldY_, oldBottomPos_ and oldColor_; every call ends by storing its own point there.
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    const TColor color = GetValueColor(valueIndex);
    int x = CalcXPos(valueIndex);
    int y = CalcYPos(valueIndex);
    // With tnSkip a null point takes the previous position, so the line passes on to the next real
    // point.
    if (color == clNone && TreatNulls() == tnSkip) {
        x = oldX_;
        y = oldY_;
    }
    if (canvas->Pen()->Color() != clBlack) {
        canvas->Pen()->SetColor(clBlack);
    }
    canvas->Brush()->SetColor(color);
    // With tnDontPaint, the point after a null starts from itself, so no segment crosses the gap.
    if (oldColor_ == clNone && TreatNulls() == tnDontPaint) {
        oldX_ = x;
        oldY_ = y;
    }
    bottomPos_ = GetOriginPos(valueIndex);
    const bool last = IsLastDrawn(valueIndex);
    // This is the first point drawn, so no previous point from this pass exists.
    if (valueIndex == FirstDisplayedIndex()) {
        if (dark3D_) {
            const int w = chart->SeriesWidth3D();
            // darkRatio_ is the depth's height over its width, the slope above which DrawRibbon
            // darkens a rising face; a zero width gives 1.
            darkRatio_ = w == 0 ? 1.0 : std::fabs(static_cast<double>(chart->SeriesHeight3D()) / w);
        }
        // When earlier points lie off screen, the line starts at the chart's edge (the right edge
        // when the axis is inverted), at the height where the segment from the previous point
        // crosses it.
        if (valueIndex == FirstValueIndex() && valueIndex > 0) {
            if (!drawArea_) {
                TChartAxis* horiz = GetHorizAxis();
                oldX_ = horiz->Inverted() ? chart->ChartRect().right : chart->ChartRect().left;
                const double x0 = XValues()->Value(valueIndex - 1);
                const double x1 = XValues()->Value(valueIndex);
                // Stairs, and two points with the same X, take this point's height directly, which
                // also avoids dividing by x1 - x0 = 0.
                if (stairs_ || x0 == x1) {
                    oldY_ = CalcYPos(valueIndex);
                } else {
                    const double y0 = YValues()->Value(valueIndex - 1);
                    const double y1 = YValues()->Value(valueIndex);
                    const double at = XScreenToValue(oldX_);
                    double value = 0;
                    // On a logarithmic axis the height is interpolated in log space, so halfway
                    // between 10 and 1000 gives 100; a value of 0 or below gives 0 instead.
                    if (GetVertAxis()->Logarithmic()) {
                        value = y0 <= 0 || y1 <= 0
                                    ? 0
                                    : std::exp(std::log(y0) + (at - x0) * (std::log(y1) - std::log(y0)) / (x1 - x0));
                    } else {
                        value = y0 + (at - x0) * (y1 - y0) / (x1 - x0);
                    }
                    oldY_ = CalcYPosValue(value);
                }
            } else {
                // Areas start at the point itself, with no lead-in segment.
                oldX_ = x;
                oldY_ = y;
                oldBottomPos_ = bottomPos_;
            }
            // The lead-in segment is drawn only when the previous point is not null.
            if (!IsNull(valueIndex - 1)) {
                DrawSegment(valueIndex, x, y, color, last, false);
            }
        }
        if (last && pointer_->Visible() && color != clNone) {
            DrawPointer(x, y, color, valueIndex);
        }
        // Canvases with full rotation close the start of the area with an end face.
        if (canvas->GetSupportsFullRotation() && drawArea_ && chart->View3D()) {
            canvas->RectangleZ(x, y, bottomPos_, StartZ(), EndZ());
        }
    } else {
        // Every later point draws the segment from the previous one, with pointers.
        DrawSegment(valueIndex, x, y, color, last, true);
    }
    oldX_ = x;
    oldY_ = y;
    oldBottomPos_ = bottomPos_;
    oldColor_ = color;
}

void TCustomSeries::DrawSegment(int valueIndex, int x, int y, TColor color, bool last, bool withPointers)
{
    // A null point ends the segment here unless nulls are ignored.
    if (color == clNone && TreatNulls() != tnIgnore) {
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    const bool is3D = chart->View3D();
    // Two points on one pixel join with nothing, but their pointers show.
    if (x != oldX_ || y != oldY_) {
        // 3D draws a ribbon for lines and areas alike. 2D draws a plain line only when no area is
        // drawn, in the point colour when both ColorEachPoint and ColorEachLine are on.
        if (is3D && (drawArea_ || drawLine_)) {
            DrawRibbon(x, y, color, last);
        }
        if (!drawArea_ && !is3D && drawLine_) {
            LinePrepareCanvas(canvas, ColorEachPoint() && colorEachLine_ ? color : GetSeriesColor());
            canvas->MoveTo(oldX_, oldY_);
            if (stairs_) {
                if (invertedStairs_) {
                    canvas->LineTo(oldX_, y);
                } else {
                    canvas->LineTo(x, oldY_);
                }
            }
            canvas->LineTo(x, y);
        }
        if (drawArea_) {
            DrawAreaPiece(valueIndex, x, y, color, last);
        }
    }
    // Each segment draws the pointer of its earlier end after the lines touching it, and the last
    // segment also draws its later end, so every pointer is painted once and above its lines. When
    // the earlier point was null and the mode is not tnDontPaint, its pointer takes this point's
    // colour.
    if (pointer_->Visible() && withPointers) {
        const int previous = DrawValuesForward() ? valueIndex - 1 : valueIndex + 1;
        TColor previousColor = oldColor_;
        if (oldColor_ == clNone && TreatNulls() != tnDontPaint) {
            previousColor = color;
        }
        if (previousColor != clNone) {
            DrawPointer(oldX_, oldY_, previousColor, previous);
        }
        if (last && color != clNone) {
            DrawPointer(x, y, color, valueIndex);
        }
    }
}

void TCustomSeries::DrawRibbon(int x, int y, TColor color, bool last)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    // Ribbons use the area brush colour when lines are coloured per point or an area is drawn, and
    // the series colour otherwise; a loaded brush image replaces the plain fill.
    const TColor brushColor = colorEachLine_ || drawArea_ ? GetAreaBrushColor(color) : GetSeriesColor();
    if (TTeePicture* image = Brush()->ImageIfAny(); image != nullptr && image->Graphic() != nullptr) {
        chart->SetBrushCanvas(brushColor, Brush(), clWhite);
    } else {
        canvas->Brush()->SetColor(brushColor);
        canvas->Brush()->SetStyle(LineBrush());
    }
    canvas->AssignVisiblePen(LinePen());
    const int z0 = StartZ();
    const int z1 = EndZ();
    const TColor saved = canvas->Brush()->Color();
    auto darken = [&]() {
        if (dark3D_) {
            canvas->Brush()->SetColor(ApplyDark(saved, DarkColorQuantity));
        }
    };
    // A sloped ribbon is an optional flat band LineHeight pixels tall at the front, capped at the
    // last point, followed by the ribbon face running in depth from the previous point.
    if (!stairs_) {
        if (lineHeight_ != 0 && !drawArea_) {
            TPoint band[4] = {{x, y}, {oldX_, oldY_}, {oldX_, oldY_ + lineHeight_}, {x, y + lineHeight_}};
            canvas->PlaneFour3D(band, z0, z0);
            if (last) {
                canvas->RectangleZ(x, y, y + lineHeight_, z0, z1);
            }
        }
        // A face rising more steeply than the depth slope is darkened: with darkRatio_ at 1, a
        // rise of 30 pixels over 20 gives 1.5 and darkens. Only rising segments qualify, since
        // oldY_ - y is positive only when the line climbs on screen.
        if (dark3D_ && !canvas->GetSupportsFullRotation() && x != oldX_ && darkRatio_ != 0 &&
            darkRatio_ < static_cast<double>(oldY_ - y) / (x - oldX_)) {
            canvas->Brush()->SetColor(ApplyDark(saved, DarkColorQuantity));
        }
        if (canvas->GetMonochrome()) {
            canvas->Brush()->SetColor(clWhite);
        }
        // With a gradient the face is projected, clipped, filled through the gradient's bounding
        // rectangle, and outlined again with a clear brush when the pen shows.
        if (!gradient_->Visible()) {
            canvas->Plane3D(TPoint{x, y}, TPoint{oldX_, oldY_}, z0, z1);
        } else {
            const TPoint face[4] = {
                canvas->Calculate3DPosition(x, y, z0), canvas->Calculate3DPosition(oldX_, oldY_, z0),
                canvas->Calculate3DPosition(oldX_, oldY_, z1), canvas->Calculate3DPosition(x, y, z1)};
            canvas->ClipPolygon(face);
            gradient_->SetStartColor(canvas->Brush()->Color());
            gradient_->Draw(canvas, RectFromPolygon(face));
            canvas->UnClipRectangle();
            if (canvas->Pen()->Style() != psClear) {
                canvas->Brush()->SetStyle(bsClear);
                canvas->Plane3D(TPoint{x, y}, TPoint{oldX_, oldY_}, z0, z1);
            }
        }
        // The brush colour is restored for the next segment.
        canvas->Brush()->SetColor(saved);
        return;
    }
    // Stairs draw two faces per step, one with RectangleY and one with RectangleZ. One of them is
    // darkened, and the brush is restored after it; the order depends on orientation and on
    // inverted stairs.
    if (YMandatory()) {
        if (!invertedStairs_) {
            canvas->RectangleY(oldX_, oldY_, x, z0, z1);
            darken();
            canvas->RectangleZ(x, y, oldY_, z0, z1);
            canvas->Brush()->SetColor(saved);
        } else {
            darken();
            canvas->RectangleZ(oldX_, oldY_, y, z0, z1);
            canvas->Brush()->SetColor(saved);
            canvas->RectangleY(x, y, oldX_, z0, z1);
        }
    } else if (!invertedStairs_) {
        canvas->RectangleZ(oldX_, oldY_, y, z0, z1);
        darken();
        canvas->RectangleY(oldX_, y, x, z0, z1);
        canvas->Brush()->SetColor(saved);
    } else {
        darken();
        canvas->RectangleY(oldX_, oldY_, x, z0, z1);
        canvas->Brush()->SetColor(saved);
        canvas->RectangleZ(x, oldY_, y, z0, z1);
    }
}

void TCustomSeries::PrepareAreaBrush(TColor color)
{
    // The pattern background is the area brush colour, or the series colour when that is
    // clTeeColor. With an image brush whose background equals the fill colour, white is used so
    // the image stays visible.
    TColor back = areaChartBrush_->Color() == clTeeColor ? GetSeriesColor() : areaChartBrush_->Color();
    if (TTeePicture* image = areaChartBrush_->ImageIfAny();
        image != nullptr && image->Graphic() != nullptr && back == color) {
        back = clWhite;
    }
    ParentChart()->SetBrushCanvas(color, areaChartBrush_.get(), back);
}

void TCustomSeries::DrawAreaPiece(int valueIndex, int x, int y, TColor color, bool last)
{
    // Fills the piece between the previous point, this point and their two origins.
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    const bool is3D = chart->View3D();
    const bool vertical = YMandatory();
    const TColor brushColor = GetAreaBrushColor(color);
    canvas->Brush()->SetColor(brushColor);
    if (areaLinesPen_->Visible()) {
        canvas->AssignVisiblePenColor(areaLinesPen_.get(),
                                      areaLinesPen_->Color() == clTeeColor ? brushColor : areaLinesPen_->Color());
    } else {
        // A hidden outline still closes the piece, in the fill colour.
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetColor(brushColor);
    }
    PrepareAreaBrush(brushColor);
    const int z0 = StartZ();
    const int z1 = EndZ();

    if (is3D) {
        // In 3D an end face closes the area at the last point and on both sides of a tnDontPaint
        // gap, darkened with Dark3D; the area brush is then set again for the piece itself.
        const bool nextBreaks = valueIndex + 1 < Count() && TreatNulls() == tnDontPaint && IsNull(valueIndex + 1);
        const bool previousBreaks = valueIndex > 0 && TreatNulls() == tnDontPaint && IsNull(valueIndex - 1);
        if (last || nextBreaks || previousBreaks) {
            if (dark3D_) {
                canvas->Brush()->SetColor(ApplyDark(canvas->Brush()->Color(), DarkColorQuantity));
            }
            if (vertical) {
                canvas->RectangleZ(x, y, bottomPos_, z0, z1);
            } else {
                canvas->RectangleY(x, y, bottomPos_, z0, z1);
            }
            PrepareAreaBrush(brushColor);
        }
    }
    const bool penVisible = canvas->Pen()->Style() != psClear;
    // Transparency 0 means no blend; otherwise the blend covers the piece's rectangle, projected
    // to the front face in 3D.
    auto beginBlend = [&](const TRect& bounds) -> TTeeBlend* {
        if (GetTransparency() == 0) {
            return nullptr;
        }
        return canvas->BeginBlending(is3D ? OrientRectangle(canvas->CalcRect3D(bounds, z0)) : bounds,
                                     GetTransparency());
    };

    if (!stairs_) {
        TPoint piece[4];
        // The quad runs from the previous origin up to the previous point, across to this point
        // and down to this origin; for horizontal series X and Y swap roles.
        if (vertical) {
            piece[0] = {oldX_, oldBottomPos_};
            piece[1] = {oldX_, oldY_};
            piece[2] = {x, y};
            piece[3] = {x, bottomPos_};
        } else {
            piece[0] = {oldBottomPos_, oldY_};
            piece[1] = {oldX_, oldY_};
            piece[2] = {x, y};
            piece[3] = {bottomPos_, y};
        }
        TTeeBlend* blend = beginBlend(RectFromPolygon(piece));
        if (!is3D) {
            if (!gradient_->Visible()) {
                canvas->Polygon(piece);
            } else {
                canvas->ClipPolygon(piece);
                // The 2D gradient is clipped to the quad but spans from the highest value down to
                // the origin, so adjacent pieces continue one gradient instead of each starting
                // over. The previous point's vertical edge is drawn again after the fill.
                const int top = CalcPosValue(MandatoryValueList()->MaxValue());
                const TRect area = vertical ? OrientRectangle(TRect{oldX_, top, x, bottomPos_})
                                            : OrientRectangle(TRect{bottomPos_, oldY_, top, y});
                gradient_->Draw(canvas, area);
                canvas->UnClipRectangle();
                canvas->Brush()->SetStyle(bsClear);
                if (penVisible) {
                    if (vertical) {
                        canvas->Line(oldX_, oldY_, oldX_, oldBottomPos_);
                    } else {
                        canvas->Line(oldBottomPos_, oldY_, oldX_, oldY_);
                    }
                }
            }
        } else {
            const int rotation = chart->View3DOptions()->Rotation();
            // Seen from behind (rotation 91..269), the face goes on the back plane.
            const int z = rotation >= 91 && rotation <= 269 ? z1 : z0;
            if (!gradient_->Visible()) {
                canvas->PlaneWithZ(piece, z);
            } else {
                gradient_->Draw(canvas, piece, z);
            }
            if (canvas->GetSupportsFullRotation()) {
                canvas->PlaneWithZ(piece, z1);
            }
        }
        if (blend != nullptr) {
            canvas->EndBlending(blend);
        }
    } else {
        // A stair step is a rectangle from the previous point to this one at the previous value
        // (or at this value for inverted stairs), down to the matching origin.
        int value = vertical ? oldY_ : oldX_;
        int origin = oldBottomPos_;
        if (invertedStairs_) {
            value = vertical ? y : x;
            origin = bottomPos_;
        }
        const TRect step = vertical ? TRect{oldX_, origin, x + 1, value} : TRect{origin, oldY_ + 1, value + 1, y};
        TTeeBlend* blend = beginBlend(OrientRectangle(step));
        if (!is3D) {
            if (!gradient_->Visible()) {
                canvas->Rectangle(step);
            } else {
                gradient_->Draw(canvas, OrientRectangle(step));
                if (penVisible) {
                    canvas->Brush()->SetStyle(bsClear);
                    canvas->Rectangle(step);
                }
            }
        } else {
            canvas->RectangleWithZ(step, z0);
            if (canvas->GetSupportsFullRotation()) {
                canvas->RectangleWithZ(step, z1);
            }
        }
        if (blend != nullptr) {
            canvas->EndBlending(blend);
        }
        // Step outlines draw a tread and a riser per step, leaving out the riser at the last
        // visible point and the leading vertical edge on the first piece drawn.
        if (LinePen()->Visible()) {
            canvas->AssignVisiblePen(LinePen());
            const bool lastVisible = valueIndex == LastValueIndex();
            const bool second = valueIndex == FirstDisplayedIndex() + (DrawValuesForward() ? 1 : -1);
            if (vertical) {
                if (!invertedStairs_) {
                    canvas->LineWithZ(oldX_, oldY_, x, oldY_, z0);
                    if (!lastVisible) {
                        canvas->LineWithZ(x, oldY_, x, y, z0);
                    }
                } else {
                    if (!lastVisible) {
                        canvas->LineWithZ(oldX_, oldY_, oldX_, y, z0);
                    }
                    canvas->LineWithZ(oldX_, y, x, y, z0);
                }
                if (!second) {
                    canvas->LineWithZ(oldX_, oldBottomPos_, oldX_, oldY_, z0);
                }
            } else {
                if (!invertedStairs_) {
                    canvas->LineWithZ(oldX_, oldY_, oldX_, y, z0);
                    if (!lastVisible) {
                        canvas->LineWithZ(oldX_, y, x, y, z0);
                    }
                } else {
                    if (!lastVisible) {
                        canvas->LineWithZ(oldX_, oldY_, x, oldY_, z0);
                    }
                    canvas->LineWithZ(x, oldY_, x, y, z0);
                }
                if (!second) {
                    canvas->LineWithZ(oldBottomPos_, oldY_, oldX_, oldY_, z0);
                }
            }
        }
        return;
    }
    // Non-stair areas trace their top edge with LinePen at the front.
    if (LinePen()->Visible()) {
        canvas->AssignVisiblePen(LinePen());
        canvas->LineWithZ(oldX_, oldY_, x, y, z0);
    }
}

void TCustomSeries::DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position)
{
    // Marks are placed at the series' front depth, and only vertical series apply the arrow length
    // here.
    Marks()->ZPosition = StartZ();
    if (YMandatory()) {
        Marks()->ApplyArrowLength(position);
    }
    inherited::DrawMark(index, text, position);
}

int TCustomSeries::CalcMarkLength(int)
{
    // Line-family marks reserve callout length plus distance, whatever the point.
    return Marks()->Callout()->Length() + Marks()->Callout()->Distance();
}

void TCustomSeries::InternalCalcMargin(bool sameSide, bool horizontal, int& a, int& b)
{
    // Margins grow to fit the pointer, then to at least the stair line width and the outline width
    // on both sides. Marks count only on the value-axis side: sameSide is true when the margins
    // run along the value axis.
    if (horizontal) {
        pointer_->CalcHorizMargins(a, b);
    } else {
        pointer_->CalcVerticalMargins(a, b);
    }
    if (drawLine_ && stairs_) {
        a = std::max(a, LinePen()->Width());
        b = std::max(b, LinePen()->Width());
    }
    if (outLine_->Visible()) {
        a = std::max(a, outLine_->Width());
        b = std::max(b, outLine_->Width());
    }
    if (Marks()->Visible() && sameSide) {
        const int length = CalcMarkLength(-1);
        if (YMandatory()) {
            a = std::max(b, length);
        } else {
            b = std::max(a, length);
        }
    }
}

void TCustomSeries::CalcHorizMargins(int& leftMargin, int& rightMargin)
{
    inherited::CalcHorizMargins(leftMargin, rightMargin);
    InternalCalcMargin(!YMandatory(), true, leftMargin, rightMargin);
}

void TCustomSeries::CalcVerticalMargins(int& topMargin, int& bottomMargin)
{
    inherited::CalcVerticalMargins(topMargin, bottomMargin);
    InternalCalcMargin(YMandatory(), false, topMargin, bottomMargin);
    // 3D lines with a height hang LineHeight below the points, so the bottom margin covers it.
    if (ParentChart() != nullptr && ParentChart()->View3D() && !drawArea_ && lineHeight_ >= 1) {
        bottomMargin = std::max(bottomMargin, lineHeight_);
    }
}

bool TCustomSeries::ClickedPointer(int valueIndex, int tmpX, int tmpY, int x, int y)
{
    // A pointer is hit when the click lies strictly within HorizSize and VertSize pixels of the
    // point; psNothing pointers are never hit.
    return DoGetPointerStyle(valueIndex) != psNothing && std::abs(tmpX - x) < pointer_->HorizSize() &&
           std::abs(tmpY - y) < pointer_->VertSize();
}

int TCustomSeries::Clicked(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    // In 3D the click is mapped to the front plane before any test.
    if (chart != nullptr && chart->View3D()) {
        chart->Canvas()->Calculate2DPosition(x, y, StartZ());
    }
    int result = inherited::Clicked(x, y);
    // The base result wins. Otherwise the visible points are scanned, starting one earlier with
    // ClickableLine so the segment entering the view can be hit.
    if (result != -1 || FirstValueIndex() < 0 || LastValueIndex() < 0) {
        return result;
    }
    const TPoint p{x, y};
    const int start = clickableLine_ ? std::max(0, FirstValueIndex() - 1) : FirstValueIndex();
    int oldX = 0;
    int oldY = 0;
    for (int t = start; t <= LastValueIndex() && t < Count(); ++t) {
        const int tx = CalcXPos(t);
        const int ty = CalcYPos(t);
        // A pointer hit fires OnClickPointer with the click and returns that point.
        if (pointer_->Visible() && ClickedPointer(t, tx, ty, x, y)) {
            if (OnClickPointer.Assigned()) {
                OnClickPointer(this, t, x, y);
            }
            return t;
        }
        if (tx == x && ty == y) {
            return t;
        }
        // Segment hits return the earlier point, t - 1. In 3D the test area is the ribbon's
        // parallelogram, offset by the series' width and height in depth; stairs test their two
        // legs; otherwise the straight segment is tested.
        if (clickableLine_ && t > start) {
            bool hit = false;
            if (chart != nullptr && chart->View3D()) {
                const int w = chart->SeriesWidth3D();
                const int h = chart->SeriesHeight3D();
                const TPoint band[4] = {{oldX, oldY}, {tx, ty}, {tx + w, ty - h}, {oldX + w, oldY - h}};
                hit = PointInPolygon(p, band);
            } else if (stairs_) {
                hit = invertedStairs_ ? PointInLine(p, oldX, oldY, oldX, ty) || PointInLine(p, oldX, ty, tx, ty)
                                      : PointInLine(p, oldX, oldY, tx, oldY) || PointInLine(p, tx, oldY, tx, ty);
            } else {
                hit = PointInLine(p, oldX, oldY, tx, ty);
            }
            // Areas also count the filled quad under the segment, down to both points' origins.
            if (!hit && drawArea_) {
                const int o0 = GetOriginPos(t - 1);
                const int o1 = GetOriginPos(t);
                TPoint area[4];
                if (YMandatory()) {
                    area[0] = {oldX, o0};
                    area[1] = {oldX, oldY};
                    area[2] = {tx, ty};
                    area[3] = {tx, o1};
                } else {
                    area[0] = {o0, oldY};
                    area[1] = {oldX, oldY};
                    area[2] = {tx, ty};
                    area[3] = {o1, ty};
                }
                hit = PointInPolygon(p, area);
            }
            if (hit) {
                return t - 1;
            }
        }
        oldX = tx;
        oldY = ty;
    }
    return -1;
}

bool TCustomSeries::RaiseClicked() const
{
    // Clicks are also raised when a visible pointer has a click handler.
    return inherited::RaiseClicked() || (pointer_->Visible() && OnClickPointer.Assigned());
}

// ===== 6. Line, point and area series ========================================

namespace {

// What the line family's kinds publish beside the common settings.
template <class T>
void PublishLineSettings(TPublisher<T>& p)
{
    // These line-family settings are shared by the line and area kinds; point series publish their
    // own shorter list.
    p.Property("ClickableLine", &TCustomSeries::ClickableLine, &TCustomSeries::SetClickableLine).Default(true);
    p.Property("Dark3D", &TCustomSeries::Dark3D, &TCustomSeries::SetDark3D).Default(true);
    p.Property("InvertedStairs", &TCustomSeries::InvertedStairs, &TCustomSeries::SetInvertedStairs).Default(false);
    p.Property("LinePen", &TCustomSeries::LinePen, &TCustomSeries::SetLinePen);
    p.Property("Pointer", &TCustomSeries::Pointer, &TCustomSeries::SetPointer);
    p.Property("Stairs", &TCustomSeries::Stairs, &TCustomSeries::SetStairs).Default(false);
    p.Property("TreatNulls", &TCustomSeries::TreatNulls, &TCustomSeries::SetTreatNulls).Default(tnDontPaint);
}

}  // namespace

TLineSeries::TLineSeries(TComponent* owner) : TCustomSeries(owner)
{
    // Line series draw lines, with pointers hidden.
    SetDrawLine(true);
    SetSingleFunctionPoint(false);
    Pointer()->SetVisible(false);
}

void TLineSeries::Publish(TPublisher<TLineSeries>& p)
{
    PublishSeriesCommon(p);
    p.Property("Brush", &TLineSeries::Brush, &TLineSeries::SetBrush);
    PublishValueLists(p);
    p.Property("ColorEachLine", &TCustomSeries::ColorEachLine, &TCustomSeries::SetColorEachLine).Default(true);
    p.Property("Gradient", &TCustomSeries::Gradient, &TCustomSeries::SetGradient);
    p.Property("Shadow", &TCustomSeries::Shadow, &TCustomSeries::SetShadow);
    p.Property("Stacked", &TCustomSeries::Stacked, &TCustomSeries::SetStacked).Default(cssNone);
    p.Property("LineBrush", &TCustomSeries::LineBrush, &TCustomSeries::SetLineBrush).Default(bsSolid);
    p.Property("LineHeight", &TCustomSeries::LineHeight, &TCustomSeries::SetLineHeight).Default(0);
    p.Property("OutLine", &TCustomSeries::OutLine, &TCustomSeries::SetOutLine);
    PublishLineSettings(p);
}

void TLineSeries::Assign(TPersistent* source)
{
    // After the copy the series is forced back to a line, with no area and the line on. Pointers
    // keep the source's visibility only when the source is a line series.
    inherited::Assign(source);
    if (dynamic_cast<TLineSeries*>(source) == nullptr) {
        Pointer()->SetVisible(false);
    }
    SetDrawArea(false);
    SetDrawLine(true);
}

THorizLineSeries::THorizLineSeries(TComponent* owner) : TLineSeries(owner)
{
    SetHorizontal();
    // Horizontal lines are ordered by Y and draw every point, not only those in the visible range.
    SetVisibleRangeOnly(false);
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
}

int THorizLineSeries::CalcMarkLength(int)
{
    // Marks beside horizontal lines need the widest mark's width.
    return MaxMarkWidth();
}

void THorizLineSeries::DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position)
{
    // Marks go right of the point, or left with their width included when the origin lies right of
    // the arrow start; the mark is centred vertically by half its height.
    TMarksCallout* callout = Marks()->Callout();
    int d = callout->Length() + callout->Distance();
    const bool leftOfOrigin = GetOriginPos(index) > position.ArrowStart.x;
    if (leftOfOrigin) {
        d = -d - position.Width;
    }
    position.LeftTop.x += position.Width / 2 + d;
    position.LeftTop.y += position.Height / 2;
    position.ArrowEnd.x += d;
    position.ArrowStart.x += leftOfOrigin ? -callout->Distance() : callout->Distance();
    inherited::DrawMark(index, text, position);
}

TPointSeries::TPointSeries(TComponent* owner) : TCustomSeries(owner)
{
    // Point series fix their look in the constructor and again after every Assign: pointers on, no
    // area, no line and no clickable segments.
    SetFixed();
    Marks()->Callout()->SetLength(0);
    Marks()->Callout()->DefaultLength = 0;
}

void TPointSeries::Publish(TPublisher<TPointSeries>& p)
{
    PublishSeriesCommon(p);
    PublishValueLists(p);
    p.Property("Stacked", &TCustomSeries::Stacked, &TCustomSeries::SetStacked).Default(cssNone);
    p.Property("ClickableLine", &TCustomSeries::ClickableLine, &TCustomSeries::SetClickableLine).Default(true);
    p.Property("Pointer", &TCustomSeries::Pointer, &TCustomSeries::SetPointer);
    p.Property("Transparency", &TCustomSeries::GetTransparency, &TCustomSeries::SetTransparency).Default(0);
}

void TPointSeries::SetFixed()
{
    Pointer()->SetVisible(true);
    SetDrawArea(false);
    SetDrawLine(false);
    SetClickableLine(false);
}

void TPointSeries::Assign(TPersistent* source)
{
    inherited::Assign(source);
    SetFixed();
}

void TPointSeries::SetColorEachPoint(bool value)
{
    inherited::SetColorEachPoint(value);
    // Turning per-point colours on also sets the pointer colour to clTeeColor; turning them off
    // leaves the pointer colour as it is.
    if (value) {
        Pointer()->SetColor(clTeeColor);
    }
}

TTeeTransparency TPointSeries::GetTransparency() const
{
    // A point series keeps its transparency in the pointer.
    return Pointer()->Transparency();
}

void TPointSeries::SetTransparency(TTeeTransparency value)
{
    Pointer()->SetTransparency(value);
}

TAreaSeries::TAreaSeries(TComponent* owner) : TCustomSeries(owner)
{
    // Areas fill, with pointers hidden.
    SetDrawArea(true);
    SetSingleFunctionPoint(false);
    Pointer()->SetVisible(false);
}

void TAreaSeries::Publish(TPublisher<TAreaSeries>& p)
{
    PublishSeriesCommon(p);
    p.Property("ColorEachLine", &TCustomSeries::ColorEachLine, &TCustomSeries::SetColorEachLine).Default(true);
    p.Property("Gradient", &TCustomSeries::Gradient, &TCustomSeries::SetGradient);
    p.Property("AreaBrush", &TCustomSeries::AreaBrush, &TCustomSeries::SetAreaBrush).Default(bsSolid);
    p.Property("AreaChartBrush", &TCustomSeries::AreaChartBrush, &TCustomSeries::SetAreaChartBrush);
    p.Color("AreaColor", &TCustomSeries::AreaColor, &TCustomSeries::SetAreaColor).Default(clTeeColor);
    p.Property("AreaLinesPen", &TCustomSeries::AreaLinesPen, &TCustomSeries::SetAreaLinesPen);
    p.Property("DrawArea", &TCustomSeries::DrawArea, &TCustomSeries::SetDrawArea).Default(false);
    p.Property("MultiArea", &TAreaSeries::MultiArea, &TAreaSeries::SetMultiArea).Default(maNone);
    p.Property("StackGroup", &TAreaSeries::StackGroup, &TAreaSeries::SetStackGroup).Default(0);
    p.Property("Transparency", &TCustomSeries::GetTransparency, &TCustomSeries::SetTransparency).Default(0);
    p.Property("UseYOrigin", &TAreaSeries::UseYOrigin, &TAreaSeries::SetUseOrigin).Default(false);
    p.Property("YOrigin", &TAreaSeries::YOrigin, &TAreaSeries::SetOrigin).Default(0.0);
    PublishLineSettings(p);
    PublishValueLists(p);
}

void TAreaSeries::Assign(TPersistent* source)
{
    // After the copy the series is forced to draw both area and line. Origin and stack group are
    // copied when either class derives from the other; otherwise the pointer is hidden.
    inherited::Assign(source);
    SetDrawArea(true);
    SetDrawLine(true);
    auto* area = dynamic_cast<TAreaSeries*>(source);
    if (area != nullptr && (area->ClassType()->InheritsFrom(ClassType()) || InheritsFrom(area->ClassType()))) {
        yOrigin_ = area->yOrigin_;
        stackGroup_ = area->stackGroup_;
        useYOrigin_ = area->useYOrigin_;
    } else {
        Pointer()->SetVisible(false);
    }
}

TMultiArea TAreaSeries::MultiArea() const
{
    // MultiArea is a view over Stacked, with no field of its own; cssOverlap reads as maNone.
    switch (Stacked()) {
    case cssStack: return maStacked;
    case cssStack100: return maStacked100;
    default: return maNone;
    }
}

void TAreaSeries::SetMultiArea(TMultiArea value)
{
    // Setting it goes through SetStacked, so every related series on the chart follows.
    SetStacked(value == maStacked ? cssStack : value == maStacked100 ? cssStack100 : cssNone);
}

int TAreaSeries::GetOriginPos(int valueIndex) const
{
    // A fixed origin overrides both the stacked origin and the axis edge.
    return useYOrigin_ ? CalcPosValue(yOrigin_) : inherited::GetOriginPos(valueIndex);
}

bool TAreaSeries::SameClassOrigin(TChartSeries* series) const
{
    auto* area = dynamic_cast<TAreaSeries*>(series);
    // Only areas in the same StackGroup stack on one another, so groups form separate piles.
    return inherited::SameClassOrigin(series) && area != nullptr && area->stackGroup_ == stackGroup_;
}

double TAreaSeries::MaxYValue()
{
    const double result = inherited::MaxYValue();
    // With a fixed origin, the mandatory axis' range always includes it, so the fill's base stays
    // in view; the three other extremes follow the same rule.
    return YMandatory() && useYOrigin_ ? std::max(result, yOrigin_) : result;
}

double TAreaSeries::MinYValue()
{
    const double result = inherited::MinYValue();
    return YMandatory() && useYOrigin_ ? std::min(result, yOrigin_) : result;
}

double TAreaSeries::MaxXValue()
{
    const double result = inherited::MaxXValue();
    return !YMandatory() && useYOrigin_ ? std::max(result, yOrigin_) : result;
}

double TAreaSeries::MinXValue()
{
    const double result = inherited::MinXValue();
    return !YMandatory() && useYOrigin_ ? std::min(result, yOrigin_) : result;
}

bool TAreaSeries::DrawSeriesForward(int index) const
{
    // Stacked areas draw forward unless the mandatory axis is inverted; a missing axis counts as
    // forward.
    if (MultiArea() == maNone) {
        return inherited::DrawSeriesForward(index);
    }
    TChartAxis* axis = MandatoryAxis();
    return axis == nullptr || !axis->Inverted();
}

void TAreaSeries::CalcZOrder()
{
    if (MultiArea() == maNone) {
        inherited::CalcZOrder();
        return;
    }
    // Stacked areas share the depth plane of the first active series before them in the same
    // stack; the first of a stack skips TCustomSeries' rule for stacked series and goes straight
    // to TChartSeries.
    if (TCustomAxisPanel* chart = ParentChart(); chart != nullptr) {
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            TChartSeries* series = chart->Series(t);
            if (series == this) {
                break;
            }
            if (series->Active() && SameClassOrigin(series)) {
                SetInternalZOrder(series->GetZOrder());
                return;
            }
        }
    }
    // The first area of a stack takes a plane of its own.
    TChartSeries::CalcZOrder();
}

THorizAreaSeries::THorizAreaSeries(TComponent* owner) : TAreaSeries(owner)
{
    SetHorizontal();
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
    Gradient()->SetDirection(gdLeftRight);
}

// Marks always go right of the point, centred vertically on the arrow end, with a flat arrow.
void THorizAreaSeries::DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position)
{
    TMarksCallout* callout = Marks()->Callout();
    const int d = callout->Length() + callout->Distance();
    position.LeftTop.y = position.ArrowEnd.y - position.Height / 2;
    position.LeftTop.x += position.Width / 2 + d;
    position.ArrowEnd.x += d;
    position.ArrowStart.y = position.ArrowEnd.y;
    position.ArrowStart.x += callout->Distance();
    inherited::DrawMark(index, text, position);
}

// --- Fast line ----------------------------------------------------------------

TFastLineSeries::TFastLineSeries(TComponent* owner) : TCustomLineSeries(owner)
{
    // Fast lines default to ignoring nulls.
    SetTreatNulls(tnIgnore);
    SetKeepPointPastRange(true);
    SetSingleFunctionPoint(false);
}

void TFastLineSeries::Publish(TPublisher<TFastLineSeries>& p)
{
    PublishSeriesCommon(p);
    p.Property("AutoRepaint", &TFastLineSeries::AutoRepaint, &TFastLineSeries::SetAutoRepaint).Default(true);
    p.Property("DrawAllPoints", &TFastLineSeries::DrawAllPoints, &TFastLineSeries::SetDrawAllPoints).Default(true);
    p.Property("IgnoreNulls", &TFastLineSeries::IgnoreNulls, &TFastLineSeries::SetIgnoreNulls).Default(true);
    p.Property("InvertedStairs", &TFastLineSeries::InvertedStairs, &TFastLineSeries::SetInvertedStairs).Default(false);
    p.Property("LinePen", &TFastLineSeries::LinePen, &TFastLineSeries::SetLinePen);
    p.Property("Stairs", &TFastLineSeries::Stairs, &TFastLineSeries::SetStairs).Default(false);
    p.Property("TreatNulls", &TFastLineSeries::TreatNulls, &TFastLineSeries::SetTreatNulls).Default(tnIgnore);
    PublishValueLists(p);
}

void TFastLineSeries::Assign(TPersistent* source)
{
    if (auto* series = dynamic_cast<TFastLineSeries*>(source)) {
        autoRepaint_ = series->autoRepaint_;
        drawAllPoints_ = series->drawAllPoints_;
        // The DC pen handle is copied as is; it is a stock object, shared rather than owned.
        fastPen_ = series->fastPen_;
        dcPen_ = series->dcPen_;
        ignoreNulls_ = series->ignoreNulls_;
        invertedStairs_ = series->invertedStairs_;
        stairs_ = series->stairs_;
    }
    inherited::Assign(source);
}

void TFastLineSeries::SetFastPen(bool value)
{
    // Without TeeSetDCPenColor the fast pen is unavailable and nothing changes. Otherwise the
    // stock DC_PEN is taken, and its colour is set at each PreparePen.
    if (TeeSetDCPenColor == nullptr) {
        return;
    }
    fastPen_ = value;
    dcPen_ = GetStockObject(DC_PEN);
}

void TFastLineSeries::SetSeriesColor(TColor color)
{
    inherited::SetSeriesColor(color);
    // Series colour and line pen colour are kept equal in both directions: setting the pen
    // re-applies its colour as the series colour.
    LinePen()->SetColor(color);
}

void TFastLineSeries::SetPen(TChartPen* value)
{
    inherited::SetPen(value);
    SetSeriesColor(LinePen()->Color());
}

void TFastLineSeries::CalcPosition(int valueIndex, int& x, int& y) const
{
    // Positions come straight from the axes, with none of the line family's stacking or offsets.
    x = GetHorizAxis()->CalcXPosValue(XValues()->Value(valueIndex));
    y = GetVertAxis()->CalcYPosValue(YValues()->Value(valueIndex));
}

void TFastLineSeries::DoMove(int x, int y)
{
    // While batching, a move ends the current run and starts a new one, so gaps split the drawing
    // into separate polylines.
    if (batching_) {
        FlushRun();
        run_.push_back(TPoint{x, y});
        return;
    }
    TCanvas3D* canvas = ParentChart()->Canvas();
    if (ParentChart()->View3D()) {
        canvas->MoveTo3D(x, y, MiddleZ());
    } else {
        canvas->MoveTo(x, y);
    }
}

void TFastLineSeries::LineTo(int x, int y)
{
    if (batching_) {
        run_.push_back(TPoint{x, y});
        return;
    }
    TCanvas3D* canvas = ParentChart()->Canvas();
    if (ParentChart()->View3D()) {
        canvas->LineTo3D(x, y, MiddleZ());
    } else {
        canvas->LineTo(x, y);
    }
}

void TFastLineSeries::FlushRun()
{
    // A run needs two points to draw; it is cleared either way.
    if (run_.size() >= 2) {
        TCanvas3D* canvas = ParentChart()->Canvas();
        if (ParentChart()->View3D()) {
            canvas->Polyline(run_, MiddleZ());
        } else {
            canvas->Polyline(std::span<const TPoint>(run_));
        }
    }
    run_.clear();
}

void TFastLineSeries::PrepareCanvas()
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    canvas->AssignVisiblePen(LinePen());
    canvas->Brush()->SetStyle(bsClear);
    // Transparent background mode keeps the gaps in dotted or dashed pens showing what lies
    // behind.
    canvas->SetBackMode(cbmTransparent);
}

void TFastLineSeries::DrawAllValues()
{
    const int first = FirstValueIndex();
    const int last = LastValueIndex();
    // Nothing visible: nothing to join.
    if (first < 0 || last < first) {
        return;
    }
    PrepareCanvas();
    // Points are gathered into runs, and each run goes out as one polyline call instead of a line
    // call per point. batching_ is cleared at the end, so NotifyNewValue later draws directly.
    batching_ = true;
    run_.clear();
    run_.reserve(static_cast<std::size_t>(last - first) + 2);
    // From the point before the first (points that are not numbers are
    // left out).
    int start = first > 0 ? first - 1 : first;
    while (start < last && IsNotANumber(start)) {
        ++start;
    }
    CalcPosition(start, lastX_, lastY_);
    DoMove(lastX_, lastY_);
    // Drawing resumes after start, never before first, and skips not-a-number points so they add
    // no vertices.
    for (int t = std::max(start + 1, first); t <= last; ++t) {
        if (!IsNotANumber(t)) {
            DrawValue(t);
        }
    }
    FlushRun();
    batching_ = false;
}

void TFastLineSeries::DrawValue(int valueIndex)
{
    int x = 0;
    int y = 0;
    CalcPosition(valueIndex, x, y);
    // Points landing on the previous pixel column are dropped: with DrawAllPoints off, any point
    // at the same X; with it on, only one at the same X and Y. (100, 50) followed by (100, 80)
    // draws the second only when DrawAllPoints is on.
    if (x == lastX_ && (!drawAllPoints_ || y == lastY_)) {
        return;
    }
    // IgnoreNulls skips all null handling. Otherwise a null is drawn only with tnIgnore, tnSkip
    // keeps the pen at the last position, and with tnDontPaint the point after a null is reached
    // by a move without a line.
    if (!ignoreNulls_) {
        bool drawn = true;
        if (IsNull(valueIndex)) {
            drawn = TreatNulls() == tnIgnore;
            if (TreatNulls() == tnSkip) {
                x = lastX_;
                y = lastY_;
            }
        } else if (TreatNulls() == tnDontPaint && valueIndex > 0 && IsNull(valueIndex - 1)) {
            drawn = false;
        }
        if (!drawn) {
            DoMove(x, y);
            lastX_ = x;
            lastY_ = y;
            return;
        }
    }
    // Stairs go through a corner first: for inverted stairs at the new Y above the old X,
    // otherwise at the old Y below the new X.
    if (stairs_) {
        if (invertedStairs_) {
            LineTo(lastX_, y);
        } else {
            LineTo(x, lastY_);
        }
    }
    LineTo(x, y);
    lastX_ = x;
    lastY_ = y;
}

void TFastLineSeries::PreparePen()
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    // The fast pen selects the stock DC pen and sets its colour on the device context, so no pen
    // object is made per draw; otherwise the line pen is assigned as usual.
    if (fastPen_ && TeeSetDCPenColor != nullptr) {
        SelectObject(canvas->GetHandle(), dcPen_);
        TeeSetDCPenColor(canvas->GetHandle(), static_cast<COLORREF>(ColorToRGB(LinePen()->Color())));
    } else {
        canvas->AssignVisiblePen(LinePen());
    }
}

void TFastLineSeries::NotifyNewValue(TChartSeries* sender, int valueIndex)
{
    // With AutoRepaint the base handles the new value. Otherwise only the new segment is drawn,
    // directly from the previous point, and listeners still hear of the point first.
    if (autoRepaint_) {
        inherited::NotifyNewValue(sender, valueIndex);
        return;
    }
    // Only the new segment goes on screen; listeners still hear the point.
    if (OnAfterAdd.Assigned()) {
        OnAfterAdd(sender, valueIndex);
    }
    NotifyValue(veAdd, valueIndex);
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr || !Active() || chart->Canvas()->ReferenceCanvas() == nullptr) {
        return;
    }
    // For the first point the move is to the point itself, so DrawValue finds the same pixel and
    // draws nothing.
    CalcPosition(valueIndex > 0 ? valueIndex - 1 : 0, lastX_, lastY_);
    PreparePen();
    DoMove(lastX_, lastY_);
    DrawValue(valueIndex);
}

void TFastLineSeries::DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position)
{
    Marks()->ApplyArrowLength(position);
    inherited::DrawMark(index, text, position);
}

int TFastLineSeries::PenMargin() const
{
    // Gives the margin for the pen's width, rounded toward the pen: width 1 gives 1, 2 gives 2, 4
    // gives 3 and 5 gives 4. The division truncates toward zero, so (1 - 2) / 2 is 0.
    const int w = LinePen()->Width();
    return w - (w - 2) / 2;
}

void TFastLineSeries::CalcHorizMargins(int& leftMargin, int& rightMargin)
{
    inherited::CalcHorizMargins(leftMargin, rightMargin);
    leftMargin += PenMargin();
    rightMargin += PenMargin();
}

void TFastLineSeries::CalcVerticalMargins(int& topMargin, int& bottomMargin)
{
    inherited::CalcVerticalMargins(topMargin, bottomMargin);
    topMargin += PenMargin();
    bottomMargin += PenMargin();
}

int TFastLineSeries::Clicked(int x, int y)
{
    const int first = FirstValueIndex();
    const int last = LastValueIndex();
    if (first < 0 || last < 0) {
        return -1;
    }
    if (ParentChart() != nullptr) {
        // Clicks are mapped to the series' middle depth, where the line is drawn in 3D.
        ParentChart()->Canvas()->Calculate2DPosition(x, y, MiddleZ());
    }
    const TPoint p{x, y};
    int oldX = 0;
    int oldY = 0;
    for (int t = first; t <= last && t < Count(); ++t) {
        const int px = CalcXPos(t);
        const int py = CalcYPos(t);
        if (px == x && py == y) {
            return t;
        }
        // A hit on a segment returns its earlier point.
        if (t > first && PointInLine(p, px, py, oldX, oldY)) {
            return t - 1;
        }
        oldX = px;
        oldY = py;
    }
    return -1;
}

// ===== 6b. Circled series and pie =============================================

namespace {

constexpr double Pi = 3.14159265358979323846;

// The display's size; headless runs answer the platform's fixed size.
void ScreenSize(int& width, int& height)
{
    // Screen and system sizes give the display's aspect for AdjustScreenRatio.
    if (Screen != nullptr) {
        width = Screen->Width();
        height = Screen->Height();
    } else {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
}

}  // namespace

TCircledShadow::TCircledShadow(const TNotifyEvent& onChange) : TTeeShadow(onChange)
{
    // The circled shadow starts 3 pixels deep, in a fixed colour.
    InitValues(0xA0A0A0, 3);
}

TCircledSeries::TCircledSeries(TComponent* owner) : TChartSeries(owner)
{
    const TNotifyEvent changed = TNotifyEvent::Bind<&TCircledSeries::CanvasChanged>(this);
    // Every point is always drawn, not only those in the visible range, and X carries the angle
    // name.
    SetVisibleRangeOnly(false);
    XValues()->SetName(TeeMsg_ValuesAngle);
    gradient_ = std::make_unique<TTeeGradient>(changed);
    shadow_ = std::make_unique<TCircledShadow>(changed);
}

TCircledSeries::~TCircledSeries()
{
    // destroying_ makes SetParentProperties restore the chart's saved 3D options even though the
    // series is still active.
    destroying_ = true;
    SetParentProperties(true);
}

void TCircledSeries::Publish(TPublisher<TCircledSeries>& p)
{
    p.Property("Circled", &TCircledSeries::Circled, &TCircledSeries::SetCircled).Default(false);
    p.Property("CustomXRadius", &TCircledSeries::CustomXRadius, &TCircledSeries::SetCustomXRadius).Default(0);
    p.Property("CustomYRadius", &TCircledSeries::CustomYRadius, &TCircledSeries::SetCustomYRadius).Default(0);
    p.Property("Shadow", &TCircledSeries::Shadow, &TCircledSeries::SetShadow);
}

void TCircledSeries::Assign(TPersistent* source)
{
    if (auto* circled = dynamic_cast<TCircledSeries*>(source)) {
        circled_ = circled->circled_;
        // Rotation goes through its setter so the radians are recomputed.
        SetRotationAngle(circled->rotationAngle_);
        customXRadius_ = circled->customXRadius_;
        customYRadius_ = circled->customYRadius_;
        circleBackColor_ = circled->circleBackColor_;
        gradient_->Assign(circled->gradient_.get());
        shadow_->Assign(circled->shadow_.get());
    }
    inherited::Assign(source);
}

template <class F>
void TCircledSeries::ForEachKindred(F f)
{
    // Applies f to each circled series on the chart whose class is this series' class or one of
    // its ancestors, this one included; without a chart it applies f only to this one. The circled
    // state and the custom radii are shared this way.
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        f(this);
        return;
    }
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        if (auto* series = dynamic_cast<TCircledSeries*>(chart->Series(t));
            series != nullptr && ClassType()->InheritsFrom(series->ClassType())) {
            f(series);
        }
    }
}

void TCircledSeries::SetCircled(bool value)
{
    ForEachKindred([value](TCircledSeries* series) {
        series->circled_ = value;
        // Outside loading, the custom radii are reset along with the circled flag, so a circled
        // pie takes its size from the screen ratio; while loading, the streamed radii are kept.
        if (!series->ComponentState().Contains(csLoading)) {
            series->customXRadius_ = 0;
            series->customYRadius_ = 0;
        }
        series->Repaint();
    });
}

void TCircledSeries::SetCustomXRadius(int value)
{
    ForEachKindred([value](TCircledSeries* series) { series->SetIntegerProperty(series->customXRadius_, value); });
}

void TCircledSeries::SetCustomYRadius(int value)
{
    ForEachKindred([value](TCircledSeries* series) { series->SetIntegerProperty(series->customYRadius_, value); });
}

void TCircledSeries::SetRotationAngle(int value)
{
    // The angle is kept below one turn by remainder: 370 becomes 10, while -30 stays -30 because
    // the C++ remainder keeps the sign. The radians are refreshed on every call, changed or not.
    const int angle = value % 360;
    if (rotationAngle_ != angle) {
        rotationAngle_ = angle;
        Repaint();
    }
    rotationRadians_ = rotationAngle_ * TeePiStep;
}

void TCircledSeries::SetActive(bool value)
{
    inherited::SetActive(value);
    // An inactive series hands the chart's 3D options back, and an active one takes them over.
    SetParentProperties(!Active());
}

void TCircledSeries::SetParentChart(TCustomAxisPanel* chart)
{
    // Moving to another chart restores the old chart's 3D options before leaving and takes over
    // the new chart's after joining.
    if (chart == ParentChart()) {
        return;
    }
    SetParentProperties(true);
    inherited::SetParentChart(chart);
    if (chart != nullptr) {
        SetParentProperties(false);
    }
}

void TCircledSeries::SetParentProperties(bool enableParentProps)
{
    TCustomAxisPanel* chart = ParentChart();
    // Charts being destroyed, canvases with full rotation and charts without 3D options are left
    // alone.
    if (chart == nullptr || chart->ComponentState().Contains(csDestroying) ||
        chart->Canvas()->GetSupportsFullRotation() || chart->View3DOptions() == nullptr) {
        return;
    }
    // Restoring applies only when the series is inactive or being destroyed. It copies the backup
    // back and drops it, so a second restore does nothing.
    if (enableParentProps && (!Active() || destroying_)) {
        if (backup3D_ != nullptr) {
            chart->View3DOptions()->Assign(backup3D_.get());
            backup3D_.reset();
        }
        return;
    }
    // Taking over saves the chart's options once and then sets the series' own; further calls
    // while the backup exists change nothing.
    if (!enableParentProps && backup3D_ == nullptr) {
        backup3D_ = std::make_unique<TView3DOptions>(nullptr);
        backup3D_->Assign(chart->View3DOptions());
        InitCustom3DOptions();
    }
}

void TCircledSeries::AngleToPos(double angle, double xRadius, double yRadius, int& x, int& y) const
{
    // Screen Y grows downward, hence the minus: angle 0 points right and Pi/2 points up. Centre
    // (100, 100), radii 50, angle 0 and no rotation give (150, 100).
    const double a = rotationRadians_ + angle;
    x = circleXCenter_ + Nearest(std::cos(a) * xRadius);
    y = circleYCenter_ - Nearest(std::sin(a) * yRadius);
}

double TCircledSeries::PointToAngle(int x, int y) const
{
    // Points straight above or below the centre return Pi/2 or -Pi/2 directly, before the radii
    // and rotation are used.
    if (x == circleXCenter_) {
        return y > circleYCenter_ ? -Pi / 2 : Pi / 2;
    }
    if (xRadius_ == 0 || yRadius_ == 0) {
        return 0;
    }
    // Otherwise the offsets are scaled by the radii so an ellipse reads like a circle, the angle
    // is wrapped into 0..2Pi, and the rotation is taken off and wrapped again: (150, 100) around
    // (100, 100) gives 0.
    double a = std::atan2(static_cast<double>(circleYCenter_ - y) / yRadius_,
                          static_cast<double>(x - circleXCenter_) / xRadius_);
    if (a < 0) {
        a += 2 * Pi;
    }
    a -= rotationRadians_;
    if (a < 0) {
        a += 2 * Pi;
    }
    return a;
}

double TCircledSeries::PointToRadius(int x, int y) const
{
    TChartAxis* axis = GetVertAxis();
    const double range = axis != nullptr ? axis->Maximum() - axis->Minimum() : 0;
    // Before the first frame the radii are 0: no distance to scale.
    if (range == 0 || xRadius_ == 0 || yRadius_ == 0) {
        return 0;
    }
    // Pixel distance is scaled so that a full radius equals the vertical axis range, then offset
    // by the axis minimum: with range 100 and radius 50, a point 25 pixels right of centre gives
    // 50 plus the minimum.
    const double dx = (x - circleXCenter_) * range / xRadius_;
    const double dy = (y - circleYCenter_) * range / yRadius_;
    return std::sqrt(dx * dx + dy * dy) + axis->Minimum();
}

TColor TCircledSeries::CalcCircleBackColor() const
{
    // clTeeColor picks a background: white while printing, an opaque back wall's colour on chart
    // controls, and otherwise the chart colour.
    TColor result = circleBackColor_;
    if (result == clTeeColor) {
        TCustomAxisPanel* chart = ParentChart();
        if (chart != nullptr && chart->Printing) {
            result = clWhite;
        } else if (auto* control = dynamic_cast<TCustomChart*>(chart);
                   control != nullptr && !control->BackWall()->Transparent()) {
            result = control->BackWall()->Color();
        }
        if (result == clTeeColor && chart != nullptr) {
            result = chart->Color();
        }
    }
    return result;
}

void TCircledSeries::AdjustCircleRect()
{
    TRect& r = circleRect_;
    // Width and height are made even, so the centre is a whole pixel, and at least 4: 101 wide
    // becomes 100, and 3 wide becomes 2 and then 4.
    if ((r.right - r.left) % 2 != 0) {
        --r.right;
    }
    if ((r.bottom - r.top) % 2 != 0) {
        --r.bottom;
    }
    if (r.right - r.left < 4) {
        r.right = r.left + 4;
    }
    if (r.bottom - r.top < 4) {
        r.bottom = r.top + 4;
    }
    circleWidth_ = r.right - r.left;
    circleHeight_ = r.bottom - r.top;
    circleXCenter_ = (r.left + r.right) / 2;
    circleYCenter_ = (r.top + r.bottom) / 2;
}

void TCircledSeries::CalcRadius()
{
    // A custom radius overrides the fitted one and resizes the circle; the rectangle is then
    // rebuilt around the unchanged centre.
    if (customXRadius_ != 0) {
        xRadius_ = customXRadius_;
        circleWidth_ = 2 * customXRadius_;
    } else {
        xRadius_ = circleWidth_ / 2;
    }
    if (customYRadius_ != 0) {
        yRadius_ = customYRadius_;
        circleHeight_ = 2 * customYRadius_;
    } else {
        yRadius_ = circleHeight_ / 2;
    }
    circleRect_ = TRect{circleXCenter_ - xRadius_, circleYCenter_ - yRadius_, circleXCenter_ + xRadius_,
                        circleYCenter_ + yRadius_};
}

void TCircledSeries::AdjustScreenRatio(TCanvas3D* canvas, int a, int b, TRect& r)
{
    int width = 0;
    int height = 0;
    ScreenSize(width, height);
    // The display's width over height, divided by the canvas' ScreenRatio when that is non-zero,
    // is the ratio the radii should have; a zero height gives 0, which AdjustToRatio ignores.
    double q = height != 0 ? static_cast<double>(width) / height : 0;
    const double s = ScreenRatio(canvas);
    if (s != 0) {
        q /= s;
    }
    AdjustToRatio(q, a, b, r);
}

void TCircledSeries::AdjustToRatio(double q, int a, int b, TRect& r)
{
    // No usable ratio: the rectangle stays as it is.
    if (!(q > 0)) {
        return;
    }
    // The longer side is cut to match: radii 100 and 50 at ratio 1 give d = 50, so the width
    // shrinks by 100 to match a radius of 50. At ratio 2 the same radii already fit and nothing
    // changes.
    if (a > Nearest(b * q)) {
        const int d = a - Nearest(b * q);
        r.left += d;
        r.right -= d;
    } else {
        const int d = b - Nearest(a / q);
        r.top += d;
        r.bottom -= d;
    }
}

void TCircledSeries::DoBeforeDrawValues()
{
    // Sizes the circle each frame: the chart rectangle is shrunk on every side to make room for
    // marks, then cut to the screen ratio when circled, and the radii are computed last.
    inherited::DoBeforeDrawValues();
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    circleRect_ = chart->ChartRect();
    AdjustCircleRect();
    if (!Marks()->Visible()) {
        // Without visible marks, the series borrows the circle of another series, accepted by
        // SameClass, that has them, so pies on one chart stay the same size.
        CheckOtherSeriesMarks();
    } else {
        TCanvas3D* canvas = chart->Canvas();
        int t = Marks()->Callout()->Length();
        if (Marks()->Pen()->Visible()) {
            t += 2 * Marks()->Pen()->Width();
        }
        canvas->AssignFont(Marks()->Font());
        const int h = canvas->GetFontHeight() + t;
        // Room for marks is a text line plus the callout and pen vertically, and the widest mark
        // plus one W character plus the same amounts horizontally.
        const int w = canvas->TextWidth(AnsiString("W")) + chart->MaxMarkWidth() + t;
        circleRect_.top += h;
        circleRect_.bottom -= h;
        circleRect_.left += w;
        circleRect_.right -= w;
        AdjustCircleRect();
    }
    if (circled_) {
        CalcRadius();
        AdjustScreenRatio(chart->Canvas(), xRadius_, yRadius_, circleRect_);
        AdjustCircleRect();
    }
    CalcRadius();
}

void TCircledSeries::CheckOtherSeriesMarks()
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    // The first active series accepted by SameClass with visible marks supplies the circle. A
    // series listed after this one has not yet sized itself this frame, so its DoBeforeDrawValues
    // runs first.
    bool after = false;
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        TChartSeries* series = chart->Series(t);
        if (series == this) {
            after = true;
            continue;
        }
        if (!series->Active() || !SameClass(series) || !series->Marks()->Visible()) {
            continue;
        }
        auto* other = static_cast<TCircledSeries*>(series);
        if (after) {
            other->DoBeforeDrawValues();
        }
        circleRect_ = other->circleRect_;
        AdjustCircleRect();
        CalcRadius();
        return;
    }
}

void TCircledSeries::DrawCircleGradient()
{
    TCustomAxisPanel* chart = ParentChart();
    // Only 2D and orthogonal 3D draw the gradient, and the shadow goes under it at the back depth.
    if (chart->View3D() && !chart->View3DOptions()->Orthogonal()) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    TRect r{circleXCenter_ - circleWidth_ / 2, circleYCenter_ - circleHeight_ / 2, circleXCenter_ + circleWidth_ / 2,
            circleYCenter_ + circleHeight_ / 2};
    if (shadow_->Visible()) {
        shadow_->Draw(canvas, r, EndZ(), 0);
    }
    if (chart->View3D()) {
        r = canvas->CalcRect3D(r, EndZ());
    }
    // The clip ellipse is 2 pixels larger than the gradient rectangle at right and bottom.
    canvas->ClipEllipse(TRect{r.left, r.top, r.right + 2, r.bottom + 2});
    gradient_->Draw(canvas, r);
    canvas->UnClipRectangle();
}

// --- Pie companions -------------------------------------------------------------

const TTypeInfo& EnumTypeInfo(TPieOtherStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TPieOtherStyle", {"poNone", "poBelowPercent", "poBelowValue"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TMultiPie)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TMultiPie", {"mpAutomatic", "mpDisabled"});
    return info;
}

int TSliceValueList::Get(int index) const
{
    // Indexes past the stored entries, and negatives, read as 0, so the list may be shorter than
    // the series.
    return index >= 0 && index < Count() ? values_[static_cast<std::size_t>(index)] : 0;
}

void TSliceValueList::Put(int index, int value)
{
    if (index < 0) {
        return;
    }
    // Writing past the end pads with zeros, and only a changed entry repaints the owner.
    while (index >= Count()) {
        values_.push_back(0);
    }
    int& entry = values_[static_cast<std::size_t>(index)];
    if (entry != value) {
        entry = value;
        if (owner_ != nullptr) {
            owner_->Repaint();
        }
    }
}

void TSliceValueList::Delete(int index)
{
    if (index >= 0 && index < Count()) {
        values_.erase(values_.begin() + index);
    }
}

void TSliceValueList::Exchange(int a, int b)
{
    // An empty list means every entry is 0, so there is nothing to swap. Otherwise the list is
    // padded to the owner's point count (or to the larger index without an owner) so both entries
    // exist.
    if (values_.empty()) {
        return;
    }
    const int count = owner_ != nullptr ? owner_->Count() : std::max(a, b) + 1;
    while (Count() < count) {
        values_.push_back(0);
    }
    if (a >= 0 && b >= 0 && a < Count() && b < Count()) {
        std::swap(values_[static_cast<std::size_t>(a)], values_[static_cast<std::size_t>(b)]);
    }
}

TPieOtherSlice::TPieOtherSlice(TChartSeries* owner) : owner_(owner) {}

TPieOtherSlice::~TPieOtherSlice() = default;

TChartLegend* TPieOtherSlice::Legend()
{
    // The legend is made on first use, hidden and bound to the owner, so an untouched other slice
    // has none to stream or draw.
    if (legend_ == nullptr) {
        legend_ = std::make_unique<TChartLegend>(owner_ != nullptr ? owner_->ParentChart() : nullptr);
        legend_->SetVisible(false);
        legend_->SetSeries(owner_);
    }
    return legend_.get();
}

void TPieOtherSlice::SetLegend(TChartLegend* value)
{
    if (value == nullptr) {
        // Null drops the legend; anything else is copied into it, creating it if needed.
        legend_.reset();
    } else {
        Legend()->Assign(value);
    }
}

void TPieOtherSlice::ChartChanged()
{
    // An existing legend follows the owner to its new chart.
    if (legend_ != nullptr) {
        legend_->SetParent(owner_ != nullptr ? owner_->ParentChart() : nullptr);
    }
}

void TPieOtherSlice::Publish(TPublisher<TPieOtherSlice>& p)
{
    p.Color("Color", &TPieOtherSlice::Color, &TPieOtherSlice::SetColor).Default(clTeeColor);
    p.Property("Legend", &TPieOtherSlice::Legend, &TPieOtherSlice::SetLegend).Stored([](TPieOtherSlice* o) {
        return o->LegendIfAny() != nullptr;
    });
    p.Property("Style", &TPieOtherSlice::Style, &TPieOtherSlice::SetStyle).Default(poNone);
    p.Property("Text", &TPieOtherSlice::StoredText, &TPieOtherSlice::SetText).Stored([](TPieOtherSlice* o) {
        return !o->StoredText().empty();
    });
    p.Property("Value", &TPieOtherSlice::Value, &TPieOtherSlice::SetValue).Default(0.0);
}

void TPieOtherSlice::Assign(TPersistent* source)
{
    // The legend is not part of the copy.
    if (auto* other = dynamic_cast<TPieOtherSlice*>(source)) {
        color_ = other->color_;
        style_ = other->style_;
        text_ = other->text_;
        value_ = other->value_;
        return;
    }
    inherited::Assign(source);
}

AnsiString TPieOtherSlice::Text() const
{
    // Empty text shows the default other-slice caption, while StoredText writes only what was set.
    return text_.empty() ? TeeMsg_PieOther : text_;
}

void TPieMarks::Publish(TPublisher<TPieMarks>& p)
{
    p.Property("LegSize", &TPieMarks::LegSize, &TPieMarks::SetLegSize).Default(0);
    p.Property("VertCenter", &TPieMarks::VertCenter, &TPieMarks::SetVertCenter).Default(false);
}

void TPieMarks::Assign(TPersistent* source)
{
    if (auto* marks = dynamic_cast<TPieMarks*>(source)) {
        legSize_ = marks->legSize_;
        vertCenter_ = marks->vertCenter_;
        return;
    }
    inherited::Assign(source);
}

void TPieMarks::SetLegSize(int value)
{
    if (legSize_ != value) {
        legSize_ = value;
        if (owner_ != nullptr) {
            owner_->Repaint();
        }
    }
}

void TPieMarks::SetVertCenter(bool value)
{
    if (vertCenter_ != value) {
        vertCenter_ = value;
        if (owner_ != nullptr) {
            owner_->Repaint();
        }
    }
}

// --- Pie -----------------------------------------------------------------------

TPieSeries::TPieSeries(TComponent* owner)
    : TCircledSeries(owner), otherSlice_(std::make_unique<TPieOtherSlice>(this)),
      pieMarks_(std::make_unique<TPieMarks>(this)), explodedSlice_(this), sliceHeight_(this)
{
    // Pie X values are only a sequence refilled each frame, so they are unnamed and not stored; Y
    // holds the slice sizes.
    XValues()->SetName({});
    YValues()->SetName(TeeMsg_ValuesPie);
    Marks()->SetVisible(true);
    Marks()->DefaultVisible = true;
    Marks()->Callout()->SetLength(8);
    Marks()->Callout()->DefaultLength = 8;
    SetColorEachPoint(true);
    SetStoreXValues(false);
    CircleGradient()->SetStartColor(clWhite);
    CircleGradient()->SetDirection(gdRadial);
}

TPieSeries::~TPieSeries() = default;

void TPieSeries::Publish(TPublisher<TPieSeries>& p)
{
    PublishSeriesCommon(p);
    p.Property("AngleSize", &TPieSeries::AngleSize, &TPieSeries::SetAngleSize).Default(360);
    p.Property("AutoMarkPosition", &TPieSeries::AutoMarkPosition, &TPieSeries::SetAutoMarkPosition).Default(true);
    p.Color("CircleBackColor", &TPieSeries::CircleBackColor, &TPieSeries::SetCircleBackColor).Default(clTeeColor);
    p.Property("ColorEachPoint", &TChartSeries::ColorEachPoint, &TChartSeries::SetColorEachPoint).Default(true);
    p.Property("Dark3D", &TPieSeries::Dark3D, &TPieSeries::SetDark3D).Default(true);
    p.Property("DarkPen", &TPieSeries::DarkPen, &TPieSeries::SetDarkPen).Default(0);
    p.Property("ExplodeBiggest", &TPieSeries::ExplodeBiggest, &TPieSeries::SetExplodeBiggest).Default(0);
    p.Property("Gradient", &TPieSeries::CircleGradient, &TPieSeries::SetCircleGradient);
    p.Property("MultiPie", &TPieSeries::MultiPie, &TPieSeries::SetMultiPie).Default(mpAutomatic);
    p.Property("OtherSlice", &TPieSeries::OtherSlice, &TPieSeries::SetOtherSlice);
    p.Property("PieMarks", &TPieSeries::PieMarks, &TPieSeries::SetPieMarks);
    p.Property("PiePen", &TPieSeries::PiePen, &TPieSeries::SetPiePen);
    p.Property("PieValues", &TPieSeries::PieValues);
    p.Property("RotationAngle", &TPieSeries::RotationAngle, &TPieSeries::SetRotationAngle).Default(0);
    p.Property("UsePatterns", &TPieSeries::UsePatterns, &TPieSeries::SetUsePatterns).Default(false);
    p.Property("XValues", &TChartSeries::XValues);
}

void TPieSeries::Assign(TPersistent* source)
{
    // The donut's hole is not copied.
    if (auto* pie = dynamic_cast<TPieSeries*>(source)) {
        angleSize_ = pie->angleSize_;
        autoMarkPosition_ = pie->autoMarkPosition_;
        dark3D_ = pie->dark3D_;
        darkPen_ = pie->darkPen_;
        explodeBiggest_ = pie->explodeBiggest_;
        explodedSlice_.Assign(pie->explodedSlice_);
        sliceHeight_.Assign(pie->sliceHeight_);
        multiPie_ = pie->multiPie_;
        usePatterns_ = pie->usePatterns_;
        otherSlice_->Assign(pie->otherSlice_.get());
        pieMarks_->Assign(pie->pieMarks_.get());
    }
    inherited::Assign(source);
}

void TPieSeries::SetExplodeBiggest(int value)
{
    // The biggest slice is exploded at once, not at the next draw.
    if (explodeBiggest_ != value) {
        explodeBiggest_ = value;
        CalcExplodeBiggest();
        Repaint();
    }
}

void TPieSeries::SetMultiPie(TMultiPie value)
{
    if (multiPie_ != value) {
        multiPie_ = value;
        Repaint();
    }
}

void TPieSeries::SetParentChart(TCustomAxisPanel* chart)
{
    inherited::SetParentChart(chart);
    if (!ComponentState().Contains(csDestroying)) {
        otherSlice_->ChartChanged();
    }
}

int TPieSeries::PieCount() const
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return 0;
    }
    int result = 0;
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        // Counts the active series accepted by SameClass, for the multi-pie grid.
        if (chart->Series(t)->Active() && SameClass(chart->Series(t))) {
            ++result;
        }
    }
    return result;
}

void TPieSeries::RemoveOtherSlice()
{
    // The other slice is found by its reserved X value.
    const int index = XValues()->Locate(OtherSliceX);
    if (index != -1) {
        Delete(index);
    }
}

void TPieSeries::DoBeforeDrawChart()
{
    // Rebuilds the other slice each frame: a custom mark position set on the old one is saved, the
    // values are sorted, the old slice is removed and X is refilled as a sequence before grouping.
    inherited::DoBeforeDrawChart();
    std::unique_ptr<TSeriesMarkPosition> custom;
    if (const int other = XValues()->Locate(OtherSliceX); other != -1) {
        const TSeriesMarkPosition* position = std::as_const(Marks()->Positions()).Get(other);
        if (position != nullptr && position->Custom) {
            custom = std::make_unique<TSeriesMarkPosition>(*position);
        }
    }
    if (PieValues()->Order() != loNone) {
        PieValues()->Sort();
    }
    RemoveOtherSlice();
    angles_.clear();
    XValues()->FillSequence();
    const double total = PieValues()->TotalABS();
    // With no grouping style, or a total that is zero, negative or not a number, every slice is
    // left as it is.
    if (otherSlice_->Style() == poNone || !(total > 0)) {
        return;
    }
    double sum = 0;
    bool grouped = false;
    for (int t = 0; t < Count(); ++t) {
        double v = std::fabs(PieValues()->Value(t));
        // Values below the threshold, taken either as a percent of the total or as raw size, are
        // marked as members by their X and summed into one new slice: with a total of 200 and a 10
        // percent threshold, a value of 10 is 5% and joins.
        if (otherSlice_->Style() == poBelowPercent) {
            v = v * 100 / total;
        }
        if (v < otherSlice_->Value()) {
            sum += std::fabs(PieValues()->Value(t));
            XValues()->SetValue(t, OtherMemberX);
            grouped = true;
        }
    }
    if (!grouped) {
        return;
    }
    // The grouped slice is added at the reserved X with the other-slice text and colour, and takes
    // the saved custom mark position.
    const int index = AddXY(OtherSliceX, sum, otherSlice_->Text(), otherSlice_->Color());
    // The grouped values count once: the total is the one before grouping.
    (void)PieValues()->TotalABS();
    PieValues()->SetTotalABS(total);
    if (custom != nullptr) {
        Marks()->Positions().Ensure(index).Assign(*custom);
    }
}

void TPieSeries::CalcFirstLastVisibleIndex()
{
    // Paging applies only without an other slice; otherwise the base decides.
    if (otherSlice_->Style() == poNone) {
        int first = -1;
        int last = -1;
        CalcFirstLastPage(first, last);
        if (first != -1) {
            SetVisibleIndexes(first, last);
            return;
        }
    }
    inherited::CalcFirstLastVisibleIndex();
}

void TPieSeries::CalcZOrder()
{
    // Pies keep Z order -1 and take no depth plane.
    SetInternalZOrder(-1);
}

void TPieSeries::CalcAngles()
{
    // Angles are in radians over AngleSize degrees. The total is the visible slices' sum when
    // nothing is grouped; otherwise it is the pre-grouping total, recounted without members when
    // that is not finite.
    const double full = angleSize_ * Pi / 180;
    double total = 0;
    if (otherSlice_->Style() == poNone && FirstValueIndex() != -1) {
        for (int t = FirstValueIndex(); t <= LastValueIndex(); ++t) {
            total += SliceValue(PieValues()->Value(t));
        }
    } else {
        total = PieValues()->TotalABS();
        if (!std::isfinite(total)) {
            total = 0;
            for (int t = 0; t < Count(); ++t) {
                if (!BelongsToOtherSlice(t)) {
                    total += SliceValue(PieValues()->Value(t));
                }
            }
        }
    }
    const double factor = total == 0 ? 0 : full / total;
    angles_.assign(static_cast<std::size_t>(Count()), TPieAngle{});
    double acc = 0;
    // Each slice starts where the last one ended, and the slice that brings the sum to the total
    // ends exactly at the full angle, so rounding leaves no gap: values 1, 1 and 2 over 360
    // degrees end at Pi/2, Pi and 2Pi. Grouped members add nothing and get zero width, a zero
    // total gives every slice the full angle, and slices outside the visible range keep zeros.
    for (int t = FirstValueIndex(); t >= 0 && t <= LastValueIndex() && t < Count(); ++t) {
        TPieAngle& angle = angles_[static_cast<std::size_t>(t)];
        angle.StartAngle = t == FirstValueIndex() ? 0 : angles_[static_cast<std::size_t>(t - 1)].EndAngle;
        if (total != 0) {
            if (!BelongsToOtherSlice(t)) {
                acc += SliceValue(PieValues()->Value(t));
            }
            angle.EndAngle = acc == total ? full : acc * factor;
            if (angle.EndAngle - angle.StartAngle > full) {
                angle.EndAngle = angle.StartAngle + full;
            }
        } else {
            angle.EndAngle = full;
        }
        angle.MidAngle = (angle.StartAngle + angle.EndAngle) * 0.5;
    }
}

void TPieSeries::CheckAngles()
{
    // Angles are computed on demand and cleared by DoBeforeDrawChart and Clear, so they follow the
    // latest values.
    if (angles_.empty()) {
        CalcAngles();
    }
}

void TPieSeries::CalcExplodedRadius(int valueIndex, int& xr, int& yr) const
{
    // Exploding pushes the radius out by its percent: 30 makes it 1.3 times as large.
    const double f = 1 + explodedSlice_.Get(valueIndex) * 0.01;
    xr = Nearest(XRadius() * f);
    yr = Nearest(YRadius() * f);
}

void TPieSeries::CalcExplodedOffset(int valueIndex, int& ox, int& oy) const
{
    ox = 0;
    oy = 0;
    const int e = explodedSlice_.Get(valueIndex);
    // Offsets apply only while slices are drawn solid and this slice is exploded. The offset
    // points along the slice's mid angle: radius 100, 30%, mid angle 0 and no rotation give (30,
    // 0). Canvases with full rotation measure the angle from another base.
    if (!solidSlices_ || explodedSlice_.Count() == 0 || e <= 0 || valueIndex >= static_cast<int>(angles_.size())) {
        return;
    }
    double a = angles_[static_cast<std::size_t>(valueIndex)].MidAngle;
    TCustomAxisPanel* chart = ParentChart();
    if (chart != nullptr && chart->Canvas()->GetSupportsFullRotation()) {
        a = angleSize_ * Pi / 45 + a + Pi;
    }
    a += RotationRadians();
    ox = Nearest(XRadius() * 0.01 * e * std::cos(a));
    oy = Nearest(YRadius() * 0.01 * e * std::sin(a));
}

void TPieSeries::CalcExplodeBiggest()
{
    int index = -1;
    TCustomAxisPanel* chart = ParentChart();
    // When paging, the biggest visible slice is picked, the first one on ties; otherwise the slice
    // that Locate finds holding the maximum. The chosen slice gets the ExplodeBiggest percent, and
    // the others keep theirs.
    if (chart != nullptr && chart->MaxPointsPerPage() > 0 && FirstValueIndex() >= 0) {
        for (int t = FirstValueIndex(); t <= LastValueIndex() && t < Count(); ++t) {
            if (index == -1 || PieValues()->Value(t) > PieValues()->Value(index)) {
                index = t;
            }
        }
    } else if (Count() > 0) {
        index = PieValues()->Locate(PieValues()->MaxValue());
    }
    if (index != -1) {
        explodedSlice_.Put(index, explodeBiggest_);
    }
}

int TPieSeries::SliceEndZ(int valueIndex) const
{
    if (valueIndex < sliceHeight_.Count()) {
        // Slice height is a percent of the depth: 50 over a depth of 40 ends 20 past StartZ.
        // Slices with no entry use the full depth.
        return StartZ() + Nearest(sliceHeight_.Get(valueIndex) * (EndZ() - StartZ()) * 0.01);
    }
    return EndZ();
}

TBrushStyle TPieSeries::SliceBrushStyle(int valueIndex) const
{
    TCustomAxisPanel* chart = ParentChart();
    const bool monochrome = chart != nullptr && chart->Canvas()->GetMonochrome();
    // Patterns come from the slice index when UsePatterns is on or the output is monochrome.
    if ((usePatterns_ || monochrome) && valueIndex >= 0) {
        return SeriesPatternOf(valueIndex);
    }
    return bsSolid;
}

void TPieSeries::PreparePiePen(int valueIndex)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    // The dark-pen rule is the same as for the bars.
    if (darkPen_ >= 1 && valueIndex != -1) {
        canvas->AssignVisiblePenColor(PiePen(), ApplyDark(GetValueColor(valueIndex), 255 - darkPen_));
    } else {
        canvas->AssignVisiblePen(PiePen());
    }
}

int TPieSeries::CompareSlice(int a, int b) const
{
    // Gives the sort key for painting 3D slices: the distance of the rotated mid angle from a
    // quarter of the full angle. Over 360 degrees a mid angle of Pi/2 keys 0, 0 or Pi keys Pi/2,
    // and 3Pi/2 keys Pi, so ascending order paints the slice at Pi/2 first and the opposite one
    // last.
    const double full = angleSize_ * Pi / 180;
    const double q = 0.25 * full;
    auto key = [&](int index) {
        double angle = angles_[static_cast<std::size_t>(index)].MidAngle + RotationRadians();
        if (angle > full) {
            angle -= full;
        }
        if (angle > q) {
            angle -= q;
            if (angle > Pi) {
                angle = full - angle;
            }
        } else {
            angle = q - angle;
        }
        return angle;
    };
    const double ka = key(sortedSlices_[static_cast<std::size_t>(a)]);
    const double kb = key(sortedSlices_[static_cast<std::size_t>(b)]);
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

void TPieSeries::SwapSlice(int a, int b)
{
    std::swap(sortedSlices_[static_cast<std::size_t>(a)], sortedSlices_[static_cast<std::size_t>(b)]);
}

void TPieSeries::DoBeforeDrawValues()
{
    TCustomAxisPanel* chart = ParentChart();
    // The chart rectangle is saved every time and restored by DoAfterDrawValues, even when it was
    // not changed.
    savedChartRect_ = chart->ChartRect();
    chartRectSaved_ = true;
    const int n = PieCount();
    // Several pies share the chart in a grid: k is this pie's place among active pies, with
    // round(sqrt n) columns and round(sqrt n + 0.5) rows. For 5 pies that is 2 columns and 3 rows,
    // and the fourth pie (k = 3) takes column 1, row 1.
    if (multiPie_ == mpAutomatic && n > 1) {
        int k = 0;
        for (int t = 0; t < chart->SeriesCount() && chart->Series(t) != this; ++t) {
            if (chart->Series(t)->Active() && SameClass(chart->Series(t))) {
                ++k;
            }
        }
        const int cols = Nearest(std::sqrt(static_cast<double>(n)));
        const int rows = Nearest(std::sqrt(static_cast<double>(n)) + 0.5);
        const TRect& r = savedChartRect_;
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        TRect cell{r.left + (k % cols) * (w / cols), r.top + (k / cols) * (h / rows), 0, 0};
        cell.right = cell.left + w / cols;
        cell.bottom = cell.top + h / rows;
        // The cell, converted through CalcRect3D, becomes the chart rectangle while this pie
        // draws.
        chart->SetChartRect(chart->Canvas()->CalcRect3D(cell, 0));
    }
    inherited::DoBeforeDrawValues();
}

void TPieSeries::DoAfterDrawValues()
{
    if (chartRectSaved_) {
        ParentChart()->SetChartRect(savedChartRect_);
        chartRectSaved_ = false;
    }
    inherited::DoAfterDrawValues();
}

void TPieSeries::DrawAllValues()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    // Each pass re-explodes the biggest slice first, since the values may have changed.
    if (explodeBiggest_ > 0) {
        CalcExplodeBiggest();
    }
    int exploded = -1;
    // The most exploded visible slice sets how far the circle must shrink: an offset of (30, 0)
    // takes 15 pixels off the left and the right.
    for (int t = FirstValueIndex(); t >= 0 && t <= LastValueIndex(); ++t) {
        if (explodedSlice_.Get(t) > 0 && (exploded == -1 || explodedSlice_.Get(t) > explodedSlice_.Get(exploded))) {
            exploded = t;
        }
    }
    CheckAngles();
    // Slices are drawn as solids when any slice is exploded or slice heights are set.
    solidSlices_ = exploded != -1 || sliceHeight_.Count() > 0;
    if (exploded != -1) {
        int ox = 0;
        int oy = 0;
        CalcExplodedOffset(exploded, ox, oy);
        TRect r = CircleRect();
        r.left += std::abs(ox) / 2;
        r.right -= std::abs(ox) / 2;
        r.top += std::abs(oy) / 2;
        r.bottom -= std::abs(oy) / 2;
        SetCircleRect(r);
        AdjustCircleRect();
        CalcRadius();
    }
    if (Shadow()->Visible()) {
        Shadow()->DrawEllipse(canvas, CircleRect(), EndZ() - 10);
    }
    // 2D, flat slices without a donut hole, and canvases with full rotation go through the base
    // drawing; otherwise the slices are sorted with CompareSlice and painted in that order.
    if (!chart->View3D() || (!solidSlices_ && donutPercent_ < 1) || canvas->GetSupportsFullRotation()) {
        inherited::DrawAllValues();
    } else {
        sortedSlices_.clear();
        for (int t = FirstValueIndex(); t >= 0 && t <= LastValueIndex(); ++t) {
            sortedSlices_.push_back(t);
        }
        if (sortedSlices_.size() > 1) {
            TeeSort(0, static_cast<int>(sortedSlices_.size()) - 1,
                    TTeeSortCompare::Bind<&TPieSeries::CompareSlice>(this),
                    TTeeSortSwap::Bind<&TPieSeries::SwapSlice>(this));
        }
        // A partial donut draws its first and last slices as solids so the open ends show their
        // cut faces; the flag is reset after each.
        const bool halfDonut = !solidSlices_ && donutPercent_ > 0 && angleSize_ != 360;
        for (const int index : sortedSlices_) {
            const bool edge = halfDonut && (index == FirstValueIndex() || index == LastValueIndex());
            if (edge) {
                solidSlices_ = true;
            }
            DrawValue(index);
            if (edge) {
                solidSlices_ = false;
            }
        }
    }
    // The other-slice legend lists the grouped members: DrawingOtherLegend flips ShownInLegend
    // while it draws.
    if (TChartLegend* legend = otherSlice_->LegendIfAny(); legend != nullptr && legend->Visible()) {
        DrawingOtherLegend = true;
        legend->DrawLegend();
        DrawingOtherLegend = false;
    }
}

void TPieSeries::DrawValue(int valueIndex)
{
    // Circles under 5 pixels draw nothing, and grouped members are drawn only through their other
    // slice.
    if (CircleWidth() < 5 || CircleHeight() < 5 || BelongsToOtherSlice(valueIndex)) {
        return;
    }
    CheckAngles();
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    const TBrushStyle style = SliceBrushStyle(valueIndex);
    // Monochrome output fills in black; a clNone point leaves its slice unfilled but still
    // outlined.
    const TColor color = canvas->GetMonochrome() ? clBlack : GetValueColor(valueIndex);
    if (color != clNone) {
        canvas->Brush()->SetColor(color);
        canvas->Brush()->SetStyle(style);
        canvas->SetBackColor(CalcCircleBackColor());
        if (CircleGradient()->Visible()) {
            CircleGradient()->SetEndColor(color);
        }
    } else {
        canvas->Brush()->SetStyle(bsClear);
    }
    PreparePiePen(valueIndex);
    DrawPie(valueIndex);
}

void TPieSeries::DrawPie(int valueIndex)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    int ox = 0;
    int oy = 0;
    CalcExplodedOffset(valueIndex, ox, oy);
    // Offsets lift Y, hence oy is subtracted.
    const TPieAngle& angle = angles_[static_cast<std::size_t>(valueIndex)];
    const double rotation = RotationRadians();
    if (chart->View3D()) {
        canvas->Pie3D(CircleXCenter() + ox, CircleYCenter() - oy, XRadius(), YRadius(), StartZ(), SliceEndZ(valueIndex),
                      angle.StartAngle + rotation, angle.EndAngle + rotation, dark3D_, solidSlices_, donutPercent_,
                      CircleGradient()->Visible() ? CircleGradient() : nullptr);
        return;
    }
    if (donutPercent_ < 1) {
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
        AngleToPos(angle.StartAngle, XRadius(), YRadius(), x1, y1);
        AngleToPos(angle.EndAngle, XRadius(), YRadius(), x2, y2);
        // A slice whose end points land on one pixel is skipped when it spans at most 1 radian
        // among several slices; a single full slice, whose ends also meet, is kept.
        if (x1 == x2 && y1 == y2 && Count() > 1 && angle.EndAngle - angle.StartAngle <= 1.0) {
            return;
        }
        const TRect& r = CircleRect();
        canvas->Pie(r.left + ox, r.top - oy, r.right + ox, r.bottom - oy, x1 + ox, y1 - oy, x2 + ox, y2 - oy);
    } else if (PieValues()->Value(valueIndex) != 0) {
        canvas->Donut(CircleXCenter() + ox, CircleYCenter() - oy, XRadius(), YRadius(), angle.StartAngle + rotation,
                      angle.EndAngle + rotation, donutPercent_);
    }
}

void TPieSeries::DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position)
{
    if (BelongsToOtherSlice(index)) {
        return;
    }
    CheckAngles();
    int xr = 0;
    int yr = 0;
    // Marks follow the exploded radius: the arrow starts the callout distance beyond the rim and
    // ends the callout length beyond that, along the mid angle.
    CalcExplodedRadius(index, xr, yr);
    double a = angles_[static_cast<std::size_t>(index)].MidAngle;
    if (ParentChart()->Canvas()->GetSupportsFullRotation()) {
        a = Pi + a + Pi / 2;
        Marks()->ZPosition = StartZ();
    } else {
        Marks()->ZPosition = SliceEndZ(index);
    }
    position.ArrowStartFixed = true;
    TMarksCallout* callout = Marks()->Callout();
    const int l = callout->Length();
    const int d = callout->Distance();
    AngleToPos(a, xr + l + d, yr + l + d, position.ArrowEnd.x, position.ArrowEnd.y);
    AngleToPos(a, xr + d, yr + d, position.ArrowStart.x, position.ArrowStart.y);
    position.LeftTop = position.ArrowEnd;
    // Marks on the left or upper half are moved left or up by their size, so they grow away from
    // the pie.
    if (position.ArrowEnd.x <= CircleXCenter()) {
        position.LeftTop.x -= position.Width;
    }
    if (position.ArrowEnd.y <= CircleYCenter()) {
        position.LeftTop.y -= position.Height;
    }
    if (pieMarks_->VertCenter()) {
        position.ArrowEnd.y += position.ArrowEnd.y <= CircleYCenter() ? -position.Height / 2 : position.Height / 2;
    }
    const int leg = pieMarks_->LegSize();
    // A leg adds a horizontal piece. The mid point sits leg pixels back toward the pie from the
    // arrow end when that keeps it outside the arrow start; otherwise the mid point takes the
    // start's X, and the end and the mark move out by leg.
    if (leg != 0) {
        position.HasMidPoint = true;
        if (position.ArrowEnd.x <= CircleXCenter()) {
            if (position.ArrowEnd.x + leg <= position.ArrowStart.x) {
                position.MidPoint.x = position.ArrowEnd.x + leg;
            } else {
                position.MidPoint.x = position.ArrowStart.x;
                position.ArrowEnd.x = position.ArrowStart.x - leg;
                position.LeftTop.x = position.ArrowEnd.x - position.Width;
            }
        } else if (position.ArrowEnd.x - leg >= position.ArrowStart.x) {
            position.MidPoint.x = position.ArrowEnd.x - leg;
        } else {
            position.MidPoint.x = position.ArrowStart.x;
            position.ArrowEnd.x = position.ArrowStart.x + leg;
            position.LeftTop.x = position.ArrowEnd.x;
        }
        position.MidPoint.y = position.ArrowEnd.y;
    } else {
        position.HasMidPoint = false;
        position.MidPoint = TPoint{0, 0};
    }
    if (autoMarkPosition_) {
        Marks()->AntiOverlap(FirstValueIndex(), index, position);
    }
    inherited::DrawMark(index, text, position);
}

int TPieSeries::CalcClickedPie(int x, int y, bool exploded)
{
    CheckAngles();
    TCanvas3D* canvas = ParentChart()->Canvas();
    const TPoint p{x, y};
    // Each slice becomes a 32-point polygon, the centre shifted by the explode offset plus 31
    // points on its arc, projected at the back depth; the first slice containing the click wins.
    for (int t = 0; t < Count() && t < static_cast<int>(angles_.size()); ++t) {
        int ox = 0;
        int oy = 0;
        if (exploded) {
            CalcExplodedOffset(t, ox, oy);
        }
        const TPieAngle& angle = angles_[static_cast<std::size_t>(t)];
        TPoint polygon[32];
        polygon[0] = canvas->Calculate3DPosition(CircleXCenter() + ox, CircleYCenter() - oy, EndZ());
        auto at = [&](double a) {
            int px = 0;
            int py = 0;
            AngleToPos(a, XRadius(), YRadius(), px, py);
            return canvas->Calculate3DPosition(px + ox, py - oy, EndZ());
        };
        // The arc runs from the start angle to the end angle in 30 steps, so
        // the polygon is the slice itself (the end point first and then back
        // toward the start would cross the slice and leave out all but the
        // rim between the chord and the arc).
        const double step = (angle.EndAngle - angle.StartAngle) / 30;
        for (int k = 0; k <= 30; ++k) {
            polygon[1 + k] = at(angle.StartAngle + k * step);
        }
        if (PointInPolygon(p, polygon)) {
            return t;
        }
    }
    return -1;
}

int TPieSeries::Clicked(int x, int y)
{
    const int result = inherited::Clicked(x, y);
    // The base test runs first, and only a miss on a chart falls back to the slice polygons.
    return result != -1 || ParentChart() == nullptr ? result : CalcClickedPie(x, y, true);
}

void TPieSeries::CalcSelectionPos(int index, int& x, int& y) const
{
    int xr = 0;
    int yr = 0;
    CalcExplodedRadius(index, xr, yr);
    // The selection handle sits on the exploded rim at the mid angle; before angles exist it uses
    // angle 0.
    const double mid = index < static_cast<int>(angles_.size()) ? angles_[static_cast<std::size_t>(index)].MidAngle : 0;
    AngleToPos(mid, xr, yr, x, y);
}

void TPieSeries::ClearLists()
{
    inherited::ClearLists();
    // The per-slice explode and height lists are cleared with the values, and are kept aligned on
    // Delete and on swaps below.
    explodedSlice_.Clear();
    sliceHeight_.Clear();
}

void TPieSeries::Clear()
{
    inherited::Clear();
    // Angles are dropped so CheckAngles recomputes them.
    angles_.clear();
}

void TPieSeries::Delete(int index)
{
    inherited::Delete(index);
    explodedSlice_.Delete(index);
    sliceHeight_.Delete(index);
}

void TPieSeries::SwapValueIndex(int a, int b)
{
    inherited::SwapValueIndex(a, b);
    explodedSlice_.Exchange(a, b);
    sliceHeight_.Exchange(a, b);
}

void TPieSeries::WriteData(TStream& stream)
{
    // The grouped slice is a computed point, removed before saving so the sum is not stored; the
    // next frame rebuilds it.
    RemoveOtherSlice();
    inherited::WriteData(stream);
}

void TPieSeries::CheckOrder()
{
    // Pie X values are always kept ascending.
    XValues()->SetOrder(loAscending);
    Repaint();
}

bool TPieSeries::ShownInLegend(int valueIndex) const
{
    // The main legend lists slices that are not grouped; while DrawingOtherLegend is set, only the
    // grouped ones show.
    return DrawingOtherLegend == BelongsToOtherSlice(valueIndex);
}

int TPieSeries::CountLegendItems() const
{
    int result = 0;
    for (int t = 0; t < Count(); ++t) {
        result += ShownInLegend(t) ? 1 : 0;
    }
    return result;
}

int TPieSeries::LegendToValueIndex(int legendIndex) const
{
    // Maps a legend row to its point by counting shown slices: with slices 0, 2 and 5 shown, row 1
    // is point 2. A row past the end maps to itself.
    int n = -1;
    for (int t = 0; t < Count(); ++t) {
        if (ShownInLegend(t) && ++n == legendIndex) {
            return t;
        }
    }
    return legendIndex;
}

double TPieSeries::MaxXValue()
{
    // Pie extremes echo the axes' current range, so a pie never changes axis scaling.
    return GetHorizAxis() != nullptr ? GetHorizAxis()->Maximum() : 0;
}

double TPieSeries::MinXValue()
{
    return GetHorizAxis() != nullptr ? GetHorizAxis()->Minimum() : 0;
}

double TPieSeries::MaxYValue()
{
    return GetVertAxis() != nullptr ? GetVertAxis()->Maximum() : 0;
}

double TPieSeries::MinYValue()
{
    return GetVertAxis() != nullptr ? GetVertAxis()->Minimum() : 0;
}

int TPieSeries::CalcXPos(int index) const
{
    // The grouped slice has no category position.
    return XValues()->Value(index) == OtherSliceX ? 0 : inherited::CalcXPos(index);
}

void TPieSeries::InitCustom3DOptions()
{
    // These settings apply while the pie has taken over the chart's 3D options.
    TView3DOptions* options = ParentChart()->View3DOptions();
    options->SetOrthogonal(false);
    options->SetRotation(360);
    options->SetElevation(315);
    options->SetPerspective(0);
    options->SetTilt(0);
}

void TPieSeries::DisableRotation()
{
    if (ParentChart() == nullptr) {
        return;
    }
    TView3DOptions* options = ParentChart()->View3DOptions();
    options->SetOrthogonal(false);
    options->SetRotation(0);
    options->SetElevation(305);
}

void TPieSeries::AddSampleValues(int numValues, bool)
{
    const AnsiString* labels[] = {&TeeMsg_PieSample1, &TeeMsg_PieSample2, &TeeMsg_PieSample3, &TeeMsg_PieSample4,
                                  &TeeMsg_PieSample5, &TeeMsg_PieSample6, &TeeMsg_PieSample7, &TeeMsg_PieSample8};
    // Labels cycle through the eight sample names: point 9 gets the second one, TeeMsg_PieSample2.
    for (int t = 0; t < numValues; ++t) {
        Add(Random(1000) + 1, *labels[t % 8], clTeeColor);
    }
}

// ===== 6c. Galleries ==========================================================
// Each kind lists its variants after "Normal"; SetSubGallery(index) turns a
// series into the variant at that index of its kind's list.

namespace {

void AddEach(const TChartSubGalleryProc& add, std::initializer_list<const AnsiString*> names)
{
    // Adds the names in order; that order fixes the indexes SetSubGallery later receives.
    for (const AnsiString* name : names) {
        add(*name);
    }
}

}  // namespace

void TCustomBarSeries::PrepareForGallery(bool enabled)
{
    inherited::PrepareForGallery(enabled);
    // Gallery bars are wider, gradient-filled, ungrouped and dark-outlined.
    SetBarWidthPercent(85);
    SetBarStyle(bsRectGradient);
    gradient_->SetVisible(true);
    SetMultiBar(mbNone);
    SetDarkPen(130);
}

void TCustomBarSeries::CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const
{
    inherited::CreateSubGallery(addSubChart, chart);
    AddEach(addSubChart, {&TeeMsg_Colors, &TeeMsg_Pyramid, &TeeMsg_Ellipse, &TeeMsg_InvPyramid, &TeeMsg_Gradient});
    // Stack items appear only when SubGalleryStack allows; without them the side items come right
    // after Gradient, at 6 and 7.
    if (SubGalleryStack()) {
        AddEach(addSubChart, {&TeeMsg_Stack, &TeeMsg_Stack100, &TeeMsg_SelfStack});
    }
    AddEach(addSubChart, {&TeeMsg_Sides, &TeeMsg_SideAll});
}

void TCustomBarSeries::SetSubGallery(int index)
{
    switch (index) {
    case 1: SetColorEachPoint(true); return;
    case 2: SetBarStyle(bsPyramid); return;
    case 3: SetBarStyle(bsEllipse); return;
    case 4: SetBarStyle(bsInvPyramid); return;
    case 5: SetBarStyle(bsRectGradient); return;
    default: break;
    }
    // Other indexes below 6 go to the base.
    if (index < 6) {
        inherited::SetSubGallery(index);
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    // Grouping needs a partner, so a lone series gets a second one of its class with sample
    // values, and marks on both are hidden.
    if (chart != nullptr && chart->SeriesCount() == 1) {
        auto* second = static_cast<TCustomBarSeries*>(CreateNewSeries(Owner(), chart, ClassType(), nullptr));
        second->FillSampleValues();
        second->Marks()->SetVisible(false);
        second->SetBarWidthPercent(barWidthPercent_);
        Marks()->SetVisible(false);
    }
    // Without stack items the side entries sit 3 places earlier, so 6 and 7 are shifted to 9 and
    // 10: mbSide and mbSideAll.
    switch (SubGalleryStack() ? index : index + 3) {
    case 6: SetMultiBar(mbStacked); break;
    case 7: SetMultiBar(mbStacked100); break;
    case 8: SetMultiBar(mbSelfStack); break;
    case 9: SetMultiBar(mbSide); break;
    case 10: SetMultiBar(mbSideAll); break;
    default: inherited::SetSubGallery(index); break;
    }
}

void TLineSeries::CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const
{
    inherited::CreateSubGallery(addSubChart, chart);
    // The order fixes the indexes: Stairs is 1 and Outline is 8.
    AddEach(addSubChart, {&TeeMsg_Stairs, &TeeMsg_Points, &TeeMsg_Height, &TeeMsg_Hollow, &TeeMsg_Colors, &TeeMsg_Marks,
                          &TeeMsg_NoBorder, &TeeMsg_Outline});
}

void TLineSeries::SetSubGallery(int index)
{
    switch (index) {
    case 1: SetStairs(true); break;
    case 2: Pointer()->SetVisible(true); break;
    case 3: SetLineHeight(5); break;
    case 4: SetLineBrush(bsClear); break;
    case 5: SetColorEachPoint(true); break;
    case 6: Marks()->SetVisible(true); break;
    case 7: LinePen()->SetVisible(false); break;
    case 8: OutLine()->SetVisible(true); break;
    default: inherited::SetSubGallery(index); break;
    }
}

void TPointSeries::PrepareForGallery(bool enabled)
{
    inherited::PrepareForGallery(enabled);
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    // Small previews (under 50 pixels wide) use 4-pixel pointers, and the second series on a chart
    // uses triangles so the two differ.
    const int size = chart->Width() < 50 ? 4 : 6;
    Pointer()->SetHorizSize(size);
    Pointer()->SetVertSize(size);
    if (chart->SeriesCount() >= 2 && chart->SeriesList().IndexOf(this) == 1) {
        Pointer()->SetStyle(psTriangle);
    }
}

void TPointSeries::CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const
{
    inherited::CreateSubGallery(addSubChart, chart);
    AddEach(addSubChart, {&TeeMsg_Colors, &TeeMsg_Marks, &TeeMsg_Hollow, &TeeMsg_NoBorder, &TeeMsg_Gradient});
    // The pointer shape items appear only when CanDoExtra allows, at indexes 6 to 13.
    if (CanDoExtra()) {
        AddEach(addSubChart, {&TeeMsg_Point2D, &TeeMsg_Triangle, &TeeMsg_Star, &TeeMsg_Circle, &TeeMsg_DownTri,
                              &TeeMsg_Cross, &TeeMsg_Diamond, &TeeMsg_Hexagon});
    }
}

void TPointSeries::SetSubGallery(int index)
{
    switch (index) {
    case 1: SetColorEachPoint(true); return;
    case 2: Marks()->SetVisible(true); return;
    case 3: Pointer()->Brush()->SetStyle(bsClear); return;
    case 4: Pointer()->Pen()->SetVisible(false); return;
    case 5: Pointer()->Gradient()->SetVisible(true); return;
    default: break;
    }
    // Without the extra items, indexes past 5 go to the base.
    if (!CanDoExtra()) {
        inherited::SetSubGallery(index);
        return;
    }
    switch (index) {
    case 6: Pointer()->SetDraw3D(false); break;
    case 7: Pointer()->SetStyle(psTriangle); break;
    case 8: Pointer()->SetStyle(psStar); break;
    case 9:
        Pointer()->SetStyle(psCircle);
        Pointer()->SetHorizSize(8);
        Pointer()->SetVertSize(8);
        break;
    case 10: Pointer()->SetStyle(psDownTriangle); break;
    case 11: Pointer()->SetStyle(psCross); break;
    case 12: Pointer()->SetStyle(psDiamond); break;
    case 13: Pointer()->SetStyle(psHexagon); break;
    default: inherited::SetSubGallery(index); break;
    }
}

void TAreaSeries::PrepareForGallery(bool enabled)
{
    inherited::PrepareForGallery(enabled);
    Gradient()->SetVisible(true);
    if (TCustomAxisPanel* chart = ParentChart()) {
        // Gallery areas use the chart's two gallery colours, one as the series colour and one as
        // the gradient end.
        SetSeriesColor(chart->GetDefaultColor(clTeeGallery2));
        Gradient()->SetEndColor(chart->GetDefaultColor(clTeeGallery1));
    }
}

void TAreaSeries::CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const
{
    inherited::CreateSubGallery(addSubChart, chart);
    AddEach(addSubChart, {&TeeMsg_Stairs, &TeeMsg_Marks, &TeeMsg_Colors, &TeeMsg_Hollow, &TeeMsg_NoLines, &TeeMsg_Stack,
                          &TeeMsg_Stack100, &TeeMsg_Points, &TeeMsg_Gradient});
}

void TAreaSeries::SetSubGallery(int index)
{
    switch (index) {
    case 1: SetStairs(true); break;
    case 2: Marks()->SetVisible(true); break;
    case 3: SetColorEachPoint(true); break;
    case 4: SetAreaBrush(bsClear); break;
    case 5: AreaLinesPen()->SetVisible(false); break;
    case 6: SetMultiArea(maStacked); break;
    case 7: SetMultiArea(maStacked100); break;
    case 8: Pointer()->SetVisible(true); break;
    case 9: Gradient()->SetVisible(true); break;
    // Index 0 and unknown indexes change nothing here, and the base is not called.
    default: break;
    }
}

void TFastLineSeries::CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const
{
    inherited::CreateSubGallery(addSubChart, chart);
    AddEach(addSubChart, {&TeeMsg_Marks, &TeeMsg_Dotted, &TeeMsg_Stairs});
}

void TFastLineSeries::SetSubGallery(int index)
{
    switch (index) {
    case 1: Marks()->SetVisible(true); break;
    case 2: LinePen()->SetSmallDots(true); break;
    case 3: SetStairs(true); break;
    default: inherited::SetSubGallery(index); break;
    }
}

void TPieSeries::GalleryChanged3D(bool is3D)
{
    inherited::GalleryChanged3D(is3D);
    DisableRotation();
    if (ParentChart() != nullptr) {
        // Rotation is switched off first; pies are then circled in 2D and not in 3D.
        SetCircled(!ParentChart()->View3D());
    }
}

void TPieSeries::PrepareForGallery(bool enabled)
{
    inherited::PrepareForGallery(enabled);
    // Gallery pies get 8 sample slices, a 75% 3D depth, marks with no callout and DrawEvery 1, and
    // the radial gradient.
    FillSampleValues(8);
    if (ParentChart() != nullptr) {
        ParentChart()->SetChart3DPercent(75);
    }
    Marks()->Callout()->SetLength(0);
    Marks()->SetDrawEvery(1);
    CircleGradient()->SetVisible(true);
    DisableRotation();
    SetColorEachPoint(enabled);
}

void TPieSeries::CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const
{
    inherited::CreateSubGallery(addSubChart, chart);
    AddEach(addSubChart, {&TeeMsg_Patterns, &TeeMsg_Exploded, &TeeMsg_Shadow, &TeeMsg_Marks, &TeeMsg_SemiPie,
                          &TeeMsg_NoBorder, &TeeMsg_DarkPen});
}

void TPieSeries::SetSubGallery(int index)
{
    switch (index) {
    case 1:
        SetUsePatterns(true);
        CircleGradient()->SetVisible(false);
        break;
    case 2: SetExplodeBiggest(30); break;
    case 3:
        Shadow()->SetHorizSize(10);
        Shadow()->SetVertSize(10);
        break;
    case 4:
        Marks()->SetVisible(true);
        // The marks variant replaces the data with two slices, 30 and 70.
        Clear();
        Add(30, "A", clTeeColor);
        Add(70, "B", clTeeColor);
        break;
    case 5: SetAngleSize(180); break;
    case 6: Pen()->SetVisible(false); break;
    case 7: SetDarkPen(32); break;
    default: inherited::SetSubGallery(index); break;
    }
}

// ===== 7. Unit routines ======================================================

TBrushStyle SeriesPatternOf(int index)
{
    static constexpr TBrushStyle patterns[] = {bsHorizontal, bsVertical, bsFDiagonal,
                                               bsBDiagonal,  bsCross,    bsDiagCross};
    // Six hatch patterns repeat by index, so 7 gives bsVertical; negative indexes are solid.
    return index < 0 ? bsSolid : patterns[index % 6];
}

namespace {

int gSeriesInitCount = 0;

}  // namespace

void SeriesInit()
{
    // Init and shutdown nest: classes are registered on the first SeriesInit and unregistered on
    // the matching last SeriesShutdown, and a surplus shutdown is ignored.
    if (gSeriesInitCount++ == 0) {
        RegisterClasses({TBarSeries::StaticClass(), THorizBarSeries::StaticClass(), TLineSeries::StaticClass(),
                         THorizLineSeries::StaticClass(), TPointSeries::StaticClass(), TAreaSeries::StaticClass(),
                         THorizAreaSeries::StaticClass(), TFastLineSeries::StaticClass(), TPieSeries::StaticClass()});
    }
}

void SeriesShutdown()
{
    if (gSeriesInitCount > 0 && --gSeriesInitCount == 0) {
        UnRegisterClasses({TBarSeries::StaticClass(), THorizBarSeries::StaticClass(), TLineSeries::StaticClass(),
                           THorizLineSeries::StaticClass(), TPointSeries::StaticClass(), TAreaSeries::StaticClass(),
                           THorizAreaSeries::StaticClass(), TFastLineSeries::StaticClass(), TPieSeries::StaticClass()});
    }
}

// ===== 8. Legend symbols and registration =======================================

namespace {

// The chart's legend symbol, when the series is on a chart control.
TLegendSymbol* LegendSymbolOf(TChartSeries* series)
{
    auto* chart = dynamic_cast<TCustomChart*>(series->ParentChart());
    // Only chart controls have a legend symbol; other panels give null.
    return chart != nullptr ? chart->Legend()->Symbol() : nullptr;
}

}  // namespace

void TeePointerDrawLegend(TSeriesPointer* pointer, TColor color, const TRect& rect, bool drawPen,
                          TSeriesPointerStyle style)
{
    TChartSeries* series = pointer->ParentSeries();
    TCustomAxisPanel* chart = series != nullptr ? series->ParentChart() : nullptr;
    if (chart == nullptr) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    pointer->PrepareCanvas(canvas, color);
    // A legend symbol with its own pen replaces the pointer's pen and decides whether the pen
    // counts.
    if (TLegendSymbol* symbol = LegendSymbolOf(series); symbol != nullptr && !symbol->DefaultPen()) {
        canvas->AssignVisiblePen(symbol->Pen());
        drawPen = symbol->Pen()->Visible();
    }
    int w = 0;
    int h = 0;
    // The pointer is capped to the legend cell: a third of it with a pen, half plus 1 without. A
    // 30 × 12 cell gives 10 × 4 with a pen and 16 × 7 without.
    if (drawPen) {
        w = (rect.right - rect.left) / 3;
        h = (rect.bottom - rect.top) / 3;
    } else {
        w = (rect.right - rect.left) / 2 + 1;
        h = (rect.bottom - rect.top) / 2 + 1;
    }
    pointer->DrawPointer(canvas, false, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2,
                         std::min(pointer->HorizSize(), w), std::min(pointer->VertSize(), h), color, style);
}

void TCustomBarSeries::DrawLegendShape(int valueIndex, const TRect& rect)
{
    // Bitmap images are set as the brush before the base shape is drawn; other picture kinds are
    // not used here.
    if (TTeePicture* image = BarBrush()->ImageIfAny(); image != nullptr && image->Graphic() != nullptr) {
        if (auto* bitmap = dynamic_cast<TBitmap*>(image->Graphic())) {
            ParentChart()->Canvas()->Brush()->SetBitmap(bitmap);
        }
    }
    inherited::DrawLegendShape(valueIndex, rect);
}

void TCustomBarSeries::PrepareLegendCanvas(int valueIndex, TColor& backColor, TBrushStyle& brushStyle)
{
    PrepareBarPen(valueIndex);
    brushStyle = BarBrush()->Style();
    // The legend background is the bar brush colour, or the chart colour for clTeeColor, and the
    // pen follows the dark-pen rule.
    backColor = BarBrush()->Color() == clTeeColor ? ParentChart()->Color() : BarBrush()->Color();
}

void TCustomSeries::DrawLegendShape(int valueIndex, const TRect& rect)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    // The whole-series entry (-1) uses the series colour.
    const TColor color = valueIndex == -1 ? GetSeriesColor() : LegendItemColor(valueIndex);
    auto lineSymbol = [&]() {
        if (TLegendSymbol* symbol = LegendSymbolOf(this); symbol == nullptr || symbol->DefaultPen()) {
            LinePrepareCanvas(canvas, color);
        }
        // The line symbol runs across the middle of the cell, drawn as a three-pixel-thick
        // rectangle in 3D; a legend symbol with its own pen keeps that pen instead of the line
        // pen.
        const int middle = (rect.top + rect.bottom) / 2;
        if (chart->View3D()) {
            canvas->Rectangle(TRect{rect.left, middle - 1, rect.right, middle + 2});
        } else {
            canvas->DoHorizLine(rect.left, rect.right, middle);
        }
    };
    // Visible pointers are drawn over an optional line, a line-only series draws just the line,
    // and areas fall back to the base shape.
    if (pointer_->Visible()) {
        if (drawLine_) {
            lineSymbol();
        }
        TSeriesPointerStyle style = pointer_->Style();
        TColor pointerColor = color;
        // A style handler picks a per-point style, and a fixed pointer colour then wins over the
        // point colour.
        if (valueIndex != -1 && OnGetPointerStyle.Assigned()) {
            style = OnGetPointerStyle(this, valueIndex);
            if (pointer_->Color() != clTeeColor) {
                pointerColor = pointer_->Color();
            }
        }
        TeePointerDrawLegend(pointer_.get(), pointerColor, rect, LinePen()->Visible(), style);
    } else if (drawLine_ && !drawArea_) {
        lineSymbol();
    } else {
        inherited::DrawLegendShape(valueIndex, rect);
    }
}

void TLineSeries::PrepareLegendCanvas(int, TColor&, TBrushStyle& brushStyle)
{
    // Line legends use the line pen and the ribbon's brush style.
    ParentChart()->Canvas()->AssignVisiblePen(LinePen());
    brushStyle = LineBrush();
}

void TAreaSeries::DrawLegendShape(int valueIndex, const TRect& rect)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    // A visible gradient fills the whole cell, and nothing else is drawn.
    if (Gradient()->Visible()) {
        Gradient()->Draw(canvas, rect);
        return;
    }
    // An image brush gets its foreground from the brush or the item colour, and a background that
    // differs from it, white on a clash.
    if (TTeePicture* image = AreaChartBrush()->ImageIfAny(); image != nullptr && image->Graphic() != nullptr) {
        TColor fore = AreaChartBrush()->Color();
        if (fore == clTeeColor) {
            fore = LegendItemColor(valueIndex);
        }
        TColor back = GetAreaBrushColor(canvas->Brush()->Color());
        if (back == fore) {
            back = clWhite;
        }
        canvas->AssignBrush(AreaChartBrush(), fore, back);
    }
    inherited::DrawLegendShape(valueIndex, rect);
}

void TAreaSeries::PrepareLegendCanvas(int, TColor& backColor, TBrushStyle& brushStyle)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    backColor = GetAreaBrushColor(canvas->Brush()->Color());
    canvas->AssignVisiblePen(AreaLinesPen());
    brushStyle = AreaChartBrush()->Style();
}

void TFastLineSeries::DrawLegendShape(int, const TRect& rect)
{
    // The fast line's legend is a plain line through the cell, drawn with the current canvas pen.
    ParentChart()->Canvas()->DoHorizLine(rect.left, rect.right, (rect.top + rect.bottom) / 2);
}

void TPieSeries::DrawLegendShape(int valueIndex, const TRect& rect)
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    const TColor color = canvas->GetMonochrome() ? clBlack : LegendItemColor(valueIndex);
    // Gradient pies show the gradient ending in the item colour, framed with the pie pen.
    if (CircleGradient()->Visible() && color != clNone) {
        CircleGradient()->SetEndColor(color);
        CircleGradient()->Draw(canvas, rect);
        canvas->Brush()->SetStyle(bsClear);
        PreparePiePen(valueIndex);
        canvas->Rectangle(rect);
        return;
    }
    inherited::DrawLegendShape(valueIndex, rect);
}

void TPieSeries::PrepareLegendCanvas(int valueIndex, TColor& backColor, TBrushStyle& brushStyle)
{
    // The pie legend matches the slice: the circle background, the pie pen and the slice's
    // pattern.
    backColor = CalcCircleBackColor();
    PreparePiePen(valueIndex);
    brushStyle = SliceBrushStyle(valueIndex);
}

void RegisterTeeStandardSeries()
{
    RegisterTeeSeries(TLineSeries::StaticClass(), &TeeMsg_GalleryLine);
    RegisterTeeSeries(TBarSeries::StaticClass(), &TeeMsg_GalleryBar);
    RegisterTeeSeries(THorizBarSeries::StaticClass(), &TeeMsg_GalleryHorizBar);
    RegisterTeeSeries(TAreaSeries::StaticClass(), &TeeMsg_GalleryArea);
    RegisterTeeSeries(TPointSeries::StaticClass(), &TeeMsg_GalleryPoint);
    RegisterTeeSeries(TPieSeries::StaticClass(), &TeeMsg_GalleryPie, &TeeMsg_GalleryStandard, 1);
    RegisterTeeSeries(TFastLineSeries::StaticClass(), &TeeMsg_GalleryFastLine);
    RegisterTeeSeries(THorizLineSeries::StaticClass(), &TeeMsg_GalleryHorizLine, &TeeMsg_GalleryStandard, 1);
    RegisterTeeSeries(THorizAreaSeries::StaticClass(), &TeeMsg_GalleryHorizArea, &TeeMsg_GalleryStandard, 1);
}
