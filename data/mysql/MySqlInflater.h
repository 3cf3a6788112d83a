// Inflating the zlib streams of compressed MySQL packets.
//
// `TMySqlInflater::Inflate` answers exactly what zlib's one-call
// `uncompress` answers for the same bytes (the inflated data, or failure for
// a bad header, bad data, a wrong checksum, a stream cut short or one that
// does not give exactly the length announced), but keeps one inflate state
// for every packet of a connection instead of making and freeing one per
// packet, and checks the Adler-32 sum of the output sixteen bytes at a time.
//
// Ownership: the inflater owns its zlib state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The Adler-32 sum of `size` bytes continuing from `adler` (1 to start), as
// zlib's adler32 gives it.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size);

class TMySqlInflater {
public:
    TMySqlInflater();
    ~TMySqlInflater();
    TMySqlInflater(const TMySqlInflater&) = delete;
    TMySqlInflater& operator=(const TMySqlInflater&) = delete;

    // Inflates the zlib stream `source` into exactly `length` bytes at
    // `dest`; false when it is not a whole, sound stream of that length.
    bool Inflate(const std::uint8_t* source, std::size_t sourceLength, std::uint8_t* dest, std::size_t length);

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
