/*
 * Turns Windows-style path text into POSIX paths and wraps the system calls that take them.
 * NameStart finds where the file name begins, and every splitting helper depends on it. Every file
 * call passes its argument through NativePath before the system sees it. The program-folder
 * override is the only shared state, and folderLock guards it. A listing works in three steps:
 * FindFirst opens the folder into a TFindState owned through the record's shared pointer, FindNext
 * reads and filters entries, and FindClose (or dropping the record) closes the folder.
 */
#include "platform/rtl/Paths.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

bool IsSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

bool HasDrivePrefix(std::string_view path)
{
    // Only an ASCII letter followed by ':' counts as a drive, so "1:" and ":x" are plain names.
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::mutex folderLock;
// Empty means no override is set. folderLock guards this value.
AnsiString programFolderOverride;

// Position just after the last separator or drive prefix: where the file name starts.
size_t NameStart(std::string_view path)
{
    // For "C:\a\b.txt" the scan stops at the '\' before "b" and returns 5. The drive prefix is
    // never searched, so "C:x" gives 2.
    size_t start = HasDrivePrefix(path) ? 2 : 0;
    for (size_t i = path.size(); i > start; --i)
        if (IsSeparator(path[i - 1]))
            return i;
    return start;
}

}  // namespace

AnsiString NormalizePath(std::string_view path)
{
    // The drive is dropped rather than mapped, so "C:\data" becomes "/data".
    if (HasDrivePrefix(path))
        path.remove_prefix(2);
    AnsiString out;
    out.reserve(path.size());
    for (char ch : path) {
        if (IsSeparator(ch)) {
            // Runs of separators collapse to one, so "a\\b//c" becomes "a/b/c". Leading and
            // trailing separators are kept.
            if (!out.empty() && out.back() == '/')
                continue;
            out.push_back('/');
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

std::string NativePath(std::string_view path)
{
    return AnsiToUtf8(NormalizePath(path));
}

AnsiString ExeName()
{
    std::string buffer(4096, '\0');
    // readlink writes no terminating NUL and returns a byte count, so the buffer is cut to n. On
    // failure the result is empty.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    buffer.resize(static_cast<size_t>(n));
    return Utf8ToAnsi(buffer);
}

AnsiString ProgramFolder()
{
    {
        std::lock_guard guard(folderLock);
        // The copy is returned while the guard is still held, so a concurrent SetProgramFolder
        // cannot tear it.
        if (!programFolderOverride.empty())
            return programFolderOverride;
    }
    // Without an override the folder is derived from the executable on every call. An empty
    // ExeName gives an empty folder.
    return ExtractFilePath(ExeName());
}

void SetProgramFolder(std::string_view folder)
{
    std::lock_guard guard(folderLock);
    // Storing the override with a trailing delimiter makes both branches of ProgramFolder end in a
    // separator.
    programFolderOverride = folder.empty() ? AnsiString() : IncludeTrailingPathDelimiter(folder);
}

AnsiString ExtractFilePath(std::string_view fileName)
{
    return AnsiString(fileName.substr(0, NameStart(fileName)));
}

AnsiString ExtractFileDir(std::string_view fileName)
{
    size_t start = NameStart(fileName);
    size_t end = start;
    // Keep a root separator ("/" or "C:\") so the result is still a folder.
    size_t root = HasDrivePrefix(fileName) ? 3 : 1;
    // "/a/b" ends at 3 and drops the separator, giving "/a". "/b" stays "/" and "C:\b" stays
    // "C:\". A bare "b" gives an empty text.
    if (end > root && IsSeparator(fileName[end - 1]))
        --end;
    return AnsiString(fileName.substr(0, end));
}

AnsiString ExtractFileName(std::string_view fileName)
{
    return AnsiString(fileName.substr(NameStart(fileName)));
}

AnsiString ExtractFileExt(std::string_view fileName)
{
    std::string_view name = fileName.substr(NameStart(fileName));
    // Only the name part is searched, so "dir.v2/readme" has no extension. "a.tar.gz" gives ".gz"
    // and "x." gives ".".
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? AnsiString() : AnsiString(name.substr(dot));
}

AnsiString ChangeFileExt(std::string_view fileName, std::string_view extension)
{
    size_t start = NameStart(fileName);
    size_t dot = fileName.rfind('.');
    // A last dot before the name start belongs to a folder. "a.b/c" with ".txt" becomes
    // "a.b/c.txt", and an empty extension strips the old one.
    size_t end = (dot == std::string_view::npos || dot < start) ? fileName.size() : dot;
    return AnsiString(fileName.substr(0, end)) + AnsiString(extension);
}

AnsiString IncludeTrailingPathDelimiter(std::string_view path)
{
    AnsiString out(path);
    // An empty text becomes "/".
    if (out.empty() || !IsSeparator(out.back()))
        out.push_back('/');
    return out;
}

AnsiString ExcludeTrailingPathDelimiter(std::string_view path)
{
    AnsiString out(path);
    // The size limit keeps a lone root, so "//" becomes "/".
    while (out.size() > 1 && IsSeparator(out.back()))
        out.pop_back();
    return out;
}

bool FileExists(std::string_view fileName)
{
    struct stat info {};
    // stat follows symbolic links, and folders and devices do not count as files.
    return stat(NativePath(fileName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(std::string_view directory)
{
    struct stat info {};
    return stat(NativePath(directory).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(std::string_view fileName)
{
    return unlink(NativePath(fileName).c_str()) == 0;
}

bool RenameFile(std::string_view oldName, std::string_view newName)
{
    // On POSIX, rename replaces an existing target.
    return rename(NativePath(oldName).c_str(), NativePath(newName).c_str()) == 0;
}

bool CopyFile(std::string_view source, std::string_view target, bool failIfExists)
{
    const std::string from = NativePath(source);
    const std::string to = NativePath(target);
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info {};
    // Checking through the open descriptor makes sure the file tested is the one being read.
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(in);
        return false;
    }
    // This early check only saves work. The link below settles a target that appears later.
    if (failIfExists && access(to.c_str(), F_OK) == 0) {
        close(in);
        return false;
    }
    // Write beside the target and rename over it, so a failed copy never
    // leaves a half-written file under the target's name.
    std::string scratch = to + ".copyXXXXXX";
    // mkstemp fills in the X's and creates the file exclusively. Because it sits in the target's
    // folder, the final rename or link stays on one file system.
    int out = mkstemp(scratch.data());
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // write may take fewer bytes than asked, so the loop keeps going until all n bytes are
        // written.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A zero-byte write counts as failure so the loop cannot spin.
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // mkstemp creates the file as 0600, so the source's permission bits are copied onto it. The
    // result of this call is ignored.
    fchmod(out, info.st_mode & 07777);
    // A failing close can report a delayed write error, so it fails the copy.
    ok = (close(out) == 0) && ok;
    close(in);
    if (ok && failIfExists) {
        // link() fails when the target appeared meanwhile: no overwrite.
        ok = link(scratch.c_str(), to.c_str()) == 0;
        // The scratch name is removed in both outcomes. On success the target keeps the data as
        // its own link.
        unlink(scratch.c_str());
        return ok;
    }
    if (ok)
        ok = rename(scratch.c_str(), to.c_str()) == 0;
    if (!ok)
        unlink(scratch.c_str());
    return ok;
}

bool CreateDir(std::string_view directory)
{
    // Mode 0777 is reduced by the umask. The call fails when the folder already exists.
    return mkdir(NativePath(directory).c_str(), 0777) == 0;
}

bool ForceDirectories(std::string_view directory)
{
    // "a\b\c\" becomes "a/b/c", so ExtractFileDir yields the parent "a/b".
    AnsiString path = ExcludeTrailingPathDelimiter(NormalizePath(directory));
    if (path.empty())
        return false;
    if (DirectoryExists(path))
        return true;
    AnsiString parent = ExtractFileDir(path);
    // The check parent != path stops the recursion at "/", whose parent is itself. A relative
    // single name has an empty parent and skips the recursion.
    if (!parent.empty() && parent != path && !ForceDirectories(parent))
        return false;
    // Checking DirectoryExists again accepts a folder that another process created meanwhile.
    return CreateDir(path) || DirectoryExists(path);
}

namespace {

// The DOS date of a modification time in local time, or -1.
int32_t LocalFileDate(time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    TDateTime stamp = 0;
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    if (!TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, 0, stamp))
        return -1;
    return DateTimeToFileDate(stamp);
}

}  // namespace

int32_t FileAge(std::string_view fileName)
{
    struct stat info {};
    if (stat(NativePath(fileName).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return LocalFileDate(info.st_mtime);
}

int64_t FileSizeOf(std::string_view fileName)
{
    struct stat info {};
    if (stat(NativePath(fileName).c_str(), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

AnsiString GetCurrentDir()
{
    std::string buffer(4096, '\0');
    // getcwd fails when the path exceeds the buffer or the folder is gone, and the result is then
    // empty.
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return {};
    // The buffer is trimmed to the text that getcwd wrote before its NUL.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return Utf8ToAnsi(buffer);
}

// --- Folder listings ------------------------------------------------------------

bool MatchesMask(std::string_view name, std::string_view mask)
{
    // Uppercasing both sides makes the comparison case-blind.
    const AnsiString n = AnsiUpperCase(name);
    const AnsiString m = AnsiUpperCase(mask);
    // Greedy matching that backs up to the last "*" on a mismatch: linear
    // in practice, never exponential.
    std::size_t ni = 0;
    std::size_t mi = 0;
    std::size_t starAt = AnsiString::npos;
    std::size_t starName = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
            ++ni;
            ++mi;
        } else if (mi < m.size() && m[mi] == '*') {
            // A star first matches nothing. Its mask position and name position are remembered for
            // backing up.
            starAt = mi++;
            starName = ni;
        } else if (starAt != AnsiString::npos) {
            // The star absorbs one more name character and matching resumes after it. "*.EXE"
            // against "A.B.EXE" fails at "B" and later succeeds at ".EXE".
            mi = starAt + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest.
    while (mi < m.size() && m[mi] == '*')
        ++mi;
    // "*.*" takes names without a dot too, as it always has.
    return mi == m.size() || m.substr(mi) == ".*";
}

// Owns the open folder. It cannot be copied, so closedir runs once, when the last shared owner
// goes.
struct TFindState {
    DIR* dir = nullptr;
    std::string folder;  // native, with a trailing '/'
    AnsiString mask;
    TFindState() = default;
    TFindState(const TFindState&) = delete;
    TFindState& operator=(const TFindState&) = delete;
    ~TFindState()
    {
        if (dir != nullptr)
            closedir(dir);
    }
};

namespace {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorNoMoreFiles = 18;

}  // namespace

int FindFirst(std::string_view path, int attr, TSearchRec& rec)
{
    // A reused record first drops its earlier listing.
    FindClose(rec);
    auto state = std::make_shared<TFindState>();
    const AnsiString folder = ExtractFilePath(path);
    // "logs\*.csv" lists "logs/" with the mask "*.csv". A bare mask lists the working folder.
    state->folder = folder.empty() ? std::string("./") : NativePath(IncludeTrailingPathDelimiter(folder));
    state->mask = ExtractFileName(path);
    state->dir = opendir(state->folder.c_str());
    if (state->dir == nullptr)
        return errno == EACCES ? kErrorAccessDenied : kErrorPathNotFound;
    // This holds the hidden, system and folder bits that attr did not ask for. For attr =
    // faDirectory it is faHidden|faSysFile. Read-only is never excluded.
    rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faDirectory);
    rec.FindHandle = std::move(state);
    const int result = FindNext(rec);
    if (result == 0)
        return 0;
    // When the first FindNext finds nothing, the listing is closed and the call reports 2.
    FindClose(rec);
    return kErrorFileNotFound;
}

int FindNext(TSearchRec& rec)
{
    TFindState* state = rec.FindHandle.get();
    if (state == nullptr || state->dir == nullptr)
        return kErrorNoMoreFiles;
    while (const dirent* entry = readdir(state->dir)) {
        const std::string_view native = entry->d_name;
        if (native == "." || native == "..")
            continue;
        const AnsiString name = Utf8ToAnsi(native);
        // An empty mask, from a path ending in a separator, takes every entry.
        if (!state->mask.empty() && !MatchesMask(name, state->mask))
            continue;
        struct stat info {};
        const std::string full = state->folder + std::string(native);
        // A link is what it points at; a dangling one is no entry.
        if (stat(full.c_str(), &info) != 0)
            continue;
        int attributes = 0;
        if (S_ISDIR(info.st_mode))
            attributes |= faDirectory;
        else if (!S_ISREG(info.st_mode))
            attributes |= faSysFile;  // devices, pipes, sockets
        if (name.front() == '.')
            attributes |= faHidden;
        if ((info.st_mode & S_IWUSR) == 0)
            attributes |= faReadOnly;
        // Entries with an excluded attribute are skipped, and reading goes on.
        if ((attributes & rec.ExcludeAttr) != 0)
            continue;
        rec.Attr = attributes;
        rec.Name = name;
        rec.Size = S_ISDIR(info.st_mode) ? 0 : static_cast<int64_t>(info.st_size);
        // Time is -1 when the date cannot be encoded.
        rec.Time = LocalFileDate(info.st_mtime);
        return 0;
    }
    return kErrorNoMoreFiles;
}

void FindClose(TSearchRec& rec)
{
    // Records copied from this one share the handle, so the folder stays open until the last of
    // them drops it.
    rec.FindHandle.reset();
}

AnsiString TempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR is treated as unset.
    return IncludeTrailingPathDelimiter(Utf8ToAnsi(dir && *dir ? dir : "/tmp"));
}

TTempFile::TTempFile(std::string_view prefix)
{
    std::string pattern = NativePath(TempFolder() + AnsiString(prefix)) + "XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw EFCreateError("Cannot create a temporary file in " + TempFolder());
    // Only the name is kept. The descriptor is closed at once.
    close(fd);
    name_ = Utf8ToAnsi(pattern);
}

TTempFile::~TTempFile()
{
    // A failed unlink is ignored.
    unlink(NativePath(name_).c_str());
}
