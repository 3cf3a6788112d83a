// The free functions the windows and data modules share: text replacement
// and escaping, substring search, sounds, date texts and file dates, price
// texts, the names of trade types and ticket states, HTTP posting to the
// command server, and the event log writer.
//
// Texts are single-byte (Windows-1252). All functions are stateless except
// the HTTP library state (loaded once per process) and the event-log seam.
//
// Contents
//   1. Text
//   2. Sound
//   3. Dates
//   4. Prices
//   5. Names
//   6. HTTP posting
//   7. Event log
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string_view>

// --- 1. Text -------------------------------------------------------------------------------
// Every occurrence of `from` replaced by `to`, left to right; replaced text
// is not scanned again. An empty `from` changes nothing.
[[nodiscard]] AnsiString StringReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// Prepares free text for a double-quoted literal on the MySQL server: a
// backslash is doubled first, then "&" becomes "[^]", an apostrophe and a
// double quote get a backslash, CR LF becomes LF and LF becomes backslash-n.
[[nodiscard]] AnsiString EscapeText(std::string_view text);
// Undoes what the server leaves of EscapeText: backslash-apostrophe and
// backslash-quote lose their backslash, "[^]" becomes "&", LF becomes CR LF.
// The two characters backslash and n stay as they are.
[[nodiscard]] AnsiString UnescapeText(std::string_view text);
// A value as the server stored it from an EscapeText literal: the server has
// already taken the backslashes away, so only "[^]" becomes "&" and LF
// becomes CR LF. Backslashes and quotes are kept as stored.
[[nodiscard]] AnsiString UnescapeStoredText(std::string_view text);
// 0-based position of `needle` at or after `start`, or -1.
[[nodiscard]] int FindText(std::string_view haystack, std::string_view needle, int start);
[[nodiscard]] int FindTextFrom(const AnsiString& haystack, const AnsiString& needle, int start);

// --- 2. Sound ------------------------------------------------------------------------------
// Plays a wave file without waiting for its end on the platform's sound
// player (platform/services/Sound.h); callers pass the program folder and "\sounds\...". A missing or unplayable file returns false and writes a
// warning event; it never raises, so a missing sound cannot stop a login.
bool PlayWaveFile(const AnsiString& path);

// --- 3. Dates ------------------------------------------------------------------------------
// Date texts have six integer fields, "%d/%d/%d %d:%d:%d" or
// "%d-%d-%d %d:%d:%d"; the date part is day-month-year or year-month-day,
// told apart by the size of the numbers. Unreadable texts give -1.
bool DecodeDateParts(TDateTime value, int& year, int& month, int& day);
bool DecodeTimeParts(TDateTime value, int& hour, int& minute, int& second);
[[nodiscard]] int DateTextYear(std::string_view text);
[[nodiscard]] int DateTextMonth(std::string_view text);
[[nodiscard]] int DateTextDay(std::string_view text);
[[nodiscard]] int DateTextHour(std::string_view text);
[[nodiscard]] int DateTextMinute(std::string_view text);
[[nodiscard]] int DateTextSecond(std::string_view text);
// The text as a DOS file date; 0 for "", "NULL" or a text that is no date.
[[nodiscard]] std::int32_t DateTextToFileDate(std::string_view text);
// The local time of a C time value; 0 when the C library cannot convert it.
[[nodiscard]] TDateTime UnixTimeToDateTime(std::time_t t);
// The C time value of a local date and time (the library decides on
// daylight saving); -1 when it cannot be converted.
[[nodiscard]] std::time_t DateTimeToUnixTime(TDateTime value);
// "%d/%d/%d %d:%d:%d": day, month, year, hour, minute, second, no leading zeros.
[[nodiscard]] AnsiString FormatDateTimeText(TDateTime value);

// --- 4. Prices -----------------------------------------------------------------------------
// Prices are decimal texts with "." as the point.
[[nodiscard]] std::int32_t PriceToPoints(std::string_view text);          // "1.2345" -> 12345
[[nodiscard]] int DecimalPlaces(std::string_view text);                   // digits after the last "."
[[nodiscard]] AnsiString TruncateDecimals(std::string_view text, int n);  // keeps n + 1 digits
[[nodiscard]] double PipFactor(std::string_view currency);                // 1000 for "JPY", else 10
[[nodiscard]] AnsiString IntegerPart(std::string_view text);
[[nodiscard]] AnsiString FractionDigits(std::string_view text, int n);
[[nodiscard]] AnsiString FormatPriceDecimals(int n, std::string_view text);
[[nodiscard]] AnsiString FormatPriceValue(int n, double value);
// The decimal places prices of a pair are written with: the pair's own
// decimal_places when it is 1 to 6, else 2 for a name holding "JPY" in any
// case and 4 for any other.
[[nodiscard]] int PairPriceDecimals(std::string_view pair, int decimalPlaces);
// Pips: a price distance times its scale (10 to the power of the price's
// decimal places), as whole pips to the nearest, half away from zero, for a
// gain and a loss, a buy and a sell alike. The binary noise of the product
// (1.2700 - 1.2660 is not exactly 0.004) is dropped below a millionth of a
// pip first, so 39.99999999 is 40 and 0.49999999 is 0.5, which gives 1.
// Kept within int; a distance that is no number gives 0.
[[nodiscard]] int WholePips(double scaledDistance);
// A price text as whole points of n decimals (0..18): "1.23456" at 4 gives
// 12346. The decimal text itself is rounded, half away from zero, so no
// binary fraction comes in between ("1.23455" at 4 is 12346, "-0.125" at 2
// is -13). An optional sign, digits and at most one "." (".5" and "5."
// read); blanks around it are allowed. False, leaving `points` as it was,
// for any other text (letters, an exponent, no digit at all) and for a
// value of more than 18 digits at that scale.
[[nodiscard]] bool RoundedPricePoints(std::string_view text, int n, std::int64_t& points);
// Points of n decimals as a price text: 12346 at 4 gives "1.2346", -5 at 2
// "-0.05", 130 at 0 "130".
[[nodiscard]] AnsiString PointsPrice(std::int64_t points, int n);

// --- 5. Names ------------------------------------------------------------------------------
[[nodiscard]] AnsiString TradeTypeName(int code);    // "" for an unknown code
[[nodiscard]] AnsiString TicketStateName(int code);  // "UNKNOWN" for an unknown code

// --- 6. HTTP posting -------------------------------------------------------------------------
// Posts the fields, exactly as given (no encoding), to the URL and returns
// the reply body up to its first NUL, up to the limits below. A missing
// library or entry point shows "Failed TO Load DLL" and returns "" without a
// transfer; a failed transfer (refused, timed out, stalled, too large) writes
// an error event with libcurl's text and returns "": a partial reply is
// never handed on. So does an answer with an HTTP status other than 2xx (its
// body is an error page, not a reply). `delivered`, when given, tells the
// caller which it was: true when the server's whole reply came (it may be
// empty), false after any of these failures.
[[nodiscard]] AnsiString HttpPost(const AnsiString& url, const AnsiString& fields, bool* delivered = nullptr);
// The bounds of every transfer, so that no server can hold the program's
// window: the connect time-out, the stall (under a byte a second for that
// long) that ends a transfer, and the largest reply taken (no real reply
// comes near it).
struct THttpLimits {
    long connectSeconds = 30;
    long stallSeconds = 30;
    std::size_t maxReply = std::size_t{64} << 20;
};
// Replaces the limits (tests shorten them) and returns the previous ones.
THttpLimits SetHttpLimits(const THttpLimits& limits);
// Loads libcurl once; false (after its message) when it cannot be had.
bool LoadCurlLibrary();
// Whether the library is loaded.
[[nodiscard]] bool CurlLibraryLoaded();
// Releases the library (tests use it to load another).
void UnloadCurlLibrary();
// One transfer into `buffer`, within the limits above; the number of bytes
// received, 0 (and an empty buffer) when the transfer failed or the server
// answered with an HTTP status other than 2xx, or -1 when no library is
// loaded. `sslFlag` 1 switches peer verification off; any other
// value leaves libcurl's default.
long fetchHtmlPage(const AnsiString& url, const AnsiString& fields, int sslFlag, AnsiString& buffer);

// One transfer of the kind above, which may run on a worker thread while the
// caller's loop goes on (the command client's posts do). The libcurl handle
// is made and set up on the constructing thread and cleaned up there; only
// the exchange itself runs on the worker; the failure is logged on the
// thread that finishes the transfer. Without a loaded library the transfer
// has ended at once with nothing.
class THttpTransfer {
public:
    THttpTransfer(const AnsiString& url, const AnsiString& fields, int sslFlag);
    // Cancels an exchange under way and waits for it.
    ~THttpTransfer();
    THttpTransfer(const THttpTransfer&) = delete;
    THttpTransfer& operator=(const THttpTransfer&) = delete;

    // Runs the exchange on this thread.
    void Run();
    // Runs the exchange on a worker thread, which calls `onEnd` when it has
    // ended (with no thread to be had, here and now).
    void Start(std::function<void()> onEnd);
    // True once the exchange has ended (any thread may ask).
    [[nodiscard]] bool Ended() const;
    // Ends an exchange under way at libcurl's next progress call (within a
    // second); the transfer then fails without an event.
    void Cancel();
    // Waits for the end (an exchange not yet run runs here) and gives what
    // fetchHtmlPage gives; once only.
    long Finish(AnsiString& buffer);
    // After Finish: true when no whole reply came (no library, a failed,
    // cut, timed-out or cancelled transfer, an HTTP status other than 2xx).
    [[nodiscard]] bool Failed() const;
    // Finish as HttpPost gives it: the text up to its first NUL, "" after
    // a failure.
    [[nodiscard]] AnsiString Reply();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// --- 7. Event log ----------------------------------------------------------------------------
// Event types.
constexpr int kEventTrade = 1;
constexpr int kEventInformation = 2;
constexpr int kEventWarning = 3;
constexpr int kEventError = 4;

// Where prepared events go: the local data module installs the writer of
// log_tbl; until then (and in tests) a replaceable sink takes them.
// Installing a sink also starts the failure report afresh (below).
using TEventLogSink =
    std::function<void(int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose)>;
TEventLogSink SetEventLogSink(TEventLogSink sink);

// Where the failure of an event-log write is shown besides standard error
// (the main window's status bar); it gets the whole notice.
using TEventLogFailureNotice = std::function<void(const AnsiString& notice)>;
TEventLogFailureNotice SetEventLogFailureNotice(TEventLogFailureNotice notice);

// Writes one event: the description loses its line feeds and its double
// quotes become backquotes; the location becomes "location(line)".
// A write that fails never stops the caller's action: the event is dropped,
// and the first failure after the sink was installed is reported once, on
// standard error and through the failure notice.
void LogEvent(int type, std::string_view location, std::string_view line, std::string_view description,
              std::uint8_t verbose);
