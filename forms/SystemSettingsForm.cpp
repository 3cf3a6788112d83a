// The application's instance of TSystemSettingsForm.
#include "forms/SystemSettingsForm.h"

#include "app/MainFormSrc.h"
#include "app/server_DM.h"
#include "platform/vcl/Application.h"

TSystemSettingsForm* SystemSettingsForm = nullptr;

void TSystemSettingsForm::RequestSystemSettings()
{
    Application->ProcessMessages();
    serverDM->PostCommand(serverDM->Endpoint, "command=get-system-settings&username=" + MainForm->username +
                                                  "&session_id=" + MainForm->sessionId);
}
