#include "platform/rtl/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(NativePath(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(NativePath(path), std::ios::binary);
    out << text;
}

// A fresh folder under the temporary folder, removed with its files.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = NativePath(TempFolder()) + "mg-paths-XXXXXX";
        path_ = Utf8ToAnsi(mkdtemp(pattern.data())) + "/";
    }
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
    EXPECT_EQ(ChangeFileExt("a.b\\c", ".txt"), "a.b\\c.txt");
    EXPECT_EQ(ChangeFileExt("c.html", ".bak"), "c.bak");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/mg"), "/opt/mg/");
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
    ASSERT_TRUE(ForceDirectories(scratch.Path() + "sounds\\deep\\er"));
    EXPECT_TRUE(DirectoryExists(scratch.Path() + "\\sounds\\deep"));
    WriteAll(scratch.Path() + "sounds/alert.wav", "RIFF");
    EXPECT_TRUE(FileExists(windowsStyle));
    EXPECT_FALSE(FileExists(scratch.Path() + "sounds"));  // a folder is not a file
    EXPECT_EQ(FileSizeOf(windowsStyle), 4);
    EXPECT_TRUE(DeleteFile(windowsStyle));
    EXPECT_FALSE(DeleteFile(windowsStyle));
}

TEST(Paths, CopyFileHonoursFailIfExists)
{
    ScratchFolder scratch;
    const AnsiString source = scratch.Path() + "page.html";
    const AnsiString target = scratch.Path() + "copy.html";
    WriteAll(source, "new");
    EXPECT_TRUE(CopyFile(source, target, true));
    EXPECT_EQ(ReadAll(target), "new");
    WriteAll(source, "newer");
    EXPECT_FALSE(CopyFile(source, target, true));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_TRUE(CopyFile(source, target, false));
    EXPECT_EQ(ReadAll(target), "newer");
    EXPECT_FALSE(CopyFile(scratch.Path() + "missing", target, false));
    EXPECT_EQ(ReadAll(target), "newer");
}

TEST(Paths, FileAgeIsTheDosDateOfTheLocalModificationTime)
{
    EXPECT_EQ(FileAge("/nonexistent/mg/file"), -1);

    ScratchFolder scratch;
    const AnsiString feed = scratch.Path() + "feed.csv";
    WriteAll(feed, "1");
    const char* saved = std::getenv("TZ");
    const std::string savedTz = saved ? saved : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // 2011-03-15 09:20:31 UTC is 10:20:31 in Berlin; DOS dates keep even seconds.
    timespec times[2] = {{1300180831, 0}, {1300180831, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, NativePath(feed).c_str(), times, 0), 0);
    EXPECT_EQ(FileAge(feed), 1047483023);
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(TTempFile, IsDeletedWhenItGoes)
{
    AnsiString name;
    {
        TTempFile temp("mg-theme");
        name = temp.Name();
        EXPECT_TRUE(FileExists(name));
        EXPECT_NE(ExtractFileName(name).find("mg-theme"), std::string::npos);
    }
    EXPECT_FALSE(FileExists(name));
}
