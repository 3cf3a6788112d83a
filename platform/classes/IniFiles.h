// INI files: sections of "key=value" lines, read and written by name.
//
// Section and key names are matched without regard to case and keep their
// first spelling and order. Lines starting with ';' or '#' are comments; a
// line without '=' inside a section is a key with an empty value (as option
// files write "skip-networking"); blanks around names and values are dropped
// and a value wrapped in matching quotes loses them. TMemIniFile keeps the
// file in memory until UpdateFile; TIniFile writes every change through.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <string_view>
#include <vector>

class TStrings;

class TMemIniFile : public TObject {
public:
    // Reads the file when it exists (a Windows-style path); a missing file
    // gives an empty one.
    explicit TMemIniFile(const AnsiString& fileName);
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    [[nodiscard]] const AnsiString& FileName() const { return fileName_; }

    [[nodiscard]] AnsiString ReadString(std::string_view section, std::string_view ident,
                                        const AnsiString& defaultValue) const;
    // Decimal or $hex; the default for a missing or malformed value.
    [[nodiscard]] int ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const;
    // "0" is false, any other number true; the default otherwise.
    [[nodiscard]] bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;
    virtual void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int value);
    void WriteBool(std::string_view section, std::string_view ident, bool value);

    [[nodiscard]] bool SectionExists(std::string_view section) const;
    [[nodiscard]] bool ValueExists(std::string_view section, std::string_view ident) const;
    // The key names of a section, the section names, "key=value" lines.
    void ReadSection(std::string_view section, TStrings& keys) const;
    void ReadSections(TStrings& sections) const;
    void ReadSectionValues(std::string_view section, TStrings& lines) const;
    virtual void EraseSection(std::string_view section);
    virtual void DeleteKey(std::string_view section, std::string_view ident);

    // The whole file as text, and back.
    [[nodiscard]] AnsiString GetText() const;
    void SetText(std::string_view text);
    // Writes the file, creating its folder when needed.
    void UpdateFile();

protected:
    struct Entry {
        AnsiString key;
        AnsiString value;
    };
    struct Section {
        AnsiString name;
        std::vector<Entry> entries;
    };

    [[nodiscard]] const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);

    AnsiString fileName_;
    std::vector<Section> sections_;
};

class TIniFile : public TMemIniFile {
public:
    using TMemIniFile::TMemIniFile;

    void WriteString(std::string_view section, std::string_view ident, std::string_view value) override;
    void EraseSection(std::string_view section) override;
    void DeleteKey(std::string_view section, std::string_view ident) override;
};
