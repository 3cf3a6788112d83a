// TDateTimePicker: an edit-like box that holds one full TDateTime and shows
// its date (short date, with a drop-down calendar) or its time. Code writes
// store exactly the value given and fire no OnChange; the user's changes (the
// arrow keys on the selected field, a day picked in the calendar) fire it. A
// day picked in the calendar keeps the time part, and a time changed by keys
// keeps the date part.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/vcl/CustomControl.h"

enum TDateTimeKind { dtkDate, dtkTime };
const TTypeInfo& EnumTypeInfo(TDateTimeKind);
enum TDTDateFormat { dfShort, dfLong };
const TTypeInfo& EnumTypeInfo(TDTDateFormat);

class TDateTimePicker : public TCustomControl {
    MG_CLASS(TDateTimePicker, TCustomControl)

    // 186 x 21, the date kind, today at midnight.
    explicit TDateTimePicker(TComponent* owner);

    static void Publish(TPublisher<TDateTimePicker>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TDateTime DateTime() const { return dateTime_; }
    void SetDateTime(TDateTime value);
    // The whole-day part; writing it keeps the time part.
    [[nodiscard]] TDateTime Date() const;
    void SetDate(TDateTime value);
    // The time-of-day part; writing it keeps the date part.
    [[nodiscard]] TDateTime Time() const;
    void SetTime(TDateTime value);

    [[nodiscard]] TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind value);
    [[nodiscard]] TDTDateFormat DateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat value);

    // The text shown: the short (or long) date for the date kind, the long
    // time for the time kind, in the current format settings.
    [[nodiscard]] std::string Text() const;

    // The field the arrow keys change (0 = first field of the text); Left and
    // Right move it.
    [[nodiscard]] int SelectedField() const { return field_; }

    // The drop-down calendar of the date kind (F4, Alt+Down or a click on the
    // button opens it; Escape or a pick closes it).
    [[nodiscard]] bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool value);
    // The user's pick of a day in the open calendar: the date part becomes
    // that day, the time part stays, the calendar closes, OnChange fires.
    // False (and nothing changes) for a day that does not exist.
    bool PickDate(int year, int month, int day);
    // The drop-down button's rectangle (empty for the time kind).
    [[nodiscard]] RECT ButtonRect();

    TNotifyEvent OnChange;
    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }
    TNotifyEvent OnCloseUp;
    [[nodiscard]] TNotifyEvent GetOnCloseUp() const { return OnCloseUp; }
    void SetOnCloseUp(const TNotifyEvent& e) { OnCloseUp = e; }
    TNotifyEvent OnDropDown;
    [[nodiscard]] TNotifyEvent GetOnDropDown() const { return OnDropDown; }
    void SetOnDropDown(const TNotifyEvent& e) { OnDropDown = e; }

protected:
    virtual void Change();
    void Paint() override;

    void WMLButtonDown(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMSysKeyDown(TMessage& message);
    void WMGetDlgCode(TMessage& message);

private:
    // Moves the selected field by delta (wrapping inside the field's range)
    // as the user's change.
    void StepField(int delta);
    void UserSet(TDateTime value);

    TDateTime dateTime_ = 0;
    TDateTimeKind kind_ = dtkDate;
    TDTDateFormat dateFormat_ = dfShort;
    int field_ = 0;
    bool droppedDown_ = false;
};
