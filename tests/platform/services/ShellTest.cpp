// Starting programs and opening documents through the launcher seam.
#include <gtest/gtest.h>

#include "platform/services/Shell.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each case is a command line and the arguments it must split into. The rows show the rules:
// quotes group text and are dropped, two quotes inside quotes give one quote, backslashes count
// only before a quote, and shell characters are ordinary text. For example, `a\\"b c"` gives one
// backslash, and then the quote opens a quoted run, so the result is `a\b c`.
TEST(SplitCommandLineTest, FollowsThePlatformRules)
{
    const struct {
        const char* text;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"1 82", {"1", "82"}},
        {"  1\t 82  ", {"1", "82"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"C:\\Program Files\\x", {"C:\\Program", "Files\\x"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"; rm -rf $HOME", {";", "rm", "-rf", "$HOME"}},
    };
    // Streaming the text into the failure message shows which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.text), c.arguments) << c.text;
}

// The six known failure codes each map to a fixed phrase. Any other value, such as 0 or 32 here,
// falls back to "error " plus the number, and kLaunchStarted gives an empty string.
TEST(LaunchErrorTextTest, PutsEachFailureInWords)
{
    const std::pair<std::uintptr_t, const char*> cases[] = {
        {SE_ERR_FNF, "the file does not exist"},
        {SE_ERR_PNF, "its folder does not exist"},
        {SE_ERR_ACCESSDENIED, "it may not be run (permission denied)"},
        {SE_ERR_OOM, "there is not enough memory to run it"},
        {ERROR_BAD_FORMAT, "it is not a program this computer can run"},
        {SE_ERR_NOASSOC, "there is no program to open it"},
        {0, "error 0"},
        {32, "error 32"},
        {kLaunchStarted, ""},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(LaunchErrorText(result), text) << result;
}

// Only the last path component counts, and its extension is matched without regard to case. So a
// folder named "app.exe", a bare "exe" and ".exe.txt" are not program names.
TEST(IsProgramNameTest, KnowsTheProgramExtensions)
{
    for (const char* name : {"Update.exe", "C:\\app\\UPDATE.EXE", "/opt/app/tool.com", "a.b.Exe"})
        EXPECT_TRUE(IsProgramName(name)) << name;
    for (const char* name : {"Update", "page.html", "C:\\app.exe\\readme", "/x.exe/y", "exe", ".exe.txt"})
        EXPECT_FALSE(IsProgramName(name)) << name;
}

// A scheme prefix makes an address, but a drive letter such as "C:" does not. A name that begins
// with a digit, such as "1x:", is not an address either.
TEST(IsAddressTest, TellsAddressesFromPaths)
{
    EXPECT_TRUE(IsAddress("http://example.test/page"));
    EXPECT_TRUE(IsAddress("https://example.test"));
    EXPECT_TRUE(IsAddress("mailto:someone@example.test"));
    EXPECT_FALSE(IsAddress("C:\\folder\\Update.exe"));
    EXPECT_FALSE(IsAddress("/folder/Update.exe"));
    EXPECT_FALSE(IsAddress("Update.exe"));
    EXPECT_FALSE(IsAddress("1x:thing"));
}

// ShellExecuteA passes each call to the installed launcher and returns that launcher's Result
// unchanged. Null verb, parameters and directory arrive as empty strings.
TEST(ShellExecuteTest, GoesToTheInstalledLauncher)
{
    auto owned = std::make_unique<TRecordingProcessLauncher>();
    // The raw pointer is kept before ownership moves into SetProcessLauncher, so the test can
    // still set Result and read Requests.
    TRecordingProcessLauncher* recorder = owned.get();
    SetProcessLauncher(std::move(owned));
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "C:\\app\\Update.exe", "1 82", nullptr, 5), kLaunchStarted);
    // Result is changed between the two calls, which shows the launcher is consulted on each call
    // and not once.
    recorder->Result = SE_ERR_FNF;
    EXPECT_EQ(ShellExecuteA(nullptr, nullptr, "http://example.test", nullptr, "", 1), SE_ERR_FNF);
    ASSERT_EQ(recorder->Requests().size(), 2U);
    const TLaunchRequest& first = recorder->Requests()[0];
    EXPECT_EQ(first.verb, "open");
    EXPECT_EQ(first.file, "C:\\app\\Update.exe");
    EXPECT_EQ(first.parameters, "1 82");
    EXPECT_EQ(first.directory, "");
    EXPECT_EQ(first.showCommand, 5);
    EXPECT_EQ(recorder->Requests()[1].verb, "");
    EXPECT_EQ(recorder->Requests()[1].parameters, "");
    // The recorder is taken out again so that later tests in the process do not record into it.
    SetProcessLauncher(nullptr);
}

// The real launcher, with programs that write their arguments to a file and
// a fake xdg-open first on the search path.
class SpawnLauncherTest : public ::testing::Test {
protected:
    // The folder name holds the process id and a space, so paths given to the launched scripts
    // contain a space. PATH gets the fake bin folder in front, so xdg-open resolves to the
    // recording script before any installed one.
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("mg shell " + std::to_string(::getpid()));
        fs::create_directories(folder / "bin");
        // getenv may return null; an empty string is stored instead so TearDown can always restore
        // PATH.
        oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        WriteScript(folder / "bin" / "xdg-open", folder / "opened.txt");
        ::setenv("PATH", ((folder / "bin").string() + ":" + oldPath).c_str(), 1);
        launcher = MakeSpawnProcessLauncher();
    }
    // PATH is restored before the folder is deleted, so the test never leaves a search path that
    // points into a removed folder.
    void TearDown() override
    {
        ::setenv("PATH", oldPath.c_str(), 1);
        fs::remove_all(folder);
    }

    // A program that writes its working folder and then each argument on a
    // line of `output`.
    static void WriteScript(const fs::path& path, const fs::path& output)
    {
        // The script writes to a ".tmp" file and then renames it. WaitForLines polls only for the
        // final name, so it never reads a file that is half written.
        std::ofstream(path) << "#!/bin/sh\npwd > \"" << output.string() << ".tmp\"\n"
                            << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" << output.string() << ".tmp\"; done\n"
                            << "mv \"" << output.string() << ".tmp\" \"" << output.string() << "\"\n";
        fs::permissions(path, fs::perms::owner_all);
    }

    // The lines the program wrote, once it has written them (the bound only
    // catches a hang).
    static std::vector<std::string> WaitForLines(const fs::path& output)
    {
        // The loop waits at most 3000 × 10 ms, which is 30 s, before it reads whatever exists.
        for (int i = 0; i < 3000 && !fs::exists(output); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::uintptr_t Launch(const std::string& file, const std::string& parameters, const std::string& directory = "")
    {
        return launcher->Launch({"open", file, parameters, directory, 5});
    }

    fs::path folder;
    std::string oldPath;
    std::unique_ptr<TProcessLauncher> launcher;
};

// lines[0] is the script's pwd, so six lines means one folder and five arguments. The quoted words
// arrive as one argument, and ";echo $HOME" arrives unexpanded, which shows the parameters never
// pass through a shell.
TEST_F(SpawnLauncherTest, StartsAProgramWithAnArgumentVector)
{
    WriteScript(folder / "Update.exe", folder / "update.txt");
    const std::string windowsPath = (folder / "Update.exe").string();
    EXPECT_EQ(Launch(windowsPath, "1 82 \"two words\" ;echo $HOME"), kLaunchStarted);
    const auto lines = WaitForLines(folder / "update.txt");
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[2], "82");
    EXPECT_EQ(lines[3], "two words");
    EXPECT_EQ(lines[4], ";echo");
    EXPECT_EQ(lines[5], "$HOME");
}

// The bare name "tool" is found in the given directory and not on PATH, and the pwd line shows the
// program runs there.
TEST_F(SpawnLauncherTest, RunsInTheGivenFolderAndFindsRelativeNamesThere)
{
    fs::create_directories(folder / "work");
    WriteScript(folder / "work" / "tool", folder / "tool.txt");
    EXPECT_EQ(Launch("tool", "x", (folder / "work").string()), kLaunchStarted);
    const auto lines = WaitForLines(folder / "tool.txt");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], (folder / "work").string());
    EXPECT_EQ(lines[1], "x");
}

// A file that is not a program goes to xdg-open as its one argument, and the parameters "ignored"
// are dropped. opened.txt is removed so the second wait sees fresh output and not the first
// result.
TEST_F(SpawnLauncherTest, OpensDocumentsAndAddressesWithXdgOpen)
{
    std::ofstream(folder / "page.html") << "<p>hello</p>";
    EXPECT_EQ(Launch((folder / "page.html").string(), "ignored"), kLaunchStarted);
    auto lines = WaitForLines(folder / "opened.txt");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1], (folder / "page.html").string());
    fs::remove(folder / "opened.txt");

    EXPECT_EQ(Launch("http://example.test/a b?c=1&d=2", ""), kLaunchStarted);
    lines = WaitForLines(folder / "opened.txt");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1], "http://example.test/a b?c=1&d=2");
}

// A missing file in an existing folder gives SE_ERR_FNF, while a missing folder, in the path or as
// the working directory, gives SE_ERR_PNF. A verb other than open gives SE_ERR_NOASSOC even for a
// runnable file.
TEST_F(SpawnLauncherTest, AnswersTheFailureCodes)
{
    EXPECT_EQ(Launch((folder / "missing.exe").string(), ""), SE_ERR_FNF);
    EXPECT_EQ(Launch((folder / "no folder" / "missing.exe").string(), ""), SE_ERR_PNF);
    EXPECT_EQ(Launch("x", "", (folder / "no folder").string()), SE_ERR_PNF);
    EXPECT_EQ(Launch("", ""), SE_ERR_FNF);
    EXPECT_EQ(launcher->Launch({"print", (folder / "bin" / "xdg-open").string(), "", "", 5}), SE_ERR_NOASSOC);
    // A file that claims to be a program but is none.
    std::ofstream(folder / "broken.exe") << "\x7f"
                                            "ELF but not really";
    fs::permissions(folder / "broken.exe", fs::perms::owner_all);
    // A file whose header claims to be a program but fails to run reports ERROR_BAD_FORMAT.
    EXPECT_EQ(Launch((folder / "broken.exe").string(), ""), ERROR_BAD_FORMAT);
    // A program's name that may not be executed is not opened as a document.
    for (const char* name : {"plain.exe", "PLAIN.COM"}) {
        std::ofstream(folder / name) << "#!/bin/sh\n";
        fs::permissions(folder / name, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(Launch((folder / name).string(), ""), SE_ERR_ACCESSDENIED) << name;
    }
    // With no opened.txt present, neither refused program name was handed to xdg-open as a
    // document.
    EXPECT_FALSE(fs::exists(folder / "opened.txt"));
    // Nothing to open documents with.
    ::setenv("PATH", "/nonexistent", 1);
    std::ofstream(folder / "doc.txt") << "text";
    // PATH now holds no xdg-open, so opening a document has nothing to use and reports
    // SE_ERR_NOASSOC.
    EXPECT_EQ(Launch((folder / "doc.txt").string(), ""), SE_ERR_NOASSOC);
}

}  // namespace
