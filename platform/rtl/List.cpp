// TList: the growable list of untyped pointers.
#include "platform/rtl/List.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <string>

void RaiseListIndexError(int index)
{
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// By the time a subclass's destructor has run, its Notify override is gone,
// so there is nobody left to tell: the storage is simply released.
TList::~TList() = default;

void TList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
}

int TList::Add(void* item)
{
    const int index = Count();
    items_.push_back(item);
    if (item != nullptr)
        Notify(item, lnAdded);
    return index;
}

void TList::Insert(int index, void* item)
{
    if (index < 0 || index > Count())
        RaiseListIndexError(index);
    items_.insert(items_.begin() + index, item);
    if (item != nullptr)
        Notify(item, lnAdded);
}

void TList::Delete(int index)
{
    CheckIndex(index);
    void* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    if (item != nullptr)
        Notify(item, lnDeleted);
}

int TList::Remove(void* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

void* TList::Extract(void* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    items_.erase(items_.begin() + index);
    if (item != nullptr)
        Notify(item, lnExtracted);
    return item;
}

void TList::Clear()
{
    // One at a time from the end, so that a Notify override always sees a
    // consistent list, even if it looks at or changes the list itself.
    while (!items_.empty())
        Delete(Count() - 1);
    items_.shrink_to_fit();
}

void TList::Pack()
{
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
}

int TList::IndexOf(const void* item) const
{
    const auto found = std::find(items_.begin(), items_.end(), item);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TList::SetCount(int count)
{
    if (count < 0)
        throw EListError("List count out of bounds (" + std::to_string(count) + ")");
    if (count > Count()) {
        items_.resize(static_cast<size_t>(count), nullptr);
        return;
    }
    while (Count() > count)
        Delete(Count() - 1);
}

void TList::SetCapacity(int capacity)
{
    if (capacity < Count())
        throw EListError("List capacity out of bounds (" + std::to_string(capacity) + ")");
    if (static_cast<size_t>(capacity) > items_.capacity()) {
        items_.reserve(static_cast<size_t>(capacity));
    } else if (static_cast<size_t>(capacity) < items_.capacity()) {
        std::vector<void*> smaller;
        smaller.reserve(static_cast<size_t>(capacity));
        smaller.assign(items_.begin(), items_.end());
        items_.swap(smaller);
    }
}

void* TList::Get(int index) const
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)];
}

void TList::Put(int index, void* item)
{
    CheckIndex(index);
    void* old = items_[static_cast<size_t>(index)];
    if (old == item)
        return;
    items_[static_cast<size_t>(index)] = item;
    if (old != nullptr)
        Notify(old, lnDeleted);
    if (item != nullptr)
        Notify(item, lnAdded);
}

void TList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    const auto from = items_.begin() + curIndex;
    const auto to = items_.begin() + newIndex;
    if (curIndex < newIndex)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
}

void TList::Sort(const TListSortCompare& compare)
{
    // A copy is sorted so that an exception from `compare` leaves the list as
    // it was.
    std::vector<void*> sorted = items_;
    std::stable_sort(sorted.begin(), sorted.end(), [&compare](void* a, void* b) { return compare(a, b) < 0; });
    items_.swap(sorted);
}

void TList::Notify(void* /*ptr*/, TListNotification /*action*/) {}
