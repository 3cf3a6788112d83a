// The main window's log tab and the log viewer: the list's statement from
// the filters, its calculated columns, Clear Log, the viewer's type names
// and its "Record Not Found!", and the list following what the automated
// strategies write, opened by a double click through the window system; the
// list scrolled to its end staying there while entries are written.
#include "app/MainFormSrc.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "data/local/Query.h"
#include "forms/ViewLogForm.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/DBGrid.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "skin/SUIMemo.h"
#include "skin/SUIPageControl.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LogTabTest : public TCreatedProgramTest {
protected:
    // Runs the base setup first and stops when it skipped or failed fatally, since the program may
    // then not exist. Otherwise the log table is emptied, so every row, id and count a test sees
    // comes from its own LogEvent calls.
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LocalSql("delete from log_tbl");
    }

    // The statement of the log list, as one line.
    static std::string ListStatement()
    {
        // The log list's statement is expected as a single line. With no line at all the helper
        // returns an empty string, so the comparison fails rather than reading a line that is not
        // there.
        TStrings* sql = MainForm->logQuery->SQL();
        EXPECT_EQ(sql->Count(), 1);
        return sql->Count() > 0 ? std::string(sql->Strings(0)) : std::string();
    }

    // The list as shown: each row's named fields joined by "|".
    static std::vector<std::string> Listed(std::initializer_list<const char*> fields)
    {
        // A closed list gives no rows, which lets tests tell a list that was never opened from one
        // that is open and empty only by other checks.
        TQuery* query = MainForm->logQuery;
        std::vector<std::string> rows;
        if (!query->Active())
            return rows;
        // Walks the list from First to Eof, so it moves the list's own cursor and leaves it past
        // the last row; tests that check the grid's position afterwards must not call this in
        // between.
        for (query->First(); !query->Eof(); query->Next()) {
            std::string row;
            for (const char* field : fields)
                row += (row.empty() ? "" : "|") + std::string(query->FieldByName(field)->AsString());
            rows.push_back(row);
        }
        return rows;
    }

    // The newest entry's id.
    static std::int64_t LastLogId()
    {
        // max over the whole table, so the newest entry is the one with the highest id, whatever
        // the list's filter shows.
        const auto rows = LocalRows("select max(log_id) as id from log_tbl", {"id"});
        // -1 when the query gives back no row at all.
        return rows.empty() ? -1 : std::stoll(rows[0]);
    }

    // What the viewer showed the last time it was up, as "type|location|message|timestamp".
    std::vector<std::string> viewed;
    void WatchTheViewer()
    {
        // Stays registered for the rest of the test, so every later showing of the viewer appends
        // one line to viewed. It clicks suiButton1 so that the modal run ends and the caller goes
        // on.
        OnModal[ViewLogForm] = [this] {
            const TViewLogForm& v = *ViewLogForm;
            viewed.push_back(std::string(v.typeEdit->Text()) + "|" + std::string(v.locationEdit->Text()) + "|" +
                             std::string(v.messageEdit->Text()) + "|" + std::string(v.timestampEdit->Text()));
            ViewLogForm->suiButton1->Click();
        };
    }
};

}  // namespace

TEST_F(LogTabTest, TheFiltersMakeTheStatementPieceByPiece)
{
    // Entries 1..8: types 1..4, first not verbose, then verbose.
    for (int verbose = 0; verbose <= 1; ++verbose)
        for (int type = 1; type <= 4; ++type)
            LogEvent(type, "TMainForm::Test", "1", "entry " + std::to_string(type) + "/" + std::to_string(verbose),
                     static_cast<std::uint8_t>(verbose));
    // eventIndex is the item chosen in the event box, verbose the check box state; statement and
    // listed are the expected list statement and descriptions.
    struct TCase {
        int eventIndex;
        bool verbose;
        const char* statement;
        std::vector<std::string> listed;
    };
    // Index 0 ("All Events") adds no event_type condition, index n adds "event_type=n", and an
    // unticked verbose box adds "verbose = 0". The double spaces are part of the statement the
    // refresh builds and are compared literally.
    const TCase cases[] = {
        {0,
         true,
         "select * from log_tbl where log_id != -1  ORDER BY log_id",
         {"entry 1/0", "entry 2/0", "entry 3/0", "entry 4/0", "entry 1/1", "entry 2/1", "entry 3/1", "entry 4/1"}},
        {4,
         false,
         "select * from log_tbl where log_id != -1  AND event_type=4 AND verbose = 0  ORDER BY log_id",
         {"entry 4/0"}},
        {1,
         true,
         "select * from log_tbl where log_id != -1  AND event_type=1 ORDER BY log_id",
         {"entry 1/0", "entry 1/1"}},
        {0,
         false,
         "select * from log_tbl where log_id != -1  AND verbose = 0  ORDER BY log_id",
         {"entry 1/0", "entry 2/0", "entry 3/0", "entry 4/0"}},
        {3,
         false,
         "select * from log_tbl where log_id != -1  AND event_type=3 AND verbose = 0  ORDER BY log_id",
         {"entry 3/0"}},
    };
    // Each case sets both controls before the refresh, so no case depends on what the previous one
    // left in the controls.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.statement);
        MainForm->eventCB->SetItemIndex(c.eventIndex);
        MainForm->verboseCB->SetChecked(c.verbose);
        // RefreshLog is called directly here; the handlers of the controls are checked separately
        // below.
        MainForm->RefreshLog();
        EXPECT_EQ(ListStatement(), c.statement);
        // Rows come in log_id order, so entries written first are listed first: for the unfiltered
        // case, the four non-verbose entries, then the four verbose ones.
        EXPECT_EQ(Listed({"calc_description"}), c.listed);
    }

    // Each filter control refreshes the list; the duration box runs the
    // same refresh and limits nothing.
    MainForm->eventCB->SetItemIndex(2);
    // The change handler is called by hand, as the control would, to check that it refreshes
    // without a RefreshLog call from the test.
    MainForm->eventCBChange(MainForm->eventCB);
    EXPECT_EQ(Listed({"calc_description"}), (std::vector<std::string>{"entry 2/0"}));
    MainForm->verboseCB->SetChecked(true);
    MainForm->verboseCBClick(MainForm->verboseCB);
    EXPECT_EQ(Listed({"calc_description"}), (std::vector<std::string>{"entry 2/0", "entry 2/1"}));
    // Every entry gets the creation date 1.0, older than any choice of the duration box, so if the
    // box filtered by date both rows would disappear.
    LocalSql("update log_tbl set creation_date=1.0");
    MainForm->logDurationCB->SetItemIndex(0);
    MainForm->logDurationCBChange(MainForm->logDurationCB);
    EXPECT_EQ(Listed({"calc_description"}), (std::vector<std::string>{"entry 2/0", "entry 2/1"}));
}

TEST_F(LogTabTest, TheControlsStartAsTheFormFileSaysAndTheListIsClosed)
{
    // Checks the state straight from the form file, before any refresh has run.
    TMainForm& m = *MainForm;
    EXPECT_FALSE(m.logQuery->Active());
    // The form file's own statement, in lower case and without the where clause that RefreshLog
    // builds.
    EXPECT_EQ(ListStatement(), "select * from log_tbl order by log_id");
    EXPECT_EQ(m.eventCB->Text(), "All Events");
    // Five event items: index 0 is "All Events" and the last, index 4, is "Errors", the same index
    // that filters on event_type=4 in the filter test.
    EXPECT_EQ(m.eventCB->Items()->Count(), 5);
    EXPECT_EQ(m.eventCB->Items()->Strings(4), "Errors");
    EXPECT_EQ(m.logDurationCB->Text(), "7 days");
    EXPECT_EQ(m.logDurationCB->Items()->Count(), 9);
    EXPECT_EQ(m.logDurationCB->Items()->Strings(8), "12 months");
    EXPECT_TRUE(m.verboseCB->Checked());
    EXPECT_EQ(m.resetLogButton->Caption(), "Clear Log");
    EXPECT_EQ(m.logTB->Caption(), "Log");
}

TEST_F(LogTabTest, CalculatedColumnsNameTheTypeAndCopyTheDescription)
{
    struct TCase {
        int type;
        const char* name;
    };
    // Types 0 and 7 lie outside the named range 1..4 and both get "-- UNKNOWN --".
    const TCase cases[] = {{0, "-- UNKNOWN --"}, {1, "Trade"}, {2, "Information"},
                           {3, "Warning"},       {4, "ERROR"}, {7, "-- UNKNOWN --"}};
    std::vector<std::string> expected;
    for (const TCase& c : cases) {
        // The description holds double quotes; the expected calculated copy has them turned into
        // backquotes.
        const std::string text = "type " + std::to_string(c.type) + " said \"so\"";
        LogEvent(c.type, "TMainForm::Test", "7", text, 0);
        // The location column joins the stored location and line number, e.g. "TMainForm::Test"
        // and "7" give "TMainForm::Test(7)".
        expected.push_back(std::to_string(c.type) + "|" + c.name + "|type " + std::to_string(c.type) +
                           " said `so`|TMainForm::Test(7)");
    }
    MainForm->RefreshLog();
    // event_type is the stored number, calc_type its name; both are read from the same row to tie
    // each name to its number.
    EXPECT_EQ(Listed({"event_type", "calc_type", "calc_description", "location"}), expected);

    // The grid's columns are the list's fields in order, titled by their names.
    TDBGridColumns* columns = MainForm->suiDBGrid1->Columns();
    std::vector<std::string> titles;
    for (int i = 0; i < columns->Count(); ++i)
        titles.push_back(columns->Items(i)->Title()->Caption());
    // The stored fields come first, then the calculated ones; location comes last.
    EXPECT_EQ(titles, (std::vector<std::string>{"log_id", "event_type", "description", "creation_date", "calc_type",
                                                "calc_description", "location"}));
}

TEST_F(LogTabTest, ClearLogRemovesEveryEntryAtOnce)
{
    // Three entries, so the list is known to be non-empty before the clear.
    for (int i = 0; i < 3; ++i)
        LogEvent(kEventTrade, "TMainForm::Test", "1", "entry", 0);
    MainForm->RefreshLog();
    ASSERT_EQ(Listed({"log_id"}).size(), 3U);
    // Clicking the button runs the clear handler as a user click would.
    MainForm->resetLogButton->Click();
    // After the clear the list stays open, only emptied.
    EXPECT_TRUE(MainForm->logQuery->Active());
    EXPECT_TRUE(Listed({"log_id"}).empty());
    EXPECT_TRUE(LocalRows("select log_id from log_tbl", {"log_id"}).empty());
    // The clear asks no confirmation and shows no message.
    EXPECT_TRUE(dialogs->Requests().empty());
    // The list follows the entries written after it.
    LogEvent(kEventError, "TMainForm::Test", "2", "after the clear", 1);
    // No RefreshLog is called after the LogEvent, so this row reaching the list shows that the
    // list is refreshed by the write itself.
    EXPECT_EQ(Listed({"calc_type", "calc_description"}), (std::vector<std::string>{"ERROR|after the clear"}));
}

TEST_F(LogTabTest, TheViewerNamesTheTypeAndShowsTheEntry)
{
    WatchTheViewer();
    struct TCase {
        int type;
        const char* shown;
    };
    // For a type outside 0..4 the viewer sets nothing, so the type box keeps whatever it held; the
    // loop fills it with "left as it was" before each case to see that.
    const TCase cases[] = {{0, "Undefined"},       {1, "Trade Message"}, {2, "Information Message"},
                           {3, "Warning Message"}, {4, "Error Message"}, {7, "left as it was"}};
    // Computed once before the loop; the loop never advances the test clock, so every entry
    // carries the same time text.
    const std::string stamp = std::string(DateTimeToStr(Now()));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        viewed.clear();
        ViewLogForm->typeEdit->SetText("left as it was");
        LogEvent(c.type, "TMainForm::Somewhere", "42", "what happened", 1);
        // The newest entry is the one just written, whatever its type.
        ViewLogForm->ShowLogRecord(LastLogId());
        EXPECT_EQ(viewed, (std::vector<std::string>{std::string(c.shown) +
                                                    "|TMainForm::Somewhere(42)|what "
                                                    "happened|" +
                                                    stamp}));
        // suiButton1, clicked by the hook, ends the viewer's modal run with mrOk.
        EXPECT_EQ(ViewLogForm->ModalResult(), mrOk);
    }
    EXPECT_EQ(ViewLogForm->Caption(), "Log Entry");
    EXPECT_TRUE(ViewLogForm->typeEdit->ReadOnly());
    EXPECT_TRUE(ViewLogForm->messageEdit->ReadOnly());
    EXPECT_TRUE(dialogs->Requests().empty());
}

TEST_F(LogTabTest, AnEntryThatIsGoneIsNotFound)
{
    WatchTheViewer();
    // SetUp emptied the table and nothing was written since, so this id cannot exist.
    ViewLogForm->ShowLogRecord(987654);
    // The viewer shows the message and never reaches its modal run, which is why viewed stays
    // empty.
    EXPECT_EQ(DialogTexts(), (std::vector<std::string>{"Record Not Found!"}));
    EXPECT_TRUE(viewed.empty());

    // A row of the list deleted behind its back, then double-clicked.
    LogEvent(kEventTrade, "TMainForm::Test", "1", "soon gone", 0);
    MainForm->RefreshLog();
    // The row stays in the open list while its entry is gone from the table, so the double click
    // finds a row whose id no longer exists.
    LocalSql("delete from log_tbl");
    MainForm->suiDBGrid1DblClick(MainForm->suiDBGrid1);
    EXPECT_EQ(DialogTexts(), (std::vector<std::string>{"Record Not Found!", "Record Not Found!"}));
    // An empty list has no row to show either.
    MainForm->RefreshLog();
    MainForm->suiDBGrid1DblClick(MainForm->suiDBGrid1);
    EXPECT_EQ(DialogTexts().size(), 3U);
    EXPECT_TRUE(viewed.empty());
}

TEST_F(LogTabTest, TheTabListsWhatTheAutomatedStrategiesWriteAndOpensTheViewer)
{
    // The disclaimer is marked accepted so the login runs without it.
    AcceptDisclaimerBefore();
    LoginAs("testadmin", "adminpass1");
    MainForm->Show();
    ASSERT_TRUE(MainForm->loggedIn);
    ASSERT_TRUE(MainForm->logTB->TabVisible());
    // Clears what the login may have written, so the only entry afterwards is the one the strategy
    // timer writes.
    LocalSql("delete from log_tbl");
    LocalSql("delete from automated_strategy_tbl");
    localDM->SetLocalResource("DebugMode", "0");
    // Choosing the tab lists the log.
    MainForm->PagesControl->SetActivePage(MainForm->logTB);
    ASSERT_TRUE(MainForm->logQuery->Active());
    EXPECT_EQ(ListStatement(), "select * from log_tbl where log_id != -1  ORDER BY log_id");
    EXPECT_TRUE(Listed({"log_id"}).empty());

    // The timer handler is called directly with no sender; with the strategy table emptied it
    // writes one error entry.
    MainForm->AutomatedStrategyTimer(nullptr);
    const std::string entry1 = "No strategies found - this implies that no strategies are currently enabled!";
    EXPECT_EQ(Listed({"calc_type", "calc_description", "location"}),
              (std::vector<std::string>{"ERROR|" + entry1 + "|TMainForm::ProcessAutomatedStrategies()"}));

    // A double click on the row, through the window system, shows it.
    WatchTheViewer();
    TsuiDBGrid* grid = MainForm->suiDBGrid1;
    // Cell (1,1) skips row 0 and column 0 of the grid, so it lands on the first data row; its
    // centre is turned into screen coordinates for the cursor.
    const RECT cell = grid->CellRect(1, 1);
    const POINT p = grid->ClientToScreen({(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    SetCursorPos(p.x, p.y);
    // Two presses at the same spot make the double click; the test clock moves 50 ms after each
    // press.
    for (int i = 0; i < 2; ++i) {
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        clock.Advance(50);
    }
    // The mouse input is only queued; processing messages delivers it to the grid, whose double
    // click opens the viewer through the hook.
    Application->ProcessMessages();
    EXPECT_EQ(viewed, (std::vector<std::string>{"Error Message|TMainForm::ProcessAutomatedStrategies()|" + entry1 +
                                                "|" + std::string(DateTimeToStr(Now()))}));
}

TEST_F(LogTabTest, TheListScrolledToItsEndStaysThereWhileEntriesAreWritten)
{
    AcceptDisclaimerBefore();
    LoginAs("testadmin", "adminpass1");
    MainForm->Show();
    ASSERT_TRUE(MainForm->loggedIn);
    LocalSql("delete from log_tbl");
    // Eighty entries so that the list is longer than one page of the grid; the row check below
    // depends on that.
    for (int i = 0; i < 80; ++i)
        LogEvent(kEventInformation, "TMainForm::Test", "1", "entry " + IntToStr(i), 0);
    MainForm->PagesControl->SetActivePage(MainForm->logTB);
    Application->ProcessMessages();
    TsuiDBGrid* grid = MainForm->suiDBGrid1;
    TQuery* query = MainForm->logQuery;
    ASSERT_GE(query->RecordCount(), 80);
    // Ctrl+End in the list, through the window system.
    grid->SetFocus();
    Application->ProcessMessages();
    // Ctrl down, End down and up, then Ctrl up: the order of a real Ctrl+End.
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_END, 0, 0, 0);
    keybd_event(VK_END, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    Application->ProcessMessages();
    // Ctrl+End puts the list's cursor on its last record.
    ASSERT_TRUE(query->Eof());
    // Reads the log_id of the top visible row by moving the data link's active record to 0 and
    // back, so measuring leaves the grid's current record and its position where they were.
    const auto topId = [&] {
        TDataLink* link = grid->DataLink();
        const int active = link->ActiveRecord();
        link->SetActiveRecord(0);
        const std::int64_t id = query->FieldByName("log_id")->AsLargeInt();
        link->SetActiveRecord(active);
        return id;
    };
    const std::int64_t last = LastLogId();
    EXPECT_EQ(query->FieldByName("log_id")->AsLargeInt(), last);
    // The grid row of the current record and the top row's id together pin down what is on screen.
    const int row = grid->Row();
    const std::int64_t top = topId();
    ASSERT_GT(row, 1) << "the end of the list is not on its first page";
    // Entries keep coming; each refreshes the list.
    for (int i = 0; i < 5; ++i) {
        LogEvent(kEventWarning, "TMainForm::Test", "2", "later " + IntToStr(i), 0);
        Application->ProcessMessages();
        EXPECT_EQ(query->FieldByName("log_id")->AsLargeInt(), last);
        EXPECT_EQ(grid->Row(), row);
        EXPECT_EQ(topId(), top);
    }
    // Five more entries are in the list, even though the view stayed still.
    EXPECT_GE(query->RecordCount(), 85);
    // The user goes on down to the newest entry.
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_END, 0, 0, 0);
    keybd_event(VK_END, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    Application->ProcessMessages();
    EXPECT_EQ(query->FieldByName("log_id")->AsLargeInt(), LastLogId());
}
