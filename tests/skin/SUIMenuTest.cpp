// Skinned menus: the theme's colours and heights per style, ignored height
// writes, measuring, and items drawn pixel by pixel on a memory canvas.
#include <gtest/gtest.h>

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/User.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUIPopupMenu.h"
#include "skin/Suiresdef.h"
#include "tests/skin/SkinTest.h"

#include <memory>

namespace {

class SuiMenuTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
    }

    // Creates an item owned by the form and appends it to the menu's top-level items. A caption of
    // "-" gives the separators that the tests below draw and measure.
    TMenuItem* Item(TMenu* menu, const char* caption)
    {
        auto* item = New<TMenuItem>(form);
        item->SetCaption(caption);
        menu->Items()->Add(item);
        return item;
    }

    // A 120 x 24 white bitmap with the test font, the item drawn over it.
    template <class Menu>
    void Draw(Menu* menu, TMenuItem* item, bool selected)
    {
        // Each draw resizes the bitmap and fills it with white, so a pixel that is checked shows
        // only the item just drawn and nothing left over from an earlier draw. The rectangle
        // passed to DrawItem is the whole 120 x 24 bitmap.
        canvas.SetSize(120, 24);
        canvas.Canvas()->Brush()->SetColor(0x00FFFFFF);
        canvas.Canvas()->FillRect({0, 0, 120, 24});
        menu->DrawItem(item, canvas.Canvas(), {0, 0, 120, 24}, selected);
    }
    // Colours come back as TColor, which is 0x00BBGGRR, so 0x000000FF is red and 0x0000FF00 is
    // green.
    TColor Pixel(int x, int y) { return canvas.Canvas()->Pixels(x, y); }

    // Turning the system font off and naming the test font gives fixed glyph boxes. The pixel
    // columns expected below are worked out from those boxes.
    template <class Menu>
    Menu* TestFontMenu()
    {
        auto* menu = New<Menu>(form);
        menu->Look().useSystemFont = false;
        menu->Look().fontName = TestFontFaceName;
        return menu;
    }

    TForm* form = nullptr;
    TBitmap canvas;
};

// One expected menu look for a UI style. The rows of the table below are read against both the
// popup and the main menu.
struct TStyleCase {
    TsuiUIStyle style;
    int itemHeight;
    int separatorHeight;
    TColor separatorColor;
    TColor barColor;
    TColor color;
    TColor selectedColor;
    TColor selectedFontColor;
};

}  // namespace

TEST_F(SuiMenuTest, EachStyleSetsTheMenusColoursAndHeights)
{
    // MacOS is the only row with heights 20 and 12 and black bar and background colours. The
    // FromThemeFile row is the DeepBlue row field for field, because no file theme is set.
    const TStyleCase cases[] = {
        {MacOS, 20, 12, 0x00000000, 0x00000000, 0x00000000, 0x00C47339, 0x00FFFFFF},
        {WinXP, 21, 5, 0x00848284, 0x00CED3D6, 0x00FFFFFF, 0x00EFD3C6, 0x00000000},
        {DeepBlue, 21, 5, 0x00848284, 0x00CED3D6, 0x00FFFFFF, 0x00A04A44, 0x00FFFFFF},
        {Protein, 21, 5, 0x00848284, 0x00CED3D6, 0x00FFFFFF, 0x00C4302D, 0x00FFFFFF},
        {BlueGlass, 21, 5, 0x00848284, 0x00CED3D6, 0x00E7E7E7, 0x00EC5E5E, 0x00FFFFFF},
        // A file theme that is not there: DeepBlue.
        {FromThemeFile, 21, 5, 0x00848284, 0x00CED3D6, 0x00FFFFFF, 0x00A04A44, 0x00FFFFFF},
    };
    auto* popup = New<TsuiPopupMenu>(form);
    auto* main = New<TsuiMainMenu>(form);
    for (const TStyleCase& c : cases) {
        // Failures are labelled with the style's integer value, since the loop checks all six
        // styles with the same lines.
        SCOPED_TRACE(static_cast<int>(c.style));
        popup->SetUIStyle(c.style);
        main->SetUIStyle(c.style);
        // The popup and the main menu must agree for every style. A bar width of 26 and a black
        // font colour hold for every row.
        for (const TsuiMenuLook* look : {&popup->Look(), &main->Look()}) {
            EXPECT_EQ(look->uiStyle, c.style);
            EXPECT_EQ(look->barWidth, 26);
            EXPECT_EQ(look->menuItemHeight, c.itemHeight);
            EXPECT_EQ(look->separatorHeight, c.separatorHeight);
            EXPECT_EQ(look->separatorColor, c.separatorColor);
            EXPECT_EQ(look->barColor, c.barColor);
            EXPECT_EQ(look->color, c.color);
            EXPECT_EQ(look->selectedColor, c.selectedColor);
            EXPECT_EQ(look->selectedFontColor, c.selectedFontColor);
            EXPECT_EQ(look->fontColor, 0x00000000);
        }
    }
    // Both menus are owner-drawn, which is what routes measuring and painting through MeasureItem
    // and DrawItem below.
    EXPECT_TRUE(popup->OwnerDraw());
    EXPECT_TRUE(main->OwnerDraw());
}

TEST_F(SuiMenuTest, AFileThemeGivesItsColoursAndItsRemovalFallsBackToDeepBlue)
{
    TTempFile packFile{"sui"};
    TTestPack pack;
    pack.integers["MenuBackgroundColor"] = 0x00112233;
    pack.integers["MenuSelectedBackgroundColor"] = 0x00445566;
    WriteTestPack(packFile.Name(), pack);
    auto* theme = New<TsuiFileTheme>(form);
    theme->SetThemeFile(packFile.Name());
    auto* menu = New<TsuiMainMenu>(form);
    // The style is set before the theme is attached, yet the pack's colours still appear.
    // Attaching the theme alone re-reads the look.
    menu->SetUIStyle(FromThemeFile);
    menu->SetFileTheme(theme);
    EXPECT_EQ(menu->Look().color, 0x00112233);
    EXPECT_EQ(menu->Look().selectedColor, 0x00445566);
    // Deleting the theme clears the menu's link and drops it to DeepBlue. That brings back
    // DeepBlue's white background, 0x00FFFFFF.
    delete theme;
    EXPECT_EQ(menu->FileTheme(), nullptr);
    EXPECT_EQ(menu->UIStyle(), DeepBlue);
    EXPECT_EQ(menu->Look().color, 0x00FFFFFF);
}

TEST_F(SuiMenuTest, MacOSIgnoresHeightWritesExceptTheMainMenusItemHeight)
{
    auto* popup = New<TsuiPopupMenu>(form);
    auto* main = New<TsuiMainMenu>(form);
    popup->SetUIStyle(MacOS);
    main->SetUIStyle(MacOS);
    // Under MacOS the popup ignores both writes, keeping 20 and 12. The main menu ignores only the
    // separator write.
    popup->SetHeight(30);
    popup->SetSeparatorHeight(9);
    main->SetHeight(30);
    main->SetSeparatorHeight(9);
    EXPECT_EQ(popup->Look().menuItemHeight, 20);
    EXPECT_EQ(popup->Look().separatorHeight, 12);
    EXPECT_EQ(main->Look().menuItemHeight, 30) << "the main menu always stores its item height";
    EXPECT_EQ(main->Look().separatorHeight, 12);
    // Back to another style: 21 and 5 again, and writes count.
    popup->SetUIStyle(WinXP);
    EXPECT_EQ(popup->Look().menuItemHeight, 21);
    EXPECT_EQ(popup->Look().separatorHeight, 5);
    popup->SetSeparatorHeight(9);
    EXPECT_EQ(popup->Look().separatorHeight, 9);
}

TEST_F(SuiMenuTest, ItemsAndSeparatorsMeasureByTheCanvasFont)
{
    auto* menu = New<TsuiPopupMenu>(form);
    TMenuItem* item = Item(menu, "Open");
    item->SetShortCut(ShortCut('O', {ssCtrl}));
    TMenuItem* line = Item(menu, "-");
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetName(TestFontFaceName);
    canvas->Font()->SetHeight(-30);
    int width = 0;
    int height = 0;
    // The width and height are passed by reference, and the next two calls reuse the same
    // variables.
    menu->MeasureItem(item, canvas, width, height);
    // 30-pixel cells 15 wide: "Open" 60, "Ctrl+O" 90, the side bar 26, 40.
    EXPECT_EQ(height, 30) << "the text is taller than the item height";
    // 60 for "Open" (4 cells of 15) plus 90 for "Ctrl+O" (6 cells) plus the bar width 26 plus 40
    // makes 216.
    EXPECT_EQ(width, 60 + 90 + 26 + 40);
    menu->MeasureItem(line, canvas, width, height);
    // The default style is DeepBlue, whose separator height is 5. The 30-pixel font does not
    // change it.
    EXPECT_EQ(height, 5) << "a separator is as high as the separator height, whatever the font";
    canvas->Font()->SetHeight(-8);
    menu->MeasureItem(item, canvas, width, height);
    // An 8-pixel font is shorter than the item height, so the item height of 21 wins over the text
    // height.
    EXPECT_EQ(height, 21);
}

TEST_F(SuiMenuTest, TheSideBarTheBackgroundAndTheSeparatorLine)
{
    auto* menu = TestFontMenu<TsuiPopupMenu>();
    Draw(menu, Item(menu, "-"), false);
    // The side bar covers columns 0 to 25, the bar width of 26, over the full 24 rows.
    EXPECT_EQ(Pixel(0, 0), 0x00CED3D6) << "side bar";
    EXPECT_EQ(Pixel(25, 23), 0x00CED3D6);
    EXPECT_EQ(Pixel(26, 0), 0x00FFFFFF) << "background";
    // The line on row 2 from x = 26 + 4 to the right edge - 2 (end excluded).
    EXPECT_EQ(Pixel(29, 2), 0x00FFFFFF);
    // The line runs from 26 + 4 = 30 up to 120 - 2 = 118, with 118 excluded, so 117 is the last
    // grey pixel. It is one row high, on row 2.
    EXPECT_EQ(Pixel(30, 2), 0x00848284);
    EXPECT_EQ(Pixel(117, 2), 0x00848284);
    EXPECT_EQ(Pixel(118, 2), 0x00FFFFFF);
    EXPECT_EQ(Pixel(60, 1), 0x00FFFFFF);
    EXPECT_EQ(Pixel(60, 3), 0x00FFFFFF);
}

TEST_F(SuiMenuTest, SelectedDisabledAndDefaultItems)
{
    auto* menu = TestFontMenu<TsuiPopupMenu>();
    // Red is set as the frame colour so that the frame can be told apart from the DeepBlue fill,
    // 0x00A04A44.
    menu->Look().selectedBorderColor = 0x000000FF;
    TMenuItem* item = Item(menu, "Open");
    // 8 points: 5 x 11 cells of the test font, centred on 24 rows: top 6,
    // ink on rows 7..14, the first box at columns 30..33.
    Draw(menu, item, true);
    EXPECT_EQ(Pixel(0, 0), 0x000000FF) << "the selected item is framed";
    EXPECT_EQ(Pixel(1, 1), 0x00A04A44) << "and filled";
    EXPECT_EQ(Pixel(31, 10), 0x00FFFFFF) << "selected font colour";
    // Column 34 falls between the box at 30..33 and the next one at 35, so it shows the selection
    // fill.
    EXPECT_EQ(Pixel(34, 10), 0x00A04A44) << "the gap between two boxes";

    Draw(menu, item, false);
    // Unselected, pixel (1, 1) lies inside the side bar (columns 0 to 25), so it shows the bar
    // colour.
    EXPECT_EQ(Pixel(1, 1), 0x00CED3D6);
    EXPECT_EQ(Pixel(31, 10), 0x00000000) << "font colour";

    item->SetEnabled(false);
    // The item is drawn with selected set to true on purpose. The disabled state must still win
    // over the highlight.
    Draw(menu, item, true);
    EXPECT_EQ(Pixel(1, 1), 0x00CED3D6) << "a disabled item is never highlighted";
    EXPECT_EQ(Pixel(40, 1), 0x00FFFFFF);
    EXPECT_EQ(Pixel(31, 10), 0x00808080) << "grey even when selected";

    item->SetEnabled(true);
    item->SetDefault(true);
    // Bold boxes span 30..34 and the next starts at 36, so column 34 is ink and 35 is the white
    // background.
    Draw(menu, item, false);
    // Bold boxes are one column wider and advance by 6.
    EXPECT_EQ(Pixel(34, 10), 0x00000000);
    EXPECT_EQ(Pixel(35, 10), 0x00FFFFFF);
}

TEST_F(SuiMenuTest, TheShortcutTextEndsSixteenPixelsFromTheRight)
{
    auto* menu = TestFontMenu<TsuiPopupMenu>();
    TMenuItem* item = Item(menu, "A");
    item->SetShortCut(ShortCut(VK_F5, {}));
    // "F5" is 2 cells of 5, 10 pixels wide. It starts at 120 - 10 - 16 = 94, with boxes at 94..97
    // and 99..102, so 93 and 103 are white.
    Draw(menu, item, false);
    // "F5": 10 pixels wide from 120 - 10 - 16 = 94.
    EXPECT_EQ(Pixel(93, 10), 0x00FFFFFF);
    EXPECT_EQ(Pixel(94, 10), 0x00000000);
    EXPECT_EQ(Pixel(102, 10), 0x00000000);
    EXPECT_EQ(Pixel(103, 10), 0x00FFFFFF);
}

TEST_F(SuiMenuTest, ACheckMarkWithoutAGlyphAndAFramedGlyphWithOne)
{
    auto* menu = TestFontMenu<TsuiMainMenu>();
    TMenuItem* item = Item(menu, "A");
    item->SetChecked(true);
    // The check mark image at (4, 3): compare with the picture itself.
    TBitmap mark;
    mark.LoadFromResourceName(HInstance, "MENU_CHECKED");
    POINT ink{-1, -1};
    // The scan finds the first non-white pixel of the resource image, row by row. The test checks
    // that exact spot after drawing, without depending on the image's layout. The `ink.x < 0`
    // conditions stop both loops at the first hit.
    for (int y = 0; y < mark.Height() && ink.x < 0; ++y)
        for (int x = 0; x < mark.Width() && ink.x < 0; ++x)
            if (mark.Canvas()->Pixels(x, y) != 0x00FFFFFF)
                ink = {x, y};
    ASSERT_GE(ink.x, 0) << "the check mark has ink";
    Draw(menu, item, false);
    EXPECT_EQ(Pixel(4 + ink.x, 3 + ink.y), mark.Canvas()->Pixels(ink.x, ink.y));
    // Without a glyph the checked item gets no black frame at (x - 2, top + 1).
    EXPECT_NE(Pixel(2, 1), 0x00000000) << "no frame";

    // A glyph: a black box filled with the selected colour, the glyph inside.
    auto* glyphs = New<TCustomImageList>(form);
    TBitmap green;
    green.SetSize(16, 16);
    green.Canvas()->Brush()->SetColor(0x0000FF00);
    green.Canvas()->FillRect({0, 0, 16, 16});
    // A plain green 16 x 16 glyph makes its own pixels easy to tell from the frame, the fill and
    // the bar.
    glyphs->Add(&green, nullptr);
    menu->SetImages(glyphs);
    item->SetImageIndex(0);
    Draw(menu, item, false);
    // The glyph's x is 4, so the frame starts at 4 - 2 = 2 and ends at 4 + 16 = 20. Its rows run
    // from 1 to 19.
    EXPECT_EQ(Pixel(2, 1), 0x00000000) << "frame (x - 2, top + 1)";
    EXPECT_EQ(Pixel(20, 19), 0x00000000) << "frame's far corner (x + 16, top + 19)";
    EXPECT_EQ(Pixel(3, 2), 0x00A04A44) << "filled with the selected colour";
    EXPECT_EQ(Pixel(4, 3), 0x0000FF00) << "the glyph at (x, top + 3)";

    // Unchecked: the glyph alone; none: the check marks come back.
    item->SetChecked(false);
    Draw(menu, item, false);
    // Unchecked, the selected-colour fill goes and (3, 2) shows the side bar, while the glyph
    // stays.
    EXPECT_EQ(Pixel(3, 2), 0x00CED3D6);
    EXPECT_EQ(Pixel(4, 3), 0x0000FF00);
    menu->SetImages(nullptr);
    EXPECT_EQ(menu->GetImages(), nullptr);
    // Clearing Images makes GetImages return null, but Images then yields the check-mark list.
    EXPECT_EQ(menu->Images(), menu->CheckMarks());
    item->SetImageIndex(-1);
    item->SetChecked(true);
    // With no image index and no image list, a checked item falls back to the check-mark picture
    // at (4, 3).
    Draw(menu, item, false);
    EXPECT_EQ(Pixel(4 + ink.x, 3 + ink.y), mark.Canvas()->Pixels(ink.x, ink.y));
}

TEST_F(SuiMenuTest, RightToLeftOnAMiddleEastLocaleMirrorsTheLayout)
{
    // MiddleEast is changed below, and the scoped object puts the format settings back at the end
    // of the test.
    ScopedFormatSettings saved;
    auto* menu = TestFontMenu<TsuiPopupMenu>();
    menu->SetBiDiMode(bdRightToLeft);
    TMenuItem* item = Item(menu, "A");
    Draw(menu, item, false);
    // BiDiMode alone is not enough: without the MiddleEast flag the bar stays on the left.
    EXPECT_EQ(Pixel(0, 0), 0x00CED3D6) << "left to right without the Middle-East flag";

    FormatSettings().MiddleEast = true;
    Draw(menu, item, false);
    EXPECT_EQ(Pixel(0, 0), 0x00FFFFFF);
    // Mirrored, the bar occupies columns 120 - 26 = 94 to 119.
    EXPECT_EQ(Pixel(94, 0), 0x00CED3D6) << "side bar on the right";
    // The caption's cell ends 4 pixels left of the right edge: box at 111..114.
    EXPECT_EQ(Pixel(111, 10), 0x00000000);
    // The cell ends at 120 - 4 = 116, so the "A" box covers 111..114 and column 110 is still side
    // bar.
    EXPECT_EQ(Pixel(110, 10), 0x00CED3D6);
    Draw(menu, Item(menu, "-"), false);
    EXPECT_EQ(Pixel(2, 2), 0x00848284) << "separator from left + 2";
    EXPECT_EQ(Pixel(89, 2), 0x00848284);
    // The mirrored separator runs from 0 + 2 up to 120 - 26 - 4 = 90, with 90 excluded.
    EXPECT_EQ(Pixel(90, 2), 0x00FFFFFF) << "to right - bar - 4";
}

TEST_F(SuiMenuTest, ItemsGetTheHandlersAndTheMainMenuLeavesThePlatformBar)
{
    // The form gets a plain main menu first, so that the next line can show it being taken away.
    form->SetMenu(New<TMainMenu>(form));
    auto* menu = New<TsuiMainMenu>(form);
    EXPECT_EQ(form->Menu(), nullptr) << "a skinned main menu takes the form's menu bar off";
    TMenuItem* file = Item(menu, "File");
    auto* open = New<TMenuItem>(form);
    open->SetCaption("Open");
    file->Add(open);
    // MenuAdded reaches the nested Open item under File, not only the top-level item.
    menu->MenuAdded();
    EXPECT_TRUE(open->OnDrawItem().Assigned());
    EXPECT_TRUE(open->OnMeasureItem().Assigned());
    EXPECT_TRUE(open->IsOwnerDraw());
}

TEST(SuiResdef, TheWindowMenuTexts)
{
    EXPECT_STREQ(SUI_TITLE_MENUITEM_MINIMIZE, "Mi&nimize");
    EXPECT_STREQ(SUI_TITLE_MENUITEM_MAXIMIZE, "Ma&ximize/Restore");
    EXPECT_STREQ(SUI_TITLE_MENUITEM_CLOSE, "&Close");
}

TEST_F(SuiMenuTest, AFlatMenuBorderIsPaintedOnThePopUpWindow)
{
    form->SetBounds(10, 10, 60, 40);
    form->SetBorderStyle(bsNone);
    form->SetColor(0x00FFFFFF);
    form->Show();
    Pump();
    // The form is borderless, so the window's device-context coordinates match its 60 x 40 bounds,
    // and a white colour makes unpainted pixels obvious.
    Menu_DrawWindowBorder(form->Handle(), 0x000000FF, 0x0000FF00);
    HDC dc = GetWindowDC(form->Handle());
    // The outer frame in colour 1 from row 1, the white frame inside it, the
    // bottom and right lines in colour 2, and the top row in colour 2.
    EXPECT_EQ(GetPixel(dc, 0, 1), 0x000000FFu);
    EXPECT_EQ(GetPixel(dc, 1, 2), 0x00FFFFFFu);
    EXPECT_EQ(GetPixel(dc, 30, 39), 0x0000FF00u);
    EXPECT_EQ(GetPixel(dc, 59, 20), 0x0000FF00u);
    EXPECT_EQ(GetPixel(dc, 30, 0), 0x0000FF00u);
    EXPECT_EQ(GetPixel(dc, 30, 20), 0x00FFFFFFu) << "the inside is left alone";
    ReleaseDC(form->Handle(), dc);
}
