#include "data/engine/Daconsts.h"

#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <set>

TEST(Daconsts, EveryMessageHasItsText)
{
    struct Case {
        TDaMessage id;
        const char* text;
    };
    const Case cases[] = {
        {SUnknownDataType, "Unknown data type."},
        {SDataTypeNotSupported, "Data type is not supported."},
        {SFieldNotFound, "Field %s not found."},
        {SAttributeNotFount, "Attribute %s not found."},
        {SCannotConvertType, "Cannot convert type."},
        {SIllegalFilter, "Illegal filter expression."},
        {SNeedBlobType, "Field is not BLOB."},
        {SInvalidSharedObject, "Invalid SharedObject."},
        {SInvalidBlob, "Invalid BLOB."},
        {SBlobMustBeCached, "Blob must be in cached mode."},
        {SCachedAlreadyEnabled, "Cached is already enabled."},
        {SDataSetIsNotPrepared, "DataSet is not prepared."},
        {SInvalidKeyField, "Error in KeyFields string."},
        {SNotCachedUpdate, "Not in cached update mode."},
        {SConnectionNotDefined, "Connection is not defined."},
        {SCannotConnect, "Cannot connect to database."},
        {SMacroNotFound, "Macro %s not found."},
        {STransactionInProgress, "User transaction is already in progress."},
        {SUpdateFailed, "Update failed. Found %d records."},
        {SRefreshFailed, "Refresh failed. Found %d records."},
        {SInvalidFetchRows, "FetchRows must be 1..10000."},
        {SNoCorrespondParam, "Not found field corresponding parameter %s."},
        {SUnknownParamDataType, "Unknown type of parameter %s."},
        {SRecordChanged, "Record was changed by another user."},
        {STableNameNotDefined, "TableName must be defined."},
        {SStoredProcNotDefined, "StoredProcName must be defined."},
        {SConnectionIsClosed, "Operation is not allowed when the connection is closed"},
        {SCannotPerformIfPooling, "Operation is not allowed when Pooling is True"},
        {SMaxConnectionsReached, "Maximum connections reached in pool"},
        {SCannotChangeIsUnicode, "Cannot change IsUnicode if Size > 0"},
        {SColumnNotFound, "Column %s not found"},
        {SNoTimers, "Not enough timers available"},
    };
    ASSERT_EQ(std::size(cases), static_cast<size_t>(DaMessageCount));
    std::set<int> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DaMessage(c.id), c.text);
        EXPECT_TRUE(seen.insert(c.id).second);
    }
}

TEST(Daconsts, TextsAreFilledByTheRaisingCode)
{
    EXPECT_EQ(Format(DaMessage(SFieldNotFound), "Price"), "Field Price not found.");
    EXPECT_EQ(Format(DaMessage(SUpdateFailed), 2), "Update failed. Found 2 records.");
}

TEST(Daconsts, ATranslationReplacesTextsByNameUntilReset)
{
    SetDaMessage(SInvalidBlob, "BLOB ungueltig.");
    EXPECT_EQ(DaMessage(SInvalidBlob), "BLOB ungueltig.");
    EXPECT_EQ(DaMessage(SNeedBlobType), "Field is not BLOB.");
    ResetDaMessages();
    EXPECT_EQ(DaMessage(SInvalidBlob), "Invalid BLOB.");
}
