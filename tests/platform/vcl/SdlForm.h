// The fixture of the SdlForm tests: forms shown through the SDL2 display on a
// real (virtual) X server. CTest runs them under tests/with-xvfb as
// vcl.sdl_under_xvfb; without an X display they skip, and under Xvfb
// (MG_XVFB set) a display SDL2 cannot open is a failure.
#pragma once

#include <gtest/gtest.h>

#include "platform/gdi/WinTypes.h"

class TDisplay;
class TForm;

class SdlForm : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Turns the loop until the form has painted, takes its screenshot, saves
    // it as `png` in the working folder for a look by eye, and returns a
    // memory DC holding it (owned by the fixture), or nullptr on failure.
    HDC Shoot(TForm* form, const char* png);

private:
    TDisplay* display_ = nullptr;
    bool started_ = false;
    HBITMAP shot_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};
