// TDBLookupListBox and TDBLookupComboBox: choose a key by its text.
//
// The choices come from a second dataset (ListSource): one per record, shown
// as the ListField's DisplayText (the first field when ListField names
// several, separated by ";") and standing for the KeyField's value. The
// control's KeyValue is the chosen key; with a DataSource and DataField it is
// the field's value in the current record, and a choice by the user puts the
// record into edit mode and writes the key into the field (before Post and
// when the control loses the focus). KeyValue Null chooses nothing.
//
// The choices are read again whenever the list dataset opens, closes or
// changes; reading them walks the list dataset with its controls disabled and
// returns to the record it was on.
//
// Contents: TLookupBinding | TLookupBound | TDBLookupListBox | TDBLookupComboBox
#pragma once

#include "platform/rtl/Variant.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/ListBox.h"

#include <functional>
#include <vector>

// What a lookup control holds: its field binding, the link to the list
// dataset, the key and list field names, the keys read and the chosen key.
// The control gives two functions: one that fills its items with the texts,
// one that selects an item (-1: none) without events. Owned by its control.
class TLookupBinding {
public:
    TLookupBinding(TComponent* control, std::function<void(const std::vector<AnsiString>&)> fill,
                   std::function<void(int)> select);
    ~TLookupBinding();
    TLookupBinding(const TLookupBinding&) = delete;
    TLookupBinding& operator=(const TLookupBinding&) = delete;

    [[nodiscard]] TDBFieldBinding& Data() { return data_; }
    [[nodiscard]] const TDBFieldBinding& Data() const { return data_; }
    [[nodiscard]] TDataSource* ListSource() const { return listLink_.DataSource(); }
    void SetListSource(TDataSource* value);
    [[nodiscard]] const AnsiString& KeyField() const { return keyField_; }
    void SetKeyField(const AnsiString& value);
    [[nodiscard]] const AnsiString& ListField() const { return listField_; }
    void SetListField(const AnsiString& value);
    [[nodiscard]] const Variant& KeyValue() const { return keyValue_; }
    void SetKeyValue(const Variant& value);
    // The user chose item `index`: with a field, the record goes into edit
    // mode first; false when the dataset refused (the record's key is shown
    // again).
    bool Choose(int index);
    void Notification(TComponent* component, TOperation operation);

private:
    class TListLink : public TDataLink {
    public:
        explicit TListLink(TLookupBinding* owner) : owner_(owner) {}

    protected:
        void ActiveChanged() override { owner_->Load(); }
        void DataSetChanged() override { owner_->Load(); }
        void LayoutChanged() override { owner_->Load(); }

    private:
        TLookupBinding* owner_;
    };

    [[nodiscard]] int IndexOfKey(const Variant& key) const;
    // Reads the choices from the list dataset.
    void Load();
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);

    TComponent* control_;
    std::function<void(const std::vector<AnsiString>&)> fill_;
    std::function<void(int)> select_;
    TDBFieldBinding data_;
    TListLink listLink_;
    AnsiString keyField_;
    AnsiString listField_;
    std::vector<Variant> keys_;
    Variant keyValue_ = Variant::Null();
    bool loading_ = false;
};

// Publishes the lookup properties of a lookup control.
template <class T>
void PublishLookup(TPublisher<T>& p)
{
    PublishFieldBinding(p);
    p.Property("KeyField", &T::KeyField, &T::SetKeyField);
    p.Property("ListField", &T::ListField, &T::SetListField);
    p.Property("ListSource", &T::ListSource, &T::SetListSource);
}

// Replaces the items with the texts, in one update.
void FillLookupItems(TStrings* items, const std::vector<AnsiString>& texts);

// The members both lookup controls have, over their lookup binding. `Base`
// is a list box or combo box class (Items, SetItemIndex without events); the
// control declares it as its parent in MG_CLASS.
template <class Base>
class TLookupBound : public Base {
public:
    explicit TLookupBound(TComponent* owner)
        : Base(owner),
          lookup_(
              this, [this](const std::vector<AnsiString>& texts) { FillLookupItems(this->Items(), texts); },
              [this](int index) { this->SetItemIndex(index); })
    {}

    [[nodiscard]] TDataSource* DataSource() const { return lookup_.Data().DataSource(); }
    void SetDataSource(TDataSource* value) { lookup_.Data().SetDataSource(value); }
    [[nodiscard]] const AnsiString& DataField() const { return lookup_.Data().DataField(); }
    void SetDataField(const AnsiString& value) { lookup_.Data().SetDataField(value); }
    [[nodiscard]] bool ReadOnly() const { return lookup_.Data().ReadOnly(); }
    void SetReadOnly(bool value) { lookup_.Data().SetReadOnly(value); }
    [[nodiscard]] TField* Field() const { return lookup_.Data().Field(); }
    [[nodiscard]] TDataSource* ListSource() const { return lookup_.ListSource(); }
    void SetListSource(TDataSource* value) { lookup_.SetListSource(value); }
    [[nodiscard]] const AnsiString& KeyField() const { return lookup_.KeyField(); }
    void SetKeyField(const AnsiString& value) { lookup_.SetKeyField(value); }
    [[nodiscard]] const AnsiString& ListField() const { return lookup_.ListField(); }
    void SetListField(const AnsiString& value) { lookup_.SetListField(value); }
    [[nodiscard]] const Variant& KeyValue() const { return lookup_.KeyValue(); }
    void SetKeyValue(const Variant& value) { lookup_.SetKeyValue(value); }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        Base::Notification(component, operation);
        lookup_.Notification(component, operation);
    }
    void DoExit() override
    {
        lookup_.Data().UpdateRecordOnExit(this);
        Base::DoExit();
    }

    TLookupBinding lookup_;
};

class TDBLookupListBox : public TLookupBound<TCustomListBox> {
    MG_CLASS(TDBLookupListBox, TCustomListBox)

    explicit TDBLookupListBox(TComponent* owner) : TLookupBound<TCustomListBox>(owner) {}
    static void Publish(TPublisher<TDBLookupListBox>& p) { PublishLookup(p); }

protected:
    void SelectionChangedByUser() override;
};

class TDBLookupComboBox : public TLookupBound<TCustomComboBox> {
    MG_CLASS(TDBLookupComboBox, TCustomComboBox)

    // A drop-down list: the text is always one of the choices.
    explicit TDBLookupComboBox(TComponent* owner);
    static void Publish(TPublisher<TDBLookupComboBox>& p) { PublishLookup(p); }

protected:
    void Change() override;
};
