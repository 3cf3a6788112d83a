// TCustomComboBox and TComboBox: a selection field with a drop-down list in
// a separate pop-up window. Like the edit and the list box, the control is
// its own combo-box window: its DefaultHandler answers the CB_* messages
// (CB_GETCOMBOBOXINFO too, which GetComboBoxInfo sends), and Items goes
// through them.
//
// Styles: csDropDownList shows the selected item's text (or, owner-drawn,
// asks for it with WM_DRAWITEM and ODS_COMBOBOXEDIT); csDropDown holds an
// edit child for free text; csSimple behaves as csDropDown here;
// csOwnerDrawFixed / csOwnerDrawVariable are drop-down lists whose items are
// drawn by DrawItem (OnDrawItem) in the field and in the list.
//
// Events: ItemIndex, Text and CB_SETCURSEL from code fire nothing. A choice
// by the user (in the list, or with the keys while the list is closed)
// fires OnChange, then OnSelect, then OnClick; typing in the edit fires
// OnChange. Dropping the list fires OnDropDown first; closing it calls the
// virtual CloseUp (OnCloseUp) after the choice's events.
//
// While the list is down it holds the mouse capture and the combo box keeps
// the focus: the arrows move the list's highlight, Enter or a click on an
// item chooses, Escape, a click elsewhere or the loss of focus cancels. The
// wheel (which goes to the focused combo box) scrolls the open list three
// lines a notch without moving its highlight; with the list closed a notch
// chooses the item before or after, as Up and Down do.
//
// Ownership: the combo box owns its Items object, its canvas, the list
// control and the edit control.
//
// Contents: TComboBoxStyle | TComboBoxStrings | TCustomComboBox | TComboBox
#pragma once

#include "platform/rtl/StringList.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ListBox.h"

#include <algorithm>
#include <memory>

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
const TTypeInfo& EnumTypeInfo(TComboBoxStyle);

class TCustomComboBox;
class TComboListBox;
class TComboEdit;

// The items of a combo box, kept by its list and reached through CB_* messages.
class TComboBoxStrings : public TStrings {
public:
    explicit TComboBoxStrings(TCustomComboBox* comboBox) : comboBox_(comboBox) {}

    [[nodiscard]] int Count() const override;
    [[nodiscard]] AnsiString Strings(int index) const override;
    [[nodiscard]] TObject* Objects(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void PutObject(int index, TObject* object) override;
    int Add(const AnsiString& s) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;
    [[nodiscard]] int IndexOf(std::string_view s) const override;

private:
    void CheckIndex(int index) const;

    TCustomComboBox* comboBox_;
};

class TCustomComboBox : public TWinControl {
    MG_CLASS(TCustomComboBox, TWinControl)

    // 145 x 21, a drop-down combo box, items 13 pixels high, 8 in the list.
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    static void Publish(TPublisher<TCustomComboBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Items and selection ----------------------------------------------------
    [[nodiscard]] TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* value);
    [[nodiscard]] int ItemIndex() const { return itemIndex_; }
    // From code: no OnChange, no OnSelect. Outside the items selects nothing.
    void SetItemIndex(int value);
    void Clear();

    // --- Properties ---------------------------------------------------------------
    [[nodiscard]] TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    [[nodiscard]] int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int value) { dropDownCount_ = std::max(1, value); }
    // The height of the list's items and of the field's text; the control
    // is ItemHeight + 8 high.
    [[nodiscard]] int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);
    [[nodiscard]] bool Sorted() const;
    void SetSorted(bool value);
    [[nodiscard]] bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool value) { autoComplete_ = value; }
    [[nodiscard]] bool AutoDropDown() const { return autoDropDown_; }
    void SetAutoDropDown(bool value) { autoDropDown_ = value; }
    [[nodiscard]] TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);
    [[nodiscard]] int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    [[nodiscard]] bool DroppedDown() const { return dropped_; }
    void SetDroppedDown(bool value);
    // The edit of csDropDown (nullptr for the list styles).
    [[nodiscard]] TCustomEdit* EditControl() const;
    // The drop-down list control.
    [[nodiscard]] TCustomListBox* ListControl() const;

    // The selection field and the button, client coordinates.
    [[nodiscard]] RECT ItemFieldRect();
    [[nodiscard]] RECT ButtonRect();

    [[nodiscard]] TControlCanvas* Canvas() const { return canvas_.get(); }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }
    [[nodiscard]] TNotifyEvent GetOnSelect() const { return OnSelect; }
    void SetOnSelect(const TNotifyEvent& e) { OnSelect = e; }
    [[nodiscard]] TNotifyEvent GetOnDropDown() const { return OnDropDown; }
    void SetOnDropDown(const TNotifyEvent& e) { OnDropDown = e; }
    [[nodiscard]] TNotifyEvent GetOnCloseUp() const { return OnCloseUp; }
    void SetOnCloseUp(const TNotifyEvent& e) { OnCloseUp = e; }
    [[nodiscard]] TDrawItemEvent GetOnDrawItem() const { return OnDrawItem; }
    void SetOnDrawItem(const TDrawItemEvent& e) { OnDrawItem = e; }
    [[nodiscard]] TMeasureItemEvent GetOnMeasureItem() const { return OnMeasureItem; }
    void SetOnMeasureItem(const TMeasureItemEvent& e) { OnMeasureItem = e; }

    void SetBounds(int left, int top, int width, int height) override;
    void DefaultHandler(TMessage& message) override;

protected:
    friend class TComboListBox;
    friend class TComboEdit;
    friend class TComboBoxStrings;

    // OnChange.
    virtual void Change();
    // OnSelect.
    virtual void Select();
    // OnDropDown, before the list shows.
    virtual void DropDown();
    // OnCloseUp, after the list closed.
    virtual void CloseUp();
    // OnDrawItem, or the item's text 2 pixels in, on the canvas.
    virtual void DrawItem(int index, const RECT& rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);
    [[nodiscard]] bool IsOwnerDrawStyle() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }
    [[nodiscard]] bool HasEdit() const { return style_ == csDropDown || style_ == csSimple; }

    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void TextChanged() override;

    void WMLButtonDown(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void WMSysKeyDown(TMessage& message);
    void CNDrawItem(TMessage& message);
    void CMFontChanged(TMessage& message);
    void CMEnabledChanged(TMessage& message);

private:
    bool HandleComboMessage(TMessage& message);
    void PaintCombo(HDC dc);
    void KeyDownCombo(WORD key);
    void CharCombo(char ch);
    void WheelCombo(int delta);
    // Selects an item as the user does (OnChange, OnSelect, OnClick) when it differs.
    void ChooseByUser(int index);
    // Closes the list; `choose` takes the list's highlight as the choice.
    void CloseList(bool choose);
    // Sets the index and the text without events.
    void SetIndexQuietly(int index);
    void PlaceEdit();
    void EditChanged();
    LRESULT ToList(UINT msg, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<TComboBoxStrings> items_;
    std::unique_ptr<TControlCanvas> canvas_;
    TComboListBox* list_ = nullptr;  // owned as a component
    TComboEdit* edit_ = nullptr;     // owned as a component
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int itemHeight_ = 13;
    int droppedWidth_ = 0;
    bool autoComplete_ = true;
    bool autoDropDown_ = false;
    TEditCharCase charCase_ = ecNormal;
    int maxLength_ = 0;
    bool dropped_ = false;
    bool settingText_ = false;
};

class TComboBox : public TCustomComboBox {
    MG_CLASS(TComboBox, TCustomComboBox)

    explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};
