// TFont, TPen and TBrush: defaults, size and height, change notifications,
// handles made from the properties and adopted from outside, published
// properties.
#include <gtest/gtest.h>

#include "platform/classes/TypInfo.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/GraphicsObjects.h"
#include "tests/platform/vcl/VclTest.h"

// A default TFont is expected to match the settings' default font, with the size of 8 points
// derived from a height of -11 at the default resolution.
TEST(TFont, StartsAsTheSettingsDefaultFont)
{
    TFont font;
    EXPECT_EQ(font.Name(), "Tahoma");
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Color(), clWindowText);
    EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(font.Pitch(), fpDefault);
    EXPECT_TRUE(font.Style().Empty());
}

// A negative height is a character height in pixels, namely minus size times ppi over 72, rounded:
// 8 at 96 gives 10.67, so -11; 10 at 96 and 8 at 120 both give 13.33, so -13; 12 at 72 gives
// exactly -12.
TEST(TFont, SizeAndHeightFollowThePixelsPerInch)
{
    struct Case {
        const char* name;
        int ppi;
        int size;
        int height;
    };
    const Case cases[] = {
        {"8 points at 96 ppi", 96, 8, -11},
        {"10 points at 96 ppi", 96, 10, -13},
        {"8 points at 120 ppi", 120, 8, -13},
        {"12 points at 72 ppi", 72, 12, -12},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        TFont font;
        // The resolution is set before the size so that the height is derived at the case's ppi
        // rather than the default.
        font.SetPixelsPerInch(c.ppi);
        font.SetSize(c.size);
        EXPECT_EQ(font.Height(), c.height);
        EXPECT_EQ(font.Size(), c.size);
    }
    TFont cell;
    // At the default resolution 13 pixels times 72 over 96 is 9.75, which rounds to 10; a cell
    // height is expected to come back as a negative size.
    cell.SetHeight(13);  // a positive height is a cell height
    EXPECT_EQ(cell.Size(), -10);
}

// Assign is expected to copy the point size and re-derive the height at the target's own
// resolution, not to copy the pixel height.
TEST(TFont, AssignKeepsThePointSizeAcrossResolutions)
{
    TFont screen;
    screen.SetSize(10);
    TFont printer;
    printer.SetPixelsPerInch(600);
    printer.Assign(&screen);
    EXPECT_EQ(printer.Size(), 10);
    // 10 points at 600 ppi is 83.33 pixels, so the height is -83.
    EXPECT_EQ(printer.Height(), -83);
    TFont same;
    same.SetHeight(-20);
    same.Assign(&screen);
    // The earlier height of -20 is replaced by the source's 10 points at the default resolution,
    // giving -13.
    EXPECT_EQ(same.Height(), -13);
}

// Each setter is expected to notify only when the stored value actually changes.
TEST(TFont, NotifiesOnlyRealChanges)
{
    TFont font;
    TChangeCounter counter;
    font.OnChange = MakeEvent<&TChangeCounter::Changed>(&counter);
    // Re-setting the default name and colour and setting an empty name must all leave the counter
    // at zero.
    font.SetName("Tahoma");
    font.SetName("");
    font.SetColor(clWindowText);
    EXPECT_EQ(counter.count, 0);
    font.SetName("Arial");
    font.SetStyle({fsBold, fsItalic});
    font.SetColor(clRed);
    font.SetSize(12);
    // The four later setters change real values, so each one notifies exactly once.
    EXPECT_EQ(counter.count, 4);
}

TEST(TFont, HandleDescribesTheFontAndIsRemadeAfterAChange)
{
    TFont font;
    font.SetName("MG Test Fixed");
    font.SetHeight(-20);
    font.SetStyle({fsBold, fsUnderline});
    font.SetCharset(SYMBOL_CHARSET);
    font.SetPitch(fpFixed);
    // The handle is made on first request and cached, so a second call returns the same HFONT.
    HFONT first = font.Handle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(font.Handle(), first);
    // FontDescription reads the LOGFONTA back from the handle, so the checks below test what was
    // actually created.
    LOGFONTA d = FontDescription(first);
    EXPECT_STREQ(d.lfFaceName, "MG Test Fixed");
    EXPECT_EQ(d.lfHeight, -20);
    EXPECT_EQ(d.lfWeight, FW_BOLD);
    EXPECT_EQ(d.lfItalic, 0);
    EXPECT_EQ(d.lfUnderline, 1);
    EXPECT_EQ(d.lfCharSet, SYMBOL_CHARSET);
    // Only the low two bits of lfPitchAndFamily hold the pitch; the family bits are masked off.
    EXPECT_EQ(d.lfPitchAndFamily & 3, FIXED_PITCH);
    // The colour is not part of the font object.
    font.SetColor(clRed);
    // A colour change keeps the cached handle, whereas the height change below must produce a font
    // with the new height.
    EXPECT_EQ(font.Handle(), first);
    font.SetHeight(-30);
    EXPECT_EQ(FontDescription(font.Handle()).lfHeight, -30);
}

TEST(TFont, AdoptsAnOutsideHandleWithItsDescription)
{
    // The outside font has height -17, bold weight, italic and strike-out on and underline off,
    // which the checks below expect TFont to read back as its properties.
    HFONT outside = CreateFontA(-17, 0, 0, 0, FW_BOLD, 1, 0, 1, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Arial");
    TFont font;
    TChangeCounter counter;
    font.OnChange = MakeEvent<&TChangeCounter::Changed>(&counter);
    font.SetHandle(outside);
    // Adopting a handle counts as a single change, however many properties it updates.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(font.Handle(), outside);
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_EQ(font.Height(), -17);
    EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsItalic, fsStrikeOut}));
    EXPECT_EQ(font.Charset(), ANSI_CHARSET);
    EXPECT_EQ(font.Pitch(), fpVariable);
}

TEST(TPen, HandleIsACosmeticPenOfTheProperties)
{
    TPen pen;
    EXPECT_EQ(pen.Color(), clBlack);
    EXPECT_EQ(pen.Width(), 1);
    EXPECT_EQ(pen.Style(), psSolid);
    EXPECT_EQ(pen.Mode(), pmCopy);
    pen.SetColor(clBlue);
    pen.SetStyle(psDot);
    LOGPEN logPen;
    // GetObject must fill the whole LOGPEN, which shows the handle is a plain pen and not an
    // extended one.
    ASSERT_EQ(GetObject(pen.Handle(), sizeof logPen, &logPen), static_cast<int>(sizeof logPen));
    EXPECT_EQ(logPen.lopnStyle, PS_DOT);
    EXPECT_EQ(logPen.lopnWidth.x, 1);
    EXPECT_EQ(logPen.lopnColor, RGB(0, 0, 255));
    // System colours are resolved for the pen.
    pen.SetColor(clBtnShadow);
    ASSERT_EQ(GetObject(pen.Handle(), sizeof logPen, &logPen), static_cast<int>(sizeof logPen));
    // A system colour such as clBtnShadow is converted through GetSysColor before the pen is
    // created.
    EXPECT_EQ(logPen.lopnColor, GetSysColor(COLOR_BTNSHADOW));
}

TEST(TPen, AnAdoptedHandleSurvivesAModeChange)
{
    // The chart's small-dots pen: an outside handle, then the mode is set.
    const LOGBRUSH brush{BS_SOLID, RGB(255, 0, 0), 0};
    // A user style of 0 on and 4 off gives sparse dots; such a pattern needs ExtCreatePen, which
    // yields an OBJ_EXTPEN object.
    const DWORD entries[2] = {0, 4};
    HPEN dots = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &brush, 2, entries);
    TPen pen;
    TChangeCounter counter;
    pen.OnChange = MakeEvent<&TChangeCounter::Changed>(&counter);
    pen.SetHandle(dots);
    // The mode is not stored in the pen object, so changing it must keep the adopted handle.
    pen.SetMode(pmXor);
    EXPECT_EQ(pen.Handle(), dots);
    EXPECT_EQ(GetObjectType(pen.Handle()), OBJ_EXTPEN);
    EXPECT_EQ(pen.Color(), static_cast<TColor>(RGB(255, 0, 0)));
    // Both SetHandle and SetMode notify, giving two changes.
    EXPECT_EQ(counter.count, 2);
    // A change of what the handle is made of makes a new, plain pen.
    pen.SetWidth(3);
    EXPECT_EQ(GetObjectType(pen.Handle()), OBJ_PEN);
}

TEST(PenModes, MapToTheBinaryRasterOperations)
{
    // Each of the sixteen modes maps to a distinct raw raster-operation code from 1 to 16.
    const std::pair<TPenMode, int> table[] = {
        {pmBlack, 1},        {pmWhite, 16},     {pmNop, 11},         {pmNot, 6},        {pmCopy, 13},  {pmNotCopy, 4},
        {pmMergePenNot, 14}, {pmMaskPenNot, 5}, {pmMergeNotPen, 12}, {pmMaskNotPen, 3}, {pmMerge, 15}, {pmNotMerge, 2},
        {pmMask, 9},         {pmNotMask, 8},    {pmXor, 7},          {pmNotXor, 10},
    };
    for (const auto& [mode, rop2] : table) {
        // The enum's name from the type info labels a failing row.
        SCOPED_TRACE(GetEnumName(EnumTypeInfo(mode), mode));
        EXPECT_EQ(PenModeToRop2(mode), rop2);
    }
}

TEST(TBrush, SettingAColourMakesAClearBrushSolid)
{
    TBrush brush;
    brush.SetStyle(bsClear);
    TChangeCounter counter;
    brush.OnChange = MakeEvent<&TChangeCounter::Changed>(&counter);
    // Giving a clear brush a colour is expected to switch it to solid, and the style and colour
    // change together count as one notification.
    brush.SetColor(clWhite);
    EXPECT_EQ(brush.Style(), bsSolid);
    EXPECT_EQ(counter.count, 1);
    // The same colour again is not a change, so the counter stays at one.
    brush.SetColor(clWhite);
    EXPECT_EQ(counter.count, 1);
}

TEST(TBrush, HandleFollowsTheStyle)
{
    struct Case {
        TBrushStyle style;
        UINT gdiStyle;
        std::uintptr_t hatch;
    };
    const Case cases[] = {
        {bsSolid, BS_SOLID, 0},
        {bsClear, BS_HOLLOW, 0},
        {bsHorizontal, BS_HATCHED, HS_HORIZONTAL},
        {bsVertical, BS_HATCHED, HS_VERTICAL},
        {bsFDiagonal, BS_HATCHED, HS_FDIAGONAL},
        {bsBDiagonal, BS_HATCHED, HS_BDIAGONAL},
        {bsCross, BS_HATCHED, HS_CROSS},
        {bsDiagCross, BS_HATCHED, HS_DIAGCROSS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetEnumName(EnumTypeInfo(c.style), c.style));
        TBrush brush;
        brush.SetColor(clRed);
        brush.SetStyle(c.style);
        LOGBRUSH logBrush;
        ASSERT_EQ(GetObject(brush.Handle(), sizeof logBrush, &logBrush), static_cast<int>(sizeof logBrush));
        EXPECT_EQ(logBrush.lbStyle, c.gdiStyle);
        // A hollow brush's colour is not checked, and the hatch index is only checked for hatched
        // styles.
        if (c.gdiStyle != BS_HOLLOW) {
            EXPECT_EQ(logBrush.lbColor, RGB(255, 0, 0));
        }
        if (c.gdiStyle == BS_HATCHED) {
            EXPECT_EQ(logBrush.lbHatch, c.hatch);
        }
        // Reading the adopted handle back gives the same style.
        TBrush adopted;
        LOGBRUSH copy = logBrush;
        adopted.SetHandle(CreateBrushIndirect(&copy));
        EXPECT_EQ(adopted.Style(), c.style);
    }
}

TEST(GraphicsObjects, PublishedPropertiesReadAndWriteByName)
{
    TFont font;
    SetStrProp(&font, "Name", "Courier New");
    SetSetProp(&font, "Style", "[fsBold,fsStrikeOut]");
    SetOrdProp(&font, "Color", clRed);
    EXPECT_EQ(font.Name(), "Courier New");
    EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsStrikeOut}));
    EXPECT_EQ(GetSetProp(&font, "Style"), "[fsBold,fsStrikeOut]");
    const TPropInfo* charset = GetPropInfo(&font, "Charset");
    ASSERT_NE(charset, nullptr);
    std::int32_t value = 0;
    // The Charset property's type is expected to translate charset identifiers, so RUSSIAN_CHARSET
    // gives 204.
    ASSERT_TRUE(charset->PropType->IdentToInt("RUSSIAN_CHARSET", value));
    EXPECT_EQ(value, 204);
    AnsiString ident;
    ASSERT_TRUE(CharsetToIdent(DEFAULT_CHARSET, ident));
    EXPECT_EQ(ident, "DEFAULT_CHARSET");
    // Size is expected not to be stored.
    EXPECT_FALSE(IsStoredProp(&font, *GetPropInfo(&font, "Size")));

    TPen pen;
    SetEnumProp(&pen, "Mode", "pmNotXor");
    SetEnumProp(&pen, "Style", "psDashDot");
    EXPECT_EQ(pen.Mode(), pmNotXor);
    EXPECT_EQ(pen.Style(), psDashDot);
    // Width is expected to still hold its default, since only Mode and Style were changed.
    EXPECT_TRUE(IsDefaultPropValue(&pen, *GetPropInfo(&pen, "Width")));

    TBrush brush;
    SetEnumProp(&brush, "Style", "bsDiagCross");
    EXPECT_EQ(brush.Style(), bsDiagCross);
    EXPECT_TRUE(IsDefaultPropValue(&brush, *GetPropInfo(&brush, "Color")));
    // Brush Color is expected to keep its default, while the bsDiagCross style is expected to
    // differ from the default.
    EXPECT_FALSE(IsDefaultPropValue(&brush, *GetPropInfo(&brush, "Style")));
}
