// What the engine asks the HTML view to draw, as plain values (TTextPaint,
// TBackgroundPaint ...), and TDrawList: the paints of a piece of a page
// kept, pass by pass, to be drawn later.
// Internal to the HTML view (platform/vcl/Html*.cpp): no other code includes it.
#pragma once

#include "platform/gdi/WinTypes.h"

#include <litehtml/litehtml.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace html {

// What the engine asks to be drawn, as plain values: drawn at once for a
// document the view keeps, kept in a list for a piece of a page. Each
// carries the box the engine decides by whether to draw it at all.
struct TTextPaint {
    litehtml::position box;
    HFONT font;
    COLORREF color;
    // Its characters: [at, at + length) of the list's buffer.
    std::uint32_t at;
    std::uint32_t length;
};

struct TBackgroundPaint {
    litehtml::position box;  // its element's border box and its clip box together
    litehtml::position clip;
    COLORREF color;
    bool colored;
    bool repeatX;
    bool repeatY;
    std::int32_t picture;  // an index of the view's pictures, or -1
    int width;             // the picture's size and the first tile's place
    int height;
    int x;
    int y;
};

struct TSidePaint {
    int width;
    COLORREF color;
    bool visible;
};

struct TBordersPaint {
    litehtml::position box;
    TSidePaint left;
    TSidePaint top;
    TSidePaint right;
    TSidePaint bottom;
};

struct TMarkerPaint {
    litehtml::position box;
    COLORREF color;
    std::int32_t picture;  // or -1
    litehtml::list_style_type type;
    int index;
    HFONT font;
};

struct TClipPaint {
    litehtml::position box;
    bool validX;
    bool validY;
};

// The engine draws a page in passes: the root's own background, then the
// blocks' backgrounds, then the floats, then the text and the rest of the
// inline content. A page in pieces is drawn pass by pass across its pieces,
// so that what one piece draws lies over or under its neighbours' as in the
// page drawn whole.
enum TPass { RootPass, BlockPass, FloatPass, InlinePass, PassCount };

// The paints of one piece in the order the engine made them, pass after
// pass, packed one after another with a kind byte before each.
class TDrawList {
public:
    enum TKind : std::uint8_t { Text, Background, Borders, Marker, Clip, Unclip };

    template <class T>
    void Add(TKind kind, const T& paint)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 1 + sizeof(T));
        bytes_[at] = kind;
        std::memcpy(bytes_.data() + at + 1, &paint, sizeof(T));
    }
    void AddUnclip() { bytes_.push_back(Unclip); }
    // `text` as the characters of the next text paint; their place.
    std::uint32_t AddChars(std::u16string_view text);
    void EndPass(TPass pass) { passEnd_[pass] = static_cast<std::uint32_t>(bytes_.size()); }
    void Compact();

    [[nodiscard]] std::u16string_view Chars(const TTextPaint& paint) const;

    // Hands each paint of a pass to `visit(kind, bytes)`, in order.
    template <class F>
    void Visit(TPass pass, F&& visit) const
    {
        std::size_t at = pass == RootPass ? 0 : passEnd_[pass - 1];
        const std::size_t end = passEnd_[pass];
        while (at < end) {
            const auto kind = static_cast<TKind>(bytes_[at]);
            visit(kind, bytes_.data() + at + 1);
            at += 1 + Size(kind);
        }
    }

    template <class T>
    static T Read(const unsigned char* bytes)
    {
        T paint;
        std::memcpy(&paint, bytes, sizeof(T));
        return paint;
    }

private:
    static std::size_t Size(TKind kind);

    std::vector<unsigned char> bytes_;
    std::u16string chars_;
    std::array<std::uint32_t, PassCount> passEnd_{};
};

litehtml::position Moved(litehtml::position box, int dx, int dy);

// The smallest box holding both (an empty `into` takes `box` whole).
void Unite(litehtml::position& into, const litehtml::position& box, bool& any);

}  // namespace html
