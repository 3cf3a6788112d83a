/*
 * Checks that an error number turns into the C library's message text, and that RaiseLastOSError
 * throws an EOSError carrying both the number and a message built from it.
 */
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(SysErrorMessage, GivesTheSystemTextForAnErrorNumber)
{
    EXPECT_EQ(SysErrorMessage(ENOENT), "No such file or directory");
    EXPECT_EQ(SysErrorMessage(ENOTSUP), "Operation not supported");
}

TEST(EOSError, RaiseLastOSErrorNamesTheNumberAndTheText)
{
    try {
        RaiseLastOSError(ENOENT);
        FAIL() << "no exception";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<unsigned>(ENOENT));
        EXPECT_EQ(e.Message(), "System Error.  Code: 2.\r\nNo such file or directory");
    }
}
