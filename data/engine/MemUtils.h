// Memory and string utilities of the dataset engine: buffer copies and fills,
// 0-terminated UTF-16 helpers, trimming in place, the locale-aware comparisons
// the record store sorts and searches with, and variant helpers.
//
// Comparisons go through the runtime library's collator (Collation.h); 8-bit
// text is Windows-1252. The date helper the engine uses,
// `TimeStampToDateTime`, is the runtime library's own (DateTime.h): a
// negative time or a day number below 1 raises EConvertError
// "'<date>.<time>' is not a valid timestamp", and so does a time of a day or
// more, which no time stamp can hold.
#pragma once

#include "data/engine/CLRClasses.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"

#include <concepts>
#include <cstdint>
#include <cstring>

// --- Copies and fills ---------------------------------------------------------
// Memory moves: the ranges may overlap; a count below 1 copies nothing.
void CopyBuffer(const void* src, void* dst, int32_t count);
// From a string's characters (counts in bytes). A count beyond the string
// and its terminating 0 raises ArgumentException.
void CopyBufferAnsi(const AnsiString& s, void* dst, int32_t count);
void CopyBufferUni(const WideString& w, void* dst, int32_t count);

void FillChar(void* dst, int32_t count, uint8_t value);
// Makes `s` `count` copies of `c` (empty for a count below 1).
void FillStr(AnsiString& s, int32_t count, char c);

// Byte-array copy; ranges outside the arrays raise ArgumentException.
void ArrayCopy(const TBytes& src, int32_t srcIndex, TBytes& dst, int32_t dstIndex, int32_t count);

// Sets the length (new characters are 0) and answers the characters.
char* AllocString(AnsiString& s, int32_t length);
// Strings own their characters; there is nothing to free.
inline void FreeString(char*) {}

// --- Pinning and passing by address ---------------------------------------------
// Memory never moves here, so a handle to an object is the object itself and
// nothing needs pinning or freeing.
[[nodiscard]] inline void* AllocGCHandle(void* object)
{
    return object;
}
[[nodiscard]] inline void* GetGCHandleTarget(void* handle)
{
    return handle;
}
[[nodiscard]] inline void* GetAddrOfPinnedObject(void* handle)
{
    return handle;
}
inline void FreeGCHandle(void*) {}

// A value passed to a routine that wants an address: the value's own address,
// without copying; nothing to free. Integers of 8 to 64 bits, doubles and
// pointers.
template <typename T>
concept OrdinalValue = (std::integral<T> && sizeof(T) <= 8) || std::same_as<T, double> || std::is_pointer_v<T>;

template <OrdinalValue T>
[[nodiscard]] void* AllocOrdinal(T& value)
{
    return &value;
}
template <OrdinalValue T>
[[nodiscard]] void* OrdinalToPtr(T& value)
{
    return &value;
}
// Reads the value back from the address (a no-op when it is the value's own).
template <OrdinalValue T>
void PtrToOrdinal(const void* ptr, T& value)
{
    if (ptr != &value)
        std::memcpy(&value, ptr, sizeof(T));
}
inline void FreeOrdinal(void*) {}

// --- 0-terminated UTF-16 ------------------------------------------------------------
// Characters are read and written with byte copies, so the strings may sit
// unaligned inside record buffers.
// Copies `src` with its terminating 0 and answers `dst`.
char16_t* StrCopyW(char16_t* dst, const char16_t* src);
// Copies at most `maxLen` characters and always terminates (`dst` needs room
// for maxLen + 1 characters).
char16_t* StrLCopyW(char16_t* dst, const char16_t* src, int32_t maxLen);
[[nodiscard]] int32_t StrLenW(const char16_t* s);

// Replaces the trailing blanks and 0 characters of the first `len`
// characters by 0, in place; -1 means the string's own length.
void StrTrim(char* s, int32_t len);
void StrTrimW(char16_t* s, int32_t len);

// --- Locale-aware comparisons ----------------------------------------------------------
// -1, 0 or 1 under the runtime library's collation; the I and Text forms
// ignore case. Null pointers are empty strings.
[[nodiscard]] int AnsiStrCompS(const char* s1, const char* s2);
[[nodiscard]] int AnsiStrICompS(const char* s1, const char* s2);
[[nodiscard]] int AnsiCompareStrS(const AnsiString& s1, const AnsiString& s2);
[[nodiscard]] int AnsiCompareTextS(const AnsiString& s1, const AnsiString& s2);
// Wide forms; the L forms compare at most `maxLen` characters of each. The
// operating-system family without Unicode support (IsWin9x) cannot compare
// wide strings: there they fail a consistency check "Unicode support on Win9x".
[[nodiscard]] int AnsiStrCompWS(const char16_t* s1, const char16_t* s2);
[[nodiscard]] int AnsiStrICompWS(const char16_t* s1, const char16_t* s2);
[[nodiscard]] int AnsiStrLCompWS(const char16_t* s1, const char16_t* s2, int32_t maxLen);
[[nodiscard]] int AnsiStrLICompWS(const char16_t* s1, const char16_t* s2, int32_t maxLen);

// Whether the program believes it runs on the Windows 95/98/Me family; read
// from the settings object, where it is false.
[[nodiscard]] bool IsWin9x();

// --- Variants -----------------------------------------------------------------------------
// Equality is the runtime library's VarEqual (Variant.h). OLE variants are the
// platform's variants here.
inline void OleVarClear(Variant& v)
{
    v = Variant();
}
[[nodiscard]] inline Variant GetOleVariant(const Variant& v)
{
    return v;
}
inline void SetOleVariant(Variant& dst, const Variant& value)
{
    dst = value;
}
