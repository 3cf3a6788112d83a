// THtmlView: the page the browser control shows, through the HTML view's
// container (HtmlContainer.h), which lays it out whole or in pieces.
//
// The HTML view's files: HtmlText (text and address helpers, the page's
// character set) | HtmlStyle (the default style sheet, tables that keep
// their width) | HtmlSelection (the page's text and the selection) |
// HtmlDrawingList (drawings kept for later) | HtmlPieces (where a page may
// be cut) | HtmlPageEnd (a page's end laid out before its middle) |
// HtmlContainer (loading and laying out, drawing, fonts, pictures,
// backgrounds, borders, clips, the rest of the engine's questions) |
// HtmlView
#include "platform/vcl/HtmlView.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/HtmlContainer.h"
#include "platform/vcl/HtmlPieces.h"
#include "platform/vcl/HtmlStyle.h"
#include "platform/vcl/HtmlText.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>

using html::THtmlContainer;
using html::ToColorRef;
using html::TSelectionKeeper;

THtmlView::THtmlView(THtmlViewHost* host) : container_(std::make_unique<THtmlContainer>(host)) {}

THtmlView::~THtmlView() = default;

void THtmlView::SetDefaultFont(const AnsiString& face, int pixelSize)
{
    container_->defaultFace_ = face;
    container_->defaultSize_ = std::max(pixelSize, 1);
}

void THtmlView::SetOneDocument(bool whole)
{
    container_->oneDocument_ = whole;
}

namespace {

// Load, of `bytes` held by `owned` when given (see THtmlContainer::Load).
void LoadPage(THtmlContainer& c, std::string_view bytes, std::string* owned, const AnsiString& url, bool keepSelection,
              int* top)
{
    // A table of rows read again in place (an order page after a notice).
    const bool grew = c.OnlyGrew(bytes, url);
    const bool inPlace = !grew && c.MayReuseRows(bytes, url);
    // The reader's place on it.
    std::optional<THtmlContainer::TReadingPlace> place;
    if (top != nullptr && inPlace)
        place = c.ReadingPlace(*top);
    // Such a table keeps a selection apart, the end's or the top's, and
    // shows it again on its rows where they then stand: rows added or gone
    // above it move it with them. Elsewhere a selection in the end laid out
    // apart, or kept apart, goes to the page's text before the page is read
    // anew (a page that only grew keeps its end), which keeps it where its
    // text still stands at the same places.
    const bool apart = keepSelection && inPlace;
    if (apart)
        c.KeepSelection();
    else if (keepSelection && ((c.endSelection_ && c.endText_.HasSelection()) || c.kept_) && !grew)
        c.LayOutTo(INT_MAX);
    const auto selection = c.text_.Selection();
    {
        // (A selection kept apart is the load's to show again.)
        std::optional<TSelectionKeeper> keeper;
        if (!apart)
            keeper.emplace(c.text_, keepSelection ? TSelectionKeeper::Text : TSelectionKeeper::Nothing);
        if (!c.Grow(bytes, url)) {
            c.Load(bytes, url, owned, apart);
            // The text a kept selection covers may stand anywhere on the page.
            if (keepSelection && selection.first != selection.second)
                c.LayOutTo(INT_MAX);
        }
    }
    if (place && c.rowsReused_) {
        if (!place->end)
            place->from = c.WhereNow(place->from);
        if (const std::optional<int> y = c.LayOutPlace(*place))
            *top = *y;
    }
    c.LayOutWidened();
    // A selection that went or moved changes the picture where it was.
    if (c.text_.Selection() != selection)
        c.changedFrom_ = 0;
}

}  // namespace

void THtmlView::Load(std::string_view bytes, const AnsiString& url, bool keepSelection, int* top)
{
    if (!TakeReadAhead(bytes, url, keepSelection))
        LoadPage(*container_, bytes, nullptr, url, keepSelection, top);
}

void THtmlView::Load(std::string&& bytes, const AnsiString& url, bool keepSelection, int* top)
{
    if (!TakeReadAhead(bytes, url, keepSelection))
        LoadPage(*container_, bytes, &bytes, url, keepSelection, top);
}

bool THtmlView::TakeReadAhead(std::string_view bytes, const AnsiString& url, bool keepSelection)
{
    if (!ahead_)
        return false;
    std::unique_ptr<THtmlContainer> ahead = std::move(ahead_);
    THtmlContainer& c = *container_;
    c.laidOutAll_ += std::exchange(ahead->laidOutAll_, 0);
    // A selection the load would keep (on the page's text, or apart on its
    // rows), or rows the load would read in place at the reader's place:
    // the page shown is loaded.
    const bool selection = c.text_.HasSelection() || c.kept_ || (c.endSelection_ && c.endText_.HasSelection());
    if ((keepSelection && selection) || c.MayReuseRows(bytes, url))
        return false;
    // What was laid out in another font, or in pieces where the page is now
    // laid out whole, is no layout of the page.
    if (ahead->defaultFace_ != c.defaultFace_ || ahead->defaultSize_ != c.defaultSize_ || c.oneDocument_)
        return false;
    const int width = std::max(c.viewWidth_, 1);
    if (ahead->loaded_ ? ahead->pageUrl_ != url || ahead->viewWidth_ != width
                       : !ahead->readAhead_ || ahead->readAhead_->width != width)
        return false;
    // The page as a load lays it out: the first screen already (its pieces
    // lie the same at any height), the rest as it is shown. Or the load's
    // to do with it: the page read again since (a notice), read in place on
    // what was laid out ahead; with only its index of rows read, the page
    // laid out with it (the index holds the fonts and a document of the
    // container that read it).
    ahead->laidOutAll_ = c.laidOutAll_;
    ahead->viewWidth_ = c.viewWidth_;
    ahead->viewHeight_ = c.viewHeight_;
    ahead->toCome_ = c.toCome_;
    ahead->laidOut_ = 0;
    ahead->changedFrom_ = 0;
    ahead->rowsReused_ = false;
    container_ = std::move(ahead);
    return container_->loaded_ && container_->Bytes() == bytes;
}

void THtmlView::LoadMore(std::string_view more, bool keepSelection)
{
    THtmlContainer& c = *container_;
    const auto selection = c.text_.Selection();
    {
        const TSelectionKeeper keeper(c.text_, keepSelection ? TSelectionKeeper::Text : TSelectionKeeper::Nothing);
        if (!c.GrowBy(more)) {
            std::string bytes(c.Bytes());
            bytes.append(more);
            const AnsiString url = c.pageUrl_;
            c.Load(bytes, url, &bytes);
            if (keepSelection && selection.first != selection.second)
                c.LayOutTo(INT_MAX);
        }
    }
    if (c.text_.Selection() != selection)
        c.changedFrom_ = 0;
}

bool THtmlView::ReadAhead(std::string_view bytes, const AnsiString& url, int width, int height)
{
    const THtmlContainer& c = *container_;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A page with a table of rows shown reads the rows that changed in
    // place (ReuseRows), at less than this costs.
    if (c.oneDocument_ || c.rowTable_ || c.MayReuseRows(bytes, url)) {
        DropReadAhead();
        return false;
    }
    // What was laid out ahead at another width, or of another page (only
    // its index read: of other bytes), is let go.
    if (ahead_ && (ahead_->loaded_ ? ahead_->viewWidth_ != width || ahead_->pageUrl_ != url
                                   : !ahead_->readAhead_ || ahead_->readAhead_->width != width ||
                                         ahead_->readAhead_->Bytes() != bytes))
        DropReadAhead();
    // So is what was laid out in another font.
    if (ahead_ && (ahead_->defaultFace_ != c.defaultFace_ || ahead_->defaultSize_ != c.defaultSize_))
        DropReadAhead();
    // First the index of its rows and the columns' widths (nothing more for
    // a page without such a table) ...
    if (!ahead_) {
        ahead_ = std::make_unique<THtmlContainer>(c.host_);
        ahead_->defaultFace_ = c.defaultFace_;
        ahead_->defaultSize_ = c.defaultSize_;
        ahead_->ReadAhead(bytes, url, width);
        if (!ahead_->readAhead_) {
            ahead_.reset();
            return false;
        }
        return true;
    }
    // ... then its first piece of rows, laid out as a load lays it out, and
    // a piece more a step until the screen is full. The page read again
    // with rows changed (a notice) is read in place, as the page shown
    // reads it: the pieces the change did not reach stay. The pieces are
    // small ones (IdlePieceBytes): a chat line that comes meanwhile waits
    // for one.
    THtmlContainer& a = *ahead_;
    if (!a.loaded_ || a.Bytes() != bytes) {
        a.viewWidth_ = width;
        a.viewHeight_ = 1;
        a.loadPieceBytes_ = html::IdlePieceBytes;
        a.Load(bytes, url, nullptr);
        a.loadPieceBytes_ = html::PieceBytes;
    } else if (!a.LaidOutWhole() && a.Height() < height) {
        a.LayOutTo(a.Height() + 1, html::IdlePieceBytes);
    }
    a.viewHeight_ = height;
    // The documents a piece near the top keeps for the columns' next widths
    // are the most of its memory: a page that waits unshown lets them go
    // (four order pages rewritten at every ticket change would hold
    // megabytes of them).
    a.pieces_.DropRowsDocuments();
    a.rowsDocuments_.clear();
    return !a.live_ && !a.LaidOutWhole() && a.Height() < height;
}

void THtmlView::DropReadAhead()
{
    if (ahead_)
        container_->laidOutAll_ += ahead_->laidOutAll_;
    ahead_.reset();
}

std::string_view THtmlView::Bytes() const
{
    return container_->Bytes();
}

void THtmlView::Clear()
{
    container_->Reset();
    container_->readAhead_.reset();
    ahead_.reset();
    container_->url_.clear();
    container_->pageUrl_.clear();
}

bool THtmlView::Loaded() const
{
    return container_->loaded_;
}

const std::string& THtmlView::Source() const
{
    return container_->source_;
}

const AnsiString& THtmlView::Url() const
{
    return container_->url_;
}

std::size_t THtmlView::LastLayoutBytes() const
{
    return container_->laidOut_;
}

std::size_t THtmlView::LaidOutBytes() const
{
    return container_->laidOutAll_;
}

bool THtmlView::FirstPieceEndsIn(std::string_view start) const
{
    // The tags the cuts go by are ASCII in every character set a page may
    // be in.
    const std::size_t head = html::HeadEnd(start);
    if (container_->oneDocument_ || !html::MayBeCut(start, head))
        return false;
    // A start with no cut after its first piece's bytes (one long table)
    // has its answer without the engine's reader.
    if (html::NextCut(start, head + html::PieceBytes) >= start.size())
        return false;
    html::TPieceEnd read{};
    return html::PieceEnd(start, head, head, html::PieceBytes, read) < start.size() && read == html::TPieceEnd::Clean;
}

bool THtmlView::AddedBytesHoldACut(std::string_view added) const
{
    return container_->oneDocument_ || html::NextCut(added, 0) < added.size();
}

int THtmlView::ChangedFrom() const
{
    return container_->changedFrom_;
}

void THtmlView::SetViewport(int width, int height, int* top)
{
    THtmlContainer& c = *container_;
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool relayout = width != c.viewWidth_ || height != c.viewHeight_;
    if (!relayout || !c.loaded_) {
        c.viewWidth_ = width;
        c.viewHeight_ = height;
        return;
    }
    if (c.live_) {
        c.viewWidth_ = width;
        c.viewHeight_ = height;
        const TSelectionKeeper keeper(c.text_, TSelectionKeeper::Places);
        c.Relayout();
        return;
    }
    // A page in pieces: the reader's place and the selection kept across
    // the new layout, which lays out the place first and the rest as it
    // is shown or asked about; the selection is shown again when its
    // part is laid out.
    const std::optional<THtmlContainer::TReadingPlace> place =
        top != nullptr ? c.ReadingPlace(*top) : std::optional<THtmlContainer::TReadingPlace>{};
    c.viewWidth_ = width;
    c.viewHeight_ = height;
    c.KeepSelection();
    c.Relayout();
    if (place)
        if (const std::optional<int> y = c.LayOutPlace(*place))
            *top = *y;
    c.ShowKeptSelection();
    // (As a load does: a row of that screen may have widened a column.)
    c.LayOutWidened();
}

int THtmlView::ContentWidth() const
{
    container_->LayOutTo(INT_MAX);
    container_->LayOutWidened();
    return container_->loaded_ ? container_->Width() : 0;
}

int THtmlView::ContentHeight() const
{
    container_->LayOutTo(INT_MAX);
    container_->LayOutWidened();
    return container_->loaded_ ? container_->Height() : 0;
}

int THtmlView::TakeRepaintFrom()
{
    return std::exchange(container_->repaintFrom_, INT_MAX);
}

bool THtmlView::LaidOutWhole() const
{
    return container_->LaidOutWhole();
}

void THtmlView::LayOutTo(int bottom)
{
    container_->LayOutTo(bottom);
    container_->LayOutWidened();
}

int THtmlView::EstimatedHeight() const
{
    return container_->loaded_ ? container_->EstimatedHeight() : 0;
}

void THtmlView::SetToCome(std::size_t bytes)
{
    container_->toCome_ = bytes;
}

void THtmlView::LayOutEnd(int height)
{
    container_->LayOutEnd(std::max(height, 1));
    container_->LayOutWidened();
}

void THtmlView::LayOutShown(int top, int bottom, bool byEstimate)
{
    container_->LayOutShown(top, bottom, byEstimate);
    container_->LayOutWidened();
}

int THtmlView::TakeEndMove(int& from)
{
    THtmlContainer& c = *container_;
    from = c.movedFrom_;
    const int by = c.movedBy_;
    c.movedFrom_ = INT_MAX;
    c.movedBy_ = 0;
    return by;
}

int THtmlView::EstimatedWidth() const
{
    return container_->loaded_ ? container_->Width() : 0;
}

void THtmlView::Draw(HDC dc, int x, int y, const RECT& clip)
{
    THtmlContainer& c = *container_;
    if (!c.loaded_)
        return;
    // The engine draws in page coordinates shifted by (x, y); its clip is
    // in the same coordinates as the drawing.
    const litehtml::position area(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    c.LayOutShown(clip.top - y, clip.bottom - y);
    if (c.widened_) {
        c.LayOutWidened();
        c.LayOutShown(clip.top - y, clip.bottom - y);
    }
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    c.clips_.clear();
    if (c.live_)
        c.live_->draw(reinterpret_cast<litehtml::uint_ptr>(dc), x, y, &area);
    else
        c.DrawPieces(dc, x, y, area);
    if (c.EndApart())
        c.DrawPieces(dc, c.endPieces_, x, y + c.EndTop(), area);
    c.clips_.clear();
    c.text_.DrawSelection(dc, x, y, clip);
    if (c.endSelection_)
        c.endText_.DrawSelection(dc, x, y + c.EndTop(), clip);
    RestoreDC(dc, saved);
}

namespace {

// The pieces at page y `y`: the end's, laid out apart, where it lies on
// them (`y` then in their coordinates), else the top's.
const html::THtmlPieceList& PiecesAt(THtmlContainer& c, int& y)
{
    if (!c.InTheEnd(y))
        return c.pieces_;
    y -= c.EndTop();
    return c.endPieces_;
}

}  // namespace

bool THtmlView::MouseMove(int x, int y, int clientX, int clientY)
{
    THtmlContainer& c = *container_;
    c.LayOutShown(y, y + 1);
    litehtml::position::vector boxes;
    if (c.live_)
        return c.live_->on_mouse_over(x, y, clientX, clientY, boxes);
    // A page in pieces has no styles that change under the mouse.
    const html::THtmlPieceList& pieces = PiecesAt(c, y);
    const THtmlContainer::TRegion* region = pieces.RegionAt(x, y);
    c.cursor_ = pieces.Cursor(region != nullptr ? region->cursor : 0);
    return false;
}

bool THtmlView::MouseDown(int x, int y, int clientX, int clientY)
{
    container_->LayOutShown(y, y + 1);
    litehtml::position::vector boxes;
    return container_->live_ && container_->live_->on_lbutton_down(x, y, clientX, clientY, boxes);
}

bool THtmlView::MouseUp(int x, int y, int clientX, int clientY, bool followLinks)
{
    THtmlContainer& c = *container_;
    // The click may navigate; the host only queues that, so the document
    // stays whole while it handles the click.
    c.LayOutShown(y, y + 1);
    const litehtml::document::ptr keep = c.live_;
    c.followLinks_ = followLinks;
    bool changed = false;
    int pieceY = y;
    const html::THtmlPieceList& pieces = PiecesAt(c, pieceY);
    if (keep) {
        litehtml::position::vector boxes;
        changed = keep->on_lbutton_up(x, y, clientX, clientY, boxes);
    } else if (const THtmlContainer::TRegion* region = pieces.RegionAt(x, pieceY);
               region != nullptr && region->link >= 0) {
        const AnsiString href = pieces.Link(region->link);
        c.FollowLink(href);
    }
    c.followLinks_ = true;
    return changed;
}

bool THtmlView::MouseLeave()
{
    litehtml::position::vector boxes;
    container_->cursor_ = "auto";
    return container_->live_ && container_->live_->on_mouse_leave(boxes);
}

const AnsiString& THtmlView::CursorName() const
{
    return container_->cursor_;
}

namespace {

// The page laid out for a selection at page y `y` (see LayOutAround). The
// selection is made in the text laid out from the top: a page whose end is
// laid out apart is laid out to its end first (`y` moving with the end).
void LayOutToSelect(THtmlContainer& c, int& y)
{
    if (c.EndApart()) {
        const int top = c.EndTop();
        const int moved = c.movedBy_;
        c.LayOutTo(INT_MAX);
        if (y >= top)
            y += c.movedBy_ - moved;
    }
    c.LayOutAround(y);
}

using TSelect = bool (html::TPageText::*)(int x, int y);

// A selection begun at page point (x, y) by `select`: in the end laid out
// apart, in the end's text (the top's then keeps none), at the cost of the
// screen; elsewhere in the top's, laid out for it (none then stays in the
// end).
bool SelectAt(THtmlContainer& c, int x, int y, TSelect select)
{
    c.pressed_ = false;
    c.kept_.reset();
    if (c.InTheEnd(y)) {
        bool changed = c.text_.ClearSelection();
        changed = c.endText_.ClearSelection() || changed;
        c.endSelection_ = true;
        c.pressed_ = true;
        c.pressAt_ = POINT{x, y};
        return (c.endText_.*select)(x, y - c.EndTop()) || changed;
    }
    if (c.endSelection_)
        c.endText_.ClearSelection();
    c.endSelection_ = false;
    LayOutToSelect(c, y);
    return (c.text_.*select)(x, y);
}

}  // namespace

bool THtmlView::SelectFrom(int x, int y)
{
    return SelectAt(*container_, x, y, &html::TPageText::SelectFrom);
}

bool THtmlView::SelectTo(int x, int y)
{
    THtmlContainer& c = *container_;
    // A selection kept apart goes: the selection runs from where the text
    // shown has its anchor.
    c.kept_.reset();
    // A selection in the end reaching out of it: the end laid out on up
    // (or down) to the point, the selection staying in its text. An end
    // that meets the top's pieces on the way gives them its selection.
    if (c.endSelection_ && c.EndApart() && !c.InTheEnd(y)) {
        if (y < c.EndTop())
            c.LayOutEndUp(c.endBottom_ - y);
        else
            c.LayOutEndDown(y + 1);
    }
    if (c.endSelection_ && c.InTheEnd(y))
        return c.endText_.SelectTo(x, y - c.EndTop());
    // Out of the end: the page laid out to its end, which takes the end's
    // selection over (or, where it cannot, the selection begun again at
    // the press).
    LayOutToSelect(c, y);
    c.endSelection_ = false;
    if (c.pressed_) {
        c.pressed_ = false;
        c.LayOutAround(c.pressAt_.y);
        c.text_.SelectFrom(c.pressAt_.x, c.pressAt_.y);
    }
    return c.text_.SelectTo(x, y);
}

bool THtmlView::SelectWord(int x, int y)
{
    return SelectAt(*container_, x, y, &html::TPageText::SelectWord);
}

bool THtmlView::SelectParagraph(int x, int y)
{
    return SelectAt(*container_, x, y, &html::TPageText::SelectParagraph);
}

bool THtmlView::SelectAll()
{
    THtmlContainer& c = *container_;
    c.pressed_ = false;
    c.endSelection_ = false;
    c.kept_.reset();
    c.LayOutTo(INT_MAX);
    c.LayOutWidened();
    return c.text_.SelectAll();
}

bool THtmlView::ClearSelection()
{
    THtmlContainer& c = *container_;
    const bool inTheEnd = c.endSelection_ && c.endText_.ClearSelection();
    const bool kept = c.kept_.has_value();
    c.endSelection_ = false;
    c.kept_.reset();
    return c.text_.ClearSelection() || inTheEnd || kept;
}

bool THtmlView::HasSelection() const
{
    const THtmlContainer& c = *container_;
    return c.kept_ || (c.endSelection_ ? c.endText_.HasSelection() : c.text_.HasSelection());
}

WideString THtmlView::SelectedText() const
{
    const THtmlContainer& c = *container_;
    if (c.kept_)
        return c.kept_->text;
    return c.endSelection_ ? c.endText_.SelectedText() : c.text_.SelectedText();
}

WideString THtmlView::BodyText() const
{
    THtmlContainer& c = *container_;
    c.LayOutTo(INT_MAX);
    c.LayOutWidened();
    if (!c.loaded_)
        return {};
    if (!c.live_) {
        std::string text;
        for (const THtmlContainer::TPiece& piece : c.pieces_.Pieces())
            text += piece.bodyText;
        return Utf8ToWide(text);
    }
    litehtml::element::ptr root = c.live_->root();
    if (!root)
        return {};
    litehtml::element::ptr body = root->select_one("body");
    litehtml::tstring text;
    (body ? body : root)->get_text(text);
    return Utf8ToWide(text);
}

COLORREF THtmlView::PageColor(COLORREF fallback) const
{
    THtmlContainer& c = *container_;
    if (!c.loaded_ || c.bodyColor_.empty() || !litehtml::web_color::is_color(c.bodyColor_.c_str()))
        return fallback;
    return ToColorRef(litehtml::web_color::from_string(c.bodyColor_.c_str(), &c));
}

const AnsiString& THtmlView::Title() const
{
    return container_->title_;
}
