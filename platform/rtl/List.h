// TList: the growable list of untyped pointers that field, parameter, series
// and registry lists are built on.
//
// The list never owns what it points to. A subclass that does own its items
// overrides Notify and frees an item there when it hears lnDeleted; because a
// C++ base destructor cannot call an override, such a subclass also calls
// Clear() in its own destructor.
#pragma once

#include "platform/rtl/Object.h"

#include <functional>
#include <vector>

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Orders two items: negative when item1 sorts first, 0 when equal, positive
// otherwise. Plain functions and lambdas both fit.
using TListSortCompare = std::function<int(void* item1, void* item2)>;

class TList : public TObject {
public:
    TList() = default;
    ~TList() override;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    // Appends `item` and returns its index.
    int Add(void* item);
    // Inserts before `index`; `index` may equal Count() to append.
    void Insert(int index, void* item);
    // Removes the item at `index` and notifies lnDeleted.
    void Delete(int index);
    // Deletes the first occurrence of `item`; returns its former index or -1.
    int Remove(void* item);
    // Takes the first occurrence of `item` out without deleting it (notifies
    // lnExtracted); returns `item`, or nullptr when it is not in the list.
    void* Extract(void* item);
    // Deletes every item, last first.
    void Clear();
    // Removes the null entries.
    void Pack();

    [[nodiscard]] int IndexOf(const void* item) const;
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // Growing pads with null entries; shrinking deletes the surplus items.
    void SetCount(int count);
    [[nodiscard]] int Capacity() const { return static_cast<int>(items_.capacity()); }
    // Raises EListError when `capacity` is below Count().
    void SetCapacity(int capacity);

    [[nodiscard]] void* Items(int index) const { return Get(index); }
    [[nodiscard]] void* Get(int index) const;
    // Replaces the item at `index`; the old item is notified lnDeleted and the
    // new one lnAdded.
    void Put(int index, void* item);
    [[nodiscard]] void* First() const { return Get(0); }
    [[nodiscard]] void* Last() const { return Get(Count() - 1); }

    void Exchange(int index1, int index2);
    // Moves the item at `curIndex` so that it ends up at `newIndex`.
    void Move(int curIndex, int newIndex);
    // Stable sort: items that compare equal keep their order. `compare` must
    // give the same answer for the same pair during one sort.
    void Sort(const TListSortCompare& compare);

    // Range-for over the items, in order.
    [[nodiscard]] auto begin() const { return items_.begin(); }
    [[nodiscard]] auto end() const { return items_.end(); }

protected:
    // Called after `ptr` entered or left the list. Only non-null pointers are
    // notified: there is nothing to free or track behind a null entry.
    virtual void Notify(void* ptr, TListNotification action);

private:
    void CheckIndex(int index) const;

    std::vector<void*> items_;
};

// The text of every index error raised by the lists.
[[noreturn]] void RaiseListIndexError(int index);
