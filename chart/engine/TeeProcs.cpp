// The chart panel unit: shared routines and tables, the chart panel and the
// extended panel.
//
// Contents
//   1. Date-time steps and date stepping
//   2. Hit-test geometry
//   3. Sorting, unique names, separated fields, number formats
//   4. The default colour palette
//   5. Options, bitmaps from resources, control helpers
//   6. Panel events and listeners
//   7. The chart panel
//   8. Zoom settings, back image and the extended panel
//   9. Printing and export
//  10. Unit start-up
#include "chart/engine/TeeProcs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "chart/engine/TeCanvas.h"
#include "chart/engine/TeeFilters.h"
#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Registry.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numeric.h"
#include "platform/rtl/Stream.h"
#include "platform/services/Shell.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Metafile.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/Screen.h"
#include "platform/win/User.h"

// Called by TeeProcsInit on the first start-up and by TeeProcsShutdown on the last shutdown.
void RegisterChartEngineResources();
void UnRegisterChartEngineResources();

// ===== 1. Date-time steps and date stepping =================================

TDateTime TeeMinimumRoundDate = 2.0;  // 1 January 1900

// Scans from six months down to one microsecond. A step at least as large as DateTimeStep[i]
// answers the entry one above it, DateTimeStep[i + 1].
double NextDateTimeStep(double step)
{
    for (int i = dtSixMonths; i >= dtOneMicroSecond; --i) {
        if (step >= DateTimeStep[i]) {
            return DateTimeStep[i + 1];
        }
    }
    return DateTimeStep[dtOneYear];
}

// Matches within the size of the one-microsecond step, searching from one year downward, so a step
// with floating-point noise still finds its enum. No match answers dtNone.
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
    // Steps longer than one day show the short date format; shorter steps show the short time
    // format.
    return step > 1.0 ? FormatSettings().ShortDateFormat : FormatSettings().ShortTimeFormat;
}

TDateTime TeeRoundDate(TDateTime date, TDateTimeStep step)
{
    // Dates at or before TeeMinimumRoundDate come back untouched; TeeProcsInit sets that limit to
    // EncodeDate(1900, 1, 1).
    if (date <= TeeMinimumRoundDate) {
        return date;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(date, year, month, day);
    // Half-month rounds to the 1st or the 15th, month-sized steps to the 1st, and a year to 1
    // January. Any other step keeps the day but, through EncodeDate, loses the time of day.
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
        // Forward moves wrap once past December: November plus 4 gives month 15, which becomes
        // March of the next year.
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
    // Plain numbers, and steps outside half-month to one year, simply add or subtract anIncrement.
    // Calendar steps decode the date instead, because months and years have no fixed length.
    if (!isDateTime || step < dtHalfMonth || step > dtOneYear) {
        value = increment ? value + anIncrement : value - anIncrement;
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    switch (step) {
    // Half-month: past the 15th the day goes to 15, and from the 2nd to the 15th it goes to 1.
    // Only on the 1st does the month move, in the given direction, and the day then becomes the
    // 15th.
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
    // EncodeDate builds a whole date, so any time of day in value is dropped.
    value = EncodeDate(year, month, day);
}

// ===== 2. Hit-test geometry =================================================

bool PointInLine(const TPoint& p, int x0, int y0, int x1, int y1, int tolerance)
{
    // A point exactly on either end always hits, whatever the tolerance.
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
        // u is the projection of the point onto the segment as a fraction of its length. Below 0
        // the distance is measured to the start, from 1 up it is measured to the end, and in
        // between it is measured to the foot of the perpendicular.
        const double u = (px * dx + py * dy) / lengthSquared;
        if (u < 0) {
            distance = std::hypot(px, py);
        } else if (u >= 1) {
            distance = std::hypot(static_cast<double>(p.x) - x1, static_cast<double>(p.y) - y1);
        } else {
            distance = std::hypot(px - u * dx, py - u * dy);
        }
    }
    // Even a tolerance of 0 accepts points within one pixel: for the segment (0,0)-(10,0), the
    // point (5,1) has u 0.5 and distance 1, so it hits.
    return tolerance + 1.0 >= distance;
}

bool PointInLine(const TPoint& p, const TPoint& a, const TPoint& b, int tolerance)
{
    return PointInLine(p, a.x, a.y, b.x, b.y, tolerance);
}

bool PointInLine(const TPoint& p, int x0, int y0, int x1, int y1)
{
    // These overloads are the same test with a tolerance of 0.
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

// Even-odd ray casting: each edge crossed by a horizontal ray running right from p flips inside.
// An empty span holds no point.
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
        // The half-open test (lower end included, upper end excluded) counts a vertex shared by
        // two edges only once when the ray passes exactly through it.
        if ((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)) {
            // The product in 64 bits: far-off points must not wrap around.
            const auto product = (static_cast<std::int64_t>(b.x) - a.x) * (static_cast<std::int64_t>(p.y) - a.y);
            // The x where the edge meets the line y = p.y; it is computed only for edges that
            // straddle that line, so b.y - a.y is never 0 here.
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
    // high is the last index, so the polygon has high + 1 points; a null array or a negative high
    // holds no point.
    return PointInPolygon(p, std::span<const TPoint>(points, static_cast<std::size_t>(high) + 1));
}

bool PointInTriangle(const TPoint& p, const TPoint& a, const TPoint& b, const TPoint& c)
{
    const TPoint points[3] = {a, b, c};
    return PointInPolygon(p, points);
}

bool PointInTriangle(const TPoint& p, int x0, int x1, int y0, int y1)
{
    // The base runs from (x0, y0) to (x1, y0), and the apex sits at (mid x, y1); note the argument
    // order x0, x1, y0, y1.
    const TPoint points[3] = {{x0, y0}, {(x0 + x1) / 2, y1}, {x1, y0}};
    return PointInPolygon(p, points);
}

bool PointInHorizTriangle(const TPoint& p, int y0, int y1, int x0, int x1)
{
    // The base runs from (x0, y0) to (x0, y1), and the apex points sideways to (x1, mid y).
    const TPoint points[3] = {{x0, y0}, {x1, (y0 + y1) / 2}, {x0, y1}};
    return PointInPolygon(p, points);
}

// Example: the rectangle 0,0,10,6 has centre (5,3), a2 25 and b2 9; the point (10,3) gives 25/25 =
// 1 and counts as inside, on the edge.
bool PointInEllipse(const TPoint& p, int left, int top, int right, int bottom)
{
    const std::int64_t cx = (static_cast<std::int64_t>(left) + right) / 2;
    const std::int64_t cy = (static_cast<std::int64_t>(top) + bottom) / 2;
    const std::int64_t a2 = (cx - left) * (cx - left);
    const std::int64_t b2 = (cy - top) * (cy - top);
    // A rectangle with zero half-width or half-height holds no point.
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

// x and y receive the crossing of the two infinite lines, taken from their slopes and intercepts.
// The result is true only when the ends of each segment lie on opposite sides of the other
// segment's line; a point exactly on a line counts with the negative side.
bool CrossingLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& x,
                   double& y)
{
    const double m1 = (y2 - y1) / (x2 - x1);
    const double m2 = (y4 - y3) / (x4 - x3);
    const double b1 = y1 - m1 * x1;
    const double b2 = y3 - m2 * x3;
    // For slopes equal within 1e-15, x falls back to x2, and y is then that x on the first line.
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
    // Quicksort over the inclusive index range startIndex..endIndex. compare(a, b) answers below,
    // at or above 0 for the items at two indices, and swap exchanges them, so the data can live
    // anywhere. A range of one item or none makes no calls.
    int i = startIndex;
    int j = endIndex;
    // The unsigned sum avoids int overflow for large indices before halving.
    int middle = static_cast<int>((static_cast<unsigned>(i) + static_cast<unsigned>(j)) >> 1);
    if (j > i) {
        do {
            // The scans stop at items that are not ordered against the pivot, and those are
            // swapped.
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
    // Both parts are sorted recursively, so the recursion depth follows the partition balance.
    if (startIndex < j) {
        TeeSort(startIndex, j, compare, swap);
    }
    if (i < endIndex) {
        TeeSort(i, endIndex, compare, swap);
    }
}

AnsiString TeeGetUniqueName(TComponent* owner, const AnsiString& prefix)
{
    // Tries prefix1, prefix2 and so on until the owner has no component of that name; with no
    // owner, the answer is always prefix1.
    int number = 1;
    if (owner != nullptr) {
        while (owner->FindComponent(prefix + TeeStr(number)) != nullptr) {
            ++number;
        }
    }
    return prefix + TeeStr(number);
}

// Read by TeeNumFields and TeeExtractField; the overloads that take a separator swap it in only
// for their own call.
AnsiString TeeFieldsSeparator = ";";

namespace {

// Sets TeeFieldsSeparator for one call and puts the old one back.
class TScopedFieldsSeparator {
public:
    // The destructor puts the old separator back, also when the call raises.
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

// Example: "a;b;;c" has three separators and so four fields, one of them empty. Empty text has 0
// fields, and an empty separator makes any text a single field. Matches do not overlap.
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

// Fields are numbered from 1; an index below 1 or empty text gives "". An index past the last
// field answers the last field: "a;b;c" with index 5 gives "c".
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

// Example: with "." as the thousands separator and "," as the decimal separator, "#,##0.00"
// becomes "#.##0,00"; mapping both in one pass keeps the two from swapping into each other.
AnsiString StandardToLocalFormat(const AnsiString& format)
{
    const TFormatSettings& settings = FormatSettings();
    // When the locale uses one character for both separators, no mapping could be undone, so the
    // format is kept as written.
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

// A newChar of '\0' removes every oldChar instead of replacing it.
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

// Twenty TColor values; GetDefaultColor hands them out by index, in this order.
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

// Filled by TeeProcsInit and emptied by TeeProcsShutdown; when empty, GetDefaultColor falls back
// to kDefaultPalette.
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
    // The index wraps in both directions: with the 20 default colours, 21 gives entry 1 and -1
    // gives entry 19.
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
    // A list of one colour or none restores the default palette, so the palette always has at
    // least two entries.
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
    // Read-only, so reading an option never creates the key.
    return registry.OpenKeyReadOnly(TeeOptionsKey);
}

// The options key opened for writing, created when missing.
void CreateOptions(TRegistry& registry)
{
    registry.OpenKey(TeeOptionsKey, true);
}

}  // namespace

// The three readers answer defaultValue when the key or the value is missing; a stored value of
// another type is passed to the registry's read call as it stands.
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

// Each save opens the options key under HKEY_CURRENT_USER, creating it when missing, and then
// writes the value.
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

// The first name that exists as a bitmap resource is loaded; if neither exists, the bitmap is left
// as it was.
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
    // The object's class name is tried first, then its parent class's name.
    TeeLoadBitmap(bitmap, object->ClassName(), parent != nullptr ? parent->ClassName() : AnsiString());
}

void TeeGotoURL(HWND handle, const AnsiString& url)
{
    // The address is one argument of the launch, never a shell's text.
    (void)ShellExecuteA(handle, "open", url.c_str(), nullptr, nullptr, SW_SHOW);
}

// Null entries are skipped.
void EnableControls(bool enable, std::span<TControl* const> controls)
{
    for (TControl* control : controls) {
        if (control != nullptr) {
            control->SetEnabled(enable);
        }
    }
}

// With no hook set, TeeTranslateControl does nothing.
TTeeTranslateHook TeeTranslateHook = nullptr;

void TeeTranslateControl(TControl* control)
{
    if (TeeTranslateHook != nullptr) {
        TeeTranslateHook(control);
    }
}

void TeeTranslateControl(TControl* control, std::span<TControl* const> /*exclude*/)
{
    // The exclude list is not used; the whole control goes to the hook.
    TeeTranslateControl(control);
}

// ===== 6. Panel events and listeners ========================================

int TTeeEventListeners::IndexOf(ITeeEventListener* listener) const
{
    const auto it = std::find(items_.begin(), items_.end(), listener);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TTeeEventListeners::Add(ITeeEventListener* listener)
{
    // Adding a listener twice keeps one entry and answers its existing index.
    const int index = IndexOf(listener);
    if (index >= 0) {
        return index;
    }
    items_.push_back(listener);
    return Count() - 1;
}

void TTeeEventListeners::Remove(ITeeEventListener* listener)
{
    // Removing a listener that is not present does nothing; the later entries move down one index.
    const int index = IndexOf(listener);
    if (index >= 0) {
        items_.erase(items_.begin() + index);
    }
}

// ===== 7. The chart panel ===================================================

bool TeeClipWhenPrinting = true;
// Read by CanClip while drawing to a metafile.
bool TeeClipWhenMetafiling = true;
// When set, WM_ERASEBKGND lets the default erase run; the constructor turns it off at design time.
bool TeeEraseBack = false;
// When set, printing also paints the panel background and bevels.
bool PrintTeePanel = false;

const TTypeInfo& EnumTypeInfo(TTeeUnits)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTeeUnits", {"muPercent", "muPixels"});
    return info;
}

// csSetCaption is removed so that the control's caption does not follow its name.
TCustomPanelNoCaption::TCustomPanelNoCaption(TComponent* owner) : TCustomPanel(owner)
{
    TControlStyle style = ControlStyle();
    style.Exclude(csSetCaption);
    SetControlStyle(style);
}

namespace {

// The panel's border: hidden, with flat ends that are not streamed.
class TPanelBorderPen : public TChartHiddenPen {
public:
    // defaultEnd_ set to esFlat makes flat ends the value that is not streamed.
    explicit TPanelBorderPen(const TNotifyEvent& onChange) : TChartHiddenPen(onChange)
    {
        SetEndStyle(esFlat);
        defaultEnd_ = esFlat;
    }
};

}  // namespace

TCustomTeePanel::TCustomTeePanel(TComponent* owner) : TCustomPanelNoCaption(owner)
{
    // The canvas does not exist yet, so this size asks for no repaint.
    SetBounds(Left(), Top(), 400, 250);
    view3DOptions_ = std::make_unique<TView3DOptions>(this);
    // Each sub-object's change handler is CanvasChanged, so any change to them repaints the panel.
    view3DOptions_->OnRepaint = MakeEvent<&TCustomTeePanel::CanvasChanged>(this);
    canvas_ = std::make_unique<TTeeCanvas3D>();
    canvas_->SetCanvas(WindowCanvas());
    // The cursor to restore when the mouse leaves; Loaded reads it again after streaming.
    savedCursor_ = Cursor();
    panningState_ = std::make_unique<TZoomPanning>();
    shadow_ = std::make_unique<TTeeShadow>(MakeEvent<&TCustomTeePanel::CanvasChanged>(this));
    border_ = std::make_unique<TPanelBorderPen>(MakeEvent<&TCustomTeePanel::CanvasChanged>(this));
    // The global switch is turned off for good once a panel is created at design time.
    if (TeeEraseBack) {
        TeeEraseBack = !HasState(csDesigning);
    }
}

TCustomTeePanel::~TCustomTeePanel()
{
    // Turned off first so that the change events raised while the sub-objects are freed do not
    // invalidate a half-destroyed panel.
    RepaintEnabled = false;
    canvas_.reset();
    border_.reset();
    shadow_.reset();
    view3DOptions_.reset();
    panningState_.reset();
}

const TMessageMap& TCustomTeePanel::MessageMap()
{
    // Adds four handlers on top of the parent's message map; other messages go to the parent's
    // handlers.
    static const TMessageMap map(&TCustomPanelNoCaption::MessageMap(),
                                 {
                                     OnMessage<&TCustomTeePanel::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TCustomTeePanel::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TCustomTeePanel::CMMouseLeave>(CM_MOUSELEAVE),
                                     OnMessage<&TCustomTeePanel::CMSysColorChange>(CM_SYSCOLORCHANGE),
                                 });
    return map;
}

TCanvas* TCustomTeePanel::WindowCanvas() const
{
    return TCustomControl::Canvas();
}

// --- Drawing -------------------------------------------------------------------

void TCustomTeePanel::Draw()
{
    // Draws to the window's own canvas, over the whole client rectangle.
    Draw(WindowCanvas(), GetRectangle());
}

// Order: the 3D canvas sets up the window, ChartArea is worked out unless CustomChartArea is set,
// ReCalcWidthHeight derives the sizes, InternalDraw paints, and ShowImage copies the result to the
// target.
void TCustomTeePanel::Draw(TCanvas* userCanvas, const TRect& userRect)
{
    panelBounds_ = canvas_->InitWindow(userCanvas, view3DOptions_.get(), Color(), view3D_, userRect);
    // Example: bounds (0,0,400,250), percent margins 3, 4, 3, 4 and no inset give ChartArea (12,
    // 10, 388, 240).
    if (!CustomChartArea) {
        // In 64 bits, saturated: streamed margins and bevels may be anything.
        const std::int64_t w = static_cast<std::int64_t>(panelBounds_.right) - panelBounds_.left;
        const std::int64_t h = static_cast<std::int64_t>(panelBounds_.bottom) - panelBounds_.top;
        // The inset adds the border width, one bevel width for each bevel in use, and the border
        // pen's width when it is visible.
        std::int64_t inset = BorderWidth();
        if (BevelInner() != bvNone) {
            inset += BevelWidth();
        }
        if (BevelOuter() != bvNone) {
            inset += BevelWidth();
        }
        if (border_->Visible()) {
            inset += border_->Width();
        }
        // With muPercent, a margin is a percentage of the panel's width or height; with muPixels,
        // it is used as it stands.
        const auto pixels = [this](std::int64_t margin, std::int64_t side) {
            return marginUnits_ == muPixels ? margin : margin * side / 100;
        };
        const auto clamp = [](std::int64_t value) {
            return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
        };
        ChartArea = TRect{clamp(panelBounds_.left + inset + pixels(margins_[0], w)),
                          clamp(panelBounds_.top + inset + pixels(margins_[1], h)),
                          clamp(panelBounds_.right - inset - pixels(margins_[2], w)),
                          clamp(panelBounds_.bottom - inset - pixels(margins_[3], h))};
        // A visible shadow takes twice its size off the right and the bottom.
        if (shadow_->Visible()) {
            ChartArea.right = clamp(ChartArea.right - 2 * static_cast<std::int64_t>(shadow_->HorizSize()));
            ChartArea.bottom = clamp(ChartArea.bottom - 2 * static_cast<std::int64_t>(shadow_->VertSize()));
        }
    }
    ReCalcWidthHeight();
    InternalDraw(panelBounds_);
    canvas_->ShowImage(userCanvas, WindowCanvas(), userRect);
}

// Left and top are kept no further out than the panel. A reversed area becomes one pixel wide or
// tall, and a zero width or height takes the control's full Width or Height: left 300 and right
// 290 give right 301.
void TCustomTeePanel::ReCalcWidthHeight()
{
    if (!CustomChartArea) {
        ChartArea.left = std::max(ChartArea.left, panelBounds_.left);
        ChartArea.top = std::max(ChartArea.top, panelBounds_.top);
        const auto clamp = [](std::int64_t value) {
            return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
        };
        if (ChartArea.left > ChartArea.right) {
            ChartArea.right = clamp(static_cast<std::int64_t>(ChartArea.left) + 1);
        } else if (ChartArea.left == ChartArea.right) {
            ChartArea.right = clamp(static_cast<std::int64_t>(ChartArea.left) + Width());
        }
        if (ChartArea.top > ChartArea.bottom) {
            ChartArea.bottom = clamp(static_cast<std::int64_t>(ChartArea.top) + 1);
        } else if (ChartArea.top == ChartArea.bottom) {
            ChartArea.bottom = clamp(static_cast<std::int64_t>(ChartArea.top) + Height());
        }
    }
    // A custom area may be anything; sizes saturate instead of wrapping.
    const auto span = [](int from, int to) {
        return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(to) - from, INT32_MIN, INT32_MAX));
    };
    ChartAreaWidth = span(ChartArea.left, ChartArea.right);
    ChartAreaHeight = span(ChartArea.top, ChartArea.bottom);
    // The centres are computed in 64 bits, so large coordinates cannot overflow while adding.
    ChartAreaXCenter = static_cast<int>((static_cast<std::int64_t>(ChartArea.left) + ChartArea.right) / 2);
    ChartAreaYCenter = static_cast<int>((static_cast<std::int64_t>(ChartArea.top) + ChartArea.bottom) / 2);
}

void TCustomTeePanel::InternalDraw(const TRect& /*rect*/) {}

void TCustomTeePanel::Paint()
{
    // While printing, the screen is not drawn. Otherwise a full Draw runs only when the canvas's
    // ReDrawBitmap answers false.
    if (!Printing && !canvas_->ReDrawBitmap()) {
        Draw();
    }
}

void TCustomTeePanel::Invalidate()
{
    // With RepaintEnabled off, nothing is invalidated, not even the window. The canvas check
    // covers times when the canvas does not exist.
    if (!RepaintEnabled) {
        return;
    }
    if (canvas_ != nullptr) {
        canvas_->Invalidate();
    }
    TCustomPanelNoCaption::Invalidate();
}

void TCustomTeePanel::CanvasChanged(TObject* /*sender*/)
{
    Invalidate();
}

TColor TCustomTeePanel::GetBackColor()
{
    return Color();
}

TRect TCustomTeePanel::GetRectangle()
{
    // With a parent, this is the client rectangle; without one, it is the full Width by Height
    // from the origin.
    if (Parent() != nullptr) {
        return ClientRect();
    }
    return TRect{0, 0, Width(), Height()};
}

// rect is shrunk for what comes next: a rounded bevel is drawn as one rounded rectangle in a
// single colour, inset by 1 and then by width.
void DrawBevel(TTeeCanvas* canvas, TBevelCut bevel, TRect& rect, int width, int round)
{
    if (bevel == bvNone) {
        return;
    }
    const TColor highlight = clBtnHighlight;
    const TColor shadow = clBtnShadow;
    if (round > 0) {
        canvas->Pen()->SetColor(bevel == bvLowered ? shadow : highlight);
        InflateRect(&rect, -1, -1);
        canvas->RoundRect(rect, round, round);
        InflateRect(&rect, -width, -width);
        return;
    }
    // Lowered bevels put the shadow colour on top and left, and raised bevels put it on bottom and
    // right.
    canvas->Frame3D(rect, bevel == bvLowered ? shadow : highlight, bevel == bvRaised ? shadow : highlight, width);
}

// Order from the outside in: the border pen, the outer bevel, the BorderWidth frame in the panel
// colour, then the inner bevel; each step shrinks r.
void TCustomTeePanel::DrawPanelBevels(const TRect& rect)
{
    TRect r = rect;
    canvas_->FrontPlaneBegin();
    canvas_->Brush()->SetStyle(bsClear);
    if (border_->Visible()) {
        const bool dots = border_->SmallDots();
        int step = 1;
        // Example: pen width 4 gives w 3, step 1 and odd 1, so left and top move in by 2 and right
        // and bottom by 1; the square branch then shrinks by step + 1 = 2. Width 1 gives step 0
        // and a shrink of 1.
        if (!dots) {
            const int w = border_->Width() - 1;
            if (w > 0) {
                step = w / 2;
                const int odd = w % 2 != 0 ? 1 : 0;
                r.left += step + odd;
                r.top += step + odd;
                r.right -= step;
                r.bottom -= step;
            } else {
                step = w;
            }
        }
        canvas_->AssignVisiblePen(border_.get());
        if (borderRound_ > 0) {
            --r.right;
            --r.bottom;
            canvas_->RoundRect(r, borderRound_, borderRound_);
            InflateRect(&r, -step, -step);
        } else {
            canvas_->Rectangle(r);
            const int shrink = step + (dots ? 0 : 1);
            InflateRect(&r, -shrink, -shrink);
        }
    }
    // Bevels are drawn on screen, and while printing only when PrintTeePanel is set.
    if (!Printing || PrintTeePanel) {
        TPen* pen = canvas_->Pen();
        pen->SetStyle(psSolid);
        pen->SetWidth(1);
        pen->SetMode(pmCopy);
        DrawBevel(canvas_.get(), BevelOuter(), r, BevelWidth(), borderRound_);
        if (BorderWidth() > 0) {
            canvas_->Frame3D(r, Color(), Color(), BorderWidth());
        }
        DrawBevel(canvas_.get(), BevelInner(), r, BevelWidth(), borderRound_);
    }
    canvas_->FrontPlaneEnd();
}

// Canvases with full rotation never clip, the screen always does, printing follows
// TeeClipWhenPrinting, and metafiling follows TeeClipWhenMetafiling.
bool TCustomTeePanel::CanClip()
{
    if (canvas_->GetSupportsFullRotation()) {
        return false;
    }
    const bool metafiling = canvas_->Metafiling;
    if (!Printing && !metafiling) {
        return true;
    }
    if (Printing && TeeClipWhenPrinting) {
        return true;
    }
    return metafiling && TeeClipWhenMetafiling;
}

bool TCustomTeePanel::IsScreenHighColor()
{
    if (canvas_->GetSupportsFullRotation()) {
        return true;
    }
    HDC dc = canvas_->GetHandle();
    // Bits per pixel times planes; 15 bits and above count as high colour.
    return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) >= 15;
}

// The physical width over the physical height of the device; a device that reports a height of 0
// gives 0.
double ScreenRatio(TCanvas3D* canvas)
{
    HDC dc = canvas->GetHandle();
    const int vertical = GetDeviceCaps(dc, VERTSIZE);
    if (vertical == 0) {
        return 0;
    }
    return static_cast<double>(GetDeviceCaps(dc, HORZSIZE)) / vertical;
}

void TCustomTeePanel::SetBrushCanvas(TColor color, TChartBrush* brush, TColor backColor)
{
    const TBrushStyle style = brush->Style();
    // A patterned brush in the background colour would not show, so it takes black, or white on a
    // black background.
    if (style != bsSolid && style != bsClear && color == backColor) {
        color = backColor == clBlack ? clWhite : clBlack;
    }
    canvas_->AssignBrush(brush, color);
}

TPoint TCustomTeePanel::GetCursorPos()
{
    POINT p{};
    (void)::GetCursorPos(&p);
    // The system cursor position in panel client coordinates.
    return ScreenToClient(p);
}

void TeeDrawCheckBox(int x, int y, TCanvas* canvas, bool checked, TColor /*color*/, bool isCheckBox)
{
    // A system-drawn 13 by 13 check box or radio button; the color argument is not used.
    RECT r{x, y, x + 13, y + 13};
    UINT state = isCheckBox ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO;
    if (checked) {
        state |= DFCS_CHECKED;
    }
    DrawFrameControl(canvas->Handle(), &r, DFC_BUTTON, state);
}

// The panel takes ownership of canvas and frees its previous canvas; the old canvas's settings are
// copied with repaints off. A null canvas changes nothing.
void TCustomTeePanel::SetInternalCanvas(TCanvas3D* canvas)
{
    if (canvas == nullptr) {
        return;
    }
    canvas->SetCanvas(WindowCanvas());
    if (canvas_ != nullptr) {
        const bool saved = RepaintEnabled;
        RepaintEnabled = false;
        canvas->Assign(canvas_.get());
        RepaintEnabled = saved;
    }
    canvas_.reset(canvas);
    if (RepaintEnabled) {
        Invalidate();
    }
}

// --- Listeners and the mouse -----------------------------------------------------

TTeeEvent* TCustomTeePanel::BroadcastTeeEvent(TTeeEvent* event)
{
    // While the panel is being destroyed, no listener hears anything and the event comes back
    // unchanged.
    if (HasState(csDestroying)) {
        return event;
    }
    event->Sender = this;
    // Only mouse events stop early, right after the listener that sets MouseCancelled.
    const bool isMouse = dynamic_cast<TTeeMouseEvent*>(event) != nullptr;
    // By index: a listener may remove itself while it hears the event.
    for (int i = 0; i < listeners_.Count(); ++i) {
        listeners_.Get(i)->TeeEvent(event);
        if (isMouse && MouseCancelled) {
            break;
        }
    }
    return event;
}

void TCustomTeePanel::BroadcastMouseEvent(TTeeMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y)
{
    // With no listeners, no event is built.
    if (listeners_.Count() == 0) {
        return;
    }
    TTeeMouseEvent event;
    event.Event = kind;
    event.Button = button;
    event.Shift = shift;
    event.X = x;
    event.Y = y;
    BroadcastTeeEvent(&event);
}

void TCustomTeePanel::RemoveListener(ITeeEventListener* listener)
{
    listeners_.Remove(listener);
}

void TCustomTeePanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The flag is cleared before the inherited handler runs, so a cancel set during this press is
    // seen by the broadcast.
    MouseCancelled = false;
    TCustomPanelNoCaption::MouseDown(button, shift, x, y);
    BroadcastMouseEvent(meDown, button, shift, x, y);
}

void TCustomTeePanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomPanelNoCaption::MouseUp(button, shift, x, y);
    BroadcastMouseEvent(meUp, button, shift, x, y);
}

void TCustomTeePanel::MouseMove(TShiftState shift, int x, int y)
{
    MouseCancelled = false;
    TCustomPanelNoCaption::MouseMove(shift, x, y);
    // Moves are not broadcast at design time, and every move is reported with button mbLeft.
    if (listeners_.Count() > 0 && !HasState(csDesigning)) {
        BroadcastMouseEvent(meMove, mbLeft, shift, x, y);
    }
}

void TCustomTeePanel::DblClick()
{
    MouseCancelled = false;
    TCustomPanelNoCaption::DblClick();
    // A handler that cancelled the double click makes Abort raise the silent abort exception,
    // which stops the processing that follows.
    if (MouseCancelled) {
        Abort();
    }
}

void TCustomTeePanel::CMMouseLeave(TMessage& message)
{
    // Puts back the cursor saved at construction or in Loaded, and ends any panning in progress.
    SetCursor(savedCursor_);
    panningState_->Active = false;
    Inherited<TCustomTeePanel>(message);
}

void TCustomTeePanel::WMEraseBkgnd(TMessage& message)
{
    // Result 1 reports the background as erased, so unless TeeEraseBack is set nothing is painted
    // before Paint.
    if (TeeEraseBack) {
        Inherited<TCustomTeePanel>(message);
    }
    message.Result = 1;
}

void TCustomTeePanel::WMGetDlgCode(TMessage& message)
{
    Inherited<TCustomTeePanel>(message);
    // Asks for arrow keys, so the dialog does not use them for focus moves.
    message.Result |= DLGC_WANTARROWS;
}

void TCustomTeePanel::CMSysColorChange(TMessage& message)
{
    Inherited<TCustomTeePanel>(message);
    Invalidate();
}

void TCustomTeePanel::CreateParams(TCreateParams& params)
{
    TCustomPanelNoCaption::CreateParams(params);
    // A panel coloured clNone gets a transparent window.
    if (Color() == clNone) {
        params.ExStyle |= WS_EX_TRANSPARENT;
    }
}

// --- Window region, loading, resizing ----------------------------------------------

void TCustomTeePanel::SetControlRounded()
{
    // regionBusy_ stops re-entry while the region is being set. Without a parent there is no
    // window handle to shape.
    if (regionBusy_ || Parent() == nullptr) {
        return;
    }
    regionBusy_ = true;
    // A round of 0 passes no region, which removes the shape; the system owns any region passed to
    // SetWindowRgn.
    HRGN region = borderRound_ >= 1 ? CreateRoundRectRgn(0, 0, Width(), Height(), borderRound_, borderRound_) : nullptr;
    SetWindowRgn(Handle(), region, TRUE);
    regionBusy_ = false;
}

void TCustomTeePanel::Loaded()
{
    TCustomPanelNoCaption::Loaded();
    // Streaming may have changed Cursor, so the cursor to restore is read again here.
    savedCursor_ = Cursor();
    if (borderRound_ > 0) {
        SetControlRounded();
    }
}

void TCustomTeePanel::Resize()
{
    TCustomPanelNoCaption::Resize();
    // During loading, Loaded sets the region once at the end instead.
    if (!HasState(csLoading) && borderRound_ > 0) {
        SetControlRounded();
    }
}

// --- Properties ----------------------------------------------------------------------

void TCustomTeePanel::SetBooleanProperty(bool& field, bool value)
{
    // The typed setters all go through StoreAndInvalidate with the field they are given.
    StoreAndInvalidate(field, value);
}

void TCustomTeePanel::SetIntegerProperty(int& field, int value)
{
    StoreAndInvalidate(field, value);
}

void TCustomTeePanel::SetColorProperty(TColor& field, TColor value)
{
    StoreAndInvalidate(field, value);
}

void TCustomTeePanel::SetDoubleProperty(double& field, double value)
{
    StoreAndInvalidate(field, value);
}

void TCustomTeePanel::SetStringProperty(AnsiString& field, const AnsiString& value)
{
    StoreAndInvalidate(field, value);
}

void TCustomTeePanel::SetBorder(TChartPen* value)
{
    border_->Assign(value);
}

void TCustomTeePanel::SetBorderRound(int value)
{
    // An unchanged value returns at once, so the window region is not rebuilt.
    if (borderRound_ == value) {
        return;
    }
    SetIntegerProperty(borderRound_, value);
    if (!HasState(csLoading)) {
        SetControlRounded();
    }
}

TFormBorderStyle TCustomTeePanel::GetBorderStyle() const
{
    // BorderStyle is only a view of the border pen's visibility, so it is not streamed separately.
    return border_->Visible() ? bsSingle : bsNone;
}

void TCustomTeePanel::SetTheBorderStyle(TFormBorderStyle value)
{
    border_->SetVisible(value == bsSingle);
}

bool TCustomTeePanel::BufferedDisplay() const
{
    return canvas_->GetUseBuffer();
}

void TCustomTeePanel::SetBufferedDisplay(bool value)
{
    canvas_->SetUseBuffer(value);
}

void TCustomTeePanel::SetMargin(int index, int value)
{
    // Index 0 to 3 is left, top, right, bottom, in the order Draw reads them.
    SetIntegerProperty(margins_[index], value);
}

void TCustomTeePanel::SetMarginUnits(TTeeUnits value)
{
    StoreAndInvalidate(marginUnits_, value);
}

bool TCustomTeePanel::Monochrome() const
{
    return canvas_->GetMonochrome();
}

void TCustomTeePanel::SetMonochrome(bool value)
{
    if (canvas_->GetMonochrome() != value) {
        canvas_->SetMonochrome(value);
        Invalidate();
    }
}

// The print settings are stored without a repaint, because they affect only printing.
void TCustomTeePanel::SetPrintMargins(const TRect& value)
{
    printMargins_ = value;
}

void TCustomTeePanel::SetPrintProportional(bool value)
{
    printProportional_ = value;
}

void TCustomTeePanel::SetPrintScalePercent(int value)
{
    printScalePercent_ = value;
}

void TCustomTeePanel::SetShadow(TTeeShadow* value)
{
    shadow_->Assign(value);
}

void TCustomTeePanel::SetView3D(bool value)
{
    // Listeners hear TTeeView3DEvent only when the value actually changes, and after it is stored.
    if (view3D_ == value) {
        return;
    }
    SetBooleanProperty(view3D_, value);
    TTeeView3DEvent event;
    BroadcastTeeEvent(&event);
}

void TCustomTeePanel::SetView3DOptions(TView3DOptions* value)
{
    view3DOptions_->Assign(value);
}

void TCustomTeePanel::Assign(TPersistent* source)
{
    // Any other source goes to the inherited Assign.
    auto* panel = dynamic_cast<TCustomTeePanel*>(source);
    if (panel == nullptr) {
        TCustomPanelNoCaption::Assign(source);
        return;
    }
    SetBorder(panel->Border());
    SetBorderRound(panel->BorderRound());
    SetBufferedDisplay(panel->BufferedDisplay());
    SetPrintMargins(panel->PrintMargins());
    SetPrintProportional(panel->PrintProportional());
    SetPrintScalePercent(panel->PrintScalePercent());
    for (int i = 0; i < 4; ++i) {
        SetMargin(i, panel->GetMargin(i));
    }
    SetMarginUnits(panel->MarginUnits());
    SetMonochrome(panel->Monochrome());
    SetShadow(panel->Shadow());
    SetView3D(panel->View3D());
    SetView3DOptions(panel->View3DOptions());
    // The colour is copied last, after the border, margins, shadow and 3D settings.
    SetColor(panel->Color());
}

void TCustomTeePanel::Publish(TPublisher<TCustomTeePanel>& p)
{
    p.Property("Border", &TCustomTeePanel::Border, &TCustomTeePanel::SetBorder);
    p.Property("BorderRound", &TCustomTeePanel::BorderRound, &TCustomTeePanel::SetBorderRound).Default(0);
    p.Property("BorderStyle", &TCustomTeePanel::GetBorderStyle, &TCustomTeePanel::SetTheBorderStyle)
        .Stored([](TCustomTeePanel*) { return false; });
    p.Property("MarginBottom", &TCustomTeePanel::MarginBottom, &TCustomTeePanel::SetMarginBottom).Default(4);
    p.Property("MarginLeft", &TCustomTeePanel::MarginLeft, &TCustomTeePanel::SetMarginLeft).Default(3);
    p.Property("MarginRight", &TCustomTeePanel::MarginRight, &TCustomTeePanel::SetMarginRight).Default(3);
    p.Property("MarginTop", &TCustomTeePanel::MarginTop, &TCustomTeePanel::SetMarginTop).Default(4);
    p.Property("MarginUnits", &TCustomTeePanel::MarginUnits, &TCustomTeePanel::SetMarginUnits).Default(muPercent);
    p.Property("Monochrome", &TCustomTeePanel::Monochrome, &TCustomTeePanel::SetMonochrome).Default(false);
    p.Property("PrintProportional", &TCustomTeePanel::PrintProportional, &TCustomTeePanel::SetPrintProportional)
        .Default(true);
    p.Property("Shadow", &TCustomTeePanel::Shadow, &TCustomTeePanel::SetShadow);
    p.Property("View3D", &TCustomTeePanel::View3D, &TCustomTeePanel::SetView3D).Default(true);
    p.Property("View3DOptions", &TCustomTeePanel::View3DOptions, &TCustomTeePanel::SetView3DOptions);
}

// ===== 8. Zoom settings, back image and the extended panel ==================

void TZoomPanning::Activate(int x, int y)
{
    // Starts a drag at one point: start and end are the same until the end is moved.
    StartX = x;
    StartY = y;
    EndX = x;
    EndY = y;
    Active = true;
}

// Orders the corners so StartX/StartY is the top-left, whatever direction the drag went.
void TZoomPanning::Check()
{
    if (StartX > EndX) {
        std::swap(StartX, EndX);
    }
    if (StartY > EndY) {
        std::swap(StartY, EndY);
    }
}

TTeeZoomPen::TTeeZoomPen(const TNotifyEvent& onChange) : TChartPen(onChange)
{
    // The zoom pen starts white; IsColorStored decides whether its colour is streamed.
    SetColor(clWhite);
}

void TTeeZoomPen::Publish(TPublisher<TTeeZoomPen>& p)
{
    p.Color("Color", &TTeeZoomPen::Color, &TTeeZoomPen::SetColor).Stored(&TTeeZoomPen::IsColorStored);
}

TTeeZoomBrush::TTeeZoomBrush(const TNotifyEvent& onChange) : TChartBrush(onChange)
{
    // The zoom brush starts white with a clear style, so by default only the outline of the zoom
    // rectangle is drawn.
    SetColor(clWhite);
    SetStyle(bsClear);
}

void TTeeZoomBrush::Publish(TPublisher<TTeeZoomBrush>& p)
{
    p.Color("Color", &TTeeZoomBrush::Color, &TTeeZoomBrush::SetColor).Default(clWhite);
    p.Property("Style", &TTeeZoomBrush::Style, &TTeeZoomBrush::SetStyle).Default(bsClear);
}

const TTypeInfo& EnumTypeInfo(TTeeZoomDirection)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTeeZoomDirection", {"tzdHorizontal", "tzdVertical", "tzdBoth"});
    return info;
}

TTeeZoom::TTeeZoom() = default;
TTeeZoom::~TTeeZoom() = default;

void TTeeZoom::Publish(TPublisher<TTeeZoom>& p)
{
    // Declares the zoom properties; the defaults are on, not animated, 8 steps, both directions
    // and 16 minimum pixels.
    p.Property("Allow", &TTeeZoom::Allow, &TTeeZoom::SetAllow).Default(true);
    p.Property("Animated", &TTeeZoom::Animated, &TTeeZoom::SetAnimated).Default(false);
    p.Property("AnimatedSteps", &TTeeZoom::AnimatedSteps, &TTeeZoom::SetAnimatedSteps).Default(8);
    p.Property("Brush", &TTeeZoom::Brush, &TTeeZoom::SetBrush).Stored(&TTeeZoom::IsBrushStored);
    p.Property("Direction", &TTeeZoom::Direction, &TTeeZoom::SetDirection).Default(tzdBoth);
    p.Property("KeyShift", &TTeeZoom::KeyShift, &TTeeZoom::SetKeyShift).Default(TShiftState{});
    p.Property("MinimumPixels", &TTeeZoom::MinimumPixels, &TTeeZoom::SetMinimumPixels).Default(16);
    p.Property("MouseButton", &TTeeZoom::MouseButton, &TTeeZoom::SetMouseButton).Default(mbLeft);
    p.Property("Pen", &TTeeZoom::Pen, &TTeeZoom::SetPen).Stored(&TTeeZoom::IsPenStored);
    p.Property("UpLeftZooms", &TTeeZoom::UpLeftZooms, &TTeeZoom::SetUpLeftZooms).Default(false);
}

void TTeeZoom::Assign(TPersistent* source)
{
    auto* zoom = dynamic_cast<TTeeZoom*>(source);
    if (zoom == nullptr) {
        TZoomPanning::Assign(source);
        return;
    }
    allow_ = zoom->allow_;
    animated_ = zoom->animated_;
    animatedSteps_ = zoom->animatedSteps_;
    // A brush or pen is created on this zoom only when the source has one.
    if (zoom->brush_ != nullptr) {
        Brush()->Assign(zoom->brush_.get());
    }
    direction_ = zoom->direction_;
    keyShift_ = zoom->keyShift_;
    minimumPixels_ = zoom->minimumPixels_;
    mouseButton_ = zoom->mouseButton_;
    if (zoom->pen_ != nullptr) {
        Pen()->Assign(zoom->pen_.get());
    }
    upLeftZooms_ = zoom->upLeftZooms_;
}

TTeeZoomBrush* TTeeZoom::Brush()
{
    // The brush and the pen are created on first use, so a zoom that never uses them carries
    // neither.
    if (brush_ == nullptr) {
        brush_ = std::make_unique<TTeeZoomBrush>();
    }
    return brush_.get();
}

void TTeeZoom::SetBrush(TChartBrush* value)
{
    Brush()->Assign(value);
}

TTeeZoomPen* TTeeZoom::Pen()
{
    if (pen_ == nullptr) {
        pen_ = std::make_unique<TTeeZoomPen>();
    }
    return pen_.get();
}

void TTeeZoom::SetPen(TChartPen* value)
{
    Pen()->Assign(value);
}

const TTypeInfo& EnumTypeInfo(TTeeBackImageMode)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TTeeBackImageMode", {"pbmStretch", "pbmTile", "pbmCenter", "pbmCustom"});
    return info;
}

void TBackImage::Publish(TPublisher<TBackImage>& p)
{
    p.Property("Inside", &TBackImage::Inside, &TBackImage::SetInside).Default(false);
    p.Property("Left", &TBackImage::Left, &TBackImage::SetLeft).Default(0);
    p.Property("Mode", &TBackImage::Mode, &TBackImage::SetMode).Default(pbmStretch);
    p.Property("Top", &TBackImage::Top, &TBackImage::SetTop).Default(0);
}

void TBackImage::Assign(TPersistent* source)
{
    // Its own four fields are copied only from another TBackImage; the picture itself is always
    // passed to TTeePicture::Assign.
    if (auto* image = dynamic_cast<TBackImage*>(source)) {
        inside_ = image->inside_;
        left_ = image->left_;
        mode_ = image->mode_;
        top_ = image->top_;
    }
    TTeePicture::Assign(source);
}

void TBackImage::SetInside(bool value)
{
    Set(inside_, value);
}

void TBackImage::SetLeft(int value)
{
    Set(left_, value);
}

void TBackImage::SetMode(TTeeBackImageMode value)
{
    Set(mode_, value);
}

void TBackImage::SetTop(int value)
{
    Set(top_, value);
}

// Draws the Filtered graphic; with none, nothing is drawn. z above 0 places the image at that
// depth: projected flat in an orthogonal view, drawn on the Z plane otherwise.
void TBackImage::Draw(TCustomTeePanelExtended* panel, const TRect& rect, int z)
{
    TGraphic* graphic = Filtered();
    if (graphic == nullptr) {
        return;
    }
    TCanvas3D* canvas = panel->Canvas();
    const bool orthogonal = panel->View3DOptions()->Orthogonal();
    // The rectangle projected at depth z for an orthogonal view.
    const auto projected = [&]() {
        TRect r = canvas->CalcRect3D(rect, z);
        if (!panel->View3D()) {
            ++r.top;
        }
        return r;
    };
    // Stretch mode fills the whole rectangle and never clips.
    if (mode_ == pbmStretch) {
        if (z <= 0) {
            canvas->StretchDraw(rect, graphic);
        } else if (orthogonal) {
            canvas->StretchDraw(projected(), graphic);
        } else {
            canvas->StretchDraw(rect, graphic, z, cpZ);
        }
        return;
    }

    // The other modes clip to the rectangle, or to the cube of the panel's Width3D when z is not
    // 0, and unclip at the end.
    const bool clip = panel->CanClip();
    if (clip) {
        if (z == 0) {
            canvas->ClipRectangle(rect);
        } else {
            canvas->ClipCube(rect, 0, panel->Width3D);
        }
    }
    TRect r = z > 0 && orthogonal ? projected() : rect;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int pictureWidth = graphic->Width();
    const int pictureHeight = graphic->Height();
    const bool onPlane = z > 0 && !orthogonal;
    // Tiles start at the top-left. A width of 100 with 30-pixel tiles draws columns at 0, 30, 60
    // and 90, the last one reaching past the edge unless clipped. A picture with no size draws
    // nothing.
    if (mode_ == pbmTile) {
        if (pictureWidth > 0 && pictureHeight > 0) {
            for (int y = 0; y < h; y += pictureHeight) {
                for (int x = 0; x < w; x += pictureWidth) {
                    if (onPlane) {
                        canvas->StretchDraw(
                            TRect{r.left + x, r.top + y, r.left + x + pictureWidth, r.top + y + pictureHeight}, graphic,
                            z, cpZ);
                    } else {
                        canvas->Draw(r.left + x, r.top + y, graphic);
                    }
                }
            }
        }
    } else {
        // Centre and custom modes fill the panel background first, because the picture may not
        // cover the rectangle.
        panel->FillPanelRect(r);
        if (mode_ == pbmCustom) {
            r.left += left_;
            r.top += top_;
            r.right = r.left + pictureWidth;
            r.bottom = r.top + pictureHeight;
        } else {
            // Example: a width of 200 with a 50-pixel picture insets each side by 75, so the
            // picture's left edge is at 75.
            InflateRect(&r, -((w - pictureWidth) / 2), -((h - pictureHeight) / 2));
        }
        if (onPlane) {
            canvas->StretchDraw(r, graphic, z, cpZ);
        } else {
            canvas->Draw(r.left, r.top, graphic);
        }
    }
    if (clip) {
        canvas->UnClipRectangle();
    }
}

const TTypeInfo& EnumTypeInfo(TPanningMode)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TPanningMode", {"pmNone", "pmHorizontal", "pmVertical", "pmBoth"});
    return info;
}

TCustomTeePanelExtended::TCustomTeePanelExtended(TComponent* owner)
    : TCustomTeePanel(owner), zoom_(std::make_unique<TTeeZoom>())
{}

// As in the base destructor, repaints are turned off before the owned objects are freed.
TCustomTeePanelExtended::~TCustomTeePanelExtended()
{
    RepaintEnabled = false;
    zoom_.reset();
    gradient_.reset();
    backImage_.reset();
}

TTeeGradient* TCustomTeePanelExtended::Gradient()
{
    // Created on first use with CanvasChanged as its change handler.
    if (gradient_ == nullptr) {
        gradient_ = std::make_unique<TTeeGradient>(MakeEvent<&TCustomTeePanelExtended::CanvasChanged>(this));
    }
    return gradient_.get();
}

void TCustomTeePanelExtended::SetGradient(TCustomTeeGradient* value)
{
    // Passing nullptr frees the gradient, and FillPanelRect then paints the plain colour.
    if (value != nullptr) {
        Gradient()->Assign(value);
    } else {
        gradient_.reset();
    }
}

TBackImage* TCustomTeePanelExtended::BackImage()
{
    if (backImage_ == nullptr) {
        backImage_ = std::make_unique<TBackImage>();
        backImage_->OnChange = MakeEvent<&TCustomTeePanelExtended::CanvasChanged>(this);
    }
    return backImage_.get();
}

void TCustomTeePanelExtended::SetBackImage(TPicture* value)
{
    // Passing nullptr frees the back image and repaints.
    if (value != nullptr) {
        BackImage()->Assign(value);
    } else {
        backImage_.reset();
        Invalidate();
    }
}

// With no back image, these getters answer the defaults: not inside, stretch and not transparent.
bool TCustomTeePanelExtended::BackImageInside() const
{
    return backImage_ != nullptr && backImage_->Inside();
}

void TCustomTeePanelExtended::SetBackImageInside(bool value)
{
    BackImage()->SetInside(value);
}

TTeeBackImageMode TCustomTeePanelExtended::BackImageMode() const
{
    return backImage_ != nullptr ? backImage_->Mode() : pbmStretch;
}

void TCustomTeePanelExtended::SetBackImageMode(TTeeBackImageMode value)
{
    BackImage()->SetMode(value);
}

bool TCustomTeePanelExtended::BackImageTransp() const
{
    TGraphic* graphic = backImage_ != nullptr ? backImage_->Graphic() : nullptr;
    return graphic != nullptr && graphic->Transparent();
}

void TCustomTeePanelExtended::SetBackImageTransp(bool value)
{
    // With no graphic loaded, the value is dropped.
    if (TGraphic* graphic = backImage_ != nullptr ? backImage_->Graphic() : nullptr) {
        graphic->SetTransparent(value);
    }
}

void TCustomTeePanelExtended::SetZoom(TTeeZoom* value)
{
    zoom_->Assign(value);
}

bool TCustomTeePanelExtended::HasBackImage() const
{
    // The back image counts only when it holds a non-empty graphic.
    return backImage_ != nullptr && backImage_->Graphic() != nullptr && !backImage_->Graphic()->Empty();
}

void TCustomTeePanelExtended::DrawBitmap(const TRect& rect, int z)
{
    if (HasBackImage()) {
        backImage_->Draw(this, rect, z);
    }
}

HPALETTE TCustomTeePanelExtended::GetPalette()
{
    // A bitmap back image supplies its palette; any other image, or none, supplies no palette.
    if (backImage_ != nullptr) {
        if (auto* bitmap = dynamic_cast<TBitmap*>(backImage_->Graphic())) {
            return bitmap->Palette();
        }
    }
    return nullptr;
}

void TCustomTeePanelExtended::UndoZoom()
{
    // The event runs first, and the repaint is queued before Zoomed goes back to false.
    if (OnUndoZoom) {
        OnUndoZoom(this);
    }
    Invalidate();
    Zoomed = false;
}

void TCustomTeePanelExtended::PaintBack(const TRect& rect, TColor color, int round)
{
    // Nothing is painted for clNone, or while printing without PrintTeePanel.
    if ((Printing && !PrintTeePanel) || color == clNone) {
        return;
    }
    TCanvas3D* canvas = Canvas();
    canvas->Brush()->SetColor(color);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Pen()->SetStyle(psClear);
    // A round of 0 erases the plain rectangle; otherwise a rounded rectangle is filled with a
    // clear pen.
    if (round == 0) {
        canvas->EraseBackground(rect);
    } else {
        canvas->RoundRect(rect, round, round);
    }
}

void TCustomTeePanelExtended::FillPanelRect(const TRect& rect)
{
    TCanvas3D* canvas = Canvas();
    canvas->FrontPlaneBegin();
    // A visible gradient replaces the plain colour fill.
    if (gradient_ != nullptr && gradient_->Visible()) {
        gradient_->Draw(canvas, rect, BorderRound());
    } else {
        PaintBack(rect, Color(), BorderRound());
    }
    canvas->FrontPlaneEnd();
}

void TCustomTeePanelExtended::PanelPaint(const TRect& rect)
{
    TCanvas3D* canvas = Canvas();
    canvas->FrontPlaneBegin();
    TRect r = rect;
    TTeeShadow* shadow = Shadow();
    if (shadow->Visible() && shadow->Size() != 0) {
        // The strip the shadow falls on takes the colour of what is around.
        canvas->Brush()->SetColor(Parent() != nullptr ? Parent()->Color() : Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Pen()->SetStyle(psClear);
        canvas->EraseBackground(r);
        // Example: a horizontal size of 3 takes 7 off the right before the shadow is drawn, and
        // then gives 1 back, so the panel ends 6 pixels short; a size of -2 moves the left edge in
        // by 3.
        const int h = shadow->HorizSize();
        const int v = shadow->VertSize();
        if (h > 0) {
            r.right -= 2 * h + 1;
        } else {
            r.left += 1 - h;
        }
        if (v > 0) {
            r.bottom -= 2 * v + 1;
        } else {
            r.top += 1 - v;
        }
        shadow->FullSmooth = BorderRound() != 0;
        shadow->Draw(canvas, r, 0, BorderRound());
        if (h > 0) {
            ++r.right;
        }
        if (v > 0) {
            ++r.bottom;
        }
    }
    // Order: background fill, back image unless it is drawn inside, then the bevels and the border
    // on top.
    FillPanelRect(r);
    if (HasBackImage() && !backImage_->Inside()) {
        DrawBitmap(r, 0);
    }
    DrawPanelBevels(r);
    canvas->FrontPlaneEnd();
}

// Over a background pixel, the pen shows its own colour c: src = c ^ ~back, and pmNotXor gives
// not(src ^ back) = c. Drawing the same rectangle again restores the pixels.
void TCustomTeePanelExtended::DrawZoomRectangle()
{
    TCanvas3D* canvas = Canvas();
    const TColor back = ColorToRGB(GetBackColor());
    const TColor inverse = 0xFFFFFF - back;
    TTeeZoomBrush* brush = zoom_->BrushIfAny();
    if (brush != nullptr) {
        canvas->AssignBrush(brush, brush->Color() ^ inverse);
    } else {
        canvas->Brush()->SetStyle(bsClear);
    }
    TTeeZoomPen* pen = zoom_->Pen();
    pen->SetMode(pmNotXor);
    canvas->AssignVisiblePenColor(pen, pen->Color() ^ inverse);
    canvas->Pen()->SetMode(pmNotXor);
    // A clear or missing brush also makes the background mode transparent.
    if (brush == nullptr || brush->Style() == bsClear) {
        canvas->SetBackMode(cbmTransparent);
    }
    canvas->Rectangle(zoom_->StartX, zoom_->StartY, zoom_->EndX, zoom_->EndY);
}

void TCustomTeePanelExtended::Assign(TPersistent* source)
{
    if (auto* panel = dynamic_cast<TCustomTeePanelExtended*>(source)) {
        // A source panel with no back image or gradient frees this panel's back image and
        // gradient.
        SetBackImage(panel->BackImageIfAny());
        SetGradient(panel->GradientIfAny());
        allowPanning_ = panel->allowPanning_;
        zoom_->Assign(panel->zoom_.get());
    }
    TCustomTeePanel::Assign(source);
}

void TCustomTeePanelExtended::Publish(TPublisher<TCustomTeePanelExtended>& p)
{
    p.Property("AllowPanning", &TCustomTeePanelExtended::AllowPanning, &TCustomTeePanelExtended::SetAllowPanning)
        .Default(pmBoth);
    p.Property("BackImage", &TCustomTeePanelExtended::BackImage, &TCustomTeePanelExtended::SetBackImage)
        .Stored(&TCustomTeePanelExtended::IsBackImageStored);
    p.Property("BackImageInside", &TCustomTeePanelExtended::BackImageInside,
               &TCustomTeePanelExtended::SetBackImageInside)
        .Default(false);
    p.Property("BackImageMode", &TCustomTeePanelExtended::BackImageMode, &TCustomTeePanelExtended::SetBackImageMode)
        .Default(pbmStretch);
    p.Property("BackImageTransp", &TCustomTeePanelExtended::BackImageTransp,
               &TCustomTeePanelExtended::SetBackImageTransp)
        .Default(false);
    p.Property("Gradient", &TCustomTeePanelExtended::Gradient, &TCustomTeePanelExtended::SetGradient)
        .Stored([](TCustomTeePanelExtended* panel) { return panel->GradientIfAny() != nullptr; });
    p.Property("Zoom", &TCustomTeePanelExtended::Zoom, &TCustomTeePanelExtended::SetZoom);
}

bool TCustomTeePanelExtended::IsBackImageStored() const
{
    return backImage_ != nullptr;
}

void TCustomTeePanelExtended::DefineProperties(TFiler& filer)
{
    TCustomTeePanel::DefineProperties(filer);
    // Old streams kept the zoom settings on the panel.
    filer.DefineProperty(
        "AllowZoom", [this](TReader& reader) { zoom_->SetAllow(reader.ReadBoolean()); }, {}, false);
    filer.DefineProperty(
        "AnimatedZoom", [this](TReader& reader) { zoom_->SetAnimated(reader.ReadBoolean()); }, {}, false);
    filer.DefineProperty(
        "AnimatedZoomSteps", [this](TReader& reader) { zoom_->SetAnimatedSteps(reader.ReadInteger()); }, {}, false);
    const TRect& m = PrintMargins();
    // PrintMargins is written only when any side differs from 15.
    const bool notDefault = m.left != 15 || m.top != 15 || m.right != 15 || m.bottom != 15;
    filer.DefineProperty(
        "PrintMargins", [this](TReader& reader) { ReadPrintMargins(reader); },
        [this](TWriter& writer) { WritePrintMargins(writer); }, notDefault);
}

void TCustomTeePanelExtended::ReadPrintMargins(TReader& reader)
{
    // Four integers as one list, in the order left, top, right, bottom, matching
    // WritePrintMargins.
    reader.ReadListBegin();
    TRect m{};
    m.left = reader.ReadInteger();
    m.top = reader.ReadInteger();
    m.right = reader.ReadInteger();
    m.bottom = reader.ReadInteger();
    reader.ReadListEnd();
    SetPrintMargins(m);
}

void TCustomTeePanelExtended::WritePrintMargins(TWriter& writer)
{
    const TRect& m = PrintMargins();
    writer.WriteListBegin();
    writer.WriteInteger(m.left);
    writer.WriteInteger(m.top);
    writer.WriteInteger(m.right);
    writer.WriteInteger(m.bottom);
    writer.WriteListEnd();
}

// ===== 9. Printing and export ===============================================

void TCustomTeePanel::AssignTo(TPersistent* dest)
{
    // A graphic or picture target receives a bitmap of the panel drawn at its current size.
    if (dynamic_cast<TGraphic*>(dest) != nullptr || dynamic_cast<TPicture*>(dest) != nullptr) {
        const std::unique_ptr<TBitmap> bitmap = TeeCreateBitmap();
        dest->Assign(bitmap.get());
        return;
    }
    TCustomPanelNoCaption::AssignTo(dest);
}

// Draws straight onto canvas with buffering off, while KeepBuffer keeps the 3D canvas's buffer.
// The same restore runs whether or not drawing raises, and it ends with a repaint of the screen.
void TCustomTeePanel::NonBufferDraw(TCanvas* canvas, const TRect& rect)
{
    const bool buffered = BufferedDisplay();
    auto* canvas3D = dynamic_cast<TTeeCanvas3D*>(canvas_.get());
    if (canvas3D != nullptr) {
        canvas3D->KeepBuffer = true;
    }
    const auto restore = [&] {
        SetBufferedDisplay(buffered);
        if (canvas3D != nullptr) {
            canvas3D->KeepBuffer = false;
        }
        Invalidate();
    };
    try {
        SetBufferedDisplay(false);
        Draw(canvas, rect);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TCustomTeePanel::DrawToMetaCanvas(TCanvas* canvas, const TRect& rect)
{
    // The flag is on only while drawing, because CanClip reads it to choose the clipping rule.
    canvas_->Metafiling = true;
    try {
        NonBufferDraw(canvas, rect);
    } catch (...) {
        canvas_->Metafiling = false;
        throw;
    }
    canvas_->Metafiling = false;
}

std::unique_ptr<TBitmap> TCustomTeePanel::TeeCreateBitmap()
{
    return TeeCreateBitmap(Color(), GetRectangle(), pfDevice);
}

std::unique_ptr<TBitmap> TCustomTeePanel::TeeCreateBitmap(TColor backColor, const TRect& rect, TPixelFormat pixelFormat)
{
    auto bitmap = std::make_unique<TBitmap>();
    // A canvas with full rotation always gets 24-bit pixels. Negative sizes become 0.
    bitmap->SetPixelFormat(canvas_->GetSupportsFullRotation() ? pf24bit : pixelFormat);
    TeeSetBitmapSize(bitmap.get(), std::max(0, static_cast<int>(rect.right - rect.left)),
                     std::max(0, static_cast<int>(rect.bottom - rect.top)));
    // Only colours other than white are painted first.
    if (backColor != clWhite) {
        TCanvas* target = bitmap->Canvas();
        target->Brush()->SetColor(backColor);
        target->Brush()->SetStyle(bsSolid);
        target->FillRect(rect);
    }
    NonBufferDraw(bitmap->Canvas(), rect);
    return bitmap;
}

std::unique_ptr<TMetafile> TCustomTeePanel::TeeCreateMetafile(bool enhanced, const TRect& rect)
{
    auto metafile = std::make_unique<TMetafile>();
    // A metafile is at least 1 by 1.
    metafile->SetWidth(std::max(1, static_cast<int>(rect.right - rect.left)));
    metafile->SetHeight(std::max(1, static_cast<int>(rect.bottom - rect.top)));
    metafile->SetEnhanced(enhanced);
    {
        // The metafile canvas is closed at the end of this block, before the metafile is handed
        // back.
        TMetafileCanvas canvas(metafile.get(), nullptr);
        DrawToMetaCanvas(&canvas, rect);
    }
    return metafile;
}

void TCustomTeePanel::SaveToBitmapFile(const AnsiString& fileName)
{
    SaveToBitmapFile(fileName, GetRectangle());
}

void TCustomTeePanel::SaveToBitmapFile(const AnsiString& fileName, const TRect& rect)
{
    // Saved bitmaps are drawn on a white background.
    TeeCreateBitmap(clWhite, rect, pfDevice)->SaveToFile(fileName);
}

void TCustomTeePanel::SaveToMetafile(const AnsiString& fileName)
{
    SaveToMetafileRect(false, fileName, GetRectangle());
}

void TCustomTeePanel::SaveToMetafileEnh(const AnsiString& fileName)
{
    SaveToMetafileRect(true, fileName, GetRectangle());
}

void TCustomTeePanel::SaveToMetafileRect(bool enhanced, const AnsiString& fileName, const TRect& rect)
{
    const std::unique_ptr<TMetafile> metafile = TeeCreateMetafile(enhanced, rect);
    // fmCreate creates the file or empties an existing one.
    TFileStream stream(fileName, fmCreate);
    metafile->SaveToStream(stream);
}

void TCustomTeePanel::CopyToClipboardBitmap()
{
    CopyToClipboardBitmap(GetRectangle());
}

void TCustomTeePanel::CopyToClipboardBitmap(const TRect& rect)
{
    // Like the file exports, the clipboard copy uses a white background.
    Clipboard()->Assign(TeeCreateBitmap(clWhite, rect, pfDevice).get());
}

void TCustomTeePanel::CopyToClipboardMetafile(bool enhanced)
{
    CopyToClipboardMetafile(enhanced, GetRectangle());
}

void TCustomTeePanel::CopyToClipboardMetafile(bool enhanced, const TRect& rect)
{
    Clipboard()->Assign(TeeCreateMetafile(enhanced, rect).get());
}

void TCustomTeePanel::Print()
{
    PrintRect(ChartPrintRect());
}

void TCustomTeePanel::PrintPortrait()
{
    PrintOrientation(poPortrait);
}

void TCustomTeePanel::PrintLandscape()
{
    PrintOrientation(poLandscape);
}

void TCustomTeePanel::PrintOrientation(TPrinterOrientation orientation)
{
    TPrinter* printer = Printer();
    // The printer's orientation is restored afterwards, also when printing raises.
    const TPrinterOrientation saved = printer->Orientation();
    printer->SetOrientation(orientation);
    try {
        Print();
    } catch (...) {
        printer->SetOrientation(saved);
        throw;
    }
    printer->SetOrientation(saved);
}

void TCustomTeePanel::PrintRect(const TRect& rect)
{
    TPrinter* printer = Printer();
    // A named panel gives its name to the print job title.
    if (!Name().empty()) {
        printer->Title = Name();
    }
    printer->BeginDoc();
    try {
        PrintPartial(rect);
        printer->EndDoc();
    } catch (...) {
        // EndDoc may have failed after closing the job itself.
        if (printer->Printing()) {
            printer->Abort();
        }
        if (printer->Printing()) {
            printer->EndDoc();
        }
        throw;
    }
}

void TCustomTeePanel::PrintPartial(const TRect& rect)
{
    PrintPartialCanvas(Printer()->Canvas(), rect);
}

// Turns the printer rectangle into logical units: the window extent is the chart size less
// printScalePercent_. Example: a chart 400 wide at 0% and a rect from 100 to 900 (view 800) gives
// left 50 and right 450; 10% makes the window 360.
void TCustomTeePanel::CalcMetaBounds(TRect& rect, const TRect& chartRect, int& windowWidth, int& windowHeight,
                                     int& viewWidth, int& viewHeight)
{
    viewWidth = rect.right - rect.left;
    viewHeight = rect.bottom - rect.top;
    const int chartWidth = chartRect.right - chartRect.left;
    const int chartHeight = chartRect.bottom - chartRect.top;
    windowWidth = chartWidth - MulDiv(chartWidth, printScalePercent_, 100);
    windowHeight = chartHeight - MulDiv(chartHeight, printScalePercent_, 100);
    // An empty view keeps its coordinates (MulDiv would answer -1).
    if (viewWidth != 0) {
        rect.left = MulDiv(rect.left, windowWidth, viewWidth);
        rect.right = MulDiv(rect.right, windowWidth, viewWidth);
    }
    if (viewHeight != 0) {
        rect.top = MulDiv(rect.top, windowHeight, viewHeight);
        rect.bottom = MulDiv(rect.bottom, windowHeight, viewHeight);
    }
}

void TCustomTeePanel::PrintPartialCanvas(TCanvas* canvas, const TRect& rect)
{
    // Anisotropic mapping stretches the window extent over the view extent, so the panel draws at
    // its own size onto the printer rectangle.
    TRect r = OrientRectangle(rect);
    int windowWidth = 0;
    int windowHeight = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    CalcMetaBounds(r, GetRectangle(), windowWidth, windowHeight, viewWidth, viewHeight);
    const HDC dc = canvas->Handle();
    const int savedMode = SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, windowWidth, windowHeight, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetViewportExtEx(dc, viewWidth, viewHeight, nullptr);
    const auto restore = [&] {
        Printing = false;
        // If SetMapMode failed and answered 0, MM_TEXT is put back instead.
        SetMapMode(dc, savedMode != 0 ? savedMode : MM_TEXT);
    };
    // Printing stays true only during the draw, and it changes CanClip, Paint and the bevels.
    Printing = true;
    try {
        const bool clip = CanClip();
        if (clip) {
            ClipCanvas(canvas, r);
        }
        if (OnBeforePrint) {
            OnBeforePrint(this, canvas, r);
        }
        DrawToMetaCanvas(canvas, r);
        if (clip) {
            UnClipCanvas(canvas);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Margins are percentages of the page: a 4800 by 6000 page with 15 on every side gives (720, 900,
// 4080, 5100). Proportional printing first replaces the margins with CalcProportionalMargins.
TRect TCustomTeePanel::ChartPrintRect()
{
    if (printProportional_) {
        printMargins_ = CalcProportionalMargins();
    }
    TPrinter* printer = Printer();
    const int pageWidth = printer->PageWidth();
    const int pageHeight = printer->PageHeight();
    const auto part = [](int side, int percent) { return RoundToInt(side * percent / 100.0); };
    return TRect{part(pageWidth, printMargins_.left), part(pageHeight, printMargins_.top),
                 pageWidth - part(pageWidth, printMargins_.right), pageHeight - part(pageHeight, printMargins_.bottom)};
}

// Keeps the panel's shape on the page: the longer panel side takes 70% of the page along it, and
// the margin of the other side is worked from the panel's ratio. Example: panel 400 by 250 on a
// 4800 by 6000 page gives 100 * (6000 - 3360 * 0.625) / 6000 = 65, halved to 32, so the result is
// (15, 32, 15, 32).
TRect TCustomTeePanel::CalcProportionalMargins()
{
    const TRect panel = GetRectangle();
    const double w = panel.right - panel.left;
    const double h = panel.bottom - panel.top;
    // A panel without area has no aspect ratio to keep.
    if (w <= 0 || h <= 0) {
        return TRect{15, 15, 15, 15};
    }
    double pageWidth = 0;
    double pageHeight = 0;
    double aspect = 1.0;
    try {
        TPrinter* printer = Printer();
        pageWidth = printer->PageWidth();
        pageHeight = printer->PageHeight();
        const HDC dc = printer->Canvas()->Handle();
        const int ppiY = GetDeviceCaps(dc, LOGPIXELSY);
        aspect = ppiY != 0 ? static_cast<double>(GetDeviceCaps(dc, LOGPIXELSX)) / ppiY : 1.0;
    } catch (const Exception&) {
        pageWidth = GetSystemMetrics(SM_CXSCREEN);
        pageHeight = GetSystemMetrics(SM_CYSCREEN);
        aspect = 1.0;
    }
    const auto margin = [aspect](double longSide, double shortSide, double ratio) {
        if (shortSide <= 0) {
            return 15;
        }
        return static_cast<int>(
            RoundToInt(100.0 * (shortSide - (longSide - 0.3 * longSide) * ratio * aspect) / shortSide) / 2);
    };
    if (w > h) {
        const int t = margin(pageWidth, pageHeight, h / w);
        return TRect{15, t, 15, t};
    }
    const int t = margin(pageHeight, pageWidth, w / h);
    return TRect{t, 15, t, 15};
}

// --- Text exporters ------------------------------------------------------------

void TTeeExportData::CopyToClipboard()
{
    Clipboard()->SetAsText(AsString());
}

void TTeeExportData::SaveToFile(const AnsiString& fileName)
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

// Empty text writes nothing to the stream.
void TTeeExportData::SaveToStream(TStream& stream)
{
    const AnsiString text = AsString();
    if (!text.empty()) {
        stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    }
}

int TStringsStack::Push(const AnsiString& text)
{
    return Add(text);
}

AnsiString TStringsStack::Pop()
{
    // Popping an empty stack answers "".
    if (Count() == 0) {
        return {};
    }
    AnsiString last = Strings(Count() - 1);
    Delete(Count() - 1);
    return last;
}

AnsiString TeeDefaultXMLEncoding()
{
    // A Japanese locale gets shift_jis; every other locale gets ISO-8859-1.
    constexpr int langJapanese = 0x11;
    return FormatSettings().PrimaryLanguage == langJapanese ? "shift_jis" : "ISO-8859-1";
}

// --- Component text as XML -------------------------------------------------------

namespace {

// An attribute value: the markup characters become entities.
AnsiString XmlAttribute(std::string_view text)
{
    AnsiString result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        default: result += c; break;
        }
    }
    return result;
}

// One conversion: the input lines, the output lines and the open elements.
class TTextToXML {
public:
    // The input is held by reference, so it must live until Run returns.
    explicit TTextToXML(const TStrings& input) : input_(input) {}

    // Reads form text line by line. Each "object" line opens an element, each line with "="
    // becomes a property, and "end" closes the innermost object after its open sub-elements. Any
    // other line, or an "end" with no object open, raises EAssertionFailed.
    void Run(bool xmlHeader)
    {
        if (xmlHeader) {
            output_.Add("<?xml version=\"1.0\" encoding=\"" + TeeDefaultXMLEncoding() + "\"?>");
        }
        while (line_ < input_.Count()) {
            const AnsiString text = Trim(input_.Strings(line_));
            if (UpperCase(std::string_view(text).substr(0, 6)) == "OBJECT") {
                Object(text);
            } else if (text.find('=') != AnsiString::npos) {
                Property(text);
            } else if (UpperCase(text) == "END" && objects_.Count() > 0) {
                CloseSubElements(0);
                indent_ -= 2;
                Write("</" + objects_.Pop() + ">");
                ++line_;
            } else {
                throw EAssertionFailed("Wrong DFM format: " + text, "TeeProcs");
            }
        }
    }

    [[nodiscard]] const TStringList& Output() const { return output_; }

private:
    void Write(const AnsiString& text) { output_.Add(AnsiString(static_cast<std::size_t>(indent_), ' ') + text); }

    [[nodiscard]] AnsiString NextLine() const
    {
        return line_ + 1 < input_.Count() ? UpperCase(Trim(input_.Strings(line_ + 1))) : AnsiString();
    }

    // Example: "object Chart1: TChart" writes <TChart Name="Chart1"> and pushes "TChart" for the
    // closing tag. When "end" follows directly, it writes <TChart Name="Chart1"/> and skips both
    // lines.
    void Object(const AnsiString& text)
    {
        const std::string_view header = std::string_view(text).substr(6);
        const std::size_t colon = header.find(':');
        AnsiString element;
        if (colon == std::string_view::npos) {
            element = Trim(header);
        } else {
            const AnsiString name = Trim(header.substr(0, colon));
            element = Trim(header.substr(colon + 1)) + " Name=\"" + XmlAttribute(name) + "\"";
        }
        if (NextLine() == "END") {
            Write("<" + element + "/>");
            line_ += 2;
            return;
        }
        Write("<" + element + ">");
        objects_.Push(element.substr(0, element.find(' ')));
        indent_ += 2;
        ++line_;
    }

    // Closes the open sub-elements from `depth` on, deepest first.
    void CloseSubElements(int depth)
    {
        while (subElements_.Count() > depth) {
            indent_ -= 2;
            Write("</" + subElements_.Pop() + ">");
        }
    }

    // Example: "Title.Font.Color = clRed" opens <Title> and <Font> and writes <Color
    // value="clRed"/>. A following "Title.Text = x" reuses <Title> and closes <Font> before its
    // own element.
    void Property(const AnsiString& text)
    {
        const std::size_t equals = text.find('=');
        const AnsiString name = Trim(std::string_view(text).substr(0, equals));
        const AnsiString value = Trim(std::string_view(text).substr(equals + 1));
        // Each dotted leading part of the name is a sub-element.
        std::size_t start = 0;
        int depth = 0;
        for (std::size_t dot = name.find('.'); dot != AnsiString::npos; dot = name.find('.', start)) {
            const AnsiString part = name.substr(start, dot - start);
            if (depth >= subElements_.Count() || subElements_.Strings(depth) != part) {
                CloseSubElements(depth);
                Write("<" + part + ">");
                subElements_.Push(part);
                indent_ += 2;
            }
            ++depth;
            start = dot + 1;
        }
        CloseSubElements(depth);
        const AnsiString property = name.substr(start);
        ++line_;
        // "(" or "{" starts a list: each following line becomes a String element, until a line
        // that ends with ")" or "}", which has that character cut.
        if (value == "(" || value == "{") {
            Write("<" + property + ">");
            indent_ += 2;
            while (line_ < input_.Count()) {
                AnsiString item = Trim(input_.Strings(line_++));
                const bool last = !item.empty() && (item.back() == ')' || item.back() == '}');
                if (last) {
                    item.pop_back();
                }
                Write("<String value=\"" + XmlAttribute(item) + "\"/>");
                if (last) {
                    break;
                }
            }
            indent_ -= 2;
            Write("</" + property + ">");
        } else if (value == "<") {
            Write("<" + property + ">");
            indent_ += 2;
            Collection();
            indent_ -= 2;
            Write("</" + property + ">");
        } else {
            Write("<" + property + " value=\"" + XmlAttribute(value) + "\"/>");
        }
    }

    // The lines of a collection up to "end>", which also ends its last item.
    void Collection()
    {
        // "item" lines open elements and "end" closes the latest one; anything still open at
        // "end>" is closed after the loop.
        TStringsStack items;
        while (line_ < input_.Count()) {
            const AnsiString text = Trim(input_.Strings(line_++));
            const AnsiString upper = UpperCase(text);
            if (upper == "END>") {
                break;
            }
            const std::size_t equals = text.find('=');
            if (equals != AnsiString::npos) {
                Write("<" + Trim(std::string_view(text).substr(0, equals)) + " value=\"" +
                      XmlAttribute(Trim(std::string_view(text).substr(equals + 1))) + "\"/>");
            } else if (upper == "END") {
                if (items.Count() > 0) {
                    indent_ -= 2;
                    Write("</" + items.Pop() + ">");
                }
            } else {
                Write("<" + text + ">");
                items.Push(text);
                indent_ += 2;
            }
        }
        while (items.Count() > 0) {
            indent_ -= 2;
            Write("</" + items.Pop() + ">");
        }
    }

    const TStrings& input_;
    TStringList output_;
    TStringsStack objects_;
    TStringsStack subElements_;
    int line_ = 0;
    int indent_ = 0;
};

}  // namespace

void ConvertTextToXML(TStream& stream, bool xmlHeader)
{
    // The stream is read from its start and then overwritten with the XML, and SetSize cuts off
    // whatever remains of the old text.
    TStringList input;
    stream.SetPosition(0);
    input.LoadFromStream(stream);
    TTextToXML conversion(input);
    conversion.Run(xmlHeader);
    stream.SetPosition(0);
    conversion.Output().SaveToStream(stream);
    stream.SetSize(stream.Position());
}

std::unique_ptr<TBitmap> TeeAntiAlias(TCustomTeePanel* panel, bool)
{
    // The whole client area is drawn at 24 bits and softened with the TTeeFilter version of Apply;
    // the bool argument is not used.
    std::unique_ptr<TBitmap> bitmap = panel->TeeCreateBitmap(panel->Color(), panel->ClientRect(), pf24bit);
    TSoftenFilter soften;
    soften.TTeeFilter::Apply(bitmap.get());
    return bitmap;
}

// ===== 10. Unit start-up ====================================================

namespace {

// Counts start-ups, so nested Init and Shutdown pairs do the real work only once.
int gProcsInitCount = 0;

}  // namespace

void TeeProcsInit()
{
    // Only the first call initialises.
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
    // Replaces the starting value with 1 January 1900, the limit TeeRoundDate uses.
    TeeMinimumRoundDate = EncodeDate(1900, 1, 1);
}

void TeeProcsShutdown()
{
    // Only the call that matches the first Init tears down; extra calls with the count at 0 do
    // nothing.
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
