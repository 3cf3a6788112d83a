// The built-in texts of the MySQL component messages and their replacements.
#include "data/mysql/Myconsts.h"

#include "platform/rtl/Sync.h"

#include <map>
#include <mutex>

namespace {

// One id with its built-in text.
struct BuiltinText {
    int id;
    const char* text;
};

// Lookup is a linear scan, so the order of entries is not relied on. Ids 65518 and 65519 are
// absent.
constexpr BuiltinText builtinTexts[] = {
    {65504, "Prepare/UnPrepare is not supported by Options.Direct = True now"},
    {65505, "LockTable is not compatible with FetchAll = False"},
    {65506, "Lock is not compatible with FetchAll = False"},
    {65507, "Lock can be used only with queries returning resultset"},
    {65508, "Lock cannot be called outside transaction context"},
    {65509, "Invalid argument to date encode"},
    {65510, "Invalid client version"},
    {65511, "%s %s - %s"},
    {65512, "To execute BackupQuery TableNames must have not more than one table"},
    {65513, "-- Kelvark version: %s\r\n-- MySQL server version: %s\r\n-- MySQL client version: %s\r\n"
            "-- Script date %s\r\n"
            "-- ---------------------------------------------------------------------- \r\n"
            "-- Server: %s\r\n-- Database: %s\r\n\r\n"},
    {65514, "-- \r\n-- Database %s structure\r\n-- \r\n\r\n"},
    {65515, "-- \r\n-- User permissions\r\n-- \r\n\r\n"},
    {65516, "-- \r\n-- Table structure for table  %s\r\n-- \r\n\r\n"},
    {65517, "-- \r\n-- Dumping data for table %s\r\n-- \r\n\r\n"},
    {65520, "No SQL statement provided"},
    {65521, "%s: Key field '%s' not found"},
    {65522, "Wrong UpdatingTable value - table %s is unknown"},
    {65523, "Bad statement type"},
    {65524, "SQL Object name must be provided"},
    {65525, "Query must return exactly result set - use Execute"},
    {65526, "Path to the folder to store data %s not found."},
    {65527, "Path to the MySQL basedir %s not found."},
    {65528, "File %s not found."},
    {65529, "A call to an mysql_server_init failed"},
    {65530, "Cannot perform this operation on an open connection"},
    {65531, "No TableNames provided"},
    {65532, "Are you sure to restore data?"},
    {65533, "Are you sure to kill process?"},
    {65534, "Prepare/UnPrepare is not supported by Kelvark"},
    {65535, "Prepare/UnPrepare is not supported by this MySQL client version"},
};

// A null result marks an id as outside this table. LoadMyString and ReplaceMyString both use that
// as their test.
const char* BuiltinTextOf(int id)
{
    for (const BuiltinText& entry : builtinTexts) {
        if (entry.id == id)
            return entry.text;
    }
    return nullptr;
}

// Replacements may be installed from any thread while another raises.
TCriticalSection replacementLock;
// A function-local static is built on first use, so no call depends on the order in which globals
// are initialised.
std::map<int, AnsiString>& Replacements()
{
    static std::map<int, AnsiString> replacements;
    return replacements;
}

}  // namespace

AnsiString LoadMyString(int id)
{
    // An unknown id returns an empty string without taking the lock.
    const char* builtin = BuiltinTextOf(id);
    if (!builtin)
        return AnsiString();
    // The lock covers both the find and the copy of the replacement, so a concurrent
    // ReplaceMyString or RestoreMyStrings cannot change the entry while it is read.
    std::lock_guard guard(replacementLock);
    auto found = Replacements().find(id);
    return found != Replacements().end() ? found->second : AnsiString(builtin);
}

void ReplaceMyString(int id, const AnsiString& text)
{
    // Texts for ids outside the table are dropped, so the map only ever holds table ids.
    if (!BuiltinTextOf(id))
        return;
    std::lock_guard guard(replacementLock);
    // Installing twice for the same id overwrites the earlier replacement.
    Replacements()[id] = text;
}

void RestoreMyStrings()
{
    std::lock_guard guard(replacementLock);
    // With the map empty, every id falls back to its built-in text.
    Replacements().clear();
}
