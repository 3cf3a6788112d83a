// Sorting: index field lists, the orders of every kind of value, the
// quicksort over the item list, keeping records in place, and the value
// comparisons locate shares.
#include "tests/data/engine/EngineTestSupport.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Fourteen fields of different kinds; Var is a variant field, which
// RefusesMalformedIndexFieldLists shows cannot be sorted on.
std::vector<FieldSpec> MixedFields()
{
    return {
        {"Id", dcInt32, 4},           {"Name", dcString, 21, 20},
        {"Price", dcFloat, 8},        {"When", dcDateTime, 8},
        {"Memo", dcMemo, 4},          {"Cash", dcCurrency, 8},
        {"Dec", dcFmtBCD, 34, 10, 2}, {"Wide", dcExtWideString, 4, 10},
        {"Raw", dcBytes, 3, 3},       {"Flag", dcBoolean, 2},
        {"Small", dcUInt16, 2},       {"Big", dcInt64, 8},
        {"Heap", dcExtString, 4, 20}, {"Var", dcVariant, 4},
    };
}

// Five rows with ids 1 to 5: row 3 is null in every field except Id, Var is never given a value,
// and several rows tie or nearly tie, such as Price 2.5 twice, Dec 3.50 and 3.5, and Cash 1.25 and
// 1.2501.
void FillMixed(TTestData& data)
{
    const Variant null = Variant::Null();
    auto bytes = [](std::vector<uint8_t> b) { return Variant::FromBytes(std::move(b)); };
    auto row = [&](int id, Variant name, Variant price, Variant when, Variant memo, Variant cash, Variant dec,
                   Variant wide, Variant raw, Variant flag, Variant small, Variant big, Variant heap) {
        data.AppendValues({Variant(id), name, price, when, memo, cash, dec, wide, raw, flag, small, big, heap});
    };
    row(1, Variant("bravo"), Variant(2.5), Variant::FromDate(EncodeDate(2020, 5, 1)), Variant("mike"),
        Variant(Currency::FromDouble(1.25)), Variant(StrToBcd("3.50")), Variant(u"Écu"), bytes({1, 0, 0}),
        Variant(true), Variant(static_cast<uint16_t>(60000)), Variant(static_cast<long long>(-3)), Variant("b"));
    row(2, Variant("Alpha"), Variant(-1.0), Variant::FromDate(EncodeDate(2019, 1, 1)), Variant("alpha"),
        Variant(Currency::FromDouble(-4)), Variant(StrToBcd("-10")), Variant(u"zeta"), bytes({0, 1, 0}), Variant(false),
        Variant(static_cast<uint16_t>(7)), Variant(static_cast<long long>(1) << 50), Variant("a"));
    row(3, null, null, null, null, null, null, null, null, null, null, null, null);
    row(4, Variant("charlie"), Variant(100.0), Variant::FromDate(EncodeDate(2021, 1, 1)), Variant("Zulu"),
        Variant(Currency::FromDouble(1.2501)), Variant(StrToBcd("3.5")), Variant(u"alpha"), bytes({2, 0, 0}),
        Variant(true), Variant(static_cast<uint16_t>(8)), Variant(static_cast<long long>(0)), Variant("c"));
    row(5, Variant("ALPHA"), Variant(2.5), Variant::FromDate(EncodeDate(2020, 5, 1) + 0.5), Variant("beta"),
        Variant(Currency::FromDouble(0)), Variant(StrToBcd("0.01")), Variant(u"Beta"), bytes({0, 0, 1}), Variant(false),
        Variant(static_cast<uint16_t>(0)), Variant(static_cast<long long>(-1) << 40), Variant("A"));
}

// The values of field 1 (integers) in list order.
std::vector<int> Ids(TTestData& data)
{
    // Reads field 1 of each visible record in list order.
    return WalkInts(data, 1);
}

// Walks the list both ways and checks the links, ends and numbering.
void ExpectConsistentList(TTestData& data, int count)
{
    int forward = 0;
    TItemHandle last = NoItem;
    for (TItemHandle item = data.FirstItem(); item != NoItem; item = data.BlockManager().Item(item)->Next) {
        const TItemHandle prev = data.BlockManager().Item(item)->Prev;  // packed: copied out
        // Each item's Prev must be the item visited just before it, NoItem for the first, so a
        // sort that relinks Next but not Prev shows up here.
        EXPECT_EQ(prev, last);
        last = item;
        ++forward;
    }
    // The last item reached through Next must be the one the data holds as LastItem.
    EXPECT_EQ(last, data.LastItem());
    EXPECT_EQ(forward, count);
    EXPECT_EQ(data.GetRecordCount(), count);
}

}  // namespace

TEST(TMemData, ReadsIndexFieldLists)
{
    const struct {
        const char* names;
        const char* columns;  // field, then D for descending and I for ignoring case
    } cases[] = {
        {"Name DESC CIS; Id", "Name DI,Id"},
        {"Name cis desc,Id asc cs", "Name DI,Id"},
        {"  'When'  ", "When"},
        {"Price;", "Price"},
        {"\"Big\" DESC", "Big D"},
        {"", ""},
        {"   ", ""},
    };
    TTestData data(MixedFields());
    data.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        data.SetIndexFieldNames(c.names);
        std::string columns;
        for (const auto& column : data.SortColumns()) {
            if (!columns.empty())
                columns += ",";
            columns += column->FieldDesc->Name;
            if (column->DescendingOrder || !column->CaseSensitive)
                columns += std::string(" ") + (column->DescendingOrder ? "D" : "") + (column->CaseSensitive ? "" : "I");
        }
        EXPECT_EQ(columns, c.columns);
    }
}

TEST(TMemData, RefusesMalformedIndexFieldLists)
{
    const struct {
        const char* names;
        const char* message;
    } cases[] = {
        {"Name DESC ASC", "Invalid IndexFieldNames format!"}, {"Name XYZ", "Invalid IndexFieldNames format!"},
        {"Name CIS CS", "Invalid IndexFieldNames format!"},   {"Name DESC DESC", "Invalid IndexFieldNames format!"},
        {"Name;;Id", "Invalid IndexFieldNames format!"},      {"Name = Id", "Invalid IndexFieldNames format!"},
        {"Name 'DESC'", "Invalid IndexFieldNames format!"},   {"; Name", "Invalid IndexFieldNames format!"},
        {"Name AND Id", "Invalid IndexFieldNames format!"},   {"'Name", "Invalid IndexFieldNames format!"},
        {"Name \x02 Id", "Invalid IndexFieldNames format!"},  {"Nope", "Field Nope not found."},
        {"Id; Missing DESC", "Field Missing not found."},     {"Var", "Data type is not supported."},
    };
    TTestData data(MixedFields());
    data.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        ExpectError([&] { data.SetIndexFieldNames(c.names); }, c.message);
    }
}

TEST(TMemData, SortsEveryKindOfValueWithNullsFirst)
{
    const struct {
        const char* names;
        std::vector<int> ids;
    } cases[] = {
        {"Id DESC", {5, 4, 3, 2, 1}},
        {"Name", {3, 2, 5, 1, 4}},       // collation: a < A, then b, c
        {"Name DESC", {4, 1, 5, 2, 3}},  // nulls last
        {"Name CIS; Id", {3, 2, 5, 1, 4}},
        {"Name DESC CIS; Id", {4, 1, 2, 5, 3}},
        {"Price; Id DESC", {3, 2, 5, 1, 4}},
        {"When", {3, 2, 1, 5, 4}},
        {"Memo", {3, 2, 5, 1, 4}},  // by the memo's text
        {"Cash", {3, 2, 5, 1, 4}},
        {"Dec; Id", {3, 2, 5, 1, 4}},  // 3.50 and 3.5 are equal: Id decides
        {"Dec; Id DESC", {3, 2, 5, 4, 1}},
        {"Wide", {3, 4, 5, 1, 2}},
        {"Raw", {3, 5, 2, 1, 4}},  // four-byte groups as little-endian numbers
        {"Flag; Id", {3, 2, 5, 1, 4}},
        {"Small", {3, 5, 2, 4, 1}},
        {"Big", {3, 5, 1, 4, 2}},
        {"Heap; Id", {3, 2, 5, 1, 4}},
        {"Heap CS DESC", {4, 1, 5, 2, 3}},
    };
    TTestData data(MixedFields());
    data.Start();
    FillMixed(data);
    // Each case resorts the same five rows; the list check afterwards shows the sort relinked
    // items in both directions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        data.SetIndexFieldNames(c.names);
        EXPECT_EQ(Ids(data), c.ids);
        ExpectConsistentList(data, 5);
    }
}

TEST(TMemData, QuicksortOrdersLargeListsOfManyShapes)
{
    const struct {
        const char* name;
        std::function<int(int, int)> key;  // index, count -> key
    } shapes[] = {
        {"random with duplicates", [](int i, int) { return static_cast<int>((i * 7919u) % 97u); }},
        {"sorted", [](int i, int) { return i; }},
        {"reversed", [](int i, int n) { return n - i; }},
        {"all equal", [](int, int) { return 42; }},
        {"organ pipe", [](int i, int n) { return i < n / 2 ? i : n - i; }},
        {"two values", [](int i, int) { return i % 2; }},
        {"sawtooth", [](int i, int) { return i % 10; }},
    };
    for (const auto& shape : shapes) {
        // The smallest sizes test lists with almost nothing to partition; the larger ones need
        // many partitions.
        for (int count : {1, 2, 3, 10, 257, 3000}) {
            SCOPED_TRACE(std::string(shape.name) + " of " + std::to_string(count));
            TTestData data({{"Key", dcInt32, 4}, {"Id", dcInt32, 4}});
            data.Start();
            std::vector<std::pair<int, int>> expected;
            for (int i = 0; i < count; ++i) {
                // Id records the insertion index, so every row stays distinguishable even when
                // keys repeat.
                const int key = shape.key(i, count);
                data.AppendValues({Variant(key), Variant(i)});
                expected.emplace_back(key, i);
            }
            data.SetIndexFieldNames("Key");
            std::vector<std::pair<int, int>> actual;
            void* buffer = data.AllocRecBuf();
            data.SetToBegin();
            for (;;) {
                data.GetNextRecord(buffer);
                if (data.GetEOF())
                    break;
                actual.emplace_back(data.GetFieldAsVariant(1, buffer).AsInteger(),
                                    data.GetFieldAsVariant(2, buffer).AsInteger());
            }
            data.FreeRecBuf(buffer);
            ASSERT_EQ(actual.size(), expected.size());
            // Only key order is checked, so rows with equal keys may come out in any id order.
            EXPECT_TRUE(std::is_sorted(actual.begin(), actual.end(),
                                       [](const auto& a, const auto& b) { return a.first < b.first; }));
            std::sort(expected.begin(), expected.end());
            std::sort(actual.begin(), actual.end());
            EXPECT_EQ(actual, expected);  // every record is still there once
            ExpectConsistentList(data, count);
        }
    }
}

TEST(TMemData, NewRecordsTakeTheirPlaceInTheOrder)
{
    TTestData data({{"Key", dcInt32, 4}});
    data.Start();
    for (int key : {10, 20, 30})
        data.AppendValues({Variant(key)});
    // Once sorted, each appended record is placed by its key, whether that lands before, between
    // or after the existing ones.
    data.SetIndexFieldNames("Key");
    data.AppendValues({Variant(15)});  // appended: moves back
    data.AppendValues({Variant(40)});
    data.AppendValues({Variant(5)});
    auto keys = [&] { return WalkInts(data, 1); };
    EXPECT_EQ(keys(), (std::vector<int>{5, 10, 15, 20, 30, 40}));
    // Inserted before 10 (record 2) with a larger key: moves forward.
    data.SetRecordNo(2);
    void* buffer = data.AllocRecBuf();
    data.InitRecord(buffer);
    data.PutFieldAsVariant(1, buffer, Variant(25));
    data.InsertRecord(buffer);
    // CurrentRecord reads the stored record, showing that the current item followed the moved
    // record.
    EXPECT_EQ(data.GetFieldAsVariant(1, data.CurrentRecord()).AsInteger(), 25);
    EXPECT_EQ(data.GetRecordNo(), 5);
    EXPECT_EQ(keys(), (std::vector<int>{5, 10, 15, 20, 25, 30, 40}));
    data.FreeRecBuf(buffer);
}

TEST(TMemData, AnUpdatedRecordMovesPastEverySmallerSuccessor)
{
    TTestData data({{"Key", dcInt32, 4}, {"Tag", dcString, 5, 4}});
    data.Start();
    for (int key : {1, 2, 3, 4, 5})
        data.AppendValues({Variant(key), Variant("k" + std::to_string(key))});
    // In descending order, key 2 is record 4; raising it to 9 moves it to the front, number 1.
    data.SetIndexFieldNames("Key DESC");
    data.SetRecordNo(4);  // key 2
    void* buffer = data.AllocRecBuf();
    data.GetRecord(buffer);
    ASSERT_EQ(data.GetFieldAsVariant(1, buffer).AsInteger(), 2);
    data.PutFieldAsVariant(1, buffer, Variant(9));
    data.UpdateRecord(buffer);
    EXPECT_EQ(data.GetRecordNo(), 1);
    // Setting it to 0 moves it past every smaller successor into last place, number 5.
    data.PutFieldAsVariant(1, buffer, Variant(0));
    data.UpdateRecord(buffer);
    EXPECT_EQ(data.GetRecordNo(), 5);
    // Field 1 here is Key, so the walk reads the keys 5, 4, 3, 1, 0.
    EXPECT_EQ(Ids(data), (std::vector<int>{5, 4, 3, 1, 0}));
    data.FreeRecBuf(buffer);
}

TEST(TMemData, SortingKeepsBookmarks)
{
    TTestData data({{"Key", dcInt32, 4}});
    data.Start();
    for (int key : {3, 1, 2})
        data.AppendValues({Variant(key)});
    // Record 1 holds key 3; after sorting by Key that record is last, and the bookmark still leads
    // to it, at number 3.
    data.SetRecordNo(1);
    TRecBookmark mark;
    data.GetBookmark(&mark);
    data.SetIndexFieldNames("Key");
    data.SetToBookmark(&mark);
    EXPECT_EQ(data.GetFieldAsVariant(1, data.CurrentRecord()).AsInteger(), 3);
    EXPECT_EQ(data.GetRecordNo(), 3);
    // A closed record set only keeps the list; opening builds the columns.
    data.Close();
    // On closed data an unknown name is accepted here and reported only when InitFields builds the
    // columns.
    data.SetIndexFieldNames("Nope");
    ExpectError([&] { data.InitFields(); }, "Field Nope not found.");
}

TEST(TMemData, ComparesBinaryValuesInFourByteGroups)
{
    const struct {
        std::vector<uint8_t> a, b;
        TLocateExOptions options;
        int expected;
    } cases[] = {
        {{}, {}, 0, 0},
        {{1, 2, 3}, {1, 2, 3}, 0, 0},
        {{1, 2, 3}, {1, 2, 4}, 0, -1},
        {{1, 0, 0, 0}, {0, 1, 0, 0}, 0, -1},  // 1 < 256 as little-endian numbers
        {{0, 0, 0, 0, 9}, {0, 0, 0, 0, 1}, 0, 1},
        {{1, 2}, {1, 2, 3}, 0, 1},  // lengths differ
        {{1, 2}, {1, 2, 3}, LocateBit(lxPartialKey), 0},
        {{1, 3}, {1, 2, 3}, LocateBit(lxPartialKey), 1},
        {{1, 2, 3, 4}, {1, 2}, LocateBit(lxPartialKey), 1},
        {{2, 3}, {1, 2, 3}, LocateBit(lxPartialCompare), 0},
        {{3, 2}, {1, 2, 3}, LocateBit(lxPartialCompare), 1},
        {{}, {1}, LocateBit(lxPartialCompare), 0},
        {{1, 2, 3, 4}, {1, 2}, LocateBit(lxPartialCompare), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMemData::CompareBinValues(c.a.data(), static_cast<int32_t>(c.a.size()), c.b.data(),
                                             static_cast<int32_t>(c.b.size()), c.options),
                  c.expected);
    }
}

TEST(TMemData, ComparesTextsWithPartialOptions)
{
    TTestData data({{"Name", dcString, 21, 20}});
    const struct {
        const char* s1;
        const char* s2;
        TLocateExOptions options;
        int expected;
    } cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 0, -1},  // lower case first
        {"abc", "ABC", LocateBit(lxCaseInsensitive), 0},
        {"ab", "abc", 0, -1},
        {"ab", "abc", LocateBit(lxPartialKey), 0},
        {"abcd", "abc", LocateBit(lxPartialKey), 1},
        {"AB", "abc", LocateBit(lxPartialKey) | LocateBit(lxCaseInsensitive), 0},
        {"bc", "abcd", LocateBit(lxPartialCompare), 0},
        {"BC", "abcd", LocateBit(lxPartialCompare), 1},
        {"BC", "abcd", LocateBit(lxPartialCompare) | LocateBit(lxCaseInsensitive), 0},
        {"", "x", LocateBit(lxPartialCompare), 0},
    };
    // The narrow and wide comparisons must agree on every case; lower case sorts before upper
    // unless lxCaseInsensitive is set.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.s1) + " / " + c.s2);
        EXPECT_EQ(data.CompareStrValues(c.s1, c.s2, c.options), c.expected);
        EXPECT_EQ(data.CompareWideStrValues(AnsiToWide(c.s1), AnsiToWide(c.s2), c.options), c.expected);
    }
}

TEST(TMemData, ATextValueComparesWithTheTextOfOtherFields)
{
    TTestData data({{"N", dcInt32, 4}, {"F", dcFloat, 8}, {"D", dcDate, 8}, {"B", dcBoolean, 2}});
    data.Start();
    data.AppendValues({Variant(125), Variant(2.5), Variant::FromDate(EncodeDate(2024, 3, 9)), Variant(true)});
    const uint8_t* record = data.CurrentRecord();
    // A text value is compared with the field's value as text: "12" matches 125 as a partial key,
    // and the date matches written day first, as 09/03/2024.
    EXPECT_EQ(data.CompareFieldValue("125", dcString, *data.Fields()[0], record, 0), 0);
    EXPECT_EQ(data.CompareFieldValue("12", dcString, *data.Fields()[0], record, LocateBit(lxPartialKey)), 0);
    EXPECT_EQ(data.CompareFieldValue("2.5", dcString, *data.Fields()[1], record, 0), 0);
    EXPECT_EQ(data.CompareFieldValue("09/03/2024", dcString, *data.Fields()[2], record, 0), 0);
    EXPECT_EQ(data.CompareFieldValue("True", dcString, *data.Fields()[3], record, 0), 0);
    const int32_t value = 124;
    // Values of the same kind compare directly: 124 against 125 gives -1.
    EXPECT_EQ(data.CompareFieldValue(&value, dcInt32, *data.Fields()[0], record, 0), -1);
    // Values of kinds that do not meet are the caller's mistake.
    ExpectMemDataAssertion([&] { (void)data.CompareFieldValue(&value, dcInt32, *data.Fields()[1], record, 0); },
                           "Values of different kinds cannot be compared");
}

namespace {

// An object whose LABEL attribute is a long text.
class TLabelObject : public TDBObject {
public:
    explicit TLabelObject(std::string label) : label_(std::move(label)) {}
    // Every attribute except LABEL is reported blank; for LABEL the text is copied with its
    // terminator, so dest must hold the label's length plus one byte.
    void GetAttributeValue(std::string_view name, void* dest, bool& isBlank) override
    {
        isBlank = name != "LABEL";
        // A null dest lets a caller ask only whether the value is blank.
        if (!isBlank && dest)
            std::memcpy(dest, label_.c_str(), label_.size() + 1);
    }

private:
    std::string label_;
};

}  // namespace

TEST(TMemData, ChildFieldsAreReadIntoBuffersOfTheirOwnSize)
{
    auto* type = new TObjectType;
    type->Name = "TAGGED";
    type->AddAttribute("LABEL", dcString, 6000);
    TTestData data({{"Id", dcInt32, 4}, {"Obj", dcObject, 4}});
    // Start runs describeMore, which hands the type to the object field; the test then releases
    // its own reference.
    data.describeMore = [&](TTestData& d) { d.InitObjectFields(type, d.Fields()[1]); };
    data.Start();
    type->Release();
    std::vector<TLabelObject*> objects;
    void* buffer = data.AllocRecBuf();
    // Labels longer than any fixed buffer would be, differing only at the end.
    for (int id = 1; id <= 3; ++id) {
        data.InitRecord(buffer);
        data.PutFieldAsVariant(1, buffer, Variant(id));
        // The labels share 5500 'x' characters and end in 'c', 'b' and 'a' for ids 1 to 3, so only
        // the final byte of 5501 orders them.
        auto* object = new TLabelObject(std::string(5500, 'x') + static_cast<char>('d' - id));
        objects.push_back(object);
        // The field stores the object's handle as four bytes at its offset; SetNull then marks
        // field 2 as present, since the value was written directly.
        const auto handle = static_cast<uint32_t>(object->GetHandle());
        std::memcpy(static_cast<uint8_t*>(buffer) + data.Fields()[1]->Offset, &handle, sizeof handle);
        data.SetNull(2, buffer, false);
        data.AppendRecord(buffer);
    }
    data.FreeRecBuf(buffer);
    // Sorting on the attribute must read each full label: the endings a, b, c give ids 3, 2, 1.
    data.SetIndexFieldNames("'Obj.LABEL'");
    EXPECT_EQ(Ids(data), (std::vector<int>{3, 2, 1}));
    // The filter reads the same values.
    data.SetFilterText("Obj.LABEL = '*b'");
    data.FilterUpdated();
    EXPECT_EQ(Ids(data), std::vector<int>{2});
    for (TLabelObject* object : objects)
        object->Release();
}

TEST(TMemData, SortsRunsOfEqualKeysByTheOtherColumns)
{
    TTestData data({{"Key", dcFloat, 8}, {"Name", dcString, 11, 10, 0, true}, {"Id", dcInt32, 4}});
    data.TrimFixedChar = true;
    data.Start();
    const double nan = std::nan("");
    const struct {
        double key;
        const char* name;
        int id;
    } rows[] = {
        {1.0, "b", 1},   {-0.0, "a", 2}, {0.0, "B", 3}, {nan, "x", 4},  {1.0, "A", 5},
        {1.0, "a  ", 6}, {nan, "y", 7},  {1.0, "a", 8}, {-2.0, "z", 9},
    };
    for (const auto& row : rows)
        data.AppendValues({Variant(row.key), Variant(row.name), Variant(row.id)});
    data.AppendValues({Variant::Null(), Variant("n"), Variant(10)});
    auto ids = [&] { return WalkInts(data, 3); };
    // Null, then NaN, then numbers; -0 equals 0; the fixed name is trimmed,
    // so "a  " equals "a" and the id decides.
    data.SetIndexFieldNames("Key; Name DESC CIS; Id");
    // Null row 10 comes first, then NaN rows, with names y (7) before x (4), then -2 (9), then -0
    // and 0 tied and ordered by name descending, B (3) before a (2), then the 1.0 run: b (1), and
    // A, "a  " and a tied and ordered by Id as 5, 6, 8.
    EXPECT_EQ(ids(), (std::vector<int>{10, 7, 4, 9, 3, 2, 1, 5, 6, 8}));
    data.SetIndexFieldNames("Key DESC; Name; Id DESC");
    EXPECT_EQ(ids(), (std::vector<int>{8, 6, 5, 1, 2, 3, 9, 4, 7, 10}));
    // Hidden records keep their place but take no number.
    data.OnFilterRecord = [](TData* sender, void* recBuf) {
        return sender->GetFieldAsVariant(3, recBuf).AsInteger() % 2 == 0;
    };
    data.SetIndexFieldNames("Key; Id");
    // With the filter on only even ids show: null 10, NaN 4, 0 for 2, then 6 and 8 at 1.0; the
    // count is 5.
    EXPECT_EQ(ids(), (std::vector<int>{10, 4, 2, 6, 8}));
    EXPECT_EQ(data.GetRecordCount(), 5);
    data.OnFilterRecord = nullptr;
    data.FilterUpdated();
    // Clearing the filter shows the hidden rows in the places the last sort gave them, such as 7
    // beside 4 among the NaNs.
    EXPECT_EQ(ids(), (std::vector<int>{10, 4, 7, 9, 2, 3, 1, 5, 6, 8}));
}

TEST(TMemData, SortsTextRunsWithNullsAndCaseRules)
{
    TTestData data({{"Key", dcInt32, 4}, {"Name", dcString, 11, 10}, {"Id", dcInt32, 4}});
    data.Start();
    const struct {
        int key;
        Variant name;
        int id;
    } rows[] = {
        {1, Variant("b"), 1},    {1, Variant("a"), 2}, {1, Variant::Null(), 3}, {1, Variant("A"), 4},
        {1, Variant::Null(), 5}, {1, Variant("B"), 6}, {0, Variant("z"), 7},
    };
    for (const auto& row : rows)
        data.AppendValues({Variant(row.key), row.name, Variant(row.id)});
    auto ids = [&] { return WalkInts(data, 3); };
    // Nulls first, lower case before upper; descending turns both round.
    data.SetIndexFieldNames("Key; Name; Id");
    // Key 0 (id 7) comes first; within key 1 the nulls 3 and 5 come first, then a (2), A (4), b
    // (1), B (6).
    EXPECT_EQ(ids(), (std::vector<int>{7, 3, 5, 2, 4, 1, 6}));
    data.SetIndexFieldNames("Key; Name DESC; Id");
    EXPECT_EQ(ids(), (std::vector<int>{7, 6, 1, 4, 2, 3, 5}));
    data.SetIndexFieldNames("Key DESC; Name CIS; Id DESC");
    // Key 1 now comes first; with case ignored the nulls tie and Id descending gives 5, 3, then
    // a/A gives 4, 2 and b/B gives 6, 1, then key 0 (7).
    EXPECT_EQ(ids(), (std::vector<int>{5, 3, 4, 2, 6, 1, 7}));
}
