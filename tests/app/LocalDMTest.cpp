// The local data module on its SQLite store: the store made on first start,
// local settings and their "NULL" rules, values with quotes, and the event
// log rows it writes.
#include "app/local_DM.h"

#include "app/Utils.h"
#include "data/local/Database.h"
#include "data/local/Query.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "tests/app/LocalStoreFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

TEST(TlocalDM, MakesTheStoreInTheDatabaseFolderAndRunsTheSchemaCheck)
{
    TLocalStoreFixture f;
    EXPECT_TRUE(std::filesystem::exists(f.folder_ / "Database" / "local_db.sqlite"));
    EXPECT_EQ(f.checks, 1);
    EXPECT_EQ(localDM, f.module.get());
    EXPECT_EQ(f.Count("select * from ticket_tbl"), 0);
    EXPECT_EQ(f.Count("select * from user_tbl"), 0);
    // Connecting again keeps the store and runs the check again.
    f.module->Database->Close();
    f.module->Database->Open();
    EXPECT_EQ(f.checks, 2);
    EXPECT_EQ(f.module->GetLocalResource("log_tbl"), "defined");
}

TEST(TlocalDM, LocalSettingsFollowTheNullRules)
{
    TLocalStoreFixture f;
    EXPECT_EQ(f.module->GetLocalResource("disclaimer"), "NULL");
    EXPECT_TRUE(f.module->SetLocalResource("disclaimer", "1"));
    EXPECT_EQ(f.module->GetLocalResource("disclaimer"), "1");
    EXPECT_TRUE(f.module->SetLocalResource("disclaimer", "0"));
    EXPECT_EQ(f.module->GetLocalResource("disclaimer"), "0");
    EXPECT_EQ(f.Count("select * from local_resource_tbl where resource_name='disclaimer' and user_id=-1"), 1);

    // A stored "NULL" reads as absent, so the next write adds a row.
    f.module->SetLocalResource("username", "NULL");
    f.module->SetLocalResource("username", "bob");
    EXPECT_EQ(f.Count("select * from local_resource_tbl where resource_name='username'"), 2);
    EXPECT_EQ(f.module->GetLocalResource("username"), "NULL");
}

TEST(TlocalDM, ValuesWithQuotesAreStoredAsTheyAre)
{
    TLocalStoreFixture f;
    const AnsiString values[] = {"pa\"ss'word", "\"; drop table local_resource_tbl; --", "back\\slash\r\nline", ""};
    for (const AnsiString& value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(f.module->SetLocalResource("password", value));
        EXPECT_EQ(f.module->GetLocalResource("password"), value);
    }
    ASSERT_TRUE(f.module->SetLocalResource("name with \"quotes\"", "x"));
    EXPECT_EQ(f.module->GetLocalResource("name with \"quotes\""), "x");
}

TEST(TlocalDM, AClosedStoreReadsNullAndWritesNothing)
{
    TLocalStoreFixture f;
    f.module->SetLocalResource("disclaimer", "1");
    f.module->Database->Close();
    EXPECT_EQ(f.module->GetLocalResource("disclaimer"), "NULL");
    EXPECT_FALSE(f.module->SetLocalResource("disclaimer", "0"));
    f.module->Database->Open();
    EXPECT_EQ(f.module->GetLocalResource("disclaimer"), "1");
}

TEST(TlocalDM, WritesEventLogRows)
{
    TLocalStoreFixture f;
    ManualClock clock;
    ScopedClock scoped(clock);
    const TDateTime when = Now();
    LogEvent(kEventError, "TserverDM::MyConnectionError", "1331", "MSSQL Server Connection Error.", 0);
    LogEvent(kEventInformation, "TLoginForm::CommandLogin", "212", "Login [\"bob\"]\n success.", 1);

    auto log = std::make_unique<TQuery>(nullptr);
    log->SetDatabaseName("local_db");
    log->SQL()->SetText("select * from log_tbl order by log_id");
    log->Open();
    ASSERT_EQ(log->RecordCount(), 2);
    EXPECT_EQ(log->FieldByName("event_type")->AsInteger(), 4);
    EXPECT_EQ(log->FieldByName("location")->AsString(), "TserverDM::MyConnectionError(1331)");
    EXPECT_EQ(log->FieldByName("description")->AsString(), "MSSQL Server Connection Error.");
    EXPECT_EQ(log->FieldByName("verbose")->AsInteger(), 0);
    EXPECT_EQ(log->FieldByName("creation_date")->AsDateTime(), when);
    log->Next();
    EXPECT_EQ(log->FieldByName("description")->AsString(), "Login [`bob`] success.");
    EXPECT_EQ(log->FieldByName("verbose")->AsInteger(), 1);

    // An open log view follows at once.
    f.module->MainLogQuery = log.get();
    LogEvent(kEventWarning, "PlayWaveFile", "0", "third", 0);
    EXPECT_EQ(log->RecordCount(), 3);
    f.module->MainLogQuery = nullptr;
}

}  // namespace
