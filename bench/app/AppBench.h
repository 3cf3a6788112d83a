// What the program's benchmarks share: a program folder made afresh, the
// program thread's CPU time and a statement on the local store.
#pragma once

#include "AppBenchPaths.h"
#include "app/local_DM.h"
#include "data/local/Query.h"
#include "platform/rtl/StringList.h"

#include <ctime>
#include <filesystem>

// A program folder: the theme file, the sounds and the resources.
inline void MakeProgramFolder(const std::filesystem::path& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "sounds");
    std::filesystem::create_directories(folder / "resources");
    std::filesystem::copy_file(MG_THEME_PACK, folder / "brantor.sui");
    std::filesystem::copy(MG_SOUNDS_DIR, folder / "sounds");
    std::filesystem::copy(MG_RESOURCES_DIR, folder / "resources");
}

inline double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One statement on the local store.
inline void LocalSql(const AnsiString& sql)
{
    localDM->miscQuery->Close();
    localDM->miscQuery->SQL()->SetText(sql);
    localDM->miscQuery->ExecSQL();
}
