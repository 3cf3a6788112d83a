// A form with a menu bar, a panel, buttons, a status bar, an edit, a memo, a combo box,
// a list box, a check list box and a data grid over a small table shown through the SDL2 display on a real
// (virtual) X server: CTest runs this under tests/with-xvfb as
// vcl.sdl_under_xvfb; without an X display it skips. The screenshot is also
// written to sdl_form.png in the working folder for a look by eye.
#include "tests/platform/vcl/SdlForm.h"

#include <cstdlib>

#include "tests/platform/db/DbTestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckListBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/StatusBar.h"
#include "platform/win/User.h"

TEST_F(SdlForm, ShowsAFormWithItsControls)
{

    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 40, 480, 330);
    form->SetColor(clWhite);
    form->SetCaption("Marrowgate");
    auto* menu = New<TMainMenu>(form);
    for (const char* caption : {"&File", "&View", "&Help"}) {
        auto* item = New<TMenuItem>(form);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    form->SetMenu(menu);
    auto* panel = New<TPanel>(form);
    panel->SetParent(form);
    panel->SetAlign(alTop);
    panel->SetHeight(50);
    panel->SetColor(clYellow);
    panel->SetCaption("");
    auto* ok = New<TButton>(form);
    ok->SetParent(panel);
    ok->SetBounds(10, 12, 75, 25);
    ok->SetCaption("OK");
    auto* cancel = New<TButton>(form);
    cancel->SetParent(panel);
    cancel->SetBounds(95, 12, 75, 25);
    cancel->SetCaption("Cancel");
    auto* status = New<TStatusBar>(form);
    status->SetParent(form);
    status->Panels()->Add()->SetText("Ready");
    status->Panels()->Add()->SetWidth(100);
    auto* edit = New<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(10, 60, 120, 21);
    edit->SetText("EURUSD");
    auto* combo = New<TComboBox>(form);
    combo->SetParent(form);
    combo->SetStyle(csDropDownList);
    combo->SetBounds(140, 60, 120, 21);
    combo->Items()->Add("EURUSD");
    combo->Items()->Add("GBPUSD");
    combo->SetItemIndex(1);
    auto* memo = New<TMemo>(form);
    memo->SetParent(form);
    memo->SetBounds(10, 90, 120, 80);
    memo->SetScrollBars(ssVertical);
    memo->Lines()->Add("Buy at 1.0850");
    memo->Lines()->Add("Target 1.0900");
    auto* list = New<TListBox>(form);
    list->SetParent(form);
    list->SetBounds(140, 90, 100, 80);
    list->Items()->Add("M15");
    list->Items()->Add("H1");
    list->Items()->Add("D1");
    list->SetItemIndex(1);
    auto* checks = New<TCheckListBox>(form);
    checks->SetParent(form);
    checks->SetBounds(250, 90, 110, 80);
    checks->Items()->Add("E-mail");
    checks->Items()->Add("SMS");
    checks->SetChecked(0, true);
    auto* people = New<TPeopleDataSet>(form);
    auto* source = New<TDataSource>(form);
    source->SetDataSet(people);
    people->Open();
    auto* grid = New<TDBGrid>(form);
    grid->SetParent(form);
    grid->SetBorderStyle(bsNone);
    grid->SetBounds(10, 176, 460, 62);
    grid->SetOptions(grid->Options() + TDBGridOptions{dgRowSelect, dgAlwaysShowSelection});
    for (const char* name : {"ID", "Name", "Salary", "Hired"})
        grid->Columns()->Add()->SetFieldName(name);
    grid->SetDataSource(source);
    form->Show();
    HDC dc = Shoot(form, "sdl_form.png");
    ASSERT_NE(dc, nullptr);
    const COLORREF face = ColorToRGB(clBtnFace);
    // The menu bar takes the top row; the client area starts below it.
    const int bar = GetSystemMetrics(SM_CYMENU);
    ASSERT_GT(bar, 0);
    EXPECT_EQ(GetPixel(dc, 400, bar / 2), ColorToRGB(clMenu));
    int ink = 0;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < bar; ++y)
            ink += GetPixel(dc, x, y) == ColorToRGB(clMenuText) ? 1 : 0;
    EXPECT_GT(ink, 20) << "the captions File, View and Help are written on the bar";
    // The panel's yellow beside the buttons, the buttons' face on it, the
    // form's white below, the status bar's face at the bottom.
    EXPECT_EQ(GetPixel(dc, 250, bar + 25), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(dc, 10 + 5, bar + 12 + 20), face);
    EXPECT_EQ(GetPixel(dc, 95 + 70, bar + 12 + 20), face);
    EXPECT_EQ(GetPixel(dc, 420, bar + 120), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 150, 330 - 10), face);
    // The edit's white field beyond its text, and text in it.
    EXPECT_EQ(GetPixel(dc, 10 + 110, bar + 70), RGB(255, 255, 255));
    auto darkIn = [dc](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (GetPixel(dc, x, y) == RGB(0, 0, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(darkIn(12, bar + 62, 60, bar + 79));
    // The combo box's text in its field and its button's face.
    EXPECT_TRUE(darkIn(143, bar + 63, 200, bar + 79));
    EXPECT_EQ(GetPixel(dc, 260 - 2 - 17 + 3, bar + 60 + 4), face);
    // The memo's lines and its vertical bar.
    EXPECT_TRUE(darkIn(12, bar + 92, 100, bar + 120));
    // The list box's selected item in the highlight colour.
    EXPECT_EQ(GetPixel(dc, 140 + 90, bar + 90 + 2 + 13 + 6), ColorToRGB(clHighlight));
    // The check list box's check mark on its first item.
    EXPECT_TRUE(darkIn(252, bar + 92, 252 + 15, bar + 92 + 13));
    // The grid: a title in the fixed colour with text, the current record's
    // row in the highlight colour, the next record's name in black.
    const RECT title = grid->CellRect(2, 0);
    const RECT current = grid->CellRect(2, 1);
    const RECT next = grid->CellRect(2, 2);
    ASSERT_GT(next.bottom, next.top);
    const int gridTop = bar + 176;
    EXPECT_EQ(GetPixel(dc, 10 + title.right - 3, gridTop + title.top + 3), face);
    EXPECT_TRUE(darkIn(10 + title.left, gridTop + title.top, 10 + title.right, gridTop + title.bottom));
    EXPECT_EQ(GetPixel(dc, 10 + current.right - 3, gridTop + current.top + 3), ColorToRGB(clHighlight));
    EXPECT_TRUE(darkIn(10 + next.left, gridTop + next.top, 10 + next.right, gridTop + next.bottom));
    // The buttons have frames: a dark pixel at each button's bottom-right.
    EXPECT_NE(GetPixel(dc, 10 + 74, bar + 12 + 24), face);
}

namespace {

// What the timer saw while the message ran: whether the form behind could
// still be used.
bool g_formEnabledDuringMessage = true;
HWND g_formBehind = nullptr;

void WhileTheMessageRuns(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_formEnabledDuringMessage = IsWindowEnabled(g_formBehind) != FALSE;
    // Keys typed anywhere while a message runs are the message's: Enter ends it.
    keybd_event(VK_RETURN, 0, 0, 0);
    keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace

// A message shown by the framework shuts out every other window of the
// program while it runs, as a modal form does: a click on the window behind
// cannot bring that window over it (the window manager keeps the message
// above the windows it is modal for). Enabled again once it has gone.
TEST_F(SdlForm, AMessageShutsOutTheWindowsBehindIt)
{
    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBounds(40, 40, 320, 200);
    form->SetCaption("Behind");
    form->Show();
    Application->ProcessMessages();
    g_formBehind = form->Handle();
    g_formEnabledDuringMessage = true;
    ASSERT_NE(SetTimer(nullptr, 0, 300, WhileTheMessageRuns), 0u);
    ShowMessage("The server cannot be reached.");
    EXPECT_FALSE(g_formEnabledDuringMessage);
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}
