// Window objects: the state, handles, classes, creation and destruction,
// relations and z-order, long values, text and properties.
#include <algorithm>
#include <cstring>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace {

// The single state, made by StartState and deleted by Teardown; Find tests it for null, so lookups
// after shutdown give nullptr instead of tripping State's assertion.
TWinState* g_state = nullptr;

// The procedure of both roots, the desktop and the message root.
LRESULT DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        return 0;  // the desktop is never destroyed
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A class name may arrive as an atom carried in the pointer: any value below 0x10000 is taken as
// one and is never dereferenced.
bool IsAtom(const char* name)
{
    return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

// Atoms compare by number and names by SameText; the first match is returned, and RegisterClassExA
// refuses a name already found, so at most one class matches. The roots' system classes are in the
// list too, so callers must check `system`.
TWindowClass* FindClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    TWinState& s = State();
    for (auto& c : s.classes) {
        if (IsAtom(name) ? c->atom == reinterpret_cast<std::uintptr_t>(name) : SameText(c->name, name))
            return c.get();
    }
    return nullptr;
}

// Handles count up from nextHandle in steps of 4, so a handle is not reused while the state lives.
// The class's window count rises here and falls in FreeWindow; UnregisterClassA refuses while it
// is above 0. The procedure is copied, so a later class-procedure change reaches only windows made
// afterwards.
TWindow* NewWindow(TWindowClass* cls)
{
    TWinState& s = State();
    auto* w = new TWindow;
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    w->cls = cls;
    w->proc = cls->proc;
    ++cls->windows;
    s.windows[w->handle] = w;
    return w;
}

// Each root gets its own system class, which CreateWindowExA and UnregisterClassA both refuse; the
// root's client rectangle equals its window rectangle.
TWindow* MakeRoot(const char* className, const RECT& rect, DWORD style)
{
    TWinState& s = State();
    auto cls = std::make_unique<TWindowClass>();
    cls->name = className;
    cls->atom = s.nextAtom++;
    cls->proc = DesktopProc;
    cls->system = true;
    cls->background = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_DESKTOP + 1));
    TWindow* w = NewWindow(cls.get());
    s.classes.push_back(std::move(cls));
    w->style = style;
    w->rect = rect;
    w->client = rect;
    return w;
}

// The extra value at a byte offset (a multiple of sizeof(LONG_PTR)), or nullptr.
LONG_PTR* ExtraSlot(std::vector<LONG_PTR>& extra, int index)
{
    // Example with an 8-byte LONG_PTR: index 8 is slot 1; index 4 is refused as unaligned; index
    // 16 is refused when there are only two slots.
    if (index < 0 || index % static_cast<int>(sizeof(LONG_PTR)) != 0)
        return nullptr;
    const std::size_t i = static_cast<std::size_t>(index) / sizeof(LONG_PTR);
    return i < extra.size() ? &extra[i] : nullptr;
}

// Top-level lists keep topmost windows first; this is the index where the non-topmost band starts,
// and v.size() when every window is topmost.
std::size_t FirstNonTopmost(const std::vector<TWindow*>& v)
{
    std::size_t i = 0;
    while (i < v.size() && (v[i]->exStyle & WS_EX_TOPMOST) != 0)
        ++i;
    return i;
}

// Puts the windows `w` owns (and theirs) directly above it.
void RaiseOwned(TWindow* w)
{
    // Each owned window is taken out and put directly above `w`, inheriting `w`'s WS_EX_TOPMOST;
    // the recursion afterwards lifts the windows those own above them in turn.
    auto& v = w->parent->children;
    std::vector<TWindow*> owned;
    for (TWindow* o : v)
        if (o->owner == w)
            owned.push_back(o);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        TWindow* o = *it;
        v.erase(std::find(v.begin(), v.end(), o));
        if ((w->exStyle & WS_EX_TOPMOST) != 0)
            o->exStyle |= WS_EX_TOPMOST;
        v.insert(std::find(v.begin(), v.end(), w), o);
    }
    for (TWindow* o : owned)
        RaiseOwned(o);
}

// Depth first, each window before its children, siblings top first; handles rather than pointers
// are collected, so callers can check each one with Find after callbacks have run.
void CollectDescendants(TWindow* w, std::vector<HWND>& out)
{
    for (TWindow* c : w->children) {
        out.push_back(c->handle);
        CollectDescendants(c, out);
    }
}

// WM_DESTROY reaches the window before its children, and the children are taken as the tree stands
// after the parent's handler. A child already destroying, because its own DestroyWindow is under
// way, is skipped; if the handler freed `w`, the walk stops.
void SendDestroyTree(TWindow* w)
{
    TWindowRef ref(w);
    Send(w, WM_DESTROY, 0, 0);
    if (!ref.Alive())
        return;
    std::vector<HWND> kids;
    // Handles are copied first because handlers may add or remove children while the loop runs.
    for (TWindow* c : w->children)
        kids.push_back(c->handle);
    for (HWND h : kids)
        if (TWindow* c = Find(h); c != nullptr && !c->destroying) {
            c->destroying = true;
            SendDestroyTree(c);
        }
}

void FreeWindow(TWindow* w);

// The reverse order of SendDestroyTree: children are freed, each getting WM_NCDESTROY, before
// their parent. The reference keeps `w`'s memory valid while the children's handlers run, so
// `dead` can still be read afterwards.
void TeardownTree(TWindow* w)
{
    TWindowRef ref(w);
    std::vector<HWND> kids;
    for (TWindow* c : w->children)
        kids.push_back(c->handle);
    for (HWND h : kids)
        if (TWindow* c = Find(h); c != nullptr) {
            c->destroying = true;
            TeardownTree(c);
        }
    // A handler run for a child may already have freed `w`.
    if (w->dead)
        return;
    Send(w, WM_NCDESTROY, 0, 0);
    FreeWindow(w);
}

// Everything the window held goes; the object itself when no call is on it.
void FreeWindow(TWindow* w)
{
    TWinState& s = State();
    if (w->dead)
        return;
    // Children created during WM_NCDESTROY go with it.
    while (!w->children.empty())
        FreeWindow(w->children.front());
    // Set before the cleanup calls below, so Find, Send and TWindowRef::Alive already treat the
    // window as gone while they run.
    w->dead = true;
    KillWindowTimers(w->handle);
    ForgetWindowMenus(w);
    ForgetWindowInput(w);
    OnWindowDestroyed(w);
    OrphanDCs(w);
    {
        // Posted messages and an already addressed input message for this handle are dropped under
        // the queue lock, because other threads may post at the same time.
        std::lock_guard<std::mutex> lock(s.lock);
        std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == w->handle; });
        if (s.cookedInput && s.cookedInput->hwnd == w->handle) {
            s.cookedInput.reset();
            s.cookedRaw.reset();
        }
    }
    // ZOrderRemove leaves `parent` set, so the IsTopLevel test further down still sees where the
    // window was.
    if (w->parent != nullptr)
        ZOrderRemove(w);
    // Windows it owned lose their owner here rather than being destroyed; DestroyWindow destroys
    // owned top-level windows before it reaches this point.
    for (auto& [h, other] : s.windows)
        if (other->owner == w)
            other->owner = nullptr;
    if (IsTopLevel(w) && s.display)
        s.display->DestroyTopLevel(w->handle);
    if (w->region != nullptr)
        DeleteObject(w->region);
    w->region = nullptr;
    w->surface.reset();
    --w->cls->windows;
    s.windows.erase(w->handle);
    // While a call is still on the object (busy above 0), the last TWindowRef to go deletes it;
    // the handle is already out of the map, so Find gives nullptr in the meantime.
    if (w->busy == 0)
        delete w;
    RetargetDCs();
}

}  // namespace

// ===== State and helpers ===================================================

TWinState& State()
{
    Assert(g_state != nullptr, "The window system is not started (WinInit)", "User");
    return *g_state;
}

bool Started()
{
    return g_state != nullptr;
}

// `busy` counts live references, and the object is deleted only when a dead window's count returns
// to 0, matching FreeWindow, which deletes only at busy 0.
TWindowRef::TWindowRef(TWindow* w) : w_(w)
{
    if (w_ != nullptr)
        ++w_->busy;
}

TWindowRef::~TWindowRef()
{
    if (w_ != nullptr && --w_->busy == 0 && w_->dead)
        delete w_;
}

// A dead window is reported as missing even while a reference still keeps its memory, so a handle
// is invalid from FreeWindow on.
TWindow* Find(HWND hwnd)
{
    if (g_state == nullptr || hwnd == nullptr)
        return nullptr;
    auto it = g_state->windows.find(hwnd);
    if (it == g_state->windows.end() || it->second->dead)
        return nullptr;
    return it->second;
}

TWindow* Check(HWND hwnd)
{
    TWindow* w = Find(hwnd);
    if (w == nullptr)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Climbs until a window whose parent is the desktop or the message root; a root, having no parent,
// comes back unchanged, and nullptr stays nullptr.
TWindow* TopLevelOf(TWindow* w)
{
    while (w != nullptr && w->parent != nullptr && !IsTopLevel(w))
        w = w->parent;
    return w;
}

// A window counts as its own descendant, so SetParent also refuses to make a window its own
// parent.
bool IsDescendant(const TWindow* ancestor, const TWindow* w)
{
    for (const TWindow* p = w; p != nullptr; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

// The desktop itself counts as visible, because the loop does not run for it; a window under the
// message root never counts, whatever its styles.
bool IsReallyVisible(const TWindow* w)
{
    const TWinState& s = State();
    for (const TWindow* p = w; p != nullptr && p != s.desktop; p = p->parent) {
        if ((p->style & WS_VISIBLE) == 0 || p == s.messageRoot)
            return false;
    }
    return w != nullptr;
}

// The walk stops below the desktop, so the desktop's own style never disables anything; nullptr
// counts as enabled.
bool IsReallyEnabled(const TWindow* w)
{
    for (const TWindow* p = w; p != nullptr && p != State().desktop; p = p->parent)
        if ((p->style & WS_DISABLED) != 0)
            return false;
    return true;
}

// A root's rectangle is already in screen coordinates; otherwise the parent's client origin is
// added, found recursively. Example: parent client origin (100,50) and rect corner (10,20) give
// (110,70).
POINT WindowOrigin(const TWindow* w)
{
    if (w->parent == nullptr)
        return POINT{w->rect.left, w->rect.top};
    POINT p = ClientOrigin(w->parent);
    return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientOrigin(const TWindow* w)
{
    if (w->parent == nullptr)
        return POINT{w->client.left, w->client.top};
    POINT p = ClientOrigin(w->parent);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

RECT ScreenRect(const TWindow* w)
{
    POINT o = WindowOrigin(w);
    return RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
}

RECT ClientScreenRect(const TWindow* w)
{
    POINT o = ClientOrigin(w);
    return RECT{o.x, o.y, o.x + Width(w->client), o.y + Height(w->client)};
}

// `rect` and `client` share the parent's coordinates, so subtracting rect's corner gives the
// client rectangle in window coordinates; for example, rect at (10,10) and client at (14,40) give
// a client corner of (4,30).
RECT ClientInWindow(const TWindow* w)
{
    return OffsetRectBy(w->client, -w->rect.left, -w->rect.top);
}

// Returns 0 without calling anything when the window is dead or has no procedure. The reference
// keeps the object alive through the call, and the depth guard lowers sendDepth again even if the
// procedure throws.
LRESULT Send(TWindow* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (w == nullptr || w->dead || w->proc == nullptr)
        return 0;
    TWindowRef ref(w);
    TWinState& s = State();
    ++s.sendDepth;
    struct TDepth {
        TWinState& s;
        ~TDepth() { --s.sendDepth; }
    } depth{s};
    return w->proc(w->handle, message, wParam, lParam);
}

std::uint64_t Now()
{
    return CurrentClock().Ticks();
}

DWORD MessageTime()
{
    // The 64-bit tick count cut to 32 bits, so message times wrap the way a DWORD does.
    return static_cast<DWORD>(CurrentClock().Ticks());
}

// ===== Z-order =============================================================

void ZOrderRemove(TWindow* w)
{
    // `parent` is left set; callers reassign it or rely on it, as FreeWindow does.
    auto& v = w->parent->children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// `w` is taken out first, so reinserting a window already in the list never duplicates it.
// WS_EX_TOPMOST changes only for top-level windows; for a child, the topmost keywords just mean
// the front or, for HWND_BOTTOM, the end.
void ZOrderInsert(TWindow* w, HWND insertAfter)
{
    auto& v = w->parent->children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
    const bool top = IsTopLevel(w);
    std::size_t index = 0;
    if (insertAfter == HWND_TOPMOST) {
        if (top)
            w->exStyle |= WS_EX_TOPMOST;
        index = top ? 0 : 0;
    } else if (insertAfter == HWND_NOTOPMOST) {
        if (top)
            w->exStyle &= ~WS_EX_TOPMOST;
        // HWND_NOTOPMOST puts a top-level window at the front of the non-topmost band, just below
        // the last topmost window.
        index = top ? FirstNonTopmost(v) : 0;
    } else if (insertAfter == HWND_TOP) {
        // HWND_TOP keeps the band: a non-topmost top-level window goes to the front of the
        // non-topmost band, and anything else goes to index 0.
        index = top && (w->exStyle & WS_EX_TOPMOST) == 0 ? FirstNonTopmost(v) : 0;
    } else if (insertAfter == HWND_BOTTOM) {
        if (top)
            w->exStyle &= ~WS_EX_TOPMOST;
        index = v.size();
    } else {
        // After a named sibling; an unknown handle, or one not in this list, puts `w` at the
        // front. For top-level windows the band is enforced: with v = [T1, T2, N1] the band starts
        // at 2, a non-topmost window asked after T1 (index 1) moves to 2, and a topmost one asked
        // after N1 (index 3) loses WS_EX_TOPMOST.
        TWindow* sibling = Find(insertAfter);
        auto it = sibling != nullptr ? std::find(v.begin(), v.end(), sibling) : v.end();
        index = it == v.end() ? 0 : static_cast<std::size_t>(it - v.begin()) + 1;
        if (top) {
            const std::size_t band = FirstNonTopmost(v);
            if ((w->exStyle & WS_EX_TOPMOST) != 0 && index > band)
                w->exStyle &= ~WS_EX_TOPMOST;
            if ((w->exStyle & WS_EX_TOPMOST) == 0 && index < band)
                index = band;
        }
    }
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(std::min(index, v.size())), w);
    // Owned windows are lifted above their owner after every placement except a move to the
    // bottom.
    if (top && insertAfter != HWND_BOTTOM)
        RaiseOwned(w);
}

// The desktop's children that have WS_VISIBLE themselves, top first; message-only windows are not
// included.
std::vector<HWND> VisibleTopLevels()
{
    std::vector<HWND> out;
    for (TWindow* w : State().desktop->children)
        if ((w->style & WS_VISIBLE) != 0)
            out.push_back(w->handle);
    return out;
}

// ===== Start and end =======================================================

void StartState(std::unique_ptr<TDisplay> display)
{
    // WinInit's count makes this run only for the first start, so no state exists yet.
    g_state = new TWinState;
    TWinState& s = *g_state;
    s.display = std::move(display);
    const std::vector<TMonitor> monitors = s.display->Monitors();
    s.monitors = monitors;
    // Without monitors the desktop is 1024x768 at the origin, and the cursor then starts at its
    // centre, (512,384).
    const RECT screen = monitors.empty() ? RECT{0, 0, 1024, 768} : monitors.front().bounds;
    // Both roots are made before any class a program registers, so their classes take the first
    // atoms from 0xC000.
    s.desktop = MakeRoot("#32769", screen, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    s.messageRoot = MakeRoot("Message", RECT{}, WS_POPUP);
    s.cursorPos = POINT{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
    s.cursor = StandardCursor(IDC_ARROW);
}

void Teardown()
{
    TWinState& s = State();
    for (TWindow* root : {s.desktop, s.messageRoot}) {
        // Loops until the root is empty rather than over a copy, because each destruction can add
        // or remove windows. A window already destroying is freed directly: DestroyWindow would
        // return at once for it and the loop would never end.
        while (!root->children.empty()) {
            TWindow* w = root->children.front();
            if (w->destroying)
                FreeWindow(w);
            else
                DestroyWindow(w->handle);
        }
    }
    // Timers and DCs still left are dropped only once every window is gone.
    s.timers.clear();
    for (const TWindowDC& d : s.dcs)
        DeleteDC(d.dc);
    s.dcs.clear();
    // The roots are deleted directly rather than through FreeWindow; their classes go with the
    // state.
    for (TWindow* root : {s.desktop, s.messageRoot}) {
        s.windows.erase(root->handle);
        delete root;
    }
    ResetClipboard();
    ReleaseCursors();
    ReleaseMenus();
    ReleaseHooks();
    // From here State() asserts and Find gives nullptr until the next StartState.
    delete g_state;
    g_state = nullptr;
}

}  // namespace win

using namespace win;

// ===== Classes =============================================================

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    TWinState& s = State();
    // The class name must be a non-empty string, not an atom; a missing procedure or a negative
    // extra size also fails.
    if (wc == nullptr || wc->lpszClassName == nullptr || IsAtom(wc->lpszClassName) || *wc->lpszClassName == '\0' ||
        wc->lpfnWndProc == nullptr || wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(wc->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_unique<TWindowClass>();
    cls->name = wc->lpszClassName;
    cls->atom = s.nextAtom++;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->clsExtra = wc->cbClsExtra;
    cls->wndExtra = wc->cbWndExtra;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->smallIcon = wc->hIconSm;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    // A menu name given as an atom rather than a string is stored as empty.
    cls->menuName = wc->lpszMenuName != nullptr && !IsAtom(wc->lpszMenuName) ? wc->lpszMenuName : "";
    // Extra bytes round up to whole LONG_PTR slots, all zero: 10 bytes with 8-byte slots make 2
    // slots.
    cls->extra.assign((static_cast<std::size_t>(wc->cbClsExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
    const ATOM atom = cls->atom;
    s.classes.push_back(std::move(cls));
    return atom;
}

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (wc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Copied into the extended form and registered through RegisterClassExA, so both share its
    // checks.
    WNDCLASSEXA ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&ex);
}

// The instance is ignored, so only the name or atom identifies the class. System classes are
// reported as not existing, and a class fails while any of its windows has not yet been freed.
BOOL UnregisterClassA(const char* className, HINSTANCE)
{
    TWinState& s = State();
    TWindowClass* cls = FindClass(className);
    if (cls == nullptr || cls->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (cls->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // Erasing the owning pointer deletes the class; the window count checked above means no window
    // still points at it.
    std::erase_if(s.classes, [&](const std::unique_ptr<TWindowClass>& c) { return c.get() == cls; });
    return TRUE;
}

// The instance is ignored, and a null output is also reported as a missing class; an empty menu
// name comes back as nullptr.
BOOL GetClassInfoExA(HINSTANCE, const char* className, WNDCLASSEXA* wc)
{
    TWindowClass* cls = FindClass(className);
    if (cls == nullptr || wc == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = cls->style;
    wc->lpfnWndProc = cls->proc;
    wc->cbClsExtra = cls->clsExtra;
    wc->cbWndExtra = cls->wndExtra;
    wc->hInstance = cls->instance;
    wc->hIcon = cls->icon;
    wc->hCursor = cls->cursor;
    wc->hbrBackground = cls->background;
    wc->lpszMenuName = cls->menuName.empty() ? nullptr : cls->menuName.c_str();
    wc->lpszClassName = cls->name.c_str();
    wc->hIconSm = cls->smallIcon;
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, const char* className, WNDCLASSA* wc)
{
    WNDCLASSEXA ex;
    if (wc == nullptr || !GetClassInfoExA(instance, className, &ex))
        return FALSE;
    wc->style = ex.style;
    wc->lpfnWndProc = ex.lpfnWndProc;
    wc->cbClsExtra = ex.cbClsExtra;
    wc->cbWndExtra = ex.cbWndExtra;
    wc->hInstance = ex.hInstance;
    wc->hIcon = ex.hIcon;
    wc->hCursor = ex.hCursor;
    wc->hbrBackground = ex.hbrBackground;
    wc->lpszMenuName = ex.lpszMenuName;
    wc->lpszClassName = ex.lpszClassName;
    return TRUE;
}

// Copies at most size-1 characters and always terminates: "Edit" into a buffer of size 3 gives
// "Ed" and returns 2.
int GetClassNameA(HWND hwnd, char* buffer, int size)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || buffer == nullptr || size <= 0)
        return 0;
    const int n = std::min(static_cast<int>(w->cls->name.size()), size - 1);
    std::memcpy(buffer, w->cls->name.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

// Named indexes are matched first; any other index is read as a byte offset into the class's extra
// slots (see ExtraSlot), with 0 being the first slot.
LONG_PTR GetClassLongPtr(HWND hwnd, int index)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return 0;
    TWindowClass* c = w->cls;
    switch (index) {
    case GCL_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(c->background);
    case GCL_HCURSOR: return reinterpret_cast<LONG_PTR>(c->cursor);
    case GCL_HICON: return reinterpret_cast<LONG_PTR>(c->icon);
    case GCL_HICONSM: return reinterpret_cast<LONG_PTR>(c->smallIcon);
    case GCL_HMODULE: return static_cast<LONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA: return c->wndExtra;
    case GCL_CBCLSEXTRA: return c->clsExtra;
    case GCL_WNDPROC: return reinterpret_cast<LONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
    default: break;
    }
    if (const LONG_PTR* slot = ExtraSlot(c->extra, index))
        return *slot;
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// The old value is read first through GetClassLongPtr. Module, extra sizes and atom are not
// settable here and go on to the extra-slot lookup, like any other unnamed index.
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return 0;
    TWindowClass* c = w->cls;
    const LONG_PTR old = GetClassLongPtr(hwnd, index);
    switch (index) {
    case GCL_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); return old;
    case GCL_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); return old;
    case GCL_HICON: c->icon = reinterpret_cast<HICON>(value); return old;
    case GCL_HICONSM: c->smallIcon = reinterpret_cast<HICON>(value); return old;
    case GCL_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GCL_STYLE: c->style = static_cast<UINT>(value); return old;
    default: break;
    }
    if (LONG_PTR* slot = ExtraSlot(c->extra, index)) {
        *slot = value;
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// ===== Creation and destruction ============================================

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parentHandle, HMENU menu, HINSTANCE instance, void* param)
{
    TWinState& s = State();
    TWindowClass* cls = FindClass(className);
    // The roots' system classes cannot be instantiated.
    if (cls == nullptr || cls->system) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    TWindow* parent = s.desktop;
    TWindow* owner = nullptr;
    // HWND_MESSAGE puts the window under the message root. With WS_CHILD, a given handle is the
    // parent; without it, the handle names the owner, taken as its top-level window unless it is
    // the desktop. A child without a parent fails.
    if (parentHandle == HWND_MESSAGE) {
        parent = s.messageRoot;
    } else if (parentHandle != nullptr) {
        TWindow* p = Check(parentHandle);
        if (p == nullptr)
            return nullptr;
        if ((style & WS_CHILD) != 0)
            parent = p;
        else if (p != s.desktop)
            owner = TopLevelOf(p);
    } else if ((style & WS_CHILD) != 0) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    const bool topLevel = parent == s.desktop || parent == s.messageRoot;
    // An overlapped window is a top-level one with neither WS_POPUP nor WS_CHILD and always gets a
    // caption; every top-level window clips its siblings.
    const bool overlapped = topLevel && (style & (WS_POPUP | WS_CHILD)) == 0;
    if (overlapped)
        style |= WS_CAPTION;
    if (topLevel)
        style |= WS_CLIPSIBLINGS;
    if (overlapped) {
        const RECT work = PrimaryWorkArea();
        if (x == CW_USEDEFAULT) {
            // Default positions cascade in 26-pixel steps from the work area's corner over eight
            // places: the first window lands on the corner, the third at +52, and the ninth on the
            // corner again. A default x also replaces y.
            const int n = s.defaultPositionCount++ % 8;
            x = work.left + 26 * n;
            y = work.top + 26 * n;
        }
        if (width == CW_USEDEFAULT) {
            // A default width also replaces the height: both become three quarters of the work
            // area, so 1200x900 gives 900x675.
            width = Width(work) * 3 / 4;
            height = Height(work) * 3 / 4;
        }
    } else {
        // Other windows take 0 for defaults, again with y following x and the height following the
        // width.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    }
    // Negative sizes become 0.
    width = std::max(width, 0);
    height = std::max(height, 0);

    TWindow* w = NewWindow(cls);
    TWindowRef ref(w);
    const HWND h = w->handle;
    // WS_VISIBLE, WS_MAXIMIZE and WS_MINIMIZE are kept out of the stored style and applied at the
    // end, so the window is not shown before WM_CREATE.
    w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    w->exStyle = exStyle;
    w->instance = instance;
    // For a child the menu argument is its id; for any other window, a valid menu handle becomes
    // the menu bar.
    w->id = (style & WS_CHILD) != 0 ? reinterpret_cast<LONG_PTR>(menu) : 0;
    if ((style & WS_CHILD) == 0 && menu != nullptr && IsMenu(menu))
        w->menu = menu;
    w->extra.assign((static_cast<std::size_t>(cls->wndExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
    w->parent = parent;
    w->owner = owner;
    w->rect = RECT{x, y, x + width, y + height};
    w->client = w->rect;
    w->normal = w->rect;
    // Placed in the z-order before any message is sent, so handlers already find it among its
    // siblings.
    ZOrderInsert(w, (exStyle & WS_EX_TOPMOST) != 0 ? HWND_TOPMOST : HWND_TOP);

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    // cs keeps the arguments as given: the handle passed rather than the resolved parent or owner,
    // and the full style including the bits held back.
    cs.hwndParent = parentHandle;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // Resizable and overlapped top-level windows have the requested size clamped to the track
    // limits from GetMinMaxInfo, and WM_NCCREATE sees the clamped size. As after every call that
    // may reach a procedure, the reference is then checked.
    if (topLevel && ((style & WS_THICKFRAME) != 0 || overlapped)) {
        MINMAXINFO mmi;
        GetMinMaxInfo(w, mmi);
        cs.cx = std::clamp(cs.cx, static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(mmi.ptMaxTrackSize.x));
        cs.cy = std::clamp(cs.cy, static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(mmi.ptMaxTrackSize.y));
        if (!ref.Alive())
            return nullptr;
        w->rect = RECT{x, y, x + cs.cx, y + cs.cy};
        w->client = w->rect;
        w->normal = w->rect;
    }
    // WM_NCCREATE returning 0 aborts: a window still alive is torn down with WM_NCDESTROY only,
    // never getting WM_DESTROY, and creation fails.
    if (Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
        if (ref.Alive()) {
            w->destroying = true;
            TeardownTree(w);
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!ref.Alive())
        return nullptr;
    // WM_NCCALCSIZE gets the window rectangle and leaves the client rectangle in it, in the same
    // coordinates; until then the client equals the window rectangle.
    RECT r = w->rect;
    Send(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    if (!ref.Alive())
        return nullptr;
    w->client = r;
    // WM_CREATE returning -1 goes through DestroyWindow, so unlike a failed WM_NCCREATE, the
    // window gets WM_DESTROY.
    if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (ref.Alive())
            DestroyWindow(h);
        return nullptr;
    }
    if (!ref.Alive())
        return nullptr;
    // WM_SIZE carries the client size and WM_MOVE the client's corner in parent coordinates.
    Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(w->client), Height(w->client)));
    if (!ref.Alive())
        return nullptr;
    Send(w, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
    if (!ref.Alive())
        return nullptr;

    // An initial minimised or maximised state is applied through SetWindowPos, without activating
    // the window or changing the z-order.
    if ((style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0) {
        RECT newRect = w->rect;
        UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
        MinimizeOrMaximize(w, (style & WS_MINIMIZE) != 0 ? SW_MINIMIZE : SW_MAXIMIZE, newRect, flags);
        SetWindowPos(h, nullptr, newRect.left, newRect.top, Width(newRect), Height(newRect), flags);
        if (!ref.Alive())
            return nullptr;
    }
    // WM_PARENTNOTIFY climbs from the new window while each link is a WS_CHILD without
    // WS_EX_NOPARENTNOTIFY and is not top-level; each link's parent, including the top-level
    // window where the chain ends, gets the new window's id and handle.
    for (TWindow* c = w; (c->style & WS_CHILD) != 0 && (c->exStyle & WS_EX_NOPARENTNOTIFY) == 0 &&
                         c->parent != nullptr && !IsTopLevel(c);
         c = c->parent) {
        Send(c->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<unsigned>(w->id)),
             reinterpret_cast<LPARAM>(h));
        if (!ref.Alive())
            return nullptr;
    }
    if ((style & WS_VISIBLE) != 0)
        ShowWindow(h, SW_SHOW);
    // A handler run by ShowWindow may still destroy the window; the result is then nullptr.
    return ref.Alive() ? h : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    // Neither root can be destroyed.
    if (w == nullptr || w == s.desktop || w == s.messageRoot)
        return FALSE;
    // `destroying` is set before any message is sent, so a second call from a handler returns TRUE
    // and does nothing more.
    if (w->destroying)
        return TRUE;
    TWindowRef ref(w);
    w->destroying = true;
    // A visible window is hidden first, without activating another window through the move itself.
    if ((w->style & WS_VISIBLE) != 0) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!ref.Alive())
            return TRUE;
    }
    // The parent hears of a child's destruction before the child gets WM_DESTROY.
    if ((w->style & WS_CHILD) != 0 && (w->exStyle & WS_EX_NOPARENTNOTIFY) == 0 && !IsTopLevel(w)) {
        Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<unsigned>(w->id)),
             reinterpret_cast<LPARAM>(hwnd));
        if (!ref.Alive())
            return TRUE;
    }
    // The windows a top-level window owns are destroyed first, each by a full DestroyWindow from a
    // snapshot of handles; the check after the loop catches the owner itself being destroyed by
    // one of their handlers.
    if (IsTopLevel(w)) {
        std::vector<HWND> owned;
        for (auto& [h, other] : s.windows)
            if (other->owner == w && !other->destroying)
                owned.push_back(h);
        for (HWND h : owned)
            DestroyWindow(h);
        if (!ref.Alive())
            return TRUE;
    }
    OnWindowHidden(w);
    // WM_DESTROY then goes down the tree parent first, and TeardownTree frees it children first.
    SendDestroyTree(w);
    if (!ref.Alive())
        return TRUE;
    // TRUE is returned even when a handler has already finished the destruction.
    TeardownTree(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return Find(hwnd) != nullptr ? TRUE : FALSE;
}

// Only an unbroken chain of WS_CHILD windows counts, stopping at the first non-child or top-level
// window, so an owned popup is never a child of its owner and a window is never its own child.
BOOL IsChild(HWND parent, HWND hwnd)
{
    TWindow* p = Find(parent);
    TWindow* w = Find(hwnd);
    if (p == nullptr || w == nullptr || p == w)
        return FALSE;
    for (TWindow* c = w; c != nullptr && (c->style & WS_CHILD) != 0 && !IsTopLevel(c); c = c->parent)
        if (c->parent == p)
            return TRUE;
    return FALSE;
}

// A child's parent, or a top-level popup's owner; any other window, including an owned overlapped
// one, gives nullptr.
HWND GetParent(HWND hwnd)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return nullptr;
    if (!IsTopLevel(w) && w->parent != nullptr)
        return w->parent->handle;
    if ((w->style & WS_POPUP) != 0 && w->owner != nullptr)
        return w->owner->handle;
    return nullptr;
}

HWND SetParent(HWND hwnd, HWND parentHandle)
{
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    if (w == nullptr || w == s.desktop || w == s.messageRoot)
        return nullptr;
    // nullptr means the desktop and HWND_MESSAGE the message root.
    TWindow* p = parentHandle == nullptr        ? s.desktop
                 : parentHandle == HWND_MESSAGE ? s.messageRoot
                                                : Check(parentHandle);
    if (p == nullptr)
        return nullptr;
    // A new parent inside `w`'s own subtree, or `w` itself, would make a loop and is refused.
    if (IsDescendant(w, p)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    TWindow* old = w->parent;
    // The same parent is returned without any change.
    if (old == p)
        return old->handle;
    TWindowRef ref(w);
    const bool wasVisible = IsReallyVisible(w);
    const bool wasTop = IsTopLevel(w);
    // The old place is exposed while `w` still stands there, before it moves.
    if (wasVisible)
        ExposeInParent(w, w->rect, w->region);
    ZOrderRemove(w);
    w->parent = p;
    // The window goes to the top of its new siblings; its WS_CHILD style is left as it was.
    ZOrderInsert(w, HWND_TOP);
    const bool isTop = IsTopLevel(w);
    // Leaving top level drops the window's display window and surface; a visible window that is
    // now top-level has its geometry given to the display.
    if (wasTop && !isTop) {
        if (s.display)
            s.display->DestroyTopLevel(hwnd);
        w->surface.reset();
    }
    RetargetDCs();
    if (isTop && (w->style & WS_VISIBLE) != 0)
        NotifyDisplayGeometry(w);
    // If visible in its new place, the client and frame are invalidated there.
    if (IsReallyVisible(w)) {
        InvalidateWhole(w, true);
        InvalidateFrame(w);
    }
    return old->handle;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    if (w == nullptr || w == s.desktop)
        return nullptr;
    // GA_ROOT is the top-level window holding `w`, and GA_ROOTOWNER follows owners from it to the
    // end; unknown flags give nullptr without an error.
    switch (flags) {
    case GA_PARENT: return w->parent != nullptr ? w->parent->handle : nullptr;
    case GA_ROOT: return TopLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        TWindow* r = TopLevelOf(w);
        while (r->owner != nullptr)
            r = r->owner;
        return r->handle;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT command)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return nullptr;
    if (command == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front()->handle;
    if (command == GW_OWNER)
        return w->owner != nullptr ? w->owner->handle : nullptr;
    // The first visible, enabled window `w` owns, taken in the handle map's order, which is not
    // the z-order.
    if (command == GW_ENABLEDPOPUP) {
        for (auto& [h, other] : State().windows)
            if (other->owner == w && (other->style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE)
                return h;
        return nullptr;
    }
    // A root has no siblings.
    if (w->parent == nullptr)
        return nullptr;
    const auto& v = w->parent->children;
    const auto it = std::find(v.begin(), v.end(), w);
    switch (command) {
    // Sibling commands use the parent's list, top first: GW_HWNDNEXT is the window below and
    // GW_HWNDPREV the one above.
    case GW_HWNDFIRST: return v.front()->handle;
    case GW_HWNDLAST: return v.back()->handle;
    case GW_HWNDNEXT: return it + 1 < v.end() ? (*(it + 1))->handle : nullptr;
    case GW_HWNDPREV: return it > v.begin() ? (*(it - 1))->handle : nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    // nullptr means the desktop; the result is the top child.
    TWindow* w = hwnd == nullptr ? State().desktop : Check(hwnd);
    if (w == nullptr || w->children.empty())
        return nullptr;
    return w->children.front()->handle;
}

HWND GetNextWindow(HWND hwnd, UINT command)
{
    return GetWindow(hwnd, command);
}

HWND GetDesktopWindow()
{
    return State().desktop->handle;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam)
{
    TWindow* p = parent == nullptr ? State().desktop : Check(parent);
    if (p == nullptr || callback == nullptr)
        return FALSE;
    // Every descendant, not only the direct children, is gathered first. Each is checked with Find
    // before its callback, so windows destroyed by earlier callbacks are skipped and windows made
    // meanwhile are not visited; a FALSE from the callback stops the walk, but the result is TRUE
    // anyway.
    std::vector<HWND> all;
    CollectDescendants(p, all);
    for (HWND h : all)
        if (Find(h) != nullptr && !callback(h, lParam))
            break;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam)
{
    if (callback == nullptr)
        return FALSE;
    // Only the desktop's direct children, top first, so message-only windows are left out; as in
    // EnumChildWindows, windows gone by their turn are skipped.
    std::vector<HWND> all;
    for (TWindow* w : State().desktop->children)
        all.push_back(w->handle);
    for (HWND h : all)
        if (Find(h) != nullptr && !callback(h, lParam))
            break;
    return TRUE;
}

HWND FindWindowA(const char* className, const char* windowName)
{
    // Searches only the desktop's children, top first, hidden ones included; a null criterion
    // matches anything, and the name is compared with the stored text without sending WM_GETTEXT.
    for (TWindow* w : State().desktop->children) {
        if (className != nullptr && !(IsAtom(className) ? w->cls->atom == reinterpret_cast<std::uintptr_t>(className)
                                                        : SameText(w->cls->name, className)))
            continue;
        if (windowName != nullptr && w->text != windowName)
            continue;
        return w->handle;
    }
    return nullptr;
}

// ===== Long values =========================================================

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return 0;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return static_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
        // A child's parent, otherwise the owner, otherwise 0.
        if (!IsTopLevel(w) && w->parent != nullptr)
            return reinterpret_cast<LONG_PTR>(w->parent->handle);
        return w->owner != nullptr ? reinterpret_cast<LONG_PTR>(w->owner->handle) : 0;
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    default: break;
    }
    if (const LONG_PTR* slot = ExtraSlot(w->extra, index))
        return *slot;
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return 0;
    // Style changes send messages whose handlers may destroy the window, so a reference is held.
    TWindowRef ref(w);
    LONG_PTR old = 0;
    switch (index) {
    case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        // A null procedure is refused and 0 returned, although the old value has already been
        // read.
        if (value == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWL_HINSTANCE:
        old = static_cast<LONG_PTR>(w->instance);
        w->instance = static_cast<HINSTANCE>(value);
        return old;
    case GWL_HWNDPARENT:
        old = GetWindowLongPtr(hwnd, GWL_HWNDPARENT);
        // Only a top-level window's owner changes, becoming the top-level window of the one given;
        // the window itself or an unknown handle clears it. For a child nothing changes, yet the
        // old value is returned.
        if (IsTopLevel(w)) {
            TWindow* o = Find(reinterpret_cast<HWND>(value));
            w->owner = o != nullptr && o != w ? TopLevelOf(o) : nullptr;
        }
        return old;
    case GWL_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
        old = static_cast<LONG_PTR>(field);
        STYLESTRUCT ss{field, static_cast<DWORD>(value)};
        // WS_EX_TOPMOST cannot change through the extended style: the current bit is put back
        // before WM_STYLECHANGING sees the new value, leaving the z-order calls as the only way to
        // change it.
        if (index == GWL_EXSTYLE)
            ss.styleNew = (ss.styleNew & ~WS_EX_TOPMOST) | (field & WS_EX_TOPMOST);
        // The handler may edit styleNew, and whatever it leaves is stored.
        Send(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        if (!ref.Alive())
            return old;
        const DWORD before = field;
        field = ss.styleNew;
        // Only a change of WS_VISIBLE in the style updates the DCs, and for a top-level window,
        // the display.
        if (index == GWL_STYLE && ((before ^ field) & WS_VISIBLE) != 0) {
            RetargetDCs();
            if (IsTopLevel(w) && s.display) {
                if ((field & WS_VISIBLE) != 0)
                    NotifyDisplayGeometry(w);
                else
                    s.display->HideTopLevel(hwnd);
            }
        }
        // Turning WS_EX_LAYERED off resets alpha and layered flags, and for a top-level window,
        // the display's opacity to full.
        if (index == GWL_EXSTYLE && ((before ^ field) & WS_EX_LAYERED) != 0 && (field & WS_EX_LAYERED) == 0) {
            w->alpha = 255;
            w->layeredFlags = 0;
            if (IsTopLevel(w) && s.display)
                s.display->SetOpacity(hwnd, 255);
        }
        // styleOld is set again to the true previous value in case the first handler changed it.
        ss.styleOld = before;
        Send(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        return old;
    }
    default: break;
    }
    // Any other index is a byte offset into the window's extra slots.
    if (LONG_PTR* slot = ExtraSlot(w->extra, index)) {
        old = *slot;
        *slot = value;
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// ===== Text ================================================================

BOOL SetWindowTextA(HWND hwnd, const char* text)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    // The text is set by WM_SETTEXT, so the window procedure decides what happens; a null text is
    // sent as "" and the handler's result is returned.
    return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || buffer == nullptr || size <= 0)
        return 0;
    // Emptied first, so a handler that writes nothing leaves a terminated empty string; the count
    // returned is the handler's.
    buffer[0] = '\0';
    return static_cast<int>(Send(w, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return 0;
    // The length comes from WM_GETTEXTLENGTH, so it is whatever the procedure reports.
    return static_cast<int>(Send(w, WM_GETTEXTLENGTH, 0, 0));
}

// ===== Properties ==========================================================

BOOL SetPropA(HWND hwnd, const char* name, HANDLE data)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || name == nullptr)
        return FALSE;
    // Names are stored upper-cased, so lookups match names that differ only in the case UpperCase
    // folds; setting a name again replaces its value.
    w->props[UpperCase(name)] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, const char* name)
{
    // Get and remove use Find rather than Check, so a bad handle sets no error.
    TWindow* w = Find(hwnd);
    if (w == nullptr || name == nullptr)
        return nullptr;
    auto it = w->props.find(UpperCase(name));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, const char* name)
{
    TWindow* w = Find(hwnd);
    if (w == nullptr || name == nullptr)
        return nullptr;
    auto it = w->props.find(UpperCase(name));
    if (it == w->props.end())
        return nullptr;
    HANDLE data = it->second;
    w->props.erase(it);
    // nullptr comes back both for a missing name and for a stored null value.
    return data;
}
