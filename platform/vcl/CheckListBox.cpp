// TCheckListBox: per-item check states, toggling, and the check's drawing.
#include "platform/vcl/CheckListBox.h"

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/List.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

// Everything per item is kept in the items themselves; the control adds only the two flags
// declared in the class.
TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {}

void TCheckListBox::Publish(TPublisher<TCheckListBox>& p)
{
    p.Property("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed).Default(false);
    // The default of true matches the initial value of flat_, so a flat list is not written out.
    p.Property("Flat", &TCheckListBox::Flat, &TCheckListBox::SetFlat).Default(true);
    p.Property("OnClickCheck", &TCheckListBox::GetOnClickCheck, &TCheckListBox::SetOnClickCheck);
}

const TMessageMap& TCheckListBox::MessageMap()
{
    // Chained to the list box's map. The check list adds its own handling for drawing, mouse
    // presses and characters.
    static const TMessageMap map(&TCustomListBox::MessageMap(),
                                 {
                                     OnMessage<&TCheckListBox::CNDrawItem>(CN_DRAWITEM),
                                     OnMessage<&TCheckListBox::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TCheckListBox::WMChar>(WM_CHAR),
                                 });
    return map;
}

void TCheckListBox::CheckIndex(int index) const
{
    // Valid indexes are 0 .. Count - 1, so on an empty list every index raises.
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
}

bool TCheckListBox::Checked(int index) const
{
    return State(index) == cbChecked;
}

void TCheckListBox::SetChecked(int index, bool value)
{
    SetState(index, value ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckListBox::State(int index) const
{
    CheckIndex(index);
    // The item stores its check state as a plain value, which is cast back to the enum here.
    return static_cast<TCheckBoxState>(Item(index).CheckState);
}

void TCheckListBox::SetState(int index, TCheckBoxState value)
{
    CheckIndex(index);
    // An unchanged state does not repaint. SetState never fires OnClickCheck; only
    // ToggleClickCheck does.
    if (Item(index).CheckState == value)
        return;
    Item(index).CheckState = value;
    Invalidate();
}

bool TCheckListBox::ItemEnabled(int index) const
{
    CheckIndex(index);
    return Item(index).Enabled;
}

void TCheckListBox::SetItemEnabled(int index, bool value)
{
    CheckIndex(index);
    if (Item(index).Enabled == value)
        return;
    Item(index).Enabled = value;
    Invalidate();
}

void TCheckListBox::SetFlat(bool value)
{
    if (value == flat_)
        return;
    flat_ = value;
    Invalidate();
}

void TCheckListBox::ClickCheck()
{
    if (OnClickCheck.Assigned())
        OnClickCheck(this);
}

void TCheckListBox::ToggleClickCheck(int index)
{
    // Unlike State, an index out of range (ItemIndex -1 when no item has focus, say) or a disabled
    // item is ignored silently.
    if (index < 0 || index >= Count() || !Item(index).Enabled)
        return;
    TCheckBoxState next = cbChecked;
    switch (State(index)) {
    // The same cycle as the check box: with AllowGrayed, unchecked goes to grayed before checked.
    case cbUnchecked: next = allowGrayed_ ? cbGrayed : cbChecked; break;
    case cbGrayed: next = cbChecked; break;
    case cbChecked: next = cbUnchecked; break;
    }
    SetState(index, next);
    // Fired after the new state is stored, so an OnClickCheck handler reads the new state.
    ClickCheck();
}

UINT TCheckListBox::ItemODState(int index)
{
    // Starts from the list box's owner-draw state and adds disabled, checked or grayed from the
    // item.
    UINT state = TCustomListBox::ItemODState(index);
    if (index >= 0 && index < Count()) {
        if (!Item(index).Enabled)
            state |= ODS_DISABLED;
        if (Item(index).CheckState == cbChecked)
            state |= ODS_CHECKED;
        else if (Item(index).CheckState == cbGrayed)
            state |= ODS_GRAYED;
    }
    return state;
}

void TCheckListBox::CNDrawItem(TMessage& message)
{
    // CN_DRAWITEM carries the DRAWITEMSTRUCT in LParam; with a null pointer nothing is drawn.
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
    if (dis == nullptr)
        return;
    // The check takes the left of the item (the right when reading right to left).
    if (UseRightToLeftAlignment())
        dis->rcItem.right -= kCheckListCheckWidth;
    else
        dis->rcItem.left += kCheckListCheckWidth;
    // The inherited handling works on the narrowed rectangle, so DrawItem receives only the text
    // area.
    Inherited<TCheckListBox>(message);
}

void TCheckListBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state)
{
    if (index >= 0 && index < Count()) {
        // Rebuilds the check's cell just outside the narrowed rectangle. When reading left to
        // right, rect.left 15 gives a cell from 0 to 15.
        const RECT check = UseRightToLeftAlignment()
                               ? RECT{rect.right, rect.top, rect.right + kCheckListCheckWidth, rect.bottom}
                               : RECT{rect.left - kCheckListCheckWidth, rect.top, rect.left, rect.bottom};
        // The check looks inactive when either the whole control or this item is disabled.
        DrawCheck(check, State(index), Enabled() && Item(index).Enabled);
        // A disabled item's text turns gray unless it is selected, where the selection colours
        // stay.
        if (!Item(index).Enabled && !state.Contains(odSelected))
            Canvas()->Font()->SetColor(clGrayText);
    }
    TCustomListBox::DrawItem(index, rect, state);
}

void TCheckListBox::DrawCheck(const RECT& rect, TCheckBoxState state, bool enabled)
{
    TControlCanvas* canvas = Canvas();
    // The brush colour is saved and restored so the item's background brush is intact for the
    // inherited DrawItem.
    const TColor saved = canvas->Brush()->Color();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(rect);
    canvas->Brush()->SetColor(saved);
    UINT flags = DFCS_BUTTONCHECK;
    if (state != cbUnchecked)
        flags |= DFCS_CHECKED;
    if (state == cbGrayed || !enabled)
        flags |= DFCS_INACTIVE;
    if (flat_)
        flags |= DFCS_FLAT;
    // A copy, because DrawFrameControl takes a non-const rectangle.
    RECT box = rect;
    DrawFrameControl(canvas->Handle(), &box, DFC_BUTTON, flags);
}

void TCheckListBox::WMLButtonDown(TMessage& message)
{
    // The index is taken from the press position before the inherited handling processes the
    // press.
    const int index = ItemAtPos({message.XPos(), message.YPos()}, true);
    Inherited<TCheckListBox>(message);
    if (index < 0)
        return;
    const RECT r = ItemRect(index);
    const int x = message.XPos();
    const bool onCheck =
        UseRightToLeftAlignment() ? x >= r.right - kCheckListCheckWidth : x < r.left + kCheckListCheckWidth;
    if (onCheck)
        ToggleClickCheck(index);
}

void TCheckListBox::WMChar(TMessage& message)
{
    // In multi-select lists Space keeps its list-box meaning. When DoKeyPress returns true, a key
    // handler has taken the key and no toggle happens.
    if (message.WParam == ' ' && !MultiSelect()) {
        // Space toggles the focus item (after the key events had their say).
        if (DoKeyPress(message))
            return;
        ToggleClickCheck(ItemIndex());
        return;
    }
    Inherited<TCheckListBox>(message);
}
