// TCollection and TCollectionItem: the item list, its notifications and Assign.
#include "platform/classes/Collection.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <algorithm>

// --- TCollectionItem ---------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection)
{
    // collection_ starts null, so a non-null collection leads to InsertItem. That runs inside the
    // base constructor, before any derived part exists, which is why the collection may queue the
    // item instead of announcing it.
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem()
{
    // Leaving the list here is what lets the collection's destructor and Clear loop on delete
    // items_.back(): each delete shrinks items_.
    if (collection_ != nullptr)
        collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection)
{
    if (collection == collection_)
        return;
    if (collection_ != nullptr)
        collection_->RemoveItem(this);
    if (collection != nullptr)
        collection->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (collection_ == nullptr)
        return -1;
    const auto& items = collection_->items_;
    // A linear search, so Index costs time in proportion to the collection's size.
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index)
{
    const int current = Index();
    if (current < 0 || index < 0 || current == index)
        return;
    auto& items = collection_->items_;
    // Past the end clamps to the last slot. With 3 items, SetIndex(10) gives index 2; after the
    // erase 2 items remain, so the insert at 2 appends.
    index = std::min(index, static_cast<int>(items.size()) - 1);
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, this);
    // A move changes the order of the whole list, so Update gets nullptr rather than this item.
    Changed(true);
}

AnsiString TCollectionItem::GetDisplayName()
{
    return ClassName();
}

AnsiString TCollectionItem::GetNamePath()
{
    if (collection_ == nullptr)
        return ClassName();
    // For example, "Grid1.Columns[2]" when the collection's own path is "Grid1.Columns".
    return collection_->GetNamePath() + "[" + IntToStr(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner()
{
    return collection_;
}

void TCollectionItem::Changed(bool allItems)
{
    // allItems maps to a null item, which means "the whole list changed" to Update.
    if (collection_ != nullptr && !collection_->Quiet())
        collection_->Update(allItems ? nullptr : this);
}

// --- TCollection ---------------------------------------------------------------

TCollection::TCollection(TClass itemClass) : itemClass_(itemClass)
{
    Assert(itemClass != nullptr && itemClass->InheritsFrom(TCollectionItem::StaticClass()),
           "A collection's item class must derive from TCollectionItem", "Collection");
}

// Setting updateCount_ makes Quiet() true, so the Changed() call in each RemoveItem sends nothing.
TCollection::~TCollection()
{
    // No notifications while dying: the owner may be half destroyed.
    updateCount_ = 1;
    while (!items_.empty())
        delete items_.back();
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (TCollectionItem* item : items_)
        if (item->id_ == id)
            return item;
    return nullptr;
}

TCollectionItem* TCollection::Add()
{
    return AddItemOfClass(itemClass_);
}

TCollectionItem* TCollection::AddItemOfClass(TClass itemClass)
{
    if (itemClass == nullptr || !itemClass->InheritsFrom(itemClass_))
        throw EConvertError("Invalid item class for " + ClassName());
    // The item joins from its base constructor; it is announced once whole.
    ++building_;
    TObject* object = nullptr;
    try {
        object = itemClass->Create(this);
    } catch (...) {
        EndBuilding();
        throw;
    }
    EndBuilding();
    auto* item = dynamic_cast<TCollectionItem*>(object);
    if (item == nullptr) {
        delete object;
        throw EConvertError("Invalid item class for " + ClassName());
    }
    // Item constructors join the collection they are given.
    if (item->collection_ != this)
        item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index)
{
    TCollectionItem* item = Add();
    // Add appends and announces, then SetIndex moves the item, which sends a second
    // Update(nullptr).
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    TCollectionItem* item = Items(index);
    // Subclasses see cnDeleting first; the destructor then sends cnExtracting through RemoveItem.
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear()
{
    if (items_.empty())
        return;
    // The bracket turns one Update per removed item into a single Update(nullptr) at EndUpdate;
    // the catch keeps the count balanced if a destructor throws.
    BeginUpdate();
    try {
        while (!items_.empty())
            delete items_.back();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Exchange(int index1, int index2)
{
    // Items() range-checks both indices before anything is swapped; a swap of an item with itself
    // still sends Changed().
    std::swap(items_.at(static_cast<size_t>(Items(index1)->Index())),
              items_.at(static_cast<size_t>(Items(index2)->Index())));
    Changed();
}

void TCollection::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TCollection*>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Without this, Clear() would empty the source before it was copied.
    if (other == this)
        return;
    // Clear's own EndUpdate and each EndBuilding call Changed(), but updateCount_ stays at least 1
    // until the last EndUpdate. So exactly one Update(nullptr) goes out for the whole copy.
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* sourceItem : other->items_) {
            TClass cls = sourceItem->ClassType();
            // A source item of a class this collection cannot hold, or cannot create, is copied
            // into a plain ItemClass item instead.
            if (!cls->InheritsFrom(itemClass_) || !cls->CanCreate())
                cls = itemClass_;
            AddItemOfClass(cls)->Assign(sourceItem);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::BeginUpdate()
{
    ++updateCount_;
}

void TCollection::EndUpdate()
{
    // The guard keeps the count from going negative. Changed() only sends once the count is 0 and
    // no item is being built.
    if (updateCount_ > 0)
        --updateCount_;
    Changed();
}

void TCollection::Changed()
{
    if (!Quiet())
        Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem* item, TCollectionNotification action)
{
    // Only cnAdded leads to Added; cnExtracting and cnDeleting reach only Notify overrides.
    if (action == cnAdded)
        Added(item);
}

AnsiString TCollection::GetNamePath()
{
    TPersistent* owner = GetOwner();
    if (owner == nullptr)
        return ClassName();
    const AnsiString ownerPath = owner->GetNamePath();
    const AnsiString prop = PropName();
    // With owner path "Grid1" and property "Columns" the result is "Grid1.Columns"; if either is
    // empty, the class name stands in.
    if (ownerPath.empty() || prop.empty())
        return ClassName();
    return ownerPath + "." + prop;
}

AnsiString TCollection::PropName()
{
    TPersistent* owner = GetOwner();
    if (owner == nullptr)
        return {};
    // Looks through the owner's class properties for a class-typed one whose getter returns this
    // collection.
    for (const TPropInfo* prop : GetPropList(owner->ClassType()))
        if (prop->Kind() == tkClass && prop->GetObj && prop->GetObj(owner) == this)
            return prop->Name;
    return {};
}

void TCollection::InsertItem(TCollectionItem* item)
{
    items_.push_back(item);
    item->collection_ = this;
    // IDs come from a counter that only increases, so in this collection an ID is never reused and
    // FindItemID still finds the item after moves and deletes.
    item->id_ = nextId_++;
    if (building_ > 0) {
        unannounced_.push_back(item);
        return;
    }
    Notify(item, cnAdded);
    Changed();
}

void TCollection::EndBuilding()
{
    // With nested builds, only the outermost EndBuilding announces.
    if (--building_ > 0)
        return;
    // The queue is moved into a local, so a handler that adds items while being notified does not
    // change the vector being iterated. The clear() leaves unannounced_ in a known empty state.
    const std::vector<TCollectionItem*> joined = std::move(unannounced_);
    unannounced_.clear();
    for (TCollectionItem* item : joined)
        Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    // An item removed before it was announced is never announced.
    std::erase(unannounced_, item);
    Notify(item, cnExtracting);
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end())
        items_.erase(it);
    item->collection_ = nullptr;
    Changed();
}
