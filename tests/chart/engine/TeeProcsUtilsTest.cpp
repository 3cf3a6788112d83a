// The chart library's shared routines: date-time steps and stepping, hit
// tests, the index quicksort, unique names, separated fields, number
// formats, the colour palette, options in the registry, bitmaps from
// resources and the unit's start and end.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "chart/engine/TeeProcs.h"
#include "platform/classes/Component.h"
#include "platform/classes/Registry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/services/Shell.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Screen.h"
#include "tests/support/HeadlessForms.h"

namespace {

// n seconds in days, as the step table writes them.
constexpr double Seconds(double n)
{
    // A day has 86400 seconds, so Seconds(1800) is 1800 / 86400 = 1/48 of a day, the thirty-minute
    // entry checked below.
    return n / 86400.0;
}

}  // namespace

// ===== Date-time steps =======================================================

TEST(TeeProcsDateTime, StepTableHoldsTheLengthsInDays)
{
    // The table has 28 entries. The checks below index it by the step enumerators rather than by
    // raw positions.
    EXPECT_EQ(TeeDateTimeStepCount, 28);
    EXPECT_DOUBLE_EQ(DateTimeStep[dtOneMicroSecond], 1.0 / 86400000000.0);
    EXPECT_DOUBLE_EQ(DateTimeStep[dtOneMillisecond], 1.0 / 86400000.0);
    EXPECT_DOUBLE_EQ(DateTimeStep[dtFiveSeconds], Seconds(5));
    EXPECT_DOUBLE_EQ(DateTimeStep[dtThirtyMinutes], Seconds(1800));
    EXPECT_DOUBLE_EQ(DateTimeStep[dtSixHours], 0.25);
    EXPECT_DOUBLE_EQ(DateTimeStep[dtHalfMonth], 15.0);
    EXPECT_DOUBLE_EQ(DateTimeStep[dtSixMonths], 182.0);
    EXPECT_DOUBLE_EQ(DateTimeStep[dtOneYear], 365.0);
    // The dtNone entry reads as one day, so a caller that falls back to dtNone still gets a usable
    // length.
    EXPECT_DOUBLE_EQ(DateTimeStep[dtNone], 1.0);
    // Strictly growing up to the year.
    for (int i = dtOneMicroSecond; i < dtOneYear; ++i) {
        EXPECT_LT(DateTimeStep[i], DateTimeStep[i + 1]) << i;
    }
}

// The cases expect NextDateTimeStep to return the smallest table entry strictly greater than the
// step. For example, 1.0 gives 2.0, 6.9 gives 7.0 and 1/24 gives 1/12. Steps of one year or more
// stay at 365, and zero or negative steps also jump to 365.
TEST(TeeProcsDateTime, NextAndFindStep)
{
    struct TNext {
        double Step;
        double Next;
    };
    const TNext nexts[] = {{1.0, 2.0},          {Seconds(30), Seconds(60)},
                           {365.0, 365.0},      {400.0, 365.0},
                           {182.0, 365.0},      {1.5, 2.0},
                           {0.0, 365.0},        {-1.0, 365.0},
                           {7.0, 15.0},         {6.9, 7.0},
                           {1.0 / 24, 1.0 / 12}};
    for (const TNext& c : nexts) {
        SCOPED_TRACE(c.Step);
        EXPECT_DOUBLE_EQ(NextDateTimeStep(c.Step), c.Next);
    }

    // FindDateTimeStep is expected to return the enumerator whose length matches the value. A
    // value not in the table, such as 1.5, gives dtNone, and 15 + 1e-12 still finds dtHalfMonth,
    // so the match allows a small tolerance.
    EXPECT_EQ(FindDateTimeStep(1.0), dtOneDay);
    EXPECT_EQ(FindDateTimeStep(1.5), dtNone);
    EXPECT_EQ(FindDateTimeStep(365.0), dtOneYear);
    EXPECT_EQ(FindDateTimeStep(Seconds(30)), dtThirtySeconds);
    EXPECT_EQ(FindDateTimeStep(1.0 / 86400000000.0), dtOneMicroSecond);
    EXPECT_EQ(FindDateTimeStep(15.0 + 1e-12), dtHalfMonth);
}

TEST(TeeProcsDateTime, DefaultFormatIsTheTimeFormatUpToOneDay)
{
    // The guard restores the process-wide format settings when the test ends, so the formats set
    // here do not leak into other tests.
    const ScopedFormatSettings saved;
    FormatSettings().ShortDateFormat = "yyyy-mm-dd";
    FormatSettings().ShortTimeFormat = "hh:nn:ss";
    // A range of exactly one day still counts as short and takes the time format. Anything above,
    // such as 1.0001, takes the date format.
    EXPECT_EQ(DateTimeDefaultFormat(1.0), "hh:nn:ss");
    EXPECT_EQ(DateTimeDefaultFormat(0.5), "hh:nn:ss");
    EXPECT_EQ(DateTimeDefaultFormat(1.0001), "yyyy-mm-dd");
}

TEST(TeeProcsDateTime, RoundDate)
{
    const TDateTime march20 = EncodeDateTime(2007, 3, 20, 10, 30, 0, 0);
    struct TCase {
        const char* Name;
        TDateTime Date;
        TDateTimeStep Step;
        TDateTime Expected;
    };
    // Half-month rounding goes to the 15th from day 15 or later and to the 1st before that. Month,
    // six-month and year steps go to the first of the month or year. Day and hour steps only drop
    // the time of day. Dates before 1 January 1900, and zero, come back unchanged.
    const TCase cases[] = {
        {"half month, day 20", march20, dtHalfMonth, EncodeDate(2007, 3, 15)},
        {"half month, day 15", EncodeDate(2007, 3, 15) + 0.2, dtHalfMonth, EncodeDate(2007, 3, 15)},
        {"half month, day 14", EncodeDate(2007, 3, 14) + 0.2, dtHalfMonth, EncodeDate(2007, 3, 1)},
        {"one month", march20, dtOneMonth, EncodeDate(2007, 3, 1)},
        {"six months", march20, dtSixMonths, EncodeDate(2007, 3, 1)},
        {"one year", march20, dtOneYear, EncodeDate(2007, 1, 1)},
        {"one day drops the time", march20, dtOneDay, EncodeDate(2007, 3, 20)},
        {"one hour drops the time", march20, dtOneHour, EncodeDate(2007, 3, 20)},
        {"before 1900", EncodeDate(1850, 6, 20) + 0.5, dtOneYear, EncodeDate(1850, 6, 20) + 0.5},
        {"1 January 1900 itself", EncodeDate(1900, 1, 1), dtOneYear, EncodeDate(1900, 1, 1)},
        {"zero", 0.0, dtOneMonth, 0.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_DOUBLE_EQ(TeeRoundDate(c.Date, c.Step), c.Expected);
    }
}

TEST(TeeProcsDateTime, IncrementByTheCalendar)
{
    struct TCase {
        const char* Name;
        TDateTime From;
        bool Increment;
        TDateTimeStep Step;
        TDateTime Expected;
    };
    // For calendar steps the 999.0 amount passed below is ignored and the date moves by the
    // calendar, landing on the 1st or 15th with the time dropped. For example, four months back
    // from 9 May 2007 lands on 1 January 2007. The half-month cases fix the expected direction
    // rules exactly as written, including the 15th moving to the 1st.
    const TCase cases[] = {
        {"one month back over the year", EncodeDate(2007, 1, 15), false, dtOneMonth, EncodeDate(2006, 12, 1)},
        {"two months on over the year", EncodeDate(2007, 11, 20), true, dtTwoMonths, EncodeDate(2008, 1, 1)},
        {"half month from the 20th, up", EncodeDate(2007, 3, 20), true, dtHalfMonth, EncodeDate(2007, 3, 15)},
        {"half month from the 20th, down", EncodeDate(2007, 3, 20), false, dtHalfMonth, EncodeDate(2007, 3, 15)},
        {"half month from the 15th", EncodeDate(2007, 3, 15), true, dtHalfMonth, EncodeDate(2007, 3, 1)},
        {"half month from the 1st, up", EncodeDate(2007, 3, 1), true, dtHalfMonth, EncodeDate(2007, 4, 15)},
        {"half month from the 1st, down", EncodeDate(2007, 3, 1), false, dtHalfMonth, EncodeDate(2007, 2, 15)},
        {"half month from 1 January, down", EncodeDate(2007, 1, 1), false, dtHalfMonth, EncodeDate(2006, 12, 15)},
        {"three months back from March", EncodeDate(2007, 3, 9), false, dtThreeMonths, EncodeDate(2006, 12, 1)},
        {"four months back from May", EncodeDate(2007, 5, 9), false, dtFourMonths, EncodeDate(2007, 1, 1)},
        {"six months on from July", EncodeDate(2007, 7, 9) + 0.5, true, dtSixMonths, EncodeDate(2008, 1, 1)},
        {"one year on keeps the day", EncodeDate(2007, 3, 20) + 0.5, true, dtOneYear, EncodeDate(2008, 3, 20)},
        {"one year back", EncodeDate(2007, 3, 20), false, dtOneYear, EncodeDate(2006, 3, 20)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        double value = c.From;
        TeeDateTimeIncrement(true, c.Increment, value, 999.0, c.Step);
        EXPECT_DOUBLE_EQ(value, c.Expected);
    }
}

TEST(TeeProcsDateTime, IncrementByTheAmountOutsideCalendarSteps)
{
    double value = 100.25;
    // Without the date-time flag the amount is simply added: 100.25 + 2.5 = 102.75.
    TeeDateTimeIncrement(false, true, value, 2.5, dtOneMonth);  // not a date-time axis
    EXPECT_DOUBLE_EQ(value, 102.75);
    // A week is not a calendar step, so the amount is subtracted: 102.75 - 0.75 = 102.0.
    TeeDateTimeIncrement(true, false, value, 0.75, dtOneWeek);  // not a calendar step
    EXPECT_DOUBLE_EQ(value, 102.0);
    TeeDateTimeIncrement(true, true, value, 1.0, dtNone);
    EXPECT_DOUBLE_EQ(value, 103.0);
}

TEST(TeeProcsDateTime, YearlyStepFrom29FebruaryIntoACommonYearRaises)
{
    double value = EncodeDate(2008, 2, 29);
    // There is no 29 February 2009, so the yearly step is expected to raise EConvertError.
    EXPECT_THROW(TeeDateTimeIncrement(true, true, value, 365, dtOneYear), EConvertError);
    // The value must still hold the starting date after the throw, so the increment may not write
    // its argument before the new date is built.
    EXPECT_DOUBLE_EQ(value, EncodeDate(2008, 2, 29));
}

// ===== Hit tests =============================================================

TEST(TeeProcsGeometry, PointInLine)
{
    struct TCase {
        const char* Name;
        TPoint P;
        int Tolerance;
        bool Expected;
    };
    // The segment (10, 10) to (50, 10).
    const TCase cases[] = {
        {"start point", {10, 10}, 0, true},
        {"end point", {50, 10}, 0, true},
        {"on the line", {30, 10}, 0, true},
        {"one pixel off with tolerance 0", {30, 11}, 0, true},
        {"two pixels off with tolerance 0", {30, 12}, 0, false},
        {"two pixels off with tolerance 1", {30, 12}, 1, true},
        {"beyond the start", {9, 10}, 0, true},
        {"diagonally beyond the start", {9, 9}, 0, false},
        {"past the end", {52, 10}, 0, false},
        {"past the end with tolerance 1", {52, 10}, 1, true},
    };
    // Each case runs through the coordinate, tolerance-helper and TPoint overloads, which must
    // agree. The overloads without a tolerance are checked only where the tolerance is 0, which
    // makes 0 their default.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PointInLine(c.P, 10, 10, 50, 10, c.Tolerance), c.Expected);
        EXPECT_EQ(PointInLineTolerance(c.P, 10, 10, 50, 10, c.Tolerance), c.Expected);
        EXPECT_EQ(PointInLine(c.P, TPoint{10, 10}, TPoint{50, 10}, c.Tolerance), c.Expected);
        if (c.Tolerance == 0) {
            EXPECT_EQ(PointInLine(c.P, 10, 10, 50, 10), c.Expected);
            EXPECT_EQ(PointInLine(c.P, TPoint{10, 10}, TPoint{50, 10}), c.Expected);
        }
    }
    // A segment of no length is its point.
    EXPECT_TRUE(PointInLine({5, 6}, 5, 5, 5, 5));
    EXPECT_FALSE(PointInLine({5, 7}, 5, 5, 5, 5));
    // A diagonal: (10, 10)-(20, 20); (15, 16) is 0.707 away.
    EXPECT_TRUE(PointInLine({15, 16}, 10, 10, 20, 20));
    // (15, 17) is about 1.414 from the diagonal, past the limit of 1 for tolerance 0.
    EXPECT_FALSE(PointInLine({15, 17}, 10, 10, 20, 20));
}

TEST(TeeProcsGeometry, PointInPolygonAndTriangles)
{
    const TPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct TCase {
        const char* Name;
        TPoint P;
        bool Expected;
    };
    // The edges are half-open: points on the left and top edges count as inside, and points on the
    // right and bottom edges do not.
    const TCase cases[] = {
        {"centre", {5, 5}, true},   {"left edge", {0, 5}, true},       {"right edge", {10, 5}, false},
        {"top edge", {5, 0}, true}, {"bottom edge", {5, 10}, false},   {"outside left", {-1, 5}, false},
        {"above", {5, -1}, false},  {"top-left corner", {0, 0}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PointInPolygon(c.P, square), c.Expected);
        // The left-edge case is inside the square but not inside the triangle of its first three
        // points, so the count argument is read as the last index: 3 covers all four points, and
        // -1 below covers none.
        EXPECT_EQ(PointInPolygon(c.P, square, 3), c.Expected);
    }
    EXPECT_FALSE(PointInPolygon({0, 0}, square, -1));
    EXPECT_FALSE(PointInPolygon({0, 0}, std::span<const TPoint>()));

    // Far-off coordinates: the crossing product does not wrap in 32 bits.
    const TPoint wide[] = {{-2000000000, -100000}, {2000000000, -100000}, {2000000000, 100000}, {-2000000000, 100000}};
    EXPECT_TRUE(PointInPolygon({0, 50000}, wide));
    EXPECT_FALSE(PointInPolygon({2100000000, 50000}, wide));

    EXPECT_TRUE(PointInTriangle({5, 2}, TPoint{0, 0}, TPoint{10, 0}, TPoint{5, 10}));
    EXPECT_FALSE(PointInTriangle({9, 9}, TPoint{0, 0}, TPoint{10, 0}, TPoint{5, 10}));
    // (x0, y0), ((x0 + x1) div 2, y1), (x1, y0): an upward triangle over y0 = 20.
    EXPECT_TRUE(PointInTriangle({10, 15}, 0, 20, 20, 0));
    EXPECT_FALSE(PointInTriangle({2, 2}, 0, 20, 20, 0));
    // (x0, y0), (x1, (y0 + y1) div 2), (x0, y1): pointing right.
    EXPECT_TRUE(PointInHorizTriangle({5, 10}, 0, 20, 0, 20));
    EXPECT_FALSE(PointInHorizTriangle({18, 2}, 0, 20, 0, 20));
}

TEST(TeeProcsGeometry, PointInEllipse)
{
    // The rectangle 0,0 to 100,50 bounds the ellipse, with its centre at (50, 25). Boundary points
    // such as (0, 25) count as inside.
    EXPECT_TRUE(PointInEllipse({50, 25}, 0, 0, 100, 50));
    EXPECT_TRUE(PointInEllipse({0, 25}, 0, 0, 100, 50));  // on the boundary
    EXPECT_TRUE(PointInEllipse({50, 0}, TRect{0, 0, 100, 50}));
    EXPECT_FALSE(PointInEllipse({5, 3}, 0, 0, 100, 50));  // a corner
    EXPECT_FALSE(PointInEllipse({101, 25}, 0, 0, 100, 50));
    // No height (or width): always false.
    EXPECT_FALSE(PointInEllipse({50, 10}, 0, 10, 100, 10));
    EXPECT_FALSE(PointInEllipse({10, 10}, 10, 0, 10, 40));
    // A one-pixel height rounds the half-height to 0 too.
    EXPECT_FALSE(PointInEllipse({50, 10}, 0, 10, 100, 11));
}

TEST(TeeProcsGeometry, CrossingLines)
{
    double x = 0;
    double y = 0;
    // The outputs receive the intersection point. The next checks show they are written even when
    // the function returns false.
    EXPECT_TRUE(CrossingLines(0, 0, 10, 10, 0, 10, 10, 0, x, y));
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_DOUBLE_EQ(y, 5.0);
    // The lines meet at (15, 15), outside the second segment.
    EXPECT_FALSE(CrossingLines(0, 0, 20, 20, 10, 20, 12, 18, x, y));
    EXPECT_DOUBLE_EQ(x, 15.0);
    EXPECT_DOUBLE_EQ(y, 15.0);
    // Parallel lines: x is the first segment's end.
    EXPECT_FALSE(CrossingLines(0, 0, 10, 0, 0, 5, 10, 5, x, y));
    // For parallel lines no intersection exists, and the outputs hold the first segment's end,
    // (10, 0).
    EXPECT_DOUBLE_EQ(x, 10.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
}

// ===== Sorting, names, fields, formats =======================================

TEST(TeeProcsSort, SortsByIndexesThroughTheCallbacks)
{
    // The inputs cover the empty range (0 to -1), a single element, sorted and reversed runs,
    // repeated values and negative values.
    const std::vector<std::vector<int>> inputs = {
        {},
        {7},
        {2, 1},
        {5, 3, 8, 1, 9, 2, 7},
        {1, 2, 3, 4, 5, 6},
        {6, 5, 4, 3, 2, 1},
        {4, 4, 4, 1, 4, 4},
        {3, -1, 3, 0, 99, -50, 3, 2, 2, 7, 7, 0, 1},
    };
    for (const std::vector<int>& input : inputs) {
        std::vector<int> data = input;
        int swaps = 0;
        const auto compare =
            TTeeSortCompare::FromFunction([&](int a, int b) { return data[a] < data[b] ? -1 : data[a] > data[b]; });
        const auto swap = TTeeSortSwap::FromFunction([&](int a, int b) {
            std::swap(data[a], data[b]);
            ++swaps;
        });
        // The sort sees only indexes. It reads the data through the comparer and moves it only
        // through the swap callback.
        TeeSort(0, static_cast<int>(data.size()) - 1, compare, swap);
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(data, expected);
    }

    // Only the range given moves.
    std::vector<int> data = {9, 8, 7, 6, 5, 4};
    const auto compare =
        TTeeSortCompare::FromFunction([&](int a, int b) { return data[a] < data[b] ? -1 : data[a] > data[b]; });
    const auto swap = TTeeSortSwap::FromFunction([&](int a, int b) { std::swap(data[a], data[b]); });
    TeeSort(1, 4, compare, swap);
    // Only indexes 1 through 4 are reordered: 8, 7, 6, 5 become 5, 6, 7, 8, while 9 and 4 stay at
    // the ends.
    EXPECT_EQ(data, (std::vector<int>{9, 5, 6, 7, 8, 4}));
}

TEST(TeeProcsNames, UniqueNameTakesTheLowestFreeNumber)
{
    TComponent owner(nullptr);
    // Without an owner there is nothing to clash with, so the first number, 1, is used.
    EXPECT_EQ(TeeGetUniqueName(nullptr, "Series"), "Series1");
    EXPECT_EQ(TeeGetUniqueName(&owner, "Series"), "Series1");
    auto* a = new TComponent(&owner);
    a->SetName("Series1");
    auto* b = new TComponent(&owner);
    b->SetName("Series2");
    EXPECT_EQ(TeeGetUniqueName(&owner, "Series"), "Series3");
    a->SetName("Other");
    // Renaming Series1 away frees number 1 again. The lowest free number wins over one past the
    // highest in use.
    EXPECT_EQ(TeeGetUniqueName(&owner, "Series"), "Series1");
}

TEST(TeeProcsFields, CountAndExtract)
{
    struct TCase {
        const char* Text;
        int Count;
        int Index;
        const char* Field;
    };
    // Field indexes start at 1. An index past the end gives the last field, and 0 or negative
    // gives an empty string. Empty text has no fields, and leading, trailing or doubled separators
    // make empty fields.
    const TCase cases[] = {
        {"a;b;c", 3, 2, "b"}, {"a;b;c", 3, 7, "c"}, {"a;b;c", 3, 1, "a"}, {"a;b;c", 3, 0, ""},
        {"a;b;c", 3, -3, ""}, {"", 0, 1, ""},       {"abc", 1, 1, "abc"}, {"abc", 1, 2, "abc"},
        {";x;", 3, 1, ""},    {";x;", 3, 2, "x"},   {";x;", 3, 3, ""},    {"a;;b", 3, 2, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Text << " #" << c.Index);
        EXPECT_EQ(TeeNumFields(c.Text), c.Count);
        EXPECT_EQ(TeeExtractField(c.Text, c.Index), c.Field);
    }
}

TEST(TeeProcsFields, SeparatorOverloadsRestoreTheSeparator)
{
    EXPECT_EQ(TeeFieldsSeparator, ";");
    // The separator may be longer than one character. With ", " the text "c;d" stays one field,
    // because ";" is not the separator in this call.
    EXPECT_EQ(TeeNumFields("a, b, c;d", ", "), 3);
    EXPECT_EQ(TeeExtractField("a, b, c;d", 3, ", "), "c;d");
    EXPECT_EQ(TeeExtractField("a|b", 2, "|"), "b");
    // After the overloads with an explicit separator, the global separator reads ";" again.
    EXPECT_EQ(TeeFieldsSeparator, ";");
}

TEST(TeeProcsFormats, StandardAndLocalFormats)
{
    const ScopedFormatSettings saved;
    FormatSettings().ThousandSeparator = '.';
    FormatSettings().DecimalSeparator = ',';
    // The standard format uses ',' for thousands and '.' for decimals. These map to the local
    // characters in both directions.
    EXPECT_EQ(StandardToLocalFormat("#,##0.00"), "#.##0,00");
    EXPECT_EQ(LocalToStandardFormat("#.##0,00"), "#,##0.00");
    FormatSettings().ThousandSeparator = ' ';
    EXPECT_EQ(StandardToLocalFormat("#,##0.###"), "# ##0,###");
    EXPECT_EQ(LocalToStandardFormat("# ##0,###"), "#,##0.###");
    FormatSettings().ThousandSeparator = ',';
    FormatSettings().DecimalSeparator = ',';
    // When both local separators are ',', the text is expected to pass through unchanged in both
    // directions.
    EXPECT_EQ(StandardToLocalFormat("#,##0.00"), "#,##0.00");
    EXPECT_EQ(LocalToStandardFormat("#,##0.00"), "#,##0.00");
}

TEST(TeeProcsFormats, ReplaceCharAndTeeStr)
{
    EXPECT_EQ(ReplaceChar("a,b,,c", ',', ';'), "a;b;;c");
    // Replacing with '\0' removes the character instead of inserting a null.
    EXPECT_EQ(ReplaceChar("a,b,,c", ',', '\0'), "abc");
    EXPECT_EQ(ReplaceChar("a,b", ',', ','), "a,b");
    EXPECT_EQ(ReplaceChar("", ',', ';'), "");
    EXPECT_EQ(TeeStr(0), "0");
    EXPECT_EQ(TeeStr(-42), "-42");
    // The most negative int has no positive counterpart, so printing it checks that the conversion
    // does not negate the value first.
    EXPECT_EQ(TeeStr(std::numeric_limits<int>::min()), "-2147483648");
}

// ===== Palette ===============================================================

TEST(TeeProcsPalette, DefaultPaletteAndCycling)
{
    const std::vector<TColor> expected = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0xFFFFFF, 0x808080, 0xFF00FF,
                                          0x808000, 0x800000, 0x000080, 0x00FF00, 0x008080, 0x800080, 0xC0C0C0,
                                          0xFFFF00, 0x000000, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
    EXPECT_EQ(ColorPalette, expected);
    EXPECT_EQ(GetDefaultColor(0), 0x0000FF);
    EXPECT_EQ(GetDefaultColor(19), 0xA4A0A0);
    EXPECT_EQ(GetDefaultColor(20), 0x0000FF);
    EXPECT_EQ(GetDefaultColor(43), 0xFF0000);
    // Indexes wrap by the palette size: 20 gives entry 0, 43 gives 43 mod 20 = 3, and -1 gives the
    // last entry, 19.
    EXPECT_EQ(GetDefaultColor(-1), 0xA4A0A0);

    const TColor three[] = {clRed, clGreen, clBlue};
    SetDefaultColorPalette(three);
    EXPECT_EQ(ColorPalette.size(), 3u);
    // With three colours, index 4 wraps to 4 mod 3 = 1, which is clGreen.
    EXPECT_EQ(GetDefaultColor(4), clGreen);
    const TColor one[] = {clYellow};
    // A one-colour palette is not accepted and brings the default palette back, as does the empty
    // span further on.
    SetDefaultColorPalette(one);  // a single colour: the default palette
    EXPECT_EQ(ColorPalette, expected);
    SetDefaultColorPalette(three);
    SetDefaultColorPalette(std::span<const TColor>());
    EXPECT_EQ(ColorPalette, expected);

    // An emptied palette still answers, from the default colours.
    ColorPalette.clear();
    // With the palette emptied, index 3 is still expected to give the fourth default colour.
    EXPECT_EQ(GetDefaultColor(3), 0xFF0000);
    // Called without arguments, it restores the default palette for the tests that follow.
    SetDefaultColorPalette();
}

// ===== Options and resources =================================================

TEST(TeeProcsOptions, ReadDefaultsThenSavedValues)
{
    TMemoryRegistryStore store;
    // The scope points the option routines at the in-memory store until the test ends.
    const TScopedRegistryStore scope(store);
    // Reads with nothing saved return the given defaults and must not create the key.
    EXPECT_TRUE(TeeReadBoolOption("Flag", true));
    EXPECT_EQ(TeeReadIntegerOption("Count", 17), 17);
    EXPECT_EQ(TeeReadStringOption("Name", "none"), "none");
    EXPECT_FALSE(store.KeyExists("HKEY_CURRENT_USER\\SOFTWARE\\Dunmorrow Software\\Plimsort Pro\\Editor"));

    TeeSaveBoolOption("Flag", false);
    TeeSaveIntegerOption("Count", -5);
    TeeSaveStringOption("Name", "Chart one");
    EXPECT_TRUE(store.KeyExists("HKEY_CURRENT_USER\\SOFTWARE\\Dunmorrow Software\\Plimsort Pro\\Editor"));
    EXPECT_FALSE(TeeReadBoolOption("Flag", true));
    EXPECT_EQ(TeeReadIntegerOption("Count", 17), -5);
    EXPECT_EQ(TeeReadStringOption("Name", "none"), "Chart one");
    // Another value of the existing key still reads its default.
    EXPECT_EQ(TeeReadIntegerOption("Other", 3), 3);

    TRegValue value;
    ASSERT_TRUE(
        store.ReadValue("HKEY_CURRENT_USER\\Software\\Dunmorrow Software\\Plimsort Pro\\Editor", "Count", value));
    // The integer option is stored with the registry's integer type, not as text.
    EXPECT_EQ(value.Type, rdInteger);
}

TEST(TeeProcsResources, LoadBitmapTakesTheFirstNameFound)
{
    TBitmap bitmap;
    // Neither name exists as a resource, so the bitmap stays empty and no exception is raised.
    TeeLoadBitmap(&bitmap, "NO_SUCH_BITMAP", "NOR_THIS_ONE");
    EXPECT_TRUE(bitmap.Empty());
    TObject object;
    // A plain TObject has no bitmap for the editor, so the bitmap is left empty.
    TeeGetBitmapEditor(&object, &bitmap);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(TeeProcsControls, EnableControlsSkipsNil)
{
    TControl a(nullptr);
    TControl b(nullptr);
    TControl* const controls[] = {&a, nullptr, &b};
    // The nullptr entry in the middle is skipped, and both controls around it change.
    EnableControls(false, controls);
    EXPECT_FALSE(a.Enabled());
    EXPECT_FALSE(b.Enabled());
    EnableControls(true, controls);
    EXPECT_TRUE(a.Enabled());

    // The variable is static so the captureless lambda below can write to it. A lambda with
    // captures could not be used for the hook in this way.
    static TControl* translated = nullptr;
    TeeTranslateControl(&a);  // no hook: nothing
    TeeTranslateHook = [](TControl* control) { translated = control; };
    TeeTranslateControl(&b, controls);
    EXPECT_EQ(translated, &b);
    // The hook is cleared so that later tests see no translation.
    TeeTranslateHook = nullptr;
}

TEST(TeeProcsShell, GotoURLOpensTheAddressAsOneShownArgumentAndIgnoresTheAnswer)
{
    // The launcher's ownership moves into SetProcessLauncher. The raw pointer is kept so the
    // recorded requests can be read afterwards.
    auto owned = std::make_unique<TRecordingProcessLauncher>();
    TRecordingProcessLauncher* launcher = owned.get();
    // Making the launch report a failure shows that TeeGotoURL ignores the answer: nothing is
    // thrown, and the second call is still made.
    launcher->Result = SE_ERR_NOASSOC;
    SetProcessLauncher(std::move(owned));
    TeeGotoURL(nullptr, "http://example.com/a b;$(rm -rf x)");
    TeeGotoURL(nullptr, "C:\\charts\\help.html");
    ASSERT_EQ(launcher->Requests().size(), 2u);
    const TLaunchRequest& first = launcher->Requests()[0];
    EXPECT_EQ(first.verb, "open");
    // The address, including spaces and shell characters, is passed unchanged as the file with
    // empty parameters. It is never split into a command line.
    EXPECT_EQ(first.file, "http://example.com/a b;$(rm -rf x)");
    EXPECT_EQ(first.parameters, "");
    EXPECT_EQ(first.showCommand, SW_SHOW);
    EXPECT_EQ(launcher->Requests()[1].file, "C:\\charts\\help.html");
    // Resetting the launcher keeps later tests from recording into a launcher that is no longer
    // inspected.
    SetProcessLauncher(nullptr);
}

// ===== Unit start and end ====================================================

class TeeProcsStartUp : public HeadlessFormsTest {};

TEST_F(TeeProcsStartUp, HandCursorIsScreenCursor2020WhileTheUnitRuns)
{
    // The test program's start ran without a screen; end the unit and start
    // it again with one.
    TeeProcsShutdown();
    // Ending the unit clears the palette and the field separator.
    EXPECT_TRUE(ColorPalette.empty());
    EXPECT_EQ(TeeFieldsSeparator, "");
    TeeProcsInit();
    // Starting the unit with a screen registers the hand cursor under 2020, refills the 20
    // colours, sets ";" as the separator and sets the earliest date that rounding changes to 1
    // January 1900.
    EXPECT_EQ(crTeeHand, 2020);
    EXPECT_NE(Screen->Cursors(2020), nullptr);
    EXPECT_EQ(ColorPalette.size(), 20u);
    EXPECT_EQ(TeeFieldsSeparator, ";");
    EXPECT_DOUBLE_EQ(TeeMinimumRoundDate, EncodeDate(1900, 1, 1));
    TeeProcsShutdown();
    // Ending the unit removes the cursor again. The final start restores the unit for the tests
    // that run after this one.
    EXPECT_EQ(Screen->Cursors(2020), nullptr);
    TeeProcsInit();
}
