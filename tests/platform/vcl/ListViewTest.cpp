// List views in report style: the header and rows as pixels, selection by
// mouse, keys and code with its events, custom drawing of items and
// sub-items, scroll state kept and obeyed.
#include "tests/platform/vcl/ControlsTest.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/TextMeasure.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// Fixture with a 320 by 240 form holding a report-style list view whose three columns are 80, 60
// and 60 pixels wide, 200 in all. OnSelectItem appends "select" or "unselect" plus the caption to
// log.
class ListViewTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // FormsInit is paired with FormsShutdown in TearDown, each nested inside the base
        // fixture's setup and teardown.
        FormsInit();
        form = New<TForm>(Application);
        form->SetBounds(100, 100, 320, 240);
        view = New<TListView>(form);
        view->SetBounds(10, 10, 260, 160);
        view->SetViewStyle(vsReport);
        view->SetParent(form);
        for (auto [caption, width] : {std::pair{"Pair", 80}, std::pair{"Bid", 60}, std::pair{"Ask", 60}}) {
            TListColumn* column = view->Columns()->Add();
            column->SetCaption(caption);
            column->SetWidth(width);
        }
        view->OnSelectItem = TLVSelectItemEvent::FromFunction([this](TObject*, TListItem* item, bool selected) {
            log.push_back((selected ? "select " : "unselect ") + item->Caption());
        });
    }
    void TearDown() override
    {
        FormsShutdown();
        ControlsTest::TearDown();
    }

    // Adds rows "Row0", "Row1", and so on, with sub-items "i.10" and "i.20", inside one
    // BeginUpdate/EndUpdate pair.
    void AddRows(int count)
    {
        view->Items()->BeginUpdate();
        for (int i = 0; i < count; ++i) {
            TListItem* item = view->Items()->Add();
            item->SetCaption("Row" + std::to_string(i));
            item->SubItems()->Add(std::to_string(i) + ".10");
            item->SubItems()->Add(std::to_string(i) + ".20");
        }
        view->Items()->EndUpdate();
    }

    // Reads a pixel in the view's client coordinates.
    [[nodiscard]] COLORREF Pixel(int x, int y) { return ClientPixel(view->Handle(), x, y); }

    TForm* form = nullptr;
    TListView* view = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(ListViewTest, ColumnsAndRowsAppearInReportStyle)
{
    AddRows(3);
    view->SetRowSelect(true);
    form->Show();
    view->SetFocus();
    // With RowSelect on, the selected row 1 is highlighted across the whole row.
    view->SetItemIndex(1);
    Pump();

    const int header = view->HeaderHeight();
    const int row = view->RowHeight();
    ASSERT_GT(header, 0);
    // Column 1 starts after column 0's 80 pixels, and column 2 at 80 + 60 = 140.
    EXPECT_EQ(view->ColumnLeft(1), 80);
    EXPECT_EQ(view->ColumnLeft(2), 140);
    // The header is a row of buttons; the rows below show the window colour
    // or, selected, the highlight across the whole row.
    EXPECT_EQ(Pixel(60, header / 2), GetSysColor(COLOR_BTNFACE));
    // Column 0 spans x 0 to 79, so x 79 is the last pixel of its button.
    EXPECT_EQ(Pixel(79, header / 2), GetSysColor(COLOR_BTNSHADOW)) << "the first header button's right edge";
    EXPECT_EQ(Pixel(70, header + row / 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Pixel(130, header + row + row / 2), GetSysColor(COLOR_HIGHLIGHT));
    // x 250 is past the 200 pixels of columns, yet it is still highlighted.
    EXPECT_EQ(Pixel(250, header + row + row / 2), GetSysColor(COLOR_HIGHLIGHT));

    // Some of a caption's text is drawn in its cell in the text colour.
    int dark = 0;
    // Scans the caption cell of row 0 from x 2 to 39.
    for (int x = 2; x < 40; ++x)
        for (int y = header; y < header + row; ++y)
            dark += Pixel(x, y) == GetSysColor(COLOR_WINDOWTEXT) ? 1 : 0;
    EXPECT_GT(dark, 5);
    // The y lies one pixel into row 2, while a y inside the header hits no item.
    EXPECT_EQ(view->GetItemAt(100, header + 2 * row + 1), view->Items()->Item(2));
    EXPECT_EQ(view->GetItemAt(100, header - 1), nullptr);
}

TEST_F(ListViewTest, MouseKeysAndCodeSelectWithEvents)
{
    AddRows(5);
    form->Show();
    Pump();
    const int header = view->HeaderHeight();
    const int row = view->RowHeight();
    // x 10 is in the caption column, two pixels into row 2.
    const POINT p = ScreenPoint(view, 10, header + 2 * row + 2);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(view->ItemIndex(), 2);
    EXPECT_EQ(view->ItemFocused(), view->Items()->Item(2));
    // No row was selected before, so only a select event arrives.
    EXPECT_EQ(log, std::vector<std::string>{"select Row2"});

    log.clear();
    Press(VK_DOWN);
    EXPECT_EQ(view->Selected(), view->Items()->Item(3));
    // The keyboard unselects the old row before selecting the new one.
    EXPECT_EQ(log, (std::vector<std::string>{"unselect Row2", "select Row3"}));
    Press(VK_HOME);
    EXPECT_EQ(view->ItemIndex(), 0);

    // Outside row-select mode only the caption's cell selects.
    const POINT sub = ScreenPoint(view, 100, header + 4 * row + 2);
    Click(sub.x, sub.y);
    Pump();
    // The click lands in the "Bid" column of row 4, which clears the selection instead of
    // selecting.
    EXPECT_EQ(view->Selected(), nullptr);

    view->SetMultiSelect(true);
    view->SelectAll();
    EXPECT_EQ(view->SelCount(), 5);
    view->SetSelected(view->Items()->Item(4));
    // SetSelected leaves only the given item selected.
    EXPECT_EQ(view->SelCount(), 1);
    view->Items()->Delete(4);
    // Deleting the selected item leaves no selection.
    EXPECT_EQ(view->Selected(), nullptr);
    EXPECT_EQ(view->Items()->Count(), 4);
}

TEST_F(ListViewTest, CustomDrawingColoursItemsAndSubItems)
{
    AddRows(3);
    std::vector<std::string> calls;
    view->OnCustomDrawItem = TLVCustomDrawItemEvent::FromFunction(
        [&](TCustomListView* sender, TListItem* item, TCustomDrawState state, bool&) {
            calls.push_back("item " + item->Caption() + (state.Contains(cdsSelected) ? " selected" : ""));
            // Only row 0's background brush is changed.
            if (item->Index() == 0)
                sender->Canvas()->Brush()->SetColor(clRed);
        });
    view->OnCustomDrawSubItem = TLVCustomDrawSubItemEvent::FromFunction(
        [&](TCustomListView* sender, TListItem* item, int subItem, TCustomDrawState, bool& defaultDraw) {
            calls.push_back("sub " + item->Caption() + " " + std::to_string(subItem));
            // Row 1's third column (x 140 to 199) is filled blue by hand. Clearing defaultDraw
            // keeps the default drawing from painting over it.
            if (item->Index() == 1 && subItem == 2) {
                RECT r = item->DisplayRect();
                r.left = sender->ColumnLeft(2);
                r.right = sender->ColumnLeft(3);
                sender->Canvas()->Brush()->SetColor(clBlue);
                sender->Canvas()->FillRect(r);
                defaultDraw = false;
            }
        });
    view->Items()->Item(2)->SetSelected(true);
    form->Show();
    Pump();
    // For each row the item event comes first, then sub-items 1 and 2. Row 2 reports selected
    // because of the call at 709.
    const std::vector<std::string> expected{"item Row0",  "sub Row0 1",         "sub Row0 2", "item Row1", "sub Row1 1",
                                            "sub Row1 2", "item Row2 selected", "sub Row2 1", "sub Row2 2"};
    EXPECT_EQ(calls, expected);
    const int header = view->HeaderHeight();
    const int row = view->RowHeight();
    // x 250 is past the columns, so red there shows row 0's brush reaching beyond the last column.
    EXPECT_EQ(Pixel(250, header + row / 2), RGB(255, 0, 0));
    // x 150 lies in row 1's hand-filled cell.
    EXPECT_EQ(Pixel(150, header + row + row / 2), RGB(0, 0, 255));

    // OnCustomDraw clearing DefaultDraw leaves the rows out.
    calls.clear();
    view->OnCustomDraw =
        TLVCustomDrawEvent::FromFunction([](TCustomListView*, const RECT&, bool& defaultDraw) { defaultDraw = false; });
    view->Repaint();
    // With defaultDraw cleared, not even the per-item events are raised.
    EXPECT_TRUE(calls.empty());
}

TEST_F(ListViewTest, ScrollStateIsKeptAndObeyed)
{
    AddRows(40);
    form->Show();
    Pump();
    const int visible = view->VisibleRowCount();
    ASSERT_GT(visible, 2);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(view->Handle(), SB_VERT, &si));
    // 40 rows give a range of 0 to 39 and a page equal to the visible row count.
    EXPECT_EQ(si.nMax, 39);
    EXPECT_EQ(si.nPage, static_cast<UINT>(visible));
    EXPECT_EQ(si.nPos, 0);

    // One line per message, as a coupled skinned bar sends them.
    for (int i = 0; i < 3; ++i)
        view->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(view->TopIndex(), 3);
    EXPECT_EQ(view->TopItem(), view->Items()->Item(3));
    GetScrollInfo(view->Handle(), SB_VERT, &si);
    EXPECT_EQ(si.nPos, 3);
    view->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(view->TopIndex(), 2);
    // The thumb position 30 fits in 16 bits, so the message carries it whole.
    view->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), 0);
    EXPECT_EQ(view->TopIndex(), 30);
    view->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(view->TopIndex(), 40 - visible) << "the last row ends the view";

    // Scroll moves whole rows by pixels; less than a row does not move.
    view->Perform(WM_VSCROLL, SB_TOP, 0);
    // Two rows' worth of pixels move the top by two rows.
    view->Scroll(0, view->RowHeight() * 2);
    EXPECT_EQ(view->TopIndex(), 2);
    // One pixel short of a row leaves the top unchanged; the remainder is not kept.
    view->Scroll(0, view->RowHeight() - 1);
    EXPECT_EQ(view->TopIndex(), 2);
    // Horizontally by pixels within the columns' width (200) past the client.
    view->Scroll(500, 0);
    ASSERT_TRUE(GetScrollInfo(view->Handle(), SB_HORZ, &si));
    // The range 0 to 199 covers the columns' 200 pixels.
    EXPECT_EQ(si.nMax, 199);
    // The offset is capped at how far the columns overhang the client. If the client were 180
    // wide, the 500-pixel request would stop at 20 and column 0 would start at -20; with a client
    // 200 or wider, the columns do not move.
    EXPECT_EQ(view->ColumnLeft(0), -std::max(0, 200 - static_cast<int>(view->ClientWidth())));

    // The keyboard brings the focused row into view.
    view->SetFocus();
    // Choosing the last row scrolls it to the bottom of the view, and choosing row 0 scrolls back
    // up.
    view->SetItemIndex(39);
    EXPECT_EQ(view->TopIndex(), 40 - visible);
    view->SetItemIndex(0);
    EXPECT_EQ(view->TopIndex(), 0);
}

TEST_F(ListViewTest, SmallImagesStandBeforeTheCaptions)
{
    auto* images = New<TImageList>(form);
    TBitmap bitmap;
    MakeBitmap(bitmap, 16, 16, kGreen);
    // One green 16 by 16 image at index 0.
    images->Add(&bitmap, nullptr);
    view->SetSmallImages(images);
    AddRows(2);
    // Only row 1 gets an image; row 0 keeps index -1.
    view->Items()->Item(1)->SetImageIndex(0);
    form->Show();
    Pump();
    const int header = view->HeaderHeight();
    const int row = view->RowHeight();
    EXPECT_GE(row, 17) << "rows are as high as the images";
    EXPECT_EQ(Pixel(10, header + row + row / 2), kGreen);
    EXPECT_EQ(Pixel(10, header + row / 2), GetSysColor(COLOR_WINDOW)) << "no image for index -1";
    // The caption moves right of the image's place on every row.
    int dark = 0;
    // Columns 0 to 17 of row 0 hold no text pixels, even though that row has no image.
    for (int x = 0; x < 18; ++x)
        for (int y = header; y < header + row; ++y)
            dark += Pixel(x, y) == GetSysColor(COLOR_WINDOWTEXT) ? 1 : 0;
    EXPECT_EQ(dark, 0);
    // Images going with their list leave the view without them.
    delete images;
    EXPECT_EQ(view->SmallImages(), nullptr);
}

TEST_F(ListViewTest, AThumbPositionPastSixteenBitsReachesTheViewWhole)
{
    AddRows(70000);
    form->Show();
    Pump();
    for (const int code : {SB_THUMBPOSITION, SB_THUMBTRACK}) {
        SCOPED_TRACE(code);
        const int target = code == SB_THUMBPOSITION ? 66000 : 69000;
        // The scroll bar holds the full target, while the message's 16-bit word carries only 464
        // or 3464.
        SetScrollPos(view->Handle(), SB_VERT, target, FALSE);
        view->Perform(WM_VSCROLL, MAKEWPARAM(code, target & 0xFFFF), 0);
        EXPECT_EQ(view->TopIndex(), target);
    }
    // With a small position, the message value 9 is taken even though the scroll bar still holds
    // 69000.
    view->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 9), 0);
    EXPECT_EQ(view->TopIndex(), 9);
}

TEST_F(ListViewTest, AWheelNotchScrollsThreeRowsAndKeepsTheSelection)
{
    AddRows(40);
    form->Show();
    view->SetFocus();
    view->SetItemIndex(1);
    Pump();
    const int visible = view->VisibleRowCount();
    ASSERT_GT(visible, 3);
    const POINT at = ScreenPoint(view, 40, 60);
    // Puts the cursor over the view's rows before the wheel events.
    SetCursorPos(at.x, at.y);
    struct TCase {
        const char* name;
        int notches;  // + away from the user (up), - towards (down)
        int top;
    };
    // Cases run in order starting from top 0. One notch down gives 3, two more give 3 + 6 = 9, and
    // one up gives 6. Twenty down clamps at 40 - visible, and thirty up clamps at 0.
    const TCase cases[] = {
        {"one notch down", -1, 3},
        {"two more down", -2, 9},
        {"one up", 1, 6},
        {"down past the end stops at the last row", -20, 40 - visible},
        {"up past the start stops at the first row", 30, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One WHEEL_DELTA event per notch, negative towards the user; the cast keeps the bit
        // pattern of the negative value.
        for (int i = 0; i < std::abs(c.notches); ++i)
            mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(c.notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA), 0);
        Pump();
        EXPECT_EQ(view->TopIndex(), c.top);
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_POS;
        ASSERT_TRUE(GetScrollInfo(view->Handle(), SB_VERT, &si));
        // The scroll bar position follows the top row.
        EXPECT_EQ(si.nPos, c.top);
        // Scrolling never moves the selection from row 1.
        EXPECT_EQ(view->ItemIndex(), 1);
    }
}

TEST_F(ListViewTest, TheHeaderAndTheRowsAreDrawnInTheViewsFont)
{
    view->Font()->SetSize(14);
    // The width of 200 keeps the caption from being clipped.
    view->Columns()->Items(0)->SetWidth(200);
    view->Columns()->Items(0)->SetCaption("MMMMMM");
    TListItem* item = view->Items()->Add();
    item->SetCaption("MMMMMM");
    item->SubItems()->Add("MMMMMM");
    form->Show();
    Pump();
    // The text extent of the caption in the view's font; the header ink and the row ink must each
    // match it within 3 pixels.
    const int expected = TextExtentInFont(view->Font(), "MMMMMM").cx;
    // The span of the text's pixels between the first column's edges.
    auto inkWidth = [&](int top, int bottom) {
        int left = -1;
        int right = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < view->ColumnLeft(1) - 2; ++x)
                if (Pixel(x, y) == kBlack) {
                    left = left < 0 ? x : std::min(left, x);
                    right = std::max(right, x);
                }
        // Returns 0 when no black pixel is found; otherwise the span from the leftmost to the
        // rightmost black pixel, both included.
        return left < 0 ? 0 : right - left + 1;
    };
    const int header = view->HeaderHeight();
    EXPECT_NEAR(inkWidth(0, header), expected, 3);
    EXPECT_NEAR(inkWidth(header, header + view->RowHeight()), expected, 3);
}
