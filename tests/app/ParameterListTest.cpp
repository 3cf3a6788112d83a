// The name/value list: exact texts, readers, and malformed or hostile lengths.
#include "app/ParameterList.h"

#include <gtest/gtest.h>

namespace {

const AnsiString kLogin =
    "6:6:result:1:0:7:user_id:1:1:9:user_type:1:1:14:account_status:1:1:11:mt4_enabled:1:1:10:mg_enabled:1:1";

TEST(AddParameter, BuildsTheCanonicalTextAndRewritesTheCount)
{
    AnsiString list;
    // AddParameter returns 0 on success and rewrites the leading count in place: 1 becomes 2 when
    // "message" is added.
    EXPECT_EQ(AddParameter(list, "result", "0"), 0);
    EXPECT_EQ(list, "1:6:result:1:0");
    AddParameter(list, "message", "hi");
    EXPECT_EQ(list, "2:6:result:1:0:7:message:2:hi");
}

TEST(AddParameter, GivesTheLoginReplyValueByteForByte)
{
    AnsiString list;
    // The pairs go in this order, "result" with "0" and all the others with "1", so the text must
    // match kLogin exactly.
    for (const char* name : {"result", "user_id", "user_type", "account_status", "mt4_enabled", "mg_enabled"})
        AddParameter(list, name, std::string_view(name) == "result" ? "0" : "1");
    EXPECT_EQ(list, kLogin);
    EXPECT_EQ(list.size(), 103u);
}

TEST(AddParameter, GrowsPastAnyFixedBufferAndCountsPastNine)
{
    AnsiString list;
    const AnsiString big(50000, 'x');
    // Twelve 50000-byte values make the count two digits ("12"), so rewriting the count has to
    // widen the prefix rather than overwrite one character.
    for (int i = 0; i < 12; ++i)
        AddParameter(list, "v" + std::to_string(i), big);
    EXPECT_TRUE(list.starts_with("12:2:v0:50000:"));
    AnsiString value;
    ASSERT_EQ(GetParameter(list, "v11", value), 0);
    EXPECT_EQ(value, big);
}

TEST(GetParameter, ReadsValuesWithColonsLineBreaksAndNestedLists)
{
    AnsiString inner;
    AddParameter(inner, "result", "0");
    AnsiString list;
    // Values are read by their stated length, not split at colons, so "14:05:09" (length 8) and a
    // line break come back whole.
    AddParameter(list, "date", "14:05:09");
    AddParameter(list, "text", "a\r\nb:c");
    AddParameter(list, "parameters", inner);
    AnsiString value;
    ASSERT_EQ(GetParameter(list, "date", value), 0);
    EXPECT_EQ(value, "14:05:09");
    ASSERT_EQ(GetParameter(list, "text", value), 0);
    EXPECT_EQ(value, "a\r\nb:c");
    ASSERT_EQ(GetParameter(list, "parameters", value), 0);
    EXPECT_EQ(value, inner);
    // A nested list is opaque: its names are not seen at the top.
    EXPECT_EQ(GetParameter(list, "result", value), -1);
    // A lookup that misses on a non-empty list clears the output value.
    EXPECT_EQ(value, "");
}

TEST(GetParameter, EmptyListLeavesTheValueAndNamesAreCaseSensitive)
{
    AnsiString value = "kept";
    EXPECT_EQ(GetParameter("", "result", value), -1);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(GetParameter("1:6:result:1:0", "Result", value), -1);
    EXPECT_EQ(value, "");
}

TEST(GetParameter, FirstPairOfANameWinsAndATrailingColonIsTolerated)
{
    AnsiString value;
    // With a duplicated name, the lookup stops at the first pair ("x") and never reads the second.
    ASSERT_EQ(GetParameter("2:1:a:1:x:1:a:1:y", "a", value), 0);
    EXPECT_EQ(value, "x");
    // A colon after the last value is accepted and does not count as another pair.
    ASSERT_EQ(GetParameter("1:1:a:1:x:", "a", value), 0);
    EXPECT_EQ(value, "x");
    EXPECT_EQ(GetParameter("1:1:a:1:x:", "b", value), -1);
}

// Each case looks up the name it is about, so that the check for its fault is
// what answers -1 (a name the list lacks would give -1 anyway).
TEST(GetParameter, MalformedAndHostileListsGiveMinusOne)
{
    struct Case {
        const char* name;
        std::string list;
        std::string lookup;
    };
    const std::string longName(255, 'n');
    const Case cases[] = {
        {"count promises more pairs", "3:1:a:1:x", "b"},
        {"negative name length", "1:-1:a:1:x", "a"},
        {"negative value length", "1:1:a:-1:x", "a"},
        {"negative count", "-1:1:a:1:x", "a"},
        {"name length beyond the text", "1:999999:a", "a"},
        {"value length beyond the text, more pairs", "2:1:a:99:x:1:b:1:y", "b"},
        {"huge count", "2147483647:1:a:1:x", "b"},
        {"overflowing length", "1:99999999999999:a", "a"},
        {"missing colon after the name", "1:1:ab1:x", "a"},
        {"missing colon after the value length", "1:1:a:1x", "a"},
        {"garbage", "::::", ""},
        {"name over 254 bytes", "1:255:" + longName + ":1:x", longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnsiString value = "old";
        // Every rejected list must both return -1 and clear the value.
        EXPECT_EQ(GetParameter(c.list, c.lookup, value), -1);
        EXPECT_EQ(value, "");
    }
}

TEST(GetParameter, ValueLongerThanTheTextTakesWhatIsThere)
{
    AnsiString value;
    // A stated value length of 99 with only "xyz" left yields those 3 bytes. The "more pairs" case
    // above fails instead, because the next pair cannot be found.
    ASSERT_EQ(GetParameter("1:1:a:99:xyz", "a", value), 0);
    EXPECT_EQ(value, "xyz");
    // A 254-byte name is still a name.
    const std::string name(254, 'n');
    ASSERT_EQ(GetParameter("1:254:" + name + ":1:v", name, value), 0);
    EXPECT_EQ(value, "v");
}

TEST(GetParameterAt, ReadsByPosition)
{
    AnsiString name;
    AnsiString value;
    // Positions count from 1: 3 is the third pair, user_type, and 6 is the last, mg_enabled.
    ASSERT_EQ(GetParameterAt(kLogin, 3, name, value), 0);
    EXPECT_EQ(name, "user_type");
    EXPECT_EQ(value, "1");
    ASSERT_EQ(GetParameterAt(kLogin, 6, name, value), 0);
    EXPECT_EQ(name, "mg_enabled");
}

TEST(GetParameterAt, OutOfRangeEmptyAndMalformed)
{
    AnsiString name = "n";
    AnsiString value = "v";
    // An empty list returns 0 here and leaves name and value untouched, unlike GetParameter's -1.
    EXPECT_EQ(GetParameterAt("", 1, name, value), 0);
    EXPECT_EQ(name, "n");
    EXPECT_EQ(value, "v");
    EXPECT_EQ(GetParameterAt("1:6:result:1:0", 2, name, value), -1);
    EXPECT_EQ(name, "");
    // Position 0 is out of range, with or without a trailing colon.
    EXPECT_EQ(GetParameterAt("1:6:result:1:0", 0, name, value), -1);
    EXPECT_EQ(GetParameterAt("1:6:result:1:0:", 0, name, value), -1);
    // "0x" puts an "x" where the colon after the first value belongs, so pair 2 cannot be reached.
    EXPECT_EQ(GetParameterAt("2:6:result:1:0x1:a:1:b", 2, name, value), -1);
    EXPECT_EQ(GetParameterAt("1:-6:result:1:0", 1, name, value), -1);
}

TEST(ParseLong, ReadsLikeTheCLibrary)
{
    // Leading blanks and a sign are read, reading stops at the first non-digit, no digits give 0,
    // and a result past the int range is held at INT32_MAX.
    EXPECT_EQ(ParseLong("103:6:"), 103);
    EXPECT_EQ(ParseLong(" -7x"), -7);
    EXPECT_EQ(ParseLong("abc"), 0);
    EXPECT_EQ(ParseLong("99999999999"), INT32_MAX);
}

}  // namespace
