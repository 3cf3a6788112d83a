// TPageControl and TTabSheet: a tab control whose tabs are the captions of
// its sheets, one sheet shown at a time in the body.
//
// A sheet joins its page control when it becomes the control's child (its
// PageControl or Parent set, or read from a form file) and leaves when it
// stops being one or is destroyed. Tab i is always the tab of page i; a sheet
// whose TabVisible is off keeps its place with its tab hidden.
//
// ActivePage shows its sheet and hides the previous one (OnHide, then
// OnShow); set from code it fires no OnChanging/OnChange, chosen by the user
// (a tab click, arrows, Ctrl+Tab) it asks OnChanging first and fires
// OnChange after.
//
// Ownership: sheets belong to their owner like any control; the page control
// only lists them.
#pragma once

#include "platform/vcl/TabControl.h"

#include <vector>

class TPageControl;

class TTabSheet : public TWinControl {
    MG_CLASS(TTabSheet, TWinControl)

    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    static void Publish(TPublisher<TTabSheet>& p);

    [[nodiscard]] TPageControl* PageControl() const { return pageControl_; }
    // Makes the page control the sheet's parent (nullptr: no parent).
    void SetPageControl(TPageControl* value);
    // The sheet's place among the pages; -1 without a page control. A value
    // outside the pages is ignored.
    [[nodiscard]] int PageIndex() const;
    void SetPageIndex(int value);
    // The index of the sheet's tab among the shown tabs; -1 when hidden.
    [[nodiscard]] int TabIndex() const;
    [[nodiscard]] bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool value);
    [[nodiscard]] int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    [[nodiscard]] bool Highlighted() const { return highlighted_; }
    void SetHighlighted(bool value) { highlighted_ = value; }

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    [[nodiscard]] TNotifyEvent GetOnShow() const { return OnShow; }
    void SetOnShow(const TNotifyEvent& e) { OnShow = e; }
    [[nodiscard]] TNotifyEvent GetOnHide() const { return OnHide; }
    void SetOnHide(const TNotifyEvent& e) { OnHide = e; }

protected:
    friend class TPageControl;
    void TextChanged() override;
    virtual void DoShow();
    virtual void DoHide();

private:
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = 0;
    bool highlighted_ = false;
};

class TPageControl : public TCustomTabControl {
    MG_CLASS(TPageControl, TCustomTabControl)

    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    static void Publish(TPublisher<TPageControl>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] int PageCount() const { return static_cast<int>(pages_.size()); }
    // Raises EListError outside the pages.
    [[nodiscard]] TTabSheet* Pages(int index) const;
    [[nodiscard]] TTabSheet* ActivePage() const { return activePage_; }
    // Shows the sheet (one of this control's, or nullptr for none). No
    // change events.
    void SetActivePage(TTabSheet* page);
    // -1 without an active page; values outside the pages are ignored.
    [[nodiscard]] int ActivePageIndex() const;
    void SetActivePageIndex(int value);

    // The next (or previous) page from `current`, wrapping round; with
    // `checkTabVisible` only pages whose tab shows. nullptr when none.
    [[nodiscard]] TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    // The user's way: through OnChanging and OnChange.
    void SelectNextPage(bool goForward, bool checkTabVisible = true);

    void ShowControl(TControl* control) override;

protected:
    friend class TTabSheet;
    void TabIndexChanged() override;
    [[nodiscard]] bool TabShown(int index) const override;
    void TabsChanged() override;
    [[nodiscard]] int GetImageIndex(int tabIndex) override;

    void CMControlListChange(TMessage& message);

    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int newIndex);
    void PageCaptionChanged(TTabSheet* page);
    void PageTabVisibleChanged(TTabSheet* page);

private:
    // Rebuilds the tab list from the pages' captions.
    void UpdateTabs();

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    bool updatingTabs_ = false;
};
