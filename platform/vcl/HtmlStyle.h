// The HTML view's default style sheet (what a page looks like before its
// own styles), the colour, box and font helpers its drawing shares, and
// TTableElement: tables that keep the width they are given.
// Internal to the HTML view (platform/vcl/Html*.cpp and its tests): no other
// code includes it.
#pragma once

#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Strings.h"

#include <litehtml/litehtml.h>

// The engine's element headers need the declarations litehtml.h brings first.
#include <litehtml/el_table.h>

#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace html {

// The engine's context with the default style sheet, made on first use and
// shared by every view.
litehtml::context& SharedContext();

// A new element for a tag of the page: the view's table for "table", and
// for the other tags the engine's own element that reads a style sheet's
// rule once for the whole view, not once for every element it applies to
// (the engine keeps a rule as its text and reads it again each time); null
// for the few tags the engine makes without such a place (those that style
// nothing, and list items).
litehtml::element::ptr NewElement(std::string_view tag, const std::shared_ptr<litehtml::document>& document);

// How many tables a table may lie in and still be laid out. The engine lays
// each cell of a table out three times (at its least width, at its widest
// and at its column's), so every table around another triples what the
// inner one costs: twenty tables one in another, three hundred bytes of a
// page, kept it busy for minutes. A table deeper than that is shown empty,
// its rows dropped with what they hold.
constexpr int MostTablesAround = 5;

// Drops the rows of `table` (a table, by its display, about to be laid out:
// its `children` and its `grid`) when it lies in more than MostTablesAround
// tables; `around` counts them the first time (-1 before).
void DropRowsTooDeep(const litehtml::element& table, litehtml::elements_vector& children, litehtml::table_grid* grid,
                     int& around);

// Adds a rule's declarations (`text`, its addresses against `baseurl`) to
// `style` as the engine's reading of them would, reading each text once.
void AddRuleStyle(litehtml::style& style, const litehtml::tstring& text, const litehtml::tstring& baseurl,
                  const litehtml::element* element);

// The engine's colours and boxes as the drawing layer's.
COLORREF ToColorRef(const litehtml::web_color& color);
// A page may place a box near the integers' end (a length of 7.8e28px named
// in a style): its edges are worked out wide and held within 2^28 pixels of
// the page's origin, far past anything shown, so that the arithmetic done
// on them with points of the view cannot overflow.
int SaturatedInt(long long value);
RECT ToRect(const litehtml::position& pos, int dy = 0);

// Fills `rect` with `color`; nothing for an empty rectangle.
void FillSolid(HDC dc, const RECT& rect, COLORREF color);

// The first family of a CSS font-family list, with the generic families
// mapped to the faces the drawing layer knows.
AnsiString FirstFamily(std::string_view families, const AnsiString& fallback);

// While the engine styles the elements (a pass of parse_styles down from
// one element), an element answers the questions of the elements under it
// about a property they inherit from what it found the first time: each
// cell's text no longer asks every element up to the page's root, by name,
// for its colour, font and the rest. Outside a pass every question is
// asked as the engine asks it; a new pass forgets the answers of the last.
class TStylePass {
public:
    // `element` is styled (its parse_styles) while this lives.
    explicit TStylePass(const litehtml::element* element);
    ~TStylePass();
    TStylePass(const TStylePass&) = delete;
    TStylePass& operator=(const TStylePass&) = delete;

    // The pass under way (0 for none).
    static unsigned Current();
    // The element of ours styled now, the innermost (null for none).
    static const litehtml::element* Styling();

private:
    const litehtml::element* outer_;
};

template <class Element>
class TInheritedAnswers : public Element {
public:
    using Element::Element;

    void parse_styles(bool is_reparse) override
    {
        const TStylePass pass(this);
        Element::parse_styles(is_reparse);
        // Only the elements under it ask, and they have been styled with
        // it: its answers are let go, not kept as long as the page.
        std::vector<TAnswer>().swap(answers_);
        pass_ = 0;
    }

    const litehtml::tchar_t* get_style_property(const litehtml::tchar_t* name, bool inherited,
                                                const litehtml::tchar_t* def) const override
    {
        // An element being styled is asked by itself, while it reads its
        // style attribute too: it answers only once its style is whole.
        const unsigned pass = TStylePass::Current();
        if (!inherited || pass == 0 || name == nullptr || TStylePass::Styling() == this)
            return Element::get_style_property(name, inherited, def);
        if (pass_ != pass) {
            answers_.clear();
            pass_ = pass;
        }
        // The engine names a property by the same text each time it asks;
        // a variable's name is asked from a buffer of the moment, which the
        // next variable's may take, so the text is compared too.
        for (const TAnswer& known : answers_)
            if (known.name == name && std::strcmp(known.text.data(), name) == 0)
                return known.answer != nullptr ? known.answer : def;
        const litehtml::tchar_t* answer = Element::get_style_property(name, true, nullptr);
        if (const std::size_t length = std::strlen(name); length < TAnswer::Longest) {
            TAnswer& known = answers_.emplace_back();
            known.name = name;
            known.answer = answer;
            std::memcpy(known.text.data(), name, length + 1);
        }
        return answer != nullptr ? answer : def;
    }

private:
    struct TAnswer {
        static constexpr std::size_t Longest = 32;  // a longer name is asked each time
        const litehtml::tchar_t* name;
        const litehtml::tchar_t* answer;
        std::array<char, Longest> text;
    };
    mutable std::vector<TAnswer> answers_;
    mutable unsigned pass_ = 0;
};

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
class TTableElement final : public TInheritedAnswers<litehtml::el_table> {
public:
    using TInheritedAnswers<litehtml::el_table>::TInheritedAnswers;

    // The cellpadding attribute pads the table's own cells as a hint of
    // the page: after the default style sheet, before the page's style
    // sheets (which the engine applies after the attributes).
    void parse_attributes() override;

    void add_style(const litehtml::tstring& style, const litehtml::tstring& baseurl) override
    {
        AddRuleStyle(m_style, style, baseurl, this);
    }

    int render(int x, int y, int max_width, bool second_pass) override;

    // Reads the table's rows and cells into its grid again, after rows
    // were taken out of it or put in (as the engine reads them when the
    // page is read).
    void ReadRowsAgain();

    // A table laid out in pieces of its rows (see THtmlContainer's row
    // table): each piece's table takes the columns' widths of the whole,
    // in pixels, and lays its rows out in them.
    void KeepColumnWidths(std::vector<int> widths) { kept_ = std::move(widths); }
    // The columns' widths as laid out; empty before.
    [[nodiscard]] std::vector<int> ColumnWidths() const;
    // The font of the column's cell in the last row that has one, for the
    // column's text (0 for none).
    [[nodiscard]] litehtml::uint_ptr ColumnFont(int column) const;
    // The rows' tops and bottoms lie one on the other from the table's
    // content top to its bottom: nothing between, above or under them
    // that a piece of the rows would repeat or lose.
    [[nodiscard]] bool RowsAbut() const;
    // The cells, as (row, column) of the grid, whose content needs more
    // than the width their column keeps (KeepColumnWidths), with the width
    // it needs.
    struct TWiderCell {
        int row;
        int column;
        int width;
    };
    [[nodiscard]] std::vector<TWiderCell> CellsWiderThanKept() const;

private:
    // The engine spreads a table's width over its columns in rounded shares
    // that may add up to a pixel or so more than the table has. That excess
    // is taken back from the columns above their least width, the roomiest
    // first, and the table laid out again with those widths. Content that
    // cannot fit stays as it is (`natural`).
    int TrimRounding(int x, int y, int maxWidth, bool secondPass, int natural, int excess);

    // The font size of the cell that gives a column its width (an em is
    // that cell's), or the table's.
    int ColumnFontSize(int column);

    static void PadCells(const litehtml::element::ptr& row, const std::string& style);

    // As the engine's grid does: each column's width, and its cells', in
    // column order (a cell spanning columns keeps the last one's).
    void SetColumnWidths(std::vector<litehtml::css_length> widths);

    std::vector<litehtml::css_length> declared_;  // the columns' widths as the page names them
    std::vector<int> kept_;                       // the widths its pieces keep (KeepColumnWidths)
    int tablesAround_ = -1;                       // see DropRowsTooDeep
};

}  // namespace html
