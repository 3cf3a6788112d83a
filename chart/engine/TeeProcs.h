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
