// TCustomRadioGroup: the buttons made from Items, their layout, ItemIndex.
#include "platform/vcl/RadioGroup.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

// A radio button of a group: it reports its checking to the group.
class TGroupButton : public TRadioButton {
    MG_CLASS(TGroupButton, TRadioButton)

    explicit TGroupButton(TComponent* owner) : TRadioButton(owner) {}

    // The group is told before the base Click runs, so ItemIndex is already updated when the
    // handlers fire. Only checking reports, because SetChecked clicks only on true.
    void Click() override
    {
        auto* group = dynamic_cast<TCustomRadioGroup*>(Parent());
        if (group != nullptr && Checked())
            group->ButtonChecked(this);
        TRadioButton::Click();
    }
};

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TStringList>())
{
    // Any change to Items rebuilds the buttons. The handler is cleared in the destructor so later
    // changes to items_ do not call back into the group.
    items_->OnChange = [this](TStrings*) { ItemsChanged(); };
}

TCustomRadioGroup::~TCustomRadioGroup()
{
    items_->OnChange = nullptr;
}

void TCustomRadioGroup::Publish(TPublisher<TCustomRadioGroup>& p)
{
    p.Property("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1);
    p.Property("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).Default(-1);
    p.Property("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems);
}

TStrings* TCustomRadioGroup::Items() const
{
    return items_.get();
}

void TCustomRadioGroup::SetItems(TStrings* value)
{
    // Copies the contents into the group's own list; nullptr empties it.
    if (value != nullptr)
        items_->Assign(*value);
    else
        items_->Clear();
}

TRadioButton* TCustomRadioGroup::Buttons(int index) const
{
    if (index < 0 || index >= ButtonCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return buttons_[static_cast<std::size_t>(index)];
}

void TCustomRadioGroup::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // The buttons come from Items; only other children are streamed.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Only children owned by root are passed on.
        if (std::find(buttons_.begin(), buttons_.end(), c) == buttons_.end() && c->Owner() == root)
            proc(c);
    }
}

void TCustomRadioGroup::SetColumns(int value)
{
    // Values outside 1..16 are clamped, so 0 becomes 1 and 20 becomes 16.
    value = std::clamp(value, 1, 16);
    if (value == columns_)
        return;
    columns_ = value;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::SetItemIndex(int value)
{
    // While loading, the raw value is stored unchecked; Loaded resets an out-of-range value to -1.
    if (HasState(csLoading)) {
        itemIndex_ = value;
        return;
    }
    if (value < -1 || value >= ButtonCount())
        throw EListError(Format("List index out of bounds (%d)", value));
    if (value == itemIndex_)
        return;
    if (value >= 0) {
        buttons_[static_cast<std::size_t>(value)]->SetChecked(true);
        return;  // the button reports back through ButtonChecked
    }
    // itemIndex_ is cleared before the old button is unchecked. Unchecking does not call Click, so
    // this path does not reach ButtonChecked.
    TRadioButton* old =
        itemIndex_ >= 0 && itemIndex_ < ButtonCount() ? buttons_[static_cast<std::size_t>(itemIndex_)] : nullptr;
    itemIndex_ = -1;
    if (old != nullptr)
        old->SetChecked(false);
}

void TCustomRadioGroup::ButtonChecked(TRadioButton* button)
{
    // Ignored while UpdateButtons sets checks, for buttons not in buttons_, and when the index
    // does not change, so OnClick fires once per real change.
    if (updating_)
        return;
    auto it = std::find(buttons_.begin(), buttons_.end(), button);
    if (it == buttons_.end())
        return;
    const int index = static_cast<int>(it - buttons_.begin());
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    Click();
}

void TCustomRadioGroup::ItemsChanged()
{
    if (HasState(csLoading))
        return;
    // Pulls the index back to the last item. With 3 items and index 2, removing one gives 1;
    // removing all gives -1.
    if (itemIndex_ >= items_->Count())
        itemIndex_ = items_->Count() - 1;
    UpdateButtons();
}

void TCustomRadioGroup::Loaded()
{
    TCustomGroupBox::Loaded();
    // Unlike ItemsChanged, an index out of range after loading becomes -1 rather than being
    // clamped.
    if (itemIndex_ >= items_->Count())
        itemIndex_ = -1;
    UpdateButtons();
}

void TCustomRadioGroup::UpdateButtons()
{
    // Set so that checks made below do not reach ButtonChecked and fire OnClick.
    updating_ = true;
    // Extra buttons are deleted from the end, so the buttons that remain keep their indexes.
    while (ButtonCount() > items_->Count()) {
        TRadioButton* b = buttons_.back();
        buttons_.pop_back();
        delete b;
    }
    while (ButtonCount() < items_->Count()) {
        // New buttons are owned and parented by the group, which is how GetChildren tells them
        // apart from other children.
        auto* b = New<TGroupButton>(this);
        b->SetParent(this);
        buttons_.push_back(b);
    }
    for (int i = 0; i < ButtonCount(); ++i) {
        TRadioButton* b = buttons_[static_cast<std::size_t>(i)];
        b->SetCaption(items_->Strings(i));
        b->SetEnabled(Enabled());
        // Only the button at itemIndex_ ends up checked; with -1 all are unchecked.
        b->SetChecked(i == itemIndex_);
    }
    updating_ = false;
    ArrangeButtons();
}

void TCustomRadioGroup::BoundsChanged(bool sizeChanged)
{
    TCustomGroupBox::BoundsChanged(sizeChanged);
    if (sizeChanged)
        ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons()
{
    if (buttons_.empty())
        return;
    RECT area = ClientRect();
    AdjustClientRect(area);
    // Buttons fill the columns top to bottom (column-major). For example, 5 buttons in 2 columns
    // give 3 rows, and button 3 lands in column 1, row 0.
    const int rows = (ButtonCount() + columns_ - 1) / columns_;
    const int columnWidth = std::max((area.right - area.left - 8) / columns_, 1);
    const int rowHeight = std::max((area.bottom - area.top) / std::max(rows, 1), 1);
    for (int i = 0; i < ButtonCount(); ++i) {
        const int column = i / rows;
        const int row = i % rows;
        // A button is at most 17 pixels high and is centred in its row.
        const int h = std::min(rowHeight, 17);
        buttons_[static_cast<std::size_t>(i)]->SetBounds(
            area.left + 6 + column * columnWidth, area.top + row * rowHeight + (rowHeight - h) / 2, columnWidth - 2, h);
    }
}
