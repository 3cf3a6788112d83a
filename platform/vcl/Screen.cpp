// TScreen: forms, sizes, monitors and cursors.
#include "platform/vcl/Screen.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/DataModule.h"
#include "platform/vcl/Form.h"
#include "platform/win/User.h"

#include <algorithm>

// Declared extern in the header; this definition starts the program's screen pointer at nullptr.
TScreen* Screen = nullptr;

namespace {

// Fallback size for when the window system gives no monitor info or a zero screen metric. Both
// TScreenMonitor's rectangles and TScreen::Width/Height use it.
constexpr int kHeadlessWidth = 1024;
constexpr int kHeadlessHeight = 768;

}  // namespace

// ===== TScreenMonitor ============================================================

RECT TScreenMonitor::BoundsRect() const
{
    MONITORINFO info{};
    // GetMonitorInfoA reads cbSize to know which structure it fills, so the size is set before the
    // call. If the call fails, the 1024 x 768 rectangle at the origin is returned.
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(handle_, &info))
        return {0, 0, kHeadlessWidth, kHeadlessHeight};
    return info.rcMonitor;
}

RECT TScreenMonitor::WorkareaRect() const
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(handle_, &info))
        return {0, 0, kHeadlessWidth, kHeadlessHeight};
    // Same fallback as BoundsRect, but this returns the area left free by task bars.
    return info.rcWork;
}

bool TScreenMonitor::Primary() const
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A failed query counts as not primary.
    return GetMonitorInfoA(handle_, &info) && (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
}

int TScreenMonitor::Width() const
{
    // Derived from BoundsRect, so a monitor whose info cannot be read reports 1024.
    const RECT r = BoundsRect();
    return r.right - r.left;
}

int TScreenMonitor::Height() const
{
    const RECT r = BoundsRect();
    return r.bottom - r.top;
}

// ===== TScreen =============================================================

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TScreen::~TScreen()
{
    // Custom cursors stay registered with the controls' table; the screen
    // only forgets its own state.
    if (cursor_ != crDefault)
        ::SetCursor(CursorHandle(crDefault));
}

TCustomForm* TScreen::Forms(int index) const
{
    // Forms, DataModules and Monitors all raise the same EListError text with the bad index.
    if (index < 0 || index >= FormCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return forms_[static_cast<std::size_t>(index)];
}

TDataModule* TScreen::DataModules(int index) const
{
    if (index < 0 || index >= DataModuleCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return dataModules_[static_cast<std::size_t>(index)];
}

TWinControl* TScreen::ActiveControl() const
{
    return activeForm_ != nullptr ? activeForm_->ActiveControl() : nullptr;
}

void TScreen::AddForm(TCustomForm* form)
{
    forms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form)
{
    // std::erase removes every copy of the pointer. Clearing the active form goes through
    // SetActiveForm, so both change events fire.
    std::erase(forms_, form);
    if (activeForm_ == form)
        SetActiveForm(nullptr);
}

void TScreen::AddDataModule(TDataModule* module)
{
    dataModules_.push_back(module);
}

void TScreen::RemoveDataModule(TDataModule* module)
{
    std::erase(dataModules_, module);
}

void TScreen::SetActiveForm(TCustomForm* form)
{
    // Events fire only when the form really changes. A new form also means a new ActiveControl,
    // because that is read through the active form, so the control event follows.
    if (form == activeForm_)
        return;
    activeForm_ = form;
    if (OnActiveFormChange.Assigned())
        OnActiveFormChange(this);
    ActiveControlChanged();
}

void TScreen::ActiveControlChanged()
{
    if (OnActiveControlChange.Assigned())
        OnActiveControlChange(this);
}

int TScreen::Width() const
{
    const int w = GetSystemMetrics(SM_CXSCREEN);
    // A zero or negative metric falls back to the headless width; Height does the same with the
    // headless height.
    return w > 0 ? w : kHeadlessWidth;
}

int TScreen::Height() const
{
    const int h = GetSystemMetrics(SM_CYSCREEN);
    return h > 0 ? h : kHeadlessHeight;
}

RECT TScreen::DesktopRect() const
{
    // The virtual screen covers all monitors and its origin can be negative. With a 1920-wide
    // monitor left of a 1920-wide primary, x = -1920 and w = 3840, giving {-1920, 0, 1920, h}.
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (w <= 0 || h <= 0)
        return {0, 0, Width(), Height()};
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + w, y + h};
}

int TScreen::DesktopWidth() const
{
    const RECT r = DesktopRect();
    return r.right - r.left;
}

int TScreen::DesktopHeight() const
{
    const RECT r = DesktopRect();
    return r.bottom - r.top;
}

RECT TScreen::WorkAreaRect() const
{
    RECT r{};
    // A failed call, or an empty or inverted rectangle, gives the whole screen instead.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0) || r.right <= r.left || r.bottom <= r.top)
        return {0, 0, Width(), Height()};
    return r;
}

int TScreen::WorkAreaWidth() const
{
    const RECT r = WorkAreaRect();
    return r.right - r.left;
}

int TScreen::WorkAreaHeight() const
{
    const RECT r = WorkAreaRect();
    return r.bottom - r.top;
}

int TScreen::PixelsPerInch() const
{
    // Reads the vertical logical DPI of the screen DC. The DC is released only if it was obtained,
    // and 96 is answered when there is no DC or no positive value.
    HDC dc = GetDC(nullptr);
    const int ppi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc != nullptr)
        ReleaseDC(nullptr, dc);
    return ppi > 0 ? ppi : 96;
}

TScreenMonitor* TScreen::MonitorOf(HMONITOR handle) const
{
    // Monitor wrappers are cached per handle in the mutable list. The first request for a handle
    // creates one, and later requests return the same object. Each wrapper sits behind a
    // unique_ptr, so returned pointers stay valid while the vector grows, for the life of the
    // screen.
    for (const auto& m : monitors_)
        if (m->Handle() == handle)
            return m.get();
    monitors_.push_back(std::make_unique<TScreenMonitor>(handle));
    return monitors_.back().get();
}

int TScreen::MonitorCount() const
{
    // Only one monitor is reported, and Monitors accepts only index 0.
    return 1;
}

TScreenMonitor* TScreen::Monitors(int index) const
{
    if (index != 0)
        throw EListError(Format("List index out of bounds (%d)", index));
    // The monitor holding the point (0, 0), or the primary one when no monitor holds it.
    return MonitorOf(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

TScreenMonitor* TScreen::MonitorFromWindow(HWND hwnd) const
{
    return MonitorOf(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

TScreenMonitor* TScreen::MonitorFromPoint(POINT point) const
{
    return MonitorOf(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
}

void TScreen::SetCursor(TCursor value)
{
    if (value == cursor_)
        return;
    cursor_ = value;
    // Any cursor but crDefault is shown at once and holds until set back.
    if (value != crDefault) {
        ::SetCursor(CursorHandle(value));
        return;
    }
    // Back to the controls' own cursors: the window under the mouse says.
    POINT p{};
    (void)GetCursorPos(&p);
    // To go back to crDefault, the window under the mouse gets a WM_SETCURSOR as if the mouse
    // moved over its client area, so it sets its own cursor again. With no window there, the
    // system default is used.
    if (HWND hwnd = WindowFromPoint(p))
        SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    else
        ::SetCursor(CursorHandle(crDefault));
}

HCURSOR TScreen::Cursors(int index) const
{
    // Any int is cast to TCursor as it stands and handed to the controls' cursor table.
    return CursorHandle(static_cast<TCursor>(index));
}

void TScreen::SetCursors(int index, HCURSOR handle)
{
    SetCursorHandle(static_cast<TCursor>(index), handle);
}
