// The driver classes against the private MariaDB server of the test run.
#include "data/mysql/MyClasses.h"
#include "data/mysql/MySqlApi.h"
#include "data/mysql/MySqlSession.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "tests/data/mysql/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

using namespace drivertest;

namespace {

// Results are compared as text, so a number such as COUNT(*) is checked against a string like "2".
AnsiString Str(const Variant& v)
{
    return VarToStr(v);
}

// Appends an input parameter of the given driver type. The type decides how the value is written
// into the SQL text, as ParametersAreWrittenAsLiterals traces for each type.
TParamDesc* AddParam(TMySQLCommand& command, uint16_t type, const Variant& value)
{
    TParamDesc* param = command.AddParam();
    param->SetDataType(type);
    param->SetParamType(pdInput);
    param->SetValue(value);
    return param;
}

// Inserts each value as a parameter of "INSERT INTO table VALUES (?, ?)"
// (ids from 1) and expects exactly those rows back: one per value, each
// value whole.
void ExpectEachStoredAlone(TMySQLConnection& connection, const AnsiString& table, std::span<const AnsiString> values)
{
    // Ids count from 1 in insertion order, so row i of the sorted result must hold values[i]. An
    // extra row, such as one with id 666 or 667 added by a literal that broke out of its quotes,
    // fails the size check.
    int id = 0;
    for (const AnsiString& value : values) {
        // A fresh command for each value makes the value the only string parameter of its own
        // INSERT.
        TMySQLCommand command;
        command.SetConnection(&connection);
        command.SetSQL("INSERT INTO " + table + " VALUES (?, ?)");
        AddParam(command, dcInt32, Variant(++id));
        AddParam(command, dcString, Variant(value));
        command.Execute(1);
    }
    const auto rows = Rows(connection, "SELECT id, v FROM " + table + " ORDER BY id");
    // ASSERT rather than EXPECT: the loop below indexes values by row, so a size mismatch must
    // stop the test first.
    ASSERT_EQ(rows.size(), values.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0].AsInteger(), static_cast<int>(i) + 1);
        EXPECT_EQ(Str(rows[i][1]), values[i]);
    }
}

// The server's general log, kept in mysql.general_log. It stays on: tests
// running in parallel may rely on it, and each reads only its own thread.
void EnableGeneralLog(TMySQLConnection& admin)
{
    // With log_output set to TABLE, the log rows land in mysql.general_log, where the tests query
    // them with SELECT.
    admin.ExecStatement("SET GLOBAL log_output = 'TABLE'");
    admin.ExecStatement("SET GLOBAL general_log = 'ON'");
}

}  // namespace

TEST(TMySQLConnection, ConnectsAndReportsTheServer)
{
    MG_REQUIRE_TEST_SERVER(s);
    auto connection = NewConnection(s);
    connection->Connect("");
    EXPECT_TRUE(connection->GetConnected());
    EXPECT_FALSE(connection->ServerVer().empty());
    // The major number of the server's version must be at least 5 for the test server.
    EXPECT_GE(connection->ServerPrimaryVer(), 5);
    EXPECT_TRUE(connection->CheckIsValid());
    EXPECT_EQ(Str(Value(*connection, "SELECT 1 + 1")), "2");
    connection->Disconnect();
    EXPECT_FALSE(connection->GetConnected());
    // After Disconnect the validity check reports false rather than throwing.
    EXPECT_FALSE(connection->CheckIsValid());
}

TEST(TMySQLConnection, ConnectOptionsReachTheLink)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    // Both options are set before Connect so that they apply when the link is opened.
    connection->SetProp(prCompress, Variant(true));
    connection->SetProp(prConnectionTimeout, Variant(7));
    connection->Connect("");
    // A compressed link carries a whole result.
    EXPECT_EQ(Str(Value(*connection, "SELECT REPEAT('ab', 5000)")).size(), 10000u);
    EXPECT_EQ(Str(Value(*connection, "SELECT DATABASE()")), db.Name());
    // Found rows: an UPDATE that changes nothing still counts the row it matched.
    connection->ExecStatement("CREATE TABLE t (id INT PRIMARY KEY, v INT)");
    connection->ExecStatement("INSERT INTO t VALUES (1, 5)");
    TMySQLCommand command;
    command.SetConnection(connection.get());
    command.SetSQL("UPDATE t SET v = 5 WHERE id = 1");
    command.Execute(1);
    Variant rows;
    command.GetProp(prRowsAffected, rows);
    EXPECT_EQ(rows.AsInteger(), 1);
    Variant timeout;
    // The timeout set before Connect reads back unchanged after the link is open.
    connection->GetProp(prConnectionTimeout, timeout);
    EXPECT_EQ(timeout.AsInteger(), 7);
}

TEST(TMySQLConnection, WrongPasswordRaisesTheServersError)
{
    MG_REQUIRE_TEST_SERVER(s);
    auto connection = NewConnection(s);
    connection->SetPassword("certainly wrong");
    try {
        connection->Connect("");
        FAIL() << "connected with a wrong password";
    } catch (const EMyError& e) {
        // The server's error number 1045 arrives together with its "Access denied" text inside
        // what().
        EXPECT_EQ(e.ErrorCode(), 1045);
        EXPECT_NE(AnsiString(e.what()).find("Access denied"), AnsiString::npos);
    }
    EXPECT_FALSE(connection->GetConnected());
    // A failed Connect leaves no session behind: GetConnected is false and MySQL() is null.
    EXPECT_EQ(connection->MySQL(), nullptr);
}

TEST(TMySQLConnection, SwitchesTheDatabaseOfAnOpenLink)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase first(s);
    ScratchDatabase second(s);
    auto connection = NewConnection(s, first.Name());
    connection->Connect("");
    EXPECT_EQ(Str(Value(*connection, "SELECT DATABASE()")), first.Name());
    // Setting prDatabase on an open link switches the current database at once, as the next
    // DATABASE() shows.
    connection->SetProp(prDatabase, Variant(AnsiString(second.Name())));
    EXPECT_EQ(Str(Value(*connection, "SELECT DATABASE()")), second.Name());
    // An empty name is only stored.
    connection->SetDatabase("");
    EXPECT_EQ(Str(Value(*connection, "SELECT DATABASE()")), second.Name());
    // A database the server does not know is refused; the name stays stored.
    try {
        connection->SetDatabase("mg_no_such_database_at_all");
        FAIL() << "selected a missing database";
    } catch (const EMyError& e) {
        // The refusal comes through as EMyError carrying the server's number.
        EXPECT_EQ(e.ErrorCode(), 1049);
    }
    EXPECT_EQ(connection->Database(), "mg_no_such_database_at_all");
}

TEST(TMySQLConnection, TransactionsCommitAndRollBack)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    // InnoDB is used so that the rollback really undoes the insert; a non-transactional engine
    // would keep row 1 and give a count of 1.
    connection->ExecStatement("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB");
    connection->StartTransaction();
    EXPECT_TRUE(connection->InTransaction());
    connection->ExecStatement("INSERT INTO t VALUES (1)");
    // After Rollback, InTransaction is false again and the count below must be 0.
    connection->Rollback();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Str(Value(*connection, "SELECT COUNT(*) FROM t")), "0");
    connection->StartTransaction();
    connection->ExecStatement("INSERT INTO t VALUES (2)");
    connection->Commit();
    EXPECT_EQ(Str(Value(*connection, "SELECT COUNT(*) FROM t")), "1");
}

TEST(TMySQLConnection, IsolationStatementIsSentOncePerLink)
{
    MG_REQUIRE_TEST_SERVER(s);
    auto admin = NewConnection(s);
    admin->Connect("");
    EnableGeneralLog(*admin);
    auto connection = NewConnection(s);
    connection->SetProp(prIsolationLevel, Variant(static_cast<int>(ilSerializable)));
    // Counts the isolation statements that the general log holds for the link's current server
    // thread. The thread id is read at each call, so after a reconnect only the new link's entries
    // are counted.
    auto countSets = [&] {
        const auto id = connection->MySQLAPI()->mysql_thread_id(connection->MySQL());
        return Str(Value(*admin, "SELECT COUNT(*) FROM mysql.general_log WHERE thread_id = " + IntToStr(id) +
                                     " AND argument LIKE 'SET TRANSACTION ISOLATION LEVEL SERIALIZABLE'"));
    };
    connection->Connect("");
    connection->StartTransaction();
    connection->Commit();
    connection->StartTransaction();
    connection->Rollback();
    // Two transactions on one link give a count of 1: the level is sent once and then remembered
    // for that link.
    EXPECT_EQ(countSets(), "1");
    // A new link sends it again; read committed sends nothing.
    connection->Disconnect();
    connection->Connect("");
    connection->StartTransaction();
    connection->Commit();
    // The reconnected link has a new thread id, so a count of 1 shows the statement was sent again
    // on it.
    EXPECT_EQ(countSets(), "1");
    connection->Disconnect();
    connection->SetProp(prIsolationLevel, Variant(static_cast<int>(ilReadCommitted)));
    connection->Connect("");
    connection->StartTransaction();
    connection->Commit();
    // Read committed is expected to send no statement at all, which gives 0 for this third link.
    EXPECT_EQ(countSets(), "0");
}

TEST(TMySQLConnection, LastInsertIdComesFromTheLink)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    connection->ExecStatement("CREATE TABLE t (id BIGINT AUTO_INCREMENT PRIMARY KEY, v INT)");
    // 5000000000 is above the 32-bit range, so the id read through prLastInsertId must travel as a
    // 64-bit value.
    connection->ExecStatement("ALTER TABLE t AUTO_INCREMENT = 5000000000");
    connection->ExecStatement("INSERT INTO t (v) VALUES (1)");
    Variant id;
    connection->GetProp(prLastInsertId, id);
    EXPECT_EQ(id.AsInt64(), 5000000000LL);
}

TEST(TMySQLConnection, LostLinkIsReportedAsErrorAndReconnects)
{
    MG_REQUIRE_TEST_SERVER(s);
    auto connection = NewConnection(s);
    connection->Connect("");
    // The server thread id of this link, which a second link then kills with KILL.
    const auto id = connection->MySQLAPI()->mysql_thread_id(connection->MySQL());
    auto killer = NewConnection(s);
    killer->Connect("");
    killer->ExecStatement("KILL " + IntToStr(id));
    try {
        connection->ExecStatement("SELECT 1");
        FAIL() << "a killed link answered";
    } catch (const EMyError& e) {
        // Either of two client error numbers is accepted for the dead link; the message is printed
        // when neither matches.
        EXPECT_TRUE(e.ErrorCode() == 2013 || e.ErrorCode() == 2006) << e.ErrorCode() << " " << e.what();
    }
    // Disconnect followed by Connect opens a fresh link that answers again.
    connection->Disconnect();
    connection->Connect("");
    EXPECT_EQ(Str(Value(*connection, "SELECT 7")), "7");
}

TEST(TMySQLCommand, ParametersAreWrittenAsLiterals)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    connection->ExecStatement(
        "CREATE TABLE t (id INT, s VARCHAR(100), w VARCHAR(100), d DATE, dt DATETIME, tm TIME, f DOUBLE, "
        "b BLOB, c DECIMAL(12,4), flag TINYINT(1))");
    // Holds each character the escaping must handle: a single quote, a backslash, double quotes,
    // CR and LF, a question mark that must not be taken for a placeholder, and a 0x1A byte, which
    // the log check below expects as \Z.
    const AnsiString tricky = "O'Neil \\ \"quoted\"\r\nline ? two\x1A";
    // The thread id picks this link's rows out of the shared general log.
    const auto threadId = connection->MySQLAPI()->mysql_thread_id(connection->MySQL());
    EnableGeneralLog(db.Admin());

    TMySQLCommand command;
    command.SetConnection(connection.get());
    // Ten parameters fill the ten real placeholders; the ? inside the SQL comment must not be
    // counted as one.
    command.SetSQL("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) /* a ? in a comment */");
    AddParam(command, dcInt32, Variant(42));
    AddParam(command, dcString, Variant(tricky));
    // The wide string is expected back as its ANSI form from WideToAnsi, quote included.
    AddParam(command, dcWideString, Variant(WideString(u"caf\u00e9 'x'")));
    AddParam(command, dcDate, Variant::FromDate(EncodeDate(2011, 3, 4)));
    AddParam(command, dcDateTime, Variant::FromDate(EncodeDateTime(1999, 12, 31, 23, 59, 58, 0)));
    // A time of -0.25 days is minus six hours: it is written as '-6:0:0' and read back as -0.25.
    AddParam(command, dcTime, Variant::FromDate(-0.25));
    AddParam(command, dcFloat, Variant(0.1 + 0.2));
    // A four-byte blob with a NUL first, so its length must come from the AnsiString size and not
    // from a terminator.
    AddParam(command, dcBlob, Variant(AnsiString("\0\x01\xFF'", 4)));
    // The raw value carries four decimals, so -12345678 is stored in DECIMAL(12,4) and read back
    // as -1234.5678.
    AddParam(command, dcCurrency, Variant(Currency::FromRaw(-12345678)));
    AddParam(command, dcBoolean, Variant(true));
    command.Execute(1);

    const auto rows = Rows(*connection, "SELECT id, s, w, d, dt, tm, f, b, c, flag FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].AsInteger(), 42);
    EXPECT_EQ(Str(rows[0][1]), tricky);
    EXPECT_EQ(Str(rows[0][2]), WideToAnsi(u"caf\u00e9 'x'"));
    EXPECT_EQ(rows[0][3].AsDate(), EncodeDate(2011, 3, 4));
    EXPECT_EQ(rows[0][4].AsDate(), EncodeDateTime(1999, 12, 31, 23, 59, 58, 0));
    EXPECT_DOUBLE_EQ(rows[0][5].AsDate(), -0.25);
    // Exact equality: the double must be written with enough digits for 0.1 + 0.2 to round-trip to
    // the same value.
    EXPECT_EQ(rows[0][6].AsDouble(), 0.1 + 0.2);
    EXPECT_EQ(Str(rows[0][7]), AnsiString("\0\x01\xFF'", 4));
    EXPECT_EQ(Str(rows[0][8]), "-1234.5678");
    EXPECT_EQ(rows[0][9].AsBoolean(), true);

    // The server saw one query with the values written in, and no prepare.
    const auto log = Rows(db.Admin(), "SELECT command_type, CONVERT(argument USING latin1) FROM mysql.general_log "
                                      "WHERE thread_id = " +
                                          IntToStr(threadId));
    bool sawInsert = false;
    for (const auto& entry : log) {
        // Neither a Prepare nor an Execute entry may appear, so the parameters were substituted on
        // the client into one query text.
        EXPECT_NE(Str(entry[0]), "Prepare");
        EXPECT_NE(Str(entry[0]), "Execute");
        // rfind from position 0 is a starts-with test for the INSERT entry.
        if (Str(entry[1]).rfind("INSERT INTO t", 0) == 0) {
            sawInsert = true;
            // Each single quote, backslash and double quote gets a backslash, CR and LF become \r
            // and \n, and the 0x1A byte becomes \Z, while the ? stays as written.
            EXPECT_NE(Str(entry[1]).find("(42, 'O\\'Neil \\\\ \\\"quoted\\\"\\r\\nline ? two\\Z', "), AnsiString::npos)
                << Str(entry[1]);
            // The date, the datetime and the negative time appear as quoted literals in this form.
            EXPECT_NE(Str(entry[1]).find("'2011-03-04', '1999-12-31 23:59:58', '-6:0:0'"), AnsiString::npos)
                << Str(entry[1]);
        }
    }
    EXPECT_TRUE(sawInsert);
}

TEST(TMySQLCommand, ParametersStayOneValueOnMultibyteLinks)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    // A lead byte of each set, then a quote that would end the literal if
    // the lead byte took the escaping backslash for its second byte.
    const struct {
        const char* charset;
        const char* lead;
    } sets[] = {{"gbk", "\xbf"}, {"sjis", "\x81"}, {"cp932", "\x81"}, {"big5", "\xa4"}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.charset);
        // A new link for each set, so that the SET NAMES of one set does not carry into the next.
        auto connection = NewConnection(s, db.Name());
        connection->Connect("");
        const AnsiString table = AnsiString("t_") + set.charset;
        connection->ExecStatement("CREATE TABLE " + table + " (id INT, v VARBINARY(100))");
        // SET NAMES is sent as a plain statement, and the next line checks that LiteralRules still
        // picked up the new set.
        connection->ExecStatement(AnsiString("SET NAMES ") + set.charset);
        EXPECT_EQ(connection->LiteralRules().Charset, set.charset);
        // The first two values put a lead byte before a quote and before an already escaped quote.
        // The third is ASCII only. The last is a lone lead byte at the end of the value, with no
        // second byte to pair with.
        const AnsiString values[] = {
            AnsiString(set.lead) + "'), (666, 0x41) -- ",
            AnsiString(set.lead) + "\\'), (666, 0x41) -- ",
            "plain 'text' \\ \"here\"",
            AnsiString(set.lead),
        };
        ExpectEachStoredAlone(*connection, table, values);
    }
}

TEST(TMySQLCommand, ALinkWhoseServerDefaultIsMultibyteIsAskedItsCharacterSet)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    connection->ExecStatement("CREATE TABLE t (id INT, v VARBINARY(100))");
    // What a server default of gbk gives a link that names no character
    // set: the greeting still names the server's own set.
    connection->ExecStatement("SET SESSION character_set_client = gbk, character_set_connection = gbk");
    // Reaches into the link's session so that its Charset is again the set named by the greeting
    // while the server really uses gbk. CharsetKnown false is expected to make the command ask the
    // server before escaping.
    auto& session = *static_cast<TMySqlSession*>(connection->MySQL());
    session.Charset = CharsetOfCollation(session.ServerCharset);
    session.CharsetKnown = false;
    const AnsiString value = "\xbf'), (666, 0x41) -- ";
    TMySQLCommand command;
    command.SetConnection(connection.get());
    command.SetSQL("INSERT INTO t VALUES (1, ?)");
    AddParam(command, dcString, Variant(value));
    command.Execute(1);
    // Executing the command must have refreshed Charset to the set the link really uses.
    EXPECT_EQ(session.Charset, "gbk");
    const auto rows = Rows(*connection, "SELECT id, v FROM t");
    ASSERT_EQ(rows.size(), 1u);
    // One row holding the whole value shows that the quote stayed inside the literal.
    EXPECT_EQ(Str(rows[0][1]), value);
}

TEST(TMySQLCommand, ParametersStayOneValueWithoutBackslashEscapes)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    for (const char* charset : {"latin1", "gbk"}) {
        SCOPED_TRACE(charset);
        auto connection = NewConnection(s, db.Name());
        connection->Connect("");
        const AnsiString table = AnsiString("n_") + charset;
        connection->ExecStatement("CREATE TABLE " + table + " (id INT, v VARBINARY(100))");
        connection->ExecStatement(AnsiString("SET NAMES ") + charset);
        // With NO_BACKSLASH_ESCAPES the server takes a backslash as an ordinary character, so a
        // quote can only be escaped by doubling. LiteralRules must see the mode change from a
        // plain statement.
        connection->ExecStatement("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'");
        EXPECT_TRUE(connection->LiteralRules().NoBackslashEscapes);
        // These cover a quote alone, a backslash before a quote, other control characters with
        // backslashes, and a gbk lead byte before a quote on both sets.
        const AnsiString values[] = {
            "'), (667, 0x41) -- ",
            "\\'), (667, 0x41) -- ",
            "back\\slash \"dq\" line\r\nend\x1A",
            "\xbf'), (667, 0x41) -- ",
        };
        ExpectEachStoredAlone(*connection, table, values);
        // Back to the default mode: backslashes escape again.
        connection->ExecStatement("SET SESSION sql_mode = DEFAULT");
        // LiteralRules follows the mode back, so the same link escapes with backslashes again.
        EXPECT_FALSE(connection->LiteralRules().NoBackslashEscapes);
    }
}

TEST(TMySQLCommand, ServerErrorsCarryTheirNumberAndRaiseAfterExecute)
{
    MG_REQUIRE_TEST_SERVER(s);
    auto connection = NewConnection(s);
    connection->Connect("");
    TMySQLCommand command;
    command.SetConnection(connection.get());
    command.SetSQL("SELEC nonsense");
    std::vector<bool> calls;
    // AfterExecute receives whether Execute succeeded; the vector records every call.
    command.AfterExecute = [&](bool ok) { calls.push_back(ok); };
    try {
        command.Execute(1);
        FAIL();
    } catch (const EMyError& e) {
        EXPECT_EQ(e.ErrorCode(), 1064);
    }
    // Exactly one call, with false, was made by the failing Execute before the exception arrived
    // here.
    EXPECT_EQ(calls, std::vector<bool>{false});
    // An error handler that clears `fail` turns it into a silent abort.
    connection->OnError = [](const Exception&, bool& fail, bool&) { fail = false; };
    // With fail cleared, the same syntax error surfaces as EAbort instead of EMyError.
    EXPECT_THROW(command.Execute(1), EAbort);
}

TEST(TMySQLRecordset, EveryColumnTypeIsMappedAndReadBack)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    connection->ExecStatement(
        "CREATE TABLE t (ti TINYINT, tu TINYINT UNSIGNED, tb TINYINT(1), si SMALLINT, su SMALLINT UNSIGNED, "
        "mi MEDIUMINT, i INT, iu INT UNSIGNED, bi BIGINT, fl FLOAT, db DOUBLE, de DECIMAL(10,3), "
        "da DATE, dt DATETIME, ts TIMESTAMP NULL, ts6 TIMESTAMP(6) NULL, tm TIME, y YEAR, bt BIT(1), "
        "ch CHAR(10), vc VARCHAR(20), vl VARCHAR(40), tx TEXT, bl BLOB, en ENUM('a','b'), st SET('x','y'))");
    connection->ExecStatement(
        "INSERT INTO t VALUES (-128, 255, 1, -32768, 65535, -8388608, -2147483648, 4294967295, "
        "-9223372036854775808, 1.5, 2.25, -1234567.125, '2011-03-04', '2000-02-29 13:14:15', "
        "'2011-03-04 05:06:07', '2011-03-04 05:06:07.123456', '100:00:00', 2024, b'1', 'fixed', 'short', "
        "'a somewhat longer string value', 'long text', x'00FF10', 'b', 'x,y')");
    connection->ExecStatement("INSERT INTO t (ti) VALUES (NULL)");

    TMySQLRecordset recordSet;
    recordSet.SetConnection(connection.get());
    recordSet.SetSQL("SELECT * FROM t");
    recordSet.FlatBuffers = false;
    recordSet.SetFetchAll(true);
    recordSet.Open();
    // Default mapping: TINYINT UNSIGNED and YEAR are dcUInt16, TINYINT(1) and BIT(1) are boolean,
    // and FLOAT, DOUBLE and DECIMAL are all dcFloat. VARCHAR(20) is dcString while VARCHAR(40) is
    // dcExtString, and TEXT is dcMemo.
    const struct {
        const char* name;
        uint16_t type;
    } expected[] = {
        {"ti", dcInt8},      {"tu", dcUInt16},    {"tb", dcBoolean}, {"si", dcInt16},    {"su", dcUInt16},
        {"mi", dcInt32},     {"i", dcInt32},      {"iu", dcUInt32},  {"bi", dcInt64},    {"fl", dcFloat},
        {"db", dcFloat},     {"de", dcFloat},     {"da", dcDate},    {"dt", dcDateTime}, {"ts", dcDateTime},
        {"ts6", dcDateTime}, {"tm", dcTime},      {"y", dcUInt16},   {"bt", dcBoolean},  {"ch", dcString},
        {"vc", dcString},    {"vl", dcExtString}, {"tx", dcMemo},    {"bl", dcBlob},     {"en", dcString},
        {"st", dcString},
    };
    // All 26 columns of the table must be described, each named after its column and with table t.
    ASSERT_EQ(recordSet.Fields().Count(), static_cast<int>(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const TFieldDesc& field = *recordSet.Fields().GetItems(static_cast<int>(i));
        EXPECT_EQ(field.Name, expected[i].name);
        EXPECT_EQ(field.DataType, expected[i].type);
        EXPECT_EQ(field.TableName, "t");
    }
    // Item 19 is ch, the CHAR(10) column, which is marked Fixed.
    EXPECT_TRUE(recordSet.Fields().GetItems(19)->Fixed);

    // The record buffer comes from the recordset and is handed back with FreeRecBuf at the end.
    void* record = recordSet.AllocRecBuf();
    recordSet.SetToBegin();
    recordSet.GetNextRecord(record);
    ASSERT_FALSE(recordSet.GetEOF());
    // Field numbers here are 1-based while Fields().GetItems is 0-based, so v(20) is ch, which is
    // item 19.
    auto v = [&](int fieldNo) { return recordSet.GetFieldAsVariant(fieldNo, record); };
    EXPECT_EQ(v(1).AsInteger(), -128);
    EXPECT_EQ(v(2).AsInteger(), 255);
    EXPECT_EQ(v(3).AsBoolean(), true);
    EXPECT_EQ(v(4).AsInteger(), -32768);
    EXPECT_EQ(v(5).AsInteger(), 65535);
    EXPECT_EQ(v(6).AsInteger(), -8388608);
    EXPECT_EQ(v(7).AsInteger(), INT32_MIN);
    EXPECT_EQ(v(8).AsInt64(), 4294967295LL);
    EXPECT_EQ(v(9).AsInt64(), INT64_MIN);
    EXPECT_EQ(v(10).AsDouble(), 1.5);
    EXPECT_EQ(v(11).AsDouble(), 2.25);
    EXPECT_EQ(v(12).AsDouble(), -1234567.125);
    EXPECT_EQ(v(13).AsDate(), EncodeDate(2011, 3, 4));
    EXPECT_EQ(v(14).AsDate(), EncodeDateTime(2000, 2, 29, 13, 14, 15, 0));
    EXPECT_EQ(v(15).AsDate(), EncodeDateTime(2011, 3, 4, 5, 6, 7, 0));
    // ts6 compares equal to 05:06:07 with zero milliseconds, so its .123456 fraction is expected
    // not to show in the date value.
    EXPECT_EQ(v(16).AsDate(), EncodeDateTime(2011, 3, 4, 5, 6, 7, 0));
    // '100:00:00' is 100 hours, which is 4 days and 4 hours: 4 + 4/24 as a day count.
    EXPECT_DOUBLE_EQ(v(17).AsDouble(), 4 + 4.0 / 24);
    EXPECT_EQ(v(18).AsInteger(), 2024);
    EXPECT_EQ(v(19).AsBoolean(), true);
    EXPECT_EQ(Str(v(20)), "fixed");
    EXPECT_EQ(Str(v(21)), "short");
    EXPECT_EQ(Str(v(22)), "a somewhat longer string value");
    EXPECT_EQ(Str(v(23)), "long text");
    // The BLOB is read through GetBlob and must hold all three bytes of x'00FF10', NUL included.
    EXPECT_EQ(recordSet.GetBlob(24, record)->GetAsString(), AnsiString("\0\xFF\x10", 3));
    EXPECT_EQ(Str(v(25)), "b");
    EXPECT_EQ(Str(v(26)), "x,y");

    recordSet.GetNextRecord(record);
    ASSERT_FALSE(recordSet.GetEOF());
    // The second row set only ti, to NULL, so every column, ti included, must read as null.
    for (int i = 1; i <= recordSet.Fields().Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(recordSet.GetNull(i, record));
    }
    recordSet.FreeRecBuf(record);
}

TEST(TMySQLRecordset, ZeroDatesAreNullOrTheFirstDay)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    // An empty sql_mode lets the server accept the zero date and datetime inserted next.
    connection->ExecStatement("SET SESSION sql_mode = ''");
    connection->ExecStatement("CREATE TABLE t (d DATE, dt DATETIME)");
    connection->ExecStatement("INSERT INTO t VALUES ('0000-00-00', '0000-00-00 00:00:00')");
    const auto rows = Rows(*connection, "SELECT d, dt FROM t");
    ASSERT_EQ(rows.size(), 1u);
    // Rows reads both zero values as NULL by default.
    EXPECT_TRUE(VarIsNull(rows[0][0]));
    EXPECT_TRUE(VarIsNull(rows[0][1]));

    TMySQLRecordset recordSet;
    recordSet.SetConnection(connection.get());
    recordSet.SetSQL("SELECT d, dt FROM t");
    // With prNullForZeroDate false, both columns read as the first day instead, the date value
    // -693593.0.
    recordSet.SetProp(prNullForZeroDate, Variant(false));
    recordSet.SetFetchAll(true);
    recordSet.Open();
    void* record = recordSet.AllocRecBuf();
    recordSet.SetToBegin();
    recordSet.GetNextRecord(record);
    EXPECT_EQ(recordSet.GetFieldAsVariant(1, record).AsDate(), -693593.0);
    EXPECT_EQ(recordSet.GetFieldAsVariant(2, record).AsDate(), -693593.0);
    recordSet.FreeRecBuf(record);
}

TEST(TMySQLRecordset, OptionsChangeTheMapping)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    connection->ExecStatement("CREATE TABLE t (tb TINYINT(1), vc VARCHAR(300), de DECIMAL(8,2))");
    connection->ExecStatement("INSERT INTO t VALUES (7, 'x', 123.45)");
    TMySQLRecordset recordSet;
    recordSet.SetConnection(connection.get());
    recordSet.SetSQL("SELECT * FROM t");
    // EnableBoolean off makes TINYINT(1) a dcInt8, and LongStrings off makes VARCHAR(300) a
    // dcMemo.
    recordSet.EnableBoolean = false;
    recordSet.LongStrings = false;
    recordSet.SetFetchAll(true);
    // prNumericType is a connection property, set before Open; with ntBCD, DECIMAL(8,2) maps to
    // dcCurrency.
    connection->SetProp(prNumericType, Variant(static_cast<int>(ntBCD)));
    recordSet.Open();
    EXPECT_EQ(recordSet.Fields().GetItems(0)->DataType, dcInt8);
    EXPECT_EQ(recordSet.Fields().GetItems(1)->DataType, dcMemo);
    EXPECT_EQ(recordSet.Fields().GetItems(2)->DataType, dcCurrency);
    void* record = recordSet.AllocRecBuf();
    recordSet.SetToBegin();
    recordSet.GetNextRecord(record);
    EXPECT_EQ(recordSet.GetFieldAsVariant(1, record).AsInteger(), 7);
    EXPECT_EQ(Str(recordSet.GetFieldAsVariant(2, record)), "x");
    // Currency keeps four decimals, so 123.45 is the raw value 1234500.
    EXPECT_EQ(recordSet.GetFieldAsVariant(3, record).AsCurrency(), Currency::FromRaw(1234500));
    recordSet.FreeRecBuf(record);
    recordSet.Close();

    connection->SetProp(prNumericType, Variant(static_cast<int>(ntFmtBCD)));
    // prFieldsAsString maps tb and de to dcString, whatever numeric type the connection names.
    recordSet.SetProp(prFieldsAsString, Variant(true));
    recordSet.Open();
    EXPECT_EQ(recordSet.Fields().GetItems(0)->DataType, dcString);
    EXPECT_EQ(recordSet.Fields().GetItems(2)->DataType, dcString);
    recordSet.Close();
    recordSet.SetProp(prFieldsAsString, Variant(false));
    recordSet.Open();
    // With prFieldsAsString off again, ntFmtBCD maps the decimal to dcFmtBCD, which reads back as
    // the text 123.45.
    EXPECT_EQ(recordSet.Fields().GetItems(2)->DataType, dcFmtBCD);
    record = recordSet.AllocRecBuf();
    recordSet.SetToBegin();
    recordSet.GetNextRecord(record);
    EXPECT_EQ(Str(recordSet.GetFieldAsVariant(3, record)), "123.45");
    recordSet.FreeRecBuf(record);
}

TEST(TMySQLRecordset, StreamingKeepsTheMainLinkFree)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    connection->ExecStatement("CREATE TABLE t (id INT)");
    connection->ExecStatement("INSERT INTO t VALUES (1),(2),(3),(4),(5)");
    TMySQLRecordset recordSet;
    recordSet.SetConnection(connection.get());
    recordSet.SetSQL("SELECT id FROM t ORDER BY id");
    // With FetchRows at 2, Open reads only the first two of the five rows.
    recordSet.FetchRows = 2;
    recordSet.Open();
    EXPECT_EQ(recordSet.GetRecordCount(), 2);
    // The main link answers while rows are still waiting on the second one.
    EXPECT_EQ(Str(Value(*connection, "SELECT COUNT(*) FROM t")), "5");
    // The streaming result holds a link other than the main one, which Connection() returns until
    // all rows are read.
    EXPECT_NE(recordSet.Connection(), connection.get());
    // Moving to the end reads every row, which gives the link back.
    recordSet.SetToEnd();
    EXPECT_EQ(recordSet.GetRecordCount(), 5);
    EXPECT_EQ(recordSet.Connection(), connection.get());
}

TEST(TMySQLRecordset, AliasedTablesCarryTheirRealName)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    connection->ExecStatement("CREATE TABLE orders (x INT, PRIMARY KEY (x))");
    connection->ExecStatement("CREATE TABLE items (y INT)");
    TMySQLRecordset recordSet;
    recordSet.SetConnection(connection.get());
    recordSet.SetSQL("SELECT a.x, i.y FROM orders AS a, items i");
    recordSet.SetFetchAll(true);
    recordSet.Open();
    ASSERT_EQ(recordSet.Fields().Count(), 2);
    EXPECT_EQ(recordSet.Fields().GetItems(0)->TableName, "orders");
    // ActualName joins the real table name, not the alias a, to the column.
    EXPECT_EQ(recordSet.Fields().GetItems(0)->ActualName, "orders.x");
    EXPECT_TRUE(recordSet.Fields().GetItems(0)->IsKey);
    // x is the primary key of orders, so both IsKey and the MySQL field's IsPrimaryKey are set.
    EXPECT_TRUE(static_cast<TMySQLFieldDesc*>(recordSet.Fields().GetItems(0))->IsPrimaryKey);
    EXPECT_EQ(recordSet.Fields().GetItems(1)->TableName, "items");
    ASSERT_EQ(recordSet.SQLObjects().size(), 2u);
    bool isAlias = false;
    // The alias a and the real name orders both resolve to object 0; isAlias is set only for the
    // alias.
    EXPECT_EQ(recordSet.GetSQLObjectIndex("a", isAlias), 0);
    EXPECT_TRUE(isAlias);
    EXPECT_EQ(recordSet.GetSQLObjectIndex("orders", isAlias), 0);
    EXPECT_FALSE(isAlias);
}

TEST(TMySQLRecordset, StatementWithoutRowsIsNoCursor)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    TMySQLRecordset recordSet;
    recordSet.SetConnection(connection.get());
    recordSet.SetSQL("CREATE TABLE t (id INT)");
    recordSet.SetFetchAll(true);
    // A statement that returns no rows makes Open throw EDatabaseError, yet the CREATE has run, as
    // the count from t afterwards shows.
    EXPECT_THROW(recordSet.Open(), EDatabaseError);
    EXPECT_EQ(Str(Value(*connection, "SELECT COUNT(*) FROM t")), "0");
}

TEST(TMySQLConnection, CreateProcCallDescribesRoutinesOfItsDatabase)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    ScratchDatabase other(s);
    auto connection = NewConnection(s, db.Name());
    connection->Connect("");
    connection->ExecStatement(
        "CREATE PROCEDURE p(IN a INT, OUT b VARCHAR(20) CHARSET latin1) BEGIN SET b = CONCAT('v', a); END");
    connection->ExecStatement("CREATE FUNCTION f(x INT) RETURNS TINYINT(1) DETERMINISTIC RETURN x > 0");
    other.Admin().ExecStatement("CREATE PROCEDURE " + other.Name() + ".q(IN z INT) BEGIN END");

    TParamDescs params;
    // A procedure gives a CALL with one :name placeholder for each argument, in declared order. IN
    // and OUT map to pdInput and pdOutput, and VARCHAR(20) gives size 20.
    EXPECT_EQ(connection->CreateProcCall(true, params, "p"), "CALL p(:a, :b)");
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.GetItems(0)->GetName(), "a");
    EXPECT_EQ(params.GetItems(0)->GetParamType(), pdInput);
    EXPECT_EQ(params.GetItems(0)->GetDataType(), dcInt32);
    EXPECT_EQ(params.GetItems(1)->GetName(), "b");
    EXPECT_EQ(params.GetItems(1)->GetParamType(), pdOutput);
    EXPECT_EQ(params.GetItems(1)->GetDataType(), dcString);
    EXPECT_EQ(params.GetItems(1)->GetSize(), 20);

    // A function gives a SELECT. Its result is item 0, typed as boolean from RETURNS TINYINT(1),
    // and x follows, which makes two items.
    EXPECT_EQ(connection->CreateProcCall(true, params, "f"), "SELECT f(:x)");
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.GetItems(0)->GetParamType(), pdResult);
    EXPECT_EQ(params.GetItems(0)->GetDataType(), dcBoolean);

    // A routine of another database is not described; a name with a quote
    // cannot break out of the catalogue query.
    EXPECT_EQ(connection->CreateProcCall(true, params, "q"), "CALL q()");
    // q is found nowhere in this link's database, so the call has no arguments and params is left
    // empty.
    EXPECT_EQ(params.Count(), 0);
    // The whole name is wrapped in backquotes in the generated call, its quotes kept as written.
    EXPECT_EQ(connection->CreateProcCall(true, params, "x' OR '1'='1"), "CALL `x' OR '1'='1`()");
}
