// TField's common behaviour (identity, flags, text, value access through the
// dataset, lookups, streaming), TFields, and the field-type tables.
//
// Contents: tables | TField: life cycle and publishing | identity | flags |
// values | raw data | lookups | streaming | TFields.
#include "platform/db/Field.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/db/BinaryField.h"
#include "platform/db/BlobField.h"
#include "platform/db/BooleanField.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DateTimeField.h"
#include "platform/db/NumericField.h"
#include "platform/db/ObjectField.h"
#include "platform/db/StringField.h"
#include "platform/db/VariantField.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstring>

// ============================================================================
// Tables
// ============================================================================

namespace {

// Builds TField, the column object of a dataset, and TFields, the ordered list that owns and
// deletes its fields. A field keeps no value of its own: reads and writes go to its TDataSet
// through GetData/SetData, except during OnValidate, when the pending buffer is read. The base
// typed accessors raise an access error, and subclasses override the ones they support. A field
// sits either in its dataset's list or in a TObjectField's children; SetDataSet, SetParentField
// and teardown keep that membership and dataSet_ in step. FieldTypeName indexes kFieldTypeNames by
// the enum's integer value.
constexpr std::array<const char*, 38> kFieldTypeNames = {
    "Unknown",    "String",    "SmallInt",  "Integer",    "Word",      "Boolean",     "Float",   "Currency",
    "BCD",        "Date",      "Time",      "DateTime",   "Bytes",     "VarBytes",    "AutoInc", "Blob",
    "Memo",       "Graphic",   "FmtMemo",   "ParadoxOle", "DBaseOle",  "TypedBinary", "Cursor",  "FixedChar",
    "WideString", "Largeint",  "ADT",       "Array",      "Reference", "DataSet",     "OraBlob", "OraClob",
    "Variant",    "Interface", "IDispatch", "Guid",       "TimeStamp", "FMTBcd"};

}  // namespace

// Each type info is built once, on the first call, and kept in a function-local static, so every
// caller gets the same object.
const TTypeInfo& EnumTypeInfo(TFieldType)
{
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TFieldType",
        {"ftUnknown",     "ftString",    "ftSmallint",  "ftInteger",    "ftWord",     "ftBoolean",    "ftFloat",
         "ftCurrency",    "ftBCD",       "ftDate",      "ftTime",       "ftDateTime", "ftBytes",      "ftVarBytes",
         "ftAutoInc",     "ftBlob",      "ftMemo",      "ftGraphic",    "ftFmtMemo",  "ftParadoxOle", "ftDBaseOle",
         "ftTypedBinary", "ftCursor",    "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",        "ftArray",
         "ftReference",   "ftDataSet",   "ftOraBlob",   "ftOraClob",    "ftVariant",  "ftInterface",  "ftIDispatch",
         "ftGuid",        "ftTimeStamp", "ftFMTBcd"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TFieldKind)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TFieldKind", {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TAutoRefreshFlag)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TAutoRefreshFlag", {"arNone", "arAutoInc", "arDefault"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TProviderFlag)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TProviderFlag", {"pfInUpdate", "pfInWhere", "pfInKey", "pfHidden"});
    return info;
}

// Any value past the table's 38 entries, such as a cast integer, yields "Unknown" instead of being
// used as an index.
const char* FieldTypeName(TFieldType type)
{
    const auto index = static_cast<size_t>(type);
    return index < kFieldTypeNames.size() ? kFieldTypeNames[index] : "Unknown";
}

// Gives the size of a field's native buffer. size is used only by the string and byte types:
// ftString gets one byte more and ftWideString two bytes for each of size plus one, so size 10
// gives 11 and 22. Types not listed, such as blobs, get 0.
int NativeDataSize(TFieldType type, int size)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftGuid: return size + 1;
    case ftWideString: return (size + 1) * 2;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint: return 8;
    case ftBCD:
    case ftFMTBcd: return static_cast<int>(sizeof(TBcd));
    case ftTimeStamp: return static_cast<int>(sizeof(TSQLTimeStamp));
    case ftBytes: return size;
    // Variable bytes need two bytes more than the data, so size 10 gives 12.
    case ftVarBytes: return size + 2;
    default: return 0;
    }
}

// Several blob subtypes share TBlobField. ftUnknown and ftCursor give nullptr, which callers must
// check before creating a field.
TClass DefaultFieldClass(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar: return TStringField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftBCD: return TBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime: return TDateTimeField::StaticClass();
    case ftBytes: return TBytesField::StaticClass();
    case ftVarBytes: return TVarBytesField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return TBlobField::StaticClass();
    case ftMemo:
    case ftOraClob: return TMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    case ftWideString: return TWideStringField::StaticClass();
    case ftLargeint: return TLargeintField::StaticClass();
    case ftADT: return TADTField::StaticClass();
    case ftArray: return TArrayField::StaticClass();
    case ftReference: return TReferenceField::StaticClass();
    case ftDataSet: return TDataSetField::StaticClass();
    case ftVariant: return TVariantField::StaticClass();
    case ftInterface: return TInterfaceField::StaticClass();
    case ftIDispatch: return TIDispatchField::StaticClass();
    case ftGuid: return TGuidField::StaticClass();
    case ftTimeStamp: return TSQLTimeStampField::StaticClass();
    case ftFMTBcd: return TFMTBCDField::StaticClass();
    case ftUnknown:
    case ftCursor: break;
    }
    return nullptr;
}

// Reads the next ';'-separated name, with pos as a 1-based cursor moved past the separator. For
// "A; B", pos 1 gives "A" and pos 3; pos 3 gives "B" and pos 5; pos 5 gives an empty name and
// stays at 5. A pos below 1 starts at the beginning.
AnsiString ExtractFieldName(std::string_view fields, int& pos)
{
    size_t i = pos < 1 ? 0 : static_cast<size_t>(pos - 1);
    const size_t start = std::min(i, fields.size());
    while (i < fields.size() && fields[i] != ';')
        ++i;
    AnsiString name = Trim(fields.substr(start, i - start));
    if (i < fields.size())
        ++i;
    pos = static_cast<int>(i) + 1;
    return name;
}

// ============================================================================
// TField: life cycle and publishing
// ============================================================================

void TField::Publish(TPublisher<TField>& p)
{
    p.Property("Alignment", &TField::Alignment, &TField::SetAlignment).InstanceDefault(&TField::DefaultAlignment);
    p.Property("AutoGenerateValue", &TField::AutoGenerateValue, &TField::SetAutoGenerateValue).Default(arNone);
    p.Property("ConstraintErrorMessage", &TField::ConstraintErrorMessage, &TField::SetConstraintErrorMessage);
    p.Property("DefaultExpression", &TField::DefaultExpression, &TField::SetDefaultExpression);
    // DisplayLabel is stored only when non-empty. SetDisplayLabel empties it when it equals the
    // field name, so a label matching the name is never written.
    p.Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel).Stored([](TField* f) {
        return !f->displayLabel_.empty();
    });
    p.Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth).Stored([](TField* f) {
        return f->displayWidth_ > 0;
    });
    p.Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
    p.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
    // Index is never stored.
    p.Property("Index", &TField::Index, &TField::SetIndex).Stored([](TField*) { return false; });
    p.Property("KeyFields", &TField::KeyFields, &TField::SetKeyFields);
    p.Property("LookupCache", &TField::LookupCache, &TField::SetLookupCache).Default(false);
    p.Property("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet);
    p.Property("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
    p.Property("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
    p.Property("Origin", &TField::Origin, &TField::SetOrigin);
    p.Property("ProviderFlags", &TField::ProviderFlags, &TField::SetProviderFlags)
        .Default(TProviderFlags{pfInWhere, pfInUpdate});
    p.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
    p.Property("Required", &TField::Required, &TField::SetRequired).Default(false);
    p.Property("Visible", &TField::Visible, &TField::SetVisible).Default(true);
    p.Property(
        "OnChange", [](TField* f) { return f->OnChange; },
        [](TField* f, const TFieldNotifyEvent& e) { f->OnChange = e; });
    p.Property(
        "OnGetText", [](TField* f) { return f->OnGetText; },
        [](TField* f, const TFieldGetTextEvent& e) { f->OnGetText = e; });
    p.Property(
        "OnSetText", [](TField* f) { return f->OnSetText; },
        [](TField* f, const TFieldSetTextEvent& e) { f->OnSetText = e; });
    p.Property(
        "OnValidate", [](TField* f) { return f->OnValidate; },
        [](TField* f, const TFieldNotifyEvent& e) { f->OnValidate = e; });
}

TField::TField(TComponent* owner) : TComponent(owner) {}

// Removal happens only while dataSet_ is set. TFields::Clear nulls it before deleting, so fields
// deleted by their own list skip this step.
TField::~TField()
{
    // Fields not allocated with new leave their dataset here.
    if (dataSet_ != nullptr && dataSet_->fields_ != nullptr)
        dataSet_->fields_->Remove(this);
}

void TField::BeforeDestruction()
{
    // Only a top-level field closes its dataset; a child field just leaves its parent's list. The
    // close is skipped while the dataset itself is being destroyed.
    if (dataSet_ != nullptr && parentField_ == nullptr) {
        // A field cannot go while its dataset reads records through it.
        if (!dataSet_->HasState(csDestroying)) {
            try {
                dataSet_->Close();
            } catch (const Exception&) {
                // The field goes regardless; a destructor must not throw.
            }
        }
        // After this removal, the destructor's own Remove finds nothing left to erase.
        dataSet_->fields_->Remove(this);
    } else if (parentField_ != nullptr) {
        parentField_->Fields()->Remove(this);
    }
    TComponent::BeforeDestruction();
}

// ============================================================================
// Identity
// ============================================================================

void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    // The old and the new dataset must both be closed. CheckInactive raises otherwise, before
    // anything has changed.
    if (dataSet_ != nullptr)
        dataSet_->CheckInactive();
    if (dataSet != nullptr) {
        dataSet->CheckInactive();
        // Adding to the new list first means a duplicate name raises while the field is still in
        // its old dataset.
        dataSet->fields_->Add(this);
    }
    // Only a top-level field is removed from the old dataset's list; a child is not in that list.
    if (dataSet_ != nullptr && parentField_ == nullptr)
        dataSet_->fields_->Remove(this);
    dataSet_ = dataSet;
    readPlan_ = 0;
    // Only the new dataset is told that its field list changed.
    if (dataSet != nullptr)
        dataSet->DataEvent(deFieldListChange, 0);
}

void TField::SetParentField(TObjectField* value)
{
    if (value == parentField_)
        return;
    // CheckInactive looks at the current dataset, so moving the field raises while that dataset is
    // open.
    CheckInactive();
    if (parentField_ != nullptr)
        parentField_->Fields()->Remove(this);
    else if (dataSet_ != nullptr)
        dataSet_->fields_->Remove(this);
    parentField_ = value;
    // A child takes its dataset from its new parent. Clearing the parent leaves the field with no
    // dataset, not back in its former dataset's list.
    dataSet_ = nullptr;
    if (value != nullptr) {
        value->Fields()->Add(this);
        dataSet_ = value->DataSet();
    }
}

void TField::SetFieldName(const AnsiString& value)
{
    if (value == fieldName_)
        return;
    CheckInactive();
    // Duplicates are checked among siblings: the parent's children for a child field, otherwise
    // the dataset's fields. FindField uses SameText, so renaming to "ID" raises when "id" exists.
    // The field itself and an empty name are exempt.
    const TFields* list = parentField_ != nullptr ? parentField_->Fields()
                          : dataSet_ != nullptr   ? dataSet_->Fields()
                                                  : nullptr;
    if (list != nullptr && !value.empty()) {
        TField* existing = list->FindField(value);
        if (existing != nullptr && existing != this)
            DatabaseErrorFmt(SDuplicateFieldName, {value}, dataSet_);
    }
    fieldName_ = value;
    PropertyChanged(true);
}

// Builds a dotted path through the parents, so City under Address under Customer gives
// "Customer.Address.City", the form TFields::FindField resolves.
AnsiString TField::FullName() const
{
    if (parentField_ == nullptr)
        return fieldName_;
    return parentField_->FullName() + "." + fieldName_;
}

AnsiString TField::DisplayName() const
{
    return displayLabel_.empty() ? fieldName_ : displayLabel_;
}

void TField::SetDisplayLabel(const AnsiString& value)
{
    // A label equal to the field name is stored as empty, so DisplayName follows later renames and
    // the label is not streamed.
    const AnsiString stored = value == fieldName_ ? AnsiString() : value;
    if (stored == displayLabel_)
        return;
    displayLabel_ = stored;
    PropertyChanged(true);
}

// No PropertyChanged call is made here. CheckInactive means the kind can only change while the
// dataset is closed.
void TField::SetFieldKind(TFieldKind value)
{
    if (value == fieldKind_)
        return;
    CheckInactive();
    fieldKind_ = value;
}

void TField::SetCalculated(bool value)
{
    // Setting false resets to fkData only when the kind is currently fkCalculated, so clearing
    // Calculated on a lookup field leaves it a lookup.
    if (value)
        SetFieldKind(fkCalculated);
    else if (fieldKind_ == fkCalculated)
        SetFieldKind(fkData);
}

void TField::SetLookup(bool value)
{
    if (value)
        SetFieldKind(fkLookup);
    else if (fieldKind_ == fkLookup)
        SetFieldKind(fkData);
}

int TField::Index() const
{
    // Gives the position among the parent's children or the dataset's fields, and -1 for a field
    // in neither.
    if (parentField_ != nullptr)
        return parentField_->Fields()->IndexOf(this);
    return dataSet_ != nullptr ? dataSet_->Fields()->IndexOf(this) : -1;
}

void TField::SetIndex(int value)
{
    // Ignored for child fields and for fields without a dataset. TFields::SetFieldIndex clamps the
    // target.
    if (dataSet_ == nullptr || parentField_ != nullptr)
        return;
    dataSet_->Fields()->SetFieldIndex(this, value);
    dataSet_->DataEvent(deFieldListChange, 0);
}

void TField::SetSize(int value)
{
    CheckInactive();
    size_ = value;
}

// ============================================================================
// Flags and display
// ============================================================================

void TField::SetReadOnly(bool value)
{
    if (value == readOnly_)
        return;
    readOnly_ = value;
    // Read-only, visibility and width changes notify as a layout change, alignment only as a data
    // change. PropertyChanged sends nothing while the dataset is closed.
    PropertyChanged(true);
}

void TField::SetVisible(bool value)
{
    if (value == visible_)
        return;
    visible_ = value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    PropertyChanged(false);
}

void TField::SetDisplayWidth(int value)
{
    if (value == displayWidth_)
        return;
    displayWidth_ = value;
    PropertyChanged(true);
}

bool TField::CanModify()
{
    return GetCanModify();
}

bool TField::GetCanModify()
{
    if (dataSet_ == nullptr)
        return false;
    switch (fieldKind_) {
    case fkData:
    case fkInternalCalc:
        // In dsSetKey state, data fields accept key values even when the field is read-only or the
        // dataset cannot be modified.
        if (dataSet_->State() == dsSetKey)
            return true;
        return !readOnly_ && dataSet_->CanModify();
    case fkLookup: {
        // A lookup field is changed through its key fields.
        if (readOnly_ || keyFields_.empty())
            return false;
        // A lookup field can be modified only if it has key fields and each of them can be.
        // Calculated and aggregate fields fall to the default and never can.
        std::vector<TField*> keys;
        dataSet_->GetFieldList(keys, keyFields_);
        return std::all_of(keys.begin(), keys.end(), [](TField* f) { return f->CanModify(); });
    }
    default: return false;
    }
}

void TField::CheckInactive()
{
    if (dataSet_ != nullptr)
        dataSet_->CheckInactive();
}

void TField::PropertyChanged(bool layoutAffected)
{
    // layoutAffected chooses deLayoutChange over deDataSetChange. Nothing is sent for a closed or
    // detached field.
    if (dataSet_ != nullptr && dataSet_->Active())
        dataSet_->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

// ============================================================================
// Values
// ============================================================================

void TField::AccessError(std::string_view typeName)
{
    // DatabaseErrorFmt does not return, so the base accessors that only call AccessError never
    // reach the end of their non-void bodies.
    DatabaseErrorFmt(SFieldAccessError, {DisplayName(), typeName});
}

AnsiString TField::GetAsString()
{
    // The base text is GetClassDesc, such as "(INTEGER)", for a field class with no text of its
    // own.
    return GetClassDesc();
}

WideString TField::GetAsWideString()
{
    return AnsiToWide(GetAsString());
}

std::int32_t TField::GetAsInteger()
{
    AccessError("Integer");
}

std::int64_t TField::GetAsLargeInt()
{
    // The defaults route through a neighbouring accessor: AsLargeInt reads AsInteger and
    // AsCurrency reads AsFloat, so a subclass that overrides only those gets both.
    return GetAsInteger();
}

double TField::GetAsFloat()
{
    AccessError("Float");
}

Currency TField::GetAsCurrency()
{
    return Currency::FromDouble(GetAsFloat());
}

TBcd TField::GetAsBCD()
{
    AccessError("BCD");
}

TDateTime TField::GetAsDateTime()
{
    AccessError("DateTime");
}

bool TField::GetAsBoolean()
{
    AccessError("Boolean");
}

Variant TField::GetAsVariant()
{
    AccessError("Variant");
}

void TField::SetAsString(const AnsiString&)
{
    AccessError("String");
}

void TField::SetAsWideString(const WideString& value)
{
    SetAsString(WideToAnsi(value));
}

void TField::SetAsInteger(std::int32_t)
{
    AccessError("Integer");
}

void TField::SetAsLargeInt(std::int64_t value)
{
    // Values outside the 32-bit range raise before narrowing, so 3000000000 gives an access error
    // instead of wrapping to a negative integer.
    if (value < INT32_MIN || value > INT32_MAX)
        AccessError("Largeint");
    SetAsInteger(static_cast<std::int32_t>(value));
}

void TField::SetAsFloat(double)
{
    AccessError("Float");
}

void TField::SetAsCurrency(Currency value)
{
    SetAsFloat(value.ToDouble());
}

void TField::SetAsBCD(const TBcd&)
{
    AccessError("BCD");
}

void TField::SetAsDateTime(TDateTime)
{
    AccessError("DateTime");
}

void TField::SetAsBoolean(bool)
{
    AccessError("Boolean");
}

void TField::SetVarValue(const Variant&)
{
    AccessError("Variant");
}

void TField::SetAsVariant(const Variant& value)
{
    // A lookup field is set through its key fields rather than SetVarValue. A Null variant clears
    // the field. A conversion failure is raised again naming the field, and other exceptions pass
    // through unchanged.
    if (fieldKind_ == fkLookup) {
        SetLookupValue(value);
        return;
    }
    if (VarIsNull(value)) {
        Clear();
        return;
    }
    try {
        SetVarValue(value);
    } catch (const EConvertError&) {
        DatabaseErrorFmt(SFieldValueError, {DisplayName()});
    }
}

bool TField::GetIsNull()
{
    // A null buffer asks the dataset only whether a value exists.
    return !GetData(nullptr);
}

void TField::Clear()
{
    // Clearing a lookup field clears its key fields instead.
    if (fieldKind_ == fkLookup) {
        SetLookupValue(Variant::Null());
        return;
    }
    SetData(nullptr);
}

void TField::GetText(AnsiString& text, bool)
{
    text = GetAsString();
}

void TField::SetTextValue(const AnsiString& text)
{
    SetAsString(text);
}

AnsiString TField::Text()
{
    AnsiString text;
    // OnGetText, when assigned, replaces GetText entirely. Text passes false and DisplayText true,
    // which subclasses use to apply a display format.
    if (OnGetText.Assigned())
        OnGetText(this, text, false);
    else
        GetText(text, false);
    return text;
}

void TField::SetText(const AnsiString& value)
{
    // OnSetText, when assigned, replaces SetTextValue, so the handler must store the value itself.
    if (OnSetText.Assigned())
        OnSetText(this, value);
    else
        SetTextValue(value);
}

AnsiString TField::DisplayText()
{
    AnsiString text;
    if (OnGetText.Assigned())
        OnGetText(this, text, true);
    else
        GetText(text, true);
    return text;
}

// Strips a leading T and a trailing "Field" from the class name, then capitalises it when null and
// upper-cases it otherwise: TIntegerField gives "(Integer)" or "(INTEGER)". TField gives "(Field)"
// or "(FIELD)", because only names longer than five characters lose the suffix.
AnsiString TField::GetClassDesc()
{
    AnsiString name = ClassName();
    if (name.size() > 1 && name[0] == 'T')
        name.erase(0, 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, "Field") == 0)
        name.resize(name.size() - 5);
    if (IsNull()) {
        if (!name.empty())
            name = AnsiUpperCase(name.substr(0, 1)) + AnsiLowerCase(name.substr(1));
    } else {
        name = AnsiUpperCase(name);
    }
    return "(" + name + ")";
}

Variant TField::OldValue()
{
    // OldValue, NewValue and CurValue go to the matching state of the dataset, and each raises
    // when the field has no dataset.
    if (dataSet_ == nullptr)
        DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
    return dataSet_->GetStateFieldValue(dsOldValue, this);
}

Variant TField::NewValue()
{
    if (dataSet_ == nullptr)
        DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
    return dataSet_->GetStateFieldValue(dsNewValue, this);
}

void TField::SetNewValue(const Variant& value)
{
    if (dataSet_ == nullptr)
        DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
    dataSet_->SetStateFieldValue(dsNewValue, this, value);
}

Variant TField::CurValue()
{
    if (dataSet_ == nullptr)
        DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
    return dataSet_->GetStateFieldValue(dsCurValue, this);
}

void TField::Assign(TPersistent* source)
{
    // A null source clears the field, and another field copies its Value. Any other source goes to
    // TComponent::Assign.
    if (source == nullptr) {
        Clear();
        return;
    }
    if (auto* field = dynamic_cast<TField*>(source)) {
        SetValue(field->Value());
        return;
    }
    TComponent::Assign(source);
}

// ============================================================================
// Raw data
// ============================================================================

bool TField::GetData(void* buffer, bool nativeFormat)
{
    if (dataSet_ == nullptr)
        DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
    if (validating_) {
        // While OnValidate runs, the field reads the value being validated.
        if (valueBuffer_ == nullptr)
            return false;
        // A null buffer asks only for the null state. For ftVariant the value is copied by Variant
        // assignment, not memcpy. Other types are copied raw in native format or converted by the
        // dataset.
        if (buffer != nullptr) {
            if (dataType_ == ftVariant)
                *static_cast<Variant*>(buffer) = *static_cast<const Variant*>(valueBuffer_);
            else if (nativeFormat)
                std::memcpy(buffer, valueBuffer_, static_cast<size_t>(DataSize()));
            else
                dataSet_->DataConvert(this, valueBuffer_, buffer, false);
        }
        return true;
    }
    return dataSet_->GetFieldData(this, buffer, nativeFormat);
}

void TField::SetData(const void* buffer, bool nativeFormat)
{
    if (dataSet_ == nullptr)
        DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
    // valueBuffer_ points at the caller's buffer only while SetFieldData runs. It is cleared on
    // both success and exception, so no stale pointer outlives the call.
    valueBuffer_ = buffer;
    try {
        dataSet_->SetFieldData(this, buffer, nativeFormat);
    } catch (...) {
        valueBuffer_ = nullptr;
        throw;
    }
    valueBuffer_ = nullptr;
}

void TField::Validate(const void* buffer)
{
    if (!OnValidate.Assigned())
        return;
    // The previous buffer and flag are saved and restored on both paths. A validation started
    // inside another therefore restores the outer state, and GetData stops reading the pending
    // buffer once OnValidate returns or throws.
    const void* saved = valueBuffer_;
    const bool wasValidating = validating_;
    valueBuffer_ = buffer;
    validating_ = true;
    try {
        OnValidate(this);
    } catch (...) {
        validating_ = wasValidating;
        valueBuffer_ = saved;
        throw;
    }
    validating_ = wasValidating;
    valueBuffer_ = saved;
}

void TField::FocusControl()
{
    if (dataSet_ == nullptr)
        return;
    TField* self = this;
    // The event receives the address of a local pointer to this field, which is valid only while
    // DataEvent runs.
    dataSet_->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&self));
}

void TField::Bind(bool binding)
{
    // Works only when binding a lookup field, and all four lookup settings must be set or
    // SLookupInfoError is raised. The lookup dataset is opened here. The resolved field lists are
    // not kept, and later lookups work from the name strings again.
    if (!binding || fieldKind_ != fkLookup)
        return;
    if (lookupDataSet_ == nullptr || lookupKeyFields_.empty() || lookupResultField_.empty() || keyFields_.empty())
        DatabaseErrorFmt(SLookupInfoError, {DisplayName()});
    std::vector<TField*> keys;
    dataSet_->GetFieldList(keys, keyFields_);
    lookupDataSet_->Open();
    std::vector<TField*> lookupKeys;
    lookupDataSet_->GetFieldList(lookupKeys, lookupKeyFields_);
    (void)lookupDataSet_->FieldByName(lookupResultField_);
}

void TField::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

// ============================================================================
// Lookups
// ============================================================================

void TField::SetLookupDataSet(TDataSet* value)
{
    // Free notification moves from the old lookup dataset to the new one, so Notification can null
    // lookupDataSet_ when that dataset goes away.
    if (value == lookupDataSet_)
        return;
    CheckInactive();
    if (lookupDataSet_ != nullptr)
        lookupDataSet_->RemoveFreeNotification(this);
    lookupDataSet_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

void TField::SetKeyFields(const AnsiString& value)
{
    // Key and lookup-field names can change only while the dataset is closed.
    CheckInactive();
    keyFields_ = value;
}

void TField::SetLookupKeyFields(const AnsiString& value)
{
    CheckInactive();
    lookupKeyFields_ = value;
}

void TField::SetLookupResultField(const AnsiString& value)
{
    CheckInactive();
    lookupResultField_ = value;
}

void TField::CalcLookupValue()
{
    // Does nothing while the lookup dataset is absent or closed. A clear lookup result leaves the
    // field's value unchanged.
    if (lookupDataSet_ == nullptr || !lookupDataSet_->Active() || keyFields_.empty())
        return;
    const Variant keys = dataSet_->FieldValues(keyFields_);
    const Variant value = lookupDataSet_->Lookup(lookupKeyFields_, keys, lookupResultField_);
    if (!VarIsClear(value))
        SetVarValue(value);
}

void TField::SetLookupValue(const Variant& value)
{
    // A lookup field is set by finding the lookup record showing `value`
    // and copying its key into this record's key fields.
    if (dataSet_ == nullptr || lookupDataSet_ == nullptr)
        return;
    // A clear value writes Null into the key fields without searching.
    const Variant keys =
        VarIsClear(value) ? Variant::Null() : lookupDataSet_->Lookup(lookupResultField_, value, lookupKeyFields_);
    dataSet_->SetFieldValues(keyFields_, keys);
}

void TField::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == lookupDataSet_)
        lookupDataSet_ = nullptr;
    TComponent::Notification(component, operation);
}

// ============================================================================
// Streaming
// ============================================================================

TComponent* TField::GetParentComponent()
{
    // A child field reports its TObjectField as parent, and other fields report their dataset.
    return parentField_ != nullptr ? static_cast<TComponent*>(parentField_) : dataSet_;
}

void TField::SetParentComponent(TComponent* parent)
{
    // A null parent is ignored during loading. Otherwise a parent that is neither TObjectField nor
    // TDataSet casts to nullptr and detaches the field from its dataset.
    if (HasState(csLoading) && parent == nullptr)
        return;
    if (auto* object = dynamic_cast<TObjectField*>(parent))
        SetParentField(object);
    else
        SetDataSet(dynamic_cast<TDataSet*>(parent));
}

void TField::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    // Calculated and Lookup are pseudo-properties written only when the kind matches, always as
    // true. Reading true sets the kind; reading false resets it to fkData only if it had that
    // kind.
    filer.DefineProperty(
        "Calculated", [this](TReader& reader) { SetCalculated(reader.ReadBoolean()); },
        [](TWriter& writer) { writer.WriteBoolean(true); }, fieldKind_ == fkCalculated);
    filer.DefineProperty(
        "Lookup", [this](TReader& reader) { SetLookup(reader.ReadBoolean()); },
        [](TWriter& writer) { writer.WriteBoolean(true); }, fieldKind_ == fkLookup);
}

// ============================================================================
// TFields
// ============================================================================

TFields::~TFields()
{
    // Destroying the list deletes every field it still holds.
    Clear();
}

TField* TFields::Fields(int index) const
{
    // An index out of range raises SFieldIndexError with the dataset's name in front.
    if (index < 0 || index >= Count())
        DatabaseError(SFieldIndexError, dataSet_);
    return list_[static_cast<size_t>(index)];
}

void TFields::Add(TField* field)
{
    // The name is checked case-insensitively before adding, and an unnamed field skips the check.
    // Adding a field already in the list does nothing.
    if (!field->FieldName().empty()) {
        TField* existing = FindField(field->FieldName());
        if (existing != nullptr && existing != field)
            DatabaseErrorFmt(SDuplicateFieldName, {field->FieldName()}, dataSet_);
    }
    if (IndexOf(field) < 0)
        list_.push_back(field);
}

void TFields::Remove(TField* field)
{
    // Erases every occurrence; a field that is not in the list leaves it unchanged.
    list_.erase(std::remove(list_.begin(), list_.end(), field), list_.end());
}

void TFields::Clear()
{
    while (!list_.empty()) {
        // Each field is popped and detached before delete. TField's teardown then finds no
        // dataSet_ or parentField_, so it neither touches this list nor closes the dataset while
        // the list is being emptied.
        TField* field = list_.back();
        list_.pop_back();
        field->dataSet_ = nullptr;
        field->parentField_ = nullptr;
        delete field;
    }
}

int TFields::IndexOf(const TField* field) const
{
    const auto it = std::find(list_.begin(), list_.end(), field);
    return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

TField* TFields::FindField(std::string_view fieldName) const
{
    // All direct names are tried before any dotted name is split, so a field literally named "A.B"
    // wins over child B of object field A.
    for (TField* field : list_)
        if (SameText(field->FieldName(), fieldName))
            return field;
    // A child field by its full name.
    for (TField* field : list_) {
        if (auto* object = dynamic_cast<TObjectField*>(field)) {
            const AnsiString prefix = field->FieldName() + ".";
            // "Address.City" matches object field Address and searches its children for "City",
            // recursing for deeper paths. The name must be longer than the prefix, so "Address."
            // alone finds nothing.
            if (fieldName.size() > prefix.size() && SameText(fieldName.substr(0, prefix.size()), prefix))
                if (TField* child = object->Fields()->FindField(fieldName.substr(prefix.size())))
                    return child;
        }
    }
    return nullptr;
}

TField* TFields::FieldByName(std::string_view fieldName) const
{
    TField* field = FindField(fieldName);
    // Works like FindField, but raises SFieldNotFound instead of returning nullptr.
    if (field == nullptr)
        DatabaseErrorFmt(SFieldNotFound, {fieldName}, dataSet_);
    return field;
}

TField* TFields::FieldByNumber(int fieldNo) const
{
    // Returns the first field with that number, or nullptr when none has it.
    for (TField* field : list_)
        if (field->FieldNo() == fieldNo)
            return field;
    return nullptr;
}

void TFields::GetFieldNames(TStrings& list) const
{
    list.BeginUpdate();
    // The list is cleared first, so it ends with exactly these names in field order.
    list.Clear();
    for (TField* field : list_)
        list.Add(field->FieldName());
    list.EndUpdate();
}

void TFields::SetFieldIndex(TField* field, int newIndex)
{
    const int current = IndexOf(field);
    if (current < 0)
        return;
    // The target is clamped to the list: with three fields, 10 becomes 2 and -1 becomes 0. Erasing
    // before inserting puts the field at exactly newIndex in the final order.
    newIndex = std::clamp(newIndex, 0, Count() - 1);
    if (newIndex == current)
        return;
    list_.erase(list_.begin() + current);
    list_.insert(list_.begin() + newIndex, field);
}
