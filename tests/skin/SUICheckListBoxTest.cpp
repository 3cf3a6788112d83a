// The skinned check list box: the fixed border, the theme's check frames
// per checked and enabled state, the selected and disabled colours.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/User.h"
#include "skin/SUICheckListBox.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

#include <string>
#include <vector>

namespace {

class SuiCheckListBoxTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        pack.integers["ControlBorderColor"] = 0x00FF0000;
        // Four 11 x 11 frames: red, green, blue, yellow.
        std::vector<std::string> rows(11);
        for (std::string& row : rows)
            row = std::string(11, 'r') + std::string(11, 'g') + std::string(11, 'b') + std::string(11, 'y');
        pack.pictures["CheckListBoxImage"] = rows;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 300, 300);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        list = New<TsuiCheckListBox>(form);
        list->SetParent(form);
        list->SetBounds(10, 10, 150, 100);
        list->SetColor(clWhite);
        list->SetFileTheme(theme);
        list->SetUIStyle(FromThemeFile);
        for (const char* item : {"E-mail", "Text message", "Pop-up"})
            list->Items()->Add(item);
        list->SetChecked(0, true);
        form->Show();
        Pump();
    }

    [[nodiscard]] COLORREF Client(int x, int y) const
    {
        list->Perform(WM_PAINT, 0, 0);
        HDC dc = GetDC(list->Handle());
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(list->Handle(), dc);
        return color;
    }

    // The middle of item `index`'s check frame.
    [[nodiscard]] COLORREF CheckOf(int index) const
    {
        const RECT item = list->ItemRect(index);
        const int left = item.left + kCheckListCheckWidth - 13;
        const int top = item.top + (item.bottom - item.top - 11) / 2;
        return Client(left + 5, top + 5);
    }

    // Whether any pixel of item `index`'s caption area has the colour.
    [[nodiscard]] bool CaptionHas(int index, COLORREF color) const
    {
        list->Perform(WM_PAINT, 0, 0);
        const RECT item = list->ItemRect(index);
        HDC dc = GetDC(list->Handle());
        bool found = false;
        for (int y = item.top; y < item.bottom && !found; ++y)
            for (int x = item.left + kCheckListCheckWidth; x < item.left + 80 && !found; ++x)
                found = GetPixel(dc, x, y) == color;
        ReleaseDC(list->Handle(), dc);
        return found;
    }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TsuiCheckListBox* list = nullptr;
};

}  // namespace

TEST_F(SuiCheckListBoxTest, TheBorderIsOneThemedPixelWhateverIsAskedFor)
{
    EXPECT_TRUE(list->Flat());
    EXPECT_EQ(list->BorderStyle(), bsSingle);
    EXPECT_EQ(list->TCheckListBox::BorderStyle(), bsNone);
    list->SetBorderStyle(bsSingle);
    EXPECT_EQ(list->TCheckListBox::BorderStyle(), bsNone);
    list->SetBorderWidth(5);
    EXPECT_EQ(list->BorderWidth(), 1);
    EXPECT_EQ(list->TCheckListBox::BorderWidth(), 1);
    EXPECT_EQ(list->BorderColor(), 0x00FF0000);
    EXPECT_EQ(list->SelectedColor(), clHighlight);
    EXPECT_EQ(list->SelectedTextColor(), clHighlightText);
    EXPECT_EQ(list->DisabledTextColor(), clGrayText);

    list->Perform(WM_PAINT, 0, 0);
    HDC dc = GetWindowDC(list->Handle());
    for (POINT p : {POINT{0, 0}, POINT{149, 0}, POINT{0, 99}, POINT{149, 99}, POINT{75, 99}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), 0x00FF0000u) << p.x << "," << p.y;
    EXPECT_NE(GetPixel(dc, 1, 50), 0x00FF0000u) << "a single frame";
    ReleaseDC(list->Handle(), dc);
    // A repaint of the form that reaches the margin alone, whose own
    // painting fills it: the frame is drawn over it again.
    RepaintMarginAlone(list);
    dc = GetWindowDC(list->Handle());
    for (POINT p : {POINT{0, 0}, POINT{75, 99}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), 0x00FF0000u) << p.x << "," << p.y << " after the margin's repaint";
    ReleaseDC(list->Handle(), dc);

    delete theme;
    EXPECT_EQ(list->UIStyle(), DeepBlue);
    EXPECT_EQ(list->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));
}

TEST_F(SuiCheckListBoxTest, ChecksShowTheFrameOfTheirCheckedAndEnabledState)
{
    struct Case {
        bool enabled;
        COLORREF checked;
        COLORREF unchecked;
    };
    for (const Case& c : {Case{true, 0x000000FF, 0x0000FF00}, Case{false, 0x00FF0000, 0x0000FFFF}}) {
        list->SetEnabled(c.enabled);
        EXPECT_EQ(CheckOf(0), c.checked) << "enabled " << c.enabled;
        EXPECT_EQ(CheckOf(1), c.unchecked) << "enabled " << c.enabled;
    }
}

TEST_F(SuiCheckListBoxTest, SelectedAndDisabledItemsTakeTheirColours)
{
    list->SetSelectedColor(0x00FFFF00);
    list->SetSelectedTextColor(0x000000FF);
    list->SetItemIndex(1);
    const RECT item = list->ItemRect(1);
    EXPECT_EQ(Client(item.right - 3, (item.top + item.bottom) / 2), 0x00FFFF00u);
    EXPECT_TRUE(CaptionHas(1, 0x000000FF));
    EXPECT_FALSE(CaptionHas(2, 0x000000FF));

    list->SetDisabledTextColor(0x00008000);
    list->SetItemIndex(-1);
    EXPECT_FALSE(CaptionHas(2, 0x00008000));
    list->SetEnabled(false);
    EXPECT_TRUE(CaptionHas(2, 0x00008000)) << "a disabled list draws in DisabledTextColor";
}

// The item with the focus shows a focus rectangle around its caption,
// although the skin draws the item again over the platform's drawing: the
// first item before any is chosen, then the chosen one.
TEST_F(SuiCheckListBoxTest, TheFocusedItemShowsTheFocus)
{
    // The top row of item `index`'s caption area.
    auto edge = [&](int index) {
        list->Perform(WM_PAINT, 0, 0);
        const RECT item = list->ItemRect(index);
        HDC dc = GetDC(list->Handle());
        std::vector<COLORREF> pixels;
        for (int x = item.left + kCheckListCheckWidth; x < item.right; ++x)
            pixels.push_back(GetPixel(dc, x, item.top));
        ReleaseDC(list->Handle(), dc);
        return pixels;
    };
    form->SetFocus();  // the list took the focus when the form showed
    Pump();
    const std::vector<COLORREF> first = edge(0);
    const std::vector<COLORREF> second = edge(1);
    list->SetFocus();
    Pump();
    EXPECT_NE(edge(0), first);
    EXPECT_EQ(edge(1), second);
    list->SetItemIndex(1);
    const std::vector<COLORREF> chosen = edge(1);
    EXPECT_EQ(edge(0), first);
    form->SetFocus();
    Pump();
    EXPECT_NE(edge(1), chosen);
}
