// TComponent: named objects with an owner, owner-based lifetime, free
// notifications and the component state the form reader drives.
//
// Ownership: an owner holds the components it owns (Components[], in
// insertion order) and destroys them when it is destroyed; an owned component
// keeps a raw back-pointer (Owner) and leaves its owner's list when it is
// destroyed first. Weak references between components are cleared through
// Notification(component, opRemove): a component is told when a component it
// owns, or one it asked to be told about (FreeNotification), goes away.
//
// Destruction runs in two steps. While the dying component is still whole
// (before any destructor body, see TObject::BeforeDestruction) it enters
// csDestroying, tells its free-notification partners and leaves its owner,
// whose components all hear Notification(opRemove). After the derived
// destructors have run, the base destructor destroys the owned components,
// last first.
//
// Insertion: the owner and its components hear Notification(opInsert) from
// AfterConstruction, once the new component is whole; virtual constructors,
// the form reader and New<T>(owner) run it.
#pragma once

#include "platform/classes/Persistent.h"
#include "platform/classes/Set.h"
#include "platform/rtl/Exception.h"

#include <cstdint>
#include <functional>
#include <vector>

class EComponentError : public Exception {
    using Exception::Exception;
};

enum TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

class TComponent;
// Receives the children a component reports in GetChildren.
using TGetChildProc = std::function<void(TComponent* child)>;

class TComponent : public TPersistent {
    MG_CLASS(TComponent, TPersistent)

    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    static void Publish(TPublisher<TComponent>& p);

    // --- Identity -----------------------------------------------------------
    [[nodiscard]] const AnsiString& Name() const { return name_; }
    // Raises EComponentError "''X'' is not a valid component name" for text
    // that is not an identifier, and "A component named X already exists"
    // when the owner has another component of that name (any case).
    virtual void SetName(const AnsiString& name);
    [[nodiscard]] std::intptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t tag) { tag_ = tag; }
    [[nodiscard]] AnsiString GetNamePath() override;

    // --- Owner and owned components ----------------------------------------
    [[nodiscard]] TComponent* Owner() const { return owner_; }
    [[nodiscard]] int ComponentCount() const { return static_cast<int>(components_.size()); }
    // Raises EListError "List index out of bounds (N)" outside the list.
    [[nodiscard]] TComponent* Components(int index) const;
    // The index in the owner's list (-1 without an owner); setting moves the
    // component there (clamped to the list), keeping the others' order.
    [[nodiscard]] int ComponentIndex() const;
    void SetComponentIndex(int index);
    // The owned component of that name (any case), or nullptr.
    [[nodiscard]] TComponent* FindComponent(std::string_view name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Destroys every owned component, last first.
    void DestroyComponents();

    // --- State ----------------------------------------------------------------
    [[nodiscard]] TComponentState ComponentState() const { return state_; }
    [[nodiscard]] bool HasState(TComponentStateFlag flag) const { return state_.Contains(flag); }
    // The reader and writer drive csLoading, csReading and csWriting; tests
    // set csDesigning. SetDesigning marks the owned components too.
    void IncludeState(TComponentStateFlag flag) { state_.Include(flag); }
    void ExcludeState(TComponentStateFlag flag) { state_.Exclude(flag); }
    void SetDesigning(bool designing, bool setChildren = true);
    // Enters csDestroying, with every owned component.
    void Destroying();

    // --- Notifications ------------------------------------------------------
    // Both components are told of the other's destruction from now on.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);
    // Told when `component` is inserted into or removed from this component's
    // owner tree, or when a free-notification partner dies. The inherited
    // handling forgets a dying partner and passes the news to the owned
    // components; overrides clear their weak references, then call it.
    virtual void Notification(TComponent* component, TOperation operation);

    // --- Life cycle -----------------------------------------------------------
    void AfterConstruction() override;
    void BeforeDestruction() override;
    // After the whole root was read; the inherited step leaves csLoading.
    virtual void Loaded();

    // --- Parent relation used by streaming ----------------------------------
    // Reports the components written inside this one in a stream. The default
    // reports none.
    virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
    [[nodiscard]] virtual TComponent* GetParentComponent() { return nullptr; }
    [[nodiscard]] virtual bool HasParent() { return false; }
    virtual void SetParentComponent(TComponent*) {}
    // The component that owns and parents the children read inside this one.
    [[nodiscard]] virtual TComponent* GetChildOwner() { return nullptr; }
    [[nodiscard]] virtual TComponent* GetChildParent() { return this; }

protected:
    TPersistent* GetOwner() override { return owner_; }
    // Checks a rename; the inherited check tests the name against the
    // owner's other components.
    virtual void ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName);

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void SendRemoval();

    TComponent* owner_ = nullptr;
    AnsiString name_;
    std::intptr_t tag_ = 0;
    TComponentState state_;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    bool insertNotified_ = false;
    bool removalSent_ = false;
};

// True for a non-empty identifier: a letter or '_', then letters, digits, '_'.
[[nodiscard]] bool IsValidIdent(std::string_view ident);
