// TDBCheckBox: the check box bound to a field.
#include "platform/vcl/DBCheckBox.h"

#include "platform/db/BooleanField.h"
#include "platform/db/Field.h"

namespace {

// Whether `text` is one of the ";"-separated values (any case).
bool MatchesOneOf(const AnsiString& values, const AnsiString& text)
{
    // Walks the list piece by piece; the loop runs while start has not passed the end, so a
    // trailing ";" leaves one last empty piece that is compared too. Example: values "Yes;Y" and
    // text "y": the piece "Yes" fails, start becomes 4, and the piece "Y" matches.
    std::size_t start = 0;
    while (start <= values.size()) {
        // find answers npos once no ";" is left, and min clamps it to the size, so the last piece
        // runs to the end of the string.
        const std::size_t end = std::min(values.find(';', start), values.size());
        if (SameText(std::string_view(values).substr(start, end - start), text))
            return true;
        start = end + 1;
    }
    return false;
}

AnsiString FirstOf(const AnsiString& values)
{
    // Without a ";" find answers npos and substr takes the whole string; "Yes;Y" gives "Yes".
    return values.substr(0, values.find(';'));
}

}  // namespace

TDBCheckBox::TDBCheckBox(TComponent* owner) : TFieldBound<TCustomCheckBox>(owner)
{
    // The box stays unchecked until the link first reports the field's data.
    SetState(cbUnchecked);
    binding_.Link().OnDataChange = MakeEvent<&TDBCheckBox::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TDBCheckBox::UpdateData>(this);
}

TDBCheckBox::~TDBCheckBox() = default;

void TDBCheckBox::Publish(TPublisher<TDBCheckBox>& p)
{
    PublishFieldBinding(p);
    // ValueChecked is streamed only when it differs from "True", the member's initial value;
    // ValueUnchecked likewise with "False".
    p.Property("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked).Stored([](TDBCheckBox* c) {
        return c->ValueChecked() != "True";
    });
    p.Property("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked)
        .Stored([](TDBCheckBox* c) { return c->ValueUnchecked() != "False"; });
}

void TDBCheckBox::SetValueChecked(const AnsiString& value)
{
    valueChecked_ = value;
    // The field is read again, so the box follows the new list at once.
    DataChange(this);
}

void TDBCheckBox::SetValueUnchecked(const AnsiString& value)
{
    valueUnchecked_ = value;
    DataChange(this);
}

TCheckBoxState TDBCheckBox::FieldState() const
{
    TField* field = binding_.Field();
    if (field == nullptr || field->IsNull())
        return AllowGrayed() ? cbGrayed : cbUnchecked;
    // A boolean field ignores both value lists.
    if (dynamic_cast<TBooleanField*>(field) != nullptr)
        return field->AsBoolean() ? cbChecked : cbUnchecked;
    const AnsiString text = field->Text();
    if (MatchesOneOf(valueChecked_, text))
        return cbChecked;
    if (MatchesOneOf(valueUnchecked_, text))
        return cbUnchecked;
    // Text that matches neither list is grayed, even without AllowGrayed.
    return cbGrayed;
}

void TDBCheckBox::DataChange(TObject*)
{
    SetState(FieldState());
}

void TDBCheckBox::UpdateData(TObject*)
{
    TField* field = binding_.Field();
    if (field == nullptr)
        return;
    // Grayed writes null, which FieldState reads back as grayed or unchecked.
    if (State() == cbGrayed)
        field->Clear();
    else if (dynamic_cast<TBooleanField*>(field) != nullptr)
        field->SetAsBoolean(Checked());
    else
        field->SetText(FirstOf(Checked() ? valueChecked_ : valueUnchecked_));
}

void TDBCheckBox::Toggle()
{
    // Edit answers false when the dataset refuses; the click is then ignored and the state stays.
    if (!binding_.Link().Edit())
        return;
    TCustomCheckBox::Toggle();
    // Reported after the toggle, so the link knows the record holds a pending change.
    binding_.Link().Modified();
}

void TDBCheckBox::DoExit()
{
    // The record is written before the base exit; when the field refuses the value, the exception
    // skips the base DoExit.
    binding_.UpdateRecordOnExit(this);
    TCustomCheckBox::DoExit();
}
