// The text fields: TStringField (8-bit text, fixed or variable width),
// TWideStringField (UTF-16 text) and TGuidField (a GUID as its 38-character
// text).
//
// Reading is lenient, as callers expect of text columns: AsInteger, AsFloat
// and AsDateTime parse the text (raising the runtime's conversion errors for
// text that is no such value), AsBoolean is true for text starting with T, t,
// Y or y. Writing text longer than Size keeps the first Size characters.
#pragma once

#include "platform/db/Field.h"
#include "platform/rtl/Guid.h"

class TStringField : public TField {
    MG_CLASS(TStringField, TField)

    // Size 20, ftString.
    explicit TStringField(TComponent* owner);
    static void Publish(TPublisher<TStringField>& p);

    // A fixed-width column (ftFixedChar).
    [[nodiscard]] bool FixedChar() const { return fixedChar_; }
    void SetFixedChar(bool value);
    // Kept for streams; text is never translated here.
    [[nodiscard]] bool Transliterate() const { return transliterate_; }
    void SetTransliterate(bool value) { transliterate_ = value; }
    // The value; false when null.
    bool GetValue(AnsiString& value);

    void SetAsString(const AnsiString& value) override;
    void SetAsInteger(std::int32_t value) override;
    void SetAsLargeInt(std::int64_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;
    void SetAsDateTime(TDateTime value) override;
    void SetAsBoolean(bool value) override;

protected:
    AnsiString GetAsString() override;
    std::int32_t GetAsInteger() override;
    std::int64_t GetAsLargeInt() override;
    double GetAsFloat() override;
    Currency GetAsCurrency() override;
    TDateTime GetAsDateTime() override;
    bool GetAsBoolean() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    int GetDataSize() const override { return size_ + 1; }
    int GetDefaultWidth() const override { return size_; }

private:
    bool fixedChar_ = false;
    bool transliterate_ = true;
};

class TWideStringField : public TStringField {
    MG_CLASS(TWideStringField, TStringField)

    explicit TWideStringField(TComponent* owner);

    // The value; false when null.
    bool GetValue(WideString& value);
    void SetAsString(const AnsiString& value) override;
    void SetAsWideString(const WideString& value) override;

protected:
    AnsiString GetAsString() override;
    WideString GetAsWideString() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    int GetDataSize() const override { return (size_ + 1) * 2; }
};

class TGuidField : public TStringField {
    MG_CLASS(TGuidField, TStringField)

    // Size 38, ftGuid.
    explicit TGuidField(TComponent* owner);

    [[nodiscard]] TGUID AsGuid();
    void SetAsGuid(const TGUID& value);
    // Empty text clears; other text must be a GUID ("'x' is not a valid GUID
    // value for field 'y'").
    void SetAsString(const AnsiString& value) override;
    // The size stays 38.
    void SetSize(int value) override;
};
