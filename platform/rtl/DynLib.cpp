/*
 * Resolves Windows-style library names to either a dlopen'd shared object or a table of entry
 * points registered in-process. LoadLibrary strips the folder and checks the built-in tables
 * first, then the alias map, and otherwise hands the name to dlopen. It returns a heap-allocated
 * TModuleRecord that GetProcAddress reads and FreeLibrary closes and deletes. One process-wide
 * Registry, guarded by its mutex, is shared by the lookups and by the register and unregister
 * functions. Every load or lookup stores its outcome for GetLastError.
 */
#include "platform/rtl/DynLib.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace {

// Library names compare without case, as the system that gave them did.
struct NoCase {
    // std::map treats two names as one key when neither orders before the other under this
    // comparison, so a second registration under a name that compares equal replaces the first.
    bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

// The outer maps compare library names without case. The inner entry maps use plain std::string
// ordering, so entry names must match exactly.
struct Registry {
    std::mutex lock;
    // Seeded at construction, so this alias is in place before any RegisterLibraryAlias call and
    // can be replaced by one.
    std::map<std::string, std::string, NoCase> aliases{{"libcurl.dll", "libcurl.so.4"}};
    std::map<std::string, std::map<std::string, void*>, NoCase> builtins;
};

// A function-local static is built on its first call, so registrations made while other units are
// still being initialised still find a constructed registry.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

// Exactly one field is in use: a non-null handle means dlopen, otherwise builtinName selects the
// table.
struct TModuleRecord {
    void* handle = nullptr;   // from dlopen, or nullptr for a built-in library
    std::string builtinName;  // the built-in library's name
};

HMODULE LoadLibrary(std::string_view name)
{
    // Only the file-name part is looked up, so a name given with a folder and the bare name hit
    // the same built-in or alias entry.
    const std::string baseName = ExtractFileName(name);
    std::string sharedObject;
    {
        Registry& registry = TheRegistry();
        std::lock_guard guard(registry.lock);
        // Built-ins take priority over aliases. Only the name is stored, and GetProcAddress
        // searches the table again on each call, so entries registered or removed later are seen.
        if (registry.builtins.count(baseName) != 0) {
            SetLastError(0);
            return new TModuleRecord{nullptr, baseName};
        }
        auto alias = registry.aliases.find(baseName);
        if (alias != registry.aliases.end())
            sharedObject = alias->second;
    }
    // Without an alias, a bare name goes through AnsiToUtf8 so the loader searches its usual
    // places, while a name with a folder is turned into a native path.
    if (sharedObject.empty()) {
        // A path to a real shared object, or a system library name, as given.
        if (ExtractFilePath(name).empty())
            sharedObject = AnsiToUtf8(name);
        else
            sharedObject = NativePath(name);
    }
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
    // instead of at its first call; RTLD_LOCAL keeps its symbols from resolving other libraries'
    // references.
    void* handle = dlopen(sharedObject.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    SetLastError(0);
    // Each successful call allocates a new record, even for a library that is already loaded, and
    // dlopen counts its own references, so each FreeLibrary's dlclose balances one load.
    return new TModuleRecord{handle, {}};
}

void* GetProcAddress(HMODULE module, std::string_view entry)
{
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* address = nullptr;
    if (module->handle) {
        address = dlsym(module->handle, std::string(entry).c_str());
    } else {
        Registry& registry = TheRegistry();
        std::lock_guard guard(registry.lock);
        // Built-in libraries are never removed as a whole, only their entries, so a miss here
        // means the name was never registered.
        auto library = registry.builtins.find(module->builtinName);
        if (library != registry.builtins.end()) {
            auto found = library->second.find(std::string(entry));
            if (found != library->second.end())
                address = found->second;
        }
    }
    // The error is set on both outcomes, so GetLastError after a success reads 0 rather than a
    // value left over from an earlier call.
    SetLastError(address ? 0 : ERROR_PROC_NOT_FOUND);
    return address;
}

bool FreeLibrary(HMODULE module)
{
    if (!module)
        return false;
    // A built-in record owns no system handle; only the record itself is freed.
    if (module->handle)
        dlclose(module->handle);
    delete module;
    return true;
}

unsigned SetErrorMode(unsigned mode)
{
    // Only remembers the mode so the previous one can be returned; nothing else reads it.
    static unsigned current = 0;
    unsigned previous = current;
    current = mode;
    return previous;
}

void RegisterLibraryAlias(std::string_view windowsName, std::string_view sharedObject)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // operator[] inserts or overwrites, so the last registration under a name wins.
    registry.aliases[std::string(windowsName)] = std::string(sharedObject);
}

void RegisterBuiltinEntry(std::string_view library, std::string_view entry, void* address)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // The inner map is created on the library's first entry; registering the same entry again
    // replaces its address.
    registry.builtins[std::string(library)][std::string(entry)] = address;
}

void UnregisterBuiltinEntry(std::string_view library, std::string_view entry)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto found = registry.builtins.find(std::string(library));
    // The library stays registered even when its last entry is removed, so LoadLibrary still
    // succeeds for it, and GetProcAddress then reports ERROR_PROC_NOT_FOUND.
    if (found != registry.builtins.end())
        found->second.erase(std::string(entry));
}
