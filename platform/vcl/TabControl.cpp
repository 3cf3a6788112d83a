// TCustomTabControl: tab layout, painting, and the user's ways of changing
// the tab.
#include "platform/vcl/TabControl.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/TextMeasure.h"
#include "platform/win/User.h"

#include <algorithm>

namespace {

// Space beside a caption inside its tab, and the inset of the first tab.
constexpr int kTabMargin = 6;
// Gap around the tab row: the left inset of the first tab, the distance from the top or bottom
// edge, and the gap between row and body.
constexpr int kRowInset = 2;
// The body's frame and the gap inside it.
constexpr int kBodyInset = 4;

}  // namespace

// The names follow the enum's declaration order; the info object is built once.
const TTypeInfo& EnumTypeInfo(TTabPosition)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTabPosition", {"tpTop", "tpBottom"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TTabStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTabStyle", {"tsTabs", "tsButtons", "tsFlatButtons"});
    return info;
}

// Any edit of the tab strings runs TabsChanged, which re-clamps TabIndex and lays the tabs out
// again. The change link reports image-list changes to ImageListChange.
TCustomTabControl::TCustomTabControl(TComponent* owner)
    : TCustomControl(owner), tabs_(std::make_unique<TStringList>()), imageLink_(std::make_unique<TChangeLink>())
{
    controlStyle_ = {csAcceptsControls, csDoubleClicks, csOpaque, csClickEvents};
    SetBounds(0, 0, 289, 193);
    SetColor(clBtnFace);
    SetTabStop(true);
    tabs_->OnChange = [this](TStrings*) { TabsChanged(); };
    imageLink_->OnChange = MakeEvent<&TCustomTabControl::ImageListChange>(this);
}

TCustomTabControl::~TCustomTabControl()
{
    // OnChange is cleared first, so no change raised while tabs_ is destroyed reaches TabsChanged
    // on a half-destroyed control.
    tabs_->OnChange = nullptr;
    // The image list is told to drop this control's link before the link itself is destroyed.
    if (images_ != nullptr)
        images_->UnRegisterChanges(imageLink_.get());
}

void TCustomTabControl::Publish(TPublisher<TCustomTabControl>& p)
{
    p.Property("HotTrack", &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack).Default(false);
    p.Property("Images", &TCustomTabControl::Images, &TCustomTabControl::SetImages);
    p.Property("OwnerDraw", &TCustomTabControl::OwnerDraw, &TCustomTabControl::SetOwnerDraw).Default(false);
    p.Property("Style", &TCustomTabControl::Style, &TCustomTabControl::SetStyle).Default(tsTabs);
    p.Property("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight).Default(0);
    p.Property("TabPosition", &TCustomTabControl::TabPosition, &TCustomTabControl::SetTabPosition).Default(tpTop);
    p.Property("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth).Default(0);
    p.Property("Tabs", &TCustomTabControl::Tabs, &TCustomTabControl::SetTabs);
    // Tabs is published before TabIndex; TabsChanged relies on this while a form is being read.
    p.Property("TabIndex", &TCustomTabControl::TabIndex, &TCustomTabControl::SetTabIndex).Default(-1);
    p.Property("OnChange", &TCustomTabControl::GetOnChange, &TCustomTabControl::SetOnChange);
    p.Property("OnChanging", &TCustomTabControl::GetOnChanging, &TCustomTabControl::SetOnChanging);
    p.Property("OnDrawTab", &TCustomTabControl::GetOnDrawTab, &TCustomTabControl::SetOnDrawTab);
}

const TMessageMap& TCustomTabControl::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomTabControl::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TCustomTabControl::CMDialogKey>(CM_DIALOGKEY),
                                     OnMessage<&TCustomTabControl::CMFontChanged>(CM_FONTCHANGED),
                                 });
    return map;
}

// ===== Properties ==========================================================

TStrings* TCustomTabControl::Tabs() const
{
    return tabs_.get();
}

void TCustomTabControl::SetTabs(TStrings* value)
{
    // A null list empties the tabs rather than being ignored.
    if (value != nullptr)
        tabs_->Assign(*value);
    else
        tabs_->Clear();
}

// Keeps tabIndex_ in range without consulting OnChanging or firing OnChange. If the index is 4 and
// the list shrinks to 3, it becomes 2; an empty list gives -1. While a form is being read, an
// index of -1 is left alone so the streamed TabIndex can still set it.
void TCustomTabControl::TabsChanged()
{
    if (tabIndex_ >= tabs_->Count())
        tabIndex_ = tabs_->Count() - 1;
    if (tabIndex_ < 0 && tabs_->Count() > 0 && !HasState(csReading))
        tabIndex_ = 0;
    InvalidateTabs();
}

// The display rectangle depends on the tab count and row height, so the children are realigned as
// well as repainted.
void TCustomTabControl::InvalidateTabs()
{
    layoutValid_ = false;
    Realign();
    Invalidate();
}

void TCustomTabControl::SetTabIndex(int value)
{
    // Only -1 or an existing tab is accepted. This path skips OnChanging and OnChange; ChangeTabTo
    // adds them for user actions.
    if (value == tabIndex_ || value < -1 || value >= tabs_->Count())
        return;
    tabIndex_ = value;
    layoutValid_ = false;
    TabIndexChanged();
    Invalidate();
}

void TCustomTabControl::SetTabPosition(TTabPosition value)
{
    if (value == tabPosition_)
        return;
    tabPosition_ = value;
    layoutValid_ = false;
    Realign();
    Invalidate();
}

void TCustomTabControl::SetStyle(TTabStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    // Only the look changes; the tab geometry stays the same.
    Invalidate();
}

void TCustomTabControl::SetTabHeight(int value)
{
    // Negative values become 0, which means the height comes from the font and images.
    value = std::max(0, value);
    if (value == tabHeight_)
        return;
    tabHeight_ = value;
    layoutValid_ = false;
    Realign();
    Invalidate();
}

void TCustomTabControl::SetTabWidth(int value)
{
    value = std::max(0, value);
    if (value == tabWidth_)
        return;
    tabWidth_ = value;
    layoutValid_ = false;
    // Tab width does not affect the row height, so no realign is needed.
    Invalidate();
}

void TCustomTabControl::SetOwnerDraw(bool value)
{
    if (value == ownerDraw_)
        return;
    ownerDraw_ = value;
    Invalidate();
}

void TCustomTabControl::SetImages(TCustomImageList* value)
{
    // The relayout runs only when ChangeImageList reports that it acted.
    if (ChangeImageList(images_, value, imageLink_.get(), this))
        ImageListChange(this);
}

void TCustomTabControl::ImageListChange(TObject*)
{
    layoutValid_ = false;
    Realign();
    Invalidate();
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // A freed image list is dropped so images_ does not keep pointing at it.
    if (operation == opRemove && component == images_)
        SetImages(nullptr);
}

// ===== Geometry ============================================================

int TCustomTabControl::RowHeight()
{
    // A fixed TabHeight wins. Otherwise the row is the height of "Wg" plus 6, raised to the image
    // height plus 6 when images are set. For example, 13-pixel text gives 19, and 16-pixel images
    // lift that to 22.
    if (tabHeight_ > 0)
        return tabHeight_;
    int h = TextExtentInFont(Font(), "Wg").cy + kTabMargin;
    if (images_ != nullptr)
        h = std::max(h, images_->Height() + kTabMargin);
    return h;
}

// Results are cached until layoutValid_ is cleared. All tabs sit in one row, edge to edge,
// starting at x = 2, with no wrapping. A hidden tab keeps an empty rectangle and takes no space.
// Without a TabWidth, a tab is its caption's width without the hotkey marker plus 12, plus the
// image width plus 3. A 40-pixel caption gives 2..54, and the next tab starts at 54.
void TCustomTabControl::LayoutTabs()
{
    if (layoutValid_)
        return;
    const int count = tabs_->Count();
    // One rectangle per tab string, so indices into tabRects_ match indices into tabs_.
    tabRects_.assign(static_cast<std::size_t>(count), RECT{0, 0, 0, 0});
    const int rowHeight = RowHeight();
    // Bottom tabs are placed from Height(), so a size change must invalidate the layout.
    const int top = tabPosition_ == tpTop ? kRowInset : Height() - kRowInset - rowHeight;
    int x = kRowInset;
    for (int i = 0; i < count; ++i) {
        if (!TabShown(i))
            continue;
        int w = tabWidth_;
        if (w == 0) {
            w = TextExtentInFont(Font(), StripHotkey(tabs_->Strings(i))).cx + 2 * kTabMargin;
            if (images_ != nullptr)
                w += images_->Width() + 3;
        }
        tabRects_[static_cast<std::size_t>(i)] = {x, top, x + w, top + rowHeight};
        x += w;
    }
    layoutValid_ = true;
}

RECT TCustomTabControl::TabRect(int index)
{
    // Out-of-range indices get an empty rectangle; hidden tabs also come back empty from the
    // layout.
    if (index < 0 || index >= tabs_->Count())
        return {0, 0, 0, 0};
    LayoutTabs();
    return tabRects_[static_cast<std::size_t>(index)];
}

int TCustomTabControl::IndexOfTabAt(int x, int y)
{
    LayoutTabs();
    for (int i = 0; i < static_cast<int>(tabRects_.size()); ++i) {
        const RECT& r = tabRects_[static_cast<std::size_t>(i)];
        // Empty rectangles of hidden tabs are never hit; -1 means no tab is at the point.
        if (r.right > r.left && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return i;
    }
    return -1;
}

// The area for child controls: the client area minus the tab row and its gap, then inset 4 on
// every side. With 289 x 193 and a row of 19 this gives {4, 25, 285, 189}. Both dimensions are
// clamped so neither goes negative.
RECT TCustomTabControl::DisplayRect()
{
    RECT r = ClientRect();
    const int row = tabs_->Count() > 0 ? RowHeight() + kRowInset : 0;
    if (tabPosition_ == tpTop)
        r.top += row;
    else
        r.bottom -= row;
    r.left += kBodyInset;
    r.top += kBodyInset;
    r.right -= kBodyInset;
    r.bottom -= kBodyInset;
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

void TCustomTabControl::AdjustClientRect(RECT& rect)
{
    // Child controls align inside DisplayRect, which is why every change to it is followed by
    // Realign.
    rect = DisplayRect();
}

void TCustomTabControl::BoundsChanged(bool sizeChanged)
{
    // Only a size change can move the tabs, because bottom tabs follow the height.
    if (sizeChanged)
        layoutValid_ = false;
    TCustomControl::BoundsChanged(sizeChanged);
}

void TCustomTabControl::DoEnter()
{
    TCustomControl::DoEnter();
    // The repaint shows or hides the focus rectangle on the active tab.
    Invalidate();
}

void TCustomTabControl::DoExit()
{
    TCustomControl::DoExit();
    Invalidate();
}

void TCustomTabControl::CMFontChanged(TMessage& message)
{
    Inherited<TCustomTabControl>(message);
    // The font sets both the row height and the measured tab widths.
    layoutValid_ = false;
    Realign();
}

// ===== Changing the tab ====================================================

bool TCustomTabControl::CanChange()
{
    // Starts as allowed; an OnChanging handler may veto by clearing it.
    bool allow = true;
    if (OnChanging.Assigned())
        OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

// The path for user actions. It refuses the current tab, an out-of-range tab, a hidden tab or a
// vetoed change, and otherwise sets the index, then fires OnChange.
bool TCustomTabControl::ChangeTabTo(int index)
{
    if (index == tabIndex_ || index < 0 || index >= tabs_->Count() || !TabShown(index))
        return false;
    if (!CanChange())
        return false;
    SetTabIndex(index);
    Change();
    return true;
}

bool TCustomTabControl::SelectNextTab(bool goForward)
{
    const int next =
        TabKeys::NextTab(tabIndex_, goForward ? 1 : -1, tabs_->Count(), [this](int i) { return TabShown(i); });
    // NextTab returns the current index when nothing else is shown, so nothing changes then.
    return next != tabIndex_ && ChangeTabTo(next);
}

void TCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        const int index = IndexOfTabAt(x, y);
        if (index >= 0) {
            // Focus is taken before the change and stays even when OnChanging vetoes it.
            if (CanFocus() && !Focused())
                SetFocus();
            ChangeTabTo(index);
        }
    }
    // The base handler runs for every button, after any tab change.
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomTabControl::KeyDown(WORD& key, TShiftState shift)
{
    // The base runs first, so OnKeyDown sees the arrow before the tab moves; zeroing the key stops
    // further handling.
    TCustomControl::KeyDown(key, shift);
    if (const int step = TabKeys::ArrowStep(key); step != 0) {
        SelectNextTab(step > 0);
        key = 0;
    }
}

void TCustomTabControl::WMGetDlgCode(TMessage& message)
{
    // Asks for the arrow keys, so they reach KeyDown instead of moving the dialog focus.
    message.Result = DLGC_WANTARROWS;
}

void TCustomTabControl::CMDialogKey(TMessage& message)
{
    // The controls inside first: a tab control on a page turns its own tabs
    // while the focus is in it.
    Inherited<TCustomTabControl>(message);
    if (message.Result != 0)
        return;
    // Ctrl+Tab moves forward, Ctrl+Shift+Tab back.
    if (const int step = TabKeys::PageStep(this, message); step != 0) {
        SelectNextTab(step > 0);
        message.Result = 1;
    }
}

// ===== The keys of every tab strip =========================================

int TabKeys::PageStep(TWinControl* control, const TMessage& message)
{
    // A negative GetKeyState means the key is down. So the key must be Tab with Ctrl down and Alt
    // up, and the control must be showing and enabled.
    if (message.WParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0 || !control->Showing() ||
        !control->Enabled())
        return 0;
    TCustomForm* form = control->GetParentForm();
    TWinControl* focused = form != nullptr ? form->FocusedControl() : nullptr;
    // The focus must be the control itself or inside it, so only the strip holding the focus
    // turns.
    if (focused != control && (focused == nullptr || !control->ContainsControl(focused)))
        return 0;
    return GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
}

int TabKeys::ArrowStep(WORD key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP: return -1;
    case VK_RIGHT:
    case VK_DOWN: return 1;
    default: return 0;
    }
}

// Moves by the sign of step, wrapping round, and tries at most count positions. If it reaches
// current again or finds no shown tab, current is returned. With count 4, forward from 3 gives 0
// and back from 0 gives 3. From -1, forward gives 0 and back gives 3. A hidden tab is skipped to
// the next one.
int TabKeys::NextTab(int current, int step, int count, const std::function<bool(int)>& shown)
{
    if (count <= 0 || step == 0)
        return current;
    int i = current;
    for (int n = 0; n < count; ++n) {
        i = step > 0 ? (i + 1 < count && i >= -1 ? i + 1 : 0) : (i <= 0 || i > count ? count - 1 : i - 1);
        if (i == current)
            return current;
        if (shown(i))
            return i;
    }
    return current;
}

bool TabKeys::FocusFirstControl(TWinControl* page)
{
    TWinControl* first = page != nullptr ? page->FindNextControl(nullptr, true, true, false) : nullptr;
    // Returns false for no page, no candidate, or a candidate that cannot take focus.
    if (first == nullptr || !first->CanFocus())
        return false;
    first->SetFocus();
    return true;
}

// ===== Painting ============================================================

void TCustomTabControl::DrawTab(int index, const RECT& rect, bool active)
{
    TCanvas* canvas = Canvas();
    // Owner drawing gets the whole inner tab rectangle; without a handler only Paint's frame
    // shows.
    if (ownerDraw_) {
        if (OnDrawTab.Assigned())
            OnDrawTab(this, index, rect, active);
        return;
    }
    RECT r = rect;
    if (images_ != nullptr) {
        const int image = GetImageIndex(index);
        // The image index is checked against the list, but the text still shifts by the image
        // width plus 3 for every tab, matching the width LayoutTabs reserved.
        if (image >= 0 && image < images_->Count())
            images_->Draw(canvas, r.left + kTabMargin, r.top + (r.bottom - r.top - images_->Height()) / 2, image,
                          Enabled());
        r.left += images_->Width() + 3;
    }
    const AnsiString& text = tabs_->Strings(index);
    HDC dc = canvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    // Disabled controls draw captions in the system gray-text colour.
    SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    // Without DT_NOPREFIX an '&' becomes an underline, which matches LayoutTabs measuring the
    // caption with the hotkey stripped.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TCustomTabControl::Paint()
{
    TCanvas* canvas = Canvas();
    const RECT client = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    canvas->Font()->Assign(Font());
    // Paint uses tabRects_ directly below, so the layout must be current first.
    LayoutTabs();

    // The body's raised frame.
    const bool top = tabPosition_ == tpTop;
    // The same row as DisplayRect uses, but the body frame does not take the 4-pixel inset.
    const int row = tabs_->Count() > 0 ? RowHeight() + kRowInset : 0;
    RECT body = client;
    if (top)
        body.top += row;
    else
        body.bottom -= row;
    RECT frame = body;
    Frame3D(canvas, frame, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(canvas, frame, clBtnFace, clBtnShadow, 1);

    // The tabs: the inactive ones first, the active one raised over the
    // body's edge, two pixels wider on each side.
    auto drawOne = [&](int i, bool active) {
        RECT r = tabRects_[static_cast<std::size_t>(i)];
        if (r.right <= r.left)
            return;
        // The active tab grows 2 pixels to each side and 2 away from the body, plus 1 into the
        // body. A top tab at {2, 2, 54, 21} becomes {0, 0, 56, 22}, covering the body's frame line
        // below it.
        if (active) {
            r.left -= 2;
            r.right += 2;
            if (top) {
                r.top -= 2;
                r.bottom += 1;
            } else {
                r.top -= 1;
                r.bottom += 2;
            }
        }
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(r);
        canvas->Pen()->SetWidth(1);
        // A top tab gets a highlight on the left and top with clipped corners, a dark shadow on
        // the right and a shadow just inside it; a bottom tab is drawn mirrored.
        if (top) {
            canvas->Pen()->SetColor(clBtnHighlight);
            canvas->Polyline({POINT{r.left, r.bottom - 1}, POINT{r.left, r.top + 2}, POINT{r.left + 2, r.top},
                              POINT{r.right - 2, r.top}});
            canvas->Pen()->SetColor(cl3DDkShadow);
            canvas->Polyline(
                {POINT{r.right - 2, r.top + 1}, POINT{r.right - 1, r.top + 2}, POINT{r.right - 1, r.bottom}});
            canvas->Pen()->SetColor(clBtnShadow);
            canvas->MoveTo(r.right - 2, r.top + 2);
            canvas->LineTo(r.right - 2, r.bottom);
        } else {
            canvas->Pen()->SetColor(clBtnHighlight);
            canvas->MoveTo(r.left, r.top);
            canvas->LineTo(r.left, r.bottom - 2);
            canvas->Pen()->SetColor(cl3DDkShadow);
            canvas->Polyline({POINT{r.left + 1, r.bottom - 1}, POINT{r.right - 2, r.bottom - 1},
                              POINT{r.right - 1, r.bottom - 2}, POINT{r.right - 1, r.top - 1}});
            canvas->Pen()->SetColor(clBtnShadow);
            canvas->MoveTo(r.right - 2, r.top);
            canvas->LineTo(r.right - 2, r.bottom - 2);
        }
        // The caption area is the unexpanded rectangle, shifted 1 pixel away from the body for the
        // active tab so the caption rises with it.
        RECT inner = tabRects_[static_cast<std::size_t>(i)];
        if (active)
            OffsetRect(&inner, 0, top ? -1 : 1);
        DrawTab(i, inner, active);
        if (active && Focused()) {
            // The focus rectangle sits 3 pixels inside the caption area.
            InflateRect(&inner, -3, -3);
            canvas->Brush()->SetColor(Color());
            canvas->DrawFocusRect(inner);
        }
    };
    // Inactive tabs are drawn first, so the enlarged active tab drawn last overlaps its
    // neighbours.
    for (int i = 0; i < static_cast<int>(tabRects_.size()); ++i) {
        if (i != tabIndex_)
            drawOne(i, false);
    }
    // tabIndex_ may be -1 when nothing is selected, so it is range-checked before use.
    if (tabIndex_ >= 0 && tabIndex_ < static_cast<int>(tabRects_.size()))
        drawOne(tabIndex_, true);
}
