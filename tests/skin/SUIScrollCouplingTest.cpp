// The coupling of skinned scroll bars to the memo, check list box, data grid
// and list view: where the bars are laid (right to left too), range and
// position copied from the controls' own scroll state, a bar's move that
// scrolls the control without feeding back (also past 16 bits), the grid's
// record moves, the list view's line messages, hiding, showing and removing.
#include <gtest/gtest.h>

#include "platform/db/DataSource.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/User.h"
#include "skin/SUICheckListBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIListView.h"
#include "skin/SUIMemo.h"
#include "skin/SUIScrollBar.h"
#include "skin/SUITrackBar.h"
#include "tests/platform/db/VectorDataSet.h"
#include "tests/skin/SkinTest.h"

#include <string>
#include <vector>

namespace {

struct TBounds {
    int left, top, width, height;
    bool operator==(const TBounds&) const = default;
};

void PrintTo(const TBounds& b, std::ostream* os)
{
    *os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

TBounds BoundsOf(const TControl* control)
{
    return {control->Left(), control->Top(), control->Width(), control->Height()};
}

SCROLLINFO NativeInfo(TWinControl* control, int bar)
{
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(control->Handle(), bar, &si);
    return si;
}

// The bar shows what the control's own bar holds.
void ExpectCopied(TsuiScrollBar* bar, TWinControl* control, int kind)
{
    const SCROLLINFO si = NativeInfo(control, kind);
    EXPECT_EQ(bar->Max(), si.nMax - static_cast<int>(si.nPage) + 1);
    EXPECT_EQ(bar->Min(), si.nMin);
    EXPECT_EQ(bar->Position(), si.nPos);
}

// A user's move of the bar: the track's position changes as a drag would.
void MoveBar(TsuiScrollBar* bar, int position)
{
    bar->Track()->SetPosition(position);
}

// A memo at (20, 30), 200 x 150, laid right to left: the vertical bar
// inside its left edge, the horizontal one beside it.
template <class T>
void ExpectMemoRightToLeft(T* memo, TsuiScrollBar* vBar, TsuiScrollBar* hBar)
{
    memo->SetBiDiMode(bdRightToLeft);
    memo->SetVScrollBar(vBar);
    memo->SetHScrollBar(hBar);
    const int vw = vBar->Width();
    const int hh = hBar->Height();
    EXPECT_EQ(BoundsOf(vBar), (TBounds{22, 31, vw, 150 - 2 - hh}));
    EXPECT_EQ(BoundsOf(hBar), (TBounds{21 + vw, 30 + 150 - hh - 2, 200 - 2 - vw, hh}));
}

// Hiding a coupled control hides its bars (unless it leaves them alone;
// `hBar` serves a control with two bars only);
// showing it again lays the bars over its edges where it is now; a bar
// destroyed is forgotten.
template <class T>
void ExpectHideShowAndRemove(T* control, TsuiScrollBar* vBar, TsuiScrollBar* hBar, bool hidesBars)
{
    constexpr bool twoBars = requires(T * c)
    {
        c->SetHScrollBar(nullptr);
    };
    control->SetVScrollBar(vBar);
    if constexpr (twoBars)
        control->SetHScrollBar(hBar);
    const int offset = vBar->Left() - control->Left();
    vBar->Show();
    control->Hide();
    EXPECT_EQ(vBar->Visible(), !hidesBars);
    if constexpr (twoBars)
        EXPECT_FALSE(hBar->Visible());
    control->SetLeft(control->Left() + 30);
    control->Show();
    EXPECT_EQ(vBar->Left() - control->Left(), offset) << "placed where the control is now";
    // A shown control that moves or grows takes its bars along.
    control->SetBounds(control->Left() + 10, control->Top() + 5, control->Width() + 20, control->Height());
    EXPECT_EQ(vBar->Left() - control->Left(), offset + 20);
    delete vBar;
    EXPECT_EQ(control->VScrollBar(), nullptr);
    if constexpr (twoBars) {
        delete hBar;
        EXPECT_EQ(control->HScrollBar(), nullptr);
    }
}

class SuiScrollCouplingTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 640, 480);
        form->Show();
        vBar = NewBar();
        hBar = NewBar();
    }
    void TearDown() override
    {
        FormatSettings().MiddleEast = false;
        SkinControlTest::TearDown();
    }

    TsuiScrollBar* NewBar()
    {
        auto* bar = New<TsuiScrollBar>(form);
        bar->SetParent(form);
        bar->SetBounds(0, 0, 100, 16);
        return bar;
    }

    template <class T>
    T* Place(T* control, int left, int top, int width, int height)
    {
        control->SetParent(form);
        control->SetBounds(left, top, width, height);
        control->HandleNeeded();
        return control;
    }

    static void FillLines(TStrings* lines, int count)
    {
        lines->BeginUpdate();
        for (int i = 0; i < count; ++i)
            lines->Add("line " + std::to_string(i) + " with a tail long enough to need a horizontal scroll bar");
        lines->EndUpdate();
    }

    TForm* form = nullptr;
    TsuiScrollBar* vBar = nullptr;
    TsuiScrollBar* hBar = nullptr;
};

}  // namespace

// ----- Placement -------------------------------------------------------------------

TEST_F(SuiScrollCouplingTest, EachControlLaysTheBarsOverItsEdgesByItsOwnTable)
{
    auto* memo = Place(New<TsuiMemo>(form), 20, 30, 200, 150);
    memo->SetVScrollBar(vBar);
    memo->SetHScrollBar(hBar);
    const int vw = vBar->Width();
    const int hh = hBar->Height();
    EXPECT_EQ(BoundsOf(hBar), (TBounds{21, 30 + 150 - hh - 2, 200 - 1 - vw, hh}));
    EXPECT_EQ(BoundsOf(vBar), (TBounds{20 + 200 - vw - 2, 31, vw, 150 - 2 - hh}));

    memo->SetVScrollBar(nullptr);
    memo->SetHScrollBar(nullptr);
    auto* list = Place(New<TsuiCheckListBox>(form), 20, 30, 200, 150);
    FillLines(list->Items(), 60);
    list->SetVScrollBar(vBar);
    list->SetHScrollBar(hBar);
    ASSERT_TRUE(vBar->Visible());
    EXPECT_EQ(BoundsOf(vBar).left, 20 + 200 - vw - 1);
    EXPECT_EQ(BoundsOf(vBar).top, 31);

    list->SetVScrollBar(nullptr);
    list->SetHScrollBar(nullptr);
    auto* view = Place(New<TsuiListView>(form), 20, 30, 200, 150);
    view->SetVScrollBar(vBar);
    view->SetHScrollBar(hBar);
    // Neither bar is shown on an empty view: each takes the whole edge.
    EXPECT_FALSE(vBar->Visible());
    EXPECT_EQ(BoundsOf(hBar), (TBounds{21, 30 + 150 - hh - 2, 200 - 2, hh}));
    EXPECT_EQ(BoundsOf(vBar), (TBounds{20 + 200 - vw - 2, 31, vw, 150 - 2}));
}

TEST_F(SuiScrollCouplingTest, RightToLeftPutsTheVerticalBarOnTheLeft)
{
    FormatSettings().MiddleEast = true;
    auto* memo = Place(New<TsuiMemo>(form), 20, 30, 200, 150);
    ExpectMemoRightToLeft(memo, vBar, hBar);
    const int vw = vBar->Width();
    const int hh = hBar->Height();

    // The list view: a hidden but coupled vertical bar still moves the
    // horizontal one right, while its width counts only a shown one.
    memo->SetVScrollBar(nullptr);
    memo->SetHScrollBar(nullptr);
    auto* view = Place(New<TsuiListView>(form), 20, 30, 200, 150);
    view->SetBiDiMode(bdRightToLeft);
    view->SetVScrollBar(vBar);
    view->SetHScrollBar(hBar);
    ASSERT_FALSE(vBar->Visible());
    EXPECT_EQ(BoundsOf(hBar), (TBounds{20 + vw + 1, 30 + 150 - hh - 2, 200 - 2, hh}));
    EXPECT_EQ(BoundsOf(vBar).left, 22);

    // bdRightToLeftReadingOnly keeps the grid left to right.
    view->SetVScrollBar(nullptr);
    view->SetHScrollBar(nullptr);
    auto* grid = Place(New<TsuiDBGrid>(form), 20, 30, 200, 150);
    grid->SetBiDiMode(bdRightToLeftReadingOnly);
    grid->SetVScrollBar(vBar);
    EXPECT_EQ(BoundsOf(vBar).left, 20 + 200 - vw - 1);
    grid->SetBiDiMode(bdRightToLeft);
    grid->UpdateScrollBarsPos();
    EXPECT_EQ(BoundsOf(vBar).left, 21);
}

TEST_F(SuiScrollCouplingTest, BarsLargerThanTheControlOnlyFollowAnEdge)
{
    auto* list = Place(New<TsuiCheckListBox>(form), 20, 30, 10, 10);
    vBar->SetBounds(0, 0, 16, 100);
    list->SetVScrollBar(vBar);
    list->SetHScrollBar(hBar);
    EXPECT_EQ(vBar->Left(), 20);
    EXPECT_EQ(hBar->Top(), 30);

    auto* memo = Place(New<TsuiMemo>(form), 300, 30, 10, 10);
    list->SetVScrollBar(nullptr);
    list->SetHScrollBar(nullptr);
    memo->SetVScrollBar(vBar);
    memo->SetHScrollBar(hBar);
    // The memo hides a bar that does not fit.
    EXPECT_FALSE(vBar->Visible());
    EXPECT_FALSE(hBar->Visible());
}

// ----- State copied from the control ------------------------------------------------

TEST_F(SuiScrollCouplingTest, RangePositionAndSliderComeFromTheControlsOwnBar)
{
    auto* memo = Place(New<TsuiMemo>(form), 20, 30, 200, 150);
    memo->SetWordWrap(false);
    memo->SetVScrollBar(vBar);
    memo->SetHScrollBar(hBar);
    EXPECT_EQ(memo->ScrollBars(), ssBoth);
    // Everything fits: no slider, the bar disabled.
    EXPECT_FALSE(vBar->Enabled());
    EXPECT_FALSE(vBar->SliderVisible());
    EXPECT_EQ(vBar->LineButton(), 0);

    FillLines(memo->Lines(), 300);
    memo->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    SCROLLBARINFO sbi{};
    sbi.cbSize = sizeof(sbi);
    ASSERT_TRUE(GetScrollBarInfo(memo->Handle(), OBJID_VSCROLL, &sbi));
    EXPECT_TRUE(vBar->Enabled());
    EXPECT_TRUE(vBar->SliderVisible());
    EXPECT_EQ(vBar->LineButton(), std::abs(sbi.xyThumbBottom - sbi.xyThumbTop));
    ExpectCopied(vBar, memo, SB_VERT);
    EXPECT_GT(vBar->Position(), 0);
    ExpectCopied(hBar, memo, SB_HORZ);
    // The horizontal bar steps three pages' worth of small changes.
    EXPECT_EQ(hBar->SmallChange(), 3 * hBar->PageSize());
    EXPECT_EQ(vBar->SmallChange(), 1);

    memo->SetEnabled(false);
    EXPECT_FALSE(vBar->Enabled());
    EXPECT_FALSE(vBar->SliderVisible());
    EXPECT_EQ(vBar->LineButton(), 0);
}

TEST_F(SuiScrollCouplingTest, AGridAndAListViewHideTheBarWhileTheirOwnIsHidden)
{
    auto* view = Place(New<TsuiListView>(form), 20, 30, 200, 150);
    view->SetViewStyle(vsReport);
    view->Columns()->Add()->SetWidth(150);
    view->SetVScrollBar(vBar);
    EXPECT_FALSE(vBar->Visible());
    EXPECT_FALSE(vBar->Enabled());
    for (int i = 0; i < 100; ++i)
        view->Items()->Add()->SetCaption("item " + std::to_string(i));
    view->UpdateScrollBars();
    EXPECT_TRUE(vBar->Visible());
    EXPECT_TRUE(vBar->Enabled());
    ExpectCopied(vBar, view, SB_VERT);
    // A disabled window's own bar reads unavailable: the bar goes too.
    view->SetEnabled(false);
    EXPECT_FALSE(vBar->Enabled());
    EXPECT_FALSE(vBar->Visible());
    EXPECT_EQ(vBar->LineButton(), 0);
}

// ----- Moves from a bar ----------------------------------------------------------------

TEST_F(SuiScrollCouplingTest, ABarMoveScrollsTheMemoWholeWithoutFeedingBack)
{
    auto* memo = Place(New<TsuiMemo>(form), 20, 30, 200, 150);
    memo->SetVScrollBar(vBar);
    // More lines than a 16-bit position word can hold.
    AnsiString text;
    for (int i = 0; i < 70000; ++i)
        text += "l\r\n";
    memo->SetText(text);
    memo->UpdateScrollBars();
    ASSERT_GT(vBar->Max(), 0xFFFF);
    std::vector<int> positions;
    const TNotifyEvent handler = vBar->GetOnChange();
    vBar->SetOnChange(TNotifyEvent::FromFunction([&](TObject* sender) {
        handler(sender);
        positions.push_back(vBar->Position());
    }));
    MoveBar(vBar, 69000);
    EXPECT_EQ(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 69000);
    EXPECT_EQ(NativeInfo(memo, SB_VERT).nPos, 69000);
    EXPECT_EQ(vBar->Position(), 69000);
    EXPECT_EQ(positions, std::vector<int>{69000});
    EXPECT_FALSE(memo->Coupling().Scrolling);

    // The memo's own scrolling moves the bar, which does not move it back.
    memo->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(vBar->Position(), 68999);
    EXPECT_EQ(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 68999);
}

TEST_F(SuiScrollCouplingTest, ABarMoveScrollsTheCheckListBoxPast16Bits)
{
    auto* list = Place(New<TsuiCheckListBox>(form), 20, 30, 200, 150);
    FillLines(list->Items(), 70000);
    list->SetVScrollBar(vBar);
    MoveBar(vBar, 66000);
    EXPECT_EQ(list->TopIndex(), 66000);
    ExpectCopied(vBar, list, SB_VERT);
}

TEST_F(SuiScrollCouplingTest, TheGridsVerticalBarMovesTheRecord)
{
    auto* data = New<TVectorDataSet>(form);
    data->AddDef("Pair", ftString, 10);
    for (int i = 0; i < 40; ++i)
        data->AddRow({AnsiString("P") + std::to_string(i)});
    auto* source = New<TDataSource>(form);
    source->SetDataSet(data);
    data->Open();
    auto* grid = Place(New<TsuiDBGrid>(form), 20, 30, 200, 150);
    grid->SetDataSource(source);
    grid->SetVScrollBar(vBar);
    vBar->SetMax(100);

    struct Case {
        int position;
        int recNo;
    };
    // 1 or less: the first; the record count or more: the last; else RecNo.
    for (const Case c : {Case{20, 20}, Case{0, 1}, Case{1, 1}, Case{40, 40}, Case{7, 7}, Case{55, 40}}) {
        vBar->SetMax(100);
        MoveBar(vBar, c.position);
        EXPECT_EQ(data->RecNo(), c.recNo) << "position " << c.position;
    }
    EXPECT_FALSE(grid->Coupling().Scrolling);
}

TEST_F(SuiScrollCouplingTest, TheListViewScrollsByRowsInReportViewAndByScrollElsewhere)
{
    auto* view = Place(New<TsuiListView>(form), 20, 30, 200, 150);
    view->SetViewStyle(vsReport);
    view->Columns()->Add()->SetWidth(150);
    for (int i = 0; i < 100; ++i)
        view->Items()->Add()->SetCaption("item " + std::to_string(i));
    view->SetVScrollBar(vBar);
    ASSERT_TRUE(vBar->Visible());
    // Three positions down: three line messages, three rows.
    MoveBar(vBar, 3);
    EXPECT_EQ(view->TopIndex(), 3);
    MoveBar(vBar, 1);
    EXPECT_EQ(view->TopIndex(), 1);
    ExpectCopied(vBar, view, SB_VERT);

    // In the list style the change goes to Scroll as pixels.
    auto* other = Place(New<TsuiListView>(form), 300, 30, 200, 150);
    other->SetViewStyle(vsList);
    other->SetHScrollBar(hBar);
    hBar->SetMax(500);
    MoveBar(hBar, 40);
    EXPECT_EQ(hBar->LastChange(), 40);
}

// ----- Hiding, showing, removing ------------------------------------------------------

TEST_F(SuiScrollCouplingTest, HidingTheControlHidesTheBarsAndShowingPlacesThem)
{
    auto* memo = Place(New<TsuiMemo>(form), 20, 30, 200, 150);
    memo->SetVScrollBar(vBar);
    memo->SetHScrollBar(hBar);
    ASSERT_TRUE(vBar->Visible());
    memo->Hide();
    EXPECT_FALSE(vBar->Visible());
    EXPECT_FALSE(hBar->Visible());
    memo->SetLeft(40);
    memo->Show();
    EXPECT_TRUE(vBar->Visible());
    EXPECT_EQ(hBar->Left(), 41);
}

TEST_F(SuiScrollCouplingTest, EveryCoupledControlFollowsHidingAndShowingAndForgetsItsBars)
{
    {
        SCOPED_TRACE("memo");
        ExpectHideShowAndRemove(Place(New<TsuiMemo>(form), 20, 30, 200, 150), NewBar(), NewBar(), true);
    }
    {
        SCOPED_TRACE("check list box");
        auto* list = Place(New<TsuiCheckListBox>(form), 20, 30, 200, 150);
        FillLines(list->Items(), 60);
        ExpectHideShowAndRemove(list, NewBar(), NewBar(), true);
    }
    {
        SCOPED_TRACE("grid");
        ExpectHideShowAndRemove(Place(New<TsuiDBGrid>(form), 20, 30, 200, 150), NewBar(), NewBar(), true);
    }
    {
        SCOPED_TRACE("list view");
        auto* view = Place(New<TsuiListView>(form), 20, 30, 200, 150);
        view->SetViewStyle(vsReport);
        view->Columns()->Add()->SetWidth(150);
        for (int i = 0; i < 60; ++i)
            view->Items()->Add()->SetCaption("item " + std::to_string(i));
        ExpectHideShowAndRemove(view, NewBar(), NewBar(), true);
    }
    {
        SCOPED_TRACE("data-aware memo");
        ExpectHideShowAndRemove(Place(New<TsuiDBMemo>(form), 20, 30, 200, 150), NewBar(), NewBar(), true);
    }
    {
        SCOPED_TRACE("data-aware list box");
        auto* list = Place(New<TsuiDBListBox>(form), 20, 30, 200, 150);
        FillLines(list->Items(), 60);
        ExpectHideShowAndRemove(list, NewBar(), nullptr, true);
    }
    {
        // The lookup list leaves its bar alone when it is hidden.
        SCOPED_TRACE("data-aware lookup list box");
        ExpectHideShowAndRemove(Place(New<TsuiDBLookupListBox>(form), 20, 30, 200, 150), NewBar(), nullptr, false);
    }
}

TEST_F(SuiScrollCouplingTest, TheDataAwareMemoAndListsMirrorTheirBarsRightToLeft)
{
    FormatSettings().MiddleEast = true;
    auto* memo = Place(New<TsuiDBMemo>(form), 20, 30, 200, 150);
    ExpectMemoRightToLeft(memo, vBar, hBar);
    const int vw = vBar->Width();
    // Reading order alone keeps the bars left to right.
    memo->SetBiDiMode(bdRightToLeftReadingOnly);
    memo->UpdateScrollBarsPos();
    EXPECT_EQ(vBar->Left(), 20 + 200 - vw - 2);
    EXPECT_EQ(hBar->Left(), 21);

    memo->SetVScrollBar(nullptr);
    memo->SetHScrollBar(nullptr);
    for (bool lookup : {false, true}) {
        SCOPED_TRACE(lookup ? "lookup list box" : "list box");
        TWinControl* list = lookup ? static_cast<TWinControl*>(Place(New<TsuiDBLookupListBox>(form), 300, 30, 150, 100))
                                   : Place(New<TsuiDBListBox>(form), 300, 30, 150, 100);
        list->SetBiDiMode(bdRightToLeft);
        if (lookup)
            static_cast<TsuiDBLookupListBox*>(list)->SetVScrollBar(vBar);
        else
            static_cast<TsuiDBListBox*>(list)->SetVScrollBar(vBar);
        EXPECT_EQ(BoundsOf(vBar), (TBounds{302, 31, vw, 100 - 2}));
        if (lookup)
            static_cast<TsuiDBLookupListBox*>(list)->SetVScrollBar(nullptr);
        else
            static_cast<TsuiDBListBox*>(list)->SetVScrollBar(nullptr);
    }
}

TEST_F(SuiScrollCouplingTest, TheListViewsBarsScrollByPixelsOutsideReportView)
{
    auto* view = Place(New<TsuiListView>(form), 20, 30, 200, 150);
    view->SetViewStyle(vsList);
    view->Columns()->Add()->SetWidth(600);
    for (int i = 0; i < 100; ++i)
        view->Items()->Add()->SetCaption("item " + std::to_string(i));
    view->SetVScrollBar(vBar);
    vBar->SetMax(1000);
    // Scroll(0, n) moves by pixels: three do not make a row...
    MoveBar(vBar, 3);
    EXPECT_EQ(vBar->LastChange(), 3);
    EXPECT_EQ(view->TopIndex(), 0);
    // ...two rows' worth of pixels make two rows.
    const int row = view->RowHeight();
    vBar->SetMax(1000);
    MoveBar(vBar, 3 + 2 * row);
    EXPECT_EQ(view->TopIndex(), 2);

    // The horizontal bar goes through Scroll(n, 0) in every view style.
    view->SetViewStyle(vsReport);
    view->SetHScrollBar(hBar);
    hBar->SetMax(1000);
    MoveBar(hBar, 40);
    EXPECT_EQ(NativeInfo(view, SB_HORZ).nPos, 40);
}

TEST_F(SuiScrollCouplingTest, ReplacingOrRemovingABarReleasesIt)
{
    auto* list = Place(New<TsuiCheckListBox>(form), 20, 30, 200, 150);
    FillLines(list->Items(), 60);
    list->SetVScrollBar(vBar);
    ASSERT_GT(vBar->LineButton(), 0);
    // The same bar again: nothing happens.
    vBar->SetMax(7);
    list->SetVScrollBar(vBar);
    EXPECT_EQ(vBar->Max(), 7);

    auto* other = NewBar();
    list->SetVScrollBar(other);
    EXPECT_EQ(vBar->Max(), 100);
    EXPECT_EQ(vBar->LineButton(), 0);
    EXPECT_TRUE(vBar->Enabled());
    EXPECT_FALSE(vBar->GetOnChange().Assigned());
    EXPECT_EQ(other->Orientation(), suiVertical);

    delete other;
    EXPECT_EQ(list->VScrollBar(), nullptr);

    auto* memo = Place(New<TsuiMemo>(form), 300, 30, 200, 150);
    memo->SetHScrollBar(hBar);
    EXPECT_EQ(memo->ScrollBars(), ssHorizontal);
    delete hBar;
    hBar = nullptr;
    EXPECT_EQ(memo->HScrollBar(), nullptr);
    EXPECT_EQ(memo->ScrollBars(), ssNone);
}

TEST_F(SuiScrollCouplingTest, TheBarsTakeTheControlsStyle)
{
    auto* grid = Place(New<TsuiDBGrid>(form), 20, 30, 200, 150);
    grid->SetVScrollBar(vBar);
    grid->SetHScrollBar(hBar);
    grid->SetUIStyle(MacOS);
    EXPECT_EQ(vBar->UIStyle(), MacOS);
    EXPECT_EQ(hBar->UIStyle(), MacOS);
    // No usable file theme: DeepBlue stands in.
    grid->SetUIStyle(FromThemeFile);
    EXPECT_EQ(vBar->UIStyle(), DeepBlue);

    auto* memo = Place(New<TsuiMemo>(form), 300, 30, 200, 150);
    auto* theme = New<TsuiFileTheme>(form);
    grid->SetVScrollBar(nullptr);
    memo->SetVScrollBar(vBar);
    memo->SetFileTheme(theme);
    EXPECT_EQ(vBar->FileTheme(), theme);
}
