// The skinned track bar: the theme's bar strip stretched along the control
// and a slider (a child image panel) moved over it, with dragging, paging by
// a held click on the bar, keyboard steps, tick marks and transparency.
// TsuiScrollTrackBar is the track of the skinned scroll bar: it never takes
// the focus, never loads theme pictures (its scroll bar gives it the slider)
// and can hide its slider.
#pragma once

#include "platform/vcl/Panel.h"
#include "skin/SUIProgressBar.h"
#include "skin/SUIThemes.h"

#include <memory>
#include <vector>

class TBitmap;
class TPicture;
class TTimer;
class TsuiFileTheme;
class TsuiImagePanel;

// Ownership: owns the bar picture, the bar buffer, the slider and the page
// timer (while the mouse is held on the bar); FileTheme is a weak reference,
// cleared (with the style falling back to DeepBlue) when that component goes.
class TsuiTrackBar : public TCustomPanel {
    MG_CLASS(TsuiTrackBar, TCustomPanel)

    // Min 0, Max 10, Position 0, horizontal, PageSize 2, LineSize 1,
    // ticks every value, a tab stop; the owner form's style.
    explicit TsuiTrackBar(TComponent* owner);
    ~TsuiTrackBar() override;

    static void Publish(TPublisher<TsuiTrackBar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TsuiProgressBarOrientation value);
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // MacOS also makes the bar transparent.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TPicture* BarImage() const { return barImage_.get(); }
    void SetBarImage(TPicture* value);
    [[nodiscard]] TPicture* SliderImage() const;
    virtual void SetSliderImage(TPicture* value);

    // Min and Max keep Min <= Position <= Max; Position clamps into the range.
    [[nodiscard]] int Min() const { return min_; }
    void SetMin(int value);
    [[nodiscard]] int Max() const { return max_; }
    void SetMax(int value);
    [[nodiscard]] int Position() const { return position_; }
    void SetPosition(int value);
    // Both accepted only within 0..Max.
    [[nodiscard]] int PageSize() const { return pageSize_; }
    void SetPageSize(int value);
    [[nodiscard]] int LineSize() const { return lineSize_; }
    void SetLineSize(int value);
    [[nodiscard]] bool ShowTick() const { return showTick_; }
    void SetShowTick(bool value);
    [[nodiscard]] bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // Tick spacing in values; 0 or less draws only the end ticks.
    [[nodiscard]] int Frequency() const { return frequency_; }
    void SetFrequency(int value);

    // Position - LastPosition at the last change: the signed step.
    [[nodiscard]] int LastChange() const { return lastChange_; }
    [[nodiscard]] bool Dragging() const { return dragging_; }
    [[nodiscard]] TsuiImagePanel* Slider() const { return slider_; }
    // The slider's top-left for the current position.
    [[nodiscard]] POINT SliderPosFromPosition() const;
    // The value whose slider is centred on (x, y), unclamped.
    [[nodiscard]] int PositionFromSliderPos(int x, int y) const;
    // The offsets along the bar at which ticks are drawn.
    [[nodiscard]] std::vector<int> TickOffsets() const;
    [[nodiscard]] bool PageTimerRunning() const { return pageTimer_ != nullptr; }

    void Notification(TComponent* component, TOperation operation) override;

    TNotifyEvent OnChange;

protected:
    virtual void UpdatePicture();
    [[nodiscard]] virtual bool CustomPicture() const { return customPictureFlag_; }
    [[nodiscard]] virtual bool SUICanFocus() const { return true; }
    [[nodiscard]] virtual bool SliderTransparent() const { return orientation_ == suiHorizontal; }

    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;

    void UpdateControl();
    void UpdateSlider();
    // Rebuilds the bar buffer from BarImage at the control's length.
    void UpdateBarBuffer();

    void WMEraseBkgnd(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void CMFocusChanged(TMessage& message);

private:
    void SetSize();
    void PlaceSlider();
    void PaintTick(TCanvas* canvas);
    void SliderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void SliderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void PageTimerTick(TObject* sender);
    // One page step from the position towards the value at (x, y).
    void PageTowards(int x, int y, int step);
    [[nodiscard]] int SliderLength() const;
    [[nodiscard]] int BarLength() const;

    std::unique_ptr<TPicture> barImage_;
    std::unique_ptr<TTimer> pageTimer_;
    TsuiImagePanel* slider_ = nullptr;
    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
    int lastPosition_ = 0;
    TsuiProgressBarOrientation orientation_ = suiHorizontal;
    TsuiFileTheme* fileTheme_ = nullptr;
    TsuiUIStyle uiStyle_ = DeepBlue;
    bool showTick_ = true;
    bool transparent_ = false;
    bool customPictureFlag_ = false;
    int lastChange_ = 0;
    bool dragging_ = false;
    int frequency_ = 1;
    int pageSize_ = 2;
    int lineSize_ = 1;
    std::unique_ptr<TBitmap> barBuffer_;
};

// The track of the skinned scroll bar.
class TsuiScrollTrackBar : public TsuiTrackBar {
    MG_CLASS(TsuiScrollTrackBar, TsuiTrackBar)

    explicit TsuiScrollTrackBar(TComponent* owner);

    [[nodiscard]] bool SliderVisible() const;
    void SetSliderVisible(bool value);
    // Lets the slider take the size of a new slider picture.
    void UpdateSliderSize();

protected:
    // The slider is clipped out of the track's own painting (see the scroll
    // bar).
    void CreateParams(TCreateParams& params) override;
    [[nodiscard]] bool CustomPicture() const override { return true; }
    [[nodiscard]] bool SUICanFocus() const override { return false; }
    [[nodiscard]] bool SliderTransparent() const override { return false; }
};
