// The sound player seam, the recording player, PlaySoundA.
#include "platform/services/Sound.h"

#include "platform/rtl/Paths.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

// The installed player lives in this function-local static, so it exists from the first call on;
// it stays empty until SetSoundPlayer or CurrentSoundPlayer fills it.
std::unique_ptr<TSoundPlayer>& Player()
{
    static std::unique_ptr<TSoundPlayer> player;
    return player;
}

// Empty by default, and SoundNotice treats an empty notice as "write to stderr".
TSoundNotice& Notice()
{
    static TSoundNotice notice;
    return notice;
}

// The file is opened in binary mode and up to 12 bytes are read, so a file shorter than the header
// gives gcount below 12 and fails. `error` is written only on failure.
bool ReadableWave(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "The file cannot be opened: " + path;
        return false;
    }
    std::uint8_t header[12] = {};
    file.read(reinterpret_cast<char*>(header), sizeof(header));
    if (!IsWaveHeader(header, static_cast<std::size_t>(file.gcount()))) {
        error = "The file is no wave file: " + path;
        return false;
    }
    return true;
}

}  // namespace

bool IsWaveHeader(const std::uint8_t* data, std::size_t size)
{
    // The size test comes first, so a short buffer is never compared. Bytes 4 to 7 are not
    // checked.
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
}

bool TRecordingSoundPlayer::Play(const std::string& path, bool loop, bool wait, std::string& error)
{
    if (!ReadableWave(path, error)) {
        calls_.push_back("fail " + path);
        return false;
    }
    calls_.push_back("play " + path + (loop ? " loop" : "") + (wait ? " wait" : ""));
    // A waited call has already ended by the time it returns, so only a call without `wait` leaves
    // a sound playing.
    playing_ = !wait;
    return true;
}

void TRecordingSoundPlayer::Stop()
{
    calls_.push_back("stop");
    playing_ = false;
}

TSoundNotice SetSoundNotice(TSoundNotice notice)
{
    return std::exchange(Notice(), std::move(notice));
}

void SoundNotice(const std::string& text)
{
    if (Notice())
        Notice()(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void SetSoundPlayer(std::unique_ptr<TSoundPlayer> player)
{
    // A null player is replaced by the SDL2 one, so this call never leaves the slot empty.
    Player() = player != nullptr ? std::move(player) : MakeSdlSoundPlayer();
}

TSoundPlayer& CurrentSoundPlayer()
{
    if (Player() == nullptr)
        Player() = MakeSdlSoundPlayer();
    return *Player();
}

bool PlaySoundA(const char* sound, void*, unsigned flags)
{
    TSoundPlayer& player = CurrentSoundPlayer();
    // Stopping is checked before any file flag: a null name or SND_PURGE stops and returns true
    // whatever else is set. The module argument is ignored.
    if (sound == nullptr || (flags & SND_PURGE) != 0) {
        player.Stop();
        return true;
    }
    // Only files can be played: no aliases from a sound scheme, no images
    // in memory.
    if ((flags & SND_MEMORY) != 0 || (flags & SND_FILENAME) == 0)
        return false;
    if ((flags & SND_NOSTOP) != 0 && player.Playing())
        return false;
    std::string error;
    // Looping needs SND_ASYNC as well. For example, 0x20009 (FILENAME|LOOP|ASYNC) gives loop=true,
    // wait=false, while 0x20008 (FILENAME|LOOP) plays once and waits.
    const bool loop = (flags & SND_LOOP) != 0 && (flags & SND_ASYNC) != 0;
    const bool wait = (flags & SND_ASYNC) == 0;
    return player.Play(NativePath(sound), loop, wait, error);
}
