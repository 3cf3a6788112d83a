// TMediaPlayer: plays one wave file at a time through the sound player
// (platform/services/Sound.h). Open checks that the file can be played and
// raises EMCIDeviceError when it cannot; Play starts it without waiting
// (unless Wait); a new sound stops the previous one. The control shows
// nothing of its own: the program keeps it hidden.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/vcl/CustomControl.h"

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

class EMCIDeviceError : public Exception {
    using Exception::Exception;
};

class TMediaPlayer : public TCustomControl {
    MG_CLASS(TMediaPlayer, TCustomControl)

    explicit TMediaPlayer(TComponent* owner);
    ~TMediaPlayer() override;

    static void Publish(TPublisher<TMediaPlayer>& p);

    // Windows-style paths are fine.
    [[nodiscard]] const AnsiString& FileName() const { return fileName_; }
    void SetFileName(const AnsiString& value) { fileName_ = value; }
    [[nodiscard]] bool Wait() const { return wait_; }
    void SetWait(bool value) { wait_ = value; }
    [[nodiscard]] TMPModes Mode() const;

    // Raises EMCIDeviceError "Cannot play the file <name>: <reason>".
    void Open();
    // Raises EMCIDeviceError "The media player is not open" before Open.
    void Play();
    void Stop();
    void Close();

protected:
    void Paint() override;

private:
    AnsiString fileName_;
    AnsiString openName_;
    bool open_ = false;
    bool wait_ = false;
};
