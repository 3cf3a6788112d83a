// A program folder of its own with a local data module on it, whose schema
// check is the store's upgrade (counted): for the tests of the local data
// module and of the modules that write the event log through it. Also the
// full disk the tests (and the end-to-end driver) put the store on.
#pragma once

#include "app/local_DM.h"
#include "data/local/Database.h"
#include "data/local/Query.h"
#include "data/local/SQLiteAccess.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

// Puts the module's store as on a full disk: its file may grow no further
// (SQLite's page limit at its present size; the limit is never set below
// it) and its log table takes empty rows until no page has room, so every
// later write that needs room fails with "database or disk is full". Holds
// until the store is connected again. False when the store is not open or
// did not fill.
inline bool FillLocalStore(TlocalDM& module)
{
    TSQLiteConnection* store = module.Database->Connected() ? module.Database->SQLiteConnection() : nullptr;
    if (store == nullptr)
        return false;
    store->ExecSQL("PRAGMA max_page_count = 1");
    store->ExecSQL("PRAGMA synchronous = OFF");
    bool full = false;
    try {
        for (int i = 0; i < 1000000; ++i)
            store->ExecSQL("insert into log_tbl (event_type, verbose, location, description, creation_date) "
                           "values (0, 0, '', '', 0)");
    } catch (const ESQLiteError& error) {
        full = error.ErrorCode == 13;  // SQLITE_FULL
    }
    store->ExecSQL("PRAGMA synchronous = FULL");
    return full;
}

// A program folder of its own and a local data module on it.
class TLocalStoreFixture {
public:
    TLocalStoreFixture()
    {
        static int counter = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("mg-localdm-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
        SetProgramFolder(folder_.string() + "/");
        TlocalDM::RestructureDatabaseCheck = [this] {
            ++checks;
            localDM->UpgradeSchema(localDM->miscQuery);
        };
        module = std::make_unique<TlocalDM>(nullptr);
    }
    ~TLocalStoreFixture()
    {
        module.reset();
        TlocalDM::RestructureDatabaseCheck = nullptr;
        SetProgramFolder("");
        std::filesystem::remove_all(folder_);
    }

    int Count(const AnsiString& sql)
    {
        module->miscQuery->Close();
        module->miscQuery->SQL()->SetText(sql);
        module->miscQuery->Open();
        return module->miscQuery->RecordCount();
    }

    std::filesystem::path folder_;
    int checks = 0;
    std::unique_ptr<TlocalDM> module;
};
