// The row stamp of the editors' saves without a server: the expression it
// reads and holds, and the columns an update sets, which the stamp must
// cover.
#include <gtest/gtest.h>

#include "forms/FormSupport.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const AnsiString& update)
{
    std::vector<std::string> names;
    for (const AnsiString& name : TRowStamp::AssignedColumns(update))
        names.push_back(name);
    return names;
}

// A value's quotes (with their escapes) and parentheses hide its commas,
// equals signs and words; the list ends at the top-level "where".
TEST(TRowStamp, TheColumnsAnUpdateSetsAreReadPastWhatItsValuesHold)
{
    struct Case {
        const char* update;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"update t set a=1, b=\"x\"", {"a", "b"}},
        {"UPDATE t SET a = 'x, b=2', c=\"say \\\"d=1, e=2\\\"\" WHERE id=3", {"a", "c"}},
        {"update t set a=concat('x', ',', 'y'), b=if(c=1, 2, 3) where b=4 and f=5", {"a", "b"}},
        {"update t set a='it\\'s, f=1', b=now()", {"a", "b"}},
        {"update t set a=\"where x=1\", b=2 where c=1", {"a", "b"}},
        {"update ticket_tbl set state=1, trade_type='BUY',  expiry_date='8/12/2026 14:0:0' , entry_date=\"x\"",
         {"state", "trade_type", "expiry_date", "entry_date"}},
        {"delete from t where a=1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(c.update), c.names) << c.update;
}

TEST(TRowStamp, TheExpressionQuotesEveryColumnAndTakesExpressionsAsTheyAre)
{
    const TRowStamp stamp("t", "id", {"a", "b", "(select max(x) from u where u.id=t.id)"});
    EXPECT_EQ(stamp.Sql(), "md5(concat_ws(',', quote(a), quote(b), quote((select max(x) from u where u.id=t.id))))");
    EXPECT_EQ(
        stamp.Column("t."),
        "md5(concat_ws(',', quote(t.a), quote(t.b), quote((select max(x) from u where u.id=t.id)))) as row_stamp");
    EXPECT_EQ(stamp.Condition(7, "ab'c"),
              " where id=7 and md5(concat_ws(',', quote(a), quote(b), quote((select max(x) from u where "
              "u.id=t.id))))='ab\\'c'");
    // A row of a table keyed otherwise is named by its own condition.
    EXPECT_EQ(TRowStamp("t", "id", {"a"}).Condition("name=\"x\" and owner=-1", "0f"),
              " where name=\"x\" and owner=-1 and md5(concat_ws(',', quote(a)))='0f'");
}

// The stamp and its update's SET list drift apart: a column added to the
// update and not to the stamp is a fault raised before anything is sent.
// A window that loaded nothing sends nothing either.
TEST(TRowStamp, AnUpdateOfAColumnTheStampLeavesOutOrOfNoLoadedRowSendsNothing)
{
    const TRowStamp stamp("t", "id", {"a", "b"}, {"last_update"});
    THeldSave save{"0123"};
    EXPECT_THROW(stamp.Update(nullptr, "update t set a=1, c=2", 1, save), EAssertionFailed);
    EXPECT_THROW(stamp.Update(nullptr, "update t set c=2", "name=\"x\"", save), EAssertionFailed);
    THeldSave nothing;
    stamp.Update(nullptr, "update t set a=1, last_update=now()", 1, nothing);
    EXPECT_EQ(nothing.outcome, TStampedSave::NotLoaded);
    EXPECT_EQ(TRowStamp::NothingLoaded("Ticket 4"),
              "Ticket 4 could not be read from the server when this window opened, so there is nothing to save: "
              "close the window and open it again.");
}

}  // namespace
