// The skinned combo boxes: frame, button and arrow per style, the open
// list's frame, the parent repainted on close, and the theme.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/win/User.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

namespace {

class SuiComboBoxTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        // Blue for the border and yellow for the form background. The background colour becomes
        // the combo button's fill.
        pack.integers["ControlBorderColor"] = 0x00FF0000;
        pack.integers["FormBackgroundColor"] = 0x0000FFFF;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 300, 300);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
    }

    // Creates a 120 x 21 combo at the given top. Its green colour keeps the inner frame distinct
    // from the blue border and the yellow button. The theme and style are applied last.
    template <class T>
    T* Make(int y = 10)
    {
        auto* combo = New<T>(form);
        combo->SetParent(form);
        combo->SetBounds(10, y, 120, 21);
        combo->SetColor(0x0000FF00);
        combo->SetFileTheme(theme);
        combo->SetUIStyle(FromThemeFile);
        return combo;
    }

    // The combo box painted now, read from its window.
    static COLORREF Pixel(TWinControl* control, int x, int y)
    {
        // Reads the client area as it is now. Callers send WM_PAINT first so the skin has drawn.
        HDC dc = GetDC(control->Handle());
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(control->Handle(), dc);
        return color;
    }

    // Returns the drop-down button's rectangle as the control reports it, in client coordinates.
    static RECT Button(TWinControl* combo)
    {
        COMBOBOXINFO info{};
        GetComboBoxInfo(combo->Handle(), &info);
        return info.rcButton;
    }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
};

}  // namespace

TEST_F(SuiComboBoxTest, ThemeGivesTheColoursAndOverwritesHandSetOnes)
{
    auto* combo = Make<TsuiComboBox>();
    EXPECT_TRUE(combo->ControlStyle().Contains(csOpaque));
    EXPECT_EQ(combo->BorderWidth(), 0);
    EXPECT_EQ(combo->BorderColor(), 0x00FF0000);
    EXPECT_EQ(combo->ButtonColor(), 0x0000FFFF);
    EXPECT_EQ(combo->ArrowColor(), clBlack);
    // Hand-set colours last only until the style is applied again.
    combo->SetBorderColor(clRed);
    combo->SetArrowColor(clBlue);
    combo->SetUIStyle(FromThemeFile);
    EXPECT_EQ(combo->BorderColor(), 0x00FF0000);
    EXPECT_EQ(combo->ArrowColor(), clBlack);
    combo->SetUIStyle(WinXP);
    // A built-in style takes the button colour from its own palette instead of the pack.
    EXPECT_EQ(combo->ButtonColor(), GetInsideThemeColor(WinXP, SUI_THEME::FormBackgroundColor));
    combo->SetUIStyle(FromThemeFile);
    delete theme;
    EXPECT_EQ(combo->FileTheme(), nullptr);
    EXPECT_EQ(combo->UIStyle(), DeepBlue);
    EXPECT_EQ(combo->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));

    // Combos created after the theme is gone default to DeepBlue. Both kinds start with a 15-pixel
    // item height.
    auto* drive = New<TsuiDriveComboBox>(form);
    auto* filter = New<TsuiFilterComboBox>(form);
    EXPECT_EQ(drive->ItemHeight(), 15);
    EXPECT_EQ(filter->ItemHeight(), 15);
    EXPECT_EQ(drive->UIStyle(), DeepBlue);
}

TEST_F(SuiComboBoxTest, PaintsFrameButtonAndArrowInThePaintedStyles)
{
    auto* combo = Make<TsuiComboBox>(10);
    combo->SetStyle(csDropDownList);
    auto* drive = Make<TsuiDriveComboBox>(40);
    auto* filter = Make<TsuiFilterComboBox>(70);
    form->Show();
    Pump();
    for (TCustomComboBox* c : {static_cast<TCustomComboBox*>(combo), static_cast<TCustomComboBox*>(drive),
                               static_cast<TCustomComboBox*>(filter)}) {
        c->Perform(WM_PAINT, 0, 0);
        const RECT b = Button(c);
        // The arrow is anchored three pixels left of the button's horizontal centre, at half the
        // button's height. For a 17-pixel-wide button at x = 101, x = 8 + 101 - 3 = 106.
        const int x = (b.right - b.left) / 2 + b.left - 3;
        const int y = (b.bottom - b.top) / 2;
        EXPECT_EQ(Pixel(c, 0, 0), 0x00FF0000u) << c->ClassName();
        EXPECT_EQ(Pixel(c, 119, 20), 0x00FF0000u);
        // The skin draws a second, inner frame in the control's own colour just inside the border.
        EXPECT_EQ(Pixel(c, 1, 1), 0x0000FF00u) << "the inner frame in the control's colour";
        EXPECT_EQ(Pixel(c, b.left, b.top + 2), 0x00FF0000u) << "the button's edge line";
        EXPECT_EQ(Pixel(c, b.right - 2, b.top + 2), 0x0000FFFFu) << "the button fill";
        // (x + 3, y + 1) lies on the arrow. Four rows lower is below it, on the button fill.
        EXPECT_EQ(Pixel(c, x + 3, y + 1), 0x00000000u) << "the arrow";
        EXPECT_EQ(Pixel(c, x + 3, y + 5), 0x0000FFFFu) << "below the arrow";
    }
}

TEST_F(SuiComboBoxTest, ADisabledArrowIsGreyWithAWhiteShadow)
{
    auto* combo = Make<TsuiComboBox>();
    combo->SetUIStyle(DeepBlue);
    form->Show();
    Pump();
    combo->SetEnabled(false);
    combo->Perform(WM_PAINT, 0, 0);
    const RECT b = Button(combo);
    const int x = (b.right - b.left) / 2 + b.left - 3;
    const int y = (b.bottom - b.top) / 2;
    // The disabled arrow is mid grey, with a white copy offset by one pixel.
    EXPECT_EQ(Pixel(combo, x + 3, y + 1), 0x00808080u);
    EXPECT_EQ(Pixel(combo, x + 6, y + 2), 0x00FFFFFFu) << "the shadow one pixel down and right";
    // The button fill still comes from the DeepBlue palette while the control is disabled.
    EXPECT_EQ(Pixel(combo, b.right - 2, b.top + 2),
              static_cast<COLORREF>(GetInsideThemeColor(DeepBlue, SUI_THEME::FormBackgroundColor)));
}

TEST_F(SuiComboBoxTest, BitmapStylesStretchTheirButtonPicture)
{
    auto* combo = Make<TsuiComboBox>();
    form->Show();
    Pump();
    for (TsuiUIStyle style : {WinXP, MacOS}) {
        combo->SetUIStyle(style);
        combo->Perform(WM_PAINT, 0, 0);
        const RECT b = Button(combo);
        // The same picture stretched to the button's size.
        TBitmap picture;
        // Each bitmap style has its own button picture, drawn stretched to the button's size.
        picture.LoadFromResourceName(HInstance, style == WinXP ? "WINXP_COMBOBOX_BUTTON" : "MACOS_COMBOBOX_BUTTON");
        TBitmap expected;
        expected.SetSize(b.right - b.left, b.bottom - b.top);
        expected.Canvas()->StretchDraw({0, 0, b.right - b.left, b.bottom - b.top}, &picture);
        const int x = (b.right - b.left) / 2 + b.left - 3;
        const int y = (b.bottom - b.top) / 2;
        EXPECT_EQ(Pixel(combo, b.left + 1, b.top + 1), static_cast<COLORREF>(expected.Canvas()->Pixels(1, 1)));
        // The XP picture carries its own arrow, so no arrow is drawn over it. The Mac style draws
        // a black one.
        if (style == WinXP)
            EXPECT_EQ(Pixel(combo, x + 3, y + 1),
                      static_cast<COLORREF>(expected.Canvas()->Pixels(x + 3 - b.left, y + 1 - b.top)))
                << "no arrow over the XP picture";
        else
            EXPECT_EQ(Pixel(combo, x + 3, y + 1), 0x00000000u) << "the arrow over the Mac picture";
    }
}

TEST_F(SuiComboBoxTest, ASimpleComboIsLeftAlone)
{
    auto* combo = Make<TsuiComboBox>();
    combo->SetStyle(csSimple);
    form->Show();
    Pump();
    combo->Perform(WM_PAINT, 0, 0);
    // A csSimple combo has no drop-down button, so the skin draws neither the border nor the fill.
    EXPECT_NE(Pixel(combo, 0, 0), 0x00FF0000u);
    const RECT b = Button(combo);
    EXPECT_NE(Pixel(combo, b.right - 2, b.top + 2), 0x0000FFFFu);
}

TEST_F(SuiComboBoxTest, TheOpenListIsFramedAndClosingRepaintsTheParent)
{
    auto* combo = Make<TsuiComboBox>();
    combo->SetStyle(csDropDownList);
    for (const char* pair : {"EURUSD", "GBPUSD", "USDJPY"})
        combo->Items()->Add(pair);
    int paints = 0;
    // Counts the form's paint events, to see whether closing the list repaints the parent.
    struct Counter {
        int* n;
        void Paint(TObject*) { ++*n; }
    } counter{&paints};
    form->SetOnPaint(MakeEvent<&Counter::Paint>(&counter));
    form->Show();
    Pump();
    combo->SetDroppedDown(true);
    Pump();
    ASSERT_TRUE(combo->DroppedDown());
    combo->Perform(WM_PAINT, 0, 0);
    HWND list = combo->ListControl()->Handle();
    RECT r{};
    GetWindowRect(list, &r);
    HDC dc = GetWindowDC(list);
    // The dropped list's window corners show the themed border colour.
    EXPECT_EQ(GetPixel(dc, 0, 0), 0x00FF0000u);
    EXPECT_EQ(GetPixel(dc, r.right - r.left - 1, r.bottom - r.top - 1), 0x00FF0000u);
    ReleaseDC(list, dc);

    const int before = paints;
    combo->SetDroppedDown(false);
    Pump();
    // Closing the list must repaint the form at least once more.
    EXPECT_GT(paints, before);
}

TEST_F(SuiComboBoxTest, DriveAndFilterCombosDropThroughTheirMessages)
{
    auto* drive = Make<TsuiDriveComboBox>(10);
    auto* filter = Make<TsuiFilterComboBox>(40);
    form->Show();
    Pump();
    int paints = 0;
    struct Counter {
        int* n;
        void Paint(TObject*) { ++*n; }
    } counter{&paints};
    form->SetOnPaint(MakeEvent<&Counter::Paint>(&counter));
    auto check = [&paints](auto* combo) {
        combo->SetDroppedDown(true);
        Pump();
        EXPECT_TRUE(combo->GetDroppedDown());
        // The dropped state is checked through the property and through CB_GETDROPPEDSTATE, so
        // both report it.
        EXPECT_NE(combo->Perform(CB_GETDROPPEDSTATE, 0, 0), 0);
        const int before = paints;
        combo->SetDroppedDown(false);
        Pump();
        EXPECT_FALSE(combo->GetDroppedDown());
        EXPECT_GT(paints, before) << "closing repaints the parent";
    };
    check(drive);
    check(filter);
}
