// TField, the base of the field classes, and TFields, a dataset's list of
// them; with the field kinds, the field-type names and the default field class
// of each field type.
//
// A field reads and writes one column of its dataset's current record. It
// never holds the value: GetData and SetData go to the dataset
// (TDataSet::GetFieldData / SetFieldData), which finds the record buffer the
// state selects. The descendants (StringField.h, NumericField.h,
// DateTimeField.h, BooleanField.h, BinaryField.h, BlobField.h,
// ObjectField.h, VariantField.h) give the conversions of the As... accessors.
//
// Native forms. Values cross between a field and its dataset in the native
// form of the field's type, in a buffer of the field's DataSize:
//
//   | type                               | native form                               | TField's form (if other) |
//   |------------------------------------|-------------------------------------------|--------------------------|
//   | ftString, ftFixedChar, ftGuid      | 8-bit text, NUL-terminated, Size+1 bytes   |                          |
//   | ftWideString                       | UTF-16 text, NUL-terminated, (Size+1)*2    | a WideString object      |
//   | ftSmallint / ftWord                | int16 / uint16                             |                          |
//   | ftInteger, ftAutoInc               | int32                                      |                          |
//   | ftLargeint                         | int64                                      |                          |
//   | ftBoolean                          | int16, non-zero is true (true is -1)       |                          |
//   | ftFloat, ftCurrency                | double                                     |                          |
//   | ftBCD                              | TBcd (34 bytes)                            | Currency (8 bytes)       |
//   | ftFMTBcd                           | TBcd (34 bytes)                            |                          |
//   | ftDate                             | int32 day number, 0001-01-01 is day 1     | TDateTime                |
//   | ftTime                             | int32 milliseconds since midnight          | TDateTime                |
//   | ftDateTime                         | double milliseconds, TimeStampToMSecs      | TDateTime                |
//   | ftTimeStamp                        | TSQLTimeStamp (16 bytes)                   |                          |
//   | ftBytes / ftVarBytes               | Size bytes / uint16 length, then bytes     |                          |
//   | ftVariant                          | a constructed Variant object               |                          |
//   | ftInterface, ftIDispatch           | a pointer                                  |                          |
//   | blobs, memos, object kinds         | none: through blob streams and child fields|                          |
//
// TField's form is what the typed fields pass with GetData(buffer, false);
// TDataSet::DataConvert turns one into the other.
//
// Ownership: a field is a component owned by its owner (the dataset for
// default fields, the form for persistent ones) and listed in its dataset's
// Fields; the dataset frees its fields when it is freed. A field removed from
// its dataset closes the dataset first.
#pragma once

#include "platform/classes/Alignment.h"
#include "platform/classes/Component.h"
#include "platform/classes/Set.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class TDataSet;
class TField;
class TFields;
class TFieldDef;
class TObjectField;
class TStrings;

// ============================================================================
// Kinds, flags and names
// ============================================================================

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
// How the server fills the field by itself (AutoGenerateValue).
enum TAutoRefreshFlag { arNone, arAutoInc, arDefault };
// How a data provider uses the field in generated statements.
enum TProviderFlag { pfInUpdate, pfInWhere, pfInKey, pfHidden };
using TProviderFlags = TSet<TProviderFlag>;

const TTypeInfo& EnumTypeInfo(TFieldType);
const TTypeInfo& EnumTypeInfo(TFieldKind);
const TTypeInfo& EnumTypeInfo(TAutoRefreshFlag);
const TTypeInfo& EnumTypeInfo(TProviderFlag);

// The platform's names of the field types ("Integer", "WideString"), as the
// type-mismatch message and the SQL monitor show them; indexed by ordinal.
[[nodiscard]] const char* FieldTypeName(TFieldType type);
// The field class made for a type (nullptr for ftUnknown and ftCursor).
[[nodiscard]] TClass DefaultFieldClass(TFieldType type);
// The bytes of a value of `type` in its native form (the table above), for a
// value of `size` (characters or bytes) where the type is sized; 0 for the
// kinds that have no native buffer (blobs, memos, objects, variants).
[[nodiscard]] int NativeDataSize(TFieldType type, int size);
// The 1-based `pos`-th name of a ";"-separated list: the text up to the next
// ";" (trimmed), with `pos` moved past it; "" at the end.
[[nodiscard]] AnsiString ExtractFieldName(std::string_view fields, int& pos);
// The platform's cap on the element count of an array field.
inline constexpr int MaxArrayElementCount = 100;

using TFieldNotifyEvent = TDelegate<void(TField* Sender)>;
using TFieldGetTextEvent = TDelegate<void(TField* Sender, AnsiString& Text, bool DisplayText)>;
using TFieldSetTextEvent = TDelegate<void(TField* Sender, const AnsiString& Text)>;

// ============================================================================
// TField
// ============================================================================

class TField : public TComponent {
    MG_CLASS(TField, TComponent)

    explicit TField(TComponent* owner);
    ~TField() override;
    void BeforeDestruction() override;

    static void Publish(TPublisher<TField>& p);

    // --- Identity ------------------------------------------------------------------
    [[nodiscard]] TDataSet* DataSet() const { return dataSet_; }
    // Moves the field to another dataset's Fields; both datasets must be
    // closed.
    virtual void SetDataSet(TDataSet* dataSet);
    [[nodiscard]] const AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& value);
    // The name with the parent fields' names in front ("Addr.City").
    [[nodiscard]] AnsiString FullName() const;
    // DisplayLabel when it is set, else the field name.
    [[nodiscard]] AnsiString DisplayName() const;
    [[nodiscard]] AnsiString DisplayLabel() const { return DisplayName(); }
    void SetDisplayLabel(const AnsiString& value);
    [[nodiscard]] TFieldType DataType() const { return dataType_; }
    [[nodiscard]] TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind value);
    [[nodiscard]] bool Calculated() const { return fieldKind_ == fkCalculated; }
    void SetCalculated(bool value);
    [[nodiscard]] bool Lookup() const { return fieldKind_ == fkLookup; }
    void SetLookup(bool value);
    // 1-based number of the definition the field is bound to; below 1 for
    // calculated and lookup fields.
    [[nodiscard]] int FieldNo() const { return fieldNo_; }
    // For calculated and lookup fields: where the field's flag byte and value
    // lie in the calculated area of a record buffer; for blobs, the blob's
    // index.
    [[nodiscard]] int Offset() const { return offset_; }
    // The position in the dataset's Fields; setting moves the field.
    [[nodiscard]] int Index() const;
    void SetIndex(int value);
    [[nodiscard]] TObjectField* ParentField() const { return parentField_; }
    void SetParentField(TObjectField* value);
    [[nodiscard]] virtual bool IsBlob() const { return false; }

    // A note the dataset keeps on the field about how it reads the value,
    // made on the first read and checked by the dataset on each; 0 until
    // then and again when the field moves to another dataset.
    [[nodiscard]] uint32_t ReadPlan() const { return readPlan_; }
    void SetReadPlan(uint32_t value) { readPlan_ = value; }

    // --- Size ------------------------------------------------------------------
    [[nodiscard]] int Size() const { return size_; }
    // Only while the dataset is closed.
    virtual void SetSize(int value);
    // Bytes of the native value.
    [[nodiscard]] int DataSize() const { return GetDataSize(); }

    // --- Flags and display ------------------------------------------------------
    [[nodiscard]] bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    [[nodiscard]] bool Required() const { return required_; }
    void SetRequired(bool value) { required_ = value; }
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value);
    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    // The class's alignment (right for numbers), which is not streamed.
    [[nodiscard]] virtual TAlignment DefaultAlignment() const { return taLeftJustify; }
    // Characters a control shows; the class's default until set.
    [[nodiscard]] int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : GetDefaultWidth(); }
    void SetDisplayWidth(int value);
    [[nodiscard]] const AnsiString& EditMask() const { return editMask_; }
    void SetEditMask(const AnsiString& value) { editMask_ = value; }
    [[nodiscard]] const AnsiString& Origin() const { return origin_; }
    void SetOrigin(const AnsiString& value) { origin_ = value; }
    [[nodiscard]] TProviderFlags ProviderFlags() const { return providerFlags_; }
    void SetProviderFlags(TProviderFlags value) { providerFlags_ = value; }
    [[nodiscard]] TAutoRefreshFlag AutoGenerateValue() const { return autoGenerateValue_; }
    void SetAutoGenerateValue(TAutoRefreshFlag value) { autoGenerateValue_ = value; }
    [[nodiscard]] const AnsiString& DefaultExpression() const { return defaultExpression_; }
    void SetDefaultExpression(const AnsiString& value) { defaultExpression_ = value; }
    [[nodiscard]] const AnsiString& ConstraintErrorMessage() const { return constraintErrorMessage_; }
    void SetConstraintErrorMessage(const AnsiString& value) { constraintErrorMessage_ = value; }
    // True when the field is data, not read-only and its dataset can modify
    // (in dsSetKey: any data field).
    [[nodiscard]] bool CanModify();

    // --- Lookup fields ------------------------------------------------------------
    // A lookup field shows LookupResultField of the LookupDataSet record whose
    // LookupKeyFields hold this dataset's KeyFields values.
    [[nodiscard]] TDataSet* LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TDataSet* value);
    [[nodiscard]] const AnsiString& KeyFields() const { return keyFields_; }
    void SetKeyFields(const AnsiString& value);
    [[nodiscard]] const AnsiString& LookupKeyFields() const { return lookupKeyFields_; }
    void SetLookupKeyFields(const AnsiString& value);
    [[nodiscard]] const AnsiString& LookupResultField() const { return lookupResultField_; }
    void SetLookupResultField(const AnsiString& value);
    [[nodiscard]] bool LookupCache() const { return lookupCache_; }
    void SetLookupCache(bool value) { lookupCache_ = value; }

    // --- Values -------------------------------------------------------------------
    [[nodiscard]] bool IsNull() { return GetIsNull(); }
    // Makes the value null.
    virtual void Clear();
    [[nodiscard]] AnsiString AsString() { return GetAsString(); }
    virtual void SetAsString(const AnsiString& value);
    [[nodiscard]] WideString AsWideString() { return GetAsWideString(); }
    virtual void SetAsWideString(const WideString& value);
    [[nodiscard]] std::int32_t AsInteger() { return GetAsInteger(); }
    virtual void SetAsInteger(std::int32_t value);
    [[nodiscard]] std::int64_t AsLargeInt() { return GetAsLargeInt(); }
    virtual void SetAsLargeInt(std::int64_t value);
    [[nodiscard]] double AsFloat() { return GetAsFloat(); }
    virtual void SetAsFloat(double value);
    [[nodiscard]] Currency AsCurrency() { return GetAsCurrency(); }
    virtual void SetAsCurrency(Currency value);
    [[nodiscard]] TBcd AsBCD() { return GetAsBCD(); }
    virtual void SetAsBCD(const TBcd& value);
    [[nodiscard]] TDateTime AsDateTime() { return GetAsDateTime(); }
    virtual void SetAsDateTime(TDateTime value);
    [[nodiscard]] bool AsBoolean() { return GetAsBoolean(); }
    virtual void SetAsBoolean(bool value);
    // Null for a null value. Setting Null (or, for a lookup field, a value
    // the lookup dataset lacks) clears; a value that cannot be converted
    // raises "Invalid value for field 'x'".
    [[nodiscard]] Variant AsVariant() { return GetAsVariant(); }
    void SetAsVariant(const Variant& value);
    [[nodiscard]] Variant Value() { return GetAsVariant(); }
    void SetValue(const Variant& value) { SetAsVariant(value); }
    // The text a control edits (OnGetText when set, else the class's text).
    [[nodiscard]] AnsiString Text();
    // Takes text from a control (OnSetText when set, else the class's
    // parsing; empty text clears for most types).
    void SetText(const AnsiString& value);
    [[nodiscard]] AnsiString EditText() { return Text(); }
    void SetEditText(const AnsiString& value) { SetText(value); }
    // The text a control shows (display formats applied).
    [[nodiscard]] AnsiString DisplayText();
    // The value before the edit, after it, and as the server holds it now.
    [[nodiscard]] Variant OldValue();
    [[nodiscard]] Variant NewValue();
    void SetNewValue(const Variant& value);
    [[nodiscard]] Variant CurValue();

    // --- Raw data -----------------------------------------------------------------
    // The value into `buffer` in the native form (or TField's form when
    // `nativeFormat` is false); false when null. While OnValidate runs, the
    // value being validated. Raises "Field 'x' has no dataset" without one.
    bool GetData(void* buffer, bool nativeFormat = true);
    void SetData(const void* buffer, bool nativeFormat = true);
    // Runs OnValidate with `buffer` (native form, nullptr for null) as the
    // field's value; datasets call it before storing a new value.
    void Validate(const void* buffer);
    // Asks the control showing this field for the focus (deFocusControl).
    void FocusControl();
    // Copies a field's value, or null for nullptr.
    void Assign(TPersistent* source) override;

    // --- Events ---------------------------------------------------------------------
    TFieldNotifyEvent OnChange, OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // --- Streaming -------------------------------------------------------------------
    [[nodiscard]] bool HasParent() override { return true; }
    [[nodiscard]] TComponent* GetParentComponent() override;
    void SetParentComponent(TComponent* parent) override;
    // "Calculated = True" and "Lookup = True", as older streams hold the kind.
    void DefineProperties(TFiler& filer) override;

protected:
    // --- What the descendants refine ---------------------------------------------
    virtual AnsiString GetAsString();
    virtual WideString GetAsWideString();
    virtual std::int32_t GetAsInteger();
    virtual std::int64_t GetAsLargeInt();
    virtual double GetAsFloat();
    virtual Currency GetAsCurrency();
    virtual TBcd GetAsBCD();
    virtual TDateTime GetAsDateTime();
    virtual bool GetAsBoolean();
    virtual Variant GetAsVariant();
    // Stores a variant that is not null; conversion errors become "Invalid
    // value for field 'x'" in SetAsVariant.
    virtual void SetVarValue(const Variant& value);
    virtual bool GetIsNull();
    virtual int GetDataSize() const { return 0; }
    virtual int GetDefaultWidth() const { return 10; }
    virtual bool GetCanModify();
    // The text of the value, for display or for editing.
    virtual void GetText(AnsiString& text, bool displayText);
    virtual void SetTextValue(const AnsiString& text);
    // "(MEMO)" for a field with a value, "(Memo)" for a null one: the class
    // name without "T" and "Field".
    [[nodiscard]] AnsiString GetClassDesc();
    // Called when the dataset binds or unbinds its fields.
    virtual void Bind(bool binding);
    // Drops what the field keeps of the current record.
    virtual void FreeBuffers() {}
    void SetDataType(TFieldType value) { dataType_ = value; }
    void SetFieldNo(int value) { fieldNo_ = value; }
    // Raises "Cannot access field 'x' as type <typeName>".
    [[noreturn]] void AccessError(std::string_view typeName);
    // Raises when the dataset is open ("Cannot perform this operation on an
    // open dataset").
    void CheckInactive();
    // Tells the dataset's controls that a display property changed.
    void PropertyChanged(bool layoutAffected);
    void Notification(TComponent* component, TOperation operation) override;
    // Calls OnChange; the dataset runs it after a field change.
    virtual void Change();

    int size_ = 0;

private:
    friend class TDataSet;
    friend class TFields;
    friend class TFieldDef;
    friend class TObjectField;

    void CalcLookupValue();
    void SetLookupValue(const Variant& value);

    TDataSet* dataSet_ = nullptr;
    TObjectField* parentField_ = nullptr;
    AnsiString fieldName_;
    AnsiString displayLabel_;
    AnsiString editMask_;
    AnsiString origin_;
    AnsiString defaultExpression_;
    AnsiString constraintErrorMessage_;
    AnsiString keyFields_;
    AnsiString lookupKeyFields_;
    AnsiString lookupResultField_;
    TDataSet* lookupDataSet_ = nullptr;
    TFieldType dataType_ = ftUnknown;
    TFieldKind fieldKind_ = fkData;
    TAlignment alignment_ = taLeftJustify;
    TProviderFlags providerFlags_{pfInWhere, pfInUpdate};
    TAutoRefreshFlag autoGenerateValue_ = arNone;
    int fieldNo_ = 0;
    int offset_ = 0;
    int displayWidth_ = 0;
    bool readOnly_ = false;
    bool required_ = false;
    bool visible_ = true;
    bool lookupCache_ = false;
    bool validating_ = false;
    uint32_t readPlan_ = 0;
    const void* valueBuffer_ = nullptr;
};

// ============================================================================
// TFields
// ============================================================================

// The fields of a dataset (or of an object field), in order. The list frees
// the fields it still holds when cleared or destroyed.
class TFields : public TObject {
public:
    explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
    ~TFields() override;
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;

    [[nodiscard]] TDataSet* DataSet() const { return dataSet_; }
    [[nodiscard]] int Count() const { return static_cast<int>(list_.size()); }
    // Raises "Field index out of range" outside the list.
    [[nodiscard]] TField* Fields(int index) const;
    [[nodiscard]] TField* operator[](int index) const { return Fields(index); }
    // Adds at the end; a second field of a non-empty name already listed
    // raises "Duplicate field name 'x'".
    void Add(TField* field);
    void Remove(TField* field);
    // Frees every field, last first.
    void Clear();
    [[nodiscard]] int IndexOf(const TField* field) const;
    // The first field of that name, any case (also a child field by its full
    // name), or nullptr; FieldByName raises "Field 'x' not found".
    [[nodiscard]] TField* FindField(std::string_view fieldName) const;
    [[nodiscard]] TField* FieldByName(std::string_view fieldName) const;
    [[nodiscard]] TField* FieldByNumber(int fieldNo) const;
    void GetFieldNames(TStrings& list) const;
    // Moves a field to `newIndex`.
    void SetFieldIndex(TField* field, int newIndex);
    [[nodiscard]] const std::vector<TField*>& List() const { return list_; }

private:
    TDataSet* dataSet_;
    std::vector<TField*> list_;
};
