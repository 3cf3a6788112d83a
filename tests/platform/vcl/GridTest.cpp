// The cell grid without data: layout, hit testing, the current cell and the
// selection, scrolling rows with keys and the scroll bar, and the in-place
// editor through the draw grid's events.
#include "tests/platform/vcl/EditControlsTest.h"
#include "tests/platform/vcl/VclTest.h"

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Grid.h"

#include <map>

namespace {

class GridTest : public EditControlsTest {
protected:
    void SetUp() override
    {
        EditControlsTest::SetUp();
        grid = New<TDrawGrid>(form);
        grid->SetParent(form);
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssVertical);
        grid->SetDefaultColWidth(40);
        grid->SetDefaultRowHeight(20);
        grid->SetColCount(4);
        grid->SetRowCount(10);
        form->Show();
        Pump();
        // Room for the fixed row and four scrolled rows: 5 x 21 pixels.
        grid->SetBounds(10, 10, 200, 105);
        Pump();
    }

    [[nodiscard]] SCROLLINFO Bar()
    {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        GetScrollInfo(grid->Handle(), SB_VERT, &si);
        return si;
    }

    TDrawGrid* grid = nullptr;
};

TEST_F(GridTest, CellsFollowWidthsHeightsAndLines)
{
    EXPECT_EQ(grid->CellRect(0, 0), (RECT{0, 0, 40, 20}));
    EXPECT_EQ(grid->CellRect(2, 1), (RECT{82, 21, 122, 41}));
    grid->SetColWidths(1, 10);
    EXPECT_EQ(grid->CellRect(2, 1), (RECT{52, 21, 92, 41}));
    int col = 0;
    int row = 0;
    grid->MouseToCell(55, 30, col, row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    grid->MouseToCell(51, 30, col, row);  // the line after column 1 belongs to it
    EXPECT_EQ(col, 1);
    grid->MouseToCell(500, 30, col, row);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(grid->VisibleRowCount(), 4);
}

TEST_F(GridTest, FixedCountsMustLeaveAScrolledCell)
{
    EXPECT_EQ(ExpectMessage([&] { grid->SetFixedCols(4); }), "Fixed column count must be less than column count");
    EXPECT_EQ(ExpectMessage([&] { grid->SetFixedRows(10); }), "Fixed row count must be less than row count");
    EXPECT_EQ(grid->FixedCols(), 1);
}

TEST_F(GridTest, KeysMoveTheCurrentCellAndScrollItIntoView)
{
    grid->SetFocus();
    Pump();
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);
    Press(VK_RIGHT);
    EXPECT_EQ(grid->Col(), 2);
    for (int i = 0; i < 5; ++i)
        Press(VK_DOWN);
    EXPECT_EQ(grid->Row(), 6);
    // Rows 3..6 are in view now.
    EXPECT_EQ(grid->TopRow(), 3);
    EXPECT_EQ(Bar().nPos, 2);
    PressWith(VK_CONTROL, VK_HOME);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->TopRow(), 1);
    PressWith(VK_CONTROL, VK_END);
    EXPECT_EQ(grid->Row(), 9);
    EXPECT_EQ(grid->TopRow(), 6);
    Press(VK_HOME);
    EXPECT_EQ(grid->Col(), 1);
    // Shift extends the selection from the anchor.
    PressWith(VK_SHIFT, VK_UP);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 8, 1, 9}));
}

// With goTabs, Tab steps from cell to cell and row to row, and past the
// last cell (Shift+Tab: before the first) on to the window's next
// (previous) control; a grid of whole rows leaves Tab to the window.
TEST_F(GridTest, TabStepsBetweenCellsAndLeavesAtTheEnds)
{
    auto* next = New<TEdit>(form);
    next->SetParent(form);
    next->SetBounds(10, 130, 100, 21);
    grid->SetOptions(grid->Options() + TGridOptions{goTabs});
    grid->SetFocus();
    Pump();
    Press(VK_TAB);
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Col(), 2);
    Press(VK_TAB);
    Press(VK_TAB);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 2);
    PressWith(VK_SHIFT, VK_TAB);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 1);
    PressWith(VK_SHIFT, VK_TAB);
    PressWith(VK_SHIFT, VK_TAB);
    EXPECT_EQ(grid->Col(), 1);
    PressWith(VK_SHIFT, VK_TAB);
    EXPECT_TRUE(next->Focused()) << "before the first cell: the previous control (round to the last)";
    grid->SetFocus();
    grid->SetCol(3);
    grid->SetRow(9);
    Pump();
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused()) << "past the last cell";
    EXPECT_EQ(grid->Row(), 9);

    grid->SetOptions(grid->Options() + TGridOptions{goRowSelect});
    grid->SetFocus();
    grid->SetCol(2);
    Pump();
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(grid->Col(), 2);
}

TEST_F(GridTest, ScrollBarMovesTheTopRow)
{
    SCROLLINFO si = Bar();
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 8);
    EXPECT_EQ(si.nPage, 4u);
    struct Case {
        const char* name;
        int code;
        int pos;
        int top;
    };
    const Case cases[] = {
        {"line down", SB_LINEDOWN, 0, 2},
        {"page down", SB_PAGEDOWN, 0, 6},
        {"line down at end", SB_LINEDOWN, 0, 6},
        {"thumb", SB_THUMBPOSITION, 3, 4},
        {"top", SB_TOP, 0, 1},
        {"bottom", SB_BOTTOM, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessage(grid->Handle(), WM_VSCROLL, MAKEWPARAM(c.code, c.pos), 0);
        EXPECT_EQ(grid->TopRow(), c.top);
        EXPECT_EQ(Bar().nPos, c.top - 1);
    }
}

TEST_F(GridTest, DrawCellSeesEachVisibleCellWithItsState)
{
    std::map<std::pair<int, int>, TGridDrawState> seen;
    grid->OnDrawCell = TDrawCellEvent::FromFunction([&](TObject*, int col, int row, const RECT&, TGridDrawState state) {
        seen[{col, row}] = state;
    });
    grid->SetFocus();
    grid->Invalidate();
    Pump();
    EXPECT_EQ(seen.size(), 20u);  // 4 columns x (fixed row + 4 rows)
    EXPECT_EQ(seen[std::make_pair(0, 0)], TGridDrawState{gdFixed});
    EXPECT_EQ(seen[std::make_pair(1, 1)], (TGridDrawState{gdSelected, gdFocused}));
    EXPECT_EQ(seen[std::make_pair(2, 1)], TGridDrawState{});
}

TEST_F(GridTest, EditorShowsTheCellTextAndHandsItBack)
{
    std::map<std::pair<int, int>, std::string> cells{{{1, 1}, "one"}};
    grid->OnGetEditText = TGetEditEvent::FromFunction([&](TObject*, int col, int row, AnsiString& value) {
        value = cells[{col, row}];
    });
    grid->OnSetEditText = TSetEditEvent::FromFunction([&](TObject*, int col, int row, const AnsiString& value) {
        cells[{col, row}] = value;
    });
    grid->SetOptions(grid->Options() + TGridOptions{goEditing});
    grid->SetFocus();
    Pump();
    Press(VK_F2);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "one");
    EXPECT_TRUE(grid->InplaceEditor()->Focused());
    TypeText("two");
    Press(VK_DOWN);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(cells[std::make_pair(1, 1)], "two");
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(grid->Focused());
    // Typing on a cell opens the editor with the character.
    TypeText("x");
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "x");
    Press(VK_ESCAPE);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_TRUE(cells[std::make_pair(1, 2)].empty());
}

}  // namespace

namespace {

TEST_F(GridTest, FixedLinesAreShadowAndCellLinesSilver)
{
    grid->Invalidate();
    Pump();
    auto pixel = [&](int x, int y) { return ClientPixel(grid->Handle(), x, y); };
    const COLORREF shadow = ColorToRGB(clBtnShadow);
    const COLORREF silver = ColorToRGB(clSilver);
    // The line after the fixed column, in the fixed row and below it.
    EXPECT_EQ(pixel(40, 5), shadow);
    EXPECT_EQ(pixel(40, 30), shadow);
    // The line after the first scrolled column: fixed beside the fixed row.
    EXPECT_EQ(pixel(81, 5), shadow);
    EXPECT_EQ(pixel(81, 30), silver);
    // The line under the fixed row, and under the first scrolled row.
    EXPECT_EQ(pixel(60, 20), shadow);
    EXPECT_EQ(pixel(60, 41), silver);
    EXPECT_EQ(pixel(20, 41), shadow);
    // Without the cell lines the cells meet.
    grid->SetOptions(grid->Options() - TGridOptions{goVertLine, goHorzLine});
    Pump();
    EXPECT_EQ(grid->CellRect(2, 2), (RECT{81, 41, 121, 61}));
}

}  // namespace
