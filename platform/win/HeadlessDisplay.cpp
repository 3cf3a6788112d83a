// The headless display.
#include "platform/win/HeadlessDisplay.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/win/WinInternal.h"

using win::NewDib32;

THeadlessDisplay::THeadlessDisplay(std::vector<TMonitor> monitors) : monitors_(std::move(monitors))
{
    // The same default is used in SetMonitors and ChangeMonitorsQuietly, so monitors_ is never
    // empty; ScreenshotScreen relies on that when it reads front().
    if (monitors_.empty())
        monitors_.push_back(TMonitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}});
}

THeadlessDisplay::~THeadlessDisplay()
{
    // The display owns its copies of the shape regions.
    for (auto& [h, r] : shapes_)
        DeleteObject(r);
}

void THeadlessDisplay::ShowTopLevel(HWND hwnd, const RECT& screen)
{
    // records_[hwnd] creates a record on the first call of any kind for a window, so Record
    // returns non-null after any such call.
    TWindowRecord& r = records_[hwnd];
    r.visible = true;
    r.screen = screen;
}

void THeadlessDisplay::MoveTopLevel(HWND hwnd, const RECT& screen)
{
    records_[hwnd].screen = screen;
}

void THeadlessDisplay::HideTopLevel(HWND hwnd)
{
    records_[hwnd].visible = false;
}

void THeadlessDisplay::DestroyTopLevel(HWND hwnd)
{
    // Drops the record, the owned shape copy and the stack entry. A later call for the same handle
    // starts a fresh record.
    records_.erase(hwnd);
    if (auto it = shapes_.find(hwnd); it != shapes_.end()) {
        DeleteObject(it->second);
        shapes_.erase(it);
    }
    std::erase(stack_, hwnd);
}

void THeadlessDisplay::RestackTopLevels(const std::vector<HWND>& topFirst)
{
    stack_ = topFirst;
}

void THeadlessDisplay::SetTitle(HWND hwnd, const char* windows1252)
{
    records_[hwnd].title = windows1252 != nullptr ? windows1252 : "";
}

void THeadlessDisplay::SetShape(HWND hwnd, HRGN region)
{
    TWindowRecord& r = records_[hwnd];
    // The display keeps its own copy, because the caller's region may be freed right after the
    // call (as AnimateWindow's per-frame region is). The old copy is deleted, and nullptr clears
    // both the shape and its box.
    if (auto it = shapes_.find(hwnd); it != shapes_.end()) {
        DeleteObject(it->second);
        shapes_.erase(it);
    }
    r.shaped = region != nullptr;
    r.shapeBox = RECT{};
    if (region != nullptr) {
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, region, nullptr, RGN_COPY);
        GetRgnBox(copy, &r.shapeBox);
        shapes_[hwnd] = copy;
    }
}

void THeadlessDisplay::SetOpacity(HWND hwnd, BYTE alpha)
{
    records_[hwnd].opacity = alpha;
}

void THeadlessDisplay::SetMinimized(HWND hwnd, bool minimized)
{
    records_[hwnd].minimized = minimized;
}

void THeadlessDisplay::SetMaximized(HWND hwnd, bool maximized)
{
    records_[hwnd].maximized = maximized;
}

bool THeadlessDisplay::AskMaximized(HWND hwnd, const RECT& /*maximized*/)
{
    if (!placesMaximized_)
        return false;
    // A request is counted only while the display plays a window manager that decides; otherwise
    // it returns false and leaves the request to the window system.
    ++records_[hwnd].maximizeAsks;
    return true;
}

bool THeadlessDisplay::AskMinimized(HWND hwnd)
{
    if (!asksMinimized_)
        return false;
    ++records_[hwnd].minimizeAsks;
    return true;
}

void THeadlessDisplay::SetSizeLimits(HWND hwnd, SIZE least, SIZE largest)
{
    TWindowRecord& r = records_[hwnd];
    r.least = least;
    r.largest = largest;
}

void THeadlessDisplay::SetNotificationArea(bool reachable)
{
    // Repeating the current state reports nothing. A change made before the window system starts
    // is only stored.
    if (reachable == notificationArea_)
        return;
    notificationArea_ = reachable;
    if (win::Started())
        DisplayTrayAreaChanged();
}

void THeadlessDisplay::SetMonitors(std::vector<TMonitor> monitors)
{
    if (monitors.empty())
        monitors.push_back(TMonitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}});
    monitors_ = std::move(monitors);
    if (win::Started())
        DisplayMonitorsChanged();
}

void THeadlessDisplay::ChangeMonitorsQuietly(std::vector<TMonitor> monitors)
{
    if (monitors.empty())
        monitors.push_back(TMonitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}});
    // Nothing is reported; the window system sees the change only the next time it calls Monitors,
    // which is counted.
    monitors_ = std::move(monitors);
}

void THeadlessDisplay::ShowTrayIcon(const TTrayAreaIcon& icon)
{
    const auto it = std::find_if(trayIcons_.begin(), trayIcons_.end(),
                                 [&](const TTrayAreaIcon& i) { return i.Window == icon.Window && i.Id == icon.Id; });
    // An icon is matched by window and id, and a repeated icon replaces the old one in its place,
    // keeping first-arrival order.
    if (it != trayIcons_.end())
        *it = icon;
    else
        trayIcons_.push_back(icon);
}

void THeadlessDisplay::RemoveTrayIcon(HWND window, UINT id)
{
    std::erase_if(trayIcons_, [&](const TTrayAreaIcon& i) { return i.Window == window && i.Id == id; });
}

void THeadlessDisplay::Present(HWND hwnd, const TSurfaceView&, const RECT& dirty)
{
    // The pixels are ignored; only the count and the last dirty rectangle are kept.
    TWindowRecord& r = records_[hwnd];
    ++r.presents;
    r.lastDirty = dirty;
}

void THeadlessDisplay::Wait(std::uint32_t milliseconds)
{
    // Every call is counted, even when the idle handler makes something happen and no wait
    // follows.
    ++waits_;
    if (idle_ && idle_())
        return;
    std::unique_lock<std::mutex> lock(lock_);
    // A Wake that came before this wait is kept in woken_ and ends the next wait at once, so it is
    // not lost.
    if (woken_) {
        woken_ = false;
        return;
    }
    if (milliseconds == INFINITE) {
        // On a manual clock, time moves only when a test advances it, so an endless wait could
        // never end.
        if (dynamic_cast<ManualClock*>(&CurrentClock()) != nullptr)
            throw EInvalidOperation("The message loop would wait for ever: no timer is set and no input can arrive on "
                                    "the headless display");
        wake_.wait(lock, [&] { return woken_; });
    } else {
        CurrentClock().WaitUntil(lock, wake_, milliseconds, [&] { return woken_; });
    }
    woken_ = false;
}

void THeadlessDisplay::Wake()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The flag is set under the lock, and the waiters are notified after it is released.
        woken_ = true;
    }
    wake_.notify_all();
}

HBITMAP THeadlessDisplay::Screenshot(HWND hwnd)
{
    TSurfaceView view;
    if (!DisplayPixels(hwnd, view))
        return nullptr;
    void* bits = nullptr;
    HBITMAP b = NewDib32(view.width, view.height, &bits);
    if (b == nullptr)
        return nullptr;
    // Each row is copied separately because the view's stride may exceed width * 4. For width 10
    // and stride 48, 40 bytes are copied per row into the tightly packed DIB.
    for (int y = 0; y < view.height; ++y)
        std::copy_n(view.bits + y * view.stride, static_cast<std::size_t>(view.width) * 4,
                    static_cast<std::uint8_t*>(bits) + static_cast<std::ptrdiff_t>(y) * view.width * 4);
    return b;
}

const THeadlessDisplay::TWindowRecord* THeadlessDisplay::Record(HWND hwnd) const
{
    auto it = records_.find(hwnd);
    return it == records_.end() ? nullptr : &it->second;
}

HBITMAP THeadlessDisplay::ScreenshotScreen()
{
    // Only the first monitor's bounds are drawn.
    const RECT screen = monitors_.front().bounds;
    const int width = screen.right - screen.left;
    const int height = screen.bottom - screen.top;
    void* bits = nullptr;
    HBITMAP shot = NewDib32(width, height, &bits);
    if (shot == nullptr)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_DESKTOP));
    // The stack lists the top window first, so it is walked backwards and upper windows paint over
    // lower ones.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const TWindowRecord* r = Record(*it);
        TSurfaceView view;
        if (r == nullptr || !r->visible || r->minimized || !DisplayPixels(*it, view))
            continue;
        const int x = r->screen.left - screen.left;
        const int y = r->screen.top - screen.top;
        // The clip is the window's rectangle on the screen, intersected with its shape after
        // moving the shape to screen coordinates.
        HRGN clip = CreateRectRgn(x, y, x + view.width, y + view.height);
        if (auto s = shapes_.find(*it); s != shapes_.end()) {
            HRGN shape = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(shape, s->second, nullptr, RGN_COPY);
            OffsetRgn(shape, x, y);
            CombineRgn(clip, clip, shape, RGN_AND);
            DeleteObject(shape);
        }
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
        HDC source = CreateSurfaceDC(view, POINT{}, nullptr);
        if (r->opacity == 255) {
            BitBlt(dc, x, y, view.width, view.height, source, 0, 0, SRCCOPY);
        } else {
            BLENDFUNCTION blend;
            blend.SourceConstantAlpha = r->opacity;
            AlphaBlend(dc, x, y, view.width, view.height, source, 0, 0, view.width, view.height, blend);
        }
        DeleteDC(source);
        SelectClipRgn(dc, nullptr);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return shot;
}

bool THeadlessDisplay::SaveScreenshot(HWND hwnd, const std::string& path)
{
    // The bitmap is deleted whether or not saving succeeds. The call returns false when there are
    // no pixels to take or saving fails.
    HBITMAP shot = hwnd != nullptr ? Screenshot(hwnd) : ScreenshotScreen();
    if (shot == nullptr)
        return false;
    const bool ok = SavePngFile(shot, path);
    DeleteObject(shot);
    return ok;
}
