// THtmlContainer: a page that ends in one long table of rows (an order
// page) laid out by pieces of its rows, with the columns of the whole
// table (see "A table laid out by pieces of its rows" in HtmlContainer.h).
#include "platform/vcl/HtmlContainer.h"

#include "platform/vcl/HtmlStyle.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace html {

namespace {

// How many rows, the widest by their text, each column's width is read
// from: two, as the text's width is reckoned glyph by glyph, which may put
// a row a pixel from where its laid-out words put it.
constexpr std::size_t kWidestRows = 2;

// How many sets of rows the columns' widths are remembered for.
constexpr std::size_t kWidthsMemo = 4;

// What a cell found wider than its text made it counts as, more than its
// width (see Widen): more than any text's.
constexpr int LaidOutWider = 1 << 28;

// How often a load's columns are widened at most: after that a row that
// still needs more is laid out as it is.
constexpr int MostWidenings = 8;

// The table that ends the body of `document`, when the view made it.
TTableElement* LastTable(const litehtml::document& document)
{
    const litehtml::element::ptr root = const_cast<litehtml::document&>(document).root();
    litehtml::element::ptr body;
    for (std::size_t i = 0; root && i < root->get_children_count(); ++i)
        if (const litehtml::element::ptr child = root->get_child(static_cast<int>(i)); child->is_body())
            body = child;
    TTableElement* table = nullptr;
    for (std::size_t i = 0; body && i < body->get_children_count(); ++i)
        if (auto* element = dynamic_cast<TTableElement*>(body->get_child(static_cast<int>(i)).get()))
            table = element;
    return table;
}

}  // namespace

int THtmlContainer::TextWidth(std::string_view text, litehtml::uint_ptr font)
{
    auto [at, made] = advances_.try_emplace(font);
    std::array<int, 128>& advance = at->second;
    if (made)
        advance.fill(-1);
    int width = 0;
    bool space = false;
    bool started = false;
    const auto glyph = [&](unsigned char c) {
        if (advance[c] < 0) {
            const char one[2] = {static_cast<char>(c), 0};
            advance[c] = text_width(one, font);
        }
        return advance[c];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (std::isspace(byte) != 0) {
            space = started;
            continue;
        }
        if (space)
            width += glyph(' ');
        space = false;
        started = true;
        if (byte < 128) {
            width += glyph(byte);
            continue;
        }
        // Beyond ASCII: the character's advance, as its UTF-8 names it
        // (the text measured whole where it is no UTF-8).
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) {
            const std::string whole(text);
            return text_width(whole.c_str(), font);
        }
        const std::string one(text.substr(i, length));
        auto [known, added] = wideAdvances_.try_emplace(std::pair{font, one}, 0);
        if (added)
            known->second = text_width(one.c_str(), font);
        width += known->second;
        i += length - 1;
    }
    return width;
}

litehtml::document::ptr THtmlContainer::LayOutTableRows(std::string_view page, const TTableRows& table,
                                                        std::string_view rows, bool withStart,
                                                        const std::vector<int>* widths, TTableElement*& element)
{
    const std::string_view head = page.substr(0, headEnd_);
    // The first piece holds the body's start, the table's start tag in it;
    // the others the tag alone before their rows.
    const std::string_view start = withStart ? page.substr(headEnd_, table.starts.front() - headEnd_)
                                             : page.substr(table.tag, table.tagEnd - table.tag);
    std::string text;
    text.reserve(head.size() + start.size() + rows.size());
    text.append(head).append(start).append(rows);
    laidOut_ += text.size();
    laidOutAll_ += text.size();
    spent_ += text.size();
    litehtml::document::ptr document = litehtml::document::createFromUTF8(text.c_str(), this, &SharedContext());
    element = LastTable(*document);
    if (element == nullptr)
        return nullptr;
    if (widths != nullptr)
        element->KeepColumnWidths(*widths);
    document->render(std::max(viewWidth_, 1));
    return document;
}

std::optional<THtmlContainer::TRowTable> THtmlContainer::ReadRowTable(std::string_view page, const TRowTable* before,
                                                                      std::vector<TRowsDocument>* first)
{
    if (page.size() - headEnd_ < KeptPieceBytes)
        return std::nullopt;
    // A body that ends in one long table has no cut in its last bytes; one
    // with a cut there (a chat room, a cut between every two blocks) is
    // passed over at the cost of a look, not read whole.
    if (NextCut(page, page.size() - KeptPieceBytes) < page.size())
        return std::nullopt;
    TRowTable found;
    TRowCells cells;
    // The rows as written, at the cost of a look at them; else as the
    // engine's reader reads them.
    if ((!ScanTableRows(page, headEnd_, found.rows, cells) &&
         !ReadTableRows(page.substr(0, headEnd_), page.substr(headEnd_), headEnd_, found.rows, &cells)) ||
        found.rows.Count() < 2 || found.rows.starts.front() < found.rows.tagEnd)
        return std::nullopt;
    // The fonts of the columns' cells, from the table's first rows (a page
    // read again has the same head: its fonts stay).
    const std::size_t columns = cells.front().size();
    if (before != nullptr && before->fonts.size() == columns) {
        found.fonts = before->fonts;
    } else {
        const std::vector<std::size_t>& starts = found.rows.starts;
        TTableElement* table = nullptr;
        const litehtml::document::ptr document =
            LayOutTableRows(page, found.rows, page.substr(starts[0], starts[2] - starts[0]), true, nullptr, table);
        if (!document)
            return std::nullopt;
        for (std::size_t c = 0; c < table->ColumnWidths().size(); ++c)
            found.fonts.push_back(table->ColumnFont(static_cast<int>(c)));
        // Laid out again at the columns' widths, the same rows make the
        // first piece (AddRows).
        if (first != nullptr)
            first->push_back({headEnd_, starts[2], document});
    }
    if (!Measure(found, cells, 0) || !TakeWidths(page, found, before)) {
        if (first != nullptr)
            first->clear();
        return std::nullopt;
    }
    return found;
}

void THtmlContainer::FindRowTable()
{
    if (readAhead_ && readAhead_->width == viewWidth_ && readAhead_->source == source_) {
        rowTable_ = std::move(readAhead_->table);
        rowsDocuments_ = std::move(readAhead_->first);
    } else
        rowTable_ = ReadRowTable(source_, nullptr, &rowsDocuments_);
    readAhead_.reset();
}

void THtmlContainer::ReadAhead(std::string_view bytes, const AnsiString& url, int width)
{
    readAhead_.reset();
    TReadAhead ahead;
    ahead.width = std::max(width, 1);
    const TPageDecoding decoding(bytes);
    if (decoding.Identity()) {
        ahead.source.assign(bytes);
    } else {
        decoding.Decode(bytes, ahead.source);
        ahead.raw.assign(bytes);
    }
    // Read as its layout will read it: against the page's own head and
    // address, at the width it will be laid out at (this container shows
    // nothing yet: the load that follows sets the rest).
    pageUrl_ = url_ = url;
    headEnd_ = HeadEnd(ahead.source);
    viewWidth_ = ahead.width;
    piecesRuledOut_ = false;
    std::optional<TRowTable> table;
    if (MayBeCut(ahead.source, headEnd_))
        table = ReadRowTable(ahead.source, nullptr, &ahead.first);
    if (!table || piecesRuledOut_)
        return;
    ahead.table = std::move(*table);
    readAhead_ = std::move(ahead);
}

std::optional<THtmlContainer::TRowTable> THtmlContainer::ReadChangedRowTable(std::string_view bytes,
                                                                             std::size_t& unchanged)
{
    TRowChange change;
    TRowCells texts;
    const TRowTable& before = *rowTable_;
    unchanged = source_.size();
    if (!ReadChangedRows(source_, bytes, headEnd_, before.rows, change, &texts) ||
        MayChangeThePage(bytes.substr(change.from, change.to - change.from)))
        return ReadRowTable(bytes, &before);
    unchanged = before.rows.starts[change.last];
    // The rows before the change, the new ones, and those after, moved by
    // what the change added.
    TRowTable found;
    found.fonts = before.fonts;
    const std::vector<std::size_t>& starts = before.rows.starts;
    const auto first = static_cast<std::ptrdiff_t>(change.first);
    const auto last = static_cast<std::ptrdiff_t>(change.last);
    found.rows.tag = before.rows.tag;
    found.rows.tagEnd = before.rows.tagEnd;
    found.rows.starts.assign(starts.begin(), starts.begin() + first);
    found.rows.starts.insert(found.rows.starts.end(), change.added.starts.begin(), change.added.starts.end());
    for (auto at = starts.begin() + last; at != starts.end(); ++at)
        found.rows.starts.push_back(*at + bytes.size() - source_.size());
    found.measured.assign(before.measured.begin(), before.measured.begin() + first);
    if (!Measure(found, texts, found.measured.size()))
        return std::nullopt;
    found.measured.insert(found.measured.end(), before.measured.begin() + last, before.measured.end());
    if (found.rows.Count() < 2 || !TakeWidths(bytes, found, &before))
        return std::nullopt;
    return found;
}

bool THtmlContainer::Measure(TRowTable& found, const TRowCells& texts, std::size_t at)
{
    const std::size_t columns = found.fonts.size();
    found.measured.resize(at);
    for (const std::vector<std::string>& row : texts) {
        // Every row has a cell in every column: a piece's table has the
        // columns of the whole.
        if (row.size() != columns)
            return false;
        std::vector<int>& widths = found.measured.emplace_back(columns, 0);
        for (std::size_t c = 0; c < columns; ++c)
            if (found.fonts[c] != 0)
                widths[c] = TextWidth(row[c], found.fonts[c]);
    }
    return true;
}

bool THtmlContainer::TakeWidths(std::string_view page, TRowTable& found, const TRowTable* before)
{
    const std::size_t columns = found.fonts.size();
    const std::vector<std::size_t>& starts = found.rows.starts;
    // Each column's widest rows by their text: with the first rows (a
    // heading) they give the columns the widths all the rows give them.
    std::vector<std::vector<std::pair<int, std::size_t>>> widest(columns);
    for (std::size_t row = 0; row < found.measured.size(); ++row) {
        for (std::size_t c = 0; c < columns; ++c) {
            std::vector<std::pair<int, std::size_t>>& best = widest[c];
            const int width = found.measured[row][c];
            if (best.size() == kWidestRows && width <= best.back().first)
                continue;
            if (best.size() == kWidestRows)
                best.pop_back();
            best.insert(std::upper_bound(best.begin(), best.end(), std::pair{width, row},
                                         [](const auto& a, const auto& b) { return a.first > b.first; }),
                        {width, row});
        }
    }
    std::vector<std::size_t> picked = {0, 1};
    for (const auto& best : widest)
        for (const auto& [width, row] : best)
            picked.push_back(row);
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    found.widest.clear();
    for (const std::size_t row : picked)
        found.widest.append(page.substr(starts[row], starts[row + 1] - starts[row]));
    // The same rows as before give the same widths.
    if (before != nullptr && found.widest == before->widest &&
        page.substr(headEnd_, starts.front() - headEnd_) ==
            std::string_view(source_).substr(headEnd_, before->rows.starts.front() - headEnd_)) {
        found.widths = before->widths;
        return true;
    }
    // So do the same rows under the same start at the same width as a
    // little before (a notice's new row, then the row gone again).
    std::string key = std::to_string(viewWidth_);
    key.append(1, '\n').append(page.substr(0, starts.front())).append(found.widest);
    const auto known =
        std::find_if(widthsMemo_.begin(), widthsMemo_.end(), [&key](const auto& memo) { return memo.first == key; });
    if (known != widthsMemo_.end()) {
        found.widths = known->second;
        std::rotate(known, known + 1, widthsMemo_.end());
        return true;
    }
    // The rows must lie one on the other in the table, as pieces place
    // them.
    TTableElement* table = nullptr;
    const litehtml::document::ptr document = LayOutTableRows(page, found.rows, found.widest, true, nullptr, table);
    if (!document || !table->RowsAbut() || table->margin_top() != 0 || table->margin_bottom() != 0 ||
        table->ColumnWidths().size() != columns)
        return false;
    found.widths = table->ColumnWidths();
    if (widthsMemo_.size() == kWidthsMemo)
        widthsMemo_.erase(widthsMemo_.begin());
    widthsMemo_.emplace_back(std::move(key), found.widths);
    return true;
}

bool THtmlContainer::AddRows(std::size_t pieceBytes, std::size_t limit, std::size_t from)
{
    const std::size_t budget = 3 * source_.size() + 65536;
    const TTableRows& rows = rowTable_->rows;
    const std::vector<std::size_t>& starts = rows.starts;
    const std::size_t count = rows.Count();
    const bool first = pieces_.Empty() && from == 0;
    const std::size_t at = pieces_.Empty() && from != 0 ? from : LaidTo();
    // The top meets an end laid out apart where the end begins.
    if (EndApart() && at < endFrom_)
        limit = std::min(limit, endFrom_);
    // A piece near the top keeps its document for the columns' next widths.
    const auto add = [this](TPiece& piece, const litehtml::document::ptr& document) {
        if (piece.top < 2 * std::max(viewHeight_, 1))
            piece.rowsDocument = document;
        changedFrom_ = std::min(changedFrom_, piece.top + (piece.inked ? std::min(piece.ink.top(), 0) : 0));
        pieces_.Add(std::move(piece));
    };
    // The rows of a document kept from before the columns' widths changed:
    // laid out again at the new widths.
    if (const auto kept = std::find_if(rowsDocuments_.begin(), rowsDocuments_.end(),
                                       [at](const TRowsDocument& document) { return document.begin == at; });
        kept != rowsDocuments_.end()) {
        const litehtml::document::ptr document = std::move(kept->document);
        const std::size_t end = kept->end;
        rowsDocuments_.erase(kept);
        TTableElement* table = LastTable(*document);
        TPiece piece;
        if (table != nullptr) {
            table->KeepColumnWidths(rowTable_->widths);
            document->render(std::max(viewWidth_, 1));
            if (Widen(*table, RowAt(at))) {
                table->KeepColumnWidths(rowTable_->widths);
                document->render(std::max(viewWidth_, 1));
            }
            if (table->RowsAbut() && TakePiece(document, at, end, TPieceEnd::Clean, piece)) {
                add(piece, document);
                return true;
            }
        }
    }
    // Up to the rows of the next kept document at most: it lays them out.
    for (const TRowsDocument& kept : rowsDocuments_)
        if (kept.begin > at)
            limit = std::min(limit, kept.begin);
    // And up to where a selection kept apart begins: a piece begins there.
    if (kept_ && kept_->from > at)
        limit = std::min(limit, kept_->from);
    // The rows from `at` on, `pieceBytes` of them or more (a screen's rows
    // are a few kilobytes: pieces of rows are smaller than others); the
    // last piece takes the rest of the page.
    const std::size_t bytes = std::max<std::size_t>(pieceBytes / 4, 1024);
    std::size_t next =
        first ? 1 : static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), at) - starts.begin()) + 1;
    while (next < count && starts[next] < at + bytes && starts[next] < limit)
        ++next;
    const std::size_t end = next < count ? starts[next] : source_.size();
    const std::size_t begin = first ? starts.front() : at;
    TTableElement* table = nullptr;
    const litehtml::document::ptr document = LayOutTableRows(
        source_, rows, std::string_view(source_).substr(begin, end - begin), first, &rowTable_->widths, table);
    if (!document)
        return false;
    // A row wider than its text made it (a larger font or a picture in a
    // cell): the columns' widths read again with it, and the piece laid
    // out again at them (the pieces before it are, once this layout ends).
    if (Widen(*table, RowAt(begin))) {
        table->KeepColumnWidths(rowTable_->widths);
        document->render(std::max(viewWidth_, 1));
    }
    TPiece piece;
    if (!TakePiece(document, at, end, TPieceEnd::Clean, piece) || !table->RowsAbut())
        return false;
    add(piece, document);
    return spent_ <= budget;
}

std::size_t THtmlContainer::RowAt(std::size_t at) const
{
    const std::vector<std::size_t>& starts = rowTable_->rows.starts;
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), at) - starts.begin());
}

bool THtmlContainer::Widen(const TTableElement& table, std::size_t firstRow)
{
    const std::vector<TTableElement::TWiderCell> wider = table.CellsWiderThanKept();
    if (wider.empty() || widenings_ >= MostWidenings)
        return false;
    ++widenings_;
    // Such a cell counts as wider than any text, by what it needs: it is
    // among its column's widest rows from now on.
    TRowTable& found = *rowTable_;
    for (const TTableElement::TWiderCell& cell : wider) {
        const std::size_t row = firstRow + static_cast<std::size_t>(cell.row);
        const auto column = static_cast<std::size_t>(cell.column);
        if (row < found.measured.size() && column < found.measured[row].size())
            found.measured[row][column] = std::max(found.measured[row][column], LaidOutWider + cell.width);
    }
    const std::vector<int> before = found.widths;
    if (!TakeWidths(source_, found, nullptr)) {
        found.widths = before;
        return false;
    }
    if (found.widths == before)
        return false;
    widened_ = true;
    return true;
}

void THtmlContainer::LayOutWidened()
{
    while (widened_ && rowTable_ && !live_) {
        widened_ = false;
        // As a notice that widens a column: the pieces laid out again (from
        // the documents they keep) as far as they reached, the end apart
        // where it stood.
        const int height = pieces_.Height();
        KeepSelection();
        while (!pieces_.Empty()) {
            TPiece& last = pieces_.Last();
            if (last.rowsDocument)
                rowsDocuments_.push_back({last.begin, last.end, std::move(last.rowsDocument)});
            DropLastPiece();
        }
        changedFrom_ = 0;
        repaintFrom_ = 0;
        if (EndApart()) {
            const std::size_t from = endFrom_;
            const bool last = EndIsLast();
            const std::size_t to = last ? source_.size() : EndTo();
            const int top = EndTop();
            const int bottom = endBottom_;
            const int endHeight = endPieces_.Height();
            if (LayOutEndFrom(from, to, last ? INT_MAX : endHeight))
                endBottom_ = last ? bottom : top + endPieces_.Height();
            else
                DropTheEnd();
        }
        if (!AddPiecesTo(std::max(height, 1), PieceBytes)) {
            DropPieces();
            LayOutWhole();
        }
        ShowKeptSelection();
    }
}

void THtmlContainer::KeepRowsDocuments(std::string_view bytes, std::size_t same, std::size_t unchanged,
                                       std::ptrdiff_t moved)
{
    const std::string_view old = source_;
    std::vector<TRowsDocument> kept;
    for (TRowsDocument& document : rowsDocuments_) {
        const std::size_t size = document.end - document.begin;
        std::size_t to = 0;
        if (document.end <= same)
            to = document.begin;
        else if (document.begin >= unchanged)
            to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(document.begin) + moved);
        else
            continue;
        if (to + size <= bytes.size() && bytes.substr(to, size) == old.substr(document.begin, size))
            kept.push_back({to, to + size, std::move(document.document)});
    }
    rowsDocuments_ = std::move(kept);
}

bool THtmlContainer::RowsShown(const AnsiString& url) const
{
    return loaded_ && rowTable_ && url == pageUrl_ && !live_ && !oneDocument_ && toCome_ == 0;
}

bool THtmlContainer::RowsInPlace(std::string_view text, const AnsiString& url) const
{
    return RowsShown(url) && text.size() > headEnd_ &&
           text.substr(0, headEnd_) == std::string_view(source_).substr(0, headEnd_);
}

bool THtmlContainer::MayReuseRows(std::string_view bytes, const AnsiString& url) const
{
    // Bytes read as the page shown's were, with the same head as given:
    // the same head once decoded, which is all a look at them needs.
    if (!RowsShown(url) || !TPageDecoding(bytes).ReadsAs(decoding_))
        return false;
    const std::string_view shown = Bytes();
    const std::size_t head = decoding_.BytesOf(shown, headEnd_);
    return bytes.size() > head && bytes.substr(0, head) == shown.substr(0, head);
}

std::size_t THtmlContainer::WhereNow(std::size_t at) const
{
    if (at <= reloadSame_)
        return at;
    if (at >= reloadUnchanged_)
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + reloadMoved_);
    return Cut(static_cast<std::size_t>(std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(reloadSame_),
                                                                 static_cast<std::ptrdiff_t>(at) + reloadMoved_)));
}

bool THtmlContainer::ReuseRows(std::string_view bytes, const AnsiString& url, std::string* owned)
{
    if (!RowsInPlace(bytes, url))
        return false;
    const std::size_t laidOut = laidOut_;
    laidOut_ = 0;
    spent_ = 0;
    std::size_t unchanged = 0;
    std::optional<TRowTable> table = ReadChangedRowTable(bytes, unchanged);
    if (!table) {
        laidOut_ = laidOut;
        return false;
    }
    // The pieces that end before the first byte changed stay, when the
    // columns keep their widths; those the change reaches are laid out
    // again, and those after it (their rows unchanged) move.
    const std::string_view old = source_;
    const std::size_t most = std::min(old.size(), bytes.size());
    const auto same = static_cast<std::size_t>(
        std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(most), bytes.begin()).first - old.begin());
    const bool sameWidths = table->widths == rowTable_->widths;
    const std::vector<TPiece>& pieces = pieces_.Pieces();
    std::size_t tailFrom = pieces.size();
    while (sameWidths && unchanged < old.size() && tailFrom > 0 && pieces[tailFrom - 1].begin >= unchanged &&
           pieces[tailFrom - 1].begin > same)
        --tailFrom;
    const auto moved = static_cast<std::ptrdiff_t>(bytes.size()) - static_cast<std::ptrdiff_t>(old.size());
    // Where a place of the old page stands in the new (once the new page
    // is the source).
    reloadSame_ = same;
    reloadUnchanged_ = unchanged;
    reloadMoved_ = moved;
    // An end laid out apart (End pressed, the thumb dragged) is set aside
    // while the top's pieces change, and put back where its rows now
    // stand: moved, where the change did not reach its rows and the
    // columns keep their widths, else laid out again there.
    const bool apart = EndApart();
    const std::size_t endFrom = endFrom_;
    const std::size_t endTo = EndTo();
    const bool endLast = EndIsLast();
    const int endBottom = endBottom_;
    const int endTop = EndTop();
    const int endHeight = endPieces_.Height();
    const bool endSelection = endSelection_;
    // Its documents join those the new layout may take again.
    THtmlPieceList::TTail endTail;
    std::optional<TPageText> endText;
    if (apart) {
        endTail = endPieces_.TakeTail(0);
        for (TPiece& piece : endTail.pieces)
            if (piece.rowsDocument)
                rowsDocuments_.push_back({piece.begin, piece.end, std::move(piece.rowsDocument)});
        endText.emplace(endText_);
        DropTheEnd();
    }
    const auto putTheEndBack = [&] {
        if (!apart)
            return;
        const std::size_t from = WhereNow(endFrom);
        // The top laid out past it: it is met from the top.
        if (from < LaidTo() + 2 * PieceBytes)
            return;
        if (sameWidths && (endTo <= same || endFrom >= unchanged)) {
            endPieces_.PutTail(std::move(endTail), 0, endFrom >= unchanged ? moved : 0, 0, 0);
            endText_ = std::move(*endText);
            endFrom_ = from;
            endBottom_ = endBottom;
            endSelection_ = endSelection;
            return;
        }
        const std::size_t to = endLast ? source_.size() : std::max(WhereNow(endTo), from);
        if (from >= source_.size() || !LayOutEndFrom(from, to, endLast ? INT_MAX : endHeight)) {
            DropTheEnd();
            return;
        }
        endBottom_ = endLast ? endBottom : endTop + endPieces_.Height();
    };
    THtmlPieceList::TTail tail;
    TPageText::TTail tailText;
    if (tailFrom < pieces.size()) {
        tailText = text_.TakeTail(pieces[tailFrom].text);
        tail = pieces_.TakeTail(tailFrom);
    }
    int changed = INT_MAX;
    while (!pieces_.Empty() && (!sameWidths || pieces_.Last().end > same || pieces_.Last().end >= old.size())) {
        TPiece& last = pieces_.Last();
        changed = last.top;
        if (last.rowsDocument)
            rowsDocuments_.push_back({last.begin, last.end, std::move(last.rowsDocument)});
        DropLastPiece();
    }
    KeepRowsDocuments(bytes, same, unchanged, moved);
    rowTable_ = std::move(table);
    if (owned != nullptr)
        source_.swap(*owned);
    else
        source_.assign(bytes);
    // A selection kept apart goes with its rows: the pieces laid out from
    // here on stop where its piece now begins.
    if (kept_)
        kept_->from = WhereNow(kept_->from);
    changedFrom_ = pieces_.Empty() ? 0 : std::min(changed, Height());
    if (!tail.pieces.empty()) {
        // The rows between, laid out again up to the first piece that moves.
        const std::size_t to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(tail.pieces.front().begin) + moved);
        while (LaidTo() < to)
            if (!AddRows(PieceBytes, to)) {
                Layout();
                return true;
            }
        if (LaidTo() != to) {
            Layout();
            return true;
        }
        const TPiece& above = pieces_.Last();
        const TPiece& below = tail.pieces.front();
        const int dy = above.top + above.bodyTop + above.height - below.bodyTop - below.top;
        const TPageText::TMark mark = text_.Mark();
        const std::ptrdiff_t runs =
            static_cast<std::ptrdiff_t>(mark.runs) - static_cast<std::ptrdiff_t>(tailText.from.runs);
        const std::ptrdiff_t blocks =
            static_cast<std::ptrdiff_t>(mark.blocks) - static_cast<std::ptrdiff_t>(tailText.from.blocks);
        text_.PutTail(std::move(tailText), dy);
        pieces_.PutTail(std::move(tail), dy, moved, runs, blocks);
        putTheEndBack();
        ShowKeptSelection();
        return true;
    }
    // The first screen, as a page loaded has it.
    if (!AddPiecesTo(std::max(viewHeight_, 1), PieceBytes))
        Layout();
    else
        putTheEndBack();
    ShowKeptSelection();
    return true;
}

}  // namespace html
