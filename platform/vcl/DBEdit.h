// TDBEdit: an edit that shows and edits one field of the current record; and
// TFieldEditBound, the editing behaviour it shares with the data-aware memo.
//
// The edit shows the field's DisplayText, or its editable Text while it has
// the focus; a string field's size limits typing. It is read-only except
// while the record is being edited through it: the first keystroke that
// would change the text asks the link to edit (the data source's AutoEdit),
// and the keystroke is dropped when the dataset refuses. Escape shows the
// field's value again. The text goes into the field when the dataset asks
// for the controls' values (before Post) and when the edit loses the focus.
//
// Contents: TFieldEditBound | TDBEdit
#pragma once

#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/Edit.h"

// The editing behaviour over a TCustomEdit class `Base`: the subclass says
// how the field becomes text (ShowField) and text the field (StoreField).
// The control declares `Base` as its parent in MG_CLASS.
template <class Base>
class TFieldEditBound : public TFieldBound<Base> {
public:
    explicit TFieldEditBound(TComponent* owner) : TFieldBound<Base>(owner)
    {
        this->binding_.Link().OnDataChange = MakeEvent<&TFieldEditBound::DataChange>(this);
        this->binding_.Link().OnEditingChange = MakeEvent<&TFieldEditBound::EditingChange>(this);
        this->binding_.Link().OnUpdateData = MakeEvent<&TFieldEditBound::UpdateData>(this);
    }

protected:
    // The text the control shows for the field (nullptr: none).
    [[nodiscard]] virtual AnsiString ShowField(TField* field) = 0;
    virtual void StoreField(TField* field, const AnsiString& text) = 0;

    // Shows the field's value again.
    void DataChange(TObject*)
    {
        showing_ = true;
        this->SetText(ShowField(this->binding_.Field()));
        this->SetModified(false);
        showing_ = false;
    }

    void Change() override
    {
        if (!showing_)
            this->binding_.Link().Modified();
        Base::Change();
    }

    void KeyDown(WORD& key, TShiftState shift) override
    {
        Base::KeyDown(key, shift);
        if (key != 0)
            this->binding_.EditKeyDown(key, shift.Contains(ssShift));
    }

    void KeyPress(char& key) override
    {
        Base::KeyPress(key);
        if (key != 0 && this->binding_.EditKeyPress(key))
            this->SelectAll();
    }

    void DoExit() override
    {
        this->binding_.UpdateRecordOnExit(this);
        Base::DoExit();
    }

private:
    void EditingChange(TObject*) { Base::SetReadOnly(!this->binding_.Link().Editing()); }

    void UpdateData(TObject*)
    {
        if (TField* field = this->binding_.Field())
            StoreField(field, this->Text());
    }

    bool showing_ = false;
};

class TDBEdit : public TFieldEditBound<TCustomEdit> {
    MG_CLASS(TDBEdit, TCustomEdit)

    explicit TDBEdit(TComponent* owner) : TFieldEditBound<TCustomEdit>(owner) {}

    static void Publish(TPublisher<TDBEdit>& p) { PublishFieldBinding(p); }

protected:
    AnsiString ShowField(TField* field) override;
    void StoreField(TField* field, const AnsiString& text) override;
    void DoEnter() override;
    void DoExit() override;
};
