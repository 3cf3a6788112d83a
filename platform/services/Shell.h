// Starting programs and opening documents and addresses: ShellExecute's
// "open" behind one launcher seam.
//
// The real launcher never goes through a shell. A program (a file the user
// may execute) is started with posix_spawn and an argument vector split
// from the parameter text by the platform's command-line rules; a document,
// a folder or an address ("http://...", "mailto:...") goes to `xdg-open` as
// one argument. The caller does not wait: the child runs on, and finished
// children are reaped at the next launch.
//
// A file named as a program of the platform (".exe", ".com") is always
// run as one: when it may not be executed the launch fails, as it does
// for a program the system cannot run; it never goes to `xdg-open`.
//
// Results are ShellExecute's: a value above 32 when the launch started,
// else one of the error codes below, which LaunchErrorText puts in words.
// A failure is always answered: the program does not start behind the
// caller's back. Tests install a recording launcher.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ShellExecute's error results (32 and below mean failure).
inline constexpr std::uintptr_t SE_ERR_FNF = 2;           // the file does not exist
inline constexpr std::uintptr_t SE_ERR_PNF = 3;           // its folder does not exist
inline constexpr std::uintptr_t SE_ERR_ACCESSDENIED = 5;  // not permitted
inline constexpr std::uintptr_t SE_ERR_OOM = 8;           // out of memory
inline constexpr std::uintptr_t ERROR_BAD_FORMAT = 11;    // not a program the system runs
inline constexpr std::uintptr_t SE_ERR_NOASSOC = 31;      // no way to open it (or an unknown verb)
// What a started launch answers (any value above 32 means success).
inline constexpr std::uintptr_t kLaunchStarted = 42;

// One ShellExecute call as the caller wrote it (Windows-1252 texts).
struct TLaunchRequest {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int showCommand = 0;
};

class TProcessLauncher {
public:
    virtual ~TProcessLauncher() = default;
    virtual std::uintptr_t Launch(const TLaunchRequest& request) = 0;
};

// Records every request and answers `Result` (kLaunchStarted unless a
// test sets an error code).
class TRecordingProcessLauncher final : public TProcessLauncher {
public:
    std::uintptr_t Launch(const TLaunchRequest& request) override
    {
        requests_.push_back(request);
        return Result;
    }
    [[nodiscard]] const std::vector<TLaunchRequest>& Requests() const { return requests_; }

    std::uintptr_t Result = kLaunchStarted;

private:
    std::vector<TLaunchRequest> requests_;
};

// The posix_spawn launcher (made by SetProcessLauncher(nullptr) and at
// first use).
[[nodiscard]] std::unique_ptr<TProcessLauncher> MakeSpawnProcessLauncher();
// Installs the launcher (nullptr: the real one). Owned from then on.
void SetProcessLauncher(std::unique_ptr<TProcessLauncher> launcher);
[[nodiscard]] TProcessLauncher& CurrentProcessLauncher();

// The parameter text split as the platform's programs split their command
// line: blanks and tabs separate, double quotes group (a doubled quote
// inside quotes is one quote), 2n backslashes before a quote are n and the
// quote counts, 2n + 1 are n and a literal quote; other backslashes stay.
[[nodiscard]] std::vector<std::string> SplitCommandLine(std::string_view parameters);
// The reason of a failed launch in words for a message ("the file does not
// exist"); empty for a result above 32.
[[nodiscard]] std::string LaunchErrorText(std::uintptr_t result);
// Whether the file name has a program's extension (".exe", ".com").
[[nodiscard]] bool IsProgramName(std::string_view file);
// Whether the text names an address ("scheme:..." with a scheme of two or
// more letters, so "C:\..." is a path).
[[nodiscard]] bool IsAddress(std::string_view file);

// The platform's call. `window` is not used; `verb` null or "" means
// "open"; `parameters` and `directory` may be null.
std::uintptr_t ShellExecuteA(void* window, const char* verb, const char* file, const char* parameters,
                             const char* directory, int showCommand);
