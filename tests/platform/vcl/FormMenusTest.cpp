// Menus on forms and controls: a form's main menu as its menu bar, its
// commands and shortcuts, and pop-up menus on right-clicks.
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/vcl/ControlsTest.h"

namespace {

// Each test starts with a shown-on-demand form holding a focusable windowed control A and a
// windowless graphic Picture. The helpers build menus whose items append their own names to
// `clicked`, so tests can compare which items were clicked, and in what order.
class FormMenusTest : public ControlsTest {
protected:
    // FormsInit has to come before the form is made, because it sets up Application, which owns
    // the form.
    void SetUp() override
    {
        ControlsTest::SetUp();
        FormsInit();
        MenusInit();
        form = New<TForm>(Application);
        form->SetName("MainForm");
        form->SetBounds(100, 100, 300, 200);
        a = New<TRecordingControl>(form);
        a->SetName("A");
        a->SetBounds(10, 10, 80, 40);
        a->SetTabStop(true);
        a->SetParent(form);
        picture = New<TRecordingGraphic>(form);
        picture->SetName("Picture");
        picture->SetBounds(120, 10, 80, 40);
        picture->SetParent(form);
    }
    // Shutdown runs in the reverse order of SetUp: menus first, then forms, then the base fixture.
    void TearDown() override
    {
        MenusShutdown();
        FormsShutdown();
        ControlsTest::TearDown();
    }

    // The new item is owned by the owner of the menu it sits in, not by `parent`. Its OnClick
    // handler records the sender's Name, so expectations list item names rather than captions.
    TMenuItem* Item(TMenuItem* parent, const char* name, const char* caption, TShortCut shortCut = 0)
    {
        auto* item = New<TMenuItem>(parent->GetParentMenu()->Owner());
        item->SetName(name);
        item->SetCaption(caption);
        item->SetShortCut(shortCut);
        item->SetOnClick(TNotifyEvent::FromFunction(
            [this](TObject* sender) { clicked.push_back(static_cast<TComponent*>(sender)->Name()); }));
        parent->Add(item);
        return item;
    }

    // The menu is File1, holding Open1 (Ctrl+O) and Exit1. The owner defaults to the fixture's
    // form; a test making its own form passes that form so the menu belongs to it.
    TMainMenu* MainMenu(TComponent* owner = nullptr)
    {
        auto* menu = New<TMainMenu>(owner != nullptr ? owner : form);
        TMenuItem* file = Item(menu->Items(), "File1", "&File");
        // The key code and the Ctrl flag are OR-ed into a single TShortCut value.
        Item(file, "Open1", "&Open", static_cast<TShortCut>('O' | scCtrl));
        Item(file, "Exit1", "E&xit");
        return menu;
    }

    // The popup holds one item, captioned &Copy, with a name of the caller's choosing. This lets
    // two popups on the same form be told apart in `clicked`.
    TPopupMenu* Popup(const char* itemName)
    {
        auto* menu = New<TPopupMenu>(form);
        Item(menu->Items(), itemName, "&Copy");
        return menu;
    }

    TForm* form = nullptr;
    TRecordingControl* a = nullptr;
    TRecordingGraphic* picture = nullptr;
    std::vector<std::string> clicked;
};

}  // namespace

TEST_F(FormMenusTest, TheFormShowsItsMenuAsItsMenuBarAndNoneWithout)
{
    form->Show();
    const int plainHeight = form->ClientHeight();
    EXPECT_EQ(GetMenu(form->Handle()), nullptr);
    TMainMenu* menu = MainMenu();
    form->SetMenu(menu);
    EXPECT_EQ(GetMenu(form->Handle()), menu->Handle());
    // The menu bar takes its height out of the client area, so the client shrinks by exactly the
    // system's menu bar height.
    EXPECT_EQ(plainHeight - form->ClientHeight(), GetSystemMetrics(SM_CYMENU));
    // The template argument is spelled out because nullptr alone gives SetMenu no type to deduce.
    form->SetMenu<TMainMenu>(nullptr);
    EXPECT_EQ(GetMenu(form->Handle()), nullptr);
    EXPECT_EQ(form->ClientHeight(), plainHeight);

    // A menu given before the window exists shows when it is made.
    auto* second = New<TForm>(Application);
    // The menu is set while the second form has no window yet. The check after Show proves it is
    // attached when the window is made.
    second->SetMenu(MainMenu(second));
    second->Show();
    EXPECT_NE(GetMenu(second->Handle()), nullptr);
}

TEST_F(FormMenusTest, AClientSizeGivenBeforeTheWindowExistsLeavesRoomForTheMenuBar)
{
    auto* second = New<TForm>(Application);
    second->SetMenu(MainMenu(second));
    second->SetClientWidth(400);
    second->SetClientHeight(300);
    // Before the window exists, the client size reads back as given. After Show, the window has
    // been made tall enough for the bar, so the client area is still 400 by 300.
    EXPECT_EQ(second->ClientHeight(), 300);
    second->Show();
    EXPECT_NE(GetMenu(second->Handle()), nullptr);
    EXPECT_EQ(second->ClientWidth(), 400);
    EXPECT_EQ(second->ClientHeight(), 300);
}

TEST_F(FormMenusTest, TheMenuBarsCommandsClickTheirItems)
{
    form->SetMenu(MainMenu());
    form->Show();
    a->SetFocus();
    Pump();
    // Alt+F opens File through its mnemonic, and X then picks Exit. Opening a top-level item
    // clicks it, which is why File1 comes first in the expected list.
    Key(VK_MENU, false);
    Key('F', false);
    Key('F', true);
    Key(VK_MENU, true);
    Key('X', false);
    Key('X', true);
    Pump();
    EXPECT_EQ(clicked, (std::vector<std::string>{"File1", "Exit1"}));
}

TEST_F(FormMenusTest, AltAloneSelectsTheMenuBarAndTheFocusStaysWhereItWas)
{
    TMainMenu* menu = MainMenu();
    Item(menu->Items(), "Help1", "&Help");
    form->SetMenu(menu);
    form->Show();
    a->SetFocus();
    Pump();
    // The log is cleared here, so any enter or exit caused by the keys below would show up in the
    // check at the end.
    EventLog().clear();
    std::vector<WORD> keysSeen;
    a->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, WORD& key, TShiftState) { keysSeen.push_back(key); });
    // Alt selects File; Right moves to Help, a command, Left back to File;
    // Down opens it at Open, Down goes on to Exit.
    for (BYTE k : {VK_MENU, VK_RIGHT, VK_LEFT, VK_DOWN, VK_DOWN, VK_RETURN}) {
        Key(k, false);
        Key(k, true);
    }
    Pump();
    // Help1 never appears: moving over it with Right and back with Left does not click it. Only
    // opening File and pressing Return on Exit do.
    EXPECT_EQ(clicked, (std::vector<std::string>{"File1", "Exit1"}));
    EXPECT_EQ(form->ActiveControl(), a);
    EXPECT_TRUE(EventLog().empty()) << "no control lost or took the focus";
    // Only the first Alt reaches the control. Every key after it goes to the menu bar.
    EXPECT_EQ(keysSeen, std::vector<WORD>{VK_MENU}) << "the control saw only the Alt that went down before the bar";
}

TEST_F(FormMenusTest, ShortCutsOfTheFormsMenuAndOfPopupMenusAreDispatched)
{
    form->SetMenu(MainMenu());
    TPopupMenu* popup = Popup("Copy1");
    // Items(0) is Copy1, the popup's only item.
    popup->Items()->Items(0)->SetShortCut(static_cast<TShortCut>('C' | scCtrl));
    a->SetPopupMenu(popup);
    form->Show();
    a->SetFocus();
    Pump();
    PressWith(VK_CONTROL, 'O');
    PressWith(VK_CONTROL, 'C');
    // Ctrl+O records File1 before Open1, so the parent item is clicked before the item owning the
    // shortcut. Ctrl+C reaches Copy1 through the popup attached to the focused control.
    EXPECT_EQ(clicked, (std::vector<std::string>{"File1", "Open1", "Copy1"}));
    // Keys that are no shortcut go on to the control.
    clicked.clear();
    // Ctrl+Q matches no item in either menu.
    PressWith(VK_CONTROL, 'Q');
    EXPECT_TRUE(clicked.empty());
}

TEST_F(FormMenusTest, ARightClickPopsUpTheControlsMenuWithPopupComponentSet)
{
    TPopupMenu* controlMenu = Popup("ControlCopy");
    TPopupMenu* pictureMenu = Popup("PictureCopy");
    a->SetPopupMenu(controlMenu);
    picture->SetPopupMenu(pictureMenu);
    form->Show();
    Pump();
    struct TCase {
        const char* name;
        TControl* control;
        TPopupMenu* menu;
        const char* item;
    };
    // Picture has no window of its own. Its case checks that a right-click on it, received by the
    // form, still opens Picture's own menu.
    const TCase cases[] = {
        {"a windowed control", a, controlMenu, "ControlCopy"},
        {"a windowless control, through its parent", picture, pictureMenu, "PictureCopy"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        // The point 20,20 lies inside both controls, which are 80 by 40. It is in screen
        // coordinates, the same ones PopupPoint is compared with.
        const POINT p = ScreenPoint(c.control, 20, 20);
        MouseMove(p.x, p.y);
        mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
        // Down selects the popup's first item and Return clicks it.
        Key(VK_DOWN, false);
        Key(VK_DOWN, true);
        Key(VK_RETURN, false);
        Key(VK_RETURN, true);
        Pump();
        EXPECT_EQ(clicked, std::vector<std::string>{c.item});
        // PopupComponent is the control that was right-clicked, even when the form's window
        // received the click.
        EXPECT_EQ(c.menu->PopupComponent(), c.control);
        EXPECT_EQ(c.menu->PopupPoint().x, p.x);
    }

    // AutoPopup off: no menu.
    controlMenu->SetAutoPopup(false);
    clicked.clear();
    const POINT p = ScreenPoint(a, 20, 20);
    MouseMove(p.x, p.y);
    mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
    Pump();
    EXPECT_TRUE(clicked.empty());
}

TEST_F(FormMenusTest, TheSelectedItemsHintBecomesTheApplicationsHint)
{
    TMainMenu* menu = MainMenu();
    TMenuItem* file = menu->Items()->Items(0);
    // A hint in the form "short|long" gives the application the part after the bar, as the
    // expected list shows.
    file->SetHint("Files|Opening and closing files");
    file->Items(0)->SetHint("Open|Opens a file");
    form->SetMenu(menu);
    form->Show();
    a->SetFocus();
    Pump();
    std::vector<std::string> hints;
    Application->OnHint = TNotifyEvent::FromFunction([&](TObject*) { hints.push_back(Application->Hint()); });
    // Alt+F selects "File" and opens it with "Open" selected; Escape twice.
    Key(VK_MENU, false);
    Key('F', false);
    Key('F', true);
    Key(VK_MENU, true);
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    Pump();
    // The final empty hint comes after the second Escape, which closes the menu bar.
    EXPECT_EQ(hints, (std::vector<std::string>{"Opening and closing files", "Opens a file", ""}));
}

TEST_F(FormMenusTest, FormFilesNameTheFormsMenuAndTheControlsPopupMenu)
{
    const std::string text = "object MenuForm: TForm\r\n"
                             "  Menu = MainMenu1\r\n"
                             "  object Panel1: TRecordingControl\r\n"
                             "    PopupMenu = PopupMenu1\r\n"
                             "  end\r\n"
                             "  object MainMenu1: TMainMenu\r\n"
                             "    object File1: TMenuItem\r\n"
                             "      Caption = '&File'\r\n"
                             "    end\r\n"
                             "  end\r\n"
                             "  object PopupMenu1: TPopupMenu\r\n"
                             "    object Copy1: TMenuItem\r\n"
                             "      Caption = '&Copy'\r\n"
                             "    end\r\n"
                             "  end\r\n"
                             "end\r\n";
    // Registration lets the reader create a TRecordingControl from its class name in the text.
    RegisterClass(TRecordingControl::StaticClass());
    TStringStream textIn(text);
    TMemoryStream binary;
    // The text form is converted to binary, and the stream is rewound before it is read back.
    ObjectTextToBinary(textIn, binary);
    binary.SetPosition(0);
    auto* loaded = new TForm(Application);
    ReadComponentFromStream(binary, loaded);
    auto* menu = dynamic_cast<TMainMenu*>(loaded->FindComponent("MainMenu1"));
    ASSERT_NE(menu, nullptr);
    // Menu names MainMenu1 before that object appears in the text. The check shows the reference
    // is resolved once the whole form has been read.
    EXPECT_EQ(loaded->Menu(), menu);
    auto* panel = dynamic_cast<TControl*>(loaded->FindComponent("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->PopupMenu(), loaded->FindComponent("PopupMenu1"));
    loaded->Show();
    // The menu read from the file becomes the window's menu bar when the form is shown.
    EXPECT_EQ(GetMenu(loaded->Handle()), menu->Handle());
}
