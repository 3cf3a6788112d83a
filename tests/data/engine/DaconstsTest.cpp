/*
 * Checks the message table that the data engine's errors draw on: each TDaMessage id maps to its
 * English text, with %s and %d left for the raising code to fill through Format. SetDaMessage
 * replaces one id's text until ResetDaMessages puts every default back, and the last test relies
 * on that reset to undo its change.
 */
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
        {TDaMessage::SUnknownDataType, "Unknown data type."},
        {TDaMessage::SDataTypeNotSupported, "Data type is not supported."},
        {TDaMessage::SFieldNotFound, "Field %s not found."},
        {TDaMessage::SAttributeNotFount, "Attribute %s not found."},
        {TDaMessage::SCannotConvertType, "Cannot convert type."},
        {TDaMessage::SIllegalFilter, "Illegal filter expression."},
        {TDaMessage::SNeedBlobType, "Field is not BLOB."},
        {TDaMessage::SInvalidSharedObject, "Invalid SharedObject."},
        {TDaMessage::SInvalidBlob, "Invalid BLOB."},
        {TDaMessage::SBlobMustBeCached, "Blob must be in cached mode."},
        {TDaMessage::SCachedAlreadyEnabled, "Cached is already enabled."},
        {TDaMessage::SDataSetIsNotPrepared, "DataSet is not prepared."},
        {TDaMessage::SInvalidKeyField, "Error in KeyFields string."},
        {TDaMessage::SNotCachedUpdate, "Not in cached update mode."},
        {TDaMessage::SConnectionNotDefined, "Connection is not defined."},
        {TDaMessage::SCannotConnect, "Cannot connect to database."},
        {TDaMessage::SMacroNotFound, "Macro %s not found."},
        {TDaMessage::STransactionInProgress, "User transaction is already in progress."},
        {TDaMessage::SUpdateFailed, "Update failed. Found %d records."},
        {TDaMessage::SRefreshFailed, "Refresh failed. Found %d records."},
        {TDaMessage::SInvalidFetchRows, "FetchRows must be 1..10000."},
        {TDaMessage::SNoCorrespondParam, "Not found field corresponding parameter %s."},
        {TDaMessage::SUnknownParamDataType, "Unknown type of parameter %s."},
        {TDaMessage::SRecordChanged, "Record was changed by another user."},
        {TDaMessage::STableNameNotDefined, "TableName must be defined."},
        {TDaMessage::SStoredProcNotDefined, "StoredProcName must be defined."},
        {TDaMessage::SConnectionIsClosed, "Operation is not allowed when the connection is closed"},
        {TDaMessage::SCannotPerformIfPooling, "Operation is not allowed when Pooling is True"},
        {TDaMessage::SMaxConnectionsReached, "Maximum connections reached in pool"},
        {TDaMessage::SCannotChangeIsUnicode, "Cannot change IsUnicode if Size > 0"},
        {TDaMessage::SColumnNotFound, "Column %s not found"},
        {TDaMessage::SNoTimers, "Not enough timers available"},
    };
    // Matching the number of cases to DaMessageCount and rejecting repeated ids means every id has
    // exactly one case here. A new id without a text in this table fails the test.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(TDaMessage::DaMessageCount));
    std::set<int> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DaMessage(c.id), c.text);
        EXPECT_TRUE(seen.insert(static_cast<int>(c.id)).second);
    }
}

TEST(Daconsts, TextsAreFilledByTheRaisingCode)
{
    // The stored texts keep their placeholders: Price fills %s, and 2 fills %d.
    EXPECT_EQ(Format(DaMessage(TDaMessage::SFieldNotFound), "Price"), "Field Price not found.");
    EXPECT_EQ(Format(DaMessage(TDaMessage::SUpdateFailed), 2), "Update failed. Found 2 records.");
}

TEST(Daconsts, ATranslationReplacesTextsByNameUntilReset)
{
    // The replacement changes only SInvalidBlob. Later DaMessage calls see it until
    // ResetDaMessages runs, so the reset restores the default for the tests after this one.
    SetDaMessage(TDaMessage::SInvalidBlob, "BLOB ungueltig.");
    EXPECT_EQ(DaMessage(TDaMessage::SInvalidBlob), "BLOB ungueltig.");
    EXPECT_EQ(DaMessage(TDaMessage::SNeedBlobType), "Field is not BLOB.");
    ResetDaMessages();
    EXPECT_EQ(DaMessage(TDaMessage::SInvalidBlob), "Invalid BLOB.");
}
