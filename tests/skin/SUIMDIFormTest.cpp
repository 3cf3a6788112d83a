// The skinned MDI frame: refused off a form, its top panel with title bar
// and menu bar, the active child's menu, the window list, the control
// buttons of a maximised child, and tile and cascade with a minimised child.
#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIMDIForm.h"
#include "skin/SUIMainMenu.h"
#include "tests/skin/SkinTest.h"

#include <string>
#include <vector>

namespace {

class SuiMDIFormTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        Application->CreateForm(&main);
        main->SetBounds(0, 0, 600, 450);
        main->SetFormStyle(fsMDIForm);
        main->Show();
        Pump();
        frame = new TsuiMDIForm(main);
        menu = New<TMainMenu>(main);
        windowItem = AddItem(menu, "Window");
        AddItem(menu, "File");
        main->SetWindowMenu(windowItem);
        frame->SetMenu(menu);
    }

    static TMenuItem* AddItem(TMainMenu* to, const AnsiString& caption)
    {
        auto* item = new TMenuItem(to);
        item->SetCaption(caption);
        to->Items()->Add(item);
        return item;
    }

    TForm* AddChild(const AnsiString& caption)
    {
        TForm* child = New<TForm>(Application);
        child->SetFormStyle(fsMDIChild);
        child->SetCaption(caption);
        child->SetBounds(10, 10, 200, 150);
        child->Show();
        Pump();
        return child;
    }

    [[nodiscard]] std::vector<std::string> MenuBarCaptions() const
    {
        std::vector<std::string> captions;
        for (int i = 0; i < frame->MenuBar()->ButtonCount(); ++i)
            captions.push_back(frame->MenuBar()->Buttons(i)->MenuItem()->Caption());
        return captions;
    }

    TForm* main = nullptr;
    TsuiMDIForm* frame = nullptr;
    TMainMenu* menu = nullptr;
    TMenuItem* windowItem = nullptr;
};

struct TBounds {
    int left, top, width, height;
    bool operator==(const TBounds&) const = default;
};

void PrintTo(const TBounds& b, std::ostream* os)
{
    *os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

TBounds BoundsOf(const TControl* control)
{
    return {control->Left(), control->Top(), control->Width(), control->Height()};
}

// A child's place inside the MDI client window.
TBounds InClient(TForm* main, TCustomForm* child)
{
    RECT c{};
    RECT w{};
    GetWindowRect(main->ClientHandle(), &c);
    GetWindowRect(child->Handle(), &w);
    return {w.left - c.left, w.top - c.top, w.right - w.left, w.bottom - w.top};
}

}  // namespace

TEST_F(SuiMDIFormTest, AnOwnerThatIsNoFormIsRefused)
{
    TComponent owner(nullptr);
    try {
        TsuiMDIForm refused(&owner);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.Message()), "Sorry, TsuiMDIForm must be placed on a form");
    }
}

TEST_F(SuiMDIFormTest, TheFrameStripsTheCaptionAndCarriesTitleAndMenuBars)
{
    EXPECT_EQ(GetWindowLong(main->Handle(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(main->Menu(), nullptr);
    EXPECT_EQ(frame->TitleBar()->Parent(), main);
    EXPECT_EQ(frame->TitleBar()->Top(), 0);
    EXPECT_TRUE(frame->TopPanel()->Visible());
    EXPECT_EQ(frame->TopPanel()->Height(), frame->MenuBar()->Height());
    EXPECT_EQ(MenuBarCaptions(), (std::vector<std::string>{"Window", "File"}));
    EXPECT_EQ(main->Perform(SUIWM_BORDERWIDTH, 0, 0), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frame->ControlButton(static_cast<TsuiMDIControlButton>(i))->Visible());

    delete frame;
    EXPECT_NE(GetWindowLong(main->Handle(), GWL_STYLE) & WS_CAPTION, 0) << "the caption comes back";
}

TEST_F(SuiMDIFormTest, TheActiveChildsMenuTakesTheMenuBar)
{
    TForm* child = AddChild("Chart");
    auto* childFrame = new TsuiForm(child);
    auto* childMenu = New<TsuiMainMenu>(child);
    AddItem(childMenu, "Series");
    childFrame->SetMenu(childMenu);
    SendMessage(main->ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
    EXPECT_EQ(frame->ShownMenu(), childMenu);
    EXPECT_EQ(MenuBarCaptions(), (std::vector<std::string>{"Series"}));

    frame->SetTitleBarDrawChildMenus(false);
    EXPECT_EQ(frame->ShownMenu(), menu);
    EXPECT_EQ(MenuBarCaptions(), (std::vector<std::string>{"Window", "File"}));
}

TEST_F(SuiMDIFormTest, TheWindowMenuListsTheChildrenFromTheLast)
{
    TForm* first = AddChild("First");
    TForm* second = AddChild("Second");
    frame->SetTitleBarDrawChildMenus(false);
    frame->UpdateWindowMenu();
    std::vector<std::string> captions;
    for (int i = 0; i < windowItem->Count(); ++i)
        captions.push_back(windowItem->Items(i)->Caption());
    std::vector<std::string> expected{"-"};
    for (int i = main->MDIChildCount() - 1; i >= 0; --i)
        expected.push_back(main->MDIChildren(i)->Caption());
    EXPECT_EQ(captions, expected);
    ASSERT_EQ(captions.size(), 3u);

    // Again: the old items go first.
    frame->UpdateWindowMenu();
    EXPECT_EQ(windowItem->Count(), 3);

    // A minimised child comes back when chosen.
    first->SetWindowState(wsMinimized);
    for (int i = 1; i < windowItem->Count(); ++i) {
        if (windowItem->Items(i)->Caption() == "First")
            windowItem->Items(i)->Click();
    }
    EXPECT_EQ(first->WindowState(), wsNormal);
    (void)second;
}

TEST_F(SuiMDIFormTest, AMaximisedChildShowsItsControlButtonsAndRestoringHidesThem)
{
    TForm* child = AddChild("Chart");
    auto* childFrame = new TsuiForm(child);
    ASSERT_NE(childFrame->TitleBarButtons(), nullptr);
    SendMessage(main->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    std::vector<bool> shown;
    for (int i = 0; i < 3; ++i)
        shown.push_back(frame->ControlButton(static_cast<TsuiMDIControlButton>(i))->Visible());
    std::vector<bool> expected(3, false);
    for (int i = 0; i < childFrame->TitleBarButtons()->Count(); ++i) {
        switch (childFrame->TitleBarButtons()->Items(i)->ButtonType()) {
        case suiClose: expected[suiMDIClose] = true; break;
        case suiMax: expected[suiMDIRestore] = true; break;
        case suiMin: expected[suiMDIMinimize] = true; break;
        default: break;
        }
    }
    EXPECT_EQ(shown, expected);
    SendMessage(main->ClientHandle(), WM_MDIRESTORE, 0, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frame->ControlButton(static_cast<TsuiMDIControlButton>(i))->Visible());

    // The minimise button minimises the active child.
    frame->ControlButton(suiMDIMinimize)->Click();
    EXPECT_EQ(child->WindowState(), wsMinimized);
}

TEST_F(SuiMDIFormTest, TileAndCascadeLeaveAMinimisedChildWhereItIs)
{
    std::vector<TForm*> children;
    for (const char* caption : {"A", "B", "C"})
        children.push_back(AddChild(caption));
    children[1]->SetWindowState(wsMinimized);
    Pump();
    const RECT iconic = children[1]->BoundsRect();
    // The non-minimised children, in the order the form lists them.
    std::vector<TCustomForm*> shown;
    for (int i = 0; i < main->MDIChildCount(); ++i) {
        if (main->MDIChildren(i)->WindowState() != wsMinimized)
            shown.push_back(main->MDIChildren(i));
    }
    ASSERT_EQ(shown.size(), 2u);
    const RECT client = main->ClientRect();
    const int cw = client.right - client.left;
    const int taken = frame->TitleBar()->Height() + frame->TopPanel()->Height();
    const int h = client.bottom - client.top - taken - 25;

    main->SetTileMode(tbHorizontal);
    main->Tile();
    EXPECT_EQ(InClient(main, shown[1]), (TBounds{0, 0, cw - 4, h / 2 - 2}));
    EXPECT_EQ(InClient(main, shown[0]), (TBounds{0, h / 2 - 2, cw - 4, h / 2 - 2}));
    EXPECT_EQ(BoundsOf(children[1]),
              (TBounds{iconic.left, iconic.top, iconic.right - iconic.left, iconic.bottom - iconic.top}));

    main->SetTileMode(tbVertical);
    main->Tile();
    EXPECT_EQ(InClient(main, shown[1]), (TBounds{0, 0, cw / 2 - 2, h - 4}));
    EXPECT_EQ(InClient(main, shown[0]), (TBounds{cw / 2 - 2, 0, cw / 2 - 2, h - 4}));

    main->Cascade();
    const int width = static_cast<int>(0.8 * cw);
    const int height = static_cast<int>(0.6 * (client.bottom - client.top));
    EXPECT_EQ(InClient(main, shown[1]), (TBounds{0, 0, width, height}));
    EXPECT_EQ(InClient(main, shown[0]), (TBounds{22, 22, width, height}));
    EXPECT_EQ(BoundsOf(children[1]),
              (TBounds{iconic.left, iconic.top, iconic.right - iconic.left, iconic.bottom - iconic.top}));
}

TEST_F(SuiMDIFormTest, TheThemeGivesTheBorderAndMenuBarColours)
{
    frame->SetUIStyle(MacOS);
    EXPECT_EQ(frame->BorderColor(), GetInsideThemeColor(MacOS, SUI_THEME::FormBorderColor));
    EXPECT_EQ(frame->MenuBarColor(), GetInsideThemeColor(MacOS, SUI_THEME::FormBackgroundColor));
    EXPECT_EQ(frame->BorderWidth(), GetInsideThemeInt(MacOS, SUI_THEME::FormBorderWidthInt));
    EXPECT_EQ(frame->RoundCorner(), GetInsideThemeInt(MacOS, SUI_THEME::FormRoundCornerInt));
    EXPECT_EQ(frame->RoundCornerBottom(), 0);
    EXPECT_EQ(frame->TitleBar()->UIStyle(), MacOS);
}
