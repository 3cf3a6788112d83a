// Callouts: a pointer figure at the end of an arrow line, used by series
// marks (TMarksCallout, with the arrow's length) and annotation tools; and
// the small symbol a mark may show beside its text.
#pragma once

#include <memory>

#include "chart/engine/SeriesPointer.h"
#include "chart/engine/TeeCustomShape.h"

class TSeriesMarkPosition;

enum TArrowHeadStyle { ahNone, ahLine, ahSolid };
const TTypeInfo& EnumTypeInfo(TArrowHeadStyle);

// Off at start: when on, an arrow in the point's or the chart's colour is
// drawn in a contrasting colour.
extern bool TeeCheckMarkArrowColor;

class TCallout : public TSeriesPointer {
    MG_CLASS(TCallout, TSeriesPointer)

    TCallout() : TCallout(nullptr) {}
    explicit TCallout(TChartSeries* series);
    ~TCallout() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] TWhitePen* Arrow() const { return arrow_.get(); }
    void SetArrow(TChartPen* value) { arrow_->Assign(value); }
    [[nodiscard]] TArrowHeadStyle ArrowHead() const { return arrowHead_; }
    void SetArrowHead(TArrowHeadStyle value) { Store(arrowHead_, value); }
    [[nodiscard]] int ArrowHeadSize() const { return arrowHeadSize_; }
    void SetArrowHeadSize(int value) { Store(arrowHeadSize_, value); }
    [[nodiscard]] int Distance() const { return distance_; }
    void SetDistance(int value) { Store(distance_, value); }

    // The line from p1 (at the mark) to p3 (through p2 when elbow), and the
    // figure at p1 when there is no arrow head.
    void Draw(TColor color, TPoint p1, TPoint p2, TPoint p3, int z, bool elbow);

private:
    static void Publish(TPublisher<TCallout>& p);

    std::unique_ptr<TWhitePen> arrow_;
    TArrowHeadStyle arrowHead_ = ahNone;
    int arrowHeadSize_ = 8;
    int distance_ = 0;
};

// The callout of series marks: hidden, with the length of the arrow.
class TMarksCallout : public TCallout {
    MG_CLASS(TMarksCallout, TCallout)

    TMarksCallout() : TMarksCallout(nullptr) {}
    explicit TMarksCallout(TChartSeries* series);
    void Assign(TPersistent* source) override;

    [[nodiscard]] int Length() const { return length_; }
    void SetLength(int value) { Store(length_, value); }
    // Moves a mark position away from its point by Distance and Length.
    void ApplyArrowLength(TSeriesMarkPosition& position) const;
    // The length a form stream leaves out; series kinds with longer
    // callouts (bars) change it with the length.
    int DefaultLength = 8;

private:
    static void Publish(TPublisher<TMarksCallout>& p);
    int length_ = 8;
};

// The small colour square beside a mark's text.
class TSeriesMarksSymbol : public TTeeCustomShape {
    MG_CLASS(TSeriesMarksSymbol, TTeeCustomShape)

    explicit TSeriesMarksSymbol(TCustomTeePanel* chart = nullptr);
    [[nodiscard]] bool ShouldDraw() const { return Visible() && !Transparent(); }

protected:
    // Size 1.
    void InitShadow(TTeeShadow* shadow) override;

private:
    static void Publish(TPublisher<TSeriesMarksSymbol>& p);
};
