// The currency-pair list and editor against the private signal database:
// the list's order and status texts, enabling and disabling (and a failed
// change), and the editor's three modes with their statements as the
// server received them.
#include "forms/FormAdminAddCurency.h"
#include "forms/FormCurrencyAdmin.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Column reads the table through a query of its own, so checks see what the server stored rather
// than what the form shows; Listed reads the form's own query, so checks see what the user sees.
class CurrencyAdminFormTest : public TCreatedProgramTest {
protected:
    // One column of currency_pair_tbl, by id.
    static std::vector<std::string> Column(const char* column)
    {
        // The query has no owner and lives on the stack, so it is freed when Column returns.
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->MyConnection);
        // Ordering by id lines the results up with the ids: EUR / USD is 1, GBP / USD is 2 and USD
        // / JPY is 3, so Column("active") of {"1","2","0"} means GBP / USD is 2 and USD / JPY is
        // 0.
        query.SQL()->SetText(CFormat("select %s from currency_pair_tbl order by currency_pair_id", column));
        query.Open();
        std::vector<std::string> values;
        for (; !query.Eof(); query.Next())
            values.push_back(query.Fields()->Fields(0)->AsString());
        return values;
    }

    // The list as "name status" rows, in its order.
    static std::vector<std::string> Listed()
    {
        TMyQuery* query = CurrencyAdminForm->currencyQuery;
        std::vector<std::string> rows;
        for (query->First(); !query->Eof(); query->Next())
            rows.push_back(query->FieldByName("name")->AsString() + " " +
                           query->FieldByName("calc_active")->AsString());
        // Rewinding leaves the list on its first row, so a Select must follow a Listed before any
        // button that acts on the selected row.
        query->First();
        return rows;
    }

    // The list window shown with `script` run inside.
    void ShowList(std::function<void()> script)
    {
        OnModal[CurrencyAdminForm] = std::move(script);
        CurrencyAdminForm->ShowModal();
    }

    // The row of that name selected in the list.
    static void Select(const char* name)
    {
        // The row counts as selected because the loop returns with the query positioned on it; an
        // unknown name raises a fatal failure, which returns only from this helper, not from the
        // test.
        TMyQuery* query = CurrencyAdminForm->currencyQuery;
        for (query->First(); !query->Eof(); query->Next())
            if (query->FieldByName("name")->AsString() == name)
                return;
        FAIL() << name << " not listed";
    }
};

// These captions give the button map the later tests rely on: suiButton2 adds, 3 edits, 4 views, 5
// disables, 6 enables and 7 closes.
TEST_F(CurrencyAdminFormTest, TheWindowsAsTheirFormFilesMakeThem)
{
    TCurrencyAdminForm& list = *CurrencyAdminForm;
    EXPECT_EQ(list.Caption(), "Currency Administration");
    EXPECT_EQ(list.ClientWidth(), 844);
    EXPECT_EQ(list.ClientHeight(), 425);
    EXPECT_EQ(list.Position(), poDesktopCenter);
    const char* const columns[][2] = {{"name", "Currency Pair"},
                                      {"calc_active", "Status"},
                                      {"cost", "Cost"},
                                      {"average_winning_signals_pcm", "AVG PCM Winnig Signals"},
                                      {"average_losing_signals_pcm", "AVG PCM Lossing Signals"},
                                      {"average_pips_pcm", "AVG PCM Pips"},
                                      {"average_max_drawdown_pcm", "AVG Drawdown"},
                                      {"creation_date", "Creation Date"}};
    // The count is asserted before the loop so that a shorter column list stops the test instead
    // of indexing past its end.
    ASSERT_EQ(list.suiDBGrid1->Columns()->Count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list.suiDBGrid1->Columns()->Items(i)->FieldName(), columns[i][0]);
        EXPECT_EQ(list.suiDBGrid1->Columns()->Items(i)->Title()->Caption(), columns[i][1]);
    }
    EXPECT_TRUE(list.suiDBGrid1->Options().Contains(dgRowSelect));
    const std::pair<TControl*, const char*> buttons[] = {{list.suiButton2, "Add"},    {list.suiButton3, "Edit"},
                                                         {list.suiButton4, "View"},   {list.suiButton5, "Disable"},
                                                         {list.suiButton6, "Enable"}, {list.suiButton7, "Close"}};
    for (const auto& [button, caption] : buttons)
        EXPECT_EQ(button->Caption(), caption);

    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    EXPECT_EQ(editor.ClientWidth(), 319);
    EXPECT_EQ(editor.ClientHeight(), 542);
    // statusCB index 0 is Disabled and 1 is Enabled; precisionCB index i stands for i+1 decimal
    // places, so index 5 is "6".
    ASSERT_EQ(editor.statusCB->Items()->Count(), 2);
    EXPECT_EQ(editor.statusCB->Items()->Strings(0), "Disabled");
    EXPECT_EQ(editor.statusCB->Items()->Strings(1), "Enabled");
    ASSERT_EQ(editor.precisionCB->Items()->Count(), 6);
    EXPECT_EQ(editor.precisionCB->Items()->Strings(5), "6");
    EXPECT_EQ(editor.costEdit->Mask(), "0.00");
    EXPECT_EQ(editor.avgDrawdownEdit->Mask(), "0.00");
    EXPECT_EQ(editor.tp3Edit->Mask(), "0");
}

// Disabled pairs come last; any active value but 0 reads "Enabled".
TEST_F(CurrencyAdminFormTest, TheListAndItsStatusChanges)
{
    // active=2 checks that a value other than 1 still reads Enabled. In the expected rows, enabled
    // pairs come first and each status group follows id order.
    Sql("update currency_pair_tbl set active=2 where name='GBP / USD'");
    Sql("update currency_pair_tbl set active=0 where name='EUR / USD'");
    // The log is created before the window opens, so it holds every statement the clicks below
    // send.
    TServerStatementLog log;
    ShowList([&] {
        EXPECT_EQ(Listed(), (std::vector<std::string>{"GBP / USD Enabled", "USD / JPY Enabled", "EUR / USD Disabled"}));
        Select("USD / JPY");
        CurrencyAdminForm->suiButton5->Click();
        EXPECT_EQ(Listed(),
                  (std::vector<std::string>{"GBP / USD Enabled", "EUR / USD Disabled", "USD / JPY Disabled"}));
        Select("EUR / USD");
        CurrencyAdminForm->suiButton6->Click();
        CurrencyAdminForm->suiButton7->Click();
    });
    EXPECT_EQ(CurrencyAdminForm->ModalResult(), mrOk);
    // GBP / USD keeps its 2 because it was never touched; enabling EUR / USD writes 1 rather than
    // its earlier value.
    EXPECT_EQ(Column("active"), (std::vector<std::string>{"1", "2", "0"}));
    EXPECT_EQ(log.Statements("update currency_pair_tbl"),
              (std::vector<std::string>{"update currency_pair_tbl set active=0 where currency_pair_id=3",
                                        "update currency_pair_tbl set active=1 where currency_pair_id=1"}));
    // Each dialog is recorded as caption and text joined by a bar.
    EXPECT_EQ(Dialogs(),
              (std::vector<std::string>{"Marrowgate|Currenct Pair Disabled", "Marrowgate|Currenct Pair Enabled"}));
}

// The trigger raises SQLSTATE 45000 on every row update, which drives the form's error path; the
// list is read again and still holds three rows, and every active value stays 1.
TEST_F(CurrencyAdminFormTest, AFailedStatusChangeIsReportedAndTheListRefreshed)
{
    // The server refuses every change of a pair.
    Sql("create trigger refuse_pair_update before update on currency_pair_tbl for each row "
        "signal sqlstate '45000' set message_text = 'refused'");
    ShowList([&] {
        Select("GBP / USD");
        CurrencyAdminForm->suiButton5->Click();
        EXPECT_EQ(Listed().size(), 3u);
    });
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|Failed to set currency sttaus - SQL failed."});
    EXPECT_EQ(Column("active"), (std::vector<std::string>{"1", "1", "1"}));
}

TEST_F(CurrencyAdminFormTest, AddingAPairAndRefusingAnExistingName)
{
    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    TServerStatementLog log;
    // "eur / usd" is "EUR / USD" under the server's collation.
    OnModal[AdminAddCurrencyForm] = [&] {
        EXPECT_EQ(editor.Caption(), "Add Currency Pair");
        EXPECT_EQ(editor.suiForm1->Caption(), "Add Currency Pair");
        EXPECT_EQ(editor.okButton->Caption(), "Add");
        EXPECT_FALSE(editor.closeButton->Visible());
        EXPECT_EQ(editor.currencyEdit->Text(), "");
        EXPECT_EQ(editor.statusCB->ItemIndex(), 1);
        EXPECT_EQ(editor.costEdit->Text(), "0.00");
        EXPECT_EQ(editor.tp2Edit->Text(), "0");
        EXPECT_EQ(editor.precisionCB->Text(), "2");
        editor.currencyEdit->SetText("eur / usd");
        editor.okButton->Click();
        // The refused name leaves the editor open, so the same window takes the second attempt.
        EXPECT_TRUE(editor.Visible());
        editor.currencyEdit->SetText("AUD / \"NZD\"");
        editor.statusCB->SetItemIndex(0);
        editor.costEdit->SetText("12.50");
        editor.avgWinningSignalsEdit->SetText("3.25");
        editor.avgPipsEdit->SetText("40.00");
        editor.tp1Edit->SetText("15");
        editor.tp3Edit->SetText("45");
        editor.precisionCB->SetItemIndex(5);
        editor.okButton->Click();
    };
    ShowList([] { CurrencyAdminForm->suiButton2->Click(); });
    EXPECT_EQ(editor.ModalResult(), mrOk);
    // The typed name is placed in double quotes with its inner quotes escaped by backslashes. It
    // is matched both with like and by comparing lowercased text with spaces and tabs (char(9))
    // removed.
    EXPECT_EQ(log.Statements("currency_pair_tbl where name"),
              (std::vector<std::string>{
                  "select * from currency_pair_tbl where name like \"eur / usd\" or replace(replace(lower(name), ' ', "
                  "''), char(9), '')=replace(replace(lower(\"eur / usd\"), ' ', ''), char(9), '')",
                  "select * from currency_pair_tbl where name like \"AUD / \\\"NZD\\\"\" or "
                  "replace(replace(lower(name), ' ', ''), char(9), '')=replace(replace(lower(\"AUD / \\\"NZD\\\"\"), "
                  "' ', ''), char(9), '')"}));
    // Status index 0 writes active=0, precision index 5 writes decimal_places "6", and fields left
    // alone are sent with their defaults of "0.00" or "0".
    EXPECT_EQ(log.Statements("insert into currency_pair_tbl"),
              std::vector<std::string>{
                  "insert into currency_pair_tbl set name=\"AUD / \\\"NZD\\\"\", active=0, cost=\"12.50\", "
                  "average_winning_signals_pcm=\"3.25\", average_losing_signals_pcm=\"0.00\", "
                  "average_pips_pcm=\"40.00\", average_max_drawdown_pcm=\"0.00\", creation_date=now(), "
                  "last_update=now(), tp1=\"15\", tp2=\"0\", tp3=\"45\", decimal_places=\"6\""});
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{
                             "Marrowgate|The currency pair that you are attempting to create\nalready exists.  Please "
                             "change the name and try again or\nselect the currency pair from the currency "
                             "administration\ncontrol panel.",
                             "Marrowgate|Currency Pair successfully created."}));
    EXPECT_EQ(Column("name").back(), "AUD / \"NZD\"");
    EXPECT_EQ(Column("decimal_places").back(), "6");
    // The server returns the stored cost 12.50 as 12.5.
    EXPECT_EQ(Column("cost").back(), "12.5");
    // The list shows the new pair, disabled, last.
    EXPECT_EQ(Listed().back(), "AUD / \"NZD\" Disabled");
}

// A value the program cannot use is named in a message; the window stays
// open and nothing is written. The same window then saves a good pair.
TEST_F(CurrencyAdminFormTest, AddingRefusesWhatThePairCannotHold)
{
    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    const std::string exists = "The currency pair that you are attempting to create\nalready exists.  Please change "
                               "the name and try again or\nselect the currency pair from the currency "
                               "administration\ncontrol panel.";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string message;
    };
    // Each case spoils exactly one field of an otherwise good entry and names the single message
    // expected. The last case repeats an existing name under different letter case.
    const Case cases[] = {
        {"empty name", [&] { editor.currencyEdit->SetText(""); }, "Please enter the name of the currency pair."},
        {"blank name", [&] { editor.currencyEdit->SetText("  \t "); }, "Please enter the name of the currency pair."},
        {"name too long", [&] { editor.currencyEdit->SetText(std::string(256, 'N')); },
         "The name of the currency pair may hold at most 255 characters."},
        {"no precision", [&] { editor.precisionCB->SetItemIndex(-1); },
         "Please choose the precision of the currency pair: 1 to 6 decimal places."},
        {"cost a lone minus", [&] { editor.costEdit->SetText("-"); }, "Cost must be a number, for example 12.50."},
        {"cost empty", [&] { editor.costEdit->SetText(""); }, "Cost must be a number, for example 12.50."},
        {"statistic empty", [&] { editor.avgPipsEdit->SetText(""); },
         "Average Pips PCM must be a number, for example 12.50."},
        {"target empty", [&] { editor.tp2Edit->SetText(""); },
         "Target Price 2 (Pips) must be a whole number, for example 30."},
        {"target a fraction", [&] { editor.tp3Edit->SetText("12.5"); },
         "Target Price 3 (Pips) must be a whole number, for example 30."},
        {"existing name", [&] { editor.currencyEdit->SetText("eur / usd"); }, exists},
    };
    const auto good = [&] {
        editor.currencyEdit->SetText("NZD / USD");
        editor.precisionCB->SetItemIndex(3);
        for (TsuiNumberEdit* edit : {editor.costEdit, editor.avgWinningSignalsEdit, editor.avgLosingSignalsEdit,
                                     editor.avgPipsEdit, editor.avgDrawdownEdit})
            edit->SetText("1.50");
        for (TsuiNumberEdit* edit : {editor.tp1Edit, editor.tp2Edit, editor.tp3Edit})
            edit->SetText("20");
    };
    TServerStatementLog log;
    std::vector<std::string> refused;
    OnModal[AdminAddCurrencyForm] = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // good() runs before every spoil, so the error from an earlier case cannot carry over
            // into the next one.
            good();
            c.spoil();
            // Clearing here leaves DialogTexts holding only what this click showed.
            dialogs->Clear();
            editor.okButton->Click();
            // mrNone means the click left the modal loop running.
            EXPECT_EQ(editor.ModalResult(), mrNone);
            EXPECT_EQ(DialogTexts(), std::vector<std::string>{c.message});
        }
        good();
        dialogs->Clear();
        editor.okButton->Click();
    };
    ShowList([] { CurrencyAdminForm->suiButton2->Click(); });
    EXPECT_EQ(editor.ModalResult(), mrOk);
    EXPECT_EQ(DialogTexts(), std::vector<std::string>{"Currency Pair successfully created."});
    // Exactly one insert proves that none of the refused clicks wrote anything.
    EXPECT_EQ(log.Statements("insert into currency_pair_tbl").size(), 1u);
    EXPECT_EQ(Column("name"), (std::vector<std::string>{"EUR / USD", "GBP / USD", "USD / JPY", "NZD / USD"}));
    EXPECT_EQ(Column("decimal_places").back(), "4");
}

// Update writes no name, so only the other values are checked; a stored
// precision the program does not handle must be chosen again before saving.
TEST_F(CurrencyAdminFormTest, UpdatingRefusesWhatThePairCannotHold)
{
    // A stored precision of 8 matches no item in the precision list, so the first Update is
    // refused until index 4, which stands for 5 places, is chosen.
    Sql("update currency_pair_tbl set decimal_places=8 where currency_pair_id=2");
    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    TServerStatementLog log;
    std::vector<std::string> seen;
    OnModal[AdminAddCurrencyForm] = [&] {
        editor.okButton->Click();
        editor.precisionCB->SetItemIndex(4);
        editor.costEdit->SetText("-");
        editor.okButton->Click();
        // Only the click with the lone minus is sampled; its refusal must leave the window open.
        seen.push_back(editor.ModalResult() == mrNone ? "open" : "closed");
        editor.costEdit->SetText("3.75");
        editor.okButton->Click();
    };
    ShowList([] {
        Select("GBP / USD");
        CurrencyAdminForm->suiButton3->Click();
    });
    EXPECT_EQ(seen, std::vector<std::string>{"open"});
    EXPECT_EQ(DialogTexts(), (std::vector<std::string>{
                                 "Please choose the precision of the currency pair: 1 to 6 decimal places.",
                                 "Cost must be a number, for example 12.50.", "Currency Pair successfully update."}));
    EXPECT_EQ(log.Statements("update currency_pair_tbl").size(), 1u);
    // Only id 2 changes, to 5; ids 1 and 3 keep their stored 4 and 2.
    EXPECT_EQ(Column("decimal_places"), (std::vector<std::string>{"4", "5", "2"}));
    EXPECT_EQ(Column("cost")[1], "3.75");
}

TEST_F(CurrencyAdminFormTest, EditingAPairKeepsItsNameAndWritesThePrecisionChosen)
{
    // The editor must show these stored values as they come from the server, for example the cost
    // as 7.5 rather than 7.50.
    Sql("update currency_pair_tbl set decimal_places=4, cost=7.5, tp2=66 where currency_pair_id=2");
    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    TServerStatementLog log;
    OnModal[AdminAddCurrencyForm] = [&] {
        EXPECT_EQ(editor.Caption(), "Edit Currency Pair");
        EXPECT_EQ(editor.okButton->Caption(), "Update");
        EXPECT_TRUE(editor.okButton->Visible());
        EXPECT_TRUE(editor.cancelButton->Visible());
        EXPECT_FALSE(editor.closeButton->Visible());
        EXPECT_FALSE(editor.currencyEdit->Enabled());
        EXPECT_TRUE(editor.dataPanel->Enabled());
        EXPECT_EQ(editor.PairId(), 2);
        EXPECT_EQ(editor.currencyEdit->Text(), "GBP / USD");
        EXPECT_EQ(editor.precisionCB->Text(), "4");
        EXPECT_EQ(editor.statusCB->Text(), "Enabled");
        EXPECT_EQ(editor.costEdit->Text(), "7.5");
        EXPECT_EQ(editor.tp2Edit->Text(), "66");
        editor.precisionCB->SetItemIndex(5);
        editor.tp1Edit->SetText("41");
        editor.okButton->Click();
    };
    ShowList([] {
        Select("GBP / USD");
        CurrencyAdminForm->suiButton3->Click();
    });
    // An update makes no name lookup, because the name is not written.
    EXPECT_EQ(log.Statements("currency_pair_tbl where name"), std::vector<std::string>{});
    // The update writes only the row the editor loaded (see the stamp test).
    const std::vector<std::string> updates = log.Statements("update currency_pair_tbl");
    ASSERT_EQ(updates.size(), 1u);
    // Only the prefix is compared, because the where clause goes on to hash the quoted column
    // values the editor loaded. Unedited fields are sent as loaded: the cost as "7.5", tp3 as
    // "120" and the statistics as "0".
    const std::string update =
        "update currency_pair_tbl set active=1, cost=\"7.5\", average_winning_signals_pcm=\"0\", "
        "average_losing_signals_pcm=\"0\", average_pips_pcm=\"0\", average_max_drawdown_pcm=\"0\", "
        "last_update=now(), tp1=\"41\", tp2=\"66\", tp3=\"120\", decimal_places=\"6\" where "
        "currency_pair_id=2 and md5(concat_ws(',', quote(active), ";
    EXPECT_EQ(updates[0].substr(0, update.size()), update);
    EXPECT_EQ(Column("decimal_places"), (std::vector<std::string>{"4", "6", "2"}));
    EXPECT_EQ(Column("tp1"), (std::vector<std::string>{"30", "41", "25"}));
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|Currency Pair successfully update."});
}

// A name is stored without blanks at either end, and one that equals a
// pair's name apart from letter case and blanks is that pair.
TEST_F(CurrencyAdminFormTest, PairNamesAreTrimmedAndComparedWithoutCaseOrBlanks)
{
    struct Case {
        const char* typed;
        const char* shown;   // in the name box after Add
        const char* stored;  // the new row's name; "" when refused as existing
    };
    // Names are compared lowercased with spaces and tabs removed, so EUR/USD and E U R / U S D
    // both match EUR / USD. The cases depend on their order: AUD/NZD is refused only because the
    // case before it stored AUD / NZD.
    const Case cases[] = {
        {"EUR/USD", "EUR/USD", ""},
        {"  EUR / USD  ", "EUR / USD", ""},
        {"eur / usd", "eur / usd", ""},
        {"\tgbp/usd ", "gbp/usd", ""},
        {"E U R / U S D", "E U R / U S D", ""},
        {"  AUD / NZD  ", "AUD / NZD", "AUD / NZD"},
        {"AUD/NZD", "AUD/NZD", ""},
        {"EUR / CHF", "EUR / CHF", "EUR / CHF"},
    };
    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<std::string> before = Column("name");
        dialogs->Clear();
        // The script is replaced on each pass. It captures c by reference, which stays valid
        // because the editor runs within the same pass.
        OnModal[AdminAddCurrencyForm] = [&] {
            editor.currencyEdit->SetText(c.typed);
            editor.okButton->Click();
            EXPECT_EQ(editor.currencyEdit->Text(), c.shown);
            editor.cancelButton->Click();
        };
        // The editor is opened directly rather than through the list window.
        editor.AddCurrencyPair();
        std::vector<std::string> after = before;
        // An empty stored text marks a case that is refused as existing, so no row is expected.
        if (*c.stored != '\0')
            after.push_back(c.stored);
        EXPECT_EQ(Column("name"), after);
        ASSERT_EQ(DialogTexts().size(), 1u);
        // rfind with a start position of 0 tests whether the text begins with the given prefix.
        EXPECT_EQ(DialogTexts()[0].rfind(*c.stored != '\0' ? "Currency Pair successfully created."
                                                           : "The currency pair that you are attempting to create",
                                         0),
                  0u);
    }
}

// Another administrator saves the pair while this editor has it open: this
// Update is refused and says when, the other change stays, and the editor
// shows the pair as it now stands, which a second Update saves.
TEST_F(CurrencyAdminFormTest, AnUpdateOfAPairChangedSinceItWasLoadedIsRefused)
{
    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    OnModal[AdminAddCurrencyForm] = [&] {
        // The editor has loaded tp1 as 40 before the other client writes 44 and a new last_update.
        EXPECT_EQ(editor.tp1Edit->Text(), "40");
        OtherClientSql("update currency_pair_tbl set tp1=44, last_update='2026-12-07 09:06:30' "
                       "where currency_pair_id=2");
        editor.costEdit->SetText("9.5");
        editor.okButton->Click();
        EXPECT_TRUE(editor.Visible());
        // The refused Update wrote nothing, and the editor reloaded the row: it shows the other
        // client's 44 and discards the typed 9.5 in favour of the stored 10.
        EXPECT_EQ(Column("cost"), (std::vector<std::string>{"10", "10", "10"}));
        EXPECT_EQ(editor.tp1Edit->Text(), "44");
        EXPECT_EQ(editor.costEdit->Text(), "10");
        editor.costEdit->SetText("9.5");
        editor.okButton->Click();
    };
    // The editor is opened modally for id 2 directly; its script above does all the clicking.
    editor.EditCurrencyPair(2);
    EXPECT_EQ(editor.ModalResult(), mrOk);
    EXPECT_EQ(Column("tp1"), (std::vector<std::string>{"30", "44", "25"}));
    // The second Update saves 9.5 and keeps the other client's tp1 of 44.
    EXPECT_EQ(Column("cost"), (std::vector<std::string>{"10", "9.5", "10"}));
    const std::vector<std::string> texts = DialogTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(
        texts[0].rfind("The currency pair GBP / USD was changed on the server after this window loaded it (at ", 0), 0u)
        << texts[0];
    // The message quotes the time the other client wrote, followed by the fixed explanation.
    EXPECT_NE(texts[0].find("09:06:30), so your changes were not saved.\n\nThe window now shows the pair as it is on "
                            "the server: make your change again if it still applies."),
              std::string::npos)
        << texts[0];
    EXPECT_EQ(texts[1], "Currency Pair successfully update.");
}

// A pair removed since the list was read is not opened with another's values.
TEST_F(CurrencyAdminFormTest, APairThatIsGoneIsNotOpened)
{
    bool opened = false;
    OnModal[AdminAddCurrencyForm] = [&] { opened = true; };
    // Both Edit and View are called through member-function pointers; each must throw for an id
    // that is not on the server before its window opens.
    for (auto open : {&TAdminAddCurrencyForm::EditCurrencyPair, &TAdminAddCurrencyForm::ViewCurrencyPair}) {
        try {
            (AdminAddCurrencyForm->*open)(99);
            // Reached only if the call returned without throwing.
            ADD_FAILURE() << "opened";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "Currency pair 99 is no longer on the server.");
        }
    }
    EXPECT_FALSE(opened);
}

TEST_F(CurrencyAdminFormTest, ViewingAPairOffersOnlyClose)
{
    TAdminAddCurrencyForm& editor = *AdminAddCurrencyForm;
    OnModal[AdminAddCurrencyForm] = [&] {
        EXPECT_EQ(editor.Caption(), "View Currency Pair");
        EXPECT_EQ(editor.suiForm1->Caption(), "View Currency Pair");
        EXPECT_TRUE(editor.closeButton->Visible());
        EXPECT_FALSE(editor.okButton->Visible());
        EXPECT_FALSE(editor.cancelButton->Visible());
        EXPECT_FALSE(editor.dataPanel->Enabled());
        EXPECT_EQ(editor.currencyEdit->Text(), "USD / JPY");
        EXPECT_EQ(editor.precisionCB->Text(), "2");
        EXPECT_EQ(editor.tp3Edit->Text(), "75");
        editor.closeButton->Click();
    };
    ShowList([] {
        Select("USD / JPY");
        CurrencyAdminForm->suiButton4->Click();
    });
    EXPECT_EQ(editor.ModalResult(), mrOk);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(CurrencyAdminFormTest, EditViewDisableAndEnableDoNothingWithAnEmptyList)
{
    // The two other tables are emptied before the pairs; after that, the list opens with no rows.
    Sql("delete from subscribed_service_tbl");
    Sql("delete from ticket_tbl");
    Sql("delete from currency_pair_tbl");
    bool opened = false;
    OnModal[AdminAddCurrencyForm] = [&] { opened = true; };
    TServerStatementLog log;
    ShowList([] {
        // Every button that acts on a selected row is clicked with nothing selected; none may open
        // the editor, send an update or show a message.
        for (TsuiButton* button : {CurrencyAdminForm->suiButton3, CurrencyAdminForm->suiButton4,
                                   CurrencyAdminForm->suiButton5, CurrencyAdminForm->suiButton6})
            button->Click();
    });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(log.Statements("update currency_pair_tbl").empty());
    EXPECT_TRUE(Dialogs().empty());
}

// A pair removed since the list was read: its status change says so in
// words, changes nothing and reads the list again without it.
TEST_F(CurrencyAdminFormTest, AStatusChangeOfAPairThatIsGoneSaysSo)
{
    // The pair is added by another client before the list is read, so it is listed; it is then
    // deleted after it has been selected.
    OtherClientSql("insert into currency_pair_tbl set name='NZD / CAD', active=1");
    ShowList([&] {
        Select("NZD / CAD");
        OtherClientSql("delete from currency_pair_tbl where name='NZD / CAD'");
        CurrencyAdminForm->suiButton5->Click();
        // The list is read again without the removed pair, and the other three rows are unchanged.
        EXPECT_EQ(Listed(), (std::vector<std::string>{"EUR / USD Enabled", "GBP / USD Enabled", "USD / JPY Enabled"}));
    });
    EXPECT_EQ(Dialogs(),
              std::vector<std::string>{
                  "Marrowgate|The currency pair NZD / CAD is no longer on the server: it was not disabled."});
}

}  // namespace
