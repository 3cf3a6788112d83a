/*
 * Checks the locale-aware comparisons of narrow and wide text against one table of expected signs:
 * each pair is compared in both orders, case-sensitively and not, after conversion to wide text,
 * and through sort keys compared byte by byte, so all routes must agree. Further tests sort a
 * mixed list, treat canonically equal spellings as equal, compare long strings, pass raw lengths
 * and null pointers, and repeat comparisons on four threads against answers worked out on one.
 */
#include "platform/rtl/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// One expected ordering of a against b; swapping the operands must negate both results, so each
// pair needs listing only once.
struct OrderCase {
    const char* name;
    std::string a;  // Windows-1252
    std::string b;
    int caseSensitive;    // AnsiCompareStr(a, b)
    int caseInsensitive;  // AnsiCompareText(a, b)
};

TEST(Collation, OrdersAnsiTextLikeADictionary)
{
    const OrderCase cases[] = {
        {"equal", "abc", "abc", 0, 0},
        {"empty", "", "", 0, 0},
        {"empty first", "", "a", -1, -1},
        {"letters ignore case at first", "a", "B", -1, -1},
        {"letters ignore case at first, reversed", "B", "c", -1, -1},
        {"upper case before next letter", "A", "b", -1, -1},
        {"lower before upper", "a", "A", -1, 0},
        {"lower before upper in words", "apple", "Apple", -1, 0},
        {"case only decides last", "Apple", "apples", -1, -1},
        {"accent after plain letter", "resume", "r\xE9sum\xE9", -1, -1},
        {"accent decides before case", "r\xE9sum\xE9", "Resume", 1, 1},
        {"accented word before longer word", "r\xE9sum\xE9", "resumes", -1, -1},
        {"accented capital", "\xC9t\xE9", "\xE9t\xE9", 1, 0},
        {"punctuation not ignored", "co-op", "coop", -1, -1},
        {"blank not ignored", "a b", "ab", -1, -1},
        {"punctuation before digits", "-", "0", -1, -1},
        {"digits before letters", "9", "a", -1, -1},
        {"numbers as text", "10", "9", -1, -1},
        {"prefix first", "abc", "abcd", -1, -1},
        {"results are exactly one", "a", "zzzzzz", -1, -1},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiCompareStr(c.a, c.b), c.caseSensitive);
        EXPECT_EQ(AnsiCompareStr(c.b, c.a), -c.caseSensitive);
        EXPECT_EQ(AnsiCompareText(c.a, c.b), c.caseInsensitive);
        EXPECT_EQ(AnsiCompareText(c.b, c.a), -c.caseInsensitive);
        // AnsiSameStr and AnsiSameText must be true exactly when the matching comparison gives
        // zero.
        EXPECT_EQ(AnsiSameStr(c.a, c.b), c.caseSensitive == 0);
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.caseInsensitive == 0);
        const WideString wideA = AnsiToWide(c.a);
        const WideString wideB = AnsiToWide(c.b);
        // Converting to wide text must not change the answer, so the narrow and wide comparisons
        // share one table.
        EXPECT_EQ(WideCompareStr(wideA, wideB), c.caseSensitive);
        EXPECT_EQ(WideCompareText(wideA, wideB), c.caseInsensitive);
        // Collation keys compared byte by byte give the same order; a key
        // appends to what the string already holds.
        for (const unsigned flags : {0u, static_cast<unsigned>(cfIgnoreCase)}) {
            // keyA starts with the six bytes of "prefix" to show that a key is appended, not
            // assigned; only the part after them is compared.
            std::string keyA = "prefix";
            std::string keyB;
            AppendAnsiSortKey(c.a, flags, keyA);
            AppendAnsiSortKey(c.b, flags, keyB);
            ASSERT_EQ(keyA.compare(0, 6, "prefix"), 0);
            const int byBytes = std::string_view(keyA).substr(6).compare(keyB);
            // (byBytes > 0) - (byBytes < 0) maps any result of std::string_view::compare to -1, 0
            // or 1 so it can match the table.
            EXPECT_EQ((byBytes > 0) - (byBytes < 0), flags != 0 ? c.caseInsensitive : c.caseSensitive);
        }
    }
}

TEST(Collation, SortsAMixedList)
{
    std::vector<std::string> names = {"resumes", "B", "r\xE9sum\xE9", "coop", "a", "Resume", "co-op",
                                      "c",       "A", "resume",       "rest"};
    // The expected order puts a lower-case word just before the same word in upper case, the plain
    // word before the accented one, and "co-op" before "coop".
    std::sort(names.begin(), names.end(),
              [](const std::string& x, const std::string& y) { return AnsiCompareStr(x, y) < 0; });
    const std::vector<std::string> expected = {
        "a", "A", "B", "c", "co-op", "coop", "rest", "resume", "Resume", "r\xE9sum\xE9", "resumes"};
    EXPECT_EQ(names, expected);
}

TEST(Collation, TreatsCanonicallyEqualSpellingsAsEqual)
{
    // U+00E9 and "e" followed by the combining U+0301 are canonically equivalent spellings and
    // must compare equal.
    EXPECT_EQ(WideCompareStr(u"\u00E9", u"e\u0301"), 0);
    EXPECT_TRUE(WideSameText(u"CAF\u00C9", u"cafe\u0301"));
    // Compared case-sensitively, the capital letters still make the two words differ.
    EXPECT_FALSE(WideSameStr(u"CAF\u00C9", u"cafe\u0301"));
}

TEST(Collation, LongTextIsComparedWhole)
{
    // The two strings differ only at index 1000, so the result must come from text that far in.
    const std::string longA = std::string(1000, 'x') + "a";
    const std::string longB = std::string(1000, 'x') + "B";
    EXPECT_EQ(AnsiCompareText(longA, longB), -1);
    EXPECT_EQ(AnsiCompareStr(longB, longA), 1);
    EXPECT_EQ(AnsiCompareText(longA, std::string(1000, 'x') + "A"), 0);
}

TEST(Collation, RawFormTakesLengthsOrStopsAtNul)
{
    const char16_t* abcX = u"abcX";
    const char16_t* abcY = u"abcY";
    // With length 3 only "abc" is compared; with -1 the reading runs to the NUL, so X against Y
    // decides; a length of 4 against 3 leaves the first string longer, giving 1.
    EXPECT_EQ(LocaleCompareWide(abcX, 3, abcY, 3, 0), 0);
    EXPECT_EQ(LocaleCompareWide(abcX, -1, abcY, -1, 0), -1);
    EXPECT_EQ(LocaleCompareWide(abcX, 4, abcY, 3, 0), 1);
    EXPECT_EQ(LocaleCompareWide(u"ABC", -1, u"abc", -1, 0), 1);
    EXPECT_EQ(LocaleCompareWide(u"ABC", -1, u"abc", -1, cfIgnoreCase), 0);
    // A null pointer with length -1 reads as empty and equals ""; with length 0 it sorts before
    // "a".
    EXPECT_EQ(LocaleCompareWide(nullptr, -1, u"", -1, 0), 0);
    EXPECT_EQ(LocaleCompareWide(nullptr, 0, u"a", 1, 0), -1);
    // An explicit length may include NULs and text after them.
    const char16_t withNul[] = {u'a', 0, u'b'};
    const char16_t withNulC[] = {u'a', 0, u'c'};
    EXPECT_EQ(LocaleCompareWide(withNul, 3, withNulC, 3, 0), -1);
    // With -1 both arrays stop at their first NUL and read as "a", so they compare equal.
    EXPECT_EQ(LocaleCompareWide(withNul, -1, withNulC, -1, 0), 0);
}

TEST(Collation, GivesTheSameAnswersOnEveryThread)
{
    const std::vector<std::string> words = {"a", "B", "c", "co-op", "coop", "r\xE9sum\xE9", "resume", "Resume"};
    // Str times 3 plus Text folds the two results, each -1, 0 or 1, into one of nine distinct
    // numbers for each ordered pair.
    std::vector<int> expected;
    for (const std::string& x : words)
        for (const std::string& y : words)
            expected.push_back(AnsiCompareStr(x, y) * 3 + AnsiCompareText(x, y));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // Four threads each repeat all 64 pairs 200 times; every answer that differs from the
    // single-thread one is counted atomically.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                std::size_t k = 0;
                for (const std::string& x : words)
                    for (const std::string& y : words)
                        if (AnsiCompareStr(x, y) * 3 + AnsiCompareText(x, y) != expected[k++])
                            ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
