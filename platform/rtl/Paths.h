// Paths as the program writes them, and the file calls that take them.
//
// The program builds paths Windows-style: the program folder plus
// "\sounds\alert.wav", "resources\live-order-template.html", a doubled
// separator after a folder that already ends in one. Every file call here
// accepts such text: `NativePath` turns backslashes into slashes, collapses
// repeated separators, drops a drive prefix ("C:") and converts the
// Windows-1252 text to UTF-8 for the system. Nothing else in the program
// calls the system with a path it has not passed through `NativePath`.
#pragma once

#include "platform/rtl/Strings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The one join-and-normalise step before any system call; UTF-8 result.
std::string NativePath(std::string_view path);
// The same normalisation, staying in Windows-1252 with '/' separators.
AnsiString NormalizePath(std::string_view path);

// The folder of the executable, with a trailing separator.
AnsiString ProgramFolder();
// Full name of the executable.
AnsiString ExeName();
// Tests point the program folder elsewhere; an empty text restores it.
void SetProgramFolder(std::string_view folder);

// --- Splitting ---------------------------------------------------------------
// All of these split at both '\' and '/' and understand a drive prefix.
AnsiString ExtractFilePath(std::string_view fileName);  // up to the last separator, kept
AnsiString ExtractFileDir(std::string_view fileName);   // the same without the separator
AnsiString ExtractFileName(std::string_view fileName);
AnsiString ExtractFileExt(std::string_view fileName);  // with the dot; "" when none
AnsiString ChangeFileExt(std::string_view fileName, std::string_view extension);
AnsiString IncludeTrailingPathDelimiter(std::string_view path);
AnsiString ExcludeTrailingPathDelimiter(std::string_view path);

// --- Files and folders -----------------------------------------------------------
bool FileExists(std::string_view fileName);
bool DirectoryExists(std::string_view directory);
bool DeleteFile(std::string_view fileName);
bool RenameFile(std::string_view oldName, std::string_view newName);
// Copies a file; with `failIfExists` an existing target is left alone and the
// copy fails. The target appears whole or not at all.
bool CopyFile(std::string_view source, std::string_view target, bool failIfExists);
bool CreateDir(std::string_view directory);
// Creates the folder and any missing parents.
bool ForceDirectories(std::string_view directory);
// The DOS date of the file's modification time, or -1 when it does not exist.
int32_t FileAge(std::string_view fileName);
// Size in bytes, or -1.
int64_t FileSizeOf(std::string_view fileName);
// The process's working folder (no trailing separator but at the root).
AnsiString GetCurrentDir();

// --- Folder listings ------------------------------------------------------------
// Whether a file name matches a mask of "*" (any run) and "?" (one
// character), without regard to case, as the platform's file system
// compares names ("*.exe" takes "SETUP.EXE").
bool MatchesMask(std::string_view name, std::string_view mask);

// Attributes of a listed entry. A name starting with "." counts as hidden, a
// file its owner may not write as read-only.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

struct TFindState;

// One entry of a listing. Time is the DOS date of the local modification
// time (as FileAge), Size 0 for a folder.
struct TSearchRec {
    int32_t Time = 0;
    int64_t Size = 0;
    int Attr = 0;
    AnsiString Name;
    int ExcludeAttr = 0;
    std::shared_ptr<TFindState> FindHandle;
};

// FindFirst("folder/*.csv", attributes, rec) lists the entries of a folder
// whose names match the mask, in the order the system gives them, "." and
// ".." left out. Plain files always come; hidden entries and folders only
// when `attr` asks for them. Each call returns 0 with `rec` filled, or the
// platform's error number: 2 nothing matched, 3 no such folder, 5 the
// folder may not be read, 18 no more entries. FindClose ends the listing
// (it also ends when `rec` goes).
int FindFirst(std::string_view path, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// --- Temporary files ---------------------------------------------------------------
// The temporary folder ($TMPDIR or /tmp), with a trailing separator.
AnsiString TempFolder();

// A file created exclusively under a random name in the temporary folder and
// deleted when this object goes, on every path.
class TTempFile {
public:
    explicit TTempFile(std::string_view prefix = "mg");
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    // The file's name as the program writes paths (Windows-1252, '/').
    const AnsiString& Name() const noexcept { return name_; }

private:
    AnsiString name_;
};
