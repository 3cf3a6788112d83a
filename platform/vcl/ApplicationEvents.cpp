// TApplicationEvents: joining and leaving the application's list.
#include "platform/vcl/ApplicationEvents.h"

// Registers with the global Application only when one exists; registered_ records that, so
// BeforeDestruction unregisters only what was registered.
TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner)
{
    if (Application != nullptr) {
        Application->RegisterEvents(this);
        registered_ = true;
    }
}

TApplicationEvents::~TApplicationEvents() = default;

void TApplicationEvents::BeforeDestruction()
{
    // Unregistering runs before the base class's BeforeDestruction. Clearing registered_
    // afterwards makes a second call do nothing.
    if (registered_ && Application != nullptr)
        Application->UnregisterEvents(this);
    registered_ = false;
    TComponent::BeforeDestruction();
}

// Exposes all six event fields as named properties, each read and written through its getter and
// setter pair.
void TApplicationEvents::Publish(TPublisher<TApplicationEvents>& p)
{
    p.Property("OnActivate", &TApplicationEvents::GetOnActivate, &TApplicationEvents::SetOnActivate);
    p.Property("OnDeactivate", &TApplicationEvents::GetOnDeactivate, &TApplicationEvents::SetOnDeactivate);
    p.Property("OnException", &TApplicationEvents::GetOnException, &TApplicationEvents::SetOnException);
    p.Property("OnHint", &TApplicationEvents::GetOnHint, &TApplicationEvents::SetOnHint);
    p.Property("OnIdle", &TApplicationEvents::GetOnIdle, &TApplicationEvents::SetOnIdle);
    p.Property("OnMessage", &TApplicationEvents::GetOnMessage, &TApplicationEvents::SetOnMessage);
}
