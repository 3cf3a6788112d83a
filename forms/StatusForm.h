// The progress window: a list of progress lines and a bar from 0 to 100 that
// report long synchronous work on the GUI thread (the initialisation after
// login, the start-up downloads, the preferences window). It can close
// itself when the bar is full; its Exit button ends the application.
//
// The one instance is created at start and lives for the whole run; Start
// shows it again for every piece of work.
#pragma once

#include "platform/vcl/Form.h"

class TPanel;
class TsuiButton;
class TsuiForm;
class TsuiMemo;
class TsuiProgressBar;

class TStatusForm : public TForm {
    MG_CLASS(TStatusForm, TForm)

    explicit TStatusForm(TComponent* owner);
    static void Publish(TPublisher<TStatusForm>& p);

    // Empties the lines, sets the bar to 0 of 0..100, shows the window and
    // lets it paint before the caller's work goes on. `text` is not shown.
    void Start(const AnsiString& text, bool closeWhenDone);
    // Appends one line; it is painted at the caller's next message processing.
    void AddLine(const AnsiString& text);
    // Advances the bar by `n`. Reaching 100 (or being there already) clamps
    // the bar to 100, blocks for 500 ms, enables Exit and, when Start asked
    // for it, closes the window with the result OK.
    void Step(int n);
    // Exit: the result OK, the window closed, the application terminated.
    void CloseButtonClick(TObject* sender);

    [[nodiscard]] bool CloseWhenDone() const { return closeWhenDone_; }

    TsuiForm* suiForm1 = nullptr;
    TsuiMemo* messageEdit = nullptr;
    TsuiProgressBar* ProgressBar = nullptr;
    TPanel* bottomPanel = nullptr;
    TsuiButton* CloseButton = nullptr;

private:
    bool closeWhenDone_ = false;
};

// The application's instance.
extern TStatusForm* StatusForm;
