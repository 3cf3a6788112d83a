// The chart tools. The program uses one: the grid band tool, which paints
// alternating coloured bands between the tick positions of an axis, behind
// the series, through the grid-drawing hook it installs in its axis.
#pragma once

#include <memory>

#include "chart/engine/TeEngine.h"

class TTeeBlend;

// The brush of one band: a chart brush with a gradient and a transparency.
// BackColor clNone stands for the colour of the chart's back wall.
class TGridBandBrush : public TChartBrush {
    MG_CLASS(TGridBandBrush, TChartBrush)

    TGridBandBrush() : TGridBandBrush(TNotifyEvent()) {}
    explicit TGridBandBrush(const TNotifyEvent& onChange);
    ~TGridBandBrush() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] TTeeGradient* Gradient() const { return gradient_.get(); }
    void SetGradient(TTeeGradient* value) { gradient_->Assign(value); }
    [[nodiscard]] TTeeTransparency Transparency() const { return transparency_; }
    void SetTransparency(TTeeTransparency value);

private:
    static void Publish(TPublisher<TGridBandBrush>& p);

    std::unique_ptr<TTeeGradient> gradient_;
    TTeeTransparency transparency_ = 0;
};

class TGridBandTool : public TTeeCustomToolAxis {
    MG_CLASS(TGridBandTool, TTeeCustomToolAxis)

    explicit TGridBandTool(TComponent* owner);
    // Takes the hook out of the axis, whichever tool installed it.
    ~TGridBandTool() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] static std::string ClassDescription();
    [[nodiscard]] static std::string ClassLongDescription();
    [[nodiscard]] static std::string ClassEditorClass() { return "TGridBandToolEdit"; }

    // Moves the hook from the old axis to the new one.
    void SetAxis(TChartAxis* axis) override;
    [[nodiscard]] TGridBandBrush* Band1() const { return band1_.get(); }
    void SetBand1(TGridBandBrush* value) { band1_->Assign(value); }
    [[nodiscard]] TGridBandBrush* Band2() const { return band2_.get(); }
    void SetBand2(TGridBandBrush* value) { band2_->Assign(value); }
    // The band's BackColor, clNone standing for the back wall's colour.
    [[nodiscard]] TColor BandBackColor(TGridBandBrush* band) const;
    // The axis' hook: paints the bands of this frame.
    void DrawGrids(TChartAxis* sender);

    // The extent across the axis in pixels; while both are 0 the chart
    // rectangle's. Nothing in the program sets them.
    int BandStart = 0;
    int BandEnd = 0;

private:
    static void Publish(TPublisher<TGridBandTool>& p);
    void DrawBand(TTeeBlend* blend, TGridBandBrush* band, int a, int b, int from, int to);
    void RemoveHook();

    std::unique_ptr<TGridBandBrush> band1_;
    std::unique_ptr<TGridBandBrush> band2_;
};

// The tools unit's start-up (counted): registers the tool classes with the
// chart's tool registry and the form streams.
void TeeToolsInit();
void TeeToolsShutdown();
