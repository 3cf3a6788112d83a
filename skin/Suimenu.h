// Owner-drawn menus in the theme's menu colours: the drawing routines the
// skinned menus share with the form frame, and TsuiMenuLook, the colours,
// sizes and font settings of one skinned menu with its measuring and
// drawing of items (TsuiPopupMenu and TsuiMainMenu each keep one).
//
// Right-to-left layouts apply only to a right-to-left menu on a Middle-East
// locale (FormatSettings().MiddleEast).
#pragma once

#include "platform/classes/Color.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Menus.h"
#include "platform/win/UserTypes.h"
#include "skin/SUIThemes.h"

#include <cstdint>

class TCanvas;
class TCustomImageList;
class TFont;
class TsuiFileTheme;

// ============================================================================
// Drawing routines
// ============================================================================

// Gives the item and all its sub-items, recursively, the two handlers.
void Menu_SetItemEvent(TMenuItem* item, const TMenuDrawItemEvent& drawItem, const TMenuMeasureItemEvent& measureItem);
// A 1-pixel frame of `color` around the rectangle.
void Menu_DrawBorder(TCanvas* canvas, const RECT& rect, TColor color);
void Menu_DrawBackGround(TCanvas* canvas, const RECT& rect, TColor color);
// The separator line at top + 2, beside a side bar of `barWidth`.
void Menu_DrawLineItem(TCanvas* canvas, const RECT& rect, TColor color, int barWidth, bool leftToRight);
// "MACOS_MENU_BAR" cut to its top 12 rows, stretched over the rectangle.
void Menu_DrawMacOSLineItem(TCanvas* canvas, const RECT& rect);
// "MACOS_MENU_SELECT" / "MACOS_MENU_BAR" cut to their top 20 rows.
void Menu_DrawMacOSSelectedItem(TCanvas* canvas, const RECT& rect);
void Menu_DrawMacOSNonSelectedItem(TCanvas* canvas, const RECT& rect);
// The border of a pop-up menu window, drawn on the window's own surface.
void Menu_DrawWindowBorder(HWND window, TColor color1, TColor color2);
// The platform's menu font and the menu text colour; the font stays as it
// was when the non-client metrics cannot be read.
void Menu_GetSystemFont(TFont* font);

// True when a menu of that bidirectional mode lays out right to left.
[[nodiscard]] bool SUIMenuRightToLeft(TBiDiMode mode);

// ============================================================================
// TsuiMenuLook
// ============================================================================

// The settings of a skinned menu and how its items measure and draw. The
// colours are plain values that ApplyStyle overwrites.
struct TsuiMenuLook {
    TsuiUIStyle uiStyle = DeepBlue;
    int menuItemHeight = 21;
    int separatorHeight = 21;
    int barWidth = 0;
    TColor barColor = clBtnFace;
    TColor color = 0x00FFFFFF;
    TColor separatorColor = 0x00808080;
    TColor selectedBorderColor = clHighlight;
    TColor selectedColor = clHighlight;
    TColor selectedFontColor = 0x00FFFFFF;
    TColor fontColor = 0x00FFFFFF;
    TColor borderColor = 0x00000000;
    bool flatMenu = false;
    AnsiString fontName = "MS Sans Serif";
    int fontSize = 8;
    std::uint8_t fontCharset = 1;
    bool useSystemFont = true;

    // Stores the style; side bar 26; heights and separator colour by style;
    // the six menu colours from the theme.
    void ApplyStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme);
    // Separators measure separatorHeight; other items at least
    // menuItemHeight and the caption's height; width: caption, shortcut
    // text, side bar and 40.
    void MeasureItem(TMenuItem* item, TCanvas* canvas, int& width, int& height) const;
    // Paints the item on the canvas: background, side bar, caption,
    // shortcut, check mark and glyph. `images` are the menu's glyphs,
    // `checkMarks` holds the check mark at index 0.
    void DrawItem(TMenuItem* item, TCanvas* canvas, const RECT& rect, bool selected, TBiDiMode biDiMode,
                  TCustomImageList* images, TCustomImageList* checkMarks, TsuiFileTheme* fileTheme) const;
    // The caption font: the platform's menu font or the stored one.
    void ApplyFont(TFont* font) const;
};

// The published properties the two skinned menus share, in their order,
// after Images (main menu only). T has Look(), FileTheme(), SetFileTheme,
// SetUIStyle, SetHeight, SetSeparatorHeight and SetUseSystemFont.
template <class T>
void PublishSkinnedMenu(TPublisher<T>& p)
{
    p.Property("OwnerDraw", [](T*) { return true; }, [](T*, bool) {}).Default(true);
    p.Property("FileTheme", &T::FileTheme, &T::SetFileTheme);
    p.Property("UIStyle", [](T* m) { return m->Look().uiStyle; }, &T::SetUIStyle);
    p.Property("MenuItemHeight", [](T* m) { return m->Look().menuItemHeight; }, &T::SetHeight).Default(21);
    p.Property("SeparatorHeight", [](T* m) { return m->Look().separatorHeight; }, &T::SetSeparatorHeight)
        .Default(21);
    p.Property("BarWidth", [](T* m) { return m->Look().barWidth; }, [](T* m, int v) { m->Look().barWidth = v; })
        .Default(0);
    auto colour = [&p](const char* name, TColor TsuiMenuLook::*field) {
        p.Color(name, [field](T* m) { return m->Look().*field; }, [field](T* m, TColor v) { m->Look().*field = v; });
    };
    colour("BarColor", &TsuiMenuLook::barColor);
    colour("Color", &TsuiMenuLook::color);
    colour("SeparatorColor", &TsuiMenuLook::separatorColor);
    colour("SelectedBorderColor", &TsuiMenuLook::selectedBorderColor);
    colour("SelectedColor", &TsuiMenuLook::selectedColor);
    colour("SelectedFontColor", &TsuiMenuLook::selectedFontColor);
    colour("FontColor", &TsuiMenuLook::fontColor);
    colour("BorderColor", &TsuiMenuLook::borderColor);
    p.Property("FlatMenu", [](T* m) { return m->Look().flatMenu; }, [](T* m, bool v) { m->Look().flatMenu = v; })
        .Default(false);
    p.Property("FontName", [](T* m) { return m->Look().fontName; },
               [](T* m, const AnsiString& v) { m->Look().fontName = v; });
    p.Property("FontSize", [](T* m) { return m->Look().fontSize; }, [](T* m, int v) { m->Look().fontSize = v; })
        .Default(8);
    p.Property("FontCharset", [](T* m) { return m->Look().fontCharset; },
               [](T* m, std::uint8_t v) { m->Look().fontCharset = v; })
        .Default(1);
    p.Property("UseSystemFont", [](T* m) { return m->Look().useSystemFont; }, &T::SetUseSystemFont).Default(true);
}

// A 16 x 16 list holding "MENU_CHECKED" with white transparent.
[[nodiscard]] TCustomImageList* SUICreateCheckMarkList(TComponent* owner);
