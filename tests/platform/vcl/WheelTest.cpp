// The wheel over the kinds of control: the control under the pointer takes
// it, whatever has the focus; an open drop-down list keeps it; what nothing
// under the pointer takes goes to the focused control.
#include "tests/platform/vcl/ControlsTest.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Grid.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/Panel.h"

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

class WheelTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        FormsInit();
        form = New<TForm>(Application);
        // Without a border the form's bounds are its client area, so the eight controls tile it as
        // two rows of four 150-pixel cells and a control's middle lies over that control alone.
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 600, 300);

        grid = New<TDrawGrid>(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 150, 150);
        // Fifty rows leave the grid room to move its current row down a notch.
        grid->SetRowCount(50);

        list = New<TListBox>(form);
        list->SetParent(form);
        list->SetBounds(150, 0, 150, 150);

        memo = New<TMemo>(form);
        memo->SetParent(form);
        memo->SetBounds(300, 0, 150, 150);
        memo->SetScrollBars(ssVertical);

        browser = New<TCppWebBrowser>(form);
        browser->SetParent(form);
        browser->SetBounds(450, 0, 150, 150);

        view = New<TListView>(form);
        view->SetParent(form);
        view->SetBounds(0, 150, 150, 150);
        view->SetViewStyle(vsReport);
        // Report style with one column shows the fifty items as rows, so its top index can scroll.
        view->Columns()->Add()->SetCaption("Pair");

        combo = New<TComboBox>(form);
        combo->SetParent(form);
        // A drop-down list has no edit field, so the list is its only input.
        combo->SetStyle(csDropDownList);
        combo->SetBounds(150, 150, 150, 21);

        panel = New<TPanel>(form);
        panel->SetParent(form);
        panel->SetBounds(300, 150, 150, 150);

        // The box the user types in, as a chat window's message box.
        box = New<TMemo>(form);
        box->SetParent(form);
        box->SetBounds(450, 150, 150, 150);
        box->SetScrollBars(ssVertical);

        AnsiString lines;
        // The fifty additions are bracketed in one update of the view.
        view->Items()->BeginUpdate();
        for (int i = 0; i < 50; ++i) {
            const AnsiString line = "line " + IntToStr(i);
            list->Items()->Add(line);
            combo->Items()->Add(line);
            view->Items()->Add()->SetCaption(line);
            // The fifty CRLF-separated lines give both memos room to scroll by three.
            lines += line + "\r\n";
        }
        view->Items()->EndUpdate();
        memo->SetText(lines);
        box->SetText(lines);
        // The choice starts at item 0, which the first test expects to stay and the second test
        // expects to step to 1.
        combo->SetItemIndex(0);

        page = TempFolder() + "mg_wheel_" + IntToStr(static_cast<int>(getpid())) + ".html";
        FILE* f = std::fopen(NativePath(page).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // A 2000-pixel-tall block gives the page room to scroll; the cases expect 60 pixels per
        // notch.
        std::fputs("<html><body><div style='height: 2000px'>x</div></body></html>", f);
        std::fclose(f);
        browser->Navigate(AnsiToWide(page));
        form->Show();
        Pump();
    }
    void TearDown() override
    {
        FormsShutdown();
        ControlsTest::TearDown();
        DeleteFile(page);
    }

    // One notch towards the user with the pointer over the control's middle.
    void WheelOver(TControl* control)
    {
        const POINT p = ScreenPoint(control, control->Width() / 2, control->Height() / 2);
        SetCursorPos(p.x, p.y);
        // A negative delta is one notch towards the user; the cast carries it through the unsigned
        // parameter.
        mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
        // The wheel message is delivered here, before the caller reads any position.
        Pump();
    }

    AnsiString page;
    TForm* form = nullptr;
    TDrawGrid* grid = nullptr;
    TListBox* list = nullptr;
    TMemo* memo = nullptr;
    TCppWebBrowser* browser = nullptr;
    TListView* view = nullptr;
    TComboBox* combo = nullptr;
    TPanel* panel = nullptr;
    TMemo* box = nullptr;
};

}  // namespace

TEST_F(WheelTest, TheControlUnderThePointerTakesTheWheelAndWhatNoneTakesGoesToTheFocus)
{
    struct TCase {
        const char* what;
        TControl* under;
        std::function<int()> place;  // where the control under the pointer is
        int moved;                   // how far a notch moves it
        int boxMoved;                // how far the focused box scrolls
    };
    // Where the control under the pointer does not take the wheel, its place stays and the focused
    // box scrolls three lines instead.
    const TCase cases[] = {
        {"a grid moves a row", grid, [&] { return grid->Row(); }, 1, 0},
        {"a list box scrolls three lines", list, [&] { return list->TopIndex(); }, 3, 0},
        {"a memo scrolls three lines", memo, [&] { return memo->TopLine(); }, 3, 0},
        {"a page scrolls three lines", browser, [&] { return browser->ScrollTop(); }, 60, 0},
        {"a list view scrolls three rows", view, [&] { return view->TopIndex(); }, 3, 0},
        {"a closed drop-down list it passes over keeps its choice: the focus has the wheel", combo,
         [&] { return combo->ItemIndex(); }, 0, 3},
        {"a panel: the focus has the wheel", panel, [] { return 0; }, 0, 3},
        {"the focused box itself", box, [&] { return box->TopLine(); }, 3, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Focus goes back to the box each case, so the box is the fallback target every time.
        box->SetFocus();
        Pump();
        ASSERT_TRUE(box->Focused());
        const int before = c.place();
        const int boxBefore = box->TopLine();
        WheelOver(c.under);
        // Differences, not absolute values: the box's top line accumulates over the combo, panel
        // and box cases, three lines each.
        EXPECT_EQ(c.place() - before, c.moved);
        EXPECT_EQ(box->TopLine() - boxBefore, c.boxMoved);
        EXPECT_TRUE(box->Focused()) << "the wheel moves no focus";
    }
}

TEST_F(WheelTest, AnOpenDropDownListKeepsTheWheelWhereverThePointerIs)
{
    combo->SetFocus();
    Pump();
    // Alt+Down drops the list open while the combo has the focus.
    PressWith(VK_MENU, VK_DOWN);
    ASSERT_TRUE(combo->DroppedDown());
    TCustomListBox* dropped = combo->ListControl();
    ASSERT_EQ(dropped->TopIndex(), 0);
    WheelOver(list);
    EXPECT_EQ(dropped->TopIndex(), 3);
    EXPECT_EQ(list->TopIndex(), 0);
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 0);
    // Escape closes the list; the combo keeps the focus for the next notch.
    Press(VK_ESCAPE);
    // Closed and focused, it steps its choice under the pointer.
    WheelOver(combo);
    EXPECT_EQ(combo->ItemIndex(), 1);
}
