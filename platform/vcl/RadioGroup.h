// TCustomRadioGroup and TRadioGroup: a group box that makes one radio button
// per line of Items, in Columns, and keeps ItemIndex as the checked one
// (-1: none). A change of ItemIndex, from a click or from code, fires
// OnClick. The buttons belong to the group and are not streamed.
#pragma once

#include "platform/vcl/GroupBox.h"
#include "platform/vcl/RadioButton.h"

#include <memory>
#include <vector>

class TStringList;
class TStrings;

class TCustomRadioGroup : public TCustomGroupBox {
    MG_CLASS(TCustomRadioGroup, TCustomGroupBox)

    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;

    static void Publish(TPublisher<TCustomRadioGroup>& p);

    void Loaded() override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

    [[nodiscard]] TStrings* Items() const;
    void SetItems(TStrings* value);
    [[nodiscard]] int ItemIndex() const { return itemIndex_; }
    // Raises EListError outside -1 .. Items.Count - 1 (outside loading).
    void SetItemIndex(int value);
    [[nodiscard]] int Columns() const { return columns_; }
    void SetColumns(int value);
    [[nodiscard]] int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    [[nodiscard]] TRadioButton* Buttons(int index) const;

protected:
    void BoundsChanged(bool sizeChanged) override;

private:
    friend class TGroupButton;

    void ItemsChanged();
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonChecked(TRadioButton* button);

    std::unique_ptr<TStringList> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
    MG_CLASS(TRadioGroup, TCustomRadioGroup)

    explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};
