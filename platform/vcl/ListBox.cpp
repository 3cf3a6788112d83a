// TCustomListBox: the list window's behaviour (LB_* messages, mouse and keys,
// scrolling), owner drawing and painting; TListBoxStrings over it.
//
// Contents
//   1. Owner-draw types
//   2. TListBoxStrings
//   3. TCustomListBox: construction and properties
//   4. The list window (DefaultHandler)
//   5. Selection by the user, scrolling, painting
//   6. Message handlers
#include "platform/vcl/ListBox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/List.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlWindow.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

namespace {

// Turns a message's LPARAM into an AnsiString by reading it as a pointer to a null-terminated
// string. A zero LPARAM yields a default-constructed AnsiString instead of being dereferenced.
[[nodiscard]] AnsiString TextOf(LPARAM lParam)
{
    return lParam != 0 ? AnsiString(reinterpret_cast<const char*>(lParam)) : AnsiString();
}

}  // namespace

// ===== 1. Owner-draw types =================================================

TOwnerDrawState OwnerDrawStateFromODS(UINT state)
{
    // Copies each ODS_* bit it knows into the matching set member, and drops any other bit. For
    // example, ODS_SELECTED | ODS_FOCUS gives {odSelected, odFocused}.
    TOwnerDrawState s;
    if ((state & ODS_SELECTED) != 0)
        s << odSelected;
    if ((state & ODS_GRAYED) != 0)
        s << odGrayed;
    if ((state & ODS_DISABLED) != 0)
        s << odDisabled;
    if ((state & ODS_CHECKED) != 0)
        s << odChecked;
    if ((state & ODS_FOCUS) != 0)
        s << odFocused;
    if ((state & ODS_DEFAULT) != 0)
        s << odDefault;
    if ((state & ODS_COMBOBOXEDIT) != 0)
        s << odComboBoxEdit;
    return s;
}

const TTypeInfo& EnumTypeInfo(TListBoxStyle)
{
    // The names are listed in the same order as the TListBoxStyle values, from lbStandard to
    // lbVirtualOwnerDraw.
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual", "lbVirtualOwnerDraw"});
    return info;
}

// ===== 2. TListBoxStrings ==================================================

void TListBoxStrings::CheckIndex(int index) const
{
    // The valid range is 0 to Count() - 1, checked against the list box's live item vector.
    if (index < 0 || index >= listBox_->Count())
        RaiseListIndexError(index);
}

int TListBoxStrings::Count() const
{
    return listBox_->Count();
}

AnsiString TListBoxStrings::Strings(int index) const
{
    CheckIndex(index);
    // Reads the text straight from the list box's item vector rather than sending a message to the
    // list window.
    return listBox_->Item(index).Text;
}

TObject* TListBoxStrings::Objects(int index) const
{
    CheckIndex(index);
    // The object pointer is kept in the item's integer Data field and is cast back here.
    return reinterpret_cast<TObject*>(listBox_->Item(index).Data);
}

void TListBoxStrings::Put(int index, const AnsiString& s)
{
    // The list window cannot rename an item: it goes and comes back with its
    // data and selection.
    CheckIndex(index);
    // The item is copied by value because the delete that follows removes it from the vector.
    const TCustomListBox::TItem saved = listBox_->Item(index);
    // Both messages shift caret_: delete lowers it when it lies after the index, and insert raises
    // it when it is at or after the index. With the caret at 2 and index 2, the insert would leave
    // it at 3, so it is saved here and restored below.
    const int focus = listBox_->caret_;
    listBox_->Perform(LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    // LB_INSERTSTRING ignores Sorted, so the renamed item keeps its position even in a sorted
    // list.
    listBox_->Perform(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
    // The new item starts with default fields and a fresh height. Only Data, Selected, CheckState
    // and Enabled are carried over.
    TCustomListBox::TItem& item = listBox_->Item(index);
    item.Data = saved.Data;
    item.Selected = saved.Selected;
    item.CheckState = saved.CheckState;
    item.Enabled = saved.Enabled;
    listBox_->caret_ = focus;
    // Repaints even while redraw_ is off, because the restored selection bypassed ItemsChanged.
    listBox_->Invalidate();
}

void TListBoxStrings::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    // The index is checked first so that an out-of-range index raises an error instead of the
    // message silently returning LB_ERR.
    listBox_->Perform(LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
}

int TListBoxStrings::Add(const AnsiString& s)
{
    // The handler returns the new position. With Sorted on, this is after every item whose text
    // compares less or equal, ignoring case. Any negative result is reported as lack of memory.
    const LRESULT index = listBox_->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (index < 0)
        throw EOutOfResources("Insufficient memory for this operation");
    return static_cast<int>(index);
}

void TListBoxStrings::Insert(int index, const AnsiString& s)
{
    // Unlike CheckIndex, this accepts index == Count(), which appends.
    if (index < 0 || index > listBox_->Count())
        RaiseListIndexError(index);
    // The item goes exactly at the index, even when the list is sorted.
    if (listBox_->Perform(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str())) < 0)
        throw EOutOfResources("Insufficient memory for this operation");
}

void TListBoxStrings::Delete(int index)
{
    CheckIndex(index);
    // The LB_DELETESTRING handler adjusts the caret, the anchor and the top index.
    listBox_->Perform(LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void TListBoxStrings::Clear()
{
    // Empties the items and resets the caret, the anchor and the top index in one message.
    listBox_->Perform(LB_RESETCONTENT, 0, 0);
}

int TListBoxStrings::IndexOf(std::string_view s) const
{
    // Does a linear, case-insensitive search and returns the first match, or -1 when no item
    // matches.
    for (int i = 0; i < listBox_->Count(); ++i)
        if (AnsiCompareText(listBox_->Item(i).Text, s) == 0)
            return i;
    return -1;
}

void TListBoxStrings::SetUpdateState(bool updating)
{
    // While redraw_ is false, ItemsChanged skips invalidation and UpdateScrollState returns early.
    // When updating ends, both catch up once.
    listBox_->redraw_ = !updating;
    if (!updating) {
        listBox_->UpdateScrollState();
        listBox_->Invalidate();
    }
}

// ===== 3. TCustomListBox: construction and properties ======================

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TListBoxStrings>(this)), canvas_(std::make_unique<TControlCanvas>())
{
    // Replaces the inherited style set outright. csOpaque means the list paints its whole
    // background itself.
    controlStyle_ = {csSetCaption, csDoubleClicks, csOpaque};
    // Binds the canvas that CNDrawItem hands to DrawItem.
    canvas_->SetControl(this);
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
}

TCustomListBox::~TCustomListBox()
{
    // Members are destroyed only after this body runs, so the canvas is detached while the control
    // is still whole.
    canvas_->SetControl(nullptr);
}

void TCustomListBox::Publish(TPublisher<TCustomListBox>& p)
{
    p.Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
    p.Property("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Default(true);
    p.Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Default(false);
    p.Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(13);
    // Items has no default, so SetItems copies into the owned strings object.
    p.Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
    p.Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
    p.Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
    p.Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
    p.Property("OnDrawItem", &TCustomListBox::GetOnDrawItem, &TCustomListBox::SetOnDrawItem);
    p.Property("OnMeasureItem", &TCustomListBox::GetOnMeasureItem, &TCustomListBox::SetOnMeasureItem);
}

const TMessageMap& TCustomListBox::MessageMap()
{
    // Messages missing from this map and from TWinControl's map reach DefaultHandler, which routes
    // them to HandleListMessage.
    static const TMessageMap map(&TWinControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomListBox::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TCustomListBox::WMLButtonDblClk>(WM_LBUTTONDBLCLK),
                                     OnMessage<&TCustomListBox::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TCustomListBox::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TCustomListBox::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TCustomListBox::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TCustomListBox::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TCustomListBox::CNDrawItem>(CN_DRAWITEM),
                                     OnMessage<&TCustomListBox::CMFontChanged>(CM_FONTCHANGED),
                                     OnMessage<&TCustomListBox::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                 });
    return map;
}

void TCustomListBox::SetItems(TStrings* value)
{
    // Copies the contents into the existing items_ object, so the list box keeps ownership. A null
    // value is ignored.
    if (value != nullptr)
        items_->Assign(*value);
}

int TCustomListBox::ItemIndex() const
{
    // In multi-select mode this is the caret (focus) item, even when that item is not selected. In
    // single-select mode it is the first selected item, or -1 when none is selected.
    if (multiSelect_)
        return caret_;
    for (int i = 0; i < Count(); ++i)
        if (list_[static_cast<std::size_t>(i)].Selected)
            return i;
    return -1;
}

void TCustomListBox::SetItemIndex(int value)
{
    // In multi-select mode only the caret moves and the selection stays as it is.
    if (multiSelect_)
        Perform(LB_SETCARETINDEX, static_cast<WPARAM>(value), 0);
    else
        Perform(LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

bool TCustomListBox::Selected(int index) const
{
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
    return list_[static_cast<std::size_t>(index)].Selected;
}

void TCustomListBox::SetSelected(int index, bool value)
{
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
    // In single-select mode, clearing an item deselects the list only when that item is the
    // current selection. With item 4 selected, SetSelected(2, false) does nothing.
    if (multiSelect_)
        Perform(LB_SETSEL, value ? TRUE : FALSE, index);
    else if (value)
        Perform(LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    else if (ItemIndex() == index)
        Perform(LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

int TCustomListBox::SelCount() const
{
    // Returns -1 in single-select mode rather than 0 or 1.
    if (!multiSelect_)
        return -1;
    return static_cast<int>(std::count_if(list_.begin(), list_.end(), [](const TItem& i) { return i.Selected; }));
}

void TCustomListBox::ClearSelection()
{
    // Index -1 in LB_SETSEL applies the change to every item.
    if (multiSelect_)
        Perform(LB_SETSEL, FALSE, -1);
    else
        Perform(LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void TCustomListBox::SelectAll()
{
    // Has no effect in single-select mode.
    if (multiSelect_)
        Perform(LB_SETSEL, TRUE, -1);
}

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    // The style is part of how the window is created, so the window is rebuilt.
    RecreateWnd();
    Invalidate();
}

void TCustomListBox::SetItemHeight(int value)
{
    // Zero, negative and unchanged heights are ignored.
    if (value <= 0 || value == itemHeight_)
        return;
    itemHeight_ = value;
    UpdateScrollState();
    Invalidate();
}

void TCustomListBox::SetMultiSelect(bool value)
{
    if (value == multiSelect_)
        return;
    multiSelect_ = value;
    // The caret item keeps its selection only if it already had one. With items 1 and 3 selected
    // and the caret on 3, only 3 stays selected. With the caret at -1, nothing stays selected.
    if (!value) {
        // One selected item at most: the focus item keeps it.
        for (int i = 0; i < Count(); ++i)
            Item(i).Selected = i == caret_ && Item(i).Selected;
    }
    RecreateWnd();
    Invalidate();
}

void TCustomListBox::SetSorted(bool value)
{
    if (value == sorted_)
        return;
    sorted_ = value;
    if (value) {
        // The stable sort keeps items with equal text in their previous order. Turning Sorted off
        // leaves the current order as it is.
        std::stable_sort(list_.begin(), list_.end(),
                         [](const TItem& a, const TItem& b) { return AnsiCompareText(a.Text, b.Text) < 0; });
        // In single-select mode the caret and anchor follow the selected item to its new place. In
        // multi-select mode ItemIndex returns caret_ itself, so the caret keeps its number while
        // the item under it may change.
        caret_ = ItemIndex();
        anchor_ = caret_;
        Invalidate();
    }
}

void TCustomListBox::SetBorderStyle(TFormBorderStyle value)
{
    SetControlBorderStyle(*this, borderStyle_, value);
}

void TCustomListBox::SetTopIndex(int value)
{
    // Negative values are raised to 0 before sending, because the handler rejects negative indexes
    // with LB_ERR.
    Perform(LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, value)), 0);
}

void TCustomListBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // The vertical bar is always requested. Its range and page come from UpdateScrollState.
    params.Style |= WS_VSCROLL | WS_TABSTOP;
    if (borderStyle_ == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd()
{
    TWinControl::CreateWnd();
    // UpdateScrollState does nothing until a handle exists, so the scroll bar is set up here, once
    // the window is created.
    UpdateScrollState();
}

void TCustomListBox::DestroyWnd()
{
    // Frees the canvas's device context before the window it belongs to is destroyed.
    canvas_->FreeHandle();
    TWinControl::DestroyWnd();
}

bool TCustomListBox::IsOwnerDraw() const
{
    // lbVirtual is not counted as owner-drawn, so it paints like lbStandard.
    return style_ == lbOwnerDrawFixed || style_ == lbOwnerDrawVariable || style_ == lbVirtualOwnerDraw;
}

// ===== 4. The list window ==================================================

void TCustomListBox::DefaultHandler(TMessage& message)
{
    // HandleListMessage returns false both for messages it does not know and for those that also
    // need default processing, such as WM_SIZE.
    if (!HandleListMessage(message))
        TWinControl::DefaultHandler(message);
}

int TCustomListBox::InsertItem(int index, const AnsiString& text)
{
    TItem item;
    item.Text = text;
    // The new item starts at the common height and is measured below only in the variable style.
    item.Height = itemHeight_;
    list_.insert(list_.begin() + index, item);
    // Keeps the caret and anchor on the same items: a caret at 2 becomes 3 after an insert at 0, 1
    // or 2.
    if (caret_ >= index)
        ++caret_;
    if (anchor_ >= index)
        ++anchor_;
    if (style_ == lbOwnerDrawVariable) {
        int height = itemHeight_;
        MeasureItem(index, height);
        // The measured height is forced to at least 1, so items always occupy space.
        Item(index).Height = std::max(1, height);
    }
    ItemsChanged();
    return index;
}

int TCustomListBox::FindString(const AnsiString& text, int after, bool exact) const
{
    const int n = Count();
    if (n == 0)
        return static_cast<int>(LB_ERR);
    // The search begins just after `after` and wraps around. With n = 5 and after = 3, the order
    // is 4, 0, 1, 2, 3. An `after` of -1 or any out-of-range value starts at 0.
    const int start = after < 0 || after >= n ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        const AnsiString& itemText = list_[static_cast<std::size_t>(i)].Text;
        // Exact mode compares whole texts, otherwise it compares a prefix. Both ignore case.
        if (exact ? AnsiCompareText(itemText, text) == 0
                  : itemText.size() >= text.size() && AnsiCompareText(itemText.substr(0, text.size()), text) == 0)
            return i;
    }
    return static_cast<int>(LB_ERR);
}

void TCustomListBox::ItemsChanged()
{
    // Clamps the current top index again against the new count and client height.
    SetTopIndexInternal(topIndex_);
    UpdateScrollState();
    if (redraw_)
        Invalidate();
}

bool TCustomListBox::HandleListMessage(TMessage& message)
{
    const int n = Count();
    // WParam is read as a signed LONG, so -1 stays -1 instead of becoming a large unsigned value.
    const auto index = static_cast<int>(static_cast<LONG>(message.WParam));
    const bool validIndex = index >= 0 && index < n;
    switch (message.Msg) {
    case WM_PAINT:
        if (!HandleAllocated())
            return false;
        PaintOnMessage(this, message, [this](HDC dc) { PaintList(dc); });
        return true;
    // Returns false so the size change also gets default processing after the top index and scroll
    // bar are refitted.
    case WM_SIZE: ItemsChanged(); return false;
    case WM_KEYDOWN: {
        const int visible = VisibleCount();
        int target = caret_;
        switch (message.WParam) {
        // From no caret (-1), Up and Down both reach item 0. With the caret at 5 and 4 visible
        // rows, PgDn targets 8 and PgUp targets 2.
        case VK_UP: target = caret_ < 0 ? 0 : caret_ - 1; break;
        case VK_DOWN: target = caret_ + 1; break;
        case VK_PRIOR: target = caret_ - visible + 1; break;
        case VK_NEXT: target = caret_ < 0 ? visible - 1 : caret_ + visible - 1; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = n - 1; break;
        // Other keys are consumed without action.
        default: return true;
        }
        // Checked after the switch so that navigation keys on an empty list are still swallowed.
        if (n == 0)
            return true;
        target = std::clamp(target, 0, n - 1);
        const bool extend = multiSelect_ && extendedSelect_ && KeyboardStateToShiftState().Contains(ssShift);
        // In plain multi-select mode the arrows move only the focus rectangle. The space bar then
        // toggles the item under it.
        if (multiSelect_ && !extendedSelect_) {
            caret_ = target;
            EnsureVisible(target);
            Invalidate();
        } else if (target != caret_ || !Item(target).Selected) {
            MoveCaretByUser(target, extend, false);
        }
        return true;
    }
    case WM_CHAR: {
        const char ch = static_cast<char>(message.WParam);
        // The space bar toggles the caret item only in multi-select mode. In single-select mode a
        // space is ignored, since it is not above ' '.
        if (ch == ' ' && multiSelect_ && caret_ >= 0) {
            MoveCaretByUser(caret_, false, true);
            return true;
        }
        if (static_cast<unsigned char>(ch) > ' ') {
            // Jumps to the next item after the caret that starts with the typed character,
            // wrapping round. With Apple, Avocado, Banana and the caret on Apple, typing 'a'
            // selects Avocado.
            const int found = FindString(AnsiString(1, ch), caret_, false);
            if (found >= 0 && (found != caret_ || !Item(found).Selected))
                MoveCaretByUser(found, false, false);
        }
        return true;
    }
    case WM_VSCROLL: {
        // A non-zero LParam names a scroll bar control rather than the window's own bar, so such
        // messages go to default processing.
        if (message.LParam != 0)
            return false;
        const int visible = VisibleCount();
        const int thumb = ScrollThumbPosition(this, SB_VERT, message);
        switch (message.WParamLo()) {
        case SB_LINEUP: SetTopIndexInternal(topIndex_ - 1); break;
        case SB_LINEDOWN: SetTopIndexInternal(topIndex_ + 1); break;
        case SB_PAGEUP: SetTopIndexInternal(topIndex_ - visible); break;
        case SB_PAGEDOWN: SetTopIndexInternal(topIndex_ + visible); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: SetTopIndexInternal(thumb); break;
        case SB_TOP: SetTopIndexInternal(0); break;
        // Passing n relies on SetTopIndexInternal clamping it down to the last full page.
        case SB_BOTTOM: SetTopIndexInternal(n); break;
        default: break;
        }
        message.Result = 0;
        return true;
    }
    case WM_MOUSEWHEEL:
        // Scrolls three rows per WHEEL_DELTA, with integer division: a delta of 120 moves the top
        // up 3, and -60 moves it down 1.
        SetTopIndexInternal(topIndex_ - 3 * GET_WHEEL_DELTA_WPARAM(message.WParam) / WHEEL_DELTA);
        message.Result = 0;
        return true;
    case LB_ADDSTRING: {
        const AnsiString text = TextOf(message.LParam);
        int at = n;
        // Inserts after every item that compares less or equal. Adding "b" to a, b, c places it at
        // 2, after the existing b.
        if (sorted_) {
            at = 0;
            while (at < n && AnsiCompareText(Item(at).Text, text) <= 0)
                ++at;
        }
        message.Result = InsertItem(at, text);
        return true;
    }
    case LB_INSERTSTRING:
        // An index of -1 appends, and n itself is also accepted.
        if (index > n || index < -1) {
            message.Result = LB_ERR;
            return true;
        }
        message.Result = InsertItem(index < 0 ? n : index, TextOf(message.LParam));
        return true;
    case LB_DELETESTRING:
        if (!validIndex) {
            message.Result = LB_ERR;
            return true;
        }
        list_.erase(list_.begin() + index);
        // A caret after the removed item moves up with it. A caret on the removed last item moves
        // to the new last item. A caret on a removed middle item keeps its number and lands on the
        // next item. With 3 items and the caret on 2, deleting 2 leaves the caret on 1.
        if (caret_ > index || caret_ >= Count())
            --caret_;
        if (anchor_ > index || anchor_ >= Count())
            --anchor_;
        ItemsChanged();
        // Returns the number of items left.
        message.Result = Count();
        return true;
    case LB_RESETCONTENT:
        list_.clear();
        caret_ = anchor_ = -1;
        topIndex_ = 0;
        ItemsChanged();
        return true;
    case LB_SETSEL: {
        if (!multiSelect_) {
            message.Result = LB_ERR;
            return true;
        }
        const auto target = static_cast<int>(static_cast<LONG>(message.LParam));
        // The -1 form sets every item and leaves the caret alone. The single-item form also moves
        // the caret to that item.
        if (target == -1) {
            for (TItem& item : list_)
                item.Selected = message.WParam != 0;
        } else if (target >= 0 && target < n) {
            Item(target).Selected = message.WParam != 0;
            caret_ = target;
        } else {
            message.Result = LB_ERR;
            return true;
        }
        // Selection changed by message never calls Click. Only MoveCaretByUser does.
        Invalidate();
        return true;
    }
    case LB_SETCURSEL:
        if (multiSelect_) {
            message.Result = LB_ERR;
            return true;
        }
        // Every selection is cleared first, so an invalid index, including -1, leaves nothing
        // selected and returns LB_ERR.
        for (TItem& item : list_)
            item.Selected = false;
        if (!validIndex) {
            caret_ = -1;
            Invalidate();
            message.Result = LB_ERR;
            return true;
        }
        Item(index).Selected = true;
        caret_ = anchor_ = index;
        EnsureVisible(index);
        Invalidate();
        message.Result = index;
        return true;
    case LB_GETSEL: message.Result = validIndex ? (Item(index).Selected ? 1 : 0) : LB_ERR; return true;
    case LB_GETCURSEL: message.Result = ItemIndex(); return true;
    case LB_GETTEXT:
        if (!validIndex || message.LParam == 0) {
            message.Result = LB_ERR;
            return true;
        }
        // Copies the text and its terminating null, so the caller's buffer must hold Text.size() +
        // 1 bytes.
        std::memcpy(reinterpret_cast<char*>(message.LParam), Item(index).Text.c_str(), Item(index).Text.size() + 1);
        message.Result = static_cast<LRESULT>(Item(index).Text.size());
        return true;
    case LB_GETTEXTLEN:
        message.Result = validIndex ? static_cast<LRESULT>(Item(index).Text.size()) : LB_ERR;
        return true;
    case LB_GETCOUNT: message.Result = n; return true;
    case LB_GETTOPINDEX: message.Result = topIndex_; return true;
    case LB_SETTOPINDEX:
        // On an empty list only 0 is accepted. SetTopIndexInternal then also caps the value at
        // Count() - VisibleCount().
        if (index < 0 || (index >= n && n > 0)) {
            message.Result = LB_ERR;
            return true;
        }
        SetTopIndexInternal(index);
        return true;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        // WParam is the index to search after, as in FindString.
        message.Result = FindString(TextOf(message.LParam), index, message.Msg == LB_FINDSTRINGEXACT);
        return true;
    case LB_GETSELCOUNT: message.Result = multiSelect_ ? SelCount() : LB_ERR; return true;
    case LB_GETITEMRECT:
        if (!validIndex || message.LParam == 0) {
            message.Result = LB_ERR;
            return true;
        }
        *reinterpret_cast<RECT*>(message.LParam) = ItemRect(index);
        message.Result = 1;
        return true;
    case LB_GETITEMDATA: message.Result = validIndex ? Item(index).Data : LB_ERR; return true;
    case LB_SETITEMDATA:
        if (!validIndex) {
            message.Result = LB_ERR;
            return true;
        }
        Item(index).Data = message.LParam;
        return true;
    case LB_SETCARETINDEX:
        if (!validIndex) {
            message.Result = LB_ERR;
            return true;
        }
        // In single-select mode setting the caret also selects the item, through a nested
        // LB_SETCURSEL with the same WParam.
        caret_ = index;
        if (!multiSelect_) {
            TMessage select;
            select.Msg = LB_SETCURSEL;
            select.WParam = message.WParam;
            HandleListMessage(select);
            return true;
        }
        EnsureVisible(index);
        Invalidate();
        return true;
    case LB_GETCARETINDEX: message.Result = caret_; return true;
    case LB_SETITEMHEIGHT: {
        // The height is taken from the low word and must lie between 1 and 255.
        const int height = message.LParamLo();
        if (height <= 0 || height > 255) {
            message.Result = LB_ERR;
            return true;
        }
        // In the variable style the height belongs to one item. In the other styles it changes the
        // common height.
        if (style_ == lbOwnerDrawVariable) {
            if (!validIndex) {
                message.Result = LB_ERR;
                return true;
            }
            Item(index).Height = height;
        } else {
            itemHeight_ = height;
        }
        ItemsChanged();
        return true;
    }
    case LB_GETITEMHEIGHT:
        message.Result = style_ == lbOwnerDrawVariable && validIndex ? Item(index).Height : itemHeight_;
        return true;
    case LB_ITEMFROMPOINT: {
        const POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        const RECT c = ClientRect();
        const bool inside = p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom;
        // The low word holds the item. The high word is 1 when the point lies outside the client
        // area or below the last item, and the item is then the last one, or 0 for an empty list.
        int hit = ItemAtPos(p, true);
        const bool outside = !inside || hit < 0;
        if (hit < 0)
            hit = std::max(0, n - 1);
        message.Result = MAKELRESULT(static_cast<unsigned>(hit), outside ? 1u : 0u);
        return true;
    }
    // Virtual item counts are not supported.
    case LB_SETCOUNT: message.Result = LB_ERR; return true;
    default: return false;
    }
}

// ===== 5. Selection by the user, scrolling, painting =======================

void TCustomListBox::SelectionChangedByUser()
{
    // Reached only from MoveCaretByUser, so Click reports changes made by the user, not by code.
    Click();
}

void TCustomListBox::MoveCaretByUser(int index, bool extend, bool toggle)
{
    // Out-of-range indexes are ignored, which protects the mouse and key paths on an empty list.
    if (index < 0 || index >= Count())
        return;
    if (!multiSelect_) {
        for (int i = 0; i < Count(); ++i)
            Item(i).Selected = i == index;
        anchor_ = index;
    } else if (toggle || !extendedSelect_) {
        Item(index).Selected = !Item(index).Selected;
        anchor_ = index;
    } else if (extend && anchor_ >= 0) {
        // Shift extends from the anchor, which stays put. With the anchor at 2 and index 5, items
        // 2 to 5 become selected and all others are cleared.
        const int lo = std::min(anchor_, index);
        const int hi = std::max(anchor_, index);
        for (int i = 0; i < Count(); ++i)
            Item(i).Selected = i >= lo && i <= hi;
    } else {
        for (int i = 0; i < Count(); ++i)
            Item(i).Selected = i == index;
        anchor_ = index;
    }
    caret_ = index;
    EnsureVisible(index);
    Invalidate();
    SelectionChangedByUser();
}

RECT TCustomListBox::ItemRect(int index)
{
    // Count() itself is accepted and gives the empty slot after the last item, with the common
    // height.
    if (index < 0 || index > Count())
        return {0, 0, 0, 0};
    const int width = ClientRect().right;
    int top = 0;
    if (style_ != lbOwnerDrawVariable) {
        // With the top at 3, a height of 13 and index 5, the rectangle spans y = 26 to 39.
        top = (index - topIndex_) * itemHeight_;
        return {0, top, width, top + itemHeight_};
    }
    // Sums the variable heights from the top item down, or subtracts them going up for items above
    // the top.
    if (index >= topIndex_)
        for (int i = topIndex_; i < index; ++i)
            top += Item(i).Height;
    else
        for (int i = index; i < topIndex_; ++i)
            top -= Item(i).Height;
    const int height = index < Count() ? Item(index).Height : itemHeight_;
    return {0, top, width, top + height};
}

int TCustomListBox::ItemAtPos(POINT pos, bool existing)
{
    const RECT c = ClientRect();
    // Points left, right or above the client area miss. Points below it fall out of the loop.
    if (pos.x < c.left || pos.x >= c.right || pos.y < c.top)
        return -1;
    int top = 0;
    for (int i = topIndex_; i < Count(); ++i) {
        const int h = style_ == lbOwnerDrawVariable ? Item(i).Height : itemHeight_;
        if (pos.y >= top && pos.y < top + h)
            return i;
        top += h;
        if (top > c.bottom)
            break;
    }
    // With `existing` false, a miss below the items reports Count(), the position after the last
    // item.
    return existing ? -1 : Count();
}

int TCustomListBox::VisibleCount()
{
    const int height = ClientRect().bottom;
    // Counts only rows that fit whole, and at least 1. A client height of 100 with 13-pixel rows
    // gives 7.
    if (style_ != lbOwnerDrawVariable)
        return std::max(1, height / itemHeight_);
    int used = 0;
    int count = 0;
    // In the variable style, rows fit from the top item until the next one would pass the bottom.
    for (int i = topIndex_; i < Count(); ++i) {
        used += Item(i).Height;
        if (used > height)
            break;
        ++count;
    }
    return std::max(1, count);
}

void TCustomListBox::SetTopIndexInternal(int value)
{
    // With 20 items and 7 visible rows, the top can go from 0 to 13.
    const int maxTop = std::max(0, Count() - VisibleCount());
    value = std::clamp(value, 0, maxTop);
    if (value == topIndex_)
        return;
    topIndex_ = value;
    UpdateScrollState();
    Invalidate();
}

void TCustomListBox::EnsureVisible(int index)
{
    // Scrolls as little as possible: an item above the top becomes the top, and one below becomes
    // the bottom row. With the top at 0, 7 rows and index 10, the top becomes 4.
    if (index < topIndex_)
        SetTopIndexInternal(index);
    else if (index >= topIndex_ + VisibleCount())
        SetTopIndexInternal(index - VisibleCount() + 1);
}

void TCustomListBox::UpdateScrollState()
{
    // Does nothing without a window, while a batch update is running, or when called again from
    // inside itself.
    if (!HandleAllocated() || updatingScroll_ || !redraw_)
        return;
    // The flag blocks the re-entrant call that can arrive if showing or hiding the bar resizes the
    // window.
    updatingScroll_ = true;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // Sets the range to the items and the page to the visible rows, so the thumb can travel
    // exactly over top indexes 0 to Count() - VisibleCount().
    si.nMax = std::max(0, Count() - 1);
    si.nPage = static_cast<UINT>(VisibleCount());
    si.nPos = topIndex_;
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    updatingScroll_ = false;
    // Showing or hiding the bar changed the client height.
    const int maxTop = std::max(0, Count() - VisibleCount());
    if (topIndex_ > maxTop) {
        topIndex_ = maxTop;
        // Calls itself again to push the corrected position to the bar.
        UpdateScrollState();
    }
}

UINT TCustomListBox::ItemODState(int index)
{
    UINT state = 0;
    if (index >= 0 && index < Count() && Item(index).Selected)
        state |= ODS_SELECTED;
    // The focus rectangle marks the caret item; before an item is chosen,
    // the first, as on the platform: a focused list always shows where the
    // keyboard is.
    if (index == (caret_ >= 0 ? caret_ : 0) && Focused())
        state |= ODS_FOCUS;
    // Every item is drawn as disabled while the control is disabled.
    if (!Enabled())
        state |= ODS_DISABLED;
    return state;
}

void TCustomListBox::RequestDrawItem(HDC dc, int index, const RECT& rect, UINT itemState)
{
    TWinControl* target = DrawTarget();
    DRAWITEMSTRUCT dis{};
    dis.CtlType = OwnerDrawType();
    dis.CtlID = static_cast<UINT>(GetWindowLongPtr(target->Handle(), GWL_ID));
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = itemState;
    dis.hwndItem = target->Handle();
    dis.hDC = dc;
    dis.rcItem = rect;
    // Index -1, used for the focus mark on an empty list, carries item data 0.
    dis.itemData = index >= 0 && index < Count() ? static_cast<ULONG_PTR>(Item(index).Data) : 0;
    // The saved DC state keeps any changes made by the owner-draw code out of the rest of
    // PaintList.
    const int saved = SaveDC(dc);
    TWinControl* parent = target->Parent();
    // The request goes to the parent as WM_DRAWITEM when the parent has a window, and otherwise
    // straight to the control as CN_DRAWITEM.
    if (parent != nullptr && parent->HandleAllocated())
        SendMessageA(parent->Handle(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    else
        target->Perform(CN_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
}

void TCustomListBox::PaintList(HDC dc)
{
    const RECT client = ClientRect();
    // Clears the whole client area first, since the control is opaque and items may not fill it.
    HBRUSH back = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &client, back);
    DeleteObject(back);
    const bool ownerDraw = IsOwnerDraw();
    // An empty list with the focus shows it where its first item would be.
    if (Count() == 0 && Focused()) {
        const RECT first{0, 0, client.right, itemHeight_};
        if (ownerDraw)
            RequestDrawItem(dc, -1, first, ODS_FOCUS);
        else
            ::DrawFocusRect(dc, &first);
        return;
    }
    const int saved = SaveDC(dc);
    SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    for (int i = topIndex_; i < Count(); ++i) {
        const RECT r = ItemRect(i);
        // Stops at the first item that starts below the client area.
        if (r.top >= client.bottom)
            break;
        const UINT state = ItemODState(i);
        if (ownerDraw) {
            RequestDrawItem(dc, i, r, state);
            continue;
        }
        const bool selected = (state & ODS_SELECTED) != 0;
        if (selected) {
            HBRUSH hb = CreateSolidBrush(ColorToRGB(clHighlight));
            FillRect(dc, &r, hb);
            DeleteObject(hb);
        }
        // Disabled gray takes precedence, then the highlight text colour for selected items, then
        // the font colour.
        SetTextColor(dc, ColorToRGB(!Enabled() ? clGrayText : selected ? clHighlightText : Font()->Color()));
        const AnsiString& text = Item(i).Text;
        // The text is drawn 2 pixels in from the left, at the item's top, and is not centred
        // vertically.
        TextOutA(dc, r.left + 2, r.top, text.c_str(), static_cast<int>(text.size()));
        if ((state & ODS_FOCUS) != 0)
            ::DrawFocusRect(dc, &r);
    }
    RestoreDC(dc, saved);
}

void TCustomListBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state)
{
    // An assigned handler replaces the default drawing entirely.
    if (OnDrawItem.Assigned()) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    // Without a handler, fills with the canvas brush and writes the text 2 pixels in. Index -1
    // only fills.
    canvas_->FillRect(rect);
    if (index >= 0 && index < Count())
        canvas_->TextOut(rect.left + 2, rect.top, Item(index).Text);
}

void TCustomListBox::MeasureItem(int index, int& height)
{
    // Without a handler the height stays at the value passed in, which InsertItem sets to the
    // common height.
    if (OnMeasureItem.Assigned())
        OnMeasureItem(this, index, height);
}

// ===== 6. Message handlers =================================================

void TCustomListBox::WMLButtonDown(TMessage& message)
{
    // Takes the focus before hit-testing, so the repaint shows the focus rectangle on the new
    // caret.
    if (CanFocus() && !Focused())
        SetFocus();
    const int index = ItemAtPos({message.XPos(), message.YPos()}, true);
    if (index >= 0) {
        const bool shift = (message.WParam & MK_SHIFT) != 0;
        const bool ctrl = (message.WParam & MK_CONTROL) != 0;
        // Shift extends and Ctrl toggles, but only in multi-select mode. In single-select mode
        // both flags are dropped.
        MoveCaretByUser(index, shift && multiSelect_, ctrl && multiSelect_);
        // Only single-select lists follow the mouse while the button is held.
        tracking_ = !multiSelect_;
        SetMouseCapture(true);
    }
    Inherited<TCustomListBox>(message);
}

void TCustomListBox::WMLButtonDblClk(TMessage& message)
{
    Inherited<TCustomListBox>(message);
    // Double clicks on empty space below the items do not call DblClick.
    if (ItemAtPos({message.XPos(), message.YPos()}, true) >= 0)
        DblClick();
}

void TCustomListBox::WMMouseMove(TMessage& message)
{
    if (tracking_ && Count() > 0) {
        int index = ItemAtPos({message.XPos(), message.YPos()}, true);
        // While dragging above the list, the target is the row just above the top. Below it, the
        // target is the first row past the visible page. Selecting that row scrolls through
        // EnsureVisible.
        if (index < 0)
            index = message.YPos() < 0 ? std::max(0, topIndex_ - 1) : std::min(Count() - 1, topIndex_ + VisibleCount());
        if (index != caret_)
            MoveCaretByUser(index, false, false);
    }
    Inherited<TCustomListBox>(message);
}

void TCustomListBox::WMLButtonUp(TMessage& message)
{
    // Releases the capture taken in WMLButtonDown.
    if (tracking_ || MouseCapture())
        SetMouseCapture(false);
    tracking_ = false;
    Inherited<TCustomListBox>(message);
}

void TCustomListBox::WMGetDlgCode(TMessage& message)
{
    // Asks the dialog for the arrow keys and characters, so they reach WM_KEYDOWN and WM_CHAR
    // instead of dialog navigation.
    message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomListBox::WMSetFocus(TMessage& message)
{
    Inherited<TCustomListBox>(message);
    // Repaints so that ItemODState adds the focus rectangle.
    Invalidate();
}

void TCustomListBox::WMKillFocus(TMessage& message)
{
    // Losing the focus ends any mouse drag.
    tracking_ = false;
    Inherited<TCustomListBox>(message);
    Invalidate();
}

void TCustomListBox::CNDrawItem(TMessage& message)
{
    // Converts the ODS_* state to TOwnerDrawState and passes the item to DrawItem.
    AnswerDrawItem(*canvas_, this, message, [this](int index, const RECT& rect, UINT state) {
        DrawItem(index, rect, OwnerDrawStateFromODS(state));
    });
    message.Result = 1;
}

void TCustomListBox::CMFontChanged(TMessage& message)
{
    Inherited<TCustomListBox>(message);
    // Repaints with the new font.
    Invalidate();
}

void TCustomListBox::CMEnabledChanged(TMessage& message)
{
    Inherited<TCustomListBox>(message);
    // Repaints so every item shows its enabled or disabled state.
    Invalidate();
}
