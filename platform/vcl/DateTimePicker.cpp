// TDateTimePicker: the value, its fields, keys and typed digits, the
// drop-down calendar and painting.
//
// Contents
//   1. The fields of the text
//   2. TDropDownCalendar: the pop-up month calendar
//   3. TDateTimePicker: construction and the value
//   4. The user's changes: steps and typed digits
//   5. The drop-down calendar
//   6. Message handlers and painting
#include "platform/vcl/DateTimePicker.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/MonthCalendar.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/TextMeasure.h"
#include "platform/win/User.h"

#include <algorithm>
#include <cmath>

// ===== 1. The fields of the text ===========================================

namespace {

// Turns a date-time value into pieces of formatted text, some of them editable fields, and lets
// the user step, type into and select those fields or pick a day from a pop-up calendar. PiecesOf
// is the single layout source: Fields, FieldRects and Paint each rebuild it from Format() and
// dateTime_, so field_ indexes fields in text order. typed_ holds digits typed into the selected
// field. User changes go through UserSet, which alone fires OnChange. kButtonWidth is the width of
// the drop-down or up/down button at the right edge.
constexpr int kButtonWidth = 17;

// The field letters of a date or time format, in their order in the text
// ('d', 'm', 'y' or 'h', 'n', 's').
std::string FieldsOf(const std::string& format, std::string_view letters)
{
    std::string fields;
    for (char c : format) {
        const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // Each letter is kept once, at its first place in either case: "dd/MM/yyyy" gives "dmy",
        // "yyyy-mm-dd" gives "ymd".
        if (letters.find(lower) != std::string_view::npos && fields.find(lower) == std::string::npos)
            fields += lower;
    }
    // A format with none of the letters gives all of them in the given order, so the result is
    // never empty.
    return fields.empty() ? std::string(letters) : fields;
}

int Wrap(int value, int low, int high)
{
    // The second modulo corrects C++'s negative remainder: Wrap(0, 1, 12) is 1 + ((-1 % 12) + 12)
    // % 12 = 12, and Wrap(13, 1, 12) is 1. high must not be below low, or span is zero or
    // negative.
    const int span = high - low + 1;
    return low + (((value - low) % span) + span) % span;
}

char Lower(char c)
{
    // ASCII only, independent of the locale, as the format letters are.
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// A piece of the text shown: a field's digits (or month name) or the text
// between fields.
struct TPiece {
    std::string text;
    char field = 0;  // 'd', 'm', 'y', 'h', 'n', 's'; 0 between fields
};

// The text of `format` for `value` cut into fields and the text between
// them. A format this cannot follow (one with am/pm markers, say) gives one
// piece without a field.
std::vector<TPiece> PiecesOf(const std::string& format, TDateTime value, const TFormatSettings& settings)
{
    std::vector<TPiece> pieces;
    auto literal = [&pieces](std::string_view text) {
        // Text between fields joins the last piece when that piece has no field, so separators and
        // quoted text in a row make one piece.
        if (pieces.empty() || pieces.back().field != 0)
            pieces.push_back({});
        pieces.back().text += text;
    };
    bool afterHour = false;  // an 'm' right after an hour (only text between) is the minute
    for (size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '"' || c == '\'') {
            // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
            // format.
            const size_t end = format.find(c, i + 1);
            literal(std::string_view(format).substr(i + 1, (end == std::string::npos ? format.size() : end) - i - 1));
            i = end == std::string::npos ? format.size() : end + 1;
            continue;
        }
        const char letter = Lower(c);
        if (std::string_view("dmyhns").find(letter) == std::string_view::npos) {
            // Any other letter means the format cannot be followed piece by piece, so the whole
            // formatted text comes back as one piece with no field.
            if (letter >= 'a' && letter <= 'z')
                return {{FormatDateTime(format, value, settings), 0}};
            // '/' and ':' stand for the locale's date and time separators; any other character is
            // copied as it is.
            literal(c == '/'   ? std::string(1, settings.DateSeparator)
                    : c == ':' ? std::string(1, settings.TimeSeparator)
                               : std::string(1, c));
            ++i;
            continue;
        }
        size_t length = 1;
        // A run of the same letter in either case is one token: "MMMM" becomes "mmmm".
        while (i + length < format.size() && Lower(format[i + length]) == letter)
            ++length;
        i += length;
        char field = letter;
        std::string token(length, letter);
        // One or two m's after an hour are the minute, so "hh:mm" gives fields 'h' and 'n'; "mmm"
        // after an hour stays a month name.
        if (letter == 'm' && afterHour && length <= 2) {
            field = 'n';
            token.assign(length, 'n');
        }
        // Three or more d's become text between fields, not an editable field, and afterHour is
        // left as it was.
        if (letter == 'd' && length > 2) {
            literal(FormatDateTime(token, value, settings));  // the day's name
            continue;
        }
        pieces.push_back({FormatDateTime(token, value, settings), field});
        afterHour = field == 'h';
    }
    // An empty format still gives one empty piece, so painting and measuring have a piece to walk.
    if (pieces.empty())
        pieces.push_back({});
    return pieces;
}

// The range of a two-digit field ('y' is not one).
void RangeOf(char field, int& low, int& high)
{
    // Days allow 31 whatever the month, and SetFieldByUser clamps later. Anything but 'd', 'm' or
    // 'h' (minutes and seconds) is 0..59.
    switch (field) {
    case 'd':
        low = 1;
        high = 31;
        break;
    case 'm':
        low = 1;
        high = 12;
        break;
    case 'h':
        low = 0;
        high = 23;
        break;
    default:
        low = 0;
        high = 59;
        break;
    }
}

}  // namespace

// ===== 2. TDropDownCalendar: the pop-up month calendar =====================

// The calendar a date picker drops: a top-most pop-up without activation
// under the picker, which keeps the focus. It holds the mouse capture while
// open: a click outside it closes it, a click on a day picks the day.
class TDropDownCalendar : public TMonthCalendar {
    MG_CLASS(TDropDownCalendar, TMonthCalendar)

    explicit TDropDownCalendar(TComponent* owner) : TMonthCalendar(owner)
    {
        // Starts hidden and out of the tab order; SetDroppedDown shows it with SetWindowPos.
        SetVisibleFlag(false);
        SetTabStop(false);
    }

    static const TMessageMap& MessageMap()
    {
        static const TMessageMap map(&TMonthCalendar::MessageMap(),
                                     {
                                         OnMessage<&TDropDownCalendar::WMMouseActivate>(WM_MOUSEACTIVATE),
                                         OnMessage<&TDropDownCalendar::WMLButtonDownDrop>(WM_LBUTTONDOWN),
                                         OnMessage<&TDropDownCalendar::WMMouseMoveDrop>(WM_MOUSEMOVE),
                                         OnMessage<&TDropDownCalendar::WMLButtonUpDrop>(WM_LBUTTONUP),
                                         OnMessage<&TDropDownCalendar::WMCaptureChanged>(WM_CAPTURECHANGED),
                                     });
        return map;
    }
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // The picker that drops this calendar. The picker's destructor clears it, and each handler
    // checks it before calling back.
    TDateTimePicker* picker = nullptr;

protected:
    void CreateParams(TCreateParams& params) override
    {
        TMonthCalendar::CreateParams(params);
        // Replaces the child style with a bordered pop-up, top-most and a tool window. It is owned
        // by the picker's top-level window when the picker has a handle.
        params.Style = WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS;
        params.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
        params.WndParent =
            picker != nullptr && picker->HandleAllocated() ? GetAncestor(picker->Handle(), GA_ROOT) : nullptr;
    }

    void DayClicked(TDateTime) override
    {
        // A day chosen inside the calendar closes the drop-down with a pick, taking the calendar's
        // date.
        if (picker != nullptr)
            picker->CloseCalendar(true);
    }

    // Clicks do not activate the pop-up, so the picker's form stays active and the picker keeps
    // the focus.
    void WMMouseActivate(TMessage& message) { message.Result = MA_NOACTIVATE; }

    void WMLButtonDownDrop(TMessage& message)
    {
        if (picker == nullptr || !picker->DroppedDown())
            return;
        // With the capture held, clicks anywhere come here in client coordinates. They are turned
        // into screen coordinates to test against the window rectangle, which includes the border.
        RECT w{};
        GetWindowRect(Handle(), &w);
        POINT screen{message.XPos(), message.YPos()};
        ::ClientToScreen(Handle(), &screen);
        if (screen.x < w.left || screen.x >= w.right || screen.y < w.top || screen.y >= w.bottom) {
            picker->CloseCalendar(false);
            return;
        }
        TrackPress({message.XPos(), message.YPos()});
    }

    void WMMouseMoveDrop(TMessage& message)
    {
        if (picker == nullptr || !picker->DroppedDown())
            return;
        const POINT at{message.XPos(), message.YPos()};
        // The button held down since the press on the picker: the calendar
        // follows it from the first day it reaches, and the release picks.
        if (!Tracking() && (message.WParam & MK_LBUTTON) != 0 && HitTestAt(at) == TCalendarHit::Day)
            TrackPress(at);
        else
            TrackMove(at);
    }

    // Releases go to the calendar's tracking even when it saw no press, so a drag begun on the
    // picker's button can end on a day.
    void WMLButtonUpDrop(TMessage& message) { TrackRelease({message.XPos(), message.YPos()}); }

    void WMCaptureChanged(TMessage& message)
    {
        // The capture passing to any other window closes the drop-down without a pick; LParam is
        // the window that gains the capture.
        if (picker != nullptr && picker->DroppedDown() && reinterpret_cast<HWND>(message.LParam) != Handle())
            picker->CloseCalendar(false);
    }
};

// ===== 3. TDateTimePicker: construction and the value ======================

const TTypeInfo& EnumTypeInfo(TDateTimeKind)
{
    // Names in the order of the enum's values, for publishing Kind.
    static const TTypeInfo info = MakeEnumTypeInfo("TDateTimeKind", {"dtkDate", "dtkTime"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TDTDateFormat)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TDTDateFormat", {"dfShort", "dfLong"});
    return info;
}

TDateTimePicker::TDateTimePicker(TComponent* owner) : TCustomControl(owner)
{
    // The control draws its own frame, text and button over its whole client area.
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque, csFixedHeight};
    SetBounds(0, 0, 186, 21);
    SetTabStop(true);
    tabStopByDefault_ = true;
    SetColor(clWindow);
    // A new picker shows today's date with no time part.
    dateTime_ = ::Date();
    // Owned by the picker, so it is freed with the picker's components; picker links it back for
    // its handlers.
    calendar_ = New<TDropDownCalendar>(this);
    calendar_->picker = this;
}

TDateTimePicker::~TDateTimePicker()
{
    // The calendar is destroyed with the owned components, after this
    // object: it must not call back into it.
    calendar_->picker = nullptr;
    // Cleared so any later CloseCalendar returns at once, touching neither the calendar nor
    // OnCloseUp.
    droppedDown_ = false;
}

void TDateTimePicker::Publish(TPublisher<TDateTimePicker>& p)
{
    p.Property("Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate);
    p.Property("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime);
    p.Property("DateFormat", &TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat).Default(dfShort);
    p.Property("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind).Default(dtkDate);
    p.Property("OnChange", &TDateTimePicker::GetOnChange, &TDateTimePicker::SetOnChange);
    p.Property("OnCloseUp", &TDateTimePicker::GetOnCloseUp, &TDateTimePicker::SetOnCloseUp);
    p.Property("OnDropDown", &TDateTimePicker::GetOnDropDown, &TDateTimePicker::SetOnDropDown);
}

const TMessageMap& TDateTimePicker::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TDateTimePicker::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TDateTimePicker::WMLButtonDown>(WM_LBUTTONDBLCLK),
                                     OnMessage<&TDateTimePicker::WMSysKeyDown>(WM_SYSKEYDOWN),
                                     OnMessage<&TDateTimePicker::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TDateTimePicker::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TDateTimePicker::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TDateTimePicker::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                 });
    return map;
}

void TDateTimePicker::SetDateTime(TDateTime value)
{
    // Programmatic changes drop half-typed digits even when the value is equal, and never fire
    // OnChange.
    typed_.clear();
    if (value == dateTime_)
        return;
    dateTime_ = value;
    Invalidate();
}

TDateTime TDateTimePicker::Date() const
{
    // trunc rounds toward zero, so the day of -1.25 is -1.
    return std::trunc(dateTime_);
}

TDateTime TDateTimePicker::Time() const
{
    // The time is the size of the fraction, positive on both sides of zero: 2.75 gives 0.75 and
    // -1.25 gives 0.25.
    return std::fabs(dateTime_ - std::trunc(dateTime_));
}

void TDateTimePicker::SetDate(TDateTime value)
{
    const TDateTime day = std::trunc(value);
    // A negative day carries its time by subtraction: day -3 with time 0.25 becomes -3.25, which
    // Date and Time read back as -3 and 0.25.
    SetDateTime(day < 0 ? day - Time() : day + Time());
}

void TDateTimePicker::SetTime(TDateTime value)
{
    const TDateTime time = std::fabs(value - std::trunc(value));
    SetDateTime(Date() < 0 ? Date() - time : Date() + time);
}

void TDateTimePicker::SetKind(TDateTimeKind value)
{
    if (value == kind_)
        return;
    // Only the date kind has a calendar, so an open one closes before the kind changes.
    CloseCalendar(false);
    kind_ = value;
    // The fields differ between kinds, so the selection goes back to the first field and partial
    // typing is dropped.
    field_ = 0;
    typed_.clear();
    Invalidate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat value)
{
    if (value == dateFormat_)
        return;
    dateFormat_ = value;
    // Long and short formats can order fields differently, so the selection restarts at the first
    // field.
    field_ = 0;
    typed_.clear();
    Invalidate();
}

const std::string& TDateTimePicker::Format() const
{
    // The format is read from the current settings on each call, so fields and layout follow
    // changes to them.
    const TFormatSettings& settings = FormatSettings();
    if (kind_ == dtkTime)
        return settings.LongTimeFormat;
    return dateFormat_ == dfShort ? settings.ShortDateFormat : settings.LongDateFormat;
}

std::string TDateTimePicker::Text() const
{
    return FormatDateTime(Format(), dateTime_);
}

std::string TDateTimePicker::Fields() const
{
    std::string fields;
    for (const TPiece& piece : PiecesOf(Format(), dateTime_, FormatSettings()))
        if (piece.field != 0)
            fields += piece.field;
    // When PiecesOf finds no field (a format with am/pm, say), the format's letters still give
    // fields to step, or else all three letters of the kind.
    return fields.empty() ? FieldsOf(Format(), kind_ == dtkTime ? "hns" : "dmy") : fields;
}

std::vector<RECT> TDateTimePicker::FieldRects()
{
    std::vector<RECT> rects;
    const RECT c = ClientRect();
    // x and y use Paint's offsets: 2 pixels of frame and 2 of margin, with the text centred in the
    // height inside the frame. Only field pieces get rectangles, so rectangle i belongs to field
    // i.
    int x = 4;
    const int height = static_cast<int>(TextExtentInFont(Font(), "0").cy);
    const int y = 2 + std::max(0, (static_cast<int>(c.bottom) - 4 - height) / 2);
    for (const TPiece& piece : PiecesOf(Format(), dateTime_, FormatSettings())) {
        const int width = static_cast<int>(TextExtentInFont(Font(), piece.text).cx);
        if (piece.field != 0)
            rects.push_back({x, y, x + width, y + height});
        x += width;
    }
    return rects;
}

void TDateTimePicker::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

// ===== 4. The user's changes: steps and typed digits =======================

void TDateTimePicker::UserSet(TDateTime value)
{
    // Changes the user makes all come through here, the only caller of Change; an equal value
    // fires nothing.
    if (value == dateTime_)
        return;
    dateTime_ = value;
    Invalidate();
    Change();
}

void TDateTimePicker::SetFieldByUser(char field, int value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milli = 0;
    // The other fields come from the current value, so only one field changes at a time.
    DecodeDateTime(dateTime_, year, month, day, hour, minute, second, milli);
    switch (field) {
    case 'd': day = value; break;
    case 'm': month = value; break;
    case 'y': year = value; break;
    case 'h': hour = value; break;
    case 'n': minute = value; break;
    default: second = value; break;
    }
    // The day is cut to the new month's length: day 31 with the month set to 2 becomes 28 or 29.
    // Setting the day to 31 in a 30-day month gives 30.
    day = std::min(day, DaysInAMonth(year, month));
    TDateTime result = 0;
    // A value that still does not encode, such as year 0, is dropped without notice.
    if (TryEncodeDateTime(year, month, day, hour, minute, second, milli, result))
        UserSet(result);
}

void TDateTimePicker::StepField(int delta)
{
    const std::string fields = Fields();
    // field_ is clamped into the current list, which Fields() rebuilds from the format on each
    // call and which is never empty.
    const char field = fields[static_cast<size_t>(std::clamp<int>(field_, 0, static_cast<int>(fields.size()) - 1))];
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milli = 0;
    DecodeDateTime(dateTime_, year, month, day, hour, minute, second, milli);
    switch (field) {
    // Steps wrap within the one field: day 31 plus 1 gives day 1 of the same month, and month 12
    // plus 1 gives 1 without changing the year.
    case 'd': SetFieldByUser(field, Wrap(day + delta, 1, DaysInAMonth(year, month))); break;
    case 'm': SetFieldByUser(field, Wrap(month + delta, 1, 12)); break;
    // Years wrap between 1 and 9999.
    case 'y': SetFieldByUser(field, Wrap(year + delta, 1, 9999)); break;
    case 'h': SetFieldByUser(field, Wrap(hour + delta, 0, 23)); break;
    case 'n': SetFieldByUser(field, Wrap(minute + delta, 0, 59)); break;
    default: SetFieldByUser(field, Wrap(second + delta, 0, 59)); break;
    }
}

void TDateTimePicker::SelectField(int index)
{
    // Digits pending for the old field are committed before the selection moves.
    EndTyping();
    // The selection wraps: left of the first field goes to the last, and index -1 with three
    // fields gives 2.
    field_ = Wrap(index, 0, static_cast<int>(Fields().size()) - 1);
    Invalidate();
}

void TDateTimePicker::TypeDigit(int digit)
{
    const std::string fields = Fields();
    field_ = std::clamp<int>(field_, 0, static_cast<int>(fields.size()) - 1);
    const char field = fields[static_cast<size_t>(field_)];
    // Completing the last field leaves the selection on it instead of moving on.
    const bool last = field_ == static_cast<int>(fields.size()) - 1;
    std::string typed = typed_ + static_cast<char>('0' + digit);
    bool complete = false;
    if (field == 'y') {
        // Four digits make the year; "0000" is none and starts again.
        if (typed.size() == 4) {
            typed_.clear();
            // A year is set only once four digits are typed, and the next digit starts a new year.
            if (std::stoi(typed) >= 1) {
                SetFieldByUser('y', std::stoi(typed));
                complete = true;
            }
        } else {
            typed_ = typed;
        }
    } else {
        int low = 0;
        int high = 0;
        RangeOf(field, low, high);
        int value = std::stoi(typed);
        // Example for months, 1..12: "1" sets month 1 and waits, because 10 is not above 12. Then
        // "3" makes 13, which is out of range, so 3 starts again and gives month 3.
        if (typed.size() == 2 && (value < low || value > high)) {
            // No such day, month or time: the last digit starts again.
            typed.assign(1, static_cast<char>('0' + digit));
            value = digit;
        }
        // A leading 0 is below the range of days and months, so nothing is set until the second
        // digit.
        if (value >= low && value <= high)
            SetFieldByUser(field, value);
        // A field is complete at two digits, or at one when no second digit could follow: 3 in a
        // month field or 4 in an hour field completes it, while 2 in an hour field waits for a
        // digit up to 23.
        complete = typed.size() == 2 || value * 10 > high;
        typed_ = complete ? std::string() : typed;
    }
    if (complete && !last)
        ++field_;
    Invalidate();
}

void TDateTimePicker::EndTyping()
{
    // Digits in two-digit fields were applied as they were typed, so only a pending year needs
    // setting here.
    if (typed_.empty())
        return;
    const std::string typed = typed_;
    typed_.clear();
    Invalidate();
    const std::string fields = Fields();
    if (fields[static_cast<size_t>(std::clamp<int>(field_, 0, static_cast<int>(fields.size()) - 1))] != 'y')
        return;
    // A short year is the one the runtime reads for those digits; three
    // digits are the year itself.
    int year = std::stoi(typed);
    if (typed.size() <= 2) {
        // The fixed yyyy/mm/dd format and '/' make the digits read as the year whatever the user's
        // date order. If the read fails, the year stays as it was.
        TFormatSettings settings = FormatSettings();
        settings.ShortDateFormat = "yyyy/mm/dd";
        settings.DateSeparator = '/';
        TDateTime read = 0;
        if (!TryStrToDate(typed + "/1/1", read, settings))
            return;
        int month = 0;
        int day = 0;
        DecodeDate(read, year, month, day);
    }
    // "000" gives year 0 and is ignored.
    if (year >= 1)
        SetFieldByUser('y', year);
}

// ===== 5. The drop-down calendar ===========================================

TMonthCalendar* TDateTimePicker::CalendarControl() const
{
    return calendar_;
}

void TDateTimePicker::SetDroppedDown(bool value)
{
    if (!value) {
        CloseCalendar(false);
        return;
    }
    // Only a date picker that is showing and has a handle drops; an open one stays as it is.
    if (kind_ != dtkDate || droppedDown_ || !HandleAllocated() || !Showing())
        return;
    // Pending year digits are committed first, so the calendar opens on the day shown.
    EndTyping();
    if (OnDropDown.Assigned())
        OnDropDown(this);
    // OnDropDown may itself open the calendar, hide the picker or free its handle, so the checks
    // are made again.
    if (droppedDown_ || !HandleAllocated() || !Showing())
        return;
    // The font and day are set on each drop, so the size taken next follows the picker's font.
    calendar_->Font()->Assign(Font());
    calendar_->SetDate(Date());
    const SIZE size = calendar_->MinimumSize();
    // The pop-up's border is outside the calendar's client area.
    const int width = size.cx + 2;
    const int height = size.cy + 2;
    RECT w{};
    GetWindowRect(Handle(), &w);
    // The pop-up goes at the picker's left edge, pulled back inside the screen's width: a
    // 230-pixel calendar under a picker at 1800 on a 1920-pixel screen goes at 1690. It goes below
    // the picker, or above when it would run off the bottom and fits above.
    int x = std::clamp<int>(w.left, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
    int y = w.bottom;
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && w.top - height >= 0)
        y = w.top - height;
    calendar_->HandleNeeded();
    // SWP_NOACTIVATE shows the pop-up without taking activation from the picker's form.
    SetWindowPos(calendar_->Handle(), HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    droppedDown_ = true;
    // With the capture, every mouse message goes to the calendar, which closes the drop-down on a
    // click outside itself.
    SetCapture(calendar_->Handle());
    Invalidate();
}

void TDateTimePicker::CloseCalendar(bool pick)
{
    if (!droppedDown_)
        return;
    // Cleared before the capture is released, so the WM_CAPTURECHANGED that ReleaseCapture sends
    // finds the drop-down closed and does nothing.
    droppedDown_ = false;
    if (calendar_->HandleAllocated()) {
        if (GetCapture() == calendar_->Handle())
            ReleaseCapture();
        ShowWindow(calendar_->Handle(), SW_HIDE);
    }
    Invalidate();
    // A pick takes only the calendar's day and keeps the picker's time. It goes through UserSet,
    // so OnChange fires before OnCloseUp, and only when the value differs.
    if (pick) {
        const TDateTime day = std::trunc(calendar_->Date());
        const TDateTime time = Time();
        UserSet(day < 0 ? day - time : day + time);
    }
    // OnCloseUp runs on each close, with or without a pick.
    if (OnCloseUp.Assigned())
        OnCloseUp(this);
}

bool TDateTimePicker::PickDate(int year, int month, int day)
{
    TDateTime picked = 0;
    // A day that does not exist, such as 30 February, returns false and changes nothing.
    if (!TryEncodeDate(year, month, day, picked))
        return false;
    // With the calendar open, the date goes through it so the drop-down closes as a pick would;
    // otherwise the day takes the current time.
    if (droppedDown_) {
        calendar_->SetDate(picked);
        CloseCalendar(true);
    } else {
        const TDateTime time = Time();
        UserSet(picked < 0 ? picked - time : picked + time);
    }
    return true;
}

RECT TDateTimePicker::ButtonArea()
{
    const RECT c = ClientRect();
    // Two pixels inside the client area on three sides: with a client 186 wide, left is 167 and
    // right 184.
    return {c.right - 2 - kButtonWidth, 2, c.right - 2, c.bottom - 2};
}

RECT TDateTimePicker::ButtonRect()
{
    // The time kind has its up and down halves in the same area instead, so this is empty for it.
    return kind_ == dtkDate ? ButtonArea() : RECT{0, 0, 0, 0};
}

void TDateTimePicker::DestroyWnd()
{
    // An open drop-down is closed before the window goes, so the capture is released and OnCloseUp
    // still fires.
    CloseCalendar(false);
    TCustomControl::DestroyWnd();
}

// ===== 6. Message handlers and painting ====================================

void TDateTimePicker::WMLButtonDown(TMessage& message)
{
    // A disabled picker leaves the click to the base handler and neither focuses, steps nor drops.
    if (!Enabled()) {
        Inherited<TDateTimePicker>(message);
        return;
    }
    if (CanFocus() && !Focused())
        SetFocus();
    const RECT button = ButtonArea();
    const POINT at{message.XPos(), message.YPos()};
    const bool onButton = at.x >= button.left && at.x < button.right && at.y >= button.top && at.y < button.bottom;
    if (onButton && kind_ == dtkTime) {
        // The up and down halves step the selected field.
        Inherited<TDateTimePicker>(message);
        EndTyping();
        // The upper half steps by +1 and the lower by -1; with a client 21 high, the button spans
        // 2 to 19 and the middle is 10.
        StepField(at.y < (button.top + button.bottom) / 2 ? 1 : -1);
        return;
    }
    if (onButton) {
        // The calendar holds the capture once open; the framework's own
        // capture would take it back. A quick second click on the button is
        // a click of its own, not a double click.
        TMessage events = message;
        const TControlStyle style = controlStyle_;
        controlStyle_ >> csCaptureMouse;
        Inherited<TDateTimePicker>(events);
        controlStyle_ = style;
        // Each press on the button toggles the drop-down.
        SetDroppedDown(!droppedDown_);
        return;
    }
    Inherited<TDateTimePicker>(message);
    // A click on a field selects it (the one nearest to the click).
    const std::vector<RECT> fields = FieldRects();
    int nearest = -1;
    int best = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Distance is 0 inside a field and counts pixels to the nearer edge outside. Ties keep the
        // earlier field, because only a smaller distance replaces it.
        const int distance = at.x < fields[i].left     ? fields[i].left - at.x
                             : at.x >= fields[i].right ? at.x - fields[i].right + 1
                                                       : 0;
        if (nearest < 0 || distance < best) {
            nearest = static_cast<int>(i);
            best = distance;
        }
    }
    // A click on the field already selected keeps partial typing, which SelectField would end.
    if (nearest >= 0 && nearest != field_)
        SelectField(nearest);
}

void TDateTimePicker::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // While dropped, navigation keys go to the calendar, Enter picks, and Escape or F4 closes
    // without a pick. Other keys pass on unhandled; setting key to 0 marks a key as handled.
    if (droppedDown_) {
        switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: calendar_->Perform(WM_KEYDOWN, key, 0); break;
        case VK_RETURN: CloseCalendar(true); break;
        case VK_ESCAPE:
        case VK_F4: CloseCalendar(false); break;
        default: return;
        }
        key = 0;
        return;
    }
    switch (key) {
    case VK_UP:
        // Pending digits are committed before the step, so the step starts from the value they
        // give.
        EndTyping();
        StepField(1);
        break;
    case VK_DOWN:
        EndTyping();
        StepField(-1);
        break;
    case VK_LEFT: SelectField(field_ - 1); break;
    case VK_RIGHT: SelectField(field_ + 1); break;
    case VK_F4:
        // F4 opens only a date picker; for the time kind the key passes on.
        if (kind_ != dtkDate)
            return;
        SetDroppedDown(true);
        break;
    default: return;
    }
    key = 0;
}

void TDateTimePicker::KeyPress(char& key)
{
    TCustomControl::KeyPress(key);
    // Nothing is done while the calendar is open, or when the base handling has already cleared
    // the key.
    if (key == 0 || droppedDown_)
        return;
    if (key >= '0' && key <= '9') {
        TypeDigit(key - '0');
        key = 0;
        return;
    }
    // The separator key moves on to the next field, as typing does.
    const TFormatSettings& settings = FormatSettings();
    if (key == (kind_ == dtkTime ? settings.TimeSeparator : settings.DateSeparator)) {
        // On the last field the separator only commits the digits typed so far.
        if (field_ < static_cast<int>(Fields().size()) - 1)
            SelectField(field_ + 1);
        else
            EndTyping();
        key = 0;
    }
}

void TDateTimePicker::WMSysKeyDown(TMessage& message)
{
    // Alt+Down opens the calendar, Alt+Up (or Alt+Down again) closes it.
    if ((message.WParam == VK_DOWN || message.WParam == VK_UP) && kind_ == dtkDate) {
        if (droppedDown_)
            CloseCalendar(false);
        else if (message.WParam == VK_DOWN)
            SetDroppedDown(true);
        // The key is handled only for the date kind; otherwise it goes to the base handler.
        message.Result = 0;
        return;
    }
    Inherited<TDateTimePicker>(message);
}

void TDateTimePicker::WMGetDlgCode(TMessage& message)
{
    // Arrows and characters come to the picker instead of moving the dialog's focus. While
    // dropped, every key does, so Enter and Escape reach KeyDown.
    message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (droppedDown_)
        message.Result |= DLGC_WANTALLKEYS;
}

void TDateTimePicker::WMSetFocus(TMessage& message)
{
    Inherited<TDateTimePicker>(message);
    // Repainted so the selected field's highlight appears.
    Invalidate();
}

void TDateTimePicker::WMKillFocus(TMessage& message)
{
    Inherited<TDateTimePicker>(message);
    // Leaving the picker commits a pending year and closes the calendar without a pick.
    EndTyping();
    CloseCalendar(false);
    Invalidate();
}

void TDateTimePicker::CMEnabledChanged(TMessage& message)
{
    Inherited<TDateTimePicker>(message);
    // A disabled picker closes its calendar without a pick.
    if (!Enabled())
        CloseCalendar(false);
    Invalidate();
}

void TDateTimePicker::Paint()
{
    TCanvas* canvas = Canvas();
    RECT r = ClientRect();
    // Two one-pixel frames make the sunken border. Each Frame3D call shrinks r, so the fill and
    // text lie inside it.
    Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    Frame3D(canvas, r, cl3DDkShadow, clBtnFace, 1);
    canvas->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
    canvas->FillRect(r);
    canvas->Font()->Assign(Font());
    if (!Enabled())
        canvas->Font()->SetColor(clGrayText);
    const RECT button = ButtonArea();
    // The text, piece by piece: the selected field highlighted while the box
    // has the focus, showing the digits typed into it so far.
    RECT textRect = r;
    textRect.right = button.left;
    const int height = canvas->TextHeight("0");
    const int y = r.top + std::max(0, (r.bottom - r.top - height) / 2);
    const bool focused = Focused() && Enabled();
    int x = r.left + 2;
    int fieldIndex = 0;
    canvas->Brush()->SetStyle(bsClear);
    for (const TPiece& piece : PiecesOf(Format(), dateTime_, FormatSettings())) {
        // fieldIndex counts only field pieces, since the && stops before ++ for text, so it lines
        // up with field_ and FieldRects.
        const bool selected = piece.field != 0 && fieldIndex++ == field_ && focused;
        // While digits are pending, the selected field shows them instead of its value.
        const std::string& text = selected && !typed_.empty() ? typed_ : piece.text;
        const int width = canvas->TextWidth(text);
        if (selected) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(clHighlight);
            // The highlight stops at the button's left edge, as TextRect clips the text there.
            RECT mark{x, y, std::min<int>(x + width, textRect.right), y + height};
            canvas->FillRect(mark);
            canvas->Brush()->SetStyle(bsClear);
            canvas->Font()->SetColor(clHighlightText);
        }
        canvas->TextRect(textRect, x, y, text);
        // The control's font colour comes back after the selected field.
        if (selected)
            canvas->Font()->SetColor(Font()->Color());
        x += width;
    }
    canvas->Brush()->SetStyle(bsSolid);
    // The date kind's drop-down button; the time kind's up and down halves.
    const int middle = (button.top + button.bottom) / 2;
    const std::vector<RECT> halves = kind_ == dtkDate
                                         ? std::vector<RECT>{button}
                                         : std::vector<RECT>{{button.left, button.top, button.right, middle},
                                                             {button.left, middle, button.right, button.bottom}};
    canvas->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
    for (size_t i = 0; i < halves.size(); ++i) {
        RECT part = halves[i];
        // The button is drawn pushed while the calendar is open, and inactive when the picker is
        // disabled.
        DrawFrameControl(canvas->Handle(), &part, DFC_BUTTON,
                         DFCS_BUTTONPUSH | (droppedDown_ ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
        // A small triangle: down for the calendar and the lower half, up for
        // the upper half.
        const int cx = (part.left + part.right) / 2;
        const int cy = (part.top + part.bottom) / 2;
        const bool up = kind_ == dtkTime && i == 0;
        // Three rows of 5, 3 and 1 pixels, since LineTo leaves out its end point. For the up
        // triangle the widest row is lowest; for the down triangle it is highest.
        for (int row = 0; row < 3; ++row) {
            const int ty = up ? cy + 1 - row : cy - 1 + row;
            canvas->MoveTo(cx - 2 + row, ty);
            canvas->LineTo(cx + 3 - row, ty);
        }
    }
}
