// TMonthCalendar: the selection, the month shown, the layout, painting and
// the user's keys and clicks.
#include "platform/vcl/MonthCalendar.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/TextMeasure.h"
#include "platform/win/User.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Six rows always give 42 cells, which fit the longest case FirstShownDay can produce: seven days
// of the month before plus a 31-day month is 38 days.
constexpr int kWeeks = 6;
// The last day a calendar can show, 9999-12-31.
constexpr TDateTime kLastDay = 2958465.0;

// The right and bottom edges are excluded, so an empty rect such as {0, 0, 0, 0} contains no
// point. HitTestAt relies on this when TodayRect is empty because ShowToday is off.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// 0 = Monday .. 6 = Sunday.
int WeekdayOf(TDateTime day)
{
    return (DayOfWeek(day) + 5) % 7;
}

// A small triangle pointing left or right, centred in `r`.
void DrawArrow(TCanvas* canvas, const RECT& r, bool left, TColor color)
{
    // Column i runs from cy - i to cy + i + 1, so the four columns grow by two pixels each. For a
    // left arrow the short column sits at cx - 2, which makes the tip; for a right arrow it sits
    // at cx + 1.
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    canvas->Pen()->SetColor(color);
    for (int i = 0; i < 4; ++i) {
        const int x = left ? cx - 2 + i : cx + 1 - i;
        canvas->MoveTo(x, cy - i);
        canvas->LineTo(x, cy + i + 1);
    }
}

}  // namespace

const TTypeInfo& EnumTypeInfo(TCalDayOfWeek)
{
    // The names follow the enum's order, so each value indexes its own name and dowLocaleDefault
    // is 7. The table is built once, on the first call.
    static const TTypeInfo info =
        MakeEnumTypeInfo("TCalDayOfWeek", {"dowMonday", "dowTuesday", "dowWednesday", "dowThursday", "dowFriday",
                                           "dowSaturday", "dowSunday", "dowLocaleDefault"});
    return info;
}

// Setting date_ before ShowMonthOf means the month shown is today's. The starting year_ and month_
// of 1899-12 make that call see a change. The size comes from the layout of the current font.
TMonthCalendar::TMonthCalendar(TComponent* owner) : TCustomControl(owner)
{
    // Every press is a press: a quick second click on another day selects it.
    controlStyle_ = {csCaptureMouse, csOpaque};
    SetTabStop(true);
    tabStopByDefault_ = true;
    SetColor(clWindow);
    date_ = ::Date();
    ShowMonthOf(date_);
    const SIZE size = MinimumSize();
    SetBounds(0, 0, size.cx, size.cy);
}

void TMonthCalendar::Publish(TPublisher<TMonthCalendar>& p)
{
    // Date has no default, so it is always written. For MinDate and MaxDate a default of 0 means
    // no bound.
    p.Property("Date", &TMonthCalendar::Date, &TMonthCalendar::SetDate);
    p.Property("MinDate", &TMonthCalendar::MinDate, &TMonthCalendar::SetMinDate).Default(0);
    p.Property("MaxDate", &TMonthCalendar::MaxDate, &TMonthCalendar::SetMaxDate).Default(0);
    p.Property("FirstDayOfWeek", &TMonthCalendar::FirstDayOfWeek, &TMonthCalendar::SetFirstDayOfWeek)
        .Default(dowLocaleDefault);
    p.Property("ShowToday", &TMonthCalendar::ShowToday, &TMonthCalendar::SetShowToday).Default(true);
    p.Property("ShowTodayCircle", &TMonthCalendar::ShowTodayCircle, &TMonthCalendar::SetShowTodayCircle).Default(true);
    p.Property("OnChange", &TMonthCalendar::GetOnChange, &TMonthCalendar::SetOnChange);
}

const TMessageMap& TMonthCalendar::MessageMap()
{
    // Messages missing from this table fall through to TCustomControl's map.
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TMonthCalendar::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TMonthCalendar::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TMonthCalendar::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TMonthCalendar::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TMonthCalendar::CMFontChanged>(CM_FONTCHANGED),
                                 });
    return map;
}

// ===== The selection and the month shown ====================================

TDateTime TMonthCalendar::Clamp(TDateTime day) const
{
    // The fraction is dropped first, then MinDate and MaxDate apply. Because MaxDate is applied
    // last, it wins when the bounds cross. Example: 45000.75 with no bounds gives 45000.
    day = std::clamp(std::trunc(day), MinDateTime, kLastDay);
    if (minDate_ != 0)
        day = std::max(day, std::trunc(minDate_));
    if (maxDate_ != 0)
        day = std::min(day, std::trunc(maxDate_));
    return day;
}

bool TMonthCalendar::Selectable(TDateTime day) const
{
    // A day passes only if Clamp leaves it unchanged, so a fractional day or a day past either
    // bound is not selectable.
    return day >= MinDateTime && day <= kLastDay && Clamp(day) == day;
}

// Only a change of year or month repaints.
void TMonthCalendar::ShowMonthOf(TDateTime day)
{
    int y = 0;
    int m = 0;
    int d = 0;
    DecodeDate(day, y, m, d);
    if (y == year_ && m == month_)
        return;
    year_ = y;
    month_ = m;
    Invalidate();
}

void TMonthCalendar::SetDate(TDateTime value)
{
    // NaN is ignored, so the selection and the month shown stay as they were.
    if (std::isnan(value))
        return;
    const TDateTime day = Clamp(value);
    // The month is shown even when the day is unchanged, which brings the view back to the
    // selection. No OnChange fires here.
    ShowMonthOf(day);
    if (day == date_)
        return;
    date_ = day;
    Invalidate();
}

void TMonthCalendar::SetMinDate(TDateTime value)
{
    // Re-clamping through SetDate moves the selection inside the new bound without firing
    // OnChange. The invalidate repaints the days that turned grey or black even when the date
    // stays the same. A value of 0 removes the bound.
    minDate_ = value;
    SetDate(date_);
    Invalidate();
}

void TMonthCalendar::SetMaxDate(TDateTime value)
{
    maxDate_ = value;
    SetDate(date_);
    Invalidate();
}

void TMonthCalendar::SetFirstDayOfWeek(TCalDayOfWeek value)
{
    // Only the order of the columns changes; cell widths do not, so the layout stays valid.
    firstDayOfWeek_ = value;
    Invalidate();
}

void TMonthCalendar::SetShowToday(bool value)
{
    if (value == showToday_)
        return;
    showToday_ = value;
    // todayHeight and the height of size depend on this flag, so the layout is rebuilt. The
    // control's bounds are not changed.
    layoutValid_ = false;
    Invalidate();
}

void TMonthCalendar::SetShowTodayCircle(bool value)
{
    showTodayCircle_ = value;
    Invalidate();
}

int TMonthCalendar::FirstWeekday() const
{
    // The program's locale starts its weeks on Monday, as the runtime's
    // start-of-week does.
    return firstDayOfWeek_ == dowLocaleDefault ? dowMonday : static_cast<int>(firstDayOfWeek_);
}

TDateTime TMonthCalendar::FirstShownDay() const
{
    const TDateTime first = EncodeDate(year_, month_, 1);
    // At least one day of the month before shows, as the weeks always do.
    int before = (WeekdayOf(first) - FirstWeekday() + 7) % 7;
    // When the 1st falls on the first weekday, a whole week of the month before is shown instead
    // of none.
    if (before == 0)
        before = 7;
    return first - before;
}

void TMonthCalendar::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

void TMonthCalendar::DayClicked(TDateTime)
{
    // The day is not used here; overrides receive it.
    Click();
}

// This works like SetDate, but OnChange fires after the repaint and only when the day actually
// changed.
void TMonthCalendar::SelectByUser(TDateTime day)
{
    if (std::isnan(day))
        return;
    day = Clamp(day);
    ShowMonthOf(day);
    if (day == date_)
        return;
    date_ = day;
    Invalidate();
    Change();
}

void TMonthCalendar::MoveMonths(int months)
{
    int y = 0;
    int m = 0;
    int d = 0;
    DecodeDate(date_, y, m, d);
    // This counts months from year 0. Example: 2024-01-31 with +1 gives total 24289, so year 2024,
    // month 2, and the day is clipped to min(31, 29) = 29.
    const int total = y * 12 + (m - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    // total is checked first because % on a negative total would give a month below 1. Outside
    // years 1..9999 nothing happens.
    if (total < 0 || year < 1 || year > 9999)
        return;
    SelectByUser(EncodeDate(year, month, std::min(d, DaysInAMonth(year, month))));
}

// ===== Layout ===============================================================

const TMonthCalendar::TLayout& TMonthCalendar::Layout()
{
    // The layout is cached until CMFontChanged or SetShowToday clears layoutValid_.
    if (layoutValid_)
        return layout_;
    const TFormatSettings& settings = FormatSettings();
    TFont bold;
    bold.Assign(Font());
    bold.SetStyle({fsBold});
    const int textHeight = TextExtentInFont(Font(), "0").cy;
    // A cell must fit a bold two-digit day and every short day name in the normal font.
    int widest = static_cast<int>(TextExtentInFont(&bold, "00").cx);
    for (const std::string& name : settings.ShortDayNames)
        widest = std::max(widest, static_cast<int>(TextExtentInFont(Font(), name).cx));
    int longestTitle = 0;
    for (const std::string& name : settings.LongMonthNames)
        longestTitle = std::max(longestTitle, static_cast<int>(TextExtentInFont(&bold, name + " 0000").cx));

    // Example with a text height of 13: cellHeight 16, titleHeight 24, headingTop 28, weeksTop 48,
    // todayTop 148, todayHeight 19, size.cy 171.
    TLayout l;
    l.cellWidth = widest + 6;
    l.cellHeight = textHeight + 3;
    l.margin = 6;
    l.titleHeight = textHeight + 11;
    l.headingTop = l.titleHeight + 4;
    l.weeksTop = l.headingTop + l.cellHeight + 4;
    l.todayTop = l.weeksTop + kWeeks * l.cellHeight + 4;
    l.todayHeight = showToday_ ? textHeight + 6 : 0;
    const int buttonWidth = l.titleHeight - 4;
    // The width is the wider of the seven cells plus margins and the title plus both buttons and
    // four margins. buttonWidth equals the width that PrevButtonRect and NextButtonRect produce:
    // titleHeight - 8 + 4.
    l.size.cx = std::max(2 * l.margin + 7 * l.cellWidth, longestTitle + 4 * l.margin + 2 * buttonWidth);
    // Without the today line, only 2 pixels are left under the weeks.
    l.size.cy = showToday_ ? l.todayTop + l.todayHeight + 4 : l.todayTop + 2;
    layout_ = l;
    layoutValid_ = true;
    return layout_;
}

SIZE TMonthCalendar::MinimumSize()
{
    return Layout().size;
}

RECT TMonthCalendar::PrevButtonRect()
{
    const TLayout& l = Layout();
    // Each button keeps 4 pixels of the title above and below it.
    const int height = l.titleHeight - 8;
    return {l.margin, 4, l.margin + height + 4, 4 + height};
}

RECT TMonthCalendar::NextButtonRect()
{
    const TLayout& l = Layout();
    // The button is placed from the client's right edge, so it follows the control's actual width
    // rather than the layout's size.
    const int width = ClientRect().right;
    const int height = l.titleHeight - 8;
    return {width - l.margin - height - 4, 4, width - l.margin, 4 + height};
}

RECT TMonthCalendar::DayRect(TDateTime day)
{
    const TLayout& l = Layout();
    const double index = std::trunc(day) - FirstShownDay();
    // The negated test also rejects NaN. Any day outside the 42 cells gets an empty rect.
    if (!(index >= 0 && index < 7 * kWeeks))
        return {0, 0, 0, 0};
    const int i = static_cast<int>(index);
    // The grid is centred in the client. Example: index 9 falls in row 1, column 2.
    const int left = (ClientRect().right - 7 * l.cellWidth) / 2 + (i % 7) * l.cellWidth;
    const int top = l.weeksTop + (i / 7) * l.cellHeight;
    return {left, top, left + l.cellWidth, top + l.cellHeight};
}

RECT TMonthCalendar::TodayRect()
{
    const TLayout& l = Layout();
    if (!showToday_)
        return {0, 0, 0, 0};
    const int left = (ClientRect().right - 7 * l.cellWidth) / 2;
    return {left, l.todayTop, left + 7 * l.cellWidth, l.todayTop + l.todayHeight};
}

TCalendarHit TMonthCalendar::HitTestAt(POINT at, TDateTime* day)
{
    const TLayout& l = Layout();
    const RECT client = ClientRect();
    if (!Inside(client, at))
        return TCalendarHit::Nowhere;
    if (Inside(PrevButtonRect(), at))
        return TCalendarHit::PrevButton;
    if (Inside(NextButtonRect(), at))
        return TCalendarHit::NextButton;
    // The buttons lie inside the title, so they are tested before it.
    if (at.y < l.titleHeight)
        return TCalendarHit::Title;
    const int left = (client.right - 7 * l.cellWidth) / 2;
    if (at.x >= left && at.x < left + 7 * l.cellWidth) {
        if (at.y >= l.headingTop && at.y < l.headingTop + l.cellHeight)
            return TCalendarHit::DayHeading;
        // Row and column come from integer division. The day can be any of the 42 cells, even past
        // the date range, so callers check Selectable.
        if (at.y >= l.weeksTop && at.y < l.weeksTop + kWeeks * l.cellHeight) {
            if (day != nullptr)
                *day = FirstShownDay() + ((at.y - l.weeksTop) / l.cellHeight) * 7 + (at.x - left) / l.cellWidth;
            return TCalendarHit::Day;
        }
    }
    // Points in the 4-pixel gaps between the heading, weeks and today line, or beside the grid,
    // fall through to here and then to Nowhere.
    if (Inside(TodayRect(), at)) {
        if (day != nullptr)
            *day = ::Date();
        return TCalendarHit::TodayLine;
    }
    return TCalendarHit::Nowhere;
}

void TMonthCalendar::CMFontChanged(TMessage& message)
{
    Inherited<TMonthCalendar>(message);
    // The cell sizes depend on the font, so the layout is measured again on the next use. The
    // bounds are not resized.
    layoutValid_ = false;
    Invalidate();
}

// ===== Painting =============================================================

void TMonthCalendar::Paint()
{
    const TFormatSettings& settings = FormatSettings();
    const TLayout& l = Layout();
    TCanvas* canvas = Canvas();
    const RECT client = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    canvas->Font()->Assign(Font());

    // The title: the month and the year between the two buttons.
    canvas->Brush()->SetColor(clActiveCaption);
    // The title band covers the full client width, under both buttons.
    canvas->FillRect({client.left, client.top, client.right, l.titleHeight});
    for (const bool prev : {true, false}) {
        RECT button = prev ? PrevButtonRect() : NextButtonRect();
        DrawFrameControl(canvas->Handle(), &button, DFC_BUTTON, DFCS_BUTTONPUSH);
        DrawArrow(canvas, button, prev, clBtnText);
    }
    canvas->Font()->SetStyle({fsBold});
    canvas->Font()->SetColor(clCaptionText);
    canvas->Brush()->SetStyle(bsClear);
    // month_ runs from 1 to 12, which is why the index is month_ - 1.
    const std::string title = settings.LongMonthNames[month_ - 1] + " " + std::to_string(year_);
    const SIZE titleSize = canvas->TextExtent(title);
    canvas->TextOut((client.right - titleSize.cx) / 2, (l.titleHeight - titleSize.cy) / 2, title);

    // The day-of-week headings over a line.
    const int left = (client.right - 7 * l.cellWidth) / 2;
    canvas->Font()->SetStyle({});
    canvas->Font()->SetColor(clActiveCaption);
    for (int column = 0; column < 7; ++column) {
        // ShortDayNames counts from Sunday.
        const std::string& name = settings.ShortDayNames[(FirstWeekday() + column + 1) % 7];
        const int x = left + column * l.cellWidth + (l.cellWidth - canvas->TextWidth(name)) / 2;
        canvas->TextOut(x, l.headingTop, name);
    }
    canvas->Pen()->SetColor(clGrayText);
    canvas->MoveTo(left, l.headingTop + l.cellHeight + 1);
    canvas->LineTo(left + 7 * l.cellWidth, l.headingTop + l.cellHeight + 1);

    // The six weeks.
    const TDateTime today = ::Date();
    const TDateTime first = FirstShownDay();
    for (int i = 0; i < 7 * kWeeks; ++i) {
        const TDateTime day = first + i;
        // Cells outside the date range stay blank, and DecodeDate never receives such a day.
        if (day < MinDateTime || day > kLastDay)
            continue;
        int y = 0;
        int m = 0;
        int d = 0;
        DecodeDate(day, y, m, d);
        const RECT cell = DayRect(day);
        const bool inMonth = m == month_;
        // The grey copies of the neighbouring months are never drawn as selected.
        const bool selected = inMonth && day == date_;
        if (selected) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(clHighlight);
            canvas->FillRect(cell);
        }
        // A day in the shown month that lies outside MinDate..MaxDate is drawn grey, like the days
        // of the months around it.
        canvas->Font()->SetColor(selected                     ? clHighlightText
                                 : inMonth && Selectable(day) ? Font()->Color()
                                                              : clGrayText);
        canvas->Brush()->SetStyle(bsClear);
        const std::string number = std::to_string(d);
        const SIZE size = canvas->TextExtent(number);
        canvas->TextOut(cell.left + (l.cellWidth - size.cx) / 2, cell.top + (l.cellHeight - size.cy) / 2, number);
        // FrameRect draws with the brush, so the brush is made solid red first.
        if (showTodayCircle_ && day == today) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(clRed);
            canvas->FrameRect(cell);
        }
        if (selected && Focused()) {
            RECT focus = cell;
            InflateRect(&focus, -2, -2);
            canvas->DrawFocusRect(focus);
        }
    }

    // The today line: a red frame as today's has, then the date.
    if (showToday_) {
        const RECT line = TodayRect();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clRed);
        // This frames the first cell's width of the line, matching the frame drawn around today's
        // cell.
        canvas->FrameRect({line.left + 3, line.top + 2, line.left + l.cellWidth - 3, line.bottom - 2});
        canvas->Font()->SetStyle({fsBold});
        canvas->Font()->SetColor(Font()->Color());
        canvas->Brush()->SetStyle(bsClear);
        const std::string text = "Today: " + FormatDateTime(settings.ShortDateFormat, today);
        canvas->TextOut(line.left + l.cellWidth + 2, line.top + (l.todayHeight - canvas->TextHeight(text)) / 2, text);
    }
    // The brush is left solid for any painting that follows.
    canvas->Brush()->SetStyle(bsSolid);
}

// ===== Mouse and keys =======================================================

void TMonthCalendar::TrackPress(POINT at)
{
    TDateTime day = 0;
    // The month buttons act on the press and start no tracking.
    switch (HitTestAt(at, &day)) {
    case TCalendarHit::PrevButton: MoveMonths(-1); break;
    case TCalendarHit::NextButton: MoveMonths(1); break;
    case TCalendarHit::Day:
    case TCalendarHit::TodayLine:
        // A day outside the bounds, including today on the today line, ignores the press. A grey
        // day of a neighbouring month is selectable and moves the weeks.
        if (!Selectable(day))
            break;
        tracking_ = true;
        SelectByUser(day);
        break;
    default: break;
    }
}

void TMonthCalendar::TrackMove(POINT at)
{
    if (!tracking_)
        return;
    // The selection follows the mouse over the month shown; days of the
    // months around would move the weeks under it.
    TDateTime day = 0;
    if (HitTestAt(at, &day) != TCalendarHit::Day || !Selectable(day))
        return;
    int y = 0;
    int m = 0;
    int d = 0;
    DecodeDate(day, y, m, d);
    // Only days of the shown month follow the mouse.
    if (m == month_ && y == year_)
        SelectByUser(day);
}

void TMonthCalendar::TrackRelease(POINT at)
{
    if (!tracking_)
        return;
    // The flag is cleared before DayClicked runs, so its handler sees no tracking in progress.
    tracking_ = false;
    // The release over the days or the today line confirms the day tracked
    // (a press on a day of the month before or after has moved the weeks
    // under the mouse).
    const TCalendarHit hit = HitTestAt(at);
    if (hit == TCalendarHit::Day || hit == TCalendarHit::TodayLine)
        DayClicked(date_);
}

void TMonthCalendar::WMLButtonDown(TMessage& message)
{
    // Focus is taken before the press is tracked, so the selection's focus rectangle is drawn on
    // the repaint.
    if (CanFocus() && !Focused())
        SetFocus();
    Inherited<TMonthCalendar>(message);
    TrackPress({message.XPos(), message.YPos()});
}

void TMonthCalendar::WMMouseMove(TMessage& message)
{
    TrackMove({message.XPos(), message.YPos()});
    Inherited<TMonthCalendar>(message);
}

void TMonthCalendar::WMLButtonUp(TMessage& message)
{
    Inherited<TMonthCalendar>(message);
    TrackRelease({message.XPos(), message.YPos()});
}

void TMonthCalendar::KeyDown(WORD& key, TShiftState shift)
{
    // The inherited handler runs first. If it sets key to 0, the switch reaches default and
    // nothing moves.
    TCustomControl::KeyDown(key, shift);
    int y = 0;
    int m = 0;
    int d = 0;
    DecodeDate(date_, y, m, d);
    // With Ctrl, PgUp and PgDn move by 12 months, a full year.
    const int year = shift.Contains(ssCtrl) ? 12 : 1;
    switch (key) {
    // At a bound, Clamp returns the same day, so SelectByUser changes nothing and no OnChange
    // fires.
    case VK_LEFT: SelectByUser(date_ - 1); break;
    case VK_RIGHT: SelectByUser(date_ + 1); break;
    case VK_UP: SelectByUser(date_ - 7); break;
    case VK_DOWN: SelectByUser(date_ + 7); break;
    case VK_PRIOR: MoveMonths(-year); break;
    case VK_NEXT: MoveMonths(year); break;
    case VK_HOME: SelectByUser(EncodeDate(y, m, 1)); break;
    case VK_END: SelectByUser(EncodeDate(y, m, DaysInAMonth(y, m))); break;
    default: return;
    }
    // Setting key to 0 marks the key as handled; any other key returns above and leaves key
    // unchanged.
    key = 0;
}

void TMonthCalendar::WMGetDlgCode(TMessage& message)
{
    // This makes dialog navigation pass the arrow keys to the calendar instead of using them to
    // move the focus.
    message.Result = DLGC_WANTARROWS;
}
