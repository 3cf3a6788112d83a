// The dataset over the record store, through the platform's TDataSet: the
// type mapping, field definitions and values, navigation with lazy fetching,
// editing written back through the dataset, filters, bookmarks, searching,
// sorting, cached updates, calculated fields and blob streams. The store is
// the in-memory test driver's record set.
#include "data/engine/MemDS.h"

#include "tests/data/engine/EngineTestSupport.h"
#include "tests/data/engine/TestDriver.h"

#include "platform/db/BlobField.h"
#include "platform/db/BooleanField.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DateTimeField.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/NumericField.h"
#include "platform/db/StringField.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The rows of "select * from trades".
TTestResult Trades(int count = 10)
{
    // The column entries mark id as the required column and ticket as the read-only one, which
    // OpensWithFieldsForEveryColumn checks through the field definitions.
    TTestResult result;
    result.columns = {
        {"id", dcInt32, 4, 0, 0, false, true},
        {"pair", dcExtString, 4, 10},
        {"price", dcFloat, 8, 10, 2},
        {"qty", dcInt16, 2},
        {"live", dcBoolean, 2},
        {"opened", dcDate, 8},
        {"stamp", dcDateTime, 8},
        {"year", dcUInt16, 2},
        {"rate", dcDouble, 8},
        {"cash", dcCurrency, 8, 18, 4},
        {"note", dcMemo, 4},
        {"code", dcWideString, 12, 5},
        {"tiny", dcInt8, 1},
        {"big", dcInt64, 8},
        {"ticket", dcString, 9, 8, 0, false, false, true},
    };
    // Pairs repeat every five rows through kPairs[(i - 1) % 5], so trades 1 and 6 are EURUSD, 5
    // and 10 EURGBP, 2 and 7 GBPJPY, 3 and 8 AUDCAD, and 4 and 9 the lowercase usdchf that the
    // case tests depend on.
    static const char* const kPairs[] = {"EURUSD", "GBPJPY", "AUDCAD", "usdchf", "EURGBP"};
    for (int i = 1; i <= count; ++i) {
        // For trade i, price is 1 + i/4, qty i*10, live is true for even i, year 2000 + i, rate
        // 1.5*i, tiny -i, and big i shifted left by 33 so that it needs more than 32 bits; trade
        // 2, for example, gives price 1.5, qty 20 and big 2 << 33.
        result.rows.push_back(
            {Variant(i), Variant(kPairs[(i - 1) % 5]), Variant(1.0 + i / 4.0), Variant(static_cast<int16_t>(i * 10)),
             Variant(i % 2 == 0), Variant::FromDate(EncodeDate(2024, 1, i)),
             Variant::FromDate(EncodeDateTime(2024, 1, i, 12, 30, 0, 0)), Variant(static_cast<uint16_t>(2000 + i)),
             Variant(i * 1.5), Variant(Currency::FromDouble(i * 2.5)), Variant("note " + std::to_string(i)),
             Variant(u"c" + WideString(1, static_cast<char16_t>(u'0' + i % 10))), Variant(static_cast<int8_t>(-i)),
             Variant(static_cast<long long>(i) << 33), Variant("T" + std::to_string(1000 + i))});
    }
    // The guard keeps rows[2] inside the vector when fewer than three rows are asked for.
    if (count >= 3)
        result.rows[2][1] = Variant::Null();  // trade 3 has no pair
    return result;
}

// Wraps TMemDataSet over an in-memory TTestRecordSet, and logs each write that would go back to
// the server in performed instead of carrying it out, so tests can see which writes happened and
// in what order.
class TTradesDataSet : public TMemDataSet {
public:
    TTradesDataSet(TTestServer& server, const AnsiString& sql, int fetchRows = 4)
        : TMemDataSet(nullptr), connection_(server), sql_(sql), fetchRows_(fetchRows)
    {
        // The connection is opened here so that the store created on Open can run its query
        // against the test server straight away.
        connection_.SetConnected(true);
    }
    ~TTradesDataSet() override
    {
        // Both calls run in the derived destructor, while this class's overrides can still be
        // reached through virtual calls.
        Destroying();
        Close();
    }

    // The cast holds because CreateIRecordSet always installs a TTestRecordSet.
    TTestRecordSet& Store() { return static_cast<TTestRecordSet&>(*Data()); }
    std::vector<std::string> performed;

    using TMemDataSet::ActiveBuffer;
    using TMemDataSet::GetFieldType;
    using TMemDataSet::RecInfoOffset;

protected:
    // Builds the store on demand: a record set bound to this dataset's connection and query, which
    // fetches FetchRows rows at a time; with the default of 4, RecordCount is 4 right after Open.
    void CreateIRecordSet() override
    {
        auto* records = new TTestRecordSet;
        records->SetConnection(&connection_);
        records->SetSQL(sql_);
        records->FetchRows = fetchRows_;
        SetIRecordSet(records);
    }
    // Each entry reads id and pair through the fields at the moment of the call, so it shows the
    // values being written.
    void PerformAppend() override { performed.push_back("append " + Describe()); }
    void PerformUpdate() override { performed.push_back("update " + Describe()); }
    void PerformDelete() override { performed.push_back("delete " + Describe()); }

private:
    std::string Describe() { return FieldByName("id")->AsString() + " " + FieldByName("pair")->AsString(); }

    TTestConnection connection_;
    AnsiString sql_;
    int fetchRows_;
};

struct TTradesFixture {
    TTestServer server;
    std::unique_ptr<TTradesDataSet> trades;

    // By default there are ten rows fetched four at a time, which forces navigation across blocks;
    // tests pass 25 to fetch everything in one block.
    explicit TTradesFixture(int rows = 10, int fetchRows = 4)
    {
        server.Add("select * from trades", Trades(rows));
        trades = std::make_unique<TTradesDataSet>(server, "select * from trades", fetchRows);
    }

    TField* F(const char* name) { return trades->FieldByName(name); }

    // The ids from the current record to the end.
    std::vector<int> Ids()
    {
        // Ids calls First, so it collects every visible record in order and leaves the dataset at
        // Eof; tests that read fields afterwards reposition first.
        std::vector<int> ids;
        for (trades->First(); !trades->Eof(); trades->Next())
            ids.push_back(F("id")->AsInteger());
        return ids;
    }
};

std::string ErrorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "<no error>";
}

}  // namespace

TEST(TMemDataSet, MapsEngineTypesToFieldTypesAndBack)
{
    // Several engine codes share one field type (dcInt8 and dcInt16 map to ftSmallint, dcUInt32 to
    // ftLargeint), so the reverse table below does not always round-trip: ftSmallint goes back to
    // dcInt16, and ftCurrency maps to dcDouble while dcCurrency maps to ftBCD.
    const struct {
        uint16_t code;
        TFieldType type;
    } cases[] = {
        {dcUnknown, ftUnknown},
        {dcString, ftString},
        {dcExtString, ftString},
        {dcInt8, ftSmallint},
        {dcInt16, ftSmallint},
        {dcInt32, ftInteger},
        {dcFloat, ftFloat},
        {dcDate, ftDate},
        {dcTime, ftTime},
        {dcDateTime, ftDateTime},
        {dcUInt16, ftWord},
        {dcBoolean, ftBoolean},
        {dcInt64, ftLargeint},
        {dcDouble, ftFloat},
        {dcBlob, ftBlob},
        {dcMemo, ftMemo},
        {dcObject, ftADT},
        {dcReference, ftReference},
        {dcArray, ftArray},
        {dcTable, ftDataSet},
        {dcVariant, ftVariant},
        {dcBytes, ftBytes},
        {dcVarBytes, ftVarBytes},
        {dcExtVarBytes, ftVarBytes},
        {dcUInt32, ftLargeint},
        {dcWideString, ftWideString},
        {dcExtWideString, ftWideString},
        {dcCurrency, ftBCD},
        {dcFmtBCD, ftFMTBcd},
        {dcGuid, ftGuid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetFieldTypeOf(c.code), c.type);
    }
    try {
        (void)GetFieldTypeOf(30);
        ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Text(), "Unknown data type.");
        EXPECT_EQ(e.Unit(), "MemDS");
    }
    const struct {
        TFieldType type;
        uint16_t code;
    } back[] = {
        {ftString, dcString},       {ftSmallint, dcInt16},    {ftInteger, dcInt32},
        {ftWord, dcUInt16},         {ftBoolean, dcBoolean},   {ftFloat, dcFloat},
        {ftCurrency, dcDouble},     {ftBCD, dcCurrency},      {ftDate, dcDate},
        {ftTime, dcTime},           {ftDateTime, dcDateTime}, {ftBytes, dcBytes},
        {ftVarBytes, dcVarBytes},   {ftAutoInc, dcInt32},     {ftBlob, dcBlob},
        {ftMemo, dcMemo},           {ftFixedChar, dcString},  {ftWideString, dcWideString},
        {ftLargeint, dcInt64},      {ftADT, dcObject},        {ftArray, dcArray},
        {ftReference, dcReference}, {ftDataSet, dcTable},     {ftVariant, dcVariant},
        {ftGuid, dcGuid},           {ftFMTBcd, dcFmtBCD},     {ftGraphic, dcUnknown},
        {ftTimeStamp, dcUnknown},
    };
    // ftGraphic and ftTimeStamp have no engine code and map to dcUnknown.
    for (const auto& c : back) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(GetDataType(c.type), c.code);
    }
}

TEST(TMemDataSet, OpensWithFieldsForEveryColumn)
{
    TTradesFixture f;
    f.trades->Open();
    EXPECT_TRUE(f.trades->Active());
    ASSERT_EQ(f.trades->FieldCount(), 15);  // the unsigned and double columns too
    const TFieldDefs& defs = *f.trades->FieldDefs();
    // The unsigned 16-bit column becomes a word field, and the double column a float field like
    // dcFloat.
    EXPECT_EQ(defs.Find("year")->DataType(), ftWord);
    EXPECT_EQ(defs.Find("rate")->DataType(), ftFloat);
    EXPECT_EQ(defs.Find("pair")->DataType(), ftString);
    EXPECT_EQ(defs.Find("pair")->Size(), 10);
    EXPECT_EQ(defs.Find("price")->Precision(), 10);
    EXPECT_EQ(defs.Find("cash")->DataType(), ftBCD);
    EXPECT_EQ(defs.Find("cash")->Precision(), 18);
    EXPECT_EQ(defs.Find("cash")->Size(), 4);
    EXPECT_TRUE(defs.Find("id")->Required());
    EXPECT_TRUE(defs.Find("ticket")->Attributes().Contains(faReadonly));
    EXPECT_EQ(f.F("year")->ClassName(), "TWordField");
    EXPECT_EQ(f.F("note")->ClassName(), "TMemoField");
    EXPECT_EQ(f.F("code")->ClassName(), "TWideStringField");
    // RecordCount only counts rows fetched so far: one block of four.
    EXPECT_EQ(f.trades->RecordCount(), 4);  // the first block
    EXPECT_EQ(f.trades->RecNo(), 1);
    f.trades->Close();
    // Clearing RequiredFields alone would not be enough; the field definitions must also be marked
    // stale so that the next Open rebuilds them, after which id is no longer required.
    f.trades->RequiredFields = false;
    f.trades->FieldDefs()->SetUpdated(false);
    f.trades->Open();
    EXPECT_FALSE(f.trades->FieldDefs()->Find("id")->Required());
}

TEST(TMemDataSet, ReadsValuesInTheFieldsNativeForms)
{
    TTradesFixture f;
    f.trades->Open();
    // Trade 2 gives price 1 + 2/4 = 1.5, qty 20, live true (even id), year 2002, rate 3.0 and cash
    // 5.0.
    f.trades->Next();  // trade 2
    EXPECT_EQ(f.F("id")->AsInteger(), 2);
    EXPECT_EQ(f.F("pair")->AsString(), "GBPJPY");
    EXPECT_DOUBLE_EQ(f.F("price")->AsFloat(), 1.5);
    EXPECT_EQ(f.F("qty")->AsInteger(), 20);
    EXPECT_TRUE(f.F("live")->AsBoolean());
    EXPECT_EQ(f.F("opened")->AsDateTime(), EncodeDate(2024, 1, 2));
    EXPECT_EQ(f.F("stamp")->AsDateTime(), EncodeDateTime(2024, 1, 2, 12, 30, 0, 0));
    EXPECT_EQ(f.F("year")->AsInteger(), 2002);
    EXPECT_DOUBLE_EQ(f.F("rate")->AsFloat(), 3.0);
    EXPECT_EQ(f.F("cash")->AsCurrency(), Currency::FromDouble(5.0));
    EXPECT_EQ(f.F("note")->AsString(), "note 2");
    EXPECT_EQ(f.F("code")->AsWideString(), u"c2");
    EXPECT_EQ(f.F("tiny")->AsInteger(), -2);  // one byte, widened with its sign
    EXPECT_EQ(f.F("big")->AsLargeInt(), int64_t{2} << 33);
    EXPECT_EQ(f.F("ticket")->AsString(), "T1002");
    f.trades->Next();
    // Trade 3's null pair reports IsNull and reads as an empty string.
    EXPECT_TRUE(f.F("pair")->IsNull());
    EXPECT_EQ(f.F("pair")->AsString(), "");
}

// Browsing reads a field straight from the active record; the general way
// through the store must give the same answer and the same bytes for every
// field of every record, null or not, native or not, with and without a
// buffer, and in the states that do not browse.
TEST(TMemDataSet, BrowsingReadsEqualTheGeneralWayForEveryField)
{
    // Twelve rows fetched five at a time, so browsing crosses block edges; trade 5's stamp carries
    // a fraction of a millisecond, trade 6's stamp lies before the date epoch, and trade 8 is null
    // in every column but id.
    TTestResult result = Trades(12);
    result.rows[4][6] = Variant::FromDate(EncodeDate(2024, 1, 5) + 0.123456789);  // a fraction of a millisecond
    result.rows[5][6] = Variant::FromDate(-1.75);                                 // before 1899-12-30
    for (size_t column = 0; column < result.rows[7].size(); ++column) {
        if (column != 0)
            result.rows[7][column] = Variant::Null();
    }
    TTestServer server;
    server.Add("select * from trades", result);
    TTradesDataSet trades(server, "select * from trades", 5);
    trades.Open();

    auto compareAll = [&trades](const char* where) {
        for (TField* field : trades.Fields()->List()) {
            if (field->DataType() == ftWideString)
                continue;  // its form is a string object; both ways are the general one
            for (bool native : {false, true}) {
                // Both buffers start filled with 0xCD, so any byte that one path writes and the
                // other leaves alone makes the vectors differ.
                std::vector<uint8_t> fast(96, 0xCD);
                std::vector<uint8_t> general(96, 0xCD);
                const bool fastPresent = trades.GetFieldData(field, fast.data(), native);
                // The qualified call skips the dataset's override and runs the base TDataSet
                // implementation, the general path through the store.
                const bool generalPresent = trades.TDataSet::GetFieldData(field, general.data(), native);
                ASSERT_EQ(fastPresent, generalPresent) << where << " " << field->FieldName();
                ASSERT_EQ(fast, general) << where << " " << field->FieldName() << " native " << native;
                // A null buffer checks only whether a value is present, and both paths must agree
                // on that as well.
                ASSERT_EQ(trades.GetFieldData(field, nullptr, native),
                          trades.TDataSet::GetFieldData(field, nullptr, native))
                    << where << " " << field->FieldName();
            }
        }
    };
    int records = 0;
    for (trades.First(); !trades.Eof(); trades.Next()) {
        compareAll("browse");
        ++records;
    }
    EXPECT_EQ(records, 12);
    // Backwards too, and then in the edit state, which takes the general way.
    for (trades.Last(); !trades.Bof(); trades.Prior())
        compareAll("browse back");
    trades.First();
    // Comparisons in the edit state run through the general path, and the edited qty must read 77
    // there.
    trades.Edit();
    trades.FieldByName("qty")->SetAsInteger(77);
    compareAll("edit");
    EXPECT_EQ(trades.FieldByName("qty")->AsInteger(), 77);
    trades.Cancel();
    // Cancel restores trade 1's stored qty of 1 * 10.
    EXPECT_EQ(trades.FieldByName("qty")->AsInteger(), 10);
    // The values the plans read, in the field's own forms.
    trades.SetRecNo(5);
    // The expected stamp is the stored value sent through milliseconds and back, so the part
    // smaller than a millisecond is dropped.
    EXPECT_EQ(trades.FieldByName("stamp")->AsDateTime(),
              MSecsToDateTime(DateTimeToMSecs(EncodeDate(2024, 1, 5) + 0.123456789)));
    EXPECT_EQ(trades.FieldByName("tiny")->AsInteger(), -5);
    trades.SetRecNo(8);
    EXPECT_TRUE(trades.FieldByName("stamp")->IsNull());
    EXPECT_TRUE(trades.FieldByName("tiny")->IsNull());
}

TEST(TMemDataSet, NavigatesAcrossFetchedBlocks)
{
    TTradesFixture f;
    f.trades->Open();
    // Walking to the end fetches all three blocks (4 + 4 + 2 rows), after which RecordCount is the
    // full 10.
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(f.trades->RecordCount(), 10);
    f.trades->Last();
    EXPECT_EQ(f.F("id")->AsInteger(), 10);
    EXPECT_EQ(f.trades->RecNo(), 10);
    f.trades->Prior();
    EXPECT_EQ(f.F("id")->AsInteger(), 9);
    // From record 9, only 8 steps back are possible, so MoveBy(-20) returns -8 and leaves the
    // dataset at Bof on record 1.
    EXPECT_EQ(f.trades->MoveBy(-20), -8);
    EXPECT_TRUE(f.trades->Bof());
    f.trades->SetRecNo(7);
    EXPECT_EQ(f.F("id")->AsInteger(), 7);
    EXPECT_EQ(f.trades->RecNo(), 7);
}

TEST(TMemDataSet, BookmarksFindTheirRecordsAgain)
{
    TTradesFixture f;
    f.trades->Open();
    f.trades->MoveBy(5);
    const TBookmark six = f.trades->GetBookmark();
    // Each bookmark this dataset returns is twelve bytes long.
    ASSERT_EQ(six.size(), 12u);
    f.trades->First();
    const TBookmark one = f.trades->GetBookmark();
    EXPECT_TRUE(f.trades->BookmarkValid(six));
    EXPECT_EQ(f.trades->CompareBookmarks(one, six), -1);
    EXPECT_EQ(f.trades->CompareBookmarks(six, one), 1);
    EXPECT_EQ(f.trades->CompareBookmarks(six, six), 0);
    // An empty bookmark compares as greater than a real one.
    EXPECT_EQ(f.trades->CompareBookmarks(TBookmark(), six), 1);
    f.trades->GotoBookmark(six);
    EXPECT_EQ(f.F("id")->AsInteger(), 6);
    f.trades->Delete();
    // A two-byte bookmark, unlike the twelve-byte ones GetBookmark returns, is reported invalid.
    EXPECT_FALSE(f.trades->BookmarkValid(TBookmark{1, 2}));
}

TEST(TMemDataSet, EditsArePostedToTheStoreAndWrittenThroughTheDataset)
{
    TTradesFixture f;
    f.trades->Open();
    f.trades->Next();
    f.trades->Edit();
    f.F("pair")->SetAsString("NZDUSD");
    f.F("qty")->SetAsInteger(-7);
    // The values sit at the edges of their storage: 100 fits one signed byte, 65535 is the largest
    // unsigned 16-bit value, and the currency has four decimals.
    f.F("tiny")->SetAsInteger(100);
    f.F("year")->SetAsInteger(65535);
    f.F("cash")->SetAsCurrency(Currency::FromDouble(12.3456));
    f.F("code")->SetAsWideString(u"wide!");
    f.trades->Post();
    // Post writes through PerformUpdate exactly once, while the fields already hold the new
    // values.
    EXPECT_EQ(f.trades->performed, std::vector<std::string>{"update 2 NZDUSD"});
    f.trades->First();
    f.trades->Next();
    EXPECT_EQ(f.F("pair")->AsString(), "NZDUSD");
    EXPECT_EQ(f.F("qty")->AsInteger(), -7);
    EXPECT_EQ(f.F("tiny")->AsInteger(), 100);
    EXPECT_EQ(f.F("year")->AsInteger(), 65535);
    EXPECT_EQ(f.F("cash")->AsCurrency(), Currency::FromDouble(12.3456));
    EXPECT_EQ(f.F("code")->AsWideString(), u"wide!");
    // Cancelled edits leave the stored record as it was.
    f.trades->Edit();
    f.F("pair")->SetAsString("XXX");
    EXPECT_EQ(f.F("pair")->AsString(), "XXX");
    f.trades->Cancel();
    EXPECT_EQ(f.F("pair")->AsString(), "NZDUSD");
    EXPECT_EQ(f.trades->performed.size(), 1u);
}

TEST(TMemDataSet, InsertsAppendsAndDeletesGoThroughTheDataset)
{
    // Three rows, all fetched in one block.
    TTradesFixture f(3, 25);
    f.trades->Open();
    f.trades->Next();
    // Insert places the new record before the current one (trade 2), so the order becomes 1, 50,
    // 2, 3; AppendRecord adds 60 at the end as record 5, and both are logged as appends.
    f.trades->Insert();
    f.F("id")->SetAsInteger(50);
    f.F("pair")->SetAsString("CADJPY");
    f.F("note")->SetAsString("inserted");
    f.trades->Post();
    EXPECT_EQ(f.F("id")->AsInteger(), 50);
    f.trades->AppendRecord({Variant(60), Variant("CHFJPY")});
    EXPECT_EQ(f.trades->RecNo(), 5);
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 50, 2, 3, 60}));
    f.trades->First();
    f.trades->Next();
    EXPECT_EQ(f.F("note")->AsString(), "inserted");
    f.trades->Delete();
    // After the delete, the following record (trade 2) becomes current.
    EXPECT_EQ(f.F("id")->AsInteger(), 2);
    EXPECT_EQ(f.trades->performed,
              (std::vector<std::string>{"append 50 CADJPY", "append 60 CHFJPY", "delete 50 CADJPY"}));
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 2, 3, 60}));
    // Default expressions fill a new record.
    f.F("pair")->SetDefaultExpression("USDJPY");
    // A default expression the qty field cannot take leaves the field null on a new record instead
    // of raising.
    f.F("qty")->SetDefaultExpression("not a number");
    f.trades->Append();
    EXPECT_EQ(f.F("pair")->AsString(), "USDJPY");
    EXPECT_TRUE(f.F("qty")->IsNull());
    f.trades->Cancel();
    // A cancelled insert leaves nothing behind.
    f.trades->Append();
    f.F("id")->SetAsInteger(70);
    f.F("note")->SetAsString("gone");
    f.trades->Cancel();
    // The cancelled append leaves the count at 4: trades 1, 2, 3 and 60.
    EXPECT_EQ(f.trades->RecordCount(), 4);
}

TEST(TMemDataSet, LocalUpdatesChangeOnlyTheStore)
{
    TTradesFixture f(3, 25);
    // With LocalUpdate set before Open, posts, appends and deletes change the store and call none
    // of the Perform methods.
    f.trades->LocalUpdate = true;
    f.trades->Open();
    f.trades->Edit();
    f.F("pair")->SetAsString("LOCAL");
    f.trades->Post();
    f.trades->AppendRecord({Variant(9)});
    f.trades->Delete();
    EXPECT_TRUE(f.trades->performed.empty());
    f.trades->First();
    EXPECT_EQ(f.F("pair")->AsString(), "LOCAL");
}

TEST(TMemDataSet, RefusesWritesThatAreNotAllowed)
{
    TTradesFixture f;
    f.trades->Open();
    EXPECT_EQ(ErrorText([&] { f.F("pair")->SetAsString("x"); }), "Dataset not in edit or insert mode");
    f.trades->Edit();
    EXPECT_EQ(ErrorText([&] { f.F("ticket")->SetAsString("x"); }), "Field 'ticket' cannot be modified");
    f.F("id")->Clear();
    // Clearing the required id makes Post fail, and the following Cancel brings back the stored 1.
    EXPECT_EQ(ErrorText([&] { f.trades->Post(); }), "Field 'id' must have a value");
    f.trades->Cancel();
    EXPECT_EQ(f.F("id")->AsInteger(), 1);
}

TEST(TMemDataSet, FiltersByExpressionOptionsAndHandler)
{
    TTradesFixture f;
    f.trades->Open();
    // The filter is case-sensitive and "*" matches any tail: EURUSD (1, 6) and EURGBP (5, 10)
    // pass.
    f.trades->SetFilterText("pair = 'EUR*'");
    f.trades->SetFiltered(true);
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 5, 6, 10}));
    EXPECT_EQ(f.trades->RecordCount(), 4);
    f.trades->SetFilterOptions({foCaseInsensitive});
    f.trades->SetFilterText("pair = 'USD*'");
    // With foCaseInsensitive, "USD*" matches the lowercase usdchf of trades 4 and 9, and changing
    // the text while filtered takes effect at once.
    EXPECT_EQ(f.Ids(), (std::vector<int>{4, 9}));
    // A malformed expression raises and leaves the previous filter text in place.
    EXPECT_EQ(ErrorText([&] { f.trades->SetFilterText("pair ="); }), "Illegal filter expression.");
    EXPECT_EQ(f.trades->Filter(), "pair = 'USD*'");
    // With an empty expression, the OnFilterRecord handler alone decides, keeping ids above 7.
    f.trades->SetFilterText("");
    f.trades->SetOnFilterRecord(TFilterRecordEvent::FromFunction(
        [](TDataSet* d, bool& accept) { accept = d->FieldByName("id")->AsInteger() > 7; }));
    EXPECT_EQ(f.Ids(), (std::vector<int>{8, 9, 10}));
    f.trades->SetFiltered(false);
    EXPECT_EQ(f.Ids().size(), 10u);
    // FindNext uses the handler even while not filtered.
    f.trades->First();
    // With filtering off, FindNext from record 1 still applies the handler and stops at 8;
    // FindLast goes to 10, and a further FindNext fails and stays there.
    EXPECT_TRUE(f.trades->FindNext());
    EXPECT_EQ(f.F("id")->AsInteger(), 8);
    EXPECT_TRUE(f.trades->FindLast());
    EXPECT_EQ(f.F("id")->AsInteger(), 10);
    EXPECT_FALSE(f.trades->FindNext());
    EXPECT_EQ(f.F("id")->AsInteger(), 10);
}

TEST(TMemDataSet, LocatesRecordsByOneOrSeveralKeys)
{
    TTradesFixture f;
    f.trades->Open();
    EXPECT_TRUE(f.trades->Locate("pair", Variant("AUDCAD"), {}));
    // AUDCAD appears in trades 3 and 8, and trade 3's pair is null, so trade 8 is found.
    EXPECT_EQ(f.F("id")->AsInteger(), 8);  // trade 3 has no pair
    EXPECT_TRUE(f.trades->Locate("pair", Variant("USDCHF"), {loCaseInsensitive}));
    EXPECT_EQ(f.F("id")->AsInteger(), 4);
    // Without loCaseInsensitive, "USDCHF" does not match the stored "usdchf".
    EXPECT_FALSE(f.trades->Locate("pair", Variant("USDCHF"), {}));
    EXPECT_EQ(f.F("id")->AsInteger(), 4);  // not found: the record stays
    EXPECT_TRUE(f.trades->Locate("pair", Variant("GBP"), {loPartialKey}));
    EXPECT_EQ(f.F("id")->AsInteger(), 2);
    // A null key value matches a null field, here trade 3.
    EXPECT_TRUE(f.trades->Locate("pair", Variant::Null(), {}));
    EXPECT_EQ(f.F("id")->AsInteger(), 3);
    // The keys are matched together: EURUSD is trade 1 or 6, and qty 60 (6 * 10) leaves trade 6.
    EXPECT_TRUE(f.trades->Locate("pair;qty", VarArrayOf({Variant("EURUSD"), Variant(60)}), {}));
    EXPECT_EQ(f.F("id")->AsInteger(), 6);
    EXPECT_FALSE(f.trades->Locate("qty", Variant(100000), {}));  // beyond a smallint: no wrap to a value
    EXPECT_TRUE(f.trades->Locate("opened", Variant::FromDate(EncodeDate(2024, 1, 9)), {}));
    EXPECT_EQ(f.F("id")->AsInteger(), 9);
    // lxPartialCompare matches "JP" anywhere in the text, giving GBPJPY at trade 2; adding lxNext
    // starts after the current record and finds trade 7.
    EXPECT_TRUE(f.trades->LocateEx("pair", Variant("JP"), LocateBit(lxPartialCompare)));
    EXPECT_EQ(f.F("id")->AsInteger(), 2);
    EXPECT_TRUE(f.trades->LocateEx("pair", Variant("JP"), LocateBit(lxPartialCompare) | LocateBit(lxNext)));
    EXPECT_EQ(f.F("id")->AsInteger(), 7);
    EXPECT_EQ(ErrorText([&] { f.trades->Locate("missing", Variant(1), {}); }), "Field 'missing' not found");
}

TEST(TMemDataSet, LookupLeavesTheCurrentRecordAlone)
{
    TTradesFixture f;
    f.trades->Open();
    f.trades->MoveBy(2);
    // qty 70 belongs to trade 7, whose pair is GBPJPY, while the current record stays at trade 3;
    // qty 71 matches nothing and the result is null.
    EXPECT_EQ(f.trades->Lookup("qty", Variant(70), "pair").AsString(), "GBPJPY");
    EXPECT_EQ(f.F("id")->AsInteger(), 3);
    EXPECT_TRUE(VarIsNull(f.trades->Lookup("qty", Variant(71), "pair")));
    EXPECT_EQ(f.F("id")->AsInteger(), 3);
    // Asking for two result fields returns an array of their values in the order named.
    const Variant both = f.trades->Lookup("id", Variant(5), "pair;qty");
    EXPECT_EQ(both.Elements()[0].AsString(), "EURGBP");
    EXPECT_EQ(both.Elements()[1].AsInteger(), 50);
    f.trades->Next();
    EXPECT_EQ(f.F("id")->AsInteger(), 4);
}

TEST(TMemDataSet, SortsByIndexFieldNamesReadingEveryRowFirst)
{
    TTradesFixture f;
    f.trades->Open();
    f.trades->SetIndexFieldNames("pair CIS; id DESC");
    // "CIS" sorts pair without regard to case and "DESC" sorts id downwards within equal pairs:
    // the null pair of trade 3 first, then AUDCAD 8, EURGBP 10 and 5, EURUSD 6 and 1, GBPJPY 7 and
    // 2, usdchf 9 and 4.
    EXPECT_EQ(f.Ids(), (std::vector<int>{3, 8, 10, 5, 6, 1, 7, 2, 9, 4}));
    f.trades->Close();
    f.trades->Open();  // sorted again on opening
    EXPECT_EQ(f.Ids(), (std::vector<int>{3, 8, 10, 5, 6, 1, 7, 2, 9, 4}));
    // An edit moves the record to its place.
    f.trades->First();
    f.trades->Edit();
    // After the post, the edited record moves to its sorted place at the end and stays current
    // there, so RecNo becomes 10.
    f.F("pair")->SetAsString("ZZZ");
    f.trades->Post();
    EXPECT_EQ(f.F("id")->AsInteger(), 3);
    EXPECT_EQ(f.trades->RecNo(), 10);
}

TEST(TMemDataSet, CachedUpdatesWaitForApplyAndCommit)
{
    TTradesFixture f(5, 25);
    // A closed dataset outside cached mode reports usUnmodified.
    EXPECT_EQ(f.trades->UpdateStatus(), usUnmodified);
    f.trades->SetCachedUpdates(true);
    f.trades->Open();
    // Cached mode can only be switched while the dataset is closed.
    EXPECT_EQ(ErrorText([&] { f.trades->SetCachedUpdates(false); }),
              "Cannot perform this operation on an open dataset");
    f.trades->Edit();
    f.F("pair")->SetAsString("CACHED");
    f.trades->Post();
    EXPECT_EQ(f.trades->UpdateStatus(), usModified);
    // In cached mode the posted record keeps its original value as OldValue.
    EXPECT_EQ(f.F("pair")->OldValue().AsString(), "EURUSD");
    f.trades->AppendRecord({Variant(6), Variant("NEW")});
    EXPECT_EQ(f.trades->UpdateStatus(), usInserted);
    f.trades->First();
    f.trades->Next();
    f.trades->Delete();
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 3, 4, 5, 6}));
    EXPECT_TRUE(f.trades->performed.empty());
    EXPECT_TRUE(f.trades->UpdatesPending());
    // The deleted record shows when asked for.
    f.trades->SetUpdateRecordSet({rtDeleted});
    EXPECT_EQ(f.Ids(), std::vector<int>{2});
    EXPECT_EQ(f.trades->UpdateStatus(), usDeleted);
    f.trades->SetUpdateRecordSet({rtModified, rtInserted, rtUnmodified});

    f.trades->ApplyUpdates();
    // Applied changes are written in the order they were made (update of 1, append of 6, delete of
    // 2), not in record order.
    EXPECT_EQ(f.trades->performed, (std::vector<std::string>{"update 1 CACHED", "append 6 NEW", "delete 2 GBPJPY"}));
    EXPECT_FALSE(f.trades->UpdatesPending());
    EXPECT_EQ(f.trades->UpdateResult(), uaApplied);
    // CommitUpdates clears the cached statuses, so records read as unmodified afterwards.
    f.trades->CommitUpdates();
    f.trades->First();
    EXPECT_EQ(f.trades->UpdateStatus(), usUnmodified);
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 3, 4, 5, 6}));
}

TEST(TMemDataSet, CachedChangesCanBeCancelledOrReverted)
{
    TTradesFixture f(4, 25);
    f.trades->SetCachedUpdates(true);
    f.trades->Open();
    f.trades->Edit();
    f.F("note")->SetAsString("changed memo");
    f.F("pair")->SetAsString("ONE");
    f.trades->Post();
    f.trades->Next();
    f.trades->Edit();
    f.F("pair")->SetAsString("TWO");
    f.trades->Post();
    // RevertRecord undoes only the current record's cached edit, giving back GBPJPY; the edit of
    // trade 1 stays until CancelUpdates discards every cached change, including the memo and the
    // deletion.
    f.trades->RevertRecord();
    EXPECT_EQ(f.F("pair")->AsString(), "GBPJPY");
    f.trades->Last();
    f.trades->Delete();
    f.trades->CancelUpdates();
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 2, 3, 4}));
    f.trades->First();
    EXPECT_EQ(f.F("pair")->AsString(), "EURUSD");
    EXPECT_EQ(f.F("note")->AsString(), "note 1");
    EXPECT_FALSE(f.trades->UpdatesPending());
}

TEST(TMemDataSet, AnUpdateHandlerDecidesHowChangesAreApplied)
{
    TTradesFixture f(4, 25);
    f.trades->SetCachedUpdates(true);
    f.trades->Open();
    std::vector<std::string> kinds;
    f.trades->OnUpdateRecord =
        TUpdateRecordEvent::FromFunction([&](TDataSet* d, TUpdateKind kind, TUpdateAction& action) {
            kinds.push_back(std::to_string(kind) + " " + d->FieldByName("pair")->AsString() + " was " +
                            d->FieldByName("pair")->OldValue().AsString());
            // Skipping the deletion keeps it pending after ApplyUpdates.
            action = kind == ukDelete ? uaSkip : uaApplied;
        });
    f.trades->Edit();
    f.F("pair")->SetAsString("MINE");
    f.trades->Post();
    f.trades->Last();
    f.trades->Delete();
    f.trades->ApplyUpdates();
    EXPECT_EQ(kinds, (std::vector<std::string>{"0 MINE was EURUSD", "2 usdchf was usdchf"}));
    EXPECT_TRUE(f.trades->performed.empty());
    EXPECT_TRUE(f.trades->UpdatesPending());  // the skipped deletion
    // Outside cached mode the operations refuse.
    TTradesFixture g(2, 25);
    g.trades->Open();
    // ApplyUpdates outside cached mode raises instead of doing nothing.
    EXPECT_EQ(ErrorText([&] { g.trades->ApplyUpdates(); }), "Not in cached update mode.");
    EXPECT_EQ(g.trades->UpdateStatus(), usUnmodified);
}

TEST(TMemDataSet, CalculatedFieldsLiveBesideTheRecord)
{
    TTradesFixture f(3, 25);
    // Field definitions are read and turned into persistent fields before the two calculated
    // fields are added, so the dataset does not build default fields on Open.
    f.trades->InitFieldDefs();
    for (int i = 0; i < f.trades->FieldDefs()->Count(); ++i)
        f.trades->FieldDefs()->Items(i)->CreateField(f.trades.get());
    auto* label = new TStringField(f.trades.get());
    label->SetFieldName("label");
    label->SetSize(20);
    label->SetFieldKind(fkCalculated);
    label->SetDataSet(f.trades.get());
    auto* wide = new TWideStringField(f.trades.get());
    wide->SetFieldName("wlabel");
    wide->SetSize(8);
    wide->SetFieldKind(fkCalculated);
    wide->SetDataSet(f.trades.get());
    // OnCalcFields runs for each record that becomes current and fills both calculated fields from
    // the stored ones.
    f.trades->OnCalcFields = TDataSetNotifyEvent::FromFunction([](TDataSet* d) {
        d->FieldByName("label")->SetAsString(d->FieldByName("pair")->AsString() + "#" +
                                             d->FieldByName("id")->AsString());
        d->FieldByName("wlabel")->SetAsWideString(u"w" + d->FieldByName("id")->AsWideString());
    });
    f.trades->Open();
    EXPECT_FALSE(f.trades->DefaultFields());
    EXPECT_EQ(label->AsString(), "EURUSD#1");
    EXPECT_EQ(wide->AsWideString(), u"w1");
    f.trades->Next();
    EXPECT_EQ(label->AsString(), "GBPJPY#2");
    // The lookup computes the label of trade 3, whose pair is null, as "#3", and afterwards the
    // current record's label is still trade 2's.
    EXPECT_EQ(f.trades->Lookup("id", Variant(3), "label").AsString(), "#3");
    EXPECT_EQ(label->AsString(), "GBPJPY#2");
}

TEST(TMemDataSet, BlobStreamsReadAndWriteTheStoresBlobs)
{
    TTradesFixture f(2, 25);
    f.trades->Open();
    auto* note = static_cast<TBlobField*>(f.F("note"));
    {
        std::unique_ptr<TStream> stream = f.trades->CreateBlobStream(note, bmRead);
        // "note 1" is six bytes, so Seek(-1, soEnd) lands at 5, and a read of ten bytes returns
        // only the final character.
        EXPECT_EQ(stream->Size(), 6);
        char text[10] = {};
        EXPECT_EQ(stream->Read(text, 4), 4);
        EXPECT_STREQ(text, "note");
        EXPECT_EQ(stream->Seek(-1, soEnd), 5);
        EXPECT_EQ(stream->Read(text, 10), 1);
        EXPECT_EQ(text[0], '1');
        EXPECT_EQ(stream->Write("x", 1), 0);  // read-only stream, nothing opened for writing
    }
    // A write stream needs the edit or insert state.
    EXPECT_EQ(ErrorText([&] { (void)f.trades->CreateBlobStream(note, bmWrite); }),
              "Dataset not in edit or insert mode");
    f.trades->Edit();
    {
        std::unique_ptr<TStream> stream = f.trades->CreateBlobStream(note, bmWrite);
        // A write stream starts empty, not with the stored text; Truncate cuts at the current
        // position, 5, leaving "hello".
        EXPECT_EQ(stream->Size(), 0);
        stream->Write("hello world", 11);
        stream->Seek(5, soBeginning);
        static_cast<TBlobStream&>(*stream).Truncate();
    }
    EXPECT_TRUE(note->Modified());
    EXPECT_EQ(note->AsString(), "hello");
    {
        std::unique_ptr<TStream> stream = f.trades->CreateBlobStream(note, bmReadWrite);
        // A read-write stream keeps the existing text, so writing at the end appends "!".
        stream->Seek(0, soEnd);
        stream->Write("!", 1);
    }
    f.trades->Post();
    EXPECT_EQ(note->AsString(), "hello!");
    // A cancelled blob edit gives the old text back.
    f.trades->Edit();
    note->SetAsString("temporary");
    f.trades->Cancel();
    EXPECT_EQ(note->AsString(), "hello!");
}

TEST(TMemDataSet, PreparesThroughTheStore)
{
    TTradesFixture f(2, 25);
    // CheckPrepared raises before Prepare; Prepare builds all 15 field definitions without opening
    // the dataset.
    EXPECT_EQ(ErrorText([&] { f.trades->CheckPrepared(); }), "DataSet is not prepared.");
    f.trades->Prepare();
    EXPECT_TRUE(f.trades->GetPrepared());
    EXPECT_TRUE(f.trades->FieldDefs()->Updated());
    EXPECT_EQ(f.trades->FieldDefs()->Count(), 15);
    f.trades->Open();
    // UnPrepare also closes an open dataset and marks the field definitions stale.
    f.trades->UnPrepare();
    EXPECT_FALSE(f.trades->Active());
    EXPECT_FALSE(f.trades->GetPrepared());
    EXPECT_FALSE(f.trades->FieldDefs()->Updated());
}

TEST(TMemDataSet, NumberRangeLimitsIntegerAndFloatFields)
{
    TTestServer server;
    TTestResult result;
    // n is given 3 digits and x is given 5 digits with 2 decimals, so with NumberRange set before
    // Open, n spans -999 to 999 and x reaches 999.99, which leaves three digits before the point.
    result.columns = {{"n", dcInt32, 4, 3}, {"x", dcFloat, 8, 5, 2}};
    result.rows = {{Variant(1), Variant(1.5)}};
    server.Add("select n", result);
    TTradesDataSet data(server, "select n");
    data.NumberRange = true;
    data.Open();
    auto* n = static_cast<TIntegerField*>(data.FieldByName("n"));
    auto* x = static_cast<TFloatField*>(data.FieldByName("x"));
    EXPECT_EQ(n->MaxValue(), 999);
    EXPECT_EQ(n->MinValue(), -999);
    EXPECT_DOUBLE_EQ(x->MaxValue(), 999.99);
    EXPECT_EQ(x->Precision(), 5);
}

// A server that keeps its dates as text: a date-time field on the text
// column reads either order of the date, and a text that is no date as null.
TEST(TMemDataSet, ADateTimeFieldReadsTheDateTextOfATextColumn)
{
    TTestServer server;
    TTestResult result;
    result.columns = {{"n", dcInt32, 4}, {"stamp", dcString, 33, 32}, {"note", dcString, 9, 8}};
    // The texts are a year-first date, a day-first date with single-digit parts (7 December,
    // 9:05), an empty string, text that is no date, and 30 February.
    const char* const texts[] = {"2026-12-08 14:00:00", "7/12/2026 9:5:0", "", "junk", "2026-02-30 10:00:00"};
    for (int i = 0; i < 5; ++i)
        result.rows.push_back({Variant(i), Variant(texts[i]), Variant("x")});
    server.Add("select stamps", result);
    TTradesDataSet data(server, "select stamps");
    // Persistent fields are created before Open, so only these fields exist, and stamp is a
    // date-time field over a string column.
    auto* n = new TIntegerField(&data);
    n->SetFieldName("n");
    n->SetDataSet(&data);
    auto* stamp = new TDateTimeField(&data);
    stamp->SetFieldName("stamp");
    stamp->SetDataSet(&data);
    data.Open();
    EXPECT_EQ(stamp->AsDateTime(), EncodeDateTime(2026, 12, 8, 14, 0, 0, 0));
    data.Next();
    EXPECT_EQ(stamp->AsDateTime(), EncodeDateTime(2026, 12, 7, 9, 5, 0, 0));
    for (int i = 2; i < 5; ++i) {
        data.Next();
        EXPECT_TRUE(stamp->IsNull()) << i;
    }
    // Other types still refuse a text column.
    data.Close();
    // A persistent integer field on the string column "note" makes Open raise a type mismatch.
    auto* number = new TIntegerField(&data);
    number->SetFieldName("note");
    number->SetDataSet(&data);
    EXPECT_EQ(ErrorText([&] { data.Open(); }), "Type mismatch for field 'note', expecting: Integer actual: String");
}

TEST(TMemDataSet, KeptReferencesAreReleasedWithTheBuffers)
{
    // Six rows fetched two at a time, so walking, editing and refreshing all pass through several
    // blocks while references are kept.
    TTradesFixture f(6, 2);
    f.trades->KeepComplexFieldRefs = true;
    f.trades->Open();
    EXPECT_EQ(f.Ids().size(), 6u);
    f.trades->Edit();
    f.F("pair")->SetAsString("KEPT");
    f.trades->Post();
    f.trades->Refresh();
    f.trades->Close();  // the sanitizer checks that nothing leaked or was freed twice
}
