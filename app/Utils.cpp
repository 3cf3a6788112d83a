// The shared utilities: text, sound, dates, prices, names, HTTP posting and
// the event log writer.
//
// Contents
//   1. Text
//   2. Sound
//   3. Dates
//   4. Prices
//   5. Names
//   6. HTTP posting
//   7. Event log
#include "app/Utils.h"

#include "platform/net/Curl.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/services/Sound.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

// --- 1. Text -------------------------------------------------------------------------------
AnsiString StringReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty pattern would match at every position and never advance, so the text comes back
    // unchanged.
    if (from.empty())
        return AnsiString(text);
    AnsiString result;
    result.reserve(text.size());
    std::size_t start = 0;
    // Matches are replaced left to right without overlap, and the search resumes after each
    // replaced pattern. Replacing "aa" by "b" in "aaa" gives "ba".
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        result.append(text.substr(start, at - start));
        result.append(to);
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

AnsiString EscapeText(std::string_view text)
{
    // The backslash goes first: doubled, it reaches the server as itself and
    // can never turn the escapes that follow, or the closing quote, into
    // something else.
    AnsiString result = StringReplaceAll(text, "\\", "\\\\");
    // The ampersand becomes the three characters [^], which UnescapeText and UnescapeStoredText
    // turn back into it.
    result = StringReplaceAll(result, "&", "[^]");
    result = StringReplaceAll(result, "'", "\\'");
    result = StringReplaceAll(result, "\"", "\\\"");
    // Windows line breaks are folded to a bare line feed first, so each break becomes a single
    // backslash-n pair.
    result = StringReplaceAll(result, "\r\n", "\n");
    return StringReplaceAll(result, "\n", "\\n");
}

AnsiString UnescapeText(std::string_view text)
{
    // Reverses the quote escapes and the [^] marker, then widens each line-feed character to CR
    // LF.
    AnsiString result = StringReplaceAll(text, "\\'", "'");
    result = StringReplaceAll(result, "\\\"", "\"");
    result = StringReplaceAll(result, "[^]", "&");
    return StringReplaceAll(result, "\n", "\r\n");
}

AnsiString UnescapeStoredText(std::string_view text)
{
    // Only the [^] marker and line breaks are restored; quote escapes stay as stored.
    const AnsiString result = StringReplaceAll(text, "[^]", "&");
    return StringReplaceAll(result, "\n", "\r\n");
}

int FindText(std::string_view haystack, std::string_view needle, int start)
{
    // A negative start searches from 0. A start past the last possible position, or a needle
    // longer than the haystack, gives -1. An empty needle is found at start itself when start lies
    // within the text.
    if (start < 0)
        start = 0;
    if (needle.size() > haystack.size())
        return -1;
    const std::size_t last = haystack.size() - needle.size();
    for (std::size_t pos = static_cast<std::size_t>(start); pos <= last; ++pos)
        if (haystack.compare(pos, needle.size(), needle) == 0)
            return static_cast<int>(pos);
    return -1;
}

int FindTextFrom(const AnsiString& haystack, const AnsiString& needle, int start)
{
    return FindText(haystack, needle, start);
}

// --- 2. Sound ------------------------------------------------------------------------------
bool PlayWaveFile(const AnsiString& path)
{
    bool played = false;
    // Any exception from the player counts as not played. Only a sound that did not play writes a
    // warning naming the path.
    try {
        std::string error;
        played = CurrentSoundPlayer().Play(NativePath(path), false, false, error);
    } catch (...) {
        played = false;
    }
    if (!played) {
        try {
            LogEvent(kEventWarning, "PlayWaveFile", "0", "Unable to play sound file [" + path + "]", 0);
        } catch (...) {
            // A log that cannot be written must not turn a missing sound into a failure.
        }
    }
    return played;
}

// --- 3. Dates ------------------------------------------------------------------------------
namespace {

// The six fields of a date text, read the way sscanf reads "%d<sep>%d<sep>%d
// %d:%d:%d": each number may have leading white space and a sign, the
// separators must be there, and text after the sixth field is ignored.
std::optional<std::array<int, 6>> ScanDateText(std::string_view text, char separator)
{
    std::array<int, 6> fields{};
    std::size_t pos = 0;
    const auto skipSpace = [&] {
        // White space here is the blank and the control characters from tab through carriage
        // return, the set isspace gives in the C locale.
        while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
            ++pos;
    };
    const auto number = [&](int& out) {
        skipSpace();
        const std::size_t begin = pos;
        // The sign stays in the slice handed to CAtoi, but at least one digit must follow it; a
        // lone sign fails the field.
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        const std::size_t digits = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        if (pos == digits)
            return false;
        out = CAtoi(text.substr(begin, pos - begin));
        return true;
    };
    const auto literal = [&](char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    // Example: "25/12/2023 14:05:09" gives {25, 12, 2023, 14, 5, 9}. A missing separator, or a
    // date without its time, gives nullopt.
    if (!number(fields[0]) || !literal(separator) || !number(fields[1]) || !literal(separator) || !number(fields[2]))
        return std::nullopt;
    skipSpace();  // the blank of the format matches any white space, or none
    if (!number(fields[3]) || !literal(':') || !number(fields[4]) || !literal(':') || !number(fields[5]))
        return std::nullopt;
    return fields;
}

std::optional<std::array<int, 6>> DateFields(std::string_view text)
{
    // Slashes are tried first, then dashes. The same separator must stand between all three date
    // fields.
    if (auto fields = ScanDateText(text, '/'))
        return fields;
    return ScanDateText(text, '-');
}

}  // namespace

bool DecodeDateParts(TDateTime value, int& year, int& month, int& day)
{
    // Always answers true, as DecodeTimeParts does.
    DecodeDate(value, year, month, day);
    return true;
}

bool DecodeTimeParts(TDateTime value, int& hour, int& minute, int& second)
{
    int milliSecond = 0;
    DecodeTime(value, hour, minute, second, milliSecond);
    return true;
}

int DateTextYear(std::string_view text)
{
    const auto f = DateFields(text);
    if (!f)
        return -1;
    // The third field is the year when it is 1000 or more, otherwise the first field is.
    // "25/12/2023 ..." and "2023-12-25 ..." both give 2023, and an unparsable text gives -1.
    return (*f)[2] >= 1000 ? (*f)[2] : (*f)[0];
}

int DateTextMonth(std::string_view text)
{
    const auto f = DateFields(text);
    return f ? (*f)[1] : -1;
}

int DateTextDay(std::string_view text)
{
    const auto f = DateFields(text);
    if (!f)
        return -1;
    // The mirror of DateTextYear: the first field is the day unless it exceeds 1000, so
    // "2023-12-25 ..." gives 25.
    return (*f)[0] <= 1000 ? (*f)[0] : (*f)[2];
}

int DateTextHour(std::string_view text)
{
    const auto f = DateFields(text);
    return f ? (*f)[3] : -1;
}

int DateTextMinute(std::string_view text)
{
    const auto f = DateFields(text);
    return f ? (*f)[4] : -1;
}

int DateTextSecond(std::string_view text)
{
    const auto f = DateFields(text);
    return f ? (*f)[5] : -1;
}

std::int32_t DateTextToFileDate(std::string_view text)
{
    // An empty text or the word NULL gives 0. So does any text whose parts fail to encode,
    // including a -1 from an unparsable text. Each part parses the text again, six parses in all.
    if (text.empty() || text == "NULL")
        return 0;
    TDateTime value = 0;
    if (!TryEncodeDateTime(DateTextYear(text), DateTextMonth(text), DateTextDay(text), DateTextHour(text),
                           DateTextMinute(text), DateTextSecond(text), 0, value))
        return 0;
    return DateTimeToFileDate(value);
}

TDateTime UnixTimeToDateTime(std::time_t t)
{
    std::tm local{};
    // Any failure, whether in the conversion to local time or in encoding, gives 0.
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    TDateTime value = 0;
    if (!TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           std::min(local.tm_sec, 59), 0, value))
        return 0;
    return value;
}

std::time_t DateTimeToUnixTime(TDateTime value)
{
    std::tm local{};
    try {
        local = LocalTmFromDateTime(value);
    } catch (const std::exception&) {
        return -1;
    }
    // A value of -1 lets mktime work out whether daylight saving applies at that local time.
    // mktime itself answers -1 when it cannot represent the time.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

AnsiString FormatDateTimeText(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    DecodeDateParts(value, year, month, day);
    DecodeTimeParts(value, hour, minute, second);
    // Day first and without zero padding, as in 5/3/2024 9:7:0. DateTextDay and DateTextYear read
    // it back, because the year is the third field and is 1000 or more.
    return CFormat("%d/%d/%d %d:%d:%d", day, month, year, hour, minute, second);
}

// --- 4. Prices -----------------------------------------------------------------------------
std::int32_t PriceToPoints(std::string_view text)
{
    // Every dot is removed and the digits are read as one number, so the scale follows the digits
    // written: "1.2345" gives 12345, "1.23" gives 123.
    return CAtol(StringReplaceAll(text, ".", ""));
}

int DecimalPlaces(std::string_view text)
{
    // Counts the digits after the last dot, so "1.2345" gives 4. Without a dot the answer is the
    // length less one ("12345" gives 4), and an empty text gives -1.
    if (text.empty())
        return -1;
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos)
        return static_cast<int>(text.size()) - 1;
    return static_cast<int>(text.size() - dot - 1);
}

AnsiString TruncateDecimals(std::string_view text, int n)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return AnsiString(text);
    // Keeps n + 1 digits after the dot: "1.234567" with n 2 gives "1.234". A negative n keeps the
    // dot alone, and a text without a dot is returned whole.
    const std::size_t keep = n < 0 ? 0 : static_cast<std::size_t>(n) + 1;
    return AnsiString(text.substr(0, std::min(text.size(), dot + 1 + keep)));
}

double PipFactor(std::string_view currency)
{
    // Only the exact code JPY gets 1000; every other text gets 10.
    return currency == "JPY" ? 1000.0 : 10.0;
}

AnsiString IntegerPart(std::string_view text)
{
    // Everything before the first dot, or the whole text when there is none.
    return AnsiString(text.substr(0, text.find('.')));
}

AnsiString FractionDigits(std::string_view text, int n)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return "";
    const std::string_view digits = text.substr(dot + 1);
    // An n of 0 or less keeps every digit after the first dot. A text without a dot gives an empty
    // string.
    return AnsiString(n <= 0 ? digits : digits.substr(0, static_cast<std::size_t>(n)));
}

AnsiString FormatPriceDecimals(int n, std::string_view text)
{
    AnsiString fraction = FractionDigits(text, n);
    // Pads with zeros up to n digits but never cuts below that count. n 4 with "1.2" gives
    // "1.2000", and n 3 with "5" gives "5.000".
    if (n > 0 && fraction.size() < static_cast<std::size_t>(n))
        fraction.append(static_cast<std::size_t>(n) - fraction.size(), '0');
    return IntegerPart(text) + "." + fraction;
}

AnsiString FormatPriceValue(int n, double value)
{
    // %f writes six decimals, so an n above 6 pads with zeros and an n of 0 or less keeps all six.
    return FormatPriceDecimals(n, CFormat("%f", value));
}

int PairPriceDecimals(std::string_view pair, int decimalPlaces)
{
    // A stored count from 1 to 6 wins. Otherwise any pair containing JPY, in any case, gets 2 and
    // the rest get 4.
    if (decimalPlaces >= 1 && decimalPlaces <= 6)
        return decimalPlaces;
    return UpperCase(pair).find("JPY") != AnsiString::npos ? 2 : 4;
}

int WholePips(double scaledDistance)
{
    // NaN gives 0 pips.
    if (std::isnan(scaledDistance))
        return 0;
    // Past a billion pips there is no noise to drop and the int ends are near.
    if (std::fabs(scaledDistance) >= 1e9) {
        const double whole = std::round(scaledDistance);
        return whole >= INT_MAX ? INT_MAX : whole <= INT_MIN ? INT_MIN : static_cast<int>(whole);
    }
    // Millionths of a pip, then whole pips in integers: the half is exact.
    const long long millionths = std::llround(scaledDistance * 1e6);
    // Halves round away from zero. 2.5 gives 2500000 millionths, then (2500000 + 500000) / 1000000
    // = 3, and -2.5 gives -3. 2.4999994 rounds to 2499999 millionths and gives 2.
    const long long whole = (std::llabs(millionths) + 500000) / 1000000;
    return static_cast<int>(millionths < 0 ? -whole : whole);
}

bool RoundedPricePoints(std::string_view text, int n, std::int64_t& points)
{
    // n is the number of decimals kept in the points. Outside 0 to 18 the digits could not fit, so
    // the text is refused.
    if (n < 0 || n > 18)
        return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // Blanks and tabs are trimmed first, then one leading sign is taken off and remembered.
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    const auto digits = [](std::string_view run) {
        return std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A lone dot, or any non-digit in either part, is refused. Either part may be empty on its
    // own, as in ".5" or "3.".
    if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction))
        return false;
    // At most 18 digits in all: they fit in 63 bits with room for the carry.
    std::int64_t value = 0;
    int used = 0;
    const auto push = [&](char c) {
        // Leading zeros are skipped, so none of them counts toward the 18 digits.
        if (value == 0 && c == '0')
            return true;
        if (++used > 18)
            return false;
        value = value * 10 + (c - '0');
        return true;
    };
    for (const char c : whole)
        if (!push(c))
            return false;
    // Exactly n fraction digits are taken, and a shorter fraction is padded with zeros.
    for (int i = 0; i < n; ++i)
        if (!push(static_cast<std::size_t>(i) < fraction.size() ? fraction[static_cast<std::size_t>(i)] : '0'))
            return false;
    // Only the first dropped digit decides, and the magnitude rounds up on 5 or more. "1.23456"
    // with n 4 gives 12345, then the 6 makes 12346; "-0.5" with n 0 gives -1.
    if (static_cast<std::size_t>(n) < fraction.size() && fraction[static_cast<std::size_t>(n)] >= '5')
        ++value;
    points = negative ? -value : value;
    return true;
}

AnsiString PointsPrice(std::int64_t points, int n)
{
    const bool negative = points < 0;
    // The magnitude as unsigned: the lowest value has no positive twin.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(points) : static_cast<std::uint64_t>(points);
    std::string digits = std::to_string(magnitude);
    const std::size_t places = n < 0 ? 0 : static_cast<std::size_t>(n);
    // Short magnitudes get leading zeros so that one digit stays before the dot. 5 with n 3
    // becomes "0005", then "0.005"; 12346 with n 4 gives "1.2346".
    if (digits.size() <= places)
        digits.insert(0, places + 1 - digits.size(), '0');
    if (places > 0)
        digits.insert(digits.size() - places, ".");
    return AnsiString(negative ? "-" + digits : digits);
}

// --- 5. Names ------------------------------------------------------------------------------
AnsiString TradeTypeName(int code)
{
    static const char* const kNames[] = {"BUY MARKET ORDER", "SELL MARKET ORDER", "BUY LIMIT ORDER",
                                         "SELL LIMIT ORDER", "BUY STOP ORDER",    "SELL STOP ORDER"};
    // Only codes 0 to 5 have a name; any other code gives an empty text.
    return code >= 0 && code < 6 ? kNames[code] : "";
}

AnsiString TicketStateName(int code)
{
    static const char* const kNames[] = {"PENDING", "LIVE", "DELETED", "COMPLETED", "LIVE UPDATE"};
    // Codes outside 0 to 4 give UNKNOWN rather than an empty text.
    return code >= 0 && code < 5 ? kNames[code] : "UNKNOWN";
}

// --- 6. HTTP posting -------------------------------------------------------------------------
namespace {

// Process-wide and set once; the module handle doubles as the loaded flag.
TCurlLibrary& Curl()
{
    static TCurlLibrary library;
    return library;
}

THttpLimits& HttpLimits()
{
    // Each THttpTransfer reads these when it is constructed, so SetHttpLimits affects only
    // transfers made afterwards.
    static THttpLimits limits;
    return limits;
}

// Where one transfer's reply goes, and how much of it may come.
struct TReplySink {
    AnsiString* buffer;
    std::size_t maxReply;
};

// The receive chunk: appends every block libcurl hands over. A reply past
// the limit, or growing that fails, answers 0, which makes libcurl abort the
// transfer cleanly.
std::size_t WriteMemoryCallback(char* data, std::size_t size, std::size_t count, void* user)
{
    const std::size_t bytes = size * count;
    auto& sink = *static_cast<TReplySink*>(user);
    // The room left is maxReply less what is held, never below zero. With 100 allowed and 90 held,
    // a block of 20 is refused and the transfer aborts.
    if (bytes > sink.maxReply - std::min(sink.maxReply, sink.buffer->size()))
        return 0;
    try {
        sink.buffer->append(data, bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return bytes;
}

// Asked by libcurl at least once a second: a cancelled transfer stops.
int ProgressCallback(void* user, std::int64_t, std::int64_t, std::int64_t, std::int64_t)
{
    // The atomic lets Cancel or the destructor, on another thread, stop a transfer running on the
    // worker.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

// What one transfer holds while it runs: the texts libcurl reads by pointer,
// the reply, the error text and the end.
struct THttpTransfer::TState {
    AnsiString url;
    AnsiString fields;
    AnsiString reply;
    // The sink points at reply inside this same heap object, so the pointer stays valid while
    // libcurl writes through it, even if the THttpTransfer itself is moved.
    TReplySink sink{&reply, 0};
    // One byte beyond libcurl's error size and zeroed, so an empty first byte means libcurl wrote
    // no text.
    std::array<char, CURL_ERROR_SIZE + 1> errorText{};
    void* handle = nullptr;
    // -1: no library loaded; otherwise libcurl's result once ended.
    int code = -1;
    std::atomic<bool> ended{false};
    std::atomic<bool> cancelled{false};
    std::thread worker;
    // finished means Finish has already run. failed is set by Finish and cleared only when a 2xx
    // reply was handed on.
    bool finished = false;
    bool failed = false;
};

bool LoadCurlLibrary()
{
    // A second load is refused with a message, so callers check CurlLibraryLoaded first, as
    // HttpPost does.
    if (Curl().module != nullptr) {
        ShowMessage("ERROR: libcurl handle is not NULL can not init.");
        return false;
    }
    if (!LoadCurl(Curl())) {
        ShowMessage("Failed TO Load DLL");
        return false;
    }
    return true;
}

bool CurlLibraryLoaded()
{
    return Curl().module != nullptr;
}

void UnloadCurlLibrary()
{
    UnloadCurl(Curl());
}

THttpLimits SetHttpLimits(const THttpLimits& limits)
{
    return std::exchange(HttpLimits(), limits);
}

THttpTransfer::THttpTransfer(const AnsiString& url, const AnsiString& fields, int sslFlag)
    : state_(std::make_unique<TState>())
{
    TState& s = *state_;
    s.url = url;
    s.fields = fields;
    const TCurlLibrary& curl = Curl();
    // With no library the transfer ends at once with code -1, so Run and Start do nothing and
    // Finish answers -1.
    if (curl.module == nullptr) {
        s.ended = true;
        return;
    }
    s.handle = curl.init();
    if (s.handle == nullptr) {
        LogEvent(kEventError, "fetchHtmlPage", "0", "libcurl: curl_easy_init failed", 0);
        // With no handle the code reads as success; Finish then answers 0, because no exchange
        // took place.
        s.code = CURLE_OK;
        s.ended = true;
        return;
    }
    curl.setopt(s.handle, CURLOPT_ERRORBUFFER, s.errorText.data());
    curl.setopt(s.handle, CURLOPT_POSTFIELDS, s.fields.c_str());
    curl.setopt(s.handle, CURLOPT_URL, s.url.c_str());
    // Only flag 1 turns peer verification off; any other value keeps libcurl's default.
    if (sslFlag == 1)
        curl.setopt(s.handle, CURLOPT_SSL_VERIFYPEER, 0L);
    const THttpLimits limits = HttpLimits();
    s.sink.maxReply = limits.maxReply;
    curl.setopt(s.handle, CURLOPT_WRITEFUNCTION, &WriteMemoryCallback);
    curl.setopt(s.handle, CURLOPT_WRITEDATA, &s.sink);
    curl.setopt(s.handle, CURLOPT_USERAGENT, "libcurl-agent/1.0");
    // Bounded waits: a server that never answers, or trickles, ends the
    // transfer; so does Cancel.
    curl.setopt(s.handle, CURLOPT_NOSIGNAL, 1L);
    curl.setopt(s.handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    // A rate below one byte a second, lasting stallSeconds, ends the transfer.
    curl.setopt(s.handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.setopt(s.handle, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    curl.setopt(s.handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<std::int64_t>(limits.maxReply));
    curl.setopt(s.handle, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl.setopt(s.handle, CURLOPT_XFERINFODATA, &s.cancelled);
    // Without this, libcurl never calls the progress function and Cancel would have no effect.
    curl.setopt(s.handle, CURLOPT_NOPROGRESS, 0L);
}

THttpTransfer::~THttpTransfer()
{
    TState& s = *state_;
    // The cancel flag makes a running worker's transfer abort at its next progress call. The
    // handle is cleaned up only after the join, never while perform may still be using it.
    s.cancelled = true;
    if (s.worker.joinable())
        s.worker.join();
    if (s.handle != nullptr)
        Curl().cleanup(s.handle);
}

void THttpTransfer::Run()
{
    TState& s = *state_;
    // Runs the exchange on the calling thread. A transfer that has already ended, or that was
    // handed to a worker, is left alone.
    if (s.ended || s.worker.joinable())
        return;
    s.code = Curl().perform(s.handle);
    s.ended = true;
}

void THttpTransfer::Start(std::function<void()> onEnd)
{
    TState& s = *state_;
    if (s.ended || s.worker.joinable()) {
        // An ended transfer still gets its onEnd, called at once on the caller's thread.
        if (onEnd)
            onEnd();
        return;
    }
    // Only the exchange runs on the worker; the handle was made here and is
    // cleaned up here.
    const auto perform = Curl().perform;
    try {
        // The worker sets ended before calling onEnd, so onEnd runs on the worker thread and sees
        // Ended() true. s stays valid because the destructor joins the worker first.
        s.worker = std::thread([&s, perform, onEnd = std::move(onEnd)] {
            s.code = perform(s.handle);
            s.ended = true;
            if (onEnd)
                onEnd();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the exchange runs here, as it always could.
        Run();
    }
}

bool THttpTransfer::Ended() const
{
    return state_->ended;
}

void THttpTransfer::Cancel()
{
    state_->cancelled = true;
}

long THttpTransfer::Finish(AnsiString& buffer)
{
    TState& s = *state_;
    buffer.clear();
    // A started worker is waited for; otherwise the exchange runs now, unless it has already
    // ended.
    if (s.worker.joinable())
        s.worker.join();
    else
        Run();
    // A second call answers 0 with the buffer emptied, because the reply was moved out the first
    // time.
    if (s.finished)
        return 0;
    s.finished = true;
    // No handle (libcurl could not make one, and said so): nothing came.
    const bool exchanged = s.handle != nullptr;
    long status = 0;
    if (s.handle != nullptr) {
        // The HTTP status is read only after a completed exchange. If it is not read it stays 0,
        // which then counts as an error page below.
        if (s.code == CURLE_OK && Curl().getinfo != nullptr)
            Curl().getinfo(s.handle, CURLINFO_RESPONSE_CODE, &status);
        Curl().cleanup(s.handle);
        s.handle = nullptr;
    }
    // Set before the checks, so each early return below leaves the transfer marked as failed.
    s.failed = true;
    // Answers -1 only when no library was loaded at construction.
    if (s.code == -1)
        return -1;
    if (!exchanged)
        return 0;
    // Example: a 404 page is logged and dropped, so Finish answers 0 and Failed is true.
    if (s.code == CURLE_OK && (status < 200 || status > 299)) {
        // An error page (or no status at all) is no reply of the server.
        LogEvent(kEventError, "fetchHtmlPage", "0",
                 "Transfer to [" + s.url + "] failed (HTTP status " + IntToStr(static_cast<int>(status)) + ")", 0);
        return 0;
    }
    if (s.code != CURLE_OK) {
        // A transfer stopped because the program is ending is no failure.
        if (!(s.code == CURLE_ABORTED_BY_CALLBACK && s.cancelled)) {
            const AnsiString reason =
                s.errorText[0] != '\0' ? AnsiString(s.errorText.data()) : AnsiString("no error text");
            LogEvent(kEventError, "fetchHtmlPage", "0",
                     "Transfer to [" + s.url + "] failed (libcurl " + IntToStr(s.code) + "): " + reason, 0);
        }
        // What came before the failure is a fragment: never handed on.
        return 0;
    }
    s.failed = false;
    buffer = std::move(s.reply);
    // This is the size of the reply moved out. An empty 2xx reply gives 0 yet leaves Failed false.
    return static_cast<long>(buffer.size());
}

bool THttpTransfer::Failed() const
{
    // False before Finish has run.
    return state_->failed;
}

AnsiString THttpTransfer::Reply()
{
    AnsiString reply;
    // A 0 or -1 from Finish gives the empty text.
    if (Finish(reply) <= 0)
        return "";
    // The reply is text up to its first NUL.
    const std::size_t nul = reply.find('\0');
    if (nul != AnsiString::npos)
        reply.resize(nul);
    return reply;
}

long fetchHtmlPage(const AnsiString& url, const AnsiString& fields, int sslFlag, AnsiString& buffer)
{
    THttpTransfer transfer(url, fields, sslFlag);
    // Synchronous. The library is not loaded here, so without it the answer is -1.
    transfer.Run();
    return transfer.Finish(buffer);
}

AnsiString HttpPost(const AnsiString& url, const AnsiString& fields, bool* delivered)
{
    if (delivered != nullptr)
        *delivered = false;
    // The library is loaded on first need. A load that fails gives the empty text, with delivered
    // left false.
    if (!CurlLibraryLoaded() && !LoadCurlLibrary())
        return "";
    // Flag 80 is not 1, so peer verification stays on.
    THttpTransfer transfer(url, fields, 80);
    transfer.Run();
    AnsiString reply = transfer.Reply();
    if (delivered != nullptr)
        *delivered = !transfer.Failed();
    return reply;
}

// --- 7. Event log ----------------------------------------------------------------------------
namespace {

TEventLogSink& EventLogSink()
{
    static TEventLogSink sink;
    return sink;
}

TEventLogFailureNotice& EventLogFailureNotice()
{
    static TEventLogFailureNotice notice;
    return notice;
}

// One report per sink. SetEventLogSink resets this flag, so a newly installed sink that fails is
// reported again.
bool eventLogFailureReported = false;

void ReportEventLogFailure(const char* reason)
{
    if (eventLogFailureReported)
        return;
    eventLogFailureReported = true;
    const AnsiString notice = AnsiString("The event log could not be written (") + reason +
                              "); the program goes on, but its events are not kept.";
    // Written to stderr each time a report is made, and handed to the notice only when one is
    // installed.
    std::fprintf(stderr, "%s\n", notice.c_str());
    if (EventLogFailureNotice())
        EventLogFailureNotice()(notice);
}

}  // namespace

TEventLogSink SetEventLogSink(TEventLogSink sink)
{
    eventLogFailureReported = false;
    return std::exchange(EventLogSink(), std::move(sink));
}

TEventLogFailureNotice SetEventLogFailureNotice(TEventLogFailureNotice notice)
{
    return std::exchange(EventLogFailureNotice(), std::move(notice));
}

void LogEvent(int type, std::string_view location, std::string_view line, std::string_view description,
              std::uint8_t verbose)
{
    // Line feeds are removed and double quotes become backquotes before any sink sees the text.
    const AnsiString text = StringReplaceAll(StringReplaceAll(description, "\n", ""), "\"", "`");
    // Location and line join as location(line), for example PlayWaveFile(0).
    const AnsiString where = AnsiString(location) + "(" + AnsiString(line) + ")";
    if (EventLogSink()) {
        // The event is the caller's record of an action, never a condition
        // of it.
        try {
            EventLogSink()(type, where, text, verbose);
        } catch (const std::exception& error) {
            // Only the first failure per sink is reported. Later ones are dropped silently, and
            // the event itself is lost.
            ReportEventLogFailure(error.what());
        }
        return;
    }
    // With no sink installed, the event goes to stderr as its numeric type, place and text.
    std::fprintf(stderr, "event %d %s: %s\n", type, where.c_str(), text.c_str());
}
