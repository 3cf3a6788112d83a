// TTrackBar: a slider with tick marks. Dragging the thumb, clicking the
// channel (a page towards the click) and the arrow, page, Home and End keys
// move Position within Min .. Max; OnChange fires when it moved.
#pragma once

#include "platform/vcl/CustomControl.h"

enum TTrackBarOrientation { trHorizontal, trVertical };
const TTypeInfo& EnumTypeInfo(TTrackBarOrientation);
// tmBottomRight draws ticks below a horizontal bar or to the right of a vertical one, and
// tmTopLeft above or to the left.
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
const TTypeInfo& EnumTypeInfo(TTickMark);
// Paint draws ticks only for tsAuto, one every Frequency steps from Min.
enum TTickStyle { tsNone, tsAuto, tsManual };
const TTypeInfo& EnumTypeInfo(TTickStyle);

class TTrackBar : public TCustomControl {
    MG_CLASS(TTrackBar, TCustomControl)

    // 150 x 45, range 0..10.
    explicit TTrackBar(TComponent* owner);

    static void Publish(TPublisher<TTrackBar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Min never exceeds Max, because each setter drags the other bound along. Position is
    // re-clamped into the range after either changes.
    [[nodiscard]] int Min() const { return min_; }
    void SetMin(int value);
    [[nodiscard]] int Max() const { return max_; }
    void SetMax(int value);
    [[nodiscard]] int Position() const { return position_; }
    void SetPosition(int value);
    // Frequency stays at least 1.
    [[nodiscard]] int Frequency() const { return frequency_; }
    void SetFrequency(int value);
    // LineSize is the arrow keys' step; PageSize is the step of Page Up, Page Down and a click
    // beside the thumb. Neither setter repaints.
    [[nodiscard]] int LineSize() const { return lineSize_; }
    void SetLineSize(int value) { lineSize_ = value; }
    [[nodiscard]] int PageSize() const { return pageSize_; }
    void SetPageSize(int value) { pageSize_ = value; }
    [[nodiscard]] TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation value);
    [[nodiscard]] TTickMark TickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark value);
    [[nodiscard]] TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle value);
    [[nodiscard]] int SelStart() const { return selStart_; }
    void SetSelStart(int value);
    [[nodiscard]] int SelEnd() const { return selEnd_; }
    void SetSelEnd(int value);

    // The thumb's rectangle and the channel's, in client coordinates.
    [[nodiscard]] RECT ThumbRect();
    [[nodiscard]] RECT ChannelRect();

    TNotifyEvent OnChange;
    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }

protected:
    // Called only from SetPosition once the value actually changed; the base fires OnChange when
    // it is assigned.
    virtual void Changed();
    void Paint() override;

    void WMLButtonDown(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMGetDlgCode(TMessage& message);

private:
    // These map between a position and the thumb's leading-edge offset along the channel, in
    // client coordinates.
    [[nodiscard]] int PositionAt(int offset);
    [[nodiscard]] int OffsetOf(int position);

    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
    int frequency_ = 1;
    int lineSize_ = 1;
    int pageSize_ = 2;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickMark tickMarks_ = tmBottomRight;
    TTickStyle tickStyle_ = tsAuto;
    int selStart_ = 0;
    int selEnd_ = 0;
    // dragging_ is set from a press on the thumb until the button is released; the mouse stays
    // captured meanwhile and the thumb paints pushed.
    bool dragging_ = false;
    // The distance from the thumb's leading edge to the point where it was grabbed.
    int grabOffset_ = 0;
};
