// TVariantField (a column whose every value carries its own kind) and the two
// interface fields, TInterfaceField and TIDispatchField, which hold a pointer
// the program never stores: they exist so that every field type has its class.
#pragma once

#include "platform/db/Field.h"

class TVariantField : public TField {
    MG_CLASS(TVariantField, TField)

    explicit TVariantField(TComponent* owner);

    void SetAsString(const AnsiString& value) override;
    void SetAsInteger(std::int32_t value) override;
    void SetAsFloat(double value) override;
    void SetAsBoolean(bool value) override;
    void SetAsDateTime(TDateTime value) override;
    void SetAsCurrency(Currency value) override;

protected:
    // The native buffer is a constructed Variant (see Field.h).
    int GetDataSize() const override { return static_cast<int>(sizeof(Variant)); }
    Variant GetAsVariant() override;
    AnsiString GetAsString() override;
    std::int32_t GetAsInteger() override;
    double GetAsFloat() override;
    bool GetAsBoolean() override;
    TDateTime GetAsDateTime() override;
    Currency GetAsCurrency() override;
    void SetVarValue(const Variant& value) override;
};

class TInterfaceField : public TField {
    MG_CLASS(TInterfaceField, TField)

    explicit TInterfaceField(TComponent* owner);

protected:
    TInterfaceField(TComponent* owner, TFieldType type);
    int GetDataSize() const override { return static_cast<int>(sizeof(void*)); }
};

class TIDispatchField : public TInterfaceField {
    MG_CLASS(TIDispatchField, TInterfaceField)

    explicit TIDispatchField(TComponent* owner);
};
