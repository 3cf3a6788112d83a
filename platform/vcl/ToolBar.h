// TToolBar and TToolButton: a bar of buttons laid out in rows (wrapping
// when Wrapable), with images, captions beside or under them, check and
// drop-down buttons, hot tracking and custom drawing.
//
// Painting: the bar paints itself and all its buttons in its own coordinates.
// OnCustomDraw(bar, client rectangle, DefaultDraw) comes after the
// background; clearing DefaultDraw leaves the buttons undrawn. Then, for
// every button, OnCustomDrawButton(bar, button, state, DefaultDraw) with
// cdsHot while the mouse is over it, cdsSelected while it is pressed (or its
// menu is open), cdsChecked while it is Down, cdsDisabled when disabled; the
// handler draws on the bar's Canvas at the button's BoundsRect, and clearing
// DefaultDraw skips the framework's drawing of that button.
//
// A bar as a menu bar: a button bound to a menu item (MenuItem) takes the
// item's caption (with the hot key automatic hot keys give it) and enabled
// state; pressing it drops the item's sub-menu as a pop-up menu owned by the
// bar (the sub-items are lent to it for the time it is open and put back
// after), under the button; an item without sub-items is clicked instead.
// From then on the bar works as a menu bar: in the open menu, Left (in the
// top menu) and Right (on an item without a sub-menu) open the neighbouring
// button's menu, wrapping round, the mouse resting on another button opens
// its menu, and Escape closes the menu with its button left selected. With a
// button selected and no menu open (EnterMenuLoop: Alt or F10), Left and
// Right move along the buttons, Down, Up or Enter open the selected menu and
// a letter the menu whose caption underlines it, Escape, Alt or F10 leave,
// a click on a button opens it and a click elsewhere leaves the bar and goes
// on to where it fell. Alt and the
// caption's accelerator open a button's menu with its first item selected,
// as a menu bar does. A tbsDropDown button with a DropdownMenu drops that
// menu from its arrow.
//
// Ownership: buttons belong to their owner like any control; the bar lists
// them in layout order.
//
// Contents: types | TToolButton | TToolBar
#pragma once

#include "platform/vcl/CustomControl.h"
#include "platform/vcl/CustomDraw.h"
#include "platform/vcl/GraphicControl.h"

#include <memory>
#include <vector>

class TChangeLink;
class TCustomImageList;
class TMainMenu;
class TMenuBarLoop;
class TMenuItem;
class TPopupMenu;
class TToolBar;
class TToolButton;

// ===== Types ===============================================================

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
const TTypeInfo& EnumTypeInfo(TToolButtonStyle);

enum TEdgeBorder { ebLeft, ebTop, ebRight, ebBottom };
const TTypeInfo& EnumTypeInfo(TEdgeBorder);
using TEdgeBorders = TSet<TEdgeBorder>;
enum TEdgeStyle { esNone, esRaised, esLowered };
const TTypeInfo& EnumTypeInfo(TEdgeStyle);

using TTBCustomDrawEvent = TDelegate<void(TToolBar* Sender, const RECT& ARect, bool& DefaultDraw)>;
using TTBCustomDrawBtnEvent =
    TDelegate<void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw)>;

// ===== TToolButton =========================================================

class TToolButton : public TGraphicControl {
    MG_CLASS(TToolButton, TGraphicControl)

    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;

    static void Publish(TPublisher<TToolButton>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle value);
    [[nodiscard]] int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    // Checked (tbsCheck) or held down.
    [[nodiscard]] bool Down() const { return down_; }
    void SetDown(bool value);
    // Grouped check buttons next to each other exclude each other.
    [[nodiscard]] bool Grouped() const { return grouped_; }
    void SetGrouped(bool value);
    [[nodiscard]] bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value) { allowAllUp_ = value; }
    // As wide as the caption needs instead of the bar's ButtonWidth.
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    // Starts a new row after this button.
    [[nodiscard]] bool Wrap() const { return wrap_; }
    void SetWrap(bool value);
    [[nodiscard]] bool Indeterminate() const { return indeterminate_; }
    void SetIndeterminate(bool value);
    [[nodiscard]] bool Marked() const { return marked_; }
    void SetMarked(bool value);
    // The menu item the button stands for: its caption and enabled state are
    // copied now; pressing the button drops its sub-menu.
    [[nodiscard]] TMenuItem* MenuItem() const { return menuItem_; }
    void SetMenuItem(TMenuItem* value);
    [[nodiscard]] TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* value);
    // The button's place on its bar; -1 off a bar.
    [[nodiscard]] int Index() const;
    [[nodiscard]] TToolBar* ToolBar() const;

    // Whether the mouse is over the button / the button is pressed now.
    [[nodiscard]] bool Hot() const { return hot_; }
    [[nodiscard]] bool Pressed() const { return pressed_; }

    // Presses the button from code: a check button toggles, then OnClick; a
    // menu item without sub-items is clicked.
    void Click() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    friend class TToolBar;
    void Paint() override;
    void TextChanged() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void CMEnabledChanged(TMessage& message);
    void CMVisibleChanged(TMessage& message);

private:
    void Changed(bool relayout);
    void UncheckGroup();
    void SetHot(bool value);

    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    bool down_ = false;
    bool grouped_ = false;
    bool allowAllUp_ = false;
    bool autoSize_ = false;
    bool wrap_ = false;
    bool indeterminate_ = false;
    bool marked_ = false;
    bool hot_ = false;
    bool pressed_ = false;
    TMenuItem* menuItem_ = nullptr;
    TPopupMenu* dropdownMenu_ = nullptr;
};

// ===== TToolBar ============================================================

class TToolBar : public TCustomControl {
    MG_CLASS(TToolBar, TCustomControl)

    // Aligned to the top, 29 pixels high, top edge, 23 x 22 buttons.
    explicit TToolBar(TComponent* owner);
    ~TToolBar() override;

    static void Publish(TPublisher<TToolBar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Buttons ---------------------------------------------------------------
    [[nodiscard]] int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    // Raises EListError outside the list.
    [[nodiscard]] TToolButton* Buttons(int index) const;
    [[nodiscard]] int IndexOf(const TToolButton* button) const;
    // Builds one grouped, auto-sized button per top-level item of the menu
    // (nullptr: none), replacing the buttons there were.
    [[nodiscard]] TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* value);

    // --- Look and layout -------------------------------------------------------
    [[nodiscard]] int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int value);
    [[nodiscard]] int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int value);
    [[nodiscard]] int Indent() const { return indent_; }
    void SetIndent(int value);
    [[nodiscard]] bool Flat() const { return flat_; }
    void SetFlat(bool value);
    [[nodiscard]] bool List() const { return list_; }
    void SetList(bool value);
    [[nodiscard]] bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool value);
    [[nodiscard]] bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool value);
    // The bar's height follows its rows of buttons.
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    // Shows the parent's colour instead of its own.
    [[nodiscard]] bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    [[nodiscard]] TEdgeBorders EdgeBorders() const { return edgeBorders_; }
    void SetEdgeBorders(TEdgeBorders value);
    [[nodiscard]] TEdgeStyle EdgeInner() const { return edgeInner_; }
    void SetEdgeInner(TEdgeStyle value);
    [[nodiscard]] TEdgeStyle EdgeOuter() const { return edgeOuter_; }
    void SetEdgeOuter(TEdgeStyle value);
    [[nodiscard]] TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);
    [[nodiscard]] TCustomImageList* HotImages() const { return hotImages_; }
    void SetHotImages(TCustomImageList* value);
    [[nodiscard]] TCustomImageList* DisabledImages() const { return disabledImages_; }
    void SetDisabledImages(TCustomImageList* value);

    // Places the buttons now (and sizes the bar when AutoSize).
    void ArrangeButtons();
    // The height one row of buttons takes.
    [[nodiscard]] int RowHeight();

    // Drops the button's menu (its item's sub-menu, or its DropdownMenu)
    // under it and tracks it; true when there was a menu to drop. A button
    // bound to a menu item goes on as a menu bar's item (see the top).
    bool TrackMenu(TToolButton* button);
    // The bar as a menu bar from the keyboard (Alt or F10): `button`, or the
    // first enabled button bound to a menu item, is selected, no menu open,
    // until the user leaves the bar (see the top). False when no enabled
    // button is bound to a menu item, or a menu is open already.
    bool EnterMenuLoop(TToolButton* button = nullptr);

    // --- Events ---------------------------------------------------------------
    TTBCustomDrawEvent OnCustomDraw;
    TTBCustomDrawBtnEvent OnCustomDrawButton;
    [[nodiscard]] TTBCustomDrawEvent GetOnCustomDraw() const { return OnCustomDraw; }
    void SetOnCustomDraw(const TTBCustomDrawEvent& e) { OnCustomDraw = e; }
    [[nodiscard]] TTBCustomDrawBtnEvent GetOnCustomDrawButton() const { return OnCustomDrawButton; }
    void SetOnCustomDrawButton(const TTBCustomDrawBtnEvent& e) { OnCustomDrawButton = e; }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    friend class TToolButton;
    void Paint() override;
    void AlignControls(TControl* control, RECT& rect) override;
    void Loaded() override;
    // The framework's look of a button (after OnCustomDrawButton left
    // DefaultDraw on).
    virtual void DrawButton(TToolButton* button, TCustomDrawState state);
    // The button's state for custom drawing.
    [[nodiscard]] TCustomDrawState ButtonState(TToolButton* button) const;
    // The width the layout gives a button.
    [[nodiscard]] int ButtonWidthFor(TToolButton* button);

    void CMControlListChange(TMessage& message);
    void CMDialogChar(TMessage& message);

private:
    friend class TMenuBarLoop;
    // Drops the button's menu and tracks it; from the keyboard with its first item selected.
    // The chosen command runs once the button is up again: at the end, or,
    // while the bar runs as a menu bar, once that loop is over.
    bool DropMenu(TToolButton* button, bool keyboard);
    // Keeps the command chosen in a dropped menu for clicking.
    void Choose(TMenuItem* item);
    // The command chosen in a dropped menu, taken for clicking (nullptr: none).
    [[nodiscard]] TMenuItem* TakeChosen();
    // Shows the bar at rest, then clicks the command chosen in its menu.
    void ClickChosen();
    void ImageListChange(TObject* sender);
    void SetImageList(TCustomImageList*& slot, TCustomImageList* value);
    [[nodiscard]] RECT EdgeInsets() const;
    [[nodiscard]] int EdgeWidth() const;

    std::vector<TToolButton*> buttons_;
    TMainMenu* menu_ = nullptr;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    int indent_ = 0;
    bool flat_ = false;
    bool list_ = false;
    bool showCaptions_ = false;
    bool wrapable_ = true;
    bool autoSize_ = false;
    bool transparent_ = false;
    TEdgeBorders edgeBorders_{ebTop};
    TEdgeStyle edgeInner_ = esRaised;
    TEdgeStyle edgeOuter_ = esLowered;
    TCustomImageList* images_ = nullptr;
    TCustomImageList* hotImages_ = nullptr;
    TCustomImageList* disabledImages_ = nullptr;
    std::unique_ptr<TChangeLink> imageLink_;
    bool arranging_ = false;
    // The button whose menu is open and the item lent from, while tracking.
    TToolButton* trackButton_ = nullptr;
    TMenuItem* trackItem_ = nullptr;
    TMenuItem* chosen_ = nullptr;  // chosen in a dropped menu, not yet clicked
    // While the bar works as a menu bar (ToolBar.cpp).
    TMenuBarLoop* menuLoop_ = nullptr;
};
