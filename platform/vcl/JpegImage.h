// TJPEGImage: the platform's own JPEG picture class, through which the forms'
// JPEG pictures (picture panels, banners) are decoded, and which pictures use
// for ".jpg" and ".jpeg" files until a later unit registers its own class for
// those extensions.
//
// The image keeps the compressed data as read and decodes it on first need
// (drawing, assigning to a bitmap) into a bitmap: 24-bit B, G, R for colour
// images, 8-bit with a grey colour table for grey ones (or when Grayscale is
// set), 8-bit with a colour table of at most 256 colours for PixelFormat
// jf8Bit. Scale decodes at 1/2, 1/4 or 1/8 of the size, which Width and
// Height then report. Assigning a bitmap keeps it and compresses it (with
// CompressionQuality) when the data is first asked for.
//
// Decoding and encoding use libjpeg-turbo. A library error ends the library
// call at once (never returning into the library), the library object is
// aborted and EJPEG "JPEG error #<n>" is raised, n being the library's
// message code; the library's own text is kept in the exception.
//
// Ownership: the image owns its data and its decoded bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/Graphic.h"

class TBitmap;

enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGPixelFormat { jf24Bit, jf8Bit };
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
const TTypeInfo& EnumTypeInfo(TJPEGScale);
const TTypeInfo& EnumTypeInfo(TJPEGPixelFormat);
const TTypeInfo& EnumTypeInfo(TJPEGPerformance);

class EJPEG : public EInvalidGraphic {
public:
    EJPEG(int code, const AnsiString& detail);
    // The library's message code and formatted text.
    [[nodiscard]] int Code() const { return code_; }
    [[nodiscard]] const AnsiString& Detail() const { return detail_; }

private:
    int code_;
    AnsiString detail_;
};

class TJPEGImage : public TGraphic {
    MG_CLASS(TJPEGImage, TGraphic)

    TJPEGImage();
    ~TJPEGImage() override;

    // From another JPEG image (its data and settings), from a bitmap (kept,
    // compressed when needed), from a picture (its graphic) or nullptr (empty).
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Empty() const override;
    // The decoded size: the image's size divided by Scale, rounded up.
    [[nodiscard]] int Width() const override;
    [[nodiscard]] int Height() const override;
    // Raise EInvalidGraphicOperation "Cannot change the size of a JPEG image".
    void SetWidth(int width) override;
    void SetHeight(int height) override;

    // The JPEG data from the stream's position to its end; only the header
    // is read here (raising EJPEG when it is not JPEG data). No bytes give an
    // empty image.
    void LoadFromStream(TStream& stream) override;
    // The JPEG data (compressing an assigned bitmap first).
    void SaveToStream(TStream& stream) override;

    // --- Decoding ------------------------------------------------------------
    [[nodiscard]] TJPEGScale Scale() const { return scale_; }
    void SetScale(TJPEGScale scale);
    [[nodiscard]] bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool grayscale);
    [[nodiscard]] TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TJPEGPixelFormat format);
    // jpBestSpeed uses the fast integer transform without fancy upsampling.
    [[nodiscard]] TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance performance);
    // Block smoothing of progressive images.
    [[nodiscard]] bool Smoothing() const { return smoothing_; }
    void SetSmoothing(bool smoothing);
    [[nodiscard]] bool ProgressiveDisplay() const { return progressiveDisplay_; }
    void SetProgressiveDisplay(bool display) { progressiveDisplay_ = display; }
    // True when the data is a progressive JPEG.
    [[nodiscard]] bool ProgressiveEncoding() const { return progressive_; }
    void SetProgressiveEncoding(bool progressive);

    // --- Encoding ------------------------------------------------------------
    // 1..100; 90 by default.
    [[nodiscard]] int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int quality);

    // Decodes now (the bitmap stays until the data or a decoding setting changes).
    void DIBNeeded();
    // Compresses an assigned bitmap into data now.
    void JPEGNeeded();
    // Compresses the assigned or decoded bitmap again with the current settings.
    void Compress();
    // The decoded (or assigned) bitmap; decodes first. Owned by the image.
    [[nodiscard]] TBitmap* Bitmap();

protected:
    void AssignTo(TPersistent* dest) override;
    void Draw(TCanvas* canvas, const RECT& rect) override;
    // A 4-byte length, then the JPEG data.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) override;

private:
    void ReadHeader();
    void Decode();
    void DropBitmap();

    std::vector<std::uint8_t> data_;
    std::unique_ptr<TBitmap> bitmap_;
    bool bitmapFromData_ = false;  // bitmap_ was decoded from data_ (else assigned)
    int imageWidth_ = 0;           // the data's full size
    int imageHeight_ = 0;
    bool progressive_ = false;
    TJPEGScale scale_ = jsFullSize;
    bool grayscale_ = false;
    TJPEGPixelFormat pixelFormat_ = jf24Bit;
    TJPEGPerformance performance_ = jpBestQuality;
    bool smoothing_ = true;
    bool progressiveDisplay_ = false;
    int quality_ = 90;
};

// Registers TJPEGImage for "jpg" and "jpeg" ("JPEG Image File") and undoes
// it. Counted: each init needs a shutdown.
void JpegImageInit();
void JpegImageShutdown();
