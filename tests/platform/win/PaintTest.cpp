// Painting: update regions, WM_PAINT and its DC, erasing, child windows in
// their top-level window's buffer, window DCs, regions, printing, the screen.
#include "tests/platform/win/WinTest.h"

#include "platform/gdi/Gdi.h"

using TNames = std::vector<std::string>;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

}  // namespace

TEST_F(WinTest, InvalidationsMergeIntoOnePaint)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Pumping first clears any paint the window is owed from its creation, so the handler below
    // records only the two invalidations made after it is installed.
    Pump();
    std::vector<RECT> painted;
    Handle(h, [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        // BeginPaint validates the update region, which is why the second pump at the end is
        // expected to dispatch nothing at all.
        BeginPaint(hwnd, &ps);
        painted.push_back(ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    });
    const RECT a{10, 10, 20, 20};
    const RECT b{50, 40, 60, 70};
    // Both rects are queued before any pump, so the test expects them to reach the window as a
    // single WM_PAINT whose rcPaint is their bounding box: left min(10,50)=10, top min(10,40)=10,
    // right max(20,60)=60, bottom max(20,70)=70.
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    // Clearing after the invalidations leaves the log holding only what the following pump
    // dispatches.
    ClearLog();
    Pump();
    EXPECT_EQ(Names(h), (TNames{"WM_PAINT"}));
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], (RECT{10, 10, 60, 70}));
    ClearLog();
    Pump();
    EXPECT_TRUE(Names(h).empty());
}

TEST_F(WinTest, APaintThatDoesNotValidateIsNotRepeatedAtOnce)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Returning from WM_PAINT without BeginPaint leaves the whole region invalid; the test expects
    // that not to trigger an immediate second paint.
    Handle(h, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT)
            return 0;  // no BeginPaint
        return std::nullopt;
    });
    ClearLog();
    Pump();
    // A second pump with the region still invalid must not bring another WM_PAINT; if it did, the
    // count would be 2 here.
    Pump();
    EXPECT_EQ(Of(h, WM_PAINT).size(), 1u);
    // A fresh invalidation brings exactly one more paint, even though the old region was never
    // validated.
    InvalidateRect(h, nullptr, FALSE);
    Pump();
    EXPECT_EQ(Of(h, WM_PAINT).size(), 2u);
    RECT r;
    EXPECT_TRUE(GetUpdateRect(h, &r, FALSE));  // still there for the next BeginPaint
    // The region still covers the whole 100x100 client, because invalidating with a null rect
    // marks all of it.
    EXPECT_EQ(r, (RECT{0, 0, 100, 100}));
}

TEST_F(WinTest, BeginPaintClipsToTheUpdateRegion)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    Handle(h, PaintWith(kRed));
    Pump();
    EXPECT_EQ(Pixel(h, 5, 5), kRed);
    Handle(h, PaintWith(kBlue));
    const RECT part{10, 10, 20, 20};
    // RECT right and bottom are exclusive, so the invalid square covers pixels 10..19 in each
    // direction; the probes at x=9, x=20 and y=20 lie just outside it and must keep the first red
    // coat.
    InvalidateRect(h, &part, FALSE);
    Pump();
    EXPECT_EQ(Pixel(h, 15, 15), kBlue);
    EXPECT_EQ(Pixel(h, 9, 15), kRed);
    EXPECT_EQ(Pixel(h, 20, 15), kRed);
    EXPECT_EQ(Pixel(h, 15, 20), kRed);
}

TEST_F(WinTest, TheBackgroundIsErasedWithTheClassBrushUnlessTheWindowDoesIt)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 30, 30);
    Pump();
    // With no handler installed, the default erase is expected to fill the background with the
    // COLOR_WINDOW system colour.
    EXPECT_EQ(Pixel(h, 3, 3), GetSysColor(COLOR_WINDOW));
    bool fErase = false;
    Handle(h, [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND)
            return 0;  // not erased
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        fErase = ps.fErase != FALSE;
        EndPaint(hwnd, &ps);
        return 0;
    });
    InvalidateRect(h, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(fErase);
    // With bErase FALSE no WM_ERASEBKGND is sent and fErase stays false, so the log is expected to
    // show WM_PAINT alone.
    InvalidateRect(h, nullptr, FALSE);
    ClearLog();
    Pump();
    EXPECT_EQ(Names(h), (TNames{"WM_PAINT"}));  // no erase asked
    EXPECT_FALSE(fErase);
}

TEST_F(WinTest, ChildrenPaintIntoTheirTopLevelWindowClippedBySiblingsAndParent)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 60, 60);
    HWND lower = Create(WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, top);
    // This child spans 20..80 but its parent is only 60 wide, so everything past 59 must be
    // clipped away; (59,59) is the last pixel still inside.
    HWND upper = Create(WS_CHILD | WS_VISIBLE, 20, 20, 60, 60, top);  // reaches past the parent
    Handle(top, PaintWith(kBlack));
    Handle(lower, PaintWith(kRed));
    Handle(upper, PaintWith(kGreen));
    Pump();
    EXPECT_EQ(Pixel(top, 5, 5), kBlack);
    EXPECT_EQ(Pixel(top, 15, 15), kRed);
    // The children overlap on 20..39; a point there must show green, because the child created
    // later is stacked above the other.
    EXPECT_EQ(Pixel(top, 25, 25), kGreen);  // the upper sibling wins where they overlap
    EXPECT_EQ(Pixel(top, 59, 59), kGreen);
    // Repainting the lower one alone leaves the upper one's pixels alone.
    Handle(lower, PaintWith(kBlue));
    // Only the lower child repaints here; its blue must not overwrite the overlap, where the upper
    // sibling still shows green.
    InvalidateRect(lower, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Pixel(top, 15, 15), kBlue);
    EXPECT_EQ(Pixel(top, 25, 25), kGreen);
}

TEST_F(WinTest, ParentsPaintBeforeTheirChildrenAndClipChildrenKeepsThemApart)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 60, 60);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top);
    Handle(top, PaintWith(kBlack));
    Handle(child, PaintWith(kRed));
    Pump();
    // Without WS_CLIPCHILDREN an invalidated parent takes its children along.
    ClearLog();
    InvalidateRect(top, nullptr, FALSE);
    Pump();
    std::vector<HWND> order;
    for (const TLogged& l : Log())
        if (l.message == WM_PAINT)
            order.push_back(l.hwnd);
    // The parent is expected to receive its WM_PAINT before the child does, so the child's red
    // ends up on top of the parent's black.
    EXPECT_EQ(order, (std::vector<HWND>{top, child}));
    EXPECT_EQ(Pixel(top, 15, 15), kRed);
    // With it the parent's paint leaves the child's pixels alone.
    SetWindowLongPtr(top, GWL_STYLE, GetWindowLongPtr(top, GWL_STYLE) | WS_CLIPCHILDREN);
    ClearLog();
    Handle(top, PaintWith(kBlue));
    InvalidateRect(top, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(Of(child, WM_PAINT).empty());
    EXPECT_EQ(Pixel(top, 15, 15), kRed);
    EXPECT_EQ(Pixel(top, 5, 5), kBlue);
}

// What a child moved, shrunk or hidden leaves of its parent is painted by
// the parent, wherever the parent lies in its own parent and on the screen.
TEST_F(WinTest, MovingAChildRepaintsWhatItUncovered)
{
    struct TCase {
        const char* name;
        POINT topAt;
        RECT parentAt;  // within the top-level window; empty: the top-level window itself
    };
    const TCase cases[] = {
        {"the top-level window at the screen's origin", {0, 0}, {}},
        {"the top-level window elsewhere", {130, 90}, {}},
        {"a parent inside it, away from its origin", {130, 90}, {7, 29, 67, 89}},
    };
    for (const TCase& c : cases) {
        // SCOPED_TRACE tags any failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        HWND top = Create(WS_POPUP | WS_VISIBLE, c.topAt.x, c.topAt.y, 80, 100);
        Handle(top, PaintWith(kBlue));
        HWND parent = top;
        POINT origin{0, 0};  // the parent's client area in the top-level window
        if (!IsRectEmpty(&c.parentAt)) {
            // WS_CLIPCHILDREN keeps the inner parent's black paint out of the child's rectangle.
            parent = Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, c.parentAt.left, c.parentAt.top,
                            c.parentAt.right - c.parentAt.left, c.parentAt.bottom - c.parentAt.top, top);
            origin = POINT{c.parentAt.left, c.parentAt.top};
        }
        HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent);
        Handle(parent, PaintWith(kBlack));
        Handle(child, PaintWith(kRed));
        Pump();
        // Maps a point in the parent's client area to top-level coordinates; in the third case
        // origin is (7,29), so at(35,35) reads top-level pixel (42,64).
        auto at = [&](int x, int y) { return Pixel(top, origin.x + x, origin.y + y); };
        // Moving the child from (0,0) to (30,30) uncovers its old 0..19 square, which the parent
        // must repaint black.
        MoveWindow(child, 30, 30, 20, 20, TRUE);
        Pump();
        EXPECT_EQ(at(5, 5), kBlack);
        EXPECT_EQ(at(35, 35), kRed);
        // Shorter in steps: each band it leaves is the parent's again.
        for (int height = 15; height >= 5; height -= 5) {
            MoveWindow(child, 30, 30, 20, height, TRUE);
            Pump();
            EXPECT_EQ(at(35, 30 + height - 1), kRed) << height;
            EXPECT_EQ(at(35, 30 + height), kBlack) << height;
            EXPECT_EQ(at(35, 49), kBlack) << height;
        }
        // Hiding hands even the last 5-pixel band, rows 30..34, back to the parent, so row 32
        // turns black.
        ShowWindow(child, SW_HIDE);
        Pump();
        EXPECT_EQ(at(35, 32), kBlack);
        // Destroying the top-level window also destroys its children, so the next case starts with
        // none of this one's windows left.
        DestroyWindow(top);
    }
}

// A child restacked among its siblings, moved or not: where two overlap the
// upper one shows, whichever of the two was above before.
TEST_F(WinTest, RestackingAChildShowsTheUpperSiblingWhereTheyOverlap)
{
    struct TCase {
        const char* name;
        bool lowered;   // the first child under the second, or the second over the first
        POINT moveTo;   // where the restacked child goes; {-1, -1}: it stays
        RECT parentAt;  // within the top-level window; empty: the top-level window itself
    };
    const TCase cases[] = {
        {"lowered in place", true, {-1, -1}, {}},
        {"lowered and moved a little", true, {12, 14}, {}},
        {"lowered in a parent away from the origin", true, {-1, -1}, {7, 29, 67, 89}},
        {"raised in place", false, {-1, -1}, {}},
        {"raised in a parent away from the origin", false, {-1, -1}, {7, 29, 67, 89}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = Create(WS_POPUP | WS_VISIBLE, 130, 90, 80, 100);
        Handle(top, PaintWith(kBlue));
        HWND parent = top;
        POINT origin{0, 0};
        if (!IsRectEmpty(&c.parentAt)) {
            parent = Create(WS_CHILD | WS_VISIBLE, c.parentAt.left, c.parentAt.top, c.parentAt.right - c.parentAt.left,
                            c.parentAt.bottom - c.parentAt.top, top);
            origin = POINT{c.parentAt.left, c.parentAt.top};
        }
        // Created last, the red child is above the green one.
        HWND green = Create(WS_CHILD | WS_VISIBLE, 25, 25, 30, 30, parent);
        HWND red = Create(WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, parent);
        Handle(parent, PaintWith(kBlack));
        Handle(red, PaintWith(kRed));
        Handle(green, PaintWith(kGreen));
        Pump();
        auto at = [&](int x, int y) { return Pixel(top, origin.x + x, origin.y + y); };
        // Before restacking, the overlap point (30,30) shows red; this is what each case must turn
        // to green.
        ASSERT_EQ(at(30, 30), kRed);
        HWND moved = c.lowered ? red : green;
        UINT flags = SWP_NOSIZE | SWP_NOACTIVATE;
        // A negative moveTo means the child stays in place, so SWP_NOMOVE makes SetWindowPos
        // ignore the coordinates.
        if (c.moveTo.x < 0)
            flags |= SWP_NOMOVE;
        // Either the red child goes to the bottom or the green one to the top; both end with green
        // above red.
        SetWindowPos(moved, c.lowered ? HWND_BOTTOM : HWND_TOP, c.moveTo.x, c.moveTo.y, 0, 0, flags);
        Pump();
        EXPECT_EQ(at(30, 30), kGreen);
        // When red is moved to (12,14) it spans 12..41 and 14..43, so (38,38) stays in the overlap
        // and (20,20) stays red-only.
        EXPECT_EQ(at(38, 38), kGreen);
        EXPECT_EQ(at(20, 20), kRed);
        EXPECT_EQ(at(50, 50), kGreen);
        DestroyWindow(top);
    }
}

TEST_F(WinTest, TheWindowDcCoversTheFrameAndTheClientDcDoesNot)
{
    HWND h = Create(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 20, 20);
    Pump();
    HDC client = GetDC(h);
    HBRUSH red = CreateSolidBrush(kRed);
    // The rect reaches well past the client on every side; the client DC must clip it to the
    // client area.
    const RECT all{-5, -5, 50, 50};
    FillRect(client, &all, red);
    ReleaseDC(h, client);
    // With WS_BORDER, Pixel (0,0) is the one-pixel frame and (1,1) is the first client pixel, so
    // only the latter may turn red.
    EXPECT_EQ(Pixel(h, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(Pixel(h, 1, 1), kRed);
    HDC window = GetWindowDC(h);
    HBRUSH green = CreateSolidBrush(kGreen);
    const RECT corner{0, 0, 1, 1};
    // The window DC's origin is the window's own corner, so the 1x1 rect lands on the frame pixel
    // the client DC could not reach.
    FillRect(window, &corner, green);
    ReleaseDC(h, window);
    EXPECT_EQ(Pixel(h, 0, 0), kGreen);
    DeleteObject(red);
    DeleteObject(green);
    EXPECT_EQ(WindowFromDC(window), nullptr);  // released
}

TEST_F(WinTest, UpdateWindowPaintsAtOnce)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, h);
    Handle(h, PaintWith(kRed));
    Handle(child, PaintWith(kGreen));
    ClearLog();
    // UpdateWindow sends the paints directly, without a pump, and is expected to paint the child
    // as well.
    UpdateWindow(h);
    EXPECT_EQ(Of(h, WM_PAINT).size(), 1u);
    EXPECT_EQ(Of(child, WM_PAINT).size(), 1u);
    EXPECT_EQ(Pixel(h, 15, 15), kRed);
    // The child covers 0..9, so (5,5) is green while (15,15) is only the parent's red.
    EXPECT_EQ(Pixel(h, 5, 5), kGreen);
    ClearLog();
    // Nothing is left invalid after UpdateWindow, so the pump brings no second paint.
    Pump();
    EXPECT_TRUE(Of(h, WM_PAINT).empty());
}

TEST_F(WinTest, AnInvalidationDuringAnUpdateWindowPaintBringsAnotherPaint)
{
    // A window that grows while it paints (as an auto-sized control does)
    // invalidates its new part after BeginPaint: that part must be painted
    // by the next WM_PAINT from the queue.
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    std::vector<RECT> painted;
    Handle(h, [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        painted.push_back(ps.rcPaint);
        // Only the first paint resizes, so the second pump can check that the chain stops after
        // one extra paint.
        if (painted.size() == 1)
            SetWindowPos(hwnd, nullptr, 0, 0, 20, 30, SWP_NOMOVE | SWP_NOZORDER);
        EndPaint(hwnd, &ps);
        return 0;
    });
    // UpdateWindow dispatches synchronously, so painted already holds one entry before any pump.
    UpdateWindow(h);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], (RECT{0, 0, 20, 20}));
    Pump();
    ASSERT_EQ(painted.size(), 2u);
    // Growing from 20 to 30 high uncovers only rows 20..29, which is all the queued paint is
    // expected to cover.
    EXPECT_EQ(painted[1], (RECT{0, 20, 20, 30}));
    Pump();
    EXPECT_EQ(painted.size(), 2u);
}

TEST_F(WinTest, RedrawWindowFlags)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 20, 20);
    Pump();
    ClearLog();
    // RDW_ERASENOW delivers the frame and erase messages at once but not WM_PAINT itself.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ERASENOW);
    EXPECT_EQ(Names(h), (TNames{"WM_NCPAINT", "WM_ERASEBKGND"}));
    ClearLog();
    // RDW_UPDATENOW then delivers the WM_PAINT still owed for the region left from the previous
    // call.
    RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_EQ(Names(h), (TNames{"WM_PAINT"}));
    ClearLog();
    // RDW_INTERNALPAINT asks for a WM_PAINT even though no region is invalid; it arrives through
    // the pump.
    RedrawWindow(h, nullptr, nullptr, RDW_INTERNALPAINT);
    Pump();
    EXPECT_EQ(Names(h), (TNames{"WM_PAINT"}));
    ClearLog();
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE);
    // Validating straight after invalidating leaves nothing to paint, so the pump delivers no
    // message.
    RedrawWindow(h, nullptr, nullptr, RDW_VALIDATE);
    Pump();
    EXPECT_TRUE(Names(h).empty());
}

TEST_F(WinTest, ValidatedPartsAreNotPainted)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    Pump();
    RECT painted{};
    Handle(h, [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        painted = ps.rcPaint;
        EndPaint(hwnd, &ps);
        return 0;
    });
    InvalidateRect(h, nullptr, FALSE);
    const RECT bottom{0, 20, 40, 40};
    // Validating the bottom half of the full 40x40 invalidation leaves rows 0..19, so rcPaint
    // should be {0,0,40,20}.
    ValidateRect(h, &bottom);
    Pump();
    EXPECT_EQ(painted, (RECT{0, 0, 40, 20}));
}

TEST_F(WinTest, ARegionClipsPaintingAndHitTesting)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 100, 100, 40, 40);
    Handle(h, PaintWith(kRed));
    Pump();
    // A nonzero return means the region was set; from then on the system owns the region handle,
    // so the test never deletes it.
    ASSERT_NE(SetWindowRgn(h, CreateRectRgn(10, 10, 30, 30), TRUE), 0);
    // GetWindowRgn copies into an existing region, so an empty one is created to receive the copy.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(h, copy), SIMPLEREGION);
    RECT box;
    GetRgnBox(copy, &box);
    EXPECT_EQ(box, (RECT{10, 10, 30, 30}));
    DeleteObject(copy);
    // The display's record of the window is expected to carry the shape and its bounding box in
    // window coordinates.
    EXPECT_TRUE(display->Record(h)->shaped);
    EXPECT_EQ(display->Record(h)->shapeBox, (RECT{10, 10, 30, 30}));

    Handle(h, PaintWith(kGreen));
    Pump();
    EXPECT_EQ(Pixel(h, 15, 15), kGreen);
    EXPECT_EQ(Pixel(h, 5, 5), kRed);  // outside the region nothing was painted
    EXPECT_EQ(WindowFromPoint(POINT{115, 115}), h);
    // The window sits at (100,100), so screen (105,105) is window (5,5), outside the 10..29
    // region, and hit-testing must find no window there.
    EXPECT_EQ(WindowFromPoint(POINT{105, 105}), nullptr);
    // WM_NCHITTEST takes screen coordinates in lParam; the same point outside the region must
    // yield HTNOWHERE.
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(105, 105)), HTNOWHERE);

    SetWindowRgn(h, nullptr, TRUE);
    // With the region removed, GetWindowRgn has nothing to copy and returns RGN_ERROR.
    EXPECT_EQ(GetWindowRgn(h, copy), RGN_ERROR);
    EXPECT_EQ(WindowFromPoint(POINT{105, 105}), h);
    EXPECT_FALSE(display->Record(h)->shaped);
}

TEST_F(WinTest, AChildRegionClipsItsPaintAndLetsClicksThrough)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    Handle(top, PaintWith(kBlack));
    Handle(child, PaintWith(kRed));
    // A 20x20 corner ellipse leaves pixel (0,0) outside the region, so both paint and hit-testing
    // there must fall through to the parent.
    HRGN round = CreateRoundRectRgn(0, 0, 50, 50, 20, 20);
    SetWindowRgn(child, round, TRUE);
    Pump();
    EXPECT_EQ(Pixel(top, 25, 25), kRed);
    EXPECT_EQ(Pixel(top, 0, 0), kBlack);  // the rounded corner shows the parent
    EXPECT_EQ(WindowFromPoint(POINT{0, 0}), top);
    EXPECT_EQ(WindowFromPoint(POINT{25, 25}), child);
}

TEST_F(WinTest, PrintWindowDrawsTheClientThroughWmPrintClient)
{
    // No WS_VISIBLE: PrintWindow must draw the window anyway.
    HWND h = Create(WS_POPUP | WS_BORDER, 0, 0, 20, 20);
    Handle(h, [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PRINTCLIENT)
            return std::nullopt;
        HBRUSH b = CreateSolidBrush(kGreen);
        // The 20x20 window minus a one-pixel border on each side leaves an 18x18 client.
        const RECT r{0, 0, 18, 18};
        FillRect(reinterpret_cast<HDC>(w), &r, b);
        DeleteObject(b);
        return 0;
    });
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = 20;
    // A negative height makes a top-down DIB, so row 0 is the top of the image, matching the
    // GetPixel coordinates below.
    bmi.bmiHeader.biHeight = -20;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, target);
    ClearLog();
    EXPECT_TRUE(PrintWindow(h, dc, 0));  // a hidden window prints too
    EXPECT_EQ(Names(h), (TNames{"WM_PRINT", "WM_ERASEBKGND", "WM_PRINTCLIENT"}));
    // WM_PRINT draws the frame at (0,0) and offsets the client by the border, so client (0,0)
    // lands at (1,1) and client (17,17) at (18,18).
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GetPixel(dc, 1, 1), kGreen);
    EXPECT_EQ(GetPixel(dc, 18, 18), kGreen);
    DeleteDC(dc);
    DeleteObject(target);
}

TEST_F(WinTest, AHeldDcFollowsItsWindowWhenTheBufferIsRebuilt)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    Pump();
    HDC dc = GetDC(h);
    // A DC obtained before the resize must still draw into the window afterwards.
    MoveWindow(h, 0, 0, 200, 200, TRUE);  // the buffer is replaced
    Pump();
    HBRUSH red = CreateSolidBrush(kRed);
    // This rect exists only in the enlarged window, so red there proves the held DC follows the
    // new size.
    const RECT r{150, 150, 160, 160};
    FillRect(dc, &r, red);
    DeleteObject(red);
    ReleaseDC(h, dc);
    EXPECT_EQ(Pixel(h, 155, 155), kRed);
    HDC orphan = GetDC(h);
    // The DC is taken before the window goes, leaving a handle whose window no longer exists.
    DestroyWindow(h);
    const RECT all{0, 0, 10, 10};
    EXPECT_NE(FillRect(orphan, &all, GetSysColorBrush(COLOR_WINDOW)), -1);  // harmless, draws nothing
    ReleaseDC(nullptr, orphan);
}

TEST_F(WinTest, TheScreenDcShowsTheWindowsAndDrawsIntoThem)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
    Handle(h, PaintWith(kRed));
    Pump();
    HDC screen = GetDC(nullptr);
    // The window covers screen 100..149, so (120,120) shows its red while (10,10) shows the
    // desktop colour.
    EXPECT_EQ(GetPixel(screen, 120, 120), kRed);
    EXPECT_EQ(GetPixel(screen, 10, 10), GetSysColor(COLOR_DESKTOP));
    HBRUSH green = CreateSolidBrush(kGreen);
    const RECT r{90, 90, 110, 110};  // over the window's corner and the desktop
    FillRect(screen, &r, green);
    DeleteObject(green);
    ReleaseDC(nullptr, screen);
    // Screen 90..109 overlaps window pixels 0..9, so the screen DC's fill reaches (5,5) but not
    // (15,15).
    EXPECT_EQ(Pixel(h, 5, 5), kGreen);
    EXPECT_EQ(Pixel(h, 15, 15), kRed);
}

TEST_F(WinTest, ScrollWindowMovesPixelsAndChildren)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, h);
    Handle(h, PaintWith(kBlack));
    Handle(child, PaintWith(kRed));
    Pump();
    Handle(h, PaintWith(kBlue));
    ClearLog();
    // Scrolling down by 20 moves the child with the pixels, so its window rect becomes
    // {0,20,10,30}.
    ScrollWindow(h, 0, 20, nullptr, nullptr);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r, (RECT{0, 20, 10, 30}));
    EXPECT_EQ(Pixel(h, 5, 25), kRed);  // the pixels moved with it
    RECT update;
    ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
    EXPECT_EQ(update, (RECT{0, 0, 40, 20}));  // only the uncovered band needs painting
    Pump();
    EXPECT_EQ(Pixel(h, 5, 5), kBlue);
    // (25,35) holds the pixels scrolled down from (25,15), which were the first black coat, not
    // the new blue.
    EXPECT_EQ(Pixel(h, 25, 35), kBlack);
    // The child is moved but not repainted; its red came along with the scrolled pixels.
    EXPECT_TRUE(Of(child, WM_PAINT).empty());
}

TEST_F(WinTest, ScreenshotsComeOutAsPng)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 10, 10, 30, 20);
    Handle(h, PaintWith(kRed));
    Pump();
    const std::string path = ::testing::TempDir() + "win_screenshot.png";
    ASSERT_TRUE(display->SaveScreenshot(h, path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char head[8] = {};
    EXPECT_EQ(std::fread(head, 1, 8, f), 8u);
    std::fclose(f);
    // The file is removed before the header checks so it is not left behind if any of them fails.
    std::remove(path.c_str());
    // Bytes 1..3 of the standard PNG signature are the letters P, N and G.
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    EXPECT_EQ(head[3], 'G');
    HBITMAP screen = display->ScreenshotScreen();
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, screen);
    // The window covers screen 10..39 by 10..29, so (20,20) is red and (5,5) is desktop.
    EXPECT_EQ(GetPixel(dc, 20, 20), kRed);
    EXPECT_EQ(GetPixel(dc, 5, 5), GetSysColor(COLOR_DESKTOP));
    DeleteDC(dc);
    DeleteObject(screen);
}

TEST_F(WinTest, ATransparentWindowLetsTheSiblingsBelowPaintUnderIt)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 60, 60);
    HWND lower = Create(WS_CHILD | WS_VISIBLE, 0, 0, 60, 60, top);
    // WS_EX_TRANSPARENT is expected to make this child paint after the siblings below it, so
    // whatever it leaves untouched still shows them.
    HWND glass = Create(WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top, WS_EX_TRANSPARENT);
    Handle(top, PaintWith(kBlack));
    Handle(lower, PaintWith(kRed));
    Handle(glass, [](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND)
            return 1;
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);  // paints nothing: what is below shows
        EndPaint(hwnd, &ps);
        return 0;
    });
    ClearLog();
    Pump();
    EXPECT_EQ(Pixel(top, 15, 15), kRed);
    std::vector<HWND> order;
    for (const TLogged& l : Log())
        if (l.message == WM_PAINT)
            order.push_back(l.hwnd);
    // The transparent child is expected to paint last, after its parent and the sibling below.
    EXPECT_EQ(order, (std::vector<HWND>{top, lower, glass}));
}

TEST_F(WinTest, RedrawOffStopsPaintingUntilItIsOnAgain)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    Handle(h, PaintWith(kRed));
    Pump();
    // With redraw off, invalidations still accumulate but no WM_PAINT is dispatched and the old
    // pixels stay.
    SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    Handle(h, PaintWith(kGreen));
    InvalidateRect(h, nullptr, TRUE);
    ClearLog();
    Pump();
    EXPECT_TRUE(Of(h, WM_PAINT).empty());
    EXPECT_EQ(Pixel(h, 5, 5), kRed);
    // Turning redraw back on lets the pending invalidation through on the next pump.
    SendMessageA(h, WM_SETREDRAW, TRUE, 0);
    Pump();
    EXPECT_EQ(Pixel(h, 5, 5), kGreen);  // the invalidation made meanwhile is kept
}

TEST_F(WinTest, AHiddenWindowIsPaintedWhenShown)
{
    HWND h = Create(WS_POPUP, 0, 0, 20, 20);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, h);
    Handle(h, PaintWith(kRed));
    Handle(child, PaintWith(kGreen));
    Pump();
    // A window created without WS_VISIBLE receives no paint while it stays hidden.
    EXPECT_TRUE(Of(h, WM_PAINT).empty());
    // SW_SHOWNA shows the window without activating it; the hidden parent and its child are then
    // both painted.
    ShowWindow(h, SW_SHOWNA);
    Pump();
    EXPECT_EQ(Pixel(h, 15, 15), kRed);
    EXPECT_EQ(Pixel(h, 5, 5), kGreen);
    EXPECT_GE(display->Record(h)->presents, 1);  // shown when the loop ran out of work
}
