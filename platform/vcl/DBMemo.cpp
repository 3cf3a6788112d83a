// TDBMemo: the memo bound to a field.
#include "platform/vcl/DBMemo.h"

#include "platform/db/Field.h"

TDBMemo::TDBMemo(TComponent* owner) : TFieldBound<TCustomMemo>(owner)
{
    binding_.Link().OnDataChange = MakeEvent<&TDBMemo::DataChange>(this);
    binding_.Link().OnEditingChange = MakeEvent<&TDBMemo::EditingChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TDBMemo::UpdateData>(this);
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::Publish(TPublisher<TDBMemo>& p)
{
    PublishFieldBinding(p);
}

void TDBMemo::DataChange(TObject*)
{
    TField* field = binding_.Field();
    showing_ = true;
    SetText(field != nullptr ? field->AsString() : AnsiString());
    SetModified(false);
    showing_ = false;
}

void TDBMemo::EditingChange(TObject*)
{
    TCustomMemo::SetReadOnly(!binding_.Link().Editing());
}

void TDBMemo::UpdateData(TObject*)
{
    if (TField* field = binding_.Field())
        field->SetAsString(Text());
}

void TDBMemo::Change()
{
    if (!showing_)
        binding_.Link().Modified();
    TCustomMemo::Change();
}

void TDBMemo::KeyDown(WORD& key, TShiftState shift)
{
    TCustomMemo::KeyDown(key, shift);
    if (key != 0)
        binding_.EditKeyDown(key, shift.Contains(ssShift));
}

void TDBMemo::KeyPress(char& key)
{
    TCustomMemo::KeyPress(key);
    // Enter makes a new line: a change like any other.
    if (key == '\r' && !binding_.Link().Edit())
        key = 0;
    if (key != 0 && binding_.EditKeyPress(key))
        SelectAll();
}

void TDBMemo::DoExit()
{
    binding_.UpdateRecordOnExit(this);
    TCustomMemo::DoExit();
}
