/*
 * Tests for the named-pipe MySQL transport. FakePipeCalls is installed through ScopedPipeCalls, so
 * Connect, Write and Close reach it instead of the system. It records the paths opened, the wait
 * timeouts, the write sizes and the handles closed, and it fails on demand. That lets a test check
 * how the pipe path is built from host and name, how busy pipes are retried, and which error code
 * and message each failure gives. The last two tests use SetPipeFolder to map the pipe onto a Unix
 * socket in a temporary directory, with a UnixListener as the server, and each resets the folder
 * to empty when done.
 */
#include "data/mysql/MySqlVioPipe.h"

#include "data/mysql/MySqlException.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "tests/platform/net/UnixListener.h"
#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Pipe calls that record what the transport asked and fail where told to.
class FakePipeCalls : public TPipeCalls {
public:
    // Every path passed to CreateFile, failed attempts included, so a test can count the attempts
    // Connect made.
    std::vector<std::string> opened;
    // Timeout in milliseconds of each WaitNamedPipe call; SetTimeout(5) shows up here as 5000.
    std::vector<std::uint32_t> waits;
    // Byte count of each WriteFile call, which shows how Write splits a large buffer.
    std::vector<std::uint32_t> writeSizes;
    std::vector<TPipeHandle> closed;
    int busyOpens = 0;       // this many opens report ERROR_PIPE_BUSY first
    unsigned openError = 0;  // an open that fails with this error
    // waitFails and modeFails make WaitNamedPipe or SetNamedPipeHandleState fail with ETIMEDOUT or
    // EINVAL, whose system text ends up inside the expected messages.
    bool waitFails = false;
    bool modeFails = false;

    // openError is checked before busyOpens, so a set error fails every open whatever the busy
    // count is; otherwise the first busyOpens calls report busy and later ones succeed.
    TPipeHandle CreateFile(const AnsiString& path) override
    {
        opened.push_back(path);
        if (openError != 0) {
            SetLastError(openError);
            return INVALID_PIPE_HANDLE;
        }
        if (busyOpens > 0) {
            --busyOpens;
            SetLastError(ERROR_PIPE_BUSY);
            return INVALID_PIPE_HANDLE;
        }
        // Fixed handle that the tests compare against vio.Handle and the closed list.
        return 42;
    }
    bool WaitNamedPipe(const AnsiString&, std::uint32_t timeoutMs) override
    {
        waits.push_back(timeoutMs);
        if (waitFails) {
            SetLastError(ETIMEDOUT);
            return false;
        }
        return true;
    }
    bool SetNamedPipeHandleState(TPipeHandle, std::uint32_t) override
    {
        if (modeFails) {
            SetLastError(EINVAL);
            return false;
        }
        return true;
    }
    // Always reports the whole count as written, so only Write's own splitting shapes writeSizes.
    bool WriteFile(TPipeHandle, const void*, std::uint32_t count, std::uint32_t& done) override
    {
        writeSizes.push_back(count);
        done = count;
        return true;
    }
    bool CloseHandle(TPipeHandle handle) override
    {
        closed.push_back(handle);
        return true;
    }
};

// Passes only when body throws EMySqlException with exactly this code and message; an exception of
// another type is not caught here.
template <typename Body>
void ExpectMySqlError(int code, const std::string& message, Body body)
{
    try {
        body();
        ADD_FAILURE() << "no exception";
    } catch (const EMySqlException& e) {
        EXPECT_EQ(e.ErrorCode(), code);
        EXPECT_EQ(e.Message(), message);
    }
}

}  // namespace

// The host is compared with localhost without regard to case and becomes ".", and an empty pipe
// name falls back to MySQL, giving the path \\.\pipe\MySQL.
TEST(TMySqlVioPipe, LocalhostInAnyCaseAndNoNameOpenTheLocalPipeMySQL)
{
    FakePipeCalls fake;
    ScopedPipeCalls install(fake);
    TMySqlVioPipe vio("LOCALHOST", 3306, "");
    vio.Connect();
    ASSERT_EQ(fake.opened.size(), 1u);
    EXPECT_EQ(fake.opened[0], "\\\\.\\pipe\\MySQL");
    EXPECT_EQ(vio.Handle, 42);
    EXPECT_EQ(vio.Host, ".");
    // Close hands handle 42 to CloseHandle once and leaves the transport holding
    // INVALID_PIPE_HANDLE.
    vio.Close();
    EXPECT_EQ(vio.Handle, INVALID_PIPE_HANDLE);
    EXPECT_EQ(fake.closed, std::vector<TPipeHandle>{42});
}

TEST(TMySqlVioPipe, AnEmptyHostIsTheLocalHost)
{
    FakePipeCalls fake;
    ScopedPipeCalls install(fake);
    // An empty host maps to the local "." server, just as localhost does, and the given name
    // becomes the pipe's last path part.
    TMySqlVioPipe vio("", 0, "mysqld.sock");
    vio.Connect();
    EXPECT_EQ(fake.opened.at(0), "\\\\.\\pipe\\mysqld.sock");
}

// With two busy opens the sequence is: open busy, wait 5000 ms, open busy, wait 5000 ms, open
// succeeds. That is three opens and two waits, each wait using the SetTimeout seconds times 1000.
TEST(TMySqlVioPipe, ABusyPipeIsWaitedForAndOpenedAgain)
{
    FakePipeCalls fake;
    fake.busyOpens = 2;
    ScopedPipeCalls install(fake);
    TMySqlVioPipe vio(".", 0, "MySQL");
    vio.SetTimeout(5);
    vio.Connect();
    EXPECT_EQ(fake.opened.size(), 3u);
    EXPECT_EQ(fake.waits, (std::vector<std::uint32_t>{5000, 5000}));
    EXPECT_EQ(vio.Handle, 42);
}

// busyOpens of 1000 never runs out, so Connect gives up after exactly 100 opens. The message names
// the host and the pipe, separated by two spaces, with the busy text in parentheses.
TEST(TMySqlVioPipe, APipeStillBusyAfterAHundredAttemptsRaises2017)
{
    FakePipeCalls fake;
    fake.busyOpens = 1000;
    ScopedPipeCalls install(fake);
    TMySqlVioPipe vio(".", 0, "MySQL");
    ExpectMySqlError(2017, "Can't open named pipe to host: .  pipe: MySQL (All pipe instances are busy.)",
                     [&] { vio.Connect(); });
    EXPECT_EQ(fake.opened.size(), 100u);
    EXPECT_EQ(vio.Handle, INVALID_PIPE_HANDLE);
}

// A failed wait is reported as 2016, apart from the open error 2017, and carries the ETIMEDOUT
// text.
TEST(TMySqlVioPipe, AFailedWaitRaises2016)
{
    FakePipeCalls fake;
    fake.busyOpens = 1;
    fake.waitFails = true;
    ScopedPipeCalls install(fake);
    TMySqlVioPipe vio(".", 0, "MySQL");
    ExpectMySqlError(2016, "Can't wait for named pipe to host: .  pipe: MySQL (Connection timed out)",
                     [&] { vio.Connect(); });
}

// An open error other than busy gives 2017 with only the system text, no host or pipe, and is not
// retried: one open.
TEST(TMySqlVioPipe, AnOpenFailureRaises2017WithTheSystemText)
{
    FakePipeCalls fake;
    fake.openError = ENOENT;
    ScopedPipeCalls install(fake);
    TMySqlVioPipe vio(".", 0, "MySQL");
    ExpectMySqlError(2017, "No such file or directory", [&] { vio.Connect(); });
    EXPECT_EQ(fake.opened.size(), 1u);
}

// When the mode cannot be set after a successful open, handle 42 is closed before the exception
// leaves Connect, and the error code is 2018.
TEST(TMySqlVioPipe, AModeFailureClosesTheHandleAndRaises2018)
{
    FakePipeCalls fake;
    fake.modeFails = true;
    ScopedPipeCalls install(fake);
    TMySqlVioPipe vio(".", 0, "MySQL");
    ExpectMySqlError(2018, "Can't set state of named pipe to host: .  pipe: MySQL (Invalid argument)",
                     [&] { vio.Connect(); });
    EXPECT_EQ(fake.closed, std::vector<TPipeHandle>{42});
    EXPECT_EQ(vio.Handle, INVALID_PIPE_HANDLE);
}

// 100000 bytes go out as 65535 + 34465. The ManualClock is installed so any pause Write takes is
// recorded rather than waited out.
TEST(TMySqlVioPipe, LargeWritesGoOutInPiecesOfAtMost65535Bytes)
{
    ManualClock clock;
    ScopedClock use(clock);
    FakePipeCalls fake;
    ScopedPipeCalls install(fake);
    TMySqlVioPipe vio(".", 0, "MySQL");
    vio.Connect();
    const std::vector<std::uint8_t> data(100000, 7);
    EXPECT_EQ(vio.Write(data.data(), 0, 100000), 100000);
    EXPECT_EQ(fake.writeSizes, (std::vector<std::uint32_t>{65535, 34465}));
}

// Without Connect and with no fake installed, the timeout starts at 0 and SetTimeout just stores
// the new value; Port keeps the value given to the constructor.
TEST(TMySqlVioPipe, TheTimeOutIsOnlyStored)
{
    TMySqlVioPipe vio(".", 3306, "MySQL");
    EXPECT_EQ(vio.GetTimeout(), 0);
    vio.SetTimeout(12);
    EXPECT_EQ(vio.GetTimeout(), 12);
    EXPECT_EQ(vio.Port, 3306);
}

// SetPipeFolder maps the pipe name to a file of that name in the temporary directory, so a Unix
// socket listening there acts as the server. The inner block destroys listener and transport
// before the folder is reset.
TEST(TMySqlVioPipe, TalksToAServerOnTheMappedSocket)
{
    TempDir dir;
    SetPipeFolder(dir.Path());
    {
        UnixListener server(dir.File("MySQL"));
        TMySqlVioPipe vio("localhost", 0, "");
        vio.Connect();
        const int peer = server.Accept();
        ASSERT_GE(peer, 0);
        const std::uint8_t hello[] = {'h', 'i'};
        EXPECT_EQ(vio.Write(hello, 0, 2), 2);
        char received[4] = {};
        // The peer gets exactly the two bytes written, although its buffer has room for four.
        EXPECT_EQ(::read(peer, received, sizeof received), 2);
        ASSERT_EQ(::write(peer, "back", 4), 4);
        std::uint8_t in[4] = {};
        EXPECT_EQ(vio.Read(in, 0, 4), 4);
        EXPECT_EQ(std::string(in, in + 4), "back");
        ::close(peer);
        vio.Close();
    }
    SetPipeFolder("");
}

// PeerClosed is true whenever unread data waits, either in the socket or already pulled into the
// read-ahead buffer, and once the peer has closed. It is false before Connect, when everything has
// been read, and after Close.
TEST(TMySqlVioPipe, PeerClosedSeesBytesWaitingReadAheadOrNotAndTheEndOfThePipe)
{
    TempDir dir;
    SetPipeFolder(dir.Path());
    {
        UnixListener server(dir.File("MySQL"));
        TMySqlVioPipe vio("localhost", 0, "");
        EXPECT_FALSE(vio.PeerClosed());
        vio.Connect();
        const int peer = server.Accept();
        ASSERT_GE(peer, 0);
        EXPECT_FALSE(vio.PeerClosed());
        // A Unix socket has the bytes queued when the write returns.
        ASSERT_EQ(::write(peer, "abc", 3), 3);
        EXPECT_TRUE(vio.PeerClosed());
        std::uint8_t in[3] = {};
        // Reading one byte pulls all three into the read-ahead, so two stay buffered and
        // PeerClosed still reports them.
        ASSERT_EQ(vio.Read(in, 0, 1), 1);
        EXPECT_TRUE(vio.PeerClosed());  // read ahead
        ASSERT_EQ(vio.Read(in, 1, 2), 2);
        EXPECT_FALSE(vio.PeerClosed());
        ::close(peer);
        // After the peer closes, the end of the stream alone makes PeerClosed true with no bytes
        // waiting.
        EXPECT_TRUE(vio.PeerClosed());
        vio.Close();
        EXPECT_FALSE(vio.PeerClosed());
    }
    SetPipeFolder("");
}
