// BMP file reading and writing (see BmpFile.h for the format and the rules).
#include "platform/gdi/BmpFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/GdiInternal.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Paths.h"

namespace {

// Sizes of the BITMAPFILEHEADER and of the smallest info header; the info header always starts
// right after the file header, at byte 14.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

// Appends the low 16 bits of v in little-endian order and drops the rest, so Put16(out,
// 0x12345678) appends 0x78 then 0x56.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Appends v as four little-endian bytes by writing the low half before the high half.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Sets the message and returns null, so each check in ReadBmp can fail in a single statement.
HBITMAP Fail(std::string& error, std::string text)
{
    error = std::move(text);
    return nullptr;
}

}  // namespace

HBITMAP ReadBmp(std::span<const std::uint8_t> data, std::string& error)
{
    error.clear();
    const std::uint8_t* p = data.data();
    const std::size_t size = data.size();
    // The 14 file-header bytes plus the 4-byte size field of the info header must be present
    // before that size can be read.
    if (size < kFileHeaderSize + 4)
        return Fail(error, "The file is too short to be a bitmap");
    if (p[0] != 'B' || p[1] != 'M')
        return Fail(error, "The file does not start with \"BM\"");
    const std::uint32_t offBits = ReadLE32(p + 10);
    const std::uint32_t headerSize = ReadLE32(p + kFileHeaderSize);
    // Besides the 40-byte header, only larger header sizes are accepted, and all of them share its
    // first 40 bytes, which are the only fields read below apart from the masks.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return Fail(error, "Unsupported bitmap header size " + std::to_string(headerSize));
    if (size < kFileHeaderSize + headerSize)
        return Fail(error, "The bitmap header is truncated");
    const std::uint8_t* h = p + kFileHeaderSize;
    const auto width = static_cast<std::int32_t>(ReadLE32(h + 4));
    const auto height = static_cast<std::int32_t>(ReadLE32(h + 8));
    const std::uint16_t planes = ReadLE16(h + 12);
    const std::uint16_t bpp = ReadLE16(h + 14);
    const std::uint32_t compression = ReadLE32(h + 16);
    const std::uint32_t clrUsed = ReadLE32(h + 32);
    if (width <= 0)
        return Fail(error, "Invalid bitmap width " + std::to_string(width));
    // Zero rows is refused, and so is INT32_MIN because its magnitude does not fit in a 32-bit
    // int; any other negative height means top-down rows.
    if (height == 0 || height == INT32_MIN)
        return Fail(error, "Invalid bitmap height " + std::to_string(height));
    if (planes != 1)
        return Fail(error, "Invalid number of planes " + std::to_string(planes));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return Fail(error, "Unsupported bit depth " + std::to_string(bpp));
    std::size_t tableStart = kFileHeaderSize + headerSize;
    if (compression == BI_BITFIELDS && bpp == 32) {
        // The masks follow a 40-byte header and sit inside the larger ones.
        const std::uint8_t* masks = h + 40;
        // With a 40-byte header the three masks come as 12 extra bytes after it, so they get their
        // own length check and the colour table starts after them; in larger headers they sit
        // inside the header already checked.
        if (headerSize == 40) {
            if (size < tableStart + 12)
                return Fail(error, "The bitmap header is truncated");
            masks = p + tableStart;
            tableStart += 12;
        }
        if (ReadLE32(masks) != 0x00FF0000 || ReadLE32(masks + 4) != 0x0000FF00 || ReadLE32(masks + 8) != 0x000000FF)
            return Fail(error, "Unsupported colour masks");
    } else if (compression != BI_RGB) {
        return Fail(error, "Unsupported compression " + std::to_string(compression));
    }
    std::uint32_t colors = 0;
    // Only indexed depths carry a colour table; a clrUsed of 0 means the full table, for example
    // 256 entries (1024 bytes) at 8 bits.
    if (bpp <= 8) {
        const std::uint32_t maxColors = 1u << bpp;
        if (clrUsed > maxColors)
            return Fail(error, "Too many colours in the colour table (" + std::to_string(clrUsed) + ")");
        colors = clrUsed != 0 ? clrUsed : maxColors;
    }
    // The table end is computed in 64 bits and compared with the data size before any entry is
    // read.
    const std::uint64_t tableEnd = tableStart + static_cast<std::uint64_t>(colors) * 4;
    if (tableEnd > size)
        return Fail(error, "The colour table is truncated");
    // The pixels may not start inside the headers or the table, and an offset no larger than the
    // size keeps size - offBits below from wrapping.
    if (offBits < tableEnd || offBits > size)
        return Fail(error, "The pixel data offset " + std::to_string(offBits) + " is invalid");
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    // Rows are padded to whole 4-byte words: width 3 at 24 bits gives (72 + 31) / 32 = 3 words, a
    // 12-byte stride, and width 5 at 1 bit gives 4 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    const std::uint64_t need = stride * static_cast<std::uint64_t>(rows);
    if (need > size - offBits)
        return Fail(error, "The pixel data is truncated (" + std::to_string(need) + " bytes needed, " +
                               std::to_string(size - offBits) + " present)");

    // Room for the header plus the largest possible table of 256 entries; the clrUsed check above
    // keeps colors within that.
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFOHEADER hdr;
    hdr.biWidth = width;
    hdr.biHeight = height;
    hdr.biBitCount = bpp;
    // Bitfield files are passed on as plain BI_RGB, because the only masks accepted are the
    // standard B, G, R ones.
    hdr.biCompression = BI_RGB;
    hdr.biClrUsed = colors;
    std::memcpy(info.data(), &hdr, sizeof hdr);
    for (std::uint32_t i = 0; i < colors; ++i) {
        const std::uint8_t* q = p + tableStart + 4 * static_cast<std::size_t>(i);
        // Table entries are stored blue, green, red, reserved; the reserved byte is set to 0
        // instead of being copied.
        const RGBQUAD c{q[0], q[1], q[2], 0};
        std::memcpy(info.data() + sizeof hdr + i * sizeof(RGBQUAD), &c, sizeof c);
    }
    void* bits = nullptr;
    // The height keeps its sign, so the section's rows are ordered like the file's and the pixel
    // block can be copied unchanged.
    HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr)
        return Fail(error, "The bitmap is too large");
    // Copies exactly stride times rows bytes, which the truncation check above has shown to be
    // present.
    std::memcpy(bits, p + offBits, static_cast<std::size_t>(need));
    return bitmap;
}

HBITMAP LoadBmpFile(const std::string& path, std::string& error)
{
    // Binary mode keeps the bytes unchanged; the whole file is read into memory and then parsed by
    // ReadBmp.
    std::ifstream file(NativePath(path), std::ios::binary);
    if (!file) {
        error = "Cannot open file \"" + path + "\"";
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ReadBmp(bytes, error);
}

std::vector<std::uint8_t> WriteBmp(HBITMAP bitmap)
{
    std::vector<std::uint8_t> out;
    // A handle that is not a known bitmap yields an empty vector, which SaveBmpFile treats as
    // failure.
    const TGdiBitmap* bm = gdi::BitmapOf(bitmap);
    if (bm == nullptr)
        return out;
    const std::uint32_t colors = bm->Bpp <= 8 ? static_cast<std::uint32_t>(bm->Colors.size()) : 0;
    // For example, an 8-bit bitmap with 256 colours puts its pixels at 14 + 40 + 1024 = 1078.
    const std::uint32_t offBits = static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize + colors * 4);
    const auto stride = static_cast<std::uint32_t>(bm->Stride);
    // The bitmap's own stride is written as is, padding included, so each row takes exactly stride
    // bytes in the file.
    const std::uint32_t image = stride * static_cast<std::uint32_t>(bm->Height);
    out.reserve(offBits + image);
    out.push_back('B');
    out.push_back('M');
    // The file size field, followed by the four reserved bytes (one zero word) and the pixel
    // offset.
    Put32(out, offBits + image);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(bm->Width));
    // A positive height marks the file as bottom-up, which is why the rows are written from the
    // last one to the first below.
    Put32(out, static_cast<std::uint32_t>(bm->Height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bm->Bpp));
    Put32(out, BI_RGB);
    // Image size, then zero horizontal and vertical resolutions, the number of table entries and
    // zero important colours.
    Put32(out, image);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, colors);
    Put32(out, 0);
    for (std::uint32_t i = 0; i < colors; ++i) {
        const RGBQUAD& c = bm->Colors[i];
        out.push_back(c.rgbBlue);
        out.push_back(c.rgbGreen);
        out.push_back(c.rgbRed);
        out.push_back(0);
    }
    // Bottom-up: the last row first.
    for (int y = bm->Height - 1; y >= 0; --y) {
        const std::uint8_t* row = bm->Row(y);
        out.insert(out.end(), row, row + stride);
    }
    return out;
}

bool SaveBmpFile(HBITMAP bitmap, const std::string& path)
{
    const std::vector<std::uint8_t> bytes = WriteBmp(bitmap);
    // When the handle is not a bitmap, no file is opened and any existing file is left untouched.
    if (bytes.empty())
        return false;
    // trunc discards earlier contents; the stream state after the write is returned, so a failed
    // open and a failed write both give false.
    std::ofstream file(NativePath(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
