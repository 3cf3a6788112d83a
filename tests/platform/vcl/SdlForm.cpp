/*
 * Shows forms through an SDL2 display for the SdlForm tests. SetUp skips when no DISPLAY is set.
 * It also skips when SDL2 cannot open the display, unless MG_XVFB is set, in which case that is a
 * failure. Otherwise it installs the display and starts the window and form layers. Shoot pumps
 * messages, screenshots the form, saves it as PNG and selects it into a memory DC. TearDown
 * releases the DC and bitmap, then shuts the layers down only if SetUp got that far.
 */
#include "tests/platform/vcl/SdlForm.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/Display.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/User.h"

void SdlForm::SetUp()
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display; CTest runs this test under tests/with-xvfb (vcl.sdl_under_xvfb)";
    std::string error;
    std::unique_ptr<TDisplay> sdl = CreateSdlDisplay(&error);
    if (!sdl) {
        if (std::getenv("MG_XVFB") != nullptr)
            FAIL() << "SDL2 could not open the virtual display: " << error;
        GTEST_SKIP() << "SDL2 cannot open the display: " << error;
    }
    // Keeps a raw pointer before SetDisplay takes ownership; Shoot uses it for screenshots.
    display_ = sdl.get();
    SetDisplay(std::move(sdl));
    WinInit();
    FormsInit();
    started_ = true;
    ASSERT_STREQ(CurrentDisplay().Name(), "sdl");
}

void SdlForm::TearDown()
{
    if (dc_ != nullptr) {
        // Selects the original object back so the screenshot bitmap is no longer in the DC when
        // both are deleted.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    if (shot_ != nullptr)
        DeleteObject(shot_);
    if (started_) {
        FormsShutdown();
        WinShutdown();
    }
}

HDC SdlForm::Shoot(TForm* form, const char* png)
{
    // Fifty passes of the message loop give the form time to paint before the screenshot.
    for (int i = 0; i < 50; ++i)
        Application->ProcessMessages();
    shot_ = display_->Screenshot(form->Handle());
    if (shot_ == nullptr) {
        ADD_FAILURE() << "no screenshot of the form";
        return nullptr;
    }
    EXPECT_TRUE(SavePngFile(shot_, png));
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, shot_);
    return dc_;
}
