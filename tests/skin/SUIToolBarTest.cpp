// The skinned tool bar: the theme colours of hot, pressed, checked and
// drop-down buttons (pixels), resting buttons left to the framework, and
// transparency per style.
#include <gtest/gtest.h>

#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "skin/SUIMgr.h"
#include "skin/SUIToolBar.h"
#include "tests/skin/SkinTest.h"

namespace {

// Three distinct colours are written into the test pack, so each painted pixel shows which theme
// colour produced it.
constexpr TColor kBorder = 0x000000FF;
constexpr TColor kFace = 0x0000FF00;
constexpr TColor kDown = 0x00FF0000;

class SuiToolBarTest : public SkinControlTest {
protected:
    // A pack holding the three button colours is written, a file theme on the form is pointed at
    // it, and that theme is given to a tool bar in the file style. A plain, a check and a
    // drop-down button are added.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        pack.integers["ToolBarButtonBorderColor"] = static_cast<int>(kBorder);
        pack.integers["ToolBarButtonBackgroundColor"] = static_cast<int>(kFace);
        pack.integers["ToolBarButtonDownBackgroundColor"] = static_cast<int>(kDown);
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 300, 150);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        bar = New<TsuiToolBar>(form);
        bar->SetParent(form);
        // The file theme is set before switching to FromThemeFile, so the style reads its colours
        // from the pack.
        bar->SetFileTheme(theme);
        bar->SetUIStyle(FromThemeFile);
        plain = AddButton(tbsButton);
        check = AddButton(tbsCheck);
        drop = AddButton(tbsDropDown);
        form->Show();
        Pump();
    }

    TToolButton* AddButton(TToolButtonStyle style)
    {
        auto* button = New<TToolButton>(form);
        button->SetStyle(style);
        button->SetParent(bar);
        return button;
    }

    // A pixel of the bar at a button's point.
    TColor At(TToolButton* button, int x, int y) { return PixelOf(bar, button->Left() + x, button->Top() + y); }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TsuiToolBar* bar = nullptr;
    TToolButton* plain = nullptr;
    TToolButton* check = nullptr;
    TToolButton* drop = nullptr;
};

}  // namespace

TEST_F(SuiToolBarTest, TheThemeGivesTheColoursAndTheBarIsFlat)
{
    EXPECT_EQ(bar->ButtonBorderColor(), kBorder);
    EXPECT_EQ(bar->ButtonColor(), kFace);
    EXPECT_EQ(bar->ButtonDownColor(), kDown);
    EXPECT_TRUE(bar->Flat());
    EXPECT_EQ(bar->EdgeInner(), esNone);
    EXPECT_EQ(bar->EdgeOuter(), esNone);
    struct Case {
        TsuiUIStyle style;
        bool transparent;
    };
    // Only MacOS and Protein give a transparent bar. The button colour follows each built-in
    // style.
    for (const Case c :
         {Case{MacOS, true}, Case{WinXP, false}, Case{Protein, true}, Case{DeepBlue, false}, Case{BlueGlass, false}}) {
        SCOPED_TRACE(static_cast<int>(c.style));
        bar->SetUIStyle(c.style);
        EXPECT_EQ(bar->Transparent(), c.transparent);
        EXPECT_EQ(bar->ButtonColor(), GetInsideThemeColor(c.style, SUI_THEME::ToolBarButtonBackgroundColor));
    }
}

// A resting button keeps the framework's look. A hot button gets the border and face colours, a
// pressed one the down colour, and a checked button the face colour even when not hot.
TEST_F(SuiToolBarTest, HotPressedAndCheckedButtonsTakeTheThemeColours)
{
    const TColor resting = At(plain, plain->Width() / 2, plain->Height() / 2);
    EXPECT_NE(resting, kFace) << "a resting button keeps the framework's look";
    MouseMove(plain, 5, 5);
    EXPECT_EQ(At(plain, 0, 0), kBorder);
    EXPECT_EQ(At(plain, plain->Width() - 1, plain->Height() - 1), kBorder);
    EXPECT_EQ(At(plain, plain->Width() / 2, plain->Height() / 2), kFace) << "hot";
    MouseDown(plain, 5, 5);
    EXPECT_EQ(At(plain, plain->Width() / 2, plain->Height() / 2), kDown) << "pressed";
    EXPECT_EQ(At(plain, 0, 0), kBorder);
    MouseUp(plain, 5, 5);
    // The checked button is set before the mouse moves away, so its face is seen without hover.
    check->SetDown(true);
    // The point (-200, 80), measured from the drop-down button, lies off every button and clears
    // the hot state.
    MouseMove(drop, -200, 80);
    EXPECT_EQ(At(check, check->Width() / 2, check->Height() / 2), kFace) << "checked, not hot";
    EXPECT_EQ(At(plain, plain->Width() / 2, plain->Height() / 2), resting);
}

// A hot drop-down button draws a black divider 14 pixels in from its right edge and a black arrow
// about 7 pixels in, just below the middle. The face colour shows below the arrow.
TEST_F(SuiToolBarTest, AHotDropDownButtonShowsItsArrowAndDivider)
{
    MouseMove(drop, 3, 3);
    const int right = drop->Width();
    const int middle = drop->Height() / 2;
    EXPECT_EQ(At(drop, 3, 3), kFace);
    EXPECT_EQ(At(drop, right - 14, 3), clBlack) << "the divider";
    EXPECT_EQ(At(drop, right - 7, middle + 1), clBlack) << "the arrow";
    EXPECT_EQ(At(drop, right - 8, middle), clBlack);
    EXPECT_EQ(At(drop, right - 7, middle + 4), kFace);
    // Checked but not hot: no arrow.
    drop->SetDown(true);
    // Moving away leaves the button checked but not hot, and such a button draws no divider.
    MouseMove(drop, -200, 80);
    EXPECT_EQ(At(drop, right - 14, 3), kFace);
}
