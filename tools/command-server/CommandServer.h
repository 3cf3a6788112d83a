// A test double of the command server: a real HTTP server on the loopback
// address that answers the client's form posts with reply records, queues
// notices per session and keeps its accounts, strategies, tickets and
// settings in a MariaDB test database made from the service's test schema.
//
// It is test infrastructure, never shipped with the program. It runs one
// request at a time (the client posts synchronously, so that is enough) and
// offers hooks through which tests inject records and notices, read the
// request log and the outbox, force failure results and reset the sessions.
//
// Contents
//   1. Options
//   2. TCommandServer: life cycle, the request handler and the test hooks
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// --- 1. Options --------------------------------------------------------------------------
struct TCommandServerOptions {
    // The MariaDB server that holds the state.
    std::string dbHost = "127.0.0.1";
    int dbPort = 3306;
    std::string dbSocket;
    std::string dbUser = "root";
    std::string dbPassword;
    // Database names; tests give each server private ones.
    std::string signalDb = "brantor_signal_db";
    std::string patchDb = "brantor_patch_db";
    // When set, the schema file is loaded (with the two database names above
    // put in place of the schema's own) before the server starts.
    std::string schemaFile;
    // Drop both databases when the server stops (for private test databases).
    bool dropDatabasesOnStop = false;
    // HTTP listener.
    std::string listenHost = "127.0.0.1";
    int port = 0;  // 0 picks a free port
    // A PING record after every refresh reply.
    bool ping = true;
    // Notices per refresh reply.
    int maxNoticesPerRefresh = 50;
    // mg_enabled of accounts made by create-user.
    int newAccountMgEnabled = 1;
    // Log each request on standard error.
    bool verbose = false;
};

// One request as the double saw it.
struct TDoubleRequest {
    std::string path;
    std::string body;
    std::string userAgent;
    std::map<std::string, std::string> fields;
    std::string session;  // "U S", or "" when none applied
    std::string reply;
    std::string note;  // "rejected", "unknown command", ...
};

// One message that a real server would have mailed.
struct TDoubleMail {
    std::string kind;  // "BROADCAST-EMAIL" or "resend-password"
    std::map<std::string, std::string> fields;
};

// --- 2. TCommandServer --------------------------------------------------------------------
class TCommandServer {
public:
    explicit TCommandServer(TCommandServerOptions options);
    ~TCommandServer();
    TCommandServer(const TCommandServer&) = delete;
    TCommandServer& operator=(const TCommandServer&) = delete;

    // Connects to the database (loading the schema when asked), binds the
    // listener and serves on a thread of its own. Throws std::runtime_error
    // with the reason when any of that fails.
    void Start();
    void Stop();
    // The bound port, and "127.0.0.1:<port>" as the client's host text.
    [[nodiscard]] int Port() const;
    [[nodiscard]] std::string HostText() const;
    // Serves until Stop is called from elsewhere (the stand-alone program).
    void Wait();

    // The core: one request body in, one reply body out (also used by the
    // HTTP handler).
    std::string Handle(const std::string& path, const std::string& body, const std::string& userAgent = "");

    // --- Test hooks ---
    // Appends raw reply text to the next reply of one user's session ("" for
    // every session).
    void Inject(const std::string& username, const std::string& records);
    // Puts raw reply text ahead of the REFRESH records of the user's next
    // refresh reply that carries a notice (a malformed notice ahead of a
    // real one, for instance).
    void InjectAheadOfNotice(const std::string& username, const std::string& records);
    // Queues a notice for one user's session ("" for all); `extra` holds
    // further top-level pairs of the REFRESH value. Returns the last id given.
    std::int64_t QueueNotice(const std::string& username, const std::string& command, const std::string& parameters,
                             const std::vector<std::pair<std::string, std::string>>& extra = {});
    std::vector<TDoubleRequest> RequestLog() const;
    std::vector<TDoubleMail> Outbox() const;
    // 0 restores normal results.
    void ForceLoginResult(int result);
    void ForceCreateAccountResult(int result);
    void SetPing(bool on);
    // Answers a GET of `path` with `body` as it stands (a page or a feed that
    // the program fetches from another site), in place of a reply; an empty
    // body serves an empty document. A path ending in .html or .htm is served
    // as text/html, any other as text/xml.
    void ServeDocument(const std::string& path, const std::string& body);
    // The same with a file's bytes (read now; an unreadable file raises).
    void ServeDocumentFile(const std::string& path, const std::string& file);
    // Each reply to `command` ("" for every command) is held back that long
    // before it leaves, without holding up the other requests; bounded by
    // kMaxReplyDelay (ten minutes: a test may hold a reply until it has seen
    // what it waits for, then end the delay). 0 ends it, and the replies
    // held by it leave at once.
    static constexpr std::chrono::milliseconds kMaxReplyDelay{600000};
    void SetReplyDelay(std::chrono::milliseconds delay, const std::string& command = "");
    // The replies waiting out a delay now (GET /__double/held).
    [[nodiscard]] int HeldReplies() const;
    // Posts to the command path that fail instead of being answered, for the
    // client's handling of a server it cannot reach: ErrorStatus answers
    // "500 Internal Server Error" with a page, Cut sends a whole record of
    // a longer announced reply and drops the link. Such a post is logged
    // (note "failed by the test") and not handled. None ends it; the hooks
    // are never failed.
    enum class TFault { None, ErrorStatus, Cut };
    void SetFault(TFault fault);
    // While set, every statement of the double fails as when its database
    // server is halted: requests are answered as the double answers then
    // (a save of the preferences with result -1, most with no records).
    void SetDatabaseAway(bool away);
    // Drops sessions, queues, injections, the delay, the fault, the database's
    // absence, the log and the outbox; the id counter stays.
    void Reset();
    [[nodiscard]] std::int64_t LastNoticeId() const;

private:
    void RegisterHooks();
    // Handle's work under the lock; `delay` is what the reply waits (and
    // `delaysEnded` the count of delays ended as it was set: a delay ended
    // from then on ends its wait), `caller` the user and session it goes to
    // (a request counts as open until then).
    std::string Answer(const std::string& path, const std::string& body, const std::string& userAgent,
                       std::chrono::milliseconds& delay, std::uint64_t& delaysEnded, std::string& caller);

    struct TState;
    std::unique_ptr<TState> state_;
};

// The reply-record encoding, written independently of the client's so that
// the double checks the client instead of sharing its faults.
namespace commandserver {
std::string AddPair(const std::string& list, const std::string& name, const std::string& value);
// The list AddPair builds from the pairs one by one, built in one pass.
std::string PairList(const std::vector<std::pair<std::string, std::string>>& pairs);
std::string Record(const std::string& command, const std::string& value);
}  // namespace commandserver
