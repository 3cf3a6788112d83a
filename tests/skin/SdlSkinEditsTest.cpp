// A form holding the skinned edits, number and spin edits, combo boxes,
// check list box and data grid, all themed from the program's theme pack,
// shown through the SDL2 display on a (virtual) X server: CTest runs it
// under tests/with-xvfb as skin.sdl_under_xvfb; without an X display it skips. The
// screenshot goes to sdl_skin_edits.png in the working folder.
#include "tests/platform/vcl/SdlForm.h"

#include "platform/db/DataSource.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/User.h"
#include "skin/SUICheckListBox.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "skin/SUIMgr.h"
#include "tests/platform/db/VectorDataSet.h"
#include "tests/skin/SkinTest.h"

using SdlSkinForm = SdlForm;

namespace {

// The control's pixel (x, y) of its window in the screenshot of `form`.
COLORREF WindowPixel(HDC shot, TForm* form, TWinControl* control, int x, int y)
{
    // Window rects, not client rects, are compared, so (0, 0) is the control's outer top-left
    // pixel, which the border checks read. For example, a form window left at 40 and a control
    // window left at 48 map x 0 to column 8 of the shot.
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    RECT rect{};
    GetWindowRect(control->Handle(), &rect);
    return GetPixel(shot, rect.left - window.left + x, rect.top - window.top + y);
}

// Each control is owned by the form, parented to it, sized, and themed from the pack file.
template <typename T>
T* Place(TForm* form, TsuiFileTheme* theme, int x, int y, int w, int h)
{
    auto* control = New<T>(form);
    control->SetParent(form);
    control->SetBounds(x, y, w, h);
    control->SetFileTheme(theme);
    control->SetUIStyle(FromThemeFile);
    return control;
}

}  // namespace

TEST_F(SdlSkinForm, ShowsTheSkinnedEditsListsAndGridThemedFromTheProgramsPack)
{
    TSkinScope skin;
    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(40, 40, 560, 420);
    auto* theme = New<TsuiFileTheme>(form);
    theme->SetThemeFile(BrantorThemeFile());
    // Stops the test before any control is placed if the pack could not be read.
    ASSERT_TRUE(theme->CanUse());
    form->SetColor(theme->GetColor(SUI_THEME::FormBackgroundColor));

    auto* edit = Place<TsuiEdit>(form, theme, 8, 8, 120, 21);
    edit->SetText("trader@example.com");
    auto* password = Place<TsuiMaskEdit>(form, theme, 8, 36, 120, 21);
    password->SetPasswordChar('*');
    password->SetText("secret");
    auto* price = Place<TsuiNumberEdit>(form, theme, 136, 8, 90, 21);
    price->SetMask("0.0000");
    // Shown as 1.0825 through the four-place mask, which the end of the test checks.
    price->SetValue(1.0825);
    auto* pips = Place<TsuiSpinEdit>(form, theme, 136, 36, 90, 21);
    pips->SetMinValue(0);
    pips->SetMaxValue(500);
    pips->SetValue(25);

    auto* pairs = Place<TsuiComboBox>(form, theme, 240, 8, 140, 21);
    pairs->SetStyle(csDropDownList);
    for (const char* pair : {"EURUSD", "GBPUSD", "USDJPY"})
        pairs->Items()->Add(pair);
    pairs->SetItemIndex(0);
    // A second list combo, disabled, supplies the grey arrow checked below.
    auto* disabled = Place<TsuiComboBox>(form, theme, 240, 36, 140, 21);
    disabled->SetStyle(csDropDownList);
    disabled->Items()->Add("Market");
    disabled->SetItemIndex(0);
    disabled->SetEnabled(false);
    // These two are placed for the screenshot only; nothing below reads them.
    Place<TsuiDriveComboBox>(form, theme, 392, 8, 150, 21);
    Place<TsuiFilterComboBox>(form, theme, 392, 36, 150, 21);

    auto* options = Place<TsuiCheckListBox>(form, theme, 8, 70, 200, 90);
    for (const char* option : {"E-mail", "Text message", "Pop-up window"})
        options->Items()->Add(option);
    // Items 0 and 2 are checked while item 1 is selected, so the shot shows both states apart.
    options->SetChecked(0, true);
    options->SetChecked(2, true);
    options->SetItemIndex(1);

    auto* data = New<TVectorDataSet>(form);
    data->AddDef("Pair", ftString, 10);
    data->AddDef("Price", ftFloat);
    data->AddRow({"EURUSD", 1.0825});
    data->AddRow({"GBPUSD", 1.2650});
    data->AddRow({"USDJPY", 151.20});
    auto* source = New<TDataSource>(form);
    source->SetDataSet(data);
    // The data set is bound to the source and then opened before the grid is attached to that
    // source.
    data->Open();
    auto* grid = Place<TsuiDBGrid>(form, theme, 8, 172, 530, 190);
    grid->SetDataSource(source);

    form->Show();
    HDC dc = Shoot(form, "sdl_skin_edits.png");
    ASSERT_NE(dc, nullptr);

    // ColorToRGB turns the pack's colour into a plain RGB value that can match GetPixel's result.
    const auto border = static_cast<COLORREF>(ColorToRGB(theme->GetColor(SUI_THEME::ControlBorderColor)));
    // Pixel (0, 0) of each window is its top-left border pixel; the class name marks which control
    // failed.
    for (TWinControl* control : std::initializer_list<TWinControl*>{edit, password, price, pips, pairs, options, grid})
        EXPECT_EQ(WindowPixel(dc, form, control, 0, 0), border) << control->ClassName();
    // The combo's button in the pack's form background, the disabled arrow grey.
    COMBOBOXINFO info{};
    GetComboBoxInfo(pairs->Handle(), &info);
    EXPECT_EQ(WindowPixel(dc, form, pairs, info.rcButton.right - 2, info.rcButton.top + 2),
              static_cast<COLORREF>(ColorToRGB(theme->GetColor(SUI_THEME::FormBackgroundColor))));
    // ax is 3 left of the button's horizontal centre, and ay is half its height. A button from 119
    // to 137 and 17 high gives ax 125 and ay 8, so the pixel read is column 128, row 9.
    const int ax = (info.rcButton.right - info.rcButton.left) / 2 + info.rcButton.left - 3;
    const int ay = (info.rcButton.bottom - info.rcButton.top) / 2;
    // 0x00808080 is mid grey in COLORREF's 0x00BBGGRR form.
    EXPECT_EQ(WindowPixel(dc, form, disabled, ax + 3, ay + 1), 0x00808080u);
    EXPECT_EQ(price->Text(), "1.0825");
    EXPECT_EQ(pips->Text(), "25");
}
