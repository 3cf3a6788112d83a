// Windows as handles: classes, creation and destruction with their messages,
// relations and z-order, long values, subclassing, text and properties.
#include "tests/platform/win/WinTest.h"

#include "platform/rtl/Exception.h"

using TNames = std::vector<std::string>;

namespace {

// Hands every message to the default procedure, so a class registered with it adds no behaviour of
// its own and its windows log nothing.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

TEST_F(WinTest, ClassNamesAreUniqueWithoutRegardToCase)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = PlainProc;
    // The fixture has already registered "MgTest", so registering "mgtest" must fail, because
    // class names are compared without regard to case.
    wc.lpszClassName = "mgtest";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    wc.lpszClassName = "TsuiRadioGroupButton";
    EXPECT_NE(RegisterClassA(&wc), 0);
    WNDCLASSA info;
    // The lookup spells the new name in capitals and still gets the stored procedure and the name
    // as first registered.
    ASSERT_TRUE(GetClassInfoA(0, "TSUIRADIOGROUPBUTTON", &info));
    EXPECT_EQ(info.lpfnWndProc, &PlainProc);
    EXPECT_STREQ(info.lpszClassName, "TsuiRadioGroupButton");
    EXPECT_FALSE(GetClassInfoA(0, "NoSuchClass", &info));
}

TEST_F(WinTest, GetClassNameGivesTheRegisteredName)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "TsuiRadioGroupButton";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "tsuiradiogroupbutton", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, 0, nullptr);
    char name[64];
    // 20 is the length of "TsuiRadioGroupButton" without its terminator, so the stored spelling
    // comes back, not the lower-case one passed to CreateWindowExA.
    EXPECT_EQ(GetClassNameA(h, name, sizeof name), 20);
    EXPECT_STREQ(name, "TsuiRadioGroupButton");
    // A buffer of 5 holds four characters and the terminator, so the name is cut to "Tsui" and the
    // count is 4.
    EXPECT_EQ(GetClassNameA(h, name, 5), 4);
    EXPECT_STREQ(name, "Tsui");
}

TEST_F(WinTest, AClassWithWindowsCannotBeUnregistered)
{
    // The hidden timer window of the connection pool: a tool-window popup of size 0.
    WNDCLASSA wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "HiddenTimerWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(WS_EX_TOOLWINDOW, "HiddenTimerWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    // While any window of the class exists, unregistering fails with ERROR_CLASS_HAS_WINDOWS;
    // after DestroyWindow it succeeds.
    EXPECT_FALSE(UnregisterClassA("HiddenTimerWindow", 0));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassA("HiddenTimerWindow", 0));
    // Once unregistered, the name no longer creates windows and the error is
    // ERROR_CANNOT_FIND_WND_CLASS.
    EXPECT_EQ(CreateWindowExA(0, "HiddenTimerWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WinTest, CreationSendsItsMessagesInOrder)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    ASSERT_NE(top, nullptr);
    // An empty ignore list keeps WM_GETMINMAXINFO, which the top-level window gets before
    // WM_NCCREATE; the child's list below has none.
    EXPECT_EQ(Names(top, {}),
              (TNames{"WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE"}));
    ClearLog();
    HWND child = Create(WS_CHILD, 5, 6, 50, 40, top);
    EXPECT_EQ(Names(child, {}), (TNames{"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE"}));
    // Creating the child also notifies the parent once, with WM_CREATE in the low word and the
    // child's handle in lParam.
    const auto notes = Of(top, WM_PARENTNOTIFY);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(LOWORD(notes[0].wParam), WM_CREATE);
    EXPECT_EQ(reinterpret_cast<HWND>(notes[0].lParam), child);
}

TEST_F(WinTest, AVisibleWindowIsShownActivatedAndFocusedAfterCreation)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
    // The default ignore list drops WM_GETMINMAXINFO; WS_VISIBLE adds the showing, activation and
    // focus messages, all before WM_WINDOWPOSCHANGED closes the sequence.
    EXPECT_EQ(Names(top), (TNames{"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE", "WM_SHOWWINDOW",
                                  "WM_WINDOWPOSCHANGING", "WM_ACTIVATEAPP", "WM_NCACTIVATE", "WM_ACTIVATE",
                                  "WM_SETFOCUS", "WM_WINDOWPOSCHANGED"}));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);
    ClearLog();
    // Painting is not delivered during creation; it waits until the pump dispatches it.
    Pump();
    // BeginPaint (in the default WM_PAINT) paints the frame, then has the background erased.
    EXPECT_EQ(Names(top), (TNames{"WM_PAINT", "WM_NCPAINT", "WM_ERASEBKGND"}));
}

TEST_F(WinTest, NcCreateOrCreateCanRefuse)
{
    struct TCase {
        const char* name;
        UINT message;
        LRESULT answer;
        TNames expected;
    };
    // A 0 from WM_NCCREATE ends creation at once with only WM_NCDESTROY, while a -1 from WM_CREATE
    // first sends WM_DESTROY.
    const TCase cases[] = {
        {"WM_NCCREATE false", WM_NCCREATE, 0, {"WM_NCCREATE", "WM_NCDESTROY"}},
        {"WM_CREATE -1", WM_CREATE, -1, {"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_DESTROY", "WM_NCDESTROY"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        // The handler is installed for whatever window the class creates next.
        HWND created = nullptr;
        auto proc = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            created = h;
            if (m == c.message)
                return c.answer;
            return std::nullopt;
        };
        WNDCLASSA wc;
        // A lambda used as a WNDPROC cannot capture, so the class procedure reaches the test's
        // handler through this static pointer.
        static THandler* handler = nullptr;
        handler = new THandler(proc);
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (auto r = (*handler)(h, m, w, l))
                return *r;
            return DefWindowProcA(h, m, w, l);
        };
        // Each case needs its own class name because the class stays registered after the case
        // ends.
        wc.lpszClassName = c.message == WM_NCCREATE ? "Refuse1" : "Refuse2";
        ASSERT_NE(RegisterClassA(&wc), 0);
        std::vector<std::string> seen;
        auto recording = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
            seen.push_back(MessageName(m));
            return proc(h, m, w, l);
        };
        *handler = recording;
        // CreateWindowExA returns null when either message refuses, and the handle proc remembered
        // must no longer be a window.
        EXPECT_EQ(
            CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD, 0, 0, 10, 10, GetDesktopWindow(), nullptr, 0, nullptr),
            nullptr);
        EXPECT_EQ(seen, c.expected);
        EXPECT_FALSE(IsWindow(created));
        delete handler;
        handler = nullptr;
    }
}

TEST_F(WinTest, DestructionSendsDestroyParentFirstAndNcDestroyChildFirst)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    HWND grandchild = Create(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, child);
    ClearLog();
    // Destroying the top-level window destroys its descendants: WM_DESTROY goes down the tree
    // parent first, and WM_NCDESTROY comes back up child first.
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, std::string>> order;
    for (const TLogged& l : Log())
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY)
            order.emplace_back(l.hwnd, MessageName(l.message));
    const std::vector<std::pair<HWND, std::string>> expected = {
        {top, "WM_DESTROY"},          {child, "WM_DESTROY"},   {grandchild, "WM_DESTROY"},
        {grandchild, "WM_NCDESTROY"}, {child, "WM_NCDESTROY"}, {top, "WM_NCDESTROY"},
    };
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WinTest, DestroyingAWindowFromItsOwnProcedureIsSafe)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    bool afterReturn = false;
    Handle(h, [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER)
            return std::nullopt;
        DestroyWindow(hwnd);
        // This is checked from inside the procedure, before it returns: the handle is already
        // invalid.
        afterReturn = !IsWindow(hwnd);
        // Calls on the dead handle fail quietly.
        EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 0, 0), 0);
        EXPECT_FALSE(SetWindowLongPtr(hwnd, GWL_USERDATA, 5));
        // This result still reaches the sender below, although the window no longer exists.
        return 7;
    });
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 7);
    EXPECT_TRUE(afterReturn);
    // Posting to the dead handle fails and sets ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WinTest, OwnedWindowsGoWithTheirOwnerAndStayAboveIt)
{
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    // A WS_POPUP created with a parent handle is owned by that window, not made its child:
    // GW_OWNER gives the owner, and the ancestor is the desktop.
    HWND popup = Create(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner);
    HWND other = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetParent(popup), owner);  // a popup's "parent" is its owner
    EXPECT_EQ(GetAncestor(popup, GA_PARENT), GetDesktopWindow());
    // other was created last, so it is at the top until the owner is activated; then the owner's
    // popup goes above the owner.
    EXPECT_EQ(GetTopWindow(nullptr), other);
    SetActiveWindow(owner);
    EXPECT_EQ(GetTopWindow(nullptr), popup);
    EXPECT_EQ(GetWindow(popup, GW_HWNDNEXT), owner);
    DestroyWindow(owner);
    // Destroying the owner takes its owned popup with it, and activation moves to the remaining
    // top-level window.
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(WinTest, ChildrenAreStackedNewestOnTop)
{
    HWND top = Create(WS_POPUP, 0, 0, 100, 100);
    HWND a = Create(WS_CHILD, 0, 0, 10, 10, top);
    HWND b = Create(WS_CHILD, 0, 0, 10, 10, top);
    HWND c = Create(WS_CHILD, 0, 0, 10, 10, top);
    // Each new child goes on top, so the order from the top is c, b, a.
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDLAST), a);
    // Raising a gives a, c, b; the next call puts a just below c, giving c, a, b; then c goes to
    // the bottom, giving a, b, c.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_TRUE(IsChild(top, c));
    EXPECT_FALSE(IsChild(c, top));

    std::vector<HWND> seen;
    // The callback appends each child to the vector passed through LPARAM; the order seen is the
    // final order from the top.
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{a, b, c}));
}

TEST_F(WinTest, SetParentMovesAWindowUnderAnotherParent)
{
    HWND first = Create(WS_POPUP, 0, 0, 100, 100);
    HWND second = Create(WS_POPUP, 200, 0, 100, 100);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, first);
    // SetParent returns the former parent and leaves the first window with no children.
    EXPECT_EQ(SetParent(child, second), first);
    EXPECT_EQ(GetParent(child), second);
    EXPECT_EQ(GetWindow(first, GW_CHILD), nullptr);
    RECT r;
    // The child keeps its offset of 5, 5 in the new parent, so on screen it moves to 205, 5 and
    // keeps its 10 by 10 size.
    GetWindowRect(child, &r);
    EXPECT_EQ(r, (RECT{205, 5, 215, 15}));
    // Making a window the child of its own descendant is refused and returns null.
    EXPECT_EQ(SetParent(second, child), nullptr);  // no cycles
}

TEST_F(WinTest, LongValuesAndExtraBytes)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = PlainProc;
    // Two LONG_PTR slots of extra bytes, at offsets 0 and sizeof(LONG_PTR).
    wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
    wc.lpszClassName = "Extra";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND parent = Create(WS_POPUP, 0, 0, 10, 10);
    HWND h = CreateWindowExA(WS_EX_CLIENTEDGE, "Extra", "", WS_CHILD | WS_BORDER, 0, 0, 10, 10, parent,
                             reinterpret_cast<HMENU>(42), 0, nullptr);
    // For a child window, the HMENU argument is stored as its ID.
    EXPECT_EQ(GetWindowLongPtr(h, GWL_ID), 42);
    EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE), static_cast<LONG_PTR>(WS_CHILD | WS_BORDER));
    EXPECT_EQ(GetWindowLongPtr(h, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(GetWindowLongPtr(h, GWL_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
    EXPECT_EQ(SetWindowLongPtr(h, GWL_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWL_USERDATA), 1234);
    EXPECT_EQ(SetWindowLongPtr(h, static_cast<int>(sizeof(LONG_PTR)), -5), 0);
    EXPECT_EQ(GetWindowLongPtr(h, static_cast<int>(sizeof(LONG_PTR))), -5);
    SetLastError(0);
    // Offset 2 * sizeof(LONG_PTR) is past the two slots, so the read gives 0 and
    // ERROR_INVALID_INDEX; the error was cleared just before so that only this read can set it.
    EXPECT_EQ(GetWindowLongPtr(h, 2 * static_cast<int>(sizeof(LONG_PTR))), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

TEST_F(WinTest, StyleChangesAreAnnounced)
{
    HWND h = Create(WS_POPUP | WS_CAPTION, 0, 0, 100, 100);
    ClearLog();
    const LONG_PTR old =
        SetWindowLongPtr(h, GWL_STYLE, GetWindowLongPtr(h, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION));
    EXPECT_EQ(old & WS_CAPTION, static_cast<LONG_PTR>(WS_CAPTION));
    // Changing the style through SetWindowLongPtr sends WM_STYLECHANGING and then WM_STYLECHANGED,
    // and wParam says which long changed.
    EXPECT_EQ(Names(h), (TNames{"WM_STYLECHANGING", "WM_STYLECHANGED"}));
    const auto changed = Of(h, WM_STYLECHANGED);
    EXPECT_EQ(changed[0].wParam, static_cast<WPARAM>(GWL_STYLE));
}

TEST_F(WinTest, ASubclassChainPassesMessagesOn)
{
    // Two hooks in turn replace the procedure, each handling its own message
    // and passing the rest to the one it saved, as the skinned frame does.
    HWND h = Create(WS_POPUP, 0, 0, 100, 100);
    // These are statics because the hooks are captureless lambdas converted to WNDPROC.
    static WNDPROC first = nullptr;
    static WNDPROC second = nullptr;
    static std::vector<std::string> trail;
    trail.clear();
    // Hook A answers message 0x26C3 itself and passes every other message to the procedure it
    // replaced.
    WNDPROC hookA = [](HWND hwnd, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        trail.push_back("A:" + MessageName(m));
        if (m == 0x26C3)
            return 17;  // answered here, not passed on
        return CallWindowProcA(first, hwnd, m, w, l);
    };
    // Hook B passes everything on and adds 100 only to the result of WM_USER.
    WNDPROC hookB = [](HWND hwnd, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        trail.push_back("B:" + MessageName(m));
        const LRESULT r = CallWindowProcA(second, hwnd, m, w, l);
        return m == WM_USER ? r + 100 : r;
    };
    // first is the class procedure, which hook A replaces; second is hook A, which hook B
    // replaces, so calls run B, then A, then the class procedure.
    first = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(hookA)));
    second = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(hookB)));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWL_WNDPROC)), hookB);
    Handle(h, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER)
            return 5;
        return std::nullopt;
    });
    ClearLog();
    // WM_USER runs B, A, the class procedure and the handler, which returns 5; B adds 100 on the
    // way back, giving 105.
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 105);
    // A answers 17, and B returns it unchanged because it adds 100 only to WM_USER.
    EXPECT_EQ(SendMessageA(h, 0x26C3, 0, 0), 17);
    EXPECT_EQ(trail, (TNames{"B:WM_USER", "A:WM_USER", "B:0x26C3", "A:0x26C3"}));
    EXPECT_EQ(Names(h), (TNames{"WM_USER"}));  // 0x26C3 never reached the class procedure
    // Restoring the saved procedures unhooks in reverse order.
    SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(second));
    SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(first));
    trail.clear();
    // With the class procedure back, the handler's 5 comes through as it is and neither hook runs.
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 5);
    EXPECT_TRUE(trail.empty());
}

TEST_F(WinTest, TextGoesThroughTheMessages)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0, "MgTest", "Marrowgate");
    char buffer[32];
    // 10 is the length of "Marrowgate"; the title given at creation is also what the display
    // records.
    EXPECT_EQ(GetWindowTextA(h, buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "Marrowgate");
    EXPECT_EQ(GetWindowTextLengthA(h), 10);
    EXPECT_EQ(display->Record(h)->title, "Marrowgate");
    ClearLog();
    EXPECT_TRUE(SetWindowTextA(h, "Caf\xE9"));
    // Setting the text sends only WM_SETTEXT and updates the display's title with the same bytes,
    // including the one above 0x7F.
    EXPECT_EQ(Names(h), (TNames{"WM_SETTEXT"}));
    EXPECT_EQ(display->Record(h)->title, "Caf\xE9");
    EXPECT_EQ(GetWindowTextA(h, buffer, 3), 2);
    EXPECT_STREQ(buffer, "Ca");
}

TEST_F(WinTest, PropertiesLiveWithTheWindow)
{
    HWND h = Create(WS_POPUP, 0, 0, 10, 10);
    int value = 0;
    // Property names match without regard to case for set, get and remove; RemovePropA returns the
    // stored pointer.
    EXPECT_TRUE(SetPropA(h, "Control", &value));
    EXPECT_EQ(GetPropA(h, "CONTROL"), &value);
    EXPECT_EQ(RemovePropA(h, "control"), &value);
    EXPECT_EQ(GetPropA(h, "Control"), nullptr);
    SetPropA(h, "Other", &value);
    DestroyWindow(h);
    EXPECT_EQ(GetPropA(h, "Other"), nullptr);
}

TEST_F(WinTest, CallsBeforeStartRaise)
{
    // After shutdown, a call into the window system raises EAssertionFailed.
    WinShutdown();
    EXPECT_THROW((void)GetDesktopWindow(), EAssertionFailed);
    // Brings the system back on a fresh headless display and registers "MgTest" and "MgTestDbl"
    // again, the classes Create uses, so the fixture continues on a started system.
    SetDisplay(std::make_unique<THeadlessDisplay>());
    WinInit();
    WNDCLASSA wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "MgTest";
    RegisterClassA(&wc);
    wc.lpszClassName = "MgTestDbl";
    RegisterClassA(&wc);
}
