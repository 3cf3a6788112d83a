// Named-pipe transport: opening with busy retries, and single transfers.
#include "data/mysql/MySqlVioPipe.h"

#include "data/mysql/MySqlException.h"
#include "platform/rtl/Exception.h"

#include <algorithm>

TMySqlVioPipe::TMySqlVioPipe(AnsiString host, int port, AnsiString pipeName)
    : Host(std::move(host)), Port(port), PipeName(std::move(pipeName))
{}

TMySqlVioPipe::~TMySqlVioPipe()
{
    // A transport dropped without Close, for example after a failed handshake, still releases its
    // pipe handle here.
    if (Handle != INVALID_PIPE_HANDLE)
        PipeCalls().CloseHandle(Handle);
}

AnsiString TMySqlVioPipe::PipePath() const
{
    return "\\\\" + Host + "\\pipe\\" + PipeName;
}

void TMySqlVioPipe::RaisePipeError(int code, unsigned systemError) const
{
    throw EMySqlException(code, GetError(code, Host, PipeName, PipeErrorMessage(systemError)));
}

// Defaults are filled in before the path is built: an empty name becomes "MySQL", and an empty
// host or "localhost" becomes ".", giving "\\.\pipe\MySQL".
void TMySqlVioPipe::Connect()
{
    if (PipeName.empty())
        PipeName = "MySQL";
    if (Host.empty() || SameText(Host, "localhost"))
        Host = ".";
    const AnsiString path = PipePath();
    TPipeCalls& calls = PipeCalls();
    TPipeHandle handle = INVALID_PIPE_HANDLE;
    // Only ERROR_PIPE_BUSY loops: it waits for a free instance and tries again. Any other open
    // error throws at once. After MaxBusyAttempts busy results the handle is still invalid, and
    // the check after the loop raises.
    for (int attempt = 0; attempt < MaxBusyAttempts; ++attempt) {
        handle = calls.CreateFile(path);
        if (handle != INVALID_PIPE_HANDLE)
            break;
        const unsigned error = GetLastError();
        if (error != ERROR_PIPE_BUSY)
            throw EMySqlException(CR_NAMEDPIPEOPEN_ERROR, PipeErrorMessage(error));
        // The wait is in milliseconds: Timeout 5 gives 5000, and a zero or negative Timeout gives
        // 0.
        const std::uint32_t waitMs = Timeout > 0 ? static_cast<std::uint32_t>(Timeout) * 1000u : 0u;
        if (!calls.WaitNamedPipe(path, waitMs))
            RaisePipeError(CR_NAMEDPIPEWAIT_ERROR, GetLastError());
    }
    if (handle == INVALID_PIPE_HANDLE)
        RaisePipeError(CR_NAMEDPIPEOPEN_ERROR, GetLastError());
    // Handle is assigned only once the state is set, so IsOpen stays false after any failure. Here
    // the handle is closed before raising so it is not left open.
    if (!calls.SetNamedPipeHandleState(handle, 0)) {
        const unsigned error = GetLastError();
        calls.CloseHandle(handle);
        Handle = INVALID_PIPE_HANDLE;
        RaisePipeError(CR_NAMEDPIPESETSTATE_ERROR, error);
    }
    Handle = handle;
}

// Close also accepts an already closed handle. The read-ahead is reset so that bytes buffered from
// this connection are never served after a reconnect.
void TMySqlVioPipe::Close()
{
    if (Handle != INVALID_PIPE_HANDLE)
        PipeCalls().CloseHandle(Handle);
    Handle = INVALID_PIPE_HANDLE;
    readAhead_.Reset();
}

int TMySqlVioPipe::ReadNoWait(std::uint8_t* bytes, int offset, int count)
{
    // Reads are served from the read-ahead buffer. The callback refills it with one ReadFile, and
    // a failed read counts as 0 bytes.
    return readAhead_.Read(bytes + offset, count, [this](std::uint8_t* dest, int size) {
        std::uint32_t done = 0;
        if (!PipeCalls().ReadFile(Handle, dest, static_cast<std::uint32_t>(size), done))
            return 0;
        return static_cast<int>(done);
    });
}

int TMySqlVioPipe::WriteNoWait(const std::uint8_t* bytes, int offset, int count)
{
    std::uint32_t done = 0;
    // One call sends at most MaxWriteChunk bytes: a count of 100000 gives 65535, and the caller
    // gets back the number actually written, or 0 on failure.
    const auto chunk = static_cast<std::uint32_t>(std::min(count, MaxWriteChunk));
    if (!PipeCalls().WriteFile(Handle, bytes + offset, chunk, done))
        return 0;
    return static_cast<int>(done);
}

bool TMySqlVioPipe::PeekEnded()
{
    std::uint32_t available = 0;
    // Answers true when the peek fails or bytes are waiting. It answers false only when the peek
    // succeeds with nothing available.
    return !PipeCalls().PeekNamedPipe(Handle, available) || available > 0;
}
