// The JPEG wrapper: compression of DIBs, bitmaps and metafiles, decompression
// into 24-, 8-, 4-bit and grey DIBs and bitmaps, errors, warnings, progress
// and abort, the stream buffers, the default components, the bitmap routines
// and TJPEGBitmap with its registration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jpeg/JpegWrap.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/JpegImage.h"
#include "platform/vcl/Metafile.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// ----- Helpers (with those of the graphics tests, VclTest.h) ------------------------

// A smooth, photograph-like picture: gradients with a gentle ripple, no
// sharp edges for the lossy coding to smear.
void FillPhoto(TBitmap& bitmap, int width, int height)
{
    // Forces 24-bit pixels before sizing, so each scan line holds packed B, G, R triples that the
    // loop can write directly.
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        BYTE* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // Blue runs from 64 at the left edge towards 191 at the right. std::max guards against
            // a zero width.
            row[3 * x] = static_cast<BYTE>(64 + 128 * x / std::max(width, 1));
            // Green ripples between 68 and 188 along both axes, giving the coder some texture
            // without hard edges.
            row[3 * x + 1] = static_cast<BYTE>(128 + 60 * std::sin(x / 9.0 + y / 13.0));
            // Red runs from 40 at the top towards 199 at the bottom. Taken together, each channel
            // stays well inside 0 to 255, so no value wraps.
            row[3 * x + 2] = static_cast<BYTE>(40 + 160 * y / std::max(height, 1));
        }
    }
}

void Fill(TBitmap& bitmap, int width, int height, COLORREF color)
{
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        BYTE* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // Stores the colour in DIB byte order, blue first, which is the reverse of the
            // COLORREF macros' order.
            row[3 * x] = GetBValue(color);
            row[3 * x + 1] = GetGValue(color);
            row[3 * x + 2] = GetRValue(color);
        }
    }
}

// The largest difference of any channel between two 24-bit bitmaps.
int MaxDifference(TBitmap& a, TBitmap& b)
{
    // Assumes both bitmaps are 24-bit and that b is at least as large as a. Only Width*3 bytes of
    // each row are compared, so the row padding is never read.
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y) {
        const BYTE* ra = a.ScanLine(y);
        const BYTE* rb = b.ScanLine(y);
        for (int x = 0; x < a.Width() * 3; ++x)
            worst = std::max(worst, std::abs(ra[x] - rb[x]));
    }
    return worst;
}

// B, G, R of a pixel of a 24-bit bitmap as a COLORREF.
COLORREF Pixel24(TBitmap& bitmap, int x, int y)
{
    // Reads the pixel's three bytes, which the next line reorders from B, G, R into RGB, so
    // results compare directly with RGB() constants.
    const BYTE* p = bitmap.ScanLine(y) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// A metafile of width x height: the left half filled with `left`, the right
// half with `right` (CLR_INVALID: left alone).
void RecordHalves(TMetafile& metafile, int width, int height, COLORREF left, COLORREF right)
{
    // Sets the metafile's size before the canvas is made, so the recording covers width by height.
    metafile.SetWidth(width);
    metafile.SetHeight(height);
    // Drawing goes into the metafile through this canvas. The early return below still runs the
    // canvas destructor, just as the normal end of the function does.
    TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Brush()->SetColor(static_cast<TColor>(left));
    canvas.FillRect(RECT{0, 0, width / 2, height});
    // CLR_INVALID means the right half is not drawn at all, so whatever the player's background
    // shows stays visible there.
    if (right == CLR_INVALID)
        return;
    canvas.Brush()->SetColor(static_cast<TColor>(right));
    canvas.FillRect(RECT{width / 2, 0, width, height});
}

std::string Bytes(TMemoryStream& stream)
{
    // Copies the whole buffer from the start, whatever the stream's current position.
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// JPEG data of a bitmap, compressed with a fresh compressor after `setup`.
std::string Compress(TBitmap& bitmap, const std::function<void(TJPEGStreamCompressor&)>& setup = {})
{
    // A fresh compressor for each call, so settings from one test never carry into the next. When
    // setup is empty, the library defaults apply.
    TJPEGStreamCompressor compressor(nullptr);
    if (setup)
        setup(compressor);
    TMemoryStream stream;
    compressor.SaveBitMapToStream(&bitmap, stream);
    return Bytes(stream);
}

std::string PhotoJpeg(int width = 40, int height = 30)
{
    TBitmap bitmap;
    FillPhoto(bitmap, width, height);
    return Compress(bitmap);
}

std::unique_ptr<TBitmap> Decompress(const std::string& data,
                                    const std::function<void(TJPEGStreamDecompressor&)>& setup = {})
{
    // Like Compress, a new decompressor each time. The caller owns the returned bitmap through the
    // unique_ptr.
    TJPEGStreamDecompressor decompressor(nullptr);
    if (setup)
        setup(decompressor);
    TStringStream stream(data);
    return std::unique_ptr<TBitmap>(decompressor.ReadBitMapFromStream(stream));
}

// A DIB read into blocks of the sizes the decompressor asks for.
struct TDib {
    // Holds the BITMAPINFO, meaning the header plus any colour table, sized by GetBitmapInfoSize
    // for the output type.
    std::vector<std::uint8_t> info;
    // The pixel rows as the decompressor returns them, with each row padded to a multiple of four
    // bytes.
    std::vector<std::uint8_t> bits;
    // Reinterprets the start of info as the header. This is only valid after ReadDib has sized the
    // buffer.
    BITMAPINFOHEADER& Header() { return reinterpret_cast<BITMAPINFO*>(info.data())->bmiHeader; }
    // Points to the colour table, which follows the 40-byte header. Calling it only makes sense
    // for types that have a table.
    const RGBQUAD* Table() { return reinterpret_cast<const RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)); }
};

TDib ReadDib(TJPEGStreamDecompressor& decompressor, const std::string& data, TJPEGOutputType type)
{
    TStringStream stream(data);
    TDib dib;
    // Pre-fills the info block with 0xEE instead of zero, so header or table bytes that the
    // decompressor never writes do not pass as zero.
    dib.info.assign(static_cast<std::size_t>(TJPEGDecompressor::GetBitmapInfoSize(type)), 0xEE);
    // The decompressor fills the header and table in place and returns the pixel bytes.
    dib.bits = decompressor.ReadDIBitmapFromStream(stream, *reinterpret_cast<BITMAPINFO*>(dib.info.data()), type);
    return dib;
}

// A stream that takes at most `limit` bytes in all: a disk that fills up.
class TShortStream : public TMemoryStream {
public:
    explicit TShortStream(std::int64_t limit) : limit_(limit) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override
    {
        // Uses Size rather than Position to count what is already stored. For example, with a
        // limit of 1000 and 900 bytes stored, a 300-byte write keeps 100 bytes and returns 100.
        const std::int64_t room = std::max<std::int64_t>(0, limit_ - Size());
        // Returning fewer bytes than asked is the short write that the compressor must report as
        // an error.
        return TMemoryStream::Write(buffer, std::min(count, room));
    }

private:
    std::int64_t limit_;
};

// Collects warnings and progress reports.
class TListener {
public:
    // Bound to OnWarning; keeps every warning text in arrival order.
    void Warning(const AnsiString& text) { warnings.push_back(text); }
    // The sender must be a TJPEGBase. Its PercentDone at the moment of the call is recorded.
    void Progress(TObject* sender) { percents.push_back(dynamic_cast<TJPEGBase*>(sender)->PercentDone()); }
    // Bound to OnJPEGComment; stores the comment text as a std::string.
    void Comment(TJPEGBase*, const char* text) { comments.emplace_back(text); }

    std::vector<std::string> warnings;
    std::vector<int> percents;
    std::vector<std::string> comments;
};

// Counts every FF followed by the given marker byte anywhere in the data, for example FE for
// comment segments, DB for quantisation tables and C2 for progressive frames.
std::size_t CountMarker(const std::string& data, unsigned char marker)
{
    std::size_t count = 0;
    // The bound i + 1 < size keeps the look-ahead inside the data, including for empty input.
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (static_cast<unsigned char>(data[i]) == 0xFF && static_cast<unsigned char>(data[i + 1]) == marker)
            ++count;
    return count;
}

// ----- Compression ---------------------------------------------------------------

TEST(TJPEGCompressor, RoundTripsA24BitBitmapAtTheUsualQualities)
{
    TBitmap original;
    FillPhoto(original, 64, 48);
    // Tries three qualities. The trace records which one failed.
    for (const int quality : {50, 75, 100}) {
        SCOPED_TRACE(quality);
        const std::string data = Compress(original, [quality](TJPEGStreamCompressor& c) { c.SetQuality(quality); });
        ASSERT_GT(data.size(), 4u);
        // Every result must begin with SOI (FF D8) and end with EOI (FF D9).
        EXPECT_EQ(data.substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(data.substr(data.size() - 2), "\xFF\xD9");
        std::unique_ptr<TBitmap> decoded = Decompress(data);
        ASSERT_EQ(decoded->Width(), 64);
        ASSERT_EQ(decoded->Height(), 48);
        EXPECT_EQ(decoded->PixelFormat(), pf24bit);
        // Allows each channel to drift by at most 8 at quality 100 and by at most 24 at the lower
        // qualities.
        EXPECT_LE(MaxDifference(original, *decoded), quality == 100 ? 8 : 24);
    }
}

// Builds the same image straight through the JPEG library and expects the wrapper's default
// output, quality 75, to match it byte for byte.
TEST(TJPEGCompressor, WritesWhatTheLibraryWritesWithTheSameSettings)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 37, 23);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and reports its size through out and size. The
    // buffer is released with free after the compressor is destroyed.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 37;
    info.image_height = 23;
    info.input_components = 3;
    // JCS_EXT_BGR accepts the bitmap's rows in the same B, G, R order in which ScanLine stores
    // them.
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Feeds the rows in order from ScanLine(0) down to the last row, one row per call.
    for (int y = 0; y < 23; ++y) {
        JSAMPROW row = bitmap.ScanLine(y);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    const std::string direct(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    EXPECT_EQ(Compress(bitmap), direct);
}

TEST(TJPEGCompressor, KeepsColoursInDibOrder)
{
    TBitmap bitmap;
    // The red and blue values differ widely, so the pixel check fails if the red and blue channels
    // are swapped anywhere along the way.
    Fill(bitmap, 16, 16, RGB(220, 30, 40));
    std::unique_ptr<TBitmap> decoded = Decompress(Compress(bitmap, [](TJPEGStreamCompressor& c) { c.SetQuality(95); }));
    EXPECT_TRUE(Near(Pixel24(*decoded, 8, 8), RGB(220, 30, 40)));
}

TEST(TJPEGCompressor, RoundTripsTopAndBottomRows)
{
    TBitmap bitmap;
    Fill(bitmap, 16, 32, RGB(0, 0, 255));
    // Makes the top 16 rows green over a blue bitmap. A picture read or written upside down then
    // puts green at the bottom.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            std::memcpy(bitmap.ScanLine(y) + 3 * x, "\x00\xFF\x00", 3);  // top half green
    std::unique_ptr<TBitmap> decoded = Decompress(Compress(bitmap, [](TJPEGStreamCompressor& c) { c.SetQuality(95); }));
    // Row 4 lies in the top half and row 28 in the bottom half, away from the boundary where
    // coding blurs the colours.
    EXPECT_TRUE(Near(Pixel24(*decoded, 8, 4), RGB(0, 255, 0)));
    EXPECT_TRUE(Near(Pixel24(*decoded, 8, 28), RGB(0, 0, 255)));
}

TEST(TJPEGCompressor, ExpandsEightAndFourBitPixelsThroughTheColourTable)
{
    struct Case {
        const char* name;
        TPixelFormat format;
        int width;
    };
    // Width 17 at 4 bits per pixel leaves a half-filled last byte in each row. Width 16 fills the
    // byte exactly.
    for (const Case c : {Case{"8 bit", pf8bit, 17}, Case{"4 bit, odd width", pf4bit, 17}, Case{"4 bit", pf4bit, 16}}) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        bitmap.SetPixelFormat(c.format);
        bitmap.SetSize(c.width, 16);
        bitmap.Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(255, 0, 0)));
        // Paints through the canvas, so the palette-based formats store colour-table indices that
        // the compressor must expand to RGB.
        bitmap.Canvas()->FillRect(RECT{0, 0, c.width, 8});
        bitmap.Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(0, 0, 255)));
        bitmap.Canvas()->FillRect(RECT{0, 8, c.width, 16});
        std::unique_ptr<TBitmap> decoded =
            Decompress(Compress(bitmap, [](TJPEGStreamCompressor& comp) { comp.SetQuality(95); }));
        ASSERT_EQ(decoded->Width(), c.width);
        // Checks the last column, which is the pixel in the half-filled byte when the width is
        // odd.
        EXPECT_TRUE(Near(Pixel24(*decoded, c.width - 1, 2), RGB(255, 0, 0), 12));
        EXPECT_TRUE(Near(Pixel24(*decoded, 3, 13), RGB(0, 0, 255), 12));
    }
}

// A monochrome bitmap is rejected outright. Device bitmaps report 24 bits by default, or the bit
// count requested by the mode.
TEST(TJPEGCompressor, RefusesOneBitBitmapsAndWidensDeepOnes)
{
    TBitmap mono;
    mono.SetMonochrome(true);
    mono.SetSize(8, 8);
    BITMAPINFOHEADER header;
    // Uses the bmDefault mode, which keeps the bitmap's own depth. Here that depth is 1 bit.
    TJPEGCompressor::GetBitmapInfoHeader(mono.Handle(), bmDefault, header);
    EXPECT_EQ(header.biBitCount, 1);
    EXPECT_EQ(ExpectMessage([&] { (void)Compress(mono); }), "Unable to compress at 1 bit resolution");

    TBitmap device;
    device.SetSize(10, 3);
    TJPEGCompressor::GetBitmapInfoHeader(device.Handle(), bmDefault, header);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biPlanes, 1);
    // A 10-pixel row is 30 bytes at 24 bits, padded to 32, and 3 rows give 96.
    EXPECT_EQ(header.biSizeImage, 32u * 3);
    TJPEGCompressor::GetBitmapInfoHeader(device.Handle(), bm16Colour, header);
    EXPECT_EQ(header.biBitCount, 4);
    // At 4 bits, 10 pixels take 5 bytes, padded to 8, and 3 rows give 24.
    EXPECT_EQ(header.biSizeImage, 8u * 3);
    TJPEGCompressor::GetBitmapInfoHeader(device.Handle(), bm256Colour, header);
    EXPECT_EQ(header.biBitCount, 8);
    std::int64_t infoSize = 0;
    std::int64_t imageSize = 0;
    TJPEGCompressor::GetDIBSizes(device.Handle(), bm256Colour, infoSize, imageSize);
    // In 256-colour mode the info block is the 40-byte header plus 256 four-byte table entries.
    // The image is 10 bytes padded to 12 for each of the 3 rows.
    EXPECT_EQ(infoSize, 40 + 4 * 256);
    EXPECT_EQ(imageSize, 12 * 3);
    TJPEGCompressor::GetDIBSizes(device.Handle(), bmDefault, infoSize, imageSize);
    // The default mode uses 24 bits, so there is no colour table and the info block is only the
    // header.
    EXPECT_EQ(infoSize, 40);

    TBitmap deep;
    // A 32-bit bitmap is accepted; its pixels are converted to a depth the coder takes.
    deep.SetPixelFormat(pf32bit);
    deep.SetSize(8, 8);
    EXPECT_NO_THROW((void)Compress(deep));
}

TEST(TJPEGCompressor, WritesTheCommentAsAComMarkerOnlyWhenThereIsOne)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 16, 16);
    // With no comment set, the output contains no COM marker.
    EXPECT_EQ(CountMarker(Compress(bitmap), 0xFE), 0u);
    const std::string data = Compress(bitmap, [](TJPEGStreamCompressor& c) { c.SetComment("Marrowgate chart"); });
    EXPECT_EQ(CountMarker(data, 0xFE), 1u);

    TListener listener;
    Decompress(data, [&](TJPEGStreamDecompressor& d) {
        d.OnJPEGComment = TJPEGCommentEvent::Bind<&TListener::Comment>(&listener);
    });
    // The comment event hands the text back exactly as it was written.
    EXPECT_EQ(listener.comments, std::vector<std::string>{"Marrowgate chart"});

    // A comment segment without text (length 2) calls no comment event.
    const std::string bare = Compress(bitmap, [](TJPEGStreamCompressor& c) {
        // WriteMarker with zero bytes writes a COM segment that holds only its 2-byte length.
        c.OnWriteMarkers = TNotifyEvent::FromFunction([&c](TObject*) { c.WriteMarker(JPEG_COM, "", 0); });
    });
    EXPECT_EQ(CountMarker(bare, 0xFE), 1u);
    listener.comments.clear();
    Decompress(bare, [&](TJPEGStreamDecompressor& d) {
        d.OnJPEGComment = TJPEGCommentEvent::Bind<&TListener::Comment>(&listener);
    });
    EXPECT_TRUE(listener.comments.empty());
}

TEST(TJPEGCompressor, LetsOnWriteMarkersAddApplicationMarkers)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 16, 16);
    // OnWriteMarkers runs while the headers are written, so markers added here go into the file
    // ahead of the image data.
    const std::string data = Compress(bitmap, [](TJPEGStreamCompressor& c) {
        c.OnWriteMarkers = TNotifyEvent::FromFunction([&c](TObject*) {
            c.WriteMarker(JPEG_APP0 + 5, "abc", 3);
            c.WriteMarker(JPEG_APP0 + 7, "skip me", 7);
        });
    });
    // Collects each APPn marker that the decompressor reports, as the marker's APP index and,
    // where read, its text.
    std::vector<std::pair<int, std::string>> seen;
    std::unique_ptr<TBitmap> decoded = Decompress(data, [&seen](TJPEGStreamDecompressor& d) {
        // Marker numbers arrive as APP indexes, 5 and 7, not as the full marker codes.
        d.OnJPEGMarker = TJPEGMarkerEvent::FromFunction([&seen, &d](TJPEGBase*, int marker, bool& done) {
            // Leaving done false tells the decompressor to skip the segment itself. That is why
            // marker 7 is recorded with empty text.
            if (marker != 5) {
                seen.emplace_back(marker, "");
                return;  // left to the decompressor to skip
            }
            // The segment length is two big-endian bytes and counts itself, so the payload is
            // length - 2 bytes. For "abc" the length is 5.
            const int length = (d.GetByte() << 8) | d.GetByte();
            std::string text;
            for (int i = 0; i < length - 2; ++i)
                text += static_cast<char>(d.GetByte());
            seen.emplace_back(marker, text);
            // Setting done tells the decompressor that the handler consumed the segment.
            done = true;
        });
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(5, std::string("abc")));
    // The decode still finishes after both handled and skipped segments.
    EXPECT_EQ(seen[1], std::make_pair(7, std::string()));
    EXPECT_EQ(decoded->Width(), 16);
}

TEST(TJPEGCompressor, WritesGreyJpegsAndProgressiveOnes)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 24, 24);
    TJPEGStreamDecompressor decompressor(nullptr);
    // A grey output setting writes a one-component file, which the decompressor reports as
    // JCS_GRAYSCALE once the stream is open.
    const std::string grey = Compress(bitmap, [](TJPEGStreamCompressor& c) { c.SetGrayscaleOutput(true); });
    TStringStream greyStream(grey);
    // OpenStream reads the headers only. Every OpenStream here is paired with a CloseStream before
    // the decompressor is used again.
    decompressor.OpenStream(&greyStream);
    EXPECT_EQ(decompressor.JpegColorSpace(), JCS_GRAYSCALE);
    decompressor.CloseStream();

    const std::string progressive = Compress(bitmap, [](TJPEGStreamCompressor& c) { c.SetProgressiveJPEG(true); });
    // A progressive file must have exactly one SOF2 frame marker and still decode within the usual
    // tolerance.
    EXPECT_EQ(CountMarker(progressive, 0xC2), 1u);  // progressive frame
    EXPECT_LE(MaxDifference(bitmap, *Decompress(progressive)), 24);
}

TEST(TJPEGCompressor, OmitsTheTablesWhenAskedTo)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 16, 16);
    const std::string full = Compress(bitmap);
    // With all tables switched off, no DQT segment is written and the output shrinks.
    const std::string abbreviated = Compress(bitmap, [](TJPEGStreamCompressor& c) { c.SetWriteAllTables(false); });
    EXPECT_GE(CountMarker(full, 0xDB), 1u);
    EXPECT_EQ(CountMarker(abbreviated, 0xDB), 0u);
    EXPECT_LT(abbreviated.size(), full.size());
}

TEST(TJPEGCompressor, ReportsProgressAndCompletesIt)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 32, 64);
    TJPEGStreamCompressor compressor(nullptr);
    EXPECT_EQ(compressor.PercentDone(), 0);
    TListener listener;
    compressor.OnProgressReport = TNotifyEvent::Bind<&TListener::Progress>(&listener);
    TMemoryStream stream;
    compressor.SaveBitMapToStream(&bitmap, stream);
    // Requires at least two reports, ending at 100 and never going down.
    ASSERT_GE(listener.percents.size(), 2u);
    EXPECT_EQ(listener.percents.back(), 100);
    for (std::size_t i = 1; i < listener.percents.size(); ++i)
        EXPECT_LE(listener.percents[i - 1], listener.percents[i]);
}

TEST(TJPEGCompressor, AnExceptionInTheProgressHandlerAbortsAndReachesTheCaller)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 32, 64);
    TJPEGStreamCompressor compressor(nullptr);
    int calls = 0;
    // Throws on the third progress call. The exception must reach the caller unchanged, and the
    // compressor must still work afterwards.
    compressor.OnProgressReport = TNotifyEvent::FromFunction([&calls](TObject*) {
        if (++calls == 3)
            throw EConvertError("stop here");
    });
    TMemoryStream stream;
    EXPECT_EQ(ExpectMessage([&] { compressor.SaveBitMapToStream(&bitmap, stream); }), "stop here");

    // The library object was aborted and works again.
    compressor.OnProgressReport = nullptr;
    // The second save on the same compressor succeeds and decodes within tolerance, so the library
    // object was reset after the abort.
    TMemoryStream again;
    compressor.SaveBitMapToStream(&bitmap, again);
    EXPECT_LE(MaxDifference(bitmap, *Decompress(Bytes(again))), 24);
}

TEST(TJPEGCompressor, AbortFromTheProgressHandlerIsAUserInterrupt)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 32, 64);
    TJPEGStreamCompressor compressor(nullptr);
    // Calling Abort inside the handler stops the save with the message "User Interrupt".
    compressor.OnProgressReport = TNotifyEvent::FromFunction([&compressor](TObject*) { compressor.Abort(); });
    TMemoryStream stream;
    EXPECT_EQ(ExpectMessage([&] { compressor.SaveBitMapToStream(&bitmap, stream); }), "User Interrupt");
    compressor.OnProgressReport = nullptr;
    TMemoryStream again;
    EXPECT_NO_THROW(compressor.SaveBitMapToStream(&bitmap, again));
}

TEST(TJPEGCompressor, LibraryErrorsBecomeExceptionsWithTheLibraryText)
{
    TJPEGStreamCompressor compressor(nullptr);
    std::vector<std::uint8_t> info(40);
    auto& header = reinterpret_cast<BITMAPINFO*>(info.data())->bmiHeader;
    header.biSize = 40;
    // A zero width is passed through to the library, which rejects it when compression starts. The
    // library's own message becomes the exception text.
    header.biWidth = 0;
    header.biHeight = 4;
    header.biPlanes = 1;
    header.biBitCount = 24;
    TMemoryStream stream;
    const std::uint8_t bits[16] = {};
    // Only 16 zero bytes are passed as pixels. The library refuses the header before it reads any
    // rows.
    EXPECT_EQ(ExpectMessage(
                  [&] { compressor.SaveDIBitmapToStream(stream, *reinterpret_cast<BITMAPINFO*>(info.data()), bits); }),
              "Empty JPEG image (DNL not supported)");
    // A bad setting is refused by the library when it is made.
    EXPECT_EQ(ExpectMessage([&] { compressor.AddQuantTable(9, nullptr, 100, true); }), "Bogus DQT index 9");
}

TEST(TJPEGStreamCompressor, AShortWriteIsAWriteError)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 200, 200);
    TJPEGStreamCompressor compressor(nullptr);
    // A limit of 1000 bytes fails partway through writing the 200 by 200 picture.
    TShortStream full(1000);
    EXPECT_EQ(ExpectMessage([&] { compressor.SaveBitMapToStream(&bitmap, full); }), "Stream write error");
    // The tail of the image, written by the library's last flush.
    TShortStream almost(static_cast<std::int64_t>(Compress(bitmap).size()) - 1);
    // One byte short of the full output, so only the last flush comes up short. That must also be
    // reported.
    EXPECT_EQ(ExpectMessage([&] { compressor.SaveBitMapToStream(&bitmap, almost); }), "Stream write error");
    TMemoryStream fine;
    // The same compressor still writes the whole picture to a stream without a limit.
    EXPECT_NO_THROW(compressor.SaveBitMapToStream(&bitmap, fine));
}

TEST(TJPEGStreamCompressor, RefusesANewBufferSizeWhileOutputIsPending)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 16, 16);
    TJPEGStreamCompressor compressor(nullptr);
    // The default buffer is 4096 bytes, and it can be changed while nothing is pending.
    EXPECT_EQ(compressor.BufSize(), 4096);
    compressor.SetBufSize(1024);
    EXPECT_EQ(compressor.BufSize(), 1024);
    std::string inside = "no call";
    // Asks for a new size inside OnWriteMarkers, while headers are waiting in the buffer, and
    // stores the refusal message.
    compressor.OnWriteMarkers =
        TNotifyEvent::FromFunction([&](TObject*) { inside = ExpectMessage([&] { compressor.SetBufSize(512); }); });
    TMemoryStream stream;
    compressor.SaveBitMapToStream(&bitmap, stream);
    EXPECT_EQ(inside, "Cannot change buffer size while buffer is in use");
    // After the save the buffer is idle again, so even a 100-byte buffer is accepted.
    EXPECT_NO_THROW(compressor.SetBufSize(100));
    compressor.OnWriteMarkers = nullptr;
    TMemoryStream small;
    compressor.SaveBitMapToStream(&bitmap, small);
    // The buffer size changes how often the buffer is flushed but not the bytes written.
    EXPECT_EQ(Bytes(small), Bytes(stream));
}

TEST(TJPEGStreamCompressor, SavesPicturesOfBitmapsAndMetafilesOnly)
{
    TJPEGStreamCompressor compressor(nullptr);
    TPicture picture;
    TMemoryStream stream;
    // An empty picture and an icon picture are both refused with the same message.
    EXPECT_EQ(ExpectMessage([&] { compressor.SavePictureToStream(&picture, stream); }),
              "cannot save a picture that is neither a bitmap nor metafile");
    TIcon icon;
    picture.SetIcon(&icon);
    EXPECT_EQ(ExpectMessage([&] { compressor.SavePictureToStream(&picture, stream); }),
              "cannot save a picture that is neither a bitmap nor metafile");

    TBitmap bitmap;
    FillPhoto(bitmap, 20, 10);
    picture.SetBitmap(&bitmap);
    compressor.SavePictureToStream(&picture, stream);
    EXPECT_EQ(Decompress(Bytes(stream))->Width(), 20);

    TMemoryStream stretched;
    // The stretched save scales the picture to 40 by 5 before compressing it.
    compressor.SaveStretchedPictureToStream(&picture, 40, 5, stretched);
    std::unique_ptr<TBitmap> decoded = Decompress(Bytes(stretched));
    EXPECT_EQ(decoded->Width(), 40);
    EXPECT_EQ(decoded->Height(), 5);
}

TEST(TJPEGStreamCompressor, RendersMetafilesAtTheGivenSize)
{
    TMetafile metafile;
    // Blue on the left and red on the right, recorded at 100 by 50.
    RecordHalves(metafile, 100, 50, RGB(0, 0, 255), RGB(255, 0, 0));
    TJPEGStreamCompressor compressor(nullptr);
    compressor.SetQuality(95);
    TMemoryStream stream;
    // Rendered at twice the recorded size. At x=40 the pixel lies in the left half and at x=160 in
    // the right half, away from the seam.
    compressor.SaveMetaFileToStream(&metafile, stream, 200, 100);
    std::unique_ptr<TBitmap> decoded = Decompress(Bytes(stream));
    ASSERT_EQ(decoded->Width(), 200);
    ASSERT_EQ(decoded->Height(), 100);
    EXPECT_TRUE(Near(Pixel24(*decoded, 40, 50), RGB(0, 0, 255), 10));
    EXPECT_TRUE(Near(Pixel24(*decoded, 160, 50), RGB(255, 0, 0), 10));

    TPicture picture;
    picture.SetMetafile(&metafile);
    TMemoryStream fromPicture;
    compressor.SavePictureToStream(&picture, fromPicture);
    // A picture save uses the metafile's own width of 100.
    EXPECT_EQ(Decompress(Bytes(fromPicture))->Width(), 100);
}

TEST(TJPEGFileCompressor, WritesFilesThatTheFileDecompressorReads)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 30, 20);
    TTempPath path(".jpg");
    // Made with New and then handed to a unique_ptr, which deletes it at the end of the test.
    auto* compressor = New<TJPEGFileCompressor>(nullptr);
    std::unique_ptr<TJPEGFileCompressor> owner(compressor);
    compressor->SaveBitmapToFile(&bitmap, path.Name());
    // The second save writes over the same path, so the file now holds the 60 by 40 stretched
    // version.
    compressor->SaveStretchedBitmapToFile(&bitmap, 60, 40, path.Name());  // replaces the file

    TJPEGFileDecompressor decompressor(nullptr);
    TPicture picture;
    decompressor.LoadPictureFromFile(&picture, path.Name());
    EXPECT_EQ(picture.Width(), 60);
    EXPECT_EQ(picture.Height(), 40);
    // A null picture is refused with the message "The Image Property is empty!".
    EXPECT_EQ(ExpectMessage([&] { decompressor.LoadPictureFromFile(nullptr, path.Name()); }),
              "The Image Property is empty!");
}

TEST(TJPEGFileCompressor, PublishesItsSettings)
{
    TJPEGFileCompressor compressor(nullptr);
    EXPECT_EQ(GetOrdProp(&compressor, "Quality"), 75);
    SetOrdProp(&compressor, "Quality", 40);
    EXPECT_EQ(compressor.Quality(), 40);
    EXPECT_EQ(GetEnumProp(&compressor, "DCTMethod"), "JDCT_ISLOW");
    EXPECT_EQ(GetOrdProp(&compressor, "WriteAllTables"), 1);
    TJPEGFileDecompressor decompressor(nullptr);
    // The decompressor publishes 64 colours for 8-bit mode and Floyd-Steinberg dithering as its
    // defaults.
    EXPECT_EQ(GetOrdProp(&decompressor, "ColoursIn8bitMode"), 64);
    EXPECT_EQ(GetEnumProp(&decompressor, "DitherMode"), "JDITHER_FS");
}

TEST(TJPEGFileCompressor, StreamsItsPublishedSettings)
{
    TJPEGFileCompressor compressor(nullptr);
    compressor.SetName("Saver");
    compressor.SetQuality(40);
    compressor.SetComment("chart");
    TMemoryStream binary;
    // Writes the component in binary form. ObjectBinaryToText turns it into the text form that is
    // searched below.
    WriteComponentToStream(binary, &compressor);
    binary.SetPosition(0);
    TMemoryStream text;
    ObjectBinaryToText(binary, text);
    const std::string form = Bytes(text);
    EXPECT_NE(form.find("Quality = 40"), std::string::npos) << form;
    EXPECT_NE(form.find("Comment = 'chart'"), std::string::npos) << form;
    // Warnings and PercentDone are run-time counters, so neither appears in the stored form.
    EXPECT_EQ(form.find("Warnings"), std::string::npos) << form;
    EXPECT_EQ(form.find("PercentDone"), std::string::npos) << form;

    TJPEGFileCompressor loaded(nullptr);
    binary.SetPosition(0);
    // Reads the binary form back into a second component, which takes the stored quality and
    // comment.
    ReadComponentFromStream(binary, &loaded);
    EXPECT_EQ(loaded.Quality(), 40);
    EXPECT_EQ(loaded.Comment(), "chart");
}

// ----- Decompression -------------------------------------------------------------

TEST(TJPEGDecompressor, ReadsEightBitDibsWithAtMostTheColoursAsked)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    decompressor.SetColoursIn8bitMode(32);
    // Asks for at most 32 colours in 8-bit mode.
    TDib dib = ReadDib(decompressor, PhotoJpeg(41, 30), jp8bit);
    EXPECT_EQ(dib.Header().biBitCount, 8);
    EXPECT_EQ(dib.Header().biWidth, 41);
    EXPECT_EQ(dib.Header().biHeight, 30);
    EXPECT_GT(dib.Header().biClrUsed, 1u);
    EXPECT_LE(dib.Header().biClrUsed, 32u);
    // Each 41-pixel row at 8 bits is padded to 44 bytes, and there are 30 rows.
    EXPECT_EQ(dib.bits.size(), 44u * 30);
    // Only the first 41 bytes of each row are pixels. The padding bytes are not checked against
    // the colour count.
    for (std::size_t i = 0; i < dib.bits.size(); ++i) {
        if (i % 44 < 41) {
            ASSERT_LT(dib.bits[i], dib.Header().biClrUsed);
        }
    }
}

TEST(TJPEGDecompressor, PacksFourBitDibsWithoutReadingPastTheRow)
{
    TBitmap bitmap;
    Fill(bitmap, 7, 4, RGB(255, 0, 0));
    for (int y = 0; y < 4; ++y)
        std::memcpy(bitmap.ScanLine(y) + 3 * 6, "\xFF\x00\x00", 3);  // the last column blue
    // At quality 100 and with dithering off, the coder adds the least noise to the palette choice.
    const std::string data = Compress(bitmap, [](TJPEGStreamCompressor& c) { c.SetQuality(100); });
    TJPEGStreamDecompressor decompressor(nullptr);
    decompressor.SetDitherMode(JDITHER_NONE);
    TDib dib = ReadDib(decompressor, data, jp4bit);
    EXPECT_EQ(dib.Header().biBitCount, 4);
    EXPECT_LE(dib.Header().biClrUsed, 16u);
    // Seven pixels at 4 bits take 3.5 bytes, rounded up to 4 bytes per row, and there are 4 rows.
    ASSERT_EQ(dib.bits.size(), 4u * 4);
    const RGBQUAD* table = dib.Table();
    for (int row = 0; row < 4; ++row) {
        // The high nibble holds the left pixel, so line[0] >> 4 is pixel 0 and line[3] >> 4 is
        // pixel 6, the last one.
        const std::uint8_t* line = dib.bits.data() + row * 4;
        // The low nibble of the last byte has no pixel behind it and must be zero.
        EXPECT_EQ(line[3] & 0x0F, 0) << "row " << row;  // the odd pixel's empty half
        const RGBQUAD first = table[line[0] >> 4];
        const RGBQUAD last = table[line[3] >> 4];
        EXPECT_TRUE(Near(RGB(first.rgbRed, first.rgbGreen, first.rgbBlue), RGB(255, 0, 0), 40));
        // The chroma of the last column is shared with its neighbour.
        EXPECT_GT(last.rgbBlue, 2 * last.rgbRed);
    }
}

TEST(TJPEGDecompressor, Writes24BitDibsWithoutAColourTable)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    TDib dib = ReadDib(decompressor, PhotoJpeg(10, 10), jp24bit);
    EXPECT_EQ(dib.Header().biBitCount, 24);
    EXPECT_EQ(dib.Header().biClrUsed, 0u);
    // The 24-bit output has no colour table, so the info block is just the 40-byte header.
    EXPECT_EQ(dib.info.size(), 40u);
}

TEST(TJPEGDecompressor, DecodesGreyJpegsOnlyToTheGreyRamp)
{
    TBitmap bitmap;
    FillPhoto(bitmap, 24, 8);
    const std::string grey = Compress(bitmap, [](TJPEGStreamCompressor& c) { c.SetGrayscaleOutput(true); });
    TJPEGStreamDecompressor decompressor(nullptr);
    // A grey file cannot be read into any of the colour outputs. Each one is refused with the same
    // message.
    for (const TJPEGOutputType type : {jp24bit, jp8bit, jp4bit}) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_EQ(ExpectMessage([&] { (void)ReadDib(decompressor, grey, type); }),
                  "Image is Grayscale but colour output requested");
    }
    // The grey output is an 8-bit DIB with a 64-entry grey ramp.
    TDib dib = ReadDib(decompressor, grey, jpGrayscale);
    EXPECT_EQ(dib.Header().biBitCount, 8);
    EXPECT_EQ(dib.Header().biClrUsed, 64u);
    // The first ramp entries, by exact value.
    const int expected[] = {0, 6, 13, 19, 25, 32};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dib.Table()[i].rgbRed, expected[i]) << i;
    // The ramp reaches 254 at entry 60 and 255 from entry 61 on. Every entry has its reserved byte
    // at zero.
    EXPECT_EQ(dib.Table()[60].rgbGreen, 254);
    EXPECT_EQ(dib.Table()[61].rgbBlue, 255);
    EXPECT_EQ(dib.Table()[63].rgbRed, 255);
    EXPECT_EQ(dib.Table()[63].rgbReserved, 0);
    for (const std::uint8_t level : dib.bits)
        ASSERT_LT(level, 64);

    // ReadBitmap picks the grey output itself.
    std::unique_ptr<TBitmap> read = Decompress(grey);
    // Decompressing through the bitmap API gives an 8-bit bitmap for a grey file without being
    // asked.
    EXPECT_EQ(read->PixelFormat(), pf8bit);
}

TEST(TJPEGDecompressor, GreyScaleOutputGreysAColourJpeg)
{
    // A colour file read with grey output comes back as an 8-bit bitmap with the original width.
    std::unique_ptr<TBitmap> read =
        Decompress(PhotoJpeg(), [](TJPEGStreamDecompressor& d) { d.SetGrayScaleOutput(true); });
    EXPECT_EQ(read->PixelFormat(), pf8bit);
    EXPECT_EQ(read->Width(), 40);
}

TEST(TJPEGDecompressor, WritesABitmapFileToAStream)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    TStringStream source(PhotoJpeg(10, 3));
    TMemoryStream target;
    // Writes a complete .bmp file: the 14-byte file header, then the info block, then the pixels.
    decompressor.ConvertToDIB(source, target, jp8bit);
    const std::string bmp = Bytes(target);
    // The 8-bit info block is 40 + 1024 = 1064 bytes. The 10-pixel rows are padded to 12 bytes,
    // and there are 3 of them.
    ASSERT_EQ(bmp.size(), 14u + 1064 + 12 * 3);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    const auto u32 = [&bmp](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 3])) << 24;
    };
    // In the file header, offset 2 is the whole file size, offset 6 is the reserved words (zero)
    // and offset 10 is the offset of the pixels.
    EXPECT_EQ(u32(2), bmp.size());
    EXPECT_EQ(u32(6), 0u);
    EXPECT_EQ(u32(10), 14u + 1064);
    EXPECT_EQ(u32(14), 40u);
}

TEST(TJPEGDecompressor, ReadsScaledOutputAtTheLibrarysSize)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    TStringStream stream(PhotoJpeg(40, 30));
    // Opening the stream reads the headers, so the image width is known before anything is
    // decoded.
    decompressor.OpenStream(&stream);
    EXPECT_EQ(decompressor.ImageWidth(), 40);
    // The scale must be set between OpenStream and ReadBitmap. A denominator of 2 halves both
    // sides, so 40 by 30 becomes 20 by 15.
    decompressor.SetScaleDenom(2);
    std::unique_ptr<TBitmap> half(decompressor.ReadBitmap());
    decompressor.CloseStream();
    EXPECT_EQ(half->Width(), 20);
    EXPECT_EQ(half->Height(), 15);
}

TEST(TJPEGDecompressor, AnEmptyStreamIsAnError)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    TMemoryStream empty;
    // An empty stream fails with the library's message, and the decompressor can still be used
    // afterwards.
    EXPECT_EQ(ExpectMessage([&] { (void)decompressor.ReadBitMapFromStream(empty); }), "Empty input file");
    // The decompressor is whole again afterwards.
    EXPECT_EQ(Decompress(PhotoJpeg())->Width(), 40);
}

TEST(TJPEGDecompressor, NonJpegDataIsTheLibrarysError)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    TStringStream text("hello, world");
    // Text that is not a JPEG file is refused with the library's message, which names the first
    // two bytes of the stream.
    EXPECT_EQ(ExpectMessage([&] { (void)decompressor.ReadBitMapFromStream(text); }),
              "Not a JPEG file: starts with 0x68 0x65");
}

TEST(TJPEGDecompressor, AStreamCutShortDecodesWithAWarning)
{
    const std::string data = PhotoJpeg(64, 64);
    TJPEGStreamDecompressor decompressor(nullptr);
    TListener listener;
    decompressor.OnWarning = TWarningEvent::Bind<&TListener::Warning>(&listener);
    // Keeps two thirds of the data. The library warns about the missing end and still returns a
    // bitmap of full size.
    TStringStream cut(data.substr(0, data.size() * 2 / 3));
    std::unique_ptr<TBitmap> bitmap(decompressor.ReadBitMapFromStream(cut));
    EXPECT_EQ(bitmap->Width(), 64);
    EXPECT_EQ(bitmap->Height(), 64);
    ASSERT_FALSE(listener.warnings.empty());
    // The first warning is the early end of the file. Warnings counts every warning, including any
    // later ones.
    EXPECT_EQ(listener.warnings.front(), "Premature end of JPEG file");
    EXPECT_GE(decompressor.Warnings(), 1);
}

TEST(TJPEGDecompressor, ShowsOnlyTheFirstWarningBelowTraceLevelThree)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    TListener listener;
    decompressor.OnWarning = TWarningEvent::Bind<&TListener::Warning>(&listener);
    // Warnings outside a read: the message code decides the text.
    TStringStream stream(PhotoJpeg());
    // Warnings are counted per opened stream and start at zero.
    decompressor.OpenStream(&stream);
    const int before = decompressor.Warnings();
    EXPECT_EQ(before, 0);
    // Code -1 is a real warning. Below trace level 3 all three are counted, but only the first is
    // passed to the handler.
    for (int i = 0; i < 3; ++i)
        decompressor.Warning(-1);
    EXPECT_EQ(decompressor.Warnings(), 3);
    EXPECT_EQ(listener.warnings.size(), 1u);
    // From trace level 3 on, every warning reaches the handler.
    decompressor.SetTrace_Level(3);
    decompressor.Warning(-1);
    EXPECT_EQ(decompressor.Warnings(), 4);
    EXPECT_EQ(listener.warnings.size(), 2u);
    // Trace messages show up to the trace level.
    decompressor.Warning(4);
    EXPECT_EQ(listener.warnings.size(), 2u);
    // Non-negative codes are trace messages. Level 4 stays above the trace level and is hidden,
    // while level 2 is shown.
    decompressor.Warning(2);
    EXPECT_EQ(listener.warnings.size(), 3u);
    decompressor.CloseStream();
}

TEST(TJPEGDecompressor, ShowsWarningsWithoutAHandlerInTheWarningBox)
{
    // Static, so the warning box can be a lambda with no capture. It is cleared first because a
    // static outlives a single run of the test.
    static std::vector<std::string> shown;
    shown.clear();
    // With no OnWarning handler set, warnings go to the installed warning box. The previous box is
    // kept so that it can be restored.
    const TJPEGWarningBox previous = SetJPEGWarningBox([](const AnsiString& text) { shown.push_back(text); });
    const std::string data = PhotoJpeg(256, 256);
    TJPEGStreamDecompressor decompressor(nullptr);
    TStringStream cut(data.substr(0, data.size() / 2));
    std::unique_ptr<TBitmap> bitmap(decompressor.ReadBitMapFromStream(cut));
    // The previous box is restored before the assertions, so a failing assertion cannot leave the
    // test's box installed.
    SetJPEGWarningBox(previous);
    // The cut file raises exactly one message in the box.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Premature end of JPEG file");
}

TEST(TJPEGDecompressor, AnExceptionFromTheWarningHandlerReachesTheCaller)
{
    const std::string data = PhotoJpeg(256, 256);
    TJPEGStreamDecompressor decompressor(nullptr);
    // The handler throws on the first warning. The read stops and the exception reaches the caller
    // with the warning text.
    decompressor.OnWarning = TWarningEvent::FromFunction([](const AnsiString& text) { throw EAbort(text); });
    TStringStream cut(data.substr(0, data.size() / 2));
    EXPECT_EQ(ExpectMessage([&] { (void)decompressor.ReadBitMapFromStream(cut); }), "Premature end of JPEG file");
    decompressor.OnWarning = nullptr;
    // With the handler removed, the same decompressor reads the whole file.
    EXPECT_EQ(Decompress(data)->Width(), 256);
}

TEST(TJPEGDecompressor, ReportsProgressAndHonoursAbort)
{
    const std::string data = PhotoJpeg(64, 256);
    TJPEGStreamDecompressor decompressor(nullptr);
    EXPECT_EQ(decompressor.PercentDone(), 0);
    TListener listener;
    decompressor.OnProgressReport = TNotifyEvent::Bind<&TListener::Progress>(&listener);
    TStringStream stream(data);
    std::unique_ptr<TBitmap> bitmap(decompressor.ReadBitMapFromStream(stream));
    ASSERT_FALSE(listener.percents.empty());
    EXPECT_EQ(listener.percents.back(), 100);

    // Aborts once PercentDone goes past 10, which stops the read with "User Interrupt".
    decompressor.OnProgressReport = TNotifyEvent::FromFunction([&decompressor](TObject*) {
        if (decompressor.PercentDone() > 10)
            decompressor.Abort();
    });
    TStringStream again(data);
    EXPECT_EQ(ExpectMessage([&] { (void)decompressor.ReadBitMapFromStream(again); }), "User Interrupt");
    decompressor.OnProgressReport = nullptr;
    TStringStream third(data);
    // A third read with no handler succeeds, so the abort left the decompressor usable.
    EXPECT_NO_THROW(std::unique_ptr<TBitmap>(decompressor.ReadBitMapFromStream(third)));
}

TEST(TJPEGStreamDecompressor, RefusesANewBufferSizeWhileBytesAreUnread)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    EXPECT_EQ(decompressor.BufSize(), 4096);
    TStringStream stream(PhotoJpeg());
    // OpenStream fills the buffer while reading the headers, so unread bytes remain in it.
    decompressor.OpenStream(&stream);
    EXPECT_GT(decompressor.BytesInBuffer(), 0u);
    // The size cannot change while those bytes are waiting. It can change once CloseStream has
    // run.
    EXPECT_EQ(ExpectMessage([&] { decompressor.SetBufSize(64); }), "Cannot change buffer size while buffer is in use");
    decompressor.CloseStream();
    decompressor.SetBufSize(64);
    EXPECT_EQ(decompressor.BufSize(), 64);
    // A small buffer reads the same picture, refilled many times.
    TStringStream again(PhotoJpeg());
    // With a 64-byte buffer the data is refilled many times. The picture must match the default
    // read exactly, with a difference of 0.
    std::unique_ptr<TBitmap> bitmap(decompressor.ReadBitMapFromStream(again));
    EXPECT_EQ(MaxDifference(*bitmap, *Decompress(PhotoJpeg())), 0);
}

TEST(TJPEGStreamDecompressor, RefusesPicturesBeyondTheSizeLimitBeforeAllocating)
{
    std::string data = PhotoJpeg(16, 16);
    // The frame header (SOF0): FF C0, length, precision, height, width.
    const std::size_t sof = data.find("\xFF\xC0");
    // The bytes after FF C0 are the 2-byte length, the precision byte, then the height at sof+5
    // and sof+6 and the width at sof+7 and sof+8, each big-endian.
    ASSERT_NE(sof, std::string::npos);
    // Overwrites the height and width so that the stated size goes beyond the decompressor's
    // limit.
    data[sof + 5] = static_cast<char>(0xFD);
    data[sof + 6] = static_cast<char>(0xE8);
    data[sof + 7] = static_cast<char>(0xFD);
    data[sof + 8] = static_cast<char>(0xE8);
    TJPEGStreamDecompressor decompressor(nullptr);
    TStringStream stream(data);
    // The refusal comes from the header check, before any buffer for the picture is allocated.
    EXPECT_EQ(ExpectMessage([&] { (void)decompressor.ReadBitMapFromStream(stream); }),
              "JPEG image too large (65000 x 65000 pixels)");
}

TEST(TJPEGStreamDecompressor, LoadsPicturesFromJpegResources)
{
    // Static, so the bytes outlive the registration that points at them.
    static const std::string data = PhotoJpeg(12, 8);
    // Registers the same JPEG data under a name and under a numeric id, both of type "JPEG".
    RegisterResource(TResId("JPEG"), TResId("WRAP_PHOTO"), data.data(), data.size());
    RegisterResource(TResId("JPEG"), TResId(321), data.data(), data.size());
    TJPEGStreamDecompressor decompressor(nullptr);
    TPicture byName;
    decompressor.LoadPictureFromResource(&byName, HInstance, "WRAP_PHOTO");
    TPicture byId;
    decompressor.LoadPictureFromResID(&byId, HInstance, 321);
    // Both registrations are removed before the checks, so a failed assertion cannot leave them
    // behind.
    UnRegisterResource(TResId("JPEG"), TResId("WRAP_PHOTO"));
    UnRegisterResource(TResId("JPEG"), TResId(321));
    EXPECT_EQ(byName.Width(), 12);
    EXPECT_EQ(byId.Height(), 8);
    // A picture loaded from a resource holds a TBitmap.
    EXPECT_NE(dynamic_cast<TBitmap*>(byName.Graphic()), nullptr);
}

TEST(TJPEGDecompressor, ReadsDeviceBitmapsForTheScreen)
{
    TJPEGStreamDecompressor decompressor(nullptr);
    TStringStream stream(PhotoJpeg(20, 10));
    decompressor.OpenStream(&stream);
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    // Fills in a device bitmap handle and a palette handle. For this colour picture no palette is
    // made.
    decompressor.ReadWinBitmap(bitmap, palette);
    decompressor.CloseStream();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(palette, nullptr);
    TBitmap holder;
    // The holder takes the handle, so the bitmap is released together with it.
    holder.SetHandle(bitmap);
    EXPECT_EQ(holder.Width(), 20);
    EXPECT_EQ(holder.Height(), 10);
}

// ----- Bitmap routines -------------------------------------------------------------

TEST(BitmapRoutines, CropAndResizeStretchThePart)
{
    TBitmap bitmap;
    Fill(bitmap, 20, 10, RGB(255, 0, 0));
    bitmap.Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(0, 255, 0)));
    // The left half, x from 0 to 9, stays red and the right half is green.
    bitmap.Canvas()->FillRect(RECT{10, 0, 20, 10});
    // Stretches the 20 by 10 picture to 40 by 5. At x=2 the source pixel is red and at x=38 it is
    // green.
    std::unique_ptr<TBitmap> resized(ReSizeBitmap(&bitmap, 40, 5));
    EXPECT_EQ(resized->Width(), 40);
    EXPECT_EQ(resized->Height(), 5);
    EXPECT_EQ(resized->Canvas()->Pixels(2, 2), static_cast<TColor>(RGB(255, 0, 0)));
    EXPECT_EQ(resized->Canvas()->Pixels(38, 2), static_cast<TColor>(RGB(0, 255, 0)));
    // Crops the rectangle from x 12 to 16 and y 2 to 6, which lies inside the green half, and
    // stretches it to 8 by 8, so every pixel is green.
    std::unique_ptr<TBitmap> cropped(CropBitmap(&bitmap, 8, 8, RECT{12, 2, 16, 6}));
    EXPECT_EQ(cropped->Width(), 8);
    EXPECT_EQ(cropped->Canvas()->Pixels(4, 4), static_cast<TColor>(RGB(0, 255, 0)));
}

TEST(BitmapRoutines, MetaToBitmapFillsWithTheBrushAndPlays)
{
    TMetafile metafile;
    // Only the left half of the 10 by 10 metafile is drawn.
    RecordHalves(metafile, 10, 10, RGB(0, 0, 255), CLR_INVALID);
    std::unique_ptr<TBitmap> bitmap(MetaToBitmap(&metafile, 20, 20));
    EXPECT_EQ(bitmap->Canvas()->Pixels(2, 10), static_cast<TColor>(RGB(0, 0, 255)));
    // At 20 by 20 the drawn half covers x 0 to 9. x=18 keeps the white background brush.
    EXPECT_EQ(bitmap->Canvas()->Pixels(18, 10), static_cast<TColor>(RGB(255, 255, 255)));

    TMetafile empty;
    // An empty metafile makes the player fail, and the message carries the text below plus the
    // player's return value.
    const std::string message = ExpectMessage([&] { std::unique_ptr<TBitmap>(MetaToBitmap(&empty, 4, 4)); });
    // rfind with position 0 tests whether the message begins with this text.
    EXPECT_EQ(message.rfind("Unable to render metafile as a bitmap - PlayEnhMetaFile returned ", 0), 0u) << message;
}

// ----- Default components ------------------------------------------------------

class TDefaultCompressor : public TJPEGStreamCompressor {
    // A stream compressor that asks in its constructor to become the default compressor.
    MG_CLASS(TDefaultCompressor, TJPEGStreamCompressor)
    explicit TDefaultCompressor(TComponent* owner) : TJPEGStreamCompressor(owner) { SetDefaultCompressor(true); }
};

// The decompressor counterpart, which becomes the default decompressor when it is constructed.
class TDefaultDecompressor : public TJPEGStreamDecompressor {
    MG_CLASS(TDefaultDecompressor, TJPEGStreamDecompressor)
    explicit TDefaultDecompressor(TComponent* owner) : TJPEGStreamDecompressor(owner) { SetDefaultDecompressor(true); }
};

TEST(DefaultComponents, AreTakenByComponentsMadeAsDefaultAndLetGo)
{
    // There is no default until a component asks to be one. A plain compressor never becomes the
    // default.
    EXPECT_EQ(TJPEGStreamCompressor::Default(), nullptr);
    auto plain = std::unique_ptr<TJPEGStreamCompressor>(New<TJPEGStreamCompressor>(nullptr));
    EXPECT_EQ(TJPEGStreamCompressor::Default(), nullptr);
    {
        auto first = std::unique_ptr<TDefaultCompressor>(New<TDefaultCompressor>(nullptr));
        auto second = std::unique_ptr<TDefaultCompressor>(New<TDefaultCompressor>(nullptr));
        // The first component to ask keeps the default. A second one does not replace it.
        EXPECT_EQ(TJPEGStreamCompressor::Default(), first.get());
        auto decompressor = std::unique_ptr<TDefaultDecompressor>(New<TDefaultDecompressor>(nullptr));
        EXPECT_EQ(TJPEGStreamDecompressor::Default(), decompressor.get());
    }
    // Once every claimant has been destroyed, both defaults are empty again.
    EXPECT_EQ(TJPEGStreamCompressor::Default(), nullptr);
    EXPECT_EQ(TJPEGStreamDecompressor::Default(), nullptr);
}

// ----- TJPEGBitmap -----------------------------------------------------------------

class JpegBitmapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the platform JPEG class first and the wrapper second, so the wrapper's class
        // is the one found. TearDown undoes them in reverse.
        JpegImageInit();
        JpegWrapInit();
    }
    void TearDown() override
    {
        JpegWrapShutdown();
        JpegImageShutdown();
    }
};

TEST_F(JpegBitmapTest, IsRegisteredForJpgAndJpegAfterThePlatformClass)
{
    EXPECT_EQ(TPicture::FileFormatClass("jpg"), TJPEGBitmap::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass(".JPEG"), TJPEGBitmap::StaticClass());
    EXPECT_EQ(GraphicExtension(TJPEGBitmap::StaticClass()), "jpeg");
    EXPECT_NE(GraphicFilter(TJPEGBitmap::StaticClass()).find("JPEG Image (*.jpeg)"), std::string::npos);
    // A nested Init and Shutdown pair leaves the registration in place. Only the Shutdown that
    // balances the fixture's own Init gives .jpg back to the platform class.
    JpegWrapInit();
    JpegWrapShutdown();
    EXPECT_EQ(TPicture::FileFormatClass("jpg"), TJPEGBitmap::StaticClass());
    JpegWrapShutdown();
    EXPECT_EQ(TPicture::FileFormatClass("jpg"), TJPEGImage::StaticClass());
    // Brings the count back up, so that the fixture's TearDown stays balanced.
    JpegWrapInit();
}

TEST_F(JpegBitmapTest, PicturesLoadJpegFilesAsJpegBitmaps)
{
    TTempPath path(".jpg");
    {
        TStringStream data(PhotoJpeg(33, 22));
        TFileStream file(path.Name(), fmCreate);
        // Copies the JPEG bytes into the temporary .jpg file. The scope closes the file before it
        // is loaded.
        file.CopyFrom(data, 0);
    }
    TPicture picture;
    // Loading by extension picks TJPEGBitmap, the registered class.
    picture.LoadFromFile(path.Name());
    ASSERT_NE(dynamic_cast<TJPEGBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 33);
    EXPECT_EQ(picture.Height(), 22);
}

TEST_F(JpegBitmapTest, SaveToFileWritesJpegOnlyForJpegNames)
{
    TJPEGBitmap bitmap;
    FillPhoto(bitmap, 16, 12);
    // Reads the whole file and returns its first two bytes, which are enough to tell JPEG (FF D8)
    // from a bitmap file (BM).
    const auto head = [](const AnsiString& name) {
        TMemoryStream stream;
        stream.LoadFromFile(name);
        return Bytes(stream).substr(0, 2);
    };
    // The extension is matched without regard to case, so .JPG also writes JPEG.
    TTempPath upper(".JPG");
    bitmap.SaveToFile(upper.Name());
    EXPECT_EQ(head(upper.Name()), "\xFF\xD8");
    // Any other name writes a plain bitmap file.
    TTempPath plain(".bmp");
    bitmap.SaveToFile(plain.Name());
    EXPECT_EQ(head(plain.Name()), "BM");
    // A save to a stream always writes JPEG.
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    EXPECT_EQ(Bytes(stream).substr(0, 2), "\xFF\xD8");

    // A failed plain save leaves JPEG output for the next stream save.
    EXPECT_THROW(bitmap.SaveToFile(TempFolder() + "no-such-folder/x.bmp"), EStreamError);
    // Even after a plain save fails, the next stream save writes JPEG again.
    TMemoryStream after;
    bitmap.SaveToStream(after);
    EXPECT_EQ(Bytes(after).substr(0, 2), "\xFF\xD8");
}

TEST_F(JpegBitmapTest, LoadsAndSavesWithProgress)
{
    struct Report {
        TProgressStage stage;
        int percent;
        std::string text;
    };
    std::vector<Report> reports;
    TJPEGBitmap bitmap;
    // Records the stage, percent and text of each progress report.
    bitmap.OnProgress = TProgressEvent::FromFunction(
        [&reports](TObject*, TProgressStage stage, std::uint8_t percent, bool, const RECT&, const AnsiString& text) {
            reports.push_back(Report{stage, percent, text});
        });
    TStringStream source(PhotoJpeg(30, 40));
    bitmap.LoadFromStream(source);
    EXPECT_EQ(bitmap.Width(), 30);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().stage, psStarting);
    EXPECT_EQ(reports.front().text, "Opening JPEG Image");
    EXPECT_EQ(reports[1].stage, psRunning);
    EXPECT_EQ(reports[1].text, "Decompressing Image");
    // The report before the last one is at 100 percent, and the last one marks the end stage.
    EXPECT_EQ(reports[reports.size() - 2].percent, 100);
    EXPECT_EQ(reports.back().stage, psEnding);
    EXPECT_EQ(reports.back().text, "Decompression completed");

    reports.clear();
    TMemoryStream target;
    bitmap.SaveToStream(target);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().text, "Opening JPEG Image");
    EXPECT_EQ(reports[1].text, "Compressing Image");
    // The save reports its own running text but ends with the same completion text as loading.
    EXPECT_EQ(reports.back().text, "Decompression completed");

    // Without a handler the same works silently.
    TJPEGBitmap quiet;
    // A bitmap with no handler loads the saved data just the same.
    TStringStream again(Bytes(target));
    quiet.LoadFromStream(again);
    EXPECT_EQ(quiet.Height(), 40);
}

TEST_F(JpegBitmapTest, LoadsGreyJpegsAsEightBitWithTheGreyPalette)
{
    TBitmap source;
    FillPhoto(source, 10, 10);
    const std::string grey = Compress(source, [](TJPEGStreamCompressor& c) { c.SetGrayscaleOutput(true); });
    TJPEGBitmap bitmap;
    TStringStream stream(grey);
    bitmap.LoadFromStream(stream);
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    PALETTEENTRY entries[256];
    // A grey load comes with a palette of at least 64 entries from the same ramp as the grey DIB:
    // entry 1 is 6 and entry 63 is 255.
    const UINT count = GetPaletteEntries(bitmap.Palette(), 0, 256, entries);
    ASSERT_GE(count, 64u);
    EXPECT_EQ(entries[1].peRed, 6);
    EXPECT_EQ(entries[63].peBlue, 255);
}

TEST_F(JpegBitmapTest, UsesTheDefaultComponentsWhenThereAreSome)
{
    TJPEGBitmap bitmap;
    FillPhoto(bitmap, 64, 64);
    TMemoryStream usual;
    bitmap.SaveToStream(usual);
    // From here on, TJPEGBitmap saves through this default compressor and its quality of 5, so the
    // output is smaller than at the default quality.
    auto compressor = std::unique_ptr<TDefaultCompressor>(New<TDefaultCompressor>(nullptr));
    compressor->SetQuality(5);
    TNotifyEvent own = TNotifyEvent::FromFunction([](TObject*) {});
    compressor->OnProgressReport = own;
    TMemoryStream coarse;
    bitmap.SaveToStream(coarse);
    EXPECT_LT(coarse.Size(), usual.Size());
    // The bitmap used the default compressor for the save but left the compressor's own progress
    // handler in place.
    EXPECT_TRUE(compressor->OnProgressReport == own);

    auto decompressor = std::unique_ptr<TDefaultDecompressor>(New<TDefaultDecompressor>(nullptr));
    // The default decompressor's grey setting also applies when a TJPEGBitmap loads, which makes
    // the picture 8-bit.
    decompressor->SetGrayScaleOutput(true);
    TJPEGBitmap loaded;
    coarse.SetPosition(0);
    loaded.LoadFromStream(coarse);
    EXPECT_EQ(loaded.PixelFormat(), pf8bit);
}

TEST_F(JpegBitmapTest, ErrorsReachTheCallerAndTheBitmapStaysUsable)
{
    TJPEGBitmap bitmap;
    // A start marker followed by a broken marker. The library error reaches the caller as an
    // Exception.
    TStringStream corrupt("\xFF\xD8\xFF\x01 not really");
    EXPECT_THROW(bitmap.LoadFromStream(corrupt), Exception);
    TStringStream good(PhotoJpeg());
    // The same bitmap then loads a good file normally.
    bitmap.LoadFromStream(good);
    EXPECT_EQ(bitmap.Width(), 40);
}

}  // namespace
