// Finding and loading libcurl at run time.
#include "platform/net/Curl.h"

#include "platform/rtl/Paths.h"

namespace {

// Casts the looked-up address to the entry's own pointer type. A name the library lacks leaves the
// entry null, which LoadCurl checks for the four entries a transfer needs.
template <typename Entry>
void Lookup(HMODULE module, const char* name, Entry& entry)
{
    entry = reinterpret_cast<Entry>(GetProcAddress(module, name));
}

HMODULE OpenLibrary()
{
    // A library beside the program wins over the system's.
    const AnsiString besideProgram = ProgramFolder() + "libcurl.so.4";
    if (FileExists(besideProgram)) {
        if (HMODULE module = LoadLibrary(besideProgram))
            return module;
    }
    return LoadLibrary("libcurl.dll");
}

}  // namespace

bool LoadCurl(TCurlLibrary& library)
{
    // The record is cleared first, so every early return leaves the caller holding no module and
    // no entries.
    library = TCurlLibrary{};
    HMODULE module = OpenLibrary();
    if (module == nullptr)
        return false;
    TCurlLibrary loaded;
    loaded.module = module;
    Lookup(module, "curl_easy_init", loaded.init);
    Lookup(module, "curl_easy_setopt", loaded.setopt);
    Lookup(module, "curl_easy_perform", loaded.perform);
    Lookup(module, "curl_easy_cleanup", loaded.cleanup);
    Lookup(module, "curl_easy_getinfo", loaded.getinfo);
    Lookup(module, "curl_slist_append", loaded.slistAppend);
    Lookup(module, "curl_slist_free_all", loaded.slistFreeAll);
    // Only these four decide success. getinfo and the two list entries may stay null in a loaded
    // record.
    if (loaded.init == nullptr || loaded.setopt == nullptr || loaded.perform == nullptr || loaded.cleanup == nullptr) {
        FreeLibrary(module);
        return false;
    }
    // Filled into a local first, so `library` changes only once the load has fully succeeded.
    library = loaded;
    return true;
}

void UnloadCurl(TCurlLibrary& library)
{
    if (library.module != nullptr)
        FreeLibrary(library.module);
    library = TCurlLibrary{};
}
