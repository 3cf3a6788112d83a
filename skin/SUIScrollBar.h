// The skinned scroll bar: a scroll track between two line buttons, painted
// from the theme's scroll-bar button strip, slider pieces and background
// colour. It holds no value of its own: Min, Max, Position, the page size
// and OnChange are the track's.
#pragma once

#include "platform/vcl/Panel.h"
#include "skin/SUIProgressBar.h"
#include "skin/SUIThemes.h"

#include <memory>

class TBitmap;
class TsuiFileTheme;
class TsuiImageButton;
class TsuiScrollTrackBar;

// Ownership: owns the track, both buttons and the three slider pieces;
// FileTheme is a weak reference, cleared (with the style falling back to
// DeepBlue) when that component goes.
class TsuiScrollBar : public TCustomPanel {
    MG_CLASS(TsuiScrollBar, TCustomPanel)

    // Horizontal, Max 100, SmallChange 1, the slider proportional to the
    // page size; the owner form's style, which sizes the bar to its buttons.
    explicit TsuiScrollBar(TComponent* owner);
    ~TsuiScrollBar() override;

    static void Publish(TPublisher<TsuiScrollBar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TsuiProgressBarOrientation value);
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);

    [[nodiscard]] int Min() const;
    void SetMin(int value);
    [[nodiscard]] int Max() const;
    void SetMax(int value);
    [[nodiscard]] int Position() const;
    void SetPosition(int value);
    [[nodiscard]] int PageSize() const;
    // Sets the track's page size and rebuilds the slider.
    void SetPageSize(int value);
    [[nodiscard]] int LargeChange() const;
    void SetLargeChange(int value);
    [[nodiscard]] int SmallChange() const { return smallChange_; }
    void SetSmallChange(int value) { smallChange_ = value; }
    // A fixed slider length (at least 18), 0 for one proportional to the
    // page size; refused when longer than the track.
    [[nodiscard]] int LineButton() const { return lineButton_; }
    void SetLineButton(int value);
    [[nodiscard]] bool SliderVisible() const;
    void SetSliderVisible(bool value);
    // The signed step of the last change.
    [[nodiscard]] int LastChange() const;
    [[nodiscard]] TNotifyEvent GetOnChange() const;
    void SetOnChange(const TNotifyEvent& value);

    [[nodiscard]] TsuiScrollTrackBar* Track() const { return track_; }
    [[nodiscard]] TsuiImageButton* IncButton() const { return incButton_; }
    [[nodiscard]] TsuiImageButton* DecButton() const { return decButton_; }

    void PlaceTrackBarAndButton();
    void UpdateSliderPic();

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // Its parts are clipped out of its own painting: a late paint of the bar
    // never covers the parts (the slider above all) painted before it.
    void CreateParams(TCreateParams& params) override;
    void Resize() override;
    void CMColorChanged(TMessage& message);
    void CMVisibleChanged(TMessage& message);
    void WMEraseBkgnd(TMessage& message);
    void WMSize(TMessage& message);

private:
    void UpdatePictures();
    void IncRepeat(TObject* sender);
    void DecRepeat(TObject* sender);
    [[nodiscard]] int TrackLength() const;

    TsuiScrollTrackBar* track_ = nullptr;
    TsuiImageButton* incButton_ = nullptr;
    TsuiImageButton* decButton_ = nullptr;
    std::unique_ptr<TBitmap> sliderHead_;
    std::unique_ptr<TBitmap> sliderMiddle_;
    std::unique_ptr<TBitmap> sliderTail_;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    TsuiProgressBarOrientation orientation_ = suiHorizontal;
    int smallChange_ = 1;
    int lineButton_ = 0;
    bool placing_ = false;
};
