// System colours (the fixed classic scheme), colour resolution and the
// drawing layer's start-up: the entry points published for callers that look
// the drawing extensions up by name.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/DynLib.h"

namespace {

// The scheme is one process-wide table, built on the first call. SetSysColors writes into it, so
// every later GetSysColor or ColorToRGB call sees the change.
std::array<COLORREF, SYS_COLOR_COUNT>& Scheme()
{
    static std::array<COLORREF, SYS_COLOR_COUNT> colors{
        RGB(212, 208, 200),  // COLOR_SCROLLBAR
        RGB(58, 110, 165),   // COLOR_BACKGROUND
        RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
        RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
        RGB(212, 208, 200),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
        RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
        RGB(128, 128, 128),  // COLOR_APPWORKSPACE
        RGB(10, 36, 106),    // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(212, 208, 200),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(64, 64, 64),     // COLOR_3DDKSHADOW
        RGB(212, 208, 200),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
        RGB(181, 181, 181),  // 25, unused by the system
        RGB(0, 0, 128),      // COLOR_HOTLIGHT
        RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
        RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
        RGB(10, 36, 106),    // COLOR_MENUHILIGHT
        RGB(212, 208, 200),  // COLOR_MENUBAR
    };
    return colors;
}

// Counts GdiInit calls not yet matched by GdiShutdown. Only the moves between zero and one
// register or unregister the entries.
int& InitCount()
{
    static int count = 0;
    return count;
}

}  // namespace

DWORD GetSysColor(int index)
{
    // An index outside the table gives black (0) rather than an error.
    if (index < 0 || index >= SYS_COLOR_COUNT)
        return 0;
    return Scheme()[static_cast<std::size_t>(index)];
}

namespace {

TSysColorsChangedHook& ChangedHook()
{
    static TSysColorsChangedHook hook = nullptr;
    return hook;
}

}  // namespace

void SetSysColorsChangedHook(TSysColorsChangedHook hook)
{
    ChangedHook() = hook;
}

BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors)
{
    // A negative count, or null arrays with a positive count, fails before anything is written. A
    // count of 0 with null arrays succeeds and does nothing.
    if (count < 0 || (count > 0 && (indexes == nullptr || colors == nullptr)))
        return FALSE;
    // Indexes outside the table are skipped without failing the call. The high byte is cleared, so
    // stored entries are plain RGB.
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] < SYS_COLOR_COUNT)
            Scheme()[static_cast<std::size_t>(indexes[i])] = colors[i] & 0x00FFFFFF;
    // The hook runs once after all writes, even when every index was skipped. It does not run for
    // a count of 0.
    if (count > 0 && ChangedHook() != nullptr)
        ChangedHook()();
    return TRUE;
}

COLORREF ColorToRGB(LONG color)
{
    const auto value = static_cast<DWORD>(color);
    // A value whose high byte is 0x80 names a system colour by its low byte, so 0x8000000F
    // resolves to scheme entry 15. Any other high byte is dropped, so 0x02FF0000 gives 0x00FF0000.
    if ((value & 0xFF000000u) == 0x80000000u)
        return GetSysColor(static_cast<int>(value & 0xFF));
    return value & 0x00FFFFFF;
}

double RelativeLuminance(LONG color)
{
    const COLORREF rgb = ColorToRGB(color);
    auto linear = [](unsigned channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // A COLORREF keeps red in its low byte, so red gets the 0.2126 weight and blue the 0.0722.
    // White gives 1.0 and black 0.0.
    return 0.2126 * linear(rgb & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear((rgb >> 16) & 0xFF);
}

double ContrastRatio(LONG a, LONG b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // The lighter value goes over the darker, each plus 0.05, so the argument order does not
    // matter. White against black gives 1.05 / 0.05 = 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void GdiInit()
{
    // Only the first call registers; later calls just raise the count. Each call must be matched
    // by one GdiShutdown.
    if (InitCount()++ > 0)
        return;
    RegisterBuiltinEntry("gdi32.dll", "SetDCBrushColor", reinterpret_cast<void*>(&SetDCBrushColor));
    RegisterBuiltinEntry("gdi32.dll", "SetDCPenColor", reinterpret_cast<void*>(&SetDCPenColor));
    RegisterBuiltinEntry("msimg32.dll", "AlphaBlend", reinterpret_cast<void*>(&AlphaBlend));
    RegisterBuiltinEntry("msimg32.dll", "TransparentBlt", reinterpret_cast<void*>(&TransparentBlt));
}

void GdiShutdown()
{
    // A shutdown with no matching init is ignored. The entries are removed only when the count
    // returns to zero.
    if (InitCount() == 0 || --InitCount() > 0)
        return;
    UnregisterBuiltinEntry("gdi32.dll", "SetDCBrushColor");
    UnregisterBuiltinEntry("gdi32.dll", "SetDCPenColor");
    UnregisterBuiltinEntry("msimg32.dll", "AlphaBlend");
    UnregisterBuiltinEntry("msimg32.dll", "TransparentBlt");
}
