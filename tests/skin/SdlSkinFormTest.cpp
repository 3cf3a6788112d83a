// A form themed from the program's theme pack "brantor.sui", with its
// skinned frame, title bar and main menu, shown through the SDL2 display on
// a real (virtual) X server: CTest runs this under xvfb-run as
// skin.sdl_under_xvfb; without an X display it skips. The screenshot is
// also written to sdl_skin_form.png in the working folder for a look by eye.
#include "tests/platform/vcl/SdlForm.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/win/User.h"
#include "skin/SUIForm.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

#include <memory>

using SdlSkinForm = SdlForm;

TEST_F(SdlSkinForm, ShowsTheFrameTitleBarAndMenuOfTheProgramsTheme)
{
    TSkinScope skin;
    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBorderStyle(bsDialog);
    form->SetBounds(40, 40, 420, 260);
    form->SetCaption("Marrowgate");
    auto* theme = New<TsuiFileTheme>(form);
    theme->SetThemeFile(MG_BRANTOR_SUI);
    ASSERT_TRUE(theme->CanUse());
    auto* menu = New<TsuiMainMenu>(form);
    for (const char* caption : {"&File", "&View", "&Help"}) {
        auto* item = New<TMenuItem>(form);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    auto* frame = New<TsuiForm>(form);
    frame->SetParent(form);
    frame->SetMenu(menu);
    frame->SetFileTheme(theme);
    frame->SetUIStyle(FromThemeFile);
    form->Show();
    HDC dc = Shoot(form, "sdl_skin_form.png");
    ASSERT_NE(dc, nullptr);

    // The border in the pack's border colour, one pixel wide, with the
    // background colour inside it below the title bar.
    const COLORREF border = static_cast<COLORREF>(theme->GetColor(SUI_THEME::FormBorderColor));
    const COLORREF background = static_cast<COLORREF>(theme->GetColor(SUI_THEME::FormBackgroundColor));
    EXPECT_EQ(GetPixel(dc, 0, 200), border);
    EXPECT_EQ(GetPixel(dc, 419, 200), border);
    EXPECT_EQ(GetPixel(dc, 200, 259), border);
    EXPECT_EQ(GetPixel(dc, 1, 200), background);

    // The top strip and the title bar show the pack's title pictures.
    TBitmap left;
    theme->GetBitmap(SUI_THEME::TitleBarLeftImage, &left);
    ASSERT_GT(left.Height(), 10);
    for (int y : {0, 2, 5, left.Height() - 2})
        EXPECT_EQ(GetPixel(dc, 10, y), static_cast<COLORREF>(left.Canvas()->Pixels(10, y))) << y;
    // The caption is written in the title font colour.
    const COLORREF titleInk = static_cast<COLORREF>(theme->GetColor(SUI_THEME::TitleBarFontColor));
    int ink = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 3; y < left.Height(); ++y)
            ink += GetPixel(dc, x, y) == titleInk ? 1 : 0;
    EXPECT_GT(ink, 20) << "the caption is written on the title bar";

    // The menu bar below the title bar, in the menu bar colour, with the
    // captions of the main menu.
    ASSERT_NE(frame->MenuBar(), nullptr);
    ASSERT_EQ(frame->MenuBar()->ButtonCount(), 3);
    const int barTop = 3 + frame->MenuBar()->Top();
    const int barBottom = barTop + frame->MenuBar()->Height();
    EXPECT_EQ(GetPixel(dc, 380, (barTop + barBottom) / 2),
              static_cast<COLORREF>(theme->GetColor(SUI_THEME::MenuMenuBarColor)));
    const COLORREF menuInk = static_cast<COLORREF>(theme->GetColor(SUI_THEME::MenuFontColor));
    int menuText = 0;
    for (int x = 3; x < 200; ++x)
        for (int y = barTop; y < barBottom; ++y)
            menuText += GetPixel(dc, x, y) == menuInk ? 1 : 0;
    EXPECT_GT(menuText, 20) << "File, View and Help are written on the menu bar";
}
