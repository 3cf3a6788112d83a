// PNG output of any bitmap, for screenshots and for looking at test results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/WinTypes.h"

// 8-bit RGB; with keepAlpha a 32-bit bitmap keeps its fourth byte as
// (premultiplied) alpha. Empty for an invalid handle.
[[nodiscard]] std::vector<std::uint8_t> EncodePng(HBITMAP bitmap, bool keepAlpha = false);
[[nodiscard]] bool SavePngFile(HBITMAP bitmap, const std::string& path, bool keepAlpha = false);
