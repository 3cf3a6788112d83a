// TCheckListBox: a list box with a check box before each item. Items are
// always drawn through the owner-draw path: CNDrawItem narrows the item
// rectangle by the check's width before the list box's own handling, and
// DrawItem draws the check left of the narrowed rectangle and then the item
// (OnDrawItem or the text), so a subclass's DrawItem receives the narrowed
// rectangle and can paint over the check. The states (Checked, State with
// grayed, ItemEnabled) travel with their items when items are added or
// deleted. A click on the check or Space toggles an enabled item and fires
// OnClickCheck; the selection stays an ordinary list-box selection, so
// ClearSelection leaves the ticks alone.
#pragma once

#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ListBox.h"

// The width the check takes at the left of each item.
inline constexpr int kCheckListCheckWidth = 15;

class TCheckListBox : public TCustomListBox {
    MG_CLASS(TCheckListBox, TCustomListBox)

    explicit TCheckListBox(TComponent* owner);

    static void Publish(TPublisher<TCheckListBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Each raises EListError outside 0 .. Count - 1.
    [[nodiscard]] bool Checked(int index) const;
    void SetChecked(int index, bool value);
    [[nodiscard]] TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState value);
    [[nodiscard]] bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool value);

    [[nodiscard]] bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool value) { allowGrayed_ = value; }
    // Flat checks (the default) or sunken ones.
    [[nodiscard]] bool Flat() const { return flat_; }
    void SetFlat(bool value);

    TNotifyEvent OnClickCheck;
    [[nodiscard]] TNotifyEvent GetOnClickCheck() const { return OnClickCheck; }
    void SetOnClickCheck(const TNotifyEvent& e) { OnClickCheck = e; }

protected:
    [[nodiscard]] bool IsOwnerDraw() const override { return true; }
    void DrawItem(int index, const RECT& rect, TOwnerDrawState state) override;
    [[nodiscard]] UINT ItemODState(int index) override;
    // Fires OnClickCheck.
    virtual void ClickCheck();
    // The next state of an enabled item, as a click or Space gives it.
    void ToggleClickCheck(int index);
    // Draws the check of the item in `rect` (the check's own cell).
    void DrawCheck(const RECT& rect, TCheckBoxState state, bool enabled);

    void CNDrawItem(TMessage& message);
    void WMLButtonDown(TMessage& message);
    void WMChar(TMessage& message);

private:
    void CheckIndex(int index) const;

    bool allowGrayed_ = false;
    bool flat_ = true;
};
