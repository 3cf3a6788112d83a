// Cursor and icon objects and the decoder of cursor (.cur) and icon (.ico)
// files.
//
// HCURSOR and HICON point to a TCursorObject: a standard cursor is only its
// IDC_* (or IDI_*) number, which a display maps to its own pointer shapes; a
// cursor from a file or resource carries its pixels and hot spot. The decoder
// reads untrusted bytes and never reads outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/WinTypes.h"

struct TCursorImage {
    int width = 0;
    int height = 0;
    POINT hotspot;
    // 0xAARRGGBB with straight alpha, rows top first.
    std::vector<std::uint32_t> argb;
};

struct TCursorObject {
    int standardId = 0;  // IDC_* / IDI_*; 0 for a cursor with pixels
    bool icon = false;
    bool shared = true;  // standard and resource cursors are never destroyed
    TCursorImage image;
};

// Reads the image of a cursor or icon file closest to 32 x 32 pixels: 1, 4,
// 8, 24 and 32 bits per pixel with their AND masks (PNG-compressed entries
// are not read). False for anything else or anything cut short.
[[nodiscard]] bool DecodeCursorFile(const std::uint8_t* data, std::size_t size, TCursorImage& image);
