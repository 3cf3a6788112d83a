// Actions: commands kept apart from the menu items and controls that invoke
// them, with the properties those clients show (caption, checked, enabled,
// visible, image, shortcut, hint).
//
// - TBasicAction runs OnExecute and OnUpdate and keeps a list of action
//   links, one per client.
// - TContainedAction lives in a TActionList, which sees every execution and
//   update first (its OnExecute / OnUpdate may handle them).
// - TCustomAction holds the client properties; a change goes to every link
//   before it is stored, and a link passes it on to its client only while
//   the client still shows the action's old value (a client that was given
//   its own caption keeps it). Checking an action of a group (GroupIndex > 0)
//   unchecks the others of its list in that group.
// - A link's OnChange hears when the client should look at the whole action
//   again: the list's images changed, or the link was pointed at it.
// - TActionLink is the base of the clients' links (TMenuActionLink in
//   Menus.h; the controls' link in the controls' unit).
//
// Updates: the clients ask for one when they are about to show (a menu item
// when its menu opens); TActionList::UpdateActions updates every action of a
// list, as the application does when it is idle.
//
// Ownership: actions are components (normally owned by the form) and belong
// to at most one list, which does not own them. A link belongs to its client
// and detaches itself from its action when it goes; an action that goes
// detaches every link first.
#pragma once

#include <vector>

#include "platform/classes/ClassTypes.h"
#include "platform/classes/Component.h"
#include "platform/classes/Event.h"

class TBasicAction;
class TContainedAction;
class TCustomActionList;
class TCustomImageList;

using TActionEvent = TDelegate<void(TBasicAction* Action, bool& Handled)>;

// ===== Links ===============================================================

class TBasicActionLink : public TObject {
    MG_CLASS(TBasicActionLink, TObject)

    explicit TBasicActionLink(TObject* client);
    ~TBasicActionLink() override;
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;

    [[nodiscard]] TBasicAction* Action() const { return action_; }
    void SetAction(TBasicAction* action);
    // Executes the action for `target` (its ActionComponent while it runs).
    virtual bool Execute(TComponent* target = nullptr);
    virtual bool Update();

    TNotifyEvent OnChange;

protected:
    // The action changed in a way the client should look at again.
    virtual void Change();
    TObject* client_;

private:
    friend class TBasicAction;
    friend class TCustomActionList;
    TBasicAction* action_ = nullptr;
};

class TActionLink : public TBasicActionLink {
    MG_CLASS(TActionLink, TBasicActionLink)

    using TBasicActionLink::TBasicActionLink;

    // Whether the client follows the action's value of each property. The
    // base answers for any TCustomAction; clients narrow it to "the client
    // still shows the action's value".
    [[nodiscard]] virtual bool IsCaptionLinked();
    [[nodiscard]] virtual bool IsCheckedLinked();
    [[nodiscard]] virtual bool IsEnabledLinked();
    [[nodiscard]] virtual bool IsGroupIndexLinked();
    [[nodiscard]] virtual bool IsHintLinked();
    [[nodiscard]] virtual bool IsImageIndexLinked();
    [[nodiscard]] virtual bool IsShortCutLinked();
    [[nodiscard]] virtual bool IsVisibleLinked();
    [[nodiscard]] virtual bool IsOnExecuteLinked();

    // Called with the new value before the action stores it.
    virtual void SetCaption(const AnsiString&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetGroupIndex(int) {}
    virtual void SetHint(const AnsiString&) {}
    virtual void SetImageIndex(int) {}
    virtual void SetShortCut(TShortCut) {}
    virtual void SetVisible(bool) {}
    virtual void SetOnExecute(const TNotifyEvent&) {}
};

// ===== Actions =============================================================

class TBasicAction : public TComponent {
    MG_CLASS(TBasicAction, TComponent)

    explicit TBasicAction(TComponent* owner);
    ~TBasicAction() override;

    // Runs OnExecute; false when there is none.
    virtual bool Execute();
    // Runs OnUpdate; false when there is none.
    virtual bool Update();
    [[nodiscard]] virtual bool HandlesTarget(TObject*) { return false; }
    virtual void ExecuteTarget(TObject*) {}
    virtual void UpdateTarget(TObject*) {}

    // The client executing the action right now (nullptr otherwise).
    [[nodiscard]] TComponent* ActionComponent() const { return actionComponent_; }
    void SetActionComponent(TComponent* component);

    [[nodiscard]] const TNotifyEvent& OnExecute() const { return onExecute_; }
    virtual void SetOnExecute(const TNotifyEvent& handler);
    [[nodiscard]] const TNotifyEvent& OnUpdate() const { return onUpdate_; }
    void SetOnUpdate(const TNotifyEvent& handler) { onUpdate_ = handler; }

    void RegisterChanges(TBasicActionLink* link);
    void UnRegisterChanges(TBasicActionLink* link);
    [[nodiscard]] int ClientCount() const { return static_cast<int>(clients_.size()); }
    [[nodiscard]] const std::vector<TBasicActionLink*>& Clients() const { return clients_; }

    void Notification(TComponent* component, TOperation operation) override;

    [[nodiscard]] const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(const TNotifyEvent& handler) { onChange_ = handler; }

protected:
    // A property changed (the links heard the new value already): OnChange.
    virtual void Change();

private:
    TNotifyEvent onExecute_;
    TNotifyEvent onUpdate_;
    TNotifyEvent onChange_;
    TComponent* actionComponent_ = nullptr;
    std::vector<TBasicActionLink*> clients_;
};

class TContainedAction : public TBasicAction {
    MG_CLASS(TContainedAction, TBasicAction)

    explicit TContainedAction(TComponent* owner);
    ~TContainedAction() override;

    static void Publish(TPublisher<TContainedAction>& p);

    // The list sees the execution first; then the action's own OnExecute.
    bool Execute() override;
    bool Update() override;

    [[nodiscard]] TCustomActionList* ActionList() const { return actionList_; }
    void SetActionList(TCustomActionList* list);
    [[nodiscard]] const AnsiString& Category() const { return category_; }
    void SetCategory(const AnsiString& value);
    // The position in its list (-1 without one); setting moves it there.
    [[nodiscard]] int Index() const;
    void SetIndex(int value);

    // Streaming: an action is written inside its list.
    [[nodiscard]] bool HasParent() override { return actionList_ != nullptr; }
    [[nodiscard]] TComponent* GetParentComponent() override;
    void SetParentComponent(TComponent* parent) override;

private:
    friend class TCustomActionList;
    TCustomActionList* actionList_ = nullptr;
    AnsiString category_;
};

class TCustomAction : public TContainedAction {
    MG_CLASS(TCustomAction, TContainedAction)

    explicit TCustomAction(TComponent* owner);

    static void Publish(TPublisher<TCustomAction>& p);

    // Updates first; executes only when enabled (AutoCheck flips Checked).
    bool Execute() override;

    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] bool Checked() const { return checked_; }
    void SetChecked(bool value);
    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value);
    [[nodiscard]] const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& value);
    [[nodiscard]] int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    [[nodiscard]] TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut value);
    [[nodiscard]] int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    [[nodiscard]] bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool value) { autoCheck_ = value; }
    [[nodiscard]] int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }
    void SetOnExecute(const TNotifyEvent& handler) override;

    // The list's images (nullptr without a list or images).
    [[nodiscard]] TCustomImageList* Images() const;

private:
    AnsiString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    AnsiString hint_;
    int imageIndex_ = -1;
    TShortCut shortCut_ = 0;
    int groupIndex_ = 0;
    bool autoCheck_ = false;
    int helpContext_ = 0;
    bool checking_ = false;
};

class TAction : public TCustomAction {
    MG_CLASS(TAction, TCustomAction)
    using TCustomAction::TCustomAction;
};

// ===== Lists ===============================================================

class TCustomActionList : public TComponent {
    MG_CLASS(TCustomActionList, TComponent)

    explicit TCustomActionList(TComponent* owner);
    ~TCustomActionList() override;

    static void Publish(TPublisher<TCustomActionList>& p);

    [[nodiscard]] int ActionCount() const { return static_cast<int>(actions_.size()); }
    // Raises EListError "List index out of bounds (N)" outside the list.
    [[nodiscard]] TContainedAction* Actions(int index) const;
    void AddAction(TContainedAction* action);
    void RemoveAction(TContainedAction* action);

    // OnExecute / OnUpdate of the list; true when it handled the action.
    virtual bool ExecuteAction(TBasicAction* action);
    virtual bool UpdateAction(TBasicAction* action);
    // Updates every action (as the application does when idle).
    void UpdateActions();

    [[nodiscard]] TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    [[nodiscard]] const TActionEvent& OnExecute() const { return onExecute_; }
    void SetOnExecute(const TActionEvent& handler) { onExecute_ = handler; }
    [[nodiscard]] const TActionEvent& OnUpdate() const { return onUpdate_; }
    void SetOnUpdate(const TActionEvent& handler) { onUpdate_ = handler; }
    [[nodiscard]] const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(const TNotifyEvent& handler) { onChange_ = handler; }

    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    virtual void Change();

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> actions_;
    TCustomImageList* images_ = nullptr;
    TActionEvent onExecute_;
    TActionEvent onUpdate_;
    TNotifyEvent onChange_;
};

class TActionList : public TCustomActionList {
    MG_CLASS(TActionList, TCustomActionList)
    using TCustomActionList::TCustomActionList;
};

// Registers the action classes for form streams.
void ActionListInit();
