// Keystrokes queued as the window system's input, all at once and none
// dispatched yet: a fast typist's keys waiting in the queue while the
// program is busy. Lower-case letters, digits, blanks and "\r" (Enter).
#pragma once

#include "platform/win/User.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

inline void QueueKeystrokes(std::string_view text)
{
    for (const char ch : text) {
        BYTE key = 0;
        if (ch == '\r')
            key = VK_RETURN;
        else if (ch == ' ' || std::isdigit(static_cast<unsigned char>(ch)) != 0)
            key = static_cast<BYTE>(ch);
        else if (ch >= 'a' && ch <= 'z')
            key = static_cast<BYTE>(std::toupper(static_cast<unsigned char>(ch)));
        ASSERT_NE(key, 0) << "no key for '" << ch << "'";
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    }
}
