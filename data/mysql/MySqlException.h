// The error of the in-process MySQL protocol and the client's own error texts.
//
// `EMySqlException` carries a MySQL error number beside its message. Numbers
// 2000 to 2047 are the client's own errors; their texts come from the table
// `ClientErrors`, the published client error messages, kept word for word
// (double blanks included) because callers and logs compare them. Any other
// number is the server's, with the server's own text. Server text is
// untrusted: it is carried as data and never pasted into SQL, HTML or paths.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <array>
#include <string>

// Client error numbers this client raises or reports.
enum : int {
    CR_MIN_ERROR = 2000,
    CR_UNKNOWN_ERROR = 2000,
    CR_CONN_HOST_ERROR = 2003,
    CR_SOCKET_CREATE_ERROR = 2004,
    CR_UNKNOWN_HOST = 2005,
    CR_SERVER_GONE_ERROR = 2006,
    CR_VERSION_ERROR = 2007,
    CR_SERVER_LOST = 2013,
    CR_COMMANDS_OUT_OF_SYNC = 2014,
    CR_NAMEDPIPEWAIT_ERROR = 2016,
    CR_NAMEDPIPEOPEN_ERROR = 2017,
    CR_NAMEDPIPESETSTATE_ERROR = 2018,
    CR_MALFORMED_PACKET = 2027,
    CR_NULL_POINTER = 2028,
    CR_NO_PREPARE_STMT = 2029,
    CR_NO_PARAMETERS_EXISTS = 2032,
    CR_UNKNOWN_PROTOCOL = 2046,
    CR_MAX_ERROR = 2047,
    // Past the table: raised with its own text (SecureAuthRefused).
    CR_SECURE_AUTH = 2049,
};

// Server numbers the packet layer raises itself.
enum : int {
    ER_NET_PACKETS_OUT_OF_ORDER = 1156,
    ER_NET_UNCOMPRESS_ERROR = 1157,
};

// Texts for 2000..2047, indexed by number - 2000.
extern const std::array<const char*, 48> ClientErrors;

// The table text for a client number, or "" outside 2000..2047.
AnsiString GetError(int code);

// The table text with its placeholders filled (the platform's Format).
template <typename... Args>
AnsiString GetError(int code, const Args&... args)
{
    return Format(GetError(code), args...);
}

// The text of CR_SECURE_AUTH: a server asked for the pre-4.1 password
// scheme and the connection does not allow it.
inline constexpr const char* SecureAuthRefused =
    "Connection using old (pre-4.1.1) authentication protocol refused (client option 'secure_auth' enabled)";

class EMySqlException : public Exception {
public:
    // The table text for `code`, unformatted ("" for numbers without one).
    explicit EMySqlException(int code) : Exception(GetError(code)), errorCode_(code) {}
    EMySqlException(int code, std::string message) : Exception(std::move(message)), errorCode_(code) {}

    [[nodiscard]] int ErrorCode() const noexcept { return errorCode_; }

    // Whether it is known that nothing of the command this error stopped
    // reached a server that could run it: no link could be made, the login
    // failed, the command's bytes could not all be written, or it went out
    // on a link the server had already ended. False says only that it may
    // have reached the server (a link lost after the command went out: it
    // may have run). The number and text stay what the client reports.
    [[nodiscard]] bool NotSent() const noexcept { return notSent_; }
    void SetNotSent() noexcept { notSent_ = true; }

private:
    int errorCode_;
    bool notSent_ = false;
};
