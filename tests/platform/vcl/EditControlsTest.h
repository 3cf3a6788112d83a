// Support for the tests of edits, memos, combo boxes, list boxes, date pickers
// and month calendars: a form on a fresh headless display with the
// application made, and typing.
#pragma once

#include "tests/platform/vcl/ControlsTest.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"

class EditControlsTest : public ControlsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Types the characters (Windows-1252) as keyboard input and pumps.
    void TypeText(const char* text);

    // An edit of class T on the shown form, focused, counting its changes.
    template <class T>
    T* MakeFocusedEdit()
    {
        auto* edit = New<T>(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 150, 21);
        edit->OnChange = TNotifyEvent::FromFunction([this](TObject*) { ++changes; });
        form->Show();
        Pump();
        edit->SetFocus();
        Pump();
        return edit;
    }

    TForm* form = nullptr;
    int changes = 0;
};
