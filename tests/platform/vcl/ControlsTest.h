// Support for the tests of controls, forms and the application: a fixture
// that runs each test on a fresh headless display and a manual clock, with
// helpers that pump the loop and inject mouse and keys, and small control
// classes that record what happens to them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/CustomControl.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Dispatches everything pending now (translating keys); returns the count.
    int Pump();
    // Input on the screen.
    static void MouseMove(int x, int y);
    static void Click(int x, int y);
    static void MouseDown(int x, int y);
    static void MouseUp(int x, int y);
    static void Key(BYTE vk, bool up);
    // Down and up, pumping after each.
    void Press(BYTE vk);
    void PressWith(BYTE modifier, BYTE vk);
    // A client point of a control in screen coordinates.
    static POINT ScreenPoint(TControl* control, int x, int y);
    // The colour of a pixel of a window's client area, as composed.
    [[nodiscard]] static COLORREF ClientPixel(HWND hwnd, int x, int y);
    // Reads a form file in its text form into `root`.
    static void ReadTextForm(TStream& text, TComponent* root);

    ManualClock clock;
    ScopedClock scopedClock{clock};
    THeadlessDisplay* display = nullptr;
};

// A shared log of what the recording controls saw, "Name:what".
std::vector<std::string>& EventLog();

// A windowed container that records focus, keys and clicks.
class TRecordingControl : public TCustomControl {
    MG_CLASS(TRecordingControl, TCustomControl)

    explicit TRecordingControl(TComponent* owner);

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    TColor paintColor = clNone;
    LRESULT dialogCode = 0;

protected:
    void Paint() override;
    void DoEnter() override;
    void DoExit() override;
    void Click() override;

    void WMGetDlgCode(TMessage& message);
    void CMTextChanged(TMessage& message);
    void CMFocusChanged(TMessage& message);
};

// A windowless control that fills itself with one colour and records clicks.
class TRecordingGraphic : public TGraphicControl {
    MG_CLASS(TRecordingGraphic, TGraphicControl)

    explicit TRecordingGraphic(TComponent* owner);

    TColor fill = clRed;

protected:
    void Paint() override;
    void Click() override;
};
