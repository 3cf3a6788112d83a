// TDBCheckBox: a check box that shows and sets a field of the current
// record.
//
// A boolean field is checked when true. Any other field is checked when its
// text equals one of ValueChecked's ";"-separated values (any case),
// unchecked when it equals one of ValueUnchecked's, and grayed otherwise; a
// null field is grayed with AllowGrayed and unchecked without. A click asks
// the link to edit first and does nothing when the dataset refuses. The state
// goes into the field (the boolean, the first of the values as text, or null
// when grayed) before Post and when the box loses the focus.
#pragma once

#include "platform/vcl/CheckBox.h"
#include "platform/vcl/DBFieldBinding.h"

class TDBCheckBox : public TFieldBound<TCustomCheckBox> {
    MG_CLASS(TDBCheckBox, TCustomCheckBox)

    explicit TDBCheckBox(TComponent* owner);
    ~TDBCheckBox() override;

    static void Publish(TPublisher<TDBCheckBox>& p);

    [[nodiscard]] const AnsiString& ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const AnsiString& value);
    [[nodiscard]] const AnsiString& ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const AnsiString& value);

protected:
    void Toggle() override;
    void DoExit() override;

private:
    [[nodiscard]] TCheckBoxState FieldState() const;
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);

    AnsiString valueChecked_ = "True";
    AnsiString valueUnchecked_ = "False";
};
