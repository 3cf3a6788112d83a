// Floating-point numbers as text.
//
// Everything starts from the exact decimal expansion of the double, which
// std::to_chars gives when asked for as many fraction digits as the binary
// value has (a double m * 2^-k with odd m has exactly k fraction digits).
// Rounding half away from zero then needs only the first dropped digit, so
// it is exact. The formatters below lay out the rounded digits.
#include "platform/rtl/FloatText.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A non-negative decimal 0.d1 d2 d3 ... * 10^exponent. `digits` has neither
// leading nor trailing zeros; it is empty for zero.
struct Decimal {
    // Most significant digit first. Read with exponent, "125" and 2 mean 12.5.
    std::string digits;
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }
    int Size() const { return static_cast<int>(digits.size()); }
};

// The exact value of a finite, non-negative double.
Decimal ExactDecimal(double magnitude)
{
    // A zero magnitude is returned as an empty digit string with exponent 0, which every caller
    // treats as zero.
    Decimal result;
    if (magnitude == 0)
        return result;

    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent);
    // Scaling the frexp fraction, which lies in [0.5, 1), by 2^53 gives the full 53-bit integer
    // significand, so magnitude equals mantissa times 2^exponent exactly.
    auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int exponent = binaryExponent - 53;
    const int zeros = std::countr_zero(mantissa);
    // Trailing zero bits are dropped so the mantissa is odd. Only then is -exponent the exact
    // number of fraction digits. For 0.375 = 3 * 2^-3 that is 3 digits, giving "0.375".
    exponent += zeros;
    const int fractionDigits = exponent < 0 ? -exponent : 0;

    // At most 309 integer digits (no fraction then) or "0." and 1074 fraction
    // digits for the smallest subnormal.
    char buffer[1100];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, fractionDigits);
    Assert(error == std::errc(), "decimal expansion does not fit", "FloatText");

    int integerDigits = 0;
    bool afterPoint = false;
    int leadingZeros = 0;
    // For 0.0625 the text "0.0625" has one integer digit and two leading zeros (one before the
    // point, one after), so the result is digits "625" with exponent 1 - 2 = -1. For 100 it is
    // digits "1" with exponent 3.
    for (const char* p = buffer; p != end; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (!afterPoint)
            ++integerDigits;
        if (result.digits.empty() && *p == '0') {
            ++leadingZeros;
            continue;
        }
        result.digits.push_back(*p);
    }
    while (!result.digits.empty() && result.digits.back() == '0')
        result.digits.pop_back();
    result.exponent = integerDigits - leadingZeros;
    return result;
}

// Keeps the first `keep` significant digits, rounding half away from zero.
void KeepDigits(Decimal& d, int keep)
{
    // Nothing to do when the value already has no more digits than asked for.
    if (d.IsZero() || keep >= d.Size())
        return;
    // A negative keep means the first digit lies more than one place past the cut, so the value
    // rounds to zero. For example, 0.0004 rounded to 2 decimals has keep -1.
    if (keep < 0) {
        d = Decimal{};
        return;
    }
    // The expansion is exact, so a first dropped digit of 5 or more means at least half a unit,
    // and rounding up gives half away from zero. With keep 0, 0.006 to 2 decimals drops every
    // digit, rounds up, and becomes "1" with exponent -1, that is 0.01.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // A carry through trailing nines: "9996" with exponent 1 (9.996) kept to 3 digits pops
        // every 9 and becomes "1" with exponent 2, that is 10.
        while (!d.digits.empty() && d.digits.back() == '9')
            d.digits.pop_back();
        if (d.digits.empty()) {
            d.digits = "1";
            ++d.exponent;
        } else {
            ++d.digits.back();
        }
    }
    // Restores the no-trailing-zeros rule the other helpers rely on.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.IsZero())
        d.exponent = 0;
}

// Rounds to `count` digits after the decimal point.
void KeepDecimals(Decimal& d, int count)
{
    // exponent digits lie before the point, so exponent + count digits reach count decimals. For
    // 12.345 (exponent 2), 1 decimal keeps 3 digits.
    KeepDigits(d, d.exponent + count);
}

// The digits before the decimal point; empty when the value is below 1.
std::string IntegerDigits(const Decimal& d)
{
    if (d.exponent <= 0)
        return {};
    std::string text = d.digits.substr(0, static_cast<size_t>(d.exponent));
    // substr clamps at the end, and resize pads with zeros: digits "1" with exponent 3 gives
    // "100".
    text.resize(static_cast<size_t>(d.exponent), '0');
    return text;
}

// The first `count` digits after the decimal point, zero-padded.
std::string FractionDigits(const Decimal& d, int count)
{
    std::string text;
    text.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const int index = d.exponent + i;
        // Index exponent + i is the i-th fraction digit. For 0.0625 (exponent -1), 3 digits read
        // indices -1, 0 and 1, giving "062".
        text.push_back(index >= 0 && index < d.Size() ? d.digits[static_cast<size_t>(index)] : '0');
    }
    return text;
}

void AppendGrouped(std::string& out, std::string_view digits, char separator)
{
    const size_t count = digits.size();
    for (size_t i = 0; i < count; ++i) {
        out.push_back(digits[i]);
        const size_t position = count - 1 - i;
        // position counts digits still to the right, so "1234567" with ',' becomes "1,234,567". A
        // '\0' separator means no grouping.
        if (position > 0 && position % 3 == 0 && separator != '\0')
            out.push_back(separator);
    }
}

void AppendExponent(std::string& out, int exponent, int minDigits)
{
    char buffer[16];
    // Only the magnitude is written; each caller writes the sign first.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, exponent < 0 ? -exponent : exponent);
    const int length = static_cast<int>(result.ptr - buffer);
    // Zero-pads to minDigits: exponent 3 with 2 digits gives "03".
    for (int i = length; i < minDigits; ++i)
        out.push_back('0');
    out.append(buffer, result.ptr);
}

// "NAN", "INF", "-INF", or nothing for a finite value.
bool AppendSpecial(std::string& out, double value)
{
    // Returns true when it wrote a special value, so callers can return at once.
    if (std::isnan(value))
        out += "NAN";
    else if (std::isinf(value))
        out += value < 0 ? "-INF" : "INF";
    else
        return false;
    return true;
}

std::string General(double value, int precision, int exponentDigits, char decimalSeparator)
{
    std::string out;
    if (AppendSpecial(out, value))
        return out;
    Decimal d = ExactDecimal(std::fabs(value));
    // precision is a count of significant digits here.
    KeepDigits(d, precision);
    // Returns before the sign is written, so -0.0 gives "0" without a minus.
    if (d.IsZero())
        return "0";
    if (value < 0)
        out.push_back('-');
    const int exponent = d.exponent - 1;
    // Plain notation when the decimal exponent is in -5..precision-1. With precision 15, 0.00001
    // prints as "0.00001", 0.000001 as "1E-6", and 1e15 as "1E15".
    if (exponent >= -5 && exponent < precision) {
        const std::string integer = IntegerDigits(d);
        out += integer.empty() ? "0" : integer;
        if (d.Size() > d.exponent) {
            out.push_back(decimalSeparator);
            out += FractionDigits(d, d.Size() - d.exponent);
        }
        return out;
    }
    out.push_back(d.digits[0]);
    if (d.Size() > 1) {
        out.push_back(decimalSeparator);
        out.append(d.digits, 1);
    }
    out.push_back('E');
    if (exponent < 0)
        out.push_back('-');
    AppendExponent(out, exponent, exponentDigits);
    return out;
}

std::string Scientific(double value, int precision, int exponentDigits, char decimalSeparator)
{
    std::string out;
    if (AppendSpecial(out, value))
        return out;
    Decimal d = ExactDecimal(std::fabs(value));
    KeepDigits(d, precision);
    // A negative value that rounds to zero gets no minus sign.
    if (value < 0 && !d.IsZero())
        out.push_back('-');
    std::string mantissa = d.digits;
    // The mantissa is padded to exactly precision digits, and the exponent always carries a sign.
    // For 1234.5 with precision 3 and 2 exponent digits the result is "1.23E+03"; zero gives
    // "0.00E+00".
    mantissa.resize(static_cast<size_t>(precision), '0');
    const int exponent = d.IsZero() ? 0 : d.exponent - 1;
    out.push_back(mantissa[0]);
    if (precision > 1) {
        out.push_back(decimalSeparator);
        out.append(mantissa, 1);
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    AppendExponent(out, exponent, exponentDigits);
    return out;
}

std::string Fixed(double value, int precision, int digits, bool grouped, const TFormatSettings& settings)
{
    std::string out;
    if (AppendSpecial(out, value))
        return out;
    Decimal d = ExactDecimal(std::fabs(value));
    // A value with more integer digits than precision allows switches to scientific notation with
    // no minimum exponent digits.
    if (d.exponent > precision)
        return Scientific(value, precision, 0, settings.DecimalSeparator);
    // precision caps the significant digits, and the decimals past it read as zeros. For 1234.5625
    // with precision 6 and 4 digits, 6 digits "123456" are kept and the result is "1234.5600".
    KeepDigits(d, std::min(precision, d.exponent + digits));
    if (value < 0 && !d.IsZero())
        out.push_back('-');
    std::string integer = IntegerDigits(d);
    if (integer.empty())
        integer = "0";
    if (grouped)
        AppendGrouped(out, integer, settings.ThousandSeparator);
    else
        out += integer;
    if (digits > 0) {
        out.push_back(settings.DecimalSeparator);
        out += FractionDigits(d, digits);
    }
    return out;
}

// --- FormatFloat ---------------------------------------------------------------

struct Token {
    enum Kind { IntegerDigit, FractionDigit, Point, Exponent, Literal };
    Kind kind;
    char symbol = 0;        // '0' or '#' for digits; 'E' or 'e' for the exponent
    bool plus = false;      // exponent: always show the sign
    int minDigits = 0;      // exponent: minimum digits
    std::string_view text;  // literal
};

struct Section {
    std::vector<Token> tokens;
    // minIntegerDigits counts from the first integer '0' to the point, and minFractionDigits from
    // the point to the last fraction '0'. These places always show a digit, while '#' places show
    // one only when needed.
    int integerPlaceholders = 0;
    int minIntegerDigits = 0;
    int fractionPlaceholders = 0;
    int minFractionDigits = 0;
    bool thousands = false;
    // Once set, later digits, points and commas are literal text, so the pattern has only one
    // digit block.
    bool scientific = false;

    bool HasPlaceholders() const { return integerPlaceholders + fractionPlaceholders > 0; }
};

Section ParseSection(std::string_view text)
{
    Section section;
    bool seenPoint = false;
    bool seenDigit = false;
    int firstIntegerZero = -1;
    int lastFractionZero = -1;
    size_t i = 0;
    const size_t n = text.size();
    auto addLiteral = [&section](std::string_view literal) {
        if (literal.empty())
            return;
        section.tokens.push_back(Token{Token::Literal, 0, false, 0, literal});
    };
    while (i < n) {
        const char c = text[i];
        // The closing quote is not copied. An unterminated quote takes the rest of the section as
        // literal.
        if (c == '\'' || c == '"') {
            const size_t close = text.find(c, i + 1);
            const size_t stop = close == std::string_view::npos ? n : close;
            addLiteral(text.substr(i + 1, stop - i - 1));
            i = stop == n ? n : stop + 1;
        } else if ((c == '0' || c == '#') && !section.scientific) {
            seenDigit = true;
            if (seenPoint) {
                if (c == '0')
                    lastFractionZero = section.fractionPlaceholders;
                ++section.fractionPlaceholders;
                section.tokens.push_back(Token{Token::FractionDigit, c, false, 0, {}});
            } else {
                if (c == '0' && firstIntegerZero < 0)
                    firstIntegerZero = section.integerPlaceholders;
                ++section.integerPlaceholders;
                section.tokens.push_back(Token{Token::IntegerDigit, c, false, 0, {}});
            }
            ++i;
        } else if (c == '.' && !section.scientific) {
            // A second point is dropped but keeps the following digits in the fraction.
            if (!seenPoint)
                section.tokens.push_back(Token{Token::Point, c, false, 0, {}});
            seenPoint = true;
            ++i;
        } else if (c == ',' && !section.scientific) {
            // A comma anywhere before the exponent turns on grouping of the whole integer part;
            // the comma's position does not matter.
            section.thousands = true;
            ++i;
        } else if ((c == 'E' || c == 'e') && seenDigit && !section.scientific && i + 1 < n &&
                   (text[i + 1] == '+' || text[i + 1] == '-')) {
            section.scientific = true;
            Token token{Token::Exponent, c, text[i + 1] == '+', 0, {}};
            i += 2;
            // Each '0' after the sign raises the minimum exponent digits: "E+00" shows 2 or more.
            while (i < n && text[i] == '0') {
                ++token.minDigits;
                ++i;
            }
            section.tokens.push_back(token);
        } else {
            // Runs of plain characters become one literal.
            const size_t start = i++;
            while (i < n) {
                const char d = text[i];
                if (d == '\'' || d == '"' || d == 'E' || d == 'e')
                    break;
                if (!section.scientific && (d == '0' || d == '#' || d == '.' || d == ','))
                    break;
                ++i;
            }
            addLiteral(text.substr(start, i - start));
        }
    }
    // No '0' in the integer part gives a minimum of 0, so a pattern of only '#' shows empty text
    // for zero.
    section.minIntegerDigits = firstIntegerZero < 0 ? 0 : section.integerPlaceholders - firstIntegerZero;
    section.minFractionDigits = lastFractionZero + 1;
    return section;
}

// The digits a section shows for a magnitude: the rounded value and, in
// scientific notation, the exponent that goes with the shown mantissa.
struct Layout {
    Decimal mantissa;
    int exponent = 0;
};

Layout RoundForSection(const Section& section, double magnitude)
{
    Layout layout;
    layout.mantissa = ExactDecimal(magnitude);
    if (section.scientific) {
        // In scientific sections the placeholders count significant digits, and the exponent is
        // chosen so that integerPlaceholders digits stand before the point. For 1234.5 and
        // "00.0E+0": 3 digits "123", exponent 4 - 2 = 2, shown as "12.3E+2".
        KeepDigits(layout.mantissa, section.integerPlaceholders + section.fractionPlaceholders);
        if (!layout.mantissa.IsZero()) {
            layout.exponent = layout.mantissa.exponent - section.integerPlaceholders;
            layout.mantissa.exponent = section.integerPlaceholders;
        }
    } else {
        // Otherwise the value is rounded to as many decimals as the section has fraction
        // placeholders.
        KeepDecimals(layout.mantissa, section.fractionPlaceholders);
    }
    return layout;
}

std::string Render(const Section& section, const Layout& layout, bool minus, const TFormatSettings& settings)
{
    std::string integer = IntegerDigits(layout.mantissa);
    if (static_cast<int>(integer.size()) < section.minIntegerDigits)
        integer.insert(0, static_cast<size_t>(section.minIntegerDigits) - integer.size(), '0');
    std::string fraction = FractionDigits(layout.mantissa, section.fractionPlaceholders);
    // Optional '#' places at the end are trimmed, but never below the required zeros.
    while (static_cast<int>(fraction.size()) > section.minFractionDigits && fraction.back() == '0')
        fraction.pop_back();

    const char separator = section.thousands ? settings.ThousandSeparator : '\0';
    const int integerCount = static_cast<int>(integer.size());
    // Appends the integer digit `position` places left of the point.
    auto appendDigit = [&](std::string& out, int position) {
        out.push_back(integer[static_cast<size_t>(integerCount - 1 - position)]);
        if (position > 0 && position % 3 == 0 && separator != '\0')
            out.push_back(separator);
    };

    std::string out;
    if (minus)
        out.push_back('-');
    int integerIndex = 0;
    int fractionIndex = 0;
    for (const Token& token : section.tokens) {
        switch (token.kind) {
        case Token::IntegerDigit: {
            const int position = section.integerPlaceholders - 1 - integerIndex;
            // The first placeholder also takes every digit the pattern has no room for.
            const int from = integerIndex == 0 ? integerCount - 1 : position;
            for (int p = from; p >= position; --p)
                if (p < integerCount)
                    appendDigit(out, p);
            ++integerIndex;
            break;
        }
        case Token::Point:
            // A pattern with no integer placeholders still prints the integer part at the point:
            // ".00" on 12.5 gives "12.50".
            if (section.integerPlaceholders == 0)
                for (int p = integerCount - 1; p >= 0; --p)
                    appendDigit(out, p);
            // The separator is written only when fraction digits follow, so 3 with "0.#" prints
            // "3".
            if (!fraction.empty())
                out.push_back(settings.DecimalSeparator);
            break;
        case Token::FractionDigit:
            if (fractionIndex < static_cast<int>(fraction.size()))
                out.push_back(fraction[static_cast<size_t>(fractionIndex)]);
            ++fractionIndex;
            break;
        case Token::Exponent:
            out.push_back(token.symbol);
            // The minus is always shown for a negative exponent; the plus only when the pattern
            // wrote "E+".
            if (layout.exponent < 0)
                out.push_back('-');
            else if (token.plus)
                out.push_back('+');
            AppendExponent(out, layout.exponent, token.minDigits);
            break;
        case Token::Literal: out += token.text; break;
        }
    }
    return out;
}

// Splits at ';' outside quotes; at most three sections count.
std::vector<std::string_view> SplitSections(std::string_view pattern)
{
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    // Scanning stops after the second unquoted ';', because only three sections count. A ';'
    // inside quotes is part of the text.
    for (size_t i = 0; i < pattern.size() && sections.size() < 2; ++i) {
        const char c = pattern[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string_view last = pattern.substr(start);
    if (sections.size() == 2) {
        // A fourth section, if any, is ignored.
        quote = 0;
        for (size_t i = 0; i < last.size(); ++i) {
            const char c = last[i];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == ';') {
                last = last.substr(0, i);
                break;
            }
        }
    }
    sections.push_back(last);
    return sections;
}

}  // namespace

std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& settings)
{
    // An empty pattern, NaN or infinity gets general format with 15 significant digits.
    if (pattern.empty() || !std::isfinite(value))
        return General(value, 15, 0, settings.DecimalSeparator);

    const std::vector<std::string_view> texts = SplitSections(pattern);
    const std::string_view positive = texts[0];
    const std::string_view negative = texts.size() > 1 ? texts[1] : std::string_view{};
    const std::string_view zero = texts.size() > 2 ? texts[2] : std::string_view{};

    std::string_view chosen = positive;
    bool automaticMinus = false;
    if (value < 0) {
        // A negative section is rendered without an automatic minus, so it must show any sign
        // itself, for example "0;(0)". Without one, the positive section gets a leading '-'.
        if (!negative.empty())
            chosen = negative;
        else
            automaticMinus = true;
    } else if (value == 0 && !zero.empty()) {
        chosen = zero;
    }
    // An empty chosen section, for example the first one in ";0", falls back to general format.
    if (chosen.empty())
        return General(value, 15, 0, settings.DecimalSeparator);

    const Section section = ParseSection(chosen);
    Layout layout = RoundForSection(section, std::fabs(value));
    // A nonzero value that rounds to zero shows the zero section if there is one. Otherwise the
    // minus is dropped, so "0.0" on -0.01 gives "0.0", not "-0.0".
    if (layout.mantissa.IsZero() && value != 0 && section.HasPlaceholders()) {
        if (!zero.empty()) {
            const Section zeroSection = ParseSection(zero);
            return Render(zeroSection, Layout{}, false, settings);
        }
        automaticMinus = false;
    }
    // A section of only literals gets no automatic minus.
    return Render(section, layout, automaticMinus && section.HasPlaceholders(), settings);
}

std::string FormatFloat(std::string_view pattern, double value)
{
    return FormatFloat(pattern, value, FormatSettings());
}

std::string FloatToStr(double value, const TFormatSettings& settings)
{
    // General format with 15 significant digits and no minimum exponent digits.
    return General(value, 15, 0, settings.DecimalSeparator);
}

std::string FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    // Out-of-range arguments are clamped rather than rejected. ffExponent and ffGeneral take the
    // minimum exponent digits from digits, capped at 4.
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    switch (format) {
    case ffExponent: return Scientific(value, precision, std::min(digits, 4), settings.DecimalSeparator);
    case ffFixed: return Fixed(value, precision, digits, false, settings);
    case ffNumber: return Fixed(value, precision, digits, true, settings);
    case ffGeneral: break;
    }
    // Any format value that matches no case above also lands here.
    return General(value, precision, std::min(digits, 4), settings.DecimalSeparator);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}
