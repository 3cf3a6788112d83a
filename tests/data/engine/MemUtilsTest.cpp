/*
 * Checks the MemUtils helpers one test at a time: overlapping and bounds-checked copies, fills,
 * string allocation, pointer passing for ordinals and handles, wide-string copies and lengths,
 * in-place trimming, locale comparisons, timestamp conversion and OLE variants. Two tests change
 * shared state: the Win9x test turns on a FormatSettings flag under a scoped restore. Every other
 * test works only on its own locals.
 */
#include "data/engine/MemUtils.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(MemUtils, CopyBufferMovesOverlappingMemory)
{
    char text[] = "abcdef";
    // Four bytes from text go to text + 2: "abcd" lands in positions 2 to 5, giving "ababcd"
    // despite the overlap. Counts of zero or below copy nothing.
    CopyBuffer(text, text + 2, 4);
    EXPECT_STREQ(text, "ababcd");
    CopyBuffer(text, text + 1, 0);
    CopyBuffer(text, text + 1, -3);
    EXPECT_STREQ(text, "ababcd");
}

TEST(MemUtils, CopyBufferFromStringsStaysWithinTheStringAndItsTerminator)
{
    char ansi[8] = "xxxxxxx";
    // The copy may reach the terminator, which is 4 bytes for "abc". One byte more throws
    // ArgumentException.
    CopyBufferAnsi("abc", ansi, 4);
    EXPECT_STREQ(ansi, "abc");
    EXPECT_THROW(CopyBufferAnsi("abc", ansi, 5), ArgumentException);

    char16_t wide[4] = {u'x', u'x', u'x', u'x'};
    // The count is in bytes: "hi" plus its terminator is 3 characters, or 6 bytes, so 7 throws.
    CopyBufferUni(u"hi", wide, 6);
    EXPECT_EQ(WideString(wide), u"hi");
    EXPECT_THROW(CopyBufferUni(u"hi", wide, 7), ArgumentException);
}

TEST(MemUtils, FillsMemoryAndStrings)
{
    char text[5] = "abcd";
    FillChar(text, 3, '-');
    EXPECT_STREQ(text, "---d");
    AnsiString s = "old";
    // FillStr makes the string exactly count copies of the character. A negative count empties it.
    FillStr(s, 4, '*');
    EXPECT_EQ(s, "****");
    FillStr(s, -1, '*');
    EXPECT_EQ(s, "");
}

TEST(MemUtils, ArrayCopyChecksBothArrays)
{
    const TBytes src = {1, 2, 3, 4};
    TBytes dst(3, 0);
    // Three bytes from index 1 fit in both arrays. Starting at 2 overruns the 4-byte source, and
    // writing at 1 overruns the 3-byte target, so each throws.
    ArrayCopy(src, 1, dst, 0, 3);
    EXPECT_EQ(dst, (TBytes{2, 3, 4}));
    EXPECT_THROW(ArrayCopy(src, 2, dst, 0, 3), ArgumentException);
    EXPECT_THROW(ArrayCopy(src, 0, dst, 1, 3), ArgumentException);
}

TEST(MemUtils, AllocStringSetsTheLengthAndHandsOutTheCharacters)
{
    AnsiString s;
    // AllocString sets s to length 3 and returns its characters to write. Text written before
    // FreeString stays in s.
    char* chars = AllocString(s, 3);
    std::memcpy(chars, "xyz", 3);
    FreeString(chars);
    EXPECT_EQ(s, "xyz");
}

TEST(MemUtils, OrdinalsArePassedByTheirOwnAddress)
{
    int32_t value = 5;
    void* address = AllocOrdinal(value);
    // AllocOrdinal and OrdinalToPtr hand out the variable's own address, and PtrToOrdinal reads
    // the value back through it.
    EXPECT_EQ(address, &value);
    EXPECT_EQ(OrdinalToPtr(value), &value);
    PtrToOrdinal(address, value);
    EXPECT_EQ(value, 5);
    double other = 2.5;
    double copy = 0;
    PtrToOrdinal(OrdinalToPtr(other), copy);
    EXPECT_EQ(copy, 2.5);
    FreeOrdinal(address);

    int object = 0;
    // The GC-handle helpers give back the object pointer itself.
    void* handle = AllocGCHandle(&object);
    EXPECT_EQ(GetGCHandleTarget(handle), &object);
    EXPECT_EQ(GetAddrOfPinnedObject(handle), &object);
    FreeGCHandle(handle);
}

TEST(MemUtils, WideStringCopiesAndLengths)
{
    char16_t buffer[8];
    EXPECT_EQ(StrCopyW(buffer, u"abc"), buffer);
    EXPECT_EQ(WideString(buffer), u"abc");
    EXPECT_EQ(StrLenW(buffer), 3);
    EXPECT_EQ(StrLenW(nullptr), 0);
    // StrLCopyW copies at most count characters and terminates the result. A count of 2 gives
    // "ab", a larger one stops at the source's end, and 0 gives an empty string.
    StrLCopyW(buffer, u"abcdef", 2);
    EXPECT_EQ(WideString(buffer), u"ab");
    StrLCopyW(buffer, u"xy", 5);
    EXPECT_EQ(WideString(buffer), u"xy");
    StrLCopyW(buffer, u"xy", 0);
    EXPECT_EQ(WideString(buffer), u"");
}

TEST(MemUtils, StrTrimReplacesTrailingBlanksAndZerosInPlace)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t len;
        std::string expected;
    };
    const Case cases[] = {
        {"two letters and two blanks", std::string("ab  ", 4), -1, std::string("ab\0\0", 4)},
        {"given length", std::string("ab  c", 5), 4, std::string("ab\0\0c", 5)},
        {"blanks and zeros mixed", std::string("a \0 ", 4), 4, std::string("a\0\0\0", 4)},
        {"inner blank kept", std::string("a b ", 4), -1, std::string("a b\0", 4)},
        {"all blank", std::string("   ", 3), -1, std::string("\0\0\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        // The added terminator bounds the -1 cases and is removed again before comparing.
        text.push_back('\0');
        StrTrim(text.data(), c.len);
        text.pop_back();
        EXPECT_EQ(text, c.expected);
    }

    char16_t wide[] = {u'a', u'b', u' ', u' ', 0};
    StrTrimW(wide, -1);
    EXPECT_EQ(wide[1], u'b');
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(wide[3], 0);
}

TEST(MemUtils, LocaleComparisonsFollowTheCollator)
{
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        int sensitive;
        int insensitive;
    };
    const Case cases[] = {
        {"equal", "abc", "abc", 0, 0},
        {"case only", "abc", "ABC", -1, 0},
        {"letters before", "apple", "Banana", -1, -1},
        {"accent counts", "cote", "c\xF4te", -1, -1},
        {"empty first", "", "a", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four narrow and two wide functions agree with each other. Case-sensitive calls rank
        // "abc" before "ABC", while case-insensitive calls find them equal.
        EXPECT_EQ(AnsiStrCompS(c.a, c.b), c.sensitive);
        EXPECT_EQ(AnsiStrICompS(c.a, c.b), c.insensitive);
        EXPECT_EQ(AnsiCompareStrS(c.a, c.b), c.sensitive);
        EXPECT_EQ(AnsiCompareTextS(c.a, c.b), c.insensitive);
        const WideString wa = AnsiToWide(c.a);
        const WideString wb = AnsiToWide(c.b);
        EXPECT_EQ(AnsiStrCompWS(wa.c_str(), wb.c_str()), c.sensitive);
        EXPECT_EQ(AnsiStrICompWS(wa.c_str(), wb.c_str()), c.insensitive);
        // Swapping the arguments negates the result.
        EXPECT_EQ(AnsiStrCompWS(wb.c_str(), wa.c_str()), -c.sensitive);
    }
    // A null string compares equal to an empty one.
    EXPECT_EQ(AnsiStrCompS(nullptr, ""), 0);
}

TEST(MemUtils, LengthLimitedWideComparisonsLookAtThePrefixOnly)
{
    // Only the first count characters count: "abc" equals "abc" at 3 but differs at 4. "ab" sorts
    // before "abc", and a count of 0 always gives equality.
    EXPECT_EQ(AnsiStrLCompWS(u"abcX", u"abcY", 3), 0);
    EXPECT_EQ(AnsiStrLCompWS(u"abcX", u"abcY", 4), -1);
    EXPECT_EQ(AnsiStrLICompWS(u"ABCx", u"abcy", 3), 0);
    EXPECT_EQ(AnsiStrLCompWS(u"ab", u"abc", 3), -1);
    EXPECT_EQ(AnsiStrLCompWS(u"x", u"y", 0), 0);
}

TEST(MemUtils, WideComparisonsFailOnTheFamilyWithoutUnicodeSupport)
{
    EXPECT_FALSE(IsWin9x());
    ScopedFormatSettings restore;
    // IsWin9x follows this FormatSettings flag, which ScopedFormatSettings restores when the test
    // ends.
    FormatSettings().IsWin9x = true;
    EXPECT_TRUE(IsWin9x());
    try {
        (void)AnsiStrCompWS(u"a", u"b");
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Text(), "Unicode support on Win9x");
        EXPECT_EQ(e.Unit(), "MemUtils");
    }
    EXPECT_THROW((void)AnsiStrLICompWS(u"a", u"b", 1), EAssertionFailed);
    // Narrow comparisons still work with the flag set.
    EXPECT_EQ(AnsiStrCompS("a", "b"), -1);
}

TEST(MemUtils, TimeStampToDateTimeCountsFromTheFirstDayOfYearOne)
{
    // Date 693594 maps to 0 and 693595 to 1.0. The result is date - 693594 plus the time in
    // milliseconds over 86400000, so 43200000 ms adds 0.5.
    EXPECT_EQ(TimeStampToDateTime(TTimeStamp{43200000, 693594}), 0.5);
    EXPECT_EQ(TimeStampToDateTime(TTimeStamp{0, 693595}), 1.0);
    // Before 30 December 1899 the fraction is still added to the day.
    EXPECT_EQ(TimeStampToDateTime(TTimeStamp{21600000, 693593}), -1.25);
    try {
        (void)TimeStampToDateTime(TTimeStamp{-1, 5});
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // A negative time is rejected, and the message shows the stamp as date.time. A date of 0
        // is rejected too.
        EXPECT_EQ(e.Message(), "'5.-1' is not a valid timestamp");
    }
    EXPECT_THROW((void)TimeStampToDateTime(TTimeStamp{0, 0}), EConvertError);
}

TEST(MemUtils, OleVariantsAreCopiedAndCleared)
{
    Variant v = 5;
    // GetOleVariant gives an equal copy, SetOleVariant replaces its value, and OleVarClear leaves
    // it empty.
    Variant copy = GetOleVariant(v);
    EXPECT_TRUE(VarEqual(copy, v));
    SetOleVariant(copy, Variant("x"));
    EXPECT_EQ(copy.AsString(), "x");
    OleVarClear(copy);
    EXPECT_TRUE(copy.IsEmpty());
}
