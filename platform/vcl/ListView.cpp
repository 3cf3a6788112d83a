// TListView: columns, items, selection, scrolling and the report drawing
// with its custom-draw events.
//
// Contents: TListColumn(s) | TListItem | TListItems | TCustomListView
#include "platform/vcl/ListView.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlWindow.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/TextMeasure.h"
#include "platform/win/User.h"

#include <algorithm>

namespace {

// Text inset inside a cell, and the header's padding around its text.
constexpr int kCellInset = 2;
// Added to the height of "Wg" in the view's font to give the header's height; the text inset below
// keeps each caption this far from both edges of its header cell.
constexpr int kHeaderPadding = 6;
constexpr int kHeaderTextInset = 6;
// The rows a notch of the mouse wheel scrolls, as the platform's default.
constexpr int kWheelRows = 3;

}  // namespace

// Built on the first call only (a function-local static), so every later call returns the same
// object.
const TTypeInfo& EnumTypeInfo(TViewStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"});
    return info;
}

// ===== TListColumn, TListColumns ===========================================

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

// Registers the column's properties; each one but Caption names its default value.
void TListColumn::Publish(TPublisher<TListColumn>& p)
{
    p.Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment).Default(taLeftJustify);
    p.Property("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize).Default(false);
    p.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
    p.Property("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex).Default(-1);
    p.Property("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth).Default(0);
    p.Property("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth).Default(0);
    p.Property("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

// Copies the fields directly rather than through the setters, so a copied Width is not re-clamped
// by the copied MinWidth and MaxWidth, and Changed runs once for the whole copy. A source that is
// not a column goes to the base class.
void TListColumn::Assign(TPersistent* source)
{
    if (auto* column = dynamic_cast<TListColumn*>(source)) {
        caption_ = column->caption_;
        width_ = column->width_;
        alignment_ = column->alignment_;
        imageIndex_ = column->imageIndex_;
        minWidth_ = column->minWidth_;
        maxWidth_ = column->maxWidth_;
        autoSize_ = column->autoSize_;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

void TListColumn::SetCaption(const AnsiString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    Changed(false);
}

// Clamps in this order: no negative width, then MinWidth, then MaxWidth; zero in either limit
// means no limit. When both limits conflict the maximum wins: MinWidth 60, MaxWidth 40 and a value
// of 10 give 10, then 60, then 40.
void TListColumn::SetWidth(int value)
{
    value = std::max(0, value);
    if (minWidth_ > 0)
        value = std::max(value, minWidth_);
    if (maxWidth_ > 0)
        value = std::min(value, maxWidth_);
    if (value == width_)
        return;
    width_ = value;
    Changed(false);
}

void TListColumn::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Changed(false);
}

void TListColumn::SetImageIndex(int value)
{
    if (value == imageIndex_)
        return;
    imageIndex_ = value;
    Changed(false);
}

// Stores the limit and then pushes the present width back through SetWidth, so a width of 50
// becomes 80 when MinWidth is set to 80. Changed fires only when that width moves, not for the
// limit alone.
void TListColumn::SetMinWidth(int value)
{
    minWidth_ = std::max(0, value);
    SetWidth(width_);
}

void TListColumn::SetMaxWidth(int value)
{
    maxWidth_ = std::max(0, value);
    SetWidth(width_);
}

void TListColumn::SetAutoSize(bool value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    Changed(false);
}

// The collection is given the column class, and it keeps the view so that GetOwner and Update can
// reach it.
TListColumns::TListColumns(TCustomListView* owner) : TCollection(TListColumn::StaticClass()), owner_(owner) {}

TPersistent* TListColumns::GetOwner()
{
    return owner_;
}

// ColumnsChanged only raises a flag and invalidates. The scroll range and the horizontal offset
// are brought up to date on the next Paint, after the column is complete.
void TListColumns::Update(TCollectionItem*)
{
    // A new column tells its collection from inside its constructor, before
    // it is a column: the view only notes the change and repaints.
    owner_->ColumnsChanged();
}

// ===== TListItem ===========================================================

TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(std::make_unique<TStringList>())
{
    // Any edit of the sub-item list reaches the view as a text change of this item, so OnChange
    // fires and the row repaints.
    subItems_->OnChange = [this](TStrings*) { Changed(ctText); };
}

TListItem::~TListItem()
{
    // Cleared in the body, which runs before the string list member is destroyed, so the lambda
    // that captures this item cannot run for an item that is being torn down.
    subItems_->OnChange = nullptr;
}

// Copies caption, sub-items, images, check state and data, but not the selection or the focus.
// Copying the sub-items can already report text changes through their OnChange, and one more
// ctText change follows for the whole copy.
void TListItem::Assign(TPersistent* source)
{
    if (auto* item = dynamic_cast<TListItem*>(source)) {
        caption_ = item->caption_;
        subItems_->Assign(*item->subItems_);
        imageIndex_ = item->imageIndex_;
        stateIndex_ = item->stateIndex_;
        checked_ = item->checked_;
        data_ = item->data_;
        Changed(ctText);
        return;
    }
    TPersistent::Assign(source);
}

TCustomListView* TListItem::ListView() const
{
    return owner_->Owner();
}

// A linear search of the owning collection, so the cost grows with the item count; it gives -1 for
// an item that is no longer in the list.
int TListItem::Index() const
{
    return owner_->IndexOf(this);
}

// Every item change goes through the view's ItemChanged, which fires OnChange and repaints unless
// an update is open.
void TListItem::Changed(TItemChange change)
{
    ListView()->ItemChanged(this, change);
}

void TListItem::SetCaption(const AnsiString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    Changed(ctText);
}

TStrings* TListItem::SubItems() const
{
    return subItems_.get();
}

// A null source empties the sub-items instead of being copied.
void TListItem::SetSubItems(TStrings* value)
{
    if (value != nullptr)
        subItems_->Assign(*value);
    else
        subItems_->Clear();
}

void TListItem::SetImageIndex(int value)
{
    if (value == imageIndex_)
        return;
    imageIndex_ = value;
    Changed(ctImage);
}

void TListItem::SetStateIndex(int value)
{
    if (value == stateIndex_)
        return;
    stateIndex_ = value;
    Changed(ctImage);
}

// The flag is not set here. ItemSelected sets it, can be vetoed by OnChanging, and in
// single-select mode first deselects the other items.
void TListItem::SetSelected(bool value)
{
    if (value == selected_)
        return;
    ListView()->ItemSelected(this, value);
}

// Compares against the view's focused item, which is separate from keyboard focus on the control
// itself.
bool TListItem::Focused() const
{
    return ListView()->ItemFocused() == this;
}

// Clearing the focus on an item that does not hold it leaves the view's focused item alone.
void TListItem::SetFocused(bool value)
{
    if (value)
        ListView()->SetItemFocused(this);
    else if (Focused())
        ListView()->SetItemFocused(nullptr);
}

// Unlike the selection, a check change is not put to OnChanging; it is reported after the fact as
// ctState.
void TListItem::SetChecked(bool value)
{
    if (value == checked_)
        return;
    checked_ = value;
    Changed(ctState);
}

// Uses the current scroll position, so a row that is scrolled out of view gets a rectangle outside
// the client area.
RECT TListItem::DisplayRect()
{
    return ListView()->RowRect(Index());
}

// Scrolls as little as possible. An item above the top row becomes the top row; one below the last
// visible row becomes the last visible row. With TopIndex 10, 5 visible rows and index 20,
// TopIndex becomes 16, which shows rows 16 to 20. The max(1, ...) lets a view too short for any
// row still count one row.
void TListItem::MakeVisible()
{
    TCustomListView* view = ListView();
    const int index = Index();
    if (index < view->topIndex_)
        view->SetTopIndex(index);
    else if (index >= view->topIndex_ + std::max(1, view->VisibleRowCount()))
        view->SetTopIndex(index - std::max(1, view->VisibleRowCount()) + 1);
}

void TListItem::Delete()
{
    owner_->Delete(Index());
}

// ===== TListItems ==========================================================

TListItems::TListItems(TCustomListView* owner) : owner_(owner) {}

TListItems::~TListItems() = default;

// The update bracket holds back a refresh for every added item, so the view refreshes once at the
// end. Clear nests its own bracket inside this one. Each Add still fires OnInsert.
void TListItems::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TListItems*>(source)) {
        BeginUpdate();
        Clear();
        for (const auto& item : other->items_)
            Add()->Assign(item.get());
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

// The only bounds-checked accessor; an index outside 0..Count-1 throws EListError naming that
// index.
TListItem* TListItems::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    return items_[static_cast<std::size_t>(index)].get();
}

// Matches by pointer identity and returns -1 for a foreign item.
int TListItems::IndexOf(const TListItem* item) const
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item)
            return static_cast<int>(i);
    }
    return -1;
}

TListItem* TListItems::Add()
{
    return Insert(Count());
}

// Count itself is a valid index and appends. The view is told after the item is in place, so
// OnInsert sees it at its index; the refresh that follows is deferred while an update is open.
TListItem* TListItems::Insert(int index)
{
    if (index < 0 || index > Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    auto item = std::make_unique<TListItem>(this);
    TListItem* result = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    owner_->ItemInserted(result);
    return result;
}

// Item throws on a bad index before any notification. ItemDeleting fires OnDeletion and drops the
// view's focus pointer while the item still exists. Erasing the unique_ptr destroys the item.
// ContentChanged runs even when the handler already removed it.
void TListItems::Delete(int index)
{
    TListItem* item = Item(index);
    owner_->ItemDeleting(item);
    // The deletion handler may have changed the list: look the item up again.
    const int at = IndexOf(item);
    if (at >= 0)
        items_.erase(items_.begin() + at);
    owner_->ContentChanged();
}

// Deletes from the end, so no remaining index shifts. The bracket turns each deletion's
// ContentChanged into a no-op and leaves a single refresh to EndUpdate.
void TListItems::Clear()
{
    BeginUpdate();
    while (!items_.empty())
        Delete(Count() - 1);
    EndUpdate();
}

void TListItems::BeginUpdate()
{
    ++updateCount_;
}

// An EndUpdate without a matching BeginUpdate is ignored; only the outermost EndUpdate refreshes
// the view.
void TListItems::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        owner_->ContentChanged();
}

// ===== TCustomListView =====================================================

TCustomListView::TCustomListView(TComponent* owner)
    : TCustomControl(owner), columns_(std::make_unique<TListColumns>(this)), items_(std::make_unique<TListItems>(this)),
      imageLink_(std::make_unique<TChangeLink>())
{
    // Makes a 250 x 150 focusable control in the window colour. The image link sends changes of
    // any assigned image list to ImageListChange.
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetBounds(0, 0, 250, 150);
    SetColor(clWindow);
    SetTabStop(true);
    imageLink_->OnChange = MakeEvent<&TCustomListView::ImageListChange>(this);
}

TCustomListView::~TCustomListView()
{
    // Unregisters from every assigned image list so that none of them calls back into a destroyed
    // view.
    for (TCustomImageList* list : {smallImages_, largeImages_, stateImages_}) {
        if (list != nullptr)
            list->UnRegisterChanges(imageLink_.get());
    }
    // The items go without telling a view that is going.
    focusedItem_ = nullptr;
    // The items are destroyed directly rather than through Delete, so ItemDeleting and OnDeletion
    // do not run during destruction; the focus pointer is dropped before they go.
    items_->items_.clear();
}

void TCustomListView::Publish(TPublisher<TCustomListView>& p)
{
    p.Property("BorderStyle", &TCustomListView::BorderStyle, &TCustomListView::SetBorderStyle).Default(bsSingle);
    p.Property("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes).Default(false);
    p.Property("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick).Default(true);
    p.Property("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns);
    p.Property("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines).Default(false);
    p.Property("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection).Default(true);
    p.Property("LargeImages", &TCustomListView::LargeImages, &TCustomListView::SetLargeImages);
    p.Property("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect).Default(false);
    p.Property("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly).Default(false);
    p.Property("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect).Default(false);
    p.Property("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders, &TCustomListView::SetShowColumnHeaders)
        .Default(true);
    p.Property("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages);
    p.Property("StateImages", &TCustomListView::StateImages, &TCustomListView::SetStateImages);
    p.Property("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle).Default(vsIcon);
    p.Property("OnChange", &TCustomListView::GetOnChange, &TCustomListView::SetOnChange);
    p.Property("OnChanging", &TCustomListView::GetOnChanging, &TCustomListView::SetOnChanging);
    p.Property("OnColumnClick", &TCustomListView::GetOnColumnClick, &TCustomListView::SetOnColumnClick);
    p.Property("OnCustomDraw", &TCustomListView::GetOnCustomDraw, &TCustomListView::SetOnCustomDraw);
    p.Property("OnCustomDrawItem", &TCustomListView::GetOnCustomDrawItem, &TCustomListView::SetOnCustomDrawItem);
    p.Property("OnCustomDrawSubItem", &TCustomListView::GetOnCustomDrawSubItem,
               &TCustomListView::SetOnCustomDrawSubItem);
    p.Property("OnDeletion", &TCustomListView::GetOnDeletion, &TCustomListView::SetOnDeletion);
    p.Property("OnInsert", &TCustomListView::GetOnInsert, &TCustomListView::SetOnInsert);
    p.Property("OnSelectItem", &TCustomListView::GetOnSelectItem, &TCustomListView::SetOnSelectItem);
}

// Chained to the parent control's map; messages not listed here are looked up there. Built once on
// first use.
const TMessageMap& TCustomListView::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomListView::WMVScroll>(WM_VSCROLL),
                                     OnMessage<&TCustomListView::WMHScroll>(WM_HSCROLL),
                                     OnMessage<&TCustomListView::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TCustomListView::WMLButtonDblClk>(WM_LBUTTONDBLCLK),
                                 });
    return map;
}

// The client edge comes only with bsSingle. Both bars are always in the style; UpdateScrollBars
// sets their ranges, and a bar with nothing to scroll hides.
void TCustomListView::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (borderStyle_ == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Style |= WS_VSCROLL | WS_HSCROLL;
}

void TCustomListView::CreateWnd()
{
    // The base creates the window first, because UpdateScrollBars does nothing until a handle
    // exists.
    TCustomControl::CreateWnd();
    UpdateScrollBars();
}

// --- Properties ---------------------------------------------------------------

void TCustomListView::SetColumns(TListColumns* value)
{
    columns_->Assign(value);
}

void TCustomListView::SetItems(TListItems* value)
{
    items_->Assign(value);
}

// Row and column geometry depend on the style, so both scroll positions go back to the start
// before the refresh.
void TCustomListView::SetViewStyle(TViewStyle value)
{
    if (value == viewStyle_)
        return;
    viewStyle_ = value;
    topIndex_ = 0;
    horzOffset_ = 0;
    ContentChanged();
}

void TCustomListView::SetImageList(TCustomImageList*& slot, TCustomImageList* value)
{
    // ContentChanged runs only when ChangeImageList reports a change; the row height depends on
    // the image heights, so the scroll range has to be recomputed.
    if (ChangeImageList(slot, value, imageLink_.get(), this))
        ContentChanged();
}

void TCustomListView::SetSmallImages(TCustomImageList* value)
{
    SetImageList(smallImages_, value);
}

void TCustomListView::SetLargeImages(TCustomImageList* value)
{
    SetImageList(largeImages_, value);
}

void TCustomListView::SetStateImages(TCustomImageList* value)
{
    SetImageList(stateImages_, value);
}

// An edited image list can change image heights and with them RowHeight, so the full refresh is
// needed rather than a repaint alone.
void TCustomListView::ImageListChange(TObject*)
{
    ContentChanged();
}

// When an assigned image list is removed, its slot is cleared through the setter so the view keeps
// no pointer to it. One list in several slots is cleared from each of them.
void TCustomListView::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == smallImages_)
        SetSmallImages(nullptr);
    if (component == largeImages_)
        SetLargeImages(nullptr);
    if (component == stateImages_)
        SetStateImages(nullptr);
}

void TCustomListView::SetBorderStyle(TFormBorderStyle value)
{
    SetControlBorderStyle(*this, borderStyle_, value);
}

// Row select only changes drawing and hit-testing, so a repaint is enough.
void TCustomListView::SetRowSelect(bool value)
{
    if (value != rowSelect_) {
        rowSelect_ = value;
        Invalidate();
    }
}

// Turning multi-select off with several items selected keeps the first selected item in list
// order; SelectOnly also focuses it and scrolls it into view.
void TCustomListView::SetMultiSelect(bool value)
{
    if (value == multiSelect_)
        return;
    multiSelect_ = value;
    if (!multiSelect_ && SelCount() > 1)
        SelectOnly(Selected());
}

void TCustomListView::SetGridLines(bool value)
{
    if (value != gridLines_) {
        gridLines_ = value;
        Invalidate();
    }
}

void TCustomListView::SetHideSelection(bool value)
{
    if (value != hideSelection_) {
        hideSelection_ = value;
        Invalidate();
    }
}

// Headers change HeaderHeight and with it the visible row count, so the scroll state is refreshed
// and not just repainted.
void TCustomListView::SetShowColumnHeaders(bool value)
{
    if (value != showColumnHeaders_) {
        showColumnHeaders_ = value;
        ContentChanged();
    }
}

void TCustomListView::SetCheckboxes(bool value)
{
    if (value != checkboxes_) {
        checkboxes_ = value;
        Invalidate();
    }
}

// --- Items telling the view -------------------------------------------------

void TCustomListView::ItemChanged(TListItem* item, TItemChange change)
{
    // OnChange is not fired while the view is being destroyed. The repaint is skipped during an
    // update, because EndUpdate's ContentChanged repaints.
    if (OnChange.Assigned() && !HasState(csDestroying))
        OnChange(this, item, change);
    if (items_->updateCount_ == 0)
        Invalidate();
}

void TCustomListView::ItemSelected(TListItem* item, bool selected)
{
    // In single-select mode every other selected item is deselected first, each one through its
    // own OnChanging and OnSelectItem, before this item is asked about.
    if (selected && !multiSelect_) {
        for (const auto& other : items_->items_) {
            if (other.get() != item && other->selected_)
                ItemSelected(other.get(), false);
        }
    }
    if (OnChanging.Assigned()) {
        bool allow = true;
        OnChanging(this, item, ctState, allow);
        // A veto from OnChanging leaves this item's flag as it was and fires neither OnSelectItem
        // nor OnChange for it.
        if (!allow)
            return;
    }
    item->selected_ = selected;
    if (OnSelectItem.Assigned())
        OnSelectItem(this, item, selected);
    // Reported as a state change, so OnChange follows OnSelectItem.
    item->Changed(ctState);
}

void TCustomListView::ItemInserted(TListItem* item)
{
    if (OnInsert.Assigned())
        OnInsert(this, item);
    ContentChanged();
}

void TCustomListView::ItemDeleting(TListItem* item)
{
    if (OnDeletion.Assigned() && !HasState(csDestroying))
        OnDeletion(this, item);
    // Keeps focusedItem_ from pointing at an item that is about to be destroyed.
    if (focusedItem_ == item)
        focusedItem_ = nullptr;
}

// Deferred: Paint clears the flag and re-clamps the horizontal offset and the bars.
void TCustomListView::ColumnsChanged()
{
    columnsChanged_ = true;
    Invalidate();
}

// Does nothing while an update is open or the view is being destroyed. SetTopIndex re-clamps the
// top row after a change in the count: with 10 items, 5 visible rows and TopIndex 5, deleting 3
// items gives a maximum of 2 and TopIndex 2. The explicit UpdateScrollBars covers the case where
// TopIndex did not move.
void TCustomListView::ContentChanged()
{
    if (items_->updateCount_ > 0 || HasState(csDestroying))
        return;
    SetTopIndex(topIndex_);
    UpdateScrollBars();
    Invalidate();
}

// --- Selection -------------------------------------------------------------------

TListItem* TCustomListView::Selected() const
{
    // Returns the first selected item in list order, or null.
    for (const auto& item : items_->items_) {
        if (item->selected_)
            return item.get();
    }
    return nullptr;
}

// With multi-select, every other item is deselected after this one is selected, so one item
// remains selected. In single-select mode ItemSelected has already done this. Null clears the
// selection.
void TCustomListView::SetSelected(TListItem* item)
{
    if (item == nullptr)
        ClearSelection();
    else
        item->SetSelected(true);
    if (multiSelect_ && item != nullptr) {
        for (const auto& other : items_->items_) {
            if (other.get() != item && other->selected_)
                other->SetSelected(false);
        }
    }
}

void TCustomListView::SetItemFocused(TListItem* item)
{
    // Only the drawing depends on the focused item, so a change simply repaints.
    if (item == focusedItem_)
        return;
    focusedItem_ = item;
    Invalidate();
}

int TCustomListView::ItemIndex() const
{
    if (TListItem* item = Selected())
        return item->Index();
    return -1;
}

void TCustomListView::SetItemIndex(int value)
{
    // Any index outside the items, -1 included, clears the selection; a valid one also focuses the
    // item and scrolls it into view.
    if (value < 0 || value >= items_->Count())
        ClearSelection();
    else
        SelectOnly(items_->Item(value));
}

int TCustomListView::SelCount() const
{
    return static_cast<int>(
        std::count_if(items_->items_.begin(), items_->items_.end(), [](const auto& item) { return item->selected_; }));
}

void TCustomListView::ClearSelection()
{
    // Goes through each item's setter, so only items that were selected fire OnChanging and
    // OnSelectItem.
    for (const auto& item : items_->items_)
        item->SetSelected(false);
}

void TCustomListView::SelectAll()
{
    // In single-select mode this does nothing, so a selected item cannot end up next to others.
    if (!multiSelect_)
        return;
    for (const auto& item : items_->items_)
        item->SetSelected(true);
}

void TCustomListView::SelectOnly(TListItem* item)
{
    if (item == nullptr) {
        ClearSelection();
        return;
    }
    // The other items are deselected before this one is selected, so OnSelectItem reports the
    // deselections first.
    for (const auto& other : items_->items_) {
        if (other.get() != item)
            other->SetSelected(false);
    }
    item->SetSelected(true);
    SetItemFocused(item);
    item->MakeVisible();
}

// --- Geometry --------------------------------------------------------------------

int TCustomListView::RowHeight()
{
    // The text height of "Wg" plus 2, raised to one pixel more than the small or state images. A
    // 16-pixel font gives 18, and 20-pixel small images make it 21. Large images are not counted.
    int h = TextExtentInFont(Font(), "Wg").cy + 2;
    if (smallImages_ != nullptr)
        h = std::max(h, smallImages_->Height() + 1);
    if (stateImages_ != nullptr)
        h = std::max(h, stateImages_->Height() + 1);
    return h;
}

int TCustomListView::HeaderHeight()
{
    // Zero outside vsReport or with the headers hidden, so every row calculation then starts at
    // the top of the client area. A 16-pixel font gives 22.
    if (viewStyle_ != vsReport || !showColumnHeaders_)
        return 0;
    return TextExtentInFont(Font(), "Wg").cy + kHeaderPadding;
}

int TCustomListView::ContentWidth() const
{
    int w = 0;
    for (int i = 0; i < columns_->Count(); ++i)
        w += columns_->Items(i)->Width();
    return w;
}

// The column's left edge in client coordinates, after the horizontal scroll. An index at or past
// the count gives the right edge of the last column. Widths 50 and 80 with an offset of 20 give
// -20, 30 and 110 for indexes 0, 1 and 2.
int TCustomListView::ColumnLeft(int index) const
{
    int x = -horzOffset_;
    for (int i = 0; i < index && i < columns_->Count(); ++i)
        x += columns_->Items(i)->Width();
    return x;
}

// Counts whole rows only. A client bottom of 200, a header of 22 and rows of 18 give 178 / 18 = 9;
// the partly shown tenth row is not counted.
int TCustomListView::VisibleRowCount()
{
    const RECT c = ClientRect();
    const int rows = (c.bottom - HeaderHeight()) / std::max(1, RowHeight());
    return std::max(0, rows);
}

int TCustomListView::MaxTopIndex()
{
    // The last valid top row: 20 items with 9 visible rows give 11. In a view too short for any
    // row the last item can still reach the top.
    return std::max(0, items_->Count() - std::max(1, VisibleRowCount()));
}

RECT TCustomListView::RowRect(int index)
{
    const RECT c = ClientRect();
    const int h = RowHeight();
    // Rows above TopIndex get a top above the header, and rows further down go below the client
    // area; callers clip or stop on these.
    const int top = HeaderHeight() + (index - topIndex_) * h;
    // In report style the row is at least as wide as all the columns, so a row highlight reaches a
    // column that is scrolled partly out of view.
    const int right = viewStyle_ == vsReport ? std::max<int>(c.right, ColumnLeft(columns_->Count())) : c.right;
    return {-horzOffset_, top, right, top + h};
}

TListItem* TCustomListView::GetItemAt(int x, int y)
{
    const int header = HeaderHeight();
    // Points in the header or left of the client area hit nothing.
    if (y < header || x < 0)
        return nullptr;
    // With a header of 22, rows of 18 and TopIndex 5, y = 60 gives 5 + 38 / 18 = 7. A point below
    // the last item falls outside the count and gives null.
    const int index = topIndex_ + (y - header) / std::max(1, RowHeight());
    if (index < 0 || index >= items_->Count())
        return nullptr;
    TListItem* item = items_->Item(index);
    // Outside the row select mode only the first column's cell is the item.
    if (viewStyle_ == vsReport && !rowSelect_ && columns_->Count() > 0 && x >= ColumnLeft(1))
        return nullptr;
    return item;
}

TListItem* TCustomListView::TopItem() const
{
    return topIndex_ < items_->Count() ? items_->Item(topIndex_) : nullptr;
}

// --- Scrolling -------------------------------------------------------------------

void TCustomListView::SetTopIndex(int value)
{
    // Clamped to 0..MaxTopIndex, so callers may pass any value, such as the item count, to reach
    // an end.
    value = std::clamp(value, 0, MaxTopIndex());
    if (value == topIndex_)
        return;
    topIndex_ = value;
    UpdateScrollBars();
    Invalidate();
}

void TCustomListView::SetHorzOffset(int value)
{
    // The offset can show at most the part of the columns beyond the client width: 300 pixels of
    // columns in a 250-pixel client allow 0 to 50.
    const int maxOffset = std::max(0, ContentWidth() - static_cast<int>(ClientRect().right));
    value = std::clamp(value, 0, maxOffset);
    if (value == horzOffset_)
        return;
    horzOffset_ = value;
    UpdateScrollBars();
    Invalidate();
}

void TCustomListView::Scroll(int dx, int dy)
{
    if (dx != 0)
        SetHorzOffset(horzOffset_ + dx);
    if (dy != 0) {
        // Report rows move whole; a part of a row does not move them.
        const int h = std::max(1, RowHeight());
        SetTopIndex(topIndex_ + dy / h);
    }
}

void TCustomListView::UpdateScrollBars()
{
    // The guard stops re-entry, since SetScrollInfo can show or hide a bar and so resize the
    // client, which leads back here through BoundsChanged.
    if (!HandleAllocated() || updatingScrollBars_)
        return;
    // Clearing the flag here means that a pending column change handled by this call is not
    // handled again in Paint.
    columnsChanged_ = false;
    updatingScrollBars_ = true;
    // Showing one bar narrows the client area the other one measures: two
    // passes settle both.
    for (int pass = 0; pass < 2; ++pass) {
        SCROLLINFO vert{};
        vert.cbSize = sizeof(vert);
        vert.fMask = SIF_ALL;
        vert.nMin = 0;
        // The vertical bar counts items: the range covers every item and the page is the visible
        // row count, so the bar hides when every row fits, with 5 items and 9 visible rows for
        // example.
        vert.nMax = std::max(0, items_->Count() - 1);
        vert.nPage = static_cast<UINT>(std::max(1, VisibleRowCount()));
        vert.nPos = topIndex_;
        SetScrollInfo(Handle(), SB_VERT, &vert, TRUE);
        SCROLLINFO horz{};
        horz.cbSize = sizeof(horz);
        horz.fMask = SIF_ALL;
        horz.nMin = 0;
        // The horizontal bar counts pixels of column width, and only in report style; elsewhere
        // the range is 0, so the bar stays hidden.
        horz.nMax = viewStyle_ == vsReport ? std::max(0, ContentWidth() - 1) : 0;
        horz.nPage = static_cast<UINT>(std::max(1, static_cast<int>(ClientRect().right)));
        horz.nPos = horzOffset_;
        SetScrollInfo(Handle(), SB_HORZ, &horz, TRUE);
    }
    updatingScrollBars_ = false;
}

void TCustomListView::BoundsChanged(bool sizeChanged)
{
    TCustomControl::BoundsChanged(sizeChanged);
    // A new size changes the visible rows and the client width, so both positions are re-clamped
    // and the bars updated.
    if (sizeChanged) {
        SetTopIndex(topIndex_);
        SetHorzOffset(horzOffset_);
        UpdateScrollBars();
    }
}

void TCustomListView::WMVScroll(TMessage& message)
{
    // Page moves are a whole visible page of rows, and at least one.
    const int page = std::max(1, VisibleRowCount());
    switch (LOWORD(message.WParam)) {
    case SB_LINEUP: SetTopIndex(topIndex_ - 1); break;
    case SB_LINEDOWN: SetTopIndex(topIndex_ + 1); break;
    case SB_PAGEUP: SetTopIndex(topIndex_ - page); break;
    case SB_PAGEDOWN: SetTopIndex(topIndex_ + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetTopIndex(ScrollThumbPosition(this, SB_VERT, message)); break;
    case SB_TOP: SetTopIndex(0); break;
    // The item count is past any valid top row; SetTopIndex clamps it to MaxTopIndex.
    case SB_BOTTOM: SetTopIndex(items_->Count()); break;
    default: break;
    }
    message.Result = 0;
}

void TCustomListView::WMHScroll(TMessage& message)
{
    // Line steps are 8 pixels; a page is the client width, but never less than a line.
    const int line = 8;
    const int page = std::max(line, static_cast<int>(ClientRect().right));
    switch (LOWORD(message.WParam)) {
    case SB_LINELEFT: SetHorzOffset(horzOffset_ - line); break;
    case SB_LINERIGHT: SetHorzOffset(horzOffset_ + line); break;
    case SB_PAGELEFT: SetHorzOffset(horzOffset_ - page); break;
    case SB_PAGERIGHT: SetHorzOffset(horzOffset_ + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetHorzOffset(ScrollThumbPosition(this, SB_HORZ, message)); break;
    case SB_LEFT: SetHorzOffset(0); break;
    case SB_RIGHT: SetHorzOffset(ContentWidth()); break;
    default: break;
    }
    message.Result = 0;
}

// --- Input -------------------------------------------------------------------------

void TCustomListView::WMGetDlgCode(TMessage& message)
{
    // The arrow keys reach KeyDown instead of moving the dialog focus; other navigation keys keep
    // their dialog meaning.
    message.Result = DLGC_WANTARROWS;
}

// Takes the focus before the press is handled. The press of a double click is skipped here,
// because WMLButtonDblClk handles that press itself.
void TCustomListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (CanFocus() && !Focused())
        SetFocus();
    if (button == mbLeft && !shift.Contains(ssDouble))
        PressAt(shift, x, y);
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListView::PressAt(TShiftState shift, int x, int y)
{
    const int header = HeaderHeight();
    // Only report style with headers has a header height above zero, so column clicks exist only
    // there. A press right of the last column matches no column.
    if (y < header) {
        // A click on a column's header.
        for (int i = 0; i < columns_->Count(); ++i) {
            if (x >= ColumnLeft(i) && x < ColumnLeft(i + 1)) {
                if (columnClick_ && OnColumnClick.Assigned())
                    OnColumnClick(this, columns_->Items(i));
                break;
            }
        }
    } else if (TListItem* item = GetItemAt(x, y)) {
        // Ctrl with multi-select toggles the item and moves the focus without scrolling; a plain
        // click selects only that item, focuses it and scrolls it into view.
        if (multiSelect_ && shift.Contains(ssCtrl)) {
            item->SetSelected(!item->Selected());
            SetItemFocused(item);
        } else {
            SelectOnly(item);
        }
    } else if (!multiSelect_ || !shift.Contains(ssCtrl)) {
        ClearSelection();
    }
}

void TCustomListView::WMLButtonDblClk(TMessage& message)
{
    // The second press acts on the view as it is, then the double click
    // runs on what it selected.
    if (CanFocus() && !Focused())
        SetFocus();
    // The press is handled before the inherited handling, so the double click sees the item it
    // selected.
    PressAt(KeysToShiftState(message.WParam), message.XPos(), message.YPos());
    Inherited<TCustomListView>(message);
}

void TCustomListView::KeyDown(WORD& key, TShiftState shift)
{
    // The inherited handling runs first and may change the key before the navigation below reads
    // it.
    TCustomControl::KeyDown(key, shift);
    const int count = items_->Count();
    if (count == 0)
        return;
    // Moves from the focused item, or else from the selected item. With neither, current is -1, so
    // Down and Up both go to item 0.
    const int current = focusedItem_ != nullptr ? focusedItem_->Index() : ItemIndex();
    // Stays below zero for keys that do not navigate, so they pass on unchanged.
    int next = -2;
    switch (key) {
    case VK_UP: next = std::max(0, current - 1); break;
    case VK_DOWN: next = std::min(count - 1, current + 1); break;
    // A page is the visible rows less one, and at least one: with 9 visible rows, Page Down from
    // item 3 goes to item 11, clamped to the last item.
    case VK_PRIOR: next = std::max(0, current - std::max(1, VisibleRowCount() - 1)); break;
    case VK_NEXT: next = std::min(count - 1, current + std::max(1, VisibleRowCount() - 1)); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: break;
    }
    if (next >= 0) {
        SelectOnly(items_->Item(next));
        // A zeroed key marks the keystroke as handled for whatever reads it afterwards.
        key = 0;
    }
}

bool TCustomListView::DoMouseWheelDown(TShiftState shift, POINT mousePos)
{
    // The notch scrolls the rows only when the inherited handling did not take it; either way the
    // wheel counts as handled.
    if (!TCustomControl::DoMouseWheelDown(shift, mousePos))
        SetTopIndex(topIndex_ + kWheelRows);
    return true;
}

bool TCustomListView::DoMouseWheelUp(TShiftState shift, POINT mousePos)
{
    if (!TCustomControl::DoMouseWheelUp(shift, mousePos))
        SetTopIndex(topIndex_ - kWheelRows);
    return true;
}

void TCustomListView::DoEnter()
{
    TCustomControl::DoEnter();
    // The selection colours, the hidden selection and the focus rectangle depend on Focused(), so
    // entering or leaving the control repaints.
    Invalidate();
}

void TCustomListView::DoExit()
{
    TCustomControl::DoExit();
    Invalidate();
}

// --- Painting --------------------------------------------------------------------------

void TCustomListView::DrawHeader(const RECT& rect)
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(rect);
    // The handle after the font: a font changed on a canvas is selected
    // only when its handle is asked for again.
    canvas->Font()->Assign(Font());
    HDC dc = canvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(clBtnText));
    const int count = columns_->Count();
    // Runs once more than the column count, for an empty button from the last column to the right
    // edge.
    for (int i = 0; i <= count; ++i) {
        // After the last column an empty header button fills the width.
        RECT r{ColumnLeft(i), rect.top, i < count ? ColumnLeft(i + 1) : rect.right, rect.bottom};
        // Zero-width columns and a filler with no room left are skipped.
        if (r.right <= r.left)
            continue;
        // The frame is drawn on a copy, so r stays the full cell for the caption.
        RECT frame = r;
        Frame3D(canvas, frame, clBtnHighlight, clBtnShadow, 1);
        if (i == count)
            break;
        const TListColumn* column = columns_->Items(i);
        RECT text{r.left + kHeaderTextInset, r.top, r.right - kHeaderTextInset, r.bottom};
        UINT align = column->Alignment() == taCenter         ? DT_CENTER
                     : column->Alignment() == taRightJustify ? DT_RIGHT
                                                             : DT_LEFT;
        DrawTextA(dc, column->Caption().c_str(), static_cast<int>(column->Caption().size()), &text,
                  align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

void TCustomListView::DrawItem(TListItem* item, const RECT& rowRect, TCustomDrawState state, TColor textColor,
                               TColor backColor)
{
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    const bool selected = state.Contains(cdsSelected);
    // An unfocused view shows its selection in button colours, and shows none when HideSelection
    // is set.
    const bool showSelection = selected && (Focused() || !hideSelection_);
    const TColor selectionColor = Focused() ? clHighlight : clBtnFace;
    const TColor selectionText = Focused() ? clHighlightText : clBtnText;
    // Outside report style, or with no columns, one cell spans the whole row.
    const int columnCount = viewStyle_ == vsReport ? std::max(1, columns_->Count()) : 1;

    // Paint has already filled the client in the view's colour, so the row is filled only when a
    // handler chose another one.
    if (backColor != Color()) {
        canvas->Brush()->SetColor(backColor);
        canvas->FillRect(rowRect);
    }
    if (showSelection && rowSelect_) {
        canvas->Brush()->SetColor(selectionColor);
        canvas->FillRect(rowRect);
    }
    SetBkMode(dc, TRANSPARENT);
    for (int col = 0; col < columnCount; ++col) {
        RECT cell = rowRect;
        if (viewStyle_ == vsReport && columns_->Count() > 0) {
            cell.left = ColumnLeft(col);
            cell.right = ColumnLeft(col + 1);
        }
        // Sub-item cells (col > 0) can be taken over by the handler; a false defaultDraw leaves
        // that cell wholly undrawn.
        if (col > 0 && OnCustomDrawSubItem.Assigned()) {
            bool defaultDraw = true;
            OnCustomDrawSubItem(this, item, col, state, defaultDraw);
            if (!defaultDraw)
                continue;
        }
        RECT text = cell;
        text.left += kCellInset;
        if (col == 0) {
            if (checkboxes_) {
                // The box is 13 pixels, or the row height less 2 when that is smaller, and centred
                // vertically: an 18-pixel row gives 13 with a top margin of 2. The check mark's
                // points assume a 13-pixel box.
                const int size = std::min(13, static_cast<int>(cell.bottom - cell.top) - 2);
                RECT box{text.left, cell.top + (cell.bottom - cell.top - size) / 2, text.left + size, 0};
                box.bottom = box.top + size;
                canvas->Brush()->SetColor(clWindow);
                canvas->Pen()->SetColor(clBtnShadow);
                canvas->Rectangle(box);
                if (item->Checked()) {
                    canvas->Pen()->SetColor(clWindowText);
                    canvas->Polyline({POINT{box.left + 3, box.top + 6}, POINT{box.left + 5, box.top + 8},
                                      POINT{box.left + 10, box.top + 3}});
                }
                text.left += size + 3;
            }
            // A state image is drawn only for an index inside the list; the caption moves right by
            // the image width.
            if (stateImages_ != nullptr && item->StateIndex() >= 0 && item->StateIndex() < stateImages_->Count()) {
                stateImages_->Draw(canvas, text.left, cell.top + (cell.bottom - cell.top - stateImages_->Height()) / 2,
                                   item->StateIndex());
                text.left += stateImages_->Width();
            }
            if (smallImages_ != nullptr) {
                if (item->ImageIndex() >= 0 && item->ImageIndex() < smallImages_->Count())
                    smallImages_->Draw(canvas, text.left,
                                       cell.top + (cell.bottom - cell.top - smallImages_->Height()) / 2,
                                       item->ImageIndex(), Enabled());
                // The caption moves right even when the item's image index is invalid, so captions
                // line up under one another.
                text.left += smallImages_->Width() + kCellInset;
            }
        }
        // Cells with no matching sub-item are left blank.
        if (col > 0 && col - 1 >= item->SubItems()->Count())
            continue;
        const AnsiString value = col == 0 ? item->Caption() : item->SubItems()->Strings(col - 1);
        canvas->Font()->Assign(Font());
        TColor color = textColor;
        // With row select every cell takes the selection text colour; otherwise only the caption
        // cell does.
        if (showSelection && (rowSelect_ || col == 0)) {
            color = selectionText;
            if (!rowSelect_) {
                // Only the caption's text is highlighted.
                const SIZE extent = TextExtentInFont(Font(), value);
                // The highlight covers the caption's text extent plus the inset, and no more than
                // its cell.
                RECT mark{text.left - 1, cell.top, std::min<int>(text.left + extent.cx + kCellInset, cell.right),
                          cell.bottom};
                canvas->Brush()->SetColor(selectionColor);
                canvas->FillRect(mark);
            }
        }
        // Disabled grey overrides both the handler's colour and the selection colour.
        if (!Enabled())
            color = clGrayText;
        // Asked for again, the handle has the view's font selected.
        dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(color));
        text.right -= kCellInset;
        UINT align = DT_LEFT;
        // Cell text follows its column's alignment; a cell past the columns aligns left.
        if (viewStyle_ == vsReport && col < columns_->Count()) {
            const TAlignment a = columns_->Items(col)->Alignment();
            align = a == taCenter ? DT_CENTER : a == taRightJustify ? DT_RIGHT : DT_LEFT;
        }
        DrawTextA(dc, value.c_str(), static_cast<int>(value.size()), &text,
                  align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (state.Contains(cdsFocused)) {
        RECT focus = rowRect;
        // Without row select in report style the focus rectangle covers only the first column.
        if (!rowSelect_ && viewStyle_ == vsReport && columns_->Count() > 0)
            focus.right = ColumnLeft(1);
        canvas->Brush()->SetColor(Color());
        canvas->DrawFocusRect(focus);
    }
}

void TCustomListView::Paint()
{
    // A column change that UpdateScrollBars has not already handled is applied here, before
    // anything is drawn at the new widths.
    if (columnsChanged_) {
        columnsChanged_ = false;
        SetHorzOffset(horzOffset_);
        UpdateScrollBars();
    }
    TCanvas* canvas = Canvas();
    const RECT client = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);

    const int header = HeaderHeight();
    // The header is drawn before OnCustomDraw, and it stays when the handler takes over the rows.
    if (header > 0)
        DrawHeader({client.left, 0, client.right, header});

    bool defaultDraw = true;
    if (OnCustomDraw.Assigned()) {
        canvas->Font()->Assign(Font());
        OnCustomDraw(this, client, defaultDraw);
    }
    // A false defaultDraw from OnCustomDraw leaves out the rows and the grid lines.
    if (!defaultDraw)
        return;

    // The rows below the header only.
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    // Rows drawn partly under the header cannot overwrite it; the DC state is restored at the end.
    IntersectClipRect(dc, client.left, header, client.right, client.bottom);
    for (int i = topIndex_; i < items_->Count(); ++i) {
        const RECT row = RowRect(i);
        // Rows are drawn from TopIndex down until one starts below the client area.
        if (row.top >= client.bottom)
            break;
        TListItem* item = items_->Item(i);
        TCustomDrawState state;
        if (item->Selected())
            state << cdsSelected;
        // The focus state is given only while the control has the focus, so the focus rectangle
        // disappears on leaving.
        if (item == focusedItem_ && Focused())
            state << cdsFocused;
        if (!Enabled())
            state << cdsDisabled;
        if (item->Checked())
            state << cdsChecked;
        // The font and brush are reset for each row, so OnCustomDrawItem starts from the view's
        // defaults and its changes last for one row only.
        canvas->Font()->Assign(Font());
        canvas->Brush()->SetColor(Color());
        bool drawItem = true;
        if (OnCustomDrawItem.Assigned())
            OnCustomDrawItem(this, item, state, drawItem);
        if (!drawItem)
            continue;
        // What the handler left on the canvas colours the unselected row.
        const TColor textColor = canvas->Font()->Color();
        const TColor backColor = canvas->Brush()->Color();
        DrawItem(item, row, state, textColor, backColor);
        if (gridLines_ && viewStyle_ == vsReport) {
            canvas->Pen()->SetColor(clBtnFace);
            canvas->MoveTo(row.left, row.bottom - 1);
            // The horizontal grid line lies on each row's last pixel row, so it is drawn inside
            // that row.
            canvas->LineTo(row.right, row.bottom - 1);
        }
    }
    if (gridLines_ && viewStyle_ == vsReport) {
        canvas->Pen()->SetColor(clBtnFace);
        // Vertical lines sit one pixel left of each column's right edge, from the header down to
        // the bottom of the client area.
        for (int c = 1; c <= columns_->Count(); ++c) {
            canvas->MoveTo(ColumnLeft(c) - 1, header);
            canvas->LineTo(ColumnLeft(c) - 1, client.bottom);
        }
    }
    RestoreDC(dc, saved);
}
