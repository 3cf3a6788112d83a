// The replaceable message box and sound player of the desktop core.
#include "app/Seams.h"

#include "platform/rtl/Paths.h"

#include <cstdio>
#include <fstream>
#include <utility>

namespace {

void DefaultMessage(const AnsiString& text)
{
    std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
}

// Without a media player the best a default can do is say whether a player
// would accept the file: it must exist and start like a wave file.
bool DefaultSound(const AnsiString& path)
{
    std::ifstream file(NativePath(path), std::ios::binary);
    char header[12] = {};
    if (!file.read(header, sizeof header))
        return false;
    return std::string_view(header, 4) == "RIFF" && std::string_view(header + 8, 4) == "WAVE";
}

TMessageSink& MessageSink()
{
    static TMessageSink sink;
    return sink;
}

TSoundPlayer& SoundPlayer()
{
    static TSoundPlayer player;
    return player;
}

}  // namespace

TMessageSink SetMessageSink(TMessageSink sink)
{
    return std::exchange(MessageSink(), std::move(sink));
}

TSoundPlayer SetSoundPlayer(TSoundPlayer player)
{
    return std::exchange(SoundPlayer(), std::move(player));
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
    if (SoundPlayer())
        return SoundPlayer()(path);
    return DefaultSound(path);
}
