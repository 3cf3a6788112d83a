// TMonthCalendar: a month view for choosing one day. A title with the month
// and the year between a previous-month and a next-month button, the
// day-of-week headings, six weeks of days (the days of the months before and
// after in grey), today framed in red and, under the weeks, "Today:" with
// today's date. The selected day is filled with the highlight colour.
//
// The user moves the selection with the mouse (a click on a day, on a grey
// day of the month before or after, or on the today line) and with the keys
// (Left and Right a day, Up and Down a week, PgUp and PgDn a month, with Ctrl
// a year, Home and End the month's first and last day); the month shown
// follows the selection, and the month buttons move both by a month. Each
// change by the user fires OnChange; a click on a day or on the today line
// fires OnClick after it. Writes from code fire nothing. MinDate and MaxDate
// (0 = no bound) keep the selection inside them; the days outside are grey
// and cannot be chosen.
//
// The date picker drops a calendar of its own for its date kind
// (DateTimePicker.cpp): it uses the hit test, the layout and the tracking
// steps below without the focus.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/vcl/CustomControl.h"

enum TCalDayOfWeek {
    dowMonday,
    dowTuesday,
    dowWednesday,
    dowThursday,
    dowFriday,
    dowSaturday,
    dowSunday,
    dowLocaleDefault
};
const TTypeInfo& EnumTypeInfo(TCalDayOfWeek);

// What lies under a point of a month calendar.
enum class TCalendarHit { Nowhere, PrevButton, NextButton, Title, DayHeading, Day, TodayLine };

class TMonthCalendar : public TCustomControl {
    MG_CLASS(TMonthCalendar, TCustomControl)

    // Today selected; the size it needs with its font.
    explicit TMonthCalendar(TComponent* owner);

    static void Publish(TPublisher<TMonthCalendar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- The selection and the month shown ------------------------------------
    // The selected day (a whole day).
    [[nodiscard]] TDateTime Date() const { return date_; }
    // From code: the whole day, kept inside MinDate..MaxDate, and its month
    // shown; no event.
    void SetDate(TDateTime value);
    // The month shown.
    [[nodiscard]] int ShownYear() const { return year_; }
    [[nodiscard]] int ShownMonth() const { return month_; }
    [[nodiscard]] TDateTime MinDate() const { return minDate_; }
    void SetMinDate(TDateTime value);
    [[nodiscard]] TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(TDateTime value);
    [[nodiscard]] TCalDayOfWeek FirstDayOfWeek() const { return firstDayOfWeek_; }
    void SetFirstDayOfWeek(TCalDayOfWeek value);
    [[nodiscard]] bool ShowToday() const { return showToday_; }
    void SetShowToday(bool value);
    [[nodiscard]] bool ShowTodayCircle() const { return showTodayCircle_; }
    void SetShowTodayCircle(bool value);

    // --- Layout (client coordinates) ------------------------------------------
    // The size that shows everything with the current font.
    [[nodiscard]] SIZE MinimumSize();
    [[nodiscard]] RECT PrevButtonRect();
    [[nodiscard]] RECT NextButtonRect();
    // The cell of a day among the six weeks shown; empty when it is not shown.
    [[nodiscard]] RECT DayRect(TDateTime day);
    // The today line under the weeks (empty without ShowToday).
    [[nodiscard]] RECT TodayRect();
    // What lies at the point; `day` gets the day of a Day hit and today for
    // the today line.
    [[nodiscard]] TCalendarHit HitTestAt(POINT at, TDateTime* day = nullptr);

    // --- The user's moves (what keys and clicks do) ----------------------------
    // Selects the day as the user does: kept inside MinDate..MaxDate, its
    // month shown, OnChange when the day changed.
    void SelectByUser(TDateTime day);
    // The selection moved by months (PgUp, PgDn, the month buttons): the
    // day is clipped to the new month's end.
    void MoveMonths(int months);

    TNotifyEvent OnChange;
    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }

protected:
    // OnChange.
    virtual void Change();
    // A click ended on the days or the today line, the selection on `day`:
    // the default fires OnClick.
    virtual void DayClicked(TDateTime day);
    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;

    // The tracking steps of the left button, client coordinates: a press on
    // a month button moves the month, on a day or the today line selects it;
    // the selection then follows the mouse over the month's days until the
    // release, which ends on DayClicked with the selected day when it is
    // over the days or the today line.
    void TrackPress(POINT at);
    void TrackMove(POINT at);
    void TrackRelease(POINT at);
    [[nodiscard]] bool Tracking() const { return tracking_; }
    void CancelTracking() { tracking_ = false; }

    void WMLButtonDown(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void CMFontChanged(TMessage& message);

private:
    // Where things are, measured in the font (kept until the font changes).
    struct TLayout {
        int cellWidth = 0;
        int cellHeight = 0;
        int margin = 0;
        int titleHeight = 0;
        int headingTop = 0;
        int weeksTop = 0;
        int todayTop = 0;
        int todayHeight = 0;
        SIZE size{0, 0};
    };
    [[nodiscard]] const TLayout& Layout();
    // The first day of the six weeks shown.
    [[nodiscard]] TDateTime FirstShownDay() const;
    [[nodiscard]] int FirstWeekday() const;
    [[nodiscard]] TDateTime Clamp(TDateTime day) const;
    [[nodiscard]] bool Selectable(TDateTime day) const;
    void ShowMonthOf(TDateTime day);

    TDateTime date_ = 0;
    int year_ = 1899;
    int month_ = 12;
    TDateTime minDate_ = 0;
    TDateTime maxDate_ = 0;
    TCalDayOfWeek firstDayOfWeek_ = dowLocaleDefault;
    bool showToday_ = true;
    bool showTodayCircle_ = true;
    bool tracking_ = false;
    bool layoutValid_ = false;
    TLayout layout_;
};
