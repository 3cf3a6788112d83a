// The skinned memo: theme, border and coupled bars.
#include "skin/SUIMemo.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/SUIScrollBar.h"
#include "skin/Suipublic.h"

// Adds csOpaque to the control style, which marks the memo as filling its whole client area. Then
// bsNone drops the window's own border, and BorderWidth 2 leaves the 2-pixel non-client margin
// that WMPaintFramed paints. Finally the memo takes its starting style from the owner form.
TsuiMemo::TsuiMemo(TComponent* owner) : TCustomMemo(owner)
{
    TControlStyle style = ControlStyle();
    style << csOpaque;
    SetControlStyle(style);
    SetBorderStyle(bsNone);
    SetBorderWidth(2);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiMemo::Publish(TPublisher<TsuiMemo>& p)
{
    p.Property("FileTheme", &TsuiMemo::FileTheme, &TsuiMemo::SetFileTheme);
    p.Property("UIStyle", &TsuiMemo::UIStyle, &TsuiMemo::SetUIStyle);
    p.Color("BorderColor", &TsuiMemo::BorderColor, &TsuiMemo::SetBorderColor);
    p.Property("VScrollBar", &TsuiMemo::VScrollBar, &TsuiMemo::SetVScrollBar);
    p.Property("HScrollBar", &TsuiMemo::HScrollBar, &TsuiMemo::SetHScrollBar);
}

const TMessageMap& TsuiMemo::MessageMap()
{
    // Built once and chained to TCustomMemo's map, so any message not listed here goes to the base
    // handlers. Editing and text messages resync the bars' values, while WM_MOVE and WM_SIZE also
    // lay the bars out again.
    static const TMessageMap map(&TCustomMemo::MessageMap(),
                                 {
                                     OnMessage<&TsuiMemo::WMPaintFramed>(WM_PAINT),
                                     OnMessage<&TsuiMemo::WMPaintFramed>(WM_ERASEBKGND),
                                     OnMessage<&TsuiMemo::WMPaintFramed>(WM_NCPAINT),
                                     OnMessage<&TsuiMemo::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TsuiMemo::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TsuiMemo::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TsuiMemo::WMScroll>(WM_VSCROLL),
                                     OnMessage<&TsuiMemo::WMScroll>(WM_HSCROLL),
                                     OnMessage<&TsuiMemo::WMUpdateBars>(WM_KEYDOWN),
                                     OnMessage<&TsuiMemo::WMUpdateBars>(WM_MOUSEWHEEL),
                                     OnMessage<&TsuiMemo::WMUpdateBars>(WM_CUT),
                                     OnMessage<&TsuiMemo::WMUpdateBars>(WM_PASTE),
                                     OnMessage<&TsuiMemo::WMUpdateBars>(WM_CLEAR),
                                     OnMessage<&TsuiMemo::WMUpdateBars>(WM_UNDO),
                                     OnMessage<&TsuiMemo::WMUpdateBars>(WM_SETTEXT),
                                     OnMessage<&TsuiMemo::WMUpdateBars>(CM_ENABLEDCHANGED),
                                     OnMessage<&TsuiMemo::WMUpdateBarsPos>(WM_MOVE),
                                     OnMessage<&TsuiMemo::WMUpdateBarsPos>(WM_SIZE),
                                     OnMessage<&TsuiMemo::CMVisibleChanged>(CM_VISIBLECHANGED),
                                 });
    return map;
}

void TsuiMemo::SetUIStyle(TsuiUIStyle value)
{
    // BorderColor is derived again here from the theme and style, so a value given through
    // SetBorderColor lasts only until the next style or file-theme assignment.
    uiStyle_ = value;
    borderColor_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ControlBorderColor);
    // The coupled bars get a style read from the same file theme and style as the border.
    coupling_.StyleBars(TsuiScrollCoupling::BarStyle(fileTheme_, value));
    Repaint();
}

void TsuiMemo::SetFileTheme(TsuiFileTheme* value)
{
    // The free notification moves to the new theme first, so Notification hears when it is freed;
    // SetUIStyle then re-reads the border colour and bar style through the new theme.
    SUIAssignFileTheme(this, fileTheme_, value);
    coupling_.ThemeBars(value);
    SetUIStyle(uiStyle_);
}

void TsuiMemo::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

void TsuiMemo::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // When the removed component was a coupled bar (Removed answers true), the memo's own
    // ScrollBars setting is worked out again from the bars that are left.
    if (operation == opRemove && coupling_.Removed(component))
        UpdateInnerScrollBars();
    // Only the memo's current file theme counts; after clearing it, SetUIStyle(DeepBlue) reads the
    // colours from the built-in tables.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

// The border lies in the non-client margin (BorderWidth), outside what the
// memo paints itself, so it is drawn again after every paint and erase, and
// after every painting of the margin itself (which fills it).
void TsuiMemo::WMPaintFramed(TMessage& message)
{
    // The base handler paints first; the border is drawn over its result, and only once a window
    // handle exists to draw on.
    Inherited<TsuiMemo>(message);
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), true);
}

void TsuiMemo::WMLButtonDown(TMessage& message)
{
    // MouseDown marks a drag selection so WMMouseMove keeps the bars in step; WMLButtonUp clears
    // it.
    coupling_.MouseDown = true;
    Inherited<TsuiMemo>(message);
    // A click can move the caret and scroll the memo, so the bars follow.
    UpdateScrollBars();
}

void TsuiMemo::WMLButtonUp(TMessage& message)
{
    coupling_.MouseDown = false;
    Inherited<TsuiMemo>(message);
}

// Selecting by dragging scrolls.
void TsuiMemo::WMMouseMove(TMessage& message)
{
    Inherited<TsuiMemo>(message);
    if (coupling_.MouseDown)
        UpdateScrollBars();
}

void TsuiMemo::WMUpdateBars(TMessage& message)
{
    Inherited<TsuiMemo>(message);
    UpdateScrollBars();
}

void TsuiMemo::WMUpdateBarsPos(TMessage& message)
{
    Inherited<TsuiMemo>(message);
    UpdateScrollBarsPos();
}

void TsuiMemo::WMScroll(TMessage& message)
{
    Inherited<TsuiMemo>(message);
    // While the coupling itself moves the memo from a bar (Scrolling), writing the memo's state
    // back into the bars would echo the move.
    if (!coupling_.Scrolling)
        UpdateScrollBars();
}

void TsuiMemo::CMVisibleChanged(TMessage& message)
{
    Inherited<TsuiMemo>(message);
    // The bars are separate controls laid over the memo, so they hide with it; showing the memo
    // again lays them out afresh.
    if (!Visible())
        coupling_.HideBars();
    else
        UpdateScrollBarsPos();
}

// ----- The coupled bars ---------------------------------------------------------------

void TsuiMemo::SetVScrollBar(TsuiScrollBar* value)
{
    // When SetBar answers false, the memo's ScrollBars setting and the bar layout are left as they
    // are.
    if (!coupling_.SetBar(true, value, MakeEvent<&TsuiMemo::OnVScrollBarChange>(this)))
        return;
    UpdateInnerScrollBars();
    // A bar that was just coupled is laid over the memo's edge; removing a bar (nullptr) needs no
    // layout.
    if (value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiMemo::SetHScrollBar(TsuiScrollBar* value)
{
    if (!coupling_.SetBar(false, value, MakeEvent<&TsuiMemo::OnHScrollBarChange>(this)))
        return;
    UpdateInnerScrollBars();
    if (value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiMemo::UpdateInnerScrollBars()
{
    // The coupling's answer is cast straight to TScrollStyle, so its numbers must follow that
    // enum's numbering.
    SetScrollBars(static_cast<TScrollStyle>(coupling_.InnerScrollBars()));
}

void TsuiMemo::UpdateScrollBars()
{
    if (coupling_.Scrolling)
        return;
    coupling_.UpdateBar(false, TsuiCouplingRule::Memo);
    coupling_.UpdateBar(true, TsuiCouplingRule::Memo);
}

// A bar taller (wider) than the memo is hidden. Right to left only for the
// right-to-left modes that align, on a Middle-East system.
void TsuiMemo::UpdateScrollBarsPos()
{
    TsuiScrollBar* vBar = coupling_.VBar();
    TsuiScrollBar* hBar = coupling_.HBar();
    const int l = Left();
    const int t = Top();
    const int w = Width();
    const int h = Height();
    const TBiDiMode mode = BiDiMode();
    // Right to left only for modes other than bdLeftToRight and bdRightToLeftNoAlign, and only
    // when FormatSettings reports a Middle-East system.
    const bool rightToLeft = mode != bdLeftToRight && mode != bdRightToLeftNoAlign && FormatSettings().MiddleEast;
    const int vw = vBar != nullptr ? vBar->Width() : 0;
    const int hh = hBar != nullptr ? hBar->Height() : 0;
    // With l=10, t=20, w=200, h=100 and both bars 16 thick, left to right: the horizontal bar gets
    // (11, 102, 183, 16) and the vertical bar (192, 21, 16, 82). Right to left, the horizontal bar
    // gets (27, 102, 182, 16) and the vertical bar x=12.
    if (hBar != nullptr) {
        hBar->SetVisible(hh <= h);
        if (rightToLeft)
            hBar->SetBounds(l + 1 + vw, t + h - hh - 2, w - 2 - vw, hh);
        else
            hBar->SetBounds(l + 1, t + h - hh - 2, w - 1 - vw, hh);
    }
    if (vBar != nullptr) {
        vBar->SetVisible(vw <= w);
        vBar->SetBounds(rightToLeft ? l + 2 : l + w - vw - 2, t + 1, vw, h - 2 - hh);
    }
    // After the layout the bars take the memo's current scroll values.
    UpdateScrollBars();
}

void TsuiMemo::OnVScrollBarChange(TObject*)
{
    // The coupling moves the memo to the skinned bar's new position; the WM_VSCROLL or WM_HSCROLL
    // that results is not copied back while Scrolling is set.
    coupling_.MoveFromBar(true);
}

void TsuiMemo::OnHScrollBarChange(TObject*)
{
    coupling_.MoveFromBar(false);
}
