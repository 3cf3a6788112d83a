// The title bar: sections and button pictures per theme, button placement
// and the hot button, caption shortening, moving, double clicks, the
// buttons' actions, the window menu and the refused second control box or
// client section.
#include <gtest/gtest.h>

#include "platform/gdi/Font.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"
#include "skin/SUITitleBar.h"
#include "skin/Suipublic.h"
#include "tests/skin/SkinTest.h"

#include <utility>
#include <vector>

namespace {

// A form whose window messages are recorded, with a title bar straight on it.
class SuiTitleBarTest : public SkinControlTest {
protected:
    // The form is 300 x 200 at (50, 40). Its window procedure is wrapped before the bar is added,
    // so every message reaching the form passes through the recorder.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(50, 40, 300, 200);
        // The previous window procedure is kept so the wrapper can forward every message it does
        // not drop.
        saved = form->WindowProc();
        form->SetWindowProc(TWndMethod::FromFunction([this](TMessage& message) {
            // Only non-client button presses and system commands are recorded; tests look them up
            // with Recorded.
            if (message.Msg == WM_NCLBUTTONDOWN || message.Msg == WM_SYSCOMMAND)
                recorded.emplace_back(message.Msg, message.WParam);
            // A caption press would start the platform's move loop. It is recorded, then dropped
            // instead of forwarded.
            if (message.Msg == WM_NCLBUTTONDOWN && message.WParam == HTCAPTION)
                return;  // no move loop in the tests
            saved(message);
        }));
        // The form owns the bar, so the bar is freed with the form.
        bar = New<TsuiTitleBar>(form);
        bar->SetParent(form);
        form->Show();
        // Pump processes the pending messages, so the shown form has painted before any pixel is
        // read.
        Pump();
    }

    // Pixels of the title bar's picture of button `index` as drawn now.
    bool ShowsFrame(int index, int frame)
    {
        // This compares one pixel, the centre of the chosen frame of the current style's 18-frame
        // strip, with the bar's pixel at the same offset inside the button's laid-out rectangle.
        // The check rests on the frames differing at that centre pixel.
        TBitmap expected;
        GetInsideThemeBitmap(bar->UIStyle(), SUI_THEME::TitleBarButtonImage, &expected, 18, frame);
        // Layout at the bar's current width gives the same rectangles that painting uses.
        const RECT r = bar->Layout(bar->Width()).buttons[static_cast<size_t>(index)];
        const int x = expected.Width() / 2;
        const int y = expected.Height() / 2;
        return PixelOf(bar, r.left + x, r.top + y) == expected.Canvas()->Pixels(x, y);
    }

    // Returns true if any recorded entry matches both the message and its WParam; order and count
    // do not matter.
    bool Recorded(UINT message, WPARAM wParam) const
    {
        for (const auto& [m, w] : recorded)
            if (m == message && w == wParam)
                return true;
        return false;
    }

    TForm* form = nullptr;
    TsuiTitleBar* bar = nullptr;
    TWndMethod saved;
    // The main form's previous window procedure, forwarded by the wrapper that the minimise test
    // installs.
    TWndMethod savedMain;
    // Pairs of message and WParam appended by the wrappers; tests clear the list between steps.
    std::vector<std::pair<UINT, WPARAM>> recorded;
};

// The expected title-bar measures for one style: the widths of the left and right section
// pictures, bar height, button size, the form's minimum width, the round corner and the font
// colour.
struct TThemeCase {
    TsuiUIStyle style;
    int leftWidth;
    int rightWidth;
    int height;
    int buttonSize;
    int minWidth;
    int roundCorner;
    TColor fontColor;
};

}  // namespace

// For each style the bar builds left, right and client sections, sizes itself and sets the form's
// minimum width and round corner from the theme. It creates four buttons in the order control box,
// close, maximise, minimise, each drawn with a fixed frame of the strip.
TEST_F(SuiTitleBarTest, EachThemeGivesThreeSectionsAndTheButtonFrames)
{
    // The widths match elements 10 and 12 in the size table, and the height matches element 10's
    // height. The button size is element 5's strip height: for DeepBlue 342 / 18 = 19.
    const TThemeCase cases[] = {
        {MacOS, 48, 48, 23, 17, 130, 0, 0x00000000},        {WinXP, 35, 35, 29, 21, 150, 13, 0x00FFFFFF},
        {DeepBlue, 97, 97, 32, 19, 130, 0, 0x00FFFFFF},     {Protein, 441, 1, 23, 19, 130, 0, 0x00FFFFFF},
        {BlueGlass, 162, 101, 33, 19, 270, 11, 0x00FFFFFF},
    };
    for (const TThemeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        // The counts stay at 3 and 4 over all five styles, so setting a style replaces the
        // sections and buttons instead of adding more.
        bar->SetUIStyle(c.style);
        ASSERT_EQ(bar->Sections()->Count(), 3);
        EXPECT_TRUE(bar->CanPaint());
        EXPECT_EQ(bar->Sections()->Items(0)->Width(), c.leftWidth);
        EXPECT_EQ(bar->Sections()->Items(1)->Width(), c.rightWidth);
        EXPECT_EQ(bar->Sections()->Items(1)->Align(), suiRight);
        EXPECT_EQ(bar->Sections()->Items(2)->Align(), suiClient);
        EXPECT_TRUE(bar->Sections()->Items(2)->Stretch());
        EXPECT_EQ(bar->Height(), c.height) << "auto size: the left picture's height outside a frame";
        EXPECT_EQ(bar->ButtonHeight(), c.buttonSize);
        EXPECT_EQ(bar->ButtonTop(), GetInsideThemeInt(c.style, SUI_THEME::TitleBarButtonTopInt));
        EXPECT_EQ(bar->LeftBtnXOffset(), GetInsideThemeInt(c.style, SUI_THEME::TitleBarButtonLeftOffsetInt));
        EXPECT_EQ(bar->RightBtnXOffset(), GetInsideThemeInt(c.style, SUI_THEME::TitleBarButtonRightOffsetInt));
        EXPECT_EQ(bar->RoundCorner(), c.roundCorner);
        EXPECT_EQ(bar->RoundCornerBottom(), 0);
        // The minimum width comes from the style's element 13, for example 270 for BlueGlass.
        EXPECT_EQ(form->Constraints()->MinWidth(), c.minWidth);
        EXPECT_EQ(bar->Font()->Color(), c.fontColor);
        ASSERT_EQ(bar->Buttons()->Count(), 4);
        EXPECT_EQ(bar->Buttons()->Items(0)->ButtonType(), suiControlBox);
        EXPECT_EQ(bar->Buttons()->Items(1)->ButtonType(), suiClose);
        EXPECT_EQ(bar->Buttons()->Items(2)->ButtonType(), suiMax);
        EXPECT_EQ(bar->Buttons()->Items(3)->ButtonType(), suiMin);
        EXPECT_EQ(bar->Buttons()->Items(1)->PicNormal()->Height(), c.buttonSize);
        EXPECT_EQ(bar->Buttons()->Items(1)->Transparent(),
                  GetInsideThemeBool(c.style, SUI_THEME::TitleBarButtonTransparentBool));
        // The buttons are on screen only once the pending paint has been processed.
        Pump();
        EXPECT_TRUE(ShowsFrame(1, 16)) << "close: frame 16";
        EXPECT_TRUE(ShowsFrame(2, 7)) << "maximise: frame 7";
        EXPECT_TRUE(ShowsFrame(3, 13)) << "minimise: frame 13";
        EXPECT_TRUE(ShowsFrame(0, 1)) << "control box: frame 1";
    }
    // A maximised form shows the restore pictures.
    bar->SetUIStyle(DeepBlue);
    form->SetWindowState(wsMaximized);
    // ProcessMaxBtn is called after the state change and before pumping; the maximise button then
    // shows frame 10 instead of frame 7.
    bar->ProcessMaxBtn();
    Pump();
    EXPECT_TRUE(ShowsFrame(2, 10));
}

// Buttons are placed right to left from the bar's right edge, with the control box at the left.
// The caption runs between the control box and the leftmost right-hand button. The hot button is
// the one under the cursor, or -1 if there is none, and it is drawn with its hot frame.
TEST_F(SuiTitleBarTest, ButtonsLineUpFromTheRightAndTheOneUnderTheCursorIsHot)
{
    bar->SetUIStyle(DeepBlue);  // 19 x 19 buttons, offsets 0, top 2
    const TsuiTitleBar::TLayout layout = bar->Layout(300);
    // Right edge 300 + 1 + 0 + (0 - 1); each button 19 + 1 further left.
    EXPECT_EQ(layout.buttons[1].left, 280);
    EXPECT_EQ(layout.buttons[1].top, 2);
    EXPECT_EQ(layout.buttons[1].right, 299);
    EXPECT_EQ(layout.buttons[2].left, 260);
    EXPECT_EQ(layout.buttons[3].left, 240);
    // The control box at LeftBtnXOffset - (0 - 1), one row higher.
    EXPECT_EQ(layout.buttons[0].left, 1);
    EXPECT_EQ(layout.buttons[0].top, 1);
    // captionLeft 25 lies past the control box's right edge at 1 + 19 = 20. captionRight is the
    // minimise button's left edge, 240.
    EXPECT_EQ(layout.captionLeft, 25);
    EXPECT_EQ(layout.captionRight, 240);

    bar->SetButtonInterval(3);
    EXPECT_EQ(bar->Layout(300).buttons[2].left, 254);
    bar->SetButtonInterval(0);
    bar->Buttons()->Items(2)->SetVisible(false);
    EXPECT_EQ(bar->Layout(300).buttons[3].left, 260) << "a hidden button leaves no gap";
    // The button is made visible again so the hot-button checks below see all four buttons.
    bar->Buttons()->Items(2)->SetVisible(true);

    // x = 285 lies inside the close button's span of 280 to 299; x = 150 lies on the caption.
    MouseMove(bar, 285, 10);
    EXPECT_EQ(bar->HotButton(), 1);
    EXPECT_TRUE(ShowsFrame(1, 17)) << "mouse over the close button";
    MouseMove(bar, 150, 10);
    EXPECT_EQ(bar->HotButton(), -1);
    EXPECT_TRUE(ShowsFrame(1, 16));
}

// The caption is kept whole if it fits. Otherwise characters are cut and "..." is appended, or
// "..." is given alone when not one character fits. With 6-pixel cells, "Hello World" is 11 x 6 =
// 66 and fits. At 40, the dots take 18, which leaves 22, room for three whole characters: "Hel".
TEST_F(SuiTitleBarTest, ACaptionThatDoesNotFitEndsInDotsAndNeverReachesTheButtons)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetName(TestFontFaceName);
    canvas->Font()->SetHeight(-13);  // 6-pixel cells
    EXPECT_EQ(TsuiTitleBar::FitCaption(canvas, "Hello World", 66), "Hello World");
    EXPECT_EQ(TsuiTitleBar::FitCaption(canvas, "Hello World", 40), "Hel...");
    EXPECT_EQ(TsuiTitleBar::FitCaption(canvas, "Hello World", 18), "...");
    EXPECT_EQ(TsuiTitleBar::FitCaption(canvas, "Hello World", 10), "...") << "no character left: dots alone";
    EXPECT_EQ(TsuiTitleBar::FitCaption(canvas, "", 0), "");

    // Drawn: the text stops at the minimise button, even on a form too
    // narrow for "...".
    bar->SetUIStyle(DeepBlue);
    // The test font gives the fixed-width cells that the pixel scan depends on.
    bar->Font()->SetName(TestFontFaceName);
    bar->Font()->SetColor(0x0000FF00);
    // Sixty wide characters are far too long for either width, so the caption is always cut.
    bar->SetCaption(AnsiString(std::string(60, 'W')));
    // A minimum width of zero lets the form shrink to 80, below the theme's minimum.
    form->Constraints()->SetMinWidth(0);
    for (int width : {300, 80}) {
        SCOPED_TRACE(width);
        form->SetWidth(width);
        const TsuiTitleBar::TLayout layout = bar->Layout(bar->Width());
        Pump();
        // The scan finds the rightmost column that Paint marks with 'g' in any row, and takes it
        // as the caption text's right end.
        const std::vector<std::string> rows = Paint(bar);
        int rightmost = -1;
        for (const std::string& row : rows)
            for (int x = 0; x < static_cast<int>(row.size()); ++x)
                if (row[static_cast<size_t>(x)] == 'g')
                    rightmost = std::max(rightmost, x);
        // When the layout leaves no caption room at all, nothing may be drawn, not even dots.
        if (layout.captionRight > layout.captionLeft)
            EXPECT_LT(rightmost, layout.captionRight);
        else
            EXPECT_EQ(rightmost, -1) << "no room at all: no text";
    }
}

// A press on the caption hands the form a non-client caption press, which is the move. A press on
// a button captures the mouse for that button instead. A maximised form is not moved.
TEST_F(SuiTitleBarTest, APressOnEmptyAreaMovesTheWindowButNotOnAButtonOrWhenMaximised)
{
    bar->SetUIStyle(DeepBlue);
    MouseDown(bar, 150, 10);
    MouseUp(bar, 150, 10);
    EXPECT_TRUE(Recorded(WM_NCLBUTTONDOWN, HTCAPTION));
    EXPECT_FALSE(bar->IsMouseDown());

    recorded.clear();
    bar->Buttons()->Items(1)->SetVisible(false);  // keep the form open
    MouseDown(bar, 285, 10);                      // on the maximise button, now at the right
    EXPECT_FALSE(Recorded(WM_NCLBUTTONDOWN, HTCAPTION));
    EXPECT_TRUE(bar->IsMouseDown());
    MouseUp(bar, 285, 10);
    EXPECT_EQ(form->WindowState(), wsMaximized) << "the release clicked it";

    recorded.clear();
    MouseDown(bar, 150, 10);
    MouseUp(bar, 150, 10);
    EXPECT_FALSE(Recorded(WM_NCLBUTTONDOWN, HTCAPTION)) << "a maximised form does not move";
}

// Two press-and-release pairs at one point make a double click. On the caption it toggles between
// maximised and normal; on the control box it closes the form.
TEST_F(SuiTitleBarTest, DoubleClicksMaximiseRestoreAndClose)
{
    bar->SetUIStyle(DeepBlue);
    const RECT area = GetWorkAreaRect();
    auto doubleClick = [this](int x, int y) {
        MouseDown(bar, x, y);
        MouseUp(bar, x, y);
        MouseDown(bar, x, y);
        MouseUp(bar, x, y);
    };
    doubleClick(150, 10);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    // Outside a frame the form lies on the work area widened by 2 (down to its last row at the bottom).
    EXPECT_EQ(form->Left(), area.left - 2);
    EXPECT_EQ(form->Top(), area.top - 2);
    // Left and top move out by 2, and the width gains 4, 2 for each side. The height gains only 2,
    // so the bottom edge stays at the work area's bottom.
    EXPECT_EQ(form->Width(), area.right - area.left + 4);
    EXPECT_EQ(form->Height(), area.bottom - area.top + 2);
    doubleClick(150, 10);
    EXPECT_EQ(form->WindowState(), wsNormal);
    // (5, 5) lies on the control box, which is laid out from (1, 1) with a size of 19.
    doubleClick(5, 5);
    EXPECT_FALSE(form->Visible()) << "a double click on the control box closes the form";
}

// For a form that is not the main form, the minimise button minimises it directly. For the main
// form it sends SC_MINIMIZE, which a second wrapper records.
TEST_F(SuiTitleBarTest, MinimiseActsOnTheApplicationForTheMainFormOnly)
{
    bar->SetUIStyle(DeepBlue);
    bar->Buttons()->Items(3)->DoClick();
    EXPECT_EQ(form->WindowState(), wsMinimized) << "not the main form";
    EXPECT_FALSE(Recorded(WM_SYSCOMMAND, SC_MINIMIZE));

    TForm* mainForm = nullptr;
    // CreateForm makes this form the application's main form while none exists yet.
    Application->CreateForm(&mainForm);
    auto* mainBar = New<TsuiTitleBar>(mainForm);
    mainBar->SetParent(mainForm);
    // The main form's own procedure is wrapped the same way, and savedMain forwards to it.
    savedMain = mainForm->WindowProc();
    mainForm->SetWindowProc(TWndMethod::FromFunction([this](TMessage& message) {
        if (message.Msg == WM_SYSCOMMAND)
            recorded.emplace_back(message.Msg, message.WParam);
        savedMain(message);
    }));
    mainBar->Buttons()->Items(3)->DoClick();
    EXPECT_TRUE(Recorded(WM_SYSCOMMAND, SC_MINIMIZE));
}

// The window menu has four items in a fixed order. On popup, Minimize and Close are enabled only
// when a shown button of that type exists. With minimise hidden and close turned into a help
// button, only Maximize/Restore stays enabled.
TEST_F(SuiTitleBarTest, TheWindowMenuEnablesOnlyTheItemsOfPresentButtons)
{
    bar->SetUIStyle(DeepBlue);
    TsuiTitleBarPopupMenu* menu = bar->SystemMenu();
    ASSERT_EQ(menu->Items()->Count(), 4);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Mi&nimize");
    EXPECT_EQ(menu->Items()->Items(1)->Caption(), "Ma&ximize/Restore");
    EXPECT_EQ(menu->Items()->Items(2)->Caption(), "-");
    EXPECT_EQ(menu->Items()->Items(3)->Caption(), "&Close");
    bar->Buttons()->Items(3)->SetVisible(false);
    bar->Buttons()->Items(1)->SetButtonType(suiHelp);
    // Escape is sent before Popup so the popup can end without a choice. The enabled states set
    // during the popup remain afterwards.
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    menu->Popup(10, 10);
    EXPECT_FALSE(menu->MinimizeItem()->Enabled());
    EXPECT_TRUE(menu->MaximizeItem()->Enabled());
    EXPECT_FALSE(menu->CloseItem()->Enabled());

    // Maximize/Restore clicks the maximise button; Close closes the form.
    menu->MaximizeItem()->Click();
    EXPECT_EQ(form->WindowState(), wsMaximized);
    // The popup disabled Close, so it is enabled here by hand to test its action.
    menu->CloseItem()->SetEnabled(true);
    menu->CloseItem()->Click();
    EXPECT_FALSE(form->Visible());
}

// The caption's buttons follow the form's border and border icons, as the
// platform's caption does: a dialog border has neither minimise nor
// maximise, a missing border icon takes its button away, and without the
// system menu there are none. A button not shown is not drawn, leaves no
// gap, and no double click or window-menu item reaches it.
TEST_F(SuiTitleBarTest, TheButtonsFollowTheFormsBorderAndBorderIcons)
{
    // DeepBlue gives 19-pixel buttons, so the layout at width 300 matches the one checked in the
    // placement test.
    bar->SetUIStyle(DeepBlue);
    struct TCase {
        const char* name;
        TFormBorderStyle border;
        TBorderIcons icons;
        bool box, close, max, min;  // buttons 0 to 3
    };
    const TCase cases[] = {
        {"sizeable", bsSizeable, {biSystemMenu, biMinimize, biMaximize}, true, true, true, true},
        {"single", bsSingle, {biSystemMenu, biMinimize, biMaximize}, true, true, true, true},
        {"dialog", bsDialog, {biSystemMenu, biMinimize, biMaximize}, true, true, false, false},
        {"tool window", bsToolWindow, {biSystemMenu, biMinimize, biMaximize}, true, true, false, false},
        {"no maximise icon", bsSizeable, {biSystemMenu, biMinimize}, true, true, false, true},
        {"no minimise icon", bsSizeable, {biSystemMenu, biMaximize}, true, true, true, false},
        {"no system menu", bsSizeable, {biMinimize, biMaximize}, false, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        form->SetBorderStyle(c.border);
        form->SetBorderIcons(c.icons);
        const bool wanted[4] = {c.box, c.close, c.max, c.min};
        const TsuiTitleBar::TLayout layout = bar->Layout(300);
        // right is the left edge of the last shown button, starting at the bar width. Each shown
        // button must end one pixel before it, as the close button ends at 299 for a width of 300.
        int right = 300;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bar->Buttons()->Items(i)->Shown(), wanted[i]) << i;
            const RECT& r = layout.buttons[static_cast<size_t>(i)];
            EXPECT_EQ(r.right > r.left, wanted[i]) << i;
            // The control box, button 0, sits at the left and is left out of the gap check.
            if (i > 0 && wanted[i]) {
                EXPECT_EQ(r.right, right - 1) << "no gap before button " << i;
                right = r.left;
            }
        }
    }

    // A dialog: a double click on its caption and the window menu do not
    // maximise it.
    form->SetBorderStyle(bsDialog);
    form->SetBorderIcons({biSystemMenu, biMinimize, biMaximize});
    Pump();
    MouseDown(bar, 150, 10);
    MouseUp(bar, 150, 10);
    MouseDown(bar, 150, 10);
    MouseUp(bar, 150, 10);
    EXPECT_EQ(form->WindowState(), wsNormal);
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    bar->SystemMenu()->Popup(10, 10);
    EXPECT_FALSE(bar->SystemMenu()->MinimizeItem()->Enabled());
    EXPECT_FALSE(bar->SystemMenu()->MaximizeItem()->Enabled());
    EXPECT_TRUE(bar->SystemMenu()->CloseItem()->Enabled());
}

// A second control box and a second client section are both refused. The old value stays, and an
// error dialog is requested, which TScopedDialogs records.
TEST_F(SuiTitleBarTest, OnlyOneControlBoxAndOneClientSection)
{
    TScopedDialogs dialogs;
    // Button 0 is already the control box, so making button 1 one too is refused.
    bar->Buttons()->Items(1)->SetButtonType(suiControlBox);
    EXPECT_EQ(bar->Buttons()->Items(1)->ButtonType(), suiClose) << "left unchanged";
    // Section 2 is already the client section, so section 0 keeps its left alignment.
    bar->Sections()->Items(0)->SetAlign(suiClient);
    EXPECT_EQ(bar->Sections()->Items(0)->Align(), suiLeft);
    ASSERT_EQ(dialogs->Requests().size(), 2U);
    EXPECT_EQ(dialogs->Requests()[0].text, "Sorry, only one button's ButtonType property can be \"suiControlBox\"");
    EXPECT_EQ(dialogs->Requests()[0].type, mtError);
    EXPECT_EQ(dialogs->Requests()[1].text, "Sorry, only one section's Align property can be \"suiClient\"");
}

// Releasing the mouse over a help button calls OnHelpBtnClick with that button's index instead of
// closing the form.
TEST_F(SuiTitleBarTest, ReleasingOverAHelpOrCustomButtonTellsItsIndex)
{
    bar->SetUIStyle(DeepBlue);
    bar->Buttons()->Items(1)->SetButtonType(suiHelp);
    std::vector<int> help;
    bar->OnHelpBtnClick =
        TsuiTitleBarButtonClickEvent::FromFunction([&help](TObject*, int index) { help.push_back(index); });
    // The press and the release both fall at 285, where button 1, now a help button, lies.
    MouseDown(bar, 285, 10);
    MouseUp(bar, 285, 10);
    EXPECT_EQ(help, std::vector<int>{1});
    EXPECT_TRUE(form->Visible());
}

TEST_F(SuiTitleBarTest, AButtonAddedToAShownTitleBarIsLaidOutOnceWhole)
{
    // Adding repaints the shown title bar; the layout reads every button's
    // picture, the new one's only once it is built.
    ASSERT_TRUE(form->Showing());
    // Add appends a button of custom type at index 4.
    TsuiTitleBarButton* button = bar->Buttons()->Add();
    ASSERT_EQ(bar->Buttons()->Count(), 5);
    EXPECT_EQ(button->ButtonType(), suiCustom);
    TBitmap red;
    red.SetWidth(12);
    red.SetHeight(10);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(RECT{0, 0, 12, 10});
    // The 12 x 10 red picture becomes the new button's normal picture, and the layout takes its
    // width from it.
    button->PicNormal()->Assign(&red);
    Pump();
    const RECT r = bar->Layout(bar->Width()).buttons[4];
    EXPECT_EQ(r.right - r.left, 12);
    EXPECT_EQ(PixelOf(bar, r.left + 6, r.top + 5), clRed);
}
