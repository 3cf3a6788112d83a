// The number fields: integers, floats and decimals, with their ranges, their
// text and display formats.
#include "platform/db/NumericField.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numeric.h"

#include <algorithm>

namespace {

// The pattern for the text: the display format for DisplayText (and for
// editing when there is no edit format), else the edit format.
const AnsiString& ChooseFormat(const TNumericField& field, bool displayText)
{
    // The display format serves DisplayText and also editing when no edit format is set. For
    // example, with DisplayFormat "#,##0.00" and an empty EditFormat, editing uses "#,##0.00".
    // Only a non-empty EditFormat used for editing picks EditFormat.
    return displayText || field.EditFormat().empty() ? field.DisplayFormat() : field.EditFormat();
}

// Every bound and value arrives as double, so the integer, Currency and decimal checks all share
// this message. It is declared noreturn, so callers need no code after it.
[[noreturn]] void RangeError(const TField& field, double value, double minimum, double maximum)
{
    DatabaseErrorFmt(SFieldRangeError, {value, field.DisplayName(), minimum, maximum});
}

}  // namespace

// ============================================================================
// TNumericField
// ============================================================================

void TNumericField::Publish(TPublisher<TNumericField>& p)
{
    // Neither format has a declared default.
    p.Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
    p.Property("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
}

TNumericField::TNumericField(TComponent* owner) : TField(owner)
{
    // Number fields start right-aligned.
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const AnsiString& value)
{
    displayFormat_ = value;
    // Each setter in this file stores the new value and then calls PropertyChanged(false), in that
    // order.
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const AnsiString& value)
{
    editFormat_ = value;
    PropertyChanged(false);
}

// ============================================================================
// TIntegerField and its storage variants
// ============================================================================

void TIntegerField::Publish(TPublisher<TIntegerField>& p)
{
    // Both bounds default to 0, and 0 for both means CheckRange falls back to the storage range.
    p.Property("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(0);
    p.Property("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(0);
}

// A plain integer field is ftInteger with the full signed 32-bit range as its storage bounds.
TIntegerField::TIntegerField(TComponent* owner) : TIntegerField(owner, ftInteger, INT32_MIN, INT32_MAX) {}

// minRange and maxRange are the limits of the storage width. CheckRange uses them only while
// MinValue and MaxValue are both zero.
TIntegerField::TIntegerField(TComponent* owner, TFieldType type, std::int32_t minRange, std::int32_t maxRange)
    : TNumericField(owner), minRange_(minRange), maxRange_(maxRange)
{
    // The data type chosen here selects the storage width in GetValue, SetAsInteger and
    // GetAsVariant.
    SetDataType(type);
}

// The Smallint storage range is -32768..32767. The Word range is 0..65535, and AutoInc uses the
// 32-bit range.
TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, INT16_MIN, INT16_MAX) {}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, UINT16_MAX) {}

TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner, ftAutoInc, INT32_MIN, INT32_MAX) {}

void TIntegerField::SetMinValue(std::int32_t value)
{
    minValue_ = value;
    PropertyChanged(false);
}

void TIntegerField::SetMaxValue(std::int32_t value)
{
    maxValue_ = value;
    PropertyChanged(false);
}

// The value is read into a buffer of the storage width and then widened to 32 bits. When GetData
// returns false (no value), `value` is left unchanged for Smallint and Word.
bool TIntegerField::GetValue(std::int32_t& value)
{
    switch (DataType()) {
    case ftSmallint: {
        std::int16_t small = 0;
        if (!GetData(&small))
            return false;
        value = small;
        return true;
    }
    case ftWord: {
        std::uint16_t word = 0;
        if (!GetData(&word))
            return false;
        value = word;
        return true;
    }
    default: return GetData(&value);
    }
}

// A field with no value reads as 0 here, and so through every conversion that starts from this
// one.
std::int32_t TIntegerField::GetAsInteger()
{
    std::int32_t value = 0;
    return GetValue(value) ? value : 0;
}

// Every integer type fits in 64 bits, so this widens the 32-bit value without loss.
std::int64_t TIntegerField::GetAsLargeInt()
{
    return GetAsInteger();
}

double TIntegerField::GetAsFloat()
{
    return GetAsInteger();
}

Currency TIntegerField::GetAsCurrency()
{
    return Currency::FromInt(GetAsInteger());
}

// A field with no value gives an empty string, not "0".
AnsiString TIntegerField::GetAsString()
{
    std::int32_t value = 0;
    return GetValue(value) ? IntToStr(value) : AnsiString();
}

// The Variant keeps the storage width, so a Word field holding 65535 gives an unsigned 16-bit
// Variant.
Variant TIntegerField::GetAsVariant()
{
    std::int32_t value = 0;
    if (!GetValue(value))
        return Variant::Null();
    switch (DataType()) {
    case ftSmallint: return Variant(static_cast<std::int16_t>(value));
    case ftWord: return Variant(static_cast<std::uint16_t>(value));
    default: return Variant(value);
    }
}

// With no value the text is cleared. Otherwise an empty pattern gives plain decimal digits, and a
// set pattern formats the integer as a number, e.g. "000" turns 7 into "007".
void TIntegerField::GetText(AnsiString& text, bool displayText)
{
    std::int32_t value = 0;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    const AnsiString& format = ChooseFormat(*this, displayText);
    text = format.empty() ? IntToStr(value) : FormatFloat(format, value);
}

// The bounds are MinValue..MaxValue once either is non-zero, else the storage range. For example,
// a Word field with no bounds rejects 70000, and one with MinValue 1 and MaxValue 100 rejects 150.
void TIntegerField::CheckRange(std::int64_t value) const
{
    std::int64_t low = minRange_;
    std::int64_t high = maxRange_;
    if (minValue_ != 0 || maxValue_ != 0) {
        low = minValue_;
        high = maxValue_;
    }
    if (value < low || value > high)
        RangeError(*this, static_cast<double>(value), static_cast<double>(low), static_cast<double>(high));
}

// The range check comes first, and only then is the value narrowed to the storage width and
// written.
void TIntegerField::SetAsInteger(std::int32_t value)
{
    CheckRange(value);
    switch (DataType()) {
    case ftSmallint: {
        const auto small = static_cast<std::int16_t>(value);
        SetData(&small);
        break;
    }
    case ftWord: {
        const auto word = static_cast<std::uint16_t>(value);
        SetData(&word);
        break;
    }
    default: SetData(&value); break;
    }
}

// The check runs on the full 64-bit value before the cast. A value such as 5000000000 therefore
// raises a range error instead of being cut down to 32 bits.
void TIntegerField::SetAsLargeInt(std::int64_t value)
{
    CheckRange(value);
    SetAsInteger(static_cast<std::int32_t>(value));
}

// Floats are rounded to a whole number and go through the 64-bit range check. Currency reaches the
// same path through a double.
void TIntegerField::SetAsFloat(double value)
{
    SetAsLargeInt(Round(value));
}

void TIntegerField::SetAsCurrency(Currency value)
{
    SetAsFloat(value.ToDouble());
}

// An empty string clears the field. Otherwise TryStrToInt parses into an int, and failure raises
// SInvalidIntegerValue with the text and the field's display name.
void TIntegerField::SetAsString(const AnsiString& value)
{
    if (value.empty()) {
        Clear();
        return;
    }
    int parsed = 0;
    if (!TryStrToInt(value, parsed))
        DatabaseErrorFmt(SInvalidIntegerValue, {value, DisplayName()});
    SetAsInteger(parsed);
}

// The Variant is read as a 64-bit integer and range-checked like SetAsLargeInt.
void TIntegerField::SetVarValue(const Variant& value)
{
    SetAsLargeInt(value.AsInt64());
}

// ============================================================================
// TLargeintField
// ============================================================================

void TLargeintField::Publish(TPublisher<TLargeintField>& p)
{
    p.Property("MaxValue", &TLargeintField::MaxValue, &TLargeintField::SetMaxValue).Default(0);
    p.Property("MinValue", &TLargeintField::MinValue, &TLargeintField::SetMinValue).Default(0);
}

// This type has no storage range of its own, so only MinValue and MaxValue limit its values.
TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner)
{
    SetDataType(ftLargeint);
}

void TLargeintField::SetMinValue(std::int64_t value)
{
    minValue_ = value;
    PropertyChanged(false);
}

void TLargeintField::SetMaxValue(std::int64_t value)
{
    maxValue_ = value;
    PropertyChanged(false);
}

// The value is read straight into the 64-bit caller variable, and the function returns false when
// there is no value.
bool TLargeintField::GetValue(std::int64_t& value)
{
    return GetData(&value);
}

std::int64_t TLargeintField::GetAsLargeInt()
{
    std::int64_t value = 0;
    return GetValue(value) ? value : 0;
}

// The value goes through SaturateToInt32, not a plain cast, to fit the 32-bit result.
std::int32_t TLargeintField::GetAsInteger()
{
    return SaturateToInt32(GetAsLargeInt());
}

// A double carries 53 bits of mantissa, so values above 2^53 come back rounded here.
double TLargeintField::GetAsFloat()
{
    return static_cast<double>(GetAsLargeInt());
}

Currency TLargeintField::GetAsCurrency()
{
    return Currency::FromInt(GetAsLargeInt());
}

AnsiString TLargeintField::GetAsString()
{
    std::int64_t value = 0;
    return GetValue(value) ? IntToStr(value) : AnsiString();
}

Variant TLargeintField::GetAsVariant()
{
    std::int64_t value = 0;
    if (!GetValue(value))
        return Variant::Null();
    // The cast to long long selects the Variant's 64-bit form.
    return Variant(static_cast<long long>(value));
}

void TLargeintField::GetText(AnsiString& text, bool displayText)
{
    std::int64_t value = 0;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    const AnsiString& format = ChooseFormat(*this, displayText);
    // Without a pattern IntToStr writes the exact digits. A pattern goes through a double, so
    // values above 2^53 show rounded.
    text = format.empty() ? IntToStr(value) : FormatFloat(format, static_cast<double>(value));
}

// No check happens while both bounds are 0. With MinValue -10 and MaxValue 10, writing 11 raises.
void TLargeintField::CheckRange(std::int64_t value) const
{
    if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
        RangeError(*this, static_cast<double>(value), static_cast<double>(minValue_), static_cast<double>(maxValue_));
}

void TLargeintField::SetAsLargeInt(std::int64_t value)
{
    CheckRange(value);
    SetData(&value);
}

void TLargeintField::SetAsInteger(std::int32_t value)
{
    // The 32-bit value is widened and takes the 64-bit path, range check included.
    SetAsLargeInt(value);
}

void TLargeintField::SetAsFloat(double value)
{
    // The float is rounded to the nearest whole number first. Currency reaches here through a
    // double.
    SetAsLargeInt(Round(value));
}

void TLargeintField::SetAsCurrency(Currency value)
{
    SetAsFloat(value.ToDouble());
}

void TLargeintField::SetAsString(const AnsiString& value)
{
    if (value.empty()) {
        Clear();
        return;
    }
    std::int64_t parsed = 0;
    // TryStrToInt64 accepts the whole 64-bit range, unlike the 32-bit parse in TIntegerField.
    if (!TryStrToInt64(value, parsed))
        DatabaseErrorFmt(SInvalidIntegerValue, {value, DisplayName()});
    SetAsLargeInt(parsed);
}

void TLargeintField::SetVarValue(const Variant& value)
{
    SetAsLargeInt(value.AsInt64());
}

// ============================================================================
// TFloatField and TCurrencyField
// ============================================================================

void TFloatField::Publish(TPublisher<TFloatField>& p)
{
    // Currency is stored only when it differs from what the data type implies. A TCurrencyField
    // stores it only when false, a TFloatField only when true.
    p.Property("Currency", &TFloatField::IsCurrency, &TFloatField::SetCurrency).Stored([](TFloatField* f) {
        return f->IsCurrency() != (f->DataType() == ftCurrency);
    });
    p.Property("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue).Default(0.0);
    p.Property("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue).Default(0.0);
    // The default of 15 matches the upper limit that SetPrecision enforces.
    p.Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner)
{
    SetDataType(ftFloat);
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner)
{
    // The type is set first, then the money flag, so the Currency property matches the type and is
    // not stored.
    SetDataType(ftCurrency);
    SetCurrency(true);
}

void TFloatField::SetCurrency(bool value)
{
    currency_ = value;
    PropertyChanged(false);
}

void TFloatField::SetMinValue(double value)
{
    minValue_ = value;
    PropertyChanged(false);
}

void TFloatField::SetMaxValue(double value)
{
    maxValue_ = value;
    PropertyChanged(false);
}

void TFloatField::SetPrecision(int value)
{
    // Precision is held to 2..15, e.g. 20 becomes 15 and 0 becomes 2.
    precision_ = std::clamp(value, 2, 15);
    PropertyChanged(false);
}

bool TFloatField::GetValue(double& value)
{
    return GetData(&value);
}

double TFloatField::GetAsFloat()
{
    double value = 0;
    return GetValue(value) ? value : 0;
}

std::int32_t TFloatField::GetAsInteger()
{
    // The result is rounded to a whole 32-bit number, not truncated.
    return RoundToInt(GetAsFloat());
}

std::int64_t TFloatField::GetAsLargeInt()
{
    return Round(GetAsFloat());
}

Currency TFloatField::GetAsCurrency()
{
    return Currency::FromDouble(GetAsFloat());
}

AnsiString TFloatField::GetAsString()
{
    double value = 0;
    // A field with no value gives an empty string. Otherwise FloatToStr chooses the digits.
    return GetValue(value) ? FloatToStr(value) : AnsiString();
}

Variant TFloatField::GetAsVariant()
{
    double value = 0;
    if (!GetValue(value))
        return Variant::Null();
    return Variant(value);
}

void TFloatField::GetText(AnsiString& text, bool displayText)
{
    double value = 0;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    const AnsiString& format = ChooseFormat(*this, displayText);
    // A pattern wins over every other choice. Without one, a money field gets two decimals:
    // grouped when displayed (1234.5 shows as 1,234.50 with a comma separator) and plain when
    // edited (1234.50). Other values use the general format with Precision significant digits.
    if (!format.empty())
        text = FormatFloat(format, value);
    else if (currency_)
        // A money amount: two decimals, grouped when shown. The settings
        // object knows no currency symbol, so none is written.
        text = FloatToStrF(value, displayText ? ffNumber : ffFixed, precision_, 2);
    else
        text = FloatToStrF(value, ffGeneral, precision_, 0);
}

void TFloatField::SetAsFloat(double value)
{
    // No bounds apply while MinValue and MaxValue are both 0. Every other setter here ends in this
    // check before the write.
    if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
        RangeError(*this, value, minValue_, maxValue_);
    SetData(&value);
}

void TFloatField::SetAsInteger(std::int32_t value)
{
    SetAsFloat(value);
}

void TFloatField::SetAsLargeInt(std::int64_t value)
{
    SetAsFloat(static_cast<double>(value));
}

void TFloatField::SetAsCurrency(Currency value)
{
    SetAsFloat(value.ToDouble());
}

// An empty string clears the field. A failed parse raises SInvalidFloatValue with the text and
// display name.
void TFloatField::SetAsString(const AnsiString& value)
{
    if (value.empty()) {
        Clear();
        return;
    }
    double parsed = 0;
    if (!TryStrToFloat(value, parsed))
        DatabaseErrorFmt(SInvalidFloatValue, {value, DisplayName()});
    SetAsFloat(parsed);
}

void TFloatField::SetVarValue(const Variant& value)
{
    SetAsFloat(value.AsDouble());
}

// ============================================================================
// TBCDField
// ============================================================================

void TBCDField::Publish(TPublisher<TBCDField>& p)
{
    // MinValue and MaxValue are published as doubles through conversion accessors, though the
    // field keeps them as Currency.
    p.Property("Currency", &TBCDField::IsCurrency, &TBCDField::SetCurrency).Default(false);
    p.Property("MaxValue", &TBCDField::MaxValueAsDouble, &TBCDField::SetMaxValueAsDouble).Default(0.0);
    p.Property("MinValue", &TBCDField::MinValueAsDouble, &TBCDField::SetMinValueAsDouble).Default(0.0);
    p.Property("Precision", &TBCDField::Precision, &TBCDField::SetPrecision).Default(0);
    p.Property("Size", &TBCDField::Size, &TBCDField::SetSize).Default(4);
}

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner)
{
    SetDataType(ftBCD);
    // The size is assigned directly so the new field starts at 4, the published default.
    size_ = 4;
}

void TBCDField::SetCurrency(bool value)
{
    currency_ = value;
    PropertyChanged(false);
}

void TBCDField::SetMinValue(Currency value)
{
    minValue_ = value;
    PropertyChanged(false);
}

void TBCDField::SetMaxValue(Currency value)
{
    maxValue_ = value;
    PropertyChanged(false);
}

void TBCDField::SetPrecision(int value)
{
    precision_ = value;
    PropertyChanged(false);
}

bool TBCDField::GetValue(Currency& value)
{
    return GetData(&value, false);
}

Currency TBCDField::GetAsCurrency()
{
    Currency value;
    // A field with no value yields a default Currency, which GetAsFloat and the integer reads then
    // convert.
    return GetValue(value) ? value : Currency();
}

double TBCDField::GetAsFloat()
{
    return GetAsCurrency().ToDouble();
}

std::int32_t TBCDField::GetAsInteger()
{
    return RoundToInt(GetAsFloat());
}

std::int64_t TBCDField::GetAsLargeInt()
{
    return Round(GetAsFloat());
}

TBcd TBCDField::GetAsBCD()
{
    // The conversion uses precision 32, with Size clamped to 0..31 as the scale. So Size 4 gives
    // four decimals and Size 40 gives 31.
    return CurrToBcd(GetAsCurrency(), 32, std::clamp(size_, 0, 31));
}

AnsiString TBCDField::GetAsString()
{
    Currency value;
    return GetValue(value) ? CurrToStr(value) : AnsiString();
}

Variant TBCDField::GetAsVariant()
{
    Currency value;
    if (!GetValue(value))
        return Variant::Null();
    return Variant(value);
}

void TBCDField::GetText(AnsiString& text, bool displayText)
{
    Currency value;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    const AnsiString& format = ChooseFormat(*this, displayText);
    if (!format.empty())
        text = FormatFloat(format, value.ToDouble());
    else if (currency_)
        text = CurrToStrF(value, displayText ? ffNumber : ffFixed, 2);
    else
        text = CurrToStr(value);
}

void TBCDField::CheckRange(Currency value) const
{
    // The check is skipped while both bounds equal a default Currency.
    if ((minValue_ != Currency() || maxValue_ != Currency()) && (value < minValue_ || value > maxValue_))
        RangeError(*this, value.ToDouble(), minValue_.ToDouble(), maxValue_.ToDouble());
}

void TBCDField::SetAsCurrency(Currency value)
{
    // Every BCD setter funnels into this method, so all inputs are range-checked as Currency
    // before the write.
    CheckRange(value);
    SetData(&value, false);
}

void TBCDField::SetAsFloat(double value)
{
    SetAsCurrency(Currency::FromDouble(value));
}

void TBCDField::SetAsInteger(std::int32_t value)
{
    SetAsCurrency(Currency::FromInt(value));
}

void TBCDField::SetAsLargeInt(std::int64_t value)
{
    SetAsCurrency(Currency::FromInt(value));
}

void TBCDField::SetAsBCD(const TBcd& value)
{
    SetAsCurrency(BcdToCurr(value));
}

void TBCDField::SetAsString(const AnsiString& value)
{
    if (value.empty()) {
        Clear();
        return;
    }
    Currency parsed;
    // A failed Currency parse reports SInvalidFloatValue, the same message the float field uses.
    if (!TryStrToCurr(value, parsed))
        DatabaseErrorFmt(SInvalidFloatValue, {value, DisplayName()});
    SetAsCurrency(parsed);
}

void TBCDField::SetVarValue(const Variant& value)
{
    SetAsCurrency(value.AsCurrency());
}

// ============================================================================
// TFMTBCDField
// ============================================================================

void TFMTBCDField::Publish(TPublisher<TFMTBCDField>& p)
{
    p.Property("Currency", &TFMTBCDField::IsCurrency, &TFMTBCDField::SetCurrency).Default(false);
    // The bounds are decimal text with no declared default. An empty text means that side is open.
    p.Property("MaxValue", &TFMTBCDField::MaxValue, &TFMTBCDField::SetMaxValue);
    p.Property("MinValue", &TFMTBCDField::MinValue, &TFMTBCDField::SetMinValue);
    p.Property("Precision", &TFMTBCDField::Precision, &TFMTBCDField::SetPrecision).Default(15);
    p.Property("Size", &TFMTBCDField::Size, &TFMTBCDField::SetSize).Default(8);
}

TFMTBCDField::TFMTBCDField(TComponent* owner) : TNumericField(owner)
{
    SetDataType(ftFMTBcd);
    // The size starts at 8, matching the published default.
    size_ = 8;
}

void TFMTBCDField::SetCurrency(bool value)
{
    currency_ = value;
    PropertyChanged(false);
}

void TFMTBCDField::SetMinValue(const AnsiString& value)
{
    minValue_ = value;
    PropertyChanged(false);
}

void TFMTBCDField::SetMaxValue(const AnsiString& value)
{
    maxValue_ = value;
    PropertyChanged(false);
}

void TFMTBCDField::SetPrecision(int value)
{
    precision_ = value;
    PropertyChanged(false);
}

bool TFMTBCDField::GetValue(TBcd& value)
{
    return GetData(&value);
}

TBcd TFMTBCDField::GetAsBCD()
{
    TBcd value;
    // A field with no value gives a value-initialised TBcd.
    return GetValue(value) ? value : TBcd{};
}

double TFMTBCDField::GetAsFloat()
{
    // All numeric reads start from the BCD value, so a field with no value reads as whatever a
    // value-initialised TBcd converts to.
    return BcdToDouble(GetAsBCD());
}

Currency TFMTBCDField::GetAsCurrency()
{
    return BcdToCurr(GetAsBCD());
}

std::int32_t TFMTBCDField::GetAsInteger()
{
    return RoundToInt(GetAsFloat());
}

std::int64_t TFMTBCDField::GetAsLargeInt()
{
    return Round(GetAsFloat());
}

AnsiString TFMTBCDField::GetAsString()
{
    TBcd value;
    return GetValue(value) ? BcdToStr(value) : AnsiString();
}

Variant TFMTBCDField::GetAsVariant()
{
    TBcd value;
    if (!GetValue(value))
        return Variant::Null();
    return Variant(value);
}

void TFMTBCDField::GetText(AnsiString& text, bool displayText)
{
    TBcd value;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    const AnsiString& format = ChooseFormat(*this, displayText);
    // Without a pattern BcdToStr keeps every digit. A pattern formats through a double, so digits
    // beyond double precision are lost in that text.
    text = format.empty() ? BcdToStr(value) : FormatFloat(format, BcdToDouble(value));
}

void TFMTBCDField::CheckRange(const TBcd& value) const
{
    // The bounds are decimal text written with ".", whatever the settings.
    const TFormatSettings plain;
    // Each bound is checked on its own. With MinValue "0" and MaxValue "", negative values raise
    // and there is no upper limit. The bound texts are parsed again on every check.
    const bool below = !minValue_.empty() && BcdCompare(value, StrToBcd(minValue_, plain)) < 0;
    const bool above = !maxValue_.empty() && BcdCompare(value, StrToBcd(maxValue_, plain)) > 0;
    if (below || above)
        DatabaseErrorFmt(SFieldBcdRangeError, {BcdToStr(value, plain), DisplayName(), minValue_, maxValue_});
}

void TFMTBCDField::SetAsBCD(const TBcd& value)
{
    CheckRange(value);
    SetData(&value);
}

void TFMTBCDField::SetAsFloat(double value)
{
    // Every numeric input is converted to a TBcd and then range-checked in SetAsBCD before being
    // written.
    SetAsBCD(DoubleToBcd(value));
}

void TFMTBCDField::SetAsCurrency(Currency value)
{
    SetAsBCD(CurrToBcd(value));
}

void TFMTBCDField::SetAsInteger(std::int32_t value)
{
    SetAsBCD(IntegerToBcd(value));
}

void TFMTBCDField::SetAsLargeInt(std::int64_t value)
{
    SetAsBCD(IntegerToBcd(value));
}

void TFMTBCDField::SetAsString(const AnsiString& value)
{
    if (value.empty()) {
        Clear();
        return;
    }
    TBcd parsed;
    if (!TryStrToBcd(value, parsed))
        DatabaseErrorFmt(SInvalidFloatValue, {value, DisplayName()});
    // A failed parse raises SInvalidFloatValue. Otherwise the parsed value is range-checked and
    // written.
    SetAsBCD(parsed);
}

void TFMTBCDField::SetVarValue(const Variant& value)
{
    SetAsBCD(value.AsBcd());
}
