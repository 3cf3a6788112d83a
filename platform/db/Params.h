// TParam and TParams: the named values a statement or stored procedure takes
// (":name" in SQL text), with their field type, direction and size.
//
// A parameter holds its value as a Variant. The typed setters (AsInteger,
// AsString, AsMemo, ...) set the data type as well; Value sets it from the
// variant's kind only while the type is still ftUnknown. A parameter is
// Bound once a value (null included) was given; IsNull is true for a null or
// no value. The accessors are virtual so that the dataset engine's parameters
// can keep large objects outside the variant.
//
// Streaming: TParams is a collection whose items publish DataType, Name,
// ParamType and Size and store their Value as a defined property, so a
// component writes its parameters as one collection property ("ParamData").
//
// Ownership: TParams owns its items; its owner (a dataset or a command) is
// not owned.
#pragma once

#include "platform/classes/Collection.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <initializer_list>
#include <string_view>
#include <vector>

class TDataSet;
class TField;
class TParams;
class TStream;

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

const TTypeInfo& EnumTypeInfo(TParamType);

class TParam : public TCollectionItem {
    MG_CLASS(TParam, TCollectionItem)

    explicit TParam(TCollection* collection);
    // A parameter in `params` (or free-standing) with a direction.
    TParam(TParams* params, TParamType paramType);
    static void Publish(TPublisher<TParam>& p);

    // --- Identity -------------------------------------------------------------
    [[nodiscard]] const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& value) { name_ = value; }
    [[nodiscard]] AnsiString GetDisplayName() override;
    [[nodiscard]] TFieldType DataType() { return GetDataType(); }
    [[nodiscard]] TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType value) { paramType_ = value; }
    [[nodiscard]] int Size() { return GetSize(); }
    [[nodiscard]] int Precision() const { return precision_; }
    void SetPrecision(int value) { precision_ = value; }
    [[nodiscard]] int NumericScale() const { return numericScale_; }
    void SetNumericScale(int value) { numericScale_ = value; }
    [[nodiscard]] bool Bound() const { return bound_; }
    void SetBound(bool value);
    // The dataset that owns the parameter list, if any.
    [[nodiscard]] TDataSet* DataSet() const;

    // --- Values -----------------------------------------------------------------
    [[nodiscard]] bool IsNull() { return GetIsNull(); }
    // Forgets the value (IsNull becomes true).
    virtual void Clear();
    [[nodiscard]] Variant Value() { return GetAsVariant(); }
    void SetValue(const Variant& value) { SetAsVariant(value); }
    // Text of the value: "" for null, "True"/"False" for a boolean.
    [[nodiscard]] AnsiString AsString() { return GetAsString(); }
    [[nodiscard]] WideString AsWideString() { return GetAsWideString(); }
    [[nodiscard]] std::int32_t AsInteger() { return GetAsInteger(); }
    [[nodiscard]] std::int64_t AsLargeInt();
    void SetAsLargeInt(std::int64_t value);
    [[nodiscard]] std::int16_t AsSmallInt() { return static_cast<std::int16_t>(GetAsInteger()); }
    void SetAsSmallInt(std::int16_t value);
    [[nodiscard]] std::uint16_t AsWord() { return static_cast<std::uint16_t>(GetAsInteger()); }
    void SetAsWord(std::uint16_t value);
    [[nodiscard]] double AsFloat() { return GetAsFloat(); }
    [[nodiscard]] Currency AsCurrency();
    void SetAsCurrency(Currency value);
    [[nodiscard]] TBcd AsBCD();
    void SetAsBCD(Currency value);
    [[nodiscard]] TBcd AsFMTBCD();
    void SetAsFMTBCD(const TBcd& value);
    [[nodiscard]] TDateTime AsDateTime();
    void SetAsDateTime(TDateTime value);
    [[nodiscard]] TDateTime AsDate() { return AsDateTime(); }
    void SetAsDate(TDateTime value);
    [[nodiscard]] TDateTime AsTime() { return AsDateTime(); }
    void SetAsTime(TDateTime value);
    [[nodiscard]] bool AsBoolean();
    void SetAsBoolean(bool value);
    [[nodiscard]] AnsiString AsMemo() { return GetAsString(); }
    [[nodiscard]] AnsiString AsBlob() { return GetAsString(); }
    [[nodiscard]] AnsiString Text() { return GetAsString(); }
    // The value from a stream read whole (its bytes as 8-bit text), with the
    // type `blobType` (ftBlob, ftMemo, ...).
    virtual void LoadFromStream(TStream& stream, TFieldType blobType);
    void LoadFromFile(const AnsiString& fileName, TFieldType blobType);
    // Bytes of the native value (as a field of the type would hold it).
    [[nodiscard]] int GetDataSize();

    // --- Copying ------------------------------------------------------------------
    // From another parameter (type, value, name, direction when unknown) or a
    // field (its type and value, and its name).
    void Assign(TPersistent* source) override;
    void AssignParam(TParam* param);
    void AssignField(TField* field);
    // The type from `field` (a fixed-width string field gives ftFixedChar, a
    // memo of more than 255 bytes ftString), then the value (Null clears).
    virtual void AssignFieldValue(TField* field, const Variant& value);

    // --- The overridable accessors -------------------------------------------------
    virtual TFieldType GetDataType() { return dataType_; }
    // Converts a present value to the new type's variant kind (clearing it
    // when it cannot be converted).
    virtual void SetDataType(TFieldType value);
    virtual int GetSize() { return size_; }
    virtual void SetSize(int value) { size_ = value; }
    virtual AnsiString GetAsString();
    virtual void SetAsString(const AnsiString& value);
    virtual WideString GetAsWideString();
    virtual void SetAsWideString(const WideString& value);
    virtual std::int32_t GetAsInteger();
    virtual void SetAsInteger(std::int32_t value);
    virtual double GetAsFloat();
    virtual void SetAsFloat(double value);
    virtual void SetAsBlob(const AnsiString& value);
    virtual void SetAsMemo(const AnsiString& value);
    virtual Variant GetAsVariant() { return value_; }
    // Takes the value; with the type still ftUnknown, the type follows the
    // variant's kind.
    virtual void SetAsVariant(const Variant& value);
    // The value from text, keeping a known type.
    virtual void SetText(const AnsiString& value) { SetAsVariant(Variant(value)); }
    virtual bool GetIsNull() { return VarIsClear(value_); }

    // Writes the value into a field.
    void AssignTo(TPersistent* dest) override;
    void DefineProperties(TFiler& filer) override;

protected:
    // The variant itself, for descendants that keep a marker in it.
    [[nodiscard]] const Variant& RawValue() const { return value_; }
    void SetRawValue(const Variant& value) { value_ = value; }
    void SetRawDataType(TFieldType value) { dataType_ = value; }

private:
    // Sets the type without converting the value.
    void SetTypedValue(TFieldType type, const Variant& value);

    AnsiString name_;
    Variant value_;
    TFieldType dataType_ = ftUnknown;
    TParamType paramType_ = ptUnknown;
    int size_ = 0;
    int precision_ = 0;
    int numericScale_ = 0;
    bool bound_ = false;
};

class TParams : public TCollection {
    MG_CLASS(TParams, TCollection)

    explicit TParams(TPersistent* owner = nullptr);
    // Items of `itemClass` (a TParam class).
    TParams(TPersistent* owner, TClass itemClass);

    [[nodiscard]] TParam* Items(int index) const { return static_cast<TParam*>(TCollection::Items(index)); }
    [[nodiscard]] TParam* operator[](int index) const { return Items(index); }
    [[nodiscard]] TPersistent* GetOwner() override { return owner_; }
    // The first parameter of that name (any case), or nullptr.
    [[nodiscard]] TParam* FindParam(std::string_view name) const;
    // Raises "Parameter 'x' not found" (for the owning dataset).
    [[nodiscard]] TParam* ParamByName(std::string_view name) const;
    TParam* CreateParam(TFieldType fieldType, const AnsiString& name, TParamType paramType);
    void AddParam(TParam* param);
    void RemoveParam(TParam* param);
    // Values of one parameter, or of several ";"-separated ones as a 0-based
    // variant array; the setter takes the same forms.
    [[nodiscard]] Variant ParamValues(std::string_view names) const;
    void SetParamValues(std::string_view names, const Variant& value);
    void GetParamList(std::vector<TParam*>& list, std::string_view names) const;
    // Each parameter takes the value of `source`'s parameter of the same name.
    void AssignValues(const TParams& source);
    // Same count, and each parameter equal in name, type, direction and value.
    [[nodiscard]] bool IsEqual(const TParams& other) const;

private:
    TPersistent* owner_;
};
