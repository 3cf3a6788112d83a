/*
 * Tests for the message table. LoadMyString returns the text for a resource constant or a numeric
 * id, and ids with no entry give an empty string. ReplaceMyString overrides the texts of ids in
 * the table until RestoreMyStrings puts the originals back.
 */
#include "data/mysql/Myconsts.h"

#include <gtest/gtest.h>

TEST(Myconsts, MessagesAreLoadedByIdWhenRaised)
{
    EXPECT_EQ(LoadMyString(SPrepareNotSupportedD), "Prepare/UnPrepare is not supported by Options.Direct = True now");
    EXPECT_EQ(LoadMyString(SInvalidClientVersion), "Invalid client version");
    EXPECT_EQ(LoadMyString(SEmptySQLStatement), "No SQL statement provided");
    EXPECT_EQ(LoadMyString(SConnectionOpen), "Cannot perform this operation on an open connection");
    EXPECT_EQ(LoadMyString(SPrepareNotSupportedC), "Prepare/UnPrepare is not supported by this MySQL client version");
    EXPECT_EQ(LoadMyString(SBHTableStruct), "-- \r\n-- Table structure for table  %s\r\n-- \r\n\r\n");
    // A resource constant pairs a numeric Id with a Name.
    EXPECT_EQ(SEServInitErr.Id, 65529);
    EXPECT_STREQ(SEServInitErr.Name, "_SEServInitErr");
}

TEST(Myconsts, IdsOutsideTheTableHaveNoText)
{
    // These ids have no entry in the table and load as empty strings.
    EXPECT_EQ(LoadMyString(65518), "");
    EXPECT_EQ(LoadMyString(65519), "");
    EXPECT_EQ(LoadMyString(65503), "");
}

TEST(Myconsts, AReplacementChangesLaterLoadsUntilRestored)
{
    ReplaceMyString(SEmptySQLStatement.Id, "Keine SQL-Anweisung");
    // Replacing an id with no entry changes nothing: it still loads empty afterwards.
    ReplaceMyString(65518, "not ours");
    EXPECT_EQ(LoadMyString(SEmptySQLStatement), "Keine SQL-Anweisung");
    EXPECT_EQ(LoadMyString(65518), "");
    // RestoreMyStrings undoes the replacement, so later tests see the original texts.
    RestoreMyStrings();
    EXPECT_EQ(LoadMyString(SEmptySQLStatement), "No SQL statement provided");
}
