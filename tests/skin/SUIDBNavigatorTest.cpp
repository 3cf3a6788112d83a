// The skinned data navigator over the people table: sizing, enabling across
// the dataset's states, the delete confirmation, the repeat of prior and
// next, keys and hints.
#include <gtest/gtest.h>

#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Timer.h"
#include "platform/win/User.h"
#include "skin/SUIDBCtrls.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/skin/SkinTest.h"

#include <string>
#include <vector>

namespace {

// Each test starts with a 400 by 200 form that holds an open people dataset, a data source over it
// and a navigator bound to that source. Every OnClick and BeforeAction the navigator fires appends
// its button to clicks or befores, so a test can check which handlers ran and in what order.
class SuiDBNavigatorTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 400, 200);
        people = New<TPeopleDataSet>(form);
        source = New<TDataSource>(form);
        source->SetDataSet(people);
        // The dataset is opened before the navigator is attached, so the navigator's first state
        // is that of an active dataset on its first record.
        people->Open();
        nav = New<TsuiDBNavigator>(form);
        nav->SetParent(form);
        nav->SetDataSource(source);
        nav->OnClick = ENavClick::FromFunction([this](TObject*, TNavigateBtn b) { clicks.push_back(b); });
        nav->BeforeAction = ENavClick::FromFunction([this](TObject*, TNavigateBtn b) { befores.push_back(b); });
        // Showing the form and pumping lets the handles and queued layout settle before any size
        // or flag is read.
        form->Show();
        Pump();
    }

    // Walks nbFirst to nbRefresh in enum order and keeps only the visible buttons' widths, so
    // three visible buttons give three entries.
    [[nodiscard]] std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (int i = nbFirst; i <= nbRefresh; ++i) {
            TsuiNavButton* button = nav->Buttons(static_cast<TNavigateBtn>(i));
            if (button->Visible())
                widths.push_back(button->Width());
        }
        return widths;
    }

    // One character per button in enum order, hidden buttons included, '1' for enabled:
    // "0011111001" has first, prior, post and cancel off and the rest on.
    [[nodiscard]] std::string Enabled() const
    {
        std::string flags;
        for (int i = nbFirst; i <= nbRefresh; ++i)
            flags += nav->Buttons(static_cast<TNavigateBtn>(i))->Enabled() ? '1' : '0';
        return flags;
    }

    TForm* form = nullptr;
    TPeopleDataSet* people = nullptr;
    TDataSource* source = nullptr;
    TsuiDBNavigator* nav = nullptr;
    std::vector<TNavigateBtn> clicks;
    std::vector<TNavigateBtn> befores;
};

}  // namespace

// Ten buttons on 250 pixels get 25 each, so nbLast, the fourth, starts at 3 * 25 = 75.
TEST_F(SuiDBNavigatorTest, TheButtonsShareTheWidth)
{
    EXPECT_EQ(nav->Width(), 250);
    EXPECT_EQ(Widths(), std::vector<int>(10, 25));
    EXPECT_EQ(nav->Buttons(nbLast)->Left(), 75);
    EXPECT_EQ(nav->Buttons(nbLast)->Height(), 30);
    // Not aligned: cut to a multiple of the count.
    nav->SetWidth(253);
    // 253 / 10 is 25 with 3 left over, and the width drops back to 10 * 25.
    EXPECT_EQ(nav->Width(), 250);
    // Three visible: the hidden ones stand past the right edge.
    nav->SetVisibleButtons(TButtonSet{nbFirst, nbNext, nbPost});
    // 90 over three visible buttons is 30 each, and nbNext, the second visible one, starts at 30.
    nav->SetBounds(0, 0, 90, 30);
    EXPECT_EQ(Widths(), (std::vector<int>{30, 30, 30}));
    EXPECT_EQ(nav->Buttons(nbNext)->Left(), 30);
    EXPECT_GT(nav->Buttons(nbPrior)->Left(), nav->Width());
    // Aligned: the three pixels left go to the buttons the accumulator picks.
    nav->SetVisibleButtons(AllNavigateButtons);
    // With alTop the form imposes 253, so the remainder stays: seven buttons of 25 and three of 26
    // make 175 + 78 = 253.
    form->SetClientWidth(253);
    nav->SetAlign(alTop);
    ASSERT_EQ(nav->Width(), 253);
    const std::vector<int> widths = Widths();
    ASSERT_EQ(widths.size(), 10U);
    std::vector<int> wide;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] == 26)
            wide.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(wide, (std::vector<int>{1, 5, 8}));
    // Back to alNone so the next SetBounds is not overridden by the form's width.
    nav->SetAlign(alNone);
    // None visible counts as one: no division by zero.
    nav->SetVisibleButtons(TButtonSet{});
    nav->SetBounds(0, 0, 5, 5);
    EXPECT_GE(nav->Width(), 20);
    EXPECT_GE(nav->Height(), 18);
}

TEST_F(SuiDBNavigatorTest, ButtonsFollowTheDatasetsState)
{
    // first prior next last insert delete edit post cancel refresh
    EXPECT_EQ(Enabled(), "0011111001");
    // Leaving the first record turns first and prior on.
    nav->BtnClick(nbNext);
    EXPECT_EQ(Enabled(), "1111111001");
    nav->BtnClick(nbLast);
    EXPECT_TRUE(people->Eof());
    EXPECT_EQ(Enabled(), "1100111001");
    // In edit state next, last and edit go off, and post and cancel come on.
    nav->BtnClick(nbEdit);
    EXPECT_EQ(people->State(), dsEdit);
    EXPECT_EQ(Enabled(), "1100110111");
    nav->BtnClick(nbCancel);
    EXPECT_EQ(Enabled(), "1111111001") << "the cancelled record is no longer at the end";
    // An inactive source, a disabled navigator, no source: all off.
    people->Close();
    EXPECT_EQ(Enabled(), "0000000000");
    people->Open();
    nav->SetEnabled(false);
    EXPECT_EQ(Enabled(), "0000000000");
    nav->SetEnabled(true);
    EXPECT_EQ(Enabled(), "0011111001");
    nav->SetDataSource(nullptr);
    EXPECT_EQ(Enabled(), "0000000000");
}

// With the dataset closed a click still reaches OnClick but not BeforeAction; after reopening,
// nbLast runs BeforeAction and lands on the last person.
TEST_F(SuiDBNavigatorTest, AnInactiveSourceRunsOnlyOnClick)
{
    people->Close();
    nav->BtnClick(nbNext);
    EXPECT_TRUE(befores.empty());
    EXPECT_EQ(clicks, (std::vector<TNavigateBtn>{nbNext}));
    people->Open();
    nav->BtnClick(nbLast);
    EXPECT_EQ(befores, (std::vector<TNavigateBtn>{nbLast}));
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Eve");
}

// TScopedDialogs records each confirmation request and answers it with the scripted result instead
// of showing a window.
TEST_F(SuiDBNavigatorTest, DeleteAsksUnlessTold)
{
    TScopedDialogs dialogs;
    dialogs->Answer(mrCancel);
    nav->BtnClick(nbDelete);
    ASSERT_EQ(dialogs->Requests().size(), 1U);
    EXPECT_EQ(dialogs->Requests()[0].text, "Delete record?");
    EXPECT_EQ(people->RecordCount(), 5) << "Cancel keeps the record";
    EXPECT_EQ(clicks, (std::vector<TNavigateBtn>{nbDelete})) << "OnClick runs still";
    dialogs->Answer(mrOk);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(people->RecordCount(), 4);
    // With confirmation off the delete runs unasked, so the count stays at the two requests made
    // before.
    nav->SetConfirmDelete(false);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(people->RecordCount(), 3);
    EXPECT_EQ(dialogs->Requests().size(), 2U);
}

// With next held, nothing happens through 399 ms, one step comes at 400 ms and another after each
// further 100 ms, so RecNo goes 1, 2, 3. The release adds its own click, and no step follows once
// the button is up.
TEST_F(SuiDBNavigatorTest, PriorAndNextRepeatAfter400ThenEvery100Milliseconds)
{
    EXPECT_TRUE(nav->Buttons(nbNext)->AllowTimer());
    EXPECT_TRUE(nav->Buttons(nbPrior)->AllowTimer());
    EXPECT_FALSE(nav->Buttons(nbLast)->AllowTimer());
    TsuiNavButton* next = nav->Buttons(nbNext);
    MouseDown(next, 5, 5);
    clock.Advance(399);
    Pump();
    EXPECT_EQ(people->RecNo(), 1);
    clock.Advance(1);
    Pump();
    EXPECT_EQ(people->RecNo(), 2);
    clock.Advance(100);
    Pump();
    EXPECT_EQ(people->RecNo(), 3);
    MouseUp(next, 5, 5);
    EXPECT_EQ(people->RecNo(), 4) << "and the click of the release";
    clock.Advance(500);
    Pump();
    EXPECT_EQ(people->RecNo(), 4);
}

// Answering WM_GETDLGCODE with DLGC_WANTARROWS lets arrow keys reach the navigator instead of
// moving focus. From nbFirst, two Rights land on nbNext.
TEST_F(SuiDBNavigatorTest, KeysMoveTheFocusedButtonAndSpaceClicksIt)
{
    nav->SetTabStop(true);
    nav->SetFocus();
    EXPECT_EQ(SendMessageA(nav->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    EXPECT_EQ(nav->FocusedButton(), nbNext);
    Press(VK_SPACE);
    EXPECT_EQ(people->RecNo(), 2);
    // Left past hidden buttons stops at the first, even hidden.
    nav->SetVisibleButtons(TButtonSet{nbNext, nbLast});
    Press(VK_LEFT);
    EXPECT_EQ(nav->FocusedButton(), nbFirst);
    Press(VK_RIGHT);
    EXPECT_EQ(nav->FocusedButton(), nbNext);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    EXPECT_EQ(nav->FocusedButton(), nbLast) << "no visible button after Last";
}

// Line i of the list replaces the hint of button i. Buttons past the list's three lines keep their
// defaults.
TEST_F(SuiDBNavigatorTest, HintsReplaceTheDefaultsLineByLine)
{
    EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), "First record");
    EXPECT_EQ(nav->Buttons(nbRefresh)->Hint(), "Refresh data");
    TStringList hints;
    hints.Add("Start");
    hints.Add("");
    hints.Add("Forward");
    nav->SetHints(&hints);
    EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), "Start");
    EXPECT_EQ(nav->Buttons(nbPrior)->Hint(), "Prior record") << "an empty line keeps the default";
    EXPECT_EQ(nav->Buttons(nbNext)->Hint(), "Forward");
    EXPECT_EQ(nav->Buttons(nbLast)->Hint(), "Last record");
}

// The ten buttons are child controls, yet GetChildren reports none of them.
TEST_F(SuiDBNavigatorTest, TheButtonsAreNeverWrittenAsChildren)
{
    ASSERT_EQ(nav->ControlCount(), 10);
    int children = 0;
    nav->GetChildren([&children](TComponent*) { ++children; }, form);
    EXPECT_EQ(children, 0);
}
