// The SQL command component: finding parameters in the text, macros in the
// final text, parameter values handed to the driver command, and running a
// statement through a connection of the test driver.
#include "data/engine/DBAccess.h"

#include "tests/data/engine/TestDAConnection.h"

#include "data/engine/MemData.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Binds a command to a connection of the test server; the destructor body unbinds it before any
// member is destroyed.
struct SqlFixture {
    TTestServer server;
    TTestDAConnection connection{server};
    TCustomDASQL sql{nullptr};

    SqlFixture() { sql.SetConnection(&connection); }
    ~SqlFixture() { sql.SetConnection(nullptr); }
};

// Collects parameter names in list order, which follows their order in the text.
std::vector<std::string> ParamNames(const TCustomDASQL& sql)
{
    std::vector<std::string> names;
    for (int i = 0; i < sql.ParamCount(); ++i)
        names.push_back(sql.Params()->Items(i)->Name());
    return names;
}

}  // namespace

// Each case gives the text, the text the driver gets, and the parameters found. A colon starts a
// parameter only outside quotes and comments and only when a name follows at once, so ::, a lone
// colon and a quoted name after the colon stay as written. Names may be digits, may start with @,
// or may be keywords. Each occurrence becomes its own parameter, so :v and :V give two.
TEST(TCustomDASQL, FindsParametersOutsideLiteralsAndComments)
{
    struct Case {
        const char* name;
        const char* text;
        const char* finalSQL;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {"literal", "SELECT * FROM t WHERE a = :a AND b = ':b'", "SELECT * FROM t WHERE a = ? AND b = ':b'", {"a"}},
        {"same name twice", "update t set x = :v where y = :V", "update t set x = ? where y = ?", {"v", "V"}},
        {"double colon and blank", "select a::int, b : c", "select a::int, b : c", {}},
        {"number and at sign", "call p(:1, :@p)", "call p(?, ?)", {"1", "@p"}},
        {"string after colon", "select :\"my param\"", "select :\"my param\"", {}},
        {"comment", "select /* :x */ :y", "select /* :x */ ?", {"y"}},
        {"keyword name", "select :select", "select ?", {"select"}},
        {"trailing colon", "select 1 :", "select 1 :", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomDASQL sql(nullptr);
        sql.SQL()->SetText(c.text);
        EXPECT_EQ(sql.FinalSQL(), c.finalSQL);
        EXPECT_EQ(ParamNames(sql), c.params);
    }
}

// After new text, a parameter whose name survives keeps its value: b becomes B and still holds x,
// so names match regardless of case. The new c is null and a is gone.
TEST(TCustomDASQL, ChangingTheTextKeepsValuesOfSurvivingParameters)
{
    TCustomDASQL sql(nullptr);
    sql.SQL()->SetText("select * from t where a = :a and b = :b");
    sql.ParamByName("a")->SetAsInteger(7);
    sql.ParamByName("b")->SetAsString("x");
    sql.SQL()->SetText("select * from t where b = :B and c = :c");
    EXPECT_EQ(ParamNames(sql), (std::vector<std::string>{"B", "c"}));
    EXPECT_EQ(sql.ParamByName("b")->AsString(), "x");
    EXPECT_TRUE(sql.ParamByName("c")->IsNull());
    EXPECT_EQ(sql.FindParam("a"), nullptr);
}

// With ParamCheck off, the new text is not searched: the list keeps a from the earlier text, :b
// reaches the driver as written, and only the trailing blanks are trimmed.
TEST(TCustomDASQL, WithoutParamCheckTheTextGoesUnchanged)
{
    TCustomDASQL sql(nullptr);
    sql.SQL()->SetText("select :a");
    sql.SetParamCheck(false);
    sql.SQL()->SetText("select :b, 1   ");
    EXPECT_EQ(sql.FinalSQL(), "select :b, 1");
    EXPECT_EQ(ParamNames(sql), (std::vector<std::string>{"a"}));
}

// A macro with no value expands to nothing, leaving the space before it. Once set, its text is
// searched for parameters too, so :id becomes ?.
TEST(TCustomDASQL, MacrosAreExpandedBeforeParametersAreFound)
{
    TCustomDASQL sql(nullptr);
    sql.SQL()->SetText("select * from trades &where");
    EXPECT_EQ(sql.FinalSQL(), "select * from trades ");
    sql.MacroByName("where")->SetValue("where id = :id");
    EXPECT_EQ(sql.FinalSQL(), "select * from trades where id = ?");
    EXPECT_EQ(ParamNames(sql), (std::vector<std::string>{"id"}));
}

// Execute connects the connection first. The date 45000.75 reaches the driver as a value that
// reads 45000 as an integer, and the BLOB parameter hands the driver the same object it holds.
TEST(TCustomDASQL, ExecutesWithParameterValuesOnTheDriver)
{
    SqlFixture f;
    TTestResult done;
    done.rowsAffected = 3;
    f.server.Add("update t set x = ? where d = ? and b = ?", done);
    f.sql.SQL()->SetText("update t set x = :x where d = :d and b = :b");
    f.sql.ParamByName("x")->SetAsString("text");
    f.sql.ParamByName("d")->SetAsDate(45000.75);
    f.sql.ParamByName("b")->SetAsBlob("bytes");
    f.sql.Execute();
    EXPECT_TRUE(f.connection.Connected());
    EXPECT_EQ(f.sql.RowsAffected(), 3);
    TCRCommand* command = f.sql.ICommand();
    ASSERT_EQ(command->GetParamCount(), 3);
    EXPECT_EQ(command->GetParam(0)->GetName(), "x");
    EXPECT_EQ(command->GetParam(0)->GetValue().AsString(), "text");
    EXPECT_EQ(command->GetParam(1)->GetValue().AsInteger(), 45000);
    EXPECT_EQ(command->GetParam(2)->GetObject(), f.sql.ParamByName("b")->ParamObject());
    EXPECT_EQ(f.server.log.back(), "update t set x = ? where d = ? and b = ?");

    // Fewer parameters drop the surplus descriptions.
    f.sql.SQL()->SetText("update t set x = :x where d = :d and b = :b and 1 = 0");
    // The command fetched before still serves, and its parameter descriptions follow the shorter
    // list.
    f.sql.SQL()->SetText("delete from t where x = :x");
    EXPECT_EQ(command->GetParamCount(), 1);
}

// Without a connection, Execute raises EDatabaseError with the message shown. The server knows no
// drop statement, so the second run fails in the driver and reaches the caller as EDatabaseError.
TEST(TCustomDASQL, ErrorsWithoutConnectionAndFromTheServer)
{
    {
        SCOPED_TRACE("no connection");
        TCustomDASQL sql(nullptr);
        sql.SQL()->SetText("delete from t");
        try {
            sql.Execute();
            FAIL() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Connection is not defined.");
        }
    }
    {
        SCOPED_TRACE("server error");
        SqlFixture f;
        f.sql.SQL()->SetText("drop table nothing");
        EXPECT_THROW(f.sql.Execute(), EDatabaseError);
    }
}

// The connection counts the one command bound to it. Disconnect leaves the command no longer
// prepared, and deleting the connection clears the command's link to it.
TEST(TCustomDASQL, DisconnectUnpreparesAndFreeingTheConnectionDetaches)
{
    TTestServer server;
    auto* connection = new TTestDAConnection(server);
    TCustomDASQL sql(nullptr);
    sql.SetConnection(connection);
    sql.SQL()->SetText("select 1");
    sql.Prepare();
    EXPECT_TRUE(sql.Prepared());
    connection->Disconnect();
    EXPECT_FALSE(sql.Prepared());
    EXPECT_EQ(connection->SQLCount(), 1);
    delete connection;
    EXPECT_EQ(sql.Connection(), nullptr);
}

// The handler's flags are passed in and out: with kLostLink and fail set, a prepared command keeps
// reconnect false.
TEST(TCustomDASQL, APreparedCommandStopsTheReconnectAfterAFatalError)
{
    SqlFixture f;
    f.sql.SQL()->SetText("select 1");
    f.sql.Prepare();
    bool fail = true;
    bool reconnect = false;
    f.connection.RaiseServerError(kLostLink, fail, reconnect);
    EXPECT_FALSE(reconnect);
    // The handler ends there: the connection stays as the driver left it.
    EXPECT_TRUE(f.connection.Connected());
}

// SetParamValues splits the names at semicolons and assigns the array items in that order.
// SetParams copies values by name from another list, so b becomes 9 and a keeps 1.
TEST(TCustomDASQL, ParamValuesReadAndWriteSeveralParameters)
{
    TCustomDASQL sql(nullptr);
    sql.SQL()->SetText("update t set a = :a, b = :b");
    sql.SetParamValues("a;b", VarArrayOf({Variant(1), Variant(AnsiString("x"))}));
    EXPECT_EQ(sql.ParamValues("a"), Variant(1));
    EXPECT_EQ(sql.ParamByName("b")->AsString(), "x");
    TDAParams other;
    other.CreateParam(ftInteger, "b", ptInput)->SetAsInteger(9);
    sql.SetParams(other);
    EXPECT_EQ(sql.ParamByName("b")->AsInteger(), 9);
    EXPECT_EQ(sql.ParamByName("a")->AsInteger(), 1);
}

TEST(TCustomDASQL, WaitExecutingEndsAtOnceWhenNothingRuns)
{
    SqlFixture f;
    // With nothing executing, WaitExecuting returns true at once.
    EXPECT_TRUE(f.sql.WaitExecuting(1));
}

// With driverParsesParams set, the text is not rewritten, and the parameter list, with names,
// types and directions, comes from the driver. A changed text still keeps the value of b.
TEST(TCustomDASQL, ADriverThatFindsParametersItselfDescribesThem)
{
    TTestServer server;
    TTestDAConnection connection(server);
    connection.driverParsesParams = true;
    TCustomDASQL sql(nullptr);
    sql.SetConnection(&connection);
    sql.SQL()->SetText("update t set a = :a where b = :b");
    // The driver gets the text as it is and names the parameters.
    EXPECT_EQ(sql.ICommand()->GetSQL(), "update t set a = :a where b = :b");
    EXPECT_EQ(ParamNames(sql), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sql.ParamByName("a")->DataType(), ftInteger);
    EXPECT_EQ(sql.ParamByName("b")->ParamType(), ptInput);
    sql.ParamByName("b")->SetAsInteger(5);
    sql.SQL()->SetText("update t set c = :c where b = :b");
    EXPECT_EQ(ParamNames(sql), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(sql.ParamByName("b")->AsInteger(), 5);
    sql.SetConnection(nullptr);
}
