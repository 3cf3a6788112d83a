// The data-aware skinned check box and radio group: the skinned controls
// bound to a field of a dataset through the platform's field data link.
//
// The check box shows a Boolean field as it is and any other field as
// checked when its text is one of ValueChecked's ";"-separated items (any
// case); a null or missing field shows unchecked, never grey. The radio
// group selects the button whose value (its line of Values, or its caption
// where that line is missing or empty) equals the field's text.
#pragma once

#include "platform/vcl/DBFieldBinding.h"
#include "skin/SUIButton.h"
#include "skin/SUIRadioGroup.h"

#include <memory>

class TStringList;
class TStrings;

class TsuiDBCheckBox : public TFieldBound<TsuiCheckBox> {
    MG_CLASS(TsuiDBCheckBox, TsuiCheckBox)

    // Unchecked, "True" / "False".
    explicit TsuiDBCheckBox(TComponent* owner);
    ~TsuiDBCheckBox() override;

    static void Publish(TPublisher<TsuiDBCheckBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] const AnsiString& ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const AnsiString& value);
    [[nodiscard]] const AnsiString& ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const AnsiString& value);
    // The state the field asks for.
    [[nodiscard]] TCheckBoxState FieldState() const;

protected:
    // Toggles only when the record can be edited, and marks it modified.
    void DoClick() override;
    void KeyPress(char& key) override;
    // Writes the record; a value the field refuses keeps the focus here.
    void DoExit() override;
    void CMGetDataLink(TMessage& message);

private:
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);

    AnsiString valueChecked_ = "True";
    AnsiString valueUnchecked_ = "False";
};

class TsuiDBRadioGroup : public TFieldBound<TsuiRadioGroup> {
    MG_CLASS(TsuiDBRadioGroup, TsuiRadioGroup)

    explicit TsuiDBRadioGroup(TComponent* owner);
    ~TsuiDBRadioGroup() override;

    static void Publish(TPublisher<TsuiDBRadioGroup>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Copies the list and shows the field again.
    void SetItems(TStrings* value);
    [[nodiscard]] TStrings* Values() const;
    void SetValues(TStrings* value);
    [[nodiscard]] const AnsiString& Value() const { return value_; }
    // Selects the first button of that value (none when no button has it)
    // and runs Change; the same value again does nothing.
    void SetValue(const AnsiString& value);
    // Values[index] when that line is there and not empty, else
    // Items[index], else empty.
    [[nodiscard]] AnsiString ButtonValue(int index) const;

    // A selection may change only when the record can be edited.
    [[nodiscard]] bool CanModify() override;

    TNotifyEvent OnChange;
    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }

protected:
    void NewClick() override;
    virtual void Change();
    void KeyPress(char& key) override;
    // Writes the record; a value the field refuses gives the focus to the
    // selected button (or the first).
    void DoExit() override;
    void CMGetDataLink(TMessage& message);

private:
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);

    AnsiString value_;
    std::unique_ptr<TStringList> values_;
    bool inSetValue_ = false;
};
