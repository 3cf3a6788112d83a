// The user editor and its currency-pair picker against the private signal
// database: the placeholder user of create mode, the input checks, the rows
// written by Create and Update with their statements, Cancel, and the
// picker's candidates.
#include "forms/AddCurrency.h"
#include "forms/addUser.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/DateTimePicker.h"
#include "platform/vcl/Label.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUITitleBar.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class UserEditorTest : public TCreatedProgramTest {
protected:
    static std::vector<std::string> Rows(const AnsiString& sql)
    {
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->MyConnection);
        query.SQL()->SetText(sql);
        query.Open();
        std::vector<std::string> rows;
        for (; !query.Eof(); query.Next()) {
            std::string row;
            for (int i = 0; i < query.FieldCount(); ++i)
                row += (i == 0 ? "" : "|") + query.Fields()->Fields(i)->AsString();
            rows.push_back(row);
        }
        return rows;
    }

    // The picker's script: the candidates' names, then the first one added.
    void PickFirst(std::vector<std::string>* offered = nullptr)
    {
        OnModal[AddCurrencyForm] = [offered] {
            TMyQuery* query = AddCurrencyForm->currQuery;
            if (offered != nullptr)
                for (query->First(); !query->Eof(); query->Next())
                    offered->push_back(query->FieldByName("name")->AsString());
            query->First();
            AddCurrencyForm->okButton->Click();
        };
    }

    // testmember as a case starts: the surname "Member" and these active
    // subscriptions, each a pair's id and the subscription's end.
    static void ResetMember(const std::vector<std::pair<int, const char*>>& subscriptions)
    {
        Sql("update user_tbl set surname='Member' where user_id=2");
        Sql("delete from subscribed_service_tbl where user_id=2");
        for (const auto& [pair, expiry] : subscriptions)
            Sql(CFormat("insert into subscribed_service_tbl set user_id=2, currency_pair_id=%d, status=1, "
                        "expiry_date='%s'",
                        pair, expiry));
    }

    static void Fill(const char* username, const char* password, const char* again, const char* forename,
                     const char* surname, const char* email)
    {
        TAddUserForm& editor = *AddUserForm;
        editor.usernameEdit->SetText(username);
        editor.passwordEdit->SetText(password);
        editor.passwordEdit2->SetText(again);
        editor.forenameEdit->SetText(forename);
        editor.surnameEdit->SetText(surname);
        editor.emailEdit->SetText(email);
    }
};

// Create mode: the placeholder row is the insert's own, whatever another
// client inserts meanwhile; the input checks list every failure at once.
TEST_F(UserEditorTest, CreatingAUser)
{
    TAddUserForm& editor = *AddUserForm;
    TServerStatementLog log;
    PickFirst();
    std::string placeholder;
    OnModal[AddUserForm] = [&] {
        EXPECT_EQ(editor.suiForm1->Caption(), "Add User Form");
        EXPECT_EQ(editor.okButton->Caption(), "Create");
        EXPECT_FALSE(editor.closeButton->Visible());
        EXPECT_EQ(editor.statusEdit->Text(), "Enabled");
        EXPECT_EQ(editor.typeEdit->Text(), "Member");
        EXPECT_EQ(editor.mg_enabledCB->Text(), "Enabled");
        EXPECT_EQ(editor.mt4_enabledCB->Text(), "Disabled");
        EXPECT_EQ(editor.countLabel->Caption(), "0");
        const std::vector<std::string> rows =
            Rows(CFormat("select username from user_tbl where user_id=%d", editor.UserId()));
        ASSERT_EQ(rows.size(), 1u);
        placeholder = rows[0];
        EXPECT_TRUE(placeholder.starts_with("__tmp_")) << placeholder;
        // Another client's user arrives after the placeholder.
        Sql("insert into user_tbl set username='latecomer', creation_date=now()");

        // Everything wrong at once: 5 characters, a mismatch, three empty
        // fields and no pair; then a name taken by the collation's case rules.
        Fill("TESTA", "abcde", "abcdf", "", "", "");
        editor.okButton->Click();
        Fill("TestAdmin", "abcdef", "abcdef", "New", "User", "new@example.test");
        editor.okButton->Click();
        Fill("newbie", "abcdef", "abcdef", "New", "O'Neil \"Q\"", "new@example.test");
        editor.typeEdit->SetItemIndex(1);
        editor.mt4_enabledCB->SetItemIndex(1);
        editor.suiButton1->Click();
        editor.expireyDT->SetDate(EncodeDate(2011, 3, 5));
        editor.okButton->Click();
    };
    AddUserForm->AddUser();
    EXPECT_EQ(editor.ModalResult(), mrOk);
    const int id = editor.UserId();
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"Datta Input Error|Several input errors have been detected:\n\n"
                                                   "o     Username must be at least 6 characters in length\n"
                                                   "o     Password must be at least 6 characters in length\n"
                                                   "o     Passwords do not match - please go back and try again\n"
                                                   "o     Forename has not been provided\n"
                                                   "o     Surname has not been provided\n"
                                                   "o     Email has not been provided\n"
                                                   "o     You have not assigned this user any currency pairs\n"
                                                   "\nPlease resolve and try again.",
                                                   "Datta Input Error|Several input errors have been detected:\n\n"
                                                   "o     You have not assigned this user any currency pairs\n"
                                                   "o     The username is already taken\n"
                                                   "\nPlease resolve and try again.",
                                                   "Account Created|User account successfully created"}));
    EXPECT_EQ(Rows(CFormat("select username, password, forename, surname, email, account_status, user_type, "
                           "mg_enabled, mt4_enabled from user_tbl where user_id=%d",
                           id)),
              std::vector<std::string>{"newbie|abcdef|New|O'Neil \"Q\"|new@example.test|1|1|1|1"});
    EXPECT_EQ(Rows("select count(*) from user_tbl where username='latecomer' and forename is null"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Rows(CFormat("select currency_pair_id, status, date_format(expiry_date, '%%Y-%%m-%%d %%H:%%i:%%s'), "
                           "transaction_id from subscribed_service_tbl where user_id=%d",
                           id)),
              std::vector<std::string>{"1|1|2011-03-05 12:00:00|-1"});
    const std::vector<std::string> statements = log.Statements("user_tbl");
    const std::string insert = "insert into user_tbl set username='" + placeholder + "', creation_date=now()";
    EXPECT_NE(std::find(statements.begin(), statements.end(), insert), statements.end());
    const std::string update =
        CFormat("update user_tbl set username=\"newbie\", password=\"abcdef\", forename=\"New\", surname=\"O\\'Neil "
                "\\\"Q\\\"\", email=\"new@example.test\", account_status=\"1\", user_type=\"1\", mg_enabled=\"1\", "
                "mt4_enabled=\"1\", last_update=now() where user_id=%d",
                id);
    EXPECT_NE(std::find(statements.begin(), statements.end(), update), statements.end()) << statements.back();
    const std::vector<std::string> expiry = log.Statements("update subscribed_service_tbl");
    ASSERT_EQ(expiry.size(), 1u);
    EXPECT_TRUE(expiry[0].starts_with("update subscribed_service_tbl set status=1, expiry_date='2011-3-5 12:00:00' "
                                      "where subscribed_service_id="))
        << expiry[0];
    EXPECT_EQ(log.Statements("select username from user_tbl where username="),
              (std::vector<std::string>{"select username from user_tbl where username=\"TESTA\"",
                                        "select username from user_tbl where username=\"TestAdmin\"",
                                        "select username from user_tbl where username=\"newbie\""}));
}

// The placeholder row removed by someone else while the administrator fills
// in the form: Create says the account was not created and writes nothing
// more, neither the user nor the expiry of the pair added meanwhile; the
// editor closes.
TEST_F(UserEditorTest, CreateOnAPlaceholderRemovedMeanwhileCreatesNothing)
{
    TAddUserForm& editor = *AddUserForm;
    PickFirst();
    TServerStatementLog log;
    OnModal[AddUserForm] = [&] {
        Fill("newbie", "abcdef", "abcdef", "New", "User", "new@example.test");
        editor.suiButton1->Click();
        editor.expireyDT->SetDate(EncodeDate(2011, 3, 5));
        OtherClientSql(CFormat("delete from user_tbl where user_id=%d", editor.UserId()));
        editor.okButton->Click();
    };
    editor.AddUser();
    const int id = editor.UserId();
    EXPECT_EQ(editor.ModalResult(), mrCancel);
    EXPECT_EQ(Dialogs(),
              std::vector<std::string>{"Marrowgate|The new account is no longer on the server: it was not created."});
    EXPECT_TRUE(Rows("select user_id from user_tbl where username='newbie'").empty());
    EXPECT_EQ(Rows(CFormat("select status, expiry_date is null from subscribed_service_tbl where user_id=%d", id)),
              std::vector<std::string>{"1|1"});
    EXPECT_TRUE(log.Statements("update subscribed_service_tbl").empty());
}

// The statement log these tests read follows every link the program's
// connection makes, not only its first and its latest: a link made anew
// twice leaves none of its statements out.
TEST_F(UserEditorTest, TheStatementLogFollowsEveryLinkOfTheProgram)
{
    TServerStatementLog log;
    for (const char* statement : {"select 'first link'", "select 'second link'", "select 'third link'"}) {
        Sql(statement);
        serverDM->MyConnection->Disconnect();
    }
    EXPECT_EQ(log.Statements(" link"),
              (std::vector<std::string>{"select 'first link'", "select 'second link'", "select 'third link'"}));
}

TEST_F(UserEditorTest, SixCharactersPass)
{
    PickFirst();
    OnModal[AddUserForm] = [&] {
        Fill("sixsix", "secret", "secret", "F", "S", "e@x");
        AddUserForm->suiButton1->Click();
        EXPECT_EQ(AddUserForm->ValidateInput(), 0);
        AddUserForm->cancelButton->Click();
    };
    AddUserForm->AddUser();
    EXPECT_TRUE(Dialogs().empty());
}

// Cancel removes the placeholder user and keeps the subscription added
// meanwhile.
TEST_F(UserEditorTest, CancelInCreateModeRemovesOnlyTheUserRow)
{
    PickFirst();
    OnModal[AddUserForm] = [] {
        AddUserForm->suiButton1->Click();
        AddUserForm->cancelButton->Click();
    };
    AddUserForm->AddUser();
    const int id = AddUserForm->UserId();
    EXPECT_EQ(AddUserForm->ModalResult(), mrCancel);
    EXPECT_TRUE(Rows(CFormat("select * from user_tbl where user_id=%d", id)).empty());
    EXPECT_EQ(Rows(CFormat("select count(*) from subscribed_service_tbl where user_id=%d", id)),
              std::vector<std::string>{"1"});
}

// Escape, typed, presses the editor's shown Cancel or Close button: in
// create mode Cancel, which removes the placeholder user as the button does;
// in view mode Close.
TEST_F(UserEditorTest, EscapePressesCancelOrCloseByMode)
{
    auto escape = [] {
        keybd_event(VK_ESCAPE, 0, 0, 0);
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    };
    OnModal[AddUserForm] = escape;
    AddUserForm->AddUser();
    EXPECT_EQ(AddUserForm->ModalResult(), mrCancel);
    EXPECT_TRUE(Rows(CFormat("select * from user_tbl where user_id=%d", AddUserForm->UserId())).empty());
    EXPECT_EQ(Rows("select count(*) from user_tbl where username like '\\_\\_tmp\\_%'"), std::vector<std::string>{"0"});

    AddUserForm->ViewUser(1);
    EXPECT_EQ(AddUserForm->ModalResult(), mrOk);
}

// The frame's close button in create mode removes the placeholder user as
// Cancel does (a subscription added meanwhile stays, as with Cancel); in view
// mode it removes nothing.
TEST_F(UserEditorTest, TheFrameCloseButtonInCreateModeRemovesThePlaceholder)
{
    PickFirst();
    auto closeBox = [] {
        TsuiTitleBarButtons* buttons = AddUserForm->suiForm1->TitleBar()->Buttons();
        for (int i = 0; i < buttons->Count(); ++i)
            if (buttons->Items(i)->ButtonType() == suiClose) {
                buttons->Items(i)->DoClick();
                return;
            }
        ADD_FAILURE() << "no close button";
    };
    for (const bool addPair : {false, true}) {
        SCOPED_TRACE(addPair ? "after Add Currency" : "at once");
        OnModal[AddUserForm] = [&] {
            if (addPair)
                AddUserForm->suiButton1->Click();
            closeBox();
        };
        TServerStatementLog log;
        AddUserForm->AddUser();
        const int id = AddUserForm->UserId();
        EXPECT_EQ(AddUserForm->ModalResult(), mrCancel);
        EXPECT_TRUE(Rows(CFormat("select * from user_tbl where user_id=%d", id)).empty());
        EXPECT_EQ(Rows("select count(*) from user_tbl where username like '\\_\\_tmp\\_%'"),
                  std::vector<std::string>{"0"});
        EXPECT_EQ(log.Statements("delete from user_tbl"),
                  std::vector<std::string>{CFormat("delete from user_tbl where user_id=%d", id)});
        EXPECT_EQ(Rows(CFormat("select count(*) from subscribed_service_tbl where user_id=%d", id)),
                  std::vector<std::string>{addPair ? "1" : "0"});
    }

    OnModal[AddUserForm] = closeBox;
    TServerStatementLog log;
    AddUserForm->ViewUser(1);
    EXPECT_TRUE(log.Statements("delete from").empty());
    EXPECT_EQ(Rows("select username from user_tbl where user_id=1"), std::vector<std::string>{"testadmin"});
}

TEST_F(UserEditorTest, EditingAUser)
{
    Sql("insert into subscribed_service_tbl set user_id=2, currency_pair_id=3, status=1, "
        "expiry_date='2030-06-07 12:00:00'");
    Sql("insert into subscribed_service_tbl set user_id=2, currency_pair_id=2, status=0, "
        "expiry_date='2001-01-01 12:00:00'");
    TAddUserForm& editor = *AddUserForm;
    TServerStatementLog log;
    OnModal[AddUserForm] = [&] {
        EXPECT_EQ(editor.suiForm1->Caption(), "Edit User Form");
        EXPECT_EQ(editor.okButton->Caption(), "Update");
        EXPECT_FALSE(editor.usernameEdit->Enabled());
        EXPECT_FALSE(editor.typeEdit->Enabled());
        EXPECT_EQ(editor.usernameEdit->Text(), "testmember");
        EXPECT_EQ(editor.passwordEdit2->Text(), "memberpass1");
        EXPECT_EQ(editor.surnameEdit->Text(), "Member");
        EXPECT_EQ(editor.mg_enabledCB->Text(), "Enabled");
        EXPECT_EQ(editor.currQuery->RecordCount(), 2);
        // The first listed subscription's date.
        editor.currQuery->First();
        EXPECT_EQ(editor.expireyDT->Date(),
                  static_cast<double>(static_cast<int>(editor.currQuery->FieldByName("eDate")->AsDateTime())));
        editor.surnameEdit->SetText("Renamed");
        editor.statusEdit->SetItemIndex(0);
        editor.expireyDT->SetDate(EncodeDate(2027, 11, 9));
        editor.okButton->Click();
    };
    AddUserForm->EditUser(2);
    EXPECT_EQ(Rows("select username, surname, account_status from user_tbl where user_id=2"),
              std::vector<std::string>{"testmember|Renamed|0"});
    EXPECT_EQ(
        Rows("select currency_pair_id, status, date_format(expiry_date, '%Y-%m-%d %H:%i:%s') from "
             "subscribed_service_tbl where user_id=2 order by currency_pair_id"),
        (std::vector<std::string>{"1|1|2027-11-09 12:00:00", "2|0|2001-01-01 12:00:00", "3|1|2027-11-09 12:00:00"}));
    // The update writes only the row the editor loaded (see the stamp test).
    const std::vector<std::string> updates = log.Statements("update user_tbl");
    ASSERT_EQ(updates.size(), 1u);
    const std::string update = "update user_tbl set password=\"memberpass1\", forename=\"Test\", "
                               "surname=\"Renamed\", email=\"member@example.test\", account_status=\"0\", "
                               "user_type=\"0\", mg_enabled=\"1\", mt4_enabled=\"0\", last_update=now() "
                               "where user_id=2 and md5(concat_ws(',', quote(password), ";
    EXPECT_EQ(updates[0].substr(0, update.size()), update);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Account Updated|User account successfully updated"});
}

// Another administrator saves the user while this editor has it open: this
// Update is refused and writes nothing, the other change stays, and the
// editor shows the user as it now stands, which a second Update saves. A
// login meanwhile (it moves last_update) refuses nothing.
TEST_F(UserEditorTest, AnUpdateOfAUserChangedSinceItWasLoadedIsRefused)
{
    TAddUserForm& editor = *AddUserForm;
    OnModal[AddUserForm] = [&] {
        OtherClientSql("update user_tbl set email='new@example.test', last_update=now() + interval 1 hour "
                       "where user_id=2");
        editor.surnameEdit->SetText("Renamed");
        editor.okButton->Click();
        EXPECT_TRUE(editor.Visible());
        EXPECT_EQ(Rows("select surname, email from user_tbl where user_id=2"),
                  std::vector<std::string>{"Member|new@example.test"});
        EXPECT_EQ(editor.emailEdit->Text(), "new@example.test");
        EXPECT_EQ(editor.surnameEdit->Text(), "Member");
        OtherClientSql("update user_tbl set login_count=login_count+1, last_update=now() where user_id=2");
        editor.surnameEdit->SetText("Renamed");
        editor.okButton->Click();
    };
    editor.EditUser(2);
    EXPECT_EQ(editor.ModalResult(), mrOk);
    EXPECT_EQ(Rows("select surname, email from user_tbl where user_id=2"),
              std::vector<std::string>{"Renamed|new@example.test"});
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{
                             "Marrowgate|The account testmember was changed on the server after this window loaded "
                             "it, so your changes were not saved.\n\nThe window now shows the account as it is on "
                             "the server: make your change again if it still applies.",
                             "Account Updated|User account successfully updated"}));
}

// Update with the picker's date as shown leaves the stored expiry as it is,
// time and all; a date moved is written at noon.
TEST_F(UserEditorTest, UpdateKeepsTheStoredExpiryTimeOfTheDateShown)
{
    struct Case {
        int moveDays;
        const char* stored;
    };
    for (const Case& c : {Case{0, "2027-01-11 10:14:24"}, Case{1, "2027-01-12 12:00:00"}}) {
        Sql("update subscribed_service_tbl set expiry_date='2027-01-11 10:14:24' where user_id=2");
        OnModal[AddUserForm] = [&] {
            AddUserForm->expireyDT->SetDate(AddUserForm->expireyDT->Date() + c.moveDays);
            AddUserForm->okButton->Click();
        };
        AddUserForm->EditUser(2);
        EXPECT_EQ(AddUserForm->ModalResult(), mrOk);
        EXPECT_EQ(Rows("select date_format(expiry_date, '%Y-%m-%d %H:%i:%s') from subscribed_service_tbl where "
                       "user_id=2"),
                  std::vector<std::string>{c.stored})
            << c.moveDays;
    }
}

// A member's subscriptions end when each was bought for: Update writes the
// date box's date over their ends only when the administrator picked
// another date, and then to every listed one; otherwise a subscription
// without an end (a pair just added) gets the date shown and the others
// keep theirs. After Add and Delete Currency the box shows the end of the
// first listed pair, as on opening, unless it holds the administrator's own
// date.
TEST_F(UserEditorTest, UpdateWritesTheExpiryDateOnlyWhereTheAdministratorSetIt)
{
    struct Case {
        const char* name;
        // In order: D Delete Currency of the first listed pair, A Add
        // Currency (the picker's first candidate), M the administrator
        // picks 6 May 2027.
        const char* steps;
        // The box's date at Update ("today": the program's).
        const char* shown;
        // Each active subscription's pair and end afterwards.
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"only the surname changed", "", "2027-01-10", {"1|2027-01-10 10:00:00", "2|2027-03-01 09:00:00"}},
        {"the date changed", "M", "2027-05-06", {"1|2027-05-06 12:00:00", "2|2027-05-06 12:00:00"}},
        {"the first pair deleted", "D", "2027-03-01", {"2|2027-03-01 09:00:00"}},
        {"a pair added",
         "A",
         "2027-01-10",
         {"1|2027-01-10 10:00:00", "2|2027-03-01 09:00:00", "3|2027-01-10 10:00:00"}},
        {"the date changed, then a pair added",
         "MA",
         "2027-05-06",
         {"1|2027-05-06 12:00:00", "2|2027-05-06 12:00:00", "3|2027-05-06 12:00:00"}},
        {"the date changed, then the first pair deleted", "MD", "2027-05-06", {"2|2027-05-06 12:00:00"}},
        {"both pairs deleted, then one added", "DDA", "today", {"1|today 12:00:00"}},
    };
    TAddUserForm& editor = *AddUserForm;
    PickFirst();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMember({{1, "2027-01-10 10:00:00"}, {2, "2027-03-01 09:00:00"}});
        dialogs->Clear();
        std::string shown;
        OnModal[AddUserForm] = [&] {
            TMyQuery* listed = editor.currQuery;
            for (const char step : std::string(c.steps)) {
                if (step == 'D') {
                    listed->First();
                    editor.suiButton3->Click();
                } else if (step == 'A') {
                    editor.suiButton1->Click();
                } else {
                    editor.expireyDT->SetDate(EncodeDate(2027, 5, 6));
                }
            }
            shown = FormatDateTime("yyyy-mm-dd", editor.expireyDT->Date());
            editor.surnameEdit->SetText("Renamed");
            editor.okButton->Click();
        };
        editor.EditUser(2);
        EXPECT_EQ(editor.ModalResult(), mrOk);
        const std::string today = FormatDateTime("yyyy-mm-dd", Date());
        const auto dated = [&](std::string text) {
            if (const size_t at = text.find("today"); at != std::string::npos)
                text.replace(at, 5, today);
            return text;
        };
        EXPECT_EQ(shown, dated(c.shown));
        std::vector<std::string> stored;
        for (const std::string& row : c.stored)
            stored.push_back(dated(row));
        EXPECT_EQ(Rows("select currency_pair_id, date_format(expiry_date, '%Y-%m-%d %H:%i:%s') from "
                       "subscribed_service_tbl where user_id=2 and status=1 order by currency_pair_id"),
                  stored);
        EXPECT_EQ(Rows("select surname from user_tbl where user_id=2"), std::vector<std::string>{"Renamed"});
        EXPECT_EQ(Dialogs(), std::vector<std::string>{"Account Updated|User account successfully updated"});
    }
}

// Another administrator moves the user's expiry while this editor has the
// user open: this Update is refused and writes nothing (neither the user
// row nor the expiry), the other expiry stays, and the editor shows it,
// which a second Update saves.
TEST_F(UserEditorTest, AnUpdateOfAUserWhoseExpiryChangedSinceItWasLoadedIsRefused)
{
    Sql("update subscribed_service_tbl set expiry_date='2027-01-11 10:14:24' where user_id=2");
    TAddUserForm& editor = *AddUserForm;
    const AnsiString expiry =
        "select date_format(expiry_date, '%Y-%m-%d %H:%i:%s') from subscribed_service_tbl where user_id=2";
    OnModal[AddUserForm] = [&] {
        OtherClientSql("update subscribed_service_tbl set expiry_date='2028-03-04 09:08:07' where user_id=2");
        editor.surnameEdit->SetText("Renamed");
        editor.okButton->Click();
        EXPECT_TRUE(editor.Visible());
        EXPECT_EQ(Rows(expiry), std::vector<std::string>{"2028-03-04 09:08:07"});
        EXPECT_EQ(Rows("select surname from user_tbl where user_id=2"), std::vector<std::string>{"Member"});
        EXPECT_EQ(editor.expireyDT->Date(), EncodeDate(2028, 3, 4));
        editor.surnameEdit->SetText("Renamed");
        editor.okButton->Click();
    };
    editor.EditUser(2);
    EXPECT_EQ(editor.ModalResult(), mrOk);
    EXPECT_EQ(Rows("select surname from user_tbl where user_id=2"), std::vector<std::string>{"Renamed"});
    EXPECT_EQ(Rows(expiry), std::vector<std::string>{"2028-03-04 09:08:07"});
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{
                             "Marrowgate|The account testmember was changed on the server after this window loaded "
                             "it, so your changes were not saved.\n\nThe window now shows the account as it is on "
                             "the server: make your change again if it still applies.",
                             "Account Updated|User account successfully updated"}));
}

// The editor's own Add and Delete Currency may change the expiry its
// stamp covers (that of the first listed pair): its Update after them saves
// the typing at the first press. Another connection's move of the expiry,
// before or after them, still refuses the Update, which writes nothing and
// shows the user as the server holds it; a second Update then saves.
TEST_F(UserEditorTest, AnUpdateAfterTheEditorsOwnPairChangesSavesAndAnothersChangeIsRefused)
{
    struct Case {
        const char* name;
        // A second pair (a later expiry) besides the fixture's one.
        bool twoPairs;
        // In order: D and d Delete Currency of the first and last listed
        // pair, A Add Currency, O another connection moves the expiries.
        const char* steps;
        bool saved;
        // The user's active pairs afterwards.
        int pairs;
    };
    const Case cases[] = {
        {"delete the only pair", false, "D", true, 0},
        {"delete the first of two pairs whose expiries differ", true, "D", true, 1},
        {"delete the last of two pairs", true, "d", true, 1},
        {"add a pair", false, "A", true, 2},
        {"delete the only pair, then add one", false, "DA", true, 1},
        {"delete both pairs, then add one", true, "DDA", true, 1},
        {"another moves the expiry, then delete the first pair", true, "OD", false, 1},
        {"delete the first pair, then another moves the expiry", true, "DO", false, 1},
        {"another moves the expiry, then add a pair", false, "OA", false, 2},
        {"add a pair, then another moves the expiry", false, "AO", false, 2},
    };
    TAddUserForm& editor = *AddUserForm;
    PickFirst();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, const char*>> held{{1, "2028-01-02 10:14:24"}};
        if (c.twoPairs)
            held.emplace_back(2, "2029-05-06 07:08:09");
        ResetMember(held);
        dialogs->Clear();
        OnModal[AddUserForm] = [&] {
            for (const char step : std::string(c.steps)) {
                if (step == 'D' || step == 'd') {
                    if (step == 'D')
                        editor.currQuery->First();
                    else
                        editor.currQuery->Last();
                    editor.suiButton3->Click();
                } else if (step == 'A') {
                    editor.suiButton1->Click();
                } else {
                    OtherClientSql("update subscribed_service_tbl set expiry_date='2031-02-03 04:05:06' "
                                   "where user_id=2");
                }
            }
            editor.surnameEdit->SetText("Renamed");
            editor.okButton->Click();
            if (c.saved)
                return;
            EXPECT_TRUE(editor.Visible());
            EXPECT_EQ(Rows("select surname from user_tbl where user_id=2"), std::vector<std::string>{"Member"});
            EXPECT_EQ(editor.surnameEdit->Text(), "Member");
            editor.surnameEdit->SetText("Renamed");
            editor.okButton->Click();
        };
        editor.EditUser(2);
        EXPECT_EQ(editor.ModalResult(), mrOk);
        EXPECT_EQ(Rows("select surname from user_tbl where user_id=2"), std::vector<std::string>{"Renamed"});
        EXPECT_EQ(Rows("select count(*) from subscribed_service_tbl where user_id=2 and status=1"),
                  std::vector<std::string>{std::to_string(c.pairs)});
        std::vector<std::string> said;
        if (!c.saved)
            said.push_back("Marrowgate|The account testmember was changed on the server after this window loaded "
                           "it, so your changes were not saved.\n\nThe window now shows the account as it is on "
                           "the server: make your change again if it still applies.");
        said.push_back("Account Updated|User account successfully updated");
        EXPECT_EQ(Dialogs(), said);
    }
}

TEST_F(UserEditorTest, UpdatingAUserWithoutSubscriptionsWritesOnlyTheUserRow)
{
    TServerStatementLog log;
    OnModal[AddUserForm] = [] { AddUserForm->okButton->Click(); };
    AddUserForm->EditUser(1);
    EXPECT_TRUE(log.Statements("update subscribed_service_tbl").empty());
    EXPECT_EQ(log.Statements("update user_tbl").size(), 1u);
}

TEST_F(UserEditorTest, ViewingAUserAndAMissingOne)
{
    TAddUserForm& editor = *AddUserForm;
    bool shown = false;
    OnModal[AddUserForm] = [&] {
        shown = true;
        EXPECT_EQ(editor.suiForm1->Caption(), "View User Form");
        EXPECT_FALSE(editor.okButton->Visible());
        EXPECT_FALSE(editor.cancelButton->Visible());
        EXPECT_TRUE(editor.closeButton->Visible());
        EXPECT_FALSE(editor.suiPanel1->Enabled());
        EXPECT_FALSE(editor.suiPanel2->Enabled());
        EXPECT_EQ(editor.usernameEdit->Text(), "testadmin");
        EXPECT_EQ(editor.typeEdit->Text(), "Administrator");
        editor.closeButton->Click();
    };
    AddUserForm->ViewUser(1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(editor.ModalResult(), mrOk);
    shown = false;
    AddUserForm->ViewUser(999);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|User record not found!"});
}

TEST_F(UserEditorTest, DeletingASubscription)
{
    OnModal[AddUserForm] = [] {
        AddUserForm->currQuery->First();
        AddUserForm->suiButton3->Click();
        EXPECT_EQ(AddUserForm->currQuery->RecordCount(), 0);
        AddUserForm->suiButton3->Click();
        AddUserForm->cancelButton->Click();
    };
    AddUserForm->EditUser(2);
    EXPECT_TRUE(Rows("select * from subscribed_service_tbl where user_id=2").empty());
}

// The picker offers the active pairs the user lacks; with none active it
// offers every pair; with all assigned it says so and does not open.
TEST_F(UserEditorTest, ThePickersCandidates)
{
    TServerStatementLog log;
    std::vector<std::string> offered;
    PickFirst(&offered);
    Sql("update currency_pair_tbl set active=0 where currency_pair_id=3");
    AddCurrencyForm->ShowForUser(2);
    EXPECT_EQ(offered, std::vector<std::string>{"GBP / USD"});
    EXPECT_EQ(log.Statements("select * from currency_pair_tbl where"),
              // (The server keeps no trailing blank of a statement in its log.)
              (std::vector<std::string>{"select * from currency_pair_tbl where active=1",
                                        "select * from currency_pair_tbl where  currency_pair_id=2"}));
    EXPECT_EQ(Rows("select currency_pair_id, status, transaction_id from subscribed_service_tbl where user_id=2 "
                   "order by currency_pair_id"),
              (std::vector<std::string>{"1|1|-1", "2|1|-1"}));

    AddCurrencyForm->ShowForUser(2);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|This user has all currency pairs currently assigned."});

    offered.clear();
    Sql("update currency_pair_tbl set active=0");
    AddCurrencyForm->ShowForUser(1);
    EXPECT_EQ(offered, (std::vector<std::string>{"EUR / USD", "GBP / USD", "USD / JPY"}));

    Sql("update currency_pair_tbl set active=1");
    offered.clear();
    AddCurrencyForm->ShowForUser(1);
    const std::vector<std::string> statements = log.Statements("select * from currency_pair_tbl where");
    EXPECT_EQ(statements.back(), "select * from currency_pair_tbl where  currency_pair_id=2 OR  currency_pair_id=3");
}

}  // namespace
