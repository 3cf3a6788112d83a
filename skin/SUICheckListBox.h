// The skinned check list box: the platform's check list box with each
// item's check drawn again as a frame of the theme's check-list picture,
// selected and disabled items in colours of their own, and a one-pixel
// border in the theme's control border colour around the window. Its border
// is fixed: BorderStyle always reads bsSingle (the platform border stays
// off) and BorderWidth always reads 1. Two optional coupled skinned scroll
// bars lie over its edges; the list's own bars are left as they are.
#pragma once

#include "platform/vcl/CheckListBox.h"
#include "skin/SUIScrollCoupling.h"
#include "skin/SUIThemes.h"

class TsuiFileTheme;
class TsuiScrollBar;

// Ownership: FileTheme is a weak reference, cleared (with the style falling
// back to DeepBlue) when that component goes.
class TsuiCheckListBox : public TCheckListBox {
    MG_CLASS(TsuiCheckListBox, TCheckListBox)

    // Flat checks, no platform border, border width 1, the owner form's
    // style, the system's highlight and grey-text colours.
    explicit TsuiCheckListBox(TComponent* owner);

    static void Publish(TPublisher<TsuiCheckListBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style, takes BorderColor from the theme and repaints.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    [[nodiscard]] TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor value);
    [[nodiscard]] TColor SelectedTextColor() const { return selectedTextColor_; }
    void SetSelectedTextColor(TColor value);
    [[nodiscard]] TColor DisabledTextColor() const { return disabledTextColor_; }
    void SetDisabledTextColor(TColor value);

    [[nodiscard]] TFormBorderStyle BorderStyle() const { return bsSingle; }
    // Keeps the platform border off whatever the value.
    void SetBorderStyle(TFormBorderStyle value);
    [[nodiscard]] int BorderWidth() const { return 1; }
    // Sets the platform border width to 1 whatever the value.
    void SetBorderWidth(int value);
    // The coupled bars (weak references).
    [[nodiscard]] TsuiScrollBar* VScrollBar() const { return coupling_.VBar(); }
    void SetVScrollBar(TsuiScrollBar* value);
    [[nodiscard]] TsuiScrollBar* HScrollBar() const { return coupling_.HBar(); }
    void SetHScrollBar(TsuiScrollBar* value);
    [[nodiscard]] const TsuiScrollCoupling& Coupling() const { return coupling_; }

    // Copies the list's scroll state into the bars.
    void UpdateScrollBars();
    // Lays the bars over the list's edges, then UpdateScrollBars.
    void UpdateScrollBarsPos();

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The platform's drawing, then the theme's check over it.
    void DrawItem(int index, const RECT& rect, TOwnerDrawState state) override;

    void CNDrawItem(TMessage& message);
    void WMPaint(TMessage& message);
    void WMEraseBkgnd(TMessage& message);
    void OnVScrollBarChange(TObject* sender);
    void OnHScrollBarChange(TObject* sender);
    void WMUpdateBars(TMessage& message);
    void WMUpdateBarsPos(TMessage& message);
    void WMLButtonDown(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMMouseMove(TMessage& message);
    void CMVisibleChanged(TMessage& message);

private:
    void DrawBorder();

    TsuiScrollCoupling coupling_{this};
    TColor borderColor_ = clBlack;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    TColor selectedTextColor_ = clHighlightText;
    TColor selectedColor_ = clHighlight;
    TColor disabledTextColor_ = clGrayText;
};
