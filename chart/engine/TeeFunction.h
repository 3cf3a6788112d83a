// Series functions: a component attached to a series (its parent series)
// that fills that series with points computed from the series' data
// sources. TTeeFunction holds the period logic: one value over all source
// points, one value per period of points or per X range; TTeeMovingFunction
// slides a window of Period points along the source. Concrete functions
// override Calculate and CalculateMany; the bases compute 0.
//
// Ownership: the parent series owns its function (frees it when replaced or
// when the series goes); the function keeps a plain back-pointer to it. The
// function's component owner (a form) only matters for streaming, where
// the function is a child of its series.
#pragma once

#include <string>

#include "platform/classes/Component.h"

class TChartSeries;
class TChartValueList;
class TCustomAxisPanel;
class TList;

enum TFunctionPeriodStyle { psNumPoints, psRange };
enum TFunctionPeriodAlign { paFirst, paCenter, paLast };
const TTypeInfo& EnumTypeInfo(TFunctionPeriodStyle);
const TTypeInfo& EnumTypeInfo(TFunctionPeriodAlign);

class TTeeFunction : public TComponent {
    MG_CLASS(TTeeFunction, TComponent)

    explicit TTeeFunction(TComponent* owner);
    ~TTeeFunction() override;

    // Copies Period, PeriodStyle and PeriodAlign.
    void Assign(TPersistent* source) override;

    // 0: one calculation over all points; else the length of a period.
    [[nodiscard]] double Period() const { return period_; }
    // Raises ChartException "Function Period should be >= 0" below 0.
    void SetPeriod(double value);
    // Stores Period without recalculating.
    void InternalSetPeriod(double value) { period_ = value; }
    [[nodiscard]] TFunctionPeriodStyle PeriodStyle() const { return periodStyle_; }
    void SetPeriodStyle(TFunctionPeriodStyle value);
    [[nodiscard]] TFunctionPeriodAlign PeriodAlign() const { return periodAlign_; }
    void SetPeriodAlign(TFunctionPeriodAlign value);

    [[nodiscard]] TChartSeries* ParentSeries() const { return parentSeries_; }
    // The old parent forgets this function; the new one takes it.
    void SetParentSeries(TChartSeries* series);

    // While updating nothing recalculates; EndUpdate recalculates once.
    void BeginUpdate() { updating_ = true; }
    void EndUpdate();
    [[nodiscard]] bool Updating() const { return updating_; }
    // The parent series takes its points again from its sources.
    void ReCalculate();

    // Read by editors only.
    bool CanUsePeriod = true;
    // Lets the chart calculate a series that has no data source.
    bool NoSourceRequired = false;

    // The source list the function reads: the parent's mandatory list names
    // it (ValueSource), else the source's mandatory list.
    [[nodiscard]] TChartValueList* ValueList(TChartSeries* source) const;
    // A point of the parent: (x, y) for a Y-mandatory source, else (y, x).
    void AddFunctionXY(bool yMandatorySource, double x, double y);

    // The value over source points first .. last (-1, -1: all points).
    [[nodiscard]] virtual double Calculate(TChartSeries* source, int first, int last);
    // The value over several sources at one point index.
    [[nodiscard]] virtual double CalculateMany(TList* sources, int valueIndex);
    virtual void CalculatePeriod(TChartSeries* source, double x, int first, int last);
    virtual void CalculateAllPoints(TChartSeries* source, TChartValueList* xList);
    virtual void CalculateByPeriod(TChartSeries* source, TChartValueList* xList);
    virtual void DoCalculation(TChartSeries* source, TChartValueList* xList);
    virtual void PrepareForGallery(TCustomAxisPanel* chart);
    [[nodiscard]] static std::string ClassEditorClass() { return "TTeeFunctionEditor"; }

    // Called when the parent series is cleared.
    virtual void Clear() {}
    [[nodiscard]] virtual bool IsValidSource(TChartSeries*) { return true; }
    // Fills the parent series from `source` (the parent was just cleared);
    // nothing without a parent series. The calculations it runs add their
    // points to the parent.
    virtual void AddPoints(TChartSeries* source);

    void SetParentComponent(TComponent* component) override;
    [[nodiscard]] TComponent* GetParentComponent() override;
    [[nodiscard]] bool HasParent() override { return true; }

private:
    friend class TChartSeries;
    static void Publish(TPublisher<TTeeFunction>& p);
    // The many-sources calculation of AddPoints.
    void CalculateManySources(TChartSeries* source);

    double period_ = 0;
    TFunctionPeriodStyle periodStyle_ = psNumPoints;
    TFunctionPeriodAlign periodAlign_ = paCenter;
    TChartSeries* parentSeries_ = nullptr;
    bool updating_ = false;
};

// The base of functions over a sliding window of Period points.
class TTeeMovingFunction : public TTeeFunction {
    MG_CLASS(TTeeMovingFunction, TTeeFunction)

    // Period 1, aligned at the window's last point.
    explicit TTeeMovingFunction(TComponent* owner);

    // One point per window: n - Period + 1 points over n source points.
    void DoCalculation(TChartSeries* source, TChartValueList* xList) override;
};
