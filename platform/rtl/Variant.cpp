/*
 * Implements Variant, a value whose type code `type_` says how its payload `value_` (a
 * std::variant) is to be read. The constructors widen every integer type up to 32 bits to int64_t,
 * keep unsigned 64-bit values as uint64_t, and widen single to double. Strings are kept as
 * AnsiString or WideString. The As* conversions switch on `type_` and often route through one
 * another (AsInteger and AsUInt64 through AsInt64, AsWideString through AsString). When a value
 * does not fit, they throw EConvertError through CannotConvert. AsType, equality, ordering and the
 * one-dimensional zero-based byte and variant arrays are all built on those conversions.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numeric.h"

#include <cmath>
#include <limits>

namespace {

// Type code of a byte array; Bytes() accepts a variant only when `type_` equals this code exactly.
constexpr uint16_t kByteArray = varArray | varByte;
// Type code of an array of variants; Elements() accepts only this exact code.
constexpr uint16_t kVariantArray = varArray | varVariant;

// Uses operator< alone, so any ordered type works; with doubles a NaN on either side yields 0,
// which is why CompareNumbers sorts NaN out before calling it.
template <typename T>
int ThreeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Every code whose value can be read as a number, Boolean and Date included; VarCompare uses it to
// send mixed string and number pairs to CompareNumbers.
bool IsNumericType(uint16_t type)
{
    switch (type) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
    case varFMTBcd: return true;
    default: return false;
    }
}

// Only the two string kinds count: varString holds an AnsiString, varOleStr a WideString.
bool IsStringType(uint16_t type)
{
    return type == varString || type == varOleStr;
}

}  // namespace

// --- Construction ----------------------------------------------------------------

Variant Variant::Null()
{
    return Variant(varNull, std::monostate{});
}
// A Boolean is stored as 1 or 0 in the int64_t alternative; AsInt64 turns the 1 into -1.
Variant::Variant(bool value) : type_(varBoolean), value_(int64_t{value ? 1 : 0}) {}
Variant::Variant(int8_t value) : type_(varShortInt), value_(int64_t{value}) {}
Variant::Variant(uint8_t value) : type_(varByte), value_(int64_t{value}) {}
Variant::Variant(int16_t value) : type_(varSmallint), value_(int64_t{value}) {}
Variant::Variant(uint16_t value) : type_(varWord), value_(int64_t{value}) {}
Variant::Variant(int32_t value) : type_(varInteger), value_(int64_t{value}) {}
Variant::Variant(uint32_t value) : type_(varLongWord), value_(int64_t{value}) {}
Variant::Variant(long value) : type_(varInt64), value_(static_cast<int64_t>(value)) {}
Variant::Variant(long long value) : type_(varInt64), value_(static_cast<int64_t>(value)) {}
Variant::Variant(unsigned long value) : type_(varUInt64), value_(static_cast<uint64_t>(value)) {}
Variant::Variant(unsigned long long value) : type_(varUInt64), value_(static_cast<uint64_t>(value)) {}
// Widened to double; AsString prints it with 7 significant digits instead of a double's full
// precision.
Variant::Variant(float value) : type_(varSingle), value_(static_cast<double>(value)) {}
Variant::Variant(double value) : type_(varDouble), value_(value) {}
Variant::Variant(Currency value) : type_(varCurrency), value_(value) {}
Variant::Variant(const TBcd& value) : type_(varFMTBcd), value_(value) {}
// A null pointer gives an empty string instead of reaching the AnsiString constructor.
Variant::Variant(const char* value) : type_(varString), value_(AnsiString(value ? value : "")) {}
Variant::Variant(AnsiString value) : type_(varString), value_(std::move(value)) {}
Variant::Variant(std::string_view value) : type_(varString), value_(AnsiString(value)) {}
// As with the narrow form, a null pointer becomes an empty WideString.
Variant::Variant(const char16_t* value) : type_(varOleStr), value_(WideString(value ? value : u"")) {}
Variant::Variant(WideString value) : type_(varOleStr), value_(std::move(value)) {}

// Needed because the double constructor tags its value varDouble; a date uses the same double
// payload under varDate.
Variant Variant::FromDate(double dateTime)
{
    return Variant(varDate, dateTime);
}
Variant Variant::FromObject(TObject* object)
{
    // Only the pointer is stored, under the varByRef code.
    return Variant(varByRef, object);
}
Variant Variant::FromBytes(std::vector<uint8_t> bytes)
{
    return Variant(kByteArray, std::move(bytes));
}
Variant Variant::FromArray(std::vector<Variant> elements)
{
    return Variant(kVariantArray, std::move(elements));
}

// --- Conversions -----------------------------------------------------------------

void Variant::CannotConvert(uint16_t target) const
{
    // Always throws, so As* cases that end with this call never fall through. Example message:
    // "Could not convert variant of type (Null) into type (Integer)".
    throw EConvertError("Could not convert variant of type (" + VarTypeAsText(type_) + ") into type (" +
                        VarTypeAsText(target) + ")");
}

bool Variant::IsInteger() const noexcept
{
    // Tests the payload, not `type_`, so it is true for Boolean as well as every integer code,
    // since all of them hold int64_t or uint64_t.
    return std::holds_alternative<int64_t>(value_) || std::holds_alternative<uint64_t>(value_);
}

AnsiString Variant::AsString() const
{
    // Empty gives an empty string, while Null reaches the default case and throws.
    switch (type_) {
    case varEmpty: return {};
    case varString: return std::get<AnsiString>(value_);
    case varOleStr: return WideToAnsi(std::get<WideString>(value_));
    case varBoolean: return std::get<int64_t>(value_) ? "True" : "False";
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    // All these codes share the int64_t payload, so one conversion serves them.
    case varInt64: return IntToStr(std::get<int64_t>(value_));
    case varUInt64: return UIntToStr(std::get<uint64_t>(value_));
    case varSingle:
        // A single carries about seven significant digits; more would show
        // the binary noise of widening it to double.
        return FloatToStrF(std::get<double>(value_), ffGeneral, 7, 0);
    case varDouble: return FloatToStr(std::get<double>(value_));
    case varDate: return DateTimeToStr(std::get<double>(value_));
    case varCurrency: return CurrToStr(std::get<Currency>(value_));
    case varFMTBcd: return BcdToStr(std::get<TBcd>(value_));
    // Null, object references, arrays and any other code end here.
    default: CannotConvert(varString);
    }
}

WideString Variant::AsWideString() const
{
    if (type_ == varOleStr)
        return std::get<WideString>(value_);
    // Any other type becomes text first; a failure is rethrown naming OleStr as the target instead
    // of String.
    try {
        return AnsiToWide(AsString());
    } catch (const EConvertError&) {
        CannotConvert(varOleStr);
    }
}

int64_t Variant::AsInt64() const
{
    switch (type_) {
    // Empty reads as 0.
    case varEmpty: return 0;
    case varBoolean:
        // A true variant Boolean is all bits set.
        return std::get<int64_t>(value_) ? -1 : 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return std::get<int64_t>(value_);
    case varUInt64: {
        uint64_t v = std::get<uint64_t>(value_);
        // Values above INT64_MAX, for example 2^63, throw instead of wrapping negative.
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            CannotConvert(varInt64);
        return static_cast<int64_t>(v);
    }
    case varSingle:
    case varDouble:
    case varDate: {
        double d = std::get<double>(value_);
        // 9223372036854775808.0 is 2^63 exactly, so the accepted range is [-2^63, 2^63); NaN and
        // infinities are rejected before Round sees them.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            CannotConvert(varInt64);
        return Round(d);
    }
    case varCurrency: {
        // Whole units, halves to even.
        int64_t raw = std::get<Currency>(value_).Raw();
        // Division truncates toward zero and `rest` keeps the sign of `raw`. Examples: 2.5 gives
        // units 2 and rest == half, even, so 2; 3.5 gives 4; -2.5 stays -2; -3.5 has units -3,
        // odd, so -4.
        int64_t units = raw / Currency::Scale;
        int64_t rest = raw % Currency::Scale;
        int64_t half = Currency::Scale / 2;
        if (rest > half || (rest == half && (units & 1)))
            ++units;
        else if (rest < -half || (rest == -half && (units & 1)))
            --units;
        return units;
    }
    case varFMTBcd: {
        double d = BcdToDouble(std::get<TBcd>(value_));
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            CannotConvert(varInt64);
        return Round(d);
    }
    case varString:
    case varOleStr: {
        // Tried first as an integer, then as a float: "12" gives 12, "2.5" goes through Round,
        // "abc" throws.
        const AnsiString text = AsString();
        int64_t i = 0;
        if (TryStrToInt64(text, i))
            return i;
        double d = 0;
        if (TryStrToFloat(text, d) && std::isfinite(d) && d < 9223372036854775808.0 && d >= -9223372036854775808.0)
            return Round(d);
        CannotConvert(varInt64);
    }
    default: CannotConvert(varInt64);
    }
}

uint64_t Variant::AsUInt64() const
{
    // Returned directly, since AsInt64 would reject values above INT64_MAX.
    if (type_ == varUInt64)
        return std::get<uint64_t>(value_);
    int64_t v = 0;
    try {
        // Every other type goes through AsInt64, so both its failures and negative results report
        // UInt64 as the target.
        v = AsInt64();
    } catch (const EConvertError&) {
        CannotConvert(varUInt64);
    }
    if (v < 0)
        CannotConvert(varUInt64);
    return static_cast<uint64_t>(v);
}

int32_t Variant::AsInteger() const
{
    int64_t v = 0;
    try {
        v = AsInt64();
    } catch (const EConvertError&) {
        CannotConvert(varInteger);
    }
    // Checked after widening, so for example 3000000000 throws instead of truncating.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        CannotConvert(varInteger);
    return static_cast<int32_t>(v);
}

double Variant::AsDouble() const
{
    switch (type_) {
    case varEmpty: return 0;
    case varSingle:
    case varDouble:
    case varDate: return std::get<double>(value_);
    case varCurrency: return std::get<Currency>(value_).ToDouble();
    case varFMTBcd: return BcdToDouble(std::get<TBcd>(value_));
    // Values above 2^53 may round to the nearest representable double.
    case varUInt64: return static_cast<double>(std::get<uint64_t>(value_));
    case varBoolean:
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    // Through AsInt64, so a true Boolean becomes -1.0.
    case varInt64: return static_cast<double>(AsInt64());
    case varString:
    case varOleStr: {
        double d = 0;
        // Unlike AsInt64, a parsed string is returned even when it is infinite or NaN.
        if (TryStrToFloat(AsString(), d))
            return d;
        CannotConvert(varDouble);
    }
    default: CannotConvert(varDouble);
    }
}

Currency Variant::AsCurrency() const
{
    switch (type_) {
    case varCurrency: return std::get<Currency>(value_);
    case varFMTBcd: {
        Currency c;
        if (!TryBcdToCurr(std::get<TBcd>(value_), c))
            CannotConvert(varCurrency);
        return c;
    }
    case varString:
    case varOleStr: {
        Currency c;
        if (TryStrToCurr(AsString(), c))
            return c;
        CannotConvert(varCurrency);
    }
    case varBoolean:
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
    case varEmpty: {
        // A true Boolean gives -1 and Empty gives 0. The limits keep `v` small enough to be scaled
        // by Currency::Scale within int64_t, the raw form that AsInt64 divides back.
        int64_t v = AsInt64();
        if (v > std::numeric_limits<int64_t>::max() / Currency::Scale ||
            v < std::numeric_limits<int64_t>::min() / Currency::Scale)
            CannotConvert(varCurrency);
        return Currency::FromInt(v);
    }
    case varSingle:
    case varDouble:
    case varDate: {
        double d = std::get<double>(value_);
        // NaN, infinities and magnitudes at or beyond this bound throw before FromDouble is
        // reached.
        if (!std::isfinite(d) || std::fabs(d) >= 922337203685477.5807)
            CannotConvert(varCurrency);
        return Currency::FromDouble(d);
    }
    default: CannotConvert(varCurrency);
    }
}

TBcd Variant::AsBcd() const
{
    switch (type_) {
    case varFMTBcd: return std::get<TBcd>(value_);
    case varCurrency: return CurrToBcd(std::get<Currency>(value_));
    case varString:
    case varOleStr: {
        TBcd b;
        if (TryStrToBcd(AsString(), b))
            return b;
        CannotConvert(varFMTBcd);
    }
    case varBoolean:
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    // Through AsInt64, so a true Boolean becomes -1.
    case varEmpty: return IntegerToBcd(AsInt64());
    case varUInt64: {
        TBcd b;
        // Goes through decimal text, so values above INT64_MAX keep every digit.
        if (TryStrToBcd(UIntToStr(std::get<uint64_t>(value_)), b))
            return b;
        CannotConvert(varFMTBcd);
    }
    case varSingle:
    case varDouble:
    case varDate: {
        double d = std::get<double>(value_);
        // NaN and infinities have no decimal form; CompareNumbers relies on this throw to fall
        // back to doubles.
        if (!std::isfinite(d))
            CannotConvert(varFMTBcd);
        return DoubleToBcd(d);
    }
    default: CannotConvert(varFMTBcd);
    }
}

double Variant::AsDate() const
{
    switch (type_) {
    case varString:
    case varOleStr: {
        // Only date and time parsing is tried; a string that fails it throws even if it reads as a
        // number.
        TDateTime d = 0;
        if (TryStrToDateTime(AsString(), d))
            return d;
        CannotConvert(varDate);
    }
    // Other types take their double value, and Null throws; any failure is reported with Date as
    // the target.
    default: try { return AsDouble();
        } catch (const EConvertError&) {
            CannotConvert(varDate);
        }
    }
}

bool Variant::AsBoolean() const
{
    switch (type_) {
    case varEmpty: return false;
    case varString:
    case varOleStr: {
        // Trimmed and compared without case, so " true " is true. Otherwise any number counts,
        // nonzero meaning true: "0.0" is false and "yes" throws.
        const AnsiString text = Trim(AsString());
        if (SameText(text, "True"))
            return true;
        if (SameText(text, "False"))
            return false;
        double d = 0;
        if (TryStrToFloat(text, d))
            return d != 0;
        CannotConvert(varBoolean);
    }
    case varCurrency: return std::get<Currency>(value_).Raw() != 0;
    case varFMTBcd: return BcdCompare(std::get<TBcd>(value_), TBcd{}) != 0;
    case varSingle:
    case varDouble:
    case varDate: return std::get<double>(value_) != 0;
    case varUInt64: return std::get<uint64_t>(value_) != 0;
    case varBoolean:
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return std::get<int64_t>(value_) != 0;
    default: CannotConvert(varBoolean);
    }
}

TObject* Variant::AsObject() const
{
    // Accepts only the exact varByRef code.
    if (type_ != varByRef)
        CannotConvert(varByRef);
    return std::get<TObject*>(value_);
}

const std::vector<uint8_t>& Variant::Bytes() const
{
    // The mutable overload lets callers edit the bytes in place; both overloads throw for any
    // other code.
    if (type_ != kByteArray)
        CannotConvert(kByteArray);
    return std::get<std::vector<uint8_t>>(value_);
}

std::vector<uint8_t>& Variant::Bytes()
{
    if (type_ != kByteArray)
        CannotConvert(kByteArray);
    return std::get<std::vector<uint8_t>>(value_);
}

const std::vector<Variant>& Variant::Elements() const
{
    if (type_ != kVariantArray)
        CannotConvert(kVariantArray);
    return std::get<std::vector<Variant>>(value_);
}

std::vector<Variant>& Variant::Elements()
{
    if (type_ != kVariantArray)
        CannotConvert(kVariantArray);
    return std::get<std::vector<Variant>>(value_);
}

Variant Variant::AsType(uint16_t type) const
{
    // Returns a copy for the same type, which also lets Null become Null.
    if (type == type_)
        return *this;
    if (type_ == varNull) {
        // Null stays null whatever it is asked to become, except "empty".
        if (type == varEmpty)
            return Variant();
        CannotConvert(type);
    }
    switch (type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: {
        // Narrowed after AsInteger, so for example 40000 throws for Smallint.
        int32_t v = AsInteger();
        if (v < INT16_MIN || v > INT16_MAX)
            CannotConvert(type);
        return Variant(static_cast<int16_t>(v));
    }
    case varShortInt: {
        int32_t v = AsInteger();
        if (v < INT8_MIN || v > INT8_MAX)
            CannotConvert(type);
        return Variant(static_cast<int8_t>(v));
    }
    case varByte: {
        // Byte, Word and LongWord go through AsInt64 because a LongWord can exceed int32_t.
        int64_t v = AsInt64();
        if (v < 0 || v > UINT8_MAX)
            CannotConvert(type);
        return Variant(static_cast<uint8_t>(v));
    }
    case varWord: {
        int64_t v = AsInt64();
        if (v < 0 || v > UINT16_MAX)
            CannotConvert(type);
        return Variant(static_cast<uint16_t>(v));
    }
    case varLongWord: {
        int64_t v = AsInt64();
        if (v < 0 || v > UINT32_MAX)
            CannotConvert(type);
        return Variant(static_cast<uint32_t>(v));
    }
    case varInteger: return Variant(AsInteger());
    // The casts select one constructor unambiguously, giving varInt64 and varUInt64.
    case varInt64: return Variant(static_cast<long long>(AsInt64()));
    case varUInt64: return Variant(static_cast<unsigned long long>(AsUInt64()));
    case varSingle: return Variant(static_cast<float>(AsDouble()));
    case varDouble: return Variant(AsDouble());
    case varDate: return FromDate(AsDate());
    case varCurrency: return Variant(AsCurrency());
    case varBoolean: return Variant(AsBoolean());
    case varString: return Variant(AsString());
    case varOleStr: return Variant(AsWideString());
    case varFMTBcd: return Variant(AsBcd());
    // Object references, arrays and unknown codes cannot be produced by conversion.
    default: CannotConvert(type);
    }
}

// --- Names, comparison, arrays -------------------------------------------------

AnsiString VarTypeAsText(uint16_t type)
{
    // Flag prefixes come first, so varArray | varByte reads "Array Byte".
    AnsiString prefix;
    if (type & varArray)
        prefix = "Array ";
    if (type & varByRef)
        prefix += "ByRef ";
    switch (type & varTypeMask) {
    // A byRef flag over an empty base reads just "ByRef".
    case varEmpty: return (type & varByRef) ? "ByRef" : prefix + "Empty";
    case varNull: return prefix + "Null";
    case varSmallint: return prefix + "Smallint";
    case varInteger: return prefix + "Integer";
    case varSingle: return prefix + "Single";
    case varDouble: return prefix + "Double";
    case varCurrency: return prefix + "Currency";
    case varDate: return prefix + "Date";
    case varOleStr: return prefix + "OleStr";
    case varDispatch: return prefix + "Dispatch";
    case varError: return prefix + "Error";
    case varBoolean: return prefix + "Boolean";
    case varVariant: return prefix + "Variant";
    case varUnknown: return prefix + "Unknown";
    case varDecimal: return prefix + "Decimal";
    case varShortInt: return prefix + "ShortInt";
    case varByte: return prefix + "Byte";
    case varWord: return prefix + "Word";
    case varLongWord: return prefix + "LongWord";
    case varInt64: return prefix + "Int64";
    case varUInt64: return prefix + "UInt64";
    case varString: return prefix + "String";
    case varFMTBcd: return prefix + "FMTBcd";
    // Unnamed base codes print as "$" followed by four hex digits.
    default: return prefix + "$" + IntToHex(type & varTypeMask, 4);
    }
}

AnsiString VarToStr(const Variant& v)
{
    // Null gives an empty string instead of throwing; other types that cannot convert still throw.
    return v.IsNull() ? AnsiString() : v.AsString();
}

namespace {

// Numbers compare by value: integers exactly, BCD and currency through BCD,
// everything else as doubles.
int CompareNumbers(const Variant& a, const Variant& b)
{
    const uint16_t ta = a.VarType(), tb = b.VarType();
    auto isIntegral = [](uint16_t t) {
        return t == varSmallint || t == varInteger || t == varShortInt || t == varByte || t == varWord ||
               t == varLongWord || t == varInt64 || t == varBoolean;
    };
    // Boolean counts as integral and true reads as -1, so True orders below False.
    if (isIntegral(ta) && isIntegral(tb))
        return ThreeWay(a.AsInt64(), b.AsInt64());
    // __int128 holds both ranges, so UInt64 2^63 compares above Int64 -1 instead of making AsInt64
    // throw.
    if ((ta == varUInt64 || isIntegral(ta)) && (tb == varUInt64 || isIntegral(tb))) {
        // One of them is unsigned 64-bit: compare in 128 bits.
        auto value = [](const Variant& v) -> __int128 {
            return v.VarType() == varUInt64 ? static_cast<__int128>(v.AsUInt64()) : static_cast<__int128>(v.AsInt64());
        };
        return ThreeWay(value(a), value(b));
    }
    if (ta == varCurrency && tb == varCurrency)
        return ThreeWay(a.AsCurrency().Raw(), b.AsCurrency().Raw());
    if (ta == varFMTBcd || tb == varFMTBcd || ta == varCurrency || tb == varCurrency) {
        // Exact decimal comparison, unless the other side has no decimal form
        // (infinity, NaN); doubles then decide.
        try {
            // A string side is parsed by AsBcd; if that fails, the doubles below may throw again,
            // which VarEqual catches.
            return BcdCompare(a.AsBcd(), b.AsBcd());
        } catch (const EConvertError&) {
            // No decimal form: compared as doubles below.
        }
    }
    const double da = a.AsDouble(), db = b.AsDouble();
    // NaN orders below every other number and equals itself; NaN against 1 gives -1.
    if (std::isnan(da) || std::isnan(db))
        return std::isnan(da) ? (std::isnan(db) ? 0 : -1) : 1;
    return ThreeWay(da, db);
}

}  // namespace

bool VarEqual(const Variant& a, const Variant& b)
{
    const uint16_t ta = a.VarType(), tb = b.VarType();
    // Null equals only Null and Empty only Empty, so Null and Empty differ.
    if (ta == varNull || tb == varNull)
        return ta == tb;
    if (ta == varEmpty || tb == varEmpty)
        return ta == tb;
    // Two wide strings compare as wide; a mixed pair compares after converting both to AnsiString.
    if (IsStringType(ta) && IsStringType(tb)) {
        if (ta == varOleStr && tb == varOleStr)
            return a.AsWideString() == b.AsWideString();
        return a.AsString() == b.AsString();
    }
    // Arrays are equal only with the same type code: byte arrays compare bytes, variant arrays
    // compare element by element with VarEqual.
    if ((ta & varArray) || (tb & varArray)) {
        if (ta != tb)
            return false;
        if (ta == (varArray | varByte))
            return a.Bytes() == b.Bytes();
        const auto& ea = a.Elements();
        const auto& eb = b.Elements();
        if (ea.size() != eb.size())
            return false;
        for (size_t i = 0; i < ea.size(); ++i)
            if (!VarEqual(ea[i], eb[i]))
                return false;
        return true;
    }
    // Object references are equal only when they hold the same pointer.
    if (ta == varByRef || tb == varByRef)
        return ta == tb && a.AsObject() == b.AsObject();
    try {
        // Everything else compares by value, and strings are parsed, so "12" equals 12.
        return CompareNumbers(a, b) == 0;
    } catch (const EConvertError&) {
        // A string that does not read as a number differs from every number.
        return false;
    }
}

int VarCompare(const Variant& a, const Variant& b)
{
    const uint16_t ta = a.VarType(), tb = b.VarType();
    // Empty sorts below Null, which sorts below every other value; two Empty values give 0.
    auto rank = [](uint16_t t) { return t == varEmpty ? 0 : (t == varNull ? 1 : 2); };
    if (rank(ta) < 2 || rank(tb) < 2)
        return ThreeWay(rank(ta), rank(tb));
    // Arrays and object references have no order.
    if ((ta & (varArray | varByRef)) || (tb & (varArray | varByRef)))
        throw EConvertError("Invalid variant operation");
    if (IsStringType(ta) && IsStringType(tb)) {
        if (ta == varOleStr && tb == varOleStr)
            return ThreeWay(a.AsWideString(), b.AsWideString());
        // Wide pairs use WideString's operator<; all other string pairs use CompareStr on
        // AnsiString.
        return CompareStr(a.AsString(), b.AsString());
    }
    // A string against a number compares numerically; unlike VarEqual, a non-numeric string lets
    // EConvertError propagate.
    if (IsNumericType(ta) || IsNumericType(tb))
        return CompareNumbers(a, b);
    throw EConvertError("Invalid variant operation");
}

bool operator==(const Variant& a, const Variant& b)
{
    return VarEqual(a, b);
}

Variant VarArrayOf(std::initializer_list<Variant> elements)
{
    return Variant::FromArray(std::vector<Variant>(elements));
}

Variant VarArrayCreate(int high, uint16_t elementType)
{
    // `high` is the last index: 4 gives five elements and -1 an empty array. Bytes start as zero
    // and variants are default-constructed.
    if (high < -1)
        throw EConvertError("Invalid variant array bounds");
    const auto count = static_cast<size_t>(high + 1);
    if (elementType == varByte)
        return Variant::FromBytes(std::vector<uint8_t>(count));
    if (elementType == varVariant)
        return Variant::FromArray(std::vector<Variant>(count));
    // Only byte and variant elements are supported.
    throw EConvertError("Variant arrays hold bytes or variants, not " + VarTypeAsText(elementType));
}

namespace {
void CheckArray(const Variant& v, int dimension)
{
    // Only dimension 1 exists, and its low bound is always 0.
    if (!v.IsArray())
        throw EConvertError("Variant is not an array");
    if (dimension != 1)
        throw EConvertError("Variant array index out of bounds");
}
}  // namespace

int VarArrayLowBound(const Variant& v, int dimension)
{
    CheckArray(v, dimension);
    return 0;
}

int VarArrayHighBound(const Variant& v, int dimension)
{
    CheckArray(v, dimension);
    // An empty array answers -1.
    if (v.VarType() == (varArray | varByte))
        return static_cast<int>(v.Bytes().size()) - 1;
    return static_cast<int>(v.Elements().size()) - 1;
}
