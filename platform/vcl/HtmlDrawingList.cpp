// Drawings kept for later (see HtmlDrawingList.h).
#include "platform/vcl/HtmlDrawingList.h"
#include "platform/vcl/HtmlStyle.h"

#include <algorithm>

namespace html {

// Returns the offset where `text` starts in the shared buffer, which is the buffer's size before
// appending. For example, with 5 characters already kept, adding "ab" returns 5, and Chars later
// reads [5, 7) for a paint with at 5 and length 2.
std::uint32_t TDrawList::AddChars(std::u16string_view text)
{
    const auto at = static_cast<std::uint32_t>(chars_.size());
    chars_.append(text);
    return at;
}

// Releases the spare capacity of both buffers. Offsets already handed out and the pass ends stay
// valid because no content moves.
void TDrawList::Compact()
{
    bytes_.shrink_to_fit();
    chars_.shrink_to_fit();
}

std::u16string_view TDrawList::Chars(const TTextPaint& paint) const
{
    return std::u16string_view(chars_).substr(paint.at, paint.length);
}

// Gives the payload size after a kind byte, which must match the sizeof(T) that Add wrote. Unclip
// has no payload, so Visit steps over just its kind byte.
std::size_t TDrawList::Size(TKind kind)
{
    switch (kind) {
    case Text: return sizeof(TTextPaint);
    case Background: return sizeof(TBackgroundPaint);
    case Borders: return sizeof(TBordersPaint);
    case Marker: return sizeof(TMarkerPaint);
    case Clip: return sizeof(TClipPaint);
    case Unclip: return 0;
    }
    return 0;
}

litehtml::position Moved(litehtml::position box, int dx, int dy)
{
    box.x += dx;
    box.y += dy;
    return box;
}

// `any` says whether `into` holds a box yet, so the first call copies. Width and height are worked
// out in long long and saturated. For example, (0,0,10,10) united with (5,5,10,10) gives
// (0,0,15,15).
void Unite(litehtml::position& into, const litehtml::position& box, bool& any)
{
    if (!any) {
        into = box;
        any = true;
        return;
    }
    const int left = std::min(into.left(), box.left());
    const int top = std::min(into.top(), box.top());
    const RECT a = ToRect(into);
    const RECT b = ToRect(box);
    const int right = std::max(a.right, b.right);
    const int bottom = std::max(a.bottom, b.bottom);
    into = litehtml::position(left, top, SaturatedInt(static_cast<long long>(right) - left),
                              SaturatedInt(static_cast<long long>(bottom) - top));
}

}  // namespace html
