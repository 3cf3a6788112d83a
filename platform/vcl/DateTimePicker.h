// TDateTimePicker: an edit-like box that holds one full TDateTime and shows
// its date (short date, with a drop-down calendar) or its time. Code writes
// store exactly the value given and fire no OnChange; the user's changes fire
// it. A day picked in the calendar keeps the time part, and a time changed by
// keys keeps the date part.
//
// Keys on the closed box: the selected field (day, month, year or hour,
// minute, second, in the order of the format) is shown highlighted while the
// box has the focus; Left and Right (and the separator key) move between the
// fields, Up and Down (and the time kind's up and down halves) step the field
// inside its range, and digits typed into
// it set it: a day, month, hour, minute or second takes two digits (or one
// that no second digit could follow, as 4 for a month), a year four, and the
// selection then moves to the next field. A day past the month's end is cut to
// it; a number the field cannot hold (a month 13) starts again from the last
// digit. A year left with one or two digits is placed in the hundred years
// that two-digit years are read in, three digits are the year itself.
//
// The drop-down calendar (the date kind): a month calendar in a pop-up window
// of its own under the box, opened by a click on the button, F4 or Alt+Down,
// showing the box's date. While it is open the box keeps the focus and the
// calendar the mouse: the arrow keys, PgUp/PgDn and Home/End move the
// calendar's day, Enter or a click on a day picks it (the date part changes,
// the time part stays, OnChange fires when the date differs) and closes it;
// Escape, F4, Alt+Up, a click outside or the loss of the focus (another window
// or program activated) close it without a change. OnDropDown fires before it
// shows, OnCloseUp after it closed (after a pick's OnChange).
//
// Ownership: the picker owns its drop-down calendar (as a component).
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/vcl/CustomControl.h"

#include <string>
#include <vector>

class TDropDownCalendar;
class TMonthCalendar;

enum TDateTimeKind { dtkDate, dtkTime };
const TTypeInfo& EnumTypeInfo(TDateTimeKind);
enum TDTDateFormat { dfShort, dfLong };
const TTypeInfo& EnumTypeInfo(TDTDateFormat);

class TDateTimePicker : public TCustomControl {
    MG_CLASS(TDateTimePicker, TCustomControl)

    // 186 x 21, the date kind, today at midnight.
    explicit TDateTimePicker(TComponent* owner);
    ~TDateTimePicker() override;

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

    // The field the keys change (0 = first field of the text).
    [[nodiscard]] int SelectedField() const { return field_; }
    // Where each field's text lies in the box (client coordinates), in the
    // order of the text.
    [[nodiscard]] std::vector<RECT> FieldRects();

    // The drop-down calendar of the date kind. Opening it from code fires
    // OnDropDown as the user's opening does; closing it from code changes
    // nothing and fires OnCloseUp.
    [[nodiscard]] bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool value);
    // The month calendar the box drops (its window is a pop-up).
    [[nodiscard]] TMonthCalendar* CalendarControl() const;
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
    friend class TDropDownCalendar;

    virtual void Change();
    void Paint() override;
    void DestroyWnd() override;

    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;

    void WMLButtonDown(TMessage& message);
    void WMSysKeyDown(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void CMEnabledChanged(TMessage& message);

private:
    // The date kind's drop-down button, the time kind's up and down halves.
    [[nodiscard]] RECT ButtonArea();
    // The format of the text shown.
    [[nodiscard]] const std::string& Format() const;
    // The letters of the fields in the order of the text ("dmy", "hns").
    [[nodiscard]] std::string Fields() const;
    // Moves the selected field by delta (wrapping inside the field's range)
    // as the user's change.
    void StepField(int delta);
    // A digit typed into the selected field.
    void TypeDigit(int digit);
    // Ends the digits typed into the field (a short year is placed then).
    void EndTyping();
    // Selects another field (wrapping), ending the typing.
    void SelectField(int index);
    // Sets one field of the value as the user's change; the day is cut to
    // the month's end.
    void SetFieldByUser(char field, int value);
    void UserSet(TDateTime value);
    // Closes the calendar; `pick` takes its day as the user's pick.
    void CloseCalendar(bool pick);

    TDateTime dateTime_ = 0;
    TDateTimeKind kind_ = dtkDate;
    TDTDateFormat dateFormat_ = dfShort;
    int field_ = 0;
    // The digits typed into the selected field so far.
    std::string typed_;
    bool droppedDown_ = false;
    TDropDownCalendar* calendar_ = nullptr;  // owned as a component
};
