// The beeper seam and MessageBeep.
#include "platform/win/Beeper.h"

#include "platform/win/User.h"
#include "platform/win/WinInternal.h"

namespace {

// The installed beeper lives in a function-local static, built on first use and shared by
// SetBeeper and CurrentBeeper.
std::unique_ptr<TBeeper>& Installed()
{
    static std::unique_ptr<TBeeper> beeper;
    return beeper;
}

}  // namespace

void TDisplayBeeper::Beep(UINT)
{
    if (win::Started())
        CurrentDisplay().Bell();
}

void SetBeeper(std::unique_ptr<TBeeper> beeper)
{
    Installed() = std::move(beeper);
}

TBeeper& CurrentBeeper()
{
    // With nothing installed, or after SetBeeper(nullptr), a recording beeper is made here, so
    // MessageBeep always has one.
    if (!Installed())
        Installed() = std::make_unique<TRecordingBeeper>();
    return *Installed();
}

BOOL MessageBeep(UINT type)
{
    CurrentBeeper().Beep(type);
    return TRUE;
}
