// The skinned data-aware controls.
//
// Contents: TsuiDBCheckBox | TsuiDBRadioGroup | TsuiNavButton and the
// navigator | TsuiDBGrid (its coupled bars) | TsuiDBEdit, TsuiDBImage |
// TsuiDBMemo | TsuiDBListBox, TsuiDBLookupListBox | TsuiDBComboBox,
// TsuiDBLookupComboBox
#include "skin/SUIDBCtrls.h"

#include "platform/classes/TypInfo.h"
#include "platform/db/BooleanField.h"
#include "platform/db/Field.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ActionList.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Timer.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/SUIScrollBar.h"
#include "skin/Suipublic.h"

#include <algorithm>
#include <string_view>

namespace {

// Whether `text` is one of the ";"-separated items of `list` (any case).
bool ValueMatch(const AnsiString& list, const AnsiString& text)
{
    // Items are cut at each ';' and each piece is compared case-insensitively with `text`. For
    // list "Yes;Y;T" and text "y", the first pass compares "Yes" (no match) and the second
    // compares "Y" (match). When no ';' remains, find returns npos and min clamps it to the list's
    // size. The `<=` condition means a trailing ';' adds one more, empty item, and an empty list
    // is tested as one empty item. The loop stops once start passes the end.
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (AnsiCompareText(list.substr(start, end - start), text) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// With no ';' in the list, find returns npos and substr keeps the whole string. For "Yes;Y" the
// result is "Yes". This is the item that gets written back to the field.
AnsiString FirstItem(const AnsiString& list)
{
    return list.substr(0, list.find(';'));
}

// Backspace and space ask the record into edit mode, Escape shows the
// field's value again.
void DataKeyPress(TFieldDataLink& link, char key)
{
    // Any other key leaves the link untouched. Callers run their base class's key handling before
    // this.
    switch (key) {
    case 8:
    case 32: link.Edit(); break;
    case 27: link.Reset(); break;
    default: break;
    }
}

}  // namespace

// ===== TsuiDBCheckBox ===============================================================

TsuiDBCheckBox::TsuiDBCheckBox(TComponent* owner) : TFieldBound<TsuiCheckBox>(owner)
{
    // Adds csReplicatable to the styles inherited from the checkbox.
    TControlStyle style = ControlStyle();
    style << csReplicatable;
    SetControlStyle(style);
    // The box shows unchecked until a field supplies a state.
    SetState(cbUnchecked);
    // The link calls DataChange to read the field into the box and UpdateData to write the box
    // back into the field.
    binding_.Link().OnDataChange = MakeEvent<&TsuiDBCheckBox::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TsuiDBCheckBox::UpdateData>(this);
}

TsuiDBCheckBox::~TsuiDBCheckBox() = default;

void TsuiDBCheckBox::Publish(TPublisher<TsuiDBCheckBox>& p)
{
    // The binding's own properties come first, then the two value lists.
    PublishFieldBinding(p);
    p.Property("ValueChecked", &TsuiDBCheckBox::ValueChecked, &TsuiDBCheckBox::SetValueChecked);
    p.Property("ValueUnchecked", &TsuiDBCheckBox::ValueUnchecked, &TsuiDBCheckBox::SetValueUnchecked);
}

const TMessageMap& TsuiDBCheckBox::MessageMap()
{
    // Built once and chained to the checkbox's map, so every other message still reaches the base
    // handlers.
    static const TMessageMap map(&TsuiCheckBox::MessageMap(),
                                 {
                                     OnMessage<&TsuiDBCheckBox::CMGetDataLink>(CM_GETDATALINK),
                                 });
    return map;
}

void TsuiDBCheckBox::SetValueChecked(const AnsiString& value)
{
    valueChecked_ = value;
    // Re-reads the field, so the shown state follows the new list at once.
    DataChange(this);
}

void TsuiDBCheckBox::SetValueUnchecked(const AnsiString& value)
{
    valueUnchecked_ = value;
    // Re-reads the field, as with the checked list. FieldState does not consult this list, so the
    // re-read only refreshes the box.
    DataChange(this);
}

TCheckBoxState TsuiDBCheckBox::FieldState() const
{
    // A missing field and a null value both read as unchecked.
    TField* field = binding_.Field();
    if (field == nullptr || field->IsNull())
        return cbUnchecked;
    // Boolean fields are read through their boolean value, and the value lists are ignored for
    // them.
    if (dynamic_cast<TBooleanField*>(field) != nullptr)
        return field->AsBoolean() ? cbChecked : cbUnchecked;
    // Any other field is checked when its text is one of the ValueChecked items. For example,
    // "True;Yes" with field text "yes" gives cbChecked. Text that matches none of those items,
    // including an item of ValueUnchecked, gives cbUnchecked.
    return ValueMatch(valueChecked_, field->Text()) ? cbChecked : cbUnchecked;
}

void TsuiDBCheckBox::DataChange(TObject*)
{
    SetState(FieldState());
}

void TsuiDBCheckBox::UpdateData(TObject*)
{
    // Without a field, nothing is written.
    TField* field = binding_.Field();
    if (field == nullptr)
        return;
    // A boolean field gets the checked flag directly. Other fields get the first item of the list
    // for the current state, so ValueChecked "Yes;Y" writes "Yes".
    if (dynamic_cast<TBooleanField*>(field) != nullptr)
        field->SetAsBoolean(Checked());
    else
        field->SetText(FirstItem(Checked() ? valueChecked_ : valueUnchecked_));
}

void TsuiDBCheckBox::DoClick()
{
    // The click only takes effect if the link can put the record into edit mode. Otherwise the box
    // is not toggled, so it never shows a state the field cannot hold.
    if (!binding_.Link().Edit())
        return;
    TsuiCheckBox::DoClick();
    // Marks the record as changed, so the link later asks UpdateData to write the new state.
    binding_.Link().Modified();
}

void TsuiDBCheckBox::KeyPress(char& key)
{
    TsuiCheckBox::KeyPress(key);
    // The base handler runs first, then the data keys act on the link.
    DataKeyPress(binding_.Link(), key);
}

void TsuiDBCheckBox::DoExit()
{
    // Any pending change is written to the record before the base exit handling runs, with this
    // control passed as the one involved.
    binding_.UpdateRecordOnExit(this);
    TsuiCheckBox::DoExit();
}

bool TsuiDBCheckBox::ExecuteAction(TBasicAction* action)
{
    // The data link is offered the action only when the checkbox's own handling declines it.
    return TsuiCheckBox::ExecuteAction(action) || DataLinkExecuteAction(binding_.Link(), action);
}

bool TsuiDBCheckBox::UpdateAction(TBasicAction* action)
{
    return TsuiCheckBox::UpdateAction(action) || DataLinkUpdateAction(binding_.Link(), action);
}

bool TsuiDBCheckBox::UseRightToLeftAlignment() const
{
    // The decision uses the bound field, which may be null when none is set.
    return DBUseRightToLeftAlignment(this, binding_.Field());
}

void TsuiDBCheckBox::CMGetDataLink(TMessage& message)
{
    // Answers CM_GETDATALINK with the address of the binding's link, cast to LRESULT.
    message.Result = reinterpret_cast<LRESULT>(&binding_.Link());
}

// ===== TsuiDBRadioGroup =============================================================

TsuiDBRadioGroup::TsuiDBRadioGroup(TComponent* owner)
    : TFieldBound<TsuiRadioGroup>(owner), values_(std::make_unique<TStringList>())
{
    // The group itself is not a tab stop.
    SetTabStop(false);
    // The link's events are wired here as in the checkbox: reading the field selects a button, and
    // writing stores value_.
    binding_.Link().OnDataChange = MakeEvent<&TsuiDBRadioGroup::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TsuiDBRadioGroup::UpdateData>(this);
}

TsuiDBRadioGroup::~TsuiDBRadioGroup() = default;

void TsuiDBRadioGroup::Publish(TPublisher<TsuiDBRadioGroup>& p)
{
    PublishFieldBinding(p);
    p.Property("Values", &TsuiDBRadioGroup::Values, &TsuiDBRadioGroup::SetValues);
    p.Property("OnChange", &TsuiDBRadioGroup::GetOnChange, &TsuiDBRadioGroup::SetOnChange);
}

const TMessageMap& TsuiDBRadioGroup::MessageMap()
{
    static const TMessageMap map(&TsuiRadioGroup::MessageMap(),
                                 {
                                     OnMessage<&TsuiDBRadioGroup::CMGetDataLink>(CM_GETDATALINK),
                                 });
    return map;
}

void TsuiDBRadioGroup::SetItems(TStrings* value)
{
    // New captions can change what each button stands for, so the selection is worked out again.
    TsuiRadioGroup::SetItems(value);
    ButtonsChanged();
}

TStrings* TsuiDBRadioGroup::Values() const
{
    return values_.get();
}

void TsuiDBRadioGroup::SetValues(TStrings* value)
{
    // A null list clears the values, and every button then falls back to its caption.
    if (value != nullptr)
        values_->Assign(*value);
    else
        values_->Clear();
    ButtonsChanged();
}

AnsiString TsuiDBRadioGroup::ButtonValue(int index) const
{
    // A button's value is its Values entry when that entry exists and is not empty, otherwise its
    // caption. With Items {"Red","Green"} and Values {"R",""}, button 0 gives "R" and button 1
    // gives "Green". An index outside the items gives an empty string.
    if (index >= 0 && index < values_->Count() && !values_->Strings(index).empty())
        return values_->Strings(index);
    if (index >= 0 && index < Items()->Count())
        return Items()->Strings(index);
    return {};
}

void TsuiDBRadioGroup::SetValue(const AnsiString& value)
{
    // Returns early when the value is unchanged, so Change does not fire again for the same value.
    if (value == value_)
        return;
    // The button is selected before value_ is stored and before Change fires.
    SelectButtonOf(value);
    value_ = value;
    Change();
}

void TsuiDBRadioGroup::SelectButtonOf(const AnsiString& value)
{
    // The first button whose value matches wins. When none matches, found stays -1 and the
    // selection is cleared.
    int found = -1;
    for (int i = 0; i < Items()->Count(); ++i) {
        if (ButtonValue(i) == value) {
            found = i;
            break;
        }
    }
    // While the index is set from code, inSetValue_ makes NewClick ignore the resulting click.
    // TRestoreOnExit puts back the previous flag even if SetItemIndex throws.
    TRestoreOnExit<bool> restore(inSetValue_);
    inSetValue_ = true;
    SetItemIndex(found);
}

// New captions or values may name the value shown: its button is selected
// again even when the value itself stays.
void TsuiDBRadioGroup::ButtonsChanged()
{
    // When the field text equals value_, SetValue returns early without reselecting, so the next
    // line selects the button explicitly.
    DataChange(this);
    SelectButtonOf(value_);
}

void TsuiDBRadioGroup::DataChange(TObject*)
{
    TField* field = binding_.Field();
    // Without a field the value becomes empty. That deselects every button unless one of them
    // resolves to an empty value.
    SetValue(field != nullptr ? field->Text() : AnsiString());
}

void TsuiDBRadioGroup::UpdateData(TObject*)
{
    // Stores the current value as the field's text. Without a field, nothing is written.
    if (TField* field = binding_.Field())
        field->SetText(value_);
}

void TsuiDBRadioGroup::NewClick()
{
    // Clicks caused by SelectButtonOf are ignored, so only the user's choices change the value.
    if (inSetValue_)
        return;
    // With no button selected, value_ is left as it was.
    if (ItemIndex() >= 0)
        SetValue(ButtonValue(ItemIndex()));
    // The record is marked modified only when the link is already in edit mode.
    if (binding_.Link().Editing())
        binding_.Link().Modified();
}

bool TsuiDBRadioGroup::CanModify()
{
    // A button may only be chosen when the link can put the record into edit mode. The result of
    // Edit is that answer.
    return binding_.Link().Edit();
}

void TsuiDBRadioGroup::Change()
{
    // OnChange is optional, and it fires only from SetValue after the value has really changed.
    if (OnChange.Assigned())
        OnChange(this);
}

void TsuiDBRadioGroup::KeyPress(char& key)
{
    TsuiRadioGroup::KeyPress(key);
    DataKeyPress(binding_.Link(), key);
}

void TsuiDBRadioGroup::DoExit()
{
    // The control handed on is the selected button, or the first button when none is selected, or
    // the group itself when it has no items.
    TWinControl* focus = this;
    if (Items()->Count() > 0)
        focus = Buttons(ItemIndex() >= 0 ? ItemIndex() : 0);
    binding_.UpdateRecordOnExit(focus);
    TsuiRadioGroup::DoExit();
}

bool TsuiDBRadioGroup::ExecuteAction(TBasicAction* action)
{
    return TsuiRadioGroup::ExecuteAction(action) || DataLinkExecuteAction(binding_.Link(), action);
}

bool TsuiDBRadioGroup::UpdateAction(TBasicAction* action)
{
    return TsuiRadioGroup::UpdateAction(action) || DataLinkUpdateAction(binding_.Link(), action);
}

void TsuiDBRadioGroup::Loaded()
{
    // After streaming, items and values have all been read, whatever their order. The buttons are
    // then resolved once against the field.
    TFieldBound<TsuiRadioGroup>::Loaded();
    ButtonsChanged();
}

void TsuiDBRadioGroup::CMGetDataLink(TMessage& message)
{
    // Answers CM_GETDATALINK with the link's address, as the checkbox does.
    message.Result = reinterpret_cast<LRESULT>(&binding_.Link());
}

// ===== TsuiNavButton ================================================================

TsuiNavButton::TsuiNavButton(TComponent* owner) : TsuiButton(owner)
{
    // Buttons never take tab focus; the navigator itself handles the keyboard.
    SetTabStop(false);
}

TsuiNavButton::~TsuiNavButton() = default;

TsuiDBNavigator* TsuiNavButton::Navigator() const
{
    // Null when the parent is not a navigator, and callers check for that.
    return dynamic_cast<TsuiDBNavigator*>(Parent());
}

void TsuiNavButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TsuiButton::MouseDown(button, shift, x, y);
    // Only buttons with allowTimer_ repeat. The navigator sets it for Prior and Next. The timer is
    // created on first use without an owner and held by repeatTimer_. Every press restarts it with
    // a 400 ms first delay.
    if (allowTimer_) {
        if (repeatTimer_ == nullptr)
            repeatTimer_ = std::make_unique<TTimer>(nullptr);
        repeatTimer_->SetOnTimer(MakeEvent<&TsuiNavButton::TimerExpired>(this));
        repeatTimer_->SetInterval(400);
        repeatTimer_->SetEnabled(true);
    }
}

void TsuiNavButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TsuiButton::MouseUp(button, shift, x, y);
    // Releasing the mouse stops the repeat.
    if (repeatTimer_ != nullptr)
        repeatTimer_->SetEnabled(false);
}

void TsuiNavButton::TimerExpired(TObject*)
{
    // After the first delay, repeats come every 100 ms.
    repeatTimer_->SetInterval(100);
    // A click repeats only while the button is still pressed and still holds the mouse capture.
    if (IsMouseDown() && HandleAllocated() && GetCapture() == Handle()) {
        try {
            if (TsuiDBNavigator* navigator = Navigator())
                navigator->ClickHandler(this);
        } catch (...) {
            // A failing action stops the timer before the exception propagates, so it is not
            // retried every 100 ms.
            repeatTimer_->SetEnabled(false);
            throw;
        }
    }
}

void TsuiNavButton::Paint()
{
    TsuiButton::Paint();
    TsuiDBNavigator* navigator = Navigator();
    // Only the navigator's focused button, and only while the navigator has focus, gets a focus
    // rectangle.
    if (navigator == nullptr || !navigator->Focused() || navigator->FocusedButton() != index_)
        return;
    RECT r = ClientRect();
    // The rectangle sits 3 pixels inside the face. When the button is pressed it shifts 1 pixel
    // right and down, following the pressed face.
    InflateRect(&r, -3, -3);
    if (IsMouseDown())
        OffsetRect(&r, 1, 1);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Font()->SetColor(clBtnShadow);
    Canvas()->DrawFocusRect(r);
}

// ===== TsuiNavDataLink ==============================================================

TsuiNavDataLink::TsuiNavDataLink(TsuiDBNavigator* navigator) : navigator_(navigator)
{
    // Marks the link as a visual control.
    SetVisualControl(true);
}

TsuiNavDataLink::~TsuiNavDataLink()
{
    // Cleared on destruction. The handlers below check navigator_ before forwarding to it.
    navigator_ = nullptr;
}

void TsuiNavDataLink::ActiveChanged()
{
    // A change in the data set's active state is forwarded to the navigator.
    if (navigator_ != nullptr)
        navigator_->ActiveChanged();
}

void TsuiNavDataLink::DataSetChanged()
{
    // Record or position changes update the move and delete buttons.
    if (navigator_ != nullptr)
        navigator_->DataChanged();
}

void TsuiNavDataLink::EditingChanged()
{
    // Edit-state changes update the insert, edit, post, cancel and refresh buttons.
    if (navigator_ != nullptr)
        navigator_->EditingChanged();
}

// ===== TsuiDBNavigator ==============================================================

namespace {

// One hint per button, in the same order as kAllButtons. InitHints reads this list by each
// button's TNavigateBtn value.
const char* const kDefaultHints[10] = {"First record",  "Prior record", "Next record", "Last record", "Insert record",
                                       "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data"};

// The code treats each TNavigateBtn as its position in this list. buttons_ and the hint lists are
// indexed by it, and KeyDown steps through it as an integer from nbFirst to nbRefresh.
constexpr TNavigateBtn kAllButtons[10] = {nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                                          nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};

}  // namespace

TsuiDBNavigator::TsuiDBNavigator(TComponent* owner)
    : TCustomPanel(owner), dataLink_(std::make_unique<TsuiNavDataLink>(this)), hints_(std::make_unique<TStringList>())
{
    // The panel accepts no child controls, does not set a caption, and paints opaquely.
    TControlStyle style = ControlStyle();
    style >> csAcceptsControls;
    style >> csSetCaption;
    style << csOpaque;
    SetControlStyle(style);
    // Any edit to the custom hint list is applied to the buttons through HintsChanged.
    hints_->OnChange = MakeEvent<&TsuiDBNavigator::HintsChanged>(this);
    // The buttons must exist before InitHints writes their hints.
    InitButtons();
    InitHints();
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetTabStop(false);
    // Goes through this class's SetBounds, which lays out the buttons while no handle exists.
    SetBounds(Left(), Top(), 250, 30);
    buttonWidth_ = 0;
    focusedButton_ = nbFirst;
    confirmDelete_ = true;
    SetFullRepaint(false);
    SetUIStyle(GetSUIFormStyle(owner));
    // No data source is set yet, so this disables every button.
    ActiveChanged();
}

TsuiDBNavigator::~TsuiDBNavigator()
{
    // Members are released in this order: default hints, then the link (whose destructor clears
    // its navigator pointer), then the custom hints.
    defaultHints_.reset();
    dataLink_.reset();
    hints_.reset();
}

void TsuiDBNavigator::Publish(TPublisher<TsuiDBNavigator>& p)
{
    p.Property("FileTheme", &TsuiDBNavigator::FileTheme, &TsuiDBNavigator::SetFileTheme);
    p.Property("UIStyle", &TsuiDBNavigator::UIStyle, &TsuiDBNavigator::SetUIStyle);
    p.Property("DataSource", &TsuiDBNavigator::DataSource, &TsuiDBNavigator::SetDataSource);
    // Properties with a Default are not written when they equal it, so a navigator that shows all
    // buttons stores no VisibleButtons.
    p.Property("VisibleButtons", &TsuiDBNavigator::VisibleButtons, &TsuiDBNavigator::SetVisibleButtons)
        .Default(AllNavigateButtons);
    p.Cursor("Cursor", &TsuiDBNavigator::Cursor, &TsuiDBNavigator::SetCursor).Default(crDefault);
    p.Property("Hints", &TsuiDBNavigator::Hints, &TsuiDBNavigator::SetHints);
    p.Property("ConfirmDelete", &TsuiDBNavigator::ConfirmDelete, &TsuiDBNavigator::SetConfirmDelete).Default(true);
    p.Property("TabStop", &TsuiDBNavigator::TabStop, &TsuiDBNavigator::SetTabStop).Default(false);
}

const TMessageMap& TsuiDBNavigator::MessageMap()
{
    // Chained to the panel's map. Size and position messages drive the layout, focus messages
    // repaint the focused button, and enabled changes refresh the buttons.
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiDBNavigator::WMSize>(WM_SIZE),
                                     OnMessage<&TsuiDBNavigator::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TsuiDBNavigator::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TsuiDBNavigator::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TsuiDBNavigator::WMWindowPosChanging>(WM_WINDOWPOSCHANGING),
                                     OnMessage<&TsuiDBNavigator::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                 });
    return map;
}

void TsuiDBNavigator::InitButtons()
{
    // The smallest button is 20 by 18 pixels. CalcMinSize builds the navigator's minimum from it.
    minButtonSize_ = POINT{20, 18};
    TBitmap strip;
    // One bitmap resource holds the glyphs of all ten buttons side by side.
    strip.LoadFromResourceName(HInstance, "DBNAV_BUTTON");
    int x = 0;
    for (const TNavigateBtn index : kAllButtons) {
        auto* button = new TsuiNavButton(this);
        button->SetSpacing(-1);
        button->SetIndex(index);
        // Each button's visibility comes from visibleButtons_ at creation.
        button->SetVisible(visibleButtons_.Contains(index));
        button->SetEnabled(true);
        button->SetBounds(x, 0, minButtonSize_.x, minButtonSize_.y);
        TBitmap glyph;
        // Cuts the strip into 10 parts and takes part index+1, so nbFirst gets the first glyph.
        SpitBitmap(&strip, &glyph, 10, static_cast<int>(index) + 1);
        button->SetGlyph(&glyph);
        button->SetEnabled(false);
        button->SetEnabled(true);
        // Clicks and presses of every button go to the navigator, which reads the button's index
        // to find the action.
        button->OnClick = MakeEvent<&TsuiDBNavigator::ClickHandler>(this);
        button->OnMouseDown = MakeEvent<&TsuiDBNavigator::BtnMouseDown>(this);
        button->SetParent(this);
        buttons_[index] = button;
        // The buttons start 20 pixels apart. SetSize later spreads them over the real width.
        x += minButtonSize_.x;
    }
    // Only Prior and Next repeat while held.
    buttons_[nbPrior]->SetAllowTimer(true);
    buttons_[nbNext]->SetAllowTimer(true);
}

void TsuiDBNavigator::InitHints()
{
    // The default list is built once and kept for the navigator's lifetime.
    if (defaultHints_ == nullptr) {
        defaultHints_ = std::make_unique<TStringList>();
        for (const char* hint : kDefaultHints)
            defaultHints_->Add(hint);
    }
    // Every button first gets its default hint.
    for (const TNavigateBtn index : kAllButtons)
        buttons_[index]->SetHint(defaultHints_->Strings(index));
    // Non-empty custom entries then override by position, and entries past the tenth are ignored.
    // With custom hints {"", "Back"}, First keeps "First record" and Prior gets "Back".
    for (int i = 0; i < std::min(hints_->Count(), 10); ++i) {
        if (!hints_->Strings(i).empty())
            buttons_[i]->SetHint(hints_->Strings(i));
    }
}

void TsuiDBNavigator::HintsChanged(TObject*)
{
    InitHints();
}

TStrings* TsuiDBNavigator::Hints() const
{
    const TComponentState state = ComponentState();
    // In the designer, outside streaming, an empty custom list shows the defaults so they can be
    // seen and edited. Streaming always sees hints_, so the defaults themselves are not stored.
    if (state.Contains(csDesigning) && !state.Contains(csReading) && !state.Contains(csWriting) && hints_->Count() == 0)
        return defaultHints_.get();
    return hints_.get();
}

void TsuiDBNavigator::SetHints(TStrings* value)
{
    // A list whose text equals the defaults clears the custom list instead of copying it, and a
    // null list clears it too. In both cases the buttons fall back to the defaults through
    // HintsChanged.
    if (value != nullptr && defaultHints_ != nullptr && value->Text() == defaultHints_->Text())
        hints_->Clear();
    else if (value != nullptr)
        hints_->Assign(*value);
    else
        hints_->Clear();
}

// --- Theme -----------------------------------------------------------------------------

void TsuiDBNavigator::SetUIStyle(TsuiUIStyle value)
{
    // Every button takes the navigator's current file theme and the new style.
    uiStyle_ = value;
    for (TsuiNavButton* button : buttons_) {
        button->SetFileTheme(fileTheme_);
        button->SetUIStyle(value);
    }
    Repaint();
}

void TsuiDBNavigator::SetFileTheme(TsuiFileTheme* value)
{
    // After the theme is swapped, the current style is applied again so the buttons pick it up.
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiDBNavigator::SetCursor(TCursor value)
{
    // The buttons cover the panel, so the cursor is passed on to each of them.
    cursor_ = value;
    TCustomPanel::SetCursor(value);
    for (TsuiNavButton* button : buttons_)
        button->SetCursor(value);
}

// No children are reported, so the buttons are never streamed. The constructor creates them again
// each time.
void TsuiDBNavigator::GetChildren(const TGetChildProc&, TComponent*) {}

void TsuiDBNavigator::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // Only removals matter here.
    if (operation != opRemove)
        return;
    // A data source that is going away is detached before the link would keep a stale pointer.
    if (dataLink_ != nullptr && component == DataSource())
        SetDataSource(nullptr);
    if (component == fileTheme_ && fileTheme_ != nullptr) {
        // Losing the file theme falls back to the DeepBlue style.
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

// --- Data ------------------------------------------------------------------------------

TDataSource* TsuiDBNavigator::DataSource() const
{
    return dataLink_->DataSource();
}

void TsuiDBNavigator::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    // While loading, the button state waits for Loaded.
    if (!Loading())
        ActiveChanged();
    // Registers for removal notice, so Notification can detach the source.
    if (value != nullptr)
        value->FreeNotification(this);
}

void TsuiDBNavigator::SetButtonEnabled(TNavigateBtn button, bool value)
{
    buttons_[button]->SetEnabled(value);
}

void TsuiDBNavigator::DataChanged()
{
    // The data set is used only when active is true: && stops before dataSet->Bof() otherwise.
    const bool active = Enabled() && dataLink_->Active();
    TDataSet* dataSet = dataLink_->DataSet();
    // First and Prior need the cursor not to be at the beginning; Next and Last need it not to be
    // at the end.
    const bool upEnable = active && !dataSet->Bof();
    const bool downEnable = active && !dataSet->Eof();
    SetButtonEnabled(nbFirst, upEnable);
    SetButtonEnabled(nbPrior, upEnable);
    SetButtonEnabled(nbNext, downEnable);
    SetButtonEnabled(nbLast, downEnable);
    // Delete also needs a modifiable data set that is not empty, since Bof and Eof both true means
    // no records.
    SetButtonEnabled(nbDelete, active && dataSet->CanModify() && !(dataSet->Bof() && dataSet->Eof()));
}

void TsuiDBNavigator::EditingChanged()
{
    // Insert and Refresh need only a modifiable active data set. Edit is offered outside edit
    // mode, and Post and Cancel only inside it.
    const bool canModify = Enabled() && dataLink_->Active() && dataLink_->DataSet()->CanModify();
    SetButtonEnabled(nbInsert, canModify);
    SetButtonEnabled(nbEdit, canModify && !dataLink_->Editing());
    SetButtonEnabled(nbPost, canModify && dataLink_->Editing());
    SetButtonEnabled(nbCancel, canModify && dataLink_->Editing());
    SetButtonEnabled(nbRefresh, canModify);
}

void TsuiDBNavigator::ActiveChanged()
{
    // A disabled navigator or an inactive link disables all ten buttons.
    if (!(Enabled() && dataLink_->Active())) {
        for (const TNavigateBtn index : kAllButtons)
            SetButtonEnabled(index, false);
        return;
    }
    // Otherwise both groups of buttons are worked out from the data set.
    DataChanged();
    EditingChanged();
}

void TsuiDBNavigator::CMEnabledChanged(TMessage& message)
{
    // The base handler runs first, so Enabled() already holds the new state.
    Inherited<TsuiDBNavigator>(message);
    if (!Loading())
        ActiveChanged();
}

void TsuiDBNavigator::Loaded()
{
    inherited::Loaded();
    // SetSize may widen the streamed size or round its width. When it does, the panel's own
    // SetBounds applies the change, bypassing this class's override.
    int width = Width();
    int height = Height();
    SetSize(width, height);
    if (width != Width() || height != Height())
        TCustomPanel::SetBounds(Left(), Top(), width, height);
    // Streamed hints are now in hints_, so the button hints are applied again before the button
    // state is set.
    InitHints();
    ActiveChanged();
}

// --- Clicks ----------------------------------------------------------------------------

void TsuiDBNavigator::ClickHandler(TObject* sender)
{
    // Reached from each button's OnClick and from a repeating button's timer, so the sender is
    // always a navigator button.
    BtnClick(static_cast<TsuiNavButton*>(sender)->Index());
}

void TsuiDBNavigator::BtnClick(TNavigateBtn button)
{
    const bool designing = ComponentState().Contains(csDesigning);
    // Nothing happens to the data unless a data source is set and its state is not inactive.
    if (DataSource() != nullptr && DataSource()->State() != dsInactive) {
        // BeforeAction and OnClick are not called in the designer.
        if (!designing && BeforeAction.Assigned())
            BeforeAction(this, button);
        TDataSet* dataSet = DataSource()->DataSet();
        switch (button) {
        case nbFirst: dataSet->First(); break;
        case nbPrior: dataSet->Prior(); break;
        case nbNext: dataSet->Next(); break;
        case nbLast: dataSet->Last(); break;
        case nbInsert: dataSet->Insert(); break;
        case nbEdit: dataSet->Edit(); break;
        case nbCancel: dataSet->Cancel(); break;
        case nbPost: dataSet->Post(); break;
        case nbRefresh: dataSet->Refresh(); break;
        case nbDelete:
            // Without confirmation the record is deleted at once. With it, any answer other than
            // Cancel deletes it.
            if (!confirmDelete_ ||
                MessageDlg("Delete record?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) != mrCancel)
                dataSet->Delete();
            break;
        }
    }
    // OnClick fires even when no data action was taken.
    if (!designing && OnClick.Assigned())
        OnClick(this, button);
}

void TsuiDBNavigator::BtnMouseDown(TObject* sender, TMouseButton, TShiftState, int, int)
{
    const TNavigateBtn old = focusedButton_;
    // Pressing a button makes it the focused button before any focus change.
    focusedButton_ = static_cast<TsuiNavButton*>(sender)->Index();
    if (TabStop() && !Focused() && CanFocus()) {
        // Taking focus repaints the focused button through WMSetFocus. If focus was refused,
        // nothing more is done.
        SetFocus();
        if (!Focused())
            return;
    } else if (Focused() && old != focusedButton_) {
        // Already focused: the focus rectangle moves, so the old and new buttons are repainted.
        buttons_[old]->Invalidate();
        buttons_[focusedButton_]->Invalidate();
    }
}

// --- Keys and focus --------------------------------------------------------------------

void TsuiDBNavigator::KeyDown(WORD& key, TShiftState shift)
{
    const TNavigateBtn old = focusedButton_;
    switch (key) {
    case VK_SPACE:
        // Space clicks the focused button only when it is enabled.
        if (buttons_[focusedButton_]->Enabled())
            buttons_[focusedButton_]->Click();
        break;
    case VK_LEFT: {
        int at = focusedButton_;
        // Left steps down past hidden buttons and stops at nbFirst.
        do {
            if (at > nbFirst)
                --at;
            else
                break;
        } while (!buttons_[at]->Visible());
        focusedButton_ = static_cast<TNavigateBtn>(at);
        break;
    }
    case VK_RIGHT:
        // Right steps up past hidden buttons. The focus moves only if a visible button was found,
        // so with nbLast hidden, Right from nbNext lands on nbInsert.
        if (focusedButton_ != nbRefresh) {
            int at = focusedButton_;
            do {
                if (at < nbRefresh)
                    ++at;
                else
                    break;
            } while (!buttons_[at]->Visible());
            if (buttons_[at]->Visible())
                focusedButton_ = static_cast<TNavigateBtn>(at);
        }
        break;
    default: break;
    }
    // The focus rectangle moved, so the buttons that lost it and gained it are redrawn.
    if (old != focusedButton_) {
        buttons_[old]->Invalidate();
        buttons_[focusedButton_]->Invalidate();
    }
    inherited::KeyDown(key, shift);
}

void TsuiDBNavigator::WMSetFocus(TMessage& message)
{
    Inherited<TsuiDBNavigator>(message);
    // The focused button is redrawn so its focus rectangle appears.
    buttons_[focusedButton_]->Invalidate();
}

void TsuiDBNavigator::WMKillFocus(TMessage& message)
{
    Inherited<TsuiDBNavigator>(message);
    // The focused button is redrawn so its focus rectangle is removed.
    buttons_[focusedButton_]->Invalidate();
}

void TsuiDBNavigator::WMGetDlgCode(TMessage& message)
{
    // Asking for the arrow keys keeps Left and Right out of dialog navigation, so they reach
    // KeyDown.
    message.Result = DLGC_WANTARROWS;
}

// --- Sizing ----------------------------------------------------------------------------

void TsuiDBNavigator::CalcMinSize(int& width, int& height)
{
    // Nothing is computed while loading or before the buttons exist.
    if (Loading() || buttons_[nbFirst] == nullptr)
        return;
    int count = 0;
    for (const TNavigateBtn index : kAllButtons)
        count += buttons_[index]->Visible() ? 1 : 0;
    // At least one is counted, so a navigator with every button hidden does not divide by zero.
    count = std::max(count, 1);
    // Width is at least 20 pixels per visible button and height at least 18.
    width = std::max(width, count * minButtonSize_.x);
    height = std::max(height, static_cast<int>(minButtonSize_.y));
    // An unaligned navigator is rounded down to a multiple of the count. With 7 visible buttons, a
    // width of 250 becomes 250 / 7 * 7 = 245.
    if (Align() == alNone)
        width = width / count * count;
}

void TsuiDBNavigator::SetSize(int& width, int& height)
{
    if (Loading() || buttons_[nbFirst] == nullptr)
        return;
    int count = 0;
    for (const TNavigateBtn index : kAllButtons)
        count += buttons_[index]->Visible() ? 1 : 0;
    count = std::max(count, 1);
    CalcMinSize(width, height);
    // Each visible button gets the whole-pixel share. When unaligned, the width was already
    // rounded, so the remainder below is zero.
    buttonWidth_ = width / count;
    if (Align() == alNone)
        width = count * buttonWidth_;
    // The pixels left over go to buttons spread by an accumulator.
    const int remainder = width - count * buttonWidth_;
    // Aligned navigators keep their width. For width 250 and 7 buttons, the share is 35 and the
    // remainder 5. Starting at 3, the accumulator gives the extra pixel to buttons 1, 3, 4, 5 and
    // 7, filling all 250 pixels.
    int accumulator = count / 2;
    int x = 0;
    for (const TNavigateBtn index : kAllButtons) {
        TsuiNavButton* button = buttons_[index];
        if (!button->Visible()) {
            // Hidden buttons are parked just past the right edge, out of sight.
            button->SetBounds(width + 1, 0, button->Width(), height);
            continue;
        }
        int space = 0;
        if (remainder != 0) {
            accumulator -= remainder;
            if (accumulator < 0) {
                accumulator += count;
                space = 1;
            }
        }
        button->SetBounds(x, 0, buttonWidth_ + space, height);
        x += buttonWidth_ + space;
    }
}

void TsuiDBNavigator::SetBounds(int left, int top, int width, int height)
{
    // Before a handle exists, no WM_SIZE or WM_WINDOWPOSCHANGING arrives, so the size is adjusted
    // and laid out here.
    if (!HandleAllocated())
        SetSize(width, height);
    inherited::SetBounds(left, top, width, height);
}

void TsuiDBNavigator::WMSize(TMessage& message)
{
    Inherited<TsuiDBNavigator>(message);
    // The new size as the message carries it (the panel has no border).
    int width = static_cast<int>(LOWORD(message.LParam));
    int height = static_cast<int>(HIWORD(message.LParam));
    SetSize(width, height);
}

void TsuiDBNavigator::WMWindowPosChanging(TMessage& message)
{
    Inherited<TsuiDBNavigator>(message);
    auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
    // Only when the size is changing is the proposed size raised to the minimum, so the window
    // cannot shrink below it.
    if (pos != nullptr && (pos->flags & SWP_NOSIZE) == 0)
        CalcMinSize(pos->cx, pos->cy);
}

void TsuiDBNavigator::SetVisibleButtons(TButtonSet value)
{
    visibleButtons_ = value;
    for (const TNavigateBtn index : kAllButtons)
        buttons_[index]->SetVisible(value.Contains(index));
    int width = Width();
    int height = Height();
    SetSize(width, height);
    // The new count may change the width, and the panel's own SetBounds applies it.
    if (width != Width() || height != Height())
        inherited::SetBounds(Left(), Top(), width, height);
    Invalidate();
}

// ============================================================================
// TsuiDBGrid
// ============================================================================

TsuiDBGrid::TsuiDBGrid(TComponent* owner) : TDBGrid(owner)
{
    TControlStyle style = ControlStyle();
    // Opaque, with the platform border removed. The one-pixel border width is the margin the skin
    // border is drawn in.
    style << csOpaque;
    SetControlStyle(style);
    SetBorderStyle(bsNone);
    SetBorderWidth(1);
    SetUIStyle(GetSUIFormStyle(owner));
    // These default highlight colours are also what DrawCell's contrast choice is tuned for.
    SetFocusedColor(clGreen);
    SetSelectedColor(clYellow);
}

void TsuiDBGrid::Publish(TPublisher<TsuiDBGrid>& p)
{
    // None has a default, so every one is written to the form file.
    p.Property("FileTheme", &TsuiDBGrid::FileTheme, &TsuiDBGrid::SetFileTheme);
    p.Property("UIStyle", &TsuiDBGrid::UIStyle, &TsuiDBGrid::SetUIStyle);
    p.Color("BorderColor", &TsuiDBGrid::BorderColor, &TsuiDBGrid::SetBorderColor);
    p.Color("FocusedColor", &TsuiDBGrid::FocusedColor, &TsuiDBGrid::SetFocusedColor);
    p.Color("SelectedColor", &TsuiDBGrid::SelectedColor, &TsuiDBGrid::SetSelectedColor);
    p.Color("FontColor", &TsuiDBGrid::FontColor, &TsuiDBGrid::SetFontColor);
    p.Color("TitleFontColor", &TsuiDBGrid::TitleFontColor, &TsuiDBGrid::SetTitleFontColor);
    p.Color("FixedBGColor", &TsuiDBGrid::FixedBGColor, &TsuiDBGrid::SetFixedBGColor);
    p.Color("BGColor", &TsuiDBGrid::BGColor, &TsuiDBGrid::SetBGColor);
}

const TMessageMap& TsuiDBGrid::MessageMap()
{
    // Size and move reposition the coupled bars; edits, keys, the wheel and enabled changes
    // refresh their ranges. Scroll and mouse messages keep them in step while the grid moves.
    static const TMessageMap map(&TDBGrid::MessageMap(),
                                 {
                                     OnMessage<&TsuiDBGrid::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TsuiDBGrid::WMNCPaint>(WM_NCPAINT),
                                     OnMessage<&TsuiDBGrid::WMUpdateBarsPos>(WM_SIZE),
                                     OnMessage<&TsuiDBGrid::WMUpdateBarsPos>(WM_MOVE),
                                     OnMessage<&TsuiDBGrid::WMUpdateBars>(WM_CUT),
                                     OnMessage<&TsuiDBGrid::WMUpdateBars>(WM_PASTE),
                                     OnMessage<&TsuiDBGrid::WMUpdateBars>(WM_CLEAR),
                                     OnMessage<&TsuiDBGrid::WMUpdateBars>(WM_UNDO),
                                     OnMessage<&TsuiDBGrid::WMUpdateBars>(WM_SETTEXT),
                                     OnMessage<&TsuiDBGrid::WMUpdateBars>(WM_MOUSEWHEEL),
                                     OnMessage<&TsuiDBGrid::WMUpdateBars>(WM_KEYDOWN),
                                     OnMessage<&TsuiDBGrid::WMUpdateBars>(CM_ENABLEDCHANGED),
                                     OnMessage<&TsuiDBGrid::WMScroll>(WM_VSCROLL),
                                     OnMessage<&TsuiDBGrid::WMScroll>(WM_HSCROLL),
                                     OnMessage<&TsuiDBGrid::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TsuiDBGrid::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TsuiDBGrid::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TsuiDBGrid::CMVisibleChanged>(CM_VISIBLECHANGED),
                                     OnMessage<&TsuiDBGrid::CMBiDiModeChanged>(CM_BIDIMODECHANGED),
                                 });
    return map;
}

void TsuiDBGrid::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    // Border, fixed cells, background and both fonts all come from the theme for this style.
    borderColor_ = SUIThemeColor(fileTheme_, value, SUI_THEME::ControlBorderColor);
    SetFixedColor(SUIThemeColor(fileTheme_, value, SUI_THEME::MenuSelectedBackgroundColor));
    SetColor(SUIThemeColor(fileTheme_, value, SUI_THEME::ControlBackgroundColor));
    TitleFont()->SetColor(SUIThemeColor(fileTheme_, value, SUI_THEME::MenuSelectedFontColor));
    Font()->SetColor(SUIThemeColor(fileTheme_, value, SUI_THEME::MenuFontColor));
    // A white text colour from the theme is replaced with black.
    if (Font()->Color() == static_cast<TColor>(0x00FFFFFF))
        Font()->SetColor(clBlack);
    // The coupled bars take the same theme and style.
    coupling_.StyleBars(TsuiScrollCoupling::BarStyle(fileTheme_, value));
}

void TsuiDBGrid::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiDBGrid::SetBorderColor(TColor value)
{
    // Stored, then repainted so the border shows the new colour.
    borderColor_ = value;
    Repaint();
}

void TsuiDBGrid::SetFocusedColor(TColor value)
{
    // Stored, then repainted so the focused cell shows the new colour.
    focusedColor_ = value;
    Repaint();
}

void TsuiDBGrid::SetSelectedColor(TColor value)
{
    // Stored, then repainted so selected cells show the new colour.
    selectedColor_ = value;
    Repaint();
}

TColor TsuiDBGrid::FontColor() const
{
    // Read straight from the grid's font; no separate copy is kept.
    return Font()->Color();
}

void TsuiDBGrid::SetFontColor(TColor value)
{
    Font()->SetColor(value);
}

TColor TsuiDBGrid::TitleFontColor() const
{
    return TitleFont()->Color();
}

void TsuiDBGrid::SetTitleFontColor(TColor value)
{
    TitleFont()->SetColor(value);
}

void TsuiDBGrid::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // Every removal is passed to the coupling, so a bar that is going away is let go.
    if (operation == opRemove)
        coupling_.Removed(component);
    // Losing the theme falls back to DeepBlue, as in the navigator.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

void TsuiDBGrid::Paint()
{
    inherited::Paint();
    // The border is drawn over the finished painting, and only when a window exists.
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), true);
}

// Data cells get the skin's background first; fixed cells keep the
// platform's. The cells of the -1 column or row are not drawn at all.
void TsuiDBGrid::DrawCell(int col, int row, const RECT& rect, TGridDrawState state)
{
    if (col == -1 || row == -1)
        return;
    if (!state.Contains(gdFixed)) {
        // A cell that is both selected and focused ends with the focused colour, because that
        // brush is set last.
        if (state.Contains(gdSelected))
            Canvas()->Brush()->SetColor(selectedColor_);
        if (state.Contains(gdFocused))
            Canvas()->Brush()->SetColor(focusedColor_);
        if (state.Empty())
            Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(rect);
        // The platform writes a highlighted cell in its highlight text colour,
        // meant for its highlight colour, which this fill replaces: the text
        // takes whichever of that and the grid's font colour reads better on
        // the fill (the font on the yellow of a selected row, white on the
        // green of the focused cell).
        TFont* font = Canvas()->Font();
        const TColor fill = Canvas()->Brush()->Color();
        // The switch happens only when the canvas font differs from the grid's font.
        if (font->Color() != Font()->Color() &&
            ContrastRatio(Font()->Color(), fill) > ContrastRatio(font->Color(), fill))
            font->SetColor(Font()->Color());
    }
    // The platform then draws the cell's content over the skin's fill.
    inherited::DrawCell(col, row, rect, state);
}

// The whole grid is painted in place of the background.
void TsuiDBGrid::WMEraseBkgnd(TMessage& message)
{
    Paint();
    // A result of 1 tells the system the background is done.
    message.Result = 1;
}

// The border lies in the margin, which its own painting fills.
void TsuiDBGrid::WMNCPaint(TMessage& message)
{
    // The base painting runs first, then the border is drawn over the margin.
    Inherited<TsuiDBGrid>(message);
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), true);
}

// ----- The coupled bars ---------------------------------------------------------------

void TsuiDBGrid::SetVScrollBar(TsuiScrollBar* value)
{
    // Repositions only when SetBar reports true and a bar was given.
    if (coupling_.SetBar(true, value, MakeEvent<&TsuiDBGrid::OnVScrollBarChange>(this)) && value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiDBGrid::SetHScrollBar(TsuiScrollBar* value)
{
    if (coupling_.SetBar(false, value, MakeEvent<&TsuiDBGrid::OnHScrollBarChange>(this)) && value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiDBGrid::UpdateScrollBars()
{
    // While loading, the bars are left alone.
    if (ComponentState().Contains(csLoading))
        return;
    // Both bars follow the grid's scroll state under the grid rule.
    coupling_.UpdateBar(true, TsuiCouplingRule::Grid);
    coupling_.UpdateBar(false, TsuiCouplingRule::Grid);
}

// The grid's border is one pixel: the bars lie one pixel inside its edges.
void TsuiDBGrid::UpdateScrollBarsPos()
{
    if (ComponentState().Contains(csLoading))
        return;
    // Ranges are refreshed before the bars are placed.
    UpdateScrollBars();
    TsuiScrollBar* vBar = coupling_.VBar();
    TsuiScrollBar* hBar = coupling_.HBar();
    const int l = Left();
    const int t = Top();
    const int w = Width();
    const int h = Height();
    const bool rightToLeft = SUICouplingRightToLeft(this);
    const bool vBeside = vBar != nullptr && vBar->Visible();
    const bool hBeside = hBar != nullptr && hBar->Visible();
    if (hBar != nullptr) {
        const int hh = hBar->Height();
        const int vw = vBeside ? vBar->Width() : 0;
        // A bar taller than the grid only has its top moved. Otherwise it runs along the bottom,
        // inside the border and beside a visible vertical bar.
        if (hh > h) {
            hBar->SetTop(t);
        } else if (!rightToLeft) {
            // For a grid at (10,20) sized 200 by 100, with 16-pixel bars on both sides, the
            // horizontal bar is placed at (11,103) with size 183 by 16.
            hBar->SetBounds(l + 1, t + h - hh - 1, vBeside ? w - 1 - vw : w - 2, hh);
        } else {
            hBar->SetBounds(l + vw + 1, t + h - hh - 1, vBeside ? w - 1 - vw : w - 1, hh);
        }
    }
    if (vBar != nullptr) {
        const int vw = vBar->Width();
        const int hh = hBeside ? hBar->Height() : 0;
        // The vertical bar sits inside the right edge, or the left edge right to left. In the
        // example above it lands at (193,21) with size 16 by 83.
        if (vw > w)
            vBar->SetLeft(l);
        else
            vBar->SetBounds(rightToLeft ? l + 1 : l + w - vw - 1, t + 1, vw, hBeside ? h - 1 - hh : h - 1);
    }
}

void TsuiDBGrid::OnVScrollBarChange(TObject*)
{
    // Changes made while the coupling sets the bar itself are ignored, so the grid does not move
    // again in response to its own update.
    if (coupling_.Updating)
        return;
    TRestoreOnExit<bool> restore(coupling_.Scrolling);
    // Scrolling stays true while the grid moves, so WMScroll does not push the position back into
    // the bar.
    coupling_.Scrolling = true;
    TDataSet* dataSet = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
    if (dataSet != nullptr) {
        const int position = coupling_.VBar()->Position();
        // The bar position is a record number. With 50 records, position 20 moves to record 20,
        // position 50 or more moves to the last record, and 1 or less moves to the first.
        if (position <= 1)
            dataSet->First();
        else if (position >= dataSet->RecordCount())
            dataSet->Last();
        else
            dataSet->SetRecNo(position);
    } else {
        // Without a data set, the position is sent to the grid as a thumb position.
        coupling_.SendThumbPosition(true, coupling_.VBar()->Position());
    }
    Invalidate();
}

void TsuiDBGrid::OnHScrollBarChange(TObject*)
{
    // The horizontal bar moves the grid through the coupling, without the record mapping.
    coupling_.MoveFromBar(false);
}

void TsuiDBGrid::WMUpdateBars(TMessage& message)
{
    // The base handler runs first, so the ranges read afterwards are the new ones.
    Inherited<TsuiDBGrid>(message);
    UpdateScrollBars();
}

void TsuiDBGrid::WMUpdateBarsPos(TMessage& message)
{
    // After a size or move, the bars are placed again and their ranges refreshed.
    Inherited<TsuiDBGrid>(message);
    UpdateScrollBarsPos();
}

// A move that started on a bar leaves the bars alone.
void TsuiDBGrid::WMScroll(TMessage& message)
{
    Inherited<TsuiDBGrid>(message);
    if (!coupling_.Scrolling)
        UpdateScrollBars();
}

void TsuiDBGrid::WMLButtonDown(TMessage& message)
{
    Inherited<TsuiDBGrid>(message);
    // The left button is tracked so that drag selection keeps the bars in step on mouse moves.
    coupling_.MouseDown = true;
    UpdateScrollBars();
}

void TsuiDBGrid::WMLButtonUp(TMessage& message)
{
    Inherited<TsuiDBGrid>(message);
    // Releasing the button ends the tracking.
    coupling_.MouseDown = false;
}

void TsuiDBGrid::WMMouseMove(TMessage& message)
{
    Inherited<TsuiDBGrid>(message);
    // Bars are refreshed on moves only while the button is held.
    if (coupling_.MouseDown)
        UpdateScrollBars();
}

void TsuiDBGrid::CMVisibleChanged(TMessage& message)
{
    Inherited<TsuiDBGrid>(message);
    // Hiding the grid hides its coupled bars; showing it places them again.
    if (!Visible())
        coupling_.HideBars();
    else
        UpdateScrollBarsPos();
}

// Right to left, the horizontal bar runs the other way round.
void TsuiDBGrid::CMBiDiModeChanged(TMessage& message)
{
    Inherited<TsuiDBGrid>(message);
    TsuiScrollBar* bar = coupling_.HBar();
    // Needs a coupled horizontal bar, right-to-left layout and a window handle.
    if (bar == nullptr || !SUICouplingRightToLeft(this) || !HandleAllocated())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof(SCROLLINFO);
    si.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_HORZ, &si);
    TRestoreOnExit<bool> restore(coupling_.Updating);
    // Updating is held true while the bar is set, and TRestoreOnExit puts back its previous value.
    coupling_.Updating = true;
    // The maximum is the highest scroll position, and the position is mirrored. With range 0 to
    // 299, page 100 and position 50, the bar gets maximum 200 and position 150.
    bar->SetMax(si.nMax - static_cast<int>(si.nPage) + 1);
    bar->SetMin(si.nMin);
    bar->SetPosition(bar->Max() - si.nPos);
}

// ============================================================================
// TsuiDBEdit, TsuiDBImage
// ============================================================================

TsuiDBEdit::TsuiDBEdit(TComponent* owner) : TsuiDBBordered<TDBEdit>(owner)
{
    // The platform border is removed, and the 2-pixel margin holds the skin border.
    SetBorderStyle(bsNone);
    SetBorderWidth(2);
    SetUIStyle(GetSUIFormStyle(owner));
}

const TMessageMap& TsuiDBEdit::MessageMap()
{
    // Paint, erase and margin painting all go to WMPaint, which draws the border after the base
    // handling.
    static const TMessageMap map(&TDBEdit::MessageMap(), {
                                                             OnMessage<&TsuiDBEdit::WMPaint>(WM_PAINT),
                                                             OnMessage<&TsuiDBEdit::WMPaint>(WM_ERASEBKGND),
                                                             OnMessage<&TsuiDBEdit::WMPaint>(WM_NCPAINT),
                                                         });
    return map;
}

// The border lies in the border margin, outside what the edit paints, so it
// is drawn again after every paint and erase, and after the margin's own
// painting (which fills it).
void TsuiDBEdit::WMPaint(TMessage& message)
{
    Inherited<TsuiDBEdit>(message);
    DrawBorder();
}

TsuiDBImage::TsuiDBImage(TComponent* owner) : TsuiDBBordered<TDBImage>(owner)
{
    // The image keeps its platform border style and gets a 2-pixel margin for the skin border.
    SetBorderWidth(2);
    SetUIStyle(GetSUIFormStyle(owner));
}

const TMessageMap& TsuiDBImage::MessageMap()
{
    // As in the edit, each painting message redraws the border afterwards.
    static const TMessageMap map(&TDBImage::MessageMap(), {
                                                              OnMessage<&TsuiDBImage::WMPaint>(WM_PAINT),
                                                              OnMessage<&TsuiDBImage::WMPaint>(WM_ERASEBKGND),
                                                              OnMessage<&TsuiDBImage::WMPaint>(WM_NCPAINT),
                                                          });
    return map;
}

void TsuiDBImage::WMPaint(TMessage& message)
{
    // The base handling runs first, then the border is drawn.
    Inherited<TsuiDBImage>(message);
    DrawBorder();
}

// ============================================================================
// TsuiDBMemo
// ============================================================================

TsuiDBMemo::TsuiDBMemo(TComponent* owner) : TsuiDBBordered<TDBMemo>(owner)
{
    // The memo drops the platform border and uses a 2-pixel margin, as the edit does.
    SetBorderStyle(bsNone);
    SetBorderWidth(2);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiDBMemo::Publish(TPublisher<TsuiDBMemo>& p)
{
    // The shared bordered properties come first, then the two coupled bars.
    PublishDBBordered(p);
    p.Property("VScrollBar", &TsuiDBMemo::VScrollBar, &TsuiDBMemo::SetVScrollBar);
    p.Property("HScrollBar", &TsuiDBMemo::HScrollBar, &TsuiDBMemo::SetHScrollBar);
}

const TMessageMap& TsuiDBMemo::MessageMap()
{
    // Besides the border painting, size and move place the bars again, and editing, scrolling and
    // mouse messages refresh their ranges.
    static const TMessageMap map(&TDBMemo::MessageMap(),
                                 {
                                     OnMessage<&TsuiDBMemo::WMPaint>(WM_PAINT),
                                     OnMessage<&TsuiDBMemo::WMPaint>(WM_ERASEBKGND),
                                     OnMessage<&TsuiDBMemo::WMPaint>(WM_NCPAINT),
                                     OnMessage<&TsuiDBMemo::WMUpdateBarsPos>(WM_SIZE),
                                     OnMessage<&TsuiDBMemo::WMUpdateBarsPos>(WM_MOVE),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(WM_KEYDOWN),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(WM_MOUSEWHEEL),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(WM_VSCROLL),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(WM_HSCROLL),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(WM_CUT),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(WM_PASTE),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(WM_UNDO),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(WM_CLEAR),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(WM_SETTEXT),
                                     OnMessage<&TsuiDBMemo::WMUpdateBars>(CM_ENABLEDCHANGED),
                                     OnMessage<&TsuiDBMemo::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TsuiDBMemo::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TsuiDBMemo::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TsuiDBMemo::CMVisibleChanged>(CM_VISIBLECHANGED),
                                 });
    return map;
}

void TsuiDBMemo::SetVScrollBar(TsuiScrollBar* value)
{
    // When SetBar reports no change, nothing else happens.
    if (!coupling_.SetBar(true, value, MakeEvent<&TsuiDBMemo::OnVScrollBarChange>(this)))
        return;
    // The memo's own scroll-bar style is taken from the coupling after the bar changes.
    UpdateInnerScrollBars();
    if (value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiDBMemo::SetHScrollBar(TsuiScrollBar* value)
{
    // Same steps as the vertical bar, for the horizontal one.
    if (!coupling_.SetBar(false, value, MakeEvent<&TsuiDBMemo::OnHScrollBarChange>(this)))
        return;
    UpdateInnerScrollBars();
    if (value != nullptr)
        UpdateScrollBarsPos();
}

void TsuiDBMemo::UpdateInnerScrollBars()
{
    // The coupling's value is used directly as the memo's scroll style.
    SetScrollBars(static_cast<TScrollStyle>(coupling_.InnerScrollBars()));
}

void TsuiDBMemo::UpdateScrollBars()
{
    // Skipped while a bar is moving the memo.
    if (coupling_.Scrolling)
        return;
    // The horizontal bar is refreshed before the vertical one, both under the memo rule.
    coupling_.UpdateBar(false, TsuiCouplingRule::Memo);
    coupling_.UpdateBar(true, TsuiCouplingRule::Memo);
}

// The memo's border is two pixels; a coupled bar counts beside the other
// whether it is shown or not.
void TsuiDBMemo::UpdateScrollBarsPos()
{
    TsuiScrollBar* vBar = coupling_.VBar();
    TsuiScrollBar* hBar = coupling_.HBar();
    const int l = Left();
    const int t = Top();
    const int w = Width();
    const int h = Height();
    const bool rightToLeft = SUICouplingRightToLeft(this);
    const int vw = vBar != nullptr ? vBar->Width() : 0;
    const int hh = hBar != nullptr ? hBar->Height() : 0;
    // For a memo at (0,0) sized 200 by 100 with 16-pixel bars, the horizontal bar gets (1,82) with
    // size 182 by 16.
    if (hBar != nullptr)
        hBar->SetBounds(rightToLeft && vBar != nullptr ? l + vw + 1 : l + 1, t + h - hh - 2,
                        vBar != nullptr ? w - 2 - vw : w - 2, hh);
    // In the same example, the vertical bar gets (182,1) with size 16 by 82, or (2,1) right to
    // left.
    if (vBar != nullptr)
        vBar->SetBounds(rightToLeft ? l + 2 : l + w - vw - 2, t + 1, vw, hBar != nullptr ? h - 2 - hh : h - 2);
    // Unlike the grid, ranges are refreshed after placing.
    UpdateScrollBars();
}

void TsuiDBMemo::OnVScrollBarChange(TObject*)
{
    // The vertical bar moves the memo through the coupling.
    coupling_.MoveFromBar(true);
}

void TsuiDBMemo::OnHScrollBarChange(TObject*)
{
    // The horizontal bar moves the memo through the coupling as well.
    coupling_.MoveFromBar(false);
}

void TsuiDBMemo::Notification(TComponent* component, TOperation operation)
{
    TsuiDBBordered<TDBMemo>::Notification(component, operation);
    // When a coupled bar was removed, the memo's own scroll style is worked out again.
    if (operation == opRemove && coupling_.Removed(component))
        UpdateInnerScrollBars();
}

void TsuiDBMemo::WMPaint(TMessage& message)
{
    // The base handling runs first, then the border is drawn over the margin.
    Inherited<TsuiDBMemo>(message);
    DrawBorder();
}

void TsuiDBMemo::WMUpdateBars(TMessage& message)
{
    // The base handling runs first, then the bar ranges are refreshed.
    Inherited<TsuiDBMemo>(message);
    UpdateScrollBars();
}

void TsuiDBMemo::WMUpdateBarsPos(TMessage& message)
{
    // After a size or move, the bars are placed again.
    Inherited<TsuiDBMemo>(message);
    UpdateScrollBarsPos();
}

void TsuiDBMemo::WMLButtonDown(TMessage& message)
{
    Inherited<TsuiDBMemo>(message);
    // A held left button keeps the bars in step while the mouse drags.
    coupling_.MouseDown = true;
    UpdateScrollBars();
}

void TsuiDBMemo::WMLButtonUp(TMessage& message)
{
    Inherited<TsuiDBMemo>(message);
    // Releasing the button ends the tracking.
    coupling_.MouseDown = false;
}

void TsuiDBMemo::WMMouseMove(TMessage& message)
{
    Inherited<TsuiDBMemo>(message);
    // Bars are refreshed on moves only while the button is held.
    if (coupling_.MouseDown)
        UpdateScrollBars();
}

void TsuiDBMemo::CMVisibleChanged(TMessage& message)
{
    Inherited<TsuiDBMemo>(message);
    // Hiding the memo hides its coupled bars; showing it places them again.
    if (!Visible())
        coupling_.HideBars();
    else
        UpdateScrollBarsPos();
}

// ============================================================================
// TsuiDBListBox, TsuiDBLookupListBox
// ============================================================================

void SUIPlaceListBar(TWinControl* list, TsuiScrollBar* bar)
{
    // The bar spans the list's height less 2 pixels, 2 pixels in from the side. A list at (10,10)
    // sized 120 by 200 with a 16-pixel bar gets it at (112,11) with size 16 by 198.
    const int vw = bar->Width();
    bar->SetBounds(SUICouplingRightToLeft(list) ? list->Left() + 2 : list->Left() + list->Width() - vw - 2,
                   list->Top() + 1, vw, list->Height() - 2);
}

TsuiDBListBox::TsuiDBListBox(TComponent* owner) : TsuiDBCoupledList<TDBListBox, TsuiCouplingRule::Grid, true>(owner)
{
    // Takes the style of the owning form.
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiDBListBox::Publish(TPublisher<TsuiDBListBox>& p)
{
    // The shared bordered properties come first, then the vertical bar.
    PublishDBBordered(p);
    p.Property("VScrollBar", &TsuiDBListBox::VScrollBar, &TsuiDBListBox::SetVScrollBar);
}

void TsuiDBLookupListBox::Publish(TPublisher<TsuiDBLookupListBox>& p)
{
    // Same properties as the plain list box.
    PublishDBBordered(p);
    p.Property("VScrollBar", &TsuiDBLookupListBox::VScrollBar, &TsuiDBLookupListBox::SetVScrollBar);
}

TsuiDBLookupListBox::TsuiDBLookupListBox(TComponent* owner)
    : TsuiDBCoupledList<TDBLookupListBox, TsuiCouplingRule::GridIgnoringEnabled, false>(owner)
{
    // Takes the style of the owning form.
    SetUIStyle(GetSUIFormStyle(owner));
}

// ============================================================================
// TsuiDBComboBox, TsuiDBLookupComboBox
// ============================================================================

TsuiDBComboBox::TsuiDBComboBox(TComponent* owner) : TsuiComboLooked<TDBComboBox>(owner)
{
    // No margin is kept; the skin draws its button over the platform's.
    SetBorderWidth(0);
    SetUIStyle(GetSUIFormStyle(owner));
}

const TMessageMap& TsuiDBComboBox::MessageMap()
{
    // After paint and erase, the skin button is drawn over the platform's.
    static const TMessageMap map(&TDBComboBox::MessageMap(), {
                                                                 OnMessage<&TsuiDBComboBox::WMPaint>(WM_PAINT),
                                                                 OnMessage<&TsuiDBComboBox::WMPaint>(WM_ERASEBKGND),
                                                             });
    return map;
}

void TsuiDBComboBox::WMPaint(TMessage& message)
{
    Inherited<TsuiDBComboBox>(message);
    // The base handling runs first, so the skin button ends on top.
    DrawButton();
}

TsuiDBLookupComboBox::TsuiDBLookupComboBox(TComponent* owner) : TsuiComboLooked<TDBLookupComboBox>(owner)
{
    // No margin, as for the combo box.
    SetBorderWidth(0);
    SetUIStyle(GetSUIFormStyle(owner));
}

const TMessageMap& TsuiDBLookupComboBox::MessageMap()
{
    // Only WM_PAINT is handled. It adds the border and the skin button.
    static const TMessageMap map(&TDBLookupComboBox::MessageMap(),
                                 {
                                     OnMessage<&TsuiDBLookupComboBox::WMPaint>(WM_PAINT),
                                 });
    return map;
}

RECT TsuiDBLookupComboBox::ButtonRect()
{
    const RECT client = ClientRect();
    // The button is as wide as a system vertical scroll bar. It sits on the left only for
    // right-to-left text with Middle East settings.
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    if (BiDiMode() == bdRightToLeft && FormatSettings().MiddleEast)
        return {client.left, client.top, client.left + width, client.bottom};
    return {client.right - width, client.top, client.right, client.bottom};
}

void TsuiDBLookupComboBox::DrawButton()
{
    if (!HandleAllocated())
        return;
    // Draws through a window DC wrapped in a temporary canvas.
    HDC dc = GetDC(Handle());
    TCanvas canvas;
    canvas.SetHandle(dc);
    look_.DrawButtonFace(&canvas, ButtonRect(), BiDiMode() == bdRightToLeft && FormatSettings().MiddleEast, Enabled(),
                         2);
    // The canvas is detached before the DC is released, so it does not hold the released handle.
    canvas.SetHandle(nullptr);
    ReleaseDC(Handle(), dc);
}

// The platform's painting, the border, then the button.
void TsuiDBLookupComboBox::WMPaint(TMessage& message)
{
    Inherited<TsuiDBLookupComboBox>(message);
    // Without a window, nothing is drawn.
    if (!HandleAllocated())
        return;
    DrawControlBorder(this, look_.BorderColor, Color(), true);
    DrawButton();
}
