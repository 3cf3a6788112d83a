// The skinned MDI frame: refused off a form, its top panel with title bar
// and menu bar, the active child's menu, the window list, the control
// buttons of a maximised child, tile and cascade with a minimised child, the
// border and top strip it paints, the client rectangle it leaves, the menu
// bar's painting and what it leaves out at design time.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Screen.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIMDIForm.h"
#include "skin/SUIMainMenu.h"
#include "skin/Suipublic.h"
#include "tests/skin/SkinTest.h"

#include <string>
#include <vector>

namespace {

class SuiMDIFormTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        // CreateForm stores the new form in `main` through the pointer it is given, so every later
        // step in SetUp works on that form.
        Application->CreateForm(&main);
        main->SetBounds(0, 0, 600, 450);
        main->SetFormStyle(fsMDIForm);
        main->Show();
        Pump();
        // The frame is built only after the form has been shown and pumped, so it starts on a form
        // whose window already exists; `main` is its owner, and one test deletes it by hand.
        frame = new TsuiMDIForm(main);
        menu = New<TMainMenu>(main);
        // The Window item is added first and File second, so later tests find File at index 1 of
        // the top-level items.
        windowItem = AddItem(menu, "Window");
        AddItem(menu, "File");
        // The form now lists its MDI children under this item, which is what UpdateWindowMenu
        // fills in the window-list test.
        main->SetWindowMenu(windowItem);
        frame->SetMenu(menu);
    }

    // The item is owned by the menu component and appended at the end of its top-level items; the
    // pointer is returned so callers can hang sub-items on it.
    static TMenuItem* AddItem(TMainMenu* to, const AnsiString& caption)
    {
        auto* item = new TMenuItem(to);
        item->SetCaption(caption);
        to->Items()->Add(item);
        return item;
    }

    // Each child is owned by Application and is an MDI child, so it lives inside `main`'s client
    // window; the Pump lets its show and activation messages run before the caller checks
    // anything.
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

    // A pixel of the main form's window, non-client area included.
    [[nodiscard]] TColor WindowPixel(int x, int y) const
    {
        // GetWindowDC covers the whole window, so (0,0) is the window's own top-left corner rather
        // than the client's; that is where the border and top strip are painted.
        HDC dc = GetWindowDC(main->Handle());
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(main->Handle(), dc);
        return static_cast<TColor>(c);
    }

    // The main form's window and client rectangles on the screen.
    [[nodiscard]] RECT ScreenWindow() const
    {
        RECT r{};
        GetWindowRect(main->Handle(), &r);
        return r;
    }
    // GetClientRect gives a rectangle at origin 0, so the client's top-left is found by
    // ClientToScreen; for example, an origin of (8,31) with a 584x411 client gives {8,31,592,442}.
    [[nodiscard]] RECT ScreenClient() const
    {
        RECT client{};
        GetClientRect(main->Handle(), &client);
        POINT origin{0, 0};
        ClientToScreen(main->Handle(), &origin);
        return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    }

    // Themes the frame from a pack written for the test.
    void UsePack(const TTestPack& pack)
    {
        // The pack is written to the fixture's temporary file, and a theme owned by `main` reads
        // it. The style is set to FromThemeFile after the theme is attached, and the Pump lets the
        // relayout and repaint happen before the caller reads sizes or pixels.
        WriteTestPack(packFile.Name(), pack);
        theme = New<TsuiFileTheme>(main);
        theme->SetThemeFile(packFile.Name());
        frame->SetFileTheme(theme);
        frame->SetUIStyle(FromThemeFile);
        Pump();
    }

    // The menu bar's button showing `caption` (with the hot key the bar gave it).
    [[nodiscard]] TToolButton* BarButton(const char* caption) const
    {
        // A linear scan compares each button's caption, with its hot-key marker stripped, against
        // `caption`; the first match wins, and nullptr means none, which callers guard with
        // ASSERT_NE.
        for (int i = 0; i < frame->MenuBar()->ButtonCount(); ++i) {
            if (StripHotkey(frame->MenuBar()->Buttons(i)->Caption()) == caption)
                return frame->MenuBar()->Buttons(i);
        }
        return nullptr;
    }

    // How many pixels of the menu bar inside a button have the colour.
    static int Count(TToolBar* bar, TToolButton* button, TColor color)
    {
        // The whole bar is painted into an off-screen bitmap by sending WM_PAINT with the bitmap's
        // DC in wParam. Only the pixels inside the button's rectangle, in bar coordinates, are
        // then counted.
        TBitmap painted;
        painted.SetSize(bar->Width(), bar->Height());
        bar->Perform(WM_PAINT, reinterpret_cast<WPARAM>(painted.Canvas()->Handle()), 0);
        int n = 0;
        for (int x = button->Left(); x < button->Left() + button->Width(); ++x)
            for (int y = button->Top(); y < button->Top() + button->Height(); ++y)
                n += painted.Canvas()->Pixels(x, y) == color ? 1 : 0;
        return n;
    }

    // The MacOS menu-bar picture stretched over the whole bar, at a point.
    static TColor MacOSBarPixel(TToolBar* bar, int x, int y)
    {
        // The expected pixel is computed rather than written out: the MACOS_MENU_BAR resource is
        // stretched over a bitmap the size of the bar's client rectangle, and the same point is
        // read from it.
        TBitmap picture;
        picture.LoadFromResourceName(HInstance, "MACOS_MENU_BAR");
        TBitmap expected;
        expected.SetSize(bar->Width(), bar->Height());
        expected.Canvas()->StretchDraw(bar->ClientRect(), &picture);
        return expected.Canvas()->Pixels(x, y);
    }

    // The captions of the items the bar shows, without the hot keys the bar gave them.
    [[nodiscard]] std::vector<std::string> MenuBarCaptions() const
    {
        // Captions are taken from the menu item behind each button rather than from the button
        // itself, then stripped of hot keys, so the result shows which menu the bar carries.
        std::vector<std::string> captions;
        for (int i = 0; i < frame->MenuBar()->ButtonCount(); ++i)
            captions.push_back(StripHotkey(frame->MenuBar()->Buttons(i)->MenuItem()->Caption()));
        return captions;
    }

    // A temporary file with the "sui" prefix holds the pack for UsePack; as a fixture member it
    // lasts for the whole test.
    TTempFile packFile{"sui"};
    TForm* main = nullptr;
    TsuiMDIForm* frame = nullptr;
    TMainMenu* menu = nullptr;
    TMenuItem* windowItem = nullptr;
    // Stays null until UsePack creates a file theme.
    TsuiFileTheme* theme = nullptr;
};

// Left, top, width and height of a control or window; the defaulted == lets EXPECT_EQ compare
// whole boxes, and PrintTo lets a failure print them.
struct TBounds {
    int left, top, width, height;
    bool operator==(const TBounds&) const = default;
};

void PrintTo(const TBounds& b, std::ostream* os)
{
    *os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

// Left and Top are the control's position within its parent, which is how the minimised child's
// BoundsRect is compared before and after tiling.
TBounds BoundsOf(const TControl* control)
{
    return {control->Left(), control->Top(), control->Width(), control->Height()};
}

// A child's place inside the MDI client window.
TBounds InClient(TForm* main, TCustomForm* child)
{
    // Both rectangles come from GetWindowRect in screen coordinates, so subtracting the MDI
    // client's top-left gives the child's offset inside it; for example, a client at (8,80) and a
    // child at (30,102) sized 200x150 gives {22,22,200,150}.
    RECT c{};
    RECT w{};
    GetWindowRect(main->ClientHandle(), &c);
    GetWindowRect(child->Handle(), &w);
    return {w.left - c.left, w.top - c.top, w.right - w.left, w.bottom - w.top};
}

}  // namespace

TEST_F(SuiMDIFormTest, AnOwnerThatIsNoFormIsRefused)
{
    // A bare TComponent with no owner stands in for something that is not a form.
    TComponent owner(nullptr);
    try {
        // The constructor is what throws; reaching FAIL means it accepted the owner. An exception
        // of another type is not caught here, and gtest reports it as a failure.
        TsuiMDIForm refused(&owner);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.Message()), "Sorry, TsuiMDIForm must be placed on a form");
    }
}

TEST_F(SuiMDIFormTest, TheFrameStripsTheCaptionAndCarriesTitleAndMenuBars)
{
    // Once the frame is on the form, the native caption style bits are gone and the form's own
    // Menu is cleared, because the frame draws its title bar and menu bar itself.
    EXPECT_EQ(GetWindowLong(main->Handle(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(main->Menu(), nullptr);
    EXPECT_EQ(frame->TitleBar()->Parent(), main);
    EXPECT_EQ(frame->TitleBar()->Top(), 0);
    EXPECT_TRUE(frame->TopPanel()->Visible());
    EXPECT_EQ(frame->TopPanel()->Height(), frame->MenuBar()->Height());
    // The bar shows the main menu's items in the order AddItem added them.
    EXPECT_EQ(MenuBarCaptions(), (std::vector<std::string>{"Window", "File"}));
    // With the built-in theme and no border pictures, the frame answers the border-width message
    // with 0; the pack test below gets 5.
    EXPECT_EQ(main->Perform(SUIWM_BORDERWIDTH, 0, 0), 0);
    // Casting 0 to 2 walks the three control buttons; their enum values also index `expected` in
    // the maximise test. None is visible, since no child is maximised.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frame->ControlButton(static_cast<TsuiMDIControlButton>(i))->Visible());

    // Deleting the frame hands the native caption back to the form.
    delete frame;
    EXPECT_NE(GetWindowLong(main->Handle(), GWL_STYLE) & WS_CAPTION, 0) << "the caption comes back";
}

// A child with its own skinned form and main menu becomes the active child. After the refresh
// message to the MDI client, the frame shows that child's menu in place of its own, and turning
// TitleBarDrawChildMenus off puts the frame's own menu back at once.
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

// The expected list is a separator followed by the children's captions in the form's MDIChildren
// order, read from last to first. It is built from the form itself rather than by assuming which
// child is index 0.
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
    // One separator plus two children makes 3.
    ASSERT_EQ(captions.size(), 3u);

    // Again: the old items go first.
    frame->UpdateWindowMenu();
    // Still 3 after a second call: the earlier entries are removed before new ones are added, not
    // appended to.
    EXPECT_EQ(windowItem->Count(), 3);

    // A minimised child comes back when chosen.
    first->SetWindowState(wsMinimized);
    // The loop starts at 1 to skip the separator at index 0.
    for (int i = 1; i < windowItem->Count(); ++i) {
        if (windowItem->Items(i)->Caption() == "First")
            windowItem->Items(i)->Click();
    }
    // Clicking the entry for a minimised child puts it back to wsNormal.
    EXPECT_EQ(first->WindowState(), wsNormal);
    (void)second;
}

// The maximise message carries the child's handle in wParam. Which of the frame's three buttons
// should show is derived from the child frame's title-bar buttons: close maps to suiMDIClose, max
// to suiMDIRestore and min to suiMDIMinimize, and any other type adds nothing. A child with only a
// close button would show only the close control.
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
    // After the restore message, all three buttons are hidden again.
    SendMessage(main->ClientHandle(), WM_MDIRESTORE, 0, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frame->ControlButton(static_cast<TsuiMDIControlButton>(i))->Visible());

    // The minimise button minimises the active child.
    frame->ControlButton(suiMDIMinimize)->Click();
    // The child is still the active child, so the minimise button acts on it.
    EXPECT_EQ(child->WindowState(), wsMinimized);
}

// Three children are made and B is minimised; its bounds are recorded so the test can check that
// tiling and cascading leave it in place.
TEST_F(SuiMDIFormTest, TileAndCascadeLeaveAMinimisedChildWhereItIs)
{
    std::vector<TForm*> children;
    for (const char* caption : {"A", "B", "C"})
        children.push_back(AddChild(caption));
    children[1]->SetWindowState(wsMinimized);
    Pump();
    // BoundsRect is in parent coordinates, like BoundsOf, so the two can be compared directly.
    const RECT iconic = children[1]->BoundsRect();
    // The non-minimised children, in the order the form lists them.
    std::vector<TCustomForm*> shown;
    for (int i = 0; i < main->MDIChildCount(); ++i) {
        if (main->MDIChildren(i)->WindowState() != wsMinimized)
            shown.push_back(main->MDIChildren(i));
    }
    // Three children minus the minimised one leaves 2.
    ASSERT_EQ(shown.size(), 2u);
    const RECT client = main->ClientRect();
    const int cw = client.right - client.left;
    // The height the frame takes from the top of the form, made up of the title bar and the top
    // panel.
    const int taken = frame->TitleBar()->Height() + frame->TopPanel()->Height();
    // The height the tiled windows share. For example, a 400-pixel client with 75 taken gives h =
    // 400 - 75 - 25 = 300.
    const int h = client.bottom - client.top - taken - 25;

    main->SetTileMode(tbHorizontal);
    main->Tile();
    // Horizontal tiling stacks the windows, with shown[1] on top. With cw = 592 and h = 300 the
    // expected boxes are {0,0,588,148} for shown[1] and {0,148,588,148} for shown[0].
    EXPECT_EQ(InClient(main, shown[1]), (TBounds{0, 0, cw - 4, h / 2 - 2}));
    EXPECT_EQ(InClient(main, shown[0]), (TBounds{0, h / 2 - 2, cw - 4, h / 2 - 2}));
    EXPECT_EQ(BoundsOf(children[1]),
              (TBounds{iconic.left, iconic.top, iconic.right - iconic.left, iconic.bottom - iconic.top}));

    main->SetTileMode(tbVertical);
    main->Tile();
    // Vertical tiling puts them side by side; with cw = 592 and h = 300 the boxes are
    // {0,0,294,296} and {294,0,294,296}.
    EXPECT_EQ(InClient(main, shown[1]), (TBounds{0, 0, cw / 2 - 2, h - 4}));
    EXPECT_EQ(InClient(main, shown[0]), (TBounds{cw / 2 - 2, 0, cw / 2 - 2, h - 4}));

    main->Cascade();
    // Cascade sizes come from the full client: 80% of its width, truncated, and 60% of its whole
    // height, not reduced by `taken`. For example, cw = 592 gives 473 and a height of 400 gives
    // 240; the second window is offset by 22 on each axis.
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
    // The theme's round-corner value is applied to the top only; the bottom rounding stays 0 until
    // it is set.
    EXPECT_EQ(frame->RoundCornerBottom(), 0);
    EXPECT_EQ(frame->TitleBar()->UIStyle(), MacOS);
}

// ----- Border, client rectangle and region -------------------------------------------

TEST_F(SuiMDIFormTest, TheBorderAndTopStripArePaintedWithTheFramesValues)
{
    // The menu bar colour is set after the style, so it overrides the theme's; PaintBorder then
    // draws at once, so the pixels can be read without a pump.
    frame->SetUIStyle(DeepBlue);
    frame->SetMenuBarColor(0x00123456);
    frame->PaintBorder();
    const RECT w = ScreenWindow();
    const int width = w.right - w.left;
    const int height = w.bottom - w.top;
    // Every offset below assumes a 1-pixel border, so the test stops if the theme gives another
    // width.
    ASSERT_EQ(frame->BorderWidth(), 1);
    const TColor border = GetInsideThemeColor(DeepBlue, SUI_THEME::FormBorderColor);
    const TColor background = GetInsideThemeColor(DeepBlue, SUI_THEME::FormBackgroundColor);
    // A 1-pixel border all round, then two pixels of the background below
    // the title bar; beside the menu bar those take the menu bar colour.
    EXPECT_EQ(WindowPixel(0, height - 40), border);
    EXPECT_EQ(WindowPixel(width - 1, height - 40), border);
    EXPECT_EQ(WindowPixel(width / 2, height - 1), border);
    EXPECT_EQ(WindowPixel(1, height - 40), background);
    EXPECT_EQ(WindowPixel(2, height - 40), background);
    EXPECT_EQ(WindowPixel(width - 2, height - 40), background);
    EXPECT_EQ(WindowPixel(width / 2, height - 2), background);
    // Row t+4 falls beside the menu bar, so columns 1 and width-2 take the menu bar colour; row
    // t+3 plus the menu bar height is the first row below it and shows the background again.
    const int t = frame->TitleBar()->Height();
    EXPECT_EQ(WindowPixel(1, t + 4), 0x00123456);
    EXPECT_EQ(WindowPixel(width - 2, t + 4), 0x00123456);
    EXPECT_EQ(WindowPixel(1, t + 3 + frame->MenuBar()->Height()), background);
    // The top three rows come from the title bar's pictures.
    TBitmap left;
    // Column 1 of the window matches column 0 of the left picture, while columns 2 and 10 match
    // the picture's columns at the same x.
    GetInsideThemeBitmap(DeepBlue, SUI_THEME::TitleBarLeftImage, &left);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(WindowPixel(1, y), left.Canvas()->Pixels(0, y)) << y;
        for (int x : {2, 10})
            EXPECT_EQ(WindowPixel(x, y), left.Canvas()->Pixels(x, y)) << x << "," << y;
    }

    // A border colour of its own; with the title bar hidden a border row
    // and the background close the top.
    frame->SetBorderColor(0x000000FF);
    // With the title bar hidden, row 0 is the border and row 1 the background.
    frame->SetTitleBarVisible(false);
    frame->PaintBorder();
    EXPECT_EQ(WindowPixel(0, height - 40), 0x000000FF);
    EXPECT_EQ(WindowPixel(width / 2, 0), 0x000000FF);
    EXPECT_EQ(WindowPixel(width / 2, 1), background);
}

TEST_F(SuiMDIFormTest, APacksBorderPicturesFrameTheWindowAndNarrowTheClient)
{
    const RECT plain = ScreenClient();
    // Measured before the pack is applied, this is the gap between the window's left and the
    // client's left that the window itself contributes.
    const int edge = plain.left - ScreenWindow().left;  // the window's own frame
    TTestPack pack;
    // The left picture has 8 rows of five characters and the bottom one 6 rows of four. The frame
    // then reports a border width of 5 and a bottom height of 6, taken from the pictures and not
    // from FormBorderWidthInt.
    pack.pictures["FormLeftBorderImage"] = std::vector<std::string>(8, "rrgbb");
    pack.pictures["FormBottomBorderImage"] = std::vector<std::string>(6, "yyyy");
    pack.integers["FormBorderWidthInt"] = 1;
    pack.integers["FormBackgroundColor"] = 0x00E8E8E8;
    UsePack(pack);
    // The window takes the new frame at its next move or size.
    SetWindowPos(main->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ASSERT_NE(frame->LeftBorderPicture(), nullptr);
    EXPECT_EQ(frame->BottomBorderHeight(), 6);
    EXPECT_EQ(main->Perform(SUIWM_BORDERWIDTH, 0, 0), 5);
    const RECT w = ScreenWindow();
    const RECT client = ScreenClient();
    // Each side is narrowed by the picture size minus 2, on top of `edge`; for example, a window
    // left of 0 with edge 8 puts the client left at 0 + 5 - 2 + 8 = 11. The right side mirrors
    // this, and the bottom uses 6 instead of 5.
    EXPECT_EQ(client.left, w.left + 5 - 2 + edge);
    EXPECT_EQ(client.right, w.right - 5 + 2 - edge);
    EXPECT_EQ(client.bottom, w.bottom - 6 + 2 - edge);

    frame->PaintBorder();
    const int width = w.right - w.left;
    const int height = w.bottom - w.top;
    const int y = height - 40;
    // Columns 0 to 4 are the left picture, and column 5 is a line of the background.
    EXPECT_EQ(WindowPixel(0, y), 0x000000FF) << "the left picture";
    EXPECT_EQ(WindowPixel(4, y), 0x00FF0000);
    EXPECT_EQ(WindowPixel(5, y), 0x00E8E8E8) << "a line of the background inside it";
    // The right edge shows the same picture mirrored, from width-5 to width-1, with the background
    // at width-6.
    EXPECT_EQ(WindowPixel(width - 5, y), 0x00FF0000) << "the picture turned half round";
    EXPECT_EQ(WindowPixel(width - 1, y), 0x000000FF);
    EXPECT_EQ(WindowPixel(width - 6, y), 0x00E8E8E8);
    // Rows height-6 to height-1 are the bottom picture, and height-7 is the background.
    EXPECT_EQ(WindowPixel(width / 2, height - 1), 0x0000FFFF) << "the bottom picture";
    EXPECT_EQ(WindowPixel(width / 2, height - 6), 0x0000FFFF);
    EXPECT_EQ(WindowPixel(width / 2, height - 7), 0x00E8E8E8);
}

// Unlike the form frame, the bottom follows the bottom picture alone: two
// pixels below the window without one, whatever the border width.
TEST_F(SuiMDIFormTest, TheClientBottomFollowsTheBottomPictureAlone)
{
    // For each border width from 1 to 3, the client bottom stays at the window bottom plus 2 minus
    // edge, and the left edge is unchanged; only a bottom picture moves them.
    const int edge = ScreenClient().left - ScreenWindow().left;
    for (int width : {1, 2, 3}) {
        SCOPED_TRACE(width);
        TTestPack pack;
        pack.integers["FormBorderWidthInt"] = width;
        UsePack(pack);
        ASSERT_EQ(frame->BorderWidth(), width);
        EXPECT_EQ(ScreenClient().bottom, ScreenWindow().bottom + 2 - edge);
        EXPECT_EQ(ScreenClient().left, ScreenWindow().left + edge);
    }
    RECT r{0, 0, 600, 450};
    // With wParam FALSE, lParam is a plain RECT, and the frame's handler returns 0.
    EXPECT_EQ(main->Perform(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r)), 0);
}

TEST_F(SuiMDIFormTest, TheRegionRoundsTheCornersByTheFramesSizes)
{
    // Setting the top and bottom round-corner sizes makes the frame give the window a region.
    frame->SetRoundCorner(11);
    frame->SetRoundCornerBottom(11);
    // An empty region handle for GetWindowRgn to copy the window's region into; it is deleted at
    // the end.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(main->Handle(), region), RGN_ERROR);
    const int width = main->Width();
    const int height = main->Height();
    // The top-left corner is cut off, while the middle of the top edge and the left edge just
    // above half height stay inside.
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, width / 2, 0));
    EXPECT_TRUE(PtInRegion(region, 0, height / 2 - 1));
    EXPECT_FALSE(PtInRegion(region, 0, height - 1)) << "rounded at the bottom too";
    EXPECT_TRUE(PtInRegion(region, width / 2, height - 1));
    DeleteObject(region);
}

// ----- The menu bar's painting -----------------------------------------------------

TEST_F(SuiMDIFormTest, TheMenuBarPaintsItsButtonsInTheThemesColours)
{
    // Five distinct colours, one per pack entry, so each painted pixel shows which setting drew
    // it.
    constexpr TColor kInk = 0x00112233;
    constexpr TColor kSelectedFace = 0x00445566;
    constexpr TColor kSelectedFrame = 0x00778899;
    constexpr TColor kSelectedInk = 0x00AABBCC;
    constexpr TColor kBar = 0x00DDEEFF;
    TTestPack pack;
    pack.integers["MenuFontColor"] = static_cast<int>(kInk);
    pack.integers["MenuSelectedBackgroundColor"] = static_cast<int>(kSelectedFace);
    pack.integers["MenuSelectedBorderColor"] = static_cast<int>(kSelectedFrame);
    pack.integers["MenuSelectedFontColor"] = static_cast<int>(kSelectedInk);
    pack.integers["MenuMenuBarColor"] = static_cast<int>(kBar);
    UsePack(pack);
    ASSERT_EQ(frame->MenuBarColor(), kBar);
    TsuiMenuBar* bar = frame->MenuBar();
    TToolButton* file = BarButton("File");
    ASSERT_NE(file, nullptr);
    TToolButton* window = BarButton("Window");
    // The pointer starts over Window, so File begins in its resting state.
    MouseMove(window, 3, 3);

    // Resting: the text alone, in the menu font colour, on the bar's colour.
    EXPECT_GT(Count(bar, file, kInk), 5);
    EXPECT_EQ(Count(bar, file, kSelectedFace), 0);
    // One pixel inside the button's corner is still the bar colour, so nothing is filled or framed
    // at rest.
    EXPECT_EQ(PixelOf(bar, file->Left() + 1, file->Top() + 1), kBar);
    // Column width-80 lies to the right of the two buttons, on the bar itself.
    EXPECT_EQ(PixelOf(bar, bar->Width() - 80, bar->Height() / 2), kBar) << "the bar's background";

    // Hot: filled, framed, the text in the selected colour.
    MouseMove(file, 3, 3);
    // Hot: the corner and the right column take the frame colour, and one pixel in from the corner
    // is the face.
    EXPECT_EQ(PixelOf(bar, file->Left(), file->Top()), kSelectedFrame);
    EXPECT_EQ(PixelOf(bar, file->Left() + 1, file->Top() + 1), kSelectedFace);
    EXPECT_EQ(PixelOf(bar, file->Left() + file->Width() - 1, file->Top() + 1), kSelectedFrame);
    EXPECT_GT(Count(bar, file, kSelectedInk), 5);
    EXPECT_EQ(Count(bar, file, kInk), 0);

    // Pressed: the rectangle loses two pixels at the right.
    MouseDown(file, 3, 3);
    // The press is checked on the middle row: the frame moves to column width-3, and column
    // width-1 shows the bar colour.
    const int middle = file->Top() + file->Height() / 2;
    EXPECT_EQ(PixelOf(bar, file->Left() + file->Width() - 3, middle), kSelectedFrame);
    EXPECT_EQ(PixelOf(bar, file->Left() + file->Width() - 1, middle), kBar);
    // The button is released and the pointer moved to Window, so File rests again before it is
    // disabled.
    MouseUp(file, 3, 3);
    MouseMove(window, 3, 3);

    // Disabled: grey text.
    menu->Items()->Items(1)->SetEnabled(false);
    // UpdateTopMenu carries the disabled item over to its button, which then draws grey 0x00808080
    // text and no ink.
    frame->UpdateTopMenu();
    EXPECT_FALSE(file->Enabled());
    EXPECT_GT(Count(bar, file, 0x00808080), 5);
    EXPECT_EQ(Count(bar, file, kInk), 0);
}

// With this ControlFontColor in the pack, the menu bar colour becomes 0x00996733 and resting text
// is drawn white instead of in MenuFontColor.
TEST_F(SuiMDIFormTest, AWhiteMarkerWritesTheRestingTextWhite)
{
    TTestPack pack;
    pack.integers["MenuFontColor"] = 0x00112233;
    pack.integers["ControlFontColor"] = 0x30000;
    UsePack(pack);
    EXPECT_EQ(frame->MenuBarColor(), 0x00996733) << "the marker's menu bar colour without element 48";
    TToolButton* file = BarButton("File");
    MouseMove(BarButton("Window"), 3, 3);
    EXPECT_GT(Count(frame->MenuBar(), file, 0x00FFFFFF), 5);
    EXPECT_EQ(Count(frame->MenuBar(), file, 0x00112233), 0);
}

TEST_F(SuiMDIFormTest, MacOSStretchesItsMenuBarPicture)
{
    frame->SetUIStyle(MacOS);
    TsuiMenuBar* bar = frame->MenuBar();
    // Column width-30 is on the bar's own background, to the right of the buttons.
    const int x = bar->Width() - 30;
    for (int y : {1, bar->Height() / 2, bar->Height() - 2})
        EXPECT_EQ(PixelOf(bar, x, y), MacOSBarPixel(bar, x, y)) << y;
}

// The child's menu is set to MacOS while the frame stays DeepBlue, so matching the stretched MacOS
// picture shows that the bar is painted in the shown menu's style.
TEST_F(SuiMDIFormTest, TheShownChildMenusLookPaintsTheBar)
{
    TForm* child = AddChild("Chart");
    auto* childFrame = new TsuiForm(child);
    auto* childMenu = New<TsuiMainMenu>(child);
    AddItem(childMenu, "Series");
    childFrame->SetMenu(childMenu);
    childMenu->SetUIStyle(MacOS);
    SendMessage(main->ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
    ASSERT_EQ(frame->ShownMenu(), childMenu);
    ASSERT_EQ(frame->UIStyle(), DeepBlue);
    TsuiMenuBar* bar = frame->MenuBar();
    const int x = bar->Width() - 30;
    EXPECT_EQ(PixelOf(bar, x, bar->Height() / 2), MacOSBarPixel(bar, x, bar->Height() / 2));
}

TEST_F(SuiMDIFormTest, TheMenuBarsDropDownTakesTheFramesMenuHotKeySetting)
{
    // Index 1 is File, following SetUp's order.
    TMenuItem* file = menu->Items()->Items(1);
    auto* open = new TMenuItem(menu);
    open->SetCaption("Open");
    file->Add(open);
    // UpdateMenu rebuilds the bar after the new sub-item is added.
    frame->UpdateMenu();
    // The button is looked up again on every drop, and DropAndEscape opens its drop-down and
    // closes it.
    auto drop = [this] { DropAndEscape(BarButton("File")); };
    menu->SetAutoHotkeys(maManual);
    drop();
    // In manual mode the drop-down leaves the sub-item's caption as it is.
    EXPECT_EQ(open->Caption(), "Open") << "manual: the caption stays";
    menu->SetAutoHotkeys(maAutomatic);
    drop();
    EXPECT_EQ(open->Caption(), "&Open") << "automatic, as the frame's menu says";
    EXPECT_EQ(open->Parent(), file) << "the item went back to its menu";
}

// ----- Keys ---------------------------------------------------------------------------

TEST_F(SuiMDIFormTest, TheShownMenusShortcutsFireWhileTheParentIsActive)
{
    std::vector<std::string> log;
    // Each call adds a Ctrl+key item under `under` whose click appends `name` to the log. `name`
    // is captured by value, so each item keeps its own.
    auto addSave = [&log](TMenuItem* under, const char* name, WORD key) {
        auto* save = new TMenuItem(under);
        save->SetCaption(name);
        save->SetShortCut(ShortCut(key, {ssCtrl}));
        save->SetOnClick(TNotifyEvent::FromFunction([&log, name](TObject*) { log.push_back(name); }));
        under->Add(save);
    };
    addSave(menu->Items()->Items(1), "frame", 'S');
    // Presses and releases the key inside Ctrl down and up, then processes messages so the
    // shortcut is handled before the log is checked.
    auto ctrl = [](BYTE key) {
        Key(VK_CONTROL, false);
        Key(key, false);
        Key(key, true);
        Key(VK_CONTROL, true);
        Application->ProcessMessages();
    };
    // The first shortcut is tried while the MDI parent is the active form.
    ASSERT_EQ(Screen->ActiveForm(), main);
    ctrl('S');
    EXPECT_EQ(log, std::vector<std::string>{"frame"});

    // The active child's menu in the bar: its shortcuts, once.
    log.clear();
    TForm* child = AddChild("Chart");
    auto* childFrame = new TsuiForm(child);
    auto* childMenu = New<TsuiMainMenu>(child);
    AddItem(childMenu, "Series");
    addSave(childMenu->Items()->Items(0), "child", 'P');
    childFrame->SetMenu(childMenu);
    SendMessage(main->ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
    ASSERT_EQ(frame->ShownMenu(), childMenu);
    // Once the refresh message has put the child's menu in the bar, Ctrl+P fires the child's item
    // once and Ctrl+S fires nothing.
    ctrl('P');
    ctrl('S');
    EXPECT_EQ(log, std::vector<std::string>{"child"}) << "the parent's own menu is not shown";

    // Another window active: the frame keeps out.
    log.clear();
    TForm* other = New<TForm>(Application);
    // At x = 650 the new form lies beyond the right edge of the 600-pixel main form, and showing
    // it makes it active.
    other->SetBounds(650, 50, 200, 150);
    other->Show();
    Pump();
    ASSERT_EQ(Screen->ActiveForm(), other);
    ctrl('P');
    // With another form active, the shown menu's shortcut is not handled.
    EXPECT_TRUE(log.empty());
}

TEST_F(SuiMDIFormTest, AltSpaceOpensTheTitleBarsWindowMenu)
{
    int opened = 0;
    // The system menu's OnPopup is counted to show it opened.
    frame->TitleBar()->SystemMenu()->SetOnPopup(TNotifyEvent::FromFunction([&opened](TObject*) { ++opened; }));
    // Alt+Space is sent as Alt down, Space down and up, Alt up; Escape then closes the menu, and
    // processing messages lets everything run.
    Key(VK_MENU, false);
    Key(VK_SPACE, false);
    Key(VK_SPACE, true);
    Key(VK_MENU, true);
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    Application->ProcessMessages();
    EXPECT_EQ(opened, 1);
}

// ----- Control buttons ---------------------------------------------------------------

TEST_F(SuiMDIFormTest, MaximisingAChildShowsTheControlButtonsAtTheRightOfTheMenuRow)
{
    TForm* child = AddChild("Chart");
    new TsuiForm(child);
    child->SetWindowState(wsMaximized);
    Pump();
    TBitmap strip;
    // The expected glyphs are cut from the MDI_CONTROL_BUTTON resource strip.
    strip.LoadFromResourceName(HInstance, "MDI_CONTROL_BUTTON");
    const int panelWidth = frame->TopPanel()->Width();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TsuiToolBarSpeedButton* button = frame->ControlButton(static_cast<TsuiMDIControlButton>(i));
        EXPECT_TRUE(button->Visible());
        EXPECT_EQ(button->Top(), 1);
        // The buttons run right to left from the panel's right edge in steps of 18; for example, a
        // 592-pixel panel puts them at 572, 554 and 536.
        EXPECT_EQ(button->Left(), panelWidth - 20 - 18 * i);
        EXPECT_EQ(button->Color(), frame->MenuBarColor());
        TBitmap glyph;
        // Each expected glyph is what SpitBitmap gives for this strip with a count of 3 and index
        // i+1, and it is compared with the button's glyph row by row.
        SpitBitmap(&strip, &glyph, 3, i + 1);
        EXPECT_EQ(Rows(*button->Glyph()), Rows(glyph));
    }
    // Returning the child to normal hides all three buttons again.
    child->SetWindowState(wsNormal);
    Pump();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frame->ControlButton(static_cast<TsuiMDIControlButton>(i))->Visible()) << i;
}

// ----- Design time ---------------------------------------------------------------------

TEST_F(SuiMDIFormTest, AtDesignTimeThereAreNoControlButtonsNoButtonPainterAndNoRegion)
{
    TForm* designed = nullptr;
    Application->CreateForm(&designed);
    designed->SetBounds(0, 0, 400, 300);
    designed->SetFormStyle(fsMDIForm);
    // Designing is set before the form is shown and before the frame is built, so the frame starts
    // with csDesigning.
    designed->SetDesigning(true);
    designed->Show();
    Pump();
    auto* designedFrame = new TsuiMDIForm(designed);
    ASSERT_TRUE(designedFrame->HasState(csDesigning));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(designedFrame->ControlButton(static_cast<TsuiMDIControlButton>(i)), nullptr) << i;
    // The menu bar gets a bar painter but no button painter at design time.
    EXPECT_FALSE(static_cast<bool>(designedFrame->MenuBar()->OnCustomDrawButton));
    EXPECT_TRUE(static_cast<bool>(designedFrame->MenuBar()->OnCustomDraw));
    designedFrame->SetRoundCorner(11);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn returns RGN_ERROR when a window has no region, so even a set round corner gives
    // none here.
    EXPECT_EQ(GetWindowRgn(designed->Handle(), region), RGN_ERROR) << "no region at design time";
    DeleteObject(region);

    // The running frame has both.
    EXPECT_TRUE(static_cast<bool>(frame->MenuBar()->OnCustomDrawButton));
    EXPECT_NE(frame->ControlButton(suiMDIClose), nullptr);
}

// The child's region follows it to its maximised size (its bounds catch up
// only after the size message); the other child keeps its own.
TEST_F(SuiMDIFormTest, AMaximisedChildsRegionCoversItsNewSize)
{
    TForm* normal = AddChild("A");
    new TsuiForm(normal);
    TForm* maximised = AddChild("B");
    new TsuiForm(maximised);
    maximised->SetWindowState(wsMaximized);
    Pump();
    RECT client{};
    GetClientRect(main->ClientHandle(), &client);
    // Both the normal and the maximised child are checked the same way.
    for (TForm* child : {normal, maximised}) {
        SCOPED_TRACE(child->Caption().c_str());
        RECT window{};
        GetWindowRect(child->Handle(), &window);
        RECT box{};
        // The region box is relative to the window and extends one pixel past its width and
        // height, for the maximised child as well as the normal one.
        ASSERT_NE(GetWindowRgnBox(child->Handle(), &box), RGN_ERROR);
        EXPECT_EQ(box.right, window.right - window.left + 1);
        EXPECT_EQ(box.bottom, window.bottom - window.top + 1);
    }
    RECT window{};
    GetWindowRect(maximised->Handle(), &window);
    // The maximised child is wider than the client area it covers.
    EXPECT_GT(window.right - window.left, client.right) << "the maximised child covers the client";
}
