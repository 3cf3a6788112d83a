// The text fields: TStringField, TWideStringField, TGuidField.
#include "platform/db/StringField.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Format.h"

#include <cstring>
#include <vector>

// ============================================================================
// TStringField
// ============================================================================

void TStringField::Publish(TPublisher<TStringField>& p)
{
    // The defaults given here are the values the constructor sets: size 20, not fixed-width,
    // Transliterate on.
    p.Property("EditMask", &TStringField::EditMask, &TStringField::SetEditMask);
    p.Property("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar).Default(false);
    p.Property("Size", &TStringField::Size, &TStringField::SetSize).Default(20);
    p.Property("Transliterate", &TStringField::Transliterate, &TStringField::SetTransliterate).Default(true);
}

TStringField::TStringField(TComponent* owner) : TField(owner)
{
    // Derived field constructors call SetDataType again and may overwrite size_, as TGuidField
    // does with 38.
    SetDataType(ftString);
    size_ = 20;
}

void TStringField::SetFixedChar(bool value)
{
    fixedChar_ = value;
    // Switching FixedChar changes only the data type, between ftFixedChar and ftString; the size
    // is left as it was.
    SetDataType(value ? ftFixedChar : ftString);
}

bool TStringField::GetValue(AnsiString& value)
{
    // Most values fit on the stack; longer ones take the heap.
    const auto size = static_cast<size_t>(DataSize()) + 1;
    char local[256];
    std::vector<char> heap;
    char* buffer = local;
    if (size > sizeof local) {
        heap.resize(size);
        buffer = heap.data();
    }
    // Zero-filling means strnlen finds the end of the text even when GetData writes fewer bytes
    // than the buffer holds.
    std::memset(buffer, 0, size);
    // A false result from GetData marks a null value, and `value` is left as the caller passed it.
    if (!GetData(buffer))
        return false;
    // strnlen is bounded by the buffer size, so the length never runs past the buffer; an embedded
    // zero byte ends the text there.
    value.assign(buffer, strnlen(buffer, size));
    return true;
}

AnsiString TStringField::GetAsString()
{
    AnsiString value;
    // A null leaves `value` empty, so null reads as "" here and in every numeric getter built on
    // this one.
    GetValue(value);
    return value;
}

std::int32_t TStringField::GetAsInteger()
{
    return StrToInt(GetAsString());
}

std::int64_t TStringField::GetAsLargeInt()
{
    return StrToInt64(GetAsString());
}

double TStringField::GetAsFloat()
{
    return StrToFloat(GetAsString());
}

Currency TStringField::GetAsCurrency()
{
    return StrToCurr(GetAsString());
}

TDateTime TStringField::GetAsDateTime()
{
    return StrToDateTime(GetAsString());
}

bool TStringField::GetAsBoolean()
{
    const AnsiString text = GetAsString();
    // Only the first character counts: "Yes", "true" and "T" give true; "No", "False" and "" give
    // false.
    return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

Variant TStringField::GetAsVariant()
{
    AnsiString value;
    // Null is returned as a Null variant, which keeps it apart from an empty string.
    if (!GetValue(value))
        return Variant::Null();
    return Variant(value);
}

void TStringField::SetAsString(const AnsiString& value)
{
    // A zeroed buffer of Size + 1 bytes takes at most Size bytes of text, so the terminator is
    // always present. With Size 20, a 25-character string keeps its first 20 characters.
    std::vector<char> buffer(static_cast<size_t>(size_) + 1, '\0');
    std::memcpy(buffer.data(), value.data(), std::min(value.size(), static_cast<size_t>(size_)));
    SetData(buffer.data());
}

void TStringField::SetAsInteger(std::int32_t value)
{
    // Numbers are stored as their text and cut to Size like any text: with Size 3, 12345 is stored
    // as "123".
    SetAsString(IntToStr(value));
}

void TStringField::SetAsLargeInt(std::int64_t value)
{
    SetAsString(IntToStr(value));
}

void TStringField::SetAsFloat(double value)
{
    SetAsString(FloatToStr(value));
}

void TStringField::SetAsCurrency(Currency value)
{
    SetAsString(CurrToStr(value));
}

void TStringField::SetAsDateTime(TDateTime value)
{
    SetAsString(DateTimeToStr(value));
}

void TStringField::SetAsBoolean(bool value)
{
    // The value is stored as a single character, the first of STextTrue or STextFalse.
    SetAsString(AnsiString(1, value ? STextTrue[0] : STextFalse[0]));
}

void TStringField::SetVarValue(const Variant& value)
{
    // Any variant is written through its text form, so it is cut to Size as well.
    SetAsString(value.AsString());
}

// ============================================================================
// TWideStringField
// ============================================================================

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner)
{
    // The size stays 20 from the base constructor; the data size is (Size + 1) * 2 bytes.
    SetDataType(ftWideString);
}

bool TWideStringField::GetValue(WideString& value)
{
    // The WideString object itself is handed to GetData instead of a char buffer.
    return GetData(&value, false);
}

AnsiString TWideStringField::GetAsString()
{
    // Ansi text is produced from the wide value by WideToAnsi, so a null gives "".
    return WideToAnsi(GetAsWideString());
}

WideString TWideStringField::GetAsWideString()
{
    WideString value;
    if (!GetValue(value))
        value.clear();
    return value;
}

Variant TWideStringField::GetAsVariant()
{
    WideString value;
    if (!GetValue(value))
        return Variant::Null();
    return Variant(value);
}

void TWideStringField::SetAsString(const AnsiString& value)
{
    // Ansi text is widened first, so every text write to this field ends in SetAsWideString.
    SetAsWideString(AnsiToWide(value));
}

void TWideStringField::SetAsWideString(const WideString& value)
{
    // The WideString object is passed to SetData as is; this path does not cut the text to Size
    // the way TStringField::SetAsString does.
    SetData(&value, false);
}

void TWideStringField::SetVarValue(const Variant& value)
{
    SetAsWideString(value.AsWideString());
}

// ============================================================================
// TGuidField
// ============================================================================

TGuidField::TGuidField(TComponent* owner) : TStringField(owner)
{
    SetDataType(ftGuid);
    size_ = 38;
}

TGUID TGuidField::AsGuid()
{
    const AnsiString text = GetAsString();
    // Empty text, which is also what a null reads as, gives an all-zero TGUID instead of a parse
    // attempt.
    return text.empty() ? TGUID{} : StringToGUID(text);
}

void TGuidField::SetAsGuid(const TGUID& value)
{
    // The base class setter is called directly, which skips the parse check in this class's
    // SetAsString.
    TStringField::SetAsString(GUIDToString(value));
}

void TGuidField::SetAsString(const AnsiString& value)
{
    // Empty text makes the field null instead of being checked as a GUID.
    if (value.empty()) {
        Clear();
        return;
    }
    TGUID guid;
    // Text that does not parse is reported through DatabaseErrorFmt with the text and the field's
    // display name.
    if (!TryStringToGUID(value, guid))
        DatabaseErrorFmt(SInvalidGuidValue, {value, DisplayName()});
    TStringField::SetAsString(value);
}

void TGuidField::SetSize(int)
{
    // The new value is ignored; the only effect is CheckInactive, so the size keeps the 38 set by
    // the constructor.
    CheckInactive();
}
