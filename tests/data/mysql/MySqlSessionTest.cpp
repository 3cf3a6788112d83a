/*
 * Drives TMySqlSession through scripted server replies and checks both the bytes it writes and the
 * state it keeps afterwards. The areas covered are login variants, commands and replies, LOCAL
 * INFILE, the password helpers, character set and server mode tracking, and reopening a link the
 * server closed. Each test builds a SessionFixture, or a ConnectedFixture that has already logged
 * in and cleared what was written. Its ScriptedVio hands out the concatenated incoming packets in
 * order and records the outgoing ones. Scripts are assembled from Packet, Greeting, OkBody, Column
 * and LoginScript, so each reply's sequence number must be the one the session expects at that
 * point.
 */
#include "data/mysql/MySqlSession.h"

#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlResultSet.h"
#include "data/mysql/SHA1Managed.h"
#include "platform/rtl/Clock.h"
#include "tests/data/mysql/ScriptedVio.h"
#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A session whose transport is a script; the clock stands still.
struct SessionFixture {
    // Members are built in declaration order and destroyed in reverse. ScopedClock is therefore
    // installed after the clock exists and removed before it goes away, and the session is
    // constructed while the manual clock is already in use.
    ManualClock clock;
    ScopedClock useClock{clock};
    TMySqlSession session;
    // Raw pointer taken before ownership moves to Net. Tests read it only while the session still
    // holds that transport; after Close or a reopened link they use a mirror or fetch the
    // transport from Net again.
    ScriptedVio* vio;

    // An empty script suits tests that expect the session to write without reading, or to report a
    // lost link.
    explicit SessionFixture(Bytes incoming = {})
    {
        // The pointer is copied before the move because the unique_ptr is empty once it has been
        // moved into SetVio.
        auto owned = std::make_unique<ScriptedVio>(std::move(incoming));
        vio = owned.get();
        // With this protocol the session connects over the transport already placed on Net. The
        // 2046 test further down shows that without one, Connect fails.
        session.Protocol = MYSQL_PROTOCOL_MEMORY;
        session.Net->SetVio(std::move(owned));
    }
};

// Greeting body: protocol 10, version, thread id 42, scramble "01234567",
// filler, capabilities, then (when `full`) charset 8, status 2, 13 filler
// bytes and the scramble tail "89abcdefghij".
Bytes Greeting(std::uint16_t capabilities, bool full = true)
{
    // The greeting is laid out as protocol byte, version text, its zero, a little-endian thread
    // id, the first scramble part, a zero, then the capability word low byte first. That prefix is
    // 1+22+1+4+8+1+2 = 39 bytes, which is why the charset test finds the character set at index
    // 39.
    Bytes body = Concat({Hex("0a"),
                         Text("5.5.5-10.11.19-MariaDB"),
                         Hex("00 2a 00 00 00"),
                         Text("01234567"),
                         Hex("00"),
                         {static_cast<std::uint8_t>(capabilities), static_cast<std::uint8_t>(capabilities >> 8)}});
    // Without the tail the greeting stops right after the capabilities, which is the case the
    // eight-x test exercises. With it, the second scramble part makes the full scramble
    // "0123456789abcdefghij".
    if (full)
        body = Concat({body, Hex("08 02 00 ff 81 15 00 00 00 00 00 00 07 00 00 00"), Text("89abcdefghij"), Hex("00"),
                       Text("mysql_native_password"), Hex("00")});
    return body;
}

constexpr std::uint16_t MariaDbCapabilities = 0xF7FE;
// OK reply with zero affected rows, zero insert id and status word 0x0002 (bytes 02 00). The
// reopening cases at the end treat that status as autocommit on with no open transaction.
const Bytes OkBody = Hex("00 00 00 02 00");

// Replays an exchange once per transport transfer, failing there, and
// expects each replay to end in "Lost connection" (2013) without harm.
void ReplayFailingAtEachStep(const Bytes& script, const std::function<void(TMySqlSession&)>& exchange)
{
    // The number of transport transfers in a run that does not fail; it sets how many failure
    // points are replayed.
    int transfers;
    {
        // The scope destroys this first session and transport before the replays begin.
        SessionFixture whole(script);
        exchange(whole.session);
        transfers = whole.vio->transfers;
    }
    // ASSERT inside a void helper returns from it. A run that never touched the transport would
    // otherwise pass without replaying anything.
    ASSERT_GT(transfers, 0);
    // Step runs from 0 to transfers-1, so each transfer of the clean run is made to fail exactly
    // once, in a fresh fixture with the same script.
    for (int step = 0; step < transfers; ++step) {
        SCOPED_TRACE("transfer " + std::to_string(step));
        SessionFixture f(script);
        f.vio->failAtTransfer = step;
        ExpectMySqlError(2013, [&] { exchange(f.session); });
    }
}

// The server greets with sequence 0, the session's login reply takes 1, and the OK answers it with
// 2.
Bytes LoginScript(std::uint16_t capabilities = MariaDbCapabilities)
{
    return Concat({Packet(0, Greeting(capabilities)), Packet(2, OkBody)});
}

// Port 3307 and the host are checked by the first login test. Flags are passed through to Connect,
// which is how the compression test requests CLIENT_COMPRESS.
void ConnectAsRoot(TMySqlSession& session, const AnsiString& password = "", const AnsiString& database = "",
                   std::int32_t flags = 0)
{
    session.Connect("db.example", "root", password, database, 3307, "", flags);
}

// Column description in the 4.0 layout with two flag bytes.
Bytes Column(std::string_view table, std::string_view name, std::uint8_t type, std::uint32_t length)
{
    // Each field after the two names is preceded by its byte count: 3 then a 24-bit little-endian
    // length, 1 then the type, 3 then three zero bytes. For example, length 40 becomes 28 00 00.
    return Concat({Lcs(table),
                   Lcs(name),
                   {3, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                    static_cast<std::uint8_t>(length >> 16), 1, type, 3, 0, 0, 0}});
}

}  // namespace

// --- Login ---------------------------------------------------------------------------------

TEST(TMySqlSession, LogsInToACurrentServerWithTheFourZeroLayout)
{
    SessionFixture f(LoginScript());
    ConnectAsRoot(f.session);
    // 0xE08D without 0x4000 (the server announced 0x0200), 2-byte flags,
    // 3 bytes of packet size, the user, an empty password, an empty database.
    EXPECT_EQ(f.vio->written, Packet(1, Concat({Hex("8d a0 00 00 00"), Text("root"), Hex("00 00 00")})));
    // The stored client flags are the two bytes written right after the header, low byte first: 8d
    // a0 is 0xA08D.
    EXPECT_EQ(f.session.ClientFlags, 0xA08D);
    // Because 0x4000 was left out of the flags, the session stays in the pre-4.1 layout.
    EXPECT_FALSE(f.session.Getprotocol41());
    EXPECT_EQ(f.session.ServerVersion, "5.5.5-10.11.19-MariaDB");
    EXPECT_EQ(f.session.ThreadId, 42);
    EXPECT_EQ(f.session.ServerCharset, 8);
    EXPECT_EQ(f.session.Host, "db.example");
    EXPECT_EQ(f.session.Port, 3307);
    // Compression was not requested here, so it stays off even though the server offers it.
    EXPECT_FALSE(f.session.Net->Compress);
    EXPECT_TRUE(f.vio->connected);
    // AllRead shows the session consumed the greeting and the OK exactly, leaving nothing unread.
    EXPECT_TRUE(f.vio->AllRead());
}

TEST(TMySqlSession, TheFourOneScrambleIsWhatTheServerChecks)
{
    SessionFixture f(LoginScript());
    ConnectAsRoot(f.session, "password", "shop");
    const Bytes& written = f.vio->written;
    // header 4, flags 5, "root\0" 5, then 20 and the scramble, then "shop".
    ASSERT_EQ(written.size(), 4u + 5 + 5 + 1 + 20 + 4);
    // Offset 14 is 4 header bytes, plus 5 of flags and packet size, plus "root" and its zero; it
    // holds the length byte of the 20-byte reply.
    EXPECT_EQ(written[14], 20);
    EXPECT_EQ(Bytes(written.end() - 4, written.end()), Text("shop"));
    EXPECT_EQ(f.session.Database, "shop");
    // The server stores SHA1(SHA1(password)) (PASSWORD('password') is
    // *2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19) and accepts the reply when
    // SHA1(reply xor SHA1(scramble + stored)) equals the stored hash.
    const Bytes stored = Hex("2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19");
    // The scramble the session answers is the two greeting parts joined: "01234567" followed by
    // "89abcdefghij".
    const Bytes salted = Concat({Text("0123456789abcdefghij"), stored});
    const auto key = TSHA1Managed::ComputeHash(salted);
    Bytes stage1(20);
    // Bytes 15 to 34 are the reply. XORing them with the derived key undoes the session's mask,
    // and hashing the result must give back the stored hash.
    for (int i = 0; i < 20; ++i)
        stage1[static_cast<std::size_t>(i)] =
            written[static_cast<std::size_t>(15 + i)] ^ key[static_cast<std::size_t>(i)];
    const auto check = TSHA1Managed::ComputeHash(stage1);
    EXPECT_EQ(Bytes(check.begin(), check.end()), stored);
}

TEST(TMySqlSession, AnEarlyFourOneServerGetsTheFourByteLayout)
{
    // 0x4000 without 0x0200.
    SessionFixture f(LoginScript(0xE00D));
    // 0xE00D has 0x4000 but not 0x0200, so the reply uses four flag bytes (0x0000E08D) and a
    // four-byte packet size. The database follows the empty password with no terminator.
    ConnectAsRoot(f.session, "", "db");
    EXPECT_EQ(f.vio->written,
              Packet(1, Concat({Hex("8d e0 00 00 00 00 00 40"), Text("root"), Hex("00 00"), Text("db")})));
    EXPECT_TRUE(f.session.Getprotocol41());
}

TEST(TMySqlSession, AGreetingWithoutTheScrambleTailSendsEightXs)
{
    // 0xA00D carries neither 0x0200 nor 0x4000, so the reply uses the 4.0 layout, and the greeting
    // stops after the capabilities.
    SessionFixture f(Concat({Packet(0, Greeting(0xA00D, false)), Packet(2, OkBody)}));
    ConnectAsRoot(f.session, "pw");
    EXPECT_EQ(f.vio->written,
              Packet(1, Concat({Hex("8d a0 00 00 00"), Text("root"), Hex("00"), Text("xxxxxxxx"), Hex("00 00")})));
}

TEST(TMySqlSession, AServerWithoutConnectWithDatabaseGetsNoDatabase)
{
    // 0xA005 differs from 0xA00D only in bit 0x0008, the connect-with-database bit the test name
    // refers to. The name is therefore neither sent nor kept in Database.
    SessionFixture f(LoginScript(0xA005));
    ConnectAsRoot(f.session, "", "ignored");
    // The reply ends with the empty password: nothing is cut from it.
    EXPECT_EQ(f.vio->written, Packet(1, Concat({Hex("8d a0 00 00 00"), Text("root"), Hex("00 00")})));
    EXPECT_EQ(f.session.Database, "");
}

TEST(TMySqlSession, AServerWithoutSecureAuthenticationGetsTheOldScramble)
{
    // 0x200D lacks 0x8000, the bit the test name calls secure authentication, so the password goes
    // out as the short old-style scramble.
    SessionFixture f(LoginScript(0x200D));
    ConnectAsRoot(f.session, "password");
    const Bytes& written = f.vio->written;
    // flags, user, 8 scramble bytes and a zero, then the empty database.
    ASSERT_EQ(written.size(), 4u + 5 + 5 + 9 + 1);
    // Bytes 14 to 21 are the eight scramble bytes. Only their range is checked, not their values;
    // byte 22 is their zero and byte 23 the empty database.
    for (std::size_t i = 14; i < 22; ++i)
        EXPECT_GE(written[i], 0x40) << i;
    EXPECT_EQ(written[22], 0);
    EXPECT_EQ(written[23], 0);
}

TEST(TMySqlSession, AnOldPasswordRequestIsRefusedUnlessAllowed)
{
    // The lone 0xFE packet at sequence 2 is the server asking for the old password format; its OK
    // at sequence 4 is never read here.
    SessionFixture f(Concat({Packet(0, Greeting(MariaDbCapabilities)), Packet(2, Hex("fe")), Packet(4, OkBody)}));
    ExpectMySqlError(2049, [&] { ConnectAsRoot(f.session, "password"); });
    // Nothing follows the login reply: the weak scramble never leaves.
    EXPECT_EQ(f.vio->written.size(), 4u + 5 + 5 + 21 + 1);
}

TEST(TMySqlSession, AnOldPasswordRequestIsAnsweredWithNineBytes)
{
    SessionFixture f(Concat({Packet(0, Greeting(MariaDbCapabilities)), Packet(2, Hex("fe")), Packet(4, OkBody)}));
    // Only with this switch set does the session answer the 0xFE request instead of raising 2049.
    f.session.AllowOldPasswords = true;
    ConnectAsRoot(f.session, "password");
    const Bytes& written = f.vio->written;
    const std::size_t loginSize = 4 + 5 + 5 + 21 + 1;
    ASSERT_EQ(written.size(), loginSize + 4 + 9);
    // The answer's header gives length 9 and sequence 3, the number after the server's request at
    // 2; the nine bytes are eight scramble bytes and a zero.
    EXPECT_EQ(Bytes(written.begin() + loginSize, written.begin() + loginSize + 4), Hex("09 00 00 03"));
    EXPECT_EQ(written.back(), 0);
}

TEST(TMySqlSession, TheTwoStepExchangesAnswerTheirChallenges)
{
    // A challenge starting with '*' is followed by 20 bytes that become the session's new
    // scramble. The session answers it with the same nine-byte old-style reply as a 0xFE request.
    const Bytes starChallenge = Concat({Text("*xyz"), Text("ABCDEFGHIJKLMNOPQRST")});
    SessionFixture star(
        Concat({Packet(0, Greeting(MariaDbCapabilities)), Packet(2, starChallenge), Packet(4, OkBody)}));
    ConnectAsRoot(star.session, "password");
    EXPECT_EQ(std::string(star.session.Scramble.begin(), star.session.Scramble.end()), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(star.vio->written.size(), 4u + 5 + 5 + 21 + 1 + 4 + 9);

    // For a '#' challenge the session replies with 20 bytes rather than nine. The new scramble is
    // each challenge byte XOR stage 2, and the reply is that scramble XOR stage 1, for example
    // 0x55 ^ s2[i] ^ s1[i].
    const Bytes challenge = Concat({Text("#abc"), Bytes(20, 0x55)});
    SessionFixture other(Concat({Packet(0, Greeting(MariaDbCapabilities)), Packet(2, challenge), Packet(4, OkBody)}));
    ConnectAsRoot(other.session, "password");
    const auto s1 = TMySqlSession::PasswordHashStage1("password");
    const auto s2 = TMySqlSession::PasswordHashStage2(s1, challenge, 0);
    const Bytes& written = other.vio->written;
    ASSERT_EQ(written.size(), 4u + 5 + 5 + 21 + 1 + 4 + 20);
    for (std::size_t i = 0; i < 20; ++i) {
        const auto scramble = static_cast<std::uint8_t>(0x55 ^ s2[i]);
        EXPECT_EQ(other.session.Scramble[i], scramble);
        EXPECT_EQ(written[written.size() - 20 + i], scramble ^ s1[i]);
    }
}

TEST(TMySqlSession, CompressionIsOnlyUsedWhenBothSidesAgree)
{
    // 0xA00D has no 0x20 bit, so the session drops CLIENT_COMPRESS from its own flags even though
    // the caller asked for it.
    SessionFixture without(LoginScript(0xA00D));
    ConnectAsRoot(without.session, "", "", CLIENT_COMPRESS);
    EXPECT_FALSE(without.session.Net->Compress);
    EXPECT_EQ(without.session.ClientFlags & CLIENT_COMPRESS, 0);

    SessionFixture with(LoginScript(MariaDbCapabilities));
    ConnectAsRoot(with.session, "", "", CLIENT_COMPRESS);
    EXPECT_TRUE(with.session.Net->Compress);
    // Byte 4 is the low flag byte. 0x8D | 0x20 = 0xAD shows the compression bit was sent.
    EXPECT_EQ(with.vio->written[4], 0xad);  // 0xA08D | 0x20
}

TEST(TMySqlSession, ARefusedLoginRaisesTheServersError)
{
    // The error packet's code 15 04 is read little-endian as 0x0415, which is 1045. The message
    // follows directly, with no other marker.
    SessionFixture f(Concat({Packet(0, Greeting(MariaDbCapabilities)),
                             Packet(2, Concat({Hex("ff 15 04"), Text("Access denied for user 'root'@'localhost'")}))}));
    try {
        ConnectAsRoot(f.session, "wrong");
        ADD_FAILURE() << "connected";
    } catch (const EMySqlException& e) {
        EXPECT_EQ(e.ErrorCode(), 1045);
        EXPECT_EQ(e.Message(), "Access denied for user 'root'@'localhost'");
    }
}

TEST(TMySqlSession, AnUnknownProtocolWithoutATransportIs2046)
{
    // A bare session has no transport on Net, so the memory protocol has nothing to connect over.
    TMySqlSession session;
    session.Protocol = MYSQL_PROTOCOL_MEMORY;
    ExpectMySqlError(2046, [&] { ConnectAsRoot(session); });
}

TEST(TMySqlSession, TheConnectTimeOutIsSetBeforeConnecting)
{
    SessionFixture f(LoginScript());
    f.session.ConnectTimeoutSeconds = 15;
    ConnectAsRoot(f.session);
    // timeoutsSet records every timeout set on the transport. Exactly one value, the connect
    // timeout, was set during Connect.
    EXPECT_EQ(f.vio->timeoutsSet, std::vector<int>{15});
}

TEST(TMySqlSession, LoginFailsCleanlyAtEveryStep)
{
    // A password and a database lengthen the reply, so the failure points also fall inside the
    // longer write.
    ReplayFailingAtEachStep(LoginScript(), [](TMySqlSession& s) { ConnectAsRoot(s, "password", "shop"); });
}

// --- Commands and replies ----------------------------------------------------------------------

namespace {

// The reply is appended after the login script. The written bytes are cleared so tests compare
// only their own commands, which start again at sequence 0 and whose answers carry sequence 1.
struct ConnectedFixture : SessionFixture {
    explicit ConnectedFixture(const Bytes& reply) : SessionFixture(Concat({LoginScript(), reply}))
    {
        ConnectAsRoot(session);
        vio->written.clear();
    }
};

Bytes ResultSetScript()
{
    // Column count 2 at sequence 1, two column descriptions, an EOF, two rows, and a final EOF at
    // sequence 7. The second row's name is 0xFB, which is NULL.
    return Concat({Packet(1, Hex("02")), Packet(2, Column("t", "id", FIELD_TYPE_LONG, 11)),
                   Packet(3, Column("t", "name", FIELD_TYPE_VAR_STRING, 40)), Packet(4, Hex("fe")),
                   Packet(5, Concat({Lcs("1"), Lcs("ann")})), Packet(6, Concat({Lcs("2"), Hex("fb")})),
                   Packet(7, Hex("fe"))});
}

}  // namespace

TEST(TMySqlSession, AQueryAnsweredByAnOkPacket)
{
    // OK with affected rows 3, insert id 7, status 02 00, then the info text as a length-coded
    // string.
    ConnectedFixture f(Packet(1, Concat({Hex("00 03 07 02 00"), Lcs("Records: 3  Duplicates: 0  Warnings: 0")})));
    // The command timeout is applied to the transport before the query is sent, as checked below.
    f.session.CommandTimeout = 9;
    f.session.Query("INSERT INTO t VALUES (1),(2),(3)");
    EXPECT_EQ(f.vio->written, Packet(0, Concat({Hex("03"), Text("INSERT INTO t VALUES (1),(2),(3)")})));
    EXPECT_EQ(f.session.AffectedRows, 3);
    EXPECT_EQ(f.session.InsertId, 7);
    EXPECT_EQ(f.session.FieldCount, 0);
    EXPECT_EQ(f.session.Info, "Records: 3  Duplicates: 0  Warnings: 0");
    EXPECT_EQ(f.session.Status, msReady);
    EXPECT_EQ(f.vio->timeout, 9);
}

TEST(TMySqlSession, AQueryAnsweredByARowsetReadsItsColumns)
{
    ConnectedFixture f(ResultSetScript());
    f.session.Query("SELECT id, name FROM t");
    // msGetResult means the column descriptions were read and the rows are still waiting on the
    // link for a result set to consume.
    EXPECT_EQ(f.session.Status, msGetResult);
    ASSERT_EQ(f.session.Fields.size(), 2u);
    EXPECT_EQ(f.session.Fields[0].Name, "id");
    EXPECT_EQ(f.session.Fields[0].FieldType, FIELD_TYPE_LONG);
    EXPECT_EQ(f.session.Fields[1].Length, 40);
    EXPECT_EQ(f.session.FieldCount, 2);
    // Not in a transaction under autocommit.
    EXPECT_EQ(f.session.ServerStatus & SERVER_STATUS_IN_TRANS, 0);
}

TEST(TMySqlSession, ACommandWhileRowsArePendingIs2014UntilTheyAreDrained)
{
    ConnectedFixture f(Concat({ResultSetScript(), Packet(1, OkBody)}));
    f.session.Query("SELECT id, name FROM t");
    // A second command while rows are pending raises 2014 before anything is written, so the link
    // stays in step.
    ExpectMySqlError(2014, [&] { f.session.Query("DO 1"); });
    // FreeQuery reads the pending rows through their final EOF. Only after that can the OK at
    // sequence 1 answer the next query.
    f.session.FreeQuery();
    EXPECT_EQ(f.session.Status, msReady);
    f.session.Query("DO 1");
    EXPECT_TRUE(f.vio->AllRead());
}

TEST(TMySqlSession, QueriesFailCleanlyAtEveryStep)
{
    ReplayFailingAtEachStep(Concat({LoginScript(), ResultSetScript()}), [](TMySqlSession& s) {
        ConnectAsRoot(s);
        s.Query("SELECT id, name FROM t");
        // Reading every row puts the row packets among the transfers that are failed in turn.
        TMySqlResultSet rows(&s);
        while (rows.Read()) {
        }
    });
}

TEST(TMySqlSession, SimpleCommandsSendTheirBytes)
{
    ConnectedFixture f(
        Concat({Packet(1, OkBody), Packet(1, Text("Uptime: 5  Threads: 1")), Packet(1, OkBody), Packet(1, OkBody)}));
    f.session.SelectDb("shop");
    EXPECT_EQ(f.session.Database, "shop");
    EXPECT_EQ(f.session.Statistics(), "Uptime: 5  Threads: 1");
    f.session.Ping();
    f.session.Kill(0x01020304);
    // Each command is a single byte at sequence 0. Kill's id goes out little-endian: 0x01020304
    // becomes 04 03 02 01.
    EXPECT_EQ(f.vio->written, Concat({Packet(0, Concat({Hex("02"), Text("shop")})), Packet(0, Hex("09")),
                                      Packet(0, Hex("0e")), Packet(0, Hex("0c 04 03 02 01"))}));
    // The script has ended: the ping reports the lost link.
    ExpectMySqlError(2013, [&] { f.session.Ping(); });
}

TEST(TMySqlSession, CloseSendsQuitOnceWithoutWaiting)
{
    ConnectedFixture f({});
    Bytes sent;
    // Close releases the transport, so its written buffer cannot be read afterwards. The mirror
    // copies outgoing bytes into sent, which outlives it.
    f.vio->mirror = &sent;
    f.session.Close();
    EXPECT_EQ(sent, Packet(0, Hex("01")));
    EXPECT_TRUE(f.session.Closed);
    // After Close the session no longer holds a transport.
    EXPECT_EQ(f.session.Net->Vio(), nullptr);
    // A second Close on a closed session must return without throwing.
    f.session.Close();
}

TEST(TMySqlSession, WithoutATransportCommandsDoNothing)
{
    TMySqlSession session;
    // With no transport the command returns quietly instead of raising, and the status is
    // unchanged.
    session.SimpleCommand(scPing, nullptr, 0, false);
    EXPECT_EQ(session.Status, msReady);
}

// --- LOCAL INFILE --------------------------------------------------------------------------------

TEST(TMySqlSession, LocalInfileSendsTheNamedFileInChunks)
{
    TempDir dir;
    const std::string path = dir.File("data.csv");
    Bytes content(20000);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>('a' + i % 26);
    TempDir::WriteAll(path, std::string(content.begin(), content.end()));
    // The server's request is 0xFB plus the file name at sequence 1. Its final OK at sequence 6
    // comes after the data packets at 2 to 5.
    ConnectedFixture f(Concat({Packet(1, Concat({Hex("fb"), Text(path)})), Packet(6, Hex("00 03 00 02 00"))}));
    f.session.Query("LOAD DATA LOCAL INFILE '" + path + "' INTO TABLE t");
    const std::string statement = "LOAD DATA LOCAL INFILE '" + path + "' INTO TABLE t";
    const std::size_t query = 4 + 1 + statement.size();
    EXPECT_EQ(Bytes(f.vio->written.begin(), f.vio->written.begin() + static_cast<std::ptrdiff_t>(query)),
              Packet(0, Concat({Hex("03"), Text(statement)})));
    const Bytes sent(f.vio->written.begin() + static_cast<std::ptrdiff_t>(query), f.vio->written.end());
    // 20000 bytes go out in 8192-byte packets: 8192, 8192, then 20000 - 16384 = 3616. An empty
    // packet at sequence 5 ends the data.
    EXPECT_EQ(sent, Concat({Packet(2, Bytes(content.begin(), content.begin() + 8192)),
                            Packet(3, Bytes(content.begin() + 8192, content.begin() + 16384)),
                            Packet(4, Bytes(content.begin() + 16384, content.end())), Packet(5, {})}));
    EXPECT_EQ(f.session.AffectedRows, 3);
}

TEST(TMySqlSession, LocalInfileOfAMissingFileEndsTheRequestAndRaises)
{
    TempDir dir;
    const std::string path = dir.File("absent.csv");
    ConnectedFixture f(Concat({Packet(1, Concat({Hex("fb"), Text(path)})), Packet(3, OkBody), Packet(1, OkBody)}));
    // The session still ends the request with an empty packet at sequence 2 and reads the server's
    // reply at 3 before EFOpenError escapes.
    EXPECT_THROW(f.session.Query("LOAD DATA LOCAL INFILE '" + path + "' INTO TABLE t"), EFOpenError);
    EXPECT_EQ(Bytes(f.vio->written.end() - 4, f.vio->written.end()), Hex("00 00 00 02"));
    // The connection is still in step.
    f.session.Query("DO 1");
    EXPECT_TRUE(f.vio->AllRead());
}

TEST(TMySqlSession, LocalInfileRefusesFilesTheStatementDidNotName)
{
    ConnectedFixture f(Concat({Packet(1, Concat({Hex("fb"), Text("/etc/passwd")})), Packet(3, OkBody)}));
    // The requested name is not among the literals LocalInfileNames finds in the statement. The
    // session sends only the empty packet and raises nothing.
    f.session.Query("LOAD DATA LOCAL INFILE 'harmless.csv' INTO TABLE t");
    EXPECT_EQ(Bytes(f.vio->written.end() - 4, f.vio->written.end()), Hex("00 00 00 02"));
    // The OK after the refusal leaves no columns.
    EXPECT_EQ(f.session.FieldCount, 0);
}

TEST(LocalInfileNames, FindsTheLiteralsAfterInfile)
{
    const struct {
        const char* name;
        const char* statement;
        std::vector<AnsiString> names;
    } cases[] = {
        {"plain", "LOAD DATA LOCAL INFILE 'a.csv' INTO TABLE t", {"a.csv"}},
        {"lower case and double quotes", "load data local infile \"b.csv\" into table t", {"b.csv"}},
        {"escapes", R"(LOAD DATA LOCAL INFILE 'C:\\data\\it''s.csv' INTO TABLE t)", {"C:\\data\\it's.csv"}},
        {"comment between", "LOAD DATA LOCAL INFILE /* x */ 'c.csv' INTO TABLE t", {"c.csv"}},
        {"infile inside a string is not a keyword", "SELECT 'INFILE', 'x.csv'", {}},
        {"identifier in backquotes", "SELECT `INFILE` 'x.csv'", {}},
        {"no literal after it", "SELECT INFILE, 'x.csv'", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalInfileNames(c.statement), c.names);
    }
}

// --- Password helpers -------------------------------------------------------------------------------

TEST(TMySqlSession, TheOldPasswordHashMatchesTheServers)
{
    // OLD_PASSWORD('password') is 5d2e19393cc5ef67 and OLD_PASSWORD('a b\tc')
    // is 7cd2b5942be28759 on the server: blanks and tabs do not count.
    const auto hash = TMySqlSession::hashPassword(Text("password"));
    // The result is two 32-bit words that the test compares with the server's output.
    EXPECT_EQ(hash[0], 0x5d2e1939);
    EXPECT_EQ(hash[1], 0x3cc5ef67);
    const auto spaced = TMySqlSession::hashPassword(Text("a b\tc"));
    EXPECT_EQ(spaced[0], 0x7cd2b594);
    EXPECT_EQ(spaced[1], 0x2be28759);
}

TEST(TMySqlSession, TheOldRandomGeneratorStaysBelowOne)
{
    TRandState state;
    TMySqlSession::randominit(state, 0x7FFFFFFF, 0x12345678);
    // The generator's range is fixed at 0x3FFFFFFF, and the first seed is reduced modulo it.
    // 0x7FFFFFFF is 2 * 0x3FFFFFFF + 1, so seed1 becomes 1.
    EXPECT_EQ(state.maxValue, 0x3FFFFFFF);
    EXPECT_EQ(state.seed1, 0x7FFFFFFF % 0x3FFFFFFF);
    for (int i = 0; i < 100; ++i) {
        // Every value must fall in [0, 1). The range bound above is what keeps the ratio below
        // one.
        const double value = TMySqlSession::MyRandom(state);
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
    }
}

TEST(TMySqlSession, PasswordHashStagesAndCrypt)
{
    // Stage 1 of "pass word" equals a plain SHA1 of "password", showing the blank is skipped
    // before hashing.
    const auto stage1 = TMySqlSession::PasswordHashStage1("pass word");
    const auto expected = TSHA1Managed::ComputeHash("password");
    EXPECT_EQ(stage1, expected);
    Bytes to(3);
    // Source bytes from offset 1 (ff 0f 10) are XORed with 0f 0f 0f, giving f0 00 1f.
    TMySqlSession::PasswordCrypt(Hex("00 ff 0f 10"), 1, to, Hex("0f 0f 0f"), 3);
    EXPECT_EQ(to, Hex("f0 00 1f"));
    Bytes data = Hex("01 02");
    // MyCrypt XORs in place: 01 ^ 03 = 02 and 02 ^ 03 = 01.
    TMySqlSession::MyCrypt(data, Hex("03 03"), 2);
    EXPECT_EQ(data, Hex("02 01"));
}

// --- Character set and server mode ------------------------------------------------------------

TEST(TMySqlSession, TheLinksCharacterSetFollowsTheGreetingAndSetStatements)
{
    Bytes greeting = Greeting(MariaDbCapabilities);
    // protocol 1, version 22 and its zero, thread id 4, scramble 8, filler 1,
    // capabilities 2: the character set follows.
    ASSERT_EQ(greeting[39], 8);
    // The greeting's character-set byte is patched from 8 to 28 so the session starts from a
    // multi-byte set.
    greeting[39] = 28;  // gbk_chinese_ci
    SessionFixture f(Concat({Packet(0, greeting), Packet(2, OkBody), Packet(1, OkBody), Packet(1, OkBody),
                             Packet(1, Hex("ff 28 04 55 6e 6b 6e 6f 77 6e")), Packet(1, OkBody)}));
    ConnectAsRoot(f.session);
    EXPECT_EQ(f.session.ServerCharset, 28);
    EXPECT_EQ(f.session.Charset, "gbk");
    // A 4.1 server's link takes its default character_set_client, which the
    // greeting does not name: not sure until a statement names it.
    EXPECT_FALSE(f.session.CharsetKnown);
    f.session.Query("SET NAMES 'SJIS'");
    // The name is taken from the statement after the server's OK and stored in lower case.
    EXPECT_EQ(f.session.Charset, "sjis");
    EXPECT_TRUE(f.session.CharsetKnown);
    f.session.Query("SET NAMES DEFAULT");
    // DEFAULT returns to the set named by the greeting and marks it as not known again.
    EXPECT_EQ(f.session.Charset, "gbk");
    EXPECT_FALSE(f.session.CharsetKnown);
    // A statement the server refused changes nothing.
    EXPECT_ANY_THROW(f.session.Query("SET NAMES nonesuch"));
    EXPECT_EQ(f.session.Charset, "gbk");
    // A SET NAMES inside a string literal is not a statement, so the OK leaves the charset alone.
    f.session.Query("SELECT 'SET NAMES big5'");
    EXPECT_EQ(f.session.Charset, "gbk");
}

TEST(TMySqlSession, TheServerModeComesWithTheStatusOfGreetingLoginAndOk)
{
    // The login's OK carries status 0x0202: no backslash escapes.
    SessionFixture f(Concat({Packet(0, Greeting(MariaDbCapabilities)), Packet(2, Hex("00 00 00 02 02")),
                             Packet(1, Hex("00 00 00 02 00"))}));
    ConnectAsRoot(f.session);
    EXPECT_EQ(f.session.ServerStatus & SERVER_STATUS_NO_BACKSLASH_ESCAPES, SERVER_STATUS_NO_BACKSLASH_ESCAPES);
    f.session.Query("SET sql_mode = ''");
    // The status of each OK replaces the previous one, so a later OK without the bit turns it off.
    EXPECT_EQ(f.session.ServerStatus & SERVER_STATUS_NO_BACKSLASH_ESCAPES, 0);
}

TEST(CharsetSetBy, FindsTheClientCharacterSetAStatementSets)
{
    const struct {
        const char* statement;
        const char* expected;
    } cases[] = {
        {"SET NAMES gbk", "gbk"},
        {"set names 'SJIS' COLLATE sjis_bin", "sjis"},
        {"SET NAMES `big5`", "big5"},
        {"/* x */ SET CHARACTER SET cp932", "cp932"},
        {"SET CHARSET utf8mb4", "utf8mb4"},
        {"SET character_set_client = gbk", "gbk"},
        {"SET SESSION character_set_client := 'gbk'", "gbk"},
        {"SET @@session.character_set_client=sjis, sql_mode=''", "sjis"},
        {"SET @@character_set_client=big5", "big5"},
        {"SET sql_mode='', NAMES gbk", "gbk"},
        {"SET NAMES DEFAULT", "default"},
        {"SET GLOBAL character_set_client = gbk", ""},
        {"SET @@global.character_set_client = gbk", ""},
        {"SET character_set_results = gbk", ""},
        {"SELECT 'SET NAMES gbk'", ""},
        {"SET", ""},
        {"SET ,", ""},
        {"SET NAMES", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharsetSetBy(c.statement), c.expected) << c.statement;
}

TEST(CharsetOfCollation, NamesTheSetsWhoseBytesMatterForEscaping)
{
    // Several collation ids map to one set name: 28 and 87 both give "gbk". Id 0 falls back to
    // "latin1".
    EXPECT_EQ(CharsetOfCollation(8), "latin1");
    EXPECT_EQ(CharsetOfCollation(28), "gbk");
    EXPECT_EQ(CharsetOfCollation(87), "gbk");
    EXPECT_EQ(CharsetOfCollation(13), "sjis");
    EXPECT_EQ(CharsetOfCollation(95), "cp932");
    EXPECT_EQ(CharsetOfCollation(1), "big5");
    EXPECT_EQ(CharsetOfCollation(248), "gb18030");
    EXPECT_EQ(CharsetOfCollation(33), "utf8");
    EXPECT_EQ(CharsetOfCollation(224), "utf8mb4");
    EXPECT_EQ(CharsetOfCollation(63), "binary");
    EXPECT_EQ(CharsetOfCollation(0), "latin1");
}

// --- A link the server closed while it sat idle ---------------------------------------------

namespace {

Bytes QueryPacket(std::string_view text)
{
    // A query command byte followed by its text, as the first packet of a command at sequence 0.
    return Packet(0, Concat({Hex("03"), Text(text)}));
}

}  // namespace

TEST(TMySqlSession, ALinkTheServerClosedWhileIdleIsMadeAnewAndTheCommandGoesOutOnceThere)
{
    // The first link carries only the login and the OK for SET NAMES; the insert has to find the
    // link closed.
    SessionFixture f(Concat({LoginScript(), Packet(1, OkBody)}));
    ConnectAsRoot(f.session, "secret", "shop");
    const Bytes login = f.vio->written;
    f.session.Query("SET NAMES latin1");
    Bytes oldLink;
    f.vio->mirror = &oldLink;
    // From here on the old transport reports the peer gone, and anything written to it lands in
    // oldLink.
    f.vio->peerClosed = true;
    // The new link: the login, the character set named again, the insert.
    f.vio->nextLinks = {Concat({LoginScript(), Packet(1, OkBody), Packet(1, Hex("00 01 00 02 00"))})};
    int asked = 0;
    // The owner's callback is asked exactly once before the link is remade.
    f.session.MayReopenLink = [&] {
        ++asked;
        return true;
    };
    f.session.Query("INSERT INTO t VALUES (1)");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(oldLink.empty()) << "nothing of the statement went out on the old link";
    auto* fresh = dynamic_cast<ScriptedVio*>(f.session.Net->Vio());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->connected);
    EXPECT_TRUE(fresh->AllRead());
    // The same login (user, password scramble, database), then the SET
    // statement, then the insert, once.
    EXPECT_EQ(fresh->written,
              Concat({login, QueryPacket("SET NAMES latin1"), QueryPacket("INSERT INTO t VALUES (1)")}));
    EXPECT_EQ(f.session.AffectedRows, 1);
    EXPECT_EQ(f.session.Charset, "latin1");
    EXPECT_TRUE(f.session.CharsetKnown);
    EXPECT_EQ(f.session.Database, "shop");
    EXPECT_EQ(f.session.Status, msReady);
    EXPECT_FALSE(f.session.Closed);
}

TEST(TMySqlSession, ALinkThatMayNotOrCannotBeMadeAnewTakesTheCommandAsBefore)
{
    const Bytes okAutocommit = Hex("00 00 00 02 00");
    const struct {
        const char* name;
        // The OK to the statement before sets the status the reopen decision sees: 03 00 adds an
        // open transaction to autocommit, and 00 00 has autocommit off.
        Bytes firstStatusOk;  // the reply to the statement before
        bool peerClosed = true;
        bool allowed = true;
        bool permission = true;  // whether MayReopenLink is set at all
        int prepared = 0;
        // Unless a case says otherwise, a working new link is ready, so only the named condition
        // can stop the reopen.
        std::vector<Bytes> nextLinks = {Concat({LoginScript(), Packet(1, OkBody)})};
        const char* before = "DO 1";
    } cases[] = {
        {"the server has not closed it", okAutocommit, false},
        {"no one said it may", okAutocommit, true, true, false},
        {"its owner says no", okAutocommit, true, false},
        {"a transaction is open", Hex("00 00 00 03 00")},
        {"autocommit is off", Hex("00 00 00 00 00")},
        {"a statement is prepared", okAutocommit, true, true, true, 1},
        {"the new login is refused",
         okAutocommit,
         true,
         true,
         true,
         0,
         {Concat({Packet(0, Greeting(MariaDbCapabilities)),
                  Packet(2, Concat({Hex("ff 10 04"), Text("Too many connections")}))})}},
        {"no server to be reached", okAutocommit, true, true, true, 0, {}},
        {"the character set came with more than itself",
         okAutocommit,
         true,
         true,
         true,
         0,
         {Concat({LoginScript(), Packet(1, OkBody)})},
         "SET NAMES latin1; DO 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first OK answers before and the second answers the insert, which must still go out
        // on the old link.
        ConnectedFixture f(Concat({Packet(1, c.firstStatusOk), Packet(1, OkBody)}));
        f.session.Query(c.before);
        f.vio->written.clear();
        f.vio->peerClosed = c.peerClosed;
        f.vio->nextLinks = c.nextLinks;
        if (c.permission)
            f.session.MayReopenLink = [allowed = c.allowed] { return allowed; };
        f.session.PreparedStatements = c.prepared;
        ScriptedVio* const old = f.vio;
        f.session.Query("INSERT INTO t VALUES (1)");
        // In every case the session keeps the old transport and writes the insert on it once, as
        // before.
        EXPECT_EQ(f.session.Net->Vio(), old);
        EXPECT_EQ(old->written, QueryPacket("INSERT INTO t VALUES (1)"));
    }
}

// Whatever stops the login stopped it before any command went out.
TEST(TMySqlSession, WhateverStopsTheLoginSentNothing)
{
    const Bytes script = LoginScript();
    int transfers;
    {
        SessionFixture whole(script);
        ConnectAsRoot(whole.session);
        transfers = whole.vio->transfers;
    }
    for (int step = 0; step < transfers; ++step) {
        SCOPED_TRACE("transfer " + std::to_string(step));
        SessionFixture f(script);
        // Any transfer of the login may fail; each one must raise 2013 with NotSent set, since no
        // command had gone out yet.
        f.vio->failAtTransfer = step;
        try {
            ConnectAsRoot(f.session);
            ADD_FAILURE() << "the login went through";
        } catch (const EMySqlException& e) {
            EXPECT_EQ(e.ErrorCode(), 2013);
            EXPECT_TRUE(e.NotSent());
        }
    }
}

TEST(TMySqlSession, NeitherQuitNorACommandWhileRowsArePendingMakesALinkAnew)
{
    {
        ConnectedFixture f({});
        Bytes sent;
        f.vio->mirror = &sent;
        f.vio->peerClosed = true;
        // Close would have a new link to use, but the quit still goes only to the old one.
        f.vio->nextLinks = {LoginScript()};
        f.session.MayReopenLink = [] { return true; };
        f.session.Close();
        EXPECT_EQ(sent, Packet(0, Hex("01")));
    }
    ConnectedFixture f(ResultSetScript());
    f.session.Query("SELECT id, name FROM t");
    f.vio->peerClosed = true;
    f.vio->nextLinks = {LoginScript()};
    f.session.MayReopenLink = [] { return true; };
    ScriptedVio* const old = f.vio;
    // The pending rows make the command fail with 2014 before any reopen is considered, so the
    // transport is unchanged.
    ExpectMySqlError(2014, [&] { f.session.Query("DO 1"); });
    EXPECT_EQ(f.session.Net->Vio(), old);
}
