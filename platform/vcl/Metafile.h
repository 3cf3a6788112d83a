// TMetafile: a picture kept as the drawing calls that made it (an enhanced
// metafile of the drawing layer), and TMetafileCanvas, the canvas that
// records into one.
//
//     {
//         TMetafileCanvas canvas(&metafile, nullptr);
//         canvas.Rectangle(0, 0, 100, 50);
//     }   // the recording ends here and the metafile holds the picture
//
// Drawing plays the calls into the target rectangle, scaled from the
// picture's frame. Width and Height are the frame in screen pixels (96 per
// inch); MMWidth and MMHeight the same in 0.01 mm. Setting them before
// recording fixes the frame of the next recording; setting them on a
// recorded picture only changes the size it is drawn at by Draw.
//
// Streams and files hold the platform's EMF format (platform/gdi/Metafile.h).
// Enhanced is kept for the forms and callers that set it; both values write
// the enhanced format, the only one the drawing layer has.
//
// Ownership: the metafile owns its handle; a TMetafileCanvas hands the new
// picture to its metafile when it is destroyed.
#pragma once

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"

class TMetafile : public TGraphic {
    MG_CLASS(TMetafile, TGraphic)

    TMetafile();
    ~TMetafile() override;

    // From another metafile (a new handle to the same picture), a picture
    // holding one, or nullptr (empty).
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Empty() const override { return handle_ == nullptr; }
    [[nodiscard]] int Width() const override;
    void SetWidth(int width) override;
    [[nodiscard]] int Height() const override;
    void SetHeight(int height) override;
    [[nodiscard]] int MMWidth() const { return mmWidth_; }
    void SetMMWidth(int width);
    [[nodiscard]] int MMHeight() const { return mmHeight_; }
    void SetMMHeight(int height);

    [[nodiscard]] bool Enhanced() const { return enhanced_; }
    void SetEnhanced(bool enhanced) { enhanced_ = enhanced; }
    [[nodiscard]] AnsiString CreatedBy() const;
    [[nodiscard]] AnsiString Description() const;

    // The metafile handle, nullptr while empty. Setting adopts a handle (the
    // TMetafile deletes it later) and takes its frame.
    [[nodiscard]] HENHMETAFILE Handle() const { return handle_; }
    void SetHandle(HENHMETAFILE metafile);
    // Gives the handle to the caller, who then owns it; the metafile is empty.
    [[nodiscard]] HENHMETAFILE ReleaseHandle();
    void Clear();

    // An EMF file from the stream's position (as long as its header says);
    // raises EInvalidGraphic "Metafile is not valid" for anything else. No
    // bytes give an empty metafile.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

protected:
    void Draw(TCanvas* canvas, const RECT& rect) override;
    // A 4-byte length, then the EMF file.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) override;

private:
    void Adopt(HENHMETAFILE metafile);
    void LoadBytes(std::span<const std::uint8_t> bytes);

    HENHMETAFILE handle_ = nullptr;
    int mmWidth_ = 0;  // 0.01 mm
    int mmHeight_ = 0;
    bool enhanced_ = true;
};

class TMetafileCanvas : public TCanvas {
    MG_CLASS(TMetafileCanvas, TCanvas)

    // Records for `metafile`, with the resolution and device size of
    // `reference` (nullptr: the screen). The frame is the metafile's
    // MMWidth x MMHeight when both are set, else the reference device's area.
    TMetafileCanvas(TMetafile* metafile, HDC reference);
    TMetafileCanvas(TMetafile* metafile, HDC reference, const AnsiString& createdBy, const AnsiString& description);
    // Ends the recording and gives the picture to the metafile.
    ~TMetafileCanvas() override;

private:
    TMetafile* metafile_;
};
