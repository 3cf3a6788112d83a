// Locale-aware string comparison: the order users see in sorted lists and the
// equality used to look names up.
//
// Every comparison goes through an ICU collator pinned to the "en_US" locale,
// never the machine's, so the order is the same everywhere. Case-sensitive
// comparisons use tertiary strength (accents and case count; lower case
// sorts before upper case, "a" < "A" < "b"); case-insensitive ones use
// secondary strength (accents count, case does not). Punctuation and blanks
// are never ignored: "co-op" and "coop" differ, and punctuation sorts before
// digits and letters. Text that differs only in characters the collator
// ignores entirely (control characters, for instance) compares equal.
//
// ANSI strings are Windows-1252 and are compared as the Unicode text they
// stand for. All results are -1, 0 or 1. The functions may be called from any
// thread.
#pragma once

#include "platform/rtl/Strings.h"

#include <string>
#include <string_view>

// Case-sensitive (tertiary) and case-insensitive (secondary) comparisons.
int AnsiCompareStr(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameStr(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
int WideCompareStr(std::u16string_view a, std::u16string_view b);
int WideCompareText(std::u16string_view a, std::u16string_view b);
bool WideSameStr(std::u16string_view a, std::u16string_view b);
bool WideSameText(std::u16string_view a, std::u16string_view b);

enum TCollateFlag : unsigned { cfIgnoreCase = 1 };

// The raw form under the comparisons above, for callers that hold buffers
// with explicit lengths: a length of -1 (or any negative length) means "up to
// the first NUL", and a null pointer is the empty string. `flags` combines
// TCollateFlag values. Answers -1, 0 or 1 (not the 1/2/3 of the operating
// system's own API).
int LocaleCompareWide(const char16_t* a, int lengthA, const char16_t* b, int lengthB, unsigned flags);

// Appends to `key` the collation key of ANSI `text` under the comparison that
// `flags` names (AnsiCompareStr, or AnsiCompareText with cfIgnoreCase): two
// keys compared byte by byte as unsigned bytes (std::string_view's compare)
// order as the comparison orders their texts. Worth it when each text takes
// part in many comparisons, as in a sort.
void AppendAnsiSortKey(std::string_view text, unsigned flags, std::string& key);
