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

class TDBEdit : public TCustomEdit {
    MG_CLASS(TDBEdit, TCustomEdit)

    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;

    static void Publish(TPublisher<TDBEdit>& p);

    [[nodiscard]] TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* value) { binding_.SetDataSource(value); }
    [[nodiscard]] const AnsiString& DataField() const { return binding_.DataField(); }
    void SetDataField(const AnsiString& value) { binding_.SetDataField(value); }
    // The link's: a read-only edit never puts the record into edit mode.
    [[nodiscard]] bool ReadOnly() const { return binding_.ReadOnly(); }
    void SetReadOnly(bool value) { binding_.SetReadOnly(value); }
    [[nodiscard]] TField* Field() const { return binding_.Field(); }

protected:
    void Change() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoEnter() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void DataChange(TObject* sender);
    void EditingChange(TObject* sender);
    void UpdateData(TObject* sender);

    TDBFieldBinding binding_;
    bool showing_ = false;
};
