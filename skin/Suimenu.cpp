// Owner-drawn menus: the shared drawing routines and TsuiMenuLook.
#include "skin/Suimenu.h"

#include "platform/classes/Resources.h"
#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"

#include <memory>

namespace {

// The resource picture cut to its top `rows` rows, stretched over the rectangle.
void StretchTopRows(TCanvas* canvas, const RECT& rect, const char* resource, int rows)
{
    // The whole strip is loaded, then only its top rows are copied into `cut`. A strip shorter
    // than `rows` is used at its own height and is not padded; for example, rows 20 on a 12-row
    // strip gives a 12-row cut.
    TBitmap strip;
    strip.LoadFromResourceName(HInstance, resource);
    TBitmap cut;
    cut.SetSize(strip.Width(), std::min(rows, strip.Height()));
    cut.Canvas()->CopyRect({0, 0, cut.Width(), cut.Height()}, strip.Canvas(), {0, 0, cut.Width(), cut.Height()});
    // StretchDraw scales the cut to the whole target, so the item's rectangle decides how far
    // those rows stretch in both directions.
    canvas->StretchDraw(rect, &cut);
}

void DrawTextIn(TCanvas* canvas, const AnsiString& text, RECT rect, UINT format)
{
    // The length comes from the AnsiString's size rather than from a terminator, so the whole
    // stored text is passed to DrawTextA.
    DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &rect, format);
}

}  // namespace

// ============================================================================
// Drawing routines
// ============================================================================

void Menu_SetItemEvent(TMenuItem* item, const TMenuDrawItemEvent& drawItem, const TMenuMeasureItemEvent& measureItem)
{
    // A null item ends the recursion quietly, so a caller may pass a menu's root item without
    // checking it first.
    if (item == nullptr)
        return;
    item->SetOnDrawItem(drawItem);
    item->SetOnMeasureItem(measureItem);
    // The recursion reaches sub-items at every depth, so nested submenus draw the same way. Items
    // added after this call get no handlers until it is made again.
    for (int i = 0; i < item->Count(); ++i)
        Menu_SetItemEvent(item->Items(i), drawItem, measureItem);
}

void Menu_DrawBorder(TCanvas* canvas, const RECT& rect, TColor color)
{
    // The brush is made solid first because DrawItem leaves it clear after drawing text, and
    // FrameRect takes its colour from the brush, not the pen.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FrameRect(rect);
}

void Menu_DrawBackGround(TCanvas* canvas, const RECT& rect, TColor color)
{
    // As in Menu_DrawBorder, the style is reset because a clear brush left from a caption would
    // make FillRect paint nothing.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(rect);
}

void Menu_DrawLineItem(TCanvas* canvas, const RECT& rect, TColor color, int barWidth, bool leftToRight)
{
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(color);
    // The line sits two pixels below the item's top. For example, left-to-right with left 0,
    // barWidth 26 and top 100, it runs from (30, 102) to (right - 2, 102), clear of the side bar.
    const int y = rect.top + 2;
    if (leftToRight) {
        canvas->MoveTo(rect.left + barWidth + 4, y);
        canvas->LineTo(rect.right - 2, y);
    } else {
        // Right to left, the side bar is at the right, so the line starts two pixels in from the
        // left and stops barWidth + 4 short of the right edge.
        canvas->MoveTo(rect.left + 2, y);
        canvas->LineTo(rect.right - barWidth - 4, y);
    }
}

void Menu_DrawMacOSLineItem(TCanvas* canvas, const RECT& rect)
{
    // The 12 rows match the separatorHeight that ApplyStyle sets for MacOS.
    StretchTopRows(canvas, rect, "MACOS_MENU_BAR", 12);
}

void Menu_DrawMacOSSelectedItem(TCanvas* canvas, const RECT& rect)
{
    // The 20 rows match MacOS's menuItemHeight; the non-selected variant cuts the bar strip the
    // same way.
    StretchTopRows(canvas, rect, "MACOS_MENU_SELECT", 20);
}

void Menu_DrawMacOSNonSelectedItem(TCanvas* canvas, const RECT& rect)
{
    StretchTopRows(canvas, rect, "MACOS_MENU_BAR", 20);
}

void Menu_DrawWindowBorder(HWND window, TColor color1, TColor color2)
{
    RECT screen{};
    // Without the window's screen rectangle there is no size to frame, so nothing is drawn.
    if (GetWindowRect(window, &screen) == FALSE)
        return;
    // The window DC covers the whole window, including its non-client area, which is where a
    // pop-up menu's border lies; it is released at the end.
    HDC dc = GetWindowDC(window);
    if (dc == nullptr)
        return;
    // The window's own surface: its rectangle starts at the origin.
    const RECT w{0, 0, screen.right - screen.left, screen.bottom - screen.top};
    {
        TCanvas canvas;
        // A temporary canvas wraps the DC. Its handle is set back to null before the scope ends,
        // which leaves ReleaseDC below to let the DC go.
        canvas.SetHandle(dc);
        // For example, a 100 x 50 window gets the outer frame {0, 1, 99, 49} in color1 and the
        // inner frame {1, 2, 98, 48}.
        Menu_DrawBorder(&canvas, {w.left, w.top + 1, w.right - 1, w.bottom - 1}, color1);
        Menu_DrawBorder(&canvas, {w.left + 1, w.top + 2, w.right - 2, w.bottom - 2}, 0x00FFFFFF);
        canvas.Pen()->SetStyle(psSolid);
        canvas.Pen()->SetWidth(1);
        canvas.Pen()->SetColor(color2);
        // In color2 the pen traces the bottom row, then the right column up to the top, then back
        // along the top row to the origin.
        canvas.MoveTo(w.left, w.bottom - 1);
        canvas.LineTo(w.right - 1, w.bottom - 1);
        canvas.LineTo(w.right - 1, w.top);
        canvas.LineTo(w.right, w.top);
        canvas.LineTo(w.left, w.top);
        canvas.SetHandle(nullptr);
    }
    ReleaseDC(window, dc);
}

void Menu_GetSystemFont(TFont* font)
{
    NONCLIENTMETRICS metrics{};
    // cbSize must hold the structure's size before SystemParametersInfo fills it.
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == FALSE)
        return;
    // The font takes the platform's menu face, size and style from lfMenuFont; the text colour set
    // next is later overwritten by DrawItem.
    font->SetHandle(CreateFontIndirect(&metrics.lfMenuFont));
    font->SetColor(clMenuText);
}

bool SUIMenuRightToLeft(TBiDiMode mode)
{
    // Both conditions are needed: a non-left-to-right mode on a locale without MiddleEast still
    // lays out left to right.
    return mode != bdLeftToRight && FormatSettings().MiddleEast;
}

TCustomImageList* SUICreateCheckMarkList(TComponent* owner)
{
    // The images are 16 x 16, and DrawItem reads the check mark from index 0 of this list.
    auto* list = new TCustomImageList(owner, 16, 16);
    TBitmap mark;
    mark.LoadFromResourceName(HInstance, "MENU_CHECKED");
    // Pixels of the given colour become transparent, so only the mark itself is drawn over the
    // item.
    list->AddMasked(&mark, 0x00FFFFFF);
    return list;
}

// ============================================================================
// TsuiMenuLook
// ============================================================================

void TsuiMenuLook::ApplyStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme)
{
    // The style is stored first because StoreItemHeight and StoreSeparatorHeight test it. The side
    // bar becomes 26 on every style change, whatever BarWidth was before.
    uiStyle = style;
    barWidth = 26;
    // MacOS heights match the rows cut from the MacOS pictures: 20 for items and 12 for
    // separators.
    if (style == MacOS) {
        menuItemHeight = 20;
        separatorHeight = 12;
        separatorColor = 0x00000000;
    } else {
        menuItemHeight = 21;
        separatorHeight = 5;
        separatorColor = 0x00848284;
    }
    barColor = SUIThemeColor(fileTheme, style, SUI_THEME::MenuBarColor);
    color = SUIThemeColor(fileTheme, style, SUI_THEME::MenuBackgroundColor);
    fontColor = SUIThemeColor(fileTheme, style, SUI_THEME::MenuFontColor);
    selectedBorderColor = SUIThemeColor(fileTheme, style, SUI_THEME::MenuSelectedBorderColor);
    selectedColor = SUIThemeColor(fileTheme, style, SUI_THEME::MenuSelectedBackgroundColor);
    selectedFontColor = SUIThemeColor(fileTheme, style, SUI_THEME::MenuSelectedFontColor);
}

void TsuiMenuLook::MeasureItem(TMenuItem* item, TCanvas* canvas, int& width, int& height) const
{
    // Only a caption of exactly "-" is a separator; any other caption, the empty one included,
    // measures as a normal item.
    if (item->Caption() == "-") {
        height = separatorHeight;
    } else {
        // For example, a text height of 13 with menuItemHeight 21 gives 21, and a font 24 pixels
        // high gives 24.
        height = std::max(canvas->TextHeight(item->Caption()), menuItemHeight);
    }
    // Separators are given this width too. For example, a 60-pixel caption and a 40-pixel shortcut
    // with barWidth 26 give 166.
    width = canvas->TextWidth(item->Caption()) + canvas->TextWidth(ShortCutToText(item->ShortCut())) + barWidth + 40;
}

void TsuiMenuLook::StoreItemHeight(int value)
{
    // While the style is MacOS the write is dropped, not kept for later, so a later switch of
    // style keeps ApplyStyle's heights.
    if (uiStyle != MacOS)
        menuItemHeight = value;
}

void TsuiMenuLook::StoreSeparatorHeight(int value)
{
    if (uiStyle != MacOS)
        separatorHeight = value;
}

void TsuiMenuLook::ApplyFont(TFont* font) const
{
    // With the system font, fontName, fontSize and fontCharset are ignored.
    if (useSystemFont) {
        Menu_GetSystemFont(font);
        return;
    }
    font->SetName(fontName);
    font->SetSize(fontSize);
    font->SetCharset(fontCharset);
}

void TsuiMenuLook::DrawItem(TMenuItem* item, TCanvas* canvas, const RECT& r, bool selected, TBiDiMode biDiMode,
                            TCustomImageList* images, TCustomImageList* checkMarks, TsuiFileTheme* fileTheme) const
{
    const bool leftToRight = !SUIMenuRightToLeft(biDiMode);
    // A flat menu repaints the border of the window that owns the DC on every item it draws.
    if (flatMenu) {
        if (HWND window = WindowFromDC(canvas->Handle()))
            Menu_DrawWindowBorder(window, 0x00000000,
                                  SUIThemeColor(fileTheme, uiStyle, SUI_THEME::FormBackgroundColor));
    }
    // The lambda paints the side bar in barColor and the rest in color. For example, r from 0 to
    // 150 with barWidth 26 gives a bar of 0..26 and a rest of 26..150; right to left the bar is
    // 124..150. With barWidth 0 the whole item takes color.
    auto sideBarAndRest = [&] {
        RECT rest = r;
        if (barWidth > 0) {
            RECT bar = r;
            if (leftToRight) {
                bar.right = r.left + barWidth;
                rest.left = bar.right;
            } else {
                bar.left = r.right - barWidth;
                rest.right = bar.left;
            }
            Menu_DrawBackGround(canvas, bar, barColor);
        }
        Menu_DrawBackGround(canvas, rest, color);
    };

    // Separators return early, so they get no caption, shortcut, check mark or glyph.
    if (item->Caption() == "-") {
        if (uiStyle == MacOS) {
            Menu_DrawMacOSLineItem(canvas, r);
        } else {
            sideBarAndRest();
            Menu_DrawLineItem(canvas, r, separatorColor, barWidth, leftToRight);
        }
        return;
    }

    // A disabled item never gets the selected look even while highlighted; it is drawn as a normal
    // item.
    if (selected && item->Enabled()) {
        if (uiStyle == MacOS) {
            Menu_DrawMacOSSelectedItem(canvas, r);
        } else {
            Menu_DrawBackGround(canvas, r, selectedColor);
            // The border is drawn after the fill so that the fill does not cover it.
            Menu_DrawBorder(canvas, r, selectedBorderColor);
        }
    } else if (uiStyle == MacOS) {
        Menu_DrawMacOSNonSelectedItem(canvas, r);
    } else {
        sideBarAndRest();
    }

    ApplyFont(canvas->Font());
    // A clear brush keeps DrawText from filling behind the text over the background just painted.
    canvas->Brush()->SetStyle(bsClear);
    TColor textColor = selected ? selectedFontColor : fontColor;
    // A disabled item's fixed text colour overrides both the selected and the normal font colour.
    if (!item->Enabled())
        textColor = 0x00808080;
    canvas->Font()->SetColor(textColor);
    // ApplyFont sets no style, so bold is cleared explicitly; otherwise a default item's bold
    // would carry over to the next item drawn on the same canvas.
    TFontStyles styles = canvas->Font()->Style();
    if (item->Default())
        styles << fsBold;
    else
        styles >> fsBold;
    canvas->Font()->SetStyle(styles);

    const UINT line = DT_SINGLELINE | DT_VCENTER;
    if (leftToRight)
        DrawTextIn(canvas, item->Caption(), {r.left + barWidth + 4, r.top, r.right, r.bottom}, line | DT_LEFT);
    else
        DrawTextIn(canvas, item->Caption(), {r.left + barWidth, r.top, r.right - 4, r.bottom}, line | DT_RIGHT);

    const AnsiString shortcut = ShortCutToText(item->ShortCut());
    // Left to right, the shortcut ends 16 pixels from the right edge. For example, with right at
    // 200 and a text 40 wide, it spans 144..184. Right to left, it starts where a left-to-right
    // caption would.
    if (leftToRight)
        DrawTextIn(canvas, shortcut, {r.right - canvas->TextWidth(shortcut) - 16, r.top, r.right, r.bottom}, line);
    else
        DrawTextIn(canvas, shortcut, {r.left + barWidth + 4, r.top, r.right, r.bottom}, line);

    // The glyph column is 4 pixels in from the left, or 20 in from the right (16 for the glyph
    // plus 4) when the layout is right to left.
    const int x = leftToRight ? r.left + 4 : r.right - 20;
    // An ImageIndex of -1, or one at or past the list's count, means there is no glyph.
    const bool hasGlyph = images != nullptr && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count();
    // A checked item with a glyph gets a one-pixel ring of the first fill around a selectedColor
    // square behind the glyph. For example, with x 4 and top 0, the outer fill is {2, 1, 21, 20}
    // and the inner {3, 2, 20, 19}. Without a glyph it gets the check mark instead.
    if (item->Checked()) {
        if (hasGlyph) {
            Menu_DrawBackGround(canvas, {x - 2, r.top + 1, x + 17, r.top + 20}, 0x00000000);
            Menu_DrawBackGround(canvas, {x - 1, r.top + 2, x + 16, r.top + 19}, selectedColor);
        } else if (checkMarks != nullptr && checkMarks->Count() > 0) {
            checkMarks->Draw(canvas, x, r.top + 3, 0, item->Enabled());
        }
    }
    // The glyph is drawn last so that it sits on top of the checked square.
    if (hasGlyph)
        images->Draw(canvas, x, r.top + 3, item->ImageIndex(), item->Enabled());
}
