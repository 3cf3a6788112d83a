// The log viewer ("Log Entry"): one entry of the local event log, its type,
// code location, message and timestamp in read-only boxes, shown modally
// from a double click on the main window's log list.
#pragma once

#include "platform/vcl/Form.h"

#include <cstdint>

class TQuery;
class TsuiButton;
class TsuiEdit;
class TsuiForm;
class TsuiMemo;

class TViewLogForm : public TForm {
    MG_CLASS(TViewLogForm, TForm)

    explicit TViewLogForm(TComponent* owner);
    static void Publish(TPublisher<TViewLogForm>& p);

    // Reads the entry of that log_id and shows it modally; an id that no
    // entry has (one deleted meanwhile) gives the message "Record Not Found!"
    // and no window. An event type outside 0..4 leaves the type box as it
    // was.
    void ShowLogRecord(std::int64_t logId);
    // Close.
    void suiButton1Click(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiEdit* typeEdit = nullptr;
    TsuiEdit* locationEdit = nullptr;
    TsuiMemo* messageEdit = nullptr;
    TsuiEdit* timestampEdit = nullptr;
    TsuiButton* suiButton1 = nullptr;
    // On the local store "local_db".
    TQuery* logQuery = nullptr;
};

// The application's instance.
extern TViewLogForm* ViewLogForm;
