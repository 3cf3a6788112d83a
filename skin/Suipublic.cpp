// The skin drawing routines.
#include "skin/Suipublic.h"

#include "platform/classes/TypInfo.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/DynLib.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

RECT Rect(int left, int top, int right, int bottom)
{
    return RECT{left, top, right, bottom};
}

// Width and Height are negative for an inverted rectangle; callers test for values of zero or less
// before drawing.
int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// A bitmap of the source rectangle's pixels, stretched to width x height.
std::unique_ptr<TBitmap> Piece(TBitmap* source, const RECT& from, int width, int height)
{
    auto piece = std::make_unique<TBitmap>();
    // The bitmap is sized before the copy. CopyRect then stretches `from` to width x height, or
    // copies 1:1 when the sizes are equal.
    piece->SetSize(width, height);
    piece->Canvas()->CopyRect(Rect(0, 0, width, height), source->Canvas(), from);
    return piece;
}

// ---- SpitDraw pieces ---------------------------------------------------------

enum class THorizontal { Left, Right };
enum class TVertical { Top, Bottom };

// Draws one corner and answers the rectangle it occupies (empty, at its
// position, when the corner has no pixels).
RECT DrawCorner(TBitmap* source, TCanvas* canvas, RECT q, const RECT& d, THorizontal side, TVertical end,
                const RECT& target, bool transparent)
{
    // The corner is the smaller of the source quarter and the target quarter, never negative. For
    // example, a 20-wide source (sw2 10) on a 16-wide target (w2 8) gives w 8.
    const int w = std::max(0, std::min(Width(q), Width(d)));
    const int h = std::max(0, std::min(Height(q), Height(d)));
    // Left corners keep the source's left columns and right corners its right columns, and the
    // same holds for top and bottom rows, so the picture's outer pixels stay at the target's outer
    // edges.
    if (side == THorizontal::Left)
        q.right = q.left + w;
    else
        q.left = q.right - w;
    if (end == TVertical::Top)
        q.bottom = q.top + h;
    else
        q.top = q.bottom - h;
    // Right and bottom corners are aligned to the target's right and bottom edges.
    const int x = side == THorizontal::Left ? 0 : target.right - w;
    const int y = end == TVertical::Top ? 0 : target.bottom - h;
    if (w > 0 && h > 0) {
        std::unique_ptr<TBitmap> piece = Piece(source, q, w, h);
        // The image list is what masks SUITransparentColor out; when transparent is false, masking
        // is turned off and the piece is added without a mask, so every pixel is drawn.
        auto list = std::make_unique<TImageList>(nullptr, w, h);
        if (transparent) {
            list->AddMasked(piece.get(), SUITransparentColor);
        } else {
            list->SetMasked(false);
            list->Add(piece.get(), nullptr);
        }
        list->Draw(canvas, x, y, 0);
    }
    // The rectangle is returned even when nothing was drawn, so the edges placed from it still get
    // positions; a zero-size corner lets an edge run to the target's side.
    return Rect(x, y, x + w, y + h);
}

// How an edge's source is cut when its target is smaller.
enum class TCut { None, KeepLeft, KeepRight, KeepTop, KeepBottom };

// Stretches the source rectangle into the target, magenta transparent.
void DrawStretched(TBitmap* source, TCanvas* canvas, RECT q, const RECT& d, TCut cut)
{
    const int w = Width(d);
    const int h = Height(d);
    // An empty target draws nothing.
    if (w <= 0 || h <= 0)
        return;
    // The cut keeps the piece's outer side when the target is thinner than the source. For
    // example, a left edge 10 columns wide drawn into 6 keeps its left 6 columns.
    switch (cut) {
    case TCut::KeepLeft:
        if (w < Width(q))
            q.right = q.left + w;
        break;
    case TCut::KeepRight:
        if (w < Width(q))
            q.left = q.right - w;
        break;
    case TCut::KeepTop:
        if (h < Height(q))
            q.bottom = q.top + h;
        break;
    case TCut::KeepBottom:
        if (h < Height(q))
            q.top = q.bottom - h;
        break;
    case TCut::None: break;
    }
    // An even source leaves a band of no pixels (its middle is between two
    // rows); there is nothing to stretch then.
    if (Width(q) <= 0 || Height(q) <= 0)
        return;
    // Piece already scales q to the target's size, so the StretchDraw that follows draws 1:1, with
    // SUITransparentColor left out.
    std::unique_ptr<TBitmap> piece = Piece(source, q, w, h);
    piece->SetTransparentColor(SUITransparentColor);
    piece->SetTransparent(true);
    canvas->StretchDraw(d, piece.get());
}

// ---- user32 ----------------------------------------------------------------

using TGetScrollBarInfo = BOOL (*)(HWND, LONG, SCROLLBARINFO*);
using TGetComboBoxInfo = BOOL (*)(HWND, COMBOBOXINFO*);
using TAnimateWindow = BOOL (*)(HWND, DWORD, DWORD);

// The module is loaded on first use and each entry is cached; a flag remembers a failed lookup so
// that it is not retried.
struct TUser32 {
    HMODULE module = nullptr;
    TGetScrollBarInfo getScrollBarInfo = nullptr;
    TGetComboBoxInfo getComboBoxInfo = nullptr;
    TAnimateWindow animateWindow = nullptr;
    bool infoUnavailable = false;
    bool animateUnavailable = false;
};

TUser32& User32()
{
    static TUser32 state;
    return state;
}

// The entry, looked up once; nullptr (and the flag set) when it is missing.
template <class F>
F Resolve(F& entry, bool& unavailable, const char* name)
{
    // When the entry is cached or already known to be missing, it returns at once without loading
    // anything.
    if (entry != nullptr || unavailable)
        return entry;
    TUser32& u = User32();
    // The library is loaded only once and shared by every entry; only SUIFreeUser32 frees it.
    if (u.module == nullptr)
        u.module = LoadLibrary("User32.dll");
    // If the library cannot load, the lookup fails and sets the flag just as a missing entry
    // would.
    void* address = u.module != nullptr ? GetProcAddress(u.module, name) : nullptr;
    if (address == nullptr) {
        unavailable = true;
        return nullptr;
    }
    entry = reinterpret_cast<F>(address);
    return entry;
}

}  // namespace

// ============================================================================
// Frames and nine-part drawing
// ============================================================================

void SpitBitmap(TBitmap* source, TBitmap* destination, int frameCount, int frameNumber)
{
    // A null source or destination does nothing.
    if (source == nullptr || destination == nullptr)
        return;
    // Through a bitmap of its own, so the source may be the destination.
    const std::unique_ptr<TBitmap> frame = CutFrame(*source, frameCount, frameNumber);
    PutFrame(frame.get(), *destination);
}

std::unique_ptr<TBitmap> CutFrame(TBitmap& source, int frameCount, int frameNumber)
{
    const int sw = source.Width();
    const int sh = source.Height();
    // Frames lie side by side across the width and are numbered from 1. For example, a 90-wide
    // strip with 3 frames gives f 30, and frame 2 covers columns 30..60. A frameCount of 0, or a
    // strip narrower than the count, gives nullptr.
    const int f = frameCount > 0 ? sw / frameCount : 0;
    if (f <= 0 || sh <= 0)
        return nullptr;
    return Piece(&source, Rect(f * (frameNumber - 1), 0, f * frameNumber, sh), f, sh);
}

void PutFrame(TBitmap* frame, TBitmap& destination)
{
    // A null frame, from a failed CutFrame, empties the destination instead of leaving the old
    // picture in it.
    if (frame == nullptr) {
        destination.SetSize(0, 0);
        return;
    }
    const int w = frame->Width();
    const int h = frame->Height();
    destination.SetSize(w, h);
    destination.Canvas()->CopyRect(Rect(0, 0, w, h), frame->Canvas(), Rect(0, 0, w, h));
}

void SpitDraw(TBitmap* source, TCanvas* canvas, const RECT& rect, bool transparent)
{
    if (source == nullptr || canvas == nullptr || source->Empty())
        return;
    const int sw = source->Width();
    const int sh = source->Height();
    const int w = Width(rect);
    const int h = Height(rect);
    // The halves round down, so a source 21 wide gives sw2 10 and a target 31 wide gives w2 15.
    const int sw2 = sw / 2;
    const int sh2 = sh / 2;
    const int w2 = w / 2;
    const int h2 = h / 2;

    // The corners are drawn first; the rectangles they return bound the edges and the middle,
    // which are stretched to fill what the corners leave.
    const RECT tl = DrawCorner(source, canvas, Rect(0, 0, sw2, sh2), Rect(0, 0, w2, h2), THorizontal::Left,
                               TVertical::Top, rect, transparent);
    const RECT bl = DrawCorner(source, canvas, Rect(0, sh - sh2 + 1, sw2, sh), Rect(0, h - h2 + 1, w2, h),
                               THorizontal::Left, TVertical::Bottom, rect, transparent);
    // The left edge runs from the top-left corner's bottom to the bottom-left corner's top, and
    // keeps its left columns if the target is narrower.
    DrawStretched(source, canvas, Rect(0, sh2, sw2, sh - sh2), Rect(0, tl.bottom, tl.right, bl.top), TCut::KeepLeft);
    const RECT tr = DrawCorner(source, canvas, Rect(sw - sw2 + 1, 0, sw, sh2), Rect(w - w2 + 1, 0, w, h2),
                               THorizontal::Right, TVertical::Top, rect, transparent);
    const RECT br =
        DrawCorner(source, canvas, Rect(sw - sw2 + 1, sh - sh2 + 1, sw, sh), Rect(w - w2 + 1, h - h2 + 1, w, h),
                   THorizontal::Right, TVertical::Bottom, rect, transparent);
    DrawStretched(source, canvas, Rect(sw - sw2 + 1, sh - sh2, sw, sh2 + 2), Rect(tr.left, tr.bottom, tr.right, br.top),
                  TCut::KeepRight);
    // The top edge spans between the two top corners and keeps its top rows.
    DrawStretched(source, canvas, Rect(sw2, 0, sw - sw2 + 1, sh2), Rect(tl.right, 0, tr.left, tl.bottom),
                  TCut::KeepTop);
    DrawStretched(source, canvas, Rect(sw2, sh2, sw - sw2 + 1, sh - sh2),
                  Rect(tl.right, tl.bottom, tr.left, br.top - 1), TCut::None);
    // The bottom edge starts one pixel left of and above the corners' inner bounds, so it is drawn
    // over the middle's neighbouring pixels.
    DrawStretched(source, canvas, Rect(sw2, sh - sh2, sw - sw2 + 1, sh),
                  Rect(tl.right - 1, bl.top - 1, br.left, br.bottom), TCut::KeepBottom);
}

void SpitDrawHorizontal(TBitmap* source, TCanvas* canvas, const RECT& rect, bool sampleTransparent, bool topPixel)
{
    if (source == nullptr || canvas == nullptr || source->Empty())
        return;
    const int sh = source->Height();
    // The strip is three equal parts across its width: left end, middle and right end. A strip
    // narrower than 3 pixels gives p 0 and draws nothing.
    const int p = source->Width() / 3;
    if (p <= 0)
        return;
    TColor key = SUITransparentColor;
    // When sampled, the key is the left column's pixel in the top or the bottom row instead of
    // SUITransparentColor.
    if (sampleTransparent)
        key = source->Canvas()->Pixels(0, topPixel ? 0 : sh - 1);

    auto list = std::make_unique<TImageList>(nullptr, p, sh);
    {
        // The list cuts the strip into its three parts.
        std::unique_ptr<TBitmap> parts = Piece(source, Rect(0, 0, 3 * p, sh), 3 * p, sh);
        list->AddMasked(parts.get(), key);
    }
    const int w = Width(rect);
    // A target narrower than one part shows only the strip's left w columns. For example, with p
    // 10 and a rect 6 wide, columns 0..5 are drawn.
    if (w < p) {
        if (w <= 0)
            return;
        std::unique_ptr<TBitmap> end = Piece(source, Rect(0, 0, w, sh), w, sh);
        end->SetTransparentColor(key);
        end->SetTransparent(true);
        canvas->Draw(rect.left, rect.top, end.get());
        return;
    }
    // The ends are drawn at their natural size and the middle is stretched between them. For
    // example, a rect from 0 to 100 with p 10 puts the left end at 0, the right end at 90 and the
    // middle over 10..90.
    list->Draw(canvas, rect.left, rect.top, 0);
    list->Draw(canvas, rect.right - p, rect.top, 2);
    TBitmap middle;
    list->GetBitmap(1, &middle);
    canvas->StretchDraw(Rect(rect.left + p, rect.top, rect.right - p, rect.bottom), &middle);
}

// ============================================================================
// Tiling and turning
// ============================================================================

void TileDraw(TCanvas* canvas, TPicture* picture, const RECT& rect)
{
    if (canvas == nullptr || picture == nullptr || picture->Graphic() == nullptr)
        return;
    const int pw = picture->Width();
    const int ph = picture->Height();
    if (pw <= 0 || ph <= 0)
        return;
    const int w = Width(rect);
    const int h = Height(rect);
    // Tiles are laid from the canvas origin; the rect supplies only the area's width and height.
    // The loop runs while x < w + pw, so w 100 with pw 30 draws at 0, 30, 60, 90 and 120.
    for (int y = 0; y < h + ph; y += ph)
        for (int x = 0; x < w + pw; x += pw)
            canvas->Draw(x, y, picture->Graphic());
}

namespace {

enum class TTurn { Left, Half, Right };

void Turn(TBitmap* bitmap, TTurn turn)
{
    if (bitmap == nullptr || bitmap->Empty())
        return;
    const int w = bitmap->Width();
    const int h = bitmap->Height();
    TBitmap result;
    // A half turn keeps the size, while quarter turns swap width and height.
    if (turn == TTurn::Half)
        result.SetSize(w, h);
    else
        result.SetSize(h, w);
    TCanvas* from = bitmap->Canvas();
    TCanvas* to = result.Canvas();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const TColor c = from->Pixels(x, y);
            switch (turn) {
            // Left moves (x, y) to (y, w - 1 - x): on a 3 x 2 bitmap, pixel (0, 0) lands at (0,
            // 2), the bottom-left of the 2 x 3 result, which is a counter-clockwise turn. Right
            // moves (0, 0) to (h - 1, 0), which is clockwise.
            case TTurn::Left: to->SetPixels(y, w - 1 - x, c); break;
            case TTurn::Half: to->SetPixels(w - 1 - x, h - 1 - y, c); break;
            case TTurn::Right: to->SetPixels(h - 1 - y, x, c); break;
            }
        }
    }
    // The result is drawn back into the same bitmap after resizing, so the caller's object is
    // turned in place.
    bitmap->SetSize(result.Width(), result.Height());
    bitmap->Canvas()->Draw(0, 0, &result);
}

}  // namespace

void RoundPicture(TBitmap* bitmap)
{
    Turn(bitmap, TTurn::Left);
}

void RoundPicture2(TBitmap* bitmap)
{
    Turn(bitmap, TTurn::Half);
}

void RoundPicture3(TBitmap* bitmap)
{
    Turn(bitmap, TTurn::Right);
}

// ============================================================================
// Window regions
// ============================================================================

HRGN CreateBitmapRegion(TBitmap* bitmap, TColor transparentColor)
{
    // An empty region is returned even for a null or empty bitmap, so the caller always gets a
    // region.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (bitmap == nullptr || bitmap->Empty())
        return region;
    const int sw = bitmap->Width();
    const int sh = bitmap->Height();
    // The top byte is masked off on both sides, so pixels compare by their colour bytes alone.
    const TColor key = transparentColor & 0x00FFFFFF;
    TCanvas* canvas = bitmap->Canvas();
    // Each row's runs of opaque pixels become one-row rectangles ORed into the region. For
    // example, a row T O O T gives start 1 and end 3, so columns 1 and 2 are included.
    for (int y = 0; y < sh; ++y) {
        int start = -1;
        for (int x = 0; x < sw; ++x) {
            const bool opaque = (canvas->Pixels(x, y) & 0x00FFFFFF) != key;
            if (opaque && start < 0)
                start = x;
            // A run ends at a transparent pixel or at the last column, which
            // itself is left out.
            if (start >= 0 && (!opaque || x == sw - 1)) {
                const int end = x;  // exclusive: the transparent pixel or the last column
                if (end > start) {
                    HRGN run = CreateRectRgn(start, y, end, y + 1);
                    CombineRgn(region, region, run, RGN_OR);
                    // CombineRgn has already merged the run into `region`, so the run's own region
                    // can be deleted.
                    DeleteObject(run);
                }
                start = -1;
            }
        }
    }
    return region;
}

void SetBitmapWindow(HWND window, TBitmap* bitmap, TColor transparentColor)
{
    // Once SetWindowRgn succeeds the system owns the region; TRUE makes the window redraw.
    SetWindowRgn(window, CreateBitmapRegion(bitmap, transparentColor), TRUE);
}

// ============================================================================
// Controls
// ============================================================================

void DoTrans(TCanvas* canvas, TControl* control)
{
    if (canvas == nullptr || control == nullptr)
        return;
    TWinControl* parent = control->Parent();
    if (parent == nullptr)
        return;
    HDC dc = canvas->Handle();
    // SaveDC and RestoreDC undo the origin offset and the clip after the parent has painted.
    const int saved = SaveDC(dc);
    // Shifting the origin by the control's position lets the parent paint in its own coordinates
    // while only the part behind the control lands on this canvas.
    OffsetViewportOrgEx(dc, -control->Left(), -control->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, parent->ClientWidth(), parent->ClientHeight());
    // The parent's erase comes before its paint, so the control shows the parent's background with
    // its content on top.
    parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
}

void SetWinControlTransparent(TWinControl* control)
{
    if (control == nullptr)
        return;
    TControlStyle style = control->ControlStyle();
    // Taking csOpaque off the control style, together with WS_EX_TRANSPARENT added to the existing
    // extended style, marks the control as not covering what lies behind it.
    style.Exclude(csOpaque);
    control->SetControlStyle(style);
    HWND window = control->Handle();
    SetWindowLong(window, GWL_EXSTYLE, GetWindowLong(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
}

void DrawControlBorder(TWinControl* control, TColor color, TColor innerColor, bool inner)
{
    if (control == nullptr)
        return;
    HWND window = control->Handle();
    // The window DC reaches the non-client frame. The window rectangle is moved to the origin
    // because this DC's coordinates start at the window's own corner.
    HDC dc = GetWindowDC(window);
    if (dc == nullptr)
        return;
    RECT r{};
    GetWindowRect(window, &r);
    r = Rect(0, 0, Width(r), Height(r));
    HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
    FrameRect(dc, &r, brush);
    // Each brush is deleted right after its FrameRect; when inner is set, the second frame lies
    // one pixel inside the first.
    DeleteObject(brush);
    if (inner) {
        r = Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        brush = CreateSolidBrush(ColorToRGB(innerColor));
        FrameRect(dc, &r, brush);
        DeleteObject(brush);
    }
    ReleaseDC(window, dc);
}

void PlaceControl(TControl* control, const POINT& point)
{
    if (control == nullptr)
        return;
    // Position and size are set by separate calls, so a control may move before it is resized.
    control->SetLeft(point.x);
    control->SetTop(point.y);
}

void PlaceControl(TControl* control, const RECT& rect)
{
    if (control == nullptr)
        return;
    control->SetLeft(rect.left);
    control->SetTop(rect.top);
    control->SetWidth(Width(rect));
    control->SetHeight(Height(rect));
}

RECT GetWorkAreaRect()
{
    TCustomForm* mainForm = Application != nullptr ? Application->MainForm() : nullptr;
    if (mainForm != nullptr) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // This is the work area of the monitor nearest the main form. Without a main form, or if
        // GetMonitorInfo fails, it falls back to SPI_GETWORKAREA, the primary monitor's work area.
        if (GetMonitorInfo(MonitorFromWindow(mainForm->Handle(), MONITOR_DEFAULTTONEAREST), &info) != FALSE)
            return info.rcWork;
    }
    RECT area{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

bool FormHasFocus(TCustomForm* form)
{
    TCustomForm* mainForm = Application != nullptr ? Application->MainForm() : nullptr;
    // Without a main form, only the form's own Active counts, and a null form gives false.
    if (mainForm == nullptr)
        return form != nullptr && form->Active();
    const bool mdiMain = mainForm->FormStyle() == fsMDIForm;
    // An MDI main form counts as focused even while the application is inactive.
    if (mdiMain && mainForm == form)
        return true;
    if (!Application->Active())
        return false;
    // A null form, or the main form itself, counts as focused whenever the application is active.
    if (form == nullptr || form == mainForm)
        return true;
    if (mdiMain) {
        // The active MDI child is read from the main form's client window; a form whose handle is
        // not allocated can match only through Active.
        const auto active = reinterpret_cast<HWND>(SendMessage(mainForm->ClientHandle(), WM_MDIGETACTIVE, 0, 0));
        const bool activeChild = form->HandleAllocated() && active == form->Handle();
        return activeChild || form->Active();
    }
    return form->Active();
}

void ContainerApplyUIStyle(TWinControl* container, TsuiUIStyle style, TsuiFileTheme* fileTheme)
{
    if (container == nullptr)
        return;
    // Only direct children are visited. A child lacking either property is skipped; otherwise
    // FileTheme is set before UIStyle.
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* child = container->Controls(i);
        if (!IsHasProperty(child, "FileTheme") || !IsHasProperty(child, "UIStyle"))
            continue;
        SetObjectProp(child, "FileTheme", fileTheme);
        SetOrdProp(child, "UIStyle", style);
    }
}

// ============================================================================
// Rectangles and text
// ============================================================================

bool InRect(const POINT& point, const RECT& rect)
{
    return InRect(point.x, point.y, rect);
}

bool InRect(int x, int y, const RECT& rect)
{
    // All four sides are inclusive, so with the rect {0, 0, 10, 10} the point (10, 10) counts as
    // inside.
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

AnsiString PCharToStr(const char* text)
{
    // A null pointer becomes an empty string.
    return text == nullptr ? AnsiString() : AnsiString(text);
}

// ============================================================================
// User32 entry points and the XP flag
// ============================================================================

bool SUIGetScrollBarInfo(HWND window, LONG objectId, SCROLLBARINFO* info)
{
    TUser32& u = User32();
    TGetScrollBarInfo entry = Resolve(u.getScrollBarInfo, u.infoUnavailable, "GetScrollBarInfo");
    // False when the entry cannot be found, or when the call itself returns FALSE.
    return entry != nullptr && entry(window, objectId, info) != FALSE;
}

bool SUIGetComboBoxInfo(HWND window, COMBOBOXINFO* info)
{
    TUser32& u = User32();
    TGetComboBoxInfo entry = Resolve(u.getComboBoxInfo, u.infoUnavailable, "GetComboBoxInfo");
    return entry != nullptr && entry(window, info) != FALSE;
}

bool SUIAnimateWindow(HWND window, DWORD time, DWORD flags)
{
    TUser32& u = User32();
    TAnimateWindow entry = Resolve(u.animateWindow, u.animateUnavailable, "AnimateWindow");
    return entry != nullptr && entry(window, time, flags) != FALSE;
}

void SUIFreeUser32()
{
    TUser32& u = User32();
    if (u.module != nullptr)
        FreeLibrary(u.module);
    // Resetting the whole state clears both the cached entries and the flags, so the next call
    // loads the library again instead of using pointers into a freed module.
    u = TUser32{};
}

bool IsWinXP()
{
    const TFormatSettings& s = FormatSettings();
    return s.OSMajorVersion >= 5 && s.OSMinorVersion != 0 && s.IsWindowsNT;
}
