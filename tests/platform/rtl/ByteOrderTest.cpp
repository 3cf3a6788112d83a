// Little-endian readers and writers at unaligned byte addresses.
#include "platform/rtl/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>

// Reads start one byte past the array start, so every reader runs at an odd address; bytes with
// the top bit set sit between plain ones, so a reader that sign-extended a byte would miss the
// expected values.
TEST(ByteOrder, ReadsLowByteFirstAtAnyAlignment)
{
    // One byte of padding first, so every value sits at an odd address.
    const std::array<std::uint8_t, 9> bytes = {0xEE, 0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0xF8};
    const std::uint8_t* p = bytes.data() + 1;
    EXPECT_EQ(ReadLE16(p), 0x8201u);
    EXPECT_EQ(ReadLE24(p), 0x038201u);
    EXPECT_EQ(ReadLE32(p), 0x84038201u);
    EXPECT_EQ(ReadLE64(p), 0xF807860584038201ull);
    // static_assert needs a constant expression, so ReadLE32 must be usable at compile time, and
    // four 0xFF bytes must give 0xFFFFFFFF.
    static_assert(ReadLE32(std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}.data()) == 0xFFFFFFFFu);
}

TEST(ByteOrder, WritesWhatItReads)
{
    std::array<std::uint8_t, 7> bytes{};
    // Byte 0 stays zero while the writes land at offsets 1 and 5, so each writer touches only its
    // own bytes, low byte first: 0xA1B2C3D4 lands as D4 C3 B2 A1.
    WriteLE32(bytes.data() + 1, 0xA1B2C3D4u);
    WriteLE16(bytes.data() + 5, 0xE5F6u);
    const std::array<std::uint8_t, 7> expected = {0x00, 0xD4, 0xC3, 0xB2, 0xA1, 0xF6, 0xE5};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(ReadLE32(bytes.data() + 1), 0xA1B2C3D4u);
    EXPECT_EQ(ReadLE16(bytes.data() + 5), 0xE5F6u);

    std::array<std::uint8_t, 9> wide{};
    WriteLE64(wide.data() + 1, 0x0102030405060708ull);
    const std::array<std::uint8_t, 9> wideExpected = {0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(wide, wideExpected);
}
