// The description of a result column as the protocol delivers it, its flag
// tests, and the decoding of a server or client version text.
#pragma once

#include "platform/rtl/Strings.h"

#include <cstdint>
#include <vector>

// MySQL column type codes.
enum : std::uint8_t {
    FIELD_TYPE_DECIMAL = 0,
    FIELD_TYPE_TINY = 1,
    FIELD_TYPE_SHORT = 2,
    FIELD_TYPE_LONG = 3,
    FIELD_TYPE_FLOAT = 4,
    FIELD_TYPE_DOUBLE = 5,
    FIELD_TYPE_NULL = 6,
    FIELD_TYPE_TIMESTAMP = 7,
    FIELD_TYPE_LONGLONG = 8,
    FIELD_TYPE_INT24 = 9,
    FIELD_TYPE_DATE = 10,
    FIELD_TYPE_TIME = 11,
    FIELD_TYPE_DATETIME = 12,
    FIELD_TYPE_YEAR = 13,
    FIELD_TYPE_NEWDATE = 14,
    FIELD_TYPE_NEWDECIMAL = 246,
    FIELD_TYPE_ENUM = 247,
    FIELD_TYPE_SET = 248,
    FIELD_TYPE_TINY_BLOB = 249,
    FIELD_TYPE_MEDIUM_BLOB = 250,
    FIELD_TYPE_LONG_BLOB = 251,
    FIELD_TYPE_BLOB = 252,
    FIELD_TYPE_VAR_STRING = 253,
    FIELD_TYPE_STRING = 254,
    FIELD_TYPE_GEOMETRY = 255,
};

// Column flag bits.
enum : std::int32_t {
    NOT_NULL_FLAG = 0x0001,
    PRI_KEY_FLAG = 0x0002,
    UNIQUE_KEY_FLAG = 0x0004,
    MULTIPLE_KEY_FLAG = 0x0008,
    UNSIGNED_FLAG = 0x0020,
    ZEROFILL_FLAG = 0x0040,
    BINARY_FLAG = 0x0080,
    AUTO_INCREMENT_FLAG = 0x0200,
    NUM_FLAG = 0x8000,
};

struct TMySqlFieldInfo {
    AnsiString Name;
    AnsiString OrgName;
    AnsiString Table;
    AnsiString OrgTable;
    AnsiString Db;
    AnsiString Def;
    std::int32_t Length = 0;
    std::int32_t Decimals = 0;
    std::int32_t MaxLength = 0;
    std::int32_t Flags = 0;
    std::int32_t CharsetNr = 0;
    std::uint8_t FieldType = 0;

    bool operator==(const TMySqlFieldInfo&) const = default;
};

using TMySqlFieldInfos = std::vector<TMySqlFieldInfo>;

// Stores its arguments; a numeric column (IsNumField) gets NUM_FLAG added.
TMySqlFieldInfo MySqlFieldInfo(AnsiString name, AnsiString orgName, AnsiString table, AnsiString orgTable,
                               AnsiString db, AnsiString def, std::int32_t length, std::int32_t decimals,
                               std::int32_t maxLength, std::int32_t flags, std::int32_t charsetNr,
                               std::uint8_t fieldType);

// Types 0-6, 8, 9 and YEAR; TIMESTAMP only in its numeric lengths 14 and 8.
[[nodiscard]] bool IsNumField(const TMySqlFieldInfo& info);
[[nodiscard]] bool IsNotNull(const TMySqlFieldInfo& info);
[[nodiscard]] bool IsPrimaryKey(const TMySqlFieldInfo& info);
[[nodiscard]] bool IsUniqueKey(const TMySqlFieldInfo& info);
[[nodiscard]] bool IsMultipleKey(const TMySqlFieldInfo& info);
[[nodiscard]] bool IsUnsigned(const TMySqlFieldInfo& info);
[[nodiscard]] bool IsZeroFill(const TMySqlFieldInfo& info);
[[nodiscard]] bool IsBinary(const TMySqlFieldInfo& info);
[[nodiscard]] bool IsAutoIncrement(const TMySqlFieldInfo& info);

// "4.1.22-log" gives 4, 1, 22: the number before the first ".", the digits
// right after it, and the digits starting one character after those. A text
// without "." or with an empty part raises EConvertError.
void DecodeVersion(std::string_view text, int& major, int& minor, int& release);
