// The data-feed files of automated strategies: an expert advisor appends one
// comma-separated line of 13 fields per trade event, and ReadDataFeedFile
// reads one of those lines into a DataFeedRecord. The reader only reads and
// keeps no state between calls.
#pragma once

#include "platform/rtl/Strings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// One line of a data-feed file. Ticket and bar ids come twice: as the MT4
// time value the file holds, and as the DOS file date of that value's local
// time (0 for times before 1980 or after 2107), the form in which the
// program compares them with file ages and server times.
struct DataFeedRecord {
    std::int32_t ticket_id = -1;
    std::int32_t mt4_ticket_id = 0;
    std::int32_t bar_id = -1;
    std::int32_t mt4_bar_id = 0;
    AnsiString currency;  // "EURUSD" is stored as "EUR / USD"
    std::int32_t state = -1;
    std::int32_t trade_type = -1;
    double entry_price = -1.0;
    double take_profit = -1.0;
    double take_profit_price = -1.0;
    double stop_loss = -1.0;
    double stop_loss_price = -1.0;
    double current_price = -1.0;
    double profit = -1.0;
    AnsiString creation_date;
};

// A line of a data-feed file that is not one record: fewer or more than 13
// fields (a robot that stopped mid-write leaves a short line; two lines run
// together make a long one).
struct DataFeedBadLine {
    int lineNumber = 0;  // counted from 1 over every line of the file
    int fields = 0;
    std::size_t textHash = 0;  // of the line's bytes, to tell a rewritten line
};

// Reads record `recordNumber` (counted from 1) of the file, or its last
// record for -1, into `record`; 0 on success, -1 on failure. Records are the
// well-formed lines of exactly 13 fields, counted in order; a line of fewer
// or more fields is passed over (and listed in `badLines` when given), and
// so is an empty line. A last line without its line feed is read when it
// has its 13 fields; with fewer it may still be being written, so it is
// passed over without being listed. Record number 0 answers 0 with the
// record in its initial state. Each call reads the file again from its
// start. A missing or unreadable file and a file of fewer records than
// asked for fail without a message, the record then holding the last
// record read; the last record of a file that holds lines but none
// well-formed fails too, while a file without any line answers 0 with the
// initial record. A ticket id that cannot be turned into a local date shows
// "Potential File Corruption Detected: " and the file name and fails; a bar
// id that cannot raises EConvertError. A price that is no number reads as
// -1.0; prices are read with "." as the decimal point whatever the user's
// settings.
int ReadDataFeedFile(std::string_view fileName, int recordNumber, DataFeedRecord& record,
                     std::vector<DataFeedBadLine>* badLines = nullptr);
