// THtmlPieceList: the pieces of a page laid out in pieces (see "The page in
// pieces" in HtmlPieces.h) and what points on them: each piece's place and
// size, what it draws, its text's place and its body's text; the page's
// links and cursors by the boxes that carry them. It keeps the page's size
// and which pieces reach into an area to draw as pieces come and go: a
// piece dropped (to be laid out again with what follows it) takes its
// links and cursor boxes with it, so a page joined piece after piece keeps
// only the links it shows.
// Internal to the HTML view (platform/vcl/Html*.cpp): no other code includes it.
#pragma once

#include "platform/rtl/Strings.h"
#include "platform/vcl/HtmlDrawingList.h"
#include "platform/vcl/HtmlPieces.h"
#include "platform/vcl/HtmlSelection.h"

#include <litehtml/litehtml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace html {

class THtmlPieceList {
public:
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
        std::size_t regions = 0;   // where its cursor boxes start
        std::size_t links = 0;     // and its links
        TDrawList drawing;
        std::string bodyText;  // the text of its body (UTF-8)
        // A piece of one long table (an order page) keeps its document for
        // a reload that changes a few of its rows (THtmlContainer::
        // ReplaceRows): the documents its new rows were read in (their
        // elements name them), the document, and where its rows stand.
        std::vector<litehtml::document::ptr> donors;
        litehtml::document::ptr document;
        TTableRows rows;
        // A piece of a table laid out by pieces of its rows, near the
        // page's top, keeps its document too: the columns' new widths
        // after a notice lay it out again without its rows read again
        // (THtmlContainer::AddRows).
        litehtml::document::ptr rowsDocument;
    };

    // A place on the page that points: a link, a cursor of its own, or both.
    struct TRegion {
        litehtml::position box;  // page coordinates
        std::int32_t link;       // for Link, or -1
        std::int32_t cursor;     // for Cursor
    };

    [[nodiscard]] bool Empty() const { return pieces_.empty(); }
    [[nodiscard]] const TPiece& Last() const { return pieces_.back(); }
    [[nodiscard]] TPiece& Last() { return pieces_.back(); }
    [[nodiscard]] const std::vector<TPiece>& Pieces() const { return pieces_; }

    // --- The links and cursors of the piece being laid out ------------------
    // Marks `piece` as starting here: what is added after is its own.
    void Begin(TPiece& piece) const;
    // A link's address; its number for the boxes inside it.
    std::int32_t AddLink(const AnsiString& href);
    // A box (page coordinates) inside the link numbered `link` (or -1) under `cursor`.
    void AddRegion(const litehtml::position& box, std::int32_t link, const AnsiString& cursor);
    // Takes back the links and boxes added since `piece` began (a piece
    // not kept after all).
    void TakeBack(const TPiece& piece);

    // --- Pieces ---------------------------------------------------------------------
    // The next piece, under the last.
    void Add(TPiece piece);
    // Drops the last piece with its links and boxes.
    void DropLast();
    // Drops every piece, link and box.
    void Clear();
    // Lets the documents the pieces keep for the columns' next widths go.
    void DropRowsDocuments()
    {
        for (TPiece& piece : pieces_)
            piece.rowsDocument.reset();
    }

    // The pieces from `from` on with their links and boxes, taken out to be
    // put back under other pieces (PutTail): pieces that move down the page
    // when one above them is laid out again.
    struct TTail {
        std::vector<TPiece> pieces;
        std::vector<TRegion> regions;
        std::vector<AnsiString> links;
    };
    TTail TakeTail(std::size_t from);
    // Puts `tail` back under the pieces, moved down by `dy` pixels and on
    // by `bytes` in the source; their text marks moved by `runs` and
    // `blocks` (where their text was put back).
    void PutTail(TTail tail, int dy, std::ptrdiff_t bytes, std::ptrdiff_t runs, std::ptrdiff_t blocks);

    // --- What the view asks -----------------------------------------------------
    // The widest piece's width and the page's height.
    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] int Height() const;
    // The pieces that draw into `area` (device coordinates) with the page's
    // top-left corner at (x, y), top to bottom.
    [[nodiscard]] std::vector<std::size_t> Reaching(const litehtml::position& area, int x, int y) const;
    // The link or cursor at a page point: the last one there (the innermost).
    [[nodiscard]] const TRegion* RegionAt(int x, int y) const;
    [[nodiscard]] const AnsiString& Link(std::int32_t link) const { return links_[static_cast<std::size_t>(link)]; }
    // Cursor 0 is "auto", the cursor of a place no box covers.
    [[nodiscard]] const AnsiString& Cursor(std::int32_t cursor) const
    {
        return cursors_[static_cast<std::size_t>(cursor)];
    }
    [[nodiscard]] std::size_t LinkCount() const { return links_.size(); }
    [[nodiscard]] std::size_t RegionCount() const { return regions_.size(); }

private:
    std::vector<TPiece> pieces_;
    std::vector<int> inkBottoms_;  // the lowest ink of the pieces up to each, on the page
    int width_ = 0;                // the widest piece's
    int inkAbove_ = 0;             // how far a piece's ink reaches above its top, at most
    std::vector<TRegion> regions_;
    std::vector<AnsiString> links_;
    std::vector<AnsiString> cursors_{"auto"};  // the names the boxes use, each once
};

}  // namespace html
