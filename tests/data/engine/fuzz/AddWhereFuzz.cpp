// Feeds arbitrary SQL text and conditions to the WHERE insertion: the first
// line of the input is the condition, the rest the statement. Errors of the
// lexer (unknown characters) are allowed; crashes and hangs are not. A
// condition that is not blank either leaves the text unchanged (no SELECT)
// or appears in the result.
#include "data/engine/DBAccess.h"

#include "tests/data/engine/TestDADataSet.h"

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const AnsiString input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const AnsiString condition = lineEnd == AnsiString::npos ? AnsiString() : input.substr(0, lineEnd);
    const AnsiString sql = lineEnd == AnsiString::npos ? input : input.substr(lineEnd + 1);
    const TParserClass lexer = [](const AnsiString& text) { return std::make_unique<TTestSQLParser>(text); };
    for (bool omitComment : {false, true}) {
        try {
            const AnsiString result = AddWhereCondition(sql, condition, lexer, omitComment, kWhereCode, kSelectCode);
            if (result != sql && result.find(condition) == AnsiString::npos)
                __builtin_trap();
        } catch (const Exception&) {
            // Refused input is an expected answer here; only a crash is a finding.
        }
    }
    return 0;
}
