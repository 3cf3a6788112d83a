/*
 * Keeps the PNG bytes as read in data_ and decodes them with libpng's simplified API into a 32-bit
 * bitmap of premultiplied B, G, R, A. Assign, LoadFromStream and ReadData each replace data_ and
 * then call Decode. Decode clears the bitmap and size first, so a decode that throws leaves the
 * bytes with no bitmap and a zero size. Draw alpha-blends that bitmap onto the canvas. Saving
 * writes back the stored bytes rather than re-encoding. A use count makes registration with
 * TPicture happen once for nested init and shutdown calls.
 */
#include "platform/vcl/PngImage.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kPngMaxSide = 16384;
// 2^24 = 16,777,216 pixels in all, so 4096 x 4096 passes but 16384 x 16384 is refused even though
// each side is within kPngMaxSide.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

// Marked noreturn so callers need no return after a failed check.
[[noreturn]] void PngFailed(const char* detail)
{
    throw EInvalidGraphic(AnsiString("PNG error: ") + detail);
}

}  // namespace

TPngImage::TPngImage() = default;
TPngImage::~TPngImage() = default;

// A TPngImage source has its bytes copied and decoded here, so the two images hold separate
// bitmaps. Any other source goes to the base class.
void TPngImage::Assign(TPersistent* source)
{
    if (source == nullptr) {
        data_.clear();
        bitmap_.reset();
        width_ = height_ = 0;
        Changed(this);
        return;
    }
    if (auto* other = dynamic_cast<TPngImage*>(source)) {
        data_ = other->data_;
        Decode();
        Changed(this);
        return;
    }
    inherited::Assign(source);
}

void TPngImage::SetWidth(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of a PNG image");
}

void TPngImage::SetHeight(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of a PNG image");
}

// A stream already at or past its end gives zero bytes; Decode then returns early with an empty
// image.
void TPngImage::LoadFromStream(TStream& stream)
{
    const std::int64_t remaining = stream.Size() - stream.Position();
    std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max<std::int64_t>(remaining, 0)));
    if (!data.empty())
        stream.ReadBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    data_ = std::move(data);
    Decode();
    Changed(this);
}

// Writes the bytes exactly as loaded; an empty image writes nothing.
void TPngImage::SaveToStream(TStream& stream)
{
    if (!data_.empty())
        stream.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

// The length is checked against the bytes left before allocating, so a damaged prefix cannot cause
// a huge allocation. For example, a size of 200 with 100 bytes left throws.
void TPngImage::ReadData(TStream& stream)
{
    const std::uint32_t size = stream.ReadUInt32LE();
    if (static_cast<std::int64_t>(size) > stream.Size() - stream.Position())
        PngFailed("the data is cut short");
    std::vector<std::uint8_t> data(size);
    if (size > 0)
        stream.ReadBuffer(data.data(), size);
    data_ = std::move(data);
    Decode();
}

// Mirrors ReadData: a 4-byte length, then the raw bytes.
void TPngImage::WriteData(TStream& stream)
{
    stream.WriteUInt32LE(static_cast<std::uint32_t>(data_.size()));
    SaveToStream(stream);
}

void TPngImage::Decode()
{
    // Reset first so a throw below leaves no stale bitmap or size from earlier data.
    bitmap_.reset();
    width_ = height_ = 0;
    if (data_.empty())
        return;
    png_image image;
    // libpng's simplified API needs the struct zeroed and its version set before reading.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // This reads only the header; on failure image.message holds libpng's text.
    if (png_image_begin_read_from_memory(&image, data_.data(), data_.size()) == 0)
        PngFailed(image.message);
    // Checked before any pixel buffer is allocated. The product is taken in 64 bits, so 5000 x
    // 4000 = 20,000,000 is seen to exceed kMaxPixels. png_image_free releases what the header read
    // holds.
    if (image.width == 0 || image.height == 0 || image.width > kPngMaxSide || image.height > kPngMaxSide ||
        std::uint64_t{image.width} * image.height > kMaxPixels) {
        png_image_free(&image);
        PngFailed("the picture is too large");
    }
    // B, G, R, A with the colour multiplied by alpha: what the blend takes.
    image.format = PNG_FORMAT_BGRA | PNG_FORMAT_FLAG_ASSOCIATED_ALPHA;
    const auto width = static_cast<int>(image.width);
    const auto height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE uses the format set just above, so that format must be set first: 4 bytes per
    // pixel. A stride of 0 below means rows packed at width * 4.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
        PngFailed(image.message);
    // The bitmap is built in a local and moved into bitmap_ only after every step succeeds.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(width, height);
    // Each row is copied through ScanLine on its own. For width 10, row 3 starts at byte 120 and
    // is 40 bytes long.
    for (int row = 0; row < height; ++row)
        std::memcpy(bitmap->ScanLine(row), pixels.data() + static_cast<std::size_t>(row) * width * 4,
                    static_cast<std::size_t>(width) * 4);
    bitmap_ = std::move(bitmap);
    width_ = width;
    height_ = height;
}

// AC_SRC_ALPHA needs premultiplied pixels, which Decode produces. SourceConstantAlpha 255 leaves
// per-pixel alpha as the only transparency. The full source width_ x height_ is stretched to the
// rectangle.
void TPngImage::Draw(TCanvas* canvas, const RECT& rect)
{
    if (bitmap_ == nullptr)
        return;
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(canvas->Handle(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               bitmap_->Canvas()->Handle(), 0, 0, width_, height_, blend);
}

// ===== Registration ========================================================

namespace {

// Number of PngImageInit calls not yet matched by a shutdown.
int gPngUseCount = 0;

}  // namespace

// Only the first call registers the format; later calls only count.
void PngImageInit()
{
    if (gPngUseCount++ > 0)
        return;
    TPicture::RegisterFileFormat("png", "Portable Network Graphics", TPngImage::StaticClass());
}

// An unmatched shutdown at count 0 does nothing. Unregistering happens only when the count drops
// to 0, so Init, Init, Shutdown leaves "png" registered.
void PngImageShutdown()
{
    if (gPngUseCount == 0 || --gPngUseCount > 0)
        return;
    TPicture::UnregisterGraphicClass(TPngImage::StaticClass());
}
