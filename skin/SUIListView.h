// The skinned list view: the platform's list view with a border in the
// theme's control border colour and two coupled skinned scroll bars laid
// over its own. A move of the vertical bar scrolls by the bar's change: in
// report view as that many line messages (one per row), in the other views
// through Scroll; the horizontal bar always through Scroll.
#pragma once

#include "platform/vcl/ListView.h"
#include "skin/SUIScrollCoupling.h"
#include "skin/SUIThemes.h"

class TsuiFileTheme;
class TsuiScrollBar;

// Ownership: FileTheme and the bars are weak references, cleared when those
// components go (the style falling back to DeepBlue for the file theme).
class TsuiListView : public TCustomListView {
    MG_CLASS(TsuiListView, TCustomListView)

    // No platform border, border width 2, the owner form's style.
    explicit TsuiListView(TComponent* owner);

    static void Publish(TPublisher<TsuiListView>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style, takes BorderColor from the theme, gives the bars
    // the style (not the file theme) and repaints.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    [[nodiscard]] TsuiScrollBar* VScrollBar() const { return coupling_.VBar(); }
    void SetVScrollBar(TsuiScrollBar* value);
    [[nodiscard]] TsuiScrollBar* HScrollBar() const { return coupling_.HBar(); }
    void SetHScrollBar(TsuiScrollBar* value);
    [[nodiscard]] const TsuiScrollCoupling& Coupling() const { return coupling_; }

    // Copies the list view's scroll state into the bars.
    void UpdateScrollBars();
    // Lays the bars over the list view's edges, then UpdateScrollBars.
    void UpdateScrollBarsPos();

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void OnVScrollBarChange(TObject* sender);
    void OnHScrollBarChange(TObject* sender);

    void WMPaint(TMessage& message);
    void WMSize(TMessage& message);
    void WMMove(TMessage& message);
    void WMUpdateBars(TMessage& message);
    void WMLButtonDown(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMMouseMove(TMessage& message);
    void CMVisibleChanged(TMessage& message);
    void WMSetRedraw(TMessage& message);

private:
    TsuiScrollCoupling coupling_{this};
    TColor borderColor_ = clBlack;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
};
