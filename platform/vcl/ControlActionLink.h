// TControlActionLink: the link through which a control follows its action
// (Caption, Enabled, Hint, Visible, and OnClick as the action's OnExecute),
// and the definitions of TControl's action members (Control.h declares
// them; they live here with the link).
#pragma once

#include "platform/vcl/ActionList.h"
#include "platform/vcl/Control.h"

class TControlActionLink : public TActionLink {
    MG_CLASS(TControlActionLink, TActionLink)

    explicit TControlActionLink(TControl* client);

    // Linked while the control still shows the action's value.
    [[nodiscard]] bool IsCaptionLinked() override;
    [[nodiscard]] bool IsEnabledLinked() override;
    [[nodiscard]] bool IsHintLinked() override;
    [[nodiscard]] bool IsVisibleLinked() override;
    [[nodiscard]] bool IsOnExecuteLinked() override;

    void SetCaption(const AnsiString& value) override;
    void SetEnabled(bool value) override;
    void SetHint(const AnsiString& value) override;
    void SetVisible(bool value) override;
    void SetOnExecute(const TNotifyEvent& value) override;

private:
    [[nodiscard]] TControl* Control() const { return static_cast<TControl*>(client_); }
    [[nodiscard]] TCustomAction* Custom() const { return dynamic_cast<TCustomAction*>(Action()); }
};
