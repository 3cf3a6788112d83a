// TScrollBar: a scroll bar control. Clicks on its arrows, its track and its
// thumb, the arrow and page keys, and WM_HSCROLL/WM_VSCROLL messages (sent
// to it, or reflected to it by its parent as CN_HSCROLL/CN_VSCROLL) all run
// through Scroll: OnScroll may change the new position, then Position takes
// it (kept within Min .. Max - PageSize + 1) and OnChange fires when it
// moved. Positions are full 32-bit values; the 16-bit position of a thumb
// message is only read when the bar is not tracking its own thumb.
#pragma once

#include "platform/vcl/CustomControl.h"

enum TScrollBarKind { sbHorizontal, sbVertical };
const TTypeInfo& EnumTypeInfo(TScrollBarKind);

enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
const TTypeInfo& EnumTypeInfo(TScrollCode);

using TScrollEvent = TDelegate<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TCustomControl {
    MG_CLASS(TScrollBar, TCustomControl)

    // Horizontal, 121 x 16 (a vertical bar turns to 16 x 121).
    explicit TScrollBar(TComponent* owner);

    static void Publish(TPublisher<TScrollBar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind value);
    [[nodiscard]] int Min() const { return min_; }
    void SetMin(int value) { SetParams(position_, value, max_); }
    [[nodiscard]] int Max() const { return max_; }
    void SetMax(int value) { SetParams(position_, min_, value); }
    [[nodiscard]] int Position() const { return position_; }
    void SetPosition(int value) { SetParams(value, min_, max_); }
    // Raises EInvalidOperation "Property value out of range" for Max < Min.
    void SetParams(int position, int min, int max);
    [[nodiscard]] int PageSize() const { return pageSize_; }
    void SetPageSize(int value);
    [[nodiscard]] int SmallChange() const { return smallChange_; }
    void SetSmallChange(int value) { smallChange_ = value; }
    [[nodiscard]] int LargeChange() const { return largeChange_; }
    void SetLargeChange(int value) { largeChange_ = value; }

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;
    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }
    [[nodiscard]] TScrollEvent GetOnScroll() const { return OnScroll; }
    void SetOnScroll(const TScrollEvent& e) { OnScroll = e; }

    // The thumb's rectangle in client coordinates.
    [[nodiscard]] RECT ThumbRect();

protected:
    virtual void Change();
    virtual void Scroll(TScrollCode code, int& position);
    // Runs a scroll code from any source.
    void DoScroll(WORD code, int thumbPosition);
    void Paint() override;

    void WMLButtonDown(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void WMScroll(TMessage& message);
    void CNScroll(TMessage& message);

private:
    [[nodiscard]] int Length();
    [[nodiscard]] int Thickness();
    [[nodiscard]] int MaxPosition() const;
    [[nodiscard]] int PositionFromOffset(int offset);

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int pageSize_ = 0;
    int smallChange_ = 1;
    int largeChange_ = 1;
    bool thumbTracking_ = false;
    int grabOffset_ = 0;
    int trackPosition_ = 0;
};
