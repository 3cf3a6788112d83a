// TDBMemo: a memo that shows and edits a text or memo field of the current
// record. It behaves as TDBEdit does (edit mode on the first change, Escape
// shows the field again, the text goes into the field before Post and when
// the memo loses the focus), with the field's whole text as the lines.
#pragma once

#include "platform/vcl/DBEdit.h"
#include "platform/vcl/Memo.h"

class TDBMemo : public TFieldEditBound<TCustomMemo> {
    MG_CLASS(TDBMemo, TCustomMemo)

    explicit TDBMemo(TComponent* owner) : TFieldEditBound<TCustomMemo>(owner) {}

    static void Publish(TPublisher<TDBMemo>& p) { PublishFieldBinding(p); }

protected:
    AnsiString ShowField(TField* field) override;
    void StoreField(TField* field, const AnsiString& text) override;
    void KeyPress(char& key) override;
};
