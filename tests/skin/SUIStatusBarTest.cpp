// The skinned status bar: the theme's form background colour, its own grip
// on a sizeable form, none while maximised, and no sizing hit then.
#include <gtest/gtest.h>

#include "platform/classes/Color.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/SUIStatusBar.h"
#include "tests/skin/SkinTest.h"

namespace {

// A pack whose form background is green.
class SuiStatusBarTest : public SkinControlTest {
protected:
    // The pack is written before the theme loads it, and the bar gets its theme before its style
    // switches to FromThemeFile, so the style change picks up the pack's green form background
    // (0x0000FF00) as the bar's colour.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        pack.integers["FormBackgroundColor"] = 0x0000FF00;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 200, 120);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        bar = New<TsuiStatusBar>(form);
        bar->SetParent(form);
        bar->SetHeight(20);
        bar->SetFileTheme(theme);
        bar->SetUIStyle(FromThemeFile);
    }

    // The grip lines are expected in clInactiveCaption, turned into a plain RGB value by
    // ColorToRGB so it can be compared with pixels read back from a canvas.
    [[nodiscard]] TColor Grip() const { return static_cast<TColor>(ColorToRGB(clInactiveCaption)); }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TsuiStatusBar* bar = nullptr;
};

// Counts OnClick calls, so the maximised test can show that a click in the grip corner still
// reaches the bar.
struct TClickCount : TObject {
    int count = 0;
    void Clicked(TObject*) { ++count; }
};

// An owner-drawn panel painted red over its whole rectangle.
struct TRedPanels : TObject {
    // Fills the whole panel rectangle with red through the bar's own canvas, so any red pixel read
    // later belongs to the panel and not to the bar's background or grip.
    void Draw(TStatusBar* statusBar, TStatusPanel*, const RECT& rect)
    {
        statusBar->Canvas()->Brush()->SetColor(clRed);
        statusBar->Canvas()->FillRect(rect);
    }
};

}  // namespace

// The bar's colour follows the style: the pack's green under FromThemeFile, the built-in form
// background under WinXP, and whatever SetPanelColor gives, which also becomes Color.
TEST_F(SuiStatusBarTest, ThePanelColourIsTheThemesFormBackground)
{
    EXPECT_EQ(bar->PanelColor(), 0x0000FF00);
    EXPECT_EQ(bar->Color(), 0x0000FF00);
    bar->SetUIStyle(WinXP);
    EXPECT_EQ(bar->PanelColor(), GetInsideThemeColor(WinXP, SUI_THEME::FormBackgroundColor));
    bar->SetPanelColor(clRed);
    EXPECT_EQ(bar->Color(), clRed);

    bar->SetUIStyle(FromThemeFile);
    // Freeing the theme while the bar still uses it must clear the bar's FileTheme and drop it
    // back to DeepBlue; the fixture's pointer is cleared so nothing touches the freed theme.
    delete theme;
    theme = nullptr;
    EXPECT_EQ(bar->FileTheme(), nullptr);
    EXPECT_EQ(bar->UIStyle(), DeepBlue);
    EXPECT_EQ(bar->PanelColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::FormBackgroundColor));
}

TEST_F(SuiStatusBarTest, TheFirstStyleIsTheFormFrames)
{
    // The frame is placed on the form with style MacOS before the second bar exists, so that bar's
    // first style, its colour, its size grip and its bottom alignment all come from creation
    // alone.
    auto* frame = New<skintest::TsuiForm>(form);
    frame->SetParent(form);
    frame->style = MacOS;
    auto* other = New<TsuiStatusBar>(form);
    EXPECT_EQ(other->UIStyle(), MacOS);
    EXPECT_EQ(other->PanelColor(), GetInsideThemeColor(MacOS, SUI_THEME::FormBackgroundColor));
    EXPECT_TRUE(other->SizeGrip());
    EXPECT_EQ(other->Align(), alBottom);
}

TEST_F(SuiStatusBarTest, ASizeableFormGetsFourGripLinesInTheBarsColour)
{
    // Show and Pump give the bar a real window and size before its width and height are read.
    form->SetBorderStyle(bsSizeable);
    form->Show();
    Pump();
    const int w = bar->Width();
    const int h = bar->Height();
    TBitmap shot;
    shot.SetSize(w, h);
    // Sending WM_PAINT with the bitmap's device context in wParam paints the bar into the bitmap,
    // where its pixels can be read.
    bar->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->Handle()), 0);
    auto pixel = [&](int x, int y) { return shot.Canvas()->Pixels(x, y); };
    // Each line runs from (W - d, H - 1) up to (W - 1, H - d), its last point
    // left out.
    for (const int d : {15, 11, 7, 3}) {
        // For d = 15, k runs 0 to 13: from (W - 15, H - 1) to (W - 2, H - 14); the point (W - 1, H
        // - 15) is the one left out.
        for (int k = 0; k < d - 1; ++k)
            EXPECT_EQ(pixel(w - d + k, h - 1 - k), Grip()) << d << " at " << k;
    }
    // Between the lines, inside (W - 16, H - 16, W - 1, H - 1): the colour.
    for (const POINT p : {POINT{w - 16, h - 16}, POINT{w - 13, h - 2}, POINT{w - 9, h - 2}, POINT{w - 5, h - 2},
                          POINT{w - 2, h - 16}, POINT{w - 16, h - 2}})
        EXPECT_EQ(pixel(p.x, p.y), 0x0000FF00) << p.x << "," << p.y;
}

TEST_F(SuiStatusBarTest, AMaximisedFormShowsNoGripAndGivesNoSizingHit)
{
    form->SetBorderStyle(bsSizeable);
    form->Show();
    Pump();
    // WM_NCHITTEST takes screen coordinates packed into lParam, so the point 3 pixels inside the
    // bar's bottom-right corner is converted first.
    const POINT corner = bar->ClientToScreen({bar->Width() - 3, bar->Height() - 3});
    const LPARAM at = MAKELPARAM(corner.x, corner.y);
    // On a sizeable form that is not maximised, the corner answers HTBOTTOMRIGHT, so dragging it
    // resizes the form.
    EXPECT_EQ(bar->Perform(WM_NCHITTEST, 0, at), HTBOTTOMRIGHT);

    form->SetWindowState(wsMaximized);
    Pump();
    const int w = bar->Width();
    const int h = bar->Height();
    TBitmap shot;
    shot.SetSize(w, h);
    bar->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->Handle()), 0);
    // The whole corner, its last row and column too: no line of a grip.
    for (int y = h - 16; y < h; ++y) {
        for (int x = w - 16; x < w; ++x)
            EXPECT_EQ(shot.Canvas()->Pixels(x, y), 0x0000FF00) << x << "," << y;
    }
    const POINT maxCorner = bar->ClientToScreen({w - 3, h - 3});
    // Once maximised, the same corner answers HTCLIENT, so it gives no sizing cursor or drag.
    EXPECT_EQ(bar->Perform(WM_NCHITTEST, 0, MAKELPARAM(maxCorner.x, maxCorner.y)), HTCLIENT);

    // The grip's corner still takes clicks as the bar's own.
    TClickCount clicks;
    bar->SetOnClick(MakeEvent<&TClickCount::Clicked>(&clicks));
    MouseDown(bar, w - 3, h - 3);
    MouseUp(bar, w - 3, h - 3);
    EXPECT_EQ(clicks.count, 1);
    // The click did not restore or resize the form.
    EXPECT_EQ(form->WindowState(), wsMaximized);
}

TEST_F(SuiStatusBarTest, AFormThatCannotBeSizedKeepsTheStandardGrip)
{
    // On a bsSingle form the skinned bar must paint exactly like a plain TStatusBar of the same
    // size and colour.
    form->SetBorderStyle(bsSingle);
    form->Show();
    Pump();
    auto* plain = New<TStatusBar>(form);
    plain->SetParent(form);
    // The plain bar is given the skinned bar's bounds and colour, so the two paintings can only
    // differ in what each bar draws itself.
    plain->SetAlign(alTop);
    plain->SetBounds(0, 0, bar->Width(), bar->Height());
    plain->SetColor(bar->Color());
    EXPECT_EQ(Paint(bar), Paint(plain));
}

// With the bar 30 high, the grip lines fill only its lowest rows; the strip above them, in columns
// W - 16 to W - 2, is filled with the bar's colour over the red panel, while column W - 17 and the
// last column keep the panel's red.
TEST_F(SuiStatusBarTest, TheStripAboveTheGripIsFilledOnATallBar)
{
    form->SetBorderStyle(bsSizeable);
    bar->SetHeight(30);
    TRedPanels red;
    TStatusPanel* panel = bar->Panels()->Add();
    panel->SetStyle(psOwnerDraw);
    // No bevel, so every pixel of the panel is the handler's red.
    panel->SetBevel(pbNone);
    bar->OnDrawPanel = MakeEvent<&TRedPanels::Draw>(&red);
    form->Show();
    Pump();
    const int w = bar->Width();
    TBitmap shot;
    shot.SetSize(w, 30);
    bar->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->Handle()), 0);
    // Column W - 20 lies left of the grip's columns, so it shows the panel itself.
    EXPECT_EQ(shot.Canvas()->Pixels(w - 20, 5), clRed) << "the owner-drawn panel";
    // Rows 3 to 13 of columns W - 16 to W - 2: the bar's colour.
    EXPECT_EQ(shot.Canvas()->Pixels(w - 16, 3), 0x0000FF00);
    EXPECT_EQ(shot.Canvas()->Pixels(w - 2, 13), 0x0000FF00);
    EXPECT_EQ(shot.Canvas()->Pixels(w - 10, 8), 0x0000FF00);
    EXPECT_EQ(shot.Canvas()->Pixels(w - 17, 8), clRed);
    EXPECT_EQ(shot.Canvas()->Pixels(w - 1, 8), clRed) << "the last column stays the panel's";
}
