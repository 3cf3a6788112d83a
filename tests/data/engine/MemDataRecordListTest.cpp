// TMemData: the record list, navigation, record numbers and bookmarks.
#include "tests/data/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test in this file uses this single four-byte integer field, so field 1 is the only field
// and its value identifies the record.
std::vector<FieldSpec> OneIntField()
{
    return {{"n", dcInt32, 4}};
}

// A record set holding the numbers 1..count.
void FillNumbers(TTestData& data, int count)
{
    // Values are appended in ascending order, so before any insert, delete or filter, value i sits
    // at record number i and tests can check a position by reading the value; a count of zero or
    // less appends nothing.
    for (int i = 1; i <= count; ++i)
        data.AppendValues({Variant(i)});
}

// The values in list order, with the record number of each.
std::vector<std::pair<int, int32_t>> Walk(TTestData& data)
{
    std::vector<std::pair<int, int32_t>> result;
    // Starting before the first record makes the first GetNextRecord land on record 1 whatever
    // position earlier steps left behind.
    data.SetToBegin();
    // One buffer is reused for every record and must be released with FreeRecBuf once the walk
    // ends.
    void* buffer = data.AllocRecBuf();
    for (;;) {
        // EOF is tested after the move rather than before, because the move past the last record
        // is what sets it, and the buffer then holds nothing worth reading.
        data.GetNextRecord(buffer);
        if (data.GetEOF())
            break;
        // The value is read from the buffer just filled, and GetRecordNo reports the number of the
        // record the cursor has just moved to.
        result.emplace_back(data.GetFieldAsVariant(1, buffer).AsInteger(), data.GetRecordNo());
    }
    // The walk leaves the position at EOF, so callers that need a current record must move to one
    // afterwards.
    data.FreeRecBuf(buffer);
    return result;
}

// Record numbers must run 1..count in list order.
void ExpectNumbered(TTestData& data)
{
    const auto walk = Walk(data);
    // A fatal failure stops the check when the walk and the record count disagree, since comparing
    // numbers against a list of the wrong length would only add confusing failures.
    ASSERT_EQ(static_cast<int>(walk.size()), data.GetRecordCount());
    for (size_t i = 0; i < walk.size(); ++i)
        EXPECT_EQ(walk[i].second, static_cast<int32_t>(i + 1)) << "at value " << walk[i].first;
}

// Keeps only the field values from Walk, in list order, for comparison with an expected vector.
std::vector<int> Values(TTestData& data)
{
    std::vector<int> values;
    for (const auto& entry : Walk(data))
        values.push_back(entry.first);
    return values;
}

void GoToRecordNo(TTestData& data, int32_t recNo)
{
    data.SetRecordNo(recNo);
    // SetRecordNo leaves the position unchanged for numbers out of range, so this check catches a
    // move that did not happen; a fatal failure here returns only from this helper, and the
    // calling test goes on marked as failed.
    ASSERT_EQ(data.GetRecordNo(), recNo);
}

}  // namespace

TEST(TMemData, AnEmptyRecordSetIsAtBothEnds)
{
    TTestData data(OneIntField());
    // Start opens the data; counts and positions are read only after it.
    data.Start();
    EXPECT_TRUE(data.GetBOF());
    EXPECT_TRUE(data.GetEOF());
    EXPECT_EQ(data.GetRecordCount(), 0);
    EXPECT_EQ(data.GetRecordNo(), 0);
    // Navigation is passed a null buffer here and in the next test, which read values through
    // Value(1) instead of a copied record.
    data.GetNextRecord(nullptr);
    EXPECT_TRUE(data.GetEOF());
    data.SetToBegin();
    EXPECT_TRUE(data.GetEOF());  // stays: the list is empty
    // On an empty list every record number is out of range, so the position stays at 0.
    data.SetRecordNo(1);
    EXPECT_EQ(data.GetRecordNo(), 0);
}

TEST(TMemData, NavigatesForwardAndBack)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 3);
    EXPECT_EQ(data.GetRecordCount(), 3);
    data.SetToBegin();
    EXPECT_TRUE(data.GetBOF());
    EXPECT_FALSE(data.GetEOF());
    std::vector<int> forward;
    // The loop moves first and tests EOF afterwards: the first three moves reach records 1 to 3,
    // and the fourth sets EOF.
    for (data.GetNextRecord(nullptr); !data.GetEOF(); data.GetNextRecord(nullptr))
        forward.push_back(data.Value(1).AsInteger());
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3}));
    std::vector<int> back;
    // Walking back starts from the EOF position the forward loop left; the first prior move lands
    // on 3, and the move before record 1 sets BOF.
    for (data.GetPriorRecord(nullptr); !data.GetBOF(); data.GetPriorRecord(nullptr))
        back.push_back(data.Value(1).AsInteger());
    EXPECT_EQ(back, (std::vector<int>{3, 2, 1}));
    data.SetToEnd();
    EXPECT_TRUE(data.GetEOF());
    EXPECT_FALSE(data.GetBOF());
    // From the end, one prior move reaches the last record, value 3 with number 3.
    data.GetPriorRecord(nullptr);
    EXPECT_EQ(data.Value(1).AsInteger(), 3);
    EXPECT_EQ(data.GetRecordNo(), 3);
}

TEST(TMemData, InsertingIntoTheFirstHalfShiftsTheOffsetNotTheLaterItems)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 10);
    std::vector<TItemHandle> items;
    // Collects the ten item handles in list order by following each item's Next link from the
    // first.
    for (TItemHandle i = data.FirstItem(); i != NoItem; i = data.BlockManager().Item(i)->Next)
        items.push_back(i);
    // The new record, value 100, is inserted at record 3, so it lands between values 2 and 3.
    GoToRecordNo(data, 3);
    void* buffer = data.AllocRecBuf();
    data.InitRecord(buffer);
    Variant v(100);
    data.PutFieldAsVariant(1, buffer, v);
    data.InsertRecord(buffer);
    data.FreeRecBuf(buffer);
    // Items from value 3 onward keep their stored order i + 1 although their record numbers each
    // rise by one (value 3 becomes record 4); the one-place shift is carried in RecNoOffset
    // instead of in every later item.
    EXPECT_EQ(data.RecNoOffset(), 1);
    for (size_t i = 2; i < items.size(); ++i)
        EXPECT_EQ(data.OrderOf(items[i]), static_cast<int32_t>(i + 1));
    // InsertRecord makes the new record current, at the number it was inserted at.
    EXPECT_EQ(data.GetRecordNo(), 3);
    EXPECT_EQ(data.Value(1).AsInteger(), 100);
    EXPECT_EQ(Values(data), (std::vector<int>{1, 2, 100, 3, 4, 5, 6, 7, 8, 9, 10}));
    ExpectNumbered(data);
}

TEST(TMemData, RecordNumbersStayInOrderThroughInsertsAndDeletes)
{
    struct Step {
        bool insert;
        int32_t at;  // record number to go to first (0: the end)
    };
    // Six inserts and six deletes reach the first record, the end, the middle and the last; the
    // four leading inserts take ten records to fourteen, and the rest bring the count back to ten.
    const Step steps[] = {
        {true, 1},  {true, 0}, {true, 5},  {true, 11}, {false, 1}, {false, 12},
        {false, 6}, {true, 2}, {false, 2}, {false, 2}, {true, 7},  {false, 0},
    };
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 10);
    // Inserted values start at 100 so they never repeat the filled values 1 to 10.
    int next = 100;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.insert ? "insert at " : "delete at ") + std::to_string(step.at));
        // SetToEnd puts the cursor past the last record: an insert there appends, while a delete
        // must first step back onto the last record, because DeleteRecord needs a current record.
        if (step.at == 0) {
            data.SetToEnd();
            if (!step.insert)
                data.GetPriorRecord(nullptr);
        } else {
            GoToRecordNo(data, step.at);
        }
        if (step.insert) {
            void* buffer = data.AllocRecBuf();
            data.InitRecord(buffer);
            data.PutFieldAsVariant(1, buffer, Variant(next++));
            data.InsertRecord(buffer);
            data.FreeRecBuf(buffer);
        } else {
            data.DeleteRecord();
        }
        // Numbering is checked after every step, so a broken offset or order is reported at the
        // step that caused it, named by SCOPED_TRACE.
        ExpectNumbered(data);
    }
    EXPECT_EQ(data.GetRecordCount(), 10);
}

TEST(TMemData, DeletingMovesToTheSuccessorOrThePredecessor)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 3);
    GoToRecordNo(data, 2);
    // Deleting record 2 of 1, 2, 3 makes its successor, value 3, current at number 2.
    data.DeleteRecord();
    EXPECT_EQ(data.Value(1).AsInteger(), 3);
    EXPECT_EQ(data.GetRecordNo(), 2);
    // The record deleted now is value 3, the last one, which has no successor, so its predecessor,
    // value 1, becomes current.
    data.DeleteRecord();
    EXPECT_EQ(data.Value(1).AsInteger(), 1);
    data.DeleteRecord();
    EXPECT_EQ(data.GetRecordCount(), 0);
    EXPECT_TRUE(data.GetBOF());
    EXPECT_TRUE(data.GetEOF());
    // On an empty list DeleteRecord trips an internal assertion instead of acting;
    // ExpectMemDataAssertion checks for that message.
    ExpectMemDataAssertion([&] { data.DeleteRecord(); }, "DeleteRecord without a current record");
}

TEST(TMemData, SetRecordNoReachesEveryRecordFromEveryStart)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 25);
    // Start points 1, 7, 13, 19 and 25 cover both ends and the middle, and each is tried against
    // all 25 targets, so moves in both directions from every part of the list are exercised.
    for (int32_t from = 1; from <= 25; from += 6) {
        for (int32_t to = 1; to <= 25; ++to) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            GoToRecordNo(data, from);
            data.SetRecordNo(to);
            EXPECT_EQ(data.GetRecordNo(), to);
            EXPECT_EQ(data.Value(1).AsInteger(), to);
        }
    }
    // 26 is one past the last record and 0 is below the first; neither changes the position from
    // 4.
    GoToRecordNo(data, 4);
    data.SetRecordNo(26);
    EXPECT_EQ(data.GetRecordNo(), 4);  // not there: the position stays
    data.SetRecordNo(0);
    EXPECT_EQ(data.GetRecordNo(), 4);
}

TEST(TMemData, WalkingPastTheLastItemAsksTheDriverForMoreRows)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 3);
    // The driver links each new row after the last one, in a block of its
    // own, without moving the current record.
    int fetched = 3;
    // Each call adds one row whose value is one more than the last and returns true; once nine
    // rows exist it returns false, meaning there are no more rows.
    data.onFetch = [&](TTestData& d, bool) {
        if (fetched >= 9)
            return false;
        // AllocBlock(1) gives a block with a single item; the record is filled in place through
        // GetRecordPtr, then LinkBlockItems adds that one item after the last record.
        const TBlockHandle block = d.BlockManager().AllocBlock(1);
        void* record = d.BlockManager().GetRecordPtr(d.BlockManager().ItemOf(block, 0));
        d.InitRecord(record);
        d.PutFieldAsVariant(1, record, Variant(++fetched));
        d.LinkBlockItems(block, 1);
        return true;
    };
    // Record 7 lies beyond the three filled rows, so SetRecordNo fetches rows 4 to 7 one at a time
    // and stops there: fetched reads 7, not 9.
    data.SetRecordNo(7);
    EXPECT_EQ(data.GetRecordNo(), 7);
    EXPECT_EQ(data.Value(1).AsInteger(), 7);
    EXPECT_EQ(fetched, 7);
    // Record 20 is never reached, because fetching ends when the callback refuses at nine rows;
    // the position stays at 7.
    data.SetRecordNo(20);
    EXPECT_EQ(fetched, 9);
    EXPECT_EQ(data.GetRecordNo(), 7);
}

TEST(TMemData, DeletingTheLastRecordFetchesMoreFirst)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 2);
    data.SetToEnd();
    data.GetPriorRecord(nullptr);
    // Deleting the last record fetches once, as counted by fetchCalls.
    data.DeleteRecord();
    EXPECT_EQ(data.fetchCalls, 1);
    // Moving to record 1 afterwards does not fetch again.
    GoToRecordNo(data, 1);
    EXPECT_EQ(data.fetchCalls, 1);
}

TEST(TMemData, BookmarksReturnToTheirRecord)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 5);
    GoToRecordNo(data, 4);
    TRecBookmark mark;
    // A bookmark holds the data's identity, the current item's handle and its record number, here
    // 4.
    data.GetBookmark(&mark);
    EXPECT_EQ(mark.DataId, data.DataId());
    EXPECT_EQ(mark.Item, data.CurrentItem());
    EXPECT_EQ(mark.RecNo, 4);
    GoToRecordNo(data, 1);
    data.SetToBookmark(&mark);
    EXPECT_EQ(data.Value(1).AsInteger(), 4);
    EXPECT_FALSE(data.GetBOF());
    EXPECT_FALSE(data.GetEOF());
    EXPECT_TRUE(data.BookmarkValid(&mark));

    // Before the first record there is no current item, so the bookmark carries NoItem and number
    // -1, and BookmarkValid rejects it just as it rejects a null pointer.
    data.SetToBegin();
    TRecBookmark none;
    data.GetBookmark(&none);
    EXPECT_EQ(none.Item, NoItem);
    EXPECT_EQ(none.RecNo, -1);
    EXPECT_FALSE(data.BookmarkValid(&none));
    EXPECT_FALSE(data.BookmarkValid(nullptr));
}

TEST(TMemData, ABookmarkOfDeletedOrReloadedDataFallsBackToItsRecordNumber)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 12);
    GoToRecordNo(data, 11);
    TRecBookmark mark;
    data.GetBookmark(&mark);
    // Records 11 and 12 fill the second block; deleting them frees it, and
    // the bookmark's item must not be read through.
    GoToRecordNo(data, 10);
    // Three deletes at record 10 remove values 10, 11 and 12: the first two each make the
    // successor current at number 10, and the third falls back to the predecessor, leaving nine
    // records.
    data.DeleteRecord();
    data.DeleteRecord();
    data.DeleteRecord();
    // IsLiveItem confirms that the bookmark's item has been released.
    EXPECT_FALSE(data.BlockManager().IsLiveItem(mark.Item));
    GoToRecordNo(data, 2);
    // The item is dead and number 11 is beyond the nine records left, so SetToBookmark leaves the
    // position at 2.
    data.SetToBookmark(&mark);
    EXPECT_EQ(data.GetRecordNo(), 2);  // record 11 no longer exists
    // With its number changed to 5, a record that exists, the bookmark leads to record 5.
    mark.RecNo = 5;
    data.SetToBookmark(&mark);
    EXPECT_EQ(data.GetRecordNo(), 5);

    // After closing and opening the data has another identity.
    GoToRecordNo(data, 3);
    // The bookmark is taken at record 3 before closing; Close and Start give the data a new
    // DataId, so the old item is not used, and the fallback finds number 3 among the six new
    // records.
    data.GetBookmark(&mark);
    const int32_t oldId = data.DataId();
    data.Close();
    data.Start();
    EXPECT_NE(data.DataId(), oldId);
    FillNumbers(data, 6);
    GoToRecordNo(data, 6);
    data.SetToBookmark(&mark);
    EXPECT_EQ(data.GetRecordNo(), 3);
}

TEST(TMemData, CompareBookmarks)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 4);
    auto markAt = [&](int32_t recNo) {
        GoToRecordNo(data, recNo);
        TRecBookmark mark;
        data.GetBookmark(&mark);
        return mark;
    };
    const TRecBookmark one = markAt(1);
    const TRecBookmark three = markAt(3);
    // sameItemOtherNumber shares three's item but carries number 99; otherData has three's item
    // and number but another DataId.
    TRecBookmark sameItemOtherNumber = three;
    sameItemOtherNumber.RecNo = 99;
    TRecBookmark otherData = three;
    otherData.DataId = three.DataId + 1;
    struct Case {
        const char* name;
        const TRecBookmark* a;
        const TRecBookmark* b;
        int expected;
    };
    // CompareBookmarks puts a null bookmark after a present one; within the same data, the same
    // item compares equal whatever its number; across different data only the numbers count, so 3
    // against 3 is equal and 99 against 3 is greater.
    const Case cases[] = {
        {"same item", &three, &sameItemOtherNumber, 0},
        {"both missing", nullptr, nullptr, 0},
        {"first missing", nullptr, &one, 1},
        {"second missing", &one, nullptr, -1},
        {"lower number first", &one, &three, -1},
        {"higher number first", &three, &one, 1},
        {"same number, other data", &three, &otherData, 0},
        {"other data compares numbers", &sameItemOtherNumber, &otherData, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(data.CompareBookmarks(c.a, c.b), c.expected);
    }
}

TEST(TMemData, AFailingDriverInsertLeavesTheListAsItWas)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 3);
    GoToRecordNo(data, 2);
    // The append hook throws; InsertRecord lets the exception out and must leave three records,
    // with record 2 current and the numbering unbroken.
    data.OnAppend = [](void*) { throw Exception("refused"); };
    void* buffer = data.AllocRecBuf();
    data.InitRecord(buffer);
    EXPECT_THROW(data.InsertRecord(buffer), Exception);
    data.FreeRecBuf(buffer);
    EXPECT_EQ(data.GetRecordCount(), 3);
    EXPECT_EQ(data.GetRecordNo(), 2);
    EXPECT_EQ(Values(data), (std::vector<int>{1, 2, 3}));
    ExpectNumbered(data);
}

TEST(TMemData, TheDriverSeesTheNewItemAndMayChangeTheRecord)
{
    TTestData data(OneIntField());
    data.Start();
    int calls = 0;
    // During the append the new item is visible through NewItem, and the value 42 the hook writes
    // into the record buffer is what gets stored.
    data.OnAppend = [&](void* recBuf) {
        ++calls;
        EXPECT_NE(data.NewItem(), NoItem);
        data.PutFieldAsVariant(1, recBuf, Variant(42));
    };
    data.AppendBlankRecord();
    EXPECT_EQ(calls, 1);
    // NewItem is cleared once the append has finished.
    EXPECT_EQ(data.NewItem(), NoItem);
    EXPECT_EQ(data.Value(1).AsInteger(), 42);
    int deletes = 0;
    int updates = 0;
    data.OnDelete = [&] { ++deletes; };
    data.OnUpdate = [&](void*) { ++updates; };
    void* buffer = data.AllocRecBuf();
    // GetRecord copies the current record; updating it and then deleting it call their hooks once
    // each.
    data.GetRecord(buffer);
    data.UpdateRecord(buffer);
    data.FreeRecBuf(buffer);
    data.DeleteRecord();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(deletes, 1);
}

TEST(TMemData, FilteredRecordsAreSkippedAndNotNumbered)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 6);
    // Only even values pass, and FilterUpdated reapplies the filter, leaving values 2, 4 and 6
    // numbered 1 to 3.
    data.OnFilterRecord = [](TData* sender, void* recBuf) {
        return sender->GetFieldAsVariant(1, recBuf).AsInteger() % 2 == 0;
    };
    data.FilterUpdated();
    EXPECT_EQ(data.GetRecordCount(), 3);
    EXPECT_EQ(Values(data), (std::vector<int>{2, 4, 6}));
    ExpectNumbered(data);
    // Hidden records take no number, so record 2 is value 4.
    GoToRecordNo(data, 2);
    EXPECT_EQ(data.Value(1).AsInteger(), 4);
    TRecBookmark mark;
    data.GetBookmark(&mark);
    EXPECT_TRUE(data.BookmarkValid(&mark));

    // Once every record is hidden, the earlier bookmark no longer leads to a visible record and
    // BookmarkValid is false.
    data.OnFilterRecord = [](TData*, void*) { return false; };
    data.FilterUpdated();
    EXPECT_EQ(data.GetRecordCount(), 0);
    EXPECT_FALSE(data.BookmarkValid(&mark));
    // Clearing the filter and updating shows all six records again.
    data.OnFilterRecord = nullptr;
    data.FilterUpdated();
    EXPECT_EQ(data.GetRecordCount(), 6);
}

TEST(TMemData, CachedModeHidesItemsWhoseStatusIsNotWanted)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 3);
    // In cached mode only items whose status bit is in the mask are listed; isDeleted is left out
    // of this mask.
    data.SetCached(true, ItemTypeBit(isUnmodified) | ItemTypeBit(isUpdated) | ItemTypeBit(isAppended));
    GoToRecordNo(data, 2);
    // Marking record 2 as deleted by hand and refiltering hides value 2.
    data.BlockManager().Item(data.CurrentItem())->Status = isDeleted;
    data.FilterUpdated();
    EXPECT_EQ(Values(data), (std::vector<int>{1, 3}));
    // Appending in cached mode lists the new item as appended.
    data.AppendValues({Variant(9)});
    // The new item is marked appended with no update result yet, heads the cache list, and makes
    // updates pending.
    EXPECT_EQ(data.GetUpdateStatus(), isAppended);
    EXPECT_EQ(data.GetUpdateResult(), urNone);
    ASSERT_NE(data.FirstCacheItem(), nullptr);
    EXPECT_EQ(data.FirstCacheItem()->Item, data.CurrentItem());
    EXPECT_TRUE(data.GetUpdatesPending());
    // Once its result is urApplied, no updates remain pending.
    data.BlockManager().Item(data.CurrentItem())->UpdateResult = urApplied;
    EXPECT_FALSE(data.GetUpdatesPending());
    // Narrowing the mask to appended items leaves only value 9.
    data.SetFilterItemTypes(ItemTypeBit(isAppended));
    EXPECT_EQ(Values(data), (std::vector<int>{9}));
    data.SetCached(false, 0);
}

TEST(TMemData, BulkBlocksAreLinkedAfterTheLastRecord)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 2);
    TBlockManager& manager = data.BlockManager();
    // Five items are allocated but only the first three are filled and linked, placed after the
    // two existing records.
    const TBlockHandle block = manager.AllocBlock(5);
    for (int i = 0; i < 3; ++i) {
        void* record = manager.GetRecordPtr(manager.ItemOf(block, i));
        data.InitRecord(record);
        data.PutFieldAsVariant(1, record, Variant(10 + i));
    }
    data.LinkBlockItems(block, 3);
    EXPECT_EQ(data.GetRecordCount(), 5);
    EXPECT_EQ(Values(data), (std::vector<int>{1, 2, 10, 11, 12}));
    ExpectNumbered(data);
    // UsedItems counts the linked items, 3 of the 5.
    EXPECT_EQ(manager.Block(block)->UsedItems, 3);
    // The two unused items serve the next appends.
    const TItemHandle spare = manager.FirstFree();
    EXPECT_EQ(TBlockHandle(manager.Item(spare)->Block), block);  // packed: read a copy
    data.AppendValues({Variant(13)});
    EXPECT_EQ(data.CurrentItem(), spare);

    // Linking zero items of a fresh block adds no records, so the count stays at 6.
    const TBlockHandle empty = manager.AllocBlock(4);
    data.LinkBlockItems(empty, 0);
    EXPECT_EQ(data.GetRecordCount(), 6);
}

TEST(TMemData, GetOldRecordDeliversTheRollbackRecordWhenThereIsOne)
{
    TTestData data(OneIntField());
    data.Start();
    FillNumbers(data, 2);
    GoToRecordNo(data, 2);
    void* buffer = data.AllocRecBuf();
    // With no rollback item, GetOldRecord delivers the current record, value 2.
    data.GetOldRecord(buffer);
    EXPECT_EQ(data.GetFieldAsVariant(1, buffer).AsInteger(), 2);
    TBlockManager& manager = data.BlockManager();
    // A rollback item holding a copy of record 1 is attached to record 2, so GetOldRecord now
    // reads that copy, value 1.
    const TItemHandle rollback = manager.AllocItem();
    manager.CopyRecord(data.FirstItem(), rollback);
    manager.Item(data.CurrentItem())->Rollback = rollback;
    data.GetOldRecord(buffer);
    EXPECT_EQ(data.GetFieldAsVariant(1, buffer).AsInteger(), 1);
    // The link is cleared before the rollback item is freed, so record 2 holds no handle to a
    // freed item.
    manager.Item(data.CurrentItem())->Rollback = NoItem;
    manager.FreeItem(rollback);
    data.FreeRecBuf(buffer);
}

TEST(TMemData, ClosingReleasesEveryRecordsObjects)
{
    TTestData data({{"m", dcMemo, 4}, {"s", dcExtString, 4}});
    data.Start();
    data.AppendValues({Variant("memo one"), Variant("a")});
    // The 3000-character string is what puts a large entry in the string heap, which HasLarge
    // confirms.
    data.AppendValues({Variant("memo two"), Variant(std::string(3000, 'x'))});
    // The test takes its own reference to the second memo's blob, in addition to the one the
    // record holds.
    TBlob* kept = data.GetBlob(1, data.CurrentRecord());
    kept->AddRef();
    EXPECT_EQ(kept->RefCount(), 2);
    EXPECT_TRUE(data.StringHeap().HasLarge());
    // Close drops only the record's reference: the blob survives with a count of 1 and keeps its
    // text until the test releases it.
    data.Close();
    EXPECT_EQ(kept->RefCount(), 1);
    EXPECT_EQ(kept->GetAsString(), "memo two");
    kept->Release();
    // After Close nothing the records put in the string heap remains.
    EXPECT_TRUE(data.StringHeap().Empty());
}

TEST(TMemData, AppendedItemsComeTenToABlock)
{
    TTestData data(OneIntField());
    data.Start();
    // Twenty thousand appends must fill 2000 blocks of ten items each, counted along the Next
    // links from FirstBlock.
    const int count = 20000;
    FillNumbers(data, count);
    EXPECT_EQ(data.GetRecordCount(), count);
    int blocks = 0;
    for (TBlockHandle b = data.BlockManager().FirstBlock(); b != NoBlock; b = data.BlockManager().Block(b)->Next)
        ++blocks;
    EXPECT_EQ(blocks, count / 10);
    // Reaching the middle record checks that numbering holds across many blocks.
    GoToRecordNo(data, count / 2);
    EXPECT_EQ(data.Value(1).AsInteger(), count / 2);
}
