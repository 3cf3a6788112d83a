// The chart drawing surface: style objects, the canvas interface, the GDI 3D
// canvas with its projection and solids, clipping, gradients, shadows,
// blending, picture filters and smoothing.
//
// Contents
//   1. Globals and geometry functions
//   2. Pens, brushes and the 3D view options
//   3. The canvas interface (TTeeCanvas, TCanvas3D)
//   4. Clipping
//   5. The GDI 3D canvas: projection, buffering, simple primitives, text
//   6. 3D primitives: cubes, planes, polygons, ellipses, arrows
//   7. Pies, donuts, cylinders, cones and pyramids
//   8. Rectangle gradient fill
//   9. Shadows
//  10. Gradients
//  11. Chart fonts, blending, small helpers
//  12. Picture filters and chart pictures
//  13. Bitmap smoothing
//  14. Colour button, flat combo box and the colour dialog
//  15. Unit start-up
#include "chart/engine/TeCanvas.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/engine/Teeconst.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TypInfo.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/DynLib.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numeric.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/User.h"

// ===== 1. Globals and geometry functions ====================================

bool TeeCheckPenWidth = false;
// Start-up sets this to true again. AssignVisiblePenColor reads it, together with the canvas's
// support for full rotation, to decide whether a chart pen goes through TeeSetTeePen and its
// extended GDI pens.
bool IsWindowsNT = true;
bool TeeFontAntiAlias = false;
int GetDefaultFontSize = 8;
AnsiString GetDefaultFontName = "Arial";
// Stays nullptr until TeCanvasInit finds SetDCBrushColor in gdi32. Every drawing path here tests
// it for null and, when it is null, falls back to selecting or creating ordinary brushes.
TTeeSetDCColor TeeSetDCBrushColor = nullptr;
TTeeSetDCColor TeeSetDCPenColor = nullptr;
// An optional hook that DrawRotated calls on the unrotated gradient bitmap. Nothing in this file
// installs it, so without it that bitmap is drawn as it is.
TTeeGradientRotate TeeGradientRotate = nullptr;
TTeeHtmlTextOut TeeHtmlTextOut = nullptr;
// True only while start-up has found AlphaBlend in msimg32. TeeBlendBitmaps also checks
// gAlphaBlend itself before calling through it.
bool TeeAlphaBlendAvailable = false;

namespace {

using TAlphaBlendProc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
// Filled and cleared by TeCanvasInit and TeCanvasShutdown. TeeBlendBitmaps is its only caller.
TAlphaBlendProc gAlphaBlend = nullptr;

// Adding and taking away 1.5 * 2^52 leaves the nearest integer, halves to
// even, for every value of pixel size (below 2^30), while the processor
// rounds to nearest (the default).
constexpr double kRoundMagic = 6755399441055744.0;

// A projected value as a pixel: rounded as RoundToInt rounds, moved by the
// centre offset and clamped to 32 bits. `nearest` says the processor rounds
// to nearest, which lets values of pixel size take the magic way.
[[nodiscard]] inline int PixelOf(double value, int offset, bool nearest)
{
    // The range test keeps the magic sum exact. Outside ±2^30, and whenever the rounding mode is
    // not nearest, RoundToInt is used instead. Example: 2.5 with offset 100 gives (2.5 + magic) -
    // magic = 2, so the result is 102; a sum beyond 32 bits is clamped by SaturateToInt32.
    if (nearest && value > -1073741824.0 && value < 1073741824.0) {
        return SaturateToInt32(static_cast<std::int64_t>((value + kRoundMagic) - kRoundMagic) + offset);
    }
    return SaturateToInt32(std::int64_t{RoundToInt(value)} + offset);
}

// Channels of a COLORREF: shift 0 is red, 8 is green, 16 is blue. Example: 0x00FF8040 with shift 8
// gives 0x80.
[[nodiscard]] int Byte(COLORREF rgb, int shift)
{
    return static_cast<int>((rgb >> shift) & 0xFF);
}

// Each channel is masked to 8 bits, so an out-of-range value wraps rather than clamps: 256 becomes
// 0. ApplyDark and ApplyBright keep their values in range before packing.
[[nodiscard]] TColor PackRGB(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The stock DC brush; stock objects live for the whole run.
[[nodiscard]] HGDIOBJ StockDCBrush()
{
    // The function-local static asks GDI only once, on the first call; later calls return the same
    // handle.
    static const HGDIOBJ brush = GetStockObject(DC_BRUSH);
    return brush;
}

// Turns system and palette colours into plain RGB, so that the byte arithmetic in this file sees
// real channel values.
[[nodiscard]] COLORREF ToRGB(TColor color)
{
    return ColorToRGB(color);
}

// The 2D cross product of (a - o) and (b - o), in 64 bits so that far-away
// projected points cannot overflow.
[[nodiscard]] std::int64_t Cross(const TPoint& a, const TPoint& o, const TPoint& b)
{
    // Positive and negative mean opposite turn directions at o, and 0 means the three points lie
    // on one line. Example: a = (1, 0), o = (0, 0), b = (0, 1) gives 1 * 1 - 0 * 0 = 1.
    return std::int64_t{a.x - o.x} * (b.y - o.y) - std::int64_t{b.x - o.x} * (a.y - o.y);
}

// A sub-object made on first use.
template <class T, class Make>
T* MadeOnDemand(std::unique_ptr<T>& object, Make make)
{
    // `make` runs only when the pointer is empty, so later calls return the same object and keep
    // its settings.
    if (object == nullptr) {
        object = make();
    }
    return object.get();
}

// Writing a sub-object: nullptr frees it, anything else is copied into it.
template <class T, class Make>
void AssignOrFree(std::unique_ptr<T>& object, TPersistent* value, Make make)
{
    // Freeing on nullptr lets the Stored tests, which check for a null pointer, leave the part out
    // of the stream again.
    if (value == nullptr) {
        object.reset();
    } else {
        MadeOnDemand(object, make)->Assign(value);
    }
}

}  // namespace

// All four edges count as inside, unlike the Windows PtInRect, which leaves out the right and
// bottom edges.
bool PointInRect(const TRect& rect, int x, int y)
{
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

bool PointInRect(const TRect& rect, const TPoint& point)
{
    return PointInRect(rect, point.x, point.y);
}

void RectSize(const TRect& rect, int& width, int& height)
{
    // The rectangle is not oriented first, so a reversed rectangle gives a negative width or
    // height.
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void RectCenter(const TRect& rect, int& x, int& y)
{
    // The sum is taken in 64 bits, so two edges near the int limit (for example both at
    // 2,000,000,000) give their true middle instead of overflowing.
    x = static_cast<int>((std::int64_t{rect.left} + rect.right) / 2);
    y = static_cast<int>((std::int64_t{rect.top} + rect.bottom) / 2);
}

TRect OrientRectangle(const TRect& rect)
{
    // Swaps reversed edges so that left <= right and top <= bottom. Every other field is kept.
    TRect r = rect;
    if (r.left > r.right) {
        std::swap(r.left, r.right);
    }
    if (r.top > r.bottom) {
        std::swap(r.top, r.bottom);
    }
    return r;
}

bool TeeCull(const TPoint& p0, const TPoint& p1, const TPoint& p2)
{
    // This is the sign of the cross product of (p0 - p1) and (p2 - p1), in 64 bits. Example: p0 =
    // (0, 0), p1 = (1, 0), p2 = (1, 1) gives (-1) * 1 - 0 * 0 = -1, so the face is culled.
    // Collinear points give 0 and are never culled.
    return std::int64_t{p0.x - p1.x} * (p2.y - p1.y) - std::int64_t{p2.x - p1.x} * (p0.y - p1.y) < 0;
}

bool TeeCull(std::span<const TPoint> points)
{
    // A list of fewer than three points is never culled, and only its first three points decide.
    return points.size() >= 3 && TeeCull(points[0], points[1], points[2]);
}

TRect PolygonBounds(std::span<const TPoint> points)
{
    // An empty list gives the zero rectangle. Unlike RectFromPolygon, right and bottom are the
    // largest coordinates themselves, not one past them.
    if (points.empty()) {
        return TeeZeroRect;
    }
    TRect r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const TPoint& p : points) {
        r.left = std::min(r.left, p.x);
        r.right = std::max(r.right, p.x);
        r.top = std::min(r.top, p.y);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

namespace {

// An even-odd crossing test. A ray is cast from p towards +x and the edges it crosses are counted;
// an odd count means inside.
bool PointInPolygonCrossing(const TPoint& p, std::span<const TPoint> poly)
{
    bool inside = false;
    const std::size_t n = poly.size();
    // j starts at the last index, so the closing edge from the last point back to the first is
    // tested too. With no points the loop body never runs, because i < n fails at once.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const TPoint& a = poly[i];
        const TPoint& b = poly[j];
        // The half-open test counts a vertex on the ray exactly once. A horizontal edge never
        // passes it, so b.y - a.y in the next line is never 0.
        if ((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)) {
            // The x where the edge crosses the row p.y, with integer division truncating towards
            // zero. A point exactly on that x counts as a crossing.
            const std::int64_t crossing = std::int64_t{b.x - a.x} * (p.y - a.y) / (b.y - a.y) + a.x;
            if (p.x <= crossing) {
                inside = !inside;
            }
        }
    }
    return inside;
}

}  // namespace

bool PolygonInPolygon(std::span<const TPoint> inner, std::span<const TPoint> outer)
{
    // With no outer polygon, the answer is true only for an empty inner list. An empty inner list
    // is always inside any outer one, because all_of over nothing is true.
    if (outer.empty()) {
        return inner.empty();
    }
    return std::all_of(inner.begin(), inner.end(), [&](const TPoint& p) { return PointInPolygonCrossing(p, outer); });
}

void TeeSetBitmapSize(TBitmap* bitmap, int width, int height)
{
    // Resizes the bitmap in one call; its pixel format is left as it is.
    bitmap->SetSize(width, height);
}

TRGB RGBValue(TColor color)
{
    const COLORREF rgb = ToRGB(color);
    // The channels are passed blue first, then green, then red: the byte order of a 24-bit scan
    // line.
    return TRGB{static_cast<BYTE>(Byte(rgb, 16)), static_cast<BYTE>(Byte(rgb, 8)), static_cast<BYTE>(Byte(rgb, 0))};
}

TColor ApplyDark(TColor color, int quantity)
{
    const COLORREF rgb = ToRGB(color);
    // Each channel drops by `quantity` and stops at 0. Example: 200 with 50 gives 150, and 30 with
    // 50 gives 0.
    auto dark = [quantity](int c) { return c > quantity ? c - quantity : 0; };
    return PackRGB(dark(Byte(rgb, 0)), dark(Byte(rgb, 8)), dark(Byte(rgb, 16)));
}

TColor ApplyBright(TColor color, int quantity)
{
    const COLORREF rgb = ToRGB(color);
    // Each channel rises by `quantity` and stops at 255. Example: 230 with 50 gives 255.
    auto bright = [quantity](int c) { return c + quantity < 256 ? c + quantity : 255; };
    return PackRGB(bright(Byte(rgb, 0)), bright(Byte(rgb, 8)), bright(Byte(rgb, 16)));
}

void SwapDouble(double& a, double& b)
{
    std::swap(a, b);
}

void SwapInteger(int& a, int& b)
{
    std::swap(a, b);
}

double TeeDistance(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

TPoint PointAtDistance(const TPoint& from, const TPoint& to, int distance)
{
    // Returns the point `distance` back from `to` along the line towards `from`. Example: from (0,
    // 0) to (3, 4) with distance 5 gives cos 0.6 and sin 0.8, so the result is (0, 0). A vertical
    // line skips the trigonometry and steps in y towards `from`.
    if (from.x != to.x) {
        const double a = std::atan2(double(to.y) - from.y, double(to.x) - from.x);
        return TPoint{to.x - RoundToInt(distance * std::cos(a)), to.y - RoundToInt(distance * std::sin(a))};
    }
    return TPoint{to.x, to.y < from.y ? to.y + distance : to.y - distance};
}

// ===== 2. Pens, brushes and the 3D view options =============================

const TTypeInfo& EnumTypeInfo(TPenEndStyle)
{
    // The names let a stream store the pen end style by name. The static is built once, on the
    // first call.
    static const TTypeInfo info = MakeEnumTypeInfo("TPenEndStyle", {"esRound", "esSquare", "esFlat"});
    return info;
}

TChartPen::TChartPen(const TNotifyEvent& onChange)
{
    // The change event goes to the pen's own OnChange, so owners are told whenever the underlying
    // pen changes.
    OnChange = onChange;
}

void TChartPen::Publish(TPublisher<TChartPen>& p)
{
    // EndStyle and Visible have their own Stored tests instead of fixed defaults, so a derived pen
    // with another default still writes only what differs from it.
    p.Property("EndStyle", &TChartPen::EndStyle, &TChartPen::SetEndStyle).Stored(&TChartPen::IsEndStored);
    p.Property("SmallDots", &TChartPen::SmallDots, &TChartPen::SetSmallDots).Default(false);
    p.Property("SmallSpace", &TChartPen::SmallSpace, &TChartPen::SetSmallSpace).Default(0);
    p.Property("Visible", &TChartPen::Visible, &TChartPen::SetVisible).Stored(&TChartPen::IsVisibleStored);
}

void TChartPen::Assign(TPersistent* source)
{
    // Only the chart fields are copied here. The base Assign that follows copies the ordinary pen
    // settings, and for a source of any other pen type only the base copy happens.
    if (auto* pen = dynamic_cast<TChartPen*>(source)) {
        visible_ = pen->visible_;
        smallDots_ = pen->smallDots_;
        smallSpace_ = pen->smallSpace_;
        endStyle_ = pen->endStyle_;
    }
    inherited::Assign(source);
}

TChartHiddenPen::TChartHiddenPen(const TNotifyEvent& onChange) : TChartPen(onChange)
{
    // The pen starts hidden, and its default visibility is set to match, so a hidden pen is not
    // written to a stream.
    SetVisible(false);
    defaultVisible_ = false;
}

TDottedGrayPen::TDottedGrayPen(const TNotifyEvent& onChange) : TChartPen(onChange)
{
    // Colour and style match the Default values in Publish, so an untouched pen of this kind is
    // not streamed.
    SetColor(0x808080);
    SetStyle(psDot);
}

void TDottedGrayPen::Publish(TPublisher<TDottedGrayPen>& p)
{
    p.Color("Color", &TDottedGrayPen::Color, &TDottedGrayPen::SetColor).Default(0x808080);
    p.Property("Style", &TDottedGrayPen::Style, &TDottedGrayPen::SetStyle).Default(psDot);
}

TDarkGrayPen::TDarkGrayPen(const TNotifyEvent& onChange) : TChartPen(onChange)
{
    SetColor(0x808080);
}

void TDarkGrayPen::Publish(TPublisher<TDarkGrayPen>& p)
{
    p.Color("Color", &TDarkGrayPen::Color, &TDarkGrayPen::SetColor).Default(0x808080);
}

TWhitePen::TWhitePen(const TNotifyEvent& onChange) : TChartPen(onChange)
{
    SetColor(0xFFFFFF);
}

void TWhitePen::Publish(TPublisher<TWhitePen>& p)
{
    p.Color("Color", &TWhitePen::Color, &TWhitePen::SetColor).Default(0xFFFFFF);
    // Visible is always written for a white pen, whatever its value.
    p.Property("Visible", &TWhitePen::Visible, &TWhitePen::SetVisible).Stored([](TWhitePen*) { return true; });
}

TChartBrush::TChartBrush(const TNotifyEvent& onChange)
{
    // clDefault is the brush's starting colour, matching its published Default.
    SetColor(clDefault);
    OnChange = onChange;
}

TChartBrush::~TChartBrush() = default;

void TChartBrush::Publish(TPublisher<TChartBrush>& p)
{
    p.Color("BackColor", &TChartBrush::BackColor, &TChartBrush::SetBackColor).Default(clNone);
    p.Color("Color", &TChartBrush::Color, &TChartBrush::SetColor).Default(clDefault);
    // The image is written only when a picture with an actual graphic exists. An empty picture
    // made on demand by Image() is left out.
    p.Property("Image", &TChartBrush::Image, &TChartBrush::SetImage).Stored([](TChartBrush* b) {
        return b->image_ != nullptr && b->image_->Graphic() != nullptr;
    });
}

void TChartBrush::Assign(TPersistent* source)
{
    if (auto* brush = dynamic_cast<TChartBrush*>(source)) {
        // A source without a picture frees this brush's picture, so an Assign never keeps an old
        // image. Colour and style come from the base Assign afterwards.
        if (brush->image_ != nullptr) {
            Image()->Assign(brush->image_.get());
        } else {
            image_.reset();
        }
        backColor_ = brush->backColor_;
    }
    inherited::Assign(source);
}

void TChartBrush::SetBackColor(TColor color)
{
    // Changed fires only on a real change, so setting the same colour again repaints nothing.
    if (backColor_ != color) {
        backColor_ = color;
        Changed();
    }
}

TTeePicture* TChartBrush::Image()
{
    // The picture is made on first use, and its OnChange is routed to ImageChanged, so edits made
    // to the picture itself also reach the brush's listeners.
    return MadeOnDemand(image_, [this] {
        auto picture = std::make_unique<TTeePicture>();
        picture->OnChange = MakeEvent<&TChartBrush::ImageChanged>(this);
        return picture;
    });
}

void TChartBrush::ImageChanged(TObject*)
{
    Changed();
}

void TChartBrush::SetImage(TPicture* picture)
{
    // Changed is raised on every call, even when the picture stays empty.
    if (picture == nullptr) {
        image_.reset();
    } else {
        Image()->Assign(picture);
    }
    Changed();
}

void TChartBrush::Clear()
{
    // Clear style first, then the picture is dropped. Each step may notify listeners.
    SetStyle(bsClear);
    SetImage(nullptr);
}

// The parent is kept but not owned.
TView3DOptions::TView3DOptions(TComponent* parent) : parent_(parent) {}

void TView3DOptions::Publish(TPublisher<TView3DOptions>& p)
{
    // Elevation, Rotation and Zoom are held as doubles but streamed as integers through their
    // rounding getters and integer setters.
    p.Property("Elevation", &TView3DOptions::Elevation, &TView3DOptions::SetElevationInteger).Default(345);
    p.Property("FontZoom", &TView3DOptions::FontZoom, &TView3DOptions::SetFontZoom).Default(100);
    p.Property("HorizOffset", &TView3DOptions::HorizOffset, &TView3DOptions::SetHorizOffset).Default(0);
    p.Property("Orthogonal", &TView3DOptions::Orthogonal, &TView3DOptions::SetOrthogonal).Default(true);
    p.Property("OrthoAngle", &TView3DOptions::OrthoAngle, &TView3DOptions::SetOrthoAngle).Default(45);
    p.Property("Perspective", &TView3DOptions::Perspective, &TView3DOptions::SetPerspective).Default(100);
    p.Property("Rotation", &TView3DOptions::Rotation, &TView3DOptions::SetRotationInteger).Default(345);
    p.Property("Tilt", &TView3DOptions::Tilt, &TView3DOptions::SetTilt).Default(0);
    p.Property("VertOffset", &TView3DOptions::VertOffset, &TView3DOptions::SetVertOffset).Default(0);
    p.Property("Zoom", &TView3DOptions::Zoom, &TView3DOptions::SetZoomInteger).Default(100);
    p.Property("ZoomText", &TView3DOptions::ZoomText, &TView3DOptions::SetZoomText).Default(true);
}

int TView3DOptions::Elevation() const
{
    // Rounds the double field as RoundToInt rounds. Example: 344.6 is read as 345.
    return RoundToInt(elevation_);
}

int TView3DOptions::Rotation() const
{
    return RoundToInt(rotation_);
}

int TView3DOptions::Zoom() const
{
    return RoundToInt(zoom_);
}

void TView3DOptions::Repaint()
{
    // Without an OnRepaint handler, changes to the options are stored silently.
    if (OnRepaint) {
        OnRepaint(this);
    }
}

void TView3DOptions::SetIntegerProperty(int& field, int value)
{
    // Shared by the integer settings: a repaint only when the value really changes.
    if (field != value) {
        field = value;
        Repaint();
    }
}

void TView3DOptions::SetBooleanProperty(bool& field, bool value)
{
    if (field != value) {
        field = value;
        Repaint();
    }
}

void TView3DOptions::SetElevation(double value)
{
    if (elevation_ != value) {
        elevation_ = value;
        Repaint();
    }
}

void TView3DOptions::SetRotation(double value)
{
    if (rotation_ != value) {
        rotation_ = value;
        Repaint();
    }
}

void TView3DOptions::SetZoom(double value)
{
    // OnChangedZoom receives the old zoom, rounded, because it runs before the field takes the new
    // value.
    if (zoom_ != value) {
        if (OnChangedZoom) {
            OnChangedZoom(Zoom());
        }
        zoom_ = value;
        Repaint();
    }
}

void TView3DOptions::SetFontZoom(int value)
{
    SetIntegerProperty(fontZoom_, value);
}

void TView3DOptions::SetPerspective(int value)
{
    SetIntegerProperty(perspective_, value);
}

void TView3DOptions::SetTilt(int value)
{
    SetIntegerProperty(tilt_, value);
}

void TView3DOptions::SetOrthoAngle(int value)
{
    SetIntegerProperty(orthoAngle_, value);
}

void TView3DOptions::SetOrthogonal(bool value)
{
    SetBooleanProperty(orthogonal_, value);
}

void TView3DOptions::SetZoomText(bool value)
{
    SetBooleanProperty(zoomText_, value);
}

void TView3DOptions::SetHorizOffset(int value)
{
    // The repaint comes first, then OnScrolled with true for a horizontal change (the vertical
    // setter passes false).
    if (horizOffset_ != value) {
        horizOffset_ = value;
        Repaint();
        if (OnScrolled) {
            OnScrolled(true);
        }
    }
}

void TView3DOptions::SetVertOffset(int value)
{
    if (vertOffset_ != value) {
        vertOffset_ = value;
        Repaint();
        if (OnScrolled) {
            OnScrolled(false);
        }
    }
}

void TView3DOptions::Assign(TPersistent* source)
{
    // Any other source goes to the base class. Fields are copied directly, so no repaint and no
    // zoom or scroll events fire.
    auto* o = dynamic_cast<TView3DOptions*>(source);
    if (o == nullptr) {
        inherited::Assign(source);
        return;
    }
    elevation_ = o->elevation_;
    fontZoom_ = o->fontZoom_;
    horizOffset_ = o->horizOffset_;
    orthoAngle_ = o->orthoAngle_;
    orthogonal_ = o->orthogonal_;
    perspective_ = o->perspective_;
    rotation_ = o->rotation_;
    tilt_ = o->tilt_;
    vertOffset_ = o->vertOffset_;
    zoom_ = o->zoom_;
    zoomText_ = o->zoomText_;
}

double TView3DOptions::CalcOrthoRatio() const
{
    // Not orthogonal gives a ratio of 1. Otherwise the result is the tangent of the angle, with
    // angles above 90 mirrored. Example: 45 gives 1, and 135 is mirrored to 45, giving 1 as well.
    if (!orthogonal_) {
        return 1.0;
    }
    int angle = orthoAngle_;
    if (angle > 90) {
        angle = 180 - angle;
    }
    return std::sin(angle * TeePiStep) / std::cos(angle * TeePiStep);
}

HPEN TeeCreatePenSmallDots(TColor color, int space)
{
    // With a space of 1 or more, a geometric pen uses a user style of a zero-length dash followed
    // by a gap of space + 1 units. Otherwise a cosmetic PS_ALTERNATE pen lights every other pixel.
    LOGBRUSH brush{BS_SOLID, ToRGB(color), 0};
    if (space >= 1) {
        const DWORD style[2] = {0, static_cast<DWORD>(space + 1)};
        return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &brush, 2, style);
    }
    return ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr);
}

void TeeSetTeePen(TPen* pen, TChartPen* chartPen, TColor color, HDC dc)
{
    // A small-dots pen replaces the whole pen handle and keeps only the raster mode. Colour, width
    // and style of the chart pen are not used on that path.
    if (chartPen->SmallDots()) {
        pen->SetHandle(TeeCreatePenSmallDots(color, chartPen->SmallSpace()));
        pen->SetMode(chartPen->Mode());
        return;
    }
    pen->Assign(chartPen);
    if (pen->Color() != color) {
        pen->SetColor(color);
    }
    // Pens thinner than 2 stay ordinary VCL pens. TeeCheckPenWidth turns a one-pixel styled pen
    // into width 0.
    if (chartPen->Width() < 2) {
        if (TeeCheckPenWidth && pen->Style() != psSolid && pen->Width() == 1) {
            pen->SetWidth(0);
        }
        return;
    }
    LOGBRUSH brush{BS_SOLID, ToRGB(color), 0};
    // The pen style's ordinal is used directly as the PS_ style bits of the extended pen.
    DWORD style = PS_GEOMETRIC | static_cast<DWORD>(chartPen->Style());
    switch (chartPen->EndStyle()) {
    // Round ends need no flag: they are what a geometric pen gets when no end-cap flag is given.
    case esRound: break;
    case esSquare: style |= PS_ENDCAP_SQUARE | PS_JOIN_BEVEL; break;
    case esFlat: style |= PS_ENDCAP_FLAT | PS_JOIN_MITER; break;
    }
    pen->SetHandle(ExtCreatePen(style, static_cast<DWORD>(chartPen->Width()), &brush, 0, nullptr));
    // The raster operation is set on the device context directly, matching the chart pen's mode,
    // because the new pen handle carries no mode of its own.
    SetROP2(dc, PenModeToRop2(chartPen->Mode()));
}

// ===== 3. The canvas interface ==============================================

TTeeCanvas::~TTeeCanvas() = default;

void TTeeCanvas::SetCanvas(TCanvas* canvas)
{
    // A null canvas is accepted. Until another canvas is set, every accessor that reads through
    // canvas_ must not be called.
    canvas_ = canvas;
    if (canvas_ != nullptr) {
        // The chart canvas changes these objects freely; no lock is wanted.
        canvas_->Font()->OwnerCriticalSection = nullptr;
        canvas_->Pen()->OwnerCriticalSection = nullptr;
        canvas_->Brush()->OwnerCriticalSection = nullptr;
    }
}

TFont* TTeeCanvas::Font() const
{
    return canvas_->Font();
}

TPen* TTeeCanvas::Pen() const
{
    return canvas_->Pen();
}

TBrush* TTeeCanvas::Brush() const
{
    return canvas_->Brush();
}

void TTeeCanvas::ResetState()
{
    TPen* pen = Pen();
    pen->SetColor(clBlack);
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    TBrush* brush = Brush();
    brush->SetBitmap(nullptr);
    brush->SetColor(0xFFFFFF);
    brush->SetStyle(bsSolid);
    TFont* font = Font();
    font->SetColor(clBlack);
    font->SetStyle(TFontStyles());
    font->SetCharset(1);
    font->SetName(GetDefaultFontName);
    font->SetSize(GetDefaultFontSize);
    blendTransparency_ = 0;
    // With no chart font remembered, TextWidth and TextHeight stop adding a shadow offset and
    // TextOut takes the plain path.
    chartFont_ = nullptr;
    SetBackColor(0xFFFFFF);
    SetBackMode(cbmTransparent);
    SetTextAlign(0);
}

namespace {

// The bitmap a chart brush paints with: its picture's (filtered) bitmap.
TBitmap* BrushPictureBitmap(TChartBrush* brush)
{
    // Without a picture or graphic there is no picture bitmap. A filtered result that is not a
    // TBitmap also gives nullptr, through the dynamic_cast.
    TTeePicture* image = brush->ImageIfAny();
    if (image == nullptr || image->Graphic() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<TBitmap*>(image->Filtered());
}

}  // namespace

void TTeeCanvas::AssignBrush(TChartBrush* brush, TColor color, TColor backColor)
{
    // Monochrome output paints every brush white.
    if (GetMonochrome()) {
        color = 0xFFFFFF;
    }
    TBitmap* pattern = BrushPictureBitmap(brush);
    if (pattern == nullptr) {
        pattern = brush->Bitmap();
    }
    // A pattern bitmap fills through the brush. For monochrome patterns GDI takes the foreground
    // from the text colour and the background from the back colour, so both are set here.
    if (pattern != nullptr) {
        Brush()->SetStyle(bsClear);
        Brush()->SetBitmap(pattern);
        ::SetTextColor(GetHandle(), ToRGB(color));
        SetBackMode(cbmOpaque);
        SetBackColor(backColor);
        return;
    }
    // Without a picture or pattern, the plain colour and style path does the work.
    AssignBrushColor(brush, color, backColor);
}

void TTeeCanvas::AssignBrushColor(TChartBrush* brush, TColor color, TColor backColor)
{
    if (GetMonochrome()) {
        color = 0xFFFFFF;
    }
    TBrush* canvasBrush = Brush();
    canvasBrush->SetBitmap(nullptr);
    // Colour and style are only written when they differ, so the canvas does not remake its brush
    // handle without need.
    if (canvasBrush->Color() != color) {
        canvasBrush->SetColor(color);
    }
    if (canvasBrush->Style() != brush->Style()) {
        canvasBrush->SetStyle(brush->Style());
    }
    // clNone as the back colour means hatch gaps stay transparent; any other colour fills them.
    if (backColor != clNone) {
        SetBackMode(cbmOpaque);
        SetBackColor(backColor);
    } else {
        SetBackMode(cbmTransparent);
    }
}

void TTeeCanvas::AssignVisiblePenColor(TPen* pen, TColor color)
{
    if (GetMonochrome()) {
        color = clBlack;
    }
    TPen* canvasPen = Pen();
    auto* chartPen = dynamic_cast<TChartPen*>(pen);
    // A plain pen is copied with its colour replaced. A hidden chart pen clears the style and
    // returns before the width check below.
    if (chartPen == nullptr) {
        canvasPen->Assign(pen);
        canvasPen->SetColor(color);
    } else if (!chartPen->Visible()) {
        canvasPen->SetStyle(psClear);
        return;
    } else if (IsWindowsNT && !GetSupportsFullRotation()) {
        TeeSetTeePen(canvasPen, chartPen, color, GetHandle());
    } else {
        canvasPen->Assign(pen);
        canvasPen->SetColor(color);
    }
    // The same width-0 rule as in TeeSetTeePen, applied to whichever pen the branches above
    // produced.
    if (TeeCheckPenWidth && canvasPen->Style() != psSolid && canvasPen->Width() == 1) {
        canvasPen->SetWidth(0);
    }
}

void TTeeCanvas::AssignFont(TTeeFont* font)
{
    TFont* canvasFont = Font();
    // The chart font takes the canvas's pixels per inch before the copy, so its size converts to
    // the same pixel height on this device.
    font->SetPixelsPerInch(canvasFont->PixelsPerInch());
    canvasFont->Assign(font);
    if (fontZoom_ != 100) {
        // Font zoom scales the point size. Example: size 8 at zoom 150 gives RoundToInt(12.0) =
        // 12.
        canvasFont->SetSize(RoundToInt(font->Size() * fontZoom_ * 0.01));
    }
    if (GetMonochrome()) {
        canvasFont->SetColor(clBlack);
    }
    HDC dc = GetHandle();
    // The extra spacing is only written to the device context when it differs.
    if (GetTextCharacterExtra(dc) != font->InterCharSize()) {
        SetTextCharacterExtra(dc, font->InterCharSize());
    }
    // Remembering the font lets TextWidth, TextHeight and TextOut find its shadow, outline,
    // gradient and picture. The font is also told which canvas drew it.
    chartFont_ = font;
    font->Canvas = this;
}

TTeeBlend* TTeeCanvas::BeginBlending(const TRect& rect, TTeeTransparency transparency)
{
    // Only the low seven bits of the transparency are kept, so 200 becomes 72. The blend captures
    // the area under `rect` now, before the caller draws over it.
    blendTransparency_ = transparency & 127;
    return new TTeeBlend(this, rect);
}

void TTeeCanvas::EndBlending(TTeeBlend* blend)
{
    // The blend mixes the kept snapshot with what has been drawn since, at the stored
    // transparency, and is then freed. A null blend is ignored.
    if (blend == nullptr) {
        return;
    }
    blend->DoBlend(blendTransparency_);
    delete blend;
}

namespace {

[[nodiscard]] bool ShadowShows(TTeeFont* font)
{
    // True only for a font whose shadow part exists and is visible.
    if (font == nullptr) {
        return false;
    }
    TTeeShadow* shadow = font->ShadowIfAny();
    return shadow != nullptr && shadow->Visible();
}

}  // namespace

int TTeeCanvas::TextWidth(const AnsiString& text)
{
    int width = canvas_->TextExtent(text).cx;
    if (ShadowShows(chartFont_)) {
        // The shadow offset widens the text by its absolute size. Example: text 40 wide with a
        // horizontal shadow of -3 measures 43.
        width += std::abs(chartFont_->ShadowIfAny()->HorizSize());
    }
    return width;
}

int TTeeCanvas::TextHeight(const AnsiString& text)
{
    int height = canvas_->TextExtent(text).cy;
    if (ShadowShows(chartFont_)) {
        height += std::abs(chartFont_->ShadowIfAny()->VertSize());
    }
    return height;
}

SIZE TTeeCanvas::TextExtent(const WideString& text)
{
    SIZE size{0, 0};
    // An empty string measures 0 by 0 without asking GDI.
    if (!text.empty()) {
        GetTextExtentPoint32W(GetHandle(), text.data(), static_cast<int>(text.size()), &size);
    }
    return size;
}

int TTeeCanvas::TextWidth(const WideString& text)
{
    int width = TextExtent(text).cx;
    if (ShadowShows(chartFont_)) {
        width += std::abs(chartFont_->ShadowIfAny()->HorizSize());
    }
    return width;
}

int TTeeCanvas::TextHeight(const WideString& text)
{
    int height = TextExtent(text).cy;
    if (ShadowShows(chartFont_)) {
        height += std::abs(chartFont_->ShadowIfAny()->VertSize());
    }
    return height;
}

void TTeeCanvas::TextOut(int x, int y, const AnsiString& text, bool markup)
{
    // Marked-up text goes to the HTML hook only when one is installed; otherwise it is drawn as
    // plain text.
    if (markup && TeeHtmlTextOut != nullptr) {
        TeeHtmlTextOut(this, x, y, text);
        return;
    }
    TextOut(x, y, text);
}

void TTeeCanvas::Arc(int left, int top, int right, int bottom, double startAngle, double endAngle)
{
    // The angles become the two radial points that GDI Arc expects. y is subtracted because screen
    // y grows downwards. Example: a start angle of 0 gives the point (xc + xr, yc).
    const int xr = (right - left) / 2;
    const int yr = (bottom - top) / 2;
    const int xc = left + xr;
    const int yc = top + yr;
    auto point = [&](double angle) {
        const double a = angle * TeePiStep;
        return TPoint{xc + RoundToInt(xr * std::cos(a)), yc - RoundToInt(yr * std::sin(a))};
    };
    const TPoint s = point(startAngle);
    const TPoint e = point(endAngle);
    Arc(left, top, right, bottom, s.x, s.y, e.x, e.y);
}

void TTeeCanvas::Frame3D(TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    TPen* pen = Pen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    // Right and bottom are made inclusive for the polylines. Each ring then moves in by one, and
    // the +1 at the end makes the rectangle exclusive again, so the caller gets the area inside
    // the frame. Example: (0, 0, 10, 10) with width 2 becomes (2, 2, 8, 8).
    rect.right -= 1;
    rect.bottom -= 1;
    for (int i = 0; i < width; ++i) {
        pen->SetColor(topColor);
        const TPoint top[3] = {{rect.left, rect.bottom}, {rect.left, rect.top}, {rect.right, rect.top}};
        Polyline(top);
        pen->SetColor(bottomColor);
        // The bottom line ends at left - 1 because LineTo leaves out its last pixel, so the
        // lower-left corner still gets painted.
        const TPoint bottom[3] = {{rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left - 1, rect.bottom}};
        Polyline(bottom);
        rect.left += 1;
        rect.top += 1;
        rect.right -= 1;
        rect.bottom -= 1;
    }
    rect.right += 1;
    rect.bottom += 1;
}

void TTeeCanvas::DoHorizLine(int x0, int x1, int y)
{
    MoveTo(x0, y);
    LineTo(x1, y);
}

void TTeeCanvas::DoVertLine(int x, int y0, int y1)
{
    MoveTo(x, y0);
    LineTo(x, y1);
}

void TTeeCanvas::Line(int x0, int y0, int x1, int y1)
{
    MoveTo(x0, y0);
    LineTo(x1, y1);
}

void TTeeCanvas::PolygonGradient(std::span<const TPoint> points, TCustomTeeGradient* gradient)
{
    // The gradient fills the polygon's bounding box while clipped to the polygon, so only the
    // polygon shows. The clip level pushed here is popped straight after.
    ClipPolygon(points, false);
    gradient->Draw(this, RectFromPolygon(points));
    UnClipRectangle();
    // The outline is drawn with a clear brush, so the gradient underneath stays visible. The brush
    // style is put back afterwards.
    if (Pen()->Style() != psClear) {
        const TBrushStyle old = Brush()->Style();
        Brush()->SetStyle(bsClear);
        Polygon(points);
        Brush()->SetStyle(old);
    }
}

void TTeeCanvas::InternalDark(TColor color, int quantity)
{
    const TColor dark = ApplyDark(color, quantity);
    // A hatched or clear brush darkens the back colour that fills the gaps; only a solid brush
    // changes its own colour.
    if (Brush()->Style() != bsSolid) {
        SetBackColor(dark);
    } else {
        Brush()->SetColor(dark);
    }
}

namespace {

// The arrow of both canvases, built in a frame rotated so that the arrow
// points along +x; `map` turns a rotated-frame point into a device point.
struct TArrowFrame {
    // s and c are the sine and cosine of the arrow's direction, with screen y flipped. a and b
    // give `to` in the rotated frame, and a0 gives the x of `from` there.
    double s = 0;
    double c = 0;
    double a = 0;
    double b = 0;
    double a0 = 0;
    int length = 0;

    [[nodiscard]] bool Init(const TPoint& from, const TPoint& to, int headLength)
    {
        const double dx = double(to.x) - from.x;
        const double dy = double(from.y) - to.y;
        // A zero-length arrow has no direction and is skipped. The negated test also rejects a NaN
        // distance.
        const double d = TeeDistance(dy, dx);
        if (!(d > 0)) {
            return false;
        }
        // The head is never longer than the whole arrow.
        length = std::min(headLength, RoundToInt(d));
        s = dy / d;
        c = dx / d;
        a = to.x * c - to.y * s;
        b = to.x * s + to.y * c;
        a0 = from.x * c - from.y * s;
        return true;
    }
    [[nodiscard]] TPoint Back(double p, double q) const
    {
        // The inverse of the rotation used in Init: x = p c + q s, y = -p s + q c.
        return TPoint{RoundToInt(p * c + q * s), RoundToInt(-p * s + q * c)};
    }
};

}  // namespace

void TTeeCanvas::Arrow(bool filled, double shaftPercent, const TPoint& from, const TPoint& to, int headWidth,
                       int headLength)
{
    TArrowFrame f;
    if (!f.Init(from, to, headLength)) {
        return;
    }
    // base is where the head meets the shaft, `length` back from the tip along the arrow's axis.
    // h1 and h2 are the head's two wing corners, half the head width either side.
    const double base = f.a - f.length;
    const TPoint h1 = f.Back(base, f.b - headWidth / 2.0);
    const TPoint h2 = f.Back(base, f.b + headWidth / 2.0);
    if (filled) {
        // The shaft is shaftPercent of the head width. Example: a head width of 20 at 50 percent
        // gives h = 5, a shaft 10 wide. The seven points run from the tail, round the head, and
        // back.
        const double h = headWidth * (shaftPercent * 0.005);
        const TPoint points[7] = {f.Back(f.a0, f.b + h), f.Back(f.a0, f.b - h), f.Back(base, f.b - h), h1, to, h2,
                                  f.Back(base, f.b + h)};
        Polygon(points);
    } else {
        // Line leaves the pen at `to`, so LineTo draws the first wing to h2, and the last line
        // draws the other wing to h1.
        Line(from, to);
        LineTo(h2);
        Line(to, h1);
    }
}

// --- TCanvas3D bases ---------------------------------------------------------

void TCanvas3D::Assign(TCanvas3D* source)
{
    SetMonochrome(source->GetMonochrome());
    // The view options are shared by pointer, not owned or copied.
    view3DOptions_ = source->view3DOptions_;
}

void TCanvas3D::HorizLine3D(int left, int right, int y, int z)
{
    MoveTo3D(left, y, z);
    LineTo3D(right, y, z);
}

void TCanvas3D::VertLine3D(int x, int top, int bottom, int z)
{
    MoveTo3D(x, top, z);
    LineTo3D(x, bottom, z);
}

void TCanvas3D::ZLine3D(int x, int y, int z0, int z1)
{
    MoveTo3D(x, y, z0);
    LineTo3D(x, y, z1);
}

void TCanvas3D::LineWithZ(int x0, int y0, int x1, int y1, int z)
{
    MoveTo3D(x0, y0, z);
    LineTo3D(x1, y1, z);
}

void TCanvas3D::MoveTo3D(int x, int y, int z)
{
    // Each 3D line projects both of its ends through Calculate3DPosition and then draws in 2D.
    MoveTo(Calculate3DPosition(x, y, z));
}

void TCanvas3D::LineTo3D(int x, int y, int z)
{
    LineTo(Calculate3DPosition(x, y, z));
}

void TCanvas3D::FrontPlaneBegin()
{
    // Nested front-plane blocks are counted. Only the outermost Begin turns rotation off, and only
    // its matching End turns it back on.
    if (frontPlane_ == 0) {
        DisableRotation();
    }
    ++frontPlane_;
}

void TCanvas3D::FrontPlaneEnd()
{
    --frontPlane_;
    if (frontPlane_ == 0) {
        EnableRotation();
    } else if (frontPlane_ < 0) {
        // An unpaired end leaves the counter at rest rather than negative.
        frontPlane_ = 0;
    }
}

void TCanvas3D::PolygonWithZ(std::span<const TPoint> points, int z)
{
    // scratch_ is reused from call to call, so once it is large enough, drawing allocates nothing.
    scratch_.resize(points.size());
    ProjectPoints(points, z, scratch_.data());
    Polygon(scratch_);
}

void TCanvas3D::Polyline(std::span<const TPoint> points, int z)
{
    scratch_.resize(points.size());
    ProjectPoints(points, z, scratch_.data());
    Polyline(std::span<const TPoint>(scratch_));
}

TPointArray TCanvas3D::Calc3DPoints(std::span<const TPoint> points, int z)
{
    // Unlike the drawing helpers, this returns a new array the caller keeps.
    TPointArray result(points.size());
    ProjectPoints(points, z, result.data());
    return result;
}

void TCanvas3D::ProjectPoints(std::span<const TPoint> points, int z, TPoint* result)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        result[i] = Calculate3DPosition(points[i].x, points[i].y, z);
    }
}

TRect TCanvas3D::CalcRect3D(const TRect& rect, int z)
{
    // Only two corners are projected, so under rotation the result is not a bounding box.
    // RectFromRectZ projects all four corners for that.
    const TPoint a = Calculate3DPosition(rect.left, rect.top, z);
    const TPoint b = Calculate3DPosition(rect.right, rect.bottom, z);
    return TRect{a.x, a.y, b.x, b.y};
}

void TCanvas3D::FourPointsFromRect(const TRect& rect, int z, TPoint* points)
{
    points[0] = Calculate3DPosition(rect.left, rect.top, z);
    points[1] = Calculate3DPosition(rect.right, rect.top, z);
    points[2] = Calculate3DPosition(rect.right, rect.bottom, z);
    points[3] = Calculate3DPosition(rect.left, rect.bottom, z);
}

TRect TCanvas3D::RectFromRectZ(const TRect& rect, int z)
{
    TPoint p[4];
    FourPointsFromRect(rect, z, p);
    // The bounds of the four projected corners, exclusive on the right and bottom.
    return RectFromPolygon(p);
}

void TCanvas3D::CalcPieAngles(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, double& startAngle,
                              double& endAngle)
{
    const int xr = (x2 - x1) / 2;
    const int yr = (y2 - y1) / 2;
    const int xc = x1 + xr;
    const int yc = y1 + yr;
    auto angle = [&](int x, int y) {
        // Angles are measured round the ellipse centre with screen y flipped. Negative results
        // from atan2 are lifted by a full turn, so both angles start at 0.
        double a = std::atan2(double(yc) - y, double(x) - xc);
        if (a < 0) {
            a += 2 * std::numbers::pi;
        }
        return a * 57.29577951308232;
    };
    startAngle = angle(x3, y3);
    endAngle = angle(x4, y4);
    // An end angle of exactly 0 becomes 361, so an arc ending on the start line lies past any
    // start angle.
    if (endAngle == 0) {
        endAngle = 361;
    }
}

void TCanvas3D::RotatedEllipse(int left, int top, int right, int bottom, int z, double angle)
{
    const double cx = (double(left) + right) * 0.5;
    const double cy = (double(top) + bottom) * 0.5;
    const double a = cx - left;
    const double b = cy - top;
    const double theta = angle * TeePiStep;
    const double st = std::sin(theta);
    const double ct = std::cos(theta);
    // 64 points whose parameter runs from 0 to exactly one full turn, so the last point repeats
    // the first and the outline closes.
    TPoint points[64];
    for (int i = 0; i < 64; ++i) {
        const double t = i * 2 * std::numbers::pi / 63;
        const double u = a * std::sin(t);
        const double v = b * std::cos(t);
        points[i] = TPoint{RoundToInt(ct * u + st * v + cx), RoundToInt(-u * st + ct * v + cy)};
    }
    // The fill is a fan of 63 triangles from the centre, drawn with the pen cleared so their
    // shared edges leave no lines. The pen style is then put back for the outline.
    if (Brush()->Style() != bsClear) {
        const TPenStyle old = Pen()->Style();
        Pen()->SetStyle(psClear);
        const TPoint centre{RoundToInt(cx), RoundToInt(cy)};
        for (int i = 0; i < 63; ++i) {
            const TPoint tri[3] = {centre, points[i], points[i + 1]};
            PolygonWithZ(tri, z);
        }
        Pen()->SetStyle(old);
    }
    if (Pen()->Style() != psClear) {
        Polyline(points, z);
    }
}

void TCanvas3D::StretchDraw(const TRect& rect, TGraphic* graphic, int position, TCanvas3DPlane plane)
{
    // Nothing is drawn for a missing or empty graphic. The pen is cleared and not put back
    // afterwards.
    if (graphic == nullptr || graphic->Empty()) {
        return;
    }
    Pen()->SetStyle(psClear);
    TBitmap* bitmap = dynamic_cast<TBitmap*>(graphic);
    std::unique_ptr<TBitmap> temporary;
    // A graphic that is not a bitmap is first drawn into a temporary bitmap of its own size.
    if (bitmap == nullptr) {
        temporary = std::make_unique<TBitmap>();
        temporary->SetSize(graphic->Width(), graphic->Height());
        temporary->Canvas()->Draw(0, 0, graphic);
        bitmap = temporary.get();
    }
    const int w = bitmap->Width();
    const int h = bitmap->Height();
    if (w <= 0 || h <= 0) {
        return;
    }
    // The bitmap is switched to 24 bits a pixel so that each scan line holds blue, green, red
    // triples. A bitmap passed in by the caller is changed in place.
    bitmap->SetPixelFormat(pf24bit);
    const double cellW = double(rect.right - rect.left) / w;
    const double cellH = double(rect.bottom - rect.top) / h;
    auto project = [&](int u, int v) {
        switch (plane) {
        // cpZ is a plane at depth `position`, cpY a horizontal plane at height `position`, and any
        // other value a plane at x = `position` with u running in depth.
        case cpZ: return Calculate3DPosition(u, v, position);
        case cpY: return Calculate3DPosition(u, position, v);
        case cpX: break;
        }
        return Calculate3DPosition(position, v, u);
    };
    HDC dc = GetHandle();
    const bool dcBrush = TeeSetDCBrushColor != nullptr;
    HGDIOBJ oldBrush = nullptr;
    // With the DC brush each pixel only changes the stock brush's colour. Otherwise the canvas
    // brush colour changes for every pixel.
    if (dcBrush) {
        oldBrush = SelectObject(dc, StockDCBrush());
    }
    for (int row = 0; row < h; ++row) {
        const BYTE* line = bitmap->ScanLine(row);
        // Cell edges are rounded from the running position, so neighbouring cells share their
        // edges and leave no gaps.
        const int top = rect.top + RoundToInt(row * cellH);
        const int bottom = rect.top + RoundToInt((row + 1) * cellH);
        for (int col = 0; col < w; ++col) {
            const int left = rect.left + RoundToInt(col * cellW);
            const int right = rect.left + RoundToInt((col + 1) * cellW);
            const BYTE* px = line + 3 * col;
            // Scan lines hold blue first, so the bytes are reversed into the colour.
            const TColor color = PackRGB(px[2], px[1], px[0]);
            const TPoint p[4] = {project(left, top), project(right, top), project(right, bottom),
                                 project(left, bottom)};
            if (dcBrush) {
                TeeSetDCBrushColor(dc, ToRGB(color));
                ::Polygon(dc, p, 4);
            } else {
                Brush()->SetColor(color);
                Polygon(p);
            }
        }
    }
    if (dcBrush) {
        SelectObject(dc, oldBrush);
    }
}

// ===== 4. Clipping ===========================================================

void TTeeCanvas::AddClipRegion(HRGN region, int mode)
{
    // Every clip pushes, so that each UnClipRectangle has its level to pop
    // even when the region could not be made.
    HDC dc = GetHandle();
    SaveClipRgn(dc);
    ++clipDepth_;
    if (region != nullptr) {
        ExtSelectClipRgn(dc, region, mode);
        // GDI copies the region into the clip, so it can be deleted straight away.
        DeleteObject(region);
    }
}

void TTeeCanvas::PopClip()
{
    HDC dc = GetHandle();
    // When there is no saved level to restore, the clip is removed entirely. The depth counter
    // never goes below 0.
    if (!RestoreClipRgn(dc)) {
        SelectClipRgn(dc, nullptr);
    }
    if (clipDepth_ > 0) {
        --clipDepth_;
    }
}

namespace {

[[nodiscard]] TRect RectToDevice(HDC dc, const TRect& rect)
{
    TPoint p[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    // Clip regions are in device units, so the logical rectangle is converted through the DC's
    // mapping.
    LPtoDP(dc, p, 2);
    return TRect{p[0].x, p[0].y, p[1].x, p[1].y};
}

}  // namespace

void ClipCanvas(TCanvas* canvas, const TRect& rect)
{
    HDC dc = canvas->Handle();
    // Saves and clips without touching any clip depth counter. It must be paired with UnClipCanvas
    // on the same canvas.
    SaveClipRgn(dc);
    const TRect r = RectToDevice(dc, rect);
    if (HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom)) {
        ExtSelectClipRgn(dc, region, RGN_AND);
        DeleteObject(region);
    }
}

void UnClipCanvas(TCanvas* canvas)
{
    HDC dc = canvas->Handle();
    if (!RestoreClipRgn(dc)) {
        SelectClipRgn(dc, nullptr);
    }
}

void TTeeCanvas::ClipRectangle(const TRect& rect, int roundSize)
{
    HDC dc = GetHandle();
    const TRect r = RectToDevice(dc, rect);
    // With a roundSize of 0 the region is an ordinary rectangle.
    AddClipRegion(CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, roundSize, roundSize), RGN_AND);
}

void TTeeCanvas::ClipEllipse(const TRect& rect, bool inverted)
{
    HDC dc = GetHandle();
    if (inverted) {
        // The inverted ellipse uses the rectangle as given and XORs it with the current clip, so
        // drawing is kept out of the ellipse inside the clipped area.
        AddClipRegion(CreateEllipticRgn(rect.left, rect.top, rect.right, rect.bottom), RGN_XOR);
        return;
    }
    const TRect r = RectToDevice(dc, rect);
    AddClipRegion(CreateEllipticRgn(r.left, r.top, r.right, r.bottom), RGN_AND);
}

void TTeeCanvas::ClipPolygon(std::span<const TPoint> points, bool inverted)
{
    HDC dc = GetHandle();
    HRGN region = nullptr;
    // No points means no region, yet AddClipRegion still pushes a level for the matching unclip.
    // Inverted clips subtract the polygon with RGN_DIFF.
    if (!points.empty()) {
        // In any mapping mode other than MM_TEXT the points are converted to device units first.
        if (GetMapMode(dc) != MM_TEXT) {
            TPointArray device(points.begin(), points.end());
            LPtoDP(dc, device.data(), static_cast<int>(device.size()));
            region = CreatePolygonRgn(device.data(), static_cast<int>(device.size()), ALTERNATE);
        } else {
            region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
        }
    }
    AddClipRegion(region, inverted ? RGN_DIFF : RGN_AND);
}

void ClipEllipse(TTeeCanvas* canvas, const TRect& rect)
{
    canvas->ClipEllipse(rect, false);
}

void ClipRoundRectangle(TTeeCanvas* canvas, const TRect& rect, int roundSize)
{
    canvas->ClipRectangle(rect, roundSize);
}

void ClipPolygon(TTeeCanvas* canvas, std::span<const TPoint> points)
{
    canvas->ClipPolygon(points, false);
}

TRect RectFromPolygon(std::span<const TPoint> points)
{
    if (points.empty()) {
        return TeeZeroRect;
    }
    TRect r{points[0].x, points[0].y, points[0].x, points[0].y};
    // The first point sets both edges, so each later point can only widen one side per axis, which
    // is why else-if is enough.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const TPoint& p = points[i];
        if (p.x < r.left) {
            r.left = p.x;
        } else if (p.x > r.right) {
            r.right = p.x;
        }
        if (p.y < r.top) {
            r.top = p.y;
        } else if (p.y > r.bottom) {
            r.bottom = p.y;
        }
    }
    // Right and bottom become exclusive. Example: (0, 0) and (4, 2) give (0, 0, 5, 3).
    ++r.right;
    ++r.bottom;
    return r;
}

TRect RectFromTriangle(const TPoint& p0, const TPoint& p1, const TPoint& p2)
{
    const TPoint p[3] = {p0, p1, p2};
    return RectFromPolygon(p);
}

bool RectangleInRectangle(const TRect& inner, const TRect& outer)
{
    // Both corners of `inner` must lie in `outer`, edges included.
    return PointInRect(outer, inner.left, inner.top) && PointInRect(outer, inner.right, inner.bottom);
}

bool TTeeCanvas::ConvexHull(TPointArray& points)
{
    // Three points are taken as their own hull without being reordered. Fewer than three cannot
    // make one.
    if (points.size() == 3) {
        return true;
    }
    if (points.size() < 3) {
        return false;
    }
    // The pivot: smallest y, and among those the largest x.
    std::size_t pivotIndex = 0;
    // The search starts from bounds of ±10,000,000.
    int minY = 10000000;
    int maxX = -10000000;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint& p = points[i];
        if (p.y < minY || (p.y == minY && p.x > maxX)) {
            minY = p.y;
            maxX = p.x;
            pivotIndex = i;
        }
    }
    const TPoint pivot = points[pivotIndex];
    // The pivot is swapped out with the last point and removed. It is appended again after the
    // scan.
    points[pivotIndex] = points.back();
    points.pop_back();

    std::vector<float> keys(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dx = double(pivot.x) - points[i].x;
        const double dy = double(pivot.y) - points[i].y;
        const double d = std::hypot(dy, dx);
        // Every point lies at the pivot's height or below it on screen, so dx / d, a value from -1
        // to 1, orders the points by angle round the pivot. A point on top of the pivot gets 0.
        keys[i] = d == 0 ? 0.0f : static_cast<float>(dx / d);
    }
    // Sort points by key; equal keys keep no particular order.
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    TPointArray sorted(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = points[order[i]];
    }
    points = std::move(sorted);

    std::size_t i = 1;
    // A scan in the style of Graham's: a point stays only if it makes a negative turn between its
    // neighbours. Otherwise it is removed and the scan steps back one, so earlier points are
    // checked again. The last point is tested against the pivot.
    while (points.size() > 1 && i < points.size() - 1) {
        const TPoint& prev = points[i - 1];
        const TPoint& p = points[i];
        const TPoint& next = i + 1 < points.size() ? points[i + 1] : pivot;
        if (Cross(prev, p, next) < 0) {
            ++i;
        } else {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
            if (i > 1) {
                --i;
            }
        }
    }
    // The hull ends with the pivot. The caller's array is replaced by the hull.
    points.push_back(pivot);
    return true;
}

// ===== 5. The GDI 3D canvas ==================================================

int TeeNumCylinderSides = 16;

TTeeCanvas3D::TTeeCanvas3D()
{
    // A canvas starts with no font zoom.
    fontZoom_ = 100;
}

TTeeCanvas3D::~TTeeCanvas3D()
{
    // Frees the buffer bitmap and drops the canvas pointer if it pointed into that bitmap.
    DeleteBitmap();
}

// --- Simple state and primitives ---------------------------------------------

HDC TTeeCanvas3D::GetHandle()
{
    return canvas_->Handle();
}

TColor TTeeCanvas3D::GetBackColor()
{
    return static_cast<TColor>(GetBkColor(GetHandle()));
}

TCanvasBackMode TTeeCanvas3D::GetBackMode()
{
    const int mode = GetBkMode(GetHandle());
    // Any GDI mode other than OPAQUE or TRANSPARENT is reported as cbmNone.
    return mode == OPAQUE ? cbmOpaque : mode == TRANSPARENT ? cbmTransparent : cbmNone;
}

TColor TTeeCanvas3D::GetPixel(int x, int y)
{
    return canvas_->Pixels(x, y);
}

UINT TTeeCanvas3D::GetTextAlign()
{
    return ::GetTextAlign(GetHandle());
}

void TTeeCanvas3D::SetBackColor(TColor color)
{
    SetBkColor(GetHandle(), ToRGB(color));
}

void TTeeCanvas3D::SetBackMode(TCanvasBackMode mode)
{
    // The enum's value is passed straight through as the GDI background mode.
    SetBkMode(GetHandle(), static_cast<int>(mode));
}

void TTeeCanvas3D::SetPixel(int x, int y, TColor color)
{
    ::SetPixel(GetHandle(), x, y, ToRGB(color));
}

void TTeeCanvas3D::SetTextAlign(UINT align)
{
    ::SetTextAlign(GetHandle(), align);
}

void TTeeCanvas3D::SetMonochrome(bool value)
{
    if (monochrome_ != value) {
        monochrome_ = value;
        // Marking the canvas dirty stops ReDrawBitmap from showing the buffer drawn in the old
        // colours.
        dirty_ = true;
        if (view3DOptions_ != nullptr) {
            view3DOptions_->Repaint();
        }
    }
}

void TTeeCanvas3D::Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    ::Arc(GetHandle(), left, top, right, bottom, x3, y3, x4, y4);
}

void TTeeCanvas3D::Ellipse(int x1, int y1, int x2, int y2)
{
    ::Ellipse(GetHandle(), x1, y1, x2, y2);
}

void TTeeCanvas3D::LineTo(int x, int y)
{
    ::LineTo(GetHandle(), x, y);
}

void TTeeCanvas3D::MoveTo(int x, int y)
{
    MoveToEx(GetHandle(), x, y, nullptr);
}

void TTeeCanvas3D::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    ::Pie(GetHandle(), x1, y1, x2, y2, x3, y3, x4, y4);
}

void TTeeCanvas3D::Rectangle(int left, int top, int right, int bottom)
{
    ::Rectangle(GetHandle(), left, top, right, bottom);
}

void TTeeCanvas3D::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    ::RoundRect(GetHandle(), left, top, right, bottom, width, height);
}

void TTeeCanvas3D::FillRect(const TRect& rect)
{
    // Fills with the canvas brush's handle through GDI, bypassing the VCL canvas's own FillRect.
    HDC dc = GetHandle();
    ::FillRect(dc, &rect, Brush()->Handle());
}

void TTeeCanvas3D::EraseBackground(const TRect& rect)
{
    FillRect(rect);
}

void TTeeCanvas3D::Polyline(std::span<const TPoint> points)
{
    ::Polyline(GetHandle(), points.data(), static_cast<int>(points.size()));
}

void TTeeCanvas3D::Polygon(std::span<const TPoint> points)
{
    ::Polygon(GetHandle(), points.data(), static_cast<int>(points.size()));
}

void TTeeCanvas3D::Draw(int x, int y, TGraphic* graphic)
{
    if (graphic != nullptr && !graphic->Empty()) {
        canvas_->Draw(x, y, graphic);
    }
}

void TTeeCanvas3D::StretchDraw(const TRect& rect, TGraphic* graphic)
{
    if (graphic != nullptr) {
        canvas_->StretchDraw(rect, graphic);
    }
}

void TTeeCanvas3D::ClipRectangle(const TRect& rect)
{
    HDC dc = GetHandle();
    const TRect r = RectToDevice(dc, rect);
    // Pushes one clip level; UnClipRectangle pops it.
    AddClipRegion(CreateRectRgn(r.left, r.top, r.right, r.bottom), RGN_AND);
}

void TTeeCanvas3D::UnClipRectangle()
{
    PopClip();
}

// --- Projection ----------------------------------------------------------------

TRect TTeeCanvas3D::InitWindow(TCanvas* destCanvas, TView3DOptions* options, TColor, bool is3D, const TRect& userRect)
{
    // Drawing is prepared here: the projection mode, the zoom and the target canvas. The caller
    // then uses the returned rectangle as its drawing area.
    bounds_ = userRect;
    view3DOptions_ = options;
    if (options != nullptr) {
        fontZoom_ = options->FontZoom();
    }
    is3D_ = is3D;
    orthogonal_ = false;
    zoom_ = 1.0;
    if (is3D && options != nullptr) {
        orthogonal_ = options->Orthogonal();
        if (orthogonal_) {
            int angle = options->OrthoAngle();
            // Angles above 90 turn the depth to the left (orthoX_ -1) and are mirrored. Example:
            // 120 becomes 60. orthoY_ is the tangent, falling back to 1 when the cosine is below
            // 0.01, which is near 90.
            if (angle > 90) {
                orthoX_ = -1.0;
                angle = 180 - angle;
            } else {
                orthoX_ = 1.0;
            }
            const double s = std::sin(angle * TeePiStep);
            const double c = std::cos(angle * TeePiStep);
            orthoY_ = c >= 0.01 ? s / c : 1.0;
        }
        // The zoom percentage becomes a factor: 150 gives 1.5.
        zoom_ = options->Zoom() * 0.01;
        zoomText_ = options->ZoomText();
    }
    CalcTrigValues();
    if (useBuffer_) {
        const int w = userRect.right - userRect.left;
        const int h = userRect.bottom - userRect.top;
        if (bitmap_ == nullptr) {
            // 24 bits a pixel from the start: shadows, blends and filters
            // work on 24-bit scan lines, and converting later would remake
            // the device context in the middle of a drawing.
            bitmap_ = std::make_unique<TBitmap>();
            bitmap_->SetPixelFormat(pf24bit);
        }
        // The buffer is one pixel wider and taller than the area. Drawing starts at (0, 0) in it,
        // and ShowImage later copies it to userRect's corner.
        TeeSetBitmapSize(bitmap_.get(), w + 1, h + 1);
        SetCanvas(bitmap_->Canvas());
        return TRect{0, 0, w, h};
    }
    SetCanvas(destCanvas);
    return userRect;
}

void TTeeCanvas3D::CalcTrigValues()
{
    if (orthogonal_) {
        // In orthogonal mode Calc3DPos uses orthoX_ and orthoY_ instead, so the trigonometry is
        // not needed.
        return;
    }
    double e = 0;
    double r = 0;
    double t = 0;
    if (view3DOptions_ != nullptr) {
        e = -view3DOptions_->Elevation();
        r = -view3DOptions_->Rotation();
        t = view3DOptions_->Tilt();
    }
    isPerspective_ = false;
    perspec_ = 0;
    // Elevation and rotation are negated before use. The sines and cosines are worked out in long
    // double, then copied to doubles for the hot projection paths.
    s1_ = std::sin(static_cast<long double>(e * TeePiStep));
    c1_ = std::cos(static_cast<long double>(e * TeePiStep));
    s2_ = std::sin(static_cast<long double>(r * TeePiStep));
    c2_ = std::cos(static_cast<long double>(r * TeePiStep));
    s3_ = std::sin(static_cast<long double>(t * TeePiStep));
    c3_ = std::cos(static_cast<long double>(t * TeePiStep));
    s1d_ = static_cast<double>(s1_);
    c1d_ = static_cast<double>(c1_);
    s2d_ = static_cast<double>(s2_);
    c2d_ = static_cast<double>(c2_);
    s3d_ = static_cast<double>(s3_);
    c3d_ = static_cast<double>(c3_);
    // A tilt of 0 lets RotateRest skip the last rotation.
    isTilted_ = t != 0;
    k_[0] = static_cast<double>(c2_ * s3_);
    // These two products are kept no smaller than 1e-5.
    k_[1] = std::max(static_cast<double>(c2_ * c3_), 1e-5);
    k_[2] = std::max(static_cast<double>(s1_ * s2_ * s3_ + c1_ * c3_), 1e-5);
    k_[3] = static_cast<double>(c3_ * s1_ * s2_ - c1_ * s3_);
    k_[4] = static_cast<double>(c1_ * s2_ * s3_ - c3_ * s1_);
    k_[5] = static_cast<double>(c1_ * c3_ * s2_ + s1_ * s3_);
}

void TTeeCanvas3D::Projection(int maxDepth, const TRect&, const TRect& chartRect)
{
    // The chart rectangle's middle is the centre of rotation, and half the depth is its z.
    // Scrolling offsets move only the place where the centre lands on screen.
    RectCenter(chartRect, xCenter_, yCenter_);
    zCenter_ = RoundToInt(maxDepth * 0.5);
    xCenterOffset_ = xCenter_;
    yCenterOffset_ = yCenter_;
    if (view3DOptions_ != nullptr) {
        xCenterOffset_ += view3DOptions_->HorizOffset();
        yCenterOffset_ += view3DOptions_->VertOffset();
        CalcPerspective(chartRect);
    }
}

void TTeeCanvas3D::FollowViewOptions(const TRect& rect)
{
    // This only ever turns orthogonal mode off, never on. Turning it on again needs InitWindow.
    if (view3DOptions_ != nullptr && !view3DOptions_->Orthogonal()) {
        orthogonal_ = false;
    }
    CalcTrigValues();
    CalcPerspective(rect);
}

void TTeeCanvas3D::CalcPerspective(const TRect& rect)
{
    isPerspective_ = view3DOptions_ != nullptr && view3DOptions_->Perspective() > 0;
    if (isPerspective_) {
        // The width is at least 1 so that an empty rectangle cannot divide by zero. perspec_ grows
        // with the Perspective setting and shrinks as the chart gets wider.
        const int width = std::max(rect.right - rect.left, 1);
        perspec_ = view3DOptions_->Perspective() * zoom_ * 0.006666666666666667 / width;
    }
}

// The rotation's steps after the turn about the vertical axis (t and u, from
// x and z): the perspective scale, the elevation and the tilt, unrounded.
inline void TTeeCanvas3D::RotateRest(double t, double u, double dy, double& px, double& py) const
{
    const double c1 = c1d_;
    const double s1 = s1d_;
    double f = zoom_;
    if (isPerspective_) {
        // Points further away get a larger divisor and so a smaller scale.
        f = zoom_ / ((c1 * t + dy * s1) * perspec_ + 1);
    }
    // v is the height after the elevation. The tilt then turns (u, v) in the screen plane.
    const double v = dy * c1 - s1 * t;
    if (isTilted_) {
        const double c3 = c3d_;
        const double s3 = s3d_;
        px = (c3 * u - s3 * v) * f;
        py = (c3 * v + s3 * u) * f;
    } else {
        px = u * f;
        py = v * f;
    }
}

void TTeeCanvas3D::Calc3DPos(int& x, int& y, int z) const
{
    // Orthogonal: depth moves x by z * orthoX_ and y up by z * orthoY_. Example: orthoX_ 1,
    // orthoY_ 1, zoom 1, centres and offsets 0, and (10, 10) at z 5 gives (15, 5).
    if (orthogonal_) {
        const double px = (z * orthoX_ + (double(x) - xCenter_)) * zoom_;
        const double py = ((double(y) - yCenter_) - z * orthoY_) * zoom_;
        x = SaturateToInt32(std::int64_t{RoundToInt(px)} + xCenterOffset_);
        y = SaturateToInt32(std::int64_t{RoundToInt(py)} + yCenterOffset_);
        return;
    }
    // A flat canvas leaves the point as it is.
    if (!is3D_) {
        return;
    }
    const double dx = double(x) - xCenter_;
    const double dy = double(y) - yCenter_;
    const double dz = double(z) - zCenter_;
    const double c2 = c2d_;
    const double s2 = s2d_;
    // A turn about the vertical axis: t is the depth after the turn and u the horizontal position.
    const double t = dz * c2 - dx * s2;
    const double u = dx * c2 + dz * s2;
    double px;
    double py;
    RotateRest(t, u, dy, px, py);
    x = SaturateToInt32(std::int64_t{RoundToInt(px)} + xCenterOffset_);
    y = SaturateToInt32(std::int64_t{RoundToInt(py)} + yCenterOffset_);
}

void TTeeCanvas3D::ProjectBox(int left, int right, int top, int bottom, int z0, int z1, TPoint* corners) const
{
    // Corner k takes xs[xOf(k)], ys[yOf(k)] and zs[k >> 2]: left-top,
    // right-top, right-bottom, left-bottom at z0, then the same at z1.
    const int xs[2] = {left, right};
    const int ys[2] = {top, bottom};
    const int zs[2] = {z0, z1};
    // Corner k = 0, 1, 2, 3 takes x from left, right, right, left (xOf gives 0, 1, 1, 0) and y
    // from top, top, bottom, bottom.
    const auto xOf = [](int k) { return (k ^ (k >> 1)) & 1; };
    const auto yOf = [](int k) { return (k >> 1) & 1; };
    // The rounding mode is read once per box; PixelOf uses the fast rounding only in the
    // round-to-nearest mode.
    const bool nearest = std::fegetround() == FE_TONEAREST;
    if (orthogonal_) {
        // x depends on x and z only, y on y and z: four of each, each worked
        // out with the same operations as Calc3DPos.
        int px[2][2];
        int py[2][2];
        for (int iz = 0; iz < 2; ++iz) {
            const int z = zs[iz];
            for (int i = 0; i < 2; ++i) {
                const double vx = (z * orthoX_ + (double(xs[i]) - xCenter_)) * zoom_;
                const double vy = ((double(ys[i]) - yCenter_) - z * orthoY_) * zoom_;
                px[iz][i] = PixelOf(vx, xCenterOffset_, nearest);
                py[iz][i] = PixelOf(vy, yCenterOffset_, nearest);
            }
        }
        for (int k = 0; k < 8; ++k) {
            corners[k] = TPoint{px[k >> 2][xOf(k)], py[k >> 2][yOf(k)]};
        }
        return;
    }
    if (!is3D_) {
        // A flat canvas gives the unprojected corners.
        for (int k = 0; k < 8; ++k) {
            corners[k] = TPoint{xs[xOf(k)], ys[yOf(k)]};
        }
        return;
    }
    const double c1 = c1d_;
    const double s1 = s1d_;
    const double c2 = c2d_;
    const double s2 = s2d_;
    // t and u depend on x and z only.
    double t[2][2];
    double u[2][2];
    for (int iz = 0; iz < 2; ++iz) {
        const double dz = double(zs[iz]) - zCenter_;
        for (int i = 0; i < 2; ++i) {
            const double dx = double(xs[i]) - xCenter_;
            t[iz][i] = dz * c2 - dx * s2;
            u[iz][i] = dx * c2 + dz * s2;
        }
    }
    const double dys[2] = {double(top) - yCenter_, double(bottom) - yCenter_};
    if (!isPerspective_ && !isTilted_) {
        // With a fixed scale x depends on x and z only as well.
        int px[2][2];
        for (int iz = 0; iz < 2; ++iz) {
            for (int i = 0; i < 2; ++i) {
                px[iz][i] = PixelOf(u[iz][i] * zoom_, xCenterOffset_, nearest);
            }
        }
        for (int k = 0; k < 8; ++k) {
            const int iz = k >> 2;
            const int ix = xOf(k);
            const double v = dys[yOf(k)] * c1 - s1 * t[iz][ix];
            corners[k] = TPoint{px[iz][ix], PixelOf(v * zoom_, yCenterOffset_, nearest)};
        }
        return;
    }
    // With perspective or tilt every corner needs its own scale, so each one goes through
    // RotateRest.
    for (int k = 0; k < 8; ++k) {
        const int iz = k >> 2;
        const int ix = xOf(k);
        const double dy = dys[yOf(k)];
        double px;
        double py;
        RotateRest(t[iz][ix], u[iz][ix], dy, px, py);
        corners[k] = TPoint{PixelOf(px, xCenterOffset_, nearest), PixelOf(py, yCenterOffset_, nearest)};
    }
}

void TTeeCanvas3D::ProjectPoints(std::span<const TPoint> points, int z, TPoint* result)
{
    // Outside orthogonal mode, or with another rounding mode, each point goes through Calc3DPos.
    if (!orthogonal_ || std::fegetround() != FE_TONEAREST) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            int x = points[i].x;
            int y = points[i].y;
            Calc3DPos(x, y, z);
            result[i] = TPoint{x, y};
        }
        return;
    }
    // The orthogonal projection of a whole series at one depth: the depth
    // shift is the same for every point, and with the default rounding mode
    // the hardware rounds halves to even as Round does.
    const double zx = z * orthoX_;
    const double zy = z * orthoY_;
    // Adding and taking away 1.5 * 2^52 leaves the nearest integer, halves
    // to even, for every value the range test lets through.
    constexpr double kMagic = kRoundMagic;
    constexpr double kLimit = 1073741824.0;
    const auto inside = [](double v) { return v > -kLimit && v < kLimit; };
    // One pass without a test per point: both coordinates of a point in one
    // vector, rounded, shifted and clamped in doubles (exact at these sizes),
    // while the smallest and largest values are kept. When any of them falls
    // outside the range the magic rounding holds for, the points are done
    // again one by one below (so not in place).
    const double xc = xCenter_;
    const double yc = yCenter_;
    // y - zy is y + (-zy) in IEEE arithmetic, and zx + x is x + zx.
    const double sx = zx;
    const double sy = -zy;
    const double ox = xCenterOffset_;
    const double oy = yCenterOffset_;
    const double zoom = zoom_;
    // The one-pass version needs finite factors and separate input and output arrays, because the
    // fallback below reads the original points again.
    if (std::isfinite(zoom) && std::isfinite(sx) && std::isfinite(sy) && result != points.data()) {
        // The extremes start at 0; 0 is inside the range, so including it changes no outcome.
        double lowX = 0;
        double highX = 0;
        double lowY = 0;
        double highY = 0;
        std::size_t i = 0;
#if defined(__SSE2__)
        // The same steps, one point a vector of two lanes (x, y).
        {
            // _mm_set_pd puts its last argument in the low lane, so x sits in the low lane, as the
            // loaded point's x does.
            const __m128d center = _mm_set_pd(yc, xc);
            const __m128d shift = _mm_set_pd(sy, sx);
            const __m128d scale = _mm_set1_pd(zoom);
            const __m128d magic = _mm_set1_pd(kMagic);
            const __m128d offset = _mm_set_pd(oy, ox);
            const __m128d least = _mm_set1_pd(-2147483648.0);
            const __m128d most = _mm_set1_pd(2147483647.0);
            __m128d low = _mm_setzero_pd();
            __m128d high = _mm_setzero_pd();
            for (; i < points.size(); ++i) {
                const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&points[i]));
                const __m128d v = _mm_mul_pd(_mm_add_pd(_mm_sub_pd(_mm_cvtepi32_pd(pair), center), shift), scale);
                low = _mm_min_pd(low, v);
                high = _mm_max_pd(high, v);
                __m128d r = _mm_add_pd(_mm_sub_pd(_mm_add_pd(v, magic), magic), offset);
                // Clamping to the int range before the conversion keeps the truncating convert
                // exact, since the value is already a whole number.
                r = _mm_min_pd(_mm_max_pd(r, least), most);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(&result[i]), _mm_cvttpd_epi32(r));
            }
            lowX = _mm_cvtsd_f64(low);
            lowY = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
            highX = _mm_cvtsd_f64(high);
            highY = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
        }
#endif
        for (; i < points.size(); ++i) {
            const double x = ((static_cast<double>(points[i].x) - xc) + sx) * zoom;
            const double y = ((static_cast<double>(points[i].y) - yc) + sy) * zoom;
            lowX = std::min(lowX, x);
            highX = std::max(highX, x);
            lowY = std::min(lowY, y);
            highY = std::max(highY, y);
            const double rx = std::min(std::max(((x + kMagic) - kMagic) + ox, -2147483648.0), 2147483647.0);
            const double ry = std::min(std::max(((y + kMagic) - kMagic) + oy, -2147483648.0), 2147483647.0);
            result[i] = TPoint{static_cast<int>(rx), static_cast<int>(ry)};
        }
        // When any coordinate fell outside ±2^30, every point is projected again by the loop
        // below, which rounds large values with RoundToInt.
        if (inside(lowX) && inside(highX) && inside(lowY) && inside(highY))
            return;
    }
    const auto pixel = [&](double v, int offset) {
        if (!inside(v)) {
            return SaturateToInt32(std::int64_t{RoundToInt(v)} + offset);
        }
        // Values of pixel size take the magic rounding; larger values fall back to RoundToInt.
        // Both are clamped to 32 bits.
        return SaturateToInt32(static_cast<std::int64_t>((v + kMagic) - kMagic) + offset);
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        result[i] = TPoint{pixel((zx + (double(points[i].x) - xCenter_)) * zoom_, xCenterOffset_),
                           pixel(((double(points[i].y) - yCenter_) - zy) * zoom_, yCenterOffset_)};
    }
}

void TTeeCanvas3D::Calc3DPoint(TPoint& point, int x, int y, int z) const
{
    Calc3DPos(x, y, z);
    point = TPoint{x, y};
}

void TTeeCanvas3D::Calc3DPoint(TPoint& point, double x, double y, int z) const
{
    // Unlike Calc3DPos, a flat canvas still rounds fractional coordinates, and the tilt formula is
    // always applied. With a tilt of 0, c3 is 1 and s3 is 0, so the result is the same.
    if (orthogonal_) {
        point.x = SaturateToInt32(std::int64_t{RoundToInt((z * orthoX_ + (x - xCenter_)) * zoom_)} + xCenterOffset_);
        point.y = SaturateToInt32(std::int64_t{RoundToInt(((y - yCenter_) - z * orthoY_) * zoom_)} + yCenterOffset_);
        return;
    }
    if (!is3D_) {
        // A flat canvas: the point as it stands, rounded.
        point = TPoint{RoundToInt(x), RoundToInt(y)};
        return;
    }
    const double dx = x - xCenter_;
    const double dy = y - yCenter_;
    const double dz = double(z) - zCenter_;
    const double c1 = static_cast<double>(c1_);
    const double s1 = static_cast<double>(s1_);
    const double c2 = static_cast<double>(c2_);
    const double s2 = static_cast<double>(s2_);
    const double c3 = static_cast<double>(c3_);
    const double s3 = static_cast<double>(s3_);
    const double t = dz * c2 - dx * s2;
    const double u = dx * c2 + dz * s2;
    double f = zoom_;
    if (isPerspective_) {
        f = zoom_ / ((c1 * t + dy * s1) * perspec_ + 1);
    }
    const double v = dy * c1 - s1 * t;
    point.x = SaturateToInt32(std::int64_t{RoundToInt((c3 * u - s3 * v) * f)} + xCenterOffset_);
    point.y = SaturateToInt32(std::int64_t{RoundToInt((c3 * v + s3 * u) * f)} + yCenterOffset_);
}

void TTeeCanvas3D::Calc3DTPoint(TPoint& point, int z) const
{
    Calc3DPos(point.x, point.y, z);
}

void TTeeCanvas3D::Calc3DTPoint3D(const TPoint3D& point, TPoint& result) const
{
    Calc3DPoint(result, point.x, point.y, point.z);
}

TPoint TTeeCanvas3D::Calculate3DPosition(int x, int y, int z)
{
    Calc3DPos(x, y, z);
    return TPoint{x, y};
}

void TTeeCanvas3D::Calculate2DPosition(int& x, int& y, int z)
{
    // A zoom of 0 has no inverse, and the point is left as it is.
    if (zoom_ == 0) {
        return;
    }
    const double q = 1.0 / zoom_;
    if (orthogonal_) {
        // Orthogonal inverse of Calc3DPos. Example: with the numbers given there, (15, 5) at z 5
        // gives back (10, 10).
        x = SaturateToInt32(std::int64_t{RoundToInt((double(x) - xCenterOffset_) * q - z * orthoX_)} + xCenter_);
        y = SaturateToInt32(std::int64_t{RoundToInt((double(y) - yCenterOffset_) * q + z * orthoY_)} + yCenter_);
        return;
    }
    if (!is3D_) {
        return;
    }
    // The exact inverse of the rotation (perspective aside, as for the
    // zoom): undo the tilt, then the rotation about the vertical axis, then
    // the elevation. Cosines too close to 0 keep their sign at 1e-5.
    const double X = (double(x) - xCenterOffset_) * q;
    const double Y = (double(y) - yCenterOffset_) * q;
    const double c3 = static_cast<double>(c3_);
    const double s3 = static_cast<double>(s3_);
    // Undoing the tilt turns (X, Y) back by the tilt angle.
    const double u = isTilted_ ? c3 * X + s3 * Y : X;
    const double v = isTilted_ ? c3 * Y - s3 * X : Y;
    const double dz = double(z) - zCenter_;
    const auto safe = [](double c) { return std::fabs(c) < 1e-5 ? std::copysign(1e-5, c) : c; };
    const double c1 = safe(static_cast<double>(c1_));
    const double c2 = safe(static_cast<double>(c2_));
    const double s1 = static_cast<double>(s1_);
    const double s2 = static_cast<double>(s2_);
    // With the depth known, u = dx c2 + dz s2 is solved for dx, then t, and then dy from v = dy c1
    // - s1 t.
    const double dx = (u - dz * s2) / c2;
    const double t = dz * c2 - dx * s2;
    const double dy = (v + s1 * t) / c1;
    x = SaturateToInt32(std::int64_t{RoundToInt(dx)} + xCenter_);
    y = SaturateToInt32(std::int64_t{RoundToInt(dy)} + yCenter_);
}

void TTeeCanvas3D::DisableRotation()
{
    // A nested call would overwrite the saved flag. The front-plane counter makes sure only the
    // outermost Begin calls this.
    savedIs3D_ = is3D_;
    is3D_ = false;
}

void TTeeCanvas3D::EnableRotation()
{
    is3D_ = savedIs3D_;
}

void TTeeCanvas3D::PolygonFour()
{
    // Draws whatever the four-point field currently holds. The methods below fill it first.
    Polygon(FourPoints);
}

void TTeeCanvas3D::PlaneWithZ(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, int z)
{
    // Each corner is projected at the same depth.
    Calc3DPoint(FourPoints[0], p1.x, p1.y, z);
    Calc3DPoint(FourPoints[1], p2.x, p2.y, z);
    Calc3DPoint(FourPoints[2], p3.x, p3.y, z);
    Calc3DPoint(FourPoints[3], p4.x, p4.y, z);
    PolygonFour();
}

void TTeeCanvas3D::RectangleWithZ(const TRect& rect, int z)
{
    Calc3DPoint(FourPoints[0], rect.left, rect.top, z);
    Calc3DPoint(FourPoints[1], rect.right, rect.top, z);
    Calc3DPoint(FourPoints[2], rect.right, rect.bottom, z);
    Calc3DPoint(FourPoints[3], rect.left, rect.bottom, z);
    PolygonFour();
}

// --- Buffering -----------------------------------------------------------------

void TTeeCanvas3D::SetUseBuffer(bool value)
{
    // Turning the buffer off frees the bitmap unless KeepBuffer is set, and marks the canvas
    // dirty. Turning it on retargets drawing to a bitmap that already exists.
    if (useBuffer_ == value) {
        return;
    }
    useBuffer_ = value;
    if (bitmap_ == nullptr) {
        return;
    }
    if (!value) {
        if (!KeepBuffer) {
            DeleteBitmap();
            dirty_ = true;
        }
    } else {
        SetCanvas(bitmap_->Canvas());
    }
}

void TTeeCanvas3D::DeleteBitmap()
{
    // The canvas pointer is cleared first if it pointed into the bitmap, so it never refers to a
    // freed canvas.
    if (bitmap_ != nullptr && canvas_ == bitmap_->Canvas()) {
        canvas_ = nullptr;
    }
    bitmap_.reset();
}

void TTeeCanvas3D::TransferBitmap(int left, int top, TCanvas* destCanvas)
{
    if (bitmap_ == nullptr || destCanvas == nullptr) {
        return;
    }
    // Copies the whole bitmap, including its extra row and column.
    BitBlt(destCanvas->Handle(), left, top, bitmap_->Width(), bitmap_->Height(), bitmap_->Canvas()->Handle(), 0, 0,
           SRCCOPY);
}

void TTeeCanvas3D::ShowImage(TCanvas* destCanvas, TCanvas* defaultCanvas, const TRect& userRect)
{
    // Buffered drawing is copied out and the canvas marked clean. Either way drawing then goes to
    // defaultCanvas.
    if (useBuffer_ && bitmap_ != nullptr) {
        TransferBitmap(userRect.left, userRect.top, destCanvas);
        dirty_ = false;
    }
    SetCanvas(defaultCanvas);
}

bool TTeeCanvas3D::ReDrawBitmap()
{
    // A dirty or missing canvas returns false, telling the caller to draw the chart again.
    if (dirty_ || canvas_ == nullptr) {
        return false;
    }
    TransferBitmap(0, 0, canvas_);
    return true;
}

// --- Text ----------------------------------------------------------------------

TRect TTeeCanvas3D::TextRectAt(int x, int y, const AnsiString& text)
{
    const int w = TextWidth(text);
    const int h = TextHeight(text);
    UINT align = GetTextAlign();
    // The baseline flag is stripped so that only the horizontal alignment is left. Example:
    // TA_BASELINE | TA_CENTER becomes TA_CENTER. The rectangle always starts at y.
    if (align >= TA_BASELINE) {
        align -= TA_BASELINE;
    }
    if (align == TA_RIGHT) {
        return TRect{x - w, y, x, y + h};
    }
    if (align == TA_CENTER) {
        return TRect{x - w / 2, y, x + w / 2, y + h};
    }
    return TRect{x, y, x + w, y + h};
}

void TTeeCanvas3D::TextOut(int x, int y, const AnsiString& text)
{
    HDC dc = GetHandle();
    const int count = static_cast<int>(text.size());
    TTeeShadow* shadow = chartFont_ != nullptr ? chartFont_->ShadowIfAny() : nullptr;
    // The shadow is drawn first, under the text. A negative offset moves the text instead, so the
    // shadow stays at the given point. Example: a HorizSize of -2 draws the text 2 to the right
    // and the shadow at x.
    if (shadow != nullptr && shadow->Visible() && (shadow->HorizSize() != 0 || shadow->VertSize() != 0)) {
        int sx = x;
        int sy = y;
        if (shadow->HorizSize() < 0) {
            x -= shadow->HorizSize();
        } else {
            sx = x + shadow->HorizSize();
        }
        if (shadow->VertSize() < 0) {
            y -= shadow->VertSize();
        } else {
            sy = y + shadow->VertSize();
        }
        TTeeBlend* blend = nullptr;
        // The snapshot for a transparent shadow is taken before the shadow text is drawn, so the
        // blend can fade it.
        if (shadow->Transparency() > 0) {
            blend = BeginBlending(TextRectAt(sx, sy, text), shadow->Transparency());
        }
        SetTextColor(dc, ToRGB(shadow->Color()));
        TextOutA(dc, sx, sy, text.data(), count);
        // The shadow is blurred only on the buffer bitmap, inside the text's box clamped to the
        // bitmap. Alignment moves the box to where the text really starts.
        if (shadow->Smooth() && shadow->SmoothBlur() > 0 && bitmap_ != nullptr) {
            const SIZE extent = canvas_->TextExtent(text);
            UINT align = GetTextAlign();
            if (align >= TA_BASELINE) {
                align -= TA_BASELINE;
            }
            if (align == TA_RIGHT) {
                sx -= extent.cx;
            } else if (align == TA_CENTER) {
                sx -= extent.cx / 2;
            }
            TBlurFilter blur;
            blur.SetAmount(shadow->SmoothBlur());
            const TRect r{std::max(0, sx - 1), std::max(0, sy), std::min(bitmap_->Width() - 1, sx + extent.cx),
                          std::min(bitmap_->Height() - 1, sy + extent.cy - 1)};
            blur.Apply(bitmap_.get(), r);
        }
        if (blend != nullptr) {
            EndBlending(blend);
        }
        // The handle is read again, since blending may remake the bitmap's device context.
        dc = GetHandle();
    }
    SetTextColor(dc, ToRGB(Font()->Color()));
    if (chartFont_ == nullptr) {
        TextOutA(dc, x, y, text.data(), count);
        return;
    }
    TChartHiddenPen* outlinePen = chartFont_->OutLineIfAny();
    const bool outline = outlinePen != nullptr && outlinePen->Visible();
    TTeeFontGradient* gradient = chartFont_->GradientIfAny();
    const bool hasGradient = gradient != nullptr && gradient->Visible();
    TTeePicture* picture = chartFont_->PictureIfAny();
    const bool hasPicture = picture != nullptr && picture->Graphic() != nullptr;
    // Text with no outline, gradient or picture is drawn straight out.
    if (!outline && !hasGradient && !hasPicture) {
        TextOutA(dc, x, y, text.data(), count);
        return;
    }
    if (outline) {
        AssignVisiblePen(outlinePen);
    } else {
        Pen()->SetStyle(psClear);
    }
    Brush()->SetColor(Font()->Color());
    Brush()->SetStyle(bsSolid);
    SetBackMode(cbmTransparent);
    // The text's outline is traced as a GDI path.
    auto tracePath = [&]() {
        HDC h = GetHandle();
        BeginPath(h);
        TextOutA(h, x, y, text.data(), count);
        EndPath(h);
    };
    tracePath();
    // The gradient is painted clipped to the text path. A widened path (Outline) paints only the
    // letters' edges and ends there.
    if (hasGradient) {
        HDC h = GetHandle();
        if (gradient->Outline()) {
            WidenPath(h);
        }
        SaveClipRgn(h);
        SelectClipPath(h, RGN_AND);
        gradient->Draw(this, TextRectAt(x, y, text));
        if (!RestoreClipRgn(GetHandle())) {
            SelectClipRgn(GetHandle(), nullptr);
        }
        if (gradient->Outline()) {
            return;
        }
        // SelectClipPath uses up the path, so the outline is traced again. The clear brush keeps
        // the fill from covering the gradient.
        if (outline) {
            tracePath();
            Brush()->SetStyle(bsClear);
        }
    } else if (hasPicture) {
        HDC h = GetHandle();
        SaveClipRgn(h);
        SelectClipPath(h, RGN_AND);
        canvas_->StretchDraw(TextRectAt(x, y, text), picture->Filtered());
        if (!RestoreClipRgn(GetHandle())) {
            SelectClipRgn(GetHandle(), nullptr);
        }
        if (outline) {
            tracePath();
            Brush()->SetStyle(bsClear);
        }
    }
    if (outline) {
        HDC h = GetHandle();
        // A font colour of clNone strokes the outline only; any other colour also fills the
        // letters.
        if (chartFont_->Color() == clNone) {
            StrokePath(h);
        } else {
            StrokeAndFillPath(h);
        }
    }
}

void TTeeCanvas3D::TextOut3D(int x, int y, int z, const AnsiString& text)
{
    Calc3DPos(x, y, z);
    // With zoomed text, a temporary font at the zoomed size (at least 1 point) is selected.
    // Example: size 8 at zoom 1.5 is 12 points, which at 96 dpi is a height of -16. It is freed
    // after the old font is selected back.
    if (zoomText_ && zoom_ != 1.0) {
        TFont* font = Font();
        const int size = std::max(RoundToInt(font->Size() * zoom_), 1);
        if (size != font->Size()) {
            HDC dc = GetHandle();
            LOGFONTA lf{};
            GetObject(font->Handle(), sizeof(lf), &lf);
            lf.lfHeight = -MulDiv(size, font->PixelsPerInch(), 72);
            HFONT zoomed = CreateFontIndirectA(&lf);
            HGDIOBJ old = SelectObject(dc, zoomed);
            TextOut(x, y, text);
            SelectObject(GetHandle(), old);
            DeleteObject(zoomed);
            return;
        }
    }
    TextOut(x, y, text);
}

void TTeeCanvas3D::RotateLabel(int x, int y, const AnsiString& text, double angle)
{
    // Angles above 360 are reduced into range; negative angles stay as they are.
    while (angle > 360) {
        angle -= 360;
    }
    Brush()->SetStyle(bsClear);
    TFont* font = Font();
    LOGFONTA lf{};
    font->GetLogFont(lf);
    // The escapement is in tenths of a degree, and the orientation is set to the same value so
    // each character turns with the line.
    lf.lfEscapement = RoundToInt(angle * 10);
    lf.lfOrientation = lf.lfEscapement;
    lf.lfOutPrecision = 7;
    lf.lfQuality = TeeFontAntiAlias ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
    if (zoomText_ && zoom_ != 1.0) {
        lf.lfHeight = -MulDiv(std::max(RoundToInt(font->Size() * zoom_), 1), font->PixelsPerInch(), 72);
    }
    HDC dc = GetHandle();
    HFONT rotated = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, rotated);
    TextOut(x, y, text);
    SelectObject(GetHandle(), old);
    // The rotated font is deleted only after the old font is back in the device context.
    DeleteObject(rotated);
}

void TTeeCanvas3D::RotateLabel3D(int x, int y, int z, const AnsiString& text, double angle)
{
    Calc3DPos(x, y, z);
    RotateLabel(x, y, text, angle);
}

// ===== 6. 3D primitives ======================================================

TColor TTeeCanvas3D::BaseColor()
{
    // A hatched or clear brush bases its shading on the back colour.
    return Brush()->Style() == bsSolid ? Brush()->Color() : GetBackColor();
}

std::int64_t TTeeCanvas3D::FaceValue(const TPoint* q)
{
    // The sign of the turn at corner 2. Cube treats a positive value as facing the viewer for
    // faces wound like the front.
    return std::int64_t{q[3].x - q[2].x} * (q[1].y - q[2].y) - std::int64_t{q[1].x - q[2].x} * (q[3].y - q[2].y);
}

void TTeeCanvas3D::DrawFace(TColor base, int darken, bool darkSides)
{
    // Faces painted through the DC brush only change its colour; no brush objects are made.
    if (faceDC_ != nullptr) {
        const TColor fill = darkSides && darken > 0 ? ApplyDark(base, darken) : base;
        TeeSetDCBrushColor(faceDC_, ToRGB(fill));
        ::Polygon(faceDC_, FourPoints, 4);
        return;
    }
    if (darkSides && darken > 0) {
        InternalDark(base, darken);
    } else if (Brush()->Style() == bsSolid) {
        Brush()->SetColor(base);
    }
    PolygonFour();
}

void TTeeCanvas3D::Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides)
{
    // The base colour is read before any face darkens the brush.
    const TColor base = BaseColor();
    const bool clear = Brush()->Style() == bsClear;
    // The eight corners are projected once; each face takes four of them
    // into the four points field.
    enum { LT0, RT0, RB0, LB0, LT1, RT1, RB1, LB1 };
    TPoint corner[8];
    ProjectBox(left, right, top, bottom, z0, z1, corner);
    auto face = [this, &corner](int a, int b, int c, int d) {
        FourPoints[0] = corner[a];
        FourPoints[1] = corner[b];
        FourPoints[2] = corner[c];
        FourPoints[3] = corner[d];
    };
    // A solid fill paints its shaded faces with the DC brush, as gradients
    // do, instead of making a brush for every shade of every cube; the
    // canvas's own brush is not made for it either.
    HGDIOBJ oldBrush = nullptr;
    if (TeeSetDCBrushColor != nullptr && Brush()->Style() == bsSolid && Brush()->Bitmap() == nullptr) {
        faceDC_ = canvas_->HandleForOwnBrush();
        oldBrush = SelectObject(faceDC_, StockDCBrush());
    }

    // Front face, or the back face when the front looks away.
    face(LT0, RT0, RB0, LB0);
    // A clear brush draws every face, since wire frames show hidden edges too. Otherwise the front
    // is drawn when it faces the viewer, else the back face.
    if (clear || FaceValue(FourPoints) > 0) {
        DrawFace(base, 0, darkSides);
    } else {
        face(LT1, RT1, RB1, LB1);
        DrawFace(base, 0, darkSides);
    }

    // Right face.
    face(RT0, RT1, RB1, RB0);
    // Side faces are darkened by DarkerColorQuantity, the top and bottom by DarkColorQuantity. The
    // shades only apply with darkSides.
    if (clear || FaceValue(FourPoints) > 0) {
        DrawFace(base, DarkerColorQuantity, darkSides);
    }

    // Left face.
    face(LT0, LT1, LB1, LB0);
    // The left and top faces are tested with Cross over their own corners in orders that match
    // their winding.
    if (clear || Cross(FourPoints[3], FourPoints[0], FourPoints[1]) > 0) {
        DrawFace(base, DarkerColorQuantity, darkSides);
    }

    // Top face.
    face(LT0, RT0, RT1, LT1);
    if (clear || Cross(FourPoints[0], FourPoints[1], FourPoints[2]) > 0) {
        DrawFace(base, DarkColorQuantity, darkSides);
    }

    // Bottom face: its corners wind the other way round from the top's, so
    // it faces the viewer when the face value is negative. Drawing it
    // otherwise would paint it over the lower strip of the front face.
    face(LB0, LB1, RB1, RB0);
    if (clear || FaceValue(FourPoints) < 0) {
        DrawFace(base, DarkColorQuantity, darkSides);
    }

    // The old brush goes back into the DC brush's device context. Otherwise the base colour
    // returns to the canvas brush, which the shading changed.
    if (faceDC_ != nullptr) {
        SelectObject(faceDC_, oldBrush);
        faceDC_ = nullptr;
    } else if (!clear && Brush()->Style() == bsSolid) {
        Brush()->SetColor(base);
    }
}

void TTeeCanvas3D::RectangleY(int left, int top, int right, int z0, int z1)
{
    // A horizontal rectangle at height `top`, from left to right and from z0 to z1 in depth.
    Calc3DPoint(FourPoints[0], left, top, z0);
    Calc3DPoint(FourPoints[1], right, top, z0);
    Calc3DPoint(FourPoints[2], right, top, z1);
    Calc3DPoint(FourPoints[3], left, top, z1);
    PolygonFour();
}

void TTeeCanvas3D::RectangleZ(int left, int top, int bottom, int z0, int z1)
{
    // A vertical rectangle at x = left, from top to bottom and from z0 to z1 in depth.
    Calc3DPoint(FourPoints[0], left, top, z0);
    Calc3DPoint(FourPoints[1], left, top, z1);
    Calc3DPoint(FourPoints[2], left, bottom, z1);
    Calc3DPoint(FourPoints[3], left, bottom, z0);
    PolygonFour();
}

void TTeeCanvas3D::Plane3D(const TPoint& a, const TPoint& b, int z0, int z1)
{
    // A strip from a to b, drawn from depth z0 to depth z1.
    Calc3DPoint(FourPoints[0], a.x, a.y, z0);
    Calc3DPoint(FourPoints[1], b.x, b.y, z0);
    Calc3DPoint(FourPoints[2], b.x, b.y, z1);
    Calc3DPoint(FourPoints[3], a.x, a.y, z1);
    PolygonFour();
}

void TTeeCanvas3D::PlaneFour3D(TPoint* fourPoints, int z0, int z1)
{
    // The first two points go to z0 and the last two to z1. The caller's array is overwritten with
    // the projected points.
    for (int i = 0; i < 4; ++i) {
        const TPoint p = fourPoints[i];
        Calc3DPoint(fourPoints[i], double(p.x), double(p.y), i < 2 ? z0 : z1);
        FourPoints[i] = fourPoints[i];
    }
    PolygonFour();
}

void TTeeCanvas3D::Polygon3D(std::span<const TPoint3D> points)
{
    // A new array is made for each call.
    TPointArray p(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Calc3DTPoint3D(points[i], p[i]);
    }
    Polygon(p);
}

void TTeeCanvas3D::TriangleWithZ(const TPoint& p1, const TPoint& p2, const TPoint& p3, int z)
{
    TPoint p[3];
    Calc3DPoint(p[0], p1.x, p1.y, z);
    Calc3DPoint(p[1], p2.x, p2.y, z);
    Calc3DPoint(p[2], p3.x, p3.y, z);
    Polygon(p);
}

void TTeeCanvas3D::Triangle3D(const TPoint3D* points, const TColor* colors)
{
    TPoint p[3];
    for (int i = 0; i < 3; ++i) {
        Calc3DTPoint3D(points[i], p[i]);
    }
    // Only the first of the colours is used. A clear brush ignores them all.
    if (Brush()->Style() != bsClear) {
        Brush()->SetColor(colors[0]);
    }
    Polygon(p);
}

TColor TTeeCanvas3D::GetPixel3D(int x, int y, int z)
{
    Calc3DPos(x, y, z);
    return GetPixel(x, y);
}

void TTeeCanvas3D::SetPixel3D(int x, int y, int z, TColor color)
{
    Calc3DPos(x, y, z);
    // A wider pen draws a zero-length line, which GDI paints as a dot of the pen's width.
    if (Pen()->Width() == 1) {
        SetPixel(x, y, color);
    } else {
        MoveTo(x, y);
        LineTo(x, y);
    }
}

void TTeeCanvas3D::GetCirclePoints(TPoint* points, int x1, int y1, int x2, int y2, int z) const
{
    // Point 0 is the bottom of the ellipse, the place where the sine starts at 0 and the cosine at
    // 1. The rest follow it round.
    const int cx = (x1 + x2) / 2;
    const int cy = (y1 + y2) / 2;
    const int rx = (x2 - x1) / 2;
    const int ry = (y2 - y1) / 2;
    Calc3DPoint(points[0], cx, y2, z);
    for (int i = 1; i < 64; ++i) {
        const double a = i * 0.09973310011396169;
        Calc3DPoint(points[i], cx + rx * std::sin(a), cy + ry * std::cos(a), z);
    }
}

void TTeeCanvas3D::EllipseWithZ(int x1, int y1, int x2, int y2, int z)
{
    // At one depth the orthogonal projection only shifts and scales, so the ellipse stays aligned
    // with the axes and GDI draws it from its projected corners.
    if (orthogonal_) {
        Calc3DPos(x1, y1, z);
        Calc3DPos(x2, y2, z);
        Ellipse(x1, y1, x2, y2);
        return;
    }
    if (!is3D_) {
        // On a flat canvas, right and bottom grow by one because GDI leaves out the far edges.
        Ellipse(x1, y1, x2 + 1, y2 + 1);
        return;
    }
    TPoint points[64];
    GetCirclePoints(points, x1, y1, x2, y2, z);
    // In full 3D the circle becomes a polygon, filled as a fan with the pen cleared and then
    // outlined.
    if (Brush()->Style() != bsClear) {
        const TPenStyle old = Pen()->Style();
        Pen()->SetStyle(psClear);
        TPoint centre;
        Calc3DPoint(centre, (x1 + x2) / 2, (y1 + y2) / 2, z);
        for (int i = 0; i < 63; ++i) {
            const TPoint tri[3] = {centre, points[i], points[i + 1]};
            Polygon(tri);
        }
        Pen()->SetStyle(old);
    }
    if (Pen()->Style() != psClear) {
        Polyline(std::span<const TPoint>(points));
    }
}

void TTeeCanvas3D::Sphere(int x, int y, int z, double radius)
{
    // A flat disc of the given radius at depth z.
    const int r = RoundToInt(radius);
    EllipseWithZ(x - r, y - r, x + r, y + r, z);
}

void TTeeCanvas3D::Arrow(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headLength, int z,
                         double shaftPercent)
{
    TArrowFrame f;
    if (!f.Init(from, to, headLength)) {
        return;
    }
    auto at = [&](double p, double q) {
        // Each point is built in the arrow frame and then projected at depth z.
        TPoint point = f.Back(p, q);
        Calc3DTPoint(point, z);
        return point;
    };
    const double base = f.a - f.length;
    if (filled) {
        const double h = headWidth * (shaftPercent * 0.005);
        TPoint tip = to;
        Calc3DTPoint(tip, z);
        const TPoint points[7] = {at(f.a0, f.b + h),
                                  at(f.a0, f.b - h),
                                  at(base, f.b - h),
                                  at(base, f.b - headWidth / 2.0),
                                  tip,
                                  at(base, f.b + headWidth / 2.0),
                                  at(base, f.b + h)};
        Polygon(points);
        return;
    }
    const TPoint h1 = f.Back(base, f.b - headWidth / 2.0);
    const TPoint h2 = f.Back(base, f.b + headWidth / 2.0);
    // LineWithZ leaves the pen at the projected tip, so LineTo3D draws the first wing from there.
    LineWithZ(from, to, z);
    LineTo3D(h2.x, h2.y, z);
    LineWithZ(to, h1, z);
}

// ===== 7. Pies, donuts, cylinders, cones and pyramids =========================

void TTeeCanvas3D::Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
                         double holePercent)
{
    // The hole's radii are holePercent of the outer radii. Angles here are in radians.
    const double hx = xRadius * holePercent * 0.01;
    const double hy = yRadius * holePercent * 0.01;
    auto outer = [&](double a) {
        return TPoint{xCenter + RoundToInt(xRadius * std::cos(a)), yCenter - RoundToInt(yRadius * std::sin(a))};
    };
    auto inner = [&](double a) {
        return TPoint{xCenter + RoundToInt(std::cos(a) * hx), yCenter - RoundToInt(std::sin(a) * hy)};
    };
    const TPoint s = outer(startAngle);
    const TPoint e = outer(endAngle);
    MoveTo(s);
    HDC dc = GetHandle();
    // Path: an arc from the start point, then the inner arc run backwards, clockwise. ArcTo adds a
    // line from the current point to the start of each arc. Filling closes the figure.
    BeginPath(dc);
    ArcTo(dc, xCenter - xRadius, yCenter - yRadius, xCenter + xRadius, yCenter + yRadius, s.x, s.y, e.x, e.y);
    const TPoint is = inner(startAngle);
    const TPoint ie = inner(endAngle);
    // When both inner ends round to one point, for example with a hole of 0, the inner arc is
    // skipped and the shape is a pie.
    if (ie.x != is.x || ie.y != is.y) {
        SetArcDirection(dc, AD_CLOCKWISE);
        ArcTo(dc, xCenter - RoundToInt(hx), yCenter - RoundToInt(hy), xCenter + RoundToInt(hx),
              yCenter + RoundToInt(hy), ie.x, ie.y, is.x, is.y);
        SetArcDirection(dc, AD_COUNTERCLOCKWISE);
    }
    EndPath(dc);
    StrokeAndFillPath(dc);
}

void TTeeCanvas3D::Pie3D(int xCenter, int yCenter, int xRadius, int yRadius, int z0, int z1, double startAngle,
                         double endAngle, bool darkSides, bool drawSides, int donutPercent,
                         TCustomTeeGradient* gradient)
{
    // Roughly one point for every two degrees of the span, capped at 94, plus 2. Example: a
    // quarter turn gives 45 + 2 = 47; a full turn gives 94 + 2 = 96.
    const int n = std::min(RoundToInt(std::fabs(endAngle - startAngle) * 180 / std::numbers::pi / 2), 94) + 2;
    const bool hole = donutPercent > 0;
    const double hx = donutPercent * xRadius * 0.01;
    const double hy = donutPercent * yRadius * 0.01;
    auto angleAt = [&](int i) { return startAngle + i * (endAngle - startAngle) / (n - 1); };
    auto innerPoint = [&](double a, int z) {
        TPoint p;
        // Below 1 percent, every inner point is the centre.
        if (donutPercent < 1) {
            Calc3DPoint(p, xCenter, yCenter, z);
        } else {
            Calc3DPoint(p, xCenter + RoundToInt(std::cos(a) * hx), yCenter - RoundToInt(std::sin(a) * hy), z);
        }
        return p;
    };
    TPointArray outerZ1(n);
    TPointArray outerZ0(n);
    for (int i = 0; i < n; ++i) {
        const double a = angleAt(i);
        const double x = xCenter + xRadius * std::cos(a);
        const double y = yCenter - yRadius * std::sin(a);
        Calc3DPoint(outerZ1[i], x, y, z1);
        Calc3DPoint(outerZ0[i], x, y, z0);
    }
    const TColor base = BaseColor();
    auto fill = [&](int darken) {
        if (darkSides && darken > 0) {
            InternalDark(base, darken);
        } else if (Brush()->Style() == bsSolid) {
            Brush()->SetColor(base);
        }
    };
    TPointArray innerZ1;
    if (hole) {
        TPointArray wall;
        wall.reserve(2 * n);
        // The inner edge at the top depth runs backwards, so that the whole top face can be walked
        // as one outline.
        for (int k = n - 1; k >= 0; --k) {
            innerZ1.push_back(innerPoint(angleAt(k), z1));
        }
        // The hole's wall goes back along the top and out along the bottom depth.
        wall = innerZ1;
        for (int k = 0; k < n; ++k) {
            wall.push_back(innerPoint(angleAt(k), z0));
        }
        fill(32);
        Polygon(wall);
    }
    if (drawSides) {
        auto side = [&](double a, const TPoint& outer1, const TPoint& outer0) {
            const TPoint quad[4] = {innerPoint(a, z1), outer1, outer0, innerPoint(a, z0)};
            fill(32);
            Polygon(quad);
        };
        // A cut side is drawn only where it shows: the end side when its outer edge lies left of
        // the projected centre, and the start side when its edge lies right of it.
        if (outerZ1[n - 1].x < xCenterOffset_) {
            side(endAngle, outerZ1[n - 1], outerZ0[n - 1]);
        }
        if (outerZ1[0].x > xCenterOffset_) {
            side(startAngle, outerZ1[0], outerZ0[0]);
        }
    }
    fill(0);
    auto paint = [&](const TPointArray& points) {
        if (gradient != nullptr) {
            PolygonGradient(points, gradient);
        } else {
            Polygon(points);
        }
    };
    TPointArray face;
    // The top face runs from the inner start, round the outer arc, and back along the inner arc
    // when there is a hole.
    face.push_back(innerPoint(startAngle, z1));
    face.insert(face.end(), outerZ1.begin(), outerZ1.end());
    if (hole) {
        face.insert(face.end(), innerZ1.begin(), innerZ1.end());
    }
    paint(face);

    // The curved outer wall shows where the arc runs left to right on screen.
    auto wallRange = [&](int first, int last) {
        TPointArray wall;
        for (int i = first; i <= last; ++i) {
            wall.push_back(outerZ1[i]);
        }
        for (int i = last; i >= first; --i) {
            wall.push_back(outerZ0[i]);
        }
        fill(32);
        paint(wall);
        fill(0);
    };
    // Finds the first run of points moving right on screen. If none exists, the outer wall is
    // hidden and nothing more is drawn.
    int i = 1;
    while (i < n && outerZ1[i].x <= outerZ1[i - 1].x) {
        ++i;
    }
    if (i >= n) {
        return;
    }
    const int first = i - 1;
    int last = first;
    while (last + 1 < n && outerZ1[last + 1].x > outerZ1[last].x) {
        ++last;
    }
    wallRange(first, last);
    // A second visible run at the end of the arc is painted when it is separate from the first.
    if (last < n - 1 && outerZ1[n - 1].x > outerZ1[n - 2].x) {
        int j = n - 1;
        while (j > 0 && outerZ1[j].x > outerZ1[j - 1].x) {
            --j;
        }
        if (j > 1 && j > last) {
            wallRange(j, n - 1);
        }
    }
}

void TTeeCanvas3D::Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides)
{
    // A cylinder is a cone whose tip keeps the full size.
    Cone(vertical, left, top, right, bottom, z0, z1, darkSides, 100);
}

void TTeeCanvas3D::Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
                        int conePercent)
{
    const TColor base = BaseColor();
    constexpr int maxSides = 64;
    // The number of sides is kept between 3 and 64, so the fixed ring arrays always fit.
    const int sides = std::clamp(TeeNumCylinderSides, 3, maxSides);
    const double step = 6.283185307179586 / sides;
    const double radius = vertical ? (right - left) * 0.5 : (bottom - top) * 0.5;
    const double depthRadius = (z1 - z0) * 0.5;
    const double centre = vertical ? (left + right) * 0.5 : (top + bottom) * 0.5;
    const double depthCentre = (z0 + z1) * 0.5;
    // The tip radii are conePercent of the base. At 0 percent the tip closes to a point.
    const double tipRadius = RoundToInt(radius * conePercent * 0.01);
    const double tipDepthRadius = RoundToInt(depthRadius * conePercent * 0.01);
    // Ring points across the axis: (across, depth) at base and tip.
    struct TRingPoint {
        int across;
        int depth;
    };
    TRingPoint baseRing[maxSides + 1];
    TRingPoint tipRing[maxSides + 1];
    for (int k = 0; k <= sides; ++k) {
        const double s = std::sin(k * step);
        const double c = std::cos(k * step);
        baseRing[k] = {RoundToInt(centre + RoundToInt(radius * s)),
                       RoundToInt(depthCentre - RoundToInt(depthRadius * c))};
        tipRing[k] = {RoundToInt(centre + RoundToInt(tipRadius * s)),
                      RoundToInt(depthCentre - RoundToInt(tipDepthRadius * c))};
    }
    const int baseAt = vertical ? bottom : left;
    const int tipAt = vertical ? top : right;
    auto project = [&](const TRingPoint& r, int along) {
        return vertical ? Calculate3DPosition(r.across, along, r.depth) : Calculate3DPosition(along, r.across, r.depth);
    };
    auto sideFace = [&](int k, int next, int darken) {
        const TPoint quad[4] = {project(baseRing[k], baseAt), project(baseRing[next], baseAt),
                                project(tipRing[next], tipAt), project(tipRing[k], tipAt)};
        if (!TeeCull(quad[0], quad[1], quad[2])) {
            if (darkSides && darken > 0) {
                InternalDark(base, darken);
            } else if (Brush()->Style() == bsSolid) {
                Brush()->SetColor(base);
            }
            Polygon(quad);
        }
    };
    for (int k = 0; k < sides - 1; ++k) {
        // The sides darken step by step round the ring. Example: 16 sides darken face k by 8 k, up
        // to 112; the closing face is not darkened.
        sideFace(k, k + 1, static_cast<BYTE>((256 / (2 * sides)) * k));
    }
    sideFace(sides - 1, sides, 0);

    // The cap at the tip end.
    TPoint cap[maxSides + 1];
    // For a horizontal cone the cap is drawn at the base end (x = left) when a test triangle in
    // the view is culled, scaled from the tip ring back to the base size.
    const bool scaleCap = !vertical && TeeCull(Calculate3DPosition(0, 0, 0), Calculate3DPosition(0, 0, 10),
                                               Calculate3DPosition(0, 10, 10));
    for (int k = 0; k <= sides; ++k) {
        if (scaleCap) {
            // Example: conePercent 50 gives a scale of 2. At 0 the scale stays 1 and the cap has
            // no area.
            const double scale = conePercent == 0 ? 1.0 : 100.0 / conePercent;
            const int across = RoundToInt(centre + (tipRing[k].across - centre) * scale);
            const int depth = RoundToInt(depthCentre + (tipRing[k].depth - depthCentre) * scale);
            cap[k] = Calculate3DPosition(left, across, depth);
        } else {
            cap[k] = project(tipRing[k], tipAt);
        }
    }
    if (darkSides) {
        InternalDark(base, DarkColorQuantity);
    } else if (Brush()->Style() == bsSolid) {
        Brush()->SetColor(base);
    }
    Polygon(std::span<const TPoint>(cap, static_cast<std::size_t>(sides) + 1));
    // The brush gets its base colour back after the darkened cap.
    if (Brush()->Style() == bsSolid) {
        Brush()->SetColor(base);
    }
}

void TTeeCanvas3D::Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides)
{
    const TColor base = BaseColor();
    auto p3 = [this](int x, int y, int z) { return Calculate3DPosition(x, y, z); };
    auto fill = [&](int darken) {
        if (darkSides && darken > 0) {
            InternalDark(base, darken);
        } else if (Brush()->Style() == bsSolid) {
            Brush()->SetColor(base);
        }
    };
    auto triangle = [&](const TPoint& a, const TPoint& b, const TPoint& c) {
        const TPoint t[3] = {a, b, c};
        Polygon(t);
    };
    const int zc = (z0 + z1) / 2;
    if (vertical) {
        // The apex sits over the middle of the top edge, halfway in depth. The base corners are at
        // the bottom, at front depth z0 and back depth z1.
        const TPoint apex = p3((left + right) / 2, top, zc);
        const TPoint lf = p3(left, bottom, z0);
        const TPoint rf = p3(right, bottom, z0);
        const TPoint lb = p3(left, bottom, z1);
        const TPoint rb = p3(right, bottom, z1);
        // `up` says the apex is above the base on screen. The culling tests compare against it so
        // that faces are drawn only when they face the viewer, either way up.
        const bool up = top < bottom;
        if (top != bottom) {
            fill(0);
            triangle(lf, apex, rf);
            if (TeeCull(lf, apex, lb) != up) {
                triangle(lf, apex, lb);
            }
            fill(DarkerColorQuantity);
            if (TeeCull(rf, apex, rb) == up) {
                triangle(rf, apex, rb);
            }
            if (up) {
                triangle(apex, lb, rb);
            }
        }
        // The base is drawn as a horizontal rectangle when it faces the viewer.
        if (TeeCull(lf, rf, lb) != !up) {
            fill(DarkColorQuantity);
            RectangleY(left, bottom, right, z0, z1);
        }
    } else {
        // Lying down, the apex points right, at mid height and mid depth, and the base is the
        // vertical rectangle at x = left.
        const TPoint apex = p3(right, (top + bottom) / 2, zc);
        const TPoint tf = p3(left, top, z0);
        const TPoint bf = p3(left, bottom, z0);
        const TPoint tb = p3(left, top, z1);
        const TPoint bb = p3(left, bottom, z1);
        const bool toRight = left < right;
        if (left != right) {
            fill(0);
            triangle(tf, apex, bf);
            fill(DarkColorQuantity);
            if (TeeCull(tf, apex, tb) != toRight) {
                triangle(tf, apex, tb);
            }
            if (TeeCull(bf, apex, bb) == toRight) {
                triangle(bf, apex, bb);
            }
        }
        if (TeeCull(tf, bf, tb) == toRight) {
            fill(DarkColorQuantity);
            RectangleZ(left, top, bottom, z0, z1);
        }
    }
    if (Brush()->Style() == bsSolid) {
        Brush()->SetColor(base);
    }
}

void TTeeCanvas3D::PyramidTrunc(const TRect& r, int startZ, int endZ, int truncX, int truncZ)
{
    // The top is a rectangle narrowed to ±truncX round the centre and ±truncZ round the middle
    // depth. The bottom is r's full width at the full depth.
    const int cx = (r.left + r.right) / 2;
    const int cz = (startZ + endZ) / 2;
    auto fullFace = [&]() { RectangleY(r.left, r.bottom, r.right, startZ, endZ); };
    auto shrunkFace = [&]() {
        if (truncX != 0) {
            RectangleY(cx - truncX, r.top, cx + truncX, cz - truncZ, cz + truncZ);
        }
    };
    // The cap further from the viewer is drawn first and the nearer one last, so the near cap
    // covers the sides.
    const bool down = r.bottom <= r.top;
    if (down) {
        shrunkFace();
    } else {
        fullFace();
    }
    // Each side runs along its bottom edge (A to B, counter-clockwise seen
    // from outside), then back along its top edge.
    const bool expected = r.top > r.bottom;
    // A frustum without depth is one flat face, seen from either side.
    const bool flat = startZ == endZ;
    auto side = [&](TPoint3D a, TPoint3D b, TPoint3D bTop, TPoint3D aTop) {
        Calc3DTPoint3D(a, FourPoints[0]);
        Calc3DTPoint3D(b, FourPoints[1]);
        Calc3DTPoint3D(bTop, FourPoints[2]);
        Calc3DTPoint3D(aTop, FourPoints[3]);
        if (flat || TeeCull(FourPoints[0], FourPoints[1], FourPoints[2]) == expected) {
            PolygonFour();
        }
    };
    const int xl = cx - truncX;
    const int xr = cx + truncX;
    const int zf = cz - truncZ;
    const int zb = cz + truncZ;
    side({r.right, r.bottom, endZ}, {r.left, r.bottom, endZ}, {xl, r.top, zb}, {xr, r.top, zb});
    // With no top width and no depth, the other three sides have no area and are skipped.
    if (!(truncX == 0 && startZ == endZ)) {
        side({r.left, r.bottom, endZ}, {r.left, r.bottom, startZ}, {xl, r.top, zf}, {xl, r.top, zb});
        side({r.left, r.bottom, startZ}, {r.right, r.bottom, startZ}, {xr, r.top, zf}, {xl, r.top, zf});
        side({r.right, r.bottom, startZ}, {r.right, r.bottom, endZ}, {xr, r.top, zb}, {xr, r.top, zf});
    }
    if (down) {
        fullFace();
    } else {
        shrunkFace();
    }
}

void TTeeCanvas3D::ClipCube(const TRect& rect, int minZ, int maxZ)
{
    // On a flat canvas the clip is the rectangle moved in by one on the left, top and bottom.
    if (!is3D_ && !orthogonal_) {
        ClipRectangle(TRect{rect.left + 1, rect.top + 1, rect.right, rect.bottom - 1});
        return;
    }
    // The clip is the convex outline of the eight projected corners of the box.
    TPointArray p = {
        Calculate3DPosition(rect.left, rect.bottom, minZ), Calculate3DPosition(rect.left, rect.bottom, maxZ),
        Calculate3DPosition(rect.left, rect.top, maxZ),    Calculate3DPosition(rect.right, rect.top, maxZ),
        Calculate3DPosition(rect.right, rect.top, minZ),   Calculate3DPosition(rect.right, rect.bottom, minZ),
        Calculate3DPosition(rect.left, rect.top, minZ),    Calculate3DPosition(rect.right, rect.bottom, maxZ)};
    if (!ConvexHull(p)) {
        // A degenerate outline still pushes a level for the paired unclip.
        ClipRectangle(TRect{0, 0, 0, 0});
        return;
    }
    ClipPolygon(p, false);
}

// ===== 8. Rectangle gradient fill ==============================================

namespace {

// The colour ramp of one gradient fill.
struct TColorRamp {
    // Start channels and the signed differences to the end colour, in red, green, blue order.
    int r0, g0, b0;
    int dr, dg, db;
    int balance;
    int count;

    TColorRamp(TColor start, TColor end, int balance_, int count_) : balance(balance_), count(count_)
    {
        const COLORREF s = ToRGB(start);
        const COLORREF e = ToRGB(end);
        r0 = Byte(s, 0);
        g0 = Byte(s, 8);
        b0 = Byte(s, 16);
        dr = Byte(e, 0) - r0;
        dg = Byte(e, 8) - g0;
        db = Byte(e, 16) - b0;
    }

    [[nodiscard]] COLORREF At(int i) const
    {
        // A balance of 50 gives an even, integer ramp. Example: from 0 to 255 over 255 steps, step
        // 100 is 100. Step `count` reaches the end colour.
        if (balance == 50) {
            const std::int64_t n = std::max(count, 1);
            return static_cast<COLORREF>(PackRGB(r0 + static_cast<int>(dr * std::int64_t{i} / n),
                                                 g0 + static_cast<int>(dg * std::int64_t{i} / n),
                                                 b0 + static_cast<int>(db * std::int64_t{i} / n)));
        }
        // Any other balance bends the ramp with the exponent 0.015 balance + 0.5. Example: 0 gives
        // 0.5, the square root, and 100 gives 2.0.
        const double f = std::pow((1.0 + i) / (1.0 + count), balance * 0.015 + 0.5);
        return static_cast<COLORREF>(
            PackRGB(r0 + RoundToInt(dr * f), g0 + RoundToInt(dg * f), b0 + RoundToInt(db * f)));
    }
};

// Paints solid bands with PatBlt, changing the brush only when the colour
// changes: the DC brush when the platform has it, else one solid brush per
// colour.
class TBandPainter {
public:
    // The stock DC brush is selected up front when available. The destructor puts the old brush
    // back and deletes any brush it made.
    explicit TBandPainter(HDC dc) : dc_(dc)
    {
        if (TeeSetDCBrushColor != nullptr) {
            old_ = SelectObject(dc_, StockDCBrush());
        }
    }
    ~TBandPainter()
    {
        if (TeeSetDCBrushColor != nullptr) {
            SelectObject(dc_, old_);
        } else if (brush_ != nullptr) {
            SelectObject(dc_, old_);
            DeleteObject(brush_);
        }
    }
    TBandPainter(const TBandPainter&) = delete;
    TBandPainter& operator=(const TBandPainter&) = delete;

    void Color(COLORREF color)
    {
        // The colour is only changed when it differs from the last one, so runs of equal bands
        // share a brush.
        if (has_ && color == color_) {
            return;
        }
        has_ = true;
        color_ = color;
        if (TeeSetDCBrushColor != nullptr) {
            TeeSetDCBrushColor(dc_, color);
            return;
        }
        HBRUSH brush = CreateSolidBrush(color);
        HGDIOBJ previous = SelectObject(dc_, brush);
        // The first created brush remembers the brush it replaced; each later one deletes the one
        // before.
        if (brush_ == nullptr) {
            old_ = previous;
        } else {
            DeleteObject(brush_);
        }
        brush_ = brush;
        ++BrushesMade;
    }
    void Band(int x, int y, int width, int height)
    {
        if (width > 0 && height > 0) {
            // Empty bands are skipped.
            PatBlt(dc_, x, y, width, height, PATCOPY);
        }
    }

    // Counts the solid brushes created.
    int BrushesMade = 0;

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
    HBRUSH brush_ = nullptr;
    COLORREF color_ = 0;
    bool has_ = false;
};

}  // namespace

void TTeeCanvas3D::GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                                int balance)
{
    const TRect r = OrientRectangle(rect);
    // Radial fills go to the gradient's own ring drawing.
    if (direction == gdRadial) {
        TCustomTeeGradient radial;
        radial.SetDirection(gdRadial);
        radial.SetStartColor(startColor);
        radial.SetEndColor(endColor);
        radial.DrawRadial(this, r);
        return;
    }
    switch (direction) {
    case gdBottomTop:
    case gdRightLeft:
    case gdFromCenter:
    case gdFromTopLeft:
    // The reversed directions swap their colours, so the band loops below each run one way only.
    case gdFromBottomLeft: std::swap(startColor, endColor); break;
    default: break;
    }
    const int L = r.left;
    const int T = r.top;
    const int R = r.right;
    const int B = r.bottom;
    const int w = R - L;
    const int h = B - T;
    HDC dc = GetHandle();

    switch (direction) {
    case gdTopBottom:
    case gdBottomTop:
    case gdLeftRight:
    case gdRightLeft: {
        const bool vertical = direction == gdTopBottom || direction == gdBottomTop;
        const int length = vertical ? h : w;
        // At most 256 bands. Each band takes its share of the length, so the band edges add up
        // exactly. Example: 100 pixels give 100 one-pixel bands; 1000 pixels give bands 3 or 4
        // pixels tall.
        const int steps = std::min(length, 256);
        const int n = steps - 1;
        // A side of 0 or 1 pixel leaves no steps to draw.
        if (n <= 0) {
            return;
        }
        const TColorRamp ramp(startColor, endColor, balance, n);
        TBandPainter painter(dc);
        int prev = 0;
        for (int i = 0; i < steps; ++i) {
            const int next = static_cast<int>((std::int64_t{i} + 1) * length / steps);
            painter.Color(ramp.At(i));
            if (vertical) {
                // Band 0 is the bottom (or right) strip and takes the ramp's first colour.
                painter.Band(L, B - next, w, next - prev);
            } else {
                painter.Band(R - next, T, next - prev, h);
            }
            prev = next;
        }
        break;
    }
    case gdFromCenter: {
        const int hw = w >> 1;
        const int hh = h >> 1;
        const TColorRamp ramp(startColor, endColor, balance, std::max(1, hw + hh));
        TBandPainter painter(dc);
        int i = 0;
        int j = 0;
        // Frames are painted from the edge inwards, one pixel thick, until both halves are
        // reached. Frame k takes colour i + j.
        do {
            painter.Color(ramp.At(i + j));
            painter.Band(L + j, T + i, 1, h - 2 * i);
            painter.Band(R - j - 1, T + i, 1, h - 2 * i);
            painter.Band(L + j, T + i, w - 2 * j, 1);
            painter.Band(L + j, B - i - 1, w - 2 * j, 1);
            if (i < hh) {
                ++i;
            }
            if (j < hw) {
                ++j;
            }
        } while (i < hh || j < hw);
        break;
    }
    case gdFromTopLeft:
    case gdFromBottomLeft: {
        const bool fromTop = direction == gdFromTopLeft;
        const TColorRamp ramp(startColor, endColor, balance, std::max(1, w + h));
        TBandPainter painter(dc);
        int x = 0;
        int y = 0;
        int row = fromTop ? T : B;
        // A staircase grows from one corner: each step paints a column up to the current row and a
        // row across to the current column, in colour x + y.
        do {
            painter.Color(ramp.At(x + y));
            if (fromTop) {
                painter.Band(L + x, T, 1, row - T);
            } else {
                painter.Band(L + x, row, 1, B - row);
            }
            if (y < h) {
                ++y;
                if (fromTop) {
                    painter.Band(L, row, x + 1, 1);
                    if (row < B) {
                        ++row;
                    }
                } else {
                    painter.Band(L, row - 1, x + 1, 1);
                    if (row > T) {
                        --row;
                    }
                }
            }
            if (x < w) {
                ++x;
            }
        } while (y < h || x < w);
        break;
    }
    case gdDiagonalUp:
    case gdDiagonalDown: {
        const bool up = direction == gdDiagonalUp;
        const int total = w + h;
        // One colour for each diagonal line, at most 255 steps. The pen is saved and put back
        // around the lines.
        const int n = std::max(1, std::min(255, total - 1));
        const TColorRamp ramp(startColor, endColor, balance, n);
        TPen saved;
        saved.Assign(Pen());
        Pen()->SetWidth(1);
        Pen()->SetStyle(psSolid);
        Pen()->SetMode(pmCopy);
        const int bottom = up ? B : B - 1;
        TPoint p{L, up ? bottom : T};
        TPoint q = p;
        // p walks along one edge and q along the other, so each line crosses the rectangle
        // diagonally.
        for (int k = 0; k < total; ++k) {
            Pen()->SetColor(static_cast<TColor>(ramp.At(static_cast<int>(std::int64_t{n} * k / total))));
            Line(p, q);
            if (q.x < R) {
                ++q.x;
            } else if (up ? q.y > T : q.y < bottom) {
                q.y += up ? -1 : 1;
            }
            if (up ? p.y > T : p.y < bottom) {
                p.y += up ? -1 : 1;
            } else if (p.x < R) {
                ++p.x;
            }
        }
        Pen()->Assign(&saved);
        break;
    }
    case gdRadial: break;
    }
}

// ===== 9. Shadows ===============================================================

TTeeShadow::TTeeShadow(const TNotifyEvent& onChange) : onChange_(onChange) {}

void TTeeShadow::Publish(TPublisher<TTeeShadow>& p)
{
    // Colour and sizes are written only when they differ from the defaults set by InitValues.
    p.Property("Clip", &TTeeShadow::Clip, &TTeeShadow::SetClip).Default(false);
    p.Color("Color", &TTeeShadow::Color, &TTeeShadow::SetColor).Stored([](TTeeShadow* s) {
        return s->color_ != s->defaultColor_;
    });
    p.Property("HorizSize", &TTeeShadow::HorizSize, &TTeeShadow::SetHorizSize).Stored([](TTeeShadow* s) {
        return s->horizSize_ != s->defaultSize_;
    });
    p.Property("Smooth", &TTeeShadow::Smooth, &TTeeShadow::SetSmooth).Default(true);
    p.Property("SmoothBlur", &TTeeShadow::SmoothBlur, &TTeeShadow::SetSmoothBlur).Default(0);
    p.Property("Transparency", &TTeeShadow::Transparency, &TTeeShadow::SetTransparency).Default(0);
    p.Property("VertSize", &TTeeShadow::VertSize, &TTeeShadow::SetVertSize).Stored([](TTeeShadow* s) {
        return s->vertSize_ != s->defaultSize_;
    });
    p.Property("Visible", &TTeeShadow::Visible, &TTeeShadow::SetVisible).Stored([](TTeeShadow* s) {
        return s->visible_ != s->defaultVisible_;
    });
}

void TTeeShadow::Changed()
{
    // With no handler, changes are silent.
    if (onChange_) {
        onChange_(this);
    }
}

namespace {

template <class T>
bool Store(T& field, T value)
{
    // Returns whether the value changed, so callers raise events only then.
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

}  // namespace

void TTeeShadow::InitValues(TColor color, int size)
{
    // Sets both the current values and the defaults that decide what gets streamed.
    color_ = color;
    defaultColor_ = color;
    horizSize_ = size;
    vertSize_ = size;
    defaultSize_ = size;
}

int TTeeShadow::Size() const
{
    // The larger offset; for two negative offsets such as -4 and -2, this is -2.
    return std::max(horizSize_, vertSize_);
}

void TTeeShadow::SetSize(int value)
{
    SetHorizSize(value);
    SetVertSize(value);
}

void TTeeShadow::Assign(TPersistent* source)
{
    // The defaults are not copied, so each shadow keeps its own idea of what to stream.
    auto* s = dynamic_cast<TTeeShadow*>(source);
    if (s == nullptr) {
        inherited::Assign(source);
        return;
    }
    color_ = s->color_;
    horizSize_ = s->horizSize_;
    smooth_ = s->smooth_;
    smoothBlur_ = s->smoothBlur_;
    transparency_ = s->transparency_;
    vertSize_ = s->vertSize_;
    visible_ = s->visible_;
}

bool TTeeShadow::ValidCanvas(TCanvas3D* canvas) const
{
    // A soft shadow works on pixels, so it needs a 24-bit buffer bitmap and a canvas that is not
    // recording a metafile.
    auto* c = dynamic_cast<TTeeCanvas3D*>(canvas);
    return c != nullptr && !c->Metafiling && c->Bitmap() != nullptr;
}

bool TTeeShadow::PrepareCanvas(TCanvas3D* canvas, const TRect& rect, int z)
{
    // An invisible colour or zero offsets draw nothing; false tells the callers to stop.
    if (color_ == clNone || (horizSize_ == 0 && vertSize_ == 0)) {
        return false;
    }
    // Hard shadows paint solid in the shadow colour without an outline.
    if (!smooth_ || !ValidCanvas(canvas)) {
        canvas->Brush()->SetColor(color_);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Pen()->SetStyle(psClear);
    }
    if (transparency_ > 0) {
        // The snapshot covers the area the shadow will fall on, projected at z, so the blend later
        // fades the shadow.
        const TRect moved{rect.left + horizSize_, rect.top + vertSize_, rect.right + horizSize_,
                          rect.bottom + vertSize_};
        blend_ = canvas->BeginBlending(canvas->RectFromRectZ(moved, z), transparency_);
    }
    return true;
}

void TTeeShadow::FinishBlending(TCanvas3D* canvas)
{
    if (blend_ != nullptr) {
        canvas->EndBlending(blend_);
        blend_ = nullptr;
    }
}

void TTeeShadow::Draw(TCanvas3D* canvas, const TRect& rect)
{
    Draw(canvas, rect, 0, 0);
}

void TTeeShadow::Draw(TCanvas3D* canvas, const TRect& r, int z, int roundSize)
{
    if (!PrepareCanvas(canvas, r, z)) {
        return;
    }
    const int H = horizSize_;
    const int V = vertSize_;
    // Shadows outside a front-plane block are drawn in 3D at depth z.
    const bool in3D = canvas->FrontPlaneCount() == 0;
    const TRect moved{r.left + H, r.top + V, r.right + H, r.bottom + V};
    if (smooth_ && Size() != 0) {
        if (ValidCanvas(canvas)) {
            DrawSmooth(canvas, r, false, false, roundSize, {});
        } else if (roundSize > 0) {
            canvas->RoundRect(moved, roundSize, roundSize);
        } else {
            TPen* pen = canvas->Pen();
            pen->SetStyle(psSolid);
            const COLORREF rgb = ToRGB(color_);
            // Without a buffer, a soft shadow is drawn as lines that brighten towards white.
            // Example: black with a vertical size of 5 steps by 51, giving 0, 51, 102, 153, 204.
            const int s = (Byte(rgb, 0) + Byte(rgb, 8) + Byte(rgb, 16)) / 3;
            if (V != 0) {
                pen->SetColor(color_);
                const int step = RoundToInt(double(255 - s) / V);
                for (int i = 1; i <= V; ++i) {
                    const int x0 = r.left + H;
                    // Each lower line reaches one pixel further, so the corner slopes.
                    const int x1 = r.right + H - V + i - 1;
                    const int y = r.bottom + i - 1;
                    if (in3D) {
                        canvas->HorizLine3D(x0, x1, y, z);
                    } else {
                        canvas->DoHorizLine(x0, x1, y);
                    }
                    pen->SetColor(ApplyBright(pen->Color(), step));
                }
            }
            if (H != 0) {
                pen->SetColor(color_);
                const int step = RoundToInt(double(255 - s) / H);
                for (int i = 1; i <= H; ++i) {
                    const int x = r.right + i - 1;
                    const int y0 = r.top + V;
                    const int y1 = r.bottom + V - H + i - 1;
                    if (in3D) {
                        canvas->VertLine3D(x, y0, y1, z);
                        canvas->SetPixel3D(r.right + i - 2, r.bottom + V - H + i - 2, z, pen->Color());
                    } else {
                        canvas->DoVertLine(x, y0, y1);
                        canvas->SetPixel(r.right + i - 2, r.bottom + V - H + i - 2, pen->Color());
                    }
                    pen->SetColor(ApplyBright(pen->Color(), step));
                }
            }
        }
    } else if (roundSize > 0) {
        canvas->RoundRect(moved, roundSize, roundSize);
    } else if (in3D) {
        // A hard shadow is two strips: one below the rectangle and one right of it.
        canvas->Rectangle(TRect{r.left + H, r.bottom, r.right + H, r.bottom + V}, z);
        canvas->Rectangle(TRect{r.right, r.top + V, r.right + H, r.bottom + V}, z);
    } else {
        // On a flat canvas, negative offsets put the strips above or to the left.
        if (V > 0) {
            canvas->Rectangle(r.left + H, r.bottom, r.right + H, r.bottom + 1 + V);
        } else if (V < 0) {
            canvas->Rectangle(r.left + H, r.top + 1, r.right + H, r.top + V);
        }
        if (H > 0) {
            canvas->Rectangle(r.right, r.top + V, r.right + 1 + H, r.bottom + V + 1);
        } else if (H < 0) {
            canvas->Rectangle(r.left + 1, r.top + V, r.left + H, r.bottom + V + 1);
        }
    }
    FinishBlending(canvas);
}

void TTeeShadow::Draw(TCanvas3D* canvas, std::span<const TPoint> points)
{
    TPointArray moved(points.begin(), points.end());
    for (TPoint& p : moved) {
        p.x += horizSize_;
        p.y += vertSize_;
    }
    const TRect bounds = PolygonBounds(moved);
    // PrepareCanvas moves the rectangle it blends by the shadow's offset
    // itself: it gets the bounds of the polygon before the move, so that the
    // blend covers the shadow and not a place one offset beyond it.
    if (!PrepareCanvas(canvas, PolygonBounds(points), 0)) {
        return;
    }
    if (smooth_ && ValidCanvas(canvas)) {
        // The polygon is moved to the shadow picture's own coordinates, whose origin is the
        // shadow's bounds.
        for (TPoint& p : moved) {
            p.x -= bounds.left;
            p.y -= bounds.top;
        }
        DrawSmooth(canvas, bounds, false, true, 0, moved);
    } else {
        canvas->Polygon(moved);
    }
    FinishBlending(canvas);
}

void TTeeShadow::DrawEllipse(TCanvas3D* canvas, const TRect& r, int z)
{
    if (!PrepareCanvas(canvas, r, z)) {
        return;
    }
    const TRect moved{r.left + horizSize_, r.top + vertSize_, r.right + horizSize_, r.bottom + vertSize_};
    // A soft shadow on a buffer is blurred. Without a buffer it is a radial gradient, clipped to
    // the ellipse, from a darkened to a brightened shadow colour.
    if (smooth_) {
        const TRect r2 = canvas->CalcRect3D(moved, z);
        if (ValidCanvas(canvas)) {
            DrawSmooth(canvas, r2, true, false, 0, {});
        } else {
            canvas->ClipEllipse(r2);
            TCustomTeeGradient radial;
            radial.SetStartColor(ApplyDark(color_, 128));
            radial.SetEndColor(ApplyBright(color_, 32));
            radial.DrawRadial(canvas, r2);
            canvas->UnClipRectangle();
        }
    } else {
        canvas->EllipseWithZ(moved, z);
    }
    FinishBlending(canvas);
}

void TeeCalcLines(std::vector<BYTE*>& lines, TBitmap* bitmap)
{
    lines.clear();
    if (bitmap == nullptr || bitmap->Width() <= 0 || bitmap->Height() <= 0) {
        return;
    }
    bitmap->SetPixelFormat(pf24bit);
    const int rows = bitmap->Height();
    // The stride comes from the bitmap, so that a bitmap of one row works.
    BYTE* first = bitmap->ScanLine(0);
    const long step = bitmap->RowStep();
    lines.resize(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        // Pointers into the bitmap's memory stay valid only while its size and format stay the
        // same.
        lines[static_cast<std::size_t>(i)] = first + step * i;
    }
}

namespace {

// n / d (both >= 0, d > 0) to the nearest integer, halves to the even one:
// the same as rounding the double quotient, since these sums are far below
// 2^53 and a quotient that is not a half lies at least 1 / (2d) from one.
std::int64_t DivideHalfEven(std::int64_t n, std::int64_t d)
{
    // Example: 5 / 2 gives q 2 with twice equal to d, and q is even, so 2 stays. 7 / 2 gives 3,
    // which is odd, so 4.
    std::int64_t q = n / d;
    const std::int64_t twice = 2 * (n % d);
    if (twice > d || (twice == d && (q & 1) != 0)) {
        ++q;
    }
    return q;
}

// Round's result for the shaded values (0 or more, far below 2^52): in the
// usual rounding mode adding and taking away 2^52 rounds halves to even,
// without asking for the mode at every pixel.
class TRoundHalfEven {
public:
    TRoundHalfEven() : toNearest_(std::fegetround() == FE_TONEAREST) {}
    std::int64_t operator()(double v) const
    {
        // Example: 2.5 becomes 2 and 3.5 becomes 4, the same as Round.
        if (toNearest_ && v >= 0 && v < 0x1p52) {
            const double shifted = v + 0x1p52;
            return static_cast<std::int64_t>(shifted - 0x1p52);
        }
        return Round(v);
    }

private:
    bool toNearest_;
};

// The rows of a picture of 24 bits a pixel without a table of addresses.
class TRows {
public:
    explicit TRows(TBitmap* bitmap)
    {
        bitmap->SetPixelFormat(pf24bit);
        first_ = bitmap->ScanLine(0);
        step_ = bitmap->RowStep();
    }
    // The address of row y, found by adding y strides to the first row.
    [[nodiscard]] BYTE* operator[](int y) const { return first_ + step_ * y; }

private:
    BYTE* first_ = nullptr;
    long step_ = 0;
};

// The two passes of the soft shadow's blur over the rows of `src`: across
// each row into `mid`, then down each column. Only pixels `selected` and
// inside x0..x1, y0..y1 are blurred (the others stay 0 in `mid`); `skip`
// leaves a pixel out of the second pass, `visit` gets each pixel's sums and
// the sum of its weights.
template <class Skip, class Visit>
void BlurShadow(const TRows& src, int width, int height, int radiusX, int radiusY, double blur, bool whole,
                const TRect& range, Skip skip, Visit visit)
{
    const int kx = 2 * radiusX + 1;
    const int ky = 2 * radiusY + 1;
    // Weights fall off as b to the power -(k - r)² / r, in fixed point. Example: blur 20 gives b =
    // 2.0, so with radius 2 a tap at offset 2 weighs 100000 · 2⁻² = 25000.
    const double b = (blur + 180) * 0.01;
    auto weights = [b](int radius, int count) {
        std::vector<std::int64_t> w(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            w[static_cast<std::size_t>(k)] =
                radius == 0 ? 100000 : Round(100000 * std::pow(b, -double(k - radius) * (k - radius) / radius));
        }
        return w;
    };
    const std::vector<std::int64_t> wx = weights(radiusX, kx);
    const std::vector<std::int64_t> wy = weights(radiusY, ky);
    // Without `whole`, only the last kx columns and ky rows are blurred: the band where an offset
    // shadow shows past its shape.
    auto selected = [&](int x, int y) { return whole || x >= width - kx || y >= height - ky; };

    const std::size_t w = static_cast<std::size_t>(width);
    // Pixels not blurred stay 0 here, so the second pass reads 0 for them.
    std::vector<std::int64_t> mid(static_cast<std::size_t>(height) * w * 3, 0);
    for (int y = range.top; y <= range.bottom; ++y) {
        const BYTE* row = src[y];
        for (int x = range.left; x <= range.right; ++x) {
            if (!selected(x, y)) {
                continue;
            }
            std::int64_t sum[3] = {0, 0, 0};
            std::int64_t total = 0;
            for (int k = 0; k < kx; ++k) {
                const int sx = x - radiusX + k;
                // Taps outside the picture are left out of the weight total as well, so the edges
                // are not darkened.
                if (sx < 0 || sx >= width) {
                    continue;
                }
                const std::int64_t weight = wx[static_cast<std::size_t>(k)];
                const BYTE* px = row + 3 * sx;
                sum[0] += px[0] * weight;
                sum[1] += px[1] * weight;
                sum[2] += px[2] * weight;
                total += weight;
            }
            std::int64_t* out = &mid[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 3];
            for (int c = 0; c < 3; ++c) {
                out[c] = total != 0 ? DivideHalfEven(sum[c], total) : 0;
            }
        }
    }
    for (int y = range.top; y <= range.bottom; ++y) {
        for (int x = range.left; x <= range.right; ++x) {
            if (!selected(x, y) || skip(x, y)) {
                continue;
            }
            std::int64_t sum[3] = {0, 0, 0};
            std::int64_t total = 0;
            for (int k = 0; k < ky; ++k) {
                const int sy = y - radiusY + k;
                if (sy < 0 || sy >= height) {
                    continue;
                }
                const std::int64_t weight = wy[static_cast<std::size_t>(k)];
                const std::int64_t* in = &mid[(static_cast<std::size_t>(sy) * w + static_cast<std::size_t>(x)) * 3];
                sum[0] += in[0] * weight;
                sum[1] += in[1] * weight;
                sum[2] += in[2] * weight;
                total += weight;
            }
            // Pixels with no tap inside the picture are not visited.
            if (total != 0) {
                visit(x, y, sum, total);
            }
        }
    }
}

// What a shadow's blur multiplies a back pixel's channel by.
double ShadowFactor(std::int64_t sum, std::int64_t total)
{
    // A shadow channel of 255 keeps the back pixel; 128 roughly halves it.
    return double(sum) * (1.0 / 255) / double(total);
}

// The part of a shadow picture of width x height at (left, top) that lies on
// `back`, in the shadow picture's pixels (empty when none does).
TRect ShadowRange(const TBitmap* back, int left, int top, int width, int height)
{
    // Example: a back 100 wide with left at 90 and width 20 gives a right of 9. A left of -5 gives
    // a range starting at 5.
    TRect range{0, 0, width - 1, height - 1};
    if (back != nullptr) {
        range.left = std::max(0, -left);
        range.right = back->Width() <= width + left ? back->Width() - left - 1 : width - 1;
        range.top = std::max(0, -top);
        range.bottom = back->Height() <= height + top ? back->Height() - top - 1 : height - 1;
    }
    return range;
}

// A soft shadow of a plain shape (rectangle, rounded rectangle, ellipse)
// blurred once: each shaded pixel with its factors. Marks and legends draw
// thousands of shadows of a few sizes in a frame; the blur of each size is
// the same every time, only the back under it differs.
struct TShadowPixel {
    // One pixel of a mask: its place in the shadow picture and the factor for each channel.
    int x;
    int y;
    double factor[3];
};

// Two shadows share a mask only when every field matches: size, radii, blur, shape and colour.
struct TShadowMaskKey {
    int width = 0;
    int height = 0;
    int radiusX = 0;
    int radiusY = 0;
    double blur = 0;
    bool whole = false;
    bool ellipse = false;
    int roundSize = 0;
    TColor color = clNone;
    bool operator==(const TShadowMaskKey&) const = default;
};

struct TShadowMask {
    TShadowMaskKey key;
    std::vector<TShadowPixel> pixels;
};

// Masks are kept for shadows up to this many pixels.
constexpr int kMaxMaskPixels = 1 << 16;

// Draws the plain shape of a soft shadow into a new picture of the key's size.
void DrawShadowShape(TBitmap& bitmap, const TShadowMaskKey& key, bool isPolygon, std::span<const TPoint> points)
{
    bitmap.SetPixelFormat(pf24bit);
    TeeSetBitmapSize(&bitmap, key.width, key.height);
    const int hx = key.radiusX;
    const int hy = key.radiusY;
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(key.color);
    c->Brush()->SetStyle(bsSolid);
    c->Pen()->SetStyle(psClear);
    if (isPolygon) {
        c->Polygon(points);
    } else if (key.ellipse) {
        // The shape is moved in by the blur radii on every side, leaving room for the blur to
        // spread.
        c->Ellipse(hx, hy, key.width - hx, key.height - hy);
    } else if (key.roundSize != 0) {
        c->RoundRect(hx, hy, key.width - hx, key.height - hy, key.roundSize, key.roundSize);
    } else {
        c->Rectangle(hx, hy, key.width - hx, key.height - hy);
    }
}

// The mask of `key`, blurred on first use; the last few are kept per thread.
const TShadowMask& ShadowMask(const TShadowMaskKey& key)
{
    // Eight masks per thread, replaced in turn. A returned mask stays valid until eight more
    // misses on the same thread.
    constexpr std::size_t kKept = 8;
    thread_local std::array<TShadowMask, kKept> kept;
    thread_local std::size_t next = 0;
    for (const TShadowMask& mask : kept) {
        // Empty slots have a width of 0 and never match.
        if (mask.key == key && key.width > 0) {
            return mask;
        }
    }
    TShadowMask& mask = kept[next];
    next = (next + 1) % kKept;
    mask.key = key;
    mask.pixels.clear();
    TBitmap bitmap;
    DrawShadowShape(bitmap, key, false, {});
    BlurShadow(
        TRows(&bitmap), key.width, key.height, key.radiusX, key.radiusY, key.blur, key.whole,
        TRect{0, 0, key.width - 1, key.height - 1}, [](int, int) { return false; },
        [&](int x, int y, const std::int64_t* sum, std::int64_t total) {
            mask.pixels.push_back(TShadowPixel{
                x, y, {ShadowFactor(sum[0], total), ShadowFactor(sum[1], total), ShadowFactor(sum[2], total)}});
        });
    return mask;
}

}  // namespace

void TTeeShadow::DrawSmooth(TCanvas3D* canvas, const TRect& r, bool isEllipse, bool isPolygon, int roundSize,
                            std::span<const TPoint> points)
{
    const int hx = std::abs(horizSize_);
    const int hy = std::abs(vertSize_);
    TShadowMaskKey key;
    // The shadow picture is the shape plus twice the offset on each axis. Example: a rectangle
    // from 0 to 99 by 0 to 49 with offsets of 4 gives 108 by 58.
    key.width = std::max(1, r.right + 1 - r.left + 2 * hx);
    key.height = std::max(1, r.bottom + 1 - r.top + 2 * hy);
    key.radiusX = hx;
    key.radiusY = hy;
    key.blur = (smoothBlur_ + 180) * 0.01;
    key.whole = isEllipse || isPolygon || FullSmooth || roundSize != 0;
    key.ellipse = isEllipse;
    key.roundSize = isEllipse ? 0 : roundSize;
    key.color = color_;
    auto* canvas3D = dynamic_cast<TTeeCanvas3D*>(canvas);
    TBitmap* back = canvas3D != nullptr ? canvas3D->Bitmap() : nullptr;
    const TRect range = ShadowRange(back, r.left, r.top, key.width, key.height);
    // A mask holds the blur of the whole picture; a shadow cut at the top or
    // the bottom of the back blurs only its rows on the back.
    if (back != nullptr && !isPolygon && key.width * key.height <= kMaxMaskPixels && range.top == 0 &&
        range.bottom == key.height - 1) {
        if (range.right < range.left) {
            return;
        }
        const TShadowMask& mask = ShadowMask(key);
        const TRows rows(back);
        const TRoundHalfEven roundHalfEven;
        HDC dc = clip_ ? canvas->GetHandle() : nullptr;
        for (const TShadowPixel& p : mask.pixels) {
            // With clipping on, each pixel outside the clip is skipped.
            if (p.x < range.left || p.x > range.right || (dc != nullptr && !PtVisible(dc, p.x + r.left, p.y + r.top))) {
                continue;
            }
            BYTE* px = rows[p.y + r.top] + 3 * (p.x + r.left);
            for (int c = 0; c < 3; ++c) {
                px[c] = static_cast<BYTE>(std::clamp<std::int64_t>(roundHalfEven(p.factor[c] * px[c]), 0, 255));
            }
        }
        return;
    }
    TBitmap bitmap;
    DrawShadowShape(bitmap, key, isPolygon, points);
    // The picture is drawn and blurred each time.
    TeeShadowSmooth(&bitmap, back, r.left, r.top, key.width, key.height, hx, hy, key.blur, key.whole, canvas, clip_);
}

void TeeShadowSmooth(TBitmap* bitmap, TBitmap* back, int left, int top, int width, int height, int radiusX, int radiusY,
                     double blur, bool whole, TCanvas3D* canvas, bool clip)
{
    // Empty pictures or backs draw nothing.
    if (bitmap == nullptr || bitmap->Width() <= 0 || bitmap->Height() <= 0) {
        return;
    }
    if (back != nullptr && (back->Width() <= 0 || back->Height() <= 0)) {
        return;
    }
    const TRows src(bitmap);
    width = std::min(width, bitmap->Width());
    height = std::min(height, bitmap->Height());
    const TRect range = ShadowRange(back, left, top, width, height);
    if (range.right < range.left || range.bottom < range.top) {
        return;
    }
    HDC dc = clip && canvas != nullptr ? canvas->GetHandle() : nullptr;
    auto hidden = [&](int x, int y) { return dc != nullptr && !PtVisible(dc, x + left, y + top); };
    // Without a back, the picture is blurred in place. The second pass reads only the first pass's
    // buffer, so writing into the picture does not feed back.
    if (back == nullptr) {
        BlurShadow(src, width, height, radiusX, radiusY, blur, whole, range, hidden,
                   [&](int x, int y, const std::int64_t* sum, std::int64_t total) {
                       BYTE* px = src[y] + 3 * x;
                       for (int c = 0; c < 3; ++c) {
                           px[c] = static_cast<BYTE>(std::clamp<std::int64_t>(DivideHalfEven(sum[c], total), 0, 255));
                       }
                   });
        return;
    }
    const TRows dst(back);
    const TRoundHalfEven roundHalfEven;
    BlurShadow(src, width, height, radiusX, radiusY, blur, whole, range, hidden,
               [&](int x, int y, const std::int64_t* sum, std::int64_t total) {
                   // With a back, each back pixel under the shadow is darkened by its factor.
                   BYTE* px = dst[y + top] + 3 * (x + left);
                   for (int c = 0; c < 3; ++c) {
                       const double factor = ShadowFactor(sum[c], total);
                       px[c] = static_cast<BYTE>(std::clamp<std::int64_t>(roundHalfEven(factor * px[c]), 0, 255));
                   }
               });
}

// ===== 10. Gradients =============================================================

const TTypeInfo& EnumTypeInfo(TGradientDirection)
{
    // The names let a stream store the direction by name.
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TGradientDirection", {"gdTopBottom", "gdBottomTop", "gdLeftRight", "gdRightLeft", "gdFromCenter",
                               "gdFromTopLeft", "gdFromBottomLeft", "gdRadial", "gdDiagonalUp", "gdDiagonalDown"});
    return info;
}

TCustomTeeGradient::TCustomTeeGradient(const TNotifyEvent& onChange) : onChange_(onChange) {}

TCustomTeeGradient::~TCustomTeeGradient() = default;

void TCustomTeeGradient::Publish(TPublisher<TCustomTeeGradient>& p)
{
    // Defaults run from white to yellow, top to bottom, with no middle colour and hidden.
    p.Property("Angle", &TCustomTeeGradient::Angle, &TCustomTeeGradient::SetAngle).Default(0);
    p.Property("Balance", &TCustomTeeGradient::Balance, &TCustomTeeGradient::SetBalance).Default(50);
    p.Property("Direction", &TCustomTeeGradient::Direction, &TCustomTeeGradient::SetDirection).Default(gdTopBottom);
    p.Color("EndColor", &TCustomTeeGradient::EndColor, &TCustomTeeGradient::SetEndColor).Default(0x00FFFF);
    p.Color("MidColor", &TCustomTeeGradient::MidColor, &TCustomTeeGradient::SetMidColor).Default(clNone);
    p.Property("RadialX", &TCustomTeeGradient::RadialX, &TCustomTeeGradient::SetRadialX).Default(0);
    p.Property("RadialY", &TCustomTeeGradient::RadialY, &TCustomTeeGradient::SetRadialY).Default(0);
    p.Color("StartColor", &TCustomTeeGradient::StartColor, &TCustomTeeGradient::SetStartColor).Default(0xFFFFFF);
    p.Property("Visible", &TCustomTeeGradient::Visible, &TCustomTeeGradient::SetVisible).Default(false);
}

void TTeeGradient::Publish(TPublisher<TTeeGradient>& p)
{
    // The sub-gradient is streamed only when it exists.
    p.Property("SubGradient", &TTeeGradient::SubGradient, &TTeeGradient::SetSubGradient).Stored([](TTeeGradient* g) {
        return g->SubGradientIfAny() != nullptr;
    });
}

void TSubGradient::Publish(TPublisher<TSubGradient>& p)
{
    // A sub-gradient is half transparent by default.
    p.Property("Transparency", &TSubGradient::Transparency, &TSubGradient::SetTransparency).Default(50);
}

void TTeeFontGradient::Publish(TPublisher<TTeeFontGradient>& p)
{
    p.Property("Outline", &TTeeFontGradient::Outline, &TTeeFontGradient::SetOutline).Default(false);
}

void TCustomTeeGradient::Changed()
{
    if (onChange_) {
        onChange_(this);
    }
}

void TCustomTeeGradient::SetMidColor(TColor value)
{
    // Setting clNone turns the middle colour off but keeps the old colour. Any other colour turns
    // it on.
    if (useMiddle_) {
        if (value == clNone) {
            useMiddle_ = false;
            Changed();
        } else if (Store(midColor_, value)) {
            Changed();
        }
    } else if (value != clNone) {
        midColor_ = value;
        useMiddle_ = true;
        Changed();
    }
}

void TCustomTeeGradient::UseMiddleColor()
{
    if (!useMiddle_) {
        useMiddle_ = true;
        Changed();
    }
}

TSubGradient* TCustomTeeGradient::SubGradient()
{
    // The sub-gradient shares this gradient's change event.
    return MadeOnDemand(sub_, [this] { return std::make_unique<TSubGradient>(onChange_); });
}

void TCustomTeeGradient::SetSubGradient(TSubGradient* value)
{
    // A null value keeps the existing sub-gradient.
    if (value != nullptr) {
        SubGradient()->Assign(value);
    }
}

void TCustomTeeGradient::Assign(TPersistent* source)
{
    auto* g = dynamic_cast<TCustomTeeGradient*>(source);
    if (g == nullptr) {
        inherited::Assign(source);
        return;
    }
    angle_ = g->angle_;
    balance_ = g->balance_;
    direction_ = g->direction_;
    endColor_ = g->endColor_;
    midColor_ = g->midColor_;
    radialX_ = g->radialX_;
    radialY_ = g->radialY_;
    startColor_ = g->startColor_;
    visible_ = g->visible_;
    useMiddle_ = g->useMiddle_;
    // A source without a sub-gradient frees this one too.
    if (g->sub_ != nullptr) {
        SetSubGradient(g->sub_.get());
    } else {
        sub_.reset();
    }
}

void TSubGradient::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TSubGradient*>(source)) {
        transparency_ = s->transparency_;
    }
    inherited::Assign(source);
}

void TTeeFontGradient::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TTeeFontGradient*>(source)) {
        outline_ = s->outline_;
    }
    inherited::Assign(source);
}

namespace {

[[nodiscard]] TColor Grey(TColor color)
{
    const COLORREF rgb = ToRGB(color);
    // The average of the three channels, as a grey.
    const int g = (Byte(rgb, 0) + Byte(rgb, 8) + Byte(rgb, 16)) / 3;
    return PackRGB(g, g, g);
}

}  // namespace

void TCustomTeeGradient::Draw(TTeeCanvas* canvas, const TRect& r, int roundRectSize)
{
    // An angled gradient is drawn through DrawRotated, which comes back here with the angle set to
    // 0.
    if (angle_ != 0) {
        DrawRotated(canvas, r);
        return;
    }
    TColor start = startColor_;
    TColor end = endColor_;
    TColor mid = midColor_;
    // Monochrome output turns all three colours grey.
    if (canvas->GetMonochrome()) {
        start = Grey(start);
        end = Grey(end);
        mid = Grey(mid);
    }
    if (roundRectSize > 0) {
        canvas->ClipRectangle(r, roundRectSize);
    }
    if (direction_ == gdRadial) {
        canvas->GradientFill(r, start, end, gdRadial, 50);
    } else if (useMiddle_ && direction_ != gdDiagonalUp && direction_ != gdDiagonalDown) {
        switch (direction_) {
        case gdTopBottom:
        case gdBottomTop:
        case gdLeftRight:
        case gdRightLeft: {
            const bool vertical = direction_ == gdTopBottom || direction_ == gdBottomTop;
            const bool forward = direction_ == gdTopBottom || direction_ == gdLeftRight;
            TRect first = r;
            TRect second = r;
            if (vertical) {
                // The rectangle splits in the middle. The half nearer the end gets mid to end, the
                // other start to mid, so the whole runs start, mid, end.
                const int split = static_cast<int>((std::int64_t{r.top} + r.bottom) / 2);
                first.bottom = split;
                second.top = split;
            } else {
                const int split = static_cast<int>((std::int64_t{r.left} + r.right) / 2);
                first.right = split;
                second.left = split;
            }
            if (forward) {
                canvas->GradientFill(first, mid, end, direction_, 50);
                canvas->GradientFill(second, start, mid, direction_, 50);
            } else {
                canvas->GradientFill(first, start, mid, direction_, 50);
                canvas->GradientFill(second, mid, end, direction_, 50);
            }
            break;
        }
        // The other directions use a middle colour as an even two-colour fill and ignore it.
        default: canvas->GradientFill(r, start, end, direction_, 50); break;
        }
    } else {
        canvas->GradientFill(r, start, end, direction_, balance_);
    }
    if (roundRectSize > 0) {
        canvas->UnClipRectangle();
    }
    // A visible sub-gradient is blended over the result.
    if (sub_ != nullptr && sub_->Visible()) {
        DrawSubGradient(canvas, r, roundRectSize);
    }
}

void TCustomTeeGradient::Draw(TCanvas3D* canvas, TPointArray& points, int z, bool is3D)
{
    if (is3D) {
        // In 3D the caller's points are replaced with their projections.
        for (TPoint& p : points) {
            p = canvas->Calculate3DPosition(p.x, p.y, z);
        }
    }
    canvas->PolygonGradient(points, this);
}

void TCustomTeeGradient::Draw(TTeeCanvas* canvas, const TPoint* fourPoints)
{
    // The four-point form clears the pen, so no outline is drawn.
    canvas->Pen()->SetStyle(psClear);
    canvas->PolygonGradient(std::span<const TPoint>(fourPoints, 4), this);
}

void TCustomTeeGradient::Draw(TCanvas3D* canvas, const TPoint* fourPoints, int z)
{
    TPoint p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = canvas->Calculate3DPosition(fourPoints[i].x, fourPoints[i].y, z);
    }
    Draw(static_cast<TTeeCanvas*>(canvas), p);
}

void TCustomTeeGradient::DrawSubGradient(TTeeCanvas* canvas, const TRect& rect, int roundRectSize)
{
    TSubGradient* sub = SubGradient();
    // The sub-gradient is drawn over the main one, then blended back by its transparency.
    TTeeBlend* blend = canvas->BeginBlending(rect, sub->Transparency());
    if (sub->Direction() == gdRadial) {
        sub->DrawRadial(canvas, rect);
    } else {
        sub->Draw(canvas, rect, roundRectSize);
    }
    canvas->EndBlending(blend);
}

void TCustomTeeGradient::DrawRadial(TTeeCanvas* canvas, const TRect& rect)
{
    const TRect r2 = OrientRectangle(rect);
    int w = 0;
    int h = 0;
    RectSize(r2, w, h);
    // At most 255 rings.
    int n = std::min(255, std::max(w, h));
    // An empty rectangle has no rings to paint (and no step to divide by).
    if (n <= 0) {
        return;
    }
    canvas->ClipRectangle(r2);
    const double rx = w * 0.5 / n;
    const double ry = h * 0.5 / n;
    const COLORREF s = ToRGB(startColor_);
    const COLORREF e = ToRGB(endColor_);
    const int s0[3] = {Byte(s, 0), Byte(s, 8), Byte(s, 16)};
    double d[3];
    for (int c = 0; c < 3; ++c) {
        const double diff = double(Byte(e, 8 * c)) - s0[c];
        // With a balance of 50, d is the step per ring; otherwise it is the whole difference, bent
        // by the power curve below.
        d[c] = balance_ == 50 ? diff / n : diff;
    }
    TPen* pen = canvas->Pen();
    TBrush* brush = canvas->Brush();
    const TPenStyle oldPen = pen->Style();
    const TColor oldBrush = brush->Color();
    pen->SetStyle(psClear);
    brush->SetColor(endColor_);
    // The end colour fills the box first, so the corners outside the largest ring get it.
    canvas->FillRect(r2);
    // An odd side drops one ring.
    if (w % 2 != 0 || h % 2 != 0) {
        --n;
    }
    // The centre moves by RadialX and RadialY, plus one.
    const double cx = radialX_ + 1 + (double(r2.left) + r2.right) * 0.5;
    const double cy = radialY_ + 1 + (double(r2.top) + r2.bottom) * 0.5;
    HDC dc = canvas->GetHandle();
    const bool dcBrush = TeeSetDCBrushColor != nullptr;
    HGDIOBJ old = nullptr;
    if (dcBrush) {
        old = SelectObject(dc, StockDCBrush());
    }
    // Rings are painted from the largest inwards, so smaller ones cover larger ones. Example: 100
    // by 50 gives 100 rings, with radii growing by 0.5 and 0.25 per ring.
    for (int i = n; i >= 0; --i) {
        int ch[3];
        for (int c = 0; c < 3; ++c) {
            if (balance_ == 50) {
                // The channel is masked to 8 bits, so it wraps rather than clamps.
                ch[c] = (s0[c] + RoundToInt(i * d[c])) & 0xFF;
            } else {
                const double f = std::pow((1.0 + i) / (1.0 + n), 0.015 * balance_ + 0.5);
                ch[c] = (s0[c] + RoundToInt(f * d[c])) & 0xFF;
            }
        }
        const TColor color = PackRGB(ch[0], ch[1], ch[2]);
        if (dcBrush) {
            TeeSetDCBrushColor(dc, static_cast<COLORREF>(color));
        } else {
            brush->SetColor(color);
        }
        canvas->Ellipse(RoundToInt(cx - i * rx), RoundToInt(cy - i * ry), RoundToInt(cx + i * rx),
                        RoundToInt(cy + i * ry));
    }
    if (dcBrush) {
        SelectObject(canvas->GetHandle(), old);
    }
    brush->SetColor(oldBrush);
    pen->SetStyle(oldPen);
    canvas->UnClipRectangle();
    if (sub_ != nullptr && sub_->Visible()) {
        DrawSubGradient(canvas, rect, 0);
    }
}

void TCustomTeeGradient::DrawRotated(TTeeCanvas* canvas, const TRect& r)
{
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const double a = (360 - angle_) * std::numbers::pi / 180;
    const double s = std::sin(a);
    const double c = std::cos(a);
    int bw;
    int bh;
    // The bitmap is large enough to hold the rectangle at the angle, plus 2. Example: 100 by 50 at
    // 90 degrees gives 52 by 102.
    if (s * c > 0) {
        bw = std::abs(RoundToInt(w * c + h * s)) + 2;
        bh = std::abs(RoundToInt(w * s + h * c)) + 2;
    } else {
        bw = std::abs(RoundToInt(w * c - h * s)) + 2;
        bh = std::abs(RoundToInt(w * s - h * c)) + 2;
    }
    TBitmap bitmap;
    bitmap.SetSize(bw, bh);
    {
        TTeeCanvas3D temporary;
        temporary.SetUseBuffer(false);
        temporary.SetCanvas(bitmap.Canvas());
        // The angle is set to 0 for the inner Draw so that it does not call DrawRotated again,
        // then put back.
        const int saved = angle_;
        angle_ = 0;
        Draw(&temporary, TRect{0, 0, bw, bh});
        angle_ = saved;
    }
    if (TeeGradientRotate != nullptr) {
        TeeGradientRotate(this, &bitmap);
    }
    canvas->ClipRectangle(r);
    // The bitmap is centred over the rectangle, clipped to it, then outlined with a clear brush.
    canvas->Draw(r.left - (bitmap.Width() - w) / 2, r.top - (bitmap.Height() - h) / 2, &bitmap);
    const TBrushStyle oldStyle = canvas->Brush()->Style();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(r);
    canvas->Brush()->SetStyle(oldStyle);
    canvas->UnClipRectangle();
}

// ===== 11. Chart fonts, blending, small helpers ===================================

TTeeFont::TTeeFont(const TNotifyEvent& onChange)
{
    SetColor(clBlack);
    // Charset and size are only set when they differ, and OnChange is set last, so building a font
    // tells no owner.
    if (Charset() != 1) {
        SetCharset(1);
    }
    SetName(GetDefaultFontName);
    if (Size() != GetDefaultFontSize) {
        SetSize(GetDefaultFontSize);
    }
    OnChange = onChange;
}

TTeeFont::~TTeeFont() = default;

void TTeeFont::Publish(TPublisher<TTeeFont>& p)
{
    p.Typed("Charset", CharsetTypeInfo(), &TTeeFont::Charset, &TTeeFont::SetCharset).Default(1);
    p.Color("Color", &TTeeFont::Color, &TTeeFont::SetColor).Stored([](TTeeFont* f) {
        // Colour and style are streamed when they differ from the values set by InitColorAndStyle.
        return f->Color() != f->defaultColor_;
    });
    p.Property("Gradient", &TTeeFont::Gradient, &TTeeFont::SetGradient).Stored([](TTeeFont* f) {
        return f->gradient_ != nullptr;
    });
    p.Property("Height", &TTeeFont::Height, &TTeeFont::SetHeight).Stored([](TTeeFont* f) {
        return f->Size() != GetDefaultFontSize;
    });
    p.Property("InterCharSize", &TTeeFont::InterCharSize, &TTeeFont::SetInterCharSize).Default(0);
    p.Property("Name", &TTeeFont::Name, &TTeeFont::SetName).Stored([](TTeeFont* f) {
        return f->Name() != GetDefaultFontName;
    });
    p.Property("OutLine", &TTeeFont::OutLine, &TTeeFont::SetOutLine).Stored([](TTeeFont* f) {
        return f->outline_ != nullptr;
    });
    p.Property("Picture", &TTeeFont::Picture, &TTeeFont::SetPicture).Stored([](TTeeFont* f) {
        return f->picture_ != nullptr && f->picture_->Graphic() != nullptr;
    });
    p.Property("Shadow", &TTeeFont::Shadow, &TTeeFont::SetShadow).Stored([](TTeeFont* f) {
        return f->shadow_ != nullptr;
    });
    p.Property("Style", &TTeeFont::Style, &TTeeFont::SetStyle).Stored([](TTeeFont* f) {
        return f->Style() != f->defaultStyle_;
    });
}

void TTeeFont::SubChanged(TObject*)
{
    // Changes to the gradient, outline or shadow are passed on as changes of the font.
    Changed();
}

// The parts tell the font's own OnChange when they change.
std::unique_ptr<TTeeFontGradient> TTeeFont::NewGradient()
{
    return std::make_unique<TTeeFontGradient>(MakeEvent<&TTeeFont::SubChanged>(this));
}

std::unique_ptr<TChartHiddenPen> TTeeFont::NewOutLine()
{
    return std::make_unique<TChartHiddenPen>(MakeEvent<&TTeeFont::SubChanged>(this));
}

std::unique_ptr<TTeeShadow> TTeeFont::NewShadow()
{
    return std::make_unique<TTeeShadow>(MakeEvent<&TTeeFont::SubChanged>(this));
}

TTeeFontGradient* TTeeFont::Gradient()
{
    return MadeOnDemand(gradient_, [this] { return NewGradient(); });
}

void TTeeFont::SetGradient(TTeeFontGradient* value)
{
    AssignOrFree(gradient_, value, [this] { return NewGradient(); });
}

TChartHiddenPen* TTeeFont::OutLine()
{
    return MadeOnDemand(outline_, [this] { return NewOutLine(); });
}

void TTeeFont::SetOutLine(TChartHiddenPen* value)
{
    AssignOrFree(outline_, value, [this] { return NewOutLine(); });
}

TTeePicture* TTeeFont::Picture()
{
    return MadeOnDemand(picture_, [] { return std::make_unique<TTeePicture>(); });
}

void TTeeFont::SetPicture(TTeePicture* value)
{
    AssignOrFree(picture_, value, [] { return std::make_unique<TTeePicture>(); });
}

TTeeShadow* TTeeFont::Shadow()
{
    return MadeOnDemand(shadow_, [this] { return NewShadow(); });
}

void TTeeFont::SetShadow(TTeeShadow* value)
{
    AssignOrFree(shadow_, value, [this] { return NewShadow(); });
}

void TTeeFont::InitColorAndStyle(TColor color, TFontStyles style)
{
    SetColor(color);
    SetStyle(style);
    // Sets both the current values and the defaults that decide what gets streamed.
    defaultColor_ = color;
    defaultStyle_ = style;
}

void TTeeFont::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TTeeFont*>(source)) {
        // The parts are copied, or freed when the source has none.
        SetGradient(f->gradient_.get());
        SetOutLine(f->outline_.get());
        SetShadow(f->shadow_.get());
        SetPicture(f->picture_.get());
        interCharSize_ = f->interCharSize_;
    }
    inherited::Assign(source);
}

void TeeBlendBitmaps(double percent, TBitmap* bitmap, TBitmap* back, const TPoint& point)
{
    if (bitmap == nullptr || back == nullptr) {
        return;
    }
    bitmap->SetPixelFormat(pf24bit);
    back->SetPixelFormat(pf24bit);
    // The target area is clamped to the back. Nothing happens when no pixel overlaps.
    const int x = std::max(0, point.x);
    const int y = std::max(0, point.y);
    const int w = std::min(bitmap->Width(), back->Width() - x);
    const int h = std::min(bitmap->Height(), back->Height() - y);
    if (w < 1 || h < 1) {
        return;
    }
    if (TeeAlphaBlendAvailable && gAlphaBlend != nullptr) {
        // AlphaBlend's constant alpha is the bitmap's share: 100 percent gives 0, so the back
        // stays as it is.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(255 - RoundToInt(2.55 * percent), 0, 255)), 0};
        gAlphaBlend(back->Canvas()->Handle(), x, y, w, h, bitmap->Canvas()->Handle(), 0, 0, w, h, blend);
        return;
    }
    // Without AlphaBlend each channel moves towards the bitmap by t percent. Example: percent 70
    // gives t = 30, so 30 percent of the bitmap is mixed in.
    const int t = 100 - RoundToInt(percent);
    for (int row = 0; row < h; ++row) {
        const BYTE* s = bitmap->ScanLine(row);
        BYTE* d = back->ScanLine(y + row) + 3 * x;
        for (int col = 0; col < w; ++col, s += 3, d += 3) {
            // A pure white back pixel has its red channel set to 254 first.
            if (d[0] == 255 && d[1] == 255 && d[2] == 255) {
                d[2] = 254;
            }
            for (int c = 0; c < 3; ++c) {
                d[c] = static_cast<BYTE>(d[c] + ((s[c] - d[c]) * t) / 100);
            }
        }
    }
}

TTeeBlend::TTeeBlend(TTeeCanvas* canvas, const TRect& rect) : canvas_(canvas)
{
    // The snapshot is taken at once, before anything more is drawn.
    SetRectangle(rect);
}

TTeeBlend::~TTeeBlend() = default;

namespace {

[[nodiscard]] TBitmap* BufferOf(TTeeCanvas* canvas)
{
    auto* c = dynamic_cast<TTeeCanvas3D*>(canvas);
    return c != nullptr ? c->Bitmap() : nullptr;
}

}  // namespace

void TTeeBlend::SetRectangle(const TRect& rect)
{
    // The rectangle is clamped to the buffer or the canvas bounds, and is at least one pixel
    // before clamping. An empty result keeps no snapshot.
    TRect r = OrientRectangle(rect);
    r.left = std::max(0, r.left);
    r.top = std::max(0, r.top);
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    if (TBitmap* buffer = BufferOf(canvas_)) {
        r.right = std::min(r.right, buffer->Width());
        r.bottom = std::min(r.bottom, buffer->Height());
    } else {
        const TRect& bounds = canvas_->Bounds();
        if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
            r.right = std::min(r.right, bounds.right);
            r.bottom = std::min(r.bottom, bounds.bottom);
        }
    }
    rect_ = r;
    valid_ = r.right - r.left > 0 && r.bottom - r.top > 0;
    saved_.reset();
    if (!valid_) {
        return;
    }
    saved_ = std::make_unique<TBitmap>();
    saved_->SetPixelFormat(pf24bit);
    saved_->SetIgnorePalette(true);
    saved_->SetSize(r.right - r.left, r.bottom - r.top);
    TBitmap* buffer = BufferOf(canvas_);
    // The snapshot comes from the buffer's DC when there is one, else from the canvas.
    HDC source = buffer != nullptr ? buffer->Canvas()->Handle() : canvas_->GetHandle();
    BitBlt(saved_->Canvas()->Handle(), 0, 0, r.right - r.left, r.bottom - r.top, source, r.left, r.top, SRCCOPY);
}

void TTeeBlend::DoBlend(TTeeTransparency transparency)
{
    // Metafile recording, an empty area or a missing snapshot leaves the drawing as it is.
    if (canvas_->Metafiling || !valid_ || saved_ == nullptr) {
        return;
    }
    TBitmap* target = BufferOf(canvas_);
    TPoint point{rect_.left, rect_.top};
    std::unique_ptr<TBitmap> temporary;
    // Without a buffer, the screen area is copied out, blended, and copied back.
    if (target == nullptr) {
        temporary = std::make_unique<TBitmap>();
        temporary->SetPixelFormat(pf24bit);
        temporary->SetIgnorePalette(true);
        temporary->SetSize(rect_.right - rect_.left, rect_.bottom - rect_.top);
        BitBlt(temporary->Canvas()->Handle(), 0, 0, temporary->Width(), temporary->Height(), canvas_->GetHandle(),
               rect_.left, rect_.top, SRCCOPY);
        target = temporary.get();
        point = TPoint{0, 0};
    }
    const UINT align = canvas_->GetTextAlign();
    // The saved snapshot is mixed over the new drawing by the transparency. Example: 30 gives
    // percent 70, so 30 percent of the old background shows through.
    TeeBlendBitmaps(100 - transparency, saved_.get(), target, point);
    if (canvas_->GetTextAlign() != align) {
        // The bitmap's device context was made again: give it the font and
        // alignment it had.
        if (TTeeFont* font = canvas_->ChartFont()) {
            canvas_->AssignFont(font);
        }
        canvas_->SetTextAlign(align);
    }
    if (temporary != nullptr) {
        BitBlt(canvas_->GetHandle(), rect_.left, rect_.top, temporary->Width(), temporary->Height(),
               temporary->Canvas()->Handle(), 0, 0, SRCCOPY);
    }
}

void TFloatXYZ::Publish(TPublisher<TFloatXYZ>& p)
{
    p.Property("X", &TFloatXYZ::X, &TFloatXYZ::SetX).Stored([](TFloatXYZ*) { return true; });
    p.Property("Y", &TFloatXYZ::Y, &TFloatXYZ::SetY).Stored([](TFloatXYZ*) { return true; });
    p.Property("Z", &TFloatXYZ::Z, &TFloatXYZ::SetZ).Stored([](TFloatXYZ*) { return true; });
}

void TFloatXYZ::Set(double& field, double value)
{
    // OnChange fires only on a real change.
    if (Store(field, value) && OnChange) {
        OnChange(this);
    }
}

void TFloatXYZ::SetX(double value)
{
    Set(x_, value);
}

void TFloatXYZ::SetY(double value)
{
    Set(y_, value);
}

void TFloatXYZ::SetZ(double value)
{
    Set(z_, value);
}

// Any other source goes to the base class.
void TFloatXYZ::Assign(TPersistent* source)
{
    auto* f = dynamic_cast<TFloatXYZ*>(source);
    if (f == nullptr) {
        inherited::Assign(source);
        return;
    }
    x_ = f->x_;
    y_ = f->y_;
    z_ = f->z_;
}

// ===== 12. Picture filters and chart pictures ========================================

void TFilterRegion::Publish(TPublisher<TFilterRegion>& p)
{
    p.Property("Height", &TFilterRegion::GetHeight, &TFilterRegion::SetHeight).Default(0);
    p.Property("Left", &TFilterRegion::GetLeft, &TFilterRegion::SetLeft).Default(0);
    p.Property("Top", &TFilterRegion::GetTop, &TFilterRegion::SetTop).Default(0);
    p.Property("Width", &TFilterRegion::GetWidth, &TFilterRegion::SetWidth).Default(0);
}

void TFilterRegion::Assign(TPersistent* source)
{
    auto* r = dynamic_cast<TFilterRegion*>(source);
    if (r == nullptr) {
        inherited::Assign(source);
        return;
    }
    Left = r->Left;
    Top = r->Top;
    Width = r->Width;
    Height = r->Height;
}

void TFilterRegion::SetRectangle(const TRect& r)
{
    Left = r.left;
    Top = r.top;
    // Width and height come from the rectangle's edges, which are not oriented.
    Width = r.right - r.left;
    Height = r.bottom - r.top;
}

TTeeFilter::TTeeFilter(TCollection* collection) : TCollectionItem(collection) {}

TTeeFilter::~TTeeFilter() = default;

void TTeeFilter::Publish(TPublisher<TTeeFilter>& p)
{
    p.Property("Enabled", &TTeeFilter::Enabled, &TTeeFilter::SetEnabled).Default(true);
    p.Property("Region", &TTeeFilter::Region, &TTeeFilter::SetRegion);
}

TFilterRegion* TTeeFilter::Region()
{
    return MadeOnDemand(region_, [] { return std::make_unique<TFilterRegion>(); });
}

void TTeeFilter::SetRegion(TFilterRegion* value)
{
    if (value != nullptr) {
        Region()->Assign(value);
    }
}

void TTeeFilter::Assign(TPersistent* source)
{
    auto* f = dynamic_cast<TTeeFilter*>(source);
    if (f == nullptr) {
        inherited::Assign(source);
        return;
    }
    enabled_ = f->enabled_;
    if (f->region_ != nullptr) {
        Region()->Assign(f->region_.get());
    }
}

void TTeeFilter::Apply(TBitmap* bitmap)
{
    if (bitmap == nullptr || bitmap->Empty()) {
        return;
    }
    const int w = bitmap->Width();
    const int h = bitmap->Height();
    TRect r{0, 0, w - 1, h - 1};
    if (region_ != nullptr) {
        // Sums in 64 bits: a streamed region may hold any values.
        const TFilterRegion& g = *region_;
        r.left = g.Left;
        r.top = g.Top;
        // Example: a bitmap 100 wide with Left 10 and Width 20 gives a right of 30; a Width of 0
        // runs to 99.
        r.right = g.Width != 0 ? static_cast<int>(std::min<std::int64_t>(w - 1, std::int64_t{g.Left} + g.Width))
                               : std::max(g.Left, w - 1);
        r.bottom = g.Height != 0 ? static_cast<int>(std::min<std::int64_t>(h - 1, std::int64_t{g.Top} + g.Height))
                                 : std::max(g.Top, h - 1);
    }
    Apply(bitmap, r);
}

void TTeeFilter::Apply(TBitmap* bitmap, const TRect&)
{
    // Row pointers are built unless a subclass has already built them for a run of steps.
    if (!linesValid_) {
        TeeCalcLines(lines_, bitmap);
    }
}

void TTeeFilter::CreateEditor(IFormCreator*, const TNotifyEvent& onChange)
{
    // Only remembers the change event; subclasses add their own fields.
    onChange_ = onChange;
}

void TTeeFilter::ApplyTo(TClass filterClass, TBitmap* bitmap)
{
    // A temporary filter of the class is made, applied with its default settings, and freed.
    // Anything that is not a filter is ignored.
    std::unique_ptr<TObject> object(filterClass != nullptr ? filterClass->Create(nullptr) : nullptr);
    if (auto* filter = dynamic_cast<TTeeFilter*>(object.get())) {
        filter->Apply(bitmap);
    }
}

void TConvolveFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    TTeeFilter::Apply(bitmap, rect);
    if (lines_.empty()) {
        return;
    }
    float sum = 0;
    // The kernel's total becomes the weight, so the picture keeps its brightness. Example: all
    // ones give a sum of 9 and a weight of 1/9.
    for (const auto& row : Kernel) {
        for (float k : row) {
            sum += k;
        }
    }
    if (sum == 0) {
        // No defined weight: the filter leaves the picture alone.
        return;
    }
    weight_ = 1.0f / sum;
    const int w = bitmap->Width();
    const int h = bitmap->Height();
    const int top = std::max(0, static_cast<int>(rect.top));
    const int left = std::max(0, static_cast<int>(rect.left));
    const int bottom = std::min(h - 1, static_cast<int>(rect.bottom));
    const int right = std::min(w - 1, static_cast<int>(rect.right));
    // Pixels on the edge are not filtered, so at least three rows and three columns are needed.
    if (bottom - top < 2 || right - left < 2) {
        return;
    }
    const int innerW = right - left - 1;
    // Results go to a separate buffer so that every tap reads the original pixels; they are copied
    // back after.
    std::vector<BYTE> out(static_cast<std::size_t>(bottom - top - 1) * static_cast<std::size_t>(innerW) * 3);
    for (int y = top + 1; y < bottom; ++y) {
        const BYTE* rows[3] = {lines_[static_cast<std::size_t>(y - 1)], lines_[static_cast<std::size_t>(y)],
                               lines_[static_cast<std::size_t>(y + 1)]};
        BYTE* o = &out[(static_cast<std::size_t>(y - top - 1) * static_cast<std::size_t>(innerW)) * 3];
        for (int x = left + 1; x < right; ++x, o += 3) {
            for (int c = 0; c < 3; ++c) {
                float total = 0;
                for (int ky = 0; ky < 3; ++ky) {
                    const BYTE* row = rows[ky];
                    for (int kx = 0; kx < 3; ++kx) {
                        total += row[3 * (x - 1 + kx) + c] * Kernel[ky][kx];
                    }
                }
                o[c] = static_cast<BYTE>(std::clamp<std::int64_t>(Round(double(total * weight_)), 0, 255));
            }
        }
    }
    for (int y = top + 1; y < bottom; ++y) {
        const BYTE* o = &out[(static_cast<std::size_t>(y - top - 1) * static_cast<std::size_t>(innerW)) * 3];
        std::copy(o, o + 3 * innerW, lines_[static_cast<std::size_t>(y)] + 3 * (left + 1));
    }
}

void TBlurFilter::Publish(TPublisher<TBlurFilter>& p)
{
    p.Property("Amount", &TBlurFilter::Amount, &TBlurFilter::SetAmount).Default(1);
    p.Property("Steps", &TBlurFilter::Steps, &TBlurFilter::SetSteps).Default(1);
}

AnsiString TBlurFilter::Description()
{
    return TeeMsg_Blur;
}

void TBlurFilter::Assign(TPersistent* source)
{
    if (auto* b = dynamic_cast<TBlurFilter*>(source)) {
        amount_ = b->amount_;
        steps_ = b->steps_;
    }
    inherited::Assign(source);
}

void TBlurFilter::CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange)
{
    inherited::CreateEditor(creator, onChange);
    if (creator != nullptr) {
        // The editor allows 1 to 20 steps and an amount from 0 to 50.
        creator->AddInteger("Steps", "Steps", 1, 20);
        creator->AddInteger("Amount", TeeMsg_Blur, 0, 50);
    }
}

void TBlurFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    for (auto& row : Kernel) {
        for (float& k : row) {
            k = 1;
        }
    }
    // The centre weight is the amount. Example: an amount of 0 gives a kernel sum of 8.
    Kernel[1][1] = static_cast<float>(amount_);
    TeeCalcLines(lines_, bitmap);
    // The flag makes each step reuse these row pointers; it is cleared afterwards.
    linesValid_ = true;
    for (int i = 0; i < steps_; ++i) {
        TConvolveFilter::Apply(bitmap, rect);
    }
    linesValid_ = false;
}

TFilterItems::TFilterItems(TPersistent* owner) : TOwnedCollection(owner, TTeeFilter::StaticClass()) {}

TTeeFilter* TFilterItems::Item(int index) const
{
    return static_cast<TTeeFilter*>(Items(index));
}

TTeeFilter* TFilterItems::Add(TClass filterClass)
{
    return static_cast<TTeeFilter*>(AddItemOfClass(filterClass));
}

void TFilterItems::ApplyTo(TBitmap* bitmap)
{
    // Only enabled filters run, in list order.
    for (int i = 0; i < Count(); ++i) {
        TTeeFilter* filter = Item(i);
        if (filter->Enabled()) {
            filter->Apply(bitmap);
        }
    }
}

void TFilterItems::Assign(TPersistent* source)
{
    auto* items = dynamic_cast<TFilterItems*>(source);
    if (items == nullptr) {
        inherited::Assign(source);
        return;
    }
    BeginUpdate();
    Clear();
    for (int i = 0; i < items->Count(); ++i) {
        TTeeFilter* from = items->Item(i);
        // Each filter is made again from its own class, then copied.
        Add(from->ClassType())->Assign(from);
    }
    EndUpdate();
}

TTeePicture::TTeePicture() = default;

TTeePicture::~TTeePicture() = default;

TFilterItems* TTeePicture::Filters()
{
    return MadeOnDemand(filters_, [this] { return std::make_unique<TFilterItems>(this); });
}

void TTeePicture::SetFilters(TFilterItems* value)
{
    AssignOrFree(filters_, value, [this] { return std::make_unique<TFilterItems>(this); });
}

TGraphic* TTeePicture::Filtered()
{
    TGraphic* graphic = Graphic();
    // Without filters, the graphic itself is returned.
    if (graphic == nullptr || filters_ == nullptr || filters_->Count() == 0) {
        return graphic;
    }
    if (filtered_ == nullptr) {
        filtered_ = std::make_unique<TBitmap>();
    }
    // With filters, a copy is made and filtered on every call. The result belongs to the picture
    // and is reused by the next call.
    filtered_->Assign(graphic);
    filtered_->SetPixelFormat(pf24bit);
    filters_->ApplyTo(filtered_.get());
    return filtered_.get();
}

void TTeePicture::Repaint()
{
    Changed(this);
}

void TTeePicture::Assign(TPersistent* source)
{
    if (auto* picture = dynamic_cast<TTeePicture*>(source)) {
        SetFilters(picture->filters_.get());
    }
    inherited::Assign(source);
}

void TTeePicture::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // The filters are written only when the list has any.
    filer.DefineProperty(
        "FilterItems", [this](TReader& reader) { ReadFilters(reader); },
        [this](TWriter& writer) { WriteFilters(writer); }, filters_ != nullptr && filters_->Count() > 0);
}

void TTeePicture::ReadFilters(TReader& reader)
{
    Filters()->ReadItems(reader);
}

void TTeePicture::WriteFilters(TWriter& writer)
{
    filters_->WriteItems(writer);
}

void TFilterItems::ReadItems(TReader& reader)
{
    reader.CheckValue(vaCollection);
    BeginUpdate();
    try {
        if (!reader.EndOfList()) {
            Clear();
        }
        while (!reader.EndOfList()) {
            const TValueType next = reader.NextValue();
            // An item index before an item is read and not used.
            if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
                (void)reader.ReadInteger();
            }
            reader.ReadListBegin();
            const AnsiString name = reader.ReadStr();
            if (!SameText(name, "ItemClass")) {
                throw EReadError("Invalid property value");
            }
            TClass cls = FindClass(reader.ReadString());
            // Only filters may join the list: any other registered class
            // would be made as an item it is not.
            if (!cls->InheritsFrom(TTeeFilter::StaticClass())) {
                throw EReadError(Format("%s is not a filter class", cls->ClassName()));
            }
            TTeeFilter* filter = Add(cls);
            while (!reader.EndOfList()) {
                reader.ReadProperty(filter);
            }
            reader.ReadListEnd();
        }
        reader.ReadListEnd();
    } catch (...) {
        // The update is closed before the error is passed on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TFilterItems::WriteItems(TWriter& writer)
{
    writer.WriteValue(vaCollection);
    for (int i = 0; i < Count(); ++i) {
        TTeeFilter* filter = Item(i);
        writer.WriteListBegin();
        writer.WriteStr("ItemClass");
        writer.WriteString(filter->ClassName());
        // An item's properties are named from the item, not from the path of
        // the picture: a nested writer starts without one.
        TWriter item(writer.Stream(), writer);
        item.SetAncestor(nullptr);
        item.WriteProperties(filter);
        writer.WriteListEnd();
    }
    writer.WriteListEnd();
}

// ===== 13. Bitmap smoothing ========================================================

namespace {

struct TContribution {
    // A weight of 1024 stands for 1.0.
    int Pixel;
    int Weight;
};
using TContributionList = std::vector<TContribution>;

double LanczosFilter(float value)
{
    double x = std::fabs(double(value));
    if (x == 0) {
        return 1;
    }
    // A Lanczos filter with a support of 3, with values in long double.
    if (x < 3) {
        const long double pi = std::numbers::pi_v<long double>;
        const auto sinc = [](long double t) { return std::sin(t) / t; };
        return static_cast<double>(sinc(pi * x) * sinc(pi / 3 * x));
    }
    return 0;
}

double TriangleFilter(float value)
{
    const double x = std::fabs(double(value));
    // A triangle filter that falls from 1 to 0 over one pixel.
    return x < 1 ? 1 - x : 0;
}

using TFilterFunction = double (*)(float);

std::vector<TContributionList> Contributions(int sourceSize, int destSize, double scale, TFilterFunction filter,
                                             double support)
{
    std::vector<TContributionList> lists(static_cast<std::size_t>(destSize));
    const double inverse = 1 / scale;
    const double width = support * inverse;
    // When the picture shrinks, the filter widens by 1 / scale and its weights shrink to match.
    const double f = scale >= 1 ? 1.0 : scale;
    for (int i = 0; i < destSize; ++i) {
        const double centre = i * inverse;
        const std::int64_t first = Floor(centre - width);
        const std::int64_t last = Ceil(centre + width);
        TContributionList& list = lists[static_cast<std::size_t>(i)];
        for (std::int64_t j = first; j <= last; ++j) {
            const int weight = RoundToInt(filter(static_cast<float>((centre - double(j)) * f)) * 1024 * f);
            if (weight == 0) {
                continue;
            }
            // Taps beyond the edges mirror back into the picture. Example: size 10 and j = 11
            // gives 8.
            std::int64_t pixel = j < 0 ? -j : j >= sourceSize ? 2 * std::int64_t{sourceSize} - 1 - j : j;
            if (pixel < 0) {
                pixel = -pixel;
            }
            // Small destinations mirror further than the picture reaches;
            // the index stays inside it.
            pixel = std::clamp<std::int64_t>(pixel, 0, sourceSize - 1);
            list.push_back(TContribution{static_cast<int>(pixel), weight});
        }
    }
    return lists;
}

[[nodiscard]] BYTE ClampChannel(std::int64_t sum)
{
    if (sum < 0) {
        return 0;
    }
    // Sums are in 1024ths: 0x40000 is 256 · 1024, so it and anything larger gives 255. Example:
    // 131072 gives 128.
    if (sum >= 0x40000) {
        return 255;
    }
    return static_cast<BYTE>(sum >> 10);
}

}  // namespace

void SmoothStretch(TBitmap* source, TBitmap* dest, TSmoothStretchOption option)
{
    // Both pictures must be at least 2 by 2, or nothing is done.
    if (source == nullptr || dest == nullptr || source->Width() <= 1 || source->Height() <= 1 || dest->Width() <= 1 ||
        dest->Height() <= 1) {
        return;
    }
    const TFilterFunction filter = option == ssBestQuality ? &LanczosFilter : &TriangleFilter;
    const double support = option == ssBestQuality ? 3.0 : 1.0;
    source->SetPixelFormat(pf24bit);
    dest->SetPixelFormat(pf24bit);
    const int sw = source->Width();
    const int sh = source->Height();
    const int dw = dest->Width();
    const int dh = dest->Height();
    TBitmap work;
    work.SetPixelFormat(pf24bit);
    // The work bitmap holds the horizontal pass at the new width and the old height; the vertical
    // pass then fills the destination.
    work.SetSize(dw, sh);
    // The scales map the first and last pixels onto each other.
    const double sx = double(dw - 1) / (sw - 1);
    const double sy = double(dh - 1) / (sh - 1);

    const std::vector<TContributionList> horizontal = Contributions(sw, dw, sx, filter, support);
    for (int y = 0; y < sh; ++y) {
        const BYTE* in = source->ScanLine(y);
        BYTE* out = work.ScanLine(y);
        for (int x = 0; x < dw; ++x) {
            std::int64_t sum[3] = {0, 0, 0};
            for (const TContribution& c : horizontal[static_cast<std::size_t>(x)]) {
                const BYTE* px = in + 3 * c.Pixel;
                sum[0] += std::int64_t{px[0]} * c.Weight;
                sum[1] += std::int64_t{px[1]} * c.Weight;
                sum[2] += std::int64_t{px[2]} * c.Weight;
            }
            out[3 * x] = ClampChannel(sum[0]);
            out[3 * x + 1] = ClampChannel(sum[1]);
            out[3 * x + 2] = ClampChannel(sum[2]);
        }
    }
    const std::vector<TContributionList> vertical = Contributions(sh, dh, sy, filter, support);
    std::vector<const BYTE*> workRows(static_cast<std::size_t>(sh));
    for (int y = 0; y < sh; ++y) {
        workRows[static_cast<std::size_t>(y)] = work.ScanLine(y);
    }
    for (int y = 0; y < dh; ++y) {
        BYTE* out = dest->ScanLine(y);
        const TContributionList& list = vertical[static_cast<std::size_t>(y)];
        for (int x = 0; x < dw; ++x) {
            std::int64_t sum[3] = {0, 0, 0};
            for (const TContribution& c : list) {
                const BYTE* px = workRows[static_cast<std::size_t>(c.Pixel)] + 3 * x;
                sum[0] += std::int64_t{px[0]} * c.Weight;
                sum[1] += std::int64_t{px[1]} * c.Weight;
                sum[2] += std::int64_t{px[2]} * c.Weight;
            }
            out[3 * x] = ClampChannel(sum[0]);
            out[3 * x + 1] = ClampChannel(sum[1]);
            out[3 * x + 2] = ClampChannel(sum[2]);
        }
    }
}

// ===== 14. Colour button, flat combo box and the colour dialog ========================

namespace {

// Custom colours kept across dialogs until shutdown.
std::unique_ptr<TStringList> gCustomEditColors;

}  // namespace

TStringList* TeeCustomEditColors()
{
    if (gCustomEditColors == nullptr) {
        gCustomEditColors = std::make_unique<TStringList>();
    }
    return gCustomEditColors.get();
}

TColor EditColor(TComponent* owner, TColor color)
{
    std::unique_ptr<TColorDialog> dialog(New<TColorDialog>(owner));
    dialog->SetColor(color);
    dialog->CustomColors()->Assign(*TeeCustomEditColors());
    // A cancelled dialog returns the original colour and keeps the custom colours as they were.
    if (!dialog->Execute()) {
        return color;
    }
    TeeCustomEditColors()->Assign(*dialog->CustomColors());
    return dialog->Color();
}

bool EditColorDialog(TComponent* owner, TColor& color)
{
    const TColor chosen = EditColor(owner, color);
    // Picking the same colour again counts as no change.
    if (chosen == color) {
        return false;
    }
    color = chosen;
    return true;
}

// --- TTeeButton -------------------------------------------------------------------

TTeeButton::TTeeButton(TComponent* owner) : TButton(owner)
{
    // Sets the default size of 75 by 25, matching the published defaults.
    SetBounds(Left(), Top(), 75, 25);
}

void TTeeButton::Publish(TPublisher<TTeeButton>& p)
{
    p.Property("Height", &TTeeButton::Height, &TTeeButton::SetHeight).Default(25);
    p.Property("Width", &TTeeButton::Width, &TTeeButton::SetWidth).Default(75);
}

const TMessageMap& TTeeButton::MessageMap()
{
    static const TMessageMap map(&TButton::MessageMap(),
                                 {
                                     OnMessage<&TTeeButton::WMPaint>(WM_PAINT),
                                     OnMessage<&TTeeButton::CMTextChanged>(CM_TEXTCHANGED),
                                     OnMessage<&TTeeButton::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                 });
    return map;
}

void TTeeButton::LinkProperty(TObject* instance, const AnsiString& propName)
{
    // The free notification is removed from an old component only when a different object is
    // linked.
    if (auto* old = dynamic_cast<TComponent*>(instance_); old != nullptr && old != instance) {
        old->RemoveFreeNotification(this);
    }
    instance_ = instance;
    info_ = instance != nullptr && !propName.empty() ? GetPropInfo(instance, propName) : nullptr;
    // Only an ordinal property can be shown or set; anything else links none.
    if (info_ != nullptr && !info_->PropType->IsOrdinal()) {
        info_ = nullptr;
    }
    // The linked object is not owned: a component that goes away unlinks.
    if (auto* component = dynamic_cast<TComponent*>(instance)) {
        component->FreeNotification(this);
    }
    Repaint();
}

void TTeeButton::Notification(TComponent* component, TOperation operation)
{
    TButton::Notification(component, operation);
    if (operation == opRemove && component != nullptr && component == instance_) {
        instance_ = nullptr;
        info_ = nullptr;
    }
}

TRect TTeeButton::SymbolRectangle() const
{
    // Example: a 75 by 25 button has a quarter of 6, giving (56, 7, 69, 19).
    const int quarter = Height() / 4;
    return TRect{Width() - 19, Height() - 3 * quarter, Width() - 6, Height() - quarter};
}

void TTeeButton::DrawSymbol(TTeeCanvas*) {}

void TTeeButton::PaintWindow(HDC dc)
{
    // The DC is wrapped in a temporary canvas and chart canvas for DrawSymbol. Both are detached
    // before they are destroyed, so neither releases the DC.
    TButton::PaintWindow(dc);
    TCanvas canvas;
    canvas.SetHandle(dc);
    {
        TTeeCanvas3D chart;
        chart.SetCanvas(&canvas);
        DrawSymbol(&chart);
        chart.SetCanvas(nullptr);
    }
    canvas.SetHandle(nullptr);
}

void TTeeButton::WMPaint(TMessage& message)
{
    // csCustomPaint is set while the inherited handler runs and cleared again by the scope.
    TControlStateScope custom(controlState_, csCustomPaint);
    Inherited<TTeeButton>(message);
}

void TTeeButton::CMTextChanged(TMessage& message)
{
    Inherited<TTeeButton>(message);
    Repaint();
}

void TTeeButton::CMEnabledChanged(TMessage& message)
{
    Inherited<TTeeButton>(message);
    Repaint();
}

// --- TButtonColor -----------------------------------------------------------------

TColor TButtonColor::GetSymbolColor()
{
    // A colour procedure comes first, then the linked property, then the stored colour.
    if (GetColorProc.Assigned()) {
        return GetColorProc();
    }
    if (instance_ != nullptr && info_ != nullptr) {
        return static_cast<TColor>(ColorToRGB(static_cast<LONG>(GetOrdProp(instance_, *info_))));
    }
    return symbolColor_;
}

void TButtonColor::SetSymbolColor(TColor value)
{
    // With a linked property the colour is written there; otherwise it is stored here.
    if (instance_ != nullptr && info_ != nullptr) {
        SetOrdProp(instance_, *info_, value);
    } else {
        symbolColor_ = value;
    }
}

void TButtonColor::DrawSymbol(TTeeCanvas* canvas)
{
    const TColor color = GetSymbolColor();
    // clNone shows no swatch. A disabled button's swatch has no outline.
    if (color == clNone) {
        return;
    }
    canvas->Brush()->SetColor(color);
    if (!Enabled()) {
        canvas->Pen()->SetStyle(psClear);
    }
    canvas->Rectangle(SymbolRectangle());
}

void TButtonColor::Click()
{
    TColor color = GetSymbolColor();
    // The base Click, and so OnClick, runs only when the colour changed.
    if (!EditColorDialog(this, color)) {
        return;
    }
    SetSymbolColor(color);
    Repaint();
    TTeeButton::Click();
}

// --- TComboFlat -------------------------------------------------------------------

TComboFlat::TComboFlat(TComponent* owner) : TComboBox(owner)
{
    // Sets the defaults that Publish lists.
    SetHeight(21);
    SetItemHeight(13);
    SetStyle(csDropDownList);
}

void TComboFlat::Publish(TPublisher<TComboFlat>& p)
{
    p.Property("DropDownWidth", &TComboFlat::DropDownWidth, &TComboFlat::SetDropDownWidth)
        .Stored([](TComboFlat* combo) { return combo->DropDownWidth() != combo->Width(); });
    p.Property("Height", &TComboFlat::Height, &TComboFlat::SetHeight).Default(21);
    p.Property("ItemHeight", &TComboFlat::ItemHeight, &TComboFlat::SetItemHeight).Default(13);
    p.Property("ItemIndex", &TComboFlat::ItemIndex, &TComboFlat::SetItemIndex).Default(-1);
    p.Property("Style", &TComboFlat::Style, &TComboFlat::SetStyle).Default(csDropDownList);
}

const TMessageMap& TComboFlat::MessageMap()
{
    static const TMessageMap map(&TComboBox::MessageMap(), {
                                                               OnMessage<&TComboFlat::WMPaint>(WM_PAINT),
                                                               OnMessage<&TComboFlat::CMMouseEnter>(CM_MOUSEENTER),
                                                               OnMessage<&TComboFlat::CMMouseLeave>(CM_MOUSELEAVE),
                                                               OnMessage<&TComboFlat::WMSetFocus>(WM_SETFOCUS),
                                                               OnMessage<&TComboFlat::WMKillFocus>(WM_KILLFOCUS),
                                                           });
    return map;
}

void TComboFlat::Add(const AnsiString& text)
{
    Items()->Add(text);
}

AnsiString TComboFlat::CurrentItem() const
{
    // No selection gives an empty string.
    return ItemIndex() == -1 ? AnsiString() : Items()->Strings(ItemIndex());
}

TObject* TComboFlat::SelectedObject() const
{
    return ItemIndex() == -1 ? nullptr : Items()->Objects(ItemIndex());
}

int TComboFlat::DropDownWidth()
{
    // Asks the combo box control itself through CB_GETDROPPEDWIDTH.
    return static_cast<int>(Perform(CB_GETDROPPEDWIDTH, 0, 0));
}

void TComboFlat::SetDropDownWidth(int value)
{
    Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(value), 0);
}

void TComboFlat::WMPaint(TMessage& message)
{
    Inherited<TComboFlat>(message);
    // The flat look is painted only while the mouse is outside and the box has no focus.
    if (!mouseInside_ && !Focused()) {
        PaintFlat();
    }
}

void TComboFlat::PaintFlat()
{
    TControlCanvas canvas;
    canvas.SetControl(this);
    // The 3D border is painted over in the face colour, and the button area is framed in the
    // window colour.
    canvas.Pen()->SetColor(clBtnFace);
    canvas.Brush()->SetStyle(bsClear);
    TRect r = ClientRect();
    canvas.Rectangle(r);
    InflateRect(&r, -1, -1);
    canvas.Rectangle(r);
    r.left = r.right - GetSystemMetrics(SM_CXSIZE) - 2;
    ++r.top;
    --r.bottom;
    canvas.Pen()->SetColor(clWindow);
    canvas.Rectangle(r);
    canvas.MoveTo(r.right - 2, r.top);
    canvas.LineTo(r.right - 2, r.bottom);
    canvas.SetControl(nullptr);
}

void TComboFlat::CMMouseEnter(TMessage& message)
{
    Inherited<TComboFlat>(message);
    mouseInside_ = true;
    Repaint();
}

void TComboFlat::CMMouseLeave(TMessage& message)
{
    Inherited<TComboFlat>(message);
    mouseInside_ = false;
    Repaint();
}

void TComboFlat::WMSetFocus(TMessage& message)
{
    Inherited<TComboFlat>(message);
    // Focus changes reset the mouse flag and repaint.
    mouseInside_ = false;
    Repaint();
}

void TComboFlat::WMKillFocus(TMessage& message)
{
    Inherited<TComboFlat>(message);
    mouseInside_ = false;
    Repaint();
}

// ===== 15. Unit start-up ============================================================

HMODULE TeeLoadLibrary(std::string_view name)
{
    // The error mode hides the file error dialog while loading and is then restored.
    const unsigned old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibrary(name);
    SetErrorMode(old);
    return module;
}

void TeeFreeLibrary(HMODULE module)
{
    // The platform is of the NT family, where freeing is always safe.
    if (module != nullptr) {
        FreeLibrary(module);
    }
}

namespace {

int gTeCanvasInitCount = 0;
HMODULE gMsimg32 = nullptr;
HMODULE gGdi32 = nullptr;
HRGN gEmptyRegion = nullptr;

}  // namespace

void TeCanvasInit()
{
    // Counted: only the first call sets things up, and later calls just count.
    if (gTeCanvasInitCount++ != 0) {
        return;
    }
    GdiInit();
    TeeconstInit();
    IsWindowsNT = true;
    gMsimg32 = TeeLoadLibrary("msimg32.dll");
    // AlphaBlend and the DC colour functions are looked up at run time; when missing, the code
    // falls back to other paths.
    gAlphaBlend =
        gMsimg32 != nullptr ? reinterpret_cast<TAlphaBlendProc>(GetProcAddress(gMsimg32, "AlphaBlend")) : nullptr;
    TeeAlphaBlendAvailable = gAlphaBlend != nullptr;
    gEmptyRegion = CreateRectRgn(0, 0, 0, 0);
    // The default chart font comes from the texts; this system runs with the
    // English texts whatever the user's locale, so no locale fall-back applies.
    GetDefaultFontSize = StrToIntDef(TeeMsg_DefaultFontSize, 8);
    GetDefaultFontName = TeeMsg_DefaultFontName;
    gGdi32 = TeeLoadLibrary("gdi32.dll");
    if (gGdi32 != nullptr) {
        TeeSetDCBrushColor = reinterpret_cast<TTeeSetDCColor>(GetProcAddress(gGdi32, "SetDCBrushColor"));
        TeeSetDCPenColor = reinterpret_cast<TTeeSetDCColor>(GetProcAddress(gGdi32, "SetDCPenColor"));
    }
    // The filters stream inside pictures; the controls stand in the form
    // files of settings dialogs.
    RegisterClasses({TTeeFilter::StaticClass(), TConvolveFilter::StaticClass(), TBlurFilter::StaticClass(),
                     TTeeButton::StaticClass(), TButtonColor::StaticClass(), TComboFlat::StaticClass()});
}

void TeCanvasShutdown()
{
    // Only the last matching call tears down, in roughly reverse order. An extra call does
    // nothing.
    if (gTeCanvasInitCount == 0 || --gTeCanvasInitCount != 0) {
        return;
    }
    UnRegisterClasses({TTeeFilter::StaticClass(), TConvolveFilter::StaticClass(), TBlurFilter::StaticClass(),
                       TTeeButton::StaticClass(), TButtonColor::StaticClass(), TComboFlat::StaticClass()});
    TeeSetDCBrushColor = nullptr;
    TeeSetDCPenColor = nullptr;
    gAlphaBlend = nullptr;
    TeeAlphaBlendAvailable = false;
    TeeFreeLibrary(gGdi32);
    TeeFreeLibrary(gMsimg32);
    gGdi32 = nullptr;
    gMsimg32 = nullptr;
    DeleteObject(gEmptyRegion);
    gEmptyRegion = nullptr;
    gCustomEditColors.reset();
    GetDefaultFontName.clear();
    TeeconstShutdown();
    GdiShutdown();
}
