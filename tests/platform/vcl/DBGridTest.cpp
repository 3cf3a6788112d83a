// The data grid over the people table: titles and cells drawn from the
// records, the current row following the dataset, moving by records with
// the keyboard, the scroll bar and the mouse, editing a cell and posting.
#include "tests/platform/vcl/DataControlsTest.h"

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/GraphicsObjects.h"

namespace {

// Layout with the test face of height 13: title row 17 high, data rows 16
// high, one-pixel lines; the indicator column is 11 wide, ID 30, Name 60.
// So the ID column spans x 12..41, Name 43..102; the title row y 0..16 and
// data row k y 18 + 17k .. 33 + 17k.
constexpr int kIdLeft = 12;
constexpr int kNameLeft = 43;
// Each data row takes its 16 pixels plus the one-pixel line under it, so row k starts 17k below
// the first data row's top at 18; RowTop(2) is 18 + 34 = 52.
int RowTop(int k)
{
    return 18 + 17 * k;
}

// Puts a grid with two fixed-width columns over the people source, in a set face, height and
// colours, so the tests can check exact pixels at the positions worked out above.
class DBGridTest : public DataControlsTest {
protected:
    void SetUp() override
    {
        DataControlsTest::SetUp();
        grid = New<TDBGrid>(form);
        grid->SetParent(form);
        grid->Font()->SetName(TestFontFaceName);
        grid->Font()->SetHeight(-13);
        grid->Font()->SetColor(clBlack);
        // The titles use the same face and height as the cells, so a title glyph lands where the
        // title checks look for it.
        grid->TitleFont()->Assign(grid->Font());
        grid->SetColor(clWhite);
        grid->SetFixedColor(clSilver);
        // With no border, client x 0 is the indicator column's left edge, which the layout
        // constants take as their origin.
        grid->SetBorderStyle(bsNone);
        TColumn* id = grid->Columns()->Add();
        id->SetFieldName("ID");
        id->SetWidth(30);
        TColumn* name = grid->Columns()->Add();
        name->SetFieldName("Name");
        name->SetWidth(60);
        grid->SetDataSource(source);
        Pump();
        // Room for the title and exactly three records beside the bar.
        grid->SetBounds(10, 10, 200, 18 + 3 * 17);
        Pump();
    }

    // Reads in the grid's client coordinates, so kIdLeft, kNameLeft and RowTop can be passed
    // straight in.
    [[nodiscard]] COLORREF Pixel(int x, int y) { return ClientPixel(grid->Handle(), x, y); }
    // SIF_ALL fetches range, page and position in one call, and cbSize has to be filled in before
    // GetScrollInfo reads the structure.
    [[nodiscard]] SCROLLINFO VerticalBar()
    {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        GetScrollInfo(grid->Handle(), SB_VERT, &si);
        return si;
    }
    // The position goes in the high word and only the thumb codes use it; pumping lets the grid
    // repaint before the caller checks anything.
    void Scroll(int code, int pos = 0)
    {
        SendMessage(grid->Handle(), WM_VSCROLL, MAKEWPARAM(code, pos), 0);
        Pump();
    }
    TDBGrid* grid = nullptr;
};

TEST_F(DBGridTest, ShowsOneRowPerBufferedRecordUnderTheTitles)
{
    // One title row plus one row for each of the three records that fit in the height set in
    // SetUp: 1 + 3 = 4.
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->FixedRows(), 1);
    // The indicator column plus the two columns added in SetUp.
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->DataLink()->BufferCount(), 3);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->FieldCount(), 2);
    // Fields counts the data columns from zero and leaves out the indicator, so index 1 is the
    // Name column.
    EXPECT_EQ(grid->Fields(1), people->FieldByName("Name"));
}

TEST_F(DBGridTest, DrawsTitlesAndEachRowFromItsOwnRecord)
{
    std::vector<std::string> drawn;
    // Records each Name cell's text with the cell's top, so the list shows which record was
    // current while each row was drawn.
    grid->OnDrawColumnCell = TDrawColumnCellEvent::FromFunction(
        [&](TObject*, const RECT& rect, int dataCol, TColumn* column, TGridDrawState) {
            if (dataCol == 1)
                drawn.push_back(column->Field()->AsString() + "@" + std::to_string(rect.top));
        });
    grid->Invalidate();
    Pump();
    // The tops are RowTop(0), RowTop(1) and RowTop(2); each row shows the text of its own buffered
    // record.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Ann@18", "bob@35", "Cleo@52"}));
    // The dataset's own record is current again after the paint.
    EXPECT_EQ(CurrentName(), "Ann");

    const COLORREF black = RGB(0, 0, 0);
    const COLORREF silver = ColorToRGB(clSilver);
    const COLORREF white = RGB(255, 255, 255);
    // Title "Name": the first glyph's box starts 2 right, 3 down.
    EXPECT_EQ(Pixel(kNameLeft + 3, 5), black);
    // x 93 lies past the title's text but still inside the 60-wide cell, so it shows only the
    // fixed colour.
    EXPECT_EQ(Pixel(kNameLeft + 50, 5), silver);
    // Second record, "bob", left aligned; its ID "2" right aligned (the box
    // ends 3 + 1 pixels before the cell's right edge).
    EXPECT_EQ(Pixel(kNameLeft + 3, RowTop(1) + 5), black);
    EXPECT_EQ(Pixel(kNameLeft + 50, RowTop(1) + 5), white);
    EXPECT_EQ(Pixel(kIdLeft + 30 - 5, RowTop(1) + 5), black);
    // x 15, at the left of the ID cell, is blank, which shows that the digit sits against the
    // right edge.
    EXPECT_EQ(Pixel(kIdLeft + 3, RowTop(1) + 5), white);
    // The indicator marks the current record only.
    EXPECT_EQ(Pixel(5, RowTop(0) + 8), black);
    EXPECT_EQ(Pixel(5, RowTop(1) + 8), silver);
}

TEST_F(DBGridTest, TitleTextCanChangeAtRunTime)
{
    grid->Columns()->Items(1)->Title()->SetCaption("Lot Value (GBP)");
    EXPECT_EQ(grid->Columns()->Items(1)->Title()->Caption(), "Lot Value (GBP)");
    // An empty caption leaves the ID title with nothing drawn, while column 1's new caption still
    // inks its first glyph's spot.
    grid->Columns()->Items(0)->Title()->SetCaption("");
    Pump();
    EXPECT_EQ(Pixel(kIdLeft + 3, 5), ColorToRGB(clSilver));
    EXPECT_EQ(Pixel(kNameLeft + 3, 5), RGB(0, 0, 0));
}

TEST_F(DBGridTest, RowSelectHighlightsTheWholeCurrentRowWhileFocused)
{
    // Options is a set, so adding dgRowSelect keeps every option already on.
    grid->SetOptions(grid->Options() + TDBGridOptions{dgRowSelect});
    Pump();
    const COLORREF highlight = ColorToRGB(clHighlight);
    grid->SetFocus();
    Pump();
    // y 32 is near the bottom of the first row, below any glyph, so the highlight fills the cell's
    // whole height, not just the text.
    EXPECT_EQ(Pixel(kIdLeft + 3, RowTop(0) + 14), highlight);
    EXPECT_EQ(Pixel(kNameLeft + 50, RowTop(0) + 5), highlight);
    EXPECT_EQ(Pixel(kNameLeft + 50, RowTop(1) + 5), RGB(255, 255, 255));
    // Moving the dataset, not the grid, moves the highlight from the first row to the second.
    people->Next();
    Pump();
    EXPECT_EQ(Pixel(kNameLeft + 50, RowTop(0) + 5), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(kNameLeft + 50, RowTop(1) + 5), highlight);
    // Elsewhere the focus takes the highlight away, unless asked to keep it.
    auto* other = New<TDBGrid>(form);
    other->SetParent(form);
    other->SetBounds(250, 10, 60, 40);
    other->SetFocus();
    Pump();
    EXPECT_EQ(Pixel(kNameLeft + 50, RowTop(1) + 5), RGB(255, 255, 255));
    // With dgAlwaysShowSelection, the current row keeps its highlight while another control has
    // the focus.
    grid->SetOptions(grid->Options() + TDBGridOptions{dgAlwaysShowSelection});
    Pump();
    EXPECT_EQ(Pixel(kNameLeft + 50, RowTop(1) + 5), highlight);
}

TEST_F(DBGridTest, ArrowAndPageKeysMoveTheDatasetByRecords)
{
    grid->SetFocus();
    Pump();
    Press(VK_DOWN);
    EXPECT_EQ(CurrentName(), "bob");
    EXPECT_EQ(grid->Row(), 2);
    // Cleo is the third row in view; the next Down goes past the three buffered rows.
    Press(VK_DOWN);
    Press(VK_DOWN);
    // The fourth record scrolled the window: it is the last row in view.
    EXPECT_EQ(CurrentName(), "Dan");
    EXPECT_EQ(grid->Row(), 3);
    // The rows in view are now bob, Cleo and Dan, so going up to Cleo lands on row 2 without
    // scrolling back.
    Press(VK_UP);
    EXPECT_EQ(CurrentName(), "Cleo");
    EXPECT_EQ(grid->Row(), 2);
    PressWith(VK_CONTROL, VK_END);
    EXPECT_EQ(CurrentName(), "Eve");
    // There are five records, so the last is either reported as the end or shows as record 5.
    EXPECT_TRUE(people->Eof() || people->RecNo() == 5);
    PressWith(VK_CONTROL, VK_HOME);
    EXPECT_EQ(CurrentName(), "Ann");
    EXPECT_EQ(grid->Row(), 1);
    // Page Down moves by the three rows in view: record 1 + 3 = 4.
    Press(VK_NEXT);
    EXPECT_EQ(people->RecNo(), 4);
    // Right moves the column, not the record.
    Press(VK_RIGHT);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    EXPECT_EQ(grid->SelectedField(), people->FieldByName("Name"));
    EXPECT_EQ(people->RecNo(), 4);
}

// Tab goes cell by cell along the record, then to the next record (Shift:
// back to the previous record's last cell); past the last record, or before
// the first, the window's next control takes the focus.
TEST_F(DBGridTest, TabWalksTheRecordsCellsAndLeavesAfterTheLast)
{
    // The edit is the control that takes the focus when Tab leaves the grid in either direction.
    auto* next = New<TEdit>(form);
    next->SetParent(form);
    next->SetBounds(10, 100, 100, 21);
    grid->SetFocus();
    Pump();
    // From the ID cell, Tab reaches Name in the same record.
    Press(VK_TAB);
    EXPECT_EQ(grid->SelectedField(), people->FieldByName("Name"));
    // From Name, the record's last cell, Tab goes to the next record's first cell.
    Press(VK_TAB);
    EXPECT_EQ(CurrentName(), "bob");
    EXPECT_EQ(grid->SelectedField(), people->FieldByName("ID"));
    PressWith(VK_SHIFT, VK_TAB);
    EXPECT_EQ(CurrentName(), "Ann");
    EXPECT_EQ(grid->SelectedField(), people->FieldByName("Name"));
    // The first Shift+Tab goes back to Ann's ID cell; the second has no cell before it and passes
    // the focus on, leaving the record where it was.
    PressWith(VK_SHIFT, VK_TAB);
    PressWith(VK_SHIFT, VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(CurrentName(), "Ann");
    grid->SetFocus();
    // The selected column is still ID from the Shift+Tabs above, so on the last record one Tab
    // reaches Name and the next leaves the grid.
    PressWith(VK_CONTROL, VK_END);
    Press(VK_TAB);
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(CurrentName(), "Eve");
}

TEST_F(DBGridTest, VerticalBarReflectsTheRecordNumber)
{
    // The bar counts records, not rows: the range is 1 to 5 for the five records, and the page is
    // one record.
    SCROLLINFO si = VerticalBar();
    EXPECT_EQ(si.nMin, 1);
    EXPECT_EQ(si.nMax, 5);
    EXPECT_EQ(si.nPage, 1u);
    EXPECT_EQ(si.nPos, 1);
    // Record 1 + 2 gives position 3.
    people->MoveBy(2);
    Pump();
    EXPECT_EQ(VerticalBar().nPos, 3);
}

TEST_F(DBGridTest, ScrollMessagesMoveTheDataset)
{
    struct Case {
        const char* name;
        int code;
        int pos;
        int recNo;
    };
    // The cases run in order, each starting on the record the previous one left: line down takes 1
    // to 2, page down moves by the three rows in view to 5, line up goes back to 4, and a thumb
    // position past the end stops on the last record, 5.
    const Case cases[] = {
        {"line down", SB_LINEDOWN, 0, 2},
        {"page down", SB_PAGEDOWN, 0, 5},
        {"line up", SB_LINEUP, 0, 4},
        {"thumb to 3", SB_THUMBPOSITION, 3, 3},
        {"thumb past end", SB_THUMBPOSITION, 9, 5},
        {"thumb to 1", SB_THUMBPOSITION, 1, 1},
        {"bottom", SB_BOTTOM, 0, 5},
        {"top", SB_TOP, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scroll(c.code, c.pos);
        EXPECT_EQ(people->RecNo(), c.recNo);
        EXPECT_EQ(VerticalBar().nPos, c.recNo);
        // The grid's row is always the buffered record's index moved down by the one title row.
        EXPECT_EQ(grid->Row(), 1 + grid->DataLink()->ActiveRecord());
    }
}

TEST_F(DBGridTest, ClickingARowMovesToItsRecordAndReportsTheColumn)
{
    std::vector<std::string> clicks;
    grid->OnCellClick =
        TDBGridClickEvent::FromFunction([&](TColumn* column) { clicks.push_back("cell " + column->FieldName()); });
    grid->OnTitleClick =
        TDBGridClickEvent::FromFunction([&](TColumn* column) { clicks.push_back("title " + column->FieldName()); });
    // A point in the Name cell of the third data row, which holds Cleo.
    const POINT p = ScreenPoint(grid, kNameLeft + 10, RowTop(2) + 5);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(CurrentName(), "Cleo");
    EXPECT_EQ(grid->SelectedIndex(), 1);
    // A point in the ID title; a title click reports the column but does not move the record.
    const POINT t = ScreenPoint(grid, kIdLeft + 10, 5);
    Click(t.x, t.y);
    Pump();
    EXPECT_EQ(clicks, (std::vector<std::string>{"cell Name", "title ID"}));
    EXPECT_EQ(CurrentName(), "Cleo");
}

TEST_F(DBGridTest, ADoubleClickOnARowOpensItAndTheWheelMovesByRecords)
{
    std::vector<std::string> opened;
    grid->OnDblClick = TNotifyEvent::FromFunction([&](TObject*) { opened.push_back(CurrentName()); });
    const POINT p = ScreenPoint(grid, kNameLeft + 10, RowTop(1) + 5);
    // The first click makes bob current; the second, on the same spot, makes the double click, so
    // the handler sees bob.
    Click(p.x, p.y);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(opened, (std::vector<std::string>{"bob"}));
    // A double click opens no in-place editor.
    EXPECT_FALSE(grid->EditorMode());
    // A negative delta is one notch down and moves to the next record; the WORD cast keeps its
    // 16-bit pattern in the high word.
    SendMessage(grid->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(CurrentName(), "Cleo");
    SendMessage(grid->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(CurrentName(), "bob");
    // An OnMouseWheel handler that takes the notch keeps the record.
    grid->OnMouseWheel =
        TMouseWheelEvent::FromFunction([](TObject*, TShiftState, int, POINT, bool& handled) { handled = true; });
    SendMessage(grid->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(CurrentName(), "bob");
}

TEST_F(DBGridTest, EditingACellWritesTheFieldAndMovingOnPostsIt)
{
    grid->SetFocus();
    Pump();
    // Selects the Name column so that F2 edits Ann's name.
    grid->SetSelectedIndex(1);
    Press(VK_F2);
    ASSERT_TRUE(grid->EditorMode());
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(grid->InplaceEditor()->Text(), "Ann");
    // Opening the editor alone leaves the dataset browsing; only the first typed key puts it into
    // edit mode.
    EXPECT_EQ(people->State(), dsBrowse);
    TypeText("Anna");
    EXPECT_EQ(people->State(), dsEdit);
    EXPECT_EQ(grid->InplaceEditor()->Text(), "Anna");
    // Enter writes the editor's text into the field but leaves the record unposted, so the table's
    // stored row 0 keeps the old name until the grid moves on.
    Press(VK_RETURN);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Anna");
    EXPECT_EQ(people->Stored(0, "Name").AsString(), "Ann");
    // Moving to another record posts the edit before moving.
    Press(VK_DOWN);
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_EQ(people->Stored(0, "Name").AsString(), "Anna");
    EXPECT_EQ(CurrentName(), "bob");
}

TEST_F(DBGridTest, PostingFromCodeTakesTheEditorsText)
{
    grid->SetFocus();
    Pump();
    grid->SetSelectedIndex(1);
    Press(VK_F2);
    TypeText("Zed");
    // No Enter was pressed, yet posting from code still takes the text that is in the open editor.
    people->Post();
    EXPECT_EQ(people->Stored(0, "Name").AsString(), "Zed");
}

TEST_F(DBGridTest, EscapeCancelsTheRecordsEdit)
{
    grid->SetFocus();
    Pump();
    grid->SetSelectedIndex(1);
    Press(VK_F2);
    TypeText("Nobody");
    ASSERT_EQ(people->State(), dsEdit);
    // Escape drops both the typed text and the record's edit, so the stored row and the field both
    // keep the old name.
    Press(VK_ESCAPE);
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_EQ(CurrentName(), "Ann");
    EXPECT_EQ(people->Stored(0, "Name").AsString(), "Ann");
}

TEST_F(DBGridTest, ReadOnlyGridAndRowSelectShowNoEditor)
{
    grid->SetFocus();
    Pump();
    // A read-only grid ignores F2.
    grid->SetReadOnly(true);
    Press(VK_F2);
    EXPECT_FALSE(grid->EditorMode());
    grid->SetReadOnly(false);
    // Row select also keeps the editor closed, and the dataset never leaves browse mode.
    grid->SetOptions(grid->Options() + TDBGridOptions{dgRowSelect});
    Press(VK_F2);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(people->State(), dsBrowse);
}

TEST_F(DBGridTest, AColumnWithoutItsFieldStaysEmpty)
{
    // No field carries this name: the column gets no field, its title falls back to the field
    // name, and its cells are left blank.
    grid->Columns()->Items(1)->SetFieldName("Missing");
    Pump();
    EXPECT_EQ(grid->Columns()->Items(1)->Field(), nullptr);
    EXPECT_EQ(grid->Columns()->Items(1)->Title()->Caption(), "Missing");
    EXPECT_EQ(Pixel(kNameLeft + 3, RowTop(1) + 5), RGB(255, 255, 255));
    // The ID column next to it still draws its value.
    EXPECT_EQ(Pixel(kIdLeft + 30 - 5, RowTop(1) + 5), RGB(0, 0, 0));
}

TEST_F(DBGridTest, DefaultColumnsFollowTheVisibleFields)
{
    // In the default state the grid builds one column for each visible field of the table, six in
    // all.
    grid->Columns()->SetState(csDefault);
    EXPECT_EQ(grid->Columns()->Count(), 6);
    // Hiding a field drops its column at once: 6 - 1 = 5.
    people->FieldByName("Notes")->SetVisible(false);
    EXPECT_EQ(grid->Columns()->Count(), 5);
    EXPECT_EQ(grid->Columns()->Items(1)->Title()->Caption(), "Name");
    EXPECT_EQ(grid->Columns()->State(), csDefault);
    // A column added by code replaces the defaults.
    grid->Columns()->Add()->SetFieldName("Salary");
    EXPECT_EQ(grid->Columns()->State(), csCustomized);
    EXPECT_EQ(grid->Columns()->Count(), 1);
    EXPECT_EQ(grid->ColCount(), 2);
}

TEST_F(DBGridTest, TheHorizontalBarScrollsColumnsNotRecords)
{
    // Three more columns, each 60 wide, make five data columns that do not all fit in the
    // 200-pixel width.
    for (const char* name : {"Salary", "Hired", "Active"})
        grid->Columns()->Add()->SetFieldName(name);
    for (int i = 2; i < 5; ++i)
        grid->Columns()->Items(i)->SetWidth(60);
    Pump();
    ASSERT_EQ(grid->ColCount(), 6);
    EXPECT_EQ(grid->LeftCol(), 1);
    // A line step on the horizontal bar moves the first data column shown from grid column 1 to 2,
    // and the record stays where it was.
    SendMessage(grid->Handle(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(grid->LeftCol(), 2);
    EXPECT_EQ(CurrentName(), "Ann");
    // The indicator stays; the Name column is now the first after it.
    EXPECT_EQ(grid->CellRect(2, 1).left, kIdLeft);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(grid->Handle(), SB_HORZ, &si);
    // Position 1 is LeftCol 2 less the indicator column; 4 is the position of the last of the five
    // data columns.
    EXPECT_EQ(si.nPos, 1);
    EXPECT_EQ(si.nMax, 4);
}

TEST_F(DBGridTest, ClosingTheDatasetEmptiesTheGrid)
{
    people->Close();
    Pump();
    // With the dataset closed, the grid keeps the title row and one empty row.
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(Pixel(kNameLeft + 3, RowTop(0) + 5), RGB(255, 255, 255));
    people->Open();
    Pump();
    EXPECT_EQ(grid->RowCount(), 4);
    // Reopening brings back three buffered rows and Ann's name in the first of them.
    EXPECT_EQ(Pixel(kNameLeft + 3, RowTop(0) + 5), RGB(0, 0, 0));
}

TEST_F(DBGridTest, FreeingTheDataSourceUnhooksTheGrid)
{
    delete source;
    // The fixture's pointer is cleared so that nothing later reaches the freed source.
    source = nullptr;
    EXPECT_EQ(grid->DataSource(), nullptr);
    // The repaint runs with no data source at all.
    grid->Invalidate();
    Pump();
}

TEST_F(DBGridTest, DraggingATitlesEdgeResizesTheColumnToItsLeft)
{
    int titleClicks = 0;
    grid->OnTitleClick = TDBGridClickEvent::FromFunction([&](TColumn*) { ++titleClicks; });
    TColumn* id = grid->Columns()->Items(0);
    TColumn* name = grid->Columns()->Items(1);
    // The mouse is moved over the start point before the press, so the grid sees where the press
    // comes from, and each step is pumped before the next.
    const auto drag = [&](int fromX, int toX, int y = 8) {
        const POINT from = ScreenPoint(grid, fromX, y);
        const POINT to = ScreenPoint(grid, toX, y);
        MouseMove(from.x, from.y);
        Pump();
        MouseDown(from.x, from.y);
        Pump();
        MouseMove(to.x, to.y);
        Pump();
        MouseUp(to.x, to.y);
        Pump();
    };
    const HCURSOR sizing = LoadCursorA(0, IDC_SIZEWE);
    // The sizing cursor within three pixels of the line after ID (x 42),
    // over the titles only.
    const struct {
        int x;
        int y;
        bool sizing;
    } spots[] = {{42, 8, true}, {39, 8, true}, {45, 8, true}, {38, 8, false}, {25, 8, false}, {42, RowTop(1), false}};
    for (const auto& spot : spots) {
        const POINT p = ScreenPoint(grid, spot.x, spot.y);
        MouseMove(p.x, p.y);
        Pump();
        EXPECT_EQ(GetCursor() == sizing, spot.sizing) << spot.x << "," << spot.y;
    }

    // 18 pixels to the right: ID is 48 wide, Name moves along and repaints.
    drag(43, 61);
    EXPECT_EQ(grid->ColWidths(1), 48);
    EXPECT_EQ(id->Width(), 48);
    EXPECT_EQ(name->Width(), 60);
    EXPECT_EQ(titleClicks, 0);
    // 12 + 48 + 1 = 61: the ID column's left edge, its new width, and the one-pixel line.
    const int nameLeft = kIdLeft + 48 + 1;
    // The old first-glyph spot of the Name title now lies inside the ID title and shows only the
    // fixed colour.
    EXPECT_EQ(Pixel(kNameLeft + 3, 5), ColorToRGB(clSilver));
    EXPECT_EQ(Pixel(nameLeft + 3, 5), RGB(0, 0, 0));
    // The line between the columns moved along in the data rows too.
    EXPECT_EQ(Pixel(kNameLeft - 1, RowTop(1) + 5), RGB(255, 255, 255));
    EXPECT_NE(Pixel(nameLeft - 1, RowTop(1) + 5), RGB(255, 255, 255));

    // Past the column's left edge: the narrowest width a drag gives.
    drag(nameLeft + 60, 5);
    EXPECT_EQ(name->Width(), 2);
    EXPECT_EQ(grid->ColWidths(2), 2);

    // A press on a title away from an edge still clicks it; without
    // dgColumnResize an edge is no more than a title.
    drag(kIdLeft + 10, kIdLeft + 10);
    EXPECT_EQ(titleClicks, 1);
    grid->SetOptions(grid->Options() - TDBGridOptions{dgColumnResize});
    Pump();
    // x 60 is the line after the widened ID column.
    const POINT edge = ScreenPoint(grid, kIdLeft + 48, 8);
    MouseDown(edge.x, edge.y);
    MouseMove(edge.x + 30, edge.y);
    // The release comes back to where the press started, so the press and release fall on the same
    // title.
    MouseUp(edge.x, edge.y);
    Pump();
    EXPECT_EQ(grid->ColWidths(1), 48);
    EXPECT_EQ(titleClicks, 2);
}

TEST_F(DBGridTest, DefaultColumnsRebuiltForTheSameFieldsKeepADraggedWidth)
{
    grid->Columns()->SetState(csDefault);
    Pump();
    ASSERT_EQ(grid->Columns()->Items(0)->FieldName(), "ID");
    const int before = grid->ColWidths(1);
    // kIdLeft plus the ID column's width is the one-pixel line right after it, where a resize drag
    // starts.
    const POINT from = ScreenPoint(grid, kIdLeft + before, 8);
    MouseDown(from.x, from.y);
    MouseMove(from.x + 20, from.y);
    MouseUp(from.x + 20, from.y);
    Pump();
    EXPECT_EQ(grid->ColWidths(1), before + 20);
    // Closing and reopening rebuilds the default columns; since the fields are the same, the ID
    // column keeps its dragged width.
    people->Close();
    people->Open();
    Pump();
    EXPECT_EQ(grid->Columns()->Items(0)->FieldName(), "ID");
    EXPECT_EQ(grid->Columns()->Items(0)->Width(), before + 20);
    EXPECT_EQ(grid->ColWidths(1), before + 20);
}

}  // namespace
