// One client connection of the in-process MySQL protocol: connecting,
// authenticating, sending commands and reading their replies.
//
// States of a session, and what moves it:
//
//     created --Connect--> ready <--------------------------+
//                           |  query whose reply has columns |
//                           v                               | end packet read,
//                       GetResult --mysql_use_result--> UseResult  or FreeQuery
//                           |                               |
//                           +-----------FreeQuery-----------+
//     any state --Close--> closed (quit sent, no reply awaited)
//
// A command while rows are pending (status not ready) is error 2014.
//
// The client speaks the protocol's 4.0 layouts to a server of this age: a
// greeting that announces the 4.1 protocol bit (0x0200) makes the session
// drop its early-4.1 flag (0x4000), so server and client agree on the older
// layouts of the login reply, OK, end, error and column packets. A greeting
// with 0x4000 and without 0x0200 keeps the early 4.1 layouts.
#pragma once

#include "data/mysql/MyCall.h"
#include "data/mysql/MySqlNet.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TMySqlResultSet;

enum TMySqlStatus { msReady = 0, msGetResult = 1, msUseResult = 2 };

enum MYSQL_PROTOCOL_TYPE {
    MYSQL_PROTOCOL_DEFAULT = 0,
    MYSQL_PROTOCOL_TCP = 1,
    MYSQL_PROTOCOL_SOCKET = 2,
    MYSQL_PROTOCOL_PIPE = 3,
    MYSQL_PROTOCOL_MEMORY = 4,
};

enum TServerCommand : std::uint8_t {
    scSleep = 0,
    scQuit = 1,
    scInitDb = 2,
    scQuery = 3,
    scFieldList = 4,
    scCreateDb = 5,
    scDropDb = 6,
    scRefresh = 7,
    scShutdown = 8,
    scStatistics = 9,
    scProcessInfo = 10,
    scConnect = 11,
    scProcessKill = 12,
    scDebug = 13,
    scPing = 14,
    scTime = 15,
    scDelayedInsert = 16,
    scChangeUser = 17,
    scBunLogDump = 18,
    scTableDump = 19,
    scConnectOut = 20,
    scRegisterSlave = 21,
    scPrepare = 22,
    scExecute = 23,
    scLongData = 24,
    scCloseStmt = 25,
};

// Capability bits of the protocol.
enum : std::int32_t {
    CLIENT_LONG_PASSWORD = 0x0001,
    CLIENT_FOUND_ROWS = 0x0002,
    CLIENT_LONG_FLAG = 0x0004,
    CLIENT_CONNECT_WITH_DB = 0x0008,
    CLIENT_COMPRESS = 0x0020,
    CLIENT_LOCAL_FILES = 0x0080,
    CLIENT_PROTOCOL_41 = 0x0200,
    CLIENT_SSL = 0x0800,
    CLIENT_TRANSACTIONS = 0x2000,
    CLIENT_PROTOCOL_41_EARLY = 0x4000,
    CLIENT_SECURE_CONNECTION = 0x8000,
    CLIENT_MULTI_STATEMENTS = 0x10000,
};

// Server status bits.
enum : int {
    SERVER_STATUS_IN_TRANS = 1,
    SERVER_STATUS_AUTOCOMMIT = 2,
    // The server's mode takes backslash for an ordinary character in literals.
    SERVER_STATUS_NO_BACKSLASH_ESCAPES = 0x0200,
};

// Unit constants.
inline constexpr int SHA1HashSize = 20;
inline constexpr int ConnectTimeout = 20;  // declared for callers; no operation reads it

// The old (pre-4.1) scramble's random generator.
struct TRandState {
    std::int64_t seed1 = 0;
    std::int64_t seed2 = 0;
    std::int64_t maxValue = 0;
};

class TMySqlSession : public TObject {
public:
    TMySqlSession();
    ~TMySqlSession() override;
    TMySqlSession(const TMySqlSession&) = delete;
    TMySqlSession& operator=(const TMySqlSession&) = delete;

    // --- Connecting (raises EMySqlException or SocketException) -----------------
    void Connect(const AnsiString& host, const AnsiString& user, const AnsiString& password, const AnsiString& database,
                 int port, const AnsiString& pipeName, std::int32_t clientFlags);
    // Reads the server's answer to the login reply, completing the old or
    // two-step exchanges the server asks for.
    void Authenticate(const AnsiString& password);
    // Writes the pre-4.1 scramble of the password (8 bytes and a zero; only
    // the zero for an empty password) into the packet.
    void scramble(const AnsiString& password);
    // Writes the 4.1 scramble (20 bytes).
    void scramble41(const AnsiString& password);
    // Whether the negotiated flags keep the early 4.1 protocol.
    [[nodiscard]] bool Getprotocol41() const;

    // --- Commands ---------------------------------------------------------------------
    void WriteCommand(TServerCommand command);
    // With a transport: BeginCommand, then SendCommand. Without one it does
    // nothing.
    void SimpleCommand(TServerCommand command, const std::uint8_t* data, int length, bool noReply);
    // Time-out, command byte, data, send, and the reply unless `noReply`;
    // no look at the link first. Without a transport it does nothing. A
    // command whose bytes could not all be written did not reach the server
    // whole: its error says NotSent.
    void SendCommand(TServerCommand command, const std::uint8_t* data, int length, bool noReply);
    // Sends quit (no reply awaited) and closes the transport; only once.
    void Close();
    void SelectDb(const AnsiString& name);
    AnsiString Statistics();
    // Raises what failed, as every command does: a dead link is 2013.
    void Ping();
    void Kill(std::int32_t threadId);
    // Sends the query and reads its reply.
    void Query(std::string_view text);
    // Reads the reply to a query: an OK packet, a result-set header with its
    // column descriptions, or a LOCAL INFILE request (answered, then looped).
    void ReadQueryResult();
    // Drains unread rows so that the next command can be sent.
    void FreeQuery();

    // --- A link the server closed while it sat idle ------------------------------------
    // Before a command goes out (every command but quit, once): when the
    // server has ended this link (as a restarted or stopping server, or a
    // KILL, ends every idle link; seen by `Net->PeerClosed`, no round trip)
    // and the link may be made anew, logs in again on a new link with this
    // session's settings and replays the SET statement that named the
    // character set: the command then goes out once, on the new link, and
    // nothing of it went out on the old one. When it may not, or the new
    // link cannot be made, the command goes out on the old link as it
    // always has and the dead link is reported when its reply is read
    // (2013), but that error, as every error of the command, says NotSent:
    // no server reads that link, so nothing of the command can have run.
    // Never raises what the new login raised. SimpleCommand calls it; a
    // caller that must have it done earlier (a query, before it takes the
    // shared buffer) calls it itself and then SendCommand.
    void BeginCommand(TServerCommand command);
    // Asked before a link is made anew; unset, it never is. The session adds
    // its own conditions: no rows pending, no transaction open and autocommit
    // on (as the server's status says), and no statement prepared on the
    // link, all of which a new link would lose without a word.
    std::function<bool()> MayReopenLink;
    // Statements prepared on this link (`TMySqlStmt` counts them).
    int PreparedStatements = 0;

    // --- Password helpers (class operations) ----------------------------------------
    static std::array<std::int64_t, 2> hashPassword(std::span<const std::uint8_t> bytes);
    static void randominit(TRandState& state, std::int64_t seed1, std::int64_t seed2);
    static double MyRandom(TRandState& state);
    static std::array<std::uint8_t, 20> PasswordHashStage1(std::string_view password);
    static std::array<std::uint8_t, 20> PasswordHashStage2(const std::array<std::uint8_t, 20>& hash,
                                                           std::span<const std::uint8_t> salt, int saltOffset);
    static void PasswordCrypt(std::span<const std::uint8_t> from, int fromOffset, std::span<std::uint8_t> to,
                              std::span<const std::uint8_t> key, int length);
    static void MyCrypt(std::span<std::uint8_t> data, std::span<const std::uint8_t> key, int length);

    // --- State ---------------------------------------------------------------------
    int ErrorCode = 0;
    AnsiString ErrorMessage;
    // The NotSent of the error stored last (EMySqlException::NotSent).
    bool ErrorNotSent = false;
    bool Closed = false;
    TMySqlResultSet* CurrentResult = nullptr;  // not owned: the API's result handle
    std::unique_ptr<TMySqlNet> Net;
    AnsiString Host;
    AnsiString User;
    AnsiString Password;
    AnsiString Database;
    AnsiString ServerVersion;
    AnsiString HostInfo;
    AnsiString Info;
    std::int32_t ClientFlags = 0;
    int Port = 0;
    int ConnectTimeoutSeconds = 0;
    int CommandTimeout = 0;
    // Whether a server may have the login answered with the pre-4.1
    // scramble (MYSQL_SECURE_AUTH 0); refused with 2049 otherwise.
    bool AllowOldPasswords = false;
    std::int32_t ThreadId = 0;
    std::int32_t ServerCapabilities = 0;
    int ServerStatus = SERVER_STATUS_AUTOCOMMIT;
    int ServerCharset = 0;
    // The character set the server reads statements in: the server's
    // default (named by the greeting) until a SET NAMES, SET CHARACTER SET
    // or SET character_set_client changes it.
    AnsiString Charset = "latin1";
    // Whether Charset is sure. A server with character sets per link (the
    // 4.1 protocol bit) gives a link of this client, which names none at
    // login, its default character_set_client, which the greeting does not
    // name: until a SET statement names it, the link must be asked.
    bool CharsetKnown = false;
    int WarningCount = 0;
    TMySqlStatus Status = msReady;
    std::array<std::uint8_t, 20> Scramble{};
    MYSQL_PROTOCOL_TYPE Protocol = MYSQL_PROTOCOL_DEFAULT;
    TMySqlFieldInfos Fields;
    std::int64_t AffectedRows = 0;
    std::int64_t InsertId = 0;
    std::int64_t ExtraInfo = 0;
    int FieldCount = 0;

private:
    // Connect once the transport is chosen: its connect, the greeting and
    // the login exchange.
    void Login(const AnsiString& host, const AnsiString& user, const AnsiString& password, const AnsiString& database,
               int port, std::int32_t clientFlags);
    void ReadGreeting();
    void ReadLoginStatus();
    void WriteLoginReply(const AnsiString& user, const AnsiString& password, const AnsiString& database);
    void ReadQueryReply();
    void SendLocalFile(const AnsiString& fileName);
    [[nodiscard]] bool MayReopen() const;
    // Logs in on a new link and takes it (see BeginCommand); false, with
    // nothing changed, when it may not or cannot.
    bool ReopenLink();
    // Runs `exchange`, a part of the current command's exchange; its
    // EMySqlException says NotSent when the command went out on a link
    // found ended (or `notSent` says so).
    template <typename F>
    void OnTheLink(F&& exchange, bool notSent = false);
    // Takes the link of `fresh`, just logged in, and gives it this one's.
    void AdoptLink(TMySqlSession& fresh);

    bool fullScramble_ = false;
    // The statement last sent, so that a LOCAL INFILE request can be checked
    // against the file it names.
    std::string lastQuery_;
    // Whether the current command went out on a link found ended before it
    // was sent (the server had closed it, and it was not made anew): no
    // server reads it, so nothing of it can have run.
    bool sentOnEndedLink_ = false;
    // The pipe name the session connected with, for a link made anew.
    AnsiString pipeName_;
    // The statement that named the link's character set (SET NAMES and its
    // kin), replayed on a link made anew; empty when none did, or after
    // SET NAMES DEFAULT.
    std::string charsetStatement_;
};

// The file names a statement gives after INFILE (unquoted), in order.
std::vector<AnsiString> LocalInfileNames(std::string_view statement);

// The character set a greeting's collation number belongs to, in lower
// case; "latin1" for a number this client does not know.
[[nodiscard]] AnsiString CharsetOfCollation(int collation);

// The character set a statement makes the link's client character set
// (SET NAMES x, SET CHARACTER SET x, SET CHARSET x, SET [SESSION]
// character_set_client = x, SET @@character_set_client = x), in lower case;
// "default" for DEFAULT; empty when it sets none.
[[nodiscard]] AnsiString CharsetSetBy(std::string_view statement);
