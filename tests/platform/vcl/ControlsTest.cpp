// Support for the tests of controls, forms and the application.
#include "tests/platform/vcl/ControlsTest.h"

#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"

// A function-local static, so every test and both recording classes append to one vector; SetUp
// and TearDown clear it so one test's entries never reach the next.
std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}

void ControlsTest::SetUp()
{
    auto headless = std::make_unique<THeadlessDisplay>();
    // The raw pointer must be taken before the move, since `headless` is empty after SetDisplay
    // takes ownership.
    display = headless.get();
    SetDisplay(std::move(headless));
    WinInit();
    EventLog().clear();
}

void ControlsTest::TearDown()
{
    WinShutdown();
    EventLog().clear();
}

int ControlsTest::Pump()
{
    int n = 0;
    MSG m;
    // PM_REMOVE drains the queue until it is empty. WM_QUIT is counted but not dispatched, and it
    // stops the loop with later messages still queued. A return of 0 means nothing was pending,
    // which the idle loops test for.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++n;
        if (m.message == WM_QUIT)
            break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return n;
}

void ControlsTest::MouseMove(int x, int y)
{
    SetCursorPos(x, y);
}

void ControlsTest::MouseDown(int x, int y)
{
    SetCursorPos(x, y);
    // The deltas are zero and no move flag is given, so the press lands at the cursor position set
    // just above.
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
}

void ControlsTest::MouseUp(int x, int y)
{
    SetCursorPos(x, y);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void ControlsTest::Click(int x, int y)
{
    // Nothing is pumped between press and release: both wait in the queue for the caller's next
    // Pump.
    MouseDown(x, y);
    MouseUp(x, y);
}

void ControlsTest::Key(BYTE vk, bool up)
{
    keybd_event(vk, 0, up ? KEYEVENTF_KEYUP : 0, 0);
}

void ControlsTest::Press(BYTE vk)
{
    // Pumping after the press dispatches WM_KEYDOWN, and the character TranslateMessage makes from
    // it, before the release arrives.
    Key(vk, false);
    Pump();
    Key(vk, true);
    Pump();
}

void ControlsTest::PressWith(BYTE modifier, BYTE vk)
{
    // The modifier stays down across Press, so it reads as held while the key's messages are
    // dispatched.
    Key(modifier, false);
    Pump();
    Press(vk);
    Key(modifier, true);
    Pump();
}

POINT ControlsTest::ScreenPoint(TControl* control, int x, int y)
{
    return control->ClientToScreen({x, y});
}

COLORREF ControlsTest::ClientPixel(HWND hwnd, int x, int y)
{
    // Each call gets and releases its own DC, so a loop over many pixels pays for that once per
    // pixel.
    HDC dc = GetDC(hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

void ControlsTest::ReadTextForm(TStream& text, TComponent* root)
{
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    // Writing leaves the stream at its end; without the rewind the read would start there.
    binary.SetPosition(0);
    ReadComponentFromStream(binary, root);
}

// ===== TRecordingControl ===================================================

TRecordingControl::TRecordingControl(TComponent* owner) : TCustomControl(owner)
{
    // The flag is added to the inherited style set, not put in its place.
    SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    SetBounds(0, 0, 50, 20);
}

const TMessageMap& TRecordingControl::MessageMap()
{
    // The map is built once and chained to TCustomControl's, so messages not listed here go to the
    // base handlers.
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TRecordingControl::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TRecordingControl::CMTextChanged>(CM_TEXTCHANGED),
                                     OnMessage<&TRecordingControl::CMFocusChanged>(CM_FOCUSCHANGED),
                                 });
    return map;
}

void TRecordingControl::Paint()
{
    // With the default clNone, Paint draws nothing at all.
    if (paintColor == clNone)
        return;
    Canvas()->Brush()->SetColor(paintColor);
    Canvas()->FillRect(ClientRect());
}

void TRecordingControl::DoEnter()
{
    EventLog().push_back(Name() + ":enter");
    TCustomControl::DoEnter();
}

void TRecordingControl::DoExit()
{
    EventLog().push_back(Name() + ":exit");
    TCustomControl::DoExit();
}

void TRecordingControl::Click()
{
    EventLog().push_back(Name() + ":click");
    TCustomControl::Click();
}

void TRecordingControl::WMGetDlgCode(TMessage& message)
{
    // The base handler is not called: the test-set value, 0 by default, is the whole answer.
    message.Result = dialogCode;
}

void TRecordingControl::CMTextChanged(TMessage& message)
{
    EventLog().push_back(Name() + ":textchanged");
    Inherited<TRecordingControl>(message);
}

void TRecordingControl::CMFocusChanged(TMessage& message)
{
    // LParam carries the control gaining focus; a null is logged as "nil".
    auto* focused = reinterpret_cast<TControl*>(message.LParam);
    EventLog().push_back(Name() + ":focuschanged=" + (focused != nullptr ? focused->Name() : AnsiString("nil")));
    Inherited<TRecordingControl>(message);
}

// ===== TRecordingGraphic ===================================================

TRecordingGraphic::TRecordingGraphic(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 10, 10);
}

void TRecordingGraphic::Paint()
{
    Canvas()->Brush()->SetColor(fill);
    Canvas()->FillRect(ClientRect());
}

void TRecordingGraphic::Click()
{
    EventLog().push_back(Name() + ":click");
    TGraphicControl::Click();
}
