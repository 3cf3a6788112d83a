// The skinned track bar: slider place and value, the setter rules, ticks,
// dragging, paging, keys, and the scroll bar's track that never takes the
// focus.
#include <gtest/gtest.h>

#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"
#include "skin/SUITrackBar.h"
#include "tests/skin/SkinTest.h"

#include <vector>

namespace {

// A pack with a 3-pixel green bar, a red 4 x 6 slider and a blue 6 x 4
// vertical slider. A bar 44 wide leaves the slider 40 pixels: 4 a value
// over 0..10.
class SuiTrackBarTest : public SkinControlTest {
protected:
    // Writes the pack to the temp file before the theme reads it, so the theme and every control
    // made afterwards see these three pictures.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        pack.pictures["TrackBarBarImage"] = {"ggg", "ggg", "ggg"};
        // Six rows of four: the slider is 4 wide and 6 high, leaving 44 - 4 = 40 pixels of travel.
        pack.pictures["TrackBarSliderImage"] = std::vector<std::string>(6, "rrrr");
        pack.pictures["TrackBarSliderVImage"] = std::vector<std::string>(4, "bbbbbb");
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 200, 150);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        bar = Make<TsuiTrackBar>();
    }

    // Places a T on the form at 10, 10, themes it from the pack, and hooks its OnChange into
    // changes.
    template <class T>
    T* Make()
    {
        auto* made = New<T>(form);
        made->SetParent(form);
        // The asked height of 20 is not kept, because the bar takes its height from its pictures
        // (6 here); the width of 44 stays.
        made->SetBounds(10, 10, 44, 20);
        made->SetFileTheme(theme);
        made->SetUIStyle(FromThemeFile);
        made->OnChange = TNotifyEvent::FromFunction([this, made](TObject*) { changes.push_back(made->LastChange()); });
        return made;
    }

    void ShowForm()
    {
        form->Show();
        Pump();
    }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TsuiTrackBar* bar = nullptr;
    // Each entry is the new Position minus the old, so 7 to 4 records -3. A setter that leaves
    // Position where it was adds nothing.
    std::vector<int> changes;
};

}  // namespace

TEST_F(SuiTrackBarTest, ANewBarTakesTheThemePicturesAndItsHeightFromThem)
{
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 10);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->PageSize(), 2);
    EXPECT_EQ(bar->LineSize(), 1);
    EXPECT_EQ(bar->Frequency(), 1);
    EXPECT_TRUE(bar->ShowTick());
    EXPECT_TRUE(bar->TabStop());
    EXPECT_TRUE(bar->ParentColor());
    EXPECT_FALSE(bar->ControlStyle().Contains(csAcceptsControls));
    EXPECT_EQ(bar->BarImage()->Graphic()->Height(), 3);
    EXPECT_EQ(bar->Slider()->Width(), 4);
    EXPECT_EQ(bar->Slider()->Height(), 6);
    EXPECT_EQ(bar->Height(), 6) << "the taller of bar and slider";
    EXPECT_TRUE(bar->Slider()->Transparent()) << "a horizontal slider is transparent";
    bar->SetOrientation(suiVertical);
    EXPECT_EQ(bar->Slider()->Width(), 6);
    EXPECT_EQ(bar->Slider()->Height(), 4);
    EXPECT_EQ(bar->Width(), 6);
    EXPECT_FALSE(bar->Slider()->Transparent());
}

TEST_F(SuiTrackBarTest, TheSliderPlaceAndTheValueAtAPointFollowTheRange)
{
    // x = 40 x Position / 10; y centres the 6-high slider in 6 rows.
    for (const int position : {0, 1, 5, 9, 10}) {
        bar->SetPosition(position);
        // Position 9 gives 36, and 10 gives 40, where the slider's right edge meets the bar's at
        // 44.
        EXPECT_EQ(bar->SliderPosFromPosition().x, 4 * position);
        EXPECT_EQ(bar->Slider()->Left(), 4 * position);
        EXPECT_EQ(bar->Slider()->Top(), 0);
    }
    // round((X - 2) x 10 / 40): halves go to the even value (0.5, 2.5, 24.5).
    struct Case {
        int x;
        int value;
    };
    // The result is not clamped to Min..Max: -30 gives -32 x 10 / 40 = -8 and 102 gives 25, while
    // 100 gives 24.5, which rounds to the even 24.
    for (const Case c : {Case{2, 0}, Case{4, 0}, Case{5, 1}, Case{8, 2}, Case{12, 2}, Case{16, 4}, Case{42, 10},
                         Case{-30, -8}, Case{100, 24}, Case{102, 25}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bar->PositionFromSliderPos(c.x, 0), c.value);
    }
    // A range of one value; a slider that fills the bar.
    bar->SetMax(0);
    EXPECT_EQ(bar->SliderPosFromPosition().x, 0);
    bar->SetMax(10);
    bar->SetWidth(4);
    EXPECT_EQ(bar->PositionFromSliderPos(3, 0), 0);
    // Vertical: the same along the height, x centres the slider.
    bar->SetOrientation(suiVertical);
    // The 44 now runs along the height, giving the same 40 pixels of travel, so Position 5 gives y
    // = 5 x 40 / 10 = 20.
    bar->SetBounds(10, 10, 20, 44);
    bar->SetPosition(5);
    EXPECT_EQ(bar->SliderPosFromPosition().y, 20);
    EXPECT_EQ(bar->SliderPosFromPosition().x, 0);
    // y 8 gives (8 - 2) x 10 / 40 = 1.5, which rounds to the even 2.
    EXPECT_EQ(bar->PositionFromSliderPos(0, 8), 2);
}

TEST_F(SuiTrackBarTest, TheSettersKeepTheRangeAndRefuseStepsOutsideIt)
{
    bar->SetPosition(7);
    // Drops the report from the move to 7, so the list below starts with the -3 from the lower
    // Max.
    changes.clear();
    bar->SetMax(4);
    EXPECT_EQ(bar->Position(), 4) << "Position follows a lower Max";
    bar->SetMin(6);
    EXPECT_EQ(bar->Min(), 4) << "Min stops at Max";
    bar->SetMax(1);
    EXPECT_EQ(bar->Max(), 4) << "Max stops at Min";
    bar->SetMin(0);
    bar->SetMax(10);
    bar->SetPosition(-5);
    EXPECT_EQ(bar->Position(), 0);
    bar->SetPosition(50);
    EXPECT_EQ(bar->Position(), 10);
    bar->SetMin(3);
    bar->SetPosition(1);
    EXPECT_EQ(bar->Position(), 3);
    // -3 from the lower Max, -4 from -5 held at 0, 10 from 50 held at 10, -7 from 1 lifted to Min
    // 3. The Min and Max calls that left Position alone add nothing.
    EXPECT_EQ(changes, (std::vector<int>{-3, -4, 10, -7}));
    // -1 and 11 leave both sizes as they were, while 10 and 0 are taken below, with Min 3 and Max
    // 10 then set.
    for (const int size : {-1, 11}) {
        bar->SetPageSize(size);
        bar->SetLineSize(size);
    }
    EXPECT_EQ(bar->PageSize(), 2);
    EXPECT_EQ(bar->LineSize(), 1);
    bar->SetPageSize(10);
    bar->SetLineSize(0);
    EXPECT_EQ(bar->PageSize(), 10);
    EXPECT_EQ(bar->LineSize(), 0);
}

TEST_F(SuiTrackBarTest, TicksStandAtTheEndsAndEveryFrequencyValues)
{
    // Offset = value x 40 / 10 + 2.
    struct Case {
        int frequency;
        std::vector<int> offsets;
    };
    // Frequency 3 marks 0, 3, 6, 9 and the end 10, at offsets 2, 14, 26, 38, 42. Zero, a negative
    // and one past the range mark only the ends.
    for (const Case& c : {Case{3, {2, 14, 26, 38, 42}}, Case{1, {2, 6, 10, 14, 18, 22, 26, 30, 34, 38, 42}},
                          Case{0, {2, 42}}, Case{-2, {2, 42}}, Case{20, {2, 42}}}) {
        SCOPED_TRACE(c.frequency);
        bar->SetFrequency(c.frequency);
        EXPECT_EQ(bar->TickOffsets(), c.offsets);
    }
    bar->SetMax(0);
    EXPECT_TRUE(bar->TickOffsets().empty()) << "no range, no ticks";
    bar->SetMax(10);
    bar->SetFrequency(3);
    ShowForm();
    // Puts the slider at columns 40..43, clear of the ticks sampled at 2, 14 and 26.
    bar->SetPosition(10);
    // The ticks are the bottom three rows only, in the default black pen.
    const std::vector<std::string> rows = Paint(bar);
    ASSERT_EQ(rows.size(), 6U);
    for (const int at : {2, 14, 26}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(rows[5][static_cast<std::size_t>(at)], '#');
        EXPECT_EQ(rows[3][static_cast<std::size_t>(at)], '#');
        EXPECT_NE(rows[2][static_cast<std::size_t>(at)], '#');
    }
    EXPECT_NE(rows[5][20], '#');
    EXPECT_EQ(rows[2][20], 'g') << "the bar strip in the middle rows";
    bar->SetShowTick(false);
    EXPECT_NE(Paint(bar)[5][2], '#');
    // Vertical ticks stand on both edges.
    bar->SetShowTick(true);
    bar->SetOrientation(suiVertical);
    bar->SetBounds(10, 10, 20, 44);
    const std::vector<std::string> vertical = Paint(bar);
    EXPECT_EQ(vertical[2].substr(0, 3), "###");
    EXPECT_EQ(vertical[2].substr(vertical[2].size() - 3), "###");
}

TEST_F(SuiTrackBarTest, DraggingTheSliderPastBothEndsReportsEveryChangeOnce)
{
    ShowForm();
    MouseDown(bar->Slider(), 1, 1);
    EXPECT_TRUE(bar->Dragging());
    EXPECT_TRUE(bar->Focused());
    // 14 gives (14 - 2) x 10 / 40 = 3, and the slider moves to 3 x 4 = 12.
    MouseMove(bar, 14, 3);
    EXPECT_EQ(bar->Position(), 3);
    EXPECT_EQ(bar->Slider()->Left(), 12);
    // 15 also gives 3 (3.25), so nothing is reported. -40 would give -10 and is held at Min.
    MouseMove(bar, 15, 3);
    MouseMove(bar, -40, 3);
    EXPECT_EQ(bar->Position(), 0) << "stops at Min";
    // A mouse well below the bar still drags; 300 would give 74 and is held at Max.
    MouseMove(bar, 300, 30);
    EXPECT_EQ(bar->Position(), 10) << "stops at Max";
    MouseMove(bar, 400, 3);
    MouseUp(bar, 400, 3);
    EXPECT_FALSE(bar->Dragging());
    // Three reports, for the moves to 3, to 0 and to 10. The moves that left Position as it was
    // add none.
    EXPECT_EQ(changes, (std::vector<int>{3, -3, 10}));
    MouseMove(bar, 2, 3);
    EXPECT_EQ(bar->Position(), 10) << "no drag after the release";
}

TEST_F(SuiTrackBarTest, AHeldClickOnTheBarPagesTowardsTheMouse)
{
    ShowForm();
    // The value at x 40 is (40 - 2) x 10 / 40 = 9.5, rounded to 10. The press steps one page of 2
    // towards it and starts the timer.
    MouseDown(bar, 40, 3);
    EXPECT_EQ(bar->Position(), 2) << "one page";
    EXPECT_TRUE(bar->PageTimerRunning());
    EXPECT_TRUE(bar->Focused());
    // Advancing the test clock by 100 and pumping runs one tick: 2 + 3 x 2 = 8.
    clock.Advance(100);
    Pump();
    EXPECT_EQ(bar->Position(), 8) << "three pages a tick on a horizontal bar";
    // This tick would reach 14 and is held at 10, the value under the mouse.
    clock.Advance(100);
    Pump();
    EXPECT_EQ(bar->Position(), 10) << "never past the value at the mouse";
    MouseUp(bar, 40, 3);
    EXPECT_FALSE(bar->PageTimerRunning());
    clock.Advance(300);
    Pump();
    // Back towards the left: one page, but not past the value at the mouse.
    MouseDown(bar, 34, 3);
    EXPECT_EQ(bar->Position(), 8);
    MouseUp(bar, 34, 3);
    // 2 and 6 from the first press and tick, 2 from the tick held at 10, -2 from the press at 34.
    EXPECT_EQ(changes, (std::vector<int>{2, 6, 2, -2}));
    // Vertical bars step one page a tick.
    bar->SetOrientation(suiVertical);
    bar->SetBounds(10, 10, 20, 44);
    bar->SetPosition(0);
    // y 40 maps to 10 along the height. The press gives 2, and one tick adds one page, making 4.
    MouseDown(bar, 3, 40);
    clock.Advance(100);
    Pump();
    EXPECT_EQ(bar->Position(), 4);
    MouseUp(bar, 3, 40);
}

TEST_F(SuiTrackBarTest, KeysStepByLineAndPageAndJumpToTheEnds)
{
    ShowForm();
    bar->SetFocus();
    bar->SetPosition(5);
    EXPECT_EQ(SendMessageA(bar->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    struct Case {
        BYTE key;
        int position;
    };
    // Right and Down add LineSize 1, Left and Up take it away, Next and Prior move PageSize 2, and
    // End and Home jump to Max and Min. Right at 10 and Prior at 0 stay put.
    for (const Case c :
         {Case{VK_RIGHT, 6}, Case{VK_DOWN, 7}, Case{VK_LEFT, 6}, Case{VK_UP, 5}, Case{VK_NEXT, 7}, Case{VK_PRIOR, 5},
          Case{VK_END, 10}, Case{VK_RIGHT, 10}, Case{VK_HOME, 0}, Case{VK_PRIOR, 0}}) {
        SCOPED_TRACE(c.key);
        Press(c.key);
        EXPECT_EQ(bar->Position(), c.position);
    }
}

TEST_F(SuiTrackBarTest, TheScrollTrackNeverTakesTheFocusNorTheThemePictures)
{
    auto* track = Make<TsuiScrollTrackBar>();
    track->SetTop(40);
    EXPECT_FALSE(track->TabStop());
    EXPECT_FALSE(track->Slider()->TabStop());
    EXPECT_TRUE(track->BarImage()->Graphic() == nullptr || track->BarImage()->Graphic()->Empty());
    // Its scroll bar gives it a slider; a new style keeps it.
    TBitmap given;
    // An 8 x 6 slider picture, wider than the pack's 4, so the width shows which picture is in
    // use.
    FromRows(given, std::vector<std::string>(6, "yyyyyyyy"));
    TPicture picture;
    picture.Assign(&given);
    track->SetSliderImage(&picture);
    track->UpdateSliderSize();
    EXPECT_EQ(track->Slider()->Width(), 8);
    // A new style leaves the given picture in place, with its width and first row unchanged.
    track->SetUIStyle(WinXP);
    EXPECT_EQ(track->Slider()->Width(), 8);
    EXPECT_EQ(Rows(*track->Slider()->Picture()->Bitmap())[0], "yyyyyyyy");
    ShowForm();
    // The bar takes the focus first, so the checks after the clicks show the track never took it.
    bar->SetFocus();
    MouseDown(track->Slider(), 1, 1);
    MouseUp(track, 1, 1);
    MouseDown(track, 30, 3);
    MouseUp(track, 30, 3);
    EXPECT_FALSE(track->Focused());
    EXPECT_TRUE(bar->Focused());
    EXPECT_GT(track->Position(), 0) << "it still pages";
    track->SetSliderVisible(false);
    EXPECT_FALSE(track->SliderVisible());
}
