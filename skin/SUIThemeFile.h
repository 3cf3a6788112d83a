// The theme pack file: one complete theme in a single file, its pictures as
// whole bitmap files and its colours, integers and booleans by key name.
//
// Layout (all numbers little-endian, nothing compressed):
//
//   offset 0   header, 24 bytes: the magic "Tessrow_TB" and two zero bytes,
//              the header size (24), a reserved word (1), the offset of the
//              first record (24)
//   then       records of 77 bytes, each followed by its data:
//                0  name, 64 bytes, zero padded (a 64-character name has no
//                   terminator)
//               64  kind: 0 file, 1 integer, 2 boolean, 3 string
//               65  data offset (absolute)
//               69  data size
//               73  next record offset (absolute); 0 ends the chain
//   last       the end record: all zero but kind 2
//
// The writer writes file entries first, then strings, integers and booleans,
// each group in the order added. Names are compared without regard to case
// and the first entry of a name wins, in the writer and in the reader.
//
// The reader takes no file on trust: every record and the data it reads
// must lie inside the file and each record must start after the one before,
// so a damaged or hostile file is refused with EReadError instead of being
// followed outside its bytes or round in a loop.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <memory>

class TMemoryStream;
class TStream;
class TStringList;

// The magic text at the start of every theme pack.
inline constexpr const char* SUIThemeFileMagic = "Tessrow_TB";
// The message of every refusal of a theme pack.
inline constexpr const char* SUIInvalidSkinFileText = "Invalid skin file for Tessrow!";

// Record kinds of a theme pack.
enum TsuiThemeFileKind : std::uint8_t { tfkFile = 0, tfkInteger = 1, tfkBoolean = 2, tfkString = 3 };

inline constexpr int SUIThemeFileHeaderSize = 24;
inline constexpr int SUIThemeFileRecordSize = 77;
inline constexpr int SUIThemeFileNameSize = 64;

// True when the file exists, can be read and its first 12 bytes, read as
// text up to the first zero byte, are the magic. Never raises.
[[nodiscard]] bool IsSUIThemeFile(const AnsiString& path);
// The same test on bytes already in memory.
[[nodiscard]] bool IsSUIThemeData(const void* data, std::size_t size);

// Collects entries and writes them as one theme pack.
class TsuiThemeFileWriter : public TObject {
public:
    explicit TsuiThemeFileWriter(const AnsiString& fileName);
    // Saves the file when no Save has succeeded yet; never raises (a failure
    // here is lost, so call Save yourself to hear of it).
    ~TsuiThemeFileWriter() override;
    TsuiThemeFileWriter(const TsuiThemeFileWriter&) = delete;
    TsuiThemeFileWriter& operator=(const TsuiThemeFileWriter&) = delete;

    // Each appends a line "name=value" to its list; nothing is written yet.
    void AddFile(const AnsiString& name, const AnsiString& path);
    void AddStr(const AnsiString& name, const AnsiString& value);
    void AddInteger(const AnsiString& name, int value);
    void AddBool(const AnsiString& name, bool value);

    // Writes the whole file, replacing any file of that name. Raises
    // EFCreateError / EFOpenError when the target cannot be made or an
    // embedded file cannot be read, EConvertError for a value that is no
    // decimal integer.
    void Save();

    [[nodiscard]] const AnsiString& FileName() const { return fileName_; }

private:
    AnsiString fileName_;
    std::unique_ptr<TStringList> files_;
    std::unique_ptr<TStringList> integers_;
    std::unique_ptr<TStringList> bools_;
    std::unique_ptr<TStringList> strings_;
    bool saved_ = false;
};

// A theme pack read into memory, served by entry name.
// Ownership: the reader owns the memory streams of its file entries.
class TsuiThemeFileReader : public TObject {
public:
    // An empty reader, for Load.
    TsuiThemeFileReader();
    // Loads the file at once (Load). Raises EFOpenError when it cannot be
    // opened and EReadError "Invalid skin file for Tessrow!" when it is damaged.
    explicit TsuiThemeFileReader(const AnsiString& path);
    // Loads a pack held in a stream (from its beginning to its end).
    explicit TsuiThemeFileReader(TStream& stream);
    ~TsuiThemeFileReader() override;
    TsuiThemeFileReader(const TsuiThemeFileReader&) = delete;
    TsuiThemeFileReader& operator=(const TsuiThemeFileReader&) = delete;

    void Load(const AnsiString& path);
    void Load(TStream& stream);
    void Load(const void* data, std::size_t size);

    // The data of the first file entry of that name, rewound; nullptr when
    // there is none. The stream stays the reader's.
    [[nodiscard]] TMemoryStream* GetFile(const AnsiString& name) const;
    // The integer of that name; -1 when there is none.
    [[nodiscard]] int GetInteger(const AnsiString& name) const;
    // True when the stored byte is not 0; false when there is none.
    [[nodiscard]] bool GetBool(const AnsiString& name) const;
    // The string of that name; empty when there is none.
    [[nodiscard]] AnsiString GetStr(const AnsiString& name) const;

    // The four lists as the reader keeps them: file entries (name, object =
    // data stream), then "name=value" lines of integers, booleans, strings.
    [[nodiscard]] const TStringList& Files() const { return *files_; }
    [[nodiscard]] const TStringList& Integers() const { return *integers_; }
    [[nodiscard]] const TStringList& Bools() const { return *bools_; }
    [[nodiscard]] const TStringList& Strings() const { return *strings_; }

private:
    void Clear();

    std::unique_ptr<TStringList> files_;
    std::unique_ptr<TStringList> integers_;
    std::unique_ptr<TStringList> bools_;
    std::unique_ptr<TStringList> strings_;
};
