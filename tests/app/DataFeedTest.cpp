/*
 * Checks ReadDataFeedFile, which reads one numbered record from a comma-separated feed file into a
 * DataFeedRecord, or the last record when the number is -1, and returns 0 or -1. Each test writes
 * bytes to a temporary file through the fixture's Write, reads them back and compares fields. Each
 * record line has thirteen fields, built by Line. The raw ticket and bar times also come back
 * packed into bit fields of the local time, so the fixture pins the time zone. An optional vector
 * collects lines with the wrong field count, giving each one's line number, field count and text
 * hash.
 */
#include "app/DataFeed.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/app/MessageRecorder.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

class DataFeed : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep each test's file apart from other tests and other
        // test processes.
        path_ =
            std::filesystem::temp_directory_path() / ("mg_feed_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Removing a path that was never written returns false instead of failing, so a test that
    // never calls Write ends cleanly.
    void TearDown() override { std::filesystem::remove(path_); }

    std::string Write(const std::string& bytes)
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps CR and LF bytes exactly as given, and the
        // line-end cases depend on that.
        std::ofstream(path_, std::ios::binary) << bytes;
        return path_.string();
    }

    // Held for the whole test, so the packed dates come out in Berlin time whatever zone the
    // machine has.
    ScopedTimeZone zone_{"Europe/Berlin"};
    std::filesystem::path path_;
};

// 2010-12-10 13:00:00 and 12:45:00 UTC: 14:00 and 13:45 in Berlin.
constexpr std::int32_t kTicket = 1291986000;
constexpr std::int32_t kBar = 1291985100;
// The bit fields, from the top, are: the year as 30 for 2010 at bit 25, the month at 21, the day
// at 16, the hour at 11 and the minute at 5. The low bits take the seconds halved, as the cases
// below expect: Line(2) and Line(3), two and three seconds later, both give kTicketFileDate + 1.
constexpr std::int32_t kTicketFileDate = (30 << 25) | (12 << 21) | (10 << 16) | (14 << 11);
constexpr std::int32_t kBarFileDate = (30 << 25) | (12 << 21) | (10 << 16) | (13 << 11) | (45 << 5);

// Ticket and bar times are offset by index seconds, and the last field names the index, so each
// test can tell which line was read.
std::string Line(int index, const std::string& price = "1.3345")
{
    return std::to_string(kTicket + index) + "," + std::to_string(kBar + index) + ",EURUSD,1,0," + price +
           ",50,1.3395,30,1.3315,1.3350,5.0,line " + std::to_string(index);
}

}  // namespace

TEST_F(DataFeed, AFirstLineReadsEveryField)
{
    DataFeedRecord record;
    // Record numbers start at 1, and the six-letter symbol comes back split as EUR / USD.
    ASSERT_EQ(ReadDataFeedFile(Write(Line(0) + "\n"), 1, record), 0);
    EXPECT_EQ(record.ticket_id, kTicketFileDate);
    EXPECT_EQ(record.mt4_ticket_id, kTicket);
    EXPECT_EQ(record.bar_id, kBarFileDate);
    EXPECT_EQ(record.mt4_bar_id, kBar);
    EXPECT_EQ(record.currency, "EUR / USD");
    EXPECT_EQ(record.state, 1);
    EXPECT_EQ(record.trade_type, 0);
    EXPECT_EQ(record.entry_price, 1.3345);
    EXPECT_EQ(record.take_profit, 50.0);
    EXPECT_EQ(record.take_profit_price, 1.3395);
    EXPECT_EQ(record.stop_loss, 30.0);
    EXPECT_EQ(record.stop_loss_price, 1.3315);
    EXPECT_EQ(record.current_price, 1.3350);
    EXPECT_EQ(record.profit, 5.0);
    EXPECT_EQ(record.creation_date, "line 0");
}

TEST_F(DataFeed, RecordsByNumberAndLast)
{
    const std::string three = Line(1) + "\n" + Line(2) + "\n" + Line(3);
    struct Case {
        const char* name;
        std::string bytes;
        int number;
        int result;
        std::int32_t mt4Ticket;  // after the read
        std::int32_t ticket;     // in file date form
        std::int32_t mt4Bar;
        std::string creation;
    };
    // A number past the end returns -1 but still leaves the record filled from the last
    // well-formed line. Only LF ends a line: a CR just before it is dropped, while a CR anywhere
    // else stays in the last field.
    const Case cases[] = {
        {"record 2", three, 2, 0, kTicket + 2, kTicketFileDate + 1, kBar + 2, "line 2"},
        {"record 3", three, 3, 0, kTicket + 3, kTicketFileDate + 1, kBar + 3, "line 3"},
        {"past the end keeps the last line", three, 4, -1, kTicket + 3, kTicketFileDate + 1, kBar + 3, "line 3"},
        {"last without a final LF", three, -1, 0, kTicket + 3, kTicketFileDate + 1, kBar + 3, "line 3"},
        {"last with a final LF", three + "\n", -1, 0, kTicket + 3, kTicketFileDate + 1, kBar + 3, "line 3"},
        {"past the end with a final LF", three + "\n", 4, -1, kTicket + 3, kTicketFileDate + 1, kBar + 3, "line 3"},
        {"CR LF ends lines", Line(1) + "\r\n" + Line(2) + "\r\n", 2, 0, kTicket + 2, kTicketFileDate + 1, kBar + 2,
         "line 2"},
        {"a lone CR is data", Line(1) + "\rx\n", 1, 0, kTicket + 1, kTicketFileDate, kBar + 1, "line 1\rx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFeedRecord record;
        EXPECT_EQ(ReadDataFeedFile(Write(c.bytes), c.number, record), c.result);
        EXPECT_EQ(record.mt4_ticket_id, c.mt4Ticket);
        EXPECT_EQ(record.ticket_id, c.ticket);
        EXPECT_EQ(record.mt4_bar_id, c.mt4Bar);
        EXPECT_EQ(record.currency, "EUR / USD");
        EXPECT_EQ(record.creation_date, c.creation);
    }
}

// A line of fewer or more than 13 fields is passed over wherever it stands:
// the records are the well-formed lines in order, the last of them is the
// last record, and the bad line is listed with its line number. An empty
// line is passed over without being listed.
TEST_F(DataFeed, BadLinesArePassedOverAndListed)
{
    // The garbled text is built with an explicit length of 12, so its embedded NUL stays in; its
    // single comma makes two fields.
    const struct {
        const char* name;
        std::string text;
        int fields;  // 0: not listed
    } kinds[] = {
        {"short", "1,2,EURUSD,1,0,1,2,3,4,5,6,7", 12},
        {"long", Line(9) + ",extra", 14},
        {"empty", "", 0},
        {"garbled", std::string("\x7f\xfe\0 robot,#?", 12), 2},
        {"one field", "x", 1},
    };
    for (const auto& kind : kinds) {
        for (int at = 0; at < 4; ++at) {  // before line 1, 2 or 3, or after the last
            SCOPED_TRACE(std::string(kind.name) + " before good line " + std::to_string(at + 1));
            std::string bytes;
            for (int good = 1; good <= 3; ++good) {
                if (good == at + 1)
                    bytes += kind.text + "\n";
                bytes += Line(good) + "\n";
            }
            if (at == 3)
                bytes += kind.text + "\n";
            const std::string file = Write(bytes);
            DataFeedRecord record;
            // The same record is reused, so the -1 read of record 4 is checked against what record
            // 3 left in it.
            for (int number = 1; number <= 3; ++number) {
                ASSERT_EQ(ReadDataFeedFile(file, number, record), 0) << number;
                EXPECT_EQ(record.mt4_ticket_id, kTicket + number);
                EXPECT_EQ(record.creation_date, "line " + std::to_string(number));
            }
            EXPECT_EQ(ReadDataFeedFile(file, 4, record), -1);
            EXPECT_EQ(record.mt4_ticket_id, kTicket + 3);
            std::vector<DataFeedBadLine> bad;
            ASSERT_EQ(ReadDataFeedFile(file, -1, record, &bad), 0);
            EXPECT_EQ(record.mt4_ticket_id, kTicket + 3);
            EXPECT_EQ(record.ticket_id, kTicketFileDate + 1);
            EXPECT_EQ(record.mt4_bar_id, kBar + 3);
            EXPECT_EQ(record.currency, "EUR / USD");
            EXPECT_EQ(record.profit, 5.0);
            EXPECT_EQ(record.creation_date, "line 3");
            if (kind.fields == 0) {
                EXPECT_TRUE(bad.empty());
            } else {
                ASSERT_EQ(bad.size(), 1U);
                EXPECT_EQ(bad[0].lineNumber, at + 1);
                EXPECT_EQ(bad[0].fields, kind.fields);
                // The hash covers the line's text without its LF.
                EXPECT_EQ(bad[0].textHash, std::hash<std::string>{}(kind.text));
            }
        }
    }
}

TEST_F(DataFeed, AnUnfinishedLastLineAndFilesWithoutRecords)
{
    const std::string twelve = "1,2,EURUSD,1,0,1,2,3,4,5,6,7";
    struct Case {
        const char* name;
        std::string bytes;
        int result;                 // of the last record
        std::int32_t mt4Ticket;     // after the read
        std::vector<int> badLines;  // their numbers
    };
    // A short last line without LF is skipped and not listed, because more bytes may still
    // complete it. A long one already has too many fields, so it is listed. With only bad lines
    // the read returns -1, but an empty-lines-only or unfinished-only file returns 0, and the
    // ticket stays 0 in each of these cases.
    const Case cases[] = {
        // Still being written: passed over, not reported.
        {"a short last line without LF", Line(1) + "\n" + twelve, 0, kTicket + 1, {}},
        {"a long last line without LF", Line(1) + "\n" + Line(2) + ",x", 0, kTicket + 1, {2}},
        {"a complete last line without LF", Line(1) + "\n" + Line(2), 0, kTicket + 2, {}},
        {"only bad lines", twelve + "\n" + twelve + ",1,2\n", -1, 0, {1, 2}},
        {"only empty lines", "\n\r\n\n", 0, 0, {}},
        {"only an unfinished line", twelve, 0, 0, {}},
        {"line numbers count empty lines", "\n" + Line(1) + "\n\n" + twelve + "\n", 0, kTicket + 1, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFeedRecord record;
        std::vector<DataFeedBadLine> bad;
        EXPECT_EQ(ReadDataFeedFile(Write(c.bytes), -1, record, &bad), c.result);
        EXPECT_EQ(record.mt4_ticket_id, c.mt4Ticket);
        std::vector<int> numbers;
        for (const DataFeedBadLine& line : bad)
            numbers.push_back(line.lineNumber);
        EXPECT_EQ(numbers, c.badLines);
    }
}

TEST_F(DataFeed, PricesThatAreNoNumbersReadAsMinusOneInEveryLocale)
{
    // The reader must give the same values whether the program's decimal separator is a point or a
    // comma.
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(std::string("decimal separator ") + separator);
        ScopedFormatSettings settings;
        FormatSettings().DecimalSeparator = separator;
        DataFeedRecord record;
        // An unreadable entry price reads as -1 without disturbing the fields after it.
        ASSERT_EQ(ReadDataFeedFile(Write(Line(1, "abc")), 1, record), 0);
        EXPECT_EQ(record.entry_price, -1.0);
        EXPECT_EQ(record.take_profit_price, 1.3395);
        EXPECT_EQ(record.current_price, 1.3350);
        EXPECT_EQ(record.creation_date, "line 1");
        // Signs, exponents and a missing leading digit are accepted. Empty text, trailing
        // characters, infinity, NaN and values beyond double range all give -1.
        for (const auto& [text, value] : std::vector<std::pair<std::string, double>>{{"-0.5", -0.5},
                                                                                     {"+2", 2.0},
                                                                                     {"1e-3", 0.001},
                                                                                     {".5", 0.5},
                                                                                     {"", -1.0},
                                                                                     {"1,5", -1.0},
                                                                                     {"inf", -1.0},
                                                                                     {"nan", -1.0},
                                                                                     {"1e999", -1.0},
                                                                                     {"--1", -1.0},
                                                                                     {"1.2.3", -1.0}}) {
            SCOPED_TRACE(text);
            // A "," ends the field, so "1,5" shifts the line by one field.
            if (text == "1,5")
                continue;
            ASSERT_EQ(ReadDataFeedFile(Write(Line(1, text)), 1, record), 0);
            EXPECT_EQ(record.entry_price, value);
        }
    }
}

TEST_F(DataFeed, RecordZeroEmptyAndMissingFiles)
{
    const DataFeedRecord initial;
    DataFeedRecord record;
    record.state = 7;
    // Record 0 returns 0 but sets these fields to -1, overwriting the 7 placed in state just
    // before.
    EXPECT_EQ(ReadDataFeedFile(Write(Line(1)), 0, record), 0);
    EXPECT_EQ(record.ticket_id, -1);
    EXPECT_EQ(record.bar_id, -1);
    EXPECT_EQ(record.state, -1);
    EXPECT_EQ(record.entry_price, -1.0);

    // An empty file returns 0 when the last record is asked for but -1 for record 1. A missing
    // file returns -1 either way.
    ASSERT_EQ(ReadDataFeedFile(Write(""), -1, record), 0);
    EXPECT_EQ(record.ticket_id, initial.ticket_id);
    EXPECT_EQ(record.mt4_ticket_id, 0);
    EXPECT_EQ(record.bar_id, initial.bar_id);
    EXPECT_EQ(record.currency, "");
    EXPECT_EQ(record.trade_type, -1);
    EXPECT_EQ(ReadDataFeedFile(Write(""), 1, record), -1);

    EXPECT_EQ(ReadDataFeedFile((path_.string() + ".missing"), -1, record), -1);
    EXPECT_EQ(ReadDataFeedFile((path_.string() + ".missing"), 1, record), -1);
}

TEST_F(DataFeed, ShortSymbolsStayAndIntegersReadLikeAtol)
{
    DataFeedRecord record;
    // Integers read like atol: " 12x" gives 12, "abc" and an empty field give 0, and "-3z" gives
    // -3. The trailing comma makes an empty thirteenth field, which reads as an empty creation
    // text.
    ASSERT_EQ(ReadDataFeedFile(Write(" 12x,abc,GLD,-3z,,1,2,3,4,5,6,7,"), 1, record), 0);
    EXPECT_EQ(record.mt4_ticket_id, 12);
    EXPECT_EQ(record.mt4_bar_id, 0);
    EXPECT_EQ(record.bar_id, 0);  // 1970 packs to 0
    // A three-letter symbol has no pair to split, so it is kept as written.
    EXPECT_EQ(record.currency, "GLD");
    EXPECT_EQ(record.state, -3);
    EXPECT_EQ(record.trade_type, 0);
    EXPECT_EQ(record.creation_date, "");
}
