// Device-independent bitmaps, scan lines, GetDIBits/SetDIBits, BMP files and
// PNG output.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/PngFile.h"
#include "platform/gdi/RecordHook.h"
#include "tests/platform/gdi/TestCanvas.h"

namespace {

// A BITMAPINFO with room for a full colour table.
struct TInfo {
    explicit TInfo(int width, int height, int bpp)
    {
        BITMAPINFOHEADER h;
        h.biWidth = width;
        h.biHeight = height;
        h.biBitCount = static_cast<WORD>(bpp);
        std::memcpy(block.data(), &h, sizeof h);
    }
    // The pointer aims into block, so it stays good only while this TInfo lives; block is never
    // resized after construction.
    BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(block.data()); }
    // Colour entry i sits after the 40-byte header, four bytes each, so entry 2 starts at byte 48;
    // i must stay below 256, the room the block has.
    void SetColor(int i, RGBQUAD c) { std::memcpy(block.data() + sizeof(BITMAPINFOHEADER) + 4 * i, &c, 4); }
    RGBQUAD Color(int i) const
    {
        RGBQUAD c;
        std::memcpy(&c, block.data() + sizeof(BITMAPINFOHEADER) + 4 * i, 4);
        return c;
    }
    // The vector zero-fills every byte, so colour entries a test never sets read back as zero.
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
};

}  // namespace

TEST(DibSection, RowLayoutBottomUpAndTopDown)
{
    // Sign 1 gives a bottom-up DIB and sign -1 a top-down one; the same checks run for both.
    for (int sign : {1, -1}) {
        SCOPED_TRACE(sign);
        TInfo info(3, 2 * sign, 24);
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bm, nullptr);
        // 3 pixels x 3 bytes = 9, padded to 12.
        EXPECT_EQ(GetBitmapRowStep(bm), sign > 0 ? -12 : 12);
        auto* base = static_cast<BYTE*>(bits);
        // Bottom-up, the top scan line is the last in memory: row 0 at base + 12, row 1 at base,
        // and the step between rows is -12. Top-down reverses both.
        EXPECT_EQ(GetBitmapScanLine(bm, 0), sign > 0 ? base + 12 : base);
        EXPECT_EQ(GetBitmapScanLine(bm, 1), sign > 0 ? base : base + 12);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        // Pixel x = 1 starts at byte 3 of its scan line, three bytes per pixel at 24 bits, stored
        // blue, green, red.
        SetPixel(dc, 1, 0, RGB(0x11, 0x22, 0x33));
        const BYTE* row0 = GetBitmapScanLine(bm, 0);
        EXPECT_EQ(row0[3], 0x33);  // blue first
        EXPECT_EQ(row0[4], 0x22);
        EXPECT_EQ(row0[5], 0x11);
        DIBSECTION ds;
        // Passing the size of a DIBSECTION asks for the full structure, and the answer is that
        // size; the header keeps the height's sign as given.
        EXPECT_EQ(GetObject(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biHeight, 2 * sign);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
}

TEST(DibSection, RefusesInvalidHeaders)
{
    struct TCase {
        const char* name;
        int width;
        int height;
        int bpp;
    };
    const TCase cases[] = {
        {"zero width", 0, 4, 24}, {"zero height", 4, 0, 24}, {"16 bits", 4, 4, 16}, {"2 bits", 4, 4, 2}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        TInfo info(t.width, t.height, t.bpp);
        // The pointer starts non-null so the check below shows that a refused header writes null
        // back.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
}

// Metafiles carry any origin and height: the source arithmetic must not
// overflow, and a source outside the bits draws nothing.
TEST(DibSection, ExtremeSourceRectanglesDrawNothing)
{
    TInfo target(4, 4, 32);
    void* targetBits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, target.Get(), DIB_RGB_COLORS, &targetBits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // A white target makes any stray write show up as a non-white pixel at the corners checked
    // below.
    PatBlt(dc, 0, 0, 4, 4, WHITENESS);
    TInfo source(2, 2, 32);
    const std::uint32_t black[4] = {0, 0, 0, 0};
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Source origins and heights at the ends of the int range: the first call starts at the lowest
    // row with the largest height, the second the other way round.
    StretchDIBits(dc, 0, 0, 4, 4, 0, kMin, 2, kMax, black, source.Get(), DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(dc, 0, 0, 4, 4, 0, kMax, 2, kMin, black, source.Get(), DIB_RGB_COLORS, SRCCOPY);
    // The source origin at the lowest int and a start scan line at the largest unsigned value must
    // also draw nothing.
    SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, kMin, 0xFFFFFFFFu, 2, black, source.Get(), DIB_RGB_COLORS);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(DibSection, PaletteBitmapsDrawWithTheirColourTable)
{
    TInfo info(8, -1, 4);
    // RGBQUAD holds blue, green, red, reserved, so {0, 0, 255, 0} is red and {255, 0, 0, 0} is
    // blue.
    info.SetColor(0, RGBQUAD{255, 255, 255, 0});
    info.SetColor(1, RGBQUAD{0, 0, 255, 0});  // red
    info.SetColor(2, RGBQUAD{255, 0, 0, 0});  // blue
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // This brush colour is not in the table; the fill stores index 1, the red entry, as the first
    // bytes below show.
    HBRUSH red = CreateSolidBrush(RGB(250, 10, 0));
    // The rectangle's right and bottom edges are exclusive, so it covers pixels 1 to 3 of the
    // single row.
    const RECT r{1, 0, 4, 1};
    FillRect(dc, &r, red);
    SetPixel(dc, 5, 0, RGB(0, 0, 200));
    const auto* b = static_cast<const BYTE*>(bits);
    // At 4 bits, two pixels share a byte, high nibble first: byte 0 is pixels 0 and 1, byte 1
    // pixels 2 and 3, byte 2 pixels 4 and 5.
    EXPECT_EQ(b[0], 0x01);  // pixel 0 index 0, pixel 1 index 1
    EXPECT_EQ(b[1], 0x11);
    EXPECT_EQ(b[2], 0x02);  // pixel 5: the nearest entry, blue
    // GetPixel answers the table colour the index points at, not the colour SetPixel was given.
    EXPECT_EQ(GetPixel(dc, 5, 0), RGB(0, 0, 255));
    RGBQUAD table[16];
    // A 4-bit table has 16 entries, even though the test set only three.
    EXPECT_EQ(GetDIBColorTable(dc, 0, 16, table), 16U);
    EXPECT_EQ(table[1], (RGBQUAD{0, 0, 255, 0}));
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(GetDIBits, ConvertsToEveryDepthAndBack)
{
    // A 32-bit bitmap of four colours that all depths can hold exactly.
    HBITMAP source = CreateBitmap(5, 3, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, source);
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)};
    // (x + y) % 5 picks from the five colours, so neighbouring pixels alternate black and white
    // along each row and column.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            SetPixel(dc, x, y, colours[(x + y) % 5]);
    // The source is selected out before GetDIBits reads it, as the GDI contract asks of the bitmap
    // passed.
    SelectObject(dc, old);
    for (int bpp : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bpp);
        TInfo info(0, 0, 0);
        info.Get()->bmiHeader.biBitCount = 0;
        // With null bits, GetDIBits only fills the header from the bitmap, which the next two
        // checks confirm: width 5, 32 bits.
        ASSERT_EQ(GetDIBits(dc, source, 0, 3, nullptr, info.Get(), DIB_RGB_COLORS), 3);
        EXPECT_EQ(info.Get()->bmiHeader.biWidth, 5);
        EXPECT_EQ(info.Get()->bmiHeader.biBitCount, 32);
        info.Get()->bmiHeader.biBitCount = static_cast<WORD>(bpp);
        // Each row is padded to four bytes: at 4 bits, (20 + 31) / 32 = 1 word, so 4 bytes a row
        // and 12 for three rows; at 24 bits, 16 a row and 48 in all.
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(((5 * bpp + 31) / 32) * 4 * 3));
        ASSERT_EQ(GetDIBits(dc, source, 0, 3, bits.data(), info.Get(), DIB_RGB_COLORS), 3);
        HBITMAP back = CreateBitmap(5, 3, 1, 32, nullptr);
        // The bits are decoded through the same info block, so the round trip must give back every
        // pixel exactly.
        ASSERT_EQ(SetDIBits(dc, back, 0, 3, bits.data(), info.Get(), DIB_RGB_COLORS), 3);
        HDC a = CreateCompatibleDC(nullptr);
        HDC b = CreateCompatibleDC(nullptr);
        HGDIOBJ oa = SelectObject(a, source);
        HGDIOBJ ob = SelectObject(b, back);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(GetPixel(a, x, y), GetPixel(b, x, y)) << x << "," << y;
        SelectObject(a, oa);
        SelectObject(b, ob);
        DeleteDC(a);
        DeleteDC(b);
        DeleteObject(back);
    }
    DeleteDC(dc);
    DeleteObject(source);
}

TEST(GetDIBits, BottomUpRowsComeFirstFromTheBottom)
{
    TTestCanvas c(2, 2);
    SetPixel(c.dc, 0, 0, kRed);   // top-left
    SetPixel(c.dc, 0, 1, kBlue);  // bottom-left
    TInfo info(2, 2, 24);
    // Two 24-bit rows of 6 bytes, each padded to 8.
    std::vector<std::uint8_t> bits(16);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_EQ(GetDIBits(dc, c.bitmap, 0, 2, bits.data(), info.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(bits[0], 0xFF);  // first row in memory: the bottom one, blue
    EXPECT_EQ(bits[2], 0x00);
    EXPECT_EQ(bits[8 + 2], 0xFF);  // then the top row, red
    // Only the last row, counted from the bottom.
    std::vector<std::uint8_t> one(8);
    ASSERT_EQ(GetDIBits(dc, c.bitmap, 1, 5, one.data(), info.Get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(one[2], 0xFF);
    DeleteDC(dc);
}

TEST(BmpFile, RoundTripAtEveryDepth)
{
    for (int bpp : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bpp);
        TInfo info(7, 3, bpp);
        // Palette depths get a full table of 2^bpp distinct entries, so the file must carry every
        // entry unchanged.
        if (bpp <= 8)
            for (int i = 0; i < (1 << bpp); ++i)
                info.SetColor(
                    i, RGBQUAD{static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0});
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bm, nullptr);
        // The stride for 7 pixels: 4 bytes at 1 and 4 bits, 8 at 8 bits, 24 at 24 bits, 28 at 32
        // bits.
        const int stride = ((7 * bpp + 31) / 32) * 4;
        auto* b = static_cast<BYTE*>(bits);
        // Only the bytes that hold pixels are written; (7 * bpp + 7) / 8 rounds up, so 1 bit gives
        // one byte a row and 4 bits give four.
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < (7 * bpp + 7) / 8; ++i)
                b[y * stride + i] = static_cast<BYTE>(y * 31 + i * 17 + 5);
        // Keep the padding bits of the last byte clear, as files have them.
        if ((7 * bpp) % 8 != 0)
            for (int y = 0; y < 3; ++y)
                b[y * stride + (7 * bpp) / 8] &= static_cast<BYTE>(0xFF << (8 - (7 * bpp) % 8));
        const std::vector<std::uint8_t> file = WriteBmp(bm);
        // A palette file holds 4 bytes per entry, 4 << bpp in all, e.g. 1024 bytes at 8 bits.
        const std::size_t table = bpp <= 8 ? (std::size_t{4} << bpp) : 0;
        // 14 bytes of file header and 40 of info header precede the table and the pixels; at 8
        // bits that is 14 + 40 + 1024 + 24 = 1102 bytes.
        ASSERT_EQ(file.size(), 14 + 40 + table + static_cast<std::size_t>(stride) * 3);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        std::string error;
        HBITMAP read = ReadBmp(file, error);
        ASSERT_NE(read, nullptr) << error;
        DIBSECTION ds;
        GetObject(read, sizeof ds, &ds);
        EXPECT_EQ(ds.dsBm.bmWidth, 7);
        EXPECT_EQ(ds.dsBm.bmHeight, 3);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, bpp);
        EXPECT_EQ(std::memcmp(ds.dsBm.bmBits, bits, static_cast<std::size_t>(stride) * 3), 0);
        // Writing the bitmap that was read must give the same bytes, so reading loses nothing that
        // writing puts out.
        EXPECT_EQ(WriteBmp(read), file);
        DeleteObject(read);
        DeleteObject(bm);
    }
}

TEST(BmpFile, ReadsTopDownFiles)
{
    TInfo info(2, -2, 24);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    // The DIB is top-down, so the first row in memory is the top one, and byte 2 is pixel 0's red.
    static_cast<BYTE*>(bits)[2] = 0xFF;  // top-left red
    std::vector<std::uint8_t> file = WriteBmp(bm);
    // Rewrite as a top-down file: negative height, rows top first.
    Put32(file, 22, static_cast<std::uint32_t>(-2));
    // At 24 bits there is no table, so the pixels start at byte 54, two rows of 8 bytes; WriteBmp
    // put them bottom row first, and the two copies swap them.
    std::vector<std::uint8_t> rows(file.begin() + 54, file.end());
    std::copy(rows.begin() + 8, rows.end(), file.begin() + 54);
    std::copy(rows.begin(), rows.begin() + 8, file.begin() + 62);
    std::string error;
    HBITMAP read = ReadBmp(file, error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(GetBitmapScanLine(read, 0)[2], 0xFF);
    // A positive row step means row 0 comes first in memory, as in a top-down DIB.
    EXPECT_GT(GetBitmapRowStep(read), 0);
    DeleteObject(read);
    DeleteObject(bm);
}

TEST(BmpFile, MalformedFilesAreRejectedWithAReason)
{
    TInfo info(4, 2, 8);
    // No bits pointer is asked for; WriteBmp works from the handle alone.
    HBITMAP bm = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    const std::vector<std::uint8_t> good = WriteBmp(bm);
    DeleteObject(bm);
    struct TCase {
        const char* name;
        void (*spoil)(std::vector<std::uint8_t>&);
        const char* message;
    };
    // The good file is 14 + 40 + 1024 + 8 = 1086 bytes, so a cut at 100 lands in the table, and
    // offset 60 lies inside the table, which ends at 1078. For the huge width at 8 bits, the
    // stride is ((0x7FFFFFFF * 8 + 31) / 32) * 4 = 2147483648 bytes, and two rows need 4294967296,
    // beyond 32 bits.
    const TCase cases[] = {
        {"empty", [](std::vector<std::uint8_t>& f) { f.clear(); }, "The file is too short to be a bitmap"},
        {"wrong magic", [](std::vector<std::uint8_t>& f) { f[1] = 'X'; }, "The file does not start with \"BM\""},
        {"core header", [](std::vector<std::uint8_t>& f) { Put32(f, 14, 12); }, "Unsupported bitmap header size 12"},
        {"header cut", [](std::vector<std::uint8_t>& f) { f.resize(30); }, "The bitmap header is truncated"},
        {"zero width", [](std::vector<std::uint8_t>& f) { Put32(f, 18, 0); }, "Invalid bitmap width 0"},
        {"negative width", [](std::vector<std::uint8_t>& f) { Put32(f, 18, static_cast<std::uint32_t>(-3)); },
         "Invalid bitmap width -3"},
        {"zero height", [](std::vector<std::uint8_t>& f) { Put32(f, 22, 0); }, "Invalid bitmap height 0"},
        {"two planes", [](std::vector<std::uint8_t>& f) { Put16(f, 26, 2); }, "Invalid number of planes 2"},
        {"16 bits", [](std::vector<std::uint8_t>& f) { Put16(f, 28, 16); }, "Unsupported bit depth 16"},
        {"run-length", [](std::vector<std::uint8_t>& f) { Put32(f, 30, BI_RLE8); }, "Unsupported compression 1"},
        {"bit fields on 8 bits", [](std::vector<std::uint8_t>& f) { Put32(f, 30, BI_BITFIELDS); },
         "Unsupported compression 3"},
        {"too many colours", [](std::vector<std::uint8_t>& f) { Put32(f, 46, 257); },
         "Too many colours in the colour table (257)"},
        {"table cut", [](std::vector<std::uint8_t>& f) { f.resize(100); }, "The colour table is truncated"},
        {"offset inside the table", [](std::vector<std::uint8_t>& f) { Put32(f, 10, 60); },
         "The pixel data offset 60 is invalid"},
        {"offset past the end", [](std::vector<std::uint8_t>& f) { Put32(f, 10, 100000); },
         "The pixel data offset 100000 is invalid"},
        {"pixels cut", [](std::vector<std::uint8_t>& f) { f.resize(f.size() - 1); },
         "The pixel data is truncated (8 bytes needed, 7 present)"},
        {"huge", [](std::vector<std::uint8_t>& f) { Put32(f, 18, 0x7FFFFFFF); },
         "The pixel data is truncated (4294967296 bytes needed, 8 present)"},
    };
    // Each case spoils a fresh copy of the good file, so faults never pile up across cases.
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<std::uint8_t> file = good;
        t.spoil(file);
        std::string error;
        EXPECT_EQ(ReadBmp(file, error), nullptr);
        EXPECT_EQ(error, t.message);
    }
}

TEST(PngFile, EncodesAnyBitmap)
{
    TTestCanvas c(3, 2);
    SetPixel(c.dc, 0, 0, kRed);
    const std::vector<std::uint8_t> png = EncodePng(c.bitmap);
    ASSERT_GT(png.size(), 8U);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
    HBITMAP mono = CreateBitmap(9, 9, 1, 1, nullptr);
    EXPECT_FALSE(EncodePng(mono).empty());
    DeleteObject(mono);
    // A null handle gives an empty result rather than a PNG.
    EXPECT_TRUE(EncodePng(nullptr).empty());
}

TEST(DibSection, FillsLandOnTheRightRowsBottomUp)
{
    // Both depths are bottom-up, so the fill must land in the last row in memory.
    for (int bpp : {24, 32}) {
        SCOPED_TRACE(bpp);
        TInfo info(4, 3, bpp);  // bottom-up
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        HBRUSH red = CreateSolidBrush(kRed);
        const RECT top{1, 0, 3, 1};
        FillRect(dc, &top, red);
        DeleteObject(red);
        // The top row is the last one in memory.
        const int stride = ((4 * bpp + 31) / 32) * 4;
        const auto* last = static_cast<const BYTE*>(bits) + 2 * stride;
        // bpp / 8 + 2 is pixel 1's red byte: 5 at 24 bits, 6 at 32.
        EXPECT_EQ(last[bpp / 8 + 2], 0xFF);
        EXPECT_EQ(last[2], 0x00);
        EXPECT_EQ(static_cast<const BYTE*>(bits)[bpp / 8 + 2], 0x00);
        EXPECT_EQ(GetPixel(dc, 2, 0), kRed);
        EXPECT_EQ(GetPixel(dc, 2, 1), kBlack);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
}

// StretchDIBits answers the DIB's scan-line count as its header gives it, not
// the rows it copied; source rows count from the bottom of a bottom-up DIB and
// from the top of a top-down one, opposite signs mirror, and a negative extent
// runs back from the origin's pixel (1 with -2 covers 0..1).
TEST(StretchDIBits, AnswersTheDibHeightAndMirrorsBothWays)
{
    // The picture, top row first: red blue / green yellow / black white.
    const std::uint32_t top[3][2] = {{0xFF0000, 0x0000FF}, {0x00FF00, 0xFFFF00}, {0x000000, 0xFFFFFF}};
    struct TCase {
        int sign;  // 1 bottom-up, -1 top-down
        int x, y, w, h;
        DWORD rop;
        std::vector<std::string> expected;
    };
    // Trace of the third case: bottom-up, the source rows 0 and 1 are the bottom two, green yellow
    // over black white; the origin (1, 1) with extent -2 covers columns and rows 0 to 1, and the
    // opposite signs flip the picture both ways.
    const TCase cases[] = {
        {1, 0, 0, 2, 2, SRCCOPY, {"gy..", "#...", "...."}},   {-1, 0, 0, 2, 2, SRCCOPY, {"rb..", "gy..", "...."}},
        {1, 1, 1, -2, -2, SRCCOPY, {".#..", "yg..", "...."}}, {-1, 1, 1, -2, -2, SRCAND, {"yg..", "br..", "...."}},
        {-1, 1, 2, 2, -2, SRCAND, {"....", ".gy.", ".rb."}},  {1, 2, 1, -2, 2, SRCAND, {"....", ".yg.", "..#."}},
        {-1, 3, 2, -2, -2, SRCAND, {"....", "..yg", "..br"}},
    };
    // bpp is the canvas depth only; the source DIB is always 32 bits.
    for (const int bpp : {32, 24})
        for (const TCase& k : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, sign " << k.sign << ", " << k.w << " x " << k.h);
            TInfo info(2, 3 * k.sign, 32);
            std::uint32_t bits[3][2];
            // In a bottom-up source, memory row 0 holds the picture's bottom row, so the rows are
            // stored reversed.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 2; ++col)
                    bits[row][col] = top[k.sign > 0 ? 2 - row : row][col];
            TTestCanvas c(4, 3, bpp);
            // The answer is the header height, -3 for a top-down source, whatever the destination
            // extents or raster operation.
            EXPECT_EQ(StretchDIBits(c.dc, k.x, k.y, k.w, k.h, 0, 0, 2, 2, bits, info.Get(), DIB_RGB_COLORS, k.rop),
                      3 * k.sign);
            EXPECT_EQ(c.Picture(), k.expected);
        }
}

TEST(BitmapLimits, SizesWhoseBytesPassSixtyFourBitsAreRefused)
{
    // Row bytes times rows would overflow before the size limit is checked.
    constexpr int kMax = std::numeric_limits<int>::max();
    EXPECT_EQ(CreateBitmap(kMax, kMax, 1, 32, nullptr), nullptr);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kMax;
    h.biHeight = kMax;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    EXPECT_FALSE(gdi::UsableDibHeader(h));
    // A top-down height is checked by its size, so the negative height is refused too.
    h.biHeight = -kMax;
    EXPECT_FALSE(gdi::UsableDibHeader(h));
    void* bits = nullptr;
    // CreateDIBSection applies the same check and refuses the header.
    EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0),
              nullptr);
    // The largest allowed stays allowed.
    h.biWidth = 1 << 14;
    // 2^14 pixels of 4 bytes make 2^16 bytes a row; times 2^15 rows that is 2^31 bytes, the
    // largest size accepted.
    h.biHeight = 1 << 15;  // 2^31 bytes at 32 bits
    EXPECT_TRUE(gdi::UsableDibHeader(h));
    // One more row adds 2^16 bytes past 2^31, and the header is refused.
    h.biHeight = (1 << 15) + 1;
    EXPECT_FALSE(gdi::UsableDibHeader(h));
}
