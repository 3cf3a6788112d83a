// Sounds: wave files played through one player behind a seam. The real
// player decodes with SDL2 and queues the samples on the default audio
// device; without a device it stays silent (and still reports files it
// cannot read). Tests install a recording player.
//
// PlaySoundA is the platform's call over the same player; TMediaPlayer
// (platform/vcl) uses it too. Paths may be written Windows-style.
#pragma once

#include "platform/rtl/Strings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSoundPlayer {
public:
    virtual ~TSoundPlayer() = default;
    // Stops what plays and starts the wave file (a native path), looping
    // when asked; false with a reason when the file cannot be played. With
    // `wait` the call returns when the sound has ended.
    virtual bool Play(const std::string& path, bool loop, bool wait, std::string& error) = 0;
    virtual void Stop() = 0;
    // Whether a sound is playing now.
    [[nodiscard]] virtual bool Playing() = 0;
};

// Records "play <path>" (with " loop" / " wait") and "stop"; a file that
// does not exist or is no RIFF/WAVE file fails as the real player would.
class TRecordingSoundPlayer final : public TSoundPlayer {
public:
    bool Play(const std::string& path, bool loop, bool wait, std::string& error) override;
    void Stop() override;
    [[nodiscard]] bool Playing() override { return playing_; }
    [[nodiscard]] const std::vector<std::string>& Calls() const { return calls_; }

private:
    std::vector<std::string> calls_;
    bool playing_ = false;
};

// The SDL2 player (made by SetSoundPlayer(nullptr) and at first use).
[[nodiscard]] std::unique_ptr<TSoundPlayer> MakeSdlSoundPlayer();

// Installs the player (nullptr: the SDL2 one). Owned from then on.
void SetSoundPlayer(std::unique_ptr<TSoundPlayer> player);
[[nodiscard]] TSoundPlayer& CurrentSoundPlayer();

// Whether the bytes begin a RIFF/WAVE file.
[[nodiscard]] bool IsWaveHeader(const std::uint8_t* data, std::size_t size);

// PlaySound's flags.
inline constexpr unsigned SND_SYNC = 0x0000;
inline constexpr unsigned SND_ASYNC = 0x0001;
inline constexpr unsigned SND_NODEFAULT = 0x0002;
inline constexpr unsigned SND_MEMORY = 0x0004;
inline constexpr unsigned SND_LOOP = 0x0008;
inline constexpr unsigned SND_NOSTOP = 0x0010;
inline constexpr unsigned SND_PURGE = 0x0040;
inline constexpr unsigned SND_FILENAME = 0x00020000;

// Plays a wave file (SND_FILENAME; a null name stops the sound). Returns
// false when the file cannot be played, or with SND_NOSTOP while a sound
// plays; SND_MEMORY and sounds by alias are not supported (false).
bool PlaySoundA(const char* sound, void* module, unsigned flags);
