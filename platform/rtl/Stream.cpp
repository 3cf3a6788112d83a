// Byte streams: the abstract TStream and its memory, string, handle and file
// implementations.
#include "platform/rtl/Stream.h"

#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest single read or write handed to the kernel; larger transfers
// loop. It keeps every count well inside ssize_t on any platform.
constexpr std::int64_t kMaxSystemTransfer = std::int64_t{1} << 30;

// The buffer CopyFrom moves data through.
constexpr std::int64_t kCopyBufferSize = 64 * 1024;

// `base + offset`, or -1 when the sum overflows or lies before the beginning.
std::int64_t SeekTarget(std::int64_t base, std::int64_t offset)
{
    std::int64_t target = 0;
    // Base 10 with offset -20 gives -10, which is rejected as -1. An overflow is rejected the same
    // way.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return -1;
    return target;
}

[[noreturn]] void RaiseOutOfMemory()
{
    throw EStreamError("Out of memory while expanding memory stream");
}

// Resizes `data`, raising EStreamError instead of the standard exceptions.
void ResizeBytes(std::string& data, std::int64_t size)
{
    if (size < 0)
        throw EStreamError("Stream size cannot be negative");
    // Checking against max_size first stops a size that does not fit in size_t from reaching
    // resize.
    if (static_cast<std::uint64_t>(size) > data.max_size())
        RaiseOutOfMemory();
    // The standard exceptions are turned into EStreamError, so callers only have to catch stream
    // errors.
    try {
        data.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    } catch (const std::length_error&) {
        RaiseOutOfMemory();
    }
}

int OpenFileHandle(const AnsiString& fileName, std::uint16_t mode)
{
    // Every fmCreate bit must be present for the mode to count as create. Create opens for read
    // and write and truncates the file.
    const bool create = (mode & fmCreate) == fmCreate;
    int flags = O_CLOEXEC;
    int error = 0;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (mode & 3) {
        case fmOpenRead: flags |= O_RDONLY; break;
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        // Any access value other than the three open modes is refused with EINVAL.
        default: error = EINVAL; break;
        }
    }
    int handle = -1;
    if (error == 0) {
        const std::string path = NativePath(fileName);
        // Mode 0666, reduced by the umask, only matters when the file is created.
        handle = ::open(path.c_str(), flags, 0666);
        if (handle < 0) {
            error = errno;
        } else {
            // A directory opens read-only on Linux, but it is no file to
            // stream; refuse it as Windows does.
            struct stat info {};
            if (::fstat(handle, &info) == 0 && S_ISDIR(info.st_mode)) {
                ::close(handle);
                handle = -1;
                error = EISDIR;
            }
        }
    }
    if (handle >= 0)
        return handle;
    const std::string reason = std::strerror(error);
    // The message carries the strerror text, and the exception type says whether creating or
    // opening failed.
    if (create)
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
}

}  // namespace

// --- TStream -----------------------------------------------------------------

std::int64_t TStream::Size()
{
    // The size is found by seeking to the end, and the old position is then restored. This only
    // works for a stream that can seek.
    const std::int64_t position = Seek(0, soCurrent);
    const std::int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t /*size*/)
{
    // A stream that cannot change its size ignores the request.
}

void TStream::ReadBuffer(void* buffer, std::int64_t count)
{
    // A short read throws. A count of zero skips the call.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    // A count of zero means the whole source from its start, so the source's position is reset
    // first.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count <= 0)
        return 0;
    // The buffer is at most 64 KiB, or the count when that is smaller.
    std::vector<char> buffer(static_cast<size_t>(std::min(count, kCopyBufferSize)));
    std::int64_t remaining = count;
    while (remaining > 0) {
        const std::int64_t chunk = std::min(remaining, kCopyBufferSize);
        // A short source throws EReadError, which can leave earlier chunks already written.
        source.ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.data(), chunk);
        remaining -= chunk;
    }
    return count;
}

std::uint8_t TStream::ReadUInt8()
{
    std::uint8_t value = 0;
    ReadBuffer(&value, 1);
    return value;
}

std::uint16_t TStream::ReadUInt16LE()
{
    std::uint8_t bytes[2];
    ReadBuffer(bytes, sizeof bytes);
    // Bytes are decoded little-endian whatever the host's byte order.
    return ReadLE16(bytes);
}

std::uint32_t TStream::ReadUInt32LE()
{
    std::uint8_t bytes[4];
    ReadBuffer(bytes, sizeof bytes);
    return ReadLE32(bytes);
}

std::uint64_t TStream::ReadUInt64LE()
{
    std::uint8_t bytes[8];
    ReadBuffer(bytes, sizeof bytes);
    return ReadLE64(bytes);
}

void TStream::WriteUInt8(std::uint8_t value)
{
    WriteBuffer(&value, 1);
}

void TStream::WriteUInt16LE(std::uint16_t value)
{
    std::uint8_t bytes[2];
    WriteLE16(bytes, value);
    WriteBuffer(bytes, sizeof bytes);
}

void TStream::WriteUInt32LE(std::uint32_t value)
{
    std::uint8_t bytes[4];
    WriteLE32(bytes, value);
    WriteBuffer(bytes, sizeof bytes);
}

void TStream::WriteUInt64LE(std::uint64_t value)
{
    std::uint8_t bytes[8];
    WriteLE64(bytes, value);
    WriteBuffer(bytes, sizeof bytes);
}

// --- TMemoryStream -----------------------------------------------------------

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    // The position can lie past the end after Seek, which makes available negative and the read
    // return 0.
    const std::int64_t available = Size() - position_;
    if (count <= 0 || available <= 0)
        return 0;
    const std::int64_t n = std::min(count, available);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    std::int64_t end = 0;
    // A position plus count that overflows is reported like a failed allocation.
    if (__builtin_add_overflow(position_, count, &end))
        RaiseOutOfMemory();
    // Writing past the end grows the data. With size 4, position 10 and a 2-byte write, the data
    // resizes to 12 and bytes 4 to 9 become zero.
    if (end > Size())
        ResizeBytes(data_, end);
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = 0;
    switch (origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = position_; break;
    case soEnd: base = Size(); break;
    default: return -1;
    }
    const std::int64_t target = SeekTarget(base, offset);
    // A rejected target returns -1 and leaves the position unchanged.
    if (target >= 0)
        position_ = target;
    return target;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    ResizeBytes(data_, size);
    // The position is clamped so it never points beyond a shrunk end.
    position_ = std::min(position_, size);
}

void TMemoryStream::Clear()
{
    data_.clear();
    // shrink_to_fit asks for the storage to be released, not only emptied.
    data_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    if (&source == this)
        return;
    source.SetPosition(0);
    const std::int64_t size = source.Size();
    // Reading into a separate string and swapping leaves the current data untouched if the read
    // throws.
    std::string bytes;
    ResizeBytes(bytes, size);
    source.ReadBuffer(bytes.data(), size);
    data_.swap(bytes);
    // The position is kept, clamped to the new size.
    position_ = std::min(position_, size);
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) const
{
    // The whole content is written, whatever the current position.
    target.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

void TMemoryStream::SaveToFile(const AnsiString& fileName) const
{
    // fmCreate truncates an existing file. The file is closed when `file` leaves scope.
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// --- TStringStream -----------------------------------------------------------

TStringStream::TStringStream(const AnsiString& data)
{
    data_ = data;
}

AnsiString TStringStream::ReadString(std::int64_t count)
{
    const std::int64_t available = Size() - Position();
    // The count is clamped to the remaining bytes. A zero or negative result gives an empty text.
    const std::int64_t n = std::min(count, available);
    if (n <= 0)
        return AnsiString();
    AnsiString text(static_cast<size_t>(n), '\0');
    // The text is trimmed to the byte count that Read actually returned.
    text.resize(static_cast<size_t>(Read(text.data(), n)));
    return text;
}

void TStringStream::WriteString(std::string_view text)
{
    Write(text.data(), static_cast<std::int64_t>(text.size()));
}

// --- THandleStream -----------------------------------------------------------

std::int64_t THandleStream::Read(void* buffer, std::int64_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        // Each system call moves at most 1 GiB, so larger counts loop.
        const auto chunk = static_cast<size_t>(std::min(count - done, kMaxSystemTransfer));
        const ssize_t n = ::read(handle_, bytes + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file, and any other error also ends the loop. The partial count is
        // returned, and ReadBuffer turns a short result into EReadError.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

std::int64_t THandleStream::Write(const void* buffer, std::int64_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const auto chunk = static_cast<size_t>(std::min(count - done, kMaxSystemTransfer));
        const ssize_t n = ::write(handle_, bytes + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // A failed or zero-byte write ends the loop with the partial count, which WriteBuffer
        // turns into EWriteError.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    int whence = SEEK_SET;
    switch (origin) {
    case soBeginning: whence = SEEK_SET; break;
    case soCurrent: whence = SEEK_CUR; break;
    case soEnd: whence = SEEK_END; break;
    default: return -1;
    }
    const off_t result = ::lseek(handle_, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

std::int64_t THandleStream::Size()
{
    struct stat info {};
    if (::fstat(handle_, &info) != 0)
        return -1;
    // Pipes and devices fall back to seeking, which gives -1 when the handle cannot seek.
    if (S_ISREG(info.st_mode))
        return static_cast<std::int64_t>(info.st_size);
    return TStream::Size();
}

void THandleStream::SetSize(std::int64_t size)
{
    if (::ftruncate(handle_, static_cast<off_t>(size)) != 0)
        RaiseLastOSError(errno);
    // ftruncate does not move the offset, so a position past the new end is pulled back to it.
    if (Position() > size)
        Seek(size, soBeginning);
}

// --- TFileStream -------------------------------------------------------------

TFileStream::TFileStream(const AnsiString& fileName, std::uint16_t mode)
    : THandleStream(OpenFileHandle(fileName, mode)), fileName_(fileName)
{}

// If OpenFileHandle throws, the object is never built and this destructor does not run, so handle_
// is always a descriptor that was opened.
TFileStream::~TFileStream()
{
    ::close(handle_);
}
