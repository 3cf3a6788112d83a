// TDateTimePicker: the value, its fields, keys, the calendar and painting.
#include "platform/vcl/DateTimePicker.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"
#include "platform/win/User.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kButtonWidth = 17;

// The field letters of a date or time format, in their order in the text
// ('d', 'm', 'y' or 'h', 'n', 's').
std::string FieldsOf(const std::string& format, std::string_view letters)
{
    std::string fields;
    for (char c : format) {
        const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (letters.find(lower) != std::string_view::npos && fields.find(lower) == std::string::npos)
            fields += lower;
    }
    return fields.empty() ? std::string(letters) : fields;
}

int Wrap(int value, int low, int high)
{
    const int span = high - low + 1;
    return low + (((value - low) % span) + span) % span;
}

}  // namespace

const TTypeInfo& EnumTypeInfo(TDateTimeKind)
{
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
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque, csFixedHeight};
    SetBounds(0, 0, 186, 21);
    SetTabStop(true);
    tabStopByDefault_ = true;
    SetColor(clWindow);
    dateTime_ = ::Date();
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
                                     OnMessage<&TDateTimePicker::WMKeyDown>(WM_KEYDOWN),
                                     OnMessage<&TDateTimePicker::WMSysKeyDown>(WM_SYSKEYDOWN),
                                     OnMessage<&TDateTimePicker::WMGetDlgCode>(WM_GETDLGCODE),
                                 });
    return map;
}

void TDateTimePicker::SetDateTime(TDateTime value)
{
    if (value == dateTime_)
        return;
    dateTime_ = value;
    Invalidate();
}

TDateTime TDateTimePicker::Date() const
{
    return std::trunc(dateTime_);
}

TDateTime TDateTimePicker::Time() const
{
    return std::fabs(dateTime_ - std::trunc(dateTime_));
}

void TDateTimePicker::SetDate(TDateTime value)
{
    const TDateTime day = std::trunc(value);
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
    kind_ = value;
    field_ = 0;
    droppedDown_ = false;
    Invalidate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat value)
{
    if (value == dateFormat_)
        return;
    dateFormat_ = value;
    field_ = 0;
    Invalidate();
}

std::string TDateTimePicker::Text() const
{
    const TFormatSettings& settings = FormatSettings();
    if (kind_ == dtkTime)
        return FormatDateTime(settings.LongTimeFormat, dateTime_);
    return FormatDateTime(dateFormat_ == dfShort ? settings.ShortDateFormat : settings.LongDateFormat, dateTime_);
}

void TDateTimePicker::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

void TDateTimePicker::UserSet(TDateTime value)
{
    if (value == dateTime_)
        return;
    dateTime_ = value;
    Invalidate();
    Change();
}

void TDateTimePicker::StepField(int delta)
{
    const TFormatSettings& settings = FormatSettings();
    const std::string fields =
        kind_ == dtkTime ? FieldsOf(settings.LongTimeFormat, "hns")
                         : FieldsOf(dateFormat_ == dfShort ? settings.ShortDateFormat : settings.LongDateFormat, "dmy");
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
    case 'd': day = Wrap(day + delta, 1, DaysInAMonth(year, month)); break;
    case 'm': month = Wrap(month + delta, 1, 12); break;
    case 'y': year = Wrap(year + delta, 1, 9999); break;
    case 'h': hour = Wrap(hour + delta, 0, 23); break;
    case 'n': minute = Wrap(minute + delta, 0, 59); break;
    default: second = Wrap(second + delta, 0, 59); break;
    }
    day = std::min(day, DaysInAMonth(year, month));
    UserSet(EncodeDateTime(year, month, day, hour, minute, second, milli));
}

void TDateTimePicker::SetDroppedDown(bool value)
{
    if (kind_ != dtkDate || value == droppedDown_)
        return;
    droppedDown_ = value;
    Invalidate();
    TNotifyEvent& event = value ? OnDropDown : OnCloseUp;
    if (event.Assigned())
        event(this);
}

bool TDateTimePicker::PickDate(int year, int month, int day)
{
    TDateTime picked = 0;
    if (!TryEncodeDate(year, month, day, picked))
        return false;
    const TDateTime time = Time();
    SetDroppedDown(false);
    UserSet(picked < 0 ? picked - time : picked + time);
    return true;
}

RECT TDateTimePicker::ButtonRect()
{
    if (kind_ != dtkDate)
        return {0, 0, 0, 0};
    const RECT c = ClientRect();
    return {c.right - 2 - kButtonWidth, 2, c.right - 2, c.bottom - 2};
}

void TDateTimePicker::WMLButtonDown(TMessage& message)
{
    Inherited<TDateTimePicker>(message);
    if (!Enabled())
        return;
    if (CanFocus() && !Focused())
        SetFocus();
    const RECT button = ButtonRect();
    const POINT at{message.XPos(), message.YPos()};
    if (at.x >= button.left && at.x < button.right && at.y >= button.top && at.y < button.bottom)
        SetDroppedDown(!droppedDown_);
}

void TDateTimePicker::WMKeyDown(TMessage& message)
{
    if (DoKeyDown(message))
        return;
    const int fieldCount = 3;
    switch (message.WParam) {
    case VK_UP: StepField(1); break;
    case VK_DOWN: StepField(-1); break;
    case VK_LEFT:
        field_ = Wrap(field_ - 1, 0, fieldCount - 1);
        Invalidate();
        break;
    case VK_RIGHT:
        field_ = Wrap(field_ + 1, 0, fieldCount - 1);
        Invalidate();
        break;
    case VK_F4: SetDroppedDown(!droppedDown_); break;
    case VK_ESCAPE:
        if (droppedDown_)
            SetDroppedDown(false);
        else
            Inherited<TDateTimePicker>(message);
        break;
    default: Inherited<TDateTimePicker>(message); break;
    }
}

void TDateTimePicker::WMSysKeyDown(TMessage& message)
{
    if (message.WParam == VK_DOWN && kind_ == dtkDate) {
        SetDroppedDown(true);
        return;
    }
    Inherited<TDateTimePicker>(message);
}

void TDateTimePicker::WMGetDlgCode(TMessage& message)
{
    message.Result = DLGC_WANTARROWS;
}

void TDateTimePicker::Paint()
{
    TCanvas* canvas = Canvas();
    RECT r = ClientRect();
    Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    Frame3D(canvas, r, cl3DDkShadow, clBtnFace, 1);
    canvas->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
    canvas->FillRect(r);
    canvas->Font()->Assign(Font());
    if (!Enabled())
        canvas->Font()->SetColor(clGrayText);
    const std::string text = Text();
    const int y = r.top + std::max(0, (r.bottom - r.top - canvas->TextHeight(text)) / 2);
    RECT textRect = r;
    if (kind_ == dtkDate)
        textRect.right = ButtonRect().left;
    canvas->TextRect(textRect, r.left + 2, y, text);
    const RECT c = ClientRect();
    const RECT button =
        kind_ == dtkDate ? ButtonRect() : RECT{c.right - 2 - kButtonWidth, 2, c.right - 2, c.bottom - 2};
    // The date kind's drop-down button; the time kind's up and down halves.
    const int middle = (button.top + button.bottom) / 2;
    const std::vector<RECT> halves = kind_ == dtkDate
                                         ? std::vector<RECT>{button}
                                         : std::vector<RECT>{{button.left, button.top, button.right, middle},
                                                             {button.left, middle, button.right, button.bottom}};
    canvas->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
    for (size_t i = 0; i < halves.size(); ++i) {
        RECT part = halves[i];
        DrawFrameControl(canvas->Handle(), &part, DFC_BUTTON,
                         DFCS_BUTTONPUSH | (droppedDown_ ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
        // A small triangle: down for the calendar and the lower half, up for
        // the upper half.
        const int cx = (part.left + part.right) / 2;
        const int cy = (part.top + part.bottom) / 2;
        const bool up = kind_ == dtkTime && i == 0;
        for (int row = 0; row < 3; ++row) {
            const int y = up ? cy + 1 - row : cy - 1 + row;
            canvas->MoveTo(cx - 2 + row, y);
            canvas->LineTo(cx + 3 - row, y);
        }
    }
}
