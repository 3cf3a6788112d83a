// Column descriptions and version texts.
#include "data/mysql/MyCall.h"

#include "platform/rtl/Format.h"

namespace {

std::string_view DigitRun(std::string_view text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return start < text.size() ? text.substr(start, end - start) : std::string_view();
}

}  // namespace

TMySqlFieldInfo MySqlFieldInfo(AnsiString name, AnsiString orgName, AnsiString table, AnsiString orgTable,
                               AnsiString db, AnsiString def, std::int32_t length, std::int32_t decimals,
                               std::int32_t maxLength, std::int32_t flags, std::int32_t charsetNr,
                               std::uint8_t fieldType)
{
    TMySqlFieldInfo info;
    info.Name = std::move(name);
    info.OrgName = std::move(orgName);
    info.Table = std::move(table);
    info.OrgTable = std::move(orgTable);
    info.Db = std::move(db);
    info.Def = std::move(def);
    info.Length = length;
    info.Decimals = decimals;
    info.MaxLength = maxLength;
    info.Flags = flags;
    info.CharsetNr = charsetNr;
    info.FieldType = fieldType;
    // NUM_FLAG comes from the type alone, so callers need not pass it; a NUM_FLAG already in flags
    // stays set for any type.
    if (IsNumField(info))
        info.Flags |= NUM_FLAG;
    return info;
}

bool IsNumField(const TMySqlFieldInfo& info)
{
    switch (info.FieldType) {
    case FIELD_TYPE_DECIMAL:
    case FIELD_TYPE_TINY:
    case FIELD_TYPE_SHORT:
    case FIELD_TYPE_LONG:
    case FIELD_TYPE_FLOAT:
    case FIELD_TYPE_DOUBLE:
    case FIELD_TYPE_NULL:
    case FIELD_TYPE_LONGLONG:
    case FIELD_TYPE_INT24:
    case FIELD_TYPE_YEAR: return true;
    // A TIMESTAMP is numeric only at display length 14 or 8; every other length falls through to
    // false.
    case FIELD_TYPE_TIMESTAMP: return info.Length == 14 || info.Length == 8;
    default: return false;
    }
}

bool IsNotNull(const TMySqlFieldInfo& info)
{
    return (info.Flags & NOT_NULL_FLAG) != 0;
}
bool IsPrimaryKey(const TMySqlFieldInfo& info)
{
    return (info.Flags & PRI_KEY_FLAG) != 0;
}
bool IsUniqueKey(const TMySqlFieldInfo& info)
{
    return (info.Flags & UNIQUE_KEY_FLAG) != 0;
}
bool IsMultipleKey(const TMySqlFieldInfo& info)
{
    return (info.Flags & MULTIPLE_KEY_FLAG) != 0;
}
bool IsUnsigned(const TMySqlFieldInfo& info)
{
    return (info.Flags & UNSIGNED_FLAG) != 0;
}
bool IsZeroFill(const TMySqlFieldInfo& info)
{
    return (info.Flags & ZEROFILL_FLAG) != 0;
}
bool IsBinary(const TMySqlFieldInfo& info)
{
    return (info.Flags & BINARY_FLAG) != 0;
}
bool IsAutoIncrement(const TMySqlFieldInfo& info)
{
    return (info.Flags & AUTO_INCREMENT_FLAG) != 0;
}

void DecodeVersion(std::string_view text, int& major, int& minor, int& release)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        // Neither minor nor release is written on this path, so a caller that catches the error
        // keeps their old values.
        major = StrToInt(text.substr(0, 0));  // raises: no "." means no number
        return;
    }
    major = StrToInt(text.substr(0, dot));
    const std::string_view minorText = DigitRun(text, dot + 1);
    minor = StrToInt(minorText);
    // The release run starts one character past the minor digits, skipping that separator whatever
    // it is: "5.7.3" gives start 4 and release 3, while "5.7" gives a start past the end, an empty
    // run and the conversion error.
    release = StrToInt(DigitRun(text, dot + 1 + minorText.size() + 1));
}
