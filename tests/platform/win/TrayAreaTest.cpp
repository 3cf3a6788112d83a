// The notification area: what the display is told, the user's clicks on an
// icon as the display reports them (double clicks, the pointer), the area
// appearing and going away, and an icon's picture in the area's size.
#include "tests/platform/win/WinTest.h"

#include "platform/win/TrayArea.h"

namespace {

// Posted to the owner for the icon's mouse events, with the icon id in wParam and the mouse
// message in lParam, which is how Callbacks reads them.
constexpr UINT kCallback = WM_APP + 7;

// Each test starts with one icon (id 1, owned by a zero-sized popup, with a 2 x 1 picture and the
// tip Marrowgate) and an empty log; TearDown removes the icon.
class TrayAreaTest : public WinTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, because it installs the display and the window system that
        // TrayAreaShow reports to.
        WinTest::SetUp();
        owner = Create(WS_POPUP, 0, 0, 0, 0);
        TTrayAreaIcon icon;
        icon.Window = owner;
        icon.Id = 1;
        icon.CallbackMessage = kCallback;
        icon.Tip = "Marrowgate";
        icon.Width = 2;
        icon.Height = 1;
        icon.Pixels = {0xFFFF0000u, 0xFF0000FFu};
        TrayAreaShow(icon);
        ClearLog();
    }
    void TearDown() override
    {
        // The icon is removed before WinTest::TearDown shuts the window system down.
        TrayAreaRemove(owner, 1);
        WinTest::TearDown();
    }

    // The mouse messages the icon's window got through its callback.
    [[nodiscard]] std::vector<std::string> Callbacks() const
    {
        std::vector<std::string> out;
        for (const TLogged& m : Of(owner, kCallback)) {
            EXPECT_EQ(m.wParam, 1u);
            out.push_back(MessageName(static_cast<UINT>(m.lParam)));
        }
        return out;
    }

    HWND owner = nullptr;
};

}  // namespace

TEST_F(TrayAreaTest, TheDisplayIsToldOfEveryIconShownChangedAndRemoved)
{
    ASSERT_EQ(display->TrayIcons().size(), 1u);
    EXPECT_EQ(display->TrayIcons()[0].Tip, "Marrowgate");
    // Showing again with the same owner and id replaces the icon: the display still holds one
    // icon, now with the new pixels.
    TTrayAreaIcon changed = TrayAreaIcons()[0];
    changed.Pixels = {0xFF00FF00u, 0u};
    TrayAreaShow(changed);
    ASSERT_EQ(display->TrayIcons().size(), 1u);
    EXPECT_EQ(display->TrayIcons()[0].Pixels, changed.Pixels);
    TrayAreaRemove(owner, 1);
    // Removal clears both the display's list and the program's own.
    EXPECT_TRUE(display->TrayIcons().empty());
    EXPECT_TRUE(TrayAreaIcons().empty());
}

TEST_F(TrayAreaTest, TheDisplaysClicksArePostedAsTheCallbackWithDoubleClicksAndThePointer)
{
    // Button numbers are 1 left, 3 right and 2 middle, as the expected names show, while 4 and 5
    // post nothing; time is in milliseconds from the case's base.
    struct TPress {
        int button;
        bool down;
        POINT at;
        DWORD time;
    };
    struct Case {
        const char* name;
        std::vector<TPress> presses;
        std::vector<std::string> expected;
    };
    // A double click needs the second down close in time and place: 300 ms apart and 1 pixel off
    // each way pair up, while 501 ms or 3 pixels don't. After a pair, a third down starts over,
    // and a down of another button in between breaks the pair.
    const Case cases[] = {
        {"a click", {{1, true, {900, 10}, 1000}, {1, false, {900, 10}, 1080}}, {"WM_LBUTTONDOWN", "WM_LBUTTONUP"}},
        {"a double click",
         {{1, true, {900, 10}, 1000},
          {1, false, {900, 10}, 1050},
          {1, true, {901, 11}, 1300},
          {1, false, {901, 11}, 1350}},
         {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_LBUTTONDBLCLK", "WM_LBUTTONUP"}},
        {"the second press too late",
         {{1, true, {900, 10}, 1000},
          {1, false, {900, 10}, 1050},
          {1, true, {900, 10}, 1501},
          {1, false, {900, 10}, 1550}},
         {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_LBUTTONDOWN", "WM_LBUTTONUP"}},
        {"the second press too far",
         {{1, true, {900, 10}, 1000},
          {1, false, {900, 10}, 1050},
          {1, true, {903, 10}, 1100},
          {1, false, {903, 10}, 1150}},
         {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_LBUTTONDOWN", "WM_LBUTTONUP"}},
        {"a third press starts again",
         {{1, true, {900, 10}, 1000}, {1, true, {900, 10}, 1100}, {1, true, {900, 10}, 1200}},
         {"WM_LBUTTONDOWN", "WM_LBUTTONDBLCLK", "WM_LBUTTONDOWN"}},
        {"another button between",
         {{1, true, {900, 10}, 1000}, {3, true, {900, 10}, 1050}, {1, true, {900, 10}, 1100}},
         {"WM_LBUTTONDOWN", "WM_RBUTTONDOWN", "WM_LBUTTONDOWN"}},
        {"right and middle",
         {{3, true, {900, 10}, 1000},
          {3, false, {900, 10}, 1050},
          {2, true, {900, 10}, 1100},
          {2, false, {900, 10}, 1150}},
         {"WM_RBUTTONDOWN", "WM_RBUTTONUP", "WM_MBUTTONDOWN", "WM_MBUTTONUP"}},
        {"other buttons (the wheel)", {{4, true, {900, 10}, 1000}, {5, false, {900, 10}, 1050}}, {}},
    };
    DWORD base = 0;
    for (const Case& c : cases) {
        ClearLog();
        base += 10000;  // each case well after the one before
        for (const TPress& p : c.presses)
            DisplayTrayMouse(owner, 1, p.button, p.down, p.at, base + p.time);
        EXPECT_TRUE(Callbacks().empty()) << c.name << ": posted, not sent";
        Pump();
        EXPECT_EQ(Callbacks(), c.expected) << c.name;
        if (!c.expected.empty()) {
            // Each event also moves the cursor, so after any posted callback it sits at the last
            // press's point.
            POINT cursor{};
            (void)GetCursorPos(&cursor);
            EXPECT_EQ(cursor.x, c.presses.back().at.x) << c.name;
            EXPECT_EQ(cursor.y, c.presses.back().at.y) << c.name;
        }
    }
    // No such icon: nothing.
    ClearLog();
    // Id 2 names no icon of this owner, so the report is dropped.
    DisplayTrayMouse(owner, 2, 1, true, POINT{1, 1}, base + 20000);
    Pump();
    EXPECT_TRUE(Callbacks().empty());
}

TEST_F(TrayAreaTest, TheIconsWindowsHearOfTheAreaAppearingAndGoingAway)
{
    // The message number is registered once, and the same nonzero value comes back on every call.
    const UINT changed = TrayAreaChangedMessage();
    EXPECT_NE(changed, 0u);
    EXPECT_EQ(changed, TrayAreaChangedMessage());
    display->SetNotificationArea(false);
    display->SetNotificationArea(false);  // no change, no notice
    Pump();
    display->SetNotificationArea(true);
    Pump();
    // Two notices in all: wParam 0 when the area went away and 1 when it came back.
    const std::vector<TLogged> notices = Of(owner, changed);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].wParam, 0u);
    EXPECT_EQ(notices[1].wParam, 1u);
}

// The icon is scaled by the largest whole factor that fits both ways and then centred, or shrunk
// when the area is smaller in either direction; empty cells are 0. For a 6 x 4 area the factor is
// min(6/2, 4/2) = 2, giving a 4 x 4 picture that starts at column (6 - 4) / 2 = 1.
TEST(TrayIconPicture, TheIconSitsCentredAtWholeMultiplesOrShrunkToTheArea)
{
    // A 2 x 2 icon: R G / B W.
    TTrayAreaIcon icon;
    icon.Width = 2;
    icon.Height = 2;
    constexpr std::uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, W = 0xFFFFFFFFu, o = 0u;
    icon.Pixels = {R, G, B, W};
    struct Case {
        const char* name;
        int width;
        int height;
        std::vector<std::uint32_t> expected;
    };
    // In 3 x 3 the spare column and row go to the right and bottom; in 1 x 2 the shrunk 1 x 1
    // picture sits in the top cell.
    const Case cases[] = {
        {"its own size", 2, 2, {R, G, B, W}},
        {"one more each way: centred, not scaled", 3, 3, {R, G, o, B, W, o, o, o, o}},
        {"twice its size", 4, 4, {R, R, G, G, R, R, G, G, B, B, W, W, B, B, W, W}},
        {"a tall area", 2, 4, {o, o, R, G, B, W, o, o}},
        {"a wide area, twice", 6, 4, {o, R, R, G, G, o, o, R, R, G, G, o, o, B, B, W, W, o, o, B, B, W, W, o}},
        {"smaller: shrunk", 1, 1, {R}},
        {"smaller one way", 1, 2, {R, o}},
        {"nothing", 0, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayIconPicture(icon, c.width, c.height), c.expected) << c.name;
    // An icon without a picture shows the area's background.
    icon.Pixels.clear();
    EXPECT_EQ(TrayIconPicture(icon, 2, 1), (std::vector<std::uint32_t>{o, o}));
}

// A minimise of the program's own is the window manager's to carry out
// (played by the display: it is asked, and the window stays as it is),
// except for a window that hides in the area while the user can reach it,
// which the window system minimises at once, on its way there.
TEST_F(TrayAreaTest, OnlyAWindowThatHidesInTheReachableAreaIsMinimisedAtOnce)
{
    // The display is made to take minimise requests itself, so a minimise left to the display
    // shows up as a counted ask.
    display->SetAsksMinimized(true);
    const HWND intoTray = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    // The first window claims to hide in the area by answering TrayAreaHidesMinimizedMessage with
    // 1; the other window leaves it to default handling.
    Handle(intoTray, [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == TrayAreaHidesMinimizedMessage())
            return 1;
        return std::nullopt;
    });
    const HWND other = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 300, 200);
    Pump();
    struct Case {
        const char* what;
        HWND window;
        bool reachable;
        bool minimisedAtOnce;
    };
    const Case cases[] = {
        {"hides in the area, the area within reach", intoTray, true, true},
        {"hides in the area, the area out of reach", intoTray, false, false},
        {"any other window, the area within reach", other, true, false},
        {"any other window, the area out of reach", other, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display->SetNotificationArea(c.reachable);
        Pump();
        // Asks are counted as a difference, since earlier cases add to the same window's tally.
        const int asksBefore = display->Record(c.window)->minimizeAsks;
        SendMessageA(c.window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        Pump();
        EXPECT_EQ(IsIconic(c.window) != FALSE, c.minimisedAtOnce);
        // Exactly one of two things happens: the window is minimised at once with no ask, or the
        // display is asked once and the window is left as it is.
        EXPECT_EQ(display->Record(c.window)->minimizeAsks - asksBefore, c.minimisedAtOnce ? 0 : 1);
        EXPECT_EQ(display->Record(c.window)->minimized, c.minimisedAtOnce);
        if (c.minimisedAtOnce) {
            // The window is restored so the next case starts from a shown window.
            ShowWindow(c.window, SW_RESTORE);
            Pump();
        } else {
            // Still shown as it was, it takes a click at once.
            RECT r{};
            GetWindowRect(c.window, &r);
            EXPECT_EQ(r.left, c.window == other ? 500 : 100);
            ClearLog();
            // A point 150 and 100 pixels in lies inside the 300 x 200 window.
            Click(r.left + 150, r.top + 100);
            Pump();
            EXPECT_EQ(Of(c.window, WM_LBUTTONDOWN).size(), 1u);
        }
    }
    // Reset to an area in reach and no asking, for whatever runs next.
    display->SetNotificationArea(true);
    display->SetAsksMinimized(false);
}
