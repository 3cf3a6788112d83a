// The chart engine's data side: value lists, series and the small lists a
// series keeps (labels, data sources, linked series).
//
// A series (TChartSeries) stores its points column by column: one
// TChartValueList per column (X and Y, plus what a series kind adds), an
// optional per-point colour list and a labels list. The list that decides the
// point order (XValues, ascending) places a new value; the other columns
// insert theirs at the index it returned. Changes pass on to the series that
// take this one as data source, and repaint the chart the series belongs to.
//
// The chart a series joins is a TCustomAxisPanel: the panel that owns the
// series, axes and tools, computes the automatic axis ranges, lays out the
// axes and draws one frame in a fixed order (InternalDraw).
//
// Ownership: a series owns its value lists, colour list, labels and the two
// series lists; the chart, the axes and other series are never owned.
//
// Contents
//   1. Exceptions, marker colours and enumerations
//   2. Value lists (TChartValueList, TChartValueLists)
//   3. Series-side lists (TLabelsList, TCustomSeriesList, TDataSourcesList)
//   4. The axes lists, paging (TChartPage) and the axis panel
//      (TCustomAxisPanel) with its drawing pipeline
//  4b. Axes (TChartAxis): scale, extent, conversions, increments
//   5. Chart elements and series (TCustomChartElement, TCustomChartSeries,
//      TChartSeries)
//  5b. Tools and series sources
//   6. Unit-level series routines
//   7. Unit start-up
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chart/engine/TeCanvas.h"
#include "chart/engine/TeeCustomShape.h"
#include "chart/engine/TeeProcs.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/List.h"

class TChartSeries;
class TChartAxis;
class TCustomAxisPanel;
class TReader;
class TStream;
class TStrings;
class TTeeFunction;

// ===== 1. Exceptions, marker colours and enumerations ======================

// The chart library's exception.
class ChartException : public Exception {
public:
    using Exception::Exception;
};

// Raised by the axes' setters for values they refuse.
class AxisException : public Exception {
public:
    using Exception::Exception;
};

// The unit named by the engine's consistency checks.
inline constexpr const char* TeEngineUnit = "TeEngine";

// A point or series without a colour of its own takes the series or palette
// colour. clNone stored as a point's colour marks a null point.
inline constexpr TColor clTeeColor = clDefault;
// The palette indexes of a gallery entry's two colours.
inline constexpr int clTeeGallery1 = 0;
inline constexpr int clTeeGallery2 = 3;

// Line and column breaks inside titles, labels and legend texts.
inline constexpr char TeeLineSeparator = '\r';
inline constexpr char TeeColumnSeparator = '\x06';

// The number of values by which a full value list grows.
extern int TeeDefaultCapacity;
// The largest pixel coordinate clamped conversions give, set at start-up.
extern int TeeMaxPixelPos;
// A pixel worked in 64 bits, limited to the engine's largest coordinate:
// sums of a few such pixels cannot overflow, whatever a stream held.
[[nodiscard]] int TeeClampPixel(std::int64_t value);
// Lets series without data get sample values at run time too (off).
extern bool TeeRandomAtRunTime;

enum TChartListOrder { loNone, loAscending, loDescending };
const TTypeInfo& EnumTypeInfo(TChartListOrder);

enum TValueEvent { veClear, veAdd, veDelete, veRefresh, veModify };
enum TChartSeriesEvent { seAdd, seRemove, seChangeTitle, seChangeColor, seSwap, seChangeActive, seDataChanged };

enum THorizAxis { aTopAxis, aBottomAxis, aBothHorizAxis, aCustomHorizAxis };
enum TVertAxis { aLeftAxis, aRightAxis, aBothVertAxis, aCustomVertAxis };
const TTypeInfo& EnumTypeInfo(THorizAxis);
const TTypeInfo& EnumTypeInfo(TVertAxis);

enum TSeriesRecalcOption { rOnDelete, rOnModify, rOnInsert, rOnClear };
using TSeriesRecalcOptions = TSet<TSeriesRecalcOption>;

enum TChartToolEvent {
    cteAfterDraw,
    cteBeforeDrawSeries,
    cteBeforeDraw,
    cteBeforeDrawAxes,
    cteAfterDrawSeries,
    cteMouseLeave
};
enum TChartMouseEvent { cmeDown, cmeMove, cmeUp };
enum TWheelMouseEvent { wmeDown, wmeMove, wmeUp };

enum TSeriesMarksStyle {
    smsValue,
    smsPercent,
    smsLabel,
    smsLabelPercent,
    smsLabelValue,
    smsLegend,
    smsPercentTotal,
    smsLabelPercentTotal,
    smsXValue,
    smsXY,
    smsSeriesTitle,
    smsPointIndex,
    smsPercentRelative
};
const TTypeInfo& EnumTypeInfo(TSeriesMarksStyle);
enum TLegendTextStyle {
    ltsPlain,
    ltsLeftValue,
    ltsRightValue,
    ltsLeftPercent,
    ltsRightPercent,
    ltsXValue,
    ltsValue,
    ltsPercent,
    ltsXAndValue,
    ltsXAndPercent
};

enum TChartSeriesStyleFlag {
    tssIsTemplate,
    tssDenyChangeType,
    tssDenyDelete,
    tssDenyClone,
    tssIsPersistent,
    tssHideDataSource
};
using TChartSeriesStyle = TSet<TChartSeriesStyleFlag>;

// ===== 2. Value lists ======================================================

// One column of numbers of a series. The values live unboxed in one array
// grown by TeeDefaultCapacity; the statistics (min, max, totals) are cached
// and recomputed on the first read after a change.
class TChartValueList : public TPersistent {
    MG_CLASS(TChartValueList, TPersistent)

    TChartValueList(TChartSeries* owner, const AnsiString& name);
    ~TChartValueList() override;
    TChartValueList(const TChartValueList&) = delete;
    TChartValueList& operator=(const TChartValueList&) = delete;

    void Assign(TPersistent* source) override;

    // Stores the value as pending and places it.
    int AddChartValue(double value);
    // Places the pending value by Order; returns its index.
    virtual int AddChartValue();
    virtual void ClearValues();
    // Inserts at `index` (0 .. Count) ignoring Order.
    virtual void InsertChartValue(int index, double value);
    virtual void Delete(int index);
    void Delete(int start, int quantity);

    [[nodiscard]] int Count() const;
    void SetCount(int count);
    [[nodiscard]] int Capacity() const { return static_cast<int>(value_.size()); }

    [[nodiscard]] double Value(int index) const;
    void SetValue(int index, double value);
    [[nodiscard]] double operator[](int index) const { return Value(index); }
    // Direct access to the values in use, for drawing loops.
    [[nodiscard]] const double* Data() const { return value_.data(); }

    [[nodiscard]] double First() const;
    [[nodiscard]] double Last() const;
    [[nodiscard]] int Locate(double value) const;
    [[nodiscard]] int Locate(double value, int firstIndex, int lastIndex) const;
    [[nodiscard]] AnsiString ToString(int index) const;

    [[nodiscard]] double MaxValue();
    [[nodiscard]] double MinValue();
    [[nodiscard]] double Total();
    [[nodiscard]] double TotalABS();
    // The pie series overwrites the cached total of magnitudes.
    void SetTotalABS(double value) { totalAbs_ = value; }
    [[nodiscard]] double Range();
    void RecalcStats();
    void RecalcStats(int startIndex);
    [[nodiscard]] bool StatsDirty() const { return statsDirty_; }
    void SetStatsDirty() { statsDirty_ = true; }

    void Sort();
    [[nodiscard]] int CompareValueIndex(int a, int b) const;
    void Exchange(int index1, int index2);
    void Scroll();
    void FillSequence();

    [[nodiscard]] TChartSeries* Owner() const { return owner_; }
    [[nodiscard]] const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& name) { name_ = name; }
    [[nodiscard]] TChartListOrder Order() const { return order_; }
    void SetOrder(TChartListOrder order) { order_ = order; }
    [[nodiscard]] bool DateTime() const { return dateTime_; }
    void SetDateTime(bool value);
    void InitDateTime(bool value);
    [[nodiscard]] bool IsDateStored() const { return dateTime_ != defaultDateTime_; }
    [[nodiscard]] const AnsiString& ValueSource() const { return valueSource_; }
    void SetValueSource(const AnsiString& value);
    [[nodiscard]] double PendingValue() const { return pendingValue_; }
    void SetPendingValue(double value) { pendingValue_ = value; }

protected:
    void DefineProperties(TFiler& filer) override;

private:
    static void Publish(TPublisher<TChartValueList>& p);
    void ReadMultiplier(TReader& reader);
    void GrowIfFull();
    [[nodiscard]] bool IsNameStored() const { return !name_.empty(); }
    [[nodiscard]] bool IsValueSourceStored() const { return !valueSource_.empty(); }

    int count_ = 0;
    bool dateTime_ = false;
    double maxValue_ = 0;
    double minValue_ = 0;
    AnsiString name_;
    TChartListOrder order_ = loNone;
    TChartSeries* owner_ = nullptr;
    double pendingValue_ = 0;
    double total_ = 0;
    double totalAbs_ = 0;
    AnsiString valueSource_;
    bool defaultDateTime_ = false;
    bool statsDirty_ = true;
    // The statistics have met a value that is a number.
    bool statsHaveNumber_ = false;
    std::vector<double> value_;
};

// A series' value lists in creation order. The series owns the lists.
class TChartValueLists : public TList {
public:
    [[nodiscard]] TChartValueList* ValueList(int index) const { return static_cast<TChartValueList*>(Get(index)); }
    [[nodiscard]] TChartValueList* operator[](int index) const { return ValueList(index); }
};

// ===== 3. Series-side lists ================================================

// One optional label per point; a missing label reads empty. The list may be
// shorter than the series.
class TLabelsList : public TObject {
public:
    explicit TLabelsList(TChartSeries* owner) : owner_(owner) {}

    [[nodiscard]] int Count() const { return static_cast<int>(labels_.size()); }
    [[nodiscard]] AnsiString Labels(int index) const;
    void SetLabels(int index, const AnsiString& text);
    void InsertLabel(int index, const AnsiString& text);
    // Raises EListError past the end.
    void DeleteLabel(int index);
    [[nodiscard]] int IndexOfLabel(const AnsiString& text, bool caseSensitive = true) const;
    void Assign(const TLabelsList& source);
    void Clear() { labels_.clear(); }
    void Exchange(int index1, int index2);

private:
    TChartSeries* owner_;
    std::vector<AnsiString> labels_;
};

// A list of series, not owned, in insertion order.
class TCustomSeriesList : public TList {
public:
    explicit TCustomSeriesList(TObject* owner = nullptr) : owner_(owner) {}

    [[nodiscard]] TChartSeries* Items(int index) const { return static_cast<TChartSeries*>(Get(index)); }
    void SetItems(int index, TChartSeries* series) { Put(index, series); }
    [[nodiscard]] TChartSeries* operator[](int index) const { return Items(index); }
    [[nodiscard]] TChartSeries* First() const { return Items(0); }
    [[nodiscard]] TChartSeries* Last() const { return Items(Count() - 1); }
    [[nodiscard]] TObject* Owner() const { return owner_; }
    // Every series' Clear.
    void ClearValues();
    // Every series' FillSampleValues.
    void FillSampleValues(int numValues);

private:
    TObject* owner_;
};

// The series of a chart.
class TSeriesGroup;
class TSeriesGroups;

// The series of a chart, with the named groups of them.
class TChartSeriesList : public TCustomSeriesList {
public:
    explicit TChartSeriesList(TObject* owner = nullptr);
    ~TChartSeriesList() override;
    // True when every series is active (also for none); setting it sets
    // every series' Active.
    [[nodiscard]] bool AllActive() const;
    void SetAllActive(bool value);
    [[nodiscard]] TSeriesGroups& Groups() { return *groups_; }
    // Copies the groups only.
    void SetGroups(TSeriesGroups* value);
    // A new group of that name.
    TSeriesGroup* AddGroup(const AnsiString& name);

private:
    std::unique_ptr<TSeriesGroups> groups_;
};

enum TSeriesGroupActive { gaYes, gaNo, gaSome };

// A named group of series (references, not owned).
class TSeriesGroup : public TCollectionItem {
    MG_CLASS(TSeriesGroup, TCollectionItem)

    // Named "Group" and the count of groups with this one.
    explicit TSeriesGroup(TCollection* collection);
    ~TSeriesGroup() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& value) { name_ = value; }
    [[nodiscard]] TCustomSeriesList& Series() { return *series_; }
    void Add(TChartSeries* series) { series_->Add(series); }
    // gaYes when empty or all active, gaNo when none is, else gaSome.
    [[nodiscard]] TSeriesGroupActive Active() const;
    // gaSome and the current value change nothing.
    void SetActive(TSeriesGroupActive value);
    void Show() { SetActive(gaYes); }
    void Hide() { SetActive(gaNo); }

private:
    static void Publish(TPublisher<TSeriesGroup>& p);
    AnsiString name_;
    std::unique_ptr<TCustomSeriesList> series_;
};

class TSeriesGroups : public TOwnedCollection {
    MG_CLASS(TSeriesGroups, TOwnedCollection)

    explicit TSeriesGroups(TPersistent* owner);
    [[nodiscard]] TSeriesGroup* Items(int index) const;
    // The first group holding the series, or -1.
    [[nodiscard]] int Contains(TChartSeries* series) const;
    [[nodiscard]] TSeriesGroup* FindByName(const AnsiString& name, bool caseSensitive = false) const;
    // Drops the series from every group.
    void RemoveSeries(TChartSeries* series);
};

class TTeeCustomTool;

// The tools of a chart, in the order they hear its events.
class TChartTools : public TList {
public:
    explicit TChartTools(TCustomAxisPanel* owner) : owner_(owner) {}

    [[nodiscard]] TTeeCustomTool* Items(int index) const { return static_cast<TTeeCustomTool*>(Get(index)); }
    [[nodiscard]] TTeeCustomTool* operator[](int index) const { return Items(index); }
    [[nodiscard]] TCustomAxisPanel* Owner() const { return owner_; }
    // Joins the tool to the owner chart (or just appends it without one).
    TTeeCustomTool* Add(TTeeCustomTool* tool);
    // Makes a tool of the class, owned by the chart, and adds it.
    TTeeCustomTool* Add(TClass toolClass);
    // Frees every tool, then empties the list.
    void Clear();
    void SetActive(bool value);

private:
    TCustomAxisPanel* owner_;
};

// The components a series takes its points from, first the current one.
class TDataSourcesList : public TList {
public:
    explicit TDataSourcesList(TChartSeries* owner) : owner_(owner) {}
    ~TDataSourcesList() override;

    // Validates and appends through the owner series.
    int Add(TComponent* component);
    // Appends without validation.
    int InheritedAdd(TComponent* component) { return TList::Add(component); }
    // Drops the linked series, empties the list and clears the series
    // unless its points came from the form stream.
    void Clear();
    [[nodiscard]] TComponent* Items(int index) const { return static_cast<TComponent*>(Get(index)); }

protected:
    void Notify(void* ptr, TListNotification action) override;

private:
    TChartSeries* owner_;
    bool clearing_ = false;
};

// The axes of a chart: bottom, top, left, right, depth and depth-top
// first, then the custom axes. Not owned by the list.
class TChartAxes : public TList {
public:
    explicit TChartAxes(TCustomAxisPanel* owner) : owner_(owner) {}

    [[nodiscard]] TChartAxis* Get(int index) const { return static_cast<TChartAxis*>(TList::Get(index)); }
    [[nodiscard]] TChartAxis* operator[](int index) const { return Get(index); }
    [[nodiscard]] TChartAxis* Bottom() const { return Standard(0); }
    [[nodiscard]] TChartAxis* Top() const { return Standard(1); }
    [[nodiscard]] TChartAxis* Left() const { return Standard(2); }
    [[nodiscard]] TChartAxis* Right() const { return Standard(3); }
    [[nodiscard]] TChartAxis* Depth() const { return Standard(4); }
    [[nodiscard]] TChartAxis* DepthTop() const { return Standard(5); }
    [[nodiscard]] TCustomAxisPanel* Owner() const { return owner_; }
    // Unchecked value-to-pixel conversions; every axis re-selects its routine.
    [[nodiscard]] bool FastCalc() const { return fastCalc_; }
    void SetFastCalc(bool value);
    // The chart's AxisBehind and AxisVisible.
    [[nodiscard]] bool Behind() const;
    void SetBehind(bool value);
    [[nodiscard]] bool Visible() const;
    void SetVisible(bool value);
    void Hide() { SetVisible(false); }
    // Makes every axis automatic.
    void Reset();
    // Frees every axis, then empties the list.
    void Clear();

private:
    [[nodiscard]] TChartAxis* Standard(int index) const { return index < Count() ? Get(index) : nullptr; }

    TCustomAxisPanel* owner_;
    bool fastCalc_ = false;
};

// The custom axes of a chart, as streamed items.
class TChartCustomAxes : public TOwnedCollection {
    MG_CLASS(TChartCustomAxes, TOwnedCollection)

    explicit TChartCustomAxes(TCustomAxisPanel* owner);
    [[nodiscard]] TChartAxis* Items(int index) const;
    // Copies into the existing axis.
    void SetItems(int index, TChartAxis* axis);
    // Every custom axis whose master is `axis` takes its limits.
    void ResetScales(TChartAxis* axis);
};

// ===== 4. The axis panel ===================================================

class TChartPage;
class TCustomAxisPanel;

// The series notifications of the panel.
using TChartSeriesNotify = TDelegate<void(TChartSeries* series)>;
// Adds one entry, by its caption, to a gallery's list of sub-styles.
using TChartSubGalleryProc = TDelegate<void(const AnsiString& name)>;
// The size hook of the axes list: how far an invisible axis enlarges the
// working rectangle of the layout.
using TAxisSizeHook = TDelegate<int(TChartAxis* axis)>;

// A series event of the panel, for its listeners.
class TTeeSeriesEvent : public TTeeEvent {
    MG_CLASS(TTeeSeriesEvent, TTeeEvent)
    TChartSeriesEvent Event = seAdd;
    TChartSeries* Series = nullptr;
};

// The page or the points per page changed.
class TChartChangePage : public TTeeEvent {
    MG_CLASS(TChartChangePage, TTeeEvent)
};

// Paging of a panel: MaxPointsPerPage points per page (0: no paging).
class TChartPage : public TPersistent {
    MG_CLASS(TChartPage, TPersistent)

    explicit TChartPage(TCustomAxisPanel* owner) : owner_(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool AutoScale() const { return autoScale_; }
    void SetAutoScale(bool value);
    // 1 without paging or series; else the page count of the widest axis.
    [[nodiscard]] int Count() const;
    [[nodiscard]] int Current() const { return current_; }
    // Clamped to 1 .. Count.
    void SetCurrent(int value);
    [[nodiscard]] int MaxPointsPerPage() const { return maxPointsPerPage_; }
    void SetMaxPointsPerPage(int value);
    [[nodiscard]] bool ScaleLastPage() const { return scaleLastPage_; }
    void SetScaleLastPage(bool value);
    void NextPage();
    void PreviousPage();
    [[nodiscard]] int FirstValueIndex() const { return (current_ - 1) * maxPointsPerPage_; }
    [[nodiscard]] TCustomAxisPanel* Owner() const { return owner_; }

private:
    static void Publish(TPublisher<TChartPage>& p);
    [[nodiscard]] int CountOf(TChartAxis* axis) const;

    TCustomAxisPanel* owner_;
    bool autoScale_ = false;
    int current_ = 1;
    int maxPointsPerPage_ = 0;
    bool scaleLastPage_ = true;
};

// The chart below the chart control: the series, the six standard axes and
// the custom ones, the tools and the paging, the automatic axis ranges and
// the drawing of one frame (InternalDraw) in a fixed order. What walls,
// titles and legend are is left to the chart control.
//
// Ownership: the panel owns its axes, custom axes, paging object and tools;
// series belong to the panel's owner but the panel frees them.
class TCustomAxisPanel : public TCustomTeePanelExtended {
    MG_CLASS(TCustomAxisPanel, TCustomTeePanelExtended)

    explicit TCustomAxisPanel(TComponent* owner);
    ~TCustomAxisPanel() override;

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    // --- Virtual steps the chart control fills -----------------------------
    // Shrinks the chart rectangle for the walls.
    virtual void CalcWallsRect() {}
    // The thickness of the wall along an axis; 0 without walls.
    [[nodiscard]] virtual int CalcWallSize(TChartAxis*) { return 0; }
    virtual void DoOnAfterDraw();
    virtual void DoOnBeforeDrawAxes();
    virtual void DoOnBeforeDrawChart();
    virtual void DoOnBeforeDrawSeries();
    // Titles and legend take their room (before the series) or are drawn.
    virtual void DrawTitlesAndLegend(bool) {}
    virtual void DrawWalls() {}
    // Whether the back of the box at depth z faces away from the viewer.
    [[nodiscard]] virtual bool DrawBackWallAfter(int z);
    // A legend symbol in the canvas's pen and brush; a brush of the legend's
    // own colour is outlined again with a clear brush so that it shows.
    virtual void DrawLegendShape(const TRect& rect);
    virtual void CheckDatasource(TChartSeries* series);
    [[nodiscard]] virtual AnsiString FormattedValueLegend(TChartSeries*, int) { return {}; }
    [[nodiscard]] virtual bool IsFreeSeriesColor(TColor color, bool checkBackground, TChartSeries* series);

    // --- Series --------------------------------------------------------------
    virtual void BroadcastSeriesEvent(TChartSeries* series, TChartSeriesEvent event);
    // Calls ChartEvent of every active tool in list order.
    void BroadcastToolEvent(TChartToolEvent event);
    // The palette colour for a point or series index.
    [[nodiscard]] virtual TColor GetDefaultColor(int index);
    // The first palette colour IsFreeSeriesColor accepts.
    [[nodiscard]] TColor GetFreeSeriesColor(bool checkBackground, TChartSeries* series = nullptr);
    // Whether the component may feed the series.
    [[nodiscard]] virtual bool IsValidDataSource(TChartSeries* series, TComponent* component);
    // Raises ChartException "Circular Series dependences are not allowed"
    // when `source` is fed, directly or through other series, by `series`.
    void CheckOtherSeries(TChartSeries* series, TChartSeries* source);
    // A series source that fed the series lets it go.
    void RemovedDataSource(TChartSeries* series, TComponent* component);

    [[nodiscard]] TChartSeriesList& SeriesList() { return seriesList_; }
    [[nodiscard]] TSeriesGroups* SeriesGroups() { return &seriesList_.Groups(); }
    void SetSeriesGroups(TSeriesGroups* value) { seriesList_.SetGroups(value); }
    [[nodiscard]] TChartTools& Tools() { return tools_; }
    [[nodiscard]] int SeriesCount() const { return seriesList_.Count(); }
    [[nodiscard]] TChartSeries* Series(int index) const { return seriesList_.Items(index); }
    [[nodiscard]] TChartSeries* GetSeries(int index) const { return seriesList_.Items(index); }
    void InternalAddSeries(TChartSeries* series);
    void RemoveSeries(TChartSeries* series);
    // Swaps two series in the list, their component indices and, when one
    // group holds both, their places in that group.
    void ExchangeSeries(int a, int b);
    [[nodiscard]] int CountActiveSeries() const;
    [[nodiscard]] int GetMaxValuesCount() const;
    // The series' chart becomes this one; the series.
    TChartSeries* AddSeries(TChartSeries* series);
    // A new series of `seriesClass`, owned by the panel's owner, added.
    TChartSeries* AddSeries(TClass seriesClass);
    void RemoveSeries(int index);
    // Frees every series of `seriesClass` (all with nullptr).
    void FreeAllSeries(TClass seriesClass = nullptr);
    // ExchangeSeries by the series themselves.
    void ExchangeSeries(TChartSeries* series1, TChartSeries* series2);
    // Whether any active series is under (x, y); every one is asked.
    [[nodiscard]] bool CheckMouseSeries(int x, int y);
    // Streams the series after the inherited children, except internal ones.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

    // --- Axes ----------------------------------------------------------------
    [[nodiscard]] TChartAxes& AxesList() { return axes_; }
    [[nodiscard]] TChartCustomAxes& CustomAxes() { return *customAxes_; }
    [[nodiscard]] TChartAxis* BottomAxis() const { return axes_.Bottom(); }
    [[nodiscard]] TChartAxis* TopAxis() const { return axes_.Top(); }
    [[nodiscard]] TChartAxis* LeftAxis() const { return axes_.Left(); }
    [[nodiscard]] TChartAxis* RightAxis() const { return axes_.Right(); }
    [[nodiscard]] TChartAxis* DepthAxis() const { return axes_.Depth(); }
    [[nodiscard]] TChartAxis* DepthTopAxis() const { return axes_.DepthTop(); }
    // The published axes, custom axes and paging copy what they are given.
    void SetBottomAxis(TChartAxis* value);
    void SetTopAxis(TChartAxis* value);
    void SetLeftAxis(TChartAxis* value);
    void SetRightAxis(TChartAxis* value);
    void SetDepthAxis(TChartAxis* value);
    void SetDepthTopAxis(TChartAxis* value);
    [[nodiscard]] TChartCustomAxes* GetCustomAxes() const { return customAxes_.get(); }
    void SetCustomAxes(TChartCustomAxes* value);
    [[nodiscard]] TChartPage* GetPages() const { return pages_.get(); }
    void SetPages(TChartPage* value);
    [[nodiscard]] bool AxisVisible() const { return axisVisible_; }
    void SetAxisVisible(bool value);
    [[nodiscard]] bool AxisBehind() const { return axisBehind_; }
    void SetAxisBehind(bool value);
    // The cached visibility of the current frame.
    [[nodiscard]] bool IsAxisVisible(TChartAxis* axis) const;
    [[nodiscard]] bool CalcIsAxisVisible(TChartAxis* axis);
    [[nodiscard]] bool HasActiveSeries(TChartAxis* axis, bool flag) const;
    [[nodiscard]] bool NoActiveSeries(TChartAxis* axis) const;
    [[nodiscard]] TChartSeries* GetAxisSeries(TChartAxis* axis) const;
    [[nodiscard]] TChartSeries* GetAxisSeriesMaxPoints(TChartAxis* axis) const;
    [[nodiscard]] double MaxXValue(TChartAxis* axis) { return InternalMinMax(axis, false, true); }
    [[nodiscard]] double MaxYValue(TChartAxis* axis) { return InternalMinMax(axis, false, false); }
    [[nodiscard]] double MinXValue(TChartAxis* axis) { return InternalMinMax(axis, true, true); }
    [[nodiscard]] double MinYValue(TChartAxis* axis) { return InternalMinMax(axis, true, false); }
    // The smallest or largest value the series on `axis` have in the X
    // (isX) or Y values; 0 when none.
    [[nodiscard]] virtual double InternalMinMax(TChartAxis* axis, bool isMin, bool isX);
    // Not assigned by the program.
    TAxisSizeHook AxisSizeHook;

    // --- Settings --------------------------------------------------------------
    [[nodiscard]] int Chart3DPercent() const { return chart3DPercent_; }
    // 1 .. 100.
    void SetChart3DPercent(int value);
    [[nodiscard]] bool ClipPoints() const { return clipPoints_; }
    void SetClipPoints(bool value);
    [[nodiscard]] bool View3DWalls() const { return view3DWalls_; }
    void SetView3DWalls(bool value);
    // The chart's own palette; empty: the default palette.
    [[nodiscard]] const std::vector<TColor>& ColorPalette() const { return colorPalette_; }
    void SetColorPalette(std::vector<TColor> value);
    // Every series without a colour of its own takes a free palette colour.
    void ColorPaletteChanged();

    // --- The current frame -------------------------------------------------------
    // The plot rectangle of the current frame (the panel's chart area).
    [[nodiscard]] const TRect& ChartRect() const { return ChartArea; }
    void SetChartRect(const TRect& rect) { ChartArea = rect; }
    // The largest z order handed out in the current frame.
    [[nodiscard]] int MaxZOrder() const { return maxZOrder_; }
    void SetMaxZOrder(int value) { maxZOrder_ = value; }
    // The depth of one series slot of the 3D box.
    [[nodiscard]] int SeriesWidth3D() const { return seriesWidth3D_; }
    void SetSeriesWidth3D(int value) { seriesWidth3D_ = value; }
    [[nodiscard]] int SeriesHeight3D() const { return seriesHeight3D_; }
    void CalcSize3DWalls();
    void CalcInvertedRotation();
    [[nodiscard]] bool InvertedRotation() const { return invertedRotation_; }
    // While set, BroadcastSeriesEvent sends nothing.
    bool SuppressSeriesEvents = false;

    // --- Paging --------------------------------------------------------------------
    [[nodiscard]] TChartPage& Pages() { return *pages_; }
    [[nodiscard]] int MaxPointsPerPage() const { return pages_->MaxPointsPerPage(); }
    void SetMaxPointsPerPage(int value) { pages_->SetMaxPointsPerPage(value); }
    [[nodiscard]] int Page() const { return pages_->Current(); }
    void SetPage(int value) { pages_->SetCurrent(value); }
    [[nodiscard]] int NumPages() const { return pages_->Count(); }
    // A document with one page per chart page, FromPage (0: 1) to ToPage
    // (0: the last), each in the same print rectangle; the current page
    // comes back afterwards.
    void PrintPages(int fromPage = 0, int toPage = 0);

    // --- Texts -----------------------------------------------------------------------
    // The widest line of a text split at TeeLineSeparator, and its lines.
    [[nodiscard]] int MultiLineTextWidth(const AnsiString& text, int& lines);
    // The width of one line in the canvas font.
    [[nodiscard]] virtual int LineWidth(const AnsiString& line);
    // The height of one line in the canvas font.
    [[nodiscard]] virtual int FontHeight();
    // The widest mark text and point label of the series, for axis labels.
    [[nodiscard]] virtual int MaxMarkWidth();
    [[nodiscard]] virtual int MaxTextWidth();
    // The index-th series shown in the legend (of the active ones when
    // asked); nullptr when there are fewer.
    [[nodiscard]] TChartSeries* SeriesLegend(int index, bool onlyActive) const;
    [[nodiscard]] TChartSeries* ActiveSeriesLegend(int index) const { return SeriesLegend(index, true); }
    // The title (or name) of SeriesLegend(index, onlyActive); empty when none.
    [[nodiscard]] AnsiString SeriesTitleLegend(int index, bool onlyActive);

    // The legend's colour, recorded by the legend drawing for DrawLegendShape.
    TColor LegendColor = clTeeColor;
    // The pen series draw their legend symbols with; nullptr: their own.
    TChartPen* LegendPen = nullptr;

    // Stores a differing value and repaints.
    using TCustomTeePanel::SetDoubleProperty;

    // The cursor the chart shows, and the mouse position in the chart.
    [[nodiscard]] TCursor ChartCursor() const { return cursor_; }
    void SetChartCursor(TCursor value) { cursor_ = value; }
    [[nodiscard]] TPoint MousePosition() const { return mousePosition_; }
    void SetMousePosition(const TPoint& point) { mousePosition_ = point; }

    TChartSeriesNotify OnAddSeries;
    TChartSeriesNotify OnRemoveSeries;
    TNotifyEvent OnBeforeDrawChart;
    TNotifyEvent OnBeforeDrawAxes;
    TNotifyEvent OnBeforeDrawSeries;
    TDelegate<void(TObject* sender)> OnPageChange;
    TDelegate<void(TChartAxis* sender, TChartSeries* series, int valueIndex, AnsiString& labelText)> OnGetAxisLabel;
    TDelegate<void(TChartAxis* sender, int labelIndex, double& labelValue, bool& stop)> OnGetNextAxisLabel;

protected:
    // One frame, in the fixed order of the drawing pipeline.
    void InternalDraw(const TRect& rect) override;
    void Notification(TComponent* component, TOperation operation) override;
    // The mouse left: the tools hear cteMouseLeave.
    void CMMouseLeave(TMessage& message);

private:
    static void Publish(TPublisher<TCustomAxisPanel>& p);
    void LayoutAxes();
    void ApplySeriesMargins();
    void DrawAxes();
    void DrawAllSeries();
    void DrawOneSeries(TChartSeries* series);
    void DrawSeriesMarks(TChartSeries* series);
    void ClipSeries();
    void UnClipSeries();

    int chart3DPercent_ = 15;
    TChartTools tools_;
    bool axisBehind_ = true;
    bool axisVisible_ = true;
    TChartSeriesList seriesList_;
    bool view3DWalls_ = true;
    bool clipPoints_ = true;
    TChartAxes axes_;
    std::unique_ptr<TChartCustomAxes> customAxes_;
    std::unique_ptr<TChartPage> pages_;
    std::vector<TColor> colorPalette_;
    std::vector<bool> axisVisibility_;
    int maxZOrder_ = 0;
    int seriesWidth3D_ = 0;
    int seriesHeight3D_ = 0;
    bool invertedRotation_ = false;
    bool clipped_ = false;
    TCursor cursor_ = 0;
    TPoint mousePosition_{};
};

// ===== 4b. Axes ============================================================

enum TAxisLabelStyle { talAuto, talNone, talValue, talMark, talText };
enum TAxisLabelAlign { alDefault, alOpposite };
enum TPenLineMode { lmLine, lmCylinder, lmRectangle };
const TTypeInfo& EnumTypeInfo(TAxisLabelStyle);
const TTypeInfo& EnumTypeInfo(TAxisLabelAlign);
const TTypeInfo& EnumTypeInfo(TPenLineMode);

// Half the pixels an axis hit test allows beside the axis line.
inline constexpr int TeeAxisClickGap = 3;

// The pen of an axis line: width 2, drawn as a line, a cylinder or a bar.
class TChartAxisPen : public TChartPen {
    MG_CLASS(TChartAxisPen, TChartPen)

    TChartAxisPen() : TChartAxisPen(TNotifyEvent()) {}
    explicit TChartAxisPen(const TNotifyEvent& onChange);
    void Assign(TPersistent* source) override;

    [[nodiscard]] TPenLineMode LineMode() const { return lineMode_; }
    void SetLineMode(TPenLineMode value);

private:
    static void Publish(TPublisher<TChartAxisPen>& p);
    TPenLineMode lineMode_ = lmLine;
};

// The grid pen of an axis: dotted grey; lines between ticks when Centered,
// every DrawEvery-th line, at a depth in percent of the 3D box.
class TAxisGridPen : public TDottedGrayPen {
    MG_CLASS(TAxisGridPen, TDottedGrayPen)

    TAxisGridPen() : TAxisGridPen(TNotifyEvent()) {}
    explicit TAxisGridPen(const TNotifyEvent& onChange);
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Centered() const { return centered_; }
    void SetCentered(bool value);
    [[nodiscard]] int DrawEvery() const { return drawEvery_; }
    void SetDrawEvery(int value);
    [[nodiscard]] double ZPosition() const { return zPosition_; }
    void SetZPosition(double value);
    // The position that is not stored (100 for the top and right axes).
    void InitZPosition(double value)
    {
        zPosition_ = value;
        defaultZPosition_ = value;
    }
    [[nodiscard]] bool IsZStored() const { return zPosition_ != defaultZPosition_; }

private:
    static void Publish(TPublisher<TAxisGridPen>& p);
    bool centered_ = false;
    int drawEvery_ = 1;
    double zPosition_ = 0;
    double defaultZPosition_ = 0;
};

// The title of an axis: a shape with a caption and an angle (kept mod 360),
// transparent unless told otherwise. ShapeBounds is where it was last drawn.
class TChartAxisTitle : public TTeeCustomShape {
    MG_CLASS(TChartAxisTitle, TTeeCustomShape)

    TChartAxisTitle() : TChartAxisTitle(nullptr) {}
    explicit TChartAxisTitle(TCustomTeePanel* chart);
    void Assign(TPersistent* source) override;

    [[nodiscard]] int Angle() const { return angle_; }
    void SetAngle(int value);
    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] int DefaultAngle() const { return defaultAngle_; }
    // Sets both the angle and the angle that is not stored.
    void InitAngle(int value)
    {
        angle_ = value;
        defaultAngle_ = value;
    }
    [[nodiscard]] bool IsAngleStored() const { return angle_ != defaultAngle_; }
    // Whether the point lies on the title as last drawn.
    [[nodiscard]] bool Clicked(int x, int y) const;

private:
    static void Publish(TPublisher<TChartAxisTitle>& p);

    int angle_ = 0;
    AnsiString caption_;
    int defaultAngle_ = 0;
};

// Where one series mark stands and where its arrow runs.
class TSeriesMarks;

class TSeriesMarkPosition : public TObject {
public:
    void Assign(const TSeriesMarkPosition& source) { *this = source; }
    // The mark box: LeftTop with Width and Height.
    [[nodiscard]] TRect Bounds() const { return TRect{LeftTop.x, LeftTop.y, LeftTop.x + Width, LeftTop.y + Height}; }

    TPoint ArrowStart{};
    bool ArrowStartFixed = false;
    TPoint ArrowEnd{};
    bool Custom = false;
    int Height = 0;
    TPoint LeftTop{};
    int Width = 0;
    TPoint MidPoint{};
    bool HasMidPoint = false;
};

class TAxisItems;

// One custom label of an axis: a shape with a value and a text.
class TAxisItem : public TTeeCustomShape {
    MG_CLASS(TAxisItem, TTeeCustomShape)

    explicit TAxisItem(TCustomTeePanel* chart = nullptr);
    void Assign(TPersistent* source) override;

    [[nodiscard]] double Value() const { return value_; }
    void SetValue(double value);
    [[nodiscard]] const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& value);
    TAxisItems* Owner = nullptr;

private:
    static void Publish(TPublisher<TAxisItem>& p);
    double value_ = 0;
    AnsiString text_;
};

// The custom labels of an axis, with the default look of labels (Format).
// Automatic while no custom item was added: the axis then registers the
// labels it draws as items of each frame.
class TAxisItems {
public:
    explicit TAxisItems(TChartAxis* axis);
    ~TAxisItems();
    TAxisItems(const TAxisItems&) = delete;
    TAxisItems& operator=(const TAxisItems&) = delete;

    TAxisItem* Add(double value);
    TAxisItem* Add(double value, const AnsiString& text);
    void Clear();
    void CopyFrom(TAxisItems* other);
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError outside the list.
    [[nodiscard]] TAxisItem* Get(int index) const;
    [[nodiscard]] TTeeShape* Format() const { return format_.get(); }
    [[nodiscard]] TChartAxis* Axis() const { return axis_; }
    bool Automatic = true;

private:
    TChartAxis* axis_;
    std::unique_ptr<TTeeShape> format_;
    std::vector<std::unique_ptr<TAxisItem>> items_;
};

// The smallest step between labels and the smallest range of a manual scale.
inline constexpr double MinAxisIncrement = 1e-12;
inline constexpr double MinAxisRange = 1e-10;

// One axis of a chart: its scale (automatic or manual limits, rounding,
// logarithmic), the pixel extent it spans and the conversions between
// values and pixels, and the step between its labels.
class TChartAxis : public TCollectionItem {
    MG_CLASS(TChartAxis, TCollectionItem)

    // An axis of the collection's chart: one of the six standard ones while
    // the chart has fewer, else a custom axis of the collection.
    explicit TChartAxis(TCollection* collection);
    explicit TChartAxis(TCustomAxisPanel* chart);
    ~TChartAxis() override;

    [[nodiscard]] TCustomAxisPanel* ParentChart() const { return parentChart_; }
    [[nodiscard]] bool IsCustom() const;

    // --- Scale ---
    void AdjustMaxMin();
    void CalcMinMax(double& minValue, double& maxValue);
    void InternalCalcRange();
    void CalcRoundScales();
    void AdjustMaxMinRect(const TRect& rect);
    void InternalCalcPositions();
    void RecalcSizeCenter();
    [[nodiscard]] int CalcZPos() const;
    [[nodiscard]] int DepthAxisPos() const;
    void SetMinMax(double minValue, double maxValue);
    void Scroll(double offset, bool checkLimits);
    [[nodiscard]] bool IsDateTime() const;

    // --- Conversions ---
    [[nodiscard]] int CalcXPosValue(double value) const { return (this->*calcX_)(value); }
    [[nodiscard]] int CalcYPosValue(double value) const { return (this->*calcY_)(value); }
    [[nodiscard]] int CalcPosValue(double value) const { return (this->*calcPos_)(value); }
    [[nodiscard]] int CalcSizeValue(double value) const;
    [[nodiscard]] double CalcPosPoint(int pixel) const;
    void SetCalcPosValue();

    // --- Increments ---
    [[nodiscard]] double CalcIncrement();
    [[nodiscard]] double CalcXYIncrement(int maxLabelSize);
    [[nodiscard]] double CalcLabelsIncrement(int maxNumLabels);
    [[nodiscard]] double CalcDateTimeIncrement(int maxNumLabels) const;
    [[nodiscard]] double RoundLogPower(double value) const;
    [[nodiscard]] int LabelWidth(double value) { return InternalLabelSize(value, true); }
    [[nodiscard]] int LabelHeight(double value) { return InternalLabelSize(value, false); }
    [[nodiscard]] int InternalLabelSize(double value, bool isWidth);
    // The label text of a scale value.
    [[nodiscard]] virtual AnsiString LabelValue(double value);

    // --- Settings (validated setters come with the axis properties) ---
    [[nodiscard]] bool Automatic() const { return automatic_; }
    [[nodiscard]] bool AutomaticMaximum() const { return automaticMaximum_; }
    [[nodiscard]] bool AutomaticMinimum() const { return automaticMinimum_; }
    void SetAutomatic(bool value);
    void SetAutomaticMaximum(bool value);
    void SetAutomaticMinimum(bool value);
    [[nodiscard]] double DesiredIncrement() const { return desiredIncrement_; }
    void SetDesiredIncrement(double value);
    [[nodiscard]] double Maximum() const { return maximum_; }
    [[nodiscard]] double Minimum() const { return minimum_; }
    void InternalSetMaximum(double value) { maximum_ = value; }
    void InternalSetMinimum(double value) { minimum_ = value; }
    void SetMaximum(double value);
    void SetMinimum(double value);
    [[nodiscard]] bool Logarithmic() const { return logarithmic_; }
    void SetLogarithmic(bool value);
    [[nodiscard]] double LogarithmicBase() const { return logarithmicBase_; }
    void SetLogarithmicBase(double value);
    [[nodiscard]] bool MaximumRound() const { return maximumRound_; }
    void SetMaximumRound(bool value) { Store(maximumRound_, value); }
    [[nodiscard]] bool MinimumRound() const { return minimumRound_; }
    void SetMinimumRound(bool value) { Store(minimumRound_, value); }
    [[nodiscard]] int MaximumOffset() const { return maximumOffset_; }
    [[nodiscard]] int MinimumOffset() const { return minimumOffset_; }
    [[nodiscard]] double ZPosition() const { return zPosition_; }
    // A resulting 0 becomes 0.01.
    void SetZPosition(double value) { Store(zPosition_, value == 0 ? 0.01 : value); }
    [[nodiscard]] bool LabelsAlternate() const { return labelsAlternate_; }
    void SetLabelsAlternate(bool value) { Store(labelsAlternate_, value); }
    [[nodiscard]] int LabelsAngle() const { return labelsAngle_; }
    void SetLabelsAngle(int value) { Store(labelsAngle_, value % 360); }
    [[nodiscard]] int LabelsSeparation() const { return labelsSeparation_; }
    void SetLabelsSeparation(int value);
    [[nodiscard]] bool LabelsMultiLine() const { return labelsMultiLine_; }
    void SetLabelsMultiLine(bool value) { Store(labelsMultiLine_, value); }
    [[nodiscard]] bool RoundFirstLabel() const { return roundFirstLabel_; }
    void SetRoundFirstLabel(bool value) { Store(roundFirstLabel_, value); }
    [[nodiscard]] const AnsiString& AxisValuesFormat() const { return axisValuesFormat_; }
    void SetAxisValuesFormat(const AnsiString& value) { Store(axisValuesFormat_, value); }
    [[nodiscard]] const AnsiString& DateTimeFormat() const { return dateTimeFormat_; }
    void SetDateTimeFormat(const AnsiString& value) { Store(dateTimeFormat_, value); }
    [[nodiscard]] bool ExactDateTime() const { return exactDateTime_; }
    void SetExactDateTime(bool value) { Store(exactDateTime_, value); }
    [[nodiscard]] bool Inverted() const { return inverted_; }
    virtual void SetInverted(bool value);
    [[nodiscard]] bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool value);
    [[nodiscard]] bool OtherSide() const { return otherSide_; }
    void SetOtherSide(bool value) { Store(otherSide_, value); }
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value) { Store(visible_, value); }
    [[nodiscard]] double StartPosition() const { return startPosition_; }
    void SetStartPosition(double value) { Store(startPosition_, value); }
    [[nodiscard]] double EndPosition() const { return endPosition_; }
    void SetEndPosition(double value) { Store(endPosition_, value); }
    [[nodiscard]] bool IsDepthAxis() const { return isDepthAxis_; }
    void SetIsDepthAxis(bool value);
    [[nodiscard]] TChartAxis* MasterAxis() const { return masterAxis_; }
    void SetMasterAxis(TChartAxis* axis) { masterAxis_ = axis; }

    // --- The current frame's scale and extent ---
    [[nodiscard]] bool AxisDateTime() const { return axisDateTime_; }
    void SetAxisDateTime(bool value) { axisDateTime_ = value; }
    [[nodiscard]] double ScaleMinimum() const { return scaleMinimum_; }
    [[nodiscard]] double ScaleMaximum() const { return scaleMaximum_; }
    [[nodiscard]] double ScaleRange() const { return scaleRange_; }
    [[nodiscard]] bool RangeIsZero() const { return rangeIsZero_; }
    [[nodiscard]] double LogMinimum() const { return logMinimum_; }
    [[nodiscard]] double LogMaximum() const { return logMaximum_; }
    [[nodiscard]] double LogRange() const { return logRange_; }
    [[nodiscard]] double PixelsPerValue() const { return pixelsPerValue_; }
    [[nodiscard]] double PixelsPerLog() const { return pixelsPerLog_; }
    [[nodiscard]] int StartPixel() const { return startPixel_; }
    [[nodiscard]] int EndPixel() const { return endPixel_; }
    [[nodiscard]] int AxisSizePixels() const { return axisSizePixels_; }
    [[nodiscard]] int CenterPixel() const { return centerPixel_; }
    [[nodiscard]] int ZPos() const { return zPos_; }
    [[nodiscard]] bool IsShown() const { return isShown_; }
    void SetIsShown(bool value) { isShown_ = value; }
    // Sets the scale and pixel extent directly (for callers that draw a
    // scale of their own) and derives the rest.
    void SetScale(double minimum, double maximum);
    void SetPixels(int startPixel, int endPixel);

    // --- Labels ---
    [[nodiscard]] TAxisLabelStyle CalcLabelStyle();
    [[nodiscard]] virtual TAxisLabelStyle InternalCalcLabelStyle();
    [[nodiscard]] int MaxLabelsWidth();
    // Custom labels, and the labels of the last frame while automatic.
    [[nodiscard]] TAxisItems& Items() { return *items_; }
    void DrawAxisLabel(int x, int y, int angle, const AnsiString& text, TTeeCustomShape* format = nullptr, int z = 0);
    // One date-time step up or down (by calendar for months and years).
    void IncDecDateTime(bool increment, double& value, double anIncrement, int step) const;
    [[nodiscard]] int DepthAxisAlign() const { return otherSide_ ? 0 : 2; }

    // --- Drawing and layout ---
    void Draw(bool calcPosAxis);
    void CalcRect(TRect& rect, bool inflateChartRectangle);
    [[nodiscard]] int SizeTickAxis() const;
    [[nodiscard]] int SizeLabels();
    [[nodiscard]] int InternalCalcSize(TTeeFont* font, int angle, const AnsiString& text, int size);
    void InflateAxisRect(TRect& rect, int value) const;
    [[nodiscard]] int InflateAxisPos(int value, int amount) const;
    // The labels' position again after the series margins moved the axis ends.
    void RecalcLabelPosition();
    [[nodiscard]] int GetRectangleEdge(const TRect& rect) const;
    [[nodiscard]] int ApplyPosition(int pos, const TRect& rect) const;
    void DrawTitle(int x, int y);
    void DrawGrids(int numTicks);
    void DrawGridLine(int pos);
    [[nodiscard]] TRect AxisRect() const;
    [[nodiscard]] bool Clicked(int x, int y);
    void CustomDraw(int posLabels, int posTitle, int posAxis, bool gridVisible);
    void CustomDrawStartEnd(int posLabels, int posTitle, int posAxis, bool gridVisible, int startPos, int endPos);
    void CustomDrawMinMax(int posLabels, int posTitle, int posAxis, bool gridVisible, double minimum, double maximum,
                          double increment);
    void CustomDrawMinMaxStartEnd(int posLabels, int posTitle, int posAxis, bool gridVisible, double minimum,
                                  double maximum, double increment, int startPos, int endPos);
    [[nodiscard]] const std::vector<int>& TickPositions() const { return tickPositions_; }
    [[nodiscard]] int AxisPos() const { return axisPos_; }
    void SetAxisPos(int value) { axisPos_ = value; }
    [[nodiscard]] int LabelsPos() const { return labelsPos_; }
    [[nodiscard]] int TitlePos() const { return titlePos_; }

    // --- Parts and drawing settings ---
    void Assign(TPersistent* source) override;
    [[nodiscard]] TChartAxisPen* Axis() const { return axisPen_.get(); }
    [[nodiscard]] TDarkGrayPen* Ticks() const { return ticks_.get(); }
    [[nodiscard]] TDarkGrayPen* TicksInner() const { return ticksInner_.get(); }
    [[nodiscard]] TDarkGrayPen* MinorTicks() const { return minorTicks_.get(); }
    [[nodiscard]] TAxisGridPen* Grid() const { return grid_.get(); }
    [[nodiscard]] TChartHiddenPen* MinorGrid() const { return minorGrid_.get(); }
    [[nodiscard]] TChartAxisTitle* Title() const { return title_.get(); }
    [[nodiscard]] TTeeFont* LabelsFont() const { return labelsFont_.get(); }
    [[nodiscard]] bool Labels() const { return labels_; }
    void SetLabels(bool value) { Store(labels_, value); }
    [[nodiscard]] TAxisLabelAlign LabelsAlign() const { return labelsAlign_; }
    void SetLabelsAlign(TAxisLabelAlign value) { Store(labelsAlign_, value); }
    [[nodiscard]] bool LabelsExponent() const { return labelsExponent_; }
    void SetLabelsExponent(bool value) { Store(labelsExponent_, value); }
    [[nodiscard]] bool LabelsOnAxis() const { return labelsOnAxis_; }
    void SetLabelsOnAxis(bool value) { Store(labelsOnAxis_, value); }
    [[nodiscard]] int LabelsSize() const { return labelsSize_; }
    void SetLabelsSize(int value) { Store(labelsSize_, value); }
    [[nodiscard]] TAxisLabelStyle LabelStyle() const { return labelStyle_; }
    void SetLabelStyle(TAxisLabelStyle value) { Store(labelStyle_, value); }
    [[nodiscard]] int TickLength() const { return tickLength_; }
    void SetTickLength(int value) { Store(tickLength_, value); }
    [[nodiscard]] int TickInnerLength() const { return tickInnerLength_; }
    void SetTickInnerLength(int value) { Store(tickInnerLength_, value); }
    [[nodiscard]] int MinorTickLength() const { return minorTickLength_; }
    void SetMinorTickLength(int value) { Store(minorTickLength_, value); }
    [[nodiscard]] int MinorTickCount() const { return minorTickCount_; }
    void SetMinorTickCount(int value) { Store(minorTickCount_, value); }
    [[nodiscard]] bool TickOnLabelsOnly() const { return tickOnLabelsOnly_; }
    void SetTickOnLabelsOnly(bool value) { Store(tickOnLabelsOnly_, value); }
    [[nodiscard]] int TitleSize() const { return titleSize_; }
    void SetTitleSize(int value) { Store(titleSize_, value); }
    [[nodiscard]] double PositionPercent() const { return positionPercent_; }
    void SetPositionPercent(double value) { Store(positionPercent_, value); }
    [[nodiscard]] TTeeUnits PositionUnits() const { return positionUnits_; }
    void SetPositionUnits(TTeeUnits value) { Store(positionUnits_, value); }
    void SetMaximumOffset(int value) { Store(maximumOffset_, value); }
    void SetMinimumOffset(int value) { Store(minimumOffset_, value); }
    [[nodiscard]] bool GridCentered() const { return grid_->Centered(); }
    void SetGridCentered(bool value) { grid_->SetCentered(value); }
    void SetAxis(TChartAxisPen* value) { axisPen_->Assign(value); }
    void SetGrid(TAxisGridPen* value) { grid_->Assign(value); }
    void SetTicks(TDarkGrayPen* value) { ticks_->Assign(value); }
    void SetTicksInner(TDarkGrayPen* value) { ticksInner_->Assign(value); }
    void SetMinorTicks(TDarkGrayPen* value) { minorTicks_->Assign(value); }
    void SetMinorGrid(TChartHiddenPen* value) { minorGrid_->Assign(value); }
    void SetTitle(TChartAxisTitle* value) { title_->Assign(value); }
    void SetLabelsFont(TTeeFont* value) { labelsFont_->Assign(value); }
    // Storing tests of the published properties.
    [[nodiscard]] bool IsMaxStored() const { return !automatic_ && !automaticMaximum_; }
    [[nodiscard]] bool IsMinStored() const { return !automatic_ && !automaticMinimum_; }
    [[nodiscard]] bool IsCustomStored() const { return IsCustom(); }
    [[nodiscard]] bool IsZPosStored() const;
    [[nodiscard]] bool IsFormatStored() const;
    bool SkipBackGridLine = false;
    bool SkipDepthGridLine = false;
    // Set by the chart while it draws this axis, or only its grid, again in
    // front of the series (walls that face the viewer are drawn last).
    bool InFront = false;
    bool GridInFront = false;
    TDelegate<void(TChartAxis* sender)> OnDrawGrids;
    TDelegate<void(TChartAxis* sender, int& x, int& y, int& z, AnsiString& text, bool& drawLabel)> OnDrawLabel;

protected:
    // Stores a differing value and repaints the chart.
    template <class T>
    void Store(T& field, T value)
    {
        if (field != value) {
            field = value;
            Repaint();
        }
    }
    void Repaint();

private:
    static void Publish(TPublisher<TChartAxis>& p);
    using TPosValue = int (TChartAxis::*)(double) const;
    void PenChanged(TObject* sender);
    void AddTick(int pos) { tickPositions_.push_back(pos); }
    void DrawLabels();
    void DrawTicksGridAndLine();
    void DrawAxisLine(int wall);
    void DrawTick(int pos, int offset, int length, int wall);
    void DrawMinor(bool grid, int wall);
    void EmitValue(double value, int stepIndex, double increment);
    void EmitLabel(int pos, const AnsiString& text, TTeeCustomShape* shape = nullptr, double value = 0);
    void CustomItemLabels();
    void LinearLabels(double increment, int stepIndex);
    void LogLabels();
    bool EventLabels();
    void SeriesLabels(TAxisLabelStyle style);
    void DepthLabels();
    void DrawExponent(int x, int y, int z, const AnsiString& line);
    [[nodiscard]] static TCollection* JoinedCollection(TCollection* collection);
    [[nodiscard]] int XPosValueCheck(double value) const;
    [[nodiscard]] int YPosValueCheck(double value) const;
    [[nodiscard]] int XPosValue(double value) const;
    [[nodiscard]] int YPosValue(double value) const;
    [[nodiscard]] int LogXPosValue(double value) const;
    [[nodiscard]] int LogYPosValue(double value) const;
    [[nodiscard]] int InternalCalcDepthPosValue(double value) const;
    [[nodiscard]] double LogStep(double value) const;

    TCustomAxisPanel* parentChart_ = nullptr;
    bool automatic_ = true;
    bool automaticMaximum_ = true;
    bool automaticMinimum_ = true;
    double desiredIncrement_ = 0;
    double maximum_ = 0;
    double minimum_ = 0;
    bool logarithmic_ = false;
    double logarithmicBase_ = 10;
    int maximumOffset_ = 0;
    int minimumOffset_ = 0;
    bool maximumRound_ = false;
    bool minimumRound_ = false;
    double zPosition_ = 0;
    bool labelsAlternate_ = false;
    int labelsAngle_ = 0;
    int labelsSeparation_ = 10;
    bool labelsMultiLine_ = false;
    bool roundFirstLabel_ = true;
    AnsiString axisValuesFormat_;
    AnsiString dateTimeFormat_;
    bool exactDateTime_ = true;
    bool inverted_ = false;
    bool horizontal_ = false;
    bool otherSide_ = false;
    bool visible_ = true;
    double startPosition_ = 0;
    double endPosition_ = 100;
    TChartAxis* masterAxis_ = nullptr;
    bool axisDateTime_ = false;
    double pixelsPerLog_ = 0;
    double pixelsPerValue_ = 0;
    int centerPixel_ = 0;
    bool isDepthAxis_ = false;
    double logMaximum_ = 0;
    double logMinimum_ = 0;
    double scaleMaximum_ = 0;
    double scaleMinimum_ = 0;
    double scaleRange_ = 0;
    double logRange_ = 0;
    bool rangeIsZero_ = true;
    bool isShown_ = false;
    int zPos_ = 0;
    int startPixel_ = 0;
    int endPixel_ = 0;
    int axisSizePixels_ = 0;
    std::unique_ptr<TChartAxisPen> axisPen_;
    std::unique_ptr<TDarkGrayPen> ticks_;
    std::unique_ptr<TDarkGrayPen> ticksInner_;
    std::unique_ptr<TDarkGrayPen> minorTicks_;
    std::unique_ptr<TAxisGridPen> grid_;
    std::unique_ptr<TChartHiddenPen> minorGrid_;
    std::unique_ptr<TChartAxisTitle> title_;
    std::unique_ptr<TTeeFont> labelsFont_;
    std::unique_ptr<TAxisItems> items_;
    bool labels_ = true;
    TAxisLabelAlign labelsAlign_ = alDefault;
    bool labelsExponent_ = false;
    bool labelsOnAxis_ = true;
    int labelsSize_ = 0;
    TAxisLabelStyle labelStyle_ = talAuto;
    int tickLength_ = 4;
    int tickInnerLength_ = 0;
    int minorTickLength_ = 2;
    int minorTickCount_ = 3;
    bool tickOnLabelsOnly_ = true;
    int titleSize_ = 0;
    double positionPercent_ = 0;
    TTeeUnits positionUnits_ = muPercent;
    int axisPos_ = 0;
    int labelsPos_ = 0;
    int titlePos_ = 0;
    std::vector<int> tickPositions_;
    bool alternateRow_ = false;
    TPosValue calcX_ = &TChartAxis::XPosValueCheck;
    TPosValue calcY_ = &TChartAxis::YPosValueCheck;
    TPosValue calcPos_ = &TChartAxis::YPosValueCheck;
};

// The z axis: hidden by default; its labels are series titles unless a
// series spreads its own depth values. Inverting one depth axis inverts
// the other too.
class TChartDepthAxis : public TChartAxis {
    MG_CLASS(TChartDepthAxis, TChartAxis)

    explicit TChartDepthAxis(TCollection* collection);
    [[nodiscard]] TAxisLabelStyle InternalCalcLabelStyle() override;
    void SetInverted(bool value) override;
};

// The 1-2-5 step after `value`: 1, 2, 5, 10, 20, 50 ...
[[nodiscard]] double NextStep(double value);

// ===== 5. Chart elements and series ========================================

// The base of series and tools: active flag, pen and brush, the chart.
class TCustomChartElement : public TComponent {
    MG_CLASS(TCustomChartElement, TComponent)

    explicit TCustomChartElement(TComponent* owner);
    ~TCustomChartElement() override;

    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Active() const { return active_; }
    virtual void SetActive(bool value);
    [[nodiscard]] TChartBrush* Brush() const { return brush_.get(); }
    void SetBrush(TChartBrush* value) { brush_->Assign(value); }
    [[nodiscard]] TChartPen* Pen() const { return pen_.get(); }
    virtual void SetPen(TChartPen* value) { pen_->Assign(value); }
    [[nodiscard]] TCustomAxisPanel* ParentChart() const { return parentChart_; }
    virtual void SetParentChart(TCustomAxisPanel* chart) { parentChart_ = chart; }
    [[nodiscard]] bool ShowInEditor() const { return showInEditor_; }
    void SetShowInEditor(bool value) { showInEditor_ = value; }
    // Made and used by the library itself: never streamed with the chart.
    bool InternalUse = false;

    // Asks the chart for a repaint.
    void Repaint();
    virtual void CanvasChanged(TObject* sender);
    [[nodiscard]] static std::string GetEditorClass() { return {}; }

    [[nodiscard]] TComponent* GetParentComponent() override { return parentChart_; }
    void SetParentComponent(TComponent* component) override;
    [[nodiscard]] bool HasParent() override { return true; }

    // Store a differing value and repaint.
    void SetBooleanProperty(bool& variable, bool value);
    void SetIntegerProperty(int& variable, int value);
    void SetColorProperty(TColor& variable, TColor value);
    void SetDoubleProperty(double& variable, double value);
    void SetStringProperty(AnsiString& variable, const AnsiString& value);

protected:
    // Series kinds with another outline pen (hidden, dotted) put theirs here.
    void ReplacePen(std::unique_ptr<TChartPen> pen) { pen_ = std::move(pen); }

private:
    static void Publish(TPublisher<TCustomChartElement>& p);

    bool active_ = true;
    std::unique_ptr<TChartBrush> brush_;
    TCustomAxisPanel* parentChart_ = nullptr;
    std::unique_ptr<TChartPen> pen_;
    bool showInEditor_ = true;
};

// Legend, title and editor flags of a series.
class TCustomChartSeries : public TCustomChartElement {
    MG_CLASS(TCustomChartSeries, TCustomChartElement)

    explicit TCustomChartSeries(TComponent* owner) : TCustomChartElement(owner) {}

    void Assign(TPersistent* source) override;
    // "Identifier" and "Style", each when not empty.
    void DefineProperties(TFiler& filer) override;

    [[nodiscard]] bool ShowInLegend() const { return showInLegend_; }
    void SetShowInLegend(bool value) { SetBooleanProperty(showInLegend_, value); }
    [[nodiscard]] const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& value);
    [[nodiscard]] const AnsiString& Identifier() const { return identifier_; }
    void SetIdentifier(const AnsiString& value) { identifier_ = value; }
    [[nodiscard]] TChartSeriesStyle Style() const { return style_; }
    void SetStyle(TChartSeriesStyle value) { style_ = value; }

    virtual void CalcHorizMargins(int& leftMargin, int& rightMargin);
    virtual void CalcVerticalMargins(int& topMargin, int& bottomMargin);
    virtual void DoBeforeDrawChart() {}
    virtual void Added() {}
    virtual void GalleryChanged3D(bool is3D);
    virtual void Removed() { SetParentChartField(nullptr); }

protected:
    // Forgets the chart without the series-list traffic of SetParentChart.
    virtual void SetParentChartField(TCustomAxisPanel* chart) { TCustomChartElement::SetParentChart(chart); }

private:
    static void Publish(TPublisher<TCustomChartSeries>& p);

    bool showInLegend_ = true;
    AnsiString title_;
    AnsiString identifier_;
    TChartSeriesStyle style_;
};

// A data series: the point store, its notifications and colours.
class TChartSeries : public TCustomChartSeries {
    MG_CLASS(TChartSeries, TCustomChartSeries)

    explicit TChartSeries(TComponent* owner);
    ~TChartSeries() override;

    void Assign(TPersistent* source) override;
    void SetParentChart(TCustomAxisPanel* chart) override;
    void SetActive(bool value) override;

    // --- Adding points ---
    virtual int Add(double value, const AnsiString& label = {}, TColor color = clTeeColor);
    int AddX(double x, const AnsiString& label = {}, TColor color = clTeeColor);
    int AddY(double y, const AnsiString& label = {}, TColor color = clTeeColor);
    virtual int AddXY(double x, double y, const AnsiString& label = {}, TColor color = clTeeColor);
    int AddNull(double value);
    virtual int AddNull(const AnsiString& label = {});
    virtual int AddNullXY(double x, double y, const AnsiString& label = {});
    int AddArray(const std::vector<double>& values);
    // Copies point `sourceIndex` of `source`; returns its index here.
    virtual int AddChartValue(TChartSeries* source, int sourceIndex);
    virtual void AddedValue(TChartSeries* source, int sourceIndex);
    virtual void DeletedValue(TChartSeries* source, int index);
    virtual void AddValues(TChartSeries* source);
    void AssignValues(TChartSeries* source) { AddValues(source); }
    // Copies the settings of another series, not its points or sources.
    void AssignFormat(TChartSeries* source);

    // --- Removing points ---
    virtual void Delete(int index);
    virtual void Delete(int start, int quantity, bool removeGap = false);
    virtual void Clear();
    virtual void ClearLists();

    // --- Reading and writing points ---
    [[nodiscard]] int Count() const { return xValues_->Count(); }
    [[nodiscard]] int VisibleCount() const;
    [[nodiscard]] bool IsNull(int index);
    void SetNull(int index, bool value = true);
    // Whether the point's X or Y value is not a number: such a point is left
    // out of the drawing (its value and its mark).
    [[nodiscard]] bool IsNotANumber(int index) const;
    [[nodiscard]] virtual double GetxValue(int index) const { return xValues_->Value(index); }
    [[nodiscard]] virtual double GetyValue(int index) const { return yValues_->Value(index); }
    void SetXValue(int index, double value);
    void SetYValue(int index, double value);
    [[nodiscard]] AnsiString GetXLabel(int index) const { return labels_->Labels(index); }
    void SetXLabel(int index, const AnsiString& label) { labels_->SetLabels(index, label); }
    [[nodiscard]] virtual TColor GetValueColor(int index);
    void SetValueColor(int index, TColor color);
    [[nodiscard]] TColor InternalColor(int index) const;
    [[nodiscard]] bool HasColorList() const { return colors_ != nullptr; }
    void ColorRange(TChartValueList* list, double fromValue, double toValue, TColor color);
    virtual void SwapValueIndex(int a, int b);

    // --- Updates and notifications ---
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    [[nodiscard]] bool IsUpdating() const { return updateCount_ > 0; }
    void RefreshSeries();
    virtual void NotifyNewValue(TChartSeries* sender, int valueIndex);
    virtual void NotifyValue(TValueEvent event, int valueIndex);

    // --- Statistics ---
    [[nodiscard]] virtual double MaxXValue() { return xValues_->MaxValue(); }
    [[nodiscard]] virtual double MinXValue() { return xValues_->MinValue(); }
    [[nodiscard]] virtual double MaxYValue() { return yValues_->MaxValue(); }
    [[nodiscard]] virtual double MinYValue() { return yValues_->MinValue(); }
    [[nodiscard]] virtual double MaxZValue() { return GetZOrder(); }
    [[nodiscard]] virtual double MinZValue() { return GetZOrder(); }
    [[nodiscard]] virtual TChartValueList* GetYValueList(const AnsiString& name);

    // --- Ordering ---
    virtual void CheckOrder();
    void SortByLabels(TChartListOrder order = loAscending);
    void ReplaceList(TChartValueList* oldList, TChartValueList* newList);
    [[nodiscard]] bool SameClass(TChartSeries* series) const;
    void SetHorizontal();

    // --- Colours ---
    [[nodiscard]] TColor SeriesColor() const { return seriesColor_; }
    [[nodiscard]] TColor GetSeriesColor() const;
    virtual void SetSeriesColor(TColor color);
    void ChangeInternalColor(TColor color);
    // The colour of one drawing pass (a shadow or outline pass), set and
    // put back without notifications.
    struct TDrawColor {
        TColor Series;
        TColor Internal;
    };
    [[nodiscard]] TDrawColor ReplaceDrawColor(TColor color)
    {
        const TDrawColor saved{seriesColor_, internalColor_};
        seriesColor_ = color;
        internalColor_ = color;
        return saved;
    }
    void RestoreDrawColor(const TDrawColor& saved)
    {
        seriesColor_ = saved.Series;
        internalColor_ = saved.Internal;
    }
    void NotifyColorChanged();
    [[nodiscard]] bool ColorEachPoint() const { return colorEachPoint_; }
    virtual void SetColorEachPoint(bool value) { SetBooleanProperty(colorEachPoint_, value); }
    [[nodiscard]] const AnsiString& ColorSource() const { return colorSource_; }
    void SetColorSource(const AnsiString& value);
    [[nodiscard]] const AnsiString& XLabelsSource() const { return xLabelsSource_; }
    void SetLabelsSource(const AnsiString& value);

    // --- Data sources and linked series ---
    [[nodiscard]] TDataSourcesList& DataSources() { return *dataSources_; }
    [[nodiscard]] TComponent* GetDataSource() const;
    void SetDataSource(TComponent* component);
    void InternalSetDataSource(TComponent* component, bool clearList);
    void InternalAddDataSource(TComponent* component);
    void InternalRemoveDataSource(TComponent* component);
    void AddLinkedSeries(TChartSeries* series);
    void RemoveLinkedSeries(TChartSeries* series);
    void RemoveAllLinkedSeries();
    [[nodiscard]] TCustomSeriesList& LinkedSeries() { return *linkedSeries_; }
    virtual void CheckDataSource();
    [[nodiscard]] virtual bool IsValidSourceOf(TChartSeries* value) { return value != this; }
    // True unless this series' function refuses the source.
    [[nodiscard]] virtual bool IsValidSeriesSource(TChartSeries* value);
    [[nodiscard]] TSeriesRecalcOptions RecalcOptions() const { return recalcOptions_; }
    void SetRecalcOptions(TSeriesRecalcOptions value) { recalcOptions_ = value; }

    // --- Function ---
    [[nodiscard]] TTeeFunction* FunctionType() const { return function_; }
    [[nodiscard]] bool HasFunction() const { return function_ != nullptr; }
    // Frees the current function; the new one calculates this series.
    virtual void SetFunction(TTeeFunction* function);
    // Drops the function without freeing it (it is going or moving).
    void ForgetFunction(TTeeFunction* function);
    // A function over all points adds one point mid-range (else two).
    [[nodiscard]] bool SingleFunctionPoint() const { return singleFunctionPoint_; }
    void SetSingleFunctionPoint(bool value) { singleFunctionPoint_ = value; }
    // Design time, or the engine's run-time switch TeeRandomAtRunTime.
    [[nodiscard]] bool CanAddRandomPoints() const;

    // --- Form stream ---
    void DefineProperties(TFiler& filer) override;
    // The function is written as a child of the series.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    // The "Data" block: a flags byte, the point count, then the points.
    virtual void WriteData(TStream& stream);
    // Reads a "Data" block written by WriteData; a block that ends early
    // keeps the points before the first incomplete one.
    void ReadData(TStream& stream);
    [[nodiscard]] bool ForceDataStore() const { return forceDataStore_; }
    void SetForceDataStore(bool value) { forceDataStore_ = value; }
    [[nodiscard]] bool SkipDataStore() const { return skipDataStore_; }
    void SetSkipDataStore(bool value) { skipDataStore_ = value; }

    // --- Axes ---
    [[nodiscard]] TChartAxis* GetHorizAxis() const { return getHorizAxis_; }
    [[nodiscard]] TChartAxis* GetVertAxis() const { return getVertAxis_; }
    void RecalcGetAxis();
    void SetHorizAxis(THorizAxis value);
    void SetVertAxis(TVertAxis value);
    [[nodiscard]] TChartAxis* CustomHorizAxis() const { return customHorizAxis_; }
    [[nodiscard]] TChartAxis* CustomVertAxis() const { return customVertAxis_; }
    void SetCustomHorizAxis(TChartAxis* axis);
    void SetCustomVertAxis(TChartAxis* axis);
    [[nodiscard]] TChartAxis* MandatoryAxis() const { return mandatoryIsY_ ? getVertAxis_ : getHorizAxis_; }
    [[nodiscard]] virtual bool UseAxis() const { return true; }
    [[nodiscard]] virtual bool AssociatedToAxis(TChartAxis* axis) const;
    [[nodiscard]] virtual TChartValueList* ValueListOfAxis(TChartAxis* axis) const;
    [[nodiscard]] int CalcXPosValue(double value) const;
    [[nodiscard]] int CalcYPosValue(double value) const;
    [[nodiscard]] int CalcPosValue(double value) const
    {
        return mandatoryIsY_ ? CalcYPosValue(value) : CalcXPosValue(value);
    }
    [[nodiscard]] virtual int CalcXPos(int index) const { return CalcXPosValue(xValues_->Value(index)); }
    [[nodiscard]] virtual int CalcYPos(int index) const { return CalcYPosValue(yValues_->Value(index)); }
    [[nodiscard]] int CalcXSizeValue(double value) const;
    [[nodiscard]] int CalcYSizeValue(double value) const;
    [[nodiscard]] double XScreenToValue(int pixel) const;
    // The first and last point inside the horizontal (vertical) axis range.
    virtual void CalcFirstLastVisibleIndex();
    [[nodiscard]] bool KeepPointPastRange() const { return keepPointPastRange_; }
    void SetKeepPointPastRange(bool value) { keepPointPastRange_ = value; }
    void SetVisibleRangeOnly(bool value) { visibleRangeOnly_ = value; }
    [[nodiscard]] double YScreenToValue(int pixel) const;

    // --- Depth order (computed by the chart) ---
    [[nodiscard]] int ZOrder() const { return zOrder_; }
    void SetZOrder(int value);
    [[nodiscard]] int GetZOrder() const { return zOrder_ == -1 ? iZOrder_ : zOrder_; }
    virtual void CalcZOrder();
    // The z position the chart hands out in every frame.
    void SetInternalZOrder(int value) { iZOrder_ = value; }
    virtual void CalcDepthPositions();
    [[nodiscard]] virtual bool MoreSameZOrder();
    [[nodiscard]] bool FirstInZOrder();
    [[nodiscard]] int StartZ() const { return startZ_; }
    [[nodiscard]] int MiddleZ() const { return middleZ_; }
    [[nodiscard]] int EndZ() const { return endZ_; }

    // --- Visible range and paging ---
    void CalcFirstLastPage(int& first, int& last) const;
    [[nodiscard]] virtual bool DrawValuesForward() const;
    [[nodiscard]] virtual bool DrawSeriesForward(int) const { return true; }

    // --- Drawing frame ---
    virtual void DoBeforeDrawValues();
    virtual void DrawAllValues();
    // Draws one point; series kinds do.
    virtual void DrawValue(int) {}
    virtual void DoAfterDrawValues();
    virtual void CalcSelectionPos(int index, int& x, int& y) const;
    // Tells the active series tools bound to this series.
    void BroadcastEvent(TChartToolEvent event);

    // --- Mark and legend texts ---
    [[nodiscard]] virtual double GetMarkValue(int index) const { return mandatory_->Value(index); }
    [[nodiscard]] virtual double GetOriginValue(int index) const { return GetMarkValue(index); }
    void SetMarkText(int index, const AnsiString& text) { SetXLabel(index, text); }
    // The point's share of the total of magnitudes, as text; with addTotal
    // "<share> of <total>" (two lines when multiLine).
    [[nodiscard]] AnsiString MarkPercent(int index, bool addTotal, bool multiLine = false) const;
    // The mark text of a point in a marks style, before OnGetMarkText.
    [[nodiscard]] AnsiString MarkText(int index, TSeriesMarksStyle style, bool multiLine) const;
    // MarkText passed through OnGetMarkText.
    [[nodiscard]] AnsiString GetMarkText(int index, TSeriesMarksStyle style, bool multiLine);
    // The point's mark text: its mark item's own text, else by the marks' style.
    [[nodiscard]] AnsiString GetMarkText(int index);

    // --- Marks ---
    [[nodiscard]] TSeriesMarks* Marks() const { return marks_.get(); }
    // The marks follow the series to its chart.
    void SetParentChartField(TCustomAxisPanel* chart) override;
    void SetMarks(TSeriesMarks* value);
    // Lays out and draws the marks of the visible points.
    virtual void DrawMarks();
    // Sizes the box of a mark for its text and places it above (x, y).
    void CalculateMarkPosition(TTeeCustomShape* shape, const AnsiString& text, int x, int y,
                               TSeriesMarkPosition& position);
    virtual void DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position);
    // The widest mark of the points whose mark item is visible.
    [[nodiscard]] int MaxMarkWidth();
    [[nodiscard]] virtual int LegendToValueIndex(int legendIndex) const { return legendIndex; }
    [[nodiscard]] virtual int CountLegendItems() const { return Count(); }
    [[nodiscard]] virtual AnsiString LegendString(int legendIndex, TLegendTextStyle style) const;
    [[nodiscard]] virtual TColor LegendItemColor(int legendIndex) { return GetValueColor(legendIndex); }
    // The legend symbol of a point, or of the whole series for index -1.
    virtual void DrawLegend(int valueIndex, const TRect& rect);
    // Series kinds adjust the symbol's pen, background and brush style.
    virtual void PrepareLegendCanvas(int, TColor&, TBrushStyle&) {}
    // The chart's plain symbol.
    virtual void DrawLegendShape(int valueIndex, const TRect& rect);
    [[nodiscard]] int FirstDisplayedIndex() const { return DrawValuesForward() ? firstVisible_ : lastVisible_; }

    // --- Mouse ---
    // The point at a pixel; -1 here (series kinds find their points).
    [[nodiscard]] virtual int Clicked(int x, int y) { return (void)x, (void)y, -1; }
    [[nodiscard]] int Clicked(const TPoint& point) { return Clicked(point.x, point.y); }
    [[nodiscard]] int GetCursorValueIndex();
    void GetCursorValues(double& x, double& y);
    [[nodiscard]] virtual bool RaiseClicked() const { return OnClick.Assigned() || OnDblClick.Assigned(); }
    // Shows the series cursor over a point and tells enter and leave.
    bool CheckMouse(int x, int y);

    // --- Sample values ---
    void FillSampleValues(int numValues = 0);
    [[nodiscard]] virtual int NumSampleValues() const { return 25; }
    virtual void AddSampleValues(int numValues, bool onlyMandatory = false);
    // Four sample points and the small look of a gallery entry; silver when
    // not enabled.
    virtual void PrepareForGallery(bool enabled);
    // The variants a gallery offers of this kind, by caption: "Normal" here;
    // the kinds add theirs after it.
    virtual void CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel* chart) const;
    // Turns this series into variant `index` of its kind's list (0 is
    // "Normal"); nothing here.
    virtual void SetSubGallery(int index) { (void)index; }
    [[nodiscard]] int SampleValuesCount() const { return sampleValues_; }
    void SetSampleValuesCount(int value) { sampleValues_ = value; }
    struct TRandomBounds {
        double StartX = 0;
        double StepX = 0;
        double StartY = 0;
        double MinY = 0;
        double DifY = 0;
    };
    [[nodiscard]] TRandomBounds RandomBounds(int numValues);

    void Loaded() override;
    // Names of data sources read from a form stream, resolved in Loaded.
    void SetPendingDataSources(const std::vector<AnsiString>& names) { pendingSources_ = names; }

    // --- Parts and settings ---
    [[nodiscard]] TChartValueLists& ValuesList() { return valuesList_; }
    [[nodiscard]] TChartValueList* XValues() const { return xValues_; }
    [[nodiscard]] TChartValueList* YValues() const { return yValues_; }
    [[nodiscard]] TChartValueList* MandatoryValueList() const { return mandatory_; }
    [[nodiscard]] TChartValueList* NotMandatoryValueList() const { return notMandatory_; }
    [[nodiscard]] bool YMandatory() const { return mandatoryIsY_; }
    [[nodiscard]] TLabelsList& Labels() { return *labels_; }
    [[nodiscard]] const AnsiString& ValueFormat() const { return valueFormat_; }
    virtual void SetValueFormat(const AnsiString& value) { SetStringProperty(valueFormat_, value); }
    [[nodiscard]] const AnsiString& PercentFormat() const { return percentFormat_; }
    void SetPercentFormat(const AnsiString& value) { SetStringProperty(percentFormat_, value); }
    [[nodiscard]] int Depth() const { return depth_; }
    void SetDepth(int value) { SetIntegerProperty(depth_, value); }
    [[nodiscard]] TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value) { cursor_ = value; }
    [[nodiscard]] THorizAxis HorizAxis() const { return horizAxis_; }
    [[nodiscard]] TVertAxis VertAxis() const { return vertAxis_; }
    [[nodiscard]] bool StreamedData() const { return streamedData_; }
    void SetStreamedData(bool value) { streamedData_ = value; }
    [[nodiscard]] bool StoreXValues() const { return storeXValues_; }
    void SetStoreXValues(bool value) { storeXValues_ = value; }
    [[nodiscard]] bool VisibleRangeOnly() const { return visibleRangeOnly_; }
    [[nodiscard]] int FirstValueIndex() const { return firstVisible_; }
    [[nodiscard]] int LastValueIndex() const { return lastVisible_; }

    // --- Events ---
    TDelegate<void(TChartSeries* sender, int valueIndex)> OnAfterAdd;
    TDelegate<bool(TChartSeries* sender)> OnBeforeAdd;
    TDelegate<void(TChartSeries* sender)> OnClearValues;
    TDelegate<void(TChartSeries* sender, int valueIndex, TMouseButton button, TShiftState shift, int x, int y)> OnClick;
    TDelegate<void(TChartSeries* sender, int valueIndex, TMouseButton button, TShiftState shift, int x, int y)>
        OnDblClick;
    TDelegate<void(TChartSeries* sender, int valueIndex, AnsiString& markText)> OnGetMarkText;
    TNotifyEvent BeforeDrawValues;
    TNotifyEvent AfterDrawValues;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    void Added() override;
    void Removed() override;

    // Stored tests of the properties the series kinds publish.
    [[nodiscard]] bool IsColorStored() const { return seriesColor_ != clTeeColor; }
    [[nodiscard]] bool IsValueFormatStored() const;
    [[nodiscard]] bool IsPercentFormatStored() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // The custom axis at the streamed index; a read error outside the list.
    [[nodiscard]] TChartAxis* ReadCustomAxis(TReader& reader, const char* property);
    // The first and last visible index, for the drawing code.
    void SetVisibleIndexes(int first, int last)
    {
        firstVisible_ = first;
        lastVisible_ = last;
    }
    // Narrows the depth of the series inside its slot (bars' DepthPercent).
    void SetZRange(int startZ, int endZ)
    {
        startZ_ = startZ;
        endZ_ = endZ;
        middleZ_ = (startZ + endZ) / 2;
    }

private:
    void GrowColors();
    void InsertColor(int index, TColor color);
    [[nodiscard]] int LabelCompare(int a, int b) const;

    TColor seriesColor_ = clTeeColor;
    bool colorEachPoint_ = false;
    std::unique_ptr<std::vector<TColor>> colors_;
    AnsiString colorSource_;
    TCursor cursor_ = 0;
    std::unique_ptr<TDataSourcesList> dataSources_;
    int depth_ = -1;
    AnsiString xLabelsSource_;
    std::unique_ptr<TCustomSeriesList> linkedSeries_;
    AnsiString percentFormat_;
    AnsiString valueFormat_;
    TChartValueLists valuesList_;
    TChartValueList* xValues_ = nullptr;
    std::unique_ptr<TLabelsList> labels_;
    std::unique_ptr<TSeriesMarks> marks_;
    TChartValueList* yValues_ = nullptr;
    THorizAxis horizAxis_ = aBottomAxis;
    TVertAxis vertAxis_ = aLeftAxis;
    int zOrder_ = -1;
    TSeriesRecalcOptions recalcOptions_{rOnDelete, rOnModify, rOnInsert, rOnClear};
    TColor internalColor_ = clTeeColor;
    bool streamedData_ = false;
    int firstVisible_ = -1;
    int lastVisible_ = -1;
    int updateCount_ = 0;
    bool storeXValues_ = true;
    int iZOrder_ = 0;
    bool visibleRangeOnly_ = true;
    bool keepPointPastRange_ = false;
    int startZ_ = 0;
    int middleZ_ = 0;
    int endZ_ = 0;
    int sampleValues_ = 0;
    bool mouseInside_ = false;
    std::vector<AnsiString> pendingSources_;
    TChartValueList* mandatory_ = nullptr;
    TChartValueList* notMandatory_ = nullptr;
    bool mandatoryIsY_ = true;
    TChartAxis* getHorizAxis_ = nullptr;
    TChartAxis* getVertAxis_ = nullptr;
    TChartAxis* customHorizAxis_ = nullptr;
    TChartAxis* customVertAxis_ = nullptr;
    bool destroying_ = false;
    TTeeFunction* function_ = nullptr;
    bool singleFunctionPoint_ = true;
    bool forceDataStore_ = false;
    bool skipDataStore_ = false;
};

// ===== 5b. Tools and series sources ========================================

// The base of chart tools: told of the chart's drawing stages, mouse and
// wheel, and of their series' drawing.
class TTeeCustomTool : public TCustomChartElement {
    MG_CLASS(TTeeCustomTool, TCustomChartElement)

    explicit TTeeCustomTool(TComponent* owner) : TCustomChartElement(owner) {}
    ~TTeeCustomTool() override;

    void SetParentChart(TCustomAxisPanel* chart) override;
    virtual void ChartEvent(TChartToolEvent) {}
    virtual void ChartMouseEvent(TChartMouseEvent, TMouseButton, TShiftState, int, int) {}
    virtual void SeriesEvent(TChartToolEvent) {}
    virtual void WheelMouseEvent(TWheelMouseEvent, int, int, int) {}
    [[nodiscard]] static std::string Description() { return {}; }
    [[nodiscard]] static std::string LongDescription() { return {}; }
};

// A tool bound to one series.
class TTeeCustomToolSeries : public TTeeCustomTool {
    MG_CLASS(TTeeCustomToolSeries, TTeeCustomTool)

    explicit TTeeCustomToolSeries(TComponent* owner) : TTeeCustomTool(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] TChartSeries* Series() const { return series_; }
    virtual void SetSeries(TChartSeries* series);
    // The series' axes, or the chart's axes that carry an active series.
    [[nodiscard]] TChartAxis* GetHorizAxis() const;
    [[nodiscard]] TChartAxis* GetVertAxis() const;
    [[nodiscard]] static std::string ClassEditorClass() { return "TSeriesToolEditor"; }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Publishes the series link as "Series" (written as the series' name).
    // Each series tool calls it at the link's own place among its properties,
    // so the link keeps that place in the form stream.
    template <class T>
    static void PublishSeries(TPublisher<T>& p)
    {
        p.Property("Series", &T::Series, &T::SetSeries);
    }

private:
    TChartSeries* series_ = nullptr;
};

// A tool bound to one axis, streamed as the axis' index ("AxisID").
class TTeeCustomToolAxis : public TTeeCustomTool {
    MG_CLASS(TTeeCustomToolAxis, TTeeCustomTool)

    explicit TTeeCustomToolAxis(TComponent* owner) : TTeeCustomTool(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] TChartAxis* Axis() const { return axis_; }
    virtual void SetAxis(TChartAxis* axis);
    // Forgets the axis and stays in the chart (the chart is going).
    void UnbindAxis() { axis_ = nullptr; }
    [[nodiscard]] static std::string ClassEditorClass() { return "TAxisToolEditor"; }

protected:
    void DefineProperties(TFiler& filer) override;

private:
    void ReadAxis(TReader& reader);
    TChartAxis* axis_ = nullptr;
};

// The designer an editor attaches; nothing implements it in the program.
class TTeeCustomDesigner : public TObject {
public:
    virtual void Refresh() {}
    virtual void Repaint() {}
};

// A component that fills a series with points from elsewhere.
class TTeeSeriesSource : public TComponent {
    MG_CLASS(TTeeSeriesSource, TComponent)

    explicit TTeeSeriesSource(TComponent* owner) : TComponent(owner) {}
    ~TTeeSeriesSource() override;

    [[nodiscard]] bool Active() const { return active_; }
    virtual void SetActive(bool value);
    [[nodiscard]] TChartSeries* Series() const { return series_; }
    void SetSeries(TChartSeries* series);
    // Drops the link to the series without touching it (it let this go).
    void ReleaseSeries();
    [[nodiscard]] bool KeepData() const { return keepData_; }
    void SetKeepData(bool value) { keepData_ = value; }
    virtual void Close();
    virtual void Load() {}
    virtual void Open() { SetActive(true); }
    void Refresh();
    void Loaded() override;
    [[nodiscard]] static bool Available(TCustomAxisPanel*) { return true; }
    [[nodiscard]] static std::string Description() { return {}; }
    [[nodiscard]] static bool HasNew() { return false; }
    // The series' data source is of this very class.
    [[nodiscard]] static bool HasSeries(TClass sourceClass, TChartSeries* series);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    static void Publish(TPublisher<TTeeSeriesSource>& p);
    bool active_ = false;
    TChartSeries* series_ = nullptr;
    bool keepData_ = false;
};

// The registered series-source classes, made on first use.
[[nodiscard]] TList& TeeSources();

// ===== 6. Unit-level series routines =======================================

// Content flags of a series' point data: 1 not-mandatory values other than
// 0, 1, 2 ...; 2 own colours; 4 labels; 8 custom mark positions.
[[nodiscard]] unsigned char SeriesGuessContents(TChartSeries* series);
[[nodiscard]] bool HasNoMandatoryValues(TChartSeries* series);
[[nodiscard]] bool HasColors(TChartSeries* series);
[[nodiscard]] bool HasLabels(TChartSeries* series);

// A task-modal stop message box without owner or caption (at most 1024
// characters of text).
void ShowMessageUser(const AnsiString& text);

// The series' name, or "Series" and its 1-based place in its chart.
[[nodiscard]] AnsiString SeriesNameOrIndex(TChartSeries* series);
// The title with column separators as blanks; the name or index without one.
[[nodiscard]] AnsiString SeriesTitleOrName(TChartSeries* series);
// Adds the series shown in editors, by title or name, each with its series.
void FillSeriesItems(TStrings* strings, TCustomSeriesList& list, bool useTitles = true);

// ===== 7. Unit start-up ====================================================

// Counted: the first Init registers the engine's classes, the last Shutdown
// unregisters them.
void TeEngineInit();
void TeEngineShutdown();
