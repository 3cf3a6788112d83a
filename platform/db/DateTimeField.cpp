// The date and time fields and the time-stamp record.
#include "platform/db/DateTimeField.h"

// ============================================================================
// Time stamps
// ============================================================================

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value)
{
    // Validates the value (DateTimeToTimeStamp raises for one that is no date).
    (void)DateTimeToTimeStamp(value);
    // Converts between TDateTime and the time-stamp record, and builds the date, time and
    // time-stamp fields on TField's raw data access. TDateTimeField and its two subclasses read
    // and write a TDateTime through GetData/SetData and choose their text routines by DataType.
    // TSQLTimeStampField stores a TSQLTimeStamp and routes every other accessor through the two
    // conversion functions. AsString goes through GetText with displayText false, and DisplayText
    // passes true.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliSecond = 0;
    DecodeDateTime(value, year, month, day, hour, minute, second, milliSecond);
    // The fields are filled from the decoded parts, so 250 milliseconds become Fractions 250.
    TSQLTimeStamp stamp;
    stamp.Year = static_cast<std::int16_t>(year);
    stamp.Month = static_cast<std::uint16_t>(month);
    stamp.Day = static_cast<std::uint16_t>(day);
    stamp.Hour = static_cast<std::uint16_t>(hour);
    stamp.Minute = static_cast<std::uint16_t>(minute);
    stamp.Second = static_cast<std::uint16_t>(second);
    stamp.Fractions = static_cast<std::uint32_t>(milliSecond);
    return stamp;
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value)
{
    // The all-zero record maps to 0 without calling EncodeDateTime. A default TSQLTimeStamp{} is
    // that record, and AsSQLTimeStamp returns it for a null field.
    if (value.Year == 0 && value.Month == 0 && value.Day == 0 && value.Hour == 0 && value.Minute == 0 &&
        value.Second == 0 && value.Fractions == 0)
        return 0;
    return EncodeDateTime(value.Year, value.Month, value.Day, value.Hour, value.Minute, value.Second,
                          static_cast<int>(value.Fractions));
}

// ============================================================================
// TDateTimeField, TDateField, TTimeField
// ============================================================================

void TDateTimeField::Publish(TPublisher<TDateTimeField>& p)
{
    p.Property("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
    p.Property("EditMask", &TDateTimeField::EditMask, &TDateTimeField::SetEditMask);
}

// A plain TDateTimeField is ftDateTime.
TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}

// The protected constructor lets TDateField and TTimeField fix their DataType, which GetText and
// SetAsString later branch on.
TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner)
{
    SetDataType(type);
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}

TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}

void TDateTimeField::SetDisplayFormat(const AnsiString& value)
{
    displayFormat_ = value;
    // Passing false sends a data change rather than a layout change, and only while the dataset is
    // open.
    PropertyChanged(false);
}

bool TDateTimeField::GetValue(TDateTime& value)
{
    // Returns false for a null field and leaves value untouched. nativeFormat false has the
    // dataset convert its stored form into a TDateTime.
    return GetData(&value, false);
}

TDateTime TDateTimeField::GetAsDateTime()
{
    TDateTime value = 0;
    // A null field reads as 0.
    return GetValue(value) ? value : 0;
}

double TDateTimeField::GetAsFloat()
{
    // The TDateTime is returned as its float value unchanged.
    return GetAsDateTime();
}

AnsiString TDateTimeField::GetAsString()
{
    AnsiString text;
    GetText(text, false);
    return text;
}

Variant TDateTimeField::GetAsVariant()
{
    TDateTime value = 0;
    if (!GetValue(value))
        return Variant::Null();
    return Variant::FromDate(value);
}

void TDateTimeField::GetText(AnsiString& text, bool displayText)
{
    TDateTime value = 0;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    // DisplayFormat is used only for display text. Otherwise the data type picks the routine: a
    // ftDate field with format "yyyy" shows the year as DisplayText, while Text still uses
    // DateToStr.
    if (displayText && !displayFormat_.empty())
        text = FormatDateTime(displayFormat_, value);
    else if (DataType() == ftDate)
        text = DateToStr(value);
    else if (DataType() == ftTime)
        text = TimeToStr(value);
    else
        text = DateTimeToStr(value);
}

void TDateTimeField::SetAsDateTime(TDateTime value)
{
    // nativeFormat false has the dataset convert the TDateTime into its stored form.
    SetData(&value, false);
}

void TDateTimeField::SetAsFloat(double value)
{
    SetAsDateTime(value);
}

void TDateTimeField::SetAsString(const AnsiString& value)
{
    // Empty text clears the field instead of being parsed.
    if (value.empty()) {
        Clear();
        return;
    }
    if (DataType() == ftDate)
        SetAsDateTime(StrToDate(value));
    else if (DataType() == ftTime)
        SetAsDateTime(StrToTime(value));
    else
        SetAsDateTime(StrToDateTime(value));
}

void TDateTimeField::SetVarValue(const Variant& value)
{
    // An EConvertError raised here is reported by TField::SetAsVariant as a field value error that
    // names the field.
    SetAsDateTime(value.AsDate());
}

// ============================================================================
// TSQLTimeStampField
// ============================================================================

void TSQLTimeStampField::Publish(TPublisher<TSQLTimeStampField>& p)
{
    p.Property("DisplayFormat", &TSQLTimeStampField::DisplayFormat, &TSQLTimeStampField::SetDisplayFormat);
    p.Property("EditMask", &TSQLTimeStampField::EditMask, &TSQLTimeStampField::SetEditMask);
}

TSQLTimeStampField::TSQLTimeStampField(TComponent* owner) : TField(owner)
{
    // The time-stamp field always holds ftTimeStamp.
    SetDataType(ftTimeStamp);
}

void TSQLTimeStampField::SetDisplayFormat(const AnsiString& value)
{
    displayFormat_ = value;
    PropertyChanged(false);
}

TSQLTimeStamp TSQLTimeStampField::AsSQLTimeStamp()
{
    TSQLTimeStamp stamp;
    // A null field yields the all-zero record.
    if (!GetData(&stamp))
        return TSQLTimeStamp{};
    return stamp;
}

void TSQLTimeStampField::SetAsSQLTimeStamp(const TSQLTimeStamp& value)
{
    // The record is handed to the dataset as it is.
    SetData(&value);
}

TDateTime TSQLTimeStampField::GetAsDateTime()
{
    // A null field gives the all-zero record, which converts to 0.
    return SQLTimeStampToDateTime(AsSQLTimeStamp());
}

double TSQLTimeStampField::GetAsFloat()
{
    return GetAsDateTime();
}

AnsiString TSQLTimeStampField::GetAsString()
{
    AnsiString text;
    GetText(text, false);
    return text;
}

Variant TSQLTimeStampField::GetAsVariant()
{
    // Null is tested first, so a null field gives a Null variant rather than a date of 0.
    if (IsNull())
        return Variant::Null();
    return Variant::FromDate(GetAsDateTime());
}

void TSQLTimeStampField::GetText(AnsiString& text, bool displayText)
{
    if (IsNull()) {
        text.clear();
        return;
    }
    const TDateTime value = GetAsDateTime();
    // There is no per-type choice here: without a display format the text is always DateTimeToStr.
    text = displayText && !displayFormat_.empty() ? FormatDateTime(displayFormat_, value) : DateTimeToStr(value);
}

void TSQLTimeStampField::SetAsDateTime(TDateTime value)
{
    // DateTimeToSQLTimeStamp raises for an invalid value before anything is written.
    SetAsSQLTimeStamp(DateTimeToSQLTimeStamp(value));
}

void TSQLTimeStampField::SetAsFloat(double value)
{
    SetAsDateTime(value);
}

void TSQLTimeStampField::SetAsString(const AnsiString& value)
{
    if (value.empty()) {
        Clear();
        return;
    }
    // Text is always parsed as a full date-time.
    SetAsDateTime(StrToDateTime(value));
}

void TSQLTimeStampField::SetVarValue(const Variant& value)
{
    // The variant is taken as a date and then stored as a time-stamp record.
    SetAsDateTime(value.AsDate());
}
