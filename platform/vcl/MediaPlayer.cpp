// TMediaPlayer over the sound player.
#include "platform/vcl/MediaPlayer.h"

#include "platform/rtl/Paths.h"
#include "platform/services/Sound.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"

#include <fstream>

TMediaPlayer::TMediaPlayer(TComponent* owner) : TCustomControl(owner)
{
    // Default size 253 x 30 in the button face colour.
    SetBounds(0, 0, 253, 30);
    SetColor(clBtnFace);
}

TMediaPlayer::~TMediaPlayer()
{
    // Stops the shared sound player only when this control was opened; the stop applies to
    // whatever that player is playing.
    if (open_)
        CurrentSoundPlayer().Stop();
}

void TMediaPlayer::Publish(TPublisher<TMediaPlayer>& p)
{
    p.Property("FileName", &TMediaPlayer::FileName, &TMediaPlayer::SetFileName);
    p.Property("Wait", &TMediaPlayer::Wait, &TMediaPlayer::SetWait).Default(false);
}

TMPModes TMediaPlayer::Mode() const
{
    // Before a successful Open the mode is mpNotReady; afterwards the shared player decides
    // between playing and stopped.
    if (!open_)
        return mpNotReady;
    return CurrentSoundPlayer().Playing() ? mpPlaying : mpStopped;
}

void TMediaPlayer::Open()
{
    // Open only reads up to the first 12 bytes to check the wave header; a shorter file passes its
    // actual byte count to IsWaveHeader. A failure also clears open_, so a file opened earlier can
    // no longer be played.
    const std::string path = NativePath(fileName_);
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        open_ = false;
        throw EMCIDeviceError("Cannot play the file " + fileName_ + ": it cannot be opened");
    }
    std::uint8_t header[12] = {};
    file.read(reinterpret_cast<char*>(header), sizeof(header));
    if (!IsWaveHeader(header, static_cast<std::size_t>(file.gcount()))) {
        open_ = false;
        throw EMCIDeviceError("Cannot play the file " + fileName_ + ": it is no wave file");
    }
    // Play uses this copy, so changing FileName after Open does not change what is played.
    openName_ = fileName_;
    open_ = true;
}

void TMediaPlayer::Play()
{
    if (!open_)
        throw EMCIDeviceError("The media player is not open");
    std::string error;
    if (!CurrentSoundPlayer().Play(NativePath(openName_), false, wait_, error))
        throw EMCIDeviceError("Cannot play the file " + openName_ + ": " + error);
}

void TMediaPlayer::Stop()
{
    if (open_)
        CurrentSoundPlayer().Stop();
}

void TMediaPlayer::Close()
{
    // Stops the sound first, then marks the player as not open so that Play raises.
    Stop();
    open_ = false;
}

void TMediaPlayer::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}
