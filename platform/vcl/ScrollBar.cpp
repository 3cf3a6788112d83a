// TScrollBar: scrolling from mouse, keys and messages; painting.
#include "platform/vcl/ScrollBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

#include <algorithm>

namespace {

// Shortest thumb in pixels, used unless the track itself is shorter.
constexpr int kMinThumb = 8;

}  // namespace

const TTypeInfo& EnumTypeInfo(TScrollBarKind)
{
    // Names are listed in the same order as the enumerators.
    static const TTypeInfo info = MakeEnumTypeInfo("TScrollBarKind", {"sbHorizontal", "sbVertical"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TScrollCode)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TScrollCode", {"scLineUp", "scLineDown", "scPageUp", "scPageDown", "scPosition", "scTrack",
                                         "scTop", "scBottom", "scEndScroll"});
    return info;
}

TScrollBar::TScrollBar(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csFramed, csDoubleClicks, csOpaque};
    // The height comes from the system's horizontal scroll bar height, and the width is 121.
    SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
    SetTabStop(true);
    tabStopByDefault_ = true;
    SetColor(clBtnFace);
}

void TScrollBar::Publish(TPublisher<TScrollBar>& p)
{
    // Defaults listed here match the field initializers.
    p.Property("Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal);
    p.Property("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
    p.Property("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
    p.Property("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
    p.Property("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0);
    p.Property("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
    p.Property("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
    p.Property("OnChange", &TScrollBar::GetOnChange, &TScrollBar::SetOnChange);
    p.Property("OnScroll", &TScrollBar::GetOnScroll, &TScrollBar::SetOnScroll);
}

const TMessageMap& TScrollBar::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TScrollBar::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TScrollBar::WMLButtonDown>(WM_LBUTTONDBLCLK),
                                     OnMessage<&TScrollBar::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TScrollBar::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TScrollBar::WMKeyDown>(WM_KEYDOWN),
                                     OnMessage<&TScrollBar::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TScrollBar::WMScroll>(WM_HSCROLL),
                                     OnMessage<&TScrollBar::WMScroll>(WM_VSCROLL),
                                     OnMessage<&TScrollBar::CNScroll>(CN_HSCROLL),
                                     OnMessage<&TScrollBar::CNScroll>(CN_VSCROLL),
                                 });
    return map;
}

void TScrollBar::SetKind(TScrollBarKind value)
{
    if (value == kind_)
        return;
    kind_ = value;
    // Swapping width and height turns the bar. This is skipped while loading, which leaves the
    // bounds as they were given.
    if (!HasState(csLoading))
        SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

int TScrollBar::MaxPosition() const
{
    // With a page, the last position is where the page's end reaches Max. For Min 0, Max 100 and
    // PageSize 10 that is 91, and it never goes below Min.
    return pageSize_ > 0 ? std::max(min_, max_ - pageSize_ + 1) : max_;
}

void TScrollBar::SetParams(int position, int min, int max)
{
    // Max < Min is refused unless loading; while loading, Max is raised to Min. The position is
    // then clamped into Min .. MaxPosition. For example, SetMax(50) with Position 80 moves it to
    // 50 and fires OnChange. A repaint always follows, but OnChange fires only when the clamped
    // position differs.
    if (max < min && !HasState(csLoading))
        throw EInvalidOperation("Property value out of range");
    min_ = min;
    max_ = std::max(max, min);
    const int clamped = std::clamp(position, min_, MaxPosition());
    const bool changed = clamped != position_;
    position_ = clamped;
    Invalidate();
    if (changed)
        Change();
}

void TScrollBar::SetPageSize(int value)
{
    // The page is limited to 0 .. the number of positions (Max - Min + 1, so 101 for 0 .. 100).
    // SetParams then re-clamps Position, because a larger page lowers MaxPosition.
    value = std::clamp(value, 0, std::max(max_ - min_ + 1, 0));
    if (value == pageSize_)
        return;
    pageSize_ = value;
    SetParams(position_, min_, max_);
}

void TScrollBar::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, int& position)
{
    // OnScroll receives the position by reference and may replace it.
    if (OnScroll.Assigned())
        OnScroll(this, code, position);
}

void TScrollBar::DoScroll(WORD code, int thumbPosition)
{
    // Turns a system SB_ code into a TScrollCode and a new position; unknown codes return without
    // any event. SB_ENDSCROLL keeps the position and only notifies. SetPosition clamps again, so a
    // value changed by OnScroll still ends within range.
    int position = position_;
    TScrollCode scrollCode = scEndScroll;
    switch (code) {
    case SB_LINEUP:
        scrollCode = scLineUp;
        position -= smallChange_;
        break;
    case SB_LINEDOWN:
        scrollCode = scLineDown;
        position += smallChange_;
        break;
    case SB_PAGEUP:
        scrollCode = scPageUp;
        position -= largeChange_;
        break;
    case SB_PAGEDOWN:
        scrollCode = scPageDown;
        position += largeChange_;
        break;
    case SB_THUMBPOSITION:
        scrollCode = scPosition;
        position = thumbPosition;
        break;
    case SB_THUMBTRACK:
        scrollCode = scTrack;
        position = thumbPosition;
        break;
    case SB_TOP:
        scrollCode = scTop;
        position = min_;
        break;
    case SB_BOTTOM:
        scrollCode = scBottom;
        position = MaxPosition();
        break;
    case SB_ENDSCROLL: scrollCode = scEndScroll; break;
    default: return;
    }
    position = std::clamp(position, min_, MaxPosition());
    Scroll(scrollCode, position);
    SetPosition(position);
}

int TScrollBar::Length()
{
    // The length of the bar along its kind, taken from the client rectangle's right edge
    // (horizontal) or bottom edge (vertical).
    const RECT c = ClientRect();
    return kind_ == sbHorizontal ? c.right : c.bottom;
}

int TScrollBar::Thickness()
{
    const RECT c = ClientRect();
    return kind_ == sbHorizontal ? c.bottom : c.right;
}

RECT TScrollBar::ThumbRect()
{
    // Arrow buttons are square, as thick as the bar, but at most half its length. With a page, the
    // thumb is the page's share of the track; without one it is arrow-sized. Worked for 121 x 16
    // with Min 0, Max 100, PageSize 10 and Position 45: arrow 16, track 89, thumb 890/101 = 8,
    // span 91, start 16 + 81*45/91 = 56. The long long math keeps a range near the full int span
    // from overflowing.
    const int arrow = std::min(Thickness(), Length() / 2);
    const int track = Length() - 2 * arrow;
    const long long range = static_cast<long long>(max_) - min_ + 1;
    int thumb = pageSize_ > 0 ? static_cast<int>(track * std::min<long long>(pageSize_, range) / range) : arrow;
    // Keeps the thumb no longer than the track, and at least kMinThumb when the track allows.
    thumb = std::clamp(thumb, std::min(kMinThumb, track), std::max(track, 0));
    const long long span = static_cast<long long>(MaxPosition()) - min_;
    const int start =
        arrow + (span > 0 ? static_cast<int>((track - thumb) * (static_cast<long long>(position_) - min_) / span) : 0);
    if (kind_ == sbHorizontal)
        return {start, 0, start + thumb, Thickness()};
    return {0, start, Thickness(), start + thumb};
}

int TScrollBar::PositionFromOffset(int offset)
{
    // Inverse of ThumbRect, rounded to the nearest position by adding half of the free travel. In
    // the example above, offset 56 gives at 40 and (91*40 + 40)/81 = 45, back to the same
    // position.
    const int arrow = std::min(Thickness(), Length() / 2);
    const RECT thumbRect = ThumbRect();
    const int thumb = kind_ == sbHorizontal ? thumbRect.right - thumbRect.left : thumbRect.bottom - thumbRect.top;
    const int free = Length() - 2 * arrow - thumb;
    // A thumb that fills the whole track has no travel, so any offset means Min.
    if (free <= 0)
        return min_;
    const long long span = static_cast<long long>(MaxPosition()) - min_;
    const int at = std::clamp(offset - arrow, 0, free);
    return min_ + static_cast<int>((span * at + free / 2) / free);
}

void TScrollBar::WMLButtonDown(TMessage& message)
{
    // Base handling runs first; a disabled bar then ignores the press.
    Inherited<TScrollBar>(message);
    if (!Enabled())
        return;
    // A bar left out of the Tab order (a form's own scroll bars over its
    // content) leaves the focus where it is, as the system's scroll bar
    // without WS_TABSTOP does.
    if (TabStop() && CanFocus() && !Focused())
        SetFocus();
    const int along = kind_ == sbHorizontal ? message.XPos() : message.YPos();
    const int arrow = std::min(Thickness(), Length() / 2);
    const RECT thumb = ThumbRect();
    const int thumbStart = kind_ == sbHorizontal ? thumb.left : thumb.top;
    const int thumbEnd = kind_ == sbHorizontal ? thumb.right : thumb.bottom;
    // Arrows step by SmallChange and the track before or after the thumb by LargeChange, one step
    // per press, each followed by scEndScroll. A press on the thumb starts tracking instead, with
    // mouse capture and no end event until release.
    if (along < arrow)
        DoScroll(SB_LINEUP, 0);
    else if (along >= Length() - arrow)
        DoScroll(SB_LINEDOWN, 0);
    else if (along < thumbStart)
        DoScroll(SB_PAGEUP, 0);
    else if (along >= thumbEnd)
        DoScroll(SB_PAGEDOWN, 0);
    else {
        thumbTracking_ = true;
        // The grab offset keeps the point of the thumb under the cursor fixed while dragging.
        grabOffset_ = along - thumbStart;
        trackPosition_ = position_;
        SetMouseCapture(true);
        return;
    }
    DoScroll(SB_ENDSCROLL, 0);
}

void TScrollBar::WMMouseMove(TMessage& message)
{
    Inherited<TScrollBar>(message);
    if (!thumbTracking_)
        return;
    const int along = kind_ == sbHorizontal ? message.XPos() : message.YPos();
    // Subtracting the grab offset gives the thumb's new start. A move that lands on the current
    // position sends nothing.
    trackPosition_ = PositionFromOffset(along - grabOffset_);
    if (trackPosition_ != position_)
        DoScroll(SB_THUMBTRACK, trackPosition_);
}

void TScrollBar::WMLButtonUp(TMessage& message)
{
    Inherited<TScrollBar>(message);
    if (!thumbTracking_)
        return;
    // Tracking is ended and capture released first. Then the last tracked position is committed as
    // scPosition, followed by scEndScroll.
    thumbTracking_ = false;
    SetMouseCapture(false);
    DoScroll(SB_THUMBPOSITION, trackPosition_);
    DoScroll(SB_ENDSCROLL, 0);
}

void TScrollBar::WMKeyDown(TMessage& message)
{
    // A key handled by DoKeyDown goes no further.
    if (DoKeyDown(message))
        return;
    // 0xFFFF marks a key with no scroll meaning, which goes on to the inherited handling. Left and
    // Up both step back, and Right and Down both step forward.
    WORD code = 0xFFFF;
    switch (message.WParam) {
    case VK_LEFT:
    case VK_UP: code = SB_LINEUP; break;
    case VK_RIGHT:
    case VK_DOWN: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: break;
    }
    if (code == 0xFFFF) {
        Inherited<TScrollBar>(message);
        return;
    }
    DoScroll(code, 0);
    DoScroll(SB_ENDSCROLL, 0);
}

void TScrollBar::WMGetDlgCode(TMessage& message)
{
    // Asks dialog navigation to leave the arrow keys to the bar.
    message.Result = DLGC_WANTARROWS;
}

void TScrollBar::WMScroll(TMessage& message)
{
    // Sent to the bar itself: the same as a reflected one.
    CNScroll(message);
}

void TScrollBar::CNScroll(TMessage& message)
{
    // The low word carries the SB_ code and the high word the 16-bit thumb position.
    const WORD code = message.WParamLo();
    // While the bar tracks its own thumb its 32-bit position is the one.
    const int thumb = thumbTracking_ ? trackPosition_ : static_cast<int>(message.WParamHi());
    DoScroll(code, thumb);
    // A result of 0 marks the scroll message as handled.
    message.Result = 0;
}

void TScrollBar::Paint()
{
    TCanvas* canvas = Canvas();
    const RECT c = ClientRect();
    const int arrow = std::min(Thickness(), Length() / 2);
    // The track is the whole client area filled with the highlight color. The two arrow buttons go
    // over it, and the thumb is drawn only when the bar is enabled and has more than one position.
    canvas->Brush()->SetColor(clBtnHighlight);
    canvas->FillRect(c);
    HDC dc = canvas->Handle();
    auto button = [&](RECT r) {
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (Enabled() ? 0 : DFCS_INACTIVE));
    };
    auto triangle = [&](RECT r, int direction) {
        // 0 left, 1 right, 2 up, 3 down.
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        // The triangle size is a quarter of the button's smaller side, but at least 1. A 16 x 16
        // button gives s = 4: a left arrow spans cx - 2 .. cx + 2 across and cy - 4 .. cy + 4
        // down.
        const int s = std::max((std::min(r.right - r.left, r.bottom - r.top)) / 4, 1);
        canvas->Brush()->SetColor(Enabled() ? clBtnText : clGrayText);
        canvas->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
        switch (direction) {
        case 0: canvas->Polygon({POINT{cx - s / 2, cy}, POINT{cx + s / 2, cy - s}, POINT{cx + s / 2, cy + s}}); break;
        case 1: canvas->Polygon({POINT{cx + s / 2, cy}, POINT{cx - s / 2, cy - s}, POINT{cx - s / 2, cy + s}}); break;
        case 2: canvas->Polygon({POINT{cx, cy - s / 2}, POINT{cx - s, cy + s / 2}, POINT{cx + s, cy + s / 2}}); break;
        default: canvas->Polygon({POINT{cx, cy + s / 2}, POINT{cx - s, cy - s / 2}, POINT{cx + s, cy - s / 2}}); break;
        }
    };
    RECT first;
    RECT last;
    if (kind_ == sbHorizontal) {
        first = {0, 0, arrow, c.bottom};
        last = {c.right - arrow, 0, c.right, c.bottom};
    } else {
        first = {0, 0, c.right, arrow};
        last = {0, c.bottom - arrow, c.right, c.bottom};
    }
    button(first);
    button(last);
    triangle(first, kind_ == sbHorizontal ? 0 : 2);
    triangle(last, kind_ == sbHorizontal ? 1 : 3);
    if (Enabled() && max_ > min_)
        button(ThumbRect());
}
