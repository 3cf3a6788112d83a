// Conversions between doubles and the stream's 10-byte extended numbers.
#include "platform/classes/Filer.h"

#include <bit>
#include <cmath>
#include <cstring>

// Bytes 0-7 hold the 64-bit mantissa, little-endian, with an explicit integer bit at bit 63; bytes
// 8-9 hold the exponent biased by 16383, with the sign in bit 15. For 1.0 the double exponent 1023
// becomes 0x3FFF and the mantissa becomes 1<<63, giving seven 00 bytes, then 80, FF, 3F.
void DoubleToExtended(double value, std::uint8_t out[10])
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    std::uint64_t mantissa = 0;
    int extExponent = 0;
    if (exponent == 0x7FF) {
        // Infinity keeps only the integer bit; a NaN keeps its payload.
        extExponent = 0x7FFF;
        mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
    } else if (exponent == 0 && fraction == 0) {
        extExponent = 0;
        mantissa = 0;
    } else if (exponent == 0) {
        // A subnormal double is a normal extended number.
        int shift = 0;
        // Each shift moves the leading 1 up toward bit 52 and lowers the exponent by one from the
        // subnormal's fixed 1-1023.
        while ((fraction & (std::uint64_t{1} << 52)) == 0) {
            fraction <<= 1;
            ++shift;
        }
        extExponent = 1 - 1023 + 16383 - shift;
        mantissa = fraction << 11;
    } else {
        extExponent = exponent - 1023 + 16383;
        // Shifting by 11 puts the 52 fraction bits directly under the explicit integer bit.
        mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
    }
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    const unsigned top = static_cast<unsigned>(extExponent) | (negative ? 0x8000u : 0u);
    out[8] = static_cast<std::uint8_t>(top & 0xFF);
    out[9] = static_cast<std::uint8_t>(top >> 8);
}

double ExtendedToDouble(const std::uint8_t in[10])
{
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | in[i];
    const unsigned top = in[8] | (static_cast<unsigned>(in[9]) << 8);
    const bool negative = (top & 0x8000) != 0;
    const int exponent = static_cast<int>(top & 0x7FFF);
    double value = 0;
    if (exponent == 0x7FFF) {
        // Bit 63 is dropped before the test, so only an all-zero fraction means infinity; the sign
        // is applied below.
        value = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    } else if (mantissa != 0) {
        // ldexp rounds once, to the nearest double, and saturates to infinity.
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    }
    return negative ? -value : value;
}
