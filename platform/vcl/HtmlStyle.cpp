// The HTML view's default style sheet and its tables (see HtmlStyle.h).
#include "platform/vcl/HtmlStyle.h"

#include "platform/gdi/Gdi.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_para.h>
#include <litehtml/el_td.h>
#include <litehtml/el_tr.h>
#include <litehtml/iterators.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

namespace html {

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

// The passes of styling begun on this thread, the one under way (0 for
// none), how deep its parse_styles calls stand and the innermost element.
thread_local unsigned stylePasses = 0;
thread_local unsigned stylePass = 0;
thread_local int stylePassDepth = 0;
thread_local const litehtml::element* styling = nullptr;

}  // namespace

TStylePass::TStylePass(const litehtml::element* element) : outer_(styling)
{
    if (stylePassDepth++ == 0)
        stylePass = ++stylePasses == 0 ? ++stylePasses : stylePasses;
    styling = element;
}

TStylePass::~TStylePass()
{
    styling = outer_;
    if (--stylePassDepth == 0)
        stylePass = 0;
}

unsigned TStylePass::Current()
{
    return stylePass;
}

const litehtml::element* TStylePass::Styling()
{
    return styling;
}

litehtml::context& SharedContext()
{
    static litehtml::context* context = [] {
        auto* made = new litehtml::context();
        made->load_master_stylesheet(DefaultStyleSheet);
        return made;
    }();
    return *context;
}

namespace {

// The declarations of the style sheets' rules as read, by their text, for
// each base address they were read against. A rule applies to many
// elements (every cell of a table of a thousand rows); reading it once
// spares the engine's reading of it for each. Kept for the thread that
// lays pages out, and let go of whole when it grows past what any page's
// sheets hold.
class TRuleStyles {
public:
    const litehtml::style* Find(const litehtml::tstring& text, const litehtml::tstring& baseurl)
    {
        const auto at = byText_.find(std::string_view(text));
        if (at == byText_.end())
            return nullptr;
        for (const auto& [base, style] : at->second)
            if (base == baseurl)
                return &style;
        return nullptr;
    }

    const litehtml::style& Add(const litehtml::tstring& text, const litehtml::tstring& baseurl, litehtml::style style)
    {
        if (++count_ > kMostRules) {
            byText_.clear();
            count_ = 1;
        }
        auto& bases = byText_[text];
        bases.emplace_back(baseurl, std::move(style));
        return bases.back().second;
    }

private:
    static constexpr std::size_t kMostRules = 4096;

    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::unordered_map<std::string, std::vector<std::pair<std::string, litehtml::style>>, THash, std::equal_to<>>
        byText_;
    std::size_t count_ = 0;
};

bool IsTable(litehtml::style_display display)
{
    return display == litehtml::display_table || display == litehtml::display_inline_table;
}

// An engine element whose rules' declarations are read once (see
// AddRuleStyle).
template <class Element>
class TRuleReadOnce final : public TInheritedAnswers<Element> {
public:
    using TInheritedAnswers<Element>::TInheritedAnswers;

    void add_style(const litehtml::tstring& style, const litehtml::tstring& baseurl) override
    {
        AddRuleStyle(this->m_style, style, baseurl, this);
    }

    // An element the page's style makes a table is one too.
    int render(int x, int y, int max_width, bool second_pass) override
    {
        if (IsTable(this->get_display()))
            DropRowsTooDeep(*this, this->m_children, this->m_grid.get(), tablesAround_);
        return TInheritedAnswers<Element>::render(x, y, max_width, second_pass);
    }

private:
    int tablesAround_ = -1;
};

template <class Element>
litehtml::element::ptr Make(const std::shared_ptr<litehtml::document>& document)
{
    return std::make_shared<TRuleReadOnce<Element>>(document);
}

}  // namespace

void DropRowsTooDeep(const litehtml::element& table, litehtml::elements_vector& children, litehtml::table_grid* grid,
                     int& around)
{
    if (around < 0) {
        around = 0;
        for (litehtml::element::ptr el = table.parent(); el; el = el->parent())
            around += IsTable(el->get_display()) ? 1 : 0;
    }
    if (around <= MostTablesAround || children.empty())
        return;
    children.clear();
    if (grid != nullptr) {
        grid->clear();
        grid->finish();
    }
}

void AddRuleStyle(litehtml::style& style, const litehtml::tstring& text, const litehtml::tstring& baseurl,
                  const litehtml::element* element)
{
    // A declaration that names a variable is the element's own.
    if (text.find("var(") != litehtml::tstring::npos) {
        style.add(text.c_str(), baseurl.c_str(), element);
        return;
    }
    thread_local TRuleStyles rules;
    const litehtml::style* read = rules.Find(text, baseurl);
    if (read == nullptr) {
        litehtml::style fresh;
        fresh.add(text.c_str(), baseurl.c_str(), element);
        read = &rules.Add(text, baseurl, std::move(fresh));
    }
    // The engine keeps a property's most important, latest value: the
    // declarations' values taken in whole give what reading them one by
    // one into `style` gives.
    style.combine(*read);
}

litehtml::element::ptr NewElement(std::string_view tag, const std::shared_ptr<litehtml::document>& document)
{
    // As the engine chooses its element for a tag.
    if (tag == "table")
        return std::make_shared<TTableElement>(document);
    if (tag == "br")
        return Make<litehtml::el_break>(document);
    if (tag == "p")
        return Make<litehtml::el_para>(document);
    if (tag == "img")
        return Make<litehtml::el_image>(document);
    if (tag == "td" || tag == "th")
        return Make<litehtml::el_td>(document);
    if (tag == "a")
        return Make<litehtml::el_anchor>(document);
    if (tag == "tr")
        return Make<litehtml::el_tr>(document);
    if (tag == "body")
        return Make<litehtml::el_body>(document);
    if (tag == "div")
        return Make<litehtml::el_div>(document);
    if (tag == "font")
        return Make<litehtml::el_font>(document);
    if (tag == "link" || tag == "title" || tag == "style" || tag == "base" || tag == "script" || tag == "li")
        return nullptr;
    return Make<litehtml::html_tag>(document);
}

COLORREF ToColorRef(const litehtml::web_color& color)
{
    return RGB(color.red, color.green, color.blue);
}

int SaturatedInt(long long value)
{
    constexpr long long far = 1 << 28;
    return static_cast<int>(std::clamp<long long>(value, -far, far));
}

RECT ToRect(const litehtml::position& pos, int dy)
{
    const long long top = static_cast<long long>(pos.y) + dy;
    return RECT{SaturatedInt(pos.x), SaturatedInt(top), SaturatedInt(static_cast<long long>(pos.x) + pos.width),
                SaturatedInt(top + pos.height)};
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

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

namespace {

// The most pixels a column's width is taken for: more than any screen or
// page could hold, and little enough that the integer arithmetic after it
// holds.
constexpr double MostPixels = 1 << 24;

// A length's size in pixels, at the view's 96 pixels an inch and the font
// size of the element that names it. The engine turns em, rem and the
// absolute units into pixels as it reads a style, so a column's width mostly
// comes in pixels; the units it keeps it lays out as that many pixels, and
// so are they taken here. Worked out wide: NaN stays NaN and a size past
// the integers stays past them.
double LengthInPixels(const litehtml::css_length& length, int fontSize)
{
    const double value = length.val();
    switch (length.units()) {
    case litehtml::css_units_em: return value * fontSize;
    case litehtml::css_units_in: return value * 96;
    case litehtml::css_units_cm: return value * 96 / 2.54;
    case litehtml::css_units_mm: return value * 96 / 25.4;
    case litehtml::css_units_pt: return value * 96 / 72;
    default: return value;
    }
}

// A column's width as the page names it, in its own unit and with its
// fraction, while its size in pixels is one a page could hold. A page may
// name any size at all (7.8e28px), infinity or NaN: below 0 and NaN become
// 0 pixels, past MostPixels MostPixels, so that the integer arithmetic after
// it holds. A percentage is the table's to work out and stays as it is.
litehtml::css_length HeldWidth(const litehtml::css_length& width, int fontSize)
{
    if (width.is_predefined() || width.units() == litehtml::css_units_percentage)
        return width;
    const double pixels = LengthInPixels(width, fontSize);
    if (pixels >= 0 && pixels <= MostPixels)
        return width;
    litehtml::css_length held;
    held.set_value(static_cast<float>(pixels > MostPixels ? MostPixels : 0), litehtml::css_units_px);
    return held;
}

// The widths of columns that want `wanted` pixels but must share `budget`:
// each gets its part in proportion to what it wants, but never less than its
// `least`. Columns held at their least are settled first and the others
// share what is left; the widest open column takes the pixels rounding
// leaves over.
std::vector<int> ShareWidth(const std::vector<double>& wanted, const std::vector<int>& least, int budget)
{
    const std::size_t count = wanted.size();
    std::vector<int> widths(count, 0);
    std::vector<bool> open(count, true);
    for (;;) {
        double total = 0;
        for (std::size_t i = 0; i < count; ++i)
            total += open[i] ? wanted[i] : 0;
        const int available = std::max(budget, 0);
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
        int given = 0;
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
            widths[widest] += available - given;
        return widths;
    }
}

}  // namespace

void TTableElement::parse_attributes()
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

int TTableElement::render(int x, int y, int max_width, bool second_pass)
{
    if (IsTable(get_display()))
        DropRowsTooDeep(*this, m_children, m_grid.get(), tablesAround_);
    if (!m_grid || m_grid->cols_count() == 0)
        return litehtml::el_table::render(x, y, max_width, second_pass);
    const int columns = m_grid->cols_count();
    if (kept_.size() == static_cast<std::size_t>(columns)) {
        std::vector<litehtml::css_length> widths(kept_.size());
        for (std::size_t c = 0; c < kept_.size(); ++c)
            widths[c].set_value(static_cast<float>(kept_[c]), litehtml::css_units_px);
        SetColumnWidths(std::move(widths));
        return litehtml::el_table::render(x, y, max_width, second_pass);
    }
    // The engine gives each column (and its cells) the width the page
    // names when it builds the grid, before the first layout.
    if (declared_.empty())
        for (int c = 0; c < columns; ++c)
            declared_.push_back(HeldWidth(m_grid->column(c).css_width, ColumnFontSize(c)));
    SetColumnWidths(declared_);
    const int natural = litehtml::el_table::render(x, y, max_width, second_pass);
    // Worked out wide: a page may give a table, its margins or its columns
    // sizes near the integers' end.
    using wide = std::int64_t;
    const wide limit = m_css_width.is_predefined()
                           ? wide{max_width} - content_margins_left() - content_margins_right()
                           : wide{calc_width(max_width)} - m_padding.width() - m_borders.width();
    if (m_pos.width <= limit)
        return natural;

    // What the columns may have: the limit less the spacing and borders
    // between them, less the least width of the columns without a
    // fixed width.
    wide columnsWidth = 0;
    for (int c = 0; c < columns; ++c)
        columnsWidth += m_grid->column(c).width;
    wide budget = limit - (m_pos.width - columnsWidth);
    std::vector<int> fixed;
    std::vector<double> wanted;
    double wantedTotal = 0;
    for (int c = 0; c < columns; ++c) {
        const litehtml::css_length& width = declared_[static_cast<std::size_t>(c)];
        if (width.is_predefined() || width.units() == litehtml::css_units_percentage) {
            budget -= m_grid->column(c).min_width;
            continue;
        }
        fixed.push_back(c);
        wanted.push_back(LengthInPixels(width, ColumnFontSize(c)));
        wantedTotal += wanted.back();
    }
    if (fixed.empty() || wantedTotal <= budget)
        return TrimRounding(x, y, max_width, second_pass, natural, SaturatedInt(m_pos.width - limit));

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
    const std::vector<int> shares = ShareWidth(wanted, least, SaturatedInt(budget));
    std::vector<litehtml::css_length> widths = declared_;
    for (std::size_t i = 0; i < fixed.size(); ++i)
        widths[static_cast<std::size_t>(fixed[i])].set_value(static_cast<float>(shares[i]), litehtml::css_units_px);
    SetColumnWidths(widths);
    return litehtml::el_table::render(x, y, max_width, second_pass);
}

int TTableElement::TrimRounding(int x, int y, int maxWidth, bool secondPass, int natural, int excess)
{
    const int columns = m_grid->cols_count();
    std::vector<int> widths;
    for (int c = 0; c < columns; ++c)
        widths.push_back(m_grid->column(c).width);
    while (excess > 0) {
        int roomiest = -1;
        int room = 0;
        for (int c = 0; c < columns; ++c) {
            const int slack =
                SaturatedInt(std::int64_t{widths[static_cast<std::size_t>(c)]} - m_grid->column(c).min_width);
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

int TTableElement::ColumnFontSize(int column)
{
    const litehtml::css_length& width = m_grid->column(column).css_width;
    for (int r = 0; r < m_grid->rows_count(); ++r) {
        const litehtml::table_cell* cell = m_grid->cell(column, r);
        if (cell == nullptr || !cell->el)
            continue;
        const litehtml::css_length named = cell->el->get_css_width();
        if (!named.is_predefined() && named.units() == width.units() && named.val() == width.val())
            return cell->el->get_font_size();
    }
    return get_font_size();
}

void TTableElement::ReadRowsAgain()
{
    // The grid takes each column's width from its cells: the cells kept
    // get back the widths the page names.
    if (m_grid && !declared_.empty())
        SetColumnWidths(declared_);
    declared_.clear();
    if (!m_grid)
        m_grid = std::make_unique<litehtml::table_grid>();
    m_grid->clear();
    litehtml::go_inside_table inside;
    litehtml::table_rows_selector rows;
    litehtml::table_cells_selector cells;
    litehtml::elements_iterator rowAt(shared_from_this(), &inside, &rows);
    for (litehtml::element::ptr row = rowAt.next(false); row; row = rowAt.next(false)) {
        m_grid->begin_row(row);
        litehtml::elements_iterator cellAt(row, &inside, &cells);
        for (litehtml::element::ptr cell = cellAt.next(); cell; cell = cellAt.next(false))
            m_grid->add_cell(cell);
    }
    m_grid->finish();
}

std::vector<int> TTableElement::ColumnWidths() const
{
    std::vector<int> widths;
    for (int c = 0; m_grid && c < m_grid->cols_count(); ++c)
        widths.push_back(m_grid->column(c).width);
    return widths;
}

litehtml::uint_ptr TTableElement::ColumnFont(int column) const
{
    for (int r = m_grid ? m_grid->rows_count() - 1 : -1; r >= 0; --r)
        if (litehtml::table_cell* cell = m_grid->cell(column, r); cell != nullptr && cell->el)
            return cell->el->get_font();
    return 0;
}

bool TTableElement::RowsAbut() const
{
    if (!m_grid || m_grid->rows_count() == 0)
        return false;
    int bottom = 0;
    for (int r = 0; r < m_grid->rows_count(); ++r) {
        const litehtml::table_row& row = m_grid->row(r);
        if (row.top != bottom)
            return false;
        bottom = row.bottom;
    }
    return bottom == m_pos.height;
}

std::vector<TTableElement::TWiderCell> TTableElement::CellsWiderThanKept() const
{
    std::vector<TWiderCell> wider;
    if (!m_grid || kept_.size() != static_cast<std::size_t>(m_grid->cols_count()))
        return wider;
    // The engine gives a cell of a column of a fixed width the most of
    // that width and what its content needs (its least width).
    for (int r = 0; r < m_grid->rows_count(); ++r)
        for (int c = 0; c < m_grid->cols_count(); ++c)
            if (const litehtml::table_cell* cell = m_grid->cell(c, r);
                cell != nullptr && cell->el && cell->colspan <= 1 &&
                cell->min_width > kept_[static_cast<std::size_t>(c)])
                wider.push_back({r, c, cell->min_width});
    return wider;
}

void TTableElement::PadCells(const litehtml::element::ptr& row, const std::string& style)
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

void TTableElement::SetColumnWidths(std::vector<litehtml::css_length> widths)
{
    for (int c = 0; c < m_grid->cols_count(); ++c) {
        litehtml::css_length& width = widths[static_cast<std::size_t>(c)];
        m_grid->column(c).css_width = width;
        for (int r = 0; r < m_grid->rows_count(); ++r)
            if (litehtml::table_cell* cell = m_grid->cell(c, r); cell != nullptr && cell->el)
                cell->el->set_css_width(width);
    }
}

}  // namespace html
