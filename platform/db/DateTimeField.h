// The date and time fields: TDateTimeField with TDateField and TTimeField,
// and TSQLTimeStampField with the time-stamp record it stores.
//
// AsString is the platform's text of the value: DateTimeToStr for a
// date-time, the short date for a date, the long time for a time (a
// DisplayFormat applies to DisplayText only). Text is read back with
// StrToDateTime, StrToDate or StrToTime; empty text clears.
#pragma once

#include "platform/db/Field.h"

#include <cstdint>

// The server's time stamp as a record; Fractions are milliseconds.
struct TSQLTimeStamp {
    std::int16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint32_t Fractions = 0;
};
static_assert(sizeof(TSQLTimeStamp) == 16);

// Raise EConvertError for a value that is not a date (the all-zero record
// reads as 0).
[[nodiscard]] TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value);
[[nodiscard]] TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value);

class TDateTimeField : public TField {
    MG_CLASS(TDateTimeField, TField)

    explicit TDateTimeField(TComponent* owner);
    static void Publish(TPublisher<TDateTimeField>& p);

    // A FormatDateTime pattern for DisplayText; empty: the type's text.
    [[nodiscard]] const AnsiString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const AnsiString& value);
    bool GetValue(TDateTime& value);

    void SetAsString(const AnsiString& value) override;
    void SetAsFloat(double value) override;
    void SetAsDateTime(TDateTime value) override;

protected:
    TDateTimeField(TComponent* owner, TFieldType type);
    AnsiString GetAsString() override;
    double GetAsFloat() override;
    TDateTime GetAsDateTime() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    void GetText(AnsiString& text, bool displayText) override;
    int GetDataSize() const override { return 8; }
    int GetDefaultWidth() const override { return 18; }

private:
    AnsiString displayFormat_;
};

class TDateField : public TDateTimeField {
    MG_CLASS(TDateField, TDateTimeField)

    explicit TDateField(TComponent* owner);

protected:
    int GetDataSize() const override { return 4; }
    int GetDefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
    MG_CLASS(TTimeField, TDateTimeField)

    explicit TTimeField(TComponent* owner);

protected:
    int GetDataSize() const override { return 4; }
    int GetDefaultWidth() const override { return 8; }
};

class TSQLTimeStampField : public TField {
    MG_CLASS(TSQLTimeStampField, TField)

    explicit TSQLTimeStampField(TComponent* owner);
    static void Publish(TPublisher<TSQLTimeStampField>& p);

    [[nodiscard]] const AnsiString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const AnsiString& value);
    [[nodiscard]] TSQLTimeStamp AsSQLTimeStamp();
    void SetAsSQLTimeStamp(const TSQLTimeStamp& value);

    void SetAsString(const AnsiString& value) override;
    void SetAsFloat(double value) override;
    void SetAsDateTime(TDateTime value) override;

protected:
    AnsiString GetAsString() override;
    double GetAsFloat() override;
    TDateTime GetAsDateTime() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    void GetText(AnsiString& text, bool displayText) override;
    int GetDataSize() const override { return static_cast<int>(sizeof(TSQLTimeStamp)); }
    int GetDefaultWidth() const override { return 23; }

private:
    AnsiString displayFormat_;
};
