// The small skinned buttons: image buttons drawn from the user's pictures,
// control buttons drawn from a frame of a theme element, arrow buttons and
// the tool-bar speed button's hover frame.
#include <gtest/gtest.h>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "skin/SUIButton.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

namespace {

// A pack with a green button face and a title-bar button strip of six
// 4 x 3 frames: red, green, blue, yellow, cyan, black.
class SuiSmallButtonTest : public SkinControlTest {
protected:
    // The pack must be written to packFile before SetThemeFile reads it, so WriteTestPack has to
    // come before the theme is given the file name.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        // Five rows of fifteen green pixels: the themed face that the arrow buttons are drawn on,
        // so any pixel left unpainted by the triangle reads 'g'.
        pack.pictures["ButtonImage"] = std::vector<std::string>(5, "ggggggggggggggg");
        // Three rows of 24 pixels that PicCount 6 later cuts into 4-pixel frames: columns 0..3
        // red, 4..7 green, 8..11 blue, 12..15 yellow, 16..19 cyan, 20..23 black.
        pack.pictures["TitleBarButtonImage"] = std::vector<std::string>(3, "rrrrggggbbbbyyyycccc####");
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 200, 120);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
    }

    // The 4 x 4 bounds match Fill's default picture size, so a default picture covers the whole
    // button and pixel (1, 1) always lies on it.
    TsuiImageButton* MakeImageButton()
    {
        auto* button = New<TsuiImageButton>(form);
        button->SetParent(form);
        button->SetBounds(8, 8, 4, 4);
        return button;
    }

    // A picture of one colour.
    static void Fill(TPicture& picture, char letter, int width = 4, int height = 4)
    {
        TBitmap bitmap;
        // Builds `height` rows of `width` copies of the letter; the defaults give four rows of
        // "rrrr" for 'r'.
        FromRows(bitmap, std::vector<std::string>(static_cast<std::size_t>(height), std::string(width, letter)));
        picture.Assign(&bitmap);
    }

    // Each fixture gets its own temporary pack file, written in SetUp and read by the theme.
    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    // Created with the form as owner and handed to the control buttons through SetFileTheme.
    TsuiFileTheme* theme = nullptr;
};

}  // namespace

TEST_F(SuiSmallButtonTest, AnImageButtonWithOnlyItsNormalPictureShowsItInEveryState)
{
    TsuiImageButton* button = MakeImageButton();
    TPicture normal;
    Fill(normal, 'r');
    button->SetPicNormal(&normal);
    form->Show();
    Pump();
    // Colours are COLORREF values with blue in the high byte, so 0x0000FF is the red 'r' picture.
    EXPECT_EQ(PixelOf(button, 1, 1), 0x0000FF);
    MouseMove(button, 2, 2);
    EXPECT_EQ(PixelOf(button, 1, 1), 0x0000FF) << "mouse over";
    MouseDown(button, 2, 2);
    EXPECT_EQ(PixelOf(button, 1, 1), 0x0000FF) << "pressed";
    MouseUp(button, 2, 2);
    // The button is released before being disabled so the disabled check does not see a pressed
    // state.
    button->SetEnabled(false);
    EXPECT_EQ(PixelOf(button, 1, 1), 0x0000FF) << "disabled without its own picture";
}

TEST_F(SuiSmallButtonTest, EachStateOfAnImageButtonShowsItsOwnPicture)
{
    TsuiImageButton* button = MakeImageButton();
    TPicture picture;
    Fill(picture, 'r');
    button->SetPicNormal(&picture);
    Fill(picture, 'g');
    // One TPicture is refilled before each setter; since every state below shows a different
    // colour, each setter kept the picture it was given at that moment.
    button->SetPicMouseOn(&picture);
    Fill(picture, 'b');
    button->SetPicMouseDown(&picture);
    Fill(picture, 'y');
    button->SetPicDisabled(&picture);
    form->Show();
    Pump();
    EXPECT_EQ(PixelOf(button, 1, 1), 0x0000FF);
    MouseMove(button, 2, 2);
    EXPECT_EQ(PixelOf(button, 1, 1), 0x00FF00);
    MouseDown(button, 2, 2);
    EXPECT_EQ(PixelOf(button, 1, 1), 0xFF0000);
    MouseUp(button, 2, 2);
    button->SetEnabled(false);
    EXPECT_EQ(PixelOf(button, 1, 1), 0x00FFFF);
}

TEST_F(SuiSmallButtonTest, AnImageButtonStretchesAndSizesToItsNormalPicture)
{
    TsuiImageButton* button = MakeImageButton();
    // A 12 x 12 button with a 2 x 2 picture: (1, 1) lies on the picture, (8, 8) lies outside it
    // and shows the white button colour until Stretch is on.
    button->SetBounds(8, 8, 12, 12);
    TPicture normal;
    Fill(normal, 'r', 2, 2);
    button->SetPicNormal(&normal);
    button->SetColor(clWhite);
    EXPECT_EQ(PixelOf(button, 1, 1), 0x0000FF);
    EXPECT_EQ(PixelOf(button, 8, 8), 0xFFFFFF) << "at its own size";
    button->SetStretch(true);
    EXPECT_EQ(PixelOf(button, 8, 8), 0x0000FF) << "stretched over the button";

    // AutoSize takes the normal picture's size, 2 x 2, and setting a new 6 x 5 picture resizes the
    // button again.
    button->SetAutoSize(true);
    EXPECT_EQ(button->Width(), 2);
    EXPECT_EQ(button->Height(), 2);
    Fill(normal, 'g', 6, 5);
    button->SetPicNormal(&normal);
    EXPECT_EQ(button->Width(), 6);
    EXPECT_EQ(button->Height(), 5);

    // Without a parent the size stays.
    auto* loose = New<TsuiImageButton>(form);
    loose->SetBounds(0, 0, 30, 30);
    loose->SetAutoSize(true);
    loose->SetPicNormal(&normal);
    EXPECT_EQ(loose->Width(), 30);
}

TEST_F(SuiSmallButtonTest, AnImageButtonDrawsTheFocusOnlyWhenAsked)
{
    TsuiImageButton* button = MakeImageButton();
    button->SetBounds(8, 8, 12, 12);
    TPicture normal;
    // The picture covers all 12 x 12 pixels, so a non-red pixel at (2, 2) can only come from the
    // focus rectangle.
    Fill(normal, 'r', 12, 12);
    button->SetPicNormal(&normal);
    form->Show();
    // The form is shown first so that the button is able to take the focus.
    button->SetFocus();
    Pump();
    EXPECT_EQ(PixelOf(button, 2, 2), 0x0000FF);
    button->SetDrawFocused(true);
    EXPECT_NE(PixelOf(button, 2, 2), 0x0000FF) << "the focus rectangle at the margin";
}

TEST_F(SuiSmallButtonTest, AnImageButtonPublishesItsStyleAsFromThemeFile)
{
    TsuiImageButton* button = MakeImageButton();
    // The getter gives back the style that was set, but the published UIStyle property reads
    // FromThemeFile; writing that property through RTTI still changes the style.
    button->SetUIStyle(WinXP);
    EXPECT_EQ(button->UIStyle(), WinXP);
    EXPECT_EQ(GetOrdProp(button, "UIStyle"), FromThemeFile);
    SetOrdProp(button, "UIStyle", MacOS);
    EXPECT_EQ(button->UIStyle(), MacOS);
}

TEST_F(SuiSmallButtonTest, AControlButtonShowsItsFrameAndTheNextUnderTheMouse)
{
    auto* button = New<TsuiControlButton>(form);
    // Defaults before anything is set: DeepBlue, no tab stop, theme ID 0.
    EXPECT_EQ(button->UIStyle(), DeepBlue);
    EXPECT_FALSE(button->TabStop());
    EXPECT_EQ(button->ThemeID(), 0);
    button->SetParent(form);
    button->SetBounds(8, 8, 30, 30);
    button->SetFileTheme(theme);
    button->SetUIStyle(FromThemeFile);
    button->SetThemeID(SUI_THEME::TitleBarButtonImage);
    // Six frames over the 24-pixel strip gives frames 4 pixels wide, each 3 rows high.
    button->SetPicCount(6);
    // Frames count from 1 here: index 3 is the third frame, columns 8..11, blue (0xFF0000); under
    // the mouse the next one, yellow (0x00FFFF), is shown.
    button->SetPicIndex(3);
    form->Show();
    Pump();
    EXPECT_EQ(PixelOf(button, 1, 1), 0xFF0000) << "frame 3";
    // The 30 x 30 bounds give way to the frame's 4 x 3 size.
    EXPECT_EQ(button->Width(), 4) << "the frame's size";
    EXPECT_EQ(button->Height(), 3);
    MouseMove(button, 1, 1);
    EXPECT_EQ(PixelOf(button, 1, 1), 0x00FFFF) << "frame 4 under the mouse";
    MouseDown(button, 1, 1);
    // Only hovering moves to the next frame; pressing and disabling both keep frame 3.
    EXPECT_EQ(PixelOf(button, 1, 1), 0xFF0000) << "pressed: frame 3";
    MouseUp(button, 1, 1);
    button->SetEnabled(false);
    EXPECT_EQ(PixelOf(button, 1, 1), 0xFF0000) << "disabled: frame 3";
}

TEST_F(SuiSmallButtonTest, ArrowButtonsDrawTheirTriangleOnTheThemedFace)
{
    auto* button = New<TsuiArrowButton>(form);
    EXPECT_EQ(button->Arrow(), suiUp);
    button->SetParent(form);
    button->SetBounds(8, 8, 16, 16);
    button->SetFileTheme(theme);
    button->SetUIStyle(FromThemeFile);
    // The caption has to stay undrawn: check demands green everywhere outside the triangle's box.
    button->SetCaption("ignored");
    // X = (16 - 6) / 2 = 5, Y = (16 - 3) / 2 = 6: the triangle's corners are
    // black, and nothing outside its box (5, 6) - (11, 9) is.
    auto check = [&](const std::vector<std::string>& rows, std::initializer_list<POINT> corners) {
        for (const POINT& p : corners)
            EXPECT_EQ(rows[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)], '#') << p.x << "," << p.y;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                if (x < 5 || x > 11 || y < 6 || y > 9)
                    EXPECT_EQ(c, 'g') << x << "," << y;
                else
                    EXPECT_TRUE(c == 'g' || c == '#') << x << "," << y;
            }
        }
    };
    // Pointing up: the base corners at (5, 9) and (11, 9) and the apex at (8, 6).
    check(Paint(button), {{5, 9}, {8, 6}, {11, 9}});
    button->SetArrow(suiDown);
    const std::vector<std::string> down = Paint(button);
    check(down, {{5, 6}, {8, 9}, {11, 6}});
    // At the bottom row of a down arrow only the apex at column 8 is black, so column 7 stays
    // green.
    EXPECT_EQ(down[9][7], 'g') << "pointing down";
}

TEST_F(SuiSmallButtonTest, ArrowButtonsTakeTheirTransparencyFromTheTheme)
{
    // With a skintest::TsuiForm of style MacOS on the form, a new arrow button owned by the form
    // starts in MacOS and transparent; switching it to WinXP turns the transparency off.
    auto* frame = New<skintest::TsuiForm>(form);
    frame->SetParent(form);
    frame->style = MacOS;
    auto* onMac = New<TsuiArrowButton>(form);
    EXPECT_EQ(onMac->UIStyle(), MacOS);
    EXPECT_TRUE(onMac->Transparent());
    onMac->SetUIStyle(WinXP);
    EXPECT_FALSE(onMac->Transparent());
}

TEST_F(SuiSmallButtonTest, TheSpeedButtonFramesItsGlyphWhileTheMouseIsOver)
{
    auto* button = New<TsuiToolBarSpeedButton>(form);
    // A new speed button is 18 x 18 before any bounds are set.
    EXPECT_EQ(button->Width(), 18);
    EXPECT_EQ(button->Height(), 18);
    button->SetParent(form);
    button->SetBounds(8, 8, 6, 6);
    button->SetColor(clWhite);
    TBitmap glyph;
    // The bottom-left colour is the glyph's transparent colour.
    FromRows(glyph, {"rrrr", "rrrr", "rrrr", "mrrr"});
    button->SetGlyph(&glyph);
    form->Show();
    Pump();
    // The 4 x 4 glyph sits at offset (6 - 4) / 2 = 1 in the 6 x 6 button, and there is no frame
    // while the mouse is elsewhere.
    EXPECT_EQ(Paint(button), (std::vector<std::string>{"......", ".rrrr.", ".rrrr.", ".rrrr.", "..rrr.", "......"}));
    MouseMove(button, 3, 3);
    EXPECT_TRUE(button->MouseIn());
    // While hovering, the outer ring of pixels turns black around the glyph.
    EXPECT_EQ(Paint(button), (std::vector<std::string>{"######", "#rrrr#", "#rrrr#", "#rrrr#", "#.rrr#", "######"}));
    // Moving the mouse far from the button, onto the form, clears MouseIn.
    MouseMove(form, 150, 100);
    EXPECT_FALSE(button->MouseIn());

    // Without a glyph: the colour only, even under the mouse.
    auto* empty = New<TsuiToolBarSpeedButton>(form);
    empty->SetParent(form);
    empty->SetBounds(40, 8, 4, 4);
    empty->SetColor(clWhite);
    // Hovering over a button with no glyph still paints only the white colour, with no frame.
    MouseMove(empty, 1, 1);
    EXPECT_EQ(Paint(empty), (std::vector<std::string>(4, "....")));
}
