// BitBlt, StretchBlt, PatBlt with ternary raster operations, AlphaBlend and
// TransparentBlt.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/gdi/Surface.h"
#include "platform/rtl/DynLib.h"
#include "tests/platform/gdi/TestCanvas.h"

using TPicture = std::vector<std::string>;

namespace {

// The ternary operation evaluated bit by bit from its truth table, as the
// definition says: bit (4p + 2s + d) of the code is the result.
std::uint32_t TruthTable(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    // Builds the result one bit position at a time. For example, if p is 1, s is 0 and d is 1 at
    // some bit, k is 5, so that bit of the result is bit 5 of code.
    std::uint32_t r = 0;
    for (int bit = 0; bit < 32; ++bit) {
        const unsigned k = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        r |= ((code >> k) & 1u) << bit;
    }
    return r;
}

// One pixel of destination, source and pattern, blitted with `rop`.
std::uint32_t BlitOne(DWORD rop, std::uint32_t d, std::uint32_t s, COLORREF pattern)
{
    // Two 1 x 1 canvases whose single 32-bit pixels are written and read straight through the
    // bits, so the returned word is the raw result of the operation.
    TTestCanvas dst(1, 1);
    TTestCanvas src(1, 1);
    *static_cast<std::uint32_t*>(dst.bits) = d;
    *static_cast<std::uint32_t*>(src.bits) = s;
    // The solid brush selected into the destination is the pattern that the operation reads, and
    // TSelected keeps it selected for the blit.
    TSelected brush(dst.dc, CreateSolidBrush(pattern));
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, rop));
    return *static_cast<std::uint32_t*>(dst.bits);
}

}  // namespace

TEST(BitBlt, NamedTernaryOperations)
{
    // The destination, source and pattern words have different bit patterns, so a swapped or
    // dropped operand in any formula shows up as wrong bits.
    const std::uint32_t d = 0x00A5C30F;
    const std::uint32_t s = 0x005A3CF0;
    const COLORREF pattern = RGB(0x66, 0x99, 0x3C);  // stored as 0x0066993C
    // p is the brush as it lands in a 32-bit pixel, with red in bits 16 to 23. That is the
    // opposite byte order to the COLORREF built by RGB.
    const std::uint32_t p = 0x0066993C;
    struct TCase {
        const char* name;
        DWORD rop;
        std::uint32_t expected;
    };
    const TCase cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCPAINT", SRCPAINT, s | d},
        {"SRCAND", SRCAND, s & d},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCERASE", SRCERASE, s & ~d},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s},
        {"NOTSRCERASE", NOTSRCERASE, ~(s | d)},
        {"MERGECOPY", MERGECOPY, s & p},
        {"MERGEPAINT", MERGEPAINT, ~s | d},
        {"PATCOPY", PATCOPY, p},
        {"PATPAINT", PATPAINT, p | ~s | d},
        {"PATINVERT", PATINVERT, p ^ d},
        {"DSTINVERT", DSTINVERT, ~d},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFFFF},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        // The top byte is compared too: NOTSRCCOPY must give 0xFF there, and WHITENESS must give
        // 0xFFFFFFFF. So the operation acts on all 32 bits and does not leave the fourth byte
        // alone.
        EXPECT_EQ(BlitOne(t.rop, d, s, pattern), t.expected);
    }
}

TEST(BitBlt, AnyTernaryCodeFollowsItsTruthTable)
{
    const std::uint32_t d = 0x00A5C30F;
    const std::uint32_t s = 0x005A3CF0;
    const std::uint32_t p = 0x0066993C;
    for (unsigned code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        // code << 16 puts the ternary index in bits 16 to 23 of the raster-operation word, with
        // every other bit zero. All 256 codes must match the truth table bit for bit.
        EXPECT_EQ(BlitOne(code << 16, d, s, RGB(0x66, 0x99, 0x3C)), TruthTable(code, p, s, d));
    }
}

TEST(BitBlt, CopiesOneToOneInsideTheClip)
{
    TTestCanvas src(4, 4, 32, kRed);
    TTestCanvas dst(6, 6);
    SetPixel(src.dc, 0, 0, kBlue);
    // The destination clip covers x 0..3, so of the four source columns placed at x 1..4 only
    // three land.
    IntersectClipRect(dst.dc, 0, 0, 4, 6);
    BitBlt(dst.dc, 1, 1, 4, 4, src.dc, 0, 0, SRCCOPY);
    // The blue corner shows that source (0,0) maps to destination (1,1).
    EXPECT_EQ(dst.Picture(), (TPicture{
                                 "......",
                                 ".brr..",
                                 ".rrr..",
                                 ".rrr..",
                                 ".rrr..",
                                 "......",
                             }));
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapScrolls)
{
    TTestCanvas c(4, 4);
    for (int y = 0; y < 4; ++y)
        SetPixel(c.dc, 0, y, y == 0 ? kRed : y == 1 ? kGreen : y == 2 ? kBlue : kBlack);
    // Rows 0..2 move down one row onto themselves. Copying the top row first would smear red down
    // as r, r, r, r, so r, r, g, b shows each row was read before it was overwritten.
    BitBlt(c.dc, 0, 1, 4, 3, c.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(c.Picture(), (TPicture{"r...", "r...", "g...", "b..."}));
    // The upward move copies rows 1..3 to 0..2 and leaves the old bottom row, blue, in place.
    BitBlt(c.dc, 0, 0, 4, 3, c.dc, 0, 1, SRCCOPY);
    EXPECT_EQ(c.Picture(), (TPicture{"r...", "g...", "b...", "b..."}));
}

TEST(BitBlt, MonochromeSourcePaintsTextAndBackgroundColours)
{
    const BYTE bits[] = {0xA0, 0x00};  // 1010 in a word-aligned row
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    TTestCanvas c(4, 1);
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kBlue);
    BitBlt(c.dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY);
    // A 0 bit takes the destination's text colour and a 1 bit its background colour, so bits 1010
    // become blue, red, blue, red.
    EXPECT_EQ(c.Picture()[0], "brbr");
    // The bitmap is deselected before the DC and then the bitmap itself are deleted.
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

// A plain copy onto a 24 or 32-bit surface from another format converts
// every pixel: a 32-bit source's alpha byte is dropped, indexed sources go
// through their colour table, and the clip and the source's edge still cut.
TEST(BitBlt, PlainCopiesFromAnotherFormatKeepEveryColour)
{
    // These also fill the first six colour-table entries that indexed sources paint through.
    const COLORREF colours[] = {kBlack, kRed, kGreen, kBlue, kYellow, kWhite};
    const struct {
        int source;
        int dest;
    } cases[] = {{24, 32}, {32, 24}, {8, 32}, {8, 24}, {4, 32}, {1, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.source) + " to " + std::to_string(c.dest) + " bits");
        // There is room for a header and a full 256-entry table at every depth, so one buffer
        // layout serves all cases.
        std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        BITMAPINFOHEADER hdr{};
        hdr.biSize = sizeof hdr;
        hdr.biWidth = 4;
        // A negative height makes the DIB top-down, so row 0 of the bits is the top row.
        hdr.biHeight = -2;
        hdr.biPlanes = 1;
        hdr.biBitCount = static_cast<WORD>(c.source);
        std::memcpy(info.data(), &hdr, sizeof hdr);
        auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof hdr);
        for (int i = 0; i < 6; ++i)
            table[i] = RGBQUAD{GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
        if (c.source == 1)
            table[1] = RGBQUAD{0, 0, 255, 0};  // black and red
        void* bits = nullptr;
        HDC sourceDc = CreateCompatibleDC(nullptr);
        HBITMAP source = CreateDIBSection(sourceDc, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                          &bits, nullptr, 0);
        ASSERT_NE(source, nullptr);
        HGDIOBJ old = SelectObject(sourceDc, source);
        const TPicture picture = c.source == 1 ? TPicture{"r#r#", "#rr#"} : TPicture{"rgby", "#bgr"};
        const std::map<char, COLORREF> paint{{'r', kRed}, {'g', kGreen}, {'b', kBlue}, {'y', kYellow}, {'#', kBlack}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                SetPixel(sourceDc, x, y, paint.at(picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
        // All eight pixels of a 32-bit source get an alpha byte of 0xFF, so an alpha copied into
        // the destination would show.
        if (c.source == 32)
            for (int i = 0; i < 8; ++i)
                static_cast<std::uint8_t*>(bits)[4 * i + 3] = 0xFF;

        TTestCanvas dst(6, 4, c.dest);
        // The 6 x 4 destination is clipped to x 0..3.
        IntersectClipRect(dst.dc, 0, 0, 4, 4);
        // Three rows asked for, two in the source; the clip cuts the last column.
        BitBlt(dst.dc, 1, 1, 4, 3, sourceDc, 0, 0, SRCCOPY);
        // Rows 1 and 2 get source columns 0..2 at x 1..3. Row 3 stays untouched because the source
        // has no third row.
        TPicture expected{"......", "." + picture[0].substr(0, 3) + "..", "." + picture[1].substr(0, 3) + "..",
                          "......"};
        EXPECT_EQ(dst.Picture(), expected);
        if (c.dest == 32)
            EXPECT_EQ(dst.Raw()[7], 0x00FF0000u) << "no alpha comes from the source";
        SelectObject(sourceDc, old);
        DeleteDC(sourceDc);
        DeleteObject(source);
    }
}

TEST(BitBlt, ColourIntoMonochromeMatchesTheSourceBackground)
{
    // The classic mask: pixels of the source's background colour become 1.
    TTestCanvas src(4, 1, 32, kRed);
    SetPixel(src.dc, 1, 0, kBlue);
    SetBkColor(src.dc, kRed);
    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateCompatibleBitmap(maskDc, 4, 1);  // monochrome, like the DC's own bitmap
    HGDIOBJ old = SelectObject(maskDc, mask);
    // The source's red pixels match its background colour and become 1 bits, which read back as
    // white. The blue pixel becomes 0, which reads back as black.
    BitBlt(maskDc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(maskDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(maskDc, 1, 0), kBlack);
    SelectObject(maskDc, old);
    DeleteDC(maskDc);
    DeleteObject(mask);
}

TEST(StretchBlt, NearestPixelAndMirroring)
{
    TTestCanvas src(2, 1);
    SetPixel(src.dc, 0, 0, kRed);
    SetPixel(src.dc, 1, 0, kBlue);
    TTestCanvas dst(6, 2);
    // Two source pixels fill six destination pixels, so each covers three.
    StretchBlt(dst.dc, 0, 0, 6, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    // A negative width runs back from the origin's pixel: 5 covers 0..5.
    StretchBlt(dst.dc, 5, 1, -6, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.Picture(), (TPicture{"rrrbbb", "bbbrrr"}));
    // So does a negative source width: 1 with -2 reads 0..1, mirrored.
    StretchBlt(dst.dc, 0, 0, 6, 1, src.dc, 1, 0, -2, 1, SRCCOPY);
    EXPECT_EQ(dst.Picture(), (TPicture{"bbbrrr", "bbbrrr"}));
}

// A plain stretched copy onto a 24 or 32-bit surface writes each pixel's
// sampled source pixel as it stands and leaves the others. The general path
// of any operation gives the same: "source or destination" onto black gives
// the pixels written, and from a source all white, which of them are
// written. Compared over random sizes, mirrors, sources reaching past their
// bitmap's edge and clips, from every kind of source, onto a destination of
// random pixels.
TEST(StretchBlt, APlainCopyWritesWhatOringOntoBlackGives)
{
    std::uint32_t state = 12345;
    // A fixed-seed linear congruential generator makes every run draw the same cases, so a
    // reported failure can be replayed.
    const auto next = [&state](int from, int to) {
        state = state * 1664525u + 1013904223u;
        // The result lies in the inclusive range [from, to] and is taken from the state's bits 8
        // and up. For example, next(0, 1) is (state >> 8) % 2.
        return from + static_cast<int>((state >> 8) % static_cast<std::uint32_t>(to - from + 1));
    };
    for (const int sourceBpp : {32, 24, 8, 1})
        for (const int destBpp : {32, 24}) {
            SCOPED_TRACE("from " + std::to_string(sourceBpp) + " to " + std::to_string(destBpp) + " bits");
            // A source of random pixels, with a colour table of random colours.
            const int sw = next(1, 12);
            const int sh = next(1, 12);
            std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
            BITMAPINFOHEADER hdr{};
            hdr.biSize = sizeof hdr;
            hdr.biWidth = sw;
            hdr.biHeight = -sh;
            hdr.biPlanes = 1;
            hdr.biBitCount = static_cast<WORD>(sourceBpp);
            std::memcpy(info.data(), &hdr, sizeof hdr);
            // Random bytes fill the whole colour table, so indexed sources map to arbitrary
            // colours.
            for (std::size_t i = sizeof hdr; i < info.size(); ++i)
                info[i] = static_cast<std::uint8_t>(next(0, 255));
            void* bits = nullptr;
            HDC sourceDc = CreateCompatibleDC(nullptr);
            HBITMAP source = CreateDIBSection(sourceDc, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                              DIB_RGB_COLORS, &bits, nullptr, 0);
            ASSERT_NE(source, nullptr);
            HGDIOBJ old = SelectObject(sourceDc, source);
            for (int y = 0; y < sh; ++y) {
                BYTE* row = GetBitmapScanLine(source, y);
                // Only the bytes holding pixels are filled, (sw * bpp + 7) / 8 per row. For
                // example, 12 pixels at 1 bit need (12 + 7) / 8 = 2 bytes.
                for (int x = 0; x < (sw * sourceBpp + 7) / 8; ++x)
                    row[x] = static_cast<BYTE>(next(0, 255));
            }
            // The all-white source has the same size as the real one, so the same pixels fall past
            // its edges. Any pixel it writes onto black becomes nonzero.
            TTestCanvas white(sw, sh, 32);
            std::memset(white.bits, 0xFF, static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 4);
            for (int round = 0; round < 150; ++round) {
                // Rectangles may start off the bitmaps, run either way and pass their edges.
                const int x = next(-3, 14);
                const int y = next(-3, 14);
                int w = next(-20, 20);
                int h = next(-20, 20);
                const int xs = next(-3, sw + 1);
                const int ys = next(-3, sh + 1);
                int ws = next(-14, 14);
                int hs = next(-14, 14);
                // Zero extents are raised to 1, so every call has a nonzero size.
                w = w == 0 ? 1 : w;
                h = h == 0 ? 1 : h;
                ws = ws == 0 ? 1 : ws;
                hs = hs == 0 ? 1 : hs;
                const bool clip = next(0, 1) == 1;
                TTestCanvas copied(16, 16, destBpp);
                // Only copied starts as noise, saved in before. ored and written start black, so
                // OR-ing gives exactly the sampled source pixel.
                copied.Noise(static_cast<unsigned>(round));
                const std::vector<std::uint32_t> before = copied.Raw();
                TTestCanvas ored(16, 16, destBpp, kBlack);
                TTestCanvas written(16, 16, destBpp, kBlack);
                // All three canvases get the same clip, so they differ only in operation and
                // source.
                for (TTestCanvas* canvas : {&copied, &ored, &written})
                    if (clip)
                        IntersectClipRect(canvas->dc, 2, 3, 13, 11);
                StretchBlt(copied.dc, x, y, w, h, sourceDc, xs, ys, ws, hs, SRCCOPY);
                StretchBlt(ored.dc, x, y, w, h, sourceDc, xs, ys, ws, hs, SRCPAINT);
                StretchBlt(written.dc, x, y, w, h, white.dc, xs, ys, ws, hs, SRCPAINT);
                std::vector<std::uint32_t> expected = before;
                const std::vector<std::uint32_t> ors = ored.Raw();
                const std::vector<std::uint32_t> mask = written.Raw();
                // Pixels that the white pass marks as written take the OR result, and all others
                // must keep their noise.
                for (std::size_t i = 0; i < expected.size(); ++i)
                    if (mask[i] != 0)
                        expected[i] = ors[i];
                // ASSERT ends the test at the first mismatching round, and the message lists that
                // round's arguments.
                ASSERT_EQ(copied.Raw(), expected)
                    << "StretchBlt(" << x << ", " << y << ", " << w << ", " << h << " from " << xs << ", " << ys << ", "
                    << ws << ", " << hs << (clip ? ", clipped" : "") << ")";
            }
            SelectObject(sourceDc, old);
            DeleteDC(sourceDc);
            DeleteObject(source);
        }
}

TEST(StretchBlt, HalftoneAveragesWhenShrinking)
{
    TTestCanvas src(2, 2);
    SetPixel(src.dc, 0, 0, RGB(0, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(100, 0, 0));
    SetPixel(src.dc, 0, 1, RGB(0, 200, 0));
    SetPixel(src.dc, 1, 1, RGB(0, 0, 40));
    TTestCanvas dst(1, 1);
    SetStretchBltMode(dst.dc, HALFTONE);
    // Shrinking 2 x 2 to 1 x 1 averages the four pixels: red (0 + 100 + 0 + 0) / 4 = 25, green 200
    // / 4 = 50, blue 40 / 4 = 10.
    StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), RGB(25, 50, 10));
}

TEST(PatBlt, BrushOperationsAndNegativeExtents)
{
    TTestCanvas c(6, 3);
    TSelected brush(c.dc, CreateSolidBrush(kRed));
    PatBlt(c.dc, 1, 0, 3, 1, PATCOPY);
    PatBlt(c.dc, 5, 1, -2, 1, PATCOPY);  // x 3..4
    // In row 2, BLACKNESS darkens x 0..1. DSTINVERT on x 1..2 then turns x 1 back to the
    // background and x 2 black.
    PatBlt(c.dc, 0, 2, 2, 1, BLACKNESS);
    PatBlt(c.dc, 1, 2, 2, 1, DSTINVERT);
    EXPECT_EQ(c.Picture(), (TPicture{".rrr..", "...rr.", "#.#..."}));
    // SRCCOPY reads a source, and PatBlt has none, so the call fails.
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 1, 1, SRCCOPY));
}

TEST(AlphaBlend, ConstantAlphaRoundsOnce)
{
    TTestCanvas dst(1, 1, 32, RGB(100, 0, 255));
    TTestCanvas src(1, 1, 32, RGB(200, 255, 0));
    // These fields are the operation, flags, a constant alpha of 128, and no per-pixel alpha.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bf));
    // (s * a + d * (255 - a) + 127) / 255 per channel.
    EXPECT_EQ(dst.At(0, 0), RGB((200 * 128 + 100 * 127 + 127) / 255, (255 * 128 + 127) / 255, (255 * 127 + 127) / 255));
}

TEST(AlphaBlend, PerPixelPremultipliedAlpha)
{
    TTestCanvas dst(2, 1, 32, RGB(200, 100, 50));
    TTestCanvas src(2, 1);
    auto* s = static_cast<std::uint32_t*>(src.bits);
    s[0] = 0x80400000;  // alpha 128, red 64 premultiplied
    s[1] = 0x00000000;  // fully transparent
    // With a constant alpha of 255 and AC_SRC_ALPHA, each pixel's own alpha decides, and its
    // colour counts as already multiplied by that alpha.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, bf));
    const std::uint32_t keep = 255 - 128;
    // Pixel 0 gives red 64 + 25527 / 255 = 164, green 12827 / 255 = 50, blue 6477 / 255 = 25.
    EXPECT_EQ(dst.At(0, 0), RGB(64 + (200 * keep + 127) / 255, (100 * keep + 127) / 255, (50 * keep + 127) / 255));
    // An alpha of 0 with colour 0 leaves the destination as it was.
    EXPECT_EQ(dst.At(1, 0), RGB(200, 100, 50));
    // Per-pixel alpha needs a 32-bit source.
    TTestCanvas src24(2, 1, 24);
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 1, src24.dc, 0, 0, 2, 1, bf));
}

// A 1 x 1 DIB section of the given depth in a memory DC whose one pixel is
// `color`: an index into a two-entry colour table below 16 bits.
class TOnePixelSource {
public:
    // The table's entry 0 stays zero and entry 1 is the colour. 1-bit pixels store index 1 as the
    // top bit of the first byte and 8-bit pixels as the whole byte. Deeper pixels store B, G and
    // R, plus the alpha byte at 32 bits.
    TOnePixelSource(int bpp, COLORREF color, BYTE alpha)
    {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[2];
        } info{};
        info.header.biWidth = 1;
        info.header.biHeight = 1;
        info.header.biBitCount = static_cast<WORD>(bpp);
        // For indexed depths, biClrUsed limits the table to its two entries.
        info.header.biClrUsed = bpp <= 8 ? 2 : 0;
        info.colors[1] = RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        previous_ = SelectObject(dc, bitmap);
        auto* b = static_cast<BYTE*>(bits);
        if (bpp == 1)
            b[0] = 0x80;
        else if (bpp == 8)
            b[0] = 1;
        else {
            b[0] = GetBValue(color);
            b[1] = GetGValue(color);
            b[2] = GetRValue(color);
            if (bpp == 32)
                b[3] = alpha;
        }
    }
    ~TOnePixelSource()
    {
        // The bitmap is deselected before the DC is deleted and only then freed.
        SelectObject(dc, previous_);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Copying is deleted, so each DC and bitmap is released exactly once.
    TOnePixelSource(const TOnePixelSource&) = delete;
    TOnePixelSource& operator=(const TOnePixelSource&) = delete;

    // These handles are left public for tests to pass to blits.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;

private:
    // This is the object the DC held before the bitmap, and the destructor puts it back.
    HGDIOBJ previous_ = nullptr;
};

// Constant alpha without per-pixel alpha: every byte of a 32-bit target blends,
// the fourth one with the source's alpha byte, which a source without an
// alpha channel has at 0xFF.
TEST(AlphaBlend, ConstantAlphaBlendsAllFourBytesForEverySourceDepth)
{
    constexpr std::uint32_t kDest = 0x40A0B0C0;  // alpha 0x40, RGB(A0, B0, C0)
    constexpr COLORREF kSource = RGB(200, 30, 90);
    constexpr BYTE kAlpha = 100;
    // Each channel is rounded once. For example, red is (200 * 100 + 160 * 155 + 127) / 255 = 176.
    const auto blend = [](std::uint32_t s, std::uint32_t d) { return (s * kAlpha + d * (255 - kAlpha) + 127) / 255; };
    const std::uint32_t rgb = blend(200, 0xA0) << 16 | blend(30, 0xB0) << 8 | blend(90, 0xC0);
    struct TCase {
        int sourceBpp;
        std::uint32_t sourceAlpha;
    };
    // Only the 32-bit source carries its own alpha byte, 0x11, and the other depths count as 0xFF.
    const TCase cases[] = {{32, 0x11}, {24, 0xFF}, {8, 0xFF}, {1, 0xFF}};
    for (const int destBpp : {32, 24})
        for (const TCase& k : cases) {
            SCOPED_TRACE(testing::Message() << k.sourceBpp << " bits onto " << destBpp);
            TOnePixelSource src(k.sourceBpp, kSource, 0x11);
            TTestCanvas dst(1, 1, destBpp);
            // A 32-bit target is written raw so that its alpha byte is 0x40. A 24-bit target has
            // no alpha byte.
            if (destBpp == 32)
                *static_cast<std::uint32_t*>(dst.bits) = kDest;
            else
                SetPixel(dst.dc, 0, 0, RGB(0xA0, 0xB0, 0xC0));
            ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, kAlpha, 0}));
            // A 32-bit target blends its alpha byte as well. From a 0x11 source that gives (17 *
            // 100 + 64 * 155 + 127) / 255 = 46.
            const std::uint32_t expected = destBpp == 32 ? blend(k.sourceAlpha, 0x40) << 24 | rgb : rgb;
            EXPECT_EQ(dst.Raw()[0], expected);
        }
}

TEST(AlphaBlend, SourceOutsideItsBitmapFails)
{
    TTestCanvas dst(2, 2);
    TTestCanvas src(2, 2);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 100, 0};
    // The source rectangle x 1..2 reaches past the 2-wide bitmap, so the call returns FALSE rather
    // than drawing part of it.
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 2, src.dc, 1, 0, 2, 2, bf));
}

TEST(TransparentBlt, SkipsTheTransparentColour)
{
    TTestCanvas src(3, 1, 32, RGB(255, 0, 255));
    SetPixel(src.dc, 1, 0, kRed);
    TTestCanvas dst(6, 1, 32, kBlue);
    // Three source pixels stretch to six, two each. The magenta pairs are skipped, leaving blue,
    // and red lands at x 2..3.
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 6, 1, src.dc, 0, 0, 3, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.Picture()[0], "bbrrbb");
}

TEST(GdiInit, PublishesTheExtensionsByName)
{
    // After GdiInit, the two module names load, and their exports by name are this library's own
    // functions. Each FreeLibrary balances its LoadLibrary.
    GdiInit();
    HMODULE msimg = LoadLibrary("msimg32.dll");
    ASSERT_NE(msimg, nullptr);
    EXPECT_EQ(GetProcAddress(msimg, "AlphaBlend"), reinterpret_cast<void*>(&AlphaBlend));
    FreeLibrary(msimg);
    HMODULE gdi = LoadLibrary("gdi32.dll");
    ASSERT_NE(gdi, nullptr);
    EXPECT_EQ(GetProcAddress(gdi, "SetDCBrushColor"), reinterpret_cast<void*>(&SetDCBrushColor));
    FreeLibrary(gdi);
    GdiShutdown();
}
