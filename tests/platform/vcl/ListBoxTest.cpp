// List boxes and check list boxes: items through the LB_* messages, selection
// by mouse and keys with OnClick, none from code, multi-select, owner drawing
// through the parent, scroll state, and the check states.
#include "tests/platform/vcl/EditControlsTest.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/CheckListBox.h"
#include "platform/vcl/ListBox.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// Fixture that builds a list box of a chosen class on the fixture's form, fills it, and counts
// OnClick calls in clicks.
class ListBoxTest : public EditControlsTest {
protected:
    // Items are named "item 0", "item 1", and so on. Each carries the integer 100 + i cast to an
    // object pointer, which is only read back and compared, never dereferenced. The form is shown
    // and messages pumped, so the list is on screen before the test acts.
    template <class T>
    T* MakeList(int count)
    {
        auto* list = New<T>(form);
        list->SetParent(form);
        // The height gives room for five 13-pixel rows; the scroll tests rely on a page of five
        // items.
        list->SetBounds(10, 10, 150, 13 * 5 + 4);
        for (int i = 0; i < count; ++i)
            list->Items()->AddObject("item " + std::to_string(i), reinterpret_cast<TObject*>(100 + i));
        list->OnClick = TNotifyEvent::FromFunction([this](TObject*) { ++clicks; });
        form->Show();
        Pump();
        return list;
    }
    // Clicks the item's middle (at x within it).
    void ClickItem(TCustomListBox* list, int index, int x = 40)
    {
        // The item rectangle is in client coordinates, and its vertical middle is turned into a
        // screen point for the synthetic click. The default x of 40 lands on the caption, while
        // the check-list tests pass 5 to hit the check box.
        const RECT r = list->ItemRect(index);
        const POINT p = ScreenPoint(list, x, (r.top + r.bottom) / 2);
        Click(p.x, p.y);
        Pump();
    }

    // Incremented by the OnClick handler set in MakeList; tests check it to tell user selection
    // apart from changes made in code.
    int clicks = 0;
};

}  // namespace

TEST_F(ListBoxTest, ItemsGoThroughTheListMessagesWithTheirObjects)
{
    TListBox* list = MakeList<TListBox>(3);
    HWND h = list->Handle();
    EXPECT_EQ(SendMessageA(h, LB_GETCOUNT, 0, 0), 3);
    // The item data is the object pointer stored by AddObject, here 100 + 1.
    EXPECT_EQ(SendMessageA(h, LB_GETITEMDATA, 1, 0), 101);
    EXPECT_EQ(list->Items()->Objects(2), reinterpret_cast<TObject*>(102));
    char buffer[32] = {};
    // The return is the text length without the terminating zero.
    EXPECT_EQ(SendMessageA(h, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 6);
    EXPECT_STREQ(buffer, "item 1");
    EXPECT_EQ(SendMessageA(h, LB_GETTEXTLEN, 7, 0), LB_ERR);
    // Start index -1 searches the whole list, and the match ignores case.
    EXPECT_EQ(SendMessageA(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ITEM 2")), 2);
    // The search starts after index 0 and matches by prefix, so item 1 is the first hit.
    EXPECT_EQ(SendMessageA(h, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("item")), 1);
    list->Items()->Insert(0, "first");
    EXPECT_EQ(list->Items()->Strings(0), "first");
    // Inserting shifts the objects along with their strings.
    EXPECT_EQ(list->Items()->Objects(1), reinterpret_cast<TObject*>(100));
    list->Items()->Delete(0);
    // Put replaces the text of item 0 but keeps its object, 100.
    list->Items()->Put(0, "renamed");
    EXPECT_EQ(list->Items()->Objects(0), reinterpret_cast<TObject*>(100));
    EXPECT_EQ(list->Items()->IndexOf("RENAMED"), 0);
    // Out-of-range reads throw, with the bad index in the message.
    EXPECT_EQ(ExpectMessage([&] { (void)list->Items()->Strings(9); }), "List index out of bounds (9)");
    // A hook on the window procedure sees every change.
    std::vector<UINT> seen;
    auto saved = list->WindowProc();
    // Records every message in the LB_ADDSTRING to LB_ITEMFROMPOINT range and still passes each
    // one to the saved procedure, so the list keeps working.
    list->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg >= LB_ADDSTRING && m.Msg <= LB_ITEMFROMPOINT)
            seen.push_back(m.Msg);
        saved(m);
    }));
    list->Items()->Add("x");
    list->Items()->Delete(3);
    list->Clear();
    // Restored before the comparison, so the lambda, which captures seen by reference, is no
    // longer called.
    list->SetWindowProc(saved);
    // Each of Add, Delete and Clear reaches the window as exactly one list message.
    EXPECT_EQ(seen, (std::vector<UINT>{LB_ADDSTRING, LB_DELETESTRING, LB_RESETCONTENT}));
}

TEST_F(ListBoxTest, SortedListsKeepTheirOrder)
{
    TListBox* list = MakeList<TListBox>(0);
    list->Items()->Add("pear");
    list->Items()->Add("Apple");
    // Turning sorting on reorders the items already present.
    list->SetSorted(true);
    EXPECT_EQ(list->Items()->Strings(0), "Apple");
    // Add on a sorted list returns the position where the item went, not the end.
    EXPECT_EQ(list->Items()->Add("banana"), 1);
    EXPECT_EQ(list->Items()->CommaText(), "Apple,banana,pear");
}

TEST_F(ListBoxTest, TheUserSelectsWithMouseAndKeysAndCodeFiresNothing)
{
    TListBox* list = MakeList<TListBox>(10);
    // Setting the index from code does not fire OnClick.
    list->SetItemIndex(2);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(clicks, 0);
    ClickItem(list, 1);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(list->Focused());
    EXPECT_EQ(clicks, 1);
    Press(VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);
    Press(VK_END);
    EXPECT_EQ(list->ItemIndex(), 9);
    // The list scrolled to show the last item.
    EXPECT_EQ(list->TopIndex(), 5);
    // With clicks at 2 before the first End, the two End presses add one click between them; the
    // second leaves the index at 9.
    Press(VK_END);
    EXPECT_EQ(clicks, 3);
    // Every item starts with "i", so the search from item 9 wraps round to item 0, and this
    // keyboard change fires OnClick.
    TypeText("i");
    EXPECT_EQ(list->ItemIndex(), 0);
    list->SetItemIndex(-1);
    EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCURSEL, 0, 0), LB_ERR);
    // An index past the ten items is refused with LB_ERR.
    EXPECT_EQ(SendMessageA(list->Handle(), LB_SETCURSEL, 42, 0), LB_ERR);
    // The count is unchanged by both code changes above.
    EXPECT_EQ(clicks, 4);
}

// A focused list shows where the keyboard is: a focus rectangle on the
// caret item, on the first before any is chosen, and where the first item
// would be in an empty list. Without the focus there is none.
TEST_F(ListBoxTest, AFocusedListAlwaysShowsItsFocusItem)
{
    TListBox* list = MakeList<TListBox>(3);
    // The pixels of the top edge of item `index`'s rectangle.
    auto edge = [&](int index) {
        // Perform paints synchronously, so the pixels read next reflect the current focus and
        // selection.
        list->Perform(WM_PAINT, 0, 0);
        const RECT r = list->ItemRect(index);
        HDC dc = GetDC(list->Handle());
        std::vector<COLORREF> pixels;
        for (int x = r.left; x < r.right; ++x)
            pixels.push_back(GetPixel(dc, x, r.top));
        ReleaseDC(list->Handle(), dc);
        return pixels;
    };
    form->SetFocus();
    Pump();
    // Baselines taken with the focus elsewhere and neither item selected.
    const std::vector<COLORREF> plain = edge(0);
    const std::vector<COLORREF> second = edge(1);
    list->SetFocus();
    Pump();
    EXPECT_NE(edge(0), plain) << "the first item before any is chosen";
    EXPECT_EQ(edge(1), second);
    // With no item chosen, the first Down picks item 0 and the second moves to item 1.
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 1);
    // The focus rectangle has left item 0.
    EXPECT_EQ(edge(0), plain);
    form->SetFocus();
    Pump();
    // Item 1 is selected but unfocused here, so only the focus rectangle makes the difference
    // checked at 381.
    const std::vector<COLORREF> chosen = edge(1);
    list->SetFocus();
    Pump();
    EXPECT_NE(edge(1), chosen);

    list->Items()->Clear();
    list->Perform(WM_PAINT, 0, 0);
    HDC dc = GetDC(list->Handle());
    int marked = 0;
    // Compares row 0 with row 5 in each column; where they differ, a mark is drawn along the top
    // edge.
    for (int x = 0; x < list->ClientWidth(); ++x)
        marked += GetPixel(dc, x, 0) != GetPixel(dc, x, 5) ? 1 : 0;
    ReleaseDC(list->Handle(), dc);
    EXPECT_GT(marked, 10) << "an empty list marks where its first item would be";
}

TEST_F(ListBoxTest, MultiSelectTakesCtrlAndShiftClicks)
{
    TListBox* list = MakeList<TListBox>(5);
    list->SetMultiSelect(true);
    ClickItem(list, 0);
    Key(VK_SHIFT, false);
    Pump();
    // With Shift held, this click extends the selection from item 0 to item 2: three items.
    ClickItem(list, 2);
    Key(VK_SHIFT, true);
    Pump();
    EXPECT_EQ(list->SelCount(), 3);
    Key(VK_CONTROL, false);
    Pump();
    // Ctrl-clicks toggle single items: 1 drops out and 4 joins, leaving 0, 2 and 4.
    ClickItem(list, 1);
    ClickItem(list, 4);
    Key(VK_CONTROL, true);
    Pump();
    EXPECT_TRUE(list->Selected(0));
    EXPECT_FALSE(list->Selected(1));
    EXPECT_TRUE(list->Selected(4));
    EXPECT_EQ(SendMessageA(list->Handle(), LB_GETSELCOUNT, 0, 0), 3);
    // A multi-select list refuses the single-selection message.
    EXPECT_EQ(SendMessageA(list->Handle(), LB_SETCURSEL, 0, 0), LB_ERR);
    list->ClearSelection();
    EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(ListBoxTest, TheVerticalBarCarriesTheScrollStateAndObeysScrollMessages)
{
    TListBox* list = MakeList<TListBox>(3);
    HWND h = list->Handle();
    SCROLLBARINFO sbi{};
    sbi.cbSize = 60;
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    // Three items fit in the five visible rows, so the vertical bar is hidden.
    EXPECT_NE(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    for (int i = 3; i < 20; ++i)
        list->Items()->Add("more " + std::to_string(i));
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    EXPECT_EQ(sbi.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0u);
    SCROLLINFO si{};
    si.cbSize = 28;
    si.fMask = 0x17;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    // Twenty items give a range of 0 to 19 and a page of five visible rows.
    EXPECT_EQ(si.nMax, 19);
    EXPECT_EQ(si.nPage, 5u);
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    EXPECT_EQ(list->TopIndex(), 7);
    EXPECT_EQ(SendMessageA(h, LB_GETTOPINDEX, 0, 0), 7);
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(si.nPos, 7);
    SendMessageA(h, WM_VSCROLL, SB_BOTTOM, 0);
    // The bottom top index is 20 items minus 5 visible = 15, and a further line down stays there.
    // The point at y 14 then lies in the second visible row (13 to 25), which is item 16, returned
    // in the reply's low word.
    EXPECT_EQ(list->TopIndex(), 15);
    SendMessageA(h, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(list->TopIndex(), 15);
    // The item under a point follows the scroll position.
    EXPECT_EQ(LOWORD(SendMessageA(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 14))), 16);
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreAskedForThroughTheParent)
{
    TListBox* list = MakeList<TListBox>(3);
    // Owner-drawn items are painted through OnDrawItem.
    list->SetStyle(lbOwnerDrawFixed);
    std::vector<std::string> drawn;
    list->OnDrawItem =
        TDrawItemEvent::FromFunction([&](TWinControl* control, int index, const RECT& rect, TOwnerDrawState state) {
            auto* lb = static_cast<TListBox*>(control);
            lb->Canvas()->Brush()->SetColor(clRed);
            lb->Canvas()->FillRect(rect);
            drawn.push_back(std::to_string(index) + (state.Contains(odSelected) ? "s" : "") + "@" +
                            std::to_string(rect.top));
        });
    list->SetItemIndex(1);
    list->Repaint();
    // Row tops 0, 13 and 26 show the fixed 13-pixel height. Only item 1, chosen at 463, has
    // odSelected.
    EXPECT_EQ(drawn, (std::vector<std::string>{"0@0", "1s@13", "2@26"}));
    // The point (20, 20) lies in item 1's row, which the handler filled red.
    EXPECT_EQ(ClientPixel(list->Handle(), 20, 20), kRed);
}

TEST_F(ListBoxTest, CheckListBoxStatesFollowClicksAndSpaceAndTravelWithTheirItems)
{
    TCheckListBox* list = MakeList<TCheckListBox>(4);
    int checks = 0;
    list->OnClickCheck = TNotifyEvent::FromFunction([&](TObject*) { ++checks; });
    // Item 3 is disabled before any click.
    list->SetItemEnabled(3, false);
    // x = 5 lands on the check box: item 1 toggles, OnClickCheck fires, and the item is also
    // selected.
    ClickItem(list, 1, 5);
    EXPECT_TRUE(list->Checked(1));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(list->ItemIndex(), 1);
    // A click on the caption selects without toggling.
    ClickItem(list, 2, 60);
    EXPECT_FALSE(list->Checked(2));
    // Space toggles the selected item and fires OnClickCheck, bringing checks to 2.
    Press(VK_SPACE);
    EXPECT_TRUE(list->Checked(2));
    list->SetAllowGrayed(true);
    // With grey allowed, a checked item still goes to unchecked on Space; checks reaches 3.
    Press(VK_SPACE);
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(list->State(2), cbUnchecked);
    // Setting the state from code is not counted in checks.
    list->SetState(2, cbGrayed);
    // A disabled item does not toggle.
    ClickItem(list, 3, 5);
    EXPECT_FALSE(list->Checked(3));
    // Only the three user toggles are counted; the code change and the click on the disabled item
    // added nothing.
    EXPECT_EQ(checks, 3);
    // The states travel with the items; ClearSelection keeps the ticks.
    list->Items()->Insert(0, "new");
    // Inserting at 0 moves each state down one place: checked from 1 to 2, grey from 2 to 3,
    // disabled from 3 to 4.
    EXPECT_TRUE(list->Checked(2));
    EXPECT_EQ(list->State(3), cbGrayed);
    EXPECT_FALSE(list->ItemEnabled(4));
    list->ClearSelection();
    EXPECT_TRUE(list->Checked(2));
    EXPECT_EQ(ExpectMessage([&] { (void)list->Checked(7); }), "List index out of bounds (7)");
}

TEST_F(ListBoxTest, CheckListBoxItemsAreDrawnWithTheRectangleNarrowedByTheCheck)
{
    // Records the rectangle each DrawItem call receives, after the base drawing.
    class TProbeCheckList : public TCheckListBox {
    public:
        explicit TProbeCheckList(TComponent* owner) : TCheckListBox(owner) {}
        std::vector<RECT> rects;

    protected:
        void DrawItem(int index, const RECT& rect, TOwnerDrawState state) override
        {
            TCheckListBox::DrawItem(index, rect, state);
            rects.push_back(rect);
        }
    };
    auto* list = MakeList<TProbeCheckList>(2);
    list->SetChecked(0, true);
    // Clears the rectangles from the painting done by MakeList and SetChecked, so only this
    // Repaint's two items are counted.
    list->rects.clear();
    list->Repaint();
    ASSERT_EQ(list->rects.size(), 2u);
    // The item rectangle starts right of the check box column.
    EXPECT_EQ(list->rects[0].left, kCheckListCheckWidth);
    // The check box of the checked item is drawn left of the rectangle: its
    // mark is black inside a white box.
    bool sawMark = false;
    // Searches the check box column of the first 13-pixel row for black.
    for (int x = 0; x < kCheckListCheckWidth; ++x)
        for (int y = 0; y < 13; ++y)
            sawMark = sawMark || ClientPixel(list->Handle(), x, y) == kBlack;
    EXPECT_TRUE(sawMark);
}

TEST_F(ListBoxTest, AThumbPositionPastSixteenBitsReachesTheListWhole)
{
    TListBox* list = MakeList<TListBox>(0);
    // BeginUpdate and EndUpdate batch the 70000 adds.
    list->Items()->BeginUpdate();
    for (int i = 0; i < 70000; ++i)
        list->Items()->Add("item " + std::to_string(i));
    list->Items()->EndUpdate();
    HWND h = list->Handle();
    for (const int code : {SB_THUMBPOSITION, SB_THUMBTRACK}) {
        SCOPED_TRACE(code);
        const int target = code == SB_THUMBPOSITION ? 66000 : 69000;
        SetScrollPos(h, SB_VERT, target, FALSE);
        // The message's 16-bit word carries only the low part, so 66000 becomes 464 and 69000
        // becomes 3464. The expected TopIndex is the full value the scroll bar was set to.
        SendMessageA(h, WM_VSCROLL, MAKEWPARAM(code, target & 0xFFFF), 0);
        EXPECT_EQ(list->TopIndex(), target);
    }
    // The scroll bar still holds 69000, yet the list follows the 9 in the message.
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 9), 0);
    EXPECT_EQ(list->TopIndex(), 9);
}
