// DrawText with the test face: measured rectangles for line breaks, word
// breaks, prefixes, tabs and ellipses, and the pixels of alignment, prefix
// underlines and clipping.

#include "platform/gdi/Text.h"
#include "tests/platform/gdi/TextTestSurface.h"

#include <gtest/gtest.h>

namespace {

// Width, height and return value of one DT_CALCRECT call, so each case can check all three against
// its expected size.
struct TMeasured {
    int width;
    int height;
    int result;
};

// Measures text laid out from the corner (10, 20) with the given wrapping width and no surface;
// DT_CALCRECT is always added to the caller's format.
TMeasured Measure(const char* text, int width, unsigned format)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    // The right edge sets the width that lines wrap or get an ellipsis against; DT_CALCRECT then
    // rewrites right and bottom to the size of the laid-out text.
    TTextRect rect{10, 20, 10 + width, 500};
    const int result = DrawTextOnTarget(nullptr, state, text, rect, format | DT_CALCRECT);
    // Measuring must only move the right and bottom edges, so the returned size is simply right
    // minus left and bottom minus top.
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    return {rect.right - rect.left, rect.bottom - rect.top, result};
}

// A white surface of the given size after one DrawText.
TTextTestSurface Drawn(TTextState& state, const char* text, TTextRect rect, unsigned format, int width, int height,
                       const std::vector<TTextRect>* clip = nullptr)
{
    TTextTestSurface surface(width, height);
    // With a clip list the surface's clip applies on top of DrawText's own rectangle clip, which
    // lets a test show that DT_NOCLIP leaves the device clip in force.
    TTextTarget target = clip ? surface.Target(*clip) : surface.Target();
    DrawTextOnTarget(&target, state, text, rect, format);
    return surface;
}

}  // namespace

TEST(DrawText, CalcRectMeasuresTheLines)
{
    struct TCase {
        const char* name;
        const char* text;
        int width;
        unsigned format;
        int expectedWidth;
        int expectedHeight;
    };
    // The test face gives every character a 6-pixel advance and a 13-pixel line, so widths are
    // character counts times 6. For example, "line ends" breaks at \r\n, \n and the lone \r into 4
    // lines (52 high), and the widest holds 2 characters (12). "Words wrap at blanks" fits "aaa
    // bbb" (42) in 45 and moves "ccc" down, which gives 26.
    const TCase cases[] = {
        {"one line", "abc", 100, DT_SINGLELINE, 18, 13},
        {"empty", "", 100, 0, 0, 0},
        {"line ends", "ab\r\ncd\nef\rg", 100, 0, 12, 52},
        {"a final line end starts an empty line", "ab\r\n", 100, 0, 12, 26},
        {"single line keeps line ends as characters", "ab\r\ncd", 100, DT_SINGLELINE, 36, 13},
        {"words fit on one line", "aaa bbb ccc", 100, DT_WORDBREAK, 66, 13},
        {"words wrap at blanks", "aaa bbb ccc", 45, DT_WORDBREAK, 42, 26},
        {"blanks at the break vanish", "aaa    bbb", 30, DT_WORDBREAK, 18, 26},
        {"each word on its own line", "aa bb cc", 1, DT_WORDBREAK, 12, 39},
        {"a long word stays whole", "abcdefghij kl", 30, DT_WORDBREAK, 60, 26},
        {"an edit control breaks long words", "abcdefghij", 30, DT_WORDBREAK | DT_EDITCONTROL, 30, 26},
        {"word breaks inside paragraphs", "aaa bbb\nc", 30, DT_WORDBREAK, 18, 39},
        {"leading blanks are kept", "  ab", 100, DT_WORDBREAK, 24, 13},
        {"prefix takes no room", "&Save", 100, DT_SINGLELINE, 24, 13},
        {"doubled prefix is one ampersand", "Save && Exit", 100, DT_SINGLELINE, 66, 13},
        {"a final prefix vanishes", "ab&", 100, DT_SINGLELINE, 12, 13},
        {"no prefix processing", "&Save", 100, DT_SINGLELINE | DT_NOPREFIX, 30, 13},
        {"tabs are characters without expansion", "a\tb", 100, DT_SINGLELINE, 18, 13},
        {"tabs expand to 8 average widths", "a\tb", 100, DT_SINGLELINE | DT_EXPANDTABS, 54, 13},
        {"end ellipsis", "abcdefghij", 40, DT_SINGLELINE | DT_END_ELLIPSIS, 36, 13},
        {"no ellipsis when it fits", "abcdef", 40, DT_SINGLELINE | DT_END_ELLIPSIS, 36, 13},
        {"word ellipsis", "abcdefghij", 40, DT_SINGLELINE | DT_WORD_ELLIPSIS, 36, 13},
        {"ellipsis alone when nothing fits", "abcdefghij", 10, DT_SINGLELINE | DT_END_ELLIPSIS, 18, 13},
        {"path ellipsis keeps the file name", "c:\\dir\\sub\\file.txt", 80, DT_SINGLELINE | DT_PATH_ELLIPSIS, 78, 13},
        {"path ellipsis without a backslash cuts the end", "abcdefghij", 40, DT_SINGLELINE | DT_PATH_ELLIPSIS, 36, 13},
        {"ellipsis on a long wrapped word", "ab abcdefghij", 40, DT_WORDBREAK | DT_END_ELLIPSIS, 36, 26},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TMeasured measured = Measure(c.text, c.width, c.format);
        EXPECT_EQ(measured.width, c.expectedWidth);
        EXPECT_EQ(measured.height, c.expectedHeight);
        // DrawText returns the height of the text, so it matches the measured height in every
        // case.
        EXPECT_EQ(measured.result, c.expectedHeight);
    }
}

TEST(DrawText, WideTextMeasuresLikeNarrowText)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    TTextRect rect{0, 0, 45, 0};
    EXPECT_EQ(DrawTextOnTarget(nullptr, state, u"aaa bbb ccc", rect, DT_CALCRECT | DT_WORDBREAK), 26);
    EXPECT_EQ(rect.right, 42);
    TTextRect pair{0, 0, 100, 0};
    // The surrogate pair counts as one character, so "a" plus the pair measures 2 × 6 = 12.
    EXPECT_EQ(DrawTextOnTarget(nullptr, state, u"a\U0001F600", pair, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(pair.right, 12);
}

TEST(DrawText, ExternalLeadingAndCharacterExtraCount)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    // One extra pixel after each of the three characters: 18 + 3 = 21.
    state.characterExtra = 1;
    TTextRect rect{0, 0, 100, 0};
    DrawTextOnTarget(nullptr, state, "abc", rect, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(rect.right, 21);

    TScopedFont arial(MakeFont("Arial", -11));
    state = InkState(arial);
    TEXTMETRICA m{};
    ASSERT_TRUE(GetFontTextMetrics(arial, &m));
    TTextRect lines{0, 0, 100, 0};
    // With DT_EXTERNALLEADING each of the two lines takes the font's height plus its external
    // leading.
    EXPECT_EQ(DrawTextOnTarget(nullptr, state, "a\nb", lines, DT_CALCRECT | DT_EXTERNALLEADING),
              2 * (m.tmHeight + m.tmExternalLeading));
}

// The ink is the black bounding box with exclusive right and bottom edges. The result is the
// bottom of the last line measured from the rectangle's top. For DT_VCENTER the cell starts at 10
// + (40 - 13) / 2 = 23, so the ink spans rows 24..32 and the result is 23 - 10 + 13 = 26.
// DT_BOTTOM puts the cell at 37, which gives a result of 40.
TEST(DrawText, AlignmentInTheRectangle)
{
    struct TCase {
        const char* name;
        unsigned format;
        TTextRect ink;
        int result;
    };
    // Rectangle (10, 10, 50, 50); "ab" is 12 x 13 with ink 11 x 9 one row below
    // the cell top.
    const TCase cases[] = {
        {"left top", DT_SINGLELINE, {10, 11, 21, 20}, 13},
        {"centre", DT_SINGLELINE | DT_CENTER, {24, 11, 35, 20}, 13},
        {"right", DT_SINGLELINE | DT_RIGHT, {38, 11, 49, 20}, 13},
        {"vertical centre", DT_SINGLELINE | DT_VCENTER, {10, 24, 21, 33}, 13 + 13},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, {10, 38, 21, 47}, 40},
        {"vertical flags need a single line", DT_VCENTER | DT_BOTTOM, {10, 11, 21, 20}, 13},
        {"right and centred, the dialogs' caption", DT_SINGLELINE | DT_RIGHT | DT_VCENTER, {38, 24, 49, 33}, 26},
    };
    TScopedFont font(MakeTestFont());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTextTestSurface surface(60, 60);
        TTextState state = InkState(font);
        TTextRect rect{10, 10, 50, 50};
        TTextTarget target = surface.Target();
        EXPECT_EQ(DrawTextOnTarget(&target, state, "ab", rect, c.format), c.result);
        const TTextRect ink = surface.Bounds(Black);
        EXPECT_TRUE(ink.left == c.ink.left && ink.top == c.ink.top && ink.right == c.ink.right &&
                    ink.bottom == c.ink.bottom)
            << Show(ink);
    }
}

TEST(DrawText, CentredLinesOfAWrappedParagraph)
{
    TTextTestSurface surface(60, 40);
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    TTextRect rect{0, 0, 45, 40};
    TTextTarget target = surface.Target();
    EXPECT_EQ(DrawTextOnTarget(&target, state, "aaa bbb ccc", rect, DT_WORDBREAK | DT_CENTER), 26);
    // Line 1 "aaa bbb" (42) starts at (45 - 42) / 2 = 1; line 2 "ccc" (18) at 13.
    EXPECT_EQ(surface.Pixel(1, 1), Black);
    EXPECT_EQ(surface.Pixel(0, 1), White);
    EXPECT_EQ(surface.Pixel(13, 14), Black);
    EXPECT_EQ(surface.Pixel(12, 14), White);
    // The second line's cell starts at row 13 and its box covers rows 14..22, so the exclusive
    // bottom is 23.
    EXPECT_EQ(surface.Bounds(Black).bottom, 23);
}

// "&" takes no room, so "b" lies at x 6..10 and its underline runs along row 11 across the whole
// 6-pixel advance, x 6..11.
TEST(DrawText, PrefixUnderlinesTheNextCharacter)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    const TTextRect rect{0, 0, 24, 16};
    const TTextTestSurface surface = Drawn(state, "a&bc", rect, DT_SINGLELINE, 24, 16);
    EXPECT_EQ(surface.Picture(), "........................\n"
                                 "#####.#####.#####.......\n"
                                 "#####.#####.#####.......\n"
                                 "#####.#####.#####.......\n"
                                 "#####.#####.#####.......\n"
                                 "#####.#####.#####.......\n"
                                 "#####.#####.#####.......\n"
                                 "#####.#####.#####.......\n"
                                 "#####.#####.#####.......\n"
                                 "#####.#####.#####.......\n"
                                 "........................\n"
                                 "......######............\n"
                                 "........................\n"
                                 "........................\n"
                                 "........................\n"
                                 "........................\n");

    // Hidden prefixes draw no line; prefix-only draws nothing else.
    const TTextTestSurface hidden = Drawn(state, "a&bc", rect, DT_SINGLELINE | DT_HIDEPREFIX, 24, 16);
    // Only the three 5 × 9 boxes remain, 45 pixels each.
    EXPECT_EQ(hidden.Count(Black), 3 * 45);
    state.backgroundMode = OPAQUE;
    // DT_PREFIXONLY draws just the 6-pixel underline. Even in opaque mode no cell gets the
    // background colour, so no red appears.
    const TTextTestSurface only = Drawn(state, "a&bc", rect, DT_SINGLELINE | DT_PREFIXONLY, 24, 16);
    EXPECT_EQ(only.Count(Black), 6);
    EXPECT_EQ(only.Count(Red), 0);
    EXPECT_EQ(only.Bounds(Black).top, 11);
}

TEST(DrawText, AcceleratorOfACaption)
{
    // "Save && Exit" shows one ampersand and underlines nothing; "E&xit" the x.
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    const TTextRect rect{0, 0, 80, 16};
    const TTextTestSurface surface = Drawn(state, "Save && Exit", rect, DT_SINGLELINE, 80, 16);
    // An ink bottom of 10 means nothing reached the underline row 11, so "&&" marks no character.
    EXPECT_EQ(surface.Bounds(Black).bottom, 10);
    const TTextTestSurface second = Drawn(state, "E&xit", rect, DT_SINGLELINE, 80, 16);
    for (int x = 0; x < 80; ++x) {
        // "x" is the second visible character, so its underline covers x 6..11 on row 11 and
        // nothing else on that row.
        EXPECT_EQ(second.Pixel(x, 11), x >= 6 && x < 12 ? Black : White) << x;
    }
}

TEST(DrawText, OutputIsClippedToTheRectangleUnlessNoClip)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    const TTextRect rect{2, 2, 10, 8};
    const TTextTestSurface clipped = Drawn(state, "abc", rect, DT_SINGLELINE, 40, 20);
    // The ink starts one row below the rectangle's top (3) and is cut at the rectangle's right
    // (10) and bottom (8).
    EXPECT_EQ(Show(clipped.Bounds(Black)), Show({2, 3, 10, 8}));

    const TTextTestSurface open = Drawn(state, "abc", rect, DT_SINGLELINE | DT_NOCLIP, 40, 20);
    // Uncut, the three boxes span x 2..18 (2 + 12 + 5 = 19 exclusive) and rows 3..11.
    EXPECT_EQ(Show(open.Bounds(Black)), Show({2, 3, 19, 12}));

    // The device clip still applies with DT_NOCLIP.
    const std::vector<TTextRect> clip = {{0, 0, 5, 20}};
    const TTextTestSurface device = Drawn(state, "abc", rect, DT_SINGLELINE | DT_NOCLIP, 40, 20, &clip);
    // The device clip ends at x 5, which cuts the ink there although DT_NOCLIP lifts the rectangle
    // clip.
    EXPECT_EQ(Show(device.Bounds(Black)), Show({2, 3, 5, 12}));
}

TEST(DrawText, EditControlLeavesOutAPartlyVisibleLastLine)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    const TTextRect rect{0, 0, 40, 20};
    const TTextTestSurface plain = Drawn(state, "ab\ncd", rect, 0, 40, 40);
    EXPECT_EQ(plain.Bounds(Black).bottom, 20);  // the second line, cut
    const TTextTestSurface edit = Drawn(state, "ab\ncd", rect, DT_EDITCONTROL, 40, 40);
    // The second line's cell (rows 13..25) would cross the rectangle's bottom at 20, so
    // DT_EDITCONTROL leaves that line out and only the first box (rows 1..9) is drawn.
    EXPECT_EQ(edit.Bounds(Black).bottom, 10);
}

TEST(DrawText, OpaqueModeFillsEachLineCell)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    state.backgroundMode = OPAQUE;
    const TTextTestSurface surface = Drawn(state, "abc\nd", {0, 0, 40, 40}, 0, 40, 40);
    // In opaque mode each line's cell gets the background colour. "abc" fills x 0..17 on rows
    // 0..12, and "d" fills x 0..5 on rows 13..25; row 26 stays white.
    EXPECT_EQ(surface.Pixel(17, 12), Red);
    EXPECT_EQ(surface.Pixel(18, 12), White);
    EXPECT_EQ(surface.Pixel(5, 25), Red);
    EXPECT_EQ(surface.Pixel(6, 25), White);
    EXPECT_EQ(surface.Pixel(0, 26), White);
}

TEST(DrawText, ExpandedTabsAreNotDrawn)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    const TTextTestSurface surface = Drawn(state, "a\tb", {0, 0, 80, 16}, DT_SINGLELINE | DT_EXPANDTABS, 80, 16);
    // The tab itself leaves no ink: only "a" and "b" are drawn, and "b" starts at the 8-character
    // stop, x = 48.
    EXPECT_EQ(surface.Count(Black), 2 * 45);
    EXPECT_EQ(surface.Pixel(48, 5), Black);
    EXPECT_EQ(surface.Pixel(6, 5), White);

    // DT_TABSTOP takes the characters per tab from bits 8..15 (3 here; those
    // bits then mean nothing else, so no DT_NOCLIP and no DT_EXTERNALLEADING).
    const unsigned stopsOfThree = DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (3u << 8);
    // With stops of 3 characters (18 pixels), "b" lands at 18 and "c" at 36. Column 42 lies past
    // the box of "c" (36..40), so it stays white.
    const TTextTestSurface stops = Drawn(state, "a\tb\tc", {0, 0, 80, 16}, stopsOfThree, 80, 16);
    EXPECT_EQ(stops.Pixel(18, 5), Black);
    EXPECT_EQ(stops.Pixel(36, 5), Black);
    EXPECT_EQ(stops.Pixel(42, 5), White);
}

TEST(DrawText, EllipsisDrawsThreeDots)
{
    TScopedFont font(MakeTestFont());
    TTextState state = InkState(font);
    const TTextTestSurface surface =
        Drawn(state, "abcdefghij", {0, 0, 40, 16}, DT_SINGLELINE | DT_END_ELLIPSIS, 60, 16);
    // "abc..." is six boxes, all inside the rectangle.
    EXPECT_EQ(surface.Count(Black), 6 * 45);
    // The width of 40 holds 6 advances. Each dot is a full box in the test face, so the last dot
    // covers x 30..34 and the exclusive right edge is 35.
    EXPECT_EQ(surface.Bounds(Black).right, 35);
}
