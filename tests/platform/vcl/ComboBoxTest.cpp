// Combo boxes: items with objects through CB_* messages, ItemIndex and Text
// from code without events, choosing in the drop-down list window with the
// mouse and the keys, the combo-box information, owner drawing, the edit of
// the drop-down style.
#include "tests/platform/vcl/EditControlsTest.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/ComboBox.h"
#include "platform/win/Display.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// Builds combo boxes on the fixture's form and records their events in log in the order they fire.
class ComboBoxTest : public EditControlsTest {
protected:
    TComboBox* MakeCombo(TComboBoxStyle style, int count)
    {
        auto* combo = New<TComboBox>(form);
        combo->SetParent(form);
        combo->SetStyle(style);
        combo->SetBounds(10, 10, 150, 30);
        for (int i = 0; i < count; ++i)
            combo->Items()->AddObject("pair " + std::to_string(i), ObjectFromInt(10 * i));
        // The four handlers append a name to log, so tests can compare the exact order of events.
        combo->OnChange = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("change"); });
        combo->OnSelect = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("select"); });
        combo->OnDropDown = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("dropdown"); });
        combo->OnCloseUp = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("closeup"); });
        // The form is shown and messages are pumped before returning, so the combo box has a
        // handle and is visible.
        form->Show();
        Pump();
        return combo;
    }
    POINT ListItemPoint(TComboBox* combo, int index)
    {
        TCustomListBox* list = combo->ListControl();
        const RECT r = list->ItemRect(index);
        // The point is 20 pixels into the list at the middle of the item's height, converted to
        // screen coordinates for the synthesized clicks.
        POINT p{20, (r.top + r.bottom) / 2};
        ::ClientToScreen(list->Handle(), &p);
        return p;
    }

    std::vector<std::string> log;
};

}  // namespace

TEST_F(ComboBoxTest, ItemIndexAndTextFromCodeFireNoEvents)
{
    TComboBox* combo = MakeCombo(csDropDownList, 5);
    EXPECT_EQ(combo->Height(), 21);
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "pair 2");
    // SetItemIndex reaches the native selection, and CB_SETCURSEL sent directly is read back by
    // ItemIndex.
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCURSEL, 0, 0), 2);
    SendMessageA(combo->Handle(), CB_SETCURSEL, 4, 0);
    EXPECT_EQ(combo->ItemIndex(), 4);
    // On a drop-down list, SetText selects the matching item.
    combo->SetText("pair 1");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(IntFromObject(combo->Items()->Objects(3)), 30);
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETITEMDATA, 3, 0), 30);
    // None of these changes made from code fire events.
    EXPECT_TRUE(log.empty());
    // Items before the selection move it along; deleting it clears it.
    combo->Items()->Insert(0, "first");
    // Inserting at 0 shifts the selection from 1 to 2.
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "pair 1");
    // Deleting index 2, the selected item, clears ItemIndex and Text; the 6 items become 5.
    combo->Items()->Delete(2);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(combo->Items()->Count(), 5);
    combo->Clear();
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(ComboBoxTest, TheListDropsInItsOwnWindowAndAClickChooses)
{
    TComboBox* combo = MakeCombo(csDropDownList, 5);
    combo->SetItemIndex(0);
    // (140,10) lies near the right edge of the 150-wide box, on the drop-down button.
    const POINT p = ScreenPoint(combo, 140, 10);
    Click(p.x, p.y);
    Pump();
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0), TRUE);
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown"}));
    HWND list = combo->ListControl()->Handle();
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_NE(list, combo->Handle());
    RECT lr{};
    GetWindowRect(list, &lr);
    RECT cr{};
    GetWindowRect(combo->Handle(), &cr);
    EXPECT_EQ(lr.top, cr.bottom);
    // Five items of 13 pixels plus 2 for the border give 67.
    EXPECT_EQ(lr.bottom - lr.top, 5 * 13 + 2);
    // The focus stays with the combo box.
    EXPECT_TRUE(combo->Focused());
    const POINT item = ListItemPoint(combo, 3);
    // Moving the pointer first lets the list track the hover before the click.
    MouseMove(item.x, item.y);
    Pump();
    Click(item.x, item.y);
    Pump();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(combo->Text(), "pair 3");
    // Choosing an item fires change and select before closeup.
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "change", "select", "closeup"}));
}

TEST_F(ComboBoxTest, AClickOutsideOrEscapeCancelsAndEnterChooses)
{
    TComboBox* combo = MakeCombo(csDropDownList, 5);
    combo->SetItemIndex(1);
    combo->SetDroppedDown(true);
    ASSERT_TRUE(combo->DroppedDown());
    const POINT outside = ScreenPoint(combo, 100, 200);
    Click(outside.x, outside.y);
    Pump();
    // The outside click closes the list without choosing, so item 1 stays selected.
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 1);
    log.clear();
    combo->SetFocus();
    Pump();
    PressWith(VK_MENU, VK_DOWN);
    ASSERT_TRUE(combo->DroppedDown());
    // Down moves only the highlight in the open list, so ItemIndex stays 1 and Escape discards the
    // move.
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 1);
    Press(VK_ESCAPE);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 1);
    // F4 opens the list again, and Down followed by Enter chooses item 2.
    Press(VK_F4);
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_EQ(combo->ItemIndex(), 2);
    // Escape gives only dropdown and closeup, while Enter adds change and select between them.
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "closeup", "dropdown", "change", "select", "closeup"}));
    // With the list closed the arrows choose at once.
    log.clear();
    Press(VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 3);
    // Every item starts with "pair", so typing 'p' moves on from item 3 to item 4.
    TypeText("p");
    EXPECT_EQ(combo->ItemIndex(), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"change", "select", "change", "select"}));
}

TEST_F(ComboBoxTest, TheComboBoxInformationNamesTheButtonAndTheListWindow)
{
    TComboBox* combo = MakeCombo(csDropDownList, 3);
    COMBOBOXINFO info{};
    // cbSize must be the 32-bit size; the value 12 set below is rejected.
    info.cbSize = COMBOBOXINFO_SIZE32;
    ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
    EXPECT_EQ(info.hwndCombo, combo->Handle());
    EXPECT_EQ(info.hwndList, combo->ListControl()->Handle());
    const RECT c = combo->ClientRect();
    // The button sits 2 pixels inside the client rectangle's right, top and bottom and is as wide
    // as a vertical scroll bar.
    EXPECT_EQ(info.rcButton.right, c.right - 2);
    EXPECT_EQ(info.rcButton.right - info.rcButton.left, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(info.rcButton.top, 2);
    EXPECT_EQ(info.rcButton.bottom, c.bottom - 2);
    EXPECT_EQ(info.stateButton, 0u);
    combo->SetDroppedDown(true);
    ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
    EXPECT_EQ(info.stateButton, STATE_SYSTEM_PRESSED);
    combo->SetDroppedDown(false);
    // The messages the drive and filter combos use.
    SendMessageA(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0), TRUE);
    EXPECT_TRUE(IsWindowVisible(info.hwndList));
    SendMessageA(combo->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_FALSE(IsWindowVisible(info.hwndList));
    info.cbSize = 12;
    EXPECT_FALSE(GetComboBoxInfo(combo->Handle(), &info));
}

TEST_F(ComboBoxTest, OwnerDrawnCombosDrawTheFieldAndTheListItems)
{
    TComboBox* combo = MakeCombo(csOwnerDrawFixed, 3);
    std::vector<std::string> drawn;
    combo->OnDrawItem =
        TDrawItemEvent::FromFunction([&](TWinControl* control, int index, const RECT& rect, TOwnerDrawState state) {
            auto* c = static_cast<TComboBox*>(control);
            c->Canvas()->Brush()->SetColor(clLime);
            c->Canvas()->FillRect(rect);
            // Each draw records its index, with "e" added when the field rather than a list item
            // is drawn.
            drawn.push_back(std::to_string(index) + (state.Contains(odComboBoxEdit) ? "e" : ""));
        });
    combo->SetItemIndex(1);
    combo->Repaint();
    EXPECT_EQ(drawn, (std::vector<std::string>{"1e"}));
    const RECT field = combo->ItemFieldRect();
    // The clLime fill reads back as kGreen inside the field.
    EXPECT_EQ(ClientPixel(combo->Handle(), field.left + 2, field.top + 2), kGreen);
    drawn.clear();
    combo->SetDroppedDown(true);
    combo->ListControl()->Repaint();
    // The open list draws items 0..2, none of them with the field flag.
    EXPECT_EQ(drawn, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(ClientPixel(combo->ListControl()->Handle(), 5, 5), kGreen);
}

TEST_F(ComboBoxTest, TheDropDownStyleEditsFreeTextAndTypingFiresOnChange)
{
    TComboBox* combo = MakeCombo(csDropDown, 3);
    ASSERT_NE(combo->EditControl(), nullptr);
    combo->SetFocus();
    Pump();
    TypeText("EUR");
    EXPECT_EQ(combo->Text(), "EUR");
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Each typed letter fires one change, three for "EUR", and free text matches no item.
    EXPECT_EQ(log, (std::vector<std::string>{"change", "change", "change"}));
    log.clear();
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "pair 2");
    EXPECT_EQ(combo->EditControl()->Text(), "pair 2");
    combo->SetText("free");
    EXPECT_EQ(combo->EditControl()->Text(), "free");
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Matching ignores case, so "PAIR 1" selects item 1.
    combo->SetText("PAIR 1");
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SetText("free");
    EXPECT_TRUE(log.empty());
    // Down from free text chooses item 0 and puts its text in the edit.
    Press(VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), "pair 0");
}

TEST_F(ComboBoxTest, TheListIsAPopUpOfItsOwnThatClosesWhenTheProgramLosesActivation)
{
    TComboBox* combo = MakeCombo(csDropDownList, 3);
    combo->SetFocus();
    Pump();
    Press(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    HWND list = combo->ListControl()->Handle();
    // A caption-less tool window above the others, which the form keeps
    // active (a desktop shows it as a pop-up menu).
    const auto style = static_cast<DWORD>(GetWindowLongA(list, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(list, GWL_EXSTYLE));
    EXPECT_NE(style & WS_POPUP, 0u);
    EXPECT_NE(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0u);
    EXPECT_NE(exStyle & WS_EX_TOPMOST, 0u);
    // Opening the list did not take activation away from the form.
    EXPECT_EQ(GetActiveWindow(), form->Handle());
    // Another program takes the focus: the list closes, choosing nothing.
    log.clear();
    DisplayActivated(nullptr, false);
    Pump();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_FALSE(IsWindowVisible(list));
    // Only closeup fires, with no change or select.
    EXPECT_EQ(log, (std::vector<std::string>{"closeup"}));
}

TEST_F(ComboBoxTest, TheWheelScrollsTheOpenListAndStepsTheChoiceOfAClosedOne)
{
    // Twenty items in a list of eight lines: the top line is at most 12.
    TComboBox* combo = MakeCombo(csDropDownList, 20);
    combo->SetItemIndex(0);
    combo->SetFocus();
    Pump();
    const POINT field = ScreenPoint(combo, 40, 10);
    // Puts the pointer over the field and sends one wheel event of the given notches; negative
    // values move towards the user.
    const auto wheel = [&](int notches) {
        SetCursorPos(field.x, field.y);
        mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(notches * WHEEL_DELTA), 0);
        Pump();
    };
    PressWith(VK_MENU, VK_DOWN);
    ASSERT_TRUE(combo->DroppedDown());
    TCustomListBox* list = combo->ListControl();
    ASSERT_EQ(list->TopIndex(), 0);
    log.clear();
    // Three lines a notch, no further than the last line.
    wheel(-1);
    // One notch scrolls three lines, so the top line goes from 0 to 3.
    EXPECT_EQ(list->TopIndex(), 3);
    wheel(-4);
    // Four more notches would reach 15 but stop at 12, the last possible top line for 20 items in
    // 8 lines.
    EXPECT_EQ(list->TopIndex(), 12);
    wheel(1);
    EXPECT_EQ(list->TopIndex(), 9);
    // Nothing chosen, the highlight kept, the list still open.
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(log.empty());
    Press(VK_ESCAPE);
    ASSERT_FALSE(combo->DroppedDown());
    // Closed: a notch chooses the next or the previous item, within the list.
    log.clear();
    wheel(-1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    wheel(-1);
    EXPECT_EQ(combo->ItemIndex(), 2);
    // One event of five notches up moves from 2 to 0, stopping at the first item, and fires a
    // single change and select.
    wheel(5);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"change", "select", "change", "select", "change", "select"}));
}

TEST_F(ComboBoxTest, TheWheelOverTheListAClickOpenedScrollsItEvenWhenItCameBeforeTheClickWasHandled)
{
    // Twenty items in a list of eight lines, the first chosen.
    TComboBox* combo = MakeCombo(csDropDownList, 20);
    combo->SetItemIndex(0);
    RECT box{};
    GetWindowRect(combo->Handle(), &box);
    // A busy program finds it all waiting at once: the click on the button
    // that opens the list, the pointer moved onto the list's place below the
    // box, three notches towards the user.
    const POINT button = ScreenPoint(combo, 140, 10);
    Click(button.x, button.y);
    // This point lies 50 pixels below the box, inside the list's place once it opens, as checked
    // below.
    MouseMove(box.left + 40, box.bottom + 50);
    for (int i = 0; i < 3; ++i)
        mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
    // The click, the move and the three wheel events are all handled in one pump.
    Pump();
    ASSERT_TRUE(combo->DroppedDown());
    TCustomListBox* list = combo->ListControl();
    RECT shown{};
    GetWindowRect(list->Handle(), &shown);
    ASSERT_TRUE(PtInRect(&shown, POINT{box.left + 40, box.bottom + 50}));
    // The open list scrolled, three lines a notch; the choice stays.
    EXPECT_EQ(list->TopIndex(), 9);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown"}));
    // A notch back, with the list open when it comes.
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(WHEEL_DELTA), 0);
    Pump();
    // One notch back moves the top line from 9 to 6.
    EXPECT_EQ(list->TopIndex(), 6);
    EXPECT_TRUE(combo->DroppedDown());
    Press(VK_ESCAPE);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), "pair 0");
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "closeup"}));
}
