// The skinned data-aware controls.
//
// TsuiDBGrid: the platform's data grid in the theme's colours. Setting
// UIStyle or FileTheme takes five colours from the theme (border, fixed
// cells, background, title font, font; a white font turns black); data
// cells are pre-filled in FocusedColor, SelectedColor or the background
// before the platform draws them; a one-pixel border in the theme's control
// border colour, with a frame in the grid's colour inside it, is painted
// round the window. Everything else is the platform grid's.
//
// Contents: TsuiDBGrid
#pragma once

#include "platform/vcl/DBGrid.h"
#include "skin/SUIThemes.h"

class TsuiFileTheme;

// ============================================================================
// TsuiDBGrid
// ============================================================================

// Ownership: FileTheme is a weak reference, cleared (with the style falling
// back to DeepBlue) when that component goes.
class TsuiDBGrid : public TDBGrid {
    MG_CLASS(TsuiDBGrid, TDBGrid)

    // No platform border, border width 1, the owner form's style, focused
    // cells green and selected ones yellow.
    explicit TsuiDBGrid(TComponent* owner);

    static void Publish(TPublisher<TsuiDBGrid>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style and takes the five theme colours.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    [[nodiscard]] TColor FocusedColor() const { return focusedColor_; }
    void SetFocusedColor(TColor value);
    [[nodiscard]] TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor value);
    // Font.Color, TitleFont.Color, FixedColor and Color of the grid.
    [[nodiscard]] TColor FontColor() const;
    void SetFontColor(TColor value);
    [[nodiscard]] TColor TitleFontColor() const;
    void SetTitleFontColor(TColor value);
    [[nodiscard]] TColor FixedBGColor() const { return FixedColor(); }
    void SetFixedBGColor(TColor value) { SetFixedColor(value); }
    [[nodiscard]] TColor BGColor() const { return Color(); }
    void SetBGColor(TColor value) { SetColor(value); }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;
    void DrawCell(int col, int row, const RECT& rect, TGridDrawState state) override;

    void WMEraseBkgnd(TMessage& message);

private:
    TColor borderColor_ = clBlack;
    TColor focusedColor_ = clGreen;
    TColor selectedColor_ = clYellow;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
};
