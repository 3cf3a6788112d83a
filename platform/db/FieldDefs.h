// Field and index definitions: what a dataset's cursor offers before any
// field exists. TFieldDef describes one column (name, type, size, precision,
// attributes, child columns) and makes its field; TFieldDefs is a dataset's
// list of them, with the Updated flag that tells whether the list still
// describes the cursor. TIndexDef and TIndexDefs describe indexes the same way.
//
// Ownership: a dataset owns its TFieldDefs; a TFieldDef owns its ChildDefs;
// collections own their items.
#pragma once

#include "platform/classes/Collection.h"
#include "platform/classes/Set.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"

#include <memory>
#include <string_view>

class TDataSet;
class TFieldDefs;

enum TFieldAttribute { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
using TFieldAttributes = TSet<TFieldAttribute>;
enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
using TIndexOptions = TSet<TIndexOption>;

const TTypeInfo& EnumTypeInfo(TFieldAttribute);
const TTypeInfo& EnumTypeInfo(TIndexOption);

// A collection item with a name.
class TNamedItem : public TCollectionItem {
    MG_CLASS(TNamedItem, TCollectionItem)

    explicit TNamedItem(TCollection* collection) : TCollectionItem(collection) {}
    [[nodiscard]] const AnsiString& Name() const { return name_; }
    virtual void SetName(const AnsiString& value);
    [[nodiscard]] AnsiString GetDisplayName() override;

private:
    AnsiString name_;
};

// A collection of named definitions belonging to a dataset.
class TDefCollection : public TOwnedCollection {
    MG_CLASS(TDefCollection, TOwnedCollection)

    TDefCollection(TPersistent* owner, TClass itemClass) : TOwnedCollection(owner, itemClass) {}
    // The dataset the definitions describe (through parent definitions).
    [[nodiscard]] virtual TDataSet* DataSet();
    // Whether the list still describes the cursor; any change clears it.
    [[nodiscard]] bool Updated() const { return updated_; }
    void SetUpdated(bool value) { updated_ = value; }
    // The first item of that name (any case), or nullptr / -1.
    [[nodiscard]] TNamedItem* Find(std::string_view name) const;
    [[nodiscard]] int IndexOf(std::string_view name) const;
    void GetItemNames(TStrings& list) const;

protected:
    void Update(TCollectionItem* item) override;

private:
    bool updated_ = false;
};

class TFieldDef : public TNamedItem {
    MG_CLASS(TFieldDef, TNamedItem)

    explicit TFieldDef(TCollection* collection);
    ~TFieldDef() override;
    static void Publish(TPublisher<TFieldDef>& p);

    [[nodiscard]] TFieldType DataType() const { return dataType_; }
    // Also sets the size a type implies (38 for a GUID, 0 for types without
    // one).
    void SetDataType(TFieldType value);
    [[nodiscard]] int Size() const { return size_; }
    void SetSize(int value);
    [[nodiscard]] int Precision() const { return precision_; }
    void SetPrecision(int value);
    [[nodiscard]] TFieldAttributes Attributes() const { return attributes_; }
    void SetAttributes(TFieldAttributes value);
    [[nodiscard]] bool Required() const { return attributes_.Contains(faRequired); }
    void SetRequired(bool value);
    // 1-based number the cursor knows the column by; by default the position.
    [[nodiscard]] int FieldNo() const;
    void SetFieldNo(int value) { fieldNo_ = value; }
    [[nodiscard]] bool InternalCalcField() const { return internalCalcField_; }
    void SetInternalCalcField(bool value) { internalCalcField_ = value; }
    // The definitions of an object, array or table column's children, made on
    // first use.
    [[nodiscard]] TFieldDefs* ChildDefs();
    [[nodiscard]] bool HasChildDefs() const;
    [[nodiscard]] TFieldDef* ParentDef() const;
    [[nodiscard]] TClass FieldClass() const;
    // A field of FieldClass owned by `owner`, with this definition's name
    // (or `fieldName`), size, precision, flags and number, in the dataset's
    // Fields or `parentField`'s; with its children when asked. Raises
    // "Field 'x' is of an unknown type" for ftUnknown and ftCursor.
    TField* CreateField(TComponent* owner, TObjectField* parentField = nullptr,
                        const AnsiString& fieldName = AnsiString(), bool createChildren = true);
    void Assign(TPersistent* source) override;

private:
    TFieldDefs* GetChildDefsProp() { return ChildDefs(); }

    TFieldType dataType_ = ftUnknown;
    int size_ = 0;
    int precision_ = 0;
    int fieldNo_ = 0;
    TFieldAttributes attributes_;
    bool internalCalcField_ = false;
    std::unique_ptr<TFieldDefs> childDefs_;
};

class TFieldDefs : public TDefCollection {
    MG_CLASS(TFieldDefs, TDefCollection)

    // `owner` is the dataset, or the definition whose children these are.
    explicit TFieldDefs(TPersistent* owner);

    [[nodiscard]] TFieldDef* Items(int index) const { return static_cast<TFieldDef*>(TCollection::Items(index)); }
    [[nodiscard]] TFieldDef* operator[](int index) const { return Items(index); }
    [[nodiscard]] TDataSet* DataSet() override;
    [[nodiscard]] TFieldDef* ParentDef() const { return parentDef_; }
    TFieldDef* AddFieldDef();
    // Raises "Field name missing" for an empty name. The number is the new
    // definition's position.
    TFieldDef* Add(const AnsiString& name, TFieldType dataType, int size = 0, bool required = false);
    // Raises "Field 'x' not found" (for the dataset) when there is none.
    [[nodiscard]] TFieldDef* Find(std::string_view name) const;
    // Whether hidden columns get fields too.
    [[nodiscard]] bool HiddenFields() const { return hiddenFields_; }
    void SetHiddenFields(bool value) { hiddenFields_ = value; }
    // Re-reads the definitions from the dataset's cursor.
    void Update();

protected:
    using TDefCollection::Update;

private:
    TFieldDef* parentDef_ = nullptr;
    bool hiddenFields_ = false;
};

class TIndexDef : public TNamedItem {
    MG_CLASS(TIndexDef, TNamedItem)

    explicit TIndexDef(TCollection* collection) : TNamedItem(collection) {}
    static void Publish(TPublisher<TIndexDef>& p);

    // The indexed fields, ";"-separated.
    [[nodiscard]] const AnsiString& Fields() const { return fields_; }
    void SetFields(const AnsiString& value);
    [[nodiscard]] TIndexOptions Options() const { return options_; }
    void SetOptions(TIndexOptions value);
    [[nodiscard]] const AnsiString& Expression() const { return expression_; }
    void SetExpression(const AnsiString& value);
    [[nodiscard]] const AnsiString& CaseInsFields() const { return caseInsFields_; }
    void SetCaseInsFields(const AnsiString& value);
    [[nodiscard]] const AnsiString& DescFields() const { return descFields_; }
    void SetDescFields(const AnsiString& value);
    [[nodiscard]] const AnsiString& Source() const { return source_; }
    void SetSource(const AnsiString& value) { source_ = value; }
    void Assign(TPersistent* source) override;

private:
    AnsiString fields_;
    AnsiString expression_;
    AnsiString caseInsFields_;
    AnsiString descFields_;
    AnsiString source_;
    TIndexOptions options_;
};

class TIndexDefs : public TDefCollection {
    MG_CLASS(TIndexDefs, TDefCollection)

    explicit TIndexDefs(TDataSet* dataSet);

    [[nodiscard]] TIndexDef* Items(int index) const { return static_cast<TIndexDef*>(TCollection::Items(index)); }
    [[nodiscard]] TIndexDef* operator[](int index) const { return Items(index); }
    TIndexDef* AddIndexDef();
    TIndexDef* Add(const AnsiString& name, const AnsiString& fields, TIndexOptions options);
    // Raises "Index 'x' not found" (for the dataset) when there is none.
    [[nodiscard]] TIndexDef* Find(std::string_view name) const;
    // The first index whose fields begin with `fields` (any case), or
    // nullptr; with `caseInsensitive` only case-insensitive indexes count.
    [[nodiscard]] TIndexDef* FindIndexForFields(std::string_view fields) const;
    [[nodiscard]] TIndexDef* GetIndexForFields(std::string_view fields, bool caseInsensitive) const;
};
