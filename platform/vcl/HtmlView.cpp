// THtmlView: a litehtml document container painting through the drawing
// layer, the default style sheet, and the address and text helpers.
//
// Contents: text and address helpers | the default style sheet | tables
// that keep their width | the page's text and the selection | the container
// (fonts, pictures, backgrounds, borders, clips, the rest of the engine's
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

#include <litehtml/litehtml.h>

// The engine's element headers need the declarations litehtml.h brings first.
#include <litehtml/el_space.h>
#include <litehtml/el_table.h>
#include <litehtml/el_text.h>

#include <algorithm>
#include <cctype>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <map>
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

}  // namespace

std::string HtmlBytesToUtf8(std::string_view bytes)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    // A page that names a Western 8-bit set is read in it even when its
    // bytes happen to form UTF-8; otherwise valid UTF-8 stands.
    const std::string charset = DeclaredCharset(bytes);
    const bool western = charset == "windows-1252" || charset == "iso-8859-1" || charset == "latin1" ||
                         charset == "cp1252" || charset == "us-ascii";
    if (!western && ValidUtf8(bytes))
        return std::string(bytes);
    return AnsiToUtf8(bytes);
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
            for (int c = 0; c < columns; ++c)
                declared_.push_back(m_grid->column(c).css_width);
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
            wanted.push_back(std::max(0, static_cast<int>(width.val())));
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
// break, with the box it was laid out in.
struct TTextRun {
    enum TKind { Word, Blank, Break };
    litehtml::element* element = nullptr;
    TKind kind = Word;
    std::u16string text;  // as drawn: a blank is " ", a break "\n"
    RECT box{};           // page coordinates
    // Drawn on the page: a blank the layout dropped (at the end of a line,
    // or one of several in a row) and a break are not.
    bool shown = false;
    const litehtml::element* block = nullptr;  // the nearest block around it
    const litehtml::element* cell = nullptr;   // the table cell around it, or null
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

// The laid-out text of a page and what is selected of it. Rebuilt after
// every layout; the selection is kept as places in the runs, which a new
// layout of the same document does not move.
class TPageText {
public:
    explicit TPageText(HDC measureDc) : measureDc_(measureDc) {}

    void Build(const litehtml::element::ptr& root)
    {
        runs_.clear();
        if (root)
            Collect(root, root.get(), nullptr);
        if (!Valid(anchor_) || !Valid(focus_))
            anchor_ = focus_ = TTextPlace{};
    }

    void Clear()
    {
        runs_.clear();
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
        const std::u16string& text = runs_[static_cast<std::size_t>(hit.place.run)].text;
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
        const litehtml::element* block = runs_[static_cast<std::size_t>(hit.place.run)].block;
        auto inside = [&](const TTextRun& run) {
            for (const litehtml::element* e = run.element; e != nullptr; e = e->parent().get())
                if (e == block)
                    return true;
            return false;
        };
        int first = hit.place.run;
        while (first > 0 && inside(runs_[static_cast<std::size_t>(first) - 1]))
            --first;
        int last = hit.place.run;
        while (static_cast<std::size_t>(last) + 1 < runs_.size() && inside(runs_[static_cast<std::size_t>(last) + 1]))
            ++last;
        return Set(TTextPlace{first, 0},
                   TTextPlace{last, static_cast<int>(runs_[static_cast<std::size_t>(last)].text.size())});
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
                   TTextPlace{last, static_cast<int>(runs_[static_cast<std::size_t>(last)].text.size())});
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
                const bool nextCell = run.cell != nullptr && previous->cell != nullptr && run.cell != previous->cell &&
                                      run.cell->parent() == previous->cell->parent();
                if (pending.empty() || pending == u" ")
                    pending = nextCell ? u"\t" : u"\n";
            }
            previous = &run;
            const int begin = i == from.run ? from.offset : 0;
            const int end = i == to.run ? to.offset : static_cast<int>(run.text.size());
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
            out.append(run.text, static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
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
            const int end = i == to.run ? to.offset : static_cast<int>(run.text.size());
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
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(run.element->get_font()));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, fore);
            SetTextAlign(dc, TA_LEFT | TA_TOP);
            TextOutW(dc, left, run.box.top + y, run.text.data() + begin, end - begin);
            SelectObject(dc, old);
        }
    }

private:
    struct THit {
        TTextPlace place;
        int character = 0;  // the character under (or nearest) the point
    };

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
               static_cast<std::size_t>(place.offset) <= runs_[static_cast<std::size_t>(place.run)].text.size();
    }

    void Collect(const litehtml::element::ptr& element, const litehtml::element* block, const litehtml::element* cell)
    {
        const litehtml::style_display display = element->get_display();
        if (display == litehtml::display_none)
            return;
        if (auto* text = dynamic_cast<litehtml::el_text*>(element.get())) {
            AddText(*text, block, cell);
            return;
        }
        if (element->is_break()) {
            TTextRun run;
            run.element = element.get();
            run.kind = TTextRun::Break;
            run.text = u"\n";
            run.block = block;
            run.cell = cell;
            runs_.push_back(std::move(run));
            return;
        }
        if (display != litehtml::display_inline && display != litehtml::display_inline_text)
            block = element.get();
        if (display == litehtml::display_table_cell)
            cell = element.get();
        const std::size_t children = element->get_children_count();
        for (std::size_t i = 0; i < children; ++i)
            Collect(element->get_child(static_cast<int>(i)), block, cell);
    }

    void AddText(litehtml::el_text& text, const litehtml::element* block, const litehtml::element* cell)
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
        run.element = &text;
        run.block = block;
        run.cell = cell;
        if (dynamic_cast<litehtml::el_space*>(&text) != nullptr) {
            run.kind = text.is_break() ? TTextRun::Break : TTextRun::Blank;
            // Kept blanks (preformatted text) copy as they are.
            run.text = run.kind == TTextRun::Break ? u"\n"
                       : text.is_white_space()     ? u" "
                                                   : Utf8ToWide(TTextElementAccess::Drawn(text));
        } else {
            run.kind = TTextRun::Word;
            run.text = Utf8ToWide(TTextElementAccess::Drawn(text));
        }
        const litehtml::position box = text.get_placement();
        run.box = RECT{box.left(), box.top(), box.right(), box.bottom()};
        run.shown = run.kind != TTextRun::Break && !text.skip() &&
                    text.get_visibility() == litehtml::visibility_visible && box.width > 0 && box.height > 0 &&
                    !run.text.empty();
        runs_.push_back(std::move(run));
    }

    // The distance from a run's left edge to each gap between its
    // characters: entry i is the width of the first i characters.
    [[nodiscard]] std::vector<int> Extents(const TTextRun& run) const
    {
        std::vector<int> extents(run.text.size() + 1, 0);
        HGDIOBJ old = SelectObject(measureDc_, reinterpret_cast<HFONT>(run.element->get_font()));
        SIZE size{};
        GetTextExtentExPointW(measureDc_, run.text.data(), static_cast<int>(run.text.size()), 0, nullptr,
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
        const int length = static_cast<int>(run.text.size());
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
    std::vector<TTextRun> runs_;
    TTextPlace anchor_;
    TTextPlace focus_;
};

}  // namespace

// ===== The container ==============================================================

class THtmlView::TContainer final : public litehtml::document_container {
public:
    explicit TContainer(THtmlViewHost* host) : host_(host), measureDc_(CreateCompatibleDC(nullptr)), text_(measureDc_)
    {}
    ~TContainer()
    {
        text_.Clear();
        document_.reset();
        DeleteDC(measureDc_);
    }
    TContainer(const TContainer&) = delete;
    TContainer& operator=(const TContainer&) = delete;

    // --- State the view reads and sets ------------------------------------------
    THtmlViewHost* host_;
    HDC measureDc_ = nullptr;
    litehtml::document::ptr document_;
    std::string source_;
    AnsiString url_;
    AnsiString title_;
    AnsiString cursor_ = "auto";
    AnsiString defaultFace_ = "Times New Roman";
    int defaultSize_ = 16;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int laidOutWidth_ = -1;
    TPageText text_;           // the laid-out text of document_ and its selection
    bool followLinks_ = true;  // false while a press that ended a selection is let go

    struct TPictureEntry {
        bool tried = false;
        std::unique_ptr<TBitmap> bitmap;  // nullptr when the picture did not load
        // The bitmap holds premultiplied alpha (a PNG picture): it is blended.
        bool alpha = false;
    };
    std::map<AnsiString, TPictureEntry> pictures_;

    struct TClip {
        litehtml::position pos;
        bool validX;
        bool validY;
    };
    std::vector<TClip> clips_;

    void Layout()
    {
        if (document_) {
            document_->render(std::max(viewWidth_, 1));
            laidOutWidth_ = viewWidth_;
            text_.Build(document_->root());
        }
    }

    // --- Fonts ------------------------------------------------------------------------
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override
    {
        LOGFONTA description{};
        description.lfHeight = -std::max(size, 1);
        description.lfWeight = std::clamp(weight, 0, 1000);
        description.lfItalic = italic == litehtml::fontStyleItalic ? 1 : 0;
        description.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0 ? 1 : 0;
        description.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0 ? 1 : 0;
        const AnsiString face = FirstFamily(faceName != nullptr ? faceName : "", defaultFace_);
        const std::size_t length = std::min(face.size(), sizeof(description.lfFaceName) - 1);
        face.copy(description.lfFaceName, length);
        HFONT font = CreateFontIndirectA(&description);
        if (fm != nullptr) {
            TEXTMETRICA metrics{};
            GetFontTextMetrics(font, &metrics);
            fm->ascent = metrics.tmAscent;
            fm->descent = metrics.tmDescent;
            fm->height = metrics.tmHeight;
            fm->x_height = std::max(1, metrics.tmAscent / 2);
            fm->draw_spaces = description.lfUnderline != 0 || description.lfStrikeOut != 0;
        }
        return reinterpret_cast<litehtml::uint_ptr>(font);
    }

    void delete_font(litehtml::uint_ptr hFont) override { DeleteObject(reinterpret_cast<HFONT>(hFont)); }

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
        HDC dc = reinterpret_cast<HDC>(hdc);
        const WideString wide = Utf8ToWide(text != nullptr ? text : "");
        const int saved = ApplyClips(dc);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(hFont));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ToColorRef(color));
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutW(dc, pos.x, pos.y, wide.data(), static_cast<int>(wide.size()));
        SelectObject(dc, old);
        RestoreDC(dc, saved);
    }

    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return defaultSize_; }
    const litehtml::tchar_t* get_default_font_name() const override { return defaultFace_.c_str(); }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        HDC dc = reinterpret_cast<HDC>(hdc);
        const int saved = ApplyClips(dc);
        const RECT box = ToRect(marker.pos);
        const COLORREF color = ToColorRef(marker.color);
        if (!marker.image.empty())
            DrawPicture(dc, Resolve(marker.image.c_str(), marker.baseurl), box);
        else if (marker.marker_type == litehtml::list_style_type_square)
            FillSolid(dc, box, color);
        else if (marker.marker_type == litehtml::list_style_type_disc ||
                 marker.marker_type == litehtml::list_style_type_circle) {
            HPEN pen = CreatePen(PS_SOLID, 1, color);
            HBRUSH brush = marker.marker_type == litehtml::list_style_type_disc ? CreateSolidBrush(color) : nullptr;
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush =
                SelectObject(dc, brush != nullptr ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
            Ellipse(dc, box.left, box.top, box.right, box.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
            if (brush != nullptr)
                DeleteObject(brush);
        } else if (marker.marker_type != litehtml::list_style_type_none && marker.font != 0) {
            // Numbered and lettered lists: the number and a dot before the item.
            const std::u16string text = Utf8ToWide(std::to_string(marker.index) + ".");
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(marker.font));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, color);
            SetTextAlign(dc, TA_RIGHT | TA_TOP);
            TextOutW(dc, box.right, box.top, text.data(), static_cast<int>(text.size()));
            SetTextAlign(dc, TA_LEFT | TA_TOP);
            SelectObject(dc, old);
        }
        RestoreDC(dc, saved);
    }

    // --- Pictures -------------------------------------------------------------------
    AnsiString Resolve(const litehtml::tchar_t* src, const litehtml::tchar_t* baseUrl) const
    {
        const AnsiString base = baseUrl != nullptr && *baseUrl != 0 ? Utf8ToAnsi(baseUrl) : url_;
        return ResolveHtmlUrl(base, Utf8ToAnsi(src != nullptr ? src : ""));
    }

    TBitmap* Picture(const AnsiString& url)
    {
        if (url.empty())
            return nullptr;
        TPictureEntry& entry = pictures_[url];
        if (!entry.tried) {
            entry.tried = true;
            entry.bitmap = DecodePicture(url, entry.alpha);
        }
        return entry.bitmap.get();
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

    // Draws the picture stretched over `box`.
    void DrawPicture(HDC dc, const AnsiString& url, const RECT& box)
    {
        TBitmap* bitmap = Picture(url);
        if (bitmap == nullptr || box.right <= box.left || box.bottom <= box.top)
            return;
        HDC source = bitmap->Canvas()->Handle();
        if (pictures_[url].alpha) {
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
        (void)Picture(Resolve(src, baseurl));
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override
    {
        TBitmap* bitmap = Picture(Resolve(src, baseurl));
        sz.width = bitmap != nullptr ? bitmap->Width() : 0;
        sz.height = bitmap != nullptr ? bitmap->Height() : 0;
    }

    // --- Backgrounds and borders ----------------------------------------------------
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        HDC dc = reinterpret_cast<HDC>(hdc);
        const int saved = ApplyClips(dc);
        const RECT clip = ToRect(bg.clip_box);
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        if (bg.image.empty()) {
            if (bg.color.alpha != 0)
                FillSolid(dc, clip, ToColorRef(bg.color));
            RestoreDC(dc, saved);
            return;
        }
        if (bg.color.alpha != 0)
            FillSolid(dc, clip, ToColorRef(bg.color));
        const AnsiString url = Resolve(bg.image.c_str(), bg.baseurl.c_str());
        const int w = bg.image_size.width;
        const int h = bg.image_size.height;
        if (w > 0 && h > 0 && Picture(url) != nullptr) {
            // Tiles start at the picture's position and repeat over the clip box
            // along the axes the repeat mode names.
            const bool repeatX =
                bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
            const bool repeatY =
                bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
            int x0 = bg.position_x;
            int y0 = bg.position_y;
            if (repeatX)
                x0 -= ((x0 - clip.left + w - 1) / w) * w;
            if (repeatY)
                y0 -= ((y0 - clip.top + h - 1) / h) * h;
            const int x1 = repeatX ? clip.right : x0 + 1;
            const int y1 = repeatY ? clip.bottom : y0 + 1;
            // A bounded number of tiles: a one-pixel picture over a huge box
            // must not take forever.
            long tiles = 0;
            for (int y = y0; y < y1 && tiles < 100000; y += h)
                for (int x = x0; x < x1 && tiles < 100000; x += w, ++tiles)
                    DrawPicture(dc, url, RECT{x, y, x + w, y + h});
        }
        RestoreDC(dc, saved);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool) override
    {
        HDC dc = reinterpret_cast<HDC>(hdc);
        const int saved = ApplyClips(dc);
        const RECT box = ToRect(draw_pos);
        auto visible = [](const litehtml::border& b) {
            return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
                   b.color.alpha != 0;
        };
        // Every style is drawn solid; inset and outset shade their sides the
        // way a plain frame does (dark where light does not fall).
        auto shade = [](const litehtml::border& b, bool topLeft) {
            COLORREF color = ToColorRef(b.color);
            const bool darker = (b.style == litehtml::border_style_inset && topLeft) ||
                                (b.style == litehtml::border_style_outset && !topLeft);
            if (darker)
                color = RGB(GetRValue(color) / 2, GetGValue(color) / 2, GetBValue(color) / 2);
            return color;
        };
        if (visible(borders.top))
            FillSolid(dc, RECT{box.left, box.top, box.right, box.top + borders.top.width}, shade(borders.top, true));
        if (visible(borders.bottom))
            FillSolid(dc, RECT{box.left, box.bottom - borders.bottom.width, box.right, box.bottom},
                      shade(borders.bottom, false));
        if (visible(borders.left))
            FillSolid(dc, RECT{box.left, box.top, box.left + borders.left.width, box.bottom},
                      shade(borders.left, true));
        if (visible(borders.right))
            FillSolid(dc, RECT{box.right - borders.right.width, box.top, box.right, box.bottom},
                      shade(borders.right, false));
        RestoreDC(dc, saved);
    }

    // --- Clips --------------------------------------------------------------------------
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x, bool valid_y) override
    {
        clips_.push_back(TClip{pos, valid_x, valid_y});
    }

    void del_clip() override
    {
        if (!clips_.empty())
            clips_.pop_back();
    }

    // Saves the DC and narrows its clip by the engine's clip boxes; the
    // caller restores the returned state.
    int ApplyClips(HDC dc)
    {
        const int saved = SaveDC(dc);
        for (const TClip& clip : clips_) {
            const int far = 1 << 26;
            IntersectClipRect(dc, clip.validX ? clip.pos.left() : -far, clip.validY ? clip.pos.top() : -far,
                              clip.validX ? clip.pos.right() : far, clip.validY ? clip.pos.bottom() : far);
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
        if (base_url != nullptr && *base_url != 0) {
            const AnsiString resolved = ResolveHtmlUrl(url_, Utf8ToAnsi(base_url));
            if (!resolved.empty())
                url_ = resolved;
        }
    }

    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}

    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override
    {
        const AnsiString target = ResolveHtmlUrl(url_, Utf8ToAnsi(url != nullptr ? url : ""));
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
        std::string bytes;
        if (target.empty() || host_ == nullptr || !host_->LoadResource(target, bytes))
            return;
        text = HtmlBytesToUtf8(bytes);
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

void THtmlView::Load(std::string_view bytes, const AnsiString& url, bool keepSelection)
{
    TContainer& c = *container_;
    const auto [anchor, focus] = c.text_.Selection();
    const std::u16string selected = keepSelection ? c.text_.SelectedText() : std::u16string();
    c.text_.Clear();
    c.document_.reset();
    c.pictures_.clear();
    c.clips_.clear();
    c.title_.clear();
    c.cursor_ = "auto";
    c.url_ = url;
    c.source_ = HtmlBytesToUtf8(bytes);
    c.document_ = litehtml::document::createFromUTF8(c.source_.c_str(), &c, &SharedContext());
    c.Layout();
    if (!selected.empty() && (!c.text_.Select(anchor, focus) || c.text_.SelectedText() != selected))
        c.text_.Select(TTextPlace{}, TTextPlace{});
}

void THtmlView::Clear()
{
    TContainer& c = *container_;
    c.text_.Clear();
    c.document_.reset();
    c.pictures_.clear();
    c.clips_.clear();
    c.source_.clear();
    c.title_.clear();
    c.url_.clear();
}

bool THtmlView::Loaded() const
{
    return container_->document_ != nullptr;
}

const std::string& THtmlView::Source() const
{
    return container_->source_;
}

const AnsiString& THtmlView::Url() const
{
    return container_->url_;
}

void THtmlView::SetViewport(int width, int height)
{
    TContainer& c = *container_;
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool relayout = width != c.viewWidth_ || height != c.viewHeight_;
    c.viewWidth_ = width;
    c.viewHeight_ = height;
    if (relayout && c.document_) {
        c.document_->media_changed();
        c.Layout();
    }
}

int THtmlView::ContentWidth() const
{
    return container_->document_ ? container_->document_->width() : 0;
}

int THtmlView::ContentHeight() const
{
    return container_->document_ ? container_->document_->height() : 0;
}

void THtmlView::Draw(HDC dc, int x, int y, const RECT& clip)
{
    TContainer& c = *container_;
    if (!c.document_)
        return;
    // The engine draws in page coordinates shifted by (x, y); its clip is
    // in the same coordinates as the drawing.
    const litehtml::position area(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    c.clips_.clear();
    c.document_->draw(reinterpret_cast<litehtml::uint_ptr>(dc), x, y, &area);
    c.clips_.clear();
    c.text_.DrawSelection(dc, x, y, clip);
    RestoreDC(dc, saved);
}

bool THtmlView::MouseMove(int x, int y, int clientX, int clientY)
{
    litehtml::position::vector boxes;
    return container_->document_ && container_->document_->on_mouse_over(x, y, clientX, clientY, boxes);
}

bool THtmlView::MouseDown(int x, int y, int clientX, int clientY)
{
    litehtml::position::vector boxes;
    return container_->document_ && container_->document_->on_lbutton_down(x, y, clientX, clientY, boxes);
}

bool THtmlView::MouseUp(int x, int y, int clientX, int clientY, bool followLinks)
{
    // The click may navigate; the host only queues that, so the document
    // stays whole while it handles the click.
    litehtml::document::ptr keep = container_->document_;
    litehtml::position::vector boxes;
    container_->followLinks_ = followLinks;
    const bool changed = keep && keep->on_lbutton_up(x, y, clientX, clientY, boxes);
    container_->followLinks_ = true;
    return changed;
}

bool THtmlView::MouseLeave()
{
    litehtml::position::vector boxes;
    container_->cursor_ = "auto";
    return container_->document_ && container_->document_->on_mouse_leave(boxes);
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
    if (!c.document_)
        return {};
    litehtml::element::ptr root = c.document_->root();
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
    if (!c.document_ || !c.document_->root())
        return fallback;
    litehtml::element::ptr body = c.document_->root()->select_one("body");
    const char* value = body ? body->get_attr("bgcolor") : nullptr;
    if (value == nullptr || !litehtml::web_color::is_color(value))
        return fallback;
    return ToColorRef(litehtml::web_color::from_string(value, &c));
}

const AnsiString& THtmlView::Title() const
{
    return container_->title_;
}
