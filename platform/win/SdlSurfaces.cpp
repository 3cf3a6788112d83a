// The SDL display's surfaces (see SdlSurfaces.h).
#include "platform/win/SdlSurfaces.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win/WinInternal.h"
#include "platform/win/X11WindowState.h"

namespace {

// Rectangles that cover the part of `area` inside a region (`outside` is
// the rest of the window): halves of `area` in turn until each lies
// wholly inside or wholly outside, a few calls a run of the region's
// edge.
void CoverRegion(HRGN inside, HRGN outside, const RECT& area, std::vector<sdlx11::TShapeRect>& rects)
{
    if (IsRectEmpty(&area) || !RectInRegion(inside, &area))
        return;
    if (!RectInRegion(outside, &area)) {
        rects.push_back(sdlx11::TShapeRect{area.left, area.top, win::Width(area), win::Height(area)});
        return;
    }
    RECT first = area;
    RECT second = area;
    if (win::Width(area) >= win::Height(area))
        first.right = second.left = area.left + win::Width(area) / 2;
    else
        first.bottom = second.top = area.top + win::Height(area) / 2;
    CoverRegion(inside, outside, first, rects);
    CoverRegion(inside, outside, second, rects);
}

}  // namespace

void TSdlSurfaces::SetShape(HWND hwnd, HRGN region)
{
    TSdlWindow& w = windows_[hwnd];
    if (w.surface.shape != nullptr)
        DeleteObject(w.surface.shape);
    w.surface.shape = nullptr;
    if (region != nullptr) {
        w.surface.shape = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(w.surface.shape, region, nullptr, RGN_COPY);
    }
    // A minimised window's region is made for its iconic size (a skinned
    // form's frame, on its WM_SIZE), which the server never gives it: the
    // window keeps the shape of its own size, as it keeps its place, and
    // takes the region it has when it is presented again. Cut to a strip
    // meanwhile, a click on it (before a restore that comes at once
    // without a window manager, late on a busy machine) went through to
    // the root window and was lost.
    w.surface.shapePending = w.minimized;
    if (w.window != nullptr && !w.minimized)
        ApplyShape(w);
}

void TSdlSurfaces::SetOpacity(HWND hwnd, BYTE alpha)
{
    TSdlWindow& w = windows_[hwnd];
    w.surface.opacity = alpha;
    if (w.window != nullptr)
        SDL_SetWindowOpacity(w.window, static_cast<float>(alpha) / 255.0f);
}

void TSdlSurfaces::Present(HWND hwnd, const TSurfaceView& pixels, const RECT& dirty)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.window == nullptr || it->second.minimized)
        return;
    if (it->second.surface.shapePending) {
        it->second.surface.shapePending = false;
        ApplyShape(it->second);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(it->second.window);
    if (surface == nullptr)
        return;
    const RECT whole{0, 0, std::min(pixels.width, surface->w), std::min(pixels.height, surface->h)};
    // A new surface (the window changed size) has nothing of the buffer yet.
    const RECT r = win::Intersection(it->second.presentAll ? whole : dirty, whole);
    it->second.presentAll = false;
    if (IsRectEmpty(&r))
        return;
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    const std::uint8_t* src = pixels.bits + r.top * pixels.stride + r.left * 4;
    auto* dst =
        static_cast<std::uint8_t*>(surface->pixels) + r.top * surface->pitch + r.left * surface->format->BytesPerPixel;
    SDL_ConvertPixels(win::Width(r), win::Height(r), SDL_PIXELFORMAT_RGB888, src, static_cast<int>(pixels.stride),
                      surface->format->format, dst, surface->pitch);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    const SDL_Rect rect{r.left, r.top, win::Width(r), win::Height(r)};
    SDL_UpdateWindowSurfaceRects(it->second.window, &rect, 1);
}

HBITMAP TSdlSurfaces::Screenshot(HWND hwnd)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.window == nullptr)
        return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(it->second.window);
    if (surface == nullptr)
        return nullptr;
    void* bits = nullptr;
    HBITMAP shot = win::NewDib32(surface->w, surface->h, &bits);
    if (shot == nullptr)
        return nullptr;
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGB888, bits, surface->w * 4);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return shot;
}

// The window cut to its region (none: the whole window), through the
// server's shape extension rather than SDL's shaped windows, which SDL
// makes fixed in size, parks off the screen at each new size until a
// new shape comes, and cannot take a shape of a size SDL has not set
// (one from a window manager's resize).
void TSdlSurfaces::ApplyShape(const TSdlWindow& w)
{
    if (w.surface.shape == nullptr) {
        sdlx11::SetShape(w.window, nullptr);
        return;
    }
    std::vector<sdlx11::TShapeRect> rects;
    const RECT whole{0, 0, std::max(1, win::Width(w.screen)), std::max(1, win::Height(w.screen))};
    HRGN outside = CreateRectRgnIndirect(&whole);
    CombineRgn(outside, outside, w.surface.shape, RGN_DIFF);
    CoverRegion(w.surface.shape, outside, whole, rects);
    DeleteObject(outside);
    sdlx11::SetShape(w.window, &rects);
}
