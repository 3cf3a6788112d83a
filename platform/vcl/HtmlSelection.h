// The page's laid-out text and the reader's selection of it: TPageText
// (runs of words, blanks and breaks in reading order, the places between
// their characters, what is selected and its text as a reader copies it)
// and TSelectionKeeper (the selection across a new layout).
// Internal to the HTML view (platform/vcl/Html*.cpp): no other code includes it.
#pragma once

#include "platform/gdi/WinTypes.h"

#include <litehtml/litehtml.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace litehtml {
class el_text;
}  // namespace litehtml

namespace html {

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

// A place counted by the words from a run on, as two layouts of the same
// text share it (their blanks and breaks may differ): the word at or before
// it (`words` words after the first; -1 for none, the place then `after`
// runs from the first), the runs after that word and the offset in the run.
struct TWordPlace {
    int words = -1;
    int after = 0;
    int offset = 0;
    std::uint8_t kind = 0;  // the run's TTextRun::TKind
};

// The laid-out text of a page and what is selected of it, added document
// by document (a page in pieces adds a document per piece, each moved down
// to its place). The selection is kept as places in the runs, which a new
// layout of the same text does not move.
class TPageText {
public:
    explicit TPageText(HDC measureDc) : measureDc_(measureDc) {}

    // The runs inside a block: [first, end).
    struct TBlock {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
    };

    // How far the text has grown: what was added after a mark can be taken back.
    struct TMark {
        std::size_t runs = 0;
        std::size_t blocks = 0;
    };
    [[nodiscard]] TMark Mark() const { return TMark{runs_.size(), blocks_.size()}; }

    // Adds the text of a laid-out document, moved down by `dy` pixels. The
    // documents of one page share the root's and the body's blocks, so a
    // paragraph of the body is the body's text in every piece.
    void Add(const litehtml::element::ptr& root, int dy);

    // Takes back what was added after `mark`; a selection that reached into
    // it is dropped.
    void Truncate(TMark mark);

    // Drops the text and the selection.
    void Clear();

    // What was added after a mark, taken out (as Truncate takes it back)
    // to be put back after other text (PutTail): the text of pieces that
    // move down the page when a piece above them is laid out again.
    struct TTail {
        TMark from;
        std::int32_t root = -1;  // the shared blocks its runs name
        std::int32_t body = -1;
        std::u16string chars;
        std::deque<TTextRun> runs;
        std::deque<TBlock> blocks;
    };
    TTail TakeTail(TMark from);
    // Puts `tail` back after the text, moved down by `dy` pixels.
    void PutTail(TTail tail, int dy);

    [[nodiscard]] bool HasSelection() const { return anchor_ != focus_; }
    [[nodiscard]] std::pair<TTextPlace, TTextPlace> Selection() const { return {anchor_, focus_}; }

    // Sets the selection; false when a place is not in the text.
    bool Select(TTextPlace anchor, TTextPlace focus);

    bool SelectFrom(int x, int y);

    bool SelectTo(int x, int y);

    bool SelectWord(int x, int y);

    bool SelectParagraph(int x, int y);

    bool SelectAll();

    bool ClearSelection() { return Set(focus_, focus_); }

    // Takes the selection of `end`, the text of this page's end laid out
    // apart: its runs are this text's last, counted from the end, or those
    // from mark `at` on (a stretch of the middle laid out apart). False
    // (and nothing taken) when they are not.
    bool TakeSelectionOf(const TPageText& end, std::optional<TMark> at = std::nullopt);

    // `place` counted by words from run `from` (at or before it); none for
    // a place not in the text.
    [[nodiscard]] std::optional<TWordPlace> WordPlace(std::size_t from, TTextPlace place) const;
    // The place `place` names counted from run `from`; none where the text
    // does not reach it or holds another kind of run there.
    [[nodiscard]] std::optional<TTextPlace> PlaceOfWords(std::size_t from, TWordPlace place) const;

    // Whether text is shown below page y `y` (the place nearest a point
    // may lie in the line under it).
    [[nodiscard]] bool ShownBelow(int y) const;

    // The first run from run `from` on that is shown and reaches below
    // page y `y` (the first line a window whose top is at `y` shows of
    // it); -1 when none does.
    [[nodiscard]] int FirstShownBelow(int y, std::size_t from) const;
    // The box of run `run` (a run of the text).
    [[nodiscard]] const RECT& RunBox(int run) const { return runs_[static_cast<std::size_t>(run)].box; }

    // The selected text as a reader copies it (see THtmlView::SelectedText).
    [[nodiscard]] std::u16string SelectedText() const;

    // Paints the selected part of each run (page point (0, 0) at (x, y)):
    // the selection colour behind, the text again in the selection's text
    // colour.
    void DrawSelection(HDC dc, int x, int y, const RECT& clip) const;

private:
    struct THit {
        TTextPlace place;
        int character = 0;  // the character under (or nearest) the point
    };

    [[nodiscard]] std::u16string_view Text(const TTextRun& run) const;

    bool Set(TTextPlace anchor, TTextPlace focus);

    [[nodiscard]] bool Valid(TTextPlace place) const;

    void Collect(const litehtml::element::ptr& element, std::int32_t block, std::int32_t cell, std::int32_t row,
                 int dy);

    std::int32_t OpenBlock(const litehtml::element& element);

    void AddRun(TTextRun& run, std::u16string_view text);

    void AddText(litehtml::el_text& text, std::int32_t block, std::int32_t cell, std::int32_t row, int dy);

    // The distance from a run's left edge to each gap between its
    // characters: entry i is the width of the first i characters.
    [[nodiscard]] std::vector<int> Extents(const TTextRun& run) const;

    // The place nearest page point (x, y): in the shown run nearest the
    // point (nearest by line first, then along it), at the gap between
    // characters nearest the point.
    [[nodiscard]] THit PlaceAt(int x, int y) const;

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
    TSelectionKeeper(TPageText& text, TKeep keep);
    TSelectionKeeper(const TSelectionKeeper&) = delete;
    TSelectionKeeper& operator=(const TSelectionKeeper&) = delete;
    ~TSelectionKeeper();

private:
    TPageText& text_;
    TKeep keep_;
    TTextPlace anchor_;
    TTextPlace focus_;
    std::u16string selected_;
};

}  // namespace html
