// Unix-domain sockets standing in for local named pipes.
#include "platform/net/NamedPipe.h"

#include "platform/net/Socket.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {

// The installed table is an atomic pointer, so a table swapped in on one thread is seen by
// PipeCalls on any other.
std::atomic<TPipeCalls*> installedCalls{nullptr};

std::mutex settingsLock;
// A function-local static, built on first use, so the setting exists before any caller reads it.
// Reads and writes go through settingsLock.
AnsiString& PipeFolderSetting()
{
    static AnsiString folder;
    return folder;
}

// Instances found by WaitNamedPipe and not yet taken by CreateFile, by path.
std::mutex reservedLock;
// Connected descriptors keyed by the exact path text. Because the key is that text, a later
// CreateFile must spell the path the same way to receive the reserved descriptor.
std::multimap<std::string, int>& ReservedInstances()
{
    static std::multimap<std::string, int> reserved;
    return reserved;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

enum class PathKind { Local, Remote, Malformed };

// Splits "\\host\pipe\name" into its host and name.
PathKind ParsePipePath(std::string_view path, std::string_view& name)
{
    // Worked example for "\\.\pipe\mysql": dropping the two leading separators leaves
    // ".\pipe\mysql". hostEnd becomes 1 and the host is ".". Since 7 <= 12, "pipe" is compared at
    // offset 2 and a separator is found at offset 6. The name is then "mysql", which gives Local.
    if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1]))
        return PathKind::Malformed;
    path.remove_prefix(2);
    std::size_t hostEnd = 0;
    while (hostEnd < path.size() && !IsSeparator(path[hostEnd]))
        ++hostEnd;
    const std::string_view host = path.substr(0, hostEnd);
    // hostEnd + 6 covers the separator, "pipe" and the next separator. It also rejects a path that
    // ends right after the host, where hostEnd equals the size.
    if (hostEnd + 6 > path.size() || !SameText(path.substr(hostEnd + 1, 4), "pipe") || !IsSeparator(path[hostEnd + 5]))
        return PathKind::Malformed;
    name = path.substr(hostEnd + 6);
    if (name.empty() || host.empty())
        return PathKind::Malformed;
    // A separator inside the name would put the socket file in a subfolder, so such a name is
    // refused.
    for (char c : name) {
        if (IsSeparator(c))
            return PathKind::Malformed;
    }
    return host == "." ? PathKind::Local : PathKind::Remote;
}

// Connects a new socket to the pipe's socket file. Answers the descriptor, or
// -1 with the Windows-style reason already in SetLastError.
int ConnectPipe(const AnsiString& path)
{
    std::string_view name;
    switch (ParsePipePath(path, name)) {
    case PathKind::Remote: SetLastError(ENOTSUP); return -1;
    case PathKind::Malformed: SetLastError(EINVAL); return -1;
    case PathKind::Local: break;
    }
    const std::string socketPath = NativePath(PipeFolder() + AnsiString(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Rejecting the equal size as well keeps at least one of the zeroed bytes of sun_path as the
    // string's terminator.
    if (socketPath.size() >= sizeof address.sun_path) {
        SetLastError(ENAMETOOLONG);
        return -1;
    }
    socketPath.copy(address.sun_path, socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(static_cast<unsigned>(errno));
        return -1;
    }
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        // A socket file without a listener, or one whose queue is full, is a
        // pipe whose instances are all busy: the caller may wait and retry.
        SetLastError(error == ECONNREFUSED || error == EAGAIN ? ERROR_PIPE_BUSY : static_cast<unsigned>(error));
        return -1;
    }
    return fd;
}

int TakeReservedInstance(const AnsiString& path)
{
    std::lock_guard guard(reservedLock);
    auto found = ReservedInstances().find(path);
    if (found == ReservedInstances().end())
        return -1;
    const int fd = found->second;
    ReservedInstances().erase(found);
    return fd;
}

}  // namespace

TPipeHandle TPipeCalls::CreateFile(const AnsiString& path)
{
    // A descriptor reserved by an earlier WaitNamedPipe is handed over before a new connection is
    // tried. This keeps the two calls to one connection.
    const int reserved = TakeReservedInstance(path);
    if (reserved >= 0)
        return reserved;
    return ConnectPipe(path);
}

bool TPipeCalls::WaitNamedPipe(const AnsiString& path, std::uint32_t timeoutMs)
{
    Clock& clock = CurrentClock();
    // Worked example: with a time-out of 0 the deadline is 50 ms ahead. Retrying every 10 ms then
    // makes roughly six connect attempts before ETIMEDOUT.
    const std::uint64_t deadline = clock.Ticks() + (timeoutMs == 0 ? NMPWAIT_DEFAULT_MS : timeoutMs);
    for (;;) {
        const int fd = ConnectPipe(path);
        if (fd >= 0) {
            std::lock_guard guard(reservedLock);
            // The connected descriptor is kept rather than closed, so the following CreateFile
            // gets this very instance. It is a multimap, so two waits on one path each keep their
            // own descriptor.
            ReservedInstances().emplace(path, fd);
            return true;
        }
        if (GetLastError() != ERROR_PIPE_BUSY)
            return false;
        if (clock.Ticks() >= deadline) {
            SetLastError(ETIMEDOUT);
            return false;
        }
        clock.Sleep(10);
    }
}

// The mode argument is ignored. Only O_NONBLOCK is cleared, and all other descriptor flags are
// kept.
bool TPipeCalls::SetNamedPipeHandleState(TPipeHandle handle, std::uint32_t /*mode*/)
{
    // Byte read mode is all a stream socket knows; blocking is the flag to set.
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        SetLastError(static_cast<unsigned>(errno));
        return false;
    }
    return true;
}

bool TPipeCalls::ReadFile(TPipeHandle handle, void* buffer, std::uint32_t count, std::uint32_t& done)
{
    done = 0;
    ssize_t received;
    do {
        received = ::recv(handle, buffer, count, 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        SetLastError(static_cast<unsigned>(errno));
        return false;
    }
    // A zero-byte read with a nonzero count is the peer's close, reported as EPIPE. A zero count
    // still succeeds with nothing done.
    if (received == 0 && count > 0) {
        SetLastError(EPIPE);
        return false;
    }
    done = static_cast<std::uint32_t>(received);
    return true;
}

bool TPipeCalls::WriteFile(TPipeHandle handle, const void* buffer, std::uint32_t count, std::uint32_t& done)
{
    done = 0;
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE failure instead of a SIGPIPE.
        // `done` may be less than `count`.
        sent = ::send(handle, buffer, count, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        SetLastError(static_cast<unsigned>(errno));
        return false;
    }
    done = static_cast<std::uint32_t>(sent);
    return true;
}

bool TPipeCalls::PeekNamedPipe(TPipeHandle handle, std::uint32_t& available)
{
    // A local pipe is a stream socket: the socket's look, in the pipe's words.
    available = 0;
    const int waiting = SocketPeek(handle);
    if (waiting > 0) {
        available = static_cast<std::uint32_t>(waiting);
        return true;
    }
    if (waiting == 0) {
        SetLastError(EPIPE);
        return false;
    }
    // Nothing waiting yet is success with `available` left at 0, not an error.
    if (WSAGetLastError() == WSAEWOULDBLOCK)
        return true;
    SetLastError(static_cast<unsigned>(WSAGetLastError()));
    return false;
}

bool TPipeCalls::CloseHandle(TPipeHandle handle)
{
    // A negative handle is refused with EBADF without calling close.
    if (handle < 0 || ::close(handle) != 0) {
        SetLastError(handle < 0 ? EBADF : static_cast<unsigned>(errno));
        return false;
    }
    return true;
}

TPipeCalls& PipeCalls()
{
    // The real table is a function-local static, used whenever no table is installed or after
    // nullptr restores it.
    static TPipeCalls real;
    TPipeCalls* installed = installedCalls.load();
    return installed ? *installed : real;
}

TPipeCalls* SetPipeCalls(TPipeCalls* calls)
{
    // Exchange hands back the previous table in one step, which ScopedPipeCalls restores on
    // destruction.
    return installedCalls.exchange(calls);
}

AnsiString PipeErrorMessage(unsigned error)
{
    if (error == ERROR_PIPE_BUSY)
        return "All pipe instances are busy.";
    return SysErrorMessage(error);
}

AnsiString PipeFolder()
{
    std::lock_guard guard(settingsLock);
    const AnsiString& folder = PipeFolderSetting();
    // An empty setting means the temporary folder. The folder is returned as a copy taken under
    // the lock.
    return folder.empty() ? TempFolder() : folder;
}

void SetPipeFolder(std::string_view folder)
{
    std::lock_guard guard(settingsLock);
    // A non-empty folder gets its trailing delimiter here, so PipeFolder() + name forms a path
    // without an extra separator.
    PipeFolderSetting() = folder.empty() ? AnsiString() : IncludeTrailingPathDelimiter(folder);
}

std::string PipeSocketPath(std::string_view pipePath)
{
    std::string_view name;
    // Remote and malformed paths both give "". The socket path is built exactly as ConnectPipe
    // builds it.
    if (ParsePipePath(pipePath, name) != PathKind::Local)
        return std::string();
    return NativePath(PipeFolder() + AnsiString(name));
}
