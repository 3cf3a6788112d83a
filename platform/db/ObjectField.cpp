// The structured fields and their child fields.
#include "platform/db/ObjectField.h"

#include "platform/db/DataSet.h"

#include <algorithm>

// ============================================================================
// TObjectField
// ============================================================================

TObjectField::TObjectField(TComponent* owner) : TObjectField(owner, ftADT) {}

// Every structured subclass comes through here with its own type. The child list is owned by this
// field and created with no owner.
TObjectField::TObjectField(TComponent* owner, TFieldType type)
    : TField(owner), fields_(std::make_unique<TFields>(nullptr))
{
    SetDataType(type);
}

TObjectField::~TObjectField()
{
    // Empties the child list in the body, before fields_ itself is destroyed, so the children are
    // released while the object field is still intact.
    fields_->Clear();
}

void TObjectField::SetDataSet(TDataSet* dataSet)
{
    TField::SetDataSet(dataSet);
    // Sets each child's member directly, so every child reports the same dataset as this field.
    for (TField* child : fields_->List())
        child->dataSet_ = dataSet;
}

Variant TObjectField::GetAsVariant()
{
    // Gathers the children in list order. With values 5 and Null the result is the array [5,
    // Null]; with no children, or only Null children, it is Null.
    std::vector<Variant> values;
    bool allNull = true;
    for (TField* child : fields_->List()) {
        values.push_back(child->Value());
        allNull = allNull && values.back().IsNull();
    }
    if (allNull)
        return Variant::Null();
    return Variant::FromArray(std::move(values));
}

void TObjectField::SetVarValue(const Variant& value)
{
    const auto& values = value.Elements();
    const auto& children = fields_->List();
    // Missing elements become Null and extra ones are ignored: three children given a two-element
    // array get the two values and then Null.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SetValue(i < values.size() ? values[i] : Variant::Null());
}

bool TObjectField::GetIsNull()
{
    // With no children it falls back on the base rule rather than counting an empty list as all
    // null.
    if (fields_->Count() == 0)
        return TField::GetIsNull();
    return std::all_of(fields_->List().begin(), fields_->List().end(), [](TField* f) { return f->IsNull(); });
}

void TObjectField::Bind(bool binding)
{
    TField::Bind(binding);
}

TADTField::TADTField(TComponent* owner) : TObjectField(owner, ftADT) {}

TArrayField::TArrayField(TComponent* owner) : TObjectField(owner, ftArray)
{
    size_ = 10;
}

// ============================================================================
// TDataSetField, TReferenceField
// ============================================================================

TDataSetField::TDataSetField(TComponent* owner) : TDataSetField(owner, ftDataSet) {}

TDataSetField::TDataSetField(TComponent* owner, TFieldType type) : TObjectField(owner, type) {}

TDataSetField::~TDataSetField()
{
    if (nestedDataSet_ == nullptr)
        return;
    // The nested dataset loses the rows it showed.
    TDataSet* nested = nestedDataSet_;
    try {
        nested->Close();
    } catch (const Exception&) {
        // A destructor must not throw; the nested rows go regardless.
    }
    // Removes every occurrence of the nested dataset from the parent's list, so the parent no
    // longer tracks it.
    if (TDataSet* parent = DataSet()) {
        auto& list = parent->nestedDataSets_;
        list.erase(std::remove(list.begin(), list.end(), nested), list.end());
    }
    // The back-pointer is cleared last, after Close and the unlinking.
    nested->dataSetField_ = nullptr;
}

void TDataSetField::SetIncludeObjectField(bool value)
{
    CheckInactive();
    includeObjectField_ = value;
}

TReferenceField::TReferenceField(TComponent* owner) : TDataSetField(owner, ftReference) {}
