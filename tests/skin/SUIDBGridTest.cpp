// The skinned data grid: theme colours, the cell pre-fill per state, the
// painted border.
#include <gtest/gtest.h>

#include "platform/db/DataSource.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/win/User.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIMgr.h"
#include "tests/platform/db/VectorDataSet.h"
#include "tests/skin/SkinTest.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Records the brush each data cell is drawn on, and draws nothing itself.
class TProbeGrid : public TsuiDBGrid {
public:
    using TsuiDBGrid::DrawCell;
    using TsuiDBGrid::TsuiDBGrid;

    // The brush colour in force at each DrawColumnCell call, in call order. fonts holds the font
    // colour at the same index.
    std::vector<TColor> brushes;
    std::vector<TColor> fonts;

protected:
    // Draws nothing, so any colour found in a cell after DrawCell was filled before this call.
    void DrawColumnCell(const RECT&, int, TColumn*, TGridDrawState) override
    {
        brushes.push_back(Canvas()->Brush()->Color());
        fonts.push_back(Canvas()->Font()->Color());
    }
};

// Three rows of a Pair string column and a Price float column behind one data source. The theme
// starts with no file until LoadPack gives it one.
class SuiDBGridTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 400, 300);
        theme = New<TsuiFileTheme>(form);
        data = New<TVectorDataSet>(form);
        data->AddDef("Pair", ftString, 10);
        data->AddDef("Price", ftFloat);
        data->AddRow({"EURUSD", 1.0825});
        data->AddRow({"GBPUSD", 1.2650});
        data->AddRow({"USDJPY", 151.20});
        source = New<TDataSource>(form);
        source->SetDataSet(data);
        data->Open();
    }

    // Each pack in a file of its own: loading the same path again does nothing.
    void LoadPack(TColor menuFont)
    {
        // Each pack gets a new temporary file kept alive in packFiles. The pack sets five colours,
        // and only the menu font colour varies between calls.
        packFiles.emplace_back(std::make_unique<TTempFile>("sui"));
        const TTempFile& packFile = *packFiles.back();
        TTestPack pack;
        pack.integers["ControlBorderColor"] = 0x00FF0000;
        pack.integers["MenuSelectedBackgroundColor"] = 0x00808000;
        pack.integers["ControlBackgroundColor"] = 0x00F0F0F0;
        pack.integers["MenuSelectedFontColor"] = 0x00000080;
        pack.integers["MenuFontColor"] = static_cast<int>(menuFont);
        WriteTestPack(packFile.Name(), pack);
        theme->SetThemeFile(packFile.Name());
    }

    template <class T = TsuiDBGrid>
    T* MakeGrid()
    {
        auto* grid = New<T>(form);
        grid->SetParent(form);
        grid->SetBounds(10, 10, 300, 200);
        grid->SetDataSource(source);
        return grid;
    }

    std::vector<std::unique_ptr<TTempFile>> packFiles;
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TVectorDataSet* data = nullptr;
    TDataSource* source = nullptr;
};

}  // namespace

TEST_F(SuiDBGridTest, ANewGridTakesDeepBluesColours)
{
    // A grid made without a theme takes DeepBlue's colours, drops the platform border for a
    // 1-pixel painted one, and defaults to green focused cells and yellow selected ones.
    auto* grid = MakeGrid();
    EXPECT_EQ(grid->UIStyle(), DeepBlue);
    EXPECT_EQ(grid->BorderStyle(), bsNone);
    EXPECT_EQ(grid->BorderWidth(), 1);
    EXPECT_TRUE(grid->ControlStyle().Contains(csOpaque));
    EXPECT_EQ(grid->FocusedColor(), clGreen);
    EXPECT_EQ(grid->SelectedColor(), clYellow);
    EXPECT_EQ(grid->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));
    EXPECT_EQ(grid->FixedBGColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::MenuSelectedBackgroundColor));
    EXPECT_EQ(grid->BGColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBackgroundColor));
    EXPECT_EQ(grid->TitleFontColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::MenuSelectedFontColor));
    const TColor font = GetInsideThemeColor(DeepBlue, SUI_THEME::MenuFontColor);
    // DeepBlue's menu font colour becomes the grid font unless it is exactly white, which turns
    // black.
    EXPECT_EQ(grid->FontColor(), font == 0x00FFFFFF ? clBlack : font);
    // FromThemeFile without a usable file theme is DeepBlue too.
    grid->SetFileTheme(theme);
    grid->SetUIStyle(FromThemeFile);
    EXPECT_EQ(grid->BGColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBackgroundColor));
}

TEST_F(SuiDBGridTest, TheThemeGivesFiveColoursAndAWhiteFontTurnsBlack)
{
    auto* grid = MakeGrid();
    struct Case {
        TColor menuFont;
        TColor font;
    };
    // Only exact white is replaced. 0x00FFFFFE, one step below white, is kept, as is a dark
    // colour.
    for (const Case& c : {Case{0x00FFFFFF, clBlack}, Case{0x00FFFFFE, 0x00FFFFFE}, Case{0x00000040, 0x00000040}}) {
        LoadPack(c.menuFont);
        // Red set by hand before each reload must be overwritten by the pack's values once the
        // theme is set again.
        grid->SetBorderColor(clRed);
        grid->SetBGColor(clRed);
        grid->SetFileTheme(theme);
        grid->SetUIStyle(FromThemeFile);
        EXPECT_EQ(grid->BorderColor(), 0x00FF0000);
        EXPECT_EQ(grid->FixedColor(), 0x00808000);
        EXPECT_EQ(grid->Color(), 0x00F0F0F0);
        EXPECT_EQ(grid->TitleFont()->Color(), 0x00000080);
        EXPECT_EQ(grid->Font()->Color(), c.font) << std::hex << c.menuFont;
    }
    // After the theme is applied, setters still change the font, title font and fixed colours
    // directly.
    grid->SetFontColor(clBlue);
    grid->SetTitleFontColor(clLime);
    grid->SetFixedBGColor(clNavy);
    EXPECT_EQ(grid->Font()->Color(), clBlue);
    EXPECT_EQ(grid->TitleFont()->Color(), clLime);
    EXPECT_EQ(grid->FixedColor(), clNavy);
    delete theme;
    EXPECT_EQ(grid->FileTheme(), nullptr);
    EXPECT_EQ(grid->UIStyle(), DeepBlue);
}

TEST_F(SuiDBGridTest, DataCellsArePreFilledByState)
{
    auto* grid = MakeGrid<TProbeGrid>();
    // Three distinct colours let each brush be traced to the setting it came from.
    grid->SetFocusedColor(0x00000001);
    grid->SetSelectedColor(0x00000002);
    grid->SetBGColor(0x00000003);
    form->Show();
    Pump();
    HDC dc = GetDC(grid->Handle());
    // Binds the grid's canvas to this DC for the scope, so cells drawn here reach the window where
    // GetPixel reads them.
    TCanvasPaintScope scope(*grid->Canvas(), dc);
    const RECT cell = grid->CellRect(1, 1);
    struct Case {
        TGridDrawState state;
        TColor brush;
    };
    // No state takes BGColor and selected takes SelectedColor. Focused takes FocusedColor, and so
    // does selected together with focused, where focus wins.
    for (const Case& c : {Case{{}, 0x00000003}, Case{{gdSelected}, 0x00000002}, Case{{gdFocused}, 0x00000001},
                          Case{{gdSelected, gdFocused}, 0x00000001}}) {
        grid->brushes.clear();
        grid->DrawCell(1, 1, cell, c.state);
        ASSERT_EQ(grid->brushes.size(), 1u);
        EXPECT_EQ(grid->brushes[0], c.brush);
        EXPECT_EQ(GetPixel(dc, cell.left + 2, cell.top + 2), static_cast<COLORREF>(c.brush)) << "pre-filled";
    }
    // A fixed cell is not pre-filled but still drawn by the platform grid.
    grid->Canvas()->Brush()->SetColor(0x00000009);
    grid->Canvas()->FillRect(cell);
    grid->brushes.clear();
    grid->DrawCell(1, 1, cell, {gdFixed});
    // The fixed cell still reaches DrawColumnCell exactly once, though without the pre-fill.
    EXPECT_EQ(grid->brushes.size(), 1u);
    // Column or row -1: nothing at all.
    grid->brushes.clear();
    grid->Canvas()->Brush()->SetColor(0x00000009);
    grid->Canvas()->FillRect(cell);
    grid->DrawCell(-1, 1, cell, {});
    grid->DrawCell(1, -1, cell, {});
    EXPECT_TRUE(grid->brushes.empty());
    // The cell keeps the colour filled before, so a column or row of -1 neither pre-fills nor
    // draws.
    EXPECT_EQ(GetPixel(dc, cell.left + 2, cell.top + 2), 0x00000009u);
    ReleaseDC(grid->Handle(), dc);
}

TEST_F(SuiDBGridTest, PaintingAndErasingDrawTheBorderInTheThemeAndTheGridsColour)
{
    LoadPack(clBlack);
    auto* grid = MakeGrid();
    grid->SetFileTheme(theme);
    grid->SetUIStyle(FromThemeFile);
    form->Show();
    Pump();
    // Each painting path must leave the same 1-pixel ring. The corners of the 300 by 200 window
    // show the pack's border colour, and the pixels just inside show the pack's control background
    // colour.
    const std::function<void()> paintings[] = {
        [&] { grid->Perform(WM_PAINT, 0, 0); },
        [&] { grid->Perform(WM_ERASEBKGND, 0, 0); },
        // A repaint of the form that reaches the grid's margin alone, whose
        // own painting fills it.
        [&] { RepaintMarginAlone(grid); },
    };
    for (const std::function<void()>& paint : paintings) {
        paint();
        HDC dc = GetWindowDC(grid->Handle());
        for (POINT p : {POINT{0, 0}, POINT{299, 0}, POINT{0, 199}, POINT{299, 199}})
            EXPECT_EQ(GetPixel(dc, p.x, p.y), 0x00FF0000u) << p.x << "," << p.y;
        for (POINT p : {POINT{1, 1}, POINT{298, 198}})
            EXPECT_EQ(GetPixel(dc, p.x, p.y), 0x00F0F0F0u) << p.x << "," << p.y;
        ReleaseDC(grid->Handle(), dc);
    }
    // The grid reports the background as erased.
    EXPECT_EQ(grid->Perform(WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(SuiDBGridTest, HighlightedCellsKeepTheirTextReadableOnTheSkinnedFill)
{
    // As the administration windows have it: the program's theme, whole
    // rows selected, the grid focused, the default selected and focused
    // colours.
    theme->SetThemeFile(BrantorThemeFile());
    // Stops the test if the theme file cannot be used, since every check below depends on its
    // colours.
    ASSERT_TRUE(theme->CanUse());
    auto* grid = MakeGrid<TProbeGrid>();
    grid->SetFileTheme(theme);
    grid->SetUIStyle(FromThemeFile);
    grid->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                                    dgConfirmDelete, dgCancelOnExit});
    form->Show();
    grid->SetFocus();
    Pump();
    ASSERT_TRUE(grid->Focused());
    grid->brushes.clear();
    grid->fonts.clear();
    // Repaint runs the real painting, so brushes and fonts record every data cell drawn.
    grid->Repaint();
    ASSERT_FALSE(grid->brushes.empty());
    int selected = 0;
    int focused = 0;
    for (std::size_t i = 0; i < grid->brushes.size(); ++i) {
        const TColor fill = grid->brushes[i];
        selected += fill == clYellow ? 1 : 0;
        focused += fill == clGreen ? 1 : 0;
        // Each cell's text colour must reach a contrast ratio of at least 4.5 against the fill
        // recorded for that same cell.
        EXPECT_GE(ContrastRatio(grid->fonts[i], fill), 4.5)
            << std::hex << "text " << grid->fonts[i] << " on " << fill << " (cell " << std::dec << i << ")";
    }
    EXPECT_GT(selected, 0) << "the current row's other cells";
    // With whole rows selected, the rest of the current row draws yellow and only the current cell
    // draws green.
    EXPECT_EQ(focused, 1) << "the current cell";
    // The plain cells keep the grid's own font colour.
    EXPECT_NE(std::count(grid->fonts.begin(), grid->fonts.end(), grid->Font()->Color()), 0);
}
