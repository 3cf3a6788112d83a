// A form themed from the program's theme pack "brantor.sui", with its
// skinned frame, title bar and main menu, and an MDI parent with its frame
// and two framed children, one maximised, shown through the SDL2 display on
// a real (virtual) X server: CTest runs these under tests/with-xvfb as
// skin.sdl_under_xvfb; without an X display they skip. The screenshots are
// also written to sdl_skin_form.png and sdl_skin_mdi_form.png in the working
// folder for a look by eye.
#include "tests/platform/vcl/SdlForm.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIMDIForm.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

#include <memory>
#include <set>

using SdlSkinForm = SdlForm;

namespace {

TsuiMainMenu* MenuOf(TForm* form, std::initializer_list<const char*> captions)
{
    auto* menu = New<TsuiMainMenu>(form);
    for (const char* caption : captions) {
        auto* item = New<TMenuItem>(form);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    return menu;
}

}  // namespace

TEST_F(SdlSkinForm, ShowsTheFrameTitleBarAndMenuOfTheProgramsTheme)
{
    TSkinScope skin;
    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBorderStyle(bsDialog);
    form->SetBounds(40, 40, 420, 260);
    form->SetCaption("Marrowgate");
    auto* theme = New<TsuiFileTheme>(form);
    theme->SetThemeFile(BrantorThemeFile());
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

TEST_F(SdlSkinForm, ShowsAnMDIParentWithTwoChildrenOneMaximised)
{
    TSkinScope skin;
    TForm* main = nullptr;
    Application->CreateForm(&main);
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(30, 30, 560, 400);
    main->SetCaption("Marrowgate");
    main->Show();
    auto* theme = New<TsuiFileTheme>(main);
    theme->SetThemeFile(BrantorThemeFile());
    ASSERT_TRUE(theme->CanUse());
    auto* frame = new TsuiMDIForm(main);
    frame->SetFileTheme(theme);
    frame->SetUIStyle(FromThemeFile);
    frame->SetMenu(MenuOf(main, {"&File", "&Window", "&Help"}));
    // The window takes the pack's frame at its next size.
    main->SetBounds(30, 30, 560, 401);

    TForm* children[2] = {};
    const char* captions[2] = {"Signals", "Performance"};
    for (int i = 0; i < 2; ++i) {
        TForm* child = New<TForm>(Application);
        child->SetFormStyle(fsMDIChild);
        child->SetCaption(captions[i]);
        child->SetBounds(10 + 30 * i, 10 + 30 * i, 260, 180);
        auto* childFrame = New<TsuiForm>(child);
        childFrame->SetParent(child);
        childFrame->SetFileTheme(theme);
        childFrame->SetUIStyle(FromThemeFile);
        child->Show();
        children[i] = child;
    }
    children[1]->SetWindowState(wsMaximized);
    HDC dc = Shoot(main, "sdl_skin_mdi_form.png");
    ASSERT_NE(dc, nullptr);

    // A picture, not one colour.
    const int width = main->Width();
    const int height = main->Height();
    std::set<COLORREF> colours;
    for (int x = 0; x < width; x += 3)
        for (int y = 0; y < height; y += 3)
            colours.insert(GetPixel(dc, x, y));
    EXPECT_GT(colours.size(), 8u);

    // The frame's border in the pack's colour, the caption on its title bar.
    const COLORREF border = static_cast<COLORREF>(theme->GetColor(SUI_THEME::FormBorderColor));
    EXPECT_EQ(GetPixel(dc, 0, height - 40), border);
    EXPECT_EQ(GetPixel(dc, width - 1, height - 40), border);
    const COLORREF titleInk = static_cast<COLORREF>(theme->GetColor(SUI_THEME::TitleBarFontColor));
    int ink = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 3; y < frame->TitleBar()->Height(); ++y)
            ink += GetPixel(dc, x, y) == titleInk ? 1 : 0;
    EXPECT_GT(ink, 20) << "the caption is written on the title bar";

    // The menu bar in the pack's colours with its captions, and at its right
    // the maximised child's control buttons with their pictures.
    TsuiMenuBar* bar = frame->MenuBar();
    ASSERT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(ShotPixel(dc, main, bar, bar->Width() / 2 + 40, bar->Height() / 2),
              static_cast<COLORREF>(frame->MenuBarColor()));
    const COLORREF menuInk = static_cast<COLORREF>(theme->GetColor(SUI_THEME::MenuFontColor));
    int menuText = 0;
    for (int x = 0; x < bar->Buttons(2)->Left() + bar->Buttons(2)->Width(); ++x)
        for (int y = 0; y < bar->Height(); ++y)
            menuText += ShotPixel(dc, main, bar, x, y) == menuInk ? 1 : 0;
    EXPECT_GT(menuText, 20) << "File, Window and Help are written on the menu bar";
    for (int i = 0; i < 3; ++i) {
        TsuiToolBarSpeedButton* button = frame->ControlButton(static_cast<TsuiMDIControlButton>(i));
        ASSERT_TRUE(button->Visible()) << i;
        int dark = 0;
        for (int x = 0; x < button->Width(); ++x)
            for (int y = 0; y < button->Height(); ++y)
                dark += ShotPixel(dc, main, button, x, y) == 0 ? 1 : 0;
        EXPECT_GT(dark, 4) << "the glyph of control button " << i;
    }

    // The maximised child fills the client area with its own background.
    const COLORREF childBack = static_cast<COLORREF>(theme->GetColor(SUI_THEME::FormBackgroundColor));
    EXPECT_EQ(ShotPixel(dc, main, children[1], children[1]->ClientWidth() / 2, children[1]->ClientHeight() / 2),
              childBack);
}
