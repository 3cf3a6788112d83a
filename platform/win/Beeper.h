// Beeps (MessageBeep): an outside effect behind a seam. The default beeper
// records the beeps; the sound service installs one that plays them.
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

// Installs the beeper (nullptr: a new recording one). Owned from then on.
void SetBeeper(std::unique_ptr<TBeeper> beeper);
[[nodiscard]] TBeeper& CurrentBeeper();
