// Support for the tests of edits, memos, combo boxes and list boxes: a form
// on a fresh headless display with the application made, and typing.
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

    TForm* form = nullptr;
};
