// Statement parameters: values, types, copying and streaming.
#include "platform/db/Params.h"

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/StringField.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Stream.h"

// Built once, on the first call; C++ guarantees thread-safe initialization of a function-local
// static.
const TTypeInfo& EnumTypeInfo(TParamType)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TParamType", {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"});
    return info;
}

namespace {

// The field type a value of a variant kind gives an untyped parameter.
TFieldType FieldTypeOfVariant(std::uint16_t type)
{
    // varWord gives ftInteger and varLongWord gives ftFloat: their largest values, 65535 and
    // 4294967295, exceed ftSmallint and a signed 32-bit integer. Unlisted kinds give ftUnknown,
    // which SetAsVariant then leaves in place.
    switch (type) {
    case varSmallint:
    case varShortInt:
    case varByte: return ftSmallint;
    case varWord:
    case varInteger: return ftInteger;
    case varCurrency: return ftBCD;
    case varLongWord:
    case varSingle:
    case varDouble: return ftFloat;
    case varDate: return ftDateTime;
    case varBoolean: return ftBoolean;
    case varString:
    case varOleStr: return ftString;
    case varInt64:
    case varUInt64: return ftLargeint;
    case varFMTBcd: return ftFMTBcd;
    default: return ftUnknown;
    }
}

// The variant kind a parameter of a field type holds; varEmpty: any.
std::uint16_t VariantTypeOfField(TFieldType type)
{
    // Types not listed, such as ftBlob or ftUnknown, give varEmpty, which SetDataType takes to
    // mean that no conversion is needed.
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo:
    case ftGuid: return varString;
    case ftWideString: return varOleStr;
    case ftSmallint: return varSmallint;
    case ftInteger:
    case ftAutoInc: return varInteger;
    case ftWord: return varWord;
    case ftBoolean: return varBoolean;
    case ftFloat: return varDouble;
    case ftCurrency:
    case ftBCD: return varCurrency;
    case ftDate:
    case ftTime:
    case ftDateTime: return varDate;
    case ftLargeint: return varInt64;
    case ftFMTBcd: return varFMTBcd;
    default: return varEmpty;
    }
}

// A variant read from a form stream's value.
Variant ReadVariant(TReader& reader)
{
    // Peeks at the marker. vaNil and vaNull are consumed here, and every other kind is left for
    // its typed reader to consume. vaNil gives an Empty variant, which leaves a loaded parameter
    // unbound.
    switch (reader.NextValue()) {
    case vaNil: reader.ReadValue(); return Variant();
    case vaNull: reader.ReadValue(); return Variant::Null();
    case vaInt8:
    case vaInt16:
    case vaInt32: return Variant(reader.ReadInteger());
    case vaInt64: return Variant(static_cast<long long>(reader.ReadInt64()));
    case vaExtended:
    case vaSingle: return Variant(reader.ReadFloat());
    case vaCurrency: return Variant(reader.ReadCurrency());
    case vaDate: return Variant::FromDate(reader.ReadDate());
    case vaFalse:
    case vaTrue: return Variant(reader.ReadBoolean());
    case vaWString: return Variant(reader.ReadWideString());
    default: return Variant(reader.ReadString());
    }
}

void WriteVariant(TWriter& writer, const Variant& value)
{
    // All integer kinds share WriteInteger with a 64-bit value, so the original kind is not kept.
    // ReadVariant rebuilds an int or int64 variant from the marker that was written. Strings and
    // any other kind fall through to WriteString.
    switch (value.VarType()) {
    case varEmpty: writer.WriteValue(vaNil); break;
    case varNull: writer.WriteValue(vaNull); break;
    case varBoolean: writer.WriteBoolean(value.AsBoolean()); break;
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64: writer.WriteInteger(value.AsInt64()); break;
    case varSingle:
    case varDouble: writer.WriteFloat(value.AsDouble()); break;
    case varCurrency: writer.WriteCurrency(value.AsCurrency()); break;
    case varDate: writer.WriteDate(value.AsDate()); break;
    case varOleStr: writer.WriteWideString(value.AsWideString()); break;
    default: writer.WriteString(value.AsString()); break;
    }
}

}  // namespace

// ============================================================================
// TParam
// ============================================================================

void TParam::Publish(TPublisher<TParam>& p)
{
    // Value is not published here; DefineProperties below streams it under its own rule.
    p.Property("DataType", &TParam::DataType, &TParam::SetDataType).Default(ftUnknown);
    p.Property("Name", &TParam::Name, &TParam::SetName);
    p.Property("NumericScale", &TParam::NumericScale, &TParam::SetNumericScale).Default(0);
    p.Property("ParamType", &TParam::ParamType, &TParam::SetParamType).Default(ptUnknown);
    p.Property("Precision", &TParam::Precision, &TParam::SetPrecision).Default(0);
    p.Property("Size", &TParam::Size, &TParam::SetSize).Default(0);
}

TParam::TParam(TCollection* collection) : TCollectionItem(collection) {}

TParam::TParam(TParams* params, TParamType paramType) : TCollectionItem(params), paramType_(paramType) {}

AnsiString TParam::GetDisplayName()
{
    // An unnamed parameter shows the collection item's default name.
    return name_.empty() ? TCollectionItem::GetDisplayName() : name_;
}

TDataSet* TParam::DataSet() const
{
    // Null when the parameter is outside any collection or the collection's owner is not a
    // dataset.
    TCollection* params = Collection();
    return params != nullptr ? dynamic_cast<TDataSet*>(params->GetOwner()) : nullptr;
}

void TParam::SetBound(bool value)
{
    // Unbinding also drops the value, while binding keeps the current value as it is.
    bound_ = value;
    if (!value)
        Clear();
}

void TParam::Clear()
{
    value_ = Variant();
}

void TParam::SetDataType(TFieldType value)
{
    dataType_ = value;
    const std::uint16_t type = VariantTypeOfField(value);
    // Conversion is skipped when the type needs no particular kind, when there is no value, or
    // when the value already has that kind.
    if (type == varEmpty || VarIsClear(value_) || value_.VarType() == type)
        return;
    // For example, a string "12" becomes the integer 12 on SetDataType(ftInteger), while "abc"
    // fails and the value is cleared. bound_ is left as it was either way.
    try {
        value_ = value_.AsType(type);
    } catch (const EConvertError&) {
        Clear();
    }
}

void TParam::SetAsVariant(const Variant& value)
{
    // Any value but Empty binds, Null included, so SetAsVariant(Null) marks the parameter bound.
    bound_ = !VarIsEmpty(value);
    // The type is inferred only while unknown. After SetAsInteger, a later SetAsVariant("x") keeps
    // ftInteger and stores the string unconverted.
    if (dataType_ == ftUnknown)
        dataType_ = FieldTypeOfVariant(value.VarType());
    value_ = value;
}

void TParam::SetTypedValue(TFieldType type, const Variant& value)
{
    // Setting the type first stops SetAsVariant from inferring one.
    dataType_ = type;
    SetAsVariant(value);
}

AnsiString TParam::GetAsString()
{
    if (IsNull())
        return {};
    // Booleans are rendered from STextTrue and STextFalse instead of converting the variant to
    // text.
    if (GetDataType() == ftBoolean)
        return value_.AsBoolean() ? STextTrue : STextFalse;
    return value_.AsString();
}

void TParam::SetAsString(const AnsiString& value)
{
    // A parameter already typed ftFixedChar stays fixed; any other type becomes ftString.
    SetTypedValue(dataType_ == ftFixedChar ? ftFixedChar : ftString, Variant(value));
}

WideString TParam::GetAsWideString()
{
    return IsNull() ? WideString() : value_.AsWideString();
}

void TParam::SetAsWideString(const WideString& value)
{
    SetTypedValue(ftWideString, Variant(value));
}

std::int32_t TParam::GetAsInteger()
{
    // Null gives 0, as the other numeric getters here do.
    return IsNull() ? 0 : value_.AsInteger();
}

void TParam::SetAsInteger(std::int32_t value)
{
    SetTypedValue(ftInteger, Variant(value));
}

std::int64_t TParam::AsLargeInt()
{
    return IsNull() ? 0 : value_.AsInt64();
}

void TParam::SetAsLargeInt(std::int64_t value)
{
    SetTypedValue(ftLargeint, Variant(static_cast<long long>(value)));
}

void TParam::SetAsSmallInt(std::int16_t value)
{
    SetTypedValue(ftSmallint, Variant(value));
}

void TParam::SetAsWord(std::uint16_t value)
{
    SetTypedValue(ftWord, Variant(value));
}

double TParam::GetAsFloat()
{
    return IsNull() ? 0 : value_.AsDouble();
}

void TParam::SetAsFloat(double value)
{
    SetTypedValue(ftFloat, Variant(value));
}

Currency TParam::AsCurrency()
{
    return IsNull() ? Currency() : value_.AsCurrency();
}

void TParam::SetAsCurrency(Currency value)
{
    SetTypedValue(ftCurrency, Variant(value));
}

TBcd TParam::AsBCD()
{
    // Built from AsCurrency, so the value passes through Currency first, and a Null parameter
    // yields the BCD of a default Currency.
    return CurrToBcd(AsCurrency());
}

// Takes a Currency and stores it as varCurrency, the kind VariantTypeOfField pairs with ftBCD.
void TParam::SetAsBCD(Currency value)
{
    SetTypedValue(ftBCD, Variant(value));
}

TBcd TParam::AsFMTBCD()
{
    return IsNull() ? TBcd{} : value_.AsBcd();
}

void TParam::SetAsFMTBCD(const TBcd& value)
{
    SetTypedValue(ftFMTBcd, Variant(value));
}

TDateTime TParam::AsDateTime()
{
    return IsNull() ? 0 : value_.AsDate();
}

void TParam::SetAsDateTime(TDateTime value)
{
    SetTypedValue(ftDateTime, Variant::FromDate(value));
}

void TParam::SetAsDate(TDateTime value)
{
    SetTypedValue(ftDate, Variant::FromDate(value));
}

void TParam::SetAsTime(TDateTime value)
{
    SetTypedValue(ftTime, Variant::FromDate(value));
}

bool TParam::AsBoolean()
{
    return !IsNull() && value_.AsBoolean();
}

void TParam::SetAsBoolean(bool value)
{
    SetTypedValue(ftBoolean, Variant(value));
}

void TParam::SetAsBlob(const AnsiString& value)
{
    SetTypedValue(ftBlob, Variant(value));
}

void TParam::SetAsMemo(const AnsiString& value)
{
    SetTypedValue(ftMemo, Variant(value));
}

void TParam::LoadFromStream(TStream& stream, TFieldType blobType)
{
    // Rewinds first, so the whole stream is read whatever its current position; the byte count
    // then becomes Size.
    stream.SetPosition(0);
    AnsiString bytes(static_cast<size_t>(stream.Size()), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The type is set before the value, so SetAsVariant does not infer ftString from the string
    // variant.
    SetDataType(blobType);
    SetSize(static_cast<int>(bytes.size()));
    SetAsVariant(Variant(bytes));
}

void TParam::LoadFromFile(const AnsiString& fileName, TFieldType blobType)
{
    // Opened for reading, with other writers denied while the load runs.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file, blobType);
}

int TParam::GetDataSize()
{
    const TFieldType type = GetDataType();
    // For example, a ftMemo value "abc" gives 4, one more than its length. Blob types give the raw
    // byte count, and the types not listed ask NativeDataSize with a length of 0.
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
    case ftBytes:
    case ftVarBytes: return NativeDataSize(type, static_cast<int>(GetAsString().size()));
    case ftWideString: return NativeDataSize(type, static_cast<int>(GetAsWideString().size()));
    case ftMemo:
    case ftFmtMemo: return static_cast<int>(GetAsString().size()) + 1;
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob: return static_cast<int>(GetAsString().size());
    default: return NativeDataSize(type, 0);
    }
}

void TParam::Assign(TPersistent* source)
{
    // A parameter source copies everything, and a field source copies type, value and name. Any
    // other source goes to the base.
    if (auto* param = dynamic_cast<TParam*>(source)) {
        AssignParam(param);
        return;
    }
    if (auto* field = dynamic_cast<TField*>(source)) {
        AssignField(field);
        return;
    }
    TCollectionItem::Assign(source);
}

void TParam::AssignParam(TParam* param)
{
    if (param == nullptr)
        return;
    // A Null source clears this value through Clear instead of having its variant copied.
    dataType_ = param->GetDataType();
    if (param->IsNull())
        Clear();
    else
        value_ = param->GetAsVariant();
    bound_ = param->bound_;
    name_ = param->name_;
    // The direction is kept unless this parameter has none, so assigning from an input parameter
    // never turns an output one into input.
    if (paramType_ == ptUnknown)
        paramType_ = param->paramType_;
    size_ = param->GetSize();
    precision_ = param->precision_;
    numericScale_ = param->numericScale_;
}

void TParam::AssignField(TField* field)
{
    if (field == nullptr)
        return;
    AssignFieldValue(field, field->Value());
    name_ = field->FieldName();
}

void TParam::AssignFieldValue(TField* field, const Variant& value)
{
    if (field == nullptr)
        return;
    // A fixed-length string field gives ftFixedChar. The type is set before the value, so any old
    // value is converted or cleared first.
    auto* text = dynamic_cast<TStringField*>(field);
    if (field->DataType() == ftString && text != nullptr && text->FixedChar())
        SetDataType(ftFixedChar);
    else if (field->DataType() == ftMemo && field->Size() > 255)
        SetDataType(ftString);
    else
        SetDataType(field->DataType());
    // A Null value clears without touching bound_; any other value binds through SetAsVariant.
    if (VarIsNull(value))
        Clear();
    else
        SetAsVariant(value);
}

void TParam::AssignTo(TPersistent* dest)
{
    if (auto* field = dynamic_cast<TField*>(dest)) {
        // Copies only the value into the field.
        field->SetValue(GetAsVariant());
        return;
    }
    TCollectionItem::AssignTo(dest);
}

void TParam::DefineProperties(TFiler& filer)
{
    TCollectionItem::DefineProperties(filer);
    // The value is written only for a bound, non-array parameter. On loading, SetAsVariant binds
    // the parameter unless the stored value is nil.
    filer.DefineProperty(
        "Value", [this](TReader& reader) { SetAsVariant(ReadVariant(reader)); },
        [this](TWriter& writer) { WriteVariant(writer, GetAsVariant()); }, bound_ && !value_.IsArray());
}

// ============================================================================
// TParams
// ============================================================================

TParams::TParams(TPersistent* owner) : TParams(owner, TParam::StaticClass()) {}

TParams::TParams(TPersistent* owner, TClass itemClass) : TCollection(itemClass), owner_(owner) {}

TParam* TParams::FindParam(std::string_view name) const
{
    // Names match case-insensitively, and the first match wins when names repeat.
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(Items(i)->Name(), name))
            return Items(i);
    return nullptr;
}

TParam* TParams::ParamByName(std::string_view name) const
{
    TParam* param = FindParam(name);
    // Raises through DatabaseErrorFmt, naming the owning dataset when the owner is one.
    if (param == nullptr)
        DatabaseErrorFmt(SParameterNotFound, {name}, dynamic_cast<TDataSet*>(owner_));
    return param;
}

TParam* TParams::CreateParam(TFieldType fieldType, const AnsiString& name, TParamType paramType)
{
    // The type is set last; the fresh item has no value, so SetDataType converts nothing.
    auto* param = static_cast<TParam*>(Add());
    param->SetName(name);
    param->SetParamType(paramType);
    param->SetDataType(fieldType);
    return param;
}

void TParams::AddParam(TParam* param)
{
    param->SetCollection(this);
}

void TParams::RemoveParam(TParam* param)
{
    param->SetCollection(nullptr);
}

Variant TParams::ParamValues(std::string_view names) const
{
    // A single name returns that value itself, while "A;B" returns a two-element array.
    if (names.find(';') == std::string_view::npos)
        return ParamByName(names)->Value();
    std::vector<TParam*> list;
    GetParamList(list, names);
    std::vector<Variant> values;
    for (TParam* param : list)
        values.push_back(param->Value());
    return Variant::FromArray(std::move(values));
}

void TParams::SetParamValues(std::string_view names, const Variant& value)
{
    if (names.find(';') == std::string_view::npos) {
        ParamByName(names)->SetValue(value);
        return;
    }
    std::vector<TParam*> list;
    // The whole list is resolved before any value is set, so an unknown name raises before
    // anything changes.
    GetParamList(list, names);
    const auto& values = value.Elements();
    // Missing elements set Null, and extra elements are ignored.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetValue(i < values.size() ? values[i] : Variant::Null());
}

void TParams::GetParamList(std::vector<TParam*>& list, std::string_view names) const
{
    // pos is 1-based and is advanced by ExtractFieldName. Each name goes through ParamByName, so
    // an unknown one raises.
    int pos = 1;
    while (pos <= static_cast<int>(names.size()))
        list.push_back(ParamByName(ExtractFieldName(names, pos)));
}

void TParams::AssignValues(const TParams& source)
{
    // Matched by name. Source parameters with no match here are skipped, and matched ones keep
    // their own direction as AssignParam does.
    for (int i = 0; i < source.Count(); ++i)
        if (TParam* param = FindParam(source.Items(i)->Name()))
            param->Assign(source.Items(i));
}

bool TParams::IsEqual(const TParams& other) const
{
    // Compares by position, so the same parameters in another order are unequal. Size, Precision
    // and NumericScale are not compared.
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        TParam* a = Items(i);
        TParam* b = other.Items(i);
        if (a->Name() != b->Name() || a->DataType() != b->DataType() || a->ParamType() != b->ParamType() ||
            a->Bound() != b->Bound())
            return false;
        const Variant va = a->Value();
        const Variant vb = b->Value();
        // Two clear values are equal, one clear value against a set one is not, and otherwise
        // VarEqual decides.
        if (VarIsClear(va) != VarIsClear(vb) || (!VarIsClear(va) && !VarEqual(va, vb)))
            return false;
    }
    return true;
}
