// TJPEGImage over libjpeg-turbo: reading the header, decoding into a bitmap,
// encoding a bitmap, and the registration for "jpg" and "jpeg".
//
// Library errors: every call into the library runs under JpegCall (the
// shared guard of JpegLibrary.h) from a member function of TJpegReader or
// TJpegWriter. The library's error_exit records the message and jumps back
// to the guard, never returning into the library; the function aborts the
// library object and answers false, and the C++ caller raises EJPEG. The
// calls hold no objects with destructors and read only members, so the jump
// skips nothing and no value is lost to it.
#include "platform/vcl/JpegImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/JpegLibrary.h"

// Names the values of TJPEGScale for the streaming system, in declaration order.
const TTypeInfo& EnumTypeInfo(TJPEGScale)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TJPEGScale", {"jsFullSize", "jsHalf", "jsQuarter", "jsEighth"});
    return info;
}

// Names the values of TJPEGPixelFormat, in declaration order.
const TTypeInfo& EnumTypeInfo(TJPEGPixelFormat)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TJPEGPixelFormat", {"jf24Bit", "jf8Bit"});
    return info;
}

// Names the values of TJPEGPerformance, in declaration order.
const TTypeInfo& EnumTypeInfo(TJPEGPerformance)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TJPEGPerformance", {"jpBestQuality", "jpBestSpeed"});
    return info;
}

// The message carries only the number. The library's own text is kept separately in detail_.
EJPEG::EJPEG(int code, const AnsiString& detail)
    : EInvalidGraphic(Format("JPEG error #%d", code)), code_(code), detail_(detail)
{}

// ===== The library wrappers ================================================

namespace {

// Limit on the library's working memory, set right after jpeg_create_decompress in Open and before
// the header is read.
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

// Decode fills these from the image's properties, and Start turns each one into library fields.
struct TDecodeSettings {
    int scaleDenominator = 1;
    bool grayscale = false;
    bool quantize = false;
    bool fast = false;
    bool smoothing = true;
};

// Wraps one decompress object. Calls go in order: Open, Start, one ReadRow per output row, then
// Finish. Each call answers false after an abort, leaving the code and message in error_ for
// Raise.
class TJpegReader {
public:
    // The zeroed struct gets its error manager before Open calls jpeg_create_decompress, because
    // the library reports through info_.err from creation on.
    TJpegReader()
    {
        std::memset(&info_, 0, sizeof info_);
        InitJpegError(error_);
        info_.err = &error_.pub;
    }
    ~TJpegReader() { jpeg_destroy_decompress(&info_); }
    TJpegReader(const TJpegReader&) = delete;
    TJpegReader& operator=(const TJpegReader&) = delete;

    bool Open(const std::uint8_t* data, std::size_t size)
    {
        // data_ and size_ are members so the guarded lambda reads them through this. jpeg_mem_src
        // decodes from the caller's buffer without copying it, so that buffer must outlive the
        // reader. With TRUE, a stream holding only tables is an error.
        data_ = data;
        size_ = size;
        return JpegCall(error_,
                        [this] {
                            jpeg_create_decompress(&info_);
                            info_.mem->max_memory_to_use = kMaxLibraryMemory;
                            jpeg_mem_src(&info_, data_, static_cast<unsigned long>(size_));
                            jpeg_read_header(&info_, TRUE);
                        }) ||
               Failed();
    }

    // A grey source, or a grey request, gives one channel. CMYK and YCCK keep four channels for
    // Decode to convert. Otherwise the output is JCS_EXT_BGR, which matches the byte order of a
    // 24-bit bitmap row, so rows go straight into scan lines.
    bool Start(const TDecodeSettings& settings)
    {
        settings_ = settings;
        info_.scale_num = 1;
        // The scale is 1 over 1, 2, 4 or 8, and the library rounds the output size up. Example: a
        // 1000 x 750 image at jsQuarter decodes to 250 x 188.
        info_.scale_denom = static_cast<unsigned>(settings_.scaleDenominator);
        if (settings_.grayscale || info_.jpeg_color_space == JCS_GRAYSCALE)
            info_.out_color_space = JCS_GRAYSCALE;
        else if (info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK)
            info_.out_color_space = JCS_CMYK;
        else if (settings_.quantize)
            info_.out_color_space = JCS_RGB;
        else
            info_.out_color_space = JCS_EXT_BGR;
        // Quantizing to a 256-colour palette is asked for only for non-grey output; grey already
        // uses an 8-bit palette in Decode.
        if (settings_.quantize && info_.out_color_space != JCS_GRAYSCALE) {
            info_.quantize_colors = TRUE;
            info_.desired_number_of_colors = 256;
        }
        // jpBestSpeed picks the fast integer DCT and plain upsampling. Otherwise the accurate DCT
        // and fancy upsampling are used.
        info_.dct_method = settings_.fast ? JDCT_IFAST : JDCT_ISLOW;
        info_.do_fancy_upsampling = settings_.fast ? FALSE : TRUE;
        info_.do_block_smoothing = settings_.smoothing ? TRUE : FALSE;
        if (!JpegCall(error_, [this] { jpeg_calc_output_dimensions(&info_); }))
            return Failed();
        // The limit applies to the output size after scaling, so a smaller scale can decode an
        // image that is too large at full size. Filling error_ by hand sends this case down the
        // same Raise path as a library error.
        if (static_cast<std::int64_t>(info_.output_width) * info_.output_height > kJpegMaxPixels) {
            error_.code = JERR_IMAGE_TOO_BIG;
            std::snprintf(error_.message, sizeof error_.message, "Image too large to decode (%ux%u)",
                          info_.output_width, info_.output_height);
            return Failed();
        }
        return JpegCall(error_, [this] { jpeg_start_decompress(&info_); }) || Failed();
    }

    // The caller's row must hold output_width times the output component count in bytes. One scan
    // line is read per call.
    bool ReadRow(JSAMPROW row)
    {
        row_ = row;
        return JpegCall(error_,
                        [this] {
                            JSAMPROW rows[1] = {row_};
                            jpeg_read_scanlines(&info_, rows, 1);
                        }) ||
               Failed();
    }

    bool Finish()
    {
        return JpegCall(error_, [this] { jpeg_finish_decompress(&info_); }) || Failed();
    }

    [[nodiscard]] jpeg_decompress_struct& Info() { return info_; }
    [[noreturn]] void Raise() const { throw EJPEG(error_.code, error_.message); }

private:
    // Aborts the library object after an error; the destructor still destroys it.
    bool Failed()
    {
        jpeg_abort_decompress(&info_);
        return false;
    }

    jpeg_decompress_struct info_;
    TJpegError error_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    TDecodeSettings settings_;
    JSAMPROW row_ = nullptr;
};

// Wraps one compress object. Calls go in order: Start, one WriteRow per row, then Finish. The
// library grows buffer_ through jpeg_mem_dest; it is malloc'd memory, which the destructor frees
// with std::free.
class TJpegWriter {
public:
    TJpegWriter()
    {
        std::memset(&info_, 0, sizeof info_);
        InitJpegError(error_);
        info_.err = &error_.pub;
    }
    ~TJpegWriter()
    {
        jpeg_destroy_compress(&info_);
        std::free(buffer_);
    }
    TJpegWriter(const TJpegWriter&) = delete;
    TJpegWriter& operator=(const TJpegWriter&) = delete;

    // The arguments are copied into members because the guarded lambda reads only members. Rows
    // are always three bytes per pixel in B, G, R order. With grayscale set, one channel is stored
    // from those colour rows.
    bool Start(int width, int height, int quality, bool progressive, bool grayscale)
    {
        width_ = width;
        height_ = height;
        quality_ = quality;
        progressive_ = progressive;
        grayscale_ = grayscale;
        return JpegCall(error_,
                        [this] {
                            jpeg_create_compress(&info_);
                            // The library updates buffer_ and size_ as output grows. They hold the
                            // whole file only after Finish succeeds.
                            jpeg_mem_dest(&info_, &buffer_, &size_);
                            info_.image_width = static_cast<JDIMENSION>(width_);
                            info_.image_height = static_cast<JDIMENSION>(height_);
                            info_.input_components = 3;
                            // The colour space of the rows must be known before the defaults.
                            info_.in_color_space = JCS_EXT_BGR;
                            jpeg_set_defaults(&info_);
                            jpeg_set_quality(&info_, quality_, TRUE);
                            if (grayscale_)
                                jpeg_set_colorspace(&info_, JCS_GRAYSCALE);
                            if (progressive_)
                                jpeg_simple_progression(&info_);
                            jpeg_start_compress(&info_, TRUE);
                        }) ||
               Failed();
    }

    // The row must hold width * 3 bytes in B, G, R order.
    bool WriteRow(JSAMPROW row)
    {
        row_ = row;
        return JpegCall(error_,
                        [this] {
                            JSAMPROW rows[1] = {row_};
                            jpeg_write_scanlines(&info_, rows, 1);
                        }) ||
               Failed();
    }

    bool Finish()
    {
        return JpegCall(error_, [this] { jpeg_finish_compress(&info_); }) || Failed();
    }

    // The buffer belongs to the writer, so the caller copies the bytes before the writer is
    // destroyed, as Compress does.
    [[nodiscard]] const std::uint8_t* Data() const { return buffer_; }
    [[nodiscard]] std::size_t Size() const { return static_cast<std::size_t>(size_); }
    [[noreturn]] void Raise() const { throw EJPEG(error_.code, error_.message); }

private:
    bool Failed()
    {
        jpeg_abort_compress(&info_);
        return false;
    }

    jpeg_compress_struct info_;
    TJpegError error_;
    unsigned char* buffer_ = nullptr;
    unsigned long size_ = 0;
    int width_ = 0;
    int height_ = 0;
    int quality_ = 0;
    bool progressive_ = false;
    bool grayscale_ = false;
    JSAMPROW row_ = nullptr;
};

// jsFullSize, and any other value, gives 1.
int Denominator(TJPEGScale scale)
{
    switch (scale) {
    case jsHalf: return 2;
    case jsQuarter: return 4;
    case jsEighth: return 8;
    default: return 1;
    }
}

// The block is sized for 256 entries and the count is capped at 256, so the copy always fits. GDI
// palettes use version 0x300.
HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries)
{
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(std::min<std::size_t>(entries.size(), 256));
    std::memcpy(palette->palPalEntry, entries.data(), palette->palNumEntries * sizeof(PALETTEENTRY));
    return CreatePalette(palette);
}

}  // namespace

// ===== TJPEGImage ==========================================================

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// Also clears bitmapFromData_, so the setters never drop a bitmap that was assigned or drawn on.
void TJPEGImage::DropBitmap()
{
    bitmap_.reset();
    bitmapFromData_ = false;
}

// The image is empty only when there are no compressed bytes and no non-empty bitmap.
bool TJPEGImage::Empty() const
{
    return data_.empty() && (bitmap_ == nullptr || bitmap_->Empty());
}

// A bitmap, whether decoded or assigned, gives its own width. Otherwise the header width is
// divided by the scale and rounded up, as the decoder does, so 1001 at jsHalf gives 501.
int TJPEGImage::Width() const
{
    if (bitmap_ != nullptr)
        return bitmap_->Width();
    const int d = Denominator(scale_);
    return (imageWidth_ + d - 1) / d;
}

int TJPEGImage::Height() const
{
    if (bitmap_ != nullptr)
        return bitmap_->Height();
    const int d = Denominator(scale_);
    return (imageHeight_ + d - 1) / d;
}

// The size comes only from the data or from a bitmap, so setting it throws.
void TJPEGImage::SetWidth(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetHeight(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

// The sizes are reset first, so empty data leaves 0 x 0. A bad header clears data_ before raising,
// leaving the image empty rather than holding bytes it cannot read.
void TJPEGImage::ReadHeader()
{
    imageWidth_ = 0;
    imageHeight_ = 0;
    progressive_ = false;
    if (data_.empty())
        return;
    TJpegReader reader;
    if (!reader.Open(data_.data(), data_.size())) {
        data_.clear();
        reader.Raise();
    }
    imageWidth_ = static_cast<int>(reader.Info().image_width);
    imageHeight_ = static_cast<int>(reader.Info().image_height);
    progressive_ = reader.Info().progressive_mode != 0;
}

// Takes every byte from the current position to the end of the stream. Only the header is parsed
// now; decoding waits for DIBNeeded.
void TJPEGImage::LoadFromStream(TStream& stream)
{
    const std::int64_t remaining = stream.Size() - stream.Position();
    std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max<std::int64_t>(remaining, 0)));
    if (!data.empty())
        stream.ReadBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    DropBitmap();
    data_ = std::move(data);
    ReadHeader();
    Changed(this);
}

// An assigned bitmap with no compressed bytes is compressed first. An empty image writes nothing.
void TJPEGImage::SaveToStream(TStream& stream)
{
    JPEGNeeded();
    if (!data_.empty())
        stream.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

// Reads a 32-bit length, then that many bytes. The length is checked against the bytes left in the
// stream before anything is allocated.
void TJPEGImage::ReadData(TStream& stream)
{
    const std::uint32_t size = stream.ReadUInt32LE();
    if (static_cast<std::int64_t>(size) > stream.Size() - stream.Position())
        throw EJPEG(JERR_INPUT_EOF, "Premature end of input file");
    std::vector<std::uint8_t> data(size);
    if (size != 0)
        stream.ReadBuffer(data.data(), size);
    DropBitmap();
    data_ = std::move(data);
    ReadHeader();
    Changed(this);
}

// Writes the form that ReadData reads; an empty image writes a zero length.
void TJPEGImage::WriteData(TStream& stream)
{
    JPEGNeeded();
    stream.WriteUInt32LE(static_cast<std::uint32_t>(data_.size()));
    if (!data_.empty())
        stream.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

// Decodes afresh from data_ each time. bitmap_ is replaced only after Finish succeeds, so an error
// leaves the previous bitmap in place.
void TJPEGImage::Decode()
{
    TJpegReader reader;
    if (!reader.Open(data_.data(), data_.size()))
        reader.Raise();
    TDecodeSettings settings;
    settings.scaleDenominator = Denominator(scale_);
    settings.grayscale = grayscale_;
    settings.quantize = pixelFormat_ == jf8Bit;
    settings.fast = performance_ == jpBestSpeed;
    settings.smoothing = smoothing_;
    if (!reader.Start(settings))
        reader.Raise();
    jpeg_decompress_struct& info = reader.Info();
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);

    auto bitmap = std::make_unique<TBitmap>();
    const bool grey = info.out_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    // Grey and quantized output both use an 8-bit palette bitmap. Grey gets the ramp 0 to 255, so
    // each sample is its own palette index. The colormap holds one row per component; with one
    // component, that single row serves red, green and blue.
    const bool indexed = grey || info.quantize_colors;
    if (indexed) {
        std::vector<PALETTEENTRY> entries;
        if (info.quantize_colors) {
            for (int i = 0; i < info.actual_number_of_colors; ++i) {
                const auto c = [&](int component) {
                    return static_cast<BYTE>(info.out_color_components == 1 ? info.colormap[0][i]
                                                                            : info.colormap[component][i]);
                };
                // PALETTEENTRY holds red, green, blue and flags; quantized output is RGB, so
                // component 0 is red.
                entries.push_back(PALETTEENTRY{c(0), c(1), c(2), 0});
            }
        } else {
            for (int i = 0; i < 256; ++i)
                entries.push_back(PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0});
        }
        bitmap->SetPixelFormat(pf8bit);
        bitmap->SetPalette(MakePalette(entries));
    } else {
        bitmap->SetPixelFormat(pf24bit);
    }
    bitmap->SetSize(width, height);

    // CMYK rows are read into this four-byte-per-pixel buffer and converted into the 24-bit scan
    // line. Every other format decodes straight into the scan line.
    std::vector<std::uint8_t> cmykRow(cmyk ? static_cast<std::size_t>(width) * 4 : 0);
    const RECT whole{0, 0, width, height};
    Progress(this, psStarting, 0, false, whole, "");
    int lastPercent = 0;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->ScanLine(y);
        if (!reader.ReadRow(cmyk ? cmykRow.data() : row))
            reader.Raise();
        if (cmyk) {
            // Adobe writers store CMYK inverted (0 = full ink); others do not.
            const bool inverted = info.saw_Adobe_marker != 0;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = cmykRow.data() + 4 * x;
                const auto channel = [&](int i) {
                    // Each colour is ink times key, scaled back to 0 to 255 with rounding.
                    // Example, uninverted: C = 255 and K = 0 give red (0 * 255 + 127) / 255 = 0.
                    // Channels 2, 1 and 0 fill B, G and R.
                    const unsigned ink = inverted ? p[i] : 255u - p[i];
                    const unsigned key = inverted ? p[3] : 255u - p[3];
                    return static_cast<std::uint8_t>((ink * key + 127) / 255);
                };
                row[3 * x] = channel(2);
                row[3 * x + 1] = channel(1);
                row[3 * x + 2] = channel(0);
            }
        }
        // An event is sent only when the percentage changes, so there are at most 100 running
        // events. With a height of 300, the first event comes after row 3, at 1 %.
        const int percent = static_cast<int>(static_cast<std::int64_t>(y + 1) * 100 / height);
        if (percent != lastPercent) {
            lastPercent = percent;
            Progress(this, psRunning, static_cast<std::uint8_t>(percent), false, whole, "");
        }
    }
    if (!reader.Finish())
        reader.Raise();
    Progress(this, psEnding, 100, false, whole, "");
    // Marks the bitmap as decoded from data, so a change to a decode setting drops it and the next
    // DIBNeeded decodes with the new setting.
    bitmap_ = std::move(bitmap);
    bitmapFromData_ = true;
}

// Decodes only when there is no bitmap yet and there are compressed bytes.
void TJPEGImage::DIBNeeded()
{
    if (bitmap_ != nullptr || data_.empty())
        return;
    Decode();
}

// Never answers null. With no data, an empty bitmap is made and marked as not decoded, so the
// setters keep it and JPEGNeeded can compress it later.
TBitmap* TJPEGImage::Bitmap()
{
    DIBNeeded();
    if (bitmap_ == nullptr) {
        bitmap_ = std::make_unique<TBitmap>();
        bitmapFromData_ = false;
    }
    return bitmap_.get();
}

// The copy is forced to 24 bits so its rows are B, G, R, whatever the source format. data_ and the
// header sizes are replaced, while bitmap_ and bitmapFromData_ stay as they were.
void TJPEGImage::Compress()
{
    if (bitmap_ == nullptr)
        DIBNeeded();
    if (bitmap_ == nullptr || bitmap_->Empty())
        return;
    // Rows in B, G, R order, whatever the bitmap's own format.
    TBitmap rows;
    rows.Assign(bitmap_.get());
    rows.SetPixelFormat(pf24bit);
    TJpegWriter writer;
    if (!writer.Start(rows.Width(), rows.Height(), quality_, progressive_, grayscale_))
        writer.Raise();
    for (int y = 0; y < rows.Height(); ++y)
        if (!writer.WriteRow(rows.ScanLine(y)))
            writer.Raise();
    if (!writer.Finish())
        writer.Raise();
    data_.assign(writer.Data(), writer.Data() + writer.Size());
    imageWidth_ = rows.Width();
    imageHeight_ = rows.Height();
}

// Compresses only when there are no compressed bytes yet and the bitmap has pixels.
void TJPEGImage::JPEGNeeded()
{
    if (data_.empty() && bitmap_ != nullptr && !bitmap_->Empty())
        Compress();
}

// This setter and the four below drop only a bitmap decoded from data, so the next draw decodes
// again; an assigned bitmap and data_ stay.
void TJPEGImage::SetScale(TJPEGScale scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    if (bitmapFromData_)
        DropBitmap();
    Changed(this);
}

void TJPEGImage::SetGrayscale(bool grayscale)
{
    if (grayscale == grayscale_)
        return;
    grayscale_ = grayscale;
    if (bitmapFromData_)
        DropBitmap();
    Changed(this);
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat format)
{
    if (format == pixelFormat_)
        return;
    pixelFormat_ = format;
    if (bitmapFromData_)
        DropBitmap();
    Changed(this);
}

void TJPEGImage::SetPerformance(TJPEGPerformance performance)
{
    if (performance == performance_)
        return;
    performance_ = performance;
    if (bitmapFromData_)
        DropBitmap();
    Changed(this);
}

void TJPEGImage::SetSmoothing(bool smoothing)
{
    if (smoothing == smoothing_)
        return;
    smoothing_ = smoothing;
    if (bitmapFromData_)
        DropBitmap();
    Changed(this);
}

// Progressive encoding and quality affect only Compress, so neither setter drops the bitmap or
// calls Changed.
void TJPEGImage::SetProgressiveEncoding(bool progressive)
{
    progressive_ = progressive;
}

void TJPEGImage::SetCompressionQuality(int quality)
{
    // Out-of-range values are pulled in: 0 becomes 1 and 150 becomes 100.
    quality_ = std::clamp(quality, 1, 100);
}

// A null source empties the image. Another JPEG gives its bytes and settings; a decoded bitmap is
// not copied but decoded again on demand, while an assigned one is copied. A TBitmap source clears
// the data and sizes, and JPEGNeeded compresses it later.
void TJPEGImage::Assign(TPersistent* source)
{
    if (source == this)
        return;
    if (source == nullptr) {
        data_.clear();
        DropBitmap();
        ReadHeader();
        Changed(this);
        return;
    }
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(source)) {
        data_ = jpeg->data_;
        DropBitmap();
        if (jpeg->bitmap_ != nullptr && !jpeg->bitmapFromData_) {
            bitmap_ = std::make_unique<TBitmap>();
            bitmap_->Assign(jpeg->bitmap_.get());
        }
        imageWidth_ = jpeg->imageWidth_;
        imageHeight_ = jpeg->imageHeight_;
        progressive_ = jpeg->progressive_;
        scale_ = jpeg->scale_;
        grayscale_ = jpeg->grayscale_;
        pixelFormat_ = jpeg->pixelFormat_;
        performance_ = jpeg->performance_;
        smoothing_ = jpeg->smoothing_;
        progressiveDisplay_ = jpeg->progressiveDisplay_;
        quality_ = jpeg->quality_;
        Changed(this);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        data_.clear();
        imageWidth_ = 0;
        imageHeight_ = 0;
        bitmap_ = std::make_unique<TBitmap>();
        bitmap_->Assign(bitmap);
        bitmapFromData_ = false;
        Changed(this);
        return;
    }
    inherited::Assign(source);
}

// The image is decoded first, so the destination bitmap receives pixels.
void TJPEGImage::AssignTo(TPersistent* dest)
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
        DIBNeeded();
        bitmap->Assign(bitmap_.get());
        return;
    }
    inherited::AssignTo(dest);
}

// An empty image draws nothing.
void TJPEGImage::Draw(TCanvas* canvas, const RECT& rect)
{
    DIBNeeded();
    if (bitmap_ != nullptr && !bitmap_->Empty())
        DrawGraphic(bitmap_.get(), canvas, rect);
}

// ===== Registration ========================================================

namespace {

// Counts JpegImageInit calls, so paired calls from several places register the formats once and
// unregister them at the last shutdown.
int gJpegUseCount = 0;

}  // namespace

void JpegImageInit()
{
    // The first call registers both extensions to the same class.
    if (gJpegUseCount++ > 0)
        return;
    TPicture::RegisterFileFormat("jpeg", "JPEG Image File", TJPEGImage::StaticClass());
    TPicture::RegisterFileFormat("jpg", "JPEG Image File", TJPEGImage::StaticClass());
}

void JpegImageShutdown()
{
    // A shutdown with no matching init is ignored. Only the last one unregisters the class.
    if (gJpegUseCount == 0 || --gJpegUseCount > 0)
        return;
    TPicture::UnregisterGraphicClass(TJPEGImage::StaticClass());
}
