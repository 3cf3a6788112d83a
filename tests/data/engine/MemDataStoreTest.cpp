// The string heap and the block manager.
#include "tests/data/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

// --- TStringHeap ----------------------------------------------------------------

TEST(TStringHeap, StartsEmptyWithAFreshPageOfRoom)
{
    TStringHeap heap;
    EXPECT_TRUE(heap.Empty());
    EXPECT_FALSE(heap.HasLarge());
    // Free reports one page's room, 16380 bytes, before anything is allocated. A zero or negative
    // request gives NoHeapBuf and leaves the heap empty.
    EXPECT_EQ(heap.Free(), 16380);
    EXPECT_EQ(heap.NewBuf(0), NoHeapBuf);
    EXPECT_EQ(heap.NewBuf(-5), NoHeapBuf);
    EXPECT_TRUE(heap.Empty());
}

TEST(TStringHeap, BuffersComeInClassesOfEightBytesWithASixByteHeader)
{
    // Each case gives the bytes asked for, the size BufSize then reports, and the page room left.
    // Each buffer takes its size plus a 6-byte header from the page.
    struct Case {
        int32_t request;
        int32_t size;
        int32_t freeAfter;
    };
    // Worked cases: 1 and 8 both round to 8 and take 8 + 6 = 14 bytes. 9 rounds to 16 and takes
    // 22. 100 rounds to 104 and takes 110. 2000 is already a multiple of 8 and takes 2006.
    const Case cases[] = {
        {1, 8, 16380 - 14},      {8, 8, 16380 - 14},         {9, 16, 16380 - 22},
        {100, 104, 16380 - 110}, {2000, 2000, 16380 - 2006},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        TStringHeap heap;
        const THeapBuf buf = heap.NewBuf(c.request);
        EXPECT_FALSE(heap.IsLarge(buf));
        EXPECT_EQ(heap.BufSize(buf), c.size);
        // A buffer just handed out reads 101 here. A buffer with no owners reads 100 (see the
        // shared-buffer test), so a single owner shows as 101.
        EXPECT_EQ(heap.RefCount(buf), 101);
        EXPECT_EQ(heap.Free(), c.freeAfter);
        EXPECT_FALSE(heap.Empty());
    }
}

TEST(TStringHeap, BuffersAboveTwoThousandBytesAreLarge)
{
    TStringHeap heap;
    const THeapBuf page = heap.NewBuf(2000);
    EXPECT_FALSE(heap.IsLarge(page));
    EXPECT_FALSE(heap.HasLarge());
    const THeapBuf large = heap.NewBuf(2001);
    EXPECT_TRUE(heap.IsLarge(large));
    EXPECT_TRUE(heap.HasLarge());
    EXPECT_EQ(heap.RefCount(large), 101);
    // The large buffer holds all 2001 requested bytes.
    std::memset(heap.Data(large), 'x', 2001);
    EXPECT_EQ(heap.Free(), 16380 - 2006);  // no page room taken
    // Releasing the only owner returns false, for large buffers as for page buffers.
    EXPECT_FALSE(heap.DisposeBuf(large));
}

TEST(TStringHeap, SharedBuffersSurviveUntilTheLastOwnerDisposes)
{
    TStringHeap heap;
    const THeapBuf buf = heap.AllocStr("shared");
    heap.AddRef(buf);
    // The second owner lifts the count to 102.
    EXPECT_EQ(heap.RefCount(buf), 102);
    // DisposeBuf returns true while another owner remains and false once the last one lets go.
    // Between the two releases the text stays readable.
    EXPECT_TRUE(heap.DisposeBuf(buf));
    EXPECT_EQ(heap.RefCount(buf), 101);
    EXPECT_STREQ(heap.StrData(buf), "shared");
    EXPECT_FALSE(heap.DisposeBuf(buf));
    EXPECT_EQ(heap.RefCount(buf), 100);
    // The free buffer is given out again for its class.
    EXPECT_EQ(heap.NewBuf(5), buf);
    EXPECT_EQ(heap.RefCount(buf), 101);
    // Disposing NoHeapBuf does nothing and returns false.
    EXPECT_FALSE(heap.DisposeBuf(NoHeapBuf));
}

TEST(TStringHeap, CountsOfBuffersNotInUseAreConsistencyFailures)
{
    TStringHeap heap;
    const THeapBuf buf = heap.NewBuf(3);
    heap.DisposeBuf(buf);
    // At 100 the buffer is not in use, so a further AddRef or DisposeBuf raises a memory-data
    // assertion carrying these messages.
    ExpectMemDataAssertion([&] { heap.AddRef(buf); }, "AddRefStr failed");
    ExpectMemDataAssertion([&] { heap.DisposeBuf(buf); }, "DisposeBuf failed");
}

TEST(TStringHeap, ThePageRemainderBecomesAFreeBufferOrJoinsTheLastOne)
{
    TStringHeap heap;
    // Seven buffers of 2000 bytes leave 16380 - 7 * 2006 = 2338 bytes.
    for (int i = 0; i < 7; ++i)
        (void)heap.NewBuf(2000);
    EXPECT_EQ(heap.Free(), 2338);
    // All seven buffers still fit in the first page.
    EXPECT_EQ(heap.PageCount(), 1);
    // An eighth does not fit after 2338 - 2006 = 332 >= 14, so it does.
    (void)heap.NewBuf(2000);
    // The eighth buffer leaves 2338 - 2006 = 332 bytes of page room.
    EXPECT_EQ(heap.Free(), 332);
    // 400 bytes do not fit: the remainder becomes a buffer of class
    // (332 - 6) / 8 = 40 on its free list, and a new page starts.
    const THeapBuf big = heap.NewBuf(400);
    EXPECT_EQ(heap.PageCount(), 2);
    EXPECT_EQ(heap.Free(), 16380 - 406);
    // 320 bytes is exactly class 40 (40 * 8). The request gets the remainder buffer from the first
    // page, and the new page's room is left untouched.
    const THeapBuf rest = heap.NewBuf(320);
    EXPECT_EQ(heap.BufSize(rest), 320);
    EXPECT_NE(rest, big);
    EXPECT_EQ(heap.Free(), 16380 - 406);  // it came from the free list
}

TEST(TStringHeap, ABufferThatWouldLeaveTooLittleTakesTheRestAndGoesToTheLastClass)
{
    TStringHeap heap;
    for (int i = 0; i < 7; ++i)
        (void)heap.NewBuf(2000);
    (void)heap.NewBuf(304);
    (void)heap.NewBuf(8);
    // Worked: 7 * 2006 = 14042, then 304 + 6 = 310 and 8 + 6 = 14, so 16380 - 14042 - 310 - 14 =
    // 2014 bytes remain.
    EXPECT_EQ(heap.Free(), 2014);
    // 2000 bytes would leave 8: the buffer takes them and a new page starts.
    const THeapBuf buf = heap.NewBuf(2000);
    // The buffer takes the whole 2014 bytes less its 6-byte header, which is 2008.
    EXPECT_EQ(heap.BufSize(buf), 2008);
    EXPECT_EQ(heap.PageCount(), 2);
    // The next page is still untouched, so Free shows its full room.
    EXPECT_EQ(heap.Free(), 16380);
    // Disposed, it joins the free list of the last class, not a class of
    // its own size.
    EXPECT_FALSE(heap.DisposeBuf(buf));
    // 1993 rounds up to 2000, the last class, whose free list now holds the 2008-byte buffer.
    EXPECT_EQ(heap.NewBuf(1993), buf);
}

TEST(TStringHeap, StringsAreCopiedTrimmedAndWide)
{
    TStringHeap heap;
    // The second argument trims trailing blanks. The third argument limits the copy to that many
    // characters.
    const THeapBuf trimmed = heap.AllocStr("text   ", true);
    EXPECT_STREQ(heap.StrData(trimmed), "text");
    const THeapBuf part = heap.AllocStr("abcdef", false, 3);
    EXPECT_STREQ(heap.StrData(part), "abc");
    const THeapBuf kept = heap.AllocStr("x  ");
    EXPECT_STREQ(heap.StrData(kept), "x  ");
    // A null source gives no buffer, while an empty string still gets one whose text is empty.
    EXPECT_EQ(heap.AllocStr(nullptr), NoHeapBuf);
    const THeapBuf empty = heap.AllocStr("");
    EXPECT_STREQ(heap.StrData(empty), "");

    const THeapBuf wide = heap.AllocWideStr(u"wide  ", true);
    EXPECT_EQ(WideString(reinterpret_cast<const char16_t*>(heap.Data(wide))), u"wide");
    // ReAllocStr returns a trimmed copy and releases the source buffer, whose count falls to 100.
    const THeapBuf again = heap.ReAllocStr(kept, true);
    EXPECT_STREQ(heap.StrData(again), "x");
    EXPECT_EQ(heap.RefCount(kept), 100);
    // ReAllocWideStr does the same for a wide string.
    const THeapBuf wideAgain = heap.ReAllocWideStr(heap.AllocWideStr(u"ab "), true);
    EXPECT_EQ(WideString(reinterpret_cast<const char16_t*>(heap.Data(wideAgain))), u"ab");
}

TEST(TStringHeap, ClearFreesThePagesButNotLargeBuffers)
{
    TStringHeap heap;
    (void)heap.AllocStr("small");
    const THeapBuf large = heap.NewBuf(5000);
    // Clear drops the pages and resets the room count. The large buffer stays allocated with its
    // count, and HasLarge still turns false.
    heap.Clear();
    EXPECT_TRUE(heap.Empty());
    EXPECT_FALSE(heap.HasLarge());
    EXPECT_EQ(heap.PageCount(), 0);
    EXPECT_EQ(heap.Free(), 16380);
    EXPECT_EQ(heap.RefCount(large), 101);  // its owner releases it
    EXPECT_FALSE(heap.DisposeBuf(large));
}

// --- TBlockManager ----------------------------------------------------------------

TEST(TBlockManager, TenItemsFillABlockAndTheEleventhAddsAnother)
{
    TBlockManager manager;
    // AllocItem adds a block of ten items when no free item is left, as the counts below show.
    manager.RecordSize = 5;
    std::vector<TItemHandle> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(manager.AllocItem());
    const TBlockHandle first = manager.FirstBlock();
    EXPECT_EQ(manager.Block(first)->ItemCount, 10);
    EXPECT_EQ(manager.Block(first)->UsedItems, 10);
    // With all ten items in use, the free list is empty.
    EXPECT_EQ(manager.FirstFree(), NoItem);
    items.push_back(manager.AllocItem());
    // A new block goes to the head of the block list, linked both ways to the former head.
    const TBlockHandle second = manager.FirstBlock();
    EXPECT_NE(second, first);
    EXPECT_EQ(manager.Block(second)->Next, first);
    EXPECT_EQ(manager.Block(first)->Prev, second);
    EXPECT_EQ(manager.Block(second)->UsedItems, 1);
    for (TItemHandle item : items) {
        const TItemHeader* header = manager.Item(item);
        EXPECT_EQ(header->Flag, ItemInUse);
        EXPECT_EQ(header->Status, isUnmodified);
        EXPECT_EQ(header->UpdateResult, urNone);
        EXPECT_EQ(TItemHandle(header->Rollback), NoItem);  // packed: read copies
        EXPECT_EQ(int32_t(header->Order), 0);
    }
    // All eleven handles are distinct.
    EXPECT_EQ(std::set<TItemHandle>(items.begin(), items.end()).size(), 11u);
}

TEST(TBlockManager, ItemsSitBehindTheBlockHeaderWithTheirRecordsBehindThem)
{
    TBlockManager manager;
    manager.RecordSize = 13;
    // AllocBlock counts every item it makes as used at once, so UsedItems is 3 without any
    // AllocItem call.
    const TBlockHandle block = manager.AllocBlock(3);
    const auto* base = reinterpret_cast<const uint8_t*>(manager.Block(block));
    for (int i = 0; i < 3; ++i) {
        const TItemHandle item = manager.ItemOf(block, i);
        const auto* header = reinterpret_cast<const uint8_t*>(manager.Item(item));
        // Worked: the block header takes 13 bytes, and each item takes a 23-byte header plus a
        // 13-byte record. Item i therefore starts at 13 + i * 36 (13, 49, 85) and its record
        // starts 23 bytes later (36, 72, 108).
        EXPECT_EQ(header - base, 13 + i * (23 + 13));
        EXPECT_EQ(manager.GetRecordPtr(item) - header, 23);
        EXPECT_EQ(TBlockHandle(manager.Item(item)->Block), block);
        // An odd record size behind odd headers keeps records at even offsets.
        EXPECT_EQ((manager.GetRecordPtr(item) - base) % 2, 0);
    }
    EXPECT_EQ(manager.Block(block)->UsedItems, 3);
    // Index 3 is past the last of the three items.
    ExpectMemDataAssertion([&] { (void)manager.ItemOf(block, 3); }, "Item index out of the block");
}

TEST(TBlockManager, FreeingTheLastItemOfABlockFreesTheBlockAndItsFreeItems)
{
    TBlockManager manager;
    manager.RecordSize = 3;
    std::vector<TItemHandle> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(manager.AllocItem());
    (void)manager.AllocItem();  // a second block, whose 9 free items stay listed
    // The eleventh item's block sits at the head, so the first block is now its Next.
    const TBlockHandle first = manager.Block(manager.FirstBlock())->Next;
    for (int i = 0; i < 9; ++i)
        manager.FreeItem(items[static_cast<size_t>(i)]);
    // After nine frees the block keeps its one used item and stays alive.
    EXPECT_EQ(manager.Block(first)->UsedItems, 1);
    // Freeing the tenth item empties the block. The block is released and its items leave the free
    // list, leaving only the second block's nine.
    manager.FreeItem(items[9]);
    // The block is gone, and so are its items from the free list.
    EXPECT_FALSE(manager.IsLiveItem(items[9]));
    int freeCount = 0;
    for (TItemHandle i = manager.FirstFree(); i != NoItem; i = manager.Item(i)->Next) {
        ++freeCount;
        EXPECT_NE(TBlockHandle(manager.Item(i)->Block), first);
        EXPECT_EQ(manager.Item(i)->Flag, ItemFree);
    }
    EXPECT_EQ(freeCount, 9);
    EXPECT_EQ(manager.Block(manager.FirstBlock())->Next, NoBlock);
    // Item rejects handles of a released block.
    ExpectMemDataAssertion([&] { (void)manager.Item(items[0]); }, "Invalid item");
}

TEST(TBlockManager, FreeingAnItemNotInUseIsAConsistencyFailure)
{
    TBlockManager manager;
    manager.RecordSize = 1;
    const TItemHandle a = manager.AllocItem();
    const TItemHandle b = manager.AllocItem();
    manager.FreeItem(a);
    ExpectMemDataAssertion([&] { manager.FreeItem(a); }, "Freeing an item that is not in use");
    // Freeing b empties the block, which is then released as well.
    manager.FreeItem(b);
}

TEST(TBlockManager, RecordsAreCopiedInAndOut)
{
    TBlockManager manager;
    manager.RecordSize = 5;
    const TItemHandle a = manager.AllocItem();
    const TItemHandle b = manager.AllocItem();
    // PutRecord and GetRecord copy RecordSize bytes in and out. CopyRecord copies a's record into
    // b.
    manager.PutRecord(a, "abcde");
    char out[5];
    manager.GetRecord(a, out);
    EXPECT_EQ(std::string(out, 5), "abcde");
    manager.CopyRecord(a, b);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(manager.GetRecordPtr(b)), 5), "abcde");
    manager.Item(a)->Status = isDeleted;
    // InitItem resets the item header, bringing Status back to isUnmodified.
    manager.InitItem(a);
    EXPECT_EQ(manager.Item(a)->Status, isUnmodified);
}

TEST(TBlockManager, BulkBlocksGiveTheirUnusedItemsToTheFreeList)
{
    TBlockManager manager;
    manager.RecordSize = 3;
    // AddFreeItem gives an item back from a bulk block, lowering UsedItems and pushing the item on
    // the free list.
    const TBlockHandle block = manager.AllocBlock(4);
    const TItemHandle firstItem = manager.ItemOf(block, 0);
    manager.AddFreeItem(manager.ItemOf(block, 3));
    manager.AddFreeItem(manager.ItemOf(block, 2));
    EXPECT_EQ(manager.Block(block)->UsedItems, 2);
    // The free list is last in, first out, so item 2, added last, comes out first.
    EXPECT_EQ(manager.AllocItem(), manager.ItemOf(block, 2));
    EXPECT_EQ(manager.Block(block)->UsedItems, 3);
    // A block freed while items wait on the free list takes them off it.
    manager.FreeBlock(block);
    // Item 3 was still waiting on the free list, yet the list is empty now.
    EXPECT_EQ(manager.FirstFree(), NoItem);
    EXPECT_EQ(manager.FirstBlock(), NoBlock);
    // Handles of a freed block are given out again for a block of that size.
    const TBlockHandle again = manager.AllocBlock(4);
    EXPECT_EQ(manager.ItemOf(again, 0), firstItem);
    EXPECT_FALSE(manager.IsLiveItem(firstItem));  // not in use until linked
    // FreeAllBlock releases every block still in the list.
    manager.FreeAllBlock();
    EXPECT_EQ(manager.FirstBlock(), NoBlock);
}
