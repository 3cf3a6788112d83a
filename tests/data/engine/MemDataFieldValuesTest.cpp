// TData: reading and writing the values of record buffers.
#include "tests/data/engine/EngineTestSupport.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One record buffer of a record set with the given fields, its complex
// fields made.
class Record {
public:
    // Builds the record in the order the engine needs: start the data, allocate a buffer,
    // initialise it, then create its complex fields. The destructor frees the complex fields
    // before the buffer, which reverses that order.
    explicit Record(std::vector<FieldSpec> fields) : data(std::move(fields))
    {
        data.Start();
        buffer = data.AllocRecBuf();
        data.InitRecord(buffer);
        data.CreateComplexFields(buffer, true);
    }
    ~Record()
    {
        data.FreeComplexFields(buffer, true);
        data.FreeRecBuf(buffer);
    }
    // Copying is refused because both copies would free the same buffer and complex fields in
    // their destructors.
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // Takes a 1-based field number, as the TData calls do, and returns a pointer to that field's
    // bytes at its offset in the buffer. Field 1 maps to Fields()[0].
    uint8_t* at(int fieldNo) { return static_cast<uint8_t*>(buffer) + data.Fields()[fieldNo - 1]->Offset; }

    // The record set whose layout the buffer follows. Tests call its methods with buffer directly.
    TTestData data;
    void* buffer;
};

// Builds a packed decimal from text, so that expected values read as literals.
TBcd Bcd(const char* text)
{
    return StrToBcd(text);
}

}  // namespace

// --- Variants ------------------------------------------------------------------------

TEST(TData, VariantsRoundTripThroughEveryStorableType)
{
    // Each case writes in and expects out to come back with variant type kind. in and out differ
    // where the field rounds, cuts or converts the value.
    struct Case {
        const char* name;
        FieldSpec field;
        Variant in;
        uint16_t kind;
        Variant out;
    };
    const std::vector<uint8_t> three = {1, 2, 3};
    // Worked values: scale 2 turns 1.125 into 1.13, and scale 1 turns the text "2.25" into 2.3 and
    // 0.25 into 0.3. A double 1.5 becomes a currency of raw 15000. A 6-byte wide string keeps only
    // "wi" of "wide", and a string of size 4 keeps "abc" of "abcdef".
    const Case cases[] = {
        {"string", {"f", dcString, 10, 9}, Variant("hello"), varString, Variant("hello")},
        {"int8 in one byte", {"f", dcInt8, 1}, Variant(-5), varShortInt, Variant(int8_t{-5})},
        {"int8 in two bytes", {"f", dcInt8, 2}, Variant(100), varShortInt, Variant(int8_t{100})},
        {"int16", {"f", dcInt16, 2}, Variant(int16_t{-300}), varSmallint, Variant(int16_t{-300})},
        {"int32", {"f", dcInt32, 4}, Variant(123456), varInteger, Variant(123456)},
        {"float rounded to its scale", {"f", dcFloat, 8, 10, 2}, Variant(1.125), varDouble, Variant(1.13)},
        {"float of an integer kept", {"f", dcFloat, 8, 10, 2}, Variant(7), varDouble, Variant(7.0)},
        {"float from text", {"f", dcFloat, 8, 10, 1}, Variant("2.25"), varDouble, Variant(2.3)},
        {"date", {"f", dcDate, 8}, Variant::FromDate(45000.0), varDate, Variant::FromDate(45000.0)},
        {"time", {"f", dcTime, 8}, Variant::FromDate(0.25), varDate, Variant::FromDate(0.25)},
        {"date and time", {"f", dcDateTime, 8}, Variant::FromDate(45000.75), varDate, Variant::FromDate(45000.75)},
        {"word", {"f", dcUInt16, 2}, Variant(uint16_t{65000}), varWord, Variant(uint16_t{65000})},
        {"boolean", {"f", dcBoolean, 2}, Variant(true), varBoolean, Variant(true)},
        {"int64",
         {"f", dcInt64, 8},
         Variant(static_cast<long long>(1) << 40),
         varInt64,
         Variant(static_cast<long long>(1) << 40)},
        {"double rounded to its scale", {"f", dcDouble, 8, 10, 1}, Variant(0.25), varDouble, Variant(0.3)},
        {"memo", {"f", dcMemo, 4}, Variant("memo text"), varString, Variant("memo text")},
        {"variant", {"f", dcVariant, 4}, Variant(2.5), varDouble, Variant(2.5)},
        {"heap string", {"f", dcExtString, 4}, Variant("on the heap"), varString, Variant("on the heap")},
        {"bytes", {"f", dcBytes, 3, 3}, Variant::FromBytes(three), varArray | varByte, Variant::FromBytes(three)},
        {"var bytes",
         {"f", dcVarBytes, 7, 5},
         Variant::FromBytes({9, 8}),
         varArray | varByte,
         Variant::FromBytes({9, 8})},
        {"heap bytes",
         {"f", dcExtVarBytes, 4},
         Variant::FromBytes({1, 2, 3, 4}),
         varArray | varByte,
         Variant::FromBytes({1, 2, 3, 4})},
        {"long word", {"f", dcUInt32, 4}, Variant(uint32_t{4000000000u}), varLongWord, Variant(uint32_t{4000000000u})},
        {"wide string", {"f", dcWideString, 10, 4}, Variant(u"wide"), varOleStr, Variant(u"wide")},
        {"wide string cut", {"f", dcWideString, 6, 4}, Variant(u"wide"), varOleStr, Variant(u"wi")},
        {"heap wide string", {"f", dcExtWideString, 4}, Variant(u"\u043A\u0430"), varOleStr, Variant(u"\u043A\u0430")},
        {"currency",
         {"f", dcCurrency, 8},
         Variant(Currency::FromDouble(12.3456)),
         varCurrency,
         Variant(Currency::FromDouble(12.3456))},
        {"currency from a double", {"f", dcCurrency, 8}, Variant(1.5), varCurrency, Variant(Currency::FromRaw(15000))},
        {"packed decimal", {"f", dcFmtBCD, 34}, Variant("123.45"), varFMTBcd, Variant(Bcd("123.45"))},
        {"guid",
         {"f", dcGuid, 39},
         Variant("{00000000-0000-0000-0000-000000000001}"),
         varString,
         Variant("{00000000-0000-0000-0000-000000000001}")},
        {"string cut to its room", {"f", dcString, 4, 3}, Variant("abcdef"), varString, Variant("abc")},
    };
    // Every case gets a fresh one-field record, so no case can see values left by another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r({c.field});
        r.data.PutFieldAsVariant(1, r.buffer, c.in);
        // A successful write must clear the null flag.
        EXPECT_FALSE(r.data.GetNull(1, r.buffer));
        const Variant out = r.data.GetFieldAsVariant(1, r.buffer);
        EXPECT_EQ(out.VarType(), c.kind);
        // Byte arrays are compared by their contents. Every other kind goes through VarEqual, and
        // both values are printed as strings on failure.
        if (c.kind == (varArray | varByte))
            EXPECT_EQ(out.Bytes(), c.out.Bytes());
        else
            EXPECT_TRUE(VarEqual(out, c.out)) << out.AsString() << " != " << c.out.AsString();
    }
}

TEST(TData, VariantsOfTheWrongKindAreRefused)
{
    // Each case pairs a field type with a variant kind it does not accept. The type codes with no
    // variant form at all are included, among them the bare codes 30 and 999.
    struct Case {
        const char* name;
        FieldSpec field;
        Variant in;
    };
    const Case cases[] = {
        {"double into int16", {"f", dcInt16, 2}, Variant(1.5)},
        {"int64 into int16", {"f", dcInt16, 2}, Variant(5LL)},
        {"string into word", {"f", dcUInt16, 2}, Variant("5")},
        {"int64 into int32", {"f", dcInt32, 4}, Variant(5LL)},
        {"boolean into int32", {"f", dcInt32, 4}, Variant(true)},
        {"date into float", {"f", dcFloat, 8}, Variant::FromDate(1.0)},
        {"boolean into double", {"f", dcDouble, 8}, Variant(false)},
        {"integer into boolean", {"f", dcBoolean, 2}, Variant(1)},
        {"integer into int64", {"f", dcInt64, 8}, Variant(1)},
        {"integer into long word", {"f", dcUInt32, 4}, Variant(1)},
        {"string into bytes", {"f", dcBytes, 3, 3}, Variant("abc")},
        {"short bytes into bytes", {"f", dcBytes, 3, 3}, Variant::FromBytes({1, 2})},
        {"long bytes into var bytes", {"f", dcVarBytes, 5, 3}, Variant::FromBytes({1, 2, 3, 4})},
        {"string into heap bytes", {"f", dcExtVarBytes, 4}, Variant("x")},
        {"unknown type", {"f", dcUnknown, 4}, Variant(1)},
        {"object", {"f", dcObject, 4}, Variant(1)},
        {"reference", {"f", dcReference, 4}, Variant(1)},
        {"array", {"f", dcArray, 4}, Variant(1)},
        {"table", {"f", dcTable, 4}, Variant(1)},
        {"type code 30", {"f", 30, 4}, Variant(1)},
        {"type code 999", {"f", 999, 4}, Variant(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r({c.field});
        // Each refused write must throw the engine's conversion error.
        ExpectError([&] { r.data.PutFieldAsVariant(1, r.buffer, c.in); }, "Cannot convert type.");
        // A refused write must leave the field null, so no part of the value is stored.
        EXPECT_TRUE(r.data.GetNull(1, r.buffer));
    }
}

TEST(TData, TypesWithoutAVariantFormAreRefusedOnRead)
{
    // Field types with no variant form, plus the bare codes 30 and 4000. A read of any of them
    // must fail rather than answer.
    const uint16_t refused[] = {dcUnknown, dcBlob, dcObject, dcReference, dcArray, dcTable, 30, 4000};
    for (uint16_t code : refused) {
        SCOPED_TRACE(code);
        Record r({{"f", code, 4}});
        *(static_cast<uint8_t*>(r.buffer) + r.data.DataSize()) = 0;  // not null
        // Because the byte just after the data area was cleared to mark the field not null, the
        // read has a value to convert and must throw on the type.
        ExpectError([&] { (void)r.data.GetFieldAsVariant(1, r.buffer); }, "Cannot convert type.");
    }
}

TEST(TData, NullAndEmptyValues)
{
    // An int32 field and a string field; only the int32 field is exercised.
    Record r({{"i", dcInt32, 4}, {"s", dcString, 5, 4}});
    // A freshly initialised field reads as a Null variant.
    EXPECT_TRUE(VarIsNull(r.data.GetFieldAsVariant(1, r.buffer)));
    r.data.PutFieldAsVariant(1, r.buffer, Variant(3));
    // Writing a Null variant makes the field null again.
    r.data.PutFieldAsVariant(1, r.buffer, Variant::Null());
    EXPECT_TRUE(r.data.GetNull(1, r.buffer));
    r.data.PutFieldAsVariant(1, r.buffer, Variant(3));
    // An empty, unassigned Variant has the same effect as Null.
    r.data.PutFieldAsVariant(1, r.buffer, Variant());
    EXPECT_TRUE(r.data.GetNull(1, r.buffer));
}

TEST(TData, StringsParseIntoNumberFields)
{
    Record r({{"i", dcInt32, 4}, {"d", dcDouble, 8}});
    // Text, 8-bit or UTF-16, is parsed into the integer field.
    r.data.PutFieldAsVariant(1, r.buffer, Variant("42"));
    EXPECT_EQ(r.data.GetFieldAsVariant(1, r.buffer).AsInteger(), 42);
    r.data.PutFieldAsVariant(1, r.buffer, Variant(u"-7"));
    EXPECT_EQ(r.data.GetFieldAsVariant(1, r.buffer).AsInteger(), -7);
    // 2.5 is stored as 2, its even neighbour, whereas the scaled float case above turns 1.125 into
    // 1.13.
    r.data.PutFieldAsVariant(1, r.buffer, Variant(2.5));  // halves to even
    EXPECT_EQ(r.data.GetFieldAsVariant(1, r.buffer).AsInteger(), 2);
    // Unparsable text fails with EConvertError, not with the engine's "Cannot convert type."
    // message.
    EXPECT_THROW(r.data.PutFieldAsVariant(1, r.buffer, Variant("4x")), EConvertError);
    r.data.PutFieldAsVariant(2, r.buffer, Variant("1.5"));
    EXPECT_EQ(r.data.GetFieldAsVariant(2, r.buffer).AsDouble(), 1.5);
}

// --- Raw values ---------------------------------------------------------------------------

TEST(TData, EmptyStringsMakeTheFieldNullUnlessAllowed)
{
    // All four string kinds: inline and heap, 8-bit and UTF-16.
    const uint16_t types[] = {dcString, dcExtString, dcWideString, dcExtWideString};
    for (uint16_t type : types) {
        for (bool allowed : {false, true}) {
            SCOPED_TRACE(std::to_string(type) + (allowed ? " allowed" : " not allowed"));
            Record r({{"f", type, 10, 4}});
            r.data.EnableEmptyStrings = allowed;
            // A single zero char16_t is an empty string whether it is read as 8-bit or UTF-16
            // text, so the same buffer serves every type.
            const char16_t empty[1] = {0};
            r.data.PutField(1, r.buffer, empty);
            // Empty text leaves the field null unless EnableEmptyStrings is set.
            EXPECT_EQ(r.data.GetNull(1, r.buffer), !allowed);
        }
    }
}

TEST(TData, GetFieldDeliversDatesInTheCallersForms)
{
    // Values are stored as variants, then read through GetField in the caller's raw forms.
    Record r({{"d", dcDate, 8}, {"t", dcTime, 8}, {"dt", dcDateTime, 8}});
    r.data.PutFieldAsVariant(1, r.buffer, Variant::FromDate(2.0));
    r.data.PutFieldAsVariant(2, r.buffer, Variant::FromDate(0.5));
    r.data.PutFieldAsVariant(3, r.buffer, Variant::FromDate(1.25));
    bool blank = true;
    int32_t day = 0;
    // A date is delivered as an int32 day number 693594 above the stored value, so 2.0 reads as
    // 693596.
    r.data.GetField(1, r.buffer, &day, 4, blank);
    EXPECT_FALSE(blank);
    EXPECT_EQ(day, 693596);
    int32_t msecs = 0;
    // A time is delivered as int32 milliseconds since midnight: half a day is 43200000.
    r.data.GetField(2, r.buffer, &msecs, 4, blank);
    EXPECT_EQ(msecs, 43200000);
    double stamp = 0;
    // A date-time is delivered as a double count of milliseconds. For 1.25 that is (1 + 693594)
    // days times 86400000, plus a quarter of 86400000, which is 21600000.
    r.data.GetField(3, r.buffer, &stamp, 8, blank);
    EXPECT_EQ(stamp, (693595.0 * 86400000.0) + 21600000.0);

    // And back: a day at midnight, a time on 30 December 1899.
    const int32_t newDay = 693594 + 10;
    // Writing takes the same forms back: day 693604 is stored as date 10.0.
    r.data.PutField(1, r.buffer, &newDay);
    EXPECT_EQ(r.data.GetFieldAsVariant(1, r.buffer).AsDate(), 10.0);
    // 21600000 ms is a quarter of 86400000, so the time reads back as 0.25.
    const int32_t quarter = 21600000;
    r.data.PutField(2, r.buffer, &quarter);
    EXPECT_EQ(r.data.GetFieldAsVariant(2, r.buffer).AsDate(), 0.25);
    // The milliseconds read above go back in and reproduce 1.25.
    r.data.PutField(3, r.buffer, &stamp);
    EXPECT_EQ(r.data.GetFieldAsVariant(3, r.buffer).AsDate(), 1.25);
}

TEST(TData, DateFormatsThroughTheBuffer)
{
    // One stored date-time is read back in each of the four formats.
    Record r({{"dt", dcDateTime, 8}});
    const double value = 36526.5;  // 1 January 2000, noon
    r.data.PutDateToBuf(r.buffer, 0, &value, dfDateTime);
    double asDouble = 0;
    // dfDateTime gives the stored value unchanged.
    r.data.GetDateFromBuf(r.buffer, 0, &asDouble, dfDateTime);
    EXPECT_EQ(asDouble, value);
    int32_t date = 0;
    // dfDate keeps only the day, as a day number: 36526 plus 693594.
    r.data.GetDateFromBuf(r.buffer, 0, &date, dfDate);
    EXPECT_EQ(date, 693594 + 36526);
    int32_t time = 0;
    // dfTime keeps only the time of day, and noon is 43200000 ms.
    r.data.GetDateFromBuf(r.buffer, 0, &time, dfTime);
    EXPECT_EQ(time, 43200000);
    double msecs = 0;
    // dfMSecs gives the whole value in milliseconds: the day plus 693594, times 86400000, plus the
    // noon milliseconds.
    r.data.GetDateFromBuf(r.buffer, 0, &msecs, dfMSecs);
    EXPECT_EQ(msecs, (693594.0 + 36526.0) * 86400000.0 + 43200000.0);
    const double nan = std::nan("");
    // A NaN stored as a date-time has no day number, so reading it as dfDate throws EConvertError.
    r.data.PutDateToBuf(r.buffer, 0, &nan, dfDateTime);
    EXPECT_THROW(r.data.GetDateFromBuf(r.buffer, 0, &date, dfDate), EConvertError);
}

// The record's milliseconds are read without the general conversion; they
// must equal DateTimeToMSecs bit for bit, halves of a millisecond, the last
// millisecond of a day, both ends of the range and values outside it
// included, in every rounding mode.
TEST(TData, MillisecondsOfAStoredDateTimeEqualTheGeneralConversion)
{
    Record r({{"dt", dcDateTime, 8}});
    // Writes one value, reads its milliseconds through the record, and compares them with
    // DateTimeToMSecs byte for byte. memcmp tells 0.0 from -0.0, where == would not.
    auto same = [&r](double value) {
        r.data.PutDateToBuf(r.buffer, 0, &value, dfDateTime);
        double viaRecord = 0;
        r.data.GetDateFromBuf(r.buffer, 0, &viaRecord, dfMSecs);
        const double expected = DateTimeToMSecs(value);
        return std::memcmp(&viaRecord, &expected, sizeof expected) == 0;
    };
    // Fixed values: zero of both signs, whole and half days, the range ends and their neighbours,
    // negative dates, and the doubles just below 1.0 and just below the upper end.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  0.5,
                                  36526.5,
                                  2958464.0,
                                  2958464.999999999,
                                  2958465.0,
                                  2958465.5,
                                  -0.5,
                                  -1.25,
                                  -693593.0,
                                  1e-12,
                                  0.999999999999,
                                  std::nextafter(2958465.0, 0.0),
                                  std::nextafter(1.0, 0.0)};
    // A grid of days crossed with milliseconds in each day, including the first and last
    // millisecond of the day and noon.
    for (int day : {0, 1, 40000, 1000000, 2958464}) {
        for (int ms : {0, 1, 499, 500, 43200000, 86399999}) {
            values.push_back(day + ms / 86400000.0);
            // A half millisecond either side of the tie.
            const double tie = day + (ms + 0.5) / 86400000.0;
            values.push_back(tie);
            values.push_back(std::nextafter(tie, 0.0));
            values.push_back(std::nextafter(tie, 1e9));
        }
    }
    // A fixed seed makes the xorshift stream, and so any failing value, the same on every run.
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        // The top 53 bits of a draw divided by 2 to the 53rd give a fraction in [0, 1). Scaling it
        // spreads the values over the whole day range below 2958466.
        const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;
        values.push_back(unit * 2958466.0);
        // A whole day below 2958466 plus a multiple of half a millisecond, since 172800000 is
        // twice 86400000. About half of these land exactly on ties.
        values.push_back(static_cast<double>(next() % 2958466) + (next() % 172800000) / 172800000.0);
    }
    // The rounding mode is process-wide floating-point state, so it is saved here and restored
    // after the loop for the tests that follow.
    const int saved = std::fegetround();
    // Both paths must agree under every rounding direction, not only round-to-nearest.
    for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (double value : values) {
            if (!same(value)) {
                ADD_FAILURE() << "rounding mode " << mode << ", value " << value;
                // Stops at the first mismatch in each mode, so that one fault does not report
                // hundreds of thousands of failures.
                break;
            }
        }
    }
    std::fesetround(saved);
}

TEST(TData, RawValuesOfTheOtherTypes)
{
    // Five fields; field 6 is used below to reach the range check.
    Record r({{"u", dcUInt32, 4},
              {"f", dcFloat, 8, 10, 2},
              {"x", dcExtVarBytes, 4},
              {"v", dcVariant, 4},
              {"s", dcString, 6, 5}});
    // The caller's form of a uint32 field is an int64, which holds 3000000000, a value beyond
    // int32's range.
    const int64_t big = 3000000000LL;
    r.data.PutField(1, r.buffer, &big);
    int64_t read = 0;
    bool blank = true;
    r.data.GetField(1, r.buffer, &read, 8, blank);
    EXPECT_EQ(read, 3000000000LL);

    const double pi = 3.14159;
    // Scale 2 rounds 3.14159 to 3.14 on write.
    r.data.PutField(2, r.buffer, &pi);
    double rounded = 0;
    r.data.GetField(2, r.buffer, &rounded, 8, blank);
    EXPECT_EQ(rounded, 3.14);

    // Heap var bytes in the caller's form: a two-byte length, here 3, followed by the bytes.
    const uint8_t bytes[] = {3, 0, 'a', 'b', 'c'};
    r.data.PutField(3, r.buffer, bytes);
    uint8_t out[8] = {};
    r.data.GetField(3, r.buffer, out, 8, blank);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), std::string("\x03\x00"
                                                                        "abc",
                                                                        5));
    // With 4 bytes of room, the two-byte length leaves 2 data bytes, so the delivered length
    // becomes 2.
    r.data.GetField(3, r.buffer, out, 4, blank);  // cut to the room
    EXPECT_EQ(out[0], 2);

    const Variant value("held");
    // A variant field takes and gives a Variant object by address.
    r.data.PutField(4, r.buffer, &value);
    Variant back;
    r.data.GetField(4, r.buffer, &back, sizeof back, blank);
    EXPECT_EQ(back.AsString(), "held");

    // The string field holds 5 characters, so "toolong" is stored as "toolo".
    r.data.PutField(5, r.buffer, "toolong");
    char text[8] = {};
    r.data.GetField(5, r.buffer, text, 8, blank);
    EXPECT_STREQ(text, "toolo");
    // A room of 3 keeps 2 characters and the terminator.
    r.data.GetField(5, r.buffer, text, 3, blank);
    EXPECT_STREQ(text, "to");
    // A float needs 8 bytes, so a room of 4 trips the assertion rather than cutting the value.
    ExpectMemDataAssertion([&] { r.data.GetField(2, r.buffer, out, 4, blank); },
                           "Destination buffer too small for the field value");
    // Only five fields exist, so field 6 is out of range.
    ExpectMemDataAssertion([&] { r.data.GetField(6, r.buffer, out, 4, blank); }, "Field number out of range");
}

namespace {

// The n bytes at p as a string, zero bytes included.
std::string Raw(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// The bytes of a value of type T, taken from a local copy of it.
template <typename T>
std::string RawOf(T value)
{
    return Raw(&value, sizeof value);
}

}  // namespace

TEST(TData, RawValuesRoundTripInTheCallersFormForEveryType)
{
    // The caller's form of each type: what PutField takes and GetField gives.
    TBcd bcd = StrToBcd("-12.5");
    // Kept for the variant field that is checked after the table.
    const Variant held("held");
    // in and out are raw bytes. An empty out means the same bytes as in.
    struct Case {
        const char* name;
        FieldSpec field;
        std::string in;   // bytes handed to PutField
        std::string out;  // bytes GetField delivers (empty: same as in)
    };
    // Worked forms: int8 in a two-byte field and boolean (here -1) both travel as int16. A date
    // travels as its int32 day number, a time as int32 milliseconds and a date-time as double
    // milliseconds. A long word travels as an int64 and currency as its raw int64. Var bytes carry
    // a two-byte length first.
    const Case cases[] = {
        {"unknown copies its size", {"f", dcUnknown, 3}, "xyz", ""},
        {"string", {"f", dcString, 6, 5}, std::string("abc\0", 4), ""},
        {"int8", {"f", dcInt8, 1}, RawOf<int8_t>(-3), ""},
        {"int8 in two bytes", {"f", dcInt8, 2}, RawOf<int16_t>(-3), ""},
        {"int16", {"f", dcInt16, 2}, RawOf<int16_t>(-300), ""},
        {"int32", {"f", dcInt32, 4}, RawOf<int32_t>(-70000), ""},
        {"float", {"f", dcFloat, 8}, RawOf<double>(0.1), ""},
        {"date as its day number", {"f", dcDate, 8}, RawOf<int32_t>(730000), ""},
        {"time as milliseconds", {"f", dcTime, 8}, RawOf<int32_t>(1234), ""},
        {"date-time as milliseconds", {"f", dcDateTime, 8}, RawOf<double>(63000000000000.0), ""},
        {"word", {"f", dcUInt16, 2}, RawOf<uint16_t>(65535), ""},
        {"boolean", {"f", dcBoolean, 2}, RawOf<int16_t>(-1), ""},
        {"int64", {"f", dcInt64, 8}, RawOf<int64_t>(-(int64_t{1} << 50)), ""},
        {"double", {"f", dcDouble, 8}, RawOf<double>(1e300), ""},
        {"heap string", {"f", dcExtString, 4}, std::string("heap\0", 5), ""},
        {"bytes", {"f", dcBytes, 4, 4}, std::string("\1\2\3\4", 4), ""},
        {"var bytes", {"f", dcVarBytes, 6, 4}, std::string("\2\0ab\0\0", 6), ""},
        {"heap var bytes", {"f", dcExtVarBytes, 4}, std::string("\3\0abc", 5), ""},
        {"long word as an int64", {"f", dcUInt32, 4}, RawOf<int64_t>(4000000000LL), ""},
        {"wide string", {"f", dcWideString, 8, 3}, std::string("a\0b\0\0\0", 6), ""},
        {"heap wide string", {"f", dcExtWideString, 4}, std::string("w\0\0\0", 4), ""},
        {"currency", {"f", dcCurrency, 8}, RawOf<int64_t>(123456), ""},
        {"packed decimal", {"f", dcFmtBCD, 34}, Raw(&bcd, sizeof bcd), ""},
        {"guid", {"f", dcGuid, 39}, std::string("{0}\0", 4), std::string("{0}\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r({c.field});
        // PutField gets only a pointer, so each case's bytes must already be in the caller's form
        // for its type.
        r.data.PutField(1, r.buffer, c.in.data());
        EXPECT_FALSE(r.data.GetNull(1, r.buffer));
        const std::string& expected = c.out.empty() ? c.in : c.out;
        // The 64-byte room filled with '#' is larger than every case, so nothing is cut and only
        // the expected prefix is compared.
        std::string out(64, '#');
        bool blank = true;
        r.data.GetField(1, r.buffer, out.data(), 64, blank);
        // GetField must report the written value as present.
        EXPECT_FALSE(blank);
        EXPECT_EQ(out.substr(0, expected.size()), expected);
    }

    // The variant field is checked apart from the table because its caller's form is a Variant
    // object, which the byte strings cannot carry.
    Record v({{"v", dcVariant, 4}});
    v.data.PutField(1, v.buffer, &held);
    Variant back;
    bool blank = true;
    v.data.GetField(1, v.buffer, &back, sizeof back, blank);
    EXPECT_EQ(back.AsString(), "held");
}

TEST(TData, FixedFieldsAreTrimmedWhenAsked)
{
    // Both fields are made with a final FieldSpec value of true. The checks below show their
    // trailing spaces dropped only once TrimFixedChar is set.
    Record r({{"s", dcString, 8, 7, 0, true}, {"w", dcWideString, 16, 7, 0, true}});
    r.data.PutFieldAsVariant(1, r.buffer, Variant("ab   "));
    r.data.PutFieldAsVariant(2, r.buffer, Variant(u"cd  "));
    // Before TrimFixedChar is set, the stored spaces come back.
    EXPECT_EQ(r.data.GetFieldAsVariant(1, r.buffer).AsString(), "ab   ");
    r.data.TrimFixedChar = true;
    // With TrimFixedChar set, trailing spaces are dropped on read.
    EXPECT_EQ(r.data.GetFieldAsVariant(1, r.buffer).AsString(), "ab");
    EXPECT_EQ(r.data.GetFieldAsVariant(2, r.buffer).AsWideString(), u"cd");
    char text[8];
    std::memset(text, 'Z', sizeof text);  // garbage beyond the text must not matter
    bool blank = true;
    // The raw read must trim as well and end the text with its own terminator.
    r.data.GetField(1, r.buffer, text, 8, blank);
    EXPECT_STREQ(text, "ab");
    char16_t wide[8];
    // 16 bytes of room are 8 UTF-16 units.
    r.data.GetField(2, r.buffer, wide, 16, blank);
    EXPECT_EQ(WideString(wide), u"cd");
}

TEST(TData, HeapStringsAreReplacedAndReleased)
{
    // The field holds a slot number into the record set's string heap, which SlotAt reads.
    Record r({{"x", dcExtString, 4}});
    TStringHeap& heap = r.data.StringHeap();
    r.data.PutField(1, r.buffer, "first");
    const THeapBuf first{SlotAt(r.at(1))};
    heap.AddRef(first);  // someone else shares it
    // Replacing the text must release only the field's own reference to the first string, not the
    // one just added.
    r.data.PutField(1, r.buffer, "second");
    // The first string keeps the extra reference taken above, and a count of 101 is expected here.
    EXPECT_EQ(heap.RefCount(first), 101);
    const THeapBuf second{SlotAt(r.at(1))};
    EXPECT_STREQ(heap.StrData(second), "second");
    // Writing a field from its own text works.
    r.data.PutField(1, r.buffer, heap.StrData(second));
    // The source text lived in the very heap buffer that the write replaced, and the value must
    // still come through intact.
    EXPECT_EQ(r.data.GetFieldAsVariant(1, r.buffer).AsString(), "second");
    // Drops the reference the test took on the first string.
    heap.DisposeBuf(first);

    *(static_cast<uint8_t*>(r.buffer) + r.data.DataSize()) = 0;
    // With the null flag cleared and the slot zeroed, the field claims a value but names no heap
    // string, and GetField must catch this.
    std::memset(r.at(1), 0, 4);
    char text[4];
    bool blank = true;
    ExpectMemDataAssertion([&] { r.data.GetField(1, r.buffer, text, 4, blank); }, "Missing heap string");
}

// --- Line ends ---------------------------------------------------------------------------

TEST(TData, AddCRStringTurnsLoneLineFeedsIntoPairsWithinTheRoom)
{
    struct Case {
        const char* name;
        std::string source;
        int32_t count;
        int32_t destSize;
        std::string expected;
    };
    // Worked: destSize counts the terminator, so "abcdef" in a room of 4 keeps "abc". "ab\nc" in 4
    // stops at "ab", because "ab\r\n" plus the terminator needs 5 and a lone carriage return is
    // never written. Four line feeds in 6 give two pairs, since a third pair would need 7. A room
    // of 1 holds only the terminator.
    const Case cases[] = {
        {"lone line feed", "a\nb", 3, 10, "a\r\nb"},
        {"pair unchanged", "a\r\nb", 4, 10, "a\r\nb"},
        {"lone carriage return", "a\rb", 3, 10, "a\rb"},
        {"stops at the count", "abc\nd", 2, 10, "ab"},
        {"stops at a NUL", std::string("ab\0c", 4), 4, 10, "ab"},
        {"room for the text only", "abcdef", 6, 4, "abc"},
        {"never a carriage return without its line feed", "ab\nc", 4, 4, "ab"},
        {"pair at the edge", "ab\r\nc", 5, 4, "ab"},
        {"pair fits exactly", "ab\nc", 4, 5, "ab\r\n"},
        {"doubling is bounded", "\n\n\n\n", 4, 6, "\r\n\r\n"},
        {"no room at all", "abc", 3, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four guard characters past destSize catch any write beyond the room.
        std::string dest(static_cast<size_t>(c.destSize) + 4, '#');
        // The answer is the number of characters written, without the terminator.
        const int32_t n = TData::AddCRString(c.source.c_str(), dest.data(), c.count, c.destSize);
        EXPECT_EQ(n, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(std::string(dest.c_str()), c.expected);
        EXPECT_EQ(dest.substr(static_cast<size_t>(c.destSize)), "####");  // nothing written past it

        // The same cases, widened unit by unit, must give the same text and count through
        // AddCRUnicode.
        std::u16string wideSource(c.source.begin(), c.source.end());
        std::u16string wideDest(static_cast<size_t>(c.destSize) + 4, u'#');
        EXPECT_EQ(TData::AddCRUnicode(wideSource.c_str(), wideDest.data(), c.count, c.destSize), n);
        EXPECT_EQ(std::u16string(wideDest.c_str()), std::u16string(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(wideDest.substr(static_cast<size_t>(c.destSize)), u"####");
    }
    // With a room of zero, not even the terminator may be written.
    char none[1] = {'#'};
    EXPECT_EQ(TData::AddCRString("abc", none, 3, 0), 0);
    EXPECT_EQ(none[0], '#');
}

TEST(TData, RemoveCRStringTurnsPairsIntoLineFeeds)
{
    struct Case {
        const char* name;
        std::string source;
        int32_t room;
        std::string expected;
        int32_t answer;
    };
    // The answer is the length the whole conversion has, whatever the room: "a\r\nbcd" gives 5,
    // though only "a\n" fits in a room of 2.
    const Case cases[] = {
        {"pairs", "a\r\nb\r\n", 10, "a\nb\n", 4},
        {"lone characters kept", "a\rb\nc", 10, "a\rb\nc", 5},
        {"room limits the text, not the answer", "a\r\nbcd", 2, "a\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Here room counts characters and the terminator may go at index room, so only the two
        // places after it must stay untouched.
        std::string dest(static_cast<size_t>(c.room) + 3, '#');
        EXPECT_EQ(TData::RemoveCRString(c.source.c_str(), dest.data(), c.room, static_cast<int32_t>(c.source.size())),
                  c.answer);
        EXPECT_EQ(std::string(dest.c_str()), c.expected);
        EXPECT_EQ(dest.substr(static_cast<size_t>(c.room) + 1), "##");
        std::u16string wideSource(c.source.begin(), c.source.end());
        // The wide destination holds room characters plus one unit for the terminator.
        std::u16string wideDest(static_cast<size_t>(c.room) + 1, u'#');
        EXPECT_EQ(
            TData::RemoveCRUnicode(wideSource.c_str(), wideDest.data(), c.room, static_cast<int32_t>(c.source.size())),
            c.answer);
        EXPECT_EQ(std::u16string(wideDest.c_str()), std::u16string(c.expected.begin(), c.expected.end()));
    }
}

TEST(TData, ReadingWithLineEndConversionStaysInsideTheCallersBuffer)
{
    // Two inline and two heap fields, 8-bit and UTF-16, all read with convertEOL on.
    Record r({{"s", dcString, 8, 7}, {"x", dcExtString, 4}, {"w", dcWideString, 16, 7}, {"y", dcExtWideString, 4}});
    // With convertEOL set, GetField turns each lone line feed into a carriage return and line feed
    // pair.
    r.data.convertEOL = true;
    r.data.PutField(1, r.buffer, "a\nb\nc\nd");
    const std::string longText = std::string(5000, '\n');
    r.data.PutField(2, r.buffer, longText.c_str());
    const std::u16string wide = u"a\nb\nc\nd";
    r.data.PutField(3, r.buffer, wide.c_str());
    r.data.PutField(4, r.buffer, u"\n\n\n\n\n\n");
    bool blank = true;

    std::string dest(12, '#');
    // 8 bytes of room hold "a\r\nb\r\nc", seven characters, plus the terminator. The last pair and
    // "d" do not fit, and the '#' past 8 stay.
    r.data.GetField(1, r.buffer, dest.data(), 8, blank);
    EXPECT_EQ(std::string(dest.c_str()), "a\r\nb\r\nc");
    EXPECT_EQ(dest.substr(8), "####");

    // The 5000 line feeds would grow to 10000 characters, but only three pairs and the terminator
    // fit in 8 bytes.
    r.data.GetField(2, r.buffer, dest.data(), 8, blank);
    EXPECT_EQ(std::string(dest.c_str()), "\r\n\r\n\r\n");
    EXPECT_EQ(dest.substr(8), "####");

    std::u16string wideDest(12, u'#');
    // 16 bytes are 8 UTF-16 units: seven characters and the terminator.
    r.data.GetField(3, r.buffer, wideDest.data(), 16, blank);
    EXPECT_EQ(std::u16string(wideDest.c_str()), u"a\r\nb\r\nc");
    EXPECT_EQ(wideDest.substr(8), u"####");
    wideDest.assign(12, u'#');
    // 10 bytes are 5 units: two pairs and the terminator, since a third pair would need 7.
    r.data.GetField(4, r.buffer, wideDest.data(), 10, blank);
    EXPECT_EQ(std::u16string(wideDest.c_str()), u"\r\n\r\n");
    EXPECT_EQ(wideDest.substr(5), u"#######");
}

// --- Blobs and complex fields ---------------------------------------------------------------

TEST(TData, ABlobFieldDeliversItsReferenceEvenWhenNull)
{
    // A blob, a memo, and an int32 field for the non-blob error cases.
    Record r({{"b", dcBlob, 4}, {"m", dcMemo, 4}, {"i", dcInt32, 4}});
    // Fetching the blob leaves the field null, though an object stands behind it.
    TBlob* blob = r.data.GetBlob(1, r.buffer);
    EXPECT_TRUE(r.data.GetNull(1, r.buffer));
    uint32_t reference = 0;
    bool blank = false;
    // The raw read gives the blob's handle and reports blank, because the field is null.
    r.data.GetField(1, r.buffer, &reference, 4, blank);
    EXPECT_TRUE(blank);
    // The handle maps back to the very TBlob returned above.
    EXPECT_EQ(TSharedObject::FromHandle(TObjectHandle{reference}), blob);
    EXPECT_EQ(r.data.GetObject(1, r.buffer), blob);
    // GetObject and SetObject work only on blob fields; on an int32 field they raise "Field is not
    // BLOB.".
    ExpectError([&] { (void)r.data.GetObject(3, r.buffer); }, "Field is not BLOB.");
    ExpectError([&] { r.data.SetObject(3, r.buffer, blob); }, "Field is not BLOB.");
    blob->SetAsString("x");
    // Data written through the blob object is seen by GetNullByBlob.
    EXPECT_FALSE(r.data.GetNullByBlob(1, r.buffer));
    // A plain blob has no variant form, while a memo reads as a string.
    ExpectError([&] { (void)r.data.GetFieldAsVariant(1, r.buffer); }, "Cannot convert type.");
    r.data.GetBlob(2, r.buffer)->SetAsString("memo");
    EXPECT_FALSE(r.data.GetNullByBlob(2, r.buffer));
    EXPECT_EQ(r.data.GetFieldAsVariant(2, r.buffer).AsString(), "memo");
}

TEST(TData, BlobFieldsAreReadAndWrittenByteWise)
{
    Record r({{"m", dcMemo, 4}, {"u", dcMemo, 4}});
    r.data.GetBlob(1, r.buffer)->SetAsString("hello");
    // The first write keeps the value before it as the rollback copy.
    r.data.WriteBlob(1, r.buffer, 0, 1, "J");
    // One byte written at offset 0 turns "hello" into "Jello", and the size stays 5.
    EXPECT_FALSE(r.data.GetNull(1, r.buffer));
    EXPECT_EQ(r.data.GetBlobSize(1, r.buffer), 5u);
    char out[8] = {};
    // ReadBlob takes a position and a count and returns how many it read: three bytes from
    // position 1 give "ell".
    EXPECT_EQ(r.data.ReadBlob(1, r.buffer, 1, 3, out), 3u);
    EXPECT_EQ(std::string(out, 3), "ell");
    EXPECT_EQ(r.data.ReadBlob(1, r.buffer, 0, 1, out), 1u);
    EXPECT_EQ(out[0], 'J');
    // A count of 0 reads to the end. The last argument true reads the rollback copy, which still
    // holds "hello".
    EXPECT_EQ(r.data.ReadBlob(1, r.buffer, 0, 0, out, true), 5u);
    EXPECT_EQ(std::string(out, 5), "hello");
    EXPECT_EQ(r.data.GetBlobSize(1, r.buffer, true), 5u);
    // Truncating to 0 empties the blob and makes the field null.
    r.data.TruncateBlob(1, r.buffer, 0);
    EXPECT_TRUE(r.data.GetNull(1, r.buffer));
    EXPECT_EQ(r.data.GetBlobSize(1, r.buffer), 0u);

    // A UTF-16 blob counts characters and takes 8-bit text.
    TBlob* wide = r.data.GetBlob(2, r.buffer);
    // In a UTF-16 blob, position, count and size are in characters, and 8-bit text is widened to
    // two bytes per character.
    wide->SetIsUnicode(true);
    r.data.WriteBlob(2, r.buffer, 0, 3, "ab\xE9");
    // 3 characters take 6 bytes.
    EXPECT_EQ(wide->GetSize(), 6u);
    EXPECT_EQ(r.data.GetBlobSize(2, r.buffer), 3u);
    // From position 1 to the end gives 2 characters, delivered as 8-bit text again.
    EXPECT_EQ(r.data.ReadBlob(2, r.buffer, 1, 0, out), 2u);
    EXPECT_EQ(std::string(out, 2), "b\xE9");
    // Truncating to 1 character leaves 2 bytes, and growing to 4 characters gives 8 bytes.
    r.data.TruncateBlob(2, r.buffer, 1);
    EXPECT_EQ(wide->GetSize(), 2u);
    r.data.SetBlobSize(2, r.buffer, 4);
    EXPECT_EQ(wide->GetSize(), 8u);
    // The variant read gives 'a' followed by three zero characters, so the grown part is zeros.
    EXPECT_EQ(r.data.GetFieldAsVariant(2, r.buffer).AsString(), std::string("a\0\0\0", 4));
}

TEST(TData, GetNullByBlobLooksAtTheBlob)
{
    Record r({{"b", dcBlob, 4}});
    // An empty blob counts as null.
    EXPECT_TRUE(r.data.GetNullByBlob(1, r.buffer));
    r.data.GetBlob(1, r.buffer)->SetAsString("data");
    // GetNull answers from the null flag and does not see the blob's new data until GetNullByBlob
    // has looked at it.
    EXPECT_TRUE(r.data.GetNull(1, r.buffer));
    EXPECT_FALSE(r.data.GetNullByBlob(1, r.buffer));
    // After GetNullByBlob, the flag itself is clear.
    EXPECT_FALSE(r.data.GetNull(1, r.buffer));
    // Setting the field null clears its blob.
    r.data.SetNull(1, r.buffer, true);
    // Setting the field null empties its blob.
    EXPECT_EQ(r.data.GetBlob(1, r.buffer)->GetSize(), 0u);
}

TEST(TData, ComplexFieldsAreCopiedSharedAndFreed)
{
    // One field of each complex kind: heap string, variant, memo and heap bytes.
    Record r({{"x", dcExtString, 4}, {"v", dcVariant, 4}, {"m", dcMemo, 4}, {"y", dcExtVarBytes, 4}});
    TStringHeap& heap = r.data.StringHeap();
    r.data.PutFieldAsVariant(1, r.buffer, Variant("text"));
    r.data.PutFieldAsVariant(2, r.buffer, Variant(5));
    r.data.PutFieldAsVariant(3, r.buffer, Variant("memo"));
    r.data.PutFieldAsVariant(4, r.buffer, Variant::FromBytes({7, 7}));

    void* copy = r.data.AllocRecBuf();
    // The byte copy leaves the copy sharing the original's references. CopyComplexFields then
    // gives it its own heap string, bytes and variant.
    std::memcpy(copy, r.buffer, static_cast<size_t>(r.data.RecordSize()));
    r.data.CopyComplexFields(r.buffer, copy, false);
    const uint32_t original = SlotAt(r.at(1));
    const uint32_t copied = SlotAt(static_cast<uint8_t*>(copy) + r.data.Fields()[0]->Offset);
    // The copy's heap string sits in a different slot but holds the same text.
    EXPECT_NE(original, copied);
    EXPECT_STREQ(heap.StrData(THeapBuf{copied}), "text");
    EXPECT_EQ(r.data.GetFieldAsVariant(2, copy).AsInteger(), 5);
    EXPECT_EQ(r.data.GetFieldAsVariant(4, copy).Bytes(), (std::vector<uint8_t>{7, 7}));
    // Blobs are not copied: both buffers hold the same one.
    EXPECT_EQ(r.data.GetBlob(3, copy), r.data.GetBlob(3, r.buffer));
    // Changing the copy's variant leaves the original at 5, so the variant is not shared.
    r.data.PutFieldAsVariant(2, copy, Variant(6));
    EXPECT_EQ(r.data.GetFieldAsVariant(2, r.buffer).AsInteger(), 5);
    // Freeing with false leaves the shared blob alone and zeroes the heap string slot.
    r.data.FreeComplexFields(copy, false);
    EXPECT_EQ(SlotAt(static_cast<uint8_t*>(copy) + r.data.Fields()[0]->Offset), 0u);
    r.data.FreeRecBuf(copy);

    // One more reference to everything, and back.
    r.data.AddRefComplexFields(r.buffer);
    // The variant field holds a handle that maps back to its TVariantObject.
    auto* variant = dynamic_cast<TVariantObject*>(TSharedObject::FromHandle(TObjectHandle{SlotAt(r.at(2))}));
    TBlob* blob = r.data.GetBlob(3, r.buffer);
    const THeapBuf bytes{SlotAt(r.at(4))};
    // After AddRefComplexFields, each heap buffer is expected at 102 and each object at 2
    // references.
    EXPECT_EQ(heap.RefCount(THeapBuf{original}), 102);
    EXPECT_EQ(heap.RefCount(bytes), 102);
    EXPECT_EQ(variant->RefCount(), 2);
    EXPECT_EQ(blob->RefCount(), 2);
    // The extra references are dropped again.
    heap.DisposeBuf(THeapBuf{original});
    heap.DisposeBuf(bytes);
    variant->Release();
    blob->Release();
    // Asking CopyComplexFields to include blobs (true) trips this assertion instead of copying
    // them.
    ExpectMemDataAssertion([&] { r.data.CopyComplexFields(r.buffer, r.buffer, true); },
                           "Blobs are not copied with a record");
}

TEST(TData, FreeingASharedHeapStringKeepsTheReference)
{
    Record r({{"x", dcExtString, 4}});
    TStringHeap& heap = r.data.StringHeap();
    r.data.PutField(1, r.buffer, "shared");
    const uint32_t slot = SlotAt(r.at(1));
    // Adds a second holder of the same heap string.
    heap.AddRef(THeapBuf{slot});
    // With the string shared, the first free keeps the slot and leaves the count at 101.
    r.data.FreeComplexFields(r.buffer, false);
    EXPECT_EQ(SlotAt(r.at(1)), slot);
    EXPECT_EQ(heap.RefCount(THeapBuf{slot}), 101);
    // The second free clears the slot and drops the count to 100.
    r.data.FreeComplexFields(r.buffer, false);
    EXPECT_EQ(SlotAt(r.at(1)), 0u);
    EXPECT_EQ(heap.RefCount(THeapBuf{slot}), 100);
}

TEST(TData, EditingARecordGivesTheStoreItsOwnCopiesAndCancelRestoresBlobs)
{
    TTestData data({{"x", dcExtString, 4}, {"m", dcMemo, 4}});
    data.Start();
    data.AppendValues({Variant("stored"), Variant("old memo")});
    TStringHeap& heap = data.StringHeap();
    void* edit = data.AllocRecBuf();
    // GetRecord fills the edit buffer with the current record, and the buffer shares the store's
    // heap string.
    data.GetRecord(edit);
    const uint32_t shared = SlotAt(static_cast<uint8_t*>(edit));
    // EditRecord gives the stored record its own copy, so the store's slot differs from the edit
    // buffer's.
    data.EditRecord(edit);
    const uint32_t stored = SlotAt(data.CurrentRecord());
    EXPECT_NE(stored, shared);
    EXPECT_STREQ(heap.StrData(THeapBuf{stored}), "stored");

    // Writes "new" over the first three bytes of "old memo".
    data.WriteBlob(2, edit, 0, 3, "new");
    EXPECT_EQ(data.GetBlob(2, edit)->GetAsString(), "new memo");
    // Cancelling brings the blob back to its stored text.
    data.CancelRecord(edit);
    EXPECT_EQ(data.Value(2).AsString(), "old memo");
    data.FreeRecBuf(edit);

    void* post = data.AllocRecBuf();
    data.GetRecord(post);
    data.EditRecord(post);
    data.PutFieldAsVariant(1, post, Variant("posted"));
    data.WriteBlob(2, post, 0, 3, "NEW");
    // Posting stores both the edited string and the edited blob.
    data.PostRecord(post);
    EXPECT_EQ(data.Value(1).AsString(), "posted");
    EXPECT_EQ(data.Value(2).AsString(), "NEW memo");
    // After posting, the blob has no rollback copy left.
    EXPECT_FALSE(data.GetBlob(2, post)->CanRollback());
    data.FreeRecBuf(post);
}

// --- Child fields ---------------------------------------------------------------------------

namespace {

// An object value that answers its attributes from a fixed table.
class TPointObject : public TDBObject {
public:
    // Answers X from x and WHEN with a fixed date-time in milliseconds; any other name is blank.
    // When dest is null, only blankness is reported. Each asked name is recorded.
    void GetAttributeValue(std::string_view name, void* dest, bool& isBlank) override
    {
        asked.push_back(AnsiString(name));
        if (name == "X") {
            isBlank = false;
            if (dest)
                std::memcpy(dest, &x, sizeof x);
        } else if (name == "WHEN") {
            isBlank = false;
            // The milliseconds of date 2.0: the day plus 693594, times 86400000.
            const double msecs = (693594.0 + 2.0) * 86400000.0;
            if (dest)
                std::memcpy(dest, &msecs, sizeof msecs);
        } else {
            isBlank = true;
        }
    }
    // Only X can be written; other names are ignored.
    void SetAttributeValue(std::string_view name, const void* source) override
    {
        if (name == "X")
            std::memcpy(&x, source, sizeof x);
    }

    int32_t x = 7;
    // Every attribute name asked for, in order.
    std::vector<AnsiString> asked;
};

}  // namespace

TEST(TData, ChildFieldsAreReadThroughTheirObject)
{
    // An object type with three attributes, whose values come through the object.
    auto* type = new TObjectType;
    type->Name = "POINT";
    type->DataType = dcObject;
    type->AddAttribute("X", dcInt32);
    type->AddAttribute("WHEN", dcDateTime);
    type->AddAttribute("LABEL", dcString, 10);
    TTestData data({{"P", dcObject, 4}});
    // describeMore runs during Start and adds the attributes as child fields after P, giving four
    // fields.
    data.describeMore = [&](TTestData& d) { d.InitObjectFields(type, d.Fields()[0]); };
    data.Start();
    // The test's own reference to the type is dropped once Start has run.
    type->Release();
    ASSERT_EQ(data.Fields().Count(), 4);

    void* buffer = data.AllocRecBuf();
    data.InitRecord(buffer);
    // Without an object every child is blank.
    EXPECT_TRUE(data.GetNull(2, buffer));
    auto* point = new TPointObject;
    const auto handle = static_cast<uint32_t>(point->GetHandle());
    // The object's handle goes into P, which sits at offset 0 of the buffer.
    std::memcpy(buffer, &handle, sizeof handle);
    // GetNull on a child field asks the object for the attribute, as asked records.
    EXPECT_FALSE(data.GetNull(2, buffer));
    EXPECT_EQ(point->asked.front(), "X");
    EXPECT_EQ(data.GetFieldAsVariant(2, buffer).AsInteger(), 7);
    EXPECT_EQ(data.GetFieldAsVariant(3, buffer).AsDate(), 2.0);  // arrives as milliseconds
    // LABEL is blank, so it reads as Null.
    EXPECT_TRUE(VarIsNull(data.GetFieldAsVariant(4, buffer)));
    const int32_t eleven = 11;
    // Writing a child field goes through SetAttributeValue to the object.
    data.PutField(2, buffer, &eleven);
    EXPECT_EQ(point->x, 11);
    point->Release();
    data.FreeRecBuf(buffer);
}
