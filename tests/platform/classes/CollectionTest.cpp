// Collections: items, update notifications and Assign.
#include "tests/platform/classes/TestComponents.h"

#include <gtest/gtest.h>

// Add announces a new item with one Update whose argument is nil, so updates holds exactly
// {nullptr}; a property change on one item then reports that item itself.
TEST(TCollection, ChangesAreReportedThroughUpdate)
{
    TWidget owner(nullptr);
    TTestItems& items = *owner.Items();
    auto* first = static_cast<TTestItem*>(items.Add());
    EXPECT_EQ(items.updates, (std::vector<TCollectionItem*>{nullptr}));
    first->SetWidth(5);
    EXPECT_EQ(items.updates.back(), first);
    // Cleared so that only the notices from inside the update bracket below are compared.
    items.updates.clear();
    items.BeginUpdate();
    items.Add();
    items.Add();
    first->SetWidth(6);
    // While the bracket is open, neither of the two Adds nor the width change reaches Update.
    EXPECT_TRUE(items.updates.empty());
    items.EndUpdate();
    // EndUpdate replaces all three held changes with one nil notice.
    EXPECT_EQ(items.updates, (std::vector<TCollectionItem*>{nullptr}));
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(items.GetOwner(), &owner);
}

// Deleting an item directly takes it out of its collection and renumbers the survivors, so b moves
// from index 1 to 0.
TEST(TCollection, AnItemRemovesItselfWhenDestroyed)
{
    TWidget owner(nullptr);
    TTestItems& items = *owner.Items();
    TCollectionItem* a = items.Add();
    TCollectionItem* b = items.Add();
    // The ID is read before the delete to show that FindItemID still finds b after its position
    // has changed.
    const int idB = b->ID();
    delete a;
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items.Items(0), b);
    EXPECT_EQ(b->Index(), 0);
    EXPECT_EQ(items.FindItemID(idB), b);
    items.Delete(0);
    EXPECT_EQ(items.Count(), 0);
    // Indexing past the end throws EListError; it does not return null.
    EXPECT_THROW((void)items.Items(0), EListError);
}

// b starts with one item of its own, yet ends with exactly two, so Assign replaces the target's
// items rather than appending.
TEST(TCollection, AssignRecreatesItemsByEachSourceItemsClass)
{
    TWidget a(nullptr);
    TWidget b(nullptr);
    static_cast<TTestItem*>(a.Items()->Add())->SetWidth(1);
    static_cast<TTestItem*>(a.Items()->AddItemOfClass(TTestWideItem::StaticClass()))->SetWidth(2);
    b.Items()->Add();
    b.Items()->updates.clear();
    b.Items()->Assign(a.Items());
    ASSERT_EQ(b.Items()->Count(), 2);
    EXPECT_EQ(b.Items()->Items(0)->ClassType(), TTestItem::StaticClass());
    EXPECT_EQ(b.Items()->Items(1)->ClassType(), TTestWideItem::StaticClass());
    EXPECT_EQ(static_cast<TTestItem*>(b.Items()->Items(1))->Width(), 2);
    // The whole Assign, both the clearing and the two new items, is reported as a single nil
    // notice.
    EXPECT_EQ(b.Items()->updates, (std::vector<TCollectionItem*>{nullptr}));
}

// Moving c to index 0 shifts a and b up by one. IDs follow the order of creation (a=0, b=1, c=2),
// so the next item gets 3 whatever the positions are.
TEST(TCollection, ItemsMoveAndKeepTheirIds)
{
    TWidget owner(nullptr);
    TTestItems& items = *owner.Items();
    TCollectionItem* a = items.Add();
    TCollectionItem* b = items.Add();
    TCollectionItem* c = items.Add();
    c->SetIndex(0);
    EXPECT_EQ(items.Items(0), c);
    EXPECT_EQ(items.Items(1), a);
    EXPECT_EQ(items.Items(2), b);
    EXPECT_EQ(c->ID(), 2);
    EXPECT_EQ(items.AddItemOfClass(TTestItem::StaticClass())->ID(), 3);
    // TTestFont is refused as an item class with EConvertError.
    EXPECT_THROW(items.AddItemOfClass(TTestFont::StaticClass()), EConvertError);
}

namespace {

// Records the class of the item each notice is about, and of every item
// at each Update: a half-built item shows as a base class.
class TWatchingItems : public TOwnedCollection {
    MG_CLASS(TWatchingItems, TOwnedCollection)

    explicit TWatchingItems(TPersistent* owner) : TOwnedCollection(owner, TTestItem::StaticClass()) {}
    std::vector<TClass> added;
    std::vector<TClass> seen;

protected:
    void Added(TCollectionItem* item) override { added.push_back(item->ClassType()); }
    void Update(TCollectionItem*) override
    {
        // Each Update records the class of every item, one entry per item.
        for (int i = 0; i < Count(); ++i)
            seen.push_back(Items(i)->ClassType());
    }
};

}  // namespace

TEST(TCollection, AnItemIsAnnouncedOnlyOnceItsConstructorHasFinished)
{
    TWidget owner(nullptr);
    TWatchingItems items(&owner);
    items.Add();
    items.AddItemOfClass(TTestWideItem::StaticClass());
    // added shows each item's final class, so Added runs only after the item's constructor has
    // finished.
    EXPECT_EQ(items.added, (std::vector<TClass>{TTestItem::StaticClass(), TTestWideItem::StaticClass()}));
    // The first Add records one entry for one item. The second records two, and its new item
    // already shows as TTestWideItem: 1 + 2 = 3 entries.
    EXPECT_EQ(items.seen,
              (std::vector<TClass>{TTestItem::StaticClass(), TTestItem::StaticClass(), TTestWideItem::StaticClass()}));
    // Inside an update bracket the one notice still comes at its end.
    items.seen.clear();
    items.BeginUpdate();
    items.Add();
    EXPECT_TRUE(items.seen.empty());
    items.EndUpdate();
    // EndUpdate produces one Update over all three items, hence exactly 3 entries.
    EXPECT_EQ(items.seen.size(), 3u);
}
