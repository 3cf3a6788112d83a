// INI files in memory and written through.
#include "platform/classes/IniFiles.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

TMemIniFile::TMemIniFile(const AnsiString& fileName) : fileName_(fileName)
{
    // Only an existing file is read, all of it, and parsed by SetText; otherwise the object starts
    // empty but keeps the name for UpdateFile.
    if (!fileName.empty() && FileExists(fileName)) {
        TMemoryStream stream;
        stream.LoadFromFile(fileName);
        SetText(std::string_view(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())));
    }
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const
{
    // Linear, case-insensitive, first match. The returned pointer points into sections_ and is
    // invalidated by any later push_back, so callers take it after adding sections.
    for (const Section& s : sections_)
        if (SameText(s.name, name))
            return &s;
    return nullptr;
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name)
{
    // Casting const away is sound because this overload is only reached through a non-const
    // object.
    return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->FindSection(name));
}

AnsiString TMemIniFile::ReadString(std::string_view section, std::string_view ident,
                                   const AnsiString& defaultValue) const
{
    // A missing section and a missing key both give the default; a present key with an empty value
    // gives the empty string.
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            if (SameText(e.key, ident))
                return e.value;
    return defaultValue;
}

int TMemIniFile::ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const
{
    // An empty default makes a missing key fail the conversion too, so a missing value and a
    // malformed one both end in defaultValue.
    return StrToIntDef(ReadString(section, ident, AnsiString()), defaultValue);
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const
{
    // Example: "2" reads true, while "yes" is not a number and yields the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    // An existing key keeps its first spelling: writing "Port" where "port" exists only changes
    // the value. A new section or key goes at the end.
    Section* s = FindSection(section);
    if (s == nullptr) {
        sections_.push_back(Section{AnsiString(section), {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (SameText(e.key, ident)) {
            e.value = AnsiString(value);
            return;
        }
    }
    s->entries.push_back(Entry{AnsiString(ident), AnsiString(value)});
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    // Written as "1" or "0", the form ReadBool reads back.
    WriteString(section, ident, value ? "1" : "0");
}

bool TMemIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            if (SameText(e.key, ident))
                return true;
    return false;
}

void TMemIniFile::ReadSection(std::string_view section, TStrings& keys) const
{
    keys.BeginUpdate();
    // The list is emptied even when the section is missing, leaving it empty.
    keys.Clear();
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            keys.Add(e.key);
    keys.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings& sections) const
{
    sections.BeginUpdate();
    sections.Clear();
    for (const Section& s : sections_)
        sections.Add(s.name);
    sections.EndUpdate();
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStrings& lines) const
{
    lines.BeginUpdate();
    lines.Clear();
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            lines.Add(e.key + "=" + e.value);
    lines.EndUpdate();
}

void TMemIniFile::EraseSection(std::string_view section)
{
    std::erase_if(sections_, [&](const Section& s) { return SameText(s.name, section); });
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    if (Section* s = FindSection(section))
        std::erase_if(s->entries, [&](const Entry& e) { return SameText(e.key, ident); });
}

AnsiString TMemIniFile::GetText() const
{
    AnsiString text;
    for (const Section& s : sections_) {
        // Sections come out in stored order, each followed by a blank line, with CRLF endings;
        // values go out unquoted, so a value stored as 'x' with its quotes reads back as x after
        // SetText.
        text += "[" + s.name + "]\r\n";
        for (const Entry& e : s.entries)
            text += e.key + "=" + e.value + "\r\n";
        text += "\r\n";
    }
    return text;
}

void TMemIniFile::SetText(std::string_view text)
{
    // Replaces all content. Lines before the first section header are dropped; a repeated header
    // reopens the earlier section, and a repeated key keeps the last value.
    sections_.clear();
    TStringList lines;
    lines.SetText(text);
    Section* current = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const AnsiString line = Trim(lines[i]);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // The name runs from after '[' to the first ']', or to the line's end when there is
            // none: "[ Server ]" gives "Server".
            const AnsiString name =
                Trim(std::string_view(line).substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1));
            current = FindSection(name);
            if (current == nullptr) {
                sections_.push_back(Section{name, {}});
                current = &sections_.back();
            }
            continue;
        }
        if (current == nullptr)
            continue;
        const size_t eq = line.find('=');
        // With no '=' the whole line is the key and the value is empty.
        const AnsiString key = Trim(std::string_view(line).substr(0, eq));
        AnsiString value = eq == AnsiString::npos ? AnsiString() : Trim(std::string_view(line).substr(eq + 1));
        // Quotes are removed only when both ends carry the same one: 'ab' gives ab, while 'ab" and
        // a single quote character stay unchanged.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        bool replaced = false;
        for (Entry& e : current->entries) {
            if (SameText(e.key, key)) {
                e.value = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.push_back(Entry{key, value});
    }
}

void TMemIniFile::UpdateFile()
{
    const AnsiString folder = ExtractFileDir(fileName_);
    // A bare file name has no folder, so nothing is created.
    if (!folder.empty())
        ForceDirectories(folder);
    TStringStream stream(GetText());
    stream.SaveToFile(fileName_);
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    // Each change rewrites the whole file; WriteInteger and WriteBool go through this virtual too.
    TMemIniFile::WriteString(section, ident, value);
    UpdateFile();
}

void TIniFile::EraseSection(std::string_view section)
{
    TMemIniFile::EraseSection(section);
    UpdateFile();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    TMemIniFile::DeleteKey(section, ident);
    UpdateFile();
}
