// Feeds arbitrary SQL text to macro scanning and expansion, to the command
// component's parameter finder, and arbitrary
// bytes to the older stored form of macro values. Errors of the lexer
// (unknown characters) and of a short or inconsistent stream are allowed;
// crashes and hangs are not. Expanding with every macro empty and inactive
// must never make the text longer.
#include "data/engine/DBAccess.h"
#include "data/engine/Macros.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const AnsiString text(reinterpret_cast<const char*>(data), size);
    TMacros macros;
    try {
        macros.Scan(text);
        for (int i = 0; i < macros.Count(); ++i)
            macros[i]->SetActive(false);
        AnsiString sql = text;
        macros.Expand(sql);
        if (sql.size() > text.size())
            __builtin_trap();
        for (int i = 0; i < macros.Count(); ++i)
            macros[i]->SetValue("v");
        sql = text;
        macros.Expand(sql);
    } catch (const Exception&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    try {
        TCustomDASQL sql(nullptr);
        sql.SQL()->SetText(text);
    } catch (const Exception&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    try {
        TStringStream stream(text);
        macros.ReadBinaryData(stream);
    } catch (const Exception&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    return 0;
}
