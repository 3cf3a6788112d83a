// TDBMemo: the memo bound to a field.
#include "platform/vcl/DBMemo.h"

#include "platform/db/Field.h"

AnsiString TDBMemo::ShowField(TField* field)
{
    return field != nullptr ? field->AsString() : AnsiString();
}

void TDBMemo::StoreField(TField* field, const AnsiString& text)
{
    field->SetAsString(text);
}

void TDBMemo::KeyPress(char& key)
{
    // Enter makes a new line: a change like any other.
    if (key == '\r' && !binding_.Link().Edit())
        key = 0;
    TFieldEditBound<TCustomMemo>::KeyPress(key);
}
