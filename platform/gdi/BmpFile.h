// BMP files: reading and writing the platform's bitmap file format.
//
// A file is a 14-byte BITMAPFILEHEADER ("BM", file size, 4 reserved bytes,
// offset of the pixels), a BITMAPINFOHEADER (40 bytes, or a larger version
// whose extra fields are ignored), the colour table for 1, 4 and 8 bits per
// pixel, and the rows (4-byte aligned, bottom-up for a positive height).
// Reading accepts uncompressed 1-, 4-, 8-, 24- and 32-bit files (and 32-bit
// BI_BITFIELDS with the standard B, G, R masks) and rejects anything else
// with a message saying what is wrong; it never reads outside the data.
// Writing produces a bottom-up file at the bitmap's own depth.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/WinTypes.h"

// The bitmap as a new DIB section (the caller owns it: DeleteObject), or
// nullptr with `error` set.
[[nodiscard]] HBITMAP ReadBmp(std::span<const std::uint8_t> data, std::string& error);
[[nodiscard]] HBITMAP LoadBmpFile(const std::string& path, std::string& error);

// The file bytes of a bitmap; empty for an invalid handle.
[[nodiscard]] std::vector<std::uint8_t> WriteBmp(HBITMAP bitmap);
[[nodiscard]] bool SaveBmpFile(HBITMAP bitmap, const std::string& path);
