// The command-server test double: HTTP front, sessions and notice queues,
// and one handler per request kind, over a MariaDB test database.
//
// Contents
//   1. Reply encoding
//   2. Form fields
//   3. The database connection
//   4. State
//   5. Sessions and notices
//   6. Request handlers
//   7. Life cycle and hooks
#include "tools/command-server/CommandServer.h"

#include "tools/command-server/RequestFields.h"

#include <httplib.h>
#include <mysql.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

// --- 1. Reply encoding ---------------------------------------------------------------------
namespace commandserver {

namespace {

// No value may hold the record terminator: the client would cut the record
// there. Stored text that does hold it is sent with semicolons instead.
std::string Defuse(const std::string& text)
{
    // The replacement has the same length as the marker, so the lengths that Pair writes before a
    // value stay correct. For example, "xEOT:0:y" becomes "xEOT;0;y", still 8 bytes. The search
    // goes on from the same place because the replaced text no longer matches there.
    std::string out = text;
    for (std::size_t at = out.find("EOT:0:"); at != std::string::npos; at = out.find("EOT:0:", at))
        out.replace(at, 6, "EOT;0;");
    return out;
}

// One pair as a list holds it: each part after its length.
std::string Pair(const std::string& name, const std::string& value)
{
    // Only the value is defused; a name goes out as given. For example, ("result", "0") gives
    // "6:result:1:0".
    const std::string safe = Defuse(value);
    return std::to_string(name.size()) + ":" + name + ":" + std::to_string(safe.size()) + ":" + safe;
}

}  // namespace

// The list must start with its pair count, followed by the pairs. For example, adding
// ("EmailAlerts", "1") to "1:6:result:1:0" reads the count 1, keeps "6:result:1:0", and gives
// "2:6:result:1:0:11:EmailAlerts:1:1". An empty list counts as 0 and gives "1:" plus the new pair.
std::string AddPair(const std::string& list, const std::string& name, const std::string& value)
{
    long count = 0;
    std::string pairs;
    if (!list.empty()) {
        const std::size_t colon = list.find(':');
        count = std::stol(list.substr(0, colon));
        // A list made only of a count, with no colon, carries no pairs, so the new pair follows
        // the count directly.
        pairs = colon == std::string::npos ? "" : list.substr(colon + 1);
    }
    const std::string pair = Pair(name, value);
    return std::to_string(count + 1) + ":" + (pairs.empty() ? pair : pairs + ":" + pair);
}

// An empty vector gives an empty string, not "0". For example, {("a", "b")} gives "1:1:a:1:b".
std::string PairList(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    if (pairs.empty())
        return {};
    std::string list = std::to_string(pairs.size());
    for (const auto& [name, value] : pairs)
        list += ":" + Pair(name, value);
    return list;
}

// No separator stands between the command text and "value", because each length already tells
// where its text ends. For example, Record("PING", "1:6:result:1:0") gives
// "command:4:PINGvalue:14:1:6:result:1:0EOT:0:", the same record the fault hook sends. The value
// is not defused here; values built with Pair already are.
std::string Record(const std::string& command, const std::string& value)
{
    return "command:" + std::to_string(command.size()) + ":" + command + "value:" + std::to_string(value.size()) + ":" +
           value + "EOT:0:";
}

}  // namespace commandserver

using commandserver::AddPair;
using commandserver::PairList;
using commandserver::Record;

namespace {

// A list from pairs in order.
std::string List(std::initializer_list<std::pair<std::string, std::string>> pairs)
{
    // Lets handlers write a reply's pairs inline, in the order the client reads them.
    return PairList(pairs);
}

// --- 2. Form fields --------------------------------------------------------------------------
// A body is read by its request's field order (RequestFields.h), so that free
// text holding "&" and "=" arrives whole.
using commandserver::ReadFields;

// A missing field reads as an empty string, so to every caller an absent field and an empty one
// look the same.
std::string Field(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on after the inserted text, so a replacement that contains `from` is not
    // scanned again. For example, replacing two backslashes with one turns "a\\\\b" into "a\\b" in
    // one pass.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The whole text must be a number. "12x" and "" give the fallback, and so does a number too big
// for a long, because stol throws out_of_range. Leading blanks are skipped by stol and counted in
// `used`, so " 12" still reads as 12.
long ToLong(const std::string& text, long fallback = 0)
{
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used);
        return used == text.size() ? value : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

// --- 3. The database connection ------------------------------------------------------------
using TRow = std::map<std::string, std::optional<std::string>>;

// Holds one client link together with the options it was opened with, so that Query can open the
// link again after the server ends it.
class TDatabase {
public:
    // Closing here frees the link however the owner ends.
    ~TDatabase() { Close(); }

    // The options are stored before connecting, so that even after a failed connect a later Query
    // knows how to try again. Any earlier link is closed first.
    void Open(const TCommandServerOptions& options, bool multiStatements)
    {
        options_ = options;
        multiStatements_ = multiStatements;
        Close();
        mysql_ = mysql_init(nullptr);
        if (mysql_ == nullptr)
            throw std::runtime_error("command-server: out of memory");
        // A single-byte character set matches Quote's byte-by-byte escaping and the ISO-8859-1
        // replies, so stored text travels byte for byte.
        mysql_options(mysql_, MYSQL_SET_CHARSET_NAME, "latin1");
        // A server that stops answering (rather than refusing) must not hold
        // every request up for good: a connection attempt and each read or
        // write give up after a while, and the request is answered as any
        // other whose query failed.
        const unsigned connectSeconds = 5;
        const unsigned ioSeconds = 30;
        mysql_options(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &connectSeconds);
        mysql_options(mysql_, MYSQL_OPT_READ_TIMEOUT, &ioSeconds);
        mysql_options(mysql_, MYSQL_OPT_WRITE_TIMEOUT, &ioSeconds);
        // Start opens with multiple statements, so that a whole schema file, and the drop of both
        // databases, can run as one Execute.
        const unsigned long flags = multiStatements ? CLIENT_MULTI_STATEMENTS : 0;
        // An empty socket path passes nullptr, and the library then connects by host and port.
        const char* socket = options.dbSocket.empty() ? nullptr : options.dbSocket.c_str();
        // No default database is chosen: every query names its database through Db() or signalDb.
        if (mysql_real_connect(mysql_, options.dbHost.c_str(), options.dbUser.c_str(), options.dbPassword.c_str(),
                               nullptr, static_cast<unsigned>(options.dbPort), socket, flags) == nullptr) {
            // The error text belongs to the handle, so it is copied before Close frees the handle.
            const std::string reason = mysql_error(mysql_);
            Close();
            throw std::runtime_error("command-server: cannot connect to the database: " + reason);
        }
    }
    void Close()
    {
        if (mysql_ != nullptr)
            mysql_close(mysql_);
        mysql_ = nullptr;
    }
    // Reports only whether a handle exists; it does not check whether the server still answers.
    [[nodiscard]] bool IsOpen() const { return mysql_ != nullptr; }

    // A string literal as the server reads it, escaped as the client
    // library escapes for a single-byte character set (the link's latin1).
    // It needs no link: while the database is away there is none (a
    // reconnect failed), and a request that quotes its fields then must be
    // answered like any other whose query fails.
    static std::string Quote(const std::string& text)
    {
        // For example, O'Brien becomes 'O\'Brien'. Being static, Quote also works while there is
        // no link.
        std::string out = "'";
        for (const char ch : text) {
            switch (ch) {
            case '\0': out += "\\0"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\x1a': out += "\\Z"; break;
            case '\\':
            case '\'':
            case '"':
                out += '\\';
                out += ch;
                break;
            default: out += ch; break;
            }
        }
        return out + "'";
    }

    // Runs one or more statements and returns the rows of the last result.
    // A link the server dropped (a restarted server) is opened again once,
    // as a real command server does on its next request; while the server
    // stays away every request tries once more, so the first one after its
    // return is served.
    std::vector<TRow> Query(const std::string& sql)
    {
        // While held away, no reconnect is tried at all, so each request fails the way it does
        // when the server is down.
        if (Away)
            throw std::runtime_error("command-server: cannot connect to the database: held away by the test");
        // A null handle with stored options means an earlier reopen failed; Open throws again if
        // the server is still unreachable, and the caller sees an ordinary failed query.
        if (mysql_ == nullptr && options_)
            Open(*options_, multiStatements_);
        if (mysql_ == nullptr)
            throw std::runtime_error("no database");
        // The length is passed explicitly, so statements that contain NUL bytes are sent whole.
        if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) {
            const unsigned code = mysql_errno(mysql_);
            std::string reason = mysql_error(mysql_);
            // Only the two codes for a dropped link are retried, and only once, on a fresh link.
            // Other errors, such as bad SQL, throw at once. If the reopen itself fails, Open's
            // exception goes up in place of this one.
            if (options_ && (code == kServerGone || code == kServerLost)) {
                Close();
                Open(*options_, multiStatements_);
                if (mysql_real_query(mysql_, sql.data(), sql.size()) == 0)
                    return Rows();
                reason = mysql_error(mysql_);
            }
            // Only the first 200 characters of the statement are kept in the message, so a whole
            // schema does not flood the log.
            throw std::runtime_error(reason + " in: " + sql.substr(0, 200));
        }
        return Rows();
    }
    // Runs the statement for its side effects and throws the rows away.
    void Execute(const std::string& sql) { Query(sql); }

    // Every statement fails as it does while the server is halted.
    bool Away = false;

private:
    // The client library's codes for a link the server ended.
    static constexpr unsigned kServerGone = 2006;
    static constexpr unsigned kServerLost = 2013;

    // Walks every result of a multi-statement query. The rows are cleared only when a new result
    // set arrives, so "select …; update …" still returns the select's rows: the last set wins, and
    // a statement without rows leaves the earlier set in place.
    std::vector<TRow> Rows()
    {
        std::vector<TRow> rows;
        for (;;) {
            MYSQL_RES* result = mysql_store_result(mysql_);
            if (result != nullptr) {
                rows.clear();
                const unsigned columns = mysql_num_fields(result);
                MYSQL_FIELD* fields = mysql_fetch_fields(result);
                while (MYSQL_ROW row = mysql_fetch_row(result)) {
                    const unsigned long* lengths = mysql_fetch_lengths(result);
                    TRow values;
                    for (unsigned i = 0; i < columns; ++i) {
                        // SQL NULL becomes nullopt, kept apart from an empty string; the lengths
                        // let values that hold NUL bytes come through whole.
                        if (row[i] == nullptr)
                            values[fields[i].name] = std::nullopt;
                        else
                            values[fields[i].name] = std::string(row[i], lengths[i]);
                    }
                    rows.push_back(std::move(values));
                }
                mysql_free_result(result);
            } else if (mysql_field_count(mysql_) != 0) {
                throw std::runtime_error(mysql_error(mysql_));
            }
            // mysql_next_result returns -1 when no statements are left, 0 when another result
            // follows, and a positive value when a later statement failed.
            const int next = mysql_next_result(mysql_);
            if (next < 0)
                break;
            if (next > 0)
                throw std::runtime_error(std::string(mysql_error(mysql_)) + " in a later statement");
        }
        return rows;
    }

    MYSQL* mysql_ = nullptr;
    std::optional<TCommandServerOptions> options_;
    bool multiStatements_ = false;
};

// A column that is missing or NULL gives `ifNull`; the ticket replies pass "-1" for ids that may
// be unset.
std::string Text(const TRow& row, const std::string& column, const std::string& ifNull = "")
{
    const auto found = row.find(column);
    if (found == row.end() || !found->second)
        return ifNull;
    return *found->second;
}

// Date texts: NULL and zero dates are "NULL".
std::string DateText(const TRow& row, const std::string& column)
{
    // For example, "0000-00-00 00:00:00" and "" both give "NULL", and so does a NULL column
    // through the "NULL" fallback.
    const std::string text = Text(row, column, "NULL");
    if (text.empty() || text.starts_with("0000-00-00"))
        return "NULL";
    return text;
}

// The server's local time of day, such as "09:05:03"; localtime_r is used because several worker
// threads may call this at once.
std::string NowClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace

// --- 4. State --------------------------------------------------------------------------------
namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

// One queued notice. Its id comes from the shared counter, and the extra pairs follow the four
// standard pairs in the REFRESH record.
struct TNotice {
    std::int64_t id = 0;
    std::string command;
    std::string parameters;
    TPairs extra;  // further top-level pairs
};

// FindSession matches a session by username and session id together. Notices stay in `queue` until
// a refresh-ack covers their ids. `injected` holds raw records that are appended to the session's
// next reply of any kind.
struct TSession {
    std::string username;  // as typed at login
    std::string sessionId;
    long userId = 0;
    long userType = 0;
    std::string name;
    std::deque<TNotice> queue;
    std::string injected;
    std::string injectedAheadOfNotice;  // waits for a refresh reply with a notice
};

}  // namespace

// All of the state is read and changed only under `mutex`; Answer holds it while a handler runs,
// and the public setters take it themselves.
struct TCommandServer::TState {
    TCommandServerOptions options;
    // Mutable, so that the const accessors can lock it too.
    mutable std::mutex mutex;
    TDatabase db;
    std::vector<TSession> sessions;  // in login order
    // A single counter for every session, so notice ids rise across all queues. Start sets it from
    // the largest stored id.
    std::int64_t lastId = 0;
    // One entry per post, including posts failed by a fault. Note and Dispatch write into the
    // newest entry.
    std::vector<TDoubleRequest> log;
    std::vector<TDoubleMail> outbox;
    std::string injectedForAll;
    // Keyed "username&session_id". Answer counts a request up, and Handle counts it down once its
    // reply leaves; a count of zero erases the key.
    std::map<std::string, int> openRequests;       // by user and session: requests not yet answered
    std::map<std::string, std::string> documents;  // by path, for GET
    // Zero means no forced result; any other value is sent back in place of real handling.
    int forcedLogin = 0;
    int forcedCreate = 0;
    // A delay before the replies to one command ("" for every command).
    std::chrono::milliseconds replyDelay{0};
    // Compared exactly with the request's command field, case included.
    std::string delayedCommand;
    // Replies waiting out their delay, and the count of delays ended (a
    // reply held under one delay leaves when that delay ends, even if
    // another one has started since).
    int heldReplies = 0;
    // A generation count. A held reply leaves once this differs from the value Answer read for it,
    // so ending one delay frees every reply held before that moment.
    std::uint64_t delaysEnded = 0;
    std::condition_variable delayEnded;
    // Under the lock: the replies held so far leave.
    void EndDelay()
    {
        // Must be called with `mutex` held, because the waiters test `delaysEnded` under that
        // lock.
        ++delaysEnded;
        delayEnded.notify_all();
    }
    TFault fault = TFault::None;
    httplib::Server http;
    std::thread thread;
    int port = 0;
    // Set once the listener is bound and its thread has started. Start and Stop both check it, so
    // a second call does nothing.
    bool running = false;

    // --- 5. Sessions and notices ---
    TSession* FindSession(const std::map<std::string, std::string>& fields)
    {
        // Missing fields read as "", so a request without them matches only a session whose
        // username and id are both empty. The first match in login order wins.
        const std::string user = Field(fields, "username");
        const std::string id = Field(fields, "session_id");
        for (TSession& session : sessions)
            if (session.username == user && session.sessionId == id)
                return &session;
        return nullptr;
    }

    void EndSession(const TSession* ended)
    {
        // Erases by address, so the pointer dangles afterwards. Callers copy what they still need
        // before calling this, as Logout does.
        std::erase_if(sessions, [&](const TSession& session) { return &session == ended; });
    }

    std::int64_t Queue(TSession& to, const std::string& command, const std::string& parameters,
                       const TPairs& extra = {})
    {
        // The notice is queued even when storing the counter fails; the failure is only noted on
        // the current request.
        const std::int64_t id = ++lastId;
        to.queue.push_back({id, command, parameters, extra});
        // The counter lives in the database too, so a restarted double goes
        // on above every id a running client has seen.
        try {
            db.Execute("update " + options.signalDb + ".user_tbl set last_command_id=" + std::to_string(id) +
                       " where user_id=" + std::to_string(to.userId));
        } catch (const std::exception& error) {
            Note(std::string("counter not stored: ") + error.what());
        }
        return id;
    }

    // To every session, or to every other session than `except`.
    void QueueAll(const std::string& command, const std::string& parameters, const TSession* except = nullptr,
                  const TPairs& extra = {})
    {
        // `except` lets SetSystemSettings leave out the session that made the change.
        for (TSession& session : sessions)
            if (&session != except)
                Queue(session, command, parameters, extra);
    }

    void Note(const std::string& text)
    {
        // With an empty log there is no entry to write to, so the note is only printed, and only
        // in verbose mode.
        if (!log.empty())
            log.back().note += (log.back().note.empty() ? "" : "; ") + text;
        if (options.verbose)
            std::fprintf(stderr, "command-server: %s\n", text.c_str());
    }

    // For example, with signalDb "sig", Db("user_tbl") gives "sig.user_tbl".
    std::string Db(const std::string& table) const { return options.signalDb + "." + table; }

    // --- 6. Request handlers ---
    std::string Login(const std::map<std::string, std::string>& fields);
    std::string CreateUser(const std::map<std::string, std::string>& fields);
    std::string Refresh(TSession& session);
    std::string RefreshAck(TSession& session, const std::map<std::string, std::string>& fields);
    std::string Logout(TSession& session);
    std::string StrategyList();
    std::string UsersLoggedIn();
    std::string AllTickets(const std::map<std::string, std::string>& fields);
    std::string SendMessage(TSession& session, const std::map<std::string, std::string>& fields);
    std::string AddTicket(const std::map<std::string, std::string>& fields);
    std::string UpdateTicket(const std::map<std::string, std::string>& fields);
    std::string BroadcastEmail(const std::map<std::string, std::string>& fields);
    std::string GetUserPreferences(TSession& session);
    std::string SetUserPreferences(TSession& session, const std::map<std::string, std::string>& fields);
    std::string GetSystemSettings();
    std::string SetSystemSettings(TSession& session);
    std::string SystemSetting(const std::string& name);
    std::string Dispatch(const std::map<std::string, std::string>& fields);
};

std::string TCommandServer::TState::Login(const std::map<std::string, std::string>& fields)
{
    // A forced result answers without touching the database or the sessions.
    if (forcedLogin != 0)
        return Record("LOGIN", List({{"result", std::to_string(forcedLogin)}}));
    const std::string user = Field(fields, "username");
    std::vector<TRow> rows;
    try {
        // "binary" makes the password comparison byte for byte, so the letter case must match.
        rows = db.Query("select user_id, user_type, account_status, mt4_enabled, mg_enabled, "
                        "concat_ws(' ', forename, surname) as name from " +
                        Db("user_tbl") + " where username=" + db.Quote(user) + " and password=binary " +
                        db.Quote(Field(fields, "password")));
    } catch (const std::exception& error) {
        Note(std::string("database unreachable: ") + error.what());
        // -2 means the database could not be queried; -1, below, means no user matched the name
        // and password.
        return Record("LOGIN", List({{"result", "-2"}}));
    }
    if (rows.empty())
        return Record("LOGIN", List({{"result", "-1"}}));
    const TRow& row = rows.front();
    // A disabled account gets its details back with account_status -1, but no session is opened
    // and no notice is sent.
    const bool disabled = Text(row, "account_status") == "0";
    const std::string value = List({{"result", "0"},
                                    {"user_id", Text(row, "user_id")},
                                    {"user_type", Text(row, "user_type")},
                                    {"account_status", disabled ? "-1" : Text(row, "account_status")},
                                    {"mt4_enabled", Text(row, "mt4_enabled")},
                                    {"mg_enabled", Text(row, "mg_enabled")}});
    if (disabled)
        return Record("LOGIN", value);

    TSession session;
    session.username = user;
    session.sessionId = Field(fields, "session_id");
    session.userId = ToLong(Text(row, "user_id"));
    session.userType = ToLong(Text(row, "user_type"));
    session.name = Text(row, "name");
    // A new login ends the user's earlier session.
    std::erase_if(sessions, [&](const TSession& old) { return old.userId == session.userId; });
    // This update is not caught: if it fails, Answer notes the failure and sends an empty reply,
    // and the earlier session stays erased.
    db.Execute("update " + Db("user_tbl") + " set session_id=" + db.Quote(session.sessionId) +
               ", login_status=1, login_count=login_count+1, last_update=now() where user_id=" +
               std::to_string(session.userId));
    const std::string notice = List({{"result", "0"},
                                     {"username", user},
                                     {"name", session.name},
                                     {"user_id", std::to_string(session.userId)},
                                     {"type", std::to_string(session.userType)}});
    // The notice goes out before the new session is added, so only the other users hear of this
    // login.
    QueueAll("LOGIN", notice);
    sessions.push_back(std::move(session));
    return Record("LOGIN", value);
}

std::string TCommandServer::TState::CreateUser(const std::map<std::string, std::string>& fields)
{
    // Results: 0 created, -1 name or email taken, -2 email without "@", -3 a database error.
    const auto reply = [](int result) { return Record("CREATE-ACCOUNT", List({{"result", std::to_string(result)}})); };
    if (forcedCreate != 0)
        return reply(forcedCreate);
    const std::string user = Field(fields, "username");
    const std::string email = Field(fields, "email");
    try {
        const auto taken = db.Query("select user_id from " + Db("user_tbl") + " where username=" + db.Quote(user) +
                                    " or email=" + db.Quote(email));
        // The taken check comes first, so a duplicate name with a bad email still gets -1.
        if (!taken.empty())
            return reply(-1);
        if (email.find('@') == std::string::npos)
            return reply(-2);
        db.Execute(
            "insert into " + Db("user_tbl") + " set user_type=0, account_status=1, mt4_enabled=0, mg_enabled=" +
            std::to_string(options.newAccountMgEnabled) + ", username=" + db.Quote(user) +
            ", password=" + db.Quote(Field(fields, "password")) + ", forename=" + db.Quote(Field(fields, "forename")) +
            ", surname=" + db.Quote(Field(fields, "surname")) + ", email=" + db.Quote(email) + ", creation_date=now()");
    } catch (const std::exception& error) {
        Note(error.what());
        return reply(-3);
    }
    return reply(0);
}

std::string TCommandServer::TState::Refresh(TSession& session)
{
    // Records meant to stand ahead of a real notice wait for one.
    std::string reply = session.queue.empty() ? "" : std::exchange(session.injectedAheadOfNotice, "");
    int sent = 0;
    for (const TNotice& notice : session.queue) {
        // Notices are only read here, never removed, so each one is sent again until it is acked.
        // With a limit of 2 and five queued, the first two go out; a negative limit never matches,
        // so every notice is sent.
        if (sent++ == options.maxNoticesPerRefresh)
            break;
        std::string value = List({{"result", "0"},
                                  {"command_id", std::to_string(notice.id)},
                                  {"command", notice.command},
                                  {"parameters", notice.parameters}});
        for (const auto& [name, extraValue] : notice.extra)
            value = AddPair(value, name, extraValue);
        reply += Record("REFRESH", value);
    }
    // When enabled, a PING record always comes last, even in a reply with no notices.
    if (options.ping)
        reply += Record("PING", List({{"result", "0"}}));
    return reply;
}

std::string TCommandServer::TState::RefreshAck(TSession& session, const std::map<std::string, std::string>& fields)
{
    // The ack also drops every older notice: the client never acks ids at or
    // below the last one it handled.
    const long id = ToLong(Field(fields, "command_id"), -1);
    std::erase_if(session.queue, [&](const TNotice& notice) { return notice.id <= id; });
    return Record("REFRESH-ACK", List({{"result", "0"}}));
}

std::string TCommandServer::TState::Logout(TSession& session)
{
    // Copied first because EndSession frees the session. Since it is gone by the time the notice
    // goes out, the user logging out gets no LOGOUT notice.
    const std::string user = session.username;
    const long userId = session.userId;
    EndSession(&session);
    db.Execute("update " + Db("user_tbl") + " set login_status=0 where user_id=" + std::to_string(userId));
    QueueAll("LOGOUT", List({{"result", "0"}, {"username", user}}));
    // Dispatch returns this directly, so no injected records are added after a logout.
    return "";
}

std::string TCommandServer::TState::StrategyList()
{
    // Each strategy is a nested list under the name "strategy", and the result pair comes last.
    std::vector<std::pair<std::string, std::string>> value;
    for (const TRow& row : db.Query("select strategy_id, name, isBeta, type, status from " + Db("strategy_tbl") +
                                    " order by strategy_id"))
        value.emplace_back("strategy", List({{"strategy_name", Text(row, "name")},
                                             {"strategy_id", Text(row, "strategy_id")},
                                             {"beta_flag", Text(row, "isBeta")},
                                             {"type", Text(row, "type")},
                                             {"status", Text(row, "status")}}));
    value.emplace_back("result", "0");
    return Record("GET-STRATEGY-LIST", PairList(value));
}

std::string TCommandServer::TState::UsersLoggedIn()
{
    std::vector<std::pair<std::string, std::string>> value;
    // Each user's pair is named after the username, in login order; the result pair comes last.
    for (const TSession& session : sessions)
        value.emplace_back(session.username, List({{"name", session.name},
                                                   {"type", std::to_string(session.userType)},
                                                   {"user_id", std::to_string(session.userId)}}));
    value.emplace_back("result", "0");
    return Record("LIST-USERS-LOGGED-IN", PairList(value));
}

namespace {

// "DB." stands for the database name, filled in by TicketSelect. The text ends with a space, so
// callers add their "where" clause straight after it.
const char* const kTicketSelect =
    "select t.ticket_id as trade_id, t.state as type, c.name as currency_pair, t.expiry_date, t.trade_type, "
    "t.entry_price, t.target_price1, t.target_price2, t.target_price3, t.stop_loss_price, "
    "date_format(t.creation_date,'%Y-%m-%d %H:%i:%s') as creation_date, t.last_update, t.entry_date, "
    "t.exit_date, t.exit_price, t.strategy_id, s.name as strategy_name, s.isBeta as beta_flag, t.target_count, "
    "t.external_ticket_id, t.external_mt4_ticket_id, t.external_mt4_bar_id "
    "from DB.ticket_tbl t join DB.currency_pair_tbl c on c.currency_pair_id=t.currency_pair_id "
    "join DB.strategy_tbl s on s.strategy_id=t.strategy_id ";

std::string TicketSelect(const std::string& db)
{
    return ReplaceAll(kTicketSelect, "DB.", db + ".");
}

}  // namespace

std::string TCommandServer::TState::AllTickets(const std::map<std::string, std::string>& fields)
{
    // A missing or malformed duration counts as 24, and a negative one as 0. The window is 28 days
    // for each unit, so 24 covers 672 days. Open tickets (states 0 and 1) are listed whatever
    // their age.
    const long duration = std::max(0L, ToLong(Field(fields, "duration"), 24));
    auto rows = db.Query(TicketSelect(options.signalDb) +
                         "where t.state in (0,1) or t.last_update >= date_sub(now(), interval " +
                         std::to_string(28 * duration) + " day) order by t.ticket_id desc limit 498");
    // The query takes the 498 newest tickets by id, and reversing puts them back in ascending id
    // order for the reply.
    std::reverse(rows.begin(), rows.end());
    std::vector<std::pair<std::string, std::string>> value;
    for (const TRow& row : rows)
        value.emplace_back("ticket", List({{"beta_flag", Text(row, "beta_flag")},
                                           {"trade_id", Text(row, "trade_id")},
                                           {"type", Text(row, "type")},
                                           {"currency_pair", Text(row, "currency_pair")},
                                           {"expiry_date", DateText(row, "expiry_date")},
                                           {"trade_type", Text(row, "trade_type")},
                                           {"entry_price", Text(row, "entry_price")},
                                           {"target_price1", Text(row, "target_price1")},
                                           {"target_price2", Text(row, "target_price2")},
                                           {"target_price3", Text(row, "target_price3")},
                                           {"stop_loss_price", Text(row, "stop_loss_price")},
                                           {"creation_date", DateText(row, "creation_date")},
                                           {"last_update", DateText(row, "last_update")},
                                           {"entry_date", DateText(row, "entry_date")},
                                           {"exit_date", DateText(row, "exit_date")},
                                           {"exit_price", Text(row, "exit_price")},
                                           {"strategy_id", Text(row, "strategy_id")},
                                           {"strategy_name", Text(row, "strategy_name")},
                                           {"target_count", Text(row, "target_count", "-1")},
                                           {"external_ticket_id", Text(row, "external_ticket_id", "-1")},
                                           {"external_mt4_ticket_id", Text(row, "external_mt4_ticket_id", "-1")},
                                           {"external_mt4_bar_id", Text(row, "external_mt4_bar_id", "-1")}}));
    // This reply ends with result "1", where the other replies use "0".
    value.emplace_back("result", "1");
    return Record("LIST-ALL-TICKETS", PairList(value));
}

std::string TCommandServer::TState::SendMessage(TSession& session, const std::map<std::string, std::string>& fields)
{
    // The sender doubles backslashes and nothing on the client undoes it.
    const std::string message = ReplaceAll(Field(fields, "message"), "\\\\", "\\");
    // The sender is included in the notice, so a chat line also comes back to the session that
    // posted it; its date is the server's local clock.
    QueueAll("CHAT-MESSAGE", List({{"result", "0"},
                                   {"message", message},
                                   {"username", session.username},
                                   {"date", NowClock()},
                                   {"room", Field(fields, "room")}}));
    return Record("SEND-MESSAGE", List({{"result", "0"}}));
}

std::string TCommandServer::TState::AddTicket(const std::map<std::string, std::string>& fields)
{
    // An empty or "0" exit date is sent as "NULL", the same text DateText gives for stored empty
    // dates.
    std::string exitDate = Field(fields, "exit_date");
    if (exitDate.empty() || exitDate == "0")
        exitDate = "NULL";
    const auto optionalId = [&](const std::string& name) {
        const std::string text = Field(fields, name);
        return text.empty() ? std::string("-1") : text;
    };
    // Nothing is written to the database: the request's fields are only passed on as a notice,
    // with the request's "expiry" sent as expiry_date and empty optional ids as "-1".
    QueueAll("ADD-TICKET", List({{"result", "0"},
                                 {"trade", Field(fields, "trade")},
                                 {"state", Field(fields, "state")},
                                 {"currency_pair", Field(fields, "currency_pair")},
                                 {"expiry_date", Field(fields, "expiry")},
                                 {"trade_type", Field(fields, "trade_type")},
                                 {"entry", Field(fields, "entry")},
                                 {"target1", Field(fields, "target1")},
                                 {"target2", Field(fields, "target2")},
                                 {"target3", Field(fields, "target3")},
                                 {"sl", Field(fields, "sl")},
                                 {"entry_date", Field(fields, "entry_date")},
                                 {"exit_date", exitDate},
                                 {"strategy_id", Field(fields, "strategy_id")},
                                 {"strategy_name", Field(fields, "strategy_name")},
                                 {"target_count", Field(fields, "target_count")},
                                 {"external_ticket_id", optionalId("external_ticket_id")},
                                 {"external_mt4_ticket_id", optionalId("external_mt4_ticket_id")},
                                 {"external_mt4_bar_id", optionalId("external_mt4_bar_id")}}));
    return "";
}

std::string TCommandServer::TState::UpdateTicket(const std::map<std::string, std::string>& fields)
{
    // A missing or malformed id gives -1, which matches no ticket.
    const long id = ToLong(Field(fields, "ticket_id"), -1);
    const auto rows = db.Query(TicketSelect(options.signalDb) + "where t.ticket_id=" + std::to_string(id));
    if (rows.empty()) {
        Note("update-ticket: no ticket " + std::to_string(id));
        return "";
    }
    const TRow& row = rows.front();
    // The notice is built from the stored row, not from the request, so other clients see the
    // ticket as the database holds it.
    QueueAll("UPDATE-TICKET", List({{"result", "0"},
                                    {"ticket_id", Text(row, "trade_id")},
                                    {"state", Text(row, "type")},
                                    {"currency_pair", Text(row, "currency_pair")},
                                    {"expiry_date", DateText(row, "expiry_date")},
                                    {"trade_type", Text(row, "trade_type")},
                                    {"entry", Text(row, "entry_price")},
                                    {"target1", Text(row, "target_price1")},
                                    {"target2", Text(row, "target_price2")},
                                    {"target3", Text(row, "target_price3")},
                                    {"sl", Text(row, "stop_loss_price")},
                                    {"entry_date", DateText(row, "entry_date")},
                                    {"exit_price", Text(row, "exit_price")},
                                    {"strategy_id", Text(row, "strategy_id")},
                                    {"strategy_name", Text(row, "strategy_name")},
                                    {"target_count", Text(row, "target_count", "-1")},
                                    {"external_ticket_id", Text(row, "external_ticket_id", "-1")},
                                    {"external_mt4_ticket_id", Text(row, "external_mt4_ticket_id", "-1")},
                                    {"external_mt4_bar_id", Text(row, "external_mt4_bar_id", "-1")},
                                    {"exit_date", DateText(row, "exit_date")}}));
    return "";
}

std::string TCommandServer::TState::BroadcastEmail(const std::map<std::string, std::string>& fields)
{
    const long target = ToLong(Field(fields, "target"));
    const auto reply = [](const std::string& result) { return Record("BROADCAST-EMAIL", List({{"result", result}})); };
    // A target of 0, which a missing or malformed one also gives, or an empty subject or message,
    // is refused with -1.
    if (target == 0 || Field(fields, "subject").empty() || Field(fields, "message").empty())
        return reply("-1");
    // The target is a bit set: 1 selects active accounts, 4 disabled ones, 8 those with MT4
    // enabled, 16 those with MG enabled, and 32 those with fewer than five logins. Target 9, for
    // example, counts users who are active or have MT4 enabled. Only users with an email address
    // are counted.
    const std::string b = std::to_string(target);
    const auto rows =
        db.Query("select count(*) as n from " + Db("user_tbl") + " where ifnull(email,'')<>'' and ((" + b +
                 "&1 and account_status=1) or (" + b + "&4 and account_status=0) or (" + b +
                 "&8 and mt4_enabled=1) or (" + b + "&16 and mg_enabled=1) or (" + b + "&32 and login_count<5))");
    // No mail is sent: the request is kept in the outbox, and the reply's result is the count of
    // users matched.
    outbox.push_back({"BROADCAST-EMAIL", fields});
    // An aggregate query always returns one row, so front() is never called on an empty result.
    return reply(Text(rows.front(), "n", "0"));
}

std::string TCommandServer::TState::GetUserPreferences(TSession& session)
{
    const std::string id = std::to_string(session.userId);
    std::map<std::string, std::string> stored;
    for (const TRow& row :
         db.Query("select resource_name, resource_value from " + Db("resource_tbl") + " where user_id=" + id))
        stored[Text(row, "resource_name")] = Text(row, "resource_value");
    const auto account = db.Query("select email_alerts, mt4_enabled from " + Db("user_tbl") + " where user_id=" + id);
    // The reply's order is fixed: result, then EmailAlerts taken from the account, then the stored
    // keys in the list below that exist, then MT4Granted.
    std::string value = List({{"result", "0"}});
    if (!account.empty())
        value = AddPair(value, "EmailAlerts", Text(account.front(), "email_alerts"));
    // Stored keys not in this list, such as DebugMode or LotSizeData, are kept but never sent
    // back. The list spells MinimisedWarningSound the way SetUserPreferences stores it.
    for (const char* key : {"PlayTicketSound", "PlayChatSound", "PlayLoginSound", "BringToFront",
                            "MinimisedWarningSound", "MT4Enabled", "LocalCurrency", "BrokerLotSize"})
        if (const auto found = stored.find(key); found != stored.end())
            value = AddPair(value, key, found->second);
    value = AddPair(value, "MT4Granted", account.empty() ? "0" : Text(account.front(), "mt4_enabled"));
    return Record("GET-USER-PREFERENCES", value);
}

std::string TCommandServer::TState::SetUserPreferences(TSession& session,
                                                       const std::map<std::string, std::string>& fields)
{
    const std::string id = std::to_string(session.userId);
    // Settings the database did not take are answered as not stored.
    try {
        // Fields are stored in the map's alphabetical order, each by deleting and then inserting.
        // A failure part of the way through leaves the earlier fields stored and answers -1.
        for (const auto& [field, value] : fields) {
            if (field == "username" || field == "session_id" || field == "command")
                continue;
            // The request spells one key differently from the reply and the local setting.
            const std::string name = field == "MinimiseWarningSound" ? "MinimisedWarningSound" : field;
            db.Execute("delete from " + Db("resource_tbl") + " where user_id=" + id +
                       " and resource_name=" + db.Quote(name));
            db.Execute("insert into " + Db("resource_tbl") + " set user_id=" + id + ", resource_name=" +
                       db.Quote(name) + ", resource_value=" + db.Quote(value) + ", creation_date=now()");
            // EmailAlerts is also copied to the account row, which is where GetUserPreferences
            // reads it; text that is not a number stores 0.
            if (name == "EmailAlerts")
                db.Execute("update " + Db("user_tbl") + " set email_alerts=" + std::to_string(ToLong(value)) +
                           " where user_id=" + id);
        }
    } catch (const std::exception& error) {
        Note(std::string("not stored: ") + error.what());
        return Record("SET-USER-PREFERENCES", List({{"result", "-1"}}));
    }
    return Record("SET-USER-PREFERENCES", List({{"result", "0"}}));
}

std::string TCommandServer::TState::SystemSetting(const std::string& name)
{
    // Rows with user_id -1 hold system-wide settings; when a name has several, the one with the
    // lowest resource_id wins.
    const auto rows = db.Query("select resource_value from " + Db("resource_tbl") +
                               " where user_id=-1 and resource_name=" + db.Quote(name) + " order by resource_id");
    if (rows.empty())
        return name == "trading_status" ? "0" : "";
    return Text(rows.front(), "resource_value");
}

std::string TCommandServer::TState::GetSystemSettings()
{
    return Record("GET-SYSTEM-SETTINGS", List({{"result", "0"},
                                               {"trading_status", SystemSetting("trading_status")},
                                               {"greeting_message", SystemSetting("greeting_message")}}));
}

std::string TCommandServer::TState::SetSystemSettings(TSession& session)
{
    // The request's own fields are not used: the stored values are read back and sent to every
    // other session, both inside the parameters and as top-level pairs.
    const std::string status = SystemSetting("trading_status");
    const std::string greeting = SystemSetting("greeting_message");
    QueueAll("REFRESH-SYSTEM-SETTINGS",
             List({{"result", "0"}, {"trading_status", status}, {"greeting_message", greeting}}), &session,
             {{"trading_status", status}, {"greeting_message", greeting}});
    return Record("SET-SYSTEM-SETTINGS", List({{"result", "0"}}));
}

std::string TCommandServer::TState::Dispatch(const std::map<std::string, std::string>& fields)
{
    const std::string command = Field(fields, "command");
    // Only login, create-user and resend-password are handled without a session. Commands are
    // matched exactly, case included, so "LIST-ALL-TICKETS" and "BROADCAST-EMAIL" must arrive in
    // upper case.
    if (command == "login")
        return Login(fields);
    if (command == "create-user")
        return CreateUser(fields);
    if (command == "resend-password") {
        // Only recorded in the outbox: no mail is sent, and the reply is empty.
        outbox.push_back({"resend-password", fields});
        return "";
    }
    TSession* session = FindSession(fields);
    // A request with no matching session gets an empty reply, and the log entry tells why.
    if (session == nullptr) {
        Note(command.empty() ? "no command" : "rejected: unknown session");
        return "";
    }
    // Answer pushes the log entry before calling Dispatch, so log.back() is this request. Answer
    // uses the non-empty session text to hand out records injected for everyone.
    log.back().session = session->username + " " + session->sessionId;
    std::string reply;
    if (command == "refresh")
        reply = Refresh(*session);
    else if (command == "refresh-ack")
        reply = RefreshAck(*session, fields);
    else if (command == "logout")
        return Logout(*session);
    else if (command == "get-strategy-list")
        reply = StrategyList();
    else if (command == "list-users-logged-in")
        reply = UsersLoggedIn();
    else if (command == "LIST-ALL-TICKETS")
        reply = AllTickets(fields);
    else if (command == "send-message")
        reply = SendMessage(*session, fields);
    else if (command == "mt4-refresh")
        reply = "";
    else if (command == "add-ticket")
        reply = AddTicket(fields);
    else if (command == "update-ticket")
        reply = UpdateTicket(fields);
    else if (command == "BROADCAST-EMAIL")
        reply = BroadcastEmail(fields);
    else if (command == "get-user-preferences")
        reply = GetUserPreferences(*session);
    else if (command == "set-user-preferences")
        reply = SetUserPreferences(*session, fields);
    else if (command == "get-system-settings")
        reply = GetSystemSettings();
    else if (command == "set-system-settings")
        reply = SetSystemSettings(*session);
    else
        Note("unknown command");
    // Injected records ride on the session's next reply.
    reply += std::exchange(session->injected, "");
    return reply;
}

// --- 7. Life cycle and hooks ----------------------------------------------------------------
TCommandServer::TCommandServer(TCommandServerOptions options) : state_(std::make_unique<TState>())
{
    // Only stores the options; nothing connects or listens until Start.
    state_->options = std::move(options);
}

TCommandServer::~TCommandServer()
{
    // Stop does nothing when the server never started.
    Stop();
}

namespace {

std::string ReadFile(const std::string& path)
{
    // Opened in binary mode, so schema and document bytes arrive unchanged; a file that cannot be
    // opened throws.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("command-server: cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

void TCommandServer::Start()
{
    TState& s = *state_;
    // A second Start on a running server does nothing.
    if (s.running)
        return;
    // A failed connect throws here, before anything listens.
    s.db.Open(s.options, true);
    if (!s.options.schemaFile.empty()) {
        std::string schema = ReadFile(s.options.schemaFile);
        // The schema's database names are replaced by the configured ones, so the tables are
        // created where Db() and the queries look for them.
        schema = ReplaceAll(schema, "brantor_signal_db", s.options.signalDb);
        schema = ReplaceAll(schema, "brantor_patch_db", s.options.patchDb);
        s.db.Execute(schema);
    }
    // Queue stores each new id on its user's row, so the largest stored value is the largest id
    // handed out before, and new ids continue above it.
    const auto seed = s.db.Query("select ifnull(max(last_command_id),0) as n from " + s.Db("user_tbl"));
    s.lastId = ToLong(Text(seed.front(), "n"));
    // A restart on kept databases takes back the logins that were live, so
    // the clients go on with their sessions (their queued notices were lost
    // with the old process; the ids go on rising from the table).
    for (const TRow& row : s.db.Query("select username, ifnull(session_id,'') as session_id, user_id, user_type, "
                                      "concat_ws(' ', forename, surname) as name from " +
                                      s.Db("user_tbl") + " where login_status=1 order by last_update, user_id")) {
        TSession session;
        session.username = Text(row, "username");
        session.sessionId = Text(row, "session_id");
        session.userId = ToLong(Text(row, "user_id"));
        session.userType = ToLong(Text(row, "user_type"));
        session.name = Text(row, "name");
        s.sessions.push_back(std::move(session));
    }

    // Requests are handled one at a time (Answer holds the lock), as the
    // client posts them; a few workers so that a delayed reply holds up no
    // other client's post.
    s.http.new_task_queue = [] { return new httplib::ThreadPool(4); };
    // Together with the "Connection: close" header, every post gets its own connection.
    s.http.set_keep_alive_max_count(1);
    // Used for GETs with no served document, which are then handled like a post with an empty
    // body.
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        const std::string body = Handle(request.path, request.body, request.get_header_value("User-Agent"));
        response.set_header("Connection", "close");
        response.set_content(body, "text/plain; charset=ISO-8859-1");
    };
    // A post the test has the server fail: logged, not handled.
    const auto fail = [this](const httplib::Request& request, const std::string& body, httplib::Response& response) {
        // The fault is read and logged under the lock; the failing reply is then built without it.
        TFault fault = TFault::None;
        {
            std::lock_guard lock(state_->mutex);
            fault = state_->fault;
            if (fault == TFault::None)
                return false;
            TDoubleRequest entry;
            entry.path = request.path;
            entry.body = body;
            entry.userAgent = request.get_header_value("User-Agent");
            entry.fields = ReadFields(body);
            entry.note = "failed by the test";
            state_->log.push_back(std::move(entry));
        }
        response.set_header("Connection", "close");
        if (fault == TFault::ErrorStatus) {
            response.status = 500;
            // The page holds a whole record: nothing of it may be taken as a reply.
            response.set_content("command:4:PINGvalue:14:1:6:result:1:0EOT:0:", "text/plain; charset=ISO-8859-1");
            return true;
        }
        // A whole record of a reply announced far longer, then the link drops.
        const std::string part = "command:4:PINGvalue:14:1:6:result:1:0EOT:0:";
        // The declared length is the record plus 100000 bytes. The provider writes the record on
        // its first call and returns false on the next, so the link ends far short of what was
        // announced.
        response.set_content_provider(part.size() + 100000, "text/plain; charset=ISO-8859-1",
                                      [part](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset > 0)
                                              return false;
                                          sink.write(part.data(), part.size());
                                          return true;
                                      });
        return true;
    };
    // The hooks are registered before the catch-all post handler.
    RegisterHooks();
    // The body is read through a content reader: the HTTP library refuses
    // form posts above 8 KB with 413 otherwise, while a real command server
    // takes what the client sends (a lot-size list grows with its table, a
    // broadcast message with its text). Content-reader handlers are tried
    // before the others, so the hooks' paths are left to their own.
    s.http.Post("(?!/__double/).*", [this, fail](const httplib::Request& request, httplib::Response& response,
                                                 const httplib::ContentReader& reader) {
        std::string body;
        // Every chunk is appended, and returning true asks for the next one, so bodies of any size
        // are read whole.
        reader([&body](const char* data, std::size_t length) {
            body.append(data, length);
            return true;
        });
        if (fail(request, body, response))
            return;
        const std::string reply = Handle(request.path, body, request.get_header_value("User-Agent"));
        response.set_header("Connection", "close");
        response.set_content(reply, "text/plain; charset=ISO-8859-1");
    });
    s.http.Get(".*", [this, serve](const httplib::Request& request, httplib::Response& response) {
        std::optional<std::string> document;
        {
            // The document is copied under the lock and sent after the lock is released.
            std::lock_guard lock(state_->mutex);
            const auto found = state_->documents.find(request.path);
            if (found != state_->documents.end())
                document = found->second;
        }
        if (!document) {
            serve(request, response);
            return;
        }
        response.set_header("Connection", "close");
        // A page as a page (the live-chart page); anything else as the feed.
        const bool page = request.path.ends_with(".html") || request.path.ends_with(".htm");
        response.set_content(*document, page ? "text/html; charset=ISO-8859-1" : "text/xml; charset=ISO-8859-1");
    });
    // With port 0, the library picks a free port and returns it, or -1 on failure; a fixed port
    // gives -1 when binding fails. Either way, a port of 0 or below throws.
    s.port = s.options.port == 0 ? s.http.bind_to_any_port(s.options.listenHost)
                                 : (s.http.bind_to_port(s.options.listenHost, s.options.port) ? s.options.port : -1);
    if (s.port <= 0)
        throw std::runtime_error("command-server: cannot listen on " + s.options.listenHost);
    s.running = true;
    // Shared with the thread, so that the loop below also ends when listen_after_bind returns at
    // once instead of running.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    s.thread = std::thread([this, ended] {
        state_->http.listen_after_bind();
        *ended = true;
    });
    // A stop that comes before the listener runs would be lost and leave
    // the thread in accept for ever: Start returns only once it runs (or
    // has already given up).
    while (!s.http.is_running() && !*ended)
        std::this_thread::yield();
}

// The test hooks over HTTP, for a double that runs as its own process. The
// client never posts to these paths.
void TCommandServer::RegisterHooks()
{
    // The same server object as the client's paths, so hooks and requests share one port.
    httplib::Server& http = state_->http;
    const auto text = [](httplib::Response& response, const std::string& body) {
        response.set_content(body, "text/plain; charset=ISO-8859-1");
    };
    http.Post("/__double/inject", [this](const httplib::Request& request, httplib::Response&) {
        // The username comes from the query string and the records are the raw body. For a plain
        // inject, an empty username means records for everyone; ahead of a notice, an empty
        // username matches only sessions whose username is empty.
        if (request.get_param_value("ahead_of_notice") == "1")
            InjectAheadOfNotice(request.get_param_value("username"), request.body);
        else
            Inject(request.get_param_value("username"), request.body);
    });
    http.Post("/__double/notice", [this, text](const httplib::Request& request, httplib::Response& response) {
        // An empty username queues the notice for every session. The reply is the last id given
        // out, or 0 when no session matched.
        const std::int64_t id =
            QueueNotice(request.get_param_value("username"), request.get_param_value("command"), request.body);
        text(response, std::to_string(id));
    });
    http.Post("/__double/force", [this](const httplib::Request& request, httplib::Response&) {
        // Several settings may arrive in one post, and they are applied in this order.
        if (request.has_param("login"))
            ForceLoginResult(static_cast<int>(ToLong(request.get_param_value("login"))));
        if (request.has_param("create"))
            ForceCreateAccountResult(static_cast<int>(ToLong(request.get_param_value("create"))));
        if (request.has_param("ping"))
            SetPing(request.get_param_value("ping") != "0");
        // delay=<ms>[&delay_command=<command>]: 0 ends the delay.
        if (request.has_param("delay"))
            SetReplyDelay(std::chrono::milliseconds(ToLong(request.get_param_value("delay"))),
                          request.get_param_value("delay_command"));
        // fault=status|cut|none
        if (request.has_param("fault")) {
            const std::string fault = request.get_param_value("fault");
            // Any text other than "status" or "cut" clears the fault.
            SetFault(fault == "status" ? TFault::ErrorStatus : fault == "cut" ? TFault::Cut : TFault::None);
        }
    });
    http.Post("/__double/reset", [this](const httplib::Request&, httplib::Response&) { Reset(); });
    // How many replies wait out a delay now.
    http.Get("/__double/held", [this, text](const httplib::Request&, httplib::Response& response) {
        text(response, std::to_string(HeldReplies()));
    });
    // The log and the outbox as reply records, one per entry, so that any
    // byte of a body comes back intact.
    http.Get("/__double/log", [this, text](const httplib::Request&, httplib::Response& response) {
        std::string body;
        // Each entry becomes a REQUEST record whose length prefixes carry bodies and replies that
        // hold "&", ":" or "=".
        for (const TDoubleRequest& entry : RequestLog())
            body += Record("REQUEST", List({{"path", entry.path},
                                            {"body", entry.body},
                                            {"session", entry.session},
                                            {"reply", entry.reply},
                                            {"note", entry.note}}));
        text(response, body);
    });
    http.Get("/__double/outbox", [this, text](const httplib::Request&, httplib::Response& response) {
        std::string body;
        for (const TDoubleMail& mail : Outbox()) {
            // The kind comes first, then the request's fields in the map's alphabetical order.
            std::string value = List({{"kind", mail.kind}});
            for (const auto& [name, fieldValue] : mail.fields)
                value = AddPair(value, name, fieldValue);
            body += Record("MAIL", value);
        }
        text(response, body);
    });
}

void TCommandServer::Stop()
{
    TState& s = *state_;
    if (!s.running)
        return;
    // Ending the delay first wakes the workers holding replies; otherwise http.stop would wait on
    // them for up to the longest delay.
    SetReplyDelay(std::chrono::milliseconds(0));  // held replies leave: the workers end
    s.http.stop();
    // The listener thread returns once stop() has ended listen_after_bind.
    if (s.thread.joinable())
        s.thread.join();
    s.running = false;
    if (s.options.dropDatabasesOnStop) {
        try {
            // The drops run as one Execute, which works because Start opened the link with
            // multiple statements.
            s.db.Execute("drop database if exists " + s.options.signalDb + "; drop database if exists " +
                         s.options.patchDb);
        } catch (const std::exception&) {
            // Best effort on the way out: the server may be gone already.
        }
    }
    // A later Start opens a fresh link.
    s.db.Close();
}

void TCommandServer::Wait()
{
    // Blocks until the listener ends, for example after Stop is called from another thread.
    if (state_->thread.joinable())
        state_->thread.join();
}

int TCommandServer::Port() const
{
    // 0 until Start has bound a port.
    return state_->port;
}

std::string TCommandServer::HostText() const
{
    return state_->options.listenHost + ":" + std::to_string(state_->port);
}

std::string TCommandServer::Handle(const std::string& path, const std::string& body, const std::string& userAgent)
{
    std::chrono::milliseconds delay{0};
    std::uint64_t ended = 0;
    std::string caller;
    // The reply is built and logged under the lock; only the delay below is waited out afterwards.
    std::string reply = Answer(path, body, userAgent, delay, ended, caller);
    // The delay is waited out with the lock given up, so the other clients'
    // posts go on; it is cut short when the delay is ended, though that came
    // between the answer and this wait (the count is the answer's).
    std::unique_lock lock(state_->mutex);
    if (delay.count() > 0) {
        ++state_->heldReplies;
        // The predicate lets the reply leave early once a delay has ended since Answer ran. For
        // example, with a delay of 5000 ms ended after 1 s, the reply leaves after 1 s.
        state_->delayEnded.wait_for(lock, delay, [&] { return state_->delaysEnded != ended; });
        --state_->heldReplies;
    }
    // The count drops only after the delay, so a second post from the same session while its reply
    // is held is noted as an overlap.
    if (auto open = state_->openRequests.find(caller); open != state_->openRequests.end() && --open->second == 0)
        state_->openRequests.erase(open);
    return reply;
}

std::string TCommandServer::Answer(const std::string& path, const std::string& body, const std::string& userAgent,
                                   std::chrono::milliseconds& delay, std::uint64_t& delaysEnded, std::string& caller)
{
    TState& s = *state_;
    // Held for the whole answer, so handlers see and change the sessions one request at a time.
    std::lock_guard lock(s.mutex);
    // Read under the same lock that guards the log entry, so Handle compares against the count as
    // it stood when this request was answered.
    delaysEnded = s.delaysEnded;
    TDoubleRequest entry;
    entry.path = path;
    entry.body = body;
    entry.userAgent = userAgent;
    entry.fields = ReadFields(body);
    // Pushed before Dispatch, so that Note and Dispatch write into this request's entry.
    s.log.push_back(entry);
    // A client posts one request at a time: a second one from a session
    // whose last reply is still on its way (a delayed one) is an overlap.
    caller = Field(s.log.back().fields, "username") + "&" + Field(s.log.back().fields, "session_id");
    if (s.openRequests[caller]++ > 0)
        s.Note("overlaps an open request of this session");
    std::string reply;
    try {
        reply = s.Dispatch(s.log.back().fields);
    } catch (const std::exception& error) {
        s.Note(std::string("failed: ") + error.what());
        // A handler that throws, for example on a failed query, gets an empty reply, and the
        // reason goes into the log.
        reply.clear();
    }
    // Records injected for everyone ride on the next reply that has a session.
    if (!s.log.back().session.empty())
        reply += std::exchange(s.injectedForAll, "");
    s.log.back().reply = reply;
    const auto command = s.log.back().fields.find("command");
    // With no command named, every reply is delayed; otherwise only replies to that exact command
    // are. A delay of 0 means no wait.
    if (s.delayedCommand.empty() || (command != s.log.back().fields.end() && command->second == s.delayedCommand))
        delay = s.replyDelay;
    if (s.options.verbose)
        std::fprintf(stderr, "command-server: %s [%s] -> %zu bytes %s\n", path.c_str(), body.c_str(), reply.size(),
                     s.log.back().note.c_str());
    return reply;
}

void TCommandServer::Inject(const std::string& username, const std::string& records)
{
    std::lock_guard lock(state_->mutex);
    // Records for everyone wait for the next reply that has a session, whoever sent the request.
    if (username.empty()) {
        state_->injectedForAll += records;
        return;
    }
    // Every session with this username gets the records; an unknown username drops them.
    for (TSession& session : state_->sessions)
        if (session.username == username)
            session.injected += records;
}

void TCommandServer::InjectAheadOfNotice(const std::string& username, const std::string& records)
{
    std::lock_guard lock(state_->mutex);
    // These records leave only with a refresh reply that carries a notice.
    for (TSession& session : state_->sessions)
        if (session.username == username)
            session.injectedAheadOfNotice += records;
}

std::int64_t TCommandServer::QueueNotice(const std::string& username, const std::string& command,
                                         const std::string& parameters,
                                         const std::vector<std::pair<std::string, std::string>>& extra)
{
    std::lock_guard lock(state_->mutex);
    std::int64_t id = 0;
    // The id returned is the last one given out, or 0 when no session matched.
    for (TSession& session : state_->sessions)
        if (username.empty() || session.username == username)
            id = state_->Queue(session, command, parameters, extra);
    return id;
}

std::vector<TDoubleRequest> TCommandServer::RequestLog() const
{
    std::lock_guard lock(state_->mutex);
    // A copy, so callers can read it while requests keep arriving.
    return state_->log;
}

std::vector<TDoubleMail> TCommandServer::Outbox() const
{
    std::lock_guard lock(state_->mutex);
    return state_->outbox;
}

void TCommandServer::ForceLoginResult(int result)
{
    std::lock_guard lock(state_->mutex);
    state_->forcedLogin = result;
}

void TCommandServer::ForceCreateAccountResult(int result)
{
    std::lock_guard lock(state_->mutex);
    state_->forcedCreate = result;
}

void TCommandServer::SetReplyDelay(std::chrono::milliseconds delay, const std::string& command)
{
    std::lock_guard lock(state_->mutex);
    // The delay is kept between 0 and kMaxReplyDelay, so a negative delay reads as 0.
    state_->replyDelay = std::clamp(delay, std::chrono::milliseconds(0), kMaxReplyDelay);
    state_->delayedCommand = command;
    // Only a zero delay frees held replies; a new non-zero delay leaves them to finish their own
    // wait.
    if (state_->replyDelay.count() == 0) {
        state_->EndDelay();
    }
}

int TCommandServer::HeldReplies() const
{
    std::lock_guard lock(state_->mutex);
    return state_->heldReplies;
}

void TCommandServer::SetFault(TFault fault)
{
    std::lock_guard lock(state_->mutex);
    state_->fault = fault;
}

void TCommandServer::SetDatabaseAway(bool away)
{
    std::lock_guard lock(state_->mutex);
    // While set, Query throws before trying to reconnect.
    state_->db.Away = away;
}

void TCommandServer::SetPing(bool on)
{
    std::lock_guard lock(state_->mutex);
    // Changes the stored options, so the next refresh reply follows it.
    state_->options.ping = on;
}

void TCommandServer::ServeDocument(const std::string& path, const std::string& body)
{
    std::lock_guard lock(state_->mutex);
    // Replaces any document already served at this path; a GET must match the path exactly.
    state_->documents[path] = body;
}

void TCommandServer::ServeDocumentFile(const std::string& path, const std::string& file)
{
    ServeDocument(path, ReadFile(file));
}

void TCommandServer::Reset()
{
    // Documents, the ping setting, the notice counter and the open-request counts are kept.
    std::lock_guard lock(state_->mutex);
    state_->sessions.clear();
    state_->log.clear();
    state_->outbox.clear();
    state_->injectedForAll.clear();
    state_->forcedLogin = 0;
    state_->forcedCreate = 0;
    state_->replyDelay = std::chrono::milliseconds(0);
    state_->delayedCommand.clear();
    // Frees every reply waiting out a delay, as a zero delay does.
    state_->EndDelay();
    state_->fault = TFault::None;
    state_->db.Away = false;
}

std::int64_t TCommandServer::LastNoticeId() const
{
    std::lock_guard lock(state_->mutex);
    // The last id handed out, which is the stored maximum until a new notice is queued.
    return state_->lastId;
}
