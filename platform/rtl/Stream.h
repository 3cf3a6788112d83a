// Byte streams: the abstract TStream and its memory, string, handle and file
// implementations.
//
// Positions and counts are 64-bit. A stream may be positioned beyond its end:
// reading there gives nothing, and writing there first fills the gap with
// zero bytes. Seeking to a position before the beginning fails: Seek answers
// -1 and the position stays where it was, for every kind of stream.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <string>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
// The older names of the same origins.
inline constexpr TSeekOrigin soFromBeginning = soBeginning;
inline constexpr TSeekOrigin soFromCurrent = soCurrent;
inline constexpr TSeekOrigin soFromEnd = soEnd;

class TStream : public TObject {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Transfer up to `count` bytes at the position and advance it; the answer
    // is the number of bytes moved (0 at the end, or for a negative count).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Answers the new position, or -1 when it would lie before the beginning
    // or the underlying file refuses (the position is then unchanged).
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
    virtual std::int64_t Size();
    // Truncates or extends (with zeros). When the stream shrinks below the
    // position, the position moves to the new end.
    virtual void SetSize(std::int64_t size);

    // Transfer exactly `count` bytes, or raise EReadError "Stream read error"
    // / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);

    // Copies `count` bytes from the source's position to this stream and
    // answers the count. A count of 0 means the whole source: it is first
    // positioned at its beginning. A source shorter than `count` raises
    // EReadError; a negative count copies nothing.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);

    // Little-endian integers, as the file formats store them. Reads raise
    // EReadError at the end of the stream; writes raise EWriteError.
    std::uint8_t ReadUInt8();
    std::uint16_t ReadUInt16LE();
    std::uint32_t ReadUInt32LE();
    std::uint64_t ReadUInt64LE();
    void WriteUInt8(std::uint8_t value);
    void WriteUInt16LE(std::uint16_t value);
    void WriteUInt32LE(std::uint32_t value);
    void WriteUInt64LE(std::uint64_t value);
};

// A stream over a block of memory that grows as it is written.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    // Raises EStreamError for a negative size or when memory runs out.
    void SetSize(std::int64_t size) override;

    // The bytes, valid until the size next changes.
    [[nodiscard]] void* Memory() { return data_.data(); }
    [[nodiscard]] const void* Memory() const { return data_.data(); }
    // Empties the stream and releases its memory.
    void Clear();

    // Replaces the contents with the whole of `source` (read from its
    // beginning) or of the file. The position is kept, within the new size.
    void LoadFromStream(TStream& source);
    void LoadFromFile(const AnsiString& fileName);
    // Writes the whole contents, whatever the position.
    void SaveToStream(TStream& target) const;
    void SaveToFile(const AnsiString& fileName) const;

protected:
    std::string data_;

private:
    std::int64_t position_ = 0;
};

// A memory stream whose bytes are an AnsiString.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(const AnsiString& data = AnsiString());

    [[nodiscard]] const AnsiString& DataString() const { return data_; }
    // Up to `count` bytes from the position (fewer at the end).
    AnsiString ReadString(std::int64_t count);
    void WriteString(std::string_view text);
};

// A stream over an open POSIX file descriptor that it does not own.
class THandleStream : public TStream {
public:
    explicit THandleStream(int handle) : handle_(handle) {}

    // A short count means end of file, or an error after the bytes counted
    // (a full disk, for instance): WriteBuffer turns it into EWriteError.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    // Raises EOSError when the file cannot be resized.
    void SetSize(std::int64_t size) override;

    [[nodiscard]] int Handle() const { return handle_; }

protected:
    int handle_;
};

// File modes. The access mode sits in the low two bits; fmCreate creates the
// file or empties an existing one, and may be combined with a share flag.
inline constexpr std::uint16_t fmCreate = 0xFF00;
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
// Share flags are accepted for compatibility but not enforced: Linux has no
// mandatory file locking, and nothing in the program depends on being
// refused access to a file that another process holds.
inline constexpr std::uint16_t fmShareCompat = 0x0000;
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyRead = 0x0030;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;

// A stream over a named file, which it opens and closes.
//
// The name is a Windows-style path as the program builds it; it is converted
// to the native form before the file is opened. Failures raise EFOpenError
// "Cannot open file "<name>". <reason>" or, with fmCreate, EFCreateError
// "Cannot create file "<name>". <reason>", naming the file as given.
class TFileStream : public THandleStream {
public:
    TFileStream(const AnsiString& fileName, std::uint16_t mode);
    ~TFileStream() override;

    [[nodiscard]] const AnsiString& FileName() const { return fileName_; }

private:
    AnsiString fileName_;
};
