// A form with a panel, buttons, a web browser and a status bar shown through the SDL2
// display on a real (virtual) X server: CTest runs this under tests/with-xvfb as
// vcl.sdl_under_xvfb; without an X display it skips. The screenshot is also
// written to sdl_browser_form.png in the working folder for a look by eye.
#include "tests/platform/vcl/SdlForm.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/StatusBar.h"
#include "platform/win/User.h"

TEST_F(SdlForm, ShowsAWebBrowserWithAPage)
{

    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 40, 320, 200);
    form->SetColor(clWhite);
    form->SetCaption("Marrowgate");
    auto* panel = New<TPanel>(form);
    panel->SetParent(form);
    panel->SetAlign(alTop);
    panel->SetHeight(50);
    panel->SetColor(clYellow);
    panel->SetCaption("");
    auto* ok = New<TButton>(form);
    ok->SetParent(panel);
    ok->SetBounds(10, 12, 75, 25);
    ok->SetCaption("OK");
    auto* cancel = New<TButton>(form);
    cancel->SetParent(panel);
    cancel->SetBounds(95, 12, 75, 25);
    cancel->SetCaption("Cancel");
    // A browser showing a page with a coloured table cell.
    const AnsiString page = TempFolder() + "mg_sdl_browser.html";
    if (FILE* f = std::fopen(NativePath(page).c_str(), "wb")) {
        std::fputs("<html><body style='margin:4px'><table cellspacing=0><tr>"
                   "<td style='background-color:#00C000;width:60px;height:40px'>Cell</td>"
                   "</tr></table></body></html>",
                   f);
        std::fclose(f);
    }
    auto* browser = New<TCppWebBrowser>(form);
    browser->SetParent(form);
    browser->SetBounds(170, 60, 140, 110);
    browser->Navigate(page);
    auto* status = New<TStatusBar>(form);
    status->SetParent(form);
    status->Panels()->Add()->SetText("Ready");
    status->Panels()->Add()->SetWidth(100);
    form->Show();
    HDC dc = Shoot(form, "sdl_browser_form.png");
    ASSERT_NE(dc, nullptr);
    const COLORREF face = ColorToRGB(clBtnFace);
    // The panel's yellow beside the buttons, the buttons' face on it, the
    // form's white below, the status bar's face at the bottom.
    EXPECT_EQ(GetPixel(dc, 250, 25), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(dc, 10 + 5, 12 + 20), face);
    EXPECT_EQ(GetPixel(dc, 95 + 70, 12 + 20), face);
    EXPECT_EQ(GetPixel(dc, 160, 120), RGB(255, 255, 255));
    // The browser's page: the cell's green inside its sunken frame.
    EXPECT_EQ(GetPixel(dc, 170 + 2 + 4 + 50, 60 + 2 + 4 + 35), RGB(0, 0xC0, 0));
    EXPECT_EQ(GetPixel(dc, 150, 200 - 10), face);
    // The buttons have frames: a dark pixel at each button's bottom-right.
    EXPECT_NE(GetPixel(dc, 10 + 74, 12 + 24), face);
    DeleteFile(page);
}
