// The skinned status bar: the framework's status bar in the theme's form
// background colour, with a size grip of its own that fits the skinned
// frame. Owner-drawn panels stay the framework's (OnDrawPanel).
#pragma once

#include "platform/vcl/StatusBar.h"
#include "skin/SUIThemes.h"

class TsuiFileTheme;

// FileTheme is a weak reference, cleared (with the style falling back to
// DeepBlue) when that component goes.
class TsuiStatusBar : public TStatusBar {
    MG_CLASS(TsuiStatusBar, TStatusBar)

    explicit TsuiStatusBar(TComponent* owner);

    static void Publish(TPublisher<TsuiStatusBar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // PanelColor becomes the theme's form background colour.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    // The bar's Color.
    [[nodiscard]] TColor PanelColor() const { return Color(); }
    void SetPanelColor(TColor value) { SetColor(value); }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // On a sizeable form, the grip corner in the bar's colour with four
    // lines of its own (none while the form is maximised).
    void Paint() override;
    // A maximised form gets no sizing hit: the grip is client area then.
    void WMNCHitTest(TMessage& message);

private:
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
};
