// TProgressBar: a bar filled in proportion to Position between Min and Max
// (Position is kept inside the range), in blocks or smooth, horizontal or
// vertical.
#pragma once

#include "platform/vcl/CustomControl.h"

enum TProgressBarOrientation { pbHorizontal, pbVertical };
const TTypeInfo& EnumTypeInfo(TProgressBarOrientation);

class TProgressBar : public TCustomControl {
    MG_CLASS(TProgressBar, TCustomControl)

    // 150 x 16, range 0..100, step 10.
    explicit TProgressBar(TComponent* owner);

    static void Publish(TPublisher<TProgressBar>& p);

    [[nodiscard]] int Min() const { return min_; }
    void SetMin(int value) { SetRange(value, max_); }
    [[nodiscard]] int Max() const { return max_; }
    void SetMax(int value) { SetRange(min_, value); }
    // A maximum below the minimum is raised to it.
    void SetRange(int min, int max);
    [[nodiscard]] int Position() const { return position_; }
    void SetPosition(int value);
    [[nodiscard]] int Step() const { return step_; }
    void SetStep(int value) { step_ = value; }
    // Moves by Step (wrapping to Min past Max, as the native bar does).
    void StepIt();
    void StepBy(int delta);
    [[nodiscard]] bool Smooth() const { return smooth_; }
    void SetSmooth(bool value);
    [[nodiscard]] TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation value);
    // The part of the inner area that is filled now, in pixels.
    [[nodiscard]] int FilledLength();

protected:
    void Paint() override;

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
    bool smooth_ = false;
    TProgressBarOrientation orientation_ = pbHorizontal;
};
