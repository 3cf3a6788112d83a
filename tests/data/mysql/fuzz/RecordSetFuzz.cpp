// Fuzz target: the driver's record set reading a whole result whose columns
// and rows the input supplies: types are mapped, every value is converted
// into the record store, and bad input ends in an exception of the runtime,
// never a crash, an overrun or a hang.
#include "data/mysql/MyClasses.h"
#include "data/mysql/MySqlApiDirect.h"
#include "data/mysql/MySqlNet.h"
#include "data/mysql/MySqlSession.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "tests/data/mysql/ScriptedApi.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ManualClock clock;
    ScopedClock useClock(clock);
    static ScriptedApi api;
    api.Script.assign(data, data + size);
    try {
        TMySQLConnection connection;
        connection.SetProp(prMySQLAPI, Variant::FromObject(&api));
        connection.SetServer("h");
        connection.SetUsername("root");
        connection.Connect("");
        TMySQLRecordset recordSet;
        recordSet.SetConnection(&connection);
        recordSet.SetSQL("SELECT * FROM t");
        recordSet.FlatBuffers = (size & 1) != 0;
        recordSet.SetFetchAll(true);
        recordSet.Open();
        void* record = recordSet.AllocRecBuf();
        recordSet.SetToBegin();
        for (int rows = 0; rows < 10000; ++rows) {
            recordSet.GetNextRecord(record);
            if (recordSet.GetEOF())
                break;
            for (int i = 1; i <= recordSet.Fields().Count(); ++i) {
                if (recordSet.Fields().GetItems(i - 1)->DataType != dcBlob &&
                    recordSet.Fields().GetItems(i - 1)->DataType != dcMemo)
                    (void)recordSet.GetFieldAsVariant(i, record);
            }
        }
        recordSet.FreeRecBuf(record);
    } catch (const Exception&) {
        // Refused input: the driver's and the runtime's own errors.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        std::abort();
    }
    return 0;
}
