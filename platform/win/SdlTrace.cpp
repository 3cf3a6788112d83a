// The SDL display's trace (see SdlTrace.h).
#include "platform/win/SdlTrace.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void DTrace(const char* fmt, ...)
{
    // The environment is read only on the first call; setting or clearing MG_TRACE_DISPLAY
    // afterwards changes nothing for the rest of the run.
    static const bool on = std::getenv("MG_TRACE_DISPLAY") != nullptr;
    if (!on)
        return;
    va_list ap;
    va_start(ap, fmt);
    // Each line starts with SDL's millisecond tick count, then the formatted message and a
    // newline.
    std::fprintf(stderr, "trace %llu ", static_cast<unsigned long long>(SDL_GetTicks64()));
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
}
