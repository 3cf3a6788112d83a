// The tab strip, the tab container and the tab control.
#include "skin/SUITabControl.h"

#include "platform/classes/TypInfo.h"
#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

#include <algorithm>

const TTypeInfo& EnumTypeInfo(TsuiTabPosition)
{
    // The names follow the enum's order, so suiTop streams as "suiTop" and suiBottom as
    // "suiBottom".
    static const TTypeInfo info = MakeEnumTypeInfo("TsuiTabPosition", {"suiTop", "suiBottom"});
    return info;
}

namespace {

// The corner flags SpitDrawHorizontal takes for a tab picture: sample the
// transparent colour, and whether from the top pixel.
void CornerFlags(TBitmap* image, bool& sample, bool& top)
{
    TCanvas* canvas = image->Canvas();
    // Width() is tested first, so an empty picture reads no pixel; the top-left pixel is checked
    // before the bottom-left one.
    if (image->Width() > 0 && canvas->Pixels(0, 0) == SUITransparentColor) {
        sample = true;
        top = true;
    } else if (image->Width() > 0 && canvas->Pixels(0, image->Height() - 1) == SUITransparentColor) {
        sample = true;
        top = false;
    } else {
        // Neither corner has the transparent colour: no sampling, with the top flag left true.
        sample = false;
        top = true;
    }
}

}  // namespace

// ============================================================================
// TsuiTabControlTopPanel
// ============================================================================

TsuiTabControlTopPanel::TsuiTabControlTopPanel(TComponent* owner, TsuiTab* tab)
    : TCustomPanel(owner), tabs_(std::make_unique<TStringList>()), activeTabImage_(std::make_unique<TBitmap>()),
      inactiveTabImage_(std::make_unique<TBitmap>()), barImage_(std::make_unique<TBitmap>()), ownerTab_(tab)
{
    TControlStyle style = ControlStyle();
    // The strip accepts no child controls.
    style >> csAcceptsControls;
    SetControlStyle(style);
    tabs_->Add("Tab1");
    // Any change to the list, including an Assign from SetTabs, repaints the strip.
    tabs_->OnChange = [this](TStrings*) { TabsChanged(nullptr); };
    SetText(" ");
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetBorderWidth(0);
    SetAlign(alNone);
    // TabStop lets the strip take the focus, which the arrow keys and the focus frame depend on.
    SetTabStop(true);
}

TsuiTabControlTopPanel::~TsuiTabControlTopPanel() = default;

void TsuiTabControlTopPanel::Publish(TPublisher<TsuiTabControlTopPanel>& p)
{
    p.Property("FileTheme", &TsuiTabControlTopPanel::FileTheme, &TsuiTabControlTopPanel::SetFileTheme);
    p.Property("UIStyle", &TsuiTabControlTopPanel::UIStyle, &TsuiTabControlTopPanel::SetUIStyle);
    p.Property("Tabs", &TsuiTabControlTopPanel::Tabs, &TsuiTabControlTopPanel::SetTabs);
    p.Property("TabIndex", &TsuiTabControlTopPanel::TabIndex, &TsuiTabControlTopPanel::SetTabIndex);
    p.Property("LeftMargin", &TsuiTabControlTopPanel::LeftMargin, &TsuiTabControlTopPanel::SetLeftMargin).Default(10);
    p.Property("TabPosition", &TsuiTabControlTopPanel::TabPosition, &TsuiTabControlTopPanel::SetTabPosition)
        .Default(suiTop);
}

const TMessageMap& TsuiTabControlTopPanel::MessageMap()
{
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiTabControlTopPanel::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TsuiTabControlTopPanel::WMGetDlgCode>(WM_GETDLGCODE),
                                 });
    return map;
}

void TsuiTabControlTopPanel::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_)
        fileTheme_ = nullptr;
}

TStrings* TsuiTabControlTopPanel::Tabs() const
{
    return tabs_.get();
}

void TsuiTabControlTopPanel::SetTabs(TStrings* value)
{
    // Assign copies the strings into the strip's own list; a null argument leaves the list
    // unchanged.
    if (value != nullptr)
        tabs_->Assign(*value);
}

void TsuiTabControlTopPanel::TabsChanged(TObject*)
{
    Repaint();
}

void TsuiTabControlTopPanel::EnsureTables(int count)
{
    // The tables only grow, and never shrink when tabs go; new entries start as width -1 (not
    // measured) and shown.
    if (count > static_cast<int>(tabWidths_.size())) {
        tabWidths_.resize(count, -1);
        tabShown_.resize(count, true);
    }
}

int TsuiTabControlTopPanel::TabWidth(int index) const
{
    // Returns -1 for an index that is out of range or not yet measured; MouseDown stops its hit
    // search there.
    return index >= 0 && index < static_cast<int>(tabWidths_.size()) ? tabWidths_[index] : -1;
}

bool TsuiTabControlTopPanel::TabShown(int index) const
{
    // An index outside the table counts as shown, so tabs that were never hidden need no entry.
    return index < 0 || index >= static_cast<int>(tabShown_.size()) || tabShown_[index];
}

void TsuiTabControlTopPanel::SetTabShown(int index, bool value)
{
    if (index < 0)
        return;
    // Growing to index + 1 makes the index valid; e.g. hiding tab 4 in an empty table creates five
    // entries, with only the last one false.
    EnsureTables(index + 1);
    tabShown_[index] = value;
}

void TsuiTabControlTopPanel::SetLeftMargin(int value)
{
    leftMargin_ = value;
    Repaint();
}

void TsuiTabControlTopPanel::TurnPictures()
{
    // The same turn is applied to all three pictures, so they stay matched with one another.
    RoundPicture2(activeTabImage_.get());
    RoundPicture2(inactiveTabImage_.get());
    RoundPicture2(barImage_.get());
}

void TsuiTabControlTopPanel::SetTabPosition(TsuiTabPosition value)
{
    if (value == tabPosition_)
        return;
    tabPosition_ = value;
    // Turning happens only on a real change, because each call turns the current pictures again.
    TurnPictures();
    Repaint();
}

void TsuiTabControlTopPanel::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiTabControlTopPanel::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    // Frame 1 of the two-frame tab picture is used for the active tab, and frame 2 for the
    // inactive ones.
    SUIThemeBitmap(fileTheme_, value, SUI_THEME::TabControlTabImage, activeTabImage_.get(), 2, 1);
    SUIThemeBitmap(fileTheme_, value, SUI_THEME::TabControlTabImage, inactiveTabImage_.get(), 2, 2);
    SUIThemeBitmap(fileTheme_, value, SUI_THEME::TabControlBarImage, barImage_.get());
    TBitmap button;
    // This picture is loaded only to measure the scroll buttons; PaintButtons loads its frames
    // again when it draws them.
    SUIThemeBitmap(fileTheme_, value, SUI_THEME::ScrollButtonImage, &button, 4, 1);
    // Freshly loaded pictures are not turned, so bottom tabs turn them here just as SetTabPosition
    // does.
    if (tabPosition_ == suiBottom)
        TurnPictures();
    // The strip is as tall as one tab plus the bar; e.g. a 22-pixel tab and a 4-pixel bar give 26.
    SetHeight(activeTabImage_->Height() + barImage_->Height());
    scrollButtonWidth_ = button.Width();
    scrollButtonHeight_ = button.Height();
    Repaint();
}

void TsuiTabControlTopPanel::PlaceStrip()
{
    if (ownerTab_ == nullptr)
        return;
    // Top tabs sit at the container's top edge and bottom tabs at its bottom edge, in both cases
    // across the container's full width.
    if (tabPosition_ == suiTop)
        SetBounds(0, 0, ownerTab_->Width(), Height());
    else
        SetBounds(0, ownerTab_->Height() - Height(), ownerTab_->Width(), Height());
}

void TsuiTabControlTopPanel::Resize()
{
    inherited::Resize();
    PlaceStrip();
}

void TsuiTabControlTopPanel::WMEraseBkgnd(TMessage& message)
{
    // A nonzero result reports the background as erased; Paint covers the whole strip from its
    // buffer, so no separate erase is needed.
    message.Result = 1;
}

void TsuiTabControlTopPanel::Paint()
{
    // Everything is drawn into an off-screen bitmap and then copied to the screen in one step.
    TBitmap buffer;
    buffer.SetSize(Width(), Height());
    if (ownerTab_ != nullptr)
        DoTrans(buffer.Canvas(), ownerTab_);
    // Reset before painting; PaintButtons sets it again from the cursor when the buttons are
    // drawn.
    hotButton_ = 0;
    // Keeps the first shown tab within 0 .. Count - 1; with no tabs at all it becomes 0.
    firstShown_ = std::max(std::min(firstShown_, tabs_->Count() - 1), 0);
    if (!scrollToActive_) {
        PaintTabs(&buffer);
    } else {
        int last = PaintTabs(&buffer);
        // After a new tab is chosen, the strip scrolls one tab at a time and repaints until the
        // active index is no longer past the last tab painted whole; e.g. with tab 7 active and
        // tab 5 painted last, firstShown_ rises until PaintTabs returns 7 or more.
        while (last < tabIndex_ && firstShown_ < tabs_->Count() - 1) {
            ++firstShown_;
            last = PaintTabs(&buffer);
        }
    }
    PaintButtons(&buffer);
    Canvas()->SetCopyMode(cmSrcCopy);
    Canvas()->Draw(0, 0, &buffer);
}

int TsuiTabControlTopPanel::PaintTabs(TBitmap* buffer)
{
    const int width = Width();
    // e.g. a width of 300 with 16-pixel buttons gives a narrow limit of 266 (room for both buttons
    // and 2 pixels) and a wide limit of 290.
    const int narrowLimit = width - 2 * scrollButtonWidth_ - 2;
    const int wideLimit = width - 10;
    bool activeSample = false;
    bool activeTop = true;
    bool inactiveSample = false;
    bool inactiveTopPixel = true;
    CornerFlags(activeTabImage_.get(), activeSample, activeTop);
    CornerFlags(inactiveTabImage_.get(), inactiveSample, inactiveTopPixel);
    tabHeight_ = activeTabImage_->Height();

    TCanvas* canvas = buffer->Canvas();
    const int h = inactiveTabImage_->Height();
    const int b = barImage_->Height();
    const int height = Height();
    TColor borderColor = ownerTab_ != nullptr ? ownerTab_->BorderColor() : clBlack;
    canvas->Pen()->SetColor(borderColor);
    // Rows for top tabs: inactive tabs span 0 to h and the active tab sits one row lower, spanning
    // 1 to h + 1; bottom tabs use the same ranges mirrored against the strip's height.
    int inactiveTop = 0;
    int inactiveBottom = h;
    int activeTopRow = 1;
    int activeBottom = h + 1;
    if (tabPosition_ == suiTop) {
        // With tabs on top, the bar is stretched beneath them, between the two side lines drawn
        // next.
        canvas->StretchDraw(RECT{1, h, width - 1, h + b}, barImage_.get());
        canvas->MoveTo(0, h);
        canvas->LineTo(0, h + b);
        canvas->MoveTo(width - 1, h);
        canvas->LineTo(width - 1, h + b);
    } else {
        // With tabs at the bottom, the bar lies along the strip's top edge, above the tabs.
        canvas->StretchDraw(RECT{1, 0, width - 1, b}, barImage_.get());
        canvas->MoveTo(0, 0);
        canvas->LineTo(0, b);
        canvas->MoveTo(width - 1, 0);
        canvas->LineTo(width - 1, b);
        inactiveTop = height - h;
        inactiveBottom = height;
        activeTopRow = height - h - 1;
        activeBottom = height - 1;
    }

    int x = leftMargin_;
    if (ownerTab_ != nullptr)
        canvas->Font()->Assign(ownerTab_->Font());
    int shown = 0;
    bool clipped = false;
    const int count = tabs_->Count();
    int last = count - 1;
    int limit = narrowLimit;
    EnsureTables(count);
    for (int i = 0; i < count; ++i) {
        // The wide limit applies only to the last tab, and only while no tab is scrolled off.
        limit = i == count - 1 && firstShown_ == 0 ? wideLimit : narrowLimit;
        // A hidden tab takes no width and does not count toward firstShown_.
        if (!tabShown_[i]) {
            tabWidths_[i] = 0;
            continue;
        }
        // Once a tab has been cut, later tabs are neither measured nor painted, so their widths
        // keep their earlier values.
        if (clipped)
            break;
        const AnsiString& caption = tabs_->Strings(i);
        // An empty caption gets a fixed 80 pixels; any other caption gets its text width plus 20,
        // and at least 15.
        int w = caption.empty() ? 80 : canvas->TextWidth(caption) + 20;
        w = std::max(w, 15);
        tabWidths_[i] = w;
        ++shown;
        // Shown tabs up to firstShown_ are measured but not painted; e.g. with firstShown_ at 2,
        // painting starts at leftMargin_ with the third shown tab.
        if (shown <= firstShown_)
            continue;
        const bool active = i == tabIndex_;
        RECT r{x, active ? activeTopRow : inactiveTop, x + w, active ? activeBottom : inactiveBottom};
        bool thisClipped = false;
        // A tab that would pass the limit is cut there; the loop then stops at the next shown tab,
        // and the tab before this one becomes the last tab painted whole.
        if (r.right > limit) {
            r.right = narrowLimit;
            clipped = true;
            thisClipped = true;
            last = i - 1;
            // The active tab keeps its full width in the table.
            if (!active)
                tabWidths_[i] = r.right - r.left;
        }
        if (active)
            SpitDrawHorizontal(activeTabImage_.get(), canvas, r, activeSample, activeTop);
        else
            SpitDrawHorizontal(inactiveTabImage_.get(), canvas, r, inactiveSample, inactiveTopPixel);
        x += w;
        canvas->Brush()->SetStyle(bsClear);
        if (thisClipped) {
            // A cut caption is left-aligned with padding, so that its start stays readable.
            r.left += 10;
            r.right -= 4;
            DrawTextA(canvas->Handle(), caption.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        } else {
            DrawTextA(canvas->Handle(), caption.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        // The strip with the focus frames its active tab, as a tab control does.
        if (active && Focused()) {
            RECT frame{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2};
            DrawFocusRect(canvas->Handle(), &frame);
        }
    }
    // The buttons are needed when the tabs ran past the limit or a tab was cut, and never when
    // there are no tabs.
    buttonsShown_ = (x > limit || clipped) && count > 0;
    // Returns the index of the last tab painted whole, or Count - 1 when no tab was cut.
    return last;
}

void TsuiTabControlTopPanel::PaintButtons(TBitmap* buffer)
{
    // The buttons also stay while tabs are scrolled off, so the user can scroll back.
    if (!buttonsShown_ && firstShown_ < 1)
        return;
    POINT p{0, 0};
    // A failed cursor query puts the point off the strip, so neither button is hot.
    if (!GetCursorPos(&p))
        p = POINT{-1, -1};
    p = ScreenToClient(p);
    hotButton_ = 0;
    const int x = Width() - 2 - scrollButtonWidth_;
    const int bh = scrollButtonHeight_;
    const int bufH = buffer->Height();
    int y = 0;
    if (tabPosition_ == suiTop)
        y = bufH > bh + 4 ? (bufH - bh) / 2 - 2 : 0;
    else
        y = bufH <= bh + 4 ? bufH - bh : (bufH - bh) / 2 + 2;
    const RECT right{x, y, Width() - 2, y + bh};
    const RECT left{x - scrollButtonWidth_, y, x, y + bh};
    // Frames 1 and 3 are the idle right and left buttons, and frames 2 and 4 their hot looks;
    // hotButton_ becomes 1 for the right button and -1 for the left.
    int rightFrame = 1;
    int leftFrame = 3;
    if (InRect(p, right)) {
        rightFrame = 2;
        hotButton_ = 1;
    }
    if (InRect(p, left)) {
        leftFrame = 4;
        hotButton_ = -1;
    }
    for (auto [frame, at] : {std::pair{rightFrame, right}, std::pair{leftFrame, left}}) {
        TBitmap picture;
        SUIThemeBitmap(fileTheme_, uiStyle_, SUI_THEME::ScrollButtonImage, &picture, 4, frame);
        picture.SetTransparentColor(SUITransparentColor);
        picture.SetTransparent(true);
        buffer->Canvas()->Draw(at.left, at.top, &picture);
    }
}

int TsuiTabControlTopPanel::GetInvisibleTabs() const
{
    // Finds the index at which the count of shown tabs reaches firstShown_, then counts the hidden
    // tabs up to that index; e.g. for tabs shown, hidden, shown, shown with firstShown_ 2, start
    // is 2 and the result is 1.
    int shown = 0;
    int start = 0;
    for (int i = 0; i < tabs_->Count(); ++i) {
        if (TabShown(i))
            ++shown;
        if (shown == firstShown_) {
            start = i;
            break;
        }
    }
    int hidden = 0;
    for (int i = 0; i <= start && i < tabs_->Count(); ++i)
        if (!TabShown(i))
            ++hidden;
    return hidden;
}

void TsuiTabControlTopPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::MouseDown(button, shift, x, y);
    // Only the left mouse button scrolls or selects.
    if (button != mbLeft)
        return;
    // This repaint refreshes hotButton_ from the cursor before its value is read.
    Repaint();
    if (hotButton_ == -1)
        --firstShown_;
    else if (hotButton_ == 1 && buttonsShown_)
        ++firstShown_;
    if (hotButton_ != 0) {
        // Keeps the scroll offset from dropping below 0 after the left button is pressed.
        firstShown_ = std::clamp(firstShown_, 0, tabs_->Count());
        Repaint();
        return;
    }
    // Bottom tabs answer in the rows they are painted in.
    const int top = tabPosition_ == suiTop ? 0 : Height() - tabHeight_;
    // Only clicks strictly inside the tab rows select a tab; on a bottom strip those rows start
    // tabHeight_ above the bottom edge.
    if (!(top < y && y < top + tabHeight_))
        return;
    int x0 = leftMargin_;
    // The search starts at the first painted tab; in the GetInvisibleTabs example that is 1 + 2 =
    // 3, the tab painted at leftMargin_.
    for (int i = GetInvisibleTabs() + firstShown_; i < tabs_->Count(); ++i) {
        const int w = TabWidth(i);
        // A width of -1 means the tab was never measured, so it lies past the last painted tab.
        if (w == -1)
            break;
        const int x1 = x0 + w;
        if (x0 < x && x < x1) {
            // Marks the change as the user's, so SetTabIndex consults OnChanging first.
            chosenByUser_ = true;
            SetTabIndex(i);
            scrollToActive_ = true;
            Repaint();
            scrollToActive_ = false;
            chosenByUser_ = false;
            return;
        }
        x0 = x1;
    }
}

void TsuiTabControlTopPanel::MouseMove(TShiftState shift, int x, int y)
{
    inherited::MouseMove(shift, x, y);
    if (buttonsShown_)
        Repaint();
}

bool TsuiTabControlTopPanel::TurnTab(int step)
{
    // NextTab skips tabs that TabShown reports as hidden; an unchanged index means there is
    // nowhere to go.
    const int next = TabKeys::NextTab(tabIndex_, step, tabs_->Count(), [this](int i) { return TabShown(i); });
    if (next == tabIndex_)
        return false;
    // Both flags are restored on return, including when OnChanging refuses the change.
    const TRestoreOnExit chosen(chosenByUser_);
    const TRestoreOnExit byKey(turningByKey_);
    chosenByUser_ = true;
    turningByKey_ = true;
    SetTabIndex(next);
    // False when OnChanging refused the change and the index stayed where it was.
    return tabIndex_ == next;
}

void TsuiTabControlTopPanel::KeyDown(WORD& key, TShiftState shift)
{
    inherited::KeyDown(key, shift);
    if (const int step = TabKeys::ArrowStep(key); step != 0) {
        TurnTab(step);
        key = 0;
    }
}

void TsuiTabControlTopPanel::WMGetDlgCode(TMessage& message)
{
    // Asks the dialog manager to pass arrow keys to the strip instead of using them to move the
    // focus.
    message.Result = DLGC_WANTARROWS;
}

void TsuiTabControlTopPanel::DoEnter()
{
    inherited::DoEnter();
    // The repaint shows or removes the focus frame on the active tab.
    Repaint();
}

void TsuiTabControlTopPanel::DoExit()
{
    inherited::DoExit();
    Repaint();
}

void TsuiTabControlTopPanel::SetTabIndex(int value)
{
    if (value == tabIndex_)
        return;
    // An empty list forces -1, whatever value was asked for.
    if (tabs_->Count() == 0) {
        tabIndex_ = -1;
        Repaint();
        return;
    }
    // An out-of-range value only repaints; -1 is accepted and means that no tab is active.
    if (value < -1 || value > tabs_->Count() - 1) {
        Repaint();
        return;
    }
    // OnChanging is consulted only for choices made by click or key, not for changes set from
    // code.
    if (chosenByUser_ && ownerTab_ != nullptr && ownerTab_->OnChanging) {
        bool allow = true;
        ownerTab_->OnChanging(ownerTab_, allow);
        if (!allow)
            return;
    }
    tabIndex_ = value;
    // While this flag is set, Paint scrolls the strip until the new tab is painted whole.
    scrollToActive_ = true;
    Repaint();
    scrollToActive_ = false;
    if (ownerTab_ != nullptr)
        ownerTab_->TabActive(tabIndex_);
    Repaint();
}

// ============================================================================
// TsuiTab
// ============================================================================

TsuiTab::TsuiTab(TComponent* owner, TStripFactory createTopPanel) : TCustomPanel(owner)
{
    // The factory builds the strip, so each subclass picks its class; it receives this container.
    topPanel_ = createTopPanel(this);
    topPanel_->SetParent(this);
    // Clicks on the strip are reported as clicks on the container.
    topPanel_->OnClick = TNotifyEvent::Bind<&TsuiTab::TopPanelClick>(this);
    topPanel_->OnDblClick = TNotifyEvent::Bind<&TsuiTab::TopPanelDblClick>(this);
    tabPosition_ = suiTop;
    SetText(" ");
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetBorderWidth(0);
    SetHeight(80);
    // The form's style also loads the strip's pictures, which sets its height before the strip is
    // placed below.
    SetUIStyle(GetSUIFormStyle(owner));
    topPanel_->SetBounds(0, 0, Width(), topPanel_->Height());
}

TsuiTab::~TsuiTab()
{
    // The pointer is cleared so that the handlers testing topPanel_ for null treat the strip as
    // gone.
    delete topPanel_;
    topPanel_ = nullptr;
}

void TsuiTab::Publish(TPublisher<TsuiTab>& p)
{
    p.Property("FileTheme", &TsuiTab::FileTheme, &TsuiTab::SetFileTheme);
    p.Property("UIStyle", &TsuiTab::UIStyle, &TsuiTab::SetUIStyle);
    p.Property("LeftMargin", &TsuiTab::LeftMargin, &TsuiTab::SetLeftMargin).Default(10);
    p.Color("BorderColor", &TsuiTab::BorderColor, &TsuiTab::SetBorderColor);
    p.Property("TabPosition", &TsuiTab::TabPosition, &TsuiTab::SetTabPosition).Default(suiTop);
    p.Property(
        "OnTabActive", [](TsuiTab* t) { return t->OnTabActive; },
        [](TsuiTab* t, const TTabActiveNotify& e) { t->OnTabActive = e; });
    p.Property(
        "OnChange", [](TsuiTab* t) { return t->OnChange; }, [](TsuiTab* t, const TNotifyEvent& e) { t->OnChange = e; });
    p.Property(
        "OnChanging", [](TsuiTab* t) { return t->OnChanging; },
        [](TsuiTab* t, const TTabChangingEvent& e) { t->OnChanging = e; });
}

const TMessageMap& TsuiTab::MessageMap()
{
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiTab::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TsuiTab::CMCursorChanged>(CM_CURSORCHANGED),
                                     OnMessage<&TsuiTab::CMFontChanged>(CM_FONTCHANGED),
                                     OnMessage<&TsuiTab::CMDialogKey>(CM_DIALOGKEY),
                                     OnMessage<&TsuiTab::CMControlListChange>(CM_CONTROLLISTCHANGE),
                                 });
    return map;
}

TStrings* TsuiTab::Tabs() const
{
    return topPanel_->Tabs();
}

void TsuiTab::SetTabs(TStrings* value)
{
    topPanel_->SetTabs(value);
}

int TsuiTab::TabIndex() const
{
    return topPanel_->TabIndex();
}

void TsuiTab::SetTabIndex(int value)
{
    topPanel_->SetTabIndex(value);
}

int TsuiTab::LeftMargin() const
{
    return topPanel_->LeftMargin();
}

void TsuiTab::SetLeftMargin(int value)
{
    topPanel_->SetLeftMargin(value);
}

void TsuiTab::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    // The theme goes to the strip first, so that its SetUIStyle loads pictures from the same
    // theme.
    topPanel_->SetFileTheme(fileTheme_);
    topPanel_->SetUIStyle(value);
    topPanel_->Repaint();
    UpdateUIStyle(value, fileTheme_);
    TsuiUIStyle style = value;
    // `style` receives the built-in style in effect, and fromFile records whether the file theme
    // is used.
    const bool fromFile = UsingFileTheme(fileTheme_, value, style);
    topPanel_->SetColor(SUIThemeColor(fileTheme_, value, SUI_THEME::ControlBackgroundColor));
    borderColor_ = SUIThemeColor(fileTheme_, value, SUI_THEME::ControlBorderColor);
    // The page area takes the form colour from a file theme, white under WinXP, and the control
    // colour otherwise.
    if (fromFile)
        SetColor(SUIThemeColor(fileTheme_, value, SUI_THEME::FormBackgroundColor));
    else if (style == WinXP)
        SetColor(0x00FFFFFF);
    else
        SetColor(SUIThemeColor(fileTheme_, value, SUI_THEME::ControlBackgroundColor));
    Repaint();
}

void TsuiTab::UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme)
{
    ContainerApplyUIStyle(this, style, fileTheme);
}

void TsuiTab::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiTab::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The null check keeps a removal from resetting the style when no theme was set.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

void TsuiTab::SetBorderColor(TColor value)
{
    borderColor_ = value;
    BorderColorChanged();
    Repaint();
    topPanel_->Repaint();
}

void TsuiTab::SetFont(TFont* value)
{
    Font()->Assign(value);
    topPanel_->Repaint();
}

void TsuiTab::CMFontChanged(TMessage& message)
{
    Inherited<TsuiTab>(message);
    if (topPanel_ != nullptr)
        topPanel_->Repaint();
}

void TsuiTab::SetTabPosition(TsuiTabPosition value)
{
    if (value == tabPosition_)
        return;
    tabPosition_ = value;
    topPanel_->SetTabPosition(value);
    // The strip moves to its new edge before the children are realigned to the area it has left.
    topPanel_->PlaceStrip();
    Realign();
}

void TsuiTab::CMCursorChanged(TMessage& message)
{
    // Keeps the strip's cursor matching the container's.
    if (topPanel_ != nullptr)
        topPanel_->SetCursor(Cursor());
    Inherited<TsuiTab>(message);
}

void TsuiTab::CMDialogKey(TMessage& message)
{
    // The controls inside first: a page control on a page turns its own
    // pages while the focus is in it.
    Inherited<TsuiTab>(message);
    // Either a control inside has already taken the key, or there is no strip to turn.
    if (message.Result != 0 || topPanel_ == nullptr)
        return;
    if (const int step = TabKeys::PageStep(this, message); step != 0) {
        topPanel_->TurnTab(step);
        message.Result = 1;
    }
}

void TsuiTab::CMControlListChange(TMessage& message)
{
    Inherited<TsuiTab>(message);
    if (message.WParam != 0)
        KeepStripLast();
}

void TsuiTab::Loaded()
{
    inherited::Loaded();
    KeepStripLast();
}

void TsuiTab::KeepStripLast()
{
    // Skipped while reading, when child controls are still being streamed in; Loaded calls this
    // again afterwards.
    if (topPanel_ != nullptr && topPanel_->Parent() == this && !HasState(csReading))
        topPanel_->SetTabOrder(-1);
}

void TsuiTab::TopPanelClick(TObject*)
{
    if (OnClick)
        OnClick(this);
}

void TsuiTab::TopPanelDblClick(TObject*)
{
    if (OnDblClick)
        OnDblClick(this);
}

void TsuiTab::WMEraseBkgnd(TMessage& message)
{
    message.Result = 1;
}

void TsuiTab::Paint()
{
    TCanvas* canvas = Canvas();
    RECT r = ClientRect();
    // The strip's rows are left out of the fill, because the strip paints them itself.
    const int strip = topPanel_->Height();
    if (tabPosition_ == suiTop)
        r.top += strip;
    else
        r.bottom -= strip;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    canvas->Pen()->SetColor(borderColor_);
    if (tabPosition_ == suiTop) {
        // Top tabs: the frame runs down the left side, along the bottom and up the right side,
        // open at the top where the strip's bar meets it.
        canvas->MoveTo(0, r.top - 1);
        canvas->LineTo(0, r.bottom - 1);
        canvas->LineTo(r.right - 1, r.bottom - 1);
        canvas->LineTo(r.right - 1, r.top - 1);
    } else {
        // Bottom tabs: the frame runs up the right side, along the top and down the left side,
        // open at the bottom toward the strip.
        canvas->MoveTo(r.right - 1, r.bottom - 1);
        canvas->LineTo(r.right - 1, r.top);
        canvas->LineTo(0, r.top);
        canvas->LineTo(0, r.bottom);
    }
}

void TsuiTab::AlignControls(TControl* control, RECT& rect)
{
    const int strip = topPanel_ != nullptr ? topPanel_->Height() : 0;
    // Children keep 3 pixels from every edge and stay clear of the strip; e.g. a 200-by-80
    // container with a 26-pixel strip on top leaves rows 29 to 77.
    rect.left += 3;
    rect.right -= 3;
    if (tabPosition_ == suiTop) {
        rect.bottom -= 3;
        rect.top += strip + 3;
    } else {
        rect.top += 3;
        rect.bottom -= strip + 3;
    }
    inherited::AlignControls(control, rect);
}

void TsuiTab::Resize()
{
    inherited::Resize();
    if (topPanel_ != nullptr)
        topPanel_->PlaceStrip();
}

void TsuiTab::TabActive(int tabIndex)
{
    // No events fire while loading, when TabIndex is only being restored.
    if (HasState(csLoading))
        return;
    // OnTabActive receives the new index first, and then OnChange fires.
    if (OnTabActive)
        OnTabActive(this, tabIndex);
    if (OnChange)
        OnChange(this);
}

// ============================================================================
// TsuiTabControl
// ============================================================================

TsuiTabControl::TsuiTabControl(TComponent* owner)
    : TsuiTab(owner, [](TsuiTab* tab) { return New<TsuiTabControlTopPanel>(tab, tab); })
{}

void TsuiTabControl::Publish(TPublisher<TsuiTabControl>& p)
{
    p.Property("Tabs", &TsuiTabControl::Tabs, &TsuiTabControl::SetTabs);
    p.Property("TabIndex", &TsuiTabControl::TabIndex, &TsuiTabControl::SetTabIndex);
}
