// SHA-1 (FIPS 180-1) for the password scrambles, computed by libcrypto.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

class TSHA1Managed {
public:
    // SHA-1 output is 20 bytes, which fixes the size of Digest.
    static constexpr int HashSize = 20;
    using Digest = std::array<std::uint8_t, HashSize>;

    [[nodiscard]] static Digest ComputeHash(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static Digest ComputeHash(std::span<const std::uint8_t> bytes, int offset, int count)
    {
        // Offset and count must lie within the bytes, because std::span::subspan has undefined
        // behaviour outside its range.
        return ComputeHash(bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)));
    }
    [[nodiscard]] static Digest ComputeHash(std::string_view text)
    {
        // The text's bytes are hashed as they are, with no terminator and no change of encoding.
        return ComputeHash({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
};
