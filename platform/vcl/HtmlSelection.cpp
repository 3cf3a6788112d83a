// The page's text and the selection (see HtmlSelection.h).
#include "platform/vcl/HtmlSelection.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/HtmlStyle.h"

#include <litehtml/el_space.h>
#include <litehtml/el_text.h>

#include <algorithm>
#include <optional>
#include <tuple>

namespace html {

namespace {

// What an engine text element draws (its text after the white-space and
// text-transform rules), which the engine keeps to itself.
struct TTextElementAccess : litehtml::el_text {
    // Reads the protected members of the engine's text element through member pointers formed
    // inside a derived struct, which the language permits. It returns the transformed text when
    // the element flags it as in use, and the raw text otherwise.
    static const litehtml::tstring& Drawn(const litehtml::el_text& text)
    {
        return text.*(&TTextElementAccess::m_use_transformed) ? text.*(&TTextElementAccess::m_transformed_text)
                                                              : text.*(&TTextElementAccess::m_text);
    }
};

// The classes a word selection grows over: a double-click widens through neighbours of the same
// class as the clicked character.
enum class TCharClass { Blank, Letter, Mark };

// Space, tab, newline and no-break space are blanks. ASCII digits, ASCII letters, underscore and
// every code unit from 0xC0 up, except the multiplication and division signs, count as letters.
// Everything else, such as ASCII punctuation, is a mark. For example, "a-b" classes as Letter,
// Mark, Letter.
TCharClass ClassOf(char16_t c)
{
    if (c == u' ' || c == u'\t' || c == u'\n' || c == 0xA0)
        return TCharClass::Blank;
    const bool letter = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
                        (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    return letter ? TCharClass::Letter : TCharClass::Mark;
}

}  // namespace

// Appends the tree's runs after any runs already collected, starting outside any block, cell or
// row (-1). dy shifts every box vertically, so several trees can be stacked in one text.
void TPageText::Add(const litehtml::element::ptr& root, int dy)
{
    if (root)
        Collect(root, -1, -1, -1, dy);
}

// Drops the runs from mark.runs on and the blocks from mark.blocks on. Cutting chars_ at the first
// dropped run's start works because AddRun gives each run a higher start than the one before. A
// mark at or past the end leaves that list as it is.
void TPageText::Truncate(TMark mark)
{
    if (mark.runs < runs_.size()) {
        chars_.resize(runs_[mark.runs].at);
        runs_.resize(mark.runs);
    }
    if (mark.blocks < blocks_.size())
        blocks_.resize(mark.blocks);
    // The root and body blocks are reused across Add calls. A dropped one is forgotten, and a kept
    // one has its end clamped so its span never reaches past the runs that remain.
    for (std::int32_t* shared : {&rootBlock_, &bodyBlock_}) {
        if (*shared >= static_cast<std::int32_t>(blocks_.size()))
            *shared = -1;
        else if (*shared >= 0)
            blocks_[static_cast<std::size_t>(*shared)].end =
                std::min(blocks_[static_cast<std::size_t>(*shared)].end, static_cast<std::uint32_t>(runs_.size()));
    }
    // A selection that pointed into removed runs, or past a shortened run, becomes empty.
    if (!Valid(anchor_) || !Valid(focus_))
        anchor_ = focus_ = TTextPlace{};
}

// Cuts off everything from the mark and hands it back with the root and body ids current at the
// cut, so PutTail can rebase it onto whatever text exists by then.
TPageText::TTail TPageText::TakeTail(TMark from)
{
    TTail tail;
    tail.from = from;
    tail.root = rootBlock_;
    tail.body = bodyBlock_;
    if (from.runs < runs_.size()) {
        tail.chars = chars_.substr(runs_[from.runs].at);
        tail.runs.assign(runs_.begin() + static_cast<std::ptrdiff_t>(from.runs), runs_.end());
    }
    if (from.blocks < blocks_.size())
        tail.blocks.assign(blocks_.begin() + static_cast<std::ptrdiff_t>(from.blocks), blocks_.end());
    Truncate(from);
    return tail;
}

// Re-appends a tail, rebasing three kinds of index. Character starts move from the tail's first
// start to the current length of chars_, run indices from tail.from.runs to the current run count,
// and block ids at or past tail.from.blocks to after the current blocks. For example, with
// tail.from.blocks 5 and 3 blocks now, id 7 becomes 5.
void TPageText::PutTail(TTail tail, int dy)
{
    const auto runs = static_cast<std::uint32_t>(runs_.size());
    const auto blocks = static_cast<std::int32_t>(blocks_.size());
    const auto chars = static_cast<std::uint32_t>(chars_.size());
    // Equals the offset at which TakeTail cut chars_, so tail.chars lines up with the rebased
    // starts.
    const std::uint32_t charsFrom = tail.runs.empty() ? 0 : tail.runs.front().at;
    const auto tailBlocks = static_cast<std::int32_t>(tail.from.blocks);
    // The tail's own blocks follow the text's; the shared ones are the
    // text's own.
    const auto block = [&](std::int32_t id) {
        if (id >= tailBlocks)
            return id - tailBlocks + blocks;
        // Ids below the cut are either the tail's recorded root or body, which map to today's root
        // or body, or an earlier block kept as it is. -1 stays -1.
        return id >= 0 && id == tail.root ? rootBlock_ : id >= 0 && id == tail.body ? bodyBlock_ : id;
    };
    for (TTextRun run : tail.runs) {
        run.at = run.at - charsFrom + chars;
        run.box.top += dy;
        run.box.bottom += dy;
        run.block = block(run.block);
        run.cell = block(run.cell);
        run.row = block(run.row);
        runs_.push_back(run);
    }
    chars_.append(tail.chars);
    const auto runsFrom = static_cast<std::uint32_t>(tail.from.runs);
    for (TBlock moved : tail.blocks) {
        moved.first = moved.first - runsFrom + runs;
        moved.end = moved.end - runsFrom + runs;
        blocks_.push_back(moved);
    }
    // The shared root and body enclose everything appended, so their spans now run to the new end.
    for (const std::int32_t shared : {rootBlock_, bodyBlock_})
        if (shared >= 0)
            blocks_[static_cast<std::size_t>(shared)].end = static_cast<std::uint32_t>(runs_.size());
}

// Cuts back to a default mark, then empties the selection, even if Truncate left it valid.
void TPageText::Clear()
{
    Truncate(TMark{});
    anchor_ = focus_ = TTextPlace{};
}

// Refuses any end that does not name an existing place, and leaves the old selection untouched.
// Unlike Set, it returns true whenever both ends are stored, changed or not.
bool TPageText::Select(TTextPlace anchor, TTextPlace focus)
{
    if (!Valid(anchor) || !Valid(focus))
        return false;
    anchor_ = anchor;
    focus_ = focus;
    return true;
}

// Collapses both ends onto the place nearest the point, and reports whether HasSelection held
// before the collapse.
bool TPageText::SelectFrom(int x, int y)
{
    const bool had = HasSelection();
    anchor_ = focus_ = PlaceAt(x, y).place;
    return had;
}

// Moves only the focus, anchoring there too when no anchor exists yet. It returns true only when
// the focus actually moved.
bool TPageText::SelectTo(int x, int y)
{
    const TTextPlace place = PlaceAt(x, y).place;
    if (anchor_.run < 0)
        anchor_ = place;
    const bool changed = place != focus_;
    focus_ = place;
    return changed;
}

// Hidden runs are skipped. With no shown run at all, nothing counts as below.
bool TPageText::ShownBelow(int y) const
{
    // The runs go in reading order: the last shown one is the lowest.
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run)
        if (run->shown)
            return run->box.top > y;
    return false;
}

// Returns the index of the first shown run at or after from whose bottom passes y, or -1. Because
// of reading order, every later shown run sits no higher.
int TPageText::FirstShownBelow(int y, std::size_t from) const
{
    for (std::size_t run = from; run < runs_.size(); ++run)
        if (runs_[run].shown && runs_[run].box.bottom > y)
            return static_cast<int>(run);
    return -1;
}

// Selects the stretch of same-class characters around the hit character within the hit run. It
// returns Set's changed flag.
bool TPageText::SelectWord(int x, int y)
{
    const THit hit = PlaceAt(x, y);
    if (hit.place.run < 0)
        return Set(TTextPlace{}, TTextPlace{});
    const std::u16string_view text = Text(runs_[static_cast<std::size_t>(hit.place.run)]);
    const int length = static_cast<int>(text.size());
    // A hit past the last character takes the last one. The max keeps the upper bound from
    // dropping below zero, which std::clamp does not allow.
    const int at = std::clamp(hit.character, 0, std::max(length - 1, 0));
    if (length == 0)
        return Set(hit.place, hit.place);
    // For example, in the run "don't" clicked on 'n', the apostrophe sits between two letters and
    // classes as Letter, so the selection spans all five characters.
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
    // to is exclusive: offsets name the gaps between characters, so {run, to} sits just after the
    // last one taken.
    int to = at + 1;
    while (to < length && same(to))
        ++to;
    return Set(TTextPlace{hit.place.run, from}, TTextPlace{hit.place.run, to});
}

// Selects the whole span of the block that holds the hit run, from the start of its first run to
// the end of its last. The block's end is an exclusive run index.
bool TPageText::SelectParagraph(int x, int y)
{
    const THit hit = PlaceAt(x, y);
    if (hit.place.run < 0)
        return Set(TTextPlace{}, TTextPlace{});
    // The runs inside a block follow each other: the block's span.
    const TBlock& block = blocks_[static_cast<std::size_t>(runs_[static_cast<std::size_t>(hit.place.run)].block)];
    const int first = static_cast<int>(block.first);
    const int last = static_cast<int>(block.end) - 1;
    return Set(TTextPlace{first, 0}, TTextPlace{last, static_cast<int>(runs_[static_cast<std::size_t>(last)].length)});
}

// The range runs from the first shown run to the last. Hidden runs in between fall inside it, but
// SelectedText and DrawSelection skip them.
bool TPageText::SelectAll()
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
    return Set(TTextPlace{first, 0}, TTextPlace{last, static_cast<int>(runs_[static_cast<std::size_t>(last)].length)});
}

// Walks the runs between the ordered ends and joins their selected text. Separators wait in
// pending and are written only before the next word, so leading and trailing separators are
// dropped. For example, two cells "a" and "b" in one row give "a\tb", and two paragraphs "x" and
// "y" give "x\ny".
std::u16string TPageText::SelectedText() const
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
        // Crossing into another block upgrades an empty or single-blank separator into a tab
        // between cells of the same row, or into a newline otherwise. A newline already pending
        // from a break is kept.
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
            // A selected break turns a pending blank or tab into a newline and adds to any
            // newlines already pending, so two breaks give "\n\n".
            if (begin < end)
                pending = (pending == u" " || pending == u"\t" ? std::u16string() : pending) + u"\n";
            continue;
        }
        if (run.kind == TTextRun::Blank) {
            // Remembers that a shown blank was selected, and asks for one space between words
            // unless a stronger separator is already pending.
            blank = blank || (run.shown && begin < end);
            if (!out.empty() && pending.empty())
                pending = u" ";
            continue;
        }
        // Hidden or unselected runs add no text, although their block has already counted above.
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

// Paints the selected part of each shown run that meets the clip, with x and y moving page
// coordinates onto the device. The extents turn offsets into pixel edges. Each run gets its own
// brush, deleted at once, and the run's font is selected only while its text is drawn.
void TPageText::DrawSelection(HDC dc, int x, int y, const RECT& clip) const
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
        // Blanks get only the fill; word text is redrawn over the fill in the highlight text
        // colour.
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

// Carries another layout's selection onto this one by matching word runs. It fails when the other
// layout has no words, when its words do not fit, or when any matched text differs.
bool TPageText::TakeSelectionOf(const TPageText& end, std::optional<TMark> at)
{
    if (!end.HasSelection())
        return false;
    // The two layouts give the same words, and the same runs inside a
    // block; the blanks and breaks between the body's blocks may differ
    // where the end was cut. Words are matched from the end.
    const auto words = [](const TPageText& text) {
        std::vector<int> at;
        for (std::size_t i = 0; i < text.runs_.size(); ++i)
            if (text.runs_[i].kind == TTextRun::Word)
                at.push_back(static_cast<int>(i));
        return at;
    };
    const std::vector<int> endWords = words(end);
    const std::vector<int> ownWords = words(*this);
    // With a mark, matching starts at the first own word run at or after at->runs. Without one,
    // the other layout's words align with this text's last words.
    const std::size_t base =
        at ? static_cast<std::size_t>(std::lower_bound(ownWords.begin(), ownWords.end(), static_cast<int>(at->runs)) -
                                      ownWords.begin())
           : ownWords.size() - std::min(endWords.size(), ownWords.size());
    if (endWords.empty() || base + endWords.size() > ownWords.size())
        return false;
    for (std::size_t i = 0; i < endWords.size(); ++i)
        if (Text(runs_[static_cast<std::size_t>(ownWords[base + i])]) !=
            end.Text(end.runs_[static_cast<std::size_t>(endWords[i])]))
            return false;
    // Maps a place from the last word run at or before it. For example, with end words at runs 2,
    // 5 and 8 matched to own runs 6, 9 and 11, end place {6, 1} lies one run after word 5 and
    // becomes {10, 1}, provided own run 10 has the same kind and text and both runs stay in one
    // block.
    const auto moved = [&](TTextPlace place) -> std::optional<TTextPlace> {
        if (place.run < 0 || static_cast<std::size_t>(place.run) >= end.runs_.size())
            return std::nullopt;
        const TTextRun& run = end.runs_[static_cast<std::size_t>(place.run)];
        // The word at or before the place in its block: the place stands
        // as far after it.
        const auto before = std::upper_bound(endWords.begin(), endWords.end(), place.run);
        if (before != endWords.begin()) {
            const int word = *(before - 1);
            bool sameBlock = true;
            for (int i = word; i <= place.run && sameBlock; ++i)
                sameBlock = end.runs_[static_cast<std::size_t>(i)].block == run.block;
            const int own = ownWords[base + static_cast<std::size_t>(before - 1 - endWords.begin())] + place.run - word;
            if (sameBlock && static_cast<std::size_t>(own) < runs_.size() &&
                runs_[static_cast<std::size_t>(own)].kind == run.kind &&
                Text(runs_[static_cast<std::size_t>(own)]) == end.Text(run))
                return TTextPlace{own, place.offset};
        }
        // Between the body's blocks: at the start of the next word.
        if (before != endWords.end())
            return TTextPlace{ownWords[base + static_cast<std::size_t>(before - endWords.begin())], 0};
        // A place after the last word lands at the end of the last matched word.
        const int last = ownWords[base + endWords.size() - 1];
        return TTextPlace{last, static_cast<int>(runs_[static_cast<std::size_t>(last)].length)};
    };
    const std::optional<TTextPlace> anchor = moved(end.anchor_);
    const std::optional<TTextPlace> focus = moved(end.focus_);
    return anchor && focus && Select(*anchor, *focus);
}

// The view points into chars_, so it goes stale once chars_ grows or is cut.
std::u16string_view TPageText::Text(const TTextRun& run) const
{
    return std::u16string_view(chars_).substr(run.at, run.length);
}

// Stores both ends without checking them, and reports whether either one changed.
bool TPageText::Set(TTextPlace anchor, TTextPlace focus)
{
    const bool changed = anchor != anchor_ || focus != focus_;
    anchor_ = anchor;
    focus_ = focus;
    return changed;
}

// Describes a place relative to run from in a form that survives rebuilding: how many word runs
// lie from from through the place's run, how many runs past the last of them the place sits, its
// kind, and its offset. With no word run before it, after counts from from itself.
std::optional<TWordPlace> TPageText::WordPlace(std::size_t from, TTextPlace place) const
{
    if (!Valid(place) || place.run < 0 || static_cast<std::size_t>(place.run) < from)
        return std::nullopt;
    TWordPlace counted;
    counted.offset = place.offset;
    counted.kind = runs_[static_cast<std::size_t>(place.run)].kind;
    std::size_t word = from;
    for (std::size_t run = from; run <= static_cast<std::size_t>(place.run); ++run)
        if (runs_[run].kind == TTextRun::Word) {
            ++counted.words;
            word = run;
        }
    // For example, with from 0 and runs Word, Blank, Word, Blank, a place in run 3 raises words
    // twice and gets after 1 and kind Blank.
    counted.after = place.run - static_cast<int>(word);
    return counted;
}

// Undoes WordPlace. It stops at the word run that has place.words word runs before it, counting
// from from, then steps after runs on and checks the kind and the offset. A negative words skips
// the walk, so after counts from from.
std::optional<TTextPlace> TPageText::PlaceOfWords(std::size_t from, TWordPlace place) const
{
    std::size_t run = from;
    for (int words = place.words; words >= 0 && run < runs_.size(); ++run)
        if (runs_[run].kind == TTextRun::Word && words-- == 0)
            break;
    const std::size_t at = run + static_cast<std::size_t>(place.after);
    if (run >= runs_.size() || at >= runs_.size() || runs_[at].kind != place.kind)
        return std::nullopt;
    const TTextPlace found{static_cast<int>(at), place.offset};
    if (!Valid(found))
        return std::nullopt;
    return found;
}

// The empty place has no run and offset 0. Otherwise the offset may run from 0 up to and including
// the length, which is the gap after the last character.
bool TPageText::Valid(TTextPlace place) const
{
    if (place.run < 0)
        return place.offset == 0;
    return static_cast<std::size_t>(place.run) < runs_.size() && place.offset >= 0 &&
           static_cast<std::uint32_t>(place.offset) <= runs_[static_cast<std::size_t>(place.run)].length;
}

// Walks the tree depth-first and skips display:none subtrees. Text elements become runs, break
// elements become a Break run holding "\n", and every element that is not inline opens a block.
void TPageText::Collect(const litehtml::element::ptr& element, std::int32_t block, std::int32_t cell, std::int32_t row,
                        int dy)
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
        // For a table cell, the cell is its own block and the row is the block around it, so
        // SelectedText can tell neighbouring cells of one row apart.
        if (display == litehtml::display_table_cell) {
            cell = opened;
            row = around;
        }
    }
    const std::size_t children = element->get_children_count();
    for (std::size_t i = 0; i < children; ++i)
        Collect(element->get_child(static_cast<int>(i)), block, cell, row, dy);
    // The end is set only after the children, so the span covers every descendant run; a reused
    // root or body block is stretched to the new end.
    if (opened >= 0)
        blocks_[static_cast<std::size_t>(opened)].end = static_cast<std::uint32_t>(runs_.size());
}

// The element without a parent and the body each get one block for the whole text, reused by later
// Add calls. Every other element gets a fresh block that starts empty at the current run count.
std::int32_t TPageText::OpenBlock(const litehtml::element& element)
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

// Each run starts where chars_ currently ends, so starts rise in run order, as Truncate and
// TakeTail expect.
void TPageText::AddRun(TTextRun& run, std::u16string_view text)
{
    run.at = static_cast<std::uint32_t>(chars_.size());
    run.length = static_cast<std::uint32_t>(text.size());
    chars_.append(text);
    runs_.push_back(run);
}

void TPageText::AddText(litehtml::el_text& text, std::int32_t block, std::int32_t cell, std::int32_t row, int dy)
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
    // Collapsible white space copies as a single blank, a break as "\n", and words and kept blanks
    // as their drawn text in UTF-16.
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
    run.box = ToRect(box, dy);
    // Hidden runs are still stored, so run indices keep matching the layout's order.
    run.shown = run.kind != TTextRun::Break && !text.skip() && text.get_visibility() == litehtml::visibility_visible &&
                box.width > 0 && box.height > 0 && !characters.empty();
    AddRun(run, characters);
}

// extents[i] is the pixel width of the first i characters, with extents[0] set to 0. Its length +
// 1 entries give every gap a position, and an empty run yields just {0}.
std::vector<int> TPageText::Extents(const TTextRun& run) const
{
    std::vector<int> extents(run.length + 1, 0);
    HGDIOBJ old = SelectObject(measureDc_, run.font);
    SIZE size{};
    GetTextExtentExPointW(measureDc_, Text(run).data(), static_cast<int>(run.length), 0, nullptr, extents.data() + 1,
                          &size);
    SelectObject(measureDc_, old);
    return extents;
}

// Picks the shown run nearest the point, by vertical distance first and horizontal distance on a
// tie, with 0 meaning inside the box. Boxes are half-open: with top 10 and bottom 20, y = 20 is 1
// away and y = 5 is 5 away. It returns an empty hit when no run is shown.
TPageText::THit TPageText::PlaceAt(int x, int y) const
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
    // gap is the nearest character edge, with the first one winning a tie. character is the last
    // character whose left edge lies at or before the point, capped at the last one. With extents
    // 0, 7, 14 and a point 10 along, both come out as 1.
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

// Snapshots the selection's places, plus its text when keeping Text, so the destructor can decide
// whether to restore them.
TSelectionKeeper::TSelectionKeeper(TPageText& text, TKeep keep) : text_(text), keep_(keep)
{
    std::tie(anchor_, focus_) = text.Selection();
    if (keep == Text)
        selected_ = text.SelectedText();
}

// In Places mode, the old places return if they are still valid. In Text mode, they return only if
// the selection was non-empty and the same places still give identical text. Anything else clears
// the selection.
TSelectionKeeper::~TSelectionKeeper()
{
    const bool kept = keep_ == Places
                          ? text_.Select(anchor_, focus_)
                          : !selected_.empty() && text_.Select(anchor_, focus_) && text_.SelectedText() == selected_;
    if (!kept)
        text_.Select(TTextPlace{}, TTextPlace{});
}

}  // namespace html
