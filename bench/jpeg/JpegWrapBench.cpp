// The JPEG wrapper against libjpeg-turbo called directly with the same
// settings (quality 75, the slow integer transform, 4:2:0, baseline, rows of
// B, G, R handed over one at a time), on a 4096 x 4096 photograph-like
// picture. Compare each Wrapper benchmark with the Direct one of its kind:
// the DIB pairs measure the wrapper's own cost (components, stream buffer,
// guards, callbacks). Wrapper_CompressBitmap reads a 24-bit TBitmap's pixels
// in place; Wrapper_DecompressBitmap decodes into a new TBitmap, so compare
// it with Direct_DecompressNewBlock, which also takes fresh memory each time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "jpeg/JpegWrap.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"

namespace {

// Each row is 4096 × 3 = 12288 bytes, already a multiple of 4, so the DIB needs no row padding.
// The whole picture is 50,331,648 bytes (48 MiB).
constexpr int kSide = 4096;
constexpr int kRowBytes = kSide * 3;

// A bottom-up 24-bit DIB: smooth light, colour gradients, fine texture and a
// little deterministic noise, so that the coder works as hard as on a photo.
struct TPhoto {
    // 40 bytes holds a BITMAPINFOHEADER alone; a 24-bit DIB has no colour table.
    std::vector<std::uint8_t> info;
    std::vector<std::uint8_t> bits;

    TPhoto() : info(40), bits(static_cast<std::size_t>(kRowBytes) * kSide)
    {
        // The vector starts zeroed, so every header field not set below, including compression
        // (BI_RGB) and image size, stays zero.
        auto& header = reinterpret_cast<BITMAPINFO*>(info.data())->bmiHeader;
        header.biSize = 40;
        header.biWidth = kSide;
        // A positive height makes the DIB bottom-up: the first stored row is the bottom line of
        // the picture.
        header.biHeight = kSide;
        header.biPlanes = 1;
        header.biBitCount = 24;
        std::uint32_t seed = 12345;
        for (int y = 0; y < kSide; ++y) {
            // Picture line y is stored at row kSide-1-y. For example, y = 0 lands at byte offset
            // 4095 × 12288.
            std::uint8_t* row = bits.data() + static_cast<std::size_t>(kSide - 1 - y) * kRowBytes;
            for (int x = 0; x < kSide; ++x) {
                // The fixed seed makes the picture the same on every run. The top four bits minus
                // 8 give noise from -8 to 7.
                seed = seed * 1664525u + 1013904223u;
                const int noise = static_cast<int>(seed >> 28) - 8;
                const double light = 0.5 + 0.5 * std::sin(x / 700.0) * std::cos(y / 900.0);
                const double texture = 18.0 * std::sin(x / 7.0 + std::sin(y / 11.0) * 3.0);
                const auto clamp = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
                // Bytes are written in DIB order B, G, R. Green's gradient grows with y and red's
                // with x.
                row[3 * x] = clamp(60 + 120 * light + texture * 0.5 + noise);
                row[3 * x + 1] = clamp(40 + 170 * light * (y / double(kSide)) + texture + noise);
                row[3 * x + 2] = clamp(30 + 200 * light * (x / double(kSide)) - texture * 0.7 + noise);
            }
        }
    }
    const BITMAPINFO& Info() const { return *reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Built once on first use, which takes noticeable time. Benchmarks touch it before their timed
// loops to keep that cost out of the measurement.
const TPhoto& Photo()
{
    static const TPhoto photo;
    return photo;
}

TBitmap& PhotoBitmap()
{
    static TBitmap* bitmap = [] {
        auto* b = new TBitmap();
        b->SetPixelFormat(pf24bit);
        b->SetSize(kSide, kSide);
        for (int y = 0; y < kSide; ++y)
            std::memcpy(b->ScanLine(y), Photo().bits.data() + static_cast<std::size_t>(kSide - 1 - y) * kRowBytes,
                        kRowBytes);
        return b;
    }();
    return *bitmap;
}

// The direct peer's destination: 4096-byte blocks appended to a string, as
// the wrapper's stream buffer appends them to a memory stream.
struct TStringDestination {
    // pub must stay the first member: info->dest points at it and is cast back to the whole
    // struct.
    jpeg_destination_mgr pub;
    std::string* data;
    JOCTET buffer[4096];

    static void Init(j_compress_ptr info)
    {
        auto* self = reinterpret_cast<TStringDestination*>(info->dest);
        self->pub.next_output_byte = self->buffer;
        self->pub.free_in_buffer = sizeof self->buffer;
    }
    // libjpeg calls this when the buffer is full. It appends all 4096 bytes, resets the buffer and
    // returns TRUE, so compression never suspends.
    static boolean Empty(j_compress_ptr info)
    {
        auto* self = reinterpret_cast<TStringDestination*>(info->dest);
        self->data->append(reinterpret_cast<const char*>(self->buffer), sizeof self->buffer);
        Init(info);
        return TRUE;
    }
    // Appends only the used part of the buffer: 4096 minus free_in_buffer.
    static void Term(j_compress_ptr info)
    {
        auto* self = reinterpret_cast<TStringDestination*>(info->dest);
        self->data->append(reinterpret_cast<const char*>(self->buffer), sizeof self->buffer - self->pub.free_in_buffer);
    }
};

std::string DirectCompress()
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // With the standard error manager, a libjpeg error exits the process instead of returning.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    std::string data;
    // The buffer pointer and free count start at 0 and null; Init fills them in when
    // jpeg_start_compress calls it.
    TStringDestination destination{
        {nullptr, 0, &TStringDestination::Init, &TStringDestination::Empty, &TStringDestination::Term}, &data, {}};
    info.dest = &destination.pub;
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 3;
    // JCS_EXT_BGR lets libjpeg-turbo read the DIB's B, G, R bytes without reordering.
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, 75, TRUE);
    jpeg_set_colorspace(&info, JCS_YCbCr);
    jpeg_start_compress(&info, TRUE);
    const std::uint8_t* bits = Photo().bits.data();
    while (info.next_scanline < info.image_height) {
        const std::size_t offset = static_cast<std::size_t>(kSide - 1 - info.next_scanline) * kRowBytes;
        // JSAMPROW is non-const; libjpeg only reads these rows.
        JSAMPROW row = const_cast<JSAMPROW>(bits + offset);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return data;
}

// Compressed once and cached. It is the input for every decompress benchmark.
const std::string& PhotoJpeg()
{
    static const std::string data = DirectCompress();
    return data;
}

// Warming this up builds the photo and does one compression before timing starts.
void Direct_Compress(benchmark::State& state)
{
    (void)PhotoJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize(DirectCompress());
    // The throughput counts raw pixel bytes, 50,331,648 per iteration, so every benchmark here is
    // measured on the same scale.
    state.SetBytesProcessed(state.iterations() * kRowBytes * kSide);
}

void Wrapper_CompressDib(benchmark::State& state)
{
    (void)Photo();
    // One compressor is reused across iterations; each iteration writes to a fresh memory stream.
    TJPEGStreamCompressor compressor(nullptr);
    for (auto _ : state) {
        TMemoryStream stream;
        compressor.SaveDIBitmapToStream(stream, Photo().Info(), Photo().bits.data());
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetBytesProcessed(state.iterations() * kRowBytes * kSide);
}

void Wrapper_CompressBitmap(benchmark::State& state)
{
    TJPEGStreamCompressor compressor(nullptr);
    TBitmap& bitmap = PhotoBitmap();
    for (auto _ : state) {
        TMemoryStream stream;
        compressor.SaveBitMapToStream(&bitmap, stream);
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetBytesProcessed(state.iterations() * kRowBytes * kSide);
}

// Writes output rows bottom-up, giving the same DIB layout as Photo. It relies on the cached JPEG
// being 4096 × 4096 with three components.
void DirectDecompress(std::uint8_t* bits)
{
    const std::string& data = PhotoJpeg();
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&info, TRUE);
    // The output colour space must be set after jpeg_read_header and before jpeg_start_decompress.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bits + static_cast<std::size_t>(kSide - 1 - info.output_scanline) * kRowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void Direct_Decompress(benchmark::State& state)
{
    (void)PhotoJpeg();
    // One block is reused across iterations, so only the first iteration pays for touching its
    // pages.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(kRowBytes) * kSide);
    for (auto _ : state) {
        DirectDecompress(bits.data());
        benchmark::DoNotOptimize(bits.data());
    }
    state.SetBytesProcessed(state.iterations() * kRowBytes * kSide);
}

// The same, decoding into a new block each time: the allocation and first
// touch of 48 MiB that a new bitmap costs, for comparison with
// Wrapper_DecompressBitmap.
void Direct_DecompressNewBlock(benchmark::State& state)
{
    (void)PhotoJpeg();
    for (auto _ : state) {
        // A new vector is allocated and zero-filled every iteration, and that cost is part of the
        // measured time.
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(kRowBytes) * kSide);
        DirectDecompress(bits.data());
        benchmark::DoNotOptimize(bits.data());
    }
    state.SetBytesProcessed(state.iterations() * kRowBytes * kSide);
}

void Wrapper_DecompressDib(benchmark::State& state)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    TStringStream stream(PhotoJpeg());
    std::vector<std::uint8_t> info(40);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(kRowBytes) * kSide);
    for (auto _ : state) {
        // Rewinds the stream each iteration, because the previous read left it at the end.
        stream.SetPosition(0);
        decompressor.OpenStream(&stream);
        // jp24bit asks for 24-bit output; the decoder fills the header in info and the pixels in
        // bits.
        decompressor.ReadDIBitmap(*reinterpret_cast<BITMAPINFO*>(info.data()), jp24bit, bits.data());
        decompressor.CloseStream();
        benchmark::DoNotOptimize(bits.data());
    }
    state.SetBytesProcessed(state.iterations() * kRowBytes * kSide);
}

void Wrapper_DecompressBitmap(benchmark::State& state)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    TStringStream stream(PhotoJpeg());
    for (auto _ : state) {
        stream.SetPosition(0);
        // The returned bitmap belongs to the caller. unique_ptr frees it each iteration, so
        // allocating a new bitmap counts in every measurement.
        std::unique_ptr<TBitmap> bitmap(decompressor.ReadBitMapFromStream(stream));
        benchmark::DoNotOptimize(bitmap.get());
    }
    state.SetBytesProcessed(state.iterations() * kRowBytes * kSide);
}

}  // namespace

// No iteration count is fixed here, so the library chooses how many runs each benchmark gets.
BENCHMARK(Direct_Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(Wrapper_CompressDib)->Unit(benchmark::kMillisecond);
BENCHMARK(Wrapper_CompressBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(Wrapper_DecompressDib)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_DecompressNewBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(Wrapper_DecompressBitmap)->Unit(benchmark::kMillisecond);
