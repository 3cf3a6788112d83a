// The dataset engine's message table; see Daconsts.h.
#include "data/engine/Daconsts.h"

#include "platform/rtl/Exception.h"

#include <array>

namespace {

// In the order of the enumeration.
constexpr int kCount = static_cast<int>(TDaMessage::DaMessageCount);

// Indexed by each enumerator's value, so every text must stay at the same position as its
// enumerator, and an extra entry would not compile.
constexpr const char* kOriginal[kCount] = {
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

std::array<AnsiString, kCount>& Table()
{
    // The editable copy is built from kOriginal once, on the first call, through a function-local
    // static, so a caller during static initialisation still finds the table filled.
    static std::array<AnsiString, kCount> table = [] {
        std::array<AnsiString, kCount> t;
        for (int i = 0; i < kCount; ++i)
            t[static_cast<size_t>(i)] = kOriginal[i];
        return t;
    }();
    return table;
}

size_t Index(TDaMessage id)
{
    const auto index = static_cast<int>(id);
    // Rejects DaMessageCount and any value cast from outside the enumeration before it is used as
    // an array index.
    Assert(index >= 0 && index < kCount, "Unknown message id", "Daconsts");
    return static_cast<size_t>(index);
}

}  // namespace

// The reference points into the shared table, so a later SetDaMessage or ResetDaMessages changes
// the text it shows.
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
    // Each slot is overwritten from kOriginal, undoing every SetDaMessage made so far.
    for (int i = 0; i < kCount; ++i)
        Table()[static_cast<size_t>(i)] = kOriginal[i];
}
