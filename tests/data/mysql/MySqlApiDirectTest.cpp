/*
 * Exercises TMySQLAPIDirect, the API that speaks the client protocol itself over a session object,
 * against a ScriptedVio transport that replays fixed server bytes and records what is written.
 * ApiFixture builds the common path: a greeting and a login reply are scripted ahead of each
 * test's own replies, the transport is handed to the session's Net, and mysql_real_connect logs
 * in. Tests then drive query, use_result, fetch_row and free_result, or break the link through the
 * transport's flags. They read the outcome back through mysql_errno, mysql_error and
 * _mysql_error_not_sent.
 */
#include "data/mysql/MySqlApiDirect.h"

#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlResultSet.h"
#include "data/mysql/MySqlSession.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "tests/data/mysql/ScriptedVio.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Serves both as the login reply and as the reply to commands that return no rows.
const Bytes OkBody = Hex("00 00 00 02 00");

Bytes Greeting()
{
    return Concat({Hex("0a"), Text("5.5.5-10.11.19-MariaDB"), Hex("00 07 00 00 00"), Text("01234567"),
                   Hex("00 fe f7 08 02 00 ff 81 15 00 00 00 00 00 00 07 00 00 00"), Text("89abcdefghij"), Hex("00")});
}

// The column length is written as three little-endian bytes taken by shifting, so 65536 goes out
// as 0x00, 0x00, 0x01.
Bytes Column(std::string_view name, std::uint8_t type, std::uint32_t length)
{
    return Concat({Lcs("t"),
                   Lcs(name),
                   {3, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                    static_cast<std::uint8_t>(length >> 16), 1, type, 3, 2, 0, 1}});
}

// Scripts the replies to one SELECT of two columns, built by Column, with sequence numbers 1 to 7.
// The rows are "1","hello" and "2" with a null note.
Bytes RowsScript()
{
    return Concat({Packet(1, Hex("02")), Packet(2, Column("id", 3, 11)), Packet(3, Column("note", 252, 65536)),
                   Packet(4, Hex("fe")), Packet(5, Concat({Lcs("1"), Lcs("hello")})),
                   Packet(6, Concat({Lcs("2"), Hex("fb")})), Packet(7, Hex("fe"))});
}

// A connected direct-API handle over a scripted transport.
struct ApiFixture {
    // Members are built in declaration order, so the clock is installed before the API and handle
    // exist. It stays installed until after the destructor has closed the handle.
    ManualClock clock;
    ScopedClock useClock{clock};
    TMySQLAPIDirect api;
    // mysql_init runs as a member initialiser before the constructor body. The handle is the
    // session object itself, which Session() relies on.
    PMYSQL handle = api.mysql_init(nullptr);
    ScriptedVio* vio;

    explicit ApiFixture(const Bytes& replies)
    {
        // The greeting carries sequence 0 and the login reply sequence 2, and the test's own
        // replies follow them.
        auto owned = std::make_unique<ScriptedVio>(Concat({Packet(0, Greeting()), Packet(2, OkBody), replies}));
        vio = owned.get();
        int memory = MYSQL_PROTOCOL_MEMORY;
        api.mysql_options(handle, MYSQL_OPT_PROTOCOL, memory);
        // Ownership of the transport passes to the session. vio stays a borrowed pointer that is
        // valid while the session lives.
        Session().Net->SetVio(std::move(owned));
        EXPECT_EQ(api.mysql_real_connect(handle, "h", "u", "", "", 0, nullptr, 0), handle);
    }
    // Because the destructor closes the handle, a test that closes it itself must put a fresh
    // handle in its place.
    ~ApiFixture() { api.mysql_close(handle); }
    TMySqlSession& Session() { return *static_cast<TMySqlSession*>(handle); }
    int Query(const std::string& sql)
    {
        return api.mysql_real_query(handle, sql.c_str(), static_cast<std::uint32_t>(sql.size()));
    }
};

}  // namespace

TEST(TMySQLAPIDirect, RowsAreReadThroughTheRowBinds)
{
    ApiFixture f(RowsScript());
    ASSERT_EQ(f.Query("SELECT id, note FROM t"), 0);
    // field_count is known right after the query, before any result is opened.
    EXPECT_EQ(f.api.mysql_field_count(f.handle), 2u);
    PMYSQL_RES result = f.api.mysql_use_result(f.handle);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(f.api.mysql_num_fields(result), 2u);
    TMYSQL_FIELD field;
    f.api._mysql_fetch_field_direct(result, 1, field);
    EXPECT_EQ(field.Name, "note");
    EXPECT_EQ(field.Table, "t");
    EXPECT_EQ(field.FieldType, 252);
    // The column was sent with length 65536 and is reported capped at 65535.
    EXPECT_EQ(field.Length, 65535u);
    EXPECT_EQ(field.Flags, 2u);
    EXPECT_EQ(field.Decimals, 1u);

    PMYSQL_ROW row = f.api.mysql_fetch_row(result);
    ASSERT_NE(row, nullptr);
    std::vector<std::uint32_t> lengths;
    f.api._mysql_fetch_lengths(result, lengths);
    EXPECT_EQ(lengths, (std::vector<std::uint32_t>{1, 5}));
    EXPECT_FALSE(f.api._mysql_fetch_value_is_null(row, 1));
    EXPECT_EQ(std::string(f.api._mysql_fetch_value_ptr(result, row, 1), 5), "hello");
    EXPECT_EQ(f.api._mysql_fetch_value_str(row, 1), "hello");
    int offset = -1;
    const auto bytes = f.api._mysql_fetch_value_arr(row, 1, offset);
    // offset points at the value's first byte inside the returned array.
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(bytes[static_cast<std::size_t>(offset)], 'h');
    TBytes buffer(10, '.');
    // Copies five bytes to position 1 and leaves the other dots alone; no zero byte is written.
    f.api._mysql_fetch_value_to_buff(row, 1, 5, buffer, 1);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), ".hello....");
    // _to_str writes the value and then a zero byte: "1" and 0 land over ".h", and index 2 keeps
    // the "e" from the previous copy.
    f.api._mysql_fetch_value_to_str(row, 0, 1, buffer, 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), std::string("1\0e", 3));
    // Five bytes at offset 5 plus the zero byte would end past the ten-byte buffer, so the call
    // throws.
    EXPECT_THROW(f.api._mysql_fetch_value_to_str(row, 1, 5, buffer, 5), ArgumentException);

    row = f.api.mysql_fetch_row(result);
    ASSERT_NE(row, nullptr);
    // The null value reads as a null pointer, as an empty string, and as a lone zero byte for
    // _to_str with length 0.
    EXPECT_TRUE(f.api._mysql_fetch_value_is_null(row, 1));
    EXPECT_EQ(f.api._mysql_fetch_value_ptr(result, row, 1), nullptr);
    EXPECT_EQ(f.api._mysql_fetch_value_str(row, 1), "");
    f.api._mysql_fetch_value_to_str(row, 1, 0, buffer, 0);
    EXPECT_EQ(buffer[0], '\0');
    // At the final end marker fetch_row returns null with no error set.
    EXPECT_EQ(f.api.mysql_fetch_row(result), nullptr);
    EXPECT_EQ(f.api.mysql_errno(f.handle), 0u);
    f.api.mysql_free_result(result);
    // Freeing clears the session's current result, which lets the next command run.
    EXPECT_EQ(f.Session().CurrentResult, nullptr);
}

TEST(TMySQLAPIDirect, UseResultAfterAnOkPacketGivesNone)
{
    ApiFixture f(Packet(1, OkBody));
    ASSERT_EQ(f.Query("DO 1"), 0);
    // An OK reply has no result set, so use_result returns null while errno stays 0. A null result
    // alone is no error.
    EXPECT_EQ(f.api.mysql_use_result(f.handle), nullptr);
    EXPECT_EQ(f.api.mysql_errno(f.handle), 0u);
}

TEST(TMySQLAPIDirect, ASecondUseResultIsOutOfSyncAndFreeingDrains)
{
    // The trailing OK answers the DO 1 that runs after the result is freed.
    ApiFixture f(Concat({RowsScript(), Packet(1, OkBody)}));
    ASSERT_EQ(f.Query("SELECT id, note FROM t"), 0);
    PMYSQL_RES result = f.api.mysql_use_result(f.handle);
    // The first result is still open with rows unread, so a second use_result fails with 2014 and
    // returns null.
    EXPECT_EQ(f.api.mysql_use_result(f.handle), nullptr);
    EXPECT_EQ(f.api.mysql_errno(f.handle), 2014u);
    EXPECT_EQ(f.api.mysql_error(f.handle), "Commands out of sync;  You can't run this command now");
    // Queries are refused with the same 2014 while the result is open.
    EXPECT_EQ(f.Query("DO 1"), 2014);
    f.api.mysql_free_result(result);
    // Freeing read the remaining rows off the link, so this query reaches the trailing OK. AllRead
    // confirms no scripted byte was left.
    EXPECT_EQ(f.Query("DO 1"), 0);
    EXPECT_EQ(f.api.mysql_errno(f.handle), 0u);
    EXPECT_TRUE(f.vio->AllRead());
}

TEST(TMySQLAPIDirect, ServerErrorsBecomeTheSessionsError)
{
    ApiFixture f(Concat({Packet(1, Concat({Hex("ff 7a 04"), Text("Table 'd.x' doesn't exist")})), Packet(1, OkBody)}));
    // The server's error number is both the return value and the session's errno, and its text
    // becomes mysql_error.
    EXPECT_EQ(f.Query("SELECT * FROM x"), 1146);
    EXPECT_EQ(f.api.mysql_errno(f.handle), 1146u);
    EXPECT_EQ(f.api.mysql_error(f.handle), "Table 'd.x' doesn't exist");
    // A successful command clears both the number and the text.
    EXPECT_EQ(f.Query("DO 1"), 0);
    EXPECT_EQ(f.api.mysql_errno(f.handle), 0u);
    EXPECT_EQ(f.api.mysql_error(f.handle), "");
}

TEST(TMySQLAPIDirect, ALostConnectionWhileFetchingEndsTheRowsWith2013)
{
    const Bytes script = RowsScript();
    // Cutting the end off the script leaves the transport dry after the first row.
    ApiFixture f(Bytes(script.begin(), script.end() - 12));
    ASSERT_EQ(f.Query("SELECT id, note FROM t"), 0);
    PMYSQL_RES result = f.api.mysql_use_result(f.handle);
    EXPECT_NE(f.api.mysql_fetch_row(result), nullptr);
    EXPECT_EQ(f.api.mysql_fetch_row(result), nullptr);
    // The rows end with null just as at a normal end, so only errno tells the two apart.
    EXPECT_EQ(f.api.mysql_errno(f.handle), 2013u);
    f.api.mysql_free_result(result);
}

// A query stopped by its link keeps the client's number and text, and says
// whether nothing of it reached a server that could run it.
TEST(TMySQLAPIDirect, AQueryStoppedByItsLinkSaysWhetherItCanHaveRun)
{
    // Each case breaks the link at a different point, and notSent is what _mysql_error_not_sent
    // must report afterwards.
    const struct {
        const char* name;
        std::function<void(ApiFixture&)> fail;
        bool notSent;
    } cases[] = {
        {"the query went out and the link died before its reply", [](ApiFixture&) {}, false},
        {"the link was found ended and no new one could be made",
         [](ApiFixture& f) {
             f.vio->peerClosed = true;
             // Reopening is allowed here, but no new link can be made, so the query never leaves.
             f.Session().MayReopenLink = [] { return true; };
         },
         true},
        {"the link was found ended and may not be made anew", [](ApiFixture& f) { f.vio->peerClosed = true; }, true},
        {"the query could not be written", [](ApiFixture& f) { f.vio->failAtTransfer = f.vio->transfers; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fixture with no replies after login, so nothing ever answers the
        // query.
        ApiFixture f({});
        c.fail(f);
        // All cases give the same client number and text, and only the not-sent flag differs.
        EXPECT_EQ(f.Query("INSERT INTO t VALUES (1)"), 2013);
        EXPECT_EQ(f.api.mysql_errno(f.handle), 2013u);
        EXPECT_EQ(f.api.mysql_error(f.handle), "Lost connection to MySQL server during query");
        EXPECT_EQ(f.api._mysql_error_not_sent(f.handle), c.notSent);
    }
}

// A login that fails sent no command; the next error says its own.
TEST(TMySQLAPIDirect, ALoginStoppedByItsLinkSentNothing)
{
    ManualClock clock;
    ScopedClock useClock{clock};
    TMySQLAPIDirect api;
    PMYSQL handle = api.mysql_init(nullptr);
    int memory = MYSQL_PROTOCOL_MEMORY;
    api.mysql_options(handle, MYSQL_OPT_PROTOCOL, memory);
    // Only the greeting is scripted, so the login reply never comes and connect returns null with
    // 2013.
    auto owned = std::make_unique<ScriptedVio>(Packet(0, Greeting()));
    static_cast<TMySqlSession*>(handle)->Net->SetVio(std::move(owned));
    EXPECT_EQ(api.mysql_real_connect(handle, "h", "u", "", "", 0, nullptr, 0), nullptr);
    EXPECT_EQ(api.mysql_errno(handle), 2013u);
    EXPECT_TRUE(api._mysql_error_not_sent(handle));
    api.mysql_close(handle);

    ApiFixture f(Packet(1, Concat({Hex("ff 7a 04"), Text("Table 'd.x' doesn't exist")})));
    f.vio->peerClosed = true;
    // The scripted server error still arrives with its own number, and the flag reads true after
    // it.
    EXPECT_EQ(f.Query("INSERT INTO x VALUES (1)"), 1146);
    EXPECT_TRUE(f.api._mysql_error_not_sent(f.handle));
    f.vio->peerClosed = false;
    // With no reply left, this query goes out and then fails. The flag now reads false, following
    // the latest error rather than the earlier one.
    EXPECT_EQ(f.Query("DO 1"), 2013);
    EXPECT_FALSE(f.api._mysql_error_not_sent(f.handle));
}

// A query looks at its link once before it goes out.
TEST(TMySQLAPIDirect, AQueryLooksAtItsLinkOnce)
{
    ApiFixture f(Packet(1, OkBody));
    f.Session().MayReopenLink = [] { return true; };
    // peeks counts how often the transport was looked at, and the query must add exactly one.
    const int before = f.vio->peeks;
    EXPECT_EQ(f.Query("DO 1"), 0);
    EXPECT_EQ(f.vio->peeks - before, 1);
}

TEST(TMySQLAPIDirect, OptionsMapOntoTheSession)
{
    TMySQLAPIDirect api;
    PMYSQL handle = api.mysql_init(nullptr);
    TMySqlSession& session = *static_cast<TMySqlSession*>(handle);
    int value = 12;
    api.mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, value);
    EXPECT_EQ(session.ConnectTimeoutSeconds, 12);
    api.mysql_options(handle, MYSQL_OPT_NAMED_PIPE, value);
    // NAMED_PIPE switches the protocol to pipe even though the value passed is 12.
    EXPECT_EQ(session.Protocol, MYSQL_PROTOCOL_PIPE);
    value = 0x101;
    api.mysql_options(handle, MYSQL_OPT_PROTOCOL, value);
    EXPECT_EQ(session.Protocol, MYSQL_PROTOCOL_TCP);
    value = 33;
    api.mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, value);
    EXPECT_EQ(session.CommandTimeout, 33);
    value = 44;
    // COMPRESS is accepted with a return of 0 and leaves CommandTimeout at 33.
    EXPECT_EQ(api.mysql_options(handle, MYSQL_OPT_COMPRESS, value), 0);
    EXPECT_EQ(session.CommandTimeout, 33);
    // CheckMySQLLib fills in fixed direct values for the structure layout and the version text.
    api.CheckMySQLLib();
    EXPECT_EQ(api.ClientStructVer, cvDirect);
    EXPECT_EQ(api.ClientVersion, "4.1.3 Direct");
    api.SetTimeout(handle, 0);
    // A zero timeout becomes 31536000 seconds, which is 365 days.
    EXPECT_EQ(session.CommandTimeout, 31536000);
    api.mysql_close(handle);
}

TEST(TMySQLAPIDirect, WhatTheDirectProtocolCannotDo)
{
    TMySQLAPIDirect api;
    PMYSQL handle = api.mysql_init(nullptr);
    // mysql_character_set_name fails with NotSupportedException, while the calls below fail an
    // assertion instead.
    EXPECT_THROW(api.mysql_character_set_name(handle), NotSupportedException);
    EXPECT_THROW(api.mysql_prepare(handle, "SELECT 1", 8), EAssertionFailed);
    EXPECT_THROW(api.mysql_commit(handle), EAssertionFailed);
    EXPECT_THROW(api.mysql_fetch_lengths(nullptr), EAssertionFailed);
    EXPECT_THROW(api.mysql_server_init(0, nullptr, nullptr), EAssertionFailed);
    try {
        (void)api.mysql_errno(nullptr);
        FAIL() << "accepted a null handle";
    } catch (const EAssertionFailed& e) {
        // The assertion names the unit it came from.
        EXPECT_EQ(e.Unit(), "MySqlApiDirect");
    }
    api.mysql_close(handle);
}

TEST(TMySQLAPIDirect, ClosingDetachesAnOpenResult)
{
    auto f = std::make_unique<ApiFixture>(RowsScript());
    ASSERT_EQ(f->Query("SELECT id, note FROM t"), 0);
    PMYSQL_RES result = f->api.mysql_use_result(f->handle);
    TMySQLAPIDirect& api = f->api;
    api.mysql_close(f->handle);
    f->handle = api.mysql_init(nullptr);  // the fixture closes something valid
    // After its handle is closed, the result yields no rows, and freeing it is still allowed.
    EXPECT_EQ(api.mysql_fetch_row(result), nullptr);
    api.mysql_free_result(result);
}

TEST(TMySQLAPIDirect, KillAndPing)
{
    ApiFixture f(Packet(1, OkBody));
    EXPECT_EQ(f.api.mysql_thread_id(f.handle), 7u);
    // Kill uses up the one scripted OK, leaving nothing for the ping below.
    EXPECT_EQ(f.api.mysql_kill(f.handle, 9), 0);
    // The last bytes written must be exactly the kill packet, with sequence 0.
    EXPECT_EQ(Bytes(f.vio->written.end() - 9, f.vio->written.end()), Packet(0, Hex("0c 09 00 00 00")));
    // The script has no answer left: the ping fails as a lost link, and
    // says so through the error calls.
    EXPECT_EQ(f.api.mysql_ping(f.handle), 2013);
    EXPECT_EQ(f.api.mysql_errno(f.handle), 2013u);
    EXPECT_EQ(f.api.mysql_error(f.handle), "Lost connection to MySQL server during query");
}

TEST(MySqlApiDirect, TheProcessWideInstanceIsCounted)
{
    // Other tests of this process may hold the instance already.
    TMySQLAPIDirect* const before = MyAPIDirect;
    InitMySqlApiDirect();
    TMySQLAPIDirect* api = MyAPIDirect;
    ASSERT_NE(api, nullptr);
    InitMySqlApiDirect();
    EXPECT_EQ(MyAPIDirect, api);
    // Two inits need two shutdowns, so after the first shutdown the instance is still the same
    // one.
    ShutdownMySqlApiDirect();
    EXPECT_EQ(MyAPIDirect, api);
    ShutdownMySqlApiDirect();
    EXPECT_EQ(MyAPIDirect, before);
}
