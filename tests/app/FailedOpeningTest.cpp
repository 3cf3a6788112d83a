// What a window or an editor set around a database call is put back when the
// call fails: a list window whose first opening failed (its server away, its
// local table unreadable) shows every column, the calculated ones included,
// once it opens; a new user's placeholder row goes again when the editor
// stops before it shows; an initialisation that failed is over. The
// server's links run over scripted transports
// (ScriptedDatabaseLinks.h): while the server is away it ends every link and
// takes no new one.
#include "forms/FormCurrencyAdmin.h"
#include "forms/FormLotsizeAdmin.h"
#include "forms/FormUserAdmin.h"
#include "forms/addUser.h"

#include "app/MainFormSrc.h"
#include "app/local_DM.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "skin/SUIButton.h"
#include "tests/app/ProgramFixture.h"
#include "tests/app/ScriptedDatabaseLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class FailedOpeningTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
        MainForm->userId = "1";
    }

    // The list's rows, each as its `columns` joined by "|", sorted (the
    // lists' statements do not order every row).
    static std::vector<std::string> Rows(TDataSet* list, const std::vector<const char*>& columns)
    {
        std::vector<std::string> rows;
        for (list->First(); !list->Eof(); list->Next()) {
            std::string row;
            for (const char* column : columns)
                row += (row.empty() ? "" : "|") + std::string(list->FieldByName(column)->AsString());
            rows.push_back(row);
        }
        list->First();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The names of the list's fields, and which are calculated.
    static std::vector<std::string> Fields(TDataSet* list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list->FieldCount(); ++i) {
            const TField* field = list->Fields()->Fields(i);
            names.push_back(std::string(field->FieldName()) + (field->FieldKind() == fkCalculated ? " (calc)" : ""));
        }
        return names;
    }
};

}  // namespace

// Each window opened first while what it reads is away: the opening raises
// (the program's error box says why) and the window does not open. Once it
// is back, the window opens with every column as a first opening that
// worked shows it: the calculated ones filled for every row.
TEST_F(FailedOpeningTest, AWindowWhoseFirstOpeningFailedShowsEveryColumnOnceItOpens)
{
    Sql("update currency_pair_tbl set active=0 where name='GBP / USD'");
    for (const char* row : {"'USD', 'US Dollar', '1.25', '1'", "'GBP', 'Pound', '0.8', '0.5'"})
        LocalSql(CFormat("insert into lotsize_tbl (currency_symbol, currency_name, euro_exchange_rate, lotsize, "
                         "last_update) values (%s, 1234567890)",
                         row));
    localDM->SetLocalResource("LocalCurrency", "GBP");
    const std::string updated = FormatDateTime("dd/mm/yyyy", FileDateToDateTime(1234567890));

    // The server away: its links ended and no new one taken.
    std::unique_ptr<TScriptedDatabaseLinks> links;
    const auto serverAway = [&] {
        links = std::make_unique<TScriptedDatabaseLinks>(serverDM->MyConnection, Db().host, Db().port);
        links->EndLinks();
        links->serverDown = true;
    };
    const auto serverBack = [&] { links->serverDown = false; };
    const struct {
        const char* name;
        TCustomForm* window;
        TDataSet* list;
        TsuiButton* close;
        std::function<void()> away;
        std::function<void()> back;
        std::vector<const char*> columns;
        std::vector<std::string> rows;
        // The calculated fields, after the statement's own.
        std::vector<std::string> calculated;
    } cases[] = {
        {"currency administration",
         CurrencyAdminForm,
         CurrencyAdminForm->currencyQuery,
         CurrencyAdminForm->suiButton7,
         serverAway,
         serverBack,
         {"name", "calc_active"},
         {"EUR / USD|Enabled", "GBP / USD|Disabled", "USD / JPY|Enabled"},
         {"calc_active (calc)"}},
        {"user administration",
         UserAdminForm,
         UserAdminForm->userQuery,
         UserAdminForm->suiButton7,
         serverAway,
         serverBack,
         {"username", "calc_UserType", "calc_AccountStatus", "calc_mt4_enabled", "calc_mg_enabled"},
         {"testadmin|Administrator|Enabled|Enabled|Enabled", "testmember|Member|Enabled|Disabled|Enabled"},
         {"calc_UserType (calc)", "calc_AccountStatus (calc)", "calc_mt4_enabled (calc)", "calc_mg_enabled (calc)",
          "calc_expirey_date (calc)"}},
        // The lot sizes are the local store's: its table unreadable.
        {"lot size administration",
         LotsizeAdminForm,
         LotsizeAdminForm->lotsizeQuery,
         LotsizeAdminForm->closeButton,
         [] { LocalSql("alter table lotsize_tbl rename to lotsize_tbl_away"); },
         [] { LocalSql("alter table lotsize_tbl_away rename to lotsize_tbl"); },
         {"currency_symbol", "calc_lot_value", "calc_last_update"},
         {"GBP|5.00|" + updated, "USD|6.40|" + updated},
         {"calc_lot_value (calc)", "calc_last_update (calc)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.away();
        bool opened = false;
        OnModal[c.window] = [&opened] { opened = true; };
        EXPECT_THROW(c.window->ShowModal(), Exception);
        EXPECT_FALSE(opened);
        EXPECT_FALSE(c.list->Active());
        c.back();

        std::vector<std::string> rows;
        std::vector<std::string> fields;
        OnModal[c.window] = [&] {
            rows = Rows(c.list, c.columns);
            fields = Fields(c.list);
            c.close->Click();
        };
        c.window->ShowModal();
        EXPECT_EQ(rows, c.rows);
        ASSERT_GE(fields.size(), c.calculated.size());
        EXPECT_EQ(
            std::vector<std::string>(fields.end() - static_cast<std::ptrdiff_t>(c.calculated.size()), fields.end()),
            c.calculated);
        links.reset();
    }
}

// Add User inserts a placeholder row to learn the new account's id; a read
// that fails after it (the server refuses it) stops the editor before it
// shows, and the placeholder goes again rather than stay as a stray
// account.
TEST_F(FailedOpeningTest, AnAddUserStoppedBeforeItShowsRemovesItsPlaceholder)
{
    TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
    links.refuse = "from subscribed_service_tbl as s";
    links.refusalCode = 1146;
    links.refusal = "Table 'subscribed_service_tbl' doesn't exist";
    bool opened = false;
    OnModal[AddUserForm] = [&opened] { opened = true; };
    EXPECT_THROW(AddUserForm->AddUser(), Exception);
    EXPECT_FALSE(opened);
    EXPECT_EQ(links.Reached("insert into user_tbl set username='__tmp_"), 1);
    EXPECT_EQ(OtherClientRows("select username as v from user_tbl order by user_id", {"v"}),
              (std::vector<std::string>{"testadmin", "testmember"}));
}

// An administrator's initialisation stopped by the server going away after
// the login (the login says so in its message): the main window is no longer
// initialising, so its charts draw and a trading status adds no greeting.
TEST_F(FailedOpeningTest, AnInitialisationThatFailedIsNoLongerUnderWay)
{
    MainForm->userType = 1;
    MainForm->mgEnabled = 0;
    MainForm->mt4Enabled = 0;
    TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
    links.EndLinks();
    links.serverDown = true;
    EXPECT_THROW(MainForm->Initialise(), Exception);
    EXPECT_FALSE(MainForm->initialising);
}
