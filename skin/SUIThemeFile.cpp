// The theme pack file: writer, reader and the magic test.
#include "skin/SUIThemeFile.h"

#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// The magic fills the first 12 bytes of the header, and the header's first size word starts right
// after it at offset 12.
constexpr int kMagicSize = 12;

using TRecord = std::array<std::uint8_t, SUIThemeFileRecordSize>;

// A record for `name` (cut to 64 characters) whose data follows it at
// `position` + 77.
TRecord MakeRecord(const AnsiString& name, TsuiThemeFileKind kind, std::int64_t position, std::uint32_t dataSize)
{
    // The record starts zero-filled, so a name shorter than 64 characters is padded with zeros. A
    // 64-character name is copied with no terminator, which the reader allows for with strnlen.
    TRecord record{};
    std::memcpy(record.data(), name.data(), std::min<std::size_t>(name.size(), SUIThemeFileNameSize));
    record[64] = kind;
    // Offsets are absolute, and the data starts right after the 77-byte record. Example: a record
    // written at position 24 with 10 bytes of data gets data offset 101 and next offset 111.
    const auto dataOffset = static_cast<std::uint32_t>(position + SUIThemeFileRecordSize);
    WriteLE32(&record[65], dataOffset);
    WriteLE32(&record[69], dataSize);
    // The next offset points past this record's data, which is exactly where Save writes the
    // following record. A real record therefore never has 0 here, which leaves 0 free to mark the
    // end.
    WriteLE32(&record[73], dataOffset + dataSize);
    return record;
}

// Every refusal of a pack goes through here, so all refusals share one exception type and one
// message.
[[noreturn]] void Damaged()
{
    throw EReadError(SUIInvalidSkinFileText);
}

}  // namespace

// ============================================================================
// Magic test
// ============================================================================

bool IsSUIThemeData(const void* data, std::size_t size)
{
    // A buffer shorter than the magic area cannot match. Checking this first also keeps strnlen
    // inside the buffer.
    if (size < kMagicSize)
        return false;
    const char* bytes = static_cast<const char*>(data);
    // The text is what stands before the first zero byte of the 12.
    const std::size_t length = strnlen(bytes, kMagicSize);
    // Only the bytes before the first zero are compared, so the magic may be zero-padded up to 12
    // bytes. Twelve non-zero bytes give a longer text, which does not match.
    return std::string_view(bytes, length) == SUIThemeFileMagic;
}

bool IsSUIThemeFile(const AnsiString& path)
{
    // Any exception from opening or reading turns into false, so callers can probe any path
    // without guarding.
    try {
        if (!FileExists(path))
            return false;
        TFileStream file(path, fmOpenRead | fmShareDenyNone);
        char magic[kMagicSize];
        // A short read means the file is shorter than the magic area.
        if (file.Read(magic, kMagicSize) != kMagicSize)
            return false;
        return IsSUIThemeData(magic, kMagicSize);
    } catch (const Exception&) {
        return false;
    }
}

// ============================================================================
// Writer
// ============================================================================

TsuiThemeFileWriter::TsuiThemeFileWriter(const AnsiString& fileName)
    : fileName_(fileName), files_(std::make_unique<TStringList>()), integers_(std::make_unique<TStringList>()),
      bools_(std::make_unique<TStringList>()), strings_(std::make_unique<TStringList>())
{}

// saved_ is set only when Save finishes, so the destructor writes only when Save was never called
// or raised.
TsuiThemeFileWriter::~TsuiThemeFileWriter()
{
    if (saved_)
        return;
    try {
        Save();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not raise
    }
}

void TsuiThemeFileWriter::AddFile(const AnsiString& name, const AnsiString& path)
{
    files_->Add(name + "=" + path);
}

void TsuiThemeFileWriter::AddStr(const AnsiString& name, const AnsiString& value)
{
    strings_->Add(name + "=" + value);
}

void TsuiThemeFileWriter::AddInteger(const AnsiString& name, int value)
{
    integers_->Add(name + "=" + IntToStr(value));
}

void TsuiThemeFileWriter::AddBool(const AnsiString& name, bool value)
{
    bools_->Add(name + "=" + (value ? "1" : "0"));
}

void TsuiThemeFileWriter::Save()
{
    // Values are converted before the file is touched, so a bad value leaves
    // any earlier file of that name as it was.
    std::vector<std::int32_t> integers;
    for (int i = 0; i < integers_->Count(); ++i)
        integers.push_back(StrToInt(integers_->ValueFromIndex(i)));
    std::vector<std::uint8_t> bools;
    for (int i = 0; i < bools_->Count(); ++i)
        bools.push_back(static_cast<std::uint8_t>(StrToInt(bools_->ValueFromIndex(i)) & 0xFF));

    // fmCreate replaces the target. An exception after this point leaves whatever has been written
    // so far.
    TFileStream out(fileName_, fmCreate);
    std::array<std::uint8_t, SUIThemeFileHeaderSize> header{};
    std::memcpy(header.data(), SUIThemeFileMagic, std::strlen(SUIThemeFileMagic));
    // The words at 12, 16 and 20 hold the header size, the reserved 1 and the first record's
    // offset. Records follow the header at once, so the first word and the last are equal.
    WriteLE32(&header[12], SUIThemeFileHeaderSize);
    WriteLE32(&header[16], 1);
    WriteLE32(&header[20], SUIThemeFileHeaderSize);
    out.WriteBuffer(header.data(), header.size());

    for (int i = 0; i < files_->Count(); ++i) {
        // The path is looked up by name, so a name added twice embeds the
        // first file twice.
        const AnsiString name = files_->Names(i);
        TFileStream in(files_->Values(name), fmOpenRead | fmShareDenyNone);
        const std::int64_t size = in.Size();
        // The size is compared with the room left below the 32-bit limit at the current position.
        // The check is written as a subtraction so the sum cannot wrap.
        if (size > 0xFFFFFFFFLL - out.Position())
            throw EWriteError("Theme file too large");
        const TRecord record = MakeRecord(name, tfkFile, out.Position(), static_cast<std::uint32_t>(size));
        out.WriteBuffer(record.data(), record.size());
        // An empty file still gets a record, with data size 0 and no data bytes.
        if (size > 0)
            out.CopyFrom(in, size);
    }
    for (int i = 0; i < strings_->Count(); ++i) {
        const AnsiString value = strings_->ValueFromIndex(i);
        const TRecord record =
            MakeRecord(strings_->Names(i), tfkString, out.Position(), static_cast<std::uint32_t>(value.size()));
        out.WriteBuffer(record.data(), record.size());
        out.WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
    }
    for (int i = 0; i < integers_->Count(); ++i) {
        const TRecord record = MakeRecord(integers_->Names(i), tfkInteger, out.Position(), 4);
        out.WriteBuffer(record.data(), record.size());
        // The integer is stored as 4 little-endian bytes. A negative value keeps its
        // two's-complement bits, and the reader casts it back to int32.
        out.WriteUInt32LE(static_cast<std::uint32_t>(integers[static_cast<std::size_t>(i)]));
    }
    for (int i = 0; i < bools_->Count(); ++i) {
        const TRecord record = MakeRecord(bools_->Names(i), tfkBoolean, out.Position(), 1);
        out.WriteBuffer(record.data(), record.size());
        out.WriteUInt8(bools[static_cast<std::size_t>(i)]);
    }
    // The end record's zero next offset is what stops the reader's loop. The reader never looks at
    // the kind of this record.
    TRecord end{};
    end[64] = tfkBoolean;
    out.WriteBuffer(end.data(), end.size());
    saved_ = true;
}

// ============================================================================
// Reader
// ============================================================================

TsuiThemeFileReader::TsuiThemeFileReader()
    : files_(std::make_unique<TStringList>(true)), integers_(std::make_unique<TStringList>()),
      bools_(std::make_unique<TStringList>()), strings_(std::make_unique<TStringList>())
{}

TsuiThemeFileReader::TsuiThemeFileReader(const AnsiString& path) : TsuiThemeFileReader()
{
    Load(path);
}

TsuiThemeFileReader::TsuiThemeFileReader(TStream& stream) : TsuiThemeFileReader()
{
    Load(stream);
}

TsuiThemeFileReader::~TsuiThemeFileReader() = default;

void TsuiThemeFileReader::Clear()
{
    files_->Clear();
    integers_->Clear();
    bools_->Clear();
    strings_->Clear();
}

void TsuiThemeFileReader::Load(const AnsiString& path)
{
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    Load(file);
}

void TsuiThemeFileReader::Load(TStream& stream)
{
    // Rewinding first means a stream that was already read from still loads from its beginning.
    stream.SetPosition(0);
    const std::int64_t size = stream.Size();
    // A pack addresses its bytes with 32-bit offsets; anything longer is no pack.
    if (size < 0 || size > 0xFFFFFFFFLL)
        Damaged();
    // The whole pack is parsed from this one buffer, so every offset check is made against its
    // size.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    stream.ReadBuffer(bytes.data(), size);
    Load(bytes.data(), bytes.size());
}

void TsuiThemeFileReader::Load(const void* data, std::size_t size)
{
    Clear();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto fileSize = static_cast<std::uint64_t>(size);
    // Inside the file: [offset, offset + count) within its bytes.
    const auto inside = [fileSize](std::uint64_t offset, std::uint64_t count) {
        // offset is checked before the subtraction, so no addition can wrap. Example: fileSize
        // 100, offset 90, count 20 gives 20 > 10, so the range is outside.
        return offset <= fileSize && count <= fileSize - offset;
    };
    try {
        if (!inside(0, SUIThemeFileHeaderSize))
            Damaged();
        // Only the first-record word is read from the header; the magic and the other words are
        // not checked here.
        std::uint64_t recordOffset = ReadLE32(bytes + 20);
        if (!inside(recordOffset, SUIThemeFileRecordSize))
            Damaged();
        const std::uint8_t* record = bytes + recordOffset;
        for (;;) {
            // next is read before anything else. A record whose next is 0 ends the loop, and its
            // other fields are never looked at.
            const std::uint64_t next = ReadLE32(record + 73);
            if (next == 0)
                break;
            const std::uint64_t dataOffset = ReadLE32(record + 65);
            const std::uint64_t dataSize = ReadLE32(record + 69);
            // The data range is checked for every kind, including kinds that are then skipped.
            if (!inside(dataOffset, dataSize))
                Damaged();
            const std::uint8_t* payload = bytes + dataOffset;
            // The name ends at the first zero byte or after 64 bytes, whichever comes first.
            const AnsiString name(reinterpret_cast<const char*>(record),
                                  strnlen(reinterpret_cast<const char*>(record), SUIThemeFileNameSize));
            switch (record[64]) {
            case tfkFile: {
                auto stream = std::make_unique<TMemoryStream>();
                stream->WriteBuffer(payload, static_cast<std::int64_t>(dataSize));
                stream->SetPosition(0);
                // files_ owns its objects. The unique_ptr is released only after AddObject
                // returns, so the stream is freed if AddObject raises.
                files_->AddObject(name, stream.get());
                stream.release();
                break;
            }
            case tfkInteger:
                // The data size may be below 4, so the 4 bytes read here are checked on their own.
                if (!inside(dataOffset, 4))
                    Damaged();
                integers_->Add(name + "=" + IntToStr(static_cast<std::int32_t>(ReadLE32(payload))));
                break;
            case tfkBoolean:
                if (!inside(dataOffset, 1))
                    Damaged();
                // The byte is stored as its decimal value from 0 to 255; GetBool later turns it
                // back into true or false.
                bools_->Add(name + "=" + IntToStr(payload[0]));
                break;
            case tfkString:
                strings_->Add(name + "=" +
                              AnsiString(reinterpret_cast<const char*>(payload), static_cast<std::size_t>(dataSize)));
                break;
            default: break;  // a kind of a later version: skipped
            }
            // Records only move forward, so the chain ends.
            if (next <= recordOffset || !inside(next, SUIThemeFileRecordSize))
                Damaged();
            recordOffset = next;
            record = bytes + recordOffset;
        }
    } catch (...) {
        // Any failure empties all four lists, so the reader never holds half a pack. Clearing
        // files_ frees its streams.
        Clear();
        throw;
    }
}

TMemoryStream* TsuiThemeFileReader::GetFile(const AnsiString& name) const
{
    const int index = files_->IndexOf(name);
    if (index < 0)
        return nullptr;
    auto* stream = static_cast<TMemoryStream*>(files_->Objects(index));
    // Every call rewinds the stream, so callers share one position and each gets the data from its
    // start.
    stream->SetPosition(0);
    return stream;
}

int TsuiThemeFileReader::GetInteger(const AnsiString& name) const
{
    int value = 0;
    // A missing name gives an empty value, TryStrToInt fails and the result is -1. A stored -1
    // looks the same as a missing entry.
    return TryStrToInt(integers_->Values(name), value) ? value : -1;
}

bool TsuiThemeFileReader::GetBool(const AnsiString& name) const
{
    int value = 0;
    // Only the low byte counts, so a stored value is true exactly when that byte is not 0.
    return TryStrToInt(bools_->Values(name), value) && (value & 0xFF) != 0;
}

AnsiString TsuiThemeFileReader::GetStr(const AnsiString& name) const
{
    return strings_->Values(name);
}
