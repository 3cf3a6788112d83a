// Skinned combo boxes: the platform's combo box (and its drive and filter
// lists) with a frame, a drop-down button and an arrow painted in theme
// colours over it after every paint and erase. While the list is open its
// window carries a one-pixel frame in the border colour; closing the list
// repaints the parent, which wipes that frame's surroundings.
//
// Contents: TsuiComboLook | TsuiComboLooked | TsuiCustomComboBox | TsuiComboBox |
// TsuiDriveComboBox | TsuiFilterComboBox
#pragma once

#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DriveComboBox.h"
#include "platform/vcl/FilterComboBox.h"
#include "skin/SUIMgr.h"
#include "skin/SUIThemes.h"

class TCanvas;
class TsuiFileTheme;

// The colours and theme the skinned combo boxes share, and the
// painting they all do.
struct TsuiComboLook {
    TColor BorderColor = clBlack;
    TColor ButtonColor = clBlack;
    TColor ArrowColor = clBlack;
    TsuiUIStyle UIStyle = DeepBlue;
    TsuiFileTheme* FileTheme = nullptr;

    // Black arrow, border in ControlBorderColor, button in
    // FormBackgroundColor, from the theme that UsingFileTheme chooses.
    void ApplyStyle(TsuiUIStyle style);
    // Frame, list frame, button and arrow onto the combo box; nothing
    // without the platform's combo box information, nor for csSimple when
    // `skipSimple`.
    void DrawButton(TCustomComboBox* combo, bool skipSimple) const;
    // The button's face in `button`: the MacOS or WinXP picture stretched
    // over it, else ButtonColor with a BorderColor line one pixel longer
    // than it at each end along its left (right-to-left: right) edge; then
    // the arrow at its middle (`arrowRaise` pixels higher), except under
    // WinXP (the picture has one).
    void DrawButtonFace(TCanvas* canvas, const RECT& button, bool rightToLeft, bool enabled, int arrowRaise = 0) const;
    // The arrow with its top-left corner at (x, y): ArrowColor when
    // enabled, grey over a white shadow one pixel down and right when not.
    void DrawArrow(TCanvas* canvas, int x, int y, bool enabled) const;
};

// Publishes FileTheme, UIStyle, BorderColor, ArrowColor and ButtonColor.
template <class C>
void PublishComboLook(TPublisher<C>& p)
{
    p.Property("FileTheme", &C::FileTheme, &C::SetFileTheme);
    p.Property("UIStyle", &C::UIStyle, &C::SetUIStyle);
    p.Color("BorderColor", &C::BorderColor, &C::SetBorderColor);
    p.Color("ArrowColor", &C::ArrowColor, &C::SetArrowColor);
    p.Color("ButtonColor", &C::ButtonColor, &C::SetButtonColor);
}

// The theme and colours of a skinned combo box over the platform's combo
// box `Base` (the control declares Base as its parent in MG_CLASS). Every
// setter repaints; FileTheme is a weak reference, cleared (with the style
// falling back to DeepBlue) when that component goes.
template <class Base>
class TsuiComboLooked : public Base {
public:
    explicit TsuiComboLooked(TComponent* owner) : Base(owner) {}

    [[nodiscard]] TsuiUIStyle UIStyle() const { return look_.UIStyle; }
    // Stores the style and replaces the three colours with the theme's.
    void SetUIStyle(TsuiUIStyle value)
    {
        look_.ApplyStyle(value);
        this->Repaint();
    }
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return look_.FileTheme; }
    void SetFileTheme(TsuiFileTheme* value)
    {
        SUIAssignFileTheme(this, look_.FileTheme, value);
        SetUIStyle(look_.UIStyle);
    }
    [[nodiscard]] TColor BorderColor() const { return look_.BorderColor; }
    void SetBorderColor(TColor value) { SetLookColor(look_.BorderColor, value); }
    [[nodiscard]] TColor ButtonColor() const { return look_.ButtonColor; }
    void SetButtonColor(TColor value) { SetLookColor(look_.ButtonColor, value); }
    [[nodiscard]] TColor ArrowColor() const { return look_.ArrowColor; }
    void SetArrowColor(TColor value) { SetLookColor(look_.ArrowColor, value); }

    void SetEnabled(bool value) override
    {
        Base::SetEnabled(value);
        this->Repaint();
    }
    void Notification(TComponent* component, TOperation operation) override
    {
        Base::Notification(component, operation);
        if (operation == opRemove && component == look_.FileTheme && look_.FileTheme != nullptr) {
            look_.FileTheme = nullptr;
            SetUIStyle(DeepBlue);
        }
    }

protected:
    TsuiComboLook look_;

private:
    void SetLookColor(TColor& slot, TColor value)
    {
        slot = value;
        this->Repaint();
    }
};

// ============================================================================
// TsuiCustomComboBox and TsuiComboBox
// ============================================================================

// Ownership: FileTheme is a weak reference, cleared (with the style falling
// back to DeepBlue) when that component goes.
class TsuiCustomComboBox : public TsuiComboLooked<TCustomComboBox> {
    MG_CLASS(TsuiCustomComboBox, TCustomComboBox)

    explicit TsuiCustomComboBox(TComponent* owner);

    static void Publish(TPublisher<TsuiCustomComboBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void DrawButton() { look_.DrawButton(this, true); }

protected:
    void CloseUp() override;
    void WMPaint(TMessage& message);
    void WMEraseBkgnd(TMessage& message);
};

class TsuiComboBox : public TsuiCustomComboBox {
    MG_CLASS(TsuiComboBox, TsuiCustomComboBox)

    explicit TsuiComboBox(TComponent* owner) : TsuiCustomComboBox(owner) {}
};

// ============================================================================
// TsuiDriveComboBox and TsuiFilterComboBox
// ============================================================================

// The same painting on the drive list (items 15 high). Ownership as
// TsuiCustomComboBox.
class TsuiDriveComboBox : public TsuiComboLooked<TDriveComboBox> {
    MG_CLASS(TsuiDriveComboBox, TDriveComboBox)

    explicit TsuiDriveComboBox(TComponent* owner);

    static void Publish(TPublisher<TsuiDriveComboBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Through CB_GETDROPPEDSTATE and CB_SHOWDROPDOWN.
    [[nodiscard]] bool GetDroppedDown();
    void SetDroppedDown(bool value);

    void DrawButton() { look_.DrawButton(this, false); }

protected:
    void CloseUp() override;
    void WMPaint(TMessage& message);
    void WMEraseBkgnd(TMessage& message);
};

// The same painting on the filter list (items 15 high).
class TsuiFilterComboBox : public TsuiComboLooked<TFilterComboBox> {
    MG_CLASS(TsuiFilterComboBox, TFilterComboBox)

    explicit TsuiFilterComboBox(TComponent* owner);

    static void Publish(TPublisher<TsuiFilterComboBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] bool GetDroppedDown();
    void SetDroppedDown(bool value);

    void DrawButton() { look_.DrawButton(this, false); }

protected:
    void CloseUp() override;
    void WMPaint(TMessage& message);
    void WMEraseBkgnd(TMessage& message);
};
