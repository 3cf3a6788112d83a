// Sounds: wave files played through one player behind a seam. The real
// player decodes with SDL2 and queues the samples on the default audio
// device, opened once at the first sound; without a device it says so once
// (through the sound notice) and stays silent, still reporting files it
// cannot read. Tests install a recording player, or give the SDL2 player
// an audio device of their own.
//
// PlaySoundA is the platform's call over the same player; TMediaPlayer
// (platform/vcl) uses it too. Paths may be written Windows-style.
#pragma once

#include "platform/rtl/Strings.h"

#include <cstdint>
#include <functional>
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

// The output under the SDL2 player: the default audio device, taking
// signed 16-bit stereo samples in the machine's byte order at kAudioRate.
class TAudioDevice {
public:
    virtual ~TAudioDevice() = default;
    // Opens the device, once; false with the reason when there is none.
    virtual bool Open(std::string& error) = 0;
    // Adds samples behind those queued, and how many bytes wait to play.
    virtual void Queue(const std::uint8_t* data, std::size_t size) = 0;
    [[nodiscard]] virtual std::size_t Queued() = 0;
    // Drops what waits to play.
    virtual void Clear() = 0;
};
inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;

// SDL2's default output device (the SDL2 player's own).
[[nodiscard]] std::unique_ptr<TAudioDevice> MakeSdlAudioDevice();

// The SDL2 player (made by SetSoundPlayer(nullptr) and at first use), on
// the given device (nullptr: SDL2's). The device is opened at the first
// sound and kept; a device that does not open is not tried again.
[[nodiscard]] std::unique_ptr<TSoundPlayer> MakeSdlSoundPlayer(std::unique_ptr<TAudioDevice> device = nullptr);

// Where the SDL2 player says, once, that there is no audio device. By
// default the line goes to stderr; the program hands it to its event log.
// Returns the previous notice (empty: the default).
using TSoundNotice = std::function<void(const std::string& text)>;
TSoundNotice SetSoundNotice(TSoundNotice notice);
// Says the text through the sound notice.
void SoundNotice(const std::string& text);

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
