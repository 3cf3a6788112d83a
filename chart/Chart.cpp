// The chart control, its titles, walls and legend.
//
// Contents
//   1. Positioned shapes and titles
//   2. Walls
//   3. Legend: symbol, title, items, settings and model
//   4. Legend layout (DrawLegend)
//   5. Legend lines and clicks
//   6. The chart control: construction, streaming, colours, series, scales
//   7. The chart control's drawing steps: walls rectangle, titles and
//      legend, walls
//   8. Zoom, scroll and mouse
//   9. Type registries and series utilities, the unit's start-up
#include "chart/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/ColorPalettes.h"
#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeeFunction.h"
#include "chart/engine/Teeconst.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Color.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/RestoreOnExit.h"

namespace {

// Rounds half to even, as the chart's layout does everywhere.
int RoundInt(double value)
{
    // std::nearbyint follows the current rounding mode, by default round to nearest with ties to
    // even. So 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<int>(std::nearbyint(value));
}

int PenWidthIfVisible(const TChartPen* pen)
{
    // A hidden pen adds no frame width to a layout.
    return pen->Visible() ? pen->Width() : 0;
}

// A title's Caption: its first line, or empty.
AnsiString FirstLine(const TStrings& lines)
{
    // A list with no lines gives an empty caption.
    return lines.Count() > 0 ? lines.Strings(0) : AnsiString();
}

// Writing a Caption: the value as the only line, no line for empty.
void SetOnlyLine(TStrings& lines, const AnsiString& value)
{
    // BeginUpdate and EndUpdate bracket Clear and Add, so listeners such as a title's repaint see
    // one change instead of two.
    lines.BeginUpdate();
    lines.Clear();
    if (!value.empty()) {
        lines.Add(value);
    }
    lines.EndUpdate();
}

}  // namespace

// ===== 1. Positioned shapes and titles =======================================

void TTeeCustomShapePosition::Publish(TPublisher<TTeeCustomShapePosition>& p)
{
    // Left and Top are stored only while the shape is custom-positioned, so shapes placed
    // automatically save no coordinates.
    p.Property("CustomPosition", &TTeeCustomShapePosition::CustomPosition, &TTeeCustomShapePosition::SetCustomPosition)
        .Stored(&TTeeCustomShapePosition::IsCustomStored);
    p.Property("Left", &TTeeCustomShapePosition::Left, &TTeeCustomShapePosition::SetLeft)
        .Stored(&TTeeCustomShapePosition::CustomPosition);
    p.Property("Top", &TTeeCustomShapePosition::Top, &TTeeCustomShapePosition::SetTop)
        .Stored(&TTeeCustomShapePosition::CustomPosition);
}

void TTeeCustomShapePosition::Assign(TPersistent* source)
{
    // The custom flag is copied first, and coordinates only when it is on. SetLeft and SetTop
    // would otherwise switch it on for a source that is not custom.
    if (auto* shape = dynamic_cast<TTeeCustomShapePosition*>(source)) {
        SetCustomPosition(shape->customPosition_);
        if (customPosition_) {
            SetLeft(shape->Left());
            SetTop(shape->Top());
        }
    }
    inherited::Assign(source);
}

void TTeeCustomShapePosition::SetLeft(int value)
{
    // Moving keeps the width. For example, left 10 → 30 with width 100 moves right from 110 to
    // 130.
    if (ShapeBounds.left != value) {
        const int width = ShapeBounds.right - ShapeBounds.left;
        ShapeBounds.left = value;
        ShapeBounds.right = value + width;
        Repaint();
    }
    // Any call, even with an unchanged value, switches the shape to custom positioning.
    SetCustomPosition(true);
}

void TTeeCustomShapePosition::SetTop(int value)
{
    if (ShapeBounds.top != value) {
        const int height = ShapeBounds.bottom - ShapeBounds.top;
        ShapeBounds.top = value;
        ShapeBounds.bottom = value + height;
        Repaint();
    }
    SetCustomPosition(true);
}

TChartTitle::TChartTitle(TCustomTeePanel* owner) : TTeeCustomShapePosition(owner)
{
    text_ = std::make_unique<TStringList>();
    // Any edit of the text lines repaints the title.
    text_->OnChange = [this](TStrings*) { Repaint(); };
    InitTransparent(true);
    Font()->InitColorAndStyle(clBlue, TFontStyles());
}

TChartTitle::~TChartTitle() = default;

void TChartTitle::Publish(TPublisher<TChartTitle>& p)
{
    p.Property("AdjustFrame", &TChartTitle::AdjustFrame, &TChartTitle::SetAdjustFrame).Default(true);
    p.Property("Alignment", &TChartTitle::Alignment, &TChartTitle::SetAlignment).Default(taCenter);
    p.Property("Bevel", &TChartTitle::Bevel, &TChartTitle::SetBevel).Default(bvNone);
    p.Property("BevelWidth", &TChartTitle::BevelWidth, &TChartTitle::SetBevelWidth).Default(2);
    p.Property("Brush", &TChartTitle::Brush, &TChartTitle::SetBrush);
    p.Color("Color", &TChartTitle::Color, &TChartTitle::SetColor).Default(clWhite);
    p.Property("Font", &TChartTitle::Font, &TChartTitle::SetFont);
    p.Property("Frame", &TChartTitle::Pen, &TChartTitle::SetPen);
    // Gradient and Picture are stored only once they have been created; GradientIfAny and
    // PictureIfAny return null until then.
    p.Property("Gradient", &TChartTitle::Gradient, &TChartTitle::SetGradient).Stored([](TChartTitle* title) {
        return title->GradientIfAny() != nullptr;
    });
    p.Property("Picture", &TChartTitle::Picture, &TChartTitle::SetPicture).Stored([](TChartTitle* title) {
        return title->PictureIfAny() != nullptr;
    });
    p.Property("Shadow", &TChartTitle::Shadow, &TChartTitle::SetShadow);
    p.Property("ShapeStyle", &TChartTitle::ShapeStyle, &TChartTitle::SetShapeStyle).Default(fosRectangle);
    p.Property("Text", &TChartTitle::Text, &TChartTitle::SetText);
    p.Property("TextFormat", &TChartTitle::TextFormat, &TChartTitle::SetTextFormat).Default(ttfNormal);
    p.Property("Transparency", &TChartTitle::Transparency, &TChartTitle::SetTransparency).Default(0);
    p.Property("Transparent", &TChartTitle::Transparent, &TChartTitle::SetTransparent)
        .Stored(&TChartTitle::IsTransparentStored);
    p.Property("VertMargin", &TChartTitle::VertMargin, &TChartTitle::SetVertMargin).Default(5);
    p.Property("Visible", &TChartTitle::Visible, &TChartTitle::SetVisible).Default(true);
}

void TChartTitle::Assign(TPersistent* source)
{
    // The title's own fields and lines are copied here; the shape properties come from the base
    // Assign.
    if (auto* title = dynamic_cast<TChartTitle*>(source)) {
        adjustFrame_ = title->adjustFrame_;
        alignment_ = title->alignment_;
        text_->Assign(*title->text_);
        vertMargin_ = title->vertMargin_;
    }
    inherited::Assign(source);
}

void TChartTitle::SetText(TStrings* value)
{
    // A null list is ignored. Otherwise the lines are copied, and the title keeps its own list.
    if (value != nullptr) {
        text_->Assign(*value);
    }
}

AnsiString TChartTitle::Caption() const
{
    return FirstLine(*text_);
}

void TChartTitle::SetCaption(const AnsiString& value)
{
    SetOnlyLine(*text_, value);
}

// Edges count as inside. The test uses the bounds of the last DrawTitle, so a title never drawn
// has only its initial bounds.
bool TChartTitle::Clicked(int x, int y) const
{
    return Visible() && x >= ShapeBounds.left && x <= ShapeBounds.right && y >= ShapeBounds.top &&
           y <= ShapeBounds.bottom;
}

// Lays out, draws and, for an automatically placed title, takes its space out of the chart area.
// Each call therefore starts from the area the previous titles left, and the order of titles in
// DrawTitles matters.
void TChartTitle::DrawTitle()
{
    const int lines = text_->Count();
    if (!Visible() || lines == 0) {
        return;
    }
    TCustomTeePanel* panel = ParentChart();
    TCanvas3D* canvas = panel->Canvas();
    // The frame width is the pen's width only when the pen is visible and coloured. A bevel
    // replaces it with the bevel width.
    int frameWidth = Pen()->Visible() && Pen()->Color() != clNone ? Pen()->Width() : 0;
    if (Bevel() != bvNone) {
        frameWidth = BevelWidth();
    }
    const bool custom = CustomPosition();
    if (!custom) {
        // An automatic title starts from the whole current chart area. A top title moves down by
        // the frame width so its frame is not cut off.
        ShapeBounds = panel->ChartArea;
        if (onTop_) {
            ShapeBounds.top += frameWidth;
        }
    }
    canvas->AssignFont(Font());
    canvas->SetTextAlign(TA_LEFT);
    const int h = canvas->GetFontHeight();
    // Top and custom titles grow downward from their top, and foot titles grow upward from their
    // bottom. For example, 2 lines at 16 px make a box 32 pixels tall.
    if (onTop_ || custom) {
        ShapeBounds.bottom = ShapeBounds.top + lines * h;
    } else {
        ShapeBounds.top = ShapeBounds.bottom - lines * h;
    }
    if (!custom) {
        // Automatic titles are then grown by the frame width on every side.
        ShapeBounds.left -= frameWidth;
        ShapeBounds.top -= frameWidth;
        ShapeBounds.right += frameWidth;
        ShapeBounds.bottom += frameWidth;
    }
    // The width of "W" is the horizontal padding, half on each side of the text.
    const int xMargin = canvas->TextWidth(AnsiString("W"));
    if (adjustFrame_) {
        int widest = 0;
        for (int t = 0; t < lines; ++t) {
            widest = std::max(widest, canvas->TextWidth(text_->Strings(t)));
        }
        // The frame is fitted to the widest line. For example, widest 120 + W 10 + frame 1 = 131.
        // Centring then uses w / 2 = 65 on each side, giving 130.
        const int w = widest + xMargin + frameWidth;
        switch (alignment_) {
        case taLeftJustify: ShapeBounds.right = ShapeBounds.left + w; break;
        case taRightJustify: ShapeBounds.left = ShapeBounds.right - w; break;
        case taCenter: {
            // A custom centred title first measures from its own left edge, so it stays centred on
            // a point near that left edge rather than on the chart.
            if (custom) {
                ShapeBounds.right = ShapeBounds.left + w;
            }
            const int centre = (ShapeBounds.left + ShapeBounds.right) / 2;
            ShapeBounds.left = centre - w / 2;
            ShapeBounds.right = centre + w / 2;
            break;
        }
        }
    }
    // Draw paints the background and frame first, so the text comes on top.
    Draw();
    canvas->SetBackMode(cbmTransparent);
    const int x0 = ShapeBounds.left + xMargin / 2;
    if (TextFormat() == ttfHtml) {
        // HTML text goes out in one call at the first line's position, and the canvas lays out its
        // lines.
        const int y = onTop_ || custom ? ShapeBounds.top + frameWidth : ShapeBounds.bottom - h - frameWidth;
        canvas->TextOut(x0, y, text_->Text(), true);
    } else {
        for (int t = 0; t < lines; ++t) {
            const AnsiString& line = text_->Strings(t);
            const int y = onTop_ ? ShapeBounds.top + t * h + frameWidth : ShapeBounds.bottom - h - (t * h + frameWidth);
            int x = x0;
            if (alignment_ == taRightJustify) {
                x = ShapeBounds.right - canvas->TextWidth(line) - xMargin / 2;
            } else if (alignment_ == taCenter) {
                x = (ShapeBounds.left + ShapeBounds.right) / 2 - canvas->TextWidth(line) / 2;
            }
            canvas->TextOut(x, y, line);
        }
    }
    if (!custom) {
        // The gap to the chart area is the vertical margin plus the frame. An opaque title with a
        // visible shadow adds the shadow size.
        int gap = vertMargin_ + frameWidth;
        if (!Transparent() && Shadow()->Visible()) {
            gap += Shadow()->Size();
        }
        // A chart area the user has fixed is not shrunk. Otherwise a top title pushes the area's
        // top below itself, and a foot title raises the area's bottom above itself.
        if (!panel->CustomChartArea) {
            if (onTop_) {
                panel->ChartArea.top = ShapeBounds.bottom + gap;
            } else {
                panel->ChartArea.bottom = ShapeBounds.bottom - gap - lines * h;
            }
        }
        // The width and height derived from ChartArea are refreshed after it changes.
        panel->ReCalcWidthHeight();
    }
}

TChartFootTitle::TChartFootTitle(TCustomTeePanel* owner) : TChartTitle(owner)
{
    // With onTop_ false, a foot title grows upward from the chart area's bottom.
    onTop_ = false;
    Font()->InitColorAndStyle(clRed, TFontStyles{fsItalic});
}

// ===== 2. Walls ===============================================================

TCustomChartWall::TCustomChartWall(TCustomTeePanel* owner) : TTeeCustomShape(owner)
{
    SetColor(clTeeColor);
}

void TCustomChartWall::Assign(TPersistent* source)
{
    if (auto* wall = dynamic_cast<TCustomChartWall*>(source)) {
        autoHide_ = wall->autoHide_;
        dark3D_ = wall->dark3D_;
        endPosition_ = wall->endPosition_;
        size_ = wall->size_;
        startPosition_ = wall->startPosition_;
    }
    inherited::Assign(source);
}

TCustomChart* TCustomChartWall::Chart() const
{
    // This assumes the owner is a TCustomChart, which holds for walls created by TChartWalls.
    return static_cast<TCustomChart*>(ParentChart());
}

void TCustomChartWall::InitColor(TColor value)
{
    SetColor(value);
    // The colour given here is kept apart from the current colour, which later edits may change.
    defaultColor_ = value;
}

bool TCustomChartWall::ShouldDraw() const
{
    // A wall is drawn only when the chart shows 3D walls, the wall is visible and it is not set to
    // AutoHide.
    return Chart()->View3DWalls() && Visible() && !autoHide_;
}

bool TCustomChartWall::HasGradient() const
{
    return GradientIfAny() != nullptr && GradientIfAny()->Visible();
}

bool TCustomChartWall::ApplyDark3D() const
{
    // Dark shading never applies to clear or image-filled brushes.
    if (Brush()->Style() == bsClear || Brush()->ImageIfAny() != nullptr) {
        return false;
    }
    return dark3D_;
}

// Gives the wall's vertical span in pixels. end includes the bottom wall's thickness and is cut by
// EndPosition; start is pushed down by StartPosition. For example, top 50, bottom 450, bottom wall
// 10 and EndPosition 80 give end = 460 − round(410 * 0.2) = 378. StartPosition 25 gives start = 50
// + round(400 * 0.25) = 150.
void TCustomChartWall::CalcPositions(int& start, int& end) const
{
    TCustomChart* chart = Chart();
    const TRect& r = chart->ChartArea;
    end = r.bottom + chart->CalcWallSize(chart->BottomAxis());
    if (endPosition_ != 100) {
        end -= RoundInt((end - r.top) * (100 - endPosition_) * 0.01);
    }
    start = r.top;
    if (startPosition_ != 0) {
        start += RoundInt((r.bottom - start) * startPosition_ * 0.01);
    }
}

TTeeBlend* TCustomChartWall::TryDrawWall(int x, int z)
{
    TTeeBlend* blend = nullptr;
    // Works only for opaque walls that blend or have a gradient. It returns the open blend (or
    // null), which the caller must pass to DoEndBlending after drawing.
    if (Transparent() || (Transparency() <= 0 && !HasGradient())) {
        return blend;
    }
    int start = 0;
    int end = 0;
    CalcPositions(start, end);
    TCanvas3D* canvas = Chart()->Canvas();
    // The four corners of the wall's plane at x, from depth 0 to depth z, top to bottom.
    TPoint points[4] = {canvas->Calculate3DPosition(x, start, 0), canvas->Calculate3DPosition(x, start, z),
                        canvas->Calculate3DPosition(x, end, z), canvas->Calculate3DPosition(x, end, 0)};
    if (Transparency() > 0) {
        blend = canvas->BeginBlending(PolygonBounds(points), Transparency());
    }
    if (HasGradient()) {
        GradientIfAny()->Draw(canvas, points);
        // After the gradient fill the brush is cleared, so the outline drawn next does not paint
        // over the gradient.
        canvas->Brush()->SetStyle(bsClear);
    }
    return blend;
}

void TCustomChartWall::DoEndBlending(TTeeBlend* blend)
{
    if (blend != nullptr) {
        Chart()->Canvas()->EndBlending(blend);
    }
}

void TChartWall::Publish(TPublisher<TChartWall>& p)
{
    p.Property("AutoHide", &TChartWall::AutoHide, &TChartWall::SetAutoHide).Default(false);
    p.Property("Brush", &TChartWall::Brush, &TChartWall::SetBrush);
    p.Color("Color", &TChartWall::Color, &TChartWall::SetColor).Stored(&TChartWall::IsColorStored);
    p.Property("Dark3D", &TChartWall::Dark3D, &TChartWall::SetDark3D).Default(true);
    p.Property("EndPosition", &TChartWall::EndPosition, &TChartWall::SetEndPosition).Default(100);
    p.Property("Gradient", &TChartWall::Gradient, &TChartWall::SetGradient).Stored([](TChartWall* wall) {
        return wall->GradientIfAny() != nullptr;
    });
    p.Property("Pen", &TChartWall::Pen, &TChartWall::SetPen);
    p.Property("Picture", &TChartWall::Picture, &TChartWall::SetPicture).Stored([](TChartWall* wall) {
        return wall->PictureIfAny() != nullptr;
    });
    // Only the back wall stores its shadow.
    p.Property("Shadow", &TChartWall::Shadow, &TChartWall::SetShadow).Stored([](TChartWall* wall) {
        return dynamic_cast<TChartBackWall*>(wall) != nullptr;
    });
    p.Property("Size", &TChartWall::Size, &TChartWall::SetSize).Default(0);
    p.Property("StartPosition", &TChartWall::StartPosition, &TChartWall::SetStartPosition).Default(0);
    p.Property("Transparency", &TChartWall::Transparency, &TChartWall::SetTransparency).Default(0);
    p.Property("Transparent", &TChartWall::Transparent, &TChartWall::SetTransparent)
        .Stored(&TChartWall::IsTransparentStored);
    p.Property("Visible", &TChartWall::Visible, &TChartWall::SetVisible).Default(true);
}

TChartBackWall::TChartBackWall(TCustomTeePanel* owner) : TChartWall(owner)
{
    InitColor(clSilver);
    // The back wall starts transparent, with its grey shadow hidden.
    InitTransparent(true);
    Shadow()->InitValues(clGray, Shadow()->Size());
    Shadow()->SetVisible(false);
}

TChartRightWall::TChartRightWall(TCustomTeePanel* owner) : TChartWall(owner)
{
    InitColor(clSilver);
    // The right wall starts hidden, which matches the Default(false) in its Publish.
    SetVisible(false);
}

void TChartRightWall::Publish(TPublisher<TChartRightWall>& p)
{
    p.Property("Visible", &TChartRightWall::Visible, &TChartRightWall::SetVisible).Default(false);
}

TChartBottomWall::TChartBottomWall(TCustomTeePanel* owner) : TChartWall(owner)
{
    InitColor(clWhite);
}

TChartLeftWall::TChartLeftWall(TCustomTeePanel* owner) : TChartWall(owner)
{
    InitColor(0x80FFFF);
}

TChartWalls::TChartWalls(TCustomChart* chart) : chart_(chart)
{
    // All four walls are created with the chart as owner, which TCustomChartWall::Chart relies on.
    back_ = std::make_unique<TChartBackWall>(chart);
    left_ = std::make_unique<TChartLeftWall>(chart);
    bottom_ = std::make_unique<TChartBottomWall>(chart);
    right_ = std::make_unique<TChartRightWall>(chart);
}

TChartWalls::~TChartWalls() = default;

void TChartWalls::Publish(TPublisher<TChartWalls>& p)
{
    p.Property("Back", &TChartWalls::Back, &TChartWalls::SetBack);
    p.Property("Bottom", &TChartWalls::Bottom, &TChartWalls::SetBottom);
    p.Property("Left", &TChartWalls::Left, &TChartWalls::SetLeft);
    p.Property("Right", &TChartWalls::Right, &TChartWalls::SetRight);
    p.Property("Visible", &TChartWalls::Visible, &TChartWalls::SetVisible).Default(true);
}

void TChartWalls::Assign(TPersistent* source)
{
    if (auto* walls = dynamic_cast<TChartWalls*>(source)) {
        // Copies wall by wall and returns without calling the base Assign.
        back_->Assign(walls->back_.get());
        left_->Assign(walls->left_.get());
        bottom_->Assign(walls->bottom_.get());
        right_->Assign(walls->right_.get());
        return;
    }
    inherited::Assign(source);
}

bool TChartWalls::Visible() const
{
    // TChartWalls has no visibility of its own: it reads and writes the chart's View3DWalls, and
    // without a chart it reads false.
    return chart_ != nullptr && chart_->View3DWalls();
}

void TChartWalls::SetVisible(bool value)
{
    if (chart_ != nullptr) {
        chart_->SetView3DWalls(value);
    }
}

// One size for all four walls.
void TChartWalls::SetSize(int value)
{
    left_->SetSize(value);
    right_->SetSize(value);
    back_->SetSize(value);
    bottom_->SetSize(value);
}

// ===== 3. Legend: symbol, title, items, settings and model =====================

const TTypeInfo& EnumTypeInfo(TLegendAlignment)
{
    // The names are in enum order. The static local is built once, on the first call.
    static const TTypeInfo info = MakeEnumTypeInfo("TLegendAlignment", {"laLeft", "laRight", "laTop", "laBottom"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TLegendStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TLegendStyle", {"lsAuto", "lsSeries", "lsValues", "lsLastValues", "lsSeriesGroups"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TLegendTextStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TLegendTextStyle", {"ltsPlain", "ltsLeftValue", "ltsRightValue", "ltsLeftPercent", "ltsRightPercent",
                             "ltsXValue", "ltsValue", "ltsPercent", "ltsXAndValue", "ltsXAndPercent"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TCheckBoxesStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TCheckBoxesStyle", {"cbsCheck", "cbsRadio"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TLegendSymbolPosition)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TLegendSymbolPosition", {"spLeft", "spRight"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TLegendSymbolSize)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TLegendSymbolSize", {"lcsPercent", "lcsPixels"});
    return info;
}

TChartLegendGradient::TChartLegendGradient(const TNotifyEvent& onChange) : TTeeGradient(onChange)
{
    // The legend gradient defaults to silver → white from right to left, matching the defaults
    // published below.
    SetDirection(gdRightLeft);
    SetStartColor(clSilver);
    SetEndColor(clWhite);
}

void TChartLegendGradient::Publish(TPublisher<TChartLegendGradient>& p)
{
    p.Property("Direction", &TChartLegendGradient::Direction, &TChartLegendGradient::SetDirection).Default(gdRightLeft);
    p.Color("EndColor", &TChartLegendGradient::EndColor, &TChartLegendGradient::SetEndColor).Default(clWhite);
    p.Color("StartColor", &TChartLegendGradient::StartColor, &TChartLegendGradient::SetStartColor).Default(clSilver);
}

TLegendSymbol::TLegendSymbol(TCustomChartLegend* legend) : legend_(legend)
{
    // The gradient, pen and shadow all report to Changed, so editing any of them repaints the
    // legend.
    const auto changed = TNotifyEvent::Bind<&TLegendSymbol::Changed>(this);
    gradient_ = std::make_unique<TTeeGradient>(changed);
    pen_ = std::make_unique<TChartPen>(changed);
    shadow_ = std::make_unique<TTeeShadow>(changed);
    shadow_->InitValues(clBlack, 3);
}

TLegendSymbol::~TLegendSymbol() = default;

void TLegendSymbol::Publish(TPublisher<TLegendSymbol>& p)
{
    p.Property("Continuous", &TLegendSymbol::Continuous, &TLegendSymbol::SetContinuous).Default(false);
    p.Property("DefaultPen", &TLegendSymbol::DefaultPen, &TLegendSymbol::SetDefaultPen).Default(true);
    p.Property("Gradient", &TLegendSymbol::Gradient, &TLegendSymbol::SetGradient);
    p.Property("Pen", &TLegendSymbol::Pen, &TLegendSymbol::SetPen);
    p.Property("Position", &TLegendSymbol::Position, &TLegendSymbol::SetPosition).Default(spLeft);
    p.Property("Shadow", &TLegendSymbol::Shadow, &TLegendSymbol::SetShadow);
    p.Property("Squared", &TLegendSymbol::Squared, &TLegendSymbol::SetSquared).Default(false);
    p.Property("Visible", &TLegendSymbol::Visible, &TLegendSymbol::SetVisible).Default(true);
    p.Property("Width", &TLegendSymbol::Width, &TLegendSymbol::SetWidth).Default(20);
    p.Property("WidthUnits", &TLegendSymbol::WidthUnits, &TLegendSymbol::SetWidthUnits).Default(lcsPercent);
}

void TLegendSymbol::Assign(TPersistent* source)
{
    if (auto* symbol = dynamic_cast<TLegendSymbol*>(source)) {
        continuous_ = symbol->continuous_;
        defaultPen_ = symbol->defaultPen_;
        gradient_->Assign(symbol->gradient_.get());
        pen_->Assign(symbol->pen_.get());
        position_ = symbol->position_;
        shadow_->Assign(symbol->shadow_.get());
        squared_ = symbol->squared_;
        visible_ = symbol->visible_;
        width_ = symbol->width_;
        widthUnits_ = symbol->widthUnits_;
        return;
    }
    inherited::Assign(source);
}

void TLegendSymbol::Changed(TObject*)
{
    if (legend_ != nullptr) {
        legend_->Repaint();
    }
}

// value is the legend's text width. A squared symbol takes the item height minus 5. In percent
// units, for example, width 20 with text 150 gives round(30.0) = 30. An invisible symbol takes no
// width.
int TLegendSymbol::CalcWidth(int value) const
{
    if (!visible_) {
        return 0;
    }
    if (squared_) {
        return legend_->CalcItemHeight() - 5;
    }
    return widthUnits_ == lcsPercent ? RoundInt(width_ * value * 0.01) : width_;
}

// Draws the shadow, then the fill, then the outline. The gradient's end colour is overwritten with
// each item's colour. With DefaultPen, the outline uses whatever pen the canvas already holds.
void TLegendSymbol::Draw(TColor color, const TRect& rect)
{
    TCanvas3D* canvas = legend_->ParentChart()->Canvas();
    if (shadow_->Visible() && shadow_->Size() != 0) {
        shadow_->Draw(canvas, rect);
    }
    if (!defaultPen_) {
        canvas->AssignVisiblePen(pen_.get());
    }
    if (gradient_->Visible()) {
        gradient_->SetEndColor(color);
        gradient_->Draw(canvas, rect);
        canvas->Brush()->SetStyle(bsClear);
    } else {
        canvas->Brush()->SetColor(color);
    }
    if (pen_->Visible()) {
        canvas->Rectangle(rect);
    }
}

// The legend title starts transparent, bold black, with a silver shadow of size 2.
TLegendTitle::TLegendTitle(TCustomTeePanel* owner) : TTeeShape(owner)
{
    text_ = std::make_unique<TStringList>();
    text_->OnChange = [this](TStrings*) { Repaint(); };
    InitTransparent(true);
    Font()->InitColorAndStyle(clBlack, TFontStyles{fsBold});
    Shadow()->InitValues(clSilver, 2);
}

TLegendTitle::~TLegendTitle() = default;

void TLegendTitle::Publish(TPublisher<TLegendTitle>& p)
{
    p.Property("Text", &TLegendTitle::Text, &TLegendTitle::SetText);
    p.Property("TextAlignment", &TLegendTitle::TextAlignment, &TLegendTitle::SetTextAlignment).Default(taLeftJustify);
    p.Property("TextFormat", &TLegendTitle::TextFormat, &TLegendTitle::SetTextFormat).Default(ttfNormal);
}

void TLegendTitle::Assign(TPersistent* source)
{
    if (auto* title = dynamic_cast<TLegendTitle*>(source)) {
        text_->Assign(*title->text_);
        textAlignment_ = title->textAlignment_;
    }
    inherited::Assign(source);
}

void TLegendTitle::SetText(TStrings* value)
{
    if (value != nullptr) {
        text_->Assign(*value);
    }
}

AnsiString TLegendTitle::Caption() const
{
    return FirstLine(*text_);
}

void TLegendTitle::SetCaption(const AnsiString& value)
{
    SetOnlyLine(*text_, value);
}

int TLegendTitle::FrameWidth() const
{
    return Pen()->Visible() ? Pen()->Width() : 0;
}

// The widest line plus one "W" of padding. An opaque title adds its frame on both sides and its
// visible shadow's horizontal size.
int TLegendTitle::TotalWidth()
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    canvas->AssignFont(Font());
    int widest = 0;
    for (int t = 0; t < text_->Count(); ++t) {
        widest = std::max(widest, canvas->TextWidth(text_->Strings(t)));
    }
    int result = widest + canvas->TextWidth(AnsiString("W"));
    if (Opaque()) {
        result += 2 * FrameWidth();
        if (Shadow()->Visible()) {
            result += Shadow()->HorizSize();
        }
    }
    return result;
}

// The height is cached in height_, which CalcShapeBounds and Height() read, so this must run
// before them in each layout.
int TLegendTitle::CalcHeight()
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    canvas->AssignFont(Font());
    height_ = text_->Count() * canvas->GetFontHeight();
    if (Opaque()) {
        height_ += 2 + 2 * FrameWidth();
    }
    return height_;
}

void TLegendTitle::CalcShapeBounds(const TRect& rect)
{
    // Sits inside the legend with a 2-pixel inset. A shadow takes room on its own side: HorizSize
    // 3 pulls the right edge in by 3, HorizSize −3 pushes the left edge in by 3, and a negative
    // VertSize moves the top down.
    ShapeBounds = TRect{rect.left + 2, rect.top + 2, rect.right - 2, rect.top + 2 + height_};
    if (Opaque() && Shadow()->Visible()) {
        if (Shadow()->HorizSize() < 0) {
            ShapeBounds.left -= Shadow()->HorizSize();
        } else {
            ShapeBounds.right -= Shadow()->HorizSize();
        }
        if (Shadow()->VertSize() < 0) {
            ShapeBounds.top -= Shadow()->VertSize();
        }
    }
}

void TLegendTitle::DrawText()
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    canvas->AssignFont(Font());
    canvas->SetTextAlign(TA_LEFT);
    canvas->SetBackMode(cbmTransparent);
    const int margin = canvas->TextWidth(AnsiString("W"));
    // HTML text is drawn in one call from the top-left padding point, ignoring the alignment.
    if (TextFormat() == ttfHtml) {
        canvas->TextOut(ShapeBounds.left + margin / 2, ShapeBounds.top + 1, text_->Text(), true);
        return;
    }
    const int h = canvas->GetFontHeight();
    for (int t = 0; t < text_->Count(); ++t) {
        const AnsiString& line = text_->Strings(t);
        int x = ShapeBounds.left + margin / 2;
        if (textAlignment_ == taRightJustify) {
            x = ShapeBounds.right - canvas->TextWidth(line) - margin / 2;
        } else if (textAlignment_ == taCenter) {
            x = (ShapeBounds.left + ShapeBounds.right) / 2 - canvas->TextWidth(line) / 2;
        }
        // Line t sits t font heights below the top, plus 1.
        canvas->TextOut(x, ShapeBounds.top + 1 + t * h, line);
    }
}

void TLegendItem::SetText(const AnsiString& value)
{
    // A change marks the legend's items as custom, so DrawLines stops clearing and refilling them
    // on later paints.
    if (text_ != value) {
        text_ = value;
        if (legend_ != nullptr) {
            legend_->Items().Custom = true;
            legend_->Repaint();
        }
    }
}

void TLegendItem::SetText2(const AnsiString& value)
{
    if (text2_ != value) {
        text2_ = value;
        if (legend_ != nullptr) {
            legend_->Items().Custom = true;
            legend_->Repaint();
        }
    }
}

TLegendItem* TLegendItems::Get(int index)
{
    if (index >= Count()) {
        items_.resize(static_cast<std::size_t>(index) + 1);
    }
    auto& slot = items_[static_cast<std::size_t>(index)];
    if (!slot) {
        slot = std::make_unique<TLegendItem>(legend_);
    }
    return slot.get();
}

TLegendItem* TLegendItems::Find(int index) const
{
    // Find never creates an item: an index out of range or an empty slot gives null.
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

void TLegendItems::Clear()
{
    // Custom is left as it is.
    items_.clear();
    if (legend_ != nullptr) {
        legend_->Repaint();
    }
}

TCustomChartLegend::TCustomChartLegend(TCustomTeePanel* owner) : TTeeCustomShapePosition(owner), items_(this)
{
    // The dividing lines start as a hidden pen, and changing them calls CanvasChanged.
    dividingLines_ = std::make_unique<TChartHiddenPen>(TNotifyEvent::Bind<&TCustomChartLegend::CanvasChanged>(this));
    symbol_ = std::make_unique<TLegendSymbol>(this);
    // The title is created with the chart panel as owner, not the legend.
    title_ = std::make_unique<TLegendTitle>(owner);
}

TCustomChartLegend::~TCustomChartLegend() = default;

TCustomChart* TCustomChartLegend::Chart() const
{
    // Unlike the walls, this checks the type: a parent that is not a TCustomChart gives null.
    return dynamic_cast<TCustomChart*>(ParentChart());
}

std::unique_ptr<TTeeGradient> TCustomChartLegend::NewGradient()
{
    // Legend gradients are created with the legend's own defaults, and changing them calls
    // CanvasChanged.
    return std::make_unique<TChartLegendGradient>(TNotifyEvent::Bind<&TCustomChartLegend::CanvasChanged>(this));
}

void TCustomChartLegend::Publish(TPublisher<TCustomChartLegend>&) {}

void TChartLegend::Publish(TPublisher<TChartLegend>& p)
{
    p.Property("Alignment", &TChartLegend::Alignment, &TChartLegend::SetAlignment).Default(laRight);
    p.Property("Bevel", &TChartLegend::Bevel, &TChartLegend::SetBevel).Default(bvNone);
    p.Property("BevelWidth", &TChartLegend::BevelWidth, &TChartLegend::SetBevelWidth).Default(2);
    p.Property("Brush", &TChartLegend::Brush, &TChartLegend::SetBrush);
    p.Property("CheckBoxes", &TChartLegend::CheckBoxes, &TChartLegend::SetCheckBoxes).Default(false);
    p.Property("CheckBoxesStyle", &TChartLegend::CheckBoxesStyle, &TChartLegend::SetCheckBoxesStyle).Default(cbsCheck);
    p.Color("Color", &TChartLegend::Color, &TChartLegend::SetColor).Default(clWhite);
    p.Property("ColorWidth", &TChartLegend::ColorWidth, &TChartLegend::SetColorWidth).Default(20);
    p.Property("CurrentPage", &TChartLegend::CurrentPage, &TChartLegend::SetCurrentPage).Default(true);
    p.Property("DividingLines", &TChartLegend::DividingLines, &TChartLegend::SetDividingLines);
    p.Property("FirstValue", &TChartLegend::FirstValue, &TChartLegend::SetFirstValue).Default(0);
    p.Property("Font", &TChartLegend::Font, &TChartLegend::SetFont);
    p.Property("FontSeriesColor", &TChartLegend::FontSeriesColor, &TChartLegend::SetFontSeriesColor).Default(false);
    p.Property("Frame", &TChartLegend::Pen, &TChartLegend::SetPen);
    p.Property("Gradient", &TChartLegend::Gradient, &TChartLegend::SetGradient).Stored([](TChartLegend* legend) {
        return legend->GradientIfAny() != nullptr;
    });
    p.Property("HorizMargin", &TChartLegend::HorizMargin, &TChartLegend::SetHorizMargin).Default(0);
    p.Property("Inverted", &TChartLegend::Inverted, &TChartLegend::SetInverted).Default(false);
    p.Property("LeftPercent", &TChartLegend::LeftPercent, &TChartLegend::SetLeftPercent).Default(0);
    p.Property("LegendStyle", &TChartLegend::LegendStyle, &TChartLegend::SetLegendStyle).Default(lsAuto);
    p.Property("MaxNumRows", &TChartLegend::MaxNumRows, &TChartLegend::SetMaxNumRows).Default(10);
    p.Property("Picture", &TChartLegend::Picture, &TChartLegend::SetPicture).Stored([](TChartLegend* legend) {
        return legend->PictureIfAny() != nullptr;
    });
    p.Property("PositionUnits", &TChartLegend::PositionUnits, &TChartLegend::SetPositionUnits).Default(muPixels);
    p.Property("ResizeChart", &TChartLegend::ResizeChart, &TChartLegend::SetResizeChart).Default(true);
    p.Property("Shadow", &TChartLegend::Shadow, &TChartLegend::SetShadow);
    p.Property("ShapeStyle", &TChartLegend::ShapeStyle, &TChartLegend::SetShapeStyle).Default(fosRectangle);
    p.Property("Symbol", &TChartLegend::Symbol, &TChartLegend::SetSymbol);
    p.Property("TextStyle", &TChartLegend::TextStyle, &TChartLegend::SetTextStyle).Default(ltsLeftValue);
    p.Property("Title", &TChartLegend::Title, &TChartLegend::SetTitle);
    p.Property("TopPercent", &TChartLegend::TopPercent, &TChartLegend::SetTopPercent).Default(0);
    p.Property("TopPos", &TChartLegend::TopPos, &TChartLegend::SetTopPos).Default(10);
    p.Property("Transparency", &TChartLegend::Transparency, &TChartLegend::SetTransparency).Default(0);
    p.Property("Transparent", &TChartLegend::Transparent, &TChartLegend::SetTransparent)
        .Stored(&TChartLegend::IsTransparentStored);
    p.Property("VertMargin", &TChartLegend::VertMargin, &TChartLegend::SetVertMargin).Default(0);
    p.Property("VertSpacing", &TChartLegend::VertSpacing, &TChartLegend::SetVertSpacing).Default(0);
    p.Property("Visible", &TChartLegend::Visible, &TChartLegend::SetVisible).Default(true);
}

void TCustomChartLegend::Assign(TPersistent* source)
{
    if (auto* legend = dynamic_cast<TCustomChartLegend*>(source)) {
        alignment_ = legend->alignment_;
        checkBoxes_ = legend->checkBoxes_;
        checkBoxesStyle_ = legend->checkBoxesStyle_;
        currentPage_ = legend->currentPage_;
        dividingLines_->Assign(legend->dividingLines_.get());
        firstValue_ = legend->firstValue_;
        fontSeriesColor_ = legend->fontSeriesColor_;
        horizMargin_ = legend->horizMargin_;
        inverted_ = legend->inverted_;
        leftPercent_ = legend->leftPercent_;
        legendStyle_ = legend->legendStyle_;
        maxNumRows_ = legend->maxNumRows_;
        positionUnits_ = legend->positionUnits_;
        resizeChart_ = legend->resizeChart_;
        symbol_->Assign(legend->symbol_.get());
        textStyle_ = legend->textStyle_;
        title_->Assign(legend->title_.get());
        topPos_ = legend->topPos_;
        topPercent_ = legend->topPercent_;
        vertMargin_ = legend->vertMargin_;
        vertSpacing_ = legend->vertSpacing_;
    }
    inherited::Assign(source);
}

void TCustomChartLegend::SetCheckBoxesStyle(TCheckBoxesStyle value)
{
    if (checkBoxesStyle_ == value) {
        return;
    }
    checkBoxesStyle_ = value;
    // Switching to radio buttons keeps only the first active series shown in the legend active and
    // deactivates the others.
    if (value == cbsRadio && ParentChart() != nullptr) {
        auto* chart = static_cast<TCustomAxisPanel*>(ParentChart());
        bool first = true;
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            TChartSeries* series = chart->Series(t);
            if (series->ShowInLegend() && series->Active()) {
                if (!first) {
                    series->SetActive(false);
                }
                first = false;
            }
        }
    }
    Repaint();
}

void TCustomChartLegend::SetFirstValue(int value)
{
    // A negative value throws before anything is stored.
    if (value < 0) {
        throw LegendException(TeeMsg_LegendFirstValue);
    }
    Store(firstValue_, value);
}

void TCustomChartLegend::SetLegendStyle(TLegendStyle value)
{
    // Once the legend is attached to a chart, the resolved style is recomputed right away.
    Store(legendStyle_, value);
    if (ParentChart() != nullptr) {
        CalcLegendStyle();
    }
}

void TCustomChartLegend::SetSeries(TChartSeries* value)
{
    series_ = value;
    Repaint();
}

// An explicit series wins. Otherwise the first active series, if it is shown in the legend;
// otherwise the first active series that is; otherwise the first active one anyway, or null. For
// example, with series 0 active but hidden from the legend and series 1 active and shown, the
// result is series 1.
TChartSeries* TCustomChartLegend::GetLegendSeries() const
{
    if (series_ != nullptr) {
        return series_;
    }
    auto* chart = static_cast<TCustomAxisPanel*>(ParentChart());
    TChartSeries* firstActive = nullptr;
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        if (chart->Series(t)->Active()) {
            firstActive = chart->Series(t);
            break;
        }
    }
    if (firstActive != nullptr && firstActive->ShowInLegend()) {
        return firstActive;
    }
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        TChartSeries* series = chart->Series(t);
        if (series->Active() && series->ShowInLegend()) {
            return series;
        }
    }
    return firstActive;
}

bool TCustomChartLegend::ShouldDraw() const
{
    auto* chart = static_cast<TCustomAxisPanel*>(ParentChart());
    // The legend is drawn when it is visible and there are checkboxes to show or at least one
    // active series.
    return Visible() && (HasCheckBoxes() || chart->CountActiveSeries() > 0);
}

void TCustomChartLegend::PrepareSymbolPen()
{
    auto* chart = static_cast<TCustomAxisPanel*>(ParentChart());
    // A null LegendPen means each series draws its symbol with its own pen.
    chart->LegendPen = symbol_->DefaultPen() ? nullptr : symbol_->Pen();
}

// The font height, raised to 17 when there are checkboxes, plus the vertical spacing, plus the
// dividing line width in a vertical legend. For example, font 13 with checkboxes, spacing 2 and
// line width 1 gives 20.
int TCustomChartLegend::CalcItemHeight()
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    int result = canvas->GetFontHeight();
    if (HasCheckBoxes()) {
        result = std::max(17, result);
    }
    result += vertSpacing_;
    if (Vertical() && dividingLines_->Visible()) {
        result += dividingLines_->Width();
    }
    return result;
}

// Items start below the title and a 2-pixel gap, lower still when an opaque title casts a shadow.
// This reads the title height and titleShown_ from the current layout.
int TCustomChartLegend::FirstItemTop() const
{
    int result = ShapeBounds.top;
    if (titleShown_) {
        result += title_->Height() + 2;
        if (!title_->Transparent() && title_->Shadow()->Visible()) {
            result += std::abs(title_->Shadow()->VertSize());
        }
    }
    return result;
}

TLegendStyle TCustomChartLegend::CalcLegendStyle()
{
    if (legendStyle_ == lsAuto) {
        auto* chart = static_cast<TCustomAxisPanel*>(ParentChart());
        // Auto means one value per line when at most one series is active and there are no
        // checkboxes, and one series per line otherwise.
        resolvedStyle_ = !checkBoxes_ && chart->CountActiveSeries() < 2 ? lsValues : lsSeries;
    } else {
        resolvedStyle_ = legendStyle_;
    }
    return resolvedStyle_;
}

AnsiString TCustomChartLegend::FormattedValue(TChartSeries* series, int valueIndex) const
{
    if (valueIndex == -1 || series == nullptr) {
        return {};
    }
    AnsiString text = series->LegendString(valueIndex, textStyle_);
    // Line separators become spaces, so each value stays on one legend line.
    std::replace(text.begin(), text.end(), TeeLineSeparator, ' ');
    return text;
}

AnsiString TCustomChartLegend::FormattedLegend(int index)
{
    TCustomChart* chart = Chart();
    // Depends on resolvedStyle_, so CalcLegendStyle must have run first.
    switch (resolvedStyle_) {
    case lsSeries: return chart->SeriesTitleLegend(index, !checkBoxes_);
    case lsValues: return chart->FormattedValueLegend(GetLegendSeries(), index);
    case lsLastValues: {
        TChartSeries* series = chart->SeriesLegend(index, !checkBoxes_);
        // Last-values style shows each series' final point, at index Count() − 1.
        return series != nullptr ? chart->FormattedValueLegend(series, series->Count() - 1) : AnsiString();
    }
    case lsSeriesGroups:
        return index < chart->SeriesGroups()->Count() ? chart->SeriesGroups()->Items(index)->Name() : AnsiString();
    case lsAuto: break;
    }
    return {};
}

int TCustomChartLegend::TotalLegendItems()
{
    auto* chart = static_cast<TCustomAxisPanel*>(ParentChart());
    int result = 0;
    switch (resolvedStyle_) {
    case lsSeries:
    case lsLastValues:
        // With checkboxes, inactive series count too, so they can be ticked back on. Entries
        // before FirstValue are dropped; for example, 5 entries with FirstValue 2 give 3. Series
        // groups ignore FirstValue. The result never goes below 0.
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            TChartSeries* series = chart->Series(t);
            if (series->ShowInLegend() && (checkBoxes_ || series->Active())) {
                ++result;
            }
        }
        result -= firstValue_;
        break;
    case lsValues: {
        TChartSeries* series = GetLegendSeries();
        if (series != nullptr && series->ShowInLegend()) {
            result = series->CountLegendItems() - firstValue_;
        }
        break;
    }
    case lsSeriesGroups: result = chart->SeriesGroups()->Count(); break;
    case lsAuto: break;
    }
    return std::max(0, result);
}

// ===== 4. Legend layout (DrawLegend) =============================================

const AnsiString& TCustomChartLegend::ColumnText(int entry, int column) const
{
    // Entries map to texts_ from FirstValue on. Outside the collected range the result is a
    // reference to an empty static string, and any reference stays valid only until texts_
    // changes.
    static const AnsiString empty;
    const int slot = entry - firstValue_;
    if (slot < 0 || slot >= static_cast<int>(texts_.size())) {
        return empty;
    }
    return texts_[static_cast<std::size_t>(slot)][static_cast<std::size_t>(column)];
}

// Each entry splits into at most two columns at TeeColumnSeparator; any third part is dropped. For
// example, "A", sep, "B", sep, "C" gives "A" and "B".
void TCustomChartLegend::CollectTexts()
{
    TCustomChart* chart = Chart();
    texts_.clear();
    for (int index = firstValue_; index <= lastValue_; ++index) {
        const AnsiString text = chart->InternalFormattedLegend(this, index);
        std::array<AnsiString, 2> columns;
        const auto first = text.find(TeeColumnSeparator);
        if (first == AnsiString::npos) {
            columns[0] = text;
        } else {
            columns[0] = text.substr(0, first);
            const auto second = text.find(TeeColumnSeparator, first + 1);
            columns[1] =
                second == AnsiString::npos ? text.substr(first + 1) : text.substr(first + 1, second - first - 1);
        }
        texts_.push_back(std::move(columns));
    }
}

// Automatic widths are the widest text per column, with custom items' texts taking the place of
// the collected ones. textWidth_ then adds spacing − 1 plus the width of each non-empty column.
// For example, widths 40 and 25 with spacing 4 give 43 + 28 = 71.
void TCustomChartLegend::CalcColumnWidths()
{
    TCanvas3D* canvas = ParentChart()->Canvas();
    if (ColumnWidthsAuto) {
        for (int c = 0; c < 2; ++c) {
            int widest = 0;
            for (int index = firstValue_; index <= lastValue_; ++index) {
                const AnsiString* text = &ColumnText(index, c);
                TLegendItem* item = items_.Custom ? items_.Find(index - firstValue_) : nullptr;
                if (item != nullptr) {
                    text = c == 0 ? &item->Text() : &item->Text2();
                }
                int width = 0;
                if (TextFormat() == ttfHtml) {
                    width = canvas->TextExtent(WideString(text->begin(), text->end())).cx;
                } else {
                    width = canvas->TextWidth(*text);
                }
                widest = std::max(widest, width);
            }
            columnWidths_[static_cast<std::size_t>(c)] = widest;
        }
    }
    textWidth_ = 0;
    for (int width : columnWidths_) {
        if (width > 0) {
            textWidth_ += spacing_ + width - 1;
        }
    }
}

// Resolves the style, places and sizes the legend box, collects and measures texts, draws frame,
// title and entries, then shrinks the chart area. Clicked and DrawEntry later read the layout
// fields it leaves behind.
void TCustomChartLegend::DrawLegend()
{
    TCustomChart* chart = Chart();
    TCanvas3D* canvas = chart->Canvas();
    canvas->BeginEntity(TeeMsg_Legend);
    CalcLegendStyle();
    frameWidth_ = PenWidthIfVisible(Pen());
    if (Bevel() != bvNone) {
        frameWidth_ = BevelWidth();
    }
    const bool custom = CustomPosition();
    // Percent positions are converted to pixels each time, keeping the box size. For example,
    // LeftPercent 25 on a chart 800 wide gives left = 200.
    if (custom && positionUnits_ == muPercent) {
        const int width = ShapeBounds.right - ShapeBounds.left;
        const int height = ShapeBounds.bottom - ShapeBounds.top;
        ShapeBounds.left = RoundInt(leftPercent_ * chart->Width() * 0.01);
        ShapeBounds.top = RoundInt(topPercent_ * chart->Height() * 0.01);
        ShapeBounds.right = ShapeBounds.left + width;
        ShapeBounds.bottom = ShapeBounds.top + height;
    }
    const TRect& panelBounds = chart->PanelBounds();
    const int shiftX = custom ? panelBounds.left : 0;
    const int shiftY = custom ? panelBounds.top : 0;
    // Custom bounds are kept relative to the panel. They are shifted into panel coordinates for
    // the layout and shifted back at the end.
    OffsetRect(&ShapeBounds, shiftX, shiftY);

    int items = TotalLegendItems();
    TChartPage& pages = chart->Pages();
    // With paging, a values legend on CurrentPage shows only the current page's points; the other
    // styles restart from entry 0.
    if (pages.MaxPointsPerPage() > 0) {
        if (resolvedStyle_ == lsValues) {
            if (currentPage_) {
                firstValue_ = pages.FirstValueIndex();
                items = std::min(pages.MaxPointsPerPage(), TotalLegendItems());
            }
        } else {
            firstValue_ = 0;
        }
    }
    totalItems_ = items;

    chart->LegendColor = Color();
    canvas->AssignFont(Font());
    // One space's width separates the columns.
    spacing_ = canvas->TextWidth(AnsiString(" "));
    itemHeight_ = CalcItemHeight();
    titleShown_ = title_->Visible() && !title_->Text()->Text().empty();
    if (titleShown_) {
        title_->CalcHeight();
        // Measuring the title changed the canvas font, so the legend's font goes back before items
        // are measured.
        canvas->AssignFont(Font());
    }
    const TRect& area = chart->ChartArea;
    const bool vertical = Vertical();
    int symbolWidth = 0;
    if (vertical) {
        if (!custom) {
            // An automatic vertical legend's top is TopPos percent down the panel; for example, 10
            // % of 400 is 40.
            ShapeBounds.top = panelBounds.top + RoundInt(topPos_ * (panelBounds.bottom - panelBounds.top) * 0.01);
        }
        columns_ = 1;
        if (area.bottom <= FirstItemTop() || itemHeight_ < 1) {
            rows_ = 0;
        } else {
            // As many rows as fit between the first item and the bottom of the chart area, capped
            // at the number of items. For example, top 40, height 400, frame 1, first item at 60
            // and item height 20 give (440 − 2 − 60) / 20 = 18.
            rows_ = (area.top + chart->ChartAreaHeight - 2 * frameWidth_ - FirstItemTop()) / itemHeight_;
            rows_ = std::min(rows_, items);
        }
        lastValue_ = firstValue_ + std::min(items, rows_) - 1;
        CollectTexts();
        CalcColumnWidths();
    } else {
        lastValue_ = firstValue_ + items - 1;
        CollectTexts();
        CalcColumnWidths();
        // The symbol width is taken as a percentage of the text width.
        symbolWidth = symbol_->CalcWidth(textWidth_);
        if (!custom) {
            if (alignment_ == laBottom) {
                int size = frameWidth_ + 1 + (Shadow()->Visible() ? Shadow()->VertSize() : 0);
                // The callback may enlarge the room kept below a bottom legend.
                if (SizeCallback) {
                    SizeCallback(this, size);
                }
                ShapeBounds.bottom = area.bottom - size;
            } else {
                ShapeBounds.top = area.top + frameWidth_ + 1;
            }
        }
        // Each column holds a symbol, text, 8 pixels of padding and 27 more when there are
        // checkboxes.
        const int itemWidth = symbolWidth + textWidth_ + 8 + (HasCheckBoxes() ? 27 : 0);
        if (area.right <= 8 || itemWidth < 1) {
            columns_ = 0;
        } else {
            // For example, an area 600 wide with frame 1 and item width 100 gives (600 − 2 − 8) /
            // 100 = 5 columns, capped at the number of items.
            columns_ = std::min((chart->ChartAreaWidth - 2 * frameWidth_ - 8) / itemWidth, items);
        }
        if (columns_ > 0) {
            // Rows round up and are capped at MaxNumRows. For example, 12 items in 5 columns make
            // 3 rows.
            rows_ = items / columns_ + (items % columns_ > 0 ? 1 : 0);
            rows_ = std::min(rows_, maxNumRows_);
        } else {
            rows_ = 0;
        }
        // Only entries that fit the grid are kept, so texts_ is cut to that count.
        lastValue_ = firstValue_ + std::min(items, columns_ * rows_) - 1;
        texts_.resize(static_cast<std::size_t>(std::max(0, lastValue_ - firstValue_ + 1)));
    }

    if (lastValue_ >= firstValue_) {
        // Height.
        margin_ = RoundInt(itemHeight_ * 0.1);
        // The margin is round(10 % of the item height), for example 2 for 20. The height is rows *
        // item height + 2 + 2 * margin, before the title is added.
        int h = itemHeight_ * rows_ + 2 + 2 * margin_;
        if (titleShown_) {
            h += title_->Height() + 4;
            if (!title_->Transparent() && title_->Shadow()->Visible()) {
                h += std::abs(title_->Shadow()->VertSize());
            }
        }
        // A symbol shadow deeper than a sixth of the item height adds the excess to the height.
        if (symbol_->Visible() && symbol_->Shadow()->Visible() && itemHeight_ / 6 < symbol_->Shadow()->VertSize()) {
            h += symbol_->Shadow()->VertSize() - itemHeight_ / 6;
        }
        // A bottom legend grows upward from its bottom; the others grow down from their top.
        if (alignment_ == laBottom && !custom) {
            ShapeBounds.top = ShapeBounds.bottom - h;
        } else {
            ShapeBounds.bottom = ShapeBounds.top + h;
        }

        // Width.
        int x = 0;
        const bool checks = HasCheckBoxes();
        if (vertical) {
            // Text plus 12 pixels, plus the symbol width (a percentage of that total) and the
            // symbol shadow, except for series groups, which have no symbol.
            int w = textWidth_ + 12;
            if (resolvedStyle_ != lsSeriesGroups) {
                symbolWidth = symbol_->CalcWidth(w);
                w += symbolWidth;
                if (symbol_->Visible() && symbol_->Shadow()->Visible()) {
                    w += symbol_->Shadow()->HorizSize();
                }
            }
            if (SizeCallback) {
                SizeCallback(this, w);
            }
            if (titleShown_) {
                w = std::max(w, title_->TotalWidth());
                canvas->AssignFont(Font());
            }
            if (!custom) {
                if (alignment_ == laRight) {
                    ShapeBounds.right =
                        area.right - (Shadow()->Visible() ? Shadow()->HorizSize() : 0) - (frameWidth_ + 1);
                    // A right legend ends inside the area by its shadow and frame, and is 15
                    // pixels wider when it has checkboxes.
                    ShapeBounds.left = ShapeBounds.right - w - (checks ? 15 : 0);
                } else {
                    ShapeBounds.left = area.left + frameWidth_ + 1;
                }
            }
            x = ShapeBounds.left;
            // Checkboxes sit 4 pixels inside the left edge and push the content 11 pixels right.
            if (checks) {
                checkBoxX_ = x + 4;
                x += 11;
            }
            ShapeBounds.right = x + w;
        } else {
            const int itemWidth = textWidth_ + symbolWidth;
            // Items plus 2 pixels per column, 6 between columns and 12 around. For example, 3
            // columns of 100 give 12 + 4 + 300 + 8 + 6 = 330.
            int w = (columns_ - 1) * 6 + 4 + itemWidth * columns_ + 8 + columns_ * 2;
            if (checks) {
                w += columns_ * 15 + 4;
            }
            if (titleShown_) {
                w = std::max(w, title_->TotalWidth());
                canvas->AssignFont(Font());
            }
            // Never wider than the chart area. Halving and doubling keeps the width even.
            w = std::min(chart->ChartAreaWidth, w);
            const int half = w / 2;
            if (!custom) {
                // A horizontal legend is centred on the area, then shifted by TopPos percent of
                // the panel's spare width. For example, centre 400, half 165, panel 800 and TopPos
                // 10 give 235 + round(47.0) = 282.
                ShapeBounds.left = chart->ChartAreaXCenter - half +
                                   RoundInt(topPos_ * (panelBounds.right - panelBounds.left - 2 * half) * 0.01);
            }
            ShapeBounds.right = ShapeBounds.left + 2 * half;
            x = ShapeBounds.left;
            if (checks) {
                checkBoxX_ = x + 4;
                x += 15;
            }
        }
        symbolWidth_ = symbolWidth;
        // With the symbol on the right, text starts 6 pixels in and the symbol follows the text.
        // Otherwise the symbol comes first and the text starts 4 pixels after it, plus any
        // rightward symbol shadow.
        if (symbol_->Position() == spRight) {
            x0_ = x + 6;
            symbolX_ = x0_ + textWidth_;
        } else {
            symbolX_ = x + 6;
            x0_ = symbolX_ + symbolWidth_ + 4;
            if (symbol_->Visible() && symbol_->Shadow()->Visible() && symbol_->Shadow()->HorizSize() > 0) {
                x0_ += symbol_->Shadow()->HorizSize();
            }
        }
        // The handler can change the final box before anything is drawn.
        if (chart->OnGetLegendRect) {
            chart->OnGetLegendRect(chart, ShapeBounds);
        }

        Draw();
        if (titleShown_) {
            title_->CalcShapeBounds(ShapeBounds);
            title_->Draw();
            title_->DrawText();
        }
        DrawLines();

        // The chart area gives up the legend's side plus a margin: HorizMargin or 3 % of the area
        // width for vertical legends (18 for 600), VertMargin or 4 % of the area height for
        // horizontal ones.
        if (resizeChart_ && !custom && !chart->CustomChartArea) {
            TRect& r = chart->ChartArea;
            switch (alignment_) {
            case laLeft: r.left = ShapeBounds.right; break;
            case laRight: r.right = ShapeBounds.left; break;
            case laTop:
                r.top = ShapeBounds.bottom;
                if (chart->Shadow()->Visible()) {
                    r.top += chart->Shadow()->VertSize();
                }
                break;
            case laBottom: r.bottom = ShapeBounds.top; break;
            }
            if (vertical) {
                const int gap = horizMargin_ != 0 ? horizMargin_ : 3 * chart->ChartAreaWidth / 100;
                if (alignment_ == laLeft) {
                    r.left += gap;
                } else {
                    r.right -= gap;
                }
            } else {
                const int gap = vertMargin_ != 0 ? vertMargin_ : 4 * chart->ChartAreaHeight / 100;
                if (alignment_ == laTop) {
                    r.top += gap;
                } else {
                    r.bottom -= gap;
                }
            }
            chart->ReCalcWidthHeight();
        }
    }
    // Shifts custom bounds back to panel-relative coordinates.
    OffsetRect(&ShapeBounds, -shiftX, -shiftY);
    canvas->EndEntity();
}

// ===== 5. Legend lines and clicks ================================================

bool TCustomChartLegend::RightAligned(int column) const
{
    // In series style both columns are left-aligned. Otherwise column 0 is right-aligned for the
    // value-first and value-only styles, and column 1 for the right-value, right-percent and X-and
    // styles.
    if (resolvedStyle_ == lsSeries) {
        return false;
    }
    if (column == 0) {
        switch (textStyle_) {
        case ltsLeftValue:
        case ltsLeftPercent:
        case ltsXValue:
        case ltsValue:
        case ltsPercent:
        case ltsXAndValue:
        case ltsXAndPercent: return true;
        default: return false;
        }
    }
    switch (textStyle_) {
    case ltsRightValue:
    case ltsRightPercent:
    case ltsXAndValue:
    case ltsXAndPercent: return true;
    default: return false;
    }
}

void TCustomChartLegend::DrawLines()
{
    // Automatic items are cleared and then rebuilt by DrawEntry, so they match this frame. With
    // Inverted, indices run backwards while order still counts from 0, so the last entry takes the
    // first place.
    if (!items_.Custom) {
        items_.Clear();
    }
    int order = 0;
    if (inverted_) {
        for (int index = lastValue_; index >= firstValue_; --index) {
            DrawEntry(index, order++);
        }
    } else {
        for (int index = firstValue_; index <= lastValue_; ++index) {
            DrawEntry(index, order++);
        }
    }
}

void TCustomChartLegend::DrawSymbol(TChartSeries* series, int valueIndex, const TRect& rect)
{
    // An OnDraw handler replaces all symbol drawing. Otherwise nothing is drawn at zero width, a
    // series draws its own legend shape, and an entry without a series gets a white box.
    if (symbol_->OnDraw) {
        symbol_->OnDraw(symbol_.get(), series, valueIndex, rect);
    } else if (symbolWidth_ > 0) {
        if (series != nullptr) {
            series->DrawLegend(valueIndex, rect);
        } else {
            symbol_->Draw(clWhite, rect);
        }
    }
}

void TCustomChartLegend::DrawEntry(int index, int order)
{
    // Entries beyond the counted items are skipped.
    if (order >= totalItems_) {
        return;
    }
    TCustomChart* chart = Chart();
    TCanvas3D* canvas = chart->Canvas();
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetBackMode(cbmTransparent);
    PrepareSymbolPen();

    int textX = x0_;
    int symbolX = symbolX_;
    // Row y is the first item's top + 1 + margin, plus row * item height plus half the vertical
    // spacing.
    int y = FirstItemTop() + 1 + margin_;
    const bool vertical = Vertical();
    const bool checks = HasCheckBoxes();
    int row = order;
    int columnOffset = 0;
    if (!vertical && columns_ > 0) {
        row = order / columns_;
        // A horizontal legend fills rows left to right. For example, order 7 in 3 columns is row
        // 2, column 1, shifted by 1 * (textWidth + symbolWidth + 8) pixels, or 23 with checkboxes.
        columnOffset = (order % columns_) * (textWidth_ + symbolWidth_ + (checks ? 23 : 8));
        textX += columnOffset;
        symbolX += columnOffset;
    }
    y += itemHeight_ * row + vertSpacing_ / 2;
    if (chart->OnGetLegendPos) {
        // The handler can move the text, the row and the symbol of this entry.
        chart->OnGetLegendPos(chart, index, textX, y, symbolX);
    }

    // The series (or value) this entry stands for.
    TChartSeries* series = nullptr;
    int valueIndex = -1;
    switch (resolvedStyle_) {
    case lsSeries:
    // Series and last-values entries map to a series. A values entry maps to a value index of the
    // legend's series.
    case lsLastValues: series = chart->SeriesLegend(index, !checks); break;
    case lsValues:
        series = GetLegendSeries();
        if (series != nullptr) {
            valueIndex = series->LegendToValueIndex(index);
        }
        break;
    default: break;
    }

    // The text cursor starts 2 pixels left of the text position and moves across both columns.
    int cursor = textX - 2;
    canvas->AssignFont(Font());
    if (fontSeriesColor_ && series != nullptr) {
        // A values legend takes each item's colour; the other styles take the series colour.
        canvas->Font()->SetColor(resolvedStyle_ == lsValues ? series->LegendItemColor(index) : series->SeriesColor());
    }
    // Custom items are looked up by drawing position (order), while collected texts are looked up
    // by entry index.
    TLegendItem* custom = items_.Custom ? items_.Find(order) : nullptr;
    const int slot = order;
    for (int c = 0; c < 2; ++c) {
        const int columnWidth = columnWidths_[static_cast<std::size_t>(c)];
        AnsiString text = ColumnText(index, c);
        if (custom != nullptr) {
            text = c == 0 ? custom->Text() : custom->Text2();
        }
        const bool right = RightAligned(c);
        bool moved = false;
        // For a right-aligned column the cursor jumps to the column's right edge before TextOut
        // with TA_RIGHT, and is not moved again afterwards.
        if (right) {
            cursor += columnWidth;
            moved = true;
            canvas->SetTextAlign(TA_RIGHT);
        } else {
            canvas->SetTextAlign(TA_LEFT);
        }
        if (!text.empty()) {
            // Rows with checkboxes put their text 1 pixel lower.
            int textY = y + (checks ? 1 : 0);
            int textCursor = cursor;
            // A custom item supplies its own left (first column only), top and alignment.
            if (custom != nullptr) {
                if (c == 0) {
                    textCursor = custom->Left;
                }
                textY = custom->Top;
                canvas->SetTextAlign(custom->Align == taRightJustify ? TA_RIGHT : TA_LEFT);
            } else if (c == 0) {
                // An automatic item records where and what was drawn. The fields are written
                // directly, so the legend is not marked custom.
                TLegendItem* item = items_.Get(slot);
                item->Left = cursor;
                item->Top = textY;
                item->text_ = ColumnText(index, 0);
                item->text2_ = ColumnText(index, 1);
                item->Align = right ? taRightJustify : taLeftJustify;
            }
            canvas->TextOut(textCursor, textY, text, TextFormat() == ttfHtml);
        }
        if (!moved) {
            cursor += columnWidth;
        }
        cursor += spacing_;
    }

    // For example, y 100, item height 20 and spacing 2 give a symbol from 102 to 116.
    TRect symbolRect{symbolX, y + 2, symbolX + symbolWidth_, y + itemHeight_ + 1 - (vertSpacing_ + 3)};
    // Continuous symbols stretch to touch their neighbours: from y on every entry after the first,
    // down to y + item height + 1 on every entry before the last.
    if (symbol_->Continuous()) {
        if (order > 0) {
            symbolRect.top = y;
        }
        if (order < lastValue_ - firstValue_) {
            symbolRect.bottom = y + itemHeight_ + 1;
        }
    }
    // A custom item keeps its stored symbol rectangle; otherwise the rectangle is recorded for the
    // next frame.
    if (custom != nullptr) {
        symbolRect = custom->SymbolRect;
    } else {
        items_.Get(slot)->SymbolRect = symbolRect;
    }

    const int checkX = checkBoxX_ + (vertical ? 0 : columnOffset);
    // The check box is centred in the row minus its spacing. For example, y 100, item height 20
    // and spacing 2 give 100 + 3 − 1 = 102.
    const int checkY = y + (itemHeight_ - vertSpacing_ - 11) / 2 - 1;
    const bool isCheckBox = checkBoxesStyle_ == cbsCheck;
    TCanvas* target = canvas->ReferenceCanvas();
    switch (resolvedStyle_) {
    case lsSeriesGroups:
        if (checkBoxes_ && index < chart->SeriesGroups()->Count()) {
            // A group is shown as ticked unless it is fully inactive.
            const bool active = chart->SeriesGroups()->Items(index)->Active() != gaNo;
            TeeDrawCheckBox(checkX, checkY, target, active, Color(), isCheckBox);
        }
        break;
    case lsSeries:
    case lsLastValues:
        if (series != nullptr) {
            if (checks) {
                TeeDrawCheckBox(checkX, checkY, target, series->Active(), Color(), isCheckBox);
            }
            DrawSymbol(series, -1, symbolRect);
        }
        break;
    case lsValues: DrawSymbol(series, valueIndex, symbolRect); break;
    case lsAuto: break;
    }

    // A line goes before every entry but the first. A horizontal legend draws vertical lines
    // between columns only on its first row, each spanning the whole box height. The ends are
    // inset by half the frame.
    if (order > 0 && dividingLines_->Visible() && (vertical || row == 0)) {
        canvas->AssignVisiblePen(dividingLines_.get());
        canvas->SetBackMode(cbmTransparent);
        const int h = Pen()->Visible() ? (frameWidth_ + 1) / 2 : 0;
        if (vertical) {
            const int lineY = y - vertSpacing_ / 2;
            canvas->DoHorizLine(ShapeBounds.left + h, ShapeBounds.right - h, lineY);
        } else {
            const int lineX = ShapeBounds.left + columnOffset + 2;
            canvas->DoVertLine(lineX, ShapeBounds.top + h, ShapeBounds.bottom - h);
        }
    }
}

// Returns the entry index under the point, or −1, using the layout of the last DrawLegend.
int TCustomChartLegend::Clicked(int x, int y)
{
    TRect r = ShapeBounds;
    if (SizeCallback) {
        int size = 0;
        SizeCallback(this, size);
        // Room the size callback reserves at the right is not clickable.
        r.right -= size;
    }
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) {
        return -1;
    }
    // The line height of the last drawing: a click comes between frames,
    // when the canvas has no device to measure with.
    const int h = itemHeight_;
    int row = -1;
    // Row bands include both ends, so a boundary pixel belongs to the upper row.
    for (int r2 = 0; r2 < rows_; ++r2) {
        const int top = FirstItemTop() + 1 + h * r2;
        if (y >= top && y <= top + h) {
            row = r2;
            break;
        }
    }
    if (row >= 0 && inverted_) {
        // Inverted legends list entries from the bottom, so the row is mirrored.
        row = rows_ - 1 - row;
    }
    if (Vertical()) {
        return row == -1 ? -1 : row + firstValue_;
    }
    if (columns_ < 1 || row == -1) {
        return -1;
    }
    // Columns are equal slices of the box width.
    const int width = (ShapeBounds.right - ShapeBounds.left) / columns_;
    for (int c = 0; c < columns_; ++c) {
        const int left = ShapeBounds.left + 1 + c * width;
        if (x >= left && x <= left + width) {
            int position = columns_ * row + c;
            if (inverted_) {
                // The column is mirrored, then shifted back by the short last row. For example, 7
                // entries in 3 columns: row 0, column 0 gives 2, and the remainder 1 makes it 2 +
                // 1 − 3 = 0.
                position = columns_ * row + (columns_ - c - 1);
                const int remainder = (lastValue_ - firstValue_ + 1) % columns_;
                if (remainder > 0) {
                    position += remainder - columns_;
                }
            }
            if (position < 0 || position > totalItems_ - 1) {
                return -1;
            }
            return position + firstValue_;
        }
    }
    return -1;
}

bool TCustomChartLegend::DoMouseDown(int, int, int index)
{
    // Only legends with checkboxes react to a press. The result says whether the press was used.
    if (!HasCheckBoxes() || index == -1) {
        return false;
    }
    TCustomChart* chart = Chart();
    if (resolvedStyle_ == lsSeriesGroups) {
        TSeriesGroups* groups = chart->SeriesGroups();
        if (checkBoxesStyle_ == cbsRadio) {
            // Radio groups: only the clicked group stays active. Check groups toggle between yes
            // and no.
            for (int t = 0; t < groups->Count(); ++t) {
                groups->Items(t)->SetActive(t == index ? gaYes : gaNo);
            }
        } else if (index < groups->Count()) {
            TSeriesGroup* group = groups->Items(index);
            group->SetActive(group->Active() == gaNo ? gaYes : gaNo);
        }
        return true;
    }
    if (checkBoxesStyle_ == cbsRadio) {
        // Radio series: legend positions are walked until SeriesLegend returns null, and only the
        // clicked one is activated.
        for (int t = 0;; ++t) {
            TChartSeries* series = chart->SeriesLegend(t, false);
            if (series == nullptr) {
                break;
            }
            series->SetActive(t == index);
        }
    } else if (TChartSeries* series = chart->SeriesLegend(index, false)) {
        series->SetActive(!series->Active());
    }
    return true;
}

// ===== 6. The chart control: construction, streaming, colours, series, scales ====

TTeeNewChartHook TeeNewChartHook = nullptr;

TCustomChart::TCustomChart(TComponent* owner) : TCustomAxisPanel(owner)
{
    // Repainting is off while the parts are built, so a half-built chart is never painted.
    RepaintEnabled = false;
    title_ = std::make_unique<TChartTitle>(this);
    if (ComponentState().Contains(csDesigning)) {
        // At design time a new chart shows its class name as the title.
        title_->Text()->Add(ClassName());
    }
    scrollMouseButton_ = mbRight;
    subTitle_ = std::make_unique<TChartTitle>(this);
    foot_ = std::make_unique<TChartFootTitle>(this);
    subFoot_ = std::make_unique<TChartFootTitle>(this);
    walls_ = std::make_unique<TChartWalls>(this);
    legend_ = std::make_unique<TChartLegend>(this);
    noSavedScales_ = true;
    RepaintEnabled = true;
    // The hook runs only for charts made in the designer, not for charts being loaded from a
    // stream.
    if (TeeNewChartHook != nullptr && ComponentState().Contains(csDesigning) &&
        (owner == nullptr || !owner->ComponentState().Contains(csLoading))) {
        TeeNewChartHook(this);
    }
}

TCustomChart::~TCustomChart()
{
    // Repainting is switched off before the parts go, so their change notifications do not paint a
    // chart that is being dismantled.
    savedScales_.clear();
    RepaintEnabled = false;
    subTitle_.reset();
    title_.reset();
    subFoot_.reset();
    foot_.reset();
    walls_.reset();
    legend_.reset();
}

void TCustomChart::Publish(TPublisher<TCustomChart>&) {}

void TChart::Publish(TPublisher<TChart>& p)
{
    p.Property("BackWall", &TChart::BackWall, &TChart::SetBackWall);
    // The axes belong to the panel, so streaming copies into the existing axis rather than
    // replacing it.
    p.Property("BottomAxis", &TChart::BottomAxis,
               [](TChart* chart, TChartAxis* axis) { chart->BottomAxis()->Assign(axis); });
    p.Property("BottomWall", &TChart::BottomWall, &TChart::SetBottomWall);
    p.Property("CustomAxes", [](TChart* chart) { return &chart->CustomAxes(); }).Stored([](TChart* chart) {
        return chart->CustomAxes().Count() > 0;
    });
    p.Property("DepthAxis", &TChart::DepthAxis,
               [](TChart* chart, TChartAxis* axis) { chart->DepthAxis()->Assign(axis); });
    p.Property("DepthTopAxis", &TChart::DepthTopAxis,
               [](TChart* chart, TChartAxis* axis) { chart->DepthTopAxis()->Assign(axis); });
    p.Property("Foot", &TChart::Foot, &TChart::SetFoot);
    p.Property("Frame", &TChart::Frame, &TChart::SetFrame);
    p.Property("LeftAxis", &TChart::LeftAxis, [](TChart* chart, TChartAxis* axis) { chart->LeftAxis()->Assign(axis); });
    p.Property("LeftWall", &TChart::LeftWall, &TChart::SetLeftWall);
    p.Property("Legend", &TChart::Legend, &TChart::SetLegend);
    p.Property("Pages", [](TChart* chart) { return &chart->Pages(); });
    p.Property("RightAxis", &TChart::RightAxis,
               [](TChart* chart, TChartAxis* axis) { chart->RightAxis()->Assign(axis); });
    p.Property("RightWall", &TChart::RightWall, &TChart::SetRightWall);
    p.Property("ScrollMouseButton", &TChart::ScrollMouseButton, &TChart::SetScrollMouseButton).Default(mbRight);
    p.Property("SubFoot", &TChart::SubFoot, &TChart::SetSubFoot);
    p.Property("SubTitle", &TChart::SubTitle, &TChart::SetSubTitle);
    p.Property("Title", &TChart::Title, &TChart::SetTitle);
    p.Property("TopAxis", &TChart::TopAxis, [](TChart* chart, TChartAxis* axis) { chart->TopAxis()->Assign(axis); });
    p.Property(
        "OnAllowScroll", [](TChart* chart) { return chart->OnAllowScroll; },
        [](TChart* chart, const TChartAllowScrollEvent& event) { chart->OnAllowScroll = event; });
    p.Property(
        "OnClickAxis", [](TChart* chart) { return chart->OnClickAxis; },
        [](TChart* chart, const TChartClickAxis& event) { chart->OnClickAxis = event; });
    p.Property(
        "OnClickBackground", [](TChart* chart) { return chart->OnClickBackground; },
        [](TChart* chart, const TChartClick& event) { chart->OnClickBackground = event; });
    p.Property(
        "OnClickLegend", [](TChart* chart) { return chart->OnClickLegend; },
        [](TChart* chart, const TChartClick& event) { chart->OnClickLegend = event; });
    p.Property(
        "OnClickSeries", [](TChart* chart) { return chart->OnClickSeries; },
        [](TChart* chart, const TChartClickSeries& event) { chart->OnClickSeries = event; });
    p.Property(
        "OnClickTitle", [](TChart* chart) { return chart->OnClickTitle; },
        [](TChart* chart, const TChartClickTitle& event) { chart->OnClickTitle = event; });
    p.Property(
        "OnGetLegendPos", [](TChart* chart) { return chart->OnGetLegendPos; },
        [](TChart* chart, const TOnGetLegendPos& event) { chart->OnGetLegendPos = event; });
    p.Property(
        "OnGetLegendRect", [](TChart* chart) { return chart->OnGetLegendRect; },
        [](TChart* chart, const TOnGetLegendRect& event) { chart->OnGetLegendRect = event; });
    p.Property(
        "OnGetLegendText", [](TChart* chart) { return chart->OnGetLegendText; },
        [](TChart* chart, const TOnGetLegendText& event) { chart->OnGetLegendText = event; });
}

void TCustomChart::Assign(TPersistent* source)
{
    if (auto* chart = dynamic_cast<TCustomChart*>(source)) {
        // The palette goes through its setter, so it is applied to the series as well as recorded.
        SetColorPaletteIndex(chart->colorPaletteIndex_);
        foot_->Assign(chart->foot_.get());
        legend_->Assign(chart->legend_.get());
        scrollMouseButton_ = chart->scrollMouseButton_;
        subFoot_->Assign(chart->subFoot_.get());
        subTitle_->Assign(chart->subTitle_.get());
        title_->Assign(chart->title_.get());
        walls_->Assign(chart->walls_.get());
    }
    inherited::Assign(source);
}

void TCustomChart::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // BackColor is only ever read: it has no writer and is never stored.
    filer.DefineProperty(
        "BackColor", [this](TReader& reader) { ReadBackColor(reader); }, {}, false);
    // The palette index is written when it is above 0. For an inherited form it is written when it
    // differs from the ancestor; for example, ancestor 3 and this chart 0 means it is written.
    bool write = colorPaletteIndex_ > 0;
    if (auto* ancestor = dynamic_cast<TCustomChart*>(filer.Ancestor())) {
        write = ancestor->colorPaletteIndex_ != colorPaletteIndex_;
    }
    filer.DefineProperty(
        "ColorPaletteIndex", [this](TReader& reader) { SetColorPaletteIndex(reader.ReadInteger()); },
        [this](TWriter& writer) { writer.WriteInteger(colorPaletteIndex_); }, write);
}

void TCustomChart::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    inherited::GetChildren(proc, root);
    // Tools are streamed as children after the inherited ones.
    for (int t = 0; t < Tools().Count(); ++t) {
        proc(Tools().Items(t));
    }
}

void TCustomChart::ReadBackColor(TReader& reader)
{
    // A colour identifier is translated to its value, and an unknown one throws. A plain integer
    // is taken as the colour.
    if (reader.NextValue() == vaIdent) {
        const AnsiString ident = reader.ReadIdent();
        std::int32_t color = 0;
        if (!IdentToColor(ident, color)) {
            ThrowInvalidPropertyValue();
        }
        SetBackColor(static_cast<TColor>(color));
    } else {
        SetBackColor(static_cast<TColor>(reader.ReadInteger()));
    }
}

TColor TCustomChart::GetBackColor()
{
    // A transparent back wall shows the panel, so its colour is the back colour.
    return walls_->Back()->Transparent() ? Color() : walls_->Back()->Color();
}

void TCustomChart::SetBackColor(TColor value)
{
    walls_->Back()->SetColor(value);
    // The brush is made solid only outside loading and once the chart has a parent.
    if (!ComponentState().Contains(csLoading) && Parent() != nullptr) {
        walls_->Back()->Brush()->SetStyle(bsSolid);
    }
}

bool TCustomChart::IsFreeSeriesColor(TColor color, bool checkBackground, TChartSeries* series)
{
    for (int t = 0; t < SeriesCount(); ++t) {
        TChartSeries* other = Series(t);
        // A colour is free when no other series uses it. With checkBackground it must also differ
        // from the panel and back wall colours.
        if (other != series && other->GetSeriesColor() == color) {
            return false;
        }
    }
    return !checkBackground || (color != Color() && color != walls_->Back()->Color());
}

void TCustomChart::SetColorPaletteIndex(int value)
{
    if (colorPaletteIndex_ != value) {
        colorPaletteIndex_ = value;
        TColorPalettes::ApplyPalette(this, value);
    }
}

AnsiString TCustomChart::InternalFormattedLegend(TCustomChartLegend* legend, int index)
{
    // The handler sees the resolved style and may replace the text.
    AnsiString text = legend->FormattedLegend(index);
    if (OnGetLegendText) {
        OnGetLegendText(this, legend->ResolvedStyle(), index, text);
    }
    return text;
}

AnsiString TCustomChart::FormattedValueLegend(TChartSeries* series, int valueIndex)
{
    if (series == nullptr) {
        return {};
    }
    return legend_->FormattedValue(series, valueIndex);
}

void TCustomChart::SeriesUp(TChartSeries* series)
{
    const int index = SeriesList().IndexOf(series);
    // Moving up needs index 1 or more, and moving down needs a series below, so the ends stay put.
    if (index >= 1) {
        ExchangeSeries(index, index - 1);
    }
}

void TCustomChart::SeriesDown(TChartSeries* series)
{
    const int index = SeriesList().IndexOf(series);
    if (index >= 0 && index < SeriesCount() - 1) {
        ExchangeSeries(index, index + 1);
    }
}

void TCustomChart::FillValueSourceItems(TChartValueList* valueList, const std::function<void(const AnsiString&)>& proc)
{
    TChartSeries* series = valueList->Owner();
    // Only a data source that is a series has value lists to offer. Otherwise proc is never
    // called.
    auto* source = series != nullptr ? dynamic_cast<TChartSeries*>(series->GetDataSource()) : nullptr;
    if (source == nullptr) {
        return;
    }
    for (int t = 0; t < source->ValuesList().Count(); ++t) {
        proc(source->ValuesList()[t]->Name());
    }
}

void TCustomChart::RemoveAllSeries()
{
    // The loop relies on RemoveSeries taking the series out of the list; otherwise it would not
    // end.
    while (SeriesCount() >= 1) {
        RemoveSeries(Series(0));
    }
}

TChartSeries* TCustomChart::GetASeries() const
{
    for (int t = 0; t < SeriesCount(); ++t) {
        if (Series(t)->Active()) {
            return Series(t);
        }
    }
    return nullptr;
}

bool TCustomChart::ActiveSeriesUseAxis() const
{
    bool anyActive = false;
    for (int t = 0; t < SeriesCount(); ++t) {
        TChartSeries* series = Series(t);
        if (series->Active()) {
            anyActive = true;
            if (series->UseAxis()) {
                return true;
            }
        }
    }
    // True when any active series uses the axes, and also when no series is active.
    return !anyActive;
}

void TCustomChart::SaveScales(TAllAxisSavedScales& saved)
{
    saved.clear();
    for (int t = 0; t < AxesList().Count(); ++t) {
        TChartAxis* axis = AxesList().Get(t);
        TAxisSavedScales scale;
        // Depth axes get a default entry, so saved entries keep the axis list's order.
        if (!axis->IsDepthAxis()) {
            scale.Automatic = axis->Automatic();
            scale.AutomaticMinimum = axis->AutomaticMinimum();
            scale.AutomaticMaximum = axis->AutomaticMaximum();
            scale.Minimum = axis->Minimum();
            scale.Maximum = axis->Maximum();
        }
        saved.push_back(scale);
    }
}

void TCustomChart::RestoreScales(TAllAxisSavedScales& saved)
{
    // Only as many entries as both lists have are restored. The saved list is emptied afterwards.
    const int count = std::min(AxesList().Count(), static_cast<int>(saved.size()));
    for (int t = 0; t < count; ++t) {
        TChartAxis* axis = AxesList().Get(t);
        if (axis->IsDepthAxis()) {
            continue;
        }
        const TAxisSavedScales& scale = saved[static_cast<std::size_t>(t)];
        axis->SetAutomatic(scale.Automatic);
        axis->SetAutomaticMinimum(scale.AutomaticMinimum);
        axis->SetAutomaticMaximum(scale.AutomaticMaximum);
        axis->InternalSetMinimum(scale.Minimum);
        axis->InternalSetMaximum(scale.Maximum);
    }
    saved.clear();
}

// ===== 7. The chart control's drawing steps ===========================================

void TCustomChart::CalcWallsRect()
{
    CalcSize3DWalls();
    // In orthogonal 3D, the depth plus the back wall's thickness comes off the right side (off the
    // left for angles over 90), along with the side wall's thickness, and off the top. For
    // example, Width3D 15, back wall 5 and a right wall of 4 take 20 + 5 off the right.
    if (View3D() && View3DOptions()->Orthogonal()) {
        const int extra = ActiveSeriesUseAxis() ? walls_->Back()->Size() : 0;
        if (!CustomChartArea) {
            const int depth = std::abs(Width3D) + extra;
            if (View3DOptions()->OrthoAngle() <= 90) {
                ChartArea.right -= depth;
                if (walls_->Right()->Visible()) {
                    ChartArea.right -= walls_->Right()->Size() + 1;
                }
            } else {
                ChartArea.left += depth;
                if (walls_->Left()->Visible()) {
                    ChartArea.left += walls_->Left()->Size() + 1;
                }
            }
            ChartArea.top += extra + std::abs(Height3D);
        }
    }
    ReCalcWidthHeight();
}

int TCustomChart::CalcWallSize(TChartAxis* axis)
{
    // Without 3D walls there is no thickness. Each axis maps to its wall, and any other axis to
    // the back wall.
    if (!View3D() || !View3DWalls()) {
        return 0;
    }
    TCustomChartWall* wall = walls_->Back();
    if (axis == LeftAxis()) {
        wall = walls_->Left();
    } else if (axis == BottomAxis()) {
        wall = walls_->Bottom();
    } else if (axis == RightAxis()) {
        wall = walls_->Right();
    }
    return wall->Visible() ? wall->Size() : 0;
}

void TCustomChart::DrawTitles(bool customPositioned)
{
    TCanvas3D* canvas = Canvas();
    for (TChartTitle* title : {title_.get(), subTitle_.get(), static_cast<TChartTitle*>(foot_.get()),
                               static_cast<TChartTitle*>(subFoot_.get())}) {
        // Only titles whose custom flag matches are drawn, in the order title, subtitle, foot,
        // subfoot. Each automatic one shrinks the area for the next.
        if (title->CustomPosition() == customPositioned) {
            canvas->BeginEntity(AnsiString());
            title->DrawTitle();
            canvas->EndEntity();
        }
    }
}

void TCustomChart::DrawAxisInFront(TChartAxis* axis, bool grid)
{
    // Visible in this frame: an axis no series uses was not laid out.
    if (!IsAxisVisible(axis)) {
        return;
    }
    if (grid) {
        // The flag is restored when the scope ends, so forcing the grid to the front lasts only
        // for this draw.
        TRestoreOnExit<bool> restore(axis->GridInFront);
        axis->GridInFront = true;
        // The grid is drawn with as many lines as the axis laid out ticks in this frame.
        axis->DrawGrids(static_cast<int>(axis->TickPositions().size()));
    } else {
        TRestoreOnExit<bool> restore(axis->InFront);
        axis->InFront = true;
        axis->Draw(false);
    }
}

void TCustomChart::DrawTitlesAndLegend(bool beforeSeries)
{
    TCanvas3D* canvas = Canvas();
    canvas->FrontPlaneBegin();
    // Before the series: a vertical legend is laid out before the titles, and a horizontal one
    // after them, so it sits inside the titles. After the series: the custom-placed legend and
    // titles.
    if (beforeSeries) {
        if (!legend_->CustomPosition() && legend_->ShouldDraw()) {
            if (legend_->Vertical()) {
                legend_->DrawLegend();
                DrawTitles(false);
            } else {
                DrawTitles(false);
                legend_->DrawLegend();
            }
        } else {
            DrawTitles(false);
        }
    } else {
        if (legend_->CustomPosition() && legend_->ShouldDraw()) {
            legend_->DrawLegend();
        }
        DrawTitles(true);
    }
    canvas->FrontPlaneEnd();
    // Walls and axes that the view puts in front of the series are drawn after them.
    if (!beforeSeries && ActiveSeriesUseAxis() && View3D()) {
        if (!DrawWallFirst(ChartArea.right)) {
            if (walls_->Right()->ShouldDraw()) {
                DrawRightWall();
            }
            DrawAxisInFront(RightAxis(), false);
        }
        if (DrawWallFirst(ChartArea.left)) {
            if (walls_->Left()->ShouldDraw()) {
                DrawLeftWall();
            }
            DrawAxisInFront(LeftAxis(), false);
        }
        if (DrawBackWallAfter(Width3D)) {
            DrawAxisInFront(TopAxis(), true);
            DrawAxisInFront(BottomAxis(), true);
            if (walls_->Back()->ShouldDraw()) {
                DrawBackWall();
            }
        }
    }
}

void TCustomChart::DrawLegendShape(const TRect& rect)
{
    TLegendSymbol* symbol = legend_->Symbol();
    // Symbols with a gradient or shadow use the legend symbol's drawing, filled with the canvas
    // brush colour.
    if (symbol->Gradient()->Visible() || symbol->Shadow()->Visible()) {
        symbol->Draw(Canvas()->Brush()->Color(), rect);
    } else {
        inherited::DrawLegendShape(rect);
    }
}

bool TCustomChart::DrawWallFirst(int x)
{
    TCanvas3D* canvas = Canvas();
    // A canvas with full rotation always draws the wall first. Otherwise a culling test on three
    // projected corners of the wall's plane decides.
    if (canvas->GetSupportsFullRotation()) {
        return true;
    }
    const int bottom = ChartArea.bottom + CalcWallSize(BottomAxis());
    const TPoint p0 = canvas->Calculate3DPosition(x, ChartArea.top, 0);
    const TPoint p1 = canvas->Calculate3DPosition(x, bottom, 0);
    const TPoint p2 = canvas->Calculate3DPosition(x, bottom, walls_->Back()->Size() + Width3D);
    return TeeCull(p0, p1, p2);
}

void TCustomChart::PrepareWallCanvas(TCustomChartWall* wall)
{
    TCanvas3D* canvas = Canvas();
    canvas->AssignVisiblePen(wall->Pen());
    // A transparent wall keeps only its outline.
    if (!wall->Transparent()) {
        SetBrushCanvas(wall->Color(), wall->Brush(), wall->Color());
    } else {
        canvas->Brush()->SetStyle(bsClear);
    }
}

void TCustomChart::DrawWalls()
{
    if (!ActiveSeriesUseAxis()) {
        return;
    }
    const bool walls3D = View3D() && View3DWalls();
    // The right, back and left walls are drawn here unless the view defers them. Deferred walls
    // are drawn after the series, in DrawTitlesAndLegend.
    if (walls3D && walls_->Right()->Visible() && !DrawRightWallAfter()) {
        DrawRightWall();
    }
    if (View3DWalls() && walls_->Back()->Visible() && !DrawBackWallAfter(Width3D)) {
        DrawBackWall();
    }
    if (walls3D) {
        if (walls_->Left()->Visible() && !DrawLeftWallFirst()) {
            DrawLeftWall();
        }
        if (walls_->Bottom()->Visible()) {
            DrawBottomWall();
        }
    }
}

void TCustomChart::DrawBackWall()
{
    TChartBackWall* wall = walls_->Back();
    TCanvas3D* canvas = Canvas();
    PrepareWallCanvas(wall);
    TTeeBlend* blend = nullptr;
    int start = 0;
    int end = 0;
    wall->CalcPositions(start, end);
    TRect r{ChartArea.left, start, ChartArea.right, end};
    const bool hasShadow = wall->Shadow()->Visible() && wall->Shadow()->Size() != 0;
    if (!View3D()) {
        // In 2D the rectangle grows 1 pixel to the right, and 1 down when the wall reaches the
        // bottom.
        r.right += 1;
        if (wall->EndPosition() == 100) {
            r.bottom += 1;
        }
        if (wall->Transparency() > 0) {
            blend = canvas->BeginBlending(r, wall->Transparency());
        }
        if (hasShadow) {
            wall->Shadow()->Draw(canvas, r);
        }
        if (wall->HasGradient() && !wall->Transparent()) {
            wall->GradientIfAny()->Draw(canvas, r);
            canvas->Brush()->SetStyle(bsClear);
        }
        canvas->Rectangle(r);
    } else if (View3DWalls()) {
        int thickness = wall->Size();
        // The thickness takes the sign of the depth, so the cube grows away from the viewer either
        // way.
        if (Width3D < 0) {
            thickness = -thickness;
        }
        if (wall->Size() > 0) {
            // A thick back wall reaches left over the left wall's thickness.
            r.left -= CalcWallSize(LeftAxis());
        }
        if (wall->Transparency() > 0) {
            blend = canvas->BeginBlending(canvas->CalcRect3D(r, Width3D), wall->Transparency());
        }
        const bool orthogonal = View3DOptions()->Orthogonal();
        TPoint corners[4];
        canvas->FourPointsFromRect(r, Width3D, corners);
        if (hasShadow) {
            // Orthogonal views use the wall's rectangle; rotated views use its four projected
            // corners.
            if (orthogonal) {
                wall->Shadow()->Draw(canvas, canvas->CalcRect3D(r, Width3D));
            } else {
                wall->Shadow()->Draw(canvas, std::span<const TPoint>(corners, 4));
            }
        }
        if (!wall->Transparent() && wall->HasGradient()) {
            if (orthogonal) {
                wall->GradientIfAny()->Draw(canvas, canvas->CalcRect3D(r, Width3D));
            } else {
                wall->GradientIfAny()->Draw(canvas, corners);
            }
            // Only canvases without full rotation clear the brush after the gradient.
            if (!canvas->GetSupportsFullRotation()) {
                canvas->Brush()->SetStyle(bsClear);
            }
        }
        canvas->AssignVisiblePen(wall->Pen());
        // A wall with no size is a flat rectangle at depth Width3D. Otherwise it is a cube from
        // Width3D back to Width3D + thickness.
        if (wall->Size() < 1) {
            canvas->RectangleWithZ(r, Width3D);
        } else {
            canvas->Cube(r, Width3D, Width3D + thickness, wall->ApplyDark3D());
        }
    }
    // The wall's own picture wins. Otherwise an inside back image fills the wall, 1 pixel in when
    // the pen is visible.
    if (TBackImage* picture = wall->PictureIfAny(); picture != nullptr && picture->Graphic() != nullptr) {
        picture->Draw(this, r, Width3D);
    } else if (HasBackImage() && BackImageInside()) {
        TRect inside = r;
        if (wall->Pen()->Visible()) {
            OffsetRect(&inside, 1, 1);
        }
        DrawBitmap(inside, Width3D);
    }
    // Blending ends last, so everything drawn above is blended.
    wall->DoEndBlending(blend);
}

void TCustomChart::DrawLeftWall()
{
    if (!View3D() || !View3DWalls()) {
        return;
    }
    TChartLeftWall* wall = walls_->Left();
    TCanvas3D* canvas = Canvas();
    PrepareWallCanvas(wall);
    int start = 0;
    int end = 0;
    wall->CalcPositions(start, end);
    TTeeBlend* blend = wall->TryDrawWall(ChartArea.left, Width3D);
    if (wall->Size() < 1) {
        // Without size, the left wall is a plane at the area's left edge from depth 0 to Width3D.
        // With size, it is a cube Size pixels thick outside that edge.
        canvas->RectangleZ(ChartArea.left, start, end, 0, Width3D);
    } else {
        canvas->Cube(ChartArea.left - wall->Size(), ChartArea.left, start, end, 0, Width3D, wall->ApplyDark3D());
    }
    if (TBackImage* picture = wall->PictureIfAny(); picture != nullptr && picture->Graphic() != nullptr) {
        canvas->StretchDraw(TRect{0, start, Width3D, end}, picture->Graphic(), ChartArea.left, cpX);
    }
    wall->DoEndBlending(blend);
}

void TCustomChart::DrawRightWall()
{
    TChartRightWall* wall = walls_->Right();
    if (!wall->Visible() || !ActiveSeriesUseAxis() || !View3D() || !View3DWalls()) {
        return;
    }
    TCanvas3D* canvas = Canvas();
    PrepareWallCanvas(wall);
    int start = 0;
    int end = 0;
    wall->CalcPositions(start, end);
    TTeeBlend* blend = wall->TryDrawWall(ChartArea.right, Width3D);
    if (wall->Size() < 1) {
        canvas->RectangleZ(ChartArea.right, start, end, 0, Width3D + 1);
    } else {
        // A thick right wall extends through the visible back wall's thickness.
        const int back = walls_->Back()->Visible() ? walls_->Back()->Size() : 0;
        canvas->Cube(ChartArea.right, ChartArea.right + wall->Size(), start, end, 0, Width3D + back,
                     wall->ApplyDark3D());
    }
    if (TBackImage* picture = wall->PictureIfAny(); picture != nullptr && picture->Graphic() != nullptr) {
        canvas->StretchDraw(TRect{0, start, Width3D, end}, picture->Graphic(), ChartArea.right, cpX);
    }
    wall->DoEndBlending(blend);
}

void TCustomChart::DrawBottomWall()
{
    TChartBottomWall* wall = walls_->Bottom();
    TCanvas3D* canvas = Canvas();
    PrepareWallCanvas(wall);
    int y = ChartArea.bottom;
    // Canvases with full rotation put the bottom wall 1 pixel lower.
    if (canvas->GetSupportsFullRotation()) {
        ++y;
    }
    // Depth limits come from StartPosition and EndPosition. For example, Width3D 20 with Start 25
    // and End 80 gives z0 5 and z1 20 − 4 = 16.
    const int z0 = wall->StartPosition() == 0 ? 0 : RoundInt(wall->StartPosition() * Width3D * 0.01);
    const int z1 =
        wall->EndPosition() == 100 ? Width3D : Width3D - RoundInt((100 - wall->EndPosition()) * Width3D * 0.01);
    int x0 = ChartArea.left;
    TChartLeftWall* left = walls_->Left();
    // When an auto-hidden left wall is drawn first, the bottom wall reaches under its thickness.
    if (left->Visible() && left->AutoHide() && DrawLeftWallFirst()) {
        x0 -= CalcWallSize(LeftAxis());
    }
    const int x1 = ChartArea.right;
    TTeeBlend* blend = nullptr;
    if (!wall->Transparent()) {
        TPoint corners[4] = {canvas->Calculate3DPosition(x0, y, z0), canvas->Calculate3DPosition(x1, y, z0),
                             canvas->Calculate3DPosition(x1, y, z1), canvas->Calculate3DPosition(x0, y, z1)};
        if (wall->Transparency() > 0) {
            blend = canvas->BeginBlending(PolygonBounds(corners), wall->Transparency());
        }
        if (wall->HasGradient()) {
            wall->GradientIfAny()->Draw(canvas, corners);
            canvas->Brush()->SetStyle(bsClear);
        }
    }
    if (wall->Size() < 1) {
        canvas->RectangleY(x0, y, x1, z0, z1);
    } else {
        canvas->Cube(x0, x1, y, y + wall->Size(), z0, z1, wall->ApplyDark3D());
    }
    if (TBackImage* picture = wall->PictureIfAny(); picture != nullptr && picture->Graphic() != nullptr) {
        canvas->StretchDraw(TRect{x0, z0, x1, z1}, picture->Graphic(), y, cpY);
    }
    wall->DoEndBlending(blend);
}

// ===== 8. Zoom, scroll and mouse ====================================================

double AnimatedZoomFactor = 3.0;
TShiftState TeeScrollKeyShift;
bool TeeUseMouseWheel = true;

void TCustomChart::DoZoom(double topMin, double topMax, double bottomMin, double bottomMax, double leftMin,
                          double leftMax, double rightMin, double rightMax)
{
    // Scales are saved only on the first zoom or pan, so UndoZoom always goes back to the view
    // before any of them.
    if (noSavedScales_) {
        SaveScales(savedScales_);
        noSavedScales_ = false;
    }
    TChartAxis* axes[4] = {TopAxis(), BottomAxis(), LeftAxis(), RightAxis()};
    const double targets[4][2] = {{topMin, topMax}, {bottomMin, bottomMax}, {leftMin, leftMax}, {rightMin, rightMax}};
    if (Zoom()->Animated()) {
        // Each of AnimatedSteps − 1 steps closes a third of the remaining distance, then the exact
        // target is set. For example, 0..100 zooming to 0..10 goes through 0..70 and 0..50.
        for (int step = 1; step < Zoom()->AnimatedSteps(); ++step) {
            for (int t = 0; t < 4; ++t) {
                const double minimum = axes[t]->Minimum();
                const double maximum = axes[t]->Maximum();
                axes[t]->SetMinMax(minimum + (targets[t][0] - minimum) / AnimatedZoomFactor,
                                   maximum + (targets[t][1] - maximum) / AnimatedZoomFactor);
            }
            // Each step repaints, so the zoom shows as motion.
            Refresh();
        }
    }
    for (int t = 0; t < 4; ++t) {
        axes[t]->SetMinMax(targets[t][0], targets[t][1]);
    }
    // The flag is set before OnZoom runs, so the handler sees the chart as zoomed.
    Zoomed = true;
    if (OnZoom) {
        OnZoom(this);
    }
}

void TCustomChart::ZoomRect(const TRect& rect)
{
    TTeeZoom* zoom = Zoom();
    zoom->StartX = rect.left;
    zoom->StartY = rect.top;
    zoom->EndX = rect.right;
    zoom->EndY = rect.bottom;
    CalcZoomPoints();
}

void TCustomChart::CalcZoomPoints()
{
    TTeeZoom* zoom = Zoom();
    zoom->Check();
    // Vertical axes take their minimum from EndY, because screen y grows downward: the lower edge
    // of the band is the smaller value.
    DoZoom(TopAxis()->CalcPosPoint(zoom->StartX), TopAxis()->CalcPosPoint(zoom->EndX),
           BottomAxis()->CalcPosPoint(zoom->StartX), BottomAxis()->CalcPosPoint(zoom->EndX),
           LeftAxis()->CalcPosPoint(zoom->EndY), LeftAxis()->CalcPosPoint(zoom->StartY),
           RightAxis()->CalcPosPoint(zoom->EndY), RightAxis()->CalcPosPoint(zoom->StartY));
}

void TCustomChart::ZoomPercent(double percent)
{
    double ranges[4][2];
    TChartAxis* axes[4] = {TopAxis(), BottomAxis(), LeftAxis(), RightAxis()};
    const TTeeZoomDirection direction = Zoom()->Direction();
    for (int t = 0; t < 4; ++t) {
        TChartAxis* axis = axes[t];
        const bool horizontal = axis->Horizontal();
        // Each axis is read so that a is its low end. Horizontal axes go start to end; vertical
        // ones end to start.
        double a = axis->CalcPosPoint(horizontal ? axis->StartPixel() : axis->EndPixel());
        double b = axis->CalcPosPoint(horizontal ? axis->EndPixel() : axis->StartPixel());
        const bool covered = horizontal ? direction != tzdVertical : direction != tzdHorizontal;
        // From 150 % on the formula would turn the range inside out.
        if (covered && percent < 150) {
            // For example, 110 % takes 10 % off each end, so 0..100 becomes 10..90. 90 % widens it
            // to −10..110. Axes outside the zoom direction keep their range.
            const double d = (b - a) * (percent - 100) * 0.01;
            a += d;
            b -= d;
        } else if (!covered || percent >= 150) {
            a = axis->Minimum();
            b = axis->Maximum();
        }
        ranges[t][0] = a;
        ranges[t][1] = b;
    }
    DoZoom(ranges[0][0], ranges[0][1], ranges[1][0], ranges[1][1], ranges[2][0], ranges[2][1], ranges[3][0],
           ranges[3][1]);
    Invalidate();
}

void TCustomChart::UndoZoom()
{
    // Saved scales are restored only once, and the flag then allows a new save.
    if (!noSavedScales_) {
        RestoreScales(savedScales_);
        noSavedScales_ = true;
    }
    inherited::UndoZoom();
}

AnsiString TCustomChart::AxisTitleOrName(TChartAxis* axis)
{
    // A visible title caption wins. Otherwise a stock name for the axis's kind and side is
    // returned.
    AnsiString result = axis->Title()->Caption();
    if (!result.empty()) {
        return result;
    }
    TCustomAxisPanel* chart = axis->ParentChart();
    if (chart != nullptr && axis == chart->DepthAxis()) {
        return TeeMsg_DepthAxis;
    }
    if (chart != nullptr && axis == chart->DepthTopAxis()) {
        return TeeMsg_DepthTopAxis;
    }
    if (axis->Horizontal()) {
        return axis->OtherSide() ? TeeMsg_TopAxis : TeeMsg_BottomAxis;
    }
    return axis->OtherSide() ? TeeMsg_RightAxis : TeeMsg_LeftAxis;
}

TChartClickedPart TCustomChart::CalcNeedClickedPart(const TPoint& point, bool onlyWithEvents)
{
    TChartClickedPart part;
    const int x = point.x;
    const int y = point.y;
    TChartLegend* legend = legend_.get();
    // Hit order: a custom legend, series from last to first with their marks, axes and axis
    // titles, an automatic legend, the four titles, then the chart rectangle when any series is
    // active.
    if (legend->Visible() && legend->CustomPosition()) {
        const int index = legend->Clicked(x, y);
        if (index != -1) {
            part.Part = cpLegend;
            part.PointIndex = index;
            return part;
        }
    }
    for (int t = SeriesCount() - 1; t >= 0; --t) {
        TChartSeries* series = Series(t);
        // With onlyWithEvents, series without click handlers are passed over.
        if (!series->Active() || (onlyWithEvents && !series->RaiseClicked() && !OnClickSeries)) {
            continue;
        }
        const int index = series->Clicked(x, y);
        if (index != -1) {
            part = {cpSeries, index, series, nullptr};
            return part;
        }
        if (series->Marks()->Visible()) {
            const int mark = series->Marks()->Clicked(x, y);
            if (mark != -1) {
                part = {cpSeriesMarks, mark, series, nullptr};
                return part;
            }
        }
    }
    for (int t = 0; t < AxesList().Count(); ++t) {
        TChartAxis* axis = AxesList().Get(t);
        if (axis->Clicked(x, y)) {
            part = {cpAxis, -1, nullptr, axis};
            return part;
        }
        if (axis->Title()->Visible() && axis->Title()->Clicked(x, y)) {
            part = {cpAxisTitle, -1, nullptr, axis};
            return part;
        }
    }
    if (legend->Visible() && !legend->CustomPosition()) {
        const int index = legend->Clicked(x, y);
        if (index != -1) {
            part.Part = cpLegend;
            part.PointIndex = index;
            return part;
        }
    }
    if (title_->Clicked(x, y)) {
        part.Part = cpTitle;
    } else if (subTitle_->Clicked(x, y)) {
        part.Part = cpSubTitle;
    } else if (foot_->Clicked(x, y)) {
        part.Part = cpFoot;
    } else if (subFoot_->Clicked(x, y)) {
        part.Part = cpSubFoot;
    } else if (PtInRect(&ChartArea, point) && CountActiveSeries() > 0) {
        part.Part = cpChartRect;
    }
    return part;
}

void TCustomChart::BroadcastMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    for (int t = 0; t < Tools().Count(); ++t) {
        TTeeCustomTool* tool = Tools().Items(t);
        if (tool->Active()) {
            tool->ChartMouseEvent(event, button, shift, x, y);
            // A tool that sets MouseCancelled stops the remaining tools from seeing the event.
            if (MouseCancelled) {
                break;
            }
        }
    }
}

void TCustomChart::BroadcastWheelEvent(TWheelMouseEvent event, int delta, int x, int y)
{
    // A flag left over from a cancelled press must not silence the wheel.
    MouseCancelled = false;
    for (int t = 0; t < Tools().Count(); ++t) {
        TTeeCustomTool* tool = Tools().Items(t);
        if (tool->Active()) {
            tool->WheelMouseEvent(event, delta, x, y);
            if (MouseCancelled) {
                break;
            }
        }
    }
}

// MouseCancelled is set before the handler runs, so a handler counts as handling the press unless
// it clears the flag.
template <class F>
bool TCustomChart::CallHandled(F&& event)
{
    MouseCancelled = true;
    event();
    return MouseCancelled;
}

void TCustomChart::ZoomRectangle()
{
    // Without a window there is nothing on the screen to draw the band on.
    if (HandleAllocated()) {
        DrawZoomRectangle();
    }
}

bool TCustomChart::StartZoomOrScroll(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!ActiveSeriesUseAxis()) {
        return false;
    }
    bool started = false;
    TTeeZoom* zoom = Zoom();
    // Zoom starts when the button matches and every required shift key is held. A vertical zoom
    // pins x to the area's left edge, and a horizontal one pins y to its top. Panning is checked
    // separately, so one press can start both.
    if (zoom->Allow() && button == zoom->MouseButton() && (zoom->KeyShift() - shift).Empty()) {
        if (zoom->Direction() == tzdVertical) {
            x = ChartArea.left;
        }
        if (zoom->Direction() == tzdHorizontal) {
            y = ChartArea.top;
        }
        zoom->Activate(x, y);
        if (zoom->Direction() == tzdVertical) {
            zoom->EndX = ChartArea.right;
        }
        if (zoom->Direction() == tzdHorizontal) {
            zoom->EndY = ChartArea.bottom;
        }
        ZoomRectangle();
        started = true;
    }
    if (AllowPanning() != pmNone && button == scrollMouseButton_ && (TeeScrollKeyShift - shift).Empty()) {
        PanningState()->Activate(x, y);
        started = true;
    }
    return started;
}

void TCustomChart::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::MouseDown(button, shift, x, y);
    // Tools and click handlers are skipped when the base class cancelled the press or a zoom or
    // pan is under way.
    if (MouseCancelled || Zoom()->Active || PanningState()->Active) {
        return;
    }
    BroadcastMouseEvent(cmeDown, button, shift, x, y);
    if (MouseCancelled) {
        return;
    }
    const TChartClickedPart part = CalcNeedClickedPart(TPoint{x, y}, true);
    bool handled = false;
    bool backgroundCalled = false;
    switch (part.Part) {
    case cpLegend:
        handled = legend_->DoMouseDown(x, y, part.PointIndex);
        // An OnClickLegend handler's result overrides the legend's own.
        if (OnClickLegend) {
            handled = CallHandled([&] { OnClickLegend(this, button, shift, x, y); });
        }
        break;
    case cpAxis:
        if (OnClickAxis) {
            handled = CallHandled([&] { OnClickAxis(this, part.AAxis, button, shift, x, y); });
        }
        if (!handled) {
            handled = StartZoomOrScroll(button, shift, x, y);
        }
        break;
    case cpSeries: {
        TChartSeries* series = part.ASeries;
        const bool dbl = shift.Contains(ssDouble);
        // A double click goes only to OnDblClick, and a single click only to OnClick.
        if (dbl && series->OnDblClick) {
            handled = CallHandled([&] { series->OnDblClick(series, part.PointIndex, button, shift, x, y); });
        } else if (!dbl && series->OnClick) {
            handled = CallHandled([&] { series->OnClick(series, part.PointIndex, button, shift, x, y); });
        }
        if (OnClickSeries) {
            handled = CallHandled([&] { OnClickSeries(this, series, part.PointIndex, button, shift, x, y); });
        }
        if (!handled) {
            handled = StartZoomOrScroll(button, shift, x, y);
        }
        break;
    }
    case cpTitle:
    case cpFoot:
    case cpSubTitle:
    case cpSubFoot: {
        TChartTitle* title = part.Part == cpTitle      ? title_.get()
                             : part.Part == cpSubTitle ? subTitle_.get()
                             : part.Part == cpFoot     ? static_cast<TChartTitle*>(foot_.get())
                                                       : static_cast<TChartTitle*>(subFoot_.get());
        if (OnClickTitle) {
            handled = CallHandled([&] { OnClickTitle(this, title, button, shift, x, y); });
        }
        if (!handled) {
            handled = StartZoomOrScroll(button, shift, x, y);
        }
        break;
    }
    case cpChartRect:
        if (OnClickBackground) {
            backgroundCalled = true;
            handled = CallHandled([&] { OnClickBackground(this, button, shift, x, y); });
        }
        if (!handled) {
            handled = StartZoomOrScroll(button, shift, x, y);
        }
        break;
    default: break;
    }
    // OnClickBackground is called at most once per press.
    if (!handled && !backgroundCalled && OnClickBackground) {
        OnClickBackground(this, button, shift, x, y);
    }
    // The flag is cleared for the next press.
    MouseCancelled = false;
}

void TCustomChart::PanAxes(bool horizontal, int from, int to)
{
    for (int t = 0; t < AxesList().Count(); ++t) {
        TChartAxis* axis = AxesList().Get(t);
        if (axis->Horizontal() != horizontal || axis->IsDepthAxis()) {
            continue;
        }
        double minimum = axis->Minimum();
        double maximum = axis->Maximum();
        // The pan is the value distance between the two pixels. Dragging a normal horizontal axis
        // right gives a negative delta, so the data follows the cursor.
        double delta = axis->CalcPosPoint(from) - axis->CalcPosPoint(to);
        // The minimum is at the start pixel for horizontal axes that are not inverted and for
        // vertical axes that are.
        const bool minimumAtStart = axis->Horizontal() != axis->Inverted();
        const int atStart = minimumAtStart ? axis->MinimumOffset() : axis->MaximumOffset();
        const int atEnd = minimumAtStart ? axis->MaximumOffset() : axis->MinimumOffset();
        if (axis->Automatic() || axis->AutomaticMinimum() || axis->AutomaticMaximum()) {
            // An axis that follows its data shows more than their range (the
            // bars' margins, rounding): the pan starts from what it shows,
            // less what the pixel offsets add, so the first move does not jump.
            minimum = axis->CalcPosPoint(axis->StartPixel() + atStart);
            maximum = axis->CalcPosPoint(axis->EndPixel() - atEnd);
            if (minimum > maximum) {
                std::swap(minimum, maximum);
            }
        }
        if (axis->RangeIsZero() && axis->AxisSizePixels() > 0) {
            // One value (a single point) shows at the axis' centre and gives
            // no value to a pixel: one unit around it keeps the point where
            // it is, and the move is measured in that unit. The scale stays
            // one value until the chart is drawn again: later moves measure
            // by the range already set.
            if (maximum == minimum) {
                minimum -= 0.5;
                maximum += 0.5;
            }
            // For example, a single value 5 becomes 4.5..5.5. With 200 pixels, a 20-pixel move
            // shifts the range by 0.1.
            const int pixels = std::max(axis->AxisSizePixels() - atStart - atEnd, 1);
            const int towardsStart = axis->Inverted() ? to - from : from - to;
            delta = (horizontal ? towardsStart : -towardsStart) * (maximum - minimum) / pixels;
        }
        minimum += delta;
        maximum += delta;
        bool allow = true;
        if (OnAllowScroll) {
            // The handler may adjust the range or veto it.
            OnAllowScroll(axis, minimum, maximum, allow);
        }
        if (allow) {
            axis->SetMinMax(minimum, maximum);
        }
    }
}

void TCustomChart::MouseMove(TShiftState shift, int x, int y)
{
    inherited::MouseMove(shift, x, y);
    // At design time tools are not told of moves.
    if (!ComponentState().Contains(csDesigning)) {
        BroadcastMouseEvent(cmeMove, mbLeft, shift, x, y);
    }
    if (MouseCancelled) {
        return;
    }
    TTeeZoom* zoom = Zoom();
    TZoomPanning* panning = PanningState();
    if (zoom->Active) {
        if (zoom->Direction() == tzdVertical) {
            x = ChartArea.right;
        }
        if (zoom->Direction() == tzdHorizontal) {
            y = ChartArea.bottom;
        }
        // The band is drawn once at the old end to take it off, then once at the new end.
        if (x != zoom->EndX || y != zoom->EndY) {
            ZoomRectangle();
            zoom->EndX = x;
            zoom->EndY = y;
            ZoomRectangle();
        }
    } else if (panning->Active) {
        // Leaving the chart area ends panning.
        if (!PtInRect(&ChartArea, TPoint{x, y})) {
            panning->Active = false;
            return;
        }
        if (x != panning->EndX || y != panning->EndY) {
            // The pre-pan scales are saved once, for UndoZoom.
            if (noSavedScales_) {
                SaveScales(savedScales_);
                noSavedScales_ = false;
            }
            const TPanningMode mode = AllowPanning();
            if ((mode == pmBoth || mode == pmHorizontal) && x != panning->EndX) {
                PanAxes(true, panning->EndX, x);
            }
            if ((mode == pmBoth || mode == pmVertical) && y != panning->EndY) {
                PanAxes(false, panning->EndY, y);
            }
            panning->EndX = x;
            panning->EndY = y;
        }
    } else {
        bool overSeries = false;
        for (int t = SeriesCount() - 1; t >= 0; --t) {
            if (Series(t)->Active()) {
                // Every active series gets CheckMouse, because the call comes before the ||.
                overSeries = Series(t)->CheckMouse(x, y) || overSeries;
            }
        }
        if (!overSeries) {
            SetCursor(ChartCursor());
        }
    }
}

void TCustomChart::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::MouseUp(button, shift, x, y);
    TTeeZoom* zoom = Zoom();
    // Releasing the zoom button removes the band and restores the pen mode. The ends the direction
    // ignores stay where they were.
    if (zoom->Active && button == zoom->MouseButton()) {
        zoom->Active = false;
        ZoomRectangle();
        Canvas()->Pen()->SetMode(pmCopy);
        if (zoom->Direction() != tzdVertical) {
            zoom->EndX = x;
        }
        if (zoom->Direction() != tzdHorizontal) {
            zoom->EndY = y;
        }
        const int minimum = zoom->MinimumPixels();
        // A band must exceed MinimumPixels in each direction it covers. For example, with 16, a
        // 10-pixel drag does nothing.
        const bool wide = zoom->Direction() == tzdVertical || std::abs(zoom->EndX - zoom->StartX) > minimum;
        const bool tall = zoom->Direction() == tzdHorizontal || std::abs(zoom->EndY - zoom->StartY) > minimum;
        if (wide && tall) {
            // Unless UpLeftZooms is set, dragging backwards undoes the zoom instead of zooming.
            if (zoom->UpLeftZooms()) {
                CalcZoomPoints();
            } else {
                const bool forward =
                    zoom->Direction() == tzdVertical ? zoom->EndY > zoom->StartY : zoom->EndX > zoom->StartX;
                if (forward) {
                    CalcZoomPoints();
                } else {
                    UndoZoom();
                }
            }
            Invalidate();
        }
    }
    // Any button release ends panning.
    PanningState()->Active = false;
    BroadcastMouseEvent(cmeUp, button, shift, x, y);
}

bool TCustomChart::CanWheelScroll() const
{
    // The wheel scrolls only when vertical panning is allowed.
    return TeeUseMouseWheel && (AllowPanning() == pmVertical || AllowPanning() == pmBoth);
}

void TCustomChart::ScrollVerticalAxes(bool up)
{
    for (int t = 0; t < AxesList().Count(); ++t) {
        TChartAxis* axis = AxesList().Get(t);
        if (axis->Horizontal() || axis->IsDepthAxis()) {
            continue;
        }
        // One notch moves 3 % of the range; for example, 0..100 moves by 3.
        double delta = (axis->Maximum() - axis->Minimum()) * 3 * 0.01;
        if (!up) {
            delta = -delta;
        }
        double minimum = axis->Minimum() + delta;
        double maximum = axis->Maximum() + delta;
        bool allow = true;
        if (OnAllowScroll) {
            OnAllowScroll(axis, minimum, maximum, allow);
        }
        if (allow) {
            axis->Scroll(delta, false);
        }
    }
}

bool TCustomChart::DoMouseWheelDown(TShiftState shift, POINT mousePos)
{
    const bool handled = inherited::DoMouseWheelDown(shift, mousePos);
    const bool scrolls = CanWheelScroll();
    if (scrolls) {
        ScrollVerticalAxes(true);
    }
    const TPoint p = GetCursorPos();
    // Tools get the cursor's current position rather than mousePos.
    BroadcastWheelEvent(wmeDown, 0, p.x, p.y);
    // A chart that scrolled took the wheel: it goes no further.
    return handled || scrolls;
}

bool TCustomChart::DoMouseWheelUp(TShiftState shift, POINT mousePos)
{
    const bool handled = inherited::DoMouseWheelUp(shift, mousePos);
    const bool scrolls = CanWheelScroll();
    if (scrolls) {
        ScrollVerticalAxes(false);
    }
    const TPoint p = GetCursorPos();
    BroadcastWheelEvent(wmeUp, 0, p.x, p.y);
    // A chart that scrolled took the wheel: it goes no further.
    return handled || scrolls;
}

bool TCustomChart::DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos)
{
    const bool handled = inherited::DoMouseWheel(shift, wheelDelta, mousePos);
    const TPoint p = GetCursorPos();
    BroadcastWheelEvent(wmeMove, wheelDelta, p.x, p.y);
    return handled;
}

// ===== 9. Type registries and series utilities, the unit's start-up ================

TClass TeePageNumToolClass = nullptr;
TClass TeeAntiAliasCanvas = nullptr;

namespace {

// The registries are created on first use and freed at unit shutdown.
std::unique_ptr<TTeeSeriesTypes> gSeriesTypes;
std::unique_ptr<TTeeToolTypes> gToolTypes;
// Counts ChartUnitInit calls, so only the first initialises and only the last shutdown tears down.
int gChartUnitUsers = 0;

}  // namespace

TTeeSeriesTypes& TeeSeriesTypes()
{
    if (!gSeriesTypes) {
        gSeriesTypes = std::make_unique<TTeeSeriesTypes>();
    }
    return *gSeriesTypes;
}

TTeeToolTypes& TeeToolTypes()
{
    if (!gToolTypes) {
        gToolTypes = std::make_unique<TTeeToolTypes>();
    }
    return *gToolTypes;
}

TTeeSeriesType* TTeeSeriesTypes::Find(TClass seriesClass) const
{
    for (const auto& type : items_) {
        // Only plain series entries match; entries that carry a function are skipped.
        if (type->SeriesClass == seriesClass && type->FunctionClass == nullptr) {
            return type.get();
        }
    }
    return nullptr;
}

TTeeSeriesType* TTeeSeriesTypes::Add(std::unique_ptr<TTeeSeriesType> type)
{
    items_.push_back(std::move(type));
    return items_.back().get();
}

int TTeeToolTypes::IndexOf(TClass toolClass) const
{
    const auto it = std::find(items_.begin(), items_.end(), toolClass);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TTeeToolTypes::Remove(TClass toolClass)
{
    std::erase(items_, toolClass);
}

TTeeSeriesType* RegisterTeeSeriesFunction(TClass seriesClass, TClass functionClass, const AnsiString* description,
                                          const AnsiString* galleryPage, int numGallery, int subIndex)
{
    if (seriesClass != nullptr) {
        RegisterClass(seriesClass);
    }
    if (functionClass != nullptr) {
        RegisterClass(functionClass);
    }
    TTeeSeriesTypes& types = TeeSeriesTypes();
    // Subindex 0 returns an existing entry for the same class pair instead of adding a duplicate.
    // Other subindexes are always added.
    if (subIndex == 0) {
        for (int t = 0; t < types.Count(); ++t) {
            TTeeSeriesType* type = types.Get(t);
            if (type->SeriesClass == seriesClass && type->FunctionClass == functionClass) {
                return type;
            }
        }
    }
    auto type = std::make_unique<TTeeSeriesType>();
    type->SeriesClass = seriesClass;
    type->FunctionClass = functionClass;
    type->Description = description;
    type->GalleryPage = galleryPage;
    type->NumGallery = numGallery;
    type->SubIndex = subIndex;
    return types.Add(std::move(type));
}

TTeeSeriesType* RegisterTeeSeries(TClass seriesClass, const AnsiString* description, const AnsiString* galleryPage,
                                  int numGallery)
{
    return RegisterTeeSeriesFunction(seriesClass, nullptr, description, galleryPage, numGallery, 0);
}

TTeeSeriesType* RegisterTeeSeries(TClass seriesClass, const AnsiString* description)
{
    // The short form files the series on the standard gallery page with gallery number 2.
    return RegisterTeeSeries(seriesClass, description, &TeeMsg_GalleryStandard, 2);
}

TTeeSeriesType* RegisterTeeFunction(TClass functionClass, const AnsiString* description, const AnsiString* galleryPage,
                                    int numGallery)
{
    return RegisterTeeSeriesFunction(nullptr, functionClass, description, galleryPage, numGallery, 0);
}

TTeeSeriesType* RegisterTeeBasicFunction(TClass functionClass, const AnsiString* description)
{
    return RegisterTeeFunction(functionClass, description, &TeeMsg_GalleryStandard, 2);
}

void UnRegisterTeeSeries(std::initializer_list<TClass> classes)
{
    TeeSeriesTypes().RemoveIf([&](const TTeeSeriesType& type) {
        return std::find(classes.begin(), classes.end(), type.SeriesClass) != classes.end();
    });
}

void UnRegisterTeeFunctions(std::initializer_list<TClass> classes)
{
    TeeSeriesTypes().RemoveIf([&](const TTeeSeriesType& type) {
        return std::find(classes.begin(), classes.end(), type.FunctionClass) != classes.end();
    });
}

void RegisterTeeTools(std::initializer_list<TClass> classes)
{
    for (TClass toolClass : classes) {
        // Tool classes already listed are skipped, so registering twice adds nothing.
        if (TeeToolTypes().IndexOf(toolClass) == -1) {
            RegisterClass(toolClass);
            TeeToolTypes().Add(toolClass);
        }
    }
}

void UnRegisterTeeTools(std::initializer_list<TClass> classes)
{
    for (TClass toolClass : classes) {
        TeeToolTypes().Remove(toolClass);
    }
}

AnsiString GetGallerySeriesName(TChartSeries* series)
{
    // The gallery description wins over the class name.
    if (const TTeeSeriesType* type = TeeSeriesTypes().Find(series->ClassType()); type && type->Description) {
        return *type->Description;
    }
    return series->ClassName();
}

AnsiString GetNewSeriesName(TComponent* owner)
{
    return TeeGetUniqueName(owner, "Series");
}

TTeeFunction* CreateNewTeeFunction(TChartSeries* series, TClass functionClass)
{
    TObject* created = functionClass->Create(series->Owner());
    auto* function = dynamic_cast<TTeeFunction*>(created);
    // An object of the wrong class is deleted and null is returned.
    if (function == nullptr) {
        delete created;
        return nullptr;
    }
    function->SetParentSeries(series);
    function->SetName(TeeGetUniqueName(series->Owner(), "TeeFunction"));
    return function;
}

TChartSeries* CreateNewSeries(TComponent* owner, TCustomAxisPanel* chart, TClass seriesClass, TClass functionClass)
{
    // With no owner the chart owns the new series. If any existing series belongs to the chart,
    // the new one does too, whatever owner was passed.
    if (owner == nullptr) {
        owner = chart;
    }
    if (chart != nullptr) {
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            if (chart->Series(t)->Owner() == chart) {
                owner = chart;
                break;
            }
        }
    }
    auto* series = dynamic_cast<TChartSeries*>(seriesClass->Create(owner));
    if (series == nullptr) {
        return nullptr;
    }
    series->SetName(GetNewSeriesName(owner));
    series->SetParentChart(chart);
    if (functionClass != nullptr) {
        CreateNewTeeFunction(series, functionClass);
    }
    return series;
}

TChartSeries* CloneChartSeries(TChartSeries* series)
{
    return CloneChartSeries(series, series->Owner(), series->ParentChart());
}

TChartSeries* CloneChartSeries(TChartSeries* series, TCustomAxisPanel* chart)
{
    return CloneChartSeries(series, series->Owner(), chart);
}

TChartSeries* CloneChartSeries(TChartSeries* series, TComponent* owner, TCustomAxisPanel* chart)
{
    TTeeFunction* function = series->FunctionType();
    TChartSeries* clone =
        CreateNewSeries(owner, chart, series->ClassType(), function != nullptr ? function->ClassType() : nullptr);
    if (clone != nullptr) {
        // The function is copied after the series, so its settings are not lost to the series'
        // Assign.
        clone->Assign(series);
        if (function != nullptr && clone->FunctionType() != nullptr) {
            clone->FunctionType()->Assign(function);
        }
    }
    return clone;
}

TTeeCustomTool* CloneChartTool(TTeeCustomTool* tool, TComponent* owner)
{
    auto* clone = dynamic_cast<TTeeCustomTool*>(tool->ClassType()->Create(owner));
    if (clone != nullptr) {
        clone->SetName(TeeGetUniqueName(owner, "ChartTool"));
        clone->Assign(tool);
    }
    return clone;
}

void ChangeSeriesType(TChartSeries*& series, TClass seriesClass)
{
    // The caller's pointer is changed to the new series. AssignSeries deletes the old one.
    if (series->ClassType() == seriesClass) {
        return;
    }
    TChartSeries* created = CreateNewSeries(series->Owner(), series->ParentChart(), seriesClass);
    if (created != nullptr) {
        AssignSeries(series, created);
        series = created;
    }
}

void ChangeAllSeriesType(TCustomAxisPanel* chart, TClass seriesClass)
{
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        TChartSeries* series = chart->Series(t);
        // AssignSeries swaps the new series into the old one's list position, so t keeps visiting
        // the same positions.
        ChangeSeriesType(series, seriesClass);
    }
}

void AssignSeries(TChartSeries*& oldSeries, TChartSeries*& newSeries)
{
    if (oldSeries == newSeries) {
        return;
    }
    TChartSeries* old = oldSeries;
    TChartSeries* replacement = newSeries;
    replacement->Assign(old);
    // Event handlers are copied on top of Assign.
    replacement->AfterDrawValues = old->AfterDrawValues;
    replacement->BeforeDrawValues = old->BeforeDrawValues;
    replacement->OnAfterAdd = old->OnAfterAdd;
    replacement->OnBeforeAdd = old->OnBeforeAdd;
    replacement->OnClearValues = old->OnClearValues;
    replacement->OnClick = old->OnClick;
    replacement->OnDblClick = old->OnDblClick;
    replacement->OnGetMarkText = old->OnGetMarkText;
    // The name is applied only after the old series is deleted, since two components of one owner
    // cannot share a name.
    const AnsiString name = old->Name();

    // The series fed by the old one are fed by the new one.
    while (old->LinkedSeries().Count() > 0) {
        TChartSeries* fed = old->LinkedSeries().Items(0);
        old->LinkedSeries().Delete(0);
        TDataSourcesList& sources = fed->DataSources();
        const int index = sources.IndexOf(old);
        if (index >= 0) {
            sources.Put(index, replacement);
        }
        if (replacement->LinkedSeries().IndexOf(fed) < 0) {
            replacement->LinkedSeries().Add(fed);
        }
    }

    TCustomAxisPanel* chart = old->ParentChart();
    if (chart != nullptr) {
        for (int t = 0; t < chart->Tools().Count(); ++t) {
            // Tools bound to the old series are rebound.
            if (auto* tool = dynamic_cast<TTeeCustomToolSeries*>(chart->Tools().Items(t));
                tool != nullptr && tool->Series() == old) {
                tool->SetSeries(replacement);
            }
        }
        const int oldIndex = chart->SeriesList().IndexOf(old);
        const int newIndex = chart->SeriesList().IndexOf(replacement);
        if (oldIndex >= 0 && newIndex >= 0) {
            chart->ExchangeSeries(oldIndex, newIndex);
        }
    }
    delete old;
    // The caller's old pointer is cleared, and a notification follows the rename.
    oldSeries = nullptr;
    replacement->SetName(name);
    if (chart != nullptr) {
        chart->BroadcastSeriesEvent(replacement, seDataChanged);
    }
    replacement->CheckDataSource();
}

void PaintSeriesLegend(TChartSeries* series, TCanvas* canvas, const TRect& rect, TCustomChart* chart)
{
    // An unattached series is lent to the given chart, or to a temporary TChart. The chart's
    // canvas is redirected to the target canvas for the symbol and then restored, and the series
    // is detached again afterwards.
    TCustomAxisPanel* parent = series->ParentChart();
    std::unique_ptr<TChart> temporary;
    TCustomChart* target = dynamic_cast<TCustomChart*>(parent);
    if (parent == nullptr) {
        if (chart == nullptr) {
            temporary = std::make_unique<TChart>(nullptr);
            chart = temporary.get();
        }
        series->SetParentChart(chart);
        target = chart;
    }
    if (target != nullptr) {
        TCanvas3D* chartCanvas = target->Canvas();
        TCanvas* savedCanvas = chartCanvas->ReferenceCanvas();
        chartCanvas->SetCanvas(canvas);
        chartCanvas->Brush()->SetStyle(bsSolid);
        chartCanvas->Brush()->SetColor(target->Legend()->Color());
        target->Legend()->PrepareSymbolPen();
        series->DrawLegend(-1, rect);
        chartCanvas->SetCanvas(savedCanvas);
    }
    if (parent == nullptr) {
        series->SetParentChart(nullptr);
    }
}

TCursor TTeeDragObject::GetDragCursor(bool accepted, int, int)
{
    return accepted ? crTeeHand : crNoDrop;
}

void ChartUnitInit()
{
    // Counted: only the first call initialises. Procs come before the engine, and the palette
    // themes are added in a fixed order.
    if (gChartUnitUsers++ > 0) {
        return;
    }
    TeeProcsInit();
    TeEngineInit();
    RegisterClasses({TChart::StaticClass()});
    Randomize();
    (void)TeeSeriesTypes();
    (void)TeeToolTypes();
    ColorPalettes = new TColorPalettes();
    for (const AnsiString* name :
         {&TeeMsg_ThemePlimsort, &TeeMsg_ThemeExcel, &TeeMsg_ThemeVictorian, &TeeMsg_ThemePastels, &TeeMsg_ThemeSolid,
          &TeeMsg_ThemeClassic, &TeeMsg_ThemeWeb, &TeeMsg_ThemeModern, &TeeMsg_ThemeRainbow, &TeeMsg_ThemeWinXP,
          &TeeMsg_ThemeMacOS, &TeeMsg_ThemeWinVista, &TeeMsg_ThemeGrayScale, &TeeMsg_ThemeOpera, &TeeMsg_ThemeWarm,
          &TeeMsg_ThemeCool}) {
        ColorPalettes->Add(*name);
    }
}

void ChartUnitShutdown()
{
    // Surplus shutdowns at zero are ignored. The last user tears down in reverse order of
    // initialisation.
    if (gChartUnitUsers == 0 || --gChartUnitUsers > 0) {
        return;
    }
    delete ColorPalettes;
    ColorPalettes = nullptr;
    gSeriesTypes.reset();
    gToolTypes.reset();
    UnRegisterClasses({TChart::StaticClass()});
    TeEngineShutdown();
    TeeProcsShutdown();
}
