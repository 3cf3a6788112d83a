// TDBRadioGroup: the radio group bound to a field.
#include "platform/vcl/DBRadioGroup.h"

#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

TDBRadioGroup::TDBRadioGroup(TComponent* owner)
    : TFieldBound<TCustomRadioGroup>(owner), values_(std::make_unique<TStringList>())
{
    binding_.Link().OnDataChange = MakeEvent<&TDBRadioGroup::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TDBRadioGroup::UpdateData>(this);
    // Changing Values changes what each button stands for, so the field is shown again.
    values_->OnChange = [this](TStrings*) { DataChange(this); };
}

TDBRadioGroup::~TDBRadioGroup()
{
    // Detaching the handler keeps a change to Values during destruction from calling DataChange.
    values_->OnChange = nullptr;
}

void TDBRadioGroup::Publish(TPublisher<TDBRadioGroup>& p)
{
    PublishFieldBinding(p);
    p.Property("Values", &TDBRadioGroup::Values, &TDBRadioGroup::SetValues);
    p.Property("OnChange", &TDBRadioGroup::GetOnChange, &TDBRadioGroup::SetOnChange);
}

TStrings* TDBRadioGroup::Values() const
{
    return values_.get();
}

void TDBRadioGroup::SetValues(TStrings* value)
{
    // A null list leaves the values as they are; otherwise they are copied.
    if (value != nullptr)
        values_->Assign(*value);
}

// Example: Items {"Yes","No","Maybe"} with Values {"Y","N"} gives "Y", "N", "Maybe". Past both
// lists, or below 0, the value is empty.
AnsiString TDBRadioGroup::ButtonValue(int index) const
{
    if (index < 0)
        return {};
    if (index < values_->Count())
        return values_->Strings(index);
    if (index < Items()->Count())
        return Items()->Strings(index);
    return {};
}

void TDBRadioGroup::SetValue(const AnsiString& value)
{
    // The button is searched again unless the value is unchanged and the checked button still
    // carries it.
    if (value == value_ && ItemIndex() >= 0 && ButtonValue(ItemIndex()) == value)
        return;
    // While this is set, the Click raised by SetItemIndex does not ask the link to edit.
    inSetValue_ = true;
    int found = -1;
    // The first button with a matching value wins; none found unchecks every button.
    for (int i = 0; i < Items()->Count(); ++i)
        if (ButtonValue(i) == value) {
            found = i;
            break;
        }
    try {
        SetItemIndex(found);
    } catch (...) {
        inSetValue_ = false;
        throw;
    }
    inSetValue_ = false;
    // OnChange fires only when the value really changes.
    if (value != value_) {
        value_ = value;
        Change();
    }
}

void TDBRadioGroup::DataChange(TObject*)
{
    TField* field = binding_.Field();
    SetValue(field != nullptr ? field->Text() : AnsiString());
}

void TDBRadioGroup::UpdateData(TObject*)
{
    if (TField* field = binding_.Field())
        field->SetText(value_);
}

void TDBRadioGroup::Click()
{
    if (!inSetValue_) {
        // The choice is saved before Edit, whose DataChange may check the field's button.
        const int chosen = ItemIndex();
        // Going into edit mode shows the record again, which checks the
        // field's button: the user's choice is put back afterwards.
        if (!binding_.Link().Edit()) {
            // The dataset refused, so the field's button is checked again.
            DataChange(this);
            return;
        }
        if (ItemIndex() != chosen) {
            inSetValue_ = true;
            SetItemIndex(chosen);
            inSetValue_ = false;
        }
        const AnsiString value = ButtonValue(chosen);
        if (value != value_) {
            value_ = value;
            Change();
        }
        // Modified makes the link call UpdateData before Post.
        binding_.Link().Modified();
    }
    TCustomRadioGroup::Click();
}

void TDBRadioGroup::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

void TDBRadioGroup::DoExit()
{
    // The record is updated before the base exit handling runs.
    binding_.UpdateRecordOnExit(this);
    TCustomRadioGroup::DoExit();
}
