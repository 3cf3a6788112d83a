// The chart panel unit: the windowed control at the root of every chart and
// the routines and tables the whole chart library shares.
//
// The panel (TCustomTeePanel) owns the 3D canvas and the view settings,
// works out the chart area inside border, bevels and margins on every
// drawing, draws through the canvas's off-screen bitmap (or directly) and
// hands mouse and panel events to registered listeners. What a chart looks
// like is drawn by the descendants' InternalDraw; the extended panel adds
// the back fill and picture, the zoom settings and the rubber band.
//
// Contents
//   1. Date-time steps and date stepping
//   2. Hit-test geometry
//   3. Sorting, unique names, separated fields, number formats
//   4. The default colour palette
//   5. Options, bitmaps from resources, control helpers
//   9. Unit start-up
#pragma once

#include <span>
#include <vector>

#include "platform/classes/Color.h"
#include "platform/classes/Event.h"
#include "platform/gdi/WinTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

class TBitmap;
class TComponent;
class TControl;
class TObject;

using TRect = RECT;
using TPoint = POINT;

// ===== 1. Date-time steps and date stepping =================================

// The label steps of date-time axes, shortest first.
enum TDateTimeStep {
    dtOneMicroSecond,
    dtOneMillisecond,
    dtOneSecond,
    dtFiveSeconds,
    dtTenSeconds,
    dtFifteenSeconds,
    dtThirtySeconds,
    dtOneMinute,
    dtFiveMinutes,
    dtTenMinutes,
    dtFifteenMinutes,
    dtThirtyMinutes,
    dtOneHour,
    dtTwoHours,
    dtSixHours,
    dtTwelveHours,
    dtOneDay,
    dtTwoDays,
    dtThreeDays,
    dtOneWeek,
    dtHalfMonth,
    dtOneMonth,
    dtTwoMonths,
    dtThreeMonths,
    dtFourMonths,
    dtSixMonths,
    dtOneYear,
    dtNone
};
inline constexpr int TeeDateTimeStepCount = dtNone + 1;

// The length of each step in days, in enumeration order (months are 30
// days, half a month 15, a year 365; dtNone counts as one day).
inline constexpr double DateTimeStep[TeeDateTimeStepCount] = {
    1.0 / 86400000000.0,  // dtOneMicroSecond
    1.0 / 86400000.0,     // dtOneMillisecond
    1.0 / 86400.0,        // dtOneSecond
    5.0 / 86400.0,        // dtFiveSeconds
    10.0 / 86400.0,       // dtTenSeconds
    15.0 / 86400.0,       // dtFifteenSeconds
    30.0 / 86400.0,       // dtThirtySeconds
    60.0 / 86400.0,       // dtOneMinute
    300.0 / 86400.0,      // dtFiveMinutes
    600.0 / 86400.0,      // dtTenMinutes
    900.0 / 86400.0,      // dtFifteenMinutes
    1800.0 / 86400.0,     // dtThirtyMinutes
    1.0 / 24.0,           // dtOneHour
    1.0 / 12.0,           // dtTwoHours
    1.0 / 4.0,            // dtSixHours
    1.0 / 2.0,            // dtTwelveHours
    1.0,                  // dtOneDay
    2.0,                  // dtTwoDays
    3.0,                  // dtThreeDays
    7.0,                  // dtOneWeek
    15.0,                 // dtHalfMonth
    30.0,                 // dtOneMonth
    60.0,                 // dtTwoMonths
    90.0,                 // dtThreeMonths
    120.0,                // dtFourMonths
    182.0,                // dtSixMonths
    365.0,                // dtOneYear
    1.0                   // dtNone
};

// Dates at or before it are not rounded (1 January 1900).
extern TDateTime TeeMinimumRoundDate;

// The length of the next larger step after the one `step` reaches: 1 day
// gives 2 days, anything from six months on gives a year, and a length below
// one microsecond gives a year too.
[[nodiscard]] double NextDateTimeStep(double step);
// The step whose length is `step` (within a microsecond), else dtNone.
[[nodiscard]] TDateTimeStep FindDateTimeStep(double step);
// The short date format for steps longer than a day, else the short time
// format. (Days in a month are the runtime's DaysInMonth.)
[[nodiscard]] AnsiString DateTimeDefaultFormat(double step);
// Midnight of `date` moved to the start of its half month, month or year for
// those steps; dates at or before TeeMinimumRoundDate are returned as given.
[[nodiscard]] TDateTime TeeRoundDate(TDateTime date, TDateTimeStep step);
// Moves `value` one step up (`increment`) or down. Calendar steps (half
// month to a year) move by the calendar when `isDateTime`, landing on
// midnight; every other case adds or takes away `anIncrement`. A yearly step
// from 29 February into a common year raises the runtime's invalid-date
// error.
void TeeDateTimeIncrement(bool isDateTime, bool increment, double& value, double anIncrement, TDateTimeStep step);

// ===== 2. Hit-test geometry =================================================

// Whether `p` lies within `tolerance` + 1 pixels of the segment (x0, y0) to
// (x1, y1); its end points always count.
[[nodiscard]] bool PointInLine(const TPoint& p, int x0, int y0, int x1, int y1, int tolerance);
[[nodiscard]] bool PointInLine(const TPoint& p, const TPoint& a, const TPoint& b, int tolerance);
[[nodiscard]] bool PointInLine(const TPoint& p, int x0, int y0, int x1, int y1);
[[nodiscard]] bool PointInLine(const TPoint& p, const TPoint& a, const TPoint& b);
[[nodiscard]] bool PointInLineTolerance(const TPoint& p, int x0, int y0, int x1, int y1, int tolerance);
// Even-odd crossing rule: a point on a left edge is inside, on a right edge
// outside. False for no points.
[[nodiscard]] bool PointInPolygon(const TPoint& p, std::span<const TPoint> points);
// The points 0..high of the array.
[[nodiscard]] bool PointInPolygon(const TPoint& p, const TPoint* points, int high);
[[nodiscard]] bool PointInTriangle(const TPoint& p, const TPoint& a, const TPoint& b, const TPoint& c);
// The triangle (x0, y0), ((x0 + x1) div 2, y1), (x1, y0).
[[nodiscard]] bool PointInTriangle(const TPoint& p, int x0, int x1, int y0, int y1);
// The triangle (x0, y0), (x1, (y0 + y1) div 2), (x0, y1).
[[nodiscard]] bool PointInHorizTriangle(const TPoint& p, int y0, int y1, int x0, int x1);
// The ellipse inscribed in the rectangle; false when it has no width or height.
[[nodiscard]] bool PointInEllipse(const TPoint& p, int left, int top, int right, int bottom);
[[nodiscard]] bool PointInEllipse(const TPoint& p, const TRect& rect);
// (x, y) = where the lines through the two segments meet; true when the
// segments themselves cross.
[[nodiscard]] bool CrossingLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                                 double& x, double& y);

// ===== 3. Sorting, unique names, separated fields, number formats ===========

// Compare(a, b) < 0, 0 or > 0 as item a sorts before, with or after item b.
using TTeeSortCompare = TDelegate<int(int a, int b)>;
using TTeeSortSwap = TDelegate<void(int a, int b)>;

// Quicksort of the items startIndex..endIndex by their indexes: the caller
// owns the data and exchanges items in `swap`.
void TeeSort(int startIndex, int endIndex, const TTeeSortCompare& compare, const TTeeSortSwap& swap);
// `prefix` followed by the lowest number from 1 up that names no component
// of `owner` (prefix + "1" without an owner).
[[nodiscard]] AnsiString TeeGetUniqueName(TComponent* owner, const AnsiString& prefix);

// The separator of TeeNumFields and TeeExtractField: ";".
extern AnsiString TeeFieldsSeparator;
// 0 for "", else one more than the separators in the text.
[[nodiscard]] int TeeNumFields(const AnsiString& text);
[[nodiscard]] int TeeNumFields(const AnsiString& text, const AnsiString& separator);
// Field `index` counted from 1; "" for "" or an index below 1; any index past
// the last separator gives the last field.
[[nodiscard]] AnsiString TeeExtractField(const AnsiString& text, int index);
[[nodiscard]] AnsiString TeeExtractField(const AnsiString& text, int index, const AnsiString& separator);

// A number format written with "," for thousands and "." for decimals, in
// the separators of the format settings; LocalToStandardFormat goes back.
// Both leave the format as it is when the two separators are the same.
[[nodiscard]] AnsiString StandardToLocalFormat(const AnsiString& format);
[[nodiscard]] AnsiString LocalToStandardFormat(const AnsiString& format);
// Every `oldChar` becomes `newChar`; the character 0 as `newChar` deletes them.
[[nodiscard]] AnsiString ReplaceChar(const AnsiString& text, char oldChar, char newChar);
[[nodiscard]] AnsiString TeeStr(int number);

// ===== 4. The default colour palette ========================================

// The colours handed out to series and points without a colour of their own.
extern std::vector<TColor> ColorPalette;
// The 20 colours of the default palette, red first.
[[nodiscard]] std::span<const TColor> TeeDefaultPalette();
// ColorPalette[index mod its length]; a negative index counts from the end
// and an empty palette answers from the default one.
[[nodiscard]] TColor GetDefaultColor(int index);
void SetDefaultColorPalette();
// Fewer than two colours set the default palette.
void SetDefaultColorPalette(std::span<const TColor> colors);

// ===== 5. Options, bitmaps from resources, control helpers ==================

// The registry key of the library's options, below the current user.
inline constexpr const char* TeeOptionsKey = "SOFTWARE\\Dunmorrow Software\\Plimsort Pro\\Editor";

// A stored option of the options key, or `defaultValue` when the key or the
// value is missing.
[[nodiscard]] bool TeeReadBoolOption(const AnsiString& key, bool defaultValue);
[[nodiscard]] int TeeReadIntegerOption(const AnsiString& key, int defaultValue);
[[nodiscard]] AnsiString TeeReadStringOption(const AnsiString& key, const AnsiString& defaultValue);
// Writes an option, creating the key when missing.
void TeeSaveBoolOption(const AnsiString& key, bool value);
void TeeSaveIntegerOption(const AnsiString& key, int value);
void TeeSaveStringOption(const AnsiString& key, const AnsiString& value);

// Loads the bitmap resource `name1`, else `name2`, into `bitmap`; nothing
// happens when neither exists.
void TeeLoadBitmap(TBitmap* bitmap, const AnsiString& name1, const AnsiString& name2);
// The bitmap of an object's editor: its class name, else its parent class's.
void TeeGetBitmapEditor(TObject* object, TBitmap* bitmap);

// Sets Enabled of every control given (nullptr entries are skipped).
void EnableControls(bool enable, std::span<TControl* const> controls);

// The translation routine of a language unit, none by default.
using TTeeTranslateHook = void (*)(TControl* control);
extern TTeeTranslateHook TeeTranslateHook;
// Hand the control to TeeTranslateHook when one is installed.
void TeeTranslateControl(TControl* control);
void TeeTranslateControl(TControl* control, std::span<TControl* const> exclude);

// ===== 9. Unit start-up =====================================================

// The screen cursor number of the chart's hand, loaded from the cursor
// resource "TEE_CURSOR_HAND".
inline constexpr int crTeeHand = 2020;

// Counted, after TeCanvasInit (which it runs): sets the default palette and
// the minimum rounding date, and registers the hand as screen cursor 2020
// when the screen exists. The last shutdown empties the palette, removes
// the cursor and clears TeeFieldsSeparator.
void TeeProcsInit();
void TeeProcsShutdown();
