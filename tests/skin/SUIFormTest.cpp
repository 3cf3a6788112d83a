// The skinned form frame: the client rectangle it computes, its answer to
// the border-width message, the window region, the border and top strip on
// the window, maximising, key shortcuts, a second frame, FormPanel, removal
// and the menu bar built from the form's main menu.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Screen.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"
#include "skin/SUIForm.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUITitleBar.h"
#include "skin/Suipublic.h"
#include "tests/skin/SkinTest.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A dialog-bordered form (a 3-pixel frame around what the skinned frame
// computes) at (100, 80), 300 x 200, with a frame.
class SuiFormTest : public SkinControlTest {
protected:
    // The base fixture's setup runs first, then the form, then the frame, because the frame needs
    // its form as both owner and parent when it is made.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = MakeForm();
        frame = MakeFrame(form);
    }

    // Each form is owned by the application, and its dialog border gives the 3-pixel frame that
    // the client-rectangle checks subtract; "Hello" is the caption the frame is later expected to
    // report as its own.
    TForm* MakeForm()
    {
        auto* f = New<TForm>(Application);
        f->SetBorderStyle(bsDialog);
        f->SetBounds(100, 80, 300, 200);
        f->SetCaption("Hello");
        return f;
    }

    // The form is both owner and parent here, though ASecondFrameStaysInert shows that a frame
    // with only an owner already ends up on its form.
    TsuiForm* MakeFrame(TForm* f)
    {
        auto* result = New<TsuiForm>(f);
        result->SetParent(f);
        return result;
    }

    // The form's client rectangle in screen coordinates.
    RECT ScreenClient()
    {
        // GetClientRect always has its origin at (0, 0), so right and bottom are the width and
        // height; mapping the client origin to the screen and adding them gives, for example, left
        // 103 and right 103 + 294 = 397 for the default form.
        RECT client{};
        GetClientRect(form->Handle(), &client);
        POINT origin{0, 0};
        ClientToScreen(form->Handle(), &origin);
        return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    }

    TColor WindowPixel(int x, int y)
    {
        // A window DC rather than a client DC, so (0, 0) is the window's outer corner and the
        // non-client border the frame paints is readable.
        HDC dc = GetWindowDC(form->Handle());
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(form->Handle(), dc);
        return static_cast<TColor>(c);
    }

    // A pack with a 5-wide left border picture and a 6-high bottom one.
    void UsePicturePack()
    {
        // Each picture is a list of rows, so 8 rows of 5 characters make the left picture 5 wide,
        // and 6 rows make the bottom one 6 high.
        TTestPack pack;
        pack.pictures["FormLeftBorderImage"] = std::vector<std::string>(8, "rrgbb");
        pack.pictures["FormBottomBorderImage"] = std::vector<std::string>(6, "yyyy");
        pack.integers["FormBorderWidthInt"] = 1;
        pack.integers["FormBackgroundColor"] = 0x00E8E8E8;
        WriteTestPack(packFile.Name(), pack);
        // The theme is owned by the form; the frame is given the theme before it is switched to
        // the file style, so that style has pictures to load.
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        frame->SetFileTheme(theme);
        frame->SetUIStyle(FromThemeFile);
    }

    // A temporary file that holds the written pack for the lifetime of the fixture.
    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiForm* frame = nullptr;
    TsuiFileTheme* theme = nullptr;
};

// One border width and the client bottom it should give, checked in
// TheClientRectangleForEachBorderWidth.
struct TCalcCase {
    int borderWidth;
    int bottom;  // the frame's client bottom, relative to the window top
};

}  // namespace

TEST_F(SuiFormTest, TheFrameTakesTheCaptionAwayAndSetsItsDefaults)
{
    // Show and Pump come first so the form's window exists and the frame has finished taking the
    // caption before the style bits are read.
    form->Show();
    Pump();
    EXPECT_TRUE(frame->Working());
    EXPECT_EQ(GetWindowLong(form->Handle(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(form->Constraints()->MinHeight(), 50);
    // 125 is the starting minimum width; applying DeepBlue below raises it to 130, and the minimum
    // height stays at 50.
    EXPECT_EQ(form->Constraints()->MinWidth(), 125) << "until the title bar on the form applies a style";
    frame->SetUIStyle(DeepBlue);
    EXPECT_EQ(form->Constraints()->MinWidth(), 130) << "DeepBlue's minimum form width";
    EXPECT_EQ(frame->Caption(), "Hello");
    EXPECT_EQ(frame->Text(), " ");
    EXPECT_EQ(frame->Align(), alClient);
    EXPECT_EQ(frame->TitleBar()->Align(), alTop);
    EXPECT_EQ(frame->Version(), "5.84");
    EXPECT_EQ(frame->MenuBarHeight(), 22);
    EXPECT_EQ(frame->BorderColor(), 0x00000000);
    EXPECT_EQ(frame->BorderWidth(), 1);
    EXPECT_EQ(frame->Color(), 0x00E8E8E8);
    // The title bar is 32 high on its own and 29 inside the frame.
    EXPECT_EQ(frame->TitleBar()->Height(), 32 - 3) << "inside a frame the title bar is 3 shorter";

    // Setting the frame's caption reaches both the title bar and the form, so the three always
    // show the same text.
    frame->SetCaption("World");
    EXPECT_EQ(frame->TitleBar()->Caption(), "World");
    EXPECT_EQ(form->Caption(), "World");
    frame->SetEnabled(false);
    EXPECT_FALSE(frame->Enabled());

    // A single-border form becomes a dialog form; a sizeable one stays.
    TForm* single = MakeForm();
    single->SetBorderStyle(bsSingle);
    MakeFrame(single);
    EXPECT_EQ(single->BorderStyle(), bsDialog);
    TForm* sizeable = MakeForm();
    sizeable->SetBorderStyle(bsSizeable);
    MakeFrame(sizeable);
    EXPECT_EQ(sizeable->BorderStyle(), bsSizeable);
}

// A form whose own file gives it a least size larger than the frame's keeps
// it through the frame and every style; a smaller one gives way to them.
TEST_F(SuiFormTest, AFormsOwnLeastSizeOutlastsTheFrameAndItsThemes)
{
    // Cases: an own least size of 940 x 560 wins over both styles; 200 x 40 gives 270 x 50 under
    // BlueGlass and 200 x 50 under DeepBlue; 0 x 0 falls back to DeepBlue's 130 x 50.
    struct Case {
        int minWidth, minHeight;
        TsuiUIStyle style;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {940, 560, DeepBlue, 940, 560}, {940, 560, BlueGlass, 940, 560}, {200, 40, BlueGlass, 270, 50},
        {200, 40, DeepBlue, 200, 50},   {0, 0, DeepBlue, 130, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minWidth);
        TForm* f = MakeForm();
        f->SetBorderStyle(bsSizeable);
        f->Constraints()->SetMinWidth(c.minWidth);
        f->Constraints()->SetMinHeight(c.minHeight);
        TsuiForm* own = MakeFrame(f);
        // Before any style is applied, the frame only lifts the width to its own 125, for example
        // 200 stays 200 and 0 becomes 125.
        EXPECT_EQ(f->Constraints()->MinWidth(), std::max(c.minWidth, 125));
        own->SetUIStyle(c.style);
        EXPECT_EQ(f->Constraints()->MinWidth(), c.expectedWidth);
        EXPECT_EQ(f->Constraints()->MinHeight(), c.expectedHeight);
        // Asking for 10 x 10 proves the constraints are live: the form is clamped up to the
        // expected least size, not merely told about it.
        f->SetBounds(0, 0, 10, 10);
        EXPECT_EQ(f->Width(), c.expectedWidth);
        EXPECT_EQ(f->Height(), c.expectedHeight);
    }
}

TEST_F(SuiFormTest, TheClientRectangleForEachBorderWidth)
{
    form->Show();
    Pump();
    // The frame's rectangle, then the dialog frame's 3 pixels all round.
    const TCalcCase cases[] = {{1, 200 - 1 + 2}, {2, 200 - 2 + 2}, {3, 200}};
    for (const TCalcCase& c : cases) {
        SCOPED_TRACE(c.borderWidth);
        frame->SetBorderWidth(c.borderWidth);
        // ReAssign is called after each width change so the non-client size is worked out again
        // before the rectangle is read.
        frame->ReAssign();
        const RECT client = ScreenClient();
        EXPECT_EQ(client.left, 100 + 3);
        EXPECT_EQ(client.top, 80 + 3);
        EXPECT_EQ(client.right, 100 + 300 - 3);
        EXPECT_EQ(client.bottom, 80 + c.bottom - 3);
    }
    // wParam false: the frame answers 0 and leaves the rectangle to the window.
    RECT r{0, 0, 300, 200};
    // The rectangle is passed as the LPARAM of WM_NCCALCSIZE; the check is only on the return
    // value.
    EXPECT_EQ(form->Perform(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r)), 0);
}

TEST_F(SuiFormTest, BorderPicturesNarrowTheClientAndAnswerTheBorderWidthMessage)
{
    form->Show();
    Pump();
    // With no border pictures loaded, the border-width message answers 0.
    EXPECT_EQ(SendMessage(form->Handle(), SUIWM_BORDERWIDTH, 0, 0), 0);
    UsePicturePack();
    ASSERT_NE(frame->LeftBorderPicture(), nullptr);
    EXPECT_EQ(frame->LeftBorderPicture()->Width(), 5);
    EXPECT_EQ(frame->BottomBorderHeight(), 6);
    // After the pack is loaded, the answer is the left picture's width, 5.
    EXPECT_EQ(SendMessage(form->Handle(), SUIWM_BORDERWIDTH, 0, 0), 5);
    const RECT client = ScreenClient();
    // Worked through: left is 100 + 5 - 2 + 3 = 106, right is 400 - 5 + 2 - 3 = 394, and bottom is
    // 280 - 6 + 2 - 3 = 273, so the pictures replace 2 pixels of the default frame on each of
    // those sides.
    EXPECT_EQ(client.left, 100 + 5 - 2 + 3);
    EXPECT_EQ(client.right, 100 + 300 - 5 + 2 - 3);
    EXPECT_EQ(client.bottom, 80 + 200 - 6 + 2 - 3);
    // The left picture turned half round serves the right border.
    EXPECT_EQ(frame->LeftBorderPicture()->Canvas()->Pixels(0, 0), 0x00FF0000);

    // Painted: the left picture down the left edge, the turned one down the
    // right edge, a line of the background inside each, the bottom picture
    // along the bottom.
    frame->PaintFormBorder();
    // Columns 0 to 4 are the 5-wide left picture and column 5 is the background line. The right
    // edge mirrors this: column 299 matches column 0, 295 matches column 4, and 294 is the
    // background.
    EXPECT_EQ(WindowPixel(0, 150), 0x000000FF);
    EXPECT_EQ(WindowPixel(4, 150), 0x00FF0000);
    EXPECT_EQ(WindowPixel(5, 150), 0x00E8E8E8);
    EXPECT_EQ(WindowPixel(295, 150), 0x00FF0000);
    EXPECT_EQ(WindowPixel(299, 150), 0x000000FF);
    EXPECT_EQ(WindowPixel(294, 150), 0x00E8E8E8);
    // Rows 194 to 199 are the 6-high bottom picture (200 - 6 = 194), and row 193 is the background
    // line above it.
    EXPECT_EQ(WindowPixel(150, 199), 0x0000FFFF);
    EXPECT_EQ(WindowPixel(150, 194), 0x0000FFFF);
    EXPECT_EQ(WindowPixel(150, 193), 0x00E8E8E8);
}

TEST_F(SuiFormTest, TheRegionHasRoundedCornersUnlessTheTitleBarIsHidden)
{
    form->Show();
    Pump();
    frame->SetUIStyle(BlueGlass);  // corners of 11
    frame->RegionWindow();
    // An empty region is made only as a buffer for GetWindowRgn to copy the window's region into;
    // it is deleted at the end.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(form->Handle(), region), RGN_ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0)) << "rounded top corner";
    EXPECT_TRUE(PtInRegion(region, 150, 0));
    EXPECT_TRUE(PtInRegion(region, 0, 100)) << "the lower corners of the top half are square";
    EXPECT_TRUE(PtInRegion(region, 0, 199)) << "no bottom rounding for a built-in theme";
    EXPECT_TRUE(PtInRegion(region, 299, 199));

    // Hiding the title bar puts a square region on the window without another call to
    // RegionWindow, so the setter applies the region itself.
    frame->SetTitleBarVisible(false);
    EXPECT_EQ(frame->RoundCorner(), 0);
    EXPECT_EQ(frame->RoundCornerBottom(), 0);
    ASSERT_NE(GetWindowRgn(form->Handle(), region), RGN_ERROR);
    EXPECT_TRUE(PtInRegion(region, 0, 0)) << "square without a title bar";
    DeleteObject(region);
}

TEST_F(SuiFormTest, TheBorderAndTheTopStripArePaintedOnTheWindow)
{
    form->Show();
    Pump();
    frame->PaintFormBorder();
    // DeepBlue: a 1-pixel black border, then the background colour below
    // the title bar, and the title pictures' top rows along the top.
    EXPECT_EQ(WindowPixel(0, 100), 0x00000000);
    EXPECT_EQ(WindowPixel(299, 100), 0x00000000);
    EXPECT_EQ(WindowPixel(150, 199), 0x00000000);
    EXPECT_EQ(WindowPixel(1, 100), 0x00E8E8E8);
    EXPECT_EQ(WindowPixel(2, 100), 0x00E8E8E8);
    EXPECT_EQ(WindowPixel(298, 100), 0x00E8E8E8);
    EXPECT_EQ(WindowPixel(150, 197), 0x00E8E8E8);
    TBitmap left;
    GetInsideThemeBitmap(DeepBlue, SUI_THEME::TitleBarLeftImage, &left);
    // Column 1 takes the picture's first column (the piece beside the
    // border); from column 2 on window and picture columns line up with the
    // title bar below.
    for (int y = 0; y < 3; ++y) {
        // Window column 1 shows picture column 0, one column out of step, while columns 2, 10 and
        // 50 show the picture column with the same index.
        EXPECT_EQ(WindowPixel(1, y), left.Canvas()->Pixels(0, y)) << y;
        for (int x : {2, 10, 50})
            EXPECT_EQ(WindowPixel(x, y), left.Canvas()->Pixels(x, y)) << x << "," << y;
    }
    TBitmap right;
    GetInsideThemeBitmap(DeepBlue, SUI_THEME::TitleBarRightImage, &right);
    // The right title picture is aligned to the window's right edge: window column 290 is 300 -
    // 10, so it matches the picture column at its width minus 10.
    EXPECT_EQ(WindowPixel(290, 1), right.Canvas()->Pixels(right.Width() - 10, 1));
    // Title bar hidden: a border row and the background below it.
    frame->SetTitleBarVisible(false);
    frame->PaintFormBorder();
    // Without a title bar the top edge is treated like the other edges: one border row, then
    // background.
    EXPECT_EQ(WindowPixel(150, 0), 0x00000000);
    EXPECT_EQ(WindowPixel(150, 1), 0x00E8E8E8);
    EXPECT_EQ(WindowPixel(150, 2), 0x00E8E8E8);
}

TEST_F(SuiFormTest, MaximisingCoversTheWorkAreaWidenedByTwoPixels)
{
    form->Show();
    Pump();
    const RECT area = GetWorkAreaRect();
    // Item 2 of the title bar buttons is the maximise button; the same click later restores the
    // form.
    frame->TitleBar()->Buttons()->Items(2)->DoClick();
    Pump();
    EXPECT_EQ(form->WindowState(), wsMaximized);
    // The form reaches 2 pixels past the work area's left, top and right edges, but its bottom is
    // (top - 2) + (height + 2) = area.bottom, so nothing hangs below the work area.
    EXPECT_EQ(form->Left(), area.left - 2);
    EXPECT_EQ(form->Top(), area.top - 2);
    EXPECT_EQ(form->Width(), area.right - area.left + 4);
    EXPECT_EQ(form->Height(), area.bottom - area.top + 2) << "down to the work area's last row";
    // The screen's last row shows the window's bottom border, not what lies
    // under the window.
    HDC screen = GetDC(nullptr);
    for (const int x : {area.left, (area.left + area.right) / 2, area.right - 1}) {
        const POINT p{x, area.bottom - 1};
        // WindowFromPoint may return the frame or another child, so the check walks up to the root
        // window.
        EXPECT_EQ(GetAncestor(WindowFromPoint(p), GA_ROOT), form->Handle()) << x;
        // The screen position is mapped into window coordinates by subtracting the form's
        // position, which can be -2 when maximised.
        EXPECT_EQ(GetPixel(screen, p.x, p.y), static_cast<COLORREF>(WindowPixel(p.x - form->Left(), p.y - form->Top())))
            << x;
    }
    ReleaseDC(nullptr, screen);
    frame->TitleBar()->Buttons()->Items(2)->DoClick();
    EXPECT_EQ(form->WindowState(), wsNormal);
}

// Under a window manager the maximise button asks it, and the form is
// maximised only once it says so. One that keeps the window's tile (i3)
// says nothing: the form stays normal at its size, with the maximise button
// as it was. One that grants it (here keeping the tile, as a tiling one that
// writes the state does) has the form maximised where it places it: the
// frame's own placing on the work area gives way, and the frame keeps the
// layout it has at that size (here below the form's least size, scrolled)
// with the restore button shown; the restore button brings back the look
// from before at the same size.
TEST_F(SuiFormTest, UnderAWindowManagerTheMaximiseButtonKeepsTheSizeTheWindowHas)
{
    // The headless display stands in for a window manager; SetPlacesMaximized makes maximising a
    // request the display must answer.
    auto& display = dynamic_cast<THeadlessDisplay&>(CurrentDisplay());
    display.SetPlacesMaximized(true);
    form->SetBorderStyle(bsSizeable);
    // The minimum height of 300 is larger than the tile's 240 (260 - 20), so the frame is laid out
    // below the form's least size.
    form->Constraints()->SetMinHeight(300);
    form->Show();
    Pump();
    const RECT tile{0, 20, 1024, 260};
    // The display moves the window into the tile, just as a tiling window manager would, before
    // any button is clicked.
    DisplayMovedWindow(form->Handle(), tile);
    Pump();
    TsuiTitleBarButton* maximise = frame->TitleBar()->Buttons()->Items(2);
    // The button's picture, pixel by pixel.
    const auto look = [&] {
        TBitmap* picture = maximise->PicNormal()->Bitmap();
        std::vector<TColor> pixels;
        for (int y = 0; y < picture->Height(); ++y)
            for (int x = 0; x < picture->Width(); ++x)
                pixels.push_back(picture->Canvas()->Pixels(x, y));
        return pixels;
    };
    ASSERT_EQ(form->BoundsRect(), tile);
    const RECT laidOut = frame->BoundsRect();
    const std::vector<TColor> before = look();
    // The first pass clicks and gets no answer; the second clicks again and is granted, so the
    // count of requests goes 1, then 2.
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "granted" : "the tile kept");
        maximise->DoClick();
        Pump();
        if (granted)
            DisplayMaximized(form->Handle(), true, &tile);
        Pump();
        EXPECT_EQ(display.Record(form->Handle())->maximizeAsks, granted ? 2 : 1);
        EXPECT_EQ(IsZoomed(form->Handle()) != FALSE, granted);
        EXPECT_EQ(form->WindowState(), granted ? wsMaximized : wsNormal);
        EXPECT_EQ(display.Record(form->Handle())->maximized, granted);
        EXPECT_EQ(form->BoundsRect(), tile);
        EXPECT_EQ(display.Record(form->Handle())->screen, tile);
        EXPECT_EQ(frame->BoundsRect(), laidOut);
        EXPECT_EQ(look() != before, granted) << "the restore button";
    }
    // After the granted pass the form is maximised, so this third click acts as restore.
    maximise->DoClick();
    Pump();
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_FALSE(IsZoomed(form->Handle()));
    EXPECT_EQ(form->BoundsRect(), tile);
    EXPECT_EQ(frame->BoundsRect(), laidOut);
    EXPECT_EQ(look(), before);
    // The display's maximise placing is switched back off before the test ends.
    display.SetPlacesMaximized(false);
}

TEST_F(SuiFormTest, TheCloseButtonEndsAModalRunWithoutAButtonHandler)
{
    // -1 is neither mrCancel nor any other modal result, so a run that did not finish as expected
    // shows up as a mismatch.
    int modalResult = -1;
    // The script runs while the modal loop is active; it finds the frame among the shown form's
    // controls and clicks button 1, the close button.
    SetModalScript([](TCustomForm& shown) {
        for (int i = 0; i < shown.ControlCount(); ++i)
            if (auto* f = dynamic_cast<TsuiForm*>(shown.Controls(i)))
                f->TitleBar()->Buttons()->Items(1)->DoClick();
    });
    modalResult = form->ShowModal();
    ClearModalScript();
    EXPECT_EQ(modalResult, mrCancel);
    EXPECT_FALSE(form->Visible());
}

TEST_F(SuiFormTest, ShortcutsReachOnlyTheFocusedActiveForm)
{
    // Each menu's Save item has Ctrl+S as its shortcut and logs its own form's name; log is
    // captured by reference and outlives both menus within the test.
    auto makeMenu = [](TForm* f, std::vector<std::string>& log, const char* name) {
        auto* menu = New<TsuiMainMenu>(f);
        auto* file = New<TMenuItem>(f);
        file->SetCaption("File");
        menu->Items()->Add(file);
        auto* save = New<TMenuItem>(f);
        save->SetCaption("Save");
        save->SetShortCut(ShortCut('S', {ssCtrl}));
        save->SetOnClick(TNotifyEvent::FromFunction([&log, name](TObject*) { log.push_back(name); }));
        file->Add(save);
        return menu;
    };
    std::vector<std::string> log;
    frame->SetMenu(makeMenu(form, log, "first"));
    TForm* other = MakeForm();
    TsuiForm* otherFrame = MakeFrame(other);
    otherFrame->SetMenu(makeMenu(other, log, "second"));
    form->Show();
    // The other form is shown last so that it becomes the active form, which the assertion below
    // confirms.
    other->Show();
    Pump();
    ASSERT_EQ(Screen->ActiveForm(), other);
    // The second argument is false for a key press and true for a release, so this is Ctrl down, S
    // down, S up, Ctrl up.
    Key(VK_CONTROL, false);
    Key('S', false);
    Key('S', true);
    Key(VK_CONTROL, true);
    // The first round is handled by pumping the form's window; the second round below goes through
    // ProcessMessages, and both must reach only the active form's menu.
    Pump();
    EXPECT_EQ(log, std::vector<std::string>{"second"}) << "through the form's window";
    // Through the application's loop, where every frame listens.
    log.clear();
    Key(VK_CONTROL, false);
    Key('S', false);
    Key('S', true);
    Key(VK_CONTROL, true);
    Application->ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{"second"}) << "through the application's messages";
}

TEST_F(SuiFormTest, ASecondFrameStaysInert)
{
    // The frame is made with only an owner, yet its parent turns out to be the form.
    EXPECT_EQ(New<TsuiForm>(MakeForm())->Parent()->ClassName(), "TForm") << "a frame puts itself on its form";
    // The form already has a working frame, so this second one gets no title bar and does nothing.
    auto* second = New<TsuiForm>(form);
    second->SetParent(form);
    EXPECT_FALSE(second->Working());
    EXPECT_EQ(second->TitleBar(), nullptr);
    form->Show();
    Pump();
    EXPECT_EQ(GetSUIFormStyle(form), DeepBlue);
    frame->SetUIStyle(WinXP);
    // The style reported for the form follows the first frame only.
    EXPECT_EQ(GetSUIFormStyle(form), WinXP) << "the first frame counts";
    delete second;
    // Deleting the inert frame leaves the caption bits as the working frame set them.
    EXPECT_EQ(GetWindowLong(form->Handle(), GWL_STYLE) & WS_CAPTION, 0) << "the inert frame restores nothing";
}

TEST_F(SuiFormTest, TheFrameItselfIsNoFormPanel)
{
    // The scoped dialogs record message requests instead of showing them, so the refusal can be
    // checked.
    TScopedDialogs dialogs;
    // Giving the frame itself as its form panel is refused: the property stays unset and exactly
    // one OK-only message is raised.
    frame->SetFormPanel(frame);
    EXPECT_EQ(frame->FormPanel(), nullptr);
    ASSERT_EQ(dialogs->Requests().size(), 1U);
    EXPECT_EQ(dialogs->Requests()[0].text, "Sorry, you can't select the Form assign to FormPanel property");
    EXPECT_EQ(dialogs->Requests()[0].buttons, TMsgDlgButtons{mbOK});

    auto* panel = New<TPanel>(form);
    panel->SetParent(frame);
    panel->SetCaption("text");
    // An accepted panel is made to fill the client, loses its bevel and has its caption cleared.
    frame->SetFormPanel(panel);
    EXPECT_EQ(frame->FormPanel(), panel);
    EXPECT_EQ(panel->Align(), alClient);
    EXPECT_EQ(panel->BevelOuter(), bvNone);
    EXPECT_EQ(panel->Caption(), "");
    // Deleting the panel clears the frame's reference to it, so FormPanel never points to a
    // destroyed control.
    delete panel;
    EXPECT_EQ(frame->FormPanel(), nullptr);
}

TEST_F(SuiFormTest, RemovingTheFrameGivesTheCaptionAndTheWindowProcedureBack)
{
    form->Show();
    Pump();
    const RECT skinned = ScreenClient();
    // Deleting the frame gives back the caption style and the window's own handling; the
    // border-width message then answers 0 again.
    delete frame;
    EXPECT_NE(GetWindowLong(form->Handle(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(SendMessage(form->Handle(), SUIWM_BORDERWIDTH, 0, 0), 0);
    const RECT plain = ScreenClient();
    // The client top moves down because a caption sits above it again.
    EXPECT_GT(plain.top, skinned.top) << "a caption again";
    // The next frame works on the form as on a fresh one.
    frame = MakeFrame(form);
    EXPECT_TRUE(frame->Working());
    EXPECT_EQ(GetWindowLong(form->Handle(), GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(SuiFormTest, ARecreatedWindowLosesItsCaptionAgain)
{
    form->Show();
    Pump();
    // Changing the border style recreates the window; the frame removes the caption from the new
    // window as well.
    form->SetBorderStyle(bsSizeable);
    Pump();
    EXPECT_EQ(GetWindowLong(form->Handle(), GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(SuiFormTest, TheMenuBarFollowsTheMainMenu)
{
    auto* menu = New<TsuiMainMenu>(form);
    // Manual hot keys keep the captions exactly as written, so "&File" can be compared as it
    // stands.
    menu->SetAutoHotkeys(maManual);
    auto item = [this, menu](const char* caption) {
        auto* i = New<TMenuItem>(form);
        i->SetCaption(caption);
        menu->Items()->Add(i);
        return i;
    };
    TMenuItem* file = item("&File");
    item("&Help");
    frame->SetMenu(menu);
    form->Show();
    Pump();
    ASSERT_NE(frame->MenuBar(), nullptr);
    EXPECT_EQ(menu->Frame(), frame);
    ASSERT_EQ(frame->MenuBar()->ButtonCount(), 2);
    EXPECT_EQ(frame->MenuBar()->Buttons(0)->Caption(), "&File");
    EXPECT_EQ(frame->MenuBar()->Buttons(0)->MenuItem(), file);
    // Grouped buttons let only one menu on the bar be down at a time.
    EXPECT_TRUE(frame->MenuBar()->Buttons(0)->Grouped());
    EXPECT_EQ(frame->MenuBar()->Color(), frame->MenuBarColor());
    EXPECT_LT(frame->TitleBar()->Top(), frame->MenuBar()->Top()) << "the title bar stays above";

    // Changing an item's caption or enabled state updates the bar's button with no call from the
    // test.
    file->SetCaption("&Data");
    file->SetEnabled(false);
    EXPECT_EQ(frame->MenuBar()->Buttons(0)->Caption(), "&Data") << "refreshed after the change";
    EXPECT_FALSE(frame->MenuBar()->Buttons(0)->Enabled());

    item("&Tools");
    // Adding an item does not refresh the bar by itself here; MenuAdded rebuilds it with the third
    // button.
    menu->MenuAdded();
    EXPECT_EQ(frame->MenuBar()->ButtonCount(), 3);

    // Clearing the menu removes the bar and unlinks the menu from the frame in both directions.
    frame->SetMenu(nullptr);
    EXPECT_EQ(frame->MenuBar(), nullptr);
    EXPECT_EQ(menu->Frame(), nullptr);
}

namespace {

// What the MDI client window of the main form is sent.
std::vector<UINT>* gClientLog = nullptr;
// The client window's previous procedure, which every message is passed on to.
WNDPROC gClientProc = nullptr;

LRESULT RecordingClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only messages in the MDI range from WM_MDICREATE to WM_MDIREFRESHMENU are logged, and only
    // while a test has set the log.
    if (gClientLog != nullptr && msg >= WM_MDICREATE && msg <= WM_MDIREFRESHMENU)
        gClientLog->push_back(msg);
    return CallWindowProcA(gClientProc, hwnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(SuiFormTest, AnMdiChildHidesItsTitleBarWhenMaximisedAndTellsTheClient)
{
    TForm* main = nullptr;
    Application->CreateForm(&main);
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(0, 0, 600, 450);
    main->Show();
    Pump();
    ASSERT_NE(main->ClientHandle(), nullptr);
    std::vector<UINT> log;
    gClientLog = &log;
    // Subclassing the main form's client window returns the old procedure, which is kept so
    // messages reach it and it can be put back later.
    gClientProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(main->ClientHandle(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingClientProc)));

    TForm* child = New<TForm>(Application);
    child->SetFormStyle(fsMDIChild);
    // A single border is set before the frame is made; the hit test further down relies on this.
    child->SetBorderStyle(bsSingle);
    child->SetBounds(10, 10, 250, 180);
    TsuiForm* childFrame = MakeFrame(child);
    child->Show();
    Pump();
    EXPECT_EQ(childFrame->MenuBar(), nullptr);
    childFrame->SetMenu(New<TsuiMainMenu>(child));
    // An MDI child's menu is left to the main form, so assigning one creates no bar.
    EXPECT_EQ(childFrame->MenuBar(), nullptr) << "an MDI child shows no menu bar of its own";

    // Activation: another child's makes the title bar dim; the frame's own
    // lights it up and tells the client to refresh its menu.
    TForm* other = New<TForm>(Application);
    other->SetFormStyle(fsMDIChild);
    other->SetBounds(30, 30, 200, 150);
    other->Show();
    Pump();
    // The child is activated first so that switching to the other child is a real change of
    // activation; the log is then cleared so only the switches count.
    SendMessageA(main->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    log.clear();
    SendMessageA(main->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(other->Handle()), 0);
    EXPECT_FALSE(childFrame->TitleBar()->FormActive());
    SendMessageA(main->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    EXPECT_TRUE(childFrame->TitleBar()->FormActive());
    EXPECT_NE(std::find(log.begin(), log.end(), WM_MDIREFRESHMENU), log.end());
    delete other;

    // Maximised: no title bar, and the client is told.
    log.clear();
    child->SetWindowState(wsMaximized);
    Pump();
    EXPECT_FALSE(childFrame->TitleBar()->Visible());
    // The frame's own TitleBarVisible reads false as well, not only the title bar control.
    EXPECT_TRUE(childFrame->TitleBarVisible() == false);
    EXPECT_NE(std::find(log.begin(), log.end(), WM_MDIMAXIMIZE), log.end());
    // Restored: the title bar is back and the client is told.
    log.clear();
    child->SetWindowState(wsNormal);
    Pump();
    EXPECT_TRUE(childFrame->TitleBar()->Visible());
    EXPECT_NE(std::find(log.begin(), log.end(), WM_MDIRESTORE), log.end());

    // A child that had a single border is never resized from its edges.
    child->SetBorderStyle(bsSizeable);
    Pump();
    RECT r{};
    GetWindowRect(child->Handle(), &r);
    // WM_NCHITTEST takes screen coordinates: one pixel inside the right edge, at half height.
    const LPARAM rightEdge = MAKELPARAM(r.right - 1, (r.top + r.bottom) / 2);
    EXPECT_EQ(SendMessageA(child->Handle(), WM_NCHITTEST, 0, rightEdge), HTBORDER);

    // The last child going refreshes the menu.
    log.clear();
    // This is the last child, as the other was deleted above, so its going must send
    // WM_MDIREFRESHMENU to the client.
    delete child;
    EXPECT_NE(std::find(log.begin(), log.end(), WM_MDIREFRESHMENU), log.end());
    // The old procedure is put back and the log pointer cleared before the local log goes out of
    // scope, so no later message writes into it.
    SetWindowLongPtr(main->ClientHandle(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(gClientProc));
    gClientLog = nullptr;
}

TEST_F(SuiFormTest, AltSpaceOpensOneWindowMenuThatOfTheActiveForm)
{
    TForm* other = MakeForm();
    TsuiForm* otherFrame = MakeFrame(other);
    std::vector<std::string> opened;
    // Each frame's system menu logs its own name when it pops up, so the log shows which window
    // menu opened.
    frame->TitleBar()->SystemMenu()->SetOnPopup(
        TNotifyEvent::FromFunction([&opened](TObject*) { opened.push_back("first"); }));
    otherFrame->TitleBar()->SystemMenu()->SetOnPopup(
        TNotifyEvent::FromFunction([&opened](TObject*) { opened.push_back("second"); }));
    form->Show();
    other->Show();
    Pump();
    ASSERT_EQ(Screen->ActiveForm(), other);
    Key(VK_MENU, false);
    Key(VK_SPACE, false);
    Key(VK_SPACE, true);
    Key(VK_MENU, true);
    // Escape closes the opened window menu so the loop below does not stay inside it.
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    // Through the application's loop, where the frames listen.
    Application->ProcessMessages();
    EXPECT_EQ(opened, std::vector<std::string>{"second"});
}

TEST_F(SuiFormTest, AssigningTheSameFileThemeAppliesTheStyleAgain)
{
    UsePicturePack();
    // The border colour set by hand is overwritten when the same theme is assigned again, because
    // the assignment applies the style once more.
    frame->SetBorderColor(0x000000FF);
    frame->SetFileTheme(theme);
    EXPECT_EQ(frame->BorderColor(), theme->GetColor(SUI_THEME::FormBorderColor));
    // A theme that goes takes the frame back to DeepBlue.
    delete theme;
    EXPECT_EQ(frame->FileTheme(), nullptr);
    EXPECT_EQ(frame->UIStyle(), DeepBlue);
    EXPECT_EQ(frame->LeftBorderPicture(), nullptr);
    EXPECT_EQ(frame->Color(), 0x00E8E8E8);
}

TEST_F(SuiFormTest, TheMenuBarsDropDownTakesTheMenusHotKeySetting)
{
    auto* menu = New<TsuiMainMenu>(form);
    auto* file = New<TMenuItem>(form);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* open = New<TMenuItem>(form);
    open->SetCaption("Open");
    file->Add(open);
    frame->SetMenu(menu);
    form->Show();
    Pump();
    // DropAndEscape opens the File button's menu and closes it, and the items are lent to the
    // pop-up during that time.
    auto drop = [this] { DropAndEscape(frame->MenuBar()->Buttons(0)); };
    menu->SetAutoHotkeys(maManual);
    drop();
    EXPECT_EQ(open->Caption(), "Open") << "manual: the caption stays";
    menu->SetAutoHotkeys(maAutomatic);
    drop();
    // With automatic hot keys a "&" is added to "Open"; with manual ones the caption is left
    // unchanged.
    EXPECT_EQ(open->Caption(), "&Open") << "automatic, as the menu says, not manual as the bar's pop-up starts";
    EXPECT_EQ(open->Parent(), file) << "the item went back to its menu";
}

TEST_F(SuiFormTest, ATitleBarThatCannotPaintLeavesTheTopStripAlone)
{
    form->Show();
    Pump();
    // With section 2 deleted the title bar can no longer paint, so PaintFormBorder must skip the
    // top strip.
    frame->TitleBar()->Sections()->Delete(2);
    EXPECT_FALSE(frame->TitleBar()->CanPaint());
    // A known colour where the strip would go, kept by the border painting.
    HDC dc = GetWindowDC(form->Handle());
    // A pixel is set inside the top strip beforehand, so any painting there would change it.
    SetPixel(dc, 50, 1, 0x000000FF);
    ReleaseDC(form->Handle(), dc);
    frame->PaintFormBorder();
    EXPECT_EQ(WindowPixel(50, 1), 0x000000FF);
    frame->TitleBar()->Sections()->Clear();
    frame->TitleBar()->SetAutoSize(true);
    // With every section cleared, turning auto size on is refused.
    EXPECT_FALSE(frame->TitleBar()->AutoSize()) << "no sections: auto size stays off";
}

TEST_F(SuiFormTest, MacOSAndProteinTileTheirBackgroundPictures)
{
    form->Show();
    Pump();
    for (auto [style, resource] :
         {std::pair{MacOS, "MACOS_FORM_BACKGROUND"}, std::pair{Protein, "PROTEIN_FORM_BACKGROUND"}}) {
        SCOPED_TRACE(resource);
        frame->SetUIStyle(style);
        TBitmap tile;
        // The background is loaded from the same resource the style uses, to work out the expected
        // pixels.
        tile.LoadFromResourceName(HInstance, resource);
        // Tiled from the frame's origin, below its title bar.
        for (int x : {40, 41, 42})
            EXPECT_EQ(PixelOf(frame, x, 120), tile.Canvas()->Pixels(x % tile.Width(), 120 % tile.Height()));
    }
}

TEST_F(SuiFormTest, TitleBarButtonsAddedWhileTheFormIsShownJoinWhole)
{
    form->Show();
    Pump();
    TsuiTitleBarButtons* buttons = frame->TitleBarButtons();
    ASSERT_NE(buttons, nullptr);
    // The first added button is made a help button; the second keeps the default type, suiCustom.
    buttons->Add()->SetButtonType(suiHelp);
    EXPECT_EQ(buttons->Add()->ButtonType(), suiCustom);
    Pump();
    // The frame starts with 4 buttons, so the two additions are items 4 and 5.
    ASSERT_EQ(buttons->Count(), 6);
    EXPECT_EQ(buttons->Items(4)->ButtonType(), suiHelp);
    EXPECT_EQ(buttons->Items(5)->ButtonType(), suiCustom);
    // The frame's collection and the title bar's are the same object, so changes through either
    // show in both.
    EXPECT_EQ(frame->TitleBar()->Buttons(), buttons);
}

namespace {

// A skinned main menu as the program's: captions without "&" (the hot keys
// come automatically), owner-drawn items, a separator and a shortcut.
class SuiFormMenuKeysTest : public SuiFormTest {
protected:
    // The menu has File, Tools and Help; Tools holds four items including a separator. The form is
    // shown last, so the bar is built from the finished menu.
    void SetUp() override
    {
        SuiFormTest::SetUp();
        menu = New<TsuiMainMenu>(form);
        TMenuItem* file = Item(menu->Items(), "File1", "File");
        Item(file, "Exit1", "Exit")->SetShortCut(ShortCut('Q', TShiftState{ssCtrl}));
        TMenuItem* tools = Item(menu->Items(), "Tools1", "Tools");
        Item(tools, "UserPreferences1", "User Preferences");
        Item(tools, "SystemSettings1", "System Settings");
        Item(tools, "N1", "-");
        Item(tools, "UserManager1", "User Manager");
        TMenuItem* help = Item(menu->Items(), "Help1", "Help");
        Item(help, "About1", "About");
        frame->SetMenu(menu);
        form->Show();
        Pump();
    }

    // Each item logs its own Name when clicked, so the cases compare the names in the order they
    // were chosen.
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

    // Each key is pressed and released before the next one.
    static void Keys(const std::vector<BYTE>& keys)
    {
        for (BYTE k : keys) {
            Key(k, false);
            Key(k, true);
        }
    }
    // Alt is held while the letter is pressed and released, then let go.
    static void AltAnd(BYTE letter)
    {
        Key(VK_MENU, false);
        Keys({letter});
        Key(VK_MENU, true);
    }

    TsuiMainMenu* menu = nullptr;
    std::vector<std::string> clicked;
};

}  // namespace

TEST_F(SuiFormMenuKeysTest, TheFramesMenuBarIsWalkedByKeys)
{
    ASSERT_NE(frame->MenuBar(), nullptr);
    // Automatic hot keys gave Tools its T, although the captions carry no "&".
    EXPECT_EQ(frame->MenuBar()->Buttons(1)->Caption(), "&Tools") << "the hot key automatic hot keys give";
    struct TCase {
        const char* name;
        std::function<void()> input;
        std::vector<std::string> chosen;
    };
    const TCase cases[] = {
        {"Alt selects the bar; Right and Down open Tools with its first item selected",
         [] {
             // Alt selects File; Right moves to Tools; Down opens it with User Preferences
             // selected; Return chooses it.
             Keys({VK_MENU});
             Keys({VK_RIGHT, VK_DOWN, VK_RETURN});
         },
         {"UserPreferences1"}},
        {"F10 selects the bar; Left wraps round to Help",
         [] {
             // F10 selects File, Left wraps round to Help, the first Return opens it with About
             // selected, and the second chooses About.
             Keys({VK_F10, VK_LEFT, VK_RETURN, VK_RETURN});
         },
         {"About1"}},
        {"Alt+T opens Tools; Down skips the separator",
         [] {
             AltAnd('T');
             // Alt+T opens Tools on User Preferences; the first Down moves to System Settings, and
             // the second skips N1 and lands on User Manager.
             Keys({VK_DOWN, VK_DOWN, VK_RETURN});
         },
         {"UserManager1"}},
        {"the underlined letter of an owner-drawn item chooses it",
         [] {
             AltAnd('T');
             Keys({'M'});
         },
         {"UserManager1"}},
        {"Left from Help opens Tools",
         [] {
             AltAnd('H');
             Keys({VK_LEFT, VK_RETURN});
         },
         {"UserPreferences1"}},
        {"Escape goes back to the bar, a second leaves it; shortcuts still work",
         [] {
             // The first Escape closes Tools and keeps the bar selected; the second leaves the
             // bar, so Ctrl+Q then works as a shortcut.
             AltAnd('T');
             Keys({VK_ESCAPE, VK_ESCAPE});
             Key(VK_CONTROL, false);
             Keys({'Q'});
             Key(VK_CONTROL, true);
         },
         {"File1", "Exit1"}},  // a shortcut clicks the items on its way first
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        c.input();
        Pump();
        EXPECT_EQ(clicked, c.chosen);
        // No case may leave the mouse captured by the bar or a pop-up.
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // Tools still has its four items after every case, so the items lent to pop-ups were all given
    // back.
    EXPECT_EQ(menu->Items()->Items(1)->Count(), 4) << "the lent items went back";
}

TEST_F(SuiFormMenuKeysTest, TheSelectedMenuOnTheBarTakesTheSelectedLook)
{
    TToolButton* tools = frame->MenuBar()->Buttons(1);
    const TColor selected = SUIThemeColor(nullptr, menu->UIStyle(), SUI_THEME::MenuSelectedBackgroundColor);
    std::vector<TColor> seen;
    auto& display = dynamic_cast<THeadlessDisplay&>(CurrentDisplay());
    // The handler runs while the key loop is idle: the first time it samples Tools with File
    // selected and presses Right; the second time it samples with Tools selected and presses
    // Escape; after that it returns false.
    display.SetIdleHandler([&] {
        if (seen.size() >= 2)
            return false;
        seen.push_back(PixelOf(frame->MenuBar(), tools->Left() + 3, tools->Top() + 3));
        Keys({seen.size() == 1 ? VK_RIGHT : VK_ESCAPE});
        return true;
    });
    Keys({VK_F10});
    Pump();
    // The handler is removed before the test ends, since it holds references to locals of this
    // test.
    display.SetIdleHandler(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], selected) << "File is selected first";
    EXPECT_EQ(seen[1], selected);
    // After the Escape the bar is left, so Tools loses the selected colour.
    EXPECT_NE(PixelOf(frame->MenuBar(), tools->Left() + 3, tools->Top() + 3), selected) << "the bar left";
}
