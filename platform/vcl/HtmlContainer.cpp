// THtmlContainer: loading and laying out (whole or in pieces), drawing,
// fonts, pictures, backgrounds, borders, clips and the rest of the
// engine's questions (see HtmlContainer.h).
#include "platform/vcl/HtmlContainer.h"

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
#include "platform/vcl/HtmlStyle.h"
#include "platform/vcl/HtmlView.h"
#include "platform/vcl/PngImage.h"

#include <litehtml/el_space.h>
#include <litehtml/el_text.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

namespace html {

namespace {

litehtml::element::ptr Body(const litehtml::document& document)
{
    const litehtml::element::ptr root = const_cast<litehtml::document&>(document).root();
    for (std::size_t i = 0; root && i < root->get_children_count(); ++i)
        if (const litehtml::element::ptr child = root->get_child(static_cast<int>(i)); child->is_body())
            return child;
    return nullptr;
}

}  // namespace

THtmlContainer::THtmlContainer(THtmlViewHost* host)
    : host_(host), measureDc_(CreateCompatibleDC(nullptr)), text_(measureDc_)
{}

THtmlContainer::~THtmlContainer()
{
    text_.Clear();
    live_.reset();
    for (const TFont& font : fonts_)
        DeleteObject(font.handle);
    DeleteDC(measureDc_);
}

void THtmlContainer::Reset(bool keepSource)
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
    toCome_ = 0;
    if (!keepSource)
        source_.clear();
    kept_.reset();
    // A page loaded afresh works its table's widths out afresh.
    widthsMemo_.clear();
    loaded_ = false;
    laidOut_ = 0;
    changedFrom_ = 0;
}

void THtmlContainer::DropPieces()
{
    text_.Truncate(TPageText::TMark{});
    pieces_.Clear();
    piecesRuledOut_ = false;
    rowTable_.reset();
    rowsDocuments_.clear();
    widened_ = false;
    DropTheEnd();
    movedFrom_ = INT_MAX;
    movedBy_ = 0;
    pressed_ = false;
}

void THtmlContainer::Load(std::string_view bytes, const AnsiString& url, std::string* owned, bool keptForRows)
{
    const TPageDecoding decoding(bytes);
    // A page in another character set is decoded once, for its rows read
    // in place and for its load alike: the source takes the decoded text.
    std::string decoded;
    if (!decoding.Identity()) {
        decoding.Decode(bytes, decoded);
        owned = &decoded;
    }
    const std::string_view text = decoding.Identity() ? bytes : std::string_view(decoded);
    rowsReused_ = false;
    widenings_ = 0;
    // Rows are read in place only on a page that reads as the page shown
    // (its source's places are the text's).
    const bool asShown = loaded_ && decoding.ReadsAs(decoding_);
    const auto keepBytes = [&] {
        if (!decoding_.Identity())
            raw_.assign(bytes);
        readAhead_.reset();
    };
    if (asShown && ReplaceRows(text, url, owned)) {
        keepBytes();
        return;
    }
    if (asShown && ReuseRows(text, url, owned)) {
        keepBytes();
        rowsReused_ = true;
        return;
    }
    // A selection kept apart for rows read in place, on a page that is
    // read afresh after all (its last ticket gone, it has no rows to read
    // by pieces): back on the page's text, and kept on its text as a page
    // read afresh keeps one, laid out as far as it reaches.
    std::optional<TSelectionKeeper> keeper;
    if (keptForRows && kept_) {
        ShowKeptSelection();
        kept_.reset();
        if (endSelection_ && endText_.HasSelection())
            LayOutTo(INT_MAX);
        if (text_.HasSelection())
            keeper.emplace(text_, TSelectionKeeper::Text);
    }
    const bool take = owned != nullptr;
    if (take)
        source_.swap(*owned);
    Reset(take);
    pageUrl_ = url_ = url;
    decoding_ = decoding;
    if (!take)
        source_.assign(bytes);
    if (!decoding_.Identity())
        raw_.assign(bytes);
    loaded_ = true;
    Layout();
    if (keeper)
        LayOutTo(INT_MAX);
}

void THtmlContainer::Layout()
{
    widened_ = false;
    widenings_ = 0;
    laidOut_ = 0;
    changedFrom_ = 0;
    text_.Truncate(TPageText::TMark{});
    live_.reset();
    DropPieces();
    if (oneDocument_ || !LayOutInPieces()) {
        DropPieces();
        LayOutWhole();
    }
    readAhead_.reset();
}

bool THtmlContainer::OnlyGrew(std::string_view bytes, const AnsiString& url) const
{
    const std::string_view shown = Bytes();
    return url == pageUrl_ && bytes.size() >= shown.size() &&
           std::memcmp(bytes.data(), shown.data(), shown.size()) == 0;
}

bool THtmlContainer::Grow(std::string_view bytes, const AnsiString& url)
{
    if (!OnlyGrew(bytes, url))
        return false;
    const std::string_view shown = Bytes();
    // Rows added at the end of a long table left open: the rows read alone,
    // not the piece again with them.
    return (!pieces_.Empty() && pieces_.Last().document && decoding_.Identity() && TPageDecoding(bytes).Identity() &&
            ReplaceRows(bytes, url, nullptr)) ||
           GrowBy(bytes.substr(shown.size()));
}

bool THtmlContainer::GrowBy(std::string_view added)
{
    if (!loaded_ || oneDocument_)
        return false;
    laidOut_ = 0;
    changedFrom_ = INT_MAX;
    if (added.empty())
        return true;
    // A table of rows is cut anew for its new rows.
    if (live_ || rowTable_)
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
    const bool laidToTheEnd = LaidOutWhole();
    source_.append(text);
    // A page not laid out to its end yet lays the bytes out when it reaches
    // them, unless they may change it as a whole (the bytes before them
    // too: a tag may have been cut in two).
    const bool mayChange = MayChangeThePage(std::string_view(source_).substr(from - std::min<std::size_t>(from, 16)));
    if (!laidToTheEnd && !mayChange) {
        // An end laid out apart shows them at once.
        if (EndApart())
            GrowTheEnd(from);
        return true;
    }
    // Many bytes at once (the rest of a file read from its start) are laid
    // out as a page loaded is, a piece now and the rest as it is shown: not
    // as one piece with the last, which a cut in the middle of a block
    // joins them to.
    if (laidToTheEnd && !mayChange && text.size() > PieceBytes) {
        // One long table come at once, with no cut of the body in it (an
        // order page read after its header, or after its file's start):
        // the page laid out afresh, by pieces of its rows where it can be.
        if (!rowTable_ && text.size() >= KeptPieceBytes && NextCut(source_, from) >= source_.size()) {
            Layout();
            return true;
        }
        if (AddPiece(PieceBytes))
            return true;
    } else if (laidToTheEnd && AddStretch(from, source_.size()) != TPieceEnd::Whole) {
        return true;
    }
    Layout();
    return true;
}

void THtmlContainer::Relayout()
{
    if (!live_) {
        Layout();
        return;
    }
    live_->media_changed();
    live_->render(std::max(viewWidth_, 1));
    laidOut_ = source_.size();
    laidOutAll_ += source_.size();
    changedFrom_ = 0;
    text_.Truncate(TPageText::TMark{});
    text_.Add(live_->root(), 0);
}

void THtmlContainer::LayOutWhole()
{
    live_ = litehtml::document::createFromUTF8(source_.c_str(), this, &SharedContext());
    live_->render(std::max(viewWidth_, 1));
    laidOut_ = source_.size();
    laidOutAll_ += source_.size();
    text_.Add(live_->root(), 0);
    NoteBodyColor(*live_);
}

bool THtmlContainer::LayOutInPieces()
{
    headEnd_ = HeadEnd(source_);
    // A page that changes as a whole somewhere is laid out whole at once.
    if (!MayBeCut(source_, headEnd_))
        return false;
    spent_ = 0;
    FindRowTable();
    // What the reader sees first, the page's top: the rest waits until it
    // is shown or asked about, so a room of a thousand cards opens at about
    // the cost of one of ten.
    return AddPiecesTo(std::max(viewHeight_, 1), loadPieceBytes_);
}

void THtmlContainer::LayOutTo(int bottom, std::size_t pieceBytes)
{
    if (LaidOutWhole())
        return;
    // What the last load laid out stays what it laid out.
    const std::size_t laidOut = laidOut_;
    if (!AddPiecesTo(bottom, pieceBytes) || !MeetTheEnd()) {
        // A piece further down changes the page as a whole after all.
        DropPieces();
        LayOutWhole();
        changedFrom_ = 0;
    }
    laidOut_ = laidOut;
    ShowKeptSelection();
}

void THtmlContainer::LayOutAround(int y)
{
    LayOutTo(y + 1);
    while (!LaidOutWhole() && !text_.ShownBelow(y))
        LayOutTo(Height() + 1);
}

bool THtmlContainer::AddPiecesTo(int bottom, std::size_t pieceBytes)
{
    const auto standsAlone = [this] { return pieces_.Last().readClean && pieces_.Last().endsClean; };
    while (pieces_.Empty() || (LaidTo() < source_.size() && (pieces_.Height() < bottom || !standsAlone()))) {
        if (!AddPiece(pieceBytes))
            return false;
        // A stretch laid out apart is met on the way.
        if (EndApart() && !MeetTheEnd())
            return false;
    }
    return true;
}

bool THtmlContainer::AddPiece(std::size_t pieceBytes)
{
    if (rowTable_)
        return AddRows(pieceBytes);
    // Pieces laid out again (together with the next stretch) must not
    // cost more than laying the page out whole a few times.
    const std::size_t budget = 3 * source_.size() + 65536;
    // A piece of `pieceBytes` or more, up to where the reader stands clean
    // (a stretch that does not may still end at the source's end).
    const std::size_t at = LaidTo();
    TPieceEnd read{};
    std::size_t end = PieceEnd(source_, headEnd_, at, pieceBytes, read);
    // A piece that would reach into a stretch of the middle laid out apart
    // stops where that begins, where the reader stands clean there: the
    // stretch is then met exactly where it stands on the page. (The end
    // needs no such cut: the page's end is where it stands.)
    // So it does where a kept selection's piece begins, and the reader's
    // place laid out at a new width.
    if (EndApart() && !EndIsLast())
        end = StopAt(at, end, read, endFrom_);
    end = StopAtKnownPlaces(at, end, read);
    return read != TPieceEnd::Whole && AddStretch(at, end, read) != TPieceEnd::Whole && spent_ <= budget;
}

int THtmlContainer::EstimatedHeight() const
{
    const int height = Height();
    const std::size_t laid = LaidTo();
    if ((LaidOutWhole() && toCome_ == 0) || laid <= headEnd_)
        return height;
    if (EndApart()) {
        // Under the stretch apart: the bytes it does not reach, and those to come.
        const double rest = static_cast<double>(source_.size() - EndTo() + toCome_) / std::max(BytesPerPixel(), 1e-3);
        return static_cast<int>(std::min<double>(endBottom_ + rest, INT_MAX / 2));
    }
    const double rest = static_cast<double>(height) * static_cast<double>(source_.size() + toCome_ - laid) /
                        static_cast<double>(laid - headEnd_);
    return static_cast<int>(std::min<double>(height + rest, INT_MAX / 2));
}

TPieceEnd THtmlContainer::AddStretch(std::size_t from, std::size_t end, std::optional<TPieceEnd> read)
{
    bool join = !pieces_.Empty() && !pieces_.Last().readClean;
    for (;;) {
        std::size_t begin = from;
        if (join) {
            begin = pieces_.Last().begin;
            DropLastPiece();
        }
        TPiece piece;
        const TPieceEnd layout = LayOutPiece(begin, end, join ? std::nullopt : read, piece);
        if (layout == TPieceEnd::Whole)
            return layout;
        if (!join && !pieces_.Empty() && !(pieces_.Last().endsClean && piece.startsClean)) {
            text_.Truncate(piece.text);
            pieces_.TakeBack(piece);
            join = true;
            continue;
        }
        changedFrom_ = std::min(changedFrom_, piece.top + (piece.inked ? std::min(piece.ink.top(), 0) : 0));
        pieces_.Add(std::move(piece));
        return layout;
    }
}

void THtmlContainer::DropLastPiece()
{
    text_.Truncate(pieces_.Last().text);
    pieces_.DropLast();
}

TPieceEnd THtmlContainer::LayOutPiece(std::size_t begin, std::size_t end, std::optional<TPieceEnd> known, TPiece& piece)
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
    laidOutAll_ += text.size();
    spent_ += text.size();
    litehtml::document::ptr document = litehtml::document::createFromUTF8(text.c_str(), this, &SharedContext());
    document->render(std::max(viewWidth_, 1));
    if (!TakePiece(document, begin, end, read, piece))
        return TPieceEnd::Whole;
    // A piece this long is one long table, or holds one: kept, it takes a
    // notice's change of a row or two at the cost of those rows' reading.
    if (stretch.size() >= KeptPieceBytes && ReadTableRows(head, stretch, begin, piece.rows))
        piece.document = std::move(document);
    return read;
}

bool THtmlContainer::TakePiece(const litehtml::document::ptr& document, std::size_t begin, std::size_t end,
                               TPieceEnd read, TPiece& piece)
{
    const litehtml::element::ptr root = document->root();
    const litehtml::element::ptr body = Body(*document);
    if (!body || piecesRuledOut_ || !FramesThePieces(*root) || !FramesThePieces(*body) || !StaysInItsPiece(root, false))
        return false;
    if (pieces_.Empty())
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
    if (!pieces_.Empty()) {
        const TPiece& above = pieces_.Last();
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
    pieces_.Begin(piece);
    AddRegions(root, -1, "auto", piece.top);
    litehtml::tstring bodyText;
    body->get_text(bodyText);
    piece.bodyText = std::move(bodyText);
    piece.bodyText.shrink_to_fit();
    return true;
}

bool THtmlContainer::ReplaceRows(std::string_view bytes, const AnsiString& url, std::string* owned)
{
    if (!loaded_ || url != pageUrl_ || live_ || oneDocument_ || EndApart() || pieces_.Empty() ||
        !pieces_.Last().document || pieces_.Last().end != source_.size() || toCome_ != 0)
        return false;
    // Each reload's rows keep the document they were read in: after so
    // many the page is read afresh, which leaves one document again.
    if (pieces_.Last().donors.size() >= MaxRowDocuments)
        return false;
    const std::string_view old = source_;
    const TTableRows& rows = pieces_.Last().rows;
    TRowChange change;
    if (!ReadChangedRows(old, bytes, headEnd_, rows, change))
        return false;
    const std::size_t first = change.first;
    const std::size_t last = change.last;
    const std::string& text = change.text;
    const TTableRows& added = change.added;
    // Many rows new: as well read the page afresh.
    if (change.to - change.from > (old.size() - headEnd_) / 4 ||
        MayChangeThePage(bytes.substr(change.from, change.to - change.from)))
        return false;
    const std::size_t count = added.starts.size();

    // The rows in the piece's document, and the new ones in a document of
    // their own under the same head and table.
    TPiece& piece = pieces_.Last();
    const auto rowElements = [](const litehtml::document& document, litehtml::element::ptr& table,
                                litehtml::element::ptr& group, std::vector<std::size_t>& at) {
        const litehtml::element::ptr body = Body(document);
        for (std::size_t i = 0; body && i < body->get_children_count(); ++i)
            if (const litehtml::element::ptr child = body->get_child(static_cast<int>(i));
                std::string_view(child->get_tagName()) == "table")
                table = child;
        for (std::size_t i = 0; table && i < table->get_children_count(); ++i)
            if (const litehtml::element::ptr child = table->get_child(static_cast<int>(i));
                std::string_view(child->get_tagName()) == "tbody")
                group = child;
        for (std::size_t i = 0; group && i < group->get_children_count(); ++i)
            if (std::string_view(group->get_child(static_cast<int>(i))->get_tagName()) == "tr")
                at.push_back(i);
        return dynamic_cast<TTableElement*>(table.get()) != nullptr && dynamic_cast<litehtml::html_tag*>(group.get());
    };
    litehtml::element::ptr table;
    litehtml::element::ptr group;
    std::vector<std::size_t> kept;
    if (!rowElements(*piece.document, table, group, kept) || kept.size() != rows.Count())
        return false;
    litehtml::elements_vector fresh;
    litehtml::document::ptr donor;
    if (count > 0) {
        donor = litehtml::document::createFromUTF8(text.c_str(), this, &SharedContext());
        litehtml::element::ptr newTable;
        litehtml::element::ptr newGroup;
        std::vector<std::size_t> at;
        if (!rowElements(*donor, newTable, newGroup, at) || at.size() != count)
            return false;
        const litehtml::elements_vector& children = static_cast<litehtml::html_tag&>(*newGroup).children();
        fresh.assign(children.begin() + static_cast<std::ptrdiff_t>(at.front()), children.end());
    }
    laidOut_ = text.size();
    laidOutAll_ += text.size();

    // The old rows out (a row with the white space after it, up to the
    // next row), the new in, and the table laid out again.
    litehtml::elements_vector& children = static_cast<litehtml::html_tag&>(*group).children();
    const auto at = [&](std::size_t row) {
        return children.begin() + static_cast<std::ptrdiff_t>(row < kept.size() ? kept[row] : children.size());
    };
    const auto place = children.erase(at(first), at(last));
    for (const litehtml::element::ptr& element : fresh)
        element->parent(group);
    children.insert(place, fresh.begin(), fresh.end());
    static_cast<TTableElement&>(*table).ReadRowsAgain();
    litehtml::document::ptr document = std::move(piece.document);
    std::vector<litehtml::document::ptr> donors = std::move(piece.donors);
    if (donor)
        donors.push_back(std::move(donor));
    TTableRows read = piece.rows;
    const std::size_t begin = piece.begin;
    const bool clean = piece.readClean;
    document->render(std::max(viewWidth_, 1));
    text_.Truncate(piece.text);
    pieces_.DropLast();
    TPiece again;
    if (!TakePiece(document, begin, bytes.size(), clean ? TPieceEnd::Clean : TPieceEnd::Open, again))
        return false;
    // Where the rows stand now.
    std::vector<std::size_t> moved(read.starts.begin(), read.starts.begin() + static_cast<std::ptrdiff_t>(first));
    moved.insert(moved.end(), added.starts.begin(), added.starts.end());
    for (std::size_t row = last; row < read.starts.size(); ++row)
        moved.push_back(read.starts[row] + bytes.size() - old.size());
    read.starts = std::move(moved);
    again.document = std::move(document);
    again.donors = std::move(donors);
    again.rows = std::move(read);
    pieces_.Add(std::move(again));
    if (owned != nullptr)
        source_.swap(*owned);
    else
        source_.assign(bytes);
    changedFrom_ = 0;
    return true;
}

void THtmlContainer::NoteBodyColor(litehtml::document& document)
{
    const litehtml::element::ptr body = document.root() ? document.root()->select_one("body") : nullptr;
    const char* value = body ? body->get_attr("bgcolor") : nullptr;
    bodyColor_ = value != nullptr ? value : "";
}

void THtmlContainer::AddRegions(const litehtml::element::ptr& element, std::int32_t link, const AnsiString& around,
                                int dy)
{
    if (element->get_display() == litehtml::display_none)
        return;
    if (const char* href = element->get_attr("href");
        href != nullptr && std::string_view(element->get_tagName()) == "a") {
        link = pieces_.AddLink(href);
    }
    // A text has the cursor of the element it is in. The cursor is
    // inherited: an element's own, else the one around it (the engine's
    // own answer looks up every ancestor again, element by element).
    const char* cursorName = dynamic_cast<const litehtml::html_tag*>(element.get()) != nullptr
                                 ? element->get_style_property("cursor", false, nullptr)
                                 : nullptr;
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
        pieces_.AddRegion(Moved(box, 0, dy), link, cursor);
    }
    for (std::size_t i = 0; i < children; ++i)
        AddRegions(element->get_child(static_cast<int>(i)), link, cursor, dy);
}

int THtmlContainer::Width() const
{
    if (live_)
        return live_->width();
    return pieces_.Width();
}

int THtmlContainer::Height() const
{
    if (live_)
        return live_->height();
    return pieces_.Height();
}

void THtmlContainer::DrawPieces(HDC dc, int x, int y, const litehtml::position& area)
{
    DrawPieces(dc, pieces_, x, y, area);
}

void THtmlContainer::DrawPieces(HDC dc, const THtmlPieceList& pieces, int x, int y, const litehtml::position& area)
{
    const std::vector<std::size_t> shown = pieces.Reaching(area, x, y);
    for (int pass = RootPass; pass < PassCount; ++pass) {
        for (const std::size_t i : shown) {
            const TPiece& piece = pieces.Pieces()[i];
            clips_.clear();
            Replay(dc, piece, static_cast<TPass>(pass), x, y + piece.top, area);
        }
    }
    clips_.clear();
}

void THtmlContainer::Replay(HDC dc, const TPiece& piece, TPass pass, int dx, int dy, const litehtml::position& area)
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

void THtmlContainer::Paint(HDC dc, const TTextPaint& paint, std::u16string_view text, int dx, int dy)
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

void THtmlContainer::Paint(HDC dc, const TBackgroundPaint& paint, int dx, int dy)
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

void THtmlContainer::Paint(HDC dc, const TBordersPaint& paint, int dx, int dy)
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

void THtmlContainer::Paint(HDC dc, const TMarkerPaint& paint, int dx, int dy)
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

litehtml::uint_ptr THtmlContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                               litehtml::font_style italic, unsigned int decoration,
                                               litehtml::font_metrics* fm)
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

int THtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont)
{
    const WideString wide = Utf8ToWide(text != nullptr ? text : "");
    HGDIOBJ old = SelectObject(measureDc_, reinterpret_cast<HFONT>(hFont));
    SIZE size{};
    GetTextExtentPoint32W(measureDc_, wide.data(), static_cast<int>(wide.size()), &size);
    SelectObject(measureDc_, old);
    return size.cx;
}

int THtmlContainer::pt_to_px(int pt) const
{
    return SaturatedInt(static_cast<long long>(pt) * 96 / 72);
}

void THtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                               litehtml::web_color color, const litehtml::position& pos)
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

void THtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    const TMarkerPaint paint{marker.pos,
                             ToColorRef(marker.color),
                             marker.image.empty() ? -1 : PictureIndex(Resolve(marker.image.c_str(), marker.baseurl)),
                             marker.marker_type,
                             marker.index,
                             reinterpret_cast<HFONT>(marker.font)};
    Emit(hdc, TDrawList::Marker, paint, marker.pos);
}

AnsiString THtmlContainer::Resolve(const litehtml::tchar_t* src, const litehtml::tchar_t* baseUrl) const
{
    const AnsiString base = baseUrl != nullptr && *baseUrl != 0 ? Utf8ToAnsi(baseUrl) : url_;
    return ResolveHtmlUrl(base, Utf8ToAnsi(src != nullptr ? src : ""));
}

std::int32_t THtmlContainer::PictureIndex(const AnsiString& url)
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

TBitmap* THtmlContainer::PictureAt(std::int32_t index)
{
    return index >= 0 ? pictures_[static_cast<std::size_t>(index)].bitmap.get() : nullptr;
}

std::unique_ptr<TBitmap> THtmlContainer::DecodePicture(const AnsiString& url, bool& alpha)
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

TBitmap* THtmlContainer::Strip(std::int32_t index, int width, int height)
{
    TPictureEntry& entry = pictures_[static_cast<std::size_t>(index)];
    const TBitmap* bitmap = entry.bitmap.get();
    constexpr int Span = 256;
    if (bitmap == nullptr || entry.alpha || width >= Span / 2 || bitmap->Width() != width || bitmap->Height() != height)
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

void THtmlContainer::DrawPicture(HDC dc, std::int32_t index, const RECT& box)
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

void THtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    (void)PictureIndex(Resolve(src, baseurl));
}

void THtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz)
{
    TBitmap* bitmap = PictureAt(PictureIndex(Resolve(src, baseurl)));
    sz.width = bitmap != nullptr ? bitmap->Width() : 0;
    sz.height = bitmap != nullptr ? bitmap->Height() : 0;
}

void THtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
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

void THtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                  const litehtml::position& draw_pos, bool)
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
    const TBordersPaint paint{draw_pos, side(borders.left, true), side(borders.top, true), side(borders.right, false),
                              side(borders.bottom, false)};
    Emit(hdc, TDrawList::Borders, paint, draw_pos);
}

void THtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                              bool valid_y)
{
    const TClipPaint clip{pos, valid_x, valid_y};
    if (recording_ != nullptr)
        recording_->Add(TDrawList::Clip, clip);
    else
        clips_.push_back(clip);
}

void THtmlContainer::del_clip()
{
    if (recording_ != nullptr)
        recording_->AddUnclip();
    else if (!clips_.empty())
        clips_.pop_back();
}

int THtmlContainer::ApplyClips(HDC dc)
{
    const int saved = SaveDC(dc);
    for (const TClipPaint& clip : clips_) {
        const int far = 1 << 26;
        const RECT box = ToRect(clip.box);
        IntersectClipRect(dc, clip.validX ? box.left : -far, clip.validY ? box.top : -far,
                          clip.validX ? box.right : far, clip.validY ? box.bottom : far);
    }
    return saved;
}

void THtmlContainer::set_caption(const litehtml::tchar_t* caption)
{
    title_ = Utf8ToAnsi(caption != nullptr ? caption : "");
}

void THtmlContainer::set_base_url(const litehtml::tchar_t* base_url)
{
    // Against the page's own address: each piece of a page names it again.
    if (base_url != nullptr && *base_url != 0) {
        const AnsiString resolved = ResolveHtmlUrl(pageUrl_, Utf8ToAnsi(base_url));
        if (!resolved.empty())
            url_ = resolved;
    }
}

void THtmlContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&)
{
    FollowLink(Utf8ToAnsi(url != nullptr ? url : ""));
}

void THtmlContainer::FollowLink(const AnsiString& href)
{
    const AnsiString target = ResolveHtmlUrl(url_, href);
    if (host_ != nullptr && !target.empty() && followLinks_)
        host_->AnchorClicked(target);
}

void THtmlContainer::set_cursor(const litehtml::tchar_t* cursor)
{
    cursor_ = cursor != nullptr ? AnsiString(cursor) : AnsiString("auto");
}

void THtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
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

void THtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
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

void THtmlContainer::get_client_rect(litehtml::position& client) const
{
    client = litehtml::position(0, 0, viewWidth_, viewHeight_);
}

std::shared_ptr<litehtml::element> THtmlContainer::create_element(const litehtml::tchar_t* tag,
                                                                  const litehtml::string_map&,
                                                                  const std::shared_ptr<litehtml::document>& document)
{
    return tag != nullptr ? NewElement(tag, document) : nullptr;
}

void THtmlContainer::get_media_features(litehtml::media_features& media) const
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

void THtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "en";
    culture.clear();
}

}  // namespace html
