// An empty window of its class: the start-up creates it in its place, and
// nothing shows it (the service has no subscription page).
#pragma once

#include "platform/vcl/Form.h"

class TsubscribeForm : public TForm {
    MG_CLASS(TsubscribeForm, TForm)

    explicit TsubscribeForm(TComponent* owner) : TForm(owner) {}
};

// The application's instance.
extern TsubscribeForm* subscribeForm;
