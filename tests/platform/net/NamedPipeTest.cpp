/*
 * Checks the named-pipe layer, which maps local pipe names to Unix-domain sockets in a pipe folder
 * and serves them through the TPipeCalls table that PipeCalls() returns. Most tests make a
 * PipeFolderScope and start a UnixListener on the socket file that a pipe name maps to. They then
 * open, write, read, peek and close through the table, while the test plays the server on the
 * accepted descriptor. Error cases check that GetLastError() holds the errno value or pipe code
 * and that PipeErrorMessage gives its text. Tests that wait install a ManualClock, so the time-out
 * is counted on it.
 */
#include "platform/net/NamedPipe.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "tests/platform/net/UnixListener.h"
#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace {

// A private pipe folder for the length of a test.
class PipeFolderScope {
public:
    // Sets the global pipe folder for every later mapping. The destructor sets it back to empty,
    // which the first test shows means TempFolder(), so a test's private folder never carries into
    // the next test.
    PipeFolderScope() { SetPipeFolder(dir_.Path()); }
    ~PipeFolderScope() { SetPipeFolder(""); }
    // Gives the socket file that the pipe \\.\pipe\name maps to inside the private folder. A
    // listener has to be bound there before the client opens the pipe.
    [[nodiscard]] std::string Socket(const std::string& name) const { return dir_.File(name); }

private:
    TempDir dir_;
};

}  // namespace

TEST(NamedPipe, ALocalPipePathMapsToASocketInThePipeFolder)
{
    // Backslash and forward-slash forms both count as local pipes, and so does "PIPE" in capitals.
    // Only the final name part is kept after the folder.
    SetPipeFolder("/run/pipes");
    EXPECT_EQ(PipeSocketPath("\\\\.\\pipe\\MySQL"), "/run/pipes/MySQL");
    EXPECT_EQ(PipeSocketPath("//./PIPE/mysqld.sock"), "/run/pipes/mysqld.sock");
    // An empty folder falls back to the temporary folder.
    SetPipeFolder("");
    EXPECT_EQ(PipeFolder(), TempFolder());
}

TEST(NamedPipe, PathsThatAreNotLocalPipesMapToNothing)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"remote host", "\\\\server\\pipe\\MySQL"},
        {"no pipe word", "\\\\.\\pipes\\MySQL"},
        {"no name", "\\\\.\\pipe\\"},
        {"nested name", "\\\\.\\pipe\\a\\b"},
        {"single leading separator", "\\.\\pipe\\MySQL"},
        {"empty", ""},
    };
    // Each of these has the wrong host, the wrong middle word, no name, more than one name part or
    // too few leading separators, so it maps to empty text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PipeSocketPath(c.path), "");
    }
}

TEST(NamedPipe, OpensTalksToAndClosesALocalPipe)
{
    PipeFolderScope folder;
    UnixListener server(folder.Socket("MySQL"));
    TPipeCalls& calls = PipeCalls();
    const TPipeHandle handle = calls.CreateFile("\\\\.\\pipe\\MySQL");
    ASSERT_NE(handle, INVALID_PIPE_HANDLE);
    const int peer = server.Accept();
    ASSERT_GE(peer, 0);
    // A mode of 0 keeps the handle blocking, which the fcntl check on O_NONBLOCK confirms.
    EXPECT_TRUE(calls.SetNamedPipeHandleState(handle, 0));
    EXPECT_EQ(::fcntl(handle, F_GETFL) & O_NONBLOCK, 0);

    std::uint32_t done = 0;
    ASSERT_TRUE(calls.WriteFile(handle, "hello", 5, done));
    EXPECT_EQ(done, 5u);
    char received[8] = {};
    ASSERT_EQ(::read(peer, received, sizeof received), 5);
    ASSERT_EQ(::write(peer, "world", 5), 5);
    char answer[8] = {};
    ASSERT_TRUE(calls.ReadFile(handle, answer, sizeof answer, done));
    EXPECT_EQ(std::string(answer, done), "world");

    ::close(peer);
    // Once the peer has closed, a read fails rather than succeeding with zero bytes, and it resets
    // done to 0.
    EXPECT_FALSE(calls.ReadFile(handle, answer, sizeof answer, done));
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(calls.CloseHandle(handle));
}

TEST(NamedPipe, AMissingPipeFailsWithTheSystemReason)
{
    PipeFolderScope folder;
    EXPECT_EQ(PipeCalls().CreateFile("\\\\.\\pipe\\absent"), INVALID_PIPE_HANDLE);
    // A socket file that does not exist gives ENOENT and the system's text for it.
    EXPECT_EQ(GetLastError(), static_cast<unsigned>(ENOENT));
    EXPECT_EQ(PipeErrorMessage(GetLastError()), "No such file or directory");
}

TEST(NamedPipe, ARemotePipeIsNotSupported)
{
    EXPECT_EQ(PipeCalls().CreateFile("\\\\server\\pipe\\MySQL"), INVALID_PIPE_HANDLE);
    EXPECT_EQ(GetLastError(), static_cast<unsigned>(ENOTSUP));
    EXPECT_EQ(PipeErrorMessage(GetLastError()), "Operation not supported");
}

TEST(NamedPipe, ASocketWithoutAListenerIsBusy)
{
    PipeFolderScope folder;
    UnixListener server(folder.Socket("MySQL"));
    // Stop leaves the socket file in place with nobody listening. The layer reports this as
    // ERROR_PIPE_BUSY rather than as a missing pipe.
    server.Stop();
    EXPECT_EQ(PipeCalls().CreateFile("\\\\.\\pipe\\MySQL"), INVALID_PIPE_HANDLE);
    EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
    EXPECT_EQ(PipeErrorMessage(ERROR_PIPE_BUSY), "All pipe instances are busy.");
}

TEST(NamedPipe, WaitingForABusyPipeGivesUpAfterTheTimeOut)
{
    PipeFolderScope folder;
    UnixListener server(folder.Socket("MySQL"));
    server.Stop();
    ManualClock clock;
    ScopedClock useClock(clock);
    // With no listener, the wait keeps failing until 2000 ticks of the manual clock have passed.
    // It must stop within 100 ticks after that and set ETIMEDOUT.
    EXPECT_FALSE(PipeCalls().WaitNamedPipe("\\\\.\\pipe\\MySQL", 2000));
    EXPECT_EQ(GetLastError(), static_cast<unsigned>(ETIMEDOUT));
    EXPECT_GE(clock.Ticks(), 2000u);
    EXPECT_LT(clock.Ticks(), 2100u);
}

TEST(NamedPipe, AZeroWaitUsesTheDefaultWait)
{
    PipeFolderScope folder;
    UnixListener server(folder.Socket("MySQL"));
    server.Stop();
    ManualClock clock;
    ScopedClock useClock(clock);
    // A time-out of 0 means NMPWAIT_DEFAULT_MS, with less than 20 ticks of slack.
    EXPECT_FALSE(PipeCalls().WaitNamedPipe("\\\\.\\pipe\\MySQL", 0));
    EXPECT_GE(clock.Ticks(), NMPWAIT_DEFAULT_MS);
    EXPECT_LT(clock.Ticks(), NMPWAIT_DEFAULT_MS + 20);
}

TEST(NamedPipe, TheInstanceAWaitFoundIsTheOneTheNextOpenGets)
{
    PipeFolderScope folder;
    UnixListener server(folder.Socket("MySQL"));
    TPipeCalls& calls = PipeCalls();
    ASSERT_TRUE(calls.WaitNamedPipe("\\\\.\\pipe\\MySQL", 1000));
    const TPipeHandle handle = calls.CreateFile("\\\\.\\pipe\\MySQL");
    ASSERT_NE(handle, INVALID_PIPE_HANDLE);
    // Exactly one connection reached the server: the waited-for one.
    const int peer = server.Accept();
    ASSERT_GE(peer, 0);
    std::uint32_t done = 0;
    // The byte written through the handle reaching the first accepted socket shows that the open
    // used the connection the server accepted.
    ASSERT_TRUE(calls.WriteFile(handle, "x", 1, done));
    char byte = 0;
    EXPECT_EQ(::read(peer, &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    ::close(peer);
    calls.CloseHandle(handle);
}

TEST(NamedPipe, AnInstalledTableReplacesTheRealCalls)
{
    // Overrides only CreateFile, so that the test can tell the installed table from the real one.
    struct AlwaysBusy : TPipeCalls {
        TPipeHandle CreateFile(const AnsiString&) override
        {
            SetLastError(ERROR_PIPE_BUSY);
            return INVALID_PIPE_HANDLE;
        }
    } fake;
    {
        // While install is in scope, PipeCalls() returns the fake. On leaving the scope the
        // previous table comes back, which the check after the block confirms.
        ScopedPipeCalls install(fake);
        EXPECT_EQ(&PipeCalls(), &fake);
        EXPECT_EQ(PipeCalls().CreateFile("\\\\.\\pipe\\MySQL"), INVALID_PIPE_HANDLE);
    }
    EXPECT_NE(&PipeCalls(), &fake);
}

TEST(NamedPipe, ClosingAnInvalidHandleFails)
{
    // Closing INVALID_PIPE_HANDLE fails and sets EBADF.
    EXPECT_FALSE(PipeCalls().CloseHandle(INVALID_PIPE_HANDLE));
    EXPECT_EQ(GetLastError(), static_cast<unsigned>(EBADF));
}

TEST(NamedPipe, APeekSeesWaitingBytesAndTheEndWithoutTakingOrWaiting)
{
    PipeFolderScope folder;
    UnixListener server(folder.Socket("MySQL"));
    TPipeCalls& calls = PipeCalls();
    const TPipeHandle handle = calls.CreateFile("\\\\.\\pipe\\MySQL");
    ASSERT_NE(handle, INVALID_PIPE_HANDLE);
    const int peer = server.Accept();
    ASSERT_GE(peer, 0);
    // Starts at 9, so the check below shows that a peek with nothing waiting writes 0 rather than
    // leaving the value alone.
    std::uint32_t available = 9;
    EXPECT_TRUE(calls.PeekNamedPipe(handle, available));
    EXPECT_EQ(available, 0u);
    ASSERT_EQ(::write(peer, "abc", 3), 3);
    // A Unix socket has the bytes queued when the write returns.
    EXPECT_TRUE(calls.PeekNamedPipe(handle, available));
    EXPECT_EQ(available, 3u);
    char in[4] = {};
    std::uint32_t done = 0;
    ASSERT_TRUE(calls.ReadFile(handle, in, sizeof in, done));
    EXPECT_EQ(std::string(in, done), "abc");
    ::close(peer);
    // After the peer has closed and every byte has been read, a peek fails with EPIPE and also
    // sets available to 0.
    EXPECT_FALSE(calls.PeekNamedPipe(handle, available));
    EXPECT_EQ(GetLastError(), static_cast<unsigned>(EPIPE));
    EXPECT_EQ(available, 0u);
    EXPECT_TRUE(calls.CloseHandle(handle));
}
