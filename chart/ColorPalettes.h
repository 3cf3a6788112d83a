// The sixteen built-in colour palettes a chart can take its series colours
// from, their names, and the theme base that restyles a chart's axes.
//
// Palette 0 has no table: it stands for the engine's default palette.
#pragma once

#include <span>

#include "platform/classes/Color.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/StringList.h"

class TChartAxis;
class TCustomAxisPanel;
class TCustomChart;

// The palette tables (0x00BBGGRR), index 1 to 15 in order.
extern const TColor ExcelPalette[22];
extern const TColor VictorianPalette[11];
extern const TColor PastelsPalette[14];
extern const TColor SolidPalette[8];
extern const TColor ClassicPalette[12];
extern const TColor WebPalette[9];
extern const TColor ModernPalette[14];
extern const TColor RainbowPalette[25];
extern const TColor WindowsXPPalette[13];
extern const TColor MacOSPalette[16];
extern const TColor WindowsVistaPalette[15];
extern const TColor GrayScalePalette[15];
extern const TColor OperaPalette[12];
extern const TColor WarmPalette[8];
extern const TColor CoolPalette[8];

// The palette names in index order.
class TColorPalettes : public TStringList {
public:
    // The table of palette `index` (1 to 15); empty for any other index.
    [[nodiscard]] static std::span<const TColor> Palette(int index);
    // Copies palette `index` into the panel (an empty palette for 0 or an
    // unknown index), tells the panel, records the index on a chart (without
    // its setter) and invalidates the panel.
    static void ApplyPalette(TCustomAxisPanel* panel, int index);
    // The copying step: highIndex + 1 colours, none for -1.
    static void ApplyPalette(TCustomAxisPanel* panel, const TColor* colors, int highIndex);
    // "Default" first when asked, then every name with its index as object.
    void AddTo(TStrings* items, bool addDefault) const;
};

// Created by ChartUnitInit, freed by the last ChartUnitShutdown (Chart.h).
extern TColorPalettes* ColorPalettes;

// The base of themes that restyle a chart.
class TChartTheme : public TPersistent {
    MG_CLASS(TChartTheme, TPersistent)

    explicit TChartTheme(TCustomChart* chart = nullptr) : chart_(chart) {}

    virtual void ChangeAxis(TChartAxis*) {}
    // ChangeAxis for every axis, then every custom axis.
    virtual void Apply();
    [[nodiscard]] virtual AnsiString Description();
    [[nodiscard]] TCustomChart* Chart() const { return chart_; }

private:
    TCustomChart* chart_;
};
using TChartThemeClass = TClass;
using TTeeThemeSelectorHook = void (*)(TCustomChart* chart);
extern TTeeThemeSelectorHook TeeThemeSelectorHook;
