// The skinned progress bar: the theme's "ProgressBarImage" stretched over the
// filled part, the bar's own background colour over the rest, a border, and
// an optional centred percentage caption ("N%", the control's text). It is
// painted by the library itself; no platform progress control is involved.
#pragma once

#include "platform/vcl/Panel.h"
#include "skin/SUIThemes.h"

#include <memory>

class TPicture;
class TsuiFileTheme;

// The orientation of the progress bar, scroll bar and track bar.
enum TsuiProgressBarOrientation : std::uint8_t { suiHorizontal, suiVertical };
const TTypeInfo& EnumTypeInfo(TsuiProgressBarOrientation);

// Ownership: owns its picture; FileTheme is a weak reference, cleared (with
// the style falling back to DeepBlue) when that component goes.
class TsuiProgressBar : public TCustomPanel {
    MG_CLASS(TsuiProgressBar, TCustomPanel)

    // 150 x 12, Min 0, Max 100, Position 50, horizontal, caption shown.
    explicit TsuiProgressBar(TComponent* owner);
    ~TsuiProgressBar() override;

    static void Publish(TPublisher<TsuiProgressBar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // The three setters store without clamping, set the caption text and
    // repaint.
    [[nodiscard]] int Min() const { return min_; }
    void SetMin(int value);
    [[nodiscard]] int Max() const { return max_; }
    void SetMax(int value);
    [[nodiscard]] int Position() const { return position_; }
    void SetPosition(int value);
    void StepIt() { SetPosition(position_ + 1); }
    void StepBy(int delta) { SetPosition(position_ + delta); }
    // (Position - Min) x 100 / (Max - Min), truncated; 0 when Max = Min.
    [[nodiscard]] int Percent() const;

    [[nodiscard]] TsuiProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TsuiProgressBarOrientation value);
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style and reloads picture, Color and BorderColor.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);

    // The bar's own background colour: it hides the control's Color, which
    // the bar never paints with.
    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    [[nodiscard]] TColor CaptionColor() const { return captionColor_; }
    void SetCaptionColor(TColor value);
    // A vertical bar turns this off at its first paint: it never shows a caption.
    [[nodiscard]] bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool value);
    // Hides the caption while Position = Min.
    [[nodiscard]] bool SmartShowCaption() const { return smartShowCaption_; }
    void SetSmartShowCaption(bool value);
    [[nodiscard]] TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* value);

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;
    void WMEraseBkgnd(TMessage& message);

private:
    // The part of `length` that Position fills.
    [[nodiscard]] int FilledLength(int length) const;
    void UpdateProgress();
    void UpdatePicture();

    int max_ = 100;
    int min_ = 0;
    int position_ = 50;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    TsuiProgressBarOrientation orientation_ = suiHorizontal;
    TColor borderColor_ = clBlack;
    TColor color_ = clBtnFace;
    std::unique_ptr<TPicture> picture_;
    bool showCaption_ = true;
    TColor captionColor_ = clBlack;
    bool smartShowCaption_ = false;
};
