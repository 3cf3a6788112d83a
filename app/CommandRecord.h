// One command-server reply record, and the cutting of a reply body into them.
//
// A record is "command:", the name's length, ":", the name, "value:", the
// value's length, ":", the value (a ParameterList), then the terminator
// "EOT:0:". A reply body is a run of records; bytes after the last terminator
// are dropped.
//
// Lengths come from the network and are clamped to the text: a negative
// length or a name over kMaxCommandName bytes makes the record malformed, and
// a malformed record is never dispatched.
#pragma once

#include "platform/rtl/Strings.h"

#include <functional>
#include <string_view>

constexpr std::string_view kRecordTerminator = "EOT:0:";
// Longest command name: the name was copied into a 256-byte buffer.
constexpr int kMaxCommandName = 255;

// Splits one record into its command name and value. Returns 0 on success,
// -1 on failure. A record that does not start with "command:" is reported in
// the message box ("ERROR: Command expected but not received [...]") and
// leaves both outputs as they were; a missing "value:" is written to standard
// output and leaves `value` as it was, `command` already holding the name.
int ParseCommandRecord(std::string_view record, AnsiString& command, AnsiString& value);

// Cuts a body into records at each terminator, in order, and hands each
// record (terminator included) to `onRecord`. A record ends at the first
// terminator anywhere in its text, whatever its length fields say.
void SplitCommandRecords(std::string_view body, const std::function<void(std::string_view record)>& onRecord);
