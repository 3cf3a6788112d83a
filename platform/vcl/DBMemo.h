// TDBMemo: a memo that shows and edits a text or memo field of the current
// record. It behaves as TDBEdit does (edit mode on the first change, Escape
// shows the field again, the text goes into the field before Post and when
// the memo loses the focus), with the field's whole text as the lines.
#pragma once

#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/Memo.h"

class TDBMemo : public TCustomMemo {
    MG_CLASS(TDBMemo, TCustomMemo)

    explicit TDBMemo(TComponent* owner);
    ~TDBMemo() override;

    static void Publish(TPublisher<TDBMemo>& p);

    [[nodiscard]] TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* value) { binding_.SetDataSource(value); }
    [[nodiscard]] const AnsiString& DataField() const { return binding_.DataField(); }
    void SetDataField(const AnsiString& value) { binding_.SetDataField(value); }
    [[nodiscard]] bool ReadOnly() const { return binding_.ReadOnly(); }
    void SetReadOnly(bool value) { binding_.SetReadOnly(value); }
    [[nodiscard]] TField* Field() const { return binding_.Field(); }

protected:
    void Change() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void DataChange(TObject* sender);
    void EditingChange(TObject* sender);
    void UpdateData(TObject* sender);

    TDBFieldBinding binding_;
    bool showing_ = false;
};
