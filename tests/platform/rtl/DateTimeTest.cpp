/*
 * TDateTime is a double counting days from day zero, 1899-12-30, with the fraction as the time of
 * day; below zero the whole part truncates toward zero to give the day and the size of the
 * fraction gives the time, so -1.25 is 06:00 on the day before day zero. Tests check encoding and
 * decoding from 0001-01-01 to 9999-12-31, rounding to the millisecond, calendar facts, arithmetic,
 * formatting and parsing under the global or a passed TFormatSettings, clock functions fed by
 * ManualClock in a zone set by ScopedTimeZone, and conversions to Unix seconds, std::tm, time
 * stamps and packed file dates. Parts and ConvertErrorOf turn results and EConvertError messages
 * into strings.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

// The decoded value as "yyyy-mm-dd hh:nn:ss.zzz", so a failing check shows
// the whole moment at once.
std::string Parts(TDateTime value)
{
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
    DecodeDateTime(value, y, m, d, h, n, s, z);
    char text[48];
    // %04d keeps year 1 as "0001" and the zero year of an invalid value as "0000".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, z);
    return text;
}

// Returns the message of an EConvertError thrown by function, or a text no expected message
// matches when nothing is thrown; other exceptions pass up to the test framework, which fails the
// test.
template <typename Function>
std::string ConvertErrorOf(Function&& function)
{
    try {
        function();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return "(no EConvertError)";
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

}  // namespace

// --- Encoding and decoding ---------------------------------------------------------

TEST(DateTime, EncodesAndDecodesAcrossTheWholeRange)
{
    struct Case {
        const char* name;
        int y, m, d, h, n, s, ms;
        double value;
    };
    const Case cases[] = {
        {"first day of the range", 1, 1, 1, 0, 0, 0, 0, -693593.0},
        {"second day at 18:00", 1, 1, 2, 18, 0, 0, 0, -693592.75},
        {"leap day of year 4", 4, 2, 29, 0, 0, 0, 0, -692439.0},
        {"leap day of 1600", 1600, 2, 29, 0, 0, 0, 0, -109512.0},
        {"day before day zero, noon", 1899, 12, 29, 12, 0, 0, 0, -1.5},
        {"day before day zero, 06:00", 1899, 12, 29, 6, 0, 0, 0, -1.25},
        {"day zero", 1899, 12, 30, 0, 0, 0, 0, 0.0},
        {"day zero, noon", 1899, 12, 30, 12, 0, 0, 0, 0.5},
        {"1900 is no leap year", 1900, 3, 1, 0, 0, 0, 0, 61.0},
        {"leap day of 2000", 2000, 2, 29, 0, 0, 0, 0, 36585.0},
        {"Unix epoch", 1970, 1, 1, 0, 0, 0, 0, 25569.0},
        {"probe time", 2011, 3, 15, 10, 20, 30, 0, 40617.0 + 37230.0 / 86400.0},
        {"leap day of 2400", 2400, 2, 29, 6, 0, 0, 0, 182682.25},
        {"last moment of the range", 9999, 12, 31, 23, 59, 59, 999, MaxDateTime},
    };
    // Each row must encode to its value within 1e-9 day, about 86 microseconds, and decode from
    // the exact value to the same parts. Below zero the sign rule applies: -693592.75 is day
    // -693592, the second day of the range, at 0.75 of a day, 18:00.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDateTime value = EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.ms);
        EXPECT_NEAR(value, c.value, 1e-9);

        int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
        DecodeDateTime(c.value, y, m, d, h, n, s, ms);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(ms, c.ms);

        // The unsigned 16-bit overloads are checked too, for year, day, hour and millisecond.
        uint16_t wy = 0, wm = 0, wd = 0, wh = 0, wn = 0, ws = 0, wms = 0;
        DecodeDate(c.value, wy, wm, wd);
        DecodeTime(c.value, wh, wn, ws, wms);
        EXPECT_EQ(wy, c.y);
        EXPECT_EQ(wd, c.d);
        EXPECT_EQ(wh, c.h);
        EXPECT_EQ(wms, c.ms);
    }
    EXPECT_EQ(MinDateTime, EncodeDate(1, 1, 1));
    // Date and time encodings add: day 0 plus half a day is 0.5, noon of day zero.
    EXPECT_EQ(EncodeDate(1899, 12, 30) + EncodeTime(12, 0, 0, 0), 0.5);
}

TEST(DateTime, EveryDayOfSeveralCenturiesRoundTrips)
{
    // Walks day by day over 1599..2401, through the century leap rules, and
    // checks that the calendar advances by exactly one day each time.
    int py = 1599, pm = 1, pd = 1;
    const TDateTime first = EncodeDate(1599, 1, 1);
    // Each step must land exactly one calendar day later: within the month, on the 1st after the
    // previous month's last day, or on 1 January after 31 December; a missed or doubled day
    // anywhere in the walk fails, and encoding the decoded date must give back the same number.
    for (double day = first + 1; day <= EncodeDate(2401, 12, 31); day += 1) {
        int y = 0, m = 0, d = 0;
        DecodeDate(day, y, m, d);
        const bool nextDay = y == py && m == pm && d == pd + 1;
        const bool nextMonth = y == py && m == pm + 1 && d == 1 && pd == DaysInMonth(py, pm);
        const bool nextYear = y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31;
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << y << "-" << m << "-" << d;
        ASSERT_EQ(EncodeDate(y, m, d), day);
        py = y;
        pm = m;
        pd = d;
    }
}

TEST(DateTime, NegativeValuesAddTheirFractionToTheTruncatedDay)
{
    struct Case {
        const char* name;
        double value;
        const char* parts;
    };
    const Case cases[] = {
        {"-1.25 is 06:00 of the day before day zero", -1.25, "1899-12-29 06:00:00.000"},
        {"-1.75 is 18:00 of the same day", -1.75, "1899-12-29 18:00:00.000"},
        {"-0.5 is noon of day zero itself", -0.5, "1899-12-30 12:00:00.000"},
        {"-2 is two days before", -2.0, "1899-12-28 00:00:00.000"},
        {"second day of the range", -693592.75, "0001-01-02 18:00:00.000"},
    };
    // -1.25 and -1.75 share day -1 and differ only in time, 06:00 against 18:00, while -0.5
    // truncates to day 0 and reads as noon of day zero itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parts(c.value), c.parts);
    }
}

TEST(DateTime, DecodingRoundsToTheNearestMillisecond)
{
    // One millisecond as a fraction of a day.
    const double ms = 1.0 / MSecsPerDay;
    const TDateTime ten = EncodeDateTime(2011, 3, 15, 10, 0, 0, 0);
    struct Case {
        const char* name;
        double value;
        const char* parts;
    };
    const Case cases[] = {
        {"0.4 ms rounds down", ten + 0.4 * ms, "2011-03-15 10:00:00.000"},
        {"0.6 ms rounds up", ten + 0.6 * ms, "2011-03-15 10:00:00.001"},
        {"999.6 ms carries into the second", ten + 999.6 * ms, "2011-03-15 10:00:01.000"},
        {"last half millisecond carries into the next day", EncodeDate(2011, 3, 15) + 86399999.6 * ms,
         "2011-03-16 00:00:00.000"},
        {"carry from a negative day moves toward day zero", -1.0 - 86399999.6 * ms, "1899-12-30 00:00:00.000"},
        {"the last day of the range does not carry", 2958465.0 + 86399999.9 * ms, "9999-12-31 23:59:59.999"},
    };
    // Rounding to the nearest millisecond can carry through seconds into the next day: 86399999.6
    // ms rounds to 86400000, midnight of the next day. For the negative value the carry moves day
    // -1 to day 0. On the last day of the range a carry would leave the range, so the time stays
    // at 23:59:59.999.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parts(c.value), c.parts);
    }
    // The formatted text and the day functions agree with the decoded date.
    const TDateTime almostMidnight = EncodeDate(2011, 3, 15) + 86399999.6 * ms;
    // The text and the weekday use the carried date, 16 March, a Wednesday, which DayOfWeek
    // numbers 4 when counting Sunday as 1.
    EXPECT_EQ(DateTimeToStr(almostMidnight), "16/03/2011 00:00:00");
    EXPECT_EQ(DayOfWeek(almostMidnight), 4);
}

TEST(DateTime, DecodingAnInvalidValueGivesZeros)
{
    // -693594.0 is the day before the first day of the range and 2958466.0 the day after the last;
    // these, NaN and the infinities decode to zeros and weekday 0 instead of raising.
    const double values[] = {NaN, Inf, -Inf, 1e20, -1e20, -693594.0, 2958466.0};
    for (const double value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Parts(value), "0000-00-00 00:00:00.000");
        EXPECT_EQ(DayOfWeek(value), 0);
        EXPECT_EQ(DayOfTheWeek(value), 0);
    }
}

TEST(DateTime, InvalidPartsRaiseOnEncode)
{
    struct DateCase {
        const char* name;
        int y, m, d;
    };
    const DateCase dates[] = {
        {"year 0", 0, 1, 1},          {"year 10000", 10000, 1, 1},  {"month 0", 2011, 0, 1},
        {"month 13", 2011, 13, 1},    {"day 0", 2011, 1, 0},        {"31 April", 2011, 4, 31},
        {"29 Feb 1900", 1900, 2, 29}, {"30 Feb 2000", 2000, 2, 30}, {"negative day", 2011, 1, -1},
    };
    // Both the raising and the Try forms are checked; a false result must leave the output
    // variable at 42.0.
    for (const DateCase& c : dates) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertErrorOf([&] { (void)EncodeDate(c.y, c.m, c.d); }), "Invalid argument to date encode");
        EXPECT_EQ(ConvertErrorOf([&] { (void)EncodeDateTime(c.y, c.m, c.d, 0, 0, 0, 0); }),
                  "Invalid argument to date encode");
        TDateTime untouched = 42.0;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, untouched));
        EXPECT_FALSE(TryEncodeDateTime(c.y, c.m, c.d, 0, 0, 0, 0, untouched));
        EXPECT_EQ(untouched, 42.0);
    }

    struct TimeCase {
        const char* name;
        int h, n, s, ms;
    };
    const TimeCase times[] = {
        {"hour 24", 24, 0, 0, 0},       {"minute 60", 0, 60, 0, 0},
        {"second 60", 0, 0, 60, 0},     {"millisecond 1000", 0, 0, 0, 1000},
        {"negative hour", -1, 0, 0, 0}, {"negative millisecond", 0, 0, 0, -1},
    };
    // Each time is checked alone and inside EncodeDateTime, where a good date must not hide the
    // time error.
    for (const TimeCase& c : times) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertErrorOf([&] { (void)EncodeTime(c.h, c.n, c.s, c.ms); }), "Invalid argument to time encode");
        EXPECT_EQ(ConvertErrorOf([&] { (void)EncodeDateTime(2011, 3, 15, c.h, c.n, c.s, c.ms); }),
                  "Invalid argument to time encode");
        TDateTime untouched = 42.0;
        EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, untouched));
        EXPECT_EQ(untouched, 42.0);
    }
}

// --- Calendar facts -----------------------------------------------------------------

TEST(DateTime, KnowsLeapYearsAndMonthLengths)
{
    // Years divisible by 4 are leap years except centuries not divisible by 400: 2000 is one, 1900
    // and 2100 are not.
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2012));
    EXPECT_TRUE(IsLeapYear(4));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2011));
    EXPECT_FALSE(IsLeapYear(2100));

    struct Case {
        int y, m, days;
    };
    // Months outside 1..12 give 0 days instead of raising.
    const Case cases[] = {{2011, 1, 31}, {2011, 2, 28},  {2012, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
                          {2011, 4, 30}, {2011, 12, 31}, {2011, 0, 0},  {2011, 13, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m));
        EXPECT_EQ(DaysInMonth(c.y, c.m), c.days);
        EXPECT_EQ(DaysInAMonth(c.y, c.m), c.days);
    }
    // The TDateTime overload takes year and month from the value: February 2012 has 29 days.
    EXPECT_EQ(DaysInMonth(EncodeDate(2012, 2, 10)), 29);
}

TEST(DateTime, NumbersWeekdaysFromSundayAndFromMonday)
{
    struct Case {
        const char* name;
        TDateTime value;
        int fromSunday;
        int fromMonday;
    };
    // DayOfWeek counts 1..7 from Sunday and DayOfTheWeek 1..7 from Monday; -1.25 falls on the day
    // before day zero, so it gives Friday, not Saturday, and a late hour does not move the day.
    const Case cases[] = {
        {"day zero was a Saturday", 0.0, 7, 6},
        {"the day before it a Friday", -1.25, 6, 5},
        {"0001-01-01 was a Monday", MinDateTime, 2, 1},
        {"2011-03-15 was a Tuesday", EncodeDate(2011, 3, 15), 3, 2},
        {"2026-01-04 is a Sunday", EncodeDateTime(2026, 1, 4, 23, 0, 0, 0), 1, 7},
        {"9999-12-31 is a Friday", MaxDateTime, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DayOfWeek(c.value), c.fromSunday);
        EXPECT_EQ(DayOfTheWeek(c.value), c.fromMonday);
    }
}

// --- Arithmetic --------------------------------------------------------------------------

TEST(DateTime, IncMonthClipsTheDayToTheMonthEnd)
{
    struct Case {
        const char* name;
        int y, m, d;
        int64_t months;
        const char* parts;
    };
    // The time 10:20:30.400 must survive every move, and a day past the end of the target month
    // clips to its last day: 31 January plus 13 months is February 2012, a leap year, so the day
    // becomes 29.
    const Case cases[] = {
        {"31 March back one month", 2011, 3, 31, -1, "2011-02-28 10:20:30.400"},
        {"31 March back one month in a leap year", 2012, 3, 31, -1, "2012-02-29 10:20:30.400"},
        {"31 January on one month", 2011, 1, 31, 1, "2011-02-28 10:20:30.400"},
        {"31 January on thirteen months", 2011, 1, 31, 13, "2012-02-29 10:20:30.400"},
        {"31 May on one month", 2011, 5, 31, 1, "2011-06-30 10:20:30.400"},
        {"December into January", 2011, 12, 15, 1, "2012-01-15 10:20:30.400"},
        {"January back into December", 2011, 1, 15, -1, "2010-12-15 10:20:30.400"},
        {"back two years", 2011, 1, 15, -24, "2009-01-15 10:20:30.400"},
        {"no change", 2011, 8, 31, 0, "2011-08-31 10:20:30.400"},
        {"to the last month of the range", 9999, 11, 30, 1, "9999-12-30 10:20:30.400"},
        {"to the first month of the range", 1, 2, 28, -1, "0001-01-28 10:20:30.400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDateTime start = EncodeDateTime(c.y, c.m, c.d, 10, 20, 30, 400);
        EXPECT_EQ(Parts(IncMonth(start, c.months)), c.parts);
    }
    EXPECT_EQ(Parts(IncMonth(EncodeDate(2011, 3, 15))), "2011-04-15 00:00:00.000");
    // Before day zero the time of day is still kept.
    EXPECT_EQ(Parts(IncMonth(-1.25, -1)), "1899-11-29 06:00:00.000");
    EXPECT_EQ(Parts(IncMonth(-1.25, 1)), "1900-01-29 06:00:00.000");
    // IncYear clips 29 February to the 28th in a common year but keeps it when four years lead to
    // another leap year.
    EXPECT_EQ(Parts(IncYear(EncodeDate(2012, 2, 29))), "2013-02-28 00:00:00.000");
    EXPECT_EQ(Parts(IncYear(EncodeDate(2012, 2, 29), -4)), "2008-02-29 00:00:00.000");

    // A move outside years 1..9999 raises the date-encode error, and month or year counts as large
    // as INT64_MAX or INT64_MIN give the same error rather than wrapping into range.
    EXPECT_EQ(ConvertErrorOf([] { (void)IncMonth(EncodeDate(9999, 12, 1), 1); }), "Invalid argument to date encode");
    EXPECT_EQ(ConvertErrorOf([] { (void)IncMonth(EncodeDate(1, 1, 1), -1); }), "Invalid argument to date encode");
    EXPECT_EQ(ConvertErrorOf([] { (void)IncMonth(EncodeDate(2011, 1, 1), INT64_MAX); }),
              "Invalid argument to date encode");
    EXPECT_EQ(ConvertErrorOf([] { (void)IncYear(EncodeDate(2011, 1, 1), INT64_MIN); }),
              "Invalid argument to date encode");
    // An invalid start value raises a different message, which quotes the value.
    EXPECT_EQ(ConvertErrorOf([] { (void)IncMonth(NaN); }), "'nan' is not a valid date and time");
}

TEST(DateTime, IncrementsMoveAlongTheTimeLine)
{
    const TDateTime probe = EncodeDateTime(2011, 3, 15, 10, 20, 30, 0);
    struct Case {
        const char* name;
        TDateTime value;
        const char* parts;
    };
    // Near day zero plain addition would decode wrongly: 0.25 - 1 is -0.75, which reads as 18:00
    // of day zero, so IncDay must give -1.25, 06:00 of the day before; the hour, minute,
    // millisecond and week steps cross zero the same way.
    const Case cases[] = {
        {"a day", IncDay(probe), "2011-03-16 10:20:30.000"},
        {"back 40 days", IncDay(probe, -40), "2011-02-03 10:20:30.000"},
        {"a week", IncWeek(probe), "2011-03-22 10:20:30.000"},
        {"back two weeks", IncWeek(probe, -2), "2011-03-01 10:20:30.000"},
        {"14 hours into the next day", IncHour(probe, 14), "2011-03-16 00:20:30.000"},
        {"90 minutes", IncMinute(probe, 90), "2011-03-15 11:50:30.000"},
        {"1440 minutes is a day", IncMinute(probe, 1440), "2011-03-16 10:20:30.000"},
        {"back 31 seconds", IncSecond(probe, -31), "2011-03-15 10:19:59.000"},
        {"one millisecond", IncMilliSecond(probe), "2011-03-15 10:20:30.001"},
        {"back one millisecond", IncMilliSecond(probe, -1), "2011-03-15 10:20:29.999"},
        // Across day zero, where the sign rule changes how the value reads.
        {"a day back from day zero 06:00", IncDay(0.25, -1), "1899-12-29 06:00:00.000"},
        {"a day on from the day before", IncDay(-1.25, 1), "1899-12-30 06:00:00.000"},
        {"two hours back from 01:00 on day zero", IncHour(EncodeTime(1, 0, 0, 0), -2), "1899-12-29 23:00:00.000"},
        {"an hour on from 23:30 the day before", IncHour(-1.0 - 23.5 / 24, 1), "1899-12-30 00:30:00.000"},
        {"a millisecond before day zero", IncMilliSecond(0.0, -1), "1899-12-29 23:59:59.999"},
        {"a week back from day zero 12:00", IncWeek(0.5, -1), "1899-12-23 12:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parts(c.value), c.parts);
    }
    EXPECT_EQ(IncDay(0.25, -1), -1.25);
    EXPECT_EQ(IncDay(probe, 3), probe + 3);
    // Unlike IncMonth, IncDay passes NaN through instead of raising.
    EXPECT_TRUE(std::isnan(IncDay(NaN)));
}

TEST(DateTime, StartsAndEndsOfPeriods)
{
    // Wednesday.
    const TDateTime wednesday = EncodeDateTime(2011, 3, 16, 10, 20, 30, 400);
    // One millisecond after Monday midnight and the last millisecond of Sunday test both edges of
    // a week that starts on Monday.
    const TDateTime monday = EncodeDateTime(2011, 3, 14, 0, 0, 0, 1);
    const TDateTime sunday = EncodeDateTime(2011, 3, 20, 23, 59, 59, 999);
    struct Case {
        const char* name;
        TDateTime value;
        const char* parts;
    };
    // 2012-01-01 is a Sunday, so its week starts on Monday 26 December; MinDateTime is a Monday
    // and its own week start; day zero, a Saturday, belongs to the week from 25 December 1899.
    const Case cases[] = {
        {"start of day", StartOfTheDay(wednesday), "2011-03-16 00:00:00.000"},
        {"end of day", EndOfTheDay(wednesday), "2011-03-16 23:59:59.999"},
        {"date of", DateOf(wednesday), "2011-03-16 00:00:00.000"},
        {"time of", TimeOf(wednesday), "1899-12-30 10:20:30.400"},
        {"week start from Wednesday", StartOfTheWeek(wednesday), "2011-03-14 00:00:00.000"},
        {"week end from Wednesday", EndOfTheWeek(wednesday), "2011-03-20 23:59:59.999"},
        {"week start from Monday", StartOfTheWeek(monday), "2011-03-14 00:00:00.000"},
        {"week end from Monday", EndOfTheWeek(monday), "2011-03-20 23:59:59.999"},
        {"week start from Sunday", StartOfTheWeek(sunday), "2011-03-14 00:00:00.000"},
        {"week end from Sunday", EndOfTheWeek(sunday), "2011-03-20 23:59:59.999"},
        {"week across a year end", StartOfTheWeek(EncodeDate(2012, 1, 1)), "2011-12-26 00:00:00.000"},
        {"week of the first day", StartOfTheWeek(MinDateTime), "0001-01-01 00:00:00.000"},
        {"month start", StartOfTheMonth(wednesday), "2011-03-01 00:00:00.000"},
        {"month end", EndOfTheMonth(wednesday), "2011-03-31 23:59:59.999"},
        {"February end in a leap year", EndOfTheMonth(EncodeDate(2012, 2, 3)), "2012-02-29 23:59:59.999"},
        {"February end otherwise", EndOfTheMonth(EncodeDate(1900, 2, 3)), "1900-02-28 23:59:59.999"},
        {"year start", StartOfTheYear(wednesday), "2011-01-01 00:00:00.000"},
        {"year end", EndOfTheYear(wednesday), "2011-12-31 23:59:59.999"},
        {"end of the day before day zero", EndOfTheDay(-1.25), "1899-12-29 23:59:59.999"},
        {"start of the day before day zero", StartOfTheDay(-1.25), "1899-12-29 00:00:00.000"},
        {"week of day zero", StartOfTheWeek(0.5), "1899-12-25 00:00:00.000"},
        {"end of the last year", EndOfTheYear(EncodeDate(9999, 5, 5)), "9999-12-31 23:59:59.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parts(c.value), c.parts);
    }
    // The end of year 9999 is exactly MaxDateTime, not a value past it.
    EXPECT_EQ(EndOfTheYear(EncodeDate(9999, 5, 5)), MaxDateTime);
    // A value outside the range raises with its number in the text, here '1e+20'.
    EXPECT_EQ(ConvertErrorOf([] { (void)StartOfTheWeek(1e20); }), "'1e+20' is not a valid date and time");
}

TEST(DateTime, DaysBetweenCountsWholeDaysTruncated)
{
    struct Case {
        const char* name;
        TDateTime a;
        TDateTime b;
        int days;
    };
    // DaysBetween counts whole days of elapsed time, truncated, in either order: 10:00 to
    // 09:59:59.999 the next day is 0, while 10:00 to 10:00 is 1 even though the two doubles do not
    // differ by exactly 1. Across day zero, -1.25 (06:00 the day before) to 0.25 (06:00 of day
    // zero) is one day although the numbers differ by 1.5; 0.2 is 04:48 and falls short.
    const Case cases[] = {
        {"same moment", EncodeDate(2011, 3, 15), EncodeDate(2011, 3, 15), 0},
        {"one millisecond short of a day", EncodeDateTime(2011, 3, 15, 10, 0, 0, 0),
         EncodeDateTime(2011, 3, 16, 9, 59, 59, 999), 0},
        {"exactly a day although the doubles are not", EncodeDateTime(2011, 3, 15, 10, 0, 0, 0),
         EncodeDateTime(2011, 3, 16, 10, 0, 0, 0), 1},
        {"order does not matter", EncodeDateTime(2011, 3, 16, 10, 0, 0, 0), EncodeDateTime(2011, 3, 15, 10, 0, 0, 0),
         1},
        {"a leap year", EncodeDate(2012, 1, 1), EncodeDate(2013, 1, 1), 366},
        {"across day zero", -1.25, 0.25, 1},
        {"across day zero, short of a day", -1.25, 0.2, 0},
        {"the whole range", MinDateTime, MaxDateTime, 3652058},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DaysBetween(c.a, c.b), c.days);
    }
    EXPECT_TRUE(SameDate(EncodeDateTime(2011, 3, 15, 0, 0, 0, 0), EncodeDateTime(2011, 3, 15, 23, 59, 59, 999)));
    EXPECT_FALSE(SameDate(EncodeDate(2011, 3, 15), EncodeDate(2011, 3, 16)));
    // SameDate compares decoded days: -1.25 and -1.75 both fall on the day before day zero, -0.25
    // on day zero itself; NaN is never the same date as anything.
    EXPECT_TRUE(SameDate(-1.25, -1.75));
    EXPECT_FALSE(SameDate(-0.25, -1.25));
    EXPECT_FALSE(SameDate(NaN, NaN));
    EXPECT_THROW((void)DaysBetween(NaN, 0), EConvertError);
}

// --- Text ------------------------------------------------------------------------------------

TEST(DateTime, FormatsThePatternLanguage)
{
    const TDateTime morning = EncodeDateTime(2011, 3, 5, 8, 4, 9, 7);        // a Saturday
    const TDateTime evening = EncodeDateTime(2011, 3, 15, 22, 20, 30, 400);  // a Tuesday
    const TDateTime noon = EncodeDateTime(2011, 3, 15, 12, 0, 0, 0);
    const TDateTime midnight = EncodeDate(2011, 3, 15);
    struct Case {
        const char* name;
        const char* format;
        TDateTime value;
        const char* text;
    };
    // Tokens work in either letter case. An m directly after an hour token, even with literals
    // between, means minutes; a day token between makes it a month again, and three or more m are
    // always a month name. Any am/pm, a/p or ampm marker outside quotes switches hours to a
    // 12-hour clock, even before the hour, with 12 for noon and midnight; the marker copies the
    // pattern's letter case, except ampm, which takes the settings strings.
    const Case cases[] = {
        {"short date", "dd/mm/yyyy", morning, "05/03/2011"},
        {"long time", "hh:nn:ss", morning, "08:04:09"},
        {"date and time", "dd/mm/yyyy hh:nn:ss", morning, "05/03/2011 08:04:09"},
        {"two-digit year", "dd/mm/yy hh:nn:ss", morning, "05/03/11 08:04:09"},
        {"no padding", "d/m/y h:n:s.z", morning, "5/3/11 8:4:9.7"},
        {"padded milliseconds", "hh:nn:ss.zzz", morning, "08:04:09.007"},
        {"zz pads to three too", "zz", morning, "007"},
        {"names", "ddd dddd mmm mmmm", morning, "Sat Saturday Mar March"},
        {"more than four m is the long name", "mmmmm", morning, "March"},
        {"year in three and five letters", "yyy yyyyy", morning, "2011 2011"},
        {"settings short date", "ddddd", morning, "05/03/2011"},
        {"settings long date", "dddddd", morning, "05 March 2011"},
        {"c is short date and long time", "c", morning, "05/03/2011 08:04:09"},
        {"c keeps a midnight time", "c", midnight, "15/03/2011 00:00:00"},
        {"empty pattern is c", "", morning, "05/03/2011 08:04:09"},
        {"t and tt", "t|tt", evening, "22:20|22:20:30"},
        {"m after hh is minutes", "hh:mm", morning, "08:04"},
        {"m after h is minutes", "h mm", morning, "8 04"},
        {"literals keep the hour just before", "hh 'h' m", morning, "08 h 4"},
        {"m alone is the month", "mm", morning, "03"},
        {"a day token between makes m a month again", "hh dd mm", morning, "08 05 03"},
        {"mmm after h is still a month name", "h mmm", morning, "8 Mar"},
        {"am/pm in the morning", "h:nn am/pm", morning, "8:04 am"},
        {"AM/PM in the evening", "h:nn AM/PM", evening, "10:20 PM"},
        {"letter case of am/pm follows the pattern", "hh Am/Pm", evening, "10 Pm"},
        {"a/p", "hh a/p", evening, "10 p"},
        {"A/P", "hh A/P", morning, "08 A"},
        {"ampm uses the settings strings", "h ampm", evening, "10 PM"},
        {"noon on a 12-hour clock", "h am/pm", noon, "12 pm"},
        {"midnight on a 12-hour clock", "hh am/pm", midnight, "12 am"},
        {"am/pm before the hour", "am/pm h", evening, "pm 10"},
        {"no 12-hour clock without a marker", "h", evening, "22"},
        {"quoted literals", "'dd' dd \"mm\" mm", morning, "dd 05 mm 03"},
        {"quotes inside quotes", "\"it's\" d", morning, "it's 5"},
        {"unterminated quote runs to the end", "d 'yyyy", morning, "5 yyyy"},
        {"quoted am/pm does not make a 12-hour clock", "h 'am/pm'", evening, "22 am/pm"},
        {"other characters are literal", "[x-d-q-e-g]", morning, "[x-5-q-e-g]"},
        {"an a that starts no marker is literal", "a b", morning, "a b"},
        {"upper-case tokens", "DD/MM/YYYY HH:NN:SS", morning, "05/03/2011 08:04:09"},
        {"year 1 in four digits", "yyyy yy", MinDateTime, "0001 01"},
        {"before day zero", "dd/mm/yyyy hh:nn", -1.25, "29/12/1899 06:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDateTime(c.format, c.value), c.text);
        // result starts as "junk" so the check shows DateTimeToString replaces the string instead
        // of appending to it.
        std::string result = "junk";
        DateTimeToString(result, c.format, c.value);
        EXPECT_EQ(result, c.text);
    }
}

TEST(DateTime, FormattingFollowsTheSettings)
{
    const TDateTime value = EncodeDateTime(2011, 3, 5, 18, 4, 9, 0);
    {
        ScopedFormatSettings restore;
        FormatSettings().DateSeparator = '-';
        FormatSettings().TimeSeparator = '.';
        FormatSettings().TimePMString = "pm!";
        FormatSettings().LongTimeFormat = "h:nn:ss ampm";
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", value), "05-03-2011 18.04");
        // DateTimeToStr joins the short date and LongTimeFormat, with '/' and ':' written as the
        // settings' separators: 18:04:09 under "h:nn:ss ampm" becomes "6.04.09 pm!".
        EXPECT_EQ(DateTimeToStr(value), "05-03-2011 6.04.09 pm!");
        EXPECT_EQ(TimeToStr(value), "6.04.09 pm!");
    }
    // Outside the scope the default separators and the 24-hour time are back.
    EXPECT_EQ(DateTimeToStr(value), "05/03/2011 18:04:09");

    // An explicit settings object is used instead of the global one.
    TFormatSettings us;
    us.ShortDateFormat = "m/d/yyyy";
    EXPECT_EQ(DateToStr(value, us), "3/5/2011");
    // "c" expands with the short date of the passed settings, not the global one.
    EXPECT_EQ(FormatDateTime("c", value, us), "3/5/2011 18:04:09");

    // A settings format that names itself stops instead of recursing forever.
    ScopedFormatSettings restore;
    FormatSettings().ShortDateFormat = "c|ddddd";
    const std::string text = DateToStr(value);
    // The checks bound the length, not the text, which is enough to show the expansion ended.
    EXPECT_FALSE(text.empty());
    EXPECT_LT(text.size(), 200U);
}

TEST(DateTime, DefaultTextFormsAreFixed)
{
    struct Case {
        const char* name;
        TDateTime value;
        const char* dateTime;
        const char* date;
        const char* time;
    };
    // The default settings give dd/mm/yyyy and hh:nn:ss; milliseconds are cut, not rounded, so
    // 10:20:30.999 shows as 10:20:30, and midnight still prints its time.
    const Case cases[] = {
        {"probe", EncodeDateTime(2011, 3, 15, 10, 20, 30, 0), "15/03/2011 10:20:30", "15/03/2011", "10:20:30"},
        {"midnight keeps its time", EncodeDate(2011, 3, 15), "15/03/2011 00:00:00", "15/03/2011", "00:00:00"},
        {"milliseconds are not shown", EncodeDateTime(2011, 3, 15, 10, 20, 30, 999), "15/03/2011 10:20:30",
         "15/03/2011", "10:20:30"},
        {"day zero", 0.0, "30/12/1899 00:00:00", "30/12/1899", "00:00:00"},
        {"before day zero", -1.25, "29/12/1899 06:00:00", "29/12/1899", "06:00:00"},
        {"first moment", MinDateTime, "01/01/0001 00:00:00", "01/01/0001", "00:00:00"},
        {"last moment", MaxDateTime, "31/12/9999 23:59:59", "31/12/9999", "23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateTimeToStr(c.value), c.dateTime);
        EXPECT_EQ(DateToStr(c.value), c.date);
        EXPECT_EQ(TimeToStr(c.value), c.time);
    }
}

TEST(DateTime, TextOfAnInvalidValueRaises)
{
    struct Case {
        double value;
        const char* message;
    };
    // The message quotes the double in its shortest text, so 1e20 reads '1e+20' and 2958466.0
    // reads '2958466'.
    const Case cases[] = {
        {1e20, "'1e+20' is not a valid date and time"},        {NaN, "'nan' is not a valid date and time"},
        {Inf, "'inf' is not a valid date and time"},           {-Inf, "'-inf' is not a valid date and time"},
        {2958466.0, "'2958466' is not a valid date and time"}, {-693594.0, "'-693594' is not a valid date and time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ConvertErrorOf([&] { (void)DateTimeToStr(c.value); }), c.message);
        EXPECT_EQ(ConvertErrorOf([&] { (void)DateToStr(c.value); }), c.message);
        EXPECT_EQ(ConvertErrorOf([&] { (void)TimeToStr(c.value); }), c.message);
        EXPECT_EQ(ConvertErrorOf([&] { (void)FormatDateTime("hh:nn", c.value); }), c.message);
    }
}

TEST(DateTime, ParsesItsOwnTextForms)
{
    ManualClock clock;  // 2026-01-01 00:00:00 UTC
    ScopedClock useClock(clock);
    // With the manual clock at its start and the zone fixed to UTC, text with only day and month
    // takes the year 2026 whatever the machine's own clock or zone.
    ScopedTimeZone zone("UTC");
    struct Case {
        const char* name;
        const char* text;
        const char* parts;
    };
    // Two-digit years fall in a 100-year window starting 50 years before the current year: from
    // 2026 it runs 1976..2075, so 76 is 1976 and 75 is 2075, while four-digit years are taken as
    // written. With a marker, 12 AM is hour 0, 12 PM is noon, and a bare hour is accepted.
    const Case cases[] = {
        {"date", "15/03/2011", "2011-03-15 00:00:00.000"},
        {"date and time", "15/03/2011 10:20:30", "2011-03-15 10:20:30.000"},
        {"time without seconds", "15/03/2011 10:20", "2011-03-15 10:20:00.000"},
        {"fraction of a second", "15/03/2011 10:20:30.5", "2011-03-15 10:20:30.500"},
        {"three digits of a second", "15/03/2011 10:20:30.007", "2011-03-15 10:20:30.007"},
        {"blanks around the parts", "  15 / 3 /2011\t 9 : 5 ", "2011-03-15 09:05:00.000"},
        {"one-digit parts", "5/3/2011 9:05:01", "2011-03-05 09:05:01.000"},
        {"two-digit year this century", "5/3/11", "2011-03-05 00:00:00.000"},
        {"two-digit year at the window start", "5/3/76", "1976-03-05 00:00:00.000"},
        {"two-digit year just before it", "5/3/75", "2075-03-05 00:00:00.000"},
        {"one-digit year", "5/3/9", "2009-03-05 00:00:00.000"},
        {"four digits are taken as written", "5/3/0011", "0011-03-05 00:00:00.000"},
        {"day and month only: the current year", "15/03 10:20", "2026-03-15 10:20:00.000"},
        {"PM marker", "15/03/2011 3:10 PM", "2011-03-15 15:10:00.000"},
        {"bare hour with a marker", "15/03/2011 3 pm", "2011-03-15 15:00:00.000"},
        {"12 AM is midnight", "15/03/2011 12:30 am", "2011-03-15 00:30:00.000"},
        {"12 PM is noon", "15/03/2011 12:30 PM", "2011-03-15 12:30:00.000"},
        {"marker before the time", "15/03/2011 PM 3:10", "2011-03-15 15:10:00.000"},
        {"time alone is on day zero", "10:20", "1899-12-30 10:20:00.000"},
        {"before day zero", "29/12/1899 06:00", "1899-12-29 06:00:00.000"},
        {"first day", "1/1/0001", "0001-01-01 00:00:00.000"},
        {"last moment", "31/12/9999 23:59:59.999", "9999-12-31 23:59:59.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parts(StrToDateTime(c.text)), c.parts);
        TDateTime value = 0;
        // TryStrToDateTime must agree with StrToDateTime on every case.
        EXPECT_TRUE(TryStrToDateTime(c.text, value));
        EXPECT_EQ(Parts(value), c.parts);
    }
    // Parsed text before day zero follows the sign rule too: 06:00 on 29 December 1899 is exactly
    // -1.25.
    EXPECT_EQ(StrToDateTime("29/12/1899 06:00"), -1.25);
    EXPECT_EQ(StrToDate("15/03/2011"), EncodeDate(2011, 3, 15));
    EXPECT_EQ(StrToTime("10:20:30"), EncodeTime(10, 20, 30, 0));
    EXPECT_EQ(StrToTime("11:59:59 PM"), EncodeTime(23, 59, 59, 0));
}

TEST(DateTime, TextRoundTripsThroughDateTimeToStr)
{
    // Every value has whole seconds, since DateTimeToStr drops milliseconds and the round trip
    // must be exact.
    const TDateTime values[] = {
        EncodeDateTime(2011, 3, 15, 10, 20, 30, 0),
        EncodeDate(2011, 3, 15),
        0.0,
        -1.25,
        MinDateTime,
        EncodeDateTime(9999, 12, 31, 23, 59, 59, 0),
        EncodeDateTime(2000, 2, 29, 23, 59, 59, 0),
        EncodeDateTime(1601, 7, 4, 0, 0, 1, 0),
    };
    for (const TDateTime value : values) {
        SCOPED_TRACE(Parts(value));
        EXPECT_EQ(StrToDateTime(DateTimeToStr(value)), value);
        EXPECT_EQ(StrToDate(DateToStr(value)), DateOf(value));
        EXPECT_EQ(StrToTime(TimeToStr(value)), TimeOf(value));
    }
}

TEST(DateTime, ParsingFollowsTheShortDateOrder)
{
    ManualClock clock;
    ScopedClock useClock(clock);
    ScopedTimeZone zone("UTC");
    struct Case {
        const char* name;
        const char* shortDateFormat;
        const char* text;
        const char* parts;
    };
    // The field order comes from the letters of ShortDateFormat outside quotes; with year first,
    // two numbers are month and day of the current year, and two-digit years still go through the
    // window.
    const Case cases[] = {
        {"month first", "mm/dd/yyyy", "03/15/2011", "2011-03-15 00:00:00.000"},
        {"month first, short form", "m/d/yy", "3/15", "2026-03-15 00:00:00.000"},
        {"year first", "yyyy/mm/dd", "2011/03/15 10:20", "2011-03-15 10:20:00.000"},
        {"year first, short form is month and day", "yyyy/mm/dd", "03/15", "2026-03-15 00:00:00.000"},
        {"year first, two-digit year", "yy/mm/dd", "11/03/15", "2011-03-15 00:00:00.000"},
        {"quoted letters do not count", "'y' dd/mm/yyyy", "15/03/2011", "2011-03-15 00:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormatSettings settings;
        settings.ShortDateFormat = c.shortDateFormat;
        EXPECT_EQ(Parts(StrToDateTime(c.text, settings)), c.parts);
    }

    TFormatSettings dashes;
    dashes.DateSeparator = '-';
    dashes.TimeSeparator = '.';
    // Date and time separators come from the passed settings too, so with '-' a date written with
    // '/' is rejected.
    EXPECT_EQ(Parts(StrToDateTime("15-03-2011 10.20.30", dashes)), "2011-03-15 10:20:30.000");
    TDateTime untouched = 0;
    EXPECT_FALSE(TryStrToDate("15/03/2011", untouched, dashes));
}

TEST(DateTime, TheCenturyWindowMovesWithTheClock)
{
    ManualClock clock;
    ScopedClock useClock(clock);
    ScopedTimeZone zone("UTC");
    clock.SetUnixMillis(3799958400000);  // 2090-06-01
    // With the clock moved to 2090 the window runs 2040..2139: 40 is 2040, 39 is 2139, 00 is 2100,
    // and a missing year is 2090.
    EXPECT_EQ(Parts(StrToDate("1/1/40")), "2040-01-01 00:00:00.000");
    EXPECT_EQ(Parts(StrToDate("1/1/39")), "2139-01-01 00:00:00.000");
    EXPECT_EQ(Parts(StrToDate("1/1/00")), "2100-01-01 00:00:00.000");
    EXPECT_EQ(Parts(StrToDate("1/1")), "2090-01-01 00:00:00.000");
}

TEST(DateTime, RejectsTextThatIsNoDateOrTime)
{
    ManualClock clock;
    ScopedClock useClock(clock);
    struct Case {
        const char* name;
        const char* text;
    };
    // StrToDate accepts only a date: a trailing time, a single number, month names, a sign, a
    // trailing separator, a fourth part or too many digits all fail with the "not a valid date"
    // message.
    const Case dates[] = {
        {"empty", ""},
        {"blanks", "   "},
        {"31 February", "31/02/2011"},
        {"month 13", "1/13/2011"},
        {"year 0 in four digits", "1/1/0000"},
        {"year five digits", "1/1/10000"},
        {"trailing separator", "15/03/2011/"},
        {"four parts", "15/03/2011/1"},
        {"a time after a date", "15/03/2011 10:20"},
        {"one number", "15"},
        {"letters", "15/Mar/2011"},
        {"too many digits", "0000000015/03/2011"},
        {"sign", "-15/03/2011"},
        {"wrong separator", "15.03.2011"},
    };
    for (const Case& c : dates) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertErrorOf([&] { (void)StrToDate(c.text); }),
                  std::string("'") + c.text + "' is not a valid date");
        TDateTime untouched = 42.0;
        EXPECT_FALSE(TryStrToDate(c.text, untouched));
        EXPECT_EQ(untouched, 42.0);
    }

    // A bare hour needs a marker to count as a time, hours above 12 refuse a marker, and a
    // fraction needs seconds before it and at most three digits.
    const Case times[] = {
        {"empty", ""},
        {"bare hour", "10"},
        {"hour 24", "24:00"},
        {"minute 60", "10:60"},
        {"second 60", "10:20:60"},
        {"four digits of a second", "10:20:30.1234"},
        {"a dot without digits", "10:20:30."},
        {"fraction without seconds", "10:20.5"},
        {"hour 13 with PM", "13:00 PM"},
        {"two markers", "AM 10:20 PM"},
        {"marker alone", "PM"},
        {"trailing text", "10:20x"},
        {"trailing separator", "10:20:"},
        {"a date", "15/03/2011"},
    };
    for (const Case& c : times) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertErrorOf([&] { (void)StrToTime(c.text); }),
                  std::string("'") + c.text + "' is not a valid time");
        TDateTime untouched = 42.0;
        EXPECT_FALSE(TryStrToTime(c.text, untouched));
        EXPECT_EQ(untouched, 42.0);
    }

    // A date with a time must be valid as a whole; trailing text, a bad part on either side, or a
    // time glued to the year without a blank fails.
    const Case dateTimes[] = {
        {"empty", ""},
        {"garbage after the date", "15/03/2011 x"},
        {"bad time after a good date", "15/03/2011 25:00"},
        {"bad date before a good time", "31/02/2011 10:20"},
        {"text", "yesterday"},
        {"date glued to time", "15/03/201110:20"},
    };
    for (const Case& c : dateTimes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertErrorOf([&] { (void)StrToDateTime(c.text); }),
                  std::string("'") + c.text + "' is not a valid date and time");
        TDateTime untouched = 42.0;
        EXPECT_FALSE(TryStrToDateTime(c.text, untouched));
        EXPECT_EQ(untouched, 42.0);
    }
}

// --- The clock ------------------------------------------------------------------------------

TEST(DateTime, ClockFunctionsGiveLocalTimeFromTheInjectedClock)
{
    ManualClock clock;
    ScopedClock useClock(clock);
    struct Case {
        const char* name;
        const char* zone;
        int64_t unixMillis;
        const char* now;
    };
    // Now converts the clock's Unix milliseconds to local time in the zone set by ScopedTimeZone:
    // Berlin is one hour ahead of UTC in winter and two in summer, and the POSIX text "EST5" puts
    // the zone five hours behind. -500 ms is half a second before the epoch.
    const Case cases[] = {
        {"manual clock start in UTC", "UTC", 1767225600000, "2026-01-01 00:00:00.000"},
        {"manual clock start in Berlin winter", "Europe/Berlin", 1767225600000, "2026-01-01 01:00:00.000"},
        {"summer time in Berlin", "Europe/Berlin", 1782909296789, "2026-07-01 14:34:56.789"},
        {"summer in UTC", "UTC", 1782909296789, "2026-07-01 12:34:56.789"},
        {"New Year reached in Berlin first", "Europe/Berlin", 1798759800000, "2027-01-01 00:30:00.000"},
        {"New Year not reached in UTC", "UTC", 1798759800000, "2026-12-31 23:30:00.000"},
        {"before the epoch", "UTC", -500, "1969-12-31 23:59:59.500"},
        {"POSIX zone text", "EST5", 1767225600000, "2025-12-31 19:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTimeZone zone(c.zone);
        clock.SetUnixMillis(c.unixMillis);
        const TDateTime now = Now();
        EXPECT_EQ(Parts(now), c.now);
        // Date and Time split the same moment into its day and its fraction, and Time stays within
        // [0, 1).
        EXPECT_EQ(Date(), DateOf(now));
        EXPECT_EQ(Time(), TimeOf(now));
        EXPECT_GE(Time(), 0.0);
        EXPECT_LT(Time(), 1.0);
    }
}

TEST(DateTime, ClockFunctionsFollowTheClockAsItAdvances)
{
    ManualClock clock;
    ScopedClock useClock(clock);
    ScopedTimeZone zone("UTC");
    const TDateTime before = Now();
    // 90 minutes and 250 ms is 5400250 ms past the start, 01:30:00.250; after 24 more hours
    // exactly one whole day has passed.
    clock.Advance(90 * 60 * 1000 + 250);
    EXPECT_EQ(Parts(Now()), "2026-01-01 01:30:00.250");
    EXPECT_EQ(DaysBetween(before, Now()), 0);
    clock.Advance(24u * 60 * 60 * 1000);
    EXPECT_EQ(DaysBetween(before, Now()), 1);
    EXPECT_EQ(Parts(Date()), "2026-01-02 00:00:00.000");
}

TEST(DateTime, UnixSecondsConvertWithoutAZone)
{
    ScopedTimeZone zone("Europe/Berlin");  // must not matter
    struct Case {
        const char* name;
        int64_t seconds;
        const char* parts;
    };
    // The conversion is in plain seconds, so the zone must not matter. -2209226400 s is -25569.75
    // days; adding the 25569 days of UnixDateDelta gives 18 hours before day zero, which under the
    // sign rule is -1.25, 06:00 the day before.
    const Case cases[] = {
        {"epoch", 0, "1970-01-01 00:00:00.000"},
        {"probe", 1300184430, "2011-03-15 10:20:30.000"},
        {"one second before the epoch", -1, "1969-12-31 23:59:59.000"},
        {"before day zero", -2209226400, "1899-12-29 06:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDateTime value = UnixToDateTime(c.seconds);
        EXPECT_EQ(Parts(value), c.parts);
        EXPECT_EQ(DateTimeToUnix(value), c.seconds);
    }
    EXPECT_EQ(UnixToDateTime(0), UnixDateDelta);
    EXPECT_EQ(UnixToDateTime(-2209226400), -1.25);
    // Milliseconds are dropped, not rounded.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1970, 1, 1, 0, 0, 1, 999)), 1);
    // NaN has no Unix time and raises EConvertError.
    EXPECT_THROW((void)DateTimeToUnix(NaN), EConvertError);
}

TEST(DateTime, BrokenDownTimeConvertsFieldByField)
{
    const TDateTime value = EncodeDateTime(2026, 7, 1, 14, 34, 56, 0);
    // The std::tm fields follow the C conventions: tm_year counts from 1900 (126 is 2026), tm_mon
    // from 0 (6 is July) and tm_yday from 0 (181 days precede 1 July in a common year); tm_isdst
    // is -1.
    const std::tm fields = LocalTmFromDateTime(value);
    EXPECT_EQ(fields.tm_year, 126);
    EXPECT_EQ(fields.tm_mon, 6);
    EXPECT_EQ(fields.tm_mday, 1);
    EXPECT_EQ(fields.tm_hour, 14);
    EXPECT_EQ(fields.tm_min, 34);
    EXPECT_EQ(fields.tm_sec, 56);
    EXPECT_EQ(fields.tm_wday, 3);  // Wednesday
    EXPECT_EQ(fields.tm_yday, 181);
    EXPECT_EQ(fields.tm_isdst, -1);
    EXPECT_EQ(DateTimeFromLocalTm(fields), value);

    // mktime works out summer time from tm_isdst = -1: 14:34:56 in Berlin in
    // July is 12:34:56 UTC.
    {
        ScopedTimeZone zone("Europe/Berlin");
        std::tm local = fields;
        EXPECT_EQ(static_cast<int64_t>(mktime(&local)), 1782909296);
        EXPECT_EQ(local.tm_isdst, 1);
    }

    std::tm leap = fields;
    leap.tm_sec = 60;
    // A leap second of 60 is clamped to 59 rather than rolling into the next minute.
    EXPECT_EQ(Parts(DateTimeFromLocalTm(leap)), "2026-07-01 14:34:59.000");
    std::tm bad = fields;
    // tm_mon 12 is a thirteenth month and fails like a bad date; tm_year INT32_MAX must fail too
    // rather than overflow into range.
    bad.tm_mon = 12;
    EXPECT_EQ(ConvertErrorOf([&] { (void)DateTimeFromLocalTm(bad); }), "Invalid argument to date encode");
    bad = fields;
    bad.tm_year = INT32_MAX;
    EXPECT_EQ(ConvertErrorOf([&] { (void)DateTimeFromLocalTm(bad); }), "Invalid argument to date encode");
    bad = fields;
    bad.tm_hour = 24;
    EXPECT_EQ(ConvertErrorOf([&] { (void)DateTimeFromLocalTm(bad); }), "Invalid argument to time encode");
    EXPECT_THROW((void)LocalTmFromDateTime(NaN), EConvertError);
}

// --- Time stamps ------------------------------------------------------------------------------

TEST(DateTime, TimeStampsCountDaysFromYearOne)
{
    struct Case {
        const char* name;
        TDateTime value;
        int32_t time;
        int32_t date;
    };
    // The time stamp's Date counts days with 0001-01-01 as 1, so day zero is DateDelta, and its
    // Time counts milliseconds since midnight: -1.25 is DateDelta - 1 at 21600000, six hours.
    const Case cases[] = {
        {"first day", MinDateTime, 0, 1},
        {"day zero", 0.0, 0, DateDelta},
        {"day zero, noon", 0.5, 43200000, DateDelta},
        {"before day zero", -1.25, 21600000, DateDelta - 1},
        {"probe", EncodeDateTime(2011, 3, 15, 10, 20, 30, 0), 37230000, DateDelta + 40617},
        {"last moment", MaxDateTime, 86399999, 3652059},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTimeStamp stamp = DateTimeToTimeStamp(c.value);
        EXPECT_EQ(stamp.Time, c.time);
        EXPECT_EQ(stamp.Date, c.date);
        EXPECT_EQ(TimeStampToDateTime(stamp), c.value);

        const double msecs = TimeStampToMSecs(stamp);
        // The millisecond count is Date × 86400000 + Time and must convert back to the same stamp.
        EXPECT_EQ(msecs, static_cast<double>(c.date) * 86400000.0 + c.time);
        const TTimeStamp back = MSecsToTimeStamp(msecs);
        EXPECT_EQ(back.Time, c.time);
        EXPECT_EQ(back.Date, c.date);
    }
    // A fractional millisecond count is rounded: .4 goes down and .6 up to 1.
    EXPECT_EQ(MSecsToTimeStamp(86400000.4).Time, 0);
    EXPECT_EQ(MSecsToTimeStamp(86400000.6).Time, 1);
}

TEST(DateTime, InvalidTimeStampsRaise)
{
    struct Case {
        TTimeStamp stamp;
        const char* message;
    };
    // The message shows Date, a dot, then Time: Date 0 lies before the first day, Time 86400000 is
    // a whole day, and Date 3652060 is one past the last day.
    const Case cases[] = {
        {{0, 0}, "'0.0' is not a valid timestamp"},
        {{-1, 1}, "'1.-1' is not a valid timestamp"},
        {{86400000, 1}, "'1.86400000' is not a valid timestamp"},
        {{0, -5}, "'-5.0' is not a valid timestamp"},
        {{0, 3652060}, "'3652060.0' is not a valid timestamp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ConvertErrorOf([&] { (void)TimeStampToDateTime(c.stamp); }), c.message);
    }
    EXPECT_EQ(ConvertErrorOf([] { (void)DateTimeToTimeStamp(NaN); }), "'nan' is not a valid date and time");

    // Counts no stamp can hold saturate and are then rejected, not wrapped.
    const double counts[] = {NaN, Inf, -Inf, 1e300, -1e300, -1.0};
    // Each such count gives a Time inside one day, so the rejection comes from the Date.
    for (const double count : counts) {
        SCOPED_TRACE(count);
        const TTimeStamp stamp = MSecsToTimeStamp(count);
        EXPECT_GE(stamp.Time, 0);
        EXPECT_LT(stamp.Time, MSecsPerDay);
        EXPECT_THROW((void)TimeStampToDateTime(stamp), EConvertError);
    }
}

// The one-step conversions agree bit for bit with the time-stamp route, in
// range, at its edges (rounding across midnight, the last milliseconds, which
// a double of milliseconds no longer tells apart) and on values that raise.
TEST(DateTime, MSecsConversionsMatchTheTimeStampRoute)
{
    // A value's bits, or the error's text.
    const auto outcome = [](auto&& convert) -> std::string {
        try {
            // Copying the result's bits makes the comparison exact, so even a last-bit difference
            // or -0.0 against 0.0 shows; errors are compared by their message.
            const double value = convert();
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            return "value " + std::to_string(bits);
        } catch (const EConvertError& e) {
            return "error " + e.Message();
        }
    };
    const double values[] = {MinDateTime,
                             MinDateTime + 0.5,
                             -1.25,
                             -0.999999999,
                             0.0,
                             0.5,
                             1.0 - 1e-10,
                             EncodeDateTime(2011, 3, 15, 10, 20, 30, 0),
                             EncodeDateTime(2020, 1, 12, 13, 46, 40, 0),
                             40617.123456789,
                             MaxDateTime,
                             2958465.9999999995,
                             NaN,
                             Inf};
    for (const double value : values) {
        SCOPED_TRACE(value);
        const std::string direct = outcome([&] { return DateTimeToMSecs(value); });
        EXPECT_EQ(direct, outcome([&] { return TimeStampToMSecs(DateTimeToTimeStamp(value)); }));
        // A value that raises has no count to convert back, so only the forward routes are
        // compared for it.
        if (direct.rfind("error", 0) == 0)
            continue;
        const double msecs = DateTimeToMSecs(value);
        EXPECT_EQ(outcome([&] { return MSecsToDateTime(msecs); }),
                  outcome([&] { return TimeStampToDateTime(MSecsToTimeStamp(msecs)); }));
    }
    // first is day 1 at midnight, the first moment of the range; end is the first millisecond
    // after the last day, so it must be rejected.
    const double first = 86400000.0;
    const double end = (2958465.0 + DateDelta + 1) * 86400000.0;
    // Near the end a double steps by 64 milliseconds.
    const double counts[] = {first - 0.6, first - 0.4, first, first + 0.5, first + 1.5, end - 64, end, 63745873600000.7,
                             NaN,         Inf,         -Inf,  1e300,       -1e300,      -1.0,     0.0};
    for (const double count : counts) {
        SCOPED_TRACE(count);
        EXPECT_EQ(outcome([&] { return MSecsToDateTime(count); }),
                  outcome([&] { return TimeStampToDateTime(MSecsToTimeStamp(count)); }));
    }
    // Half a millisecond past the first moment still converts to MinDateTime.
    EXPECT_EQ(outcome([&] { return MSecsToDateTime(first + 0.5); }), outcome([] { return MinDateTime; }));
    EXPECT_EQ(outcome([&] { return MSecsToDateTime(end); }), "error '3652060.0' is not a valid timestamp");
}

// --- DOS file dates ---------------------------------------------------------------------------

TEST(DateTime, FileDatesPackLocalDateAndTime)
{
    struct Case {
        const char* name;
        TDateTime value;
        int32_t fileDate;
        const char* unpacked;
    };
    // The packed value holds years since 1980 in bits 25..31, month in 21..24, day in 16..20, hour
    // in 11..15, minute in 5..10 and halved seconds in 0..4, as pack below builds it. So
    // 1980-01-01 is 1 << 21 | 1 << 16 = 0x00210000, odd seconds and milliseconds drop to the even
    // second, and from 2044 the year field sets bit 31, making the int32_t negative.
    const Case cases[] = {
        {"probe", EncodeDateTime(2011, 3, 15, 10, 20, 30, 0), 1047483023, "2011-03-15 10:20:30.000"},
        {"second probe", EncodeDateTime(2026, 12, 7, 10, 5, 0, 0), 1569149088, "2026-12-07 10:05:00.000"},
        {"odd seconds drop to the even second", EncodeDateTime(2011, 3, 15, 10, 20, 31, 999), 1047483023,
         "2011-03-15 10:20:30.000"},
        {"first representable moment", EncodeDate(1980, 1, 1), 0x00210000, "1980-01-01 00:00:00.000"},
        {"last moment of 1999", EncodeDateTime(1999, 12, 31, 23, 59, 59, 0), 664780669, "1999-12-31 23:59:58.000"},
        {"last positive year", EncodeDateTime(2043, 12, 31, 23, 59, 58, 0), 2141175677, "2043-12-31 23:59:58.000"},
        {"from 2044 the value is negative", EncodeDate(2044, 1, 1), -2145320960, "2044-01-01 00:00:00.000"},
        {"last representable moment", EncodeDateTime(2107, 12, 31, 23, 59, 59, 0), -6307971, "2107-12-31 23:59:58.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateTimeToFileDate(c.value), c.fileDate);
        EXPECT_EQ(Parts(FileDateToDateTime(c.fileDate)), c.unpacked);
    }

    // Moments outside 1980..2107, including day zero, negative values, NaN and values outside the
    // range, give 0 instead of raising.
    const TDateTime outside[] = {
        EncodeDateTime(1979, 12, 31, 23, 59, 59, 0), EncodeDate(2108, 1, 1), 0.0, -1.25, NaN, 1e20};
    for (const TDateTime value : outside) {
        SCOPED_TRACE(value);
        EXPECT_EQ(DateTimeToFileDate(value), 0);
    }
}

TEST(DateTime, UndecodableFileDatesRaise)
{
    // Shifts each field into place as a packed file date, without masking any field, so tests can
    // build out-of-range fields.
    const auto pack = [](uint32_t yearsFrom1980, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                         uint32_t twoSeconds) {
        return static_cast<int32_t>(yearsFrom1980 << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 |
                                    twoSeconds);
    };
    struct Case {
        const char* name;
        int32_t fileDate;
        const char* message;
    };
    // Date fields are checked before time fields: all bits set gives month 15 and fails as a date;
    // a seconds field of 30 means 60 seconds and fails as a time.
    const Case cases[] = {
        {"zero: day 0, month 0", 0, "Invalid argument to date encode"},
        {"month 0", pack(31, 0, 15, 10, 20, 15), "Invalid argument to date encode"},
        {"month 13", pack(31, 13, 15, 10, 20, 15), "Invalid argument to date encode"},
        {"day 0", pack(31, 3, 0, 10, 20, 15), "Invalid argument to date encode"},
        {"30 February", pack(32, 2, 30, 0, 0, 0), "Invalid argument to date encode"},
        {"29 February of a common year", pack(31, 2, 29, 0, 0, 0), "Invalid argument to date encode"},
        {"hour 24", pack(31, 3, 15, 24, 0, 0), "Invalid argument to time encode"},
        {"minute 60", pack(31, 3, 15, 10, 60, 0), "Invalid argument to time encode"},
        {"second 60", pack(31, 3, 15, 10, 20, 30), "Invalid argument to time encode"},
        {"all bits set", -1, "Invalid argument to date encode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertErrorOf([&] { (void)FileDateToDateTime(c.fileDate); }), c.message);
    }
    // 32 years after 1980 is 2012, a leap year, so 29 February is valid, and 29 two-second units
    // are 58 seconds.
    EXPECT_EQ(Parts(FileDateToDateTime(pack(32, 2, 29, 23, 59, 29))), "2012-02-29 23:59:58.000");
}
