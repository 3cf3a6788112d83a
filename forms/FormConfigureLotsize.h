// An empty window of its class for now: the start-up creates it in its place,
// and its own layout and behaviour come with the window's work.
#pragma once

#include "platform/vcl/Form.h"

class TConfigureLotsizeForm : public TForm {
    MG_CLASS(TConfigureLotsizeForm, TForm)

    explicit TConfigureLotsizeForm(TComponent* owner) : TForm(owner) {}
};

// The application's instance.
extern TConfigureLotsizeForm* ConfigureLotsizeForm;
