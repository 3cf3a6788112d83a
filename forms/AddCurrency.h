// An empty window of its class for now: the start-up creates it in its place,
// and its own layout and behaviour come with the window's work.
#pragma once

#include "platform/vcl/Form.h"

class TAddCurrencyForm : public TForm {
    MG_CLASS(TAddCurrencyForm, TForm)

    explicit TAddCurrencyForm(TComponent* owner) : TForm(owner) {}
};

// The application's instance.
extern TAddCurrencyForm* AddCurrencyForm;
