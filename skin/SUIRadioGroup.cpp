// Check and radio groups: item buttons kept in step with Items, their
// arrangement in columns, clicks, ItemIndex and the focus.
#include "skin/SUIRadioGroup.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/GraphicsObjects.h"
#include "skin/SUIMgr.h"

#include <algorithm>

// ============================================================================
// Item buttons
// ============================================================================

TsuiCheckGroupButton::TsuiCheckGroupButton(TComponent* owner, TsuiCheckGroup* group)
    : TsuiCheckBox(owner), group_(group)
{}

// Only the focused check box draws its focus mark; the group's own focus plays no part here,
// unlike in a radio item.
bool TsuiCheckGroupButton::NeedDrawFocus()
{
    return Focused();
}

TsuiRadioGroupButton::TsuiRadioGroupButton(TComponent* owner, TsuiRadioGroup* group)
    : TsuiRadioButton(owner), group_(group)
{}

bool TsuiRadioGroupButton::NeedDrawFocus()
{
    // Only the checked item draws the mark, so while the group or any item has the focus the
    // selection is what shows; an unchecked item that holds the focus draws none.
    return (group_->Focused() || Focused()) && Checked();
}

void TsuiRadioGroupButton::DoClick()
{
    // When the radio group's CanModify returns false the radio button's own click handling is
    // skipped, so the checked state stays as it was.
    if (group_->CanModify())
        TsuiRadioButton::DoClick();
}

// ============================================================================
// TsuiCheckGroup
// ============================================================================

TsuiCheckGroup::TsuiCheckGroup(TComponent* owner) : TsuiCustomGroupBox(owner), items_(std::make_unique<TStringList>())
{
    // Every change to the list, including the Assign and Clear done by SetItems, runs ItemChanged,
    // which rebuilds the buttons and lays them out again.
    items_->OnChange = MakeEvent<&TsuiCheckGroup::ItemChanged>(this);
    // The group box's constructor applied the style before this class's
    // UpdateUIStyle existed.
    SetUIStyle(UIStyle());
    // The group itself is opaque, takes its parent's colour and is the tab stop; its item buttons
    // are made non-tab-stops in UpdateButtons.
    SetTransparent(false);
    SetParentColor(true);
    SetTabStop(true);
    // A click on the group itself goes the way of an item's.
    TControl::SetOnClick(MakeEvent<&TsuiCheckGroup::ItemClick>(this));
}

TsuiCheckGroup::~TsuiCheckGroup()
{
    // Cleared before the members are destroyed, so the list can no longer call ItemChanged once
    // this destructor has run.
    items_->OnChange = {};
}

void TsuiCheckGroup::Publish(TPublisher<TsuiCheckGroup>& p)
{
    p.Property("Items", &TsuiCheckGroup::Items, &TsuiCheckGroup::SetItems);
    // These defaults match the member initialisers of one column and a top margin of 8.
    p.Property("Columns", &TsuiCheckGroup::Columns, &TsuiCheckGroup::SetColumns).Default(1);
    p.Property("TopMargin", &TsuiCheckGroup::TopMargin, &TsuiCheckGroup::SetTopMargin).Default(8);
    p.Color("FontColor", &TsuiCheckGroup::FontColor, &TsuiCheckGroup::SetFontColor);
    p.Cursor("Cursor", &TsuiCheckGroup::Cursor, &TsuiCheckGroup::SetCursor).Default(crDefault);
    p.Property("TabStop", &TsuiCheckGroup::TabStop, &TsuiCheckGroup::SetTabStop).Default(true);
    p.Property("OnClick", &TsuiCheckGroup::GetOnClick, &TsuiCheckGroup::SetOnClick);
}

const TMessageMap& TsuiCheckGroup::MessageMap()
{
    // Chained to the group box's map: focus arriving at the group is handed to an item button, and
    // font changes are copied to every button.
    static const TMessageMap map(&TsuiCustomGroupBox::MessageMap(),
                                 {
                                     OnMessage<&TsuiCheckGroup::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TsuiCheckGroup::CMGroupFontChanged>(CM_FONTCHANGED),
                                 });
    return map;
}

// --- Properties ------------------------------------------------------------------

TStrings* TsuiCheckGroup::Items() const
{
    return items_.get();
}

void TsuiCheckGroup::SetItems(TStrings* value)
{
    // The list is copied, not adopted, so the caller keeps ownership of value; null empties the
    // items.
    if (value != nullptr)
        items_->Assign(*value);
    else
        items_->Clear();
}

void TsuiCheckGroup::SetColumns(int value)
{
    // Negative counts are ignored; 0 is stored as given and ArrangeButtons lays it out as one
    // column.
    if (value < 0)
        return;
    columns_ = value;
    ArrangeButtons();
}

void TsuiCheckGroup::SetTopMargin(int value)
{
    if (value < 0)
        return;
    topMargin_ = value;
    ArrangeButtons();
}

TColor TsuiCheckGroup::FontColor() const
{
    return Font()->Color();
}

void TsuiCheckGroup::SetFontColor(TColor value)
{
    Font()->SetColor(value);
}

void TsuiCheckGroup::SetCursor(TCursor value)
{
    // The cursor goes to each existing button; buttons made later take it in UpdateButtons.
    for (TsuiCheckBox* button : buttons_)
        button->SetCursor(value);
    TControl::SetCursor(value);
}

bool TsuiCheckGroup::Checked(int index) const
{
    // The bounds test runs first, so an index outside the buttons reads false without indexing
    // buttons_.
    return index >= 0 && index < ButtonCount() && Buttons(index)->Checked();
}

void TsuiCheckGroup::SetChecked(int index, bool value)
{
    if (index >= 0 && index < ButtonCount())
        Buttons(index)->SetChecked(value);
}

bool TsuiCheckGroup::ItemEnabled(int index) const
{
    return index >= 0 && index < ButtonCount() && Buttons(index)->Enabled();
}

void TsuiCheckGroup::SetItemEnabled(int index, bool value)
{
    if (index >= 0 && index < ButtonCount())
        Buttons(index)->SetEnabled(value);
}

void TsuiCheckGroup::SetTransparent(bool value)
{
    TsuiCustomGroupBox::SetTransparent(value);
    for (TsuiCheckBox* button : buttons_)
        button->SetTransparent(value);
}

void TsuiCheckGroup::UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme)
{
    // After the base styles the frame, each button gets the same theme and style, the theme before
    // the style as in UpdateButtons, and the group's current Color.
    TsuiCustomGroupBox::UpdateUIStyle(style, fileTheme);
    for (TsuiCheckBox* button : buttons_) {
        button->SetFileTheme(fileTheme);
        button->SetUIStyle(style);
        button->SetColor(Color());
    }
}

// --- Items and buttons ---------------------------------------------------------------

TsuiCheckBox* TsuiCheckGroup::CreateAButton()
{
    return new TsuiCheckGroupButton(this, this);
}

bool TsuiCheckGroup::UpdateButtons()
{
    const int count = items_->Count();
    bool added = false;
    // Buttons are added at the end until there is one per item; each copies the group's font,
    // theme, style, transparency and cursor, and reports clicks to ItemClick.
    while (ButtonCount() < count) {
        TsuiCheckBox* button = CreateAButton();
        button->SetParent(this);
        button->Font()->Assign(Font());
        button->SetAutoSize(true);
        button->SetFileTheme(FileTheme());
        button->SetUIStyle(UIStyle());
        button->SetTransparent(Transparent());
        button->SetParentColor(true);
        button->SetTabStop(false);
        button->OnClick = MakeEvent<&TsuiCheckGroup::ItemClick>(this);
        button->SetCursor(Cursor());
        buttons_.push_back(button);
        added = true;
    }
    // Surplus buttons are freed from the end, so every remaining button keeps the index of its
    // item.
    while (ButtonCount() > count) {
        TsuiCheckBox* last = buttons_.back();
        buttons_.pop_back();
        delete last;
    }
    // Every caption is reset, since an edit can rename lines without changing the count.
    for (int i = 0; i < count; ++i) {
        Buttons(i)->SetCaption(items_->Strings(i));
        Buttons(i)->SetAutoSize(true);
    }
    return added;
}

void TsuiCheckGroup::ItemChanged(TObject*)
{
    const bool added = UpdateButtons();
    ArrangeButtons();
    if (added) {
        // Through the setter, so the new buttons take the group's
        // transparency.
        const bool transparent = Transparent();
        SetTransparent(!transparent);
        SetTransparent(transparent);
    }
}

void TsuiCheckGroup::ArrangeButtons()
{
    const int count = ButtonCount();
    // With no buttons, rows would be 0 and the divisions below would divide by zero.
    if (count == 0)
        return;
    RECT r = GetClient();
    r.top += topMargin_;
    const int height = r.bottom - r.top;
    const int columns = std::max(columns_, 1);
    // The first column fills top to bottom before the next: 5 items in 2 columns give rows = 3,
    // items 0-2 in column 0 and 3-4 in column 1. With 100 pixels below the margin, rowHeight = 33
    // and top0 = (100 % 3) / 2 + top = top. Columns are (Width - 10) / columns wide and buttons
    // sit 8 pixels in.
    const int rows = (count + columns - 1) / columns;
    const int columnWidth = (Width() - 10) / columns;
    const int rowHeight = height / rows;
    const int top0 = (height % rows) / 2 + r.top;
    for (int i = 0; i < count; ++i) {
        TsuiCheckBox* button = Buttons(i);
        const int column = i / rows;
        const int row = i % rows;
        // Right to left, columns run from the right edge and each button is placed by its right
        // side, 8 pixels in.
        const int left = BiDiMode() == bdRightToLeft ? Width() - column * columnWidth - 8 - button->Width()
                                                     : column * columnWidth + 8;
        button->SetBounds(left, row * rowHeight + top0, button->Width(), button->Height());
    }
}

void TsuiCheckGroup::Resize()
{
    TsuiCustomGroupBox::Resize();
    // Laid out again on every resize, because column width and row height come from the current
    // size.
    ArrangeButtons();
}

// --- Clicks and focus ------------------------------------------------------------------

void TsuiCheckGroup::ItemClick(TObject*)
{
    // The user's OnClick is held back while the component is loading.
    NewClick();
    if (!ComponentState().Contains(csLoading) && OnClick.Assigned())
        OnClick(this);
}

void TsuiCheckGroup::FocusUpdate()
{
    // The check group gives the focus to its first item, and only when the group can take the
    // focus.
    if (ButtonCount() > 0 && CanFocus())
        Buttons(0)->SetFocus();
}

void TsuiCheckGroup::WMSetFocus(TMessage& message)
{
    Inherited<TsuiCheckGroup>(message);
    FocusUpdate();
}

void TsuiCheckGroup::CMGroupFontChanged(TMessage& message)
{
    Inherited<TsuiCheckGroup>(message);
    // Each button holds its own copy of the font, so a change of the group's Font reaches them
    // only through this message.
    for (TsuiCheckBox* button : buttons_)
        button->Font()->Assign(Font());
}

// ============================================================================
// TsuiRadioGroup
// ============================================================================

TsuiRadioGroup::TsuiRadioGroup(TComponent* owner) : TsuiCheckGroup(owner) {}

void TsuiRadioGroup::Publish(TPublisher<TsuiRadioGroup>& p)
{
    p.Property("ItemIndex", &TsuiRadioGroup::ItemIndex, &TsuiRadioGroup::SetItemIndex).Default(-1);
}

TsuiCheckBox* TsuiRadioGroup::CreateAButton()
{
    return new TsuiRadioGroupButton(this, this);
}

int TsuiRadioGroup::ItemIndex() const
{
    // The selection is read back from the buttons rather than stored; the first checked one wins.
    for (int i = 0; i < ButtonCount(); ++i) {
        if (Buttons(i)->Checked())
            return i;
    }
    return -1;
}

void TsuiRadioGroup::SetItemIndex(int value)
{
    // Bounded by Items, not by the buttons; the second test below covers any gap between the two
    // counts.
    if (value < -1 || value >= Items()->Count())
        return;
    if (value == -1) {
        for (int i = 0; i < ButtonCount(); ++i)
            Buttons(i)->SetChecked(false);
        return;
    }
    // Only the chosen button is set here; no other button is unchecked by this method.
    if (value < ButtonCount())
        Buttons(value)->SetChecked(true);
}

void TsuiRadioGroup::FocusUpdate()
{
    // The radio group focuses its checked item; with nothing checked it moves the focus nowhere.
    const int index = ItemIndex();
    if (index >= 0 && index < Items()->Count())
        Buttons(index)->SetFocus();
}
