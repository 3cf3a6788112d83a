// The coupling of outside skinned scroll bars to a control's own bars.
#include "skin/SUIScrollCoupling.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/Edit.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/SUIScrollBar.h"
#include "skin/Suipublic.h"

#include <cstdlib>

bool TsuiScrollCoupling::SetBar(bool vertical, TsuiScrollBar* bar, const TNotifyEvent& onChange)
{
    // The reference lets one body serve both directions: assigning to `slot` assigns vBar_ or
    // hBar_ itself.
    TsuiScrollBar*& slot = vertical ? vBar_ : hBar_;
    // Coupling the same bar again, or null over null, changes nothing and returns false, so the
    // caller can skip any follow-up work.
    if (bar == slot)
        return false;
    if (slot != nullptr) {
        slot->SetOnChange({});
        slot->SetLineButton(0);
        slot->SetMax(100);
        slot->SetEnabled(true);
        slot->RemoveFreeNotification(control_);
    }
    slot = bar;
    if (bar != nullptr) {
        // Registering the control for the bar's removal lets the control hand that removal to
        // Removed, which then forgets the pointer.
        bar->FreeNotification(control_);
        bar->SetOrientation(vertical ? suiVertical : suiHorizontal);
        bar->SetOnChange(onChange);
        // Brought to the front so that it lies over the control's own bar.
        bar->BringToFront();
    }
    return true;
}

void TsuiScrollCoupling::UpdateBar(bool vertical, TsuiCouplingRule rule)
{
    TsuiScrollBar* bar = Bar(vertical);
    if (bar == nullptr)
        return;
    // Set before any bar setter runs: SetMax, SetMin and SetPosition below may fire the bar's
    // OnChange, and MoveFromBar ignores that while Updating is true, so the control is not
    // scrolled to a half-written value.
    Updating = true;
    // Zero-initialised, so with no handle or a failed query, rgstate[0] and both thumb edges read
    // as 0; `known` decides what that means.
    SCROLLBARINFO info{};
    info.cbSize = sizeof(SCROLLBARINFO);
    const bool known = control_->HandleAllocated() &&
                       SUIGetScrollBarInfo(control_->Handle(), vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info);
    const DWORD state = info.rgstate[0];
    // rgstate[0] is compared as a whole value, so only exactly invisible or exactly unavailable
    // counts as not shown.
    const bool shown = known && state != STATE_SYSTEM_INVISIBLE && state != STATE_SYSTEM_UNAVAILABLE;
    // Taken as an absolute value, so the order of the two edges does not matter; e.g. edges at 40
    // and 72 give a slider of 32.
    const int thumb = std::abs(info.xyThumbBottom - info.xyThumbTop);
    if (rule == TsuiCouplingRule::Memo) {
        if (!known) {
            bar->SetVisible(false);
        } else if (shown && control_->Enabled()) {
            bar->SetLineButton(thumb);
            if (!vertical)
                bar->SetSmallChange(3 * bar->PageSize());
            bar->SetEnabled(true);
            bar->SetSliderVisible(true);
        } else {
            bar->SetLineButton(0);
            bar->SetEnabled(false);
            bar->SetSliderVisible(false);
        }
    } else if (!shown) {
        bar->SetLineButton(0);
        bar->SetEnabled(false);
        bar->SetVisible(false);
    } else if (rule == TsuiCouplingRule::Grid && !control_->Enabled()) {
        bar->SetEnabled(false);
    } else {
        bar->SetLineButton(thumb);
        bar->SetEnabled(true);
        bar->SetVisible(true);
    }

    SCROLLINFO si{};
    si.cbSize = sizeof(SCROLLINFO);
    si.fMask = SIF_ALL;
    // Without a handle, si stays zero, so the bar gets Max 1 (0 - 0 + 1), Min 0 and Position 0.
    if (control_->HandleAllocated())
        GetScrollInfo(control_->Handle(), vertical ? SB_VERT : SB_HORZ, &si);
    // This is the highest position the thumb can reach; e.g. nMin 0, nMax 99 and nPage 10 give Max
    // 90, so Position runs from 0 to 90 as on the control's own bar.
    bar->SetMax(si.nMax - static_cast<int>(si.nPage) + 1);
    bar->SetMin(si.nMin);
    bar->SetPosition(si.nPos);
    Updating = false;
}

void TsuiScrollCoupling::SendThumbPosition(bool vertical, int position)
{
    const int kind = vertical ? SB_VERT : SB_HORZ;
    // The message's position word holds 16 bits; the control reads a cut
    // value back from its own bar, so the bar holds the whole one first.
    if (control_->HandleAllocated()) {
        SCROLLINFO si{};
        si.cbSize = sizeof(SCROLLINFO);
        si.fMask = SIF_POS;
        si.nPos = position;
        // FALSE skips redrawing the control's own bar here; ScrollToBar invalidates the control
        // afterwards.
        SetScrollInfo(control_->Handle(), kind, &si, FALSE);
    }
    // e.g. position 70000 goes out as 4464 (70000 & 0xFFFF), while SetScrollInfo above has already
    // stored 70000.
    control_->Perform(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position & 0xFFFF), 0);
}

void TsuiScrollCoupling::ScrollToBar(bool vertical)
{
    TsuiScrollBar* bar = Bar(vertical);
    if (bar == nullptr)
        return;
    SendThumbPosition(vertical, bar->Position());
    control_->Invalidate();
}

void TsuiScrollCoupling::MoveFromBar(bool vertical)
{
    if (Updating)
        return;
    // Scrolling is put back to its previous value on every exit, including an exception raised
    // from the scroll message.
    TRestoreOnExit<bool> restore(Scrolling);
    Scrolling = true;
    ScrollToBar(vertical);
}

int TsuiScrollCoupling::InnerScrollBars() const
{
    if (vBar_ != nullptr && hBar_ != nullptr)
        return ssBoth;
    if (vBar_ != nullptr)
        return ssVertical;
    return hBar_ != nullptr ? ssHorizontal : ssNone;
}

void TsuiScrollCoupling::HideBars()
{
    for (TsuiScrollBar* bar : {vBar_, hBar_}) {
        if (bar != nullptr)
            bar->SetVisible(false);
    }
}

void TsuiScrollCoupling::StyleBars(TsuiUIStyle style)
{
    for (TsuiScrollBar* bar : {vBar_, hBar_}) {
        if (bar != nullptr)
            bar->SetUIStyle(style);
    }
}

void TsuiScrollCoupling::ThemeBars(TsuiFileTheme* fileTheme)
{
    for (TsuiScrollBar* bar : {vBar_, hBar_}) {
        if (bar != nullptr)
            bar->SetFileTheme(fileTheme);
    }
}

bool TsuiScrollCoupling::Removed(TComponent* component)
{
    // A null component matches nothing, even though an empty slot also holds null.
    if (component == nullptr)
        return false;
    if (component == vBar_) {
        vBar_ = nullptr;
        return true;
    }
    if (component == hBar_) {
        hBar_ = nullptr;
        return true;
    }
    return false;
}

TsuiUIStyle TsuiScrollCoupling::BarStyle(TsuiFileTheme* fileTheme, TsuiUIStyle style)
{
    TsuiUIStyle effective = style;
    // `effective` starts as the control's style and UsingFileTheme may replace it; when the file
    // theme is in use, FromThemeFile is returned instead.
    return UsingFileTheme(fileTheme, style, effective) ? FromThemeFile : effective;
}

bool SUICouplingRightToLeft(const TWinControl* control)
{
    const TBiDiMode mode = control->BiDiMode();
    // All three conditions must hold; e.g. bdRightToLeft gives true only when the format settings
    // mark the system as Middle East.
    return mode != bdLeftToRight && mode != bdRightToLeftReadingOnly && FormatSettings().MiddleEast;
}
