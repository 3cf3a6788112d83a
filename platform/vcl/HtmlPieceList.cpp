// The pieces of a page and what points on them (see HtmlPieceList.h).
#include "platform/vcl/HtmlPieceList.h"
#include "platform/vcl/HtmlStyle.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace html {

// Records how many regions and links exist before the piece adds its own. TakeBack and TakeTail
// cut back to these counts.
void THtmlPieceList::Begin(TPiece& piece) const
{
    piece.regions = regions_.size();
    piece.links = links_.size();
}

// The returned index is what a region's `link` refers to.
std::int32_t THtmlPieceList::AddLink(const AnsiString& href)
{
    links_.push_back(href);
    return static_cast<std::int32_t>(links_.size() - 1);
}

// Cursors are deduplicated by a linear search, and the region stores the cursor's index rather
// than its name.
void THtmlPieceList::AddRegion(const litehtml::position& box, std::int32_t link, const AnsiString& cursor)
{
    auto named = std::find(cursors_.begin(), cursors_.end(), cursor);
    if (named == cursors_.end())
        named = cursors_.insert(cursors_.end(), cursor);
    regions_.push_back(TRegion{box, link, static_cast<std::int32_t>(named - cursors_.begin())});
}

// The min keeps resize from growing either list when the recorded counts exceed the current sizes.
void THtmlPieceList::TakeBack(const TPiece& piece)
{
    regions_.resize(std::min(regions_.size(), piece.regions));
    links_.resize(std::min(links_.size(), piece.links));
}

void THtmlPieceList::Add(TPiece piece)
{
    // inkAbove_ is the furthest any piece's ink rises above its top. Reaching subtracts it to know
    // when to stop.
    inkAbove_ = std::max(inkAbove_, piece.inked ? -piece.ink.top() : 0);
    const int bottom = piece.inked ? ToRect(piece.ink, piece.top).bottom : INT_MIN;
    // A running maximum of ink bottoms, so the vector never decreases and Reaching can
    // binary-search it. A piece without ink adds INT_MIN.
    inkBottoms_.push_back(std::max(inkBottoms_.empty() ? INT_MIN : inkBottoms_.back(), bottom));
    width_ = std::max(width_, piece.width);
    pieces_.push_back(std::move(piece));
}

void THtmlPieceList::DropLast()
{
    TakeBack(pieces_.back());
    pieces_.pop_back();
    inkBottoms_.pop_back();
    // A maximum cannot be undone, so the width is recomputed from the remaining pieces.
    width_ = 0;
    for (const TPiece& piece : pieces_)
        width_ = std::max(width_, piece.width);
}

void THtmlPieceList::Clear()
{
    pieces_.clear();
    inkBottoms_.clear();
    inkAbove_ = 0;
    width_ = 0;
    regions_.clear();
    links_.clear();
    // The first cursor entry survives clearing, and later names are found again by AddRegion.
    cursors_.resize(1);
}

THtmlPieceList::TTail THtmlPieceList::TakeTail(std::size_t from)
{
    TTail tail;
    // A start past the end gives an empty tail and leaves the list as it was.
    if (from >= pieces_.size())
        return tail;
    const TPiece& first = pieces_[from];
    tail.regions.assign(regions_.begin() + static_cast<std::ptrdiff_t>(first.regions), regions_.end());
    tail.links.assign(links_.begin() + static_cast<std::ptrdiff_t>(first.links), links_.end());
    // Its pieces, the first at the front.
    for (std::size_t i = from; i < pieces_.size(); ++i)
        tail.pieces.push_back(std::move(pieces_[i]));
    // These are the counts recorded by Begin for the tail's first piece. Cutting the list's
    // regions and links to them removes exactly the tail's share.
    const std::size_t regions = tail.pieces.front().regions;
    const std::size_t links = tail.pieces.front().links;
    pieces_.resize(from);
    inkBottoms_.resize(from);
    regions_.resize(regions);
    links_.resize(links);
    width_ = 0;
    for (const TPiece& piece : pieces_)
        width_ = std::max(width_, piece.width);
    return tail;
}

// Appends a tail with its tops shifted by dy and its source and text offsets shifted by bytes,
// runs and blocks. Region and link indices are rebased onto the current ends. For example, link 7
// with linksFrom 5 in a list already holding 3 links becomes 5.
void THtmlPieceList::PutTail(TTail tail, int dy, std::ptrdiff_t bytes, std::ptrdiff_t runs, std::ptrdiff_t blocks)
{
    if (tail.pieces.empty())
        return;
    const std::size_t regionsFrom = tail.pieces.front().regions;
    const std::size_t linksFrom = tail.pieces.front().links;
    const std::size_t regions = regions_.size();
    const std::size_t links = links_.size();
    links_.insert(links_.end(), tail.links.begin(), tail.links.end());
    for (TRegion region : tail.regions) {
        region.box.y += dy;
        if (region.link >= 0)
            region.link = static_cast<std::int32_t>(static_cast<std::size_t>(region.link) - linksFrom + links);
        regions_.push_back(region);
    }
    for (TPiece& piece : tail.pieces) {
        piece.top += dy;
        piece.begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.begin) + bytes);
        piece.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.end) + bytes);
        piece.text.runs = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.text.runs) + runs);
        piece.text.blocks = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.text.blocks) + blocks);
        piece.regions = piece.regions - regionsFrom + regions;
        piece.links = piece.links - linksFrom + links;
        Add(std::move(piece));
    }
}

// The last piece's top plus its extent, or 0 when there are no pieces.
int THtmlPieceList::Height() const
{
    return pieces_.empty() ? 0 : pieces_.back().top + pieces_.back().extent;
}

std::vector<std::size_t> THtmlPieceList::Reaching(const litehtml::position& area, int x, int y) const
{
    const int areaTop = area.top() - y;
    const int areaBottom = area.bottom() - y;
    std::vector<std::size_t> shown;
    // Starts at the first piece whose running ink bottom reaches the area's top. It stops once a
    // piece's top, raised by inkAbove_, lies below the area, since no later ink can reach higher.
    for (std::size_t i = static_cast<std::size_t>(std::lower_bound(inkBottoms_.begin(), inkBottoms_.end(), areaTop) -
                                                  inkBottoms_.begin());
         i < pieces_.size() && pieces_[i].top - inkAbove_ <= areaBottom; ++i) {
        const TPiece& piece = pieces_[i];
        if (piece.inked && Moved(piece.ink, x, y + piece.top).does_intersect(&area))
            shown.push_back(i);
    }
    return shown;
}

const THtmlPieceList::TRegion* THtmlPieceList::RegionAt(int x, int y) const
{
    // Searched from the newest region, so where regions overlap, the one added last wins.
    for (auto region = regions_.rbegin(); region != regions_.rend(); ++region)
        if (region->box.is_point_inside(x, y))
            return &*region;
    return nullptr;
}

}  // namespace html
