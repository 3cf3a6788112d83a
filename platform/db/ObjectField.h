// The structured fields: TObjectField, the base of fields made of child
// fields, with TADTField (a record of named attributes), TArrayField (Size
// elements), TDataSetField (a nested table, shown by a nested dataset) and
// TReferenceField (a reference to a row of another table). The program's
// servers have no such columns; the classes exist so that every field type has
// its class, and children are created from a definition's child definitions.
//
// Ownership: an object field lists its children in its own Fields (a child's
// ParentField is the object field, its DataSet the same dataset) and frees
// them with itself.
#pragma once

#include "platform/db/Field.h"

#include <memory>

class TObjectField : public TField {
    MG_CLASS(TObjectField, TField)

    explicit TObjectField(TComponent* owner);
    ~TObjectField() override;

    [[nodiscard]] TFields* Fields() const { return fields_.get(); }
    [[nodiscard]] int FieldCount() const { return fields_->Count(); }
    // The name of the server's type of the object.
    [[nodiscard]] const AnsiString& ObjectType() const { return objectType_; }
    void SetObjectType(const AnsiString& value) { objectType_ = value; }
    void SetDataSet(TDataSet* dataSet) override;

protected:
    TObjectField(TComponent* owner, TFieldType type);
    // The children's values as a 0-based variant array; Null when all are.
    Variant GetAsVariant() override;
    // An array of values, one per child in order.
    void SetVarValue(const Variant& value) override;
    AnsiString GetAsString() override { return GetClassDesc(); }
    bool GetIsNull() override;
    void Bind(bool binding) override;

private:
    std::unique_ptr<TFields> fields_;
    AnsiString objectType_;
};

class TADTField : public TObjectField {
    MG_CLASS(TADTField, TObjectField)

    explicit TADTField(TComponent* owner);
};

class TArrayField : public TObjectField {
    MG_CLASS(TArrayField, TObjectField)

    // Size 10 (elements).
    explicit TArrayField(TComponent* owner);
};

class TDataSetField : public TObjectField {
    MG_CLASS(TDataSetField, TObjectField)

    explicit TDataSetField(TComponent* owner);
    ~TDataSetField() override;

    // The dataset that shows the nested rows; it follows this field.
    [[nodiscard]] TDataSet* NestedDataSet() const { return nestedDataSet_; }
    [[nodiscard]] bool IncludeObjectField() const { return includeObjectField_; }
    void SetIncludeObjectField(bool value);

protected:
    TDataSetField(TComponent* owner, TFieldType type);

private:
    friend class TDataSet;
    TDataSet* nestedDataSet_ = nullptr;
    bool includeObjectField_ = false;
};

class TReferenceField : public TDataSetField {
    MG_CLASS(TReferenceField, TDataSetField)

    explicit TReferenceField(TComponent* owner);

    [[nodiscard]] const AnsiString& ReferenceTableName() const { return referenceTableName_; }
    void SetReferenceTableName(const AnsiString& value) { referenceTableName_ = value; }

protected:
    // A 32-bit reference handle.
    int GetDataSize() const override { return 4; }

private:
    AnsiString referenceTableName_;
};
