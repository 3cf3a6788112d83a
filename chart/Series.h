// The standard series kinds: bars (vertical and horizontal) over their
// common base, and the line family (line, horizontal line, point, area,
// horizontal area) over theirs.
//
// Contents
//   1. Bar series: TBarSeriesGradient, TCustomBarSeries, TBarSeries,
//      THorizBarSeries
//   2. Line family: TCustomLineSeries, TCustomSeries
//   3. Line, point and area series, fast line
//   4. Unit routines: SeriesPatternOf
//
// Ownership: every series owns its gradients, pens, shadow and pointer; the
// chart and the other series of the chart are only referred to.
#pragma once

#include <memory>
#include <vector>

#include "chart/engine/SeriesPointer.h"
#include "chart/engine/TeEngine.h"

// ===== 1. Bar series =========================================================

enum TBarStyle {
    bsRectangle,
    bsPyramid,
    bsInvPyramid,
    bsCilinder,
    bsEllipse,
    bsArrow,
    bsRectGradient,
    bsCone,
    bsBevel,
    bsSlantCube,
    bsDiamond,
    bsInvArrow,
    bsInvCone
};
const TTypeInfo& EnumTypeInfo(TBarStyle);

enum TMultiBar { mbNone, mbSide, mbStacked, mbStacked100, mbSideAll, mbSelfStack };
const TTypeInfo& EnumTypeInfo(TMultiBar);

// The gradient of the bars; Relative scales the end colour by the value.
class TBarSeriesGradient : public TCustomTeeGradient {
    MG_CLASS(TBarSeriesGradient, TCustomTeeGradient)

    TBarSeriesGradient() : TBarSeriesGradient(TNotifyEvent()) {}
    explicit TBarSeriesGradient(const TNotifyEvent& onChange);
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Relative() const { return relative_; }
    void SetRelative(bool value);

private:
    static void Publish(TPublisher<TBarSeriesGradient>& p);
    bool relative_ = false;
};

class TCustomBarSeries;
using TBarStyleEvent = TDelegate<void(TCustomBarSeries* sender, int valueIndex, TBarStyle& barStyle)>;

// What vertical and horizontal bars share: the slots of the bar series of
// one chart, the bar size, origins and stacking, the per-point frame
// (shadow, transparency) and the drawing services of the subclasses.
class TCustomBarSeries : public TChartSeries {
    MG_CLASS(TCustomBarSeries, TChartSeries)

    explicit TCustomBarSeries(TComponent* owner);
    ~TCustomBarSeries() override;

    void Assign(TPersistent* source) override;
    void SetParentChart(TCustomAxisPanel* chart) override;
    [[nodiscard]] static std::string ClassEditorClass() { return "TBarSeriesEditor"; }

    // --- Settings ---
    [[nodiscard]] bool AutoBarSize() const { return autoBarSize_; }
    void SetAutoBarSize(bool value) { SetBooleanProperty(autoBarSize_, value); }
    [[nodiscard]] bool AutoMarkPosition() const { return autoMarkPosition_; }
    void SetAutoMarkPosition(bool value) { SetBooleanProperty(autoMarkPosition_, value); }
    // The series' own brush and pen.
    [[nodiscard]] TChartBrush* BarBrush() const { return Brush(); }
    void SetBarBrush(TChartBrush* value) { SetBrush(value); }
    [[nodiscard]] TChartPen* BarPen() const { return Pen(); }
    void SetBarPen(TChartPen* value) { SetPen(value); }
    [[nodiscard]] TBarStyle BarStyle() const { return barStyle_; }
    void SetBarStyle(TBarStyle value);
    [[nodiscard]] int BarWidthPercent() const { return barWidthPercent_; }
    void SetBarWidthPercent(int value) { SetIntegerProperty(barWidthPercent_, value); }
    [[nodiscard]] int BevelSize() const { return bevelSize_; }
    void SetBevelSize(int value) { SetIntegerProperty(bevelSize_, value); }
    [[nodiscard]] int ConePercent() const { return conePercent_; }
    void SetConePercent(int value) { SetIntegerProperty(conePercent_, value); }
    [[nodiscard]] int CustomBarSize() const { return customBarSize_; }
    void SetCustomBarSize(int value) { SetIntegerProperty(customBarSize_, value); }
    [[nodiscard]] bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { SetBooleanProperty(dark3D_, value); }
    [[nodiscard]] int DarkPen() const { return darkPen_; }
    void SetDarkPen(int value) { SetIntegerProperty(darkPen_, value); }
    [[nodiscard]] int DepthPercent() const { return depthPercent_; }
    void SetDepthPercent(int value) { SetIntegerProperty(depthPercent_, value); }
    [[nodiscard]] TBarSeriesGradient* Gradient() const { return gradient_.get(); }
    void SetGradient(TBarSeriesGradient* value) { gradient_->Assign(value); }
    [[nodiscard]] TMultiBar MultiBar() const { return multiBar_; }
    void SetMultiBar(TMultiBar value);
    [[nodiscard]] int OffsetPercent() const { return offsetPercent_; }
    void SetOffsetPercent(int value) { SetIntegerProperty(offsetPercent_, value); }
    [[nodiscard]] TTeeShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TTeeShadow* value) { shadow_->Assign(value); }
    [[nodiscard]] bool SideMargins() const { return sideMargins_; }
    void SetSideMargins(bool value);
    [[nodiscard]] int StackGroup() const { return stackGroup_; }
    void SetStackGroup(int value) { SetIntegerProperty(stackGroup_, value); }
    [[nodiscard]] TChartHiddenPen* TickLines() const { return tickLines_.get(); }
    void SetTickLines(TChartHiddenPen* value) { tickLines_->Assign(value); }
    [[nodiscard]] TTeeTransparency Transparency() const { return transparency_; }
    void SetTransparency(TTeeTransparency value) { SetIntegerProperty(transparency_, value); }
    [[nodiscard]] bool UseYOrigin() const { return useYOrigin_; }
    void SetUseYOrigin(bool value) { SetBooleanProperty(useYOrigin_, value); }
    [[nodiscard]] double YOrigin() const { return yOrigin_; }
    void SetYOrigin(double value) { SetDoubleProperty(yOrigin_, value); }
    TBarStyleEvent OnGetBarStyle;

    // --- Drawing state ---
    [[nodiscard]] int BarSlotCount() const { return barSlotCount_; }
    [[nodiscard]] int MaxBarPoints() const { return maxBarPoints_; }
    [[nodiscard]] int BarOrder() const { return barOrder_; }
    [[nodiscard]] int PointsBefore() const { return pointsBefore_; }
    [[nodiscard]] int BarSize() const { return barSize_; }
    [[nodiscard]] const TRect& BarBounds() const { return barBounds_; }
    [[nodiscard]] TColor NormalBarColor() const { return normalBarColor_; }

    // --- Layout and stacking ---
    int AddBar(double value, const AnsiString& label, TColor color) { return Add(value, label, color); }
    void DoBeforeDrawChart() override;
    // Computes BarSize for the current frame.
    void CalcBarSize();
    [[nodiscard]] int BarMargin() const;
    void InternalApplyBarMargin(int& a, int& b);
    [[nodiscard]] int ApplyBarOffset(int position) const;
    [[nodiscard]] int InternalGetOriginPos(int valueIndex, int defaultOrigin) const;
    [[nodiscard]] virtual double PointOrigin(int valueIndex, bool sumAll) const;
    [[nodiscard]] double MaxMandatoryValue(double value);
    [[nodiscard]] double MinMandatoryValue(double value);
    void CalcFirstLastVisibleIndex() override;
    void CalcZOrder() override;
    void CalcDepthPositions() override;

    // --- Drawing ---
    void DrawValue(int valueIndex) override;
    virtual void CalcBarBounds(int valueIndex) = 0;
    virtual void DrawBar(int valueIndex, int startPos, int endPos) = 0;
    virtual void DrawTickLine(int, TBarStyle) {}
    [[nodiscard]] TBarStyle GetBarStyle(int valueIndex);
    void PrepareBarPen(int valueIndex);
    void SetPenBrushBar(TColor barColor, int valueIndex);
    void BarRectangle(TColor barColor, int left, int top, int right, int bottom);
    void BarRectangle(TColor barColor, const TRect& r) { BarRectangle(barColor, r.left, r.top, r.right, r.bottom); }
    void CalcGradientColor(int valueIndex);
    void BarGradient(int valueIndex, const TRect& rect);
    void DrawBevel();
    void DrawTickLines(int startPos, int endPos, TBarStyle style);
    [[nodiscard]] TTeeBlend* CreateBlend(TTeeTransparency transparency);
    void DrawLegendShape(int valueIndex, const TRect& rect) override;
    void PrepareLegendCanvas(int valueIndex, TColor& backColor, TBrushStyle& brushStyle) override;

    // --- Marks, mouse, samples ---
    [[nodiscard]] int CalcMarkLength(int valueIndex);
    [[nodiscard]] virtual int InternalCalcMarkLength(int) { return 0; }
    [[nodiscard]] virtual bool InternalClicked(int, const TPoint&) { return false; }
    [[nodiscard]] virtual bool SubGalleryStack() const { return true; }
    void PrepareForGallery(bool enabled) override;
    void CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const override;
    // From 6 on, a chart that holds only this series gets a second one of
    // its kind to show the stacking and side modes.
    void SetSubGallery(int index) override;
    [[nodiscard]] int Clicked(int x, int y) override;
    [[nodiscard]] int NumSampleValues() const override;
    void AddSampleValues(int numValues, bool onlyMandatory = false) override;

    // Propagation of MultiBar and SideMargins to the chart's bar series of
    // this class (setOthers), or taking them from the first of them.
    void SetOtherBars(bool setOthers);

protected:
    // The series of the chart that stack or share slots with this one.
    [[nodiscard]] bool Counts(TChartSeries* series) const { return series->Active() && SameClass(series); }
    TRect barBounds_{};
    TColor normalBarColor_ = clTeeColor;
    int barSize_ = 0;
    int barSlotCount_ = 0;
    int maxBarPoints_ = -1;
    int barOrder_ = 1;
    int pointsBefore_ = 0;

private:
    static void Publish(TPublisher<TCustomBarSeries>& p);
    [[nodiscard]] bool IsVerticalBars() const { return YMandatory(); }

    bool autoBarSize_ = false;
    bool autoMarkPosition_ = true;
    TBarStyle barStyle_ = bsRectangle;
    int barWidthPercent_ = 70;
    int bevelSize_ = 1;
    int conePercent_ = 0;
    int customBarSize_ = 0;
    bool dark3D_ = true;
    int darkPen_ = 0;
    int depthPercent_ = 100;
    std::unique_ptr<TBarSeriesGradient> gradient_;
    TMultiBar multiBar_ = mbSide;
    int offsetPercent_ = 0;
    std::unique_ptr<TTeeShadow> shadow_;
    bool sideMargins_ = true;
    int stackGroup_ = 0;
    std::unique_ptr<TChartHiddenPen> tickLines_;
    TTeeTransparency transparency_ = 0;
    bool useYOrigin_ = true;
    double yOrigin_ = 0;
};

// One vertical bar per point, from the origin up (or down) to the value.
class TBarSeries : public TCustomBarSeries {
    MG_CLASS(TBarSeries, TCustomBarSeries)

    explicit TBarSeries(TComponent* owner);

    [[nodiscard]] int CustomBarWidth() const { return CustomBarSize(); }
    void SetCustomBarWidth(int value) { SetCustomBarSize(value); }

    void CalcHorizMargins(int& leftMargin, int& rightMargin) override;
    void CalcVerticalMargins(int& topMargin, int& bottomMargin) override;
    void CalcSelectionPos(int index, int& x, int& y) const override;
    void DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position) override;
    [[nodiscard]] bool MoreSameZOrder() override;
    [[nodiscard]] double MaxXValue() override;
    [[nodiscard]] double MaxYValue() override;
    [[nodiscard]] double MinXValue() override;
    [[nodiscard]] double MinYValue() override;
    [[nodiscard]] int CalcXPos(int index) const override;
    [[nodiscard]] int CalcYPos(int index) const override;
    [[nodiscard]] bool DrawSeriesForward(int index) const override;
    [[nodiscard]] int InternalCalcMarkLength(int valueIndex) override;
    [[nodiscard]] bool InternalClicked(int valueIndex, const TPoint& point) override;
    void CalcBarBounds(int valueIndex) override;
    void DrawBar(int valueIndex, int startPos, int endPos) override;
    void DrawTickLine(int tickPos, TBarStyle style) override;
    [[nodiscard]] int GetOriginPos(int valueIndex) const;

private:
    static void Publish(TPublisher<TBarSeries>& p);
};

// One horizontal bar per point, from the origin left or right to the value.
class THorizBarSeries : public TCustomBarSeries {
    MG_CLASS(THorizBarSeries, TCustomBarSeries)

    explicit THorizBarSeries(TComponent* owner);

    [[nodiscard]] int CustomBarHeight() const { return CustomBarSize(); }
    void SetCustomBarHeight(int value) { SetCustomBarSize(value); }

    void CalcHorizMargins(int& leftMargin, int& rightMargin) override;
    void CalcVerticalMargins(int& topMargin, int& bottomMargin) override;
    void CalcSelectionPos(int index, int& x, int& y) const override;
    void DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position) override;
    [[nodiscard]] double MaxXValue() override;
    [[nodiscard]] double MaxYValue() override;
    [[nodiscard]] double MinXValue() override;
    [[nodiscard]] double MinYValue() override;
    [[nodiscard]] int CalcXPos(int index) const override;
    [[nodiscard]] int CalcYPos(int index) const override;
    [[nodiscard]] bool DrawSeriesForward(int index) const override;
    [[nodiscard]] int InternalCalcMarkLength(int valueIndex) override;
    [[nodiscard]] bool InternalClicked(int valueIndex, const TPoint& point) override;
    void CalcBarBounds(int valueIndex) override;
    void DrawBar(int valueIndex, int startPos, int endPos) override;
    void DrawTickLine(int tickPos, TBarStyle style) override;
    [[nodiscard]] int GetOriginPos(int valueIndex) const;

private:
    static void Publish(TPublisher<THorizBarSeries>& p);
};

// ===== 2. Line family ========================================================

enum TTreatNullsStyle { tnDontPaint, tnSkip, tnIgnore };
const TTypeInfo& EnumTypeInfo(TTreatNullsStyle);

enum TCustomSeriesStack { cssNone, cssOverlap, cssStack, cssStack100 };
const TTypeInfo& EnumTypeInfo(TCustomSeriesStack);

// A series whose points are joined: the line pen and the null rule.
class TCustomLineSeries : public TChartSeries {
    MG_CLASS(TCustomLineSeries, TChartSeries)

    explicit TCustomLineSeries(TComponent* owner) : TChartSeries(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] TTreatNullsStyle TreatNulls() const { return treatNulls_; }
    void SetTreatNulls(TTreatNullsStyle value);
    // The series' own pen.
    [[nodiscard]] TChartPen* LinePen() const { return Pen(); }
    void SetLinePen(TChartPen* value) { SetPen(value); }

private:
    TTreatNullsStyle treatNulls_ = tnDontPaint;
};

class TCustomSeries;
using TOnClickPointer = TDelegate<void(TCustomSeries* sender, int valueIndex, int x, int y)>;
using TOnGetPointerStyle = TDelegate<TSeriesPointerStyle(TChartSeries* sender, int valueIndex)>;

// Lines, pointers and areas: how one point is joined to the previous one in
// 2D and 3D, stacking, stairs, shadow and outline passes, margins and the
// hit test.
class TCustomSeries : public TCustomLineSeries {
    MG_CLASS(TCustomSeries, TCustomLineSeries)

    explicit TCustomSeries(TComponent* owner);
    ~TCustomSeries() override;

    void Assign(TPersistent* source) override;
    void SetParentChart(TCustomAxisPanel* chart) override;
    [[nodiscard]] static std::string ClassEditorClass() { return "TCustomSeriesEditor"; }

    // --- Settings ---
    [[nodiscard]] TBrushStyle AreaBrush() const { return areaChartBrush_->Style(); }
    void SetAreaBrush(TBrushStyle value) { areaChartBrush_->SetStyle(value); }
    [[nodiscard]] TChartBrush* AreaChartBrush() const { return areaChartBrush_.get(); }
    void SetAreaChartBrush(TChartBrush* value) { areaChartBrush_->Assign(value); }
    [[nodiscard]] TColor AreaColor() const { return areaColor_; }
    void SetAreaColor(TColor value) { SetColorProperty(areaColor_, value); }
    [[nodiscard]] TChartPen* AreaLinesPen() const { return areaLinesPen_.get(); }
    void SetAreaLinesPen(TChartPen* value) { areaLinesPen_->Assign(value); }
    [[nodiscard]] bool ClickableLine() const { return clickableLine_; }
    void SetClickableLine(bool value) { SetBooleanProperty(clickableLine_, value); }
    [[nodiscard]] bool ColorEachLine() const { return colorEachLine_; }
    void SetColorEachLine(bool value) { SetBooleanProperty(colorEachLine_, value); }
    [[nodiscard]] bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { SetBooleanProperty(dark3D_, value); }
    [[nodiscard]] bool DrawArea() const { return drawArea_; }
    void SetDrawArea(bool value) { SetBooleanProperty(drawArea_, value); }
    [[nodiscard]] TTeeGradient* Gradient() const { return gradient_.get(); }
    void SetGradient(TTeeGradient* value) { gradient_->Assign(value); }
    [[nodiscard]] bool InvertedStairs() const { return invertedStairs_; }
    void SetInvertedStairs(bool value) { SetBooleanProperty(invertedStairs_, value); }
    [[nodiscard]] TBrushStyle LineBrush() const { return Brush()->Style(); }
    void SetLineBrush(TBrushStyle value) { Brush()->SetStyle(value); }
    [[nodiscard]] int LineHeight() const { return lineHeight_; }
    void SetLineHeight(int value) { SetIntegerProperty(lineHeight_, value); }
    [[nodiscard]] TChartHiddenPen* OutLine() const { return outLine_.get(); }
    void SetOutLine(TChartHiddenPen* value) { outLine_->Assign(value); }
    [[nodiscard]] TSeriesPointer* Pointer() const { return pointer_.get(); }
    void SetPointer(TSeriesPointer* value) { pointer_->Assign(value); }
    [[nodiscard]] TTeeShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TTeeShadow* value) { shadow_->Assign(value); }
    [[nodiscard]] TCustomSeriesStack Stacked() const { return stacked_; }
    void SetStacked(TCustomSeriesStack value);
    [[nodiscard]] bool Stairs() const { return stairs_; }
    void SetStairs(bool value) { SetBooleanProperty(stairs_, value); }
    [[nodiscard]] virtual TTeeTransparency GetTransparency() const { return transparency_; }
    virtual void SetTransparency(TTeeTransparency value) { SetIntegerProperty(transparency_, value); }
    // Whether the line is drawn on its own (line series), not only as the
    // top of an area.
    [[nodiscard]] bool DrawLine() const { return drawLine_; }
    void SetDrawLine(bool value) { drawLine_ = value; }
    TOnClickPointer OnClickPointer;
    TOnGetPointerStyle OnGetPointerStyle;

    // --- Positions and stacking ---
    [[nodiscard]] TColor GetAreaBrushColor(TColor color) const;
    [[nodiscard]] double PointOrigin(int valueIndex, bool sumAll) const;
    [[nodiscard]] int CalcStackedPos(int valueIndex, double value) const;
    [[nodiscard]] virtual bool SameClassOrigin(TChartSeries* series) const { return SameClass(series); }
    [[nodiscard]] virtual int GetOriginPos(int valueIndex) const;
    [[nodiscard]] int CalcXPos(int index) const override;
    [[nodiscard]] int CalcYPos(int index) const override;
    [[nodiscard]] double MaxXValue() override;
    [[nodiscard]] double MaxYValue() override;
    [[nodiscard]] double MinXValue() override;
    [[nodiscard]] double MinYValue() override;
    void CalcZOrder() override;

    // --- Drawing ---
    void LinePrepareCanvas(TCanvas3D* canvas, TColor color);
    void DrawLegendShape(int valueIndex, const TRect& rect) override;
    virtual void DrawPointer(int x, int y, TColor color, int valueIndex);
    virtual void PreparePointer(int) {}
    void DrawAllValues() override;
    void DrawValue(int valueIndex) override;
    void DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position) override;
    void CalcHorizMargins(int& leftMargin, int& rightMargin) override;
    void CalcVerticalMargins(int& topMargin, int& bottomMargin) override;
    [[nodiscard]] virtual int CalcMarkLength(int valueIndex);

    // --- Mouse ---
    [[nodiscard]] virtual bool ClickedPointer(int valueIndex, int tmpX, int tmpY, int x, int y);
    [[nodiscard]] int Clicked(int x, int y) override;
    [[nodiscard]] bool RaiseClicked() const override;

protected:
    [[nodiscard]] TSeriesPointerStyle DoGetPointerStyle(int valueIndex);
    // The extreme of the mandatory values (nulls skipped unless tnIgnore),
    // with stacking the extreme of the stacked sums too.
    [[nodiscard]] double MandatoryExtreme(bool isMax, bool stackedSums);

private:
    void InternalCalcMargin(bool sameSide, bool horizontal, int& a, int& b);
    void DrawSegment(int valueIndex, int x, int y, TColor color, bool last, bool withPointers);
    void DrawRibbon(int x, int y, TColor color, bool last);
    void DrawAreaPiece(int valueIndex, int x, int y, TColor color, bool last);
    void PrepareAreaBrush(TColor color);
    [[nodiscard]] bool IsLastDrawn(int valueIndex) const;

    std::unique_ptr<TChartBrush> areaChartBrush_;
    TColor areaColor_ = clTeeColor;
    std::unique_ptr<TChartPen> areaLinesPen_;
    bool clickableLine_ = true;
    bool colorEachLine_ = true;
    bool dark3D_ = true;
    bool drawArea_ = false;
    bool drawLine_ = false;
    std::unique_ptr<TTeeGradient> gradient_;
    bool invertedStairs_ = false;
    int lineHeight_ = 0;
    std::unique_ptr<TChartHiddenPen> outLine_;
    std::unique_ptr<TSeriesPointer> pointer_;
    std::unique_ptr<TTeeShadow> shadow_;
    TCustomSeriesStack stacked_ = cssNone;
    bool stairs_ = false;
    TTeeTransparency transparency_ = 0;

    // Drawing state of one pass.
    int oldX_ = 0;
    int oldY_ = 0;
    TColor oldColor_ = clTeeColor;
    int oldBottomPos_ = 0;
    int bottomPos_ = 0;
    double darkRatio_ = 1;
};

// ===== 3. Line, point and area series ========================================

class TLineSeries : public TCustomSeries {
    MG_CLASS(TLineSeries, TCustomSeries)

    explicit TLineSeries(TComponent* owner);
    void Assign(TPersistent* source) override;
    void PrepareLegendCanvas(int valueIndex, TColor& backColor, TBrushStyle& brushStyle) override;
    void CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const override;
    void SetSubGallery(int index) override;

private:
    static void Publish(TPublisher<TLineSeries>& p);
};

class THorizLineSeries : public TLineSeries {
    MG_CLASS(THorizLineSeries, TLineSeries)

    explicit THorizLineSeries(TComponent* owner);
    void DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position) override;
    [[nodiscard]] int CalcMarkLength(int valueIndex) override;
};

class TPointSeries : public TCustomSeries {
    MG_CLASS(TPointSeries, TCustomSeries)

    explicit TPointSeries(TComponent* owner);
    void Assign(TPersistent* source) override;
    [[nodiscard]] static std::string ClassEditorClass() { return "TSeriesPointerEditor"; }

    // Pointer visible, no area, no line, segments not clickable.
    void SetFixed();
    void SetColorEachPoint(bool value) override;
    [[nodiscard]] TTeeTransparency GetTransparency() const override;
    void SetTransparency(TTeeTransparency value) override;
    [[nodiscard]] virtual bool CanDoExtra() const { return true; }
    void PrepareForGallery(bool enabled) override;
    void CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const override;
    void SetSubGallery(int index) override;

private:
    static void Publish(TPublisher<TPointSeries>& p);
};

enum TMultiArea { maNone, maStacked, maStacked100 };
const TTypeInfo& EnumTypeInfo(TMultiArea);

// The region between the line through the points and an origin.
class TAreaSeries : public TCustomSeries {
    MG_CLASS(TAreaSeries, TCustomSeries)

    explicit TAreaSeries(TComponent* owner);
    void Assign(TPersistent* source) override;
    [[nodiscard]] static std::string ClassEditorClass() { return "TAreaSeriesEditor"; }

    // A view of Stacked.
    [[nodiscard]] TMultiArea MultiArea() const;
    void SetMultiArea(TMultiArea value);
    [[nodiscard]] int StackGroup() const { return stackGroup_; }
    void SetStackGroup(int value) { SetIntegerProperty(stackGroup_, value); }
    [[nodiscard]] bool UseYOrigin() const { return useYOrigin_; }
    void SetUseOrigin(bool value) { SetBooleanProperty(useYOrigin_, value); }
    [[nodiscard]] double YOrigin() const { return yOrigin_; }
    void SetOrigin(double value) { SetDoubleProperty(yOrigin_, value); }

    void CalcZOrder() override;
    void DrawLegendShape(int valueIndex, const TRect& rect) override;
    void PrepareLegendCanvas(int valueIndex, TColor& backColor, TBrushStyle& brushStyle) override;
    [[nodiscard]] double MaxXValue() override;
    [[nodiscard]] double MaxYValue() override;
    [[nodiscard]] double MinXValue() override;
    [[nodiscard]] double MinYValue() override;
    [[nodiscard]] bool DrawSeriesForward(int index) const override;
    [[nodiscard]] bool SameClassOrigin(TChartSeries* series) const override;
    [[nodiscard]] int GetOriginPos(int valueIndex) const override;
    void PrepareForGallery(bool enabled) override;
    void CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const override;
    void SetSubGallery(int index) override;

private:
    static void Publish(TPublisher<TAreaSeries>& p);
    int stackGroup_ = 0;
    bool useYOrigin_ = false;
    double yOrigin_ = 0;
};

class THorizAreaSeries : public TAreaSeries {
    MG_CLASS(THorizAreaSeries, TAreaSeries)

    explicit THorizAreaSeries(TComponent* owner);
    void DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position) override;
    [[nodiscard]] int NumSampleValues() const override { return 10; }
};

// One polyline with one pen, for large or fast-growing data: positions
// straight from the axes, points on one pixel skipped, nulls unchecked by
// default, and appending without repainting the chart.
class TFastLineSeries : public TCustomLineSeries {
    MG_CLASS(TFastLineSeries, TCustomLineSeries)

    explicit TFastLineSeries(TComponent* owner);
    void Assign(TPersistent* source) override;
    [[nodiscard]] static std::string ClassEditorClass() { return "TFastLineSeriesEditor"; }

    [[nodiscard]] bool AutoRepaint() const { return autoRepaint_; }
    void SetAutoRepaint(bool value) { autoRepaint_ = value; }
    [[nodiscard]] bool DrawAllPoints() const { return drawAllPoints_; }
    void SetDrawAllPoints(bool value) { SetBooleanProperty(drawAllPoints_, value); }
    [[nodiscard]] bool FastPen() const { return fastPen_; }
    // Only where the drawing layer sets a device context's pen colour.
    void SetFastPen(bool value);
    [[nodiscard]] bool IgnoreNulls() const { return ignoreNulls_; }
    void SetIgnoreNulls(bool value) { SetBooleanProperty(ignoreNulls_, value); }
    [[nodiscard]] bool InvertedStairs() const { return invertedStairs_; }
    void SetInvertedStairs(bool value) { SetBooleanProperty(invertedStairs_, value); }
    [[nodiscard]] bool Stairs() const { return stairs_; }
    void SetStairs(bool value) { SetBooleanProperty(stairs_, value); }

    void SetSeriesColor(TColor color) override;
    void SetPen(TChartPen* value) override;
    void CalcPosition(int valueIndex, int& x, int& y) const;
    void PrepareCanvas();
    void DrawLegendShape(int valueIndex, const TRect& rect) override;
    void PrepareLegendCanvas(int, TColor&, TBrushStyle&) override { PrepareCanvas(); }
    void DrawAllValues() override;
    void DrawValue(int valueIndex) override;
    void NotifyNewValue(TChartSeries* sender, int valueIndex) override;
    void DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position) override;
    void CalcHorizMargins(int& leftMargin, int& rightMargin) override;
    void CalcVerticalMargins(int& topMargin, int& bottomMargin) override;
    [[nodiscard]] int Clicked(int x, int y) override;
    void CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const override;
    void SetSubGallery(int index) override;

private:
    static void Publish(TPublisher<TFastLineSeries>& p);
    void DoMove(int x, int y);
    void LineTo(int x, int y);
    // Draws the points joined since the last move as one polyline.
    void FlushRun();
    void PreparePen();
    [[nodiscard]] int PenMargin() const;

    bool autoRepaint_ = true;
    bool drawAllPoints_ = true;
    bool fastPen_ = false;
    bool ignoreNulls_ = true;
    bool invertedStairs_ = false;
    bool stairs_ = false;
    int lastX_ = 0;
    int lastY_ = 0;
    HGDIOBJ dcPen_ = nullptr;
    // While all points are drawn, the joined points wait here and go to the
    // canvas as one polyline per unbroken run.
    bool batching_ = false;
    std::vector<TPoint> run_;
};

// ===== 3b. Circled series and pie ===========================================

// The circle's shadow: grey 0xA0A0A0, 3 pixels.
class TCircledShadow : public TTeeShadow {
    MG_CLASS(TCircledShadow, TTeeShadow)

    TCircledShadow() : TCircledShadow(TNotifyEvent()) {}
    explicit TCircledShadow(const TNotifyEvent& onChange);
};

// Series drawn inside a circle or ellipse instead of against axes: the
// circle's rectangle, centre and radii, the rotation of angle zero, angle
// and point conversions, the background, and the chart's 3D view settings
// such a series imposes while it is shown.
class TCircledSeries : public TChartSeries {
    MG_CLASS(TCircledSeries, TChartSeries)

    explicit TCircledSeries(TComponent* owner);
    ~TCircledSeries() override;

    void Assign(TPersistent* source) override;
    void SetActive(bool value) override;
    void SetParentChart(TCustomAxisPanel* chart) override;
    [[nodiscard]] bool AssociatedToAxis(TChartAxis*) const override { return true; }
    [[nodiscard]] bool UseAxis() const override { return false; }

    // --- Settings ---
    [[nodiscard]] bool Circled() const { return circled_; }
    void SetCircled(bool value);
    [[nodiscard]] int CustomXRadius() const { return customXRadius_; }
    void SetCustomXRadius(int value);
    [[nodiscard]] int CustomYRadius() const { return customYRadius_; }
    void SetCustomYRadius(int value);
    [[nodiscard]] TCircledShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TCircledShadow* value) { shadow_->Assign(value); }
    [[nodiscard]] TColor CircleBackColor() const { return circleBackColor_; }
    void SetCircleBackColor(TColor value) { SetColorProperty(circleBackColor_, value); }
    [[nodiscard]] int RotationAngle() const { return rotationAngle_; }
    // Stores value mod 360 (the sign of value kept).
    void SetRotationAngle(int value);
    void Rotate(int angle) { SetRotationAngle((rotationAngle_ + angle) % 360); }
    [[nodiscard]] TTeeGradient* CircleGradient() const { return gradient_.get(); }
    void SetCircleGradient(TTeeGradient* value) { gradient_->Assign(value); }

    // --- The circle of the current frame ---
    [[nodiscard]] const TRect& CircleRect() const { return circleRect_; }
    void SetCircleRect(const TRect& value) { circleRect_ = value; }
    [[nodiscard]] int CircleWidth() const { return circleWidth_; }
    [[nodiscard]] int CircleHeight() const { return circleHeight_; }
    [[nodiscard]] int CircleXCenter() const { return circleXCenter_; }
    [[nodiscard]] int CircleYCenter() const { return circleYCenter_; }
    [[nodiscard]] int XRadius() const { return xRadius_; }
    [[nodiscard]] int YRadius() const { return yRadius_; }
    [[nodiscard]] double RotationRadians() const { return rotationRadians_; }

    void AngleToPos(double angle, double xRadius, double yRadius, int& x, int& y) const;
    [[nodiscard]] double PointToAngle(int x, int y) const;
    [[nodiscard]] double PointToRadius(int x, int y) const;
    [[nodiscard]] TColor CalcCircleBackColor() const;
    [[nodiscard]] bool HasBackColor() const { return circleBackColor_ != clTeeColor && circleBackColor_ != clNone; }
    void AdjustCircleRect();
    void CalcRadius();
    // Keeps the shape round on a screen whose pixels are not square.
    static void AdjustScreenRatio(TCanvas3D* canvas, int a, int b, TRect& r);
    // The same for a given width-to-height ratio; a ratio that is not
    // positive changes nothing.
    static void AdjustToRatio(double ratio, int a, int b, TRect& r);

    void DoBeforeDrawValues() override;
    void PrepareLegendCanvas(int, TColor& backColor, TBrushStyle&) override { backColor = CalcCircleBackColor(); }
    virtual void DrawCircleGradient();
    virtual void CheckOtherSeriesMarks();
    virtual void InitCustom3DOptions() {}
    // Takes a backup of the chart's 3D options and imposes this class's, or
    // (enable) gives the chart its options back.
    void SetParentProperties(bool enableParentProps);
    [[nodiscard]] TView3DOptions* Backup3D() const { return backup3D_.get(); }

private:
    static void Publish(TPublisher<TCircledSeries>& p);
    // The series of the chart of this class or of one of its ancestors.
    template <class F>
    void ForEachKindred(F f);

    bool circled_ = false;
    int customXRadius_ = 0;
    int customYRadius_ = 0;
    std::unique_ptr<TCircledShadow> shadow_;
    TColor circleBackColor_ = clTeeColor;
    int rotationAngle_ = 0;
    double rotationRadians_ = 0;
    std::unique_ptr<TTeeGradient> gradient_;
    TRect circleRect_{};
    int circleWidth_ = 0;
    int circleHeight_ = 0;
    int circleXCenter_ = 0;
    int circleYCenter_ = 0;
    int xRadius_ = 0;
    int yRadius_ = 0;
    std::unique_ptr<TView3DOptions> backup3D_;
    bool destroying_ = false;
};

class TPieSeries;
class TChartLegend;

// Integers per slice (explode percents, heights); missing entries read 0.
class TSliceValueList {
public:
    explicit TSliceValueList(TChartSeries* owner) : owner_(owner) {}
    [[nodiscard]] int Count() const { return static_cast<int>(values_.size()); }
    [[nodiscard]] int Get(int index) const;
    // Pads with zeros; stores and repaints only on a change.
    void Put(int index, int value);
    void Delete(int index);
    void Exchange(int a, int b);
    void Clear() { values_.clear(); }
    void Assign(const TSliceValueList& source) { values_ = source.values_; }

private:
    TChartSeries* owner_;
    std::vector<int> values_;
};

enum TPieOtherStyle { poNone, poBelowPercent, poBelowValue };
const TTypeInfo& EnumTypeInfo(TPieOtherStyle);
enum TMultiPie { mpAutomatic, mpDisabled };
const TTypeInfo& EnumTypeInfo(TMultiPie);

// The grouping of small values into one "other" slice.
class TPieOtherSlice : public TPersistent {
    MG_CLASS(TPieOtherSlice, TPersistent)

    TPieOtherSlice() : TPieOtherSlice(nullptr) {}
    explicit TPieOtherSlice(TChartSeries* owner);
    ~TPieOtherSlice() override;
    void Assign(TPersistent* source) override;

    // The legend of the grouped points: made on first read, hidden, bound to
    // the owner series on the owner's chart; nullptr frees it.
    [[nodiscard]] TChartLegend* Legend();
    [[nodiscard]] TChartLegend* LegendIfAny() const { return legend_.get(); }
    void SetLegend(TChartLegend* value);
    // Moves an existing legend to the owner's new chart.
    void ChartChanged();

    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor value) { Store(color_, value); }
    [[nodiscard]] TPieOtherStyle Style() const { return style_; }
    void SetStyle(TPieOtherStyle value) { Store(style_, value); }
    // Empty: the library's "Other".
    [[nodiscard]] AnsiString Text() const;
    [[nodiscard]] const AnsiString& StoredText() const { return text_; }
    void SetText(const AnsiString& value) { Store(text_, value); }
    [[nodiscard]] double Value() const { return value_; }
    void SetValue(double value) { Store(value_, value); }

private:
    static void Publish(TPublisher<TPieOtherSlice>& p);
    template <class T>
    void Store(T& field, const T& value)
    {
        if (field != value) {
            field = value;
            if (owner_ != nullptr) {
                owner_->Repaint();
            }
        }
    }

    TChartSeries* owner_;
    std::unique_ptr<TChartLegend> legend_;
    TColor color_ = clTeeColor;
    TPieOtherStyle style_ = poNone;
    AnsiString text_;
    double value_ = 0;
};

// Where the pie's marks go: a horizontal leg and vertical centring.
class TPieMarks : public TPersistent {
    MG_CLASS(TPieMarks, TPersistent)

    TPieMarks() : TPieMarks(nullptr) {}
    explicit TPieMarks(TChartSeries* owner) : owner_(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] int LegSize() const { return legSize_; }
    void SetLegSize(int value);
    [[nodiscard]] bool VertCenter() const { return vertCenter_; }
    void SetVertCenter(bool value);

private:
    static void Publish(TPublisher<TPieMarks>& p);
    TChartSeries* owner_;
    int legSize_ = 0;
    bool vertCenter_ = false;
};

// The angles of one slice, in radians before the rotation.
struct TPieAngle {
    double StartAngle = 0;
    double MidAngle = 0;
    double EndAngle = 0;
};

// Slices of a pie or donut inside the circle of TCircledSeries.
class TPieSeries : public TCircledSeries {
    MG_CLASS(TPieSeries, TCircledSeries)

    explicit TPieSeries(TComponent* owner);
    ~TPieSeries() override;

    void Assign(TPersistent* source) override;
    [[nodiscard]] static std::string ClassEditorClass() { return "TPieSeriesEditor"; }

    // The X value of the added "other" slice, and of its members.
    static constexpr double OtherSliceX = 2147483647.0;
    static constexpr double OtherMemberX = -1.0;

    // --- Settings ---
    [[nodiscard]] int AngleSize() const { return angleSize_; }
    void SetAngleSize(int value) { SetIntegerProperty(angleSize_, value); }
    [[nodiscard]] bool AutoMarkPosition() const { return autoMarkPosition_; }
    void SetAutoMarkPosition(bool value) { SetBooleanProperty(autoMarkPosition_, value); }
    [[nodiscard]] bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { SetBooleanProperty(dark3D_, value); }
    [[nodiscard]] int DarkPen() const { return darkPen_; }
    void SetDarkPen(int value) { SetIntegerProperty(darkPen_, value); }
    [[nodiscard]] int DonutPercent() const { return donutPercent_; }
    void SetDonutPercent(int value) { SetIntegerProperty(donutPercent_, value); }
    [[nodiscard]] int ExplodeBiggest() const { return explodeBiggest_; }
    void SetExplodeBiggest(int value);
    [[nodiscard]] TMultiPie MultiPie() const { return multiPie_; }
    void SetMultiPie(TMultiPie value);
    [[nodiscard]] TPieOtherSlice* OtherSlice() const { return otherSlice_.get(); }
    void SetOtherSlice(TPieOtherSlice* value) { otherSlice_->Assign(value); }
    [[nodiscard]] TPieMarks* PieMarks() const { return pieMarks_.get(); }
    void SetPieMarks(TPieMarks* value) { pieMarks_->Assign(value); }
    [[nodiscard]] TChartPen* PiePen() const { return Pen(); }
    void SetPiePen(TChartPen* value) { SetPen(value); }
    [[nodiscard]] TChartValueList* PieValues() const { return YValues(); }
    [[nodiscard]] bool UsePatterns() const { return usePatterns_; }
    void SetUsePatterns(bool value) { SetBooleanProperty(usePatterns_, value); }
    [[nodiscard]] TSliceValueList& ExplodedSlice() { return explodedSlice_; }
    [[nodiscard]] TSliceValueList& SliceHeight() { return sliceHeight_; }
    [[nodiscard]] const std::vector<TPieAngle>& Angles() const { return angles_; }
    [[nodiscard]] bool SolidSlices() const { return solidSlices_; }
    // The order of the last 3D drawing, far to near.
    [[nodiscard]] const std::vector<int>& SortedSlices() const { return sortedSlices_; }

    // --- Slices ---
    int AddPie(double value, const AnsiString& label = {}, TColor color = clTeeColor)
    {
        return Add(value, label, color);
    }
    void CalcAngles();
    void CheckAngles();
    void CalcExplodedRadius(int valueIndex, int& xr, int& yr) const;
    void CalcExplodedOffset(int valueIndex, int& ox, int& oy) const;
    void CalcExplodeBiggest();
    [[nodiscard]] int SliceEndZ(int valueIndex) const;
    [[nodiscard]] bool BelongsToOtherSlice(int valueIndex) const
    {
        return XValues()->Value(valueIndex) == OtherMemberX;
    }
    void RemoveOtherSlice();
    [[nodiscard]] int PieCount() const;
    [[nodiscard]] TBrushStyle SliceBrushStyle(int valueIndex) const;
    void PreparePiePen(int valueIndex);
    [[nodiscard]] int CompareSlice(int a, int b) const;
    void SwapSlice(int a, int b);
    [[nodiscard]] int CalcClickedPie(int x, int y, bool exploded);
    void DisableRotation();
    // Set while the other slice's own legend draws.
    bool DrawingOtherLegend = false;

    // --- Overrides ---
    void SetParentChart(TCustomAxisPanel* chart) override;
    void DoBeforeDrawChart() override;
    void CalcFirstLastVisibleIndex() override;
    void CalcZOrder() override;
    void CalcSelectionPos(int index, int& x, int& y) const override;
    void ClearLists() override;
    void DoBeforeDrawValues() override;
    void DoAfterDrawValues() override;
    void DrawAllValues() override;
    void DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position) override;
    void DrawValue(int valueIndex) override;
    virtual void DrawPie(int valueIndex);
    void DrawLegendShape(int valueIndex, const TRect& rect) override;
    void PrepareLegendCanvas(int valueIndex, TColor& backColor, TBrushStyle& brushStyle) override;
    [[nodiscard]] bool MoreSameZOrder() override { return false; }
    void Clear() override;
    [[nodiscard]] int CountLegendItems() const override;
    using TChartSeries::Delete;
    void Delete(int index) override;
    [[nodiscard]] int LegendToValueIndex(int legendIndex) const override;
    [[nodiscard]] double MaxXValue() override;
    [[nodiscard]] double MaxYValue() override;
    [[nodiscard]] double MinXValue() override;
    [[nodiscard]] double MinYValue() override;
    [[nodiscard]] int CalcXPos(int index) const override;
    [[nodiscard]] int Clicked(int x, int y) override;
    void AddSampleValues(int numValues, bool onlyMandatory = false) override;
    void CheckOtherSeriesMarks() override {}
    void InitCustom3DOptions() override;
    void GalleryChanged3D(bool is3D) override;
    void PrepareForGallery(bool enabled) override;
    void CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const override;
    void SetSubGallery(int index) override;
    void CheckOrder() override;
    [[nodiscard]] int NumSampleValues() const override { return 8; }
    void SwapValueIndex(int a, int b) override;
    // The grouped slice is made per frame: the stream leaves it out.
    void WriteData(TStream& stream) override;

private:
    static void Publish(TPublisher<TPieSeries>& p);
    [[nodiscard]] bool ShownInLegend(int valueIndex) const;

    int angleSize_ = 360;
    bool autoMarkPosition_ = true;
    bool dark3D_ = true;
    int darkPen_ = 0;
    int donutPercent_ = 0;
    int explodeBiggest_ = 0;
    TMultiPie multiPie_ = mpAutomatic;
    std::unique_ptr<TPieOtherSlice> otherSlice_;
    std::unique_ptr<TPieMarks> pieMarks_;
    bool usePatterns_ = false;
    TSliceValueList explodedSlice_;
    TSliceValueList sliceHeight_;
    std::vector<TPieAngle> angles_;
    std::vector<int> sortedSlices_;
    bool solidSlices_ = false;
    TRect savedChartRect_{};
    bool chartRectSaved_ = false;
};

// ===== 4. Unit routines ======================================================

// The unit's start-up (counted): the series classes become known to form
// streams by name. Registering them with the gallery is the host's choice
// (RegisterTeeStandardSeries).
void SeriesInit();
void SeriesShutdown();

// The hatch style of an index: horizontal, vertical, forward diagonal,
// backward diagonal, cross, diagonal cross, again and again; a negative
// index gives a solid brush.
[[nodiscard]] TBrushStyle SeriesPatternOf(int index);

// A pointer as a legend symbol, centred in `rect` and never larger than the
// pointer itself; smaller when a line goes through the symbol (drawPen).
void TeePointerDrawLegend(TSeriesPointer* pointer, TColor color, const TRect& rect, bool drawPen,
                          TSeriesPointerStyle style);

// Offers the standard series kinds to the chart's series gallery.
void RegisterTeeStandardSeries();
