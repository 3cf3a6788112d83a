// Dynamic libraries behind the platform's load-library contract.
//
// Callers ask for libraries by their Windows names ("libcurl.dll",
// "User32.dll"). A name table maps such names, compared without case and
// without their folder, either to a shared object loaded with dlopen or to a
// built-in table of entry points that the layer itself provides (window-system
// helpers, drawing extensions). A caller is always told when a library or an
// entry is missing; it never gets a pointer that does not work.
#pragma once

#include <string>
#include <string_view>

struct TModuleRecord;
using HMODULE = TModuleRecord*;

// Error numbers reported through GetLastError.
constexpr unsigned ERROR_MOD_NOT_FOUND = 126;
constexpr unsigned ERROR_PROC_NOT_FOUND = 127;
constexpr unsigned SEM_NOOPENFILEERRORBOX = 0x8000;

// Loads a library; nullptr (with GetLastError() == ERROR_MOD_NOT_FOUND) when
// it cannot be had. Each successful call must be matched by FreeLibrary.
HMODULE LoadLibrary(std::string_view name);
// The entry's address, or nullptr with GetLastError() == ERROR_PROC_NOT_FOUND.
void* GetProcAddress(HMODULE module, std::string_view entry);
bool FreeLibrary(HMODULE module);
// Kept for callers that silence the system's error boxes; there are none here.
unsigned SetErrorMode(unsigned mode);

// Maps a Windows library name to a shared object ("libcurl.dll" -> "libcurl.so.4").
// Later registrations of the same name replace earlier ones.
void RegisterLibraryAlias(std::string_view windowsName, std::string_view sharedObject);
// Adds an entry point to a built-in library, creating the library on first use.
void RegisterBuiltinEntry(std::string_view library, std::string_view entry, void* address);
// Removes one entry of a built-in library (tests use it to take the fallback paths).
void UnregisterBuiltinEntry(std::string_view library, std::string_view entry);
