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
// Contents: TLookupList | TDBLookupListBox | TDBLookupComboBox
#pragma once

#include "platform/rtl/Variant.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/ListBox.h"

#include <functional>
#include <vector>

// The choices of a lookup control: the link to the list dataset, the key
// and list field names and the keys read. Owned by its control.
class TLookupList {
public:
    // `reload` is called with the texts after the choices were read again.
    TLookupList(TComponent* control, std::function<void(const std::vector<AnsiString>&)> reload);
    ~TLookupList();
    TLookupList(const TLookupList&) = delete;
    TLookupList& operator=(const TLookupList&) = delete;

    [[nodiscard]] TDataSource* ListSource() const { return link_.DataSource(); }
    void SetListSource(TDataSource* value);
    [[nodiscard]] const AnsiString& KeyField() const { return keyField_; }
    void SetKeyField(const AnsiString& value);
    [[nodiscard]] const AnsiString& ListField() const { return listField_; }
    void SetListField(const AnsiString& value);
    // The index of the choice with that key, -1 for none.
    [[nodiscard]] int IndexOfKey(const Variant& key) const;
    // The key of a choice (Null outside the choices).
    [[nodiscard]] Variant KeyAt(int index) const;
    void Notification(TComponent* component, TOperation operation);
    // Reads the choices from the list dataset.
    void Load();

private:
    class TListLink : public TDataLink {
    public:
        explicit TListLink(TLookupList* owner) : owner_(owner) {}

    protected:
        void ActiveChanged() override { owner_->Load(); }
        void DataSetChanged() override { owner_->Load(); }
        void LayoutChanged() override { owner_->Load(); }

    private:
        TLookupList* owner_;
    };

    TComponent* control_;
    std::function<void(const std::vector<AnsiString>&)> reload_;
    TListLink link_;
    AnsiString keyField_;
    AnsiString listField_;
    std::vector<Variant> keys_;
    bool loading_ = false;
};

class TDBLookupListBox : public TCustomListBox {
    MG_CLASS(TDBLookupListBox, TCustomListBox)

    explicit TDBLookupListBox(TComponent* owner);
    ~TDBLookupListBox() override;

    static void Publish(TPublisher<TDBLookupListBox>& p);

    [[nodiscard]] TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* value) { binding_.SetDataSource(value); }
    [[nodiscard]] const AnsiString& DataField() const { return binding_.DataField(); }
    void SetDataField(const AnsiString& value) { binding_.SetDataField(value); }
    [[nodiscard]] bool ReadOnly() const { return binding_.ReadOnly(); }
    void SetReadOnly(bool value) { binding_.SetReadOnly(value); }
    [[nodiscard]] TField* Field() const { return binding_.Field(); }
    [[nodiscard]] TDataSource* ListSource() const { return list_.ListSource(); }
    void SetListSource(TDataSource* value) { list_.SetListSource(value); }
    [[nodiscard]] const AnsiString& KeyField() const { return list_.KeyField(); }
    void SetKeyField(const AnsiString& value) { list_.SetKeyField(value); }
    [[nodiscard]] const AnsiString& ListField() const { return list_.ListField(); }
    void SetListField(const AnsiString& value) { list_.SetListField(value); }
    [[nodiscard]] const Variant& KeyValue() const { return keyValue_; }
    void SetKeyValue(const Variant& value);

protected:
    void SelectionChangedByUser() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Reload(const std::vector<AnsiString>& texts);
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);

    TDBFieldBinding binding_;
    TLookupList list_;
    Variant keyValue_ = Variant::Null();
};

class TDBLookupComboBox : public TCustomComboBox {
    MG_CLASS(TDBLookupComboBox, TCustomComboBox)

    // A drop-down list: the text is always one of the choices.
    explicit TDBLookupComboBox(TComponent* owner);
    ~TDBLookupComboBox() override;

    static void Publish(TPublisher<TDBLookupComboBox>& p);

    [[nodiscard]] TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* value) { binding_.SetDataSource(value); }
    [[nodiscard]] const AnsiString& DataField() const { return binding_.DataField(); }
    void SetDataField(const AnsiString& value) { binding_.SetDataField(value); }
    [[nodiscard]] bool ReadOnly() const { return binding_.ReadOnly(); }
    void SetReadOnly(bool value) { binding_.SetReadOnly(value); }
    [[nodiscard]] TField* Field() const { return binding_.Field(); }
    [[nodiscard]] TDataSource* ListSource() const { return list_.ListSource(); }
    void SetListSource(TDataSource* value) { list_.SetListSource(value); }
    [[nodiscard]] const AnsiString& KeyField() const { return list_.KeyField(); }
    void SetKeyField(const AnsiString& value) { list_.SetKeyField(value); }
    [[nodiscard]] const AnsiString& ListField() const { return list_.ListField(); }
    void SetListField(const AnsiString& value) { list_.SetListField(value); }
    [[nodiscard]] const Variant& KeyValue() const { return keyValue_; }
    void SetKeyValue(const Variant& value);

protected:
    void Change() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Reload(const std::vector<AnsiString>& texts);
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);

    TDBFieldBinding binding_;
    TLookupList list_;
    Variant keyValue_ = Variant::Null();
    bool showing_ = false;
};
