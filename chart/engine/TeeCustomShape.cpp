// The framed boxes of the chart (see TeeCustomShape.h).
#include "chart/engine/TeeCustomShape.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/TeeProcs.h"
#include "platform/classes/Color.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/vcl/Panel.h"

// The names follow the enum's declaration order. The static is built once, on the first call, and
// the same object is returned after that.
const TTypeInfo& EnumTypeInfo(TChartObjectShapeStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TChartObjectShapeStyle", {"fosRectangle", "fosRoundRectangle", "fosEllipse"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TTextFormat)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTextFormat", {"ttfNormal", "ttfHtml"});
    return info;
}

// Each corner is taken relative to the rectangle's centre, rotated by the angle (degrees scaled by
// TeePiStep for sin and cos), rounded with nearbyint and shifted back. With angle 0, s is 0 and c
// is 1, so each corner comes back unchanged. DrawGradient relies on this for its unrotated polygon
// path.
std::array<TPoint, 4> RectToFourPoints(const TRect& rect, int angle)
{
    int cx = 0;
    int cy = 0;
    RectCenter(rect, cx, cy);
    const double a = angle * TeePiStep;
    const double s = std::sin(a);
    const double c = std::cos(a);
    const TPoint corners[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    std::array<TPoint, 4> result{};
    for (std::size_t t = 0; t < 4; ++t) {
        const double x = corners[t].x - cx;
        const double y = corners[t].y - cy;
        result[t] = TPoint{static_cast<int>(std::nearbyint(x * c + y * s)) + cx,
                           static_cast<int>(std::nearbyint(-x * s + y * c)) + cy};
    }
    return result;
}

// ===== Brush and pen ===========================================================

TTeeCustomShapeBrushPen::TTeeCustomShapeBrushPen()
{
    // One handler serves both brush and pen, so a change to either one invalidates the parent
    // panel through Repaint.
    const TNotifyEvent changed = TNotifyEvent::Bind<&TTeeCustomShapeBrushPen::CanvasChanged>(this);
    brush_ = std::make_unique<TChartBrush>(changed);
    pen_ = std::make_unique<TChartPen>(changed);
}

TTeeCustomShapeBrushPen::~TTeeCustomShapeBrushPen() = default;

// Nothing is published at this level; TTeeShape::Publish lists the shape's published properties.
void TTeeCustomShapeBrushPen::Publish(TPublisher<TTeeCustomShapeBrushPen>&) {}

// Copies brush, pen and visibility, but not the parent panel, so the copy keeps repainting its own
// panel.
void TTeeCustomShapeBrushPen::Assign(TPersistent* source)
{
    if (auto* shape = dynamic_cast<TTeeCustomShapeBrushPen*>(source)) {
        brush_->Assign(shape->brush_.get());
        pen_->Assign(shape->pen_.get());
        visible_ = shape->visible_;
    } else {
        inherited::Assign(source);
    }
}

// Keeps the owned brush and copies the value's settings into it, so a pointer obtained from
// Brush() stays valid; the caller keeps ownership of value.
void TTeeCustomShapeBrushPen::SetBrush(TChartBrush* value)
{
    brush_->Assign(value);
}

void TTeeCustomShapeBrushPen::SetPen(TChartPen* value)
{
    pen_->Assign(value);
}

void TTeeCustomShapeBrushPen::SetVisible(bool value)
{
    Store(visible_, value);
}

// Does nothing until SetParent has given the shape a panel.
void TTeeCustomShapeBrushPen::Repaint()
{
    if (parentChart_ != nullptr) {
        parentChart_->Invalidate();
    }
}

void TTeeCustomShapeBrushPen::CanvasChanged(TObject*)
{
    Repaint();
}

// ===== The shape ===============================================================

TTeeCustomShape::TTeeCustomShape(TCustomTeePanel* owner)
{
    // The parent is set first so later change notifications can reach a panel. SetParent is
    // virtual, but a call from a constructor runs this class's version, not a derived override.
    SetParent(owner);
    shadow_ = std::make_unique<TTeeShadow>(TNotifyEvent::Bind<&TTeeCustomShape::CanvasChanged>(this));
    // Also called from the constructor, so only the base defaults (black, size 3) apply here,
    // whatever a derived class overrides.
    InitShadow(shadow_.get());
    font_ = std::make_unique<TTeeFont>(TNotifyEvent::Bind<&TTeeCustomShape::CanvasChanged>(this));
}

TTeeCustomShape::~TTeeCustomShape() = default;

void TTeeCustomShape::InitShadow(TTeeShadow* shadow)
{
    shadow->InitValues(clBlack, 3);
}

// Gradient, picture and shadow go through their setters, so a source without one clears it here.
// defaultTransparent_ is not copied, so IsTransparentStored still compares against this object's
// own default. inherited::Assign then copies brush, pen and visibility.
void TTeeCustomShape::Assign(TPersistent* source)
{
    if (auto* shape = dynamic_cast<TTeeCustomShape*>(source)) {
        bevel_ = shape->bevel_;
        bevelWidth_ = shape->bevelWidth_;
        color_ = shape->color_;
        font_->Assign(shape->font_.get());
        SetGradient(shape->gradient_.get());
        shapeStyle_ = shape->shapeStyle_;
        SetPicture(shape->picture_.get());
        roundSize_ = shape->roundSize_;
        SetShadow(shape->shadow_.get());
        textFormat_ = shape->textFormat_;
        transparent_ = shape->transparent_;
        transparency_ = shape->transparency_;
    }
    inherited::Assign(source);
}

// Both names are registered with a reader only and no writer, so old values are read into the
// shadow but never written back under these names.
void TTeeCustomShape::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // Old streams kept the shadow's colour and size on the shape.
    filer.DefineProperty(
        "ShadowColor", [this](TReader& reader) { ReadShadowColor(reader); }, {}, false);
    filer.DefineProperty(
        "ShadowSize", [this](TReader& reader) { SetShadowSize(reader.ReadInteger()); }, {}, false);
}

// An identifier is turned into a colour by IdentToColor, and an unknown one throws EReadError. Any
// other value is read as an integer. Without a shadow, the colour is dropped.
void TTeeCustomShape::ReadShadowColor(TReader& reader)
{
    if (reader.NextValue() == vaIdent) {
        const AnsiString ident = reader.ReadIdent();
        std::int32_t color = 0;
        if (!IdentToColor(ident, color)) {
            throw EReadError("Invalid property value");
        }
        SetShadowColor(color);
    } else {
        SetShadowColor(reader.ReadInteger());
    }
}

void TTeeCustomShape::SetFont(TTeeFont* value)
{
    font_->Assign(value);
}

// A null value deletes the shadow, so Shadow() returns null, drawing skips the shadow and Publish
// stops storing it. A shadow recreated here gets the repaint hook but not InitShadow's defaults;
// Assign then sets its values.
void TTeeCustomShape::SetShadow(TTeeShadow* value)
{
    if (value == nullptr) {
        shadow_.reset();
        return;
    }
    if (shadow_ == nullptr) {
        shadow_ = std::make_unique<TTeeShadow>(TNotifyEvent::Bind<&TTeeCustomShape::CanvasChanged>(this));
    }
    shadow_->Assign(value);
}

// Reading this creates the gradient, after which GradientIfAny is non-null and Publish stores the
// Gradient property.
TTeeGradient* TTeeCustomShape::Gradient()
{
    if (gradient_ == nullptr) {
        gradient_ = std::make_unique<TTeeGradient>(TNotifyEvent::Bind<&TTeeCustomShape::CanvasChanged>(this));
    }
    return gradient_.get();
}

void TTeeCustomShape::SetGradient(TCustomTeeGradient* value)
{
    if (value == nullptr) {
        gradient_.reset();
    } else {
        Gradient()->Assign(value);
    }
}

// Lazily created like the gradient, with OnChange wired so picture changes repaint the panel.
TBackImage* TTeeCustomShape::Picture()
{
    if (picture_ == nullptr) {
        picture_ = std::make_unique<TBackImage>();
        picture_->OnChange = TNotifyEvent::Bind<&TTeeCustomShape::CanvasChanged>(this);
    }
    return picture_.get();
}

// Repaints even when nothing changed, because Assign into the picture is not compared first.
void TTeeCustomShape::SetPicture(TPicture* value)
{
    if (value == nullptr) {
        picture_.reset();
    } else {
        Picture()->Assign(value);
    }
    Repaint();
}

// With no shadow the getters report black and size 0, and the setters do nothing.
TColor TTeeCustomShape::ShadowColor() const
{
    return shadow_ != nullptr ? shadow_->Color() : clBlack;
}

void TTeeCustomShape::SetShadowColor(TColor value)
{
    if (shadow_ != nullptr) {
        shadow_->SetColor(value);
    }
}

int TTeeCustomShape::ShadowSize() const
{
    return shadow_ != nullptr ? shadow_->Size() : 0;
}

void TTeeCustomShape::SetShadowSize(int value)
{
    if (shadow_ != nullptr) {
        shadow_->SetSize(value);
    }
}

// --- Drawing -----------------------------------------------------------------------

namespace {

// The axis-aligned box around the rotated corners, so blending areas and shadows cover a rotated
// shape fully.
TRect Bounds(const std::array<TPoint, 4>& points)
{
    return PolygonBounds(points);
}

}  // namespace

void TTeeCustomShape::Draw()
{
    DrawRectRotated(ShapeBounds, 0, 0);
}

void TTeeCustomShape::DrawRectRotated(const TRect& rect, int angle, int z)
{
    DrawRectRotated(ParentChart(), rect, angle, z);
}

// The order matters: blending starts first so every layer is captured, the shadow is drawn before
// the fill so the shape covers it, and the fill comes before the outline. Nothing is drawn when
// the shape is transparent or there is no panel.
void TTeeCustomShape::DrawRectRotated(TCustomTeePanel* panel, const TRect& rect, int angle, int z)
{
    if (transparent_ || panel == nullptr) {
        return;
    }
    TCanvas3D* canvas = panel->Canvas();
    TTeeBlend* blend = nullptr;
    if (transparency_ > 0) {
        // For example, with transparency_ 50 and angle 30, the blended area is the box around the
        // rotated corners rather than rect itself.
        const TRect area = angle != 0 ? Bounds(RectToFourPoints(rect, angle)) : rect;
        blend = canvas->BeginBlending(area, transparency_);
    }
    if (shadow_ != nullptr && shadow_->Visible() && shadow_->Size() != 0 && Brush()->Style() != bsClear) {
        DrawShadow(canvas, rect, angle, z);
    }
    // A picture on a panel that is not a TCustomTeePanelExtended is skipped, and the fill falls
    // back to the gradient or the brush.
    auto* extended = dynamic_cast<TCustomTeePanelExtended*>(panel);
    if (picture_ != nullptr && picture_->Graphic() != nullptr && extended != nullptr) {
        bool clipped = true;
        // The picture is clipped to the ellipse or rounded corners so it does not spill outside
        // the outline. It is drawn over rect without rotation.
        if (shapeStyle_ == fosEllipse) {
            canvas->ClipEllipse(rect);
        } else if (shapeStyle_ == fosRoundRectangle) {
            canvas->ClipRectangle(rect, roundSize_);
        } else {
            clipped = false;
        }
        picture_->Draw(extended, rect, z);
        if (clipped) {
            canvas->UnClipRectangle();
        }
        // The picture and gradient paths leave the brush clear, so DrawOutline only strokes the
        // pen and does not paint over the fill.
        canvas->Brush()->SetStyle(bsClear);
    } else if (gradient_ != nullptr && gradient_->Visible()) {
        DrawGradient(canvas, rect, angle, z);
    } else {
        canvas->AssignBrush(Brush(), color_, canvas->GetBackColor());
    }
    canvas->AssignVisiblePen(Pen());
    DrawOutline(canvas, rect, angle, z);
    // The bevel is drawn only when the shape is unrotated.
    if (angle == 0) {
        TRect r = rect;
        DrawBevel(canvas, bevel_, r, bevelWidth_, 0);
    }
    // The filters must touch the blend bitmap before EndBlending merges it back.
    if (blend != nullptr) {
        // Filters of a picture without a graphic work on what shows through.
        if (picture_ != nullptr && picture_->Graphic() == nullptr && picture_->FiltersIfAny() != nullptr &&
            picture_->FiltersIfAny()->Count() > 0 && blend->Bitmap() != nullptr) {
            picture_->FiltersIfAny()->ApplyTo(blend->Bitmap());
        }
        canvas->EndBlending(blend);
    }
}

// A rotated shape is always drawn as a four-point polygon, so ellipse and rounded styles become a
// plain quadrilateral. On full-rotation canvases a rounded rectangle is drawn square. The last
// three branches are 2D calls that ignore z.
void TTeeCustomShape::DrawOutline(TCanvas3D* canvas, const TRect& rect, int angle, int z)
{
    if (angle != 0) {
        const std::array<TPoint, 4> points = RectToFourPoints(rect, angle);
        canvas->PolygonWithZ(points, z);
    } else if (canvas->GetSupportsFullRotation()) {
        if (shapeStyle_ == fosEllipse) {
            canvas->EllipseWithZ(rect.left, rect.top, rect.right, rect.bottom, z);
        } else {
            canvas->RectangleWithZ(rect, z);
        }
    } else if (shapeStyle_ == fosEllipse) {
        canvas->Ellipse(rect);
    } else if (shapeStyle_ == fosRoundRectangle) {
        canvas->RoundRect(rect, roundSize_, roundSize_);
    } else {
        canvas->Rectangle(rect);
    }
}

// Only the unrotated 2D path honours roundSize_. A rotated gradient on a canvas without full
// rotation is drawn through TTeeCanvas and loses z.
void TTeeCustomShape::DrawGradient(TCanvas3D* canvas, const TRect& rect, int angle, int z)
{
    if (angle != 0) {
        const std::array<TPoint, 4> points = RectToFourPoints(rect, angle);
        if (canvas->GetSupportsFullRotation()) {
            gradient_->Draw(canvas, points.data(), z);
        } else {
            gradient_->Draw(static_cast<TTeeCanvas*>(canvas), points.data());
        }
    } else if (canvas->GetSupportsFullRotation()) {
        const std::array<TPoint, 4> points = RectToFourPoints(rect, 0);
        gradient_->Draw(canvas, points.data(), z);
    } else {
        gradient_->Draw(canvas, rect, shapeStyle_ == fosRoundRectangle ? roundSize_ : 0);
    }
    canvas->Brush()->SetStyle(bsClear);
}

// A rotated shape casts the shadow of its bounding box. On canvases without full rotation, the
// shadow is bracketed in the front plane.
void TTeeCustomShape::DrawShadow(TCanvas3D* canvas, const TRect& rect, int angle, int z)
{
    const TRect r = angle != 0 ? Bounds(RectToFourPoints(rect, angle)) : rect;
    if (shapeStyle_ == fosEllipse) {
        shadow_->DrawEllipse(canvas, r, z);
    } else {
        const int round = shapeStyle_ == fosRoundRectangle ? roundSize_ : 0;
        const bool bracket = !canvas->GetSupportsFullRotation();
        if (bracket) {
            canvas->FrontPlaneBegin();
        }
        shadow_->Draw(canvas, r, z, round);
        if (bracket) {
            canvas->FrontPlaneEnd();
        }
    }
    if (transparency_ <= 0) {
        return;
    }
    // A see-through shape shows its shadow through itself: drawn again
    // under the shape's outline, moved by the shadow's offsets.
    int dx = shadow_->HorizSize();
    int dy = shadow_->VertSize();
    if (std::max(dx, dy) > 0 && Pen()->Visible()) {
        dx += Pen()->Width();
        dy += Pen()->Width();
    }
    // The second pass fills the shape's outline in the shadow colour with no border.
    // DrawRectRotated sets the brush and pen again only after this call returns.
    canvas->Pen()->SetStyle(psClear);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(shadow_->Color());
    const TRect moved{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    // Nested inside the shape's own blending when the shadow has its own transparency.
    TTeeBlend* blend = shadow_->Transparency() > 0 ? canvas->BeginBlending(moved, shadow_->Transparency()) : nullptr;
    DrawOutline(canvas, moved, angle, z);
    if (blend != nullptr) {
        canvas->EndBlending(blend);
    }
}

// The defaults match the field initialisers in the header. Gradient and Picture are stored only
// once they exist, Shadow while it is non-null, and Transparent when it differs from the default
// set by InitTransparent.
void TTeeShape::Publish(TPublisher<TTeeShape>& p)
{
    p.Property("Bevel", &TTeeShape::Bevel, &TTeeShape::SetBevel).Default(bvNone);
    p.Property("BevelWidth", &TTeeShape::BevelWidth, &TTeeShape::SetBevelWidth).Default(2);
    p.Property("Color", &TTeeShape::Color, &TTeeShape::SetColor).Default(clWhite);
    p.Property("Font", &TTeeShape::Font, &TTeeShape::SetFont);
    p.Property("Gradient", &TTeeShape::Gradient, &TTeeShape::SetGradient).Stored([](TTeeShape* shape) {
        return shape->GradientIfAny() != nullptr;
    });
    p.Property("Picture", &TTeeShape::Picture, &TTeeShape::SetPicture).Stored([](TTeeShape* shape) {
        return shape->PictureIfAny() != nullptr;
    });
    p.Property("RoundSize", &TTeeShape::RoundSize, &TTeeShape::SetRoundSize).Default(16);
    p.Property("Shadow", &TTeeShape::Shadow, &TTeeShape::SetShadow).Stored([](TTeeShape* shape) {
        return shape->Shadow() != nullptr;
    });
    p.Property("ShapeStyle", &TTeeShape::ShapeStyle, &TTeeShape::SetShapeStyle).Default(fosRectangle);
    p.Property("Transparent", &TTeeShape::Transparent, &TTeeShape::SetTransparent)
        .Stored(&TTeeShape::IsTransparentStored);
    p.Property("Visible", &TTeeShape::Visible, &TTeeShape::SetVisible).Default(true);
}
