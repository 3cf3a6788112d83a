// The name/value list that every command-server request and reply carries.
//
// A list is text: the pair count in decimal, ":", then the pairs joined by
// ":", each pair written as "<name length>:<name>:<value length>:<value>".
// The empty text is the empty list. Lengths count bytes, so a value may hold
// any byte, colons and line breaks included, and may itself be a list.
//
// The readers take their lengths from the network: every length is clamped
// to the text that is really there, and a negative length, a negative count
// or a name longer than kMaxParameterName makes the list malformed (-1). They
// never read outside the text.
#pragma once

#include "platform/rtl/Strings.h"

#include <cstdint>
#include <string_view>

// Longest name a reader accepts: the pair's name was copied into a 255-byte
// buffer with its terminator.
constexpr int kMaxParameterName = 254;

// The C library's atol of the text (32-bit, saturating): every count and
// length of a list or a record is read with it.
[[nodiscard]] std::int32_t ParseLong(std::string_view text);

// Appends the pair (name, value) to `buffer` and rewrites the count in front.
// The buffer grows as needed. Returns 0.
int AddParameter(AnsiString& buffer, std::string_view name, std::string_view value);

// The value of the first pair called `name` (exact, case-sensitive). Returns
// 0 when found; -1 when absent or malformed. On -1 `value` is emptied, except
// for an empty list, which leaves it as it was.
int GetParameter(std::string_view list, std::string_view name, AnsiString& value);

// The pair at the 1-based `index`. Returns 0 with both outputs set when the
// pair is reached; -1 (outputs emptied) when the index is below 1 or beyond
// the count, or the text is malformed. An empty list returns 0 and leaves
// both outputs as they were.
int GetParameterAt(std::string_view list, int index, AnsiString& name, AnsiString& value);
