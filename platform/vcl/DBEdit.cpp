// TDBEdit: the edit bound to a field.
#include "platform/vcl/DBEdit.h"

#include "platform/db/Field.h"
#include "platform/db/StringField.h"

AnsiString TDBEdit::ShowField(TField* field)
{
    if (field == nullptr)
        return {};
    if (auto* stringField = dynamic_cast<TStringField*>(field))
        SetMaxLength(stringField->Size());
    return Focused() && binding_.Link().CanModify() ? field->Text() : field->DisplayText();
}

void TDBEdit::StoreField(TField* field, const AnsiString& text)
{
    field->SetText(text);
}

void TDBEdit::DoEnter()
{
    // The editable text replaces the display text while the edit has the focus.
    if (binding_.Field() != nullptr && !Modified())
        DataChange(this);
    TFieldEditBound<TCustomEdit>::DoEnter();
}

void TDBEdit::DoExit()
{
    TFieldEditBound<TCustomEdit>::DoExit();
    if (binding_.Field() != nullptr && !Modified())
        DataChange(this);
}
