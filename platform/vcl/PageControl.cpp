// TPageControl and TTabSheet: pages joining and leaving, activation, tab
// captions and visibility.
#include "platform/vcl/PageControl.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Form.h"

#include <algorithm>

// ===== TTabSheet ===========================================================

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    // Sheets take child controls and clicks, and being opaque a sheet paints its whole area
    // itself.
    controlStyle_ = {csAcceptsControls, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    // Hidden until its page control shows it.
    SetVisibleFlag(false);
    // Every sheet fills its parent's client area, so all sheets lie over the same body; only the
    // visibility that SetActivePage sets decides which one shows.
    SetAlign(alClient);
}

TTabSheet::~TTabSheet() = default;

void TTabSheet::Publish(TPublisher<TTabSheet>& p)
{
    p.Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(0);
    p.Property("Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted).Default(false);
    // PageIndex is not stored. On loading, each sheet is appended to pages_ in the order it joins,
    // and that order gives it its place.
    p.Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored([](TTabSheet*) { return false; });
    p.Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
    p.Property("OnShow", &TTabSheet::GetOnShow, &TTabSheet::SetOnShow);
    p.Property("OnHide", &TTabSheet::GetOnHide, &TTabSheet::SetOnHide);
}

void TTabSheet::SetPageControl(TPageControl* value)
{
    // Joining and leaving are not done here. They happen in CMControlListChange, when the page
    // control hears that its child list changed.
    SetParent(value);
}

int TTabSheet::PageIndex() const
{
    if (pageControl_ == nullptr)
        return -1;
    const auto& pages = pageControl_->pages_;
    // The sheet's position in pages_ is its page index. Because the tab list is built from pages_
    // in order, it is also the index of its tab entry.
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value)
{
    // Without a page control the value is dropped. MovePage ignores a value outside
    // 0..PageCount()-1.
    if (pageControl_ != nullptr)
        pageControl_->MovePage(this, value);
}

int TTabSheet::TabIndex() const
{
    if (pageControl_ == nullptr || !tabVisible_)
        return -1;
    // Counts only the tabs shown before this sheet. With pages A (shown), B (hidden) and C
    // (shown), C has PageIndex 2 but TabIndex 1.
    int index = 0;
    for (TTabSheet* page : pageControl_->pages_) {
        if (page == this)
            return index;
        if (page->tabVisible_)
            ++index;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool value)
{
    // An unchanged value returns here, so the page control is neither asked to move the active
    // page nor repainted.
    if (value == tabVisible_)
        return;
    tabVisible_ = value;
    if (pageControl_ != nullptr)
        pageControl_->PageTabVisibleChanged(this);
}

void TTabSheet::SetImageIndex(int value)
{
    if (value == imageIndex_)
        return;
    imageIndex_ = value;
    // Tabs read image indexes through GetImageIndex, so a repaint is all they need.
    if (pageControl_ != nullptr)
        pageControl_->Invalidate();
}

void TTabSheet::TextChanged()
{
    TWinControl::TextChanged();
    if (pageControl_ != nullptr)
        pageControl_->PageCaptionChanged(this);
}

void TTabSheet::DoShow()
{
    if (OnShow.Assigned())
        OnShow(this);
}

void TTabSheet::DoHide()
{
    if (OnHide.Assigned())
        OnHide(this);
}

// ===== TPageControl ========================================================

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner)
{
    // Other controls go on the sheets, not on the page control itself.
    controlStyle_.Exclude(csAcceptsControls);
}

TPageControl::~TPageControl()
{
    // The sheets may outlive the list (their owner frees them); they must
    // not call back into a control that is going.
    for (TTabSheet* page : pages_)
        page->pageControl_ = nullptr;
    // With the list empty, RemovePage returns at once for any sheet that leaves after this point.
    pages_.clear();
    activePage_ = nullptr;
}

void TPageControl::Publish(TPublisher<TPageControl>& p)
{
    p.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
}

const TMessageMap& TPageControl::MessageMap()
{
    static const TMessageMap map(&TCustomTabControl::MessageMap(),
                                 {
                                     OnMessage<&TPageControl::CMControlListChange>(CM_CONTROLLISTCHANGE),
                                 });
    return map;
}

TTabSheet* TPageControl::Pages(int index) const
{
    // Bounds are checked and raised here, unlike the other index lookups in this class, which
    // return -1 or nullptr or do nothing.
    if (index < 0 || index >= PageCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return pages_[static_cast<std::size_t>(index)];
}

int TPageControl::ActivePageIndex() const
{
    return activePage_ != nullptr ? activePage_->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int value)
{
    // An index outside the pages, -1 included, changes nothing; SetActivePage(nullptr) is the way
    // to show no page.
    if (value >= 0 && value < PageCount())
        SetActivePage(pages_[static_cast<std::size_t>(value)]);
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    // A sheet of another page control, or of none, is refused without an error.
    if (page != nullptr && page->pageControl_ != this)
        return;
    // Setting the active page again fires no OnHide or OnShow.
    if (page == activePage_)
        return;
    TTabSheet* old = activePage_;

    // The focus may not stay on a control that is about to be hidden: it goes
    // to the new page's first control that takes it, or to the tabs.
    TCustomForm* form = GetParentForm();
    TWinControl* focused = form != nullptr ? form->FocusedControl() : nullptr;
    // Whether the focus must move is decided before any visibility changes.
    const bool focusInOld = old != nullptr && focused != nullptr && old->ContainsControl(focused);

    // activePage_ changes first, so a call back into SetActivePage from here on returns at the
    // page == activePage_ check.
    activePage_ = page;
    SetTabIndexValue(page != nullptr ? page->PageIndex() : -1);
    if (page != nullptr) {
        page->BringToFront();
        // The new sheet is shown before the focus moves, so that its controls can be given the
        // focus.
        page->SetVisible(true);
    }
    // When there is no new page, or it has no control that takes the focus, the focus goes to the
    // page control itself if it can take it.
    if (focusInOld && !TabKeys::FocusFirstControl(page) && CanFocus())
        SetFocus();
    // The old sheet is hidden only after the focus has left it and the new sheet covers the body.
    if (old != nullptr)
        old->SetVisible(false);
    Invalidate();
    // Events come last, once both sheets are in their final state: OnHide of the old sheet, then
    // OnShow of the new.
    if (old != nullptr)
        old->DoHide();
    if (page != nullptr)
        page->DoShow();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    const int count = PageCount();
    if (count == 0)
        return nullptr;
    int start = current != nullptr ? current->PageIndex() : -1;
    // Without a usable start, the search begins just outside the list. Going forward, start =
    // count - 1 makes the first step land on page 0; going backward, start = 0 lands on the last
    // page.
    if (start < 0 || start >= count)
        start = goForward ? count - 1 : 0;
    int i = start;
    for (int step = 0; step < count; ++step) {
        // The search wraps both ways. With count 3 and current index 1 going forward, it tries 2,
        // then 0, then 1, so the current page itself is the last candidate and may be returned.
        i = goForward ? (i + 1) % count : (i == 0 ? count - 1 : i - 1);
        TTabSheet* page = pages_[static_cast<std::size_t>(i)];
        if (!checkTabVisible || page->tabVisible_)
            return page;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    TTabSheet* page = FindNextPage(activePage_, goForward, checkTabVisible);
    // The page index serves as the tab index, since tab i is always page i.
    if (page != nullptr && page != activePage_)
        ChangeTabTo(page->PageIndex());
}

void TPageControl::ShowControl(TControl* control)
{
    // Only a sheet of this page control becomes active; every control still goes on to the base
    // for the rest of showing it.
    if (auto* page = dynamic_cast<TTabSheet*>(control); page != nullptr && page->pageControl_ == this)
        SetActivePage(page);
    TCustomTabControl::ShowControl(control);
}

void TPageControl::TabIndexChanged()
{
    const int index = TabIndex();
    // A tab index out of range, such as -1, leaves no page active.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr);
}

bool TPageControl::TabShown(int index) const
{
    // A hidden tab stays in the list and keeps its index; it is just not shown.
    return index >= 0 && index < PageCount() && pages_[static_cast<std::size_t>(index)]->tabVisible_;
}

int TPageControl::GetImageIndex(int tabIndex)
{
    return tabIndex >= 0 && tabIndex < PageCount() ? pages_[static_cast<std::size_t>(tabIndex)]->imageIndex_ : -1;
}

void TPageControl::TabsChanged()
{
    // After the tabs change, the selected tab is set again from the active page's place, which
    // MovePage or RemovePage may have shifted.
    SetTabIndexValue(ActivePageIndex());
    InvalidateTabs();
}

void TPageControl::UpdateTabs()
{
    TStringList& tabs = TabList();
    tabs.BeginUpdate();
    tabs.Clear();
    // Every page adds an entry, hidden tabs included, so entry i stays the tab of page i.
    for (TTabSheet* page : pages_)
        tabs.Add(page->Caption());
    tabs.EndUpdate();
}

// ===== Pages joining and leaving ===========================================

void TPageControl::CMControlListChange(TMessage& message)
{
    // LParam carries the control that joined or left; controls that are not sheets only go on to
    // the base.
    auto* page = dynamic_cast<TTabSheet*>(reinterpret_cast<TControl*>(message.LParam));
    if (page != nullptr) {
        // A nonzero WParam means the control was inserted; zero means it was removed.
        if (message.WParam != 0)
            InsertPage(page);
        else
            RemovePage(page);
    }
    Inherited<TPageControl>(message);
}

void TPageControl::InsertPage(TTabSheet* page)
{
    // A sheet already listed is not added twice.
    if (std::find(pages_.begin(), pages_.end(), page) != pages_.end())
        return;
    page->pageControl_ = this;
    pages_.push_back(page);
    // The tab list is rebuilt before activating, so the new sheet's tab exists when SetActivePage
    // sets the tab index to its place.
    UpdateTabs();
    // The first sheet to join becomes active. Any later sheet is hidden, whatever visibility it
    // came with, so only the active sheet shows.
    if (activePage_ == nullptr)
        SetActivePage(page);
    else
        page->SetVisible(false);
}

void TPageControl::RemovePage(TTabSheet* page)
{
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    TTabSheet* next = nullptr;
    if (page == activePage_) {
        // The successor is found while the page is still listed, because FindNextPage needs its
        // PageIndex. If this page is the only one with a shown tab, the search comes back to it
        // and no page is chosen.
        next = FindNextPage(page, true, true);
        if (next == page)
            next = nullptr;
    }
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (page == activePage_) {
        // Clearing activePage_ first means SetActivePage sees no old page, so the removed sheet is
        // neither hidden nor sent OnHide by it.
        activePage_ = nullptr;
        // While the control is being destroyed, no page is activated and the tabs are not rebuilt.
        if (!HasState(csDestroying))
            SetActivePage(next);
    }
    if (!HasState(csDestroying))
        UpdateTabs();
}

void TPageControl::MovePage(TTabSheet* page, int newIndex)
{
    const int current = page->PageIndex();
    // Out-of-range moves and moves to the same place return. Checking newIndex against the full
    // count before the erase keeps the insert position within the shortened list.
    if (current < 0 || newIndex < 0 || newIndex >= PageCount() || newIndex == current)
        return;
    pages_.erase(pages_.begin() + current);
    // For example, with pages A B C, moving A to 2 erases it (leaving B C) and inserts it at 2,
    // giving B C A.
    pages_.insert(pages_.begin() + newIndex, page);
    UpdateTabs();
}

void TPageControl::PageCaptionChanged(TTabSheet*)
{
    UpdateTabs();
}

void TPageControl::PageTabVisibleChanged(TTabSheet* page)
{
    InvalidateTabs();
    // Only hiding the active sheet's tab moves the selection: to the next page whose tab shows, or
    // to no page when none does. Showing a tab changes nothing.
    if (!page->tabVisible_ && page == activePage_) {
        TTabSheet* next = FindNextPage(page, true, true);
        SetActivePage(next != page ? next : nullptr);
    }
}
