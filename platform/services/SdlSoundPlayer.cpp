// The SDL2 sound player: SDL_LoadWAV decodes, the samples are queued on the
// default output device opened for the file's format. The only file of the
// services that sees SDL.
#include "platform/services/Sound.h"

#include "platform/rtl/Clock.h"

#include <SDL.h>

#include <algorithm>

namespace {

class TSdlSoundPlayer final : public TSoundPlayer {
public:
    ~TSdlSoundPlayer() override
    {
        Close();
        if (audioStarted_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Play(const std::string& path, bool loop, bool wait, std::string& error) override
    {
        SDL_AudioSpec spec{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV(path.c_str(), &spec, &buffer, &length) == nullptr) {
            error = SDL_GetError();
            return false;
        }
        Close();
        if (!StartAudio()) {
            // No device: silence, but the file was good.
            SDL_FreeWAV(buffer);
            return true;
        }
        device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
        if (device_ == 0) {
            SDL_FreeWAV(buffer);
            return true;
        }
        samples_.assign(buffer, buffer + length);
        SDL_FreeWAV(buffer);
        loop_ = loop;
        SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size()));
        SDL_PauseAudioDevice(device_, 0);
        if (wait) {
            // At most the sound's length and a second more: a device that
            // stops taking samples must not hold the caller for ever.
            const Uint32 bytesPerSecond =
                std::max<Uint32>(1, spec.freq * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8));
            const Uint32 steps = static_cast<Uint32>(samples_.size()) / bytesPerSecond * 100 + 100;
            for (Uint32 step = 0; step < steps && SDL_GetQueuedAudioSize(device_) > 0; ++step)
                Sleep(10);
            Close();
        }
        return true;
    }

    void Stop() override { Close(); }

    bool Playing() override
    {
        if (device_ == 0)
            return false;
        if (SDL_GetQueuedAudioSize(device_) == 0 && loop_ && !samples_.empty())
            SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size()));
        return SDL_GetQueuedAudioSize(device_) > 0;
    }

private:
    bool StartAudio()
    {
        if (!audioTried_) {
            audioTried_ = true;
            // Interrupts and terminations keep the system's handling.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            audioStarted_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        return audioStarted_;
    }

    void Close()
    {
        if (device_ != 0) {
            SDL_ClearQueuedAudio(device_);
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        samples_.clear();
        loop_ = false;
    }

    bool audioTried_ = false;
    bool audioStarted_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::vector<Uint8> samples_;
    bool loop_ = false;
};

}  // namespace

std::unique_ptr<TSoundPlayer> MakeSdlSoundPlayer()
{
    return std::make_unique<TSdlSoundPlayer>();
}
