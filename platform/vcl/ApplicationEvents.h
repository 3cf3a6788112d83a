// TApplicationEvents: a component that receives the application's events
// (messages before dispatch, exceptions, idle, hints, activation). Any number
// may exist at once; each sees every message, in creation order, until one
// sets Handled.
#pragma once

#include "platform/vcl/Application.h"

class TApplicationEvents : public TComponent {
    MG_CLASS(TApplicationEvents, TComponent)

    explicit TApplicationEvents(TComponent* owner);
    ~TApplicationEvents() override;
    void BeforeDestruction() override;

    static void Publish(TPublisher<TApplicationEvents>& p);

    TMessageEvent OnMessage;
    TExceptionEvent OnException;
    TIdleEvent OnIdle;
    TNotifyEvent OnHint;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    [[nodiscard]] TMessageEvent GetOnMessage() const { return OnMessage; }
    void SetOnMessage(const TMessageEvent& e) { OnMessage = e; }
    [[nodiscard]] TExceptionEvent GetOnException() const { return OnException; }
    void SetOnException(const TExceptionEvent& e) { OnException = e; }
    [[nodiscard]] TIdleEvent GetOnIdle() const { return OnIdle; }
    void SetOnIdle(const TIdleEvent& e) { OnIdle = e; }
    [[nodiscard]] TNotifyEvent GetOnHint() const { return OnHint; }
    void SetOnHint(const TNotifyEvent& e) { OnHint = e; }
    [[nodiscard]] TNotifyEvent GetOnActivate() const { return OnActivate; }
    void SetOnActivate(const TNotifyEvent& e) { OnActivate = e; }
    [[nodiscard]] TNotifyEvent GetOnDeactivate() const { return OnDeactivate; }
    void SetOnDeactivate(const TNotifyEvent& e) { OnDeactivate = e; }

private:
    bool registered_ = false;
};
