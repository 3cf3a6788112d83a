// The framework's menus: shortcut texts, automatic hot keys, the tree built
// into window-system menus, shortcut dispatch, main menus on a window,
// pop-up menus, owner drawing through the items, form streaming.
#include "platform/vcl/Menus.h"

#include <string>
#include <vector>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Canvas.h"
#include "tests/platform/win/WinTest.h"

namespace {

// A form-like root: reports its components without a parent as children
// and publishes a click handler by name.
class TMenuTestRoot : public TComponent {
    MG_CLASS(TMenuTestRoot, TComponent)

    explicit TMenuTestRoot(TComponent* owner) : TComponent(owner) {}
    // Registering ItemClick under this name lets the streamed text's "OnClick = ItemClick" be
    // bound to this root when the form is read back.
    static void Publish(TPublisher<TMenuTestRoot>& p) { p.Method<&TMenuTestRoot::ItemClick>("ItemClick"); }
    // Appends the sender's name, so a test can check both which items were clicked and in what
    // order, parents included.
    void ItemClick(TObject* sender) { clicked.push_back(static_cast<TComponent*>(sender)->Name()); }
    // Lists children only for this root and skips every component that reports a parent; in the
    // streaming test the menu items still come out nested under their menu rather than at the top
    // level.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override
    {
        if (root == this)
            for (int i = 0; i < ComponentCount(); ++i)
                if (!Components(i)->HasParent())
                    proc(Components(i));
    }

    // Cleared by the tests between steps, since each step compares the whole sequence.
    std::vector<std::string> clicked;
};

class MenusTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // The menu support is initialised before any test builds a menu, and the root's class is
        // registered by name so that streaming can find TMenuTestRoot.
        MenusInit();
        RegisterClass(TMenuTestRoot::StaticClass());
    }
    // The windows go first: their handlers may still talk to the menus.
    void TearDown() override
    {
        WinTest::TearDown();
        // Every item and menu that Item and New created is owned by root, so this frees them all,
        // after the windows are gone.
        root.DestroyComponents();
    }

    // The item is owned by root rather than by its parent item, yet it joins parent's tree. Each
    // item clicks into root.ItemClick. A shortCut of 0 means no shortcut, which ShortCutToText
    // renders as "".
    TMenuItem* Item(TMenuItem* parent, const char* name, const char* caption, TShortCut shortCut = 0)
    {
        auto* item = New<TMenuItem>(&root);
        item->SetName(name);
        item->SetCaption(caption);
        item->SetShortCut(shortCut);
        item->SetOnClick(MakeEvent<&TMenuTestRoot::ItemClick>(&root));
        parent->Add(item);
        return item;
    }

    // GetMenuStringA fills at most 63 characters here; the zeroed buffer makes a failed lookup
    // come back as "".
    static std::string Text(HMENU menu, UINT position)
    {
        char buffer[64] = {};
        GetMenuStringA(menu, position, buffer, sizeof buffer, MF_BYPOSITION);
        return buffer;
    }

    // Has no owner, so it lives exactly as long as the fixture.
    TMenuTestRoot root{nullptr};
};

}  // namespace

TEST(ShortCuts, TextsOfShortCuts)
{
    struct TCase {
        TShortCut shortCut;
        const char* text;
    };
    // The last two rows have no text: 0, and a key code 0xFF that has no name even with Ctrl. Rows
    // with an empty text skip the reverse parse.
    const TCase cases[] = {
        {static_cast<TShortCut>('S' | scCtrl), "Ctrl+S"},
        {static_cast<TShortCut>(VK_DELETE | scShift), "Shift+Del"},
        {static_cast<TShortCut>(VK_F5 | scShift | scCtrl), "Shift+Ctrl+F5"},
        {static_cast<TShortCut>(VK_RETURN | scAlt), "Alt+Enter"},
        {VK_F12, "F12"},
        {static_cast<TShortCut>(VK_INSERT | scCtrl), "Ctrl+Ins"},
        {static_cast<TShortCut>(VK_NEXT), "PgDn"},
        {static_cast<TShortCut>(VK_NUMPAD5 | scCtrl), "Ctrl+Num 5"},
        {static_cast<TShortCut>(VK_OEM_PLUS | scCtrl), "Ctrl+="},
        {static_cast<TShortCut>('1' | scAlt), "Alt+1"},
        {0, ""},
        {static_cast<TShortCut>(0xFF | scCtrl), ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
        if (*c.text != '\0') {
            EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
        }
    }
    // Parsing ignores case and the order of the modifiers. A trailing "+" with no key, or an
    // unknown modifier, gives 0.
    EXPECT_EQ(TextToShortCut("ctrl+shift+s"), static_cast<TShortCut>('S' | scCtrl | scShift));
    EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
    EXPECT_EQ(TextToShortCut("Hyper+S"), 0);
    EXPECT_EQ(ShortCut('S', TShiftState{ssCtrl, ssAlt}), static_cast<TShortCut>('S' | scCtrl | scAlt));
    // 0x1234 does not fit the key byte, so no shortcut is made.
    EXPECT_EQ(ShortCut(0x1234, TShiftState{}), 0);
    WORD key = 0;
    TShiftState shift;
    ShortCutToKey(static_cast<TShortCut>(VK_F5 | scShift), key, shift);
    EXPECT_EQ(key, VK_F5);
    EXPECT_TRUE(shift.Contains(ssShift));
    EXPECT_FALSE(shift.Contains(ssCtrl));
}

TEST_F(MenusTest, TheTreeBecomesWindowSystemMenus)
{
    auto* menu = New<TMainMenu>(&root);
    // Manual hot keys keep the captions exactly as given; automatic ones would rewrite them, as
    // the next test shows.
    menu->SetAutoHotkeys(maManual);
    TMenuItem* file = Item(menu->Items(), "File1", "&File");
    Item(file, "Open1", "&Open", static_cast<TShortCut>('O' | scCtrl));
    Item(file, "Line1", "-");
    TMenuItem* hidden = Item(file, "Hidden1", "&Secret");
    hidden->SetVisible(false);
    TMenuItem* exitItem = Item(file, "Exit1", "E&xit");
    exitItem->SetEnabled(false);
    TMenuItem* a = Item(file, "A1", "&A");
    TMenuItem* b = Item(file, "B1", "&B");
    a->SetRadioItem(true);
    b->SetRadioItem(true);
    a->SetChecked(true);

    HMENU bar = menu->Handle();
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(Text(bar, 0), "&File");
    HMENU sub = GetSubMenu(bar, 0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub, file->Handle());
    ASSERT_EQ(GetMenuItemCount(sub), 5);  // the hidden item is left out
    EXPECT_EQ(Text(sub, 0), "&Open\tCtrl+O");
    // The window-system item ID is the item's Command, which is how a WM_COMMAND finds its way
    // back to the TMenuItem.
    EXPECT_EQ(GetMenuItemID(sub, 0), file->Items(0)->Command());
    EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(sub, 2, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(sub, 3, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);

    // Radio items of a group exclude each other; a change rebuilds in place.
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(GetSubMenu(bar, 0), sub);
    EXPECT_EQ(GetMenuState(sub, 3, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(sub, 4, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    hidden->SetVisible(true);
    EXPECT_EQ(GetMenuItemCount(sub), 6);
    // "secret" finds "&Secret", so Find ignores the '&' and case.
    EXPECT_EQ(file->Find("secret"), hidden);
    EXPECT_EQ(menu->FindItem(file->Items(0)->Command(), fkCommand), file->Items(0));
    // With fkHandle, the value is the sub-menu's HMENU cast to UINT_PTR, which resolves to the
    // item that owns that sub-menu.
    EXPECT_EQ(menu->FindItem(reinterpret_cast<UINT_PTR>(sub), fkHandle), file);

    // Commands are unique; an item that goes takes its sub-items along.
    EXPECT_NE(a->Command(), b->Command());
    // Deleting the item directly also takes it out of the bar and destroys its sub-items, even
    // though root owns them.
    delete file;
    EXPECT_EQ(menu->Items()->Count(), 0);
    EXPECT_EQ(GetMenuItemCount(bar), 0);
    EXPECT_EQ(root.FindComponent("Open1"), nullptr);
}

// Trace of the expectations: File takes F. Format finds F taken and takes o. Edit takes E. Exit
// takes x. "&Help" keeps its H. The line is untouched. "Hide all" gets the a that starts its
// second word rather than the free i, so a word start wins over an inner letter.
TEST_F(MenusTest, AutomaticHotKeysPickFreeLetters)
{
    auto* menu = New<TPopupMenu>(&root);
    const char* captions[] = {"File", "Format", "Edit", "Exit", "&Help", "-", "Hide all"};
    for (const char* c : captions)
        Item(menu->Items(), "", c);
    (void)menu->Handle();
    std::vector<std::string> shown;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        shown.push_back(menu->Items()->Items(i)->Caption());
    EXPECT_EQ(shown, (std::vector<std::string>{"&File", "F&ormat", "&Edit", "E&xit", "&Help", "-", "Hide &all"}));

    auto* manual = New<TPopupMenu>(&root);
    manual->SetAutoHotkeys(maManual);
    TMenuItem* plain = Item(manual->Items(), "", "Plain");
    (void)manual->Handle();
    EXPECT_EQ(plain->Caption(), "Plain");
}

TEST_F(MenusTest, ShortCutsClickTheirItemAfterTheItemsOnTheWay)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    SetFocus(window);
    auto* menu = New<TMainMenu>(&root);
    TMenuItem* file = Item(menu->Items(), "File1", "&File");
    Item(file, "Save1", "&Save", static_cast<TShortCut>('S' | scCtrl));
    TMenuItem* del = Item(file, "Delete1", "&Delete", static_cast<TShortCut>(VK_DELETE | scShift));
    del->SetEnabled(false);
    Item(file, "Props1", "&Properties", static_cast<TShortCut>(VK_RETURN | scAlt));

    // The modifiers come from the keyboard state, not from the call's shift argument. Once Ctrl is
    // held, the same call at 447 matches.
    EXPECT_FALSE(menu->IsShortCut('S', 0));  // Ctrl is up
    Key(VK_CONTROL, false);
    Pump();
    EXPECT_TRUE(menu->IsShortCut('S', 0));
    // The chain from the top item down is clicked, with File1 before the shortcut's own item.
    EXPECT_EQ(root.clicked, (std::vector<std::string>{"File1", "Save1"}));
    Key(VK_CONTROL, true);
    Key(VK_SHIFT, false);
    Pump();
    root.clicked.clear();
    EXPECT_FALSE(menu->IsShortCut(VK_DELETE, 0));  // disabled
    // The disabled target is not clicked and the call returns false, but File1 on the way to it
    // was still clicked.
    EXPECT_EQ(root.clicked, std::vector<std::string>{"File1"});
    Key(VK_SHIFT, true);
    Pump();
    root.clicked.clear();
    // Alt comes from the key data.
    MSG message{};
    message.message = WM_SYSKEYDOWN;
    message.wParam = VK_RETURN;
    // Bit 29 of lParam is the key message's context code, set while Alt is down; the low word is a
    // repeat count of 1.
    message.lParam = 0x20000001;
    EXPECT_TRUE(menu->IsShortCut(message));
    EXPECT_EQ(root.clicked, (std::vector<std::string>{"File1", "Props1"}));
}

TEST_F(MenusTest, AMainMenuIsTheWindowsBarAndItsCommandsClickItems)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    SetFocus(window);
    auto* menu = New<TMainMenu>(&root);
    // The window procedure hands every message to the menu first and uses its result when the menu
    // took the message.
    Handle(window, [menu](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        LRESULT result = 0;
        if (menu->HandleMenuMessage(message, wParam, lParam, result))
            return result;
        return std::nullopt;
    });
    // No '&' is given here, so the default automatic hot keys supply F for File and C for Close.
    TMenuItem* file = Item(menu->Items(), "File1", "File");
    Item(file, "Open1", "Open");
    Item(file, "Close1", "Close");
    menu->SetWindowHandle(window);
    EXPECT_EQ(GetMenu(window), menu->Handle());

    // Alt+F opens "File" (its hot key was given automatically), C chooses.
    Key(VK_MENU, false);
    // The Alt+F and C keystrokes are queued first; Pump then lets the menu loop consume them.
    Press('F');
    Key(VK_MENU, true);
    Press('C');
    Pump();
    EXPECT_EQ(root.clicked, (std::vector<std::string>{"File1", "Close1"}));

    // A new item shows at once; no menu leaves no bar.
    RECT before;
    GetClientRect(window, &before);
    // An item added to an attached menu reaches the window's bar without any further call.
    Item(menu->Items(), "Help1", "Help");
    EXPECT_EQ(GetMenuItemCount(GetMenu(window)), 2);
    menu->SetWindowHandle(nullptr);
    EXPECT_EQ(GetMenu(window), nullptr);
    RECT after;
    GetClientRect(window, &after);
    // Removing the bar gives its height back to the client area, one SM_CYMENU for a bar on a
    // single row.
    EXPECT_EQ(after.bottom - before.bottom, GetSystemMetrics(SM_CYMENU));
}

TEST_F(MenusTest, PopupRunsOnPopupAndClicksTheChosenItemBeforeReturning)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    SetFocus(window);
    auto* menu = New<TPopupMenu>(&root);
    Item(menu->Items(), "Copy1", "&Copy");
    Item(menu->Items(), "Paste1", "&Paste");
    int popups = 0;
    menu->SetOnPopup(TNotifyEvent::FromFunction([&](TObject*) {
        ++popups;
        EXPECT_TRUE(root.clicked.empty());
    }));
    auto* control = New<TComponent>(&root);
    menu->SetPopupComponent(control);
    // The keys are queued before Popup because Popup runs its own loop and returns only after a
    // choice. The first Down highlights Copy, the second Paste, and Enter chooses it.
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_RETURN);
    menu->Popup(120, 80);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(root.clicked, std::vector<std::string>{"Paste1"});
    EXPECT_EQ(menu->PopupPoint().x, 120);
    EXPECT_EQ(menu->PopupComponent(), control);
    delete control;
    // Deleting the popup component clears the menu's reference to it.
    EXPECT_EQ(menu->PopupComponent(), nullptr);

    // Escape: nothing is clicked.
    root.clicked.clear();
    Press(VK_ESCAPE);
    menu->Popup(120, 80);
    EXPECT_TRUE(root.clicked.empty());
}

TEST_F(MenusTest, AnOwnerDrawnMenuAnswersTheLettersOfItsHotKeys)
{
    // Owner-drawn items carry no text the window system could look in: the
    // menu finds the letter among the shown items' hot keys.
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    SetFocus(window);
    auto* menu = New<TPopupMenu>(&root);
    menu->SetOwnerDraw(true);
    menu->SetAutoHotkeys(maManual);
    // The hidden item also has P as its hot key but is not shown, so in the first case 'P' matches
    // only Paste1.
    Item(menu->Items(), "Hidden1", "&Paste hidden")->SetVisible(false);
    Item(menu->Items(), "Copy1", "&Copy");
    Item(menu->Items(), "Cut1", "&Cut");
    Item(menu->Items(), "Line1", "-");
    Item(menu->Items(), "Paste1", "&Paste");
    TMenuItem* more = Item(menu->Items(), "More1", "&More");
    Item(more, "Undo1", "&Undo");
    struct TCase {
        const char* name;
        std::vector<BYTE> keys;
        std::vector<std::string> clicked;
    };
    // In the second case the first C highlights Copy and the second moves on to Cut, which Enter
    // chooses. In the third, opening More clicks More1 before Undo1.
    const TCase cases[] = {
        {"one item with the letter is chosen", {'P'}, {"Paste1"}},
        {"several are selected in turn from the highlighted one", {'C', 'C', VK_RETURN}, {"Cut1"}},
        {"a sub-menu's item opens it, its letters answer there", {'M', 'U'}, {"More1", "Undo1"}},
        {"a letter no item has chooses nothing", {'Z', VK_ESCAPE}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        root.clicked.clear();
        for (BYTE k : c.keys)
            Press(k);
        menu->Popup(120, 80);
        EXPECT_EQ(root.clicked, c.clicked);
    }
}

TEST_F(MenusTest, OwnerDrawnItemsMeasureAndDrawThemselves)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    SetFocus(window);
    auto* menu = New<TPopupMenu>(&root);
    menu->SetOwnerDraw(true);
    TMenuItem* first = Item(menu->Items(), "First1", "&First");
    TMenuItem* second = Item(menu->Items(), "Second1", "&Second");
    first->SetOnMeasureItem(TMenuMeasureItemEvent::FromFunction([](TObject*, TCanvas* canvas, int& w, int& h) {
        EXPECT_NE(canvas, nullptr);
        EXPECT_GT(w, 0);  // the default size comes first
        w = 100;
        h = 30;
    }));
    struct TDraw {
        std::string name;
        RECT rect;
        bool selected;
        std::string windowClass;
    };
    std::vector<TDraw> draws;
    auto draw = [&](TObject* sender, TCanvas* canvas, const RECT& rect, bool selected) {
        char cls[32] = {};
        GetClassNameA(WindowFromDC(canvas->Handle()), cls, sizeof cls);
        draws.push_back({static_cast<TComponent*>(sender)->Name(), rect, selected, cls});
    };
    first->SetOnDrawItem(TMenuDrawItemEvent::FromFunction(draw));
    TOwnerDrawState secondState;
    second->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromFunction(
        [&](TObject*, TCanvas*, const RECT&, TOwnerDrawState state) { secondState = state; }));
    second->SetEnabled(false);
    Press(VK_DOWN);
    // Escape once the selection was painted and the loop waits.
    display->SetIdleHandler([pressed = false]() mutable {
        if (pressed)
            return false;
        pressed = true;
        Press(VK_ESCAPE);
        return true;
    });
    menu->Popup(50, 50);
    ASSERT_GE(draws.size(), 2u);
    // The drawn rectangle is the measured 100 x 30, widened by the check-mark width less one. For
    // example, a check width of 15 gives {0, 0, 114, 30}.
    const int width = 100 + GetSystemMetrics(SM_CXMENUCHECK) - 1;
    EXPECT_EQ(draws[0].name, "First1");
    EXPECT_EQ(draws[0].rect, (RECT{0, 0, width, 30}));
    EXPECT_FALSE(draws[0].selected);
    EXPECT_EQ(draws[0].windowClass, "#32768");  // the pop-up window draws
    // The last paint is the highlight that Down produced, made before Escape closed the menu.
    EXPECT_TRUE(draws.back().selected);
    // A disabled item reaches the advanced handler as both grayed and disabled.
    EXPECT_TRUE(secondState.Contains(odGrayed));
    EXPECT_TRUE(secondState.Contains(odDisabled));
}

TEST_F(MenusTest, MenusStreamWithTheirItemsOwnedByTheForm)
{
    // ShortCut 16463 is read back as 'O' | scCtrl, as checked below. N1 and File1 write no
    // ShortCut and no OnClick, and the output must match this text byte for byte.
    const std::string text = "object Root1: TMenuTestRoot\r\n"
                             "  object MainMenu1: TMainMenu\r\n"
                             "    AutoHotkeys = maManual\r\n"
                             "    object File1: TMenuItem\r\n"
                             "      Caption = '&File'\r\n"
                             "      object Open1: TMenuItem\r\n"
                             "        Caption = '&Open'\r\n"
                             "        ShortCut = 16463\r\n"
                             "        OnClick = ItemClick\r\n"
                             "      end\r\n"
                             "      object N1: TMenuItem\r\n"
                             "        Caption = '-'\r\n"
                             "      end\r\n"
                             "    end\r\n"
                             "  end\r\n"
                             "end\r\n";
    TStringStream textIn(text);
    TMemoryStream binary;
    ObjectTextToBinary(textIn, binary);
    binary.SetPosition(0);
    TMenuTestRoot form(nullptr);
    // The reader fills the existing form rather than creating a root of its own.
    ReadComponentFromStream(binary, &form);
    auto* menu = dynamic_cast<TMainMenu*>(form.FindComponent("MainMenu1"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Items()->Count(), 1);
    TMenuItem* file = menu->Items()->Items(0);
    EXPECT_EQ(file->Name(), "File1");
    // A streamed item is owned by the form, like the items that Item creates.
    EXPECT_EQ(file->Owner(), &form);
    ASSERT_EQ(file->Count(), 2);
    EXPECT_EQ(file->Items(0)->ShortCut(), static_cast<TShortCut>('O' | scCtrl));
    EXPECT_TRUE(file->Items(1)->IsLine());
    EXPECT_EQ(file->GetParentMenu(), menu);
    // Dispatching a command clicks only its own item. Unlike a shortcut, it does not click File1
    // first.
    menu->DispatchCommand(file->Items(0)->Command());
    EXPECT_EQ(form.clicked, std::vector<std::string>{"Open1"});

    TMemoryStream written;
    WriteComponentToStream(written, &form);
    written.SetPosition(0);
    TStringStream textOut;
    ObjectBinaryToText(written, textOut);
    EXPECT_EQ(textOut.DataString(), text);
}

TEST_F(MenusTest, ItemsCanBeLentToAnotherMenuAndClearDestroysThem)
{
    auto* bar = New<TMainMenu>(&root);
    TMenuItem* file = Item(bar->Items(), "File1", "&File");
    Item(file, "Open1", "&Open");
    Item(file, "Close1", "&Close");
    auto* popup = New<TPopupMenu>(&root);
    // Lend the sub-items to the pop-up menu, last first, as a tool bar does.
    for (int i = file->Count() - 1; i >= 0; --i) {
        TMenuItem* item = file->Items(i);
        // Delete only detaches the item, which stays alive to be inserted elsewhere. Taking the
        // items last first while inserting each at 0 keeps their order: Close goes in first, then
        // Open in front of it.
        file->Delete(i);
        popup->Items()->Insert(0, item);
    }
    EXPECT_EQ(file->Count(), 0);
    ASSERT_EQ(popup->Items()->Count(), 2);
    EXPECT_EQ(popup->Items()->Items(0)->Name(), "Open1");
    // The parent menu follows the item into its new tree.
    EXPECT_EQ(popup->Items()->Items(0)->GetParentMenu(), popup);
    EXPECT_EQ(GetMenuItemCount(popup->Handle()), 2);
    for (int i = popup->Items()->Count() - 1; i >= 0; --i) {
        TMenuItem* item = popup->Items()->Items(i);
        popup->Items()->Delete(i);
        file->Insert(0, item);
    }
    EXPECT_EQ(file->Count(), 2);
    EXPECT_THROW(popup->Items()->Add(file->Items(0)), EMenuError);  // still in "File"
    // Clear destroys the sub-items rather than just detaching them, so root no longer finds Open1.
    file->Clear();
    EXPECT_EQ(root.FindComponent("Open1"), nullptr);
}
