// The local data module on its SQLite store: the store made on first start,
// local settings and their "NULL" rules, values with quotes, and the event
// log rows it writes; a damaged store kept aside for a new one, and a full
// one that says so once and stops nothing.
#include "app/local_DM.h"
#include "tests/support/FileFaults.h"

#include "app/Utils.h"
#include "data/local/Database.h"
#include "data/local/Query.h"
#include "data/local/SQLiteAccess.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "tests/app/LocalStoreFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Tests the local data module against its SQLite store, made fresh in a folder by
// TLocalStoreFixture, which also counts schema checks in `checks`. Settings go through
// SetLocalResource and GetLocalResource, where "NULL" stands for absent; log rows go through the
// free LogEvent. Damage is tested by dropping the module with reset, harming the file, then
// building a new TlocalDM over it, which must set the file aside and report once through the
// dialog recorder. Fullness comes from FillLocalStore; its notice goes to stderr and to the
// SetEventLogFailureNotice hook. ManualClock under ScopedClock makes the test's Now() match the
// module's, for row dates and kept file names.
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
    // Close then Open on the same module takes the fixture's count from 1 to 2, so the schema
    // check runs on every connect, not only when the store is made.
    EXPECT_EQ(f.checks, 2);
    // The schema check leaves a resource row with the value "defined" for log_tbl, so it can be
    // read like a setting.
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
    // Two writes to "disclaimer" leave one row with user_id -1, so a value already present is
    // updated in place.
    EXPECT_EQ(f.Count("select * from local_resource_tbl where resource_name='disclaimer' and user_id=-1"), 1);

    // A stored "NULL" reads as absent, so the next write adds a row.
    f.module->SetLocalResource("username", "NULL");
    // The stored "NULL" reads as absent, so "bob" is inserted as a second row instead of replacing
    // it, and the read still returns "NULL" with both rows present.
    f.module->SetLocalResource("username", "bob");
    EXPECT_EQ(f.Count("select * from local_resource_tbl where resource_name='username'"), 2);
    EXPECT_EQ(f.module->GetLocalResource("username"), "NULL");
}

TEST(TlocalDM, ValuesWithQuotesAreStoredAsTheyAre)
{
    TLocalStoreFixture f;
    // Both quote kinds, SQL-like text, a backslash, a line break and the empty string must all
    // come back unchanged.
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
    // With the store closed, reads give "NULL" and writes return false; reopening shows the stored
    // 1, so the failed write changed nothing.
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
    // Taken before logging; the first row's creation_date must equal it exactly.
    const TDateTime when = Now();
    LogEvent(kEventError, "TserverDM::MyConnectionError", "1331", "MSSQL Server Connection Error.", 0);
    LogEvent(kEventInformation, "TLoginForm::CommandLogin", "212", "Login [\"bob\"]\n success.", 1);

    auto log = std::make_unique<TQuery>(nullptr);
    log->SetDatabaseName("local_db");
    log->SQL()->SetText("select * from log_tbl order by log_id");
    log->Open();
    ASSERT_EQ(log->RecordCount(), 2);
    // kEventError is stored as event_type 4, and the place and code are joined as "place(code)".
    EXPECT_EQ(log->FieldByName("event_type")->AsInteger(), 4);
    EXPECT_EQ(log->FieldByName("location")->AsString(), "TserverDM::MyConnectionError(1331)");
    EXPECT_EQ(log->FieldByName("description")->AsString(), "MSSQL Server Connection Error.");
    EXPECT_EQ(log->FieldByName("verbose")->AsInteger(), 0);
    EXPECT_EQ(log->FieldByName("creation_date")->AsDateTime(), when);
    log->Next();
    // Double quotes become backticks and the line break is dropped, so "[\"bob\"]\n success."
    // reads "[`bob`] success.".
    EXPECT_EQ(log->FieldByName("description")->AsString(), "Login [`bob`] success.");
    EXPECT_EQ(log->FieldByName("verbose")->AsInteger(), 1);

    // An open log view follows at once.
    f.module->MainLogQuery = log.get();
    LogEvent(kEventWarning, "PlayWaveFile", "0", "third", 0);
    EXPECT_EQ(log->RecordCount(), 3);
    f.module->MainLogQuery = nullptr;
}

// --- A damaged store, a full one -------------------------------------------------------------

TEST(TlocalDM, ADamagedStoreIsKeptUnderTheDateAndANewOneStarted)
{
    enum class Harm { CutInHalf, GarbageHeader, GarbagePage };
    for (const Harm harm : {Harm::CutInHalf, Harm::GarbageHeader, Harm::GarbagePage}) {
        SCOPED_TRACE(static_cast<int>(harm));
        ManualClock clock;
        ScopedClock scoped(clock);
        TScopedDialogs dialogs;
        TLocalStoreFixture f;
        f.module->SetLocalResource("disclaimer", "1");
        // Some twenty pages of tickets.
        TSQLiteConnection& store = *f.module->Database->SQLiteConnection();
        store.ExecSQL("begin");
        // 400 rows of more than 200 bytes each come to about 84000 bytes, some twenty 4096-byte
        // pages, so the check for at least 10 pages leaves room for a half and a middle page.
        for (int i = 0; i < 400; ++i)
            store.ExecSQL("insert into ticket_tbl (ticket_id, currency_pair) values (" + IntToStr(i) + ", '" +
                          std::string(200, 'x') + "')");
        store.ExecSQL("commit");
        const AnsiString file = f.module->StoreFile();
        // Dropping the module closes the store so the file can be harmed on disk.
        f.module.reset();
        const std::uintmax_t pages = std::filesystem::file_size(file) / 4096;
        ASSERT_GE(pages, 10u);
        switch (harm) {
        // For example, 21 pages are cut to 10 * 4096 = 40960 bytes.
        case Harm::CutInHalf: std::filesystem::resize_file(file, pages / 2 * 4096); break;
        case Harm::GarbageHeader: Overwrite(file, 0, 100); break;
        case Harm::GarbagePage: Overwrite(file, pages / 2 * 4096, 4096); break;
        }
        // The harmed bytes, to compare with the copy kept aside.
        const std::string damaged = ReadBytes(file);

        // Opening a new module over the harmed file is what starts the recovery.
        f.module = std::make_unique<TlocalDM>(nullptr);
        const AnsiString kept =
            ExtractFilePath(file) + "local_db-damaged-" + FormatDateTime("yyyy-mm-dd", Now()) + ".sqlite";
        ASSERT_EQ(dialogs->Requests().size(), 1u);
        const std::string text(dialogs->Requests()[0].text);
        EXPECT_TRUE(text.starts_with("The local store " + file + " is damaged and cannot be used (")) << text;
        EXPECT_NE(text.find("It has been kept as " + kept + " for support, and a new store has been started."),
                  std::string::npos)
            << text;
        // The kept file matches the harmed one byte for byte, so it is set aside unchanged.
        EXPECT_EQ(ReadBytes(kept), damaged);
        // A new store, upgraded, without the old rows and settings.
        EXPECT_TRUE(f.module->Database->Connected());
        EXPECT_EQ(f.module->GetLocalResource("disclaimer"), "NULL");
        EXPECT_EQ(f.module->GetLocalResource("log_tbl"), "defined");
        EXPECT_EQ(f.Count("select * from ticket_tbl"), 0);
        EXPECT_EQ(f.module->Database->SQLiteConnection()->QuickCheck(), "ok");
        EXPECT_TRUE(f.module->SetLocalResource("disclaimer", "1"));
    }
}

TEST(TlocalDM, ASoundStoreIsNeitherMovedNorCopied)
{
    TScopedDialogs dialogs;
    TLocalStoreFixture f;
    f.module->SetLocalResource("disclaimer", "1");
    f.module.reset();
    f.module = std::make_unique<TlocalDM>(nullptr);
    EXPECT_TRUE(dialogs->Requests().empty());
    // A sound store reports no MemoryCopy and keeps its settings; the folder holds only the one
    // file, so nothing was set aside.
    EXPECT_FALSE(f.module->Database->MemoryCopy());
    EXPECT_EQ(f.module->GetLocalResource("disclaimer"), "1");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.folder_ / "Database"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(TlocalDM, AFullStoreSaysSoOnceAndNeitherSettingsNorTheLogRaise)
{
    TScopedDialogs dialogs;
    TLocalStoreFixture f;
    f.module->SetLocalResource("disclaimer", "1");
    // The store must really be full before its failure handling can be checked.
    ASSERT_TRUE(FillLocalStore(*f.module));
    std::vector<AnsiString> notices;
    SetEventLogFailureNotice([&](const AnsiString& notice) { notices.push_back(notice); });
    testing::internal::CaptureStderr();
    // Three failed log writes must neither throw nor repeat the notice or the dialog.
    for (int i = 0; i < 3; ++i)
        EXPECT_NO_THROW(
            LogEvent(kEventTrade, "TAddTicketForm::okButtonClick", "1235", "Manually adding a new ticket.", 0));
    // A value longer than a page needs room.
    EXPECT_FALSE(f.module->SetLocalResource("greeting_message", std::string(5000, 'g')));
    const std::string err = testing::internal::GetCapturedStderr();
    SetEventLogFailureNotice(nullptr);

    const AnsiString notice = "The event log could not be written (" + f.module->StoreFile() +
                              ": database or disk is full); the program goes on, but its events are not kept.";
    // The notice reached stderr exactly once, with one trailing newline.
    EXPECT_EQ(err, notice + "\n");
    EXPECT_EQ(notices, std::vector<AnsiString>{notice});
    ASSERT_EQ(dialogs->Requests().size(), 1u);
    const std::string text(dialogs->Requests()[0].text);
    EXPECT_EQ(text, "The local store " + f.module->StoreFile() +
                        " cannot be written (database or disk is full).\n\nThe program goes on, but what it "
                        "stores from now on (settings, log entries, tickets) may be lost. Free some disk space (or "
                        "make the folder and the file writable), then start the program again.");
    // Reads go on; the store stays sound.
    EXPECT_EQ(f.module->GetLocalResource("disclaimer"), "1");
    // The failed 5000-character write left no row behind.
    EXPECT_EQ(f.module->GetLocalResource("greeting_message"), "NULL");
    EXPECT_EQ(f.module->Database->SQLiteConnection()->QuickCheck(), "ok");
    // A new writer reports a new failure again.
    f.module.reset();
    f.module = std::make_unique<TlocalDM>(nullptr);
    // A new module reports its own failure again, on stderr and in a second dialog, so the
    // once-only rule holds for each module instance, not for the whole process.
    ASSERT_TRUE(FillLocalStore(*f.module));
    testing::internal::CaptureStderr();
    LogEvent(kEventTrade, "TAddTicketForm::okButtonClick", "1235", "Manually adding a new ticket.", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), notice + "\n");
    EXPECT_EQ(dialogs->Requests().size(), 2u);
}

}  // namespace
