// TVariantField and the interface fields.
#include "platform/db/VariantField.h"

// ============================================================================
// TVariantField
// ============================================================================

TVariantField::TVariantField(TComponent* owner) : TField(owner)
{
    // The native buffer of this field is a constructed Variant, so each stored value keeps its own
    // variant kind.
    SetDataType(ftVariant);
}

Variant TVariantField::GetAsVariant()
{
    Variant value;
    // GetData fills the local Variant; a false result gives Null.
    if (!GetData(&value))
        return Variant::Null();
    return value;
}

AnsiString TVariantField::GetAsString()
{
    return VarToStr(GetAsVariant());
}

std::int32_t TVariantField::GetAsInteger()
{
    const Variant value = GetAsVariant();
    // When VarIsClear holds for the value, the numeric getters give 0 instead of converting it.
    return VarIsClear(value) ? 0 : value.AsInteger();
}

double TVariantField::GetAsFloat()
{
    const Variant value = GetAsVariant();
    return VarIsClear(value) ? 0 : value.AsDouble();
}

bool TVariantField::GetAsBoolean()
{
    const Variant value = GetAsVariant();
    // A value for which VarIsClear holds reads as false.
    return !VarIsClear(value) && value.AsBoolean();
}

TDateTime TVariantField::GetAsDateTime()
{
    const Variant value = GetAsVariant();
    return VarIsClear(value) ? 0 : value.AsDate();
}

Currency TVariantField::GetAsCurrency()
{
    const Variant value = GetAsVariant();
    // A value for which VarIsClear holds reads as a default-constructed Currency.
    return VarIsClear(value) ? Currency() : value.AsCurrency();
}

void TVariantField::SetVarValue(const Variant& value)
{
    // The whole Variant is stored as the native value, with its kind.
    SetData(&value);
}

void TVariantField::SetAsString(const AnsiString& value)
{
    // Each typed setter wraps its value in a variant of the matching kind, so a later GetAsVariant
    // returns that kind.
    SetVarValue(Variant(value));
}

void TVariantField::SetAsInteger(std::int32_t value)
{
    SetVarValue(Variant(value));
}

void TVariantField::SetAsFloat(double value)
{
    SetVarValue(Variant(value));
}

void TVariantField::SetAsBoolean(bool value)
{
    SetVarValue(Variant(value));
}

void TVariantField::SetAsDateTime(TDateTime value)
{
    // FromDate stores a date-kind variant, not a plain double, so reading it back as a variant
    // gives a date.
    SetVarValue(Variant::FromDate(value));
}

void TVariantField::SetAsCurrency(Currency value)
{
    SetVarValue(Variant(value));
}

// ============================================================================
// TInterfaceField, TIDispatchField
// ============================================================================

TInterfaceField::TInterfaceField(TComponent* owner) : TInterfaceField(owner, ftInterface) {}

TInterfaceField::TInterfaceField(TComponent* owner, TFieldType type) : TField(owner)
{
    // This protected constructor lets TIDispatchField choose ftIDispatch; both field types use a
    // pointer-sized native buffer.
    SetDataType(type);
}

TIDispatchField::TIDispatchField(TComponent* owner) : TInterfaceField(owner, ftIDispatch) {}
