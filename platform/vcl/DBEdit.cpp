// TDBEdit: the edit bound to a field.
#include "platform/vcl/DBEdit.h"

#include "platform/db/Field.h"
#include "platform/db/StringField.h"

TDBEdit::TDBEdit(TComponent* owner) : TFieldBound<TCustomEdit>(owner)
{
    binding_.Link().OnDataChange = MakeEvent<&TDBEdit::DataChange>(this);
    binding_.Link().OnEditingChange = MakeEvent<&TDBEdit::EditingChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TDBEdit::UpdateData>(this);
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::Publish(TPublisher<TDBEdit>& p)
{
    PublishFieldBinding(p);
}

void TDBEdit::DataChange(TObject*)
{
    TField* field = binding_.Field();
    showing_ = true;
    if (field != nullptr)
    {
        if (auto* stringField = dynamic_cast<TStringField*>(field))
            SetMaxLength(stringField->Size());
        SetText(Focused() && binding_.Link().CanModify() ? field->Text() : field->DisplayText());
    }
    else
        SetText({});
    SetModified(false);
    showing_ = false;
}

void TDBEdit::EditingChange(TObject*)
{
    TCustomEdit::SetReadOnly(!binding_.Link().Editing());
}

void TDBEdit::UpdateData(TObject*)
{
    if (TField* field = binding_.Field())
        field->SetText(Text());
}

void TDBEdit::Change()
{
    if (!showing_)
        binding_.Link().Modified();
    TCustomEdit::Change();
}

void TDBEdit::KeyDown(WORD& key, TShiftState shift)
{
    TCustomEdit::KeyDown(key, shift);
    if (key != 0)
        binding_.EditKeyDown(key, shift.Contains(ssShift));
}

void TDBEdit::KeyPress(char& key)
{
    TCustomEdit::KeyPress(key);
    if (key != 0 && binding_.EditKeyPress(key))
        SelectAll();
}

void TDBEdit::DoEnter()
{
    // The editable text replaces the display text while the edit has the focus.
    if (binding_.Field() != nullptr && !Modified())
        DataChange(this);
    TCustomEdit::DoEnter();
}

void TDBEdit::DoExit()
{
    binding_.UpdateRecordOnExit(this);
    TCustomEdit::DoExit();
    if (binding_.Field() != nullptr && !Modified())
        DataChange(this);
}
