// Damage done to files on purpose, for the tests of what reads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The whole file as bytes.
inline std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Garbage (a fixed pattern, never a valid header) over `count` bytes of the
// file from `offset`.
inline void Overwrite(const std::filesystem::path& file, std::uintmax_t offset, std::size_t count)
{
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string garbage(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        garbage[i] = static_cast<char>((i * 131 + 17) & 0xFF);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(garbage.data(), static_cast<std::streamsize>(count));
}
