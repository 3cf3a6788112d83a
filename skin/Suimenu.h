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
#include <type_traits>
#include <utility>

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
    // Height writes, ignored while the style is MacOS.
    void StoreItemHeight(int value);
    void StoreSeparatorHeight(int value);
};

// Gives the item and its sub-items the menu's DrawItem and MeasureItem.
template <class M>
void SUIGiveMenuHandlers(M* menu, TMenuItem* item)
{
    Menu_SetItemEvent(item, MakeEvent<&M::DrawItem>(menu), MakeEvent<&M::MeasureItem>(menu));
}

// The published properties the two skinned menus share, in their order,
// after Images (main menu only). T has Look(), FileTheme(), SetFileTheme,
// SetUIStyle, SetHeight, SetSeparatorHeight and SetUseSystemFont.
template <class T>
void PublishSkinnedMenu(TPublisher<T>& p)
{
    // Reads and writes of a field of the menu's look.
    auto get = [](auto field) { return [field](T* m) { return m->Look().*field; }; };
    auto set = [](auto field) {
        return [field](T* m, std::remove_reference_t<decltype(std::declval<TsuiMenuLook&>().*field)> v) {
            m->Look().*field = v;
        };
    };
    auto alwaysTrue = [](T*) { return true; };
    auto ignore = [](T*, bool) {};
    p.Property("OwnerDraw", alwaysTrue, ignore).Default(true);
    p.Property("FileTheme", &T::FileTheme, &T::SetFileTheme);
    p.Property("UIStyle", get(&TsuiMenuLook::uiStyle), &T::SetUIStyle);
    p.Property("MenuItemHeight", get(&TsuiMenuLook::menuItemHeight), &T::SetHeight).Default(21);
    p.Property("SeparatorHeight", get(&TsuiMenuLook::separatorHeight), &T::SetSeparatorHeight).Default(21);
    p.Property("BarWidth", get(&TsuiMenuLook::barWidth), set(&TsuiMenuLook::barWidth)).Default(0);
    for (auto [name, field] :
         {std::pair{"BarColor", &TsuiMenuLook::barColor}, std::pair{"Color", &TsuiMenuLook::color},
          std::pair{"SeparatorColor", &TsuiMenuLook::separatorColor},
          std::pair{"SelectedBorderColor", &TsuiMenuLook::selectedBorderColor},
          std::pair{"SelectedColor", &TsuiMenuLook::selectedColor},
          std::pair{"SelectedFontColor", &TsuiMenuLook::selectedFontColor},
          std::pair{"FontColor", &TsuiMenuLook::fontColor}, std::pair{"BorderColor", &TsuiMenuLook::borderColor}})
        p.Color(name, get(field), set(field));
    p.Property("FlatMenu", get(&TsuiMenuLook::flatMenu), set(&TsuiMenuLook::flatMenu)).Default(false);
    p.Property("FontName", get(&TsuiMenuLook::fontName), set(&TsuiMenuLook::fontName));
    p.Property("FontSize", get(&TsuiMenuLook::fontSize), set(&TsuiMenuLook::fontSize)).Default(8);
    p.Property("FontCharset", get(&TsuiMenuLook::fontCharset), set(&TsuiMenuLook::fontCharset)).Default(1);
    p.Property("UseSystemFont", get(&TsuiMenuLook::useSystemFont), &T::SetUseSystemFont).Default(true);
}

// A 16 x 16 list holding "MENU_CHECKED" with white transparent.
[[nodiscard]] TCustomImageList* SUICreateCheckMarkList(TComponent* owner);
