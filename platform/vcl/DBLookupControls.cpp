// TLookupList, TDBLookupListBox and TDBLookupComboBox.
//
// Contents: TLookupList | TDBLookupListBox | TDBLookupComboBox
#include "platform/vcl/DBLookupControls.h"

#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

// ===== TLookupList =========================================================

TLookupList::TLookupList(TComponent* control, std::function<void(const std::vector<AnsiString>&)> reload)
    : control_(control), reload_(std::move(reload)), link_(this)
{
}

TLookupList::~TLookupList()
{
    reload_ = nullptr;
    SetListSource(nullptr);
}

void TLookupList::SetListSource(TDataSource* value)
{
    TDataSource* old = link_.DataSource();
    if (value == old)
        return;
    if (old != nullptr)
        old->RemoveFreeNotification(control_);
    link_.SetDataSource(value);
    if (value != nullptr)
        value->FreeNotification(control_);
    Load();
}

void TLookupList::SetKeyField(const AnsiString& value)
{
    keyField_ = value;
    Load();
}

void TLookupList::SetListField(const AnsiString& value)
{
    listField_ = value;
    Load();
}

void TLookupList::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component != nullptr && component == link_.DataSource())
        SetListSource(nullptr);
}

int TLookupList::IndexOfKey(const Variant& key) const
{
    if (key.IsNull() || key.IsEmpty())
        return -1;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (VarEqual(keys_[i], key))
            return static_cast<int>(i);
    return -1;
}

Variant TLookupList::KeyAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(keys_.size()))
        return Variant::Null();
    return keys_[static_cast<std::size_t>(index)];
}

void TLookupList::Load()
{
    if (loading_ || reload_ == nullptr)
        return;
    loading_ = true;
    keys_.clear();
    std::vector<AnsiString> texts;
    TDataSet* dataSet = link_.DataSet();
    try
    {
        if (link_.Active() && dataSet != nullptr && !keyField_.empty())
        {
            const AnsiString listName = listField_.empty() ? keyField_ : listField_.substr(0, listField_.find(';'));
            TField* key = dataSet->FieldByName(keyField_);
            TField* list = dataSet->FieldByName(listName);
            const TBookmark place = dataSet->GetBookmark();
            dataSet->DisableControls();
            try
            {
                for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
                {
                    keys_.push_back(key->Value());
                    texts.push_back(list->DisplayText());
                }
                if (!place.empty() && dataSet->BookmarkValid(place))
                    dataSet->GotoBookmark(place);
            }
            catch (...)
            {
                dataSet->EnableControls();
                throw;
            }
            dataSet->EnableControls();
        }
    }
    catch (...)
    {
        loading_ = false;
        throw;
    }
    loading_ = false;
    reload_(texts);
}

namespace {

void FillItems(TStrings* items, const std::vector<AnsiString>& texts)
{
    items->BeginUpdate();
    items->Clear();
    for (const AnsiString& text : texts)
        items->Add(text);
    items->EndUpdate();
}

}  // namespace

// ===== TDBLookupListBox ====================================================

TDBLookupListBox::TDBLookupListBox(TComponent* owner)
    : TCustomListBox(owner), binding_(this),
      list_(this, [this](const std::vector<AnsiString>& texts) { Reload(texts); })
{
    binding_.Link().OnDataChange = MakeEvent<&TDBLookupListBox::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TDBLookupListBox::UpdateData>(this);
}

TDBLookupListBox::~TDBLookupListBox() = default;

void TDBLookupListBox::Publish(TPublisher<TDBLookupListBox>& p)
{
    p.Property("DataField", &TDBLookupListBox::DataField, &TDBLookupListBox::SetDataField);
    p.Property("DataSource", &TDBLookupListBox::DataSource, &TDBLookupListBox::SetDataSource);
    p.Property("KeyField", &TDBLookupListBox::KeyField, &TDBLookupListBox::SetKeyField);
    p.Property("ListField", &TDBLookupListBox::ListField, &TDBLookupListBox::SetListField);
    p.Property("ListSource", &TDBLookupListBox::ListSource, &TDBLookupListBox::SetListSource);
    p.Property("ReadOnly", &TDBLookupListBox::ReadOnly, &TDBLookupListBox::SetReadOnly).Default(false);
}

void TDBLookupListBox::Notification(TComponent* component, TOperation operation)
{
    TCustomListBox::Notification(component, operation);
    binding_.Notification(component, operation);
    list_.Notification(component, operation);
}

void TDBLookupListBox::Reload(const std::vector<AnsiString>& texts)
{
    FillItems(Items(), texts);
    SetItemIndex(list_.IndexOfKey(keyValue_));
}

void TDBLookupListBox::SetKeyValue(const Variant& value)
{
    keyValue_ = value;
    SetItemIndex(list_.IndexOfKey(keyValue_));
}

void TDBLookupListBox::DataChange(TObject*)
{
    TField* field = binding_.Field();
    SetKeyValue(field != nullptr ? field->Value() : Variant::Null());
}

void TDBLookupListBox::UpdateData(TObject*)
{
    if (TField* field = binding_.Field())
        field->SetValue(keyValue_);
}

void TDBLookupListBox::SelectionChangedByUser()
{
    const int chosen = ItemIndex();
    if (binding_.Field() != nullptr)
    {
        if (!binding_.Link().Edit())
        {
            DataChange(this);
            return;
        }
        binding_.Link().Modified();
    }
    SetKeyValue(list_.KeyAt(chosen));
    TCustomListBox::SelectionChangedByUser();
}

void TDBLookupListBox::DoExit()
{
    binding_.UpdateRecordOnExit(this);
    TCustomListBox::DoExit();
}

// ===== TDBLookupComboBox ===================================================

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner)
    : TCustomComboBox(owner), binding_(this),
      list_(this, [this](const std::vector<AnsiString>& texts) { Reload(texts); })
{
    SetStyle(csDropDownList);
    binding_.Link().OnDataChange = MakeEvent<&TDBLookupComboBox::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TDBLookupComboBox::UpdateData>(this);
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

void TDBLookupComboBox::Publish(TPublisher<TDBLookupComboBox>& p)
{
    p.Property("DataField", &TDBLookupComboBox::DataField, &TDBLookupComboBox::SetDataField);
    p.Property("DataSource", &TDBLookupComboBox::DataSource, &TDBLookupComboBox::SetDataSource);
    p.Property("KeyField", &TDBLookupComboBox::KeyField, &TDBLookupComboBox::SetKeyField);
    p.Property("ListField", &TDBLookupComboBox::ListField, &TDBLookupComboBox::SetListField);
    p.Property("ListSource", &TDBLookupComboBox::ListSource, &TDBLookupComboBox::SetListSource);
    p.Property("ReadOnly", &TDBLookupComboBox::ReadOnly, &TDBLookupComboBox::SetReadOnly).Default(false);
}

void TDBLookupComboBox::Notification(TComponent* component, TOperation operation)
{
    TCustomComboBox::Notification(component, operation);
    binding_.Notification(component, operation);
    list_.Notification(component, operation);
}

void TDBLookupComboBox::Reload(const std::vector<AnsiString>& texts)
{
    showing_ = true;
    FillItems(Items(), texts);
    SetItemIndex(list_.IndexOfKey(keyValue_));
    showing_ = false;
}

void TDBLookupComboBox::SetKeyValue(const Variant& value)
{
    keyValue_ = value;
    showing_ = true;
    SetItemIndex(list_.IndexOfKey(keyValue_));
    showing_ = false;
}

void TDBLookupComboBox::DataChange(TObject*)
{
    TField* field = binding_.Field();
    SetKeyValue(field != nullptr ? field->Value() : Variant::Null());
}

void TDBLookupComboBox::UpdateData(TObject*)
{
    if (TField* field = binding_.Field())
        field->SetValue(keyValue_);
}

void TDBLookupComboBox::Change()
{
    if (!showing_)
    {
        const int chosen = ItemIndex();
        if (binding_.Field() != nullptr)
        {
            if (!binding_.Link().Edit())
            {
                DataChange(this);
                return;
            }
            binding_.Link().Modified();
        }
        SetKeyValue(list_.KeyAt(chosen));
    }
    TCustomComboBox::Change();
}

void TDBLookupComboBox::DoExit()
{
    binding_.UpdateRecordOnExit(this);
    TCustomComboBox::DoExit();
}
