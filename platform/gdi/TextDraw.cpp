// DrawText: prefix processing, line breaking, tab expansion, ellipses, and the
// placement of the lines in the rectangle. Both text forms are turned into
// UTF-16 first (8-bit text byte by byte through the Windows-1252 table), so
// one implementation serves both; positions inside a line are per unit.
//
// Contents: prepared text; measuring a line; breaking; ellipses; DrawText.

#include "platform/gdi/Text.h"

#include "platform/gdi/TextPaint.h"

#include <algorithm>

namespace {

// ---------------------------------------------------------------------------
// Prepared text
// ---------------------------------------------------------------------------

// Text with a flag per unit saying whether a prefix "&" underlines it.
struct TMarkedText {
    // text and underlined always have the same length, because every change goes through Append.
    std::u16string text;
    std::vector<bool> underlined;

    void Append(char16_t unit, bool underline)
    {
        text.push_back(unit);
        underlined.push_back(underline);
    }
    // Copies units [start, end) of `other` with their flags. It requires start <= end <=
    // other.Size().
    void Append(const TMarkedText& other, std::size_t start, std::size_t end)
    {
        text.append(other.text, start, end - start);
        underlined.insert(underlined.end(), other.underlined.begin() + static_cast<std::ptrdiff_t>(start),
                          other.underlined.begin() + static_cast<std::ptrdiff_t>(end));
    }
    std::size_t Size() const { return text.size(); }
};

std::u16string ToUnits(std::string_view text)
{
    // One unit per byte, so the sizes agree. Each byte, read as unsigned char, indexes the
    // Windows-1252 table.
    std::u16string units(text.size(), u'\0');
    const auto& table = AnsiToUnicodeTable();
    for (std::size_t i = 0; i < text.size(); ++i) {
        units[i] = table[static_cast<unsigned char>(text[i])];
    }
    return units;
}

std::u16string ToUnits(std::u16string_view text)
{
    return std::u16string(text);
}

// "&x" marks x, "&&" is one "&", a final lone "&" vanishes.
TMarkedText ApplyPrefixes(const std::u16string& text, bool process)
{
    TMarkedText marked;
    marked.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With processing off, the text is copied unmarked. With it on, "&&A&b&" becomes "&Ab"
        // with only "b" marked, and the final lone "&" is dropped.
        if (!process || text[i] != u'&') {
            marked.Append(text[i], false);
        } else if (i + 1 < text.size()) {
            ++i;
            // The "&" is skipped and the next unit kept, so "&&" keeps one unmarked "&". Before a
            // surrogate pair only the high unit is marked, which is the unit DrawLine checks.
            marked.Append(text[i], text[i] != u'&');
        }
    }
    return marked;
}

// ---------------------------------------------------------------------------
// Measuring a line
// ---------------------------------------------------------------------------

struct TLineRules {
    TFontFace* face = nullptr;
    int characterExtra = 0;
    bool expandTabs = false;
    // Tab stop spacing in pixels: the tab size in characters times the average character width.
    int tabWidth = 0;
};

bool IsBlank(char16_t unit)
{
    // Tabs count as blanks for breaking whether or not they are expanded.
    return unit == u' ' || unit == u'\t';
}

// The pen position after one unit, starting from `pen` at unit `index`;
// `index` moves past the character (two units for a surrogate pair).
int Advance(const TLineRules& rules, std::u16string_view text, std::size_t& index, int pen)
{
    // An expanded tab jumps to the next multiple of tabWidth strictly after the pen. With tabWidth
    // 56, pen 10 goes to 56 and pen 56 goes to 112. A width of zero or less makes tabs take no
    // space.
    if (rules.expandTabs && text[index] == u'\t') {
        ++index;
        if (rules.tabWidth <= 0) {
            return pen;
        }
        return ClampCoordinate((static_cast<long long>(pen) / rules.tabWidth + 1) * rules.tabWidth);
    }
    const char32_t codePoint = NextCodePoint(text, index);
    // An unexpanded tab is measured as an ordinary glyph.
    return ClampCoordinate(static_cast<long long>(pen) + rules.face->Glyph(codePoint).advance + rules.characterExtra);
}

int LineWidth(const TLineRules& rules, std::u16string_view text)
{
    int pen = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        pen = Advance(rules, text, index, pen);
    }
    return pen;
}

// A line ready to draw.
struct TLine {
    TMarkedText content;
    int width = 0;
};

TLine MakeLine(const TLineRules& rules, const TMarkedText& source, std::size_t start, std::size_t end)
{
    TLine line;
    line.content.Append(source, start, end);
    line.width = LineWidth(rules, line.content.text);
    return line;
}

// ---------------------------------------------------------------------------
// Breaking
// ---------------------------------------------------------------------------

// Breaks one paragraph [start, end) of `source` into lines no wider than
// `maxWidth` where blanks allow it.
void BreakParagraph(const TLineRules& rules, const TMarkedText& source, std::size_t start, std::size_t end,
                    int maxWidth, bool breakWords, std::vector<TLine>& lines)
{
    const std::u16string_view text(source.text);
    // An empty paragraph still gives one empty line, so blank lines take up height.
    if (start == end) {
        lines.push_back(TLine{});
        return;
    }
    std::size_t lineStart = start;
    while (lineStart < end) {
        int pen = 0;
        std::size_t index = lineStart;
        std::size_t breakEnd = 0;   // end of the line at the last blank run seen
        std::size_t breakNext = 0;  // start of the next line there
        bool haveBreak = false;
        bool overflow = false;
        while (index < end) {
            // A run of blanks is measured whole and never overflows the line, even past maxWidth.
            // It only records a break point.
            if (IsBlank(text[index])) {
                const std::size_t blankStart = index;
                while (index < end && IsBlank(text[index])) {
                    pen = Advance(rules, text, index, pen);
                }
                // Blanks at the start of a line are not a break point, so a line never ends up
                // empty.
                if (blankStart > lineStart) {
                    breakEnd = blankStart;
                    breakNext = index;
                    haveBreak = true;
                }
                continue;
            }
            const std::size_t charStart = index;
            const int next = Advance(rules, text, index, pen);
            // The first character of a line is kept even when it alone is too wide. Each pass
            // therefore takes at least one character, and the loop ends.
            if (next > maxWidth && charStart > lineStart) {
                overflow = true;
                index = charStart;
                break;
            }
            pen = next;
        }
        if (!overflow) {
            lines.push_back(MakeLine(rules, source, lineStart, end));
            return;
        }
        if (haveBreak) {
            // The line ends before the blank run and the next one starts after it, dropping the
            // blanks. With maxWidth 30, units 10 wide and "ab cd": "a" gives 10, "b" 20, the blank
            // 30, and "c" would give 40. So "ab" is the first line and "cd" starts the second.
            lines.push_back(MakeLine(rules, source, lineStart, breakEnd));
            lineStart = breakNext;
            continue;
        }
        // One word is wider than the line.
        if (breakWords) {
            // DT_EDITCONTROL cuts the word just before the character that overflowed.
            lines.push_back(MakeLine(rules, source, lineStart, index));
            lineStart = index;
            continue;
        }
        // Otherwise the word runs on to the next blank, and the blanks after it are dropped before
        // the next line.
        std::size_t wordEnd = index;
        while (wordEnd < end && !IsBlank(text[wordEnd])) {
            ++wordEnd;
        }
        lines.push_back(MakeLine(rules, source, lineStart, wordEnd));
        lineStart = wordEnd;
        while (lineStart < end && IsBlank(text[lineStart])) {
            ++lineStart;
        }
    }
}

// ---------------------------------------------------------------------------
// Ellipses
// ---------------------------------------------------------------------------

const TMarkedText& Ellipsis()
{
    // Built once as three unmarked dots; each copy takes its flags from it.
    static const TMarkedText ellipsis = [] {
        TMarkedText text;
        for (int i = 0; i < 3; ++i) {
            text.Append(u'.', false);
        }
        return text;
    }();
    return ellipsis;
}

// The first `count` units of a line, backed off so as not to split a pair.
std::size_t WholeUnits(const std::u16string& text, std::size_t count)
{
    // A low surrogate at `count` right after a high one means the cut would split a pair, so the
    // count steps back one unit.
    if (count > 0 && count < text.size() && text[count] >= 0xDC00 && text[count] < 0xE000 &&
        text[count - 1] >= 0xD800 && text[count - 1] < 0xDC00) {
        --count;
    }
    return count;
}

// The longest head [0, keep) of `limit` units for which `make(keep)` fits in
// `maxWidth`, found by bisection: a line never narrows as it gains
// characters, so one pass over a very long line is not repeated per unit.
template <typename MakeLine>
TLine LongestFitting(const std::u16string& text, std::size_t limit, int maxWidth, MakeLine make)
{
    std::size_t low = 0;  // known to fit, or the last resort
    std::size_t high = limit;
    // make(0) is the shortest candidate: "..." alone, or "..." with the kept tail. If even that
    // does not fit, it is returned anyway.
    TLine best = make(0);
    if (best.width > maxWidth) {
        return best;
    }
    while (low < high) {
        // The midpoint rounds up, so each step moves low or high. If WholeUnits pulls it back onto
        // low, no longer whole head is left to test. With limit 10 and every head fitting, it
        // tries 5, 8, 9 and 10.
        const std::size_t middle = WholeUnits(text, low + (high - low + 1) / 2);
        if (middle <= low) {
            break;
        }
        TLine candidate = make(middle);
        if (candidate.width <= maxWidth) {
            low = middle;
            best = std::move(candidate);
        } else {
            // Heads longer than a failing one are ruled out, since a head never narrows as it
            // grows.
            high = middle - 1;
        }
    }
    return best;
}

// Keeps the longest head of the line that fits with "..." after it, or just
// "..." when none does.
TLine EndEllipsis(const TLineRules& rules, const TLine& line, int maxWidth)
{
    // Each candidate is measured whole, so tabs and character extra in the kept head are counted
    // exactly.
    return LongestFitting(line.content.text, line.content.Size(), maxWidth, [&](std::size_t keep) {
        TLine result;
        result.content.Append(line.content, 0, keep);
        result.content.Append(Ellipsis(), 0, Ellipsis().Size());
        result.width = LineWidth(rules, result.content.text);
        return result;
    });
}

// Replaces the end of the part before the last backslash by "...", keeping as
// much of that part as fits; when even "..." and the last part do not fit,
// that is cut at its end instead.
TLine PathEllipsis(const TLineRules& rules, const TLine& line, int maxWidth)
{
    const std::u16string& text = line.content.text;
    const std::size_t slash = text.rfind(u'\\');
    // With no backslash, or one only at the start, there is no head to shorten, so the end is cut
    // instead.
    if (slash == std::u16string::npos || slash == 0) {
        return EndEllipsis(rules, line, maxWidth);
    }
    TLine result = LongestFitting(text, slash, maxWidth, [&](std::size_t keep) {
        TLine candidate;
        candidate.content.Append(line.content, 0, keep);
        candidate.content.Append(Ellipsis(), 0, Ellipsis().Size());
        // The tail keeps the backslash, so "C:\dir\file.txt" may become "C:\d...\file.txt".
        candidate.content.Append(line.content, slash, text.size());
        candidate.width = LineWidth(rules, candidate.content.text);
        return candidate;
    });
    // When even "..." plus the tail is too wide, the end of that shortened line is cut in turn.
    return result.width <= maxWidth ? result : EndEllipsis(rules, result, maxWidth);
}

// ---------------------------------------------------------------------------
// DrawText
// ---------------------------------------------------------------------------

void DrawLine(const TTextTarget& target, const TClipList& clip, const TTextState& state, TFontFace& face,
              const TLine& line, int x, int top, const TLineRules& rules, bool underline, bool strikeOut,
              bool prefixOnly, bool showPrefixes)
{
    TTextRun run;
    std::vector<TRunSegment> prefixes;
    const std::u16string_view text(line.content.text);
    int pen = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        const std::size_t start = index;
        // Expanded tabs move the pen but get no glyph; an unexpanded tab is drawn as a glyph.
        const bool tab = rules.expandTabs && text[index] == u'\t';
        // NextCodePoint runs on a copy of the index, because Advance below moves the real index
        // and also handles tabs.
        std::size_t peek = index;
        const char32_t codePoint = NextCodePoint(text, peek);
        const int next = Advance(rules, text, index, pen);
        if (!tab) {
            run.glyphs.push_back({codePoint, pen});
            if (showPrefixes && line.content.underlined[start]) {
                // A prefix underline spans only the glyph's own advance, without the character
                // extra.
                prefixes.push_back({pen, pen + face.Glyph(codePoint).advance});
            }
        }
        pen = next;
    }
    run.width = pen;
    TRunStyle style;
    style.textColor = state.textColor;
    style.backgroundColor = state.backgroundColor;
    // With DT_PREFIXONLY, no glyphs, cell fill, font underline or strike-out are painted, only the
    // prefix underlines.
    style.opaqueCell = state.backgroundMode == OPAQUE && !prefixOnly;
    style.underline = underline && !prefixOnly;
    style.strikeOut = strikeOut && !prefixOnly;
    style.drawGlyphs = !prefixOnly;
    // Points at the local vector, which outlives the PaintRun call.
    style.prefixUnderlines = &prefixes;
    // PaintRun takes the baseline, which is one ascent below the line top.
    PaintRun(target, clip, face, run, x, top + face.Metrics().ascent, style);
}

template <typename Text>
int DrawTextImpl(const TTextTarget* target, TTextState& state, Text input, TTextRect& given, unsigned format)
{
    // Work on a copy held within the coordinate limit, so that no sum below
    // can overflow.
    TTextRect rect{ClampCoordinate(given.left), ClampCoordinate(given.top), ClampCoordinate(given.right),
                   ClampCoordinate(given.bottom)};
    TFontFace* face = FaceOfState(state);
    if (!face) {
        return 0;
    }
    int tabChars = 8;
    // Bits 8 to 15 hold the tab size and are cleared so that later flag tests do not read them.
    // DT_TABSTOP | DT_EXPANDTABS | (4 << 8) with an average width of 7 gives tab stops every 28
    // pixels. A size of 0 falls back to 8.
    if (format & DT_TABSTOP) {
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        format &= ~0xFF00u;
        if (tabChars == 0) {
            tabChars = 8;
        }
    }
    const TFontMetrics& metrics = face->Metrics();
    TLineRules rules;
    rules.face = face;
    rules.characterExtra = state.characterExtra;
    rules.expandTabs = (format & DT_EXPANDTABS) != 0;
    rules.tabWidth = tabChars * metrics.aveCharWidth;

    // Prefixes are resolved before lines are split, so measuring and breaking see the text without
    // the "&" marks.
    const TMarkedText marked = ApplyPrefixes(ToUnits(input), !(format & DT_NOPREFIX));
    // This is negative for an inverted rectangle. Then, with word breaking, every character after
    // the first on a line overflows.
    const int maxWidth = rect.right - rect.left;
    const bool singleLine = (format & DT_SINGLELINE) != 0;

    std::vector<TLine> lines;
    if (marked.Size() > 0) {
        if (singleLine) {
            lines.push_back(MakeLine(rules, marked, 0, marked.Size()));
        } else {
            const std::u16string& text = marked.text;
            std::size_t start = 0;
            while (true) {
                std::size_t end = start;
                // Each paragraph runs to the next CR or LF.
                while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') {
                    ++end;
                }
                if (format & DT_WORDBREAK) {
                    BreakParagraph(rules, marked, start, end, maxWidth, (format & DT_EDITCONTROL) != 0, lines);
                } else {
                    lines.push_back(MakeLine(rules, marked, start, end));
                }
                // A text ending in a line break leaves start at its end, so one more empty line is
                // added: "a\n" gives two lines.
                if (end >= text.size()) {
                    break;
                }
                // CR LF ends one line, and a lone CR or LF also ends one. So "\n\r" counts as two
                // breaks and gives three empty lines.
                start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
            }
        }
    }
    // Ellipses act on each line after breaking. When several ellipsis flags are set, the path form
    // wins.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (TLine& line : lines) {
            if (line.width > maxWidth) {
                line = (format & DT_PATH_ELLIPSIS) ? PathEllipsis(rules, line, maxWidth)
                                                   : EndEllipsis(rules, line, maxWidth);
            }
        }
    }

    const int lineHeight = metrics.height + ((format & DT_EXTERNALLEADING) ? metrics.externalLeading : 0);
    const int textHeight = ClampCoordinate(static_cast<long long>(lines.size()) * lineHeight);
    // Nothing to lay out, as with empty text or text that is only a final "&". DT_CALCRECT then
    // collapses the rectangle to its top-left corner.
    if (lines.empty()) {
        if (format & DT_CALCRECT) {
            given.right = given.left;
            given.bottom = given.top;
        }
        return 0;
    }
    int top = rect.top;
    if (singleLine && (format & DT_VCENTER)) {
        // For example, top 0, bottom 100 and a line height of 16 put the line at 42 and return 58.
        top = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    } else if (singleLine && (format & DT_BOTTOM)) {
        top = rect.bottom - lineHeight;
    }
    // For a single line placed with DT_VCENTER or DT_BOTTOM, the result is the distance from the
    // rectangle's top to the line's bottom. Otherwise it is the total height.
    const int result = singleLine && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect.top + lineHeight : textHeight;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TLine& line : lines) {
            widest = std::max(widest, line.width);
        }
        // The rectangle grows from the caller's own left and top, not the clamped copy, and is
        // clamped again.
        given.right = ClampCoordinate(static_cast<long long>(given.left) + widest);
        given.bottom = ClampCoordinate(static_cast<long long>(given.top) + textHeight);
        return result;
    }
    // Without a usable target, the layout result is still returned but nothing is drawn.
    if (!target || !IsUsableTarget(*target)) {
        return result;
    }

    TClipList clip = TargetClip(*target);
    if (!(format & DT_NOCLIP)) {
        // The formatting rectangle, moved to device coordinates, is intersected with the target's
        // clip.
        clip = IntersectClip(clip, DeviceRect(rect, state.origin));
    }
    const LOGFONTA description = FontDescription(state.font ? state.font : GetStockFont(SYSTEM_FONT));
    const bool prefixOnly = (format & DT_PREFIXONLY) != 0;
    const bool showPrefixes = !(format & DT_HIDEPREFIX);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineTop = ClampCoordinate(top + static_cast<long long>(i) * lineHeight);
        // Once a line top reaches the coordinate limit, later tops would clamp to the same value,
        // so drawing stops.
        if (lineTop >= TextCoordinateLimit) {
            break;
        }
        // DT_EDITCONTROL stops at the first line after the first one that reaches below the
        // rectangle's bottom. The first line is always drawn.
        if ((format & DT_EDITCONTROL) && !singleLine && i > 0 && lineTop + lineHeight > rect.bottom) {
            break;
        }
        const TLine& line = lines[i];
        int x = rect.left;
        if (format & DT_CENTER) {
            // DT_CENTER wins over DT_RIGHT. A line wider than the rectangle gets a negative offset
            // and starts left of the rectangle.
            x = rect.left + (maxWidth - line.width) / 2;
        } else if (format & DT_RIGHT) {
            x = rect.right - line.width;
        }
        // The state's origin is added here, so DrawLine receives device coordinates.
        DrawLine(*target, clip, state, *face, line, ClampCoordinate(static_cast<long long>(x) + state.origin.x),
                 ClampCoordinate(static_cast<long long>(lineTop) + state.origin.y), rules, description.lfUnderline != 0,
                 description.lfStrikeOut != 0, prefixOnly, showPrefixes);
    }
    return result;
}

}  // namespace

int DrawTextOnTarget(const TTextTarget* target, TTextState& state, std::string_view text, TTextRect& rect,
                     unsigned format)
{
    return DrawTextImpl(target, state, text, rect, format);
}

int DrawTextOnTarget(const TTextTarget* target, TTextState& state, std::u16string_view text, TTextRect& rect,
                     unsigned format)
{
    return DrawTextImpl(target, state, text, rect, format);
}
