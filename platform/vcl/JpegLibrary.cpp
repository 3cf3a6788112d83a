// The shared libjpeg-turbo error manager: record the error, jump back to the
// guard (see JpegLibrary.h).
#include "platform/vcl/JpegLibrary.h"

#include <cstdlib>
#include <cstring>

namespace {

void ErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    error->code = info->err->msg_code;
    (*info->err->format_message)(info, error->message);
    JpegJump(info);
}

void OutputMessage(j_common_ptr) {}

}  // namespace

void InitJpegError(TJpegError& error)
{
    std::memset(&error, 0, sizeof error);
    jpeg_std_error(&error.pub);
    error.pub.error_exit = &ErrorExit;
    error.pub.output_message = &OutputMessage;
}

void JpegJump(j_common_ptr info)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    if (error->jump == nullptr)
        std::abort();
    std::longjmp(*error->jump, 1);
}
