// Support for the tests of edits, memos, combo boxes and list boxes.
#include "tests/platform/vcl/EditControlsTest.h"

// SetUp has to run in this order: the base set-up, then the forms layer, and only then the form
// owned by Application. The form's bounds give the edit made by MakeFocusedEdit a place on screen.
void EditControlsTest::SetUp()
{
    ControlsTest::SetUp();
    FormsInit();
    form = New<TForm>(Application);
    form->SetBounds(100, 100, 400, 300);
}

void EditControlsTest::TearDown()
{
    FormsShutdown();
    ControlsTest::TearDown();
}

void EditControlsTest::TypeText(const char* text)
{
    // Each byte goes out as one key-down and key-up pair carrying the byte's value as a Unicode
    // code unit. Pumping after each character lets the edit handle it, and fire OnChange, before
    // the next one arrives.
    for (const char* p = text; *p != '\0'; ++p) {
        INPUT in[2];
        for (int i = 0; i < 2; ++i) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wScan = static_cast<unsigned char>(*p);
            in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, in, sizeof(INPUT));
        Pump();
    }
}
