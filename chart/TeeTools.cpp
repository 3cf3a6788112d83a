#include "chart/TeeTools.h"

#include <utility>

#include "chart/Chart.h"
#include "chart/engine/Teeconst.h"

// ===== Grid band tool ===========================================================

TGridBandBrush::TGridBandBrush(const TNotifyEvent& onChange) : TChartBrush(onChange)
{
    gradient_ = std::make_unique<TTeeGradient>(onChange);
}

TGridBandBrush::~TGridBandBrush() = default;

void TGridBandBrush::Publish(TPublisher<TGridBandBrush>& p)
{
    p.Property("Gradient", &TGridBandBrush::Gradient, &TGridBandBrush::SetGradient);
    p.Property("Transparency", &TGridBandBrush::Transparency, &TGridBandBrush::SetTransparency).Default(0);
}

void TGridBandBrush::Assign(TPersistent* source)
{
    if (auto* band = dynamic_cast<TGridBandBrush*>(source)) {
        gradient_->Assign(band->gradient_.get());
        transparency_ = band->transparency_;
    }
    inherited::Assign(source);
}

void TGridBandBrush::SetTransparency(TTeeTransparency value)
{
    if (transparency_ != value) {
        transparency_ = value;
        Changed();
    }
}

TGridBandTool::TGridBandTool(TComponent* owner) : TTeeCustomToolAxis(owner)
{
    const auto changed = TNotifyEvent::Bind<&TGridBandTool::CanvasChanged>(this);
    band1_ = std::make_unique<TGridBandBrush>(changed);
    band2_ = std::make_unique<TGridBandBrush>(changed);
    band2_->SetColor(clWhite);
}

TGridBandTool::~TGridBandTool()
{
    RemoveHook();
}

void TGridBandTool::Publish(TPublisher<TGridBandTool>& p)
{
    p.Property("Band1", &TGridBandTool::Band1, &TGridBandTool::SetBand1);
    p.Property("Band2", &TGridBandTool::Band2, &TGridBandTool::SetBand2);
}

std::string TGridBandTool::ClassDescription()
{
    return TeeMsg_GridBandTool;
}

std::string TGridBandTool::ClassLongDescription()
{
    return TeeMsg_GridBandDesc;
}

void TGridBandTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TGridBandTool*>(source)) {
        band1_->Assign(tool->band1_.get());
        band2_->Assign(tool->band2_.get());
    }
    inherited::Assign(source);
}

void TGridBandTool::RemoveHook()
{
    if (Axis() != nullptr) {
        Axis()->OnDrawGrids = {};
    }
}

void TGridBandTool::SetAxis(TChartAxis* axis)
{
    RemoveHook();
    inherited::SetAxis(axis);
    if (Axis() != nullptr) {
        Axis()->OnDrawGrids = decltype(Axis()->OnDrawGrids)::Bind<&TGridBandTool::DrawGrids>(this);
    }
}

TColor TGridBandTool::BandBackColor(TGridBandBrush* band) const
{
    if (band->BackColor() == clNone) {
        if (auto* chart = dynamic_cast<TCustomChart*>(ParentChart())) {
            return chart->BackWall()->Color();
        }
    }
    return band->BackColor();
}

void TGridBandTool::DrawBand(TTeeBlend* blend, TGridBandBrush* band, int a, int b, int from, int to)
{
    if (band->Style() == bsClear) {
        return;
    }
    if (a > b) {
        std::swap(a, b);
    }
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    const bool horizontal = Axis()->Horizontal();
    const TRect r = horizontal ? TRect{a, from, b, to} : TRect{from, a, to, b + 1};
    const bool is3D = chart->View3D();
    if (band->Transparency() != 0) {
        blend->SetRectangle(is3D ? canvas->CalcRect3D(r, chart->Width3D) : r);
    }
    if (!band->Gradient()->Visible()) {
        canvas->AssignBrushColor(band, band->Color(), BandBackColor(band));
        canvas->Pen()->SetStyle(psClear);
        if (is3D) {
            canvas->RectangleWithZ(r, chart->Width3D);
        } else {
            canvas->Rectangle(TRect{r.left, r.top, r.right + 1, r.bottom});
        }
    } else if (is3D) {
        band->Gradient()->Draw(canvas, canvas->CalcRect3D(r, chart->Width3D));
    } else {
        band->Gradient()->Draw(canvas, TRect{r.left, r.top, r.right, r.bottom - 1});
    }
    if (band->Transparency() != 0) {
        blend->DoBlend(band->Transparency());
    }
}

void TGridBandTool::DrawGrids(TChartAxis* sender)
{
    const std::vector<int>& ticks = sender->TickPositions();
    if (!Active() || ticks.size() < 2 || ParentChart() == nullptr) {
        return;
    }
    if (band1_->Style() == bsClear && band2_->Style() == bsClear) {
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    std::unique_ptr<TTeeBlend> blend(canvas->BeginBlending(TRect{}, 0));
    canvas->Pen()->SetStyle(psClear);
    TGridBandBrush* band = band1_.get();
    const auto toggle = [&] { band = band == band1_.get() ? band2_.get() : band1_.get(); };
    const bool horizontal = sender->Horizontal();
    int from = BandStart;
    int to = BandEnd;
    if (from == 0 && to == 0) {
        const TRect& area = chart->ChartArea;
        from = horizontal ? area.top + 1 : area.left + 1;
        to = horizontal ? area.bottom : area.right;
    }
    const int first = ticks.front();
    const int last = ticks.back();
    if (horizontal) {
        if (sender->EndPixel() > first) {
            DrawBand(blend.get(), band, sender->EndPixel() - 1, first, from, to);
        }
    } else if (sender->StartPixel() < first) {
        DrawBand(blend.get(), band, sender->StartPixel() + 1, first, from, to);
    }
    toggle();
    if (ticks.size() >= 3) {
        for (std::size_t t = 1; t < ticks.size(); ++t) {
            DrawBand(blend.get(), band, ticks[t - 1], ticks[t], from, to);
            toggle();
        }
        if (horizontal) {
            if (last > sender->StartPixel()) {
                DrawBand(blend.get(), band, last, sender->StartPixel(), from, to);
            }
        } else if (last < sender->EndPixel()) {
            DrawBand(blend.get(), band, last, sender->EndPixel(), from, to);
        }
    }
}

// ===== The unit's start-up =========================================================

namespace {
int gToolsUsers = 0;
}  // namespace

void TeeToolsInit()
{
    if (gToolsUsers++ > 0) {
        return;
    }
    ChartUnitInit();
    RegisterTeeTools({TGridBandTool::StaticClass()});
}

void TeeToolsShutdown()
{
    if (gToolsUsers == 0 || --gToolsUsers > 0) {
        return;
    }
    UnRegisterTeeTools({TGridBandTool::StaticClass()});
    ChartUnitShutdown();
}
