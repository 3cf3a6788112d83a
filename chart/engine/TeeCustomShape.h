// The framed boxes of the chart: titles, legend, walls, axis titles, marks
// and several tools derive from the shape. A shape keeps its brush, pen,
// colour, bevel, corner rounding, shadow, gradient, picture, transparency,
// font and text format with its own bounds, and draws itself (also rotated
// and at a depth) onto the canvas of the panel that owns it. The text inside
// is the derived classes' business.
//
// Ownership: a shape owns its brush, pen, font, shadow, gradient and
// picture; the panel is not owned.
#pragma once

#include <array>
#include <memory>

#include "chart/engine/TeCanvas.h"
#include "platform/classes/Persistent.h"
#include "platform/gdi/WinTypes.h"
#include "platform/vcl/Panel.h"

class TBackImage;
class TCustomTeePanel;
class TFiler;
class TPicture;
class TReader;

enum TChartObjectShapeStyle { fosRectangle, fosRoundRectangle, fosEllipse };
const TTypeInfo& EnumTypeInfo(TChartObjectShapeStyle);
enum TTextFormat { ttfNormal, ttfHtml };
const TTypeInfo& EnumTypeInfo(TTextFormat);

// The corners of `rect` rotated by `angle` degrees about its centre: left
// top, right top, right bottom, left bottom.
[[nodiscard]] std::array<TPoint, 4> RectToFourPoints(const TRect& rect, int angle);

// Brush, pen and visibility, and the panel they repaint.
class TTeeCustomShapeBrushPen : public TPersistent {
    MG_CLASS(TTeeCustomShapeBrushPen, TPersistent)

    TTeeCustomShapeBrushPen();
    ~TTeeCustomShapeBrushPen() override;
    void Assign(TPersistent* source) override;

    virtual void SetParent(TCustomTeePanel* value) { parentChart_ = value; }
    [[nodiscard]] TCustomTeePanel* ParentChart() const { return parentChart_; }

    [[nodiscard]] TChartBrush* Brush() const { return brush_.get(); }
    void SetBrush(TChartBrush* value);
    [[nodiscard]] TChartPen* Pen() const { return pen_.get(); }
    void SetPen(TChartPen* value);
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // Invalidates the panel, when there is one.
    void Repaint();
    void CanvasChanged(TObject* sender);

protected:
    // Stores a differing value and repaints.
    template <class T>
    void Store(T& field, T value)
    {
        if (field != value) {
            field = value;
            Repaint();
        }
    }

private:
    static void Publish(TPublisher<TTeeCustomShapeBrushPen>& p);

    std::unique_ptr<TChartBrush> brush_;
    TCustomTeePanel* parentChart_ = nullptr;
    std::unique_ptr<TChartPen> pen_;
    bool visible_ = true;
};

class TTeeCustomShape : public TTeeCustomShapeBrushPen {
    MG_CLASS(TTeeCustomShape, TTeeCustomShapeBrushPen)

    TTeeCustomShape() : TTeeCustomShape(nullptr) {}
    explicit TTeeCustomShape(TCustomTeePanel* owner);
    ~TTeeCustomShape() override;
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    // The shape over ShapeBounds, unrotated, at the front.
    void Draw();
    void DrawRectRotated(const TRect& rect, int angle = 0, int z = 0);
    virtual void DrawRectRotated(TCustomTeePanel* panel, const TRect& rect, int angle, int z);

    [[nodiscard]] TBevelCut Bevel() const { return bevel_; }
    void SetBevel(TBevelCut value) { Store(bevel_, value); }
    [[nodiscard]] int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value) { Store(bevelWidth_, value); }
    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor value) { Store(color_, value); }
    [[nodiscard]] TTeeFont* Font() const { return font_.get(); }
    void SetFont(TTeeFont* value);
    [[nodiscard]] int RoundSize() const { return roundSize_; }
    void SetRoundSize(int value) { Store(roundSize_, value); }
    // Nil after SetShadow(nullptr).
    [[nodiscard]] TTeeShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TTeeShadow* value);
    [[nodiscard]] TChartObjectShapeStyle ShapeStyle() const { return shapeStyle_; }
    void SetShapeStyle(TChartObjectShapeStyle value) { Store(shapeStyle_, value); }
    [[nodiscard]] TTextFormat TextFormat() const { return textFormat_; }
    void SetTextFormat(TTextFormat value) { Store(textFormat_, value); }
    [[nodiscard]] bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { Store(transparent_, value); }
    [[nodiscard]] bool DefaultTransparent() const { return defaultTransparent_; }
    [[nodiscard]] bool IsTransparentStored() const { return transparent_ != defaultTransparent_; }
    [[nodiscard]] TTeeTransparency Transparency() const { return transparency_; }
    void SetTransparency(TTeeTransparency value) { Store(transparency_, value); }
    // Created on first read.
    [[nodiscard]] TTeeGradient* Gradient();
    [[nodiscard]] TTeeGradient* GradientIfAny() const { return gradient_.get(); }
    void SetGradient(TCustomTeeGradient* value);
    // Created on first read.
    [[nodiscard]] TBackImage* Picture();
    [[nodiscard]] TBackImage* PictureIfAny() const { return picture_.get(); }
    void SetPicture(TPicture* value);
    // The shadow's colour and size, for old streams.
    [[nodiscard]] TColor ShadowColor() const;
    void SetShadowColor(TColor value);
    [[nodiscard]] int ShadowSize() const;
    void SetShadowSize(int value);

    TRect ShapeBounds{};
    // Inclusive pixel counts of ShapeBounds.
    [[nodiscard]] int Width() const { return ShapeBounds.right - ShapeBounds.left + 1; }
    void SetWidth(int value) { ShapeBounds.right = ShapeBounds.left + value - 1; }
    [[nodiscard]] int Height() const { return ShapeBounds.bottom - ShapeBounds.top + 1; }
    void SetHeight(int value) { ShapeBounds.bottom = ShapeBounds.top + value - 1; }

protected:
    // Black, size 3.
    virtual void InitShadow(TTeeShadow* shadow);
    // The gradient Gradient() makes on first read; shapes with other
    // gradient defaults make their own kind.
    [[nodiscard]] virtual std::unique_ptr<TTeeGradient> NewGradient();
    // Derived classes that are transparent unless told otherwise.
    void InitTransparent(bool value)
    {
        transparent_ = value;
        defaultTransparent_ = value;
    }

private:
    void DrawShadow(TCanvas3D* canvas, const TRect& rect, int angle, int z);
    void DrawOutline(TCanvas3D* canvas, const TRect& rect, int angle, int z);
    void DrawGradient(TCanvas3D* canvas, const TRect& rect, int angle, int z);
    void ReadShadowColor(TReader& reader);

    TBevelCut bevel_ = bvNone;
    int bevelWidth_ = 2;
    TColor color_ = clWhite;
    std::unique_ptr<TTeeFont> font_;
    int roundSize_ = 16;
    std::unique_ptr<TTeeShadow> shadow_;
    TChartObjectShapeStyle shapeStyle_ = fosRectangle;
    TTextFormat textFormat_ = ttfNormal;
    bool transparent_ = false;
    bool defaultTransparent_ = false;
    std::unique_ptr<TTeeGradient> gradient_;
    std::unique_ptr<TBackImage> picture_;
    TTeeTransparency transparency_ = 0;
};

// The shape with the common properties published.
class TTeeShape : public TTeeCustomShape {
    MG_CLASS(TTeeShape, TTeeCustomShape)
    using TTeeCustomShape::TTeeCustomShape;

private:
    static void Publish(TPublisher<TTeeShape>& p);
};
