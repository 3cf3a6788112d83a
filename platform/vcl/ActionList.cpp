// Actions, their lists and the links their clients hold.
#include "platform/vcl/ActionList.h"

#include <algorithm>

#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/ImageList.h"

// ===== Links ===============================================================

TBasicActionLink::TBasicActionLink(TObject* client) : client_(client) {}

// Unregistering here keeps the action's client list free of links that no longer exist.
TBasicActionLink::~TBasicActionLink()
{
    if (action_ != nullptr)
        action_->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* action)
{
    // Setting the same action again does nothing. Otherwise the link leaves the old action before
    // it joins the new one, so it is never registered with two actions.
    if (action == action_)
        return;
    if (action_ != nullptr)
        action_->UnRegisterChanges(this);
    action_ = action;
    if (action_ != nullptr)
        action_->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* target)
{
    if (action_ == nullptr)
        return false;
    // The pointer is kept in a local so the reset clears the action that actually ran, even if the
    // link is pointed elsewhere during Execute.
    TBasicAction* action = action_;
    action->SetActionComponent(target);
    struct TReset {
        TBasicAction* action;
        // This destructor clears ActionComponent on every exit from Execute, including when it
        // throws.
        ~TReset() { action->SetActionComponent(nullptr); }
    } reset{action};
    return action->Execute();
}

bool TBasicActionLink::Update()
{
    return action_ != nullptr && action_->Update();
}

void TBasicActionLink::Change()
{
    if (OnChange.Assigned())
        OnChange(action_);
}

namespace {

TCustomAction* AsCustom(TBasicAction* action)
{
    return dynamic_cast<TCustomAction*>(action);
}

}  // namespace

// Each property counts as linked exactly when the action is a TCustomAction. IsOnExecuteLinked,
// below, accepts any action.
bool TActionLink::IsCaptionLinked()
{
    return AsCustom(Action()) != nullptr;
}
bool TActionLink::IsCheckedLinked()
{
    return AsCustom(Action()) != nullptr;
}
bool TActionLink::IsEnabledLinked()
{
    return AsCustom(Action()) != nullptr;
}
bool TActionLink::IsGroupIndexLinked()
{
    return AsCustom(Action()) != nullptr;
}
bool TActionLink::IsHintLinked()
{
    return AsCustom(Action()) != nullptr;
}
bool TActionLink::IsImageIndexLinked()
{
    return AsCustom(Action()) != nullptr;
}
bool TActionLink::IsShortCutLinked()
{
    return AsCustom(Action()) != nullptr;
}
bool TActionLink::IsVisibleLinked()
{
    return AsCustom(Action()) != nullptr;
}
bool TActionLink::IsOnExecuteLinked()
{
    return Action() != nullptr;
}

// ===== TBasicAction ========================================================

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction()
{
    // The clients keep their links but lose the action.
    for (TBasicActionLink* link : std::vector<TBasicActionLink*>(clients_))
        link->action_ = nullptr;
    clients_.clear();
}

bool TBasicAction::Execute()
{
    if (!onExecute_.Assigned())
        return false;
    onExecute_(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!onUpdate_.Assigned())
        return false;
    onUpdate_(this);
    return true;
}

// The free notification lets Notification null actionComponent_ if the component is destroyed
// while it is set.
void TBasicAction::SetActionComponent(TComponent* component)
{
    if (actionComponent_ == component)
        return;
    if (actionComponent_ != nullptr)
        actionComponent_->RemoveFreeNotification(this);
    actionComponent_ = component;
    if (actionComponent_ != nullptr)
        actionComponent_->FreeNotification(this);
}

void TBasicAction::SetOnExecute(const TNotifyEvent& handler)
{
    if (handler == onExecute_)
        return;
    onExecute_ = handler;
    Change();
}

void TBasicAction::RegisterChanges(TBasicActionLink* link)
{
    // Duplicates are ignored, so a link appears at most once and a single UnRegisterChanges
    // removes it.
    if (std::find(clients_.begin(), clients_.end(), link) == clients_.end())
        clients_.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link)
{
    std::erase(clients_, link);
}

void TBasicAction::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == actionComponent_)
        actionComponent_ = nullptr;
}

void TBasicAction::Change()
{
    if (onChange_.Assigned())
        onChange_(this);
}

// ===== TContainedAction ====================================================

TContainedAction::TContainedAction(TComponent* owner) : TBasicAction(owner) {}

TContainedAction::~TContainedAction()
{
    // RemoveAction also fires the list's Change, so the list's clients hear that this action has
    // gone.
    if (actionList_ != nullptr)
        actionList_->RemoveAction(this);
}

void TContainedAction::Publish(TPublisher<TContainedAction>& p)
{
    p.Property("Category", &TContainedAction::Category, &TContainedAction::SetCategory);
}

bool TContainedAction::Execute()
{
    // When the list's OnExecute sets Handled, the action's own OnExecute does not run. Update
    // follows the same rule.
    if (actionList_ != nullptr && actionList_->ExecuteAction(this))
        return true;
    return inherited::Execute();
}

bool TContainedAction::Update()
{
    if (actionList_ != nullptr && actionList_->UpdateAction(this))
        return true;
    return inherited::Update();
}

void TContainedAction::SetActionList(TCustomActionList* list)
{
    if (list == actionList_)
        return;
    // RemoveAction clears actionList_ before AddAction runs. A null list only detaches the action.
    if (actionList_ != nullptr)
        actionList_->RemoveAction(this);
    if (list != nullptr)
        list->AddAction(this);
}

void TContainedAction::SetCategory(const AnsiString& value)
{
    if (value == category_)
        return;
    category_ = value;
    if (actionList_ != nullptr)
        actionList_->Change();
}

int TContainedAction::Index() const
{
    // actionList_ is set only while the action is in the list's actions_, so find always hits.
    if (actionList_ == nullptr)
        return -1;
    const auto& all = actionList_->actions_;
    return static_cast<int>(std::find(all.begin(), all.end(), this) - all.begin());
}

void TContainedAction::SetIndex(int value)
{
    if (actionList_ == nullptr)
        return;
    auto& all = actionList_->actions_;
    const int current = Index();
    // The value is clamped into the list. In a list of 3, SetIndex(7) moves the action to 2 and
    // SetIndex(-1) moves it to 0. The action is erased before it is inserted, so the target counts
    // positions without it: moving A of [A,B,C] to 2 gives [B,C,A].
    const int target = std::clamp(value, 0, static_cast<int>(all.size()) - 1);
    if (current == target)
        return;
    all.erase(all.begin() + current);
    all.insert(all.begin() + target, this);
    actionList_->Change();
}

TComponent* TContainedAction::GetParentComponent()
{
    return actionList_;
}

void TContainedAction::SetParentComponent(TComponent* parent)
{
    // A parent that is not an action list is ignored.
    if (auto* list = dynamic_cast<TCustomActionList*>(parent))
        SetActionList(list);
}

// ===== TCustomAction =======================================================

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

void TCustomAction::Publish(TPublisher<TCustomAction>& p)
{
    p.Property("AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck).Default(false);
    p.Property("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
    p.Property("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(false);
    p.Property("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(true);
    p.Property("GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex).Default(0);
    p.Property("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext).Default(0);
    p.Property("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
    p.Property("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
    p.Property("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(0);
    p.Property("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(true);
    p.Property("OnExecute", &TCustomAction::OnExecute, &TCustomAction::SetOnExecute);
    p.Property("OnUpdate", &TCustomAction::OnUpdate, &TCustomAction::SetOnUpdate);
}

bool TCustomAction::Execute()
{
    // Update runs first so OnUpdate can disable the action. A disabled action returns false
    // without running any handler. AutoCheck flips Checked before the handlers run, so they see
    // the new value.
    Update();
    if (!enabled_)
        return false;
    if (autoCheck_)
        SetChecked(!checked_);
    return inherited::Execute();
}

namespace {

// Each link that is a TActionLink hears the new value.
template <class F>
void EachLink(const std::vector<TBasicActionLink*>& clients, F f)
{
    // The loop runs over a copy so a link may register or unregister during its callback. Links
    // that are not TActionLinks are skipped.
    for (TBasicActionLink* link : std::vector<TBasicActionLink*>(clients))
        if (auto* l = dynamic_cast<TActionLink*>(link))
            f(l);
}

}  // namespace

void TCustomAction::SetCaption(const AnsiString& value)
{
    if (value == caption_)
        return;
    // The links hear the value before caption_ changes, so a link can still compare its client
    // against the old Caption() to decide whether to follow.
    EachLink(Clients(), [&](TActionLink* l) { l->SetCaption(value); });
    caption_ = value;
    Change();
}

void TCustomAction::SetChecked(bool value)
{
    // checking_ turns a re-entrant call, such as a link setting Checked back on the action, into a
    // no-op. TDone clears the flag on every exit.
    if (value == checked_ || checking_)
        return;
    checking_ = true;
    struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
    } done{checking_};
    EachLink(Clients(), [&](TActionLink* l) { l->SetChecked(value); });
    checked_ = value;
    // Only checking triggers the group rule: with GroupIndex 2, checking this action unchecks
    // every other action of the list with GroupIndex 2. Unchecking never checks another action,
    // and GroupIndex 0 or below forms no group. Each other action's SetChecked uses its own
    // checking_ flag.
    if (value && groupIndex_ > 0 && ActionList() != nullptr) {
        for (int i = 0; i < ActionList()->ActionCount(); ++i) {
            auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
            if (other != nullptr && other != this && other->groupIndex_ == groupIndex_)
                other->SetChecked(false);
        }
    }
    Change();
}

void TCustomAction::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    EachLink(Clients(), [&](TActionLink* l) { l->SetEnabled(value); });
    enabled_ = value;
    Change();
}

void TCustomAction::SetVisible(bool value)
{
    if (value == visible_)
        return;
    EachLink(Clients(), [&](TActionLink* l) { l->SetVisible(value); });
    visible_ = value;
    Change();
}

void TCustomAction::SetHint(const AnsiString& value)
{
    if (value == hint_)
        return;
    EachLink(Clients(), [&](TActionLink* l) { l->SetHint(value); });
    hint_ = value;
    Change();
}

void TCustomAction::SetImageIndex(int value)
{
    if (value == imageIndex_)
        return;
    EachLink(Clients(), [&](TActionLink* l) { l->SetImageIndex(value); });
    imageIndex_ = value;
    Change();
}

void TCustomAction::SetShortCut(TShortCut value)
{
    if (value == shortCut_)
        return;
    EachLink(Clients(), [&](TActionLink* l) { l->SetShortCut(value); });
    shortCut_ = value;
    Change();
}

void TCustomAction::SetGroupIndex(int value)
{
    if (value == groupIndex_)
        return;
    EachLink(Clients(), [&](TActionLink* l) { l->SetGroupIndex(value); });
    groupIndex_ = value;
    Change();
}

void TCustomAction::SetOnExecute(const TNotifyEvent& handler)
{
    // An unchanged handler is not passed to the links. The base class stores a new one and calls
    // Change.
    if (handler == OnExecute())
        return;
    EachLink(Clients(), [&](TActionLink* l) { l->SetOnExecute(handler); });
    inherited::SetOnExecute(handler);
}

TCustomImageList* TCustomAction::Images() const
{
    // The images come from the list, so an action without a list has none.
    return ActionList() != nullptr ? ActionList()->Images() : nullptr;
}

// ===== TCustomActionList ===================================================

TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) {}

TCustomActionList::~TCustomActionList()
{
    // actionList_ is cleared directly so that the actions, when destroyed later, do not call
    // RemoveAction on this destroyed list.
    for (TContainedAction* action : std::vector<TContainedAction*>(actions_))
        action->actionList_ = nullptr;
    actions_.clear();
}

void TCustomActionList::Publish(TPublisher<TCustomActionList>& p)
{
    p.Property("Images", &TCustomActionList::Images, &TCustomActionList::SetImages);
    p.Property("OnChange", &TCustomActionList::OnChange, &TCustomActionList::SetOnChange);
    p.Property("OnExecute", &TCustomActionList::OnExecute, &TCustomActionList::SetOnExecute);
    p.Property("OnUpdate", &TCustomActionList::OnUpdate, &TCustomActionList::SetOnUpdate);
}

TContainedAction* TCustomActionList::Actions(int index) const
{
    // Negative indices are rejected along with those past the end.
    if (index < 0 || index >= ActionCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return actions_[static_cast<std::size_t>(index)];
}

void TCustomActionList::AddAction(TContainedAction* action)
{
    // Adding a null action, or one already in this list, does nothing. An action in another list
    // is first removed there, which fires that list's Change too.
    if (action == nullptr || action->actionList_ == this)
        return;
    if (action->actionList_ != nullptr)
        action->actionList_->RemoveAction(action);
    actions_.push_back(action);
    action->actionList_ = this;
    // The free notification makes Notification remove the action from actions_ when it is
    // destroyed.
    action->FreeNotification(this);
    Change();
}

void TCustomActionList::RemoveAction(TContainedAction* action)
{
    if (action == nullptr || action->actionList_ != this)
        return;
    std::erase(actions_, action);
    action->actionList_ = nullptr;
    Change();
}

bool TCustomActionList::ExecuteAction(TBasicAction* action)
{
    // Handled starts false, so without a handler, or when the handler leaves it unchanged, the
    // action's own event runs.
    bool handled = false;
    if (onExecute_.Assigned())
        onExecute_(action, handled);
    return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* action)
{
    bool handled = false;
    if (onUpdate_.Assigned())
        onUpdate_(action, handled);
    return handled;
}

void TCustomActionList::UpdateActions()
{
    // The loop runs over a copy because update handlers may add or remove actions.
    for (TContainedAction* action : std::vector<TContainedAction*>(actions_))
        action->Update();
}

void TCustomActionList::SetImages(TCustomImageList* images)
{
    if (images == images_)
        return;
    if (images_ != nullptr)
        images_->RemoveFreeNotification(this);
    images_ = images;
    if (images_ != nullptr)
        images_->FreeNotification(this);
    // Change fires even when the images are set to null, so the clients drop the old images.
    Change();
}

void TCustomActionList::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Only actions owned by `root` are streamed inside the list; other actions are left out.
    for (TContainedAction* action : actions_)
        if (action->Owner() == root)
            proc(action);
}

void TCustomActionList::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Losing the images goes through SetImages, so the clients hear Change.
    if (component == images_)
        SetImages(nullptr);
    if (auto* action = dynamic_cast<TContainedAction*>(component))
        RemoveAction(action);
}

// OnChange runs first, then every link of every action hears Change. Each action's clients are
// copied, but actions_ itself is iterated directly.
void TCustomActionList::Change()
{
    if (onChange_.Assigned())
        onChange_(this);
    // The clients show the list's images: let them look again.
    for (TContainedAction* action : actions_)
        for (TBasicActionLink* link : std::vector<TBasicActionLink*>(action->Clients()))
            link->Change();
}

void ActionListInit()
{
    // Only TActionList and TAction are registered, so a form stream can name only these two
    // classes.
    RegisterClasses({TActionList::StaticClass(), TAction::StaticClass()});
}
