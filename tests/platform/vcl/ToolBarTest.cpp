// Tool bars: a bar standing in for a form's menu bar (buttons from the menu,
// a press drops the sub-menu from a pop-up owned by the bar, the command
// reaches the item), custom drawing with the button states, check groups,
// wrapping and auto size.
#include "tests/platform/vcl/ControlsTest.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ToolBar.h"
#include "tests/platform/vcl/VclTest.h"

#include <functional>
#include <memory>

namespace {

// A bar that records the pop-up menus it comes to own, as a skinned menu bar
// does to hook them.
class TWatchingToolBar : public TToolBar {
    MG_CLASS(TWatchingToolBar, TToolBar)

    explicit TWatchingToolBar(TComponent* owner) : TToolBar(owner) {}

    // The base handling runs first; then each pop-up inserted into the bar is counted and gets an
    // OnPopup that records its item count and calls popupHook, replacing any OnPopup it had.
    void Notification(TComponent* component, TOperation operation) override
    {
        TToolBar::Notification(component, operation);
        // Only insertions are watched; removals pass through to the base class alone.
        if (auto* popup = dynamic_cast<TPopupMenu*>(component); popup != nullptr && operation == opInsert) {
            ++popupsInserted;
            popup->SetOnPopup(TNotifyEvent::FromFunction([this](TObject* sender) {
                // Overwritten each time one of these pop-ups opens, so it holds the count of the
                // latest one.
                popupItems = static_cast<TPopupMenu*>(sender)->Items()->Count();
                // Empty unless a test sets it; it runs while the pop-up opens, so a test can
                // inspect the pop-up before it closes.
                if (popupHook)
                    popupHook(static_cast<TPopupMenu*>(sender));
            }));
        }
    }

    int popupsInserted = 0;
    int popupItems = 0;
    std::function<void(TPopupMenu*)> popupHook;
};

// Fixture: the form is owned by Application, the watching bar sits on the form, and items and
// buttons made by the helpers are owned by the form.
class ToolBarTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Both inits run before the form and any menu are created.
        FormsInit();
        MenusInit();
        form = New<TForm>(Application);
        form->SetBounds(100, 100, 320, 200);
        bar = New<TWatchingToolBar>(form);
        bar->SetParent(form);
    }
    void TearDown() override
    {
        FormsShutdown();
        ControlsTest::TearDown();
    }

    // Owned by the form, so FindComponent can find the item by name later; its OnClick appends the
    // item's name to clicked, which every test checks.
    TMenuItem* Item(TMenuItem* parent, const char* name, const char* caption)
    {
        auto* item = New<TMenuItem>(form);
        item->SetName(name);
        item->SetCaption(caption);
        item->SetOnClick(TNotifyEvent::FromFunction(
            [this](TObject* sender) { clicked.push_back(static_cast<TComponent*>(sender)->Name()); }));
        parent->Add(item);
        return item;
    }

    TMainMenu* MakeMenu()
    {
        auto* menu = New<TMainMenu>(form);
        // Manual hot keys keep the captions exactly as written;
        // ButtonsOfAMenuShowTheHotKeysAutomaticHotKeysGive leaves this out to see added
        // ampersands.
        menu->SetAutoHotkeys(maManual);
        TMenuItem* file = Item(menu->Items(), "File1", "&File");
        Item(file, "Open1", "&Open");
        Item(file, "Exit1", "E&xit");
        Item(menu->Items(), "About1", "&About");
        return menu;
    }

    // "&File" (&Open, E&xit), "&Edit" (&Copy, &Paste, &Zoom: &In, &Out) and
    // "&About", a command of the bar, on the bar.
    void UseKeyMenu()
    {
        auto* menu = New<TMainMenu>(form);
        menu->SetAutoHotkeys(maManual);
        TMenuItem* file = Item(menu->Items(), "File1", "&File");
        Item(file, "Open1", "&Open");
        Item(file, "Exit1", "E&xit");
        TMenuItem* edit = Item(menu->Items(), "Edit1", "&Edit");
        Item(edit, "Copy1", "&Copy");
        Item(edit, "Paste1", "&Paste");
        TMenuItem* zoom = Item(edit, "Zoom1", "&Zoom");
        Item(zoom, "In1", "&In");
        Item(zoom, "Out1", "&Out");
        Item(menu->Items(), "About1", "&About");
        // The bar is given its menu, then the form is shown and focused so queued keys reach it.
        bar->SetShowCaptions(true);
        bar->SetMenu(menu);
        form->Show();
        Pump();
        form->SetFocus();
        Pump();
    }

    // Queues the keys, each down and up.
    static void Keys(const std::vector<BYTE>& keys)
    {
        for (BYTE k : keys) {
            // The second argument is false for the key going down and true for it coming up.
            Key(k, false);
            Key(k, true);
        }
    }

    // Runs one step each time a loop would wait.
    void Script(std::vector<std::function<void()>> steps)
    {
        // Held in shared pointers so every copy of the idle handler uses one list and one cursor;
        // with two steps the first idle call runs step 0, the second step 1, and any later call
        // returns false.
        auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<std::size_t>(0);
        display->SetIdleHandler([shared, next]() {
            if (*next >= shared->size())
                return false;
            (*shared)[(*next)++]();
            return true;
        });
    }

    TToolButton* AddButton(const char* caption, TToolButtonStyle style = tbsButton)
    {
        auto* button = New<TToolButton>(form);
        button->SetCaption(caption);
        button->SetStyle(style);
        // Parented to the bar so the bar lays the button out; ownership stays with the form.
        button->SetParent(bar);
        return button;
    }

    void PressButton(TToolButton* button)
    {
        // 5, 5 from the button's corner lands inside its body, away from any drop-down arrow.
        const POINT p = ScreenPoint(button, 5, 5);
        Click(p.x, p.y);
    }

    TForm* form = nullptr;
    TWatchingToolBar* bar = nullptr;
    std::vector<std::string> clicked;
};

}  // namespace

TEST_F(ToolBarTest, AMenuBecomesGroupedAutoSizedButtonsWithTheItemsCaptions)
{
    bar->SetFlat(true);
    bar->SetShowCaptions(true);
    bar->SetEdgeBorders({});
    bar->SetAutoSize(true);
    TMainMenu* menu = MakeMenu();
    // About is disabled before SetMenu, and its button is expected to be disabled as well.
    menu->Items()->Items(1)->SetEnabled(false);
    bar->SetMenu(menu);
    ASSERT_EQ(bar->ButtonCount(), 2);
    TToolButton* file = bar->Buttons(0);
    TToolButton* about = bar->Buttons(1);
    EXPECT_EQ(file->Caption(), "&File");
    EXPECT_EQ(file->MenuItem(), menu->Items()->Items(0));
    EXPECT_TRUE(file->Grouped());
    EXPECT_TRUE(file->AutoSize());
    EXPECT_FALSE(about->Enabled());
    // Side by side from the left edge, each as wide as its caption needs.
    EXPECT_EQ(file->Left(), 0);
    EXPECT_EQ(about->Left(), file->BoundsRect().right);
    EXPECT_NE(file->Width(), about->Width());
    // With no edges and auto size on, the bar's height is exactly one row.
    EXPECT_EQ(bar->Height(), bar->RowHeight()) << "auto size: one row, no edges";
}

TEST_F(ToolBarTest, PressingAMenuButtonDropsTheSubMenuAndTheCommandReachesTheItem)
{
    bar->SetShowCaptions(true);
    TMainMenu* menu = MakeMenu();
    bar->SetMenu(menu);
    form->Show();
    Pump();

    // The menu's loop takes the keys queued behind the click.
    TToolButton* file = bar->Buttons(0);
    const POINT p = ScreenPoint(file, 5, 5);
    // The click and the keys are all queued before Pump, so the menu's own loop reads them: opened
    // by the mouse nothing is selected, the first Down selects Open, the second Exit, and Return
    // chooses it.
    MouseDown(p.x, p.y);
    MouseUp(p.x, p.y);
    Key(VK_DOWN, false);
    Key(VK_DOWN, true);
    Key(VK_DOWN, false);
    Key(VK_DOWN, true);
    Key(VK_RETURN, false);
    Key(VK_RETURN, true);
    Pump();
    EXPECT_EQ(clicked, std::vector<std::string>{"Exit1"});
    EXPECT_EQ(bar->popupsInserted, 1) << "the pop-up is owned by the bar";
    // 2 is the count of File's sub-items, Open and Exit, shown in the bar's pop-up.
    EXPECT_EQ(bar->popupItems, 2);
    // The sub-items went back to their item; the button is up again.
    TMenuItem* fileItem = menu->Items()->Items(0);
    ASSERT_EQ(fileItem->Count(), 2);
    EXPECT_EQ(fileItem->Items(0)->Name(), "Open1");
    EXPECT_FALSE(file->Pressed());
    // 2 is the two buttons, so the pop-up no longer belongs to the bar once the menu closes.
    EXPECT_EQ(bar->ComponentCount(), 2) << "the bar keeps its buttons only";

    // An item without sub-items is clicked by its button.
    clicked.clear();
    PressButton(bar->Buttons(1));
    Pump();
    EXPECT_EQ(clicked, std::vector<std::string>{"About1"});
}

TEST_F(ToolBarTest, TheDroppedSubMenuIsOwnerDrawnWhenTheMenuIs)
{
    bar->SetShowCaptions(true);
    TMainMenu* menu = MakeMenu();
    // Owner drawing and right-to-left are set on the main menu, then read from the bar's pop-up as
    // it opens.
    menu->SetOwnerDraw(true);
    menu->SetBiDiMode(bdRightToLeft);
    bar->SetMenu(menu);
    form->Show();
    Pump();
    // The bar's pop-up as it opens: record it, then close it with Escape.
    bool seen = false;
    bool ownerDraw = false;
    bool itemsOwnerDrawn = false;
    TBiDiMode biDiMode = bdLeftToRight;
    // Runs from the pop-up's OnPopup, while the lent items are still in the pop-up.
    bar->popupHook = [&](TPopupMenu* popup) {
        seen = true;
        ownerDraw = popup->OwnerDraw();
        biDiMode = popup->BiDiMode();
        itemsOwnerDrawn = popup->Items()->Count() == 2 && popup->Items()->Items(0)->IsOwnerDraw() &&
                          popup->Items()->Items(1)->IsOwnerDraw();
    };
    const POINT p = ScreenPoint(bar->Buttons(0), 5, 5);
    MouseDown(p.x, p.y);
    MouseUp(p.x, p.y);
    // Escape closes the menu, a second one leaves the bar.
    for (int i = 0; i < 2; ++i) {
        Key(VK_ESCAPE, false);
        Key(VK_ESCAPE, true);
    }
    Pump();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(ownerDraw);
    EXPECT_TRUE(itemsOwnerDrawn) << "the lent items draw themselves, as in their own menu";
    EXPECT_EQ(biDiMode, bdRightToLeft);
}

TEST_F(ToolBarTest, CustomDrawingSeesTheButtonStatesAndMayReplaceTheDrawing)
{
    bar->SetFlat(true);
    TToolButton* plain = AddButton("Plain");
    TToolButton* checked = AddButton("Checked", tbsCheck);
    checked->SetDown(true);
    TToolButton* disabled = AddButton("Off");
    disabled->SetEnabled(false);

    std::vector<RECT> barRects;
    std::map<std::string, TCustomDrawState> states;
    bar->OnCustomDraw =
        TTBCustomDrawEvent::FromFunction([&](TToolBar*, const RECT& r, bool&) { barRects.push_back(r); });
    bar->OnCustomDrawButton = TTBCustomDrawBtnEvent::FromFunction(
        [&](TToolBar* sender, TToolButton* button, TCustomDrawState state, bool& defaultDraw) {
            states[button->Caption()] = state;
            // For the plain button the bar's canvas is filled red and default drawing is turned
            // off, so the pixel checked below stays red.
            if (button == plain) {
                sender->Canvas()->Brush()->SetColor(clRed);
                sender->Canvas()->FillRect(button->BoundsRect());
                defaultDraw = false;
            }
        });
    form->Show();
    Pump();
    ASSERT_FALSE(barRects.empty());
    // The bar's custom draw rectangle reaches the full client width.
    EXPECT_EQ(barRects.back().right, bar->ClientWidth());
    EXPECT_EQ(states["Plain"], TCustomDrawState{});
    EXPECT_EQ(states["Checked"], TCustomDrawState{cdsChecked});
    EXPECT_EQ(states["Off"], TCustomDrawState{cdsDisabled});
    EXPECT_EQ(ClientPixel(bar->Handle(), plain->Left() + 3, plain->Top() + 3), RGB(255, 0, 0));

    // Hot under the mouse; hot and selected while held down.
    POINT p = ScreenPoint(plain, 4, 4);
    MouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(states["Plain"], TCustomDrawState{cdsHot});
    MouseDown(p.x, p.y);
    Pump();
    EXPECT_EQ(states["Plain"], (TCustomDrawState{cdsHot, cdsSelected}));
    MouseUp(p.x, p.y);
    Pump();
    EXPECT_EQ(states["Plain"], TCustomDrawState{cdsHot});

    // A DefaultDraw cleared for the bar leaves every button undrawn.
    states.clear();
    // With the bar's DefaultDraw cleared, no button draw event fires during the repaint, so states
    // stays empty.
    bar->OnCustomDraw = TTBCustomDrawEvent::FromFunction([&](TToolBar*, const RECT&, bool& d) { d = false; });
    bar->Repaint();
    EXPECT_TRUE(states.empty());
}

TEST_F(ToolBarTest, GroupedCheckButtonsExcludeEachOther)
{
    TToolButton* left = AddButton("L", tbsCheck);
    TToolButton* right = AddButton("R", tbsCheck);
    // The separator splits the buttons into the group of L and R and a group of O alone.
    AddButton("", tbsSeparator);
    TToolButton* other = AddButton("O", tbsCheck);
    for (TToolButton* b : {left, right, other})
        b->SetGrouped(true);
    int clicks = 0;
    right->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    form->Show();
    Pump();
    left->SetDown(true);
    // Both groups start with a button down, so pressing R can be seen to release only L.
    other->SetDown(true);
    PressButton(right);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(right->Down());
    EXPECT_FALSE(left->Down());
    EXPECT_TRUE(other->Down()) << "a separator ends the group";
    // A grouped button stays down when pressed again unless all may be up.
    PressButton(right);
    Pump();
    EXPECT_TRUE(right->Down());
    // Only with AllowAllUp set does a third press on R release it.
    right->SetAllowAllUp(true);
    PressButton(right);
    Pump();
    EXPECT_FALSE(right->Down());
}

TEST_F(ToolBarTest, AWrapableBarBreaksRowsAndAutoSizeFollowsThem)
{
    bar->SetEdgeBorders({});
    bar->SetAutoSize(true);
    bar->SetAlign(alNone);
    // 60 wide with 23-pixel-wide, 22-pixel-high buttons: two fit in a row (46), three do not (69),
    // so five buttons make rows at 0, 22 and 44 and auto size gives 66.
    bar->SetBounds(0, 0, 60, 29);
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < 5; ++i)
        buttons.push_back(AddButton(""));
    // 23-pixel buttons: two to a 60-pixel row.
    EXPECT_EQ(buttons[1]->Top(), 0);
    EXPECT_EQ(buttons[2]->Top(), 22);
    EXPECT_EQ(buttons[2]->Left(), 0);
    EXPECT_EQ(buttons[4]->Top(), 44);
    EXPECT_EQ(bar->Height(), 66);

    // Unwrapped, all five share one row: the fifth starts at 4 * 23 = 92 and the height drops to
    // 22.
    bar->SetWrapable(false);
    EXPECT_EQ(buttons[4]->Top(), 0);
    EXPECT_EQ(buttons[4]->Left(), 4 * 23);
    EXPECT_EQ(bar->Height(), 22);

    // A drop-down button is wider by its arrow.
    TToolButton* drop = AddButton("", tbsDropDown);
    EXPECT_EQ(drop->Width(), 23 + 14);
}

TEST_F(ToolBarTest, ADropDownButtonDropsItsMenuFromTheArrowAndClicksOtherwise)
{
    TToolButton* drop = AddButton("", tbsDropDown);
    auto* menu = New<TPopupMenu>(form);
    menu->SetAutoHotkeys(maManual);
    Item(menu->Items(), "Recent1", "&Recent");
    drop->SetDropdownMenu(menu);
    int clicks = 0;
    drop->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    form->Show();
    Pump();

    // 5 pixels in from the right edge hits the arrow; the queued Down selects Recent, the first
    // item, and Return chooses it.
    const POINT arrow = ScreenPoint(drop, drop->Width() - 5, 5);
    MouseDown(arrow.x, arrow.y);
    MouseUp(arrow.x, arrow.y);
    Key(VK_DOWN, false);
    Key(VK_DOWN, true);
    Key(VK_RETURN, false);
    Key(VK_RETURN, true);
    Pump();
    EXPECT_EQ(clicked, std::vector<std::string>{"Recent1"});
    EXPECT_EQ(menu->PopupComponent(), drop);
    // The arrow only drops the menu; OnClick is not called.
    EXPECT_EQ(clicks, 0);

    // A press on the body calls OnClick and drops no menu, so clicked keeps its single entry.
    PressButton(drop);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(ToolBarTest, HotImagesShowWhileTheMouseIsOverAButton)
{
    auto* images = New<TImageList>(form);
    auto* hot = New<TImageList>(form);
    // Each list gets one 16 by 16 bitmap at index 0, green for the normal images and red for the
    // hot ones, so a pixel tells which list was drawn.
    for (auto [list, colour] : {std::pair{images, kGreen}, std::pair{hot, kRed}}) {
        TBitmap bitmap;
        MakeBitmap(bitmap, 16, 16, colour);
        list->Add(&bitmap, nullptr);
    }
    bar->SetFlat(true);
    bar->SetImages(images);
    bar->SetHotImages(hot);
    TToolButton* button = AddButton("");
    button->SetImageIndex(0);
    // A second button with the same image shows that only the button under the mouse switches to
    // the hot image.
    AddButton("")->SetImageIndex(0);
    form->Show();
    Pump();
    const int cx = button->Left() + button->Width() / 2;
    const int cy = button->Top() + button->Height() / 2;
    EXPECT_EQ(ClientPixel(bar->Handle(), cx, cy), kGreen);
    const POINT p = ScreenPoint(button, 3, 3);
    MouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(ClientPixel(bar->Handle(), cx, cy), kRed);
    // The other button stays as it was.
    TToolButton* other = bar->Buttons(1);
    EXPECT_EQ(ClientPixel(bar->Handle(), other->Left() + other->Width() / 2, cy), kGreen);
}

TEST_F(ToolBarTest, AltAndAnAcceleratorDropTheMenuOfTheButton)
{
    bar->SetShowCaptions(true);
    bar->SetMenu(MakeMenu());
    TToolButton* plain = AddButton("&Go");
    int goes = 0;
    plain->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++goes; });
    form->Show();
    Pump();
    form->SetFocus();
    Pump();

    // Opened from the keyboard, the menu shows with its first item
    // selected: Down goes on to the second.
    Key(VK_MENU, false);
    Key('F', false);
    Key('F', true);
    Key(VK_MENU, true);
    Key(VK_DOWN, false);
    Key(VK_DOWN, true);
    Key(VK_RETURN, false);
    Key(VK_RETURN, true);
    Pump();
    EXPECT_EQ(clicked, std::vector<std::string>{"Exit1"});

    // A button without a menu is clicked by its accelerator; an item
    // without sub-items too.
    PressWith(VK_MENU, 'G');
    EXPECT_EQ(goes, 1);
    // About has no sub-items, so its accelerator clicks the item itself.
    PressWith(VK_MENU, 'A');
    EXPECT_EQ(clicked, (std::vector<std::string>{"Exit1", "About1"}));
}

TEST_F(ToolBarTest, TheBarIsWalkedByKeysAsAMenuBar)
{
    UseKeyMenu();
    enum TStart { AltF, AltE, Selected };
    struct TCase {
        const char* name;
        TStart start;
        std::vector<BYTE> keys;
        std::vector<std::string> chosen;
    };
    // For example, "Right on an item with a sub-menu": Alt+E selects Copy, Up wraps round to Zoom,
    // Right clicks Zoom1 and opens its menu with In selected, and Return chooses In1.
    const TCase cases[] = {
        {"Alt+F opens File with its first item selected", AltF, {VK_RETURN}, {"Open1"}},
        {"Right moves to the next menu, its first item selected", AltF, {VK_RIGHT, VK_RETURN}, {"Copy1"}},
        {"Left from the first menu wraps round to a command, selected on the bar",
         AltF,
         {VK_LEFT, VK_RETURN},
         {"About1"}},
        // An item's sub-menu opening clicks the item first, as with the mouse.
        {"Right on an item with a sub-menu opens it", AltE, {VK_UP, VK_RIGHT, VK_RETURN}, {"Zoom1", "In1"}},
        {"Left closes the sub-menu; Right on a plain item moves along the bar",
         AltE,
         {VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RIGHT, VK_RETURN},
         {"Zoom1", "About1"}},
        {"the underlined letter chooses", AltE, {'P'}, {"Paste1"}},
        {"Escape goes back to the bar, where Right and Enter open the next menu",
         AltF,
         {VK_ESCAPE, VK_RIGHT, VK_RETURN, VK_RETURN},
         {"Copy1"}},
        {"a second Escape leaves the bar", AltF, {VK_ESCAPE, VK_ESCAPE}, {}},
        {"Alt in an open menu leaves", AltF, {VK_MENU}, {}},
        {"on the bar, Right and Down open the next menu", Selected, {VK_RIGHT, VK_DOWN, VK_RETURN}, {"Copy1"}},
        {"on the bar, Left wraps round", Selected, {VK_LEFT, VK_RETURN}, {"About1"}},
        {"on the bar, the underlined letter opens its menu", Selected, {'E', VK_RETURN}, {"Copy1"}},
        {"on the bar, Escape leaves", Selected, {VK_ESCAPE}, {}},
        {"on the bar, Alt leaves", Selected, {VK_MENU}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        // Keys are queued before EnterMenuLoop, so the loop it starts finds them waiting; it is
        // expected to return true.
        if (c.start == Selected) {
            Keys(c.keys);
            EXPECT_TRUE(bar->EnterMenuLoop());
        } else {
            Key(VK_MENU, false);
            Keys({static_cast<BYTE>(c.start == AltF ? 'F' : 'E')});
            Key(VK_MENU, true);
            Keys(c.keys);
        }
        Pump();
        EXPECT_EQ(clicked, c.chosen);
        // No window may keep the mouse captured after any case.
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // Everything lent went back.
    EXPECT_EQ(bar->ComponentCount(), 3);
    EXPECT_EQ(bar->Buttons(1)->MenuItem()->Count(), 3);
}

TEST_F(ToolBarTest, OnTheBarTheSelectedButtonIsDrawnHot)
{
    UseKeyMenu();
    std::map<std::string, TCustomDrawState> states;
    bar->OnCustomDrawButton = TTBCustomDrawBtnEvent::FromFunction(
        [&](TToolBar*, TToolButton* button, TCustomDrawState state, bool&) { states[button->Caption()] = state; });
    std::vector<std::map<std::string, TCustomDrawState>> seen;
    // The first idle step sees File selected and presses Right; the second sees Edit selected and
    // presses Escape, ending the loop.
    Script({[&] {
                seen.push_back(states);
                Keys({VK_RIGHT});
            },
            [&] {
                seen.push_back(states);
                Keys({VK_ESCAPE});
            }});
    EXPECT_TRUE(bar->EnterMenuLoop());
    // Cleared after the loop returns so the later Pump runs no step.
    display->SetIdleHandler(nullptr);
    Pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["&File"], TCustomDrawState{cdsHot});
    EXPECT_EQ(seen[0]["&Edit"], TCustomDrawState{});
    EXPECT_EQ(seen[1]["&File"], TCustomDrawState{});
    EXPECT_EQ(seen[1]["&Edit"], TCustomDrawState{cdsHot});
    EXPECT_EQ(states["&Edit"], TCustomDrawState{}) << "nothing selected once the bar is left";
}

TEST_F(ToolBarTest, TheBarIsAtRestWhenTheChosenCommandRuns)
{
    // A command may show a window for as long as it is open: no button of
    // the bar stays highlighted meanwhile.
    UseKeyMenu();
    auto* dropMenu = New<TPopupMenu>(form);
    dropMenu->SetAutoHotkeys(maManual);
    Item(dropMenu->Items(), "Recent1", "&Recent");
    TToolButton* drop = AddButton("Drop", tbsDropDown);
    drop->SetDropdownMenu(dropMenu);
    Pump();
    std::map<std::string, TCustomDrawState> states;
    bar->OnCustomDrawButton = TTBCustomDrawBtnEvent::FromFunction(
        [&](TToolBar*, TToolButton* button, TCustomDrawState state, bool&) { states[button->Caption()] = state; });
    std::vector<std::string> highlighted;  // the buttons drawn so while a command ran
    bool captured = false;
    for (const char* name : {"Open1", "Copy1", "About1", "Recent1"}) {
        // Each command repaints the bar at once and lists any button drawn with a state, then
        // notes whether a window holds the mouse capture, all while the command runs.
        dynamic_cast<TMenuItem*>(form->FindComponent(name))->SetOnClick(TNotifyEvent::FromFunction([&, name](TObject*) {
            clicked.push_back(name);
            states.clear();
            bar->Invalidate();
            bar->Update();
            for (const auto& [caption, state] : states)
                if (!state.Empty())
                    highlighted.push_back(caption);
            captured = captured || GetCapture() != nullptr;
        }));
    }
    TPopupMenu* dropped = nullptr;
    bar->popupHook = [&](TPopupMenu* popup) { dropped = popup; };
    enum TStart { ClickFile, AltF, Bar, ClickArrow };
    struct TCase {
        const char* name;
        TStart start;
        std::vector<BYTE> keys;  // none: a click on the menu's first item
        std::string chosen;
    };
    const TCase cases[] = {
        {"a click on the button and one on the item", ClickFile, {}, "Open1"},
        {"a click on the button, Down and Enter", ClickFile, {VK_DOWN, VK_RETURN}, "Open1"},
        {"Alt+F and Enter", AltF, {VK_RETURN}, "Open1"},
        {"the bar selected, Right, Down and Enter", Bar, {VK_RIGHT, VK_DOWN, VK_RETURN}, "Copy1"},
        {"the bar selected, a command of the bar", Bar, {VK_LEFT, VK_RETURN}, "About1"},
        {"a drop-down button's menu", ClickArrow, {VK_DOWN, VK_RETURN}, "Recent1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        highlighted.clear();
        captured = false;
        dropped = nullptr;
        if (c.keys.empty()) {
            // Without keys, one idle step clicks the centre of the first item of the pop-up the
            // bar dropped, found through popupHook.
            Script({[&] {
                RECT r{};
                ASSERT_NE(dropped, nullptr);
                ASSERT_TRUE(GetMenuItemRect(nullptr, dropped->Handle(), 0, &r));
                Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            }});
        }
        if (c.start == ClickFile || c.start == ClickArrow) {
            TToolButton* button = c.start == ClickFile ? bar->Buttons(0) : drop;
            // Width() - 5 lands on the arrow of the drop-down button and just inside the right
            // edge of File.
            const POINT p = ScreenPoint(button, button->Width() - 5, 5);
            MouseMove(p.x, p.y);
            MouseDown(p.x, p.y);
            MouseUp(p.x, p.y);
            Keys(c.keys);
        } else if (c.start == AltF) {
            Key(VK_MENU, false);
            Keys({'F'});
            Key(VK_MENU, true);
            Keys(c.keys);
        } else {
            Keys(c.keys);
            EXPECT_TRUE(bar->EnterMenuLoop());
        }
        Pump();
        // Cleared so a step left unrun cannot carry into the next case.
        display->SetIdleHandler(nullptr);
        EXPECT_EQ(clicked, std::vector<std::string>{c.chosen});
        EXPECT_EQ(highlighted, std::vector<std::string>{});
        EXPECT_FALSE(captured);
        // Moving the mouse away leaves no button hot at the start of the next case.
        MouseMove(0, 0);
        Pump();
    }
}

TEST_F(ToolBarTest, OnTheBarAClickElsewhereLeavesItAndGoesOn)
{
    UseKeyMenu();
    TToolButton* go = AddButton("Go");
    int goes = 0;
    go->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++goes; });
    Pump();
    const POINT p = ScreenPoint(go, 5, 5);
    // The click on Go is queued before the loop starts; it ends the bar's loop and still reaches
    // Go, so nothing from the menu is chosen.
    Click(p.x, p.y);
    EXPECT_TRUE(bar->EnterMenuLoop());
    Pump();
    EXPECT_EQ(goes, 1);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ToolBarTest, WhileAMenuIsOpenTheMouseOnAnotherButtonOpensThatMenu)
{
    UseKeyMenu();
    int itemsShown = 0;
    bar->popupHook = [&](TPopupMenu* popup) { itemsShown = popup->Items()->Count(); };
    const POINT file = ScreenPoint(bar->Buttons(0), 5, 5);
    const POINT edit = ScreenPoint(bar->Buttons(1), 5, 5);
    // The first step checks File's pop-up and moves onto Edit, whose pop-up should then open; the
    // second checks it and presses Down and Return.
    Script({[&] {
                EXPECT_EQ(itemsShown, 2) << "File's menu";
                MouseMove(edit.x, edit.y);
            },
            [&] {
                EXPECT_EQ(itemsShown, 3) << "Edit's menu";
                Keys({VK_DOWN, VK_RETURN});
            }});
    MouseDown(file.x, file.y);
    MouseUp(file.x, file.y);
    Pump();
    display->SetIdleHandler(nullptr);
    EXPECT_EQ(clicked, std::vector<std::string>{"Copy1"}) << "opened by the mouse: nothing selected before Down";
}

TEST_F(ToolBarTest, ButtonsOfAMenuShowTheHotKeysAutomaticHotKeysGive)
{
    // No manual hot keys here: File takes F, so Format is given O, and Alt+O opens Format with
    // Font selected for Return.
    auto* menu = New<TMainMenu>(form);
    TMenuItem* file = Item(menu->Items(), "File1", "File");
    Item(file, "Open1", "Open");
    TMenuItem* format = Item(menu->Items(), "Format1", "Format");
    Item(format, "Font1", "Font");
    bar->SetShowCaptions(true);
    bar->SetMenu(menu);
    EXPECT_EQ(bar->Buttons(0)->Caption(), "&File");
    EXPECT_EQ(bar->Buttons(1)->Caption(), "F&ormat");
    form->Show();
    Pump();
    form->SetFocus();
    Pump();
    Key(VK_MENU, false);
    Keys({'O'});
    Key(VK_MENU, true);
    Keys({VK_RETURN});
    Pump();
    EXPECT_EQ(clicked, std::vector<std::string>{"Font1"});
}
