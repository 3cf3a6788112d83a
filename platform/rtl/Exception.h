// The exception hierarchy every library of the program raises from.
//
// `Exception` carries the message text (Windows-1252, like every 8-bit string
// here). Library-specific exceptions derive from it in their own units; the
// classes below are the ones the platform itself raises or that several units
// share.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Text that cannot be read as a number, date or the requested variant type.
class EConvertError : public Exception {
    using Exception::Exception;
};

// The silent exception: the message loop and the default handler swallow it.
class EAbort : public Exception {
    using Exception::Exception;
};
[[noreturn]] void Abort();

class EDatabaseError : public Exception {
    using Exception::Exception;
};
class EOutOfResources : public Exception {
    using Exception::Exception;
};
class EOutOfMemory : public Exception {
    using Exception::Exception;
};
class EAbstractError : public Exception {
    using Exception::Exception;
};
class EListError : public Exception {
    using Exception::Exception;
};
class EInvalidOperation : public Exception {
    using Exception::Exception;
};
class EResNotFound : public Exception {
    using Exception::Exception;
};
class EClassNotFound : public Exception {
    using Exception::Exception;
};
class EPropertyError : public Exception {
    using Exception::Exception;
};

// Streams and files.
class EStreamError : public Exception {
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};

// A failed operating-system call, with its error number.
class EOSError : public Exception {
public:
    EOSError(std::string message, unsigned errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    unsigned ErrorCode() const noexcept { return errorCode_; }

private:
    unsigned errorCode_;
};

// The calling thread's last error number, as the system calls set it.
unsigned GetLastError();
void SetLastError(unsigned errorCode);

// The system's error numbers that more than one unit of the platform sets
// (units keep numbers only they use to themselves).
constexpr unsigned ERROR_FILE_NOT_FOUND = 2;
constexpr unsigned ERROR_INVALID_HANDLE = 6;
constexpr unsigned ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr unsigned ERROR_INVALID_DATA = 13;
constexpr unsigned ERROR_WRITE_FAULT = 29;
constexpr unsigned ERROR_INVALID_PARAMETER = 87;

// The system's text for an error number as GetLastError reports it.
std::string SysErrorMessage(unsigned errorCode);

// Raised by Win32Check-style wrappers: the message names the error number and
// the system's text for it.
[[noreturn]] void RaiseLastOSError(int errorNumber);

// Exceptions of the byte, stream and socket utility classes.
class ArgumentException : public Exception {
    using Exception::Exception;
};
class NotSupportedException : public Exception {
    using Exception::Exception;
};
class SocketException : public Exception {
public:
    SocketException(std::string message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    int ErrorCode() const noexcept { return errorCode_; }

private:
    int errorCode_;
};

// An internal consistency check that failed. It names the unit that made the
// check and is raised in every build: checks are never compiled out.
class EAssertionFailed : public Exception {
public:
    EAssertionFailed(const std::string& text, std::string unit)
        : Exception(text + " (" + unit + ")"), text_(text), unit_(std::move(unit))
    {}
    const std::string& Text() const noexcept { return text_; }
    const std::string& Unit() const noexcept { return unit_; }

private:
    std::string text_;
    std::string unit_;
};

// Raises EAssertionFailed when `condition` is false.
inline void Assert(bool condition, const char* text, const char* unit)
{
    if (!condition)
        throw EAssertionFailed(text, unit);
}
