// Feeds arbitrary text to the formatters and number parsers: as a Format
// pattern and a CFormat pattern with a fixed set of arguments, and as the
// text StrToInt, StrToInt64, StrToFloat and the C parsers read. Raising
// EConvertError is the documented answer to bad text; anything else that
// escapes, or a crash, is a fault.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const WideString wide = u"wide \u00E9\u4E2D";
    const std::string ansi = "ansi";
    try {
        (void)Format(text, 42, -7, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(),
                     3.25, "text", ansi, wide, 'c', static_cast<const void*>(&wide), -1e300,
                     std::numeric_limits<double>::quiet_NaN());
    } catch (const EConvertError&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    (void)CFormat(text, 42, std::numeric_limits<std::int64_t>::min(), -7, 2.5, "text", wide, 'c', -0.0, 1e308,
                  std::numeric_limits<double>::infinity(), static_cast<const void*>(&wide),
                  static_cast<const char*>(nullptr));
    int value = 0;
    std::int64_t value64 = 0;
    double number = 0.0;
    (void)TryStrToInt(text, value);
    (void)TryStrToInt64(text, value64);
    (void)TryStrToFloat(text, number);
    try {
        (void)StrToInt(text);
    } catch (const EConvertError&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    try {
        (void)StrToFloat(text);
    } catch (const EConvertError&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    (void)CAtoi(text);
    (void)CAtof(text);
    // A parsed float written back and read again must give the same value.
    if (TryStrToFloat(text, number)) {
        double again = 0.0;
        if (!TryStrToFloat(Format("%.17e", number), again) || (again != number && !std::isnan(number)))
            __builtin_trap();
    }
    return 0;
}
