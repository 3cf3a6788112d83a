// The painted tab strip and the tab containers built on it.
//
// - TsuiTabControlTopPanel: the strip. It draws the tabs from the theme's
//   tab pictures, scrolls them with two small arrow buttons when they do not
//   fit, tells which tab was clicked and keeps the active tab index. It is a
//   Tab stop whose arrow keys turn the tabs (the platform's TabKeys, as its
//   own tab controls do), with a focus frame round the active tab.
// - TsuiTab: a container that places one strip along its top or bottom edge
//   and paints the rest (the body) in its colour with a one-pixel border on
//   the three sides away from the strip; children align inside the body
//   with a 3-pixel margin.
// - TsuiTabControl: a TsuiTab whose strip only holds captions.
//
// The strip paints off-screen and copies in one step; neither control erases
// its background. The tables of tab widths and shown flags grow with the tab
// list, so any number of tabs is fine; an index outside them reads as a
// never laid out, shown tab.
#pragma once

#include "platform/vcl/Panel.h"
#include "platform/vcl/TabControl.h"
#include "skin/SUIThemes.h"

#include <memory>
#include <vector>

class TBitmap;
class TStringList;
class TStrings;
class TsuiFileTheme;
class TsuiTab;

enum TsuiTabPosition : std::uint8_t { suiTop, suiBottom };
const TTypeInfo& EnumTypeInfo(TsuiTabPosition);

using TTabActiveNotify = TDelegate<void(TObject* Sender, int TabIndex)>;

// ============================================================================
// TsuiTabControlTopPanel
// ============================================================================

// Ownership: owns its captions and the three theme pictures; the owner tab
// and FileTheme are weak references.
class TsuiTabControlTopPanel : public TCustomPanel {
    MG_CLASS(TsuiTabControlTopPanel, TCustomPanel)

    TsuiTabControlTopPanel(TComponent* owner, TsuiTab* tab);
    ~TsuiTabControlTopPanel() override;
    static void Publish(TPublisher<TsuiTabControlTopPanel>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void Notification(TComponent* component, TOperation operation) override;

    [[nodiscard]] TStrings* Tabs() const;
    // Copies the strings.
    void SetTabs(TStrings* value);
    [[nodiscard]] int TabIndex() const { return tabIndex_; }
    // A change from code asks no OnChanging; one from a click does.
    virtual void SetTabIndex(int value);
    // The user's choice of the shown tab `step` places from the active one,
    // wrapping round (the keys): OnChanging is asked as for a click. True
    // when the tab changed.
    bool TurnTab(int step);
    // Set while TurnTab changes the tab: a page control leaves the focus
    // on the strip then (a click gives it to the page).
    [[nodiscard]] bool TurningByKey() const { return turningByKey_; }
    [[nodiscard]] int LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(int value);
    [[nodiscard]] TsuiTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TsuiTabPosition value);
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);

    // Width of tab `index` as last laid out: -1 never, 0 hidden.
    [[nodiscard]] int TabWidth(int index) const;
    [[nodiscard]] bool TabShown(int index) const;
    void SetTabShown(int index, bool value);
    [[nodiscard]] int TabHeight() const { return tabHeight_; }
    [[nodiscard]] int FirstShown() const { return firstShown_; }
    [[nodiscard]] bool ButtonsShown() const { return buttonsShown_; }
    [[nodiscard]] int HotButton() const { return hotButton_; }
    [[nodiscard]] int ScrollButtonWidth() const { return scrollButtonWidth_; }
    [[nodiscard]] int ScrollButtonHeight() const { return scrollButtonHeight_; }
    [[nodiscard]] TsuiTab* OwnerTab() const { return ownerTab_; }

    // Keeps the strip along its owner tab's top or bottom edge.
    void PlaceStrip();

protected:
    void Paint() override;
    // Draws the tabs into the buffer; answers the index of the last whole tab.
    int PaintTabs(TBitmap* buffer);
    void PaintButtons(TBitmap* buffer);
    // Hidden tabs among those scrolled out: where the click test starts.
    [[nodiscard]] int GetInvisibleTabs() const;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;
    void WMEraseBkgnd(TMessage& message);
    void WMGetDlgCode(TMessage& message);

private:
    void TabsChanged(TObject* sender);
    void EnsureTables(int count);
    void TurnPictures();

    std::unique_ptr<TStringList> tabs_;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    int tabIndex_ = 0;
    int leftMargin_ = 10;
    std::vector<int> tabWidths_;
    int tabHeight_ = 0;
    // Set while a click or a key chooses the tab (OnChanging is asked).
    bool chosenByUser_ = false;
    bool turningByKey_ = false;
    int firstShown_ = 0;
    bool buttonsShown_ = false;
    int hotButton_ = 0;
    int scrollButtonWidth_ = 0;
    int scrollButtonHeight_ = 0;
    bool scrollToActive_ = false;
    std::unique_ptr<TBitmap> activeTabImage_;
    std::unique_ptr<TBitmap> inactiveTabImage_;
    std::unique_ptr<TBitmap> barImage_;
    TsuiTabPosition tabPosition_ = suiTop;
    TsuiTab* ownerTab_ = nullptr;
    std::vector<bool> tabShown_;
};

// ============================================================================
// TsuiTab
// ============================================================================

// Ownership: owns its strip; FileTheme is a weak reference, and when that
// component goes the tab and its children draw in DeepBlue.
class TsuiTab : public TCustomPanel {
    MG_CLASS(TsuiTab, TCustomPanel)

    ~TsuiTab() override;
    static void Publish(TPublisher<TsuiTab>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void Notification(TComponent* component, TOperation operation) override;

    [[nodiscard]] TsuiTabControlTopPanel* TopPanel() const { return topPanel_; }
    [[nodiscard]] TStrings* Tabs() const;
    void SetTabs(TStrings* value);
    [[nodiscard]] int TabIndex() const;
    virtual void SetTabIndex(int value);
    [[nodiscard]] int LeftMargin() const;
    void SetLeftMargin(int value);

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    void SetFont(TFont* value);
    [[nodiscard]] TsuiTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TsuiTabPosition value);

    TTabActiveNotify OnTabActive;
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    // The strip tells that its TabIndex changed.
    virtual void TabActive(int tabIndex);

protected:
    using TStripFactory = TsuiTabControlTopPanel* (*)(TsuiTab* tab);
    // The strip comes from `createTopPanel`, which each kind of tab names.
    TsuiTab(TComponent* owner, TStripFactory createTopPanel);

    virtual void BorderColorChanged() {}
    virtual void UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme);

    void Paint() override;
    void AlignControls(TControl* control, RECT& rect) override;
    void Resize() override;
    void WMEraseBkgnd(TMessage& message);
    void CMCursorChanged(TMessage& message);
    void CMFontChanged(TMessage& message);
    // Ctrl+Tab and Ctrl+Shift+Tab while the focus is in the control (and no
    // tab control inside it took them) turn the tabs.
    void CMDialogKey(TMessage& message);
    void CMControlListChange(TMessage& message);
    void Loaded() override;
    // The strip is the last Tab stop of the control, after the page's
    // controls: a window opens in its first box, not on the strip.
    void KeepStripLast();

private:
    void TopPanelClick(TObject* sender);
    void TopPanelDblClick(TObject* sender);

    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    TColor borderColor_ = clBlack;
    TsuiTabPosition tabPosition_ = suiTop;
    TsuiTabControlTopPanel* topPanel_ = nullptr;
};

// ============================================================================
// TsuiTabControl
// ============================================================================

class TsuiTabControl : public TsuiTab {
    MG_CLASS(TsuiTabControl, TsuiTab)

    explicit TsuiTabControl(TComponent* owner);
    static void Publish(TPublisher<TsuiTabControl>& p);
};
