// The skinned check list box.
#include "skin/SUICheckListBox.h"

#include "platform/classes/TypInfo.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/SUIScrollBar.h"
#include "skin/Suipublic.h"

// The inherited setters are called directly because this class's own SetBorderStyle and
// SetBorderWidth ignore their argument. With the platform border off, DrawBorder's frame is the
// only visible border.
TsuiCheckListBox::TsuiCheckListBox(TComponent* owner) : TCheckListBox(owner)
{
    SetFlat(true);
    inherited::SetBorderStyle(bsNone);
    inherited::SetBorderWidth(1);
    // SetUIStyle also takes borderColor_ from the theme and styles the coupled bars. fileTheme_ is
    // still nullptr here, so these come from the owner form's style alone.
    SetUIStyle(GetSUIFormStyle(owner));
    selectedTextColor_ = clHighlightText;
    selectedColor_ = clHighlight;
    disabledTextColor_ = clGrayText;
}

// BorderStyle and BorderWidth are published, but their getters always return bsSingle and 1, so a
// stored value reads back as those constants.
void TsuiCheckListBox::Publish(TPublisher<TsuiCheckListBox>& p)
{
    p.Color("SelectedColor", &TsuiCheckListBox::SelectedColor, &TsuiCheckListBox::SetSelectedColor);
    p.Color("SelectedTextColor", &TsuiCheckListBox::SelectedTextColor, &TsuiCheckListBox::SetSelectedTextColor);
    p.Color("DisabledTextColor", &TsuiCheckListBox::DisabledTextColor, &TsuiCheckListBox::SetDisabledTextColor);
    p.Property("FileTheme", &TsuiCheckListBox::FileTheme, &TsuiCheckListBox::SetFileTheme);
    p.Property("UIStyle", &TsuiCheckListBox::UIStyle, &TsuiCheckListBox::SetUIStyle);
    p.Color("BorderColor", &TsuiCheckListBox::BorderColor, &TsuiCheckListBox::SetBorderColor);
    p.Property("BorderStyle", &TsuiCheckListBox::BorderStyle, &TsuiCheckListBox::SetBorderStyle);
    p.Property("BorderWidth", &TsuiCheckListBox::BorderWidth, &TsuiCheckListBox::SetBorderWidth);
    p.Property("VScrollBar", &TsuiCheckListBox::VScrollBar, &TsuiCheckListBox::SetVScrollBar);
    p.Property("HScrollBar", &TsuiCheckListBox::HScrollBar, &TsuiCheckListBox::SetHScrollBar);
}

// WM_NCPAINT goes to WMPaint as well, so the frame is redrawn after non-client painting. Item
// changes, scrolling, keys, the wheel, creation and enable changes refresh the bar values. Moves
// and resizes lay the bars out again.
const TMessageMap& TsuiCheckListBox::MessageMap()
{
    static const TMessageMap map(&TCheckListBox::MessageMap(),
                                 {
                                     OnMessage<&TsuiCheckListBox::CNDrawItem>(CN_DRAWITEM),
                                     OnMessage<&TsuiCheckListBox::WMPaint>(WM_PAINT),
                                     OnMessage<&TsuiCheckListBox::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TsuiCheckListBox::WMPaint>(WM_NCPAINT),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(LB_ADDSTRING),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(LB_INSERTSTRING),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(LB_DELETESTRING),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(LB_SETCOUNT),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(WM_DELETEITEM),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(WM_HSCROLL),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(WM_VSCROLL),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(WM_KEYDOWN),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(WM_MOUSEWHEEL),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(WM_CREATE),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBars>(CM_ENABLEDCHANGED),
                                     OnMessage<&TsuiCheckListBox::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TsuiCheckListBox::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TsuiCheckListBox::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBarsPos>(WM_MOVE),
                                     OnMessage<&TsuiCheckListBox::WMUpdateBarsPos>(WM_SIZE),
                                     OnMessage<&TsuiCheckListBox::CMVisibleChanged>(CM_VISIBLECHANGED),
                                 });
    return map;
}

void TsuiCheckListBox::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    // This overwrites any BorderColor set earlier, so a custom border colour lasts only until the
    // next style or theme change.
    borderColor_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ControlBorderColor);
    // The bars get the same theme and style as the list, so both change together.
    coupling_.StyleBars(TsuiScrollCoupling::BarStyle(fileTheme_, value));
    Repaint();
}

void TsuiCheckListBox::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    coupling_.ThemeBars(value);
    // Running SetUIStyle again with the current style pulls the border colour and bar style from
    // the newly assigned theme.
    SetUIStyle(uiStyle_);
}

void TsuiCheckListBox::SetBorderColor(TColor value)
{
    // Unlike the selection colour setters, there is no equality check here, so every call
    // repaints.
    borderColor_ = value;
    Repaint();
}

void TsuiCheckListBox::SetSelectedColor(TColor value)
{
    // An unchanged value returns early and skips the redraw. Invalidate queues a repaint rather
    // than painting at once.
    if (value == selectedColor_)
        return;
    selectedColor_ = value;
    Invalidate();
}

void TsuiCheckListBox::SetSelectedTextColor(TColor value)
{
    if (value == selectedTextColor_)
        return;
    selectedTextColor_ = value;
    Invalidate();
}

void TsuiCheckListBox::SetDisabledTextColor(TColor value)
{
    if (value == disabledTextColor_)
        return;
    disabledTextColor_ = value;
    Invalidate();
}

void TsuiCheckListBox::SetBorderStyle(TFormBorderStyle)
{
    // The argument is ignored, so the platform border stays bsNone even though BorderStyle reports
    // bsSingle.
    inherited::SetBorderStyle(bsNone);
}

void TsuiCheckListBox::SetBorderWidth(int)
{
    inherited::SetBorderWidth(1);
}

void TsuiCheckListBox::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The coupling is told about every removal, so it can drop a bar that is being destroyed
    // before the theme check below.
    if (operation == opRemove)
        coupling_.Removed(component);
    // The fileTheme_ != nullptr test stops a removal from matching when no theme is set. Falling
    // back to DeepBlue also restyles the bars.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

// A single frame round the whole window, in its own device context.
void TsuiCheckListBox::DrawBorder()
{
    // Before the handle exists there is no window to draw on, so nothing is drawn.
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), false);
}

void TsuiCheckListBox::WMPaint(TMessage& message)
{
    // The platform paints first and the frame goes on top. Drawn the other way round, the
    // platform's painting would cover the frame.
    Inherited<TsuiCheckListBox>(message);
    DrawBorder();
}

void TsuiCheckListBox::WMEraseBkgnd(TMessage& message)
{
    Inherited<TsuiCheckListBox>(message);
    DrawBorder();
}

// The platform draws the item first (and narrows its rectangle by the
// check); then the item is drawn again in the skin's colours.
void TsuiCheckListBox::CNDrawItem(TMessage& message)
{
    Inherited<TsuiCheckListBox>(message);
    // If the pointer is null, the method returns after the platform's drawing, leaving
    // message.Result as the inherited handler set it.
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
    if (dis == nullptr)
        return;
    TControlCanvas& canvas = *Canvas();
    // Canvas drawing goes to the device context the message supplies while scope lives.
    TCanvasPaintScope scope(canvas, dis->hDC);
    canvas.Font()->Assign(Font());
    canvas.Brush()->SetColor(Color());
    // The platform sends itemID -1 when there is no item to draw, for example an empty list with
    // focus; the cast turns it into -1 and the rectangle is only filled.
    const auto index = static_cast<int>(dis->itemID);
    if (index >= 0) {
        if ((dis->itemState & ODS_SELECTED) != 0) {
            canvas.Brush()->SetColor(selectedColor_);
            canvas.Font()->SetColor(selectedTextColor_);
        }
        // Disabled text colour wins over the selected text colour, but the selected background
        // stays. For example, a selected item in a disabled list gets selectedColor_ behind
        // disabledTextColor_ text.
        if ((dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0 || !Enabled())
            canvas.Font()->SetColor(disabledTextColor_);
        // This calls the overridden DrawItem below, which draws the platform's item and then the
        // theme's check picture.
        DrawItem(index, dis->rcItem, OwnerDrawStateFromODS(dis->itemState));
    } else {
        canvas.FillRect(dis->rcItem);
    }
    // Drawn again, the item would hide the focus rectangle the platform drew.
    if ((dis->itemState & ODS_FOCUS) != 0)
        canvas.DrawFocusRect(dis->rcItem);
    // A result of 1 marks the message as handled.
    message.Result = 1;
}

void TsuiCheckListBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state)
{
    // The range check makes an out-of-range index count as unchecked instead of querying Checked
    // with it.
    const bool checked = index >= 0 && index < Count() && Checked(index);
    inherited::DrawItem(index, rect, state);

    // Enabled and checked gives frame 1, enabled and unchecked 2, disabled and checked 3, disabled
    // and unchecked 4. These are frames of a picture split into 4.
    const int frame = Enabled() ? (checked ? 1 : 2) : (checked ? 3 : 4);
    TBitmap picture;
    SUIThemeBitmap(fileTheme_, uiStyle_, SUI_THEME::CheckListBoxImage, &picture, 4, frame);
    RECT r = rect;
    // With a font under 12 pixels high, the rectangle grows by one, which can move the picture
    // down a pixel. For example, a 14-high item gives (14-11)/2 = 1, but after growing to 15 it
    // gives (15-11)/2 = 2.
    if (Canvas()->TextHeight("W") < 12)
        ++r.bottom;
    // The picture goes 13 pixels left of rcItem's left edge, into the check area the platform cut
    // off the rectangle, and is centred vertically by (height - 11) / 2.
    Canvas()->Draw(r.left - 13, r.top + (r.bottom - r.top - 11) / 2, &picture);
}

// ============================================================================
// The coupled bars
// ============================================================================

void TsuiCheckListBox::SetVScrollBar(TsuiScrollBar* value)
{
    // The bars are re-laid only when SetBar reports true and a bar was actually given. The event
    // sends that bar's changes to OnVScrollBarChange.
    if (coupling_.SetBar(true, value, MakeEvent<&TsuiCheckListBox::OnVScrollBarChange>(this)) && value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiCheckListBox::SetHScrollBar(TsuiScrollBar* value)
{
    if (coupling_.SetBar(false, value, MakeEvent<&TsuiCheckListBox::OnHScrollBarChange>(this)) && value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiCheckListBox::UpdateScrollBars()
{
    // true selects the vertical bar and false the horizontal one, as in SetBar.
    coupling_.UpdateBar(true, TsuiCouplingRule::Grid);
    coupling_.UpdateBar(false, TsuiCouplingRule::Grid);
}

// One pixel of border: the bars lie one pixel inside the edges. A bar larger
// than the list only follows its edge.
void TsuiCheckListBox::UpdateScrollBarsPos()
{
    TsuiScrollBar* vBar = coupling_.VBar();
    TsuiScrollBar* hBar = coupling_.HBar();
    const int l = Left();
    const int t = Top();
    const int w = Width();
    const int h = Height();
    const bool vShown = vBar != nullptr && vBar->Visible();
    const bool hShown = hBar != nullptr && hBar->Visible();
    // The horizontal bar's width is shortened by the vertical bar's width only when that bar is
    // visible, leaving the corner to it. Example: a list at (10,20), 200x100, with 16-pixel bars
    // gets the horizontal bar at (11,103,182,16) and the vertical bar at (193,21,16,82).
    if (hBar != nullptr) {
        const int hh = hBar->Height();
        if (hh <= h)
            hBar->SetBounds(l + 1, t + h - hh - 1, w - 2 - (vShown ? vBar->Width() : 0), hh);
        else
            hBar->SetTop(t);
    }
    if (vBar != nullptr) {
        const int vw = vBar->Width();
        if (vw <= w)
            vBar->SetBounds(l + w - vw - 1, t + 1, vw, h - 2 - (hShown ? hBar->Height() : 0));
        else
            vBar->SetLeft(l);
    }
    // Positions come first, then the bar values are copied from the list.
    UpdateScrollBars();
}

void TsuiCheckListBox::OnVScrollBarChange(TObject*)
{
    // Changes made while coupling_.Updating is set are not sent back into the list.
    if (!coupling_.Updating)
        coupling_.ScrollToBar(true);
}

void TsuiCheckListBox::OnHScrollBarChange(TObject*)
{
    if (!coupling_.Updating)
        coupling_.ScrollToBar(false);
}

void TsuiCheckListBox::WMUpdateBars(TMessage& message)
{
    // The inherited handling runs first, so the list's scroll state already reflects the message
    // when it is copied to the bars.
    Inherited<TsuiCheckListBox>(message);
    UpdateScrollBars();
}

void TsuiCheckListBox::WMUpdateBarsPos(TMessage& message)
{
    Inherited<TsuiCheckListBox>(message);
    UpdateScrollBarsPos();
}

void TsuiCheckListBox::WMLButtonDown(TMessage& message)
{
    Inherited<TsuiCheckListBox>(message);
    // MouseDown makes WMMouseMove refresh the bars while the button is held. WMLButtonUp clears
    // it.
    coupling_.MouseDown = true;
    UpdateScrollBars();
}

void TsuiCheckListBox::WMLButtonUp(TMessage& message)
{
    Inherited<TsuiCheckListBox>(message);
    coupling_.MouseDown = false;
}

void TsuiCheckListBox::WMMouseMove(TMessage& message)
{
    Inherited<TsuiCheckListBox>(message);
    if (coupling_.MouseDown)
        UpdateScrollBars();
}

void TsuiCheckListBox::CMVisibleChanged(TMessage& message)
{
    Inherited<TsuiCheckListBox>(message);
    // Hiding the list hides its bars. Showing it re-lays them out, which also refreshes their
    // values.
    if (!Visible())
        coupling_.HideBars();
    else
        UpdateScrollBarsPos();
}
