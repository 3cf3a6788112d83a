// The number fields: TNumericField (display and edit formats, right-aligned),
// the integer fields (TIntegerField, TSmallintField, TWordField,
// TAutoIncField, TLargeintField), the float fields (TFloatField,
// TCurrencyField) and the decimal fields (TBCDField, TFMTBCDField).
//
// Ranges: a value outside MinValue..MaxValue raises "<v> is not a valid value
// for field 'x'. The allowed range is <min> to <max>" when either bound is
// set (not 0); otherwise the integer fields still check the range their
// storage can hold. Text that is no number raises "'t' is not a valid integer
// value for field 'x'" (or "floating point"); empty text clears the field.
// Floats convert to integers rounding halves to even, saturating.
#pragma once

#include "platform/db/Field.h"

// Base of every number field here: it stores only the two format patterns and reports right
// alignment. Each subclass keeps its own value type, bounds and AsXxx conversions.
class TNumericField : public TField {
    MG_CLASS(TNumericField, TField)

    explicit TNumericField(TComponent* owner);
    static void Publish(TPublisher<TNumericField>& p);

    // FormatFloat patterns for DisplayText and for editing; empty: plain.
    [[nodiscard]] const AnsiString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const AnsiString& value);
    [[nodiscard]] const AnsiString& EditFormat() const { return editFormat_; }
    void SetEditFormat(const AnsiString& value);
    // Overrides the default for all number fields at once, so none of the subclasses repeats it.
    [[nodiscard]] TAlignment DefaultAlignment() const override { return taRightJustify; }

private:
    AnsiString displayFormat_;
    AnsiString editFormat_;
};

// Holds a 32-bit value. The smaller integer kinds below reuse all of its conversion and range
// logic and change at most the storage size and the display width.
class TIntegerField : public TNumericField {
    MG_CLASS(TIntegerField, TNumericField)

    explicit TIntegerField(TComponent* owner);
    static void Publish(TPublisher<TIntegerField>& p);

    // Both bounds 0 means no user range. Setting only MaxValue to 100 leaves MinValue at 0, so the
    // check becomes 0..100 and negative values are refused. A range of exactly 0..0 cannot be
    // asked for.
    [[nodiscard]] std::int32_t MinValue() const { return minValue_; }
    void SetMinValue(std::int32_t value);
    [[nodiscard]] std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t value);
    // The value; false when null.
    bool GetValue(std::int32_t& value);

    // Under the rounding rule for floats, SetAsFloat(2.5) stores 2 and SetAsFloat(3.5) stores 4,
    // since both halves go to the even neighbour.
    void SetAsString(const AnsiString& value) override;
    void SetAsInteger(std::int32_t value) override;
    // CheckRange also takes 64 bits, so a value such as 3000000000 can be compared with the 32-bit
    // bounds without first being cut to 32 bits.
    void SetAsLargeInt(std::int64_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;

protected:
    // The range the storage holds; MinValue..MaxValue narrow it.
    TIntegerField(TComponent* owner, TFieldType type, std::int32_t minRange, std::int32_t maxRange);
    AnsiString GetAsString() override;
    std::int32_t GetAsInteger() override;
    std::int64_t GetAsLargeInt() override;
    double GetAsFloat() override;
    Currency GetAsCurrency() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    // displayText chooses between the display pattern and the edit pattern held by TNumericField.
    void GetText(AnsiString& text, bool displayText) override;
    int GetDataSize() const override { return 4; }
    // Eleven characters fit the widest 32-bit text, -2147483648.
    int GetDefaultWidth() const override { return 11; }
    // Protected so the subclasses share it. The value arrives as 64 bits, so any integer setter
    // can hand it over without narrowing it first.
    void CheckRange(std::int64_t value) const;

private:
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
    // The storage range from the protected constructor. These have no default initializer, so
    // every constructor must pass them.
    std::int32_t minRange_;
    std::int32_t maxRange_;
};

// Two bytes of storage, and width 6 fits -32768, the widest 16-bit signed text. Range handling is
// inherited unchanged.
class TSmallintField : public TIntegerField {
    MG_CLASS(TSmallintField, TIntegerField)

    explicit TSmallintField(TComponent* owner);

protected:
    int GetDataSize() const override { return 2; }
    int GetDefaultWidth() const override { return 6; }
};

// Differs from TIntegerField only in its 2-byte storage and its width of 5 characters; range
// handling is inherited.
class TWordField : public TIntegerField {
    MG_CLASS(TWordField, TIntegerField)

    explicit TWordField(TComponent* owner);

protected:
    int GetDataSize() const override { return 2; }
    int GetDefaultWidth() const override { return 5; }
};

// Overrides nothing, so it keeps TIntegerField's 4 bytes, width 11 and range checks.
class TAutoIncField : public TIntegerField {
    MG_CLASS(TAutoIncField, TIntegerField)

    explicit TAutoIncField(TComponent* owner);
};

// Derives from TNumericField rather than TIntegerField because its bounds, value and CheckRange
// are all 64-bit. It repeats the same getter and setter set over that wider type.
class TLargeintField : public TNumericField {
    MG_CLASS(TLargeintField, TNumericField)

    explicit TLargeintField(TComponent* owner);
    static void Publish(TPublisher<TLargeintField>& p);

    // Same 0-means-unset rule as TIntegerField, over 64-bit bounds. There is no separate
    // storage-range pair, since the int64 type itself is the limit.
    [[nodiscard]] std::int64_t MinValue() const { return minValue_; }
    void SetMinValue(std::int64_t value);
    [[nodiscard]] std::int64_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int64_t value);
    bool GetValue(std::int64_t& value);

    void SetAsString(const AnsiString& value) override;
    void SetAsInteger(std::int32_t value) override;
    void SetAsLargeInt(std::int64_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;

protected:
    AnsiString GetAsString() override;
    std::int32_t GetAsInteger() override;
    std::int64_t GetAsLargeInt() override;
    double GetAsFloat() override;
    Currency GetAsCurrency() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    void GetText(AnsiString& text, bool displayText) override;
    // Eight bytes for the 64-bit value.
    int GetDataSize() const override { return 8; }
    int GetDefaultWidth() const override { return 15; }

private:
    void CheckRange(std::int64_t value) const;

    std::int64_t minValue_ = 0;
    std::int64_t maxValue_ = 0;
};

// Stores a double in 8 bytes and keeps the inherited default width. Currency and Precision only
// change how the text is formed.
class TFloatField : public TNumericField {
    MG_CLASS(TFloatField, TNumericField)

    explicit TFloatField(TComponent* owner);
    static void Publish(TPublisher<TFloatField>& p);

    // A money amount: shown with two decimals and thousands separators.
    [[nodiscard]] bool IsCurrency() const { return currency_; }
    void SetCurrency(bool value);
    // Double bounds under the shared rule: both 0.0 means no range, so MinValue 0 with MaxValue
    // 1.5 checks 0..1.5.
    [[nodiscard]] double MinValue() const { return minValue_; }
    void SetMinValue(double value);
    [[nodiscard]] double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value);
    // Significant digits of the plain text (2..15).
    [[nodiscard]] int Precision() const { return precision_; }
    void SetPrecision(int value);
    bool GetValue(double& value);

    void SetAsString(const AnsiString& value) override;
    void SetAsInteger(std::int32_t value) override;
    void SetAsLargeInt(std::int64_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;

protected:
    AnsiString GetAsString() override;
    std::int32_t GetAsInteger() override;
    std::int64_t GetAsLargeInt() override;
    double GetAsFloat() override;
    Currency GetAsCurrency() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    void GetText(AnsiString& text, bool displayText) override;
    int GetDataSize() const override { return 8; }

private:
    double minValue_ = 0;
    double maxValue_ = 0;
    // The default of 15 is the top of the 2..15 precision range.
    int precision_ = 15;
    bool currency_ = false;
};

// Adds no members. Only its constructor turns Currency on, so its text uses the money format of
// TFloatField.
class TCurrencyField : public TFloatField {
    MG_CLASS(TCurrencyField, TFloatField)

    // Currency is on.
    explicit TCurrencyField(TComponent* owner);
};

// Stores a TBcd but exposes GetValue, the bounds and CheckRange in Currency, so values read or
// checked that way pass through Currency.
class TBCDField : public TNumericField {
    MG_CLASS(TBCDField, TNumericField)

    // Size (the decimals) 4, Precision 0 (as many as needed).
    explicit TBCDField(TComponent* owner);
    static void Publish(TPublisher<TBCDField>& p);

    [[nodiscard]] bool IsCurrency() const { return currency_; }
    void SetCurrency(bool value);
    [[nodiscard]] Currency MinValue() const { return minValue_; }
    void SetMinValue(Currency value);
    [[nodiscard]] Currency MaxValue() const { return maxValue_; }
    void SetMaxValue(Currency value);
    [[nodiscard]] int Precision() const { return precision_; }
    void SetPrecision(int value);
    bool GetValue(Currency& value);

    void SetAsString(const AnsiString& value) override;
    void SetAsInteger(std::int32_t value) override;
    void SetAsLargeInt(std::int64_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;
    void SetAsBCD(const TBcd& value) override;

protected:
    AnsiString GetAsString() override;
    std::int32_t GetAsInteger() override;
    std::int64_t GetAsLargeInt() override;
    double GetAsFloat() override;
    Currency GetAsCurrency() override;
    TBcd GetAsBCD() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    void GetText(AnsiString& text, bool displayText) override;
    int GetDataSize() const override { return static_cast<int>(sizeof(TBcd)); }

private:
    // Double views of the Currency bounds. Writing goes through Currency::FromDouble and then the
    // normal setter. They are private, so only this class's own code can reach them.
    double MinValueAsDouble() const { return minValue_.ToDouble(); }
    void SetMinValueAsDouble(double value) { SetMinValue(Currency::FromDouble(value)); }
    double MaxValueAsDouble() const { return maxValue_.ToDouble(); }
    void SetMaxValueAsDouble(double value) { SetMaxValue(Currency::FromDouble(value)); }
    // Compares in Currency, the same type as the bounds.
    void CheckRange(Currency value) const;

    Currency minValue_;
    Currency maxValue_;
    int precision_ = 0;
    bool currency_ = false;
};

// Like TBCDField it stores a TBcd, but its bounds are decimal text and GetValue and CheckRange
// work in TBcd, so no Currency narrowing sits on that path.
class TFMTBCDField : public TNumericField {
    MG_CLASS(TFMTBCDField, TNumericField)

    // Size (the decimals) 8, Precision 15.
    explicit TFMTBCDField(TComponent* owner);
    static void Publish(TPublisher<TFMTBCDField>& p);

    [[nodiscard]] bool IsCurrency() const { return currency_; }
    void SetCurrency(bool value);
    // The bounds as decimal text; empty: none.
    [[nodiscard]] const AnsiString& MinValue() const { return minValue_; }
    void SetMinValue(const AnsiString& value);
    [[nodiscard]] const AnsiString& MaxValue() const { return maxValue_; }
    void SetMaxValue(const AnsiString& value);
    [[nodiscard]] int Precision() const { return precision_; }
    void SetPrecision(int value);
    bool GetValue(TBcd& value);

    void SetAsString(const AnsiString& value) override;
    void SetAsInteger(std::int32_t value) override;
    void SetAsLargeInt(std::int64_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;
    void SetAsBCD(const TBcd& value) override;

protected:
    AnsiString GetAsString() override;
    std::int32_t GetAsInteger() override;
    std::int64_t GetAsLargeInt() override;
    double GetAsFloat() override;
    Currency GetAsCurrency() override;
    TBcd GetAsBCD() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    void GetText(AnsiString& text, bool displayText) override;
    int GetDataSize() const override { return static_cast<int>(sizeof(TBcd)); }

private:
    void CheckRange(const TBcd& value) const;

    // Unlike the numeric bounds elsewhere, emptiness rather than zero means unset, so a bound of
    // "0" is a real limit here.
    AnsiString minValue_;
    AnsiString maxValue_;
    // The default is 15 digits, matching the constructor.
    int precision_ = 15;
    bool currency_ = false;
};
