// The windows that load what they later save, opened while the database is
// out of reach as a halted server is: none opens, the error box names the
// failure, and nothing reaches the server's tables.
#include "forms/AddStrategyForm.h"
#include "forms/FormAddTicket.h"
#include "forms/FormAdminAddCurency.h"
#include "forms/SystemSettingsForm.h"
#include "forms/VersionManagerForm.h"
#include "forms/addUser.h"

#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class LoadBeforeSaveTest : public TCreatedProgramTest {
protected:
    // Every table these windows write, summed up by the server.
    std::vector<std::string> Checksums()
    {
        std::vector<std::string> sums = ServerRows(serverDM->MyConnection,
                                                   "checksum table resource_tbl, ticket_tbl, user_tbl, "
                                                   "currency_pair_tbl, strategy_tbl, subscribed_service_tbl",
                                                   {"Table", "Checksum"});
        for (const std::string& sum : ServerRows(serverDM->patchConnection, "checksum table version_tbl",
                                                 {"Table", "Checksum"}))
            sums.push_back(sum);
        return sums;
    }
};

TEST_F(LoadBeforeSaveTest, WithTheDatabaseGoneNoWindowOpens)
{
    struct Case {
        const char* window;
        TCustomForm* form;
        std::function<void()> open;  // as the menu or the list window opens it
    };
    const Case cases[] = {
        {"System Settings", SystemSettingsForm, [] { MainForm->SystemSettings1Click(nullptr); }},
        {"ticket editor", AddTicketForm, [] { AddTicketForm->ShowUpdateTicket(1); }},
        {"user editor", AddUserForm, [] { AddUserForm->EditUser(2); }},
        {"currency-pair editor", AdminAddCurrencyForm, [] { AdminAddCurrencyForm->EditCurrencyPair(1); }},
        {"strategy editor", AddStrategyForm, [] { AddStrategyForm->ShowStrategy(1, 1); }},
        {"Version Manager", VersionManagerForm, [] { MainForm->VersionManager1Click(nullptr); }},
    };
    const std::vector<std::string> before = Checksums();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        bool opened = false;
        OnModal[c.form] = [&] { opened = true; };
        dialogs->Clear();
        {
            const TDatabaseGone gone;
            // What escapes a menu or button handler goes to the
            // application's error box, as the window procedure sends it.
            try {
                c.open();
            } catch (...) {
                Application->HandleException(nullptr);
            }
        }
        EXPECT_FALSE(opened);
        EXPECT_FALSE(c.form->Visible());
        const std::vector<std::string> texts = DialogTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind("Can't connect to MySQL server on ", 0), 0u) << texts[0];
    }
    EXPECT_EQ(Checksums(), before);
}

}  // namespace
