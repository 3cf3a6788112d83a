// Menus of the framework: TMenuItem, TMenu, TMainMenu and TPopupMenu, the
// shortcut helpers, and the link that lets a menu item follow an action.
//
// A menu is a tree of TMenuItem components under the menu's root item
// (Items). The window system's menus (platform/win, Menu.cpp) are built from
// the tree when a handle is first asked for and rebuilt in place after every
// change (sub-menu handles stay the same while their items live, so a change
// made while a menu is open is safe). Items carry a command id, unique among
// all items, which comes back in WM_COMMAND.
//
// Messages: the window that owns a menu passes WM_COMMAND, WM_INITMENUPOPUP,
// WM_MEASUREITEM and WM_DRAWITEM (ODT_MENU) to TMenu::HandleMenuMessage,
// which runs the item's Click (OnClick or its action), the OnClick of a
// sub-menu's item (so it may update the sub-menu) with its items' action
// updates, and the owner drawing: with OwnerDraw, or for items with an image
// or a bitmap, the items measure and draw themselves, through OnMeasureItem,
// OnAdvancedDrawItem or OnDrawItem when assigned.
//
// Automatic hot keys (AutoHotkeys maAutomatic, the default): before a menu
// is built, every item without an "&" gets one on a letter its siblings do
// not use, the first letter of a word where possible; the item's Caption
// shows it.
//
// Ownership: a menu owns its root item; the items below are components of
// the form (or whoever created them) and are parented by their item. An item
// that goes takes its sub-items with it. The window-system handles belong to
// the items.
//
// Contents
//   1. Shortcuts
//   2. TMenuItem
//   3. TMenu, TMainMenu, TPopupMenu
//   4. TMenuActionLink
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/ClassTypes.h"
#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/vcl/ActionList.h"
#include "platform/vcl/Control.h"
#include "platform/win/UserTypes.h"

class TBitmap;
class TCanvas;
class TChangeLink;
class TCustomImageList;
class TMenu;
class TMenuActionLink;
class TMenuItem;

// ===== 1. Shortcuts ========================================================

[[nodiscard]] TShortCut ShortCut(WORD key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift);
// "Ctrl+S", "Shift+Del", "Shift+Ctrl+F5", "Alt+Enter"; "" for none or a key
// without a name.
[[nodiscard]] AnsiString ShortCutToText(TShortCut shortCut);
// The reverse (modifiers and key names in any case); 0 when not understood.
[[nodiscard]] TShortCut TextToShortCut(const AnsiString& text);

// ===== 2. TMenuItem ========================================================

enum TMenuBreak { mbNone, mbBreak, mbBarBreak };
enum TMenuAutoFlag { maAutomatic, maManual, maParent };
using TMenuItemAutoFlag = TMenuAutoFlag;
enum TFindItemKind { fkCommand, fkHandle, fkShortCut };

const TTypeInfo& EnumTypeInfo(TMenuBreak);
const TTypeInfo& EnumTypeInfo(TMenuAutoFlag);

using TMenuDrawItemEvent = TDelegate<void(TObject* Sender, TCanvas* ACanvas, const RECT& ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    TDelegate<void(TObject* Sender, TCanvas* ACanvas, const RECT& ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = TDelegate<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TMenuChangeEvent = TDelegate<void(TObject* Sender, TMenuItem* Source, bool Rebuild)>;

class TMenuItem : public TComponent {
    MG_CLASS(TMenuItem, TComponent)

    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    static void Publish(TPublisher<TMenuItem>& p);

    // --- Sub-items ----------------------------------------------------------
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // Raises EMenuError "Index out of bounds" outside the list.
    [[nodiscard]] TMenuItem* Items(int index) const;
    // Raises EMenuError "Menu inserted twice" for an item that has a parent.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Take the item out; it is not destroyed (a tool bar lends sub-items to
    // a pop-up menu this way and puts them back).
    void Remove(TMenuItem* item);
    void Delete(int index);
    // Destroys every sub-item.
    void Clear();
    [[nodiscard]] int IndexOf(const TMenuItem* item) const;
    // The sub-item whose caption without "&" is `caption` (any case), or nullptr.
    [[nodiscard]] TMenuItem* Find(const AnsiString& caption) const;
    [[nodiscard]] TMenuItem* Parent() const { return parent_; }
    [[nodiscard]] int MenuIndex() const;
    void SetMenuIndex(int value);
    // The menu whose tree holds the item (nullptr when none does).
    [[nodiscard]] TMenu* GetParentMenu() const;
    // A separator: the caption "-".
    [[nodiscard]] bool IsLine() const { return caption_ == "-"; }

    // --- Properties ---------------------------------------------------------
    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] bool Checked() const { return checked_; }
    // Checking a radio item unchecks the radio items of its group among its siblings.
    void SetChecked(bool value);
    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value);
    [[nodiscard]] bool Default() const { return default_; }
    void SetDefault(bool value);
    [[nodiscard]] bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool value);
    [[nodiscard]] int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    [[nodiscard]] TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut value);
    [[nodiscard]] int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    // Made empty on first use; owned by the item.
    [[nodiscard]] TBitmap* Bitmap();
    void SetBitmap(TBitmap* value);
    [[nodiscard]] bool HasBitmap() const;
    [[nodiscard]] const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& value);
    [[nodiscard]] TMenuBreak Break() const { return break_; }
    void SetBreak(TMenuBreak value);
    [[nodiscard]] bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool value) { autoCheck_ = value; }
    [[nodiscard]] TMenuItemAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuItemAutoFlag value);
    [[nodiscard]] int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }
    [[nodiscard]] TBasicAction* Action() const;
    void SetAction(TBasicAction* value);
    [[nodiscard]] TMenuActionLink* ActionLink() const { return actionLink_.get(); }

    // The id WM_COMMAND brings for this item.
    [[nodiscard]] WORD Command() const { return command_; }
    // The window-system menu of the sub-items (made and filled on first use).
    [[nodiscard]] HMENU Handle();
    [[nodiscard]] bool HandleAllocated() const { return handle_ != nullptr; }
    // With automatic hot keys: every sub-item without an "&" gets one (the
    // handle does this as it is filled; a bar that shows the sub-items
    // itself asks for it).
    void RethinkHotkeys();

    // --- Events -------------------------------------------------------------
    [[nodiscard]] const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(const TNotifyEvent& handler) { onClick_ = handler; }
    [[nodiscard]] const TMenuDrawItemEvent& OnDrawItem() const { return onDrawItem_; }
    void SetOnDrawItem(const TMenuDrawItemEvent& handler);
    [[nodiscard]] const TAdvancedMenuDrawItemEvent& OnAdvancedDrawItem() const { return onAdvancedDrawItem_; }
    void SetOnAdvancedDrawItem(const TAdvancedMenuDrawItemEvent& handler);
    [[nodiscard]] const TMenuMeasureItemEvent& OnMeasureItem() const { return onMeasureItem_; }
    void SetOnMeasureItem(const TMenuMeasureItemEvent& handler);

    // Enabled items: flips an AutoCheck item, then runs OnClick, or the
    // action when OnClick is the action's own handler or unassigned.
    virtual void Click();
    // Lets the action update the item.
    void InitiateAction();

    // Owner drawing (the menu calls these for WM_MEASUREITEM / WM_DRAWITEM):
    // the default size and look, then the events.
    virtual void MeasureItem(TCanvas* canvas, int& width, int& height);
    virtual void AdvancedDrawItem(TCanvas* canvas, const RECT& rect, TOwnerDrawState state, bool topLevel);
    // Whether the item is drawn by the framework.
    [[nodiscard]] bool IsOwnerDraw() const;

    // --- Streaming ----------------------------------------------------------
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    [[nodiscard]] bool HasParent() override { return true; }
    [[nodiscard]] TComponent* GetParentComponent() override;
    void SetParentComponent(TComponent* parent) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Loaded() override;
    // Tells the menu; `rebuild` when the structure or a shown value changed.
    virtual void MenuChanged(bool rebuild);
    virtual void ActionChange(TObject* sender, bool checkDefaults);
    // The look when no drawing event is assigned.
    virtual void DrawDefault(TCanvas* canvas, const RECT& rect, TOwnerDrawState state, bool topLevel);

private:
    friend class TMenu;
    friend class TMainMenu;
    friend class TPopupMenu;
    friend class TMenuActionLink;

    void DoActionChange(TObject* sender);
    // Fills the handle with the visible sub-items, in place.
    void RebuildHandle();
    // Rebuilds every handle of the tree below, deepest first.
    void RebuildTree();
    void AppendTo(HMENU menu, bool bar);
    void ReleaseCommand();
    void TurnSiblingsOff();
    [[nodiscard]] bool AutomaticHotkeys() const;
    [[nodiscard]] TCustomImageList* Images() const;
    void BitmapChanged(TObject* sender);

    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on a menu's root item only
    std::vector<TMenuItem*> items_;
    HMENU handle_ = nullptr;
    WORD command_ = 0;
    AnsiString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool default_ = false;
    bool radioItem_ = false;
    int groupIndex_ = 0;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1;
    std::unique_ptr<TBitmap> bitmap_;
    AnsiString hint_;
    TMenuBreak break_ = mbNone;
    bool autoCheck_ = false;
    TMenuItemAutoFlag autoHotkeys_ = maParent;
    int helpContext_ = 0;
    std::unique_ptr<TMenuActionLink> actionLink_;
    TNotifyEvent onClick_;
    TMenuDrawItemEvent onDrawItem_;
    TAdvancedMenuDrawItemEvent onAdvancedDrawItem_;
    TMenuMeasureItemEvent onMeasureItem_;
};

class EMenuError : public Exception {
    using Exception::Exception;
};

// ===== 3. TMenu, TMainMenu, TPopupMenu =====================================

class TMenu : public TComponent {
    MG_CLASS(TMenu, TComponent)

    explicit TMenu(TComponent* owner);
    ~TMenu() override;

    static void Publish(TPublisher<TMenu>& p);

    // The root item; its sub-items are the menu's items. Owned by the menu.
    [[nodiscard]] TMenuItem* Items() const { return items_; }
    // The window-system menu (made on first use).
    [[nodiscard]] virtual HMENU Handle();
    [[nodiscard]] bool HandleAllocated() const;
    // The window the menu's messages go to (the form for a main menu).
    [[nodiscard]] HWND WindowHandle() const { return windowHandle_; }
    virtual void SetWindowHandle(HWND hwnd);

    [[nodiscard]] TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    [[nodiscard]] TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuAutoFlag value);
    [[nodiscard]] bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool value);
    [[nodiscard]] TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode value);
    [[nodiscard]] bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool value) { parentBiDiMode_ = value; }
    [[nodiscard]] const TMenuChangeEvent& OnChange() const { return onChange_; }
    void SetOnChange(const TMenuChangeEvent& handler) { onChange_ = handler; }

    // The item with that command id, sub-menu handle or shortcut, or nullptr.
    [[nodiscard]] TMenuItem* FindItem(UINT value, TFindItemKind kind) const;
    // Clicks the item of the command; false when the menu has none.
    bool DispatchCommand(WORD command);
    // A sub-menu is about to show: its item's OnClick runs and its items'
    // actions update. False when the menu has no such sub-menu.
    bool DispatchPopup(HMENU submenu);
    // A WM_KEYDOWN / WM_SYSKEYDOWN: clicks the enabled item whose shortcut
    // the key makes (the items on its way first, as if their menus opened).
    bool IsShortCut(WORD charCode, LPARAM keyData);
    bool IsShortCut(const MSG& message) { return IsShortCut(static_cast<WORD>(message.wParam), message.lParam); }
    // WM_COMMAND, WM_INITMENUPOPUP, WM_MENUSELECT, WM_MEASUREITEM,
    // WM_DRAWITEM and WM_MENUCHAR for this menu; true (and `result`) when
    // handled. WM_MENUCHAR finds the letter among the hot keys of the
    // sub-menu's shown items (owner-drawn items carry no text the window
    // system could look in): one item is chosen, several are selected in
    // turn from the one highlighted.
    bool HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    void Notification(TComponent* component, TOperation operation) override;

    // Called by the items; rebuilds the handle and tells OnChange.
    virtual void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild);

protected:
    void Loaded() override;
    // Whether the root handle is a menu bar (CreateMenu) or a pop-up.
    [[nodiscard]] virtual bool IsBar() const { return false; }
    void ImageListChange(TObject* sender);

private:
    friend class TMenuItem;
    TMenuItem* items_ = nullptr;
    HWND windowHandle_ = nullptr;
    TCustomImageList* images_ = nullptr;
    std::unique_ptr<TChangeLink> imageChangeLink_;
    TMenuAutoFlag autoHotkeys_ = maAutomatic;
    bool ownerDraw_ = false;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool parentBiDiMode_ = true;
    TMenuChangeEvent onChange_;
};

class TMainMenu : public TMenu {
    MG_CLASS(TMainMenu, TMenu)

    explicit TMainMenu(TComponent* owner);

    static void Publish(TPublisher<TMainMenu>& p);

    // Shows the menu as the window's menu bar (nullptr: shows it nowhere).
    void SetWindowHandle(HWND hwnd) override;
    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override;
    [[nodiscard]] bool AutoMerge() const { return autoMerge_; }
    void SetAutoMerge(bool value) { autoMerge_ = value; }

protected:
    [[nodiscard]] bool IsBar() const override { return true; }

private:
    bool autoMerge_ = false;
};

enum TPopupAlignment { paLeft, paRight, paCenter };
enum TTrackButton { tbRightButton, tbLeftButton };
const TTypeInfo& EnumTypeInfo(TPopupAlignment);
const TTypeInfo& EnumTypeInfo(TTrackButton);

class TPopupMenu : public TMenu {
    MG_CLASS(TPopupMenu, TMenu)

    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    static void Publish(TPublisher<TPopupMenu>& p);

    // Runs OnPopup, shows the menu at the screen point and tracks it; the
    // chosen item's Click runs before Popup returns, unless the caller
    // takes it (SetClickChosen(false)).
    virtual void Popup(int x, int y);
    // A caller that must put its own state back before the command runs (a
    // tool bar standing in for a menu bar: its button stays highlighted for
    // as long as the command's window is open otherwise) has Popup keep the
    // chosen item for it instead of clicking it; TakeChosen gives it once
    // (nullptr: nothing chosen, or the item is gone).
    void SetClickChosen(bool value) { clickChosen_ = value; }
    [[nodiscard]] bool ClickChosen() const { return clickChosen_; }
    [[nodiscard]] TMenuItem* TakeChosen();
    [[nodiscard]] POINT PopupPoint() const { return popupPoint_; }
    // The control the menu was popped up for (set by the control).
    [[nodiscard]] TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* component);
    [[nodiscard]] bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool value) { autoPopup_ = value; }
    [[nodiscard]] TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment value) { alignment_ = value; }
    [[nodiscard]] TTrackButton TrackButton() const { return trackButton_; }
    void SetTrackButton(TTrackButton value) { trackButton_ = value; }
    [[nodiscard]] const TNotifyEvent& OnPopup() const { return onPopup_; }
    void SetOnPopup(const TNotifyEvent& handler) { onPopup_ = handler; }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    virtual void DoPopup(TObject* sender);

private:
    POINT popupPoint_{};
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
    TTrackButton trackButton_ = tbRightButton;
    TNotifyEvent onPopup_;
    bool clickChosen_ = true;
    TMenuItem* chosen_ = nullptr;
};

// ===== 4. TMenuActionLink ==================================================

class TMenuActionLink : public TActionLink {
    MG_CLASS(TMenuActionLink, TActionLink)

    explicit TMenuActionLink(TMenuItem* client);

    // Linked while the item still shows the action's value.
    [[nodiscard]] bool IsCaptionLinked() override;
    [[nodiscard]] bool IsCheckedLinked() override;
    [[nodiscard]] bool IsEnabledLinked() override;
    [[nodiscard]] bool IsHintLinked() override;
    [[nodiscard]] bool IsImageIndexLinked() override;
    [[nodiscard]] bool IsShortCutLinked() override;
    [[nodiscard]] bool IsVisibleLinked() override;
    [[nodiscard]] bool IsOnExecuteLinked() override;

    void SetCaption(const AnsiString& value) override;
    void SetChecked(bool value) override;
    void SetEnabled(bool value) override;
    void SetHint(const AnsiString& value) override;
    void SetImageIndex(int value) override;
    void SetShortCut(TShortCut value) override;
    void SetVisible(bool value) override;
    void SetOnExecute(const TNotifyEvent& value) override;

private:
    [[nodiscard]] TMenuItem* Item() const { return static_cast<TMenuItem*>(client_); }
    [[nodiscard]] TCustomAction* Custom() const;
};

// Registers the menu classes for form streams and gives forms and controls
// their menu behaviour: a form shows its Menu as its menu bar (none without
// one) and passes the menu's messages to it; a key-down is first offered as
// a shortcut to the pop-up menus of the focused control and its parents,
// then to the form's menu; WM_CONTEXTMENU pops up the PopupMenu (AutoPopup)
// of the windowless control under the point or of the control, with
// PopupComponent set (at the control's top-left for the keyboard's menu key);
// form files may name a form's Menu and a control's PopupMenu. MenusShutdown
// takes the hooks back.
void MenusInit();
void MenusShutdown();
