// TBooleanField: a true/false column whose text is chosen by DisplayValues
// ("Yes;No"; "True;False" by default). Text is read back by prefix, without
// regard to case: with the default values "t", "TR" and "true" are all true;
// text that prefixes neither raises "'x' is not a valid boolean value for
// field 'y'".
#pragma once

#include "platform/db/Field.h"

class TBooleanField : public TField {
    MG_CLASS(TBooleanField, TField)

    explicit TBooleanField(TComponent* owner);
    static void Publish(TPublisher<TBooleanField>& p);

    // "TrueText;FalseText"; empty restores the defaults.
    [[nodiscard]] const AnsiString& DisplayValues() const { return displayValues_; }
    void SetDisplayValues(const AnsiString& value);
    bool GetValue(bool& value);

    void SetAsString(const AnsiString& value) override;
    void SetAsBoolean(bool value) override;

protected:
    AnsiString GetAsString() override;
    bool GetAsBoolean() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    int GetDataSize() const override { return 2; }
    int GetDefaultWidth() const override;

private:
    AnsiString displayValues_;
    AnsiString trueText_;
    AnsiString falseText_;
};
