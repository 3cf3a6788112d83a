// Draws the skin library's pictures: the five built-in themes, the other
// bitmaps the skinned controls load by name, and the pictures of the
// program's own theme pack. Everything is drawn here from shapes and
// colours, deterministically, and written as 24-bit BMP files; magenta
// (FF00FF) marks the pixels the controls treat as transparent.
//
//   mg_skinart <folder>
//
// writes <folder>/<RESOURCE_NAME>.bmp for the built-in pictures and
// <folder>/brantor/<KeyName>.bmp for the theme pack's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// ============================================================================
// Pixels
// ============================================================================

struct Rgb {
    // Channels are plain ints meant to lie in 0..255; Mix keeps a blend of two in-range colours in
    // range, and Save stores each channel as one byte.
    int r = 0, g = 0, b = 0;
};

// Every Image starts filled with this colour unless told otherwise, so any pixel a picture never
// paints stays transparent to the controls.
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Blends per channel from a (t = 0) to b (t = 1) and rounds half away from zero; for example, a
// channel of 100 blended toward 255 at t = 0.5 is 177.5, which becomes 178.
Rgb Mix(Rgb a, Rgb b, double t)
{
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Moves the colour a fraction t of the way to white: Lighter({40, 70, 140}, 0.5) gives 147.5,
// 162.5 and 197.5, which round to {148, 163, 198}.
Rgb Lighter(Rgb c, double t)
{
    return Mix(c, kWhite, t);
}
// Moves the colour a fraction t of the way to black, so t = 0 leaves it unchanged and t = 1 gives
// black.
Rgb Darker(Rgb c, double t)
{
    return Mix(c, kBlack, t);
}

// A row-major w x h grid of colours that the helpers below paint into and Save writes out.
class Image {
public:
    Image(int w, int h, Rgb fill = kMagenta) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), fill) {}

    int W() const { return w_; }
    int H() const { return h_; }
    // Coordinates outside the image are ignored, and several pictures rely on that: Tabs frames
    // one row below the bottom, and the corner rounding runs past the edges.
    void Set(int x, int y, Rgb c)
    {
        if (x >= 0 && y >= 0 && x < w_ && y < h_)
            px_[static_cast<std::size_t>(y * w_ + x)] = c;
    }
    // Unlike Set, Get does no range check, so callers must keep x in 0..W()-1 and y in 0..H()-1.
    Rgb Get(int x, int y) const { return px_[static_cast<std::size_t>(y * w_ + x)]; }

    // The rectangle is half-open: columns x0..x1-1 and rows y0..y1-1, and nothing is painted when
    // x1 <= x0 or y1 <= y0.
    void Fill(int x0, int y0, int x1, int y1, Rgb c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, c);
    }
    // Top to bottom from `top` to `bottom`.
    void Gradient(int x0, int y0, int x1, int y1, Rgb top, Rgb bottom)
    {
        // Dividing by the span minus one gives the last row exactly `bottom`: with ten rows h is
        // 9, so row 9 gets t = 1. The max(1, ...) stops a one-row span from dividing by zero; that
        // row gets `top`.
        const int h = std::max(1, y1 - y0 - 1);
        for (int y = y0; y < y1; ++y)
            Fill(x0, y, x1, y + 1, Mix(top, bottom, static_cast<double>(y - y0) / h));
    }
    void HGradient(int x0, int y0, int x1, int y1, Rgb left, Rgb right)
    {
        // Works like Gradient, but along columns: the last column gets exactly `right`, and a
        // one-column span gets `left`.
        const int w = std::max(1, x1 - x0 - 1);
        for (int x = x0; x < x1; ++x)
            Fill(x, y0, x + 1, y1, Mix(left, right, static_cast<double>(x - x0) / w));
    }
    // Draws a one-pixel outline on the inside of the half-open rectangle, so column x1-1 and row
    // y1-1 are the last ones painted.
    void Frame(int x0, int y0, int x1, int y1, Rgb c)
    {
        Fill(x0, y0, x1, y0 + 1, c);
        Fill(x0, y1 - 1, x1, y1, c);
        Fill(x0, y0, x0 + 1, y1, c);
        Fill(x1 - 1, y0, x1, y1, c);
    }
    void Line(int x0, int y0, int x1, int y1, Rgb c)
    {
        // An integer Bresenham line that works in every direction, with dy kept negative so that
        // err = dx + dy tracks both axes. Both endpoints are painted: (0,0) to (3,1) paints (0,0),
        // (1,0), (2,1) and (3,1).
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Set(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // Pixels whose centre lies inside the polygon.
    void Polygon(const std::vector<std::pair<double, double>>& p, Rgb c)
    {
        // An even-odd scanline fill. For each row it collects the edges that cross the line
        // through the pixel centres. Edges are tested half-open (one end <= cy, the other > cy),
        // so a vertex shared by two edges counts once, and horizontal edges never reach the
        // division.
        for (int y = 0; y < h_; ++y) {
            const double cy = y + 0.5;
            std::vector<double> xs;
            for (std::size_t i = 0; i < p.size(); ++i) {
                auto [ax, ay] = p[i];
                auto [bx, by] = p[(i + 1) % p.size()];
                if ((ay <= cy && by > cy) || (by <= cy && ay > cy))
                    xs.push_back(ax + (cy - ay) * (bx - ax) / (by - ay));
            }
            // The sorted crossings pair up into inside spans, and a pixel is painted when its
            // centre lies in [left, right). An unpaired last crossing is ignored. The whole image
            // is scanned for every polygon.
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = 0; x < w_; ++x)
                    if (x + 0.5 >= xs[i] && x + 0.5 < xs[i + 1])
                        Set(x, y, c);
        }
    }
    // Paints every pixel whose centre lies within r of (cx, cy), testing every pixel in the image.
    void Disc(double cx, double cy, double r, Rgb c)
    {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r)
                    Set(x, y, c);
    }
    // Clears to `outside` the pixels beyond rounded corners of radius r.
    void RoundCorners(int x0, int y0, int x1, int y1, int r, Rgb outside, bool top = true, bool bottom = true)
    {
        // Only the r x r squares at the enabled corners are tested. With r = 3, pixel (0,0) has
        // its centre 3.54 from the circle centre (3,3), beyond r + 0.25, so it is cleared; pixel
        // (1,0) is 2.92 away and is kept. Callers widen x1 by r, or start x0 at -r, to push one
        // side's corners off the image so that only the other side is rounded.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const bool upper = y < y0 + r, lower = y >= y1 - r;
                const bool left = x < x0 + r, right = x >= x1 - r;
                if (!((upper && top) || (lower && bottom)) || !(left || right))
                    continue;
                const double cx = left ? x0 + r : x1 - r;
                const double cy = upper ? y0 + r : y1 - r;
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > r + 0.25)
                    Set(x, y, outside);
            }
    }
    // Copies every pixel, magenta included, so it overwrites rather than blends; anything falling
    // outside is clipped by Set.
    void Blit(const Image& from, int dx, int dy)
    {
        for (int y = 0; y < from.H(); ++y)
            for (int x = 0; x < from.W(); ++x)
                Set(dx + x, dy + y, from.Get(x, y));
    }

    bool Save(const std::filesystem::path& path) const
    {
        // Each BMP row is padded to a multiple of four bytes: a 5-pixel row is 15 bytes, and (15 +
        // 3) & ~3 = 16.
        const int stride = (w_ * 3 + 3) & ~3;
        const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * h_);
        // The 54 bytes are the 14-byte file header plus the 40-byte info header. Zero-filling
        // leaves the compression and palette fields at 0, which means uncompressed pixels without
        // a palette.
        std::vector<std::uint8_t> out(54 + imageSize, 0);
        auto put16 = [&](std::size_t at, std::uint32_t v) {
            out[at] = v & 0xFF;
            out[at + 1] = (v >> 8) & 0xFF;
        };
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            put16(at, v & 0xFFFF);
            put16(at + 2, v >> 16);
        };
        out[0] = 'B';
        out[1] = 'M';
        // Offsets follow the BMP header layout: 2 file size, 10 start of the pixel data, 14 info
        // header size, 18/22 width and height, 26 planes, 28 bits per pixel, 34 image size, 38/42
        // resolution.
        put32(2, static_cast<std::uint32_t>(out.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<std::uint32_t>(w_));
        // A positive height stores the rows bottom-up, which is why the loop below writes image
        // row y to file row h-1-y.
        put32(22, static_cast<std::uint32_t>(h_));
        put16(26, 1);
        put16(28, 24);
        put32(34, imageSize);
        put32(38, 2835);
        put32(42, 2835);
        for (int y = 0; y < h_; ++y) {
            std::size_t at = 54 + static_cast<std::size_t>((h_ - 1 - y) * stride);
            for (int x = 0; x < w_; ++x) {
                const Rgb c = Get(x, y);
                // The pixel bytes are stored blue, green, red.
                out[at++] = static_cast<std::uint8_t>(c.b);
                out[at++] = static_cast<std::uint8_t>(c.g);
                out[at++] = static_cast<std::uint8_t>(c.r);
            }
        }
        // Returns false when the file cannot be opened, when fewer bytes are written than built,
        // or when closing fails; main counts any of these as a failure.
        std::FILE* f = std::fopen(path.string().c_str(), "wb");
        if (f == nullptr)
            return false;
        const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
        return std::fclose(f) == 0 && ok;
    }

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

// A strip of `count` frames of w x h, each drawn by `frame(image, index)`.
Image Strip(int count, int w, int h, const std::function<void(Image&, int)>& frame, Rgb fill = kMagenta)
{
    // Lays the frames out left to right. Each frame is drawn on its own fresh image, so the drawer
    // works in local coordinates and cannot spill into a neighbour. Callers pass the total width
    // divided by the count, so 54 / 3 gives frames of 18. When the division leaves a remainder,
    // the extra columns at the right stay `fill`.
    Image strip(count * w, h, fill);
    for (int i = 0; i < count; ++i) {
        Image one(w, h, fill);
        frame(one, i);
        strip.Blit(one, i * w, 0);
    }
    return strip;
}

// ============================================================================
// Glyphs
// ============================================================================

enum class Dir { Up, Down, Left, Right };

// A filled arrow head of the given size centred in the box.
void Arrow(Image& im, int x0, int y0, int w, int h, Dir dir, Rgb c, double size)
{
    // Draws a triangle 2s wide at its base and s deep, centred on the box. For Up with s = 4 in a
    // 16 x 16 box, the base runs along y = 10 from x = 4 to x = 12, and the apex is at (8, 6).
    const double cx = x0 + w / 2.0, cy = y0 + h / 2.0, s = size;
    switch (dir) {
    case Dir::Up: im.Polygon({{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2}}, c); break;
    case Dir::Down: im.Polygon({{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2}}, c); break;
    case Dir::Left: im.Polygon({{cx + s / 2, cy - s}, {cx + s / 2, cy + s}, {cx - s / 2, cy}}, c); break;
    case Dir::Right: im.Polygon({{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2, cy}}, c); break;
    }
}

void Check(Image& im, int x0, int y0, int size, Rgb c)
{
    // Two strokes, two pixels thick.
    const int a = size / 4, m = size / 2, e = size - 2;
    // For size 10, a = 2, m = 5 and e = 8, so the tick runs (x0+1, y0+4) to (x0+4, y0+6) to (x0+8,
    // y0+1); the second pass repeats it one row lower.
    for (int t = 0; t < 2; ++t) {
        im.Line(x0 + a - 1, y0 + m - 1 + t, x0 + m - 1, y0 + e - 2 + t, c);
        im.Line(x0 + m - 1, y0 + e - 2 + t, x0 + e, y0 + a - 1 + t, c);
    }
}

void Cross(Image& im, int x0, int y0, int w, int h, Rgb c)
{
    // Each diagonal is drawn at t = 0, then once shifted one pixel to each side at t = 1. That
    // makes each stroke three pixels across, all inside the w x h box.
    for (int t = 0; t < 2; ++t) {
        im.Line(x0 + t, y0, x0 + w - 1, y0 + h - 1 - t, c);
        im.Line(x0, y0 + t, x0 + w - 1 - t, y0 + h - 1, c);
        im.Line(x0 + w - 1 - t, y0, x0, y0 + h - 1 - t, c);
        im.Line(x0 + w - 1, y0 + t, x0 + t, y0 + h - 1, c);
    }
}

// This order is the order of the glyph groups in the title-button strip: frames 0-2 are Menu,
// 15-17 Close.
enum class TitleGlyph { Menu, Help, Max, Restore, Min, Close };

// Draws the glyph inside the s x s square at (x0, y0). The Help mark is built from rectangles: a 5
// x 3 hook at the top, a stem down the right side, a bar back to the centre, a stem down, and a
// one-row dot at the bottom.
void DrawTitleGlyph(Image& im, int x0, int y0, int s, TitleGlyph g, Rgb c)
{
    switch (g) {
    case TitleGlyph::Menu:
        im.Polygon({{x0 + s / 2.0, y0 + 0.0},
                    {x0 + s + 0.0, y0 + s / 2.0},
                    {x0 + s / 2.0, y0 + s + 0.0},
                    {x0 + 0.0, y0 + s / 2.0}},
                   c);
        break;
    case TitleGlyph::Help: {
        const int cx = x0 + s / 2;
        im.Frame(cx - 2, y0, cx + 3, y0 + 3, c);
        im.Fill(cx + 2, y0 + 2, cx + 3, y0 + s / 2, c);
        im.Fill(cx, y0 + s / 2 - 1, cx + 3, y0 + s / 2, c);
        im.Fill(cx, y0 + s / 2, cx + 1, y0 + s - 3, c);
        im.Fill(cx, y0 + s - 1, cx + 1, y0 + s, c);
        break;
    }
    case TitleGlyph::Max:
        // An outline whose second row is also filled, giving the window shape a two-pixel top
        // edge.
        im.Frame(x0, y0, x0 + s, y0 + s, c);
        im.Fill(x0, y0 + 1, x0 + s, y0 + 2, c);
        break;
    case TitleGlyph::Restore:
        // The back window shows only above and right of the front one.
        im.Fill(x0 + 2, y0, x0 + s, y0 + 1, c);
        im.Fill(x0 + s - 1, y0, x0 + s, y0 + s - 2, c);
        im.Frame(x0, y0 + 2, x0 + s - 2, y0 + s, c);
        im.Fill(x0, y0 + 3, x0 + s - 2, y0 + 4, c);
        break;
    // A two-pixel bar along the bottom of the square.
    case TitleGlyph::Min: im.Fill(x0, y0 + s - 2, x0 + s, y0 + s, c); break;
    case TitleGlyph::Close: Cross(im, x0, y0, s, s, c); break;
    }
}

// ============================================================================
// The look of one theme
// ============================================================================

struct Style {
    std::string prefix;  // resource prefix, "DEEPBLUE"
    Rgb face;            // control faces
    Rgb accent;          // selection, progress, title
    Rgb border;          // control borders
    Rgb background;      // element 26, behind opaque pictures
    Rgb titleTop, titleBottom, titleGlyph;
    // When true, the rounded-off button corners become magenta; when false, they take
    // `background`, so the button is fully opaque.
    bool buttonTransparent;       // element 2
    bool titleButtonTransparent;  // element 6
    // 0 leaves the title bar's top corners square; TitlePart skips the rounding then.
    int titleCorner;              // radius of the title bar's top corners
    bool captionBand = true;      // quiet diagonal lines behind the caption's start
};

// Sizes of one theme's pictures (width x height), as the controls cut them.
struct Sizes {
    int buttonW, buttonH;      // 3 frames
    int checkW, checkH;        // 4 frames
    int radioW, radioH;        // 4 frames
    int titleBtnW, titleBtnH;  // 18 frames
    int titleLeftW, titleClientW, titleRightW, titleH;
    int progressW;               // x 10
    int trackBarH;               // 45 x
    int sliderW, sliderH;        // 11 x
    int sliderVW;                // x 11
    int scrollBtnW, scrollBtnH;  // 6 frames
    int scrollTrackW;            // 3 frames x 16
    int checkListW;              // 4 frames x 11
    // ScrollButtons draws frames 18 pixels wide, so only the height comes from here.
    int scrollButtonH;           // 72 x, 4 frames
    int tabW, tabH;              // 2 frames
    int tabLineW, tabLineH;
    int handleW, handleH;
    int sideBarH;  // 1 x
};

// ---- Pictures ------------------------------------------------------------------

Image Button(const Style& s, int w, int h)
{
    // The colour given to the pixels outside the rounded corners, and the fill of the strip around
    // the frames.
    const Rgb out = s.buttonTransparent ? kMagenta : s.background;
    return Strip(
        3, w / 3, h,
        [&](Image& im, int state) {
            const int fw = im.W();
            // Frame 1 is the lightest, with an accent border. Frame 2 runs darker at the top than
            // at the bottom, inverting the gradient of the other two.
            const Rgb top = state == 1   ? Lighter(s.face, 0.6)
                            : state == 2 ? Darker(s.face, 0.12)
                                         : Lighter(s.face, 0.35);
            const Rgb bottom = state == 1   ? Lighter(s.face, 0.1)
                               : state == 2 ? Lighter(s.face, 0.25)
                                            : Darker(s.face, 0.08);
            im.Gradient(0, 0, fw, h, top, bottom);
            im.Frame(0, 0, fw, h, state == 1 ? s.accent : s.border);
            // A one-pixel highlight just under the top edge, left out of frame 2.
            if (state != 2)
                im.Fill(1, 1, fw - 1, 2, Lighter(top, 0.5));
            // The corners are rounded last, so they also cut through the frame and the highlight.
            im.RoundCorners(0, 0, fw, h, 3, out);
        },
        out);
}

void CheckFrame(Image& im, const Style& s, int state, bool radio, Rgb out)
{
    // The four frames are: checked, unchecked, checked disabled, unchecked disabled.
    const bool checked = state == 0 || state == 2;
    const bool enabled = state < 2;
    // The mark is square. When the frame is not square it is one pixel smaller than the short
    // side: a 15 x 17 frame gives size 14 at x0 = 0, y0 = 1. A square frame uses its full side.
    const int size = std::min(im.W(), im.H()) - 1 + (im.W() == im.H() ? 1 : 0);
    const int x0 = (im.W() - size) / 2, y0 = (im.H() - size) / 2;
    const Rgb edge = enabled ? s.border : Lighter(s.border, 0.55);
    const Rgb fill = enabled ? kWhite : Mix(s.background, kWhite, 0.5);
    const Rgb mark = enabled ? s.accent : Lighter(s.accent, 0.55);
    if (radio) {
        // Three discs: the border colour, the fill one pixel smaller, and the dot of radius c /
        // 2.4 when checked.
        const double c = size / 2.0;
        im.Disc(x0 + c, y0 + c, c, edge);
        im.Disc(x0 + c, y0 + c, c - 1, fill);
        if (checked)
            im.Disc(x0 + c, y0 + c, c / 2.4, mark);
    } else {
        (void)out;
        im.Fill(x0, y0, x0 + size, y0 + size, fill);
        // Inside the one-pixel border, the box shades from a light tint of the background down to
        // the fill.
        im.Gradient(x0 + 1, y0 + 1, x0 + size - 1, y0 + size - 1, Mix(s.background, kWhite, 0.3), fill);
        im.Frame(x0, y0, x0 + size, y0 + size, edge);
        if (checked)
            Check(im, x0 + 1, y0 + 1, size - 2, mark);
    }
}

Image CheckStrip(const Style& s, int w, int h, bool radio)
{
    // Radio frames have magenta surroundings; check boxes and check-list boxes are opaque on the
    // background colour.
    const Rgb out = radio ? kMagenta : s.background;
    return Strip(
        4, w / 4, h, [&](Image& im, int state) { CheckFrame(im, s, state, radio, out); }, out);
}

Image TitleButtons(const Style& s, int w, int h)
{
    // When title buttons are opaque, their corners take the colour halfway down the title gradient
    // so they blend into the bar.
    const Rgb out = s.titleButtonTransparent ? kMagenta : Mix(s.titleTop, s.titleBottom, 0.5);
    const TitleGlyph glyphs[6] = {TitleGlyph::Menu,    TitleGlyph::Help, TitleGlyph::Max,
                                  TitleGlyph::Restore, TitleGlyph::Min,  TitleGlyph::Close};
    return Strip(
        18, w / 18, h,
        [&](Image& im, int i) {
            // There are 18 frames: i / 3 picks the glyph and i % 3 its state.
            const int state = i % 3;
            const TitleGlyph g = glyphs[i / 3];
            const int fw = im.W();
            // Only Close changes its base colour, to a red, in states 1 and 2; the others keep a
            // light accent throughout.
            const Rgb base = g == TitleGlyph::Close && state > 0 ? Rgb{200, 60, 50} : Lighter(s.accent, 0.15);
            const Rgb top = state == 2 ? Darker(base, 0.2) : Lighter(base, state == 1 ? 0.45 : 0.3);
            const Rgb bottom = state == 2 ? Lighter(base, 0.1) : Darker(base, 0.05);
            im.Gradient(0, 0, fw, h, top, bottom);
            im.Frame(0, 0, fw, h, Darker(s.accent, 0.35));
            im.RoundCorners(0, 0, fw, h, 2, out);
            // The glyph margin is at least 4 pixels, and the glyph is vertically centred. In a 17
            // x 17 frame, g0 = 4, the glyph is 9 pixels wide and starts at y = 4.
            const int g0 = std::max(4, fw / 4);
            DrawTitleGlyph(im, g0, (h - (fw - 2 * g0)) / 2, fw - 2 * g0, g, s.titleGlyph);
        },
        out);
}

Image TitlePart(const Style& s, int w, int h, int part)
{
    // Part 0 is the left end, 1 the stretchable middle, 2 the right end. All three share the
    // gradient and the light top and dark bottom rows, so they join seamlessly.
    Image im(w, h);
    im.Gradient(0, 0, w, h, s.titleTop, s.titleBottom);
    im.Fill(0, 0, w, 1, Lighter(s.titleTop, 0.35));
    im.Fill(0, h - 1, w, h, Darker(s.titleBottom, 0.25));
    if (part == 0) {
        // A quiet band of diagonal lines behind the caption's start.
        for (int x = std::min(w, 24); s.captionBand && x < w - 4; x += 6)
            im.Line(x, h - 3, x + h / 2, 2, Lighter(s.titleBottom, 0.12));
        im.Fill(0, 0, 1, h, Darker(s.titleBottom, 0.25));
        // Widening the right bound by the radius pushes the right corners off the image, so only
        // the top-left corner is rounded.
        if (s.titleCorner > 0)
            im.RoundCorners(0, 0, w + s.titleCorner, h, s.titleCorner, kMagenta, true, false);
    }
    if (part == 2) {
        im.Fill(w - 1, 0, w, h, Darker(s.titleBottom, 0.25));
        // The mirror image of the left part: starting x0 at -radius leaves only the top-right
        // corner inside the image.
        if (s.titleCorner > 0)
            im.RoundCorners(-s.titleCorner, 0, w, h, s.titleCorner, kMagenta, true, false);
    }
    return im;
}

// Light enough under its whole length for the bar's black caption to read
// (a contrast of at least 4.5 for every accent).
Image Progress(const Style& s, int w)
{
    // The height is fixed at 10 rows, whatever the theme's sizes. The last column is lighter
    // still, as long as the bar is wider than 3.
    Image im(w, 10);
    im.Gradient(0, 0, w, 10, Lighter(s.accent, 0.7), Lighter(s.accent, 0.4));
    if (w > 3)
        im.Fill(w - 1, 0, w, 10, Lighter(s.accent, 0.85));
    return im;
}

Image TrackBar(const Style& s, int h)
{
    // The width is fixed at 45, and the height comes from the theme. When there is room, a darker
    // row just inside the top edge follows the frame.
    Image im(45, h, s.background);
    im.Fill(0, 0, 45, h, Darker(s.background, 0.1));
    im.Frame(0, 0, 45, h, s.border);
    if (h > 2)
        im.Fill(1, 1, 44, 2, Darker(s.background, 0.3));
    return im;
}

Image Slider(const Style& s, int w, int h, bool vertical)
{
    // Drawn pointing down, turned a quarter for the vertical one (pointing right).
    const int bw = w, bh = h;
    Image im(bw, bh);
    // `body` is the row where the point begins: the bottom bw/2 + 1 rows taper to the tip at the
    // bottom edge.
    const double tip = bh - 0.0, body = bh - bw / 2.0 - 1;
    im.Polygon({{0, 0}, {bw + 0.0, 0}, {bw + 0.0, body}, {bw / 2.0, tip}, {0, body}}, s.border);
    // The same pentagon inset by one pixel, in a light face colour, leaving a one-pixel border in
    // the theme's border colour.
    im.Polygon({{1, 1}, {bw - 1.0, 1}, {bw - 1.0, body - 0.5}, {bw / 2.0, tip - 1.6}, {1, body - 0.5}},
               Lighter(s.face, 0.4));
    // Grip lines every third row from row 4, stopping two rows before the taper.
    for (int y = 4; y < body - 2; y += 3)
        im.Fill(3, y, bw - 3, y + 1, Darker(s.face, 0.2));
    if (!vertical)
        return im;
    // Pixel (x, y) moves to (y, bw-1-x), a quarter turn. The bottom tip lands in the rightmost
    // column, and the picture becomes bh wide and bw tall.
    Image turned(bh, bw);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            turned.Set(y, bw - 1 - x, im.Get(x, y));
    return turned;
}

Image ScrollBarButtons(const Style& s, int w, int h)
{
    // Frames 0-2 carry an up arrow and frames 3-5 a down arrow, each group in three states. The
    // arrow size is a quarter of the frame width, but at least 3.
    return Strip(6, w / 6, h, [&](Image& im, int i) {
        const int state = i % 3;
        const int fw = im.W();
        const Rgb base = state == 1 ? Lighter(s.face, 0.5) : state == 2 ? Darker(s.face, 0.1) : Lighter(s.face, 0.3);
        im.Gradient(0, 0, fw, h, Lighter(base, 0.3), base);
        im.Frame(0, 0, fw, h, s.border);
        Arrow(im, 0, 0, fw, h, i < 3 ? Dir::Up : Dir::Down, Darker(s.accent, 0.3), std::max(3.0, fw / 4.0));
    });
}

Image ScrollSlider(const Style& s, int w)
{
    // Three pieces, each 16 rows tall: a left cap (piece 0), a middle (piece 1) and a right cap
    // (piece 2). Only the caps get an end column and rounded corners; the middle has just the top
    // and bottom lines.
    return Strip(3, w / 3, 16, [&](Image& im, int piece) {
        const int fw = im.W();
        im.Gradient(0, 0, fw, 16, Lighter(s.accent, 0.55), Lighter(s.accent, 0.2));
        im.Fill(0, 0, fw, 1, Darker(s.accent, 0.2));
        im.Fill(0, 15, fw, 16, Darker(s.accent, 0.2));
        if (piece == 0) {
            im.Fill(0, 0, 1, 16, Darker(s.accent, 0.2));
            im.RoundCorners(0, 0, fw + 3, 16, 3, kMagenta);
        }
        if (piece == 2) {
            im.Fill(fw - 1, 0, fw, 16, Darker(s.accent, 0.2));
            im.RoundCorners(-3, 0, fw, 16, 3, kMagenta);
        }
    });
}

Image ScrollButtons(const Style& s, int h)
{
    // Each frame is drawn one pixel inside its 18-pixel cell, leaving a magenta border. Odd frames
    // have an accent border. Frames 0-1 point right and frames 2-3 point left.
    return Strip(4, 18, h, [&](Image& im, int i) {
        const bool hot = i % 2 == 1;
        im.Gradient(1, 1, 17, h - 1, Lighter(s.face, hot ? 0.6 : 0.35), s.face);
        im.Frame(1, 1, 17, h - 1, hot ? s.accent : s.border);
        im.RoundCorners(1, 1, 17, h - 1, 2, kMagenta);
        Arrow(im, 1, 1, 16, h - 2, i < 2 ? Dir::Right : Dir::Left, Darker(s.accent, 0.3), 4);
    });
}

Image Tabs(const Style& s, int w, int h)
{
    // Frame 0 is the active tab: it is whiter and gets a three-row accent strip across the top.
    return Strip(2, w / 2, h, [&](Image& im, int i) {
        const int fw = im.W();
        const bool active = i == 0;
        im.Gradient(0, 0, fw, h, active ? kWhite : Lighter(s.face, 0.2), active ? Lighter(s.background, 0.4) : s.face);
        // The frame runs one row past the bottom, and that row is clipped away, so each tab is
        // left open at the bottom.
        im.Frame(0, 0, fw, h + 1, s.border);
        if (active)
            im.Fill(1, 1, fw - 1, 3, s.accent);
        im.RoundCorners(0, 0, fw, h, std::min(3, fw / 2), kMagenta, true, false);
    });
}

// The program's own tabs: a mid slate, on which both the main window's pale
// captions and the other windows' dark ones read.
Image SlateTabs(const Style& s, int w, int h)
{
    // The colours are fixed and do not depend on the style's face; only the border and the accent
    // strip come from `s`.
    return Strip(2, w / 2, h, [&](Image& im, int i) {
        const int fw = im.W();
        const bool active = i == 0;
        im.Gradient(0, 0, fw, h, active ? Rgb{120, 160, 172} : Rgb{96, 140, 152},
                    active ? Rgb{84, 124, 136} : Rgb{64, 104, 116});
        im.Frame(0, 0, fw, h + 1, s.border);
        if (active)
            im.Fill(1, 1, fw - 1, 3, s.accent);
        im.RoundCorners(0, 0, fw, h, std::min(3, fw / 2), kMagenta, true, false);
    });
}

Image TabLine(const Style& s, int w, int h)
{
    // A light strip with a one-pixel border line along its top.
    Image im(w, h, Lighter(s.background, 0.4));
    im.Fill(0, 0, w, 1, s.border);
    return im;
}

Image Handle(const Style& s, int w, int h)
{
    Image im(w, h);
    im.Gradient(0, 0, w, h, Lighter(s.accent, 0.3), s.accent);
    im.Frame(0, 0, w, h, Darker(s.accent, 0.3));
    im.RoundCorners(0, 0, w, h, 2, kMagenta);
    // Seven two-pixel dots down the middle, 3 rows apart, from h/2 - 9 to h/2 + 9; on a short
    // handle, Set clips the ones that fall off the image.
    for (int y = h / 2 - 9; y <= h / 2 + 9; y += 3)
        im.Fill(w / 2 - 1, y, w / 2 + 1, y + 1, Lighter(s.accent, 0.8));
    return im;
}

Image SideBar(const Style& s, int h)
{
    // A one-pixel-wide vertical gradient.
    Image im(1, h);
    im.Gradient(0, 0, 1, h, Lighter(s.accent, 0.45), Darker(s.accent, 0.05));
    return im;
}

// ---- One theme ----------------------------------------------------------------

using Writer = std::function<void(const std::string& name, const Image& image)>;

// Hands the writer the generic names, 18 pictures or 19 with SCROLLBUTTON; each caller decides
// what file each name becomes.
void DrawTheme(const Style& s, const Sizes& z, const Writer& put, bool withScrollButton)
{
    put("BUTTON", Button(s, z.buttonW, z.buttonH));
    put("CHECKBOX", CheckStrip(s, z.checkW, z.checkH, false));
    put("RADIOBUTTON", CheckStrip(s, z.radioW, z.radioH, true));
    put("TITLEBTN", TitleButtons(s, z.titleBtnW, z.titleBtnH));
    put("TITLE_LEFT", TitlePart(s, z.titleLeftW, z.titleH, 0));
    put("TITLE_CLIENT", TitlePart(s, z.titleClientW, z.titleH, 1));
    put("TITLE_RIGHT", TitlePart(s, z.titleRightW, z.titleH, 2));
    put("PROGRESSBAR", Progress(s, z.progressW));
    put("TRACKBAR_BAR", TrackBar(s, z.trackBarH));
    put("TRACKBAR_SLIDER", Slider(s, z.sliderW, z.sliderH, false));
    // The vertical slider is drawn 11 wide and sliderVW tall, then turned, so the file is sliderVW
    // wide and 11 tall.
    put("TRACKBAR_SLIDER_V", Slider(s, 11, z.sliderVW, true));
    put("SCROLLBAR_BUTTON", ScrollBarButtons(s, z.scrollBtnW, z.scrollBtnH));
    put("SCROLLBAR_TRACK", ScrollSlider(s, z.scrollTrackW));
    // Check-list frames reuse the check-box drawing at a fixed height of 11.
    put("CHECKLIST", CheckStrip(s, z.checkListW, 11, false));
    if (withScrollButton)
        put("SCROLLBUTTON", ScrollButtons(s, z.scrollButtonH));
    put("TAB", Tabs(s, z.tabW, z.tabH));
    put("TAB_LINE", TabLine(s, z.tabLineW, z.tabLineH));
    put("SIDECHENNEL_HANDLE", Handle(s, z.handleW, z.handleH));
    put("SIDECHENNEL_BAR", SideBar(s, z.sideBarH));
}

// ---- The other bitmaps --------------------------------------------------------

void DrawOthers(const Style& deepBlue, const Style& macOS, const Writer& put)
{
    {
        // A black tick on white, with no magenta, so nothing in it is transparent.
        Image im(16, 16, kWhite);
        Check(im, 3, 3, 10, kBlack);
        put("MENU_CHECKED", im);
    }
    {
        Image bar(16, 22);
        bar.Gradient(0, 0, 16, 22, {250, 250, 250}, {214, 214, 214});
        bar.Fill(0, 21, 16, 22, {170, 170, 170});
        put("MACOS_MENU_BAR", bar);
        Image select(16, 22);
        select.Gradient(0, 0, 16, 22, Lighter(macOS.accent, 0.35), macOS.accent);
        put("MACOS_MENU_SELECT", select);
    }
    {
        // One row in two is lighter, giving horizontal pinstripes.
        Image stripes(8, 8, {236, 236, 236});
        for (int y = 0; y < 8; y += 2)
            stripes.Fill(0, y, 8, y + 1, {246, 246, 246});
        put("MACOS_FORM_BACKGROUND", stripes);
        Image weave(8, 8, {251, 251, 251});
        // One pixel per row at column i, row 3i mod 8. Because 3 and 8 share no factor, the rows
        // visited are 0, 3, 6, 1, 4, 7, 2, 5: each row and each column is hit exactly once.
        for (int i = 0; i < 8; ++i)
            weave.Set(i, (i * 3) % 8, {240, 242, 246});
        put("PROTEIN_FORM_BACKGROUND", weave);
    }
    // Three 16 x 14 frames, Close, Restore and Min, each an 8-pixel glyph on magenta.
    put("MDI_CONTROL_BUTTON", Strip(3, 16, 14, [](Image& im, int i) {
            const TitleGlyph g[3] = {TitleGlyph::Close, TitleGlyph::Restore, TitleGlyph::Min};
            DrawTitleGlyph(im, 4, 3, 8, g[i], kBlack);
        }));
    {
        Image pop(200, 120);
        pop.Gradient(0, 0, 200, 120, kWhite, Lighter(deepBlue.accent, 0.8));
        pop.Gradient(0, 0, 200, 26, Lighter(deepBlue.accent, 0.3), deepBlue.accent);
        pop.Frame(0, 0, 200, 120, Darker(deepBlue.accent, 0.3));
        Cross(pop, 164, 8, 10, 10, kWhite);  // inside the close cross's hit area
        put("MSNPOPFORM", pop);
    }
    // Four 32 x 32 icons on magenta. Each round icon is two discs, a dark rim and a lighter face,
    // with a white symbol on top.
    put("MSGDLG", Strip(4, 32, 32, [](Image& im, int i) {
            switch (i) {
            case 0:  // warning
                im.Polygon({{16, 1}, {31, 30}, {1, 30}}, {120, 90, 0});
                im.Polygon({{16, 4}, {28.5, 28.5}, {3.5, 28.5}}, {250, 200, 40});
                im.Fill(15, 11, 17, 22, kBlack);
                im.Fill(15, 24, 17, 26, kBlack);
                break;
            case 1:  // stop
                im.Disc(16, 16, 15, {140, 20, 20});
                im.Disc(16, 16, 13.5, {215, 45, 35});
                Cross(im, 10, 10, 12, 12, kWhite);
                break;
            case 2:  // information
                im.Disc(16, 16, 15, {20, 60, 140});
                im.Disc(16, 16, 13.5, {50, 110, 210});
                im.Fill(15, 8, 17, 10, kWhite);
                im.Fill(15, 13, 17, 24, kWhite);
                im.Fill(13, 23, 19, 24, kWhite);
                break;
            default:  // question
                im.Disc(16, 16, 15, {20, 60, 140});
                im.Disc(16, 16, 13.5, {50, 110, 210});
                // The question mark reuses the title bar's Help glyph at size 12. The extra fill
                // widens the top of its hook.
                DrawTitleGlyph(im, 10, 8, 12, TitleGlyph::Help, kWhite);
                im.Fill(15, 8, 18, 10, kWhite);
                break;
            }
        }));
    // Four 15 x 15 frames: up arrows in frames 0-1 and down arrows in frames 2-3, with odd frames
    // drawn in the lighter colours.
    put("PANEL_BUTTON", Strip(4, 15, 15, [&](Image& im, int i) {
            const bool hot = i % 2 == 1;
            im.Disc(7.5, 7.5, 7, hot ? kWhite : Lighter(deepBlue.face, 0.5));
            im.Disc(7.5, 7.5, 6, hot ? Lighter(deepBlue.accent, 0.7) : Lighter(deepBlue.face, 0.2));
            Arrow(im, 0, 0, 15, 15, i < 2 ? Dir::Up : Dir::Down, Darker(deepBlue.accent, 0.2), 4);
        }));
    for (int xp = 0; xp < 2; ++xp) {
        Image im(17, 19);
        // xp = 1 is the rounded button with an arrow, and its corners take the face colour, not
        // magenta. xp = 0 is a plain shaded square with no arrow.
        const Rgb face = xp ? Rgb{190, 210, 250} : Rgb{235, 235, 235};
        im.Gradient(0, 0, 17, 19, Lighter(face, 0.5), face);
        im.Frame(0, 0, 17, 19, xp ? Rgb{120, 150, 220} : Rgb{140, 140, 140});
        if (xp) {
            im.RoundCorners(0, 0, 17, 19, 2, face);
            Arrow(im, 0, 0, 17, 19, Dir::Down, {60, 80, 140}, 4);
        }
        put(xp ? "WINXP_COMBOBOX_BUTTON" : "MACOS_COMBOBOX_BUTTON", im);
    }
    // Ten 16 x 16 frames in the order given by the case comments, all in dark grey except post
    // (green) and cancel (red).
    put("DBNAV_BUTTON", Strip(10, 16, 16, [](Image& im, int i) {
            const Rgb c{40, 40, 40};
            switch (i) {
            case 0:
                im.Fill(3, 4, 5, 12, c);
                Arrow(im, 4, 0, 12, 16, Dir::Left, c, 4);
                break;                                                 // first
            case 1: Arrow(im, 0, 0, 16, 16, Dir::Left, c, 4); break;   // prior
            case 2: Arrow(im, 0, 0, 16, 16, Dir::Right, c, 4); break;  // next
            case 3:
                Arrow(im, 0, 0, 12, 16, Dir::Right, c, 4);
                im.Fill(11, 4, 13, 12, c);
                break;  // last
            case 4:
                im.Fill(7, 3, 9, 13, c);
                im.Fill(3, 7, 13, 9, c);
                break;                                                                    // insert
            case 5: im.Fill(3, 7, 13, 9, c); break;                                       // delete
            case 6: im.Polygon({{3, 13}, {4, 10}, {11, 3}, {13, 5}, {6, 12}}, c); break;  // edit
            case 7: Check(im, 2, 2, 12, {20, 110, 30}); break;                            // post
            case 8: Cross(im, 4, 4, 8, 8, {170, 30, 30}); break;                          // cancel
            default:                                                                      // refresh
                // A ring is made by painting a disc and punching a smaller magenta disc out of it.
                // A magenta square then removes the upper-right quarter, where the arrowhead goes.
                im.Disc(8, 8, 5.5, c);
                im.Disc(8, 8, 3.5, kMagenta);
                im.Fill(8, 2, 14, 8, kMagenta);
                Arrow(im, 8, 1, 6, 6, Dir::Right, c, 3);
                break;
            }
        }));
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder; anything else prints the usage and returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: mg_skinart <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Creates the folder and its brantor subfolder. std::filesystem throws if they cannot be made,
    // so a failure here ends the program.
    std::filesystem::create_directories(folder / "brantor");
    bool ok = true;
    // A failed write is reported and remembered, but the remaining pictures are still written; the
    // exit status is 1 if any write failed.
    auto save = [&](const std::filesystem::path& path, const Image& image) {
        if (!image.Save(path)) {
            std::fprintf(stderr, "mg_skinart: cannot write %s\n", path.string().c_str());
            ok = false;
        }
    };

    //                 prefix      face             accent           border           background
    const Style macOS{"MACOS",
                      {226, 226, 226},
                      {57, 115, 196},
                      {127, 127, 127},
                      {231, 231, 231},
                      {236, 236, 236},
                      {196, 196, 196},
                      {70, 70, 70},
                      true,
                      false,
                      4};
    // Fields in Style order: prefix, face, accent, border, background, title top, title bottom,
    // title glyph, button transparent, title button transparent, title corner. Leaving out the
    // last field keeps the caption band on.
    const Style winXP{"WINXP",
                      {236, 233, 216},
                      {0, 84, 227},
                      {104, 104, 104},
                      {239, 235, 222},
                      {60, 130, 245},
                      {0, 70, 215},
                      {255, 255, 255},
                      false,
                      false,
                      7};
    const Style deepBlue{
        "DEEPBLUE",      {214, 220, 232}, {40, 70, 140}, {0, 0, 0}, {232, 232, 232}, {70, 100, 170}, {24, 44, 96},
        {255, 255, 255}, false,           false,         0};
    const Style protein{
        "PROTEIN",       {228, 230, 236}, {45, 48, 196}, {0, 0, 0}, {251, 251, 251}, {120, 128, 150}, {70, 76, 100},
        {255, 255, 255}, false,           true,          0};
    const Style blueGlass{"BLUEGLASS",
                          {214, 226, 246},
                          {94, 94, 236},
                          {0, 0, 0},
                          {231, 231, 231},
                          {140, 170, 240},
                          {60, 90, 200},
                          {255, 255, 255},
                          true,
                          true,
                          6};

    //                 button     check    radio    titlebtn   title l/c/r,h     prog trk slider  sV  sbtn      strk chk sbH tab     tabline  handle  side
    const Sizes macOSz{252, 23, 60, 17, 64, 17, 306, 17, 48, 49, 48, 23, 13, 5, 11,
                       20,  19, 96, 22, 33, 40, 18,  36, 27, 17, 7,  7,  84, 21};
    // Values in the order of the Sizes fields, matching the column headings above the macOS set.
    const Sizes winXPz{54, 21, 52, 13, 52, 13, 378, 21, 35, 37, 35, 29, 6,  8, 11,
                       21, 22, 96, 17, 21, 44, 18,  18, 18, 8,  1,  8,  86, 21};
    const Sizes deepBluez{222, 21, 52, 13, 52, 13, 342, 19, 97, 98, 97, 32, 1,  4, 11,
                          20,  18, 96, 16, 21, 44, 17,  12, 17, 5,  5,  8,  83, 20};
    const Sizes proteinz{222, 21, 52, 13, 52, 13, 342, 19, 441, 1,  1, 23, 1,  4, 11,
                         20,  18, 96, 16, 21, 44, 17,  18, 17,  10, 5, 8,  83, 21};
    const Sizes blueGlassz{231, 27, 52,  13, 52, 13, 342, 19, 162, 179, 101, 33, 1,  4, 11,
                           20,  18, 102, 16, 21, 44, 17,  18, 17,  10,  5,   8,  86, 21};

    // The references point at the Style and Sizes constants above, which outlive the loop.
    struct Theme {
        const Style& style;
        const Sizes& sizes;
        bool ownScrollButton;
    };
    const Theme themes[] = {{macOS, macOSz, true},
                            {winXP, winXPz, true},
                            {deepBlue, deepBluez, false},
                            {protein, proteinz, false},
                            {blueGlass, blueGlassz, false}};
    for (const Theme& t : themes) {
        DrawTheme(
            t.style, t.sizes,
            [&](const std::string& name, const Image& im) {
                // Files are named <prefix>_<name>.bmp, DEEPBLUE_BUTTON.bmp for example.
                save(folder / (t.style.prefix + "_" + name + ".bmp"), im);
            },
            t.ownScrollButton);
    }
    // DeepBlue, Protein and BlueGlass share one scroll-button strip.
    save(folder / "MORE_SCROLLBUTTON.bmp", ScrollButtons(deepBlue, 17));
    // The other bitmaps take no prefix: <name>.bmp directly in the folder.
    DrawOthers(deepBlue, macOS, [&](const std::string& name, const Image& im) { save(folder / (name + ".bmp"), im); });

    // The program's own theme pack: slate and teal, with DeepBlue's geometry.
    // The title is a teal so deep that an inactive window's grey caption
    // (the system's inactive caption colour) reads on it as well as the
    // active white one, so it goes without the band behind the caption.
    const Style brantor{"BRANTOR",
                        {218, 226, 228},
                        {26, 112, 124},
                        {52, 64, 70},
                        {236, 239, 240},
                        {14, 24, 28},
                        {8, 14, 18},
                        {255, 255, 255},
                        false,
                        false,
                        0,
                        false};
    // Maps each generic name DrawTheme produces to the theme pack's key name. All 19 names are
    // listed, so no picture is dropped.
    const char* keys[][2] = {{"BUTTON", "ButtonImage"},
                             {"CHECKBOX", "CheckBoxImage"},
                             {"RADIOBUTTON", "RadioButtonImage"},
                             {"TITLEBTN", "TitleBarButtonImage"},
                             {"TITLE_LEFT", "TitleBarLeftImage"},
                             {"TITLE_CLIENT", "TitleBarClientImage"},
                             {"TITLE_RIGHT", "TitleBarRightImage"},
                             {"PROGRESSBAR", "ProgressBarImage"},
                             {"TRACKBAR_BAR", "TrackBarBarImage"},
                             {"TRACKBAR_SLIDER", "TrackBarSliderImage"},
                             {"TRACKBAR_SLIDER_V", "TrackBarSliderVImage"},
                             {"SCROLLBAR_BUTTON", "ScrollBarButtonImage"},
                             {"SCROLLBAR_TRACK", "ScrollBarSliderImage"},
                             {"CHECKLIST", "CheckListBoxImage"},
                             {"SCROLLBUTTON", "ScrollButtonImage"},
                             {"TAB", "TabControlTabImage"},
                             {"TAB_LINE", "TabControlBarImage"},
                             {"SIDECHENNEL_HANDLE", "SideChannelHandleImage"},
                             {"SIDECHENNEL_BAR", "SideChannelBarImage"}};
    DrawTheme(
        brantor, deepBluez,
        [&](const std::string& name, const Image& im) {
            // Any name missing from the table would be silently skipped, not written.
            for (const auto& k : keys)
                if (name == k[0])
                    save(folder / "brantor" / (std::string(k[1]) + ".bmp"), im);
        },
        true);
    // This writes the same file the TAB picture was saved to just above, so the slate tabs replace
    // the style-coloured ones.
    save(folder / "brantor" / "TabControlTabImage.bmp", SlateTabs(brantor, deepBluez.tabW, deepBluez.tabH));
    // 0 when every picture was written, otherwise 1.
    return ok ? 0 : 1;
}
