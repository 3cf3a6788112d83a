// Keystrokes queued as the window system's input, all at once and none
// dispatched yet: a fast typist's keys waiting in the queue while the
// program is busy. Lower-case letters, digits, blanks and "\r" (Enter).
#pragma once

#include "platform/win/User.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

// Characters (Windows-1252) as the keyboard sends them when typed, each a
// key down and up of its own, queued and not yet dispatched.
inline void QueueCharacters(std::string_view text)
{
    for (const char ch : text) {
        INPUT in[2];
        for (int i = 0; i < 2; ++i) {
            in[i] = INPUT{};
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wScan = static_cast<unsigned char>(ch);
            in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, in, sizeof(INPUT));
    }
}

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
