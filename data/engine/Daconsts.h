// The dataset engine's own message texts.
//
// Each message has a name (an enumerator below) and a text. The texts are
// used as they stand, with their differing final full stops; %s and %d are
// filled by the raising code through Format. A translation may replace a
// text by name at start-up (SetDaMessage); the names never change, and
// ResetDaMessages brings the original texts back. The MySQL layer keeps a
// table of its own.
//
// The names are scoped (TDaMessage::SFieldNotFound): the data-access
// runtime's message texts (platform/db/DBConsts.h) use some of the same
// names, and both are needed in one place.
#pragma once

#include "platform/rtl/Strings.h"

enum class TDaMessage {
    SUnknownDataType,         // "Unknown data type."
    SDataTypeNotSupported,    // "Data type is not supported."
    SFieldNotFound,           // "Field %s not found."
    SAttributeNotFount,       // "Attribute %s not found."
    SCannotConvertType,       // "Cannot convert type."
    SIllegalFilter,           // "Illegal filter expression."
    SNeedBlobType,            // "Field is not BLOB."
    SInvalidSharedObject,     // "Invalid SharedObject."
    SInvalidBlob,             // "Invalid BLOB."
    SBlobMustBeCached,        // "Blob must be in cached mode."
    SCachedAlreadyEnabled,    // "Cached is already enabled."
    SDataSetIsNotPrepared,    // "DataSet is not prepared."
    SInvalidKeyField,         // "Error in KeyFields string."
    SNotCachedUpdate,         // "Not in cached update mode."
    SConnectionNotDefined,    // "Connection is not defined."
    SCannotConnect,           // "Cannot connect to database."
    SMacroNotFound,           // "Macro %s not found."
    STransactionInProgress,   // "User transaction is already in progress."
    SUpdateFailed,            // "Update failed. Found %d records."
    SRefreshFailed,           // "Refresh failed. Found %d records."
    SInvalidFetchRows,        // "FetchRows must be 1..10000."
    SNoCorrespondParam,       // "Not found field corresponding parameter %s."
    SUnknownParamDataType,    // "Unknown type of parameter %s."
    SRecordChanged,           // "Record was changed by another user."
    STableNameNotDefined,     // "TableName must be defined."
    SStoredProcNotDefined,    // "StoredProcName must be defined."
    SConnectionIsClosed,      // "Operation is not allowed when the connection is closed"
    SCannotPerformIfPooling,  // "Operation is not allowed when Pooling is True"
    SMaxConnectionsReached,   // "Maximum connections reached in pool"
    SCannotChangeIsUnicode,   // "Cannot change IsUnicode if Size > 0"
    SColumnNotFound,          // "Column %s not found"
    SNoTimers,                // "Not enough timers available"
    DaMessageCount
};

// The current text of a message.
[[nodiscard]] const AnsiString& DaMessage(TDaMessage id);
// Replaces a text, for a translation. Not thread-safe: done at start-up.
void SetDaMessage(TDaMessage id, std::string_view text);
// The texts as shipped.
void ResetDaMessages();
