// Named pipes for the MySQL pipe transport, standing on Unix-domain sockets.
//
// The transport opens "\\host\pipe\name" with the Windows pipe calls. Here a
// path whose host is "." is a Unix-domain stream socket at
// `<pipe folder>/<name>`, where the pipe folder is a setting. A MySQL or
// MariaDB server listening on that socket speaks the same protocol as over
// its pipe, so the transport works unchanged.
//
// The calls sit behind `TPipeCalls`, an injectable table: the base class is
// the real implementation, and tests install a subclass that overrides the
// calls they want to fail (busy, wait, open, mode). Errors are reported as
// on Windows, through SetLastError: ERROR_PIPE_BUSY for a socket that exists
// but refuses (ECONNREFUSED, EAGAIN), an errno value otherwise (ENOENT for a
// missing pipe, ENOTSUP for a remote host), which SysErrorMessage turns into
// text.
#pragma once

#include "platform/rtl/Strings.h"

#include <cstdint>
#include <string_view>

using TPipeHandle = int;
inline constexpr TPipeHandle INVALID_PIPE_HANDLE = -1;

// Windows error numbers the pipe calls report by value.
inline constexpr unsigned ERROR_PIPE_BUSY = 231;

// How long WaitNamedPipe waits when given 0 ("the pipe's default").
inline constexpr std::uint32_t NMPWAIT_DEFAULT_MS = 50;

class TPipeCalls {
public:
    virtual ~TPipeCalls() = default;

    // CreateFileA(path, GENERIC_READ | GENERIC_WRITE, no sharing, no security,
    // OPEN_EXISTING, 0, none): a handle, or INVALID_PIPE_HANDLE with the
    // reason in GetLastError.
    virtual TPipeHandle CreateFile(const AnsiString& path);
    // Waits until an instance of the pipe can be opened or the time-out ends
    // (0 means NMPWAIT_DEFAULT_MS). The instance found is kept for the next
    // CreateFile of the same path, as a Windows server's pipe instance is.
    virtual bool WaitNamedPipe(const AnsiString& path, std::uint32_t timeoutMs);
    // Mode 0: byte read mode, blocking.
    virtual bool SetNamedPipeHandleState(TPipeHandle handle, std::uint32_t mode);
    // Bytes moved go to `done`; false on failure, and for ReadFile at the end
    // of the stream (the peer closed the pipe).
    virtual bool ReadFile(TPipeHandle handle, void* buffer, std::uint32_t count, std::uint32_t& done);
    virtual bool WriteFile(TPipeHandle handle, const void* buffer, std::uint32_t count, std::uint32_t& done);
    // Looks without waiting and without taking anything: the bytes waiting
    // go to `available` (0 when none). False when the peer has closed the
    // pipe and nothing is left (EPIPE, as ReadFile reports the end) or the
    // call failed.
    virtual bool PeekNamedPipe(TPipeHandle handle, std::uint32_t& available);
    virtual bool CloseHandle(TPipeHandle handle);
};

// The table in use: the real calls unless a test installed others.
TPipeCalls& PipeCalls();
// Installs `calls` (nullptr restores the real ones); answers the previous table.
TPipeCalls* SetPipeCalls(TPipeCalls* calls);

class ScopedPipeCalls {
public:
    explicit ScopedPipeCalls(TPipeCalls& calls) : previous_(SetPipeCalls(&calls)) {}
    ~ScopedPipeCalls() { SetPipeCalls(previous_); }
    ScopedPipeCalls(const ScopedPipeCalls&) = delete;
    ScopedPipeCalls& operator=(const ScopedPipeCalls&) = delete;

private:
    TPipeCalls* previous_;
};

// The text for an error the pipe calls reported: the system's text, and
// Windows' own for ERROR_PIPE_BUSY, which is no system error number here.
AnsiString PipeErrorMessage(unsigned error);

// The folder local pipes live in, with a trailing '/'; by default the
// temporary folder. Setting "" restores the default.
AnsiString PipeFolder();
void SetPipeFolder(std::string_view folder);

// The Unix socket a pipe path stands for, or "" when the path is not of the
// form "\\.\pipe\name" (the host "." only; "/" separators are accepted too).
std::string PipeSocketPath(std::string_view pipePath);
