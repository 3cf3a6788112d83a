// TBooleanField: the value as a 16-bit flag, its text from DisplayValues.
#include "platform/db/BooleanField.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Collation.h"

#include <algorithm>

void TBooleanField::Publish(TPublisher<TBooleanField>& p)
{
    p.Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
}

// Texts start as STextTrue and STextFalse until DisplayValues is set.
TBooleanField::TBooleanField(TComponent* owner) : TField(owner), trueText_(STextTrue), falseText_(STextFalse)
{
    SetDataType(ftBoolean);
}

void TBooleanField::SetDisplayValues(const AnsiString& value)
{
    displayValues_ = value;
    if (value.empty()) {
        trueText_ = STextTrue;
        falseText_ = STextFalse;
    } else {
        // Text before the first ';' is true, after it false: "Yes;No" gives Yes and No, "Y" alone
        // gives Y and an empty false text; an empty value restores the defaults.
        const auto separator = value.find(';');
        trueText_ = value.substr(0, separator);
        falseText_ = separator == AnsiString::npos ? AnsiString() : value.substr(separator + 1);
    }
    PropertyChanged(true);
}

bool TBooleanField::GetValue(bool& value)
{
    std::int16_t flag = 0;
    // The value is a 16-bit flag, and any nonzero flag reads as true.
    if (!GetData(&flag))
        return false;
    value = flag != 0;
    return true;
}

bool TBooleanField::GetAsBoolean()
{
    bool value = false;
    return GetValue(value) && value;
}

AnsiString TBooleanField::GetAsString()
{
    bool value = false;
    if (!GetValue(value))
        return {};
    return value ? trueText_ : falseText_;
}

Variant TBooleanField::GetAsVariant()
{
    bool value = false;
    if (!GetValue(value))
        return Variant::Null();
    return Variant(value);
}

int TBooleanField::GetDefaultWidth() const
{
    // The width is the longer text's length, e.g. 3 for "Yes;No".
    return static_cast<int>(std::max(trueText_.size(), falseText_.size()));
}

void TBooleanField::SetAsBoolean(bool value)
{
    // True is stored with every bit set, as the platform's 16-bit flags are.
    const std::int16_t flag = value ? -1 : 0;
    SetData(&flag);
}

void TBooleanField::SetAsString(const AnsiString& value)
{
    if (value.empty()) {
        // Empty text means the value whose text is empty, else null.
        if (falseText_.empty())
            SetAsBoolean(false);
        else if (trueText_.empty())
            SetAsBoolean(true);
        else
            Clear();
        return;
    }
    // Input matches when it equals the start of a text under AnsiCompareText, false tried first:
    // with "On;Off", "O" picks false, "On" true, and "Onx" matches neither.
    for (const bool candidate : {false, true}) {
        const AnsiString& text = candidate ? trueText_ : falseText_;
        if (AnsiCompareText(value, text.substr(0, value.size())) == 0) {
            SetAsBoolean(candidate);
            return;
        }
    }
    // No match raises with the text and the field's display name.
    DatabaseErrorFmt(SInvalidBoolValue, {value, DisplayName()});
}

void TBooleanField::SetVarValue(const Variant& value)
{
    // The variant is converted by its own AsBoolean, not through the display texts.
    SetAsBoolean(value.AsBoolean());
}
