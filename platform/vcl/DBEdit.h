// TDBEdit: an edit that shows and edits one field of the current record.
//
// It shows the field's DisplayText, or its editable Text while it has the
// focus; a string field's size limits typing. The edit is read-only except
// while the record is being edited through it: the first keystroke that
// would change the text asks the link to edit (the data source's AutoEdit),
// and the keystroke is dropped when the dataset refuses. Escape shows the
// field's value again. The text goes into the field when the dataset asks
// for the controls' values (before Post) and when the edit loses the focus.
#pragma once

#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/Edit.h"

class TDBEdit : public TFieldBound<TCustomEdit> {
    MG_CLASS(TDBEdit, TCustomEdit)

    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;

    static void Publish(TPublisher<TDBEdit>& p);

protected:
    void Change() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoEnter() override;
    void DoExit() override;

private:
    void DataChange(TObject* sender);
    void EditingChange(TObject* sender);
    void UpdateData(TObject* sender);

    bool showing_ = false;
};
