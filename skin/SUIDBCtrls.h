// The skinned data-aware controls: the data grid in the theme's colours,
// the data-aware skinned check box and radio group (the skinned controls
// bound to a field of a dataset through the platform's field data link),
// the skinned data navigator, and the platform's data-aware edit, image,
// memo, list boxes and combo boxes with a themed border (the memo and list
// boxes with coupled skinned scroll bars, the combo boxes with a painted
// drop-down button).
//
// The check box shows a Boolean field as it is and any other field as
// checked when its text is one of ValueChecked's ";"-separated items (any
// case); a null or missing field shows unchecked, never grey. The radio
// group selects the button whose value (its line of Values, or its caption
// where that line is missing or empty) equals the field's text.
#pragma once

#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/DBImage.h"
#include "platform/vcl/DBListBox.h"
#include "platform/vcl/DBLookupControls.h"
#include "platform/vcl/DBMemo.h"
#include "platform/vcl/DBNavigator.h"
#include "platform/vcl/Panel.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIMgr.h"
#include "skin/SUIRadioGroup.h"
#include "skin/SUIScrollCoupling.h"
#include "skin/SUIThemes.h"

#include <memory>

class TStringList;
class TStrings;
class TTimer;

class TsuiDBCheckBox : public TFieldBound<TsuiCheckBox> {
    MG_CLASS(TsuiDBCheckBox, TsuiCheckBox)

    // Unchecked, "True" / "False".
    explicit TsuiDBCheckBox(TComponent* owner);
    ~TsuiDBCheckBox() override;

    static void Publish(TPublisher<TsuiDBCheckBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] const AnsiString& ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const AnsiString& value);
    [[nodiscard]] const AnsiString& ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const AnsiString& value);
    // The state the field asks for.
    [[nodiscard]] TCheckBoxState FieldState() const;

    // The control's own handling, else the data link's (an action aimed at
    // the data source).
    bool ExecuteAction(TBasicAction* action) override;
    bool UpdateAction(TBasicAction* action) override;
    // The data-aware rule, with the field.
    [[nodiscard]] bool UseRightToLeftAlignment() const override;

protected:
    // Toggles only when the record can be edited, and marks it modified.
    void DoClick() override;
    void KeyPress(char& key) override;
    // Writes the record; a value the field refuses keeps the focus here.
    void DoExit() override;
    void CMGetDataLink(TMessage& message);

private:
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);

    AnsiString valueChecked_ = "True";
    AnsiString valueUnchecked_ = "False";
};

class TsuiDBRadioGroup : public TFieldBound<TsuiRadioGroup> {
    MG_CLASS(TsuiDBRadioGroup, TsuiRadioGroup)

    explicit TsuiDBRadioGroup(TComponent* owner);
    ~TsuiDBRadioGroup() override;

    static void Publish(TPublisher<TsuiDBRadioGroup>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Copies the list and shows the field again (its button selected even
    // when the field's value is the one shown before).
    void SetItems(TStrings* value);
    [[nodiscard]] TStrings* Values() const;
    void SetValues(TStrings* value);
    [[nodiscard]] const AnsiString& Value() const { return value_; }
    // Selects the first button of that value (none when no button has it)
    // and runs Change; the same value again does nothing.
    void SetValue(const AnsiString& value);
    // Values[index] when that line is there and not empty, else
    // Items[index], else empty.
    [[nodiscard]] AnsiString ButtonValue(int index) const;

    // A selection may change only when the record can be edited.
    [[nodiscard]] bool CanModify() override;
    bool ExecuteAction(TBasicAction* action) override;
    bool UpdateAction(TBasicAction* action) override;

    TNotifyEvent OnChange;
    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }

protected:
    // Items read from a form file fill the list in place: the field is
    // shown again once they are all there.
    void Loaded() override;
    void NewClick() override;
    virtual void Change();
    void KeyPress(char& key) override;
    // Writes the record; a value the field refuses gives the focus to the
    // selected button (or the first).
    void DoExit() override;
    void CMGetDataLink(TMessage& message);

private:
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);
    // Selects the first button of that value, or none, without a click.
    void SelectButtonOf(const AnsiString& value);
    void ButtonsChanged();

    AnsiString value_;
    std::unique_ptr<TStringList> values_;
    bool inSetValue_ = false;
};

// ============================================================================
// The data navigator
// ============================================================================

class TsuiDBNavigator;

using ENavClick = TDelegate<void(TObject* Sender, TNavigateBtn Button)>;

// One navigator button: a skinned button that may repeat its click while
// held (first after 400 ms, then every 100 ms).
class TsuiNavButton : public TsuiButton {
    MG_CLASS(TsuiNavButton, TsuiButton)

    explicit TsuiNavButton(TComponent* owner);
    ~TsuiNavButton() override;

    [[nodiscard]] TNavigateBtn Index() const { return index_; }
    void SetIndex(TNavigateBtn value) { index_ = value; }
    [[nodiscard]] bool AllowTimer() const { return allowTimer_; }
    void SetAllowTimer(bool value) { allowTimer_ = value; }
    [[nodiscard]] TTimer* RepeatTimer() const { return repeatTimer_.get(); }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    void TimerExpired(TObject* sender);
    [[nodiscard]] TsuiDBNavigator* Navigator() const;

    TNavigateBtn index_ = nbFirst;
    bool allowTimer_ = false;
    std::unique_ptr<TTimer> repeatTimer_;
};

// The link that tells the navigator of its dataset's changes.
class TsuiNavDataLink : public TDataLink {
public:
    explicit TsuiNavDataLink(TsuiDBNavigator* navigator);
    ~TsuiNavDataLink() override;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;

private:
    TsuiDBNavigator* navigator_;
};

// Ownership: owns its ten buttons, its data link and both hint lists;
// FileTheme is a weak reference, cleared (with the style falling back to
// DeepBlue) when that component goes.
class TsuiDBNavigator : public TCustomPanel {
    MG_CLASS(TsuiDBNavigator, TCustomPanel)

    // 250 x 30, all ten buttons, ConfirmDelete; the owner form's style.
    explicit TsuiDBNavigator(TComponent* owner);
    ~TsuiDBNavigator() override;

    static void Publish(TPublisher<TsuiDBNavigator>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    [[nodiscard]] TButtonSet VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(TButtonSet value);
    [[nodiscard]] TStrings* Hints() const;
    void SetHints(TStrings* value);
    [[nodiscard]] bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool value) { confirmDelete_ = value; }
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);

    [[nodiscard]] TsuiNavButton* Buttons(TNavigateBtn index) const { return buttons_[index]; }
    [[nodiscard]] TNavigateBtn FocusedButton() const { return focusedButton_; }
    [[nodiscard]] int ButtonWidth() const { return buttonWidth_; }

    // Acts on the dataset for `button` (after BeforeAction), then OnClick.
    virtual void BtnClick(TNavigateBtn button);
    void SetBounds(int left, int top, int width, int height) override;
    void Notification(TComponent* component, TOperation operation) override;
    // None: the buttons are never written to a form file.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

    ENavClick OnClick;
    ENavClick BeforeAction;

protected:
    friend class TsuiNavButton;
    friend class TsuiNavDataLink;

    void Loaded() override;
    void KeyDown(WORD& key, TShiftState shift) override;

    void DataChanged();
    void EditingChanged();
    void ActiveChanged();
    void ClickHandler(TObject* sender);

    void WMSize(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void WMWindowPosChanging(TMessage& message);
    void CMEnabledChanged(TMessage& message);

private:
    void InitButtons();
    void InitHints();
    void HintsChanged(TObject* sender);
    void BtnMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void CalcMinSize(int& width, int& height);
    void SetSize(int& width, int& height);
    [[nodiscard]] bool Loading() const { return ComponentState().Contains(csLoading); }
    void SetButtonEnabled(TNavigateBtn button, bool value);

    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    TCursor cursor_ = crDefault;
    std::unique_ptr<TsuiNavDataLink> dataLink_;
    TButtonSet visibleButtons_ = AllNavigateButtons;
    std::unique_ptr<TStringList> hints_;
    std::unique_ptr<TStringList> defaultHints_;
    int buttonWidth_ = 0;
    POINT minButtonSize_{20, 18};
    TNavigateBtn focusedButton_ = nbFirst;
    bool confirmDelete_ = true;
    TsuiNavButton* buttons_[10] = {};
};

// TsuiDBGrid: the platform's data grid in the theme's colours. Setting
// UIStyle or FileTheme takes five colours from the theme (border, fixed
// cells, background, title font, font; a white font turns black); data
// cells are pre-filled in FocusedColor, SelectedColor or the background
// before the platform draws them; a one-pixel border in the theme's control
// border colour, with a frame in the grid's colour inside it, is painted
// round the window. Everything else is the platform grid's.

class TsuiFileTheme;

// ============================================================================
// TsuiDBGrid
// ============================================================================

// Ownership: FileTheme is a weak reference, cleared (with the style falling
// back to DeepBlue) when that component goes.
class TsuiDBGrid : public TDBGrid {
    MG_CLASS(TsuiDBGrid, TDBGrid)

    // No platform border, border width 1, the owner form's style, focused
    // cells green and selected ones yellow.
    explicit TsuiDBGrid(TComponent* owner);

    static void Publish(TPublisher<TsuiDBGrid>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style and takes the five theme colours.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    [[nodiscard]] TColor FocusedColor() const { return focusedColor_; }
    void SetFocusedColor(TColor value);
    [[nodiscard]] TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor value);
    // Font.Color, TitleFont.Color, FixedColor and Color of the grid.
    [[nodiscard]] TColor FontColor() const;
    void SetFontColor(TColor value);
    [[nodiscard]] TColor TitleFontColor() const;
    void SetTitleFontColor(TColor value);
    [[nodiscard]] TColor FixedBGColor() const { return FixedColor(); }
    void SetFixedBGColor(TColor value) { SetFixedColor(value); }
    [[nodiscard]] TColor BGColor() const { return Color(); }
    void SetBGColor(TColor value) { SetColor(value); }
    // The coupled skinned bars (weak references).
    [[nodiscard]] TsuiScrollBar* VScrollBar() const { return coupling_.VBar(); }
    void SetVScrollBar(TsuiScrollBar* value);
    [[nodiscard]] TsuiScrollBar* HScrollBar() const { return coupling_.HBar(); }
    void SetHScrollBar(TsuiScrollBar* value);
    [[nodiscard]] const TsuiScrollCoupling& Coupling() const { return coupling_; }

    // Copies the grid's own scroll state into the coupled bars.
    void UpdateScrollBars();
    // Brings the bars up to date, then lays them over the grid's edges.
    void UpdateScrollBarsPos();

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;
    void DrawCell(int col, int row, const RECT& rect, TGridDrawState state) override;

    // A vertical bar's move goes to the record: the first, the last, or
    // RecNo = the position; without a dataset it scrolls the grid.
    void OnVScrollBarChange(TObject* sender);
    void OnHScrollBarChange(TObject* sender);

    void WMEraseBkgnd(TMessage& message);
    void WMNCPaint(TMessage& message);
    void WMUpdateBars(TMessage& message);
    void WMUpdateBarsPos(TMessage& message);
    void WMScroll(TMessage& message);
    void WMLButtonDown(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMMouseMove(TMessage& message);
    void CMVisibleChanged(TMessage& message);
    void CMBiDiModeChanged(TMessage& message);

private:
    TsuiScrollCoupling coupling_{this};
    TColor borderColor_ = clBlack;
    TColor focusedColor_ = clGreen;
    TColor selectedColor_ = clYellow;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
};

// ============================================================================
// Data-aware edit, image, memo, list boxes and combo boxes
// ============================================================================

// The theme and border the data-aware edit, image, memo and list boxes share
// over their platform control `Base` (the control declares Base as its
// parent in MG_CLASS): UIStyle, FileTheme and BorderColor, the theme's
// control border colour, in which the control frames its window after each
// paint and erase. Only that colour is themed; Color and Font stay the
// platform's. FileTheme is a weak reference, cleared (with the style falling
// back to DeepBlue) when that component goes.
template <class Base>
class TsuiDBBordered : public Base {
public:
    explicit TsuiDBBordered(TComponent* owner) : Base(owner) {}

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style, takes BorderColor from the theme, gives the coupled
    // bars their style and repaints.
    void SetUIStyle(TsuiUIStyle value)
    {
        uiStyle_ = value;
        borderColor_ = SUIThemeColor(fileTheme_, value, SUI_THEME::ControlBorderColor);
        StyleApplied(TsuiScrollCoupling::BarStyle(fileTheme_, value));
        this->Repaint();
    }
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value)
    {
        SUIAssignFileTheme(this, fileTheme_, value);
        FileThemeAssigned(value);
        SetUIStyle(uiStyle_);
    }
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value)
    {
        borderColor_ = value;
        this->Repaint();
    }

    void Notification(TComponent* component, TOperation operation) override
    {
        Base::Notification(component, operation);
        if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
            fileTheme_ = nullptr;
            SetUIStyle(DeepBlue);
        }
    }

protected:
    // The coupled bars take the style and the file theme.
    virtual void StyleApplied(TsuiUIStyle) {}
    virtual void FileThemeAssigned(TsuiFileTheme*) {}
    // The outer frame in BorderColor, the inner one in Color.
    void DrawBorder()
    {
        if (this->HandleAllocated())
            DrawControlBorder(this, borderColor_, this->Color(), true);
    }

private:
    TColor borderColor_ = clBlack;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
};

// Publishes FileTheme, UIStyle and BorderColor (always written).
template <class C>
void PublishDBBordered(TPublisher<C>& p)
{
    p.Property("FileTheme", &C::FileTheme, &C::SetFileTheme);
    p.Property("UIStyle", &C::UIStyle, &C::SetUIStyle);
    p.Color("BorderColor", &C::BorderColor, &C::SetBorderColor);
}

class TsuiDBEdit : public TsuiDBBordered<TDBEdit> {
    MG_CLASS(TsuiDBEdit, TDBEdit)

    // No platform border, a 2-pixel border drawn from the owner form's style.
    explicit TsuiDBEdit(TComponent* owner);

    static void Publish(TPublisher<TsuiDBEdit>& p) { PublishDBBordered(p); }
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

protected:
    void WMPaint(TMessage& message);
};

class TsuiDBImage : public TsuiDBBordered<TDBImage> {
    MG_CLASS(TsuiDBImage, TDBImage)

    // The platform border kept, border width 2.
    explicit TsuiDBImage(TComponent* owner);

    static void Publish(TPublisher<TsuiDBImage>& p) { PublishDBBordered(p); }
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

protected:
    void WMPaint(TMessage& message);
};

// The memo with a vertical and a horizontal coupled bar, which switch its
// own ScrollBars on underneath them.
class TsuiDBMemo : public TsuiDBBordered<TDBMemo> {
    MG_CLASS(TsuiDBMemo, TDBMemo)

    explicit TsuiDBMemo(TComponent* owner);

    static void Publish(TPublisher<TsuiDBMemo>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiScrollBar* VScrollBar() const { return coupling_.VBar(); }
    void SetVScrollBar(TsuiScrollBar* value);
    [[nodiscard]] TsuiScrollBar* HScrollBar() const { return coupling_.HBar(); }
    void SetHScrollBar(TsuiScrollBar* value);
    [[nodiscard]] const TsuiScrollCoupling& Coupling() const { return coupling_; }

    // ScrollBars from the coupled bars: both, vertical, horizontal, none.
    void UpdateInnerScrollBars();
    void UpdateScrollBars();
    void UpdateScrollBarsPos();

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void StyleApplied(TsuiUIStyle barStyle) override { coupling_.StyleBars(barStyle); }
    void FileThemeAssigned(TsuiFileTheme* value) override { coupling_.ThemeBars(value); }
    void OnVScrollBarChange(TObject* sender);
    void OnHScrollBarChange(TObject* sender);

    void WMPaint(TMessage& message);
    void WMUpdateBars(TMessage& message);
    void WMUpdateBarsPos(TMessage& message);
    void WMLButtonDown(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMMouseMove(TMessage& message);
    void CMVisibleChanged(TMessage& message);

private:
    TsuiScrollCoupling coupling_{this};
};

// Lays a list box's vertical bar two pixels inside its right (right to
// left: left) edge, over its whole height less the border.
void SUIPlaceListBar(TWinControl* list, TsuiScrollBar* bar);

// The list boxes with a coupled vertical bar over their platform list
// `Base`: the bar follows the list by `Rule`; with `FollowVisible` hiding
// the list hides the bar and showing it places the bar again.
template <class Base, TsuiCouplingRule Rule, bool FollowVisible>
class TsuiDBCoupledList : public TsuiDBBordered<Base> {
public:
    explicit TsuiDBCoupledList(TComponent* owner) : TsuiDBBordered<Base>(owner)
    {
        this->SetBorderStyle(bsNone);
        this->SetBorderWidth(2);
    }

    static const TMessageMap& MessageMap()
    {
        using L = TsuiDBCoupledList;
        static const TMessageMap map(&Base::MessageMap(), {
                                                              OnMessage<&L::WMPaint>(WM_PAINT),
                                                              OnMessage<&L::WMPaint>(WM_ERASEBKGND),
                                                              OnMessage<&L::WMPaint>(WM_NCPAINT),
                                                              OnMessage<&L::WMUpdateBarsPos>(WM_SIZE),
                                                              OnMessage<&L::WMUpdateBarsPos>(WM_MOVE),
                                                              OnMessage<&L::WMUpdateBars>(WM_KEYDOWN),
                                                              OnMessage<&L::WMUpdateBars>(WM_MOUSEWHEEL),
                                                              OnMessage<&L::WMUpdateBars>(WM_VSCROLL),
                                                              OnMessage<&L::WMUpdateBars>(WM_HSCROLL),
                                                              OnMessage<&L::WMUpdateBars>(LB_ADDSTRING),
                                                              OnMessage<&L::WMUpdateBars>(LB_INSERTSTRING),
                                                              OnMessage<&L::WMUpdateBars>(LB_DELETESTRING),
                                                              OnMessage<&L::WMUpdateBars>(LB_SETCOUNT),
                                                              OnMessage<&L::WMUpdateBars>(WM_CREATE),
                                                              OnMessage<&L::WMUpdateBars>(WM_DELETEITEM),
                                                              OnMessage<&L::WMUpdateBars>(CM_ENABLEDCHANGED),
                                                              OnMessage<&L::WMLButtonDown>(WM_LBUTTONDOWN),
                                                              OnMessage<&L::WMLButtonUp>(WM_LBUTTONUP),
                                                              OnMessage<&L::WMMouseMove>(WM_MOUSEMOVE),
                                                              OnMessage<&L::CMVisibleChanged>(CM_VISIBLECHANGED),
                                                          });
        return map;
    }
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiScrollBar* VScrollBar() const { return coupling_.VBar(); }
    void SetVScrollBar(TsuiScrollBar* value)
    {
        if (coupling_.SetBar(true, value, MakeEvent<&TsuiDBCoupledList::OnVScrollBarChange>(this)) && value != nullptr)
            UpdateScrollBarsPos();
    }
    [[nodiscard]] const TsuiScrollCoupling& Coupling() const { return coupling_; }
    void UpdateScrollBars() { coupling_.UpdateBar(true, Rule); }
    void UpdateScrollBarsPos()
    {
        if (coupling_.VBar() != nullptr)
            SUIPlaceListBar(this, coupling_.VBar());
        UpdateScrollBars();
    }

    void Notification(TComponent* component, TOperation operation) override
    {
        TsuiDBBordered<Base>::Notification(component, operation);
        if (operation == opRemove)
            coupling_.Removed(component);
    }

protected:
    void StyleApplied(TsuiUIStyle barStyle) override { coupling_.StyleBars(barStyle); }
    void FileThemeAssigned(TsuiFileTheme* value) override { coupling_.ThemeBars(value); }
    void OnVScrollBarChange(TObject*)
    {
        if (!coupling_.Updating)
            coupling_.ScrollToBar(true);
    }

    void WMPaint(TMessage& message)
    {
        this->template Inherited<TsuiDBCoupledList>(message);
        this->DrawBorder();
    }
    void WMUpdateBars(TMessage& message)
    {
        this->template Inherited<TsuiDBCoupledList>(message);
        UpdateScrollBars();
    }
    void WMUpdateBarsPos(TMessage& message)
    {
        this->template Inherited<TsuiDBCoupledList>(message);
        UpdateScrollBarsPos();
    }
    void WMLButtonDown(TMessage& message)
    {
        this->template Inherited<TsuiDBCoupledList>(message);
        coupling_.MouseDown = true;
        UpdateScrollBars();
    }
    void WMLButtonUp(TMessage& message)
    {
        this->template Inherited<TsuiDBCoupledList>(message);
        coupling_.MouseDown = false;
    }
    void WMMouseMove(TMessage& message)
    {
        this->template Inherited<TsuiDBCoupledList>(message);
        if (coupling_.MouseDown)
            UpdateScrollBars();
    }
    void CMVisibleChanged(TMessage& message)
    {
        this->template Inherited<TsuiDBCoupledList>(message);
        if (!FollowVisible)
            return;
        if (!this->Visible())
            coupling_.HideBars();
        else
            UpdateScrollBarsPos();
    }

private:
    TsuiScrollCoupling coupling_{this};
};

class TsuiDBListBox : public TsuiDBCoupledList<TDBListBox, TsuiCouplingRule::Grid, true> {
    MG_CLASS(TsuiDBListBox, TDBListBox)

    explicit TsuiDBListBox(TComponent* owner);
    static void Publish(TPublisher<TsuiDBListBox>& p);
};

// The bar's state does not look at whether the list is enabled, and hiding
// the list leaves the bar alone.
class TsuiDBLookupListBox : public TsuiDBCoupledList<TDBLookupListBox, TsuiCouplingRule::GridIgnoringEnabled, false> {
    MG_CLASS(TsuiDBLookupListBox, TDBLookupListBox)

    explicit TsuiDBLookupListBox(TComponent* owner);
    static void Publish(TPublisher<TsuiDBLookupListBox>& p);
};

// The data-aware combo box painted as the skinned combo box, its button
// drawn for every Style (csSimple too). FileTheme as TsuiDBBordered's.
class TsuiDBComboBox : public TsuiComboLooked<TDBComboBox> {
    MG_CLASS(TsuiDBComboBox, TDBComboBox)

    explicit TsuiDBComboBox(TComponent* owner);

    static void Publish(TPublisher<TsuiDBComboBox>& p) { PublishComboLook(p); }
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void DrawButton() { look_.DrawButton(this, false); }

protected:
    void WMPaint(TMessage& message);
};

// The lookup combo box: after the platform's painting, the border and a
// button as wide as a vertical scroll bar over the client area's right
// (right-to-left: left) edge.
class TsuiDBLookupComboBox : public TsuiComboLooked<TDBLookupComboBox> {
    MG_CLASS(TsuiDBLookupComboBox, TDBLookupComboBox)

    explicit TsuiDBLookupComboBox(TComponent* owner);

    static void Publish(TPublisher<TsuiDBLookupComboBox>& p) { PublishComboLook(p); }
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // The button rectangle in client coordinates.
    [[nodiscard]] RECT ButtonRect();

    void DrawButton();

protected:
    void WMPaint(TMessage& message);
};
