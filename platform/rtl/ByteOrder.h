// Little-endian values at a byte address, whatever its alignment: the readers
// and writers the streams, the file formats and the wire protocol share.
#pragma once

#include <cstdint>

// Each reader builds the value from single bytes, so it does not depend on the host byte order or
// the pointer's alignment; p[0] is the least significant byte.
[[nodiscard]] constexpr std::uint16_t ReadLE16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

[[nodiscard]] constexpr std::uint32_t ReadLE24(const std::uint8_t* p)
{
    // The top byte of the result is zero.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16;
}

[[nodiscard]] constexpr std::uint32_t ReadLE32(const std::uint8_t* p)
{
    return ReadLE24(p) | static_cast<std::uint32_t>(p[3]) << 24;
}

[[nodiscard]] constexpr std::uint64_t ReadLE64(const std::uint8_t* p)
{
    // Two 32-bit halves, the lower first.
    return ReadLE32(p) | static_cast<std::uint64_t>(ReadLE32(p + 4)) << 32;
}

constexpr void WriteLE16(std::uint8_t* p, std::uint16_t value)
{
    // Each writer stores the low byte first; the casts keep only the bits of each byte.
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void WriteLE32(std::uint8_t* p, std::uint32_t value)
{
    WriteLE16(p, static_cast<std::uint16_t>(value));
    WriteLE16(p + 2, static_cast<std::uint16_t>(value >> 16));
}

constexpr void WriteLE64(std::uint8_t* p, std::uint64_t value)
{
    WriteLE32(p, static_cast<std::uint32_t>(value));
    WriteLE32(p + 4, static_cast<std::uint32_t>(value >> 32));
}
