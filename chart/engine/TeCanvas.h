// The chart drawing surface: everything a chart element needs to paint.
//
// Every chart picture (panels, walls, axes, series, marks, legend) is drawn
// through the abstract canvas TTeeCanvas, extended for depth by TCanvas3D;
// the one concrete surface is TTeeCanvas3D, which projects chart space
// (x, y and a depth z, 0 at the front) onto a TCanvas, optionally through an
// off-screen bitmap. Around it live the style objects the chart elements own
// (pens, brushes, the 3D view options, shadows, gradients, fonts, pictures
// with filters) and the pixel routines they use (blending, blurring,
// smoothing).
//
// Conventions: coordinates are integer device pixels; angles are degrees,
// counter-clockwise, 0 pointing right (Donut and Pie3D take radians);
// colours are TColor values, with clNone (0x1FFFFFFF) meaning "no colour"
// and clDefault (0x20000000) "the default colour". Every rounding rounds
// halves to even and every float-to-integer conversion saturates (NaN gives
// 0), so drawing code never raises. Style objects call their change
// notification after a setter changed a value; Assign copies without it.
//
// Contents
//   1. Globals, small types and geometry functions
//   2. Pens, brushes and the 3D view options
//   3. Shadows and gradients
//   4. Chart fonts, blending and small helpers
//   5. The canvas interface (TTeeCanvas, TCanvas3D)
//   6. The GDI 3D canvas (TTeeCanvas3D)
//   7. Clipping functions
//   8. Picture filters and chart pictures
//   9. Bitmap smoothing
//  10. Colour button, flat combo box and the colour dialog
//  11. Unit start-up
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/classes/Collection.h"
#include "platform/classes/Color.h"
#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/classes/Interface.h"
#include "platform/classes/Persistent.h"
#include "platform/gdi/WinTypes.h"
#include "platform/rtl/DynLib.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"

class TBitmap;
class TCanvas;
class TPropInfo;
class TReader;
class TStringList;
class TWriter;
class TFiler;
class TGraphic;
class TTeeCanvas;
class TCanvas3D;
class TTeeCanvas3D;
class TTeePicture;
class TTeeBlend;
class TTeeFont;

using TRect = RECT;
using TPoint = POINT;

// ===== 1. Globals, small types and geometry functions =====================

// A point of chart space: z is the depth, 0 at the front.
struct TPoint3D {
    int x = 0;
    int y = 0;
    int z = 0;
};

using TPointArray = std::vector<TPoint>;

// Degrees to radians.
inline constexpr double TeePiStep = 0.017453292519943295;
inline constexpr TRect TeeZeroRect{0, 0, 0, 0};
inline constexpr int DarkerColorQuantity = 128;
inline constexpr int DarkColorQuantity = 64;
inline constexpr int TeeDefaultConePercent = 0;
// Sides of the cylinders and cones the canvas draws (3 .. 64); the slanted
// cube bar draws a four-sided cylinder by setting it for one call.
extern int TeeNumCylinderSides;

// A styled pen of width 1 becomes width 0 when set; off by default.
extern bool TeeCheckPenWidth;
// The platform is of the NT family (wide and capped pens, alpha blending).
extern bool IsWindowsNT;
// Rotated labels ask for antialiased glyphs when set; off by default so that
// output is the same everywhere.
extern bool TeeFontAntiAlias;
// The default chart font, fixed at start-up from the texts of Teeconst.
extern int GetDefaultFontSize;
extern AnsiString GetDefaultFontName;
// The DC colour functions of the drawing layer, looked up at start-up;
// nullptr when the platform lacks them (callers then make brushes and pens).
using TTeeSetDCColor = COLORREF (*)(HDC dc, COLORREF color);
extern TTeeSetDCColor TeeSetDCBrushColor;
extern TTeeSetDCColor TeeSetDCPenColor;

[[nodiscard]] inline TPoint TeePoint(int x, int y)
{
    return TPoint{x, y};
}
[[nodiscard]] inline TRect TeeRect(int left, int top, int right, int bottom)
{
    return TRect{left, top, right, bottom};
}
[[nodiscard]] inline TPoint3D Point3D(int x, int y, int z)
{
    return TPoint3D{x, y, z};
}

// Edges count as inside.
[[nodiscard]] bool PointInRect(const TRect& rect, int x, int y);
[[nodiscard]] bool PointInRect(const TRect& rect, const TPoint& point);
void RectSize(const TRect& rect, int& width, int& height);
// Halves truncate toward zero.
void RectCenter(const TRect& rect, int& x, int& y);
// Left <= right and top <= bottom.
[[nodiscard]] TRect OrientRectangle(const TRect& rect);
// True when the three points turn the back-face way (negative cross product).
[[nodiscard]] bool TeeCull(const TPoint& p0, const TPoint& p1, const TPoint& p2);
[[nodiscard]] bool TeeCull(std::span<const TPoint> points);
// The smallest and largest x and y; TeeZeroRect for no points.
[[nodiscard]] TRect PolygonBounds(std::span<const TPoint> points);
// Every point of `inner` inside `outer` (crossing test); true for no points.
[[nodiscard]] bool PolygonInPolygon(std::span<const TPoint> inner, std::span<const TPoint> outer);
void TeeSetBitmapSize(TBitmap* bitmap, int width, int height);
// Blue, green, red bytes of a colour's RGB.
struct TRGB {
    BYTE Blue = 0;
    BYTE Green = 0;
    BYTE Red = 0;
};
[[nodiscard]] TRGB RGBValue(TColor color);

// Each component less `quantity` when above it, else 0.
[[nodiscard]] TColor ApplyDark(TColor color, int quantity);
// Each component plus `quantity` while below 256, else 255.
[[nodiscard]] TColor ApplyBright(TColor color, int quantity);

void SwapDouble(double& a, double& b);
void SwapInteger(int& a, int& b);
[[nodiscard]] double TeeDistance(double x, double y);
// The point `distance` pixels from `to` back toward `from`.
[[nodiscard]] TPoint PointAtDistance(const TPoint& from, const TPoint& to, int distance);

// ===== 2. Pens, brushes and the 3D view options ============================

enum TPenEndStyle { esRound, esSquare, esFlat };
const TTypeInfo& EnumTypeInfo(TPenEndStyle);

// The pen of a chart element: a TPen with visibility, end caps and small dots.
class TChartPen : public TPen {
    MG_CLASS(TChartPen, TPen)

    TChartPen() = default;
    explicit TChartPen(const TNotifyEvent& onChange);

    void Assign(TPersistent* source) override;

    [[nodiscard]] TPenEndStyle EndStyle() const { return endStyle_; }
    void SetEndStyle(TPenEndStyle value) { Set(endStyle_, value); }
    [[nodiscard]] bool SmallDots() const { return smallDots_; }
    void SetSmallDots(bool value) { Set(smallDots_, value); }
    [[nodiscard]] int SmallSpace() const { return smallSpace_; }
    void SetSmallSpace(int value) { Set(smallSpace_, value); }
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value) { Set(visible_, value); }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    [[nodiscard]] bool IsEndStored() const { return endStyle_ != defaultEnd_; }
    [[nodiscard]] bool IsVisibleStored() const { return visible_ != defaultVisible_; }

protected:
    static void Publish(TPublisher<TChartPen>& p);
    friend void MgPublish<TChartPen>(TClassTables&);

    TPenEndStyle defaultEnd_ = esRound;
    bool defaultVisible_ = true;

private:
    // Stores a differing value and tells the owner.
    template <class T>
    void Set(T& field, T value)
    {
        if (field != value) {
            field = value;
            Changed();
        }
    }

    TPenEndStyle endStyle_ = esRound;
    bool smallDots_ = false;
    int smallSpace_ = 0;
    bool visible_ = true;
};

// Hidden until shown; its Visible is written only while true.
class TChartHiddenPen : public TChartPen {
    MG_CLASS(TChartHiddenPen, TChartPen)
    TChartHiddenPen() : TChartHiddenPen(TNotifyEvent()) {}
    explicit TChartHiddenPen(const TNotifyEvent& onChange);
};

// Grey (0x808080) and dotted: the grid pen.
class TDottedGrayPen : public TChartPen {
    MG_CLASS(TDottedGrayPen, TChartPen)
    TDottedGrayPen() : TDottedGrayPen(TNotifyEvent()) {}
    explicit TDottedGrayPen(const TNotifyEvent& onChange);

private:
    static void Publish(TPublisher<TDottedGrayPen>& p);
};

class TDarkGrayPen : public TChartPen {
    MG_CLASS(TDarkGrayPen, TChartPen)
    TDarkGrayPen() : TDarkGrayPen(TNotifyEvent()) {}
    explicit TDarkGrayPen(const TNotifyEvent& onChange);

private:
    static void Publish(TPublisher<TDarkGrayPen>& p);
};

// White; its Visible is always written.
class TWhitePen : public TChartPen {
    MG_CLASS(TWhitePen, TChartPen)
    TWhitePen() : TWhitePen(TNotifyEvent()) {}
    explicit TWhitePen(const TNotifyEvent& onChange);

private:
    static void Publish(TPublisher<TWhitePen>& p);
};

// The fill of a chart element. Colour starts clDefault; BackColor (clNone:
// transparent hatch background) and an optional picture (owned).
class TChartBrush : public TBrush {
    MG_CLASS(TChartBrush, TBrush)

    TChartBrush() : TChartBrush(TNotifyEvent()) {}
    explicit TChartBrush(const TNotifyEvent& onChange);
    ~TChartBrush() override;

    void Assign(TPersistent* source) override;

    [[nodiscard]] TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color);
    // Created on first use.
    [[nodiscard]] TTeePicture* Image();
    [[nodiscard]] TTeePicture* ImageIfAny() const { return image_.get(); }
    // nullptr frees the picture; anything else is copied into it.
    void SetImage(TPicture* picture);
    // Style bsClear and no picture.
    void Clear();

private:
    static void Publish(TPublisher<TChartBrush>& p);
    void ImageChanged(TObject* sender);

    TColor backColor_ = clNone;
    std::unique_ptr<TTeePicture> image_;
};

// The 3D view settings of a chart panel, read by the 3D canvas.
class TView3DOptions : public TPersistent {
    MG_CLASS(TView3DOptions, TPersistent)

    // `parent` is the chart panel (not owned); Repaint invalidates it through
    // OnRepaint, which the panel binds to its own Invalidate.
    explicit TView3DOptions(TComponent* parent = nullptr);

    void Assign(TPersistent* source) override;

    [[nodiscard]] TComponent* Parent() const { return parent_; }
    [[nodiscard]] int Elevation() const;
    void SetElevation(double value);
    void SetElevationInteger(int value) { SetElevation(value); }
    [[nodiscard]] int FontZoom() const { return fontZoom_; }
    void SetFontZoom(int value);
    [[nodiscard]] int HorizOffset() const { return horizOffset_; }
    void SetHorizOffset(int value);
    [[nodiscard]] bool Orthogonal() const { return orthogonal_; }
    void SetOrthogonal(bool value);
    [[nodiscard]] int OrthoAngle() const { return orthoAngle_; }
    void SetOrthoAngle(int value);
    [[nodiscard]] int Perspective() const { return perspective_; }
    void SetPerspective(int value);
    [[nodiscard]] int Rotation() const;
    // The angles unrounded (the rotate tool turns by fractions of a degree).
    [[nodiscard]] double RotationAngle() const { return rotation_; }
    [[nodiscard]] double ElevationAngle() const { return elevation_; }
    void SetRotation(double value);
    void SetRotationInteger(int value) { SetRotation(value); }
    [[nodiscard]] int Tilt() const { return tilt_; }
    void SetTilt(int value);
    [[nodiscard]] int VertOffset() const { return vertOffset_; }
    void SetVertOffset(int value);
    [[nodiscard]] int Zoom() const;
    void SetZoom(double value);
    void SetZoomInteger(int value) { SetZoom(value); }
    [[nodiscard]] bool ZoomText() const { return zoomText_; }
    void SetZoomText(bool value);

    // 1.0 unless orthogonal; else tan of OrthoAngle folded into 0..90.
    [[nodiscard]] double CalcOrthoRatio() const;
    void Repaint();

    TDelegate<void(bool horizontal)> OnScrolled;
    TDelegate<void(int oldZoom)> OnChangedZoom;
    TNotifyEvent OnRepaint;

private:
    static void Publish(TPublisher<TView3DOptions>& p);
    void SetIntegerProperty(int& field, int value);
    void SetBooleanProperty(bool& field, bool value);

    double elevation_ = 345.0;
    int fontZoom_ = 100;
    int horizOffset_ = 0;
    bool orthogonal_ = true;
    int orthoAngle_ = 45;
    int perspective_ = 100;
    double rotation_ = 345.0;
    int tilt_ = 0;
    int vertOffset_ = 0;
    double zoom_ = 100.0;
    bool zoomText_ = true;
    TComponent* parent_;
};

// A GDI pen of width 1 in `color` with dots `space` pixels apart (an
// alternate-pixel pen when space < 1). The caller owns it.
[[nodiscard]] HPEN TeeCreatePenSmallDots(TColor color, int space);
// Makes `pen` draw as the chart pen in `color` on `dc`: small dots, or
// geometric pens with end caps for widths of 2 or more.
void TeeSetTeePen(TPen* pen, TChartPen* chartPen, TColor color, HDC dc);

// ===== 3. Shadows and gradients =============================================

enum TGradientDirection {
    gdTopBottom,
    gdBottomTop,
    gdLeftRight,
    gdRightLeft,
    gdFromCenter,
    gdFromTopLeft,
    gdFromBottomLeft,
    gdRadial,
    gdDiagonalUp,
    gdDiagonalDown
};
const TTypeInfo& EnumTypeInfo(TGradientDirection);

// Percent 0..100.
using TTeeTransparency = int;

// The drop shadow of a box, ellipse or polygon: hard, stepped or soft.
class TTeeShadow : public TPersistent {
    MG_CLASS(TTeeShadow, TPersistent)

    TTeeShadow() : TTeeShadow(TNotifyEvent()) {}
    explicit TTeeShadow(const TNotifyEvent& onChange);

    void Assign(TPersistent* source) override;
    // The owner's defaults: colour and both sizes, without notification.
    void InitValues(TColor color, int size);

    [[nodiscard]] bool Clip() const { return clip_; }
    void SetClip(bool value) { Set(clip_, value); }
    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor value) { Set(color_, value); }
    [[nodiscard]] int HorizSize() const { return horizSize_; }
    void SetHorizSize(int value) { Set(horizSize_, value); }
    [[nodiscard]] int VertSize() const { return vertSize_; }
    void SetVertSize(int value) { Set(vertSize_, value); }
    [[nodiscard]] bool Smooth() const { return smooth_; }
    void SetSmooth(bool value) { Set(smooth_, value); }
    [[nodiscard]] int SmoothBlur() const { return smoothBlur_; }
    void SetSmoothBlur(int value) { Set(smoothBlur_, value); }
    [[nodiscard]] TTeeTransparency Transparency() const { return transparency_; }
    void SetTransparency(TTeeTransparency value) { Set(transparency_, value); }
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value) { Set(visible_, value); }
    // The larger of the two sizes; writing sets both.
    [[nodiscard]] int Size() const;
    void SetSize(int value);
    // Set by the owner for shapes with rounded corners: blur the whole area.
    bool FullSmooth = false;

    void Draw(TCanvas3D* canvas, const TRect& rect);
    void Draw(TCanvas3D* canvas, const TRect& rect, int z, int roundSize);
    void Draw(TCanvas3D* canvas, std::span<const TPoint> points);
    void DrawEllipse(TCanvas3D* canvas, const TRect& rect, int z);

    // Steps of drawing, public for the text painter.
    [[nodiscard]] bool PrepareCanvas(TCanvas3D* canvas, const TRect& rect, int z);
    void FinishBlending(TCanvas3D* canvas);
    [[nodiscard]] bool ValidCanvas(TCanvas3D* canvas) const;

private:
    static void Publish(TPublisher<TTeeShadow>& p);
    void DrawSmooth(TCanvas3D* canvas, const TRect& rect, bool isEllipse, bool isPolygon, int roundSize,
                    std::span<const TPoint> points);
    void Changed();
    // Stores a differing value and tells the owner.
    template <class T>
    void Set(T& field, T value)
    {
        if (field != value) {
            field = value;
            Changed();
        }
    }

    bool clip_ = false;
    TColor color_ = 0xC0C0C0;
    int horizSize_ = 0;
    bool smooth_ = true;
    int smoothBlur_ = 0;
    TTeeTransparency transparency_ = 0;
    int vertSize_ = 0;
    bool visible_ = true;
    TNotifyEvent onChange_;
    TTeeBlend* blend_ = nullptr;
    TColor defaultColor_ = 0xC0C0C0;
    int defaultSize_ = 0;
    bool defaultVisible_ = true;
};

// The soft shadow: a separable blur of `bitmap` multiplied onto `back` at
// (left, top) (or written into `bitmap` without a back).
void TeeShadowSmooth(TBitmap* bitmap, TBitmap* back, int left, int top, int width, int height, int radiusX, int radiusY,
                     double blur, bool whole, TCanvas3D* canvas, bool clip);
// Switches the bitmap to 24 bits a pixel and gives the address of every row.
void TeeCalcLines(std::vector<BYTE*>& lines, TBitmap* bitmap);

class TSubGradient;

// A colour ramp fill: linear in ten directions, radial, or rotated.
class TCustomTeeGradient : public TPersistent {
    MG_CLASS(TCustomTeeGradient, TPersistent)

    TCustomTeeGradient() : TCustomTeeGradient(TNotifyEvent()) {}
    explicit TCustomTeeGradient(const TNotifyEvent& onChange);
    ~TCustomTeeGradient() override;

    void Assign(TPersistent* source) override;

    [[nodiscard]] int Angle() const { return angle_; }
    void SetAngle(int value) { Set(angle_, value); }
    [[nodiscard]] int Balance() const { return balance_; }
    void SetBalance(int value) { Set(balance_, value); }
    [[nodiscard]] TGradientDirection Direction() const { return direction_; }
    void SetDirection(TGradientDirection value) { Set(direction_, value); }
    [[nodiscard]] TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor value) { Set(endColor_, value); }
    // clNone while no middle colour is in use.
    [[nodiscard]] TColor MidColor() const { return useMiddle_ ? midColor_ : clNone; }
    void SetMidColor(TColor value);
    void UseMiddleColor();
    [[nodiscard]] bool UsesMiddleColor() const { return useMiddle_; }
    [[nodiscard]] int RadialX() const { return radialX_; }
    void SetRadialX(int value) { Set(radialX_, value); }
    [[nodiscard]] int RadialY() const { return radialY_; }
    void SetRadialY(int value) { Set(radialY_, value); }
    [[nodiscard]] TColor StartColor() const { return startColor_; }
    void SetStartColor(TColor value) { Set(startColor_, value); }
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value) { Set(visible_, value); }
    // Created on first read (transparency 50).
    [[nodiscard]] TSubGradient* SubGradient();
    [[nodiscard]] TSubGradient* SubGradientIfAny() const { return sub_.get(); }
    void SetSubGradient(TSubGradient* value);

    void Draw(TTeeCanvas* canvas, const TRect& rect, int roundRectSize = 0);
    void Draw(TCanvas3D* canvas, TPointArray& points, int z, bool is3D);
    void Draw(TTeeCanvas* canvas, const TPoint* fourPoints);
    void Draw(TCanvas3D* canvas, const TPoint* fourPoints, int z);
    void DrawRadial(TTeeCanvas* canvas, const TRect& rect);
    void DrawRotated(TTeeCanvas* canvas, const TRect& rect);
    void DrawSubGradient(TTeeCanvas* canvas, const TRect& rect, int roundRectSize);

protected:
    static void Publish(TPublisher<TCustomTeeGradient>& p);
    friend void MgPublish<TCustomTeeGradient>(TClassTables&);
    void Changed();
    // Stores a differing value and tells the owner.
    template <class T>
    void Set(T& field, T value)
    {
        if (field != value) {
            field = value;
            Changed();
        }
    }

    TNotifyEvent onChange_;

private:
    int angle_ = 0;
    int balance_ = 50;
    TGradientDirection direction_ = gdTopBottom;
    TColor endColor_ = 0x00FFFF;
    TColor midColor_ = clNone;
    int radialX_ = 0;
    int radialY_ = 0;
    TColor startColor_ = 0xFFFFFF;
    std::unique_ptr<TSubGradient> sub_;
    bool visible_ = false;
    bool useMiddle_ = false;
};

// The published gradient of panels, walls, legends and marks.
class TTeeGradient : public TCustomTeeGradient {
    MG_CLASS(TTeeGradient, TCustomTeeGradient)
    TTeeGradient() : TTeeGradient(TNotifyEvent()) {}
    explicit TTeeGradient(const TNotifyEvent& onChange) : TCustomTeeGradient(onChange) {}

private:
    static void Publish(TPublisher<TTeeGradient>& p);
};

// A second, semi-transparent gradient laid over the first.
class TSubGradient : public TCustomTeeGradient {
    MG_CLASS(TSubGradient, TCustomTeeGradient)
    TSubGradient() : TSubGradient(TNotifyEvent()) {}
    explicit TSubGradient(const TNotifyEvent& onChange) : TCustomTeeGradient(onChange) {}

    void Assign(TPersistent* source) override;
    [[nodiscard]] TTeeTransparency Transparency() const { return transparency_; }
    void SetTransparency(TTeeTransparency value) { Set(transparency_, value); }

private:
    static void Publish(TPublisher<TSubGradient>& p);
    TTeeTransparency transparency_ = 50;
};

// The gradient of letters; Outline fills the widened outline path instead.
class TTeeFontGradient : public TTeeGradient {
    MG_CLASS(TTeeFontGradient, TTeeGradient)
    TTeeFontGradient() : TTeeFontGradient(TNotifyEvent()) {}
    explicit TTeeFontGradient(const TNotifyEvent& onChange) : TTeeGradient(onChange) {}

    void Assign(TPersistent* source) override;
    [[nodiscard]] bool Outline() const { return outline_; }
    void SetOutline(bool value) { Set(outline_, value); }

private:
    static void Publish(TPublisher<TTeeFontGradient>& p);
    bool outline_ = false;
};

// Rotates a painted gradient bitmap by the gradient's Angle; nothing installs
// one, and without it a rotated gradient paints unrotated.
using TTeeGradientRotate = void (*)(TCustomTeeGradient* gradient, TBitmap* bitmap);
extern TTeeGradientRotate TeeGradientRotate;

// ===== 4. Chart fonts, blending and small helpers ===========================

// A font with optional outline, gradient, picture fill and shadow (each made
// on first read and owned) and extra spacing between characters.
class TTeeFont : public TFont {
    MG_CLASS(TTeeFont, TFont)

    TTeeFont() : TTeeFont(TNotifyEvent()) {}
    explicit TTeeFont(const TNotifyEvent& onChange);
    ~TTeeFont() override;

    void Assign(TPersistent* source) override;

    [[nodiscard]] TTeeFontGradient* Gradient();
    void SetGradient(TTeeFontGradient* value);
    [[nodiscard]] TChartHiddenPen* OutLine();
    void SetOutLine(TChartHiddenPen* value);
    [[nodiscard]] TTeePicture* Picture();
    void SetPicture(TTeePicture* value);
    [[nodiscard]] TTeeShadow* Shadow();
    void SetShadow(TTeeShadow* value);
    [[nodiscard]] int InterCharSize() const { return interCharSize_; }
    void SetInterCharSize(int value) { Set(interCharSize_, value); }
    // The owner's colour and style, which are then not streamed.
    void InitColorAndStyle(TColor color, TFontStyles style);

    // The sub-objects without creating them.
    [[nodiscard]] TTeeFontGradient* GradientIfAny() const { return gradient_.get(); }
    [[nodiscard]] TChartHiddenPen* OutLineIfAny() const { return outline_.get(); }
    [[nodiscard]] TTeePicture* PictureIfAny() const { return picture_.get(); }
    [[nodiscard]] TTeeShadow* ShadowIfAny() const { return shadow_.get(); }

    // The canvas that last assigned this font (not owned).
    TTeeCanvas* Canvas = nullptr;

private:
    static void Publish(TPublisher<TTeeFont>& p);
    void SubChanged(TObject* sender);
    // Makers of the parts, with the font's change notification.
    std::unique_ptr<TTeeFontGradient> NewGradient();
    std::unique_ptr<TChartHiddenPen> NewOutLine();
    std::unique_ptr<TTeeShadow> NewShadow();
    // Stores a differing value and tells the owner.
    template <class T>
    void Set(T& field, T value)
    {
        if (field != value) {
            field = value;
            Changed();
        }
    }

    std::unique_ptr<TTeeFontGradient> gradient_;
    int interCharSize_ = 0;
    std::unique_ptr<TChartHiddenPen> outline_;
    std::unique_ptr<TTeePicture> picture_;
    std::unique_ptr<TTeeShadow> shadow_;
    TColor defaultColor_ = clBlack;
    TFontStyles defaultStyle_;
};

// Puts `bitmap` onto `back` at `point`, `percent` transparent (0: the bitmap
// alone, 100: the back alone).
void TeeBlendBitmaps(double percent, TBitmap* bitmap, TBitmap* back, const TPoint& point);

// One transparent drawing: the background under the rectangle is saved when
// the blend opens and brought back over the new drawing when it ends.
class TTeeBlend : public TObject {
    MG_CLASS(TTeeBlend, TObject)

    TTeeBlend(TTeeCanvas* canvas, const TRect& rect);
    ~TTeeBlend() override;

    void SetRectangle(const TRect& rect);
    void DoBlend(TTeeTransparency transparency);
    [[nodiscard]] const TRect& Rectangle() const { return rect_; }
    [[nodiscard]] bool Valid() const { return valid_; }
    // The background saved when the blend opened (nullptr when none).
    [[nodiscard]] TBitmap* Bitmap() const { return saved_.get(); }

private:
    std::unique_ptr<TBitmap> saved_;
    TTeeCanvas* canvas_;
    TRect rect_{};
    bool valid_ = false;
};

// Three doubles with change notification.
class TFloatXYZ : public TPersistent {
    MG_CLASS(TFloatXYZ, TPersistent)

    TFloatXYZ() = default;
    void Assign(TPersistent* source) override;
    [[nodiscard]] double X() const { return x_; }
    void SetX(double value);
    [[nodiscard]] double Y() const { return y_; }
    void SetY(double value);
    [[nodiscard]] double Z() const { return z_; }
    void SetZ(double value);
    struct TFloatPoint3D {
        double x, y, z;
    };
    [[nodiscard]] TFloatPoint3D Point() const { return {x_, y_, z_}; }

    TNotifyEvent OnChange;

private:
    static void Publish(TPublisher<TFloatXYZ>& p);
    void Set(double& field, double value);
    double x_ = 0;
    double y_ = 0;
    double z_ = 0;
};

// ===== 5. The canvas interface ==============================================

enum TCanvasBackMode { cbmNone, cbmTransparent, cbmOpaque };
enum TTeeCanvasSurfaceStyle { tcsSolid, tcsWire, tcsDot };
enum TCanvas3DPlane { cpX, cpY, cpZ };

// The points of a surface cell, asked for by Surface3D.
using TTeeCanvasCalcPoints = TDelegate<bool(int x, int z, TPoint3D& p0, TPoint3D& p1, TColor& c0, TColor& c1)>;

// The chart text-markup painter, a unit of its own that installs itself
// here: TextOut with the markup flag hands the text to it, and writes the
// text as it stands while none is installed.
using TTeeHtmlTextOut = void (*)(TTeeCanvas* canvas, int x, int y, const AnsiString& text);
extern TTeeHtmlTextOut TeeHtmlTextOut;

// The abstract 2D drawing surface of every chart element.
class TTeeCanvas : public TObject {
    MG_CLASS(TTeeCanvas, TObject)

    ~TTeeCanvas() override;

    // --- State -----------------------------------------------------------------
    // The VCL canvas drawn on (not owned); its font, pen and brush stop
    // taking the canvas lock.
    void SetCanvas(TCanvas* canvas);
    [[nodiscard]] TCanvas* ReferenceCanvas() const { return canvas_; }
    [[nodiscard]] TFont* Font() const;
    [[nodiscard]] TPen* Pen() const;
    [[nodiscard]] TBrush* Brush() const;
    // Pen, brush, font and modes back to their defaults.
    void ResetState();

    [[nodiscard]] virtual TColor GetBackColor() = 0;
    [[nodiscard]] virtual TCanvasBackMode GetBackMode() = 0;
    [[nodiscard]] virtual HDC GetHandle() = 0;
    [[nodiscard]] virtual bool GetMonochrome() = 0;
    [[nodiscard]] virtual TColor GetPixel(int x, int y) = 0;
    [[nodiscard]] virtual bool GetSupportsFullRotation() = 0;
    [[nodiscard]] virtual UINT GetTextAlign() = 0;
    [[nodiscard]] virtual bool GetUseBuffer() = 0;
    virtual void SetBackColor(TColor color) = 0;
    virtual void SetBackMode(TCanvasBackMode mode) = 0;
    virtual void SetMonochrome(bool value) = 0;
    virtual void SetPixel(int x, int y, TColor color) = 0;
    virtual void SetTextAlign(UINT align) = 0;
    virtual void SetUseBuffer(bool value) = 0;

    // --- Pens, brushes, fonts, blending -----------------------------------
    virtual void AssignVisiblePenColor(TPen* pen, TColor color);
    void AssignVisiblePen(TPen* pen) { AssignVisiblePenColor(pen, pen->Color()); }
    void AssignBrush(TChartBrush* brush, TColor color, TColor backColor);
    void AssignBrush(TChartBrush* brush, TColor color) { AssignBrush(brush, color, brush->Color()); }
    void AssignBrush(TChartBrush* brush) { AssignBrush(brush, brush->BackColor(), brush->Color()); }
    void AssignBrushColor(TChartBrush* brush, TColor color, TColor backColor);
    void AssignFont(TTeeFont* font);
    // Opens a blend over the rectangle (transparency kept AND 127); the
    // caller passes it to EndBlending, which blends and frees it.
    [[nodiscard]] virtual TTeeBlend* BeginBlending(const TRect& rect, TTeeTransparency transparency);
    virtual void EndBlending(TTeeBlend* blend);

    // --- Drawing ---------------------------------------------------------------
    virtual void Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) = 0;
    virtual void Arc(int left, int top, int right, int bottom, double startAngle, double endAngle);
    virtual void Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
                       double holePercent) = 0;
    virtual void Draw(int x, int y, TGraphic* graphic) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    void Ellipse(const TRect& rect) { Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    virtual void FillRect(const TRect& rect) = 0;
    virtual void Frame3D(TRect& rect, TColor topColor, TColor bottomColor, int width);
    virtual void LineTo(int x, int y) = 0;
    void LineTo(const TPoint& p) { LineTo(p.x, p.y); }
    virtual void MoveTo(int x, int y) = 0;
    void MoveTo(const TPoint& p) { MoveTo(p.x, p.y); }
    virtual void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    void Rectangle(const TRect& rect) { Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    void DoRectangle(const TRect& rect) { Rectangle(rect); }
    virtual void RoundRect(int left, int top, int right, int bottom, int width, int height) = 0;
    void RoundRect(const TRect& rect, int width, int height)
    {
        RoundRect(rect.left, rect.top, rect.right, rect.bottom, width, height);
    }
    virtual void StretchDraw(const TRect& rect, TGraphic* graphic) = 0;
    virtual void TextOut(int x, int y, const AnsiString& text) = 0;
    // With `markup` the text goes to the chart text-markup painter.
    void TextOut(int x, int y, const AnsiString& text, bool markup);
    [[nodiscard]] virtual int TextWidth(const AnsiString& text);
    [[nodiscard]] virtual int TextHeight(const AnsiString& text);
    [[nodiscard]] virtual int TextWidth(const WideString& text);
    [[nodiscard]] virtual int TextHeight(const WideString& text);
    [[nodiscard]] SIZE TextExtent(const WideString& text);
    [[nodiscard]] int GetFontHeight() { return TextHeight(AnsiString("W")); }

    // --- Clipping (every clip pushes the current clip; UnClipRectangle pops) --
    virtual void ClipRectangle(const TRect& rect) = 0;
    virtual void ClipRectangle(const TRect& rect, int roundSize);
    virtual void ClipEllipse(const TRect& rect, bool inverted = false);
    virtual void ClipPolygon(std::span<const TPoint> points, bool inverted = false);
    virtual void UnClipRectangle() = 0;
    // Graham scan: reduces the points to their convex outline.
    [[nodiscard]] bool ConvexHull(TPointArray& points);

    virtual void DoHorizLine(int x0, int x1, int y);
    virtual void DoVertLine(int x, int y0, int y1);
    virtual void EraseBackground(const TRect& rect) = 0;
    virtual void GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                              int balance = 50) = 0;
    virtual void Invalidate() = 0;
    virtual void Line(int x0, int y0, int x1, int y1);
    void Line(const TPoint& a, const TPoint& b) { Line(a.x, a.y, b.x, b.y); }
    virtual void Polyline(std::span<const TPoint> points) = 0;
    virtual void Polygon(std::span<const TPoint> points) = 0;
    virtual void PolygonGradient(std::span<const TPoint> points, TCustomTeeGradient* gradient);
    virtual void RotateLabel(int x, int y, const AnsiString& text, double angle) = 0;
    virtual void BeginEntity(const AnsiString&) {}
    virtual void EndEntity() {}

    // Darkens the colour and makes it the fill.
    void InternalDark(TColor color, int quantity);
    // The 2D arrow.
    void Arrow(bool filled, double shaftPercent, const TPoint& from, const TPoint& to, int headWidth, int headLength);

    // --- Fields the other parts of the engine read --------------------------
    [[nodiscard]] const TRect& Bounds() const { return bounds_; }
    [[nodiscard]] int FontZoom() const { return fontZoom_; }
    void SetFontZoom(int zoom) { fontZoom_ = zoom; }
    [[nodiscard]] TTeeFont* ChartFont() const { return chartFont_; }
    // Set while the canvas draws into a metafile for export.
    bool Metafiling = false;
    [[nodiscard]] int BlendTransparency() const { return blendTransparency_; }
    // Clips pushed and not yet popped by this canvas.
    [[nodiscard]] int ClipDepth() const { return clipDepth_; }

protected:
    TTeeCanvas() = default;
    // Pushes the DC's current clip on its clip stack, then combines `region`
    // (device coordinates; deleted here, may be nullptr) into it with `mode`.
    void AddClipRegion(HRGN region, int mode);
    void PopClip();

    TCanvas* canvas_ = nullptr;
    TRect bounds_{};
    TTeeFont* chartFont_ = nullptr;
    int fontZoom_ = 100;
    int blendTransparency_ = 0;

private:
    int clipDepth_ = 0;
};

// Offered by canvases that collect tool tips (export canvases): the marks
// tip tool hands every point's tip to it after drawing.
class ICanvasToolTips : public IInterface {
public:
    static constexpr TGUID IID{0x03EBCB55, 0xD01F, 0x4CA8, {0x8A, 0x2F, 0x48, 0xEB, 0x3B, 0xEB, 0xC5, 0xE3}};
    virtual void AddToolTip(const AnsiString& name, const AnsiString& text) = 0;

protected:
    ~ICanvasToolTips() = default;
};

// The canvas with depth.
class TCanvas3D : public TTeeCanvas, public IInterface {
    MG_CLASS(TCanvas3D, TTeeCanvas)

    // An interface without lifetime control: the counts always answer -1
    // and never free the canvas; only IInterface itself is supported.
    HRESULT QueryInterface(const TGUID& iid, void** object) override
    {
        return QueryInterfaceOf<IInterface>(this, iid, object);
    }
    int _AddRef() override { return -1; }
    int _Release() override { return -1; }

    [[nodiscard]] virtual TColor GetPixel3D(int x, int y, int z) = 0;
    [[nodiscard]] virtual bool GetSupports3DText() = 0;
    virtual void SetPixel3D(int x, int y, int z, TColor color) = 0;
    virtual void Calculate2DPosition(int& x, int& y, int z) = 0;
    [[nodiscard]] virtual TPoint Calculate3DPosition(int x, int y, int z) = 0;
    [[nodiscard]] TPoint Calculate3DPosition(const TPoint& p, int z) { return Calculate3DPosition(p.x, p.y, z); }
    [[nodiscard]] TPoint Calculate3DPosition(const TPoint3D& p) { return Calculate3DPosition(p.x, p.y, p.z); }
    virtual TRect InitWindow(TCanvas* destCanvas, TView3DOptions* options, TColor backColor, bool is3D,
                             const TRect& userRect) = 0;
    virtual void Assign(TCanvas3D* source);
    virtual void Projection(int maxDepth, const TRect& bounds, const TRect& chartRect) = 0;
    virtual void ShowImage(TCanvas* destCanvas, TCanvas* defaultCanvas, const TRect& userRect) = 0;
    [[nodiscard]] virtual bool ReDrawBitmap() = 0;
    virtual void Arrow(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headLength, int z,
                       double shaftPercent) = 0;
    void Arrow(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headLength, int z)
    {
        Arrow(filled, from, to, headWidth, headLength, z, 50.0);
    }
    using TTeeCanvas::Arrow;
    virtual void ClipCube(const TRect& rect, int minZ, int maxZ) = 0;
    virtual void Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
                      int conePercent) = 0;
    virtual void Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides = true) = 0;
    void Cube(const TRect& r, int z0, int z1, bool darkSides = true)
    {
        Cube(r.left, r.right, r.top, r.bottom, z0, z1, darkSides);
    }
    virtual void Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) = 0;
    virtual void DisableRotation() {}
    virtual void EllipseWithZ(int x1, int y1, int x2, int y2, int z) = 0;
    void EllipseWithZ(const TRect& r, int z) { EllipseWithZ(r.left, r.top, r.right, r.bottom, z); }
    virtual void EnableRotation() {}
    virtual void HorizLine3D(int left, int right, int y, int z);
    virtual void VertLine3D(int x, int top, int bottom, int z);
    virtual void ZLine3D(int x, int y, int z0, int z1);
    virtual void FrontPlaneBegin();
    virtual void FrontPlaneEnd();
    virtual void LineWithZ(int x0, int y0, int x1, int y1, int z);
    void LineWithZ(const TPoint& a, const TPoint& b, int z) { LineWithZ(a.x, a.y, b.x, b.y, z); }
    virtual void MoveTo3D(int x, int y, int z);
    void MoveTo3D(const TPoint3D& p) { MoveTo3D(p.x, p.y, p.z); }
    virtual void LineTo3D(int x, int y, int z);
    void LineTo3D(const TPoint3D& p) { LineTo3D(p.x, p.y, p.z); }
    virtual void Pie3D(int xCenter, int yCenter, int xRadius, int yRadius, int z0, int z1, double startAngle,
                       double endAngle, bool darkSides, bool drawSides, int donutPercent,
                       TCustomTeeGradient* gradient) = 0;
    virtual void Plane3D(const TPoint& a, const TPoint& b, int z0, int z1) = 0;
    virtual void PlaneWithZ(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, int z) = 0;
    void PlaneWithZ(const TPoint* four, int z) { PlaneWithZ(four[0], four[1], four[2], four[3], z); }
    virtual void PlaneFour3D(TPoint* fourPoints, int z0, int z1) = 0;
    virtual void Polygon3D(std::span<const TPoint3D> points) = 0;
    virtual void PolygonWithZ(std::span<const TPoint> points, int z);
    virtual void Polyline(std::span<const TPoint> points, int z);
    using TTeeCanvas::Polyline;
    virtual void Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) = 0;
    virtual void PyramidTrunc(const TRect& r, int startZ, int endZ, int truncX, int truncZ) = 0;
    virtual void RectangleWithZ(const TRect& rect, int z) = 0;
    virtual void RectangleY(int left, int top, int right, int z0, int z1) = 0;
    virtual void RectangleZ(int left, int top, int bottom, int z0, int z1) = 0;
    virtual void RotateLabel3D(int x, int y, int z, const AnsiString& text, double angle) = 0;
    virtual void Sphere(int x, int y, int z, double radius) = 0;
    virtual void Surface3D(TTeeCanvasSurfaceStyle style, bool sameBrush, int numXValues, int numZValues,
                           const TTeeCanvasCalcPoints& calcPoints) = 0;
    virtual void TextOut3D(int x, int y, int z, const AnsiString& text) = 0;
    virtual void Triangle3D(const TPoint3D* points, const TColor* colors) = 0;
    virtual void TriangleWithZ(const TPoint& p1, const TPoint& p2, const TPoint& p3, int z) = 0;

    // Pie angles in degrees from a GDI-style pie (box and two radial points).
    static void CalcPieAngles(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, double& startAngle,
                              double& endAngle);
    [[nodiscard]] TPointArray Calc3DPoints(std::span<const TPoint> points, int z);
    // Projects many points at one depth; the base calls Calculate3DPosition
    // for each, the GDI canvas runs one tight loop.
    virtual void ProjectPoints(std::span<const TPoint> points, int z, TPoint* result);
    [[nodiscard]] TRect CalcRect3D(const TRect& rect, int z);
    void FourPointsFromRect(const TRect& rect, int z, TPoint* points);
    [[nodiscard]] TRect RectFromRectZ(const TRect& rect, int z);
    void Rectangle(const TRect& r, int z) { RectangleWithZ(r, z); }
    void Rectangle(int left, int top, int right, int bottom, int z)
    {
        RectangleWithZ(TRect{left, top, right, bottom}, z);
    }
    using TTeeCanvas::Rectangle;
    void RotatedEllipse(int left, int top, int right, int bottom, int z, double angle);
    // A picture painted cell by cell on a plane of chart space.
    void StretchDraw(const TRect& rect, TGraphic* graphic, int position, TCanvas3DPlane plane);
    using TTeeCanvas::StretchDraw;

    [[nodiscard]] TView3DOptions* View3DOptions() const { return view3DOptions_; }
    [[nodiscard]] int FrontPlaneCount() const { return frontPlane_; }

protected:
    TCanvas3D() = default;

    TView3DOptions* view3DOptions_ = nullptr;
    int frontPlane_ = 0;

private:
    // Projected points of the last series drawn at a depth, kept so that a
    // frame does not allocate them again.
    TPointArray scratch_;
};

// ===== 6. The GDI 3D canvas =================================================

class TTeeCanvas3D : public TCanvas3D {
    MG_CLASS(TTeeCanvas3D, TCanvas3D)

    TTeeCanvas3D();
    ~TTeeCanvas3D() override;

    [[nodiscard]] TColor GetBackColor() override;
    [[nodiscard]] TCanvasBackMode GetBackMode() override;
    [[nodiscard]] HDC GetHandle() override;
    [[nodiscard]] bool GetMonochrome() override { return monochrome_; }
    [[nodiscard]] TColor GetPixel(int x, int y) override;
    [[nodiscard]] bool GetSupportsFullRotation() override { return false; }
    [[nodiscard]] UINT GetTextAlign() override;
    [[nodiscard]] bool GetUseBuffer() override { return useBuffer_; }
    void SetBackColor(TColor color) override;
    void SetBackMode(TCanvasBackMode mode) override;
    void SetMonochrome(bool value) override;
    void SetPixel(int x, int y, TColor color) override;
    void SetTextAlign(UINT align) override;
    void SetUseBuffer(bool value) override;

    using TTeeCanvas::Arc;
    void Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) override;
    void Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
               double holePercent) override;
    void Draw(int x, int y, TGraphic* graphic) override;
    using TTeeCanvas::Ellipse;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void FillRect(const TRect& rect) override;
    using TTeeCanvas::LineTo;
    void LineTo(int x, int y) override;
    using TTeeCanvas::MoveTo;
    void MoveTo(int x, int y) override;
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    using TCanvas3D::Rectangle;
    void Rectangle(int left, int top, int right, int bottom) override;
    using TTeeCanvas::RoundRect;
    void RoundRect(int left, int top, int right, int bottom, int width, int height) override;
    using TCanvas3D::StretchDraw;
    void StretchDraw(const TRect& rect, TGraphic* graphic) override;
    using TTeeCanvas::TextOut;
    void TextOut(int x, int y, const AnsiString& text) override;
    using TTeeCanvas::ClipRectangle;
    void ClipRectangle(const TRect& rect) override;
    void UnClipRectangle() override;
    void EraseBackground(const TRect& rect) override;
    void GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                      int balance = 50) override;
    void Invalidate() override { dirty_ = true; }
    using TCanvas3D::Polyline;
    void Polyline(std::span<const TPoint> points) override;
    void Polygon(std::span<const TPoint> points) override;
    void RotateLabel(int x, int y, const AnsiString& text, double angle) override;

    [[nodiscard]] TColor GetPixel3D(int x, int y, int z) override;
    [[nodiscard]] bool GetSupports3DText() override { return false; }
    void SetPixel3D(int x, int y, int z, TColor color) override;
    void Calculate2DPosition(int& x, int& y, int z) override;
    using TCanvas3D::Calculate3DPosition;
    [[nodiscard]] TPoint Calculate3DPosition(int x, int y, int z) override;
    TRect InitWindow(TCanvas* destCanvas, TView3DOptions* options, TColor backColor, bool is3D,
                     const TRect& userRect) override;
    void Projection(int maxDepth, const TRect& bounds, const TRect& chartRect) override;
    void ShowImage(TCanvas* destCanvas, TCanvas* defaultCanvas, const TRect& userRect) override;
    [[nodiscard]] bool ReDrawBitmap() override;
    using TCanvas3D::Arrow;
    void Arrow(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headLength, int z,
               double shaftPercent) override;
    void ClipCube(const TRect& rect, int minZ, int maxZ) override;
    void Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
              int conePercent) override;
    using TCanvas3D::Cube;
    void Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides = true) override;
    void Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) override;
    void DisableRotation() override;
    using TCanvas3D::EllipseWithZ;
    void EllipseWithZ(int x1, int y1, int x2, int y2, int z) override;
    void EnableRotation() override;
    void Pie3D(int xCenter, int yCenter, int xRadius, int yRadius, int z0, int z1, double startAngle, double endAngle,
               bool darkSides, bool drawSides, int donutPercent, TCustomTeeGradient* gradient) override;
    void Plane3D(const TPoint& a, const TPoint& b, int z0, int z1) override;
    using TCanvas3D::PlaneWithZ;
    void PlaneWithZ(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, int z) override;
    void PlaneFour3D(TPoint* fourPoints, int z0, int z1) override;
    void Polygon3D(std::span<const TPoint3D> points) override;
    void Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) override;
    void PyramidTrunc(const TRect& r, int startZ, int endZ, int truncX, int truncZ) override;
    void RectangleWithZ(const TRect& rect, int z) override;
    void RectangleY(int left, int top, int right, int z0, int z1) override;
    void RectangleZ(int left, int top, int bottom, int z0, int z1) override;
    void RotateLabel3D(int x, int y, int z, const AnsiString& text, double angle) override;
    void Sphere(int x, int y, int z, double radius) override;
    void Surface3D(TTeeCanvasSurfaceStyle, bool, int, int, const TTeeCanvasCalcPoints&) override {}
    void TextOut3D(int x, int y, int z, const AnsiString& text) override;
    void Triangle3D(const TPoint3D* points, const TColor* colors) override;
    void TriangleWithZ(const TPoint& p1, const TPoint& p2, const TPoint& p3, int z) override;

    // Draws the four points field as a polygon.
    void PolygonFour();
    void DeleteBitmap();
    void TransferBitmap(int left, int top, TCanvas* destCanvas);

    // --- Projection -----------------------------------------------------------
    void CalcTrigValues();
    void CalcPerspective(const TRect& rect);
    // Takes the options' angles again between two paints, leaving the
    // orthogonal projection when the options have left it (a rotate drag).
    void FollowViewOptions(const TRect& rect);
    // The forward projection every primitive uses.
    void Calc3DPos(int& x, int& y, int z) const;
    void Calc3DPoint(TPoint& point, int x, int y, int z) const;
    void Calc3DPoint(TPoint& point, double x, double y, int z) const;
    void Calc3DTPoint(TPoint& point, int z) const;
    void Calc3DTPoint3D(const TPoint3D& point, TPoint& result) const;
    // The eight corners of a box, each exactly as Calc3DPos projects it, in
    // the order left-top, right-top, right-bottom, left-bottom at z0, then
    // the same at z1. The terms the corners share are worked out once.
    void ProjectBox(int left, int right, int top, int bottom, int z0, int z1, TPoint* corners) const;
    void ProjectPoints(std::span<const TPoint> points, int z, TPoint* result) override;

    // --- State the engine reads -------------------------------------------------
    [[nodiscard]] TBitmap* Bitmap() const { return bitmap_.get(); }
    [[nodiscard]] bool Dirty() const { return dirty_; }
    [[nodiscard]] bool Is3D() const { return is3D_; }
    [[nodiscard]] bool IsOrthogonal() const { return orthogonal_; }
    [[nodiscard]] int XCenter() const { return xCenter_; }
    [[nodiscard]] int YCenter() const { return yCenter_; }
    [[nodiscard]] int ZCenter() const { return zCenter_; }
    [[nodiscard]] int XCenterOffset() const { return xCenterOffset_; }
    [[nodiscard]] int YCenterOffset() const { return yCenterOffset_; }
    [[nodiscard]] double ZoomFactor() const { return zoom_; }
    [[nodiscard]] bool ZoomText() const { return zoomText_; }
    void SetZoomText(bool value) { zoomText_ = value; }
    // Set by the owning panel around its own use of the bitmap.
    bool KeepBuffer = false;
    TPoint FourPoints[4]{};

private:
    // The text rectangle of a position under the current alignment.
    [[nodiscard]] TRect TextRectAt(int x, int y, const AnsiString& text);
    // The fill colour of solids: the brush colour when solid, else the back colour.
    [[nodiscard]] TColor BaseColor();
    // The cull value of a projected face (> 0: facing the viewer).
    [[nodiscard]] static std::int64_t FaceValue(const TPoint* q);
    void DrawFace(TColor base, int darken, bool darkSides);
    void GetCirclePoints(TPoint* points, int x1, int y1, int x2, int y2, int z) const;
    void RotateRest(double t, double u, double dy, double& px, double& py) const;

    bool orthogonal_ = false;
    int xCenter_ = 0;
    int yCenter_ = 0;
    int zCenter_ = 0;
    long double s1_ = 0, c1_ = 1, s2_ = 0, c2_ = 1, s3_ = 0, c3_ = 1;
    // The same in the precision the point projection computes with, kept so
    // it does not convert them for every point.
    double s1d_ = 0, c1d_ = 1, s2d_ = 0, c2d_ = 1, s3d_ = 0, c3d_ = 1;
    double k_[6]{};
    bool savedIs3D_ = false;
    std::unique_ptr<TBitmap> bitmap_;
    bool dirty_ = true;
    bool monochrome_ = false;
    bool isPerspective_ = false;
    bool isTilted_ = false;
    double orthoX_ = 1.0;
    double orthoY_ = 1.0;
    double perspec_ = 0;
    double zoom_ = 1.0;
    bool zoomText_ = true;
    bool useBuffer_ = true;
    bool is3D_ = false;
    int xCenterOffset_ = 0;
    int yCenterOffset_ = 0;
    // While a cube paints its faces with the DC brush: the DC it selected it in.
    HDC faceDC_ = nullptr;
};

// ===== 7. Clipping functions ================================================

// Rectangle clip on a VCL canvas, intersected with the current clip; the
// current clip is pushed on the DC's clip stack first.
void ClipCanvas(TCanvas* canvas, const TRect& rect);
// Pops the clip pushed by the last clip call (no clipping when none is left).
void UnClipCanvas(TCanvas* canvas);
void ClipEllipse(TTeeCanvas* canvas, const TRect& rect);
void ClipRoundRectangle(TTeeCanvas* canvas, const TRect& rect, int roundSize);
void ClipPolygon(TTeeCanvas* canvas, std::span<const TPoint> points);
// Bounding rectangle; right and bottom one past the largest x and y.
[[nodiscard]] TRect RectFromPolygon(std::span<const TPoint> points);
[[nodiscard]] TRect RectFromTriangle(const TPoint& p0, const TPoint& p1, const TPoint& p2);
[[nodiscard]] bool RectangleInRectangle(const TRect& inner, const TRect& outer);

// ===== 8. Picture filters and chart pictures ================================

// The part of a picture a filter works on; 0 width or height reaches the edge.
class TFilterRegion : public TPersistent {
    MG_CLASS(TFilterRegion, TPersistent)

    TFilterRegion() = default;
    void Assign(TPersistent* source) override;

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    [[nodiscard]] int GetLeft() const { return Left; }
    void SetLeft(int v) { Left = v; }
    [[nodiscard]] int GetTop() const { return Top; }
    void SetTop(int v) { Top = v; }
    [[nodiscard]] int GetWidth() const { return Width; }
    void SetWidth(int v) { Width = v; }
    [[nodiscard]] int GetHeight() const { return Height; }
    void SetHeight(int v) { Height = v; }
    [[nodiscard]] TRect Rectangle() const { return TRect{Left, Top, Left + Width, Top + Height}; }
    void SetRectangle(const TRect& r);

private:
    static void Publish(TPublisher<TFilterRegion>& p);
};

// What a filter's editor offers: integer fields with a range.
class IFormCreator {
public:
    virtual ~IFormCreator() = default;
    virtual void AddInteger(const AnsiString& propertyName, const AnsiString& text, int minimum, int maximum) = 0;
};

// An image filter applied to a 24-bit copy of a picture.
class TTeeFilter : public TCollectionItem {
    MG_CLASS(TTeeFilter, TCollectionItem)

    explicit TTeeFilter(TCollection* collection = nullptr);
    ~TTeeFilter() override;

    void Assign(TPersistent* source) override;

    // Over the whole bitmap or the region.
    void Apply(TBitmap* bitmap);
    // The base computes the row table unless it is marked valid.
    virtual void Apply(TBitmap* bitmap, const TRect& rect);
    virtual void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange);
    [[nodiscard]] static AnsiString Description() { return "TTeeFilter"; }
    [[nodiscard]] virtual AnsiString GetDescription() const { return ClassName(); }
    // Creates a filter of the class without a collection, applies it, frees it.
    static void ApplyTo(TClass filterClass, TBitmap* bitmap);

    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    [[nodiscard]] TFilterRegion* Region();
    [[nodiscard]] TFilterRegion* RegionIfAny() const { return region_.get(); }
    void SetRegion(TFilterRegion* value);
    // Filters that always work on the whole picture clear it.
    bool AllowRegion = true;

protected:
    static void Publish(TPublisher<TTeeFilter>& p);
    friend void MgPublish<TTeeFilter>(TClassTables&);

    TNotifyEvent onChange_;
    bool linesValid_ = false;
    std::vector<BYTE*> lines_;

private:
    bool enabled_ = true;
    std::unique_ptr<TFilterRegion> region_;
};

// A 3 x 3 convolution; the kernel in row order from the top left.
class TConvolveFilter : public TTeeFilter {
    MG_CLASS(TConvolveFilter, TTeeFilter)

    explicit TConvolveFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    [[nodiscard]] AnsiString GetDescription() const override { return ClassName(); }

    float Kernel[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    [[nodiscard]] float Weight() const { return weight_; }

private:
    float weight_ = 1.0f / 9.0f;
};

// A box blur weighting the centre by Amount, run Steps times.
class TBlurFilter : public TConvolveFilter {
    MG_CLASS(TBlurFilter, TConvolveFilter)

    explicit TBlurFilter(TCollection* collection = nullptr) : TConvolveFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange) override;
    [[nodiscard]] static AnsiString Description();
    [[nodiscard]] AnsiString GetDescription() const override { return Description(); }

    [[nodiscard]] int Amount() const { return amount_; }
    void SetAmount(int value) { amount_ = value; }
    [[nodiscard]] int Steps() const { return steps_; }
    void SetSteps(int value) { steps_ = value; }

private:
    static void Publish(TPublisher<TBlurFilter>& p);
    int amount_ = 1;
    int steps_ = 1;
};

// The filters of one picture, in the order they apply.
class TFilterItems : public TOwnedCollection {
    MG_CLASS(TFilterItems, TOwnedCollection)

    explicit TFilterItems(TPersistent* owner);
    void Assign(TPersistent* source) override;

    [[nodiscard]] TTeeFilter* Item(int index) const;
    TTeeFilter* Add(TClass filterClass);
    // Every enabled filter in order.
    void ApplyTo(TBitmap* bitmap);
    // The "FilterItems" stream form: a collection whose items start with
    // their "ItemClass".
    void ReadItems(TReader& reader);
    void WriteItems(TWriter& writer);
};

// A picture that can carry filters, applied to a copy before drawing.
class TTeePicture : public TPicture {
    MG_CLASS(TTeePicture, TPicture)

    TTeePicture();
    ~TTeePicture() override;

    void Assign(TPersistent* source) override;

    [[nodiscard]] TFilterItems* Filters();
    [[nodiscard]] TFilterItems* FiltersIfAny() const { return filters_.get(); }
    void SetFilters(TFilterItems* value);
    // The graphic itself without filters, else the filtered copy (owned here).
    [[nodiscard]] TGraphic* Filtered();
    void Repaint();

    // "FilterItems": the filters as a collection, present when there are any.
    void DefineProperties(TFiler& filer) override;

private:
    void ReadFilters(TReader& reader);
    void WriteFilters(TWriter& writer);

    std::unique_ptr<TFilterItems> filters_;
    std::unique_ptr<TBitmap> filtered_;
};

// ===== 9. Bitmap smoothing ==================================================

enum TSmoothStretchOption { ssBestQuality, ssBestPerformance };

// Resamples `source` into `dest` (whose size the caller sets): a three-lobe
// window for quality, a triangle filter for speed.
void SmoothStretch(TBitmap* source, TBitmap* dest, TSmoothStretchOption option = ssBestQuality);

// ===== 10. Colour button, flat combo box and the colour dialog ==============

// The custom colours the colour dialog offers, kept between its runs
// ("ColorA=808022" lines); made empty on first use, freed at shut-down.
[[nodiscard]] TStringList* TeeCustomEditColors();

// Runs the platform's colour dialog (owned by `owner` while it runs) preset
// with `color` and the custom colours; OK keeps the dialog's custom colours
// and answers the chosen colour, Cancel answers `color`.
[[nodiscard]] TColor EditColor(TComponent* owner, TColor color);
// EditColor; true, and `color` replaced, when a different colour was chosen.
bool EditColorDialog(TComponent* owner, TColor& color);

// A push button with a symbol at its right end, optionally linked to an
// ordinal property of another object that the symbol shows. The linked
// object is not owned; a linked component that goes away unlinks itself.
class TTeeButton : public TButton {
    MG_CLASS(TTeeButton, TButton)

    // 75 x 25.
    explicit TTeeButton(TComponent* owner);

    static void Publish(TPublisher<TTeeButton>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Links the button to the ordinal property `propName` of `instance` (an
    // empty or unknown name, or no instance, links none) and repaints.
    void LinkProperty(TObject* instance, const AnsiString& propName);
    [[nodiscard]] TObject* LinkedInstance() const { return instance_; }
    [[nodiscard]] const TPropInfo* LinkedProperty() const { return info_; }
    // The symbol's box: (Width - 19, Height - 3 * (Height div 4),
    // Width - 6, Height - Height div 4).
    [[nodiscard]] TRect SymbolRectangle() const;

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // Draws the symbol on the button; the base draws none.
    virtual void DrawSymbol(TTeeCanvas* canvas);
    // The button, then the symbol through a 3D canvas on the same DC.
    void PaintWindow(HDC dc) override;

    void WMPaint(TMessage& message);
    void CMTextChanged(TMessage& message);
    void CMEnabledChanged(TMessage& message);

    TObject* instance_ = nullptr;
    const TPropInfo* info_ = nullptr;
};

// A button whose symbol is a colour swatch; a click edits the colour with
// the colour dialog. The colour is the callback's, else the linked
// property's, else the button's own.
class TButtonColor : public TTeeButton {
    MG_CLASS(TButtonColor, TTeeButton)

    explicit TButtonColor(TComponent* owner) : TTeeButton(owner) {}

    [[nodiscard]] TColor SymbolColor() const { return symbolColor_; }
    // The colour the swatch shows (linked values through ColorToRGB).
    [[nodiscard]] TColor GetSymbolColor();
    // Writes the linked property when there is one, else the own colour.
    void SetSymbolColor(TColor value);

    // When set, answers the colour to show instead of the own or linked one.
    TDelegate<TColor()> GetColorProc;

    // Runs the colour dialog; a new colour is stored, repainted and then
    // OnClick fires. Choosing the same colour or cancelling does nothing.
    void Click() override;

protected:
    // A rectangle in the colour; nothing for clNone; no outline when the
    // button is disabled.
    void DrawSymbol(TTeeCanvas* canvas) override;

private:
    TColor symbolColor_ = clBlack;
};

// A drop-down list that looks flat (its frame painted over in the face
// colour) until the mouse is over it or it has the focus.
class TComboFlat : public TComboBox {
    MG_CLASS(TComboFlat, TComboBox)

    // 21 high, items 13 pixels high, a drop-down list.
    explicit TComboFlat(TComponent* owner);

    static void Publish(TPublisher<TComboFlat>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void Add(const AnsiString& text);
    // The selected item's text, or "" with nothing selected.
    [[nodiscard]] AnsiString CurrentItem() const;
    // The selected item's object, or nullptr.
    [[nodiscard]] TObject* SelectedObject() const;
    // The width of the dropped list, through CB_GETDROPPEDWIDTH and
    // CB_SETDROPPEDWIDTH (never less than the control's width).
    [[nodiscard]] int DropDownWidth();
    void SetDropDownWidth(int value);
    [[nodiscard]] bool MouseInside() const { return mouseInside_; }

protected:
    void WMPaint(TMessage& message);
    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);

private:
    // Paints the flat frame over the inherited one.
    void PaintFlat();

    bool mouseInside_ = false;
};

// ===== 11. Unit start-up ====================================================

// Loads a platform library without the missing-file error box; nullptr when
// it cannot be loaded.
[[nodiscard]] HMODULE TeeLoadLibrary(std::string_view name);
void TeeFreeLibrary(HMODULE module);

// Counted: the first call finds the platform's alpha blending and DC colour
// functions, fixes the default chart font (after the texts of Teeconst) and
// registers the filter classes and the controls for form streams; the last
// shutdown releases them.
void TeCanvasInit();
void TeCanvasShutdown();
// Whether TeeBlendBitmaps hands the work to the platform's AlphaBlend; tests
// switch it off to reach the pixel loop.
extern bool TeeAlphaBlendAvailable;
