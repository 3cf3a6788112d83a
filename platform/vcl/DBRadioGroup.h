// TDBRadioGroup: a radio group that shows and sets a field of the current
// record.
//
// Each button stands for a value: Values[i] when Values has a line i, else
// the button's caption Items[i]. The button whose value equals the field's
// text is checked (none when no value does). Choosing a button asks the link
// to edit first and goes back to the field's value when the dataset refuses;
// the chosen value goes into the field before Post and when the group loses
// the focus. OnChange follows every change of Value.
#pragma once

#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/RadioGroup.h"

#include <memory>

class TDBRadioGroup : public TFieldBound<TCustomRadioGroup> {
    MG_CLASS(TDBRadioGroup, TCustomRadioGroup)

    explicit TDBRadioGroup(TComponent* owner);
    ~TDBRadioGroup() override;

    static void Publish(TPublisher<TDBRadioGroup>& p);

    [[nodiscard]] TStrings* Values() const;
    void SetValues(TStrings* value);
    // The value of the checked button (or the field's text shown last).
    [[nodiscard]] const AnsiString& Value() const { return value_; }
    // Checks the button of that value.
    void SetValue(const AnsiString& value);

    TNotifyEvent OnChange;
    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }

protected:
    void Click() override;
    void DoExit() override;
    virtual void Change();

private:
    [[nodiscard]] AnsiString ButtonValue(int index) const;
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);

    std::unique_ptr<TStringList> values_;
    AnsiString value_;
    bool inSetValue_ = false;
};
