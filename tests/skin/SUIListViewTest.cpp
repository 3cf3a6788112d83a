// The skinned list view's redraw switch: WM_SETREDRAW goes to the window's
// own procedure, so drawing stops while it is off and comes back when it is
// on, while the control, its coupled bars and its items' order stay as they
// were.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/User.h"
#include "skin/SUIListView.h"
#include "skin/SUIScrollBar.h"
#include "tests/skin/SkinTest.h"

#include <string>
#include <vector>

namespace {

class SuiListViewTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 400, 300);
        form->Show();
        view = New<TsuiListView>(form);
        view->SetParent(form);
        view->SetBounds(20, 20, 220, 160);
        view->SetViewStyle(vsReport);
        view->Columns()->Add()->SetWidth(180);
        for (const char* caption : {"delta", "alpha", "charlie", "bravo"})
            view->Items()->Add()->SetCaption(caption);
        for (int i = 0; i < 60; ++i)
            view->Items()->Add()->SetCaption("row " + std::to_string(i));
        bar = New<TsuiScrollBar>(form);
        bar->SetParent(form);
        view->SetVScrollBar(bar);
        Pump();
    }

    // The first row as it shows on the form's window now.
    [[nodiscard]] std::vector<COLORREF> FirstRowOnScreen() const
    {
        HDC dc = GetWindowDC(form->Handle());
        POINT origin = view->ClientToScreen({0, view->HeaderHeight() + 2});
        RECT window{};
        GetWindowRect(form->Handle(), &window);
        std::vector<COLORREF> pixels;
        for (int x = 4; x < 120; ++x)
            for (int y = 0; y < 10; ++y)
                pixels.push_back(GetPixel(dc, origin.x - window.left + x, origin.y - window.top + y));
        ReleaseDC(form->Handle(), dc);
        return pixels;
    }

    [[nodiscard]] std::vector<std::string> FirstCaptions(int count) const
    {
        std::vector<std::string> captions;
        for (int i = 0; i < count; ++i)
            captions.push_back(view->Items()->Item(i)->Caption());
        return captions;
    }

    TForm* form = nullptr;
    TsuiListView* view = nullptr;
    TsuiScrollBar* bar = nullptr;
};

}  // namespace

// A repaint of the form that reaches the list's margin alone, whose own
// painting fills it: the frame is drawn over it again.
TEST_F(SuiListViewTest, ARepaintReachingTheMarginAloneKeepsTheFrame)
{
    auto frameAt = [&](int x, int y) {
        HDC dc = GetWindowDC(view->Handle());
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(view->Handle(), dc);
        return color;
    };
    const COLORREF frame = frameAt(0, 0);
    ASSERT_NE(frame, static_cast<COLORREF>(ColorToRGB(view->Color())));
    RepaintMarginAlone(view);
    EXPECT_EQ(frameAt(0, 0), frame);
    EXPECT_EQ(frameAt(110, 159), frame);
}

TEST_F(SuiListViewTest, RedrawOffStopsDrawingAndOnBringsItBack)
{
    const std::vector<COLORREF> before = FirstRowOnScreen();
    ASSERT_TRUE(bar->Visible());

    view->Perform(WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(view->Handle())) << "the window draws nothing";
    EXPECT_TRUE(view->Visible()) << "the control itself stays shown";
    EXPECT_TRUE(bar->Visible()) << "and so does its coupled bar";
    view->Items()->Item(0)->SetCaption("a much longer caption than before");
    view->Invalidate();
    Pump();
    EXPECT_EQ(FirstRowOnScreen(), before) << "nothing drawn while redraw is off";

    view->Perform(WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(view->Handle()));
    view->Invalidate();
    Pump();
    EXPECT_NE(FirstRowOnScreen(), before) << "the new caption shows";

    // The coupling goes on as before.
    view->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(bar->Position(), 1);
    EXPECT_TRUE(bar->Visible());
}

TEST_F(SuiListViewTest, SwitchingRedrawBackOnKeepsTheItemsOrder)
{
    const std::vector<std::string> order = FirstCaptions(4);
    view->Perform(WM_SETREDRAW, FALSE, 0);
    view->Items()->Add()->SetCaption("aardvark");
    view->Perform(WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(FirstCaptions(4), order);
    EXPECT_EQ(view->Items()->Item(view->Items()->Count() - 1)->Caption(), "aardvark");
}
