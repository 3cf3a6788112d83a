// TRegionSet: pixel sets over pixman's region32.
#include "platform/gdi/RegionSet.h"

#include <algorithm>

namespace gdi {

TRegionSet::TRegionSet(int left, int top, int right, int bottom)
{
    // Only a rectangle with positive width and height becomes a box, which keeps the unsigned size
    // casts from wrapping. For example, (5, 0, 5, 9) gives an empty set.
    if (right > left && bottom > top)
        pixman_region32_init_rect(&r_, left, top, static_cast<unsigned>(right - left),
                                  static_cast<unsigned>(bottom - top));
    else
        pixman_region32_init(&r_);
}

TRegionSet TRegionSet::FromBoxes(const std::vector<pixman_box32_t>& boxes)
{
    TRegionSet set;
    if (boxes.empty())
        return set;
    // The default-constructed set already holds an initialised empty region, so it is finalised
    // before init_rects sets it up again. If pixman reports failure, the set falls back to empty.
    pixman_region32_fini(&set.r_);
    if (pixman_region32_init_rects(&set.r_, boxes.data(), static_cast<int>(boxes.size())) == 0)
        pixman_region32_init(&set.r_);
    return set;
}

TRegionSet TRegionSet::FromSpans(const std::vector<TSpan>& spans)
{
    // Rows that repeat the row above merge into one taller box first, which
    // keeps pixman's work (and the result) small for ellipses and polygons.
    std::vector<TSpan> sorted = spans;
    // Sorting by row, then by left edge, lets the merge below see each row's spans in order.
    std::sort(sorted.begin(), sorted.end(),
              [](const TSpan& a, const TSpan& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    // Merge overlapping spans within a row.
    std::vector<TSpan> rows;
    for (const TSpan& s : sorted) {
        // Empty or inverted spans are dropped.
        if (s.x0 >= s.x1)
            continue;
        // Touching spans merge as well as overlapping ones: [2, 5) and [5, 8) on one row become
        // [2, 8).
        if (!rows.empty() && rows.back().y == s.y && s.x0 <= rows.back().x1)
            rows.back().x1 = std::max(rows.back().x1, s.x1);
        else
            rows.push_back(s);
    }
    std::vector<pixman_box32_t> boxes;
    std::size_t i = 0;
    std::size_t prevStart = 0;
    std::size_t prevEnd = 0;  // boxes of the previous row
    while (i < rows.size()) {
        const int y = rows[i].y;
        std::size_t j = i;
        while (j < rows.size() && rows[j].y == y)
            ++j;
        // Extend the previous row's boxes when this row is identical.
        bool same = prevEnd - prevStart == j - i && prevEnd > prevStart && boxes[prevStart].y2 == y;
        for (std::size_t k = 0; same && k < j - i; ++k)
            same = boxes[prevStart + k].x1 == rows[i + k].x0 && boxes[prevStart + k].x2 == rows[i + k].x1;
        if (same) {
            for (std::size_t k = prevStart; k < prevEnd; ++k)
                boxes[k].y2 = y + 1;
        } else {
            prevStart = boxes.size();
            for (std::size_t k = i; k < j; ++k)
                boxes.push_back(pixman_box32_t{rows[k].x0, y, rows[k].x1, y + 1});
            prevEnd = boxes.size();
        }
        i = j;
    }
    return FromBoxes(boxes);
}

TRegionSet::TRegionSet(const TRegionSet& other)
{
    // The region is initialised before copying because pixman_region32_copy writes into an
    // existing region.
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, &other.r_);
}

TRegionSet::TRegionSet(TRegionSet&& other) noexcept
{
    // The moved-from object receives the freshly initialised empty region, so its destructor still
    // has a valid region to finalise.
    pixman_region32_init(&r_);
    std::swap(r_, other.r_);
}

TRegionSet& TRegionSet::operator=(const TRegionSet& other)
{
    if (this != &other)
        pixman_region32_copy(&r_, &other.r_);
    return *this;
}

TRegionSet& TRegionSet::operator=(TRegionSet&& other) noexcept
{
    // Swapping hands the old region to other, whose destructor frees it.
    std::swap(r_, other.r_);
    return *this;
}

int TRegionSet::Complexity() const
{
    const int n = pixman_region32_n_rects(&r_);
    // Counts pixman's rectangles: zero, one or more map to the three region kinds.
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT TRegionSet::Box() const
{
    if (Empty())
        return RECT{};
    const pixman_box32_t* e = pixman_region32_extents(&r_);
    return RECT{e->x1, e->y1, e->x2, e->y2};
}

bool TRegionSet::Contains(int x, int y) const
{
    return pixman_region32_contains_point(&r_, x, y, nullptr) != 0;
}

bool TRegionSet::Overlaps(const RECT& rect) const
{
    // A rectangle without area overlaps nothing. Otherwise, either partial or full containment
    // counts as overlap.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
    return pixman_region32_contains_rectangle(&r_, &box) != PIXMAN_REGION_OUT;
}

bool TRegionSet::Equals(const TRegionSet& other) const
{
    return pixman_region32_equal(&r_, &other.r_) != 0;
}

void TRegionSet::Intersect(const TRegionSet& other)
{
    pixman_region32_intersect(&r_, &r_, &other.r_);
}

void TRegionSet::Unite(const TRegionSet& other)
{
    pixman_region32_union(&r_, &r_, &other.r_);
}

void TRegionSet::Subtract(const TRegionSet& other)
{
    pixman_region32_subtract(&r_, &r_, &other.r_);
}

void TRegionSet::Xor(const TRegionSet& other)
{
    // Computes (this − other) ∪ (other − this) from copies, so the second subtraction still sees
    // the original set.
    TRegionSet a = *this;
    a.Subtract(other);
    TRegionSet b = other;
    b.Subtract(*this);
    a.Unite(b);
    *this = std::move(a);
}

void TRegionSet::Translate(int dx, int dy)
{
    pixman_region32_translate(&r_, dx, dy);
}

std::vector<RECT> TRegionSet::Rects() const
{
    int n = 0;
    // Rectangles come out in pixman's banded order, top to bottom.
    const pixman_box32_t* b = pixman_region32_rectangles(&r_, &n);
    std::vector<RECT> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
    return out;
}

}  // namespace gdi
