// TPngImage: the platform's PNG picture class, registered for ".png", through
// which pictures and the browser's pages show PNG files.
//
// The image keeps the PNG data as read and decodes it whole (libpng) into a
// 32-bit bitmap of premultiplied B, G, R, A: every colour type, bit depth and
// transparency chunk becomes that one form. Drawing blends the pixels over
// what the canvas holds (stretched to the rectangle), so transparent parts
// show the page behind them. Saving writes the data as read.
//
// Damaged data raises EInvalidGraphic "PNG error: " and libpng's text; a
// picture larger than 16384 pixels a side or 16M pixels in all is refused
// the same way.
//
// Ownership: the image owns its data and its decoded bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/Graphic.h"

class TBitmap;

class TPngImage : public TGraphic {
    MG_CLASS(TPngImage, TGraphic)

    TPngImage();
    ~TPngImage() override;

    // From another PNG image (its data); nullptr empties it.
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Empty() const override { return data_.empty(); }
    [[nodiscard]] int Width() const override { return width_; }
    [[nodiscard]] int Height() const override { return height_; }
    // Raise EInvalidGraphicOperation "Cannot change the size of a PNG image".
    void SetWidth(int width) override;
    void SetHeight(int height) override;

    // The PNG data from the stream's position to its end, decoded at once.
    // No bytes give an empty image.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    // The decoded pixels (premultiplied, 32-bit); nullptr while empty. Owned
    // by the image.
    [[nodiscard]] TBitmap* Bitmap() const { return bitmap_.get(); }

protected:
    void Draw(TCanvas* canvas, const RECT& rect) override;
    // A 4-byte length, then the PNG data.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) override;

private:
    void Decode();

    std::vector<std::uint8_t> data_;
    std::unique_ptr<TBitmap> bitmap_;
    int width_ = 0;
    int height_ = 0;
};

// Registers TPngImage for "png" (counted: every call needs its shutdown).
void PngImageInit();
void PngImageShutdown();
