// The chart tools, in the order the unit registers them: cursor, drag marks,
// axis arrows, draw line, nearest point, colour band, colour line, rotate,
// chart image, marks tip, annotation (a framed text box with an optional
// callout line), series animation, grid band (the only tool the program
// itself uses: alternating coloured bands between the tick positions of an
// axis, behind the series, through the grid-drawing hook it installs in its
// axis), axis scroll, rectangle, clip series and full screen; with the text
// shape, the draw-line collection and the band brush the tools own.
#pragma once

#include <functional>
#include <memory>

#include "chart/Chart.h"
#include "chart/engine/Callout.h"
#include "chart/engine/TeEngine.h"

class TBitmap;
class TCustomForm;
class TMargins;
class TTeeBlend;

// The brush of one band: a chart brush with a gradient and a transparency.
// BackColor clNone stands for the colour of the chart's back wall.
class TGridBandBrush : public TChartBrush {
    MG_CLASS(TGridBandBrush, TChartBrush)

    TGridBandBrush() : TGridBandBrush(TNotifyEvent()) {}
    explicit TGridBandBrush(const TNotifyEvent& onChange);
    ~TGridBandBrush() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] TTeeGradient* Gradient() const { return gradient_.get(); }
    void SetGradient(TTeeGradient* value) { gradient_->Assign(value); }
    [[nodiscard]] TTeeTransparency Transparency() const { return transparency_; }
    void SetTransparency(TTeeTransparency value);

private:
    static void Publish(TPublisher<TGridBandBrush>& p);

    std::unique_ptr<TTeeGradient> gradient_;
    TTeeTransparency transparency_ = 0;
};

class TGridBandTool : public TTeeCustomToolAxis {
    MG_CLASS(TGridBandTool, TTeeCustomToolAxis)

    explicit TGridBandTool(TComponent* owner);
    // Takes the hook out of the axis, whichever tool installed it.
    ~TGridBandTool() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription();
    [[nodiscard]] static std::string ClassLongDescription();
    [[nodiscard]] static std::string ClassEditorClass() { return "TGridBandToolEdit"; }

    // Moves the hook from the old axis to the new one.
    void SetAxis(TChartAxis* axis) override;
    [[nodiscard]] TGridBandBrush* Band1() const { return band1_.get(); }
    void SetBand1(TGridBandBrush* value) { band1_->Assign(value); }
    [[nodiscard]] TGridBandBrush* Band2() const { return band2_.get(); }
    void SetBand2(TGridBandBrush* value) { band2_->Assign(value); }
    // The band's BackColor, clNone standing for the back wall's colour.
    [[nodiscard]] TColor BandBackColor(TGridBandBrush* band) const;
    // The axis' hook: paints the bands of this frame.
    void DrawGrids(TChartAxis* sender);

    // The extent across the axis in pixels; while both are 0 the chart
    // rectangle's. Nothing in the program sets them.
    int BandStart = 0;
    int BandEnd = 0;

private:
    static void Publish(TPublisher<TGridBandTool>& p);
    void DrawBand(TTeeBlend* blend, TGridBandBrush* band, int a, int b, int from, int to);
    void RemoveHook();

    std::unique_ptr<TGridBandBrush> band1_;
    std::unique_ptr<TGridBandBrush> band2_;
};

// ===== Cursor =====================================================================

enum TCursorToolStyle { cssHorizontal, cssVertical, cssBoth, cssScope, cssScopeOnly };
const TTypeInfo& EnumTypeInfo(TCursorToolStyle);
enum TScopeCursorStyle { scsRectangle, scsCircle, scsDiamond, scsEmpty, scsCamera };
const TTypeInfo& EnumTypeInfo(TScopeCursorStyle);
// Scoped: its names would clash with the edit controls' scroll styles.
enum class TSnapStyle { ssDefault, ssHorizontal, ssVertical };
const TTypeInfo& EnumTypeInfo(TSnapStyle);
// Which line of a cursor the mouse holds.
enum TCursorClicked { ccNone, ccHorizontal, ccVertical, ccBoth };

class TCursorTool;
// x, y: the cursor's pixel position; valueIndex: the snapped point or -1.
using TCursorToolChangeEvent = TDelegate<void(TCursorTool* sender, int x, int y, double xValue, double yValue,
                                              TChartSeries* series, int valueIndex)>;
using TCursorToolGetAxisRect = TDelegate<void(TCursorTool* sender, TRect& rect)>;

// A draggable cross-hair (or a horizontal or vertical line, or a scope
// marker) kept in axis values, drawn in XOR after each frame; it can follow
// the mouse and snap to the nearest point of its series.
class TCursorTool : public TTeeCustomToolSeries {
    MG_CLASS(TCursorTool, TTeeCustomToolSeries)

    explicit TCursorTool(TComponent* owner) : TTeeCustomToolSeries(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription() { return "Cursor"; }
    [[nodiscard]] static std::string ClassLongDescription()
    {
        return "Displays draggable Cursor lines on top of Series.";
    }
    [[nodiscard]] static std::string ClassEditorClass() { return "TCursorToolEditor"; }

    [[nodiscard]] int ClickTolerance() const { return clickTolerance_; }
    void SetClickTolerance(int value) { clickTolerance_ = value; }
    [[nodiscard]] bool FollowMouse() const { return followMouse_; }
    void SetFollowMouse(bool value) { followMouse_ = value; }
    [[nodiscard]] int HorizSize() const { return horizSize_; }
    void SetHorizSize(int value) { SetIntegerProperty(horizSize_, value); }
    [[nodiscard]] int ScopeSize() const { return scopeSize_; }
    void SetScopeSize(int value) { SetIntegerProperty(scopeSize_, value); }
    [[nodiscard]] TScopeCursorStyle ScopeStyle() const { return scopeStyle_; }
    void SetScopeStyle(TScopeCursorStyle value);
    [[nodiscard]] bool Snap() const { return snap_; }
    void SetSnap(bool value) { snap_ = value; }
    [[nodiscard]] TSnapStyle SnapStyle() const { return snapStyle_; }
    void SetSnapStyle(TSnapStyle value) { snapStyle_ = value; }
    [[nodiscard]] TCursorToolStyle Style() const { return style_; }
    void SetStyle(TCursorToolStyle value);
    [[nodiscard]] bool UseChartRect() const { return useChartRect_; }
    void SetUseChartRect(bool value) { SetBooleanProperty(useChartRect_, value); }
    [[nodiscard]] bool UseSeriesZ() const { return useSeriesZ_; }
    void SetUseSeriesZ(bool value) { SetBooleanProperty(useSeriesZ_, value); }
    [[nodiscard]] int VertSize() const { return vertSize_; }
    void SetVertSize(int value) { SetIntegerProperty(vertSize_, value); }
    [[nodiscard]] double XValue() const { return xValue_; }
    void SetXValue(double value);
    [[nodiscard]] double YValue() const { return yValue_; }
    void SetYValue(double value);
    // The cursor's pixel position, (-1, -1) until first computed.
    [[nodiscard]] TPoint ScreenPosition() const { return TPoint{x_, y_}; }
    // The line the mouse holds, ccNone at rest.
    [[nodiscard]] TCursorClicked Dragged() const { return dragged_; }

    void SetParentChart(TCustomAxisPanel* chart) override;
    void SetSeries(TChartSeries* series) override;
    // The depth the cursor is drawn at.
    [[nodiscard]] int Z() const;
    [[nodiscard]] TRect GetAxisRect();
    // The axis rectangle, narrowed around (x, y) by HorizSize and VertSize
    // when `inflate`.
    [[nodiscard]] TRect MouseRectangle(int x, int y, bool inflate);
    [[nodiscard]] bool InMouseRectangle(int x, int y, bool inflate);
    // The point of the series nearest the cursor in axis values (-1 for
    // none); `difference` is its distance.
    [[nodiscard]] int NearestPoint(TCursorToolStyle style, double& difference);
    // Moves the cursor onto the nearest point when Snap is on; its index or -1.
    int SnapToPoint();
    [[nodiscard]] TCursorClicked Clicked(int x, int y);
    // Draws the cursor, or (XOR) rubs it out.
    void RedrawCursor();
    void ChartEvent(TChartToolEvent event) override;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

    TCursorToolChangeEvent OnChange;
    TCursorToolChangeEvent OnSnapChange;
    TCursorToolGetAxisRect OnGetAxisRect;

protected:
    virtual void Changed(int valueIndex);

private:
    static void Publish(TPublisher<TCursorTool>& p);
    void DoChange();
    void CalcValuePositions(int x, int y);
    void CalcScreenPositions();
    void DrawScope(TCanvas3D* canvas, bool is3D, int z);

    int clickTolerance_ = 3;
    bool followMouse_ = false;
    int horizSize_ = 0;
    int scopeSize_ = 4;
    TScopeCursorStyle scopeStyle_ = scsRectangle;
    bool snap_ = false;
    TSnapStyle snapStyle_ = TSnapStyle::ssDefault;
    TCursorToolStyle style_ = cssBoth;
    bool useChartRect_ = false;
    bool useSeriesZ_ = false;
    int vertSize_ = 0;
    double xValue_ = 0;
    double yValue_ = 0;
    int x_ = -1;
    int y_ = -1;
    TCursorClicked dragged_ = ccNone;
    int oldSnap_ = -1;
};

// ===== Drag marks =================================================================

class TDragMarksTool;
using TDragMarkEvent =
    TDelegate<void(TDragMarksTool* sender, int index, TMouseButton button, TShiftState shift, int x, int y)>;

// Moves series marks with the mouse: the dragged mark keeps a custom
// position that its series draws from then on.
class TDragMarksTool : public TTeeCustomToolSeries {
    MG_CLASS(TDragMarksTool, TTeeCustomToolSeries)

    explicit TDragMarksTool(TComponent* owner) : TTeeCustomToolSeries(owner) {}

    [[nodiscard]] static std::string ClassDescription() { return "Drag Marks"; }
    [[nodiscard]] static std::string ClassLongDescription()
    {
        return "Moves Series marks when dragging them with mouse.";
    }
    [[nodiscard]] static std::string ClassEditorClass() { return "TDragMarksToolEditor"; }

    // The held mark's series and index (-1 when none is held).
    [[nodiscard]] TChartSeries* HeldSeries() const { return held_; }
    [[nodiscard]] int HeldIndex() const { return index_; }
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

    TDragMarkEvent OnDraggedMark;
    TDragMarkEvent OnDraggingMark;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    static void Publish(TPublisher<TDragMarksTool>& p);
    // The series and mark at (x, y), searched as the press (all active
    // series) or the hover (active series with visible marks) does.
    bool FindMark(int x, int y, bool visibleOnly, TChartSeries*& series, int& index);
    void Hold(TChartSeries* series, int index);

    TChartSeries* held_ = nullptr;
    int index_ = -1;
    int lastX_ = 0;
    int lastY_ = 0;
};

// ===== Nearest point ==============================================================

enum TNearestToolStyle { hsNone, hsCircle, hsRectangle, hsDiamond, hsSeries };
const TTypeInfo& EnumTypeInfo(TNearestToolStyle);

// Marks the point of its series nearest the mouse with a shape and a line
// from the mouse, repainting the chart on each move or drawing in XOR.
class TNearestTool : public TTeeCustomToolSeries {
    MG_CLASS(TNearestTool, TTeeCustomToolSeries)

    explicit TNearestTool(TComponent* owner);
    ~TNearestTool() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription() { return "Nearest Point"; }
    [[nodiscard]] static std::string ClassLongDescription()
    {
        return "Displays a graphical signal when the mouse is moving near a series point.";
    }
    [[nodiscard]] static std::string ClassEditorClass() { return "TNearestToolEdit"; }

    [[nodiscard]] bool DrawLine() const { return linePen_->Visible(); }
    void SetDrawLine(bool value) { linePen_->SetVisible(value); }
    [[nodiscard]] bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool value) { fullRepaint_ = value; }
    [[nodiscard]] TChartPen* LinePen() const { return linePen_.get(); }
    void SetLinePen(TChartPen* value) { linePen_->Assign(value); }
    [[nodiscard]] int Size() const { return size_; }
    void SetSize(int value) { SetIntegerProperty(size_, value); }
    [[nodiscard]] TNearestToolStyle Style() const { return style_; }
    void SetStyle(TNearestToolStyle value);
    // The nearest point's index, -1 when none.
    [[nodiscard]] int Point() const { return point_; }
    [[nodiscard]] TPoint MousePosition() const { return mouse_; }

    // The point of `series` under or nearest (x, y) in pixels, -1 for none.
    [[nodiscard]] static int GetNearestPoint(TChartSeries* series, int x, int y, bool includeNulls = false);
    // Draws the marker, or (XOR) rubs it out.
    void PaintHint();
    void ChartEvent(TChartToolEvent event) override;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

    TNotifyEvent OnChange;

private:
    static void Publish(TPublisher<TNearestTool>& p);
    [[nodiscard]] static int ZAxisCalc(TCustomAxisPanel* chart, double value);

    bool fullRepaint_ = true;
    std::unique_ptr<TChartPen> linePen_;
    int size_ = 20;
    TNearestToolStyle style_ = hsCircle;
    int point_ = -1;
    TPoint mouse_{};
};

// ===== Marks tip ==================================================================

// The application's hint as the marks tip uses it. The pauses are the
// application's, shared by every hint of the program. Tests put a double in
// with SetTeeHintService.
class TTeeHintService {
public:
    virtual ~TTeeHintService() = default;
    virtual void CancelHint();
    virtual void ActivateHint(TPoint screenPoint);
    [[nodiscard]] virtual int HintPause() const;
    virtual void SetHintPause(int value);
    [[nodiscard]] virtual int HintHidePause() const;
    virtual void SetHintHidePause(int value);
};
[[nodiscard]] TTeeHintService* TeeHintService();
// Not owned; nullptr puts the application's back.
void SetTeeHintService(TTeeHintService* service);

enum TMarkToolMouseAction { mtmMove, mtmClick };
const TTypeInfo& EnumTypeInfo(TMarkToolMouseAction);

class TMarksTipTool;
using TMarksTipGetText = TDelegate<void(TMarksTipTool* sender, AnsiString& text)>;

// Shows the mark text of the point under the mouse as the chart's hint, on
// a move or a click; canvases that collect tool tips get every point's tip.
class TMarksTipTool : public TTeeCustomToolSeries {
    MG_CLASS(TMarksTipTool, TTeeCustomToolSeries)

    explicit TMarksTipTool(TComponent* owner) : TTeeCustomToolSeries(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription() { return "Mark Tips"; }
    [[nodiscard]] static std::string ClassLongDescription()
    {
        return "Displays \"tips\" or \"hints\" when the end-user moves or clicks the mouse over a series point.";
    }
    [[nodiscard]] static std::string ClassEditorClass() { return "TMarksTipToolEdit"; }

    void SetActive(bool value) override;
    [[nodiscard]] int HideDelay() const { return TeeHintService()->HintHidePause(); }
    void SetHideDelay(int value) { TeeHintService()->SetHintHidePause(value); }
    [[nodiscard]] TMarkToolMouseAction MouseAction() const { return mouseAction_; }
    void SetMouseAction(TMarkToolMouseAction value);
    [[nodiscard]] int MouseDelay() const { return TeeHintService()->HintPause(); }
    void SetMouseDelay(int value) { TeeHintService()->SetHintPause(value); }
    [[nodiscard]] TSeriesMarksStyle Style() const { return style_; }
    void SetStyle(TSeriesMarksStyle value) { style_ = value; }
    // The series' chart when there is a series, else the tool's.
    [[nodiscard]] TCustomAxisPanel* Chart() const;

    void ChartEvent(TChartToolEvent event) override;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

    TNotifyEvent OnCancelHint;
    TMarksTipGetText OnGetText;

private:
    static void Publish(TPublisher<TMarksTipTool>& p);
    // The series point under (x, y): its series, or none.
    TChartSeries* FindPoint(int x, int y, int& index);
    void ShowTip(TChartSeries* series, int index, int x, int y);
    void DoCancelHint();
    // The mark text of a point in the tool's Style, through OnGetText.
    AnsiString TipText(TChartSeries* series, int index);

    TMarkToolMouseAction mouseAction_ = mtmMove;
    TSeriesMarksStyle style_ = smsLabel;
};

// ===== Axis arrows ================================================================

enum TAxisArrowToolPosition { aaStart, aaEnd, aaBoth };
const TTypeInfo& EnumTypeInfo(TAxisArrowToolPosition);

class TAxisArrowTool;
using TAxisArrowClickEvent = TDelegate<void(TAxisArrowTool* sender, bool atStart)>;

// Filled arrows at the start and end of an axis; a click on one scrolls the
// axis by ScrollPercent of its range.
class TAxisArrowTool : public TTeeCustomToolAxis {
    MG_CLASS(TAxisArrowTool, TTeeCustomToolAxis)

    explicit TAxisArrowTool(TComponent* owner) : TTeeCustomToolAxis(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription();
    [[nodiscard]] static std::string ClassLongDescription();
    [[nodiscard]] static std::string ClassEditorClass() { return "TAxisArrowToolEditor"; }

    [[nodiscard]] TAxisArrowToolPosition Position() const { return position_; }
    void SetPosition(TAxisArrowToolPosition value);
    [[nodiscard]] int HeadWidth() const { return headWidth_; }
    void SetHeadWidth(int value) { SetIntegerProperty(headWidth_, value); }
    [[nodiscard]] int Length() const { return length_; }
    void SetLength(int value) { SetIntegerProperty(length_, value); }
    [[nodiscard]] bool ScrollInverted() const { return scrollInverted_; }
    void SetScrollInverted(bool value) { scrollInverted_ = value; }
    [[nodiscard]] int ScrollPercent() const { return scrollPercent_; }
    void SetScrollPercent(int value) { scrollPercent_ = value; }
    [[nodiscard]] int SizePercent() const { return sizePercent_; }
    void SetSizePercent(int value) { SetIntegerProperty(sizePercent_, value); }

    // 0 for the start arrow, 1 for the end arrow, -1 for neither.
    [[nodiscard]] int ClickedArrow(int x, int y) const;
    void ChartEvent(TChartToolEvent event) override;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

    TAxisArrowClickEvent OnClick;

private:
    static void Publish(TPublisher<TAxisArrowTool>& p);
    void DoScroll(double delta);

    TAxisArrowToolPosition position_ = aaBoth;
    int headWidth_ = 8;
    int length_ = 16;
    bool scrollInverted_ = false;
    int scrollPercent_ = 10;
    int sizePercent_ = 50;
};

// ===== Colour line ================================================================

enum TColorLineStyle { clCustom, clMaximum, clCenter, clMinimum };
const TTypeInfo& EnumTypeInfo(TColorLineStyle);

class TColorLineTool;
using TColorLineToolOnDrag = TDelegate<void(TColorLineTool* sender)>;

// A line across the chart at one value of its axis, draggable with the mouse:
// while DragRepaint is off the drag moves a not-XOR rubber line.
class TColorLineTool : public TTeeCustomToolAxis {
    MG_CLASS(TColorLineTool, TTeeCustomToolAxis)

    explicit TColorLineTool(TComponent* owner) : TTeeCustomToolAxis(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription();
    [[nodiscard]] static std::string ClassLongDescription();
    [[nodiscard]] static std::string ClassEditorClass() { return "TColorLineToolEditor"; }

    [[nodiscard]] bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool value) { allowDrag_ = value; }
    [[nodiscard]] bool DragRepaint() const { return dragRepaint_; }
    void SetDragRepaint(bool value) { dragRepaint_ = value; }
    [[nodiscard]] bool Draw3D() const { return draw3D_; }
    void SetDraw3D(bool value) { SetBooleanProperty(draw3D_, value); }
    [[nodiscard]] bool DrawBehind() const { return drawBehind_; }
    void SetDrawBehind(bool value) { SetBooleanProperty(drawBehind_, value); }
    [[nodiscard]] bool NoLimitDrag() const { return noLimitDrag_; }
    void SetNoLimitDrag(bool value) { noLimitDrag_ = value; }
    [[nodiscard]] TColorLineStyle Style() const { return style_; }
    void SetStyle(TColorLineStyle value);
    [[nodiscard]] double Value() const { return value_; }
    void SetValue(double value);
    [[nodiscard]] bool Dragging() const { return dragging_; }

    // The value the line stands at, after its Style.
    [[nodiscard]] double CalcValue() const;
    // `value` kept within the values of the axis' two end pixels.
    [[nodiscard]] double LimitValue(double value) const;
    [[nodiscard]] bool Clicked(int x, int y) const;
    void DrawColorLine(bool back);
    void InternalDrawLine(bool back);
    // The chart the line draws on instead of its parent chart (a colour
    // band's lines are not in the chart's tool list).
    virtual void SetParent(TCustomAxisPanel* chart) { ownerChart_ = chart; }
    // With an owner chart the line stays out of the chart's tool list.
    void SetParentChart(TCustomAxisPanel* chart) override;
    void ChartEvent(TChartToolEvent event) override;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

    TColorLineToolOnDrag OnBeginDragLine;
    TColorLineToolOnDrag OnDragLine;
    TColorLineToolOnDrag OnEndDragLine;
    // Called before OnEndDragLine (the colour band's hook).
    TColorLineToolOnDrag OnInternalEndDrag;

protected:
    virtual void DoEndDragLine();

private:
    static void Publish(TPublisher<TColorLineTool>& p);
    [[nodiscard]] TCustomAxisPanel* Chart() const { return ownerChart_ != nullptr ? ownerChart_ : ParentChart(); }

    bool allowDrag_ = true;
    bool dragRepaint_ = false;
    bool draw3D_ = true;
    bool drawBehind_ = false;
    bool noLimitDrag_ = false;
    TColorLineStyle style_ = clCustom;
    double value_ = 0;
    bool dragging_ = false;
    TCustomAxisPanel* ownerChart_ = nullptr;
};

// ===== Colour band ================================================================

class TTeePicture;

// A band across the chart rectangle between two values of an axis, drawn
// behind the series, behind the axes or on top; its two colour lines let the
// user drag the edges when ResizeStart / ResizeEnd are on.
class TColorBandTool : public TTeeCustomToolAxis {
    MG_CLASS(TColorBandTool, TTeeCustomToolAxis)

    explicit TColorBandTool(TComponent* owner);
    ~TColorBandTool() override;
    void Assign(TPersistent* source) override;
    void Loaded() override;

    [[nodiscard]] static std::string ClassDescription();
    [[nodiscard]] static std::string ClassLongDescription();
    [[nodiscard]] static std::string ClassEditorClass() { return "TColorBandToolEditor"; }

    void SetAxis(TChartAxis* axis) override;
    void SetParentChart(TCustomAxisPanel* chart) override;

    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor value) { SetColorProperty(color_, value); }
    [[nodiscard]] TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value) { cursor_ = value; }
    [[nodiscard]] bool DrawBehind() const { return drawBehind_; }
    void SetDrawBehind(bool value) { SetBooleanProperty(drawBehind_, value); }
    [[nodiscard]] bool DrawBehindAxes() const { return drawBehindAxes_; }
    void SetDrawBehindAxes(bool value) { SetBooleanProperty(drawBehindAxes_, value); }
    [[nodiscard]] TChartPen* StartLinePen() const { return startLine_->Pen(); }
    void SetStartLinePen(TChartPen* value) { startLine_->SetPen(value); }
    [[nodiscard]] TChartPen* EndLinePen() const { return endLine_->Pen(); }
    void SetEndLinePen(TChartPen* value) { endLine_->SetPen(value); }
    [[nodiscard]] double StartValue() const { return startValue_; }
    void SetStartValue(double value);
    [[nodiscard]] double EndValue() const { return endValue_; }
    void SetEndValue(double value);
    [[nodiscard]] TTeeGradient* Gradient() const { return gradient_.get(); }
    void SetGradient(TTeeGradient* value) { gradient_->Assign(value); }
    // Made on first use.
    [[nodiscard]] TTeePicture* Picture();
    // Copies `value`, or drops the picture when given none.
    void SetPicture(TTeePicture* value);
    [[nodiscard]] bool ResizeStart() const { return startLine_->Active(); }
    void SetResizeStart(bool value);
    [[nodiscard]] bool ResizeEnd() const { return endLine_->Active(); }
    void SetResizeEnd(bool value);
    [[nodiscard]] TTeeTransparency Transparency() const { return transparency_; }
    void SetTransparency(TTeeTransparency value);
    [[nodiscard]] TColorLineTool* StartLine() const { return startLine_.get(); }
    [[nodiscard]] TColorLineTool* EndLine() const { return endLine_.get(); }

    // The band's rectangle; empty without an axis or outside its range.
    [[nodiscard]] TRect BoundsRect() const;
    [[nodiscard]] bool Clicked(int x, int y) const;
    void ChartEvent(TChartToolEvent event) override;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

    TMouseEvent OnClick;
    TNotifyEvent OnResized;

private:
    static void Publish(TPublisher<TColorBandTool>& p);
    [[nodiscard]] std::unique_ptr<TColorLineTool> NewColorLine();
    [[nodiscard]] int ZPosition() const;
    void PaintBand();
    void SetLines();
    // The dragged line's value into StartValue or EndValue.
    void TakeLineValue(TColorLineTool* line);
    void DragLine(TColorLineTool* line);
    void EndDragLine(TColorLineTool* line);

    TColor color_ = clWhite;
    TCursor cursor_ = crDefault;
    bool drawBehind_ = true;
    bool drawBehindAxes_ = false;
    double startValue_ = 0;
    double endValue_ = 0;
    TTeeTransparency transparency_ = 0;
    std::unique_ptr<TTeeGradient> gradient_;
    std::unique_ptr<TTeePicture> picture_;
    std::unique_ptr<TColorLineTool> startLine_;
    std::unique_ptr<TColorLineTool> endLine_;
};

// ===== Axis scroll ================================================================

// Scrolls an axis (its own, or any visible one under the mouse) by dragging
// the axis itself; other axes of the same direction that share a series
// with it follow.
class TAxisScrollTool : public TTeeCustomToolAxis {
    MG_CLASS(TAxisScrollTool, TTeeCustomToolAxis)

    explicit TAxisScrollTool(TComponent* owner) : TTeeCustomToolAxis(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription() { return "Axis Scroll"; }
    [[nodiscard]] static std::string ClassLongDescription() { return "Allows the scrolling of Axes by mouse dragging"; }
    [[nodiscard]] static std::string ClassEditorClass() { return "TAxisScrollEditor"; }

    [[nodiscard]] bool ScrollInverted() const { return scrollInverted_; }
    void SetScrollInverted(bool value) { scrollInverted_ = value; }
    // The axis a drag moves, none at rest.
    [[nodiscard]] TChartAxis* DraggedAxis() const { return dragged_; }

    [[nodiscard]] TChartAxis* AxisAt(int x, int y) const;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

private:
    static void Publish(TPublisher<TAxisScrollTool>& p);
    static void ScrollAxis(TChartAxis* axis, int pixels);

    bool scrollInverted_ = false;
    TChartAxis* dragged_ = nullptr;
    int lastX_ = 0;
    int lastY_ = 0;
};

// ===== Clip series ================================================================

// Keeps its series' drawing inside the extent of the series' two axes.
class TClipSeriesTool : public TTeeCustomToolSeries {
    MG_CLASS(TClipSeriesTool, TTeeCustomToolSeries)

    explicit TClipSeriesTool(TComponent* owner) : TTeeCustomToolSeries(owner) {}

    [[nodiscard]] static std::string ClassDescription() { return "Clip Series"; }
    [[nodiscard]] static std::string ClassLongDescription()
    {
        return "Restricts Series painting outside Series associated axes boundaries.";
    }

    void SeriesEvent(TChartToolEvent event) override;

private:
    static void Publish(TPublisher<TClipSeriesTool>& p);
    bool clipped_ = false;
};

// ===== Chart image ================================================================

// A picture stretched over the values of its series (or its axes' ranges),
// behind the series, so that it follows zooming and scrolling.
class TChartImageTool : public TTeeCustomToolSeries {
    MG_CLASS(TChartImageTool, TTeeCustomToolSeries)

    explicit TChartImageTool(TComponent* owner);
    ~TChartImageTool() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription() { return "Image"; }
    [[nodiscard]] static std::string ClassLongDescription();
    [[nodiscard]] static std::string ClassEditorClass() { return "TChartImageToolEditor"; }

    [[nodiscard]] TTeePicture* Picture() const { return picture_.get(); }
    void SetPicture(TTeePicture* value);
    void SetSeries(TChartSeries* series) override;
    // Where the picture goes.
    [[nodiscard]] TRect ImageRect();
    void ChartEvent(TChartToolEvent event) override;

private:
    static void Publish(TPublisher<TChartImageTool>& p);
    std::unique_ptr<TTeePicture> picture_;
};

// ===== Rotate =====================================================================

enum TRotateToolStyles { rsAll, rsRotation, rsElevation };
const TTypeInfo& EnumTypeInfo(TRotateToolStyles);

class TTimer;

// Turns the chart in 3D while the user drags with a mouse button; with
// Inertia the chart keeps turning after the release, slowing at each repaint.
class TRotateTool : public TTeeCustomTool {
    MG_CLASS(TRotateTool, TTeeCustomTool)

    explicit TRotateTool(TComponent* owner);
    ~TRotateTool() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription() { return "Rotate"; }
    [[nodiscard]] static std::string ClassLongDescription()
    {
        return "Allows rotating Chart dragging with mouse button.";
    }
    [[nodiscard]] static std::string ClassEditorClass() { return "TRotateToolEditor"; }

    [[nodiscard]] TMouseButton Button() const { return button_; }
    void SetButton(TMouseButton value) { button_ = value; }
    [[nodiscard]] TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value) { cursor_ = value; }
    [[nodiscard]] int Inertia() const { return inertia_; }
    void SetInertia(int value) { inertia_ = value; }
    [[nodiscard]] bool Inverted() const { return inverted_; }
    void SetInverted(bool value) { inverted_ = value; }
    [[nodiscard]] int Speed() const { return speed_; }
    void SetSpeed(int value) { speed_ = value; }
    [[nodiscard]] TRotateToolStyles Style() const { return style_; }
    void SetStyle(TRotateToolStyles value) { style_ = value; }
    [[nodiscard]] bool Dragging() const { return dragging_; }
    [[nodiscard]] double RotationDelta() const { return deltaRotation_; }
    [[nodiscard]] double ElevationDelta() const { return deltaElevation_; }
    // The inertia timer, none until the first release with Inertia.
    [[nodiscard]] TTimer* Timer() const { return timer_.get(); }

    [[nodiscard]] static double RotationChange(bool fullRotation, double delta, double current);
    [[nodiscard]] static double ElevationChange(bool fullRotation, double delta, double current);
    // Adds y to the rotation and x to the elevation, unwrapped.
    void Rotate(double x, double y);
    // Turns by x degrees of rotation and y of elevation.
    void DoRotation(double x, double y);
    void DoTimer(TObject* sender);
    void ChartEvent(TChartToolEvent event) override;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

    TNotifyEvent OnRotate;

private:
    static void Publish(TPublisher<TRotateTool>& p);
    void DrawCube();

    TMouseButton button_ = mbLeft;
    TCursor cursor_ = crTeeHand;
    int inertia_ = 0;
    bool inverted_ = false;
    int speed_ = 50;
    TRotateToolStyles style_ = rsAll;
    bool dragging_ = false;
    bool firstMove_ = false;
    bool savedRepaint_ = true;
    // Set while this drag has RepaintEnabled switched off.
    bool repaintSaved_ = false;
    int lastX_ = 0;
    int lastY_ = 0;
    double deltaRotation_ = 0;
    double deltaElevation_ = 0;
    std::unique_ptr<TTimer> timer_;
    TCursor savedCursor_ = 0;
};

// ===== Text shape =================================================================

// A framed box of one or more lines (split at TeeLineSeparator), sized to its
// text unless AutoSize is off, with inner margins and the lines aligned left,
// centred or right.
class TTextShape : public TTeeCustomShapePosition {
    MG_CLASS(TTextShape, TTeeCustomShapePosition)

    TTextShape() : TTextShape(nullptr) {}
    explicit TTextShape(TCustomTeePanel* owner);
    ~TTextShape() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { Store(autoSize_, value); }
    [[nodiscard]] bool ClipText() const { return clipText_; }
    void SetClipText(bool value) { Store(clipText_, value); }
    [[nodiscard]] TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value) { cursor_ = value; }
    [[nodiscard]] TMargins* Margins() const { return margins_.get(); }
    void SetMargins(TMargins* value);
    [[nodiscard]] const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& value) { Store(text_, value); }
    [[nodiscard]] TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(TAlignment value) { Store(textAlignment_, value); }
    // The number of lines the last CalcBounds found.
    [[nodiscard]] int Lines() const { return lines_; }

    // Sizes ShapeBounds to the text in the shape's font, from (0, 0); nothing
    // without a chart.
    void CalcBounds(TCustomAxisPanel* chart);
    // The frame (when visible) and `lines` lines of text inside `rect`, which
    // is relative to the chart's panel bounds, the text moved by `dx` pixels.
    void DrawText(TCustomAxisPanel* chart, const TRect& rect, int lines, int dx);

private:
    static void Publish(TPublisher<TTextShape>& p);

    bool autoSize_ = true;
    bool clipText_ = true;
    TCursor cursor_ = crDefault;
    std::unique_ptr<TMargins> margins_;
    AnsiString text_;
    TAlignment textAlignment_ = taLeftJustify;
    int lines_ = 0;
};

// ===== Annotation =================================================================

// The line from an annotation to a spot of the chart; hidden at start.
class TAnnotationCallout : public TCallout {
    MG_CLASS(TAnnotationCallout, TCallout)

    TAnnotationCallout() : TAnnotationCallout(nullptr) {}
    explicit TAnnotationCallout(TChartSeries* series);
    void Assign(TPersistent* source) override;

    [[nodiscard]] int XPosition() const { return xPosition_; }
    void SetXPosition(int value) { Store(xPosition_, value); }
    [[nodiscard]] int YPosition() const { return yPosition_; }
    void SetYPosition(int value) { Store(yPosition_, value); }
    [[nodiscard]] int ZPosition() const { return zPosition_; }
    void SetZPosition(int value) { Store(zPosition_, value); }

private:
    static void Publish(TPublisher<TAnnotationCallout>& p);

    int xPosition_ = 0;
    int yPosition_ = 0;
    int zPosition_ = 0;
};

enum TAnnotationPosition { ppLeftTop, ppLeftBottom, ppRightTop, ppRightBottom, ppCenter };
const TTypeInfo& EnumTypeInfo(TAnnotationPosition);

class TAnnotationTool;
using TAnnotationClick = TDelegate<void(TAnnotationTool* sender, TMouseButton button, TShiftState shift, int x, int y)>;

// A framed text box at one of five places of the chart or at its own
// position (in pixels or percent of the chart), with an optional callout
// line to a spot.
class TAnnotationTool : public TTeeCustomTool {
    MG_CLASS(TAnnotationTool, TTeeCustomTool)

    explicit TAnnotationTool(TComponent* owner);
    ~TAnnotationTool() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription();
    [[nodiscard]] static std::string ClassLongDescription();
    [[nodiscard]] static std::string ClassEditorClass() { return "TAnnotationToolEdit"; }

    void SetParentChart(TCustomAxisPanel* chart) override;

    [[nodiscard]] bool AutoSize() const { return shape_->AutoSize(); }
    void SetAutoSize(bool value) { shape_->SetAutoSize(value); }
    [[nodiscard]] TAnnotationCallout* Callout() const { return callout_.get(); }
    void SetCallout(TAnnotationCallout* value) { callout_->Assign(value); }
    [[nodiscard]] bool ClipText() const { return shape_->ClipText(); }
    void SetClipText(bool value) { shape_->SetClipText(value); }
    [[nodiscard]] TCursor Cursor() const { return shape_->Cursor(); }
    void SetCursor(TCursor value) { shape_->SetCursor(value); }
    [[nodiscard]] TAnnotationPosition Position() const { return position_; }
    void SetPosition(TAnnotationPosition value);
    [[nodiscard]] TTeeUnits PositionUnits() const { return positionUnits_; }
    void SetPositionUnits(TTeeUnits value);
    [[nodiscard]] TTextShape* Shape() const { return shape_.get(); }
    void SetShape(TTextShape* value) { shape_->Assign(value); }
    [[nodiscard]] AnsiString Text() const { return GetText(); }
    void SetText(const AnsiString& value) { shape_->SetText(value); }
    [[nodiscard]] TAlignment TextAlignment() const { return shape_->TextAlignment(); }
    void SetTextAlignment(TAlignment value) { shape_->SetTextAlignment(value); }
    [[nodiscard]] int Width() const { return shape_->Width(); }
    void SetWidth(int value);
    [[nodiscard]] int Height() const { return shape_->Height(); }
    void SetHeight(int value);
    [[nodiscard]] int Left() const { return shape_->Left(); }
    void SetLeft(int value);
    [[nodiscard]] int Top() const { return shape_->Top(); }
    void SetTop(int value);

    [[nodiscard]] TRect Bounds();
    void SetBounds(const TRect& value);
    // (x, y) inside the box.
    [[nodiscard]] bool Clicked(int x, int y);
    // The point of `r` the callout line leaves from towards `p`: the middle
    // of the side facing it, or a corner.
    [[nodiscard]] static TPoint CloserPoint(const TRect& r, const TPoint& p);

    void ChartEvent(TChartToolEvent event) override;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;
    void Repaint();

    TNotifyEvent OnAfterDraw;
    TNotifyEvent OnBeforeDraw;
    TAnnotationClick OnClick;
    TAnnotationClick OnDblClick;

protected:
    [[nodiscard]] virtual int GetXOffset() { return 0; }
    virtual void DrawText();
    [[nodiscard]] virtual AnsiString GetText() const { return shape_->Text(); }
    // The box in chart pixels, with its line count and the text origin.
    [[nodiscard]] virtual TRect GetTextBounds(int& lines, int& x, int& y);

private:
    static void Publish(TPublisher<TAnnotationTool>& p);
    [[nodiscard]] bool IsSizeStored() const { return !shape_->AutoSize(); }

    std::unique_ptr<TAnnotationCallout> callout_;
    TAnnotationPosition position_ = ppLeftTop;
    TTeeUnits positionUnits_ = muPixels;
    std::unique_ptr<TTextShape> shape_;
};

// ===== Rectangle ==================================================================

// An annotation box the user moves by dragging and resizes at its edges and
// corners (never below 3 pixels).
class TRectangleTool : public TAnnotationTool {
    MG_CLASS(TRectangleTool, TAnnotationTool)

    explicit TRectangleTool(TComponent* owner);
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription();
    [[nodiscard]] static std::string ClassLongDescription();

    [[nodiscard]] bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool value) { allowDrag_ = value; }
    [[nodiscard]] bool AllowResize() const { return allowResize_; }
    void SetAllowResize(bool value) { allowResize_ = value; }
    [[nodiscard]] bool Dragging() const { return dragging_; }
    // The edge being resized (as ClickedEdge answers), -1 when none.
    [[nodiscard]] int ResizingEdge() const { return edge_; }

    // The edge or corner of the box at (x, y): 0 left, 1 top, 2 right,
    // 3 bottom, 4 top-left, 5 bottom-left, 6 top-right, 7 bottom-right; -1
    // for none or outside the box.
    [[nodiscard]] int ClickedEdge(int x, int y);
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;
    // A new bitmap (the caller's) of the box's size holding what lies under
    // the box: with `wholeChart` the chart drawn afresh without this tool,
    // else the chart canvas' buffer (the chart drawn first when it has none).
    [[nodiscard]] std::unique_ptr<TBitmap> Bitmap(bool wholeChart);

    TNotifyEvent OnDragged;
    TNotifyEvent OnDragging;
    TNotifyEvent OnResized;
    TNotifyEvent OnResizing;

private:
    static void Publish(TPublisher<TRectangleTool>& p);
    // Places the box's left and top at (left, top) pixels, in the tool's units.
    void PlaceAt(int left, int top);

    bool allowDrag_ = true;
    bool allowResize_ = true;
    bool dragging_ = false;
    int edge_ = -1;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
};

// ===== Draw line ==================================================================

// A point in axis values.
struct TFloatPoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

enum TDrawLineStyle { dlLine, dlHorizParallel, dlVertParallel, dlRectangle, dlEllipse };
const TTypeInfo& EnumTypeInfo(TDrawLineStyle);
// What a drag holds: nothing, one end, or the whole line.
enum TDrawLineHandle { chNone, chStart, chEnd, chSeries };

class TDrawLineTool;
class TDrawLines;

// One line of a draw-line tool, its two ends in axis values.
class TDrawLine : public TCollectionItem {
    MG_CLASS(TDrawLine, TCollectionItem)

    explicit TDrawLine(TCollection* collection);
    // Takes the four values, tells the tool's OnNewLine and repaints.
    TDrawLine(TCollection* collection, double x0, double y0, double x1, double y1);
    // Leaves the tool's selection when it was the selected line.
    ~TDrawLine() override;
    void Assign(TPersistent* source) override;

    // The tool owning the line's collection.
    [[nodiscard]] TDrawLineTool* GetParent() const;
    // The line's own pen, made from the tool's Pen on first use.
    [[nodiscard]] TChartPen* Pen();
    // Copies `value` into the own pen; none frees it (the tool's Pen again).
    void SetPen(TChartPen* value);
    [[nodiscard]] bool HasOwnPen() const { return pen_ != nullptr; }
    [[nodiscard]] TDrawLineStyle Style() const { return style_; }
    void SetStyle(TDrawLineStyle value);
    [[nodiscard]] double X0() const { return start_.X; }
    void SetX0(double value) { SetCoordinate(start_.X, value); }
    [[nodiscard]] double Y0() const { return start_.Y; }
    void SetY0(double value) { SetCoordinate(start_.Y, value); }
    [[nodiscard]] double X1() const { return end_.X; }
    void SetX1(double value) { SetCoordinate(end_.X, value); }
    [[nodiscard]] double Y1() const { return end_.Y; }
    void SetY1(double value) { SetCoordinate(end_.Y, value); }
    [[nodiscard]] const TFloatPoint& StartPos() const { return start_; }
    [[nodiscard]] const TFloatPoint& EndPos() const { return end_; }

    // The 6 x 6 handle squares around the ends' pixels.
    [[nodiscard]] TRect StartHandle() const;
    [[nodiscard]] TRect EndHandle() const;
    void DrawHandles();
    // Whether (x, y) hits the handle, or the line itself for chNone.
    [[nodiscard]] bool Clicked(int x, int y, TDrawLineHandle handle, int tolerance) const;

private:
    static void Publish(TPublisher<TDrawLine>& p);
    void SetCoordinate(double& variable, double value);

    std::unique_ptr<TChartPen> pen_;
    TDrawLineStyle style_ = dlLine;
    TFloatPoint start_;
    TFloatPoint end_;
};

// The class new lines are made of (TDrawLine unless replaced).
extern TClass TeeDrawLineClass;

class TDrawLines : public TOwnedCollection {
    MG_CLASS(TDrawLines, TOwnedCollection)

    explicit TDrawLines(TDrawLineTool* tool);
    // Frees the lines while the collection is whole.
    ~TDrawLines() override;

    [[nodiscard]] TDrawLine* Items(int index) const { return static_cast<TDrawLine*>(TCollection::Items(index)); }
    [[nodiscard]] TDrawLine* operator[](int index) const { return Items(index); }
    // Copies `value` into the line at `index`.
    void SetItems(int index, TDrawLine* value) { Items(index)->Assign(value); }
    TDrawLine* AddLine(double x0, double y0, double x1, double y1);
    // The last line, none when empty.
    [[nodiscard]] TDrawLine* Last() const { return Count() > 0 ? Items(Count() - 1) : nullptr; }
    [[nodiscard]] TDrawLineTool* Tool() const { return tool_; }

private:
    TDrawLineTool* tool_;
};

using TDrawLineSelecting = TDelegate<void(TDrawLineTool* sender, TDrawLine* line, bool& allowSelect)>;

// Free lines (or parallel pairs, rectangles, ellipses) the user draws by
// dragging, kept in axis values so they follow zooming and scrolling; a line
// is selected by a click, moved by dragging it and stretched by its ends.
class TDrawLineTool : public TTeeCustomToolSeries {
    MG_CLASS(TDrawLineTool, TTeeCustomToolSeries)

    explicit TDrawLineTool(TComponent* owner);
    ~TDrawLineTool() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription() { return "Draw Line"; }
    [[nodiscard]] static std::string ClassLongDescription()
    {
        return "Allows drawing custom lines by dragging the mouse.";
    }
    [[nodiscard]] static std::string ClassEditorClass() { return "TDrawLineEdit"; }

    [[nodiscard]] TMouseButton Button() const { return button_; }
    void SetButton(TMouseButton value) { button_ = value; }
    [[nodiscard]] int ClickTolerance() const { return clickTolerance_; }
    void SetClickTolerance(int value) { clickTolerance_ = value; }
    [[nodiscard]] bool EnableDraw() const { return enableDraw_; }
    void SetEnableDraw(bool value) { enableDraw_ = value; }
    [[nodiscard]] bool EnableSelect() const { return enableSelect_; }
    void SetEnableSelect(bool value);
    [[nodiscard]] TDrawLines* Lines() const { return lines_.get(); }
    void SetLines(TDrawLines* value) { lines_->Assign(value); }
    [[nodiscard]] bool SelectNewLines() const { return selectNewLines_; }
    void SetSelectNewLines(bool value) { selectNewLines_ = value; }
    [[nodiscard]] TDrawLineStyle Style() const { return style_; }
    void SetStyle(TDrawLineStyle value) { style_ = value; }
    [[nodiscard]] TDrawLine* Selected() const { return selected_; }
    void SetSelected(TDrawLine* value);
    void DeleteSelected();

    // Axis values to pixels and back, on the tool's axes.
    [[nodiscard]] TPoint AxisPoint(const TFloatPoint& p) const;
    [[nodiscard]] TFloatPoint ScreenPoint(const TPoint& p) const;
    // The line at (x, y) for the handle, the selected line first; with a
    // negative tolerance ClickTolerance.
    [[nodiscard]] TDrawLine* InternalClicked(int x, int y, TDrawLineHandle handle, int tolerance = -1) const;
    // The line at (x, y), its body or either end.
    [[nodiscard]] TDrawLine* Clicked(int x, int y, int tolerance = -1) const;
    // Draws From-To in the style on the chart canvas.
    void DrawLine(const TPoint& from, const TPoint& to, TDrawLineStyle style);

    void ChartEvent(TChartToolEvent event) override;
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y) override;

    // The drag in progress (for the line being drawn or moved).
    [[nodiscard]] bool Drawing() const { return drawing_; }
    [[nodiscard]] TDrawLineHandle Handle() const { return handle_; }

    TNotifyEvent OnDraggedLine;
    TNotifyEvent OnDragLine;
    TNotifyEvent OnNewLine;
    TNotifyEvent OnSelect;
    TDrawLineSelecting OnSelecting;

protected:
    // Clips the canvas to the lines' rectangle when the chart can clip,
    // setting `clipped_`.
    virtual void ClipDrawingRegion();
    bool clipped_ = false;

private:
    friend class TDrawLine;
    static void Publish(TPublisher<TDrawLineTool>& p);
    // The XOR rubber line of the drag (in the tool's Style without a line).
    void RedrawLine(TDrawLine* line);

    TMouseButton button_ = mbLeft;
    int clickTolerance_ = 0;
    bool enableDraw_ = true;
    bool enableSelect_ = true;
    std::unique_ptr<TDrawLines> lines_;
    bool selectNewLines_ = true;
    TDrawLineStyle style_ = dlLine;
    TDrawLine* selected_ = nullptr;
    bool drawing_ = false;
    bool dragged_ = false;
    TDrawLineHandle handle_ = chNone;
    TPoint fromPoint_{};
    TPoint toPoint_{};
    TPoint lastPoint_{};
};

// ===== Series animation ===========================================================

enum TSeriesAnimationLoop { salNo, salOneWay, salCircular };
const TTypeInfo& EnumTypeInfo(TSeriesAnimationLoop);

class TSeriesAnimationTool;
using TSeriesAnimationStep = TDelegate<void(TSeriesAnimationTool* sender, int step)>;

// What the series animation calls between its steps to keep the program
// responsive: the application's message processing unless another pump was
// put in its place. Returns the previous pump; an empty one restores the
// application's.
using TTeeMessagePump = std::function<void()>;
TTeeMessagePump SetTeeMessagePump(TTeeMessagePump pump);

// Grows the series' mandatory values from a base value to their real values
// step by step, group by group, redrawing after each step; Execute returns
// when the animation ends, pumping messages between the steps.
class TSeriesAnimationTool : public TTeeCustomToolSeries {
    MG_CLASS(TSeriesAnimationTool, TTeeCustomToolSeries)

    explicit TSeriesAnimationTool(TComponent* owner) : TTeeCustomToolSeries(owner) {}
    // Ends a run in progress: the series gets its values back.
    ~TSeriesAnimationTool() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription() { return "Series Animation"; }
    [[nodiscard]] static std::string ClassLongDescription() { return "Performs growing animation of Series points."; }
    [[nodiscard]] static std::string ClassEditorClass() { return "TSeriesAnimToolEditor"; }

    [[nodiscard]] int Delay() const { return delay_; }
    void SetDelay(int value) { delay_ = value; }
    [[nodiscard]] int DrawEvery() const { return drawEvery_; }
    void SetDrawEvery(int value) { drawEvery_ = value; }
    [[nodiscard]] TSeriesAnimationLoop Loop() const { return loop_; }
    void SetLoop(TSeriesAnimationLoop value) { loop_ = value; }
    [[nodiscard]] bool StartAtMin() const { return startAtMin_; }
    void SetStartAtMin(bool value) { startAtMin_ = value; }
    [[nodiscard]] double StartValue() const { return startValue_; }
    void SetStartValue(double value) { startValue_ = value; }
    [[nodiscard]] int Steps() const { return steps_; }
    void SetSteps(int value) { steps_ = value; }

    // Plays the animation; nothing without a series or while running.
    virtual void Execute();
    // The same, as an event handler.
    void Execute(TObject* sender);
    [[nodiscard]] bool Running() const { return !stopped_; }
    void Stop();
    // Stops a run whose series is replaced.
    void SetSeries(TChartSeries* series) override;

    TNotifyEvent OnStart;
    TSeriesAnimationStep OnStep;
    TNotifyEvent OnStop;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    static void Publish(TPublisher<TSeriesAnimationTool>& p);
    // One pass over the groups; false when this tool was freed inside it.
    bool Pass(TChartSeries* series, bool forward);
    // The running series takes the real values from the copy.
    void RestoreValues();
    // Invalidates the chart and pumps messages for Delay; false when the run
    // was stopped or the series went away meanwhile.
    [[nodiscard]] bool RedrawAndWait();

    int delay_ = 0;
    int drawEvery_ = 0;
    TSeriesAnimationLoop loop_ = salNo;
    bool startAtMin_ = true;
    double startValue_ = 0;
    int steps_ = 100;
    bool stopped_ = true;
    // The series of the run in progress; cleared when it is freed.
    TChartSeries* running_ = nullptr;
    // The run's copy of the real values.
    std::unique_ptr<TChartSeries> copy_;
    // False once this tool is destroyed; a run holds a share of it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ===== Full screen ================================================================

// While active, the chart is shown alone on a borderless form covering the
// desktop; the release key, closing that form or deactivating puts it back.
class TFullScreenTool : public TTeeCustomTool {
    MG_CLASS(TFullScreenTool, TTeeCustomTool)

    explicit TFullScreenTool(TComponent* owner);
    ~TFullScreenTool() override;

    [[nodiscard]] static std::string ClassDescription() { return "Full Screen"; }
    [[nodiscard]] static std::string ClassLongDescription() { return "Show Chart maximized to full screen"; }

    // Enters full screen on a change to active, leaves it on the reverse
    // (outside design mode, with a chart).
    void SetActive(bool value) override;
    [[nodiscard]] WORD ReleaseKey() const { return releaseKey_; }
    void SetReleaseKey(WORD value) { releaseKey_ = value; }
    // The full-screen form while active.
    [[nodiscard]] TCustomForm* Form() const;

    void FormKeyUp(TObject* sender, WORD& key, TShiftState shift);
    void FormCloseQuery(TObject* sender, bool& canClose);

private:
    static void Publish(TPublisher<TFullScreenTool>& p);
    void EnterFullScreen();
    void RemoveFullScreen();

    WORD releaseKey_ = 27;
    TWinControl* oldParent_ = nullptr;
    TAlign oldAlign_ = alNone;
    TRect oldBounds_{};
    // Set while the form's own handler runs: the form is then freed after
    // the handler returns, not inside it.
    bool inFormHandler_ = false;
};

// The tools unit's start-up (counted): registers the tool classes with the
// chart's tool registry and the form streams.
void TeeToolsInit();
void TeeToolsShutdown();
