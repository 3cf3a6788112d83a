// The SDL display's mouse cursors. The window system's standard cursors are
// SDL's system cursors, made once each and kept; a cursor of the program's
// own (an image with its hot spot) is made when it is shown, and the one
// shown before it is freed. Nothing else is kept.
#pragma once

#include <map>

#include "platform/win/UserTypes.h"

struct SDL_Cursor;

class TSdlCursors {
public:
    TSdlCursors() = default;
    TSdlCursors(const TSdlCursors&) = delete;
    TSdlCursors& operator=(const TSdlCursors&) = delete;

    // Shows `cursor` (nullptr: none).
    void ShowCursorImage(HCURSOR cursor);
    // Frees every cursor made (before SDL's video ends).
    void Free();

private:
    std::map<int, SDL_Cursor*> system_;
    SDL_Cursor* custom_ = nullptr;
};
