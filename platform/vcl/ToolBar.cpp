// TToolBar and TToolButton: layout, painting with the custom-draw events,
// pressing, checking, and dropping menus.
#include "platform/vcl/ToolBar.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/TextMeasure.h"
#include "platform/win/User.h"

#include <algorithm>

namespace {

// Room beside a caption, the drop-down arrow's part, separator widths.
constexpr int kCaptionMargin = 7;
// The drop-down arrow's part at a button's right edge. It is added to a tbsDropDown button's
// width, hit-tested in MouseDown and cut from the content rectangle when drawing.
constexpr int kDropDownWidth = 14;
// The width given to a separator or divider whose own Width is 0 or less.
constexpr int kSeparatorWidth = 8;

}  // namespace

// The bar working as a menu bar (see "Menus" below).
class TMenuBarLoop {
public:
    // Leave ends the loop. Bar selects a button with no menu open. Open and OpenByKey drop the
    // current button's menu, OpenByKey with its first item selected. Click ends the loop and
    // clicks the current button.
    enum class TStep { Leave, Bar, Open, OpenByKey, Click };

    // Runs the bar from `button` in `first` until the user leaves it, then
    // clicks a command chosen on the bar.
    static void Run(TToolBar* bar, TToolButton* button, TStep first);

    // The button shown selected on the bar (none while its menu is open).
    [[nodiscard]] TToolButton* Selected() const { return phase_ == TStep::Bar ? current_ : nullptr; }
    // Called when a button leaves the bar. A null current_ ends Run's loop at its next check and
    // makes Filter pass every message on, so the loop never steers to a removed button.
    void Forget(TToolButton* button)
    {
        if (button == current_)
            current_ = nullptr;
    }
    // The pop-up menu about to open for the current button.
    void Dropping(TMenu* menu) { menu_ = menu; }
    // Pairs with Dropping. Filter hands messages to FilterMenu only while menu_ is set and that
    // menu is showing.
    void Dropped() { menu_ = nullptr; }

private:
    // Only Run creates a loop, on its own stack, so construction and destruction bracket exactly
    // one run and keep running_ and the bar's menuLoop_ in step.
    explicit TMenuBarLoop(TToolBar* bar);
    ~TMenuBarLoop();
    TMenuBarLoop(const TMenuBarLoop&) = delete;
    TMenuBarLoop& operator=(const TMenuBarLoop&) = delete;

    // The static hook procedure. It reaches the innermost loop through running_, because a hook
    // procedure carries no object.
    static LRESULT FilterHook(int code, WPARAM wParam, LPARAM lParam);
    bool Filter(const MSG& m);
    bool FilterBar(const MSG& m);
    bool FilterMenu(const MSG& m);
    // Ends the state now running with `next` for `button`.
    void Next(TStep next, TToolButton* button);
    [[nodiscard]] static bool Takes(const TToolButton* button);
    [[nodiscard]] static bool Opens(const TToolButton* button);
    [[nodiscard]] TToolButton* Neighbour(int step) const;
    [[nodiscard]] TToolButton* ButtonAt(POINT screen) const;
    [[nodiscard]] TToolButton* ButtonFor(char accelerator) const;

    TToolBar* bar_;
    TMenuBarLoop* outer_;  // a loop further out (a menu bar of a window its command showed)
    // Set only by the outermost loop; nested loops share its hook.
    HHOOK hook_ = nullptr;
    TToolButton* current_ = nullptr;
    // phase_ is the state now running. next_ is what the filters chose to follow it, and it stays
    // Leave when nothing chose.
    TStep phase_ = TStep::Leave;
    TStep next_ = TStep::Leave;
    TMenu* menu_ = nullptr;

    // The innermost loop on this thread. Loops nest like a stack, each keeping the one further out
    // in outer_.
    static TMenuBarLoop* running_;
};

const TTypeInfo& EnumTypeInfo(TToolButtonStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TToolButtonStyle", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TEdgeBorder)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TEdgeBorder", {"ebLeft", "ebTop", "ebRight", "ebBottom"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TEdgeStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TEdgeStyle", {"esNone", "esRaised", "esLowered"});
    return info;
}

// ===== TToolButton =========================================================

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner)
{
    // csCaptureMouse keeps MouseMove coming while the button is held and the pointer leaves it,
    // which MouseMove uses to keep pressed_ in step.
    controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption};
    // Matches the bar's default ButtonWidth and ButtonHeight. On a bar, ArrangeButtons sets the
    // real bounds.
    SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton() = default;

void TToolButton::Publish(TPublisher<TToolButton>& p)
{
    p.Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
    p.Property("AutoSize", &TToolButton::AutoSize, &TToolButton::SetAutoSize).Default(false);
    p.Property("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
    p.Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
    p.Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
    p.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
    p.Property("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate).Default(false);
    p.Property("Marked", &TToolButton::Marked, &TToolButton::SetMarked).Default(false);
    p.Property("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem);
    p.Property("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
    p.Property("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap).Default(false);
}

const TMessageMap& TToolButton::MessageMap()
{
    static const TMessageMap map(&TGraphicControl::MessageMap(),
                                 {
                                     OnMessage<&TToolButton::CMMouseEnter>(CM_MOUSEENTER),
                                     OnMessage<&TToolButton::CMMouseLeave>(CM_MOUSELEAVE),
                                     OnMessage<&TToolButton::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                     OnMessage<&TToolButton::CMVisibleChanged>(CM_VISIBLECHANGED),
                                 });
    return map;
}

// Null when the button has no parent or its parent is not a TToolBar. Index, Changed and
// UncheckGroup then do nothing.
TToolBar* TToolButton::ToolBar() const
{
    return dynamic_cast<TToolBar*>(Parent());
}

int TToolButton::Index() const
{
    TToolBar* bar = ToolBar();
    return bar != nullptr ? bar->IndexOf(this) : -1;
}

// Buttons are drawn by the bar, so every change repaints the bar. relayout is true for changes
// that can alter a button's size or place (style, caption, AutoSize, Wrap, visibility) and false
// for state that only changes the look.
void TToolButton::Changed(bool relayout)
{
    if (TToolBar* bar = ToolBar()) {
        if (relayout)
            bar->ArrangeButtons();
        bar->Invalidate();
    }
}

void TToolButton::SetStyle(TToolButtonStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    Changed(true);
}

void TToolButton::SetImageIndex(int value)
{
    if (value == imageIndex_)
        return;
    imageIndex_ = value;
    Changed(false);
}

void TToolButton::SetDown(bool value)
{
    if (value == down_)
        return;
    // A grouped check button without AllowAllUp cannot be raised directly. It goes up only when
    // another of its group goes down, through UncheckGroup.
    if (!value && grouped_ && style_ == tbsCheck && !allowAllUp_)
        return;  // one of a group stays down
    down_ = value;
    // UncheckGroup starts one step away from this button, so it never raises the button just
    // pressed.
    if (down_ && grouped_)
        UncheckGroup();
    Changed(false);
}

void TToolButton::SetGrouped(bool value)
{
    if (value == grouped_)
        return;
    grouped_ = value;
    // No Changed here: Grouped alone does not change how this button is drawn. Only neighbours
    // released by UncheckGroup repaint.
    if (grouped_ && down_)
        UncheckGroup();
}

// The grouped check buttons next to this one, up to a button of another
// kind on either side, go up.
void TToolButton::UncheckGroup()
{
    TToolBar* bar = ToolBar();
    // Only check buttons form groups; other styles release nothing.
    if (bar == nullptr || style_ != tbsCheck)
        return;
    const int index = bar->IndexOf(this);
    auto release = [&](int step) {
        // Walks outward in both directions and stops at the first button that is not a grouped
        // check button. With [check, this, plain button, check], all grouped, release(-1) raises
        // index 0, while release(1) stops at index 2, so index 3 stays as it is.
        for (int i = index + step; i >= 0 && i < bar->ButtonCount(); i += step) {
            TToolButton* b = bar->Buttons(i);
            if (!b->grouped_ || b->style_ != tbsCheck)
                break;
            if (b->down_) {
                // Writes down_ directly: SetDown would refuse to raise a grouped check button
                // without AllowAllUp.
                b->down_ = false;
                b->Changed(false);
            }
        }
    };
    release(-1);
    release(1);
}

void TToolButton::SetAutoSize(bool value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    Changed(true);
}

void TToolButton::SetWrap(bool value)
{
    if (value == wrap_)
        return;
    wrap_ = value;
    Changed(true);
}

void TToolButton::SetIndeterminate(bool value)
{
    if (value == indeterminate_)
        return;
    indeterminate_ = value;
    Changed(false);
}

void TToolButton::SetMarked(bool value)
{
    if (value == marked_)
        return;
    marked_ = value;
    Changed(false);
}

void TToolButton::SetMenuItem(TMenuItem* value)
{
    // The item's caption, enabled state, hint, image and visibility are copied once, here. The
    // free notification moves with the pointer so Notification can clear it.
    if (value == menuItem_)
        return;
    if (menuItem_ != nullptr)
        menuItem_->RemoveFreeNotification(this);
    menuItem_ = value;
    if (menuItem_ != nullptr) {
        menuItem_->FreeNotification(this);
        // The buttons stand for a menu bar: the items get the hot keys
        // building the bar would give them.
        if (TMenuItem* parent = menuItem_->Parent())
            parent->RethinkHotkeys();
        SetCaption(menuItem_->Caption());
        SetEnabled(menuItem_->Enabled());
        SetHint(menuItem_->Hint());
        // An item without an image leaves the button's own ImageIndex as it is.
        if (menuItem_->ImageIndex() >= 0)
            SetImageIndex(menuItem_->ImageIndex());
        SetVisible(menuItem_->Visible());
    }
}

void TToolButton::SetDropdownMenu(TPopupMenu* value)
{
    if (value == dropdownMenu_)
        return;
    if (dropdownMenu_ != nullptr)
        dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = value;
    // The free notification lets Notification clear the pointer if the menu is freed first.
    if (dropdownMenu_ != nullptr)
        dropdownMenu_->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Clears the pointers so the button never holds a freed item or menu.
    if (component == menuItem_)
        menuItem_ = nullptr;
    if (component == dropdownMenu_)
        dropdownMenu_ = nullptr;
}

void TToolButton::TextChanged()
{
    TGraphicControl::TextChanged();
    // The caption's width feeds ButtonWidthFor when captions are shown, so the bar lays out again.
    Changed(true);
}

void TToolButton::Paint()
{
    // On a bar the bar paints its buttons in its own coordinates, so the
    // custom-draw handlers see bar rectangles; a lone button draws nothing.
}

void TToolButton::SetHot(bool value)
{
    // Hot only changes the look, so it repaints without layout.
    if (value == hot_)
        return;
    hot_ = value;
    Changed(false);
}

void TToolButton::CMMouseEnter(TMessage& message)
{
    Inherited<TToolButton>(message);
    // Separators, dividers and disabled buttons never go hot.
    if (Enabled() && style_ != tbsSeparator && style_ != tbsDivider)
        SetHot(true);
}

void TToolButton::CMMouseLeave(TMessage& message)
{
    Inherited<TToolButton>(message);
    SetHot(false);
}

void TToolButton::CMEnabledChanged(TMessage& message)
{
    Inherited<TToolButton>(message);
    // A disabled button drops its hot look at once. The Changed below repaints either way.
    if (!Enabled())
        hot_ = false;
    Changed(false);
}

void TToolButton::CMVisibleChanged(TMessage& message)
{
    Inherited<TToolButton>(message);
    // Hidden buttons take no place in ArrangeButtons (outside design time), so showing or hiding a
    // button moves the others.
    Changed(true);
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled() || style_ == tbsSeparator || style_ == tbsDivider)
        return;
    TToolBar* bar = ToolBar();
    // x is in the button's own coordinates. For a button 37 wide (23 plus the 14 of the arrow), a
    // press at x 23 or more is on the arrow.
    const bool onArrow = style_ == tbsDropDown && x >= Width() - kDropDownWidth;
    // A menu item with sub-items always drops its menu. A DropdownMenu drops from the arrow of a
    // tbsDropDown button and from anywhere on a button of any other style.
    const bool dropsMenu = (menuItem_ != nullptr && menuItem_->Count() > 0) ||
                           (dropdownMenu_ != nullptr && (onArrow || style_ != tbsDropDown));
    if (bar != nullptr && dropsMenu) {
        // The menu's own loop takes the mouse from here: the release it sees
        // is not this button's click.
        controlState_ >> csClicked;
        bar->TrackMenu(this);
        return;
    }
    // pressed_ draws the button sunk (cdsSelected in ButtonState) until the release.
    pressed_ = true;
    Changed(false);
}

void TToolButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    // While the left button is held, pressed_ follows whether the pointer is inside. Dragging out
    // raises the look and dragging back sinks it again.
    if (controlState_.Contains(csLButtonDown)) {
        const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
        if (inside != pressed_) {
            pressed_ = inside;
            Changed(false);
        }
    }
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // pressed_ is cleared before the inherited handler runs, so anything it calls sees the button
    // up.
    if (pressed_) {
        pressed_ = false;
        Changed(false);
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TToolButton::Click()
{
    // A disabled button ignores Click, even when it is called from code.
    if (!Enabled())
        return;
    // A check button toggles before the inherited Click fires OnClick, so the handler sees the new
    // Down. The down button of a group without AllowAllUp stays down, because SetDown refuses to
    // raise it.
    if (style_ == tbsCheck)
        SetDown(!down_);
    TGraphicControl::Click();
    // An item without sub-items acts as a command. An item with sub-items drops its menu from
    // MouseDown instead.
    if (menuItem_ != nullptr && menuItem_->Count() == 0)
        menuItem_->Click();
}

// ===== TToolBar ============================================================

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner), imageLink_(std::make_unique<TChangeLink>())
{
    // csAcceptsControls lets buttons be placed on the bar. Paint fills the whole client area,
    // which matches csOpaque.
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
    // One link serves Images, HotImages and DisabledImages. A change in any of them lays the
    // buttons out again and repaints.
    imageLink_->OnChange = MakeEvent<&TToolBar::ImageListChange>(this);
}

TToolBar::~TToolBar()
{
    // Unregisters from each list still set; the link itself is owned by the bar.
    for (TCustomImageList* list : {images_, hotImages_, disabledImages_}) {
        if (list != nullptr)
            list->UnRegisterChanges(imageLink_.get());
    }
}

void TToolBar::Publish(TPublisher<TToolBar>& p)
{
    p.Property("AutoSize", &TToolBar::AutoSize, &TToolBar::SetAutoSize).Default(false);
    p.Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
    p.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
    p.Property("DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages);
    p.Property("EdgeBorders", &TToolBar::EdgeBorders, &TToolBar::SetEdgeBorders).Default(TEdgeBorders{ebTop});
    p.Property("EdgeInner", &TToolBar::EdgeInner, &TToolBar::SetEdgeInner).Default(esRaised);
    p.Property("EdgeOuter", &TToolBar::EdgeOuter, &TToolBar::SetEdgeOuter).Default(esLowered);
    p.Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false);
    p.Property("HotImages", &TToolBar::HotImages, &TToolBar::SetHotImages);
    p.Property("Images", &TToolBar::Images, &TToolBar::SetImages);
    p.Property("Indent", &TToolBar::Indent, &TToolBar::SetIndent).Default(0);
    p.Property("List", &TToolBar::List, &TToolBar::SetList).Default(false);
    p.Property("Menu", &TToolBar::Menu, &TToolBar::SetMenu);
    p.Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
    p.Property("Transparent", &TToolBar::Transparent, &TToolBar::SetTransparent).Default(false);
    p.Property("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable).Default(true);
    p.Property("OnCustomDraw", &TToolBar::GetOnCustomDraw, &TToolBar::SetOnCustomDraw);
    p.Property("OnCustomDrawButton", &TToolBar::GetOnCustomDrawButton, &TToolBar::SetOnCustomDrawButton);
}

const TMessageMap& TToolBar::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TToolBar::CMControlListChange>(CM_CONTROLLISTCHANGE),
                                     OnMessage<&TToolBar::CMDialogChar>(CM_DIALOGCHAR),
                                 });
    return map;
}

// --- Buttons ---------------------------------------------------------------

TToolButton* TToolBar::Buttons(int index) const
{
    // Out-of-range indexes throw EListError and are never clamped.
    if (index < 0 || index >= ButtonCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return buttons_[static_cast<std::size_t>(index)];
}

int TToolBar::IndexOf(const TToolButton* button) const
{
    // A linear search that returns -1 for a button not on the bar.
    const auto it = std::find(buttons_.begin(), buttons_.end(), button);
    return it != buttons_.end() ? static_cast<int>(it - buttons_.begin()) : -1;
}

void TToolBar::CMControlListChange(TMessage& message)
{
    auto* button = dynamic_cast<TToolButton*>(reinterpret_cast<TControl*>(message.LParam));
    if (button != nullptr) {
        // A nonzero WParam adds the control in LParam. Any other value removes it.
        if (message.WParam != 0) {
            // A button already listed is not added twice. The list order is the order of
            // insertion, which is the order of the layout.
            if (IndexOf(button) < 0)
                buttons_.push_back(button);
        } else {
            // A removed button also stops being the tracked button or the menu loop's current one,
            // so neither points at a button off the bar.
            std::erase(buttons_, button);
            if (button == trackButton_)
                trackButton_ = nullptr;
            if (menuLoop_ != nullptr)
                menuLoop_->Forget(button);
        }
        // No layout or repaint while the bar is being destroyed.
        if (!HasState(csDestroying)) {
            ArrangeButtons();
            Invalidate();
        }
    }
    Inherited<TToolBar>(message);
}

void TToolBar::SetMenu(TMainMenu* value)
{
    if (value == menu_)
        return;
    if (menu_ != nullptr)
        menu_->RemoveFreeNotification(this);
    menu_ = value;
    if (menu_ != nullptr)
        menu_->FreeNotification(this);
    // While a form is being read, the buttons are not built: Loaded calls SetMenu again once
    // everything has been read.
    if (HasState(csLoading))
        return;
    // With alignment disabled, each new button's SetParent does not lay the bar out. Alignment is
    // enabled again once, after all buttons exist.
    DisableAlign();
    // Each delete takes the button off the bar, and CMControlListChange erases it from buttons_,
    // so the list shrinks to empty.
    while (!buttons_.empty())
        delete buttons_.back();
    if (menu_ != nullptr) {
        for (int i = 0; i < menu_->Items()->Count(); ++i) {
            auto* button = New<TToolButton>(this);
            // AutoSize makes each button as wide as its caption (ButtonWidthFor). Grouped has
            // effect only on check buttons.
            button->SetGrouped(true);
            button->SetAutoSize(true);
            button->SetParent(this);
            // Set after SetParent, so the copied caption and visibility reach a button that is
            // already on the bar.
            button->SetMenuItem(menu_->Items()->Items(i));
        }
    }
    EnableAlign();
    ArrangeButtons();
    Invalidate();
}

void TToolBar::Loaded()
{
    TCustomControl::Loaded();
    // SetMenu returned early while loading, so menu_ is cleared first to make SetMenu see a
    // change. Buttons streamed with the form are kept: the menu's buttons are built only when
    // there are none.
    if (menu_ != nullptr && buttons_.empty()) {
        TMainMenu* menu = menu_;
        menu_ = nullptr;
        SetMenu(menu);
    }
    // ArrangeButtons does nothing while loading, so the layout happens here, once.
    ArrangeButtons();
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == menu_)
        menu_ = nullptr;
    // A freed item is neither given back to by DropMenu nor clicked by ClickChosen.
    if (component == trackItem_)
        trackItem_ = nullptr;
    if (component == chosen_)
        chosen_ = nullptr;
    // The setters unregister the change link and lay the bar out again, which clearing the pointer
    // alone would not do.
    if (component == images_)
        SetImages(nullptr);
    if (component == hotImages_)
        SetHotImages(nullptr);
    if (component == disabledImages_)
        SetDisabledImages(nullptr);
}

// --- Properties -------------------------------------------------------------

namespace {

// Assigns and reports whether the value differed, so each setter does its work only on a real
// change.
template <class T>
bool ChangeValue(T& slot, T value)
{
    if (slot == value)
        return false;
    slot = value;
    return true;
}

}  // namespace

void TToolBar::SetButtonWidth(int value)
{
    // Negative values clamp to 0.
    if (ChangeValue(buttonWidth_, std::max(0, value)))
        ArrangeButtons();
}

void TToolBar::SetButtonHeight(int value)
{
    if (ChangeValue(buttonHeight_, std::max(0, value)))
        ArrangeButtons();
}

void TToolBar::SetIndent(int value)
{
    if (ChangeValue(indent_, std::max(0, value)))
        ArrangeButtons();
}

void TToolBar::SetFlat(bool value)
{
    // Flat and Transparent change only the painting, so they repaint without layout.
    if (ChangeValue(flat_, value))
        Invalidate();
}

void TToolBar::SetList(bool value)
{
    if (ChangeValue(list_, value))
        ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool value)
{
    if (ChangeValue(showCaptions_, value))
        ArrangeButtons();
}

void TToolBar::SetWrapable(bool value)
{
    if (ChangeValue(wrapable_, value))
        ArrangeButtons();
}

void TToolBar::SetAutoSize(bool value)
{
    if (ChangeValue(autoSize_, value))
        ArrangeButtons();
}

void TToolBar::SetTransparent(bool value)
{
    if (ChangeValue(transparent_, value))
        Invalidate();
}

void TToolBar::SetEdgeBorders(TEdgeBorders value)
{
    // Edges change EdgeInsets, which moves the buttons.
    if (ChangeValue(edgeBorders_, value))
        ArrangeButtons();
}

void TToolBar::SetEdgeInner(TEdgeStyle value)
{
    if (ChangeValue(edgeInner_, value))
        ArrangeButtons();
}

void TToolBar::SetEdgeOuter(TEdgeStyle value)
{
    if (ChangeValue(edgeOuter_, value))
        ArrangeButtons();
}

void TToolBar::SetImageList(TCustomImageList*& slot, TCustomImageList* value)
{
    // Lays out and repaints only when ChangeImageList reports a change.
    if (ChangeImageList(slot, value, imageLink_.get(), this))
        ImageListChange(this);
}

void TToolBar::SetImages(TCustomImageList* value)
{
    SetImageList(images_, value);
}

void TToolBar::SetHotImages(TCustomImageList* value)
{
    SetImageList(hotImages_, value);
}

void TToolBar::SetDisabledImages(TCustomImageList* value)
{
    SetImageList(disabledImages_, value);
}

void TToolBar::ImageListChange(TObject*)
{
    ArrangeButtons();
    Invalidate();
}

// --- Layout -------------------------------------------------------------------

int TToolBar::EdgeWidth() const
{
    // One pixel for each edge style other than esNone, so 0 to 2.
    return (edgeInner_ != esNone ? 1 : 0) + (edgeOuter_ != esNone ? 1 : 0);
}

// Each side with an edge is inset by EdgeWidth. With the defaults (ebTop, raised inner, lowered
// outer) the insets are left 0, top 2, right 0, bottom 0.
RECT TToolBar::EdgeInsets() const
{
    const int w = EdgeWidth();
    return {edgeBorders_.Contains(ebLeft) ? w : 0, edgeBorders_.Contains(ebTop) ? w : 0,
            edgeBorders_.Contains(ebRight) ? w : 0, edgeBorders_.Contains(ebBottom) ? w : 0};
}

// ButtonHeight is the minimum. With captions shown, 16-pixel images and text 13 high, a row is 16
// + 13 + 9 = 38 with the image above the text, or max(13, 16) + 8 = 24 for List. Without captions,
// 16-pixel images give max(22, 22) = 22.
int TToolBar::RowHeight()
{
    int h = buttonHeight_;
    if (showCaptions_) {
        // "Wg" covers both ascent and descent, so the height fits any caption.
        const int textHeight = TextExtentInFont(Font(), "Wg").cy;
        const int imageHeight = images_ != nullptr ? images_->Height() : 0;
        const int needed =
            list_ || imageHeight == 0 ? std::max(textHeight, imageHeight) + 8 : imageHeight + textHeight + 9;
        h = std::max(h, needed);
    } else if (images_ != nullptr) {
        h = std::max(h, images_->Height() + 6);
    }
    return h;
}

// Separators and dividers keep their own width. For a 40-pixel caption with 16-pixel images, a
// List button needs 40 + 16 + 4 + 14 = 74 and any other needs max(40, 16) + 14 = 54. AutoSize
// takes exactly that; otherwise ButtonWidth is the minimum. A tbsDropDown button gets 14 more.
int TToolBar::ButtonWidthFor(TToolButton* button)
{
    const TToolButtonStyle style = button->Style();
    if (style == tbsSeparator || style == tbsDivider)
        return button->Width() > 0 ? button->Width() : kSeparatorWidth;
    const int imageWidth = images_ != nullptr ? images_->Width() : 0;
    int w = buttonWidth_;
    if (showCaptions_ && !button->Caption().empty()) {
        // The hot-key marker is stripped, so it is not measured.
        const int textWidth = TextExtentInFont(Font(), StripHotkey(button->Caption())).cx;
        const int needed = list_ ? textWidth + imageWidth + (imageWidth > 0 ? 4 : 0) + 2 * kCaptionMargin
                                 : std::max(textWidth, imageWidth) + 2 * kCaptionMargin;
        w = button->AutoSize() ? needed : std::max(w, needed);
    } else if (imageWidth > 0) {
        w = std::max(w, imageWidth + 7);
    }
    if (style == tbsDropDown)
        w += kDropDownWidth;
    return w;
}

// Replaces the inherited alignment: the buttons are placed only by ArrangeButtons.
void TToolBar::AlignControls(TControl*, RECT&)
{
    ArrangeButtons();
}

void TToolBar::ArrangeButtons()
{
    // arranging_ stops re-entry: SetBounds and SetHeight below can bring AlignControls, and so
    // ArrangeButtons, back before this pass ends.
    if (arranging_ || HasState(csLoading) || HasState(csDestroying))
        return;
    arranging_ = true;
    const RECT edges = EdgeInsets();
    const int rowHeight = RowHeight();
    const int left = edges.left + indent_;
    const int right = Width() - edges.right;
    int x = left;
    int y = edges.top;
    bool any = false;
    for (TToolButton* button : buttons_) {
        // At design time hidden buttons still take their place, so they can be seen and selected.
        if (!button->Visible() && !HasState(csDesigning))
            continue;
        const int w = ButtonWidthFor(button);
        // A row wraps only after its first button, so a button wider than the bar gets a row of
        // its own. With left 0, right 150 and 23-pixel buttons, six fit at 0 to 115, and the
        // seventh, at x 138, ends at 161 and goes to the next row.
        if (wrapable_ && x > left && x + w > right) {
            x = left;
            y += rowHeight;
        }
        // Bounds are set only when they differ, which avoids needless invalidation and re-entry.
        if (button->Left() != x || button->Top() != y || button->Width() != w || button->Height() != rowHeight)
            button->SetBounds(x, y, w, rowHeight);
        any = true;
        x += w;
        // Wrap ends the row after this button, whether or not the row is full.
        if (button->Wrap()) {
            x = left;
            y += rowHeight;
        }
    }
    // Only a bar aligned to the top, the bottom or nothing changes its height.
    if (autoSize_ && (Align() == alTop || Align() == alBottom || Align() == alNone)) {
        // y is the top of the last row, which counts only if it holds a button. With top inset 2,
        // 22-pixel rows and buttons in two rows, y is 24, rows is 46, and the height is max(46,
        // 24) plus the bottom inset. An empty bar keeps one row.
        const int rows = any ? y + (x > left ? rowHeight : 0) : y + rowHeight;
        const int height = std::max(rows, edges.top + rowHeight) + edges.bottom;
        if (height != Height())
            SetHeight(height);
    }
    arranging_ = false;
}

// --- Painting -------------------------------------------------------------------

TCustomDrawState TToolBar::ButtonState(TToolButton* button) const
{
    TCustomDrawState state;
    // A button is also hot while its menu is tracked or while the menu bar loop selects it. It is
    // sunk while pressed or tracked.
    if (button->Hot() || button == trackButton_ || (menuLoop_ != nullptr && menuLoop_->Selected() == button))
        state << cdsHot;
    if (button->Pressed() || button == trackButton_)
        state << cdsSelected;
    if (button->Down())
        state << cdsChecked;
    if (!button->Enabled())
        state << cdsDisabled;
    if (button->Indeterminate())
        state << cdsIndeterminate;
    if (button->Marked())
        state << cdsMarked;
    return state;
}

void TToolBar::Paint()
{
    TCanvas* canvas = Canvas();
    const RECT client = ClientRect();
    // A transparent bar shows its parent's colour behind the buttons.
    TColor background = Color();
    // A transparent bar paints its parent's colour; nothing behind the bar is copied.
    if (transparent_ && Parent() != nullptr)
        background = Parent()->Color();
    canvas->Brush()->SetColor(background);
    canvas->FillRect(client);

    // The edges: the outer line on the border, the inner one inside it.
    const RECT edges = EdgeInsets();
    // The edges are drawn only when some side has an inset.
    if (edges.left + edges.top + edges.right + edges.bottom > 0) {
        auto edgeColors = [](TEdgeStyle style, TColor& topLeft, TColor& bottomRight) {
            topLeft = style == esRaised ? clBtnHighlight : clBtnShadow;
            bottomRight = style == esRaised ? clBtnShadow : clBtnHighlight;
        };
        RECT r = client;
        // The outer edge goes on the client border. The rectangle then shrinks by one pixel on
        // each bordered side, so the inner edge lies just inside it.
        for (TEdgeStyle style : {edgeOuter_, edgeInner_}) {
            if (style == esNone)
                continue;
            TColor tl;
            TColor br;
            edgeColors(style, tl, br);
            canvas->Pen()->SetWidth(1);
            if (edgeBorders_.Contains(ebTop)) {
                canvas->Pen()->SetColor(tl);
                canvas->MoveTo(r.left, r.top);
                canvas->LineTo(r.right, r.top);
            }
            if (edgeBorders_.Contains(ebLeft)) {
                canvas->Pen()->SetColor(tl);
                canvas->MoveTo(r.left, r.top);
                canvas->LineTo(r.left, r.bottom);
            }
            if (edgeBorders_.Contains(ebBottom)) {
                canvas->Pen()->SetColor(br);
                // right and bottom are exclusive, so the bottom and right lines go one pixel in.
                canvas->MoveTo(r.left, r.bottom - 1);
                canvas->LineTo(r.right, r.bottom - 1);
            }
            if (edgeBorders_.Contains(ebRight)) {
                canvas->Pen()->SetColor(br);
                canvas->MoveTo(r.right - 1, r.top);
                canvas->LineTo(r.right - 1, r.bottom);
            }
            r.left += edgeBorders_.Contains(ebLeft) ? 1 : 0;
            r.top += edgeBorders_.Contains(ebTop) ? 1 : 0;
            r.right -= edgeBorders_.Contains(ebRight) ? 1 : 0;
            r.bottom -= edgeBorders_.Contains(ebBottom) ? 1 : 0;
        }
    }

    bool defaultDraw = true;
    // A handler that clears defaultDraw stops all button painting. The background and edges are
    // already drawn.
    if (OnCustomDraw.Assigned())
        OnCustomDraw(this, client, defaultDraw);
    if (!defaultDraw)
        return;
    // The handlers may change the canvas; each button starts from the bar's font.
    for (TToolButton* button : std::vector<TToolButton*>(buttons_)) {
        // The loop runs over a copy, so a handler that changes the bar's button list does not
        // disturb the iteration.
        if (!button->Visible() || IndexOf(button) < 0)
            continue;
        canvas->Font()->Assign(Font());
        const TCustomDrawState state = ButtonState(button);
        bool defaultButton = true;
        if (OnCustomDrawButton.Assigned())
            OnCustomDrawButton(this, button, state, defaultButton);
        if (defaultButton)
            DrawButton(button, state);
    }
}

void TToolBar::DrawButton(TToolButton* button, TCustomDrawState state)
{
    TCanvas* canvas = Canvas();
    // The button's bounds are in the bar's client coordinates, which is where the bar's canvas
    // draws.
    RECT r = button->BoundsRect();
    const TToolButtonStyle style = button->Style();
    canvas->Pen()->SetWidth(1);
    if (style == tbsSeparator)
        return;
    if (style == tbsDivider) {
        // Two lines, shadow then highlight, one pixel apart near the centre. A divider 8 wide at
        // left 100 draws at x 103 and 104.
        const int x = (r.left + r.right) / 2 - 1;
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->MoveTo(x, r.top + 2);
        canvas->LineTo(x, r.bottom - 2);
        canvas->Pen()->SetColor(clBtnHighlight);
        canvas->MoveTo(x + 1, r.top + 2);
        canvas->LineTo(x + 1, r.bottom - 2);
        return;
    }

    const bool hot = state.Contains(cdsHot);
    const bool selected = state.Contains(cdsSelected);
    const bool checked = state.Contains(cdsChecked);
    const bool enabled = !state.Contains(cdsDisabled);
    // The face: a checked button in a lighter shade; the frame sunk while
    // pressed or checked, raised while hot (flat) or always (not flat).
    if (checked && !selected) {
        canvas->Brush()->SetColor(clBtnHighlight);
        canvas->FillRect(r);
    }
    RECT frame = r;
    if (selected || checked)
        Frame3D(canvas, frame, clBtnShadow, clBtnHighlight, 1);
    else if (hot || !flat_)
        Frame3D(canvas, frame, clBtnHighlight, clBtnShadow, 1);

    RECT content = r;
    if (style == tbsDropDown) {
        content.right -= kDropDownWidth;
        // The arrow starts (14 - 5) / 2 = 4 pixels into the arrow part. It is a triangle 5 wide
        // and 3 high, a little above the middle.
        const int ax = content.right + (kDropDownWidth - 5) / 2;
        const int ay = (r.top + r.bottom) / 2 - 1;
        canvas->Brush()->SetColor(enabled ? clBtnText : clGrayText);
        canvas->Pen()->SetColor(enabled ? clBtnText : clGrayText);
        canvas->Polygon({POINT{ax, ay}, POINT{ax + 4, ay}, POINT{ax + 2, ay + 2}});
        // The line between the face and the arrow follows the frame's rule: always when not flat,
        // only while hot when flat.
        if (hot || !flat_) {
            canvas->Pen()->SetColor(clBtnShadow);
            canvas->MoveTo(content.right, r.top + 2);
            canvas->LineTo(content.right, r.bottom - 2);
        }
    }
    // A pressed button's image and caption move one pixel right and down.
    const int shift = selected ? 1 : 0;
    OffsetRect(&content, shift, shift);

    // HotImages take precedence while hot and DisabledImages while disabled; otherwise, or when
    // those lists are not set, Images is used.
    TCustomImageList* list = images_;
    if (hot && hotImages_ != nullptr)
        list = hotImages_;
    else if (!enabled && disabledImages_ != nullptr)
        list = disabledImages_;
    const int image = button->ImageIndex();
    // An ImageIndex outside the chosen list draws no image.
    const bool hasImage = list != nullptr && image >= 0 && image < list->Count();
    const bool hasCaption = showCaptions_ && !button->Caption().empty();
    const int textHeight = hasCaption ? TextExtentInFont(Font(), "Wg").cy : 0;
    RECT text = content;
    if (hasImage) {
        int ix = 0;
        int iy = 0;
        // The image sits beside the text in List mode or when there is no caption, and above the
        // text otherwise.
        if (list_ || !hasCaption) {
            // Without a caption the image is centred. With 23-pixel content and a 16-pixel image,
            // ix is content.left + 3.
            ix = hasCaption ? content.left + 4 : content.left + (content.right - content.left - list->Width()) / 2;
            iy = content.top + (content.bottom - content.top - list->Height()) / 2;
            text.left = ix + list->Width() + 4;
        } else {
            ix = content.left + (content.right - content.left - list->Width()) / 2;
            // The image and the text are centred as one block with a 3-pixel gap. With content 38
            // high, a 16-pixel image and 13-pixel text, iy is 3 and the text starts at 22.
            iy = content.top + (content.bottom - content.top - list->Height() - textHeight - 3) / 2;
            text.top = iy + list->Height() + 3;
            text.bottom = text.top + textHeight;
        }
        list->Draw(canvas, ix, iy, image, enabled || list == disabledImages_);
    }
    if (hasCaption) {
        canvas->Font()->Assign(Font());
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        const AnsiString& caption = button->Caption();
        // Left-aligned beside the image in List mode; centred otherwise.
        const UINT align = list_ && hasImage ? DT_LEFT : DT_CENTER;
        auto draw = [&](RECT at, TColor color) {
            SetTextColor(dc, ColorToRGB(color));
            DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &at, align | DT_VCENTER | DT_SINGLELINE);
        };
        // A disabled caption is etched: a highlight copy one pixel down and right, with the
        // shadow-coloured text over it.
        if (enabled) {
            draw(text, Font()->Color());
        } else {
            RECT etched = text;
            OffsetRect(&etched, 1, 1);
            draw(etched, clBtnHighlight);
            draw(text, clBtnShadow);
        }
    }
}

// --- Menus ------------------------------------------------------------------------
//
// The bar as a menu bar: one loop goes from state to state until the user
// leaves the bar.
//   Bar     a button selected, no menu open: the window system's menu loop
//           runs with nothing showing (RunMenuLoop), steered by the keys
//           this bar's message filter takes;
//   Open    a button's menu open (TrackPopupMenu): the filter takes the keys
//           the menu has no use for, and the mouse over another button;
//   Click   a button without a menu chosen on the bar: clicked once the
//           loop is over.
// Each state ends with the next one chosen (Leave when nothing chose one:
// a command, a click elsewhere, Alt).

TMenuBarLoop* TMenuBarLoop::running_ = nullptr;

namespace {

// Where the keys of an open menu go: its deepest menu showing, the item
// highlighted there (-1: none) and how many menus down from the top it is.
struct TMenuPlace {
    HMENU menu = nullptr;
    int highlighted = -1;
    int depth = 0;
};

// A menu counts as showing when its first item has a rectangle on the screen. An empty or null
// menu never counts.
bool MenuShowing(HMENU menu)
{
    RECT r;
    return menu != nullptr && GetMenuItemCount(menu) > 0 && GetMenuItemRect(nullptr, menu, 0, &r) != FALSE;
}

// Follows the highlighted item down through each sub-menu that shows, at most 32 levels. If the
// top menu highlights item 2 and its sub-menu shows with nothing highlighted, the result is that
// sub-menu with -1 at depth 1.
TMenuPlace DeepestMenu(HMENU top)
{
    TMenuPlace place{top, -1, 0};
    for (int guard = 0; guard < 32; ++guard) {
        place.highlighted = -1;
        const int count = GetMenuItemCount(place.menu);
        // If several items report highlighted, the last one wins.
        for (int i = 0; i < count; ++i)
            if ((GetMenuState(place.menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) != 0)
                place.highlighted = i;
        HMENU sub = place.highlighted >= 0 ? GetSubMenu(place.menu, place.highlighted) : nullptr;
        if (!MenuShowing(sub))
            break;
        place = TMenuPlace{sub, -1, place.depth + 1};
    }
    return place;
}

// Whether Right opens a sub-menu there (else it moves along the bar).
bool OpensSubMenu(const TMenuPlace& place)
{
    // A grayed item's sub-menu does not open, so Right on it moves along the bar.
    return place.highlighted >= 0 && GetSubMenu(place.menu, place.highlighted) != nullptr &&
           (GetMenuState(place.menu, static_cast<UINT>(place.highlighted), MF_BYPOSITION) & MF_GRAYED) == 0;
}

bool IsKeyDown(const MSG& m)
{
    // Key downs arrive as WM_SYSKEYDOWN while Alt is held, so both are checked.
    return m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
}

}  // namespace

TMenuBarLoop::TMenuBarLoop(TToolBar* bar) : bar_(bar), outer_(running_)
{
    // One filter serves the innermost loop.
    if (outer_ == nullptr)
        hook_ = SetWindowsHookEx(WH_MSGFILTER, &TMenuBarLoop::FilterHook, 0, GetCurrentThreadId());
    // With menuLoop_ set, TrackMenu, EnterMenuLoop and CMDialogChar start no second loop on this
    // bar.
    running_ = this;
    bar_->menuLoop_ = this;
}

TMenuBarLoop::~TMenuBarLoop()
{
    // Restores the outer loop. The hook is removed only by the loop that set it.
    running_ = outer_;
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    bar_->menuLoop_ = nullptr;
    // Repaints, so the selection and the tracked look go away, unless the bar is being destroyed.
    if (!bar_->HasState(csDestroying))
        bar_->Invalidate();
}

// For example, EnterMenuLoop starts in Bar. Down on a menu button chooses OpenByKey and ends the
// system's menu loop, so the next pass drops that menu. Right there moves to a neighbour, and
// Enter on a command button chooses Click, which breaks out.
void TMenuBarLoop::Run(TToolBar* bar, TToolButton* button, TStep first)
{
    TToolButton* command = nullptr;
    {
        TMenuBarLoop loop(bar);
        loop.current_ = button;
        loop.next_ = first;
        // The loop ends when its button was forgotten or when a state ended with nothing chosen.
        while (loop.current_ != nullptr && loop.next_ != TStep::Leave) {
            loop.phase_ = loop.next_;
            // Reset before each state, so a state that ends without a choice ends the loop.
            loop.next_ = TStep::Leave;
            if (loop.phase_ == TStep::Click) {
                command = loop.current_;
                break;
            }
            // Repaints for the new phase: Selected and the tracked look both depend on it.
            bar->Invalidate();
            if (loop.phase_ == TStep::Bar)
                RunMenuLoop(bar->Handle());
            else
                bar->DropMenu(loop.current_, loop.phase_ == TStep::OpenByKey);
        }
        // Set before the loop goes, so Selected returns null for the repaint that follows.
        loop.phase_ = TStep::Leave;
    }
    // The bar is at rest before the command runs (it may show a window for
    // as long as it is open).
    if (command != nullptr) {
        (void)bar->TakeChosen();
        // Update paints the bar at rest before the command runs.
        if (bar->HandleAllocated())
            bar->Update();
        command->Click();
        return;
    }
    // Otherwise, any item chosen from a dropped menu is clicked now that the loop is gone.
    bar->ClickChosen();
}

LRESULT TMenuBarLoop::FilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    // Only messages of a menu's modal loop are filtered. Returning 1 keeps a taken message from
    // the menu.
    if (code == MSGF_MENU && running_ != nullptr && lParam != 0 && running_->Filter(*reinterpret_cast<MSG*>(lParam)))
        return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool TMenuBarLoop::Filter(const MSG& m)
{
    // Once the button is forgotten, every message goes on unfiltered.
    if (current_ == nullptr)
        return false;
    if (phase_ == TStep::Bar)
        return FilterBar(m);
    // Only the menu this bar dropped: not one its command opened meanwhile.
    if ((phase_ == TStep::Open || phase_ == TStep::OpenByKey) && menu_ != nullptr && menu_->HandleAllocated() &&
        MenuShowing(menu_->Handle()))
        return FilterMenu(m);
    return false;
}

bool TMenuBarLoop::FilterBar(const MSG& m)
{
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        switch (m.wParam) {
        case VK_LEFT:
        case VK_RIGHT:
            // Left and Right wrap among the buttons that take the selection. The key is taken even
            // when no other button does.
            if (TToolButton* to = Neighbour(m.wParam == VK_RIGHT ? 1 : -1)) {
                current_ = to;
                bar_->Invalidate();
            }
            return true;
        case VK_UP:
        case VK_DOWN:
        // Up, Down and Enter open the menu with its first item selected, or click a button with no
        // sub-items.
        case VK_RETURN: Next(Opens(current_) ? TStep::OpenByKey : TStep::Click, current_); return true;
        case VK_ESCAPE:
        case VK_MENU:
        // Escape, Alt and F10 leave the bar.
        case VK_F10: Next(TStep::Leave, current_); return true;
        default: return false;  // a letter comes back as a character
        }
    case WM_CHAR:
    case WM_SYSCHAR:
        // A character picks a button by its accelerator, or beeps when none has it. The character
        // is taken either way.
        if (TToolButton* to = ButtonFor(static_cast<char>(m.wParam)))
            Next(Opens(to) ? TStep::OpenByKey : TStep::Click, to);
        else
            MessageBeep(0);
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // A click on a button switches to it; a click elsewhere is passed on.
        if (TToolButton* to = ButtonAt(m.pt)) {
            Next(Opens(to) ? TStep::Open : TStep::Click, to);
            return true;
        }
        return false;  // elsewhere: the loop ends, the click goes nowhere
    default: return false;
    }
}

bool TMenuBarLoop::FilterMenu(const MSG& m)
{
    if (IsKeyDown(m)) {
        const TMenuPlace place = DeepestMenu(menu_->Handle());
        const bool top = place.depth == 0;
        // Left on the top menu, or Right where no sub-menu opens, moves along the bar. Left deeper
        // down is left to the menu, which closes that sub-menu.
        if ((m.wParam == VK_LEFT && top) || (m.wParam == VK_RIGHT && !OpensSubMenu(place))) {
            TToolButton* to = Neighbour(m.wParam == VK_RIGHT ? 1 : -1);
            // Neighbour can return current_ when it is the only button that takes the selection;
            // the key is then taken and nothing changes.
            if (to != nullptr && to != current_)
                Next(Opens(to) ? TStep::OpenByKey : TStep::Bar, to);
            return true;
        }
        if (m.wParam == VK_ESCAPE && top)
            next_ = TStep::Bar;  // the menu closes itself
        return false;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
        // Moving the pointer over another button switches menus, as on a menu bar.
        if (TToolButton* to = ButtonAt(m.pt); to != nullptr && to != current_) {
            Next(Opens(to) ? TStep::Open : TStep::Bar, to);
            return true;
        }
    }
    return false;
}

void TMenuBarLoop::Next(TStep next, TToolButton* button)
{
    next_ = next;
    current_ = button;
    // EndMenu ends the system's menu loop now running (RunMenuLoop's or the popup's), which
    // returns control to Run, where next_ is read.
    EndMenu();
}

bool TMenuBarLoop::Takes(const TToolButton* button)
{
    // Only visible, enabled buttons with a menu item can be selected on the bar.
    return button->MenuItem() != nullptr && button->Visible() && button->Enabled();
}

bool TMenuBarLoop::Opens(const TToolButton* button)
{
    // Only a button whose item has sub-items opens a menu; the others are clicked.
    return button->MenuItem() != nullptr && button->MenuItem()->Count() > 0;
}

TToolButton* TMenuBarLoop::Neighbour(int step) const
{
    const std::vector<TToolButton*>& buttons = bar_->buttons_;
    const int count = static_cast<int>(buttons.size());
    const int from = bar_->IndexOf(current_);
    for (int k = 1; k <= count; ++k) {
        // Wraps both ways: with 5 buttons, a step of -1 from index 0 gives ((-1 % 5) + 5) % 5 = 4.
        // The search can come round to current_ itself at k equal to the count.
        const int i = ((from + step * k) % count + count) % count;
        if (Takes(buttons[static_cast<std::size_t>(i)]))
            return buttons[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

TToolButton* TMenuBarLoop::ButtonAt(POINT screen) const
{
    // Only a point over the bar's own window counts, not over a window on top of it.
    if (!bar_->HandleAllocated() || !bar_->Showing() || WindowFromPoint(screen) != bar_->Handle())
        return nullptr;
    const POINT at = bar_->ScreenToClient(screen);
    for (TToolButton* button : bar_->buttons_) {
        const RECT r = button->BoundsRect();
        if (Takes(button) && PtInRect(&r, at))
            return button;
    }
    return nullptr;
}

TToolButton* TMenuBarLoop::ButtonFor(char accelerator) const
{
    for (TToolButton* button : bar_->buttons_)
        if (Takes(button) && IsAccel(accelerator, button->Caption()))
            return button;
    return nullptr;
}

void TToolBar::CMDialogChar(TMessage& message)
{
    // An accelerator of a shown caption: a menu button drops its menu (with
    // Alt, as a menu bar's item opens), any other button is clicked.
    const char ch = static_cast<char>(message.WParam);
    // Bit 29 of a character message's lParam is set while Alt is held. GetKeyState also covers a
    // character sent without it.
    const bool alt = (static_cast<std::uintptr_t>(message.LParam) & 0x20000000u) != 0 || GetKeyState(VK_MENU) < 0;
    // Accelerators come only from shown captions, so none are taken when captions are hidden.
    if (showCaptions_ && Showing() && Enabled()) {
        for (TToolButton* button : buttons_) {
            if (!button->Visible() || !button->Enabled() || !IsAccel(ch, button->Caption()))
                continue;
            const bool fromItem = button->MenuItem() != nullptr && button->MenuItem()->Count() > 0;
            const bool hasMenu = fromItem || button->DropdownMenu() != nullptr;
            // A menu button answers only with Alt. Without Alt the search goes on to the next
            // button with the same accelerator.
            if (hasMenu && !alt)
                continue;
            message.Result = 1;
            // An item button starts the menu bar loop; with a loop already running, it goes to
            // TrackMenu, which refuses. The character counts as handled either way.
            if (fromItem && menuLoop_ == nullptr)
                TMenuBarLoop::Run(this, button, TMenuBarLoop::TStep::OpenByKey);
            else if (hasMenu)
                TrackMenu(button);
            else
                button->Click();
            return;
        }
    }
    Inherited<TToolBar>(message);
}

bool TToolBar::TrackMenu(TToolButton* button)
{
    // Refused while a menu is tracked or a loop runs, so menus never nest on one bar.
    if (button == nullptr || trackButton_ != nullptr || menuLoop_ != nullptr)
        return false;
    if (button->MenuItem() != nullptr && button->MenuItem()->Count() > 0) {
        // Menu-item buttons go through the loop, so Left, Right and the mouse can move on to the
        // other buttons.
        TMenuBarLoop::Run(this, button, TMenuBarLoop::TStep::Open);
        return true;
    }
    // Otherwise DropMenu uses DropdownMenu, and returns false when there is none.
    return DropMenu(button, false);
}

bool TToolBar::EnterMenuLoop(TToolButton* button)
{
    // The loop needs the bar's window: RunMenuLoop runs on its handle.
    if (menuLoop_ != nullptr || trackButton_ != nullptr || !HandleAllocated())
        return false;
    // An unusable button is replaced by the first visible, enabled button with a menu item.
    if (button == nullptr || button->ToolBar() != this || button->MenuItem() == nullptr || !button->Visible() ||
        !button->Enabled()) {
        button = nullptr;
        for (TToolButton* b : buttons_)
            if (b->MenuItem() != nullptr && b->Visible() && b->Enabled()) {
                button = b;
                break;
            }
    }
    if (button == nullptr)
        return false;
    // Starts in Bar: the button is selected and no menu is open.
    TMenuBarLoop::Run(this, button, TMenuBarLoop::TStep::Bar);
    return true;
}

bool TToolBar::DropMenu(TToolButton* button, bool keyboard)
{
    if (button == nullptr || trackButton_ != nullptr)
        return false;
    TMenuItem* item = button->MenuItem();
    const bool fromItem = item != nullptr && item->Count() > 0;
    // Sub-items take precedence over DropdownMenu.
    TPopupMenu* menu = fromItem ? nullptr : button->DropdownMenu();
    if (!fromItem && menu == nullptr)
        return false;

    trackButton_ = button;
    // Tracking is set and painted before the menu's modal loop, so the button shows sunk and hot
    // while its menu is open.
    button->Changed(false);
    Update();
    // The menu opens at the button's bottom-left corner, in screen coordinates.
    const POINT at = button->ClientToScreen({0, button->Height()});
    // A menu opened from the keyboard shows with its first item selected:
    // the key that selects it waits for the menu's loop.
    if (keyboard)
        PostMessageA(Handle(), WM_KEYDOWN, VK_DOWN, 0);

    if (fromItem) {
        // The sub-items go to a pop-up menu of the bar's own for as long as
        // it is open (owned by the bar, so the bar hears of its insertion),
        // then back to their item, unless a handler took them or the item
        // went meanwhile.
        trackItem_ = item;
        // The free notification lets Notification clear trackItem_ if the item is freed while its
        // sub-items are lent.
        item->FreeNotification(this);
        std::unique_ptr<TPopupMenu> popup(New<TPopupMenu>(this));
        // maManual keeps the hot keys already given to the items.
        popup->SetAutoHotkeys(maManual);
        if (TMenu* parentMenu = item->GetParentMenu()) {
            // The pop-up takes the images, owner drawing and bidi mode of the item's own menu.
            popup->SetImages(parentMenu->Images());
            popup->SetOwnerDraw(parentMenu->OwnerDraw());
            popup->SetBiDiMode(parentMenu->BiDiMode());
        }
        std::vector<TMenuItem*> lent;
        // Each sub-item moves in order, and lent records that order, so they are given back in the
        // same order.
        while (item->Count() > 0) {
            TMenuItem* sub = item->Items(0);
            item->Remove(sub);
            popup->Items()->Add(sub);
            lent.push_back(sub);
        }
        auto giveBack = [&] {
            if (menuLoop_ != nullptr)
                menuLoop_->Dropped();
            for (TMenuItem* sub : lent) {
                // Sub-items that are no longer in the pop-up were taken by a handler and stay
                // where they are.
                if (popup->Items()->IndexOf(sub) < 0)
                    continue;
                popup->Items()->Remove(sub);
                // Given back only while the item still exists.
                if (trackItem_ != nullptr)
                    trackItem_->Add(sub);
            }
        };
        // Tells the loop which menu to filter.
        if (menuLoop_ != nullptr)
            menuLoop_->Dropping(popup.get());
        // With ClickChosen off, the chosen item is kept for TakeChosen, and its click waits until
        // the menu is closed and the sub-items are back.
        popup->SetClickChosen(false);
        try {
            popup->Popup(at.x, at.y);
        } catch (...) {
            giveBack();
            trackItem_ = nullptr;
            trackButton_ = nullptr;
            throw;
        }
        giveBack();
        // Taken before the pop-up is freed at the end of this block.
        Choose(popup->TakeChosen());
        if (trackItem_ != nullptr)
            trackItem_->RemoveFreeNotification(this);
        trackItem_ = nullptr;
    } else {
        // PopupComponent tells the menu's handlers which button dropped it.
        menu->SetPopupComponent(button);
        // The menu's own ClickChosen setting is restored afterwards, whether or not Popup throws.
        const bool clicks = menu->ClickChosen();
        menu->SetClickChosen(false);
        try {
            menu->Popup(at.x, at.y);
        } catch (...) {
            menu->SetClickChosen(clicks);
            trackButton_ = nullptr;
            throw;
        }
        menu->SetClickChosen(clicks);
        Choose(menu->TakeChosen());
    }

    // The release went to the menu's loop, so the button's own MouseUp never ran; its pressed
    // look, button-down state and capture are cleared here.
    if (trackButton_ != nullptr) {
        // The release went to the menu: the button is up and not captured.
        TToolButton* b = trackButton_;
        trackButton_ = nullptr;
        b->pressed_ = false;
        b->controlState_ >> csLButtonDown;
        b->controlState_ >> csClicked;
        if (b->MouseCapture())
            b->SetMouseCapture(false);
        b->Changed(false);
    }
    // Outside a menu bar loop the chosen item is clicked now. Inside one, Run clicks it once the
    // loop ends.
    if (menuLoop_ == nullptr)
        ClickChosen();
    return true;
}

void TToolBar::Choose(TMenuItem* item)
{
    // The free notification moves with the pointer, so a chosen item that is freed before its
    // click is cleared by Notification.
    if (chosen_ != nullptr)
        chosen_->RemoveFreeNotification(this);
    chosen_ = item;
    if (chosen_ != nullptr)
        chosen_->FreeNotification(this);
}

TMenuItem* TToolBar::TakeChosen()
{
    TMenuItem* item = chosen_;
    // Clearing chosen_ means an item is clicked at most once.
    Choose(nullptr);
    return item;
}

void TToolBar::ClickChosen()
{
    TMenuItem* item = TakeChosen();
    if (item == nullptr)
        return;
    // The bar is painted at rest before the item's command runs.
    if (!HasState(csDestroying) && HandleAllocated())
        Update();
    item->Click();
}
