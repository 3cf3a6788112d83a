// Text through device contexts: fonts selected like other objects, the DC's
// text state, clipping and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "tests/platform/gdi/TestCanvas.h"

using TPicture = std::vector<std::string>;

namespace {

HFONT TestFont(int height = 13)
{
    // A negative height asks for the character height; the test face has no internal leading, so
    // the cell is exactly `height` rows (13 by default, with 6-pixel characters).
    return CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TestFontFaceName);
}

}  // namespace

TEST(DeviceText, FontsAreSelectedAndDeletedLikeOtherObjects)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = TestFont();
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    // A fresh memory DC starts with the stock SYSTEM_FONT, which is why the first SelectObject
    // hands it back.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    // Deleting a selected font succeeds at once, but the handle stays usable until it is
    // deselected: the extent and GetObject calls below still see it.
    EXPECT_TRUE(DeleteObject(font));  // still selected: harmless
    SIZE s;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "ab", 2, &s));
    // 12 is two characters of 6 pixels; 13 is the cell height of the -13 request.
    EXPECT_EQ(s, (SIZE{12, 13}));
    LOGFONTA lf;
    EXPECT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -13);
    // Deselecting hands back the deleted font and releases it there, so its object type then reads
    // 0.
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), font);
    EXPECT_EQ(GetObjectType(font), 0U);  // gone once let go
    DeleteDC(dc);
}

TEST(DeviceText, TextOutPaintsTheCellAndGlyphWithTheDcColours)
{
    TTestCanvas c(8, 14);
    TSelected font(c.dc, TestFont());
    SetBkColor(c.dc, kRed);
    SetTextColor(c.dc, kBlack);
    // The default opaque mode paints the whole 6 x 13 cell (columns 1..6, rows 0..12) in the
    // background colour. The glyph is a solid box on columns 1..5 and rows 1..9, so column 6 and
    // rows 0 and 10..12 stay red. Row 13 lies below the cell.
    ASSERT_TRUE(TextOutA(c.dc, 1, 0, "A", 1));
    TPicture expected(14, "........");
    expected[0] = ".rrrrrr.";
    for (int y = 1; y <= 9; ++y)
        expected[static_cast<std::size_t>(y)] = ".#####r.";
    for (int y = 10; y <= 12; ++y)
        expected[static_cast<std::size_t>(y)] = ".rrrrrr.";
    EXPECT_EQ(c.Picture(), expected);
}

TEST(DeviceText, FollowsTheOriginAndTheClip)
{
    TTestCanvas c(10, 12);
    TSelected font(c.dc, TestFont());
    SetBkMode(c.dc, TRANSPARENT);
    SetViewportOrgEx(c.dc, 2, 0, nullptr);
    // Transparent mode paints no cell. The glyph box (device columns 2..6, rows 1..9) is cut to
    // the clip's columns 2..4 and rows 0..4, leaving rows 1..4.
    IntersectClipRect(c.dc, 0, 0, 3, 5);  // logical, so device x 2..4
    TextOutA(c.dc, 0, 0, "A", 1);
    TPicture expected(12, "..........");
    for (int y = 1; y <= 4; ++y)
        expected[static_cast<std::size_t>(y)] = "..###.....";
    EXPECT_EQ(c.Picture(), expected);
}

TEST(DeviceText, UpdatesTheCurrentPositionWhenAsked)
{
    TTestCanvas c(20, 14);
    TSelected font(c.dc, TestFont());
    // With TA_UPDATECP the text starts at the current position and the x, y arguments are ignored.
    // "ab" then moves it from x 2 to 2 + 12 = 14, and y is unchanged.
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 2, 0, nullptr);
    TextOutA(c.dc, 0, 0, "ab", 2);
    POINT p;
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p, (POINT{14, 0}));
}

TEST(DeviceText, DrawTextMeasuresAndMetricsComeFromTheSelectedFont)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = TestFont();
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 100, 100};
    // "&&" is the escape for one shown "&", so the measured text is the 11 characters "Save &
    // Exit": 11 x 6 = 66 wide. The return value is the text height, 13.
    EXPECT_EQ(DrawTextA(dc, "Save && Exit", -1, &r, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(r, (RECT{0, 0, 66, 13}));
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 13);
    INT widths[2];
    // The range 'a'..'b' is inclusive, so two widths are written.
    ASSERT_TRUE(GetCharWidth32A(dc, 'a', 'b', widths));
    EXPECT_EQ(widths[0], 6);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

TEST(DeviceText, PartialExtentsOfEightBitAndWideTextWithTheSelectedFont)
{
    // The test face: 6 pixels a character; a surrogate pair is one character
    // whose two units both end where it ends.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = TestFont();
    HGDIOBJ old = SelectObject(dc, font);
    int fit = -1;
    int extents[4] = {};
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointA(dc, "abcd", 4, 13, &fit, extents, &size));
    // Fit counts the characters whose end is within 13: 6 and 12 are, 18 is not. Extents are still
    // written for all four characters.
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(std::vector<int>(extents, extents + 4), (std::vector<int>{6, 12, 18, 24}));
    EXPECT_EQ(size, (SIZE{24, 13}));
    // The count is in UTF-16 units: 'a', the two halves of the pair, and 'b'. With a 100-pixel
    // limit all four units fit.
    ASSERT_TRUE(GetTextExtentExPointW(dc, u"a\U0001F600b", 4, 100, &fit, extents, &size));
    EXPECT_EQ(fit, 4);
    EXPECT_EQ(std::vector<int>(extents, extents + 4), (std::vector<int>{6, 12, 12, 18}));
    EXPECT_EQ(size.cx, 18);
    // Without the optional answers, and with no DC.
    ASSERT_TRUE(GetTextExtentExPointW(dc, u"ab", 2, 0, nullptr, nullptr, &size));
    EXPECT_EQ(size.cx, 12);
    // A null DC fails even though the optional outputs are null.
    EXPECT_FALSE(GetTextExtentExPointW(nullptr, u"ab", 2, 0, nullptr, nullptr, &size));
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

TEST(DeviceText, TextInAPathBecomesItsOutline)
{
    TTestCanvas c(8, 14);
    TSelected font(c.dc, TestFont());
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    BeginPath(c.dc);
    // Inside a path the text adds only its outline and paints neither the cell nor the glyph. That
    // is why the canvas is still blank before FillPath.
    TextOutA(c.dc, 1, 0, "A", 1);
    EndPath(c.dc);
    EXPECT_EQ(c.Picture(), TPicture(14, "........"));  // nothing drawn yet
    // FillPath uses the selected black brush. Only the glyph box (columns 1..5, rows 1..9) is
    // filled, and no background cell appears.
    FillPath(c.dc);
    TPicture expected(14, "........");
    for (int y = 1; y <= 9; ++y)
        expected[static_cast<std::size_t>(y)] = ".#####..";
    EXPECT_EQ(c.Picture(), expected);
}

TEST(DeviceText, UnderAScalingMappingTextScalesWithTheDrawing)
{
    TTestCanvas c(16, 20);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 2, 2, nullptr);
    TSelected font(c.dc, TestFont(6));
    SetBkMode(c.dc, TRANSPARENT);
    // The 6-pixel font at twice the size: a 12-pixel cell (ascent 9) whose
    // box covers columns 0..4 and rows 1..8, placed at device (2, 2).
    ASSERT_TRUE(TextOutA(c.dc, 1, 1, "A", 1));
    TPicture expected(20, "................");
    for (int y = 3; y <= 10; ++y)
        expected[static_cast<std::size_t>(y)] = "..#####.........";
    EXPECT_EQ(c.Picture(), expected);

    // Advances are logical units too; measurements answer in them.
    c.Fill(kWhite);
    const INT dx[] = {4, 4};
    // Each advance of 4 logical units is 8 device pixels. 'A' covers device columns 0..4 and 'B'
    // starts at 8, which leaves column 5 white.
    ASSERT_TRUE(ExtTextOutA(c.dc, 0, 0, 0, nullptr, "AB", 2, dx));
    EXPECT_EQ(c.At(0, 1), kBlack);
    EXPECT_EQ(c.At(8, 1), kBlack);
    EXPECT_EQ(c.At(5, 1), kWhite);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "AB", 2, &size));
    // Extents come back in logical units, not the doubled device size.
    EXPECT_EQ(size, (SIZE{6, 6}));
    RECT r{0, 0, 100, 100};
    EXPECT_EQ(DrawTextA(c.dc, "AB", 2, &r, DT_CALCRECT | DT_SINGLELINE), 6);
    EXPECT_EQ(r, (RECT{0, 0, 6, 6}));
}

TEST(DeviceText, TextThatShowsNothingStillMovesTheCurrentPosition)
{
    TTestCanvas c(8, 8);
    TSelected font(c.dc, TestFont());
    // An empty clip: nothing can be painted, yet the calls below still succeed.
    IntersectClipRect(c.dc, 0, 0, 0, 0);  // nothing visible
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 1, 2, nullptr);
    // The position moves from (1, 2) by the 12 pixels of "ab" to x 13 even though nothing was
    // drawn.
    ASSERT_TRUE(TextOutA(c.dc, 0, 0, "ab", 2));
    POINT p;
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p, (POINT{13, 2}));
    const INT dx[] = {4, 4};
    // With explicit advances the position moves by their sum, 4 + 4 = 8, from 13 to 21.
    ASSERT_TRUE(ExtTextOutA(c.dc, 0, 0, 0, nullptr, "ab", 2, dx));
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p, (POINT{21, 2}));
}
