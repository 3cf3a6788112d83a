// The skinned memo: the platform's multi-line edit with the themed border of
// the skinned edits (an outer frame in the theme's control border colour and
// an inner one in the memo's own colour over its 2-pixel border).
//
// The skinned scroll bars a memo can couple to its own are not part of the
// library yet; the memo keeps its own ScrollBars setting.
#pragma once

#include "platform/vcl/Memo.h"
#include "skin/SUIThemes.h"

class TsuiFileTheme;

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
    [[nodiscard]] bool LeftButtonDown() const { return leftButtonDown_; }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void WMPaint(TMessage& message);
    void WMEraseBkgnd(TMessage& message);
    void WMLButtonDown(TMessage& message);
    void WMLButtonUp(TMessage& message);

private:
    TColor borderColor_ = clBlack;
    bool leftButtonDown_ = false;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
};
