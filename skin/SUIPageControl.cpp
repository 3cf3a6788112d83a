// The page control and its tab sheets: pages joining and leaving, moving,
// activation, shown tabs, colours and the form-file order of the pages.
#include "skin/SUIPageControl.h"

#include "platform/classes/Reader.h"
#include "platform/classes/TypInfo.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Form.h"
#include "skin/Suipublic.h"

#include <algorithm>

// ============================================================================
// TsuiTabSheet
// ============================================================================

TsuiTabSheet::TsuiTabSheet(TComponent* owner) : TCustomPanel(owner)
{
    // The sheet has no bevels or border and fills its parent's client area (alClient), so every
    // page of a control lies over the same rectangle and only the stacking order decides which one
    // is seen.
    SetText(" ");
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetBorderWidth(0);
    SetAlign(alClient);
}

TsuiTabSheet::~TsuiTabSheet()
{
    // The page leaves its page control while it is still a whole sheet.
    if (pageControl_ != nullptr && Parent() == pageControl_)
        SetParent(nullptr);
}

void TsuiTabSheet::Publish(TPublisher<TsuiTabSheet>& p)
{
    // PageIndex, Caption and TabVisible are read through their setters, so a value loaded into a
    // sheet that already has a page control reaches that control at once; TabVisible is marked
    // with a default of true.
    p.Property("PageIndex", &TsuiTabSheet::PageIndex, &TsuiTabSheet::SetPageIndex);
    p.Property("Caption", &TsuiTabSheet::Caption, &TsuiTabSheet::SetCaption);
    p.Property("TabVisible", &TsuiTabSheet::TabVisible, &TsuiTabSheet::SetTabVisible).Default(true);
    p.Property(
        "OnShow", [](TsuiTabSheet* s) { return s->OnShow; },
        [](TsuiTabSheet* s, const TNotifyEvent& e) { s->OnShow = e; });
    p.Property(
        "OnHide", [](TsuiTabSheet* s) { return s->OnHide; },
        [](TsuiTabSheet* s, const TNotifyEvent& e) { s->OnHide = e; });
}

void TsuiTabSheet::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // A sheet that is removed as a component (opRemove naming the sheet itself) leaves its page
    // control the same way as in the destructor, so RemovePage takes it off the page list.
    if (operation == opRemove && component == this && pageControl_ != nullptr && Parent() == pageControl_)
        SetParent(nullptr);
}

// The pointer is stored first, but joining happens through SetParent, whose control-list change
// makes the page control insert the sheet; with null, only the pointer is cleared and the parent
// stays.
void TsuiTabSheet::SetPageControl(TsuiPageControl* value)
{
    pageControl_ = value;
    if (value != nullptr)
        SetParent(value);
}

// MovePage may rewrite `index`: out of range it is set back to the page's current place, so
// pageIndex_ always ends as the page's real position. Example: 3 pages, value 7, page at 1, so
// index and pageIndex_ stay 1.
void TsuiTabSheet::SetPageIndex(int value)
{
    if (pageControl_ == nullptr)
        return;
    int index = value;
    pageControl_->MovePage(this, index);
    pageIndex_ = index;
}

void TsuiTabSheet::SetCaption(const AnsiString& value)
{
    caption_ = value;
    if (pageControl_ != nullptr)
        pageControl_->UpdateCaptions();
}

// Inside a page control at a valid index, the answer is the strip's shown flag, which
// UpdateTabVisible keeps in step with tabVisible_ after every change of the list.
bool TsuiTabSheet::TabVisible() const
{
    if (pageControl_ == nullptr || pageIndex_ < 0)
        return tabVisible_;
    return pageControl_->TopPanel()->TabShown(pageIndex_);
}

void TsuiTabSheet::SetTabVisible(bool value)
{
    // The sheet's own flag is always stored, so it follows the page through moves and is what
    // UpdateTabVisible copies to the strip.
    tabVisible_ = value;
    if (pageControl_ == nullptr || pageIndex_ < 0)
        return;
    pageControl_->TopPanel()->SetTabShown(pageIndex_, value);
    pageControl_->TopPanel()->Repaint();
    // Hiding the active page's tab passes activation to the nearest shown tab, earlier ones first:
    // hiding active page 2 while tabs 1 and 3 are shown activates page 1.
    if (!value && pageControl_->ActivePage() == this)
        pageControl_->ActivateNextVisiblePage(pageIndex_);
}

void TsuiTabSheet::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TsuiTabSheet::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TsuiTabSheet::UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme)
{
    ContainerApplyUIStyle(this, style, fileTheme);
}

void TsuiTabSheet::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // "PageControl" is written only for a sheet that is in a page control, as that control's name.
    filer.DefineProperty(
        "PageControl", [this](TReader& reader) { ReadPageControl(reader); },
        [this](TWriter& writer) { WritePageControl(writer); }, pageControl_ != nullptr);
}

void TsuiTabSheet::ReadPageControl(TReader& reader)
{
    // The name is looked up among the sheet owner's components; no owner, an unknown name or a
    // component of another type leave the sheet as it is.
    const AnsiString name = reader.ReadIdent();
    TComponent* owner = Owner();
    auto* pageControl = owner != nullptr ? dynamic_cast<TsuiPageControl*>(owner->FindComponent(name)) : nullptr;
    if (pageControl == nullptr)
        return;
    // The pointer is set directly, without parenting, and the page control is told that one more
    // of its sheets has been read.
    pageControl_ = pageControl;
    pageControl->PageControlRead();
}

void TsuiTabSheet::WritePageControl(TWriter& writer)
{
    writer.WriteIdent(pageControl_->Name());
}

// ============================================================================
// TsuiPageControl
// ============================================================================

TsuiPageControl::TsuiPageControl(TComponent* owner)
    : TsuiTab(owner, [](TsuiTab* tab) -> TsuiTabControlTopPanel* { return New<TsuiPageControlTopPanel>(tab, tab); }),
      pageNames_(std::make_unique<TStringList>())
{
    // Tabs come only from pages: the strip starts empty and gains one tab per page in InsertPage.
    TopPanel()->Tabs()->Clear();
}

TsuiPageControl::~TsuiPageControl()
{
    // Clearing the back pointers means sheets destroyed later skip SetParent(nullptr), which their
    // destructor and Notification only call while pageControl_ is set.
    for (TsuiTabSheet* page : pages_)
        page->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

void TsuiPageControl::Publish(TPublisher<TsuiPageControl>& p)
{
    p.Property("ActivePage", &TsuiPageControl::ActivePage, &TsuiPageControl::SetActivePage);
    // PageCount follows the page list and is never written to a form file.
    p.Property("PageCount", &TsuiPageControl::GetPageCount).Stored([](TsuiPageControl*) { return false; });
}

const TMessageMap& TsuiPageControl::MessageMap()
{
    // Two handlers are added on top of TsuiTab's map; every other message goes to the base map.
    static const TMessageMap map(&TsuiTab::MessageMap(),
                                 {
                                     OnMessage<&TsuiPageControl::CMControlListChange>(CM_CONTROLLISTCHANGE),
                                     OnMessage<&TsuiPageControl::CMColorChanged>(CM_COLORCHANGED),
                                 });
    return map;
}

void TsuiPageControl::CMControlListChange(TMessage& message)
{
    // Not passed on: the page list is this control's own business.
    auto* page = dynamic_cast<TsuiTabSheet*>(reinterpret_cast<TControl*>(message.LParam));
    // Only sheets count: other children joining or leaving are ignored. A nonzero WParam means the
    // control joined, zero that it left.
    if (page == nullptr)
        return;
    if (message.WParam != 0) {
        InsertPage(page);
        KeepStripLast();
    } else {
        RemovePage(page);
    }
}

void TsuiPageControl::CMColorChanged(TMessage& message)
{
    Inherited<TsuiPageControl>(message);
    // While loading, the pages' colours are left alone; afterwards every page takes the control's
    // colour.
    if (HasState(csLoading))
        return;
    for (TsuiTabSheet* page : pages_)
        page->SetColor(Color());
}

TsuiTabSheet* TsuiPageControl::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

void TsuiPageControl::SetActivePage(TsuiTabSheet* page)
{
    ActivatePage(page);
}

int TsuiPageControl::GetActivePageIndex() const
{
    return activePage_ != nullptr ? activePage_->PageIndex() : 0;
}

void TsuiPageControl::SetActivePageIndex(int index)
{
    if (index >= 0 && index < GetPageCount())
        ActivatePage(index);
}

void TsuiPageControl::HidePage(TsuiTabSheet* page)
{
    // A page already behind the others is not hidden a second time.
    if (!page->Enabled())
        return;
    page->SetEnabled(false);
    page->DoHide();
}

void TsuiPageControl::ShowPage(TsuiTabSheet* page, bool fireOnShow)
{
    page->SetVisible(true);
    page->SetEnabled(true);
    page->BringToFront();
    page->Repaint();
    if (fireOnShow)
        page->DoShow();
}

void TsuiPageControl::ActivatePage(TsuiTabSheet* page)
{
    if (activePage_ != nullptr && activePage_ != page)
        HidePage(activePage_);
    activePage_ = page;
    if (page == nullptr)
        return;
    // When the tab index changes, TabActive shows the page and fires its
    // OnShow; the page is shown once either way.
    const int shown = tabActivations_;
    SetTabIndex(page->PageIndex());
    TopPanel()->SetTabIndex(page->PageIndex());
    ShowPage(page, shown == tabActivations_);
}

void TsuiPageControl::ActivatePage(int index)
{
    if (activePage_ != nullptr && activePage_->PageIndex() != index)
        HidePage(activePage_);
    // The range is the strip's tab count. Out of range, including the -1 that RemovePage passes
    // for a removed first page, no page is active: activePage_ is cleared and
    // SetActivePage(nullptr) finds none to hide.
    if (index >= 0 && index < TopPanel()->Tabs()->Count()) {
        const int shown = tabActivations_;
        SetTabIndex(index);
        TopPanel()->SetTabIndex(index);
        activePage_ = GetPage(index);
        if (activePage_ != nullptr)
            ShowPage(activePage_, shown == tabActivations_);
    } else {
        activePage_ = nullptr;
        SetActivePage(nullptr);
    }
}

void TsuiPageControl::ActivateNextVisiblePage(int index)
{
    // Earlier pages are searched first, nearest first, then later ones; `index` itself is skipped.
    // Example: index 3 with tabs 0 and 4 shown activates page 0.
    for (int i = index - 1; i >= 0; --i) {
        if (TopPanel()->TabShown(i)) {
            ActivatePage(i);
            return;
        }
    }
    for (int i = index + 1; i < GetPageCount(); ++i) {
        if (TopPanel()->TabShown(i)) {
            ActivatePage(i);
            return;
        }
    }
}

void TsuiPageControl::TabActive(int tabIndex)
{
    // The count is raised first so ActivatePage can tell that this run happened. The focus is read
    // before any page is hidden, because hiding disables the page that may hold it.
    ++tabActivations_;
    TCustomForm* form = GetParentForm();
    TWinControl* focused = form != nullptr ? form->FocusedControl() : nullptr;
    const bool focusInside = focused != nullptr && ContainsControl(focused);
    if (activePage_ != nullptr && activePage_->PageIndex() != tabIndex)
        HidePage(activePage_);
    activePage_ = GetPage(tabIndex);
    if (activePage_ != nullptr) {
        ShowPage(activePage_, false);
        // The strip's keys keep the focus on the strip; otherwise (a click,
        // Ctrl+Tab from a box, code) the page shown takes it on its first
        // control in Tab order (else on its first control), and a focus
        // left on a page that went behind goes to the strip when the new
        // page has none to take it.
        const bool keptOnStrip = focused == TopPanel() && TopPanel()->TurningByKey();
        // No focus moves while loading, while designing, without a form, or when the strip's own
        // keys turned the page.
        if (!HasState(csLoading) && !HasState(csDesigning) && form != nullptr && !keptOnStrip) {
            try {
                if (!TabKeys::FocusFirstControl(activePage_)) {
                    auto* first = activePage_->ControlCount() > 0 ? dynamic_cast<TWinControl*>(activePage_->Controls(0))
                                                                  : nullptr;
                    if (first != nullptr && first->Visible() && first->CanFocus())
                        form->SetActiveControl(first);
                    else if (focusInside && TopPanel()->CanFocus())
                        form->SetActiveControl(TopPanel());
                }
            } catch (const Exception&) {
                // A control that cannot take the focus after all: the page
                // shows without it.
            }
        }
        // OnShow fires here for every activation that reaches TabActive, whether or not the focus
        // moved.
        activePage_->DoShow();
    }
    // The base handler runs after the page has been shown and its OnShow fired.
    TsuiTab::TabActive(tabIndex);
}

void TsuiPageControl::ShowControl(TControl* control)
{
    inherited::ShowControl(control);
    // A sheet asked to show becomes the active page.
    if (auto* page = dynamic_cast<TsuiTabSheet*>(control))
        ActivatePage(page);
}

void TsuiPageControl::InsertPage(TsuiTabSheet* page)
{
    page->pageControl_ = this;
    // The control's colours are copied so a new page matches it. The tab is appended before the
    // refresh so the strip has a tab for every page when the shown flags are set; the new page
    // then becomes active, hiding the previous one.
    page->SetColor(Color());
    page->SetBorderColor(BorderColor());
    TopPanel()->Tabs()->Add(page->Caption());
    pages_.push_back(page);
    UpdatePageIndex();
    UpdateTabVisible();
    UpdateCaptions();
    ActivatePage(page);
}

void TsuiPageControl::RemovePage(TsuiTabSheet* page)
{
    const int index = page->PageIndex();
    // A sheet that is not in the list at its own index (already removed, index -1) changes
    // nothing.
    if (index < 0 || index >= GetPageCount() || pages_[index] != page)
        return;
    if (index < TopPanel()->Tabs()->Count())
        TopPanel()->Tabs()->Delete(index);
    pages_.erase(pages_.begin() + index);
    if (activePage_ == page)
        activePage_ = nullptr;
    // At -1 the sheet, now out of the list, answers TabVisible from its own flag.
    page->pageIndex_ = -1;
    UpdatePageIndex();
    UpdateTabVisible();
    // The previous neighbour becomes active: removing page 2 of 4 activates page 1, while removing
    // page 0 passes -1 and leaves no page active.
    ActivatePage(index - 1);
}

void TsuiPageControl::MovePage(TsuiTabSheet* page, int& newIndex)
{
    // The range is checked against the count before the erase, so inserting at newIndex (at most
    // count - 1) stays valid afterwards. Example: A B C, move A to 2: erase gives B C, insert
    // gives B C A.
    if (newIndex < 0 || newIndex >= GetPageCount()) {
        newIndex = page->PageIndex();
        return;
    }
    const int from = page->PageIndex();
    if (from < 0 || from >= GetPageCount())
        return;
    pages_.erase(pages_.begin() + from);
    pages_.insert(pages_.begin() + newIndex, page);
    UpdatePageIndex();
    UpdateTabVisible();
    UpdateCaptions();
    ActivatePage(page);
}

TsuiTabSheet* TsuiPageControl::NewPage()
{
    auto* page = New<TsuiTabSheet>(Owner());
    if (Owner() != nullptr) {
        // The first free number is taken: with suiTabSheet1 and suiTabSheet2 taken, the name is
        // suiTabSheet3. Without an owner, the number follows the page count.
        int n = 1;
        while (Owner()->FindComponent("suiTabSheet" + std::to_string(n)) != nullptr)
            ++n;
        page->SetName("suiTabSheet" + std::to_string(n));
    } else {
        page->SetName("suiTabSheet" + std::to_string(GetPageCount() + 1));
    }
    // The caption is set before parenting, so the tab that InsertPage adds on SetParent already
    // carries it.
    page->SetCaption(page->Name());
    page->SetParent(this);
    page->SetAlign(alClient);
    return page;
}

void TsuiPageControl::UpdatePageIndex()
{
    for (int i = 0; i < GetPageCount(); ++i)
        pages_[i]->pageIndex_ = i;
}

void TsuiPageControl::UpdateCaptions()
{
    // The tabs are rebuilt as a whole between BeginUpdate and EndUpdate, so afterwards tab i
    // carries page i's caption whatever moved.
    TStrings* tabs = TopPanel()->Tabs();
    tabs->BeginUpdate();
    tabs->Clear();
    for (TsuiTabSheet* page : pages_)
        tabs->Add(page->Caption());
    tabs->EndUpdate();
}

// Run after every change of the list as well, so that the shown flags
// follow their pages to new places.
void TsuiPageControl::UpdateTabVisible()
{
    for (int i = 0; i < GetPageCount(); ++i)
        TopPanel()->SetTabShown(i, pages_[i]->tabVisible_);
}

void TsuiPageControl::ReSortPages()
{
    // Names missing from "Pages" get -1 and sort before every listed page, and stable_sort keeps
    // their current order. Example: names B, A with pages A(0), B(1): A gets 1 and B gets 0,
    // giving B, A, renumbered 0, 1.
    for (TsuiTabSheet* page : pages_)
        page->pageIndex_ = pageNames_->IndexOf(page->Name());
    std::stable_sort(pages_.begin(), pages_.end(),
                     [](const TsuiTabSheet* a, const TsuiTabSheet* b) { return a->pageIndex_ < b->pageIndex_; });
    UpdatePageIndex();
    UpdateCaptions();
}

TsuiTabSheet* TsuiPageControl::GetCurPage() const
{
    // This reads the strip's selected tab, not activePage_.
    return GetPage(TopPanel()->TabIndex());
}

int TsuiPageControl::FindNextVisiblePage(int index) const
{
    // The search wraps: after `index` to the end, then from 0 up to `index`. `index` itself is
    // never returned, and the result is -1 when no other tab is shown. Example: 4 pages, index 2,
    // only tab 0 shown gives 0.
    for (int i = index + 1; i < GetPageCount(); ++i)
        if (TopPanel()->TabShown(i))
            return i;
    for (int i = 0; i < index && i < GetPageCount(); ++i)
        if (TopPanel()->TabShown(i))
            return i;
    return -1;
}

int TsuiPageControl::FindPrevVisiblePage(int index) const
{
    // std::min keeps an index past the end inside the list; after reaching 0 the search wraps from
    // the last page down to just after `index`.
    for (int i = std::min(index, GetPageCount()) - 1; i >= 0; --i)
        if (TopPanel()->TabShown(i))
            return i;
    for (int i = GetPageCount() - 1; i > index; --i)
        if (TopPanel()->TabShown(i))
            return i;
    return -1;
}

TsuiTabSheet* TsuiPageControl::FindNextPage(TsuiTabSheet* page, bool forward) const
{
    if (page == nullptr)
        return nullptr;
    // A -1 from either search becomes no page through GetPage.
    return GetPage(forward ? FindNextVisiblePage(page->PageIndex()) : FindPrevVisiblePage(page->PageIndex()));
}

void TsuiPageControl::SelectNextPage(bool forward)
{
    if (activePage_ != nullptr)
        ActivatePage(FindNextPage(activePage_, forward));
}

void TsuiPageControl::BorderColorChanged()
{
    // Every page takes the new border colour; only the active page, the one in front, is
    // repainted.
    for (TsuiTabSheet* page : pages_)
        page->SetBorderColor(BorderColor());
    if (activePage_ != nullptr)
        activePage_->Repaint();
}

void TsuiPageControl::UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme)
{
    for (TsuiTabSheet* page : pages_) {
        page->UpdateUIStyle(style, fileTheme);
        page->SetColor(Color());
        page->SetBorderColor(BorderColor());
        // alClient is set again so that styled pages keep filling the body.
        page->SetAlign(alClient);
    }
}

void TsuiPageControl::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // "Pages" is stored only when there is at least one page.
    filer.DefineProperty(
        "Pages", [this](TReader& reader) { ReadPages(reader); }, [this](TWriter& writer) { WritePages(writer); },
        !pages_.empty());
}

void TsuiPageControl::ReadPages(TReader& reader)
{
    // The names are only collected here; sorting waits until the sheets report in through
    // PageControlRead.
    pageNames_->Clear();
    reader.ReadListBegin();
    while (!reader.EndOfList())
        pageNames_->Add(reader.ReadIdent());
    reader.ReadListEnd();
}

void TsuiPageControl::WritePages(TWriter& writer)
{
    writer.WriteListBegin();
    // Names are written in page order, which ReSortPages restores when the form is read.
    for (TsuiTabSheet* page : pages_)
        writer.WriteIdent(page->Name());
    writer.WriteListEnd();
}

void TsuiPageControl::PageControlRead()
{
    // Each sheet's read calls this, but sorting runs only once the page count equals the number of
    // names read. The shown flags are then reapplied because the pages' indexes have moved.
    if (pageNames_->Count() == GetPageCount()) {
        ReSortPages();
        UpdateTabVisible();
    }
}
