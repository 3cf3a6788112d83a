// The tab strip and the tab control: tab widths with the test font, the
// pictures and the body border, overflow with the scroll buttons, clicks
// and OnChanging, tabs at the bottom, and more tabs than a fixed table held.
#include <gtest/gtest.h>

#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "skin/SUIMgr.h"
#include "skin/SUITabControl.h"
#include "tests/skin/SkinTest.h"

#include <string>
#include <vector>

namespace {

// Tabs 6 x 8 (active red, inactive green), a blue bar 4 x 3, scroll buttons
// 5 x 5 (right yellow / cyan when hot, left white / black when hot); a
// black border round a cyan body.
class SuiTabControlTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        pack.pictures["TabControlTabImage"] = std::vector<std::string>(8, "rrrrrrgggggg");
        pack.pictures["TabControlBarImage"] = std::vector<std::string>(3, "bbbb");
        pack.pictures["ScrollButtonImage"] = std::vector<std::string>(5, "yyyyyccccc.....#####");
        pack.integers["ControlBorderColor"] = 0x00000000;
        pack.integers["ControlBackgroundColor"] = 0x00FFFFFF;
        pack.integers["FormBackgroundColor"] = 0x00FFFF00;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 400, 300);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        tabs = New<TsuiTabControl>(form);
        tabs->SetParent(form);
        tabs->SetFileTheme(theme);
        tabs->SetUIStyle(FromThemeFile);
        tabs->SetBounds(0, 0, 200, 100);
        form->Show();
        Pump();
    }

    // The caption's width in the tab control's font.
    int TextWidth(const AnsiString& text)
    {
        TBitmap bitmap;
        bitmap.SetSize(4, 4);
        bitmap.Canvas()->Font()->Assign(tabs->Font());
        return bitmap.Canvas()->TextWidth(text);
    }
    void SetTabs(const std::vector<const char*>& captions)
    {
        TStringList list;
        for (const char* c : captions)
            list.Add(c);
        tabs->SetTabs(&list);
        tabs->TopPanel()->Repaint();
    }
    TsuiTabControlTopPanel* Strip() { return tabs->TopPanel(); }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
    TsuiTabControl* tabs = nullptr;
};

TEST_F(SuiTabControlTest, ANewTabControlShowsTab1AtTheLeftMargin)
{
    ASSERT_EQ(tabs->Tabs()->Count(), 1);
    EXPECT_EQ(tabs->Tabs()->Strings(0), "Tab1");
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(tabs->LeftMargin(), 10);
    EXPECT_EQ(tabs->TabPosition(), suiTop);
    EXPECT_EQ(Strip()->Height(), 8 + 3);
    EXPECT_EQ(Strip()->Top(), 0);
    EXPECT_EQ(Strip()->Width(), 200);
    EXPECT_EQ(Strip()->ScrollButtonWidth(), 5);

    const std::vector<std::string> rows = Paint(Strip());
    const int w = TextWidth("Tab1") + 20;
    EXPECT_EQ(Strip()->TabWidth(0), w);
    // The active tab one pixel lower than the inactive rows, over the bar.
    EXPECT_EQ(rows[1][10], 'r');
    EXPECT_EQ(rows[1][10 + w - 1], 'r');
    EXPECT_NE(rows[1][10 + w], 'r');
    EXPECT_NE(rows[0][10], 'r');
    EXPECT_EQ(rows[8][10], 'r');
    // The bar under the tabs, with the border colour at both ends.
    EXPECT_EQ(rows[9][100], 'b');
    EXPECT_EQ(rows[10][100], 'b');
    EXPECT_EQ(PixelOf(Strip(), 0, 9), tabs->BorderColor());
    EXPECT_EQ(PixelOf(Strip(), 199, 9), tabs->BorderColor());
    EXPECT_FALSE(Strip()->ButtonsShown());
}

TEST_F(SuiTabControlTest, WidthsFollowTheCaptionsAndHiddenTabsTakeNone)
{
    SetTabs({"Orders", "", "Log"});
    Strip()->SetTabShown(2, false);
    (void)Paint(Strip());
    EXPECT_EQ(Strip()->TabWidth(0), TextWidth("Orders") + 20);
    EXPECT_EQ(Strip()->TabWidth(1), 80);
    EXPECT_EQ(Strip()->TabWidth(2), 0);
    // The second tab starts where the first ends.
    const int x = 10 + Strip()->TabWidth(0);
    const std::vector<std::string> rows = Paint(Strip());
    EXPECT_EQ(rows[0][x], 'g');
    EXPECT_EQ(rows[0][x + 79], 'g');
}

TEST_F(SuiTabControlTest, OverflowCutsTheLastTabAndShowsTheScrollButtons)
{
    SetTabs({"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab"});
    const std::vector<std::string> rows = Paint(Strip());
    ASSERT_TRUE(Strip()->ButtonsShown());
    // Room for the two buttons: the cut tab ends at 200 - 2 x 5 - 2.
    const int narrow = 200 - 2 * 5 - 2;
    EXPECT_EQ(rows[0][narrow - 1], 'g');
    // The right button at Width - 2 - 5, the left one just before it; the
    // strip is 11 high, the buttons 5: (11 - 5) / 2 - 2 = 1.
    EXPECT_EQ(rows[1][193], 'y');
    EXPECT_EQ(rows[5][197], 'y');
    EXPECT_EQ(rows[1][188], '.');

    // The button under the mouse shows its hot frame.
    MouseMove(Strip(), 195, 3);
    EXPECT_EQ(Paint(Strip())[1][193], 'c');
    EXPECT_EQ(Strip()->HotButton(), 1);
    MouseMove(Strip(), 190, 3);
    EXPECT_EQ(Paint(Strip())[1][188], '#');
    EXPECT_EQ(Strip()->HotButton(), -1);

    // The right button scrolls one shown tab out; the left brings it back.
    MouseDown(Strip(), 195, 3);
    MouseUp(Strip(), 195, 3);
    EXPECT_EQ(Strip()->FirstShown(), 1);
    EXPECT_EQ(Strip()->HotButton(), 1);
    MouseDown(Strip(), 190, 3);
    MouseUp(Strip(), 190, 3);
    EXPECT_EQ(Strip()->FirstShown(), 0);
    MouseDown(Strip(), 190, 3);
    MouseUp(Strip(), 190, 3);
    EXPECT_EQ(Strip()->FirstShown(), 0);
    EXPECT_EQ(tabs->TabIndex(), 0);
}

TEST_F(SuiTabControlTest, ClickingAPartlyShownTabActivatesItAndScrollsItWhole)
{
    SetTabs({"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab"});
    (void)Paint(Strip());
    int x = 10;
    int partly = -1;
    for (int i = 0; i < 5; ++i) {
        if (x + TextWidth(tabs->Tabs()->Strings(i)) + 20 > 200 - 12) {
            partly = i;
            break;
        }
        x += Strip()->TabWidth(i);
    }
    ASSERT_GT(partly, 0);
    std::vector<int> activated;
    tabs->OnTabActive = TTabActiveNotify::FromFunction([&](TObject*, int i) { activated.push_back(i); });
    int changes = 0;
    tabs->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    MouseDown(Strip(), x + 3, 4);
    MouseUp(Strip(), x + 3, 4);
    EXPECT_EQ(tabs->TabIndex(), partly);
    EXPECT_EQ(activated, std::vector<int>{partly});
    EXPECT_EQ(changes, 1);
    EXPECT_GT(Strip()->FirstShown(), 0);
    // Whole now: no tab after the scrolled-out ones is cut before it.
    int left = 10;
    for (int i = Strip()->FirstShown(); i < partly; ++i)
        left += Strip()->TabWidth(i);
    EXPECT_LE(left + Strip()->TabWidth(partly), 200 - 12);
}

TEST_F(SuiTabControlTest, OnChangingCanRefuseAClickButNotACodeChange)
{
    SetTabs({"One", "Two", "Three"});
    (void)Paint(Strip());
    bool allow = false;
    int asked = 0;
    tabs->OnChanging = TTabChangingEvent::FromFunction([&](TObject* sender, bool& allowChange) {
        EXPECT_EQ(sender, tabs);
        ++asked;
        allowChange = allow;
    });
    const int second = 10 + Strip()->TabWidth(0) + 3;
    MouseDown(Strip(), second, 4);
    MouseUp(Strip(), second, 4);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tabs->TabIndex(), 0);
    allow = true;
    MouseDown(Strip(), second, 4);
    MouseUp(Strip(), second, 4);
    EXPECT_EQ(tabs->TabIndex(), 1);
    tabs->SetTabIndex(2);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(tabs->TabIndex(), 2);
    // Beyond the last tab: nothing changes.
    tabs->SetTabIndex(3);
    EXPECT_EQ(tabs->TabIndex(), 2);
}

TEST_F(SuiTabControlTest, TabsAtTheBottomTurnThePicturesAndTheBorder)
{
    SetTabs({"One", "Two"});
    tabs->SetTabPosition(suiBottom);
    Pump();
    EXPECT_EQ(Strip()->Top(), 100 - 11);
    const std::vector<std::string> rows = Paint(Strip());
    // The bar on top, the inactive tabs in the lowest rows, the active one a
    // pixel higher.
    EXPECT_EQ(rows[0][100], 'b');
    EXPECT_EQ(rows[2][100], 'b');
    const int second = 10 + Strip()->TabWidth(0);
    EXPECT_EQ(rows[10][second + 2], 'g');
    EXPECT_EQ(rows[3][10], 'r');
    EXPECT_EQ(rows[8][10], 'r');
    // The body's border on its right, top and left sides.
    const std::vector<std::string> body = Paint(tabs);
    const TColor border = tabs->BorderColor();
    EXPECT_EQ(PixelOf(tabs, 50, 0), border);
    EXPECT_EQ(PixelOf(tabs, 0, 50), border);
    EXPECT_EQ(PixelOf(tabs, 199, 50), border);
    EXPECT_NE(PixelOf(tabs, 50, 88), border);
    // Clicks answer in the rows the tabs are painted in.
    MouseDown(Strip(), second + 3, 8);
    MouseUp(Strip(), second + 3, 8);
    EXPECT_EQ(tabs->TabIndex(), 1);
}

TEST_F(SuiTabControlTest, TheTopBodyBorderLeavesTheStripSideOpen)
{
    const TColor border = tabs->BorderColor();
    EXPECT_EQ(PixelOf(tabs, 0, 50), border);
    EXPECT_EQ(PixelOf(tabs, 199, 50), border);
    EXPECT_EQ(PixelOf(tabs, 50, 99), border);
    EXPECT_EQ(PixelOf(tabs, 50, 50), tabs->Color());
}

TEST_F(SuiTabControlTest, MoreThanSixtyFourTabs)
{
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("T" + std::to_string(i));
    std::vector<const char*> captions;
    for (const std::string& n : names)
        captions.push_back(n.c_str());
    SetTabs(captions);
    Strip()->SetTabShown(80, false);
    EXPECT_FALSE(Strip()->TabShown(80));
    tabs->SetTabIndex(90);
    EXPECT_EQ(tabs->TabIndex(), 90);
    (void)Paint(Strip());
    EXPECT_EQ(Strip()->TabWidth(80), 0);
    EXPECT_GT(Strip()->FirstShown(), 60);
    // Outside the tabs: a shown tab never laid out.
    EXPECT_EQ(Strip()->TabWidth(200), -1);
    EXPECT_TRUE(Strip()->TabShown(-1));
}

}  // namespace
