// Feeds arbitrary bytes to the date and time text functions: as a
// FormatDateTime pattern, as text for the three parsers and, through its first
// four bytes, as a DOS file date. Raising EConvertError is a fine answer; a
// crash, a hang or a broken round trip is not.
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void FuzzPattern(std::string_view pattern)
{
    // One morning before day zero and one evening after it, so both halves of
    // a 12-hour clock and both signs are formatted.
    const TDateTime values[] = {-1.25, 40617.0 + 80430.4 / 86400.0};
    for (const TDateTime value : values) {
        try {
            const std::string text = FormatDateTime(pattern, value);
            // Every pattern byte gives a bounded amount of text.
            Check(text.size() <= 64 + pattern.size() * 64);
        } catch (const Exception&) {
            Check(false);  // the values are valid, so formatting must not fail
        }
    }
}

// A parsed value is a valid one: its text reads back as the same text.
void CheckReadsBack(TDateTime value)
{
    const std::string text = DateTimeToStr(value);
    Check(DateTimeToStr(StrToDateTime(text)) == text);
}

void FuzzText(std::string_view text)
{
    TDateTime value = 0;
    if (TryStrToDateTime(text, value))
        CheckReadsBack(value);
    if (TryStrToDate(text, value)) {
        CheckReadsBack(value);
        Check(value == DateOf(value));
    }
    if (TryStrToTime(text, value)) {
        CheckReadsBack(value);
        Check(value >= 0.0 && value < 1.0);
    }
    try {
        (void)StrToDateTime(text);
    } catch (const EConvertError&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
}

void FuzzFileDate(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    uint32_t bits = 0;
    std::memcpy(&bits, data, 4);
    const auto fileDate = static_cast<int32_t>(bits);
    try {
        const TDateTime value = FileDateToDateTime(fileDate);
        Check(DateTimeToFileDate(value) == fileDate);
    } catch (const EConvertError&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzPattern(text);
    FuzzText(text);
    FuzzFileDate(data, size);
    return 0;
}
