/*
 * Implements a set of 24-bit bitmap filters for the chart engine, a colour-space conversion
 * between RGB and a 0–240 hue/luminance/saturation scale, a filtered image control and a global
 * filter registry. Per-pixel filters run the base Apply and then change the row pointers in lines_
 * through ForEachPixel, one blue/green/red byte triple per pixel. Geometric filters (resize, crop,
 * rotate, mirror, tile, zoom) work through canvases and scratch bitmaps, and the convolution
 * filters only load a 3×3 kernel before calling the base Apply. Each filter publishes its streamed
 * properties with defaults, copies its own fields in Assign before the base Assign, and adds
 * editor fields in CreateEditor. TeeFiltersInit and TeeFiltersShutdown are reference-counted: the
 * first one registers the classes and installs the gradient-rotation hook, and the matching last
 * one removes both.
 */
#include "chart/engine/TeeFilters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "chart/engine/Teeconst.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Numeric.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlCanvas.h"

namespace {

// The filter's rectangle cut to the bitmap; false when nothing is left.
bool ClipToBitmap(const TRect& rect, const TBitmap* bitmap, TRect& clipped)
{
    // Right and bottom are inclusive pixel indices: on a 100-wide bitmap a rect.right of 500 clips
    // to 99, and a negative left clips to 0.
    clipped.left = std::max<LONG>(0, rect.left);
    clipped.top = std::max<LONG>(0, rect.top);
    clipped.right = std::min<LONG>(bitmap->Width() - 1, rect.right);
    clipped.bottom = std::min<LONG>(bitmap->Height() - 1, rect.bottom);
    // A rectangle lying wholly off the bitmap, such as left 150 on a 100-wide bitmap, clips to
    // left 150 > right 99 and reports false, so callers skip all work.
    return clipped.left <= clipped.right && clipped.top <= clipped.bottom;
}

BYTE Clamped(std::int64_t value)
{
    // Saturates instead of wrapping: 300 becomes 255 and -20 becomes 0. Every per-pixel filter
    // writes through this.
    return static_cast<BYTE>(std::clamp<std::int64_t>(value, 0, 255));
}

// Calls `change(pixel)` for every pixel (blue, green, red bytes) of the
// rectangle cut to the bitmap.
template <class F>
void ForEachPixel(const std::vector<BYTE*>& lines, const TBitmap* bitmap, const TRect& rect, F change)
{
    TRect r;
    if (lines.empty() || !ClipToBitmap(rect, bitmap, r)) {
        return;
    }
    // Both loops include the right and bottom edges, matching ClipToBitmap. lines_ is indexed by
    // row, and each row packs 3 bytes per pixel, so column x starts at byte 3*x.
    for (int y = r.top; y <= r.bottom; ++y) {
        BYTE* p = lines[static_cast<std::size_t>(y)] + 3 * r.left;
        for (int x = r.left; x <= r.right; ++x, p += 3) {
            change(p);
        }
    }
}

// A float default no value equals: the property is always written.
constexpr double kAlwaysStored = std::numeric_limits<double>::quiet_NaN();

// Copies a 3×3 kernel element by element into filter.Kernel. The convolution filters call this on
// every Apply, so any kernel assigned earlier is replaced before the base Apply runs.
void SetKernel(TConvolveFilter& filter, const float (&kernel)[3][3])
{
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            filter.Kernel[y][x] = kernel[y][x];
        }
    }
}

}  // namespace

// ===== Colour spaces =========================================================

void RGBToHLS(const TRGB& rgb, std::uint16_t& hue, std::uint16_t& luminance, std::uint16_t& saturation)
{
    const int r = rgb.Red;
    const int g = rgb.Green;
    const int b = rgb.Blue;
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    // Luminance maps mx+mn (0–510) onto 0–240. The added 255 is half the divisor, for rounding.
    // Example (200,100,100): (300*240+255)/510 ≈ 141.7, rounded to 142.
    const double sum = mx + mn;
    const float lf = static_cast<float>((sum * 240 + 255) / 510);
    luminance = static_cast<std::uint16_t>(Round(lf));
    // A grey pixel (all three channels equal) has no hue. It gets hue 160 and saturation 0, and
    // this early return also keeps d from being zero below.
    if (mx == mn) {
        hue = 160;
        saturation = 0;
        return;
    }
    const double d = mx - mn;
    // Here mx != mn, so sum is at least 1 and 510-sum is at least 1. Neither divisor can be zero.
    // Example (200,100,100) with lf 141.7 takes the second branch: (24000+255-150)/210 ≈ 114.8,
    // giving saturation 115.
    if (lf <= 120) {
        saturation = static_cast<std::uint16_t>(Round((d * 240 + sum / 2) / sum));
    } else {
        saturation = static_cast<std::uint16_t>(Round((d * 240 + 255 - sum / 2) / (510 - sum)));
    }
    // Each value measures how far a channel lies below the maximum, in units of 40, which is one
    // sixth of the 240 hue circle, plus a half-unit rounding term.
    const double rd = ((mx - r) * 40 + d / 2) / d;
    const double gd = ((mx - g) * 40 + d / 2) / d;
    const double bd = ((mx - b) * 40 + d / 2) / d;
    double h;
    // The sector comes from the largest channel. Red centres at hue 0, green at 80 and blue at
    // 160. For (200,100,100), gd and bd are both 40.5, so h is 0.
    if (r == mx) {
        h = bd - gd;
    } else if (g == mx) {
        h = 80 + rd - bd;
    } else {
        h = 160 + gd - rd;
    }
    // Wraps the hue back into 0–240 after the sector offset and the difference term.
    if (h < 0) {
        h += 240;
    } else if (h > 240) {
        h -= 240;
    }
    hue = static_cast<std::uint16_t>(Round(h));
}

namespace {

// Piecewise-linear channel ramp on the 240-unit circle. It rises from m1 to m2 over 0–40, holds m2
// until 120, falls back to m1 by 160, and stays at m1 until 240. A single wrap covers the ±80
// offsets that HLSToRGB adds when hue is within 0–240.
double HueValue(double m1, double m2, double h)
{
    if (h < 0) {
        h += 240;
    } else if (h > 240) {
        h -= 240;
    }
    if (h < 40) {
        return static_cast<double>(Round(m1 + ((m2 - m1) * h + 20) / 40));
    }
    if (h < 120) {
        return static_cast<double>(Round(m2));
    }
    if (h < 160) {
        return static_cast<double>(Round(m1 + ((m2 - m1) * (160 - h) + 20) / 40));
    }
    return static_cast<double>(Round(m1));
}

}  // namespace

TRGB HLSToRGB(std::uint16_t hue, std::uint16_t luminance, std::uint16_t saturation)
{
    const double l = luminance;
    const double s = saturation;
    // Zero saturation gives a grey in which all channels equal the luminance rescaled from 0–240
    // to 0–255, so luminance 240 gives 255.
    if (saturation == 0) {
        const BYTE v = Clamped(Round(l * 255 / 240));
        return TRGB{v, v, v};
    }
    // m2 and m1 are the upper and lower channel levels on the 0–240 scale. m2 uses a different
    // formula above and below the mid luminance 120, mirroring the two saturation divisors in
    // RGBToHLS.
    const double m2 = l > 120 ? l + s - (l * s + 120) / 240 : (l * (s + 240) + 120) / 240;
    const double m1 = 2 * l - m2;
    // Each channel's ramp value on the 0–240 scale is rescaled to 0–255 with a rounding offset of
    // 120, which is half of 240, and is then clamped.
    const auto channel = [&](double h) { return Clamped(Round((HueValue(m1, m2, h) * 255 + 120) / 240)); };
    TRGB result;
    // Red samples the ramp 80 units ahead of the hue and blue 80 units behind it, matching the
    // sector centres used by RGBToHLS.
    result.Red = channel(static_cast<double>(hue) + 80);
    result.Green = channel(static_cast<double>(hue));
    result.Blue = channel(static_cast<double>(hue) - 80);
    return result;
}

void ColorToHLS(TColor color, std::uint16_t& hue, std::uint16_t& luminance, std::uint16_t& saturation)
{
    RGBToHLS(RGBValue(color), hue, luminance, saturation);
}

TColor HLSToColor(std::uint16_t hue, std::uint16_t luminance, std::uint16_t saturation)
{
    const TRGB rgb = HLSToRGB(hue, luminance, saturation);
    // TColor packs red into the low byte, green into the next byte and blue into the third.
    return static_cast<TColor>(rgb.Red | (rgb.Green << 8) | (rgb.Blue << 16));
}

// ===== Enumerations ==========================================================

const TTypeInfo& EnumTypeInfo(TGrayMethod)
{
    // Enumerator names are listed in declaration order. The function-local static is built once,
    // on the first call.
    static const TTypeInfo info = MakeEnumTypeInfo("TGrayMethod", {"gmSimple", "gmEye", "gmEye2"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TMirrorDirection)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TMirrorDirection", {"mdDown", "mdUp", "mdRight", "mdLeft"});
    return info;
}

// ===== Resize and crop =======================================================

void TResizeFilter::Publish(TPublisher<TResizeFilter>& p)
{
    p.Property("Width", &TResizeFilter::Width, &TResizeFilter::SetWidth).Default(0);
    p.Property("Height", &TResizeFilter::Height, &TResizeFilter::SetHeight).Default(0);
}

AnsiString TResizeFilter::Description()
{
    return TeeMsg_Resize;
}

void TResizeFilter::Assign(TPersistent* source)
{
    // Own fields are copied only when the source is a TResizeFilter or a class derived from it.
    // The base Assign runs in every case, so shared settings are copied for any source.
    if (auto* f = dynamic_cast<TResizeFilter*>(source)) {
        width_ = f->width_;
        height_ = f->height_;
    }
    inherited::Assign(source);
}

void TResizeFilter::CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange)
{
    inherited::CreateEditor(creator, onChange);
    // Editor fields are added only when a creator is given. Both sizes accept 0–10000.
    if (creator != nullptr) {
        creator->AddInteger("Width", TeeMsg_Width, 0, 10000);
        creator->AddInteger("Height", "", 0, 10000);
    }
}

void TResizeFilter::Apply(TBitmap* bitmap, const TRect&)
{
    // A target size below 1 in either direction leaves the bitmap untouched.
    if (width_ < 1 || height_ < 1) {
        return;
    }
    // The image is stretched into a scratch bitmap of the target size first, because the bitmap
    // itself is resized before the scratch is drawn back onto it.
    TBitmap copy;
    copy.SetSize(width_, height_);
    SmoothStretch(bitmap, &copy);
    TeeSetBitmapSize(bitmap, width_, height_);
    bitmap->Canvas()->Draw(0, 0, &copy);
}

void TCropFilter::Publish(TPublisher<TCropFilter>& p)
{
    p.Property("Left", &TCropFilter::Left, &TCropFilter::SetLeft).Default(0);
    p.Property("Top", &TCropFilter::Top, &TCropFilter::SetTop).Default(0);
    p.Property("Smooth", &TCropFilter::Smooth, &TCropFilter::SetSmooth).Default(false);
}

AnsiString TCropFilter::Description()
{
    return TeeMsg_Crop;
}

void TCropFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TCropFilter*>(source)) {
        left_ = f->left_;
        top_ = f->top_;
        smooth_ = f->smooth_;
    }
    inherited::Assign(source);
}

void TCropFilter::CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange)
{
    inherited::CreateEditor(creator, onChange);
    if (creator != nullptr) {
        creator->AddInteger("Left", "", 0, 10000);
        creator->AddInteger("Top", "", 0, 10000);
    }
}

void TCropFilter::Apply(TBitmap* bitmap, const TRect&)
{
    // The crop size (Width and Height) must be positive, and a null bitmap is ignored.
    if (Width() < 1 || Height() < 1 || bitmap == nullptr) {
        return;
    }
    TBitmap scratch;
    scratch.SetPixelFormat(bitmap->PixelFormat());
    scratch.SetSize(Width(), Height());
    // Copies the area that starts at (left_, top_) into scratch, which has the crop's size and the
    // source's pixel format.
    scratch.Canvas()->CopyRect(TRect{0, 0, Width(), Height()}, bitmap->Canvas(),
                               TRect{left_, top_, left_ + Width() - 1, top_ + Height() - 1});
    // The cut-out area is stretched back over the whole bitmap, which keeps its size. Smooth uses
    // SmoothStretch, and otherwise StretchDraw is used.
    if (smooth_) {
        SmoothStretch(&scratch, bitmap);
    } else {
        bitmap->Canvas()->StretchDraw(TRect{0, 0, bitmap->Width() - 1, bitmap->Height() - 1}, &scratch);
    }
}

// ===== Per-pixel filters =====================================================

AnsiString TInvertFilter::Description()
{
    return TeeMsg_Invert;
}

void TInvertFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    // Each byte v becomes 255-v (for example 10 becomes 245), so applying the filter twice
    // restores the image.
    ForEachPixel(lines_, bitmap, rect, [](BYTE* p) {
        p[0] = static_cast<BYTE>(255 - p[0]);
        p[1] = static_cast<BYTE>(255 - p[1]);
        p[2] = static_cast<BYTE>(255 - p[2]);
    });
}

void TGrayScaleFilter::Publish(TPublisher<TGrayScaleFilter>& p)
{
    p.Property("Method", &TGrayScaleFilter::Method, &TGrayScaleFilter::SetMethod).Default(gmSimple);
}

AnsiString TGrayScaleFilter::Description()
{
    return TeeMsg_GrayScale;
}

void TGrayScaleFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TGrayScaleFilter*>(source)) {
        method_ = f->method_;
    }
    inherited::Assign(source);
}

void TGrayScaleFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    // The method is copied into a local so that the lambda captures a value, not this.
    const TGrayMethod method = method_;
    ForEachPixel(lines_, bitmap, rect, [method](BYTE* p) {
        const int b = p[0];
        const int g = p[1];
        const int r = p[2];
        int grey;
        switch (method) {
        // gmEye uses weights 0.3/0.59/0.11. gmEye2 uses integer weights 11/16/5, which sum to 32,
        // so >>5 divides by 32 and white (255) stays 255. Any other method takes the plain mean.
        case gmEye: grey = static_cast<int>(Round(0.3L * r + 0.59L * g + 0.11L * b)); break;
        case gmEye2: grey = (11 * r + 16 * g + 5 * b) >> 5; break;
        default: grey = (b + g + r) / 3; break;
        }
        p[0] = p[1] = p[2] = Clamped(grey);
    });
}

AnsiString TFlipFilter::Description()
{
    return TeeMsg_Flip;
}

void TFlipFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    TRect r;
    if (lines_.empty() || !ClipToBitmap(rect, bitmap, r)) {
        return;
    }
    // Swaps rows in pairs from the outside in. Five rows give two swaps, and the middle row stays
    // where it is.
    const int count = (r.bottom - r.top + 1) / 2;
    for (int k = 0; k < count; ++k) {
        BYTE* a = lines_[static_cast<std::size_t>(r.top + k)] + 3 * r.left;
        BYTE* b = lines_[static_cast<std::size_t>(r.bottom - k)] + 3 * r.left;
        std::swap_ranges(a, a + 3 * (r.right - r.left + 1), b);
    }
}

AnsiString TReverseFilter::Description()
{
    return TeeMsg_Reverse;
}

void TReverseFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    TRect r;
    if (lines_.empty() || !ClipToBitmap(rect, bitmap, r)) {
        return;
    }
    // Swaps whole 3-byte pixels from both ends of each row, so the byte order inside a pixel is
    // kept. A 5-pixel-wide area gives two swaps per row.
    const int count = (r.right - r.left + 1) / 2;
    for (int y = r.top; y <= r.bottom; ++y) {
        BYTE* row = lines_[static_cast<std::size_t>(y)];
        for (int k = 0; k < count; ++k) {
            std::swap_ranges(row + 3 * (r.left + k), row + 3 * (r.left + k) + 3, row + 3 * (r.right - k));
        }
    }
}

void TAmountFilter::Publish(TPublisher<TAmountFilter>& p)
{
    p.Property("Amount", &TAmountFilter::Amount, &TAmountFilter::SetAmount).Default(5);
    p.Property("Percent", &TAmountFilter::Percent, &TAmountFilter::SetPercent).Default(true);
}

void TAmountFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TAmountFilter*>(source)) {
        amount_ = f->amount_;
        percent_ = f->percent_;
    }
    inherited::Assign(source);
}

int TAmountFilter::ScrollMinimum() const
{
    // Filters flagged nonNegative_ (mosaic and gamma, set in their constructors) start their
    // editor range at 0. The others allow -100 in percent mode and -255 in absolute mode.
    if (nonNegative_) {
        return 0;
    }
    return percent_ ? -100 : -255;
}

void TAmountFilter::CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange)
{
    inherited::CreateEditor(creator, onChange);
    if (creator != nullptr) {
        creator->AddInteger("Amount", "", ScrollMinimum(), ScrollMaximum());
    }
}

TMosaicFilter::TMosaicFilter(TCollection* collection) : TAmountFilter(collection)
{
    // Replaces the base default amount with 8 (the block size in pixels) and limits the editor to
    // non-negative values. The published default below matches.
    amount_ = 8;
    nonNegative_ = true;
}

void TMosaicFilter::Publish(TPublisher<TMosaicFilter>& p)
{
    p.Property("Amount", &TMosaicFilter::Amount, &TMosaicFilter::SetAmount).Default(8);
}

AnsiString TMosaicFilter::Description()
{
    return TeeMsg_Mosaic;
}

void TMosaicFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    TRect r;
    // amount_ is the block edge in pixels. A zero or negative value leaves the image unchanged.
    const int n = amount_;
    if (lines_.empty() || n <= 0 || !ClipToBitmap(rect, bitmap, r)) {
        return;
    }
    const auto block = [this](int left, int top, int width, int height) {
        std::int64_t sums[3] = {0, 0, 0};
        for (int y = top; y < top + height; ++y) {
            const BYTE* p = lines_[static_cast<std::size_t>(y)] + 3 * left;
            for (int x = 0; x < width; ++x, p += 3) {
                sums[0] += p[0];
                sums[1] += p[1];
                sums[2] += p[2];
            }
        }
        // The reciprocal of the pixel count is applied as a float multiplier. A 2×2 block averages
        // its four sums with a weight of 0.25.
        const float weight = static_cast<float>(1.0 / (double(width) * double(height)));
        BYTE average[3];
        for (int c = 0; c < 3; ++c) {
            average[c] = Clamped(Round(static_cast<double>(sums[c]) * static_cast<double>(weight)));
        }
        // Every pixel of the block is overwritten with the block average.
        for (int y = top; y < top + height; ++y) {
            BYTE* p = lines_[static_cast<std::size_t>(y)] + 3 * left;
            for (int x = 0; x < width; ++x, p += 3) {
                std::copy(average, average + 3, p);
            }
        }
    };
    const auto band = [&](int top, int height) {
        std::int64_t x = r.left;
        // The counter is 64-bit so that adding n cannot overflow. Example: left 0, right 9, n 4
        // gives full blocks at x 0 and 4, then a final block at x 8 that is 9-8+1 = 2 pixels wide.
        for (; x < std::int64_t{r.right} - n; x += n) {
            block(static_cast<int>(x), top, n, height);
        }
        if (x < r.right) {
            block(static_cast<int>(x), top, static_cast<int>(r.right - x + 1), height);
        }
    };
    std::int64_t y = r.top;
    for (; y < std::int64_t{r.bottom} - n; y += n) {
        band(static_cast<int>(y), n);
    }
    // Rows left after the full bands form one last band whose height is r.bottom - y.
    if (y < r.bottom) {
        band(static_cast<int>(y), static_cast<int>(r.bottom - y));
    }
}

AnsiString TBrightnessFilter::Description()
{
    return TeeMsg_Brightness;
}

void TBrightnessFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    // A zero amount returns before the base Apply runs at all.
    if (amount_ == 0) {
        return;
    }
    inherited::Apply(bitmap, rect);
    std::int64_t d = amount_;
    if (percent_) {
        // In percent mode the amount becomes a byte offset: 20 gives 0.2*255 = 51 added to each
        // channel.
        const float s = static_cast<float>(amount_ * 0.01);
        d = Round(255.0 * static_cast<double>(s));
    }
    ForEachPixel(lines_, bitmap, rect, [d](BYTE* p) {
        for (int c = 0; c < 3; ++c) {
            p[c] = Clamped(p[c] + d);
        }
    });
}

AnsiString TContrastFilter::Description()
{
    return TeeMsg_Contrast;
}

void TContrastFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    const std::int64_t amount = amount_;
    if (!percent_) {
        ForEachPixel(lines_, bitmap, rect, [amount](BYTE* p) {
            for (int c = 0; c < 3; ++c) {
                // Pushes each channel away from 128 by amount/256 of its distance. Example: amount
                // 64, v 200 gives t = 4608, and 4608>>8 = 18, so the channel becomes 218.
                std::int64_t t = amount * (p[c] - 128);
                // Adding 255 before >>8 makes the shift round toward zero for negative t, like
                // division by 256.
                if (t < 0) {
                    t += 255;
                }
                p[c] = Clamped(p[c] + (t >> 8));
            }
        });
        return;
    }
    const float f = static_cast<float>(amount_ * 0.01);
    ForEachPixel(lines_, bitmap, rect, [f](BYTE* p) {
        for (int c = 0; c < 3; ++c) {
            // In percent mode the step scales with the channel's own value. Amount 50 and v 200
            // give k = 100, then 200 + 100*72/256 = 200 + 28 = 228.
            const std::int64_t k = Round(p[c] * static_cast<double>(f));
            p[c] = Clamped(p[c] + k * (p[c] - 128) / 256);
        }
    });
}

TGammaCorrectionFilter::TGammaCorrectionFilter(TCollection* collection) : TAmountFilter(collection)
{
    // Default exponent amount 70 (gamma 0.7). The editor range starts at 0.
    amount_ = 70;
    nonNegative_ = true;
}

void TGammaCorrectionFilter::Publish(TPublisher<TGammaCorrectionFilter>& p)
{
    p.Property("Amount", &TGammaCorrectionFilter::Amount, &TGammaCorrectionFilter::SetAmount).Default(70);
}

AnsiString TGammaCorrectionFilter::Description()
{
    return TeeMsg_GammaCorrection;
}

void TGammaCorrectionFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    if (lines_.empty()) {
        return;
    }
    // g is |amount|/100, floored at 0.001 so the division below never divides by zero.
    const double g = std::max(std::abs(static_cast<double>(amount_)) * 0.01, 0.001);
    BYTE table[256];
    // Entry 0 is set directly because log(0) is minus infinity.
    table[0] = 0;
    for (int i = 1; i < 256; ++i) {
        // table[i] = 255*(i/255)^(1/g). With amount 70, i 128 gives about 0.502^1.43 ≈ 0.374, so
        // the entry is 95. The table is built once per Apply and then used as a lookup for every
        // byte.
        table[i] = Clamped(Round(255 * std::exp(std::log(i / 255.0) / g)));
    }
    ForEachPixel(lines_, bitmap, rect, [&table](BYTE* p) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    });
}

void TColorFilter::Publish(TPublisher<TColorFilter>& p)
{
    p.Property("Red", &TColorFilter::Red, &TColorFilter::SetRed).Default(0);
    p.Property("Green", &TColorFilter::Green, &TColorFilter::SetGreen).Default(0);
    p.Property("Blue", &TColorFilter::Blue, &TColorFilter::SetBlue).Default(0);
}

AnsiString TColorFilter::Description()
{
    return TeeMsg_Color;
}

void TColorFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TColorFilter*>(source)) {
        red_ = f->red_;
        green_ = f->green_;
        blue_ = f->blue_;
    }
    inherited::Assign(source);
}

void TColorFilter::CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange)
{
    inherited::CreateEditor(creator, onChange);
    if (creator != nullptr) {
        creator->AddInteger("Red", "", -255, 255);
        creator->AddInteger("Green", "", -255, 255);
        creator->AddInteger("Blue", "", -255, 255);
    }
}

void TColorFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    // With all three offsets zero, the pixels are left unchanged after the base Apply.
    if (red_ == 0 && green_ == 0 && blue_ == 0) {
        return;
    }
    // The offsets are ordered blue, green, red to match the byte order of each pixel.
    const std::int64_t add[3] = {blue_, green_, red_};
    ForEachPixel(lines_, bitmap, rect, [&add](BYTE* p) {
        for (int c = 0; c < 3; ++c) {
            if (add[c] != 0) {
                p[c] = Clamped(p[c] + add[c]);
            }
        }
    });
}

void THueLumSatFilter::Publish(TPublisher<THueLumSatFilter>& p)
{
    p.Property("Hue", &THueLumSatFilter::Hue, &THueLumSatFilter::SetHue).Default(0);
    p.Property("Luminance", &THueLumSatFilter::Luminance, &THueLumSatFilter::SetLuminance).Default(0);
    p.Property("Saturation", &THueLumSatFilter::Saturation, &THueLumSatFilter::SetSaturation).Default(0);
}

AnsiString THueLumSatFilter::Description()
{
    return TeeMsg_HueLumSat;
}

void THueLumSatFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<THueLumSatFilter*>(source)) {
        hue_ = f->hue_;
        luminance_ = f->luminance_;
        saturation_ = f->saturation_;
    }
    inherited::Assign(source);
}

void THueLumSatFilter::CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange)
{
    inherited::CreateEditor(creator, onChange);
    if (creator != nullptr) {
        creator->AddInteger("Hue", "", -255, 255);
        creator->AddInteger("Luminance", "", -255, 255);
        creator->AddInteger("Saturation", "", -255, 255);
    }
}

void THueLumSatFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    if (hue_ == 0 && luminance_ == 0 && saturation_ == 0) {
        return;
    }
    // Adds a signed shift to one HLS component and clamps the result to 0–255. A zero shift passes
    // the value through unchanged.
    const auto shifted = [](std::uint16_t value, int by) {
        return by == 0 ? value : static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::int64_t{value} + by, 0, 255));
    };
    // Each pixel goes through RGBToHLS, has each component shifted, and comes back through
    // HLSToRGB. The result is written as blue, green and red into bytes 0, 1 and 2.
    ForEachPixel(lines_, bitmap, rect, [&](BYTE* p) {
        std::uint16_t h = 0;
        std::uint16_t l = 0;
        std::uint16_t s = 0;
        RGBToHLS(TRGB{p[0], p[1], p[2]}, h, l, s);
        const TRGB out = HLSToRGB(shifted(h, hue_), shifted(l, luminance_), shifted(s, saturation_));
        p[0] = out.Blue;
        p[1] = out.Green;
        p[2] = out.Red;
    });
}

// ===== Convolutions ==========================================================

AnsiString TSharpenFilter::Description()
{
    return TeeMsg_Sharpen;
}

void TSharpenFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    // The centre weight of 2 and the eight neighbour weights of -0.125 sum to 1.
    static constexpr float kKernel[3][3] = {
        {-0.125f, -0.125f, -0.125f}, {-0.125f, 2.0f, -0.125f}, {-0.125f, -0.125f, -0.125f}};
    SetKernel(*this, kKernel);
    inherited::Apply(bitmap, rect);
}

AnsiString TEmbossFilter::Description()
{
    return TeeMsg_Emboss;
}

void TEmbossFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    // Five non-zero weights on the centre cross. The centre and right cells are +1, and the left,
    // top and bottom cells are -1.
    static constexpr float kKernel[3][3] = {{0, -1, 0}, {-1, 1, 1}, {0, -1, 0}};
    SetKernel(*this, kKernel);
    inherited::Apply(bitmap, rect);
}

AnsiString TSoftenFilter::Description()
{
    return TeeMsg_AntiAlias;
}

void TSoftenFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    // Equal weights of 1 on the four cells [1][1], [1][2], [2][1] and [2][2].
    static constexpr float kKernel[3][3] = {{0, 0, 0}, {0, 1, 1}, {0, 1, 1}};
    SetKernel(*this, kKernel);
    inherited::Apply(bitmap, rect);
}

// ===== Rotation, mirror, tiles, bevel, zoom ==================================

void TRotateFilter::Publish(TPublisher<TRotateFilter>& p)
{
    // The NaN default matches no value, so Angle is always written when streaming.
    p.Property("Angle", &TRotateFilter::Angle, &TRotateFilter::SetAngle).Default(kAlwaysStored);
    p.Property("AutoSize", &TRotateFilter::AutoSize, &TRotateFilter::SetAutoSize).Default(true);
    p.Color("BackColor", &TRotateFilter::BackColor, &TRotateFilter::SetBackColor).Default(clWhite);
}

AnsiString TRotateFilter::Description()
{
    return TeeMsg_Rotate;
}

void TRotateFilter::SetAngle(double value)
{
    // Only stores the value. Nothing is repainted or normalised here.
    if (angle_ != value) {
        angle_ = value;
    }
}

void TRotateFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TRotateFilter*>(source)) {
        angle_ = f->angle_;
        autoSize_ = f->autoSize_;
        backColor_ = f->backColor_;
    }
    inherited::Assign(source);
}

void TRotateFilter::CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange)
{
    inherited::CreateEditor(creator, onChange);
    if (creator != nullptr) {
        creator->AddInteger("Angle", "", 0, 360);
    }
}

void TRotateFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    if (lines_.empty()) {
        return;
    }
    // An infinite or NaN angle leaves the bitmap unchanged.
    if (!std::isfinite(angle_)) {
        return;
    }
    // Whole turns off (one subtraction at a time would never end for a
    // streamed angle of 1e300).
    if (angle_ > 360) {
        // fmod keeps the fractional turn, so 725 becomes 5. An exact multiple such as 720 becomes
        // 360 rather than 0. Angles at or below 360, including negative ones, are not changed
        // here.
        angle_ = std::fmod(angle_, 360.0);
        if (angle_ == 0) {
            angle_ = 360;
        }
    }
    // A half turn is done in place as a flip plus a reverse, which keeps the bitmap's size.
    if (angle_ == 180) {
        TTeeFilter::ApplyTo(TFlipFilter::StaticClass(), bitmap);
        TTeeFilter::ApplyTo(TReverseFilter::StaticClass(), bitmap);
        return;
    }
    if (angle_ == 0) {
        return;
    }
    const int w = bitmap->Width();
    const int h = bitmap->Height();
    const bool quarter = angle_ == 90 || angle_ == 270;
    // theta is (360 - angle) degrees in radians, using a float degree-to-radian factor. Angle 30
    // gives 330°.
    const float theta = static_cast<float>((360 - angle_) * static_cast<double>(0.0174532924f));
    if (!std::isfinite(theta)) {
        return;
    }
    int newWidth = w;
    int newHeight = h;
    // Quarter turns swap width and height. With AutoSize, other angles get the rotated bounding
    // box. Example: w 100, h 50, angle 30 gives s -0.5 and c 0.866, so s*c < 0, giving width
    // |86.6+25| = 112 and height |-50-43.3| = 93.
    if (quarter) {
        newWidth = h;
        newHeight = w;
    } else if (autoSize_) {
        const double s = std::sin(static_cast<double>(theta));
        const double c = std::cos(static_cast<double>(theta));
        if (s * c > 0) {
            newWidth = static_cast<int>(std::abs(Round(w * c + h * s)));
            newHeight = static_cast<int>(std::abs(Round(w * s + h * c)));
        } else {
            newWidth = static_cast<int>(std::abs(Round(w * c - h * s)));
            newHeight = static_cast<int>(std::abs(Round(w * s - h * c)));
        }
    }
    // Bitmaps only one pixel wide or tall are returned unchanged.
    if (w <= 1 || h <= 1) {
        return;
    }
    TBitmap rotated;
    rotated.SetPixelFormat(pf24bit);
    rotated.SetSize(newWidth, newHeight);
    // clNone leaves the uncovered background transparent. Any other colour fills the whole new
    // bitmap first.
    if (backColor_ == clNone) {
        rotated.SetTransparent(true);
    } else {
        rotated.Canvas()->Brush()->SetStyle(bsSolid);
        rotated.Canvas()->Brush()->SetColor(backColor_);
        rotated.Canvas()->FillRect(TRect{0, 0, newWidth, newHeight});
    }
    std::vector<BYTE*> target;
    TeeCalcLines(target, &rotated);
    // Row pointers for both bitmaps are taken right before copying, after all size changes.
    TeeCalcLines(lines_, bitmap);
    if (target.empty()) {
        return;
    }
    // Copies one 3-byte pixel from source (sx, sy) to target (tx, ty).
    const auto copy = [&](int sx, int sy, int tx, int ty) {
        const BYTE* from = lines_[static_cast<std::size_t>(sy)] + 3 * sx;
        std::copy(from, from + 3, target[static_cast<std::size_t>(ty)] + 3 * tx);
    };
    // Source (x, y) goes to target (h-1-y, x). With w 4 and h 2, pixel (0,0) lands at (1,0) and
    // pixel (3,1) lands at (0,3) of the 2×4 result.
    if (angle_ == 90) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                copy(x, y, h - 1 - y, x);
            }
        }
    } else if (angle_ == 270) {
        // Source (x, y) goes to target (y, w-1-x), so (0,0) lands at (0,3) when w is 4.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                copy(x, y, y, w - 1 - x);
            }
        }
    } else {
        // Inverse mapping: each target pixel is measured from the target centre, rotated back into
        // the source around the source centre, and rounded to the nearest pixel. Walking the
        // targets leaves no holes. Targets that fall outside the source keep the background.
        const float s = std::sin(theta);
        const float c = std::cos(theta);
        for (int j = 0; j < newHeight; ++j) {
            const float dy = static_cast<float>(j - newHeight / 2);
            for (int i = 0; i < newWidth; ++i) {
                const float dx = static_cast<float>(i - newWidth / 2);
                const std::int64_t sx = Round(dx * c - dy * s + static_cast<float>(w / 2));
                if (sx < 0 || sx >= w) {
                    continue;
                }
                const std::int64_t sy = Round(dx * s + dy * c + static_cast<float>(h / 2));
                if (sy >= 0 && sy < h) {
                    copy(static_cast<int>(sx), static_cast<int>(sy), i, j);
                }
            }
        }
    }
    // The bitmap takes the rotated image's content and size.
    bitmap->Assign(&rotated);
}

void TMirrorFilter::Publish(TPublisher<TMirrorFilter>& p)
{
    p.Property("Direction", &TMirrorFilter::Direction, &TMirrorFilter::SetDirection).Default(mdDown);
}

AnsiString TMirrorFilter::Description()
{
    return TeeMsg_Mirror;
}

void TMirrorFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TMirrorFilter*>(source)) {
        direction_ = f->direction_;
    }
    inherited::Assign(source);
}

void TMirrorFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    if (lines_.empty()) {
        return;
    }
    const int w = bitmap->Width();
    const int h = bitmap->Height();
    // Down and Up double the height, while Right and Left double the width.
    const bool vertical = direction_ == mdDown || direction_ == mdUp;
    TBitmap scratch;
    scratch.SetPixelFormat(pf24bit);
    if (vertical) {
        scratch.SetSize(w, 2 * h);
        // The original is drawn into scratch before the in-place flip, because the flip changes
        // the bitmap itself. Down puts the original on top and the flipped copy below, and Up does
        // the reverse.
        scratch.Canvas()->Draw(0, direction_ == mdDown ? 0 : h, bitmap);
        TTeeFilter::ApplyTo(TFlipFilter::StaticClass(), bitmap);
        scratch.Canvas()->Draw(0, direction_ == mdDown ? h : 0, bitmap);
        // The bitmap is enlarged only after both halves are in scratch, and scratch is then drawn
        // over it.
        bitmap->SetHeight(2 * h);
    } else {
        scratch.SetSize(2 * w, h);
        scratch.Canvas()->Draw(direction_ == mdRight ? 0 : w, 0, bitmap);
        TTeeFilter::ApplyTo(TReverseFilter::StaticClass(), bitmap);
        scratch.Canvas()->Draw(direction_ == mdRight ? w : 0, 0, bitmap);
        bitmap->SetWidth(2 * w);
    }
    bitmap->Canvas()->Draw(0, 0, &scratch);
}

void TTileFilter::Publish(TPublisher<TTileFilter>& p)
{
    p.Property("NumCols", &TTileFilter::NumCols, &TTileFilter::SetNumCols).Default(3);
    p.Property("NumRows", &TTileFilter::NumRows, &TTileFilter::SetNumRows).Default(3);
}

AnsiString TTileFilter::Description()
{
    return TeeMsg_Tile;
}

void TTileFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TTileFilter*>(source)) {
        numCols_ = f->numCols_;
        numRows_ = f->numRows_;
    }
    inherited::Assign(source);
}

void TTileFilter::CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange)
{
    inherited::CreateEditor(creator, onChange);
    if (creator != nullptr) {
        creator->AddInteger("NumCols", TeeMsg_Columns, 1, 1000);
        creator->AddInteger("NumRows", TeeMsg_Rows, 1, 1000);
    }
}

void TTileFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    if (lines_.empty()) {
        return;
    }
    // Column and row counts below 1 are raised to 1 and written back, so the divisions below never
    // divide by zero.
    numCols_ = std::max(numCols_, 1);
    numRows_ = std::max(numRows_, 1);
    TRect r;
    if (!ClipToBitmap(rect, bitmap, r)) {
        return;
    }
    // The tile size comes from the clipped extent. A right edge of 299 with 3 columns gives 299/3
    // = 99. Tiles smaller than 1 pixel leave the bitmap unchanged.
    const int tileWidth = (r.right - r.left) / numCols_;
    const int tileHeight = (r.bottom - r.top) / numRows_;
    if (tileWidth < 1 || tileHeight < 1) {
        return;
    }
    TBitmap tile;
    tile.SetSize(tileWidth, tileHeight);
    // The whole bitmap is shrunk into one tile, which is then drawn in a grid starting at (0,0).
    SmoothStretch(bitmap, &tile);
    for (int row = 0; row < numRows_; ++row) {
        for (int col = 0; col < numCols_; ++col) {
            bitmap->Canvas()->Draw(col * tileWidth, row * tileHeight, &tile);
        }
    }
}

void TBevelFilter::Publish(TPublisher<TBevelFilter>& p)
{
    p.Property("Bright", &TBevelFilter::Bright, &TBevelFilter::SetBright).Default(64);
    p.Property("Size", &TBevelFilter::Size, &TBevelFilter::SetSize).Default(15);
}

AnsiString TBevelFilter::Description()
{
    return TeeMsg_Bevel;
}

void TBevelFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TBevelFilter*>(source)) {
        bright_ = f->bright_;
        size_ = f->size_;
    }
    inherited::Assign(source);
}

void TBevelFilter::CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange)
{
    inherited::CreateEditor(creator, onChange);
    if (creator != nullptr) {
        creator->AddInteger("Bright", "", 1, 255);
        creator->AddInteger("Size", "", 1, 1000);
    }
}

void TBevelFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    inherited::Apply(bitmap, rect);
    TRect r;
    if (lines_.empty() || !ClipToBitmap(rect, bitmap, r)) {
        return;
    }
    const std::int64_t b = bright_;
    // Adds a signed offset to all three bytes of one pixel, with clamping.
    const auto change = [this](int x, int y, std::int64_t by) {
        BYTE* p = lines_[static_cast<std::size_t>(y)] + 3 * x;
        for (int c = 0; c < 3; ++c) {
            p[c] = Clamped(p[c] + by);
        }
    };
    // The number of rings is limited to half the larger side. Example: size 15 on a 100×40 area
    // gives min(15, 49) = 15.
    const int size = std::min(size_, std::max(r.right - r.left, r.bottom - r.top) / 2);
    for (int i = 0; i < size; ++i) {
        // Ring i lightens the top line and darkens the bottom line, but only while i is below half
        // the height, so opposite edges of a thin area do not overlap.
        if (i < (r.bottom - r.top) / 2) {
            for (int x = r.left + i; x <= r.right - i; ++x) {
                change(x, r.top + i, b);
                change(x, r.bottom - i, -b);
            }
        }
        if (i < (r.right - r.left) / 2) {
            // The side columns start one row below the top line, so the top corners of ring i are
            // lightened only once.
            for (int y = r.top + i + 1; y <= r.bottom - i; ++y) {
                change(r.left + i, y, b);
                change(r.right - i, y, -b);
            }
        }
    }
}

void TZoomFilter::Publish(TPublisher<TZoomFilter>& p)
{
    // The NaN default matches no value, so Percent is always written when streaming.
    p.Property("Percent", &TZoomFilter::Percent, &TZoomFilter::SetPercent).Default(kAlwaysStored);
    p.Property("Smooth", &TZoomFilter::Smooth, &TZoomFilter::SetSmooth).Default(false);
}

AnsiString TZoomFilter::Description()
{
    return TeeMsg_Zoom;
}

void TZoomFilter::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TZoomFilter*>(source)) {
        percent_ = f->percent_;
        smooth_ = f->smooth_;
    }
    inherited::Assign(source);
}

void TZoomFilter::Apply(TBitmap* bitmap, const TRect& rect)
{
    TRect r;
    if (bitmap == nullptr || bitmap->Empty() || !std::isfinite(percent_) || !ClipToBitmap(rect, bitmap, r)) {
        return;
    }
    const int w = r.right - r.left + 1;
    const int h = r.bottom - r.top + 1;
    // The margin on each side is half the percent of the extent: 20% of a 200-pixel width gives 20
    // pixels per side and a 160-pixel crop. A negative percent gives a negative margin, which
    // enlarges the cropped area. Margins are limited to ±w and ±h.
    const auto mx = static_cast<int>(std::clamp<std::int64_t>(Round(w * percent_ * 0.005), -w, w));
    const auto my = static_cast<int>(std::clamp<std::int64_t>(Round(h * percent_ * 0.005), -h, h));
    TCropFilter crop;
    // The crop size never goes below 1, even when the margins consume the whole area.
    crop.SetWidth(std::max(1, w - 2 * mx));
    crop.SetHeight(std::max(1, h - 2 * my));
    crop.SetSmooth(smooth_);
    // When the clipped area covers the whole bitmap, the crop runs in place, offset by r.left and
    // r.top.
    if (bitmap->Width() == w && bitmap->Height() == h) {
        crop.SetLeft(r.left + mx);
        crop.SetTop(r.top + my);
        crop.TTeeFilter::Apply(bitmap);
        return;
    }
    TBitmap scratch;
    scratch.SetPixelFormat(bitmap->PixelFormat());
    scratch.SetSize(w, h);
    // Otherwise the area is copied to scratch, cropped there, and drawn back at its original
    // position, leaving the rest of the bitmap untouched.
    scratch.Canvas()->CopyRect(TRect{0, 0, w, h}, bitmap->Canvas(), TRect{r.left, r.top, r.right + 1, r.bottom + 1});
    crop.SetLeft(mx);
    crop.SetTop(my);
    crop.TTeeFilter::Apply(&scratch);
    bitmap->Canvas()->Draw(r.left, r.top, &scratch);
}

// ===== Filtered image control =================================================

TImageFiltered::TImageFiltered(TComponent* owner) : TImage(owner), filters_(std::make_unique<TFilterItems>(this)) {}

TImageFiltered::~TImageFiltered() = default;

void TImageFiltered::SetFilters(TFilterItems* value)
{
    // Copies the items into the control's own collection, which stays owned by the control.
    filters_->Assign(value);
}

TBitmap* TImageFiltered::Filtered()
{
    // The caller takes ownership of the returned bitmap. The unique_ptr only frees it if an
    // exception is thrown before the release.
    auto bitmap = std::make_unique<TBitmap>();
    if (Picture()->Graphic() != nullptr) {
        bitmap->Assign(Picture()->Graphic());
    }
    const RECT dest = DestRect();
    const int w = dest.right - dest.left;
    const int h = dest.bottom - dest.top;
    // The picture is stretched to the size of DestRect when that size differs and is positive, so
    // the filters work at display size.
    if (!bitmap->Empty() && (bitmap->Width() != w || bitmap->Height() != h) && w > 0 && h > 0) {
        auto stretched = std::make_unique<TBitmap>();
        stretched->SetSize(w, h);
        SmoothStretch(bitmap.get(), stretched.get());
        bitmap = std::move(stretched);
    }
    if (!bitmap->Empty()) {
        filters_->ApplyTo(bitmap.get());
    }
    return bitmap.release();
}

void TImageFiltered::Paint()
{
    // Filtered() returns an owned bitmap, which is wrapped here so it is freed after painting.
    std::unique_ptr<TBitmap> bitmap(Filtered());
    TCanvas* canvas = Canvas();
    if (!bitmap->Empty()) {
        canvas->Draw(0, 0, bitmap.get());
    }
    // At design time a dashed outline marks the control's bounds even when there is no picture.
    if (ComponentState().Contains(csDesigning)) {
        canvas->Pen()->SetStyle(psDash);
        canvas->Brush()->SetStyle(bsClear);
        SetBkMode(canvas->Handle(), TRANSPARENT);
        canvas->Rectangle(0, 0, Width(), Height());
    }
}

void TImageFiltered::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // The filter items are streamed under "FilterItems" through ReadItems and WriteItems, and are
    // written only when FiltersStored() is true.
    filer.DefineProperty(
        "FilterItems", [this](TReader& reader) { filters_->ReadItems(reader); },
        [this](TWriter& writer) { filters_->WriteItems(writer); }, FiltersStored());
}

// ===== Registry and start-up =================================================

namespace {

// Null until the first registration, and reset to null by the last shutdown.
std::unique_ptr<std::vector<TClass>> gFilterClasses;
int gTeeFiltersInitCount = 0;

void RotateGradient(TCustomTeeGradient* gradient, TBitmap* bitmap)
{
    TRotateFilter filter;
    // The gradient's angle drives a temporary rotate filter applied to the gradient's bitmap.
    filter.SetAngle(static_cast<double>(gradient->Angle()));
    filter.TTeeFilter::Apply(bitmap);
}

}  // namespace

const std::vector<TClass>* FilterClasses()
{
    // Returns null before any registration and after the last shutdown.
    return gFilterClasses.get();
}

void TeeRegisterFilters(std::initializer_list<TClass> filters)
{
    if (gFilterClasses == nullptr) {
        gFilterClasses = std::make_unique<std::vector<TClass>>();
    }
    for (TClass filterClass : filters) {
        // Duplicates are skipped, so each class is added to the list, and passed to RegisterClass,
        // only once while the list exists.
        if (std::find(gFilterClasses->begin(), gFilterClasses->end(), filterClass) == gFilterClasses->end()) {
            gFilterClasses->push_back(filterClass);
            RegisterClass(filterClass);
        }
    }
}

void TeeUnRegisterFilters(std::initializer_list<TClass> filters)
{
    if (gFilterClasses == nullptr) {
        return;
    }
    for (TClass filterClass : filters) {
        // Only removes the classes from this list. Nothing here undoes RegisterClass.
        std::erase(*gFilterClasses, filterClass);
    }
}

void TeeGrayScale(TBitmap* bitmap, bool inverted, int mode)
{
    TGrayScaleFilter grey;
    // Any non-zero mode selects gmEye, and zero selects gmSimple. Inversion, when asked for, runs
    // after the greying.
    grey.SetMethod(mode != 0 ? gmEye : gmSimple);
    grey.TTeeFilter::Apply(bitmap);
    if (inverted) {
        TInvertFilter invert;
        invert.TTeeFilter::Apply(bitmap);
    }
}

void TeeFiltersInit()
{
    // Only the first call registers the filters and sets the hook. Later calls only raise the
    // count.
    if (gTeeFiltersInitCount++ != 0) {
        return;
    }
    TeeRegisterFilters(
        {TInvertFilter::StaticClass(),   TGrayScaleFilter::StaticClass(), TMosaicFilter::StaticClass(),
         TFlipFilter::StaticClass(),     TReverseFilter::StaticClass(),   TBrightnessFilter::StaticClass(),
         TContrastFilter::StaticClass(), TColorFilter::StaticClass(),     THueLumSatFilter::StaticClass(),
         TBlurFilter::StaticClass(),     TSharpenFilter::StaticClass(),   TGammaCorrectionFilter::StaticClass(),
         TEmbossFilter::StaticClass(),   TSoftenFilter::StaticClass(),    TCropFilter::StaticClass(),
         TResizeFilter::StaticClass(),   TRotateFilter::StaticClass(),    TMirrorFilter::StaticClass(),
         TTileFilter::StaticClass(),     TBevelFilter::StaticClass(),     TZoomFilter::StaticClass()});
    TeeGradientRotate = &RotateGradient;
}

void TeeFiltersShutdown()
{
    // A shutdown with the count already at zero is ignored. Only the call that brings the count
    // back to zero removes the hook and frees the class list.
    if (gTeeFiltersInitCount == 0 || --gTeeFiltersInitCount != 0) {
        return;
    }
    TeeGradientRotate = nullptr;
    gFilterClasses.reset();
}
