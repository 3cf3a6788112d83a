// The local store's upgrade steps on a new store, on a second start, on a
// store that already has a later column, the one-time clearing of the
// downloaded tickets and a step that fails.
#include "app/local_DM.h"
#include "data/local/Database.h"
#include "data/local/Query.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"
#include "tests/app/LocalStoreFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The upgrade markers in local_resource_tbl, in the order a new store's settings list them: after
// BringToFront and MinimisedWarningSound and before DebugMode and PlayChatSound. A new store holds
// each one with the value "defined".
const char* const kStepMarkers[] = {
    "strategy_id",
    "strategy_name",
    "target_count",
    "lotsize_tbl",
    "automated_strategy_tbl",
    "ticket_tbl.external_ticket_id",
    "ticket_tbl.external_mt4_bar_id",
    "ticket_tbl.external_mt4_ticket_id",
    "ticket_tbl.live_ticket",
    "log_tbl",
    "ticket_tbl.beta_flag",
    "strategy_tbl",
};

// Exec closes the shared miscQuery first, so that a result set left open by an earlier call cannot
// stop the new text from being set. It then runs a statement that returns no rows.
void Exec(TLocalStoreFixture& f, const AnsiString& sql)
{
    f.module->miscQuery->Close();
    f.module->miscQuery->SQL()->SetText(sql);
    f.module->miscQuery->ExecSQL();
}

// Number expects a one-row result whose column is named "n". It closes the query again after
// reading, so the next helper call finds miscQuery free.
int Number(TLocalStoreFixture& f, const AnsiString& sql)
{
    f.module->miscQuery->Close();
    f.module->miscQuery->SQL()->SetText(sql);
    f.module->miscQuery->Open();
    const int n = f.module->miscQuery->FieldByName("n")->AsInteger();
    f.module->miscQuery->Close();
    return n;
}

// The table's columns in order, as far as they are among `names` (the
// catalogue's names have no declared type, so they are asked one by one).
std::vector<std::string> Columns(TLocalStoreFixture& f, const char* table, const std::vector<std::string>& names)
{
    // Every slot starts as "?". A column that is not named in `names` therefore stays "?", and any
    // extra or unexpected column makes a comparison fail.
    const int count = Number(f, AnsiString("select count(*) as n from pragma_table_info('") + table + "')");
    std::vector<std::string> columns(static_cast<std::size_t>(count), "?");
    for (const std::string& name : names) {
        // The query answers -1 when the name is absent, and such a name then fills no slot. For
        // example, strategy_id at cid 16 of the 23 columns of ticket_tbl lands in columns[16].
        const int position = Number(f, AnsiString("select coalesce(max(cid), -1) as n from pragma_table_info('") +
                                           table + "') where name='" + name + "'");
        if (position >= 0)
            columns[static_cast<std::size_t>(position)] = name;
    }
    return columns;
}

// The table has exactly these columns, in this order.
void ExpectColumns(TLocalStoreFixture& f, const char* table, const std::vector<std::string>& names)
{
    // The table's own column count sizes the result. A missing, extra or reordered column
    // therefore makes the two vectors differ in size or content.
    EXPECT_EQ(Columns(f, table, names), names) << table;
}

// Every row of local_resource_tbl as "name=value".
std::vector<std::string> Settings(TLocalStoreFixture& f)
{
    std::vector<std::string> rows;
    f.module->miscQuery->Close();
    // Ordering by rowid gives insertion order, which the first test's expected settings list
    // depends on.
    f.module->miscQuery->SQL()->SetText("select * from local_resource_tbl order by rowid");
    f.module->miscQuery->Open();
    for (f.module->miscQuery->First(); !f.module->miscQuery->Eof(); f.module->miscQuery->Next())
        rows.push_back(std::string(f.module->miscQuery->FieldByName("resource_name")->AsString().c_str()) + "=" +
                       f.module->miscQuery->FieldByName("resource_value")->AsString().c_str());
    return rows;
}

TEST(SchemaUpgrade, ANewStoreGetsTablesColumnsSettingsAndMarkers)
{
    TLocalStoreFixture f;
    const std::vector<std::string> later = {"strategy_id",        "strategy_name",       "target_count",
                                            "external_ticket_id", "external_mt4_bar_id", "external_mt4_ticket_id",
                                            "live_ticket"};
    const std::vector<std::string> ticketColumns = Columns(f, "ticket_tbl", later);
    // The 16 base columns come first, and the seven later columns are appended after them in step
    // order.
    ASSERT_EQ(ticketColumns.size(), 23U);
    EXPECT_EQ(std::vector<std::string>(ticketColumns.end() - 7, ticketColumns.end()), later);
    ExpectColumns(f, "lotsize_tbl",
                  {"lotsize_id", "currency_symbol", "currency_name", "lotsize", "euro_exchange_rate", "last_update"});
    ExpectColumns(f, "automated_strategy_tbl",
                  {"automated_strategy_id", "name", "datafeed_file", "datafeed_last_refresh", "file_last_update",
                   "server_last_update", "ticket_id", "strategy_id"});
    ExpectColumns(f, "log_tbl", {"log_id", "event_type", "verbose", "location", "description", "creation_date"});
    ExpectColumns(f, "strategy_tbl", {"strategy_id", "name", "status", "type", "beta_flag"});

    std::vector<std::string> expected = {"BringToFront=1", "MinimisedWarningSound=1"};
    for (const char* marker : kStepMarkers)
        expected.push_back(std::string(marker) + "=defined");
    expected.push_back("DebugMode=0");
    expected.push_back("PlayChatSound=0");
    EXPECT_EQ(Settings(f), expected);

    // Lot sizes get their keys from the store.
    Exec(f, "insert into lotsize_tbl (currency_symbol) values ('EUR')");
    Exec(f, "insert into lotsize_tbl (currency_symbol) values ('GBP')");
    EXPECT_EQ(f.Count("select * from lotsize_tbl where lotsize_id = 2"), 1);
}

TEST(SchemaUpgrade, ASecondStartChangesNothing)
{
    TLocalStoreFixture f;
    Exec(f, "insert into ticket_tbl (ticket_id) values (7)");
    Exec(f, "update local_resource_tbl set resource_value = '0' where resource_name = 'BringToFront'");
    const std::vector<std::string> before = Settings(f);
    // Closing and reopening the store acts as a second start. The setting changed by hand and the
    // ticket row must both survive it, so no step may run again and nothing may be cleared.
    f.module->Database->Close();
    f.module->Database->Open();
    EXPECT_EQ(f.checks, 2);
    EXPECT_EQ(Settings(f), before);
    EXPECT_EQ(f.Count("select * from ticket_tbl"), 1);
}

TEST(SchemaUpgrade, AColumnThatIsThereGetsItsMarker)
{
    TLocalStoreFixture f;
    // Both steps' columns or tables already exist. UpgradeSchema must restore the markers without
    // failing, and must write a single strategy_id row rather than a duplicate.
    Exec(f, "delete from local_resource_tbl where resource_name in ('strategy_id', 'lotsize_tbl')");
    f.module->UpgradeSchema(f.module->miscQuery);
    EXPECT_EQ(f.module->GetLocalResource("strategy_id"), "defined");
    EXPECT_EQ(f.module->GetLocalResource("lotsize_tbl"), "defined");
    EXPECT_EQ(f.Count("select * from local_resource_tbl where resource_name = 'strategy_id'"), 1);
}

TEST(SchemaUpgrade, RemovingTheTicketMarkerClearsTheDownloadedTicketsOnce)
{
    TLocalStoreFixture f;
    Exec(f, "insert into ticket_tbl (ticket_id) values (7)");
    Exec(f, "insert into automated_strategy_tbl (name) values ('grid')");
    f.module->SetLocalResource("ticket_last_refresh_date", "12345");
    f.module->SetLocalResource("username", "bob");
    // Without this marker, the next upgrade runs the ticket_tbl.beta_flag step. That step clears
    // ticket_tbl and automated_strategy_tbl and resets ticket_last_refresh_date so that it reads
    // "NULL", while other settings such as username are kept.
    Exec(f, "delete from local_resource_tbl where resource_name = 'ticket_tbl.beta_flag'");

    f.module->UpgradeSchema(f.module->miscQuery);
    EXPECT_EQ(f.Count("select * from ticket_tbl"), 0);
    EXPECT_EQ(f.Count("select * from automated_strategy_tbl"), 0);
    EXPECT_EQ(f.module->GetLocalResource("ticket_last_refresh_date"), "NULL");
    EXPECT_EQ(f.module->GetLocalResource("username"), "bob");
    EXPECT_EQ(f.module->GetLocalResource("ticket_tbl.beta_flag"), "defined");

    // The marker is back now, so a second upgrade leaves new ticket rows alone.
    Exec(f, "insert into ticket_tbl (ticket_id) values (8)");
    f.module->UpgradeSchema(f.module->miscQuery);
    EXPECT_EQ(f.Count("select * from ticket_tbl"), 1);
}

TEST(SchemaUpgrade, AFailedStepLeavesItsMarkerAbsentAndRunsAgain)
{
    TLocalStoreFixture f;
    // Without ticket_tbl neither a column nor the clearing can take effect.
    Exec(f, "drop table ticket_tbl");
    Exec(f, "delete from local_resource_tbl where resource_name in ('strategy_id', 'ticket_tbl.live_ticket', "
            "'ticket_tbl.beta_flag', 'log_tbl')");
    // The ticket_tbl steps fail, and their markers stay absent, reading "NULL". The log_tbl step
    // comes after ticket_tbl.live_ticket in step order and still runs, so one failure does not
    // stop the later steps.
    f.module->UpgradeSchema(f.module->miscQuery);
    EXPECT_EQ(f.module->GetLocalResource("strategy_id"), "NULL");
    EXPECT_EQ(f.module->GetLocalResource("ticket_tbl.live_ticket"), "NULL");
    EXPECT_EQ(f.module->GetLocalResource("ticket_tbl.beta_flag"), "NULL");
    // A step that could run still gets its marker.
    EXPECT_EQ(f.module->GetLocalResource("log_tbl"), "defined");

    // The recreated table has only ticket_id. Only the steps whose markers are missing run again,
    // which adds exactly strategy_id and live_ticket.
    Exec(f, "create table ticket_tbl (ticket_id INTEGER)");
    f.module->UpgradeSchema(f.module->miscQuery);
    EXPECT_EQ(f.module->GetLocalResource("strategy_id"), "defined");
    EXPECT_EQ(f.module->GetLocalResource("ticket_tbl.live_ticket"), "defined");
    EXPECT_EQ(f.module->GetLocalResource("ticket_tbl.beta_flag"), "defined");
    ExpectColumns(f, "ticket_tbl", {"ticket_id", "strategy_id", "live_ticket"});
}

}  // namespace
