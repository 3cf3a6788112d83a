// TIcon: a picture with a transparent outline, kept as an icon file that may
// hold the same picture at several sizes ("MAINICON" holds 16 x 16 and
// 32 x 32, and the title bar draws the 16 x 16 one).
//
// The icon file format is the platform's .ico: a directory of images, each a
// BMP-style DIB of doubled height (the colour rows, then a 1-bit mask whose
// set bits are transparent) or a PNG. 32-bit images carry their own alpha.
// The resource compiler embeds .ico files as they are, as resources of type
// RT_GROUP_ICON (14), which LoadFromResourceName reads.
//
// Drawing picks the image whose size is closest to the target rectangle
// (then the deepest) and blends it stretched into the rectangle, so the
// outline leaves the background alone. Width and Height are those of the
// image closest to the standard 32 x 32; an icon's size cannot be changed.
//
// The directory reader and image decoder are public: cursor files (.cur)
// share the format, with a hot spot per image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/classes/Resources.h"
#include "platform/vcl/Graphic.h"

// One image of an icon or cursor file; Data points into the file.
struct TIconEntry {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    int HotSpotX = 0;  // cursors only
    int HotSpotY = 0;
    bool Png = false;
    std::span<const std::uint8_t> Data;
};

// The images of an .ico or .cur file, checked for a sound structure (each
// image's data lies inside the file and its header is one the decoder
// reads). False with a reason for anything else.
[[nodiscard]] bool ReadIconDirectory(std::span<const std::uint8_t> file, std::vector<TIconEntry>& entries, bool& cursor,
                                     std::string& error);
// The pixels of one image as 0xAARRGGBB (not premultiplied), top row first.
[[nodiscard]] bool DecodeIconImage(const TIconEntry& entry, std::vector<std::uint32_t>& pixels, int& width, int& height,
                                   std::string& error);
// The number of bytes an icon file at the start of `data` occupies (the end
// of its furthest image), or 0 when the directory is not readable.
[[nodiscard]] std::size_t IconFileExtent(std::span<const std::uint8_t> data);
// Draws 0xAARRGGBB pixels (not premultiplied, top row first) stretched into
// the rectangle of the DC, blended by their alpha: alpha 255 replaces the
// background exactly, alpha 0 leaves it exactly.
void DrawArgbPixels(HDC dc, const RECT& rect, int width, int height, std::span<const std::uint32_t> argb);

class TIcon : public TGraphic {
    MG_CLASS(TIcon, TGraphic)

    // Empty and transparent.
    TIcon();
    ~TIcon() override;

    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Empty() const override { return entries_.empty(); }
    [[nodiscard]] int Width() const override;
    [[nodiscard]] int Height() const override;
    // Raise EInvalidGraphicOperation "Cannot change the size of an icon".
    void SetWidth(int width) override;
    void SetHeight(int height) override;

    // An icon file from the stream's position (as long as its directory
    // says); raises EInvalidGraphic "Icon image is not valid" for anything
    // else. No bytes give an empty icon.
    void LoadFromStream(TStream& stream) override;
    // The icon file as it was loaded or made.
    void SaveToStream(TStream& stream) override;
    // The RT_GROUP_ICON resource ("MAINICON"); a missing one raises EResNotFound.
    void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
    void LoadFromResourceID(HINSTANCE instance, int id);

    // Makes a one-image icon from 0xAARRGGBB pixels, top row first (an alpha
    // of 0 is transparent); tray icons are made this way from image lists.
    void SetPixels(int width, int height, std::span<const std::uint32_t> argb);
    // The pixels of the image that would be drawn at width x height.
    [[nodiscard]] bool GetPixels(int width, int height, std::vector<std::uint32_t>& argb, int& imageWidth,
                                 int& imageHeight) const;

    [[nodiscard]] int ImageCount() const { return static_cast<int>(entries_.size()); }
    [[nodiscard]] const TIconEntry& Image(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

protected:
    void Draw(TCanvas* canvas, const RECT& rect) override;

private:
    void LoadBytes(std::vector<std::uint8_t> bytes);
    [[nodiscard]] int BestImage(int width, int height) const;

    std::vector<std::uint8_t> data_;  // the icon file
    std::vector<TIconEntry> entries_;
};
