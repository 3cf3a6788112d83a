/*
 * Checks Variant through its constructors, members and free functions. It covers the type code
 * each constructor yields and conversion to text, numbers, dates and other kinds. It also checks
 * the exact EConvertError message for each refused conversion, equality and ordering across kinds
 * with Null kept apart, arrays and object references. Table-driven tests run each case under
 * SCOPED_TRACE so a failure names its case.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

// The numbers are exactly what VarType must return for each constructor, so changing any code
// fails here.
TEST(Variant, TypeCodesFollowThePlatformNumbering)
{
    struct Case {
        const char* name;
        Variant value;
        uint16_t type;
    };
    TObject object;
    const Case cases[] = {
        {"empty", Variant(), 0},
        {"null", Variant::Null(), 1},
        {"smallint", Variant(int16_t{5}), 2},
        {"integer", Variant(5), 3},
        {"single", Variant(1.5f), 4},
        {"double", Variant(1.5), 5},
        {"currency", Variant(Currency::FromInt(3)), 6},
        {"date", Variant::FromDate(45000.5), 7},
        {"wide string", Variant(u"x"), 8},
        {"boolean", Variant(true), 11},
        {"shortint", Variant(int8_t{-1}), 16},
        {"byte", Variant(uint8_t{200}), 17},
        {"word", Variant(uint16_t{60000}), 18},
        {"longword", Variant(4000000000u), 19},
        {"int64", Variant(int64_t{1} << 40), 20},
        {"uint64", Variant(uint64_t{1} << 63), 21},
        {"string", Variant("x"), 0x100},
        {"byte array", Variant::FromBytes({1, 2}), 0x2011},
        {"variant array", VarArrayOf({1, "a"}), 0x200C},
        {"shared object by reference", Variant::FromObject(&object), 0x4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarType(c.value), c.type);
    }
    EXPECT_TRUE(VarIsNull(Variant::Null()));
    EXPECT_TRUE(VarIsEmpty(Variant()));
    // An empty variant is not Null; the two states stay distinct here and in VarEqual below.
    EXPECT_FALSE(VarIsNull(Variant()));
}

TEST(Variant, ConvertsToText)
{
    // The date case expects the day before the month, so its text rests on the format settings in
    // force while keep is alive.
    ScopedFormatSettings keep;
    struct Case {
        const char* name;
        Variant value;
        const char* text;
    };
    // The int64 and uint64 cases use each type's extremes, so no digit may be lost through a
    // double. The single case must print 1.1, not the longer text of the float widened. Currency
    // raw 12345 prints with four decimals as 1.2345.
    const Case cases[] = {
        {"empty", Variant(), ""},
        {"integer", Variant(-42), "-42"},
        {"int64", Variant(int64_t{-9223372036854775807LL - 1}), "-9223372036854775808"},
        {"uint64", Variant(uint64_t{18446744073709551615ULL}), "18446744073709551615"},
        {"double", Variant(1.3345), "1.3345"},
        {"single keeps its own digits", Variant(1.1f), "1.1"},
        {"boolean", Variant(true), "True"},
        {"currency", Variant(Currency::FromRaw(12345)), "1.2345"},
        {"bcd", Variant(StrToBcd("-12.50")), "-12.5"},
        {"date", Variant::FromDate(EncodeDateTime(2026, 12, 7, 10, 5, 0, 0)), "07/12/2026 10:05:00"},
        {"wide", Variant(u"r\u00E9sum\u00E9"), "r\xE9sum\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.AsString(), c.text);
    }
    // VarToStr turns Null into empty text, whereas AsString on Null raises EConvertError below.
    EXPECT_EQ(VarToStr(Variant::Null()), "");
}

TEST(Variant, ConvertsBetweenNumbers)
{
    EXPECT_EQ(Variant("  12 ").AsInteger(), 12);
    EXPECT_EQ(Variant("2.5").AsInteger(), 2) << "text with a fraction rounds halves to even";
    // Doubles round the same way, 3.5 giving 4. Currency raw 25000 and 35000, that is 2.5 and 3.5,
    // give 2 and 4.
    EXPECT_EQ(Variant(3.5).AsInt64(), 4);
    EXPECT_EQ(Variant(true).AsInteger(), -1) << "a true variant Boolean is all bits set";
    EXPECT_EQ(Variant(Currency::FromRaw(25000)).AsInteger(), 2);
    EXPECT_EQ(Variant(Currency::FromRaw(35000)).AsInteger(), 4);
    EXPECT_DOUBLE_EQ(Variant("1.25").AsDouble(), 1.25);
    // Currency keeps four decimals, so 1.23456 rounds to raw 12346 and "7.5" becomes raw 75000.
    EXPECT_EQ(Variant(1.23456).AsCurrency(), Currency::FromRaw(12346));
    EXPECT_EQ(Variant("7.5").AsCurrency(), Currency::FromRaw(75000));
    EXPECT_EQ(BcdToStr(Variant(Currency::FromRaw(-15000)).AsBcd()), "-1.5");
    EXPECT_EQ(Variant(uint8_t{7}).AsType(varSmallint).VarType(), varSmallint);
    // AsBoolean reads the text "true" and "0", and a nonzero number such as 0.5 is true.
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_FALSE(Variant("0").AsBoolean());
    EXPECT_TRUE(Variant(0.5).AsBoolean());
    EXPECT_EQ(Variant(300).AsType(varString).AsString(), "300");
    EXPECT_DOUBLE_EQ(Variant("07/12/2026 10:05:00").AsDate(), EncodeDateTime(2026, 12, 7, 10, 5, 0, 0));
}

TEST(Variant, ImpossibleConversionsRaiseConvertError)
{
    struct Case {
        const char* name;
        std::function<void()> convert;
        const char* message;
    };
    TObject object;
    const Case cases[] = {
        {"text to integer", [] { (void)Variant("abc").AsInteger(); },
         "Could not convert variant of type (String) into type (Integer)"},
        {"null to integer", [] { (void)Variant::Null().AsInteger(); },
         "Could not convert variant of type (Null) into type (Integer)"},
        {"null to text", [] { (void)Variant::Null().AsString(); },
         "Could not convert variant of type (Null) into type (String)"},
        {"too large for integer", [] { (void)Variant(int64_t{1} << 40).AsInteger(); },
         "Could not convert variant of type (Int64) into type (Integer)"},
        {"negative to uint64", [] { (void)Variant(-1).AsType(varUInt64); },
         "Could not convert variant of type (Integer) into type (UInt64)"},
        {"NaN to integer", [] { (void)Variant(std::nan("")).AsInt64(); },
         "Could not convert variant of type (Double) into type (Int64)"},
        {"out of currency range", [] { (void)Variant(1e300).AsCurrency(); },
         "Could not convert variant of type (Double) into type (Currency)"},
        {"bytes to text", [] { (void)Variant::FromBytes({1}).AsString(); },
         "Could not convert variant of type (Array Byte) into type (String)"},
        {"object to double", [&] { (void)Variant::FromObject(&object).AsDouble(); },
         "Could not convert variant of type (ByRef) into type (Double)"},
        {"text to date", [] { (void)Variant("soon").AsDate(); },
         "Could not convert variant of type (String) into type (Date)"},
        {"byte overflow", [] { (void)Variant(256).AsType(varByte); },
         "Could not convert variant of type (Integer) into type (Byte)"},
    };
    // Only EConvertError is caught, so another exception type escapes and fails the test, and
    // ADD_FAILURE flags a case that returns normally. The message is compared in full, type names
    // included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.convert();
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Variant, NullEqualsOnlyNull)
{
    EXPECT_TRUE(VarEqual(Variant::Null(), Variant::Null()));
    EXPECT_FALSE(VarEqual(Variant::Null(), Variant()));
    EXPECT_FALSE(VarEqual(Variant::Null(), Variant(0)));
    EXPECT_FALSE(VarEqual(Variant(""), Variant::Null()));
    EXPECT_TRUE(VarEqual(Variant(), Variant()));
}

TEST(Variant, EqualityAcrossKinds)
{
    struct Case {
        const char* name;
        Variant a;
        Variant b;
        bool equal;
    };
    // Numbers compare by value across kinds: currency raw 15000 equals 1.5, BCD scales do not
    // matter, and uint64 2^63 is not read as a signed value. Text equals a number only when it
    // reads as one. Arrays compare element by element, and true equals -1.
    const Case cases[] = {
        {"integer and double", Variant(2), Variant(2.0), true},
        {"integer and int64", Variant(7), Variant(int64_t{7}), true},
        {"currency and double", Variant(Currency::FromRaw(15000)), Variant(1.5), true},
        {"bcd and integer", Variant(StrToBcd("10.00")), Variant(10), true},
        {"bcd scales differ", Variant(StrToBcd("1.50")), Variant(StrToBcd("1.5")), true},
        {"uint64 beyond int64", Variant(uint64_t{1} << 63), Variant(int64_t{-1}), false},
        {"number text and number", Variant("12"), Variant(12), true},
        {"other text and number", Variant("twelve"), Variant(12), false},
        {"strings are case-sensitive", Variant("abc"), Variant("ABC"), false},
        {"ansi and wide text", Variant("r\xE9sum\xE9"), Variant(u"r\u00E9sum\u00E9"), true},
        {"byte arrays", Variant::FromBytes({1, 2}), Variant::FromBytes({1, 2}), true},
        {"byte arrays differ", Variant::FromBytes({1, 2}), Variant::FromBytes({1, 3}), false},
        {"variant arrays", VarArrayOf({1, "x"}), VarArrayOf({1.0, "x"}), true},
        {"boolean and integer", Variant(true), Variant(-1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarEqual(c.a, c.b), c.equal);
        // Each pair is checked again with operands swapped, so VarEqual must be symmetric.
        EXPECT_EQ(VarEqual(c.b, c.a), c.equal);
    }
}

TEST(Variant, OrdersNullFirstThenByValue)
{
    // Null orders before every value, even -1e300 and empty text.
    EXPECT_LT(VarCompare(Variant::Null(), Variant(-1e300)), 0);
    EXPECT_GT(VarCompare(Variant(""), Variant::Null()), 0);
    EXPECT_EQ(VarCompare(Variant::Null(), Variant::Null()), 0);
    EXPECT_LT(VarCompare(Variant(2), Variant(2.5)), 0);
    // 2^63 as uint64 must rank above 2^62, though a signed 64-bit reading would make it negative.
    EXPECT_GT(VarCompare(Variant(uint64_t{1} << 63), Variant(int64_t{1} << 62)), 0);
    // BCD values that differ in the twentieth decimal still order correctly, beyond double
    // precision.
    EXPECT_LT(VarCompare(Variant(StrToBcd("0.1")), Variant(StrToBcd("0.10000000000000000001"))), 0);
    EXPECT_LT(VarCompare(Variant("B"), Variant("a")), 0) << "text orders byte by byte";
    EXPECT_THROW(VarCompare(Variant::FromBytes({1}), Variant(1)), EConvertError);
}

TEST(Variant, ArraysAreZeroBasedAndCopiedByValue)
{
    // VarArrayCreate takes the high bound: with 3 the bounds are 0 and 3, and with -1 the high
    // bound is -1.
    Variant bytes = VarArrayCreate(3, varByte);
    EXPECT_EQ(VarArrayLowBound(bytes, 1), 0);
    EXPECT_EQ(VarArrayHighBound(bytes, 1), 3);
    Variant copy = bytes;
    // Writing through the copy's bytes must leave the original unchanged.
    copy.Bytes()[0] = 9;
    EXPECT_EQ(bytes.Bytes()[0], 0) << "a copy owns its own elements";

    Variant list = VarArrayOf({Variant::Null(), "a", 3});
    EXPECT_EQ(VarArrayHighBound(list, 1), 2);
    EXPECT_TRUE(VarIsNull(list.Elements()[0]));
    EXPECT_EQ(VarArrayHighBound(VarArrayCreate(-1, varVariant), 1), -1);
    EXPECT_THROW(VarArrayHighBound(Variant(1), 1), EConvertError);
    // Bounds take a one-based dimension. Dimension 2 of a one-dimensional array, or any dimension
    // of a non-array, raises EConvertError.
    EXPECT_THROW(VarArrayHighBound(list, 2), EConvertError);
}

TEST(Variant, HoldsASharedObjectByReference)
{
    TObject object;
    Variant v = Variant::FromObject(&object);
    // The pointer itself is kept, so AsObject returns the same address and two variants of one
    // object compare equal.
    EXPECT_EQ(v.AsObject(), &object);
    EXPECT_TRUE(VarEqual(v, Variant::FromObject(&object)));
    EXPECT_THROW((void)Variant(1).AsObject(), EConvertError);
}
