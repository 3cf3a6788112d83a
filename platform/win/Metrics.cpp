// System metrics, system parameters and monitors.
//
// The sizes are the classic look's (Windows 2000/XP classic theme): the
// frames, captions and scroll bars drawn by the default non-client code use
// them, so a window's client rectangle follows from its styles exactly as
// the code written for that platform expects. The screen and work areas are
// the display's. Windows may be sized larger than the screen (the maximum
// tracking size is 32767); it is the forms that keep to the work area as
// they show (TCustomForm::FitInWorkArea).
#include <algorithm>

#include "platform/gdi/Font.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace {

// Returns the display's monitors, or one 1024x768 monitor whose bounds and work area are equal
// when the window system has not started or the display reported none. Callers can therefore take
// front() without checking for an empty list. Index 0 is the primary monitor; GetMonitorInfoA
// flags handle 1 as MONITORINFOF_PRIMARY.
const std::vector<TMonitor>& Monitors()
{
    static const std::vector<TMonitor> fallback{TMonitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}}};
    if (!Started() || State().monitors.empty())
        return fallback;
    return State().monitors;
}

// Starts from the first monitor's bounds and grows them to cover every monitor. For example,
// 0,0,1024,768 and 1024,0,2048,768 give 0,0,2048,768.
RECT VirtualScreen()
{
    RECT r = Monitors().front().bounds;
    for (const TMonitor& m : Monitors())
        UnionRect(&r, &r, &m.bounds);
    return r;
}

// Handles are index plus one, so monitor 0 is handle 1. A null handle is left for
// MONITOR_DEFAULTTONULL, and GetMonitorInfoA subtracts the one again.
HMONITOR Handle(std::size_t index)
{
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1));
}

// Gives zero inside the rectangle. Right and bottom are exclusive, so a point just past them is
// one pixel away: with right 1024, x 1030 gives dx = 7.
long long DistanceSquared(const RECT& r, POINT p)
{
    const long long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    const long long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// Writes the value through the caller's pointer as type T, so an explicit T (Put<UINT>, Put<BOOL>)
// sets how many bytes are written. Returns FALSE for a null target.
template <class T>
BOOL Put(void* target, T value)
{
    if (target == nullptr)
        return FALSE;
    *static_cast<T*>(target) = value;
    return TRUE;
}

}  // namespace

RECT PrimaryWorkArea()
{
    return Monitors().front().work;
}

RECT PrimaryScreen()
{
    return Monitors().front().bounds;
}

// Gives the work area of the monitor holding the active window. It falls back to the primary work
// area when no window is active or the monitor lookup fails.
RECT ActiveWorkArea()
{
    const HWND active = GetActiveWindow();
    if (active == nullptr)
        return PrimaryWorkArea();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromWindow(active, MONITOR_DEFAULTTOPRIMARY), &info))
        return PrimaryWorkArea();
    return info.rcWork;
}

}  // namespace win

using namespace win;

// Computes the three screen rectangles on every call, so monitor changes show at once. The other
// sizes are fixed classic-look constants, and any index not handled returns 0.
int GetSystemMetrics(int index)
{
    const RECT screen = PrimaryScreen();
    const RECT work = PrimaryWorkArea();
    const RECT virt = VirtualScreen();
    switch (index) {
    case SM_CXSCREEN: return Width(screen);
    case SM_CYSCREEN: return Height(screen);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 14;
    case SM_CXFULLSCREEN: return Width(work);
    // Full-screen height is the work area less one caption (19, as SM_CYCAPTION).
    case SM_CYFULLSCREEN: return Height(work) - 19;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMAXTRACK:
    case SM_CYMAXTRACK: return 32767;
    // A maximized window overhangs by one sizing frame (4) on each side: a 1024-wide work area
    // gives 1032.
    case SM_CXMAXIMIZED: return Width(work) + 8;
    case SM_CYMAXIMIZED: return Height(work) + 8;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_XVIRTUALSCREEN: return virt.left;
    case SM_YVIRTUALSCREEN: return virt.top;
    case SM_CXVIRTUALSCREEN: return Width(virt);
    case SM_CYVIRTUALSCREEN: return Height(virt);
    case SM_CMONITORS: return static_cast<int>(Monitors().size());
    default: return 0;
    }
}

// Only the GET actions are handled, and the second and fourth arguments are ignored. Any other
// action returns FALSE without touching pv.
BOOL SystemParametersInfoA(UINT action, UINT, void* pv, UINT)
{
    switch (action) {
    case SPI_GETWORKAREA: return Put(pv, PrimaryWorkArea());
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICSA*>(pv);
        // cbSize must match exactly. Fields not set below keep whatever the caller put there.
        if (m == nullptr || m->cbSize != sizeof(NONCLIENTMETRICSA))
            return FALSE;
        m->iBorderWidth = 1;
        m->iScrollWidth = 16;
        m->iScrollHeight = 16;
        m->iCaptionWidth = 18;
        m->iCaptionHeight = 18;
        m->lfCaptionFont = NonClientFontDescription(TNonClientFont::Caption);
        m->iSmCaptionWidth = 12;
        m->iSmCaptionHeight = 14;
        m->lfSmCaptionFont = NonClientFontDescription(TNonClientFont::SmallCaption);
        m->iMenuWidth = 18;
        m->iMenuHeight = 18;
        m->lfMenuFont = NonClientFontDescription(TNonClientFont::Menu);
        m->lfStatusFont = NonClientFontDescription(TNonClientFont::Status);
        m->lfMessageFont = NonClientFontDescription(TNonClientFont::Message);
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT: return Put(pv, NonClientFontDescription(TNonClientFont::Message));
    case SPI_GETMOUSEHOVERTIME: return Put<UINT>(pv, 400);
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT: return Put<UINT>(pv, 4);
    case SPI_GETWHEELSCROLLLINES: return Put<UINT>(pv, 3);
    case SPI_GETKEYBOARDDELAY: return Put<int>(pv, 1);
    case SPI_GETKEYBOARDSPEED: return Put<DWORD>(pv, 31);
    case SPI_GETMENUSHOWDELAY: return Put<int>(pv, 400);
    case SPI_GETBORDER: return Put<int>(pv, 1);
    case SPI_GETCARETWIDTH: return Put<DWORD>(pv, 1);
    case SPI_GETBEEP:
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETHOTTRACKING: return Put<BOOL>(pv, TRUE);
    case SPI_GETSHOWSOUNDS:
    case SPI_GETSCREENREADER:
    case SPI_GETFONTSMOOTHING:
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETUIEFFECTS: return Put<BOOL>(pv, FALSE);
    default: return FALSE;
    }
}

// The first monitor containing the point wins. Otherwise MONITOR_DEFAULTTONULL gives null and
// MONITOR_DEFAULTTOPRIMARY gives handle 1.
HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const auto& monitors = Monitors();
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (PtInRect(&monitors[i].bounds, point))
            return Handle(i);
    if (flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return Handle(0);
    // Any other flag, such as MONITOR_DEFAULTTONEAREST, takes the monitor with the smallest
    // squared distance. Because the comparison is strict, a tie keeps the lower index.
    std::size_t best = 0;
    for (std::size_t i = 1; i < monitors.size(); ++i)
        if (DistanceSquared(monitors[i].bounds, point) < DistanceSquared(monitors[best].bounds, point))
            best = i;
    return Handle(best);
}

// Picks the monitor with the largest overlap area, and the strict comparison keeps the lower index
// on ties. A null rectangle gives null whatever the flags.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (rect == nullptr)
        return nullptr;
    const auto& monitors = Monitors();
    long long bestArea = 0;
    std::size_t best = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const RECT inter = Intersection(*rect, monitors[i].bounds);
        const long long area = static_cast<long long>(Width(inter)) * Height(inter);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (bestArea > 0)
        return Handle(best);
    // With no overlap, the rectangle's centre decides through MonitorFromPoint with the same
    // flags. For example, 2100,0,2200,100 goes by the point 2150,50.
    return MonitorFromPoint(POINT{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2}, flags);
}

// An unknown window gives the primary handle unless MONITOR_DEFAULTTONULL is passed.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    TWindow* w = Find(hwnd);
    if (w == nullptr)
        return flags == MONITOR_DEFAULTTONULL ? nullptr : Handle(0);
    TWindow* top = TopLevelOf(w);
    // When the top-level window is minimized, its restored rectangle decides. Otherwise the
    // window's own screen rectangle does, even for a child window.
    const RECT r = (top->style & WS_MINIMIZE) != 0 ? top->normal : ScreenRect(w);
    return MonitorFromRect(&r, flags);
}

// Accepts only handles from 1 to the monitor count, and cbSize of at least MONITORINFO. A larger
// structure gets only the base fields filled.
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info)
{
    const auto index = reinterpret_cast<std::uintptr_t>(monitor);
    const auto& monitors = Monitors();
    if (info == nullptr || info->cbSize < sizeof(MONITORINFO) || index == 0 || index > monitors.size())
        return FALSE;
    info->rcMonitor = monitors[index - 1].bounds;
    info->rcWork = monitors[index - 1].work;
    info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
