// The SDL2 sound player: SDL_LoadWAV decodes, SDL's converter brings the
// samples to the device's one format, and they are queued on the default
// output device, opened once at the first sound. The only file of the
// services that sees SDL.
#include "platform/services/Sound.h"

#include "platform/rtl/Clock.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>

namespace {

constexpr SDL_AudioFormat kDeviceFormat = AUDIO_S16SYS;
constexpr std::size_t kFrameBytes = 2 * kAudioChannels;

// ALSA writes its own complaints to stderr (eight lines for each device it
// cannot open) before SDL gets an error to report. SDL loads the same
// library, so a quiet handler installed here covers its calls too; the
// reason still reaches the caller through SDL_GetError.
void QuietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa()
{
    using TErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using TSetHandler = int (*)(TErrorHandler);
    // Kept loaded for the life of the process: the handler stays in place.
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr)
        return;
    if (auto set = reinterpret_cast<TSetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&QuietAlsaHandler);
}

class TSdlAudioDevice final : public TAudioDevice {
public:
    ~TSdlAudioDevice() override
    {
        if (device_ != 0)
            SDL_CloseAudioDevice(device_);
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(std::string& error) override
    {
        // Interrupts and terminations keep the system's handling.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QuietAlsa();
        if (!started_) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                error = SDL_GetError();
                return false;
            }
            started_ = true;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = kAudioRate;
        wanted.format = kDeviceFormat;
        wanted.channels = kAudioChannels;
        wanted.samples = 2048;
        // No changes allowed: SDL converts to whatever the hardware takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (device_ == 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Queue(const std::uint8_t* data, std::size_t size) override
    {
        SDL_QueueAudio(device_, data, static_cast<Uint32>(size));
    }

    std::size_t Queued() override { return SDL_GetQueuedAudioSize(device_); }

    void Clear() override { SDL_ClearQueuedAudio(device_); }

private:
    bool started_ = false;
    SDL_AudioDeviceID device_ = 0;
};

class TSdlSoundPlayer final : public TSoundPlayer {
public:
    explicit TSdlSoundPlayer(std::unique_ptr<TAudioDevice> device) : device_(std::move(device)) {}

    ~TSdlSoundPlayer() override { Close(); }

    bool Play(const std::string& path, bool loop, bool wait, std::string& error) override
    {
        std::vector<Uint8> samples;
        if (!Decode(path, samples, error))
            return false;
        Close();
        if (!DeviceOpen())
            return true;  // No device: silence, but the file was good.
        samples_ = std::move(samples);
        loop_ = loop;
        device_->Queue(samples_.data(), samples_.size());
        if (wait) {
            // At most the sound's length and a second more: a device that
            // stops taking samples must not hold the caller for ever.
            const std::size_t bytesPerSecond = kAudioRate * kFrameBytes;
            const std::size_t steps = samples_.size() / bytesPerSecond * 100 + 100;
            for (std::size_t step = 0; step < steps && device_->Queued() > 0; ++step)
                Sleep(10);
            Close();
        }
        return true;
    }

    void Stop() override { Close(); }

    bool Playing() override
    {
        if (state_ != EState::open)
            return false;
        if (device_->Queued() == 0 && loop_ && !samples_.empty())
            device_->Queue(samples_.data(), samples_.size());
        return device_->Queued() > 0;
    }

private:
    enum class EState { untried, open, none };

    // The file's samples in the device's format.
    static bool Decode(const std::string& path, std::vector<Uint8>& samples, std::string& error)
    {
        SDL_AudioSpec spec{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV(path.c_str(), &spec, &buffer, &length) == nullptr) {
            error = SDL_GetError();
            return false;
        }
        SDL_AudioCVT cvt{};
        const int built =
            SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, kDeviceFormat, kAudioChannels, kAudioRate);
        if (built < 0) {
            error = SDL_GetError();
            SDL_FreeWAV(buffer);
            return false;
        }
        samples.assign(static_cast<std::size_t>(length) * std::max(1, cvt.len_mult), 0);
        std::copy(buffer, buffer + length, samples.begin());
        SDL_FreeWAV(buffer);
        if (built == 1) {
            cvt.buf = samples.data();
            cvt.len = static_cast<int>(length);
            if (SDL_ConvertAudio(&cvt) != 0) {
                error = SDL_GetError();
                return false;
            }
            samples.resize(static_cast<std::size_t>(cvt.len_cvt));
        }
        // Whole frames only.
        samples.resize(samples.size() / kFrameBytes * kFrameBytes);
        return true;
    }

    bool DeviceOpen()
    {
        if (state_ == EState::untried) {
            if (device_ == nullptr)
                device_ = MakeSdlAudioDevice();
            std::string reason;
            state_ = device_->Open(reason) ? EState::open : EState::none;
            if (state_ == EState::none)
                SoundNotice("No audio device (" + reason + "); sounds are not played.");
        }
        return state_ == EState::open;
    }

    void Close()
    {
        if (state_ == EState::open)
            device_->Clear();
        samples_.clear();
        loop_ = false;
    }

    std::unique_ptr<TAudioDevice> device_;
    EState state_ = EState::untried;
    std::vector<Uint8> samples_;
    bool loop_ = false;
};

}  // namespace

std::unique_ptr<TAudioDevice> MakeSdlAudioDevice()
{
    return std::make_unique<TSdlAudioDevice>();
}

std::unique_ptr<TSoundPlayer> MakeSdlSoundPlayer(std::unique_ptr<TAudioDevice> device)
{
    return std::make_unique<TSdlSoundPlayer>(std::move(device));
}
