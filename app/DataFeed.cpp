/*
 * Reads one record of a data-feed file by scanning the file from its start on every call. Lines
 * are read byte by byte with CR LF folded to LF, and a line of other than 13 comma-separated
 * fields is passed over and may be listed as bad. Each good line's fields go through StoreField in
 * column order into the caller's record. StoreField turns the two MT4 time fields into DOS file
 * dates through Mt4TimeToFileDate, reformats the pair with PairText and reads the seven prices
 * with ParsePrice, so every good line overwrites the record and the last one read stays in it.
 */
#include "app/DataFeed.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kFieldsPerRecord = 13;
// When the last record is wanted, reading stops after this many well-formed lines, so the last
// record reported is at most the millionth.
constexpr int kLastRecordLimit = 1'000'000;

// The DOS file date of an MT4 time value's local date and time; nothing when
// the C library cannot convert it.
std::optional<std::int32_t> Mt4TimeToFileDate(std::int32_t mt4Time)
{
    // The MT4 value is taken as seconds since the Unix epoch and broken down in the local time
    // zone.
    const std::time_t t = mt4Time;
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return std::nullopt;
    TDateTime value = 0;
    // tm_sec can be 60 during a leap second, which TryEncodeDateTime would refuse, so it is
    // clamped to 59.
    if (!TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           std::min(local.tm_sec, 59), 0, value))
        return std::nullopt;
    return DateTimeToFileDate(value);
}

// A price: optional blanks around an optional sign and a decimal number with
// "." as the point and an optional exponent. Anything else (and a value past
// the double range) is no price.
std::optional<double> ParsePrice(std::string_view text)
{
    // Only spaces are trimmed: a tab at either end makes the text no price.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    // One sign is taken off here, since from_chars accepts '-' but not '+'; "--1" reaches the
    // digit check as "-1" and is refused.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would take "inf", "nan" and a second sign; a price starts
    // with a digit or the point.
    if (text.empty() || !(text.front() == '.' || (text.front() >= '0' && text.front() <= '9')))
        return std::nullopt;
    double value = 0;
    // The whole remaining text must be consumed: "1.2x" stops at 'x' and is no price.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

AnsiString PairText(const std::string& symbol)
{
    // Three characters or fewer stay as they are; longer text is split after the third: "EURUSD"
    // gives "EUR / USD", "XAUUSDm" gives "XAU / USDm".
    if (symbol.size() <= 3)
        return symbol;
    return symbol.substr(0, 3) + " / " + symbol.substr(3);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

enum class StoreResult { Stored, CorruptTicket };

// Stores field position 0 to 12 of a good line. Positions 5 to 11 index prices as position - 5, so
// 5 is entry_price and 11 is profit; the array's order must follow the file's column order.
StoreResult StoreField(int position, const std::string& text, DataFeedRecord& record)
{
    double* const prices[] = {&record.entry_price, &record.take_profit,     &record.take_profit_price,
                              &record.stop_loss,   &record.stop_loss_price, &record.current_price,
                              &record.profit};
    switch (position) {
    case 0: {
        // The MT4 value is kept first; only then is its conversion checked, so a corrupt ticket
        // still leaves mt4_ticket_id changed.
        record.mt4_ticket_id = CAtol(text);
        const auto fileDate = Mt4TimeToFileDate(record.mt4_ticket_id);
        if (!fileDate)
            return StoreResult::CorruptTicket;
        record.ticket_id = *fileDate;
        break;
    }
    case 1: {
        record.mt4_bar_id = CAtol(text);
        const auto fileDate = Mt4TimeToFileDate(record.mt4_bar_id);
        // Unlike the ticket, a bar time that cannot be converted throws, leaving ReadDataFeedFile
        // as an exception rather than a -1.
        if (!fileDate)
            throw EConvertError("'" + text + "' is not a valid bar time");
        record.bar_id = *fileDate;
        break;
    }
    case 2: record.currency = PairText(text); break;
    case 3: record.state = CAtol(text); break;
    case 4: record.trade_type = CAtol(text); break;
    case 12: record.creation_date = text; break;
    default: *prices[position - 5] = ParsePrice(text).value_or(-1.0); break;
    }
    return StoreResult::Stored;
}

}  // namespace

int ReadDataFeedFile(std::string_view fileName, int recordNumber, DataFeedRecord& record,
                     std::vector<DataFeedBadLine>* badLines)
{
    // Reset first, so whatever the record holds after this call comes from this file alone.
    record = DataFeedRecord{};
    if (recordNumber == 0)
        return 0;
    const std::string name(fileName);
    if (!FileExists(name))
        return -1;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(NativePath(name).c_str(), "rb"));
    if (!file)
        return -1;
    const bool wantLast = recordNumber == -1;
    // For -1 the limit is kLastRecordLimit and the last good line read remains in the record; for
    // n the loop stops right after the nth.
    const int limit = wantLast ? kLastRecordLimit : recordNumber;

    std::string line;
    int lineNumber = 0;
    int complete = 0;
    int bad = 0;
    bool atEnd = false;
    while (complete < limit && !atEnd) {
        line.clear();
        int c = 0;
        while (true) {
            c = std::getc(file.get());
            // Text mode: a carriage return before a line feed is dropped.
            if (c == '\r') {
                const int next = std::getc(file.get());
                if (next == '\n')
                    c = '\n';
                else
                    std::ungetc(next, file.get());
            }
            if (c == EOF || c == '\n')
                break;
            line.push_back(static_cast<char>(c));
        }
        atEnd = c == EOF;
        const bool ended = c == '\n';
        // An empty line counts toward line numbers only when it ended in LF, so the empty read
        // after a file's final LF adds no line.
        if (line.empty()) {
            lineNumber += ended ? 1 : 0;
            continue;
        }
        ++lineNumber;
        // Twelve commas make 13 fields; a line of no comma has one.
        const int fields = static_cast<int>(std::count(line.begin(), line.end(), ',')) + 1;
        if (fields != kFieldsPerRecord) {
            // A short last line without its line feed may still be being
            // written: passed over, but not reported.
            if (ended || fields > kFieldsPerRecord) {
                ++bad;
                if (badLines != nullptr)
                    badLines->push_back({lineNumber, fields, std::hash<std::string>{}(line)});
            }
            continue;
        }
        std::size_t start = 0;
        for (int position = 0; position < kFieldsPerRecord; ++position) {
            // find gives npos for the last field; clamped to the line's size, the 13th field runs
            // to the end of the line.
            const std::size_t comma = std::min(line.find(',', start), line.size());
            if (StoreField(position, line.substr(start, comma - start), record) == StoreResult::CorruptTicket) {
                ShowMessage("Potential File Corruption Detected: " + name);
                return -1;
            }
            start = comma + 1;
        }
        ++complete;
    }
    if (wantLast)
        return complete > 0 || bad == 0 ? 0 : -1;
    // A positive number succeeds only when exactly that many records were read; complete never
    // passes the limit.
    return complete == recordNumber ? 0 : -1;
}
