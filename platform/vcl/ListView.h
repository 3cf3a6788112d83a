// TListView: items with sub-items and images shown in rows under a header of
// columns (vsReport), or as a plain list of captions (the other view styles,
// which the program never shows: they draw one caption per row, without
// icons' grid, and scroll like the report's rows).
//
// Scrolling is real window scroll state: the vertical bar counts rows (nPos
// is the top row, nPage the rows that fit), the horizontal bar pixels of the
// columns' width; WM_VSCROLL/WM_HSCROLL move them, Scroll(dx, dy) moves
// by pixels, vertically in whole rows (a part of a row does not move), and
// a notch of the mouse wheel moves three rows.
//
// Custom drawing: OnCustomDraw(sender, client rectangle, DefaultDraw) before
// the rows; clearing DefaultDraw leaves the rows undrawn. For each row,
// OnCustomDrawItem(sender, item, state, DefaultDraw), then for each sub-item
// column OnCustomDrawSubItem(sender, item, column, state, DefaultDraw). A
// handler may set the Canvas's font and brush colour, which the default
// drawing of an unselected row then uses, or draw itself and clear
// DefaultDraw.
//
// Ownership: the view owns its columns and items; an item owns its sub-item
// strings. Data is the caller's.
//
// Contents: types | TListColumn(s) | TListItem(s) | TCustomListView
#pragma once

#include "platform/classes/Alignment.h"
#include "platform/classes/Collection.h"
#include "platform/vcl/CustomControl.h"
#include "platform/vcl/CustomDraw.h"
#include "platform/vcl/Form.h"

#include <memory>
#include <vector>

class TChangeLink;
class TCustomImageList;
class TCustomListView;
class TListItem;
class TListItems;
class TStrings;
class TStringList;

// ===== Types ===============================================================

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
const TTypeInfo& EnumTypeInfo(TViewStyle);
enum TItemChange { ctText, ctImage, ctState };
enum TItemState { isNone, isCut, isDropHilited, isFocused, isSelected, isActivating };

using TLVChangeEvent = TDelegate<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVChangingEvent = TDelegate<void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange)>;
using TLVSelectItemEvent = TDelegate<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVDeletedEvent = TDelegate<void(TObject* Sender, TListItem* Item)>;
class TListColumn;
using TLVColumnClickEvent = TDelegate<void(TObject* Sender, TListColumn* Column)>;
using TLVCustomDrawEvent = TDelegate<void(TCustomListView* Sender, const RECT& ARect, bool& DefaultDraw)>;
using TLVCustomDrawItemEvent =
    TDelegate<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;
using TLVCustomDrawSubItemEvent =
    TDelegate<void(TCustomListView* Sender, TListItem* Item, int SubItem, TCustomDrawState State, bool& DefaultDraw)>;

// ===== TListColumn, TListColumns ===========================================

class TListColumn : public TCollectionItem {
    MG_CLASS(TListColumn, TCollectionItem)

    explicit TListColumn(TCollection* collection);

    static void Publish(TPublisher<TListColumn>& p);
    void Assign(TPersistent* source) override;

    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] int Width() const { return width_; }
    void SetWidth(int value);
    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    [[nodiscard]] int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    [[nodiscard]] int MinWidth() const { return minWidth_; }
    void SetMinWidth(int value);
    [[nodiscard]] int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int value);
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

private:
    AnsiString caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    int imageIndex_ = -1;
    int minWidth_ = 0;
    int maxWidth_ = 0;
    bool autoSize_ = false;
};

class TListColumns : public TCollection {
    MG_CLASS(TListColumns, TCollection)

    explicit TListColumns(TCustomListView* owner);

    [[nodiscard]] TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    [[nodiscard]] TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
    [[nodiscard]] TListColumn* operator[](int index) const { return Items(index); }
    [[nodiscard]] TPersistent* GetOwner() override;
    [[nodiscard]] TCustomListView* Owner() const { return owner_; }

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomListView* owner_;
};

// ===== TListItem, TListItems ===============================================

class TListItem : public TPersistent {
    MG_CLASS(TListItem, TPersistent)

    explicit TListItem(TListItems* owner);
    ~TListItem() override;

    void Assign(TPersistent* source) override;

    [[nodiscard]] TListItems* Owner() const { return owner_; }
    [[nodiscard]] TCustomListView* ListView() const;
    [[nodiscard]] int Index() const;

    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    // The texts of columns 1, 2, ... A change repaints the row.
    [[nodiscard]] TStrings* SubItems() const;
    void SetSubItems(TStrings* value);
    [[nodiscard]] int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    [[nodiscard]] int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int value);
    [[nodiscard]] bool Selected() const { return selected_; }
    void SetSelected(bool value);
    [[nodiscard]] bool Focused() const;
    void SetFocused(bool value);
    [[nodiscard]] bool Checked() const { return checked_; }
    void SetChecked(bool value);
    [[nodiscard]] void* Data() const { return data_; }
    void SetData(void* value) { data_ = value; }

    // The row's rectangle in client coordinates (may lie outside the view).
    [[nodiscard]] RECT DisplayRect();
    // Scrolls the row into view.
    void MakeVisible();
    // Removes the item from its list and destroys it.
    void Delete();

private:
    friend class TListItems;
    friend class TCustomListView;
    void Changed(TItemChange change);

    TListItems* owner_;
    AnsiString caption_;
    std::unique_ptr<TStringList> subItems_;
    int imageIndex_ = -1;
    int stateIndex_ = -1;
    bool selected_ = false;
    bool checked_ = false;
    void* data_ = nullptr;
};

class TListItems : public TPersistent {
    MG_CLASS(TListItems, TPersistent)

    explicit TListItems(TCustomListView* owner);
    ~TListItems() override;

    void Assign(TPersistent* source) override;

    [[nodiscard]] TCustomListView* Owner() const { return owner_; }
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError outside the list.
    [[nodiscard]] TListItem* Item(int index) const;
    [[nodiscard]] TListItem* operator[](int index) const { return Item(index); }
    [[nodiscard]] int IndexOf(const TListItem* item) const;
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    // Changes inside an update repaint once, at the end.
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TListItem;
    friend class TCustomListView;

    TCustomListView* owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int updateCount_ = 0;
};

// ===== TCustomListView =====================================================

class TCustomListView : public TCustomControl {
    MG_CLASS(TCustomListView, TCustomControl)

    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;

    static void Publish(TPublisher<TCustomListView>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Content ----------------------------------------------------------------
    [[nodiscard]] TListColumns* Columns() const { return columns_.get(); }
    void SetColumns(TListColumns* value);
    [[nodiscard]] TListItems* Items() const { return items_.get(); }
    void SetItems(TListItems* value);
    [[nodiscard]] TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle value);
    [[nodiscard]] TCustomImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TCustomImageList* value);
    [[nodiscard]] TCustomImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TCustomImageList* value);
    [[nodiscard]] TCustomImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TCustomImageList* value);

    // --- Options ------------------------------------------------------------------
    [[nodiscard]] TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    [[nodiscard]] bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool value);
    [[nodiscard]] bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    [[nodiscard]] bool GridLines() const { return gridLines_; }
    void SetGridLines(bool value);
    [[nodiscard]] bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    [[nodiscard]] bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool value);
    [[nodiscard]] bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    [[nodiscard]] bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool value);
    [[nodiscard]] bool ColumnClick() const { return columnClick_; }
    void SetColumnClick(bool value) { columnClick_ = value; }

    // --- Selection ------------------------------------------------------------------
    // The first selected item, or nullptr; setting selects only that item.
    [[nodiscard]] TListItem* Selected() const;
    void SetSelected(TListItem* item);
    [[nodiscard]] TListItem* ItemFocused() const { return focusedItem_; }
    void SetItemFocused(TListItem* item);
    // The focused item's index (or the first selected one's); -1 for none.
    [[nodiscard]] int ItemIndex() const;
    void SetItemIndex(int value);
    [[nodiscard]] int SelCount() const;
    void ClearSelection();
    void SelectAll();

    // --- Geometry and scrolling -----------------------------------------------------
    [[nodiscard]] int RowHeight();
    [[nodiscard]] int HeaderHeight();
    // The item in the row at a client point, or nullptr.
    [[nodiscard]] TListItem* GetItemAt(int x, int y);
    [[nodiscard]] TListItem* TopItem() const;
    [[nodiscard]] int TopIndex() const { return topIndex_; }
    // The rows that fit wholly.
    [[nodiscard]] int VisibleRowCount();
    // Scrolls by pixels (whole rows vertically in report view).
    void Scroll(int dx, int dy);
    // Client x of the left edge of a column (scrolled).
    [[nodiscard]] int ColumnLeft(int index) const;

    // --- Events -------------------------------------------------------------------------
    TLVChangeEvent OnChange;
    TLVChangingEvent OnChanging;
    TLVSelectItemEvent OnSelectItem;
    TLVDeletedEvent OnDeletion;
    TLVDeletedEvent OnInsert;
    TLVColumnClickEvent OnColumnClick;
    TLVCustomDrawEvent OnCustomDraw;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVCustomDrawSubItemEvent OnCustomDrawSubItem;

    [[nodiscard]] TLVChangeEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TLVChangeEvent& e) { OnChange = e; }
    [[nodiscard]] TLVChangingEvent GetOnChanging() const { return OnChanging; }
    void SetOnChanging(const TLVChangingEvent& e) { OnChanging = e; }
    [[nodiscard]] TLVSelectItemEvent GetOnSelectItem() const { return OnSelectItem; }
    void SetOnSelectItem(const TLVSelectItemEvent& e) { OnSelectItem = e; }
    [[nodiscard]] TLVDeletedEvent GetOnDeletion() const { return OnDeletion; }
    void SetOnDeletion(const TLVDeletedEvent& e) { OnDeletion = e; }
    [[nodiscard]] TLVDeletedEvent GetOnInsert() const { return OnInsert; }
    void SetOnInsert(const TLVDeletedEvent& e) { OnInsert = e; }
    [[nodiscard]] TLVColumnClickEvent GetOnColumnClick() const { return OnColumnClick; }
    void SetOnColumnClick(const TLVColumnClickEvent& e) { OnColumnClick = e; }
    [[nodiscard]] TLVCustomDrawEvent GetOnCustomDraw() const { return OnCustomDraw; }
    void SetOnCustomDraw(const TLVCustomDrawEvent& e) { OnCustomDraw = e; }
    [[nodiscard]] TLVCustomDrawItemEvent GetOnCustomDrawItem() const { return OnCustomDrawItem; }
    void SetOnCustomDrawItem(const TLVCustomDrawItemEvent& e) { OnCustomDrawItem = e; }
    [[nodiscard]] TLVCustomDrawSubItemEvent GetOnCustomDrawSubItem() const { return OnCustomDrawSubItem; }
    void SetOnCustomDrawSubItem(const TLVCustomDrawSubItemEvent& e) { OnCustomDrawSubItem = e; }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumns;

    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Paint() override;
    void BoundsChanged(bool sizeChanged) override;
    // A press selects the item under the pointer (or a column's header is
    // clicked); the second press of a double click did that before the
    // double click ran and selects nothing after it (a double click that
    // fills the view anew leaves the new items alone).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    // A notch of the wheel scrolls three rows and leaves the selection.
    bool DoMouseWheelDown(TShiftState shift, POINT mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, POINT mousePos) override;
    void DoEnter() override;
    void DoExit() override;

    // The framework's drawing of one row / one cell.
    virtual void DrawItem(TListItem* item, const RECT& rowRect, TCustomDrawState state, TColor textColor,
                          TColor backColor);
    void DrawHeader(const RECT& rect);

    // Called by the items and the lists.
    void ItemChanged(TListItem* item, TItemChange change);
    void ItemSelected(TListItem* item, bool selected);
    void ItemInserted(TListItem* item);
    void ItemDeleting(TListItem* item);
    void ContentChanged();
    void ColumnsChanged();

    void WMVScroll(TMessage& message);
    void WMHScroll(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void WMLButtonDblClk(TMessage& message);

private:
    void PressAt(TShiftState shift, int x, int y);
    void ImageListChange(TObject* sender);
    void SetImageList(TCustomImageList*& slot, TCustomImageList* value);
    void UpdateScrollBars();
    void SetTopIndex(int value);
    void SetHorzOffset(int value);
    [[nodiscard]] int ContentWidth() const;
    [[nodiscard]] int MaxTopIndex();
    [[nodiscard]] RECT RowRect(int index);
    // Selects one item only, focuses it and brings it into view.
    void SelectOnly(TListItem* item);

    std::unique_ptr<TListColumns> columns_;
    std::unique_ptr<TListItems> items_;
    TViewStyle viewStyle_ = vsIcon;
    TCustomImageList* smallImages_ = nullptr;
    TCustomImageList* largeImages_ = nullptr;
    TCustomImageList* stateImages_ = nullptr;
    std::unique_ptr<TChangeLink> imageLink_;
    TFormBorderStyle borderStyle_ = bsSingle;
    bool rowSelect_ = false;
    bool multiSelect_ = false;
    bool gridLines_ = false;
    bool hideSelection_ = true;
    bool showColumnHeaders_ = true;
    bool readOnly_ = false;
    bool checkboxes_ = false;
    bool columnClick_ = true;
    TListItem* focusedItem_ = nullptr;
    int topIndex_ = 0;
    int horzOffset_ = 0;
    bool updatingScrollBars_ = false;
    bool columnsChanged_ = false;
};

class TListView : public TCustomListView {
    MG_CLASS(TListView, TCustomListView)

    explicit TListView(TComponent* owner) : TCustomListView(owner) {}
    static void Publish(TPublisher<TListView>&) {}
};
