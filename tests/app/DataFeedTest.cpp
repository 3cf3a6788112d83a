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
        path_ =
            std::filesystem::temp_directory_path() / ("mg_feed_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove(path_); }

    std::string Write(const std::string& bytes)
    {
        std::ofstream(path_, std::ios::binary) << bytes;
        return path_.string();
    }

    ScopedTimeZone zone_{"Europe/Berlin"};
    std::filesystem::path path_;
};

// 2010-12-10 13:00:00 and 12:45:00 UTC: 14:00 and 13:45 in Berlin.
constexpr std::int32_t kTicket = 1291986000;
constexpr std::int32_t kBar = 1291985100;
constexpr std::int32_t kTicketFileDate = (30 << 25) | (12 << 21) | (10 << 16) | (14 << 11);
constexpr std::int32_t kBarFileDate = (30 << 25) | (12 << 21) | (10 << 16) | (13 << 11) | (45 << 5);

std::string Line(int index, const std::string& price = "1.3345")
{
    return std::to_string(kTicket + index) + "," + std::to_string(kBar + index) + ",EURUSD,1,0," + price +
           ",50,1.3395,30,1.3315,1.3350,5.0,line " + std::to_string(index);
}

}  // namespace

TEST_F(DataFeed, AFirstLineReadsEveryField)
{
    DataFeedRecord record;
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
    const Case cases[] = {
        {"record 2", three, 2, 0, kTicket + 2, kTicketFileDate + 1, kBar + 2, "line 2"},
        {"record 3", three, 3, 0, kTicket + 3, kTicketFileDate + 1, kBar + 3, "line 3"},
        {"past the end keeps the last line", three, 4, -1, kTicket + 3, kTicketFileDate + 1, kBar + 3, "line 3"},
        {"last without a final LF", three, -1, 0, kTicket + 3, kTicketFileDate + 1, kBar + 3, "line 3"},
        // The empty field after the final line feed is read as ticket id 0.
        {"last with a final LF", three + "\n", -1, 0, 0, 0, kBar + 3, "line 3"},
        {"past the end with a final LF", three + "\n", 4, -1, 0, 0, kBar + 3, "line 3"},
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

TEST_F(DataFeed, ShortAndLongLinesFail)
{
    const std::string twelve = "1,2,EURUSD,1,0,1,2,3,4,5,6,7";
    const std::string fourteen = Line(1) + ",extra";
    struct Case {
        const char* name;
        std::string bytes;
        int number;
        int result;
    };
    const Case cases[] = {
        {"12 fields, record 1", twelve + "\n" + Line(2) + "\n", 1, -1},
        {"12 fields, record 2", twelve + "\n" + Line(2) + "\n", 2, -1},
        {"12 fields, last", twelve + "\n" + Line(2) + "\n", -1, -1},
        {"12 fields after a good line, record 1", Line(1) + "\n" + twelve + "\n", 1, 0},
        {"12 fields at the end, last", Line(1) + "\n" + twelve, -1, 0},
        {"14 fields, record 1", fourteen + "\n" + Line(2) + "\n", 1, 0},
        {"14 fields, record 2", fourteen + "\n" + Line(2) + "\n", 2, -1},
        {"14 fields, last", fourteen + "\n" + Line(2) + "\n", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFeedRecord record;
        EXPECT_EQ(ReadDataFeedFile(Write(c.bytes), c.number, record), c.result);
    }
}

TEST_F(DataFeed, PricesThatAreNoNumbersReadAsMinusOneInEveryLocale)
{
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(std::string("decimal separator ") + separator);
        ScopedFormatSettings settings;
        FormatSettings().DecimalSeparator = separator;
        DataFeedRecord record;
        ASSERT_EQ(ReadDataFeedFile(Write(Line(1, "abc")), 1, record), 0);
        EXPECT_EQ(record.entry_price, -1.0);
        EXPECT_EQ(record.take_profit_price, 1.3395);
        EXPECT_EQ(record.current_price, 1.3350);
        EXPECT_EQ(record.creation_date, "line 1");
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
    EXPECT_EQ(ReadDataFeedFile(Write(Line(1)), 0, record), 0);
    EXPECT_EQ(record.ticket_id, -1);
    EXPECT_EQ(record.bar_id, -1);
    EXPECT_EQ(record.state, -1);
    EXPECT_EQ(record.entry_price, -1.0);

    ASSERT_EQ(ReadDataFeedFile(Write(""), -1, record), 0);
    EXPECT_EQ(record.ticket_id, 0);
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
    ASSERT_EQ(ReadDataFeedFile(Write(" 12x,abc,GLD,-3z,,1,2,3,4,5,6,7,"), 1, record), 0);
    EXPECT_EQ(record.mt4_ticket_id, 12);
    EXPECT_EQ(record.mt4_bar_id, 0);
    EXPECT_EQ(record.bar_id, 0);  // 1970 packs to 0
    EXPECT_EQ(record.currency, "GLD");
    EXPECT_EQ(record.state, -3);
    EXPECT_EQ(record.trade_type, 0);
    EXPECT_EQ(record.creation_date, "");
}
