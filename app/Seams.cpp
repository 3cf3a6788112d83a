// The replaceable message box and sound player of the desktop core.
#include "app/Seams.h"

#include "platform/rtl/Paths.h"
#include "platform/services/Sound.h"

#include <cstdio>
#include <utility>

namespace {

void DefaultMessage(const AnsiString& text)
{
    std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
}

TMessageSink& MessageSink()
{
    static TMessageSink sink;
    return sink;
}

}  // namespace

TMessageSink SetMessageSink(TMessageSink sink)
{
    // Returns the previous sink, so a caller can put it back later; an empty function sends every
    // text to DefaultMessage.
    return std::exchange(MessageSink(), std::move(sink));
}

void ShowMessageText(std::string_view text)
{
    const AnsiString copy(text);
    if (MessageSink())
        MessageSink()(copy);
    else
        DefaultMessage(copy);
}

bool PlaySoundFile(const AnsiString& path)
{
    std::string error;
    // The error text is dropped and nothing is logged: a failure shows only in the false result.
    return CurrentSoundPlayer().Play(NativePath(path), false, false, error);
}
