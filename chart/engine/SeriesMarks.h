// The marks of a series: small boxes with a point's text next to the
// points. TSeriesMarks holds the settings of all marks, the positions of
// the last drawing (kept when the user placed one), optional per-point
// looks and texts (TMarksItems, streamed as "Items") and the inner margins;
// it lays boxes out, keeps them apart, finds the one under the mouse and
// draws them.
//
// Ownership: the marks own their positions, items and margins; the series
// is not owned.
#pragma once

#include <memory>
#include <vector>

#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeCustomShape.h"
#include "platform/classes/Alignment.h"

class TMarksCallout;
class TSeriesMarks;
class TSeriesMarksSymbol;
class TStream;
class TWhitePen;
class TStringList;
class TStrings;

enum TMarginUnits { maPercentFont, maPercentSize, maPixels };
const TTypeInfo& EnumTypeInfo(TMarginUnits);

// The inner margins of a mark box.
class TMargins : public TPersistent {
    MG_CLASS(TMargins, TPersistent)

    TMargins() : TMargins(nullptr) {}
    explicit TMargins(TTeeCustomShapeBrushPen* owner) : owner_(owner) {}
    void Assign(TPersistent* source) override;

    [[nodiscard]] int Left() const { return margins_[0]; }
    void SetLeft(int value) { Set(0, value); }
    [[nodiscard]] int Top() const { return margins_[1]; }
    void SetTop(int value) { Set(1, value); }
    [[nodiscard]] int Right() const { return margins_[2]; }
    void SetRight(int value) { Set(2, value); }
    [[nodiscard]] int Bottom() const { return margins_[3]; }
    void SetBottom(int value) { Set(3, value); }
    [[nodiscard]] TMarginUnits Units() const { return units_; }
    void SetUnits(TMarginUnits value);
    // The default of Left and Right; both take it too.
    void SetDefaultHoriz(int value);
    [[nodiscard]] bool IsHorizStored(int index) const { return margins_[index] != defaultHoriz_; }

    // The pixel margins for a box of width x height in a font of fontHeight.
    void Calculate(int width, int height, int fontHeight);
    [[nodiscard]] int PixelLeft() const { return pixels_[0]; }
    [[nodiscard]] int PixelTop() const { return pixels_[1]; }
    [[nodiscard]] int PixelRight() const { return pixels_[2]; }
    [[nodiscard]] int PixelBottom() const { return pixels_[3]; }
    [[nodiscard]] int HorizSize() const { return pixels_[0] + pixels_[2]; }
    [[nodiscard]] int VertSize() const { return pixels_[1] + pixels_[3]; }

private:
    static void Publish(TPublisher<TMargins>& p);
    void Set(int index, int value);

    TTeeCustomShapeBrushPen* owner_;
    int margins_[4] = {10, 5, 10, 5};
    TMarginUnits units_ = maPercentFont;
    int defaultHoriz_ = 10;
    int pixels_[4] = {0, 0, 0, 0};
};

// The positions of the last drawing, by point index; entries may be empty.
class TSeriesMarksPositions {
public:
    explicit TSeriesMarksPositions(TSeriesMarks* marks) : marks_(marks) {}
    ~TSeriesMarksPositions();
    TSeriesMarksPositions(const TSeriesMarksPositions&) = delete;
    TSeriesMarksPositions& operator=(const TSeriesMarksPositions&) = delete;

    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // None past the end or for an empty entry.
    [[nodiscard]] const TSeriesMarkPosition* Get(int index) const;
    // The same, to be changed: every change of a stored position, through
    // this or the operations below, tells the marks (see AntiOverlap).
    [[nodiscard]] TSeriesMarkPosition* Get(int index);
    // Stores a copy marked Custom (a mark the user placed).
    void Put(int index, const TSeriesMarkPosition& position);
    void Automatic(int index);
    [[nodiscard]] bool ExistCustom() const;
    void Clear();
    // Drops the entries of points start .. start + quantity - 1 as far as the
    // list reaches; later entries move down with their points.
    void Delete(int start, int quantity);
    // Both arrow ends at (x, y) and the box above it, centred.
    void MoveTo(TSeriesMarkPosition& position, int x, int y) const;
    // Grows to `index` and creates the entry when it is empty.
    TSeriesMarkPosition& Ensure(int index);

private:
    TSeriesMarks* marks_;
    std::vector<std::unique_ptr<TSeriesMarkPosition>> items_;
};

// The look (and optionally the text) of one point's mark.
class TMarksItem : public TTeeCustomShape {
    MG_CLASS(TMarksItem, TTeeCustomShape)

    explicit TMarksItem(TCustomTeePanel* chart = nullptr);
    ~TMarksItem() override;
    void Assign(TPersistent* source) override;

    // Created on first use; nullptr frees it.
    [[nodiscard]] TStrings* Text();
    [[nodiscard]] TStrings* TextIfAny() const;
    void SetText(TStrings* value);

protected:
    // Grey, size 3.
    void InitShadow(TTeeShadow* shadow) override;

private:
    static void Publish(TPublisher<TMarksItem>& p);
    std::unique_ptr<TStringList> text_;
};

// The per-point looks, by point index; entries may be empty.
class TMarksItems {
public:
    explicit TMarksItems(TSeriesMarks* marks) : marks_(marks) {}
    ~TMarksItems();
    TMarksItems(const TMarksItems&) = delete;
    TMarksItems& operator=(const TMarksItems&) = delete;

    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // Grows to `index` and creates the item when the entry is empty.
    TMarksItem* Get(int index);
    [[nodiscard]] TMarksItem* Find(int index) const;
    void Clear();
    // Drops the items of points start .. start + quantity - 1 as far as the
    // list reaches; later items move down with their points.
    void Delete(int start, int quantity);
    // The items came from the form stream and survive Clear of the marks.
    bool Loaded = false;

private:
    TSeriesMarks* marks_;
    std::vector<std::unique_ptr<TMarksItem>> items_;
};

// Silver to white, right to left.
class TSeriesMarksGradient : public TTeeGradient {
    MG_CLASS(TSeriesMarksGradient, TTeeGradient)
    TSeriesMarksGradient() : TSeriesMarksGradient(TNotifyEvent()) {}
    explicit TSeriesMarksGradient(const TNotifyEvent& onChange);
};

class TSeriesMarks : public TTeeCustomShape {
    MG_CLASS(TSeriesMarks, TTeeCustomShape)

    explicit TSeriesMarks(TChartSeries* series = nullptr);
    ~TSeriesMarks() override;
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    [[nodiscard]] TChartSeries* ParentSeries() const { return series_; }

    [[nodiscard]] int Angle() const { return angle_; }
    void SetAngle(int value) { SetSeriesProperty(angle_, value); }
    [[nodiscard]] bool Clip() const { return clip_; }
    void SetClip(bool value) { SetSeriesProperty(clip_, value); }
    // Only every n-th point gets a mark; below 1 acts as 1.
    [[nodiscard]] int DrawEvery() const { return drawEvery_; }
    void SetDrawEvery(int value) { SetSeriesProperty(drawEvery_, value); }
    [[nodiscard]] int Every() const { return std::max(1, drawEvery_); }
    [[nodiscard]] TMargins* Margins() const { return margins_.get(); }
    void SetMargins(TMargins* value) { margins_->Assign(value); }
    [[nodiscard]] bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value) { SetSeriesProperty(multiLine_, value); }
    [[nodiscard]] TSeriesMarksStyle Style() const { return style_; }
    void SetStyle(TSeriesMarksStyle value) { SetSeriesProperty(style_, value); }
    [[nodiscard]] TAlignment TextAlign() const { return textAlign_; }
    void SetTextAlign(TAlignment value) { SetSeriesProperty(textAlign_, value); }
    // The depth marks are drawn at.
    int ZPosition = 0;
    // Whether a form stream leaves Visible out when false or when true:
    // series kinds that show their marks from the start (bars, pies) set it.
    bool DefaultVisible = false;

    // Created on first use; nullptr frees it.
    [[nodiscard]] TMarksCallout* Callout();
    [[nodiscard]] TMarksCallout* CalloutIfAny() const { return callout_.get(); }
    void SetCallout(TMarksCallout* value);
    [[nodiscard]] TWhitePen* Arrow();
    void SetArrow(TChartPen* value);
    [[nodiscard]] int ArrowLength();
    void SetArrowLength(int value);
    // Created on first use; nullptr frees it.
    [[nodiscard]] TSeriesMarksSymbol* Symbol();
    [[nodiscard]] TSeriesMarksSymbol* SymbolIfAny() const { return symbol_.get(); }
    void SetSymbol(TSeriesMarksSymbol* value);
    // Lets the callout move the position off its point by the arrow length.
    void ApplyArrowLength(TSeriesMarkPosition& position);

    [[nodiscard]] TSeriesMarksPositions& Positions() { return positions_; }
    [[nodiscard]] TMarksItems& Items() { return items_; }
    TMarksItem* GetItem(int index) { return items_.Get(index); }
    // The point's own item, or these marks.
    [[nodiscard]] TTeeCustomShape* MarkItem(int index);

    // Reconciles a computed position with the stored one.
    void UsePosition(int index, TSeriesMarkPosition& position);
    void ResetPositions();
    // The index of the mark under (x, y), or -1.
    [[nodiscard]] int Clicked(int x, int y);
    // Moves the position up or down off the marks of points first .. index - 1.
    // The marks placed so far in a drawing pass are kept on a grid, so that
    // a mark is compared only with the marks near it; the result is that of
    // comparing it with each of them in turn.
    void AntiOverlap(int first, int index, TSeriesMarkPosition& position);
    // A new drawing pass: the marks placed by the last one are forgotten.
    void ForgetPlacedMarks();
    // The widest line of the point's mark text.
    [[nodiscard]] int TextWidth(int index);
    void InternalDraw(int index, TColor color, const AnsiString& text, TSeriesMarkPosition& position);
    void DrawItem(TTeeCustomShape* shape, TColor color, const AnsiString& text, TSeriesMarkPosition& position);
    void DrawText(const TRect& rect, const AnsiString& text);
    // A point relative to `reference` moved where the canvas projects the
    // reference at the marks' depth (3D without 3D text).
    void ConvertTo2D(const TPoint& reference, const TPoint& point, TPoint& result);
    // Forgets the positions, and the items unless they were streamed.
    void Clear();

    void SetParent(TCustomTeePanel* value) override;

protected:
    void InitShadow(TTeeShadow* shadow) override;

private:
    static void Publish(TPublisher<TSeriesMarks>& p);
    template <class T>
    void SetSeriesProperty(T& field, T value)
    {
        if (field != value) {
            field = value;
            Repaint();
        }
    }
    [[nodiscard]] TRect OccupiedRect(const TSeriesMarkPosition& position, int index);
    struct TPlacedMarks;
    friend class TSeriesMarksPositions;
    // The stored position of point `index` (and of the points after it) may
    // have changed: placed marks filed from it are forgotten.
    void PositionChanged(int index);
    void ReadItems(TStream& stream);
    void WriteItems(TStream& stream);

    TChartSeries* series_;
    int angle_ = 0;
    bool clip_ = false;
    int drawEvery_ = 1;
    TMarksItems items_;
    std::unique_ptr<TMargins> margins_;
    bool multiLine_ = false;
    TSeriesMarksPositions positions_;
    TSeriesMarksStyle style_ = smsLabel;
    TAlignment textAlign_ = taCenter;
    std::unique_ptr<TMarksCallout> callout_;
    std::unique_ptr<TSeriesMarksSymbol> symbol_;
    std::unique_ptr<TPlacedMarks> placed_;
};
