// The driver classes without a server: names, literals, the type mapping
// and the cutting of statement texts at their markers.
#include "data/mysql/MyClasses.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Builds a one-parameter descriptor of the given type and value and appends its SQL literal with
// AppendParamLiteral. This lets a test check the literal for a single type without a command or a
// connection. The link's character set is latin1, or utf8 when asked for.
AnsiString Literal(uint16_t type, const Variant& value, bool utf8 = false)
{
    TParamDesc param;
    param.SetDataType(type);
    param.SetValue(value);
    AnsiString out;
    // The second rule field is the switch named noBackslash in the cases below. False keeps
    // backslash escapes, so an apostrophe comes out as \' rather than doubled.
    AppendParamLiteral(out, param, TMyLiteralRules{utf8 ? "utf8" : "latin1", false});
    return out;
}

}  // namespace

// Quoting is decided per dot-separated part, so "db.my table" quotes only the table. Force quotes
// even a plain name, and $, # and @ count as plain. A byte above 127 forces quoting. A name
// already wrapped as one valid quoted name stays as it is. Any other text with backticks is
// wrapped whole with each inner backtick doubled, as "`a` ; `b`" shows.
TEST(MyClassesNames, BracketIfNeedQuotesOnlyWhatNeedsIt)
{
    const struct {
        const char* name;
        bool force;
        const char* expected;
    } cases[] = {
        {"plain_name", false, "plain_name"},
        {"with blank", false, "`with blank`"},
        {"db.tbl", false, "db.tbl"},
        {"db.my table", false, "db.`my table`"},
        {"order", true, "`order`"},
        {"`already quoted`", false, "`already quoted`"},
        {"$x#y@z", false, "$x#y@z"},
        {"caf\xE9", false, "`caf\xE9`"},
        {"t`x", false, "`t``x`"},
        {"`a` ; `b`", false, "```a`` ; ``b```"},
        {"`a``b`", false, "`a``b`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BracketIfNeed(c.name, c.force), c.expected);
    }
}

// Backticks are dropped from a part only where that part would not need them again. The two-output
// overload splits the name into database and table and keeps the needed quotes on each.
TEST(MyClassesNames, UnbracketIfPossibleKeepsNeededQuotes)
{
    EXPECT_EQ(UnbracketIfPossible("`abc`"), "abc");
    EXPECT_EQ(UnbracketIfPossible("`a b`"), "`a b`");
    EXPECT_EQ(UnbracketIfPossible("`db`.`t`"), "db.t");
    AnsiString database;
    AnsiString table;
    UnbracketIfPossible("`my db`.`tbl`", database, table);
    EXPECT_EQ(database, "`my db`");
    EXPECT_EQ(table, "tbl");
    // The database still holds "`my db`" from the call above, so the empty result shows that a
    // name without a dot clears it.
    EXPECT_EQ(UnbracketIfPossible("tbl", database), "tbl");
    EXPECT_EQ(database, "");
}

// The database is left out when it is empty or equal to the default (third argument). Otherwise it
// is joined with a dot, and the table is quoted only if it needs it.
TEST(MyClassesNames, GenerateTableNameDropsTheDefaultDatabase)
{
    EXPECT_EQ(GenerateTableName("shop", "orders", "shop"), "orders");
    EXPECT_EQ(GenerateTableName("other", "orders", "shop"), "other.orders");
    EXPECT_EQ(GenerateTableName("", "my table", "shop"), "`my table`");
    // Database names compare case-sensitively.
    EXPECT_EQ(GenerateTableName("Shop", "t", "shop"), "Shop.t");
}

// Without rules, apostrophe, newline, NUL, CR, the 0x1A byte, double quote and backslash each get
// a backslash escape. The string_view with explicit length 7 keeps the embedded NUL. An untyped
// (dcUnknown) value is still quoted as a string.
TEST(MyClassesLiterals, StringsAreEscapedAndQuoted)
{
    EXPECT_EQ(EscapeAndQuoteStr("O'Neil\nx"), "'O\\'Neil\\nx'");
    EXPECT_EQ(EscapeAndQuoteStr(std::string_view("a\0b\r\x1A\"\\", 7)), "'a\\0b\\r\\Z\\\"\\\\'");
    EXPECT_EQ(Literal(dcString, Variant(AnsiString("it's"))), "'it\\'s'");
    EXPECT_EQ(Literal(dcUnknown, Variant(AnsiString("x"))), "'x'");
}

// In a multibyte set, a lead byte followed by a byte that cannot follow it is escaped too. The
// backslash put before the next quote then cannot pair with that lead byte as one character and
// leave the quote bare. A lead byte with a valid second byte, even a backslash, passes whole. Set
// names match in any case ("GBK"). With noBackslash only the apostrophe is changed, by doubling,
// and backslash, double quote, newline and NUL go through raw.
TEST(MyClassesLiterals, EscapingReadsTheTextInTheLinksCharacterSet)
{
    const struct {
        const char* charset;
        bool noBackslash;
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        // Single-byte sets: every byte on its own.
        {"latin1", false, "\xbf'", "'\xbf\\''"},
        {"utf8", false, "\xc3\xa9'", "'\xc3\xa9\\''"},
        // A lead byte with a second byte that is no second byte: the lead
        // byte is escaped too, and the quote still is.
        {"gbk", false, "\xbf'), (666, 0x41) -- ", "'\\\xbf\\'), (666, 0x41) -- '"},
        {"GBK", false, "\xbf'", "'\\\xbf\\''"},
        {"sjis", false, "\x81'", "'\\\x81\\''"},
        {"cp932", false, "\xe0\"", "'\\\xe0\\\"'"},
        {"big5", false, "\xa4'", "'\\\xa4\\''"},
        {"gb18030", false, "\x81'", "'\\\x81\\''"},
        // A whole character whose second byte is a backslash goes as it is.
        {"gbk", false, "\xbf\\'", "'\xbf\\\\''"},
        {"sjis", false, "\x95\\x", "'\x95\\x'"},
        {"big5", false, "\xa5\\", "'\xa5\\'"},
        {"gb18030", false, "\x81\x30\x81\x30'", "'\x81\x30\x81\x30\\''"},
        // A lead byte at the very end.
        {"gbk", false, "a\xbf", "'a\\\xbf'"},
        // Backslash escapes nothing: only the apostrophe, doubled.
        {"latin1", true, "'), (667, 0x41) -- ", "'''), (667, 0x41) -- '"},
        {"latin1", true, std::string_view("a\\\"\n\0", 5), std::string_view("'a\\\"\n\0'", 7)},
        {"gbk", true, "\xbf'", "'\xbf'''"},
        {"gbk", true, "\xbf\\'", "'\xbf\\'''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " " + std::string(c.text));
        EXPECT_EQ(EscapeAndQuoteStr(c.text, TMyLiteralRules{c.charset, c.noBackslash}), AnsiString(c.expected));
    }
}

// Wide text is turned into the link's character set before escaping. The same é becomes one byte
// under latin1 and two under utf8. External strings and GUIDs are quoted like strings, so "1 OR
// 1=1" stays inside quotes.
TEST(MyClassesLiterals, WideAndExternalStringsAreQuotedInTheLinksCharacterSet)
{
    const Variant wide(WideString(u"\u00e9'"));
    EXPECT_EQ(Literal(dcWideString, wide), "'\xE9\\''");
    EXPECT_EQ(Literal(dcExtWideString, wide, true), "'\xC3\xA9\\''");
    EXPECT_EQ(Literal(dcExtString, Variant(AnsiString("1 OR 1=1"))), "'1 OR 1=1'");
    EXPECT_EQ(Literal(dcGuid, Variant(AnsiString("{x}'"))), "'{x}\\''");
}

// Numbers go unquoted and the full INT64_MIN digits survive. Floats print the shortest text that
// reads back the same double, so 0.1+0.2 needs 17 digits. Booleans become 1 and 0, and dates are
// quoted year-month-day. Times are day fractions printed as unpadded hours:minutes:seconds with
// hours past 24: 1.5/24 is '1:30:0', -0.25 is '-6:0:0' and 1.25 is '30:0:0'. Currency raw
// -12345678 is in ten-thousandths, so -1234.5678. A null of any type is NULL.
TEST(MyClassesLiterals, NumbersDatesAndTimes)
{
    EXPECT_EQ(Literal(dcInt32, Variant(-17)), "-17");
    EXPECT_EQ(Literal(dcInt64, Variant(static_cast<long long>(INT64_MIN))), "-9223372036854775808");
    EXPECT_EQ(Literal(dcBoolean, Variant(true)), "1");
    EXPECT_EQ(Literal(dcBoolean, Variant(false)), "0");
    EXPECT_EQ(Literal(dcFloat, Variant(0.1 + 0.2)), "0.30000000000000004");
    EXPECT_EQ(Literal(dcFloat, Variant(-2.5)), "-2.5");
    EXPECT_EQ(Literal(dcDate, Variant::FromDate(EncodeDate(2011, 3, 4))), "'2011-03-04'");
    EXPECT_EQ(Literal(dcDateTime, Variant::FromDate(EncodeDateTime(1999, 12, 31, 23, 59, 58, 0))),
              "'1999-12-31 23:59:58'");
    EXPECT_EQ(Literal(dcTime, Variant::FromDate(1.5 / 24)), "'1:30:0'");
    EXPECT_EQ(Literal(dcTime, Variant::FromDate(-0.25)), "'-6:0:0'");
    EXPECT_EQ(Literal(dcTime, Variant::FromDate(1.25)), "'30:0:0'");
    EXPECT_EQ(Literal(dcCurrency, Variant(Currency::FromRaw(-12345678))), "-1234.5678");
    EXPECT_EQ(Literal(dcInt32, Variant::Null()), "NULL");
}

TEST(MyClassesLiterals, FloatsUseAPointWhateverTheLocale)
{
    // The format settings are global, so they are saved and put back before the assertion runs. A
    // failed check therefore leaves later tests with the usual separator.
    const TFormatSettings saved = FormatSettings();
    FormatSettings().DecimalSeparator = ',';
    const AnsiString text = Literal(dcFloat, Variant(1.25));
    FormatSettings() = saved;
    EXPECT_EQ(text, "1.25");
}

TEST(MyClassesLiterals, AnIntegerParameterHoldingTextIsRefused)
{
    // The text cannot be turned into an integer, so EConvertError is raised instead of the text
    // reaching the statement.
    EXPECT_THROW(Literal(dcInt32, Variant(AnsiString("1; DROP TABLE t"))), EConvertError);
}

TEST(MyClassesLiterals, BlobsAndByteArraysAreEscaped)
{
    // Bytes escape like string characters: 0 becomes \0 and the apostrophe \'. Byte 200 passes
    // raw.
    EXPECT_EQ(Literal(dcBytes, Variant::FromBytes({0, '\'', 200})), AnsiString("'\\0\\'\xC8'"));
    // The test creates the blob with new and gives it up with Release once the literal is built.
    auto* blob = new TBlob;
    blob->SetAsString(AnsiString("a\nb"));
    EXPECT_EQ(Literal(dcBlob, Variant::FromObject(blob)), "'a\\nb'");
    blob->Release();
}

// Markers inside single, double or backtick quotes, block comments and -- line comments are left
// alone. The two bare markers take the parameters in order, skipping the pdResult one, so x gets
// 'x' and y gets 5.
TEST(TMySQLCommand, OnlyBareMarkersAreReplaced)
{
    TMySQLCommand command;
    command.SetSQL("SELECT '?', `a?b`, \"?\" /* ? */ FROM t WHERE x = ? -- ?\n AND y = ?");
    TParamDesc* a = command.AddParam();
    a->SetDataType(dcString);
    a->SetValue(Variant(AnsiString("x")));
    TParamDesc* result = command.AddParam();
    result->SetParamType(pdResult);
    TParamDesc* b = command.AddParam();
    b->SetDataType(dcInt32);
    b->SetValue(Variant(5));
    EXPECT_EQ(command.BuildText(), "SELECT '?', `a?b`, \"?\" /* ? */ FROM t WHERE x = 'x' -- ?\n AND y = 5");
    // The text is cut once; new values need no new cut.
    b->SetValue(Variant(6));
    // The text is cut once and cached, and the literals are rebuilt from the current values, so 6
    // appears.
    EXPECT_EQ(command.BuildText(), "SELECT '?', `a?b`, \"?\" /* ? */ FROM t WHERE x = 'x' -- ?\n AND y = 6");
}

TEST(TMySQLCommand, MoreMarkersThanParametersIsAListError)
{
    TMySQLCommand command;
    command.SetSQL("SELECT ?, ?");
    command.AddParam()->SetValue(Variant(1));
    // Two markers but one parameter: the second lookup raises EListError instead of writing
    // anything.
    EXPECT_THROW((void)command.BuildText(), EListError);
}

TEST(TMySQLCommand, PropertiesOfTheCommand)
{
    TMySQLCommand command;
    // SetProp returns true for a property it knows. On a command never run, the affected-row count
    // reads 0 and the cursor is inactive.
    EXPECT_TRUE(command.SetProp(prCommandTimeout, Variant(30)));
    EXPECT_EQ(command.CommandTimeout, 30);
    EXPECT_TRUE(command.SetProp(prParamCheck, Variant(true)));
    Variant value;
    command.GetProp(prRowsAffected, value);
    EXPECT_EQ(value.AsInteger(), 0);
    EXPECT_EQ(command.GetCursorState(), csInactive);
}

// TINYINT(1) maps to boolean only when enableBoolean is set. DECIMAL follows the numeric option:
// float, currency or FmtBCD. BLOB and TEXT share a type code and are told apart by isBinary. Among
// these cases only CHAR reports a fixed width.
TEST(MyClassesTypes, ColumnTypesMapOntoEngineTypes)
{
    const struct {
        const char* name;
        uint8_t mysqlType;
        uint32_t length;
        bool isBinary;
        bool isUnsigned;
        bool enableBoolean;
        TDANumericType numeric;
        uint16_t expected;
        bool fixed;
    } cases[] = {
        {"TINYINT(1) boolean", 1, 1, false, false, true, ntFloat, dcBoolean, false},
        {"TINYINT(1) no boolean", 1, 1, false, false, false, ntFloat, dcInt8, false},
        {"TINYINT UNSIGNED", 1, 3, false, true, true, ntFloat, dcUInt16, false},
        {"SMALLINT UNSIGNED", 2, 5, false, true, true, ntFloat, dcUInt16, false},
        {"INT UNSIGNED", 3, 10, false, true, true, ntFloat, dcUInt32, false},
        {"BIGINT", 8, 20, false, false, true, ntFloat, dcInt64, false},
        {"YEAR", 13, 4, false, true, true, ntFloat, dcUInt16, false},
        {"BIT", 16, 1, false, true, true, ntFloat, dcBoolean, false},
        {"DECIMAL float", 246, 10, false, false, true, ntFloat, dcFloat, false},
        {"DECIMAL bcd", 246, 10, false, false, true, ntBCD, dcCurrency, false},
        {"DECIMAL fmtbcd", 0, 10, false, false, true, ntFmtBCD, dcFmtBCD, false},
        {"TIMESTAMP", 7, 19, false, false, true, ntFloat, dcDateTime, false},
        {"TIME", 11, 10, false, false, true, ntFloat, dcTime, false},
        {"BLOB", 252, 65535, true, false, true, ntFloat, dcBlob, false},
        {"TEXT", 252, 65535, false, false, true, ntFloat, dcMemo, false},
        {"CHAR", 254, 10, false, false, true, ntFloat, dcString, true},
        {"ENUM", 247, 1, false, false, true, ntFloat, dcString, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t type = dcUnknown;
        bool fixed = false;
        ASSERT_TRUE(ConvertMySQLTypeToInternalFormat(c.mysqlType, c.length, c.isBinary, c.isUnsigned, c.enableBoolean,
                                                     c.numeric, type, fixed));
        EXPECT_EQ(type, c.expected);
        EXPECT_EQ(fixed, c.fixed);
    }
    uint16_t type = dcUnknown;
    bool fixed = false;
    // A type code with no mapping makes the function return false instead of raising.
    EXPECT_FALSE(ConvertMySQLTypeToInternalFormat(255, 0, false, false, true, ntFloat, type, fixed));
}

TEST(TMySQLRecordset, PrepareIsRefused)
{
    TMySQLRecordset recordSet;
    try {
        // Prepare raises EDatabaseError, whose exact message is checked.
        recordSet.Prepare();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Prepare/UnPrepare is not supported by Kelvark");
    }
}

TEST(TMySQLConnection, DefaultsAndProperties)
{
    // A new connection is closed, compares names case-insensitively, waits 15 seconds to connect
    // and reports a fixed client version. The port set through SetProp reads back through GetProp.
    TMySQLConnection connection;
    EXPECT_FALSE(connection.GetConnected());
    EXPECT_FALSE(connection.IsCaseSensitive());
    EXPECT_EQ(connection.ConnectionTimeout(), 15);
    EXPECT_FALSE(connection.GetIsClient41());
    EXPECT_EQ(connection.GetClientVer(), "4.1.3 Direct");
    connection.SetProp(prPort, Variant(3307));
    Variant port;
    connection.GetProp(prPort, port);
    EXPECT_EQ(port.AsInteger(), 3307);
    // Storing a database while closed sends nothing.
    connection.SetDatabase("somewhere");
    EXPECT_EQ(connection.Database(), "somewhere");
}
