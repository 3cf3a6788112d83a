// The window system's own message dialog: a modal window with a caption, a
// text (word-wrapped), optionally a one-line text entry, and a row of
// buttons. MessageBoxA uses it when no hook is installed; the framework's
// dialogs use it on a real display.
//
// Keys: Tab and the arrows move between the buttons, Enter presses the
// focused one (the default at first), Space too, Escape and the close box
// answer `cancelId` (ignored when it is 0), a button's "&" letter presses it
// (Alt+letter while the entry has the keys). The owner (or, with
// `taskModal`, without an owner or when the owner is disabled already, every
// top-level window) is disabled while the dialog runs. The dialog is
// topmost and active, above every window of the program, whichever window
// raised it.
// The dialog shows on any display; on a headless manual clock a dialog
// nobody answers raises like any loop that could only wait.
#pragma once

#include <optional>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/UserTypes.h"

struct TDialogButton {
    AnsiString caption;  // with an "&" letter where it has one
    int id = 0;
};

struct TMessageDialogSpec {
    HWND owner = nullptr;
    AnsiString caption;
    AnsiString text;
    UINT icon = 0;  // MB_ICONHAND... (shown as a mark left of the text)
    std::vector<TDialogButton> buttons;
    std::size_t defaultButton = 0;
    int cancelId = 0;
    bool taskModal = false;
    // With a value: a text entry under the text, starting with it; the
    // entry's final text is written back.
    std::optional<AnsiString> input;
};

// Runs the dialog and returns the id of the button that ended it. The class
// name of its window is "MgMessageDialog".
int ShowMessageDialog(TMessageDialogSpec& spec);

// The buttons, default and cancel id of MessageBox type flags; false for a
// button combination that does not exist.
bool MessageBoxButtons(UINT type, std::vector<TDialogButton>& buttons, std::size_t& defaultButton, int& cancelId);
