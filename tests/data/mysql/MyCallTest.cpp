/*
 * Checks the field-info helpers and the version parser. It covers which column types and lengths
 * get NUM_FLAG from MySqlFieldInfo, how the flag tests read a Flags mask, and which version
 * strings DecodeVersion accepts or rejects with EConvertError.
 */
#include "data/mysql/MyCall.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

TEST(MyCall, NumericColumnsGetTheNumericFlag)
{
    // The cases pin the boundaries of the numeric rule: TIMESTAMP counts as numeric at lengths 14
    // and 8 but not at 19, and NEWDECIMAL, DATE and VAR_STRING do not count at all.
    const struct {
        const char* name;
        std::uint8_t type;
        int length;
        bool numeric;
    } cases[] = {
        {"decimal", FIELD_TYPE_DECIMAL, 10, true},
        {"long", FIELD_TYPE_LONG, 11, true},
        {"null", FIELD_TYPE_NULL, 0, true},
        {"int24", FIELD_TYPE_INT24, 9, true},
        {"year", FIELD_TYPE_YEAR, 4, true},
        {"timestamp 14", FIELD_TYPE_TIMESTAMP, 14, true},
        {"timestamp 8", FIELD_TYPE_TIMESTAMP, 8, true},
        {"timestamp 19", FIELD_TYPE_TIMESTAMP, 19, false},
        {"date", FIELD_TYPE_DATE, 10, false},
        {"new decimal", FIELD_TYPE_NEWDECIMAL, 10, false},
        {"string", FIELD_TYPE_VAR_STRING, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMySqlFieldInfo info =
            MySqlFieldInfo("c", "oc", "t", "ot", "db", "", c.length, 0, 0, NOT_NULL_FLAG, 8, c.type);
        EXPECT_EQ(IsNumField(info), c.numeric);
        // The NOT_NULL_FLAG passed in must survive, with NUM_FLAG ORed in only for numeric cases;
        // a mask replaced by NUM_FLAG alone would fail here.
        EXPECT_EQ(info.Flags, NOT_NULL_FLAG | (c.numeric ? NUM_FLAG : 0));
    }
}

TEST(MyCall, FlagTests)
{
    // Only three bits are set, so each Is... helper must test its own bit: the other five read
    // false.
    TMySqlFieldInfo info;
    info.Flags = PRI_KEY_FLAG | UNSIGNED_FLAG | AUTO_INCREMENT_FLAG;
    EXPECT_TRUE(IsPrimaryKey(info));
    EXPECT_TRUE(IsUnsigned(info));
    EXPECT_TRUE(IsAutoIncrement(info));
    EXPECT_FALSE(IsNotNull(info));
    EXPECT_FALSE(IsUniqueKey(info));
    EXPECT_FALSE(IsMultipleKey(info));
    EXPECT_FALSE(IsZeroFill(info));
    EXPECT_FALSE(IsBinary(info));
}

TEST(MyCall, DecodeVersion)
{
    const struct {
        const char* text;
        int major, minor, release;
    } cases[] = {{"4.1.22-log", 4, 1, 22}, {"5.0.51a-community", 5, 0, 51}, {"4.1.3 Direct", 4, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int major = 0, minor = 0, release = 0;
        DecodeVersion(c.text, major, minor, release);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(release, c.release);
    }
    // A string with fewer than three numbers, a non-digit major part and an empty string all throw
    // EConvertError.
    for (const char* bad : {"10.1", "10", "x.1.2", ""}) {
        SCOPED_TRACE(bad);
        int major = 0, minor = 0, release = 0;
        EXPECT_THROW(DecodeVersion(bad, major, minor, release), EConvertError);
    }
}
