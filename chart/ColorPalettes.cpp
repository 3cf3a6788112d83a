// The built-in palettes, their names and the theme base.
#include "chart/ColorPalettes.h"

#include <vector>

#include "chart/Chart.h"
#include "chart/engine/Teeconst.h"

// Each table's declared length is what Palette's span reports and what ApplyPalette copies, so an
// entry added here needs its bound changed here and in the matching extern declaration.
const TColor ExcelPalette[22] = {0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC,
                                 0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000,
                                 0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x00FFFF, 0xFFCC99, 0xCC99FF};
const TColor VictorianPalette[11] = {0xA1A55D, 0x3153C4, 0x0996E7, 0x4AE8F6, 0xA7A2B1, 0x84A7C9,
                                     0x51798C, 0xB7CDD8, 0x536508, 0x7BD8F7, 0x846401};
const TColor PastelsPalette[14] = {0xFFFFCC, 0xCCFFFF, 0xFFCCCC, 0xCCCC00, 0xCCCCCC, 0x999900, 0x999999,
                                   0xCCCCFF, 0x66CCFF, 0xFFCCCC, 0x9999FF, 0x99FFFF, 0xFFCC99, 0xCCFFCC};
const TColor SolidPalette[8] = {0xFF0000, 0x0000FF, 0x00FF00, 0x00CCFF, 0x404040, 0x00FFFF, 0xC000FF, 0xFFFFFF};
const TColor ClassicPalette[12] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
                                   0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080};
const TColor WebPalette[9] = {0x00A5FF, 0xCE0000, 0x00CE00, 0x40FFFF, 0xFFFF40, 0xFF40FF, 0x0040FF, 0xA58080, 0x408080};
const TColor ModernPalette[14] = {0x6699FF, 0x6666FF, 0xFFCC99, 0x669966, 0x99CCCC, 0xCC6699, 0x6666CC,
                                  0x99CCFF, 0xFF6699, 0xCCCCCC, 0xCCFF66, 0xFF9966, 0x996699, 0xFFCCCC};
const TColor RainbowPalette[25] = {0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF,
                                   0x00CBFF, 0x00F7FF, 0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063,
                                   0x38B342, 0x42A622, 0x4B9A02, 0x6A870C, 0x8A751A, 0xAA6328, 0xCB5036,
                                   0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC};
const TColor WindowsXPPalette[13] = {0xFE9B82, 0x24D1FC, 0x0DBC7C, 0x2F85FD, 0xFCFEFD, 0x214EE2, 0xD63829,
                                     0x0094B7, 0x00865A, 0x0046D2, 0xFAE5D3, 0xD8D8D8, 0x7B715F};
const TColor MacOSPalette[16] = {0xFFFFFF, 0x05F3FC, 0x0264FF, 0x0608DD, 0x8408F2, 0xA50046, 0xD40000, 0xEAAB02,
                                 0x14B71F, 0x116400, 0x052C56, 0x3A7190, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
const TColor WindowsVistaPalette[15] = {0xD21F00, 0x0102E0, 0x02661E, 0x7ECDE8, 0xACABAF, 0xD9D0A4, 0x3C3B3D, 0x31DD95,
                                        0x01009E, 0x74F7DC, 0xFDFD45, 0x748ED1, 0x91D8A0, 0x657AD5, 0xD99596};
const TColor GrayScalePalette[15] = {0xF0F0F0, 0xE0E0E0, 0xD0D0D0, 0xC0C0C0, 0xB0B0B0, 0xA0A0A0, 0x909090, 0x808080,
                                     0x707070, 0x606060, 0x505050, 0x404040, 0x303030, 0x202020, 0x101010};
const TColor OperaPalette[12] = {0xA36644, 0x359CF3, 0x144CF1, 0xA8974E, 0x6B402B, 0x637B1D,
                                 0x0E08B3, 0x5DC0F2, 0x9EB75D, 0x707070, 0x8DEAF3, 0xB4B4B4};
const TColor WarmPalette[8] = {0x8DEAF3, 0x5DC0F2, 0x359CF3, 0x1C81F5, 0x156BF3, 0x144CF1, 0x0A18E6, 0x0E08B3};
const TColor CoolPalette[8] = {0x6B402B, 0x8C543B, 0xA36644, 0xA8974E, 0x9EB75D, 0x8AA041, 0x7D922B, 0x637B1D};

TColorPalettes* ColorPalettes = nullptr;
TTeeThemeSelectorHook TeeThemeSelectorHook = nullptr;

// The span's size comes from the array's own bound, so index 4 yields 8 colours and index 12
// yields 15. Index 0, negatives and anything above 15 yield an empty span with a null data pointer
// and size 0, which ApplyPalette turns into an empty palette.
std::span<const TColor> TColorPalettes::Palette(int index)
{
    switch (index) {
    case 1: return ExcelPalette;
    case 2: return VictorianPalette;
    case 3: return PastelsPalette;
    case 4: return SolidPalette;
    case 5: return ClassicPalette;
    case 6: return WebPalette;
    case 7: return ModernPalette;
    case 8: return RainbowPalette;
    case 9: return WindowsXPPalette;
    case 10: return MacOSPalette;
    case 11: return WindowsVistaPalette;
    case 12: return GrayScalePalette;
    case 13: return OperaPalette;
    case 14: return WarmPalette;
    case 15: return CoolPalette;
    default: return {};
    }
}

// highIndex is an inclusive last index, not a count: 7 copies colors[0] through colors[7]. A
// negative value leaves the vector empty without reading colors, so a null pointer is accepted
// then. The palette is handed over before ColorPaletteChanged runs, so the notification already
// sees the new colours.
void TColorPalettes::ApplyPalette(TCustomAxisPanel* panel, const TColor* colors, int highIndex)
{
    std::vector<TColor> palette;
    if (highIndex >= 0) {
        palette.assign(colors, colors + highIndex + 1);
    }
    panel->SetColorPalette(std::move(palette));
    panel->ColorPaletteChanged();
}

void TColorPalettes::ApplyPalette(TCustomAxisPanel* panel, int index)
{
    const std::span<const TColor> table = Palette(index);
    // Size minus one turns the count into the last index: SolidPalette's 8 colours become 7, and
    // an empty span becomes -1.
    ApplyPalette(panel, table.data(), static_cast<int>(table.size()) - 1);
    // Only chart controls keep a palette index; other axis panels receive the colours alone.
    if (auto* chart = dynamic_cast<TCustomChart*>(panel)) {
        chart->InternalSetColorPaletteIndex(index);
    }
    // Invalidation comes last, after both the colours and the index are in place.
    panel->Invalidate();
}

void TColorPalettes::AddTo(TStrings* items, bool addDefault) const
{
    // With the default entry first, every palette name sits one position later in items, but its
    // object still holds its index in this list, so the object, not the position, gives the
    // palette index.
    if (addDefault) {
        items->Add(TeeMsg_ThemeDefault);
    }
    for (int t = 0; t < Count(); ++t) {
        items->AddObject(Strings(t), ObjectFromInt(t));
    }
}

void TChartTheme::Apply()
{
    // Without a chart a theme does nothing.
    if (chart_ == nullptr) {
        return;
    }
    // Standard axes are restyled before custom ones; ChangeAxis does nothing in this base class,
    // so Apply here only walks the two lists.
    for (int t = 0; t < chart_->AxesList().Count(); ++t) {
        ChangeAxis(chart_->AxesList().Get(t));
    }
    for (int t = 0; t < chart_->CustomAxes().Count(); ++t) {
        ChangeAxis(chart_->CustomAxes().Items(t));
    }
}

AnsiString TChartTheme::Description()
{
    // The base theme describes itself with the same default-theme text that AddTo puts first.
    return TeeMsg_ThemeDefault;
}
