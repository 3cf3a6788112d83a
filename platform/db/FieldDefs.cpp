// Field and index definitions, and making fields from field definitions.
#include "platform/db/FieldDefs.h"

#include "platform/db/BlobField.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/NumericField.h"
#include "platform/db/ObjectField.h"
#include "platform/db/StringField.h"
#include "platform/rtl/StringList.h"

const TTypeInfo& EnumTypeInfo(TFieldAttribute)
{
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TFieldAttribute", {"faHiddenCol", "faReadonly", "faRequired", "faLink", "faUnNamed", "faFixed"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TIndexOption)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TIndexOption", {"ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive", "ixExpression",
                                          "ixNonMaintained"});
    return info;
}

// ============================================================================
// TNamedItem, TDefCollection
// ============================================================================

void TNamedItem::SetName(const AnsiString& value)
{
    // Returning early on an unchanged name means no change notification is sent for a no-op
    // assignment.
    if (value == name_)
        return;
    name_ = value;
    Changed(false);
}

AnsiString TNamedItem::GetDisplayName()
{
    // An unnamed item falls back to the collection item's default display name, so an empty name
    // still shows as something.
    return name_.empty() ? TCollectionItem::GetDisplayName() : name_;
}

TDataSet* TDefCollection::DataSet()
{
    // This is null when the owner is not a dataset, for example when a field definition owns the
    // collection as its child definitions.
    return dynamic_cast<TDataSet*>(GetOwner());
}

TNamedItem* TDefCollection::Find(std::string_view name) const
{
    const int index = IndexOf(name);
    // An unknown name gives nullptr here; the typed Find overrides below raise instead.
    return index < 0 ? nullptr : static_cast<TNamedItem*>(Items(index));
}

int TDefCollection::IndexOf(std::string_view name) const
{
    // The search is linear and ignores case, and the first match wins, so a later item whose name
    // differs only in case is never found by name.
    for (int i = 0; i < Count(); ++i)
        if (SameText(static_cast<TNamedItem*>(Items(i))->Name(), name))
            return i;
    return -1;
}

void TDefCollection::GetItemNames(TStrings& list) const
{
    // Bracketing with BeginUpdate/EndUpdate lets the list's observers see the clear and the refill
    // as one change; anything already in the list is replaced.
    list.BeginUpdate();
    list.Clear();
    for (int i = 0; i < Count(); ++i)
        list.Add(static_cast<TNamedItem*>(Items(i))->Name());
    list.EndUpdate();
}

void TDefCollection::Update(TCollectionItem* item)
{
    // updated_ is cleared on every item change before the change is passed on to the owned
    // collection.
    updated_ = false;
    TOwnedCollection::Update(item);
}

// ============================================================================
// TFieldDef
// ============================================================================

void TFieldDef::Publish(TPublisher<TFieldDef>& p)
{
    p.Property("Name", &TFieldDef::Name, &TFieldDef::SetName);
    p.Property("Attributes", &TFieldDef::Attributes, &TFieldDef::SetAttributes).Default(TFieldAttributes{});
    // Child definitions are streamed only when there are any; reading them goes through the lazily
    // created list.
    p.Property("ChildDefs", &TFieldDef::GetChildDefsProp).Stored(&TFieldDef::HasChildDefs);
    p.Property("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType).Default(ftUnknown);
    // FieldNo is never streamed; when it is unset, FieldNo() derives it from the definition's
    // position.
    p.Property("FieldNo", &TFieldDef::FieldNo, &TFieldDef::SetFieldNo).Stored([](TFieldDef*) { return false; });
    p.Property("Precision", &TFieldDef::Precision, &TFieldDef::SetPrecision).Default(0);
    p.Property("Size", &TFieldDef::Size, &TFieldDef::SetSize).Default(0);
}

TFieldDef::TFieldDef(TCollection* collection) : TNamedItem(collection) {}

TFieldDef::~TFieldDef() = default;

void TFieldDef::SetDataType(TFieldType value)
{
    if (value == dataType_)
        return;
    dataType_ = value;
    // Sized types keep the size already set, ftGuid gets a fixed 38, and every other type resets
    // the size to 0. For example, switching a definition of size 20 to ftInteger leaves size 0.
    switch (value) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftBytes:
    case ftVarBytes:
    case ftBCD:
    case ftFMTBcd:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftArray: break;
    case ftGuid: size_ = 38; break;
    default: size_ = 0; break;
    }
    Changed(false);
}

void TFieldDef::SetSize(int value)
{
    if (value == size_)
        return;
    size_ = value;
    Changed(false);
}

void TFieldDef::SetPrecision(int value)
{
    if (value == precision_)
        return;
    precision_ = value;
    Changed(false);
}

void TFieldDef::SetAttributes(TFieldAttributes value)
{
    if (value == attributes_)
        return;
    attributes_ = value;
    Changed(false);
}

void TFieldDef::SetRequired(bool value)
{
    // The change is made on a copy, so SetAttributes can compare old and new and notify only when
    // faRequired actually flips.
    TFieldAttributes attributes = attributes_;
    if (value)
        attributes.Include(faRequired);
    else
        attributes.Exclude(faRequired);
    SetAttributes(attributes);
}

int TFieldDef::FieldNo() const
{
    // An unset number (0 or less) becomes the 1-based position: an unnumbered definition at index
    // 2 reports 3.
    return fieldNo_ > 0 ? fieldNo_ : Index() + 1;
}

TFieldDefs* TFieldDef::ChildDefs()
{
    // The child list is created on first use and owned by this definition; it is built with this
    // definition as owner, so it takes it as its parentDef_.
    if (!childDefs_)
        childDefs_ = std::make_unique<TFieldDefs>(this);
    return childDefs_.get();
}

bool TFieldDef::HasChildDefs() const
{
    return childDefs_ && childDefs_->Count() > 0;
}

TFieldDef* TFieldDef::ParentDef() const
{
    // This is nullptr for a top-level definition, whose collection has no parent definition, or
    // when the collection is not a TFieldDefs.
    auto* defs = dynamic_cast<TFieldDefs*>(Collection());
    return defs != nullptr ? defs->ParentDef() : nullptr;
}

TClass TFieldDef::FieldClass() const
{
    auto* defs = dynamic_cast<TFieldDefs*>(Collection());
    TDataSet* dataSet = defs != nullptr ? defs->DataSet() : nullptr;
    // A dataset may choose its own class for a type; without a dataset the platform default from
    // DefaultFieldClass is used.
    return dataSet != nullptr ? dataSet->GetFieldClass(dataType_) : DefaultFieldClass(dataType_);
}

TField* TFieldDef::CreateField(TComponent* owner, TObjectField* parentField, const AnsiString& fieldName,
                               bool createChildren)
{
    TClass fieldClass = FieldClass();
    // A type with no field class (ftUnknown or ftCursor by default) raises before anything is
    // created.
    if (fieldClass == nullptr)
        DatabaseErrorFmt(SUnknownFieldType, {Name()});
    TObject* made = fieldClass->Create(owner);
    auto* field = dynamic_cast<TField*>(made);
    Assert(field != nullptr, "A field class made no field", "FieldDefs");
    // If any step below throws, the new field is deleted and the exception rethrown, so the caller
    // never gets a half-configured field.
    try {
        field->size_ = size_;
        // An empty fieldName means the field takes the definition's own name.
        field->fieldName_ = fieldName.empty() ? Name() : fieldName;
        field->required_ = attributes_.Contains(faRequired);
        field->readOnly_ = attributes_.Contains(faReadonly);
        field->fieldNo_ = FieldNo();
        if (internalCalcField_)
            field->fieldKind_ = fkInternalCalc;
        // A GUID string field always gets size 38 whatever the definition's size. A string becomes
        // fixed-char when the type is ftFixedChar or the faFixed attribute is set, but never for
        // ftWideString.
        if (auto* text = dynamic_cast<TStringField*>(field)) {
            if (dataType_ == ftGuid)
                field->size_ = 38;
            else if ((dataType_ == ftFixedChar || attributes_.Contains(faFixed)) && dataType_ != ftWideString)
                text->SetFixedChar(true);
        } else if (auto* blob = dynamic_cast<TBlobField*>(field)) {
            blob->SetBlobType(dataType_);
        } else if (auto* bcd = dynamic_cast<TBCDField*>(field)) {
            bcd->SetPrecision(precision_);
        } else if (auto* fmt = dynamic_cast<TFMTBCDField*>(field)) {
            fmt->SetPrecision(precision_);
        } else if (auto* number = dynamic_cast<TFloatField*>(field)) {
            // Precision is applied only when it is positive, leaving the float field's own default
            // otherwise.
            if (precision_ > 0)
                number->SetPrecision(precision_);
        }
        // A child field attaches to its parent object field; only a top-level field joins the
        // dataset of the definitions' collection.
        if (parentField != nullptr)
            field->SetParentField(parentField);
        else
            field->SetDataSet(dynamic_cast<TFieldDefs*>(Collection())->DataSet());
        auto* object = dynamic_cast<TObjectField*>(field);
        // Children are made recursively under their own definition names with createChildren set,
        // so nested object fields get their whole tree.
        if (createChildren && object != nullptr && HasChildDefs())
            for (int i = 0; i < childDefs_->Count(); ++i)
                childDefs_->Items(i)->CreateField(owner, object, AnsiString(), true);
    } catch (...) {
        delete field;
        throw;
    }
    return field;
}

void TFieldDef::Assign(TPersistent* source)
{
    auto* def = dynamic_cast<TFieldDef*>(source);
    if (def == nullptr) {
        TNamedItem::Assign(source);
        return;
    }
    // When this definition is in a collection, the copy is bracketed so the collection sees one
    // change rather than one per property.
    auto* defs = dynamic_cast<TDefCollection*>(Collection());
    if (defs != nullptr)
        defs->BeginUpdate();
    SetName(def->Name());
    // Members are copied directly rather than through the setters, so SetDataType cannot reset the
    // size just copied and no per-property notifications fire.
    dataType_ = def->dataType_;
    size_ = def->size_;
    precision_ = def->precision_;
    attributes_ = def->attributes_;
    fieldNo_ = def->fieldNo_;
    internalCalcField_ = def->internalCalcField_;
    // The child definitions end up matching the source's: they are copied when the source has some
    // (creating the list on demand), otherwise cleared if they exist.
    if (def->HasChildDefs())
        ChildDefs()->Assign(def->childDefs_.get());
    else if (childDefs_)
        childDefs_->Clear();
    Changed(false);
    if (defs != nullptr)
        defs->EndUpdate();
}

// ============================================================================
// TFieldDefs
// ============================================================================

TFieldDefs::TFieldDefs(TPersistent* owner)
    : TDefCollection(owner, TFieldDef::StaticClass()), parentDef_(dynamic_cast<TFieldDef*>(owner))
{}

TDataSet* TFieldDefs::DataSet()
{
    // A nested list reaches the dataset through its parent definition's collection, recursing up
    // to the top-level list.
    if (parentDef_ != nullptr) {
        auto* defs = dynamic_cast<TFieldDefs*>(parentDef_->Collection());
        return defs != nullptr ? defs->DataSet() : nullptr;
    }
    return TDefCollection::DataSet();
}

TFieldDef* TFieldDefs::AddFieldDef()
{
    // The static_cast relies on the collection having been constructed with TFieldDef as its item
    // class.
    return static_cast<TFieldDef*>(TCollection::Add());
}

TFieldDef* TFieldDefs::Add(const AnsiString& name, TFieldType dataType, int size, bool required)
{
    // An empty name raises before anything is added to the collection.
    if (name.empty())
        DatabaseError(SFieldNameMissing, DataSet());
    // The update bracket is closed on both the normal and the exception path, so a failed Add does
    // not leave the collection stuck in an update.
    BeginUpdate();
    TFieldDef* def = nullptr;
    try {
        def = AddFieldDef();
        def->SetName(name);
        // The type last: a type with a fixed size (a GUID) sets it.
        def->SetSize(size);
        def->SetDataType(dataType);
        def->SetRequired(required);
        // The new definition is last, so the count is its 1-based number: the third definition
        // added gets 3.
        def->SetFieldNo(Count());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return def;
}

TFieldDef* TFieldDefs::Find(std::string_view name) const
{
    auto* def = static_cast<TFieldDef*>(TDefCollection::Find(name));
    // Unlike the base Find, a missing name raises "field not found" against the owning dataset.
    if (def == nullptr)
        DatabaseErrorFmt(SFieldNotFound, {name}, const_cast<TFieldDefs*>(this)->DataSet());
    return def;
}

void TFieldDefs::Update()
{
    // This asks the dataset to rebuild its definitions, and does nothing without a dataset.
    if (TDataSet* dataSet = DataSet())
        dataSet->InitFieldDefs();
}

// ============================================================================
// TIndexDef, TIndexDefs
// ============================================================================

void TIndexDef::Publish(TPublisher<TIndexDef>& p)
{
    p.Property("Name", &TIndexDef::Name, &TIndexDef::SetName);
    p.Property("CaseInsFields", &TIndexDef::CaseInsFields, &TIndexDef::SetCaseInsFields);
    p.Property("DescFields", &TIndexDef::DescFields, &TIndexDef::SetDescFields);
    p.Property("Expression", &TIndexDef::Expression, &TIndexDef::SetExpression);
    p.Property("Fields", &TIndexDef::Fields, &TIndexDef::SetFields);
    p.Property("Options", &TIndexDef::Options, &TIndexDef::SetOptions).Default(TIndexOptions{});
    p.Property("Source", &TIndexDef::Source, &TIndexDef::SetSource);
}

void TIndexDef::SetFields(const AnsiString& value)
{
    // Unlike the field definition setters, the index definition setters notify even when the value
    // is unchanged.
    fields_ = value;
    Changed(false);
}

void TIndexDef::SetOptions(TIndexOptions value)
{
    options_ = value;
    Changed(false);
}

void TIndexDef::SetExpression(const AnsiString& value)
{
    expression_ = value;
    Changed(false);
}

void TIndexDef::SetCaseInsFields(const AnsiString& value)
{
    caseInsFields_ = value;
    Changed(false);
}

void TIndexDef::SetDescFields(const AnsiString& value)
{
    descFields_ = value;
    Changed(false);
}

void TIndexDef::Assign(TPersistent* source)
{
    auto* def = dynamic_cast<TIndexDef*>(source);
    if (def == nullptr) {
        TNamedItem::Assign(source);
        return;
    }
    // After the name goes through SetName, the rest is copied directly and a single Changed
    // follows.
    SetName(def->Name());
    fields_ = def->fields_;
    expression_ = def->expression_;
    caseInsFields_ = def->caseInsFields_;
    descFields_ = def->descFields_;
    source_ = def->source_;
    options_ = def->options_;
    Changed(false);
}

TIndexDefs::TIndexDefs(TDataSet* dataSet) : TDefCollection(dataSet, TIndexDef::StaticClass()) {}

TIndexDef* TIndexDefs::AddIndexDef()
{
    // The static_cast relies on the collection being built with TIndexDef as its item class.
    return static_cast<TIndexDef*>(TCollection::Add());
}

TIndexDef* TIndexDefs::Add(const AnsiString& name, const AnsiString& fields, TIndexOptions options)
{
    BeginUpdate();
    TIndexDef* def = nullptr;
    try {
        def = AddIndexDef();
        def->SetName(name);
        def->SetFields(fields);
        def->SetOptions(options);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return def;
}

TIndexDef* TIndexDefs::Find(std::string_view name) const
{
    // A missing index name raises against the owning dataset rather than returning nullptr.
    auto* def = static_cast<TIndexDef*>(TDefCollection::Find(name));
    if (def == nullptr)
        DatabaseErrorFmt(SIndexNotFound, {name}, const_cast<TIndexDefs*>(this)->DataSet());
    return def;
}

TIndexDef* TIndexDefs::FindIndexForFields(std::string_view fields) const
{
    // Passing false means every index is considered, not only those marked ixCaseInsensitive.
    return GetIndexForFields(fields, false);
}

TIndexDef* TIndexDefs::GetIndexForFields(std::string_view fields, bool caseInsensitive) const
{
    // Indexes are scanned in order and the first whose field list begins with `fields` (ignoring
    // case) as whole field names wins. For `fields` "Name", "Name;City" matches, because ';'
    // follows the prefix, but "NameX" does not.
    for (int i = 0; i < Count(); ++i) {
        TIndexDef* def = Items(i);
        // With caseInsensitive set, indexes lacking ixCaseInsensitive are skipped before any name
        // comparison.
        if (caseInsensitive && !def->Options().Contains(ixCaseInsensitive))
            continue;
        const AnsiString& own = def->Fields();
        if (own.size() < fields.size() || !SameText(std::string_view(own).substr(0, fields.size()), fields))
            continue;
        // The index's field list continues with a new field, or ends there.
        if (own.size() == fields.size() || own[fields.size()] == ';')
            return def;
    }
    // No index has these fields as its leading fields.
    return nullptr;
}
