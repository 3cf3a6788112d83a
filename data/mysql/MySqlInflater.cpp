// One inflate state per connection and a vectorised Adler-32 check.
#include "data/mysql/MySqlInflater.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t AdlerBase = 65521;
// The most bytes whose sums fit 32 bits before they are reduced (zlib's NMAX),
// a multiple of 16.
constexpr std::size_t AdlerBlock = 5552;

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size)
{
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    while (size > 0) {
        std::size_t n = size < AdlerBlock ? size : AdlerBlock;
        size -= n;
#if defined(__SSE2__)
        // Sixteen bytes b[0..15] at a time: a grows by their sum, b by 16
        // times a as it was before them plus b[i] weighted 16 - i. Every lane
        // holds a part of the exact sums, which stay below 2^32 within a block.
        if (n >= 16) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i sums = _mm_cvtsi32_si128(static_cast<int>(a));  // a, as partial sums
            __m128i weighted = zero;                                // the weighted bytes
            __m128i before = zero;                                  // a before each sixteen
            const std::size_t blocks = n / 16;
            for (std::size_t k = 0; k < blocks; ++k) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
                before = _mm_add_epi32(before, sums);
                sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
                data += 16;
            }
            alignas(16) std::uint32_t lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
            const std::uint64_t sumA = static_cast<std::uint64_t>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), before);
            const std::uint64_t sumBefore = static_cast<std::uint64_t>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), weighted);
            const std::uint64_t sumWeighted = static_cast<std::uint64_t>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
            b = static_cast<std::uint32_t>((b + 16 * sumBefore + sumWeighted) % AdlerBase);
            a = static_cast<std::uint32_t>(sumA % AdlerBase);
            n -= blocks * 16;
        }
#endif
        for (; n > 0; --n) {
            a += *data++;
            b += a;
        }
        a %= AdlerBase;
        b %= AdlerBase;
    }
    return (b << 16) | a;
}

struct TMySqlInflater::TState {
    z_stream stream{};
    bool ready = false;
};

TMySqlInflater::TMySqlInflater() : state_(std::make_unique<TState>()) {}

TMySqlInflater::~TMySqlInflater()
{
    if (state_->ready)
        inflateEnd(&state_->stream);
}

bool TMySqlInflater::Inflate(const std::uint8_t* source, std::size_t sourceLength, std::uint8_t* dest,
                             std::size_t length)
{
    // The zlib header: method 8, a window of at most 32 KiB, the check bits,
    // and no preset dictionary (one-call inflating has none to give).
    if (sourceLength < 2)
        return false;
    const unsigned cmf = source[0];
    const unsigned flg = source[1];
    if ((cmf * 256 + flg) % 31 != 0 || (cmf & 0x0F) != Z_DEFLATED || (cmf >> 4) + 8 > 15 || (flg & 0x20) != 0)
        return false;
    z_stream& stream = state_->stream;
    if (!state_->ready) {
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        state_->ready = true;
    } else if (inflateReset(&stream) != Z_OK) {
        return false;
    }
    // The raw deflate data: it must end within the source and fill the
    // destination exactly.
    stream.next_in = const_cast<Bytef*>(source + 2);
    stream.avail_in = static_cast<uInt>(sourceLength - 2);
    stream.next_out = dest;
    stream.avail_out = static_cast<uInt>(length);
    int result;
    do {
        result = inflate(&stream, Z_NO_FLUSH);
    } while (result == Z_OK);
    if (result != Z_STREAM_END || stream.avail_out != 0 || stream.avail_in < 4)
        return false;
    // The Adler-32 sum of the data, most significant byte first.
    const std::uint8_t* check = stream.next_in;
    const std::uint32_t expected = (static_cast<std::uint32_t>(check[0]) << 24) |
                                   (static_cast<std::uint32_t>(check[1]) << 16) |
                                   (static_cast<std::uint32_t>(check[2]) << 8) | check[3];
    return Adler32(1, dest, length) == expected;
}
