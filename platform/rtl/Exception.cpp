/*
 * Raises the platform's abort and operating-system exceptions, and keeps a per-thread last-error
 * number that GetLastError and SetLastError share with the system-call wrappers.
 */
#include "platform/rtl/Exception.h"

#include <cstring>

void Abort()
{
    throw EAbort("Operation aborted");
}

void RaiseLastOSError(int errorNumber)
{
    // Zero carries no system text, so it gets a generic message and error code 0.
    if (errorNumber == 0)
        throw EOSError("A call to an OS function failed", 0);
    throw EOSError("System Error.  Code: " + std::to_string(errorNumber) + ".\r\n" + std::strerror(errorNumber),
                   static_cast<unsigned>(errorNumber));
}

std::string SysErrorMessage(unsigned errorCode)
{
    return std::strerror(static_cast<int>(errorCode));
}

namespace {
// thread_local gives each thread its own value, so a call on one thread cannot overwrite the error
// another thread is about to read.
thread_local unsigned lastError = 0;
}  // namespace

unsigned GetLastError()
{
    return lastError;
}
void SetLastError(unsigned errorCode)
{
    lastError = errorCode;
}
