// THtmlView: a litehtml document container painting through the drawing
// layer, the default style sheet, the page laid out in pieces, and the
// address and text helpers.
//
// Contents: text and address helpers (the page's character set) | the
// default style sheet | tables that keep their width | the page's text and
// the selection | drawings kept for later | the page in pieces (where a
// page may be cut) | the container (loading and laying out, drawing, fonts,
// pictures, backgrounds, borders, clips, the rest of the engine's
// questions) | THtmlView
#include "platform/vcl/HtmlView.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/PngImage.h"

#include <gumbo.h>
#include <litehtml/litehtml.h>

// The engine's element headers need the declarations litehtml.h brings first.
#include <litehtml/el_space.h>
#include <litehtml/el_table.h>
#include <litehtml/el_text.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// ===== Text and address helpers ================================================

namespace {

bool ValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        if (i + static_cast<std::size_t>(follow) >= text.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
        }
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first position of `what` (lower-case ASCII) in `text`, any case.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0)
{
    if (what.empty() || text.size() < what.size())
        return std::string_view::npos;
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && LowerAscii(text[i + k]) == what[k])
            ++k;
        if (k == what.size())
            return i;
    }
    return std::string_view::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// A tag name ends at a blank, '>' or '/': "<body>" and "<body class=x>"
// but not "<bodyguard>".
std::size_t FindTag(std::string_view text, std::string_view tag, std::size_t from = 0)
{
    for (std::size_t at = FindNoCase(text, tag, from); at != std::string_view::npos;
         at = FindNoCase(text, tag, at + 1)) {
        const std::size_t end = at + tag.size();
        if (end >= text.size())
            return at;
        const char next = text[end];
        if (next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next)) != 0)
            return at;
    }
    return std::string_view::npos;
}

// The scheme of an address ("http", "file" ...), or empty. A single letter
// before the colon is a drive, not a scheme.
std::string_view SchemeOf(std::string_view url)
{
    std::size_t i = 0;
    while (i < url.size() &&
           (std::isalnum(static_cast<unsigned char>(url[i])) != 0 || url[i] == '+' || url[i] == '-' || url[i] == '.'))
        ++i;
    if (i < 2 || i >= url.size() || url[i] != ':' || std::isalpha(static_cast<unsigned char>(url[0])) == 0)
        return {};
    return url.substr(0, i);
}

}  // namespace

namespace {

// The character set a page declares in its head ("charset=..." of a meta
// tag), lower-case; empty when it declares none.
std::string DeclaredCharset(std::string_view bytes)
{
    const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 2048));
    const std::size_t at = FindNoCase(head, "charset=");
    if (at == std::string_view::npos)
        return {};
    std::size_t i = at + 8;
    while (i < head.size() && (head[i] == '"' || head[i] == '\'' || head[i] == ' '))
        ++i;
    std::string name;
    while (i < head.size() &&
           (std::isalnum(static_cast<unsigned char>(head[i])) != 0 || head[i] == '-' || head[i] == '_'))
        name += LowerAscii(head[i++]);
    return name;
}

bool AllAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// How a page's bytes become UTF-8 (see HtmlBytesToUtf8), decided for the
// whole page and kept, so that bytes added to the page later are read as
// the whole page would be.
class TPageDecoding {
public:
    explicit TPageDecoding(std::string_view bytes = {}) : charset_(DeclaredCharset(bytes))
    {
        if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
            mode_ = TMode::Bom;
        else if (Western(charset_))
            mode_ = TMode::Western;
        else if (ValidUtf8(bytes))
            mode_ = TMode::Utf8;
        else
            mode_ = TMode::Latin;
        ascii_ = AllAscii(bytes);
    }

    // Whether the page's bytes are its UTF-8 as they are.
    [[nodiscard]] bool Identity() const { return mode_ == TMode::Utf8; }

    // The whole page as UTF-8.
    [[nodiscard]] std::string Decode(std::string_view bytes) const
    {
        switch (mode_) {
        case TMode::Bom: return std::string(bytes.substr(3));
        case TMode::Utf8: return std::string(bytes);
        case TMode::Western:
        case TMode::Latin: break;
        }
        return AnsiToUtf8(bytes);
    }

    // `added`, the bytes that follow `before`, as UTF-8; false when with
    // them the whole page reads otherwise (its declared set changed, or
    // bytes that are no UTF-8 turn the UTF-8 before them into Windows-1252).
    bool DecodeAdded(std::string_view before, std::string_view added, std::string& text)
    {
        if (before.size() < 2048) {
            std::string head(before);
            head.append(added.substr(0, 2048 - before.size()));
            if (DeclaredCharset(head) != charset_)
                return false;
        }
        switch (mode_) {
        case TMode::Bom: text.assign(added); return true;
        case TMode::Utf8:
            if (ValidUtf8(added)) {
                text.assign(added);
                ascii_ = ascii_ && AllAscii(added);
                return true;
            }
            // Plain ASCII reads the same either way.
            if (!ascii_)
                return false;
            mode_ = TMode::Latin;
            break;
        case TMode::Western:
        case TMode::Latin: break;
        }
        text = AnsiToUtf8(added);
        return true;
    }

private:
    enum class TMode { Bom, Western, Utf8, Latin };

    // A page that names a Western 8-bit set is read in it even when its
    // bytes happen to form UTF-8; otherwise valid UTF-8 stands.
    static bool Western(const std::string& charset)
    {
        return charset == "windows-1252" || charset == "iso-8859-1" || charset == "latin1" || charset == "cp1252" ||
               charset == "us-ascii";
    }

    std::string charset_;
    TMode mode_ = TMode::Utf8;
    bool ascii_ = true;  // no byte so far above 0x7F
};

}  // namespace

std::string HtmlBytesToUtf8(std::string_view bytes)
{
    return TPageDecoding(bytes).Decode(bytes);
}

std::string_view HtmlBodySource(std::string_view source)
{
    const std::size_t open = FindTag(source, "<body");
    if (open == std::string_view::npos)
        return source;
    const std::size_t start = source.find('>', open);
    if (start == std::string_view::npos)
        return {};
    const std::size_t close = FindTag(source, "</body", start + 1);
    if (close == std::string_view::npos)
        return source.substr(start + 1);
    return source.substr(start + 1, close - start - 1);
}

bool IsHttpUrl(std::string_view url)
{
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

AnsiString FileUrlToPath(const AnsiString& url)
{
    if (!StartsWithNoCase(url, "file:"))
        return url;
    std::string_view rest = std::string_view(url).substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        // "file:///C:/x" names a drive; "file:///home/x" an absolute path;
        // "file://localhost/x" a host we are.
        if (StartsWithNoCase(rest, "localhost/"))
            rest.remove_prefix(9);
        if (rest.size() >= 3 && rest[0] == '/' && std::isalpha(static_cast<unsigned char>(rest[1])) != 0 &&
            rest[2] == ':')
            rest.remove_prefix(1);
    }
    AnsiString path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size()) {
            const int hi = HexDigitValue(rest[i + 1]);
            const int lo = HexDigitValue(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                path += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        path += rest[i];
    }
    // Escaped bytes are UTF-8; the path is Windows-1252 like every path.
    return ValidUtf8(path) ? Utf8ToAnsi(path) : path;
}

AnsiString ResolveHtmlUrl(const AnsiString& base, const AnsiString& reference)
{
    std::string_view ref = reference;
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.front())) != 0)
        ref.remove_prefix(1);
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.back())) != 0)
        ref.remove_suffix(1);
    if (ref.empty() || ref.front() == '#')
        return {};
    if (!SchemeOf(ref).empty())
        return AnsiString(ref);
    if (IsHttpUrl(base)) {
        const std::size_t hostStart = base.find("//") + 2;
        std::size_t pathStart = base.find('/', hostStart);
        if (pathStart == std::string::npos)
            pathStart = base.size();
        if (ref.substr(0, 2) == "//")
            return base.substr(0, hostStart - 2) + AnsiString(ref);
        if (ref.front() == '/')
            return base.substr(0, pathStart) + AnsiString(ref);
        std::string_view basePath = std::string_view(base).substr(0, base.find_first_of("?#"));
        const std::size_t slash = basePath.rfind('/');
        if (slash == std::string_view::npos || slash < pathStart)
            return base.substr(0, pathStart) + "/" + AnsiString(ref);
        return AnsiString(basePath.substr(0, slash + 1)) + AnsiString(ref);
    }
    // Files: an absolute path or a drive stands; anything else is in the
    // folder of the page.
    if (ref.front() == '/' || ref.front() == '\\' ||
        (ref.size() >= 2 && ref[1] == ':' && std::isalpha(static_cast<unsigned char>(ref[0])) != 0))
        return AnsiString(ref);
    const std::string_view withoutQuery = std::string_view(ref).substr(0, ref.find_first_of("?#"));
    return ExtractFilePath(FileUrlToPath(base)) + AnsiString(withoutQuery);
}

// ===== The default style sheet ==================================================

namespace {

// What a page looks like before its own styles: the usual defaults of HTML
// (block elements, headings, lists, tables with spacing, links underlined
// in blue, a body margin of 8 pixels). A table's border attribute frames its
// cells unless it is 0 (the engine keeps a border's width even when its
// style is none, so the width is what turns it off).
constexpr const char* DefaultStyleSheet = R"css(
html { display: block; }
head, script, style, title, meta, link, base, noscript, template { display: none; }
body { display: block; margin: 8px; }
div, address, article, aside, footer, header, nav, section, main, figure, figcaption,
form, center, dd, dt, dl, blockquote, fieldset, legend, details, summary { display: block; }
p { display: block; margin-top: 1em; margin-bottom: 1em; }
dl { margin-top: 1em; margin-bottom: 1em; }
dd { margin-left: 40px; }
blockquote { margin: 1em 40px; }
center { text-align: center; }
h1 { display: block; font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { display: block; font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { display: block; font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { display: block; margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { display: block; font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { display: block; font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
hr { display: block; height: 0px; margin: 0.5em 0; border-style: solid; border-width: 1px; border-color: #808080; }
pre, xmp, listing, plaintext { display: block; white-space: pre; margin-top: 1em; margin-bottom: 1em; font-family: monospace; }
tt, code, kbd, samp { font-family: monospace; }
b, strong { font-weight: bold; }
i, cite, em, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: larger; }
small { font-size: smaller; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
a[href] { color: #0000EE; text-decoration: underline; cursor: pointer; }
ul, menu, dir { display: block; list-style-type: disc; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
li { display: list-item; }
ul ul, ol ul { list-style-type: circle; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
table[border] { border-style: solid; border-color: #808080; }
table[border] td, table[border] th { border-style: solid; border-width: 1px; border-color: #808080; }
table[border="0"], table[border="0"] td, table[border="0"] th { border-width: 0; }
img { display: inline-block; }
br { display: block; }
input, button, select, textarea { display: inline-block; }
)css";

litehtml::context& SharedContext()
{
    static litehtml::context* context = [] {
        auto* made = new litehtml::context();
        made->load_master_stylesheet(DefaultStyleSheet);
        return made;
    }();
    return *context;
}

COLORREF ToColorRef(const litehtml::web_color& color)
{
    return RGB(color.red, color.green, color.blue);
}

RECT ToRect(const litehtml::position& pos)
{
    return RECT{pos.left(), pos.top(), pos.right(), pos.bottom()};
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The first family of a CSS font-family list, with the generic families
// mapped to the faces the drawing layer knows.
AnsiString FirstFamily(std::string_view families, const AnsiString& fallback)
{
    std::string_view first = families.substr(0, families.find(','));
    while (!first.empty() && (std::isspace(static_cast<unsigned char>(first.front())) != 0 || first.front() == '"' ||
                              first.front() == '\''))
        first.remove_prefix(1);
    while (!first.empty() &&
           (std::isspace(static_cast<unsigned char>(first.back())) != 0 || first.back() == '"' || first.back() == '\''))
        first.remove_suffix(1);
    if (first.empty())
        return fallback;
    const AnsiString family = Utf8ToAnsi(first);
    if (SameText(family, "serif"))
        return "Times New Roman";
    if (SameText(family, "sans-serif"))
        return "Arial";
    if (SameText(family, "monospace"))
        return "Courier New";
    return family;
}

}  // namespace

// ===== Tables that keep their width ================================================

namespace {

// A width the page names, in whole pixels. A page may name any size at all
// (7.8e28px), infinity or NaN: nothing below 0, NaN as 0, and no more than
// any screen or page could hold, so the integer arithmetic after it holds.
int WholePixels(float width)
{
    constexpr float most = 1 << 24;
    if (!(width > 0))
        return 0;
    return width >= most ? static_cast<int>(most) : static_cast<int>(width);
}

// The widths of columns that want `wanted` pixels but must share `budget`:
// each gets its part in proportion to what it wants, but never less than its
// `least`. Columns held at their least are settled first and the others
// share what is left; the widest open column takes the pixels rounding
// leaves over.
std::vector<int> ShareWidth(const std::vector<int>& wanted, const std::vector<int>& least, int budget)
{
    const std::size_t count = wanted.size();
    std::vector<int> widths(count, 0);
    std::vector<bool> open(count, true);
    for (;;) {
        std::int64_t total = 0;
        for (std::size_t i = 0; i < count; ++i)
            total += open[i] ? wanted[i] : 0;
        const std::int64_t available = std::max(budget, 0);
        auto share = [&](std::size_t i) { return total > 0 ? static_cast<int>(wanted[i] * available / total) : 0; };
        bool settled = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (open[i] && share(i) < least[i]) {
                widths[i] = least[i];
                open[i] = false;
                budget -= least[i];
                settled = true;
            }
        }
        if (settled)
            continue;
        std::int64_t given = 0;
        std::size_t widest = count;
        for (std::size_t i = 0; i < count; ++i) {
            if (!open[i])
                continue;
            widths[i] = share(i);
            given += widths[i];
            if (widest == count || wanted[i] > wanted[widest])
                widest = i;
        }
        if (widest < count)
            widths[widest] += static_cast<int>(available - given);
        return widths;
    }
}

// A table as browsers lay it out: its cellpadding attribute pads its cells,
// and it keeps the width it is given. The engine takes a cell's fixed
// width as the least its column may have, so one filler cell (width=10000 in
// a table of width=100%, as the chat page writes each line) makes the table
// ten thousand pixels wide. Browsers take a fixed width as the width a
// column would like: the table keeps its own width (or, without one, the
// width its container offers), and when the fixed columns cannot all have
// theirs they are shrunk in proportion to what they ask, none below the
// width its content needs, while the other columns keep their content's
// least width. So the filler takes what the other cells leave.
//
// The table is laid out as the engine does it; only when that overflows are
// the fixed columns given their shares (or the engine's rounding taken
// back, see TrimRounding) and the table laid out again.
class TTableElement final : public litehtml::el_table {
public:
    using litehtml::el_table::el_table;

    // The cellpadding attribute pads the table's own cells as a hint of
    // the page: after the default style sheet, before the page's style
    // sheets (which the engine applies after the attributes).
    void parse_attributes() override
    {
        litehtml::el_table::parse_attributes();
        const char* padding = get_attr("cellpadding");
        if (padding == nullptr || *padding < '0' || *padding > '9')
            return;
        const std::string style = "padding: " + std::to_string(std::min(std::atoi(padding), 1000)) + "px";
        for (const litehtml::element::ptr& child : m_children) {
            const std::string_view tag = child->get_tagName();
            if (tag == "tr")
                PadCells(child, style);
            else if (tag == "tbody" || tag == "thead" || tag == "tfoot")
                for (std::size_t i = 0; i < child->get_children_count(); ++i)
                    PadCells(child->get_child(static_cast<int>(i)), style);
        }
    }

    int render(int x, int y, int max_width, bool second_pass) override
    {
        if (!m_grid || m_grid->cols_count() == 0)
            return litehtml::el_table::render(x, y, max_width, second_pass);
        const int columns = m_grid->cols_count();
        // The engine gives each column (and its cells) the width the page
        // names when it builds the grid, before the first layout.
        if (declared_.empty())
            for (int c = 0; c < columns; ++c) {
                litehtml::css_length width = m_grid->column(c).css_width;
                if (!width.is_predefined() && width.units() != litehtml::css_units_percentage)
                    width.set_value(static_cast<float>(WholePixels(width.val())), width.units());
                declared_.push_back(width);
            }
        SetColumnWidths(declared_);
        const int natural = litehtml::el_table::render(x, y, max_width, second_pass);
        const int limit = m_css_width.is_predefined() ? max_width - content_margins_left() - content_margins_right()
                                                      : calc_width(max_width) - m_padding.width() - m_borders.width();
        if (m_pos.width <= limit)
            return natural;

        // What the columns may have: the limit less the spacing and borders
        // between them, less the least width of the columns without a
        // fixed width.
        int columnsWidth = 0;
        for (int c = 0; c < columns; ++c)
            columnsWidth += m_grid->column(c).width;
        int budget = limit - (m_pos.width - columnsWidth);
        std::vector<int> fixed;
        std::vector<int> wanted;
        std::int64_t wantedTotal = 0;
        for (int c = 0; c < columns; ++c) {
            const litehtml::css_length& width = declared_[static_cast<std::size_t>(c)];
            if (width.is_predefined() || width.units() == litehtml::css_units_percentage) {
                budget -= m_grid->column(c).min_width;
                continue;
            }
            fixed.push_back(c);
            wanted.push_back(WholePixels(width.val()));
            wantedTotal += wanted.back();
        }
        if (fixed.empty() || wantedTotal <= budget)
            return TrimRounding(x, y, max_width, second_pass, natural, m_pos.width - limit);

        std::vector<int> least;
        for (const int c : fixed) {
            int content = 0;
            for (int r = 0; r < m_grid->rows_count(); ++r) {
                const litehtml::table_cell* cell = m_grid->cell(c, r);
                if (cell != nullptr && cell->el && cell->colspan <= 1)
                    content = std::max(content, cell->el->render(0, 0, 1));
            }
            least.push_back(content);
        }
        const std::vector<int> shares = ShareWidth(wanted, least, budget);
        std::vector<litehtml::css_length> widths = declared_;
        for (std::size_t i = 0; i < fixed.size(); ++i)
            widths[static_cast<std::size_t>(fixed[i])].set_value(static_cast<float>(shares[i]), litehtml::css_units_px);
        SetColumnWidths(widths);
        return litehtml::el_table::render(x, y, max_width, second_pass);
    }

private:
    // The engine spreads a table's width over its columns in rounded shares
    // that may add up to a pixel or so more than the table has. That excess
    // is taken back from the columns above their least width, the roomiest
    // first, and the table laid out again with those widths. Content that
    // cannot fit stays as it is (`natural`).
    int TrimRounding(int x, int y, int maxWidth, bool secondPass, int natural, int excess)
    {
        const int columns = m_grid->cols_count();
        std::vector<int> widths;
        for (int c = 0; c < columns; ++c)
            widths.push_back(m_grid->column(c).width);
        while (excess > 0) {
            int roomiest = -1;
            int room = 0;
            for (int c = 0; c < columns; ++c) {
                const int slack = widths[static_cast<std::size_t>(c)] - m_grid->column(c).min_width;
                if (slack > room) {
                    roomiest = c;
                    room = slack;
                }
            }
            if (roomiest < 0)
                return natural;
            const int taken = std::min(room, excess);
            widths[static_cast<std::size_t>(roomiest)] -= taken;
            excess -= taken;
        }
        std::vector<litehtml::css_length> fixed(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            fixed[static_cast<std::size_t>(c)].set_value(static_cast<float>(widths[static_cast<std::size_t>(c)]),
                                                         litehtml::css_units_px);
        SetColumnWidths(fixed);
        return litehtml::el_table::render(x, y, maxWidth, secondPass);
    }

    static void PadCells(const litehtml::element::ptr& row, const std::string& style)
    {
        if (std::string_view(row->get_tagName()) != "tr")
            return;
        for (std::size_t i = 0; i < row->get_children_count(); ++i) {
            const litehtml::element::ptr cell = row->get_child(static_cast<int>(i));
            const std::string_view tag = cell->get_tagName();
            if (tag == "td" || tag == "th")
                cell->add_style(style, "");
        }
    }

    // As the engine's grid does: each column's width, and its cells', in
    // column order (a cell spanning columns keeps the last one's).
    void SetColumnWidths(std::vector<litehtml::css_length> widths)
    {
        for (int c = 0; c < m_grid->cols_count(); ++c) {
            litehtml::css_length& width = widths[static_cast<std::size_t>(c)];
            m_grid->column(c).css_width = width;
            for (int r = 0; r < m_grid->rows_count(); ++r)
                if (litehtml::table_cell* cell = m_grid->cell(c, r); cell != nullptr && cell->el)
                    cell->el->set_css_width(width);
        }
    }

    std::vector<litehtml::css_length> declared_;  // the columns' widths as the page names them
};

}  // namespace

// ===== The page's text and the selection ===========================================

namespace {

// What an engine text element draws (its text after the white-space and
// text-transform rules), which the engine keeps to itself.
struct TTextElementAccess : litehtml::el_text {
    static const litehtml::tstring& Drawn(const litehtml::el_text& text)
    {
        return text.*(&TTextElementAccess::m_use_transformed) ? text.*(&TTextElementAccess::m_transformed_text)
                                                              : text.*(&TTextElementAccess::m_text);
    }
};

// A piece of the page's text in reading order: a word, a blank or a line
// break, with the box it was laid out in. A run holds no element of the
// engine (a page laid out in pieces keeps no documents): its characters
// stand in the page text's one buffer and its blocks are numbers.
struct TTextRun {
    enum TKind : std::uint8_t { Word, Blank, Break };
    RECT box{};            // page coordinates
    HFONT font = nullptr;  // the font it was laid out in
    // Its characters as drawn (a blank is " ", a break "\n"): [at, at +
    // length) of the page text's buffer.
    std::uint32_t at = 0;
    std::uint32_t length = 0;
    // The nearest block around it, the table cell around it and that
    // cell's row: indices of the page text's blocks (-1: none).
    std::int32_t block = -1;
    std::int32_t cell = -1;
    std::int32_t row = -1;
    TKind kind = Word;
    // Drawn on the page: a blank the layout dropped (at the end of a line,
    // or one of several in a row) and a break are not.
    bool shown = false;
};

// A place in the text: before character `offset` of run `run`.
struct TTextPlace {
    int run = -1;
    int offset = 0;
    auto operator<=>(const TTextPlace&) const = default;
};

enum class TCharClass { Blank, Letter, Mark };

TCharClass ClassOf(char16_t c)
{
    if (c == u' ' || c == u'\t' || c == u'\n' || c == 0xA0)
        return TCharClass::Blank;
    const bool letter = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
                        (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    return letter ? TCharClass::Letter : TCharClass::Mark;
}

// The laid-out text of a page and what is selected of it, added document
// by document (a page in pieces adds a document per piece, each moved down
// to its place). The selection is kept as places in the runs, which a new
// layout of the same text does not move.
class TPageText {
public:
    explicit TPageText(HDC measureDc) : measureDc_(measureDc) {}

    // How far the text has grown: what was added after a mark can be taken back.
    struct TMark {
        std::size_t runs = 0;
        std::size_t blocks = 0;
    };
    [[nodiscard]] TMark Mark() const { return TMark{runs_.size(), blocks_.size()}; }

    // Adds the text of a laid-out document, moved down by `dy` pixels. The
    // documents of one page share the root's and the body's blocks, so a
    // paragraph of the body is the body's text in every piece.
    void Add(const litehtml::element::ptr& root, int dy)
    {
        if (root)
            Collect(root, -1, -1, -1, dy);
    }

    // Takes back what was added after `mark`; a selection that reached into
    // it is dropped.
    void Truncate(TMark mark)
    {
        if (mark.runs < runs_.size()) {
            chars_.resize(runs_[mark.runs].at);
            runs_.resize(mark.runs);
        }
        if (mark.blocks < blocks_.size())
            blocks_.resize(mark.blocks);
        for (std::int32_t* shared : {&rootBlock_, &bodyBlock_}) {
            if (*shared >= static_cast<std::int32_t>(blocks_.size()))
                *shared = -1;
            else if (*shared >= 0)
                blocks_[static_cast<std::size_t>(*shared)].end =
                    std::min(blocks_[static_cast<std::size_t>(*shared)].end, static_cast<std::uint32_t>(runs_.size()));
        }
        if (!Valid(anchor_) || !Valid(focus_))
            anchor_ = focus_ = TTextPlace{};
    }

    // Drops the text and the selection.
    void Clear()
    {
        Truncate(TMark{});
        anchor_ = focus_ = TTextPlace{};
    }

    [[nodiscard]] bool HasSelection() const { return anchor_ != focus_; }
    [[nodiscard]] std::pair<TTextPlace, TTextPlace> Selection() const { return {anchor_, focus_}; }

    // Sets the selection; false when a place is not in the text.
    bool Select(TTextPlace anchor, TTextPlace focus)
    {
        if (!Valid(anchor) || !Valid(focus))
            return false;
        anchor_ = anchor;
        focus_ = focus;
        return true;
    }

    bool SelectFrom(int x, int y)
    {
        const bool had = HasSelection();
        anchor_ = focus_ = PlaceAt(x, y).place;
        return had;
    }

    bool SelectTo(int x, int y)
    {
        const TTextPlace place = PlaceAt(x, y).place;
        if (anchor_.run < 0)
            anchor_ = place;
        const bool changed = place != focus_;
        focus_ = place;
        return changed;
    }

    bool SelectWord(int x, int y)
    {
        const THit hit = PlaceAt(x, y);
        if (hit.place.run < 0)
            return Set(TTextPlace{}, TTextPlace{});
        const std::u16string_view text = Text(runs_[static_cast<std::size_t>(hit.place.run)]);
        const int length = static_cast<int>(text.size());
        const int at = std::clamp(hit.character, 0, std::max(length - 1, 0));
        if (length == 0)
            return Set(hit.place, hit.place);
        auto classOf = [&](int i) {
            const char16_t c = text[static_cast<std::size_t>(i)];
            // An apostrophe between two letters belongs to the word ("don't").
            if ((c == u'\'' || c == 0x2019) && i > 0 && i + 1 < length &&
                ClassOf(text[static_cast<std::size_t>(i) - 1]) == TCharClass::Letter &&
                ClassOf(text[static_cast<std::size_t>(i) + 1]) == TCharClass::Letter)
                return TCharClass::Letter;
            return ClassOf(c);
        };
        const TCharClass kind = classOf(at);
        auto same = [&](int i) { return classOf(i) == kind; };
        int from = at;
        while (from > 0 && same(from - 1))
            --from;
        int to = at + 1;
        while (to < length && same(to))
            ++to;
        return Set(TTextPlace{hit.place.run, from}, TTextPlace{hit.place.run, to});
    }

    bool SelectParagraph(int x, int y)
    {
        const THit hit = PlaceAt(x, y);
        if (hit.place.run < 0)
            return Set(TTextPlace{}, TTextPlace{});
        // The runs inside a block follow each other: the block's span.
        const TBlock& block = blocks_[static_cast<std::size_t>(runs_[static_cast<std::size_t>(hit.place.run)].block)];
        const int first = static_cast<int>(block.first);
        const int last = static_cast<int>(block.end) - 1;
        return Set(TTextPlace{first, 0},
                   TTextPlace{last, static_cast<int>(runs_[static_cast<std::size_t>(last)].length)});
    }

    bool SelectAll()
    {
        int first = -1;
        int last = -1;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            if (runs_[i].shown) {
                first = first < 0 ? static_cast<int>(i) : first;
                last = static_cast<int>(i);
            }
        }
        if (first < 0)
            return Set(TTextPlace{}, TTextPlace{});
        return Set(TTextPlace{first, 0},
                   TTextPlace{last, static_cast<int>(runs_[static_cast<std::size_t>(last)].length)});
    }

    bool ClearSelection() { return Set(focus_, focus_); }

    // The selected text as a reader copies it (see THtmlView::SelectedText).
    [[nodiscard]] std::u16string SelectedText() const
    {
        std::u16string out;
        if (!HasSelection())
            return out;
        const auto [from, to] = std::minmax(anchor_, focus_);
        std::u16string pending;  // what goes between the last text and the next
        const TTextRun* previous = nullptr;
        bool blank = false;  // a blank is selected
        for (int i = from.run; i <= to.run; ++i) {
            const TTextRun& run = runs_[static_cast<std::size_t>(i)];
            if (previous != nullptr && run.block != previous->block) {
                const bool nextCell =
                    run.cell >= 0 && previous->cell >= 0 && run.cell != previous->cell && run.row == previous->row;
                if (pending.empty() || pending == u" ")
                    pending = nextCell ? u"\t" : u"\n";
            }
            previous = &run;
            const int begin = i == from.run ? from.offset : 0;
            const int end = i == to.run ? to.offset : static_cast<int>(run.length);
            if (run.kind == TTextRun::Break) {
                if (begin < end)
                    pending = (pending == u" " || pending == u"\t" ? std::u16string() : pending) + u"\n";
                continue;
            }
            if (run.kind == TTextRun::Blank) {
                blank = blank || (run.shown && begin < end);
                if (!out.empty() && pending.empty())
                    pending = u" ";
                continue;
            }
            if (!run.shown || begin >= end)
                continue;
            if (!out.empty())
                out += pending;
            pending.clear();
            out.append(Text(run).substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
        }
        // A no-break space copies as a blank, and so does a selection of
        // nothing but blanks.
        std::replace(out.begin(), out.end(), char16_t{0xA0}, u' ');
        if (out.empty() && blank)
            out = u" ";
        return out;
    }

    // Paints the selected part of each run (page point (0, 0) at (x, y)):
    // the selection colour behind, the text again in the selection's text
    // colour.
    void DrawSelection(HDC dc, int x, int y, const RECT& clip) const
    {
        if (!HasSelection())
            return;
        const auto [from, to] = std::minmax(anchor_, focus_);
        const COLORREF back = GetSysColor(COLOR_HIGHLIGHT);
        const COLORREF fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
        for (int i = from.run; i <= to.run; ++i) {
            const TTextRun& run = runs_[static_cast<std::size_t>(i)];
            const int begin = i == from.run ? from.offset : 0;
            const int end = i == to.run ? to.offset : static_cast<int>(run.length);
            if (!run.shown || begin >= end || run.box.bottom + y <= clip.top || run.box.top + y >= clip.bottom)
                continue;
            const std::vector<int> extents = Extents(run);
            const int left = run.box.left + x + extents[static_cast<std::size_t>(begin)];
            const int right = run.box.left + x + extents[static_cast<std::size_t>(end)];
            HBRUSH brush = CreateSolidBrush(back);
            const RECT area{left, run.box.top + y, right, run.box.bottom + y};
            FillRect(dc, &area, brush);
            DeleteObject(brush);
            if (run.kind != TTextRun::Word)
                continue;
            HGDIOBJ old = SelectObject(dc, run.font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, fore);
            SetTextAlign(dc, TA_LEFT | TA_TOP);
            TextOutW(dc, left, run.box.top + y, Text(run).data() + begin, end - begin);
            SelectObject(dc, old);
        }
    }

private:
    struct THit {
        TTextPlace place;
        int character = 0;  // the character under (or nearest) the point
    };

    // The runs inside a block: [first, end).
    struct TBlock {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
    };

    [[nodiscard]] std::u16string_view Text(const TTextRun& run) const
    {
        return std::u16string_view(chars_).substr(run.at, run.length);
    }

    bool Set(TTextPlace anchor, TTextPlace focus)
    {
        const bool changed = anchor != anchor_ || focus != focus_;
        anchor_ = anchor;
        focus_ = focus;
        return changed;
    }

    [[nodiscard]] bool Valid(TTextPlace place) const
    {
        if (place.run < 0)
            return place.offset == 0;
        return static_cast<std::size_t>(place.run) < runs_.size() && place.offset >= 0 &&
               static_cast<std::uint32_t>(place.offset) <= runs_[static_cast<std::size_t>(place.run)].length;
    }

    void Collect(const litehtml::element::ptr& element, std::int32_t block, std::int32_t cell, std::int32_t row, int dy)
    {
        const litehtml::style_display display = element->get_display();
        if (display == litehtml::display_none)
            return;
        if (auto* text = dynamic_cast<litehtml::el_text*>(element.get())) {
            AddText(*text, block, cell, row, dy);
            return;
        }
        if (element->is_break()) {
            TTextRun run;
            run.kind = TTextRun::Break;
            run.font = reinterpret_cast<HFONT>(element->get_font());
            run.block = block;
            run.cell = cell;
            run.row = row;
            AddRun(run, u"\n");
            return;
        }
        std::int32_t opened = -1;
        if (display != litehtml::display_inline && display != litehtml::display_inline_text) {
            const std::int32_t around = block;
            opened = OpenBlock(*element);
            block = opened;
            if (display == litehtml::display_table_cell) {
                cell = opened;
                row = around;
            }
        }
        const std::size_t children = element->get_children_count();
        for (std::size_t i = 0; i < children; ++i)
            Collect(element->get_child(static_cast<int>(i)), block, cell, row, dy);
        if (opened >= 0)
            blocks_[static_cast<std::size_t>(opened)].end = static_cast<std::uint32_t>(runs_.size());
    }

    std::int32_t OpenBlock(const litehtml::element& element)
    {
        std::int32_t* shared = !element.have_parent() ? &rootBlock_ : element.is_body() ? &bodyBlock_ : nullptr;
        if (shared != nullptr && *shared >= 0)
            return *shared;
        const auto here = static_cast<std::uint32_t>(runs_.size());
        blocks_.push_back(TBlock{here, here});
        const auto id = static_cast<std::int32_t>(blocks_.size() - 1);
        if (shared != nullptr)
            *shared = id;
        return id;
    }

    void AddRun(TTextRun& run, std::u16string_view text)
    {
        run.at = static_cast<std::uint32_t>(chars_.size());
        run.length = static_cast<std::uint32_t>(text.size());
        chars_.append(text);
        runs_.push_back(run);
    }

    void AddText(litehtml::el_text& text, std::int32_t block, std::int32_t cell, std::int32_t row, int dy)
    {
        // The blanks between a table's rows and cells belong to no cell.
        if (const litehtml::element::ptr parent = text.parent(); parent && text.is_white_space()) {
            switch (parent->get_display()) {
            case litehtml::display_table:
            case litehtml::display_inline_table:
            case litehtml::display_table_row_group:
            case litehtml::display_table_header_group:
            case litehtml::display_table_footer_group:
            case litehtml::display_table_row:
            case litehtml::display_table_column_group:
            case litehtml::display_table_column: return;
            default: break;
            }
        }
        TTextRun run;
        run.font = reinterpret_cast<HFONT>(text.get_font());
        run.block = block;
        run.cell = cell;
        run.row = row;
        std::u16string characters;
        if (dynamic_cast<litehtml::el_space*>(&text) != nullptr) {
            run.kind = text.is_break() ? TTextRun::Break : TTextRun::Blank;
            // Kept blanks (preformatted text) copy as they are.
            characters = run.kind == TTextRun::Break ? u"\n"
                         : text.is_white_space()     ? u" "
                                                     : Utf8ToWide(TTextElementAccess::Drawn(text));
        } else {
            run.kind = TTextRun::Word;
            characters = Utf8ToWide(TTextElementAccess::Drawn(text));
        }
        const litehtml::position box = text.get_placement();
        run.box = RECT{box.left(), box.top() + dy, box.right(), box.bottom() + dy};
        run.shown = run.kind != TTextRun::Break && !text.skip() &&
                    text.get_visibility() == litehtml::visibility_visible && box.width > 0 && box.height > 0 &&
                    !characters.empty();
        AddRun(run, characters);
    }

    // The distance from a run's left edge to each gap between its
    // characters: entry i is the width of the first i characters.
    [[nodiscard]] std::vector<int> Extents(const TTextRun& run) const
    {
        std::vector<int> extents(run.length + 1, 0);
        HGDIOBJ old = SelectObject(measureDc_, run.font);
        SIZE size{};
        GetTextExtentExPointW(measureDc_, Text(run).data(), static_cast<int>(run.length), 0, nullptr,
                              extents.data() + 1, &size);
        SelectObject(measureDc_, old);
        return extents;
    }

    // The place nearest page point (x, y): in the shown run nearest the
    // point (nearest by line first, then along it), at the gap between
    // characters nearest the point.
    [[nodiscard]] THit PlaceAt(int x, int y) const
    {
        auto distance = [](int v, int low, int high) { return v < low ? low - v : (v >= high ? v - high + 1 : 0); };
        int best = -1;
        int bestDy = 0;
        int bestDx = 0;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const TTextRun& run = runs_[i];
            if (!run.shown)
                continue;
            const int dy = distance(y, run.box.top, run.box.bottom);
            const int dx = distance(x, run.box.left, run.box.right);
            if (best < 0 || dy < bestDy || (dy == bestDy && dx < bestDx)) {
                best = static_cast<int>(i);
                bestDy = dy;
                bestDx = dx;
            }
        }
        if (best < 0)
            return THit{};
        const TTextRun& run = runs_[static_cast<std::size_t>(best)];
        const std::vector<int> extents = Extents(run);
        const int length = static_cast<int>(run.length);
        const int along = x - run.box.left;
        int gap = 0;
        for (int i = 1; i <= length; ++i)
            if (std::abs(extents[static_cast<std::size_t>(i)] - along) <
                std::abs(extents[static_cast<std::size_t>(gap)] - along))
                gap = i;
        int character = 0;
        while (character + 1 < length && extents[static_cast<std::size_t>(character) + 1] <= along)
            ++character;
        return THit{TTextPlace{best, gap}, character};
    }

    HDC measureDc_;
    std::u16string chars_;  // the characters of every run, one after another
    // Deques: a page that grows a line at a time never copies them whole.
    std::deque<TTextRun> runs_;
    std::deque<TBlock> blocks_;
    std::int32_t rootBlock_ = -1;
    std::int32_t bodyBlock_ = -1;
    TTextPlace anchor_;
    TTextPlace focus_;
};

// The selection across a new layout of a page: what a new load keeps of it
// (its text, where that still stands at the same places) or what a new
// layout of the same page keeps (its places, even an empty one).
class TSelectionKeeper {
public:
    enum TKeep { Nothing, Text, Places };
    TSelectionKeeper(TPageText& text, TKeep keep) : text_(text), keep_(keep)
    {
        std::tie(anchor_, focus_) = text.Selection();
        if (keep == Text)
            selected_ = text.SelectedText();
    }
    TSelectionKeeper(const TSelectionKeeper&) = delete;
    TSelectionKeeper& operator=(const TSelectionKeeper&) = delete;
    ~TSelectionKeeper()
    {
        const bool kept =
            keep_ == Places ? text_.Select(anchor_, focus_)
                            : !selected_.empty() && text_.Select(anchor_, focus_) && text_.SelectedText() == selected_;
        if (!kept)
            text_.Select(TTextPlace{}, TTextPlace{});
    }

private:
    TPageText& text_;
    TKeep keep_;
    TTextPlace anchor_;
    TTextPlace focus_;
    std::u16string selected_;
};

}  // namespace

// ===== Drawings kept for later ======================================================

namespace {

// What the engine asks to be drawn, as plain values: drawn at once for a
// document the view keeps, kept in a list for a piece of a page. Each
// carries the box the engine decides by whether to draw it at all.
struct TTextPaint {
    litehtml::position box;
    HFONT font;
    COLORREF color;
    // Its characters: [at, at + length) of the list's buffer.
    std::uint32_t at;
    std::uint32_t length;
};

struct TBackgroundPaint {
    litehtml::position box;  // its element's border box and its clip box together
    litehtml::position clip;
    COLORREF color;
    bool colored;
    bool repeatX;
    bool repeatY;
    std::int32_t picture;  // an index of the view's pictures, or -1
    int width;             // the picture's size and the first tile's place
    int height;
    int x;
    int y;
};

struct TSidePaint {
    int width;
    COLORREF color;
    bool visible;
};

struct TBordersPaint {
    litehtml::position box;
    TSidePaint left;
    TSidePaint top;
    TSidePaint right;
    TSidePaint bottom;
};

struct TMarkerPaint {
    litehtml::position box;
    COLORREF color;
    std::int32_t picture;  // or -1
    litehtml::list_style_type type;
    int index;
    HFONT font;
};

struct TClipPaint {
    litehtml::position box;
    bool validX;
    bool validY;
};

// The engine draws a page in passes: the root's own background, then the
// blocks' backgrounds, then the floats, then the text and the rest of the
// inline content. A page in pieces is drawn pass by pass across its pieces,
// so that what one piece draws lies over or under its neighbours' as in the
// page drawn whole.
enum TPass { RootPass, BlockPass, FloatPass, InlinePass, PassCount };

// The paints of one piece in the order the engine made them, pass after
// pass, packed one after another with a kind byte before each.
class TDrawList {
public:
    enum TKind : std::uint8_t { Text, Background, Borders, Marker, Clip, Unclip };

    template <class T>
    void Add(TKind kind, const T& paint)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 1 + sizeof(T));
        bytes_[at] = kind;
        std::memcpy(bytes_.data() + at + 1, &paint, sizeof(T));
    }
    void AddUnclip() { bytes_.push_back(Unclip); }
    // `text` as the characters of the next text paint; their place.
    std::uint32_t AddChars(std::u16string_view text)
    {
        const auto at = static_cast<std::uint32_t>(chars_.size());
        chars_.append(text);
        return at;
    }
    void EndPass(TPass pass) { passEnd_[pass] = static_cast<std::uint32_t>(bytes_.size()); }
    void Compact()
    {
        bytes_.shrink_to_fit();
        chars_.shrink_to_fit();
    }

    [[nodiscard]] std::u16string_view Chars(const TTextPaint& paint) const
    {
        return std::u16string_view(chars_).substr(paint.at, paint.length);
    }

    // Hands each paint of a pass to `visit(kind, bytes)`, in order.
    template <class F>
    void Visit(TPass pass, F&& visit) const
    {
        std::size_t at = pass == RootPass ? 0 : passEnd_[pass - 1];
        const std::size_t end = passEnd_[pass];
        while (at < end) {
            const auto kind = static_cast<TKind>(bytes_[at]);
            visit(kind, bytes_.data() + at + 1);
            at += 1 + Size(kind);
        }
    }

    template <class T>
    static T Read(const unsigned char* bytes)
    {
        T paint;
        std::memcpy(&paint, bytes, sizeof(T));
        return paint;
    }

private:
    static std::size_t Size(TKind kind)
    {
        switch (kind) {
        case Text: return sizeof(TTextPaint);
        case Background: return sizeof(TBackgroundPaint);
        case Borders: return sizeof(TBordersPaint);
        case Marker: return sizeof(TMarkerPaint);
        case Clip: return sizeof(TClipPaint);
        case Unclip: return 0;
        }
        return 0;
    }

    std::vector<unsigned char> bytes_;
    std::u16string chars_;
    std::array<std::uint32_t, PassCount> passEnd_{};
};

litehtml::position Moved(litehtml::position box, int dx, int dy)
{
    box.x += dx;
    box.y += dy;
    return box;
}

// The smallest box holding both (an empty `into` takes `box` whole).
void Unite(litehtml::position& into, const litehtml::position& box, bool& any)
{
    if (!any) {
        into = box;
        any = true;
        return;
    }
    const int left = std::min(into.left(), box.left());
    const int top = std::min(into.top(), box.top());
    const int right = std::max(into.right(), box.right());
    const int bottom = std::max(into.bottom(), box.bottom());
    into = litehtml::position(left, top, right - left, bottom - top);
}

}  // namespace

// ===== The page in pieces ==============================================================
//
// A page the program grows (the chat room's page gains a block per line) is
// laid out in pieces: the head and the body's start tag with each stretch
// of the body after it make a document of their own, laid out at the
// page's width and placed under the piece before; each piece keeps what it
// draws, its text and its links, and its document goes. A page that only
// grew lays out only the part that is new. A cut between two pieces is
// taken only where the page drawn whole would show the same:
//   - the reader of the HTML stands where it stood after the body's start
//     tag (no element, comment or formatting element left open; the body
//     not closed), so the next stretch reads as it does in the whole page;
//   - no stretch changes the page as a whole (a style sheet, the title,
//     the address, attributes of <html> or <body>);
//   - the page's style sheets pick elements by what they are and their
//     ancestors alone (no sibling, structural or state selector);
//   - the root and the body draw nothing that a piece would repeat
//     (borders, pictures) nor size themselves (height), and clip nothing;
//   - nothing is positioned and no float is held by the body;
//   - the body's last child before the cut and its first after it are
//     blocks without a margin on that side (nothing collapses across it).
// A stretch that leaves the reader elsewhere or does not start or end so is
// laid out together with the piece before it; a page that fails the rest is
// laid out whole, as one document kept with its engine (so its hover
// styles work too).

namespace {

// Pieces a page is cut into when it is read whole (a piece may grow past
// it to the next place where a cut can be).
constexpr std::size_t PieceBytes = 8192;

// What a stretch of the body is followed by for the test of where the
// reader stands: an element no page holds.
constexpr std::string_view EndMark = "<mg-piece-end></mg-piece-end>";

enum class TPieceEnd {
    Clean,  // what follows reads as right after the body's start tag
    Open,   // what follows reads otherwise: it goes with this piece
    Whole,  // the stretch changes the page as a whole
};

const GumboNode* ChildElement(const GumboNode* parent, GumboTag tag)
{
    if (parent == nullptr || parent->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    const GumboVector& children = parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag)
            return child;
    }
    return nullptr;
}

// An element that changes the page as a whole wherever it stands.
bool ChangesThePage(const GumboNode* node)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
        return false;
    switch (node->v.element.tag) {
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_META: return true;
    default: break;
    }
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (ChangesThePage(static_cast<const GumboNode*>(children.data[i])))
            return true;
    return false;
}

bool IsEndMark(const GumboNode* node)
{
    if (node == nullptr || node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_UNKNOWN ||
        (node->parse_flags & GUMBO_INSERTION_FOSTER_PARENTED) != 0)
        return false;
    const GumboStringPiece& tag = node->v.element.original_tag;
    return std::string_view(tag.data, tag.length) == EndMark.substr(0, EndMark.find('>') + 1);
}

// Reads `head` + `stretch` as the engine's reader does and tells where it
// stands after the stretch.
TPieceEnd ReadStretch(std::string_view head, std::string_view stretch)
{
    // Start tags of the root and the body add their attributes to the
    // page's; a frame set replaces the body.
    for (std::string_view tag : {"<html", "<body", "<frameset"})
        if (FindTag(stretch, tag) != std::string_view::npos)
            return TPieceEnd::Whole;
    std::string text;
    text.reserve(head.size() + stretch.size() + EndMark.size());
    text.append(head).append(stretch).append(EndMark);
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
    TPieceEnd end = TPieceEnd::Open;
    if (const GumboNode* body = ChildElement(output->root, GUMBO_TAG_BODY)) {
        const GumboVector& children = body->v.element.children;
        for (unsigned i = 0; i < children.length && end != TPieceEnd::Whole; ++i)
            if (ChangesThePage(static_cast<const GumboNode*>(children.data[i])))
                end = TPieceEnd::Whole;
        // The mark is the body's last child where nothing was left open: an
        // open element would hold it, a formatting element to reopen would
        // wrap it, an open comment or tag would swallow it, and an open
        // table would put it in front of itself.
        if (end != TPieceEnd::Whole && children.length > 0 &&
            IsEndMark(static_cast<const GumboNode*>(children.data[children.length - 1])))
            end = TPieceEnd::Clean;
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    // A closed body (what follows is still read into it, but from another
    // state) and a CR that the next stretch's LF would pair with.
    if (end == TPieceEnd::Clean &&
        (FindTag(stretch, "</body") != std::string_view::npos || FindTag(stretch, "</html") != std::string_view::npos ||
         (!stretch.empty() && stretch.back() == '\r')))
        end = TPieceEnd::Open;
    return end;
}

// Where the body's start tag ends in `source` (the head: all before it),
// when the reader takes that tag as the body's own start with nothing of
// the body before it; 0 otherwise.
std::size_t HeadEnd(std::string_view source)
{
    const std::size_t open = FindTag(source, "<body");
    if (open == std::string_view::npos)
        return 0;
    const std::size_t close = source.find('>', open);
    if (close == std::string_view::npos)
        return 0;
    const std::string_view head = source.substr(0, close + 1);
    std::string text(head);
    text.append(EndMark);
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
    const GumboNode* body = ChildElement(output->root, GUMBO_TAG_BODY);
    const bool own = body != nullptr && body->v.element.original_tag.data == text.data() + open &&
                     body->v.element.children.length == 1 &&
                     IsEndMark(static_cast<const GumboNode*>(body->v.element.children.data[0]));
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return own ? close + 1 : 0;
}

// Where a cut may go at or after `from`: before a tag that starts a line
// and may stand in the body (not one of a table's inner parts or a list's
// item); the end of the source when none comes.
std::size_t NextCut(std::string_view source, std::size_t from)
{
    static constexpr std::string_view inner[] = {"<tr",  "<td",       "<th", "<tbody", "<thead", "<tfoot", "<caption",
                                                 "<col", "<colgroup", "<li", "<dt",    "<dd",    "<option"};
    for (std::size_t at = source.find("\n<", std::min(from, source.size())); at != std::string_view::npos;
         at = source.find("\n<", at + 1)) {
        const std::string_view tag = source.substr(at + 1);
        if (tag.size() > 1 && std::isalpha(static_cast<unsigned char>(tag[1])) != 0 &&
            std::none_of(std::begin(inner), std::end(inner),
                         [tag](std::string_view name) { return FindTag(tag.substr(0, name.size() + 1), name) == 0; }))
            return at + 1;
    }
    return source.size();
}

// Whether a style sheet picks elements only by what they are and their
// ancestors: no sibling combinator (+, ~) and no pseudo-class or element
// (":first-child", ":hover", "::before" ...), which would see or change
// across pieces. At-rules that hold rules (@media) are looked into.
bool SelectorsKeepToAncestors(std::string_view css)
{
    std::string text;
    text.reserve(css.size());
    for (std::size_t i = 0; i < css.size(); ++i) {
        if (css.compare(i, 2, "/*") == 0) {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            i = end + 1;
            continue;
        }
        text += css[i];
    }
    // Skips a { } block (with blocks inside) from its opening brace.
    auto skipBlock = [&text](std::size_t open) {
        int depth = 0;
        for (std::size_t i = open; i < text.size(); ++i) {
            if (text[i] == '{')
                ++depth;
            else if (text[i] == '}' && --depth == 0)
                return i + 1;
        }
        return text.size();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (std::isspace(static_cast<unsigned char>(c)) != 0 || c == '}' || c == ';') {
            ++at;
            continue;
        }
        const std::size_t brace = text.find('{', at);
        if (c == '@') {
            const std::size_t semicolon = text.find(';', at);
            if (brace == std::string::npos || (semicolon != std::string::npos && semicolon < brace)) {
                at = semicolon == std::string::npos ? text.size() : semicolon + 1;
                continue;
            }
            const std::string_view rule = std::string_view(text).substr(at, brace - at);
            // The rules inside a media or supports block are read on.
            at = StartsWithNoCase(rule, "@media") || StartsWithNoCase(rule, "@supports") ? brace + 1 : skipBlock(brace);
            continue;
        }
        if (brace == std::string::npos)
            break;
        const std::string_view selectors = std::string_view(text).substr(at, brace - at);
        if (selectors.find_first_of("+~:") != std::string_view::npos)
            return false;
        at = skipBlock(brace);
    }
    return true;
}

// The style sheets a page's head holds (the text inside its <style>
// elements).
bool HeadSelectorsKeepToAncestors(std::string_view head)
{
    for (std::size_t open = FindTag(head, "<style"); open != std::string_view::npos;
         open = FindTag(head, "<style", open + 1)) {
        const std::size_t start = head.find('>', open);
        if (start == std::string_view::npos)
            return false;
        const std::size_t close = FindTag(head, "</style", start);
        if (!SelectorsKeepToAncestors(
                head.substr(start + 1, close == std::string_view::npos ? std::string_view::npos : close - start - 1)))
            return false;
    }
    return true;
}

// The body's children that take part in the layout: not white space, a
// comment or an element not shown.
bool TakesPart(const litehtml::element& child)
{
    if (child.is_comment() || child.get_display() == litehtml::display_none)
        return false;
    return !(dynamic_cast<const litehtml::el_text*>(&child) != nullptr && child.is_white_space());
}

// A block in the body's flow (a table too; not a list item, which counts
// its fellows).
bool IsFlowBlock(const litehtml::element& child)
{
    const litehtml::style_display display = child.get_display();
    return (display == litehtml::display_block || display == litehtml::display_table) &&
           child.get_float() == litehtml::float_none && child.in_normal_flow() &&
           dynamic_cast<const litehtml::el_text*>(&child) == nullptr;
}

// False when an element reaches beyond its piece: one positioned (placed
// against the page, drawn in an order of its own) or a float the body
// holds (it moves the lines after it, in other pieces).
bool StaysInItsPiece(const litehtml::element::ptr& element, bool bodyHoldsFloats)
{
    if (element->get_element_position() != litehtml::element_position_static)
        return false;
    if (bodyHoldsFloats && element->get_float() != litehtml::float_none)
        return false;
    const bool holds = element->is_body() || (bodyHoldsFloats && !element->is_floats_holder());
    const std::size_t children = element->get_children_count();
    for (std::size_t i = 0; i < children; ++i)
        if (!StaysInItsPiece(element->get_child(static_cast<int>(i)), holds))
            return false;
    return true;
}

// The root and the body draw and size nothing a piece would repeat or cut.
bool FramesThePieces(litehtml::element& element)
{
    const litehtml::background* background = element.get_background(true);
    const litehtml::margins borders = element.get_borders();
    return element.get_display() == litehtml::display_block && element.get_float() == litehtml::float_none &&
           element.get_overflow() == litehtml::overflow_visible && borders.left == 0 && borders.top == 0 &&
           borders.right == 0 && borders.bottom == 0 && (background == nullptr || background->m_image.empty()) &&
           element.get_css_height().is_predefined() && element.get_style_property("min-height", false) == nullptr &&
           element.get_style_property("max-height", false) == nullptr;
}

}  // namespace

// ===== The container ==============================================================

class THtmlView::TContainer final : public litehtml::document_container {
public:
    explicit TContainer(THtmlViewHost* host) : host_(host), measureDc_(CreateCompatibleDC(nullptr)), text_(measureDc_)
    {}
    ~TContainer()
    {
        text_.Clear();
        live_.reset();
        for (const TFont& font : fonts_)
            DeleteObject(font.handle);
        DeleteDC(measureDc_);
    }
    TContainer(const TContainer&) = delete;
    TContainer& operator=(const TContainer&) = delete;

    // --- State the view reads and sets ------------------------------------------
    THtmlViewHost* host_;
    HDC measureDc_ = nullptr;
    bool loaded_ = false;
    std::string source_;  // the page as UTF-8
    std::string raw_;     // and its bytes as given, unless they are the same
    TPageDecoding decoding_;
    AnsiString pageUrl_;  // the address it was loaded from
    AnsiString url_;      // what its references resolve against (its <base> may name another)
    AnsiString title_;
    AnsiString cursor_ = "auto";
    AnsiString defaultFace_ = "Times New Roman";
    int defaultSize_ = 16;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    bool oneDocument_ = false;
    TPageText text_;           // the laid-out text and its selection
    bool followLinks_ = true;  // false while a press that ended a selection is let go
    std::size_t laidOut_ = 0;  // the source the last load or new layout laid out, in bytes
    int changedFrom_ = 0;      // where on the page its picture changed with it (INT_MAX: nowhere)
    std::string bodyColor_;    // the body's bgcolor attribute

    // A page laid out whole: one document, kept.
    litehtml::document::ptr live_;

    // A page in pieces (see "The page in pieces").
    struct TPiece {
        std::size_t begin = 0;  // its stretch of the body: [begin, end) of the source
        std::size_t end = 0;
        int top = 0;               // where its own top stands on the page
        int bodyTop = 0;           // where its body's content starts, in its own coordinates
        int height = 0;            // its body's content height
        int width = 0;             // its document's laid-out size
        int extent = 0;            // its document's height
        litehtml::position ink;    // what it paints, in its own coordinates
        bool inked = false;        // whether it paints anything
        bool readClean = false;    // the reader stands after it as after the body's start tag
        bool startsClean = false;  // the body's first child a block without a top margin (or none)
        bool endsClean = false;    // its last child a block without a bottom margin (or none)
        TPageText::TMark text;     // where its text starts
        std::size_t regions = 0;   // where its links and cursors start
        TDrawList drawing;
        std::string bodyText;  // the text of its body (UTF-8)
    };
    std::size_t headEnd_ = 0;  // the head: the source up to the end of the body's start tag
    std::vector<TPiece> pieces_;
    std::vector<int> inkBottoms_;  // the lowest ink of the pieces up to each, on the page
    int width_ = 0;                // the widest piece's
    int inkAbove_ = 0;             // how far a piece's ink reaches above its top, at most
    bool piecesRuledOut_ = false;  // a style sheet the page imported rules pieces out

    // Places on a page in pieces that point: links and cursors.
    struct TRegion {
        litehtml::position box;  // page coordinates
        std::int32_t link;       // an index of links_, or -1
        std::int32_t cursor;     // an index of cursors_
    };
    std::vector<TRegion> regions_;
    std::vector<AnsiString> links_;
    std::vector<AnsiString> cursors_{"auto"};

    struct TPictureEntry {
        std::unique_ptr<TBitmap> bitmap;  // nullptr when the picture did not load
        // The bitmap holds premultiplied alpha (a PNG picture): it is blended.
        bool alpha = false;
        std::unique_ptr<TBitmap> strip;  // the picture side by side, for rows of tiles
    };
    std::vector<TPictureEntry> pictures_;
    std::map<AnsiString, std::int32_t> pictureIndex_;
    std::map<AnsiString, std::string> styleSheets_;  // imported, by address

    // Fonts live as long as the view: the drawings it keeps name them.
    struct TFont {
        AnsiString face;
        int size;
        int weight;
        bool italic;
        unsigned decoration;
        HFONT handle;
        litehtml::font_metrics metrics;
    };
    std::vector<TFont> fonts_;

    std::vector<TClipPaint> clips_;
    TDrawList* recording_ = nullptr;  // where the engine's drawing goes, when not onto a DC
    litehtml::position recordedInk_;
    bool recordedAny_ = false;

    // --- Loading ----------------------------------------------------------------------
    // Drops the page.
    void Reset()
    {
        text_.Clear();
        live_.reset();
        DropPieces();
        pictures_.clear();
        pictureIndex_.clear();
        styleSheets_.clear();
        clips_.clear();
        title_.clear();
        bodyColor_.clear();
        cursor_ = "auto";
        raw_.clear();
        source_.clear();
        loaded_ = false;
        laidOut_ = 0;
        changedFrom_ = 0;
    }

    void DropPieces()
    {
        text_.Truncate(TPageText::TMark{});
        pieces_.clear();
        inkBottoms_.clear();
        inkAbove_ = 0;
        width_ = 0;
        regions_.clear();
        links_.clear();
        cursors_.resize(1);
        piecesRuledOut_ = false;
    }

    void Load(std::string_view bytes, const AnsiString& url)
    {
        Reset();
        pageUrl_ = url_ = url;
        decoding_ = TPageDecoding(bytes);
        source_ = decoding_.Decode(bytes);
        if (!decoding_.Identity())
            raw_.assign(bytes);
        loaded_ = true;
        Layout();
    }

    // The page's bytes as given.
    [[nodiscard]] std::string_view Bytes() const { return decoding_.Identity() ? source_ : raw_; }

    // Lays the page out afresh: in pieces where it can be, else whole.
    void Layout()
    {
        laidOut_ = 0;
        changedFrom_ = 0;
        text_.Truncate(TPageText::TMark{});
        live_.reset();
        DropPieces();
        if (oneDocument_ || !LayOutInPieces()) {
            DropPieces();
            LayOutWhole();
        }
    }

    // The bytes of a page that only grew: true when its layout took them
    // (nothing to do when nothing was added); false when the page is to be
    // loaded afresh.
    bool Grow(std::string_view bytes, const AnsiString& url)
    {
        const std::string_view shown = Bytes();
        return url == pageUrl_ && bytes.size() >= shown.size() &&
               std::memcmp(bytes.data(), shown.data(), shown.size()) == 0 && GrowBy(bytes.substr(shown.size()));
    }

    // The page shown with `added` after its bytes: true when its layout
    // took them, false when the whole is to be loaded afresh.
    bool GrowBy(std::string_view added)
    {
        if (!loaded_ || oneDocument_)
            return false;
        laidOut_ = 0;
        changedFrom_ = INT_MAX;
        if (added.empty())
            return true;
        if (live_)
            return false;
        const std::string_view shown = Bytes();
        const bool identity = decoding_.Identity();
        std::string text;
        if (!decoding_.DecodeAdded(shown, added, text))
            return false;
        if (identity && !decoding_.Identity())
            raw_ = source_;  // the bytes shown, which were their UTF-8
        if (!decoding_.Identity())
            raw_.append(added);
        const std::size_t from = source_.size();
        source_.append(text);
        if (AddStretch(from, source_.size()) != TPieceEnd::Whole)
            return true;
        Layout();
        return true;
    }

    // Lays the page out again at a new viewport size: a page kept whole by
    // its engine, a page in pieces afresh.
    void Relayout()
    {
        if (!live_) {
            Layout();
            return;
        }
        live_->media_changed();
        live_->render(std::max(viewWidth_, 1));
        laidOut_ = source_.size();
        changedFrom_ = 0;
        text_.Truncate(TPageText::TMark{});
        text_.Add(live_->root(), 0);
    }

    void LayOutWhole()
    {
        live_ = litehtml::document::createFromUTF8(source_.c_str(), this, &SharedContext());
        live_->render(std::max(viewWidth_, 1));
        laidOut_ = source_.size();
        text_.Add(live_->root(), 0);
        NoteBodyColor(*live_);
    }

    bool LayOutInPieces()
    {
        headEnd_ = HeadEnd(source_);
        if (headEnd_ == 0 || !HeadSelectorsKeepToAncestors(std::string_view(source_).substr(0, headEnd_)))
            return false;
        // Pieces laid out again (together with the next stretch) must not
        // cost more than laying the page out whole a few times.
        const std::size_t budget = 3 * source_.size() + 65536;
        const std::string_view head = std::string_view(source_).substr(0, headEnd_);
        // A page that changes as a whole somewhere is laid out whole at
        // once (the reader is quick beside the layout).
        if (ReadStretch(head, std::string_view(source_).substr(headEnd_)) == TPieceEnd::Whole)
            return false;
        std::size_t at = headEnd_;
        do {
            // A piece of PieceBytes or more, up to where the reader stands
            // clean (a stretch that does not may still end at the source's end).
            std::size_t end = NextCut(source_, at + PieceBytes);
            TPieceEnd read = ReadStretch(head, std::string_view(source_).substr(at, end - at));
            while (read == TPieceEnd::Open && end < source_.size()) {
                end = NextCut(source_, end + 1);
                read = ReadStretch(head, std::string_view(source_).substr(at, end - at));
            }
            if (read == TPieceEnd::Whole || AddStretch(at, end, read) == TPieceEnd::Whole || laidOut_ > budget)
                return false;
            at = end;
        } while (at < source_.size());
        return true;
    }

    // Lays out the stretch [from, end) of the body as the next piece, or
    // together with the last piece where it cannot be cut from it. Whole
    // when the page cannot be laid out in pieces. `read`: where the reader
    // stands after the stretch read alone, when known.
    TPieceEnd AddStretch(std::size_t from, std::size_t end, std::optional<TPieceEnd> read = std::nullopt)
    {
        bool join = !pieces_.empty() && !pieces_.back().readClean;
        for (;;) {
            std::size_t begin = from;
            if (join) {
                begin = pieces_.back().begin;
                DropLastPiece();
            }
            TPiece piece;
            const TPieceEnd layout = LayOutPiece(begin, end, join ? std::nullopt : read, piece);
            if (layout == TPieceEnd::Whole)
                return layout;
            if (!join && !pieces_.empty() && !(pieces_.back().endsClean && piece.startsClean)) {
                text_.Truncate(piece.text);
                regions_.resize(piece.regions);
                join = true;
                continue;
            }
            inkAbove_ = std::max(inkAbove_, piece.inked ? -piece.ink.top() : 0);
            const int bottom = piece.inked ? piece.top + piece.ink.bottom() : INT_MIN;
            inkBottoms_.push_back(std::max(inkBottoms_.empty() ? INT_MIN : inkBottoms_.back(), bottom));
            width_ = std::max(width_, piece.width);
            changedFrom_ = std::min(changedFrom_, piece.top + (piece.inked ? std::min(piece.ink.top(), 0) : 0));
            pieces_.push_back(std::move(piece));
            return layout;
        }
    }

    void DropLastPiece()
    {
        text_.Truncate(pieces_.back().text);
        regions_.resize(pieces_.back().regions);
        pieces_.pop_back();
        inkBottoms_.pop_back();
        width_ = 0;
        for (const TPiece& piece : pieces_)
            width_ = std::max(width_, piece.width);
    }

    // Lays out the body's stretch [begin, end) under the head as a document
    // of its own, placed under the last piece, and keeps what it draws.
    TPieceEnd LayOutPiece(std::size_t begin, std::size_t end, std::optional<TPieceEnd> known, TPiece& piece)
    {
        const std::string_view head = std::string_view(source_).substr(0, headEnd_);
        const std::string_view stretch = std::string_view(source_).substr(begin, end - begin);
        const TPieceEnd read = known ? *known : ReadStretch(head, stretch);
        if (read == TPieceEnd::Whole)
            return read;
        std::string text;
        text.reserve(head.size() + stretch.size());
        text.append(head).append(stretch);
        laidOut_ += text.size();
        litehtml::document::ptr document = litehtml::document::createFromUTF8(text.c_str(), this, &SharedContext());
        document->render(std::max(viewWidth_, 1));
        const litehtml::element::ptr root = document->root();
        litehtml::element::ptr body;
        for (std::size_t i = 0; root && i < root->get_children_count() && !body; ++i)
            if (root->get_child(static_cast<int>(i))->is_body())
                body = root->get_child(static_cast<int>(i));
        if (!body || piecesRuledOut_ || !FramesThePieces(*root) || !FramesThePieces(*body) ||
            !StaysInItsPiece(root, false))
            return TPieceEnd::Whole;
        if (pieces_.empty())
            NoteBodyColor(*document);

        piece.begin = begin;
        piece.end = end;
        piece.readClean = read == TPieceEnd::Clean;
        litehtml::element::ptr first;
        litehtml::element::ptr last;
        for (std::size_t i = 0; i < body->get_children_count(); ++i) {
            const litehtml::element::ptr child = body->get_child(static_cast<int>(i));
            if (TakesPart(*child)) {
                first = first ? first : child;
                last = child;
            }
        }
        piece.startsClean = !first || (IsFlowBlock(*first) && first->margin_top() == 0);
        piece.endsClean = !last || (IsFlowBlock(*last) && last->margin_bottom() == 0);
        const litehtml::position content = body->get_placement();
        piece.bodyTop = content.top();
        piece.height = content.height;
        piece.width = document->width();
        piece.extent = document->height();
        // Its body's content goes on where the last piece's ended.
        if (!pieces_.empty()) {
            const TPiece& above = pieces_.back();
            piece.top = above.top + above.bodyTop + above.height - piece.bodyTop;
        }

        recording_ = &piece.drawing;
        recordedAny_ = false;
        const litehtml::position all(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);
        const auto dc = reinterpret_cast<litehtml::uint_ptr>(measureDc_);
        root->draw(dc, 0, 0, &all);
        piece.drawing.EndPass(RootPass);
        const litehtml::draw_flag flags[] = {litehtml::draw_block, litehtml::draw_floats, litehtml::draw_inlines};
        for (int pass = BlockPass; pass < PassCount; ++pass) {
            root->draw_children(dc, 0, 0, &all, flags[pass - BlockPass], 0);
            piece.drawing.EndPass(static_cast<TPass>(pass));
        }
        recording_ = nullptr;
        clips_.clear();
        piece.drawing.Compact();
        piece.ink = recordedInk_;
        piece.inked = recordedAny_;

        piece.text = text_.Mark();
        text_.Add(root, piece.top);
        piece.regions = regions_.size();
        AddRegions(root, -1, "auto", piece.top);
        litehtml::tstring bodyText;
        body->get_text(bodyText);
        piece.bodyText = std::move(bodyText);
        piece.bodyText.shrink_to_fit();
        return read;
    }

    void NoteBodyColor(litehtml::document& document)
    {
        const litehtml::element::ptr body = document.root() ? document.root()->select_one("body") : nullptr;
        const char* value = body ? body->get_attr("bgcolor") : nullptr;
        bodyColor_ = value != nullptr ? value : "";
    }

    // The links and the cursors of a piece's elements (each text, picture
    // and block inside a link or under a cursor of its own).
    void AddRegions(const litehtml::element::ptr& element, std::int32_t link, const AnsiString& around, int dy)
    {
        if (element->get_display() == litehtml::display_none)
            return;
        if (const char* href = element->get_attr("href");
            href != nullptr && std::string_view(element->get_tagName()) == "a") {
            links_.emplace_back(href);
            link = static_cast<std::int32_t>(links_.size() - 1);
        }
        // A text has the cursor of the element it is in.
        const char* cursorName = element->get_cursor();
        const AnsiString cursor = cursorName != nullptr ? AnsiString(cursorName) : around;
        const litehtml::style_display display = element->get_display();
        const std::size_t children = element->get_children_count();
        const bool inlineBox = display == litehtml::display_inline || display == litehtml::display_inline_text;
        if ((link >= 0 || cursor != "auto") && (children == 0 || !inlineBox)) {
            litehtml::position box = element->get_placement();
            if (dynamic_cast<litehtml::el_text*>(element.get()) == nullptr) {
                box += element->get_paddings();
                box += element->get_borders();
            }
            auto named = std::find(cursors_.begin(), cursors_.end(), cursor);
            if (named == cursors_.end())
                named = cursors_.insert(cursors_.end(), cursor);
            regions_.push_back(TRegion{Moved(box, 0, dy), link, static_cast<std::int32_t>(named - cursors_.begin())});
        }
        for (std::size_t i = 0; i < children; ++i)
            AddRegions(element->get_child(static_cast<int>(i)), link, cursor, dy);
    }

    // The link or cursor at a page point on a page in pieces: the last one
    // there (the innermost).
    [[nodiscard]] const TRegion* RegionAt(int x, int y) const
    {
        for (auto region = regions_.rbegin(); region != regions_.rend(); ++region)
            if (region->box.is_point_inside(x, y))
                return &*region;
        return nullptr;
    }

    // --- Size and drawing ------------------------------------------------------------
    [[nodiscard]] int Width() const
    {
        if (live_)
            return live_->width();
        return width_;
    }

    [[nodiscard]] int Height() const
    {
        if (live_)
            return live_->height();
        return pieces_.empty() ? 0 : pieces_.back().top + pieces_.back().extent;
    }

    // Draws the pieces that reach into `area` (device coordinates), the
    // page's top-left corner at (x, y): pass by pass across them.
    void DrawPieces(HDC dc, int x, int y, const litehtml::position& area)
    {
        const int areaTop = area.top() - y;
        const int areaBottom = area.bottom() - y;
        std::vector<std::size_t> shown;
        for (std::size_t i = static_cast<std::size_t>(
                 std::lower_bound(inkBottoms_.begin(), inkBottoms_.end(), areaTop) - inkBottoms_.begin());
             i < pieces_.size() && pieces_[i].top - inkAbove_ <= areaBottom; ++i) {
            const TPiece& piece = pieces_[i];
            if (piece.inked && Moved(piece.ink, x, y + piece.top).does_intersect(&area))
                shown.push_back(i);
        }
        for (int pass = RootPass; pass < PassCount; ++pass) {
            for (const std::size_t i : shown) {
                clips_.clear();
                Replay(dc, pieces_[i], static_cast<TPass>(pass), x, y + pieces_[i].top, area);
            }
        }
        clips_.clear();
    }

    void Replay(HDC dc, const TPiece& piece, TPass pass, int dx, int dy, const litehtml::position& area)
    {
        piece.drawing.Visit(pass, [&](TDrawList::TKind kind, const unsigned char* bytes) {
            switch (kind) {
            case TDrawList::Text: {
                const auto paint = TDrawList::Read<TTextPaint>(bytes);
                if (Moved(paint.box, dx, dy).does_intersect(&area))
                    Paint(dc, paint, piece.drawing.Chars(paint), dx, dy);
                break;
            }
            case TDrawList::Background: {
                const auto paint = TDrawList::Read<TBackgroundPaint>(bytes);
                if (Moved(paint.box, dx, dy).does_intersect(&area))
                    Paint(dc, paint, dx, dy);
                break;
            }
            case TDrawList::Borders: {
                const auto paint = TDrawList::Read<TBordersPaint>(bytes);
                if (Moved(paint.box, dx, dy).does_intersect(&area))
                    Paint(dc, paint, dx, dy);
                break;
            }
            case TDrawList::Marker: Paint(dc, TDrawList::Read<TMarkerPaint>(bytes), dx, dy); break;
            case TDrawList::Clip: {
                TClipPaint clip = TDrawList::Read<TClipPaint>(bytes);
                clip.box = Moved(clip.box, dx, dy);
                clips_.push_back(clip);
                break;
            }
            case TDrawList::Unclip:
                if (!clips_.empty())
                    clips_.pop_back();
                break;
            }
        });
    }

    // What the engine asks to draw: kept while a piece is recorded, else
    // drawn at once.
    template <class T>
    void Emit(litehtml::uint_ptr hdc, TDrawList::TKind kind, const T& paint, const litehtml::position& ink)
    {
        if (recording_ == nullptr)
            Paint(reinterpret_cast<HDC>(hdc), paint, 0, 0);
        else
            Record(kind, paint, ink);
    }

    template <class T>
    void Record(TDrawList::TKind kind, const T& paint, const litehtml::position& ink)
    {
        recording_->Add(kind, paint);
        Unite(recordedInk_, ink, recordedAny_);
    }

    void Paint(HDC dc, const TTextPaint& paint, std::u16string_view text, int dx, int dy)
    {
        const int saved = ApplyClips(dc);
        HGDIOBJ old = SelectObject(dc, paint.font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, paint.color);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutW(dc, paint.box.x + dx, paint.box.y + dy, text.data(), static_cast<int>(text.size()));
        SelectObject(dc, old);
        RestoreDC(dc, saved);
    }

    void Paint(HDC dc, const TBackgroundPaint& paint, int dx, int dy)
    {
        const int saved = ApplyClips(dc);
        const RECT clip = ToRect(Moved(paint.clip, dx, dy));
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        if (paint.colored)
            FillSolid(dc, clip, paint.color);
        const int w = paint.width;
        const int h = paint.height;
        if (paint.picture >= 0 && w > 0 && h > 0 && PictureAt(paint.picture) != nullptr) {
            // Tiles start at the picture's position and repeat over the clip box
            // along the axes the repeat mode names.
            int x0 = paint.x + dx;
            int y0 = paint.y + dy;
            if (paint.repeatX)
                x0 -= ((x0 - clip.left + w - 1) / w) * w;
            if (paint.repeatY)
                y0 -= ((y0 - clip.top + h - 1) / h) * h;
            const int x1 = paint.repeatX ? clip.right : x0 + 1;
            const int y1 = paint.repeatY ? clip.bottom : y0 + 1;
            // A row of tiles is copied from a strip of the picture side by
            // side: a narrow picture across a wide cell (the chat page's
            // title bars) is then a few copies instead of a hundred.
            TBitmap* strip = paint.repeatX ? Strip(paint.picture, w, h) : nullptr;
            const int step = strip != nullptr ? strip->Width() : w;
            // A bounded number of tiles: a one-pixel picture over a huge box
            // must not take forever.
            long tiles = 0;
            for (int y = y0; y < y1 && tiles < 100000; y += h) {
                for (int x = x0; x < x1 && tiles < 100000; x += step, ++tiles) {
                    if (strip != nullptr)
                        BitBlt(dc, x, y, step, h, strip->Canvas()->Handle(), 0, 0, SRCCOPY);
                    else
                        DrawPicture(dc, paint.picture, RECT{x, y, x + w, y + h});
                }
            }
        }
        RestoreDC(dc, saved);
    }

    void Paint(HDC dc, const TBordersPaint& paint, int dx, int dy)
    {
        const int saved = ApplyClips(dc);
        const RECT box = ToRect(Moved(paint.box, dx, dy));
        if (paint.top.visible)
            FillSolid(dc, RECT{box.left, box.top, box.right, box.top + paint.top.width}, paint.top.color);
        if (paint.bottom.visible)
            FillSolid(dc, RECT{box.left, box.bottom - paint.bottom.width, box.right, box.bottom}, paint.bottom.color);
        if (paint.left.visible)
            FillSolid(dc, RECT{box.left, box.top, box.left + paint.left.width, box.bottom}, paint.left.color);
        if (paint.right.visible)
            FillSolid(dc, RECT{box.right - paint.right.width, box.top, box.right, box.bottom}, paint.right.color);
        RestoreDC(dc, saved);
    }

    void Paint(HDC dc, const TMarkerPaint& paint, int dx, int dy)
    {
        const int saved = ApplyClips(dc);
        const RECT box = ToRect(Moved(paint.box, dx, dy));
        if (paint.picture >= 0)
            DrawPicture(dc, paint.picture, box);
        else if (paint.type == litehtml::list_style_type_square)
            FillSolid(dc, box, paint.color);
        else if (paint.type == litehtml::list_style_type_disc || paint.type == litehtml::list_style_type_circle) {
            HPEN pen = CreatePen(PS_SOLID, 1, paint.color);
            HBRUSH brush = paint.type == litehtml::list_style_type_disc ? CreateSolidBrush(paint.color) : nullptr;
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush =
                SelectObject(dc, brush != nullptr ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
            Ellipse(dc, box.left, box.top, box.right, box.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
            if (brush != nullptr)
                DeleteObject(brush);
        } else if (paint.type != litehtml::list_style_type_none && paint.font != nullptr) {
            // Numbered and lettered lists: the number and a dot before the item.
            const std::u16string text = Utf8ToWide(std::to_string(paint.index) + ".");
            HGDIOBJ old = SelectObject(dc, paint.font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, paint.color);
            SetTextAlign(dc, TA_RIGHT | TA_TOP);
            TextOutW(dc, box.right, box.top, text.data(), static_cast<int>(text.size()));
            SetTextAlign(dc, TA_LEFT | TA_TOP);
            SelectObject(dc, old);
        }
        RestoreDC(dc, saved);
    }

    // --- Fonts ------------------------------------------------------------------------
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override
    {
        const AnsiString face = FirstFamily(faceName != nullptr ? faceName : "", defaultFace_);
        const bool slanted = italic == litehtml::fontStyleItalic;
        auto known = std::find_if(fonts_.begin(), fonts_.end(), [&](const TFont& font) {
            return font.face == face && font.size == size && font.weight == weight && font.italic == slanted &&
                   font.decoration == decoration;
        });
        if (known == fonts_.end()) {
            LOGFONTA description{};
            description.lfHeight = -std::max(size, 1);
            description.lfWeight = std::clamp(weight, 0, 1000);
            description.lfItalic = slanted ? 1 : 0;
            description.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0 ? 1 : 0;
            description.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0 ? 1 : 0;
            const std::size_t length = std::min(face.size(), sizeof(description.lfFaceName) - 1);
            face.copy(description.lfFaceName, length);
            HFONT font = CreateFontIndirectA(&description);
            TEXTMETRICA text{};
            GetFontTextMetrics(font, &text);
            litehtml::font_metrics metrics{};
            metrics.ascent = text.tmAscent;
            metrics.descent = text.tmDescent;
            metrics.height = text.tmHeight;
            metrics.x_height = std::max(1, text.tmAscent / 2);
            metrics.draw_spaces = description.lfUnderline != 0 || description.lfStrikeOut != 0;
            known = fonts_.insert(fonts_.end(), TFont{face, size, weight, slanted, decoration, font, metrics});
        }
        if (fm != nullptr)
            *fm = known->metrics;
        return reinterpret_cast<litehtml::uint_ptr>(known->handle);
    }

    // The view keeps its fonts until it goes (see TFont).
    void delete_font(litehtml::uint_ptr) override {}

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override
    {
        const WideString wide = Utf8ToWide(text != nullptr ? text : "");
        HGDIOBJ old = SelectObject(measureDc_, reinterpret_cast<HFONT>(hFont));
        SIZE size{};
        GetTextExtentPoint32W(measureDc_, wide.data(), static_cast<int>(wide.size()), &size);
        SelectObject(measureDc_, old);
        return size.cx;
    }

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override
    {
        const WideString wide = Utf8ToWide(text != nullptr ? text : "");
        TTextPaint paint{pos, reinterpret_cast<HFONT>(hFont), ToColorRef(color), 0,
                         static_cast<std::uint32_t>(wide.size())};
        if (recording_ == nullptr) {
            Paint(reinterpret_cast<HDC>(hdc), paint, wide, 0, 0);
            return;
        }
        paint.at = recording_->AddChars(wide);
        Record(TDrawList::Text, paint, pos);
    }

    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return defaultSize_; }
    const litehtml::tchar_t* get_default_font_name() const override { return defaultFace_.c_str(); }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        const TMarkerPaint paint{marker.pos,
                                 ToColorRef(marker.color),
                                 marker.image.empty() ? -1
                                                      : PictureIndex(Resolve(marker.image.c_str(), marker.baseurl)),
                                 marker.marker_type,
                                 marker.index,
                                 reinterpret_cast<HFONT>(marker.font)};
        Emit(hdc, TDrawList::Marker, paint, marker.pos);
    }

    // --- Pictures -------------------------------------------------------------------
    AnsiString Resolve(const litehtml::tchar_t* src, const litehtml::tchar_t* baseUrl) const
    {
        const AnsiString base = baseUrl != nullptr && *baseUrl != 0 ? Utf8ToAnsi(baseUrl) : url_;
        return ResolveHtmlUrl(base, Utf8ToAnsi(src != nullptr ? src : ""));
    }

    // The picture at an address, decoded on first use; -1 for no address.
    std::int32_t PictureIndex(const AnsiString& url)
    {
        if (url.empty())
            return -1;
        const auto [entry, added] = pictureIndex_.emplace(url, static_cast<std::int32_t>(pictures_.size()));
        if (added) {
            TPictureEntry picture;
            picture.bitmap = DecodePicture(url, picture.alpha);
            pictures_.push_back(std::move(picture));
        }
        return entry->second;
    }

    TBitmap* PictureAt(std::int32_t index)
    {
        return index >= 0 ? pictures_[static_cast<std::size_t>(index)].bitmap.get() : nullptr;
    }

    std::unique_ptr<TBitmap> DecodePicture(const AnsiString& url, bool& alpha)
    {
        alpha = false;
        std::string bytes;
        if (host_ == nullptr || !host_->LoadResource(url, bytes) || bytes.empty())
            return nullptr;
        // The bytes say what they are; the address's extension decides the rest.
        AnsiString extension;
        if (bytes.compare(0, 2, "BM") == 0)
            extension = "bmp";
        else if (bytes.compare(0, 3, "\xFF\xD8\xFF") == 0)
            extension = "jpg";
        else if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0)
            extension = "png";
        else if (bytes.compare(0, 4, std::string("\0\0\1\0", 4)) == 0)
            extension = "ico";
        else
            extension = ExtractFileExt(url.substr(0, url.find_first_of("?#")));
        const TGraphicClass graphicClass = TPicture::FileFormatClass(extension);
        if (graphicClass == nullptr)
            return nullptr;
        try {
            std::unique_ptr<TObject> object(graphicClass->Create(nullptr));
            auto* graphic = dynamic_cast<TGraphic*>(object.get());
            if (graphic == nullptr)
                return nullptr;
            TMemoryStream stream;
            stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            stream.SetPosition(0);
            graphic->LoadFromStream(stream);
            const int width = graphic->Width();
            const int height = graphic->Height();
            // A picture larger than any screen is a damaged or hostile file.
            if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > (1 << 24))
                return nullptr;
            auto bitmap = std::make_unique<TBitmap>();
            // A PNG keeps its transparency: its own premultiplied pixels.
            if (auto* png = dynamic_cast<TPngImage*>(graphic); png != nullptr && png->Bitmap() != nullptr) {
                bitmap->Assign(png->Bitmap());
                alpha = true;
                return bitmap;
            }
            bitmap->SetSize(width, height);
            bitmap->Canvas()->Draw(0, 0, graphic);
            return bitmap;
        } catch (const Exception&) {
            return nullptr;
        }
    }

    // The picture side by side over some 256 pixels, made on first use, for
    // tiles of its own size that it copies as they are (not a picture with
    // alpha, nor one stretched to the tile); nullptr where it would not help.
    TBitmap* Strip(std::int32_t index, int width, int height)
    {
        TPictureEntry& entry = pictures_[static_cast<std::size_t>(index)];
        const TBitmap* bitmap = entry.bitmap.get();
        constexpr int Span = 256;
        if (bitmap == nullptr || entry.alpha || width >= Span / 2 || bitmap->Width() != width ||
            bitmap->Height() != height)
            return nullptr;
        if (!entry.strip) {
            const int count = Span / width;
            auto strip = std::make_unique<TBitmap>();
            strip->SetSize(width * count, height);
            for (int i = 0; i < count; ++i)
                BitBlt(strip->Canvas()->Handle(), i * width, 0, width, height, entry.bitmap->Canvas()->Handle(), 0, 0,
                       SRCCOPY);
            entry.strip = std::move(strip);
        }
        return entry.strip.get();
    }

    // Draws the picture stretched over `box`.
    void DrawPicture(HDC dc, std::int32_t index, const RECT& box)
    {
        TBitmap* bitmap = PictureAt(index);
        if (bitmap == nullptr || box.right <= box.left || box.bottom <= box.top)
            return;
        HDC source = bitmap->Canvas()->Handle();
        if (pictures_[static_cast<std::size_t>(index)].alpha) {
            BLENDFUNCTION blend;
            blend.BlendOp = AC_SRC_OVER;
            blend.SourceConstantAlpha = 255;
            blend.AlphaFormat = AC_SRC_ALPHA;
            AlphaBlend(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source, 0, 0, bitmap->Width(),
                       bitmap->Height(), blend);
            return;
        }
        if (box.right - box.left == bitmap->Width() && box.bottom - box.top == bitmap->Height())
            BitBlt(dc, box.left, box.top, bitmap->Width(), bitmap->Height(), source, 0, 0, SRCCOPY);
        else
            StretchBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source, 0, 0, bitmap->Width(),
                       bitmap->Height(), SRCCOPY);
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override
    {
        (void)PictureIndex(Resolve(src, baseurl));
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override
    {
        TBitmap* bitmap = PictureAt(PictureIndex(Resolve(src, baseurl)));
        sz.width = bitmap != nullptr ? bitmap->Width() : 0;
        sz.height = bitmap != nullptr ? bitmap->Height() : 0;
    }

    // --- Backgrounds and borders ----------------------------------------------------
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        // Whether to draw it at all is decided by the larger of its boxes:
        // it paints inside its clip box alone.
        TBackgroundPaint paint{};
        paint.box = bg.border_box;
        bool any = true;
        Unite(paint.box, bg.clip_box, any);
        paint.clip = bg.clip_box;
        paint.colored = bg.color.alpha != 0;
        paint.color = ToColorRef(bg.color);
        paint.picture = bg.image.empty() ? -1 : PictureIndex(Resolve(bg.image.c_str(), bg.baseurl.c_str()));
        paint.width = bg.image_size.width;
        paint.height = bg.image_size.height;
        paint.x = bg.position_x;
        paint.y = bg.position_y;
        paint.repeatX =
            bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
        paint.repeatY =
            bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
        Emit(hdc, TDrawList::Background, paint, paint.box);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool) override
    {
        // Every style is drawn solid; inset and outset shade their sides the
        // way a plain frame does (dark where light does not fall).
        auto side = [](const litehtml::border& b, bool topLeft) {
            COLORREF color = ToColorRef(b.color);
            const bool darker = (b.style == litehtml::border_style_inset && topLeft) ||
                                (b.style == litehtml::border_style_outset && !topLeft);
            if (darker)
                color = RGB(GetRValue(color) / 2, GetGValue(color) / 2, GetBValue(color) / 2);
            const bool visible = b.width > 0 && b.style != litehtml::border_style_none &&
                                 b.style != litehtml::border_style_hidden && b.color.alpha != 0;
            return TSidePaint{b.width, color, visible};
        };
        const TBordersPaint paint{draw_pos, side(borders.left, true), side(borders.top, true),
                                  side(borders.right, false), side(borders.bottom, false)};
        Emit(hdc, TDrawList::Borders, paint, draw_pos);
    }

    // --- Clips --------------------------------------------------------------------------
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x, bool valid_y) override
    {
        const TClipPaint clip{pos, valid_x, valid_y};
        if (recording_ != nullptr)
            recording_->Add(TDrawList::Clip, clip);
        else
            clips_.push_back(clip);
    }

    void del_clip() override
    {
        if (recording_ != nullptr)
            recording_->AddUnclip();
        else if (!clips_.empty())
            clips_.pop_back();
    }

    // Saves the DC and narrows its clip by the engine's clip boxes; the
    // caller restores the returned state.
    int ApplyClips(HDC dc)
    {
        const int saved = SaveDC(dc);
        for (const TClipPaint& clip : clips_) {
            const int far = 1 << 26;
            IntersectClipRect(dc, clip.validX ? clip.box.left() : -far, clip.validY ? clip.box.top() : -far,
                              clip.validX ? clip.box.right() : far, clip.validY ? clip.box.bottom() : far);
        }
        return saved;
    }

    // --- The rest of the engine's questions ------------------------------------------
    void set_caption(const litehtml::tchar_t* caption) override
    {
        title_ = Utf8ToAnsi(caption != nullptr ? caption : "");
    }

    void set_base_url(const litehtml::tchar_t* base_url) override
    {
        // Against the page's own address: each piece of a page names it again.
        if (base_url != nullptr && *base_url != 0) {
            const AnsiString resolved = ResolveHtmlUrl(pageUrl_, Utf8ToAnsi(base_url));
            if (!resolved.empty())
                url_ = resolved;
        }
    }

    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}

    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override
    {
        FollowLink(Utf8ToAnsi(url != nullptr ? url : ""));
    }

    void FollowLink(const AnsiString& href)
    {
        const AnsiString target = ResolveHtmlUrl(url_, href);
        if (host_ != nullptr && !target.empty() && followLinks_)
            host_->AnchorClicked(target);
    }

    void set_cursor(const litehtml::tchar_t* cursor) override
    {
        cursor_ = cursor != nullptr ? AnsiString(cursor) : AnsiString("auto");
    }

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        // ASCII letters only: the pages are English.
        bool wordStart = true;
        for (char& c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (tt == litehtml::text_transform_uppercase && u < 0x80)
                c = static_cast<char>(std::toupper(u));
            else if (tt == litehtml::text_transform_lowercase && u < 0x80)
                c = static_cast<char>(std::tolower(u));
            else if (tt == litehtml::text_transform_capitalize && u < 0x80 && wordStart)
                c = static_cast<char>(std::toupper(u));
            wordStart = std::isspace(u) != 0;
        }
    }

    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override
    {
        const AnsiString base = baseurl.empty() ? url_ : Utf8ToAnsi(baseurl);
        const AnsiString target = ResolveHtmlUrl(base, Utf8ToAnsi(url));
        if (target.empty() || host_ == nullptr)
            return;
        // Read once for all the pieces of a page.
        auto known = styleSheets_.find(target);
        if (known == styleSheets_.end()) {
            std::string bytes;
            if (!host_->LoadResource(target, bytes))
                bytes.clear();
            known = styleSheets_.emplace(target, bytes.empty() ? std::string() : HtmlBytesToUtf8(bytes)).first;
        }
        if (known->second.empty())
            return;
        if (!SelectorsKeepToAncestors(known->second))
            piecesRuledOut_ = true;
        text = known->second;
        baseurl = AnsiToUtf8(target);
    }

    void get_client_rect(litehtml::position& client) const override
    {
        client = litehtml::position(0, 0, viewWidth_, viewHeight_);
    }

    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& document) override
    {
        if (tag != nullptr && std::string_view(tag) == "table")
            return std::make_shared<TTableElement>(document);
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = viewWidth_;
        media.height = viewHeight_;
        media.device_width = GetSystemMetricsForMedia(true);
        media.device_height = GetSystemMetricsForMedia(false);
        media.color = 8;
        media.color_index = 0;
        media.monochrome = 0;
        media.resolution = 96;
    }

    static int GetSystemMetricsForMedia(bool width) { return width ? 1024 : 768; }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }
};

// ===== THtmlView ===================================================================

THtmlView::THtmlView(THtmlViewHost* host) : container_(std::make_unique<TContainer>(host)) {}

THtmlView::~THtmlView() = default;

void THtmlView::SetDefaultFont(const AnsiString& face, int pixelSize)
{
    container_->defaultFace_ = face;
    container_->defaultSize_ = std::max(pixelSize, 1);
}

void THtmlView::SetOneDocument(bool whole)
{
    container_->oneDocument_ = whole;
}

void THtmlView::Load(std::string_view bytes, const AnsiString& url, bool keepSelection)
{
    TContainer& c = *container_;
    const auto selection = c.text_.Selection();
    {
        const TSelectionKeeper keeper(c.text_, keepSelection ? TSelectionKeeper::Text : TSelectionKeeper::Nothing);
        if (!c.Grow(bytes, url))
            c.Load(bytes, url);
    }
    // A selection that went or moved changes the picture where it was.
    if (c.text_.Selection() != selection)
        c.changedFrom_ = 0;
}

void THtmlView::LoadMore(std::string_view more, bool keepSelection)
{
    TContainer& c = *container_;
    const auto selection = c.text_.Selection();
    {
        const TSelectionKeeper keeper(c.text_, keepSelection ? TSelectionKeeper::Text : TSelectionKeeper::Nothing);
        if (!c.GrowBy(more)) {
            std::string bytes(c.Bytes());
            bytes.append(more);
            const AnsiString url = c.pageUrl_;
            c.Load(bytes, url);
        }
    }
    if (c.text_.Selection() != selection)
        c.changedFrom_ = 0;
}

std::string_view THtmlView::Bytes() const
{
    return container_->Bytes();
}

void THtmlView::Clear()
{
    container_->Reset();
    container_->url_.clear();
    container_->pageUrl_.clear();
}

bool THtmlView::Loaded() const
{
    return container_->loaded_;
}

const std::string& THtmlView::Source() const
{
    return container_->source_;
}

const AnsiString& THtmlView::Url() const
{
    return container_->url_;
}

std::size_t THtmlView::LastLayoutBytes() const
{
    return container_->laidOut_;
}

int THtmlView::ChangedFrom() const
{
    return container_->changedFrom_;
}

void THtmlView::SetViewport(int width, int height)
{
    TContainer& c = *container_;
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool relayout = width != c.viewWidth_ || height != c.viewHeight_;
    c.viewWidth_ = width;
    c.viewHeight_ = height;
    if (relayout && c.loaded_) {
        const TSelectionKeeper keeper(c.text_, TSelectionKeeper::Places);
        c.Relayout();
    }
}

int THtmlView::ContentWidth() const
{
    return container_->loaded_ ? container_->Width() : 0;
}

int THtmlView::ContentHeight() const
{
    return container_->loaded_ ? container_->Height() : 0;
}

void THtmlView::Draw(HDC dc, int x, int y, const RECT& clip)
{
    TContainer& c = *container_;
    if (!c.loaded_)
        return;
    // The engine draws in page coordinates shifted by (x, y); its clip is
    // in the same coordinates as the drawing.
    const litehtml::position area(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    c.clips_.clear();
    if (c.live_)
        c.live_->draw(reinterpret_cast<litehtml::uint_ptr>(dc), x, y, &area);
    else
        c.DrawPieces(dc, x, y, area);
    c.clips_.clear();
    c.text_.DrawSelection(dc, x, y, clip);
    RestoreDC(dc, saved);
}

bool THtmlView::MouseMove(int x, int y, int clientX, int clientY)
{
    TContainer& c = *container_;
    litehtml::position::vector boxes;
    if (c.live_)
        return c.live_->on_mouse_over(x, y, clientX, clientY, boxes);
    // A page in pieces has no styles that change under the mouse.
    const TContainer::TRegion* region = c.RegionAt(x, y);
    c.cursor_ = c.cursors_[region != nullptr ? static_cast<std::size_t>(region->cursor) : 0];
    return false;
}

bool THtmlView::MouseDown(int x, int y, int clientX, int clientY)
{
    litehtml::position::vector boxes;
    return container_->live_ && container_->live_->on_lbutton_down(x, y, clientX, clientY, boxes);
}

bool THtmlView::MouseUp(int x, int y, int clientX, int clientY, bool followLinks)
{
    TContainer& c = *container_;
    // The click may navigate; the host only queues that, so the document
    // stays whole while it handles the click.
    const litehtml::document::ptr keep = c.live_;
    c.followLinks_ = followLinks;
    bool changed = false;
    if (keep) {
        litehtml::position::vector boxes;
        changed = keep->on_lbutton_up(x, y, clientX, clientY, boxes);
    } else if (const TContainer::TRegion* region = c.RegionAt(x, y); region != nullptr && region->link >= 0) {
        const AnsiString href = c.links_[static_cast<std::size_t>(region->link)];
        c.FollowLink(href);
    }
    c.followLinks_ = true;
    return changed;
}

bool THtmlView::MouseLeave()
{
    litehtml::position::vector boxes;
    container_->cursor_ = "auto";
    return container_->live_ && container_->live_->on_mouse_leave(boxes);
}

const AnsiString& THtmlView::CursorName() const
{
    return container_->cursor_;
}

bool THtmlView::SelectFrom(int x, int y)
{
    return container_->text_.SelectFrom(x, y);
}

bool THtmlView::SelectTo(int x, int y)
{
    return container_->text_.SelectTo(x, y);
}

bool THtmlView::SelectWord(int x, int y)
{
    return container_->text_.SelectWord(x, y);
}

bool THtmlView::SelectParagraph(int x, int y)
{
    return container_->text_.SelectParagraph(x, y);
}

bool THtmlView::SelectAll()
{
    return container_->text_.SelectAll();
}

bool THtmlView::ClearSelection()
{
    return container_->text_.ClearSelection();
}

bool THtmlView::HasSelection() const
{
    return container_->text_.HasSelection();
}

WideString THtmlView::SelectedText() const
{
    return container_->text_.SelectedText();
}

WideString THtmlView::BodyText() const
{
    const TContainer& c = *container_;
    if (!c.loaded_)
        return {};
    if (!c.live_) {
        std::string text;
        for (const TContainer::TPiece& piece : c.pieces_)
            text += piece.bodyText;
        return Utf8ToWide(text);
    }
    litehtml::element::ptr root = c.live_->root();
    if (!root)
        return {};
    litehtml::element::ptr body = root->select_one("body");
    litehtml::tstring text;
    (body ? body : root)->get_text(text);
    return Utf8ToWide(text);
}

COLORREF THtmlView::PageColor(COLORREF fallback) const
{
    TContainer& c = *container_;
    if (!c.loaded_ || c.bodyColor_.empty() || !litehtml::web_color::is_color(c.bodyColor_.c_str()))
        return fallback;
    return ToColorRef(litehtml::web_color::from_string(c.bodyColor_.c_str(), &c));
}

const AnsiString& THtmlView::Title() const
{
    return container_->title_;
}
