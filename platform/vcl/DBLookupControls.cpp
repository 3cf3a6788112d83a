// TLookupBinding, TDBLookupListBox and TDBLookupComboBox.
//
// Contents: TLookupBinding | TDBLookupListBox | TDBLookupComboBox
#include "platform/vcl/DBLookupControls.h"

#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

// ===== TLookupBinding ======================================================

TLookupBinding::TLookupBinding(TComponent* control, std::function<void(const std::vector<AnsiString>&)> fill,
                               std::function<void(int)> select)
    : control_(control), fill_(std::move(fill)), select_(std::move(select)), data_(control), listLink_(this)
{
    // Field changes show the record's key; UpdateData writes the chosen key before Post.
    data_.Link().OnDataChange = MakeEvent<&TLookupBinding::DataChange>(this);
    data_.Link().OnUpdateData = MakeEvent<&TLookupBinding::UpdateData>(this);
}

TLookupBinding::~TLookupBinding()
{
    // The callbacks are cleared first, so the Load that SetListSource triggers returns at once and
    // the control's items are not touched.
    fill_ = nullptr;
    select_ = nullptr;
    SetListSource(nullptr);
}

void TLookupBinding::SetListSource(TDataSource* value)
{
    // The free notification moves with the source, so Notification can detach a source that is
    // being destroyed.
    TDataSource* old = listLink_.DataSource();
    if (value == old)
        return;
    if (old != nullptr)
        old->RemoveFreeNotification(control_);
    listLink_.SetDataSource(value);
    if (value != nullptr)
        value->FreeNotification(control_);
    // The choices are read again for the new source, including none.
    Load();
}

void TLookupBinding::SetKeyField(const AnsiString& value)
{
    keyField_ = value;
    // The choices are read again even when the name is unchanged.
    Load();
}

void TLookupBinding::SetListField(const AnsiString& value)
{
    listField_ = value;
    Load();
}

void TLookupBinding::Notification(TComponent* component, TOperation operation)
{
    data_.Notification(component, operation);
    // A destroyed list source is detached, so the link stops referring to it and the choices
    // become empty.
    if (operation == opRemove && component != nullptr && component == listLink_.DataSource())
        SetListSource(nullptr);
}

int TLookupBinding::IndexOfKey(const Variant& key) const
{
    // Null or Empty keys match nothing. For duplicate keys the first matching record wins.
    if (key.IsNull() || key.IsEmpty())
        return -1;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (VarEqual(keys_[i], key))
            return static_cast<int>(i);
    return -1;
}

void TLookupBinding::SetKeyValue(const Variant& value)
{
    keyValue_ = value;
    // The key is kept even when it is not among the choices; select_ then gets -1.
    if (select_ != nullptr)
        select_(IndexOfKey(keyValue_));
}

bool TLookupBinding::Choose(int index)
{
    // Without a field, a choice only sets KeyValue.
    if (data_.Field() != nullptr) {
        if (!data_.Link().Edit()) {
            // The dataset refused, so the record's key is selected again.
            DataChange(nullptr);
            return false;
        }
        data_.Link().Modified();
    }
    // An index outside the keys, such as -1, chooses Null.
    const bool inside = index >= 0 && index < static_cast<int>(keys_.size());
    SetKeyValue(inside ? keys_[static_cast<std::size_t>(index)] : Variant::Null());
    return true;
}

void TLookupBinding::DataChange(TObject*)
{
    TField* field = data_.Field();
    // With no field, KeyValue becomes Null and nothing is selected.
    SetKeyValue(field != nullptr ? field->Value() : Variant::Null());
}

void TLookupBinding::UpdateData(TObject*)
{
    if (TField* field = data_.Field())
        field->SetValue(keyValue_);
}

void TLookupBinding::Load()
{
    // A Load that starts while another runs returns at once.
    if (loading_ || fill_ == nullptr)
        return;
    loading_ = true;
    // The keys are cleared even when nothing can be read, so an inactive list leaves no choices.
    keys_.clear();
    std::vector<AnsiString> texts;
    TDataSet* dataSet = listLink_.DataSet();
    try {
        if (listLink_.Active() && dataSet != nullptr && !keyField_.empty()) {
            // Example: ListField "Name;City" shows Name. With no ";", find gives npos and the
            // whole name is kept. An empty ListField shows the key field itself.
            const AnsiString listName = listField_.empty() ? keyField_ : listField_.substr(0, listField_.find(';'));
            TField* key = dataSet->FieldByName(keyField_);
            TField* list = dataSet->FieldByName(listName);
            const TBookmark place = dataSet->GetBookmark();
            // Controls are disabled while the records are walked, and enabled again on both the
            // normal and the exception path.
            dataSet->DisableControls();
            try {
                for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                    keys_.push_back(key->Value());
                    texts.push_back(list->DisplayText());
                }
                // The dataset returns to the saved record only if its bookmark is still valid.
                if (!place.empty() && dataSet->BookmarkValid(place))
                    dataSet->GotoBookmark(place);
            } catch (...) {
                dataSet->EnableControls();
                throw;
            }
            dataSet->EnableControls();
        }
    } catch (...) {
        // loading_ is reset before rethrowing, so later Loads are not blocked.
        loading_ = false;
        throw;
    }
    loading_ = false;
    // The items are refilled and the current key is selected again, because its index may have
    // changed.
    fill_(texts);
    SetKeyValue(keyValue_);
}

void FillLookupItems(TStrings* items, const std::vector<AnsiString>& texts)
{
    // Clearing and adding inside one update makes the items change once.
    items->BeginUpdate();
    items->Clear();
    for (const AnsiString& text : texts)
        items->Add(text);
    items->EndUpdate();
}

// ===== TDBLookupListBox ====================================================

void TDBLookupListBox::SelectionChangedByUser()
{
    // The base handling runs only when the choice was accepted.
    if (lookup_.Choose(ItemIndex()))
        TCustomListBox::SelectionChangedByUser();
}

// ===== TDBLookupComboBox ===================================================

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner) : TLookupBound<TCustomComboBox>(owner)
{
    // The drop-down list style keeps the text one of the choices.
    SetStyle(csDropDownList);
}

void TDBLookupComboBox::Change()
{
    // The base Change runs only when the choice was accepted.
    if (lookup_.Choose(ItemIndex()))
        TCustomComboBox::Change();
}
