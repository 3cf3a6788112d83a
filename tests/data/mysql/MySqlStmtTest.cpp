/*
 * Exercises TMySqlStmt's prepare, bind, execute, fetch and close against scripted replies, plus
 * TMySqlResultSet row storage and seeking. StmtFixture puts a ScriptedVio on the session and sets
 * server capabilities directly, so tests begin at the prepare reply with no login. A statement
 * must be prepared before its parameters or result are bound. Execute sends the bound parameter
 * types and values, and Fetch then decodes binary rows into the result binds until it returns 100
 * and the session returns to msReady.
 */
#include "data/mysql/MySqlStmt.h"

#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlResultSet.h"
#include "data/mysql/MySqlSession.h"
#include "platform/rtl/Clock.h"
#include "tests/data/mysql/ScriptedVio.h"

#include <gtest/gtest.h>

namespace {

Bytes Column(std::string_view name, std::uint8_t type)
{
    // After the names: 3 then a display length of 11, 1 then the type, 3 then three zero bytes.
    return Concat({Lcs("t"), Lcs(name), Hex("03 0b 00 00 01"), {type}, Hex("03 00 00 00")});
}

// A session already past its login, over a script.
struct StmtFixture {
    ManualClock clock;
    ScopedClock useClock{clock};
    TMySqlSession session;
    ScriptedVio* vio;

    explicit StmtFixture(Bytes incoming)
    {
        auto owned = std::make_unique<ScriptedVio>(std::move(incoming));
        vio = owned.get();
        session.Net->SetVio(std::move(owned));
        // Set by hand because no greeting is read in these tests.
        session.ServerCapabilities = CLIENT_LONG_FLAG | CLIENT_TRANSACTIONS;
    }
};

const std::string Query = "SELECT id, name FROM t WHERE id > ?";

Bytes PrepareReply()
{
    // Prepare OK: statement id 5 in four bytes, then a column count of 2 and a parameter count of
    // 3 in two bytes each, followed by the column descriptions and an EOF.
    return Concat({Packet(1, Hex("00 05 00 00 00 02 00 03 00")), Packet(2, Column("id", 3)),
                   Packet(3, Column("name", 253)), Packet(4, Hex("fe"))});
}

}  // namespace

TEST(TMySqlStmt, PrepareReadsTheIdCountsAndColumns)
{
    StmtFixture f(PrepareReply());
    TMySqlStmt stmt(&f.session);
    stmt.Prepare(reinterpret_cast<const std::uint8_t*>(Query.data()), static_cast<int>(Query.size()));
    // The prepare is sent at sequence 0 as command byte 0x16 followed by the raw statement text.
    EXPECT_EQ(f.vio->written, Packet(0, Concat({Hex("16"), Text(Query)})));
    EXPECT_TRUE(stmt.Prepared);
    EXPECT_EQ(stmt.StatementId, 5);
    EXPECT_EQ(stmt.ColumnCount, 2);
    EXPECT_EQ(stmt.ParamCount, 3);
    ASSERT_EQ(stmt.Fields.size(), 2u);
    EXPECT_EQ(stmt.Fields[1].Name, "name");
    EXPECT_NE(stmt.Result(), nullptr);
}

TEST(TMySqlStmt, BindingBeforePreparingOrWithoutPlacesFails)
{
    // A prepare reply with id 6, no columns and no parameters.
    StmtFixture f(Packet(1, Hex("00 06 00 00 00 00 00 00 00")));
    TMySqlStmt stmt(&f.session);
    TMySqlBinds binds(1);
    // Before Prepare, both bind calls raise 2029.
    ExpectMySqlError(2029, [&] { stmt.BindParams(&binds); });
    ExpectMySqlError(2029, [&] { stmt.BindResult(std::make_unique<TMySqlBinds>(1)); });
    const std::string sql = "DO 1";
    stmt.Prepare(reinterpret_cast<const std::uint8_t*>(sql.data()), 4);
    // Once prepared, a statement with no placeholders refuses parameter binds with 2032, and one
    // with no columns refuses result binds with 2000.
    ExpectMySqlError(2032, [&] { stmt.BindParams(&binds); });
    ExpectMySqlError(2000, [&] { stmt.BindResult(std::make_unique<TMySqlBinds>(1)); });
    EXPECT_EQ(GetError(2032), "No parameters exists in the statement");
}

TEST(TMySqlStmt, ExecuteSendsTypesAndValuesThenFetchesBinaryRows)
{
    const Bytes executeReply = Concat({Packet(1, Hex("02")), Packet(2, Column("id", 3)), Packet(3, Column("name", 253)),
                                       Packet(4, Hex("fe")), Packet(5, Concat({Hex("00 00 07 00 00 00"), Lcs("ann")})),
                                       Packet(6, Hex("00 08 08 00 00 00")), Packet(7, Hex("fe"))});
    StmtFixture f(Concat({PrepareReply(), executeReply}));
    TMySqlStmt stmt(&f.session);
    stmt.Prepare(reinterpret_cast<const std::uint8_t*>(Query.data()), static_cast<int>(Query.size()));
    f.vio->written.clear();

    // Parameters: LONG 7, VAR_STRING "abc", a null LONGLONG.
    const Bytes values = Concat({Hex("07 00 00 00"), Text("abc")});
    TMySqlBinds params(3);
    params.Buffer = values;
    // Each parameter's value is an offset and length in params.Buffer: the int at 0 for 4 bytes,
    // the string at 4 for 3 bytes. The null one has no bytes.
    params[0] = TMySqlBind(&params, false, 0, 4, 0, 3, mtInt, false);
    params[1] = TMySqlBind(&params, false, 4, 3, 0, 253, mtVarChar, false);
    params[2] = TMySqlBind(&params, true, 0, 0, 0, 8, mtBigInt, false);
    stmt.BindParams(&params);
    stmt.BindResult(std::make_unique<TMySqlBinds>(2));
    stmt.Execute();
    // After the id come the null bitmap 0x04 (bit 2, for the third parameter), the new-parameters
    // byte 1, and a type pair for each parameter. Then the values of the non-null ones follow, the
    // string with its length first.
    EXPECT_EQ(f.vio->written, Packet(0, Hex("17 05 00 00 00 04 01 03 00 fd 00 08 00 07 00 00 00 03 61 62 63")));
    // The flag is cleared once the types have gone out with this execute.
    EXPECT_FALSE(stmt.NewParamsBound);
    EXPECT_EQ(f.session.Status, msUseResult);

    ASSERT_EQ(stmt.Fetch(), 0);
    TMySqlBinds* row = stmt.Result()->ResultBinds();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*row)[0].GetInt64(), 7);
    EXPECT_EQ((*row)[1].GetString(), "ann");
    ASSERT_EQ(stmt.Fetch(), 0);
    EXPECT_EQ((*row)[0].GetInt64(), 8);
    EXPECT_TRUE((*row)[1].IsNull);
    // 100 marks the end of rows, and reading the final EOF returns the session to msReady.
    EXPECT_EQ(stmt.Fetch(), 100);
    EXPECT_EQ(f.session.Status, msReady);
}

TEST(TMySqlStmt, ExecuteWithoutColumnsCopiesTheAffectedRows)
{
    // Prepare reply with id 9 and no columns, then an OK with affected rows 4 answering the
    // execute.
    StmtFixture f(Concat({Packet(1, Hex("00 09 00 00 00 00 00 00 00")), Packet(1, Hex("00 04 00 02 00"))}));
    TMySqlStmt stmt(&f.session);
    const std::string sql = "DELETE FROM t";
    stmt.Prepare(reinterpret_cast<const std::uint8_t*>(sql.data()), static_cast<int>(sql.size()));
    stmt.Execute();
    EXPECT_EQ(stmt.AffectedRows, 4);
    // With no result set there is nothing to fetch, so the first Fetch already returns 100.
    EXPECT_EQ(stmt.Fetch(), 100);
}

TEST(TMySqlStmt, CloseTellsTheServerWithoutWaiting)
{
    StmtFixture f(PrepareReply());
    TMySqlStmt stmt(&f.session);
    stmt.Prepare(reinterpret_cast<const std::uint8_t*>(Query.data()), static_cast<int>(Query.size()));
    f.vio->written.clear();
    stmt.Close();
    // Close sends command 0x19 with the statement id and reads no reply; the script holds nothing
    // more.
    EXPECT_EQ(f.vio->written, Packet(0, Hex("19 05 00 00 00")));
    EXPECT_FALSE(stmt.Prepared);
    EXPECT_EQ(stmt.StatementId, 0);
    EXPECT_EQ(stmt.Result(), nullptr);
    EXPECT_TRUE(stmt.Fields.empty());
    stmt.Close();
    // The second Close writes nothing, so only the nine bytes of the first remain.
    EXPECT_EQ(f.vio->written.size(), 9u);
}

TEST(TMySqlResultSet, DecodingWithoutBindsIs2028AndSeekNeedsStoredRows)
{
    StmtFixture f(Concat({Packet(0, Concat({Lcs("a")})), Packet(1, Hex("fe"))}));
    TMySqlResultSet result(&f.session, TMySqlFieldInfos(1), 1, nullptr);
    result.ReadRows();
    EXPECT_EQ(result.GetRowCount(), 1);
    // Seek accepts only 0 to GetRowCount()-1; with one stored row, both 1 and -1 are rejected.
    EXPECT_THROW(result.Seek(1), ArgumentException);
    EXPECT_THROW(result.Seek(-1), ArgumentException);
    result.Seek(0);
    ASSERT_NE(result.Read(), nullptr);
    EXPECT_TRUE(result.EndOfRows());
    EXPECT_EQ(result.Read(), nullptr);
    result.Clear();
    // Clear detaches the result from its session.
    EXPECT_EQ(result.Session(), nullptr);
    // The result was built without binds, so decoding fields raises 2028.
    ExpectMySqlError(2028, [&] { (void)result.FetchFields(); });
}

TEST(TMySqlResultSet, AResultWithNoRowsEndsAtOnce)
{
    // An EOF as the first packet, with its status bytes, means the result has no rows.
    StmtFixture f(Packet(0, Hex("fe 00 00 02 00")));
    TMySqlResultSet result(&f.session, TMySqlFieldInfos(1), 1, nullptr);
    result.ReadRows();
    EXPECT_TRUE(result.EndOfRows());
    EXPECT_EQ(result.Read(), nullptr);
}
