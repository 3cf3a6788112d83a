// The data-aware skinned check box and radio group.
#include "skin/SUIDBCtrls.h"

#include "platform/classes/TypInfo.h"
#include "platform/db/BooleanField.h"
#include "platform/db/Field.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ControlMessages.h"

#include <string_view>

namespace {

// Whether `text` is one of the ";"-separated items of `list` (any case).
bool ValueMatch(const AnsiString& list, const AnsiString& text)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (AnsiCompareText(list.substr(start, end - start), text) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

AnsiString FirstItem(const AnsiString& list)
{
    return list.substr(0, list.find(';'));
}

// Backspace and space ask the record into edit mode, Escape shows the
// field's value again.
void DataKeyPress(TFieldDataLink& link, char key)
{
    switch (key) {
    case 8:
    case 32: link.Edit(); break;
    case 27: link.Reset(); break;
    default: break;
    }
}

}  // namespace

// ===== TsuiDBCheckBox ===============================================================

TsuiDBCheckBox::TsuiDBCheckBox(TComponent* owner) : TFieldBound<TsuiCheckBox>(owner)
{
    TControlStyle style = ControlStyle();
    style << csReplicatable;
    SetControlStyle(style);
    SetState(cbUnchecked);
    binding_.Link().OnDataChange = MakeEvent<&TsuiDBCheckBox::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TsuiDBCheckBox::UpdateData>(this);
}

TsuiDBCheckBox::~TsuiDBCheckBox() = default;

void TsuiDBCheckBox::Publish(TPublisher<TsuiDBCheckBox>& p)
{
    PublishFieldBinding(p);
    p.Property("ValueChecked", &TsuiDBCheckBox::ValueChecked, &TsuiDBCheckBox::SetValueChecked);
    p.Property("ValueUnchecked", &TsuiDBCheckBox::ValueUnchecked, &TsuiDBCheckBox::SetValueUnchecked);
}

const TMessageMap& TsuiDBCheckBox::MessageMap()
{
    static const TMessageMap map(&TsuiCheckBox::MessageMap(),
                                 {
                                     OnMessage<&TsuiDBCheckBox::CMGetDataLink>(CM_GETDATALINK),
                                 });
    return map;
}

void TsuiDBCheckBox::SetValueChecked(const AnsiString& value)
{
    valueChecked_ = value;
    DataChange(this);
}

void TsuiDBCheckBox::SetValueUnchecked(const AnsiString& value)
{
    valueUnchecked_ = value;
    DataChange(this);
}

TCheckBoxState TsuiDBCheckBox::FieldState() const
{
    TField* field = binding_.Field();
    if (field == nullptr || field->IsNull())
        return cbUnchecked;
    if (dynamic_cast<TBooleanField*>(field) != nullptr)
        return field->AsBoolean() ? cbChecked : cbUnchecked;
    return ValueMatch(valueChecked_, field->Text()) ? cbChecked : cbUnchecked;
}

void TsuiDBCheckBox::DataChange(TObject*)
{
    SetState(FieldState());
}

void TsuiDBCheckBox::UpdateData(TObject*)
{
    TField* field = binding_.Field();
    if (field == nullptr)
        return;
    if (dynamic_cast<TBooleanField*>(field) != nullptr)
        field->SetAsBoolean(Checked());
    else
        field->SetText(FirstItem(Checked() ? valueChecked_ : valueUnchecked_));
}

void TsuiDBCheckBox::DoClick()
{
    if (!binding_.Link().Edit())
        return;
    TsuiCheckBox::DoClick();
    binding_.Link().Modified();
}

void TsuiDBCheckBox::KeyPress(char& key)
{
    TsuiCheckBox::KeyPress(key);
    DataKeyPress(binding_.Link(), key);
}

void TsuiDBCheckBox::DoExit()
{
    binding_.UpdateRecordOnExit(this);
    TsuiCheckBox::DoExit();
}

void TsuiDBCheckBox::CMGetDataLink(TMessage& message)
{
    message.Result = reinterpret_cast<LRESULT>(&binding_.Link());
}

// ===== TsuiDBRadioGroup =============================================================

TsuiDBRadioGroup::TsuiDBRadioGroup(TComponent* owner)
    : TFieldBound<TsuiRadioGroup>(owner), values_(std::make_unique<TStringList>())
{
    SetTabStop(false);
    binding_.Link().OnDataChange = MakeEvent<&TsuiDBRadioGroup::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TsuiDBRadioGroup::UpdateData>(this);
}

TsuiDBRadioGroup::~TsuiDBRadioGroup() = default;

void TsuiDBRadioGroup::Publish(TPublisher<TsuiDBRadioGroup>& p)
{
    PublishFieldBinding(p);
    p.Property("Values", &TsuiDBRadioGroup::Values, &TsuiDBRadioGroup::SetValues);
    p.Property("OnChange", &TsuiDBRadioGroup::GetOnChange, &TsuiDBRadioGroup::SetOnChange);
}

const TMessageMap& TsuiDBRadioGroup::MessageMap()
{
    static const TMessageMap map(&TsuiRadioGroup::MessageMap(),
                                 {
                                     OnMessage<&TsuiDBRadioGroup::CMGetDataLink>(CM_GETDATALINK),
                                 });
    return map;
}

void TsuiDBRadioGroup::SetItems(TStrings* value)
{
    TsuiRadioGroup::SetItems(value);
    DataChange(this);
}

TStrings* TsuiDBRadioGroup::Values() const
{
    return values_.get();
}

void TsuiDBRadioGroup::SetValues(TStrings* value)
{
    if (value != nullptr)
        values_->Assign(*value);
    else
        values_->Clear();
    DataChange(this);
}

AnsiString TsuiDBRadioGroup::ButtonValue(int index) const
{
    if (index >= 0 && index < values_->Count() && !values_->Strings(index).empty())
        return values_->Strings(index);
    if (index >= 0 && index < Items()->Count())
        return Items()->Strings(index);
    return {};
}

void TsuiDBRadioGroup::SetValue(const AnsiString& value)
{
    if (value == value_)
        return;
    inSetValue_ = true;
    int found = -1;
    for (int i = 0; i < Items()->Count(); ++i) {
        if (ButtonValue(i) == value) {
            found = i;
            break;
        }
    }
    try {
        SetItemIndex(found);
    } catch (...) {
        inSetValue_ = false;
        throw;
    }
    inSetValue_ = false;
    value_ = value;
    Change();
}

void TsuiDBRadioGroup::DataChange(TObject*)
{
    TField* field = binding_.Field();
    SetValue(field != nullptr ? field->Text() : AnsiString());
}

void TsuiDBRadioGroup::UpdateData(TObject*)
{
    if (TField* field = binding_.Field())
        field->SetText(value_);
}

void TsuiDBRadioGroup::NewClick()
{
    if (inSetValue_)
        return;
    if (ItemIndex() >= 0)
        SetValue(ButtonValue(ItemIndex()));
    if (binding_.Link().Editing())
        binding_.Link().Modified();
}

bool TsuiDBRadioGroup::CanModify()
{
    return binding_.Link().Edit();
}

void TsuiDBRadioGroup::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

void TsuiDBRadioGroup::KeyPress(char& key)
{
    TsuiRadioGroup::KeyPress(key);
    DataKeyPress(binding_.Link(), key);
}

void TsuiDBRadioGroup::DoExit()
{
    TWinControl* focus = this;
    if (Items()->Count() > 0)
        focus = Buttons(ItemIndex() >= 0 ? ItemIndex() : 0);
    binding_.UpdateRecordOnExit(focus);
    TsuiRadioGroup::DoExit();
}

void TsuiDBRadioGroup::CMGetDataLink(TMessage& message)
{
    message.Result = reinterpret_cast<LRESULT>(&binding_.Link());
}
