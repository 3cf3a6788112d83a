/*
 * Converts text between Windows-1252 bytes, UTF-16 and UTF-8 through ICU, and provides the 1-based
 * search, trimming, case, comparison, replacement and line-break helpers. Every ANSI conversion
 * goes through one process-wide converter that Ansi() opens on first use, and each call holds that
 * converter's mutex for its whole duration. Unicode headed for ANSI is first composed to NFC when
 * it needs it, so a letter followed by a combining mark can land on a single code-page byte.
 * Normalising and ICU case mapping retry once, using the length ICU reports when the first buffer
 * overflows. The byte helpers work on bytes directly and, apart from the Ansi* case functions,
 * know only ASCII letters.
 */
#include "platform/rtl/Strings.h"

#include "platform/rtl/Exception.h"

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// One converter for Windows-1252, opened on first use. ICU converters are not
// thread-safe, so calls share it under a lock; conversions are short.
struct AnsiConverter {
    // Owned by this struct and closed by the destructor. It is used only while `lock` is held.
    UConverter* converter = nullptr;
    std::mutex lock;

    // Runs inside Ansi()'s function-local static. If it throws, the static stays uninitialised and
    // the next call to Ansi() tries to open the converter again.
    AnsiConverter()
    {
        UErrorCode status = U_ZERO_ERROR;
        converter = ucnv_open("windows-1252", &status);
        if (U_FAILURE(status))
            throw Exception("The Windows-1252 converter is not available");
        // Unmappable characters become '?', as the platform's ANSI code page does.
        status = U_ZERO_ERROR;
        ucnv_setSubstChars(converter, "?", 1, &status);
    }
    ~AnsiConverter() { ucnv_close(converter); }
};

// C++ guarantees the static is built once, even when several threads make the first call at the
// same moment. It is destroyed at program exit.
AnsiConverter& Ansi()
{
    static AnsiConverter instance;
    return instance;
}

// The composing (NFC) normaliser, ICU's own and never freed.
const UNormalizer2* Nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        throw EConvertError("The Unicode normaliser is not available");
    return nfc;
}

// Whether the text is in composed form (NFC) as it is. Nothing below U+0300,
// the first combining mark, composes or decomposes, so such text (ASCII, the
// Latin-1 letters) is answered without asking the normaliser.
bool IsComposed(std::u16string_view wide)
{
    if (std::all_of(wide.begin(), wide.end(), [](char16_t ch) { return ch < 0x300; }))
        return true;
    UErrorCode status = U_ZERO_ERROR;
    // The quick check can answer "maybe". Only a firm yes skips Compose; a "maybe" or an error
    // sends the text through the full normaliser, which gives the right result either way.
    const UNormalizationCheckResult check = unorm2_quickCheck(Nfc(), reinterpret_cast<const UChar*>(wide.data()),
                                                              static_cast<int32_t>(wide.size()), &status);
    return U_SUCCESS(status) && check == UNORM_YES;
}

WideString Compose(std::u16string_view wide)
{
    const UNormalizer2* nfc = Nfc();
    UErrorCode status = U_ZERO_ERROR;
    // Composing mostly shortens text; the few characters it lengthens take
    // a second call with the length asked for.
    WideString out(wide.size(), u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        const int32_t n =
            unorm2_normalize(nfc, reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                             reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &status);
        // On overflow ICU still reports the needed length in `n`, so the second pass gets a buffer
        // of exactly that size. If that pass also fails, the loop ends and the function throws.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<size_t>(n));
            continue;
        }
        // The not-terminated warning only means the result filled the buffer exactly, leaving no
        // room for a NUL. The length comes from `n`, so that is accepted.
        if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
            break;
        out.resize(static_cast<size_t>(n));
        return out;
    }
    throw EConvertError("Cannot compose Unicode text");
}

}  // namespace

// Windows-1252 turns each byte into exactly one UTF-16 unit, so a buffer of ansi.size() units
// always fits. Empty input returns before the converter is ever opened.
WideString AnsiToWide(std::string_view ansi)
{
    if (ansi.empty())
        return {};
    AnsiConverter& c = Ansi();
    std::lock_guard guard(c.lock);
    WideString out(ansi.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(c.converter, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              ansi.data(), static_cast<int32_t>(ansi.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw EConvertError("Cannot convert text to Unicode");
    out.resize(static_cast<size_t>(n));
    return out;
}

AnsiString WideToAnsi(std::u16string_view wide)
{
    if (wide.empty())
        return {};
    // A letter and its combining mark become the one letter the code page
    // may hold; text already composed is converted as it is.
    WideString composed;
    // For example, "e" followed by U+0301 composes to U+00E9, which the code page holds as the
    // single byte 0xE9 instead of "e?".
    if (!IsComposed(wide)) {
        composed = Compose(wide);
        // `composed` is declared in the outer scope so the buffer that `wide` now views lives
        // until the conversion below has finished.
        wide = composed;
    }
    AnsiConverter& c = Ansi();
    std::lock_guard guard(c.lock);
    // A surrogate pair gives one '?', so the UTF-16 length is enough.
    AnsiString out(wide.size(), '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n =
        ucnv_fromUChars(c.converter, out.data(), static_cast<int32_t>(out.size()),
                        reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw EConvertError("Cannot convert Unicode text");
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string WideToUtf8(std::u16string_view wide)
{
    if (wide.empty())
        return {};
    // One UTF-16 unit gives at most 3 UTF-8 bytes, and a surrogate pair (2 units) gives 4, so
    // three bytes per unit is always enough.
    std::string out(wide.size() * 3, '\0');
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Lone surrogates become U+FFFD instead of failing the conversion.
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &n, reinterpret_cast<const UChar*>(wide.data()),
                       static_cast<int32_t>(wide.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw EConvertError("Cannot convert Unicode text to UTF-8");
    out.resize(static_cast<size_t>(n));
    return out;
}

WideString Utf8ToWide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    // One UTF-8 byte yields at most one UTF-16 unit: a 4-byte sequence becomes a 2-unit surrogate
    // pair. The input length therefore bounds the output.
    WideString out(utf8.size(), u'\0');
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Malformed sequences become U+FFFD.
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &n, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw EConvertError("Cannot convert UTF-8 text to Unicode");
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string AnsiToUtf8(std::string_view ansi)
{
    // Pure ASCII, by far the common case, needs no conversion.
    if (std::all_of(ansi.begin(), ansi.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
        return std::string(ansi);
    // Bytes below 0x80 are identical in Windows-1252 and UTF-8, so "abc" is copied as it is. For
    // "caf\xE9", the byte 0xE9 goes through UTF-16 and comes out as "caf\xC3\xA9".
    return WideToUtf8(AnsiToWide(ansi));
}

AnsiString Utf8ToAnsi(std::string_view utf8)
{
    // Any byte at or above 0x80 belongs to a multi-byte UTF-8 sequence, so only text containing
    // such a byte is decoded and converted.
    if (std::all_of(utf8.begin(), utf8.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
        return AnsiString(utf8);
    return WideToAnsi(Utf8ToWide(utf8));
}

// An empty needle answers 0 (not found) rather than 1. Pos("lo", "hello") finds the needle at
// offset 3 and answers 4.
int Pos(std::string_view needle, std::string_view haystack)
{
    if (needle.empty())
        return 0;
    size_t at = haystack.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// An index below 1 is clamped to 1 without shortening `count`, so SubString("hello", 0, 2) gives
// "he". substr caps the length at the end of the string, so SubString("hello", 4, 10) gives "lo".
AnsiString SubString(std::string_view s, int index, int count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || static_cast<size_t>(index) > s.size())
        return {};
    return AnsiString(s.substr(static_cast<size_t>(index) - 1, static_cast<size_t>(count)));
}

// Trim("\t a b \r\n") gives "a b". Blanks inside the text are kept.
AnsiString Trim(std::string_view s)
{
    return TrimRight(TrimLeft(s));
}

AnsiString TrimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsBlankByte(s[i]))
        ++i;
    return AnsiString(s.substr(i));
}

AnsiString TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && IsBlankByte(s[n - 1]))
        --n;
    return AnsiString(s.substr(0, n));
}

namespace {

// Bytes at or above 0x80 are negative as char, so they fall outside 'a'..'z' and pass through
// unchanged.
char AsciiUpper(char ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
}
char AsciiLower(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
}

// Windows-1252 case pairs outside ASCII: the Latin-1 letters (except the
// multiplication and division signs, and ß, which has no single capital) and
// the four letters placed in 0x80..0x9F.
unsigned char AnsiUpperByte(unsigned char b)
{
    if (b >= 'a' && b <= 'z')
        return static_cast<unsigned char>(b - 32);
    // The lower-case block 0xE0..0xFE sits exactly 32 above its capitals. For example, 0xE9
    // becomes 0xC9.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<unsigned char>(b - 32);
    switch (b) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return b;
    }
}

unsigned char AnsiLowerByte(unsigned char b)
{
    if (b >= 'A' && b <= 'Z')
        return static_cast<unsigned char>(b + 32);
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<unsigned char>(b + 32);
    switch (b) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return b;
    }
}

// Each byte reaches `map` as 0..255, not as a negative char. This is what lets the mappers test
// ranges such as 0xE0..0xFE.
template <typename Map>
AnsiString MapBytes(std::string_view s, Map map)
{
    AnsiString out(s);
    for (char& ch : out)
        ch = static_cast<char>(map(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace

AnsiString UpperCase(std::string_view s)
{
    // Only a..z change, so Windows-1252 letters keep their case here. AnsiUpperCase also maps
    // those letters.
    AnsiString out(s);
    std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
    return out;
}

AnsiString LowerCase(std::string_view s)
{
    AnsiString out(s);
    std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
    return out;
}

AnsiString AnsiUpperCase(std::string_view s)
{
    return MapBytes(s, AnsiUpperByte);
}
AnsiString AnsiLowerCase(std::string_view s)
{
    return MapBytes(s, AnsiLowerByte);
}

namespace {

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

WideString MapCase(std::u16string_view s, CaseMapper map)
{
    // The 8 spare units let a few expanding mappings (ß becomes "SS") fit on the first pass. The
    // empty locale string selects ICU's root locale, so the result does not depend on the process
    // locale.
    WideString out(s.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = map(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                        reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // Some letters map to several; the first call told us how many.
            out.assign(static_cast<size_t>(n), u'\0');
            continue;
        }
        if (U_FAILURE(status))
            throw EConvertError("Cannot change the case of Unicode text");
        out.resize(static_cast<size_t>(n));
        return out;
    }
    throw EConvertError("Cannot change the case of Unicode text");
}

}  // namespace

WideString WideUpperCase(std::u16string_view s)
{
    return MapCase(s, u_strToUpper);
}
WideString WideLowerCase(std::u16string_view s)
{
    return MapCase(s, u_strToLower);
}

int CompareStr(std::string_view a, std::string_view b)
{
    // std::string compares bytes as unsigned char, so bytes at or above 0x80 sort after ASCII. The
    // result is folded to exactly -1, 0 or 1.
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareText(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Both sides are upper-cased before comparing. Because 'a' becomes 0x41, which is below
        // '_' (0x5F), letters sort before the underscore. When one string is a prefix of the
        // other, the shorter sorts first: CompareText("ab", "ABC") is -1.
        auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
        auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b)
{
    // The length test settles strings of different lengths without running the byte loop.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

AnsiString StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern, unsigned flags)
{
    if (oldPattern.empty())
        return AnsiString(s);
    const bool ignoreCase = (flags & rfIgnoreCase) != 0;
    // UpperCase keeps the length, so a position found in `searchIn` is the same position in `s`.
    // The text that is not replaced is copied from `s` with its case intact: StringReplace("aXa",
    // "x", "-", rfIgnoreCase | rfReplaceAll) gives "a-a".
    const AnsiString searchIn = ignoreCase ? UpperCase(s) : AnsiString(s);
    const AnsiString pattern = ignoreCase ? UpperCase(oldPattern) : AnsiString(oldPattern);
    AnsiString out;
    size_t from = 0;
    while (from <= s.size()) {
        size_t at = searchIn.find(pattern, from);
        if (at == AnsiString::npos)
            break;
        out.append(s.substr(from, at - from));
        out.append(newPattern);
        // The search resumes after the replaced text, so new text is never rescanned. Replacing
        // "aa" with "a" in "aaa" matches at 0, resumes at 2, finds nothing more and gives "aa".
        from = at + pattern.size();
        if ((flags & rfReplaceAll) == 0)
            break;
    }
    // Appends the text after the last match, or the whole input when nothing matched, since `from`
    // is then still 0.
    if (from < s.size())
        out.append(s.substr(from));
    return out;
}

AnsiString AdjustLineBreaks(std::string_view s, TTextLineBreakStyle style)
{
    const std::string_view lineBreak = style == tlbsCRLF ? "\r\n" : "\n";
    AnsiString out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        // A pair of different break characters is one break.
        if (i + 1 < s.size() && (s[i + 1] == '\r' || s[i + 1] == '\n') && s[i + 1] != c)
            ++i;
        out += lineBreak;
    }
    return out;
}
