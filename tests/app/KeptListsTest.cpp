// The lists of the four administration windows while their database goes
// away: a read of the list that fails keeps the rows the grid showed (the
// picture of the grid does not change, and its rows still scroll) and says
// that they were not read again; once the server is back, the next action
// reads the list again, with what was added meanwhile. The program's links
// run over scripted transports (ScriptedDatabaseLinks.h): the server ends
// every link and takes no new one while it is away.
#include "forms/AddStrategyForm.h"
#include "forms/FormAddTicket.h"
#include "forms/FormAdminAddCurency.h"
#include "forms/FormCurrencyAdmin.h"
#include "forms/FormUserAdmin.h"
#include "forms/SignalAdminForm.h"
#include "forms/StrategyAdminForm.h"
#include "forms/addUser.h"

#include "app/MainFormSrc.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Format.h"
#include "platform/win/Display.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "tests/app/ProgramFixture.h"
#include "tests/app/ScriptedDatabaseLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

class KeptListsTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
        MainForm->userId = "1";
        // Tickets carry the program's time as their last update; the list
        // compares it with the server's.
        clock.SetUnixMillis(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        LocalSql("delete from strategy_tbl");
        LocalStrategy(1, "Trend Rider", 1, 0);
    }

    // The rows of a server statement's column v, read on a link of its own.
    std::vector<std::string> Stored(const AnsiString& sql) { return OtherClientRows(sql, {"v"}); }

    // A column of the list, row by row, sorted; the current row stays.
    static std::vector<std::string> Listed(TDataSet* list, const char* column)
    {
        std::vector<std::string> values;
        if (!list->Active())
            return values;
        const TBookmark here = list->GetBookmark();
        list->DisableControls();
        for (list->First(); !list->Eof(); list->Next())
            values.push_back(list->FieldByName(column)->AsString());
        list->GotoBookmark(here);
        list->EnableControls();
        std::sort(values.begin(), values.end());
        return values;
    }

    // How many colours `pixels` holds, counted up to `most` (a set of a
    // picture's pixels cost this unoptimised code seconds).
    static std::size_t Colours(const std::vector<COLORREF>& pixels, std::size_t most)
    {
        std::vector<COLORREF> seen;
        for (const COLORREF pixel : pixels) {
            if (seen.size() == most)
                break;
            if (std::find(seen.begin(), seen.end(), pixel) == seen.end())
                seen.push_back(pixel);
        }
        return seen.size();
    }

    // What the grid shows, pixel by pixel, once painted, with the keys: its
    // place in the picture of its window.
    static std::vector<COLORREF> Picture(TCustomForm* window, TsuiDBGrid* grid)
    {
        grid->SetFocus();
        for (int i = 0; i < 10; ++i)
            Application->ProcessMessages();
        std::vector<COLORREF> pixels;
        HBITMAP shot = CurrentDisplay().Screenshot(window->Handle());
        if (shot == nullptr)
            return pixels;
        RECT frame{};
        GetWindowRect(window->Handle(), &frame);
        const POINT origin = grid->ClientToScreen({0, 0});
        const int left = origin.x - frame.left;
        const int top = origin.y - frame.top;
        const int width = grid->ClientWidth();
        const int height = grid->ClientHeight();
        pixels.resize(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)));
        COLORREF* pixel = pixels.data();
        // A 32-bit shot holding the grid is read from its rows (this
        // unoptimised code reads a hundred thousand pixels a picture); any
        // other through GetPixel.
        BITMAP format{};
        GetObject(shot, sizeof format, &format);
        if (format.bmBitsPixel == 32 && left >= 0 && top >= 0 && left + width <= format.bmWidth &&
            top + height <= format.bmHeight) {
            for (int y = 0; y < height; ++y) {
                const BYTE* row = GetBitmapScanLine(shot, top + y) + 4 * left;
                for (const BYTE* end = row + 4 * width; row != end; row += 4)
                    *pixel++ = RGB(row[2], row[1], row[0]);
            }
        } else {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, shot);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    *pixel++ = GetPixel(dc, left + x, top + y);
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        DeleteObject(shot);
        return pixels;
    }

    // Down through the grid's rows by the keyboard, to the last.
    static void ScrollDown(TsuiDBGrid* grid, int rows)
    {
        grid->SetFocus();
        Application->ProcessMessages();
        for (int i = 0; i < rows; ++i) {
            keybd_event(VK_DOWN, 0, 0, 0);
            keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
            Application->ProcessMessages();
        }
    }

    static constexpr const char* kAway =
        " was not read again: the database server cannot be reached.  The window still shows the list as it was "
        "last read: please try again when the connection is back.\n\nDetails: Lost connection to MySQL server during "
        "query";
};

// An editor opened from each window (View User, Add, Add Ticket) reads the
// list again as it closes; the user window's Search and the signal window's
// Period read it with a statement of their own. The server goes away while
// the editor is open (or before the search), so that the list's read is the
// first to find it gone.
TEST_F(KeptListsTest, AListWhoseReadFailedKeepsItsRowsAndReadsAgainOnceTheServerAnswers)
{
    const char* const ticket = "insert into ticket_tbl set user_id=1, currency_pair_id=%d, state=1, strategy_id=1, "
                               "trade_type='BUY MARKET ORDER', creation_date=now(), "
                               "last_update=DATE_FORMAT(now(), '%%Y-%%m-%%d %%H:%%i:%%s')";
    for (int pair = 1; pair <= 3; ++pair)
        Sql(CFormat(ticket, pair));
    Sql("insert into user_tbl set user_type=0, forename='Alice', surname='Able', username='alice', account_status=1");
    Sql("insert into strategy_tbl set name='Range Breakout', status=1, creation_date=now()");

    // A button of the window that opens an editor: `meanwhile` runs there,
    // then the editor is left by `leave`.
    const auto throughEditor = [this](TsuiButton* button, TCustomForm* editor, TsuiButton* leave) {
        return [this, button, editor, leave](const std::function<void()>& meanwhile) {
            OnModal[editor] = [meanwhile, leave] {
                meanwhile();
                leave->Click();
            };
            button->Click();
        };
    };
    using TAction = std::function<void(const std::function<void()>& meanwhile)>;
    TSignalAdminForm& signals = *SignalAdminForm;
    const struct {
        const char* name;
        TCustomForm* window;
        TDataSet* list;
        TsuiDBGrid* grid;
        const char* column;
        std::string noun;
        // What another client adds, by its value of `column`, one for each
        // action.
        const char* insert;
        std::vector<std::string> added;
        std::vector<std::pair<const char*, TAction>> actions;
        TsuiButton* close;
    } cases[] = {
        {"user administration",
         UserAdminForm,
         UserAdminForm->userQuery,
         UserAdminForm->suiDBGrid1,
         "username",
         "The list of users",
         "insert into user_tbl set user_type=0, forename='New', surname='Comer', username='%s', account_status=1",
         {"newcomer1", "newcomer2"},
         {{"View User", throughEditor(UserAdminForm->suiButton4, AddUserForm, AddUserForm->closeButton)},
          {"Search",
           [](const std::function<void()>& before) {
               before();
               UserAdminForm->orderCB->SetItemIndex((UserAdminForm->orderCB->ItemIndex() + 1) % 7);
               UserAdminForm->suiButton1->Click();
           }}},
         UserAdminForm->suiButton7},
        {"strategy administration",
         StrategyAdminForm,
         StrategyAdminForm->strategyQuery,
         StrategyAdminForm->suiDBGrid1,
         "name",
         "The list of strategies",
         "insert into strategy_tbl set name='%s', status=1, creation_date=now()",
         {"Fresh One"},
         {{"Add", throughEditor(StrategyAdminForm->suiButton2, AddStrategyForm, AddStrategyForm->cancelButton)}},
         StrategyAdminForm->suiButton7},
        {"currency administration",
         CurrencyAdminForm,
         CurrencyAdminForm->currencyQuery,
         CurrencyAdminForm->suiDBGrid1,
         "name",
         "The list of currency pairs",
         "insert into currency_pair_tbl set name='%s', active=1, creation_date=now()",
         {"NZD / CHF"},
         {{"Add",
           throughEditor(CurrencyAdminForm->suiButton2, AdminAddCurrencyForm, AdminAddCurrencyForm->cancelButton)}},
         CurrencyAdminForm->suiButton7},
        {"signal administration",
         SignalAdminForm,
         SignalAdminForm->signalQuery,
         SignalAdminForm->suiDBGrid1,
         "calc_currency_pair",
         "The list of tickets",
         "insert into ticket_tbl set user_id=1, currency_pair_id=(select currency_pair_id from currency_pair_tbl "
         "where name='%s'), state=1, strategy_id=1, trade_type='SELL MARKET ORDER', creation_date=now(), "
         "last_update=DATE_FORMAT(now(), '%%Y-%%m-%%d %%H:%%i:%%s')",
         {"EUR / USD", "USD / JPY"},
         {{"Add Ticket", throughEditor(SignalAdminForm->addButton, AddTicketForm, AddTicketForm->cancelButton)},
          {"Period",
           [&signals](const std::function<void()>& before) {
               before();
               signals.durationCB->SetItemIndex((signals.durationCB->ItemIndex() + 1) % 5);
               signals.stateCBChange(signals.durationCB);
           }}},
         SignalAdminForm->suiButton4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
        OnModal[c.window] = [&] {
            std::size_t round = 0;
            for (const auto& [action, run] : c.actions) {
                SCOPED_TRACE(action);
                std::vector<std::string> rows = Listed(c.list, c.column);
                ASSERT_GE(rows.size(), 2U);
                const int columns = c.grid->Columns()->Count();
                ASSERT_GT(columns, 0);
                // The second row selected.
                c.list->First();
                c.list->Next();
                const std::vector<COLORREF> before = Picture(c.window, c.grid);
                ASSERT_GT(Colours(before, 3), 2U);

                // The server goes away; the list's read finds it gone.
                dialogs->Clear();
                run([&links] {
                    links.EndLinks();
                    links.serverDown = true;
                });
                EXPECT_EQ(DialogTexts(), std::vector<std::string>{c.noun + kAway});
                EXPECT_EQ(Listed(c.list, c.column), rows);
                EXPECT_EQ(c.grid->Columns()->Count(), columns);
                EXPECT_EQ(c.list->RecNo(), 2);
                EXPECT_TRUE(Picture(c.window, c.grid) == before);
                // Its rows still scroll, with their looked-up values and
                // no message.
                dialogs->Clear();
                ScrollDown(c.grid, static_cast<int>(rows.size()));
                EXPECT_EQ(c.list->RecNo(), static_cast<int>(rows.size()));
                EXPECT_TRUE(DialogTexts().empty());
                EXPECT_EQ(Listed(c.list, c.column), rows);

                // The server is back, with a row added meanwhile: the next
                // action reads the list again.
                links.serverDown = false;
                OtherClientSql(CFormat(c.insert, c.added[round]));
                rows.push_back(c.added[round++]);
                std::sort(rows.begin(), rows.end());
                dialogs->Clear();
                run([] {});
                EXPECT_TRUE(DialogTexts().empty());
                EXPECT_EQ(Listed(c.list, c.column), rows);
            }
            c.close->Click();
        };
        c.window->ShowModal();
    }
}

// Every kept list while its database goes away: the row the user chose (the
// last, where a jump to the first shows) stays chosen through a press that
// fails, with one message in words and the grid's picture unchanged; the
// same press once the server is back acts on that row and no other (the
// server's rows checked).
TEST_F(KeptListsTest, AFailedPressKeepsTheRowChosenAndThePressAfterItActsOnThatRow)
{
    Sql("insert into user_tbl set user_type=0, forename='Alice', surname='Able', username='alice', account_status=1");
    Sql("insert into currency_pair_tbl set currency_pair_id=4, name='NZD / CHF', active=0, decimal_places=4, "
        "creation_date=now()");
    Sql("insert into strategy_tbl set name='Range Breakout', status=0, creation_date=now()");
    Sql("insert into subscribed_service_tbl set user_id=2, currency_pair_id=2, status=1, "
        "expiry_date=now() + interval 30 day, creation_date=now()");
    for (int ticket = 1; ticket <= 3; ++ticket)
        Sql(CFormat("insert into ticket_tbl set ticket_id=%d, user_id=1, currency_pair_id=1, state=1, strategy_id=1, "
                    "trade_type='BUY MARKET ORDER', creation_date=now() - interval %d minute, "
                    "expiry_date=now() + interval 1 day, last_update=DATE_FORMAT(now(), '%%Y-%%m-%%d %%H:%%i:%%s')",
                    ticket, 4 - ticket));
    TAddUserForm& user = *AddUserForm;
    TAddCurrencyForm& picker = *AddCurrencyForm;
    TAddTicketForm& ticket = *AddTicketForm;
    // The tickets the ticket editor opened on.
    std::vector<std::string> opened;
    // A button: `meanwhile` (the server going away) runs before its click.
    const auto press = [](TsuiButton* button) {
        return [button](const std::function<void()>& meanwhile) {
            meanwhile();
            button->Click();
        };
    };
    // A window shown as the program shows it, `test` run in it.
    const auto modal = [this](TCustomForm* window, TsuiButton* close) {
        return [this, window, close](const std::function<void()>& test) {
            OnModal[window] = [test, close] {
                test();
                close->Click();
            };
            window->ShowModal();
        };
    };
    const std::string listKept = "The window still shows the list as it was last read: please try again when the "
                                 "connection is back.";
    const std::string entryKept = "What you entered is still in this window: please try again when the connection "
                                  "is back.";
    const std::string away = " the database server cannot be reached.  ";
    const char* const subscriptions =
        "select currency_pair_id as v from subscribed_service_tbl where user_id=2 and status=1 order by 1";
    using TPress = std::function<void(const std::function<void()>& meanwhile)>;
    const struct {
        const char* name;
        std::function<void(const std::function<void()>&)> show;
        TCustomForm* window;
        TDataSet* list;
        TsuiDBGrid* grid;
        const char* key;
        std::string chosen;
        TPress press;
        // The message of the failed press, up to its details, and of the
        // press after it.
        std::string said;
        std::vector<std::string> saidAfter;
        // What the presses did, before and after.
        std::function<std::vector<std::string>()> effect;
        std::vector<std::string> before;
        std::vector<std::string> after;
    } cases[] = {
        {"user administration's Disable",
         modal(UserAdminForm, UserAdminForm->suiButton7),
         UserAdminForm,
         UserAdminForm->userQuery,
         UserAdminForm->suiDBGrid1,
         "username",
         "testmember",
         press(UserAdminForm->suiButton5),
         "The account testmember was not disabled:" + away + listKept,
         {"Account Disabled"},
         [this] { return Stored("select concat(username, ' ', account_status) as v from user_tbl order by user_id"); },
         {"testadmin 1", "testmember 1", "alice 1"},
         {"testadmin 1", "testmember 0", "alice 1"}},
        {"currency administration's Enable",
         modal(CurrencyAdminForm, CurrencyAdminForm->suiButton7),
         CurrencyAdminForm,
         CurrencyAdminForm->currencyQuery,
         CurrencyAdminForm->suiDBGrid1,
         "name",
         "NZD / CHF",
         press(CurrencyAdminForm->suiButton6),
         "The currency pair NZD / CHF was not enabled:" + away + listKept,
         {"Currenct Pair Enabled"},
         [this] { return Stored("select concat(name, ' ', active) as v from currency_pair_tbl order by 1"); },
         {"EUR / USD 1", "GBP / USD 1", "NZD / CHF 0", "USD / JPY 1"},
         {"EUR / USD 1", "GBP / USD 1", "NZD / CHF 1", "USD / JPY 1"}},
        {"strategy administration's Enable",
         modal(StrategyAdminForm, StrategyAdminForm->suiButton7),
         StrategyAdminForm,
         StrategyAdminForm->strategyQuery,
         StrategyAdminForm->suiDBGrid1,
         "name",
         "Range Breakout",
         press(StrategyAdminForm->suiButton6),
         "The strategy Range Breakout was not enabled:" + away + listKept,
         {"Strategy has been enabled"},
         [this] { return Stored("select concat(name, ' ', status) as v from strategy_tbl order by 1"); },
         {"Range Breakout 0", "Scalper Beta 1", "Trend Rider 1"},
         {"Range Breakout 1", "Scalper Beta 1", "Trend Rider 1"}},
        // The list is read again as the ticket editor closes: the server
        // goes away while it is open.
        {"signal administration's UpdateTicket",
         modal(SignalAdminForm, SignalAdminForm->suiButton4),
         SignalAdminForm,
         SignalAdminForm->signalQuery,
         SignalAdminForm->suiDBGrid1,
         "ticket_id",
         "3",
         [this, &ticket, &opened](const std::function<void()>& meanwhile) {
             OnModal[&ticket] = [&ticket, &opened, meanwhile] {
                 opened.push_back(std::to_string(ticket.ticketId));
                 meanwhile();
                 ticket.cancelButton->Click();
             };
             SignalAdminForm->updateButton->Click();
         },
         "The list of tickets was not read again:" + away + listKept,
         {},
         [&opened] { return opened; },
         {},
         {"3", "3"}},
        {"the user editor's Delete Currency",
         [this, &user](const std::function<void()>& test) {
             OnModal[&user] = [&user, test] {
                 test();
                 user.cancelButton->Click();
             };
             user.EditUser(2);
         },
         &user,
         user.currQuery,
         user.suiDBGrid1,
         "name",
         "GBP / USD",
         press(user.suiButton3),
         "The currency pair GBP / USD was not removed from the account:" + away + entryKept,
         {},
         [this, subscriptions] { return Stored(subscriptions); },
         {"1", "2"},
         {"1"}},
        {"the Add Currency picker's Add",
         [this, &user, &picker](const std::function<void()>& test) {
             OnModal[&picker] = [&picker, test] {
                 test();
                 if (picker.ModalResult() == mrNone)
                     picker.suiButton2->Click();
             };
             OnModal[&user] = [&user] {
                 user.suiButton1->Click();
                 user.cancelButton->Click();
             };
             user.EditUser(2);
         },
         &picker,
         picker.currQuery,
         picker.infoGrid,
         "name",
         "NZD / CHF",
         press(picker.okButton),
         "The currency pair NZD / CHF was not added to the account:" + away + entryKept,
         {},
         [this, subscriptions] { return Stored(subscriptions); },
         {"1"},
         {"1", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.effect(), c.before);
        TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
        std::string chosen;
        std::vector<std::string> said;
        std::string chosenAfterFailure;
        bool samePicture = false;
        bool stillOpen = false;
        std::vector<std::string> meanwhile;
        std::vector<std::string> saidAfter;
        std::string chosenAtTheEnd;
        c.show([&] {
            c.list->Last();
            chosen = c.list->FieldByName(c.key)->AsString();
            const int rows = c.list->RecordCount();
            ASSERT_GE(rows, 2);
            const std::vector<COLORREF> before = Picture(c.window, c.grid);
            dialogs->Clear();
            c.press([&links] {
                links.EndLinks();
                links.serverDown = true;
            });
            said = DialogTexts();
            stillOpen = c.window->ModalResult() == mrNone;
            chosenAfterFailure = c.list->Active() ? c.list->FieldByName(c.key)->AsString() : "(closed)";
            EXPECT_EQ(c.list->Active() ? c.list->RecordCount() : 0, rows);
            samePicture = Picture(c.window, c.grid) == before;

            // Read on a link of its own, which goes through the scripted
            // transports too.
            links.serverDown = false;
            meanwhile = c.effect();
            dialogs->Clear();
            c.press([] {});
            saidAfter = DialogTexts();
            chosenAtTheEnd = c.list->Active() ? c.list->FieldByName(c.key)->AsString() : "(closed)";
        });
        EXPECT_EQ(chosen, c.chosen);
        ASSERT_EQ(said.size(), 1U);
        EXPECT_EQ(said[0].substr(0, said[0].find("\n\nDetails: ")), c.said);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(chosenAfterFailure, c.chosen);
        EXPECT_TRUE(samePicture);
        EXPECT_EQ(meanwhile, c.window == SignalAdminForm ? std::vector<std::string>{"3"} : c.before);
        EXPECT_EQ(saidAfter, c.saidAfter);
        EXPECT_EQ(c.effect(), c.after);
        // A list that still holds the row chosen stays on it (Delete
        // Currency removed it, the picker closed).
        if (c.window != &picker && c.window != &user)
            EXPECT_EQ(chosenAtTheEnd, c.chosen);
    }
}

// The user editor's Update while the server is away says that the account
// was not updated, and its list of currency pairs keeps the rows it showed
// (the grid's picture unchanged), as the administration lists do; once the
// server is back, the next press reads the pairs again and saves once.
TEST_F(KeptListsTest, TheUserEditorsFailedUpdateKeepsItsListOfPairs)
{
    for (int pair : {2, 3})
        Sql(CFormat("insert into subscribed_service_tbl set user_id=2, currency_pair_id=%d, status=1, "
                    "expiry_date=now() + interval 30 day, creation_date=now()",
                    pair));
    TAddUserForm& user = *AddUserForm;
    TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
    std::vector<std::string> rows;
    std::vector<std::string> said;
    std::vector<std::string> kept;
    bool samePicture = false;
    int updatesWhileAway = -1;
    std::vector<std::string> again;
    OnModal[&user] = [&] {
        rows = Listed(user.currQuery, "name");
        const std::vector<COLORREF> before = Picture(&user, user.suiDBGrid1);
        user.forenameEdit->SetText("Renamed");
        links.EndLinks();
        links.serverDown = true;
        dialogs->Clear();
        user.okButton->Click();
        said = DialogTexts();
        kept = Listed(user.currQuery, "name");
        samePicture = Picture(&user, user.suiDBGrid1) == before;
        updatesWhileAway = links.Reached("update user_tbl");
        links.serverDown = false;
        dialogs->Clear();
        user.okButton->Click();
        again = DialogTexts();
    };
    user.EditUser(2);
    ASSERT_GE(rows.size(), 2U);
    // Update's connection check finds the link lost and cannot make another.
    EXPECT_EQ(said, std::vector<std::string>{"The account testmember was not updated: the database server cannot be "
                                             "reached.  What you entered is still in this window: please try again "
                                             "when the connection is back.\n\nDetails: Can't connect to MySQL "
                                             "server on '" +
                                             Db().host + "' (111)"});
    EXPECT_EQ(kept, rows);
    EXPECT_TRUE(samePicture);
    EXPECT_EQ(updatesWhileAway, 0);
    EXPECT_EQ(again, std::vector<std::string>{"User account successfully updated"});
    EXPECT_EQ(links.Reached("update user_tbl"), 1);
    EXPECT_EQ(ServerRows(serverDM->MyConnection, "select forename from user_tbl where user_id=2", {"forename"}),
              std::vector<std::string>{"Renamed"});
}

}  // namespace
