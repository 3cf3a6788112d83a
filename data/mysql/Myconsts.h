// Message texts of the MySQL components, as resource strings by id.
//
// Each message is a record (id, name, default text). Code never copies the
// text at start-up: it loads it by id at the moment it raises, through
// `LoadMyString`, so a translation installed with `ReplaceMyString` changes
// every later message without touching the code that raises it. Ids 65504 to
// 65517 and 65520 to 65535 belong to this table; 65518 and 65519 are the
// engine's.
#pragma once

#include "platform/rtl/Strings.h"

struct TMyResString {
    int Id;
    const char* Name;  // the symbol's name, with its leading underscore
};

inline constexpr TMyResString SPrepareNotSupportedD{65504, "_SPrepareNotSupportedD"};
inline constexpr TMyResString SLockTableVsFetchAll{65505, "_SLockTableVsFetchAll"};
inline constexpr TMyResString SLockVsFetchAll{65506, "_SLockVsFetchAll"};
inline constexpr TMyResString SLockWOSelect{65507, "_SLockWOSelect"};
inline constexpr TMyResString SMustBeInTransaction{65508, "_SMustBeInTransaction"};
inline constexpr TMyResString SDateEncodeError{65509, "_SDateEncodeError"};
inline constexpr TMyResString SInvalidClientVersion{65510, "_SInvalidClientVersion"};
inline constexpr TMyResString STableMsgEvent{65511, "_STableMsgEvent"};
inline constexpr TMyResString SWrongTblCount{65512, "_SWrongTblCount"};
inline constexpr TMyResString SBHCaption{65513, "_SBHCaption"};
inline constexpr TMyResString SBHDatabase{65514, "_SBHDatabase"};
inline constexpr TMyResString SBHUsers{65515, "_SBHUsers"};
inline constexpr TMyResString SBHTableStruct{65516, "_SBHTableStruct"};
inline constexpr TMyResString SBHTableData{65517, "_SBHTableData"};
inline constexpr TMyResString SEmptySQLStatement{65520, "_SEmptySQLStatement"};
inline constexpr TMyResString SKeyFieldNotFound{65521, "_SKeyFieldNotFound"};
inline constexpr TMyResString SBadUpdatingTable{65522, "_SBadUpdatingTable"};
inline constexpr TMyResString SBadStatementType{65523, "_SBadStatementType"};
inline constexpr TMyResString SBadSQLObjectName{65524, "_SBadSQLObjectName"};
inline constexpr TMyResString SNoResultSet{65525, "_SNoResultSet"};
inline constexpr TMyResString SDataDirNotFound{65526, "_SDataDirNotFound"};
inline constexpr TMyResString SBaseDirNotFound{65527, "_SBaseDirNotFound"};
inline constexpr TMyResString SErrMsgNotFound{65528, "_SErrMsgNotFound"};
inline constexpr TMyResString SEServInitErr{65529, "_SEServInitErr"};
inline constexpr TMyResString SConnectionOpen{65530, "_SConnectionOpen"};
inline constexpr TMyResString SEmptyTableNames{65531, "_SEmptyTableNames"};
inline constexpr TMyResString SAreYouSureRestore{65532, "_SAreYouSureRestore"};
inline constexpr TMyResString SAreYouSureKill{65533, "_SAreYouSureKill"};
inline constexpr TMyResString SPrepareNotSupported{65534, "_SPrepareNotSupported"};
inline constexpr TMyResString SPrepareNotSupportedC{65535, "_SPrepareNotSupportedC"};

// The current text of a message: its replacement when one is installed, else
// the built-in text. An id outside this table gives "".
AnsiString LoadMyString(int id);
inline AnsiString LoadMyString(const TMyResString& message)
{
    return LoadMyString(message.Id);
}

// Installs a translated text for one id (an id outside the table is ignored);
// `RestoreMyStrings` drops every replacement.
void ReplaceMyString(int id, const AnsiString& text);
void RestoreMyStrings();
