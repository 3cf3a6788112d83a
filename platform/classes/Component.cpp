// TComponent: ownership, names, notifications and the destruction order.
#include "platform/classes/Component.h"

#include "platform/rtl/Format.h"

#include <algorithm>

// ASCII letters or underscore first, then also digits: "Button1" passes, while "1Button" and ""
// fail.
bool IsValidIdent(std::string_view ident)
{
    if (ident.empty())
        return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(ident.front()))
        return false;
    return std::all_of(ident.begin() + 1, ident.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

void TComponent::Publish(TPublisher<TComponent>& p)
{
    // The name travels in the object header of a stream, not as a property.
    p.Property("Name", &TComponent::Name, &TComponent::SetName).Stored([](TComponent*) { return false; });
    p.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* owner)
{
    // The owner's Notification(opInsert) waits for AfterConstruction, when
    // this component is whole.
    if (owner != nullptr) {
        // The name is checked before the component is listed, so a clash throws before the owner
        // holds it.
        owner->ValidateRename(this, AnsiString(), name_);
        owner->Insert(this);
        // A component created under a designing owner is designing too.
        if (owner->HasState(csDesigning))
            SetDesigning(true);
    }
}

TComponent::~TComponent()
{
    // Reached without BeforeDestruction for components that were not
    // allocated with new (members, locals).
    SendRemoval();
    // Owned components go after this one's partners and owner have been told. Each is deleted from
    // the end of the list.
    DestroyComponents();
    // Takes this component out of every remaining partner's list, so no partner keeps a pointer to
    // it.
    for (TComponent* partner : freeNotifies_)
        partner->freeNotifies_.erase(std::remove(partner->freeNotifies_.begin(), partner->freeNotifies_.end(), this),
                                     partner->freeNotifies_.end());
}

void TComponent::AfterConstruction()
{
    TPersistent::AfterConstruction();
    // InsertComponent sets insertNotified_, so a component inserted that way gets no second
    // opInsert.
    if (owner_ != nullptr && !insertNotified_) {
        insertNotified_ = true;
        owner_->Notification(this, opInsert);
    }
    insertNotified_ = true;
}

void TComponent::BeforeDestruction()
{
    // Running the removal here lets handlers see the derived object whole; the destructor's later
    // call returns early on removalSent_.
    SendRemoval();
    TPersistent::BeforeDestruction();
}

void TComponent::SendRemoval()
{
    if (removalSent_)
        return;
    removalSent_ = true;
    // The whole owned tree is marked csDestroying before any partner hears of the removal.
    Destroying();
    // Each partner is popped and unlinked before it is notified. Its Notification then calls
    // RemoveFreeNotification, which finds nothing left to remove, and the loop ends.
    while (!freeNotifies_.empty()) {
        TComponent* partner = freeNotifies_.back();
        freeNotifies_.pop_back();
        auto& theirs = partner->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        partner->Notification(this, opRemove);
    }
    // RemoveComponent sends the owner opRemove and then unlists this component.
    if (owner_ != nullptr)
        owner_->RemoveComponent(this);
}

void TComponent::Destroying()
{
    if (state_.Contains(csDestroying))
        return;
    state_.Include(csDestroying);
    for (TComponent* c : components_)
        c->Destroying();
}

void TComponent::DestroyComponents()
{
    // Remove runs before delete, so the child's SendRemoval finds owner_ null and does not call
    // back into RemoveComponent on this component.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        Remove(c);
        delete c;
    }
}

// --- Names -----------------------------------------------------------------

void TComponent::SetName(const AnsiString& name)
{
    if (name == name_)
        return;
    // An empty name is allowed and leaves the component unnamed.
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError("''" + name + "'' is not a valid component name");
    // Only an owner checks uniqueness; ValidateRename with a null component returns at once, so an
    // ownerless component takes any valid name.
    if (owner_ != nullptr)
        owner_->ValidateRename(this, name_, name);
    else
        ValidateRename(nullptr, name_, name);
    name_ = name;
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName)
{
    // A change of case alone, such as "button1" to "Button1", is never a clash.
    if (component == nullptr || newName.empty() || SameText(curName, newName))
        return;
    TComponent* existing = FindComponent(newName);
    if (existing != nullptr && existing != component)
        throw EComponentError("A component named " + newName + " already exists");
}

AnsiString TComponent::GetNamePath()
{
    return name_;
}

// --- Owned components ------------------------------------------------------

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (owner_ == nullptr)
        return -1;
    const auto& list = owner_->components_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(int index)
{
    if (owner_ == nullptr)
        return;
    auto& list = owner_->components_;
    const int current = ComponentIndex();
    const int last = static_cast<int>(list.size()) - 1;
    // Out-of-range positions clamp: with 3 owned components, -5 becomes 0 and 9 becomes 2.
    index = std::clamp(index, 0, last);
    if (current == index)
        return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, this);
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    // An empty name never matches, so unnamed components can neither be found nor clash.
    if (name.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    // Moving from another owner sends that owner opRemove first.
    if (component->owner_ != nullptr)
        component->owner_->RemoveComponent(component);
    ValidateRename(component, AnsiString(), component->name_);
    Insert(component);
    if (HasState(csDesigning))
        component->SetDesigning(true);
    component->insertNotified_ = true;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    // The opRemove goes out while the component is still listed, so it reaches that component too
    // as the loop walks the children.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::Remove(TComponent* component)
{
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end())
        components_.erase(it);
    // owner_ is cleared even when the component was not in the list.
    component->owner_ = nullptr;
}

// --- State and notifications ----------------------------------------------

void TComponent::SetDesigning(bool designing, bool setChildren)
{
    if (designing)
        state_.Include(csDesigning);
    else
        state_.Exclude(csDesigning);
    // Children change only when setChildren is true, and then recursively through the whole tree.
    if (setChildren)
        for (TComponent* c : components_)
            c->SetDesigning(designing, true);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (component == nullptr || component == this)
        return;
    // Registered both ways whatever the owners, so neither side can outlive
    // its knowledge of the other, not even while a common owner destroys them.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
        freeNotifies_.push_back(component);
        component->FreeNotification(this);
    }
    state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (component == nullptr)
        return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    auto& theirs = component->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // A component being removed is dropped from both free-notification lists.
    if (operation == opRemove && component != nullptr)
        RemoveFreeNotification(component);
    // Downwards, and re-checked each step: a handler may free components.
    for (size_t i = components_.size(); i-- > 0;) {
        if (i < components_.size())
            components_[i]->Notification(component, operation);
    }
}

void TComponent::Loaded()
{
    // The component is no longer loading once Loaded has run.
    state_.Exclude(csLoading);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}
