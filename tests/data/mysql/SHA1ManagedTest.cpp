/*
 * Tests TSHA1Managed::ComputeHash against known SHA-1 digests for short, two-block, empty and
 * million-byte messages. It also checks that the offset-and-count overload hashes just the given
 * slice. Hex, Text and Bytes come from ScriptedVio.h.
 */
#include "data/mysql/SHA1Managed.h"

#include "tests/data/mysql/ScriptedVio.h"

#include <gtest/gtest.h>

TEST(TSHA1Managed, MatchesTheFipsVectors)
{
    const struct {
        const char* name;
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto digest = TSHA1Managed::ComputeHash(c.message);
        EXPECT_EQ(Bytes(digest.begin(), digest.end()), Hex(c.digest));
    }
    // A million-byte input runs through many 64-byte blocks, not just the final padded one.
    const Bytes million(1000000, 'a');
    const auto digest = TSHA1Managed::ComputeHash(million);
    EXPECT_EQ(Bytes(digest.begin(), digest.end()), Hex("34aa973cd4c4daa4f61eeb2bdbad27316534016f"));
}

TEST(TSHA1Managed, HashesAPartOfAnArray)
{
    const Bytes bytes = Text("xxabcyy");
    // Offset 2 and count 3 pick "abc" out of "xxabcyy", so the digest must equal that of "abc".
    const auto digest = TSHA1Managed::ComputeHash(bytes, 2, 3);
    EXPECT_EQ(Bytes(digest.begin(), digest.end()), Hex("a9993e364706816aba3e25717850c26c9cd0d89d"));
}
