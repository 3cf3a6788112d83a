// Actions and action lists, and menu items linked to actions.
#include "platform/vcl/ActionList.h"

#include <string>
#include <vector>

#include "platform/vcl/ControlActionLink.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/vcl/ControlsTest.h"
#include "tests/platform/win/WinTest.h"

namespace {

// owner owns every component a test makes. WinTest's teardown runs first, and then the components
// are destroyed.
class ActionsTest : public WinTest {
protected:
    void TearDown() override
    {
        WinTest::TearDown();
        owner.DestroyComponents();
    }

    // The handler records "caption by component". When the sender is not an action, it records
    // "called by an item", because an item can keep the handler as its own OnClick.
    TAction* MakeAction(const char* caption)
    {
        auto* action = New<TAction>(&owner);
        action->SetCaption(caption);
        action->SetActionList(list);
        // An item keeps the handler as its OnClick: the sender may be the item.
        action->SetOnExecute(TNotifyEvent::FromFunction([this](TObject* sender) {
            auto* a = dynamic_cast<TCustomAction*>(sender);
            if (a == nullptr) {
                executed.push_back("called by an item");
                return;
            }
            executed.push_back(a->Caption() + " by " +
                               (a->ActionComponent() != nullptr ? a->ActionComponent()->Name() : "nobody"));
        }));
        return action;
    }

    TComponent owner{nullptr};
    // list is declared after owner, so owner exists when this initialiser passes its address.
    TActionList* list = New<TActionList>(&owner);
    std::vector<std::string> executed;
};

}  // namespace

// The item copies caption, shortcut and hint from the action and keeps following its changes.
// Manual hotkeys stop the menu from altering the "&" markers, so the menu text is exactly
// "&Store\tCtrl+S". Once the item has its own caption it stops taking the action's caption, but
// Visible still follows.
TEST_F(ActionsTest, ALinkedItemTakesTheActionsPropertiesAndFollowsThem)
{
    auto* menu = New<TPopupMenu>(&owner);
    menu->SetAutoHotkeys(maManual);
    TAction* save = MakeAction("&Save");
    save->SetShortCut(static_cast<TShortCut>('S' | scCtrl));
    save->SetHint("Saves");
    auto* item = New<TMenuItem>(&owner);
    item->SetName("SaveItem");
    menu->Items()->Add(item);
    item->SetAction(save);
    EXPECT_EQ(item->Caption(), "&Save");
    EXPECT_EQ(item->ShortCut(), static_cast<TShortCut>('S' | scCtrl));
    EXPECT_EQ(item->Hint(), "Saves");

    save->SetEnabled(false);
    EXPECT_FALSE(item->Enabled());
    save->SetEnabled(true);
    save->SetCaption("&Store");
    EXPECT_EQ(item->Caption(), "&Store");
    HMENU handle = menu->Handle();
    char text[32];
    GetMenuStringA(handle, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Store\tCtrl+S");

    // An item given its own caption keeps it.
    item->SetCaption("Mine");
    save->SetCaption("&Keep");
    EXPECT_EQ(item->Caption(), "Mine");
    save->SetVisible(false);
    EXPECT_FALSE(item->Visible());
}

// During the click the item is the ActionComponent, and afterwards the action's ActionComponent is
// null again. A disabled action ignores the click, and an OnClick of the item's own replaces the
// action, so executed stays at one entry.
TEST_F(ActionsTest, ClickingTheItemExecutesTheActionForIt)
{
    auto* menu = New<TPopupMenu>(&owner);
    TAction* open = MakeAction("Open");
    auto* item = New<TMenuItem>(&owner);
    item->SetName("OpenItem");
    menu->Items()->Add(item);
    item->SetAction(open);
    item->Click();
    EXPECT_EQ(executed, std::vector<std::string>{"Open by OpenItem"});
    EXPECT_EQ(open->ActionComponent(), nullptr);

    // A disabled action does not run; an OnClick of the item's own wins.
    open->SetEnabled(false);
    item->Click();
    open->SetEnabled(true);
    int own = 0;
    item->SetOnClick(TNotifyEvent::FromFunction([&](TObject*) { ++own; }));
    item->Click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(executed.size(), 1u);
}

TEST_F(ActionsTest, UpdatesRunWhenTheMenuOpensAndTheListSeesThemFirst)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    SetFocus(window);
    auto* menu = New<TPopupMenu>(&owner);
    TAction* paste = MakeAction("&Paste");
    bool canPaste = false;
    paste->SetOnUpdate(TNotifyEvent::FromFunction(
        [&](TObject* sender) { static_cast<TCustomAction*>(sender)->SetEnabled(canPaste); }));
    auto* item = New<TMenuItem>(&owner);
    item->SetName("PasteItem");
    menu->Items()->Add(item);
    item->SetAction(paste);
    EXPECT_TRUE(item->Enabled());
    // Escape is queued before Popup so that the menu closes, after its update has run, instead of
    // waiting.
    Press(VK_ESCAPE);
    menu->Popup(10, 10);
    EXPECT_FALSE(item->Enabled());

    // The list's OnUpdate handles it: the action's own is not asked.
    int listUpdates = 0;
    // A list OnUpdate that sets handled keeps the action's own OnUpdate from running, so paste
    // stays disabled although canPaste is now true.
    list->SetOnUpdate(TActionEvent::FromFunction([&](TBasicAction*, bool& handled) {
        ++listUpdates;
        handled = true;
    }));
    canPaste = true;
    list->UpdateActions();
    EXPECT_EQ(listUpdates, 1);
    EXPECT_FALSE(paste->Enabled());
    list->SetOnUpdate(nullptr);
    list->UpdateActions();
    EXPECT_TRUE(item->Enabled());

    // Executing goes through the list too.
    list->SetOnExecute(TActionEvent::FromFunction([](TBasicAction*, bool& handled) { handled = true; }));
    // A handled list OnExecute still makes Execute return true, but the action's handler never
    // runs.
    EXPECT_TRUE(paste->Execute());
    EXPECT_TRUE(executed.empty());
}

// Checking right unchecks left, which shares group 1, but leaves other, in group 0, alone. With
// AutoCheck set, Execute toggles right back off.
TEST_F(ActionsTest, CheckingAnActionOfAGroupUnchecksTheOthers)
{
    TAction* left = MakeAction("Left");
    TAction* right = MakeAction("Right");
    TAction* other = MakeAction("Other");
    left->SetGroupIndex(1);
    right->SetGroupIndex(1);
    other->SetChecked(true);
    left->SetChecked(true);
    right->SetChecked(true);
    EXPECT_FALSE(left->Checked());
    EXPECT_TRUE(right->Checked());
    EXPECT_TRUE(other->Checked());

    right->SetAutoCheck(true);
    right->Execute();
    EXPECT_FALSE(right->Checked());
}

TEST_F(ActionsTest, ListsAndItemsForgetActionsThatGo)
{
    TAction* gone = MakeAction("Gone");
    auto* menu = New<TPopupMenu>(&owner);
    auto* item = New<TMenuItem>(&owner);
    menu->Items()->Add(item);
    item->SetAction(gone);
    EXPECT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(gone->Index(), 0);
    // Deleting the action removes it from the list and unlinks the item. Afterwards Actions(0) is
    // out of range and throws EListError.
    delete gone;
    EXPECT_EQ(list->ActionCount(), 0);
    EXPECT_EQ(item->Action(), nullptr);
    item->Click();  // the item kept the handler as its own OnClick
    EXPECT_EQ(executed, std::vector<std::string>{"called by an item"});
    EXPECT_THROW((void)list->Actions(0), EListError);
}

// A linked control follows the action's caption, hint, enabled state and visibility. Its click
// runs the action only while the action is enabled, and deleting the action clears both Action and
// ActionLink.
TEST_F(ActionsTest, ALinkedControlFollowsItsActionAndAClickExecutesIt)
{
    TAction* go = MakeAction("Go");
    go->SetHint("Starts");
    TControl* control = New<TRecordingControl>(&owner);
    control->SetName("GoButton");
    control->SetAction(go);
    EXPECT_EQ(control->Action(), go);
    EXPECT_EQ(control->Caption(), "Go");
    EXPECT_EQ(control->Hint(), "Starts");

    go->SetEnabled(false);
    EXPECT_FALSE(control->Enabled());
    control->Click();
    EXPECT_TRUE(executed.empty());  // a disabled action does not run
    go->SetEnabled(true);
    control->Click();
    EXPECT_EQ(executed, std::vector<std::string>{"Go by GoButton"});

    // A caption of the control's own stays; the others follow.
    control->SetCaption("Mine");
    go->SetCaption("Went");
    go->SetVisible(false);
    EXPECT_EQ(control->Caption(), "Mine");
    EXPECT_FALSE(control->Visible());

    delete go;
    EXPECT_EQ(control->Action(), nullptr);
    EXPECT_EQ(control->ActionLink(), nullptr);
}
