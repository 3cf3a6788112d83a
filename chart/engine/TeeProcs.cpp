// The chart panel unit: shared routines and tables, the chart panel and the
// extended panel.
//
// Contents
//   1. Date-time steps and date stepping
//   2. Hit-test geometry
//   3. Sorting, unique names, separated fields, number formats
//   4. The default colour palette
//   5. Options, bitmaps from resources, control helpers
//   9. Unit start-up
#include "chart/engine/TeeProcs.h"

#include <cmath>
#include <cstdint>

#include "chart/engine/TeCanvas.h"
#include "platform/classes/Component.h"
#include "platform/classes/Registry.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/Screen.h"
#include "platform/win/User.h"

void RegisterChartEngineResources();
void UnRegisterChartEngineResources();

// ===== 1. Date-time steps and date stepping =================================

TDateTime TeeMinimumRoundDate = 2.0;  // 1 January 1900

double NextDateTimeStep(double step)
{
    for (int i = dtSixMonths; i >= dtOneMicroSecond; --i) {
        if (step >= DateTimeStep[i]) {
            return DateTimeStep[i + 1];
        }
    }
    return DateTimeStep[dtOneYear];
}

TDateTimeStep FindDateTimeStep(double step)
{
    for (int i = dtOneYear; i >= dtOneMicroSecond; --i) {
        if (std::abs(DateTimeStep[i] - step) < DateTimeStep[dtOneMicroSecond]) {
            return static_cast<TDateTimeStep>(i);
        }
    }
    return dtNone;
}

AnsiString DateTimeDefaultFormat(double step)
{
    return step > 1.0 ? FormatSettings().ShortDateFormat : FormatSettings().ShortTimeFormat;
}

TDateTime TeeRoundDate(TDateTime date, TDateTimeStep step)
{
    if (date <= TeeMinimumRoundDate) {
        return date;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(date, year, month, day);
    switch (step) {
    case dtHalfMonth: day = day >= 15 ? 15 : 1; break;
    case dtOneMonth:
    case dtTwoMonths:
    case dtThreeMonths:
    case dtFourMonths:
    case dtSixMonths: day = 1; break;
    case dtOneYear:
        day = 1;
        month = 1;
        break;
    default: break;
    }
    return EncodeDate(year, month, day);
}

namespace {

// Moves (year, month) by `months` and puts the day on the 1st.
void MoveMonths(bool forward, int months, int& year, int& month, int& day)
{
    day = 1;
    if (forward) {
        month += months;
        if (month > 12) {
            ++year;
            month -= 12;
        }
    } else if (months < month) {
        month -= months;
    } else {
        --year;
        month = 12 - (months - month);
    }
}

}  // namespace

void TeeDateTimeIncrement(bool isDateTime, bool increment, double& value, double anIncrement, TDateTimeStep step)
{
    if (!isDateTime || step < dtHalfMonth || step > dtOneYear) {
        value = increment ? value + anIncrement : value - anIncrement;
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    switch (step) {
    case dtHalfMonth:
        if (day > 15) {
            day = 15;
        } else if (day > 1) {
            day = 1;
        } else {
            MoveMonths(increment, 1, year, month, day);
            day = 15;
        }
        break;
    case dtOneMonth: MoveMonths(increment, 1, year, month, day); break;
    case dtTwoMonths: MoveMonths(increment, 2, year, month, day); break;
    case dtThreeMonths: MoveMonths(increment, 3, year, month, day); break;
    case dtFourMonths: MoveMonths(increment, 4, year, month, day); break;
    case dtSixMonths: MoveMonths(increment, 6, year, month, day); break;
    default:  // dtOneYear
        year += increment ? 1 : -1;
        break;
    }
    value = EncodeDate(year, month, day);
}

// ===== 2. Hit-test geometry =================================================

bool PointInLine(const TPoint& p, int x0, int y0, int x1, int y1, int tolerance)
{
    if ((p.x == x0 && p.y == y0) || (p.x == x1 && p.y == y1)) {
        return true;
    }
    const double dx = static_cast<double>(x1) - x0;
    const double dy = static_cast<double>(y1) - y0;
    const double px = static_cast<double>(p.x) - x0;
    const double py = static_cast<double>(p.y) - y0;
    double distance = 0;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0) {
        distance = std::hypot(px, py);
    } else {
        const double u = (px * dx + py * dy) / lengthSquared;
        if (u < 0) {
            distance = std::hypot(px, py);
        } else if (u >= 1) {
            distance = std::hypot(static_cast<double>(p.x) - x1, static_cast<double>(p.y) - y1);
        } else {
            distance = std::hypot(px - u * dx, py - u * dy);
        }
    }
    return tolerance + 1.0 >= distance;
}

bool PointInLine(const TPoint& p, const TPoint& a, const TPoint& b, int tolerance)
{
    return PointInLine(p, a.x, a.y, b.x, b.y, tolerance);
}

bool PointInLine(const TPoint& p, int x0, int y0, int x1, int y1)
{
    return PointInLine(p, x0, y0, x1, y1, 0);
}

bool PointInLine(const TPoint& p, const TPoint& a, const TPoint& b)
{
    return PointInLine(p, a.x, a.y, b.x, b.y, 0);
}

bool PointInLineTolerance(const TPoint& p, int x0, int y0, int x1, int y1, int tolerance)
{
    return PointInLine(p, x0, y0, x1, y1, tolerance);
}

bool PointInPolygon(const TPoint& p, std::span<const TPoint> points)
{
    bool inside = false;
    if (points.empty()) {
        return inside;
    }
    std::size_t j = points.size() - 1;
    for (std::size_t i = 0; i < points.size(); j = i++) {
        const TPoint& a = points[i];
        const TPoint& b = points[j];
        if ((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)) {
            // The product in 64 bits: far-off points must not wrap around.
            const auto product = (static_cast<std::int64_t>(b.x) - a.x) * (static_cast<std::int64_t>(p.y) - a.y);
            const double crossing = static_cast<double>(product) / (static_cast<double>(b.y) - a.y) + a.x;
            if (p.x < crossing) {
                inside = !inside;
            }
        }
    }
    return inside;
}

bool PointInPolygon(const TPoint& p, const TPoint* points, int high)
{
    if (points == nullptr || high < 0) {
        return false;
    }
    return PointInPolygon(p, std::span<const TPoint>(points, static_cast<std::size_t>(high) + 1));
}

bool PointInTriangle(const TPoint& p, const TPoint& a, const TPoint& b, const TPoint& c)
{
    const TPoint points[3] = {a, b, c};
    return PointInPolygon(p, points);
}

bool PointInTriangle(const TPoint& p, int x0, int x1, int y0, int y1)
{
    const TPoint points[3] = {{x0, y0}, {(x0 + x1) / 2, y1}, {x1, y0}};
    return PointInPolygon(p, points);
}

bool PointInHorizTriangle(const TPoint& p, int y0, int y1, int x0, int x1)
{
    const TPoint points[3] = {{x0, y0}, {x1, (y0 + y1) / 2}, {x0, y1}};
    return PointInPolygon(p, points);
}

bool PointInEllipse(const TPoint& p, int left, int top, int right, int bottom)
{
    const std::int64_t cx = (static_cast<std::int64_t>(left) + right) / 2;
    const std::int64_t cy = (static_cast<std::int64_t>(top) + bottom) / 2;
    const std::int64_t a2 = (cx - left) * (cx - left);
    const std::int64_t b2 = (cy - top) * (cy - top);
    if (a2 == 0 || b2 == 0) {
        return false;
    }
    const double dx = static_cast<double>(p.x - cx);
    const double dy = static_cast<double>(p.y - cy);
    return dx * dx / static_cast<double>(a2) + dy * dy / static_cast<double>(b2) <= 1.0;
}

bool PointInEllipse(const TPoint& p, const TRect& rect)
{
    return PointInEllipse(p, rect.left, rect.top, rect.right, rect.bottom);
}

bool CrossingLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& x,
                   double& y)
{
    const double m1 = (y2 - y1) / (x2 - x1);
    const double m2 = (y4 - y3) / (x4 - x3);
    const double b1 = y1 - m1 * x1;
    const double b2 = y3 - m2 * x3;
    x = std::abs(m2 - m1) > 1e-15 ? (b1 - b2) / (m2 - m1) : x2;
    y = m1 * x + b1;

    const double c1 = x1 * y2 - x2 * y1;
    const double c2 = x3 * y4 - x4 * y3;
    const auto sideOfFirst = [&](double px, double py) { return (y2 - y1) * px - (x2 - x1) * py - c1 > 0; };
    const auto sideOfSecond = [&](double px, double py) { return (y4 - y3) * px - (x4 - x3) * py - c2 > 0; };
    return sideOfFirst(x3, y3) != sideOfFirst(x4, y4) && sideOfSecond(x1, y1) != sideOfSecond(x2, y2);
}

// ===== 3. Sorting, unique names, separated fields, number formats ===========

void TeeSort(int startIndex, int endIndex, const TTeeSortCompare& compare, const TTeeSortSwap& swap)
{
    int i = startIndex;
    int j = endIndex;
    int middle = static_cast<int>((static_cast<unsigned>(i) + static_cast<unsigned>(j)) >> 1);
    if (j > i) {
        do {
            while (compare(i, middle) < 0) {
                ++i;
            }
            while (compare(middle, j) < 0) {
                --j;
            }
            if (i < j) {
                swap(i, j);
                // The pivot travels with the swap.
                if (i == middle) {
                    middle = j;
                } else if (j == middle) {
                    middle = i;
                }
            }
            if (i <= j) {
                ++i;
                --j;
            }
        } while (j > i);
    }
    if (startIndex < j) {
        TeeSort(startIndex, j, compare, swap);
    }
    if (i < endIndex) {
        TeeSort(i, endIndex, compare, swap);
    }
}

AnsiString TeeGetUniqueName(TComponent* owner, const AnsiString& prefix)
{
    int number = 1;
    if (owner != nullptr) {
        while (owner->FindComponent(prefix + TeeStr(number)) != nullptr) {
            ++number;
        }
    }
    return prefix + TeeStr(number);
}

AnsiString TeeFieldsSeparator = ";";

namespace {

// Sets TeeFieldsSeparator for one call and puts the old one back.
class TScopedFieldsSeparator {
public:
    explicit TScopedFieldsSeparator(const AnsiString& separator) : saved_(TeeFieldsSeparator)
    {
        TeeFieldsSeparator = separator;
    }
    ~TScopedFieldsSeparator() { TeeFieldsSeparator = saved_; }
    TScopedFieldsSeparator(const TScopedFieldsSeparator&) = delete;
    TScopedFieldsSeparator& operator=(const TScopedFieldsSeparator&) = delete;

private:
    AnsiString saved_;
};

}  // namespace

int TeeNumFields(const AnsiString& text)
{
    if (text.empty()) {
        return 0;
    }
    int count = 1;
    if (TeeFieldsSeparator.empty()) {
        return count;
    }
    for (std::size_t at = text.find(TeeFieldsSeparator); at != AnsiString::npos;
         at = text.find(TeeFieldsSeparator, at + TeeFieldsSeparator.size())) {
        ++count;
    }
    return count;
}

int TeeNumFields(const AnsiString& text, const AnsiString& separator)
{
    const TScopedFieldsSeparator scoped(separator);
    return TeeNumFields(text);
}

AnsiString TeeExtractField(const AnsiString& text, int index)
{
    if (text.empty() || index < 1) {
        return {};
    }
    if (TeeFieldsSeparator.empty()) {
        return text;
    }
    std::size_t start = 0;
    for (int field = 1; field < index; ++field) {
        const std::size_t at = text.find(TeeFieldsSeparator, start);
        if (at == AnsiString::npos) {
            break;  // past the last separator: the last field
        }
        start = at + TeeFieldsSeparator.size();
    }
    const std::size_t end = text.find(TeeFieldsSeparator, start);
    return text.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
}

AnsiString TeeExtractField(const AnsiString& text, int index, const AnsiString& separator)
{
    const TScopedFieldsSeparator scoped(separator);
    return TeeExtractField(text, index);
}

namespace {

// Maps both separators at once, so that swapped separators do not collide.
AnsiString MapSeparators(const AnsiString& format, char fromThousands, char fromDecimal, char toThousands,
                         char toDecimal)
{
    AnsiString result = format;
    for (char& c : result) {
        if (c == fromThousands) {
            c = toThousands;
        } else if (c == fromDecimal) {
            c = toDecimal;
        }
    }
    return result;
}

}  // namespace

AnsiString StandardToLocalFormat(const AnsiString& format)
{
    const TFormatSettings& settings = FormatSettings();
    if (settings.ThousandSeparator == settings.DecimalSeparator) {
        return format;
    }
    return MapSeparators(format, ',', '.', settings.ThousandSeparator, settings.DecimalSeparator);
}

AnsiString LocalToStandardFormat(const AnsiString& format)
{
    const TFormatSettings& settings = FormatSettings();
    if (settings.ThousandSeparator == settings.DecimalSeparator) {
        return format;
    }
    return MapSeparators(format, settings.ThousandSeparator, settings.DecimalSeparator, ',', '.');
}

AnsiString ReplaceChar(const AnsiString& text, char oldChar, char newChar)
{
    if (oldChar == newChar) {
        return text;
    }
    AnsiString result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c != oldChar) {
            result += c;
        } else if (newChar != '\0') {
            result += newChar;
        }
    }
    return result;
}

AnsiString TeeStr(int number)
{
    return std::to_string(number);
}

// ===== 4. The default colour palette ========================================

namespace {

constexpr TColor kDefaultPalette[] = {
    0x0000FF,  // red
    0x008000,  // green
    0x00FFFF,  // yellow
    0xFF0000,  // blue
    0xFFFFFF,  // white
    0x808080,  // gray
    0xFF00FF,  // fuchsia
    0x808000,  // teal
    0x800000,  // navy
    0x000080,  // maroon
    0x00FF00,  // lime
    0x008080,  // olive
    0x800080,  // purple
    0xC0C0C0,  // silver
    0xFFFF00,  // aqua
    0x000000,  // black
    0xC0DCC0,  // money green
    0xF0CAA6,  // sky blue
    0xF0FBFF,  // cream
    0xA4A0A0,  // medium gray
};

}  // namespace

std::vector<TColor> ColorPalette;

std::span<const TColor> TeeDefaultPalette()
{
    return kDefaultPalette;
}

TColor GetDefaultColor(int index)
{
    // An empty palette exists only outside the unit's start and end; a
    // negative index would read before the array. Neither may crash.
    const std::span<const TColor> palette =
        ColorPalette.empty() ? std::span<const TColor>(kDefaultPalette) : std::span<const TColor>(ColorPalette);
    const int count = static_cast<int>(palette.size());
    int at = index % count;
    if (at < 0) {
        at += count;
    }
    return palette[static_cast<std::size_t>(at)];
}

void SetDefaultColorPalette()
{
    ColorPalette.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
}

void SetDefaultColorPalette(std::span<const TColor> colors)
{
    if (colors.size() <= 1) {
        SetDefaultColorPalette();
    } else {
        ColorPalette.assign(colors.begin(), colors.end());
    }
}

// ===== 5. Options, bitmaps from resources, control helpers ==================

namespace {

// The options key opened for reading; false when it does not exist.
bool OpenOptions(TRegistry& registry)
{
    return registry.OpenKeyReadOnly(TeeOptionsKey);
}

// The options key opened for writing, created when missing.
void CreateOptions(TRegistry& registry)
{
    registry.OpenKey(TeeOptionsKey, true);
}

}  // namespace

bool TeeReadBoolOption(const AnsiString& key, bool defaultValue)
{
    TRegistry registry(HKEY_CURRENT_USER);
    if (OpenOptions(registry) && registry.ValueExists(key)) {
        return registry.ReadBool(key);
    }
    return defaultValue;
}

int TeeReadIntegerOption(const AnsiString& key, int defaultValue)
{
    TRegistry registry(HKEY_CURRENT_USER);
    if (OpenOptions(registry) && registry.ValueExists(key)) {
        return registry.ReadInteger(key);
    }
    return defaultValue;
}

AnsiString TeeReadStringOption(const AnsiString& key, const AnsiString& defaultValue)
{
    TRegistry registry(HKEY_CURRENT_USER);
    if (OpenOptions(registry) && registry.ValueExists(key)) {
        return registry.ReadString(key);
    }
    return defaultValue;
}

void TeeSaveBoolOption(const AnsiString& key, bool value)
{
    TRegistry registry(HKEY_CURRENT_USER);
    CreateOptions(registry);
    registry.WriteBool(key, value);
}

void TeeSaveIntegerOption(const AnsiString& key, int value)
{
    TRegistry registry(HKEY_CURRENT_USER);
    CreateOptions(registry);
    registry.WriteInteger(key, value);
}

void TeeSaveStringOption(const AnsiString& key, const AnsiString& value)
{
    TRegistry registry(HKEY_CURRENT_USER);
    CreateOptions(registry);
    registry.WriteString(key, value);
}

void TeeLoadBitmap(TBitmap* bitmap, const AnsiString& name1, const AnsiString& name2)
{
    // The program is one module, so the walk over modules is one look.
    for (const AnsiString* name : {&name1, &name2}) {
        if (!name->empty() && FindResource(HInstance, *name, RT_BITMAP) != nullptr) {
            bitmap->LoadFromResourceName(HInstance, *name);
            return;
        }
    }
}

void TeeGetBitmapEditor(TObject* object, TBitmap* bitmap)
{
    const TClass parent = object->ClassParent();
    TeeLoadBitmap(bitmap, object->ClassName(), parent != nullptr ? parent->ClassName() : AnsiString());
}

void EnableControls(bool enable, std::span<TControl* const> controls)
{
    for (TControl* control : controls) {
        if (control != nullptr) {
            control->SetEnabled(enable);
        }
    }
}

TTeeTranslateHook TeeTranslateHook = nullptr;

void TeeTranslateControl(TControl* control)
{
    if (TeeTranslateHook != nullptr) {
        TeeTranslateHook(control);
    }
}

void TeeTranslateControl(TControl* control, std::span<TControl* const> /*exclude*/)
{
    TeeTranslateControl(control);
}

// ===== 9. Unit start-up =====================================================

namespace {

int gProcsInitCount = 0;

}  // namespace

void TeeProcsInit()
{
    if (gProcsInitCount++ != 0) {
        return;
    }
    TeCanvasInit();
    RegisterChartEngineResources();
    SetDefaultColorPalette();
    TeeFieldsSeparator = ";";
    if (Screen != nullptr) {
        Screen->SetCursors(crTeeHand, LoadCursor(HInstance, "TEE_CURSOR_HAND"));
    }
    TeeMinimumRoundDate = EncodeDate(1900, 1, 1);
}

void TeeProcsShutdown()
{
    if (gProcsInitCount == 0 || --gProcsInitCount != 0) {
        return;
    }
    ColorPalette.clear();
    if (Screen != nullptr) {
        Screen->SetCursors(crTeeHand, nullptr);
    }
    TeeFieldsSeparator.clear();
    UnRegisterChartEngineResources();
    TeCanvasShutdown();
}
