// TDBMemo: a memo that shows and edits a text or memo field of the current
// record. It behaves as TDBEdit does (edit mode on the first change, Escape
// shows the field again, the text goes into the field before Post and when
// the memo loses the focus), with the field's whole text as the lines.
#pragma once

#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/Memo.h"

class TDBMemo : public TFieldBound<TCustomMemo> {
    MG_CLASS(TDBMemo, TCustomMemo)

    explicit TDBMemo(TComponent* owner);
    ~TDBMemo() override;

    static void Publish(TPublisher<TDBMemo>& p);

protected:
    void Change() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoExit() override;

private:
    void DataChange(TObject* sender);
    void EditingChange(TObject* sender);
    void UpdateData(TObject* sender);

    bool showing_ = false;
};
