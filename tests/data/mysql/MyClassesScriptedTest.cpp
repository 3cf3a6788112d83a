// The record set over a scripted server: column layouts and value texts
// that a current server no longer sends (the old TIMESTAMP widths) and
// malformed ones.
#include "data/mysql/MyClasses.h"

#include "data/mysql/MyAccess.h"
#include "data/mysql/MyCall.h"
#include "data/mysql/MySqlApiDirect.h"
#include "data/mysql/MySqlNet.h"
#include "data/mysql/MySqlSession.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "tests/data/mysql/ScriptedApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace {

struct TColumn {
    std::string name;
    std::uint8_t type;
    std::uint32_t length;
    std::uint16_t flags = 0;
};

// Greeting and login OK, then one result of the columns and rows given (a
// null value is written as std::nullopt).
// Greeting and login OK.
Bytes LoginScript()
{
    Bytes greeting = Concat({Hex("0a"), Text("5.5.5-10.11.19-MariaDB"), Hex("00 2a 00 00 00"), Text("01234567"),
                             Hex("00 fe f7 08 02 00 ff 81 15 00 00 00 00 00 00 07 00 00 00"), Text("89abcdefghij"),
                             Hex("00"), Text("mysql_native_password"), Hex("00")});
    return Concat({Packet(0, greeting), Packet(2, Hex("00 00 00 02 00"))});
}

Bytes ResultScript(const std::vector<TColumn>& columns,
                   const std::vector<std::vector<std::optional<std::string>>>& rows)
{
    Bytes script = LoginScript();
    std::uint8_t seq = 1;
    script = Concat({script, Packet(seq++, {static_cast<std::uint8_t>(columns.size())})});
    for (const TColumn& c : columns) {
        const Bytes field = Concat({Lcs("t"),
                                    Lcs(c.name),
                                    {3, static_cast<std::uint8_t>(c.length), static_cast<std::uint8_t>(c.length >> 8),
                                     static_cast<std::uint8_t>(c.length >> 16), 1, c.type, 3,
                                     static_cast<std::uint8_t>(c.flags), static_cast<std::uint8_t>(c.flags >> 8), 0}});
        script = Concat({script, Packet(seq++, field)});
    }
    script = Concat({script, Packet(seq++, Hex("fe"))});
    for (const auto& row : rows) {
        Bytes body;
        for (const auto& value : row)
            body = Concat({body, value ? Lcs(*value) : Hex("fb")});
        script = Concat({script, Packet(seq++, body)});
    }
    return Concat({script, Packet(seq, Hex("fe"))});
}

// Opens the scripted result and answers the first row's values.
std::vector<Variant> FirstRow(const Bytes& script, bool nullForZeroDate = true)
{
    static ScriptedApi api;
    api.Script = script;
    TMySQLConnection connection;
    connection.SetProp(prMySQLAPI, Variant::FromObject(&api));
    connection.SetServer("h");
    connection.Connect("");
    TMySQLRecordset recordSet;
    recordSet.SetConnection(&connection);
    recordSet.SetSQL("SELECT * FROM t");
    recordSet.SetFetchAll(true);
    recordSet.NullForZeroDate = nullForZeroDate;
    recordSet.Open();
    void* record = recordSet.AllocRecBuf();
    recordSet.SetToBegin();
    recordSet.GetNextRecord(record);
    std::vector<Variant> values;
    for (int i = 1; i <= recordSet.Fields().Count(); ++i)
        values.push_back(recordSet.GetFieldAsVariant(i, record));
    recordSet.FreeRecBuf(record);
    return values;
}

}  // namespace

TEST(TMySQLRecordset, OldTimestampWidthsReadByTheirLayout)
{
    const struct {
        std::uint32_t length;
        const char* text;
        TDateTime expected;
    } cases[] = {
        {14, "20110304050607", EncodeDateTime(2011, 3, 4, 5, 6, 7, 0)},
        {12, "110304050607", EncodeDateTime(2011, 3, 4, 5, 6, 7, 0)},
        {10, "1103040506", EncodeDateTime(2011, 3, 4, 5, 6, 0, 0)},
        {8, "20110304", EncodeDate(2011, 3, 4)},
        {6, "110304", EncodeDate(2011, 3, 4)},
        {6, "750304", EncodeDate(1975, 3, 4)},
        {4, "6912", EncodeDate(2069, 12, 1)},
        {2, "70", EncodeDate(1970, 1, 1)},
        {19, "2011-03-04 05:06:07", EncodeDateTime(2011, 3, 4, 5, 6, 7, 0)},
        // Fractional seconds: the first 19 characters hold the value.
        {26, "2011-03-04 05:06:07.123456", EncodeDateTime(2011, 3, 4, 5, 6, 7, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " " + c.text);
        const auto row = FirstRow(ResultScript({{"ts", FIELD_TYPE_TIMESTAMP, c.length}}, {{c.text}}));
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0].AsDate(), c.expected);
    }
}

TEST(TMySQLRecordset, AnUnknownTimestampWidthIsRefused)
{
    try {
        (void)FirstRow(ResultScript({{"ts", FIELD_TYPE_TIMESTAMP, 16}}, {{"2011030405060700"}}));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Invalid FIELD_TYPE_TIMESTAMP Field.Length (16)");
    }
}

TEST(TMySQLRecordset, MalformedValuesAreRefused)
{
    try {
        (void)FirstRow(ResultScript({{"tm", FIELD_TYPE_TIME, 10}}, {{"12345:00:00"}}));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Wrong time format. Field tm, value 12345:00:00");
    }
    EXPECT_THROW((void)FirstRow(ResultScript({{"f", FIELD_TYPE_DOUBLE, 22}}, {{"1.5x"}})), EConvertError);
    try {
        (void)FirstRow(ResultScript({{"g", FIELD_TYPE_GEOMETRY, 10}}, {{"x"}}));
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find("Unknown MySQL datatype (255)"), std::string::npos) << e.what();
    }
}

TEST(TMySQLRecordset, BitValuesOfAnyWidthAndBadDates)
{
    const auto row = FirstRow(ResultScript({{"b1", 16, 1, UNSIGNED_FLAG},
                                            {"b20", 16, 20, UNSIGNED_FLAG},
                                            {"b0", 16, 20, UNSIGNED_FLAG},
                                            {"d", FIELD_TYPE_DATE, 10},
                                            {"n", FIELD_TYPE_LONG, 11}},
                                           {{std::string("\x01", 1), std::string("\x00\x10\x00", 3),
                                             std::string("\x00\x00\x00", 3), "2011-02-30", std::nullopt}}),
                              false);
    EXPECT_TRUE(row[0].AsBoolean());
    EXPECT_TRUE(row[1].AsBoolean());
    EXPECT_FALSE(row[2].AsBoolean());
    // A date that does not exist reads as the first day of year 1.
    EXPECT_EQ(row[3].AsDate(), -693593.0);
    EXPECT_TRUE(VarIsNull(row[4]));
}

namespace {

// A connection component whose links are those of a scripted API.
class ScriptedMyConnection : public TMyConnection {
public:
    explicit ScriptedMyConnection(ScriptedApi& api) : TMyConnection(nullptr), api_(api)
    {
        SetServer("h");
        SetLoginPrompt(false);
    }

protected:
    void DoConnect() override
    {
        CreateIConnection();
        IMyConnection()->SetProp(prMySQLAPI, Variant::FromObject(&api_));
        TCustomDAConnection::DoConnect();
    }

private:
    ScriptedApi& api_;
};

bool Contains(const Bytes& bytes, std::string_view text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

}  // namespace

// A link that died unseen (the look before a statement saw nothing: here
// the scripted server just stops answering): a read that found it lost runs
// once more on the link the engine's error handling made anew; a write is
// reported lost and is not sent again.
TEST(TMyQuery, AReadOnALinkLostUnseenRunsOnceMoreAndAWriteIsNotSentAgain)
{
    ScriptedApi api;
    api.Links = {LoginScript(), ResultScript({{"one", FIELD_TYPE_LONG, 1}}, {{"1"}}), LoginScript()};
    ScriptedMyConnection connection(api);
    connection.Connect();
    TMyQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText("SELECT 1 AS one");
    query.Open();
    EXPECT_EQ(query.FieldByName("one")->AsInteger(), 1);
    query.Close();
    ASSERT_EQ(api.Sent.size(), 2u);
    EXPECT_TRUE(Contains(api.Sent[0], "SELECT 1 AS one"));
    EXPECT_TRUE(Contains(api.Sent[1], "SELECT 1 AS one"));

    TMyQuery insert(nullptr);
    insert.SetConnection(&connection);
    insert.SQL()->SetText("INSERT INTO t VALUES (1)");
    try {
        insert.Execute();
        ADD_FAILURE() << "a lost link answered";
    } catch (const EMyError& e) {
        EXPECT_EQ(e.ErrorCode(), 2013);
    }
    ASSERT_EQ(api.Sent.size(), 3u);
    EXPECT_TRUE(Contains(api.Sent[1], "INSERT INTO t VALUES (1)"));
    EXPECT_FALSE(Contains(api.Sent[2], "INSERT"));
    EXPECT_TRUE(connection.Connected());
}

// A write stopped by its link says whether it can have run: lost after it
// went out, it may have; sent on a link found ended, with no new link to be
// had, it cannot. The number and text stay the client's.
TEST(TMyQuery, AWriteStoppedByItsLinkSaysWhetherItCanHaveRun)
{
    for (const bool endedBefore : {false, true}) {
        SCOPED_TRACE(endedBefore ? "found ended before it went out" : "lost after it went out");
        ScriptedApi api;
        // A link made anew finds no server: its login reads nothing.
        api.Links = {LoginScript()};
        ScriptedMyConnection connection(api);
        connection.Connect();
        auto* session = static_cast<TMySqlSession*>(connection.IMyConnection()->MySQL());
        dynamic_cast<ScriptedVio&>(*session->Net->Vio()).peerClosed = endedBefore;
        TMyQuery insert(nullptr);
        insert.SetConnection(&connection);
        insert.SQL()->SetText("INSERT INTO t VALUES (1)");
        try {
            insert.Execute();
            ADD_FAILURE() << "a lost link answered";
        } catch (const EMyError& e) {
            EXPECT_EQ(e.ErrorCode(), 2013);
            EXPECT_EQ(e.Message(), "Lost connection to MySQL server during query");
            EXPECT_EQ(e.NotSent(), endedBefore);
        }
    }
}
