// Fuzz target: a whole login and query with the server's side taken from
// the input: whatever the server sends, the session ends in a protocol error
// or succeeds, and never crashes, overruns or hangs.
#include "data/mysql/MySqlResultSet.h"
#include "data/mysql/MySqlSession.h"
#include "platform/rtl/Clock.h"
#include "tests/data/mysql/ScriptedVio.h"
#include "tests/data/mysql/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ManualClock clock;
    ScopedClock useClock(clock);
    TMySqlSession session;
    auto vio = std::make_unique<ScriptedVio>(Bytes(data, data + size));
    session.Protocol = MYSQL_PROTOCOL_MEMORY;
    session.Net->SetVio(std::move(vio));
    ExpectOnlyProtocolErrors([&] {
        session.Connect("h", "root", "pw", "db", 0, "", CLIENT_COMPRESS);
        session.Query("SELECT * FROM t");
        if (session.Status == msGetResult) {
            TMySqlResultSet rows(&session);
            int count = 0;
            while (rows.Read() && ++count < 10000) {
            }
        }
    });
    return 0;
}
