// Typed values inside a row's bytes: the binds every result row is decoded
// into, and the getters that read them.
//
// A `TMySqlBinds` holds one `TMySqlBind` per column and a view of the row's
// bytes (`Buffer`). Each bind says where its value lies in those bytes
// (`Offset`, `Length`) and whether it is null. The binds never own the row:
// the result set that decoded it keeps the bytes alive until the next row.
//
// The typed getters read a value by the bind's column type: fixed-width
// binary values for the binary types of prepared statements, text for
// everything else. A null value reads as 0, "" or false.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

enum TMySqlType : std::uint8_t {
    mtBigInt = 0,
    mtBlob = 1,
    mtChar = 2,
    mtDate = 3,
    mtDateTime = 4,
    mtDouble = 5,
    mtFloat = 6,
    mtInt = 7,
    mtSmallInt = 8,
    mtText = 9,
    mtTime = 10,
    mtTinyInt = 11,
    mtVarChar = 12,
    mtYear = 13,
};

class TMySqlBinds;

class TMySqlBind : public TObject {
public:
    explicit TMySqlBind(TMySqlBinds* owner) : Owner(owner) {}
    TMySqlBind(TMySqlBinds* owner, bool isNull, int offset, int length, std::int32_t extra, std::uint8_t fieldType,
               TMySqlType mySqlType, bool unicode);

    // --- Typed getters -------------------------------------------------------
    [[nodiscard]] std::uint8_t GetByte() const { return static_cast<std::uint8_t>(GetInt64()); }
    [[nodiscard]] std::int16_t GetInt16() const { return static_cast<std::int16_t>(GetInt64()); }
    [[nodiscard]] std::int32_t GetInt32() const;
    [[nodiscard]] std::int64_t GetInt64() const;
    [[nodiscard]] double GetDouble() const;
    [[nodiscard]] float GetFloat() const;
    [[nodiscard]] TDateTime GetDateTime() const;
    [[nodiscard]] char GetChar() const;
    [[nodiscard]] AnsiString GetString() const;
    // Binary values: non-zero; text: not empty and not "0".
    [[nodiscard]] bool GetBoolean() const;

    // --- Raw reads at `Offset + i` --------------------------------------------
    [[nodiscard]] std::uint8_t GetByte(int i) const;
    [[nodiscard]] std::int16_t GetInt16(int i) const;
    [[nodiscard]] std::int32_t GetInt24(int i) const;
    [[nodiscard]] std::int32_t GetInt32(int i) const;
    void GetBytes(std::uint8_t* dest, int offset, int count) const;

    // --- Text parsers over (bytes, offset, length) -----------------------------
    // Optional sign, then decimal digits; anything else raises EConvertError.
    static std::int32_t GetInt32(const std::uint8_t* bytes, int offset, int length);
    static std::int64_t GetInt64(const std::uint8_t* bytes, int offset, int length);
    static std::uint32_t GetUInt32(const std::uint8_t* bytes, int offset, int length);
    // Optional sign, digits with at most one ".", an optional exponent.
    static double GetDouble(const std::uint8_t* bytes, int offset, int length);
    static float GetFloat(const std::uint8_t* bytes, int offset, int length);
    // Unsigned decimal digits.
    static std::int32_t GetIntAt(const std::uint8_t* bytes, int offset, int length);
    // "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", or the compact forms of 2, 4, 6,
    // 8, 10, 12 and 14 digits. GetDate keeps the date only.
    static TDateTime GetDate(const std::uint8_t* bytes, int offset, int length);
    static TDateTime GetTimeStamp(const std::uint8_t* bytes, int offset, int length);
    static TDateTime GetDateTime(const std::uint8_t* bytes, int offset, int length);

    TMySqlBinds* Owner;  // not owned
    bool IsNull = false;
    int Offset = 0;
    int Length = 0;
    std::int32_t Extra = 0;  // set by the full constructor, read by nothing
    std::uint8_t FieldType = 0;
    TMySqlType MySqlType = mtBigInt;
    bool Unicode = false;

private:
    [[nodiscard]] const std::uint8_t* Data() const;
    [[nodiscard]] bool IsBinaryNumber() const;
    [[nodiscard]] bool IsTemporal() const;
};

class TMySqlBinds : public TObject {
public:
    explicit TMySqlBinds(int count);
    TMySqlBinds(const TMySqlBinds&) = delete;
    TMySqlBinds& operator=(const TMySqlBinds&) = delete;

    [[nodiscard]] int Count() const { return static_cast<int>(Binds.size()); }
    TMySqlBind& operator[](int index) { return Binds[static_cast<std::size_t>(index)]; }
    const TMySqlBind& operator[](int index) const { return Binds[static_cast<std::size_t>(index)]; }

    std::vector<TMySqlBind> Binds;
    // The row the values live in; not owned.
    std::span<const std::uint8_t> Buffer;
};

// 10^n for the float parser: exact table entries below 32, products of two
// entries above.
[[nodiscard]] double Power10(int n);
