// TCustomTabControl and TTabControl: a row of tabs along the top or bottom
// edge over a framed body. The tabs are laid out in one row from the left,
// each as wide as its caption plus a margin (or TabWidth); TabRect gives a
// tab's rectangle, which skinned tab strips read to paint over it.
//
// Changing the tab: a click on a tab, the arrow keys while the control has
// the focus, and Ctrl+Tab / Ctrl+Shift+Tab while the focus is anywhere in it
// ask OnChanging first (which may refuse) and fire OnChange after. Setting
// TabIndex from code fires neither.
//
// The keys are those of TabKeys (below), which every tab strip answers, the
// skinned ones too: the strip is a Tab stop whose arrows turn the tabs, and
// Ctrl+Tab (a dialog key, so from any control that does not take Tab
// itself) turns the tabs of the innermost tab control holding the focus.
//
// Ownership: the control owns its Tabs list.
#pragma once

#include "platform/vcl/CustomControl.h"

#include <functional>
#include <memory>
#include <vector>

class TStrings;
class TStringList;
class TCustomImageList;
class TChangeLink;
class TCustomTabControl;

enum TTabPosition { tpTop, tpBottom };
const TTypeInfo& EnumTypeInfo(TTabPosition);
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
const TTypeInfo& EnumTypeInfo(TTabStyle);

using TTabChangingEvent = TDelegate<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent = TDelegate<void(TCustomTabControl* Control, int TabIndex, const RECT& Rect, bool Active)>;

class TCustomTabControl : public TCustomControl {
    MG_CLASS(TCustomTabControl, TCustomControl)

    explicit TCustomTabControl(TComponent* owner);
    ~TCustomTabControl() override;

    static void Publish(TPublisher<TCustomTabControl>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Tabs ------------------------------------------------------------------
    [[nodiscard]] TStrings* Tabs() const;
    void SetTabs(TStrings* value);
    // The selected tab; -1 for none. Values outside -1 .. count - 1 are
    // ignored. No change events.
    [[nodiscard]] int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int value);
    [[nodiscard]] TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition value);
    [[nodiscard]] TTabStyle Style() const { return style_; }
    void SetStyle(TTabStyle value);
    // 0: the caption's height plus a margin; otherwise fixed.
    [[nodiscard]] int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int value);
    // 0: each tab as wide as its caption plus a margin; otherwise fixed.
    [[nodiscard]] int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int value);
    [[nodiscard]] bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool value);
    [[nodiscard]] bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool value) { hotTrack_ = value; }
    [[nodiscard]] TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);

    // --- Geometry ---------------------------------------------------------------
    // The rectangle of a tab in client coordinates; empty for a tab outside
    // the list or not shown (the row ends at the client's right edge).
    [[nodiscard]] RECT TabRect(int index);
    // The tab at a client point, or -1.
    [[nodiscard]] int IndexOfTabAt(int x, int y);
    // The body: the client area without the tab row, inside the frame.
    [[nodiscard]] RECT DisplayRect();
    // The height of the tab row.
    [[nodiscard]] int RowHeight();

    // Moves to the next (or previous) tab, wrapping round, through the
    // change events; true when the tab changed.
    bool SelectNextTab(bool goForward);

    // --- Events -----------------------------------------------------------------
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;

    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }
    [[nodiscard]] TTabChangingEvent GetOnChanging() const { return OnChanging; }
    void SetOnChanging(const TTabChangingEvent& e) { OnChanging = e; }
    [[nodiscard]] TDrawTabEvent GetOnDrawTab() const { return OnDrawTab; }
    void SetOnDrawTab(const TDrawTabEvent& e) { OnDrawTab = e; }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // Whether the tab may change now (OnChanging); the default asks it.
    [[nodiscard]] virtual bool CanChange();
    // After a change made by the user (OnChange).
    virtual void Change();
    // A user's choice of tab: CanChange, the new index, Change. True when
    // the tab changed.
    bool ChangeTabTo(int index);
    // Moves the selection; the page control shows its page here.
    virtual void TabIndexChanged() {}
    // Whether a tab is shown (the page control hides tabs of sheets).
    [[nodiscard]] virtual bool TabShown(int) const { return true; }
    // Called when the tab list changed (the page control keeps it itself).
    virtual void TabsChanged();
    // Lays the tabs out again and repaints.
    void InvalidateTabs();
    // The image of a tab (the page control's sheets choose theirs).
    [[nodiscard]] virtual int GetImageIndex(int tabIndex) { return tabIndex; }
    // Draws one tab; the default draws its caption, or calls OnDrawTab for
    // an owner-drawn control.
    virtual void DrawTab(int index, const RECT& rect, bool active);

    void Paint() override;
    void AdjustClientRect(RECT& rect) override;
    void BoundsChanged(bool sizeChanged) override;
    void DoEnter() override;
    void DoExit() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;

    void WMGetDlgCode(TMessage& message);
    void CMDialogKey(TMessage& message);
    void CMFontChanged(TMessage& message);

    // The tab list without notifying TabsChanged (for the page control).
    [[nodiscard]] TStringList& TabList() const { return *tabs_; }
    void SetTabIndexValue(int value) { tabIndex_ = value; }

private:
    void LayoutTabs();
    void ImageListChange(TObject* sender);

    std::unique_ptr<TStringList> tabs_;
    int tabIndex_ = -1;
    TTabPosition tabPosition_ = tpTop;
    TTabStyle style_ = tsTabs;
    int tabHeight_ = 0;
    int tabWidth_ = 0;
    bool ownerDraw_ = false;
    bool hotTrack_ = false;
    TCustomImageList* images_ = nullptr;
    std::unique_ptr<TChangeLink> imageLink_;
    // The tab rectangles of the last layout; invalid after any change.
    std::vector<RECT> tabRects_;
    bool layoutValid_ = false;
};

class TTabControl : public TCustomTabControl {
    MG_CLASS(TTabControl, TCustomTabControl)

    explicit TTabControl(TComponent* owner) : TCustomTabControl(owner) {}
    static void Publish(TPublisher<TTabControl>&) {}
};

// The keyboard of a tab strip, whatever paints it.
namespace TabKeys {

// For a CM_DIALOGKEY at `control`, once its children have passed it by:
// +1 for Ctrl+Tab, -1 for Ctrl+Shift+Tab while the focus is in `control`
// (on it or on a control inside it) and it is shown and enabled; else 0.
[[nodiscard]] int PageStep(TWinControl* control, const TMessage& message);
// A key pressed on the strip itself: -1 for Left and Up, +1 for Right and
// Down, else 0.
[[nodiscard]] int ArrowStep(WORD key);
// The tab `step` places from `current` among `count` tabs, wrapping round
// and passing hidden ones (`shown`); `current` when no other tab shows.
[[nodiscard]] int NextTab(int current, int step, int count, const std::function<bool(int)>& shown);
// Gives the focus to the first control of `page` in Tab order that takes
// it; false when none does.
bool FocusFirstControl(TWinControl* page);

}  // namespace TabKeys
