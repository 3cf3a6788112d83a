// The skinned list view.
#include "skin/SUIListView.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/SUIScrollBar.h"
#include "skin/Suipublic.h"

#include <cstdlib>

TsuiListView::TsuiListView(TComponent* owner) : TCustomListView(owner)
{
    TControlStyle style = ControlStyle();
    // csOpaque tells the framework that the control covers its whole area, so nothing is painted
    // behind it first.
    style << csOpaque;
    SetControlStyle(style);
    SetBorderStyle(bsNone);
    SetBorderWidth(2);
    // Runs before any FileTheme can be set, so the first border colour and bar style come from the
    // owner form's built-in style alone.
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiListView::Publish(TPublisher<TsuiListView>& p)
{
    p.Property("FileTheme", &TsuiListView::FileTheme, &TsuiListView::SetFileTheme);
    p.Property("UIStyle", &TsuiListView::UIStyle, &TsuiListView::SetUIStyle);
    p.Color("BorderColor", &TsuiListView::BorderColor, &TsuiListView::SetBorderColor);
    p.Property("VScrollBar", &TsuiListView::VScrollBar, &TsuiListView::SetVScrollBar);
    p.Property("HScrollBar", &TsuiListView::HScrollBar, &TsuiListView::SetHScrollBar);
}

const TMessageMap& TsuiListView::MessageMap()
{
    // Erase and non-client paints go through WMPaint as well, so the border is drawn again after
    // each of them. Keys, the wheel, deletions, native scrolls and enable changes can all change
    // the list's scroll state, so after each one the bars are synced from it.
    static const TMessageMap map(&TCustomListView::MessageMap(),
                                 {
                                     OnMessage<&TsuiListView::WMPaint>(WM_PAINT),
                                     OnMessage<&TsuiListView::WMPaint>(WM_ERASEBKGND),
                                     OnMessage<&TsuiListView::WMPaint>(WM_NCPAINT),
                                     OnMessage<&TsuiListView::WMSize>(WM_SIZE),
                                     OnMessage<&TsuiListView::WMMove>(WM_MOVE),
                                     OnMessage<&TsuiListView::WMUpdateBars>(WM_KEYDOWN),
                                     OnMessage<&TsuiListView::WMUpdateBars>(WM_MOUSEWHEEL),
                                     OnMessage<&TsuiListView::WMUpdateBars>(WM_DELETEITEM),
                                     OnMessage<&TsuiListView::WMUpdateBars>(WM_VSCROLL),
                                     OnMessage<&TsuiListView::WMUpdateBars>(WM_HSCROLL),
                                     OnMessage<&TsuiListView::WMUpdateBars>(CM_ENABLEDCHANGED),
                                     OnMessage<&TsuiListView::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TsuiListView::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TsuiListView::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TsuiListView::CMVisibleChanged>(CM_VISIBLECHANGED),
                                     OnMessage<&TsuiListView::WMSetRedraw>(WM_SETREDRAW),
                                 });
    return map;
}

void TsuiListView::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    // BorderColor is overwritten by the theme on every style or file theme change, so a custom
    // BorderColor lasts only until the next one.
    borderColor_ = SUIThemeColor(fileTheme_, value, SUI_THEME::ControlBorderColor);
    coupling_.StyleBars(TsuiScrollCoupling::BarStyle(fileTheme_, value));
    Repaint();
}

void TsuiListView::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    // Applies the current style again so the border colour and bars follow the new file theme.
    SetUIStyle(uiStyle_);
}

void TsuiListView::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

void TsuiListView::SetVScrollBar(TsuiScrollBar* value)
{
    // The bars are laid out again only when SetBar returns true and a bar was given; clearing a
    // bar does not move the other one.
    if (coupling_.SetBar(true, value, MakeEvent<&TsuiListView::OnVScrollBarChange>(this)) && value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiListView::SetHScrollBar(TsuiScrollBar* value)
{
    if (coupling_.SetBar(false, value, MakeEvent<&TsuiListView::OnHScrollBarChange>(this)) && value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiListView::UpdateScrollBars()
{
    // Nothing is synced while the component is still being loaded.
    if (ComponentState().Contains(csLoading))
        return;
    // The first argument picks the bar: true is the vertical one, as in SetVScrollBar.
    coupling_.UpdateBar(true, TsuiCouplingRule::Grid);
    coupling_.UpdateBar(false, TsuiCouplingRule::Grid);
}

// Two pixels of border: the bars lie inside it. Right to left, the
// horizontal bar starts beside a coupled vertical bar even when that one is
// hidden.
void TsuiListView::UpdateScrollBarsPos()
{
    if (ComponentState().Contains(csLoading))
        return;
    TsuiScrollBar* vBar = coupling_.VBar();
    TsuiScrollBar* hBar = coupling_.HBar();
    const int l = Left();
    const int t = Top();
    const int w = Width();
    const int h = Height();
    const bool rightToLeft = SUICouplingRightToLeft(this);
    const int vw = vBar != nullptr ? vBar->Width() : 0;
    const int hh = hBar != nullptr ? hBar->Height() : 0;
    const bool vShown = vBar != nullptr && vBar->Visible();
    const bool hShown = hBar != nullptr && hBar->Visible();
    // Example, left to right with both bars shown: l=10, t=20, w=200, h=100, vw=hh=16 gives the
    // horizontal bar (11, 102, 182, 16) and the vertical bar (192, 21, 16, 82), so they meet
    // without overlapping.
    if (hBar != nullptr) {
        // A bar taller than the list view keeps its own size and is only moved to the list's top.
        if (hh > h)
            hBar->SetTop(t);
        else
            hBar->SetBounds(rightToLeft && vBar != nullptr ? l + vw + 1 : l + 1, t + h - hh - 2,
                            vShown ? w - 2 - vw : w - 2, hh);
    }
    if (vBar != nullptr) {
        // A bar wider than the list view keeps its size and is only moved to the list's left edge.
        if (vw > w)
            vBar->SetLeft(l);
        else
            vBar->SetBounds(rightToLeft ? l + 2 : l + w - vw - 2, t + 1, vw, hShown ? h - 2 - hh : h - 2);
    }
    UpdateScrollBars();
}

// Report view scrolls by rows: one line message per position of change.
void TsuiListView::OnVScrollBarChange(TObject*)
{
    // While coupling_.Updating is set, bar changes are not passed on to the list.
    if (coupling_.Updating)
        return;
    const int change = coupling_.VBar()->LastChange();
    if (ViewStyle() != vsReport) {
        Scroll(0, change);
        return;
    }
    // Example: a change of -3 sends three SB_LINEUP messages, which scroll up three rows.
    const WPARAM code = change > 0 ? SB_LINEDOWN : SB_LINEUP;
    for (int i = 0; i < std::abs(change); ++i)
        Perform(WM_VSCROLL, code, 0);
    Invalidate();
}

void TsuiListView::OnHScrollBarChange(TObject*)
{
    if (!coupling_.Updating)
        Scroll(coupling_.HBar()->LastChange(), 0);
}

void TsuiListView::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Drops a coupled bar that is going, so the list keeps no pointer to it.
    coupling_.Removed(component);
    // The null check stops a null theme from matching some other removal.
    if (component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

void TsuiListView::WMPaint(TMessage& message)
{
    // The border is drawn after the list view's own handling, so it lies on top; it is skipped
    // when there is no window yet.
    Inherited<TsuiListView>(message);
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), true);
}

void TsuiListView::WMSize(TMessage& message)
{
    // The bars are laid out both before and after the list view handles the size; the second pass
    // uses the scroll state the list has after resizing.
    UpdateScrollBarsPos();
    Inherited<TsuiListView>(message);
    UpdateScrollBarsPos();
}

void TsuiListView::WMMove(TMessage& message)
{
    Inherited<TsuiListView>(message);
    UpdateScrollBarsPos();
}

void TsuiListView::WMUpdateBars(TMessage& message)
{
    Inherited<TsuiListView>(message);
    UpdateScrollBars();
}

void TsuiListView::WMLButtonDown(TMessage& message)
{
    Inherited<TsuiListView>(message);
    // The flag stays set until the button comes up; while it is set, mouse moves keep the bars in
    // step with a drag.
    coupling_.MouseDown = true;
    UpdateScrollBars();
}

void TsuiListView::WMLButtonUp(TMessage& message)
{
    Inherited<TsuiListView>(message);
    coupling_.MouseDown = false;
}

void TsuiListView::WMMouseMove(TMessage& message)
{
    Inherited<TsuiListView>(message);
    if (coupling_.MouseDown)
        UpdateScrollBars();
}

void TsuiListView::CMVisibleChanged(TMessage& message)
{
    Inherited<TsuiListView>(message);
    // The coupled bars are hidden with the list and laid out again when it shows.
    if (!Visible())
        coupling_.HideBars();
    else
        UpdateScrollBarsPos();
}

// Straight to the window's own procedure: drawing stops while the flag is
// clear (the window counts as not shown, though the control and its bars
// stay visible) and comes back when it is set again. The list keeps its
// order either way.
void TsuiListView::WMSetRedraw(TMessage& message)
{
    DefaultHandler(message);
}
