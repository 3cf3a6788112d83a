// libcurl's easy interface, loaded at run time.
//
// The program carries no link-time dependency on libcurl: the library is
// looked for in the program folder first ("libcurl.so.4" there, the
// counterpart of a "libcurl.dll" shipped beside the executable), then as the
// system's library through the platform's name table ("libcurl.dll" ->
// "libcurl.so.4"). The entry points are looked up by name. A library that is
// missing, or that lacks one of the four entries a transfer calls, is not
// loaded at all, so nothing is ever called through a null pointer.
#pragma once

#include "platform/rtl/DynLib.h"

#include <cstddef>
#include <cstdint>

// The handful of option numbers and codes the program uses (libcurl's ABI).
constexpr int CURLOPT_WRITEDATA = 10001;
constexpr int CURLOPT_URL = 10002;
constexpr int CURLOPT_ERRORBUFFER = 10010;
constexpr int CURLOPT_POSTFIELDS = 10015;
constexpr int CURLOPT_USERAGENT = 10018;
constexpr int CURLOPT_WRITEFUNCTION = 20011;
constexpr int CURLOPT_SSL_VERIFYPEER = 64;
constexpr int CURLOPT_FOLLOWLOCATION = 52;
constexpr int CURLOPT_LOW_SPEED_LIMIT = 19;
constexpr int CURLOPT_LOW_SPEED_TIME = 20;
constexpr int CURLOPT_CONNECTTIMEOUT = 78;
constexpr int CURLOPT_NOSIGNAL = 99;
// The progress callback, which may abort a transfer (CURLE_ABORTED_BY_CALLBACK).
constexpr int CURLOPT_NOPROGRESS = 43;
constexpr int CURLOPT_XFERINFODATA = 10057;
constexpr int CURLOPT_XFERINFOFUNCTION = 20219;
// A curl_off_t (64-bit) option: the largest body accepted when announced.
constexpr int CURLOPT_MAXFILESIZE_LARGE = 30117;
// getinfo: the last response's HTTP status (a long).
constexpr int CURLINFO_RESPONSE_CODE = 0x200002;
constexpr int CURLE_OK = 0;
constexpr int CURLE_ABORTED_BY_CALLBACK = 42;
// Size of the buffer libcurl writes its error text into.
constexpr std::size_t CURL_ERROR_SIZE = 256;

// The write callback's shape: bytes, size, count, user data; returns the
// bytes taken (anything else aborts the transfer).
using TCurlWriteFunction = std::size_t (*)(char* data, std::size_t size, std::size_t count, void* user);
// The progress callback's shape: user data, bytes to come and come in, bytes
// to send and sent (curl_off_t); anything but 0 aborts the transfer.
using TCurlProgressFunction = int (*)(void* user, std::int64_t downTotal, std::int64_t downNow, std::int64_t upTotal,
                                      std::int64_t upNow);

// The entry points of one loaded library. `init`, `setopt`, `perform` and
// `cleanup` are always set; the other three may be null (nothing calls them).
struct TCurlLibrary {
    HMODULE module = nullptr;
    void* (*init)() = nullptr;
    int (*setopt)(void* handle, int option, ...) = nullptr;
    int (*perform)(void* handle) = nullptr;
    void (*cleanup)(void* handle) = nullptr;
    int (*getinfo)(void* handle, int info, ...) = nullptr;
    void* (*slistAppend)(void* list, const char* text) = nullptr;
    void (*slistFreeAll)(void* list) = nullptr;
};

// Loads the library and its entries. True with `library` filled when a
// library with the four transfer entries was found; false (and nothing held)
// otherwise.
[[nodiscard]] bool LoadCurl(TCurlLibrary& library);
// Releases a library loaded by LoadCurl and clears the record.
void UnloadCurl(TCurlLibrary& library);
