/*
 * Checks the path layer that lets Windows-style names work on a POSIX file system. NormalizePath
 * and NativePath turn backslashes, doubled separators and drive prefixes into slash paths, and
 * NativePath also turns Windows-1252 bytes into UTF-8, while the Extract and ChangeFileExt helpers
 * split names at either separator. File calls, FileAge, MatchesMask, the FindFirst, FindNext and
 * FindClose listing, the program and current folders and TTempFile are tried on real files. Tests
 * that touch the disk work inside a ScratchFolder, and ReadAll and WriteAll go through NativePath
 * so they accept the same names as the code under test.
 */
#include "platform/rtl/Paths.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// A file that cannot be opened yields an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(NativePath(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The default open mode truncates an existing file, so a second call replaces its contents rather
// than appending to them.
void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(NativePath(path), std::ios::binary);
    out << text;
}

// A fresh folder under the temporary folder, removed with its files.
class ScratchFolder {
public:
    // mkdtemp replaces the six X characters with unique ones and creates the folder. The path is
    // turned back into the program's own encoding and given a trailing slash, so callers can add
    // names straight on.
    ScratchFolder()
    {
        std::string pattern = NativePath(TempFolder()) + "mg-paths-XXXXXX";
        path_ = Utf8ToAnsi(mkdtemp(pattern.data())) + "/";
    }
    // Removes the folder and everything under it through the shell, with the path in single
    // quotes.
    ~ScratchFolder() { std::system(("rm -rf '" + NativePath(path_) + "'").c_str()); }
    const AnsiString& Path() const { return path_; }

private:
    AnsiString path_;
};

}  // namespace

TEST(Paths, NormalisesWindowsStylePaths)
{
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // Drive letters are dropped rather than mapped, so "C:\my.cnf" becomes the root-level
    // "/my.cnf". A trailing separator survives, and every run of mixed separators collapses to one
    // slash.
    const Case cases[] = {
        {"doubled separator after the program folder", "/opt/mg/\\brantor.sui", "/opt/mg/brantor.sui"},
        {"leading backslash sound path", "/opt/mg\\sounds\\alert.wav", "/opt/mg/sounds/alert.wav"},
        {"relative resource path", "resources\\live-order-template.html", "resources/live-order-template.html"},
        {"runs of separators", "a\\\\//b", "a/b"},
        {"drive prefix dropped", "C:\\my.cnf", "/my.cnf"},
        {"folder with trailing separator", "Database\\", "Database/"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NormalizePath(c.in), c.out);
    }
    // NativePath also normalises, and it re-encodes the single byte 0xE9 as the two UTF-8 bytes
    // 0xC3 0xA9.
    EXPECT_EQ(NativePath("/tmp\\r\xE9sum\xE9.txt"), "/tmp/r\xC3\xA9sum\xC3\xA9.txt");
}

TEST(Paths, SplitsAtEitherSeparatorAndDrives)
{
    struct Case {
        const char* in;
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // ExtractFilePath keeps the trailing separator and ExtractFileDir drops it, except for the
    // root "/"; a bare drive "C:" counts as a path of its own. The extension comes from the last
    // dot of the name part only, so "dir.d/file" has none, and its case is kept.
    const Case cases[] = {
        {"X:\\other\\brantor.sui", "X:\\other\\", "X:\\other", "brantor.sui", ".sui"},
        {"/opt/mg/sounds/alert.wav", "/opt/mg/sounds/", "/opt/mg/sounds", "alert.wav", ".wav"},
        {"C:brantor.sui", "C:", "C:", "brantor.sui", ".sui"},
        {"archive.tar.gz", "", "", "archive.tar.gz", ".gz"},
        {"dir.d/file", "dir.d/", "dir.d", "file", ""},
        {"/", "/", "/", "", ""},
        {"photo.JPEG", "", "", "photo.JPEG", ".JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ExtractFilePath(c.in), c.path);
        EXPECT_EQ(ExtractFileDir(c.in), c.dir);
        EXPECT_EQ(ExtractFileName(c.in), c.name);
        EXPECT_EQ(ExtractFileExt(c.in), c.ext);
    }
    // The dot in "a.b" lies in the folder part, so ChangeFileExt appends rather than replaces.
    EXPECT_EQ(ChangeFileExt("a.b\\c", ".txt"), "a.b\\c.txt");
    EXPECT_EQ(ChangeFileExt("c.html", ".bak"), "c.bak");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/mg"), "/opt/mg/");
    // A backslash already counts as a trailing delimiter, while ExcludeTrailingPathDelimiter on
    // the next line strips the whole run of trailing slashes.
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\mg\\"), "C:\\mg\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/opt/mg//"), "/opt/mg");
}

TEST(Paths, ProgramFolderEndsInASeparatorAndCanBeMoved)
{
    AnsiString folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(ExtractFilePath(ExeName()), folder);
    // SetProgramFolder adds the trailing slash to the override, and the empty string two lines
    // down goes back to the default, the folder of the executable.
    SetProgramFolder("/srv/mg");
    EXPECT_EQ(ProgramFolder(), "/srv/mg/");
    SetProgramFolder("");
    EXPECT_EQ(ProgramFolder(), folder);
}

TEST(Paths, FileCallsAcceptWindowsStylePaths)
{
    ScratchFolder scratch;
    const AnsiString windowsStyle = scratch.Path() + "\\sounds\\\\alert.wav";
    EXPECT_FALSE(FileExists(windowsStyle));
    // ForceDirectories makes every missing level of the chain in one call.
    ASSERT_TRUE(ForceDirectories(scratch.Path() + "sounds\\deep\\er"));
    EXPECT_TRUE(DirectoryExists(scratch.Path() + "\\sounds\\deep"));
    WriteAll(scratch.Path() + "sounds/alert.wav", "RIFF");
    EXPECT_TRUE(FileExists(windowsStyle));
    EXPECT_FALSE(FileExists(scratch.Path() + "sounds"));  // a folder is not a file
    EXPECT_EQ(FileSizeOf(windowsStyle), 4);
    EXPECT_TRUE(DeleteFile(windowsStyle));
    // DeleteFile reports false once the file is already gone.
    EXPECT_FALSE(DeleteFile(windowsStyle));
}

TEST(Paths, CopyFileHonoursFailIfExists)
{
    ScratchFolder scratch;
    const AnsiString source = scratch.Path() + "page.html";
    const AnsiString target = scratch.Path() + "copy.html";
    WriteAll(source, "new");
    // With the flag true, an existing target is left alone and the call fails; with false, it is
    // overwritten.
    EXPECT_TRUE(CopyFile(source, target, true));
    EXPECT_EQ(ReadAll(target), "new");
    WriteAll(source, "newer");
    EXPECT_FALSE(CopyFile(source, target, true));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_TRUE(CopyFile(source, target, false));
    EXPECT_EQ(ReadAll(target), "newer");
    // A missing source fails without touching the target.
    EXPECT_FALSE(CopyFile(scratch.Path() + "missing", target, false));
    EXPECT_EQ(ReadAll(target), "newer");
}

TEST(Paths, FileAgeIsTheDosDateOfTheLocalModificationTime)
{
    EXPECT_EQ(FileAge("/nonexistent/mg/file"), -1);

    ScratchFolder scratch;
    const AnsiString feed = scratch.Path() + "feed.csv";
    WriteAll(feed, "1");
    // TZ is saved, set and applied with tzset because FileAge converts through local time; either
    // the previous value or the unset state is put back at the end.
    const char* saved = std::getenv("TZ");
    const std::string savedTz = saved ? saved : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // 2011-03-15 09:20:31 UTC is 10:20:31 in Berlin; DOS dates keep even seconds.
    timespec times[2] = {{1300180831, 0}, {1300180831, 0}};
    // Both the access and the modification times are set to the same instant; flags 0 follow
    // symbolic links.
    ASSERT_EQ(utimensat(AT_FDCWD, NativePath(feed).c_str(), times, 0), 0);
    EXPECT_EQ(FileAge(feed), 1047483023);
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Paths, MatchesMaskAsTheFileSystemComparesNames)
{
    struct TCase {
        const char* name;
        const char* mask;
        bool matches;
    };
    // Names compare without regard to case, and the "caf" row shows that case folding reaches
    // bytes beyond ASCII. "*.*" matches "notes" although it has no dot, "?" stands for exactly one
    // character, an empty mask matches nothing and "*" matches even the empty name. The last row,
    // six stars over 28 letters with no final c, must give false; a matcher that tries every split
    // for each star does a great deal of work on it.
    const TCase cases[] = {
        {"setup.exe", "*.exe", true},
        {"SETUP.EXE", "*.exe", true},
        {"Prices.Csv", "*.CSV", true},
        {"setup.exe.bak", "*.exe", false},
        {"setup.exe", "*.ex", false},
        {"setupexe", "*.exe", false},
        {"notes", "*.*", true},
        {"a.b.c", "*.*", true},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"feed-2011.csv", "feed*2011*", true},
        {"feed.csv", "feed*2011*", false},
        {"", "*", true},
        {"x", "", false},
        {"caf\xE9.txt", "CAF\xC9*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.mask);
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches);
    }
}

TEST(Paths, FindFirstListsTheMatchingEntriesOfAFolder)
{
    ScratchFolder scratch;
    WriteAll(scratch.Path() + "alpha.exe", "");
    WriteAll(scratch.Path() + "Beta.EXE", std::string(1025, 'x'));
    WriteAll(scratch.Path() + "gamma.txt", "g");
    WriteAll(scratch.Path() + ".hidden.exe", "h");
    ASSERT_TRUE(CreateDir(scratch.Path() + "Sub.exe"));
    // Taking away write permission makes FindFirst report alpha.exe as faReadOnly.
    ASSERT_EQ(chmod(NativePath(scratch.Path() + "alpha.exe").c_str(), 0444), 0);
    std::tm local{};
    local.tm_year = 2011 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 15;
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 31;
    local.tm_isdst = -1;
    // tm_isdst -1 lets mktime decide whether summer time applies on that date. The modification
    // time is 10:20:31 local time, yet the listed time reads 10:20:30 because odd seconds are not
    // kept.
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, NativePath(scratch.Path() + "Beta.EXE").c_str(), times, 0), 0);

    // Collects every entry by name until the search stops; the final result is expected to be 2
    // when nothing matched and 18 after the last entry, and FindClose runs either way.
    auto list = [&](const AnsiString& path, int attr) {
        std::map<std::string, TSearchRec> found;
        TSearchRec rec;
        int result = FindFirst(path, attr, rec);
        for (; result == 0; result = FindNext(rec))
            found[rec.Name] = rec;
        EXPECT_EQ(result, found.empty() ? 2 : 18);
        FindClose(rec);
        return found;
    };
    // Plain files always; folders and hidden entries only when asked for.
    auto found = list(scratch.Path() + "*.exe", 0);
    // With attributes 0, only alpha.exe and Beta.EXE match: the mask ignores case, while the
    // folder Sub.exe and the dot-file .hidden.exe are left out.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found["alpha.exe"].Attr, faReadOnly);
    EXPECT_EQ(found["alpha.exe"].Size, 0);
    EXPECT_EQ(found["Beta.EXE"].Attr, 0);
    EXPECT_EQ(found["Beta.EXE"].Size, 1025);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", FileDateToDateTime(found["Beta.EXE"].Time)), "15/03/2011 10:20:30");
    found = list(scratch.Path() + "*.EXE", faDirectory);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found["Sub.exe"].Attr, faDirectory);
    EXPECT_EQ(found["Sub.exe"].Size, 0);
    found = list(scratch.Path() + "*", faAnyFile);
    // faAnyFile with "*" lists the four files and the folder, with no "." or ".." entries.
    EXPECT_EQ(found.size(), 5u);
    EXPECT_EQ(found[".hidden.exe"].Attr, faHidden);
    // Windows-style paths are taken too; no match, no folder.
    EXPECT_EQ(list(scratch.Path() + "\\*.txt", 0).size(), 1u);
    EXPECT_TRUE(list(scratch.Path() + "*.csv", faAnyFile).empty());
    TSearchRec rec;
    // A folder that does not exist gives 3, and FindNext on that record then reports 18.
    EXPECT_EQ(FindFirst(scratch.Path() + "missing/*", faAnyFile, rec), 3);
    EXPECT_EQ(FindNext(rec), 18);
}

TEST(Paths, TheCurrentFolderIsTheProcesssWorkingFolder)
{
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    // GetCurrentDir matches getcwd converted to the program's encoding, so it has no trailing
    // separator.
    EXPECT_EQ(GetCurrentDir(), Utf8ToAnsi(buffer));
}

TEST(TTempFile, IsDeletedWhenItGoes)
{
    AnsiString name;
    {
        // The file exists from construction and its name holds the prefix; leaving the block
        // deletes it.
        TTempFile temp("mg-theme");
        name = temp.Name();
        EXPECT_TRUE(FileExists(name));
        EXPECT_NE(ExtractFileName(name).find("mg-theme"), std::string::npos);
    }
    EXPECT_FALSE(FileExists(name));
}
