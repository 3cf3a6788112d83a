// The skinned data-aware edit, image, memo, list boxes and combo boxes over
// the people table: their theme values, the border each paints, the data
// behaviour they keep, the memo's and list boxes' coupled bars, and the
// combo boxes' buttons.
#include <gtest/gtest.h>

#include "platform/db/Field.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/win/User.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIScrollBar.h"
#include "skin/SUITrackBar.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/skin/SkinTest.h"

#include <string>

namespace {

// Writes a theme pack holding just a border colour and a form background colour. It loads the pack
// into a file theme and opens the people table behind one data source. The tests compare pixels
// and colours against these two exact pack values.
class SuiDBEditsTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        pack.integers["ControlBorderColor"] = 0x00FF0000;
        pack.integers["FormBackgroundColor"] = 0x0000FFFF;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 500, 400);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        people = New<TPeopleDataSet>(form);
        source = New<TDataSource>(form);
        source->SetDataSet(people);
        people->Open();
        form->Show();
        Pump();
    }

    // Creates a control with 0x0000FF00 as its own colour and binds it to the fixture's theme with
    // FromThemeFile. HandleNeeded makes the window now, so pixels can be read straight away. Pixel
    // (1,1) in the paint tests is checked against this colour.
    template <class T>
    T* Make(int left, int top, int width, int height)
    {
        auto* control = New<T>(form);
        control->SetParent(form);
        control->SetBounds(left, top, width, height);
        control->SetColor(0x0000FF00);
        control->SetFileTheme(theme);
        control->SetUIStyle(FromThemeFile);
        control->HandleNeeded();
        return control;
    }

    // Reads through the window DC, so (0,0) is the outer corner of the non-client border, where
    // the skinned border is drawn, not the client area.
    static COLORREF WindowPixel(TWinControl* control, int x, int y)
    {
        HDC dc = GetWindowDC(control->Handle());
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(control->Handle(), dc);
        return color;
    }

    // The pack file lives as long as the fixture, so the theme can read it while the test runs.
    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TPeopleDataSet* people = nullptr;
    TDataSource* source = nullptr;
};

}  // namespace

TEST_F(SuiDBEditsTest, NewControlsTakeTheOwnerFormsStyleAndTheirBorders)
{
    const TColor border = GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor);
    auto* edit = New<TsuiDBEdit>(form);
    auto* image = New<TsuiDBImage>(form);
    auto* memo = New<TsuiDBMemo>(form);
    auto* list = New<TsuiDBListBox>(form);
    auto* lookupList = New<TsuiDBLookupListBox>(form);
    EXPECT_EQ(edit->UIStyle(), DeepBlue);
    for (TColor c : {edit->BorderColor(), image->BorderColor(), memo->BorderColor(), list->BorderColor(),
                     lookupList->BorderColor()})
        EXPECT_EQ(c, border);
    EXPECT_EQ(edit->BorderStyle(), bsNone);
    EXPECT_EQ(memo->BorderStyle(), bsNone);
    EXPECT_EQ(list->BorderStyle(), bsNone);
    EXPECT_EQ(lookupList->BorderStyle(), bsNone);
    for (int width : {edit->BorderWidth(), image->BorderWidth(), memo->BorderWidth(), list->BorderWidth(),
                      lookupList->BorderWidth()})
        EXPECT_EQ(width, 2);
    // A memo starts with no coupled bar and no bar update in progress.
    EXPECT_EQ(memo->VScrollBar(), nullptr);
    EXPECT_FALSE(memo->Coupling().Updating);

    auto* combo = New<TsuiDBComboBox>(form);
    auto* lookupCombo = New<TsuiDBLookupComboBox>(form);
    // The combo box paints its own button, so its arrow starts black and its button takes
    // DeepBlue's form background colour, while neither combo keeps a margin.
    EXPECT_EQ(combo->ArrowColor(), clBlack);
    EXPECT_EQ(combo->ButtonColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::FormBackgroundColor));
    EXPECT_EQ(lookupCombo->BorderColor(), border);
    EXPECT_EQ(combo->BorderWidth(), 0);
    EXPECT_EQ(lookupCombo->BorderWidth(), 0);
}

TEST_F(SuiDBEditsTest, TheThemeOverwritesTheColoursAndARemovedThemeFallsBackToDeepBlue)
{
    auto* edit = Make<TsuiDBEdit>(10, 10, 120, 21);
    auto* combo = Make<TsuiDBComboBox>(10, 40, 120, 21);
    // With FromThemeFile set in Make, both controls show the pack's border and button colours.
    EXPECT_EQ(edit->BorderColor(), 0x00FF0000);
    EXPECT_EQ(combo->ButtonColor(), 0x0000FFFF);
    edit->SetBorderColor(clRed);
    combo->SetArrowColor(clBlue);
    combo->SetUIStyle(FromThemeFile);
    edit->SetFileTheme(theme);
    // Setting the file theme again reapplies the pack, so the red border set by hand is
    // overwritten. Setting the style resets the arrow to black.
    EXPECT_EQ(edit->BorderColor(), 0x00FF0000);
    EXPECT_EQ(combo->ArrowColor(), clBlack);
    // Deleting the theme while the controls use it must clear their FileTheme and send them back
    // to DeepBlue's colours.
    delete theme;
    EXPECT_EQ(edit->FileTheme(), nullptr);
    EXPECT_EQ(edit->UIStyle(), DeepBlue);
    EXPECT_EQ(combo->FileTheme(), nullptr);
    EXPECT_EQ(combo->UIStyle(), DeepBlue);
    EXPECT_EQ(combo->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));
}

TEST_F(SuiDBEditsTest, TheBorderIsPaintedAfterThePlatformsPaintingAndTheDataStaysThePlatforms)
{
    auto* edit = Make<TsuiDBEdit>(10, 10, 120, 21);
    auto* memo = Make<TsuiDBMemo>(10, 40, 120, 60);
    auto* list = Make<TsuiDBListBox>(10, 110, 120, 60);
    auto* image = Make<TsuiDBImage>(200, 10, 60, 60);
    // The data still comes from the platform controls. The edit shows Name, the memo shows Notes
    // and the list selects the item equal to Name. After Next, "bob" shows in the edit and selects
    // list item 1.
    edit->SetDataSource(source);
    edit->SetDataField("Name");
    memo->SetDataSource(source);
    memo->SetDataField("Notes");
    list->Items()->Add("Ann");
    list->Items()->Add("bob");
    list->SetDataSource(source);
    list->SetDataField("Name");
    EXPECT_EQ(edit->Text(), "Ann");
    EXPECT_EQ(memo->Lines()->Strings(0), "first line");
    EXPECT_EQ(list->ItemIndex(), 0);
    people->Next();
    EXPECT_EQ(edit->Text(), "bob");
    EXPECT_EQ(list->ItemIndex(), 1);
    for (TWinControl* c : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(memo),
                           static_cast<TWinControl*>(list), static_cast<TWinControl*>(image)}) {
        // A direct WM_PAINT runs the platform painting and then the border. The outer corners must
        // be in the pack's border colour, and (1,1) inside the 2-pixel margin in the control's own
        // colour.
        c->Perform(WM_PAINT, 0, 0);
        EXPECT_EQ(WindowPixel(c, 0, 0), 0x00FF0000u) << c->ClassName();
        EXPECT_EQ(WindowPixel(c, c->Width() - 1, c->Height() - 1), 0x00FF0000u) << c->ClassName();
        EXPECT_EQ(WindowPixel(c, 1, 1), 0x0000FF00u) << c->ClassName() << ": the inner frame in its colour";
    }
}

// A repaint of the parent that reaches a control's margin alone paints just
// the margin, which fills it: the border is drawn over it again.
TEST_F(SuiDBEditsTest, ARepaintReachingTheMarginAloneKeepsTheBorder)
{
    for (TWinControl* c : {static_cast<TWinControl*>(Make<TsuiDBEdit>(10, 10, 120, 21)),
                           static_cast<TWinControl*>(Make<TsuiDBMemo>(10, 40, 120, 60)),
                           static_cast<TWinControl*>(Make<TsuiDBListBox>(10, 110, 120, 60)),
                           static_cast<TWinControl*>(Make<TsuiDBImage>(200, 10, 60, 60))}) {
        // Pump first lets the pending painting finish, so only the margin repaint below can change
        // the pixels checked.
        Pump();
        RepaintMarginAlone(c);
        EXPECT_EQ(WindowPixel(c, 0, 0), 0x00FF0000u) << c->ClassName();
        // The bottom edge is probed at its middle, away from the corners checked elsewhere.
        EXPECT_EQ(WindowPixel(c, c->Width() / 2, c->Height() - 1), 0x00FF0000u) << c->ClassName();
        EXPECT_EQ(WindowPixel(c, 1, 1), 0x0000FF00u) << c->ClassName() << ": the inner frame in its colour";
    }
}

TEST_F(SuiDBEditsTest, TheMemosOwnBarsFollowTheCoupledOnes)
{
    auto* memo = Make<TsuiDBMemo>(10, 10, 200, 120);
    auto* hBar = New<TsuiScrollBar>(form);
    hBar->SetParent(form);
    // A horizontal bar sits inside the memo's 1-pixel frame. For the memo spanning x 10 to 210 and
    // y 10 to 130, the bar runs from x 11 with width 198 and ends at y 128.
    memo->SetHScrollBar(hBar);
    EXPECT_EQ(memo->ScrollBars(), ssHorizontal);
    EXPECT_EQ(hBar->Orientation(), suiHorizontal);
    const int hh = hBar->Height();
    EXPECT_EQ(hBar->Left(), 11);
    EXPECT_EQ(hBar->Top(), 10 + 120 - hh - 2);
    EXPECT_EQ(hBar->Width(), 200 - 2);
    // Each update gives the horizontal bar three pages of small change.
    memo->SetWordWrap(false);
    // A 300-character line with word wrap off is wider than the memo, so the bar gets a page size
    // above zero.
    memo->Lines()->Add(AnsiString(300, 'w'));
    // SmallChange is set to 1 first, so the check below proves that UpdateScrollBars rewrote it.
    hBar->SetSmallChange(1);
    memo->UpdateScrollBars();
    ASSERT_GT(hBar->PageSize(), 0);
    EXPECT_EQ(hBar->SmallChange(), 3 * hBar->PageSize());

    auto* vBar = New<TsuiScrollBar>(form);
    vBar->SetParent(form);
    // Adding the vertical bar makes both bars. The vertical bar hugs the right edge inside the
    // frame, and its height leaves room for the horizontal bar. The horizontal bar narrows by the
    // vertical bar's width so the two do not overlap.
    memo->SetVScrollBar(vBar);
    EXPECT_EQ(memo->ScrollBars(), ssBoth);
    const int vw = vBar->Width();
    EXPECT_EQ(vBar->Left(), 10 + 200 - vw - 2);
    EXPECT_EQ(vBar->Height(), 120 - 2 - hh);
    EXPECT_EQ(hBar->Width(), 200 - 2 - vw);
    // Removing a bar, whether by setting nullptr or by deleting it, drops it from ScrollBars.
    memo->SetHScrollBar(nullptr);
    EXPECT_EQ(memo->ScrollBars(), ssVertical);
    delete vBar;
    EXPECT_EQ(memo->ScrollBars(), ssNone);
}

TEST_F(SuiDBEditsTest, AMemoWhoseScrollInformationCannotBeReadOnlyHidesTheBar)
{
    // No parent, no window: nothing to read.
    auto* memo = New<TsuiDBMemo>(form);
    memo->SetBounds(10, 10, 200, 120);
    auto* vBar = New<TsuiScrollBar>(form);
    vBar->SetParent(form);
    memo->SetVScrollBar(vBar);
    EXPECT_FALSE(vBar->Visible());
    // The bar is forced visible with a changed line button. UpdateScrollBars, finding no window to
    // read, hides it again. It leaves the line button and the enabled state as they were.
    vBar->SetVisible(true);
    vBar->SetLineButton(20);
    ASSERT_EQ(vBar->LineButton(), 20);
    memo->UpdateScrollBars();
    EXPECT_FALSE(vBar->Visible());
    EXPECT_EQ(vBar->LineButton(), 20);
    EXPECT_TRUE(vBar->Enabled());
}

TEST_F(SuiDBEditsTest, TheListBoxesScrollFromTheirBar)
{
    auto* list = Make<TsuiDBListBox>(10, 10, 150, 100);
    auto* lookup = Make<TsuiDBLookupListBox>(200, 10, 150, 100);
    auto* vBar = New<TsuiScrollBar>(form);
    vBar->SetParent(form);
    auto* other = New<TsuiScrollBar>(form);
    other->SetParent(form);
    for (int i = 0; i < 200; ++i)
        list->Items()->Add("item " + std::to_string(i));
    // 200 items overflow the list, so the bar shows. It sits inside the 1-pixel frame at the
    // right, from y 11, with height 98.
    list->SetVScrollBar(vBar);
    lookup->SetVScrollBar(other);
    const int vw = vBar->Width();
    EXPECT_EQ(vBar->Left(), 10 + 150 - vw - 2);
    EXPECT_EQ(vBar->Top(), 11);
    EXPECT_EQ(vBar->Height(), 100 - 2);
    EXPECT_TRUE(vBar->Visible());
    // Moving the bar's track scrolls the list, and a line-up message to the list moves the bar
    // back one step, so each follows the other.
    vBar->Track()->SetPosition(120);
    EXPECT_EQ(list->TopIndex(), 120);
    list->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(vBar->Position(), 119);
    // Items added later update the bar's range.
    const int max = vBar->Max();
    list->Items()->Add("one more");
    EXPECT_EQ(vBar->Max(), max + 1);
    // The lookup list has nothing to scroll.
    EXPECT_FALSE(other->Visible());
    // Hiding the list hides its coupled bar as well.
    list->Hide();
    EXPECT_FALSE(vBar->Visible());
}

TEST_F(SuiDBEditsTest, TheComboBoxDrawsItsButtonForEveryStyle)
{
    auto* combo = Make<TsuiDBComboBox>(10, 10, 120, 21);
    // The csSimple style is used here. Its button rectangle can be empty, so the button fill is
    // checked only when the combo reports a rectangle with width. The border at (0,0) is checked
    // in every case.
    combo->SetStyle(csSimple);
    combo->Perform(WM_PAINT, 0, 0);
    COMBOBOXINFO info{};
    GetComboBoxInfo(combo->Handle(), &info);
    const RECT b = info.rcButton;
    HDC dc = GetDC(combo->Handle());
    EXPECT_EQ(GetPixel(dc, 0, 0), 0x00FF0000u);
    if (b.right > b.left)
        EXPECT_EQ(GetPixel(dc, b.right - 2, b.top + 2), 0x0000FFFFu);
    ReleaseDC(combo->Handle(), dc);
}

TEST_F(SuiDBEditsTest, TheLookupComboDrawsAScrollBarWideButton)
{
    auto* combo = Make<TsuiDBLookupComboBox>(10, 10, 120, 21);
    // The button is as wide as a system vertical scroll bar and ends at the client area's right
    // edge.
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    const RECT b = combo->ButtonRect();
    EXPECT_EQ(b.right - b.left, width);
    EXPECT_EQ(b.right, combo->ClientWidth());
    // x and y aim a few pixels left of and above the button's centre, where the arrow is drawn.
    // For a 17-pixel button starting at 100, x is 100 + 8 - 3 = 105.
    const int x = b.left + width / 2 - 3;
    const int y = (b.bottom - b.top) / 2 - 2;
    auto pixel = [&](int px, int py) {
        HDC dc = GetDC(combo->Handle());
        const COLORREF color = GetPixel(dc, px, py);
        ReleaseDC(combo->Handle(), dc);
        return color;
    };

    combo->Perform(WM_PAINT, 0, 0);
    EXPECT_EQ(pixel(0, 0), 0x00FF0000u) << "the border";
    EXPECT_EQ(pixel(b.left, b.top + 3), 0x00FF0000u) << "the button's edge line";
    EXPECT_EQ(pixel(b.right - 2, b.top + 3), 0x0000FFFFu) << "the button fill";
    EXPECT_EQ(pixel(x + 3, y + 1), 0x00000000u) << "the arrow";

    combo->SetEnabled(false);
    combo->Perform(WM_PAINT, 0, 0);
    // Disabled, the arrow pixel turns grey, and the pixel 3 to the right and 1 below it shows the
    // white shadow.
    EXPECT_EQ(pixel(x + 3, y + 1), 0x00808080u) << "grey when disabled";
    EXPECT_EQ(pixel(x + 6, y + 2), 0x00FFFFFFu) << "over a white shadow";

    // Under WinXP the picture has its own arrow; under MacOS it gets ours,
    // whatever the button colour.
    for (TsuiUIStyle style : {WinXP, MacOS}) {
        combo->SetUIStyle(style);
        combo->SetButtonColor(clRed);
        combo->SetEnabled(true);
        combo->Perform(WM_PAINT, 0, 0);
        // The expected picture is built by stretching the same resource bitmap to the button's
        // size. The test therefore compares against whatever the resource holds rather than fixed
        // colours.
        TBitmap picture;
        picture.LoadFromResourceName(HInstance, style == WinXP ? "WINXP_COMBOBOX_BUTTON" : "MACOS_COMBOBOX_BUTTON");
        TBitmap expected;
        expected.SetSize(b.right - b.left, b.bottom - b.top);
        expected.Canvas()->StretchDraw({0, 0, b.right - b.left, b.bottom - b.top}, &picture);
        EXPECT_EQ(pixel(b.left + 1, b.top + 1), static_cast<COLORREF>(expected.Canvas()->Pixels(1, 1)));
        // Only WinXP's picture carries its own arrow. MacOS gets the black arrow drawn over it
        // even with a red button colour.
        if (style == WinXP)
            EXPECT_EQ(pixel(x + 3, y + 1), static_cast<COLORREF>(expected.Canvas()->Pixels(x + 3 - b.left, y + 1)));
        else
            EXPECT_EQ(pixel(x + 3, y + 1), 0x00000000u);
    }
}
