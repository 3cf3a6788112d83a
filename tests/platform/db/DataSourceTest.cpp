// Data sources and data links: the state a source reports, the order in
// which links hear a dataset's events, circular links, and the field link of
// a data-aware control.
#include "tests/platform/db/DbTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A people table that follows a master data source.
class TDetailPeople : public TPeopleDataSet {
public:
    using TPeopleDataSet::TPeopleDataSet;
    TDataSource* master = nullptr;
    TDataSource* GetDataSource() override { return master; }
};

}  // namespace

// The source reports the dataset's state only while Enabled. Switching Enabled off reports
// dsInactive, and switching it back on replays the state the dataset is already in.
TEST(TDataSource, ItsStateIsTheDatasetsWhileEnabled)
{
    TPeopleDataSet people(nullptr);
    TDataSource source(nullptr);
    std::vector<std::string> log;
    // State() is read inside the handler, so the log records the state the source already reports
    // at the moment OnStateChange fires.
    source.OnStateChange = TNotifyEvent::FromFunction(
        [&](TObject*) { log.push_back(std::string("state ") + DataSetStateName(source.State())); });
    // A null field means the record changed as a whole and is logged as "-". A named field means
    // only that field's value changed.
    source.OnDataChange = TDataChangeEvent::FromFunction([&](TObject*, TField* field) {
        log.push_back("data " + (field != nullptr ? field->FieldName() : std::string("-")));
    });
    source.OnUpdateData = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("update"); });
    // Attaching a closed dataset raises no event: the source stays dsInactive and the log stays
    // empty, as the next two checks show.
    source.SetDataSet(&people);
    EXPECT_EQ(source.State(), dsInactive);
    EXPECT_TRUE(log.empty());

    people.Open();
    people.Edit();
    people.FieldByName("Name")->SetAsString("Ann B");
    // While disabled, the source reports dsInactive even though people is still in dsEdit.
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), dsInactive);
    // Re-enabling sends the dataset's current state (dsEdit) and a whole-record data change, as if
    // the source had just been attached.
    source.SetEnabled(true);
    people.Post();
    // Trace: Open gives "state dsBrowse", "data -". Edit gives "state dsEdit", "data -". The Name
    // write gives "data Name". Disabling gives "state dsInactive". Enabling gives "state dsEdit",
    // "data -". Post gives "update" while still in edit, then "state dsBrowse", "data -".
    EXPECT_EQ(log, (std::vector<std::string>{"state dsBrowse", "data -", "state dsEdit", "data -", "data Name",
                                             "state dsInactive", "state dsEdit", "data -", "update", "state dsBrowse",
                                             "data -"}));
    // The dataset keeps a list of the sources pointing at it. After SetDataSet and both Enabled
    // toggles, source appears in it exactly once.
    EXPECT_EQ(people.DataSources(), (std::vector<TDataSource*>{&source}));
}

// Each dataset action reaches a link as a fixed sequence of calls. A scroll or an Edit begins with
// CheckBrowseMode, and Post asks for UpdateData before editing ends.
TEST(TDataLink, HearsTheDatasetsEventsInOrder)
{
    TPeopleDataSet people(nullptr);
    TDataSource source(nullptr);
    source.SetDataSet(&people);
    std::vector<std::string> log;
    TRecordingLink link(log);
    link.SetDataSource(&source);
    // Inactive because people is still closed. Attaching to a closed dataset puts nothing in the
    // log, which is why the expected log starts at Open.
    EXPECT_FALSE(link.Active());

    people.Open();
    // Next moves exactly one row, so DataSetScrolled receives a distance of 1.
    people.Next();
    people.Edit();
    people.FieldByName("Name")->SetAsString("Bo");
    people.Post();
    people.Close();
    // RecordChanged comes twice: with "-" when Edit changes the record as a whole, and with "Name"
    // for the single field write.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "ActiveChanged 1",                       // Open
                       "CheckBrowseMode", "DataSetScrolled 1",  // Next
                       "CheckBrowseMode", "EditingChanged 1",   // Edit
                       "RecordChanged -",                       //
                       "RecordChanged Name",                    // the field's new value
                       "UpdateData", "CheckBrowseMode",         // Post
                       "EditingChanged 0", "DataSetChanged",    //
                       "ActiveChanged 0",                       // Close
                   }));
}

// The non-visual link D hears each notification first, then the visual links B and A, the one
// attached later first. Each notification goes to every link before the next notification starts.
TEST(TDataSource, DetailLinksHearEventsBeforeControls)
{
    auto people = std::make_unique<TPeopleDataSet>(nullptr);
    // The dataset is opened before the links attach. Whatever attaching logs is dropped by the
    // clear below, so only the events of Last are compared.
    people->Open();
    TDataSource source(nullptr);
    source.SetDataSet(people.get());
    std::vector<std::string> log;
    TRecordingLink a(log, "A");
    TRecordingLink b(log, "B");
    TRecordingLink detail(log, "D");
    a.SetVisualControl(true);
    b.SetVisualControl(true);
    a.SetDataSource(&source);
    b.SetDataSource(&source);
    detail.SetDataSource(&source);
    log.clear();
    // Moving from the first row to the last gives DataSetChanged rather than DataSetScrolled, as
    // the expected log shows.
    people->Last();
    EXPECT_EQ(log, (std::vector<std::string>{"D: CheckBrowseMode", "B: CheckBrowseMode", "A: CheckBrowseMode",
                                             "D: DataSetChanged", "B: DataSetChanged", "A: DataSetChanged"}));
}

TEST(TDataSource, RefusesACircularLink)
{
    TPeopleDataSet master(nullptr);
    TDetailPeople detail(nullptr);
    TDataSource masterSource(nullptr);
    masterSource.SetName("MasterSource");
    masterSource.SetDataSet(&master);
    // From here detail reports masterSource from GetDataSource, which makes detail a follower of
    // master for IsLinkedTo.
    detail.master = &masterSource;
    EXPECT_TRUE(master.IsLinkedTo(&masterSource));
    EXPECT_FALSE(detail.IsLinkedTo(&masterSource)) << "the detail follows the master, not itself";
    // Pointing masterSource at detail would close the loop masterSource -> detail -> masterSource.
    // SetDataSet therefore throws, with the source's name as the message prefix.
    EXPECT_EQ(DbErrorText([&] { masterSource.SetDataSet(&detail); }),
              "MasterSource: Circular datalinks are not allowed");
    // The refused SetDataSet left the source on the dataset it had before.
    EXPECT_EQ(masterSource.DataSet(), &master);

    // A second source on detail forms a two-step chain: detailSource shows detail, detail follows
    // masterSource, and masterSource shows master.
    TDataSource detailSource(nullptr);
    detailSource.SetDataSet(&detail);
    EXPECT_TRUE(master.IsLinkedTo(&detailSource)) << "through the detail's master source";
}

// Deleting the dataset detaches it from its source and deactivates the links. Deleting the source
// afterwards clears the link's DataSource pointer.
TEST(TDataSource, FreeingEitherSideLetsGo)
{
    // Plain new and delete are used so each side can be freed at a chosen point while the link on
    // the stack lives on.
    auto* people = new TPeopleDataSet(nullptr);
    auto* source = new TDataSource(nullptr);
    std::vector<std::string> log;
    TRecordingLink link(log);
    // The link attaches before the source has a dataset; the later Open still reaches it through
    // the source.
    link.SetDataSource(source);
    source->SetDataSet(people);
    people->Open();
    EXPECT_TRUE(link.Active());
    // Deleting the dataset sends the link ActiveChanged 0 and leaves the source with no dataset
    // and in dsInactive.
    delete people;
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_EQ(source->State(), dsInactive);
    EXPECT_FALSE(link.Active());
    // Deleting the source sends the link nothing further: the log keeps only the two ActiveChanged
    // entries.
    delete source;
    EXPECT_EQ(link.DataSource(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"ActiveChanged 1", "ActiveChanged 0"}));

    TDataSource fixed(nullptr);
    fixed.SetName("Fixed");
    TRecordingLink pinned(log);
    pinned.SetDataSource(&fixed);
    // With DataSourceFixed set, any change of source, even to null, is refused. The message is
    // prefixed with the current source's name.
    pinned.SetDataSourceFixed(true);
    EXPECT_EQ(DbErrorText([&] { pinned.SetDataSource(nullptr); }), "Fixed: DataSource cannot be changed");
    pinned.SetDataSourceFixed(false);
}

// The field link binds one field of the source's dataset to a control. It resolves FieldName once
// a source is set, shows values through OnDataChange, and writes the control's value through
// OnUpdateData during Post.
TEST(TFieldDataLink, EditsOneFieldForItsControl)
{
    TPeopleDataSet people(nullptr);
    people.Open();
    TDataSource source(nullptr);
    source.SetDataSet(&people);
    TComponent edit(nullptr);
    edit.SetName("Edit1");

    TFieldDataLink link;
    // The control's name prefixes the link's errors, as the "Edit1:" text further down shows.
    link.SetControl(&edit);
    std::string shown;
    link.OnDataChange = TNotifyEvent::FromFunction(
        [&](TObject*) { shown = link.Field() != nullptr ? link.Field()->AsString() : "<none>"; });
    // This handler plays the control pushing its text into the field; it runs inside Post.
    link.OnUpdateData = TNotifyEvent::FromFunction([&](TObject*) { link.Field()->SetAsString("Typed"); });
    // The name is set before the source, so the field is resolved when the source attaches. The
    // dataset is then on row 1, whose Name is "Ann".
    link.SetFieldName("Name");
    link.SetDataSource(&source);
    EXPECT_EQ(link.Field(), people.FieldByName("Name"));
    EXPECT_EQ(shown, "Ann");
    EXPECT_TRUE(link.CanModify());

    // Edit switches the dataset to dsEdit by itself, because the source has AutoEdit on and the
    // field can be modified.
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(people.State(), dsEdit);
    EXPECT_TRUE(link.Editing());
    // Modified marks the control's value as changed. Post then calls OnUpdateData, which writes
    // "Typed" into Name before the row is stored.
    link.Modified();
    people.Post();
    EXPECT_EQ(people.FieldByName("Name")->AsString(), "Typed") << "the control's value went in before the post";
    EXPECT_FALSE(link.Editing());

    // Scrolling refreshes the control through OnDataChange; row 2 holds "bob".
    people.Next();
    EXPECT_EQ(shown, "bob");
    link.SetReadOnly(true);
    // A read-only link refuses Edit and leaves the dataset in dsBrowse.
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(people.State(), dsBrowse);
    link.SetReadOnly(false);
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit()) << "a source without AutoEdit leaves editing to the program";
    source.SetAutoEdit(true);

    // While the dataset is open, an unknown name is rejected at once, with the control's name as
    // prefix.
    EXPECT_EQ(DbErrorText([&] { link.SetFieldName("Nope"); }), "Edit1: Field 'Nope' not found");
    link.SetFieldName("ID");
    // After Close the link drops its field pointer. When the dataset reopens, the link looks up ID
    // again and gets the new field.
    people.Close();
    EXPECT_EQ(link.Field(), nullptr);
    people.Open();
    EXPECT_EQ(link.Field(), people.FieldByName("ID")) << "a reopened dataset's new field is found again";
}

// When Post finds the required Name empty, the focus hook is asked to focus the control whose link
// is bound to Name, and Post then throws.
TEST(TFieldDataLink, ARequiredFieldAsksItsControlForTheFocus)
{
    TPeopleDataSet people(nullptr);
    people.Open();
    TDataSource source(nullptr);
    source.SetDataSet(&people);
    TComponent edit(nullptr);
    TFieldDataLink link;
    link.SetControl(&edit);
    link.SetFieldName("Name");
    link.SetDataSource(&source);
    // The lambda passed below captures nothing, so it can reach this static but not a local. It is
    // reset to null so that a value from an earlier run cannot satisfy the check.
    static TComponent* focused = nullptr;
    focused = nullptr;
    SetFocusControlProc([](TComponent* control) {
        focused = control;
        return true;
    });
    people.FieldByName("Name")->SetRequired(true);
    // Append starts a row whose Name is null, so the Required check fails on Post.
    people.Append();
    EXPECT_THROW(people.Post(), EDatabaseError);
    EXPECT_EQ(focused, &edit);
    // The hook set by SetFocusControlProc outlives this test, so it is cleared here. Cancel then
    // drops the appended row.
    SetFocusControlProc(nullptr);
    people.Cancel();
}
