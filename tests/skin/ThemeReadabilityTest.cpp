// Our own theme pictures and colours against the text drawn on them: the
// progress bar's black caption over every theme's progress picture, and in
// the program's pack the active and inactive captions over the title
// pictures and the default text colours over their backgrounds, each at a
// contrast ratio of at least 4.5.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "skin/SUIMgr.h"
#include "skin/SUIThemes.h"
#include "tests/skin/SkinTest.h"

#include <algorithm>
#include <string>

namespace {

constexpr double kReadable = 4.5;

// The lowest contrast of `text` over the bitmap's pixels in rows
// [firstRow, height - lastRows), magenta (transparent) left out.
double LowestContrast(TBitmap& bitmap, TColor text, int firstRow = 0, int lastRows = 0)
{
    double lowest = 21;
    for (int y = firstRow; y < bitmap.Height() - lastRows; ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor pixel = bitmap.Canvas()->Pixels(x, y);
            if (pixel != 0x00FF00FF)
                lowest = std::min(lowest, ContrastRatio(text, pixel));
        }
    return lowest;
}

class ThemeReadabilityTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        pack = New<TsuiFileTheme>(form);
        pack->SetThemeFile(BrantorThemeFile());
        ASSERT_TRUE(pack->CanUse());
    }

    TForm* form = nullptr;
    TsuiFileTheme* pack = nullptr;
};

}  // namespace

TEST_F(ThemeReadabilityTest, TheProgressCaptionReadsOverEveryThemesBar)
{
    // The caption is black unless set otherwise, and lies over the filled
    // part and the empty part (the control background) alike.
    for (const TsuiUIStyle style : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
        TBitmap bar;
        GetInsideThemeBitmap(style, SUI_THEME::ProgressBarImage, &bar);
        ASSERT_FALSE(bar.Empty()) << style;
        EXPECT_GE(LowestContrast(bar, clBlack), kReadable) << "style " << style;
        EXPECT_GE(ContrastRatio(clBlack, GetInsideThemeColor(style, SUI_THEME::ControlBackgroundColor)), kReadable)
            << "style " << style;
    }
    TBitmap bar;
    pack->GetBitmap(SUI_THEME::ProgressBarImage, &bar);
    ASSERT_FALSE(bar.Empty());
    EXPECT_GE(LowestContrast(bar, clBlack), kReadable) << "the program's pack";
    EXPECT_GE(ContrastRatio(clBlack, pack->GetColor(SUI_THEME::ControlBackgroundColor)), kReadable);
}

TEST_F(ThemeReadabilityTest, ActiveAndInactiveCaptionsReadOverTheProgramsTitle)
{
    // The caption runs over the middle of the title pictures (their edge
    // rows are a frame); an inactive window writes it in the system's
    // inactive caption colour.
    const TColor active = pack->GetColor(SUI_THEME::TitleBarFontColor);
    EXPECT_EQ(active, clWhite);
    for (const int element :
         {SUI_THEME::TitleBarLeftImage, SUI_THEME::TitleBarClientImage, SUI_THEME::TitleBarRightImage}) {
        TBitmap title;
        pack->GetBitmap(element, &title);
        ASSERT_GT(title.Height(), 2) << element;
        EXPECT_GE(LowestContrast(title, active, 1, 1), kReadable) << "active, element " << element;
        EXPECT_GE(LowestContrast(title, clInactiveCaption, 1, 1), kReadable) << "inactive, element " << element;
    }
}

TEST_F(ThemeReadabilityTest, ThePacksTextColoursReadOnTheirBackgrounds)
{
    struct TPair {
        int text;
        int background;
    };
    const TPair pairs[] = {
        {SUI_THEME::MenuFontColor, SUI_THEME::MenuBackgroundColor},
        {SUI_THEME::MenuSelectedFontColor, SUI_THEME::MenuSelectedBackgroundColor},
        {SUI_THEME::ControlFontColor, SUI_THEME::ControlBackgroundColor},
        {SUI_THEME::ControlFontColor, SUI_THEME::FormBackgroundColor},
        {SUI_THEME::MenuFontColor, SUI_THEME::MenuBarColor},
    };
    for (const TPair& p : pairs) {
        const TColor text = pack->GetColor(p.text);
        const TColor background = pack->GetColor(p.background);
        EXPECT_GE(ContrastRatio(text, background), kReadable)
            << GetThemeKeyName(p.text) << " on " << GetThemeKeyName(p.background);
    }
}
