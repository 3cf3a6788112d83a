// The page control: the tab container of SUITabControl.h whose tabs each
// belong to a TsuiTabSheet, a panel filling the body with that page's
// controls.
//
// Pages lie in an ordered list, stacked: the active page is enabled and in
// front, the others stay behind it disabled (never hidden). A sheet joins
// the page control by becoming its child and leaves by ceasing to be one;
// every change of the list renumbers the pages' PageIndex.
//
// Form files: the page control streams "Pages", its pages' names in page
// order, and each sheet "PageControl", its page control's name. When the
// last listed sheet has been read, the pages are put in the "Pages" order,
// whatever PageIndex values the sheets carried.
#pragma once

#include "skin/SUITabControl.h"

#include <memory>
#include <vector>

class TStringList;
class TReader;
class TWriter;
class TsuiPageControl;

// ============================================================================
// TsuiTabSheet
// ============================================================================

class TsuiTabSheet : public TCustomPanel {
    MG_CLASS(TsuiTabSheet, TCustomPanel)

    explicit TsuiTabSheet(TComponent* owner);
    ~TsuiTabSheet() override;
    static void Publish(TPublisher<TsuiTabSheet>& p);

    void Notification(TComponent* component, TOperation operation) override;

    [[nodiscard]] TsuiPageControl* PageControl() const { return pageControl_; }
    // Makes the sheet a child of `value`, which inserts it.
    void SetPageControl(TsuiPageControl* value);
    [[nodiscard]] int PageIndex() const { return pageIndex_; }
    // Moves the page within its page control; ignored outside one or out of
    // range.
    void SetPageIndex(int value);
    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value) { borderColor_ = value; }
    // The strip's shown flag for the sheet's tab; outside a page control the
    // sheet's own flag.
    [[nodiscard]] bool TabVisible() const;
    void SetTabVisible(bool value);

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

    void DoShow();
    void DoHide();
    virtual void UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme);

protected:
    void DefineProperties(TFiler& filer) override;

private:
    friend class TsuiPageControl;
    void ReadPageControl(TReader& reader);
    void WritePageControl(TWriter& writer);

    TsuiPageControl* pageControl_ = nullptr;
    int pageIndex_ = -1;
    AnsiString caption_;
    TColor borderColor_ = clBlack;
    bool tabVisible_ = true;
};

// ============================================================================
// TsuiPageControlTopPanel, TsuiPageControl
// ============================================================================

class TsuiPageControlTopPanel : public TsuiTabControlTopPanel {
    MG_CLASS(TsuiPageControlTopPanel, TsuiTabControlTopPanel)
    using TsuiTabControlTopPanel::TsuiTabControlTopPanel;
};

// Ownership: owns the page list (not the pages: their owner does) and the
// names read from the form file; ActivePage is one of the pages or none.
class TsuiPageControl : public TsuiTab {
    MG_CLASS(TsuiPageControl, TsuiTab)

    explicit TsuiPageControl(TComponent* owner);
    ~TsuiPageControl() override;
    static void Publish(TPublisher<TsuiPageControl>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // The page at `index`, none outside 0 .. PageCount - 1.
    [[nodiscard]] TsuiTabSheet* GetPage(int index) const;
    [[nodiscard]] int GetPageCount() const { return static_cast<int>(pages_.size()); }
    [[nodiscard]] TsuiTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TsuiTabSheet* page);
    // 0 without an active page.
    [[nodiscard]] int GetActivePageIndex() const;
    // Ignores indexes out of range.
    void SetActivePageIndex(int index);

    void ActivatePage(TsuiTabSheet* page);
    void ActivatePage(int index);
    // The nearest page before `index` whose tab is shown, else the nearest
    // after it; nothing changes when there is none.
    void ActivateNextVisiblePage(int index);
    void InsertPage(TsuiTabSheet* page);
    void RemovePage(TsuiTabSheet* page);
    // Out of range, `newIndex` is set back to the page's own index.
    void MovePage(TsuiTabSheet* page, int& newIndex);
    // A new sheet owned by the page control's owner, named "suiTabSheet<n>".
    TsuiTabSheet* NewPage();
    void UpdatePageIndex();
    void UpdateCaptions();
    void UpdateTabVisible();
    void ReSortPages();
    [[nodiscard]] TsuiTabSheet* GetCurPage() const;
    [[nodiscard]] int FindNextVisiblePage(int index) const;
    [[nodiscard]] int FindPrevVisiblePage(int index) const;
    [[nodiscard]] TsuiTabSheet* FindNextPage(TsuiTabSheet* page, bool forward) const;
    void SelectNextPage(bool forward);

    void TabActive(int tabIndex) override;
    void ShowControl(TControl* control) override;

protected:
    void BorderColorChanged() override;
    void UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme) override;
    void DefineProperties(TFiler& filer) override;
    void CMControlListChange(TMessage& message);
    void CMColorChanged(TMessage& message);

private:
    friend class TsuiTabSheet;
    void ReadPages(TReader& reader);
    void WritePages(TWriter& writer);
    void HidePage(TsuiTabSheet* page);
    void ShowPage(TsuiTabSheet* page, bool fireOnShow);
    // After the last sheet named in "Pages" has been read.
    void PageControlRead();

    std::vector<TsuiTabSheet*> pages_;
    TsuiTabSheet* activePage_ = nullptr;
    std::unique_ptr<TStringList> pageNames_;
    // Counts TabActive runs, so that an activation shows its page once.
    int tabActivations_ = 0;
};
