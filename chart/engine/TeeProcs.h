// The chart panel base and the engine's shared utilities.
//
// Only what the series code calls is declared here yet: the index sort and
// the default palette colour. The panel unit defines them.
#pragma once

#include "platform/classes/Color.h"
#include "platform/classes/Event.h"
#include "platform/rtl/Strings.h"

// Compares the items at two positions: negative, zero or positive.
using TTeeSortCompare = TDelegate<int(int a, int b)>;
// Exchanges the items at two positions.
using TTeeSortSwap = TDelegate<void(int a, int b)>;

// Sorts the positions startIndex..endIndex in place by quicksort, through the
// caller's comparison and exchange.
void TeeSort(int startIndex, int endIndex, const TTeeSortCompare& compare, const TTeeSortSwap& swap);

// The default palette's colour for an index (wrapping around the palette).
[[nodiscard]] TColor GetDefaultColor(int index);

// The date-time step after the largest table step not above `step` (the
// 365-day step when `step` is below them all).
[[nodiscard]] double NextDateTimeStep(double step);

// The date-time pattern for labels over a range of days: the short time
// format up to one day, else the short date format.
[[nodiscard]] AnsiString DateTimeDefaultFormat(double range);

// The date-time steps in days, index 0 (one microsecond) to 26 (365 days);
// index 27 stands for none.
inline constexpr int TeeDateTimeStepNone = 27;
extern const double DateTimeStep[28];

// The highest step index whose step lies within a microsecond of `value`;
// TeeDateTimeStepNone when none does.
[[nodiscard]] int FindDateTimeStep(double value);

// Moves `value` one step up or down: by `anIncrement` days, or with `exact`
// by calendar for the half-month, month and year steps (20 to 26).
void TeeDateTimeIncrement(bool exact, bool increment, double& value, double anIncrement, int step);

// The date without its time of day, at the start of the step's period.
[[nodiscard]] double TeeRoundDate(double date, int step);
