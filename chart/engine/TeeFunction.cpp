/*
 * Turns the points of source series into the points of a function's parent series. AddPoints is
 * the entry: with several data sources it walks the series that has the most points and calls
 * CalculateMany for each index. With one source it calls DoCalculation, which makes either one
 * result over all points (period 0) or one result per period, counted in points or as X ranges.
 * Calculate supplies each value, and AddFunctionXY stores it, swapping X and Y when the source is
 * not Y-mandatory. The setters recalculate through the parent's CheckDataSource unless updating_
 * is set. TTeeMovingFunction replaces DoCalculation with a sliding window.
 */
#include "chart/engine/TeeFunction.h"

#include <cmath>

#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeProcs.h"
#include "chart/engine/Teeconst.h"
#include "platform/classes/TypInfo.h"

// The names are listed in enumerator order, so the name at index i must stay that of value i.
const TTypeInfo& EnumTypeInfo(TFunctionPeriodStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TFunctionPeriodStyle", {"psNumPoints", "psRange"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TFunctionPeriodAlign)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TFunctionPeriodAlign", {"paFirst", "paCenter", "paLast"});
    return info;
}

namespace {

// Round to nearest, halves to even, saturated to int.
int RoundPeriod(double value)
{
    // nearbyint follows the current floating-point rounding mode, so halves go to even only under
    // the default mode: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // The negated test is also true for NaN. NaN therefore returns 0, and anything at or below
    // -2^31 returns the int minimum, written as -2147483647 - 1 because 2147483648 does not fit in
    // an int.
    if (!(rounded > -2147483648.0)) {
        return std::isnan(rounded) ? 0 : -2147483647 - 1;
    }
    // Example: 1e10 saturates to 2147483647 rather than overflowing the cast.
    return rounded < 2147483647.0 ? static_cast<int>(rounded) : 2147483647;
}

// paCenter, and any value outside the three cases, falls through to the midpoint. Example: start
// 10 and end 20 give 15.
double AlignedX(TFunctionPeriodAlign align, double start, double end)
{
    switch (align) {
    case paFirst: return start;
    case paLast: return end;
    case paCenter: break;
    }
    return (start + end) * 0.5;
}

}  // namespace

// ===== TTeeFunction =========================================================

TTeeFunction::TTeeFunction(TComponent* owner) : TComponent(owner) {}

// Lets the parent series forget this function before it goes away.
TTeeFunction::~TTeeFunction()
{
    if (parentSeries_ != nullptr) {
        parentSeries_->ForgetFunction(this);
    }
}

void TTeeFunction::Publish(TPublisher<TTeeFunction>& p)
{
    p.Property("Period", &TTeeFunction::Period, &TTeeFunction::SetPeriod).Default(0.0);
    p.Property("PeriodAlign", &TTeeFunction::PeriodAlign, &TTeeFunction::SetPeriodAlign).Default(paCenter);
    p.Property("PeriodStyle", &TTeeFunction::PeriodStyle, &TTeeFunction::SetPeriodStyle).Default(psNumPoints);
}

// The fields are copied directly, bypassing the setters, so neither the negative check nor
// ReCalculate runs.
void TTeeFunction::Assign(TPersistent* source)
{
    if (auto* function = dynamic_cast<TTeeFunction*>(source)) {
        period_ = function->period_;
        periodStyle_ = function->periodStyle_;
        periodAlign_ = function->periodAlign_;
        return;
    }
    inherited::Assign(source);
}

// A negative period throws before anything changes. An equal value is ignored, so the parent is
// not recalculated for nothing.
void TTeeFunction::SetPeriod(double value)
{
    if (value < 0) {
        throw ChartException(TeeMsg_FunctionPeriod);
    }
    if (period_ != value) {
        period_ = value;
        ReCalculate();
    }
}

void TTeeFunction::SetPeriodStyle(TFunctionPeriodStyle value)
{
    if (periodStyle_ != value) {
        periodStyle_ = value;
        ReCalculate();
    }
}

void TTeeFunction::SetPeriodAlign(TFunctionPeriodAlign value)
{
    if (periodAlign_ != value) {
        periodAlign_ = value;
        ReCalculate();
    }
}

// parentSeries_ is not written here. Passing nullptr only detaches from the old series, and
// attaching is left to series->SetFunction.
void TTeeFunction::SetParentSeries(TChartSeries* series)
{
    if (series == parentSeries_) {
        return;
    }
    if (parentSeries_ != nullptr) {
        parentSeries_->ForgetFunction(this);
    }
    if (series != nullptr) {
        series->SetFunction(this);
    }
}

// Components that are not chart series are ignored.
void TTeeFunction::SetParentComponent(TComponent* component)
{
    if (auto* series = dynamic_cast<TChartSeries*>(component)) {
        SetParentSeries(series);
    }
}

TComponent* TTeeFunction::GetParentComponent()
{
    return parentSeries_;
}

// updating_ is a single flag, not a counter, so one EndUpdate ends the update and recalculates
// once.
void TTeeFunction::EndUpdate()
{
    if (updating_) {
        updating_ = false;
        ReCalculate();
    }
}

// This is a no-op while updating or while no parent series is set. Every setter above goes through
// it.
void TTeeFunction::ReCalculate()
{
    if (!updating_ && parentSeries_ != nullptr) {
        parentSeries_->CheckDataSource();
    }
}

// If the parent's mandatory list names a value source, the source's list of that name is used.
// Otherwise, and also when there is no parent, the source's mandatory list is used.
TChartValueList* TTeeFunction::ValueList(TChartSeries* source) const
{
    const AnsiString& name =
        parentSeries_ != nullptr ? parentSeries_->MandatoryValueList()->ValueSource() : AnsiString();
    if (!name.empty()) {
        return source->GetYValueList(name);
    }
    return source->MandatoryValueList();
}

// For a source that is not Y-mandatory, x and y are swapped, so the computed value lands on the X
// list. This needs parentSeries_ set.
void TTeeFunction::AddFunctionXY(bool yMandatorySource, double x, double y)
{
    if (yMandatorySource) {
        parentSeries_->AddXY(x, y);
    } else {
        parentSeries_->AddXY(y, x);
    }
}

double TTeeFunction::Calculate(TChartSeries*, int, int)
{
    return 0;
}

double TTeeFunction::CalculateMany(TList*, int)
{
    return 0;
}

void TTeeFunction::CalculatePeriod(TChartSeries* source, double x, int first, int last)
{
    AddFunctionXY(source->YMandatory(), x, Calculate(source, first, last));
}

// Passing -1, -1 asks Calculate for the whole series. For a single point, X is the middle of the X
// range: with min 2 and max 10, X is 6. Otherwise two points at min and max draw a flat line at y.
void TTeeFunction::CalculateAllPoints(TChartSeries* source, TChartValueList* xList)
{
    const double y = Calculate(source, -1, -1);
    if (parentSeries_->SingleFunctionPoint()) {
        const double x = xList->MinValue() + xList->Range() * 0.5;
        // A horizontal source feeding a vertical parent stores x and y as they are. A horizontal
        // parent always gets them swapped.
        if (!source->YMandatory() && parentSeries_->YMandatory()) {
            parentSeries_->AddXY(x, y);
        } else if (parentSeries_->YMandatory()) {
            AddFunctionXY(source->YMandatory(), x, y);
        } else {
            parentSeries_->AddXY(y, x);
        }
        return;
    }
    AddFunctionXY(source->YMandatory(), xList->MinValue(), y);
    AddFunctionXY(source->YMandatory(), xList->MaxValue(), y);
}

// Example by points: with period 3 and 7 points, the groups are 0-2 and 3-5. For point 6, last
// reaches 7 == count and the loop ends, so a final group shorter than the period adds nothing.
void TTeeFunction::CalculateByPeriod(TChartSeries* source, TChartValueList* xList)
{
    const int count = source->Count();
    if (count == 0) {
        return;
    }
    const bool numPoints = periodStyle_ == psNumPoints;
    // A period that rounds to no points still takes one point per round.
    const int points = std::max(1, RoundPeriod(period_));
    // The date-time step is found once from the period and used for every break, whether or not
    // there is an axis.
    const TDateTimeStep step = FindDateTimeStep(period_);
    TChartAxis* axis = parentSeries_->GetHorizAxis();
    int first = 0;
    double breakX = xList->Value(0);
    while (first <= count - 1) {
        int last = first;
        double start = 0;
        double end = 0;
        if (numPoints) {
            // The sum is done in long long, so a period that saturated to the int maximum cannot
            // overflow.
            last = static_cast<int>(std::min<long long>(static_cast<long long>(first) + points - 1, count));
            start = xList->Value(first);
            if (last < count) {
                end = xList->Value(last);
            }
        } else {
            start = breakX;
            const double previous = breakX;
            if (axis != nullptr) {
                axis->IncDecDateTime(true, breakX, period_, step);
            } else {
                TeeDateTimeIncrement(false, true, breakX, period_, step);
            }
            // A break that cannot move on (a period lost against a large X,
            // or an infinite one) would repeat the same range for ever.
            if (!(breakX > previous)) {
                return;
            }
            // end stops just short of the break: with period 10 and break 20 it is 19.99, so with
            // paCenter, X is 14.995 for the range 10-20.
            end = breakX - 0.001 * period_;
            // last only grows while the next X is below the break. In range mode it never reaches
            // count, so the exit below applies to point counting alone.
            while (last < count - 1 && xList->Value(last + 1) < breakX) {
                ++last;
            }
        }
        if (last >= count) {
            return;
        }
        const double x = AlignedX(periodAlign_, start, end);
        // A value that is not a number belongs to the range it comes in.
        const bool rangeHasPoints = numPoints || !(xList->Value(first) >= breakX);
        // Example with period 10 and X values 0, 3 and 25: range 0-10 takes points 0-1. Range
        // 10-20 is empty and gets a zero point, and first stays at 2. Range 20-30 takes point 2.
        if (rangeHasPoints) {
            CalculatePeriod(source, x, first, last);
            first = last + 1;
        } else {
            AddFunctionXY(source->YMandatory(), x, 0);
        }
    }
}

// Period 0 means one result over all points.
void TTeeFunction::DoCalculation(TChartSeries* source, TChartValueList* xList)
{
    if (period_ != 0) {
        CalculateByPeriod(source, xList);
    } else {
        CalculateAllPoints(source, xList);
    }
}

void TTeeFunction::PrepareForGallery(TCustomAxisPanel* chart)
{
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        chart->Series(t)->PrepareForGallery(true);
    }
}

// Nothing happens while updating, without a source or without a parent. A single empty source also
// adds nothing.
void TTeeFunction::AddPoints(TChartSeries* source)
{
    if (updating_ || source == nullptr || parentSeries_ == nullptr) {
        return;
    }
    if (parentSeries_->DataSources().Count() > 1) {
        CalculateManySources(source);
    } else if (source->Count() > 0) {
        DoCalculation(source, source->NotMandatoryValueList());
    }
}

// Starting from source, the series with the most points wins, and earlier ones keep ties. Data
// sources that are not chart series are skipped.
void TTeeFunction::CalculateManySources(TChartSeries* source)
{
    TDataSourcesList& sources = parentSeries_->DataSources();
    TChartSeries* widest = source;
    for (int t = 0; t < sources.Count(); ++t) {
        auto* series = dynamic_cast<TChartSeries*>(sources.Items(t));
        if (series != nullptr && series->Count() > widest->Count()) {
            widest = series;
        }
    }
    for (int t = 0; t < widest->Count(); ++t) {
        double x = widest->NotMandatoryValueList()->Value(t);
        double y = CalculateMany(&sources, t);
        // For a horizontal widest series, the value goes on the X list and the index's X on the Y
        // list.
        if (!widest->YMandatory()) {
            std::swap(x, y);
        }
        parentSeries_->AddXY(x, y, widest->GetXLabel(t), clTeeColor);
    }
}

// ===== TTeeMovingFunction ===================================================

TTeeMovingFunction::TTeeMovingFunction(TComponent* owner) : TTeeFunction(owner)
{
    InternalSetPeriod(1);
    SetPeriodAlign(paLast);
    NoSourceRequired = true;
}

void TTeeMovingFunction::DoCalculation(TChartSeries* source, TChartValueList* xList)
{
    // The period is rounded, so 2.5 gives a window of 2. A result below 1 adds no points.
    const int p = RoundPeriod(Period());
    if (p < 1) {
        return;
    }
    const int count = source->Count();
    // Each window has p points and ends at t. With 5 points and p = 3, the windows are 0-2, 1-3
    // and 2-4, which makes count - p + 1 results. Fewer than p points add none.
    for (int t = p - 1; t <= count - 1; ++t) {
        const int first = t - p + 1;
        const double x = AlignedX(PeriodAlign(), xList->Value(first), xList->Value(t));
        AddFunctionXY(source->YMandatory(), x, Calculate(source, first, t));
    }
}
