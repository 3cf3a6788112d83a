// Beeps (MessageBeep): an outside effect behind a seam. The default beeper
// records the beeps (tests read them); the program installs the display's,
// which the user hears or sees.
#pragma once

#include <memory>
#include <vector>

#include "platform/win/UserTypes.h"

class TBeeper {
public:
    virtual ~TBeeper() = default;
    // `type` is MessageBeep's: 0, 0xFFFFFFFF or an MB_ICON* value.
    virtual void Beep(UINT type) = 0;
};

class TRecordingBeeper final : public TBeeper {
public:
    void Beep(UINT type) override { beeps_.push_back(type); }
    [[nodiscard]] const std::vector<UINT>& Beeps() const { return beeps_; }

private:
    std::vector<UINT> beeps_;
};

// Rings the display's bell (TDisplay::Bell): on a desktop the X server's,
// which the desktop gives as its alert sound or a flash; before the window
// system runs, nothing.
class TDisplayBeeper final : public TBeeper {
public:
    void Beep(UINT type) override;
};

// Installs the beeper (nullptr: a new recording one). Owned from then on.
void SetBeeper(std::unique_ptr<TBeeper> beeper);
[[nodiscard]] TBeeper& CurrentBeeper();
