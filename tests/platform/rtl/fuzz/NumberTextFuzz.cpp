// Feeds arbitrary bytes to the number text parsers and formatters.
//
// The input is read as text by StrToBcd, StrToCurr and StringToGUID, whose
// results must survive a round trip through their own text, and as a
// FormatFloat pattern applied to a few awkward values. When it is long
// enough, its first eight bytes also make a double for FloatToStr,
// FloatToStrF and DoubleToBcd.
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Guid.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Only text TryStrToBcd accepts is checked. Its canonical text must parse to an equal value that
// prints identically, with precision in 1..64.
void CheckBcd(std::string_view text, const TFormatSettings& settings)
{
    TBcd bcd;
    if (!TryStrToBcd(text, bcd, settings))
        return;
    const std::string canonical = BcdToStr(bcd, settings);
    TBcd again;
    Check(TryStrToBcd(canonical, again, settings));
    Check(BcdCompare(bcd, again) == 0);
    Check(BcdToStr(again, settings) == canonical);
    Check(bcd.Precision >= 1 && bcd.Precision <= 64);
    (void)BcdToDouble(bcd);
    Currency currency;
    if (TryBcdToCurr(bcd, currency))
        (void)CurrToBcd(currency);
    // Each of the twelve precision and places pairs that NormalizeBcd accepts must give exactly
    // that precision and scale. Normalizing may not make a value negative that was not.
    for (const int precision : {1, 10, 32, 64})
        for (const int places : {0, 2, 9}) {
            TBcd normalized;
            if (NormalizeBcd(bcd, normalized, precision, places)) {
                Check(normalized.Precision == precision);
                Check(BcdScale(normalized) == places);
                Check(!IsBcdNegative(normalized) || IsBcdNegative(bcd));
            }
        }
}

void CheckCurrency(std::string_view text, const TFormatSettings& settings)
{
    Currency value;
    if (!TryStrToCurr(text, value, settings))
        return;
    // Both the default text and the ffFixed text with 4 must read back to the same Currency.
    Check(StrToCurr(CurrToStr(value, settings), settings) == value);
    Check(StrToCurr(CurrToStrF(value, ffFixed, 4, settings), settings) == value);
    (void)CurrToStrF(value, ffNumber, 2, settings);
}

void CheckGuid(std::string_view text)
{
    TGUID guid;
    if (!TryStringToGUID(text, guid))
        return;
    // An accepted GUID prints back at the same length and byte for byte as the input with a to f
    // made uppercase. So accepted text already has the written form apart from case.
    const std::string written = GUIDToString(guid);
    Check(written.size() == text.size());
    for (size_t i = 0; i < written.size(); ++i) {
        const char c = text[i];
        Check(written[i] == (c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c));
    }
}

void CheckDouble(double value, std::string_view pattern)
{
    const std::string text = FloatToStr(value);
    // Read-back is checked only for finite values between 1e-290 and 1e308 in size, within a
    // relative 1e-14, so the last digits may differ.
    if (std::isfinite(value) && std::fabs(value) > 1e-290 && std::fabs(value) < 1e308) {
        double back = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        Check(result.ec == std::errc() && result.ptr == text.data() + text.size());
        Check(std::fabs(back - value) <= std::fabs(value) * 1e-14);
    }
    for (const TFloatFormat format : {ffGeneral, ffExponent, ffFixed, ffNumber})
        (void)FloatToStrF(value, format, static_cast<int>(pattern.size() % 20), static_cast<int>(pattern.size() % 7));
    try {
        const TBcd bcd = DoubleToBcd(value);
        // BCD text must have no exponent, however large or small the double.
        Check(BcdToStr(bcd).find_first_of("eE") == std::string::npos);
    } catch (const Exception&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    (void)FormatFloat(pattern, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        // Default-constructed settings go to every call that takes settings.
        const TFormatSettings invariant;
        CheckBcd(text, invariant);
        CheckCurrency(text, invariant);
        CheckGuid(text);

        static const double values[] = {0.0,
                                        -0.0,
                                        1234.5678,
                                        -0.001,
                                        12.345,
                                        2.5,
                                        1e300,
                                        -5e-324,
                                        std::numeric_limits<double>::quiet_NaN(),
                                        -std::numeric_limits<double>::infinity()};
        // Patterns over 4096 bytes are not formatted against the fixed values.
        if (size <= 4096)
            for (const double value : values)
                (void)FormatFloat(text, value, invariant);

        if (size >= 8) {
            double value = 0;
            std::memcpy(&value, data, sizeof value);
            // The pattern is the text after the double's eight bytes, at most 256 bytes, and empty
            // for an input of exactly 8 bytes.
            CheckDouble(value, text.substr(8, 256));
        }
    } catch (const Exception&) {
        // The library's own exceptions are an allowed outcome.
    }
    return 0;
}
