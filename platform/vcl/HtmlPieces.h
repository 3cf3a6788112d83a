// The rules that cut a page into pieces: where a cut may go, how the
// reader of the HTML stands after a stretch of the body, and what of a
// laid-out piece keeps it from being cut from its neighbours. Pure: they
// read text and laid-out elements and change nothing.
//
// The page in pieces
// ------------------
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
//
// Internal to the HTML view (platform/vcl/Html*.cpp): no other code includes it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace litehtml {
class element;
}  // namespace litehtml

namespace html {

// Pieces a page is cut into when it is read whole (a piece may grow past
// it to the next place where a cut can be).
constexpr std::size_t PieceBytes = 8192;
// And the pieces a page to come is laid out ahead in, a step of the idle
// loop each (THtmlView::ReadAhead): small, so that a key or a click waits
// only a few milliseconds for the one being laid out (each piece
// costs a page head and a document besides its bytes: fewer, of 4 KB, lay a
// room out in less time than pieces of 2 KB).
constexpr std::size_t IdlePieceBytes = 4096;

// A piece at least this long keeps its document when it ends in one long
// table (see THtmlContainer::ReplaceRows).
constexpr std::size_t KeptPieceBytes = 4 * PieceBytes;
// And takes rows read in documents of their own this many times.
constexpr std::size_t MaxRowDocuments = 64;

enum class TPieceEnd {
    Clean,  // what follows reads as right after the body's start tag
    Open,   // what follows reads otherwise: it goes with this piece
    Whole,  // the stretch changes the page as a whole
};

// Reads `head` + `stretch` as the engine's reader does and tells where it
// stands after the stretch.
TPieceEnd ReadStretch(std::string_view head, std::string_view stretch);

// Whether `stretch` may hold an element that changes the page as a whole
// (what makes ReadStretch answer Whole): a start tag of one by its text
// alone, so that a page's body is looked through at the cost of a search
// and read only when it may hold one (a tag in a comment or an attribute
// gives a true that the reader then takes back).
bool MayChangeThePage(std::string_view stretch);

// Where the body's start tag ends in `source` (the head: all before it),
// when the reader takes that tag as the body's own start with nothing of
// the body before it; 0 otherwise.
std::size_t HeadEnd(std::string_view source);

// Whether the page `source`, its head ending at `headEnd` (HeadEnd), may
// be laid out in pieces: it has such a head, whose style sheets keep to
// ancestors, and no tag in its body changes it as a whole.
bool MayBeCut(std::string_view source, std::size_t headEnd);

// Where the piece of `source` that starts at `at` ends: at the first cut at
// or after `at` + `pieceBytes` where the reader stands clean, else the
// source's end; and how the reader stands there, into `read`.
std::size_t PieceEnd(std::string_view source, std::size_t headEnd, std::size_t at, std::size_t pieceBytes,
                     TPieceEnd& read);

// Where a cut may go at or after `from`: before a tag that starts a line
// and may stand in the body (not one of a table's inner parts or a list's
// item); the end of the source when none comes.
std::size_t NextCut(std::string_view source, std::size_t from);

// Whether a style sheet picks elements only by what they are and their
// ancestors: no sibling combinator (+, ~) and no pseudo-class or element
// (":first-child", ":hover", "::before" ...), which would see or change
// across pieces. At-rules that hold rules (@media) are looked into.
bool SelectorsKeepToAncestors(std::string_view css);

// The style sheets a page's head holds (the text inside its <style>
// elements).
bool HeadSelectorsKeepToAncestors(std::string_view head);

// A body stretch that ends in one table of rows (an order page's): the
// table's start tag and where each of its rows starts, in the source.
struct TTableRows {
    std::size_t tag = 0;              // the table's start tag
    std::size_t tagEnd = 0;           // just after it
    std::vector<std::size_t> starts;  // each row's start, then where the last row ends
    [[nodiscard]] std::size_t Count() const { return starts.empty() ? 0 : starts.size() - 1; }
};

// The text of each cell of each row of such a table (its text nodes, the
// nested ones too, as the reader decodes them); empty when a cell spans
// rows or columns, whose widths are no column's own.
using TRowCells = std::vector<std::vector<std::string>>;

// Reads `head` + `stretch` (which stands at `at` in the source) as the
// engine's reader does: true when the body's last element is a table whose
// children are one row group of rows alone, white space between them and
// nothing of the stretch moved out of the table or left in a comment, so
// that a row's text, from its start to the next row's, makes that row and
// nothing else. Its rows into `rows`; a table not closed ends with the
// stretch.
// With `texts`, the text of each row's cells into it.
bool ReadTableRows(std::string_view head, std::string_view stretch, std::size_t at, TTableRows& rows,
                   TRowCells* texts = nullptr);

// ReadTableRows at the cost of a look at the bytes, for the rows of a long
// table: `source` with its head ending at `headEnd`. The engine's reader
// reads the body up to the table's first rows; from there the rows are
// taken as written in a plain form that reads one way only (each row and
// cell closed by its end tag, nothing but white space between them, no
// comment, no tag that changes how the text after it is read, a row group
// or caption), up to the table's end tag followed by nothing but white
// space and end tags (or the source's end). False for anything else, which
// is then read by ReadTableRows.
bool ScanTableRows(std::string_view source, std::size_t headEnd, TTableRows& rows, TRowCells& texts);

// What a page read again (`bytes`) changed of the table of rows `table`
// of the page shown (`old`, its head ending at `headEnd`), in whole rows:
// the old rows [first, last) give way to the new page's bytes [from, to),
// both pages sharing the bytes before and after. `text` is the head, the
// table's start tag and the new rows, as a document of their own reads
// them; `added` where those rows start in the new page (and, with `texts`,
// their cells' texts). False when the change is not one of whole rows
// (one before the rows, after the table, or rows that do not read as rows
// alone: the new rows are read with the row after them, or the table's
// end, so that they leave the reader as the old did).
struct TRowChange {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t from = 0;
    std::size_t to = 0;
    std::string text;
    TTableRows added;
};
bool ReadChangedRows(std::string_view old, std::string_view bytes, std::size_t headEnd, const TTableRows& table,
                     TRowChange& change, TRowCells* texts = nullptr);

// The body's children that take part in the layout: not white space, a
// comment or an element not shown.
bool TakesPart(const litehtml::element& child);

// A block in the body's flow (a table too; not a list item, which counts
// its fellows).
bool IsFlowBlock(const litehtml::element& child);

// False when an element reaches beyond its piece: one positioned (placed
// against the page, drawn in an order of its own) or a float the body
// holds (it moves the lines after it, in other pieces).
bool StaysInItsPiece(const std::shared_ptr<litehtml::element>& element, bool bodyHoldsFloats);

// The root and the body draw and size nothing a piece would repeat or cut.
bool FramesThePieces(litehtml::element& element);

}  // namespace html
