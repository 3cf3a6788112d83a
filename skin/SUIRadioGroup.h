// Check and radio groups: group boxes that keep one item button per line of
// their Items and arrange the buttons in columns, down the first column
// first. TsuiCheckGroup holds check boxes; TsuiRadioGroup holds radio
// buttons (exactly one checked, or none) and adds ItemIndex.
#pragma once

#include "skin/SUIButton.h"
#include "skin/SUIGroupBox.h"

#include <memory>
#include <vector>

class TStringList;
class TStrings;
class TsuiCheckGroup;
class TsuiRadioGroup;

// ============================================================================
// Item buttons
// ============================================================================

// A check group's item: shows the focus only while focused itself.
class TsuiCheckGroupButton : public TsuiCheckBox {
    MG_CLASS(TsuiCheckGroupButton, TsuiCheckBox)

    TsuiCheckGroupButton(TComponent* owner, TsuiCheckGroup* group);

protected:
    [[nodiscard]] bool NeedDrawFocus() override;

private:
    TsuiCheckGroup* group_;
};

// A radio group's item: the checked item shows the focus while the group
// or the item has it; a click selects only when the group may change.
class TsuiRadioGroupButton : public TsuiRadioButton {
    MG_CLASS(TsuiRadioGroupButton, TsuiRadioButton)

    TsuiRadioGroupButton(TComponent* owner, TsuiRadioGroup* group);

protected:
    [[nodiscard]] bool NeedDrawFocus() override;
    void DoClick() override;

private:
    TsuiRadioGroup* group_;
};

// ============================================================================
// TsuiCheckGroup
// ============================================================================

// Ownership: owns Items; the item buttons are its components (and its
// children), created and freed as Items grows and shrinks.
class TsuiCheckGroup : public TsuiCustomGroupBox {
    MG_CLASS(TsuiCheckGroup, TsuiCustomGroupBox)

    // One column, a top margin of 8, a tab stop, no items.
    explicit TsuiCheckGroup(TComponent* owner);
    ~TsuiCheckGroup() override;

    static void Publish(TPublisher<TsuiCheckGroup>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TStrings* Items() const;
    void SetItems(TStrings* value);
    // Negative values are ignored; 0 is laid out as one column.
    [[nodiscard]] int Columns() const { return columns_; }
    void SetColumns(int value);
    [[nodiscard]] int TopMargin() const { return topMargin_; }
    void SetTopMargin(int value);
    [[nodiscard]] TColor FontColor() const;
    void SetFontColor(TColor value);
    // The buttons' cursor too.
    [[nodiscard]] TCursor Cursor() const { return TControl::Cursor(); }
    void SetCursor(TCursor value);

    // By item: false outside the items; writes outside are ignored.
    [[nodiscard]] bool Checked(int index) const;
    void SetChecked(int index, bool value);
    [[nodiscard]] bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool value);

    [[nodiscard]] int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    [[nodiscard]] TsuiCheckBox* Buttons(int index) const { return buttons_[static_cast<std::size_t>(index)]; }

    // Passed on to every item button.
    void SetTransparent(bool value) override;

    // Fired when an item changes its checked state (never while loading),
    // and on a click on the group itself.
    TNotifyEvent OnClick;
    [[nodiscard]] TNotifyEvent GetOnClick() const { return OnClick; }
    void SetOnClick(const TNotifyEvent& e) { OnClick = e; }

protected:
    void UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme) override;
    virtual void NewClick() {}
    [[nodiscard]] virtual TsuiCheckBox* CreateAButton();
    // Gives the focus to an item button when the group takes it.
    virtual void FocusUpdate();
    void Resize() override;

    void ArrangeButtons();
    void ItemClick(TObject* sender);
    void WMSetFocus(TMessage& message);
    void CMGroupFontChanged(TMessage& message);

private:
    void ItemChanged(TObject* sender);
    // Creates or frees buttons to match Items and renames them all; true
    // when buttons were added.
    bool UpdateButtons();

    std::unique_ptr<TStringList> items_;
    std::vector<TsuiCheckBox*> buttons_;
    int columns_ = 1;
    int topMargin_ = 8;
};

// ============================================================================
// TsuiRadioGroup
// ============================================================================

class TsuiRadioGroup : public TsuiCheckGroup {
    MG_CLASS(TsuiRadioGroup, TsuiCheckGroup)

    // No item selected.
    explicit TsuiRadioGroup(TComponent* owner);

    static void Publish(TPublisher<TsuiRadioGroup>& p);

    // The first checked item, -1 for none. Writing -1 clears the selection;
    // values outside the items are ignored.
    [[nodiscard]] int ItemIndex() const;
    void SetItemIndex(int value);

    // Whether a click may change the selection.
    [[nodiscard]] virtual bool CanModify() { return true; }

protected:
    [[nodiscard]] TsuiCheckBox* CreateAButton() override;
    void FocusUpdate() override;
};
