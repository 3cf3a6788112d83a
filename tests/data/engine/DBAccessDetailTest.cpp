// Master/detail timing and posting, refresh after insert, what the SQL
// monitor hears of posting statements, the connection's hold on its
// datasets, and the large-object and streaming sides of parameters.
#include "data/engine/DBAccess.h"

#include "tests/data/engine/TestDAConnection.h"
#include "tests/data/engine/TestDADataSet.h"

#include "data/engine/DASQLMonitor.h"
#include "data/engine/Win32Timer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Column layout of the orders rows the test server returns; each row is given as a {no, person}
// pair in this order.
const std::vector<FieldSpec> kOrders = {
    {"no", dcInt32, 4, 0, 0, false, false, false, true},
    {"person", dcInt32, 4},
};

// Fixture with a master people dataset linked through a data source to an orders detail dataset.
// The manual clock and polled timer service are installed through scoped objects, so a delayed
// detail refresh fires only when a test advances the clock and calls ProcessTimers. They are
// declared before the datasets, so C++ builds them first and destroys them last.
struct MasterDetail {
    ManualClock clock;
    ScopedClock scopedClock{clock};
    TPolledTimerService timers;
    ScopedTimerService scopedTimers{timers};
    TTestServer server;
    TTestDAConnection connection{server};
    TTestDADataSet master;
    TDataSource source{nullptr};
    TTestDADataSet detail;

    MasterDetail()
    {
        server.Add(
            "SELECT * FROM people",
            Rows({{Variant(1), S("a")}, {Variant(2), S("b")}, {Variant(3), S("c")}, {Variant(4), S("d")}}, kPeople));
        // This is the text the detail sends once the link condition on person is added to its SQL.
        // The line break and the trailing space are part of the key the server matches, and the
        // master's id is the one positional parameter.
        server.Add("SELECT * FROM orders\r\nWHERE person = ? ", Rows({{Variant(10), Variant(1)}}, kOrders));
        master.SetConnection(&connection);
        master.SQL()->SetText("SELECT * FROM people");
        source.SetDataSet(&master);
        detail.SetConnection(&connection);
        detail.SQL()->SetText("SELECT * FROM orders");
        // The link pairs master id with detail person, so each master row selects the orders whose
        // person equals its id.
        detail.SetMasterSource(&source);
        detail.SetMasterFields("id");
        detail.SetDetailFields("person");
        // The master is opened first so the detail has a current master row. Opening the detail
        // then runs the orders query once, which is the starting count of 1 that the delay test
        // checks.
        master.Open();
        detail.Open();
    }
    ~MasterDetail()
    {
        detail.SetConnection(nullptr);
        master.SetConnection(nullptr);
    }

    // Counts how many times the detail query ran. rfind with position 0 tests whether a logged
    // text starts with the orders query, so each detail execution adds exactly one.
    [[nodiscard]] int DetailRuns() const
    {
        int runs = 0;
        for (const std::string& text : server.log)
            runs += text.rfind("SELECT * FROM orders", 0) == 0 ? 1 : 0;
        return runs;
    }
};

// Minimal concrete monitor class, so the connection can create one from its class reference in the
// posting test.
class TCaptionMonitor : public TCustomDASQLMonitor {
    MG_CLASS(TCaptionMonitor, TCustomDASQLMonitor)
    explicit TCaptionMonitor(TComponent* owner) : TCustomDASQLMonitor(owner) {}
};

// Records the caption of every before-event and returns increasing IDs for them, while
// after-events get their own message ID back. Each statement therefore adds one caption.
class TCaptionRecorder : public IDBMonitor {
public:
    int32_t OnEvent(const TDBMonitorEvent& event) override
    {
        if (event.TracePoint == tpBeforeEvent)
            captions.push_back(event.Caption);
        return event.TracePoint == tpBeforeEvent ? ++lastID : event.MessageID;
    }
    void SetCaption(const AnsiString&) override {}
    AnsiString GetVersion() override { return "1"; }
    std::vector<std::string> captions;
    int32_t lastID = 0;
};

// Large-object source that reports a fixed field type and writes its bytes into whatever stream
// the parameter hands it.
class TLargeObject : public TPersistent, public ILargeObjectSource {
public:
    TLargeObject(TFieldType type, AnsiString bytes) : type_(type), bytes_(std::move(bytes)) {}
    [[nodiscard]] TFieldType DataType() const override { return type_; }
    void SaveToStream(TStream& stream) override { stream.Write(bytes_.data(), static_cast<int64_t>(bytes_.size())); }

private:
    TFieldType type_;
    AnsiString bytes_;
};

}  // namespace

// Three master moves 200 ms apart each stay under the 500 ms delay, so no detail query runs at
// first. Trace: the moves happen at 0, 200 and 400 ms; at 900 ms the single refresh runs, and 2000
// ms later the count is still 2, so the timer does not repeat.
TEST(TCustomDADataSetDetail, WithADelayTheDetailRefreshesOnceTheMasterRests)
{
    MasterDetail f;
    // The delay is set after the fixture has already opened the detail, so that first run happened
    // without any wait.
    f.detail.Options()->DetailDelay = 500;
    ASSERT_EQ(f.DetailRuns(), 1);
    f.master.Next();
    f.clock.Advance(200);
    f.timers.ProcessTimers();
    f.master.Next();
    f.clock.Advance(200);
    f.timers.ProcessTimers();
    f.master.Next();
    EXPECT_EQ(f.DetailRuns(), 1);
    f.clock.Advance(500);
    f.timers.ProcessTimers();
    EXPECT_EQ(f.DetailRuns(), 2);
    // The master started on id 1, and three Next calls reach the row with id 4, so 4 is the value
    // bound to person.
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{Variant(4)}));
    f.clock.Advance(2000);
    f.timers.ProcessTimers();
    EXPECT_EQ(f.DetailRuns(), 2);
}

// Editing the detail row's person from 1 to 2 makes it no longer match master id 1. After the post
// the detail shows no rows.
TEST(TCustomDADataSetDetail, ARowPostedForAnotherMasterLeavesTheDetail)
{
    MasterDetail f;
    // The dataset's :person and :no become positional ? parameters in order of appearance. The
    // expected bind list is therefore [2, 10], the new person followed by order number 10.
    f.server.Add("update orders set person = ? where no = ?", Statement(1));
    f.detail.SQLUpdate()->SetText("update orders set person = :person where no = :no");
    f.detail.Edit();
    f.detail.FieldByName("person")->SetAsInteger(2);
    f.detail.Post();
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{Variant(2), Variant(10)}));
    EXPECT_TRUE(f.detail.IsEmpty());
}

// No MasterFields are set here, so the detail's :name parameter follows the master's name field.
// The first master row has a null name and the parameter starts empty, which counts as no change.
// The detail is never opened, and no orders query is registered.
TEST(TCustomDADataSetDetail, AnEmptyParameterAndANullMasterFieldAreNoChange)
{
    TTestServer server;
    TTestDAConnection connection(server);
    server.Add("SELECT * FROM people", Rows({{Variant(1), Variant::Null()}, {Variant(2), S("b")}}, kPeople));
    TTestDADataSet master;
    master.SetConnection(&connection);
    master.SQL()->SetText("SELECT * FROM people");
    master.Open();
    TDataSource source(nullptr);
    source.SetDataSet(&master);
    TTestDADataSet detail;
    detail.SetConnection(&connection);
    detail.SQL()->SetText("SELECT * FROM orders WHERE name = :name");
    detail.SetMasterSource(&source);
    EXPECT_FALSE(detail.MasterParamsChanged());
    master.Next();
    // Moving to the row named b reports a change and also copies b into the parameter. The second
    // call therefore finds equal values and returns false.
    EXPECT_TRUE(detail.MasterParamsChanged());
    EXPECT_EQ(detail.ParamByName("name")->AsString(), "b");
    EXPECT_FALSE(detail.MasterParamsChanged());
    detail.SetConnection(nullptr);
    master.SetConnection(nullptr);
}

// With roAfterInsert, posting runs SQLRefresh with the new name and copies the returned id 41 into
// the row. The check after First shows the stored row holds 41, not only the edit buffer.
TEST(TCustomDADataSetPosting, RefreshAfterInsertReadsTheNewRowBack)
{
    TTestServer server;
    TTestDAConnection connection(server);
    TTestDADataSet dataSet;
    dataSet.SetConnection(&connection);
    server.Add("select * from people", Rows({}, kPeople));
    server.Add("insert into people (name) values (?)", Statement(1));
    server.Add("select * from people where name = ?", Rows({{Variant(41), S("new")}}, kPeople));
    dataSet.SQL()->SetText("select * from people");
    dataSet.SQLInsert()->SetText("insert into people (name) values (:name)");
    dataSet.SQLRefresh()->SetText("select * from people where name = :name");
    dataSet.SetRefreshOptions({roAfterInsert});
    dataSet.Open();
    dataSet.Append();
    dataSet.FieldByName("name")->SetAsString("new");
    dataSet.Post();
    EXPECT_EQ(dataSet.FieldByName("id")->AsInteger(), 41);
    dataSet.First();
    EXPECT_EQ(dataSet.FieldByName("id")->AsInteger(), 41);
    dataSet.SetConnection(nullptr);
}

TEST(TCustomDADataSetPosting, TheMonitorHearsTheKindsOfAPostingStatement)
{
    TTestServer server;
    TTestDAConnection connection(server);
    TCaptionMonitor monitor(nullptr);
    TCaptionRecorder sink;
    monitor.SetDBMonitor(&sink);
    monitor.SetActive(true);
    // The connection creates its monitor from this class, so the active monitor forwards its
    // events to the sink.
    connection.monitorClass = TCaptionMonitor::StaticClass();
    TTestDADataSet dataSet;
    dataSet.SetConnection(&connection);
    server.Add("select * from people", Rows({{Variant(1), S("a")}}, kPeople));
    server.Add("select * from people where id = ?", Rows({{Variant(1), S("a")}}, kPeople));
    dataSet.SQL()->SetText("select * from people");
    dataSet.Open();
    // Captions from opening the dataset are dropped, so only the PerformSQL statement is recorded.
    sink.captions.clear();
    dataSet.PerformSQL("select * from people where id = :id", {stUpdate, stRefresh});
    // A single caption lists both statement kinds joined by a comma, in the order Update, Refresh.
    EXPECT_EQ(sink.captions, (std::vector<std::string>{"Update,Refresh"}));
    dataSet.SetConnection(nullptr);
    monitor.SetActive(false);
}

// The connection is destroyed while the dataset is still open. The dataset ends up closed with its
// connection pointer cleared.
TEST(TCustomDADataSet, DestroyingTheConnectionLeavesTheDatasetWithoutOne)
{
    TTestServer server;
    server.Add("select * from people", Rows({{Variant(1), S("a")}}, kPeople));
    TTestDADataSet dataSet;
    {
        TTestDAConnection connection(server);
        dataSet.SetConnection(&connection);
        dataSet.SQL()->SetText("select * from people");
        dataSet.Open();
    }
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.Connection(), nullptr);
}

TEST(TCustomDADataSet, TheConnectionMakesDatasetsOfItsDriver)
{
    TTestServer server;
    TTestDAConnection connection(server);
    // The caller owns the created dataset through unique_ptr. The dataset is already bound to this
    // connection, and its record set is the test driver's type.
    std::unique_ptr<TCustomDADataSet> dataSet(connection.CreateDataSet());
    EXPECT_EQ(dataSet->Connection(), &connection);
    EXPECT_NE(dynamic_cast<TTestRecordSet*>(dataSet->IRecordSet()), nullptr);
    EXPECT_EQ(TDBAccessUtils::UsedConnection(dataSet.get()), &connection);
}

// Assigning a large-object source takes both its data type and its bytes. An integer-typed source
// is rejected with a "not supported" error.
TEST(TDAParam, ALargeObjectSourceLoadsItsContents)
{
    TDAParams params;
    TDAParam* param = params.CreateParam(ftUnknown, "p", ptInput);
    TLargeObject memo(ftMemo, "long text");
    param->Assign(&memo);
    EXPECT_EQ(param->DataType(), ftMemo);
    EXPECT_EQ(param->AsString(), "long text");
    TLargeObject other(ftInteger, "1");
    try {
        param->Assign(&other);
        FAIL() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(AnsiString(e.Message()), "Data type is not supported.");
    }
}

TEST(TCustomDADataSet, ParametersAndMacrosStreamWithTheDataset)
{
    TCustomDADataSet source(nullptr);
    source.SetName("Query");
    source.SQL()->SetText("select * from t where id = :id &more");
    source.ParamByName("id")->SetAsInteger(12);
    source.MacroByName("more")->SetValue("and 1=1");
    TMemoryStream binary;
    WriteComponentToStream(binary, &source);
    binary.SetPosition(0);
    TStringStream text;
    // The binary form is converted to text so the parameter and macro collections can be found as
    // the ParamData and MacroData properties.
    ObjectBinaryToText(binary, text);
    EXPECT_NE(text.DataString().find("ParamData = <"), std::string::npos) << text.DataString();
    EXPECT_NE(text.DataString().find("MacroData = <"), std::string::npos) << text.DataString();

    TCustomDADataSet target(nullptr);
    target.SQL()->SetText("select * from t where id = :id &more");
    binary.SetPosition(0);
    ReadComponentFromStream(binary, &target);
    EXPECT_EQ(target.ParamByName("id")->AsInteger(), 12);
    EXPECT_EQ(target.MacroByName("more")->Value(), "and 1=1");
    // Worked result: the :id placeholder becomes ? and &more is replaced by the macro value "and
    // 1=1".
    EXPECT_EQ(target.FinalSQL(), "select * from t where id = ? and 1=1");
}

TEST(TDAParam, AnExtendedTypeTravelsAsExtDataType)
{
    TCustomDADataSet source(nullptr);
    source.SetName("Query");
    source.SQL()->SetText("select * from t where id = :id");
    // A type value passed as a raw number is stored on the parameter as given.
    source.ParamByName("id")->SetDataType(static_cast<TFieldType>(40));
    TMemoryStream binary;
    WriteComponentToStream(binary, &source);
    binary.SetPosition(0);
    TStringStream text;
    ObjectBinaryToText(binary, text);
    EXPECT_NE(text.DataString().find("ExtDataType = 40"), std::string::npos) << text.DataString();
    // "Ext" is three characters long, so this holds only when the first "DataType = " in the text
    // is the tail of "ExtDataType = ". That means no plain DataType property is written before it.
    EXPECT_EQ(text.DataString().find("DataType = "), text.DataString().find("ExtDataType = ") + 3) << text.DataString();
    TCustomDADataSet target(nullptr);
    target.SQL()->SetText("select * from t where id = :id");
    binary.SetPosition(0);
    ReadComponentFromStream(binary, &target);
    EXPECT_EQ(static_cast<int>(target.ParamByName("id")->DataType()), 40);
}

namespace {

// Turns RequiredFields off at construction, which lets the test tell these options apart from the
// defaults.
class TDriverOptions : public TDADataSetOptions {
public:
    explicit TDriverOptions(TCustomDADataSet* owner) : TDADataSetOptions(owner) { SetRequiredFields(false); }
};

class TDriverCommand : public TCustomDASQL {
public:
    using TCustomDASQL::TCustomDASQL;
};

class TDriverDataSet : public TTestDADataSet {
public:
    TDriverDataSet()
    {
        // Inside this constructor body the object's dynamic type is TDriverDataSet. The virtual
        // factories therefore resolve to the overrides below, replacing the command and options
        // with the driver's own.
        RecreateCommand();
        RecreateOptions();
    }

protected:
    TCustomDASQL* CreateCommand() override { return new TDriverCommand(this); }
    TDADataSetOptions* CreateOptions() override { return new TDriverOptions(this); }
};

}  // namespace

TEST(TCustomDADataSet, ADriversDatasetMakesItsOwnCommandAndOptions)
{
    TTestServer server;
    TTestDAConnection connection(server);
    server.Add("select * from people where id = ?", Rows({{Variant(1), S("a")}}));
    TDriverDataSet dataSet;
    EXPECT_NE(dynamic_cast<TDriverCommand*>(dataSet.Command()), nullptr);
    EXPECT_NE(dynamic_cast<TDriverOptions*>(dataSet.Options()), nullptr);
    // False here shows the driver options' constructor ran and that its setting reached the
    // dataset.
    EXPECT_FALSE(dataSet.RequiredFields);
    dataSet.SetConnection(&connection);
    dataSet.SQL()->SetText("select * from people where id = :id");
    dataSet.ParamByName("id")->SetAsInteger(1);
    dataSet.Open();
    EXPECT_EQ(dataSet.FieldByName("name")->AsString(), "a");
    // The id parameter set to 1 is sent as the query's only positional value.
    EXPECT_EQ(server.params.back(), (std::vector<Variant>{Variant(1)}));
    dataSet.SetConnection(nullptr);
}
