// What the keyboard does in the program's editors, as their form files set
// it up: every number edit selects all of its text on entry, so a value
// typed after Tab replaces the old one; Ctrl+V pastes a number; every edit
// whose text goes to a server column takes no more than the column holds;
// Enter presses the editor's marked button unless a memo, a grid or an open
// drop-down list takes it.
#include "app/newUser.h"
#include "forms/AddStrategyForm.h"
#include "forms/FormAddTicket.h"
#include "forms/FormAdminAddCurency.h"
#include "forms/FormCurrencyAdmin.h"
#include "forms/FormUserAdmin.h"
#include "forms/addUser.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/Field.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Beeper.h"
#include "platform/win/Clipboard.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "skin/SUIMemo.h"
#include "tests/app/Keystrokes.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class EditorKeysTest : public TCreatedProgramTest {
protected:
    static void Settle() { Application->ProcessMessages(); }

    static void Key(BYTE vk, bool up) { keybd_event(vk, 0, up ? KEYEVENTF_KEYUP : 0, 0); }

    static void Press(BYTE vk)
    {
        Key(vk, false);
        Key(vk, true);
        Settle();
    }

    static void PressWith(BYTE modifier, BYTE vk)
    {
        Key(modifier, false);
        Press(vk);
        Key(modifier, true);
        Settle();
    }

    // The characters typed, as the keyboard sends them.
    static void Type(const char* text)
    {
        QueueCharacters(text);
        Settle();
    }

    // One column of the last currency pair.
    static std::string LastPair(const char* column)
    {
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->MyConnection);
        query.SQL()->SetText(
            CFormat("select %s from currency_pair_tbl order by currency_pair_id desc limit 1", column));
        query.Open();
        return query.Fields()->Fields(0)->AsString();
    }

    // Every component of that class in every window, as "Form.component".
    template <typename T>
    static std::map<std::string, T*> Everywhere()
    {
        std::map<std::string, T*> found;
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* form = Screen->Forms(i);
            for (int j = 0; j < form->ComponentCount(); ++j)
                if (auto* component = dynamic_cast<T*>(form->Components(j)))
                    found[std::string(form->Name()) + "." + std::string(component->Name())] = component;
        }
        return found;
    }
};

// --- Number edits --------------------------------------------------------------------------

// Every number edit of every window selects all of its text when it is
// entered, so what is typed replaces the value.
TEST_F(EditorKeysTest, EveryNumberEditSelectsAllOfItsTextOnEntry)
{
    const std::set<std::string> expected = {
        "AddTicketForm.entryEdit",
        "AddTicketForm.exitPriceEdit",
        "AddTicketForm.slEdit",
        "AddTicketForm.target2Edit",
        "AddTicketForm.target3Edit",
        "AddTicketForm.targetEdit",
        "AdminAddCurrencyForm.avgDrawdownEdit",
        "AdminAddCurrencyForm.avgLosingSignalsEdit",
        "AdminAddCurrencyForm.avgPipsEdit",
        "AdminAddCurrencyForm.avgWinningSignalsEdit",
        "AdminAddCurrencyForm.costEdit",
        "AdminAddCurrencyForm.tp1Edit",
        "AdminAddCurrencyForm.tp2Edit",
        "AdminAddCurrencyForm.tp3Edit",
        "ConfigureAllLotsizeForm.positionEdit",
        "ConfigureLotsizeForm.lotsizeEdit",
        "ConfigureLotsizeForm.positionEdit",
    };
    std::set<std::string> seen;
    for (const auto& [name, edit] : Everywhere<TsuiNumberEdit>()) {
        SCOPED_TRACE(name);
        seen.insert(name);
        EXPECT_TRUE(edit->AutoSelect());
        EXPECT_EQ(edit->AutoSelectSigns(), 0);
        edit->SetValue(1234.5);
        edit->SetSelStart(1);
        edit->SetSelLength(0);
        edit->Perform(CM_ENTER);
        EXPECT_EQ(edit->SelStart(), 0);
        EXPECT_EQ(edit->SelLength(), static_cast<int>(edit->Text().size())) << edit->Text();
    }
    EXPECT_EQ(seen, expected);
}

// The currency manager's Add: a cost typed after Tab is the cost saved; a
// statistic pasted with Ctrl+V is the one saved (a paste that is no number is
// refused); Enter in the last edit presses Add.
TEST_F(EditorKeysTest, ACostTypedAfterTabAndAPastedFigureAreSavedAsTyped)
{
    SetClipboardStore(std::make_unique<TMemoryClipboard>());
    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    OnModal[AdminAddCurrencyForm] = [&] {
        editor.currencyEdit->SetText("XAU / USD");
        editor.statusCB->SetFocus();
        Settle();
        Press(VK_TAB);
        ASSERT_TRUE(editor.costEdit->Focused());
        EXPECT_EQ(editor.costEdit->SelLength(), 4) << "all of 0.00";
        Type("12.50");
        EXPECT_EQ(editor.costEdit->Text(), "12.50");
        Press(VK_TAB);
        EXPECT_FALSE(editor.costEdit->Focused());
        EXPECT_EQ(editor.costEdit->Text(), "12.50");

        editor.avgPipsEdit->SetFocus();
        Settle();
        ClipboardStore().Clear();
        ClipboardStore().SetText("pips");
        PressWith(VK_CONTROL, 'V');
        EXPECT_EQ(editor.avgPipsEdit->Text(), "0.00") << "no number: refused";
        ClipboardStore().Clear();
        ClipboardStore().SetText("40.5");
        PressWith(VK_CONTROL, 'V');
        EXPECT_EQ(editor.avgPipsEdit->Text(), "40.5");
        Press(VK_RETURN);
    };
    CurrencyAdminForm->suiButton2->Click();
    EXPECT_EQ(editor.ModalResult(), mrOk);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|Currency Pair successfully created."});
    EXPECT_EQ(LastPair("name"), "XAU / USD");
    EXPECT_EQ(LastPair("cost"), "12.5");
    EXPECT_EQ(LastPair("average_pips_pcm"), "40.5");
    SetClipboardStore(nullptr);
}

// Keys and pastes into the currency manager's Cost: a key the box refuses
// (a minus: a cost is no debt) beeps and leaves the text as it was; a comma
// where the decimal point belongs is the point, typed or pasted; a paste
// that would leave no number beeps and the text stays. The cost saved is
// the one shown.
TEST_F(EditorKeysTest, KeysAndPastesIntoTheCostAreSavedAsShownOrRefusedWithABeep)
{
    SetClipboardStore(std::make_unique<TMemoryClipboard>());
    auto recording = std::make_unique<TRecordingBeeper>();
    TRecordingBeeper& beeper = *recording;
    SetBeeper(std::move(recording));
    const struct {
        const char* name;
        bool paste;  // else typed, over all of "0.00"
        const char* input;
        const char* shown;
        size_t beeps;
        const char* saved;
    } cases[] = {
        {"typed with a comma", false, "12,50", "12.50", 0, "12.5"},     {"a minus typed", false, "-5", "5", 1, "5"},
        {"a second comma typed", false, "7,2,5", "7.25", 1, "7.25"},    {"letters typed", false, "3a", "3", 1, "3"},
        {"pasted with a comma", true, "3,75", "3.75", 0, "3.75"},       {"a minus pasted", true, "-3", "0.00", 1, "0"},
        {"a thousands comma pasted", true, "1,234.50", "0.00", 1, "0"},
    };
    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        std::size_t beeps = 0;
        OnModal[AdminAddCurrencyForm] = [&] {
            editor.currencyEdit->SetText(CFormat("K%d / USD", ++made));
            editor.costEdit->SetFocus();
            Settle();
            const std::size_t before = beeper.Beeps().size();
            if (c.paste) {
                ClipboardStore().Clear();
                ClipboardStore().SetText(c.input);
                PressWith(VK_CONTROL, 'V');
            } else {
                Type(c.input);
            }
            beeps = beeper.Beeps().size() - before;
            shown = editor.costEdit->Text();
            Press(VK_RETURN);
        };
        CurrencyAdminForm->suiButton2->Click();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(LastPair("name"), std::string(CFormat("K%d / USD", made)));
        EXPECT_EQ(LastPair("cost"), c.saved);
    }
    SetBeeper(nullptr);
    SetClipboardStore(nullptr);
}

// --- Lengths -------------------------------------------------------------------------------

// Every edit whose text goes to a server column takes no more than the
// column holds: user names and passwords 64, names and e-mail 128, pair,
// strategy and data-feed names 255, texts 65535.
TEST_F(EditorKeysTest, EveryEditForAServerColumnTakesNoMoreThanTheColumnHolds)
{
    const std::map<std::string, int> expected = {
        {"AddStrategyForm.datafeedEdit", 255},
        {"AddStrategyForm.descriptionMemo", 65535},
        {"AddStrategyForm.nameEdit", 255},
        {"AddUserForm.emailEdit", 128},
        {"AddUserForm.forenameEdit", 128},
        {"AddUserForm.passwordEdit", 64},
        {"AddUserForm.passwordEdit2", 64},
        {"AddUserForm.surnameEdit", 128},
        {"AddUserForm.usernameEdit", 64},
        {"AdminAddCurrencyForm.currencyEdit", 255},
        {"LoginForm.passwordEdit", 64},
        {"LoginForm.usernameEdit", 64},
        {"NewUserForm.emailEdit", 128},
        {"NewUserForm.forenameEdit", 128},
        {"NewUserForm.password2Edit", 64},
        {"NewUserForm.passwordEdit", 64},
        {"NewUserForm.surnameEdit", 128},
        {"NewUserForm.usernameEdit", 64},
        {"SystemSettingsForm.greetingMemo", 65535},
        {"UserAdminForm.forenameEdit", 128},
        {"UserAdminForm.surnameEdit", 128},
        {"UserAdminForm.usernameEdit", 64},
    };
    SetClipboardStore(std::make_unique<TMemoryClipboard>());
    ClipboardStore().SetText(std::string(300, 'x'));
    std::map<std::string, int> limited;
    for (const auto& [name, edit] : Everywhere<TCustomEdit>()) {
        if (edit->MaxLength() == 0 || dynamic_cast<TsuiNumberEdit*>(edit) != nullptr)
            continue;
        SCOPED_TRACE(name);
        limited[name] = edit->MaxLength();
        // A paste is cut at the limit, as typing stops there.
        if (edit->MaxLength() < 300 && !edit->ReadOnly()) {
            edit->SetText("");
            edit->Perform(WM_PASTE, 0, 0);
            EXPECT_EQ(static_cast<int>(edit->Text().size()), edit->MaxLength());
            edit->SetText("");
        }
    }
    EXPECT_EQ(limited, expected);
    SetClipboardStore(nullptr);
}

// --- Enter ---------------------------------------------------------------------------------

// Enter in the user editor's E-mail box presses Create (its input checks
// answer); in an open drop-down list it chooses from the list, and on the
// subscriptions grid it stays with the grid.
TEST_F(EditorKeysTest, EnterInTheUserEditorPressesCreateUnlessAListOrTheGridTakesIt)
{
    TAddUserForm& editor = *AddUserForm;
    OnModal[AddUserForm] = [&] {
        editor.statusEdit->SetFocus();
        Settle();
        editor.statusEdit->SetDroppedDown(true);
        Press(VK_UP);
        Press(VK_RETURN);
        EXPECT_FALSE(editor.statusEdit->DroppedDown());
        EXPECT_EQ(editor.statusEdit->ItemIndex(), 0) << "chosen from the list";
        editor.suiDBGrid1->SetFocus();
        Settle();
        Press(VK_RETURN);
        EXPECT_TRUE(Dialogs().empty()) << "neither took Create";

        editor.emailEdit->SetFocus();
        Settle();
        Type("new@example.test");
        Press(VK_RETURN);
        ASSERT_EQ(Dialogs().size(), 1u);
        EXPECT_TRUE(Dialogs()[0].starts_with("Datta Input Error|")) << Dialogs()[0];
        EXPECT_TRUE(editor.Visible());
        editor.cancelButton->Click();
    };
    editor.AddUser();
    EXPECT_EQ(editor.ModalResult(), mrCancel);
}

// Enter in the New User window presses Create Account.
TEST_F(EditorKeysTest, EnterInNewUserPressesCreateAccount)
{
    OnModal[NewUserForm] = [this] {
        NewUserForm->emailEdit->SetFocus();
        Settle();
        Type("someone@example.test");
        Press(VK_RETURN);
        ASSERT_EQ(Dialogs().size(), 1u);
        EXPECT_TRUE(Dialogs()[0].starts_with("Form Validation Error|")) << Dialogs()[0];
        NewUserForm->suiButton2->Click();
    };
    NewUserForm->ShowModal();
}

// Enter in the user search's boxes presses Search; on the list it stays with
// the grid.
TEST_F(EditorKeysTest, EnterInTheUserSearchPressesSearchButNotOnTheList)
{
    OnModal[UserAdminForm] = [] {
        UserAdminForm->suiDBGrid1->SetFocus();
        Settle();
        {
            TServerStatementLog log;
            Press(VK_RETURN);
            EXPECT_TRUE(log.Statements("select * from user_tbl where").empty());
        }
        UserAdminForm->usernameEdit->SetFocus();
        Settle();
        Type("member");
        TServerStatementLog log;
        Press(VK_RETURN);
        EXPECT_EQ(log.Statements("select * from user_tbl where username like \"%member%\"").size(), 1u);
        UserAdminForm->suiButton7->Click();
    };
    UserAdminForm->ShowModal();
}

// Enter in a pips box (a spin edit) presses Add Ticket as it does from a
// price box: the box's checks answer (the entry is still empty), and the
// pips typed stay.
TEST_F(EditorKeysTest, EnterInAPipsBoxPressesAddTicket)
{
    TAddTicketForm& editor = *AddTicketForm;
    OnModal[AddTicketForm] = [&] {
        editor.slPipsEdit->SetFocus();
        Settle();
        Type("20");
        Press(VK_RETURN);
        ASSERT_EQ(Dialogs().size(), 1u) << "Enter pressed nothing";
        EXPECT_EQ(editor.slPipsEdit->Text(), "20");
        EXPECT_TRUE(editor.Visible());
        editor.cancelButton->Click();
    };
    editor.ShowAddTicket();
}

// A memo keeps Enter for its line breaks: the strategy editor's description
// takes it, and Add is pressed only from the name box.
TEST_F(EditorKeysTest, AMemoKeepsEnterForItsLineBreaks)
{
    TAddStrategyForm& editor = *AddStrategyForm;
    TServerStatementLog log;
    OnModal[AddStrategyForm] = [&] {
        editor.descriptionMemo->SetFocus();
        Settle();
        Type("one");
        Press(VK_RETURN);
        Type("two");
        EXPECT_EQ(editor.descriptionMemo->Text(), "one\r\ntwo");
        EXPECT_TRUE(log.Statements("insert into strategy_tbl").empty());
        editor.nameEdit->SetFocus();
        Settle();
        Type("Night Owl");
        Press(VK_RETURN);
    };
    editor.ShowAddStrategy();
    EXPECT_EQ(log.Statements("insert into strategy_tbl").size(), 1u);
}

}  // namespace
