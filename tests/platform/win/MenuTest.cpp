// Menus in the window system: building and changing menus, the menu bar in
// the non-client area, and tracking driven by injected mouse and keys.
#include <functional>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/win/Display.h"
#include "tests/platform/win/WinTest.h"

namespace {

class MenuTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        frame = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
        SetActiveWindow(frame);
    }

    // Runs one step each time the loop would wait: the steps see the menus
    // showing (GetMenuItemRect) and inject input.
    void Script(std::vector<std::function<void()>> steps)
    {
        // The steps move into one shared vector and the index lives in a second shared object, so
        // every copy of the handler advances the same position and each step runs once, in order,
        // one per wait.
        auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<std::size_t>(0);
        display->SetIdleHandler([shared, next]() {
            // Once every step has run the handler returns false, telling the display there is no
            // more idle work. The steps capture test locals by reference, so the menu call they
            // serve must return before those locals go.
            if (*next >= shared->size())
                return false;
            (*shared)[(*next)++]();
            return true;
        });
    }

    // Clicks the middle of an item of a menu that is showing (or of the bar).
    static void ClickItem(HWND hwnd, HMENU menu, UINT position)
    {
        RECT r{};
        // ASSERT_TRUE here returns from ClickItem only, not from the test. The rectangle comes
        // back in screen coordinates, which Click takes directly.
        ASSERT_TRUE(GetMenuItemRect(hwnd, menu, position, &r)) << "item " << position;
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // "&Open\tCtrl+O" 101, "&Save" 102 (disabled), "-", "Sa&ve as" 103, "E&xit" 104.
    HMENU FileMenu()
    {
        // Positions 0 to 4 hold 101, 102, the separator, 103 and 104, so 102 and the separator are
        // the items that keyboard moves have to skip.
        HMENU m = CreatePopupMenu();
        AppendMenuA(m, MF_STRING, 101, "&Open\tCtrl+O");
        AppendMenuA(m, MF_STRING | MF_GRAYED, 102, "&Save");
        AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(m, MF_STRING, 103, "Sa&ve as");
        AppendMenuA(m, MF_STRING, 104, "E&xit");
        return m;
    }

    // "&File" (FileMenu), "&Edit" (&Undo 301, &Redo 302) and "&About" 401,
    // a command of the bar, as the frame's menu bar.
    HMENU SetBar()
    {
        HMENU bar = CreateMenu();
        HMENU edit = CreatePopupMenu();
        AppendMenuA(edit, MF_STRING, 301, "&Undo");
        AppendMenuA(edit, MF_STRING, 302, "&Redo");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(FileMenu()), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        AppendMenuA(bar, MF_STRING, 401, "&About");
        // Focus and a pump before returning let later injected keys reach the frame and the
        // menu-bar key handling.
        SetMenu(frame, bar);
        SetFocus(frame);
        Pump();
        return bar;
    }

    // Queues the keys, each down and up.
    static void Keys(const std::vector<BYTE>& keys)
    {
        // Each key goes down and up through Press, so the keys are queued in order ahead of the
        // loop that reads them.
        for (BYTE k : keys)
            Press(k);
    }
    // Alt goes down and up with nothing between, which the tests below treat as a tap that selects
    // the bar.
    static void AltTap()
    {
        Key(VK_MENU, false);
        Key(VK_MENU, true);
    }

    [[nodiscard]] std::vector<WPARAM> Commands() const
    {
        // Only the low word of each logged WM_COMMAND's wParam is kept, in arrival order, so a
        // case compares just the chosen ids.
        std::vector<WPARAM> ids;
        for (const TLogged& l : Of(frame, WM_COMMAND))
            ids.push_back(LOWORD(l.wParam));
        return ids;
    }

    [[nodiscard]] static int PopupsShowing()
    {
        int n = 0;
        // Top-level windows of class "#32768" are counted. The 16-byte buffer fits that name, and
        // GetClassNameA cuts longer names short, so they cannot match.
        EnumWindows(
            [](HWND hwnd, LPARAM count) {
                char name[16];
                GetClassNameA(hwnd, name, sizeof name);
                if (std::string(name) == "#32768")
                    ++*reinterpret_cast<int*>(count);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&n));
        return n;
    }

    HWND frame = nullptr;
};

}  // namespace

// Builds the File menu and checks that items, states, strings and ids read back as built, then
// changes them and checks the bad-input answers.
TEST_F(MenuTest, ItemsAreBuiltChangedAndReadBack)
{
    HMENU m = FileMenu();
    EXPECT_EQ(GetMenuItemCount(m), 5);
    EXPECT_EQ(GetMenuItemID(m, 3), 103u);
    // A grayed item reads back as MF_GRAYED | MF_DISABLED.
    EXPECT_EQ(GetMenuState(m, 102, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED | MF_DISABLED));
    EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    // CheckMenuItem returns the state the item had before the call, so the first call reports
    // unchecked and the second reports checked. An id that is in no item gets 0xFFFFFFFF.
    EXPECT_EQ(CheckMenuItem(m, 101, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(m, 101, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(m, 999, MF_CHECKED), 0xFFFFFFFFu);
    EnableMenuItem(m, 102, MF_ENABLED);
    EXPECT_EQ(GetMenuState(m, 102, MF_BYCOMMAND), 0u);

    char text[32];
    // The count leaves out the terminating nul: "&Open" is 5 characters, the tab 1 and "Ctrl+O" 6,
    // which makes 12.
    EXPECT_EQ(GetMenuStringA(m, 0, text, sizeof text, MF_BYPOSITION), 12);
    EXPECT_STREQ(text, "&Open\tCtrl+O");

    MENUITEMINFOA info;
    info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE;
    info.dwTypeData = nullptr;
    ASSERT_TRUE(GetMenuItemInfoA(m, 104, FALSE, &info));
    // A null dwTypeData only asks for the length: "E&xit" has 5 characters.
    EXPECT_EQ(info.cch, 5u);  // asks for the length only
    char small[4];
    info.dwTypeData = small;
    info.cch = sizeof small;
    // With a 4-byte buffer, 3 characters fit before the nul, so the text is "E&x" and cch reports
    // the 3 characters copied.
    ASSERT_TRUE(GetMenuItemInfoA(m, 104, FALSE, &info));
    EXPECT_STREQ(small, "E&x");
    EXPECT_EQ(info.cch, 3u);
    EXPECT_EQ(info.wID, 104u);

    MENUITEMINFOA add;
    add.fMask = MIIM_STRING | MIIM_ID;
    add.wID = 105;
    char help[] = "&Help";
    add.dwTypeData = help;
    // With fByPosition FALSE, 104 names the item to insert before, so the new item takes position
    // 4 and E&xit moves to 5.
    ASSERT_TRUE(InsertMenuItemA(m, 104, FALSE, &add));  // before "E&xit"
    EXPECT_EQ(GetMenuItemID(m, 4), 105u);
    ASSERT_TRUE(ModifyMenuA(m, 105, MF_BYCOMMAND | MF_STRING, 106, "Hel&p"));
    EXPECT_EQ(GetMenuItemID(m, 4), 106u);

    MENUITEMINFOA bad;
    bad.cbSize = 12;
    // A cbSize of 12 is too small for MENUITEMINFOA, so the call is expected to fail.
    EXPECT_FALSE(GetMenuItemInfoA(m, 0, TRUE, &bad));
    // 0x1234 is no menu handle: appending fails and the count comes back as -1.
    EXPECT_FALSE(AppendMenuA(reinterpret_cast<HMENU>(0x1234), MF_STRING, 1, "x"));
    EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(0x1234)), -1);
    DestroyMenu(m);
    EXPECT_FALSE(IsMenu(m));
}

// Recent is nested under File, which is nested under the bar, so by-command calls made on the bar
// must reach two levels down.
TEST_F(MenuTest, ByCommandFindsItemsInSubMenusAndDeleteDestroysThem)
{
    HMENU bar = CreateMenu();
    HMENU file = FileMenu();
    HMENU recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING, 201, "&1 a.txt");
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    // Item 201 sits two levels below the bar, yet a by-command call on the bar finds it and
    // returns its earlier unchecked state.
    EXPECT_EQ(CheckMenuItem(bar, 201, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(recent, 201, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    // FileMenu leaves five items at positions 0 to 4, so Recent was appended at 5.
    EXPECT_EQ(GetSubMenu(file, 5), recent);
    // An item that opens a sub-menu has no command id, so the lookup returns 0xFFFFFFFF.
    EXPECT_EQ(GetMenuItemID(file, 5), 0xFFFFFFFFu);
    // For a sub-menu item the high byte of the state holds the sub-menu's item count. Recent has
    // one item, giving 1 << 8.
    EXPECT_EQ(GetMenuState(file, 5, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (1u << 8)));

    // Removing detaches the sub-menu and keeps it alive; deleting at 372 destroys it.
    ASSERT_TRUE(RemoveMenu(file, 5, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(recent));  // removing keeps the sub-menu
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
    ASSERT_TRUE(DeleteMenu(file, 5, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(recent));
    DestroyMenu(bar);
    EXPECT_FALSE(IsMenu(file));  // sub-menus go with their menu
}

// The test measures the frame's client area before and after a bar is set, then locates a bar item
// in screen coordinates and hit-tests it.
TEST_F(MenuTest, TheBarTakesARowOfTheNonClientAreaAndIsHitTested)
{
    RECT before;
    GetClientRect(frame, &before);
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 1, "&File");
    AppendMenuA(bar, MF_STRING, 2, "&Edit");
    ASSERT_TRUE(SetMenu(frame, bar));
    EXPECT_EQ(GetMenu(frame), bar);
    RECT after;
    GetClientRect(frame, &after);
    // Attaching the bar moves the client bottom up by exactly one menu row.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));

    RECT item;
    ASSERT_TRUE(GetMenuItemRect(frame, bar, 1, &item));
    POINT client{0, 0};
    ClientToScreen(frame, &client);
    // The bar's single row ends where the client area starts.
    EXPECT_EQ(item.bottom, client.y);
    EXPECT_EQ(item.bottom - item.top, GetSystemMetrics(SM_CYMENU));
    const POINT inside{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    EXPECT_EQ(SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTMENU);
    EXPECT_EQ(MenuItemFromPoint(frame, bar, inside), 1);

    // The window rectangle for a client rectangle, with one row of menu.
    RECT wanted{0, 0, 200, 100};
    // Passing TRUE for the menu adds one menu row to the requested 200x100 client rectangle, so
    // sizing the frame to the result gives back that client size.
    AdjustWindowRectEx(&wanted, WS_OVERLAPPEDWINDOW, TRUE, 0);
    SetWindowPos(frame, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(frame, &after);
    EXPECT_EQ(after.right, 200);
    EXPECT_EQ(after.bottom, 100);

    // Child windows have no bar; none shows again without a menu.
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, frame);
    // A child window cannot carry a bar.
    EXPECT_FALSE(SetMenu(child, bar));
    SetMenu(frame, nullptr);
    GetClientRect(frame, &after);
    // Taking the bar away gives its row back to the client: 100 plus one menu height.
    EXPECT_EQ(after.bottom, 100 + GetSystemMetrics(SM_CYMENU));

    // Destroying the menu of a bar takes the bar away.
    SetMenu(frame, bar);
    DestroyMenu(bar);
    // Destroying the attached menu also detaches it, so the client area grows back just as it did
    // at 415.
    EXPECT_EQ(GetMenu(frame), nullptr);
    GetClientRect(frame, &after);
    EXPECT_EQ(after.bottom, 100 + GetSystemMetrics(SM_CYMENU));
}

TEST_F(MenuTest, BarItemsWrapIntoMoreRows)
{
    HMENU bar = CreateMenu();
    // Thirty wide items cannot fit a 400-pixel frame in one row, so the bar wraps.
    for (int i = 0; i < 30; ++i)
        AppendMenuA(bar, MF_STRING, static_cast<UINT_PTR>(i + 1), "&Something");
    SetMenu(frame, bar);
    RECT first;
    RECT last;
    GetMenuItemRect(frame, bar, 0, &first);
    GetMenuItemRect(frame, bar, 29, &last);
    EXPECT_GT(last.top, first.top);
    RECT client;
    GetClientRect(frame, &client);
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    // With several rows the client area starts right under the last row, so the non-client area
    // grows with every row.
    EXPECT_EQ(origin.y, last.bottom);
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

TEST_F(MenuTest, ClickingTheBarOpensThePopupAndAClickChoosesACommand)
{
    HMENU bar = CreateMenu();
    HMENU file = FileMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    SetMenu(frame, bar);
    Pump();
    ClearLog();
    int popups = 0;
    // The step runs at the first wait, while File's pop-up is showing: it counts the pop-ups and
    // then clicks Sa&ve as (position 3), giving command 103.
    Script({[&] {
        popups = PopupsShowing();
        ClickItem(frame, file, 3);
    }});
    // The click on the bar's only item opens its pop-up and starts the menu loop, which runs the
    // step above before it returns.
    ClickItem(frame, bar, 0);
    Pump();
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(PopupsShowing(), 0);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{103});
    const std::vector<std::string> expected{"0x0211", "0x0116", "0x0117"};
    std::vector<std::string> menuMessages;
    // Only the frame's menu-loop, init, exit and command messages are kept, by their hex names, so
    // the order in which they arrived can be compared.
    for (const TLogged& l : Log())
        if (l.hwnd == frame &&
            (l.message == WM_ENTERMENULOOP || l.message == WM_INITMENU || l.message == WM_INITMENUPOPUP ||
             l.message == WM_EXITMENULOOP || l.message == WM_COMMAND))
            menuMessages.push_back(MessageName(l.message));
    EXPECT_EQ(menuMessages, (std::vector<std::string>{"0x0211", "0x0116", "0x0117", "0x0212", "0x0111"}));
    const auto init = Of(frame, WM_INITMENUPOPUP);
    // WM_INITMENUPOPUP comes once, with the File pop-up as wParam.
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HMENU>(init[0].wParam), file);
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

TEST_F(MenuTest, TrackPopupMenuReturnsTheCommandWhenAsked)
{
    HMENU m = FileMenu();
    struct TCase {
        const char* name;
        std::vector<BYTE> keys;
        UINT expected;
    };
    // The items are Open 101, grayed Save 102, a separator, Sa&ve as 103 and E&xit 104. Two Downs
    // land on 101 and then 103, passing over 102 and the separator. Four Downs go 101, 103, 104
    // and back to 101. 'S' matches only the grayed Save, because Sa&ve as is underlined at 'v', so
    // Escape ends that case.
    const TCase cases[] = {
        {"Down selects the first item, Enter chooses it", {VK_DOWN, VK_RETURN}, 101},
        {"disabled items and separators are skipped", {VK_DOWN, VK_DOWN, VK_RETURN}, 103},
        {"Up from nothing wraps to the last", {VK_UP, VK_RETURN}, 104},
        {"Down wraps round", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 101},
        {"Escape cancels", {VK_DOWN, VK_ESCAPE}, 0},
        {"a mnemonic chooses at once", {'X'}, 104},
        {"a mnemonic of a disabled item does nothing", {'S', VK_ESCAPE}, 0},
        {"Enter on nothing chooses nothing", {VK_RETURN, VK_ESCAPE}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys are queued before the call, and the menu loop reads them from the queue.
        for (BYTE k : c.keys)
            Press(k);
        EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr)), c.expected);
        EXPECT_EQ(PopupsShowing(), 0);
        Pump();
        // After pumping, no WM_COMMAND has been posted, so the id arrives only through the return
        // value.
        EXPECT_TRUE(Of(frame, WM_COMMAND).empty());  // TPM_RETURNCMD posts nothing
    }
    DestroyMenu(m);
}

// With two monitors side by side a pop-up opens at its point on either and
// stays within that monitor's work area: flipped to the left of a point
// near its right edge, lifted above one near its bottom.
TEST_F(MenuTest, APopupStaysOnTheMonitorItOpensOn)
{
    // The second monitor's work area stops at 960, 40 pixels short of its bottom, so a point at y
    // 950 has too little room beneath it.
    display->SetMonitors({TMonitor{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 1000}},
                          TMonitor{RECT{1600, 0, 3200, 1000}, RECT{1600, 0, 3200, 960}}});
    HMENU m = FileMenu();
    struct TCase {
        const char* name;
        POINT at;
        bool flippedLeft;
        bool flippedUp;
    };
    const TCase cases[] = {
        {"on the second monitor", {2000, 200}, false, false},
        {"near the second monitor's right edge", {3190, 200}, true, false},
        {"near the second monitor's work area's bottom", {2000, 950}, false, true},
        {"near the first monitor's right edge", {1590, 200}, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        RECT shown{};
        // The step finds the shown pop-up by its class, stores its screen rectangle in the local
        // and then closes the menu with Escape.
        Script({[&] {
            EnumWindows(
                [](HWND hwnd, LPARAM found) {
                    char name[16];
                    GetClassNameA(hwnd, name, sizeof name);
                    if (std::string(name) == "#32768")
                        GetWindowRect(hwnd, reinterpret_cast<RECT*>(found));
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&shown));
            Press(VK_ESCAPE);
        }});
        TrackPopupMenu(m, TPM_RETURNCMD, c.at.x, c.at.y, 0, frame, nullptr);
        // The expected work area is picked by x: from 1600 on, the point is on the second monitor.
        const RECT work = c.at.x >= 1600 ? RECT{1600, 0, 3200, 960} : RECT{0, 0, 1600, 1000};
        // A pop-up flipped left ends at the point's x, and one lifted up ends at its y. At 1590
        // the pop-up flips left rather than crossing onto the second monitor.
        EXPECT_EQ(c.flippedLeft ? shown.right : shown.left, c.at.x);
        EXPECT_EQ(c.flippedUp ? shown.bottom : shown.top, c.at.y);
        EXPECT_GE(shown.left, work.left);
        EXPECT_LE(shown.right, work.right);
        EXPECT_LE(shown.bottom, work.bottom);
    }
    DestroyMenu(m);
}

TEST_F(MenuTest, TwoItemsWithOneMnemonicAreVisitedInTurn)
{
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 1, "&Copy");
    AppendMenuA(m, MF_STRING, 2, "&Cut");
    // Two items share 'C', so a press only selects rather than choosing: the first 'C' lands on
    // Copy, the second on Cut, and Enter chooses 2.
    for (BYTE k : {BYTE('C'), BYTE('C'), VK_RETURN})
        Press(k);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, frame, nullptr), 2);
    DestroyMenu(m);
}

TEST_F(MenuTest, WithoutReturnCmdTheCommandIsPosted)
{
    HMENU m = FileMenu();
    Press('O');
    // Without TPM_RETURNCMD the call returns TRUE and posts the command, so nothing is logged
    // until the pump dispatches it.
    EXPECT_EQ(TrackPopupMenu(m, 0, 10, 10, 0, frame, nullptr), TRUE);
    EXPECT_TRUE(Of(frame, WM_COMMAND).empty());
    Pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{101});
    DestroyMenu(m);
}

TEST_F(MenuTest, SubMenusOpenWithTheRightKeyAndTheMouse)
{
    HMENU m = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 11, "&Red");
    AppendMenuA(sub, MF_STRING, 12, "&Green");
    AppendMenuA(m, MF_STRING, 1, "&Plain");
    AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Colour");
    // Down, Down reach Colour; Right opens its sub-menu with Red selected; Down moves to Green;
    // Enter chooses 12.
    for (BYTE k : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN})
        Press(k);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, frame, nullptr), 12);

    // Left closes the sub-menu again; Enter on a sub-menu item opens it.
    for (BYTE k : {VK_UP, VK_RETURN, VK_LEFT, VK_UP, VK_RETURN})
        Press(k);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, frame, nullptr), 1);

    // The mouse: resting on "Colour" opens it, a click on "Red" chooses.
    Script({[&] {
                RECT r;
                GetMenuItemRect(frame, m, 1, &r);
                MouseMove(r.left + 5, r.top + 5);
            },
            [&] { ClickItem(frame, sub, 0); }});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, frame, nullptr), 11);
    EXPECT_EQ(PopupsShowing(), 0);
    DestroyMenu(m);
}

TEST_F(MenuTest, AClickOutsideCancelsAndIsNotPassedOn)
{
    HMENU m = FileMenu();
    // The point (5, 700) is away from the pop-up opened at (300, 200), so the click ends tracking
    // with 0.
    Script({[&] { Click(5, 700); }});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr), 0);
    DestroyMenu(m);
}

TEST_F(MenuTest, SelectionIsReportedAndTheCloseIsAnnounced)
{
    HMENU m = FileMenu();
    ClearLog();
    // Down selects Open and Escape closes, which gives exactly two WM_MENUSELECT messages.
    for (BYTE k : {VK_DOWN, VK_ESCAPE})
        Press(k);
    TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr);
    const auto selects = Of(frame, WM_MENUSELECT);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(LOWORD(selects[0].wParam), 101);
    EXPECT_EQ(HIWORD(selects[0].wParam) & MF_HILITE, MF_HILITE);
    EXPECT_EQ(reinterpret_cast<HMENU>(selects[0].lParam), m);
    // The second message carries 0xFFFF flags and no menu, which is the notice that the menu
    // closed.
    EXPECT_EQ(HIWORD(selects[1].wParam), 0xFFFF);
    EXPECT_EQ(selects[1].lParam, 0);
    const auto enter = Of(frame, WM_ENTERMENULOOP);
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_EQ(enter[0].wParam, static_cast<WPARAM>(TRUE));  // a pop-up, not the bar

    // TPM_NONOTIFY: none of it.
    ClearLog();
    Press(VK_ESCAPE);
    TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 300, 200, 0, frame, nullptr);
    EXPECT_TRUE(Of(frame, WM_MENUSELECT).empty());
    EXPECT_TRUE(Of(frame, WM_INITMENUPOPUP).empty());
    DestroyMenu(m);
}

TEST_F(MenuTest, AnUnansweredLetterAsksTheOwner)
{
    HMENU m = FileMenu();
    // The handler answers WM_MENUCHAR only. 'q' arrives in lower case because Q was pressed
    // without Shift. The answer executes the item at position 3, Sa&ve as, and every other message
    // returns nullopt.
    Handle(frame, [](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_MENUCHAR && LOWORD(wParam) == 'q')
            return MAKELRESULT(3, MNC_EXECUTE);
        return std::nullopt;
    });
    // No item of FileMenu is underlined at 'q', so the owner is asked through WM_MENUCHAR.
    Press('Q');
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr), 103);
    DestroyMenu(m);
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnInTheirRectangles)
{
    HMENU m = CreatePopupMenu();
    // For an owner-drawn item the string pointer is just the item's data, so 0xA1 and 0xA2 come
    // back in itemData.
    AppendMenuA(m, MF_OWNERDRAW, 1, reinterpret_cast<const char*>(0xA1));
    AppendMenuA(m, MF_OWNERDRAW | MF_GRAYED, 2, reinterpret_cast<const char*>(0xA2));
    std::vector<DRAWITEMSTRUCT> drawn;
    Handle(frame, [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            EXPECT_EQ(mis->CtlType, ODT_MENU);
            mis->itemWidth = mis->itemID == 1 ? 80 : 60;
            mis->itemHeight = mis->itemID == 1 ? 20 : 24;
            return TRUE;
        }
        if (message == WM_DRAWITEM) {
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return std::nullopt;
    });
    // The mouse rests on the first item so that it is drawn again as selected; the second step
    // then closes the menu.
    Script({[&] {
                RECT r;
                GetMenuItemRect(frame, m, 0, &r);
                MouseMove(r.left + 3, r.top + 3);
            },
            [&] { Press(VK_ESCAPE); }});
    TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr);
    // Each owner-drawn item gets the widest measured width (80) plus the check-mark column minus
    // one, so item 2, measured at 60, gets the same width.
    const int width = 80 + GetSystemMetrics(SM_CXMENUCHECK) - 1;
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].CtlType, ODT_MENU);
    EXPECT_EQ(drawn[0].itemID, 1u);
    EXPECT_EQ(drawn[0].itemData, 0xA1u);
    EXPECT_EQ(drawn[0].hwndItem, reinterpret_cast<HWND>(m));
    EXPECT_EQ(drawn[0].rcItem, (RECT{0, 0, width, 20}));
    EXPECT_EQ(drawn[0].itemState, 0u);
    EXPECT_EQ(drawn[1].itemID, 2u);
    // The second item starts where the first ends and is as tall as it was measured: 20 + 24 = 44.
    EXPECT_EQ(drawn[1].rcItem, (RECT{0, 20, width, 44}));
    EXPECT_EQ(drawn[1].itemState, ODS_GRAYED | ODS_DISABLED);
    // Selected by the mouse: drawn again as selected.
    EXPECT_EQ(drawn.back().itemID, 1u);
    EXPECT_EQ(drawn.back().itemState, ODS_SELECTED);
    DestroyMenu(m);
}

TEST_F(MenuTest, AltAndALetterOpensTheBarItemAndF10SelectsTheBar)
{
    HMENU bar = CreateMenu();
    HMENU file = FileMenu();
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, 301, "&Undo");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    SetMenu(frame, bar);
    SetFocus(frame);
    Pump();

    // Alt+E opens "Edit" with its first item selected.
    Key(VK_MENU, false);
    Press('E');
    Key(VK_MENU, true);
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{301});

    // F10 selects "File" on the bar; Right moves to "Edit", Down opens it.
    ClearLog();
    // F10 selects File on the bar, Right moves to Edit, Down opens it, and Enter chooses Undo.
    for (BYTE k : {VK_F10, VK_RIGHT, VK_DOWN, VK_RETURN})
        Press(k);
    Pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{301});

    // With a pop-up open, Left moves to the previous bar item's pop-up.
    ClearLog();
    Key(VK_MENU, false);
    Press('E');
    Key(VK_MENU, true);
    // Left moves from Edit's pop-up to File's, and X then chooses E&xit, 104.
    for (BYTE k : {VK_LEFT, BYTE('X')})
        Press(k);
    Pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{104});
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

TEST_F(MenuTest, AltSpaceOpensTheSystemMenuWhoseCommandsAreSysCommands)
{
    // With FALSE the window's own system menu comes back, with Restore grayed while the frame is
    // neither minimized nor maximized.
    HMENU system = GetSystemMenu(frame, FALSE);
    ASSERT_NE(system, nullptr);
    char text[32];
    GetMenuStringA(system, SC_MINIMIZE, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Mi&nimize");
    EXPECT_EQ(GetMenuState(system, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    SetFocus(frame);
    Pump();
    ClearLog();
    Key(VK_MENU, false);
    Press(VK_SPACE);
    Key(VK_MENU, true);
    // With the system menu open, N chooses Mi&nimize.
    Press('N');
    Pump();
    bool minimized = false;
    for (const TLogged& l : Of(frame, WM_SYSCOMMAND))
        minimized = minimized || (l.wParam & 0xFFF0) == SC_MINIMIZE;
    EXPECT_TRUE(minimized);
    EXPECT_TRUE(IsIconic(frame));
}

TEST_F(MenuTest, ALoopThatCouldOnlyWaitRaisesAndCleansUp)
{
    HMENU m = FileMenu();
    // Nothing is queued and no step is scripted, so the loop could only wait: it throws
    // EInvalidOperation. The test then checks that no pop-up is left showing and that the mouse
    // capture is released.
    EXPECT_THROW(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr), EInvalidOperation);
    EXPECT_EQ(PopupsShowing(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // The next menu works.
    Press('X');
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr), 104);
    DestroyMenu(m);
}

TEST_F(MenuTest, EndMenuCancelsFromAHandler)
{
    HMENU m = FileMenu();
    Handle(frame, [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // EndMenu is called from the handler before any input is read, so tracking returns 0 with
        // nothing showing.
        if (message == WM_INITMENUPOPUP)
            EndMenu();
        return std::nullopt;
    });
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr), 0);
    EXPECT_EQ(PopupsShowing(), 0);
    DestroyMenu(m);
}

TEST_F(MenuTest, ThePopupPaintsItsItems)
{
    HMENU m = FileMenu();
    COLORREF selectedPixel = 0;
    COLORREF plainPixel = 0;
    // The first step selects Open. At the next wait the second step finds the pop-up under item 0,
    // paints it and reads a pixel of the selected item and one of Sa&ve as.
    Script({[&] { Press(VK_DOWN); },
            [&] {
                RECT r;
                GetMenuItemRect(frame, m, 0, &r);
                HWND popup = WindowFromPoint(POINT{r.left + 1, r.top + 1});
                RECT wr;
                GetWindowRect(popup, &wr);
                UpdateWindow(popup);
                // Near the right end of the items (the arrow column is empty).
                selectedPixel = Pixel(popup, r.right - 2 - wr.left, r.top + 1 - wr.top);
                RECT r3;
                GetMenuItemRect(frame, m, 3, &r3);
                plainPixel = Pixel(popup, r3.right - 2 - wr.left, r3.top + 1 - wr.top);
                Press(VK_ESCAPE);
            }});
    TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr);
    EXPECT_EQ(selectedPixel, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(plainPixel, GetSysColor(COLOR_MENU));
    DestroyMenu(m);
}

TEST_F(MenuTest, ALoopRunFromInsideTheMenuLeavesItsInputToIt)
{
    // The owner processes messages while the menu opens (as a timer's
    // handler may while it tracks): the keys queued for the menu stay its.
    HMENU m = FileMenu();
    int keysTaken = 0;
    // The handler drains the whole queue during WM_INITMENUPOPUP and counts the key messages it
    // got.
    Handle(frame, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_INITMENUPOPUP) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                keysTaken += msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST ? 1 : 0;
                DispatchMessageA(&msg);
            }
        }
        return std::nullopt;
    });
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr)), 101u);
    // Down and Return stayed queued for the menu, so they chose Open and the handler took no keys.
    EXPECT_EQ(keysTaken, 0);
    DestroyMenu(m);
}

TEST_F(MenuTest, AltPressedAndLetGoAloneSelectsTheBarWhichTheKeysThenWalk)
{
    // The bar is File (Open 101 first), Edit (Undo 301, Redo 302) and About, a command 401 at the
    // end.
    HMENU bar = SetBar();
    struct TCase {
        const char* name;
        std::function<void()> input;
        std::vector<WPARAM> commands;
        std::size_t loops;  // menu loops entered
    };
    // Each case injects input and lists the commands expected and the number of menu loops
    // entered.
    const TCase cases[] = {
        {"Down opens the selected File with its first item selected",
         [] {
             AltTap();
             Keys({VK_DOWN, VK_RETURN});
         },
         {101},
         1},
        {"Right moves to Edit, Enter opens it",
         [] {
             AltTap();
             Keys({VK_RIGHT, VK_RETURN, VK_RETURN});
         },
         {301},
         1},
        {"Left wraps round to a command of the bar, which Enter chooses",
         [] {
             AltTap();
             // Left from File wraps round to About; Enter on a command of the bar chooses it.
             Keys({VK_LEFT, VK_RETURN});
         },
         {401},
         1},
        {"a letter opens the menu it underlines",
         [] {
             AltTap();
             // E opens Edit with Undo selected, so Down moves to Redo, 302.
             Keys({'E', VK_DOWN, VK_RETURN});
         },
         {302},
         1},
        {"F10 selects the bar as Alt does",
         [] {
             Keys({VK_F10, VK_RIGHT, VK_DOWN, VK_RETURN});
         },
         {301},
         1},
        {"Escape closes the menu and keeps the bar, a second leaves it",
         [] {
             AltTap();
             // The first round reaches Undo after Escape leaves the bar on File and Right moves to
             // Edit. In the second round two Escapes leave the bar altogether, so the last Down
             // reaches the frame and no command comes; that gives two loops.
             Keys({VK_DOWN, VK_ESCAPE, VK_RIGHT, VK_RETURN, VK_RETURN});
             AltTap();
             Keys({VK_DOWN, VK_ESCAPE, VK_ESCAPE, VK_DOWN});
         },
         {301},
         2},
        {"Alt again leaves the bar, and its release selects nothing",
         [] {
             AltTap();
             AltTap();
             Keys({VK_DOWN, VK_RETURN});
         },
         {},
         1},
        {"Alt closes an open menu",
         [] {
             AltTap();
             // Down opens File; the second tap closes it and leaves the menu loop, so the Enter
             // chooses nothing.
             Keys({VK_DOWN});
             AltTap();
             Keys({VK_RETURN});
         },
         {},
         1},
        {"Alt with another key between is no tap",
         [] {
             Key(VK_MENU, false);
             Press(VK_SHIFT);
             Key(VK_MENU, true);
             Keys({VK_DOWN, VK_RETURN});
         },
         {},
         0},
        {"Alt with a click between is no tap",
         [] {
             Key(VK_MENU, false);
             Click(300, 250);
             Key(VK_MENU, true);
             Keys({VK_DOWN, VK_RETURN});
         },
         {},
         0},
        // A window manager's Alt+drag: the press goes to it, the program
        // sees its window moved or sized between Alt's press and release.
        {"Alt with the window sized from outside between is no tap",
         [this] {
             Key(VK_MENU, false);
             // The pump delivers Alt's press before the display moves the frame, so the move falls
             // between press and release.
             Pump();
             RECT r{};
             GetWindowRect(frame, &r);
             DisplayMovedWindow(frame, RECT{r.left, r.top, r.right + 40, r.bottom + 30});
             Key(VK_MENU, true);
             Keys({VK_DOWN, VK_RETURN});
         },
         {},
         0},
        {"Alt with the window moved from outside between is no tap",
         [this] {
             Key(VK_MENU, false);
             Pump();
             RECT r{};
             GetWindowRect(frame, &r);
             DisplayMovedWindow(frame, RECT{r.left + 25, r.top + 10, r.right + 25, r.bottom + 10});
             Key(VK_MENU, true);
             Keys({VK_DOWN, VK_RETURN});
         },
         {},
         0},
        {"Alt with the window maximised from outside between is no tap",
         [this] {
             Key(VK_MENU, false);
             Pump();
             DisplayMaximized(frame, true, nullptr);
             Pump();
             Key(VK_MENU, true);
             Keys({VK_DOWN, VK_RETURN});
             Pump();
             // The frame is restored so that the cases after this one start from a normal window.
             ShowWindow(frame, SW_RESTORE);
         },
         {},
         0},
    };
    // The log is cleared before each case, so the counts cover that case only. Every case must
    // also leave no pop-up showing and no capture.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        c.input();
        Pump();
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(Of(frame, WM_ENTERMENULOOP).size(), c.loops);
        EXPECT_EQ(PopupsShowing(), 0);
        EXPECT_EQ(GetCapture(), nullptr);
    }
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

TEST_F(MenuTest, AClickOutsideGoesOnWhenOnlyTheBarWasSelected)
{
    HMENU bar = SetBar();
    // With a menu open the click only closes it; with the bar selected and
    // no menu open it goes on to where it fell.
    ClearLog();
    // F10 then Down opens File. The click at (300, 250) lands in the frame's client area but only
    // closes the menu: no button-down reaches the frame.
    Keys({VK_F10, VK_DOWN});
    Click(300, 250);
    Pump();
    EXPECT_TRUE(Of(frame, WM_LBUTTONDOWN).empty());
    EXPECT_EQ(Of(frame, WM_EXITMENULOOP).size(), 1u);
    ClearLog();
    Keys({VK_F10});
    Click(300, 250);
    Pump();
    EXPECT_EQ(Of(frame, WM_EXITMENULOOP).size(), 1u);
    // With only the bar selected, the click ends the loop and is then delivered to the frame in
    // client coordinates.
    ASSERT_EQ(Of(frame, WM_LBUTTONDOWN).size(), 1u);
    POINT client{300, 250};
    ScreenToClient(frame, &client);
    EXPECT_EQ(Of(frame, WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(client.x, client.y));
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

TEST_F(MenuTest, InABarsMenuLeftAndRightMoveAlongTheBarAndWrap)
{
    HMENU bar = SetBar();
    struct TCase {
        const char* name;
        BYTE letter;
        std::vector<BYTE> keys;
        std::vector<WPARAM> commands;
    };
    // Each case opens a bar menu with Alt and the letter, then sends the keys. Moving onto About
    // only selects it, so from Edit, Right, Right reach File, and two Enters then choose Open.
    const TCase cases[] = {
        {"Right opens the next menu with its first item selected", 'F', {VK_RIGHT, VK_RETURN}, {301}},
        {"Left from the first menu wraps to a command, which only selects it", 'F', {VK_LEFT, VK_RETURN}, {401}},
        {"Right from the last wraps round to the first", 'E', {VK_RIGHT, VK_RIGHT, VK_RETURN, VK_RETURN}, {101}},
        {"the underlined letter in the open menu chooses", 'E', {VK_LEFT, 'X'}, {104}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        Key(VK_MENU, false);
        Press(c.letter);
        Key(VK_MENU, true);
        Keys(c.keys);
        Pump();
        EXPECT_EQ(Commands(), c.commands);
    }
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

TEST_F(MenuTest, TheItemSelectedInAShowingMenuIsHighlighted)
{
    HMENU m = FileMenu();
    std::vector<UINT> states;
    Script({[&] {
                // Two Downs select Open, then Sa&ve as, passing over the grayed Save and the
                // separator.
                Keys({VK_DOWN, VK_DOWN});
            },
            [&] {
                for (UINT i = 0; i < 5; ++i)
                    states.push_back(GetMenuState(m, i, MF_BYPOSITION) & MF_HILITE);
                MENUITEMINFOA info;
                info.fMask = MIIM_STATE;
                GetMenuItemInfoA(m, 103, FALSE, &info);
                states.push_back(info.fState & MFS_HILITE);
                Press(VK_ESCAPE);
            }});
    TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr);
    // Of the five positions only 3 reports MF_HILITE, and reading the item by command 103 reports
    // MFS_HILITE too.
    EXPECT_EQ(states, (std::vector<UINT>{0, 0, 0, MF_HILITE, 0, MFS_HILITE})) << "Sa&ve as, past the disabled item";
    EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION) & MF_HILITE, 0u) << "not once the menu is gone";
    DestroyMenu(m);
}

namespace {

// What the message filter hooks of the next test saw, "name:code:message".
std::vector<std::string>* g_filtered = nullptr;

// Every key-down it sees is logged. X is taken, by returning nonzero, so the menu never sees it;
// everything else is passed on.
LRESULT FirstFilter(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    if (m->message == WM_KEYDOWN)
        g_filtered->push_back("first:" + std::to_string(code) + ":" + std::to_string(m->wParam));
    if (m->message == WM_KEYDOWN && m->wParam == 'X')
        return 1;  // takes it
    // A null hook handle is passed to CallNextHookEx, which still reaches the next filter in the
    // chain.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT SecondFilter(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    if (m->message == WM_KEYDOWN)
        g_filtered->push_back("second:" + std::to_string(code) + ":" + std::to_string(m->wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST_F(MenuTest, TheMenuLoopOffersEveryMessageToTheMessageFiltersFirst)
{
    // Hook type 2 is refused as a message filter, and a null procedure is refused too; each sets
    // its own error code.
    EXPECT_EQ(SetWindowsHookExA(2, &FirstFilter, 0, 0), nullptr) << "a keyboard hook is no message filter";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_FILTER);
    EXPECT_EQ(SetWindowsHookExA(WH_MSGFILTER, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FILTER_PROC);

    std::vector<std::string> filtered;
    g_filtered = &filtered;
    // The first filter is set for this thread and the second with thread 0. Both see menu
    // messages, and the one set last is asked first.
    HHOOK first = SetWindowsHookExA(WH_MSGFILTER, &FirstFilter, 0, GetCurrentThreadId());
    HHOOK second = SetWindowsHookExA(WH_MSGFILTER, &SecondFilter, 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    HMENU m = FileMenu();
    // "X" would choose E&xit, but the first filter takes it.
    Keys({'X', VK_ESCAPE});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr), 0);
    const std::string menu = std::to_string(MSGF_MENU);
    // The key codes are logged in decimal: 88 is 'X' and 27 is Escape. The code is MSGF_MENU for
    // each.
    EXPECT_EQ(filtered, (std::vector<std::string>{"second:" + menu + ":88", "first:" + menu + ":88",
                                                  "second:" + menu + ":27", "first:" + menu + ":27"}))
        << "the one installed last first";

    // Without the first, the menu sees "X"; outside a menu nothing asks.
    EXPECT_TRUE(UnhookWindowsHookEx(first));
    // A handle that has already been unhooked fails a second time with ERROR_INVALID_HOOK_HANDLE.
    EXPECT_FALSE(UnhookWindowsHookEx(first));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);
    Keys({'X'});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, frame, nullptr), 104);
    filtered.clear();
    Keys({VK_DOWN});
    Pump();
    // Keys pumped outside a menu loop are offered to no filter.
    EXPECT_TRUE(filtered.empty());
    MSG down{frame, WM_KEYDOWN, 'X', 0, 0, {}};
    // CallMsgFilterA asks the remaining filter with the code given (MSGF_DIALOGBOX, logged as 0).
    // That filter passes the message on, so the call returns FALSE.
    EXPECT_FALSE(CallMsgFilterA(&down, MSGF_DIALOGBOX));
    EXPECT_EQ(filtered, std::vector<std::string>{"second:0:88"});
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    g_filtered = nullptr;
    DestroyMenu(m);
}

namespace {

// Counts the Right keys BarFilter saw in a menu loop; each test resets it before use.
int g_rights = 0;

// Counts Right keys; Escape ends the loop.
LRESULT BarFilter(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_MENU && m->message == WM_KEYDOWN && m->wParam == VK_RIGHT) {
        ++g_rights;
        // A second RunMenuLoop is refused while one runs, so the count goes up without nesting.
        EXPECT_FALSE(RunMenuLoop(m->hwnd)) << "one menu loop at a time";
        return 1;
    }
    if (code == MSGF_MENU && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) {
        EndMenu();
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST_F(MenuTest, AMenuLoopWithNothingShowingIsSteeredByTheMessageFilter)
{
    HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, &BarFilter, 0, 0);
    g_rights = 0;
    SetFocus(frame);
    Pump();
    ClearLog();
    // Keys the filter leaves are dropped; Escape ends.
    Keys({VK_RIGHT, 'A', VK_RIGHT, VK_ESCAPE});
    // With nothing showing, the filter takes both Rights and the Escape, and the 'A' is dropped,
    // so no WM_KEYDOWN or WM_CHAR reaches the frame.
    EXPECT_TRUE(RunMenuLoop(frame));
    EXPECT_EQ(g_rights, 2);
    EXPECT_TRUE(Of(frame, WM_CHAR).empty());
    EXPECT_TRUE(Of(frame, WM_KEYDOWN).empty());
    ASSERT_EQ(Of(frame, WM_ENTERMENULOOP).size(), 1u);
    // A loop entered by RunMenuLoop reports FALSE in WM_ENTERMENULOOP, where TrackPopupMenu
    // reported TRUE.
    EXPECT_EQ(Of(frame, WM_ENTERMENULOOP)[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(Of(frame, WM_EXITMENULOOP).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);

    // A click the filter leaves ends it and goes on to the window it fell
    // on, once the loop let the mouse go; a single click, not a double one.
    HWND other = Create(WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, nullptr, 0, "MgTestDbl");
    ClearLog();
    Click(650, 150);
    // The click ends the loop, and after the pump it arrives at the other window as one
    // button-down and one button-up, with no double click logged.
    EXPECT_TRUE(RunMenuLoop(frame));
    Pump();
    EXPECT_TRUE(Of(frame, WM_LBUTTONDOWN).empty());
    ASSERT_EQ(Of(other, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(other, WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(50, 50));
    EXPECT_EQ(Of(other, WM_LBUTTONUP).size(), 1u);
    EXPECT_TRUE(Of(other, WM_LBUTTONDBLCLK).empty());
    // With no window given, RunMenuLoop refuses to run.
    EXPECT_FALSE(RunMenuLoop(nullptr));
    UnhookWindowsHookEx(hook);
}
