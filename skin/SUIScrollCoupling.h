// The coupling of outside skinned scroll bars to a control's own scroll bars.
//
// A control (grid, memo, list box, check list box, list view) may have a
// vertical and a horizontal TsuiScrollBar laid over its own bars. The
// control's bars keep the real scroll state; the coupling copies range,
// position, thumb length and state into the skinned bars, and passes a move
// of a skinned bar back to the control as a scroll message. Two flags keep
// the directions from feeding each other: Updating while the bars are
// written (their OnChange is then ignored), Scrolling while a bar's move is
// carried out (the control's scroll handlers then leave the bars alone).
//
// The controls place the bars themselves: each has its own small table of
// offsets. Everything else they share is here.
#pragma once

#include "platform/classes/Event.h"
#include "skin/SUIThemes.h"

class TComponent;
class TWinControl;
class TsuiFileTheme;
class TsuiScrollBar;

// How a coupled bar follows the state of the control's own bar.
enum class TsuiCouplingRule {
    // Missing, invisible or unavailable: hidden, disabled, LineButton 0.
    // A disabled control only disables the bar. Otherwise shown and
    // enabled with the slider as long as the control's thumb.
    Grid,
    // As Grid, without looking at whether the control is enabled.
    GridIgnoringEnabled,
    // Unreadable: hidden, nothing else. Invisible, unavailable or a
    // disabled control: LineButton 0, disabled, no slider. Otherwise the
    // slider as long as the thumb, enabled and shown; a horizontal bar's
    // SmallChange becomes three times its page size.
    Memo,
};

// Owned by its control, which passes itself in. The bars are weak
// references: the control hands bar removals to Removed.
class TsuiScrollCoupling {
public:
    explicit TsuiScrollCoupling(TWinControl* control) : control_(control) {}
    TsuiScrollCoupling(const TsuiScrollCoupling&) = delete;
    TsuiScrollCoupling& operator=(const TsuiScrollCoupling&) = delete;

    [[nodiscard]] TsuiScrollBar* VBar() const { return vBar_; }
    [[nodiscard]] TsuiScrollBar* HBar() const { return hBar_; }
    [[nodiscard]] TsuiScrollBar* Bar(bool vertical) const { return vertical ? vBar_ : hBar_; }

    // Couples `bar` as the vertical (or horizontal) one; false, doing
    // nothing, when it already is. The old bar is released (OnChange
    // cleared, LineButton 0, Max 100, Enabled); the new one takes the
    // orientation and `onChange` and comes to the front.
    bool SetBar(bool vertical, TsuiScrollBar* bar, const TNotifyEvent& onChange);
    // Brings one bar (when coupled) up to date from the control's own: its
    // state by `rule`, then Max = nMax - nPage + 1, Min = nMin,
    // Position = nPos. Updating is set meanwhile.
    void UpdateBar(bool vertical, TsuiCouplingRule rule);
    // Sends the control WM_VSCROLL (WM_HSCROLL) with SB_THUMBPOSITION and
    // the bar's position, then invalidates it. The control's own bar takes
    // the position first, so a position past 16 bits arrives whole.
    void ScrollToBar(bool vertical);
    // A move of the coupled bar: ignored while Updating; otherwise
    // ScrollToBar with Scrolling set meanwhile.
    void MoveFromBar(bool vertical);
    // The control's own ScrollBars that go with the coupled bars: both,
    // vertical, horizontal or none.
    [[nodiscard]] int InnerScrollBars() const;
    // Sends the control the thumb-position message for `position` (whole,
    // as ScrollToBar does), without invalidating.
    void SendThumbPosition(bool vertical, int position);
    // Hides both coupled bars.
    void HideBars();
    // Gives the vertical, then the horizontal bar the style (the file
    // theme).
    void StyleBars(TsuiUIStyle style);
    void ThemeBars(TsuiFileTheme* fileTheme);
    // Forgets a coupled bar that is going; true when it was one.
    bool Removed(TComponent* component);

    // The bar style that goes with a control style: FromThemeFile only
    // when the file theme is used, else the built-in style.
    [[nodiscard]] static TsuiUIStyle BarStyle(TsuiFileTheme* fileTheme, TsuiUIStyle style);

    bool Updating = false;
    bool Scrolling = false;
    bool MouseDown = false;

private:
    TWinControl* control_;
    TsuiScrollBar* vBar_ = nullptr;
    TsuiScrollBar* hBar_ = nullptr;
};

// Whether a control lays its coupled bars out right to left: a BiDiMode
// other than bdLeftToRight and bdRightToLeftReadingOnly on a Middle-East
// system.
[[nodiscard]] bool SUICouplingRightToLeft(const TWinControl* control);
