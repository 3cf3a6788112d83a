// Weak stand-ins for the panel unit's sort and palette, so the series code
// links before that unit does; the unit's own definitions replace them.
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

[[gnu::weak]] double NextDateTimeStep(double step)
{
    // Seconds, minutes, hours and days of the date-time step table.
    static constexpr double steps[] = {1.0 / 86400000000.0,
                                       1.0 / 86400000.0,
                                       1.0 / 86400,
                                       5.0 / 86400,
                                       10.0 / 86400,
                                       15.0 / 86400,
                                       30.0 / 86400,
                                       1.0 / 1440,
                                       5.0 / 1440,
                                       10.0 / 1440,
                                       15.0 / 1440,
                                       30.0 / 1440,
                                       1.0 / 24,
                                       2.0 / 24,
                                       6.0 / 24,
                                       12.0 / 24,
                                       1,
                                       2,
                                       3,
                                       7,
                                       15,
                                       30,
                                       60,
                                       90,
                                       120,
                                       182,
                                       365};
    for (int t = 25; t >= 0; --t) {
        if (steps[t] <= step) {
            return steps[t + 1];
        }
    }
    return steps[26];
}

[[gnu::weak]] AnsiString DateTimeDefaultFormat(double range)
{
    return range <= 1 ? "hh:nn" : "dd/mm/yyyy";
}

[[gnu::weak]] extern const double DateTimeStep[28] = {1.0 / 86400000000.0,
                                                      1.0 / 86400000.0,
                                                      1.0 / 86400,
                                                      5.0 / 86400,
                                                      10.0 / 86400,
                                                      15.0 / 86400,
                                                      30.0 / 86400,
                                                      1.0 / 1440,
                                                      5.0 / 1440,
                                                      10.0 / 1440,
                                                      15.0 / 1440,
                                                      30.0 / 1440,
                                                      1.0 / 24,
                                                      2.0 / 24,
                                                      6.0 / 24,
                                                      12.0 / 24,
                                                      1,
                                                      2,
                                                      3,
                                                      7,
                                                      15,
                                                      30,
                                                      60,
                                                      90,
                                                      120,
                                                      182,
                                                      365,
                                                      0};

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
