// The dataset engine's message table; see Daconsts.h.
#include "data/engine/Daconsts.h"

#include "platform/rtl/Exception.h"

#include <array>

namespace {

// In the order of the enumeration.
constexpr const char* kOriginal[DaMessageCount] = {
    "Unknown data type.",
    "Data type is not supported.",
    "Field %s not found.",
    "Attribute %s not found.",
    "Cannot convert type.",
    "Illegal filter expression.",
    "Field is not BLOB.",
    "Invalid SharedObject.",
    "Invalid BLOB.",
    "Blob must be in cached mode.",
    "Cached is already enabled.",
    "DataSet is not prepared.",
    "Error in KeyFields string.",
    "Not in cached update mode.",
    "Connection is not defined.",
    "Cannot connect to database.",
    "Macro %s not found.",
    "User transaction is already in progress.",
    "Update failed. Found %d records.",
    "Refresh failed. Found %d records.",
    "FetchRows must be 1..10000.",
    "Not found field corresponding parameter %s.",
    "Unknown type of parameter %s.",
    "Record was changed by another user.",
    "TableName must be defined.",
    "StoredProcName must be defined.",
    "Operation is not allowed when the connection is closed",
    "Operation is not allowed when Pooling is True",
    "Maximum connections reached in pool",
    "Cannot change IsUnicode if Size > 0",
    "Column %s not found",
    "Not enough timers available",
};

std::array<AnsiString, DaMessageCount>& Table()
{
    static std::array<AnsiString, DaMessageCount> table = [] {
        std::array<AnsiString, DaMessageCount> t;
        for (int i = 0; i < DaMessageCount; ++i)
            t[static_cast<size_t>(i)] = kOriginal[i];
        return t;
    }();
    return table;
}

size_t Index(TDaMessage id)
{
    Assert(id >= 0 && id < DaMessageCount, "Unknown message id", "Daconsts");
    return static_cast<size_t>(id);
}

} // namespace

const AnsiString& DaMessage(TDaMessage id)
{
    return Table()[Index(id)];
}

void SetDaMessage(TDaMessage id, std::string_view text)
{
    Table()[Index(id)] = AnsiString(text);
}

void ResetDaMessages()
{
    for (int i = 0; i < DaMessageCount; ++i)
        Table()[static_cast<size_t>(i)] = kOriginal[i];
}
