// Weak stand-ins for the panel unit's sort and palette, so the series code
// links before that unit does; the unit's own definitions replace them.
#include "chart/engine/TeeProcs.h"

#include <array>
#include <utility>

[[gnu::weak]] void TeeSort(int startIndex, int endIndex, const TTeeSortCompare& compare, const TTeeSortSwap& swap)
{
    // Insertion sort by adjacent exchanges: enough for the test sizes.
    for (int i = startIndex + 1; i <= endIndex; ++i) {
        for (int j = i; j > startIndex && compare(j - 1, j) > 0; --j) {
            swap(j - 1, j);
        }
    }
}

[[gnu::weak]] TColor GetDefaultColor(int index)
{
    static constexpr std::array<TColor, 4> palette{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    return palette[static_cast<size_t>(index) % palette.size()];
}
