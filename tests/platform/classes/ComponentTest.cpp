// Owners, names, free notifications and the destruction order.
#include "tests/platform/classes/TestComponents.h"

#include <gtest/gtest.h>

namespace {

// Records the notifications it hears.
class TListener : public TComponent {
    MG_CLASS(TListener, TComponent)

    explicit TListener(TComponent* owner) : TComponent(owner) {}
    // The base handler runs first. watched acts as a weak reference that is cleared when the
    // component it points to is removed.
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        // The dying component is still whole when we hear of it.
        heard.push_back((operation == opInsert ? "insert " : "remove ") + component->ClassName());
        if (operation == opRemove && component == watched)
            watched = nullptr;
    }
    std::vector<std::string> heard;
    TComponent* watched = nullptr;
};

// A pure virtual class, so creating it through its class reference must throw EAbstractError.
class TAbstractThing : public TPersistent {
    MG_CLASS(TAbstractThing, TPersistent)
    virtual void Draw() = 0;
};

}  // namespace

// Components keeps insertion order, and FindComponent matches names without regard to case.
TEST(TComponent, OwnerListsItsComponentsInInsertionOrderAndFindsThemByName)
{
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    auto* c = new TComponent(&owner);
    a->SetName("Alpha");
    b->SetName("Beta");
    ASSERT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_EQ(owner.Components(2), c);
    EXPECT_EQ(owner.FindComponent("BETA"), b);
    EXPECT_EQ(owner.FindComponent("Gamma"), nullptr);
    // c has no name, yet an empty search never matches it.
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    EXPECT_EQ(c->ComponentIndex(), 2);
    c->SetComponentIndex(0);
    EXPECT_EQ(owner.Components(0), c);
    EXPECT_EQ(owner.Components(1), a);
    EXPECT_EQ(a->Owner(), &owner);
    EXPECT_THROW((void)owner.Components(3), EListError);
}

// The clash check against siblings ignores case, and a name must not start with a digit. A
// component may change the case of its own name, and the empty name is always allowed.
TEST(TComponent, NamesAreValidatedAgainstTheOwner)
{
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Button1");
    try {
        b->SetName("BUTTON1");
        ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named BUTTON1 already exists");
    }
    try {
        b->SetName("1st");
        ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
        // The message wraps the rejected name in doubled quotes.
        EXPECT_EQ(e.Message(), "''1st'' is not a valid component name");
    }
    a->SetName("button1");  // a rename in another case is no clash
    EXPECT_EQ(a->Name(), "button1");
    b->SetName("");
    EXPECT_EQ(b->Name(), "");
}

// Deleting the owner notifies child's partner before grandchild's, because a dying component tells
// its partners before destroying what it owns.
TEST(TComponent, OwnerDestroysWhatItOwnsAndOwnedLeaveTheirOwner)
{
    auto* owner = new TComponent(nullptr);
    auto* child = new TListener(owner);
    auto* grandchild = new TComponent(child);
    TListener outside(nullptr);
    grandchild->FreeNotification(&outside);
    child->FreeNotification(&outside);
    delete owner;
    // A dying component tells its partners first, then destroys what it owns.
    EXPECT_EQ(outside.heard, (std::vector<std::string>{"remove TListener", "remove TComponent"}));

    TComponent keeper(nullptr);
    auto* leaving = new TComponent(&keeper);
    // Deleting an owned component directly removes it from its owner's list.
    delete leaving;
    EXPECT_EQ(keeper.ComponentCount(), 0);
}

TEST(TComponent, FreeNotificationClearsWeakReferencesInBothDirections)
{
    {
        auto* target = new TComponent(nullptr);
        TListener holder(nullptr);
        holder.watched = target;
        target->FreeNotification(&holder);
        delete target;
        EXPECT_EQ(holder.watched, nullptr);
    }
    {
        // The other way round: the holder dies first, and the target no
        // longer knows it (deleting the target later must not reach it).
        auto* target = new TListener(nullptr);
        auto* holder = new TListener(nullptr);
        holder->watched = target;
        target->watched = holder;
        // Registration works both ways. target hears of holder's death, and afterwards target no
        // longer refers to holder, so deleting target later is sound.
        holder->FreeNotification(target);
        delete holder;
        EXPECT_EQ(target->watched, nullptr);
        delete target;
    }
    {
        TListener a(nullptr);
        auto* b = new TComponent(nullptr);
        a.watched = b;
        a.FreeNotification(b);
        // RemoveFreeNotification cancels the earlier registration, so a is not told of b's
        // deletion.
        a.RemoveFreeNotification(b);
        delete b;
        // Only the stale address is compared; it is never dereferenced.
        EXPECT_EQ(a.watched, b);  // no longer told
    }
}

// The owner passes the removal on to its other components. ClassName still reads TWidget at that
// point, so the notice comes before the derived part is torn down.
TEST(TComponent, SiblingsHearOfARemovalThroughTheirOwnerWhileTheDyingOneIsWhole)
{
    TComponent form(nullptr);
    auto* listener = new TListener(&form);
    auto* widget = new TWidget(&form);
    delete widget;
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"remove TWidget"}));
}

// Both New and Create through a class reference announce the insertion under the final class name.
// The owner passed to Create is kept.
TEST(TComponent, InsertionIsAnnouncedOnceTheNewComponentIsWhole)
{
    TComponent form(nullptr);
    auto* listener = new TListener(&form);
    New<TWidget>(&form);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"insert TWidget"}));
    TObject* made = TWidget::StaticClass()->Create(&form);
    EXPECT_EQ(listener->heard.back(), "insert TWidget");
    EXPECT_EQ(dynamic_cast<TWidget*>(made)->Owner(), &form);
}

// The designing flag reaches children, Loaded clears csLoading, and Destroying marks every owned
// component.
TEST(TComponent, StateFlagsAreSettableAndDestroyingMarksTheWholeTree)
{
    TComponent owner(nullptr);
    auto* child = new TComponent(&owner);
    owner.SetDesigning(true);
    EXPECT_TRUE(child->HasState(csDesigning));
    owner.IncludeState(csLoading);
    EXPECT_TRUE(owner.ComponentState().Contains(csLoading));
    owner.Loaded();
    EXPECT_FALSE(owner.HasState(csLoading));
    owner.Destroying();
    EXPECT_TRUE(child->HasState(csDestroying));
}

// Tag is an intptr_t, wide enough to round-trip a pointer.
TEST(TComponent, TagHoldsAPointer)
{
    TComponent c(nullptr);
    int target = 0;
    c.SetTag(reinterpret_cast<std::intptr_t>(&target));
    EXPECT_EQ(reinterpret_cast<int*>(c.Tag()), &target);
}

// Assigning a source the target cannot handle throws EConvertError naming both classes, or nil for
// a null source.
TEST(TPersistent, AssignFallsBackToTheSourceAndNamesBothClasses)
{
    TTestFont font;
    TTestTimer timer(nullptr);
    try {
        font.Assign(&timer);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TTestTimer to a TTestFont");
    }
    try {
        font.Assign(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TTestFont");
    }
}

TEST(TObject, ClassIdentityAndVirtualConstructors)
{
    TTestForm form(nullptr);
    EXPECT_EQ(form.ClassName(), "TTestForm");
    EXPECT_EQ(form.ClassParent(), TWidget::StaticClass());
    EXPECT_TRUE(form.InheritsFrom(TComponent::StaticClass()));
    EXPECT_FALSE(form.InheritsFrom(TCollection::StaticClass()));
    EXPECT_EQ(TObject::StaticClass()->ClassParent(), nullptr);
    RegisterTestClasses();
    // After registration FindClass ignores case. For an unknown name GetClass returns nullptr, but
    // FindClass throws.
    EXPECT_EQ(FindClass("twidget"), TWidget::StaticClass());
    EXPECT_EQ(GetClass("TNothing"), nullptr);
    try {
        (void)FindClass("TNothing");
        ADD_FAILURE() << "no error";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TNothing not found");
    }
    UnRegisterClass(TTestTimer::StaticClass());
    EXPECT_EQ(GetClass("TTestTimer"), nullptr);
    // Re-registered so the registry is left as it was for later lookups.
    RegisterClass(TTestTimer::StaticClass());
    EXPECT_THROW(TAbstractThing::StaticClass()->Create(), EAbstractError);
    std::unique_ptr<TObject> font(TTestFont::StaticClass()->Create());
    EXPECT_NE(dynamic_cast<TTestFont*>(font.get()), nullptr);
}
