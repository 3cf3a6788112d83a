// TextOut, ExtTextOut and the text extents: pixels with the test face on small
// surfaces, alignment, background, clipping, spacing, escapement, and a few
// checks of the FreeType path with the Liberation faces.

#include "platform/gdi/Text.h"
#include "tests/platform/gdi/TextTestSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

bool SameRect(const TTextRect& a, const TTextRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(TextExtent, TestFaceWidthsAreCharactersTimesAdvance)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    TTextSize size = MeasureText(state, "abc");
    EXPECT_EQ(size.cx, 18);
    EXPECT_EQ(size.cy, 13);
    size = MeasureText(state, "");
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    EXPECT_EQ(MeasureText(state, u"abc").cx, 18);
    // A surrogate pair is one character.
    EXPECT_EQ(MeasureText(state, u"\U0001F600").cx, 6);
    state.characterExtra = 2;
    EXPECT_EQ(MeasureText(state, "abc").cx, 24);
    state.characterExtra = -1;
    EXPECT_EQ(MeasureText(state, "abc").cx, 15);
}

TEST(TextExtent, FitAndPartialExtents)
{
    TScopedFont font(MakeTestFont());
    const TTextState state = InkState(font);
    int fit = -1;
    int partial[6] = {};
    TTextSize size;
    ASSERT_TRUE(MeasureTextEx(state, "abcdef", 20, &fit, partial, &size));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(partial[0], 6);
    EXPECT_EQ(partial[5], 36);
    EXPECT_EQ(size.cx, 36);
    ASSERT_TRUE(MeasureTextEx(state, u"a\U0001F600b", 12, &fit, partial, &size));
    EXPECT_EQ(fit, 3);  // units: the pair fits whole
    EXPECT_EQ(partial[1], 12);
    EXPECT_EQ(partial[2], 12);
    EXPECT_EQ(partial[3], 18);
}

TEST(TextOut, OneCharacterOfTheTestFace)
{
    TTextTestSurface surface(8, 16);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 1, 1, "A"));
    EXPECT_EQ(surface.Picture(), "........\n"
                                 "........\n"
                                 ".#####..\n"
                                 ".#####..\n"
                                 ".#####..\n"
                                 ".#####..\n"
                                 ".#####..\n"
                                 ".#####..\n"
                                 ".#####..\n"
                                 ".#####..\n"
                                 ".#####..\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n");
}

TEST(TextOut, OpaqueModeFillsTheCellFirst)
{
    TTextTestSurface surface(16, 16);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    state.backgroundMode = OPAQUE;
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 2, 1, "a b"));
    // Cell: 18 wide from x = 2, cut by the surface; 13 high from y = 1.
    EXPECT_EQ(surface.Pixel(2, 1), Red);
    EXPECT_EQ(surface.Pixel(15, 13), Red);
    EXPECT_EQ(surface.Pixel(1, 1), White);
    EXPECT_EQ(surface.Pixel(2, 14), White);
    EXPECT_EQ(surface.Pixel(2, 0), White);
    // Ink over it: 'a' at 2..6, blank at 8..13, 'b' from 14.
    EXPECT_EQ(surface.Pixel(2, 2), Black);
    EXPECT_EQ(surface.Pixel(7, 2), Red);
    EXPECT_EQ(surface.Pixel(10, 5), Red);
    EXPECT_EQ(surface.Pixel(14, 5), Black);
    EXPECT_EQ(surface.Count(Black), 5 * 9 + 2 * 9);
}

TEST(TextOut, AlignmentPlacesTheReferencePoint)
{
    struct TCase {
        const char* name;
        unsigned align;
        TTextRect ink;
    };
    // "ab" is 12 wide; each box 5 x 9 ending on the row above the baseline.
    const TCase cases[] = {
        {"left top", TA_LEFT | TA_TOP, {20, 21, 31, 30}},
        {"right", TA_RIGHT | TA_TOP, {8, 21, 19, 30}},
        {"centre", TA_CENTER | TA_TOP, {14, 21, 25, 30}},
        {"baseline", TA_LEFT | TA_BASELINE, {20, 11, 31, 20}},
        {"bottom", TA_LEFT | TA_BOTTOM, {20, 8, 31, 17}},
        {"right baseline (the axes' 2 + 24)", TA_RIGHT | TA_BASELINE, {8, 11, 19, 20}},
    };
    TScopedFont font(MakeTestFont());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTextTestSurface surface(40, 40);
        TTextState state = InkState(font);
        state.textAlign = c.align;
        ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 20, 20, "ab"));
        EXPECT_TRUE(SameRect(surface.Bounds(Black), c.ink)) << Show(surface.Bounds(Black));
    }
}

TEST(TextOut, UpdateCurrentPositionMovesAlongTheText)
{
    TTextTestSurface surface(40, 20);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    state.textAlign = TA_UPDATECP;
    state.currentPosition = {2, 3};
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 30, 30, "ab"));
    EXPECT_EQ(state.currentPosition.x, 14);
    EXPECT_EQ(state.currentPosition.y, 3);
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 30, 30, "c"));
    EXPECT_EQ(state.currentPosition.x, 20);
    EXPECT_TRUE(SameRect(surface.Bounds(Black), {2, 4, 19, 13})) << Show(surface.Bounds(Black));

    // Right-aligned output ends at the position and leaves it at the start.
    state.textAlign = TA_UPDATECP | TA_RIGHT;
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 0, 0, "ab"));
    EXPECT_EQ(state.currentPosition.x, 8);
}

TEST(TextOut, CharacterExtraAndOriginMoveTheGlyphs)
{
    TTextTestSurface surface(40, 20);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    state.characterExtra = 3;
    state.origin = {4, 2};
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 0, 0, "ab"));
    // 'a' at device x 4..8, 'b' at 4 + 9 = 13..17, rows 3..11.
    EXPECT_TRUE(SameRect(surface.Bounds(Black), {4, 3, 18, 12})) << Show(surface.Bounds(Black));
    EXPECT_EQ(surface.Pixel(9, 5), White);
    EXPECT_EQ(surface.Pixel(13, 5), Black);
}

TEST(TextOut, ClipRectanglesCutTheOutput)
{
    TTextTestSurface surface(16, 16);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    state.backgroundMode = OPAQUE;
    const std::vector<TTextRect> clip = {{0, 0, 3, 16}, {4, 5, 16, 6}, {20, 20, 30, 30}};
    ASSERT_TRUE(TextOutOnTarget(surface.Target(clip), state, 0, 0, "ab"));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inClip = (x < 3) || (y == 5 && x >= 4);
            if (!inClip) {
                ASSERT_EQ(surface.Pixel(x, y), White) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(surface.Pixel(0, 0), Red);
    EXPECT_EQ(surface.Pixel(0, 1), Black);
    EXPECT_EQ(surface.Pixel(4, 5), Black);
    EXPECT_EQ(surface.Pixel(5, 5), Red);
    EXPECT_EQ(surface.Pixel(6, 5), Black);

    // An empty list clips everything away.
    TTextTestSurface untouched(16, 16);
    const TTextRect unused{0, 0, 16, 16};
    TTextTarget target = untouched.Target();
    target.clipRects = &unused;
    target.clipCount = 0;
    ASSERT_TRUE(TextOutOnTarget(target, state, 0, 0, "ab"));
    EXPECT_EQ(untouched.Count(White), 256);
}

TEST(TextOut, TextOffTheSurfaceIsCut)
{
    TTextTestSurface surface(8, 8);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    state.backgroundMode = OPAQUE;
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, -3, -5, "abc"));
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 7, 7, "abc"));
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, -1000, 100000, "abc"));
    EXPECT_EQ(surface.Pixel(0, 0), Black);
    EXPECT_EQ(surface.Pixel(7, 7), Red);
}

TEST(ExtTextOut, OpaqueRectangleAndClipping)
{
    TTextTestSurface surface(20, 16);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    const TTextRect rect{1, 1, 9, 12};
    ASSERT_TRUE(ExtTextOutOnTarget(surface.Target(), state, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &rect, "ab"));
    // The rectangle takes the background colour although the mode is transparent.
    EXPECT_EQ(surface.Pixel(8, 11), Red);
    EXPECT_EQ(surface.Pixel(1, 10), Red);
    // The text is cut to it: 'a' on columns 1..4 and rows 1..9, 'b' on 6..8.
    EXPECT_EQ(surface.Pixel(0, 5), White);
    EXPECT_EQ(surface.Pixel(1, 5), Black);
    EXPECT_EQ(surface.Pixel(8, 5), Black);
    EXPECT_EQ(surface.Pixel(9, 5), White);
    EXPECT_EQ(surface.Count(Black), 4 * 9 + 3 * 9);

    // Without ETO_CLIPPED the text runs past it.
    TTextTestSurface open(20, 16);
    ASSERT_TRUE(ExtTextOutOnTarget(open.Target(), state, 0, 0, ETO_OPAQUE, &rect, "ab"));
    EXPECT_EQ(open.Pixel(10, 5), Black);
}

TEST(ExtTextOut, AdvancesFromTheCaller)
{
    TTextTestSurface surface(40, 16);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    state.characterExtra = 5;  // not used with explicit advances
    const int dx[] = {10, 2, 7};
    ASSERT_TRUE(ExtTextOutOnTarget(surface.Target(), state, 0, 0, 0, nullptr, "abc", dx));
    EXPECT_EQ(surface.Pixel(4, 5), Black);
    EXPECT_EQ(surface.Pixel(5, 5), White);
    EXPECT_EQ(surface.Pixel(10, 5), Black);
    EXPECT_EQ(surface.Pixel(16, 5), Black);
    EXPECT_EQ(surface.Bounds(Black).right, 17);
}

TEST(TextOut, UnderlineAndStrikeOutOfTheTestFace)
{
    TTextTestSurface surface(16, 16);
    TScopedFont font(MakeTestFont(0, FW_NORMAL, 0, true, true));
    TTextState state = InkState(font);
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 0, 0, "a "));
    // Underline on row ascent + 1 = 11 across the advance width (12).
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(surface.Pixel(x, 11), Black) << x;
    }
    EXPECT_EQ(surface.Pixel(12, 11), White);
    EXPECT_EQ(surface.Pixel(0, 10), White);
    EXPECT_EQ(surface.Pixel(0, 12), White);
    // Strike-out on row ascent - ascent / 3 = 7, also through the blank.
    EXPECT_EQ(surface.Pixel(9, 7), Black);
    EXPECT_EQ(surface.Pixel(9, 6), White);
    TEXTMETRICA m{};
    ASSERT_TRUE(GetFontTextMetrics(font, &m));
    EXPECT_EQ(m.tmUnderlined, 255);
    EXPECT_EQ(m.tmStruckOut, 255);
}

TEST(TextOut, TwentyFourBitPixelsAreBlueGreenRed)
{
    TTextTestSurface surface(7, 14, 24);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    state.textColor = 0x123456;
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 0, 0, "x"));
    EXPECT_EQ(surface.Byte(0, 1, 0), 0x12);
    EXPECT_EQ(surface.Byte(0, 1, 1), 0x34);
    EXPECT_EQ(surface.Byte(0, 1, 2), 0x56);
    EXPECT_EQ(surface.Count(0x123456), 45);
    // The row padding past the last pixel is not touched.
    EXPECT_EQ(surface.Pixel(6, 1), White);
}

TEST(TextOut, ThirtyTwoBitPixelsGetAZeroFourthByte)
{
    TTextTestSurface surface(8, 14, 32);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    state.textColor = 0x80123456;  // the high byte is not a colour
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 0, 0, "x"));
    EXPECT_EQ(surface.Pixel(0, 1), 0x123456u);
    EXPECT_EQ(surface.Byte(0, 1, 3), 0);
    EXPECT_EQ(surface.Byte(7, 1, 3), 0xAA);
}

TEST(TextOut, Windows1252BytesMapToTheirCharacters)
{
    TTextTestSurface surface(20, 14);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    // The no-break space (0xA0) is blank in the test face; the euro sign is not.
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 0, 0, "\xA0\x80"));
    EXPECT_EQ(surface.Pixel(0, 5), White);
    EXPECT_EQ(surface.Pixel(6, 5), Black);
}

TEST(TextOut, UnusableTargetsAreRefused)
{
    TTextTestSurface surface(8, 8);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    TTextTarget target = surface.Target();
    target.bitsPerPixel = 16;
    EXPECT_FALSE(TextOutOnTarget(target, state, 0, 0, "a"));
    target = surface.Target();
    target.bits = nullptr;
    EXPECT_FALSE(TextOutOnTarget(target, state, 0, 0, "a"));
    state.font = reinterpret_cast<HFONT>(&state);
    EXPECT_FALSE(TextOutOnTarget(surface.Target(), state, 0, 0, "a"));
}

TEST(TextOut, NullFontDrawsWithTheSystemFont)
{
    TTextTestSurface surface(40, 20);
    TTextState state = InkState(nullptr);
    EXPECT_TRUE(TextOutOnTarget(surface.Target(), state, 0, 0, "Hi"));
    EXPECT_GT(surface.Count(Black), 0);
    EXPECT_GT(MeasureText(state, "Hi").cx, 0);
}

TEST(TextOut, QuarterTurnOfTheTestFace)
{
    TTextTestSurface surface(40, 40);
    TScopedFont font(MakeTestFont(0, FW_NORMAL, 900));
    TTextState state = InkState(font);
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 20, 30, "ab"));
    // Turned counter-clockwise about (20, 30): the text runs upwards and its
    // top is to the left. 'a' covers rows 25..29, 'b' rows 19..23; both
    // columns 21..29 (the box rows 1..9 below the cell top at x = 20).
    EXPECT_TRUE(SameRect(surface.Bounds(Black), {21, 19, 30, 30})) << surface.Picture();
    EXPECT_EQ(surface.Pixel(25, 24), White);
    EXPECT_EQ(surface.Count(Black), 2 * 45);

    // Half a turn: upside down, running left.
    TTextTestSurface upside(40, 40);
    TScopedFont turned(MakeTestFont(0, FW_NORMAL, 1800));
    state.font = turned;
    ASSERT_TRUE(TextOutOnTarget(upside.Target(), state, 20, 20, "a"));
    EXPECT_TRUE(SameRect(upside.Bounds(Black), {15, 10, 20, 19})) << upside.Picture();
}

TEST(TextOut, TurnedTextKeepsItsShapeWithARealFace)
{
    TScopedFont flat(MakeFont("Arial", -20));
    TScopedFont turned(MakeFont("Arial", -20, FW_NORMAL, 900));
    TTextTestSurface a(120, 120);
    TTextTestSurface b(120, 120);
    TTextState state = InkState(flat);
    ASSERT_TRUE(TextOutOnTarget(a.Target(), state, 10, 10, "Hello"));
    state.font = turned;
    ASSERT_TRUE(TextOutOnTarget(b.Target(), state, 10, 110, "Hello"));
    const TTextRect r0 = a.Bounds(Black);
    const TTextRect r1 = b.Bounds(Black);
    EXPECT_NEAR(r0.right - r0.left, r1.bottom - r1.top, 2);
    EXPECT_NEAR(r0.bottom - r0.top, r1.right - r1.left, 2);
    EXPECT_NEAR(a.Count(Black), b.Count(Black), a.Count(Black) / 10);
    // The turned text rises from the reference point and lies to its right.
    EXPECT_LE(r1.bottom, 111);
    EXPECT_GE(r1.left, 10);

    // An odd angle still draws about as much ink.
    TScopedFont slanted(MakeFont("Arial", -20, FW_NORMAL, 450));
    TTextTestSurface c(120, 120);
    state.font = slanted;
    ASSERT_TRUE(TextOutOnTarget(c.Target(), state, 10, 100, "Hello"));
    EXPECT_NEAR(a.Count(Black), c.Count(Black), a.Count(Black) / 5);
}

// A glyph is rendered only when some of it may show, which is judged from
// its outline before it is rendered: drawn a line at a time, through a clip
// of that one line, from each side in turn, it shows every pixel it shows
// drawn whole (a judgement a pixel short would leave out the lines of its
// edge). A character of its own for each side, so none is rendered before
// its first line.
TEST(TextOut, ARealFaceDrawnALineAtATimeShowsWhatItShowsWhole)
{
    struct TVariant {
        const char* name;
        int weight;
        int escapement;
        bool italic;
    };
    const TVariant variants[] = {
        {"regular", FW_NORMAL, 0, false},
        {"bold", FW_BOLD, 0, false},
        {"italic", FW_NORMAL, 0, true},
        {"turned by a right angle", FW_NORMAL, 900, false},
        {"bold italic, turned by an odd angle", FW_BOLD, 450, true},
    };
    constexpr int Size = 120;
    for (const TVariant& v : variants) {
        SCOPED_TRACE(v.name);
        TScopedFont font(MakeFont("Arial", -40, v.weight, v.escapement, v.italic));
        TTextState state = InkState(font);
        // From the left, the right, the top and the bottom.
        const char* characters[] = {"W", "M", "g", "j"};
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(characters[side]);
            TTextTestSurface lines(Size, Size);
            for (int i = 0; i < Size; ++i) {
                const int at = side % 2 == 0 ? i : Size - 1 - i;
                const std::vector<TTextRect> line{side < 2 ? TTextRect{at, 0, at + 1, Size}
                                                           : TTextRect{0, at, Size, at + 1}};
                ASSERT_TRUE(TextOutOnTarget(lines.Target(line), state, 40, 70, characters[side]));
            }
            TTextTestSurface whole(Size, Size);
            ASSERT_TRUE(TextOutOnTarget(whole.Target(), state, 40, 70, characters[side]));
            EXPECT_GT(whole.Count(Black), 0);
            EXPECT_EQ(lines.Picture(), whole.Picture());
        }
    }
}

TEST(TextOut, RealFaceDrawsInsideItsCell)
{
    TScopedFont font(MakeFont("Arial", -11));
    TTextTestSurface surface(60, 20);
    TTextState state = InkState(font);
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 2, 3, "Hxg"));
    const TTextSize size = MeasureText(state, "Hxg");
    const TTextRect ink = surface.Bounds(Black);
    EXPECT_GE(ink.left, 2);
    EXPECT_LE(ink.right, 2 + size.cx + 1);
    EXPECT_GE(ink.top, 3);
    EXPECT_LE(ink.bottom, 3 + size.cy);
    // Only the text colour and the untouched background: aliased output.
    EXPECT_EQ(surface.Count(Black) + surface.Count(White), 60 * 20);

    // Bold and italic change the ink.
    TScopedFont bold(MakeFont("Arial", -11, FW_BOLD));
    TScopedFont italic(MakeFont("Arial", -11, FW_NORMAL, 0, true));
    TTextTestSurface boldSurface(60, 20);
    TTextTestSurface italicSurface(60, 20);
    state.font = bold;
    ASSERT_TRUE(TextOutOnTarget(boldSurface.Target(), state, 2, 3, "Hxg"));
    state.font = italic;
    ASSERT_TRUE(TextOutOnTarget(italicSurface.Target(), state, 2, 3, "Hxg"));
    EXPECT_GT(boldSurface.Count(Black), surface.Count(Black));
    EXPECT_NE(italicSurface.Picture(), surface.Picture());
}

TEST(TextOut, BoldTestFaceBoxIsOneColumnWider)
{
    TScopedFont bold(MakeTestFont(0, FW_BOLD));
    TTextTestSurface surface(16, 14);
    TTextState state = InkState(bold);
    ASSERT_TRUE(TextOutOnTarget(surface.Target(), state, 0, 0, "a"));
    EXPECT_TRUE(SameRect(surface.Bounds(Black), {0, 1, 6, 10})) << Show(surface.Bounds(Black));
}

namespace {

class TRecordingSink : public TTextOutlineSink {
public:
    void MoveTo(double x, double y) override { Add('M', x, y); }
    void LineTo(double x, double y) override { Add('L', x, y); }
    void QuadTo(double, double, double x, double y) override { Add('Q', x, y); }
    void CubicTo(double, double, double, double, double x, double y) override { Add('C', x, y); }
    void Close() override { log += "Z "; }
    std::string log;

private:
    void Add(char op, double x, double y)
    {
        log += op;
        log += std::to_string(static_cast<int>(std::lround(x))) + "," +
               std::to_string(static_cast<int>(std::lround(y))) + " ";
    }
};

}  // namespace

TEST(TextOutline, TestFaceOutlinesAreItsBoxes)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    TRecordingSink sink;
    TextOutlineOnState(state, 1, 2, "a b", sink);
    EXPECT_EQ(sink.log, "M1,3 L6,3 L6,12 L1,12 Z M13,3 L18,3 L18,12 L13,12 Z ");

    TScopedFont arial(MakeFont("Arial", -20));
    state.font = arial;
    TRecordingSink real;
    TextOutlineOnState(state, 0, 0, "O", real);
    EXPECT_NE(real.log.find('M'), std::string::npos);
    EXPECT_NE(real.log.find('Z'), std::string::npos);
}
