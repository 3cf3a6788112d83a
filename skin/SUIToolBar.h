// The skinned tool bar: the framework's tool bar whose buttons are drawn in
// the theme's colours while hot, pressed or checked (through its custom-draw
// events); resting buttons keep the flat look. MacOS and Protein make the
// bar transparent over its parent.
#pragma once

#include "platform/vcl/ToolBar.h"
#include "skin/SUIThemes.h"

class TCanvas;
class TCustomImageList;
class TsuiFileTheme;

// FileTheme is a weak reference, cleared (with the style falling back to
// DeepBlue) when that component goes.
class TsuiToolBar : public TToolBar {
    MG_CLASS(TsuiToolBar, TToolBar)

    // Flat, opaque, the owner form's style; hooks both custom-draw events
    // (a form that assigns its own replaces them).
    explicit TsuiToolBar(TComponent* owner);

    static void Publish(TPublisher<TsuiToolBar>& p);

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Reloads the three colours; MacOS and Protein turn Transparent on,
    // the others off; no edges.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor ButtonColor() const { return buttonColor_; }
    void SetButtonColor(TColor value);
    [[nodiscard]] TColor ButtonBorderColor() const { return buttonBorderColor_; }
    void SetButtonBorderColor(TColor value);
    [[nodiscard]] TColor ButtonDownColor() const { return buttonDownColor_; }
    void SetButtonDownColor(TColor value);

    // The custom-draw handlers.
    void DrawBar(TToolBar* bar, const RECT& rect, bool& defaultDraw);
    void DrawButton(TToolBar* bar, TToolButton* button, TCustomDrawState state, bool& defaultDraw);

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The framework's drawing of a resting button stays reachable.
    using TToolBar::DrawButton;

private:
    // A hot (or checked) face and a pressed one; they differ in the face
    // colour and, for a caption alone under no image, one pixel of height.
    void DrawFace(TCanvas* canvas, const RECT& r, TCustomImageList* images, int imageIndex, const AnsiString& caption,
                  bool dropDown, bool down);

    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    TColor buttonColor_ = clBtnFace;
    TColor buttonBorderColor_ = clBlack;
    TColor buttonDownColor_ = clBtnFace;
};
