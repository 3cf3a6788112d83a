// The shared utilities: text, dates, prices and names as tables of cases;
// the sound seam and the event log writer.
#include "app/Utils.h"

#include "platform/services/Sound.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One call that reached the event log sink, kept as plain values; verbose is widened from the
// sink's uint8_t to int so the checks can compare it with int literals.
struct LoggedEvent {
    int type;
    AnsiString location;
    AnsiString description;
    int verbose;
};

// Catches every event the log sink receives while it lives and puts the previous sink back when it
// dies, so each test keeps one as a local. The installed lambda captures this, so the recorder
// must stay where it was built for as long as its sink is installed.
class EventRecorder {
public:
    EventRecorder()
    {
        // SetEventLogSink hands back the sink it replaces; keeping it lets the destructor restore
        // whatever was there, including an outer recorder.
        previous_ = SetEventLogSink(
            [this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose) {
                events.push_back({type, location, description, verbose});
            });
    }
    // Restoring here stops later logging from pushing into the vector of a recorder that no longer
    // exists.
    ~EventRecorder() { SetEventLogSink(std::move(previous_)); }
    std::vector<LoggedEvent> events;

private:
    TEventLogSink previous_;
};

TEST(Utils, TextReplacementAndSearch)
{
    // A single left-to-right pass: the first two CRLF pairs match at index 1 and become one CRLF,
    // and the third pair cannot match alone, so "a" + CRLF + CRLF + "b" remains.
    EXPECT_EQ(StringReplaceAll("a\r\n\r\n\r\nb", "\r\n\r\n", "\r\n"), "a\r\n\r\nb");
    // Replaced text is not searched again, so "aaa" grows once to six letters instead of without
    // end.
    EXPECT_EQ(StringReplaceAll("aaa", "a", "aa"), "aaaaaa");
    // An empty pattern leaves the text as it was.
    EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
    struct Case {
        const char* haystack;
        const char* needle;
        int start;
        int expected;
    };
    // Cases pin both finders to the same rules: the search starts at start, so "bc" from 2 finds
    // index 4, not 1; a negative start such as -3 searches from the beginning and finds "c" at 2;
    // a start past the end or a needle longer than the text gives -1.
    const Case cases[] = {
        {"EOT:0:", "EOT:0:", 0, 0}, {"abc", "abcd", 0, -1}, {"abcabc", "bc", 2, 4},
        {"abcabc", "bc", 5, -1},    {"abc", "c", -3, 2},    {"abc", "c", 99, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.haystack) + " / " + c.needle);
        EXPECT_EQ(FindText(c.haystack, c.needle, c.start), c.expected);
        EXPECT_EQ(FindTextFrom(c.haystack, c.needle, c.start), c.expected);
    }
}

TEST(Utils, EscapeTextAndUnescapeText)
{
    struct Case {
        const char* name;
        const char* text;
        const char* escaped;
    };
    // & becomes "[^]", CRLF and a bare LF both become backslash-n, and quotes gain a backslash.
    const Case cases[] = {
        {"ampersand", "a & b", "a [^] b"},
        {"line break", "x\r\ny", "x\\ny"},
        {"bare line feed", "x\ny", "x\\ny"},
        {"apostrophe", "it's", "it\\'s"},
        {"double quote", "say \"hi\"", "say \\\"hi\\\""},
        // The backslash is doubled first: it can no longer escape the quote
        // that closes the literal.
        {"trailing backslash", "C:\\dir\\", "C:\\\\dir\\\\"},
        {"backslash before quote", "a\\\"", "a\\\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeText(c.text), c.escaped);
    }
    // Reverses the quote and "[^]" escapes and turns a bare LF into CRLF.
    EXPECT_EQ(UnescapeText("it\\'s \\\"x\\\" a [^] b\nc"), "it's \"x\" a & b\r\nc");
    // A backslash-n pair is not turned back into a line break by UnescapeText.
    EXPECT_EQ(UnescapeText("a\\nb"), "a\\nb");
    // The stored form keeps every backslash.
    EXPECT_EQ(UnescapeStoredText("say \\\"hi\\\" it\\'s [^] a\\\\b\nc\\"), "say \\\"hi\\\" it\\'s & a\\\\b\r\nc\\");
}

TEST(Utils, DateTextFields)
{
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second;
    };
    // Day/month/year and year-month-day both parse, single-digit fields and a doubled space are
    // accepted, and trailing text is ignored. A date with no time, a word, an empty text and
    // "NULL" give -1 in every field.
    const Case cases[] = {
        {"07/12/2026 10:05:00", 2026, 12, 7, 10, 5, 0},
        {"2026-12-07 10:05:00", 2026, 12, 7, 10, 5, 0},
        {"7/12/2026 9:5:0", 2026, 12, 7, 9, 5, 0},
        {"7-12-2026 9:5:0", 2026, 12, 7, 9, 5, 0},
        {"2026-12-07  10:05:59 trailing", 2026, 12, 7, 10, 5, 59},
        {"yesterday", -1, -1, -1, -1, -1, -1},
        {"2026-12-07", -1, -1, -1, -1, -1, -1},
        {"", -1, -1, -1, -1, -1, -1},
        {"NULL", -1, -1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTextYear(c.text), c.year);
        EXPECT_EQ(DateTextMonth(c.text), c.month);
        EXPECT_EQ(DateTextDay(c.text), c.day);
        EXPECT_EQ(DateTextHour(c.text), c.hour);
        EXPECT_EQ(DateTextMinute(c.text), c.minute);
        EXPECT_EQ(DateTextSecond(c.text), c.second);
    }
}

TEST(Utils, DateTextToFileDate)
{
    // The expected value comes from the same encoder and converter, so the table only checks that
    // the text parses to that moment.
    const std::int32_t expected = DateTimeToFileDate(EncodeDateTime(2026, 12, 7, 9, 5, 0, 0));
    struct Case {
        const char* text;
        std::int32_t fileDate;
    };
    // An impossible day (31 February) and the 1970 date both give 0, the same as text that is no
    // date.
    const Case cases[] = {
        {"7/12/2026 9:5:0", expected},
        {"2026-12-07 09:05:00", expected},
        {"", 0},
        {"NULL", 0},
        {"not a date", 0},
        {"31/2/2026 9:5:0", 0},
        {"1/1/1970 0:0:0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTextToFileDate(c.text), c.fileDate);
    }
    // File dates compare as the times themselves before 2044.
    EXPECT_LT(DateTextToFileDate("6/12/2026 23:59:58"), DateTextToFileDate("7/12/2026 0:0:0"));
}

TEST(Utils, UnixTimesRoundTripThroughLocalDates)
{
    // 86400 * 365 is one year after the Unix epoch; each value must come back unchanged after
    // passing through a local date-time.
    for (std::time_t t : {std::time_t{86400 * 365}, std::time_t{1700000000}, std::time_t{1800000000}}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(DateTimeToUnixTime(UnixTimeToDateTime(t)), t);
    }
    // Fields are written without zero padding, day first, which is a form the DateText parsers
    // accept.
    EXPECT_EQ(FormatDateTimeText(EncodeDateTime(2026, 12, 7, 9, 5, 0, 0)), "7/12/2026 9:5:0");
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    EXPECT_TRUE(DecodeDateParts(EncodeDateTime(2026, 3, 4, 5, 6, 7, 800), year, month, day));
    EXPECT_TRUE(DecodeTimeParts(EncodeDateTime(2026, 3, 4, 5, 6, 7, 800), hour, minute, second));
    // Packing the fields as yyyymmdd and hhmmss checks three values with one comparison; the 800
    // ms do not reach the seconds, which stay 7.
    EXPECT_EQ(year * 10000 + month * 100 + day, 20260304);
    EXPECT_EQ(hour * 10000 + minute * 100 + second, 50607);
}

TEST(Utils, PriceTexts)
{
    // The point is dropped and the digits are kept as typed: "110.25" gives 11025.
    EXPECT_EQ(PriceToPoints("1.2345"), 12345);
    EXPECT_EQ(PriceToPoints("110.25"), 11025);
    struct Places {
        const char* text;
        int places;
    };
    // The results for text with no point, empty text and two points are pinned as they stand.
    for (const Places& c :
         {Places{"1.2345", 4}, Places{"5.", 0}, Places{"15", 1}, Places{"", -1}, Places{"1.2.34", 2}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalPlaces(c.text), c.places);
    }
    struct Formatting {
        int n;
        const char* text;
        const char* expected;
    };
    for (const Formatting& c : {Formatting{4, "1.2", "1.2000"}, Formatting{2, "1.23456", "1.23"},
                                Formatting{3, "15", "15.000"}, Formatting{2, "110.2", "110.20"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatPriceDecimals(c.n, c.text), c.expected);
    }
    // 110.256 at 2 places gives "110.25", so the value is cut rather than rounded.
    EXPECT_EQ(FormatPriceValue(4, 1.25), "1.2500");
    EXPECT_EQ(FormatPriceValue(2, 110.256), "110.25");
    EXPECT_EQ(TruncateDecimals("1.23456", 2), "1.234");
    EXPECT_EQ(TruncateDecimals("1.2", 2), "1.2");
    EXPECT_EQ(TruncateDecimals("15", 2), "15");
    EXPECT_EQ(IntegerPart("1.25"), "1");
    EXPECT_EQ(IntegerPart("125"), "125");
    // With a count of 0 every fraction digit is returned; text with no point gives an empty
    // result.
    EXPECT_EQ(FractionDigits("1.23456", 2), "23");
    EXPECT_EQ(FractionDigits("1.23456", 0), "23456");
    EXPECT_EQ(FractionDigits("123", 2), "");
    // Only the exact upper-case "JPY" gives 1000; "jpy" and other names give 10.
    EXPECT_EQ(PipFactor("JPY"), 1000.0);
    EXPECT_EQ(PipFactor("jpy"), 10.0);
    EXPECT_EQ(PipFactor("EUR"), 10.0);
}

// Distances already scaled to pips, as the pages, the ticket window and the
// charts hand them over: to the nearest, half away from zero, for gains and
// losses alike, whatever binary noise the prices' difference carries.
TEST(Utils, WholePipsRoundToTheNearestHalfAwayFromZero)
{
    struct Case {
        double scaled;
        int pips;
    };
    // Each difference lands near a whole number with binary noise on either side, for example
    // 39.99999... for 40, so truncation would fail these. Halves go away from zero (2.5 gives 3,
    // -2.5 gives -3), values past the int range and infinities clamp to INT_MAX or INT_MIN, and
    // NaN gives 0.
    const Case cases[] = {
        {(1.2700 - 1.2660) * 10000, 40},
        {(1.2700 - 1.2580) * 10000, 120},
        {(1.2725 - 1.2700) * 10000, 25},
        {(150.80 - 150.55) * 100, 25},
        {(151.00 - 150.80) * 100, 20},
        {(1.0900 - 1.0850) * 10000, 50},
        {(155.00 - 155.20) * 100, -20},
        {(2352.00 - 2350.50) * 100, 150},
        {(161.455 - 161.205) * 1000, 250},
        {(1.23556 - 1.23456) * 100000, 100},
        {(2360.5 - 2350.5) * 10, 100},
        {(1.300050 - 1.300000) * 1e6, 50},
        {(1.23455 - 1.2345) * 10000, 1},
        {(1.2345 - 1.23455) * 10000, -1},
        {(1.23453 - 1.2345) * 10000, 0},
        {(1.2345 - 1.23447) * 10000, 0},
        {0.5, 1},
        {-0.5, -1},
        {2.5, 3},
        {-2.5, -3},
        {0.4999, 0},
        {-0.4999, 0},
        {39.99999999, 40},
        {-0.0, 0},
        {0, 0},
        {1e12, INT_MAX},
        {-1e12, INT_MIN},
        {2147483647.4, INT_MAX},
        {-2147483648.4, INT_MIN},
        {NAN, 0},
        {INFINITY, INT_MAX},
        {-INFINITY, INT_MIN},
    };
    // Seventeen significant digits show the noise in a failing value.
    for (const Case& c : cases)
        EXPECT_EQ(WholePips(c.scaled), c.pips) << std::setprecision(17) << c.scaled;
}

// A typed price brought to a pair's decimals on its decimal text: half away
// from zero, whatever the nearest binary fraction is; what is no price is
// refused and leaves the points alone.
TEST(Utils, PricePointsRoundTheDecimalText)
{
    struct Case {
        const char* text;
        int n;
        // -7 marks a refused text; points starts at -7 so a refusal must leave it untouched.
        std::int64_t points;  // -7 where the text is refused
        const char* shown;    // PointsPrice of the points
    };
    // "1.005" at 2 gives 101 and "2.675" gives 268 because the decimal digits are rounded, not the
    // nearest double. "-0.004" rounds to 0 and shows "0.00" with no sign. Twelve integer digits
    // with six places fit, thirteen are refused, as are exponents, commas, a space after the sign
    // and 19 places.
    const Case cases[] = {
        {"1.23456", 4, 12346, "1.2346"},
        {"1.23455", 4, 12346, "1.2346"},
        {"1.23454999", 4, 12345, "1.2345"},
        {"1.2345", 4, 12345, "1.2345"},
        {"1.005", 2, 101, "1.01"},
        {"2.675", 2, 268, "2.68"},
        {"1.2", 5, 120000, "1.20000"},
        {"110.505", 2, 11051, "110.51"},
        {"-0.125", 2, -13, "-0.13"},
        {"-0.004", 2, 0, "0.00"},
        {"+1.5", 0, 2, "2"},
        {"0.49", 0, 0, "0"},
        {".5", 1, 5, "0.5"},
        {"5.", 2, 500, "5.00"},
        {"  1.25 ", 4, 12500, "1.2500"},
        {"0007.10", 3, 7100, "7.100"},
        {"0.00001", 5, 1, "0.00001"},
        {"999999999999.999999", 6, 999999999999999999, "999999999999.999999"},
        {"1.2x3456", 4, -7, ""},
        {"abc", 4, -7, ""},
        {"1e3", 4, -7, ""},
        {"1.2.3", 4, -7, ""},
        {"", 4, -7, ""},
        {".", 4, -7, ""},
        {"-", 4, -7, ""},
        {"1,25", 4, -7, ""},
        {"- 1", 4, -7, ""},
        {"1000000000000.000000", 6, -7, ""},
        {"1.25", 19, -7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.n));
        std::int64_t points = -7;
        EXPECT_EQ(RoundedPricePoints(c.text, c.n, points), c.points != -7);
        EXPECT_EQ(points, c.points);
        if (c.points != -7)
            EXPECT_EQ(PointsPrice(points, c.n), c.shown);
    }
    EXPECT_EQ(PointsPrice(-5, 2), "-0.05");
    EXPECT_EQ(PointsPrice(130, 0), "130");
    // INT64_MIN prints its full magnitude with the point four digits from the end.
    EXPECT_EQ(PointsPrice(INT64_MIN, 4), "-922337203685477.5808");
}

// The pair's own places when they are 1 to 6; else the name decides.
TEST(Utils, PairPriceDecimals)
{
    struct Case {
        const char* pair;
        int places;
        int decimals;
    };
    // Places of 1 to 6 are used as given. For 0, 7 or -1 the name decides: "usd/jpy" and "USDJPY"
    // give 2 whatever the case or spacing, other names and the empty name give 4.
    const Case cases[] = {
        {"EUR / USD", 4, 4}, {"USD / JPY", 2, 2}, {"XAU / USD", 2, 2}, {"EUR / JPY", 3, 3},
        {"XAU / USD", 1, 1}, {"BTC / USD", 6, 6}, {"GBP / USD", 5, 5}, {"usd/jpy", 0, 2},
        {"EUR / USD", 0, 4}, {"EUR / USD", 7, 4}, {"USDJPY", -1, 2},   {"", 0, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PairPriceDecimals(c.pair, c.places), c.decimals) << c.pair << " " << c.places;
    // Prices written with them.
    struct Written {
        int decimals;
        const char* typed;
        const char* written;
    };
    for (const Written& c :
         {Written{1, "2350.5", "2350.5"}, Written{2, "2350.5", "2350.50"}, Written{3, "161.2", "161.200"},
          Written{4, "1.25", "1.2500"}, Written{5, "1.23456789", "1.23456"}, Written{6, "1.2", "1.200000"},
          Written{2, "2350.5000", "2350.50"}}) {
        SCOPED_TRACE(c.typed);
        // 1.23456789 at 5 gives 1.23456, so extra digits are cut, not rounded; extra zeros, as in
        // "2350.5000", are cut the same way.
        EXPECT_EQ(FormatPriceDecimals(c.decimals, c.typed), c.written);
    }
}

TEST(Utils, TradeTypeAndStateNames)
{
    // Codes 0 to 5 index this list; 7 and -1 give an empty name.
    const char* const types[] = {"BUY MARKET ORDER", "SELL MARKET ORDER", "BUY LIMIT ORDER",
                                 "SELL LIMIT ORDER", "BUY STOP ORDER",    "SELL STOP ORDER"};
    for (int code = 0; code < 6; ++code)
        EXPECT_EQ(TradeTypeName(code), types[code]);
    EXPECT_EQ(TradeTypeName(7), "");
    EXPECT_EQ(TradeTypeName(-1), "");
    const char* const states[] = {"PENDING", "LIVE", "DELETED", "COMPLETED", "LIVE UPDATE"};
    for (int code = 0; code < 5; ++code)
        EXPECT_EQ(TicketStateName(code), states[code]);
    // An unknown state gives "UNKNOWN", unlike the empty name for an unknown trade type.
    EXPECT_EQ(TicketStateName(7), "UNKNOWN");
}

// A player whose device has gone: every play raises.
class TBrokenSoundPlayer final : public TSoundPlayer {
public:
    // Every Play throws, to check that PlayWaveFile turns an exception into a false result.
    bool Play(const std::string&, bool, bool, std::string&) override { throw std::runtime_error("device gone"); }
    void Stop() override {}
    [[nodiscard]] bool Playing() override { return false; }
};

TEST(Utils, PlayWaveFileReportsAMissingSoundWithoutRaising)
{
    // A program folder with one wave file in its sounds folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mg-sounds-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "sounds");
    {
        std::ofstream wave(folder / "sounds" / "alert.wav", std::ios::binary);
        // A few header bytes give the file some content at the path the player is handed.
        wave << "RIFF" << std::string(4, '\0') << "WAVEfmt ";
    }
    const AnsiString programFolder = folder.string() + "/";

    EventRecorder log;
    auto recorder = std::make_unique<TRecordingSoundPlayer>();
    const TRecordingSoundPlayer& played = *recorder;
    SetSoundPlayer(std::move(recorder));
    // The callers' form: the program folder, then "\sounds\...".
    EXPECT_TRUE(PlayWaveFile(programFolder + "\\sounds\\alert.wav"));
    EXPECT_FALSE(PlayWaveFile(programFolder + "\\sounds\\missing.wav"));
    const std::string sounds = (folder / "sounds").string();
    EXPECT_EQ(played.Calls(),
              (std::vector<std::string>{"play " + sounds + "/alert.wav", "fail " + sounds + "/missing.wav"}));
    SetSoundPlayer(std::make_unique<TBrokenSoundPlayer>());
    EXPECT_FALSE(PlayWaveFile(programFolder + "\\sounds\\alert.wav"));
    // A working recording player goes back in, so later tests do not meet the throwing one.
    SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
    // One warning for the missing file and one event for the player that threw; only the first is
    // checked in detail.
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].type, kEventWarning);
    EXPECT_EQ(log.events[0].description, "Unable to play sound file [" + programFolder + "\\sounds\\missing.wav]");
    std::filesystem::remove_all(folder);
}

TEST(Utils, LogEventCleansTheDescriptionAndFormsTheLocation)
{
    EventRecorder log;
    // The location becomes "name(code)", double quotes become backquotes, a bare LF is dropped and
    // CRLF becomes CR: "say `a`b\rc". kEventError is 4 here.
    LogEvent(kEventError, "TserverDM::MyConnectionError", "1331", "say \"a\"\nb\r\nc", 1);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].type, 4);
    EXPECT_EQ(log.events[0].location, "TserverDM::MyConnectionError(1331)");
    EXPECT_EQ(log.events[0].description, "say `a`b\rc");
    EXPECT_EQ(log.events[0].verbose, 1);
}

}  // namespace
