// A page control with its tab sheets, a tab control with its tabs at the
// bottom, and a skinned message box beside them, all themed from the
// program's theme pack and shown through the SDL2 display on a (virtual) X
// server: CTest runs it under tests/with-xvfb as skin.sdl_under_xvfb; without an X
// display it skips. The form and the box side by side go to
// sdl_skin_dialogs.png in the working folder.
#include "tests/platform/vcl/SdlForm.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/win/Display.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIDialog.h"
#include "skin/SUIForm.h"
#include "skin/SUIMgr.h"
#include "skin/SUIPageControl.h"
#include "skin/SUITabControl.h"
#include "tests/skin/SkinTest.h"

#include <memory>

using SdlSkinForm = SdlForm;

TEST_F(SdlSkinForm, ShowsThePageAndTabControlsAndAMessageBoxThemedFromTheProgramsPack)
{
    TSkinScope skin;
    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(40, 40, 460, 360);
    auto* theme = New<TsuiFileTheme>(form);
    theme->SetThemeFile(BrantorThemeFile());
    ASSERT_TRUE(theme->CanUse());
    form->SetColor(theme->GetColor(SUI_THEME::FormBackgroundColor));

    auto* pages = New<TsuiPageControl>(form);
    pages->SetParent(form);
    pages->SetBounds(8, 8, 430, 200);
    pages->SetFileTheme(theme);
    pages->SetUIStyle(FromThemeFile);
    TsuiTabSheet* live = nullptr;
    for (const char* caption : {"Live orders", "Pending orders", "Performance", "Log"}) {
        auto* sheet = New<TsuiTabSheet>(form);
        sheet->SetCaption(caption);
        sheet->SetPageControl(pages);
        if (live == nullptr)
            live = sheet;
    }
    pages->SetActivePage(live);
    auto* refresh = New<TsuiButton>(form);
    refresh->SetParent(live);
    refresh->SetBounds(10, 10, 80, 27);
    refresh->SetFileTheme(theme);
    refresh->SetUIStyle(FromThemeFile);
    refresh->SetCaption("Refresh");

    auto* chart = New<TsuiTabControl>(form);
    chart->SetParent(form);
    chart->SetBounds(8, 216, 430, 100);
    chart->SetFileTheme(theme);
    chart->SetUIStyle(FromThemeFile);
    chart->SetTabPosition(suiBottom);
    {
        TStringList tabs;
        for (const char* pair : {"EURUSD", "GBPUSD", "USDJPY", "USDCHF", "AUDUSD", "USDCAD", "NZDUSD"})
            tabs.Add(pair);
        chart->SetTabs(&tabs);
    }
    chart->SetTabIndex(1);

    std::unique_ptr<TsuiMessageDialog> dialog(New<TsuiMessageDialog>(nullptr));
    dialog->SetFileTheme(theme);
    dialog->SetUIStyle(FromThemeFile);
    dialog->SetCaption("Marrowgate");
    dialog->SetText("The order was sent to the server. Do you want to open the list of live orders now?");
    dialog->SetIconType(suiInformation);
    dialog->SetButtonCount(2);
    dialog->SetButtonCaption(1, "Yes");
    dialog->SetButtonModalResult(1, mrYes);
    dialog->SetButtonCaption(2, "No");
    dialog->SetButtonModalResult(2, mrNo);
    std::unique_ptr<TfrmMsg> box = dialog->CreateWindow();
    box->SetPosition(poDesigned);
    box->SetLeft(520);
    box->SetTop(40);

    form->Show();
    box->Show();
    HDC dc = Shoot(form, "sdl_skin_dialogs.png");
    ASSERT_NE(dc, nullptr);
    HBITMAP boxShot = CurrentDisplay().Screenshot(box->Handle());
    ASSERT_NE(boxShot, nullptr);
    HDC boxDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBox = SelectObject(boxDc, boxShot);

    // The form and the box side by side, for a look by eye.
    RECT formRect{};
    GetWindowRect(form->Handle(), &formRect);
    RECT boxRect{};
    GetWindowRect(box->Handle(), &boxRect);
    const int fw = formRect.right - formRect.left;
    const int fh = formRect.bottom - formRect.top;
    const int bw = boxRect.right - boxRect.left;
    const int bh = boxRect.bottom - boxRect.top;
    {
        TBitmap both;
        both.SetSize(fw + 16 + bw, std::max(fh, bh));
        both.Canvas()->Brush()->SetColor(clWhite);
        both.Canvas()->FillRect(RECT{0, 0, both.Width(), both.Height()});
        HDC to = both.Canvas()->Handle();
        BitBlt(to, 0, 0, fw, fh, dc, 0, 0, SRCCOPY);
        BitBlt(to, fw + 16, 0, bw, bh, boxDc, 0, 0, SRCCOPY);
        EXPECT_TRUE(SavePngFile(both.Handle(), "sdl_skin_dialogs.png"));
    }

    // The page control's strip: the active tab's picture from the pack, and
    // the body's border in the pack's control border colour.
    TsuiTabControlTopPanel* strip = pages->TopPanel();
    TBitmap active;
    theme->GetBitmap(SUI_THEME::TabControlTabImage, &active, 2, 1);
    ASSERT_FALSE(active.Empty());
    // Row 2 of the picture, above the caption, in the stretched middle.
    EXPECT_EQ(ShotPixel(dc, form, strip, 10 + strip->TabWidth(0) / 2, 1 + 2),
              static_cast<COLORREF>(ColorToRGB(active.Canvas()->Pixels(active.Width() / 2, 2))));
    const COLORREF border = ColorToRGB(theme->GetColor(SUI_THEME::ControlBorderColor));
    EXPECT_EQ(ShotPixel(dc, form, pages, 0, 150), border);
    EXPECT_EQ(ShotPixel(dc, form, pages, pages->Width() - 1, 150), border);
    // The tab control's body border along its top (the strip is at the bottom).
    EXPECT_EQ(ShotPixel(dc, form, chart, 200, 0), border);
    EXPECT_EQ(chart->TopPanel()->Top(), chart->Height() - chart->TopPanel()->Height());

    // The box: the two buttons, the last ending 24 pixels from the edge, and
    // the pack's button picture on the one without the focus.
    std::vector<TsuiButton*> buttons;
    for (int i = 0; i < box->ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TsuiButton*>(box->Components(i)))
            buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons.front()->Left() + 73, box->Width() - 24);
    EXPECT_TRUE(box->Image1->Visible());
    TBitmap face;
    theme->GetBitmap(SUI_THEME::ButtonImage, &face, 3, 1);
    ASSERT_FALSE(face.Empty());
    EXPECT_EQ(ShotPixel(boxDc, box.get(), buttons.front(), 3, buttons.front()->Height() - 4),
              static_cast<COLORREF>(ColorToRGB(face.Canvas()->Pixels(3, face.Height() - 4))));

    SelectObject(boxDc, oldBox);
    DeleteDC(boxDc);
    DeleteObject(boxShot);
    box.reset();
}
