// A form holding the skinned buttons, check boxes, radio buttons, group
// boxes, check and radio groups, panels, progress bar and status bar, all
// themed from the program's theme pack, shown through the SDL2 display on a
// (virtual) X server: CTest runs it under tests/with-xvfb as skin.sdl_under_xvfb;
// without an X display it skips. The screenshot goes to sdl_skin_controls.png in
// the working folder.
#include "tests/platform/vcl/SdlForm.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIGroupBox.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"
#include "skin/SUIProgressBar.h"
#include "skin/SUIRadioGroup.h"
#include "skin/SUIStatusBar.h"
#include "tests/skin/SkinTest.h"

using SdlSkinForm = SdlForm;

namespace {

template <typename T>
T* Place(TForm* form, TsuiFileTheme* theme, TWinControl* parent, int x, int y, int w, int h)
{
    auto* control = New<T>(form);
    control->SetParent(parent);
    control->SetBounds(x, y, w, h);
    control->SetFileTheme(theme);
    control->SetUIStyle(FromThemeFile);
    return control;
}

}  // namespace

TEST_F(SdlSkinForm, ShowsTheSkinnedControlsThemedFromTheProgramsPack)
{
    TSkinScope skin;
    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(40, 40, 520, 400);
    auto* theme = New<TsuiFileTheme>(form);
    theme->SetThemeFile(BrantorThemeFile());
    ASSERT_TRUE(theme->CanUse());
    form->SetColor(theme->GetColor(SUI_THEME::FormBackgroundColor));

    auto* ok = Place<TsuiButton>(form, theme, form, 8, 8, 80, 27);
    ok->SetCaption("&Ok");
    ok->SetDefault(true);
    auto* image = Place<TsuiImageButton>(form, theme, form, 96, 8, 27, 27);
    {
        TBitmap picture;
        FromRows(picture, std::vector<std::string>(27, std::string(27, 'c')));
        TPicture normal;
        normal.Assign(&picture);
        image->SetPicNormal(&normal);
    }
    auto* control = Place<TsuiControlButton>(form, theme, form, 130, 8, 20, 20);
    control->SetThemeID(SUI_THEME::TitleBarButtonImage);
    control->SetPicCount(18);
    control->SetPicIndex(1);
    Place<TsuiArrowButton>(form, theme, form, 180, 8, 16, 12);
    auto* down = Place<TsuiArrowButton>(form, theme, form, 180, 20, 16, 12);
    down->SetArrow(suiDown);
    auto* speed = New<TsuiToolBarSpeedButton>(form);
    speed->SetParent(form);
    speed->SetBounds(204, 8, 18, 18);
    speed->SetColor(form->Color());
    {
        TBitmap glyph;
        // The bottom-left colour is the glyph's transparent colour.
        std::vector<std::string> rows(16, std::string(16, 'r'));
        rows[15][0] = 'm';
        FromRows(glyph, rows);
        speed->SetGlyph(&glyph);
    }

    auto* check = Place<TsuiCheckBox>(form, theme, form, 8, 44, 120, 17);
    check->SetCaption("Remember me");
    check->SetChecked(true);
    check->SetParentColor(true);
    auto* radio = Place<TsuiRadioButton>(form, theme, form, 140, 44, 120, 17);
    radio->SetCaption("Live account");
    radio->SetChecked(true);
    radio->SetParentColor(true);

    auto* box = Place<TsuiGroupBox>(form, theme, form, 8, 70, 240, 80);
    box->SetCaption("Connection");
    auto* inside = Place<TsuiCheckBox>(form, theme, box, 10, 24, 120, 17);
    inside->SetCaption("Use proxy");
    inside->SetParentColor(true);

    auto* checks = Place<TsuiCheckGroup>(form, theme, form, 260, 8, 240, 80);
    checks->SetCaption("Pairs");
    checks->SetColumns(2);
    for (const char* pair : {"EURUSD", "GBPUSD", "USDJPY"})
        checks->Items()->Add(pair);
    checks->SetChecked(1, true);
    auto* radios = Place<TsuiRadioGroup>(form, theme, form, 260, 96, 240, 80);
    radios->SetCaption("Signals");
    for (const char* kind : {"All", "Open only", "Closed only"})
        radios->Items()->Add(kind);
    radios->SetItemIndex(0);

    auto* panel = Place<TsuiPanel>(form, theme, form, 8, 160, 240, 140);
    panel->SetCaption("Account");
    auto* bar = Place<TsuiProgressBar>(form, theme, panel, 10, 40, 200, 12);
    bar->SetPosition(60);

    auto* status = New<TsuiStatusBar>(form);
    status->SetParent(form);
    status->SetFileTheme(theme);
    status->SetUIStyle(FromThemeFile);
    status->SetSimplePanel(true);
    status->SetSimpleText("Connected");

    form->Show();
    HDC dc = Shoot(form, "sdl_skin_controls.png");
    ASSERT_NE(dc, nullptr);

    // The check box's box: frame 1 (checked) of the pack's picture.
    TBitmap frame;
    theme->GetBitmap(SUI_THEME::CheckBoxImage, &frame, 4, 1);
    ASSERT_FALSE(frame.Empty());
    const int by = (check->ClientHeight() - frame.Height()) / 2;
    const int mid = frame.Height() / 2;
    EXPECT_EQ(ShotPixel(dc, form, check, 1 + mid, by + mid), static_cast<COLORREF>(frame.Canvas()->Pixels(mid, mid)));
    // The group box's bottom border line, in the pack's control border colour.
    EXPECT_EQ(ShotPixel(dc, form, box, 100, box->Height() - 1),
              static_cast<COLORREF>(ColorToRGB(theme->GetColor(SUI_THEME::ControlBorderColor))));
    // The image button's picture and the arrow button's black triangle.
    EXPECT_EQ(ShotPixel(dc, form, image, 13, 13), static_cast<COLORREF>(0xFFFF00));
    EXPECT_EQ(ShotPixel(dc, form, down, 8, (12 - 3) / 2), static_cast<COLORREF>(0));
    // The status bar in the pack's form background, with the grip lines.
    const COLORREF background = ColorToRGB(theme->GetColor(SUI_THEME::FormBackgroundColor));
    EXPECT_EQ(ShotPixel(dc, form, status, status->Width() - 12, status->Height() - 2), background);
    EXPECT_EQ(ShotPixel(dc, form, status, status->Width() - 15, status->Height() - 1),
              static_cast<COLORREF>(ColorToRGB(clInactiveCaption)));
    EXPECT_EQ(ShotPixel(dc, form, speed, 8, 8), static_cast<COLORREF>(0x0000FF));
    // The radio group's first item is the checked one.
    EXPECT_EQ(radios->ItemIndex(), 0);
}
