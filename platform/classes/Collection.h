// TCollection and TCollectionItem: ordered lists of persistent items of one
// base class, streamed as a property of their owner ("< item ... end >").
//
// Ownership: a collection owns its items and destroys them with itself; an
// item keeps a back-pointer and leaves its collection when it is destroyed
// first. Changes reach the owner through Update(Item): Item is the changed
// item, or nullptr when the whole collection changed (items added, removed,
// moved, or an update bracket closed). BeginUpdate/EndUpdate hold the
// notifications back and send one Update(nullptr) at the end.
#pragma once

#include "platform/classes/Persistent.h"

#include <vector>

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
    MG_CLASS(TCollectionItem, TPersistent)

    // Joins `collection` at its end (none: a free-standing item). An item
    // the collection builds itself (Add, AddItemOfClass) is announced
    // (Notify, Added, Update) only once its constructor has finished.
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    [[nodiscard]] TCollection* Collection() const { return collection_; }
    // Leaves the current collection and joins the end of another one.
    void SetCollection(TCollection* collection);
    // A number unique within the collection, kept when items move.
    [[nodiscard]] int ID() const { return id_; }
    [[nodiscard]] int Index() const;
    virtual void SetIndex(int index);
    // The name shown for the item; the default is the class name.
    [[nodiscard]] virtual AnsiString GetDisplayName();
    virtual void SetDisplayName(const AnsiString&) {}
    [[nodiscard]] AnsiString GetNamePath() override;
    [[nodiscard]] TPersistent* GetOwner() override;

protected:
    // Tells the collection this item changed (allItems: all of them did).
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

class TCollection : public TPersistent {
    MG_CLASS(TCollection, TPersistent)

    // Items are created as `itemClass` (a TCollectionItem class).
    explicit TCollection(TClass itemClass);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    // Replaces the items with copies of the source's: each new item is of
    // the source item's class when that derives from ItemClass, else of
    // ItemClass, and is assigned from the source item. One Update(nullptr).
    void Assign(TPersistent* source) override;

    [[nodiscard]] TClass ItemClass() const { return itemClass_; }
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError "List index out of bounds (N)" outside the list.
    [[nodiscard]] TCollectionItem* Items(int index) const;
    [[nodiscard]] TCollectionItem* operator[](int index) const { return Items(index); }
    [[nodiscard]] TCollectionItem* FindItemID(int id) const;

    TCollectionItem* Add();
    // Creates an item of `itemClass` (which must derive from ItemClass) at the end.
    TCollectionItem* AddItemOfClass(TClass itemClass);
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);

    virtual void BeginUpdate();
    virtual void EndUpdate();
    [[nodiscard]] int UpdateCount() const { return updateCount_; }

    [[nodiscard]] TPersistent* GetOwner() override { return nullptr; }
    [[nodiscard]] AnsiString GetNamePath() override;
    // The property of the owner this collection is streamed as ("Columns").
    [[nodiscard]] AnsiString PropName();

protected:
    // Sends Update(nullptr) unless an update bracket is open.
    void Changed();
    // Called for every change; `item` is null when the whole list changed.
    virtual void Update(TCollectionItem* item);
    virtual void Notify(TCollectionItem* item, TCollectionNotification action);
    // Called when an item joins, after it is in the list.
    virtual void Added(TCollectionItem*) {}

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    // Ends the building of an item: announces the items that joined meanwhile.
    void EndBuilding();
    [[nodiscard]] bool Quiet() const { return updateCount_ > 0 || building_ > 0; }

    TClass itemClass_;
    std::vector<TCollectionItem*> items_;
    int updateCount_ = 0;
    int nextId_ = 0;
    // While an item's constructor runs, the items that joined are listed
    // here and changes wait: the owner must not see a half-built item.
    int building_ = 0;
    std::vector<TCollectionItem*> unannounced_;
};

// A collection that knows its owner (a component or another persistent).
class TOwnedCollection : public TCollection {
    MG_CLASS(TOwnedCollection, TCollection)

    TOwnedCollection(TPersistent* owner, TClass itemClass) : TCollection(itemClass), owner_(owner) {}
    [[nodiscard]] TPersistent* GetOwner() override { return owner_; }

private:
    TPersistent* owner_;
};
