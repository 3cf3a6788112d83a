// Float-to-integer conversions and MulDiv; Round and RoundToInt are inline
// in the header.
#include "platform/rtl/Numeric.h"

#include <cmath>
#include <cstdlib>

int64_t Trunc(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    // 2^63 is the first double past INT64_MAX; -2^63 is INT64_MIN exactly.
    if (value >= 0x1p63)
        return INT64_MAX;
    if (value < -0x1p63)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

double Int(double value) noexcept
{
    return std::trunc(value);
}

double Frac(double value) noexcept
{
    return value - std::trunc(value);
}

int64_t Ceil(double value) noexcept
{
    return Trunc(std::ceil(value));
}

int64_t Floor(double value) noexcept
{
    return Trunc(std::floor(value));
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) noexcept
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    // |a * b| <= 2^62 and |c| <= 2^31, so twice the magnitude still fits.
    const uint64_t magnitude = static_cast<uint64_t>(std::llabs(product));
    const uint64_t divisor = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(c)));
    // floor(|p| / |c| + 1/2): halves move away from zero.
    const uint64_t quotient = (2 * magnitude + divisor) / (2 * divisor);
    if (negative) {
        if (quotient > uint64_t{1} << 31)
            return -1;
        return static_cast<int32_t>(-static_cast<int64_t>(quotient));
    }
    if (quotient > static_cast<uint64_t>(INT32_MAX))
        return -1;
    return static_cast<int32_t>(quotient);
}

bool IsNan(double value) noexcept
{
    return std::isnan(value);
}

bool IsInfinite(double value) noexcept
{
    return std::isinf(value);
}
