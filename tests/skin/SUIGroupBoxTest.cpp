// Skinned group boxes: the frame with its caption gap, right to left, the
// grey caption when disabled, the children's area and the theme colours.
#include <gtest/gtest.h>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"
#include "skin/SUIButton.h"
#include "skin/SUIGroupBox.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

namespace {

// A pack with a blue control border and a red control font.
class SuiGroupBoxTest : public SkinControlTest {
protected:
    // Writes a pack with a blue control border and a red control font to the temporary file, then
    // loads it into a theme owned by the form. The pack has to be on disk before SetThemeFile
    // reads it.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        pack.integers["ControlBorderColor"] = 0x00FF0000;
        pack.integers["ControlFontColor"] = 0x000000FF;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 300, 200);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
    }

    // Builds a 60 by 40 box at (8, 8) on the form, with a white background and a font of height
    // -12. The caption is therefore 12 pixels tall, and the paint tests below take their row
    // numbers from that. The caption is set last, after the style comes from the loaded theme.
    TsuiGroupBox* MakeBox(const char* caption)
    {
        auto* box = New<TsuiGroupBox>(form);
        box->SetParent(form);
        box->SetBounds(8, 8, 60, 40);
        box->Font()->SetHeight(-12);
        box->SetColor(clWhite);
        box->SetFileTheme(theme);
        box->SetUIStyle(FromThemeFile);
        box->SetCaption(caption);
        return box;
    }

    // Measures the caption with the box's own font on a scratch bitmap. The gap and mirroring
    // checks then follow whatever width the platform font gives, rather than a fixed number.
    [[nodiscard]] static int CaptionWidth(TsuiGroupBox* box)
    {
        TBitmap measure;
        measure.Canvas()->Font()->Assign(box->Font());
        return measure.Canvas()->TextWidth(box->Caption());
    }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
};

}  // namespace

// The expected style and colours are WinXP after a skin form with that style is placed on the
// box's owner.
TEST_F(SuiGroupBoxTest, NewGroupBoxDefaults)
{
    auto* frame = New<skintest::TsuiForm>(form);
    frame->SetParent(form);
    frame->style = WinXP;
    auto* box = New<TsuiGroupBox>(form);
    EXPECT_EQ(box->Width(), 185);
    EXPECT_EQ(box->Height(), 105);
    EXPECT_TRUE(box->ParentColor());
    EXPECT_FALSE(box->Transparent());
    EXPECT_EQ(box->UIStyle(), WinXP);
    EXPECT_EQ(box->Caption(), "");
    EXPECT_EQ(box->Text(), " ") << "the control text is a single blank";
    EXPECT_EQ(box->BorderColor(), GetInsideThemeColor(WinXP, SUI_THEME::ControlBorderColor));
    EXPECT_EQ(box->Font()->Color(), GetInsideThemeColor(WinXP, SUI_THEME::ControlFontColor));
}

TEST_F(SuiGroupBoxTest, TheFrameLeavesAGapForTheCaption)
{
    TsuiGroupBox* box = MakeBox("");
    EXPECT_EQ(box->BorderColor(), 0x00FF0000);
    EXPECT_EQ(box->Font()->Color(), 0x000000FF);
    // H = 12: the top line lies on row 12 / 2 + 1 = 7.
    std::vector<std::string> rows = Paint(box);
    EXPECT_EQ(rows[6], std::string(60, '.'));
    EXPECT_EQ(rows[7], std::string(60, 'b')) << "no caption: no gap";
    EXPECT_EQ(rows[39], std::string(60, 'b'));
    for (int y = 7; y < 40; ++y) {
        EXPECT_EQ(rows[static_cast<std::size_t>(y)][0], 'b');
        EXPECT_EQ(rows[static_cast<std::size_t>(y)][59], 'b');
    }

    box->SetCaption("Ab");
    // The gap runs from column 3 through the caption width plus 6. With a 14-pixel caption it
    // covers columns 3 to 20, and the top line resumes at 21, giving 59 - 20 = 39 border cells.
    const int gapEnd = CaptionWidth(box) + 6;
    rows = Paint(box);
    const std::string& top = rows[7];
    EXPECT_EQ(top.substr(0, 3), "bbb");
    for (int x = 3; x <= gapEnd; ++x)
        EXPECT_NE(top[static_cast<std::size_t>(x)], 'b') << x;
    EXPECT_EQ(top.substr(static_cast<std::size_t>(gapEnd + 1)),
              std::string(static_cast<std::size_t>(59 - gapEnd), 'b'));
    // The caption, in the font colour, from (5, 0).
    bool ink = false;
    // The caption occupies rows 0 to 11. Columns 0 to 4 must stay free of font colour, so the text
    // starts at x = 5 or later. The ink flag checks that some of it was drawn at all.
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(rows[static_cast<std::size_t>(y)].substr(0, 5).find('r'), std::string::npos);
        ink = ink || rows[static_cast<std::size_t>(y)].find('r') != std::string::npos;
    }
    EXPECT_TRUE(ink);
}

TEST_F(SuiGroupBoxTest, ADisabledCaptionIsGrey)
{
    TsuiGroupBox* box = MakeBox("Ab");
    box->SetEnabled(false);
    TBitmap shot;
    shot.SetSize(box->Width(), box->Height());
    // Passes the bitmap's device context as wParam, so the box paints straight into the bitmap
    // instead of on screen.
    box->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->Handle()), 0);
    bool grey = false;
    bool red = false;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 30; ++x) {
            grey = grey || shot.Canvas()->Pixels(x, y) == 0x808080;
            red = red || shot.Canvas()->Pixels(x, y) == 0x0000FF;
        }
    }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(red);
}

TEST_F(SuiGroupBoxTest, RightToLeftMirrorsTheFrameAndTheCaption)
{
    // The saved settings are put back when the test ends, so switching on MiddleEast does not leak
    // into other tests.
    ScopedFormatSettings saved;
    FormatSettings().MiddleEast = true;
    TsuiGroupBox* box = MakeBox("Ab");
    box->SetBiDiMode(bdRightToLeft);
    const int cw = CaptionWidth(box);
    const std::vector<std::string> rows = Paint(box);
    const std::string& top = rows[7];
    // From (57, 7) right, down column 59, along the bottom to column 1, up
    // column 1, then along the top to x = 60 - cw - 7.
    EXPECT_EQ(top.substr(57), "bbb");
    // Mirrored, the left edge of the frame is drawn in column 1, which leaves column 0 blank.
    EXPECT_EQ(top[0], '.');
    EXPECT_EQ(rows[20][0], '.');
    EXPECT_EQ(rows[20][1], 'b');
    // The gap now sits at the right. With a 14-pixel caption, end = 60 - 14 - 7 = 39: columns 1 to
    // 38 carry the border and column 39 does not.
    const int end = 60 - cw - 7;
    EXPECT_EQ(top.substr(1, static_cast<std::size_t>(end - 1)), std::string(static_cast<std::size_t>(end - 1), 'b'));
    EXPECT_NE(top[static_cast<std::size_t>(end)], 'b');
    // The caption ends 6 pixels from the right edge.
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(rows[static_cast<std::size_t>(y)].substr(54).find('r'), std::string::npos);
}

TEST_F(SuiGroupBoxTest, ChildrenSitBelowTheCaptionInsideTheFrame)
{
    TsuiGroupBox* box = MakeBox("Ab");
    auto* child = New<TPanel>(form);
    child->SetParent(box);
    child->SetAlign(alClient);
    // Inset 3 left, right and bottom; the top at |font height| + 5.
    EXPECT_EQ(child->BoundsRect(), (RECT{3, 17, 57, 37}));
    box->Font()->SetHeight(-20);
    // Only the font height is changed, and no realign is called, yet the panel moves to 20 + 5 =
    // 25.
    EXPECT_EQ(child->BoundsRect(), (RECT{3, 25, 57, 37})) << "a font change re-aligns";
}

TEST_F(SuiGroupBoxTest, TheStyleGoesToTheChildrenAndARemovedThemeMeansDeepBlue)
{
    TsuiGroupBox* box = MakeBox("Ab");
    auto* child = New<TsuiCheckBox>(form);
    child->SetParent(box);
    // Setting the style on the box carries both the theme and the style down to the check box on
    // it.
    box->SetUIStyle(FromThemeFile);
    EXPECT_EQ(child->FileTheme(), theme);
    EXPECT_EQ(child->UIStyle(), FromThemeFile);
    box->SetUIStyle(Protein);
    EXPECT_EQ(child->UIStyle(), Protein);
    EXPECT_EQ(box->BorderColor(), GetInsideThemeColor(Protein, SUI_THEME::ControlBorderColor));

    box->SetUIStyle(FromThemeFile);
    // The fixture pointer is cleared after the delete so it is not used again. The expectations
    // then require the box to drop its theme and fall back to DeepBlue, and the child to follow.
    delete theme;
    theme = nullptr;
    EXPECT_EQ(box->FileTheme(), nullptr);
    EXPECT_EQ(box->UIStyle(), DeepBlue);
    EXPECT_EQ(child->UIStyle(), DeepBlue);
    EXPECT_EQ(box->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));
}

TEST_F(SuiGroupBoxTest, ATransparentGroupBoxShowsItsParentInsideTheFrame)
{
    form->SetColor(clLime);
    TsuiGroupBox* box = MakeBox("");
    form->Show();
    // Messages are processed after Show so the pixel reads see a real paint.
    Pump();
    EXPECT_EQ(PixelOf(box, 30, 20), clWhite);
    box->SetTransparent(true);
    // Inside the frame the form's lime now shows, where before the white box colour was seen. The
    // frame is still drawn over it.
    EXPECT_EQ(PixelOf(box, 30, 20), clLime);
    EXPECT_EQ(PixelOf(box, 0, 20), 0x00FF0000) << "the frame over it";
}

TEST_F(SuiGroupBoxTest, ADisabledGroupBoxDisablesTheControlsOnIt)
{
    TsuiGroupBox* box = MakeBox("Ab");
    auto* check = New<TsuiCheckBox>(form);
    check->SetParent(box);
    check->SetBounds(10, 20, 40, 17);
    form->Show();
    Pump();
    // Only the box is disabled; the check box's own Enabled is never touched. The click must still
    // be ignored, and after the box is enabled again the same click checks it.
    box->SetEnabled(false);
    MouseDown(check, 3, 5);
    MouseUp(check, 3, 5);
    EXPECT_FALSE(check->Checked());
    box->SetEnabled(true);
    MouseDown(check, 3, 5);
    MouseUp(check, 3, 5);
    EXPECT_TRUE(check->Checked());
}
