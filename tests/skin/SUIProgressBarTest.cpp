// The skinned progress bar: percentage text, filled length, theme picture
// and colours, caption rules, vertical bars.
#include <gtest/gtest.h>

#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "skin/SUIMgr.h"
#include "skin/SUIProgressBar.h"
#include "tests/skin/SkinTest.h"

namespace {

// A pack with a green bar picture, a yellow background and a blue border.
class SuiProgressBarTest : public SkinControlTest {
protected:
    // Writes the pack to a temporary file and points a file theme at it. The 12 x 5 bar with its
    // caption off paints only the border, picture and background colours, so the expected rows can
    // be written out pixel by pixel.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        // Three rows of three 'g' pixels form the bar picture that the filled part shows.
        pack.pictures["ProgressBarImage"] = {"ggg", "ggg", "ggg"};
        pack.integers["ControlBackgroundColor"] = 0x0000FFFF;
        pack.integers["ControlBorderColor"] = 0x00FF0000;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        bar = New<TsuiProgressBar>(form);
        bar->SetParent(form);
        // A width of 12 gives the 11-pixel span used in the expected fill lengths below.
        bar->SetBounds(0, 0, 12, 5);
        bar->SetFileTheme(theme);
        bar->SetUIStyle(FromThemeFile);
        // With the caption off, no text pixels mix into the painted rows.
        bar->SetShowCaption(false);
    }

    // The pack lives in a temporary file for the fixture's lifetime; one test rewrites it with a
    // different picture.
    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TsuiProgressBar* bar = nullptr;
};

}  // namespace

// Without a file theme, a new bar takes the built-in DeepBlue colours and picture, and 50 of
// 0..100 reads "50%".
TEST_F(SuiProgressBarTest, NewBarDefaults)
{
    auto* fresh = New<TsuiProgressBar>(form);
    EXPECT_EQ(fresh->Width(), 150);
    EXPECT_EQ(fresh->Height(), 12);
    EXPECT_EQ(fresh->Min(), 0);
    EXPECT_EQ(fresh->Max(), 100);
    EXPECT_EQ(fresh->Position(), 50);
    EXPECT_EQ(fresh->Text(), "50%");
    EXPECT_TRUE(fresh->ShowCaption());
    EXPECT_FALSE(fresh->ControlStyle().Contains(csAcceptsControls));
    EXPECT_EQ(fresh->UIStyle(), DeepBlue);
    EXPECT_EQ(fresh->Color(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBackgroundColor));
    EXPECT_EQ(fresh->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));
    EXPECT_FALSE(fresh->Picture()->Bitmap()->Empty());
}

TEST_F(SuiProgressBarTest, TheFilledPartShowsThePictureAndTheRestTheColour)
{
    // 50 of 0..100 over 11 pixels: 5.
    EXPECT_EQ(Paint(bar), (std::vector<std::string>{
                              "bbbbbbbbbbbb",
                              "bggggyyyyyyb",
                              "bggggyyyyyyb",
                              "bggggyyyyyyb",
                              "bbbbbbbbbbbb",
                          }));
}

TEST_F(SuiProgressBarTest, PercentAndFillAtTheEdges)
{
    struct Case {
        const char* name;
        int min, max, position;
        const char* text;
        const char* row;
    };
    // An empty range reads 0% and stays unfilled. Positions outside Min..Max keep their raw
    // percentage in the text, but the fill stops at the ends. The offset range gives (100 - 50) /
    // (150 - 50) = 50%, the same fill as the fixture's default.
    for (const Case& c :
         {Case{"empty range", 10, 10, 10, "0%", "byyyyyyyyyyb"}, Case{"below Min", 0, 100, -10, "-10%", "byyyyyyyyyyb"},
          Case{"above Max", 0, 100, 150, "150%", "bggggggggggb"}, Case{"at Max", 0, 100, 100, "100%", "bggggggggggb"},
          Case{"offset range", 50, 150, 100, "50%", "bggggyyyyyyb"}}) {
        SCOPED_TRACE(c.name);
        bar->SetMin(c.min);
        bar->SetMax(c.max);
        bar->SetPosition(c.position);
        EXPECT_EQ(bar->Text(), c.text);
        // Row 2 is a middle row, inside the top and bottom border.
        EXPECT_EQ(Paint(bar)[2], c.row);
    }
}

TEST_F(SuiProgressBarTest, StepsGoThroughThePositionSetter)
{
    bar->SetPosition(0);
    // StepIt moves the position from 0 to 1 here, so adding 29 gives 30.
    bar->StepIt();
    bar->StepBy(29);
    EXPECT_EQ(bar->Position(), 30);
    EXPECT_EQ(bar->Text(), "30%");
    // 30 + 100 = 130, past Max, and the position keeps that value.
    bar->StepBy(100);
    EXPECT_EQ(bar->Position(), 130) << "no clamping";
}

TEST_F(SuiProgressBarTest, SmartShowCaptionHidesTheCaptionAtMin)
{
    bar->SetBounds(0, 0, 60, 14);
    // The fixed test font at height 8 makes the caption text land inside the 60 x 14 bar.
    bar->Font()->SetName("MG Test Fixed");
    bar->Font()->SetHeight(-8);
    bar->SetShowCaption(true);
    bar->SetSmartShowCaption(true);
    // Treats any '#' in the painted rows as caption text.
    auto hasText = [&] {
        for (const auto& row : Paint(bar))
            if (row.find('#') != std::string::npos)
                return true;
        return false;
    };
    // At Min with SmartShowCaption on, no text is painted. One step above Min, the caption
    // returns.
    bar->SetPosition(0);
    EXPECT_FALSE(hasText());
    bar->SetPosition(1);
    EXPECT_TRUE(hasText());
    // With SmartShowCaption off, the caption shows even at Min.
    bar->SetSmartShowCaption(false);
    bar->SetPosition(0);
    EXPECT_TRUE(hasText());
}

TEST_F(SuiProgressBarTest, AVerticalBarTurnsItsPictureAndNeverShowsItsCaption)
{
    TTestPack pack;
    pack.pictures["ProgressBarImage"] = {"rrrrgg"};  // 6 x 1, turned to 1 x 6
    WriteTestPack(packFile.Name(), pack);
    auto* other = New<TsuiFileTheme>(form);
    other->SetThemeFile(packFile.Name());
    bar->SetFileTheme(other);
    bar->SetShowCaption(true);
    // Switching to vertical turns the 6 x 1 picture into 1 x 6.
    bar->SetOrientation(suiVertical);
    EXPECT_EQ(bar->Picture()->Width(), 1);
    EXPECT_EQ(bar->Picture()->Height(), 6);
    (void)Paint(bar);
    EXPECT_FALSE(bar->ShowCaption());
}

TEST_F(SuiProgressBarTest, VerticalFillGrowsFromTheBottom)
{
    bar->SetBounds(0, 0, 4, 12);
    bar->SetOrientation(suiVertical);
    bar->SetPosition(50);
    // Y = 11 - 50 x 11 / 100 = 6: rows 1..5 background, rows 6..10 picture.
    const auto rows = Paint(bar);
    EXPECT_EQ(rows[1], "byyb");
    EXPECT_EQ(rows[5], "byyb");
    EXPECT_EQ(rows[6], "bggb");
    EXPECT_EQ(rows[10], "bggb");
}

TEST_F(SuiProgressBarTest, AStyleChangeReplacesColoursSetBefore)
{
    // Colours set directly are painted until the next style change; a border of red fills the
    // whole top row.
    bar->SetColor(clRed);
    bar->SetBorderColor(clRed);
    EXPECT_EQ(Paint(bar)[0], "rrrrrrrrrrrr");
    // Applying the file style again overwrites both colours with the pack's values.
    bar->SetUIStyle(FromThemeFile);
    EXPECT_EQ(bar->Color(), 0x0000FFFF);
    EXPECT_EQ(bar->BorderColor(), 0x00FF0000);
    bar->SetUIStyle(WinXP);
    EXPECT_EQ(bar->Color(), GetInsideThemeColor(WinXP, SUI_THEME::ControlBackgroundColor));
}

TEST_F(SuiProgressBarTest, RemovingTheFileThemeSwitchesToDeepBlue)
{
    // Freeing the theme clears the bar's reference to it and falls back to the DeepBlue colours.
    delete theme;
    EXPECT_EQ(bar->FileTheme(), nullptr);
    EXPECT_EQ(bar->UIStyle(), DeepBlue);
    EXPECT_EQ(bar->Color(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBackgroundColor));
}
