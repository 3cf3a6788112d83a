// Controls following actions: the link and TControl's action members.
#include "platform/vcl/ControlActionLink.h"

TControlActionLink::TControlActionLink(TControl* client) : TActionLink(client) {}

bool TControlActionLink::IsCaptionLinked()
{
    // Linked only while the control still shows the action's caption; once the control's caption
    // is set apart, the action's later captions no longer reach it.
    return inherited::IsCaptionLinked() && Control()->Caption() == Custom()->Caption();
}

bool TControlActionLink::IsEnabledLinked()
{
    return inherited::IsEnabledLinked() && Control()->Enabled() == Custom()->Enabled();
}

bool TControlActionLink::IsHintLinked()
{
    return inherited::IsHintLinked() && Control()->Hint() == Custom()->Hint();
}

bool TControlActionLink::IsVisibleLinked()
{
    return inherited::IsVisibleLinked() && Control()->Visible() == Custom()->Visible();
}

bool TControlActionLink::IsOnExecuteLinked()
{
    // OnExecute is linked only while the control's OnClick is the same handler as the action's
    // OnExecute.
    return inherited::IsOnExecuteLinked() && Control()->OnClick == Action()->OnExecute();
}

void TControlActionLink::SetCaption(const AnsiString& value)
{
    // Each setter passes the action's value on only while that property is still linked.
    if (IsCaptionLinked())
        Control()->SetCaption(value);
}

void TControlActionLink::SetEnabled(bool value)
{
    if (IsEnabledLinked())
        Control()->SetEnabled(value);
}

void TControlActionLink::SetHint(const AnsiString& value)
{
    if (IsHintLinked())
        Control()->SetHint(value);
}

void TControlActionLink::SetVisible(bool value)
{
    if (IsVisibleLinked())
        Control()->SetVisible(value);
}

void TControlActionLink::SetOnExecute(const TNotifyEvent& value)
{
    if (IsOnExecuteLinked())
        Control()->OnClick = value;
}

// ===== TControl's action members ===========================================

TBasicAction* TControl::Action() const
{
    return actionLink_ != nullptr ? actionLink_->Action() : nullptr;
}

void TControl::SetAction(TBasicAction* value)
{
    // The old action is asked to stop notifying this control when it is freed before the link
    // moves to another action or goes, so a freed old action never reaches this control.
    if (actionLink_ != nullptr && actionLink_->Action() != nullptr)
        actionLink_->Action()->RemoveFreeNotification(this);
    // A null action drops the link; the control keeps the caption, state and OnClick it last took
    // from the action.
    if (value == nullptr) {
        actionLink_.reset();
        return;
    }
    // The link is made once and kept across later actions; its OnChange goes through
    // DoActionChange.
    if (actionLink_ == nullptr) {
        actionLink_ = std::make_unique<TControlActionLink>(this);
        actionLink_->OnChange = MakeEvent<&TControl::DoActionChange>(this);
    }
    actionLink_->SetAction(value);
    value->FreeNotification(this);
    // While the control loads, ActionChange fills only the properties that are still at their
    // defaults, so values streamed in beforehand survive.
    ActionChange(value, HasState(csLoading));
}

void TControl::InitiateAction()
{
    if (actionLink_ != nullptr)
        actionLink_->Update();
}

bool TControl::ExecuteAction(TBasicAction* action)
{
    if (action == nullptr || !action->HandlesTarget(this))
        return false;
    action->ExecuteTarget(this);
    return true;
}

bool TControl::UpdateAction(TBasicAction* action)
{
    if (action == nullptr || !action->HandlesTarget(this))
        return false;
    action->UpdateTarget(this);
    return true;
}

void TControl::DoActionChange(TObject* sender)
{
    // Changes from any action other than the current one are ignored.
    if (sender == Action())
        ActionChange(sender, false);
}

void TControl::ActionChange(TObject* sender, bool checkDefaults)
{
    auto* action = dynamic_cast<TCustomAction*>(sender);
    // Only a TCustomAction carries the caption, state, hint and OnExecute; any other action
    // changes nothing.
    if (action == nullptr)
        return;
    // With checkDefaults set, a property is replaced only at its default: an empty caption or
    // hint, Enabled or Visible still true, OnClick unassigned. For example, a loaded control
    // captioned "Save" keeps "Save", and one loaded disabled stays disabled.
    if (!checkDefaults || Caption().empty())
        SetCaption(action->Caption());
    if (!checkDefaults || Enabled())
        SetEnabled(action->Enabled());
    if (!checkDefaults || Hint().empty())
        SetHint(action->Hint());
    if (!checkDefaults || Visible())
        SetVisible(action->Visible());
    if (!checkDefaults || !OnClick.Assigned())
        OnClick = action->OnExecute();
}
