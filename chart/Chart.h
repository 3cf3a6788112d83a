// The chart control: an axis panel that also owns the titles, the four walls
// and the legend, lays them out around the chart rectangle (the panel's
// ChartArea) and draws them at their moments of the axis panel's frame.
//
// A frame shrinks the chart rectangle in this order: titles and legend
// (DrawTitlesAndLegend(true): a left or right legend before the titles, a
// top or bottom one after them), then the walls (CalcWallsRect); the axes are
// laid out in what remains. Custom-positioned titles and legends take no room
// and are drawn after the series.
//
// Ownership: the chart owns its titles, walls and legend for its whole life;
// setters copy settings into them and never replace them. The legend owns its
// symbol, title, dividing-line pen and items.
//
// Contents
//   1. Positioned shapes and titles (TTeeCustomShapePosition, TChartTitle,
//      TChartFootTitle)
//   2. Walls (TCustomChartWall, TChartWall and the four walls, TChartWalls)
//   3. Legend (TLegendSymbol, TLegendTitle, TLegendItem(s),
//      TCustomChartLegend, TChartLegend)
//   4. The chart control (TCustomChart, TChart)
//   5. Type registries and series utilities, the unit's start-up
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "chart/engine/TeEngine.h"
#include "platform/classes/Alignment.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/DragObject.h"

class TCustomChart;
class TTeeBlend;

// ===== 1. Positioned shapes and titles =======================================

// A shape placed automatically, or at its own Left and Top when
// CustomPosition is set (Left and Top are streamed only then).
class TTeeCustomShapePosition : public TTeeCustomShape {
    MG_CLASS(TTeeCustomShapePosition, TTeeCustomShape)

    TTeeCustomShapePosition() : TTeeCustomShapePosition(nullptr) {}
    explicit TTeeCustomShapePosition(TCustomTeePanel* owner) : TTeeCustomShape(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool CustomPosition() const { return customPosition_; }
    void SetCustomPosition(bool value) { Store(customPosition_, value); }
    [[nodiscard]] bool IsCustomStored() const { return customPosition_ != defaultCustomPosition_; }
    [[nodiscard]] int Left() const { return ShapeBounds.left; }
    // Moves the shape (keeping its size) and sets CustomPosition.
    void SetLeft(int value);
    [[nodiscard]] int Top() const { return ShapeBounds.top; }
    void SetTop(int value);

private:
    static void Publish(TPublisher<TTeeCustomShapePosition>& p);

    bool customPosition_ = false;
    bool defaultCustomPosition_ = false;
};

// Title and SubTitle above the chart rectangle, Foot and SubFoot below.
class TChartTitle : public TTeeCustomShapePosition {
    MG_CLASS(TChartTitle, TTeeCustomShapePosition)

    TChartTitle() : TChartTitle(nullptr) {}
    explicit TChartTitle(TCustomTeePanel* owner);
    ~TChartTitle() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool AdjustFrame() const { return adjustFrame_; }
    void SetAdjustFrame(bool value) { Store(adjustFrame_, value); }
    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value) { Store(alignment_, value); }
    [[nodiscard]] TStrings* Text() const { return text_.get(); }
    void SetText(TStrings* value);
    [[nodiscard]] int VertMargin() const { return vertMargin_; }
    void SetVertMargin(int value) { Store(vertMargin_, value); }
    [[nodiscard]] bool OnTop() const { return onTop_; }

    // The first line, or empty; writing leaves the value as the only line
    // (no line for an empty value).
    [[nodiscard]] AnsiString Caption() const;
    void SetCaption(const AnsiString& value);
    void Clear() { SetCaption({}); }
    // Visible and (x, y) inside ShapeBounds.
    [[nodiscard]] bool Clicked(int x, int y) const;
    [[nodiscard]] const TRect& GetShapeBounds() const { return ShapeBounds; }
    // Draws the title and, unless custom-positioned, takes its room from the
    // chart rectangle.
    void DrawTitle();

protected:
    bool onTop_ = true;

private:
    static void Publish(TPublisher<TChartTitle>& p);

    bool adjustFrame_ = true;
    TAlignment alignment_ = taCenter;
    std::unique_ptr<TStringList> text_;
    int vertMargin_ = 5;
};

class TChartFootTitle : public TChartTitle {
    MG_CLASS(TChartFootTitle, TChartTitle)

    TChartFootTitle() : TChartFootTitle(nullptr) {}
    explicit TChartFootTitle(TCustomTeePanel* owner);
};

// ===== 2. Walls ===============================================================

class TCustomChartWall : public TTeeCustomShape {
    MG_CLASS(TCustomChartWall, TTeeCustomShape)

    TCustomChartWall() : TCustomChartWall(nullptr) {}
    explicit TCustomChartWall(TCustomTeePanel* owner);
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool AutoHide() const { return autoHide_; }
    void SetAutoHide(bool value) { Store(autoHide_, value); }
    [[nodiscard]] bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { Store(dark3D_, value); }
    [[nodiscard]] int EndPosition() const { return endPosition_; }
    void SetEndPosition(int value) { Store(endPosition_, value); }
    [[nodiscard]] int Size() const { return size_; }
    void SetSize(int value) { Store(size_, value); }
    [[nodiscard]] int StartPosition() const { return startPosition_; }
    void SetStartPosition(int value) { Store(startPosition_, value); }
    [[nodiscard]] TChartPen* GetPen() const { return Pen(); }

    // Sets Color and the colour that is not streamed.
    void InitColor(TColor value);
    [[nodiscard]] bool IsColorStored() const { return Color() != defaultColor_; }
    // The chart's View3DWalls, Visible and not AutoHide.
    [[nodiscard]] bool ShouldDraw() const;
    [[nodiscard]] bool HasGradient() const;
    // Dark3D unless the brush is clear or carries a picture.
    [[nodiscard]] bool ApplyDark3D() const;
    // The wall's vertical extent from StartPosition and EndPosition.
    void CalcPositions(int& start, int& end) const;
    // Side walls: transparency and gradient over the plane at x; the blend
    // under way, or nullptr.
    [[nodiscard]] TTeeBlend* TryDrawWall(int x, int z);
    void DoEndBlending(TTeeBlend* blend);

protected:
    [[nodiscard]] TCustomChart* Chart() const;

private:
    bool autoHide_ = false;
    bool dark3D_ = true;
    int endPosition_ = 100;
    int size_ = 0;
    int startPosition_ = 0;
    TColor defaultColor_ = clTeeColor;
};

class TChartWall : public TCustomChartWall {
    MG_CLASS(TChartWall, TCustomChartWall)
    using TCustomChartWall::TCustomChartWall;

private:
    static void Publish(TPublisher<TChartWall>& p);
};

class TChartBackWall : public TChartWall {
    MG_CLASS(TChartBackWall, TChartWall)
    TChartBackWall() : TChartBackWall(nullptr) {}
    explicit TChartBackWall(TCustomTeePanel* owner);
};

class TChartRightWall : public TChartWall {
    MG_CLASS(TChartRightWall, TChartWall)
    TChartRightWall() : TChartRightWall(nullptr) {}
    explicit TChartRightWall(TCustomTeePanel* owner);

private:
    static void Publish(TPublisher<TChartRightWall>& p);
};

class TChartBottomWall : public TChartWall {
    MG_CLASS(TChartBottomWall, TChartWall)
    TChartBottomWall() : TChartBottomWall(nullptr) {}
    explicit TChartBottomWall(TCustomTeePanel* owner);
};

class TChartLeftWall : public TChartWall {
    MG_CLASS(TChartLeftWall, TChartWall)
    TChartLeftWall() : TChartLeftWall(nullptr) {}
    explicit TChartLeftWall(TCustomTeePanel* owner);
};

// The four walls of a chart.
class TChartWalls : public TPersistent {
    MG_CLASS(TChartWalls, TPersistent)

    TChartWalls() : TChartWalls(nullptr) {}
    explicit TChartWalls(TCustomChart* chart);
    ~TChartWalls() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] TChartBackWall* Back() const { return back_.get(); }
    void SetBack(TChartBackWall* value) { back_->Assign(value); }
    [[nodiscard]] TChartBottomWall* Bottom() const { return bottom_.get(); }
    void SetBottom(TChartBottomWall* value) { bottom_->Assign(value); }
    [[nodiscard]] TChartLeftWall* Left() const { return left_.get(); }
    void SetLeft(TChartLeftWall* value) { left_->Assign(value); }
    [[nodiscard]] TChartRightWall* Right() const { return right_.get(); }
    void SetRight(TChartRightWall* value) { right_->Assign(value); }
    // The chart's View3DWalls.
    [[nodiscard]] bool Visible() const;
    void SetVisible(bool value);
    // Every wall's Size.
    void SetSize(int value);

private:
    static void Publish(TPublisher<TChartWalls>& p);

    TCustomChart* chart_;
    std::unique_ptr<TChartBackWall> back_;
    std::unique_ptr<TChartLeftWall> left_;
    std::unique_ptr<TChartBottomWall> bottom_;
    std::unique_ptr<TChartRightWall> right_;
};

// ===== 3. Legend ================================================================

enum TLegendAlignment { laLeft, laRight, laTop, laBottom };
enum TLegendStyle { lsAuto, lsSeries, lsValues, lsLastValues, lsSeriesGroups };
enum TCheckBoxesStyle { cbsCheck, cbsRadio };
enum TLegendSymbolPosition { spLeft, spRight };
enum TLegendSymbolSize { lcsPercent, lcsPixels };
const TTypeInfo& EnumTypeInfo(TLegendAlignment);
const TTypeInfo& EnumTypeInfo(TLegendStyle);
const TTypeInfo& EnumTypeInfo(TLegendTextStyle);
const TTypeInfo& EnumTypeInfo(TCheckBoxesStyle);
const TTypeInfo& EnumTypeInfo(TLegendSymbolPosition);
const TTypeInfo& EnumTypeInfo(TLegendSymbolSize);

class LegendException : public Exception {
public:
    using Exception::Exception;
};

class TCustomChartLegend;

// The legend's gradient: right to left from silver to white.
class TChartLegendGradient : public TTeeGradient {
    MG_CLASS(TChartLegendGradient, TTeeGradient)
    TChartLegendGradient() : TChartLegendGradient(TNotifyEvent()) {}
    explicit TChartLegendGradient(const TNotifyEvent& onChange);

private:
    static void Publish(TPublisher<TChartLegendGradient>& p);
};

using TSymbolDrawEvent = TDelegate<void(TObject* sender, TChartSeries* series, int valueIndex, const TRect& rect)>;
// Lets an attached tool widen the legend; nothing in the program sets it.
using TLegendCalcSize = TDelegate<void(TCustomChartLegend* sender, int& size)>;

// The coloured mark of a legend line.
class TLegendSymbol : public TPersistent {
    MG_CLASS(TLegendSymbol, TPersistent)

    TLegendSymbol() : TLegendSymbol(nullptr) {}
    explicit TLegendSymbol(TCustomChartLegend* legend);
    ~TLegendSymbol() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Continuous() const { return continuous_; }
    void SetContinuous(bool value) { Store(continuous_, value); }
    [[nodiscard]] bool DefaultPen() const { return defaultPen_; }
    void SetDefaultPen(bool value) { Store(defaultPen_, value); }
    [[nodiscard]] TTeeGradient* Gradient() const { return gradient_.get(); }
    void SetGradient(TTeeGradient* value) { gradient_->Assign(value); }
    [[nodiscard]] TChartPen* Pen() const { return pen_.get(); }
    void SetPen(TChartPen* value) { pen_->Assign(value); }
    [[nodiscard]] TLegendSymbolPosition Position() const { return position_; }
    void SetPosition(TLegendSymbolPosition value) { Store(position_, value); }
    [[nodiscard]] TTeeShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TTeeShadow* value) { shadow_->Assign(value); }
    [[nodiscard]] bool Squared() const { return squared_; }
    void SetSquared(bool value) { Store(squared_, value); }
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value) { Store(visible_, value); }
    [[nodiscard]] int Width() const { return width_; }
    void SetWidth(int value) { Store(width_, value); }
    [[nodiscard]] TLegendSymbolSize WidthUnits() const { return widthUnits_; }
    void SetWidthUnits(TLegendSymbolSize value) { Store(widthUnits_, value); }

    // The symbol's pixel width for a legend `value` pixels wide.
    [[nodiscard]] int CalcWidth(int value) const;
    // Shadow, pen and gradient (ending in `color`) or a brush of `color`.
    void Draw(TColor color, const TRect& rect);

    TSymbolDrawEvent OnDraw;

private:
    static void Publish(TPublisher<TLegendSymbol>& p);
    void Changed(TObject* sender);
    template <class T>
    void Store(T& field, T value)
    {
        if (field != value) {
            field = value;
            Changed(this);
        }
    }

    TCustomChartLegend* legend_;
    bool continuous_ = false;
    bool defaultPen_ = true;
    std::unique_ptr<TTeeGradient> gradient_;
    std::unique_ptr<TChartPen> pen_;
    TLegendSymbolPosition position_ = spLeft;
    std::unique_ptr<TTeeShadow> shadow_;
    bool squared_ = false;
    bool visible_ = true;
    int width_ = 20;
    TLegendSymbolSize widthUnits_ = lcsPercent;
};

// The optional heading inside the legend.
class TLegendTitle : public TTeeShape {
    MG_CLASS(TLegendTitle, TTeeShape)

    TLegendTitle() : TLegendTitle(nullptr) {}
    explicit TLegendTitle(TCustomTeePanel* owner);
    ~TLegendTitle() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] TStrings* Text() const { return text_.get(); }
    void SetText(TStrings* value);
    [[nodiscard]] TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(TAlignment value) { Store(textAlignment_, value); }
    [[nodiscard]] AnsiString Caption() const;
    void SetCaption(const AnsiString& value);

    // Widest line and margins, in the canvas font.
    [[nodiscard]] int TotalWidth();
    // Lines times font height and frame; also kept for FirstItemTop.
    int CalcHeight();
    [[nodiscard]] int Height() const { return height_; }
    void CalcShapeBounds(const TRect& rect);
    void DrawText();

private:
    static void Publish(TPublisher<TLegendTitle>& p);
    [[nodiscard]] bool Opaque() const { return !Transparent(); }
    [[nodiscard]] int FrameWidth() const;

    std::unique_ptr<TStringList> text_;
    TAlignment textAlignment_ = taLeftJustify;
    int height_ = 0;
};

// Where one legend line went, and its texts.
class TLegendItem : public TPersistent {
    MG_CLASS(TLegendItem, TPersistent)

    TLegendItem() : TLegendItem(nullptr) {}
    explicit TLegendItem(TCustomChartLegend* legend) : legend_(legend) {}

    [[nodiscard]] const AnsiString& Text() const { return text_; }
    // A different text makes the legend's items custom and repaints.
    void SetText(const AnsiString& value);
    [[nodiscard]] const AnsiString& Text2() const { return text2_; }
    void SetText2(const AnsiString& value);

    TAlignment Align = taLeftJustify;
    int Left = 0;
    int Top = 0;
    TRect SymbolRect{};

private:
    friend class TCustomChartLegend;
    TCustomChartLegend* legend_;
    AnsiString text_;
    AnsiString text2_;
};

class TLegendItems {
public:
    explicit TLegendItems(TCustomChartLegend* legend) : legend_(legend) {}

    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // Grows the list up to `index` and creates the item on first access.
    [[nodiscard]] TLegendItem* Get(int index);
    // The item when it exists, else nullptr.
    [[nodiscard]] TLegendItem* Find(int index) const;
    // Frees every item and repaints.
    void Clear();
    bool Custom = false;

private:
    TCustomChartLegend* legend_;
    std::vector<std::unique_ptr<TLegendItem>> items_;
};

class TCustomChartLegend : public TTeeCustomShapePosition {
    MG_CLASS(TCustomChartLegend, TTeeCustomShapePosition)

    TCustomChartLegend() : TCustomChartLegend(nullptr) {}
    explicit TCustomChartLegend(TCustomTeePanel* owner);
    ~TCustomChartLegend() override;
    void Assign(TPersistent* source) override;

    // --- Settings ---------------------------------------------------------------
    [[nodiscard]] TLegendAlignment Alignment() const { return alignment_; }
    void SetAlignment(TLegendAlignment value) { Store(alignment_, value); }
    [[nodiscard]] bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool value) { Store(checkBoxes_, value); }
    [[nodiscard]] TCheckBoxesStyle CheckBoxesStyle() const { return checkBoxesStyle_; }
    // Turning radio buttons on leaves only the first active legend series.
    void SetCheckBoxesStyle(TCheckBoxesStyle value);
    [[nodiscard]] int ColorWidth() const { return symbol_->Width(); }
    void SetColorWidth(int value) { symbol_->SetWidth(value); }
    [[nodiscard]] bool CurrentPage() const { return currentPage_; }
    void SetCurrentPage(bool value) { Store(currentPage_, value); }
    [[nodiscard]] TChartHiddenPen* DividingLines() const { return dividingLines_.get(); }
    void SetDividingLines(TChartPen* value) { dividingLines_->Assign(value); }
    [[nodiscard]] int FirstValue() const { return firstValue_; }
    // Raises LegendException for a negative value; 0 is accepted.
    void SetFirstValue(int value);
    [[nodiscard]] bool FontSeriesColor() const { return fontSeriesColor_; }
    void SetFontSeriesColor(bool value) { Store(fontSeriesColor_, value); }
    [[nodiscard]] int HorizMargin() const { return horizMargin_; }
    void SetHorizMargin(int value) { Store(horizMargin_, value); }
    [[nodiscard]] bool Inverted() const { return inverted_; }
    void SetInverted(bool value) { Store(inverted_, value); }
    [[nodiscard]] TLegendItems& Items() { return items_; }
    [[nodiscard]] int LeftPercent() const { return leftPercent_; }
    void SetLeftPercent(int value) { Store(leftPercent_, value); }
    [[nodiscard]] TLegendStyle LegendStyle() const { return legendStyle_; }
    void SetLegendStyle(TLegendStyle value);
    [[nodiscard]] int MaxNumRows() const { return maxNumRows_; }
    void SetMaxNumRows(int value) { Store(maxNumRows_, value); }
    [[nodiscard]] TTeeUnits PositionUnits() const { return positionUnits_; }
    void SetPositionUnits(TTeeUnits value) { Store(positionUnits_, value); }
    [[nodiscard]] bool ResizeChart() const { return resizeChart_; }
    void SetResizeChart(bool value) { Store(resizeChart_, value); }
    [[nodiscard]] TChartSeries* Series() const { return series_; }
    void SetSeries(TChartSeries* value);
    [[nodiscard]] TLegendSymbol* Symbol() const { return symbol_.get(); }
    void SetSymbol(TLegendSymbol* value) { symbol_->Assign(value); }
    [[nodiscard]] TLegendTextStyle TextStyle() const { return textStyle_; }
    void SetTextStyle(TLegendTextStyle value) { Store(textStyle_, value); }
    [[nodiscard]] TLegendTitle* Title() const { return title_.get(); }
    void SetTitle(TLegendTitle* value) { title_->Assign(value); }
    [[nodiscard]] int TopPos() const { return topPos_; }
    void SetTopPos(int value) { Store(topPos_, value); }
    [[nodiscard]] int TopPercent() const { return topPercent_; }
    void SetTopPercent(int value) { Store(topPercent_, value); }
    [[nodiscard]] int VertMargin() const { return vertMargin_; }
    void SetVertMargin(int value) { Store(vertMargin_, value); }
    [[nodiscard]] int VertSpacing() const { return vertSpacing_; }
    void SetVertSpacing(int value) { Store(vertSpacing_, value); }

    // --- Model ------------------------------------------------------------------
    // laLeft and laRight.
    [[nodiscard]] bool Vertical() const { return alignment_ == laLeft || alignment_ == laRight; }
    [[nodiscard]] TLegendItem* Item(int index) { return items_.Get(index); }
    [[nodiscard]] const TRect& RectLegend() const { return ShapeBounds; }
    [[nodiscard]] TChartSeries* GetLegendSeries() const;
    [[nodiscard]] bool HasCheckBoxes() const { return checkBoxes_ && resolvedStyle_ != lsValues; }
    [[nodiscard]] bool ShouldDraw() const;
    void PrepareSymbolPen();
    [[nodiscard]] int CalcItemHeight();
    [[nodiscard]] int FirstItemTop() const;
    // Resolves lsAuto (values for fewer than 2 active series and no check
    // boxes, else series) and returns it.
    TLegendStyle CalcLegendStyle();
    [[nodiscard]] TLegendStyle ResolvedStyle() const { return resolvedStyle_; }
    // The text of entry `index` by the resolved style.
    [[nodiscard]] AnsiString FormattedLegend(int index);
    // The series' legend text of point `valueIndex`, on one line.
    [[nodiscard]] AnsiString FormattedValue(TChartSeries* series, int valueIndex) const;
    // Listable entries, never below 0.
    [[nodiscard]] int TotalLegendItems();

    // --- Layout and drawing (the results of the last DrawLegend) ------------
    void DrawLegend();
    [[nodiscard]] int Columns() const { return columns_; }
    [[nodiscard]] int Rows() const { return rows_; }
    [[nodiscard]] int LastValue() const { return lastValue_; }
    [[nodiscard]] int SymbolWidth() const { return symbolWidth_; }
    [[nodiscard]] int ColumnWidth(int column) const { return columnWidths_[column]; }
    [[nodiscard]] int TextWidth() const { return textWidth_; }
    [[nodiscard]] int ItemHeight() const { return itemHeight_; }
    [[nodiscard]] bool TitleShown() const { return titleShown_; }
    [[nodiscard]] const AnsiString& ColumnText(int entry, int column) const;
    bool ColumnWidthsAuto = true;
    TLegendCalcSize SizeCallback;

    // --- Clicks -------------------------------------------------------------------
    // The entry under (x, y), or -1.
    [[nodiscard]] int Clicked(int x, int y);
    // A check-box click on entry `index`; true when handled.
    bool DoMouseDown(int x, int y, int index);

protected:
    [[nodiscard]] TCustomChart* Chart() const;
    [[nodiscard]] std::unique_ptr<TTeeGradient> NewGradient() override;

private:
    static void Publish(TPublisher<TCustomChartLegend>& p);
    void CollectTexts();
    void CalcColumnWidths();
    void DrawLines();
    void DrawEntry(int index, int order);
    void DrawSymbol(TChartSeries* series, int valueIndex, const TRect& rect);
    [[nodiscard]] bool RightAligned(int column) const;

    TLegendAlignment alignment_ = laRight;
    bool checkBoxes_ = false;
    TCheckBoxesStyle checkBoxesStyle_ = cbsCheck;
    bool currentPage_ = true;
    std::unique_ptr<TChartHiddenPen> dividingLines_;
    int firstValue_ = 0;
    bool fontSeriesColor_ = false;
    int horizMargin_ = 0;
    bool inverted_ = false;
    TLegendItems items_;
    int leftPercent_ = 0;
    TLegendStyle legendStyle_ = lsAuto;
    int maxNumRows_ = 10;
    TTeeUnits positionUnits_ = muPixels;
    bool resizeChart_ = true;
    TChartSeries* series_ = nullptr;
    std::unique_ptr<TLegendSymbol> symbol_;
    TLegendTextStyle textStyle_ = ltsLeftValue;
    std::unique_ptr<TLegendTitle> title_;
    int topPos_ = 10;
    int topPercent_ = 0;
    int vertMargin_ = 0;
    int vertSpacing_ = 0;

    int symbolWidth_ = 0;
    int lastValue_ = -1;
    int totalItems_ = 0;
    bool titleShown_ = false;
    TLegendStyle resolvedStyle_ = lsAuto;
    int columns_ = 0;
    int rows_ = 0;
    std::array<int, 2> columnWidths_{};
    // One drawing's working values.
    int frameWidth_ = 0;
    int itemHeight_ = 0;
    int spacing_ = 0;
    int textWidth_ = 0;
    int x0_ = 0;
    int symbolX_ = 0;
    int checkBoxX_ = 0;
    int margin_ = 0;
    std::vector<std::array<AnsiString, 2>> texts_;
};

class TChartLegend : public TCustomChartLegend {
    MG_CLASS(TChartLegend, TCustomChartLegend)
    TChartLegend() : TChartLegend(nullptr) {}
    explicit TChartLegend(TCustomTeePanel* owner) : TCustomChartLegend(owner) {}

private:
    static void Publish(TPublisher<TChartLegend>& p);
};

// ===== 4. The chart control =======================================================

// The scale of one axis, kept for UndoZoom.
struct TAxisSavedScales {
    bool Automatic = true;
    bool AutomaticMinimum = true;
    bool AutomaticMaximum = true;
    double Minimum = 0;
    double Maximum = 0;
};
using TAllAxisSavedScales = std::vector<TAxisSavedScales>;

using TChartAllowScrollEvent = TDelegate<void(TChartAxis* sender, double& aMin, double& aMax, bool& allowScroll)>;
using TChartClickAxis =
    TDelegate<void(TCustomChart* sender, TChartAxis* axis, TMouseButton button, TShiftState shift, int x, int y)>;
using TChartClick = TDelegate<void(TCustomChart* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TChartClickSeries = TDelegate<void(TCustomChart* sender, TChartSeries* series, int valueIndex,
                                         TMouseButton button, TShiftState shift, int x, int y)>;
using TChartClickTitle =
    TDelegate<void(TCustomChart* sender, TChartTitle* title, TMouseButton button, TShiftState shift, int x, int y)>;
using TOnGetLegendPos = TDelegate<void(TCustomChart* sender, int index, int& x, int& y, int& xColor)>;
using TOnGetLegendRect = TDelegate<void(TCustomChart* sender, TRect& rect)>;
using TOnGetLegendText =
    TDelegate<void(TCustomAxisPanel* sender, TLegendStyle legendStyle, int index, AnsiString& legendText)>;

// What lies under a point of the chart (CalcClickedPart).
enum TChartClickedPartStyle {
    cpNone,
    cpLegend,
    cpAxis,
    cpSeries,
    cpTitle,
    cpFoot,
    cpChartRect,
    cpSeriesMarks,
    cpSubTitle,
    cpSubFoot,
    cpAxisTitle
};
struct TChartClickedPart {
    TChartClickedPartStyle Part = cpNone;
    int PointIndex = -1;
    TChartSeries* ASeries = nullptr;
    TChartAxis* AAxis = nullptr;
};

// An animated zoom moves the axes 1 / AnimatedZoomFactor of the rest of the
// way per step.
extern double AnimatedZoomFactor;
// The keys that must be down for scrolling with ScrollMouseButton.
extern TShiftState TeeScrollKeyShift;
// The wheel scrolls the vertical axes.
extern bool TeeUseMouseWheel;

// Called for a chart created at design time; nothing in the program sets it.
using TTeeNewChartHook = void (*)(TCustomChart* chart);
extern TTeeNewChartHook TeeNewChartHook;

class TCustomChart : public TCustomAxisPanel {
    MG_CLASS(TCustomChart, TCustomAxisPanel)

    explicit TCustomChart(TComponent* owner);
    ~TCustomChart() override;

    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;
    // The panel's children, then every tool.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

    // --- The axis panel's steps ------------------------------------------------
    [[nodiscard]] TColor GetBackColor() override;
    void CalcWallsRect() override;
    [[nodiscard]] int CalcWallSize(TChartAxis* axis) override;
    void DrawTitlesAndLegend(bool beforeSeries) override;
    void DrawLegendShape(const TRect& rect) override;
    void DrawWalls() override;
    [[nodiscard]] AnsiString FormattedValueLegend(TChartSeries* series, int valueIndex) override;
    [[nodiscard]] bool IsFreeSeriesColor(TColor color, bool checkBackground, TChartSeries* series) override;

    // --- Owned parts ------------------------------------------------------------
    [[nodiscard]] TChartTitle* Title() const { return title_.get(); }
    void SetTitle(TChartTitle* value) { title_->Assign(value); }
    [[nodiscard]] TChartTitle* SubTitle() const { return subTitle_.get(); }
    void SetSubTitle(TChartTitle* value) { subTitle_->Assign(value); }
    [[nodiscard]] TChartFootTitle* Foot() const { return foot_.get(); }
    void SetFoot(TChartTitle* value) { foot_->Assign(value); }
    [[nodiscard]] TChartFootTitle* SubFoot() const { return subFoot_.get(); }
    void SetSubFoot(TChartTitle* value) { subFoot_->Assign(value); }
    [[nodiscard]] TChartLegend* Legend() const { return legend_.get(); }
    void SetLegend(TChartLegend* value) { legend_->Assign(value); }
    [[nodiscard]] TChartWalls* Walls() const { return walls_.get(); }
    void SetWalls(TChartWalls* value) { walls_->Assign(value); }
    [[nodiscard]] TChartBackWall* BackWall() const { return walls_->Back(); }
    void SetBackWall(TChartBackWall* value) { walls_->SetBack(value); }
    [[nodiscard]] TChartBottomWall* BottomWall() const { return walls_->Bottom(); }
    void SetBottomWall(TChartBottomWall* value) { walls_->SetBottom(value); }
    [[nodiscard]] TChartLeftWall* LeftWall() const { return walls_->Left(); }
    void SetLeftWall(TChartLeftWall* value) { walls_->SetLeft(value); }
    [[nodiscard]] TChartRightWall* RightWall() const { return walls_->Right(); }
    void SetRightWall(TChartRightWall* value) { walls_->SetRight(value); }
    // The back wall's pen.
    [[nodiscard]] TChartPen* Frame() const { return walls_->Back()->Pen(); }
    void SetFrame(TChartPen* value) { walls_->Back()->SetPen(value); }
    [[nodiscard]] TMouseButton ScrollMouseButton() const { return scrollMouseButton_; }
    void SetScrollMouseButton(TMouseButton value) { scrollMouseButton_ = value; }

    // --- Colours ----------------------------------------------------------------
    [[nodiscard]] int ColorPaletteIndex() const { return colorPaletteIndex_; }
    // A different index is stored and its palette applied to the chart.
    void SetColorPaletteIndex(int value);
    // Records the index of a palette applied from outside, without applying.
    void InternalSetColorPaletteIndex(int value) { colorPaletteIndex_ = value; }
    // The back wall's colour; outside loading, and once the chart sits in a
    // window, the back wall's brush becomes solid.
    void SetBackColor(TColor value);

    // --- Legend texts -------------------------------------------------------------
    [[nodiscard]] AnsiString FormattedLegend(int index) { return InternalFormattedLegend(legend_.get(), index); }
    [[nodiscard]] AnsiString InternalFormattedLegend(TCustomChartLegend* legend, int index);

    // --- Series ---------------------------------------------------------------------
    void SeriesUp(TChartSeries* series);
    void SeriesDown(TChartSeries* series);
    void RemoveAllSeries();
    [[nodiscard]] TChartSeries* GetASeries() const;
    [[nodiscard]] bool ActiveSeriesUseAxis() const;
    // The names of the value lists of the series that feeds the value
    // list's series, when a series feeds it.
    void FillValueSourceItems(TChartValueList* valueList, const std::function<void(const AnsiString&)>& proc);
    void FillSeriesSourceItems(TChartSeries*, const std::function<void(const AnsiString&)>&) {}
    void NextPage() { Pages().NextPage(); }
    void PreviousPage() { Pages().PreviousPage(); }

    // --- Scales -----------------------------------------------------------------------
    void SaveScales(TAllAxisSavedScales& saved);
    // Puts the scales back and empties `saved`.
    void RestoreScales(TAllAxisSavedScales& saved);
    [[nodiscard]] bool NoSavedScales() const { return noSavedScales_; }

    // --- Zoom, scroll and mouse ----------------------------------------------------
    // Saves the scales on the first zoom, moves the axes (in steps when
    // animated), marks the chart zoomed and calls OnZoom.
    void DoZoom(double topMin, double topMax, double bottomMin, double bottomMax, double leftMin, double leftMax,
                double rightMin, double rightMax);
    void ZoomRect(const TRect& rect);
    // Zooms into the (normalised) zoom rectangle.
    void CalcZoomPoints();
    // Above 100 zooms in, below zooms out; from 150 on the axes stay.
    void ZoomPercent(double percent);
    // Puts back the scales of before the first zoom.
    void UndoZoom() override;
    void CalcClickedPart(const TPoint& point, TChartClickedPart& part) { part = CalcNeedClickedPart(point, false); }
    [[nodiscard]] TChartClickedPart CalcNeedClickedPart(const TPoint& point, bool onlyWithEvents);
    [[nodiscard]] static AnsiString AxisTitleOrName(TChartAxis* axis);
    using TCustomTeePanel::BroadcastMouseEvent;
    // Every active tool in list order until one sets MouseCancelled.
    void BroadcastMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y);
    void BroadcastWheelEvent(TWheelMouseEvent event, int delta, int x, int y);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos) override;
    bool DoMouseWheelDown(TShiftState shift, POINT mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, POINT mousePos) override;
    [[nodiscard]] bool CanWheelScroll() const;
    // Every vertical axis by 3 % of its range, down unless `up`.
    void ScrollVerticalAxes(bool up);

    // --- Walls -------------------------------------------------------------------------
    [[nodiscard]] bool DrawWallFirst(int x);
    [[nodiscard]] bool DrawLeftWallFirst() { return DrawWallFirst(ChartArea.left); }
    [[nodiscard]] bool DrawRightWallAfter() { return !DrawWallFirst(ChartArea.right); }
    void PrepareWallCanvas(TCustomChartWall* wall);
    void DrawBackWall();
    void DrawLeftWall();
    void DrawRightWall();
    void DrawBottomWall();

    TChartAllowScrollEvent OnAllowScroll;
    TChartClickAxis OnClickAxis;
    TChartClick OnClickBackground;
    TChartClick OnClickLegend;
    TChartClickSeries OnClickSeries;
    TChartClickTitle OnClickTitle;
    TOnGetLegendPos OnGetLegendPos;
    TOnGetLegendRect OnGetLegendRect;
    TOnGetLegendText OnGetLegendText;

protected:
    TAllAxisSavedScales savedScales_;
    bool noSavedScales_ = true;

private:
    static void Publish(TPublisher<TCustomChart>& p);
    void ReadBackColor(TReader& reader);
    void DrawTitles(bool customPositioned);
    // Draws a visible axis again in front of the series, or only its grid.
    void DrawAxisInFront(TChartAxis* axis, bool grid);
    // Starts a zoom or a scroll for a press not handled otherwise; true when
    // one started.
    bool StartZoomOrScroll(TMouseButton button, TShiftState shift, int x, int y);
    // Calls `event` with MouseCancelled set first; true when it stayed set.
    template <class F>
    bool CallHandled(F&& event);
    void ZoomRectangle();
    void PanAxes(bool horizontal, int from, int to);

    int colorPaletteIndex_ = 0;
    std::unique_ptr<TChartFootTitle> foot_;
    std::unique_ptr<TChartLegend> legend_;
    TMouseButton scrollMouseButton_ = mbRight;
    std::unique_ptr<TChartFootTitle> subFoot_;
    std::unique_ptr<TChartTitle> subTitle_;
    std::unique_ptr<TChartTitle> title_;
    std::unique_ptr<TChartWalls> walls_;
};

// The chart of the forms: publishes everything, overrides nothing.
class TChart : public TCustomChart {
    MG_CLASS(TChart, TCustomChart)
    explicit TChart(TComponent* owner) : TCustomChart(owner) {}

private:
    static void Publish(TPublisher<TChart>& p);
};

// ===== 5. Type registries and series utilities, the unit's start-up ============

// A series kind (or function) for galleries. The texts are references into
// the message table, so translations apply.
struct TTeeSeriesType {
    TClass SeriesClass = nullptr;
    TClass FunctionClass = nullptr;
    const AnsiString* Description = nullptr;
    const AnsiString* GalleryPage = nullptr;
    int NumGallery = 2;
    int SubIndex = 0;
};

class TTeeSeriesTypes {
public:
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    [[nodiscard]] TTeeSeriesType* Get(int index) const { return items_[static_cast<std::size_t>(index)].get(); }
    void Clear() { items_.clear(); }
    // The first record of the series class without a function class.
    [[nodiscard]] TTeeSeriesType* Find(TClass seriesClass) const;
    TTeeSeriesType* Add(std::unique_ptr<TTeeSeriesType> type);
    // Removes and frees every record the predicate picks.
    template <class F>
    void RemoveIf(F&& predicate)
    {
        std::erase_if(items_, [&](const std::unique_ptr<TTeeSeriesType>& t) { return predicate(*t); });
    }

private:
    std::vector<std::unique_ptr<TTeeSeriesType>> items_;
};

class TTeeToolTypes {
public:
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    [[nodiscard]] TClass Get(int index) const { return items_[static_cast<std::size_t>(index)]; }
    [[nodiscard]] int IndexOf(TClass toolClass) const;
    void Add(TClass toolClass) { items_.push_back(toolClass); }
    void Remove(TClass toolClass);

private:
    std::vector<TClass> items_;
};

// Created on first use and by the unit's start-up.
[[nodiscard]] TTeeSeriesTypes& TeeSeriesTypes();
[[nodiscard]] TTeeToolTypes& TeeToolTypes();
// Unset in the program.
extern TClass TeePageNumToolClass;
extern TClass TeeAntiAliasCanvas;

TTeeSeriesType* RegisterTeeSeriesFunction(TClass seriesClass, TClass functionClass, const AnsiString* description,
                                          const AnsiString* galleryPage, int numGallery, int subIndex);
TTeeSeriesType* RegisterTeeSeries(TClass seriesClass, const AnsiString* description, const AnsiString* galleryPage,
                                  int numGallery);
// On the "Standard" page, 2 in the gallery.
TTeeSeriesType* RegisterTeeSeries(TClass seriesClass, const AnsiString* description);
TTeeSeriesType* RegisterTeeFunction(TClass functionClass, const AnsiString* description, const AnsiString* galleryPage,
                                    int numGallery);
TTeeSeriesType* RegisterTeeBasicFunction(TClass functionClass, const AnsiString* description);
void UnRegisterTeeSeries(std::initializer_list<TClass> classes);
void UnRegisterTeeFunctions(std::initializer_list<TClass> classes);
void RegisterTeeTools(std::initializer_list<TClass> classes);
void UnRegisterTeeTools(std::initializer_list<TClass> classes);
// The registered description of the series' class, else its class name.
[[nodiscard]] AnsiString GetGallerySeriesName(TChartSeries* series);

[[nodiscard]] AnsiString GetNewSeriesName(TComponent* owner);
// A function of the class on the series' owner, uniquely named, calculating
// the series; nil when the class is no series function.
TTeeFunction* CreateNewTeeFunction(TChartSeries* series, TClass functionClass);
// The owner is `owner`, or the chart without one; the chart when it already
// owns one of its series.
TChartSeries* CreateNewSeries(TComponent* owner, TCustomAxisPanel* chart, TClass seriesClass,
                              TClass functionClass = nullptr);
TChartSeries* CloneChartSeries(TChartSeries* series);
TChartSeries* CloneChartSeries(TChartSeries* series, TCustomAxisPanel* chart);
TChartSeries* CloneChartSeries(TChartSeries* series, TComponent* owner, TCustomAxisPanel* chart);
TTeeCustomTool* CloneChartTool(TTeeCustomTool* tool, TComponent* owner);
// Nothing for the same class; else a new series of the class takes the old
// one's place, settings, data sources and tool links.
void ChangeSeriesType(TChartSeries*& series, TClass seriesClass);
void ChangeAllSeriesType(TCustomAxisPanel* chart, TClass seriesClass);
void AssignSeries(TChartSeries*& oldSeries, TChartSeries*& newSeries);
// The series' whole-series legend symbol into `rect` of `canvas`.
void PaintSeriesLegend(TChartSeries* series, TCanvas* canvas, const TRect& rect, TCustomChart* chart = nullptr);

// Drags a part of a chart.
class TTeeDragObject : public TDragObject {
public:
    explicit TTeeDragObject(const TChartClickedPart& part) : Part(part) {}
    [[nodiscard]] TCursor GetDragCursor(bool accepted, int x, int y) override;
    TChartClickedPart Part;
};

// The chart unit's start-up (counted): the engine units, TChart for the
// forms, the random seed, the registries and the palette list.
void ChartUnitInit();
void ChartUnitShutdown();
