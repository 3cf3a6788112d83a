// Painting: the pixel buffers of top-level windows, what part of each window
// shows (its visible region), device contexts over them, update regions and
// WM_PAINT, WM_PRINT, scrolling, and window regions.
//
// Contents
//   1. Surfaces and visible regions
//   2. Device contexts
//   3. Invalidation and validation
//   4. The paint cycle: WM_NCPAINT, WM_ERASEBKGND, WM_PAINT
//   5. Scrolling and printing
//   6. Window regions
//
// Every top-level window owns a 32-bit buffer the size of its window; its
// child windows draw into that buffer through DCs moved to their position and
// limited to their visible region. A window's visible region is its rectangle
// cut by its region, by each ancestor's client area and region, by the
// siblings above it (and its ancestors') and, for WS_CLIPCHILDREN, by its
// children. Moving or hiding a child uncovers part of its parent, which is
// invalidated; top-level windows have buffers of their own, so moving them
// repaints nothing.
#include <algorithm>

#include "platform/win/WinInternal.h"

namespace win {

namespace {

// Largest buffer side in pixels; surfaces are clamped to 1 through 8192, so only the top-left
// 8192x8192 part of a larger window has pixels.
constexpr int kMaxSurface = 8192;

// Allocates a top-down 32-bit DIB of the clamped size and records its pixel pointer and layout in
// view; each row is 4 bytes per pixel, since 32-bit rows need no padding. The TSurface destructor
// deletes the bitmap.
std::unique_ptr<TSurface> MakeSurface(int width, int height)
{
    width = std::clamp(width, 1, kMaxSurface);
    height = std::clamp(height, 1, kMaxSurface);
    void* bits = nullptr;
    auto s = std::make_unique<TSurface>();
    s->bitmap = NewDib32(width, height, &bits);
    s->view.bits = static_cast<std::uint8_t*>(bits);
    s->view.width = width;
    s->view.height = height;
    s->view.stride = static_cast<std::ptrdiff_t>(width) * 4;
    s->view.bitsPerPixel = 32;
    return s;
}

// A 1x1 surface made on first use and kept in the state; DCs whose window is gone or is the
// desktop draw into it, so their drawing shows nowhere.
TSurface& Dummy()
{
    TWinState& s = State();
    if (!s.dummy)
        s.dummy = MakeSurface(1, 1);
    return *s.dummy;
}

// Where the window's (or its client area's) top-left lies in its top-level
// window's buffer.
POINT BufferOrigin(const TWindow* w, bool client)
{
    const TWindow* top = TopLevelOf(const_cast<TWindow*>(w));
    const POINT t = WindowOrigin(top);
    const POINT o = client ? ClientOrigin(w) : WindowOrigin(w);
    // Both origins are in the same coordinate space, so the difference is a buffer position.
    // Example: a top-level window at (100, 50) and a child client area at (130, 90) give (30, 40).
    return POINT{o.x - t.x, o.y - t.y};
}

// The window's rectangle cut by its region, at `origin`.
TRegion Shape(const TWindow* w, POINT origin)
{
    // The window region is relative to the window, so a copy is offset to origin before the
    // intersection, and w->region itself is left as it is.
    TRegion r(RECT{origin.x, origin.y, origin.x + Width(w->rect), origin.y + Height(w->rect)});
    if (w->region != nullptr) {
        TRegion g;
        CombineRgn(g.Get(), w->region, nullptr, RGN_COPY);
        g.Offset(origin.x, origin.y);
        r.Intersect(g.Get());
    }
    return r;
}

TRegion RegionCopy(HRGN h)
{
    TRegion r;
    CombineRgn(r.Get(), h, nullptr, RGN_COPY);
    return r;
}

// Works out where a DC draws: the buffer view, the origin of the DC's coordinates in that buffer,
// and the visible region, which is returned in DC coordinates. A screen DC draws on the composed
// screen surface, with its coordinates matching the desktop's. The DC's own clip is kept in DC
// coordinates, so it is moved into buffer coordinates before it is combined with the visible
// region, and the result is moved back.
void Target(const TWindowDC& d, TSurfaceView& view, POINT& origin, TRegion& visible)
{
    TWinState& s = State();
    if (d.kind == TDCKind::Screen && s.screen) {
        view = s.screen->view;
        origin = POINT{-s.desktop->rect.left, -s.desktop->rect.top};
        visible.Set(RECT{0, 0, view.width, view.height});
        visible.Offset(-origin.x, -origin.y);
        return;
    }
    TWindow* w = Find(d.hwnd);
    if (w == nullptr || w == s.desktop) {
        view = Dummy().view;
        origin = POINT{};
        visible.Clear();
        return;
    }
    TWindow* top = TopLevelOf(w);
    // Passing create as true makes the top-level buffer on the first DC for any window in that
    // tree.
    TSurface* surface = SurfaceOf(top, true);
    const bool client = d.kind != TDCKind::Window;
    origin = BufferOrigin(w, client);
    // Client DCs clip to the client area; a window DC keeps the frame.
    visible = VisibleRegion(w, client, (d.flags & DCX_CLIPCHILDREN) != 0);
    if (d.clip) {
        TRegion c(*d.clip);
        c.Offset(origin.x, origin.y);
        if (d.exclude)
            visible.Subtract(c.Get());
        else
            visible.Intersect(c.Get());
    }
    visible.Offset(-origin.x, -origin.y);
    view = surface->view;
}

// Creates the surface DC and, only on success, appends its record to State().dcs, which
// RetargetDCs, ReleaseDC and WindowFromDC search; the handle is read from dcs.back() because d has
// been moved away.
HDC RegisterDC(TWindowDC&& d)
{
    TSurfaceView view;
    POINT origin;
    TRegion visible;
    Target(d, view, origin, visible);
    d.dc = CreateSurfaceDC(view, origin, visible.Get());
    if (d.dc == nullptr)
        return nullptr;
    State().dcs.push_back(std::move(d));
    return State().dcs.back().dc;
}

// Rebuilds the screen image. The surface is reallocated when the desktop size changed, comparing
// clamped sizes because MakeSurface stores those. It is then filled with the desktop colour, and
// each shown top-level buffer is copied in, clipped to its shape, from the back of the child list
// to the front, so earlier children land on top.
void ComposeScreen()
{
    TWinState& s = State();
    const RECT desk = s.desktop->rect;
    if (!s.screen || s.screen->view.width != std::clamp(Width(desk), 1, kMaxSurface) ||
        s.screen->view.height != std::clamp(Height(desk), 1, kMaxSurface))
        s.screen = MakeSurface(Width(desk), Height(desk));
    HDC screen = CreateSurfaceDC(s.screen->view, POINT{}, nullptr);
    const RECT all{0, 0, s.screen->view.width, s.screen->view.height};
    FillRect(screen, &all, GetSysColorBrush(COLOR_DESKTOP));
    HDC mem = CreateCompatibleDC(nullptr);
    for (auto it = s.desktop->children.rbegin(); it != s.desktop->children.rend(); ++it) {
        TWindow* t = *it;
        // The masked test passes only when WS_VISIBLE is set and WS_MINIMIZE is clear.
        if ((t->style & (WS_VISIBLE | WS_MINIMIZE)) != WS_VISIBLE || !t->surface)
            continue;
        const RECT r = OffsetRectBy(ScreenRect(t), -desk.left, -desk.top);
        TRegion shape = Shape(t, POINT{r.left, r.top});
        SelectClipRgn(screen, shape.Get());
        HGDIOBJ old = SelectObject(mem, t->surface->bitmap);
        BitBlt(screen, r.left, r.top, t->surface->view.width, t->surface->view.height, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    DeleteDC(mem);
    DeleteDC(screen);
}

// What was drawn on the screen DC lands in the windows it was drawn over.
void WriteBackScreen()
{
    // Walks the top-level windows from the front of the list, which is topmost. Each window gets
    // only the part of its shape not yet covered by windows above it, and that part of the screen
    // image is copied back into its buffer and marked dirty.
    TWinState& s = State();
    if (!s.screen)
        return;
    const RECT desk = s.desktop->rect;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, s.screen->bitmap);
    TRegion above;
    for (TWindow* t : s.desktop->children) {
        if ((t->style & (WS_VISIBLE | WS_MINIMIZE)) != WS_VISIBLE || !t->surface)
            continue;
        const RECT r = OffsetRectBy(ScreenRect(t), -desk.left, -desk.top);
        TRegion shape = Shape(t, POINT{r.left, r.top});
        TRegion part(shape);
        part.Subtract(above.Get());
        above.Unite(shape.Get());
        if (part.Empty())
            continue;
        // part moves into the window's buffer coordinates, where the target DC clips to it.
        part.Offset(-r.left, -r.top);
        HDC target = CreateSurfaceDC(t->surface->view, POINT{}, part.Get());
        BitBlt(target, 0, 0, t->surface->view.width, t->surface->view.height, mem, r.left, r.top, SRCCOPY);
        DeleteDC(target);
        MarkDirty(t, part.Box());
    }
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Removes area, in the client coordinates of w, from its update region, or clears the region when
// area is null. With children, each child gets the part of area over its rectangle, shifted by the
// child's client offset, and the recursion goes on down; a null area clears the whole subtree.
void ValidateArea(TWindow* w, HRGN area, bool children)
{
    if (area == nullptr)
        w->update.Clear();
    else
        w->update.Subtract(area);
    if (!children)
        return;
    for (TWindow* c : w->children) {
        if (area == nullptr) {
            ValidateArea(c, nullptr, true);
            continue;
        }
        TRegion part = RegionCopy(area);
        part.Intersect(c->rect);
        if (part.Empty())
            continue;
        part.Offset(-c->client.left, -c->client.top);
        ValidateArea(c, part.Get(), true);
    }
}

// InvalidateInChild and InvalidateAreaSkipping call each other.
void InvalidateAreaSkipping(TWindow* w, HRGN area, bool erase, bool children, const TWindow* skip);

// Invalidates the shown child `c` (its frame and client area, and its own
// children) where `area`, in its parent's client coordinates, covers it.
void InvalidateInChild(TWindow* c, HRGN area, bool erase)
{
    // A hidden child and all of its descendants get nothing.
    if ((c->style & WS_VISIBLE) == 0)
        return;
    TRegion part(c->rect);
    part.Intersect(area);
    if (c->region != nullptr) {
        TRegion g = RegionCopy(c->region);
        g.Offset(c->rect.left, c->rect.top);
        part.Intersect(g.Get());
    }
    if (part.Empty())
        return;
    // The part over the child's frame, outside its client rectangle, only sets framePending, since
    // update regions hold client area only.
    TRegion frame(part);
    frame.Subtract(c->client);
    if (!frame.Empty())
        c->framePending = true;
    // The area passes to the child in its client coordinates, and InvalidateAreaSkipping then
    // clips it to the child's client rectangle.
    part.Offset(-c->client.left, -c->client.top);
    InvalidateAreaSkipping(c, part.Get(), erase, true, nullptr);
}

// Adds area, clipped to the client rectangle of w (the whole client when area is null), to its
// update region. It sets erasePending when asked and clears paintServed so Scan offers the window
// again. With children, the clipped area goes to every child except skip.
void InvalidateAreaSkipping(TWindow* w, HRGN area, bool erase, bool children, const TWindow* skip)
{
    const RECT clientRect{0, 0, Width(w->client), Height(w->client)};
    TRegion r(clientRect);
    if (area != nullptr)
        r.Intersect(area);
    if (!r.Empty()) {
        w->update.Unite(r.Get());
        if (erase)
            w->erasePending = true;
        w->paintServed = false;
    }
    if (!children)
        return;
    for (TWindow* c : w->children) {
        if (c != skip)
            InvalidateInChild(c, r.Get(), erase);
    }
}

// Sends WM_ERASEBKGND with a paint DC clipped to the current update region. erasePending is
// cleared only when the handler returns nonzero and the window still exists, and the update region
// stays, so WM_PAINT is still due.
void EraseNow(TWindow* w)
{
    TWindowRef ref(w);
    TWindowDC d;
    d.hwnd = w->handle;
    d.kind = TDCKind::Paint;
    d.flags = (w->style & WS_CLIPCHILDREN) != 0 ? DCX_CLIPCHILDREN : 0;
    d.clip = w->update;
    HDC dc = RegisterDC(std::move(d));
    if (dc == nullptr)
        return;
    const LRESULT erased = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (ref.Alive() && erased != 0)
        w->erasePending = false;
    ReleaseDC(w->handle, dc);
}

// The first window, parents before children and lower siblings before upper
// ones, that needs WM_PAINT; windows whose frame alone needs painting get
// WM_NCPAINT on the way.
TWindow* Scan(TWindow* w, TWindow*& frameOnly)
{
    // A hidden or minimized window hides its whole subtree from the scan.
    if ((w->style & WS_VISIBLE) == 0 || (w->style & WS_MINIMIZE) != 0)
        return nullptr;
    // paintServed stops a window whose WM_PAINT left its update region in place from being
    // returned again until a new invalidation or RDW_INTERNALPAINT clears it.
    const bool paint = (!w->update.Empty() || w->internalPaint) && !w->paintServed;
    if (paint)
        return w;
    // Only the first frame-only window met is kept; the caller sends it WM_NCPAINT and scans
    // again.
    if (w->framePending && frameOnly == nullptr)
        frameOnly = w;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (TWindow* found = Scan(*it, frameOnly))
            return found;
    return nullptr;
}

}  // namespace

HBITMAP NewDib32(int width, int height, void** bits)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = width;
    // A negative height asks for a top-down DIB, with row 0 at the lowest address, matching the
    // bits + y * stride arithmetic used on the view.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0);
}

TSurface::~TSurface()
{
    if (bitmap != nullptr)
        DeleteObject(bitmap);
}

// ===== 1. Surfaces and visible regions =====================================

TSurface* SurfaceOf(TWindow* top, bool create)
{
    if (!top->surface && create)
        top->surface = MakeSurface(Width(top->rect), Height(top->rect));
    return top->surface.get();
}

void ResizeSurface(TWindow* top)
{
    // Only an existing buffer is resized; a window without one gets its buffer at full size when a
    // DC first needs it.
    if (!top->surface)
        return;
    const int width = std::clamp(Width(top->rect), 1, kMaxSurface);
    const int height = std::clamp(Height(top->rect), 1, kMaxSurface);
    TSurface& old = *top->surface;
    if (old.view.width == width && old.view.height == height)
        return;
    // The overlapping top-left part is copied row by row, the whole new buffer is marked dirty,
    // and every DC is retargeted, because DCs still point into the old bits freed when the old
    // surface is replaced.
    auto fresh = MakeSurface(width, height);
    const int rows = std::min(height, old.view.height);
    const std::size_t bytes = static_cast<std::size_t>(std::min(width, old.view.width)) * 4;
    for (int y = 0; y < rows; ++y)
        std::copy_n(old.view.bits + y * old.view.stride, bytes, fresh->view.bits + y * fresh->view.stride);
    fresh->dirty = RECT{0, 0, width, height};
    top->surface = std::move(fresh);
    RetargetDCs();
}

// Builds the region in top-level buffer coordinates. It starts from the window or client rectangle
// cut by the window's shape. For each level up to the top-level window it intersects the parent's
// client rectangle and shape and subtracts shown, non-transparent siblings listed before the
// current window. With clipChildren it also subtracts the shown children, then clips to the buffer
// bounds.
TRegion VisibleRegion(TWindow* w, bool client, bool clipChildren)
{
    TRegion result;
    TWinState& s = State();
    // The result is empty for the desktop, for a window IsReallyVisible rejects, and for any
    // window whose top-level window is minimized.
    if (w == s.desktop || !IsReallyVisible(w))
        return result;
    TWindow* top = TopLevelOf(w);
    if ((top->style & WS_MINIMIZE) != 0)
        return result;
    const POINT wo = BufferOrigin(w, false);
    const RECT windowRect{wo.x, wo.y, wo.x + Width(w->rect), wo.y + Height(w->rect)};
    result.Set(client ? OffsetRectBy(ClientInWindow(w), wo.x, wo.y) : windowRect);
    result.Intersect(Shape(w, wo).Get());
    for (TWindow* c = w; c != top; c = c->parent) {
        TWindow* p = c->parent;
        const POINT po = BufferOrigin(p, false);
        result.Intersect(OffsetRectBy(ClientInWindow(p), po.x, po.y));
        result.Intersect(Shape(p, po).Get());
        // Siblings earlier in the parent's list lie above; a WS_EX_TRANSPARENT sibling does not
        // hide what is under it.
        for (TWindow* sibling : p->children) {
            if (sibling == c)
                break;
            if ((sibling->style & WS_VISIBLE) == 0 || (sibling->exStyle & WS_EX_TRANSPARENT) != 0)
                continue;
            result.Subtract(Shape(sibling, BufferOrigin(sibling, false)).Get());
        }
    }
    if (clipChildren) {
        for (TWindow* child : w->children)
            if ((child->style & WS_VISIBLE) != 0)
                result.Subtract(Shape(child, BufferOrigin(child, false)).Get());
    }
    if (const TSurface* surface = top->surface.get())
        result.Intersect(RECT{0, 0, surface->view.width, surface->view.height});
    else
        result.Intersect(RECT{0, 0, std::min(Width(top->rect), kMaxSurface), std::min(Height(top->rect), kMaxSurface)});
    return result;
}

// Recomputes the target, origin and visible region of every outstanding DC; ResizeSurface,
// OrphanDCs and SetWindowRgn call it after a buffer, a window's life or a region changes.
void RetargetDCs()
{
    TWinState& s = State();
    for (const TWindowDC& d : s.dcs) {
        TSurfaceView view;
        POINT origin;
        TRegion visible;
        Target(d, view, origin, visible);
        SetSurfaceDCTarget(d.dc, view, origin, visible.Get());
    }
}

void OrphanDCs(TWindow*)
{
    // A DC of a dead window has no window to find: Target gives it the dummy
    // surface and an empty visible region.
    RetargetDCs();
}

void MarkDirty(TWindow* top, const RECT& area)
{
    if (!top->surface)
        return;
    RECT& d = top->surface->dirty;
    // The dirty box is in buffer coordinates; UnionRect with an empty box yields the other box, so
    // the first mark sets it.
    UnionRect(&d, &d, &area);
}

// Hands each shown top-level buffer's dirty box, clipped to the buffer, to the display and clears
// it. A hidden or minimized window keeps its box, and with no display nothing is presented.
void PresentDirty()
{
    TWinState& s = State();
    if (!s.display)
        return;
    for (TWindow* t : s.desktop->children) {
        if (!t->surface || IsRectEmpty(&t->surface->dirty))
            continue;
        if ((t->style & (WS_VISIBLE | WS_MINIMIZE)) != WS_VISIBLE)
            continue;
        RECT dirty = Intersection(t->surface->dirty, RECT{0, 0, t->surface->view.width, t->surface->view.height});
        t->surface->dirty = RECT{};
        if (!IsRectEmpty(&dirty))
            s.display->Present(t->handle, t->surface->view, dirty);
    }
}

// ===== 3. Invalidation =====================================================

void InvalidateArea(TWindow* w, HRGN clientArea, bool erase, bool withChildren)
{
    InvalidateAreaSkipping(w, clientArea, erase, withChildren, nullptr);
}

void InvalidateWhole(TWindow* w, bool erase)
{
    InvalidateAreaSkipping(w, nullptr, erase, true, nullptr);
}

void InvalidateFrame(TWindow* w)
{
    // Only the frame is marked; the client update region is untouched, and WM_NCPAINT follows from
    // NextWindowToPaint, PaintNow or BeginPaint.
    w->framePending = true;
}

// Invalidates in the parent what the child covered at oldRect, cut by its old region. When stays
// gives the rectangle it keeps, the part still covered there, cut by its current region, is left
// out. Top-level windows have their own buffers and are skipped. Example: a child moved from
// {0,0,50,50} to {20,0,70,50}, not restacked, leaves {0,0,20,50} to the parent.
void ExposeInParent(TWindow* w, const RECT& oldRect, HRGN oldRegion, const RECT* stays, bool restacked)
{
    TWindow* p = w->parent;
    if (p == nullptr || IsTopLevel(w))
        return;
    TRegion area(oldRect);
    if (oldRegion != nullptr) {
        TRegion g = RegionCopy(oldRegion);
        g.Offset(oldRect.left, oldRect.top);
        area.Intersect(g.Get());
    }
    if (stays != nullptr) {
        TRegion kept(*stays);
        if (w->region != nullptr) {
            TRegion g = RegionCopy(w->region);
            g.Offset(stays->left, stays->top);
            kept.Intersect(g.Get());
        }
        if (restacked) {
            // Where it lay and lies still, a sibling now above it shows the
            // window's old picture until that sibling paints there again
            // (the window paints only what it shows itself).
            TRegion under(area);
            under.Intersect(kept.Get());
            under.Intersect(RECT{0, 0, Width(p->client), Height(p->client)});
            // Only siblings before the window in the list, those above it, are invalidated.
            for (TWindow* sibling : p->children) {
                if (sibling == w)
                    break;
                InvalidateInChild(sibling, under.Get(), true);
            }
        }
        area.Subtract(kept.Get());
    }
    // The window's rectangle is in its parent's client coordinates already,
    // the ones the parent's update region is kept in.
    InvalidateAreaSkipping(p, area.Get(), true, true, w);
}

// ===== 4. The paint cycle ==================================================

TWindow* NextWindowToPaint()
{
    // Returns the next window that needs WM_PAINT. Frame-only windows are sent WM_NCPAINT first
    // and the scan restarts, since a handler can change any window. SendNcPaint clears the mark,
    // so each round clears one frame unless its handler marks it again, and the guard stops after
    // 1000 rounds.
    TWinState& s = State();
    for (int guard = 0; guard < 1000; ++guard) {
        TWindow* frameOnly = nullptr;
        for (TWindow* t : s.desktop->children) {
            if (TWindow* found = Scan(t, frameOnly))
                return found;
        }
        if (frameOnly == nullptr)
            return nullptr;
        SendNcPaint(frameOnly);
    }
    return nullptr;
}

bool PaintPending()
{
    // Sends nothing; a window needing only its frame painted also counts as pending.
    for (TWindow* t : State().desktop->children) {
        TWindow* frameOnly = nullptr;
        if (Scan(t, frameOnly) != nullptr || frameOnly != nullptr)
            return true;
    }
    return false;
}

void SendNcPaint(TWindow* w)
{
    // The mark is cleared before the send, so a handler that marks the frame again leaves it set;
    // wParam 1 is the value DefaultNcPaint treats as the whole frame.
    w->framePending = false;
    Send(w, WM_NCPAINT, 1, 0);
}

// Paints at once: first the frame if pending, then WM_PAINT when paint is asked and there is an
// update region or an internal paint, otherwise WM_ERASEBKGND alone when an erase is pending. Then
// it goes through the children from the back of the list, each found again by handle. After each
// send, TWindowRef tells whether the window survived.
void PaintNow(TWindow* w, bool erase, bool paint, bool children)
{
    TWindowRef ref(w);
    if (!IsReallyVisible(w))
        return;
    if (w->framePending)
        SendNcPaint(w);
    if (!ref.Alive())
        return;
    if (paint && (!w->update.Empty() || w->internalPaint)) {
        // Served before the message, as the queue does: BeginPaint and any
        // invalidation made during the paint (a control that resizes itself
        // while painting) clear the mark again, so only a region the window
        // left unvalidated waits for the next invalidation.
        w->paintServed = true;
        Send(w, WM_PAINT, 0, 0);
    } else if (erase && w->erasePending && !w->update.Empty()) {
        EraseNow(w);
    }
    if (!ref.Alive() || !children)
        return;
    std::vector<HWND> kids;
    // Handles are collected first and each is looked up again, so a child destroyed or restacked
    // by a paint handler is skipped or still found.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        kids.push_back((*it)->handle);
    for (HWND h : kids)
        if (TWindow* c = Find(h))
            PaintNow(c, erase, paint, true);
}

}  // namespace win

using namespace win;

// ===== 2. Device contexts ==================================================

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    // A null or desktop handle gives a screen DC over a freshly composed screen image, and
    // ReleaseDC writes what was drawn back into the windows.
    TWinState& s = State();
    if (hwnd == nullptr || hwnd == s.desktop->handle) {
        ComposeScreen();
        TWindowDC d;
        d.kind = TDCKind::Screen;
        return RegisterDC(std::move(d));
    }
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return nullptr;
    TWindowDC d;
    d.hwnd = hwnd;
    d.kind = (flags & DCX_WINDOW) != 0 ? TDCKind::Window : TDCKind::Client;
    d.flags = flags;
    // Client DCs of a WS_CLIPCHILDREN window always clip children; window DCs clip them only when
    // the caller passes DCX_CLIPCHILDREN.
    if (d.kind == TDCKind::Client && (w->style & WS_CLIPCHILDREN) != 0)
        d.flags |= DCX_CLIPCHILDREN;
    const POINT origin = d.kind == TDCKind::Window ? WindowOrigin(w) : ClientOrigin(w);
    // clip is in screen coordinates and is stored relative to the DC origin; the value 1 counts as
    // no region.
    if ((flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) != 0 && clip != nullptr && clip != reinterpret_cast<HRGN>(1)) {
        TRegion c = RegionCopy(clip);
        c.Offset(-origin.x, -origin.y);
        d.clip = c;
        d.exclude = (flags & DCX_EXCLUDERGN) != 0;
    }
    // The update region is in client coordinates, so for a window DC it is shifted by the client
    // offset; with DCX_VALIDATE the window's update region is then emptied.
    if ((flags & DCX_INTERSECTUPDATE) != 0) {
        TRegion u(w->update);
        if (d.kind == TDCKind::Window) {
            const RECT c = ClientInWindow(w);
            u.Offset(c.left, c.top);
        }
        // An exclusion clip cannot be intersected with the update region, so the update region
        // replaces it and the clip becomes an intersection.
        if (d.clip && !d.exclude)
            d.clip->Intersect(u.Get());
        else
            d.clip = u;
        d.exclude = false;
        if ((flags & DCX_VALIDATE) != 0)
            w->update.Clear();
    }
    return RegisterDC(std::move(d));
}

HDC GetDC(HWND hwnd)
{
    return GetDCEx(hwnd, nullptr, 0);
}

HDC GetWindowDC(HWND hwnd)
{
    return GetDCEx(hwnd, nullptr, DCX_WINDOW);
}

// Finds the record by DC alone, ignoring the window handle. The record is moved out before it is
// erased from the list. A screen DC is then copied back into the windows, and a live window's
// visible region, computed afresh, has its box marked dirty. An unknown DC gives 0 and is not
// deleted.
int ReleaseDC(HWND, HDC dc)
{
    TWinState& s = State();
    auto it = std::find_if(s.dcs.begin(), s.dcs.end(), [&](const TWindowDC& d) { return d.dc == dc; });
    if (it == s.dcs.end())
        return 0;
    const TWindowDC d = std::move(*it);
    s.dcs.erase(it);
    if (d.kind == TDCKind::Screen) {
        WriteBackScreen();
    } else if (TWindow* w = Find(d.hwnd)) {
        TSurfaceView view;
        POINT origin;
        TRegion visible;
        Target(d, view, origin, visible);
        // visible comes back in DC coordinates; adding the origin brings it to buffer coordinates
        // for MarkDirty.
        visible.Offset(origin.x, origin.y);
        MarkDirty(TopLevelOf(w), visible.Box());
    }
    DeleteDC(dc);
    return 1;
}

HWND WindowFromDC(HDC dc)
{
    for (const TWindowDC& d : State().dcs)
        if (d.dc == dc)
            return d.kind == TDCKind::Screen ? State().desktop->handle : d.hwnd;
    return nullptr;
}

// ===== 3. Invalidation and validation ======================================

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    TWinState& s = State();
    // For null or the desktop, every top-level window is redrawn whole, with its frame and all its
    // children, under the same flags; rect and region are ignored, and handles are collected
    // before any call can change the list.
    if (hwnd == nullptr || hwnd == s.desktop->handle) {
        std::vector<HWND> all;
        for (TWindow* t : s.desktop->children)
            all.push_back(t->handle);
        for (HWND h : all)
            RedrawWindow(h, nullptr, nullptr, flags | RDW_FRAME | RDW_ALLCHILDREN);
        return TRUE;
    }
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    // region wins over rect, and with neither given the whole client area is used.
    const bool whole = rect == nullptr && region == nullptr;
    TRegion area;
    if (region != nullptr)
        area = RegionCopy(region);
    else if (rect != nullptr)
        area.Set(*rect);
    // Children follow by default only when the window lacks WS_CLIPCHILDREN; RDW_ALLCHILDREN
    // forces them in, and RDW_NOCHILDREN otherwise leaves them out.
    const bool children =
        (flags & RDW_ALLCHILDREN) != 0 || ((flags & RDW_NOCHILDREN) == 0 && (w->style & WS_CLIPCHILDREN) == 0);
    if ((flags & RDW_INVALIDATE) != 0) {
        InvalidateArea(w, whole ? nullptr : area.Get(), (flags & RDW_ERASE) != 0, children);
        if ((flags & RDW_FRAME) != 0) {
            // The area is in client coordinates, so the frame is marked when the whole window is
            // asked for or part of the area lies outside the client rectangle.
            TRegion outside(area);
            outside.Subtract(RECT{0, 0, Width(w->client), Height(w->client)});
            if (whole || !outside.Empty())
                w->framePending = true;
        }
    }
    if ((flags & RDW_INTERNALPAINT) != 0) {
        w->internalPaint = true;
        w->paintServed = false;
    }
    if ((flags & RDW_VALIDATE) != 0) {
        ValidateArea(w, whole ? nullptr : area.Get(), children);
        if ((flags & RDW_NOFRAME) != 0)
            w->framePending = false;
        if ((flags & RDW_NOERASE) != 0)
            w->erasePending = false;
        if ((flags & RDW_NOINTERNALPAINT) != 0)
            w->internalPaint = false;
    }
    // RDW_ERASENOW erases without sending WM_PAINT; both paths still send WM_NCPAINT to windows
    // whose frame is pending.
    if ((flags & RDW_UPDATENOW) != 0)
        PaintNow(w, true, true, children);
    else if ((flags & RDW_ERASENOW) != 0)
        PaintNow(w, true, false, children);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    if (region == nullptr)
        return InvalidateRect(hwnd, nullptr, erase);
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    // Validation with RDW_NOCHILDREN clears only this window's update region, never its
    // children's.
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    if (region == nullptr)
        return ValidateRect(hwnd, nullptr);
    return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    TWindowRef ref(w);
    // An erase that is asked for and pending happens first, and it can destroy the window, which
    // then gives FALSE.
    if (erase && w->erasePending && !w->update.Empty())
        EraseNow(w);
    if (!ref.Alive())
        return FALSE;
    // The box is in client coordinates; an empty update region gives FALSE and an empty box.
    const RECT box = w->update.Box();
    if (rect != nullptr)
        *rect = box;
    return IsRectEmpty(&box) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || region == nullptr)
        return RGN_ERROR;
    TWindowRef ref(w);
    if (erase && w->erasePending && !w->update.Empty())
        EraseNow(w);
    if (!ref.Alive())
        return RGN_ERROR;
    // The result is the region kind from CombineRgn.
    return CombineRgn(region, w->update.Get(), nullptr, RGN_COPY);
}

BOOL UpdateWindow(HWND hwnd)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    // Unlike a single window update, this paints the whole subtree now: frames, erases, WM_PAINT
    // and children.
    PaintNow(w, true, true, true);
    return TRUE;
}

// ===== 4. WM_PAINT =========================================================

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    // Returns null for an unknown window or a null paint. A pending frame is painted first, then
    // the update region clipped to the client is taken and emptied along with the internal paint,
    // served and erase marks, so invalidations during painting start a new update.
    TWindow* w = Check(hwnd);
    if (w == nullptr || paint == nullptr)
        return nullptr;
    TWindowRef ref(w);
    if (w->framePending)
        SendNcPaint(w);
    if (!ref.Alive())
        return nullptr;
    TRegion area(w->update);
    area.Intersect(RECT{0, 0, Width(w->client), Height(w->client)});
    w->update.Clear();
    w->internalPaint = false;
    w->paintServed = false;
    const bool erase = w->erasePending;
    w->erasePending = false;
    TWindowDC d;
    d.hwnd = hwnd;
    d.kind = TDCKind::Paint;
    d.flags = (w->style & WS_CLIPCHILDREN) != 0 ? DCX_CLIPCHILDREN : 0;
    d.clip = area;
    // The DC is clipped to the area taken; even when it fails, paint is filled, with a null hdc.
    HDC dc = RegisterDC(std::move(d));
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = area.Box();
    if (erase && dc != nullptr) {
        const LRESULT erased = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        // fErase is TRUE when the WM_ERASEBKGND handler returned 0, meaning the background is
        // still to be erased.
        paint->fErase = erased == 0 ? TRUE : FALSE;
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (paint == nullptr)
        return FALSE;
    // ReleaseDC marks the painted box dirty for presenting; the result is TRUE even for a DC not
    // in the list.
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

// ===== 5. Scrolling and printing ===========================================

BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect)
{
    // Without scroll, the DC's clip box is the source; without clip, the source is also the clip.
    RECT src;
    if (scroll != nullptr)
        src = *scroll;
    else
        GetClipBox(dc, &src);
    RECT clipRect = src;
    if (clip != nullptr)
        clipRect = *clip;
    const int width = Width(src);
    const int height = Height(src);
    if (width > 0 && height > 0) {
        // The source is copied into a temporary bitmap and back at the offset, so overlapping
        // source and destination cannot smear.
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ old = SelectObject(mem, bitmap);
        BitBlt(mem, 0, 0, width, height, dc, src.left, src.top, SRCCOPY);
        // SaveDC and RestoreDC return the caller's clip region after IntersectClipRect narrows it.
        SaveDC(dc);
        IntersectClipRect(dc, clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
        BitBlt(dc, src.left + dx, src.top + dy, width, height, mem, 0, 0, SRCCOPY);
        RestoreDC(dc, -1);
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
    }
    // The uncovered area is the clipped source less the moved source. Example: src {0,0,100,100}
    // with dy = -10 gives {0,90,100,100}.
    TRegion uncovered(Intersection(src, clipRect));
    uncovered.Subtract(OffsetRectBy(src, dx, dy));
    if (update != nullptr)
        CombineRgn(update, uncovered.Get(), nullptr, RGN_COPY);
    if (updateRect != nullptr)
        *updateRect = uncovered.Box();
    return TRUE;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return RGN_ERROR;
    TWindowRef ref(w);
    const RECT client{0, 0, Width(w->client), Height(w->client)};
    // Both the source and the clip are limited to the client rectangle.
    const RECT src = scroll != nullptr ? Intersection(*scroll, client) : client;
    const RECT clipRect = clip != nullptr ? Intersection(*clip, client) : client;

    TWindowDC d;
    d.hwnd = hwnd;
    d.kind = TDCKind::Client;
    // Neither the DC nor the visible region excludes children, so the pixels of children inside
    // the source move too.
    HDC dc = RegisterDC(std::move(d));
    TRegion visible = VisibleRegion(w, true, false);
    const POINT origin = BufferOrigin(w, true);
    visible.Offset(-origin.x, -origin.y);
    // Where what is shown is one rectangle, the pixels move in place (the
    // blit reads each row before it writes over it); in several pieces,
    // one piece could overwrite what the next still reads, so they go
    // through a copy. A scrolled view (the chat view, a line at a time)
    // then costs no bitmap of its size.
    TRegion shown(visible);
    shown.Intersect(clipRect);
    RECT shownBox;
    const int shownKind = GetRgnBox(shown.Get(), &shownBox);
    if (shownKind == NULLREGION || IsRectEmpty(&src)) {
        // Nothing shown moves (a window hidden or covered): all is painted again.
    } else if (shownKind == SIMPLEREGION) {
        SaveDC(dc);
        IntersectClipRect(dc, clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
        BitBlt(dc, src.left + dx, src.top + dy, Width(src), Height(src), dc, src.left, src.top, SRCCOPY);
        RestoreDC(dc, -1);
    } else {
        ScrollDC(dc, dx, dy, &src, &clipRect, nullptr, nullptr);
    }
    ReleaseDC(hwnd, dc);

    // What got pixels from a visible part of the source stays valid.
    TRegion valid(src);
    valid.Intersect(visible.Get());
    valid.Offset(dx, dy);
    valid.Intersect(clipRect);
    TRegion invalid(src);
    invalid.Unite(OffsetRectBy(src, dx, dy));
    invalid.Intersect(clipRect);
    invalid.Subtract(valid.Get());

    // Pending updates in the scrolled area move with the pixels.
    TRegion moving(w->update);
    moving.Intersect(src);
    // Update area moved outside the clip is dropped, and update area outside the source stays
    // where it was.
    if (!moving.Empty()) {
        w->update.Subtract(moving.Get());
        moving.Offset(dx, dy);
        moving.Intersect(clipRect);
        w->update.Unite(moving.Get());
    }
    if ((flags & SW_SCROLLCHILDREN) != 0) {
        std::vector<HWND> kids;
        for (TWindow* c : w->children) {
            const RECT inter = Intersection(c->rect, src);
            // With a null scroll every child moves; otherwise only children whose rectangle meets
            // the source, and SWP_NOREDRAW keeps the moves from invalidating anything.
            if (scroll == nullptr || !IsRectEmpty(&inter))
                kids.push_back(c->handle);
        }
        for (HWND h : kids) {
            TWindow* c = Find(h);
            if (c == nullptr)
                continue;
            SetWindowPos(h, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
        // Moving a child can destroy the window, which then gives RGN_ERROR.
        if (!ref.Alive())
            return RGN_ERROR;
    }
    // Only this window is invalidated, not its children.
    if ((flags & SW_INVALIDATE) != 0)
        InvalidateArea(w, invalid.Get(), (flags & SW_ERASE) != 0, false);
    if (update != nullptr)
        CombineRgn(update, invalid.Get(), nullptr, RGN_COPY);
    if (updateRect != nullptr)
        *updateRect = invalid.Box();
    RECT box;
    // The result is the region kind of the invalid area, so NULLREGION means everything moved
    // stayed valid.
    return GetRgnBox(invalid.Get(), &box);
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    // ScrollWindow always invalidates and erases the uncovered area, and moves children only when
    // it scrolls the whole client.
    const UINT flags = SW_INVALIDATE | SW_ERASE | (scroll == nullptr ? SW_SCROLLCHILDREN : 0);
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != RGN_ERROR ? TRUE : FALSE;
}

BOOL PrintWindow(HWND hwnd, HDC dc, UINT)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || dc == nullptr)
        return FALSE;
    // The flags argument is ignored; WM_PRINT always asks for frame, client, background and
    // children, and TRUE comes back whatever the handler did.
    Send(w, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd)
{
    TWinState& s = State();
    // A null handle releases the lock; locking while another window holds it fails.
    if (hwnd == nullptr) {
        s.lockedUpdate = nullptr;
        return TRUE;
    }
    TWindow* w = Check(hwnd);
    if (w == nullptr || s.lockedUpdate != nullptr)
        return FALSE;
    s.lockedUpdate = w;
    return TRUE;
}

// ===== 6. Window regions ===================================================

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    // Takes ownership of region and deletes the old one when it is replaced by a different region.
    // Every DC is retargeted because visible regions depend on it. For a shown window with redraw,
    // a child's old shape is invalidated in its parent before the change, then the window and its
    // frame are invalidated whole. A top-level window directly under the desktop passes the new
    // shape to the display.
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return 0;
    HRGN old = w->region;
    const bool visible = IsReallyVisible(w);
    if (visible && redraw && !IsTopLevel(w))
        ExposeInParent(w, w->rect, old);
    w->region = region;
    RetargetDCs();
    if (visible && redraw) {
        InvalidateWhole(w, true);
        InvalidateFrame(w);
    }
    if (IsTopLevel(w) && w->parent == s.desktop && s.display)
        s.display->SetShape(hwnd, region);
    if (old != nullptr && old != region)
        DeleteObject(old);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region)
{
    TWindow* w = Check(hwnd);
    // A window without a region gives RGN_ERROR; otherwise the region is copied and its kind
    // returned.
    if (w == nullptr || w->region == nullptr || region == nullptr)
        return RGN_ERROR;
    return CombineRgn(region, w->region, nullptr, RGN_COPY);
}

int GetWindowRgnBox(HWND hwnd, RECT* rect)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || w->region == nullptr || rect == nullptr)
        return RGN_ERROR;
    // The box is in window coordinates, the same as the region.
    return GetRgnBox(w->region, rect);
}
