// The SDL display's mouse cursors (see SdlCursors.h).
#include "platform/win/SdlCursors.h"

#include <SDL.h>

#include "platform/win/CursorImage.h"
#include "platform/win/WinInternal.h"

namespace {

// Maps a window-system standard cursor id to SDL's system cursor; IDC_SIZE and IDC_SIZEALL share
// the four-way one, and any other id, 0 included, gives the arrow.
SDL_SystemCursor SystemCursor(int id)
{
    switch (id) {
    case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
    case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZE:
    case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

}  // namespace

void TSdlCursors::ShowCursorImage(HCURSOR cursor)
{
    // A null cursor hides the pointer; the cursor set before is kept.
    if (cursor == nullptr) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_Cursor* next = nullptr;
    // A standard id, or an image with no pixels, takes a system cursor, so an empty image with id
    // 0 shows the arrow.
    if (cursor->standardId != 0 || cursor->image.argb.empty()) {
        const SDL_SystemCursor id = SystemCursor(cursor->standardId);
        // Each system cursor is made once and reused; if making it fails, the slot stays null and
        // is tried again next time.
        SDL_Cursor*& slot = system_[id];
        if (slot == nullptr)
            slot = SDL_CreateSystemCursor(id);
        next = slot;
    } else {
        const TCursorImage& img = cursor->image;
        // The surface wraps the image's pixels in place, with a pitch of four bytes a pixel: width
        // 32 gives 128.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(img.argb.data()), img.width,
                                                            img.height, 32, img.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (s != nullptr) {
            next = SDL_CreateColorCursor(s, img.hotspot.x, img.hotspot.y);
            SDL_FreeSurface(s);
        }
        // The custom cursor shown before is freed only after the new one exists.
        if (custom_ != nullptr && custom_ != next)
            SDL_FreeCursor(custom_);
        custom_ = next;
    }
    if (next != nullptr)
        SDL_SetCursor(next);
}
void TSdlCursors::Free()
{
    if (custom_ != nullptr)
        SDL_FreeCursor(custom_);
    for (auto& [id, c] : system_)
        SDL_FreeCursor(c);
}
