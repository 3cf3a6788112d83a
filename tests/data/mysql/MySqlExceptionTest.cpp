/*
 * Checks the client error table behind GetError and the two ways EMySqlException gets its message.
 * GetError maps a code to its text only for codes 2000 through 2047. It formats any extra
 * arguments printf-style into that text and returns an empty string for every other code.
 * EMySqlException keeps its code and takes either the table text, unformatted, or the message it
 * is given.
 */
#include "data/mysql/MySqlException.h"

#include <gtest/gtest.h>

TEST(ClientErrors, TextsAreLookedUpByNumberWithinTheClientRange)
{
    EXPECT_EQ(GetError(2000), "Unknown MySQL error");
    EXPECT_EQ(GetError(2013), "Lost connection to MySQL server during query");
    EXPECT_EQ(GetError(2014), "Commands out of sync;  You can't run this command now");
    EXPECT_EQ(GetError(2047), "Invalid connection handle");
    // 1999 and 2048 lie just outside the client range, and 1156 lies among the server codes, so
    // all three give an empty text.
    EXPECT_EQ(GetError(1999), "");
    EXPECT_EQ(GetError(2048), "");
    EXPECT_EQ(GetError(1156), "");
}

TEST(ClientErrors, TheTableHoldsTheTextsWordForWord)
{
    // Texts are compared verbatim, odd spacing and spelling included, so any edit to a table entry
    // makes this test fail.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {2002, "Can't connect to local MySQL server through socket '%-.64s' (%d)"},
        {2016, "Can't wait for named pipe to host: %s  pipe: %s (%s)"},
        {2035, "Using unsupported buffer type: %s  (parameter: %s)"},
        {2037, "Can't open shared memory. Request event don't create  (%s)"},
        {2044, "Can't open shared memory. Server abandoded and don't sent the answer event (%s)"},
        {2046, "Wrong or unknown protocol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetError(c.code), c.text);
    }
}

TEST(ClientErrors, TextsAreFormattedWithArguments)
{
    // The host and the number fill the "%s" and "%d" placeholders in order.
    EXPECT_EQ(GetError(2003, "db.example", 10061), "Can't connect to MySQL server on 'db.example' (10061)");
    EXPECT_EQ(GetError(2017, ".", "MySQL", "busy"), "Can't open named pipe to host: .  pipe: MySQL (busy)");
    // "%-.64s" cuts the host to 64 characters.
    EXPECT_EQ(GetError(2011, std::string(70, 'h')), std::string(64, 'h') + " via TCP/IP");
}

TEST(EMySqlException, TakesTheTableTextOrTheGivenMessage)
{
    const EMySqlException lost(2013);
    EXPECT_EQ(lost.ErrorCode(), 2013);
    EXPECT_EQ(lost.Message(), "Lost connection to MySQL server during query");

    const EMySqlException uncompress(1157);
    EXPECT_EQ(uncompress.ErrorCode(), 1157);
    // 1157 has no client text, so without a given message the exception carries an empty one.
    EXPECT_EQ(uncompress.Message(), "");

    const EMySqlException server(1045, "Access denied for user 'x'@'localhost' (using password: YES)");
    EXPECT_EQ(server.ErrorCode(), 1045);
    EXPECT_EQ(server.Message(), "Access denied for user 'x'@'localhost' (using password: YES)");
}

TEST(EMySqlException, TheTableTextIsUsedUnformatted)
{
    EXPECT_EQ(EMySqlException(2007).Message(), "Protocol mismatch. Server Version = %d Client Version = %d");
}
