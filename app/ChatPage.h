// The chat rooms' pages as the program writes them: the head a room's page
// starts with and the block each line adds to it, byte for byte. The texts
// go in as they are to show (the caller escapes them); every line of markup
// ends in CR LF.
#pragma once

#include "platform/rtl/Strings.h"

// The head of a room's page: the styles of the line blocks' title bars,
// whose pictures are in `programFolder`'s resources, up to and with the
// body's start tag.
[[nodiscard]] AnsiString ChatPageHead(const AnsiString& programFolder);

// A line's block: the program's own line, the first line of a sender (a
// title bar with the sender and the time over the message, a <BR> after),
// or a further line of the same sender (a bar with the time only).
enum class TChatBlock { System, NewSender, SameSender };

struct TChatLineMarkup {
    TChatBlock kind = TChatBlock::NewSender;
    AnsiString programFolder;
    AnsiString variant;          // "" or "2": the title bars' pictures
    bool administrator = false;  // a new sender's "(Administrator)"
    AnsiString colour;           // a new sender's name's colour
    AnsiString sender;           // as shown
    AnsiString time;             // as shown
    AnsiString message;          // as shown
};

[[nodiscard]] AnsiString ChatLineBlock(const TChatLineMarkup& line);
