// Dates and times: the TDateTime number, its calendar, its text forms, time
// stamps and DOS file dates.
//
// Everything starts by splitting a TDateTime into a whole day (relative to
// 1899-12-30) and the milliseconds since that day's midnight, and ends by
// joining the two again; the sign rule for days before 1899-12-30 lives only in
// those two functions (Split and Join). The calendar itself is integer
// arithmetic on day numbers (the proleptic Gregorian calendar), exact for any
// day a 64-bit integer holds.
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// ============================================================================
// Day numbers and the calendar
// ============================================================================

constexpr int64_t MinDay = -693593;  // 0001-01-01
// The last day of year 9999. With MinDay it bounds every day that Split accepts and the range
// checks of the time-stamp functions.
constexpr int64_t MaxDay = 2958465;  // 9999-12-31
constexpr int64_t MSecs = MSecsPerDay;
// The last millisecond of a day, 23:59:59.999, used for the ends of days, weeks, months and years.
constexpr int32_t LastMSec = MSecsPerDay - 1;

// FloorDiv rounds toward negative infinity where / rounds toward zero. FloorDiv(-1, 1000) is -1
// and FloorMod(-1, 1000) is 999, so a moment before a boundary falls on the earlier day or second
// with a non-negative remainder.
constexpr int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr int64_t FloorMod(int64_t a, int64_t b)
{
    return a - FloorDiv(a, b) * b;
}

// The year is 64-bit because CivilFromDay accepts any day number, not only days of years 1 to
// 9999.
struct Civil {
    int64_t year;
    int month;
    int day;
};

// Day number (0 = 1899-12-30) of a civil date. The month and day must be in
// range; the year may be anything. Counting from 0000-03-01 puts the leap day
// at the end of each counted year, which makes the month lengths regular.
constexpr int64_t DayFromCivil(int64_t year, int month, int day)
{
    // January and February count as the last two months of the year before, which puts the leap
    // day last.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;                                          // 0..399
    // dayOfYear counts from March 1: March 1 gives (153*0+2)/5 = 0, and January 1 gives
    // (153*10+2)/5 = 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // 0..365
    // Worked case 1899-12-30: era 4, yearOfEra 299 and dayOfYear 304 give dayOfEra = 299*365 + 74
    // - 2 + 304 = 109511, and 4*146097 + 109511 - 693899 = 0. Each 400-year era has 146097 days.
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 0000-03-01 is day -693899.
    return era * 146097 + dayOfEra - 693899;
}

constexpr Civil CivilFromDay(int64_t dayNumber)
{
    // z counts days from 0000-03-01, undoing the last step of DayFromCivil.
    const int64_t z = dayNumber + 693899;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;  // 0..146096
    // The corrections remove the leap days before dividing, which gives 0..399. For day 0,
    // dayOfEra 109511 gives (109511 - 75 + 2 - 0) / 365 = 299.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Day 304 of the shifted year gives (5*304 + 2)/153 = 9, which is December, and day 304 - 275
    // + 1 = 30.
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // Months 1 and 2 were counted in the year before, so they move one year forward.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// These pin the day numbering to the constants the rest of the file relies on, so a change to
// either conversion that breaks them fails to compile.
static_assert(DayFromCivil(1899, 12, 30) == 0);
static_assert(DayFromCivil(1, 1, 1) == MinDay);
static_assert(DayFromCivil(9999, 12, 31) == MaxDay);
static_assert(DayFromCivil(1970, 1, 1) == UnixDateDelta);
static_assert(CivilFromDay(MinDay).year == 1 && CivilFromDay(MinDay).month == 1);

// 0 = Sunday .. 6 = Saturday. Day 0, 1899-12-30, was a Saturday.
constexpr int WeekdayOf(int64_t dayNumber)
{
    // Day 0 is a Saturday (6), hence the +6. FloorMod keeps earlier days in range, so day -1 gives
    // 5, Friday.
    return static_cast<int>(FloorMod(dayNumber + 6, 7));
}

constexpr bool Leap(int64_t year)
{
    // The Gregorian rule is applied to every year, including years before the calendar was
    // adopted.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr int MonthLength(int64_t year, int month)
{
    constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returning 0 for a bad month lets DaysInMonth answer 0 for an invalid TDateTime, whose fields
    // are all zero.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && Leap(year) ? 29 : lengths[month - 1];
}

// 64-bit parameters let callers pass tm_year + 1900 and similar sums without overflow. Years are
// limited to 1..9999.
bool ValidDate(int64_t year, int64_t month, int64_t day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= MonthLength(year, static_cast<int>(month));
}

bool ValidTime(int64_t hour, int64_t minute, int64_t second, int64_t milliSecond)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && milliSecond >= 0 &&
           milliSecond < 1000;
}

// Callers validate the parts first, and the largest result, 86399999, fits in int32_t.
int32_t MSecOfDay(int64_t hour, int64_t minute, int64_t second, int64_t milliSecond)
{
    return static_cast<int32_t>(((hour * 60 + minute) * 60 + second) * 1000 + milliSecond);
}

// ============================================================================
// Splitting and joining a TDateTime
// ============================================================================

// A TDateTime read to the millisecond.
struct DayTime {
    int64_t day;  // 0 = 1899-12-30
    int32_t ms;   // since that day's midnight, 0..86399999
};

// Reads `value` to the nearest millisecond. A value that rounds up to the
// next midnight moves to the next day, except on the last day of the range,
// where it stays at 23:59:59.999. False for NaN, infinities and days outside
// 0001-01-01..9999-12-31.
bool Split(TDateTime value, DayTime& out)
{
    if (!std::isfinite(value))
        return false;
    // trunc moves the day of a negative value toward zero: -1.25 gives day -1 with a fraction of
    // 0.25 counted forward, which is 06:00 on 1899-12-29. So a value between -1 and 0 falls on day
    // 0 like its positive counterpart: -0.25 is 1899-12-30 06:00, as 0.25 is.
    const double whole = std::trunc(value);
    if (whole < static_cast<double>(MinDay) || whole > static_cast<double>(MaxDay))
        return false;
    int64_t day = static_cast<int64_t>(whole);
    // Subtracting the whole part is exact; the sign rule says the fraction
    // counts forward from that day's midnight whatever the sign of the value.
    // nearbyint rounds halves to even in the default rounding mode.
    auto ms = static_cast<int32_t>(std::nearbyint(std::fabs(value - whole) * MSecsPerDay));
    // A fraction within half a millisecond of 1 rounds to 86400000, the next midnight. On
    // 9999-12-31 there is no next day, so the time is held at the last millisecond instead.
    if (ms >= MSecsPerDay) {
        if (day < MaxDay) {
            ++day;
            ms = 0;
        } else {
            ms = LastMSec;
        }
    }
    out = {day, ms};
    return true;
}

// The TDateTime of a day and a time of day, with the sign rule.
TDateTime Join(int64_t day, int64_t ms)
{
    // For a negative day the fraction is subtracted, which inverts Split's sign rule: day -1 at
    // 06:00 gives -1.25. Day 0 adds, so Join never produces a value between -1 and 0.
    const double fraction = static_cast<double>(ms) / MSecsPerDay;
    const auto whole = static_cast<double>(day);
    return day >= 0 ? whole + fraction : whole - fraction;
}

// Shortest text that reads back as the same double, used in error messages.
std::string ValueText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

[[noreturn]] void RaiseInvalidValue(double value)
{
    throw EConvertError("'" + ValueText(value) + "' is not a valid date and time");
}

[[noreturn]] void RaiseDateEncode()
{
    throw EConvertError("Invalid argument to date encode");
}

[[noreturn]] void RaiseTimeEncode()
{
    throw EConvertError("Invalid argument to time encode");
}

DayTime SplitOrRaise(TDateTime value)
{
    DayTime result{};
    if (!Split(value, result))
        RaiseInvalidValue(value);
    return result;
}

// A moment on a straight time line, in days since 1899-12-30 00:00. It equals
// the TDateTime for days from 1899-12-30 on; before that the two differ
// because a TDateTime's fraction is added to a negative day.
double ToLinear(TDateTime value)
{
    // NaN also fails the test and passes through unchanged. Worked case: -1.25 gives whole -1 and
    // whole - value 0.25, so -0.75, six hours after the moment -1.0.
    if (!(value < 0))
        return value;
    const double whole = std::trunc(value);
    return whole + (whole - value);
}

TDateTime FromLinear(double linear)
{
    // Non-negative values, NaN and infinities are already TDateTimes as they stand.
    if (!(linear < 0) || !std::isfinite(linear))
        return linear;
    // floor, not trunc, picks the day at or before the moment: linear -0.75 gives day -1 and
    // fraction 0.25, which comes back as -1.25.
    const double whole = std::floor(linear);
    return whole - (linear - whole);
}

struct Fields {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int milliSecond;
    int weekday;  // 0 = Sunday
};

// Fields holds ints, and the year fits because Split lets through only days of years 1 to 9999.
Fields FieldsOf(const DayTime& dt)
{
    const Civil civil = CivilFromDay(dt.day);
    return {static_cast<int>(civil.year), civil.month,       civil.day,    dt.ms / 3600000,
            dt.ms / 60000 % 60,           dt.ms / 1000 % 60, dt.ms % 1000, WeekdayOf(dt.day)};
}

// All fields zero for an invalid value.
Fields FieldsOrZero(TDateTime value)
{
    // An invalid value gives year, month and day 0 instead of an exception, and the Decode
    // functions pass those zeros on.
    DayTime dt{};
    if (!Split(value, dt))
        return {};
    return FieldsOf(dt);
}

// ============================================================================
// The clock
// ============================================================================

// The local date and time now, from the injectable clock and TZ.
DayTime LocalNow()
{
    // FloorDiv and FloorMod keep the sub-second part non-negative for clocks before 1970: -1 ms
    // becomes second -1 plus 999 ms.
    const int64_t millis = CurrentClock().UnixMillis();
    const int64_t seconds = FloorDiv(millis, 1000);
    const auto subSecond = static_cast<int32_t>(FloorMod(millis, 1000));
    // localtime_r need not notice a changed TZ by itself; tzset makes it do so,
    // as localtime would.
    tzset();
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        // Only a clock set beyond what the C library can convert gets here:
        // fall back to UTC.
        return {FloorDiv(seconds, SecsPerDay) + UnixDateDelta,
                static_cast<int32_t>(FloorMod(seconds, SecsPerDay) * 1000 + subSecond)};
    }
    const int second = std::min(local.tm_sec, 59);  // a leap second is read as :59
    // The day and time come from the broken-down local fields, so they follow the local offset and
    // daylight saving as localtime_r reports them.
    return {DayFromCivil(static_cast<int64_t>(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday),
            MSecOfDay(local.tm_hour, local.tm_min, second, subSecond)};
}

// ============================================================================
// Formatting
// ============================================================================

char Lower(char c)
{
    // Only ASCII letters are folded; every other byte is compared as it is.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view token)
{
    // An empty token never matches, so an empty TimeAMString or TimePMString cannot match at every
    // position. The size test assumes at is at most text.size().
    if (token.empty() || text.size() - at < token.size())
        return false;
    for (size_t i = 0; i < token.size(); ++i) {
        if (Lower(text[at + i]) != Lower(token[i]))
            return false;
    }
    return true;
}

// Length of the run of the letter at `at`, in either case.
size_t RunLength(std::string_view format, size_t at)
{
    // Case is ignored within a run, so "Dd" is one two-letter token.
    const char letter = Lower(format[at]);
    size_t end = at + 1;
    while (end < format.size() && Lower(format[end]) == letter)
        ++end;
    return end - at;
}

// Position just past a quoted literal starting at `at`; an unclosed quote runs
// to the end.
size_t SkipQuoted(std::string_view format, size_t at)
{
    // The closing quote must be the same character as the opening one, so a single quote does not
    // close a double-quoted literal.
    const size_t close = format.find(format[at], at + 1);
    return close == std::string_view::npos ? format.size() : close + 1;
}

enum class AmPmToken { None, AmSlashPm, ASlashP, AmPm };

AmPmToken AmPmAt(std::string_view format, size_t at)
{
    if (StartsWithNoCase(format, at, "am/pm"))
        return AmPmToken::AmSlashPm;
    if (StartsWithNoCase(format, at, "ampm"))
        return AmPmToken::AmPm;
    if (StartsWithNoCase(format, at, "a/p"))
        return AmPmToken::ASlashP;
    return AmPmToken::None;
}

// Whether the hours of `format` run on a 12-hour clock.
bool UsesTwelveHours(std::string_view format)
{
    // The whole format is scanned before any output, so an "h" that comes before its "am/pm"
    // already prints on a 12-hour clock. Quoted literals are skipped, so "'am/pm'" does not switch
    // the clock.
    for (size_t i = 0; i < format.size();) {
        if (format[i] == '\'' || format[i] == '"') {
            i = SkipQuoted(format, i);
        } else if (AmPmAt(format, i) != AmPmToken::None) {
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

class Formatter {
public:
    Formatter(const TFormatSettings& settings, const Fields& fields, std::string& out)
        : settings_(settings), fields_(fields), out_(out)
    {}

    // Appends `format` applied to the fields. `depth` counts the settings
    // formats this one was reached through: a settings format naming itself
    // (a short date format holding "c", say) stops after two levels.
    void Write(std::string_view format, int depth)
    {
        // Depth 0 is the caller's own format, and each settings format reached through c, t, ddddd
        // or dddddd adds one. A format reached at depth 3 writes nothing and raises no error.
        if (depth > 2)
            return;
        const bool twelveHours = UsesTwelveHours(format);
        // afterHour records whether the last token was an hour, so the "mm" in "hh:mm" prints
        // minutes. Separators, quoted text and literal characters leave the flag alone, because
        // they continue past the update at the end of the loop.
        bool afterHour = false;
        size_t i = 0;
        while (i < format.size()) {
            const char c = format[i];
            const char letter = Lower(c);
            // These letters come in runs ("dd", "mmmm") read as one token.
            const bool runs = std::string_view("dmyhnszt").find(letter) != std::string_view::npos;
            const size_t count = runs ? RunLength(format, i) : 1;
            bool isHour = false;
            switch (letter) {
            case '\'':
            // The quotes themselves are dropped, and an unclosed quote copies the rest of the
            // format.
            case '"': {
                const size_t close = format.find(c, i + 1);
                if (close == std::string_view::npos) {
                    out_.append(format.substr(i + 1));
                    i = format.size();
                } else {
                    out_.append(format.substr(i + 1, close - i - 1));
                    i = close + 1;
                }
                continue;
            }
            case '/':
                // '/' and ':' stand for the settings' separators, not for themselves.
                out_ += settings_.DateSeparator;
                ++i;
                continue;
            case ':':
                out_ += settings_.TimeSeparator;
                ++i;
                continue;
            case 'c':
                WriteShortDateLongTime(depth + 1);
                i += 1;
                break;
            case 'd':
                WriteDay(count, depth);
                i += count;
                break;
            case 'm':
                // After an hour, "m" and "mm" mean minutes; "mmm" and longer are still month names
                // there.
                if (afterHour && count <= 2)
                    Number(fields_.minute, count == 1 ? 1 : 2);
                else
                    WriteMonth(count);
                i += count;
                break;
            case 'y':
                // "y" and "yy" print the last two digits, padded, so year 2005 gives "05"; "yyy"
                // and longer print at least four digits.
                if (count <= 2)
                    Number(fields_.year % 100, 2);
                else
                    Number(fields_.year, 4);
                i += count;
                break;
            case 'h': {
                int hour = fields_.hour;
                // On a 12-hour clock 0 becomes 12 and 13 becomes 1, so 00:30 with "h:nn am/pm"
                // prints "12:30 am".
                if (twelveHours) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                Number(hour, count == 1 ? 1 : 2);
                isHour = true;
                i += count;
                break;
            }
            case 'n':
                Number(fields_.minute, count == 1 ? 1 : 2);
                i += count;
                break;
            case 's':
                Number(fields_.second, count == 1 ? 1 : 2);
                i += count;
                break;
            case 'z':
                // "z" prints milliseconds unpadded, and any longer run pads them to three digits.
                Number(fields_.milliSecond, count == 1 ? 1 : 3);
                i += count;
                break;
            case 't':
                // "t" is the short time format; "tt" or longer is the long one.
                Write(count == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, depth + 1);
                i += count;
                break;
            case 'a': {
                const AmPmToken token = AmPmAt(format, i);
                // An "a" that starts no am/pm token is plain text.
                if (token == AmPmToken::None) {
                    out_ += c;
                    ++i;
                    continue;
                }
                const bool pm = fields_.hour >= 12;
                switch (token) {
                case AmPmToken::AmSlashPm:
                    // "am/pm" copies whichever half of the format's own text applies, keeping its
                    // case, so "AM/PM" in the afternoon prints "PM".
                    out_.append(format.substr(pm ? i + 3 : i, 2));
                    i += 5;
                    break;
                case AmPmToken::ASlashP:
                    // "a/p" copies the single letter before or after the slash, as written.
                    out_ += format[pm ? i + 2 : i];
                    i += 3;
                    break;
                default:
                    // Only "ampm" uses the settings' AM and PM strings.
                    out_ += pm ? settings_.TimePMString : settings_.TimeAMString;
                    i += 4;
                    break;
                }
                break;
            }
            default:
                // Any other character, letters included, is literal text and
                // leaves an hour token still "just before".
                out_ += c;
                ++i;
                continue;
            }
            afterHour = isHour;
        }
    }

    void WriteShortDateLongTime(int depth)
    {
        Write(settings_.ShortDateFormat, depth);
        out_ += ' ';
        Write(settings_.LongTimeFormat, depth);
    }

private:
    void WriteDay(size_t count, int depth)
    {
        // One or two d's print the day of the month, three or four the weekday name (index 0 is
        // Sunday), five the short date format, and six or more the long date format.
        switch (count) {
        case 1:
        case 2: Number(fields_.day, static_cast<int>(count)); break;
        case 3: out_ += settings_.ShortDayNames[fields_.weekday]; break;
        case 4: out_ += settings_.LongDayNames[fields_.weekday]; break;
        case 5: Write(settings_.ShortDateFormat, depth + 1); break;
        default: Write(settings_.LongDateFormat, depth + 1); break;
        }
    }

    void WriteMonth(size_t count)
    {
        // month is 1-based, while the name arrays are 0-based.
        if (count <= 2)
            Number(fields_.month, static_cast<int>(count));
        else if (count == 3)
            out_ += settings_.ShortMonthNames[fields_.month - 1];
        else
            out_ += settings_.LongMonthNames[fields_.month - 1];
    }

    // A non-negative number with at least `digits` digits.
    void Number(int value, int digits)
    {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        const auto length = static_cast<int>(result.ptr - buffer);
        if (length < digits)
            out_.append(static_cast<size_t>(digits - length), '0');
        out_.append(buffer, result.ptr);
    }

    // The formatter holds references, so it must not outlive the settings, fields and string it
    // was built with; every use in this file stays inside one function call.
    const TFormatSettings& settings_;
    const Fields& fields_;
    std::string& out_;
};

// ============================================================================
// Parsing
// ============================================================================

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The order of the parts of a date, from the first d, m or y of the short
// date format (quoted text skipped).
DateOrder OrderOf(std::string_view shortDateFormat)
{
    // Only the first d, m or y decides, so "yyyy/mm/dd" gives year-month-day, and a format with
    // none of them gives day-month-year.
    for (size_t i = 0; i < shortDateFormat.size();) {
        switch (Lower(shortDateFormat[i])) {
        case '\'':
        case '"': i = SkipQuoted(shortDateFormat, i); continue;
        case 'd': return DateOrder::DayMonthYear;
        case 'm': return DateOrder::MonthDayYear;
        case 'y': return DateOrder::YearMonthDay;
        default: ++i; continue;
        }
    }
    return DateOrder::DayMonthYear;
}

int CurrentYear()
{
    // Reads the clock on every call, so a parse near New Year can see either year.
    return static_cast<int>(CivilFromDay(LocalNow().day).year);
}

// The year a one- or two-digit year stands for: the one within the hundred
// years starting TwoDigitYearCenturyWindow years before the current year.
int ExpandTwoDigitYear(int shortYear)
{
    // first is the earliest year a short year may stand for. If first is 1974, a short year of 5
    // gives 1900 + 5 = 1905, which is below first, so it becomes 2005; a short year of 80 gives
    // 1980 and stays.
    const int first = CurrentYear() - TwoDigitYearCenturyWindow;
    int year = first - static_cast<int>(FloorMod(first, 100)) + shortYear;
    if (year < first)
        year += 100;
    return year;
}

enum class Meridiem { None, Am, Pm };

class TextScanner {
public:
    TextScanner(std::string_view text, const TFormatSettings& settings) : text_(text), settings_(settings) {}

    // Needed because a failed ScanDate leaves pos_ wherever it stopped.
    void Rewind() { pos_ = 0; }

    // True when only blanks are left.
    bool AtEnd()
    {
        // Blanks are consumed, so a later scan starts at the next non-blank.
        SkipBlanks();
        return pos_ == text_.size();
    }

    bool ScanDate(int64_t& day)
    {
        int numbers[3] = {};
        int digits[3] = {};
        // Two numbers are required and a third is optional; with only two there is no year, and
        // the current one is used.
        int count = 2;
        if (!ScanNumber(numbers[0], digits[0]) || !ScanSeparator(settings_.DateSeparator) ||
            !ScanNumber(numbers[1], digits[1]))
            return false;
        if (ScanSeparator(settings_.DateSeparator)) {
            if (!ScanNumber(numbers[2], digits[2]))
                return false;
            count = 3;
        }

        int year = 0;
        int month = 0;
        int dayOfMonth = 0;
        int yearDigits = 0;
        // The order is read from ShortDateFormat on each call, so it follows the settings passed
        // in.
        switch (OrderOf(settings_.ShortDateFormat)) {
        case DateOrder::DayMonthYear:
            dayOfMonth = numbers[0];
            month = numbers[1];
            year = numbers[2];
            yearDigits = digits[2];
            break;
        case DateOrder::MonthDayYear:
            month = numbers[0];
            dayOfMonth = numbers[1];
            year = numbers[2];
            yearDigits = digits[2];
            break;
        case DateOrder::YearMonthDay:
            // In year-first order a two-part date is read as month then day, since the year is the
            // part left out.
            if (count == 3) {
                year = numbers[0];
                yearDigits = digits[0];
                month = numbers[1];
                dayOfMonth = numbers[2];
            } else {
                month = numbers[0];
                dayOfMonth = numbers[1];
            }
            break;
        }
        if (count == 2)
            year = CurrentYear();
        else if (yearDigits <= 2)
            year = ExpandTwoDigitYear(year);
        // Ranges are checked only after the order is applied, so "31/12/2024" is invalid under
        // month-day-year.
        if (!ValidDate(year, month, dayOfMonth))
            return false;
        day = DayFromCivil(year, month, dayOfMonth);
        return true;
    }

    bool ScanTime(int32_t& ms)
    {
        // The meridiem may come before the time ("PM 3:15") or after it ("3:15 PM"). A second one
        // is looked for only when none came first.
        Meridiem meridiem = ScanMeridiem();
        int hour = 0;
        int minute = 0;
        int second = 0;
        int milliSecond = 0;
        int digits = 0;
        bool hasMinute = false;
        if (!ScanNumber(hour, digits))
            return false;
        if (ScanSeparator(settings_.TimeSeparator)) {
            if (!ScanNumber(minute, digits))
                return false;
            hasMinute = true;
            if (ScanSeparator(settings_.TimeSeparator)) {
                if (!ScanNumber(second, digits))
                    return false;
                // A fraction of a second is read only after seconds, and only when the decimal
                // separator follows the seconds directly, with no blank.
                if (pos_ < text_.size() && text_[pos_] == settings_.DecimalSeparator) {
                    ++pos_;
                    if (!ScanFraction(milliSecond))
                        return false;
                }
            }
        }
        if (meridiem == Meridiem::None)
            meridiem = ScanMeridiem();
        // A bare number counts as a time only with a meridiem: "3 PM" is 15:00, but "3" fails.
        if (!hasMinute && meridiem == Meridiem::None)
            return false;
        if (meridiem != Meridiem::None) {
            // With a meridiem, hours run 0..12: "12 AM" becomes 0, "12 PM" stays 12, and "13 PM"
            // fails.
            if (hour > 12)
                return false;
            if (meridiem == Meridiem::Pm && hour < 12)
                hour += 12;
            else if (meridiem == Meridiem::Am && hour == 12)
                hour = 0;
        }
        if (!ValidTime(hour, minute, second, milliSecond))
            return false;
        ms = MSecOfDay(hour, minute, second, milliSecond);
        return true;
    }

private:
    // Every byte up to and including space is blank, control characters included; bytes from 0x80
    // up are not, because of the unsigned cast.
    static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && IsBlank(text_[pos_]))
            ++pos_;
    }

    // Digits after blanks. More than nine digits is no date part.
    bool ScanNumber(int& value, int& digits)
    {
        SkipBlanks();
        const size_t start = pos_;
        int64_t number = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            // A tenth digit fails before it is added, so a number never exceeds 999999999 and
            // always fits in int.
            if (pos_ - start == 9)
                return false;
            number = number * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        digits = static_cast<int>(pos_ - start);
        value = static_cast<int>(number);
        return digits > 0;
    }

    // One to three digits of a second, read as a fraction: ".5" is 500 ms.
    bool ScanFraction(int& milliSecond)
    {
        int value = 0;
        int digits = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            // A fourth digit fails the whole time instead of being dropped, so ".1234" is
            // rejected.
            if (digits == 3)
                return false;
            value = value * 10 + (text_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        if (digits == 0)
            return false;
        // The value is scaled to three digits: ".5" gives 500 and ".05" gives 50.
        for (int d = digits; d < 3; ++d)
            value *= 10;
        milliSecond = value;
        return true;
    }

    // The separator after optional blanks. A blank separator is any run of blanks.
    bool ScanSeparator(char separator)
    {
        // A blank separator needs a blank right at the current position and then takes the whole
        // run. Any other separator may have blanks before it.
        if (IsBlank(separator)) {
            if (pos_ >= text_.size() || !IsBlank(text_[pos_]))
                return false;
            SkipBlanks();
            return true;
        }
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == separator) {
            ++pos_;
            return true;
        }
        return false;
    }

    Meridiem ScanMeridiem()
    {
        SkipBlanks();
        // The settings' strings are tried before the English fallbacks; even positions mean AM and
        // odd ones PM. Matching is by prefix, so text left after a match still has to pass the
        // caller's AtEnd check.
        const std::string_view candidates[4] = {settings_.TimeAMString, settings_.TimePMString, "AM", "PM"};
        for (int i = 0; i < 4; ++i) {
            if (StartsWithNoCase(text_, pos_, candidates[i])) {
                pos_ += candidates[i].size();
                return i % 2 == 0 ? Meridiem::Am : Meridiem::Pm;
            }
        }
        return Meridiem::None;
    }

    std::string_view text_;
    const TFormatSettings& settings_;
    size_t pos_ = 0;
};

bool ParseDate(std::string_view text, const TFormatSettings& settings, TDateTime& result)
{
    TextScanner scanner(text, settings);
    int64_t day = 0;
    // Text after the date, including a time, makes a date-only parse fail.
    if (!scanner.ScanDate(day) || !scanner.AtEnd())
        return false;
    // This is a day number with time zero, so the result is a whole number.
    result = Join(day, 0);
    return true;
}

bool ParseTime(std::string_view text, const TFormatSettings& settings, TDateTime& result)
{
    TextScanner scanner(text, settings);
    int32_t ms = 0;
    if (!scanner.ScanTime(ms) || !scanner.AtEnd())
        return false;
    // Day 0 plus a fraction: 12:00 gives 0.5.
    result = Join(0, ms);
    return true;
}

bool ParseDateTime(std::string_view text, const TFormatSettings& settings, TDateTime& result)
{
    TextScanner scanner(text, settings);
    int64_t day = 0;
    int32_t ms = 0;
    // A date may be followed by a time. If no date can be read at the start, the text is tried
    // again as a time alone, which then falls on 1899-12-30.
    if (scanner.ScanDate(day)) {
        if (!scanner.AtEnd() && (!scanner.ScanTime(ms) || !scanner.AtEnd()))
            return false;
        result = Join(day, ms);
        return true;
    }
    scanner.Rewind();
    if (!scanner.ScanTime(ms) || !scanner.AtEnd())
        return false;
    result = Join(0, ms);
    return true;
}

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

}  // namespace

// ============================================================================
// Encoding and decoding
// ============================================================================

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (!ValidDate(year, month, day))
        return false;
    result = Join(DayFromCivil(year, month, day), 0);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& result)
{
    if (!ValidTime(hour, minute, second, milliSecond))
        return false;
    result = Join(0, MSecOfDay(hour, minute, second, milliSecond));
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond,
                       TDateTime& result)
{
    if (!ValidDate(year, month, day) || !ValidTime(hour, minute, second, milliSecond))
        return false;
    result = Join(DayFromCivil(year, month, day), MSecOfDay(hour, minute, second, milliSecond));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        RaiseDateEncode();
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int milliSecond)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, milliSecond, result))
        RaiseTimeEncode();
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond)
{
    // The date is checked first, so when both the date and the time are bad, the date message is
    // raised.
    if (!ValidDate(year, month, day))
        RaiseDateEncode();
    if (!ValidTime(hour, minute, second, milliSecond))
        RaiseTimeEncode();
    return Join(DayFromCivil(year, month, day), MSecOfDay(hour, minute, second, milliSecond));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    // An invalid value gives 0 for all three, with no exception.
    const Fields f = FieldsOrZero(value);
    year = f.year;
    month = f.month;
    day = f.day;
}

void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day)
{
    const Fields f = FieldsOrZero(value);
    // The fields of a valid value are non-negative and below 10000, so narrowing keeps them; for
    // an invalid value they are zero.
    year = static_cast<uint16_t>(f.year);
    month = static_cast<uint16_t>(f.month);
    day = static_cast<uint16_t>(f.day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& milliSecond)
{
    const Fields f = FieldsOrZero(value);
    hour = f.hour;
    minute = f.minute;
    second = f.second;
    milliSecond = f.milliSecond;
}

void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& milliSecond)
{
    const Fields f = FieldsOrZero(value);
    hour = static_cast<uint16_t>(f.hour);
    minute = static_cast<uint16_t>(f.minute);
    second = static_cast<uint16_t>(f.second);
    milliSecond = static_cast<uint16_t>(f.milliSecond);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& milliSecond)
{
    const Fields f = FieldsOrZero(value);
    year = f.year;
    month = f.month;
    day = f.day;
    hour = f.hour;
    minute = f.minute;
    second = f.second;
    milliSecond = f.milliSecond;
}

void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour, uint16_t& minute,
                    uint16_t& second, uint16_t& milliSecond)
{
    const Fields f = FieldsOrZero(value);
    year = static_cast<uint16_t>(f.year);
    month = static_cast<uint16_t>(f.month);
    day = static_cast<uint16_t>(f.day);
    hour = static_cast<uint16_t>(f.hour);
    minute = static_cast<uint16_t>(f.minute);
    second = static_cast<uint16_t>(f.second);
    milliSecond = static_cast<uint16_t>(f.milliSecond);
}

// ============================================================================
// Calendar facts
// ============================================================================

bool IsLeapYear(int year)
{
    return Leap(year);
}

int DaysInAMonth(int year, int month)
{
    return MonthLength(year, month);
}

int DaysInMonth(int year, int month)
{
    return MonthLength(year, month);
}

int DaysInMonth(TDateTime value)
{
    // An invalid value leaves month 0, for which MonthLength gives 0.
    const Fields f = FieldsOrZero(value);
    return MonthLength(f.year, f.month);
}

int DayOfWeek(TDateTime value)
{
    DayTime dt{};
    // 1 = Sunday .. 7 = Saturday, and 0 for an invalid value; 1899-12-30 gives 7.
    return Split(value, dt) ? WeekdayOf(dt.day) + 1 : 0;
}

int DayOfTheWeek(TDateTime value)
{
    DayTime dt{};
    if (!Split(value, dt))
        return 0;
    const int weekday = WeekdayOf(dt.day);
    // Monday-first numbering, Monday 1 .. Sunday 7, so 1899-12-30 gives 6.
    return weekday == 0 ? 7 : weekday;
}

// ============================================================================
// The clock
// ============================================================================

TDateTime Now()
{
    const DayTime now = LocalNow();
    return Join(now.day, now.ms);
}

TDateTime Date()
{
    // A whole number, the local day at midnight; Time below is the fraction on day 0.
    return Join(LocalNow().day, 0);
}

TDateTime Time()
{
    return Join(0, LocalNow().ms);
}

TDateTime UnixToDateTime(int64_t seconds)
{
    // Floor division puts negative counts on the day before, so -1 gives 1969-12-31 23:59:59. The
    // result is not checked against the calendar range.
    return Join(FloorDiv(seconds, SecsPerDay) + UnixDateDelta, FloorMod(seconds, SecsPerDay) * 1000);
}

int64_t DateTimeToUnix(TDateTime value)
{
    const DayTime dt = SplitOrRaise(value);
    // The milliseconds are dropped, not rounded, so 23:59:59.999 gives the same count as 23:59:59.
    return (dt.day - UnixDateDelta) * SecsPerDay + dt.ms / 1000;
}

TDateTime DateTimeFromLocalTm(const std::tm& fields)
{
    const int64_t year = static_cast<int64_t>(fields.tm_year) + 1900;
    const int64_t month = static_cast<int64_t>(fields.tm_mon) + 1;
    // Out-of-range fields raise instead of rolling over into the next month or day. tm_wday,
    // tm_yday and tm_isdst are not read.
    if (!ValidDate(year, month, fields.tm_mday))
        RaiseDateEncode();
    // A leap second (tm_sec 60) is read as :59, as LocalNow does.
    const int second = std::min(fields.tm_sec, 59);
    if (!ValidTime(fields.tm_hour, fields.tm_min, second, 0))
        RaiseTimeEncode();
    return Join(DayFromCivil(year, static_cast<int>(month), fields.tm_mday),
                MSecOfDay(fields.tm_hour, fields.tm_min, second, 0));
}

std::tm LocalTmFromDateTime(TDateTime value)
{
    const DayTime dt = SplitOrRaise(value);
    const Fields f = FieldsOf(dt);
    std::tm result{};
    result.tm_year = f.year - 1900;
    result.tm_mon = f.month - 1;
    result.tm_mday = f.day;
    result.tm_hour = f.hour;
    result.tm_min = f.minute;
    result.tm_sec = f.second;
    result.tm_wday = f.weekday;
    // tm_yday counts days since January 1 of the same year, starting from 0.
    result.tm_yday = static_cast<int>(dt.day - DayFromCivil(f.year, 1, 1));
    // -1 tells mktime that it is unknown whether daylight saving applies. Milliseconds have no
    // field and are lost.
    result.tm_isdst = -1;
    return result;
}

// ============================================================================
// Arithmetic
// ============================================================================

TDateTime IncDay(TDateTime value, int64_t days)
{
    // Adding on the straight time line keeps steps across 1899-12-30 correct. The result is not
    // range-checked, so a value past the calendar raises only when it is split later.
    return FromLinear(ToLinear(value) + static_cast<double>(days));
}

TDateTime IncWeek(TDateTime value, int64_t weeks)
{
    return FromLinear(ToLinear(value) + static_cast<double>(weeks) * 7.0);
}

TDateTime IncHour(TDateTime value, int64_t hours)
{
    // Worked case: IncHour(-1.25, -12) turns -1.25 into linear -0.75, subtracts 0.5 to reach
    // -1.25, and returns -2.75, which is 18:00 on day -2. Adding -0.5 to the TDateTime itself
    // would give -1.75, which is 18:00 on day -1.
    return FromLinear(ToLinear(value) + static_cast<double>(hours) / HoursPerDay);
}

TDateTime IncMinute(TDateTime value, int64_t minutes)
{
    return FromLinear(ToLinear(value) + static_cast<double>(minutes) / MinsPerDay);
}

TDateTime IncSecond(TDateTime value, int64_t seconds)
{
    return FromLinear(ToLinear(value) + static_cast<double>(seconds) / SecsPerDay);
}

TDateTime IncMilliSecond(TDateTime value, int64_t milliSeconds)
{
    return FromLinear(ToLinear(value) + static_cast<double>(milliSeconds) / MSecsPerDay);
}

TDateTime IncMonth(TDateTime value, int64_t months)
{
    const DayTime dt = SplitOrRaise(value);
    // Any step longer than the whole calendar lands outside it; checking first
    // keeps the month count from overflowing.
    constexpr int64_t calendarMonths = 9999 * 12;
    if (months > calendarMonths || months < -calendarMonths)
        RaiseDateEncode();
    const Civil civil = CivilFromDay(dt.day);
    // Months are counted from year 0: 2024-01-31 plus one month is index 24289, which is year
    // 2024, month 2.
    const int64_t monthIndex = civil.year * 12 + (civil.month - 1) + months;
    const int64_t year = FloorDiv(monthIndex, 12);
    const int month = static_cast<int>(FloorMod(monthIndex, 12)) + 1;
    if (year < 1 || year > 9999)
        RaiseDateEncode();
    // The day is clamped to the target month's length, so that 31 January becomes 29 February
    // 2024. The time of day is kept.
    const int day = std::min(civil.day, MonthLength(year, month));
    return Join(DayFromCivil(year, month, day), dt.ms);
}

TDateTime IncYear(TDateTime value, int64_t years)
{
    // SplitOrRaise runs first so that an invalid value raises its own message and not the encode
    // one. Within this bound, years * 12 cannot overflow.
    if (years > 9999 || years < -9999) {
        SplitOrRaise(value);
        RaiseDateEncode();
    }
    return IncMonth(value, years * 12);
}

TDateTime DateOf(TDateTime value)
{
    return Join(SplitOrRaise(value).day, 0);
}

TDateTime TimeOf(TDateTime value)
{
    // The fraction on day 0, so the same time on any date gives the same value.
    return Join(0, SplitOrRaise(value).ms);
}

TDateTime StartOfTheDay(TDateTime value)
{
    return Join(SplitOrRaise(value).day, 0);
}

TDateTime EndOfTheDay(TDateTime value)
{
    // Ends one millisecond before the next midnight.
    return Join(SplitOrRaise(value).day, LastMSec);
}

TDateTime StartOfTheWeek(TDateTime value)
{
    // 0001-01-01 was a Monday, so the start of a week is never before the range.
    const int64_t day = SplitOrRaise(value).day;
    // Weeks start on Monday: a Sunday (weekday 0) steps back 6 days, and day 0, a Saturday, steps
    // back 5 to Monday 1899-12-25.
    return Join(day - FloorMod(WeekdayOf(day) - 1, 7), 0);
}

TDateTime EndOfTheWeek(TDateTime value)
{
    // The week of 9999-12-31 (a Friday) ends after the range; the value is
    // returned as it is and is invalid for the calendar functions.
    const int64_t day = SplitOrRaise(value).day;
    return Join(day - FloorMod(WeekdayOf(day) - 1, 7) + 6, LastMSec);
}

TDateTime StartOfTheMonth(TDateTime value)
{
    const Civil civil = CivilFromDay(SplitOrRaise(value).day);
    return Join(DayFromCivil(civil.year, civil.month, 1), 0);
}

TDateTime EndOfTheMonth(TDateTime value)
{
    const Civil civil = CivilFromDay(SplitOrRaise(value).day);
    // The last day comes from MonthLength, so February follows the leap rule.
    return Join(DayFromCivil(civil.year, civil.month, MonthLength(civil.year, civil.month)), LastMSec);
}

TDateTime StartOfTheYear(TDateTime value)
{
    const Civil civil = CivilFromDay(SplitOrRaise(value).day);
    return Join(DayFromCivil(civil.year, 1, 1), 0);
}

TDateTime EndOfTheYear(TDateTime value)
{
    const Civil civil = CivilFromDay(SplitOrRaise(value).day);
    return Join(DayFromCivil(civil.year, 12, 31), LastMSec);
}

int DaysBetween(TDateTime now, TDateTime then)
{
    // Whole milliseconds keep a day that is "almost" a day (0.99999999997 in
    // floating point) from counting as none.
    const DayTime a = SplitOrRaise(now);
    const DayTime b = SplitOrRaise(then);
    // span is in whole milliseconds and is divided with truncation, so from 0.5 to 2.0 is 1.5 days
    // and counts as 1.
    const int64_t span = std::abs((a.day - b.day) * MSecs + (a.ms - b.ms));
    return static_cast<int>(span / MSecs);
}

bool SameDate(TDateTime a, TDateTime b)
{
    DayTime x{};
    DayTime y{};
    // An invalid value on either side makes the answer false instead of raising.
    return Split(a, x) && Split(b, y) && x.day == y.day;
}

// ============================================================================
// Text
// ============================================================================

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings)
{
    // An invalid value raises before any output is written.
    const Fields fields = FieldsOf(SplitOrRaise(value));
    std::string out;
    out.reserve(format.size() + 16);
    Formatter formatter(settings, fields, out);
    // An empty format writes the same as "c": short date, a blank, then long time, with the
    // settings formats at depth 1.
    if (format.empty())
        formatter.WriteShortDateLongTime(1);
    else
        formatter.Write(format, 0);
    return out;
}

std::string FormatDateTime(std::string_view format, TDateTime value)
{
    return FormatDateTime(format, value, FormatSettings());
}

void DateTimeToString(std::string& result, std::string_view format, TDateTime value, const TFormatSettings& settings)
{
    result = FormatDateTime(format, value, settings);
}

void DateTimeToString(std::string& result, std::string_view format, TDateTime value)
{
    result = FormatDateTime(format, value, FormatSettings());
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings)
{
    const Fields fields = FieldsOf(SplitOrRaise(value));
    std::string out;
    // Depth 1 because ShortDateFormat is itself a settings format, so the same nesting limit
    // applies as for "ddddd".
    Formatter(settings, fields, out).Write(settings.ShortDateFormat, 1);
    return out;
}

std::string DateToStr(TDateTime value)
{
    return DateToStr(value, FormatSettings());
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    const Fields fields = FieldsOf(SplitOrRaise(value));
    std::string out;
    Formatter(settings, fields, out).Write(settings.LongTimeFormat, 1);
    return out;
}

std::string TimeToStr(TDateTime value)
{
    return TimeToStr(value, FormatSettings());
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    const Fields fields = FieldsOf(SplitOrRaise(value));
    std::string out;
    Formatter(settings, fields, out).WriteShortDateLongTime(1);
    return out;
}

std::string DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, FormatSettings());
}

bool TryStrToDate(std::string_view text, TDateTime& result, const TFormatSettings& settings)
{
    return ParseDate(text, settings, result);
}

bool TryStrToDate(std::string_view text, TDateTime& result)
{
    return ParseDate(text, FormatSettings(), result);
}

bool TryStrToTime(std::string_view text, TDateTime& result, const TFormatSettings& settings)
{
    return ParseTime(text, settings, result);
}

bool TryStrToTime(std::string_view text, TDateTime& result)
{
    return ParseTime(text, FormatSettings(), result);
}

bool TryStrToDateTime(std::string_view text, TDateTime& result, const TFormatSettings& settings)
{
    return ParseDateTime(text, settings, result);
}

bool TryStrToDateTime(std::string_view text, TDateTime& result)
{
    return ParseDateTime(text, FormatSettings(), result);
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings)
{
    TDateTime result = 0;
    if (!ParseDate(text, settings, result))
        throw EConvertError(Quoted(text) + " is not a valid date");
    return result;
}

TDateTime StrToDate(std::string_view text)
{
    return StrToDate(text, FormatSettings());
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& settings)
{
    TDateTime result = 0;
    if (!ParseTime(text, settings, result))
        throw EConvertError(Quoted(text) + " is not a valid time");
    return result;
}

TDateTime StrToTime(std::string_view text)
{
    return StrToTime(text, FormatSettings());
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings)
{
    TDateTime result = 0;
    if (!ParseDateTime(text, settings, result))
        throw EConvertError(Quoted(text) + " is not a valid date and time");
    return result;
}

TDateTime StrToDateTime(std::string_view text)
{
    return StrToDateTime(text, FormatSettings());
}

// ============================================================================
// Time stamps
// ============================================================================

TTimeStamp DateTimeToTimeStamp(TDateTime value)
{
    const DayTime dt = SplitOrRaise(value);
    // TTimeStamp lists the time first; Date is the day number shifted by DateDelta.
    return {dt.ms, static_cast<int32_t>(dt.day + DateDelta)};
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp)
{
    // An accepted stamp has Time within one day and Date from 1 through the stamp of 9999-12-31.
    // The message shows the two numbers as "Date.Time".
    if (stamp.Time < 0 || stamp.Time >= MSecsPerDay || stamp.Date < 1 || stamp.Date > MaxDay + DateDelta) {
        throw EConvertError("'" + std::to_string(stamp.Date) + "." + std::to_string(stamp.Time) +
                            "' is not a valid timestamp");
    }
    return Join(static_cast<int64_t>(stamp.Date) - DateDelta, stamp.Time);
}

double TimeStampToMSecs(const TTimeStamp& stamp)
{
    // Nothing is validated here, so any stamp gives a number.
    return static_cast<double>(stamp.Date) * MSecsPerDay + stamp.Time;
}

TTimeStamp MSecsToTimeStamp(double milliSeconds)
{
    // NaN gives the stamp {0, 0}, which TimeStampToDateTime rejects because its Date is below 1.
    if (std::isnan(milliSeconds))
        return {0, 0};
    // Clamp far enough out that every day number past it saturates below.
    constexpr double limit = 4.0e18;
    // The clamp keeps the conversion to int64_t defined, since 4e18 is below INT64_MAX; nearbyint
    // rounds halves to even.
    const double rounded = std::nearbyint(std::clamp(milliSeconds, -limit, limit));
    const auto total = static_cast<int64_t>(rounded);
    // Out-of-range days are clamped into int32_t. The time stays the floor remainder, so -1 ms
    // gives day -1 and time 86399999.
    const int64_t day = std::clamp<int64_t>(FloorDiv(total, MSecs), INT32_MIN, INT32_MAX);
    return {static_cast<int32_t>(FloorMod(total, MSecs)), static_cast<int32_t>(day)};
}

double DateTimeToMSecs(TDateTime value)
{
    const DayTime dt = SplitOrRaise(value);
    // Whole shifted days times MSecsPerDay, plus the milliseconds of the day, on the same scale
    // MSecsToDateTime reads.
    return static_cast<double>(dt.day + DateDelta) * MSecsPerDay + dt.ms;
}

TDateTime MSecsToDateTime(double milliSeconds)
{
    // Every count from the first valid day through the last is a valid time
    // stamp; anything else takes the long way for its error.
    constexpr double first = static_cast<double>(MSecs);
    // end is the first millisecond after 9999-12-31 on the time-stamp scale, and first is the
    // start of stamp day 1.
    constexpr double end = static_cast<double>((MaxDay + DateDelta + 1) * MSecs);
    const double rounded = std::nearbyint(milliSeconds);
    // NaN fails this test too and goes the long way, where it ends in the timestamp error.
    if (!(rounded >= first && rounded < end))
        return TimeStampToDateTime(MSecsToTimeStamp(milliSeconds));
    const auto total = static_cast<int64_t>(rounded);
    // total is positive here, so plain division and remainder match the floor versions.
    return Join(total / MSecs - DateDelta, total % MSecs);
}

// ============================================================================
// DOS file dates
// ============================================================================

int32_t DateTimeToFileDate(TDateTime value)
{
    DayTime dt{};
    if (!Split(value, dt))
        return 0;
    const Fields f = FieldsOf(dt);
    // The year field has seven bits, covering 1980 to 2107; any year outside that, and any invalid
    // value, gives 0.
    if (f.year < 1980 || f.year > 2107)
        return 0;
    // From high bit to low: year since 1980 in bits 25-31, month in 21-24, day in 16-20, hour in
    // 11-15, minute in 5-10, and halved seconds in 0-4, so odd seconds round down. 1980-01-01
    // 00:00:00 packs to 0x00210000.
    const uint32_t packed = static_cast<uint32_t>(f.year - 1980) << 25 | static_cast<uint32_t>(f.month) << 21 |
                            static_cast<uint32_t>(f.day) << 16 | static_cast<uint32_t>(f.hour) << 11 |
                            static_cast<uint32_t>(f.minute) << 5 | static_cast<uint32_t>(f.second / 2);
    // Years from 2044 set bit 31; the conversion keeps the bits, so they come
    // out negative, as the 32-bit platform stored them.
    return static_cast<int32_t>(packed);
}

TDateTime FileDateToDateTime(int32_t fileDate)
{
    const auto packed = static_cast<uint32_t>(fileDate);
    // Shifting the unsigned bits gives years 1980..2107 for negative stored values too.
    const int year = static_cast<int>(packed >> 25) + 1980;
    const int month = static_cast<int>(packed >> 21 & 0x0F);
    const int day = static_cast<int>(packed >> 16 & 0x1F);
    const int hour = static_cast<int>(packed >> 11 & 0x1F);
    const int minute = static_cast<int>(packed >> 5 & 0x3F);
    // Five bits of halved seconds give 0..62.
    const int second = static_cast<int>(packed & 0x1F) * 2;
    // Field values that a valid DateTimeToFileDate never produces, such as the month 0 of a stored
    // 0, raise through EncodeDateTime.
    return EncodeDateTime(year, month, day, hour, minute, second, 0);
}
