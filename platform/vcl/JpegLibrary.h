// The libjpeg-turbo plumbing shared by the two JPEG picture classes (the
// platform's TJPEGImage and the JPEG wrapper library's components): an error
// manager that never returns into the library, the guard that every call
// into the library runs under, and the size limit both apply before they take
// pixel memory. Internal: only the JPEG units include it.
//
// The library reports a fatal error by calling error_exit, which must not
// return. Ours records the library's message code and text and jumps back to
// the innermost JpegCall of that error manager, which answers false; the C++
// caller then aborts the library object and raises its exception. Nothing
// between the guard and the jump may hold an object with a destructor: the
// jump skips those frames (the library's own C frames and, for callbacks, a
// trampoline that has already caught any C++ exception).
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

// Pictures with more pixels than this are refused before anything is
// allocated: 64 Mpixels are 192 MiB of 24-bit rows.
inline constexpr std::int64_t kJpegMaxPixels = std::int64_t{1} << 26;

struct TJpegError {
    jpeg_error_mgr pub;
    // The jump buffer of the innermost JpegCall running, nullptr outside.
    std::jmp_buf* jump;
    // The message code and formatted text of the last fatal library error.
    int code;
    char message[JMSG_LENGTH_MAX];
};

// The library's standard manager, with an error_exit that records the error
// and jumps to the running JpegCall, and an output_message that prints
// nothing (warnings are counted by the library; the wrapper components
// replace emit_message to hear them).
void InitJpegError(TJpegError& error);

// Jumps to the innermost JpegCall of the object's error manager. A library
// call made outside any JpegCall is a programming error and ends the process:
// there is no frame left to return to.
[[noreturn]] void JpegJump(j_common_ptr info);

// Runs `call` (which calls the library) under a fresh jump buffer. Answers
// true when it returned, false when the library (or a callback) jumped out.
// Nested calls keep the outer buffer: it is armed again on the way out.
template <class F>
[[nodiscard]] bool JpegCall(TJpegError& error, F&& call)
{
    std::jmp_buf here;
    std::jmp_buf* const outer = error.jump;
    error.jump = &here;
    if (setjmp(here) != 0) {
        error.jump = outer;
        return false;
    }
    call();
    error.jump = outer;
    return true;
}
