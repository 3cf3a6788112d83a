// TEditBalloon: the balloon an edit shows beside itself when it refuses a
// key, so that a refusal is seen as well as heard (a machine without sound
// shows nothing of a beep): a small window just below the box, in the
// colours of a tooltip, with a bold title over a line that names what the
// box takes.
//
// One balloon shows at a time: showing another replaces it. It goes after
// a few seconds (kShowTime), at the next key in its box, when the box loses
// the focus or goes away. It takes neither the focus nor activation.
#pragma once

#include "platform/rtl/Strings.h"
#include "platform/win/UserTypes.h"

class TEditBalloon {
public:
    // How long a balloon shows, in milliseconds.
    static constexpr unsigned kShowTime = 4000;
    // The title and text of the platform's number edits.
    static constexpr const char* kRefusedTitle = "Unacceptable Character";
    static constexpr const char* kNumberText = "You can only type a number here.";

    // Shows the balloon under `box` (a window on the screen); nothing for
    // a window that is not shown.
    static void Show(HWND box, const AnsiString& title, const AnsiString& text);
    // Takes the balloon away if it shows for `box`.
    static void Hide(HWND box);

    // The balloon showing (its window text is the text), or nullptr.
    [[nodiscard]] static HWND Window();
    // The box it shows for, and its title; empty while none shows.
    [[nodiscard]] static HWND Box();
    [[nodiscard]] static AnsiString Title();
};
