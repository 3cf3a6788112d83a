// Dates and times: the TDateTime number, its calendar, its text forms, time
// stamps and DOS file dates.
//
// A TDateTime counts days since 1899-12-30 00:00; the fraction is the time of
// day. Before that day the integer part is still the day and the fraction is
// still added: -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00. Every function
// that works with calendar fields (decoding, text, period starts and ends, time
// stamps, file dates) reads a value to the nearest millisecond first (halves to
// even); a value within half a millisecond of the next midnight therefore *is*
// that midnight, except on 9999-12-31, where it stays at 23:59:59.999 so the
// calendar never leaves its range. The valid range is 0001-01-01 00:00:00.000 (MinDateTime)
// to 9999-12-31 23:59:59.999 (MaxDateTime).
//
// A TDateTime carries no time zone. The clock functions (Now, Date, Time) give
// local time from the injectable clock and the TZ environment variable; the
// Unix helpers are plain UTC arithmetic.
//
// Text goes through the settings object (FormatSettings()) unless a settings
// object is passed explicitly; locale-free code passes its own.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

struct TFormatSettings;

using TDateTime = double;

// --- Constants ---------------------------------------------------------------
constexpr int32_t HoursPerDay = 24;
constexpr int32_t MinsPerDay = 24 * 60;
constexpr int32_t SecsPerDay = 24 * 60 * 60;
constexpr int32_t MSecsPerDay = SecsPerDay * 1000;
// Day number of 1899-12-30 when 0001-01-01 is day 1 (the TTimeStamp count).
constexpr int32_t DateDelta = 693594;
// TDateTime of 1970-01-01, the Unix epoch.
constexpr int32_t UnixDateDelta = 25569;
constexpr TDateTime MinDateTime = -693593.0;                            // 0001-01-01
constexpr TDateTime MaxDateTime = 2958465.0 + 86399999.0 / 86400000.0;  // 9999-12-31 23:59:59.999
// A two-digit year read from text is placed in the hundred years that start
// this many years before the current year: in 2026, "76" is 1976 and "75" 2075.
constexpr int TwoDigitYearCenturyWindow = 50;

// --- Encoding and decoding ----------------------------------------------------
// Encoders raise EConvertError on an invalid part: "Invalid argument to date
// encode" (year 1..9999, month 1..12, day within the month) or "Invalid
// argument to time encode" (hour 0..23, minute 0..59, second 0..59,
// millisecond 0..999). The Try forms return false instead and leave `result`.
[[nodiscard]] TDateTime EncodeDate(int year, int month, int day);
[[nodiscard]] TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
[[nodiscard]] TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& result);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond,
                       TDateTime& result);

// Decoders never raise: a NaN, infinite or out-of-range value gives all zeros.
void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& milliSecond);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& milliSecond);
void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour, uint16_t& minute,
                    uint16_t& second, uint16_t& milliSecond);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& milliSecond);

// --- Calendar facts -------------------------------------------------------------
[[nodiscard]] bool IsLeapYear(int year);
// Days in the month; 0 for a month outside 1..12.
[[nodiscard]] int DaysInAMonth(int year, int month);
[[nodiscard]] int DaysInMonth(int year, int month);
[[nodiscard]] int DaysInMonth(TDateTime value);
// 1 = Sunday .. 7 = Saturday; 0 for an invalid value.
[[nodiscard]] int DayOfWeek(TDateTime value);
// ISO numbering: 1 = Monday .. 7 = Sunday; 0 for an invalid value.
[[nodiscard]] int DayOfTheWeek(TDateTime value);

// --- The clock --------------------------------------------------------------------
// Local date and time from CurrentClock(), converted with the zone named by TZ.
[[nodiscard]] TDateTime Now();
// Today at 00:00.
[[nodiscard]] TDateTime Date();
// The time of day alone (day 0).
[[nodiscard]] TDateTime Time();

// UTC seconds since 1970-01-01 and back; no zone is applied. DateTimeToUnix
// drops the milliseconds (it counts whole seconds, toward the past) and raises
// EConvertError on an invalid value.
[[nodiscard]] TDateTime UnixToDateTime(int64_t seconds);
[[nodiscard]] int64_t DateTimeToUnix(TDateTime value);

// Field-by-field conversion to and from the C library's broken-down time (as
// filled by localtime_r). The tm fields must be normalised (mktime does that);
// a leap second 60 is read as 59. The result of LocalTmFromDateTime has
// tm_isdst = -1, so mktime works the daylight-saving flag out itself. Both
// raise EConvertError on invalid input.
[[nodiscard]] TDateTime DateTimeFromLocalTm(const std::tm& fields);
[[nodiscard]] std::tm LocalTmFromDateTime(TDateTime value);

// --- Arithmetic -----------------------------------------------------------------------
// These move along the time line, so they stay right on both sides of
// 1899-12-30: IncDay(0.25, -1) is 1899-12-29 06:00 (-1.25), not -0.75.
// Fractions of a day are added as such (a minute is 1/1440 of a day).
[[nodiscard]] TDateTime IncDay(TDateTime value, int64_t days = 1);
[[nodiscard]] TDateTime IncWeek(TDateTime value, int64_t weeks = 1);
[[nodiscard]] TDateTime IncHour(TDateTime value, int64_t hours = 1);
[[nodiscard]] TDateTime IncMinute(TDateTime value, int64_t minutes = 1);
[[nodiscard]] TDateTime IncSecond(TDateTime value, int64_t seconds = 1);
[[nodiscard]] TDateTime IncMilliSecond(TDateTime value, int64_t milliSeconds = 1);
// Calendar months and years: the day is clipped to the end of the target month
// (31 March - 1 month = 28 or 29 February) and the time of day is kept. Raise
// EConvertError when the value is invalid or the result leaves years 1..9999.
[[nodiscard]] TDateTime IncMonth(TDateTime value, int64_t months = 1);
[[nodiscard]] TDateTime IncYear(TDateTime value, int64_t years = 1);

// Start and end of a period: starts are 00:00:00.000, ends 23:59:59.999. The
// week runs Monday to Sunday. All raise EConvertError on an invalid value.
[[nodiscard]] TDateTime DateOf(TDateTime value);
[[nodiscard]] TDateTime TimeOf(TDateTime value);
[[nodiscard]] TDateTime StartOfTheDay(TDateTime value);
[[nodiscard]] TDateTime EndOfTheDay(TDateTime value);
[[nodiscard]] TDateTime StartOfTheWeek(TDateTime value);
[[nodiscard]] TDateTime EndOfTheWeek(TDateTime value);
[[nodiscard]] TDateTime StartOfTheMonth(TDateTime value);
[[nodiscard]] TDateTime EndOfTheMonth(TDateTime value);
[[nodiscard]] TDateTime StartOfTheYear(TDateTime value);
[[nodiscard]] TDateTime EndOfTheYear(TDateTime value);

// Whole days between two moments, never negative, the part day dropped: from
// Monday 10:00 to Tuesday 09:59 is 0 days. Raises EConvertError on an invalid value.
[[nodiscard]] int DaysBetween(TDateTime now, TDateTime then);
// Same calendar day; false if either value is invalid.
[[nodiscard]] bool SameDate(TDateTime a, TDateTime b);

// --- Text --------------------------------------------------------------------------------
// The pattern language, letters in either case:
//   c       short date, a space, long time (always both, midnight included)
//   d dd    day (dd with a leading zero); ddd, dddd short and long day name;
//           ddddd the short date format; dddddd the long date format
//   m mm    month; mmm, mmmm short and long month name; m and mm directly
//           after an hour token (only literals between) are minutes instead
//   yy      year in two digits; yyy or yyyy (or more) the full year in four
//   h hh    hour; on a 12-hour clock when the pattern holds am/pm, a/p or ampm
//   n nn    minute; s ss second
//   z       millisecond without padding; zz or zzz padded to three digits
//   t tt    the short and the long time format
//   am/pm   "am" or "pm", in the letter case written in the pattern
//   a/p     "a" or "p", likewise; ampm the settings' AM and PM strings
//   /  :    the settings' date and time separators
//   '...' "..." literal text; every other character is copied as it is.
// An empty pattern means "c". Raises EConvertError ("'<value>' is not a valid
// date and time") on a NaN, infinite or out-of-range value.
[[nodiscard]] std::string FormatDateTime(std::string_view format, TDateTime value);
[[nodiscard]] std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);
void DateTimeToString(std::string& result, std::string_view format, TDateTime value);
void DateTimeToString(std::string& result, std::string_view format, TDateTime value, const TFormatSettings& settings);

// Short date; long time; short date, a space and long time. All raise on an
// invalid value, so DateTimeToStr doubles as a validity test.
[[nodiscard]] std::string DateToStr(TDateTime value);
[[nodiscard]] std::string DateToStr(TDateTime value, const TFormatSettings& settings);
[[nodiscard]] std::string TimeToStr(TDateTime value);
[[nodiscard]] std::string TimeToStr(TDateTime value, const TFormatSettings& settings);
[[nodiscard]] std::string DateTimeToStr(TDateTime value);
[[nodiscard]] std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// Reading text back. Blanks around the parts are ignored.
//   date: three numbers split by the date separator, in the day/month/year
//         order of the short date format (its first d, m or y letter decides:
//         d = day month year, m = month day year, y = year month day); or two
//         numbers (day and month in that order) for a date in the current year.
//         A year of one or two digits is placed by TwoDigitYearCenturyWindow.
//   time: hour and minute split by the time separator, optionally seconds and
//         then a decimal separator with one to three digits of a second; an
//         AM/PM marker (the settings' strings or "AM"/"PM", any case) may come
//         before or after, and then a bare hour is allowed ("3 PM"). With a
//         marker the hour is 0..12; 12 AM is midnight, 12 PM noon.
//   date and time: a date, optionally followed by a time; or a time alone.
// Failures raise EConvertError "'<text>' is not a valid date" / "... valid
// time" / "... valid date and time".
[[nodiscard]] TDateTime StrToDate(std::string_view text);
[[nodiscard]] TDateTime StrToDate(std::string_view text, const TFormatSettings& settings);
[[nodiscard]] TDateTime StrToTime(std::string_view text);
[[nodiscard]] TDateTime StrToTime(std::string_view text, const TFormatSettings& settings);
[[nodiscard]] TDateTime StrToDateTime(std::string_view text);
[[nodiscard]] TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings);
bool TryStrToDate(std::string_view text, TDateTime& result);
bool TryStrToDate(std::string_view text, TDateTime& result, const TFormatSettings& settings);
bool TryStrToTime(std::string_view text, TDateTime& result);
bool TryStrToTime(std::string_view text, TDateTime& result, const TFormatSettings& settings);
bool TryStrToDateTime(std::string_view text, TDateTime& result);
bool TryStrToDateTime(std::string_view text, TDateTime& result, const TFormatSettings& settings);

// --- Time stamps ----------------------------------------------------------------------------
// A day number (0001-01-01 is day 1, 1899-12-30 day DateDelta) and the
// milliseconds since that midnight.
struct TTimeStamp {
    int32_t Time;  // milliseconds since midnight, 0..86399999
    int32_t Date;  // day number, 1..3652059 (9999-12-31)
};

// Raises EConvertError on an invalid value.
[[nodiscard]] TTimeStamp DateTimeToTimeStamp(TDateTime value);
// Raises EConvertError "'<Date>.<Time>' is not a valid timestamp" when a field
// is out of range.
[[nodiscard]] TDateTime TimeStampToDateTime(const TTimeStamp& stamp);
// Milliseconds since 0001-01-01 less one day: Date * MSecsPerDay + Time. The
// value is a whole number and exact in a double.
[[nodiscard]] double TimeStampToMSecs(const TTimeStamp& stamp);
// The reverse; the count is rounded to a whole millisecond. It does not check
// the result: TimeStampToDateTime does.
[[nodiscard]] TTimeStamp MSecsToTimeStamp(double milliSeconds);
// TimeStampToMSecs(DateTimeToTimeStamp(value)) and
// TimeStampToDateTime(MSecsToTimeStamp(milliSeconds)) in one step each, with
// the same results and errors: the forms a dataset's date-time field moves
// between on every read.
[[nodiscard]] double DateTimeToMSecs(TDateTime value);
[[nodiscard]] TDateTime MSecsToDateTime(double milliSeconds);

// --- DOS file dates ---------------------------------------------------------------------------
// Packs a (local) date and time: seconds / 2 in bits 0-4, minutes 5-10, hours
// 11-15, day 16-20, month 21-24, year - 1980 in 25-31. Years outside
// 1980..2107 and invalid values give 0. Bit 31 is the sign, so dates from 2044
// on are negative.
[[nodiscard]] int32_t DateTimeToFileDate(TDateTime value);
// Unpacks a file date; raises EConvertError ("Invalid argument to date
// encode" / "... time encode") when a field cannot be a date or time, 0 included.
[[nodiscard]] TDateTime FileDateToDateTime(int32_t fileDate);
