// Weak stand-ins for what the engine calls of the panel unit (index sort,
// default palette, date-time steps), so the tests and benchmarks link before
// that unit lands; the unit's own definitions replace them.
#include "chart/engine/TeeProcs.h"

#include <array>
#include <cmath>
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

// clang-format off
[[gnu::weak]] extern const double DateTimeStep[28] = {
    1.0 / 86400000000.0, 1.0 / 86400000.0, 1.0 / 86400, 5.0 / 86400, 10.0 / 86400, 15.0 / 86400, 30.0 / 86400,
    1.0 / 1440, 5.0 / 1440, 10.0 / 1440, 15.0 / 1440, 30.0 / 1440, 1.0 / 24, 2.0 / 24, 6.0 / 24, 12.0 / 24,
    1, 2, 3, 7, 15, 30, 60, 90, 120, 182, 365, 0};
// clang-format on

[[gnu::weak]] double NextDateTimeStep(double step)
{
    for (int t = 25; t >= 0; --t) {
        if (DateTimeStep[t] <= step) {
            return DateTimeStep[t + 1];
        }
    }
    return DateTimeStep[26];
}

[[gnu::weak]] AnsiString DateTimeDefaultFormat(double range)
{
    return range <= 1 ? "hh:nn" : "dd/mm/yyyy";
}

[[gnu::weak]] int FindDateTimeStep(double value)
{
    for (int t = 26; t >= 0; --t) {
        if (std::fabs(DateTimeStep[t] - value) < DateTimeStep[0]) {
            return t;
        }
    }
    return 27;
}

[[gnu::weak]] void TeeDateTimeIncrement(bool, bool increment, double& value, double anIncrement, int)
{
    value += increment ? anIncrement : -anIncrement;
}

[[gnu::weak]] double TeeRoundDate(double date, int)
{
    return date <= 0 ? date : std::floor(date);
}
