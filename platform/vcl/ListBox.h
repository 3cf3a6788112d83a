// TCustomListBox and TListBox: a list of text items, each with a data value
// (Items' objects), one selected item or, with MultiSelect, several. As with
// the edit, the control is its own list window: its DefaultHandler answers
// the LB_* messages, and Items goes through them (LB_ADDSTRING,
// LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT...), so a hook on
// WindowProc sees every change of the list.
//
// Selection by the user (mouse, keys) fires OnClick; ItemIndex and
// Selected[] set by code fire nothing. The window's vertical bar carries the
// real scroll state (in items) and WM_VSCROLL scrolls; the bar hides while
// every item shows.
//
// Owner drawing (Style lbOwnerDrawFixed / lbOwnerDrawVariable, and always for
// the check list box): each item is asked for with WM_DRAWITEM sent to the
// parent window, which reflects it to the list as CN_DRAWITEM; CNDrawItem
// sets the canvas on the request's DC with the item's colours and calls
// DrawItem (OnDrawItem, or the item's text). Variable heights come from
// MeasureItem (OnMeasureItem) when an item is added.
//
// Ownership: the list box owns its Items object and its canvas.
//
// Contents: owner-draw types | TListBoxStrings | TCustomListBox | TListBox
#pragma once

#include "platform/classes/ClassTypes.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/WinControl.h"

#include <memory>
#include <vector>

// ===== Owner-draw types ====================================================

// The owner-draw state of an ODS_* mask and back.
[[nodiscard]] TOwnerDrawState OwnerDrawStateFromODS(UINT state);

using TDrawItemEvent = TDelegate<void(TWinControl* Control, int Index, const RECT& Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TDelegate<void(TWinControl* Control, int Index, int& Height)>;

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
const TTypeInfo& EnumTypeInfo(TListBoxStyle);

class TCustomListBox;

// ===== TListBoxStrings =====================================================

// The items of a list box, kept by the list window and reached through its
// messages.
class TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(TCustomListBox* listBox) : listBox_(listBox) {}

    [[nodiscard]] int Count() const override;
    [[nodiscard]] AnsiString Strings(int index) const override;
    [[nodiscard]] TObject* Objects(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void PutObject(int index, TObject* object) override;
    int Add(const AnsiString& s) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;
    [[nodiscard]] int IndexOf(std::string_view s) const override;

protected:
    void SetUpdateState(bool updating) override;

private:
    void CheckIndex(int index) const;

    TCustomListBox* listBox_;
};

// ===== TCustomListBox ======================================================

class TCustomListBox : public TWinControl {
    MG_CLASS(TCustomListBox, TWinControl)

    // 121 x 97, white, a sunken border, items 13 pixels high.
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    static void Publish(TPublisher<TCustomListBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Items and selection --------------------------------------------------
    [[nodiscard]] TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* value);
    [[nodiscard]] int Count() const { return static_cast<int>(list_.size()); }
    // The selected item (-1: none); with MultiSelect, the item with the focus.
    [[nodiscard]] int ItemIndex() const;
    // An index outside the items selects nothing. Fires nothing.
    void SetItemIndex(int value);
    [[nodiscard]] bool Selected(int index) const;
    void SetSelected(int index, bool value);
    [[nodiscard]] int SelCount() const;
    void ClearSelection();
    void SelectAll();
    void Clear() { items_->Clear(); }

    // --- Properties -----------------------------------------------------------
    [[nodiscard]] TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle value);
    [[nodiscard]] int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);
    [[nodiscard]] bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    [[nodiscard]] bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool value) { extendedSelect_ = value; }
    [[nodiscard]] bool Sorted() const { return sorted_; }
    // Sorts the present items as well.
    void SetSorted(bool value);
    [[nodiscard]] bool IntegralHeight() const { return integralHeight_; }
    void SetIntegralHeight(bool value) { integralHeight_ = value; }
    [[nodiscard]] TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    [[nodiscard]] int TopIndex() const { return topIndex_; }
    void SetTopIndex(int value);

    // --- Geometry -------------------------------------------------------------
    // The item's rectangle in client coordinates (it may lie outside the
    // client area); empty for an invalid index.
    [[nodiscard]] RECT ItemRect(int index);
    // The item at the client point; -1 for none (or, unless `existing`, the
    // index after the last item when the point lies below the items).
    [[nodiscard]] int ItemAtPos(POINT pos, bool existing);

    [[nodiscard]] TControlCanvas* Canvas() const { return canvas_.get(); }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    [[nodiscard]] TDrawItemEvent GetOnDrawItem() const { return OnDrawItem; }
    void SetOnDrawItem(const TDrawItemEvent& e) { OnDrawItem = e; }
    [[nodiscard]] TMeasureItemEvent GetOnMeasureItem() const { return OnMeasureItem; }
    void SetOnMeasureItem(const TMeasureItemEvent& e) { OnMeasureItem = e; }

    void DefaultHandler(TMessage& message) override;

protected:
    friend class TListBoxStrings;

    // One item as the list window keeps it. The check state and the enabled
    // flag are the check list box's; they travel with the item.
    struct TItem {
        AnsiString Text;
        LPARAM Data = 0;
        bool Selected = false;
        int Height = 0;
        int CheckState = 0;
        bool Enabled = true;
    };

    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    // Whether items are drawn through WM_DRAWITEM (owner-draw styles).
    [[nodiscard]] virtual bool IsOwnerDraw() const;
    // Draws the item in the canvas: OnDrawItem, or the text 2 pixels in.
    virtual void DrawItem(int index, const RECT& rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);
    // A selection change by the user: fires OnClick.
    virtual void SelectionChangedByUser();
    // Paints the items (and the empty area) on the list window's DC.
    void PaintList(HDC dc);
    // Asks for one item to be drawn through WM_DRAWITEM / CN_DRAWITEM.
    void RequestDrawItem(HDC dc, int index, const RECT& rect, UINT itemState);
    [[nodiscard]] virtual UINT ItemODState(int index);
    void UpdateScrollState();
    [[nodiscard]] int VisibleCount();
    [[nodiscard]] TItem& Item(int index) { return list_[static_cast<std::size_t>(index)]; }
    [[nodiscard]] const TItem& Item(int index) const { return list_[static_cast<std::size_t>(index)]; }
    // Moves the focus item (and the selection, unless toggling) as keys and
    // the mouse do; `extend` selects from the anchor.
    void MoveCaretByUser(int index, bool extend, bool toggle);
    void EnsureVisible(int index);
    void ItemsChanged();
    // The CtlType of the draw requests (ODT_LISTBOX; the combo's list says ODT_COMBOBOX).
    [[nodiscard]] virtual UINT OwnerDrawType() const { return ODT_LISTBOX; }
    // The window the draw requests name as hwndItem and the control that
    // draws them (the list itself; the combo's list names the combo box).
    [[nodiscard]] virtual TWinControl* DrawTarget() { return this; }

    void WMLButtonDown(TMessage& message);
    void WMLButtonDblClk(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMChar(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void CNDrawItem(TMessage& message);
    void CMFontChanged(TMessage& message);
    void CMEnabledChanged(TMessage& message);

    std::vector<TItem> list_;

private:
    bool HandleListMessage(TMessage& message);
    [[nodiscard]] int InsertItem(int index, const AnsiString& text);
    [[nodiscard]] int FindString(const AnsiString& text, int after, bool exact) const;
    void SetTopIndexInternal(int value);

    std::unique_ptr<TListBoxStrings> items_;
    std::unique_ptr<TControlCanvas> canvas_;
    int caret_ = -1;   // the focus item
    int anchor_ = -1;  // where a Shift selection starts
    int topIndex_ = 0;
    TListBoxStyle style_ = lbStandard;
    int itemHeight_ = 13;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    bool sorted_ = false;
    bool integralHeight_ = false;
    TFormBorderStyle borderStyle_ = bsSingle;
    bool tracking_ = false;
    bool updatingScroll_ = false;
    bool redraw_ = true;
};

class TListBox : public TCustomListBox {
    MG_CLASS(TListBox, TCustomListBox)

    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};
