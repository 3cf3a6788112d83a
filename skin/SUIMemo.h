// The skinned memo: the platform's multi-line edit with the themed border of
// the skinned edits (an outer frame in the theme's control border colour and
// an inner one in the memo's own colour over its 2-pixel border), and two
// optional coupled skinned scroll bars laid over its edges. Coupling a bar
// switches the memo's own bar of that direction on underneath it, so that
// the memo keeps the scroll state; without bars the memo keeps its own
// ScrollBars setting.
#pragma once

#include "platform/vcl/Memo.h"
#include "skin/SUIScrollCoupling.h"
#include "skin/SUIThemes.h"

class TsuiFileTheme;
class TsuiScrollBar;

// Ownership: FileTheme is a weak reference, cleared (with the style falling
// back to DeepBlue) when that component goes.
class TsuiMemo : public TCustomMemo {
    MG_CLASS(TsuiMemo, TCustomMemo)

    // No window border, a 2-pixel border drawn from the theme.
    explicit TsuiMemo(TComponent* owner);

    static void Publish(TPublisher<TsuiMemo>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style, takes BorderColor from the theme and repaints.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    // Stores the file theme, then applies UIStyle again.
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    // True between a left-button press in the memo and its release.
    [[nodiscard]] bool LeftButtonDown() const { return coupling_.MouseDown; }
    // The coupled bars (weak references).
    [[nodiscard]] TsuiScrollBar* VScrollBar() const { return coupling_.VBar(); }
    void SetVScrollBar(TsuiScrollBar* value);
    [[nodiscard]] TsuiScrollBar* HScrollBar() const { return coupling_.HBar(); }
    void SetHScrollBar(TsuiScrollBar* value);
    [[nodiscard]] const TsuiScrollCoupling& Coupling() const { return coupling_; }

    // ScrollBars from the coupled bars: both, vertical, horizontal, none.
    void UpdateInnerScrollBars();
    // Copies the memo's scroll state into the bars (not while a bar's move
    // is carried out).
    void UpdateScrollBars();
    // Lays the bars over the memo's edges, then UpdateScrollBars.
    void UpdateScrollBarsPos();

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void OnVScrollBarChange(TObject* sender);
    void OnHScrollBarChange(TObject* sender);

    // WM_PAINT, WM_ERASEBKGND and WM_NCPAINT: the memo's own painting,
    // then its border.
    void WMPaintFramed(TMessage& message);
    void WMLButtonDown(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMUpdateBars(TMessage& message);
    void WMUpdateBarsPos(TMessage& message);
    void WMScroll(TMessage& message);
    void CMVisibleChanged(TMessage& message);

private:
    TsuiScrollCoupling coupling_{this};
    TColor borderColor_ = clBlack;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
};
