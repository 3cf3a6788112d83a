// Skinned panels, all windowed panels painted through an off-screen bitmap:
// - TsuiCustomPanel shows a picture (at its size, stretched or tiled),
//   optionally over its parent's background, with a caption centred or at a
//   fixed point, and can take the picture's size; TsuiImagePanel publishes it
//   (the windows' banners and backgrounds).
// - TsuiPanel is a themed container: a caption bar from the theme's
//   "SideChannelBarImage", a border in the control border colour, and a
//   button in the caption bar that collapses the panel to its caption bar
//   and expands it again in animated 15-pixel steps.
#pragma once

#include "platform/vcl/Panel.h"
#include "skin/SUIThemes.h"

#include <memory>
#include <vector>

class TBitmap;
class TPicture;
class TsuiFileTheme;

enum TsuiDrawStyle : std::uint8_t { suiNormal, suiStretch, suiTile };
const TTypeInfo& EnumTypeInfo(TsuiDrawStyle);

// ============================================================================
// TsuiCustomPanel, TsuiImagePanel
// ============================================================================

// Ownership: owns its picture.
class TsuiCustomPanel : public TCustomPanel {
    MG_CLASS(TsuiCustomPanel, TCustomPanel)

    explicit TsuiCustomPanel(TComponent* owner);
    ~TsuiCustomPanel() override;

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* value);
    [[nodiscard]] TsuiDrawStyle DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(TsuiDrawStyle value);
    [[nodiscard]] bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    // -1 (the default) for either centres the caption by Alignment.
    [[nodiscard]] int CaptionPosX() const { return captionPosX_; }
    void SetCaptionPosX(int value);
    [[nodiscard]] int CaptionPosY() const { return captionPosY_; }
    void SetCaptionPosY(int value);

protected:
    void Paint() override;
    void Resize() override;
    // Fills the client area of the panel's canvas with Color.
    virtual void ClearPanel();
    virtual void RepaintText(const RECT&) {}
    virtual void PictureChanged(TObject* sender);

    void ApplyAutoSize();
    void ApplyTransparent();
    void WMEraseBkgnd(TMessage& message);

private:
    std::unique_ptr<TPicture> picture_;
    bool transparent_ = false;
    bool autoSize_ = false;
    int captionPosX_ = -1;
    int captionPosY_ = -1;
    TsuiDrawStyle drawStyle_ = suiNormal;
};

class TsuiImagePanel : public TsuiCustomPanel {
    MG_CLASS(TsuiImagePanel, TsuiCustomPanel)

    explicit TsuiImagePanel(TComponent* owner);
    static void Publish(TPublisher<TsuiImagePanel>& p);
};

// ============================================================================
// TsuiPanel
// ============================================================================

// Ownership: owns the caption bar picture; FileTheme is a weak reference,
// cleared when that component goes (the panel and its skinned children
// then draw in DeepBlue).
class TsuiPanel : public TCustomPanel {
    MG_CLASS(TsuiPanel, TCustomPanel)

    // 100 x 100, expanded, with the caption button.
    explicit TsuiPanel(TComponent* owner);
    ~TsuiPanel() override;

    static void Publish(TPublisher<TsuiPanel>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Re-reads the caption bar picture and colours, sets Color to white and
    // lays the children out again.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    [[nodiscard]] TColor CaptionFontColor() const { return captionFontColor_; }
    void SetCaptionFontColor(TColor value);
    [[nodiscard]] bool ShowButton() const { return showButton_; }
    void SetShowButton(bool value);

    // The published height is the expanded height: a collapsed panel keeps
    // its caption bar's height until it is expanded again. It hides the
    // control's SetHeight, which the animation uses.
    [[nodiscard]] int Height() const { return TControl::Height(); }
    void SetHeight(int value);
    [[nodiscard]] int FullHeight() const { return fullHeight_; }

    [[nodiscard]] bool Pushed() const { return !expanded_; }
    [[nodiscard]] bool Animating() const { return animating_; }
    [[nodiscard]] bool ButtonHot() const { return buttonHot_; }
    [[nodiscard]] TBitmap* TitleBitmap() const { return titleBitmap_.get(); }
    // Collapses to the caption bar (raises for a panel aligned alClient,
    // alLeft or alRight) / expands to the full height, in 15-pixel steps
    // with the messages processed between them. A call while an animation
    // runs does nothing. The collapse hides the children it shrank over
    // (the focus passes on, and Tab no longer reaches them); the expansion
    // shows those again as it starts, to be uncovered step by step.
    void Push();
    void Pop();

    void Notification(TComponent* component, TOperation operation) override;

    TNotifyEvent OnPush;
    TNotifyEvent OnPop;

protected:
    void Paint() override;
    void Resize() override;
    // Children sit 3 pixels inside the border and below the caption bar.
    void AdjustClientRect(RECT& rect) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The caption button on the panel's canvas.
    void PaintButton();
    void WMEraseBkgnd(TMessage& message);
    // A child removed while collapsed is not shown again by the expansion.
    void CMControlListChange(TMessage& message);

private:
    // Draws the caption button on `canvas` and records whether the mouse is
    // over it.
    void DrawButton(TCanvas* canvas);
    [[nodiscard]] bool ButtonShown() const;
    // The caption bar's height, 20 without a picture.
    [[nodiscard]] int TitleHeight() const;
    void StepHeight(int value);
    void HideChildren();
    void ShowHiddenChildren();

    TColor borderColor_ = clBlack;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    std::unique_ptr<TBitmap> titleBitmap_;
    bool showButton_ = true;
    bool buttonHot_ = false;
    bool expanded_ = true;
    int fullHeight_ = 100;
    bool animating_ = false;
    bool applyingFileTheme_ = false;
    TColor captionFontColor_ = clBlack;
    // The children the last collapse hid.
    std::vector<TControl*> hiddenChildren_;
};
