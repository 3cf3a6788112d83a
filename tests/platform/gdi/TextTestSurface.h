// A small pixel surface and font helpers for the text tests: a buffer to draw
// on, pixel reads, ink bounds and a character picture of the result for
// readable failure messages.
#pragma once

#include "platform/gdi/Font.h"
#include "platform/gdi/Text.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr COLORREF White = 0xFFFFFF;
inline constexpr COLORREF Black = 0x000000;
inline constexpr COLORREF Red = 0x0000FF;

// A rectangle as text, for failure messages.
inline std::string Show(const TTextRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

class TTextTestSurface {
public:
    TTextTestSurface(int width, int height, int bitsPerPixel = 32, COLORREF fill = 0xFFFFFF)
        : width_(width), height_(height), bitsPerPixel_(bitsPerPixel)
    {
        stride_ = ((width * bitsPerPixel / 8) + 3) & ~3;
        bits_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                SetPixel(x, y, fill);
            }
        }
    }

    TTextTarget Target() { return {bits_.data(), width_, height_, stride_, bitsPerPixel_, nullptr, 0}; }

    TTextTarget Target(const std::vector<TTextRect>& clip)
    {
        TTextTarget target = Target();
        target.clipRects = clip.data();
        target.clipCount = static_cast<int>(clip.size());
        return target;
    }

    COLORREF Pixel(int x, int y) const
    {
        const std::uint8_t* p = Address(x, y);
        return static_cast<COLORREF>(p[2]) | (static_cast<COLORREF>(p[1]) << 8) | (static_cast<COLORREF>(p[0]) << 16);
    }

    void SetPixel(int x, int y, COLORREF color)
    {
        std::uint8_t* p = const_cast<std::uint8_t*>(Address(x, y));
        p[0] = static_cast<std::uint8_t>(color >> 16);
        p[1] = static_cast<std::uint8_t>(color >> 8);
        p[2] = static_cast<std::uint8_t>(color);
        if (bitsPerPixel_ == 32) {
            p[3] = 0xAA;  // poisoned, so tests see what text writes there
        }
    }

    std::uint8_t Byte(int x, int y, int index) const { return Address(x, y)[index]; }

    int Count(COLORREF color) const
    {
        int count = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                count += Pixel(x, y) == color ? 1 : 0;
            }
        }
        return count;
    }

    // Bounds of the pixels of one colour; all zero when there are none.
    TTextRect Bounds(COLORREF color) const
    {
        TTextRect bounds{width_, height_, 0, 0};
        bool any = false;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (Pixel(x, y) == color) {
                    any = true;
                    bounds.left = std::min(bounds.left, x);
                    bounds.top = std::min(bounds.top, y);
                    bounds.right = std::max(bounds.right, x + 1);
                    bounds.bottom = std::max(bounds.bottom, y + 1);
                }
            }
        }
        return any ? bounds : TTextRect{};
    }

    // One line per row: '#' for `ink`, 'o' for `other`, '.' for anything else.
    std::string Picture(COLORREF ink = 0x000000, COLORREF other = 0x0000FF) const
    {
        std::string picture;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const COLORREF pixel = Pixel(x, y);
                picture += pixel == ink ? '#' : pixel == other ? 'o' : '.';
            }
            picture += '\n';
        }
        return picture;
    }

private:
    const std::uint8_t* Address(int x, int y) const
    {
        return bits_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_) +
               static_cast<std::size_t>(x) * static_cast<std::size_t>(bitsPerPixel_ / 8);
    }

    int width_;
    int height_;
    int bitsPerPixel_;
    int stride_ = 0;
    std::vector<std::uint8_t> bits_;
};

// A created font, destroyed at the end of the scope.
class TScopedFont {
public:
    explicit TScopedFont(HFONT font) : font_(font) {}
    ~TScopedFont() { DestroyFont(font_); }
    TScopedFont(const TScopedFont&) = delete;
    TScopedFont& operator=(const TScopedFont&) = delete;
    HFONT Get() const { return font_; }
    operator HFONT() const { return font_; }

private:
    HFONT font_;
};

inline HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL, int escapement = 0, bool italic = false,
                      bool underline = false, bool strikeOut = false, int width = 0)
{
    return CreateFontA(height, width, escapement, escapement, weight, italic, underline, strikeOut, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

// The default test font: 6 x 13 cells, ascent 10, a 5 x 9 box on rows 1..9.
inline HFONT MakeTestFont(int height = 0, int weight = FW_NORMAL, int escapement = 0, bool underline = false,
                          bool strikeOut = false)
{
    return MakeFont(TestFontFaceName, height, weight, escapement, false, underline, strikeOut);
}

// A state drawing black text with no background.
inline TTextState InkState(HFONT font)
{
    TTextState state;
    state.font = font;
    state.textColor = 0x000000;
    state.backgroundColor = 0x0000FF;
    state.backgroundMode = TRANSPARENT;
    return state;
}
