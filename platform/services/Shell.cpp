// The launcher seam, the posix_spawn launcher and ShellExecuteA.
#include "platform/services/Shell.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/Strings.h"

#include <cctype>
#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so each child inherits this process's environment.
extern char** environ;

namespace {

// Null until first use or SetProcessLauncher; after either of those it always holds a launcher.
std::unique_ptr<TProcessLauncher>& Launcher()
{
    static std::unique_ptr<TProcessLauncher> launcher;
    return launcher;
}

// Maps a posix_spawn errno to a ShellExecute result: ENOENT gives 2, EPERM gives 5, and any errno
// not listed gives 31.
std::uintptr_t SpawnErrorResult(int error)
{
    switch (error) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case EAGAIN: return SE_ERR_OOM;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    default: return SE_ERR_NOASSOC;
    }
}

class TSpawnProcessLauncher final : public TProcessLauncher {
public:
    std::uintptr_t Launch(const TLaunchRequest& request) override
    {
        // Reaping happens only here, at the start of each launch.
        ReapChildren();
        if (!request.verb.empty() && !SameText(request.verb, "open"))
            return SE_ERR_NOASSOC;
        if (request.file.empty())
            return SE_ERR_FNF;
        std::string directory;
        // The working folder is checked before anything else, so a missing one gives SE_ERR_PNF
        // even for an address.
        if (!request.directory.empty()) {
            directory = NativePath(request.directory);
            if (!IsDirectory(directory))
                return SE_ERR_PNF;
        }
        if (IsAddress(request.file))
            return Spawn("xdg-open", {"xdg-open", AnsiToUtf8(request.file)}, directory, true);

        std::string path = NativePath(request.file);
        // Existence is checked by this process, not from the child's folder, so a relative name is
        // joined to the directory first: "a.txt" in "/tmp" becomes "/tmp/a.txt".
        if (!path.empty() && path.front() != '/' && !directory.empty())
            path = directory + "/" + path;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            const auto slash = path.rfind('/');
            // The parent folder decides between FNF and PNF: "/a/b/c.txt" checks "/a/b", "/c.txt"
            // checks "/", and "c.txt" checks ".".
            const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
            return IsDirectory(folder) ? SE_ERR_FNF : SE_ERR_PNF;
        }
        // A regular file this user may execute is run directly, with argv[0] the path and each
        // parameter converted to UTF-8.
        if (S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0) {
            std::vector<std::string> arguments{path};
            for (std::string& argument : SplitCommandLine(request.parameters))
                arguments.push_back(AnsiToUtf8(argument));
            return Spawn(path, arguments, directory, false);
        }
        // Checked only after the executable case fails, so a ".exe" that may not be run ends here
        // and never reaches xdg-open.
        if (IsProgramName(path))
            return SE_ERR_ACCESSDENIED;
        return Spawn("xdg-open", {"xdg-open", path}, directory, true);
    }

private:
    static bool IsDirectory(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    std::uintptr_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, bool searchPath)
    {
        // The pointers point into `arguments`, which outlives the spawn call; the vector must end
        // with nullptr.
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The chdir action applies to the child only; this process keeps its own folder.
        if (!directory.empty())
            posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        pid_t child = 0;
        // Only the xdg-open calls search PATH. For them ENOENT means xdg-open itself is missing,
        // so the answer is SE_ERR_NOASSOC rather than "file not found".
        const int error = searchPath ? posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ)
                                     : posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            return searchPath && error == ENOENT ? SE_ERR_NOASSOC : SpawnErrorResult(error);
        children_.push_back(child);
        return kLaunchStarted;
    }

    // Children that have ended are collected so none stays a zombie.
    void ReapChildren()
    {
        // waitpid with WNOHANG answers 0 while the child runs, which keeps it listed; a reaped pid
        // or an error (-1) drops it.
        std::erase_if(children_, [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; });
    }

    std::vector<pid_t> children_;
};

}  // namespace

std::unique_ptr<TProcessLauncher> MakeSpawnProcessLauncher()
{
    return std::make_unique<TSpawnProcessLauncher>();
}

void SetProcessLauncher(std::unique_ptr<TProcessLauncher> launcher)
{
    // Passing nullptr restores the posix_spawn launcher rather than leaving none.
    Launcher() = launcher != nullptr ? std::move(launcher) : MakeSpawnProcessLauncher();
}

TProcessLauncher& CurrentProcessLauncher()
{
    if (Launcher() == nullptr)
        Launcher() = MakeSpawnProcessLauncher();
    return *Launcher();
}

// Example: x\\"y z" has two backslashes before the quote, so one backslash stays and the quote
// opens grouping; the blank is kept, giving the single argument x\y z.
std::vector<std::string> SplitCommandLine(std::string_view text)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= n)
            return arguments;
        std::string argument;
        bool quoted = false;
        // While quoted, blanks do not end the argument, and an unclosed quote runs to the end of
        // the text.
        while (i < n && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            if (text[i] == '\\') {
                std::size_t backslashes = 0;
                while (i < n && text[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < n && text[i] == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (text[i] == '"') {
                // Inside quotes, "a""b" gives a"b, and the text stays quoted after the pair.
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += text[i++];
            }
        }
        // Pushed even when empty, so a bare "" yields one empty argument.
        arguments.push_back(std::move(argument));
    }
}

std::string LaunchErrorText(std::uintptr_t result)
{
    switch (result) {
    case SE_ERR_FNF: return "the file does not exist";
    case SE_ERR_PNF: return "its folder does not exist";
    case SE_ERR_ACCESSDENIED: return "it may not be run (permission denied)";
    case SE_ERR_OOM: return "there is not enough memory to run it";
    case ERROR_BAD_FORMAT: return "it is not a program this computer can run";
    case SE_ERR_NOASSOC: return "there is no program to open it";
    // Any failure code not listed above, such as 0, becomes "error 0".
    default: return result > 32 ? std::string() : "error " + std::to_string(result);
    }
}

bool IsProgramName(std::string_view file)
{
    // Both slash kinds end the folder part, so "C:\dir\app.EXE" gives ".EXE", which matches
    // case-insensitively; a dot in a folder name does not count.
    const auto slash = file.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot);
    return SameText(extension, ".exe") || SameText(extension, ".com");
}

bool IsAddress(std::string_view file)
{
    const auto colon = file.find(':');
    // The colon must be at index 2 or later, so "C:\x" (colon at 1) and ":x" are paths.
    if (colon == std::string_view::npos || colon < 2)
        return false;
    if (std::isalpha(static_cast<unsigned char>(file[0])) == 0)
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(file[i]);
        // Scheme characters are letters, digits, '+', '-' and '.', so "my file:x" is not an
        // address because of the blank.
        if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::uintptr_t ShellExecuteA(void*, const char* verb, const char* file, const char* parameters, const char* directory,
                             int showCommand)
{
    TLaunchRequest request;
    // Null texts become empty strings, and empty means "open" for the verb. The spawn launcher
    // never reads showCommand.
    request.verb = verb != nullptr ? verb : "";
    request.file = file != nullptr ? file : "";
    request.parameters = parameters != nullptr ? parameters : "";
    request.directory = directory != nullptr ? directory : "";
    request.showCommand = showCommand;
    return CurrentProcessLauncher().Launch(request);
}
