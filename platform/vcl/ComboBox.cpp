// TCustomComboBox: the combo-box window (CB_* messages, painting, keys and
// mouse), its drop-down list window and the edit of the drop-down style.
//
// Contents
//   1. TComboListBox: the pop-up list
//   2. TComboEdit: the edit of csDropDown
//   3. TComboBoxStrings
//   4. TCustomComboBox: construction and properties
//   5. The combo-box window (DefaultHandler)
//   6. Dropping and choosing
//   7. Painting and message handlers
#include "platform/vcl/ComboBox.h"

#include <algorithm>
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

// A two-pixel sunken edge around `r`.
void DrawSunkenEdge(HDC dc, const RECT& r)
{
    // Draws each one-pixel line as a filled rectangle with a brush that is created and deleted on
    // the spot.
    auto line = [dc](int x1, int y1, int x2, int y2, TColor color) {
        HBRUSH b = CreateSolidBrush(ColorToRGB(color));
        const RECT rr{x1, y1, x2, y2};
        FillRect(dc, &rr, b);
        DeleteObject(b);
    };
    // Outer ring: shadow on the top and left, highlight on the bottom and right. The inner ring
    // below uses dark shadow and face colours, giving a two-pixel sunken look.
    line(r.left, r.top, r.right - 1, r.top + 1, clBtnShadow);
    line(r.left, r.top, r.left + 1, r.bottom - 1, clBtnShadow);
    line(r.left, r.bottom - 1, r.right, r.bottom, clBtnHighlight);
    line(r.right - 1, r.top, r.right, r.bottom, clBtnHighlight);
    line(r.left + 1, r.top + 1, r.right - 2, r.top + 2, cl3DDkShadow);
    line(r.left + 1, r.top + 1, r.left + 2, r.bottom - 2, cl3DDkShadow);
    line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, clBtnFace);
    line(r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, clBtnFace);
}

}  // namespace

const TTypeInfo& EnumTypeInfo(TComboBoxStyle)
{
    // Names are listed in the enum's order.
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
    return info;
}

// ===== 1. TComboListBox: the pop-up list ===================================

// The list window of a combo box: a top-most pop-up without activation that
// shows the combo's items under it while dropped. It tracks the mouse while
// it holds the capture; its owner-drawn items are drawn by the combo box.
class TComboListBox : public TCustomListBox {
    MG_CLASS(TComboListBox, TCustomListBox)

    explicit TComboListBox(TComponent* owner) : TCustomListBox(owner)
    {
        // Starts hidden and out of the tab order. It has no framework border because CreateParams
        // gives the window WS_BORDER itself.
        SetVisibleFlag(false);
        SetTabStop(false);
        SetBorderStyle(bsNone);
    }

    static const TMessageMap& MessageMap()
    {
        // While the list is dropped it holds the mouse capture, so these handlers see the clicks
        // and moves made anywhere on the screen.
        static const TMessageMap map(&TCustomListBox::MessageMap(),
                                     {
                                         OnMessage<&TComboListBox::WMMouseActivate>(WM_MOUSEACTIVATE),
                                         OnMessage<&TComboListBox::WMLButtonDownList>(WM_LBUTTONDOWN),
                                         OnMessage<&TComboListBox::WMLButtonUpList>(WM_LBUTTONUP),
                                         OnMessage<&TComboListBox::WMMouseMoveList>(WM_MOUSEMOVE),
                                         OnMessage<&TComboListBox::WMCaptureChanged>(WM_CAPTURECHANGED),
                                     });
        return map;
    }
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Back pointer set by the combo box's constructor. Each handler checks it for null before use.
    TCustomComboBox* combo = nullptr;

    // The highlight, moved without events.
    void Highlight(int index)
    {
        if (index < 0 || index >= Count())
            return;
        // Goes straight to LB_SETCURSEL, so an index out of range is ignored and no selection
        // event of the combo box fires.
        Perform(LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TCustomListBox::CreateParams(params);
        // A top-most tool window pop-up floats above the form and gets no taskbar button. Its
        // owner is the combo's top-level window, or none while the combo has no handle.
        params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL | WS_CLIPSIBLINGS;
        params.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
        params.WndParent =
            combo != nullptr && combo->HandleAllocated() ? GetAncestor(combo->Handle(), GA_ROOT) : nullptr;
    }
    // Owner drawing follows the combo's style. Draw requests are sent to the combo box, so the
    // item structures look like a combo's (ODT_COMBOBOX).
    [[nodiscard]] bool IsOwnerDraw() const override { return combo != nullptr && combo->IsOwnerDrawStyle(); }
    [[nodiscard]] UINT OwnerDrawType() const override { return ODT_COMBOBOX; }
    [[nodiscard]] TWinControl* DrawTarget() override { return combo; }
    void MeasureItem(int index, int& height) override
    {
        if (combo != nullptr)
            combo->MeasureItem(index, height);
    }
    [[nodiscard]] UINT ItemODState(int index) override
    {
        // Ignores the base state: a selected item reports selected and focus, and any other item
        // reports nothing.
        UINT state = 0;
        if (index >= 0 && index < Count() && Item(index).Selected)
            state |= ODS_SELECTED | ODS_FOCUS;
        return state;
    }

    // MA_NOACTIVATE keeps the activation, and so the focus, on the form and combo box while the
    // list is clicked.
    void WMMouseActivate(TMessage& message) { message.Result = MA_NOACTIVATE; }

    void WMLButtonDownList(TMessage& message)
    {
        if (combo == nullptr || !combo->DroppedDown())
            return;
        const POINT p{message.XPos(), message.YPos()};
        const RECT c = ClientRect();
        RECT w{};
        GetWindowRect(Handle(), &w);
        POINT screen = p;
        ::ClientToScreen(Handle(), &screen);
        // Under capture, a click is reported in client coordinates even when it lands outside the
        // window, so it is compared in screen terms; a click outside closes the list without
        // choosing.
        if (screen.x < w.left || screen.x >= w.right || screen.y < w.top || screen.y >= w.bottom) {
            combo->CloseList(false);
            return;
        }
        // The vertical bar lies outside the client area. With a client bottom of 106, a click at y
        // 30 is above 53 and pages up.
        if (p.x >= c.right && p.y >= 0 && p.y < c.bottom) {
            // The bar: a click above or below the middle pages.
            Perform(WM_VSCROLL, p.y < c.bottom / 2 ? SB_PAGEUP : SB_PAGEDOWN, 0);
            return;
        }
        // Arms the release: only a press inside the list, or a drag across items, lets the release
        // choose.
        pressed_ = true;
    }

    void WMLButtonUpList(TMessage& message)
    {
        // The flag is cleared on every path, including when the list is no longer dropped.
        const bool pressed = pressed_;
        pressed_ = false;
        if (combo == nullptr || !combo->DroppedDown())
            return;
        const int index = ItemAtPos({message.XPos(), message.YPos()}, true);
        // The release of the click that dropped the list lands on the combo
        // box, outside: it chooses nothing.
        if (index >= 0 && (pressed || moved_)) {
            // CloseList(true) chooses the list's ItemIndex, so the released item is highlighted
            // first.
            Highlight(index);
            combo->CloseList(true);
        }
    }

    void WMMouseMoveList(TMessage& message)
    {
        const int index = ItemAtPos({message.XPos(), message.YPos()}, true);
        if (index >= 0 && index != ItemIndex()) {
            // Set only when the pointer reaches a different item, so a drag from the combo box
            // onto an item chooses on release.
            moved_ = true;
            Highlight(index);
        }
    }

    void WMCaptureChanged(TMessage& message)
    {
        // LParam names the window taking the capture. Losing it to any other window closes the
        // list without choosing.
        if (combo != nullptr && combo->DroppedDown() && reinterpret_cast<HWND>(message.LParam) != Handle())
            combo->CloseList(false);
    }

public:
    void Reset()
    {
        // Called before each drop, so a press or drag from an earlier drop cannot choose now.
        pressed_ = false;
        moved_ = false;
    }

private:
    bool pressed_ = false;
    bool moved_ = false;
};

// ===== 2. TComboEdit: the edit of csDropDown ===============================

// The edit child of a drop-down combo box: its text is the combo's text,
// typing fires the combo's OnChange, and the keys that work the list go to
// the combo box.
class TComboEdit : public TCustomEdit {
    MG_CLASS(TComboEdit, TCustomEdit)

    explicit TComboEdit(TComponent* owner) : TCustomEdit(owner)
    {
        // No border of its own, because the combo box draws the sunken edge around it.
        SetBorderStyle(bsNone);
        SetTabStop(false);
    }

    TCustomComboBox* combo = nullptr;

    // The text without change events (the combo box's choice shows in it).
    void SetEditText(const AnsiString& text) { SetTextQuietly(text); }

    void WndProc(TMessage& message) override
    {
        if (combo != nullptr && message.Msg == WM_KEYDOWN) {
            // Up, Down, Page Up, Page Down and F4 always work the combo box. Return and Escape go
            // to it only while the list is open; otherwise the edit handles them as usual.
            switch (message.WParam) {
            case VK_UP:
            case VK_DOWN:
            case VK_PRIOR:
            case VK_NEXT:
            case VK_F4: combo->KeyDownCombo(static_cast<WORD>(message.WParam)); return;
            case VK_RETURN:
            case VK_ESCAPE:
                if (combo->DroppedDown()) {
                    combo->KeyDownCombo(static_cast<WORD>(message.WParam));
                    return;
                }
                break;
            default: break;
            }
        }
        if (combo != nullptr && message.Msg == WM_GETDLGCODE && combo->DroppedDown()) {
            // While dropped, the edit asks for every key so the dialog handling does not take
            // Return, Escape or Tab away from the open list.
            message.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
            return;
        }
        if (combo != nullptr && message.Msg == WM_KILLFOCUS) {
            // The base handling runs first. WParam is the window receiving the focus, and moving
            // the focus to the combo box itself keeps the list open.
            TCustomEdit::WndProc(message);
            if (combo->DroppedDown() && reinterpret_cast<HWND>(message.WParam) != combo->Handle())
                combo->CloseList(false);
            return;
        }
        TCustomEdit::WndProc(message);
    }

protected:
    void Change() override
    {
        TCustomEdit::Change();
        // The combo box copies the typed text, drops its item choice and fires OnChange.
        if (combo != nullptr)
            combo->EditChanged();
    }
};

// ===== 3. TComboBoxStrings =================================================

void TComboBoxStrings::CheckIndex(int index) const
{
    // Valid indexes are 0 .. Count - 1.
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
}

int TComboBoxStrings::Count() const
{
    // The items live in the pop-up list. Reads go to it directly, while writes go through CB_
    // messages so the combo box can update its choice.
    return comboBox_->ListControl()->Count();
}

AnsiString TComboBoxStrings::Strings(int index) const
{
    CheckIndex(index);
    return comboBox_->ListControl()->Items()->Strings(index);
}

TObject* TComboBoxStrings::Objects(int index) const
{
    CheckIndex(index);
    return comboBox_->ListControl()->Items()->Objects(index);
}

// Replaces an item by deleting it and inserting the new text at the same position, then putting
// the item's object back.
void TComboBoxStrings::Put(int index, const AnsiString& s)
{
    CheckIndex(index);
    TObject* object = Objects(index);
    // Read before the delete, because deleting the chosen item resets the choice to -1. That item
    // is chosen again afterwards, quietly.
    const int selected = comboBox_->ItemIndex();
    comboBox_->Perform(CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    comboBox_->Perform(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
    comboBox_->Perform(CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
    if (selected == index)
        comboBox_->SetItemIndex(index);
}

void TComboBoxStrings::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    comboBox_->Perform(CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
}

int TComboBoxStrings::Add(const AnsiString& s)
{
    const LRESULT index = comboBox_->Perform(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    // A negative result from the list raises. Otherwise the index the list gave the new string is
    // returned.
    if (index < 0)
        throw EOutOfResources("Insufficient memory for this operation");
    return static_cast<int>(index);
}

void TComboBoxStrings::Insert(int index, const AnsiString& s)
{
    // Unlike CheckIndex, this accepts Count, which appends at the end.
    if (index < 0 || index > Count())
        RaiseListIndexError(index);
    if (comboBox_->Perform(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str())) < 0)
        throw EOutOfResources("Insufficient memory for this operation");
}

void TComboBoxStrings::Delete(int index)
{
    CheckIndex(index);
    comboBox_->Perform(CB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void TComboBoxStrings::Clear()
{
    // CB_RESETCONTENT also clears the choice, and in the list styles the text.
    comboBox_->Perform(CB_RESETCONTENT, 0, 0);
}

int TComboBoxStrings::IndexOf(std::string_view s) const
{
    return comboBox_->ListControl()->Items()->IndexOf(s);
}

// ===== 4. TCustomComboBox: construction and properties =====================

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TComboBoxStrings>(this)), canvas_(std::make_unique<TControlCanvas>())
{
    // Control style for the combo's own window; WMLButtonDown drops csCaptureMouse for a moment so
    // the open list can keep the capture.
    controlStyle_ = {csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight};
    // The canvas draws owner-drawn items on this control; the destructor detaches it again.
    canvas_->SetControl(this);
    list_ = New<TComboListBox>(this);
    // The back pointer is set before the list has a window, because the list's CreateParams reads
    // it to choose its owner window.
    list_->combo = this;
    list_->SetItemHeight(itemHeight_);
    edit_ = New<TComboEdit>(this);
    edit_->combo = this;
    // Only the edit is parented to the combo box; the list stays a separate pop-up window.
    edit_->SetParent(this);
    // SetBounds forces the height to the item height + 8, so the default item height of 13 gives
    // 21. It also places the edit.
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetColor(clWindow);
}

TCustomComboBox::~TCustomComboBox()
{
    // Detaches the canvas from this control before the control is destroyed.
    canvas_->SetControl(nullptr);
}

void TCustomComboBox::Publish(TPublisher<TCustomComboBox>& p)
{
    p.Property("AutoComplete", &TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete).Default(true);
    p.Property("AutoDropDown", &TCustomComboBox::AutoDropDown, &TCustomComboBox::SetAutoDropDown).Default(false);
    p.Property("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Default(ecNormal);
    p.Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
    p.Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(13);
    p.Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
    p.Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
    p.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
    p.Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
    // The default of -1 means no item is chosen.
    p.Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
    p.Property("Text", &TCustomComboBox::Text, &TCustomComboBox::SetText);
    p.Property("OnChange", &TCustomComboBox::GetOnChange, &TCustomComboBox::SetOnChange);
    p.Property("OnSelect", &TCustomComboBox::GetOnSelect, &TCustomComboBox::SetOnSelect);
    p.Property("OnDropDown", &TCustomComboBox::GetOnDropDown, &TCustomComboBox::SetOnDropDown);
    p.Property("OnCloseUp", &TCustomComboBox::GetOnCloseUp, &TCustomComboBox::SetOnCloseUp);
    p.Property("OnDrawItem", &TCustomComboBox::GetOnDrawItem, &TCustomComboBox::SetOnDrawItem);
    p.Property("OnMeasureItem", &TCustomComboBox::GetOnMeasureItem, &TCustomComboBox::SetOnMeasureItem);
}

const TMessageMap& TCustomComboBox::MessageMap()
{
    static const TMessageMap map(&TWinControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomComboBox::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TCustomComboBox::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TCustomComboBox::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TCustomComboBox::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TCustomComboBox::WMSysKeyDown>(WM_SYSKEYDOWN),
                                     OnMessage<&TCustomComboBox::CNDrawItem>(CN_DRAWITEM),
                                     OnMessage<&TCustomComboBox::CMFontChanged>(CM_FONTCHANGED),
                                     OnMessage<&TCustomComboBox::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                 });
    return map;
}

TCustomEdit* TCustomComboBox::EditControl() const
{
    return HasEdit() ? edit_ : nullptr;
}

TCustomListBox* TCustomComboBox::ListControl() const
{
    return list_;
}

void TCustomComboBox::SetItems(TStrings* value)
{
    // A null value leaves the items as they are.
    if (value != nullptr)
        items_->Assign(*value);
}

void TCustomComboBox::SetItemIndex(int value)
{
    // Goes through CB_SETCURSEL and SetIndexQuietly, so no OnChange or OnSelect fires, and an
    // index out of range clears the choice.
    Perform(CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void TCustomComboBox::Clear()
{
    items_->Clear();
    // The items are cleared first, so the text set afterwards matches no item.
    SetText("");
}

void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    // The edit is shown only for the styles that have one. Switching to a list style reapplies the
    // choice, so Text becomes that item's text or empty.
    edit_->SetVisible(HasEdit());
    if (!HasEdit())
        SetIndexQuietly(itemIndex_);
    // The window is rebuilt for the new style.
    RecreateWnd();
    Invalidate();
}

void TCustomComboBox::SetItemHeight(int value)
{
    // Heights of zero or below, and an unchanged height, are ignored.
    if (value <= 0 || value == itemHeight_)
        return;
    itemHeight_ = value;
    list_->SetItemHeight(value);
    // Re-applies the same bounds so SetBounds recomputes the height from the new item height.
    SetBounds(Left(), Top(), Width(), Height());
}

bool TCustomComboBox::Sorted() const
{
    return list_->Sorted();
}

void TCustomComboBox::SetSorted(bool value)
{
    // The chosen item's text is remembered because sorting moves items; the choice is then found
    // again by that text.
    const AnsiString selected = itemIndex_ >= 0 ? list_->Items()->Strings(itemIndex_) : AnsiString();
    list_->SetSorted(value);
    if (itemIndex_ >= 0)
        itemIndex_ = list_->Items()->IndexOf(selected);
}

void TCustomComboBox::SetCharCase(TEditCharCase value)
{
    charCase_ = value;
    edit_->SetCharCase(value);
}

void TCustomComboBox::SetMaxLength(int value)
{
    // A negative limit is clamped to 0 before it is passed on to the edit.
    maxLength_ = std::max(0, value);
    edit_->SetMaxLength(maxLength_);
}

void TCustomComboBox::SetBounds(int left, int top, int width, int height)
{
    // The height follows the items' height, as the window system's combo box does.
    if (style_ != csSimple)
        height = itemHeight_ + 8;
    TWinControl::SetBounds(left, top, width, height);
    // The edit is re-fitted to the new item field.
    PlaceEdit();
}

RECT TCustomComboBox::ButtonRect()
{
    const RECT c = ClientRect();
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    // The button is as wide as a vertical scroll bar and sits 2 pixels inside the edge. A 145 x 21
    // client with a 17-pixel bar gives 126..143 by 2..19; the max keeps each edge at 2 or more on
    // tiny controls.
    return {std::max(2, static_cast<int>(c.right) - 2 - w), 2, std::max(2, static_cast<int>(c.right) - 2),
            std::max(2, static_cast<int>(c.bottom) - 2)};
}

RECT TCustomComboBox::ItemFieldRect()
{
    const RECT c = ClientRect();
    const RECT b = ButtonRect();
    // Inset 3 pixels and ending 1 pixel before the button: with the button above, 3..125 by 3..18.
    return {3, 3, std::max(3, static_cast<int>(b.left) - 1), std::max(3, static_cast<int>(c.bottom) - 3)};
}

void TCustomComboBox::PlaceEdit()
{
    // Does nothing while edit_ has not yet been created.
    if (edit_ == nullptr)
        return;
    const RECT r = ItemFieldRect();
    edit_->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TCustomComboBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // WS_CLIPCHILDREN keeps the combo's painting off the edit child.
    params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
}

void TCustomComboBox::CreateWnd()
{
    TWinControl::CreateWnd();
    edit_->SetVisible(HasEdit());
    PlaceEdit();
    // The list's window is created along with the combo's, ready for a drop to position it.
    list_->HandleNeeded();
}

void TCustomComboBox::DestroyWnd()
{
    // An open list is closed first, which releases its capture and fires OnCloseUp. The canvas
    // then lets go of its drawing handle before the window is destroyed.
    if (dropped_)
        CloseList(false);
    canvas_->FreeHandle();
    TWinControl::DestroyWnd();
}

void TCustomComboBox::TextChanged()
{
    // Text from code selects the item with that text (or none); the list
    // styles show the item's text, the edit shows the text; no event fires.
    if (settingText_)
        return;
    settingText_ = true;
    if (HasEdit()) {
        edit_->SetEditText(Text());
        edit_->SetSelStart(0);
        // An edit keeps the text even when it matches no item; the choice then becomes -1 and the
        // list's highlight is cleared.
        itemIndex_ = list_->Items()->IndexOf(Text());
        list_->Perform(LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    } else {
        const int index = list_->Items()->IndexOf(Text());
        itemIndex_ = index;
        list_->Highlight(index);
        // The list styles snap the text to an item. With items Apple and Pear, setting Plum gives
        // a choice of -1 and an empty text.
        if (index < 0)
            SetTextQuietly("");
        else
            SetTextQuietly(list_->Items()->Strings(index));
    }
    settingText_ = false;
    Invalidate();
}

void TCustomComboBox::SetIndexQuietly(int index)
{
    // Any index outside the items becomes -1.
    if (index < 0 || index >= list_->Count())
        index = -1;
    itemIndex_ = index;
    if (index >= 0)
        list_->Highlight(index);
    else
        list_->Perform(LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const AnsiString text = index >= 0 ? list_->Items()->Strings(index) : AnsiString();
    settingText_ = true;
    // In the edit styles a choice of -1 leaves the typed text alone. A real choice writes the
    // item's text into both Text and the edit and selects all of it.
    if (HasEdit()) {
        if (index >= 0) {
            SetTextQuietly(text);
            edit_->SetEditText(text);
            edit_->SelectAll();
        }
    } else {
        SetTextQuietly(text);
    }
    settingText_ = false;
    Invalidate();
}

void TCustomComboBox::EditChanged()
{
    // The typed text becomes the combo's Text, guarded so TextChanged does not match it against
    // the items.
    settingText_ = true;
    SetTextQuietly(edit_->Text());
    settingText_ = false;
    // Typing always drops the choice, even when the text equals an item, and fires OnChange but
    // not OnSelect.
    itemIndex_ = -1;
    Change();
}

void TCustomComboBox::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

void TCustomComboBox::Select()
{
    if (OnSelect.Assigned())
        OnSelect(this);
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown.Assigned())
        OnDropDown(this);
}

void TCustomComboBox::CloseUp()
{
    if (OnCloseUp.Assigned())
        OnCloseUp(this);
}

void TCustomComboBox::MeasureItem(int index, int& height)
{
    // height is passed by reference and stays as the list set it when no handler is assigned.
    if (OnMeasureItem.Assigned())
        OnMeasureItem(this, index, height);
}

void TCustomComboBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state)
{
    if (OnDrawItem.Assigned()) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    // The default drawing fills with the canvas brush and writes the item's text 2 pixels in.
    // Index -1, an empty field, is only filled.
    canvas_->FillRect(rect);
    if (index >= 0 && index < list_->Count())
        canvas_->TextOut(rect.left + 2, rect.top, list_->Items()->Strings(index));
}

// ===== 5. The combo-box window =============================================

void TCustomComboBox::DefaultHandler(TMessage& message)
{
    // The combo box's messages are answered here rather than by a window-system combo control;
    // anything not handled goes on to TWinControl.
    if (!HandleComboMessage(message))
        TWinControl::DefaultHandler(message);
}

LRESULT TCustomComboBox::ToList(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return list_->Perform(msg, wParam, lParam);
}

// Returns true when the message is consumed, with any answer in Result. False lets the default
// handling run.
bool TCustomComboBox::HandleComboMessage(TMessage& message)
{
    const int n = list_->Count();
    // WParam is read as a signed value, so a WPARAM of -1 becomes index -1.
    const auto index = static_cast<int>(static_cast<LONG>(message.WParam));
    switch (message.Msg) {
    case WM_PAINT:
        if (!HandleAllocated())
            return false;
        // PaintOnMessage supplies the device context for the paint.
        PaintOnMessage(this, message, [this](HDC dc) { PaintCombo(dc); });
        return true;
    // Returns false so the default handling of WM_SIZE still runs after the edit has been
    // re-placed.
    case WM_SIZE: PlaceEdit(); return false;
    case WM_KEYDOWN: KeyDownCombo(static_cast<WORD>(message.WParam)); return true;
    case WM_MOUSEWHEEL:
        // A closed box that the pointer merely passes over keeps its choice:
        // the wheel goes on (to the focus).
        if (!dropped_ && !Focused() && !(HasEdit() && edit_->Focused()))
            return false;
        WheelCombo(GET_WHEEL_DELTA_WPARAM(message.WParam));
        return true;
    case WM_CHAR: CharCombo(static_cast<char>(message.WParam)); return true;
    case CB_ADDSTRING: {
        const LRESULT at = ToList(LB_ADDSTRING, 0, message.LParam);
        // An item added at or before the choice shifts it down: a choice of 2 and a new item at 1
        // give 3.
        if (at >= 0 && at <= itemIndex_)
            ++itemIndex_;
        message.Result = at;
        return true;
    }
    case CB_INSERTSTRING: {
        const LRESULT at = ToList(LB_INSERTSTRING, message.WParam, message.LParam);
        if (at >= 0 && at <= itemIndex_)
            ++itemIndex_;
        message.Result = at == LB_ERR ? CB_ERR : at;
        return true;
    }
    case CB_DELETESTRING: {
        const LRESULT left = ToList(LB_DELETESTRING, message.WParam, 0);
        // The list returns the remaining count or LB_ERR. Deleting the chosen item clears the
        // choice; deleting an earlier item moves it up, so a choice of 3 with item 1 deleted gives
        // 2.
        if (left != LB_ERR) {
            if (index == itemIndex_)
                SetIndexQuietly(-1);
            else if (index < itemIndex_)
                --itemIndex_;
        }
        message.Result = left == LB_ERR ? CB_ERR : left;
        return true;
    }
    case CB_RESETCONTENT:
        ToList(LB_RESETCONTENT, 0, 0);
        itemIndex_ = -1;
        // Edit styles keep the typed text; the list styles lose theirs along with the items.
        if (!HasEdit()) {
            settingText_ = true;
            SetTextQuietly("");
            settingText_ = false;
        }
        Invalidate();
        return true;
    case CB_GETCOUNT: message.Result = n; return true;
    case CB_GETCURSEL: message.Result = itemIndex_; return true;
    // -1 or any index outside the items clears the choice and answers CB_ERR.
    case CB_SETCURSEL:
        SetIndexQuietly(index);
        message.Result = index >= 0 && index < n ? index : CB_ERR;
        return true;
    case CB_GETLBTEXT: message.Result = ToList(LB_GETTEXT, message.WParam, message.LParam); return true;
    case CB_GETLBTEXTLEN: message.Result = ToList(LB_GETTEXTLEN, message.WParam, 0); return true;
    case CB_FINDSTRING: message.Result = ToList(LB_FINDSTRING, message.WParam, message.LParam); return true;
    case CB_FINDSTRINGEXACT: message.Result = ToList(LB_FINDSTRINGEXACT, message.WParam, message.LParam); return true;
    case CB_SELECTSTRING: {
        // A prefix search that starts from the index in WParam. A hit is chosen quietly, and the
        // hit or the negative failure is returned.
        const LRESULT found = ToList(LB_FINDSTRING, message.WParam, message.LParam);
        if (found >= 0)
            SetIndexQuietly(static_cast<int>(found));
        message.Result = found;
        return true;
    }
    case CB_GETITEMDATA: message.Result = ToList(LB_GETITEMDATA, message.WParam, 0); return true;
    case CB_SETITEMDATA: message.Result = ToList(LB_SETITEMDATA, message.WParam, message.LParam); return true;
    case CB_SHOWDROPDOWN:
        SetDroppedDown(message.WParam != 0);
        message.Result = TRUE;
        return true;
    case CB_GETDROPPEDSTATE: message.Result = dropped_ ? TRUE : FALSE; return true;
    case CB_GETDROPPEDCONTROLRECT:
        // Fills the list window's screen rectangle only when LParam is given and the list has a
        // window. TRUE is answered either way.
        if (message.LParam != 0 && list_->HandleAllocated())
            GetWindowRect(list_->Handle(), reinterpret_cast<RECT*>(message.LParam));
        message.Result = TRUE;
        return true;
    case CB_SETITEMHEIGHT:
        // Zero is rejected. WParam -1, or any style but csOwnerDrawVariable, sets the common
        // height, which also resizes the combo box; otherwise the list sets that one item's
        // height.
        if (message.LParamLo() == 0) {
            message.Result = CB_ERR;
            return true;
        }
        if (index < 0 || style_ != csOwnerDrawVariable)
            SetItemHeight(message.LParamLo());
        else
            ToList(LB_SETITEMHEIGHT, message.WParam, message.LParam);
        return true;
    case CB_GETITEMHEIGHT:
        message.Result = index < 0 ? itemHeight_ : ToList(LB_GETITEMHEIGHT, message.WParam, 0);
        return true;
    case CB_GETTOPINDEX: message.Result = list_->TopIndex(); return true;
    case CB_SETTOPINDEX: message.Result = ToList(LB_SETTOPINDEX, message.WParam, 0) == LB_ERR ? CB_ERR : 0; return true;
    // Never reported narrower than the combo: a stored width of 0 on a 145-pixel box answers 145.
    case CB_GETDROPPEDWIDTH: message.Result = std::max(droppedWidth_, Width()); return true;
    case CB_SETDROPPEDWIDTH:
        droppedWidth_ = index;
        message.Result = std::max(droppedWidth_, Width());
        return true;
    case CB_LIMITTEXT:
        // WParam becomes the edit's limit, with negatives clamped to 0 by SetMaxLength.
        SetMaxLength(index);
        message.Result = TRUE;
        return true;
    case CB_GETEDITSEL: {
        // The list styles have no edit and answer CB_ERR.
        if (!HasEdit()) {
            message.Result = CB_ERR;
            return true;
        }
        message.Result = edit_->Perform(EM_GETSEL, message.WParam, message.LParam);
        return true;
    }
    case CB_SETEDITSEL:
        if (!HasEdit()) {
            message.Result = CB_ERR;
            return true;
        }
        // The low and high words are read as signed 16-bit start and end, so 0xFFFF arrives as -1.
        edit_->Perform(EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(message.LParamLo())),
                       static_cast<LPARAM>(static_cast<SHORT>(message.LParamHi())));
        message.Result = TRUE;
        return true;
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<COMBOBOXINFO*>(message.LParam);
        if (info == nullptr) {
            message.Result = FALSE;
            return true;
        }
        info->rcItem = ItemFieldRect();
        info->rcButton = ButtonRect();
        info->stateButton = dropped_ ? STATE_SYSTEM_PRESSED : 0;
        info->hwndCombo = Handle();
        // In the list styles the combo's own window stands in for the item window.
        info->hwndItem = HasEdit() ? edit_->Handle() : Handle();
        info->hwndList = list_->Handle();
        message.Result = TRUE;
        return true;
    }
    default: return false;
    }
}

void TCustomComboBox::KeyDownCombo(WORD key)
{
    const int n = list_->Count();
    // F4 opens or closes the list in any state.
    if (key == VK_F4) {
        SetDroppedDown(!dropped_);
        return;
    }
    // While the list is open, keys only move the highlight; Return commits it and Escape throws it
    // away.
    if (dropped_) {
        int current = list_->ItemIndex();
        switch (key) {
        // Up from no highlight (-1) goes to the first item, and Down from -1 goes there as well.
        case VK_UP: current = current < 0 ? 0 : current - 1; break;
        case VK_DOWN: current = current + 1; break;
        // A page is DropDownCount - 1 items: with 8, Page Up from 10 goes to 3.
        case VK_PRIOR: current -= dropDownCount_ - 1; break;
        case VK_NEXT: current += dropDownCount_ - 1; break;
        case VK_HOME: current = 0; break;
        case VK_END: current = n - 1; break;
        case VK_RETURN: CloseList(true); return;
        case VK_ESCAPE: CloseList(false); return;
        default: return;
        }
        // The move is clamped to the items, and an empty list does nothing.
        if (n > 0)
            list_->Highlight(std::clamp(current, 0, n - 1));
        return;
    }
    // With an edit, Home and End do not change the choice while the list is closed.
    if (HasEdit() && (key == VK_HOME || key == VK_END))
        return;
    int target = itemIndex_;
    switch (key) {
    case VK_UP:
    // When the list is closed, Left and Right act as Up and Down.
    case VK_LEFT: target = itemIndex_ < 0 ? 0 : itemIndex_ - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = itemIndex_ + 1; break;
    case VK_PRIOR: target = itemIndex_ - (dropDownCount_ - 1); break;
    case VK_NEXT: target = itemIndex_ + dropDownCount_ - 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    default: return;
    }
    // Each step chooses at once with events. A choice of 1 among 5 items with Page Down gives 8,
    // clamped to 4; Up at item 0 fires nothing, because the choice stays the same.
    if (n > 0)
        ChooseByUser(std::clamp(target, 0, n - 1));
}

void TCustomComboBox::WheelCombo(int delta)
{
    // The open list scrolls (three lines a notch) and keeps its highlight;
    // a closed list moves the choice an item a notch.
    if (dropped_) {
        // The delta goes to the list in WPARAM's high word, where the wheel message carries it.
        ToList(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
        return;
    }
    // Integer division, so a partial notch does nothing. A delta of 240 is two notches away from
    // the user and moves the choice from 5 to 3.
    const int notches = delta / WHEEL_DELTA;
    const int n = list_->Count();
    if (notches == 0 || n == 0)
        return;
    ChooseByUser(std::clamp(itemIndex_ - notches, 0, n - 1));
}

void TCustomComboBox::CharCombo(char ch)
{
    // Only the list styles search by character, and control characters and space are skipped.
    if (HasEdit() || static_cast<unsigned char>(ch) <= ' ')
        return;
    const int from = dropped_ ? list_->ItemIndex() : itemIndex_;
    // A one-character prefix search that starts from the open list's highlight, or else from the
    // current choice.
    const LRESULT found =
        list_->Perform(LB_FINDSTRING, static_cast<WPARAM>(from), reinterpret_cast<LPARAM>(AnsiString(1, ch).c_str()));
    if (found < 0)
        return;
    if (dropped_)
        list_->Highlight(static_cast<int>(found));
    else
        ChooseByUser(static_cast<int>(found));
}

// ===== 6. Dropping and choosing ============================================

void TCustomComboBox::ChooseByUser(int index)
{
    // An unchanged or invalid index fires nothing.
    if (index == itemIndex_ || index < 0 || index >= list_->Count())
        return;
    // The choice and its text are set before Change, Select and Click, in that order, so the
    // handlers read the new ItemIndex and Text.
    SetIndexQuietly(index);
    Change();
    Select();
    Click();
}

void TCustomComboBox::SetDroppedDown(bool value)
{
    if (value == dropped_)
        return;
    if (!value) {
        CloseList(false);
        return;
    }
    // No drop happens without a window or while the control is not showing.
    if (!HandleAllocated() || !Showing())
        return;
    // Fired before the items are counted, so an OnDropDown handler can still fill the list.
    DropDown();
    const int n = list_->Count();
    int height = 0;
    // Sums the heights of up to DropDownCount items. In the fixed styles, 3 items of 13 with a
    // count of 8 give 39.
    if (style_ == csOwnerDrawVariable) {
        for (int i = 0; i < n && i < dropDownCount_; ++i)
            height += static_cast<int>(list_->Perform(LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
    } else {
        height = std::min(n, dropDownCount_) * itemHeight_;
    }
    // At least one item high, plus 2 for the border: 39 becomes 41, and an empty list gets 15.
    height = std::max(height, itemHeight_) + 2;
    RECT w{};
    GetWindowRect(Handle(), &w);
    // The list is never narrower than the combo's window.
    const int width = std::max(droppedWidth_, static_cast<int>(w.right - w.left));
    int y = w.bottom;
    // Opens upward only when the space below runs off the screen and there is room above. A bottom
    // of 700 on a 768-pixel screen with a height of 106 and a top of 679 gives y 573.
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && w.top - height >= 0)
        y = w.top - height;
    // Clears the drag flags, then highlights the current choice and scrolls it to the top.
    list_->Reset();
    list_->Perform(LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    if (itemIndex_ >= 0)
        list_->SetTopIndex(itemIndex_);
    SetWindowPos(list_->Handle(), HWND_TOPMOST, w.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    dropped_ = true;
    // The capture sends every mouse message to the list's handlers until CloseList releases it.
    SetCapture(list_->Handle());
    Invalidate();
}

void TCustomComboBox::CloseList(bool choose)
{
    if (!dropped_)
        return;
    // dropped_ is cleared before ReleaseCapture. That call sends WM_CAPTURECHANGED to the list,
    // whose handler would otherwise start a second close.
    dropped_ = false;
    if (list_->HandleAllocated()) {
        if (GetCapture() == list_->Handle())
            ReleaseCapture();
        ShowWindow(list_->Handle(), SW_HIDE);
    }
    Invalidate();
    // Choosing commits the list's highlight through ChooseByUser; otherwise the highlight returns
    // to the current choice. OnCloseUp fires last in both cases.
    if (choose)
        ChooseByUser(list_->ItemIndex());
    else
        list_->Perform(LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    CloseUp();
}

// ===== 7. Painting and message handlers ====================================

void TCustomComboBox::PaintCombo(HDC dc)
{
    const RECT client = ClientRect();
    HBRUSH back = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &client, back);
    DeleteObject(back);
    // Background first, then the sunken edge over the client's outer two pixels.
    DrawSunkenEdge(dc, client);

    RECT button = ButtonRect();
    // While the list is open, the button and its arrow are drawn pushed and shifted one pixel
    // right and down.
    DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (dropped_ ? DFCS_PUSHED : 0));
    {
        const int cx = (button.left + button.right) / 2 + (dropped_ ? 1 : 0);
        const int cy = (button.top + button.bottom) / 2 - 1 + (dropped_ ? 1 : 0);
        // For the button 126..143 by 2..19, cx is 134 and cy is 9, giving the triangle (131,8),
        // (138,8), (134,12).
        const POINT arrow[3] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3}};
        const COLORREF color = ColorToRGB(Enabled() ? clBtnText : clGrayText);
        HBRUSH b = CreateSolidBrush(color);
        HPEN p = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ oldBrush = SelectObject(dc, b);
        HGDIOBJ oldPen = SelectObject(dc, p);
        Polygon(dc, arrow, 3);
        // The old objects are selected back in before the new ones are deleted.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(b);
        DeleteObject(p);
    }
    // With an edit, the edit child paints the item field.
    if (HasEdit())
        return;

    const RECT field = ItemFieldRect();
    // The focus look is shown only while the list is closed.
    const bool focused = Focused() && !dropped_;
    if (IsOwnerDrawStyle()) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = static_cast<UINT>(GetWindowLongPtr(Handle(), GWL_ID));
        // itemID is -1 when nothing is chosen, and itemData is then 0.
        dis.itemID = static_cast<UINT>(itemIndex_);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (Enabled() ? 0 : ODS_DISABLED);
        dis.hwndItem = Handle();
        dis.hDC = dc;
        dis.rcItem = field;
        dis.itemData = itemIndex_ >= 0
                           ? static_cast<ULONG_PTR>(list_->Perform(LB_GETITEMDATA, static_cast<WPARAM>(itemIndex_), 0))
                           : 0;
        // The parent receives WM_DRAWITEM; without a parent window, the combo performs CN_DRAWITEM
        // itself. SaveDC and RestoreDC keep the handler's changes to the context from lasting.
        const int saved = SaveDC(dc);
        if (Parent() != nullptr && Parent()->HandleAllocated())
            SendMessageA(Parent()->Handle(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        else
            Perform(CN_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        RestoreDC(dc, saved);
        return;
    }
    const int saved = SaveDC(dc);
    if (focused) {
        HBRUSH hb = CreateSolidBrush(ColorToRGB(clHighlight));
        FillRect(dc, &field, hb);
        DeleteObject(hb);
    }
    // The font stays selected until RestoreDC puts the saved state back.
    SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    // Disabled gray takes precedence over the focus colours.
    SetTextColor(dc, ColorToRGB(!Enabled() ? clGrayText : focused ? clHighlightText : Font()->Color()));
    const AnsiString& text = Text();
    RECT r = field;
    r.left += 2;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (focused)
        ::DrawFocusRect(dc, &field);
    RestoreDC(dc, saved);
}

void TCustomComboBox::WMLButtonDown(TMessage& message)
{
    // Takes the focus unless the combo box or its edit already has it.
    if (CanFocus() && !Focused() && !(HasEdit() && edit_->Focused()))
        SetFocus();
    const POINT p{message.XPos(), message.YPos()};
    const RECT b = ButtonRect();
    const bool onButton = p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom;
    // In the list styles a click anywhere toggles the list; with an edit, only the button does.
    if (!HasEdit() || onButton)
        SetDroppedDown(!dropped_);
    // The list holds the capture now; the framework's own capture would take it back.
    TMessage events = message;
    const TControlStyle style = controlStyle_;
    controlStyle_ >> csCaptureMouse;
    Inherited<TCustomComboBox>(events);
    controlStyle_ = style;
}

void TCustomComboBox::WMGetDlgCode(TMessage& message)
{
    // Arrows and characters are always wanted, and all keys while the list is open, so Return and
    // Escape reach KeyDownCombo.
    message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (dropped_)
        message.Result |= DLGC_WANTALLKEYS;
}

void TCustomComboBox::WMSetFocus(TMessage& message)
{
    Inherited<TCustomComboBox>(message);
    // The focus is passed to the edit, with all its text selected.
    if (HasEdit() && edit_->HandleAllocated()) {
        ::SetFocus(edit_->Handle());
        edit_->SelectAll();
    }
    Invalidate();
}

void TCustomComboBox::WMKillFocus(TMessage& message)
{
    Inherited<TCustomComboBox>(message);
    const HWND to = reinterpret_cast<HWND>(message.WParam);
    // WParam names the window taking the focus. Focus moving to the combo's own edit keeps the
    // list open.
    if (dropped_ && !(HasEdit() && edit_->HandleAllocated() && to == edit_->Handle()))
        CloseList(false);
    Invalidate();
}

void TCustomComboBox::WMSysKeyDown(TMessage& message)
{
    // Alt+Down and Alt+Up open and close the list.
    if ((message.WParam == VK_DOWN || message.WParam == VK_UP) && KeyboardStateToShiftState().Contains(ssAlt)) {
        SetDroppedDown(!dropped_);
        // Alt+Down and Alt+Up are consumed here, so the inherited handling does not see them.
        message.Result = 0;
        return;
    }
    Inherited<TCustomComboBox>(message);
}

void TCustomComboBox::CNDrawItem(TMessage& message)
{
    // Paints on the combo's canvas, turning the window-system state flags into the owner-draw
    // state that DrawItem takes.
    AnswerDrawItem(*canvas_, this, message, [this](int index, const RECT& rect, UINT state) {
        DrawItem(index, rect, OwnerDrawStateFromODS(state));
    });
    // Result 1 reports the item as drawn.
    message.Result = 1;
}

void TCustomComboBox::CMFontChanged(TMessage& message)
{
    Inherited<TCustomComboBox>(message);
    // The pop-up list takes the same font as the combo box.
    list_->Font()->Assign(Font());
    Invalidate();
}

void TCustomComboBox::CMEnabledChanged(TMessage& message)
{
    Inherited<TCustomComboBox>(message);
    // The repaint switches the arrow and the text to or from gray.
    Invalidate();
}
