// The user's preferences: sounds, alerts, bringing the program to front,
// the expert advisor's settings and the broker's lot granularity.
//
// The preferences live on the command server (get-user-preferences and
// set-user-preferences) and in the local settings, which the rest of the
// program reads. The reply after login fills the local settings and the
// controls while the window is hidden; the menu shows it in mode 0. For an
// account that may use only the expert advisor the window is the whole
// program (mode 1): the main window is pushed off the screen, the
// preferences are asked for again, and closing the window ends the program.
#pragma once

#include "platform/vcl/Form.h"

class TLabel;
class TPanel;
class TQuery;
class TsuiButton;
class TsuiCheckBox;
class TsuiComboBox;
class TsuiForm;
class TsuiPageControl;
class TsuiRadioButton;
class TsuiTabSheet;
class TserverDM;

class TUserPreferencesForm : public TForm {
    MG_CLASS(TUserPreferencesForm, TForm)

    explicit TUserPreferencesForm(TComponent* owner);
    static void Publish(TPublisher<TUserPreferencesForm>& p);

    // Prepares the window for the mode (0 full preferences, 1 expert
    // advisor only) and shows it modally. Until a load has answered since
    // one failed, the window asks again, and says so and keeps its Apply
    // unavailable when that fails too: it never saves values it did not load.
    void ShowMode(int mode);
    // Posts get-user-preferences for the session (the login's request, and
    // the windows' own); false when it did not reach the server, and the
    // preferences count as not loaded until a reply comes.
    bool RequestPreferences();
    // GET-USER-PREFERENCES: each key (or its default) into the local
    // settings, MT4Granted also into the main window, then the controls.
    void CommandGetUserPreferences(const AnsiString& command, const AnsiString& value);
    // SET-USER-PREFERENCES: the save's answer, its result ("0" when the
    // server stored the settings) and the message it may carry.
    void CommandSetUserPreferences(const AnsiString& command, const AnsiString& value);
    // Registers the reply handlers above with the module.
    static void RegisterCommandHandlers(TserverDM& module);
    // The controls and the tabs shown, from the local settings.
    void LoadControls();
    // set-user-preferences, posted twice 2000 ms apart, and the local
    // settings once the first post was answered with result 0; false
    // (after one message naming the failure, the window left open with the
    // choices) when the first post did not reach the server or its answer
    // is not a stored save.
    bool SavePreferences();
    // "Configured" in green or, with the expert advisor switched off,
    // "Not Configured" in red.
    void ShowLotsizeStatus();
    // The local lot sizes exist and none of them is "0".
    [[nodiscard]] bool LotsizeConfigured();

    void SaveButtonClick(TObject* sender);
    void cancelButtonClick(TObject* sender);
    void mt4_enabledCBClick(TObject* sender);
    void suiButton1Click(TObject* sender);
    void currencyCBChange(TObject* sender);
    void lotRBClick(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);

    [[nodiscard]] int Mode() const { return mode_; }

    TsuiForm* suiForm1 = nullptr;
    TsuiPageControl* pageControl = nullptr;
    TsuiTabSheet* generalTB = nullptr;
    TsuiTabSheet* adminTB = nullptr;
    TsuiTabSheet* mt4TB = nullptr;
    TsuiTabSheet* mt4brokerTB = nullptr;
    TsuiCheckBox* chatSoundCB = nullptr;
    TsuiCheckBox* loginSoundCB = nullptr;
    TsuiCheckBox* ticketSoundCB = nullptr;
    TsuiCheckBox* emailAlertsCB = nullptr;
    TsuiCheckBox* focusCB = nullptr;
    TsuiCheckBox* warningCB = nullptr;
    TsuiCheckBox* debugCB = nullptr;
    TsuiComboBox* currencyCB = nullptr;
    TLabel* statusLabel = nullptr;
    TsuiButton* suiButton1 = nullptr;
    TsuiCheckBox* mt4_enabledCB = nullptr;
    TsuiRadioButton* lotRB = nullptr;
    TsuiRadioButton* minilotRB = nullptr;
    TsuiRadioButton* microlotRB = nullptr;
    TsuiButton* SaveButton = nullptr;
    TsuiButton* cancelButton = nullptr;
    TPanel* LoadingPanel = nullptr;
    TQuery* miscQuery = nullptr;

private:
    // The granularity the radio buttons choose: the last checked of lots
    // (1), mini lots (2) and micro lots (3); "" when none is.
    [[nodiscard]] AnsiString CheckedLotSize() const;
    // Checks or clears "Enable MT4 Automated Trading" without its click
    // handler's questions.
    void SetExpertAdvisorChecked(bool checked);

    bool settingExpertAdvisor_ = false;
    // A request for the preferences failed and no reply has come since.
    bool loadFailed_ = false;
    // The answer to the save's first post.
    bool saveAnswered_ = false;
    AnsiString saveResult_;
    AnsiString saveMessage_;

    int mode_ = 0;
};

// The application's instance.
extern TUserPreferencesForm* UserPreferencesForm;
