// TRegionSet: a set of pixels as y-x banded rectangles, a value type over
// pixman's region32 (internal to the drawing core).
//
// Region handles (HRGN), DC clips and visible regions all hold one. Set
// operations are exact; shapes come in as spans from the rasteriser.
#pragma once

#include <vector>

#include <pixman.h>

#include "platform/gdi/Raster.h"
#include "platform/gdi/WinTypes.h"

namespace gdi {

class TRegionSet {
public:
    TRegionSet() { pixman_region32_init(&r_); }
    // The rectangle [l, r) x [t, b); empty when it has no area.
    TRegionSet(int left, int top, int right, int bottom);
    explicit TRegionSet(const RECT& rect) : TRegionSet(rect.left, rect.top, rect.right, rect.bottom) {}
    // The union of spans (any order, overlaps allowed).
    static TRegionSet FromSpans(const std::vector<TSpan>& spans);
    TRegionSet(const TRegionSet& other);
    TRegionSet(TRegionSet&& other) noexcept;
    TRegionSet& operator=(const TRegionSet& other);
    TRegionSet& operator=(TRegionSet&& other) noexcept;
    ~TRegionSet() { pixman_region32_fini(&r_); }

    [[nodiscard]] bool Empty() const { return pixman_region32_not_empty(Raw()) == 0; }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    [[nodiscard]] int Complexity() const;
    // The bounding box ((0, 0, 0, 0) when empty).
    [[nodiscard]] RECT Box() const;
    [[nodiscard]] bool Contains(int x, int y) const;
    [[nodiscard]] bool Overlaps(const RECT& rect) const;
    [[nodiscard]] bool Equals(const TRegionSet& other) const;

    void Intersect(const TRegionSet& other);
    void Unite(const TRegionSet& other);
    void Subtract(const TRegionSet& other);
    void Xor(const TRegionSet& other);
    void Translate(int dx, int dy);
    // Maps every rectangle's corners through f(x, y) (for scaling mappings).
    template <class F>
    [[nodiscard]] TRegionSet Mapped(F&& f) const
    {
        std::vector<pixman_box32_t> boxes;
        int n = 0;
        const pixman_box32_t* b = pixman_region32_rectangles(Raw(), &n);
        for (int i = 0; i < n; ++i) {
            int x0 = b[i].x1, y0 = b[i].y1, x1 = b[i].x2, y1 = b[i].y2;
            f(x0, y0);
            f(x1, y1);
            boxes.push_back(pixman_box32_t{x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0});
        }
        return FromBoxes(boxes);
    }
    static TRegionSet FromBoxes(const std::vector<pixman_box32_t>& boxes);

    [[nodiscard]] const pixman_region32_t* Raw() const { return &r_; }
    [[nodiscard]] pixman_region32_t* Raw() { return &r_; }
    [[nodiscard]] std::vector<RECT> Rects() const;

private:
    pixman_region32_t r_;
};

}  // namespace gdi
