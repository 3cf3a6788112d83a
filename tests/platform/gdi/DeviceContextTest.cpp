// Device contexts: objects and selection, the state stack, mapping, device
// capabilities and system colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiObject.h"
#include "tests/platform/gdi/TestCanvas.h"

using TPicture = std::vector<std::string>;

TEST(SelectObject, ReturnsThePreviousObjectOfTheSameKind)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH blue = CreateSolidBrush(kBlue);
    // A fresh memory DC holds the stock black pen and white brush, and each selection returns the
    // previous object of its own kind.
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, blue), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
    // Putting the stock objects back deselects red and blue before they are deleted.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), red);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), blue);
    EXPECT_EQ(GetObjectType(red), OBJ_PEN);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(dc);
    // Stale handles are refused rather than used.
    EXPECT_EQ(GetObjectType(red), 0U);
    EXPECT_FALSE(DeleteObject(red));
}

TEST(DeleteObject, SelectedObjectsDieWhenReleased)
{
    // A baseline count lets the test ignore objects that other tests leave alive.
    const int before = CountGdiObjects();
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(dc, pen);
    // The saved state now references the pen as well.
    SaveDC(dc);
    EXPECT_TRUE(DeleteObject(pen));  // still selected: deletion waits
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);  // the saved state still holds it
    // Restoring the saved state reselects the pen even though it was already marked for deletion.
    RestoreDC(dc, -1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    // With no saved state left, this deselection drops the last reference, so the pen dies now.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetObjectType(pen), 0U);
    DeleteDC(dc);
    // Everything made here has been released, so the count is back at the baseline.
    EXPECT_EQ(CountGdiObjects(), before);
}

// Many objects made and deleted in waves, as a chart makes a brush for every
// colour: every live handle is found, every deleted one is not (also once
// the table has grown and been cleaned), and the count comes back.
TEST(DeleteObject, LiveTableFollowsManyObjects)
{
    const int before = CountGdiObjects();
    std::vector<HBRUSH> kept;
    for (int wave = 0; wave < 6; ++wave) {
        std::vector<HBRUSH> made;
        // Each wave makes 700 brushes with distinct colours, wave * 1000 + i. Every seventh is
        // kept, 100 a wave and 600 after six waves, and the rest are deleted.
        for (int i = 0; i < 700; ++i)
            made.push_back(CreateSolidBrush(static_cast<COLORREF>(wave * 1000 + i)));
        // The count grows by exactly the live brushes: those kept from earlier waves plus the new
        // ones.
        EXPECT_EQ(CountGdiObjects(), before + static_cast<int>(kept.size() + made.size()));
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (i % 7 == 0) {
                kept.push_back(made[i]);
                continue;
            }
            EXPECT_EQ(GetObjectType(made[i]), OBJ_BRUSH);
            EXPECT_TRUE(DeleteObject(made[i]));
        }
        // Every kept brush from all waves still answers GetObject after the deletions around it.
        for (HBRUSH brush : kept) {
            LOGBRUSH info{};
            ASSERT_EQ(GetObject(brush, sizeof info, &info), static_cast<int>(sizeof info));
        }
        EXPECT_EQ(CountGdiObjects(), before + static_cast<int>(kept.size()));
    }
    // A selected brush and a DC alternate in the look-ups of every call.
    HDC dc = CreateCompatibleDC(nullptr);
    for (HBRUSH brush : kept) {
        EXPECT_NE(SelectObject(dc, brush), nullptr);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    }
    // The stock brush frees the last kept brush from the DC, so all can be deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HBRUSH brush : kept) {
        EXPECT_TRUE(DeleteObject(brush));
        EXPECT_EQ(GetObjectType(brush), 0U);
        // A deleted handle can no longer be selected, and SelectObject returns nullptr.
        EXPECT_EQ(SelectObject(dc, brush), nullptr);
    }
    DeleteDC(dc);
    // After DeleteDC, the DC handle goes stale as well.
    EXPECT_EQ(GetObjectType(dc), 0U);
    EXPECT_EQ(CountGdiObjects(), before);
}

TEST(DeleteObject, StockObjectsSurvive)
{
    // Deleting a stock object reports success but leaves the object usable.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    // DC_BRUSH is stock number 18, and an unknown number such as 99 gives no object.
    EXPECT_EQ(GetStockObject(DC_BRUSH), GetStockObject(18));
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(GetStockObject, StockObjectsKnowTheirNumbersAndOnlyTheDcPairDrawsInTheDcColours)
{
    const int numbers[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH,    BLACK_BRUSH, NULL_BRUSH,
                           WHITE_PEN,   BLACK_PEN,    NULL_PEN,   DEFAULT_PALETTE, DC_BRUSH,    DC_PEN};
    for (const int number : numbers) {
        // Each stock object records the number it was fetched by.
        const TGdiObject* object = FindGdiObject(GetStockObject(number));
        ASSERT_NE(object, nullptr) << number;
        EXPECT_EQ(object->StockNumber, number);
    }
    HBRUSH made = CreateSolidBrush(kWhite);
    // Objects made by the caller carry -1 instead of a stock number.
    EXPECT_EQ(FindGdiObject(made)->StockNumber, -1);
    DeleteObject(made);

    // A made pen and brush like the DC pair's draw in their own colours;
    // the DC pair in the DC's.
    TTestCanvas canvas(6, 2);
    SetDCPenColor(canvas.dc, kRed);
    SetDCBrushColor(canvas.dc, kBlue);
    {
        TSelected pen(canvas.dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
        TSelected brush(canvas.dc, CreateSolidBrush(kWhite));
        // A rectangle two rows high is all outline, so only pen colours show. The blue DC brush
        // never appears.
        Rectangle(canvas.dc, 0, 0, 3, 2);
    }
    // The stock DC_PEN draws in the colour set by SetDCPenColor, giving red on the right.
    HGDIOBJ oldPen = SelectObject(canvas.dc, GetStockObject(DC_PEN));
    HGDIOBJ oldBrush = SelectObject(canvas.dc, GetStockObject(DC_BRUSH));
    Rectangle(canvas.dc, 3, 0, 6, 2);
    SelectObject(canvas.dc, oldPen);
    SelectObject(canvas.dc, oldBrush);
    EXPECT_EQ(canvas.Picture(), (TPicture{"###rrr", "###rrr"}));
}

TEST(GetObject, DescribesPensBrushesAndBitmaps)
{
    HPEN pen = CreatePen(PS_DASH, 1, kRed);
    LOGPEN lp;
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    EXPECT_EQ(lp.lopnColor, kRed);
    DeleteObject(pen);

    LOGBRUSH in{BS_HATCHED, kBlue, HS_CROSS};
    HBRUSH brush = CreateBrushIndirect(&in);
    LOGBRUSH out;
    GetObject(brush, sizeof out, &out);
    EXPECT_EQ(out.lbStyle, BS_HATCHED);
    EXPECT_EQ(out.lbColor, kBlue);
    // lbHatch is a pointer-width integer, so HS_CROSS is cast before the comparison.
    EXPECT_EQ(out.lbHatch, static_cast<std::uintptr_t>(HS_CROSS));
    DeleteObject(brush);

    LOGBRUSH lb{BS_SOLID, kGreen, 0};
    const DWORD entries[] = {0, 4};
    HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &lb, 2, entries);
    EXPECT_EQ(GetObjectType(ext), OBJ_EXTPEN);
    // With no buffer, GetObject returns the size needed: the EXTLOGPEN plus its style entries.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(GetObject(ext, 0, nullptr)));
    ASSERT_GE(buffer.size(), sizeof(EXTLOGPEN) + sizeof(DWORD));
    GetObject(ext, static_cast<int>(buffer.size()), buffer.data());
    EXTLOGPEN elp;
    std::memcpy(&elp, buffer.data(), sizeof elp);
    EXPECT_EQ(elp.elpNumEntries, 2U);
    EXPECT_EQ(elp.elpColor, kGreen);
    DeleteObject(ext);

    HBITMAP bm = CreateBitmap(5, 3, 1, 32, nullptr);
    BITMAP info;
    EXPECT_EQ(GetObject(bm, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmPlanes, 1);
    // Width 5 at 32 bits gives 5 * 4 = 20 bytes per row.
    EXPECT_EQ(info.bmWidthBytes, 20);
    DeleteObject(bm);
}

TEST(ExtCreatePen, RefusesInvalidCombinations)
{
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    // A cosmetic pen wider than 1, a geometric PS_ALTERNATE pen, a user style with no entries and
    // a user style whose entries are all zero each give nullptr.
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &lb, 0, nullptr), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_ALTERNATE, 1, &lb, 0, nullptr), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &lb, 0, nullptr), nullptr);
    const DWORD zeros[] = {0, 0};
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &lb, 2, zeros), nullptr);
}

TEST(SaveDC, RestoresEveryStateValue)
{
    TTestCanvas c(4, 4);
    HBRUSH red = CreateSolidBrush(kRed);
    // SaveDC returns the new depth: 1 here and 2 below.
    EXPECT_EQ(SaveDC(c.dc), 1);
    SelectObject(c.dc, red);
    SetBkMode(c.dc, TRANSPARENT);
    SetROP2(c.dc, R2_XORPEN);
    SetTextColor(c.dc, kBlue);
    SetTextAlign(c.dc, TA_RIGHT | TA_BASELINE);
    SetViewportOrgEx(c.dc, 3, 3, nullptr);
    MoveToEx(c.dc, 2, 2, nullptr);
    EXPECT_EQ(SaveDC(c.dc), 2);
    SetBkColor(c.dc, kGreen);
    EXPECT_TRUE(RestoreDC(c.dc, 1));  // back past both saves
    // Restoring level 1 also drops level 2, so the background colour set after the second save
    // reverts too, along with every value below.
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    EXPECT_EQ(GetTextColor(c.dc), kBlack);
    EXPECT_EQ(GetTextAlign(c.dc), TA_LEFT | TA_TOP);
    EXPECT_EQ(GetBkColor(c.dc), kWhite);
    POINT p;
    GetViewportOrgEx(c.dc, &p);
    EXPECT_EQ(p, (POINT{0, 0}));
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p, (POINT{0, 0}));
    EXPECT_FALSE(RestoreDC(c.dc, -1));  // nothing left
    // Level 0 names no saved state and fails.
    EXPECT_FALSE(RestoreDC(c.dc, 0));
    DeleteObject(red);
}

TEST(SaveDC, RestoresTheSelectedBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateBitmap(2, 2, 1, 32, nullptr);
    HBITMAP b = CreateBitmap(3, 3, 1, 32, nullptr);
    HGDIOBJ original = SelectObject(dc, a);
    SaveDC(dc);
    SelectObject(dc, b);
    // HORZRES follows the width of the bitmap currently selected.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3);
    RestoreDC(dc, -1);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2);
    // A bitmap lives in one DC at a time.
    HDC other = CreateCompatibleDC(nullptr);
    // Bitmap a is still selected in dc, so another DC cannot take it. Bitmap b was released by the
    // restore, so it can be selected.
    EXPECT_EQ(SelectObject(other, a), nullptr);
    EXPECT_NE(SelectObject(other, b), nullptr);
    DeleteDC(other);
    // Putting the original bitmap back frees a before it is deleted.
    SelectObject(dc, original);
    DeleteDC(dc);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(Mapping, ViewportAndWindowOriginsMoveDrawing)
{
    TTestCanvas c(6, 3);
    SetViewportOrgEx(c.dc, 3, 1, nullptr);
    SetWindowOrgEx(c.dc, 1, 0, nullptr);
    SetPixel(c.dc, 1, 0, kBlack);  // device (3, 1)
    POINT p{1, 0};
    LPtoDP(c.dc, &p, 1);
    // Device equals logical minus window origin plus viewport origin: x 1 - 1 + 3 = 3, y 0 - 0 + 1
    // = 1.
    EXPECT_EQ(p, (POINT{3, 1}));
    DPtoLP(c.dc, &p, 1);
    EXPECT_EQ(p, (POINT{1, 0}));
    EXPECT_EQ(c.Picture(), (TPicture{"......", "...#..", "......"}));
}

TEST(Mapping, AnisotropicScalesEachAxis)
{
    TTestCanvas c(8, 4);
    EXPECT_EQ(SetMapMode(c.dc, MM_ANISOTROPIC), MM_TEXT);
    SetWindowExtEx(c.dc, 100, 100, nullptr);
    SetViewportExtEx(c.dc, 8, 4, nullptr);
    EXPECT_EQ(GetMapMode(c.dc), MM_ANISOTROPIC);
    const RECT r{25, 25, 75, 75};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A 100 x 100 window on an 8 x 4 viewport maps x 25..75 to 2..6 and y 25..75 to 1..3. FillRect
    // leaves out the right and bottom edges, so columns 2 to 5 and rows 1 to 2 fill.
    EXPECT_EQ(c.Picture(), (TPicture{"........", "..####..", "..####..", "........"}));
    // Switching back to MM_TEXT drops the extents.
    SetMapMode(c.dc, MM_TEXT);
    SIZE s;
    GetWindowExtEx(c.dc, &s);
    EXPECT_EQ(s, (SIZE{1, 1}));
    // MM_LOMETRIC is refused, and the call returns 0.
    EXPECT_EQ(SetMapMode(c.dc, MM_LOMETRIC), 0);
}

TEST(DeviceCaps, ScreenLikeAnswers)
{
    TTestCanvas c(20, 10);
    // The resolution is a fixed 96 dpi, while HORZRES and VERTRES follow the canvas size.
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(c.dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(c.dc, HORZRES), 20);
    EXPECT_EQ(GetDeviceCaps(c.dc, VERTRES), 10);
    EXPECT_EQ(GetDeviceCaps(c.dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_NE(GetDeviceCaps(c.dc, RASTERCAPS) & RC_STRETCHBLT, 0);
}

TEST(SysColors, ContrastRatiosOfKnownPairs)
{
    struct TCase {
        LONG a;
        LONG b;
        double ratio;
    };
    // Values are COLORREFs with red in the low byte, so 0x0000FFFF is yellow. The ratio is
    // (lighter + 0.05) / (darker + 0.05) of relative luminances, so white on black gives 1.05 /
    // 0.05 = 21.
    const TCase cases[] = {
        {0x00000000, 0x00FFFFFF, 21.0},
        {0x00FFFFFF, 0x00000000, 21.0},  // either order
        {0x00808080, 0x00808080, 1.0},
        {0x00808080, 0x00FFFFFF, 3.949},  // mid grey on white
        {0x0000FFFF, 0x00FFFFFF, 1.074},
        {0x0000FFFF, 0x00000000, 19.556},  // yellow
        {0x00008000, 0x00FFFFFF, 5.137},
        {0x00FF0000, 0x00000000, 2.444},                                          // green; blue on black
        {static_cast<LONG>(0x80000000 | COLOR_HIGHLIGHTTEXT), 0x00000000, 21.0},  // a system colour
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.001) << std::hex << c.a << " on " << c.b;
    // Red alone contributes its weight of 0.2126 to luminance.
    EXPECT_NEAR(RelativeLuminance(0x000000FF), 0.2126, 1e-9) << "red alone";
}

TEST(SysColors, ResolveThroughTheFixedScheme)
{
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    // A value with the top bit set names a system colour by the index in its low bits, so 0x0F
    // reaches COLOR_BTNFACE and 0x0D COLOR_HIGHLIGHT.
    EXPECT_EQ(ColorToRGB(static_cast<LONG>(0x8000000F)), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(static_cast<LONG>(0x8000000D)), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456U);
    EXPECT_EQ(ColorToRGB(0x1FFFFFFF), 0x00FFFFFFU);  // clNone never reaches pixels unmasked
    // A value with bit 29 set and nothing below resolves to 0.
    EXPECT_EQ(ColorToRGB(0x20000000), 0U);

    const int index = COLOR_BTNFACE;
    const COLORREF grey = RGB(192, 192, 192);
    const COLORREF previous = GetSysColor(index);
    // This changes the shared scheme, so the previous value is put back at the end.
    SetSysColors(1, &index, &grey);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), grey);
    TTestCanvas c(2, 1);
    const RECT r{0, 0, 2, 1};
    // A brush handle of COLOR_BTNFACE + 1 paints in that system colour and picks up the change
    // just made.
    FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(c.At(1, 0), grey);
    SetSysColors(1, &index, &previous);
}

TEST(Palette, EntriesAndTheSystemPalette)
{
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    lp->palPalEntry[0] = PALETTEENTRY{255, 0, 0, 0};
    const PALETTEENTRY green{0, 255, 0, 0};
    const PALETTEENTRY blue{0, 0, 255, 0};
    std::memcpy(&lp->palPalEntry[1], &green, sizeof green);
    std::memcpy(&lp->palPalEntry[2], &blue, sizeof blue);
    HPALETTE pal = CreatePalette(lp);
    ASSERT_NE(pal, nullptr);
    WORD count = 0;
    // GetObject on a palette writes its entry count as a WORD.
    GetObject(pal, sizeof count, &count);
    EXPECT_EQ(count, 3);
    // (10, 240, 5) is nearest to the green entry, index 1.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 240, 5)), 1U);
    HDC dc = CreateCompatibleDC(nullptr);
    // A fresh DC holds DEFAULT_PALETTE, which SelectPalette returns as the previous palette.
    EXPECT_EQ(SelectPalette(dc, pal, FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(dc), 0U);
    PALETTEENTRY sys[256];
    // The system palette reports 256 entries, with black first and white last.
    EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys), 256U);
    EXPECT_EQ(sys[0], (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(sys[255], (PALETTEENTRY{255, 255, 255, 0}));
    // The default palette goes back in before the DC and the made palette are deleted.
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteDC(dc);
    DeleteObject(pal);
}

TEST(TextState, KeptInTheDcForTheTextEngine)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // Setters return the old value: 0 extra spacing at first, then TA_LEFT | TA_TOP alignment.
    EXPECT_EQ(SetTextCharacterExtra(dc, 2), 0);
    EXPECT_EQ(GetTextCharacterExtra(dc), 2);
    EXPECT_EQ(SetTextAlign(dc, TA_CENTER | TA_BOTTOM), TA_LEFT | TA_TOP);
    EXPECT_EQ(GetTextAlign(dc), TA_CENTER | TA_BOTTOM);
    // An unknown background mode 7 is refused with 0, and the mode stays OPAQUE.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    DeleteDC(dc);
}

// Pen creation and GetObject's answers, as a table of calls.
TEST(Pen, CreationAndQueries)
{
    // bytes is 16 for a LOGPEN, and 28 plus 4 per style entry for an extended pen, so three
    // entries give 40.
    const LOGBRUSH solid{BS_SOLID, kRed, 0};
    struct TCase {
        const char* name;
        HPEN (*make)(const LOGBRUSH&);
        DWORD style;  // LOGPEN or EXTLOGPEN style read back
        int width;
        int bytes;  // GetObject's size
    };
    const TCase cases[] = {
        {"negative width", [](const LOGBRUSH&) { return CreatePen(PS_DASH, -3, kRed); }, PS_DASH, 3, 16},
        {"user style", [](const LOGBRUSH&) { return CreatePen(PS_USERSTYLE, 1, kRed); }, PS_SOLID, 1, 16},
        {"alternate", [](const LOGBRUSH&) { return CreatePen(PS_ALTERNATE, 0, kRed); }, PS_SOLID, 0, 16},
        {"out of range", [](const LOGBRUSH&) { return CreatePen(12, 2, kRed); }, PS_SOLID, 2, 16},
        {"indirect, out of range",
         [](const LOGBRUSH&) {
             // Style 9 and width -5 read back as PS_SOLID and 5.
             LOGPEN lp{9, POINT{-5, 0}, kRed};
             return CreatePenIndirect(&lp);
         },
         PS_SOLID, 5, 16},
        {"geometric, negative width",
         [](const LOGBRUSH& b) { return ExtCreatePen(PS_GEOMETRIC | PS_DOT, static_cast<DWORD>(-4), &b, 0, nullptr); },
         PS_GEOMETRIC | PS_DOT, 4, 28},
        {"cosmetic alternate",
         [](const LOGBRUSH& b) { return ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &b, 0, nullptr); }, PS_ALTERNATE, 1,
         28},
        {"user style, three entries",
         [](const LOGBRUSH& b) {
             const DWORD entries[] = {2, 1, 3};
             return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 2, &b, 3, entries);
         },
         PS_GEOMETRIC | PS_USERSTYLE, 2, 40},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        HPEN pen = k.make(solid);
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(GetObject(pen, 0, nullptr), k.bytes);
        std::vector<std::uint8_t> buffer(64, 0xCC);
        // A buffer one byte short gets nothing, whatever it could hold.
        EXPECT_EQ(GetObject(pen, k.bytes - 1, buffer.data()), 0);
        // The 0xCC sentinel shows that nothing was written into the short buffer.
        EXPECT_EQ(buffer[0], 0xCC);
        EXPECT_EQ(GetObject(pen, 64, buffer.data()), k.bytes);
        if (GetObjectType(pen) == OBJ_PEN) {
            LOGPEN lp;
            std::memcpy(&lp, buffer.data(), sizeof lp);
            EXPECT_EQ(lp.lopnStyle, k.style);
            EXPECT_EQ(lp.lopnWidth.x, k.width);
            EXPECT_EQ(lp.lopnColor, kRed);
        } else {
            // A LOGPEN-sized buffer is too small for an extended pen.
            EXPECT_EQ(GetObject(pen, sizeof(LOGPEN), buffer.data()), 0);
            EXTLOGPEN elp;
            std::memcpy(&elp, buffer.data(), std::min<std::size_t>(sizeof elp, 64));
            EXPECT_EQ(elp.elpPenStyle, k.style);
            EXPECT_EQ(elp.elpWidth, static_cast<DWORD>(k.width));
            EXPECT_EQ(elp.elpColor, kRed);
            // The entry count follows from the size. For example, (40 - 28) / 4 = 3.
            EXPECT_EQ(elp.elpNumEntries, static_cast<DWORD>((k.bytes - 28) / 4));
        }
        DeleteObject(pen);
    }
    // PS_NULL, whatever the width and colour, returns the shared stock NULL_PEN handle, directly
    // or through a LOGPEN.
    EXPECT_EQ(CreatePen(PS_NULL, 3, kRed), GetStockObject(NULL_PEN));
    const LOGPEN nullPen{PS_NULL, POINT{1, 0}, kBlue};
    EXPECT_EQ(CreatePenIndirect(&nullPen), GetStockObject(NULL_PEN));
}
