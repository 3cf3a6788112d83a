/*
 * Checks the GUID helpers against each other. GUIDToString must write braced upper-case text, and
 * StringToGUID and TryStringToGUID must read either case but reject any other shape. The
 * comparison operators must look at every field, and CreateGUID must produce distinct version 4
 * values that survive a text round trip.
 */
#include "platform/rtl/Guid.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Each field has its own digit run, so a field printed in the wrong place or byte order changes
// the expected text.
constexpr TGUID kSample{0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};

TEST(Guid, TextIsUpperCaseWithBraces)
{
    EXPECT_EQ(GUIDToString(kSample), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
    EXPECT_EQ(GUIDToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    constexpr TGUID ones{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    EXPECT_EQ(GUIDToString(ones), "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
}

TEST(Guid, ParsesEitherCase)
{
    EXPECT_EQ(StringToGUID("{01234567-89AB-CDEF-FEDC-BA9876543210}"), kSample);
    EXPECT_EQ(StringToGUID("{01234567-89ab-cdef-fedc-ba9876543210}"), kSample);
    EXPECT_EQ(StringToGUID("{00000000-0000-0000-0000-000000000000}"), GUID_NULL);
}

TEST(Guid, RejectsBadTextWithAMessageNamingIt)
{
    const char* bad[] = {
        "",
        "{}",
        "01234567-89AB-CDEF-FEDC-BA9876543210",
        "{01234567-89AB-CDEF-FEDC-BA9876543210",
        "{01234567-89AB-CDEF-FEDC-BA9876543210} ",
        " {01234567-89AB-CDEF-FEDC-BA9876543210}",
        "{01234567-89AB-CDEF-FEDCBA9876543210-}",
        "{0123456-789AB-CDEF-FEDC-BA9876543210}",
        "{01234567-89AB-CDEF-FEDC-BA987654321G}",
        "{0123456 -89AB-CDEF-FEDC-BA9876543210}",
        "{+1234567-89AB-CDEF-FEDC-BA9876543210}",
        "(01234567-89AB-CDEF-FEDC-BA9876543210)",
        "{01234567-89AB-CDEF-FEDC-BA98765432100}",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Seeding the output with kSample lets the next check prove that a failed parse leaves it
        // untouched.
        TGUID guid = kSample;
        EXPECT_FALSE(TryStringToGUID(text, guid));
        EXPECT_EQ(guid, kSample);
        try {
            (void)StringToGUID(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& error) {
            // The message quotes the input exactly, including the empty string and stray spaces.
            EXPECT_EQ(error.Message(), "'" + std::string(text) + "' is not a valid GUID value");
        }
    }
}

TEST(Guid, EqualityAndOrderLookAtEveryField)
{
    TGUID other = kSample;
    EXPECT_EQ(other, kSample);
    other.D4[7] ^= 1;
    EXPECT_NE(other, kSample);
    // The last byte goes from 0x10 to 0x11, so ordering must reach the final D4 byte.
    EXPECT_GT(other, kSample);
    other = kSample;
    other.D3 = 0;
    EXPECT_NE(other, kSample);
    EXPECT_LT(other, kSample);
}

TEST(Guid, CreatedGuidsAreVersion4AndDistinct)
{
    std::set<TGUID> seen;
    for (int i = 0; i < 1000; ++i) {
        const TGUID guid = CreateGUID();
        // The top four bits of D3 hold the version, 4, and the top two bits of D4[0] hold the
        // variant, binary 10.
        EXPECT_EQ(guid.D3 >> 12, 4);
        EXPECT_EQ(guid.D4[0] >> 6, 2);
        EXPECT_TRUE(seen.insert(guid).second);
        EXPECT_EQ(StringToGUID(GUIDToString(guid)), guid);
    }
}

}  // namespace
