// The point marker of a series: a small figure (square, circle, triangle,
// cross ...) drawn at each value of line, point and area series, in 2D or
// as a solid in 3D, with optional shadow, gradient and transparency.
//
// Ownership: the pointer owns its brush, pen, gradient and shadow; the
// series is not owned.
#pragma once

#include <memory>

#include "chart/engine/TeeCustomShape.h"

class TChartSeries;

enum TSeriesPointerStyle {
    psRectangle,
    psCircle,
    psTriangle,
    psDownTriangle,
    psCross,
    psDiagCross,
    psStar,
    psDiamond,
    psSmallDot,
    psNothing,
    psLeftTriangle,
    psRightTriangle,
    psHexagon
};
const TTypeInfo& EnumTypeInfo(TSeriesPointerStyle);

class TSeriesPointer : public TTeeCustomShapeBrushPen {
    MG_CLASS(TSeriesPointer, TTeeCustomShapeBrushPen)

    TSeriesPointer() : TSeriesPointer(nullptr) {}
    explicit TSeriesPointer(TChartSeries* series);
    ~TSeriesPointer() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] TChartSeries* ParentSeries() const { return series_; }

    [[nodiscard]] bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { Store(dark3D_, value); }
    [[nodiscard]] bool Draw3D() const { return draw3D_; }
    void SetDraw3D(bool value) { Store(draw3D_, value); }
    [[nodiscard]] TTeeGradient* Gradient() const { return gradient_.get(); }
    void SetGradient(TCustomTeeGradient* value) { gradient_->Assign(value); }
    [[nodiscard]] int HorizSize() const { return horizSize_; }
    // Below 1: ChartException.
    void SetHorizSize(int value);
    [[nodiscard]] int VertSize() const { return vertSize_; }
    void SetVertSize(int value);
    void SetSize(int value);
    [[nodiscard]] int GetSize() const { return std::max(horizSize_, vertSize_); }
    [[nodiscard]] bool InflateMargins() const { return inflateMargins_; }
    void SetInflateMargins(bool value) { Store(inflateMargins_, value); }
    [[nodiscard]] TTeeShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TTeeShadow* value) { shadow_->Assign(value); }
    [[nodiscard]] TSeriesPointerStyle Style() const { return style_; }
    void SetStyle(TSeriesPointerStyle value) { Store(style_, value); }
    [[nodiscard]] TTeeTransparency Transparency() const { return transparency_; }
    void SetTransparency(TTeeTransparency value) { Store(transparency_, value); }
    // The brush colour.
    [[nodiscard]] TColor Color() const;
    void SetColor(TColor value);
    // Without repainting, for series kinds and galleries.
    void ChangeHorizSize(int value) { horizSize_ = value; }
    void ChangeVertSize(int value) { vertSize_ = value; }
    void ChangeStyle(TSeriesPointerStyle value) { style_ = value; }
    void Change3D(bool value) { draw3D_ = value; }
    // Callouts keep their gradient's own end colour.
    bool KeepGradientEndColor = false;

    [[nodiscard]] int GetStartZ() const;
    [[nodiscard]] int GetMiddleZ() const;
    [[nodiscard]] int GetEndZ() const;
    void CalcHorizMargins(int& left, int& right) const;
    void CalcVerticalMargins(int& top, int& bottom) const;

    void PrepareCanvas(TCanvas3D* canvas, TColor color);
    void Prepare();
    void Draw(const TPoint& p) { Draw(p.x, p.y); }
    void Draw(int x, int y);
    void Draw(int x, int y, TColor color, TSeriesPointerStyle style);
    // The figure with the canvas pen and brush already prepared.
    void DrawPointer(TCanvas3D* canvas, bool is3D, int x, int y, int h, int v, TColor color, TSeriesPointerStyle style);

private:
    static void Publish(TPublisher<TSeriesPointer>& p);
    void DrawShadow(TCanvas3D* canvas, const TRect& r, int x, int y, int v, TSeriesPointerStyle style);
    void DrawGradient(TCanvas3D* canvas, bool is3D, TRect r, int x, int y, int v, TColor color,
                      TSeriesPointerStyle style);

    TChartSeries* series_;
    bool dark3D_ = true;
    bool draw3D_ = true;
    std::unique_ptr<TTeeGradient> gradient_;
    int horizSize_ = 4;
    bool inflateMargins_ = true;
    std::unique_ptr<TTeeShadow> shadow_;
    TSeriesPointerStyle style_ = psRectangle;
    TTeeTransparency transparency_ = 0;
    int vertSize_ = 4;
};
