// The skinned scroll bar: its parts in both orientations with the turned
// button pictures, the slider length, the line buttons' repeat, and the
// values it keeps in its track.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"
#include "skin/SUIScrollBar.h"
#include "skin/SUITrackBar.h"
#include "tests/skin/SkinTest.h"

#include <string>
#include <vector>

namespace {

// A pack whose button strip holds six 5 x 4 frames drawn for a vertical bar
// (red, green, blue, yellow, cyan, black, each with a white top-left
// pixel), a slider of three 3 x 5 pieces (red head, green middle, blue
// tail) and a cyan background.
class SuiScrollBarTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        std::vector<std::string> strip(4);
        for (const char letter : std::string("rgbyc#")) {
            for (std::size_t row = 0; row < 4; ++row)
                strip[row] += std::string(row == 0 ? "." : std::string(1, letter)) + std::string(4, letter);
        }
        pack.pictures["ScrollBarButtonImage"] = strip;
        pack.pictures["ScrollBarSliderImage"] = std::vector<std::string>(5, "rrrgggbbb");
        pack.integers["ScrollBarBackgroundColor"] = 0x00FFFF00;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 300, 300);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        bar = New<TsuiScrollBar>(form);
        bar->SetParent(form);
        bar->SetFileTheme(theme);
        bar->SetUIStyle(FromThemeFile);
        bar->SetBounds(10, 10, 200, 30);
        bar->SetOnChange(TNotifyEvent::FromFunction([this](TObject*) { changes.push_back(bar->LastChange()); }));
    }

    // The picture's rows as letters.
    static std::vector<std::string> RowsOf(TPicture* picture) { return Rows(*picture->Bitmap()); }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TsuiScrollBar* bar = nullptr;
    std::vector<int> changes;
};

}  // namespace

TEST_F(SuiScrollBarTest, AHorizontalBarTurnsTheButtonPicturesAndTakesTheirHeight)
{
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->SmallChange(), 1);
    EXPECT_EQ(bar->LineButton(), 0);
    EXPECT_EQ(bar->Color(), static_cast<TColor>(0x00FFFF00));
    EXPECT_EQ(bar->Track()->Color(), static_cast<TColor>(0x00FFFF00));
    EXPECT_FALSE(bar->Track()->TabStop());
    EXPECT_FALSE(bar->IncButton()->TabStop());
    EXPECT_FALSE(bar->DecButton()->TabStop());
    // Each frame a quarter turn counter-clockwise: the white corner goes
    // to the bottom left, 4 wide and 5 high.
    EXPECT_EQ(RowsOf(bar->DecButton()->PicNormal()),
              (std::vector<std::string>{"rrrr", "rrrr", "rrrr", "rrrr", ".rrr"}));
    EXPECT_EQ(RowsOf(bar->DecButton()->PicMouseOn())[0], "gggg");
    EXPECT_EQ(RowsOf(bar->DecButton()->PicMouseDown())[0], "bbbb");
    EXPECT_EQ(RowsOf(bar->IncButton()->PicNormal())[0], "yyyy");
    EXPECT_EQ(RowsOf(bar->IncButton()->PicMouseOn())[0], "cccc");
    EXPECT_EQ(RowsOf(bar->IncButton()->PicMouseDown())[4], ".###");
    EXPECT_EQ(bar->Height(), 5);
    EXPECT_EQ(bar->DecButton()->BoundsRect().left, 0);
    EXPECT_EQ(bar->DecButton()->Width(), 4);
    EXPECT_EQ(bar->Track()->Left(), 4);
    EXPECT_EQ(bar->Track()->Width(), 192);
    EXPECT_EQ(bar->IncButton()->Left(), 196);
}

TEST_F(SuiScrollBarTest, AVerticalBarKeepsTheFramesUprightAndTakesTheirWidth)
{
    bar->SetOrientation(suiVertical);
    bar->SetHeight(200);
    EXPECT_EQ(RowsOf(bar->DecButton()->PicNormal()), (std::vector<std::string>{".rrrr", "rrrrr", "rrrrr", "rrrrr"}));
    EXPECT_EQ(bar->Width(), 5);
    EXPECT_EQ(bar->Track()->Top(), 4);
    EXPECT_EQ(bar->Track()->Height(), 200 - 4 - 4 - 1);
    EXPECT_EQ(bar->IncButton()->Top(), 196);
    // The slider pieces turn a quarter clockwise: head on top.
    const std::vector<std::string> slider = RowsOf(bar->Track()->SliderImage());
    ASSERT_FALSE(slider.empty());
    EXPECT_EQ(slider[0], "rrrrr");
    EXPECT_EQ(slider.back(), "bbbbb");
    EXPECT_EQ(slider[slider.size() / 2], "ggggg");
    // And back: the pictures turn again, the height follows the buttons.
    bar->SetOrientation(suiHorizontal);
    bar->SetWidth(200);
    EXPECT_EQ(bar->Height(), 5);
    EXPECT_EQ(RowsOf(bar->DecButton()->PicNormal())[4], ".rrr");
}

TEST_F(SuiScrollBarTest, TheSliderLengthFollowsThePageSizeOrTheFixedLength)
{
    struct Case {
        int pageSize;
        int lineButton;
        int length;
    };
    // The track is 192 long; a page below 10 or above 100 counts as 10.
    for (const Case c : {Case{2, 0, 19}, Case{5, 0, 19}, Case{10, 0, 19}, Case{50, 0, 96}, Case{100, 0, 192},
                         Case{50, 10, 18}, Case{50, 30, 30}, Case{50, 192, 192}}) {
        SCOPED_TRACE(std::to_string(c.pageSize) + " " + std::to_string(c.lineButton));
        bar->SetPageSize(c.pageSize);
        bar->SetLineButton(c.lineButton);
        bar->UpdateSliderPic();
        EXPECT_EQ(bar->Track()->Slider()->Width(), c.length);
        EXPECT_EQ(bar->Track()->Slider()->Height(), 5);
        bar->SetLineButton(0);
    }
    bar->SetLineButton(193);
    EXPECT_EQ(bar->LineButton(), 0) << "longer than the track: refused";
    // Head, stretched middle, tail.
    bar->SetPageSize(50);
    const std::string row = RowsOf(bar->Track()->SliderImage())[2];
    EXPECT_EQ(row.substr(0, 3), "rrr");
    EXPECT_EQ(row.substr(3, 90), std::string(90, 'g'));
    EXPECT_EQ(row.substr(93), "bbb");
    EXPECT_EQ(bar->LargeChange(), 50);
}

TEST_F(SuiScrollBarTest, TheLineButtonsStepAtEveryRepeatTickNotAtThePress)
{
    form->Show();
    Pump();
    MouseDown(bar->IncButton(), 1, 1);
    EXPECT_EQ(bar->Position(), 0);
    clock.Advance(50);
    Pump();
    EXPECT_EQ(bar->Position(), 0);
    clock.Advance(50);
    Pump();
    EXPECT_EQ(bar->Position(), 1) << "the first step at the first repeat tick";
    clock.Advance(100);
    Pump();
    EXPECT_EQ(bar->Position(), 2);
    MouseUp(bar->IncButton(), 1, 1);
    clock.Advance(300);
    Pump();
    EXPECT_EQ(bar->Position(), 2);
    // A press and release within 100 ms moves nothing.
    MouseDown(bar->DecButton(), 1, 1);
    clock.Advance(60);
    Pump();
    MouseUp(bar->DecButton(), 1, 1);
    clock.Advance(200);
    Pump();
    EXPECT_EQ(bar->Position(), 2);
    bar->SetSmallChange(5);
    MouseDown(bar->DecButton(), 1, 1);
    clock.Advance(100);
    Pump();
    MouseUp(bar->DecButton(), 1, 1);
    EXPECT_EQ(bar->Position(), 0) << "clamped at Min";
    EXPECT_EQ(changes, (std::vector<int>{1, 1, -2}));
    // A vertical bar held down at Max changes nothing.
    bar->SetOrientation(suiVertical);
    bar->SetHeight(200);
    bar->SetPosition(100);
    changes.clear();
    MouseDown(bar->IncButton(), 1, 1);
    clock.Advance(300);
    Pump();
    MouseUp(bar->IncButton(), 1, 1);
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SuiScrollBarTest, TheValuesAreTheTracksAndHidingTakesTheParts)
{
    bar->SetMax(1000);
    bar->SetPosition(700);
    EXPECT_EQ(bar->Track()->Max(), 1000);
    EXPECT_EQ(bar->Track()->Position(), 700);
    changes.clear();
    bar->SetPosition(700);
    EXPECT_TRUE(changes.empty()) << "an unchanged position is not written";
    bar->SetMin(800);
    EXPECT_EQ(bar->Position(), 800);
    EXPECT_EQ(bar->LastChange(), 100);
    bar->SetSliderVisible(false);
    EXPECT_FALSE(bar->Track()->Slider()->Visible());
    bar->SetVisible(false);
    EXPECT_FALSE(bar->Track()->Visible());
    EXPECT_FALSE(bar->IncButton()->Visible());
    bar->SetVisible(true);
    EXPECT_TRUE(bar->DecButton()->Visible());
    // A theme that goes leaves the bar in DeepBlue.
    delete theme;
    EXPECT_EQ(bar->FileTheme(), nullptr);
    EXPECT_EQ(bar->UIStyle(), DeepBlue);
}

TEST_F(SuiScrollBarTest, ANewBarShowsItsSliderOnScreenInEveryStyleAndOrientation)
{
    // On the shown form the slider is what the window shows at its place,
    // without a repaint of its own; the track's slider is never transparent.
    form->Show();
    Pump();
    for (const TsuiUIStyle style : {MacOS, WinXP, DeepBlue, Protein, BlueGlass, FromThemeFile}) {
        for (const TsuiProgressBarOrientation orientation : {suiHorizontal, suiVertical}) {
            SCOPED_TRACE(std::to_string(style) + (orientation == suiVertical ? " vertical" : " horizontal"));
            auto* fresh = New<TsuiScrollBar>(form);
            fresh->SetParent(form);
            fresh->SetFileTheme(theme);
            fresh->SetUIStyle(style);
            fresh->SetOrientation(orientation);
            fresh->SetBounds(20, 60, orientation == suiVertical ? 30 : 200, orientation == suiVertical ? 200 : 30);
            fresh->SetMax(100);
            fresh->SetPageSize(30);
            fresh->SetPosition(50);
            Pump();
            TsuiImagePanel* slider = fresh->Track()->Slider();
            EXPECT_FALSE(slider->Transparent());
            ASSERT_TRUE(slider->Visible());
            ASSERT_GT(slider->Width(), 2);
            ASSERT_GT(slider->Height(), 2);
            const int x = slider->Width() / 2;
            const int y = slider->Height() / 2;
            HDC dc = GetDC(slider->Handle());
            const COLORREF shown = GetPixel(dc, x, y);
            ReleaseDC(slider->Handle(), dc);
            EXPECT_EQ(shown, static_cast<COLORREF>(PixelOf(slider, x, y)));
            delete fresh;
            Pump();
        }
    }
}
