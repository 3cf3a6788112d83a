// Memory and string utilities of the dataset engine; see MemUtils.h.
#include "data/engine/MemUtils.h"

#include "platform/rtl/Collation.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char* const kMemUtilsUnit = "MemUtils";

// Reads character i through memcpy, so callers may pass a pointer at any byte alignment; i counts
// characters, not bytes.
char16_t CharAt(const char16_t* s, int32_t i)
{
    char16_t c;
    std::memcpy(&c, s + i, sizeof c);
    return c;
}

// Writes with a byte copy for the same reason; the caller must own room for index i.
void PutChar(char16_t* s, int32_t i, char16_t c)
{
    std::memcpy(s + i, &c, sizeof c);
}

// Length of a 0-terminated wide string, looking at no more than `maxLen`
// characters when maxLen is not negative.
int32_t BoundedLenW(const char16_t* s, int32_t maxLen)
{
    if (!s)
        return 0;
    int32_t n = 0;
    // A negative maxLen means no bound, so the scan stops only at a 0; with maxLen 3 and "abcd" it
    // answers 3 without reading the fourth character.
    while ((maxLen < 0 || n < maxLen) && CharAt(s, n) != 0)
        ++n;
    return n;
}

// The wide text as aligned characters for the collator.
WideString WideText(const char16_t* s, int32_t maxLen)
{
    const int32_t n = BoundedLenW(s, maxLen);
    // Copies into an owned string so the collator gets a plain pointer and an explicit length; a
    // null or empty source yields an empty string and skips the copy.
    WideString text(static_cast<size_t>(n), u'\0');
    if (n > 0)
        std::memcpy(text.data(), s, static_cast<size_t>(n) * sizeof(char16_t));
    return text;
}

void CheckUnicodeSupport()
{
    Assert(!IsWin9x(), "Unicode support on Win9x", kMemUtilsUnit);
}

// Both strings are cut at the same maxLen, so with maxLen 2 "abX" and "abY" compare equal.
int CompareWide(const char16_t* s1, const char16_t* s2, int32_t maxLen, unsigned flags)
{
    // The check runs before any copying, so on the failing platform no conversion work is done.
    CheckUnicodeSupport();
    const WideString a = WideText(s1, maxLen);
    const WideString b = WideText(s2, maxLen);
    return LocaleCompareWide(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), flags);
}

std::string_view Text(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}

}  // namespace

// --- Copies and fills -------------------------------------------------------------

void CopyBuffer(const void* src, void* dst, int32_t count)
{
    if (count > 0)
        std::memmove(dst, src, static_cast<size_t>(count));
}

void CopyBufferAnsi(const AnsiString& s, void* dst, int32_t count)
{
    if (count <= 0)
        return;
    // The terminating 0 counts as part of the string: for "abc", count 4 is accepted and count 5
    // raises.
    if (static_cast<size_t>(count) > s.size() + 1)
        throw ArgumentException("CopyBufferAnsi: count beyond the string");
    std::memmove(dst, s.c_str(), static_cast<size_t>(count));
}

void CopyBufferUni(const WideString& w, void* dst, int32_t count)
{
    if (count <= 0)
        return;
    // The same rule in bytes: "ab" has 3 characters with its 0, so up to 6 bytes may be copied.
    if (static_cast<size_t>(count) > (w.size() + 1) * sizeof(char16_t))
        throw ArgumentException("CopyBufferUni: count beyond the string");
    std::memmove(dst, w.c_str(), static_cast<size_t>(count));
}

void FillChar(void* dst, int32_t count, uint8_t value)
{
    if (count > 0)
        std::memset(dst, value, static_cast<size_t>(count));
}

void FillStr(AnsiString& s, int32_t count, char c)
{
    // A negative count is clamped to 0 before the cast to size_t, which would otherwise turn it
    // into a huge size.
    s.assign(static_cast<size_t>(std::max(count, 0)), c);
}

void ArrayCopy(const TBytes& src, int32_t srcIndex, TBytes& dst, int32_t dstIndex, int32_t count)
{
    Buffer::BlockCopy(src, srcIndex, dst, dstIndex, count);
}

char* AllocString(AnsiString& s, int32_t length)
{
    // The same clamp applies here; growing keeps the existing characters and pads with 0.
    s.resize(static_cast<size_t>(std::max(length, 0)), '\0');
    return s.data();
}

// --- 0-terminated UTF-16 --------------------------------------------------------------

char16_t* StrCopyW(char16_t* dst, const char16_t* src)
{
    const int32_t n = BoundedLenW(src, -1);
    // memmove lets dst overlap src, and the 0 is written only after the characters are moved.
    std::memmove(dst, src, static_cast<size_t>(n) * sizeof(char16_t));
    PutChar(dst, n, 0);
    return dst;
}

char16_t* StrLCopyW(char16_t* dst, const char16_t* src, int32_t maxLen)
{
    // A negative maxLen is clamped to 0 so that BoundedLenW does not treat it as unbounded; dst
    // then holds just the 0.
    const int32_t n = BoundedLenW(src, std::max(maxLen, 0));
    std::memmove(dst, src, static_cast<size_t>(n) * sizeof(char16_t));
    PutChar(dst, n, 0);
    return dst;
}

int32_t StrLenW(const char16_t* s)
{
    return BoundedLenW(s, -1);
}

void StrTrim(char* s, int32_t len)
{
    if (!s)
        return;
    if (len < 0)
        len = static_cast<int32_t>(std::strlen(s));
    // Trims from the end only: for "ab  " with len 4 it writes 0 at indexes 3 and 2 and stops at
    // 'b'.
    while (len > 0 && (s[len - 1] == ' ' || s[len - 1] == '\0'))
        s[--len] = '\0';
}

void StrTrimW(char16_t* s, int32_t len)
{
    if (!s)
        return;
    if (len < 0)
        len = StrLenW(s);
    while (len > 0) {
        const char16_t c = CharAt(s, len - 1);
        // Stops at the first character that is neither a blank nor 0, so blanks before it stay.
        if (c != u' ' && c != 0)
            break;
        PutChar(s, --len, 0);
    }
}

// --- Locale-aware comparisons ------------------------------------------------------------

int AnsiStrCompS(const char* s1, const char* s2)
{
    // Null pointers become empty views, so the collator never receives a null pointer.
    return AnsiCompareStr(Text(s1), Text(s2));
}
int AnsiStrICompS(const char* s1, const char* s2)
{
    return AnsiCompareText(Text(s1), Text(s2));
}
int AnsiCompareStrS(const AnsiString& s1, const AnsiString& s2)
{
    return AnsiCompareStr(s1, s2);
}
int AnsiCompareTextS(const AnsiString& s1, const AnsiString& s2)
{
    return AnsiCompareText(s1, s2);
}

int AnsiStrCompWS(const char16_t* s1, const char16_t* s2)
{
    return CompareWide(s1, s2, -1, 0);
}

int AnsiStrICompWS(const char16_t* s1, const char16_t* s2)
{
    return CompareWide(s1, s2, -1, cfIgnoreCase);
}

int AnsiStrLCompWS(const char16_t* s1, const char16_t* s2, int32_t maxLen)
{
    // The clamp keeps a negative maxLen from meaning unbounded; with 0 both texts are empty and
    // compare equal.
    return CompareWide(s1, s2, std::max(maxLen, 0), 0);
}

int AnsiStrLICompWS(const char16_t* s1, const char16_t* s2, int32_t maxLen)
{
    return CompareWide(s1, s2, std::max(maxLen, 0), cfIgnoreCase);
}

bool IsWin9x()
{
    return FormatSettings().IsWin9x;
}
