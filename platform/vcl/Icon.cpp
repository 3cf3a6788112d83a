// TIcon and the icon file format: the directory, BMP-style and PNG images,
// choosing an image for a size, and drawing it with its transparency.
#include "platform/vcl/Icon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <cairo.h>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Canvas.h"

// ===== The file format =====================================================

namespace {

// Reads, checks, decodes, builds and draws icon files kept as whole byte blocks. ReadIconDirectory
// checks the directory and each image header with ReadDibLayout or ReadPngSize, and returns
// entries whose Data spans point into the caller's bytes. DecodeIconImage then turns one entry
// into straight 0xAARRGGBB pixels through DecodeDib or DecodePng, and DrawArgbPixels premultiplies
// those pixels and alpha-blends them into a DC. TIcon keeps the file bytes in data_ and the
// entries that point into them in entries_, so the two must always be replaced together; LoadBytes
// is the one place that does this.
constexpr const char* kInvalidIcon = "Icon image is not valid";
// Larger images are refused; the platform's icons are at most 256 pixels.
constexpr int kMaxIconSide = 1024;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads a big-endian 32-bit value; PNG chunk fields are stored most significant byte first.
std::uint32_t Get32BE(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Appends the low 16 bits little-endian, low byte first, as the icon and DIB headers need.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Row size in bytes, padded to a multiple of 4. For example, width 20 at 24 bpp gives (480 + 31) /
// 32 * 4 = 60, and width 20 at 1 bpp gives 4.
std::size_t Stride(std::int64_t width, int bpp)
{
    return static_cast<std::size_t>((width * bpp + 31) / 32 * 4);
}

// The layout of a BMP-style image: header, colour table, colour rows, mask rows.
struct TDibLayout {
    int width = 0;
    int height = 0;
    int bpp = 0;
    // Offset from the start of the image to the colour table, taken from the header's own size
    // field.
    std::size_t headerSize = 0;
    // Colour table entries, 4 bytes each; always 0 for 24- and 32-bit images.
    std::size_t colors = 0;
    std::size_t colorStride = 0;
    std::size_t maskStride = 0;
    // True when the whole 1-bit mask fits after the colour rows.
    bool hasMask = false;
};

// Checks a DIB header at the fixed BITMAPINFOHEADER offsets and fills layout. On failure it sets
// error and returns false, and layout may then be partly filled.
bool ReadDibLayout(std::span<const std::uint8_t> data, TDibLayout& layout, std::string& error)
{
    if (data.size() < sizeof(BITMAPINFOHEADER)) {
        error = "image header cut short";
        return false;
    }
    layout.headerSize = ReadLE32(data.data());
    const auto width = static_cast<std::int32_t>(ReadLE32(data.data() + 4));
    const auto doubledHeight = static_cast<std::int32_t>(ReadLE32(data.data() + 8));
    layout.bpp = ReadLE16(data.data() + 14);
    const std::uint32_t compression = ReadLE32(data.data() + 16);
    const std::uint32_t used = ReadLE32(data.data() + 32);
    // The header must be at least a BITMAPINFOHEADER and must fit in the data, so the colour table
    // pointer stays inside the image.
    if (layout.headerSize < sizeof(BITMAPINFOHEADER) || layout.headerSize > data.size()) {
        error = "unsupported image header";
        return false;
    }
    // The stored height covers the colour rows and the mask, so it must be even. A 32 x 32 image
    // stores 64.
    if (width <= 0 || width > kMaxIconSide || doubledHeight <= 0 || doubledHeight > 2 * kMaxIconSide ||
        doubledHeight % 2 != 0) {
        error = "image size out of range";
        return false;
    }
    if (compression != BI_RGB ||
        (layout.bpp != 1 && layout.bpp != 4 && layout.bpp != 8 && layout.bpp != 24 && layout.bpp != 32)) {
        error = "unsupported image format";
        return false;
    }
    layout.width = width;
    layout.height = doubledHeight / 2;
    // A zero used-colour count means the full table for the depth: 4 bpp gives 1 << 4 = 16
    // entries. Depths above 8 have no table.
    layout.colors = layout.bpp <= 8 ? (used != 0 ? used : (std::size_t{1} << layout.bpp)) : 0;
    if (layout.colors > 256) {
        error = "colour table too large";
        return false;
    }
    layout.colorStride = Stride(width, layout.bpp);
    layout.maskStride = Stride(width, 1);
    // Every term is bounded by the checks above (side at most 1024, at most 256 colours), so this
    // sum cannot overflow size_t.
    const std::size_t colorEnd =
        layout.headerSize + layout.colors * 4 + layout.colorStride * static_cast<std::size_t>(layout.height);
    if (colorEnd > data.size()) {
        error = "image data cut short";
        return false;
    }
    // 32-bit images may leave the mask out; their alpha says it all.
    layout.hasMask = colorEnd + layout.maskStride * static_cast<std::size_t>(layout.height) <= data.size();
    // Images below 32 bits have no alpha, so without the mask they would have no transparency.
    if (!layout.hasMask && layout.bpp != 32) {
        error = "image mask cut short";
        return false;
    }
    return true;
}

// Takes the size from the IHDR chunk, which must come first: bytes 12 to 15 are "IHDR", with width
// at 16 and height at 20. It does not check the signature; the caller has already done that.
bool ReadPngSize(std::span<const std::uint8_t> data, int& width, int& height)
{
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (data.size() < 24 || std::memcmp(data.data() + 12, "IHDR", 4) != 0)
        return false;
    const std::uint32_t w = Get32BE(data.data() + 16);
    const std::uint32_t h = Get32BE(data.data() + 20);
    // The same side limit as DIB images; zero sizes are refused.
    if (w == 0 || h == 0 || w > kMaxIconSide || h > kMaxIconSide)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// A read cursor over the PNG bytes that cairo's stream loader calls back into.
struct TPngReader {
    std::span<const std::uint8_t> data;
    std::size_t position = 0;

    static cairo_status_t Read(void* closure, unsigned char* buffer, unsigned int length)
    {
        auto* reader = static_cast<TPngReader*>(closure);
        // Refuses a read past the end instead of copying beyond the span; cairo then reports a
        // read error on the surface.
        if (length > reader->data.size() - reader->position)
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(buffer, reader->data.data() + reader->position, length);
        reader->position += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

// Decodes through cairo. On success it fills pixels top row first, sets width and height to the
// surface's size, and turns cairo's premultiplied colour back into straight colour.
bool DecodePng(std::span<const std::uint8_t> data, std::vector<std::uint32_t>& pixels, int& width, int& height,
               std::string& error)
{
    TPngReader reader{data};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&TPngReader::Read, &reader);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* rows = cairo_image_surface_get_data(surface);
        const cairo_format_t format = cairo_image_surface_get_format(surface);
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y) {
            std::uint32_t row[1];
            for (int x = 0; x < width; ++x) {
                // cairo stores each pixel as a native-endian 32-bit word with alpha in the top
                // byte. Copying the word keeps that order and avoids a misaligned read.
                std::memcpy(row, rows + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
                std::uint32_t p = row[0];
                // The top byte of an RGB24 pixel is not defined, so it is forced opaque.
                if (format == CAIRO_FORMAT_RGB24)
                    p |= 0xFF000000u;
                // cairo keeps premultiplied alpha; the icon keeps straight colour.
                const std::uint32_t a = p >> 24;
                if (a != 0 && a != 255) {
                    const auto unpremultiply = [a](std::uint32_t c) {
                        // Rounded inverse of premultiplication, clamped to 255. For example, a =
                        // 128 and c = 64 give (16320 + 64) / 128 = 128.
                        return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                    };
                    p = a << 24 | unpremultiply((p >> 16) & 0xFF) << 16 | unpremultiply((p >> 8) & 0xFF) << 8 |
                        unpremultiply(p & 0xFF);
                } else if (a == 0) {
                    // Fully transparent pixels become 0, so no stray colour is kept.
                    p = 0;
                }
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = p;
            }
        }
    } else {
        error = "PNG image not readable";
    }
    // Also runs on failure, because cairo returns an error surface instead of null.
    cairo_surface_destroy(surface);
    return ok;
}

// Decodes a DIB image into top-down 0xAARRGGBB pixels. Transparency comes from the alpha channel
// if any pixel has nonzero alpha, otherwise from the mask, otherwise the image is fully opaque.
bool DecodeDib(std::span<const std::uint8_t> data, std::vector<std::uint32_t>& pixels, int& width, int& height,
               std::string& error)
{
    TDibLayout layout;
    if (!ReadDibLayout(data, layout, error))
        return false;
    width = layout.width;
    height = layout.height;
    const std::uint8_t* table = data.data() + layout.headerSize;
    const std::uint8_t* colorRows = table + layout.colors * 4;
    const std::uint8_t* maskRows = colorRows + layout.colorStride * static_cast<std::size_t>(height);
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // A 32-bit image whose alpha bytes are all zero is treated as having no alpha, so its mask
    // still applies.
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const std::uint8_t* row = colorRows + layout.colorStride * static_cast<std::size_t>(height - 1 - y);
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            std::uint32_t b = 0;
            std::uint32_t g = 0;
            std::uint32_t r = 0;
            std::uint32_t a = 255;
            // Direct pixels are stored blue, green, red, then alpha at 32 bpp.
            if (layout.bpp >= 24) {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(layout.bpp / 8);
                b = p[0];
                g = p[1];
                r = p[2];
                if (layout.bpp == 32) {
                    a = p[3];
                    anyAlpha = anyAlpha || a != 0;
                }
            } else {
                const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(layout.bpp);
                // Packed indices use the most significant bits first. For example, at 4 bpp, x = 3
                // gives bit 12 and shift 8 - 4 - 4 = 0, which is the low nibble of byte 1.
                const unsigned shift = 8 - static_cast<unsigned>(layout.bpp) - static_cast<unsigned>(bit % 8);
                const std::size_t index = (row[bit / 8] >> shift) & ((1u << layout.bpp) - 1);
                // An index past a short colour table is left black and opaque.
                if (index < layout.colors) {
                    b = table[index * 4];
                    g = table[index * 4 + 1];
                    r = table[index * 4 + 2];
                }
            }
            out[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    // The mask decides unless a 32-bit image brings its own alpha.
    if (layout.hasMask && !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = maskRows + layout.maskStride * static_cast<std::size_t>(height - 1 - y);
            std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            for (int x = 0; x < width; ++x) {
                // Bit 7 of each mask byte is the leftmost pixel. For example, x = 10 tests (row[1]
                // >> 5) & 1, and a set bit makes the pixel transparent.
                const bool transparent = (row[x / 8] >> (7 - x % 8) & 1) != 0;
                out[x] = transparent ? 0 : (out[x] | 0xFF000000u);
            }
        }
    } else if (!anyAlpha) {
        // There is no alpha and no mask, so every pixel is opaque.
        for (std::uint32_t& p : pixels)
            p |= 0xFF000000u;
    }
    return true;
}

}  // namespace

// Fills entries from the directory of an .ico (type 1) or .cur (type 2) file and sets cursor to
// match. On any error it sets error, leaves entries empty and returns false. Each entry's Data
// spans into file, so it is valid only while file is.
bool ReadIconDirectory(std::span<const std::uint8_t> file, std::vector<TIconEntry>& entries, bool& cursor,
                       std::string& error)
{
    entries.clear();
    if (file.size() < 6 || ReadLE16(file.data()) != 0 ||
        (ReadLE16(file.data() + 2) != 1 && ReadLE16(file.data() + 2) != 2)) {
        error = "not an icon file";
        return false;
    }
    cursor = ReadLE16(file.data() + 2) == 2;
    const std::size_t count = ReadLE16(file.data() + 4);
    // An empty directory is refused, so a successful read always yields at least one image.
    if (count == 0 || 6 + 16 * count > file.size()) {
        error = "icon directory cut short";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* d = file.data() + 6 + 16 * i;
        // Widened to 64 bits so that offset + size cannot wrap before it is compared with the file
        // size.
        const std::uint64_t size = ReadLE32(d + 8);
        const std::uint64_t offset = ReadLE32(d + 12);
        if (size == 0 || offset + size > file.size()) {
            error = "icon image outside the file";
            entries.clear();
            return false;
        }
        TIconEntry entry;
        entry.Data = file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
        if (cursor) {
            // In cursor files the two fields at bytes 4 and 6 hold the hot spot; icon entries keep
            // 0.
            entry.HotSpotX = ReadLE16(d + 4);
            entry.HotSpotY = ReadLE16(d + 6);
        }
        // An image is a PNG when its data starts with the PNG signature; anything else must be a
        // DIB.
        if (entry.Data.size() >= sizeof kPngSignature &&
            std::memcmp(entry.Data.data(), kPngSignature, sizeof kPngSignature) == 0) {
            entry.Png = true;
            entry.BitCount = 32;
            if (!ReadPngSize(entry.Data, entry.Width, entry.Height)) {
                error = "PNG image size not readable";
                entries.clear();
                return false;
            }
        } else {
            TDibLayout layout;
            if (!ReadDibLayout(entry.Data, layout, error)) {
                entries.clear();
                return false;
            }
            // The size is taken from the image's own header, not from the directory's width and
            // height bytes.
            entry.Width = layout.width;
            entry.Height = layout.height;
            entry.BitCount = layout.bpp;
        }
        entries.push_back(entry);
    }
    return true;
}

// Decodes an entry from ReadIconDirectory. A PNG whose decoded size differs from the IHDR size is
// refused, because callers choose images by the entry's size.
bool DecodeIconImage(const TIconEntry& entry, std::vector<std::uint32_t>& pixels, int& width, int& height,
                     std::string& error)
{
    if (entry.Png) {
        if (!DecodePng(entry.Data, pixels, width, height, error))
            return false;
        if (width != entry.Width || height != entry.Height) {
            error = "PNG image size differs from its header";
            return false;
        }
        return true;
    }
    return DecodeDib(entry.Data, pixels, width, height, error);
}

// Unlike ReadIconDirectory, this does not check the reserved and type fields or the image headers.
// A count of 0 gives 6, the header alone.
std::size_t IconFileExtent(std::span<const std::uint8_t> data)
{
    if (data.size() < 6)
        return 0;
    const std::size_t count = ReadLE16(data.data() + 4);
    if (6 + 16 * count > data.size())
        return 0;
    std::uint64_t end = 6 + 16 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* d = data.data() + 6 + 16 * i;
        end = std::max<std::uint64_t>(end, std::uint64_t{ReadLE32(d + 8)} + ReadLE32(d + 12));
    }
    return end <= data.size() ? static_cast<std::size_t>(end) : 0;
}

void DrawArgbPixels(HDC dc, const RECT& rect, int width, int height, std::span<const std::uint32_t> argb)
{
    if (width <= 0 || height <= 0 || argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    // A premultiplied 32-bit copy blended with per-pixel alpha: opaque pixels
    // replace the background exactly, transparent ones leave it exactly.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, which matches the row order of argb.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP image = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (image == nullptr)
        return;
    auto* out = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        const std::uint32_t p = argb[i];
        const std::uint32_t a = p >> 24;
        // AlphaBlend with AC_SRC_ALPHA expects premultiplied colour. For example, c = 255 and a =
        // 128 give (32640 + 127) / 255 = 128.
        const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out[i] = a << 24 | scale((p >> 16) & 0xFF) << 16 | scale((p >> 8) & 0xFF) << 8 | scale(p & 0xFF);
    }
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, image);
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    // Scales the width x height source to the rectangle's size.
    AlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, width, height,
               blend);
    // The bitmap is put back out of the DC before either object is deleted.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(image);
}

// ===== TIcon ===============================================================

TIcon::TIcon()
{
    // The qualified call sets the TGraphic flag directly rather than through any override.
    TGraphic::SetTransparent(true);
    SetModified(false);
}

TIcon::~TIcon() = default;

// Replaces the icon with a whole icon file; no bytes give an empty icon. Cursor files and broken
// files raise EInvalidGraphic and leave the icon unchanged, because nothing is stored until the
// check has passed.
void TIcon::LoadBytes(std::vector<std::uint8_t> bytes)
{
    std::vector<TIconEntry> entries;
    bool cursor = false;
    std::string error;
    if (!bytes.empty() && (!ReadIconDirectory(bytes, entries, cursor, error) || cursor))
        throw EInvalidGraphic(kInvalidIcon);
    // The entries point into the vector's heap block, which moving keeps.
    data_ = std::move(bytes);
    entries_ = std::move(entries);
    Changed(this);
}

void TIcon::Assign(TPersistent* source)
{
    // Self-assignment returns early, which skips the call to Changed.
    if (source == this)
        return;
    if (source == nullptr) {
        LoadBytes({});
        return;
    }
    if (auto* icon = dynamic_cast<TIcon*>(source)) {
        // data_ is passed by value, so the other icon's bytes are copied and this icon's entries
        // point into its own copy.
        LoadBytes(icon->data_);
        return;
    }
    inherited::Assign(source);
}

// Returns the index of the entry with the smallest sum of width and height differences, or -1 when
// there are none. On a tie the deeper image wins, and on an equal depth the earlier one stays. For
// a 16 x 16 target with 16 x 16 images at 4 and 32 bits and a 32 x 32 image, the distances are 0,
// 0 and 32, and the 32-bit 16 x 16 image is chosen.
int TIcon::BestImage(int width, int height) const
{
    int best = -1;
    long bestDistance = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const TIconEntry& e = entries_[i];
        const long distance =
            std::labs(static_cast<long>(e.Width) - width) + std::labs(static_cast<long>(e.Height) - height);
        if (best < 0 || distance < bestDistance ||
            (distance == bestDistance && e.BitCount > entries_[static_cast<std::size_t>(best)].BitCount)) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

int TIcon::Width() const
{
    // Uses the image that would be drawn at 32 x 32, so the reported size is that of one image.
    const int best = BestImage(32, 32);
    return best < 0 ? 0 : entries_[static_cast<std::size_t>(best)].Width;
}

int TIcon::Height() const
{
    const int best = BestImage(32, 32);
    return best < 0 ? 0 : entries_[static_cast<std::size_t>(best)].Height;
}

void TIcon::SetWidth(int width)
{
    // Setting the current width is allowed and does nothing.
    if (width != Width())
        throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TIcon::SetHeight(int height)
{
    if (height != Height())
        throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TIcon::LoadFromStream(TStream& stream)
{
    // Reads exactly the bytes the directory reaches, so the stream is left just after the icon
    // file. All lengths are checked against the remaining bytes before any read.
    const std::int64_t remaining = stream.Size() - stream.Position();
    if (remaining <= 0) {
        LoadBytes({});
        return;
    }
    if (remaining < 6)
        throw EInvalidGraphic(kInvalidIcon);
    // The directory says how far the file reaches; the stream may go on.
    std::vector<std::uint8_t> bytes(6);
    stream.ReadBuffer(bytes.data(), 6);
    // The count is read before the header is checked, which happens later in LoadBytes. For
    // example, a count of 2 gives 6 + 32 = 38 directory bytes.
    const std::int64_t directory = 6 + 16 * static_cast<std::int64_t>(ReadLE16(bytes.data() + 4));
    if (directory > remaining)
        throw EInvalidGraphic(kInvalidIcon);
    bytes.resize(static_cast<std::size_t>(directory));
    stream.ReadBuffer(bytes.data() + 6, directory - 6);
    std::uint64_t end = static_cast<std::uint64_t>(directory);
    // Walks every directory entry that was read and keeps the furthest end of an image.
    for (std::size_t i = 0; 6 + 16 * i < bytes.size(); ++i) {
        const std::uint8_t* d = bytes.data() + 6 + 16 * i;
        end = std::max<std::uint64_t>(end, std::uint64_t{ReadLE32(d + 8)} + ReadLE32(d + 12));
    }
    if (end > static_cast<std::uint64_t>(remaining))
        throw EInvalidGraphic(kInvalidIcon);
    bytes.resize(static_cast<std::size_t>(end));
    stream.ReadBuffer(bytes.data() + directory, static_cast<std::int64_t>(end) - directory);
    LoadBytes(std::move(bytes));
}

void TIcon::SaveToStream(TStream& stream)
{
    // Writes the stored file unchanged. An empty icon writes nothing, which LoadFromStream reads
    // back as an empty icon.
    if (!data_.empty())
        stream.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

void TIcon::LoadFromResourceName(HINSTANCE instance, const AnsiString& name)
{
    TResourceStream resource(instance, TResId(name), TResId(RT_GROUP_ICON));
    // The whole resource is copied into a new vector, so the icon does not point into the module's
    // memory.
    LoadBytes(std::vector<std::uint8_t>(resource.Memory(), resource.Memory() + resource.Size()));
}

void TIcon::LoadFromResourceID(HINSTANCE instance, int id)
{
    LoadFromResourceName(instance, "#" + std::to_string(id));
}

// Builds a one-image .ico in memory and loads it through LoadBytes: a 6-byte header, a 16-byte
// entry, a 40-byte BITMAPINFOHEADER, bottom-up 32-bit colour rows, then mask rows. Sizes from 1 to
// 1024 are accepted.
void TIcon::SetPixels(int width, int height, std::span<const std::uint32_t> argb)
{
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide ||
        argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw EInvalidGraphic(kInvalidIcon);
    const std::size_t colorStride = Stride(width, 32);
    const std::size_t maskStride = Stride(width, 1);
    // For example, 20 x 20 gives colorStride 80 and maskStride 4, so imageSize is 40 + 84 * 20 =
    // 1720.
    const std::size_t imageSize =
        sizeof(BITMAPINFOHEADER) + (colorStride + maskStride) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> file;
    file.reserve(6 + 16 + imageSize);
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, 1);
    // The directory's size bytes store 256 and above as 0. The reader takes the size from the DIB
    // header, so larger sizes still load.
    file.push_back(static_cast<std::uint8_t>(width >= 256 ? 0 : width));
    file.push_back(static_cast<std::uint8_t>(height >= 256 ? 0 : height));
    file.push_back(0);
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, static_cast<std::uint32_t>(imageSize));
    Put32(file, 6 + 16);
    // The header fields in order are size, width, doubled height, planes and bit depth; the six
    // zero fields that follow are compression (BI_RGB), image size, resolutions and colour counts.
    Put32(file, sizeof(BITMAPINFOHEADER));
    Put32(file, static_cast<std::uint32_t>(width));
    Put32(file, static_cast<std::uint32_t>(2 * height));
    Put16(file, 1);
    Put16(file, 32);
    for (int i = 0; i < 6; ++i)
        Put32(file, 0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p =
                argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            // Transparent pixels are written as 0, so hidden colour is not kept in the file.
            Put32(file, p >> 24 == 0 ? 0 : p);
        }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        // The mask marks alpha-0 pixels, so readers that use the mask instead of alpha see the
        // same outline.
        for (int x = 0; x < width; ++x)
            if (argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] >>
                    24 ==
                0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        file.insert(file.end(), row.begin(), row.end());
    }
    LoadBytes(std::move(file));
}

bool TIcon::GetPixels(int width, int height, std::vector<std::uint32_t>& argb, int& imageWidth, int& imageHeight) const
{
    // The decoder's error text is dropped; callers only learn success or failure.
    const int best = BestImage(width, height);
    if (best < 0)
        return false;
    std::string error;
    return DecodeIconImage(entries_[static_cast<std::size_t>(best)], argb, imageWidth, imageHeight, error);
}

void TIcon::Draw(TCanvas* canvas, const RECT& rect)
{
    std::vector<std::uint32_t> argb;
    int width = 0;
    int height = 0;
    // The image is chosen by the rectangle's size and then stretched to fill it exactly.
    if (GetPixels(rect.right - rect.left, rect.bottom - rect.top, argb, width, height))
        DrawArgbPixels(CanvasDC(canvas), rect, width, height, argb);
}
