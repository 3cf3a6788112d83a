// TTrackBar: position from mouse and keys, painting.
#include "platform/vcl/TrackBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"
#include "platform/win/User.h"

#include <algorithm>

namespace {

// Sizes in pixels: kThumbLength is the thumb's extent along the channel and kThumbThickness its
// extent across it. kTrackMargin is the gap from the client edge to the thumb's near side and to
// both ends of the channel.
constexpr int kThumbLength = 11;
constexpr int kThumbThickness = 21;
constexpr int kTrackMargin = 8;

}  // namespace

const TTypeInfo& EnumTypeInfo(TTrackBarOrientation)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTrackBarOrientation", {"trHorizontal", "trVertical"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TTickMark)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTickMark", {"tmBottomRight", "tmTopLeft", "tmBoth"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TTickStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTickStyle", {"tsNone", "tsAuto", "tsManual"});
    return info;
}

TTrackBar::TTrackBar(TComponent* owner) : TCustomControl(owner)
{
    // csOpaque fits because Paint fills the whole client rectangle before drawing anything else.
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetBounds(0, 0, 150, 45);
    SetTabStop(true);
    tabStopByDefault_ = true;
    SetColor(clBtnFace);
}

void TTrackBar::Publish(TPublisher<TTrackBar>& p)
{
    p.Property("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency).Default(1);
    p.Property("LineSize", &TTrackBar::LineSize, &TTrackBar::SetLineSize).Default(1);
    p.Property("Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10);
    p.Property("Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0);
    p.Property("Orientation", &TTrackBar::Orientation, &TTrackBar::SetOrientation).Default(trHorizontal);
    p.Property("PageSize", &TTrackBar::PageSize, &TTrackBar::SetPageSize).Default(2);
    p.Property("Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0);
    p.Property("SelEnd", &TTrackBar::SelEnd, &TTrackBar::SetSelEnd).Default(0);
    p.Property("SelStart", &TTrackBar::SelStart, &TTrackBar::SetSelStart).Default(0);
    p.Property("TickMarks", &TTrackBar::TickMarks, &TTrackBar::SetTickMarks).Default(tmBottomRight);
    p.Property("TickStyle", &TTrackBar::TickStyle, &TTrackBar::SetTickStyle).Default(tsAuto);
    p.Property("OnChange", &TTrackBar::GetOnChange, &TTrackBar::SetOnChange);
}

const TMessageMap& TTrackBar::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TTrackBar::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TTrackBar::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TTrackBar::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TTrackBar::WMKeyDown>(WM_KEYDOWN),
                                     OnMessage<&TTrackBar::WMGetDlgCode>(WM_GETDLGCODE),
                                 });
    return map;
}

void TTrackBar::SetMin(int value)
{
    if (value == min_)
        return;
    min_ = value;
    if (max_ < min_)
        max_ = min_;
    // Re-applying the position clamps it into the new range. For example, with 0..10 at 3,
    // SetMin(5) moves Position to 5 and fires OnChange, while a position already inside fires
    // nothing.
    SetPosition(position_);
    Invalidate();
}

void TTrackBar::SetMax(int value)
{
    if (value == max_)
        return;
    max_ = value;
    // Lowering Max below Min drags Min down with it, so SetMax(-2) on 0..10 gives -2..-2 and
    // Position -2.
    if (min_ > max_)
        min_ = max_;
    SetPosition(position_);
    Invalidate();
}

void TTrackBar::SetPosition(int value)
{
    // Out-of-range values snap to the nearer end, and OnChange fires only when the clamped value
    // differs: at 10 of 0..10, SetPosition(12) does nothing.
    value = std::clamp(value, min_, max_);
    if (value == position_)
        return;
    position_ = value;
    Invalidate();
    Changed();
}

void TTrackBar::SetFrequency(int value)
{
    // Values below 1 become 1, which keeps Paint's tick loop advancing.
    value = std::max(value, 1);
    if (value == frequency_)
        return;
    frequency_ = value;
    Invalidate();
}

void TTrackBar::SetOrientation(TTrackBarOrientation value)
{
    if (value == orientation_)
        return;
    orientation_ = value;
    // Swapping width and height turns the 150 x 45 bar into 45 x 150. This is skipped while
    // loading, since the streamed bounds already match the streamed orientation.
    if (!HasState(csLoading))
        SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark value)
{
    tickMarks_ = value;
    Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle value)
{
    tickStyle_ = value;
    Invalidate();
}

void TTrackBar::SetSelStart(int value)
{
    selStart_ = value;
    Invalidate();
}

void TTrackBar::SetSelEnd(int value)
{
    selEnd_ = value;
    Invalidate();
}

void TTrackBar::Changed()
{
    if (OnChange.Assigned())
        OnChange(this);
}

RECT TTrackBar::ChannelRect()
{
    const RECT c = ClientRect();
    if (orientation_ == trHorizontal) {
        // A 4-pixel strip centred across the thumb: y = 8 + 21 / 2 - 2 = 16, so the channel covers
        // 16..20 inside the thumb's 8..29.
        const int y = kTrackMargin + kThumbThickness / 2 - 2;
        return {kTrackMargin, y, c.right - kTrackMargin, y + 4};
    }
    const int x = kTrackMargin + kThumbThickness / 2 - 2;
    return {x, kTrackMargin, x + 4, c.bottom - kTrackMargin};
}

int TTrackBar::OffsetOf(int position)
{
    const RECT ch = ChannelRect();
    // The usable length leaves room for the thumb, so at Max the thumb ends where the channel
    // ends. The range is taken in long long so that Max - Min cannot overflow.
    const int length = (orientation_ == trHorizontal ? ch.right - ch.left : ch.bottom - ch.top) - kThumbLength;
    const long long span = static_cast<long long>(max_) - min_;
    const int start = orientation_ == trHorizontal ? ch.left : ch.top;
    if (span <= 0 || length <= 0)
        return start;
    // A linear map from the position to the thumb's leading edge. For a 150-wide bar the channel
    // is 8..142 and length = 134 - 11 = 123, so position 5 of 0..10 gives 8 + 123 * 5 / 10 = 69.
    return start + static_cast<int>(length * (static_cast<long long>(position) - min_) / span);
}

int TTrackBar::PositionAt(int offset)
{
    const RECT ch = ChannelRect();
    const int length = (orientation_ == trHorizontal ? ch.right - ch.left : ch.bottom - ch.top) - kThumbLength;
    const int start = orientation_ == trHorizontal ? ch.left : ch.top;
    const long long span = static_cast<long long>(max_) - min_;
    if (length <= 0 || span <= 0)
        return min_;
    const int at = std::clamp(offset - start, 0, length);
    // The inverse of OffsetOf, rounded to the nearest step: offset 69 gives at = 61 and (10 * 61 +
    // 61) / 123 = 5. Clamping `at` keeps the result within Min..Max.
    return min_ + static_cast<int>((span * at + length / 2) / length);
}

RECT TTrackBar::ThumbRect()
{
    const int at = OffsetOf(position_);
    if (orientation_ == trHorizontal)
        return {at, kTrackMargin, at + kThumbLength, kTrackMargin + kThumbThickness};
    return {kTrackMargin, at, kTrackMargin + kThumbThickness, at + kThumbLength};
}

void TTrackBar::WMLButtonDown(TMessage& message)
{
    Inherited<TTrackBar>(message);
    if (!Enabled())
        return;
    if (CanFocus() && !Focused())
        SetFocus();
    const int along = orientation_ == trHorizontal ? message.XPos() : message.YPos();
    const RECT thumb = ThumbRect();
    const int thumbStart = orientation_ == trHorizontal ? thumb.left : thumb.top;
    // The hit test looks only along the channel, so a press anywhere across from the thumb's span
    // starts a drag. grabOffset_ remembers where in the thumb it was grabbed.
    if (along >= thumbStart && along < thumbStart + kThumbLength) {
        dragging_ = true;
        grabOffset_ = along - thumbStart;
        SetMouseCapture(true);
        return;
    }
    // A click beside the thumb moves a page towards it.
    SetPosition(position_ + (along < thumbStart ? -pageSize_ : pageSize_));
}

void TTrackBar::WMMouseMove(TMessage& message)
{
    Inherited<TTrackBar>(message);
    if (!dragging_)
        return;
    const int along = orientation_ == trHorizontal ? message.XPos() : message.YPos();
    // Subtracting the grab offset keeps the grabbed point under the cursor instead of jumping the
    // thumb's edge to it.
    SetPosition(PositionAt(along - grabOffset_));
}

void TTrackBar::WMLButtonUp(TMessage& message)
{
    Inherited<TTrackBar>(message);
    if (!dragging_)
        return;
    dragging_ = false;
    SetMouseCapture(false);
}

void TTrackBar::WMKeyDown(TMessage& message)
{
    // A key that DoKeyDown reports as handled is not acted on here.
    if (DoKeyDown(message))
        return;
    switch (message.WParam) {
    case VK_LEFT:
    // Left and Up both step towards Min, so on a vertical bar Up moves the thumb towards the top,
    // where OffsetOf places Min.
    case VK_UP: SetPosition(position_ - lineSize_); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(position_ + lineSize_); break;
    case VK_PRIOR: SetPosition(position_ - pageSize_); break;
    case VK_NEXT: SetPosition(position_ + pageSize_); break;
    case VK_HOME: SetPosition(min_); break;
    case VK_END: SetPosition(max_); break;
    default: Inherited<TTrackBar>(message); break;
    }
}

void TTrackBar::WMGetDlgCode(TMessage& message)
{
    // This asks for the arrow keys so that they reach WMKeyDown instead of the dialog's
    // navigation.
    message.Result = DLGC_WANTARROWS;
}

void TTrackBar::Paint()
{
    TCanvas* canvas = Canvas();
    const RECT c = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(c);
    RECT channel = ChannelRect();
    // The channel gets its sunken frame first and is filled with the window colour after.
    Frame3D(canvas, channel, clBtnShadow, clBtnHighlight, 1);
    canvas->Brush()->SetColor(clWindow);
    canvas->FillRect(channel);
    // Ticks are drawn only for tsAuto and a non-empty range. The loop counter is long long so that
    // adding Frequency near INT_MAX cannot wrap and loop forever.
    if (tickStyle_ == tsAuto && max_ > min_) {
        canvas->Pen()->SetColor(clBtnText);
        for (long long p = min_; p <= max_; p += frequency_) {
            // Each tick is centred on where the thumb's middle would sit: position 0 on a
            // horizontal bar gives x = 8 + 5 = 13.
            const int at = OffsetOf(static_cast<int>(p)) + kThumbLength / 2;
            if (orientation_ == trHorizontal) {
                // Ticks below or right of the thumb span 31..34; those above or left span 3..6.
                // tmBoth draws both, and each of the other two values draws one side.
                const int y = kTrackMargin + kThumbThickness + 2;
                if (tickMarks_ != tmTopLeft) {
                    canvas->MoveTo(at, y);
                    canvas->LineTo(at, y + 3);
                }
                if (tickMarks_ != tmBottomRight) {
                    canvas->MoveTo(at, kTrackMargin - 5);
                    canvas->LineTo(at, kTrackMargin - 2);
                }
            } else {
                const int x = kTrackMargin + kThumbThickness + 2;
                if (tickMarks_ != tmTopLeft) {
                    canvas->MoveTo(x, at);
                    canvas->LineTo(x + 3, at);
                }
                if (tickMarks_ != tmBottomRight) {
                    canvas->MoveTo(kTrackMargin - 5, at);
                    canvas->LineTo(kTrackMargin - 2, at);
                }
            }
        }
    }
    RECT thumb = ThumbRect();
    // The thumb is drawn pushed while dragging and greyed while disabled. It is painted last so
    // that it covers the channel and ticks.
    DrawFrameControl(canvas->Handle(), &thumb, DFC_BUTTON,
                     DFCS_BUTTONPUSH | (dragging_ ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
    if (Focused())
        canvas->DrawFocusRect(c);
}
