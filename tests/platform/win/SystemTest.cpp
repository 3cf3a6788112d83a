// Metrics, parameters and monitors; scroll bars; effects; the clipboard and
// beep seams; the entries published by name.
#include "tests/platform/win/WinTest.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/DynLib.h"
#include "platform/win/Beeper.h"
#include "platform/win/Clipboard.h"

using TNames = std::vector<std::string>;

// The values pinned here are those of the default headless display from WinTest::SetUp: one 1024 x
// 768 monitor whose work area is the whole screen.
TEST_F(WinTest, MetricsAreTheClassicOnesAndTheScreenIsTheDisplays)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXSIZE), 18);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (RECT{0, 0, 1024, 768}));
    NONCLIENTMETRICSA ncm;
    // Reading the non-client metrics succeeds with the structure's own size; with cbSize set to
    // 500 and a zero size argument, the same request below must fail.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    // Only a non-empty menu font face is required, not a particular font.
    EXPECT_NE(ncm.lfMenuFont.lfFaceName[0], '\0');
    EXPECT_EQ(ncm.iScrollWidth, 16);
    ncm.cbSize = 500;
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 0, &ncm, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x7777, 0, &work, 0));
}

// Replaces the default setup with a display of two monitors: the primary 800 x 600 one, whose work
// area stops 40 pixels short at the bottom, and a 1280 x 1024 one to its right, whose work area
// starts 30 pixels down. Its window class uses DefWindowProcA, so nothing is logged and no
// handlers run.
class TwoMonitorTest : public WinTest {
protected:
    void SetUp() override
    {
        auto headless = std::make_unique<THeadlessDisplay>(std::vector<TMonitor>{
            TMonitor{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 560}},
            TMonitor{RECT{800, 0, 2080, 1024}, RECT{800, 30, 2080, 1024}},
        });
        // The raw pointer is taken before SetDisplay takes ownership, so the test can still reach
        // the display.
        display = headless.get();
        SetDisplay(std::move(headless));
        WinInit();
        WNDCLASSA wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "MgTest";
        RegisterClassA(&wc);
    }
};

TEST_F(TwoMonitorTest, TheWorkAreaIsTheNearestMonitors)
{
    // left lies wholly on the first monitor and right wholly on the second, while across spans x
    // 700 to 1000: 100 pixels on the first monitor and 200 on the second.
    HWND left = CreateWindowExA(0, "MgTest", "", WS_POPUP, 100, 100, 50, 50, nullptr, nullptr, 0, nullptr);
    HWND right = CreateWindowExA(0, "MgTest", "", WS_POPUP, 1000, 100, 50, 50, nullptr, nullptr, 0, nullptr);
    HWND across = CreateWindowExA(0, "MgTest", "", WS_POPUP, 700, 100, 300, 50, nullptr, nullptr, 0, nullptr);
    MONITORINFO mi;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(left, MONITOR_DEFAULTTONEAREST), &mi));
    EXPECT_EQ(mi.rcWork, (RECT{0, 0, 800, 560}));
    // Only the monitor at the origin is flagged primary, and the other one reports zero flags.
    EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(right, MONITOR_DEFAULTTONEAREST), &mi));
    EXPECT_EQ(mi.rcWork, (RECT{800, 30, 2080, 1024}));
    EXPECT_EQ(mi.dwFlags, 0u);
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(across, MONITOR_DEFAULTTONEAREST), &mi));
    EXPECT_EQ(mi.rcMonitor, (RECT{800, 0, 2080, 1024}));  // the larger part is there
    // (5000, 5000) is below and to the right of both monitors, so DEFAULTTONULL gives no monitor;
    // (5000, 500) with DEFAULTTONEAREST resolves to the right-hand monitor.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 500}, MONITOR_DEFAULTTONEAREST),
              MonitorFromWindow(right, MONITOR_DEFAULTTONEAREST));
    // The virtual screen runs from x 0 to 2080, the right edge of the second monitor.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2080);
    // Maximising uses the monitor's work area.
    ShowWindow(right, SW_MAXIMIZE);
    RECT r;
    GetWindowRect(right, &r);
    EXPECT_EQ(r, (RECT{800, 30, 2080, 1024}));  // a popup has no sizing frame to hide
}

TEST_F(WinTest, ScrollBarsShowWithTheirRangeAndReportTheirState)
{
    // A 200 x 200 popup at (100, 100) without a border, so its client area starts out as the whole
    // window.
    HWND h = Create(WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 200;  // clamped to max - page + 1
    // The return value is the clamped position: 99 - 10 + 1 = 90, the last position at which a
    // 10-line page still fits in 0..99. Setting a range that the page doesn't cover turns
    // WS_VSCROLL on.
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 90);
    EXPECT_NE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
    RECT client;
    GetClientRect(h, &client);
    // The bar takes SM_CXVSCROLL, 16 pixels, off the client width: 200 - 16 = 184.
    EXPECT_EQ(client.right, 184);
    SCROLLINFO back;
    back.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &back));
    EXPECT_EQ(back.nMax, 99);
    EXPECT_EQ(back.nPage, 10u);
    EXPECT_EQ(back.nPos, 90);
    SCROLLBARINFO sbi;
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    // In screen coordinates the bar runs from x 284 to 300 (the window's right edge at 300, less
    // 16) and down the full 200-pixel height.
    EXPECT_EQ(sbi.rcScrollBar, (RECT{284, 100, 300, 300}));
    EXPECT_EQ(sbi.dxyLineButton, 16);
    EXPECT_EQ(sbi.rgstate[0], 0u);
    // Thumb positions count from the bar's top. The down arrow starts at 200 - 16 = 184, so a
    // thumb ending there is at position 90, the last one, and it is 16 pixels long.
    EXPECT_EQ(sbi.xyThumbBottom, 200 - 16);  // at the end of the track
    EXPECT_EQ(sbi.xyThumbTop, 200 - 16 - 16);
    // The horizontal bar was never given a range, so it reports itself invisible.
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_HSCROLL, &sbi));
    EXPECT_EQ(sbi.rgstate[0], STATE_SYSTEM_INVISIBLE);
    // A cbSize other than the structure's own is refused; it is set back before the last query.
    sbi.cbSize = 40;
    EXPECT_FALSE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    // A page that shows everything hides the bar again...
    si.fMask = SIF_PAGE;
    // A page of 100 covers all 100 positions of 0..99, which leaves nothing to scroll.
    si.nPage = 100;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
    // ...or disables it when asked to keep it.
    si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    EXPECT_NE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
    sbi.cbSize = sizeof sbi;
    GetScrollBarInfo(h, OBJID_VSCROLL, &sbi);
    EXPECT_EQ(sbi.rgstate[0], STATE_SYSTEM_UNAVAILABLE);
}

TEST_F(WinTest, ScrollPositionsBeyondSixteenBitsStayWhole)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    SetScrollRange(h, SB_VERT, 0, 1000000, FALSE);
    SetScrollPos(h, SB_VERT, 70000, TRUE);
    // 70000 is beyond 65535, so a position carried in only 16 bits would come back truncated; the
    // full value must survive.
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 70000);
}

TEST_F(WinTest, ClickingAScrollArrowSendsLineMessagesWhileHeld)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    SetScrollRange(h, SB_VERT, 0, 100, TRUE);
    Pump();
    ClearLog();
    // With the window at the origin, (190, 195) falls in the bottom 16 x 16 square of the vertical
    // bar.
    MouseDown(190, 195);  // the down arrow
    // The idle handler releases the button the first time the loop runs out of work, so the press
    // lasts until then.
    display->SetIdleHandler([] {
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        return true;
    });
    RunFor(1000);
    Pump();
    std::vector<WORD> codes;
    for (const TLogged& l : Of(h, WM_VSCROLL))
        codes.push_back(LOWORD(l.wParam));
    // At least the first line step and the closing SB_ENDSCROLL must arrive; any repeats while the
    // button is held fall between them.
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), SB_LINEDOWN);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
}

TEST_F(WinTest, ComboBoxInformationIsAskedOfTheWindow)
{
    HWND combo = Create(WS_POPUP, 0, 0, 100, 21);
    HWND list = Create(WS_POPUP, 0, 21, 100, 100);
    // Only a window whose procedure answers CB_GETCOMBOBOXINFO counts as a combo box here. The
    // handler itself fills in the button rectangle and the list handle.
    Handle(combo, [list](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != CB_GETCOMBOBOXINFO)
            return std::nullopt;
        auto* info = reinterpret_cast<COMBOBOXINFO*>(l);
        info->rcButton = RECT{83, 2, 98, 19};
        info->hwndList = list;
        return TRUE;
    });
    COMBOBOXINFO info;
    info.cbSize = COMBOBOXINFO_SIZE32;  // the size callers fill in
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    EXPECT_EQ(info.rcButton, (RECT{83, 2, 98, 19}));
    EXPECT_EQ(info.hwndList, list);
    // A size of 12 is too small for the structure and is refused.
    info.cbSize = 12;
    EXPECT_FALSE(GetComboBoxInfo(combo, &info));
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetComboBoxInfo(list, &info));  // not a combo box: nobody answers
}

TEST_F(WinTest, TheUser32EntriesAreFoundByName)
{
    // The entries are looked up by name at run time, so each must be published under its exact
    // name.
    HMODULE user32 = LoadLibrary("USER32.DLL");
    ASSERT_NE(user32, nullptr);
    using TGetScrollBarInfo = BOOL (*)(HWND, LONG, SCROLLBARINFO*);
    using TAnimateWindow = BOOL (*)(HWND, DWORD, DWORD);
    using TGetComboBoxInfo = BOOL (*)(HWND, COMBOBOXINFO*);
    auto getScrollBarInfo = reinterpret_cast<TGetScrollBarInfo>(GetProcAddress(user32, "GetScrollBarInfo"));
    auto animate = reinterpret_cast<TAnimateWindow>(GetProcAddress(user32, "AnimateWindow"));
    auto getCombo = reinterpret_cast<TGetComboBoxInfo>(GetProcAddress(user32, "GetComboBoxInfo"));
    ASSERT_NE(getScrollBarInfo, nullptr);
    ASSERT_NE(animate, nullptr);
    ASSERT_NE(getCombo, nullptr);
    HWND h = Create(WS_POPUP | WS_VSCROLL, 0, 0, 100, 100);
    SCROLLBARINFO sbi;
    // Calling through the looked-up pointer works like the direct call: a window created with
    // WS_VSCROLL has a vertical bar to describe.
    EXPECT_TRUE(getScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    FreeLibrary(user32);
}

TEST_F(WinTest, AnimateWindowSlidesAWindowInOnTheClock)
{
    // The notifier: slides in from the bottom (0x40008) and out downwards (0x50004).
    HWND h = Create(WS_POPUP, 700, 600, 200, 100, nullptr, WS_EX_TOOLWINDOW);
    // The window paints only through WM_PRINTCLIENT, filling its 200 x 100 client area blue into
    // the DC it is given; the animation is expected to ask for this exactly once.
    Handle(h, [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PRINTCLIENT)
            return std::nullopt;
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
        const RECT r{0, 0, 200, 100};
        FillRect(reinterpret_cast<HDC>(w), &r, b);
        DeleteObject(b);
        return 0;
    });
    ClearLog();
    ASSERT_TRUE(AnimateWindow(h, 200, AW_SLIDE | AW_VER_NEGATIVE));
    // The animation runs on the manual clock and advances it by exactly the 200 ms duration.
    EXPECT_EQ(clock.Ticks(), 200u);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(Of(h, WM_PRINTCLIENT).size(), 1u);
    EXPECT_EQ(Pixel(h, 100, 50), RGB(0, 0, 255));
    EXPECT_FALSE(display->Record(h)->shaped);  // the frames' shapes are gone at the end
    EXPECT_GE(display->Record(h)->presents, 1);
    EXPECT_FALSE(AnimateWindow(h, 200, AW_SLIDE | AW_VER_NEGATIVE));  // already shown
    // Hiding takes 100 ms more, which brings the clock to 300.
    ASSERT_TRUE(AnimateWindow(h, 100, AW_HIDE | AW_SLIDE | AW_VER_POSITIVE));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(clock.Ticks(), 300u);
    // With the window hidden again, a show that combines AW_SLIDE and AW_BLEND is still expected
    // to fail.
    EXPECT_FALSE(AnimateWindow(h, 100, AW_SLIDE | AW_BLEND));
}

TEST_F(WinTest, LayeredWindowsHaveAnOpacity)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    EXPECT_FALSE(SetLayeredWindowAttributes(h, 0, 0, LWA_ALPHA));  // not layered
    SetWindowLongPtr(h, GWL_EXSTYLE, GetWindowLongPtr(h, GWL_EXSTYLE) | WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(h, 0, 0, LWA_ALPHA));  // the main window before login
    EXPECT_EQ(display->Record(h)->opacity, 0);
    // alpha starts at 1 and flags at 0, so reading back 0 and LWA_ALPHA shows that both were
    // written.
    BYTE alpha = 1;
    DWORD flags = 0;
    // The colour-key pointer may be null when only alpha and flags are wanted.
    ASSERT_TRUE(GetLayeredWindowAttributes(h, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(flags, LWA_ALPHA);
    SetLayeredWindowAttributes(h, 0, 255, LWA_ALPHA);
    EXPECT_EQ(display->Record(h)->opacity, 255);
}

TEST_F(WinTest, TheClipboardIsASeam)
{
    auto memory = std::make_unique<TMemoryClipboard>();
    // The raw pointer is kept so the test can count changes after the clipboard owns the store.
    TMemoryClipboard* fake = memory.get();
    SetClipboardStore(std::move(memory));
    ClipboardStore().Clear();
    // The text holds a byte above 0x7F and must come back byte for byte.
    ClipboardStore().SetText("Caf\xE9");
    AnsiString text;
    ASSERT_TRUE(ClipboardStore().GetText(text));
    EXPECT_EQ(text, "Caf\xE9");
    // IsClipboardFormatAvailable answers from the installed store: text is there, but a bitmap is
    // not yet.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    HBITMAP b = CreateBitmap(3, 2, 1, 32, nullptr);
    ClipboardStore().SetBitmap(b);
    // The caller's bitmap is deleted right after it is handed over, yet a 3 x 2 bitmap is still
    // read back; the test also deletes the handle that GetBitmap returns.
    DeleteObject(b);
    HBITMAP back = ClipboardStore().GetBitmap();
    ASSERT_NE(back, nullptr);
    BITMAP bm;
    GetObject(back, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    DeleteObject(back);
    // Three changes: Clear, SetText and SetBitmap; the reads don't count.
    EXPECT_EQ(fake->Changes(), 3);
    // Passing null puts back the store that is used when none is installed.
    SetClipboardStore(nullptr);
    AnsiString none;
    EXPECT_FALSE(ClipboardStore().GetText(none));  // the default store, empty, headless
    ClipboardStore().SetText("x");
    EXPECT_TRUE(ClipboardStore().GetText(none));
}

TEST_F(WinTest, BeepsGoThroughTheBeeper)
{
    // MessageBeep reaches the installed beeper with its type unchanged and in call order; the raw
    // pointer keeps the recorder reachable after ownership moves.
    auto recording = std::make_unique<TRecordingBeeper>();
    TRecordingBeeper* beeper = recording.get();
    SetBeeper(std::move(recording));
    MessageBeep(0);
    MessageBeep(MB_ICONHAND);
    EXPECT_EQ(beeper->Beeps(), (std::vector<UINT>{0, MB_ICONHAND}));
    // Resetting to null leaves this test's recorder uninstalled for the tests that follow.
    SetBeeper(nullptr);
}

// The program's beeper rings the display's bell, once a beep.
TEST_F(WinTest, TheDisplayBeeperRingsTheDisplaysBell)
{
    SetBeeper(std::make_unique<TDisplayBeeper>());
    MessageBeep(0);
    MessageBeep(MB_ICONHAND);
    // Two beeps of different types ring the bell twice, so the type doesn't change the count.
    EXPECT_EQ(display->Bells(), 2);
    SetBeeper(nullptr);
}
