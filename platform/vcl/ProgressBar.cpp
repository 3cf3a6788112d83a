// TProgressBar: range, position and painting.
#include "platform/vcl/ProgressBar.h"

#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"

#include <algorithm>

// Names are listed in the order of the enum's values.
const TTypeInfo& EnumTypeInfo(TProgressBarOrientation)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TProgressBarOrientation", {"pbHorizontal", "pbVertical"});
    return info;
}

TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    SetBounds(0, 0, 150, 16);
    SetColor(clBtnFace);
}

void TProgressBar::Publish(TPublisher<TProgressBar>& p)
{
    p.Property("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
    p.Property("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
    p.Property("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation).Default(pbHorizontal);
    p.Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
    p.Property("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false);
    p.Property("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

// The position is clamped into the new range. For example, SetRange(50, 20) gives 50..50 with the
// position at 50.
void TProgressBar::SetRange(int min, int max)
{
    if (max < min)
        max = min;
    if (min == min_ && max == max_)
        return;
    min_ = min;
    max_ = max;
    position_ = std::clamp(position_, min_, max_);
    Invalidate();
}

void TProgressBar::SetPosition(int value)
{
    value = std::clamp(value, min_, max_);
    if (value == position_)
        return;
    position_ = value;
    Invalidate();
}

void TProgressBar::StepIt()
{
    StepBy(step_);
}

// The sum is taken in 64 bits so a large delta cannot overflow an int. Going past Max wraps from
// Min: in 0..100, position 95 plus 10 gives next = 105, so the new position is 0 + (4 % 101) = 4.
// Going below Min stops at Min without wrapping.
void TProgressBar::StepBy(int delta)
{
    const long long next = static_cast<long long>(position_) + delta;
    if (next > max_)
        SetPosition(min_ + static_cast<int>((next - max_ - 1) % (static_cast<long long>(max_) - min_ + 1)));
    else
        SetPosition(static_cast<int>(std::max<long long>(next, min_)));
}

void TProgressBar::SetSmooth(bool value)
{
    if (value == smooth_)
        return;
    smooth_ = value;
    Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation value)
{
    if (value == orientation_)
        return;
    orientation_ = value;
    Invalidate();
}

// The inner length is the client width (or height) minus 4, scaled by the position's share of the
// range in 64 bits. For example, width 154 gives length 150, and position 50 in 0..100 fills 75.
// Returns 0 for an empty range or no room.
int TProgressBar::FilledLength()
{
    const RECT c = ClientRect();
    const int length = (orientation_ == pbHorizontal ? c.right : c.bottom) - 4;
    if (length <= 0 || max_ == min_)
        return 0;
    return static_cast<int>(static_cast<long long>(length) * (position_ - min_) /
                            (static_cast<long long>(max_) - min_));
}

void TProgressBar::Paint()
{
    TCanvas* canvas = Canvas();
    RECT r = ClientRect();
    Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    // Steps one pixel inside the 3D frame.
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    const int filled = FilledLength();
    canvas->Brush()->SetColor(clHighlight);
    if (orientation_ == pbHorizontal) {
        const int end = r.left + filled;
        if (smooth_) {
            canvas->FillRect({r.left, r.top, end, r.bottom});
            return;
        }
        // Each block is two-thirds of the bar's thickness, at least 2 pixels, followed by a
        // 2-pixel gap. The last block is cut off at end.
        const int block = std::max<int>((r.bottom - r.top) * 2 / 3, 2);
        for (int x = r.left; x < end; x += block + 2)
            canvas->FillRect({x, r.top, std::min(x + block, end), r.bottom});
    } else {
        // A vertical bar fills from the bottom upward, so blocks are laid from r.bottom toward
        // start.
        const int start = r.bottom - filled;
        if (smooth_) {
            canvas->FillRect({r.left, start, r.right, r.bottom});
            return;
        }
        const int block = std::max<int>((r.right - r.left) * 2 / 3, 2);
        for (int y = r.bottom; y > start; y -= block + 2)
            canvas->FillRect({r.left, std::max(y - block, start), r.right, y});
    }
}
