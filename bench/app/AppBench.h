// What the program's benchmarks share: a program folder made afresh, the
// program thread's CPU time, a statement on the local store and its
// tickets.
#pragma once

#include "AppBenchPaths.h"
#include "app/local_DM.h"
#include "data/local/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <malloc.h>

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

// The heap in use, in bytes.
inline double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// One statement on the local store.
inline void LocalSql(const AnsiString& sql)
{
    localDM->miscQuery->Close();
    localDM->miscQuery->SQL()->SetText(sql);
    localDM->miscQuery->ExecSQL();
}

// `count` local tickets, one every `minutesApart` minutes back from now, in
// every state (or all in `state`), of the strategies 1 to 3 ("Scalper
// Beta", 2, a beta one).
inline void StoreTickets(int count, int minutesApart, const char* state = nullptr)
{
    static const char* const kStates[] = {"PENDING", "LIVE", "DELETED", "COMPLETED", "COMPLETED", "COMPLETED"};
    static const char* const kTypes[] = {"BUY MARKET ORDER", "SELL MARKET ORDER", "BUY LIMIT ORDER",
                                         "SELL LIMIT ORDER", "BUY STOP ORDER",    "SELL STOP ORDER"};
    static const char* const kStrategies[] = {"Trend Rider", "Scalper Beta", "Range Keeper"};
    LocalSql("begin transaction");
    TQuery* query = localDM->miscQuery;
    query->Close();
    query->SQL()->SetText(
        "insert into ticket_tbl (ticket_id, currency_pair, state, trade_type, entry_price, target_price1, "
        "target_price2, target_price3, stop_loss_price, exit_price, expiry_date, creation_date, last_updated, "
        "entry_date, exit_date, strategy_id, strategy_name, target_count, external_ticket_id, beta_flag) values "
        "(:id, 'EURUSD', :state, :type, :entry, :t1, '', '', :stop, :exit, :expiry, :created, :updated, :entered, "
        ":exited, :sid, :sname, 1, 0, :beta)");
    const TDateTime now = Now();
    for (int i = 0; i < count; ++i) {
        const TDateTime created = IncMinute(now, -std::int64_t{minutesApart} * (count - i));
        const int strategy = i % 3;
        const int entry = 12000 + (i * 37) % 900;
        const int exit = entry + ((i * 53) % 121) - 60;
        query->ParamByName("id")->SetAsInteger(1000 + i);
        query->ParamByName("state")->SetAsString(state != nullptr ? state : kStates[(i / 3) % 6]);
        query->ParamByName("type")->SetAsString(kTypes[i % 6]);
        query->ParamByName("entry")->SetAsString(CFormat("1.%04d", entry));
        query->ParamByName("t1")->SetAsString(CFormat("1.%04d", entry + 30));
        query->ParamByName("stop")->SetAsString(CFormat("1.%04d", entry - 30));
        query->ParamByName("exit")->SetAsString(CFormat("1.%04d", exit));
        query->ParamByName("expiry")->SetAsInteger(DateTimeToFileDate(IncDay(created, 2)));
        for (const char* name : {"created", "updated", "entered"})
            query->ParamByName(name)->SetAsInteger(DateTimeToFileDate(created));
        query->ParamByName("exited")->SetAsInteger(DateTimeToFileDate(IncHour(created, 5)));
        query->ParamByName("sid")->SetAsInteger(strategy + 1);
        query->ParamByName("sname")->SetAsString(kStrategies[strategy]);
        // All in one state: all listed on its page.
        query->ParamByName("beta")->SetAsInteger(strategy == 1 && state == nullptr ? 1 : 0);
        query->ExecSQL();
    }
    LocalSql("commit");
}
