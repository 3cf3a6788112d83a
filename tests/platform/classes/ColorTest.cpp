// Colour and cursor identifiers.
#include "platform/classes/Color.h"
#include "platform/classes/Cursor.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

// Each identifier must map to its value and back to the same identifier.
TEST(TColor, IdentifiersConvertBothWays)
{
    struct Case {
        const char* ident;
        std::uint32_t value;
    };
    // System colours are 0x80000000 plus an index. clNone and clDefault are the other non-RGB
    // values.
    const Case cases[] = {
        {"clBlack", 0x000000},      {"clWhite", 0xFFFFFF},       {"clRed", 0x0000FF},      {"clGreen", 0x008000},
        {"clBlue", 0xFF0000},       {"clSilver", 0xC0C0C0},      {"clFuchsia", 0xFF00FF},  {"clSkyBlue", 0xF0CAA6},
        {"clMedGray", 0xA4A0A0},    {"clBtnFace", 0x8000000F},   {"clInfoBk", 0x80000018}, {"clWindow", 0x80000005},
        {"clMenuText", 0x80000007}, {"clHighlight", 0x8000000D}, {"clNone", 0x1FFFFFFF},   {"clDefault", 0x20000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ident);
        std::int32_t value = 0;
        ASSERT_TRUE(IdentToColor(c.ident, value));
        EXPECT_EQ(static_cast<std::uint32_t>(value), c.value);
        AnsiString ident;
        ASSERT_TRUE(ColorToIdent(static_cast<std::int32_t>(c.value), ident));
        EXPECT_EQ(ident, c.ident);
    }
    std::int32_t value = 0;
    // The lookup ignores case, and CLLTGRAY gives the same value as clSilver. The reverse
    // direction returns clSilver, as the table above shows.
    EXPECT_TRUE(IdentToColor("CLLTGRAY", value));
    EXPECT_EQ(value, clSilver);
    // An unknown name returns false rather than throwing.
    EXPECT_FALSE(IdentToColor("clPlaid", value));
}

TEST(TColor, TextFormsAcceptNamesDecimalAndHex)
{
    EXPECT_EQ(StringToColor("clBtnFace"), clBtnFace);
    // Plain digits are decimal: 15329769 is 0xE9E9E9. A leading $ marks hex.
    EXPECT_EQ(StringToColor("15329769"), 0xE9E9E9);
    EXPECT_EQ(StringToColor("$00A4A0A1"), 0xA4A0A1);
    // A value with no name is written as $ and eight hex digits.
    EXPECT_EQ(ColorToString(0xD1D1D1), "$00D1D1D1");
    EXPECT_EQ(ColorToString(clRed), "clRed");
    try {
        (void)StringToColor("reddish");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        // Text that is neither a name nor a number throws EConvertError with this exact message.
        EXPECT_EQ(e.Message(), "'reddish' is not a valid integer value");
    }
}

// Cursor constants are negative. A number with no name passes through in both directions as plain
// decimal, as 2020 shows.
TEST(TCursor, IdentifiersUseThePlatformNumbers)
{
    EXPECT_EQ(crHandPoint, -21);
    EXPECT_EQ(StringToCursor("crHandPoint"), -21);
    EXPECT_EQ(StringToCursor("crSizeAll"), -22);
    EXPECT_EQ(StringToCursor("crNoDrop"), -13);
    EXPECT_EQ(StringToCursor("2020"), 2020);
    EXPECT_EQ(CursorToString(crCross), "crCross");
    EXPECT_EQ(CursorToString(-22), "crSizeAll");
    EXPECT_EQ(CursorToString(2020), "2020");
}
