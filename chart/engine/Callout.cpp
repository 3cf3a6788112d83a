// Callouts and the marks' symbol (see Callout.h).
#include "chart/engine/Callout.h"

#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeProcs.h"

bool TeeCheckMarkArrowColor = false;

const TTypeInfo& EnumTypeInfo(TArrowHeadStyle)
{
    // Built once on the first call; the names are listed in the order of the enum's values.
    static const TTypeInfo info = MakeEnumTypeInfo("TArrowHeadStyle", {"ahNone", "ahLine", "ahSolid"});
    return info;
}

// ===== Callout ====================================================================

TCallout::TCallout(TChartSeries* series)
    : TSeriesPointer(series), arrow_(std::make_unique<TWhitePen>(TNotifyEvent::Bind<&TCallout::CanvasChanged>(this)))
{
    Change3D(false);
    SetColor(clBlack);
    KeepGradientEndColor = true;
}

TCallout::~TCallout() = default;

void TCallout::Publish(TPublisher<TCallout>& p)
{
    p.Property("Arrow", &TCallout::Arrow, &TCallout::SetArrow);
    // These defaults match the member initializers in the header, so a stream leaves out exactly
    // the values a new callout already has.
    p.Property("ArrowHead", &TCallout::ArrowHead, &TCallout::SetArrowHead).Default(ahNone);
    p.Property("ArrowHeadSize", &TCallout::ArrowHeadSize, &TCallout::SetArrowHeadSize).Default(8);
    p.Property("Distance", &TCallout::Distance, &TCallout::SetDistance).Default(0);
    p.Property("Draw3D", &TCallout::Draw3D, &TCallout::SetDraw3D).Default(false);
    p.Property("Visible", &TCallout::Visible, &TCallout::SetVisible).Default(true);
}

void TCallout::Assign(TPersistent* source)
{
    // Only a callout source gives its own fields. Any other source goes only to the inherited
    // Assign, which runs in both cases.
    if (auto* callout = dynamic_cast<TCallout*>(source)) {
        distance_ = callout->distance_;
        arrow_->Assign(callout->arrow_.get());
        arrowHead_ = callout->arrowHead_;
        arrowHeadSize_ = callout->arrowHeadSize_;
    }
    inherited::Assign(source);
}

void TCallout::Draw(TColor color, TPoint p1, TPoint p2, TPoint p3, int z, bool elbow)
{
    TCustomTeePanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    // Limited to the largest pixel: a stored mark position may hold anything.
    const TRect& bounds = chart->PanelBounds();
    // The sum is taken in 64 bits so that a large stored coordinate plus the panel offset cannot
    // overflow int before TeeClampPixel limits it.
    for (TPoint* p : {&p1, &p2, &p3}) {
        p->x = TeeClampPixel(std::int64_t{p->x} + bounds.left);
        p->y = TeeClampPixel(std::int64_t{p->y} + bounds.top);
    }
    const bool is3D = chart->View3D();
    // The line depends only on the arrow pen's visibility. The figure at p1 is decided separately
    // below, so either one can be shown without the other.
    if (arrow_->Visible()) {
        Prepare();
        canvas->Brush()->SetStyle(bsClear);
        const TColor chartColor = chart->Color();
        // The contrasting colour is black, unless the chart itself is black, in which case it is
        // white.
        if (TeeCheckMarkArrowColor && (arrow_->Color() == color || arrow_->Color() == chartColor)) {
            canvas->AssignVisiblePenColor(arrow_.get(), chartColor != clBlack ? clBlack : clWhite);
        } else {
            canvas->AssignVisiblePen(arrow_.get());
        }
        // With a head, one arrow is drawn between p3 and p1, so p2 and elbow are ignored.
        // ArrowHeadSize is passed for both head dimensions.
        if (arrowHead_ == ahLine || arrowHead_ == ahSolid) {
            canvas->Arrow(arrowHead_ == ahSolid, p3, p1, arrowHeadSize_, arrowHeadSize_, z);
        } else if (is3D) {
            if (elbow) {
                canvas->LineWithZ(p1, p2, z);
                canvas->LineWithZ(p2, p3, z);
            } else {
                canvas->LineWithZ(p1, p3, z);
            }
        } else if (elbow) {
            canvas->Line(p1, p2);
            canvas->Line(p2, p3);
        } else {
            canvas->Line(p1, p3);
        }
    }
    // The pointer figure needs both no arrow head and the callout's own Visible flag.
    if (arrowHead_ == ahNone && Visible()) {
        Prepare();
        TPoint at = p1;
        if (is3D) {
            // In 3D, the figure is placed where p1 projects at depth z, so it meets the end of the
            // line drawn with LineWithZ.
            at = canvas->Calculate3DPosition(p1, z);
        }
        DrawPointer(canvas, false, at.x, at.y, HorizSize(), VertSize(), Color(), Style());
    }
}

// ===== Marks callout ==============================================================

TMarksCallout::TMarksCallout(TChartSeries* series) : TCallout(series)
{
    // Hidden at start, which matches the Default(false) that Publish gives this class's Visible.
    SetVisible(false);
    Arrow()->SetColor(clWhite);
}

void TMarksCallout::Publish(TPublisher<TMarksCallout>& p)
{
    // Length is compared with DefaultLength rather than a fixed number, so a series kind that
    // changes DefaultLength also changes which value a stream leaves out.
    p.Property("Length", &TMarksCallout::Length, &TMarksCallout::SetLength).Stored([](TMarksCallout* c) {
        return c->Length() != c->DefaultLength;
    });
    p.Property("Visible", &TMarksCallout::Visible, &TMarksCallout::SetVisible).Default(false);
}

void TMarksCallout::Assign(TPersistent* source)
{
    if (auto* callout = dynamic_cast<TMarksCallout*>(source)) {
        // Only length_ is copied here; everything else comes from TCallout::Assign.
        length_ = callout->length_;
    }
    inherited::Assign(source);
}

void TMarksCallout::ApplyArrowLength(TSeriesMarkPosition& position) const
{
    // Screen y grows downward, so subtracting moves a point up. Example with Distance 4 and Length
    // 8: ArrowStart rises 4, and ArrowEnd and LeftTop rise 12, leaving an 8 pixel line.
    position.ArrowStart.y -= Distance();
    const int up = length_ + Distance();
    position.ArrowEnd.y -= up;
    position.LeftTop.y -= up;
}

// ===== Marks symbol ===============================================================

TSeriesMarksSymbol::TSeriesMarksSymbol(TCustomTeePanel* chart) : TTeeCustomShape(chart)
{
    // Hidden at start, matching the Default(false) in Publish.
    SetVisible(false);
    InitShadow(Shadow());
}

void TSeriesMarksSymbol::InitShadow(TTeeShadow* shadow)
{
    // Keeps the shadow's current colour and sets its size to 1.
    shadow->InitValues(shadow->Color(), 1);
}

void TSeriesMarksSymbol::Publish(TPublisher<TSeriesMarksSymbol>& p)
{
    p.Property("Shadow", &TSeriesMarksSymbol::Shadow, &TSeriesMarksSymbol::SetShadow).Stored([](TSeriesMarksSymbol* s) {
        return s->Shadow() != nullptr;
    });
    p.Property("Visible", &TSeriesMarksSymbol::Visible, &TSeriesMarksSymbol::SetVisible).Default(false);
}
