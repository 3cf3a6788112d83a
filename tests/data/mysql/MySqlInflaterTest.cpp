/*
 * Checks TMySqlInflater and its Adler32 against zlib itself. Adler32 must equal zlib's adler32 for
 * any seed, length and offset. Inflate must accept exactly the streams that zlib's one-call
 * uncompress accepts at the exact expected output length, and it must produce the same bytes.
 * Inputs come from SomeData, are compressed by Deflate at random levels and window sizes, and are
 * then damaged in one of several ways before both decoders see them.
 */
#include "data/mysql/MySqlInflater.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Text with repeats, so that deflate finds matches near and far.
Bytes SomeData(std::mt19937& random, std::size_t size)
{
    Bytes data;
    data.reserve(size);
    while (data.size() < size) {
        // After the first few bytes, about one step in three copies a run of 3 to 62 bytes from up
        // to 40000 bytes back. Copying one byte at a time lets a short distance repeat: with back
        // 2 and run 6, "ab" grows into "abababab".
        if (data.size() > 8 && random() % 3 == 0) {
            const std::size_t back = 1 + random() % std::min<std::size_t>(data.size(), 40000);
            const std::size_t run = 3 + random() % 60;
            for (std::size_t i = 0; i < run && data.size() < size; ++i)
                data.push_back(data[data.size() - back]);
        } else {
            data.push_back(static_cast<std::uint8_t>(random() % 4 == 0 ? random() % 256 : 'a' + random() % 8));
        }
    }
    return data;
}

Bytes Deflate(const Bytes& data, int level, int windowBits)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound leaves room for the whole output, so the single Z_FINISH call can end the
    // stream. The buffer is trimmed to total_out afterwards.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// What the client did before: zlib's one-call inflate, and the length check.
bool OneCall(const Bytes& source, std::size_t length, Bytes& dest)
{
    dest.assign(length, 0);
    // uncompress can succeed yet write fewer bytes than asked, so comparing the reported count
    // refuses a length that is too large. A length that is too small makes uncompress fail by
    // itself.
    auto inflated = static_cast<uLongf>(length);
    return uncompress(dest.data(), &inflated, source.data(), static_cast<uLong>(source.size())) == Z_OK &&
           inflated == static_cast<uLongf>(length);
}

}  // namespace

TEST(Adler32, IsZlibsSumForEveryLengthAndStart)
{
    std::mt19937 random(32);
    Bytes data(70000);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(random());
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = round < 100 ? static_cast<std::size_t>(round) : random() % data.size();
        const std::size_t offset = random() % (data.size() - size + 1);
        // Each half stays below 65521, the Adler-32 modulus, so the start is a sum zlib could have
        // produced. Even rounds use the usual seed of 1.
        const auto start = static_cast<std::uint32_t>(((random() % 65521) << 16) | (random() % 65521));
        const std::uint32_t seed = round % 2 == 0 ? 1u : start;
        EXPECT_EQ(Adler32(seed, data.data() + offset, size),
                  adler32(seed, data.data() + offset, static_cast<uInt>(size)))
            << "size " << size << ", offset " << offset;
    }
    // The largest sums: every byte 255, from the largest start, over many blocks.
    const Bytes full(1 << 20, 0xFF);
    // The sizes straddle 5552 and twice 5552, plus a full mebibyte, all started from the largest
    // seed.
    for (const std::size_t size : {5551u, 5552u, 5553u, 11104u, 1u << 20}) {
        EXPECT_EQ(Adler32(0xFFF0FFF0u, full.data(), size), adler32(0xFFF0FFF0u, full.data(), static_cast<uInt>(size)))
            << size;
    }
}

TEST(TMySqlInflater, AnswersWhatTheOneCallInflateAnswers)
{
    std::mt19937 random(1157);
    TMySqlInflater inflater;  // one for every case, as a connection has
    int inflated = 0;
    int refused = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::size_t size = 1 + (round % 10 == 0 ? random() % 200000 : random() % 3000);
        const Bytes data = SomeData(random, size);
        Bytes source = Deflate(data, static_cast<int>(random() % 10), 9 + static_cast<int>(random() % 7));
        std::size_t length = data.size();
        switch (random() % 8) {
        case 0: break;
        case 1: source[random() % source.size()] ^= static_cast<std::uint8_t>(1 + random() % 255); break;
        case 2: source.resize(random() % source.size()); break;
        case 3: source.push_back(static_cast<std::uint8_t>(random())); break;
        // length is a size_t, so adding -1 wraps around and subtracts one. A length of 1 can drop
        // to 0, which the check below raises back to 1.
        case 4: length += random() % 2 == 0 ? 1 : -1; break;
        case 5: source[source.size() - 1 - random() % 4] ^= 1; break;  // the checksum
        case 6:
            // Flips one bit in the two-byte zlib header, which usually breaks its mod-31 check or
            // its method field.
            source[random() % std::min<std::size_t>(source.size(), 2)] ^=
                static_cast<std::uint8_t>(1 << (random() % 8));
            break;
        default: length = 1 + random() % (2 * length); break;
        }
        if (length == 0)
            length = 1;
        Bytes expected;
        const bool ok = OneCall(source, length, expected);
        Bytes dest(length, 0);
        EXPECT_EQ(inflater.Inflate(source.data(), source.size(), dest.data(), length), ok) << "round " << round;
        if (ok) {
            EXPECT_EQ(dest, expected) << "round " << round;
            ++inflated;
        } else {
            ++refused;
        }
    }
    // Counts above 300 each show that the random damage produced enough accepted and refused
    // streams over the 1500 rounds.
    EXPECT_GT(inflated, 300);
    EXPECT_GT(refused, 300);
}

TEST(TMySqlInflater, RefusesAPresetDictionaryAndABadHeader)
{
    TMySqlInflater inflater;
    std::mt19937 random(7);
    const Bytes data = SomeData(random, 500);
    Bytes dictionary = Deflate(data, 6, 15);
    // The header with its dictionary flag set, check bits made right again.
    dictionary[1] = static_cast<std::uint8_t>((dictionary[1] | 0x20) & 0xE0);
    // The mask clears FCHECK, and this line then sets it so that CMF*256+FLG divides by 31. For
    // example, 0x78 0x9C becomes 0xBC, is masked to 0xA0, gives 30880 % 31 = 4, and gets 27 added,
    // giving 0xBB.
    dictionary[1] = static_cast<std::uint8_t>(dictionary[1] + (31 - (dictionary[0] * 256 + dictionary[1]) % 31) % 31);
    Bytes out(data.size());
    Bytes expected;
    EXPECT_FALSE(OneCall(dictionary, data.size(), expected));
    EXPECT_FALSE(inflater.Inflate(dictionary.data(), dictionary.size(), out.data(), out.size()));
    // In order: empty, one byte, a failed mod-31 check, a changed method byte that also fails the
    // check, and 0x88 0x98, which passes the check but names a window larger than 32K.
    for (const Bytes& bad : {Bytes{}, Bytes{0x78}, Bytes{0x78, 0x9d}, Bytes{0x79, 0x9c}, Bytes{0x88, 0x98}}) {
        EXPECT_FALSE(OneCall(bad, 10, expected));
        EXPECT_FALSE(inflater.Inflate(bad.data(), bad.size(), out.data(), 10));
    }
    // A sound stream after the refusals still inflates.
    const Bytes good = Deflate(data, 6, 15);
    // The same inflater is reused, so any state left over from the refusals would show up here.
    EXPECT_TRUE(inflater.Inflate(good.data(), good.size(), out.data(), out.size()));
    EXPECT_EQ(out, data);
}
