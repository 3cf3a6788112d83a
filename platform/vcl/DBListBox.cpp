// TDBListBox and TDBComboBox: list choices bound to a field.
#include "platform/vcl/DBListBox.h"

#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

// ===== TDBListBox ==========================================================

TDBListBox::TDBListBox(TComponent* owner) : TFieldBound<TCustomListBox>(owner)
{
    // The link calls DataChange when the record is shown and UpdateData before Post.
    binding_.Link().OnDataChange = MakeEvent<&TDBListBox::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TDBListBox::UpdateData>(this);
}

TDBListBox::~TDBListBox() = default;

void TDBListBox::Publish(TPublisher<TDBListBox>& p)
{
    PublishFieldBinding(p);
}

void TDBListBox::DataChange(TObject*)
{
    TField* field = binding_.Field();
    // IndexOf gives -1 for a text that is not among the items, and a missing field also gives -1.
    // Both select nothing.
    SetItemIndex(field != nullptr ? Items()->IndexOf(field->Text()) : -1);
}

void TDBListBox::UpdateData(TObject*)
{
    TField* field = binding_.Field();
    if (field == nullptr)
        return;
    // With nothing selected the field gets empty text.
    if (ItemIndex() >= 0)
        field->SetText(Items()->Strings(ItemIndex()));
    else
        field->SetText({});
}

void TDBListBox::SelectionChangedByUser()
{
    // The user's choice is saved first because Edit may show the record again and reset the
    // selection.
    const int chosen = ItemIndex();
    // Going into edit mode shows the record again: the choice is put back.
    if (!binding_.Link().Edit()) {
        // The dataset refused, so the field's text is selected again.
        DataChange(this);
        return;
    }
    SetItemIndex(chosen);
    // Modified makes the link call UpdateData before Post.
    binding_.Link().Modified();
    TCustomListBox::SelectionChangedByUser();
}

void TDBListBox::DoExit()
{
    binding_.UpdateRecordOnExit(this);
    TCustomListBox::DoExit();
}

// ===== TDBComboBox =========================================================

TDBComboBox::TDBComboBox(TComponent* owner) : TFieldBound<TCustomComboBox>(owner)
{
    binding_.Link().OnDataChange = MakeEvent<&TDBComboBox::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TDBComboBox::UpdateData>(this);
}

TDBComboBox::~TDBComboBox() = default;

void TDBComboBox::Publish(TPublisher<TDBComboBox>& p)
{
    PublishFieldBinding(p);
}

void TDBComboBox::DataChange(TObject*)
{
    TField* field = binding_.Field();
    const AnsiString text = field != nullptr ? field->Text() : AnsiString();
    // While showing_ is set, Change calls caused by SetItemIndex and SetText pass straight to the
    // base and do not ask the link to edit.
    showing_ = true;
    const int index = Items()->IndexOf(text);
    SetItemIndex(index);
    // A value that is not among the items still appears in the edit box when the combo box has
    // one.
    if (index < 0 && HasEdit())
        SetText(text);
    showing_ = false;
}

void TDBComboBox::UpdateData(TObject*)
{
    if (TField* field = binding_.Field())
        field->SetText(HasEdit() || ItemIndex() < 0 ? Text() : Items()->Strings(ItemIndex()));
}

void TDBComboBox::Change()
{
    if (!showing_) {
        // The index and text are saved first because Edit may show the record again and overwrite
        // them.
        const int chosen = ItemIndex();
        const AnsiString text = Text();
        // On refusal the field is shown again and the base Change is skipped.
        if (!binding_.Link().Edit()) {
            DataChange(this);
            return;
        }
        // Going into edit mode showed the record again: the choice is put back.
        showing_ = true;
        SetItemIndex(chosen);
        if (chosen < 0 && HasEdit())
            SetText(text);
        showing_ = false;
        binding_.Link().Modified();
    }
    TCustomComboBox::Change();
}

void TDBComboBox::DoExit()
{
    binding_.UpdateRecordOnExit(this);
    TCustomComboBox::DoExit();
}
