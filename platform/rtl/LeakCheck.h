// The leak check of a sanitized build, left out for a scope: what a library
// allocates there and keeps for the life of the process (its configuration,
// a connection it opens once) is not reported at exit. Matching such a block
// against a suppression instead starts a symbolizer on the whole program at
// every exit, some half a second of processor time. Nothing outside a
// sanitized build.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MG_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define MG_LEAK_CHECKED 1
#endif
#endif

#ifdef MG_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>

using TLeakCheckOff = __lsan::ScopedDisabler;
#else
struct TLeakCheckOff {
    TLeakCheckOff() {}
    TLeakCheckOff(const TLeakCheckOff&) = delete;
    TLeakCheckOff& operator=(const TLeakCheckOff&) = delete;
};
#endif
