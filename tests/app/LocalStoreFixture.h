// A program folder of its own with a local data module on it, whose schema
// check is the store's upgrade (counted): for the tests of the local data
// module and of the modules that write the event log through it.
#pragma once

#include "app/local_DM.h"
#include "data/local/Query.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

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
