// The doubles that are not finite numbers, for the tests of number texts.
#pragma once

#include <limits>

inline constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
