// TDataSet over a vector of rows: opening, navigation, the record window,
// editing, bookmarks, calculated fields, filtering, searching and the state
// machine's checks.
#include "tests/platform/db/DbTestSupport.h"

#include "platform/db/BlobField.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/NumericField.h"
#include "platform/db/StringField.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Named "People" so that the errors the tests check carry the "People: " prefix; the dataset is
// already open when returned.
std::unique_ptr<TPeopleDataSet> OpenPeople()
{
    auto people = std::make_unique<TPeopleDataSet>(nullptr);
    people->SetName("People");
    people->Open();
    return people;
}

// The people under a grid of `rows` rows: a multi-row link, which makes the
// dataset keep a window of records.
struct TPeopleInGrid {
    // The buffer count is set before the link is attached and the dataset is attached last. The
    // link takes a reference to log, which exists first because it is declared above grid; the
    // members are destroyed in reverse order, so grid lets go before source and people.
    explicit TPeopleInGrid(int rows)
    {
        grid.SetBufferCount(rows);
        grid.SetDataSource(&source);
        source.SetDataSet(people.get());
    }

    // The names the window holds, the active one marked "*".
    std::vector<std::string> Window()
    {
        std::vector<std::string> rows;
        // SetActiveRecord changes which buffer the fields read, so the active row is saved here
        // and put back after the walk, leaving the window as the test found it.
        const int active = grid.ActiveRecord();
        for (int row = 0; row < grid.RecordCount(); ++row) {
            grid.SetActiveRecord(row);
            rows.push_back((row == active ? "*" : "") + std::string(people->FieldByName("Name")->AsString()));
        }
        grid.SetActiveRecord(active);
        return rows;
    }

    std::unique_ptr<TPeopleDataSet> people = OpenPeople();
    std::vector<std::string> log;
    TDataSource source{nullptr};
    TRecordingLink grid{log};
};

}  // namespace

// ============================================================================
// Opening and closing
// ============================================================================

TEST(TDataSet, OpeningReadsTheFirstRecordAndMakesDefaultFields)
{
    TPeopleDataSet people(nullptr);
    std::vector<std::string> events;
    people.BeforeOpen = TDataSetNotifyEvent::FromFunction([&](TDataSet*) { events.push_back("BeforeOpen"); });
    people.AfterOpen = TDataSetNotifyEvent::FromFunction(
        [&](TDataSet* d) { events.push_back("AfterOpen " + std::to_string(d->State())); });
    people.AfterScroll = TDataSetNotifyEvent::FromFunction([&](TDataSet*) { events.push_back("AfterScroll"); });
    people.Open();

    // AfterOpen already sees state 1 (dsBrowse), and the open ends with an AfterScroll onto the
    // first record.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "AfterOpen 1", "AfterScroll"}));
    EXPECT_TRUE(people.Active());
    EXPECT_EQ(people.State(), dsBrowse);
    // No persistent fields were made, so the dataset builds six default fields from its column
    // definitions, each of the class matching its column type.
    EXPECT_TRUE(people.DefaultFields());
    ASSERT_EQ(people.FieldCount(), 6);
    EXPECT_EQ(people.Fields()->Fields(0)->ClassName(), "TIntegerField");
    EXPECT_EQ(people.Fields()->Fields(1)->ClassName(), "TStringField");
    EXPECT_EQ(people.Fields()->Fields(5)->ClassName(), "TMemoField");
    // The lookup ignores case: "name" finds the field named Name.
    EXPECT_EQ(people.FieldByName("name")->AsString(), "Ann");
    EXPECT_TRUE(people.Bof());
    EXPECT_FALSE(people.Eof());
    EXPECT_EQ(people.RecordCount(), 5);
    EXPECT_EQ(people.RecNo(), 1);

    events.clear();
    people.BeforeClose = TDataSetNotifyEvent::FromFunction(
        [&](TDataSet* d) { events.push_back("BeforeClose " + std::to_string(d->State())); });
    people.AfterClose = TDataSetNotifyEvent::FromFunction(
        [&](TDataSet* d) { events.push_back("AfterClose " + std::to_string(d->State())); });
    people.Close();
    // BeforeClose still sees dsBrowse (1), and AfterClose sees dsInactive (0).
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeClose 1", "AfterClose 0"}));
    EXPECT_EQ(people.FieldCount(), 0) << "default fields go with the cursor";
    // Closing frees the record window too, so the buffer count drops to zero.
    EXPECT_EQ(people.BufferCount(), 0);
}

TEST(TDataSet, AnEmptyDatasetIsAtBothEnds)
{
    // One integer column and no rows: the dataset is at Bof and Eof at once, MoveBy(1) moves zero
    // records, a field reads as null (0 as an integer), and there is no bookmark to take.
    TVectorDataSet empty(nullptr);
    empty.AddDef("ID", ftInteger);
    empty.Open();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.MoveBy(1), 0);
    EXPECT_TRUE(empty.FieldByName("ID")->IsNull());
    EXPECT_EQ(empty.FieldByName("ID")->AsInteger(), 0);
    EXPECT_TRUE(empty.GetBookmark().empty());
    // This dataset has no name, so the message has no "Name: " prefix, unlike the named datasets
    // below.
    EXPECT_EQ(DbErrorText([&] { empty.Delete(); }), "Cannot perform this operation on an empty dataset");
    empty.Edit();
    EXPECT_EQ(empty.State(), dsInsert) << "Edit on an empty dataset inserts";
}

TEST(TDataSet, AClosedDatasetRefusesWorkNamingItself)
{
    TPeopleDataSet people(nullptr);
    people.SetName("People");
    const std::string closed = "People: Cannot perform this operation on a closed dataset";
    EXPECT_EQ(DbErrorText([&] { people.Next(); }), closed);
    EXPECT_EQ(DbErrorText([&] { people.First(); }), closed);
    EXPECT_EQ(DbErrorText([&] { people.Edit(); }), closed);
    EXPECT_EQ(DbErrorText([&] { people.Append(); }), closed);
    EXPECT_EQ(DbErrorText([&] { people.Delete(); }), closed);
    people.Open();
    // The reverse check: once the dataset is open, CheckInactive raises.
    EXPECT_EQ(DbErrorText([&] { people.CheckInactive(); }), "People: Cannot perform this operation on an open dataset");
    EXPECT_EQ(DbErrorText([&] { (void)people.FieldByName("Nope"); }), "People: Field 'Nope' not found");
    // FindField answers a missing name with nullptr, where FieldByName raises.
    EXPECT_EQ(people.FindField("Nope"), nullptr);
}

// The first Refresh raises and leaves the dataset closed; once ReopensOnRefresh answers true, the
// same call opens it and reads the first record.
TEST(TDataSet, RefreshOfAClosedDatasetRaisesUnlessItAsksToBeReopened)
{
    // A dataset whose cursor was taken from it (as a lost link takes a
    // database query's) asks to be opened again by the next refresh.
    class TReopening : public TPeopleDataSet {
    public:
        using TPeopleDataSet::TPeopleDataSet;
        bool reopens = false;

    protected:
        [[nodiscard]] bool ReopensOnRefresh() const override { return reopens; }
    };
    TReopening people(nullptr);
    people.SetName("People");
    EXPECT_EQ(DbErrorText([&] { people.Refresh(); }), "People: Cannot perform this operation on a closed dataset");
    EXPECT_FALSE(people.Active());
    people.reopens = true;
    people.Refresh();
    EXPECT_TRUE(people.Active());
    EXPECT_EQ(people.FieldByName("name")->AsString(), "Ann");
    EXPECT_EQ(people.RecordCount(), 5);
}

// Deleting an open dataset closes it without firing AfterClose, so a handler never runs against an
// object being destroyed.
TEST(TDataSet, DestroyingAnOpenDatasetClosesItWithoutEvents)
{
    auto* people = new TPeopleDataSet(nullptr);
    people->Open();
    bool closeEvent = false;
    people->AfterClose = TDataSetNotifyEvent::FromFunction([&](TDataSet*) { closeEvent = true; });
    delete people;
    EXPECT_FALSE(closeEvent);
}

// ============================================================================
// Navigation
// ============================================================================

TEST(TDataSet, WalksForwardAndBackwardWithBofAndEof)
{
    auto people = OpenPeople();
    // The walk ends past the last record, leaving Eof set while Eve stays current.
    EXPECT_EQ(NamesFromHere(*people), (std::vector<std::string>{"Ann", "bob", "Cleo", "Dan", "Eve"}));
    EXPECT_TRUE(people->Eof());
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Eve") << "Next at the end stays on the last record";

    std::vector<std::string> backwards;
    people->Last();
    EXPECT_TRUE(people->Eof()) << "Last sets Eof";
    // Prior on the first record sets Bof without moving, so Ann is collected before the loop ends.
    while (!people->Bof()) {
        backwards.push_back(people->FieldByName("Name")->AsString());
        people->Prior();
    }
    EXPECT_EQ(backwards, (std::vector<std::string>{"Eve", "Dan", "Cleo", "bob", "Ann"}));

    // MoveBy returns the distance actually moved. From Ann (record 1), 3 reaches Dan (record 4);
    // asking for 10 more moves only 1, to Eve; -2 from Eve lands on Cleo, ID 3.
    EXPECT_EQ(people->MoveBy(3), 3);
    EXPECT_EQ(people->RecNo(), 4);
    EXPECT_EQ(people->MoveBy(10), 1) << "stops at the last record";
    EXPECT_TRUE(people->Eof());
    EXPECT_EQ(people->MoveBy(-2), -2);
    EXPECT_EQ(people->FieldByName("ID")->AsInteger(), 3);
    people->SetRecNo(2);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "bob");
    people->First();
    EXPECT_TRUE(people->Bof());
    EXPECT_FALSE(people->Eof());
    EXPECT_EQ(people->RecNo(), 1);
}

// BeforeScroll fires with the record being left and AfterScroll with the one reached: Next gives
// Ann then bob, and Last gives bob then Eve.
TEST(TDataSet, ScrollEventsSurroundEveryMove)
{
    auto people = OpenPeople();
    std::vector<std::string> events;
    people->BeforeScroll = TDataSetNotifyEvent::FromFunction(
        [&](TDataSet* d) { events.push_back("Before " + d->FieldByName("Name")->AsString()); });
    people->AfterScroll = TDataSetNotifyEvent::FromFunction(
        [&](TDataSet* d) { events.push_back("After " + d->FieldByName("Name")->AsString()); });
    people->Next();
    people->Last();
    people->Next();
    // The final Next at Eof fires BeforeScroll but has no AfterScroll.
    EXPECT_EQ(events, (std::vector<std::string>{"Before Ann", "After bob", "Before bob", "After Eve", "Before Eve"}))
        << "a move that cannot happen has no AfterScroll";
}

TEST(TDataSet, AWindowOfBuffersServesAMultiRowLink)
{
    auto people = OpenPeople();
    std::vector<std::string> log;
    TDataSource source(nullptr);
    TRecordingLink grid(log);
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    source.SetDataSet(people.get());

    // The dataset's window takes the size the link asks for, three buffers, all filled from Ann,
    // bob and Cleo.
    EXPECT_EQ(people->BufferCount(), 3) << "the window grows for the largest link";
    EXPECT_EQ(people->BufferedRecordCount(), 3);
    EXPECT_EQ(grid.RecordCount(), 3);
    EXPECT_EQ(grid.ActiveRecord(), 0);

    // A grid reads each row by making it the active record for a moment.
    std::vector<std::string> rows;
    for (int row = 0; row < grid.RecordCount(); ++row) {
        // A grid reading a row moves the active record only for the read and restores it, so the
        // dataset's current record is unchanged afterwards.
        const int saved = grid.ActiveRecord();
        grid.SetActiveRecord(row);
        rows.push_back(people->FieldByName("Name")->AsString());
        grid.SetActiveRecord(saved);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Ann", "bob", "Cleo"}));

    log.clear();
    // From row 0 of the window Ann, bob, Cleo, moving by 2 lands on Cleo in row 2; no record is
    // fetched, hence "DataSetScrolled 0".
    people->MoveBy(2);
    EXPECT_EQ(grid.ActiveRecord(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"CheckBrowseMode", "DataSetScrolled 0"}))
        << "moving inside the window scrolls nothing";

    log.clear();
    // One step past the window's bottom drops Ann and fetches Dan, giving bob, Cleo, Dan with Dan
    // in row 2, as the reads of rows 0 and 2 below confirm.
    people->Next();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Dan");
    EXPECT_EQ(grid.ActiveRecord(), 2) << "the active row stays at the bottom";
    EXPECT_EQ(log, (std::vector<std::string>{"CheckBrowseMode", "DataSetScrolled 1"}))
        << "the window slid by one record";
    grid.SetActiveRecord(0);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "bob");
    grid.SetActiveRecord(2);

    log.clear();
    // First rebuilds the window from the top instead of scrolling it, so the link hears
    // DataSetChanged and the active row becomes 0.
    people->First();
    EXPECT_EQ(log, (std::vector<std::string>{"CheckBrowseMode", "DataSetChanged"}));
    EXPECT_EQ(grid.ActiveRecord(), 0);

    // Last fills the window upward from the end: Cleo, Dan, Eve, with Eve in row 2.
    people->Last();
    EXPECT_EQ(grid.ActiveRecord(), 2);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Eve");
    grid.SetActiveRecord(0);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Cleo");
    grid.SetActiveRecord(2);

    // Shrinking to one buffer keeps only the current record, Eve, and Prior still reaches Dan
    // afterwards.
    grid.SetBufferCount(1);
    EXPECT_EQ(people->BufferCount(), 1) << "the window shrinks again, keeping the active record";
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Eve");
    people->Prior();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Dan");
}

// A walk over the records that comes back to the place it left leaves the
// window as it was; the bookmark alone centres it.
TEST(TDataSet, APlaceGivesTheWindowBackAsItWas)
{
    TPeopleInGrid shown(2);
    TPeopleDataSet& people = *shown.people;
    // With a two-row window, moving 3 from Ann reaches Dan and scrolls the window to Cleo, Dan,
    // with Dan in row 1, the row the place records.
    people.MoveBy(3);
    const std::vector<std::string> window = shown.Window();
    ASSERT_EQ(window, (std::vector<std::string>{"Cleo", "*Dan"}));
    const TDataSet::TPlace dan = people.Place();
    EXPECT_EQ(dan.row, 1);

    people.First();
    // GotoPlace restores both the record and its row, so the window is Cleo, Dan again.
    people.GotoPlace(dan);
    EXPECT_EQ(shown.Window(), window);
    people.First();
    // The bookmark alone carries no row, so Dan comes back in the first row with Eve below.
    people.GotoBookmark(dan.bookmark);
    EXPECT_EQ(shown.Window(), (std::vector<std::string>{"*Dan", "Eve"}));
    // Fewer records above than the place had: as many as there are.
    people.First();
    TDataSet::TPlace ann = people.Place();
    // Asking for Ann in row 1 is more than the data allows, since nothing comes before Ann; she
    // goes to row 0, the most records above her there are.
    ann.row = 1;
    people.Last();
    people.GotoPlace(ann);
    EXPECT_EQ(shown.Window(), (std::vector<std::string>{"*Ann", "bob"}));
    // A default place holds no bookmark, so nothing moves and the window stays as the previous
    // step left it.
    people.GotoPlace({});
    EXPECT_EQ(shown.Window(), (std::vector<std::string>{"*Ann", "bob"})) << "an empty place goes nowhere";
}

TEST(TDataSet, ResyncRebuildsTheWindowAroundTheCursor)
{
    TPeopleInGrid shown(3);
    TPeopleDataSet* people = shown.people.get();
    // Dan, record 4, is current when Fay is appended to the rows behind the dataset.
    people->SetRecNo(4);
    // Another row appears in the vector behind the dataset's back.
    people->AddRow({6, "Fay"});
    // The count already includes the new row before Refresh, because it is taken from the rows
    // themselves.
    EXPECT_EQ(people->RecordCount(), 6);
    // Refresh rebuilds the window around the record that was current, so Dan stays current and
    // Last can now reach Fay.
    people->Refresh();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Dan");
    people->Last();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Fay");
}

// ============================================================================
// Editing
// ============================================================================

TEST(TDataSet, PostWritesTheEditAndCancelDropsIt)
{
    auto people = OpenPeople();
    std::vector<std::string> events;
    // Each handler keeps the log by reference and the name pointer by value; every name passed is
    // a string literal, so the pointer stays valid.
    auto note = [&](const char* name) {
        return TDataSetNotifyEvent::FromFunction(
            [&events, name](TDataSet* d) { events.push_back(std::string(name) + " " + std::to_string(d->State())); });
    };
    people->BeforeEdit = note("BeforeEdit");
    people->AfterEdit = note("AfterEdit");
    people->BeforePost = note("BeforePost");
    people->AfterPost = note("AfterPost");
    people->BeforeCancel = note("BeforeCancel");
    people->AfterCancel = note("AfterCancel");

    people->Next();
    people->Edit();
    EXPECT_EQ(people->State(), dsEdit);
    EXPECT_FALSE(people->Modified());
    // The dataset counts as modified only after a field is written; Edit alone leaves it
    // unmodified.
    people->FieldByName("Name")->SetAsString("Bob");
    EXPECT_TRUE(people->Modified());
    people->Post();
    EXPECT_EQ(people->State(), dsBrowse);
    // Stored reads the row kept behind the dataset by zero-based index: row 1 is the record at
    // RecNo 2, bob's, now "Bob".
    EXPECT_EQ(people->Stored(1, "Name").AsString(), "Bob");
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Bob");
    EXPECT_EQ(people->RecNo(), 2) << "the record stays current";

    people->Edit();
    people->FieldByName("Salary")->SetAsFloat(1.25);
    people->Cancel();
    // Cancel drops the unposted 1.25, so both the field and the stored row still hold 900.
    EXPECT_EQ(people->FieldByName("Salary")->AsFloat(), 900.0);
    EXPECT_EQ(people->Stored(1, "Salary").AsDouble(), 900.0);

    // Each Before event fires in the state being left and each After event in the state entered: 1
    // is dsBrowse, 2 is dsEdit.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeEdit 1", "AfterEdit 2", "BeforePost 2", "AfterPost 1",
                                                "BeforeEdit 1", "AfterEdit 2", "BeforeCancel 2", "AfterCancel 1"}));

    people->SetName("People");
    // Post and a field write both need dsEdit or dsInsert; back in browse, each raises with the
    // dataset's name.
    EXPECT_EQ(DbErrorText([&] { people->Post(); }), "People: Dataset not in edit or insert mode");
    EXPECT_EQ(DbErrorText([&] { people->FieldByName("Name")->SetAsString("x"); }),
              "People: Dataset not in edit or insert mode");
}

TEST(TDataSet, MovingAwayPostsAModifiedRecordAndCancelsAnUntouchedOne)
{
    auto people = OpenPeople();
    people->Edit();
    people->FieldByName("Name")->SetAsString("Anna");
    // Moving away from an edited record posts it first, so Ann's new name reaches the stored row.
    people->Next();
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_EQ(people->Stored(0, "Name").AsString(), "Anna");

    // internalPostCalls counts posts made to the stored rows; it stays the same when Next leaves
    // an edit in which nothing changed, because that edit is cancelled instead.
    const int posts = people->internalPostCalls;
    people->Edit();
    people->Next();
    EXPECT_EQ(people->internalPostCalls, posts) << "nothing changed, nothing posted";
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Cleo");
}

TEST(TDataSet, InsertGoesBeforeTheActiveRecordAndAppendAtTheEnd)
{
    auto people = OpenPeople();
    people->OnNewRecord =
        TDataSetNotifyEvent::FromFunction([](TDataSet* d) { d->FieldByName("Active")->SetAsBoolean(true); });
    people->Next();
    // Insert on bob (RecNo 2) puts the new record in bob's place; after Post, Ivy is record 2 and
    // bob moves to 3.
    people->Insert();
    EXPECT_EQ(people->State(), dsInsert);
    // Values written by OnNewRecord leave Modified false, so leaving such a record untouched does
    // not post it.
    EXPECT_FALSE(people->Modified()) << "OnNewRecord values do not count as a change";
    EXPECT_TRUE(people->FieldByName("Active")->AsBoolean());
    EXPECT_TRUE(people->FieldByName("Name")->IsNull());
    EXPECT_TRUE(people->GetBookmark().empty()) << "a new record has no bookmark yet";
    people->FieldByName("ID")->SetAsInteger(10);
    people->FieldByName("Name")->SetAsString("Ivy");
    people->Post();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Ivy");
    EXPECT_EQ(people->RecNo(), 2);

    people->Append();
    EXPECT_TRUE(people->Eof());
    people->FieldByName("Name")->SetAsString("Zed");
    people->Post();
    // Append posts at the end: five rows plus Ivy make Zed record 7.
    EXPECT_EQ(people->RecNo(), 7);

    // InsertRecord puts Una before the current record, Zed; AppendRecord adds Val last, leaving
    // the Null values as given.
    people->InsertRecord({11, "Una"});
    people->AppendRecord({12, "Val", Variant::Null(), Variant::Null(), false});
    people->First();
    EXPECT_EQ(NamesFromHere(*people),
              (std::vector<std::string>{"Ann", "Ivy", "bob", "Cleo", "Dan", "Eve", "Una", "Zed", "Val"}));
    // Index 8 is the ninth row, Val, whose Active value false was passed explicitly.
    EXPECT_EQ(people->Stored(8, "Active").AsBoolean(), false);
}

TEST(TDataSet, CancellingAnInsertLeavesTheDataAlone)
{
    auto people = OpenPeople();
    people->SetRecNo(3);
    people->Insert();
    people->FieldByName("Name")->SetAsString("Ghost");
    // Cancelling an insert leaves the row count at 5 and makes Cleo, the record the insert stood
    // before, current again.
    people->Cancel();
    EXPECT_EQ(people->RowCount(), 5);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Cleo");

    people->Append();
    // Deleting a record that was never posted cancels it instead of removing a stored row.
    people->Delete();
    EXPECT_EQ(people->State(), dsBrowse) << "deleting a new record cancels it";
    EXPECT_EQ(people->RowCount(), 5);
}

TEST(TDataSet, AFailingOnNewRecordGivesTheNewRecordUp)
{
    auto people = OpenPeople();
    people->Next();
    // A handler that raises inside Insert undoes the whole insert: the state stays dsBrowse, bob
    // stays current, the row count is unchanged, and the next Next still reaches Cleo.
    people->OnNewRecord = TDataSetNotifyEvent::FromFunction([](TDataSet*) { DatabaseError("No new people"); });
    EXPECT_EQ(DbErrorText([&] { people->Insert(); }), "No new people");
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "bob");
    EXPECT_EQ(people->RowCount(), 5);
    people->Next();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Cleo");
}

TEST(TDataSet, DeleteRemovesTheActiveRecordAndMovesOn)
{
    auto people = OpenPeople();
    std::vector<std::string> events;
    // BeforeDelete sees the record about to go and AfterDelete sees the record that is current
    // afterwards.
    people->BeforeDelete = TDataSetNotifyEvent::FromFunction(
        [&](TDataSet* d) { events.push_back("BeforeDelete " + d->FieldByName("Name")->AsString()); });
    people->AfterDelete = TDataSetNotifyEvent::FromFunction(
        [&](TDataSet* d) { events.push_back("AfterDelete " + d->FieldByName("Name")->AsString()); });
    people->Next();
    // Deleting bob makes the next record, Cleo, current.
    people->Delete();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Cleo");
    people->Last();
    // There is no record after Eve, so the prior one, Dan, becomes current; two deletions leave 3
    // records.
    people->Delete();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Dan") << "after the last, the one before";
    EXPECT_EQ(people->RecordCount(), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeDelete bob", "AfterDelete Cleo", "BeforeDelete Eve",
                                                "AfterDelete Dan"}));
}

TEST(TDataSet, AReadOnlyDatasetRefusesChanges)
{
    auto people = OpenPeople();
    // With ReadOnly set, Edit, Insert and Append each raise and leave the state as it was; the
    // fields also report that they cannot be modified.
    people->SetReadOnly(true);
    EXPECT_FALSE(people->CanModify());
    EXPECT_EQ(DbErrorText([&] { people->Edit(); }), "People: Cannot modify a read-only dataset");
    EXPECT_EQ(DbErrorText([&] { people->Insert(); }), "People: Cannot modify a read-only dataset");
    EXPECT_EQ(DbErrorText([&] { people->Append(); }), "People: Cannot modify a read-only dataset");
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_FALSE(people->FieldByName("Name")->CanModify());
}

TEST(TDataSet, PostChecksRequiredFields)
{
    auto people = OpenPeople();
    TField* name = people->FieldByName("Name");
    name->SetRequired(true);
    name->SetDisplayLabel("Full name");
    people->Append();
    people->FieldByName("ID")->SetAsInteger(7);
    // The message names the field by its display label, not by its field name.
    EXPECT_EQ(DbErrorText([&] { people->Post(); }), "Field 'Full name' must have a value");
    EXPECT_EQ(people->State(), dsInsert) << "the record stays for the user to complete";
    name->SetAsString("Kim");
    people->Post();
    EXPECT_EQ(people->RowCount(), 6);

    // A read-only field is filled by the server, not the user.
    TField* salary = people->FieldByName("Salary");
    // A field that is both required and read-only is not checked by Post: Lou posts with no
    // Salary.
    salary->SetRequired(true);
    salary->SetReadOnly(true);
    people->Append();
    name->SetAsString("Lou");
    people->Post();
    EXPECT_EQ(people->RowCount(), 7);
}

TEST(TDataSet, ErrorEventsMayRetryOrAbort)
{
    auto people = OpenPeople();
    people->FieldByName("Name")->SetRequired(true);
    int calls = 0;
    // The handler runs once per failed Post. The first call fills in the name and asks for a
    // retry, so Post succeeds; the second asks for an abort, so Post raises EAbort.
    people->OnPostError = TDataSetErrorEvent::FromFunction([&](TDataSet* d, EDatabaseError& e, TDataAction& action) {
        ++calls;
        EXPECT_EQ(e.Message(), "Field 'Name' must have a value");
        if (calls == 1) {
            d->FieldByName("Name")->SetAsString("Fixed");
            action = daRetry;
        } else {
            action = daAbort;
        }
    });
    people->Append();
    people->Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Fixed");

    people->Append();
    EXPECT_THROW(people->Post(), EAbort);
    EXPECT_EQ(calls, 2);
}

// ============================================================================
// Bookmarks
// ============================================================================

TEST(TDataSet, ABookmarkLeadsBackToItsRecord)
{
    auto people = OpenPeople();
    people->SetRecNo(2);
    const TBookmark bob = people->GetBookmark();
    // This dataset's bookmarks take four bytes.
    ASSERT_EQ(bob.size(), 4u);
    people->Last();
    const TBookmark eve = people->Bookmark();
    EXPECT_TRUE(people->BookmarkValid(bob));
    // CompareBookmarks is negative for an earlier record and zero for the same one: bob's bookmark
    // sorts before Eve's.
    EXPECT_LT(people->CompareBookmarks(bob, eve), 0);
    EXPECT_EQ(people->CompareBookmarks(eve, eve), 0);

    people->GotoBookmark(bob);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "bob");
    EXPECT_FALSE(people->Eof());
    // SetBookmark moves to Eve just as GotoBookmark moves to bob.
    people->SetBookmark(eve);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Eve");

    people->GotoBookmark(bob);
    // Deleting bob makes his bookmark invalid, so going to it raises "Record not found".
    people->Delete();
    EXPECT_FALSE(people->BookmarkValid(bob));
    people->SetName("People");
    EXPECT_EQ(DbErrorText([&] { people->GotoBookmark(bob); }), "People: Record not found");
}

// ============================================================================
// Calculated fields
// ============================================================================

TEST(TDataSet, CalculatedFieldsAreComputedForEveryRecord)
{
    TPeopleDataSet people(nullptr);
    // These persistent fields are made before Open, so Open uses them and creates no default
    // fields.
    auto* id = new TIntegerField(&people);
    id->SetFieldName("ID");
    id->SetDataSet(&people);
    auto* name = new TStringField(&people);
    name->SetFieldName("Name");
    name->SetDataSet(&people);
    auto* label = new TStringField(&people);
    label->SetFieldName("Label");
    label->SetSize(30);
    // Label has no column and gets its value only from OnCalcFields; that is why its FieldNo is -1
    // below.
    label->SetFieldKind(fkCalculated);
    label->SetDataSet(&people);
    std::vector<TDataSetState> statesSeen;
    // The handler records the state it runs in, which the test expects to be dsCalcFields on every
    // call.
    people.OnCalcFields = TDataSetNotifyEvent::FromFunction([&](TDataSet* d) {
        statesSeen.push_back(d->State());
        d->FieldByName("Label")->SetAsString(d->FieldByName("Name")->AsString() + "#" +
                                             d->FieldByName("ID")->AsString());
    });
    people.Open();

    EXPECT_FALSE(people.DefaultFields());
    EXPECT_EQ(people.FieldCount(), 3) << "only the persistent fields";
    EXPECT_EQ(people.CalcFieldsSize(), 32) << "30 characters, the terminating zero and the flag byte";
    EXPECT_EQ(label->FieldNo(), -1);
    EXPECT_EQ(label->AsString(), "Ann#1");
    people.Next();
    EXPECT_EQ(label->AsString(), "bob#2");
    EXPECT_TRUE(std::all_of(statesSeen.begin(), statesSeen.end(), [](TDataSetState s) { return s == dsCalcFields; }));

    people.Edit();
    name->SetAsString("Rob");
    // While AutoCalcFields is on, a field write reruns OnCalcFields, so Label shows "Rob#2"; once
    // it is turned off, writing "Robert" leaves Label as it was.
    EXPECT_EQ(label->AsString(), "Rob#2") << "AutoCalcFields recalculates on a change";
    people.SetAutoCalcFields(false);
    name->SetAsString("Robert");
    EXPECT_EQ(label->AsString(), "Rob#2");
    // Cancel rereads the stored record and calculates again from bob.
    people.Cancel();
    EXPECT_EQ(label->AsString(), "bob#2");

    people.Close();
    EXPECT_EQ(people.FieldCount(), 3) << "persistent fields stay";
    // DbErrorText gives "<no error>" when nothing is raised, so SetSize succeeds while the dataset
    // is closed.
    EXPECT_EQ(DbErrorText([&] { label->SetSize(5); }), "<no error>") << "and may change while closed";
}

TEST(TDataSet, LookupFieldsShowAValueOfAnotherDataset)
{
    TVectorDataSet depts(nullptr);
    depts.AddDef("Code", ftInteger);
    depts.AddDef("Title", ftString, 10);
    // The department codes are 1 and 3; person 2 has no match.
    depts.AddRow({1, "Sales"});
    depts.AddRow({3, "Legal"});
    TPeopleDataSet people(nullptr);
    auto* id = new TIntegerField(&people);
    id->SetFieldName("ID");
    id->SetDataSet(&people);
    auto* dept = new TStringField(&people);
    dept->SetFieldName("Dept");
    dept->SetSize(10);
    dept->SetFieldKind(fkLookup);
    dept->SetDataSet(&people);
    // Open raises until the key fields, the lookup dataset, its key fields and its result field
    // are all set.
    EXPECT_EQ(DbErrorText([&] { people.Open(); }), "Lookup information for field 'Dept' is incomplete");
    dept->SetKeyFields("ID");
    dept->SetLookupDataSet(&depts);
    dept->SetLookupKeyFields("Code");
    dept->SetLookupResultField("Title");
    people.Open();

    EXPECT_TRUE(depts.Active()) << "binding opens the lookup dataset";
    // ID 1 finds Sales, ID 2 finds no code and reads null, and ID 3 finds Legal.
    EXPECT_EQ(dept->AsString(), "Sales");
    people.Next();
    EXPECT_TRUE(dept->IsNull());
    people.Next();
    EXPECT_EQ(dept->AsString(), "Legal");
    // Each lookup searches without moving the lookup dataset, which stays on its first record.
    EXPECT_EQ(depts.RecNo(), 1) << "looking up never moves the lookup dataset";
    EXPECT_TRUE(dept->CanModify()) << "through its key field";

    people.Edit();
    // Writing "Sales" finds the department row whose Title is Sales and copies its Code, 1, into
    // the key field ID.
    dept->SetValue(Variant("Sales"));
    EXPECT_EQ(id->AsInteger(), 1) << "setting a lookup field sets its key";
    EXPECT_EQ(dept->AsString(), "Sales");
    people.Cancel();
}

TEST(TDataSet, APersistentFieldWithoutAColumnStopsTheOpen)
{
    TPeopleDataSet people(nullptr);
    people.SetName("People");
    auto* missing = new TIntegerField(&people);
    missing->SetFieldName("Age");
    missing->SetDataSet(&people);
    // Open checks each persistent field against the columns: a name with no column raises and the
    // dataset stays closed.
    EXPECT_EQ(DbErrorText([&] { people.Open(); }), "People: Field 'Age' not found");
    EXPECT_FALSE(people.Active());

    // A column that exists but holds strings cannot back an integer field, so Open raises a type
    // mismatch.
    missing->SetFieldName("Name");
    EXPECT_EQ(DbErrorText([&] { people.Open(); }),
              "People: Type mismatch for field 'Name', expecting: Integer actual: String");
    EXPECT_FALSE(people.Active());
}

// ============================================================================
// Filtering and searching
// ============================================================================

TEST(TDataSet, OnFilterRecordHidesRejectedRecords)
{
    auto people = OpenPeople();
    std::vector<TDataSetState> statesSeen;
    people->SetOnFilterRecord(TFilterRecordEvent::FromFunction([&](TDataSet* d, bool& accept) {
        statesSeen.push_back(d->State());
        accept = d->FieldByName("Active")->AsBoolean();
    }));
    // Setting the handler alone filters nothing; the records are hidden only once Filtered is set.
    EXPECT_EQ(people->RecordCount(), 5) << "not filtered yet";
    people->SetFiltered(true);
    people->First();
    // Only the records whose Active is true remain (Ann, Cleo, Eve), and RecordCount counts 3.
    EXPECT_EQ(NamesFromHere(*people), (std::vector<std::string>{"Ann", "Cleo", "Eve"}));
    EXPECT_EQ(people->RecordCount(), 3);
    EXPECT_FALSE(statesSeen.empty());
    // The handler is called in the dsFilter state.
    EXPECT_TRUE(std::all_of(statesSeen.begin(), statesSeen.end(), [](TDataSetState s) { return s == dsFilter; }));
    people->SetFiltered(false);
    people->First();
    EXPECT_EQ(NamesFromHere(*people).size(), 5u);
}

TEST(TDataSet, FindFirstAndFindNextVisitTheRecordsTheHandlerAccepts)
{
    auto people = OpenPeople();
    // The Find methods ask OnFilterRecord without Filtered being set; Salary of at least 1200
    // accepts Ann, Cleo and Eve, and skips bob (900) and Dan (null Salary).
    people->SetOnFilterRecord(TFilterRecordEvent::FromFunction(
        [](TDataSet* d, bool& accept) { accept = d->FieldByName("Salary")->AsFloat() >= 1200; }));
    EXPECT_TRUE(people->FindFirst());
    EXPECT_TRUE(people->Found());
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Ann");
    EXPECT_TRUE(people->FindNext());
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Cleo");
    EXPECT_TRUE(people->FindNext());
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Eve");
    // FindNext from the last match returns false, clears Found and leaves Eve current.
    EXPECT_FALSE(people->FindNext());
    EXPECT_FALSE(people->Found());
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Eve") << "nothing found, nothing moved";
    EXPECT_TRUE(people->FindPrior());
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Cleo");
    EXPECT_TRUE(people->FindLast());
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Eve");
}

TEST(TDataSet, LocateFindsByKeysAndLookupNeverMoves)
{
    auto people = OpenPeople();
    struct Case {
        const char* name;
        const char* keyFields;
        Variant keys;
        TLocateOptions options;
        const char* expected;  // nullptr: not found
    };
    // Each case starts on Ann, so a failed Locate must leave Ann current. Several key fields are
    // joined with ";" and their values given as an array; an exact search needs the case and the
    // whole value to match unless loCaseInsensitive or loPartialKey allows otherwise.
    const Case cases[] = {
        {"one integer key", "ID", Variant(3), {}, "Cleo"},
        {"text key, exact case", "Name", Variant("BOB"), {}, nullptr},
        {"text key, any case", "Name", Variant("BOB"), {loCaseInsensitive}, "bob"},
        {"partial key", "Name", Variant("Cl"), {loPartialKey}, "Cleo"},
        {"partial key needs the option", "Name", Variant("Cl"), {}, nullptr},
        {"two keys", "ID;Name", VarArrayOf({4, "Dan"}), {}, "Dan"},
        {"two keys, one wrong", "ID;Name", VarArrayOf({4, "Eve"}), {}, nullptr},
        {"null key finds a null field", "Salary", Variant::Null(), {}, "Dan"},
        {"float key", "Salary", Variant(1200.25), {}, "Eve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        people->First();
        const bool found = people->Locate(c.keyFields, c.keys, c.options);
        EXPECT_EQ(found, c.expected != nullptr);
        EXPECT_EQ(people->FieldByName("Name")->AsString(), c.expected != nullptr ? c.expected : "Ann");
    }

    people->SetRecNo(2);
    // Lookup returns the result field of the matching record; with two result fields it returns an
    // array in that order, and with no match it returns Null.
    EXPECT_EQ(people->Lookup("ID", Variant(5), "Name").AsString(), "Eve");
    const Variant pair = people->Lookup("Name", Variant("Cleo"), "ID;Salary");
    ASSERT_TRUE(pair.IsArray());
    EXPECT_EQ(pair.Elements()[0].AsInteger(), 3);
    EXPECT_EQ(pair.Elements()[1].AsDouble(), 2500.0);
    EXPECT_TRUE(people->Lookup("ID", Variant(99), "Name").IsNull());
    // Lookup searches without moving, so bob stays current.
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "bob") << "Lookup leaves the current record";
    people->Next();
    // Next from bob reaching Cleo shows that the cursor was put back where the window expects it
    // after the search.
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Cleo") << "and the cursor where the window needs it";
}

// ============================================================================
// Field values by state, blobs, events
// ============================================================================

TEST(TDataSet, OldValueIsTheStoredValueWhileEditing)
{
    auto people = OpenPeople();
    TField* name = people->FieldByName("Name");
    people->Edit();
    name->SetAsString("Annie");
    // OldValue reads the stored "Ann" while the field holds "Annie"; reading either value passes
    // through a temporary state and returns to dsEdit.
    EXPECT_EQ(name->OldValue().AsString(), "Ann");
    EXPECT_EQ(name->NewValue().AsString(), "Annie");
    EXPECT_EQ(people->State(), dsEdit) << "the temporary states are left again";
    people->Post();
    // Once posted, the stored value is the new one, so OldValue reads "Annie".
    EXPECT_EQ(name->OldValue().AsString(), "Annie");
}

TEST(TDataSet, BlobStreamsComeFromTheSubclass)
{
    auto people = OpenPeople();
    auto* notes = dynamic_cast<TMemoField*>(people->FieldByName("Notes"));
    ASSERT_NE(notes, nullptr);
    const std::unique_ptr<TStream> stream = people->CreateBlobStream(notes, bmRead);
    ASSERT_NE(stream, nullptr);
    // The blob stream holds the ten characters of "first line", the same size BlobSize reports.
    EXPECT_EQ(stream->Size(), 10);
    EXPECT_EQ(notes->AsString(), "first line");
    EXPECT_EQ(notes->BlobSize(), 10);

    people->Edit();
    notes->SetAsString("changed");
    EXPECT_TRUE(notes->Modified());
    EXPECT_EQ(notes->AsString(), "changed");
    // Cancel restores the stored text and clears the field's Modified flag.
    people->Cancel();
    EXPECT_EQ(notes->AsString(), "first line");
    EXPECT_FALSE(notes->Modified());

    people->Next();
    // bob has no notes, so the field reads null until LoadFromStream fills it and Post stores
    // "loaded" in row 1.
    EXPECT_TRUE(notes->IsNull());
    people->Edit();
    TStringStream source("loaded");
    notes->LoadFromStream(source);
    people->Post();
    EXPECT_EQ(people->Stored(1, "Notes").AsString(), "loaded");
}

TEST(TDataSet, DisabledControlsHearOneChangeAtTheEnd)
{
    auto people = OpenPeople();
    std::vector<std::string> log;
    TDataSource source(nullptr);
    TRecordingLink link(log);
    link.SetDataSource(&source);
    source.SetDataSet(people.get());
    log.clear();

    // Disabling is counted: it was called twice, so the first EnableControls still sends the link
    // nothing.
    people->DisableControls();
    people->DisableControls();
    people->Next();
    people->Edit();
    people->FieldByName("Name")->SetAsString("B");
    people->Post();
    people->Last();
    EXPECT_TRUE(people->ControlsDisabled());
    people->EnableControls();
    EXPECT_TRUE(log.empty());
    // The second EnableControls balances the count and sends one DataSetChanged in place of every
    // move and edit made while disabled.
    people->EnableControls();
    EXPECT_EQ(log, (std::vector<std::string>{"DataSetChanged"}));

    log.clear();
    people->DisableControls();
    // Even while controls are disabled, closing sends ActiveChanged 0 at once.
    people->Close();
    EXPECT_EQ(log, (std::vector<std::string>{"ActiveChanged 0"}))
        << "closing is told at once, so no control reads freed buffers";
    // Balances the DisableControls above, so the dataset is left with controls enabled.
    people->EnableControls();
}

// ============================================================================
// State machine and ordinals
// ============================================================================

TEST(TDataSet, StatesAndEventsKeepThePlatformNumbers)
{
    // The ordinals are pinned: the numbers skipped (6, 9 and 11 among the states) are ones these
    // checks leave untested.
    EXPECT_EQ(dsInactive, 0);
    EXPECT_EQ(dsBrowse, 1);
    EXPECT_EQ(dsEdit, 2);
    EXPECT_EQ(dsInsert, 3);
    EXPECT_EQ(dsSetKey, 4);
    EXPECT_EQ(dsCalcFields, 5);
    EXPECT_EQ(dsNewValue, 7);
    EXPECT_EQ(dsOldValue, 8);
    EXPECT_EQ(dsBlockRead, 10);
    EXPECT_EQ(dsOpening, 12);
    EXPECT_EQ(deFieldChange, 0);
    EXPECT_EQ(deUpdateState, 6);
    EXPECT_EQ(deCheckBrowseMode, 7);
    EXPECT_EQ(deParentScroll, 11);
    EXPECT_EQ(bfInserted, 3);
    EXPECT_EQ(usDeleted, 3);
    EXPECT_EQ(ukDelete, 2);
    EXPECT_EQ(uaApplied, 4);
    // Each resync option is one bit: rmExact is 1 and rmCenter is 2, so both together give 3.
    EXPECT_EQ(TResyncMode({rmExact}).Bits(), 1u);
    EXPECT_EQ(TResyncMode({rmExact, rmCenter}).Bits(), 3u);
}

TEST(TDataSet, AnImpossibleTransitionIsAConsistencyFailure)
{
    TPeopleDataSet people(nullptr);
    try {
        // Going from dsInactive straight to dsEdit is refused with EAssertionFailed, whose text
        // names both states and whose unit is "DataSet".
        people.SetState(dsEdit);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Text(), "Invalid dataset state change from dsInactive to dsEdit");
        EXPECT_EQ(e.Unit(), "DataSet");
    }
    people.Open();
    people.SetState(dsSetKey);
    // From dsSetKey only some states can be reached; dsInsert is refused, while dsBrowse below is
    // allowed.
    EXPECT_THROW(people.SetState(dsInsert), EAssertionFailed);
    people.SetState(dsBrowse);
    // A non-zero block read size puts the dataset in dsBlockRead, where navigation still works;
    // zero takes it back to dsBrowse.
    people.SetBlockReadSize(10);
    EXPECT_EQ(people.State(), dsBlockRead);
    people.Next();
    EXPECT_EQ(people.FieldByName("Name")->AsString(), "bob");
    people.SetBlockReadSize(0);
    EXPECT_EQ(people.State(), dsBrowse);
}

TEST(TDataSet, ProviderOperationsWithoutSQLSayNo)
{
    auto people = OpenPeople();
    people->FieldByName("ID")->SetProviderFlags({pfInKey, pfInWhere});
    people->FieldByName("Name")->SetProviderFlags({pfInKey});
    // The key fields are the fields with pfInKey, joined with ";" in field order; pfInWhere alone
    // does not add a field.
    EXPECT_EQ(people->PSGetKeyFields(), "ID;Name");
    EXPECT_EQ(people->PSGetQuoteChar(), "\"");
    EXPECT_FALSE(people->PSIsSQLBased());
    // This dataset is not SQL based, so running a command or setting its text raises, and
    // PSUpdateRecord returns false.
    EXPECT_EQ(DbErrorText([&] { people->PSExecute(); }), "People: Execute not supported by this dataset");
    EXPECT_EQ(DbErrorText([&] { people->PSSetCommandText("select 1"); }), "People: SQL not supported by this dataset");
    EXPECT_FALSE(people->PSUpdateRecord(ukModify, nullptr));
    EXPECT_EQ(people->UpdateStatus(), usUnmodified);
}
