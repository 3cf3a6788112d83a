// The skinned memo: its themed border, theme changes and its lines.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/User.h"
#include "skin/SUIMemo.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

namespace {

class SuiMemoTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        pack.integers["ControlBorderColor"] = 0x00FF0000;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 200, 200);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        memo = New<TsuiMemo>(form);
        memo->SetParent(form);
        memo->SetBounds(10, 10, 60, 40);
        memo->SetColor(0x0000FF00);
        memo->SetFileTheme(theme);
        memo->SetUIStyle(FromThemeFile);
    }

    // The border in the theme's colour round the memo's own colour, at its
    // corners and the middle of its bottom edge (the memo is 60 x 40).
    void ExpectTheBorder()
    {
        HDC dc = GetWindowDC(memo->Handle());
        for (POINT p : {POINT{0, 0}, POINT{59, 39}, POINT{30, 39}})
            EXPECT_EQ(GetPixel(dc, p.x, p.y), 0x00FF0000u) << p.x << "," << p.y;
        for (POINT p : {POINT{1, 1}, POINT{58, 38}, POINT{30, 38}})
            EXPECT_EQ(GetPixel(dc, p.x, p.y), 0x0000FF00u) << p.x << "," << p.y;
        ReleaseDC(memo->Handle(), dc);
    }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TsuiMemo* memo = nullptr;
};

}  // namespace

TEST_F(SuiMemoTest, NewMemoHasTheThemedBorderInPlaceOfItsOwn)
{
    auto* fresh = New<TsuiMemo>(form);
    EXPECT_EQ(fresh->BorderStyle(), bsNone);
    EXPECT_EQ(fresh->BorderWidth(), 2);
    EXPECT_TRUE(fresh->ControlStyle().Contains(csOpaque));
    EXPECT_EQ(fresh->UIStyle(), DeepBlue);
    EXPECT_EQ(fresh->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));
    EXPECT_EQ(fresh->ScrollBars(), ssNone);
}

TEST_F(SuiMemoTest, PaintingDrawsTheBorderInTheThemeAndTheMemosColour)
{
    EXPECT_EQ(memo->BorderColor(), 0x00FF0000);
    form->Show();
    Pump();
    memo->Perform(WM_PAINT, 0, 0);
    ExpectTheBorder();
}

TEST_F(SuiMemoTest, StyleChangesReplaceTheBorderColour)
{
    memo->SetBorderColor(clRed);
    EXPECT_EQ(memo->BorderColor(), clRed);
    memo->SetUIStyle(WinXP);
    EXPECT_EQ(memo->BorderColor(), GetInsideThemeColor(WinXP, SUI_THEME::ControlBorderColor));
    memo->SetUIStyle(FromThemeFile);
    EXPECT_EQ(memo->BorderColor(), 0x00FF0000);
    delete theme;
    EXPECT_EQ(memo->FileTheme(), nullptr);
    EXPECT_EQ(memo->UIStyle(), DeepBlue);
}

TEST_F(SuiMemoTest, LinesAndReadOnlyAreTheMemos)
{
    memo->Lines()->Add("first");
    memo->Lines()->Add("second");
    EXPECT_EQ(memo->Text(), "first\r\nsecond\r\n");
    memo->SetReadOnly(true);
    EXPECT_TRUE(memo->ReadOnly());
    memo->Lines()->Clear();
    EXPECT_EQ(memo->Text(), "");
}

// A repaint of the parent that reaches the memo's margin alone paints just
// the margin, which fills it: the border is drawn over it again.
TEST_F(SuiMemoTest, ARepaintReachingTheMarginAloneKeepsTheBorder)
{
    form->Show();
    Pump();
    RepaintMarginAlone(memo);
    ExpectTheBorder();
}
