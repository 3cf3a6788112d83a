// Fuzz target: text and binary row decoding, then every typed read of the
// values found, which must stay inside the row.
#include "data/mysql/MySqlBind.h"
#include "data/mysql/MySqlPackets.h"
#include "tests/data/mysql/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int columns = data[0] % 17;
    const bool binary = (data[1] & 0x80) != 0;
    const std::uint8_t types[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 252, 253, 254};
    TMySqlFieldInfos fields(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i)
        fields[static_cast<std::size_t>(i)].FieldType = types[(data[1] + i) % sizeof types];
    TMySqlBinds binds(columns);
    const TByteSpan row(data + 2, size - 2);
    bool decoded = false;
    ExpectOnlyProtocolErrors([&] {
        if (binary)
            DecodeBinaryRow(row, fields, binds);
        else
            DecodeTextRow(row, binds);
        decoded = true;
    });
    if (!decoded)
        return 0;
    for (TMySqlBind& bind : binds.Binds) {
        // Text parsers may refuse the value; the binary readers must not overrun.
        try {
            (void)bind.GetString();
            (void)bind.GetInt64();
            (void)bind.GetDouble();
        } catch (const Exception&) {
            // Refused input is an expected answer here; only a crash is a finding.
        }
    }
    return 0;
}
