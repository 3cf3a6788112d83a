// THtmlContainer: the HTML view's document container. It answers the
// engine's questions (fonts, pictures, style sheets, the viewport) and
// draws what the engine asks through the drawing layer, at once for a page
// kept whole or into a piece's drawing list; it holds the page's state
// (its source, its text and selection, the document or the pieces) that
// THtmlView reads and sets.
// Internal to the HTML view (platform/vcl/Html*.cpp): no other code includes it.
#pragma once

#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/HtmlDrawingList.h"
#include "platform/vcl/HtmlPieceList.h"
#include "platform/vcl/HtmlPieces.h"
#include "platform/vcl/HtmlSelection.h"
#include "platform/vcl/HtmlText.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TBitmap;
class THtmlViewHost;

namespace html {

class TTableElement;

class THtmlContainer final : public litehtml::document_container {
public:
    explicit THtmlContainer(THtmlViewHost* host);
    ~THtmlContainer();
    THtmlContainer(const THtmlContainer&) = delete;
    THtmlContainer& operator=(const THtmlContainer&) = delete;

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
    // The pieces a load lays out its first screen in (a page laid out
    // ahead, a step of the loop a piece, takes smaller ones).
    std::size_t loadPieceBytes_ = PieceBytes;
    TPageText text_;              // the laid-out text and its selection
    bool followLinks_ = true;     // false while a press that ended a selection is let go
    std::size_t laidOut_ = 0;     // the source the last load or new layout laid out, in bytes
    std::size_t laidOutAll_ = 0;  // the source laid out since the view was made, in bytes
    int changedFrom_ = 0;         // where on the page its picture changed with it (INT_MAX: nowhere)
    // Where a layout done as the page was reached (a column widened by a
    // row laid out then) changed the picture already shown, since the view
    // was last asked (THtmlView::TakeRepaintFrom); INT_MAX: nowhere.
    int repaintFrom_ = INT_MAX;
    std::string bodyColor_;  // the body's bgcolor attribute

    // A page laid out whole: one document, kept.
    litehtml::document::ptr live_;

    // A page in pieces (see "The page in pieces" in HtmlPieces.h).
    using TPiece = THtmlPieceList::TPiece;
    using TRegion = THtmlPieceList::TRegion;
    std::size_t headEnd_ = 0;  // the head: the source up to the end of the body's start tag
    THtmlPieceList pieces_;
    bool piecesRuledOut_ = false;  // a style sheet the page imported rules pieces out
    std::size_t spent_ = 0;        // the source its pieces' layouts took, joins laid out again included
    std::size_t toCome_ = 0;       // the bytes of the page's file not read yet (see THtmlView::SetToCome)

    // The page's end laid out before its middle (see "The end before the
    // middle" below): its pieces and text in their own coordinates, the
    // first piece's top at 0.
    THtmlPieceList endPieces_;
    TPageText endText_{measureDc_};
    std::size_t endFrom_ = 0;  // where in the source it begins (0: no end laid out apart)
    int endBottom_ = 0;        // the page y of its bottom (the end's: the page's estimated end)
    int movedFrom_ = INT_MAX;  // the end moved since the caller last asked: from where
    int movedBy_ = 0;          // and how far down
    // A selection made in the end (a press, a drag, a double or triple
    // click there) is made in the end's text, which the top's text takes
    // over when the top reaches the end. The press that began it: where,
    // for a drag from it out of the end that the end cannot keep, which
    // lays the page out to its end first.
    bool endSelection_ = false;
    bool pressed_ = false;
    POINT pressAt_{};
    // A selection whose pieces went (see "A selection kept apart" below).
    struct TKeptSelection {
        std::size_t from = 0;  // where in the source the piece it starts in begins
        TWordPlace anchor;     // its places, counted from that piece's first run
        TWordPlace focus;
        std::u16string text;  // its text as a reader copies it
    };
    std::optional<TKeptSelection> kept_;
    // Where in the source the reader's place laid out at a new width
    // begins, while it is laid out (0: none).
    std::size_t placeFrom_ = 0;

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
    // Drops the page (its text too, unless `keepSource`).
    void Reset(bool keepSource = false);

    void DropPieces();

    // Loads the page of `bytes`. When `owned` holds them, the source takes
    // its memory where the page is its UTF-8 as it is, and `owned` takes the
    // old source as it was (neither copied nor cleared; `bytes` is not to be
    // read after). `keptForRows`: the selection kept apart is to show again
    // on its rows read in place; where they are not (the page read afresh),
    // it stays on its text.
    void Load(std::string_view bytes, const AnsiString& url, std::string* owned = nullptr, bool keptForRows = false);

    // The page's bytes as given.
    [[nodiscard]] std::string_view Bytes() const { return decoding_.Identity() ? source_ : raw_; }

    // Lays the page out afresh: in pieces where it can be, else whole.
    void Layout();

    // Whether `bytes` from `url` are the page shown with bytes after it.
    [[nodiscard]] bool OnlyGrew(std::string_view bytes, const AnsiString& url) const;

    // The bytes of a page that only grew: true when its layout took them
    // (nothing to do when nothing was added); false when the page is to be
    // loaded afresh.
    bool Grow(std::string_view bytes, const AnsiString& url);

    // The page shown with `added` after its bytes: true when its layout
    // took them, false when the whole is to be loaded afresh.
    bool GrowBy(std::string_view added);

    // Lays the page out again at a new viewport size: a page kept whole by
    // its engine, a page in pieces afresh.
    void Relayout();

    void LayOutWhole();

    // Lays the page out in pieces as far as its first screen (the viewport's
    // height); false when it cannot be laid out in pieces.
    bool LayOutInPieces();

    // --- A page laid out as far as it is shown ---------------------------------------
    // A page in pieces is laid out from its top as far as it is shown or
    // asked about: the rest of its body, from LaidTo() on, waits.
    [[nodiscard]] std::size_t LaidTo() const { return pieces_.Empty() ? headEnd_ : pieces_.Last().end; }
    [[nodiscard]] bool LaidOutWhole() const { return !loaded_ || live_ || LaidTo() >= source_.size(); }

    // Lays the page out at least down to page y `bottom` (all of it for
    // INT_MAX): a page that turns out not to be one to cut is laid out
    // whole then. An end laid out apart is met on the way (MeetTheEnd).
    void LayOutTo(int bottom, std::size_t pieceBytes = PieceBytes);

    // Lays the page out far enough for the place in its text nearest page
    // y `y`: down to it, and on until text is shown below it.
    void LayOutAround(int y);

    // Lays out the next piece, of `pieceBytes` or more; false when the page
    // cannot be laid out in pieces.
    bool AddPiece(std::size_t pieceBytes);

    // Pieces until they reach page y `bottom` and the last stands so that
    // the next is laid out on its own; false as AddPiece.
    bool AddPiecesTo(int bottom, std::size_t pieceBytes);

    // The page's height: laid out, and for the rest of its body as tall
    // for its bytes as what is laid out.
    [[nodiscard]] int EstimatedHeight() const;

    // --- The end before the middle ---------------------------------------------------
    // A page in pieces shown at its end (End pressed, the chat scrolled to
    // its last line) before the layout from its top has reached it: the
    // pieces of its last bytes are laid out apart, by the same rules, from
    // a cut near the end (the blocks of a page the program grows stand
    // alone), and placed with their bottom at the page's estimated end. The
    // middle, between what is laid out from the top and the end, is a gap of
    // estimated height; the layout from the top goes on as the reader goes
    // down or the whole page is asked about (its height, its text, Select
    // All), and when it reaches the end's bytes it lays them out as its
    // own (a screen or so) and the end moves to where it truly stands: the
    // move is kept for the caller, who scrolls as far to show the same.
    // A page that grows while the gap is open adds to the end.
    //
    // A place shown far from both (the scroll bar's thumb dragged into the
    // middle) is laid out apart the same way, a stretch of the middle from
    // a cut just above it, placed where the estimate puts its bytes: the
    // "end" is then one that does not reach the page's end, with a gap of
    // estimated height under it too. It grows down as it is scrolled down,
    // up as the end does, and the top takes it over when it reaches its
    // bytes. There is one stretch apart at a time: another place far from
    // it replaces it (a selection on it kept apart, see below).

    // Lays out the end of the page, `height` pixels of it at least, apart
    // (or the rest from the top when little is left between them). A
    // stretch of the middle apart goes (its selection kept apart), or is
    // laid out on down to the end where that is nearer.
    void LayOutEnd(int height);

    // Lays out what the page shows between page y `top` and `bottom` the
    // cheapest way: from the top down, or the stretch apart further up or
    // down; where the place is one of the estimated height (the scroll
    // bar's thumb dragged there: `byEstimate`), the end up or a stretch of
    // the middle apart too. A place of the page laid out (a scroll kept
    // across a reload) is laid out where it truly stands.
    void LayOutShown(int top, int bottom, bool byEstimate = false);

    // The page y of the end's top, and whether there is an end apart.
    [[nodiscard]] int EndTop() const { return endBottom_ - endPieces_.Height(); }
    [[nodiscard]] bool EndApart() const { return endFrom_ != 0; }
    // Where in the source the end apart stops, and whether that is the
    // page's end (not a stretch of its middle).
    [[nodiscard]] std::size_t EndTo() const { return endPieces_.Empty() ? endFrom_ : endPieces_.Last().end; }
    [[nodiscard]] bool EndIsLast() const { return EndApart() && EndTo() >= source_.size(); }
    // Whether page y `y` lies on the end apart.
    [[nodiscard]] bool InTheEnd(int y) const { return EndApart() && y >= EndTop() && (y < endBottom_ || EndIsLast()); }

    // The bytes of the source a pixel of the page holds, as far as it is
    // laid out (the end apart too).
    [[nodiscard]] double BytesPerPixel() const;

    // Lays out the end apart anew, from the cut at or after `from` to
    // `to` (or a little past it where no cut stands there), or until it is
    // `height` tall; false when a piece of it changes the page as a whole.
    bool LayOutEndFrom(std::size_t from, std::size_t to, int height = INT_MAX);

    // Lays out a stretch of the middle apart that shows page y `top` to
    // `bottom` (the gap there mapped to its bytes as the estimate does);
    // false when it is too near the top for that.
    bool LayOutMiddle(int top, int bottom);

    // Lays the end apart out further up, until it is `height` tall (or
    // from the top down to it, when little is left between them); with no
    // end apart, the page's end.
    void LayOutEndUp(int height);

    // Lays the end apart out further down, until its bottom reaches page y
    // `bottom` or the page's end.
    void LayOutEndDown(int bottom);

    // After a layout from the top: the end laid out as the top's own once
    // the top reached its bytes, or moved down when the top reached below
    // its top. False as AddPiece.
    bool MeetTheEnd();

    // Adds the page's bytes from `from` on, new at its end, to the end
    // apart (when that reaches them).
    void GrowTheEnd(std::size_t from);

    // The end moved down by `by` from page y `from`.
    void MoveTheEnd(int from, int by);

    void DropTheEnd();

    // The first place at or after `from` where a piece laid out apart may
    // begin: a cut of the body, or in a table of rows the start of a row
    // (the source's size: none).
    [[nodiscard]] std::size_t Cut(std::size_t from) const;

    // The piece of the stretch from `at` that PieceEnd ends at `end`,
    // stopped at `stop` instead where that lies inside it and the reader
    // stands clean there (`read` then says so).
    [[nodiscard]] std::size_t StopAt(std::size_t at, std::size_t end, TPieceEnd& read, std::size_t stop) const;
    // The same for every place a piece stops at: a stretch of the middle
    // apart (for the top's pieces), a kept selection's piece and the
    // reader's place laid out at a new width.
    [[nodiscard]] std::size_t StopAtKnownPlaces(std::size_t at, std::size_t end, TPieceEnd& read) const;

    // --- A selection kept apart ---------------------------------------------------
    // A selection on pieces that go (the end or a stretch of the middle
    // replaced by another place, the page laid out again at a new width)
    // is kept as its text, which is what copying gives, and as its places
    // counted from the first run of the piece it starts in, which is named
    // by where that piece begins in the source. The pieces laid out after
    // stop there (where the reader stands clean), so a layout that reaches
    // those bytes again has a piece that begins there; the selection is
    // shown again on it where its text is the same. Nothing between is
    // laid out for it.

    // Keeps the selection shown (the end's or the top's) apart, and clears it.
    void KeepSelection();

    // Shows the kept selection on the pieces laid out, where they hold it.
    void ShowKeptSelection();

    // A cut `from` for a layout apart, or the start of a kept selection's
    // piece a little before it (at `lowest` or after, at most `within`
    // bytes before): the selection then shows with what is laid out there.
    [[nodiscard]] std::size_t ReachKept(std::size_t from, std::size_t lowest, std::size_t within) const;

    // --- The reader's place at a new width ---------------------------------------------
    // The place a window whose top is at page y `top` shows: the page's
    // end (a window below the top that reaches it), or its first line shown
    // (a run of the text, counted from the first of the piece it is in,
    // which is named by where that piece begins, and how far the window's
    // top is below the run's top).
    struct TReadingPlace {
        bool end = false;
        std::size_t from = 0;
        int run = 0;
        int within = 0;
    };
    [[nodiscard]] std::optional<TReadingPlace> ReadingPlace(int top) const;

    // Lays out the page laid out afresh (at a new width) at `place`: the
    // end apart, or the stretch from the place's piece on, from the top
    // where that is near, else apart where the estimate puts its bytes;
    // the page y the window's top is to be at (INT_MAX: the page's end),
    // nothing where the place is not found again.
    std::optional<int> LayOutPlace(const TReadingPlace& place);

    // Lays out a stretch of the middle apart from the cut `from`, its top
    // at page y `y`, `height` tall at least.
    void LayOutStretch(std::size_t from, int y, int height);

    // Runs `layOut` with the end's pieces and text in place of the top's
    // (the functions that lay pieces out work on the top's).
    template <class F>
    auto AtTheEnd(F layOut)
    {
        std::swap(pieces_, endPieces_);
        std::swap(text_, endText_);
        struct TBack {
            THtmlContainer& c;
            ~TBack()
            {
                std::swap(c.pieces_, c.endPieces_);
                std::swap(c.text_, c.endText_);
            }
        } back{*this};
        return layOut();
    }

    // Runs `layOut`, which lays the end's pieces out further down (with
    // them in place of the top's, as AtTheEnd): the end's top stays, its
    // bottom goes down with them, and the page's picture changes from where
    // they did. False when `layOut` is (a piece changes the page as a whole).
    template <class F>
    bool LayOutEndOn(F layOut)
    {
        const int changed = changedFrom_;
        const int height = endPieces_.Height();
        const int top = EndTop();
        changedFrom_ = INT_MAX;
        if (!AtTheEnd(layOut))
            return false;
        endBottom_ += endPieces_.Height() - height;
        changedFrom_ = std::min(changed, changedFrom_ == INT_MAX ? INT_MAX : top + changedFrom_);
        ShowKeptSelection();
        return true;
    }

    // Lays out the stretch [from, end) of the body as the next piece, or
    // together with the last piece where it cannot be cut from it. Whole
    // when the page cannot be laid out in pieces. `read`: where the reader
    // stands after the stretch read alone, when known.
    TPieceEnd AddStretch(std::size_t from, std::size_t end, std::optional<TPieceEnd> read = std::nullopt);

    void DropLastPiece();

    // Lays out the body's stretch [begin, end) under the head as a document
    // of its own, placed under the last piece, and keeps what it draws.
    TPieceEnd LayOutPiece(std::size_t begin, std::size_t end, std::optional<TPieceEnd> known, TPiece& piece);

    // Takes what the laid-out `document` of the stretch [begin, end) draws,
    // its text and links into `piece`, placed under the last piece; false
    // when the document cannot stand as a piece.
    bool TakePiece(const litehtml::document::ptr& document, std::size_t begin, std::size_t end, TPieceEnd read,
                   TPiece& piece);

    // --- A table's rows changed in place ------------------------------------------
    // A page read again (`bytes`, from the same address) that differs from
    // the one shown only in a few rows of the one long table its last piece
    // ends in (an order page after a notice): the new rows are read in a
    // document of their own, under the same head and table start tag, and
    // take the old rows' place in the piece's kept document, which is laid
    // out again without the rest of its rows read or styled again. False,
    // and the page as it was or to be loaded afresh, for any other change.
    // `owned` as for Load; `bytes` the page's UTF-8, read as the page
    // shown's was.
    bool ReplaceRows(std::string_view bytes, const AnsiString& url, std::string* owned);

    // --- A table laid out by pieces of its rows ----------------------------------
    // A page whose body ends in one long table of rows alone (an order
    // page: ReadTableRows) is cut between its rows: a piece is the rows of
    // a stretch under the page's head and the table's start tag (the first
    // with the body's start before the table), laid out as the others are,
    // so the first screen costs a screen's rows and the rest are laid out
    // as they are shown or asked about. Every piece's table takes
    // the columns' widths of the whole table, worked out once a load: each
    // row's cells' text is measured glyph by glyph in its column's font,
    // and the table's first rows with each column's widest rows give the
    // columns the widths all the rows give them. A table whose rows do not
    // lie one on the other (spacing, margins) is laid out as before.
    struct TRowTable {
        TTableRows rows;
        std::vector<int> widths;                 // the columns' widths of the whole table
        std::vector<litehtml::uint_ptr> fonts;   // each column's font (0: none known)
        std::vector<std::vector<int>> measured;  // each row's cells' texts' widths
        std::string widest;                      // the rows the widths were read from
    };
    std::optional<TRowTable> rowTable_;
    // The documents of row pieces dropped for the columns' new widths,
    // with where their rows stand in the source now: a piece of the same
    // rows takes its document again, laid out at the new widths.
    struct TRowsDocument {
        std::size_t begin = 0;
        std::size_t end = 0;
        litehtml::document::ptr document;
    };
    std::vector<TRowsDocument> rowsDocuments_;
    // The columns' widths last laid out (TakeWidths), the most recent last:
    // by the view's width, the page up to the table's rows and the rows.
    std::vector<std::pair<std::string, std::vector<int>>> widthsMemo_;
    std::map<litehtml::uint_ptr, std::array<int, 128>> advances_;             // each font's ASCII advances, -1 unknown
    std::map<std::pair<litehtml::uint_ptr, std::string>, int> wideAdvances_;  // and the others', by their UTF-8

    // The table of rows the body of `page` (its head the page's) ends in,
    // and its columns' widths: those of `before` (the page read before)
    // when the rows they were read from are the same. The document its
    // columns' fonts are read from holds the page's first piece of rows:
    // with `first`, it goes there, for that piece to take.
    std::optional<TRowTable> ReadRowTable(std::string_view page, const TRowTable* before,
                                          std::vector<TRowsDocument>* first = nullptr);

    // The table of rows of `bytes`, the page shown read again with rows
    // changed: only the new rows read and measured, the others' kept.
    // Into `unchanged`, where in the page shown the rows after the change
    // begin (the source's size when not known).
    std::optional<TRowTable> ReadChangedRowTable(std::string_view bytes, std::size_t& unchanged);

    // Measures the cells' texts `texts` of rows into `found.measured`
    // (every row with a cell in every column), from row `at` on.
    bool Measure(TRowTable& found, const TRowCells& texts, std::size_t at);

    // Gives `found` (of `page`) its columns' widths, from its first two rows
    // and each column's widest: those of `before` when they are the same
    // rows, else laid out. False when its rows cannot be laid out apart.
    bool TakeWidths(std::string_view page, TRowTable& found, const TRowTable* before);

    // Finds the page's table of rows (none when the page has none): the
    // one read ahead for this very text at this width, if there is one.
    void FindRowTable();

    // The table of rows of a page read ahead, while its control waited to
    // show it (ReadAhead): the page's text, the width it was read at, the
    // table and the document its columns' fonts were read from. The next
    // layout of the same text at the same width takes it; any layout lets
    // it go.
    struct TReadAhead {
        std::string source;
        std::string raw;  // and its bytes as given, unless they are the same
        int width = 0;
        TRowTable table;
        std::vector<TRowsDocument> first;  // the document of its first rows (see ReadRowTable)
        [[nodiscard]] std::string_view Bytes() const { return raw.empty() ? source : raw; }
    };
    std::optional<TReadAhead> readAhead_;

    // Reads the table of rows of `bytes` (a page to be loaded next from
    // `url`) as its layout at `width` would, for that layout to take. Done
    // on a container that shows nothing yet (the view's page laid out
    // ahead). Nothing for a page without such a table.
    void ReadAhead(std::string_view bytes, const AnsiString& url, int width);

    // Lays out the next piece of rows, a few kilobytes of them or more
    // (up to the row at `limit` at most, or where a kept document's rows
    // begin); false as AddPiece.
    // With no pieces yet, the first piece begins at the row at `from` (0:
    // the body's start).
    bool AddRows(std::size_t pieceBytes, std::size_t limit = SIZE_MAX, std::size_t from = 0);

    // The kept documents of the pieces and of rowsDocuments_ whose rows are
    // the same in `bytes`, the page read again, with where they stand in
    // it: before the first byte changed, `same`, or after the rows the
    // change reached (`unchanged` in the page shown), moved by `moved`.
    void KeepRowsDocuments(std::string_view bytes, std::size_t same, std::size_t unchanged, std::ptrdiff_t moved);

    // A page read again with rows of its table changed (a notice): the
    // pieces before the first change are kept, those the change reaches
    // laid out again and those after it moved by what the change added
    // (all of them laid out again as they are shown when the columns'
    // widths changed). False, with nothing changed, for a page of another
    // shape. `bytes`: the page's UTF-8, read as the page shown's was (Load
    // decodes a page in another character set first).
    bool ReuseRows(std::string_view bytes, const AnsiString& url, std::string* owned);
    // Whether ReuseRows may take `bytes` from `url`: the page shown is a
    // table of rows in pieces and `bytes` have its head (they may still hold
    // a change it cannot take). A selection is then kept apart across the
    // load, and shown again on its rows where they stand.
    // `bytes` are a page's as given, in any character set.
    [[nodiscard]] bool MayReuseRows(std::string_view bytes, const AnsiString& url) const;
    // The same of `text`, a page's UTF-8 that reads as the page shown's;
    // and the same before a look at the page.
    [[nodiscard]] bool RowsInPlace(std::string_view text, const AnsiString& url) const;
    [[nodiscard]] bool RowsShown(const AnsiString& url) const;
    // Whether the last load was taken by ReuseRows, and where a place of
    // the page before it stands in the page after it: before the change
    // where it was, after it moved by what the change added, within it at
    // the first row of the new rows there.
    bool rowsReused_ = false;
    [[nodiscard]] std::size_t WhereNow(std::size_t at) const;
    std::size_t reloadSame_ = 0;
    std::size_t reloadUnchanged_ = 0;
    std::ptrdiff_t reloadMoved_ = 0;

    // A document of `rows` of the table `table` of `page`, under the page's
    // head and the table's start tag (the body's start before it,
    // `withStart`), given `widths` when there are, laid out; its table
    // element into `element`. Null when the table is not the view's.
    litehtml::document::ptr LayOutTableRows(std::string_view page, const TTableRows& table, std::string_view rows,
                                            bool withStart, const std::vector<int>* widths, TTableElement*& element);

    // The width of a cell's text in `font`, its white space collapsed, from
    // the font's glyphs' advances (beyond ASCII too).
    int TextWidth(std::string_view text, litehtml::uint_ptr font);

    // The widths are read from the rows the text makes the widest; each
    // piece laid out is checked against them. A cell whose content needs
    // more than its column has (a larger font or a picture in it, text the
    // estimate misjudged) makes its row one the widths are read from, and
    // the widths are read again (Widen, true when they changed, for the
    // piece of `table`, whose first row is the table's row `firstRow`); the
    // pieces laid out before at the old widths are laid out again at the
    // new ones once the layout under way is done (LayOutWidened, which the
    // view calls where it lays out).
    bool Widen(const TTableElement& table, std::size_t firstRow);
    void LayOutWidened();
    bool widened_ = false;
    int widenings_ = 0;  // since the last load or new layout
    // The table's row that starts at `at` (or the first after it).
    [[nodiscard]] std::size_t RowAt(std::size_t at) const;

    void NoteBodyColor(litehtml::document& document);

    // The links and the cursors of a piece's elements (each text, picture
    // and block inside a link or under a cursor of its own).
    void AddRegions(const litehtml::element::ptr& element, std::int32_t link, const AnsiString& around, int dy);

    // --- Size and drawing ------------------------------------------------------------
    [[nodiscard]] int Width() const;

    [[nodiscard]] int Height() const;

    // Draws the pieces that reach into `area` (device coordinates), the
    // page's top-left corner at (x, y): pass by pass across them.
    void DrawPieces(HDC dc, int x, int y, const litehtml::position& area);
    void DrawPieces(HDC dc, const THtmlPieceList& pieces, int x, int y, const litehtml::position& area);

    void Replay(HDC dc, const TPiece& piece, TPass pass, int dx, int dy, const litehtml::position& area);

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

    void Paint(HDC dc, const TTextPaint& paint, std::u16string_view text, int dx, int dy);

    void Paint(HDC dc, const TBackgroundPaint& paint, int dx, int dy);

    void Paint(HDC dc, const TBordersPaint& paint, int dx, int dy);

    void Paint(HDC dc, const TMarkerPaint& paint, int dx, int dy);

    // --- Fonts ------------------------------------------------------------------------
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;

    // The view keeps its fonts until it goes (see TFont).
    void delete_font(litehtml::uint_ptr) override {}

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;

    // At 96 pixels an inch. The engine hands over the points of any length
    // a page names (huge ones reach the integers' ends), so the pixels are
    // worked out wide and held as a box's edges are (SaturatedInt).
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override { return defaultSize_; }
    const litehtml::tchar_t* get_default_font_name() const override { return defaultFace_.c_str(); }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;

    // --- Pictures -------------------------------------------------------------------
    AnsiString Resolve(const litehtml::tchar_t* src, const litehtml::tchar_t* baseUrl) const;

    // The picture at an address, decoded on first use; -1 for no address.
    std::int32_t PictureIndex(const AnsiString& url);

    TBitmap* PictureAt(std::int32_t index);

    std::unique_ptr<TBitmap> DecodePicture(const AnsiString& url, bool& alpha);

    // The picture side by side over some 256 pixels, made on first use, for
    // tiles of its own size that it copies as they are (not a picture with
    // alpha, nor one stretched to the tile); nullptr where it would not help.
    TBitmap* Strip(std::int32_t index, int width, int height);

    // Draws the picture stretched over `box`.
    void DrawPicture(HDC dc, std::int32_t index, const RECT& box);

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override;

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;

    // --- Backgrounds and borders ----------------------------------------------------
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool) override;

    // --- Clips --------------------------------------------------------------------------
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x, bool valid_y) override;

    void del_clip() override;

    // Saves the DC and narrows its clip by the engine's clip boxes; the
    // caller restores the returned state.
    int ApplyClips(HDC dc);

    // --- The rest of the engine's questions ------------------------------------------
    void set_caption(const litehtml::tchar_t* caption) override;

    void set_base_url(const litehtml::tchar_t* base_url) override;

    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}

    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override;

    void FollowLink(const AnsiString& href);

    void set_cursor(const litehtml::tchar_t* cursor) override;

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;

    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;

    void get_client_rect(litehtml::position& client) const override;

    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& document) override;

    void get_media_features(litehtml::media_features& media) const override;

    static int GetSystemMetricsForMedia(bool width) { return width ? 1024 : 768; }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
};

}  // namespace html
