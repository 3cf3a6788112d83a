// A fixture for tests of forms and controls outside the framework's own
// tests: each test runs on a fresh headless display and a manual clock with
// the application, the screen and the dialogs made (dialogs answered by a
// script), and helpers that pump the loop, type, press keys and click.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"

class HeadlessFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDisplay(std::make_unique<THeadlessDisplay>());
        WinInit();
        FormsInit();
        DialogsInit();
    }
    void TearDown() override
    {
        ClearModalScript();
        DialogsShutdown();
        FormsShutdown();
        WinShutdown();
    }

    // Dispatches everything pending now, translating keys.
    static void Pump()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT)
                break;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    // A key down and up, pumping after each.
    static void Press(BYTE vk)
    {
        keybd_event(vk, 0, 0, 0);
        Pump();
        keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
        Pump();
    }
    // Types Windows-1252 characters as keyboard input.
    static void Type(const char* text)
    {
        for (const char* p = text; *p != '\0'; ++p) {
            INPUT in[2];
            for (int i = 0; i < 2; ++i) {
                in[i] = INPUT{};
                in[i].type = INPUT_KEYBOARD;
                in[i].ki.wScan = static_cast<unsigned char>(*p);
                in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
            }
            SendInput(2, in, sizeof(INPUT));
            Pump();
        }
    }
    // A left click in the middle of the control.
    static void ClickOn(TControl* control)
    {
        const POINT p = control->ClientToScreen({control->Width() / 2, control->Height() / 2});
        SetCursorPos(p.x, p.y);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        Pump();
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        Pump();
    }
    // A pixel of a windowed control's client area, as composed.
    static COLORREF ClientPixel(TWinControl* control, int x, int y)
    {
        HDC dc = GetDC(control->Handle());
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(control->Handle(), dc);
        return c;
    }

    ManualClock clock;
    ScopedClock scopedClock{clock};
    TScopedDialogs dialogs;
};
