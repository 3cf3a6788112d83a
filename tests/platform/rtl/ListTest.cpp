/*
 * Exercises TList, a growable array of untyped pointers, through its public calls and two
 * subclasses that override Notify. The helpers hand out distinct addresses from the global slots
 * array and read the list back through begin and end. RecordingList turns each notification into
 * text so the exact sequence of added, extracted and deleted events can be compared. OwningList
 * frees heap integers on deletion, so the sanitizer catches leaks or double frees.
 */
#include "platform/rtl/List.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Distinct addresses to store; the list never looks behind them.
int slots[8];
// Valid for i in 0..7; RecordingList recovers i from the address by subtracting slots.
void* P(int i)
{
    return &slots[i];
}

std::vector<void*> Contents(const TList& list)
{
    return std::vector<void*>(list.begin(), list.end());
}

void Fill(TList& list, int count)
{
    for (int i = 0; i < count; ++i)
        list.Add(P(i));
}

// Records every notification as "added 2", "deleted 0", ...
class RecordingList : public TList {
public:
    std::vector<std::string> log;

protected:
    void Notify(void* ptr, TListNotification action) override
    {
        // Indexed by action, so this order must follow the numeric order of TListNotification's
        // values.
        static const char* const names[] = {"added", "extracted", "deleted"};
        // Only correct for addresses made by P; the expected log has no entries for null items.
        const int index = static_cast<int>(static_cast<int*>(ptr) - slots);
        log.push_back(std::string(names[action]) + " " + std::to_string(index));
    }
};

// A list that owns heap integers and frees them when they are deleted.
class OwningList : public TList {
public:
    // Clear must run here: once ~TList runs, this override is no longer dispatched to, and the
    // integers would not be freed.
    ~OwningList() override { Clear(); }

protected:
    void Notify(void* ptr, TListNotification action) override
    {
        if (action == lnDeleted)
            delete static_cast<int*>(ptr);
    }
};

}  // namespace

TEST(TList, AddInsertAndDeleteKeepTheOrder)
{
    TList list;
    EXPECT_EQ(list.Add(P(0)), 0);
    EXPECT_EQ(list.Add(P(2)), 1);
    list.Insert(1, P(1));
    list.Insert(3, P(3));
    // Inserting at index Count appends, as Insert(3, P(3)) did, and null is a legal item.
    list.Insert(0, nullptr);
    EXPECT_EQ(Contents(list), (std::vector<void*>{nullptr, P(0), P(1), P(2), P(3)}));
    list.Delete(0);
    list.Delete(3);
    EXPECT_EQ(Contents(list), (std::vector<void*>{P(0), P(1), P(2)}));
    EXPECT_EQ(list.First(), P(0));
    EXPECT_EQ(list.Last(), P(2));
    EXPECT_EQ(list.Items(1), P(1));
    EXPECT_EQ(list.IndexOf(P(2)), 2);
    EXPECT_EQ(list.IndexOf(P(5)), -1);
}

TEST(TList, IndexErrorsNameTheOffendingIndex)
{
    struct Case {
        const char* name;
        int count;
        std::function<void(TList&)> action;
        const char* message;
    };
    // Last of an empty list reports -1 (Count - 1) while First reports 0, so each message carries
    // the index it actually computed.
    const Case cases[] = {
        {"Get below", 3, [](TList& l) { (void)l.Get(-1); }, "List index out of bounds (-1)"},
        {"Get at Count", 3, [](TList& l) { (void)l.Get(3); }, "List index out of bounds (3)"},
        {"Put at Count", 3, [](TList& l) { l.Put(3, P(0)); }, "List index out of bounds (3)"},
        {"Insert past Count", 3, [](TList& l) { l.Insert(4, P(0)); }, "List index out of bounds (4)"},
        {"Insert below", 3, [](TList& l) { l.Insert(-1, P(0)); }, "List index out of bounds (-1)"},
        {"Delete at Count", 3, [](TList& l) { l.Delete(3); }, "List index out of bounds (3)"},
        {"Exchange second", 3, [](TList& l) { l.Exchange(0, 5); }, "List index out of bounds (5)"},
        {"Move target", 3, [](TList& l) { l.Move(0, 3); }, "List index out of bounds (3)"},
        {"Move source", 3, [](TList& l) { l.Move(7, 0); }, "List index out of bounds (7)"},
        {"First of empty", 0, [](TList& l) { (void)l.First(); }, "List index out of bounds (0)"},
        {"Last of empty", 0, [](TList& l) { (void)l.Last(); }, "List index out of bounds (-1)"},
        {"capacity below Count", 3, [](TList& l) { l.SetCapacity(2); }, "List capacity out of bounds (2)"},
        {"negative count", 3, [](TList& l) { l.SetCount(-1); }, "List count out of bounds (-1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TList list;
        Fill(list, c.count);
        try {
            c.action(list);
            ADD_FAILURE() << "no exception";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A rejected call must leave the list's size unchanged.
        EXPECT_EQ(list.Count(), c.count);
    }
}

TEST(TList, MoveAndExchangeReorderItems)
{
    struct Case {
        const char* name;
        std::function<void(TList&)> action;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"move forward", [](TList& l) { l.Move(1, 3); }, {0, 2, 3, 1, 4}},
        {"move backward", [](TList& l) { l.Move(3, 0); }, {3, 0, 1, 2, 4}},
        {"move to last", [](TList& l) { l.Move(0, 4); }, {1, 2, 3, 4, 0}},
        {"move in place", [](TList& l) { l.Move(2, 2); }, {0, 1, 2, 3, 4}},
        {"exchange", [](TList& l) { l.Exchange(0, 4); }, {4, 1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TList list;
        Fill(list, 5);
        c.action(list);
        std::vector<void*> expected;
        for (int i : c.expected)
            expected.push_back(P(i));
        EXPECT_EQ(Contents(list), expected);
    }
}

TEST(TList, NotifyHearsEveryNonNullItemEnteringOrLeaving)
{
    RecordingList list;
    list.Add(P(0));
    list.Add(nullptr);
    list.Insert(0, P(1));
    list.Put(0, P(2));     // replaces 1
    list.Put(0, P(2));     // same item: nothing happens
    list.Put(1, nullptr);  // replaces 0
    list.Add(P(3));
    list.Add(P(4));
    list.Add(P(5));
    EXPECT_EQ(list.Extract(P(3)), P(3));
    EXPECT_EQ(list.Extract(P(6)), nullptr);
    // After the Extract the list is 2,null,null,4,5, so P(4) sits at index 3.
    EXPECT_EQ(list.Remove(P(4)), 3);
    EXPECT_EQ(list.Remove(P(4)), -1);
    list.Delete(0);
    list.Add(P(6));
    list.Add(P(7));
    // Truncating 6 items to 3 drops 6 and 7 from the end backwards, so deleted 7 is logged before
    // deleted 6.
    list.SetCount(3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    const std::vector<std::string> expected = {
        "added 0",     "added 1",   "deleted 1", "added 2", "deleted 0", "added 3",   "added 4",   "added 5",
        "extracted 3", "deleted 4", "deleted 2", "added 6", "added 7",   "deleted 7", "deleted 6", "deleted 5",
    };
    EXPECT_EQ(list.log, expected);
}

TEST(TList, OwningSubclassFreesWhatItDeletesButNotWhatItExtracts)
{
    // Run under the address sanitizer, a leak or double free fails the test.
    int* extracted = new int(3);
    {
        OwningList list;
        list.Add(new int(1));
        list.Add(new int(2));
        list.Add(extracted);
        // Frees the int holding 1 through Notify.
        list.Delete(0);
        // Extraction hands ownership back to the caller, so Notify must not free it; the
        // destructor's Clear frees only 2 and 4.
        EXPECT_EQ(list.Extract(extracted), extracted);
        list.Add(new int(4));
        list.SetCount(5);  // pads with null entries, which are never freed
        EXPECT_EQ(list.Count(), 5);
    }
    EXPECT_EQ(*extracted, 3);
    delete extracted;
}

TEST(TList, PackRemovesNullEntries)
{
    TList list;
    list.Add(nullptr);
    list.Add(P(0));
    list.Add(nullptr);
    list.Add(P(1));
    // SetCount adds two more null entries, which Pack removes along with the others while keeping
    // P(0) before P(1).
    list.SetCount(6);
    list.Pack();
    EXPECT_EQ(Contents(list), (std::vector<void*>{P(0), P(1)}));
}

TEST(TList, CapacityGrowsAndShrinksButNeverBelowCount)
{
    TList list;
    list.SetCapacity(100);
    // Growth is only checked as a lower bound, but shrinking to Count is expected to land exactly
    // on 3.
    EXPECT_GE(list.Capacity(), 100);
    Fill(list, 3);
    list.SetCapacity(3);
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(Contents(list), (std::vector<void*>{P(0), P(1), P(2)}));
}

TEST(TList, SortIsStableAndAnExceptionLeavesTheListAlone)
{
    // Sort by value of the pointed-to int; slots 0..7 hold 3,1,2,1,3,2,1,0.
    const int values[] = {3, 1, 2, 1, 3, 2, 1, 0};
    // slots is global, so these values stay in it after this test.
    for (int i = 0; i < 8; ++i)
        slots[i] = values[i];
    TList list;
    Fill(list, 8);
    // The comparator returns the difference of the values. Equal keys keep their insertion order:
    // the 1s stay in slot order 1, 3, 6 and the 3s stay as 0, 4.
    list.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
    EXPECT_EQ(Contents(list), (std::vector<void*>{P(7), P(1), P(3), P(6), P(2), P(5), P(0), P(4)}));

    const std::vector<void*> before = Contents(list);
    int calls = 0;
    // The comparator throws on its fifth call, partway through the sort, and the list must read
    // back exactly as it did before.
    EXPECT_THROW(list.Sort([&calls](void*, void*) -> int {
        if (++calls == 5)
            throw EListError("stop");
        return 1;
    }),
                 EListError);
    EXPECT_EQ(Contents(list), before);
}
