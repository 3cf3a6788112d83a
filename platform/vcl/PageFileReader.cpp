// TPageFileReader: reading a page's file whole, or past the page shown
// (see PageFileReader.h).
#include "platform/vcl/PageFileReader.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Of a page read again from the file it was read from (the program appends
// to the chat rooms' pages, or writes them anew in place) longer than this,
// the head, the tail and pieces spread between are compared with the bytes
// shown, so that a line costs the same on any page: a page written anew
// moves what follows its first change, into the tail or the pieces. Other
// pages, and a page read from a file put in its place (the order pages are
// deleted and written again), are compared whole.
constexpr std::size_t WholeComparison = 256 * 1024;
constexpr std::size_t EndPiece = 64 * 1024;
constexpr std::size_t MiddlePiece = 4096;
constexpr std::size_t MiddlePieces = 16;

using TFileId = TPageFileReader::TFileId;

TFileId FileIdOf(THandleStream& file)
{
    struct statx status {};
    if (statx(file.Handle(), "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &status) != 0 ||
        (status.stx_mask & (STATX_INO | STATX_BTIME)) != (STATX_INO | STATX_BTIME))
        return {};
    return {status.stx_ino,
            static_cast<unsigned long long>(status.stx_btime.tv_sec) * 1000000000ULL + status.stx_btime.tv_nsec};
}

// Reads the next `count` bytes of `file` into `bytes`; with `rest`, no more
// than `first` of them, cut after the last tag's end (so that no tag and no
// character is cut in two; a part without one is read whole), and the
// number left into `rest`.
void ReadPart(THandleStream& file, std::size_t count, std::string& bytes, std::size_t first, std::size_t* rest)
{
    bytes.resize(rest != nullptr ? std::min(count, first) : count);
    if (!bytes.empty())
        file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    if (bytes.size() == count)
        return;
    const std::size_t end = bytes.rfind('>');
    const std::size_t read = bytes.size();
    bytes.resize(end == std::string::npos ? count : end + 1);
    if (end == std::string::npos)
        file.ReadBuffer(bytes.data() + read, static_cast<std::int64_t>(count - read));
    *rest = count - bytes.size();
}

}  // namespace

bool TPageFileReader::Read(const AnsiString& path, bool again, std::string_view shown, TRead& read, AnsiString& error,
                           std::size_t first)
{
    read.rest = 0;
    read.grown = again && path == path_ && ReadAfter(path, shown, read.bytes, read.file, first, read.rest);
    if (read.grown)
        return true;
    if (read.bytes.capacity() < spare_.capacity())
        read.bytes.swap(spare_);
    return ReadWhole(path, read.bytes, error, &read.file, first, &read.rest);
}

void TPageFileReader::Shown(const AnsiString& path, TRead&& read)
{
    path_ = path;
    file_ = read.file;
    unread_ = read.rest;
    if (read.bytes.capacity() > spare_.capacity())
        spare_ = std::move(read.bytes);
}

bool TPageFileReader::ReadAfter(const AnsiString& path, std::string_view shown, std::string& more, TFileId& file,
                                std::size_t first, std::size_t& rest) const
{
    try {
        TFileStream stream(path, fmOpenRead | fmShareDenyNone);
        const std::int64_t size = stream.Size();
        if (size < static_cast<std::int64_t>(shown.size()))
            return false;
        file = FileIdOf(stream);
        std::array<char, 65536> block;
        const auto same = [&](std::size_t at, std::size_t count) {
            stream.SetPosition(static_cast<std::int64_t>(at));
            for (const std::size_t end = at + count; at < end;) {
                const std::size_t part = std::min(block.size(), end - at);
                stream.ReadBuffer(block.data(), static_cast<std::int64_t>(part));
                if (std::memcmp(block.data(), shown.data() + at, part) != 0)
                    return false;
                at += part;
            }
            return true;
        };
        if (shown.size() <= WholeComparison || file == TFileId{} || file != file_) {
            if (!same(0, shown.size()))
                return false;
        } else {
            if (!same(0, EndPiece) || !same(shown.size() - EndPiece, EndPiece))
                return false;
            const std::size_t stride = (shown.size() - 2 * EndPiece) / (MiddlePieces + 1);
            for (std::size_t piece = 1; piece <= MiddlePieces; ++piece)
                if (!same(EndPiece + piece * stride - MiddlePiece / 2, MiddlePiece))
                    return false;
        }
        stream.SetPosition(static_cast<std::int64_t>(shown.size()));
        ReadPart(stream, static_cast<std::size_t>(size) - shown.size(), more, first, &rest);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TPageFileReader::ReadWhole(const AnsiString& path, std::string& bytes, AnsiString& error, TFileId* id,
                                std::size_t first, std::size_t* rest)
{
    try {
        TFileStream file(path, fmOpenRead | fmShareDenyNone);
        if (id != nullptr)
            *id = FileIdOf(file);
        const std::int64_t size = file.Size();
        // Into the bytes as they are: a string at least as long already is
        // not cleared with zeros first.
        ReadPart(file, static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), bytes, first, rest);
        return true;
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    }
}
