// The service-wide settings: the trading status and the greeting users see
// at login. Administrators edit them here; the window writes them to the
// signal database's resource_tbl and tells the command server, which sends
// every other session a notice to fetch them again.
//
// The same unit keeps every client's local copy of the two settings: it
// asks the command server for them and stores what the reply (or the
// notice) carries, then has the main window show the trading status.
//
// Created at start-up as the last form and kept for the whole run; the
// request and the reply handler work whether or not the window is shown.
#pragma once

#include "platform/vcl/Form.h"

#include <functional>

class TLabel;
class TPanel;
class TsuiButton;
class TsuiComboBox;
class TsuiForm;
class TsuiMemo;
class TsuiPageControl;
class TsuiTabSheet;
class TserverDM;

class TSystemSettingsForm : public TForm {
    MG_CLASS(TSystemSettingsForm, TForm)

    explicit TSystemSettingsForm(TComponent* owner);
    static void Publish(TPublisher<TSystemSettingsForm>& p);

    // The first tab, the stored trading status (index 0 when it is not a
    // usable number) and the stored greeting as it stands. A failed read
    // raises, and the window does not open.
    void FormShow(TObject* sender);
    // Save: the settings this window changed written, each only while its
    // row is as the window loaded it; set-system-settings posted, result OK.
    // A setting the window left alone is not written, so another
    // administrator's change of it stays. A setting changed here and by
    // someone else since the window loaded it writes nothing at all: the
    // window says so and shows the settings as they are on the server.
    void suiButton1Click(TObject* sender);
    // Cancel: the result Cancel; nothing is written.
    void suiButton2Click(TObject* sender);

    // Posts get-system-settings for the logged-in user.
    static void RequestSystemSettings();
    // The GET-SYSTEM-SETTINGS reply and the REFRESH-SYSTEM-SETTINGS notice:
    // both fields into the local settings, then the main window's trading
    // status. A missing field is reported with the whole value and ends it.
    static void CommandGetSystemSettings(const AnsiString& command, const AnsiString& value);
    // Registers the reply and notice handlers above with the module.
    static void RegisterCommandHandlers(TserverDM& module);

    // The main window's trading status display, run after the local copy
    // changed; the main window sets it.
    static inline std::function<void()> ShowTradingStatus;

    TsuiForm* suiForm1 = nullptr;
    TsuiPageControl* PageControl = nullptr;
    TsuiTabSheet* TradingTab = nullptr;
    TsuiTabSheet* GreetingTab = nullptr;
    TsuiComboBox* tradingStatusCB = nullptr;
    TsuiMemo* greetingMemo = nullptr;
    TPanel* bottomPanel = nullptr;
    TsuiButton* suiButton1 = nullptr;
    TsuiButton* suiButton2 = nullptr;

private:
    // A setting as the window loaded it.
    struct TLoadedSetting {
        // The text Save writes of what the window showed.
        AnsiString shown;
        // The stamp of its row (see TRowStamp); empty when it had none.
        AnsiString stamp;
        // When its row was written last, as the row tells.
        AnsiString storedAt;
    };

    // Reads both settings with their rows' stamps into the controls; a
    // failed read raises.
    void LoadSettings();
    // The writes of Save in one transaction; false when a setting was
    // refused (nothing written, the window reloaded and the refusal said).
    bool SaveSettings();

    TLoadedSetting status_;
    TLoadedSetting greeting_;
};

// The application's instance.
extern TSystemSettingsForm* SystemSettingsForm;
