// The data-feed files of automated strategies: an expert advisor appends one
// comma-separated line of 13 fields per trade event, and ReadDataFeedFile
// reads one of those lines into a DataFeedRecord. The reader only reads and
// keeps no state between calls.
#pragma once

#include "platform/rtl/Strings.h"

#include <cstdint>
#include <string_view>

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

// Reads record `recordNumber` (counted from 1) of the file, or its last
// record for -1, into `record`; 0 on success, -1 on failure. Record number 0
// answers 0 with the record in its initial state. Each call reads the file
// again from its start. A missing or unreadable file, a line of fewer than
// 13 fields and a file of fewer records than asked for fail without a
// message; the record then holds the values of the lines read last. A ticket
// id that cannot be turned into a local date shows "Potential File
// Corruption Detected: " and the file name and fails; a bar id that cannot
// raises EConvertError. A price that is no number reads as -1.0; prices are
// read with "." as the decimal point whatever the user's settings.
int ReadDataFeedFile(std::string_view fileName, int recordNumber, DataFeedRecord& record);
