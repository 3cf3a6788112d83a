// Variant: a value of any of the platform's variant kinds, with the
// conversions between them.
//
// Type codes follow the platform's numbering (callers compare VarType with
// literal codes such as 14, and 0x4000 marks a by-reference object). Arrays
// are 0-based and copied with the variant, as the platform copies them.
// Conversions that cannot be made raise EConvertError.
#pragma once

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

class TObject;

enum TVarTypeCode : uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varDispatch = 0x0009,
    varError = 0x000A,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varUnknown = 0x000D,
    varDecimal = 0x000E,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
    // Our own kind for FMT-BCD values.
    varFMTBcd = 0x0110,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
};

class Variant {
public:
    Variant() = default;  // empty
    static Variant Null();

    Variant(bool value);
    Variant(int8_t value);
    Variant(uint8_t value);
    Variant(int16_t value);
    Variant(uint16_t value);
    Variant(int32_t value);
    Variant(uint32_t value);
    Variant(long value);
    Variant(long long value);
    Variant(unsigned long value);
    Variant(unsigned long long value);
    Variant(float value);
    Variant(double value);
    Variant(Currency value);
    Variant(const TBcd& value);
    Variant(const char* value);
    Variant(AnsiString value);
    Variant(std::string_view value);
    Variant(const char16_t* value);
    Variant(WideString value);

    static Variant FromDate(double dateTime);
    // The by-reference kind (0x4000): a shared object the variant does not own.
    static Variant FromObject(TObject* object);
    // A 0-based variant array of bytes.
    static Variant FromBytes(std::vector<uint8_t> bytes);
    // A 0-based variant array of variants.
    static Variant FromArray(std::vector<Variant> elements);

    uint16_t VarType() const noexcept { return type_; }
    bool IsEmpty() const noexcept { return type_ == varEmpty; }
    bool IsNull() const noexcept { return type_ == varNull; }
    bool IsArray() const noexcept { return (type_ & varArray) != 0; }

    // Conversions; each raises EConvertError when the value has no such form.
    AnsiString AsString() const;
    WideString AsWideString() const;
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    uint64_t AsUInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TBcd AsBcd() const;
    double AsDate() const;
    bool AsBoolean() const;
    TObject* AsObject() const;
    // The array contents; raise EConvertError for other kinds.
    const std::vector<uint8_t>& Bytes() const;
    std::vector<uint8_t>& Bytes();
    const std::vector<Variant>& Elements() const;
    std::vector<Variant>& Elements();

    // The same value converted to another kind (varString, varInteger, ...).
    Variant AsType(uint16_t type) const;

    // Null equals null and nothing else; see VarEqual.
    friend bool operator==(const Variant& a, const Variant& b);

private:
    using Storage = std::variant<std::monostate, int64_t, uint64_t, double, Currency, AnsiString, WideString, TBcd,
                                 TObject*, std::vector<uint8_t>, std::vector<Variant>>;
    Variant(uint16_t type, Storage value) : type_(type), value_(std::move(value)) {}

    [[noreturn]] void CannotConvert(uint16_t target) const;
    bool IsInteger() const noexcept;

    uint16_t type_ = varEmpty;
    Storage value_;
};

inline uint16_t VarType(const Variant& v) noexcept
{
    return v.VarType();
}
inline bool VarIsNull(const Variant& v) noexcept
{
    return v.IsNull();
}
inline bool VarIsEmpty(const Variant& v) noexcept
{
    return v.IsEmpty();
}
inline bool VarIsArray(const Variant& v) noexcept
{
    return v.IsArray();
}
// Empty or null.
inline bool VarIsClear(const Variant& v) noexcept
{
    return v.IsEmpty() || v.IsNull();
}

// Text of a variant, with null and empty giving "".
AnsiString VarToStr(const Variant& v);
// The platform's name of a type code ("Integer", "String", "Array Byte").
AnsiString VarTypeAsText(uint16_t type);

// Null equals null and differs from everything else; numbers compare by value
// across kinds; strings compare byte for byte; a string and a number compare
// as numbers when the string reads as one, else they differ.
bool VarEqual(const Variant& a, const Variant& b);
// -1, 0 or 1. Null and empty order before every other value. Raises
// EConvertError for values that have no order (arrays, objects).
int VarCompare(const Variant& a, const Variant& b);

// Arrays (0-based).
Variant VarArrayOf(std::initializer_list<Variant> elements);
// A new array of `high + 1` elements of `elementType` (varVariant or varByte).
Variant VarArrayCreate(int high, uint16_t elementType);
int VarArrayLowBound(const Variant& v, int dimension);
int VarArrayHighBound(const Variant& v, int dimension);
