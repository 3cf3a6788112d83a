// The chart panel base and the engine's shared utilities.
//
// Only what the series code calls is declared here yet: the index sort and
// the default palette colour. The panel unit defines them.
#pragma once

#include "platform/classes/Color.h"
#include "platform/classes/Event.h"

// Compares the items at two positions: negative, zero or positive.
using TTeeSortCompare = TDelegate<int(int a, int b)>;
// Exchanges the items at two positions.
using TTeeSortSwap = TDelegate<void(int a, int b)>;

// Sorts the positions startIndex..endIndex in place by quicksort, through the
// caller's comparison and exchange.
void TeeSort(int startIndex, int endIndex, const TTeeSortCompare& compare, const TTeeSortSwap& swap);

// The default palette's colour for an index (wrapping around the palette).
[[nodiscard]] TColor GetDefaultColor(int index);
