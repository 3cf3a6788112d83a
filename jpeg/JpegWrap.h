// JpegWrap: the JPEG wrapper library. Non-visual components that compress
// device-independent bitmaps, bitmaps and metafiles into JPEG data and read
// JPEG data back into DIBs, bitmaps or BMP streams, over libjpeg-turbo (its
// 6b interface); and TJPEGBitmap, the bitmap picture class that the unit
// registers for "jpg" and "jpeg" files.
//
// Contents:
//   1. TJPEGBase: error, warning and progress routing, abort
//   2. Compression: TJPEGCompressor, TJPEGStreamCompressor, TJPEGFileCompressor
//   3. Decompression: TJPEGDecompressor, TJPEGStreamDecompressor,
//      TJPEGFileDecompressor
//   4. Bitmap routines: ReSizeBitmap, CropBitmap, MetaToBitmap
//   5. TJPEGBitmap and the unit's start-up
//
// Errors. Every failure is an Exception with a fixed text or the library's
// own formatted message; out of memory is EOutOfMemory. The library never
// sees a C++ exception: each call into it runs under a jump guard, each
// callback catches whatever the component's code raises, and the exception is
// raised again from C++ once the library has been left and the library
// object aborted (it can be used again afterwards).
//
// Sample order. Rows handed to and taken from the library are in DIB order
// (Blue, Green, Red): the library's RGB samples are its extended BGR colour
// space, and a colour map's rows are Blue, Green, Red.
//
// This header names the library's own types (J_DCT_METHOD, J_COLOR_SPACE...)
// in its properties, so it includes the library's header; only the wrapper's
// users include it.
//
// Ownership: components live by their owner (or the caller deletes an
// ownerless one). The bitmaps that ReadBitmap, ReSizeBitmap, CropBitmap and
// MetaToBitmap return belong to the caller.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "platform/classes/Component.h"
#include "platform/classes/Resources.h"
#include "platform/gdi/WinTypes.h"
#include "platform/vcl/Bitmap.h"

class TMetafile;
class TPicture;
class TStream;
struct TJPEGLink;

// The warning text, as the library formatted it.
using TWarningEvent = TDelegate<void(const AnsiString& warning_message)>;

// How a warning is shown when the component has no OnWarning handler: a
// warning box with an OK button. The program installs its dialog service's
// box here; until then warnings without a handler are only counted.
using TJPEGWarningBox = void (*)(const AnsiString& text);
// Installs `box` (nullptr: none) and answers the previous one.
TJPEGWarningBox SetJPEGWarningBox(TJPEGWarningBox box);

// The next multiple of 4: the row length of a DIB.
[[nodiscard]] constexpr std::int64_t Round4(std::int64_t n)
{
    return (n + 3) & ~std::int64_t{3};
}

const TTypeInfo& EnumTypeInfo(J_DCT_METHOD);
const TTypeInfo& EnumTypeInfo(J_DITHER_MODE);

// ===== 1. TJPEGBase ========================================================

class TJPEGBase : public TComponent {
    MG_CLASS(TJPEGBase, TComponent)
    friend struct TJPEGHooks;

    explicit TJPEGBase(TComponent* owner);
    ~TJPEGBase() override;

    // The library reported a fatal error (its error manager jumped back to
    // the wrapper): formats the library's message, aborts and raises it.
    // Does nothing while an abort is running.
    virtual void Error();
    // A library message: a warning for msgLevel < 0 (counted; shown when it
    // is the first, or at trace level 3 and above), a trace message when the
    // trace level is at least msgLevel. Shown through OnWarning or the
    // warning box.
    virtual void Warning(int msgLevel);
    // The library's progress hook: calls OnProgressReport.
    virtual void DoProgress();
    // Aborts the library object; inside OnProgressReport it only asks the
    // running operation to stop after the current row ("User Interrupt").
    virtual void Abort();

    // 0..100 over all passes; 0 before the first pass.
    [[nodiscard]] int PercentDone() const;
    [[nodiscard]] int Warnings() const;
    [[nodiscard]] int Trace_Level() const;
    void SetTrace_Level(int level);

    TNotifyEvent OnProgressReport;
    TWarningEvent OnWarning;

protected:
    // Points the library object at the error manager and this component and
    // creates it; derived constructors call it, then AttachProgress.
    virtual void CreateJPEGObject(jpeg_error_mgr* errorManager) = 0;
    [[nodiscard]] virtual j_common_ptr Library() = 0;
    void AttachProgress();
    [[nodiscard]] jpeg_error_mgr* ErrorManager();
    // Marks the progress complete (the final DoProgress of an operation).
    void CompleteProgress();

    // Runs `call` (which calls the library) under the jump guard; a library
    // error ends in Error(), an exception raised by a callback is raised
    // again here. Defined in JpegWrap.cpp, for the classes of this unit.
    template <class F>
    void CallLibrary(F&& call);
    // Raises the library's own error `code` from a callback, as the library
    // would (the running library call ends and Error() raises its text).
    [[noreturn]] void RaiseLibraryError(int code);
    // Row loops call this after each row: an abort asked for from
    // OnProgressReport ends the operation with "User Interrupt".
    void CheckAbortRequest();
    void ClearAbortRequest() { abortRequested_ = false; }

private:
    std::unique_ptr<TJPEGLink> link_;
    bool aborting_ = false;
    bool inCallback_ = false;
    bool abortRequested_ = false;
    // What a callback raised, kept while the library is left.
    std::exception_ptr pending_;
};

// ===== 2. Compression ======================================================

enum TBitmapResolution { bmDefault, bm16Colour, bm256Colour, bm24bit };

class TJPEGCompressor : public TJPEGBase {
    MG_CLASS(TJPEGCompressor, TJPEGBase)
    friend struct TJPEGHooks;

    explicit TJPEGCompressor(TComponent* owner);
    ~TJPEGCompressor() override;

    // Compresses a bottom-up (or, for a negative height, top-down) DIB of
    // 4, 8 or 24 bits; 4- and 8-bit pixels go through the colour table.
    // Any other depth raises "Unable to compress at %d bit resolution".
    void WriteDIBitmap(const BITMAPINFO& bitmapInfo, const BYTE* bits);
    // The bitmap as a DIB of its own depth (16 bits and more as 24).
    void WriteBitmap(TBitmap* bitmap);
    void WriteStretchedBitmap(TBitmap* bitmap, int width, int height);
    void WriteMetaFile(TMetafile* metafile, int width, int height);

    // The DIB header of a bitmap at a resolution (bmDefault: its own depth,
    // 9 bits and more as 24).
    static void GetBitmapInfoHeader(HBITMAP bitmap, TBitmapResolution resolution, BITMAPINFOHEADER& header);
    // Header plus colour table, and pixel bytes.
    static void GetDIBSizes(HBITMAP bitmap, TBitmapResolution resolution, std::int64_t& infoHeaderSize,
                            std::int64_t& imageSize);
    // Fills the header, colour table and pixels (blocks of GetDIBSizes).
    // Raises "Cannot obtain a Device Independent Bitmap".
    static void Bitmap2DIB(TBitmap* bitmap, TBitmapResolution resolution, BITMAPINFO& bitmapInfo, void* bits);

    // --- Settings ------------------------------------------------------------
    [[nodiscard]] bool GrayscaleOutput() const { return grayscaleOutput_; }
    void SetGrayscaleOutput(bool value) { grayscaleOutput_ = value; }
    // Written as a COM marker when not empty.
    [[nodiscard]] const AnsiString& Comment() const { return comment_; }
    void SetComment(const AnsiString& value) { comment_ = value; }
    // 75 by default; setting applies it with baseline tables.
    [[nodiscard]] int Quality() const { return quality_; }
    void SetQuality(int value);
    [[nodiscard]] bool ProgressiveJPEG() const { return progressiveJPEG_; }
    void SetProgressiveJPEG(bool value) { progressiveJPEG_ = value; }
    // True by default; False suppresses the tables (an abbreviated stream).
    [[nodiscard]] bool WriteAllTables() const { return writeAllTables_; }
    void SetWriteAllTables(bool value) { writeAllTables_ = value; }

    // The library object's fields of the same names.
    [[nodiscard]] double InputGamma() const { return cinfo_.input_gamma; }
    void SetInputGamma(double value) { cinfo_.input_gamma = value; }
    [[nodiscard]] J_DCT_METHOD DCTMethod() const { return cinfo_.dct_method; }
    void SetDCTMethod(J_DCT_METHOD value) { cinfo_.dct_method = value; }
    [[nodiscard]] bool OptimizeCoding() const { return cinfo_.optimize_coding != 0; }
    void SetOptimizeCoding(bool value) { cinfo_.optimize_coding = value ? TRUE : FALSE; }
    [[nodiscard]] unsigned RestartInterval() const { return cinfo_.restart_interval; }
    void SetRestartInterval(unsigned value) { cinfo_.restart_interval = value; }
    [[nodiscard]] int RestartInRows() const { return cinfo_.restart_in_rows; }
    void SetRestartInRows(int value) { cinfo_.restart_in_rows = value; }
    [[nodiscard]] int SmoothingFactor() const { return cinfo_.smoothing_factor; }
    void SetSmoothingFactor(int value) { cinfo_.smoothing_factor = value; }
    [[nodiscard]] bool WriteJFIFHeader() const { return cinfo_.write_JFIF_header != 0; }
    void SetWriteJFIFHeader(bool value) { cinfo_.write_JFIF_header = value ? TRUE : FALSE; }
    [[nodiscard]] std::uint8_t DensityUnit() const { return cinfo_.density_unit; }
    void SetDensityUnit(std::uint8_t value) { cinfo_.density_unit = value; }
    [[nodiscard]] std::uint16_t X_Density() const { return cinfo_.X_density; }
    void SetX_Density(std::uint16_t value) { cinfo_.X_density = value; }
    [[nodiscard]] std::uint16_t Y_Density() const { return cinfo_.Y_density; }
    void SetY_Density(std::uint16_t value) { cinfo_.Y_density = value; }
    [[nodiscard]] int ImageWidth() const { return static_cast<int>(cinfo_.image_width); }
    void SetImageWidth(int value) { cinfo_.image_width = static_cast<JDIMENSION>(value); }
    [[nodiscard]] int ImageHeight() const { return static_cast<int>(cinfo_.image_height); }
    void SetImageHeight(int value) { cinfo_.image_height = static_cast<JDIMENSION>(value); }
    [[nodiscard]] int InputComponents() const { return cinfo_.input_components; }
    void SetInputComponents(int value) { cinfo_.input_components = value; }
    [[nodiscard]] int DataPrecision() const { return cinfo_.data_precision; }
    void SetDataPrecision(int value) { cinfo_.data_precision = value; }
    [[nodiscard]] J_COLOR_SPACE JpegColorSpace() const { return cinfo_.jpeg_color_space; }
    [[nodiscard]] bool WriteAdobeMarker() const { return cinfo_.write_Adobe_marker != 0; }
    void SetWriteAdobeMarker(bool value) { cinfo_.write_Adobe_marker = value ? TRUE : FALSE; }
    // jpeg_set_colorspace.
    void SetColorSpace(J_COLOR_SPACE colorSpace);
    // jpeg_add_quant_table.
    void AddQuantTable(int which, const unsigned* table, int scaleFactor, bool forceBaseline);
    // jpeg_write_marker: between the start of a compression and its first
    // row (from OnWriteMarkers).
    void WriteMarker(int marker, const void* data, unsigned length);
    // The destination's next output byte and free count.
    [[nodiscard]] JOCTET* NextOutputByte() const { return dest_.next_output_byte; }
    void SetNextOutputByte(JOCTET* value) { dest_.next_output_byte = value; }
    [[nodiscard]] std::size_t FreeInBuffer() const { return dest_.free_in_buffer; }
    void SetFreeInBuffer(std::size_t value) { dest_.free_in_buffer = value; }

    // After the header, before the first row: the place to add markers.
    TNotifyEvent OnWriteMarkers;

protected:
    void CreateJPEGObject(jpeg_error_mgr* errorManager) override;
    [[nodiscard]] j_common_ptr Library() override { return reinterpret_cast<j_common_ptr>(&cinfo_); }
    // The destination manager's hooks.
    virtual void InitDestination() = 0;
    // Hands the whole buffer on; answers True (a short write raises).
    virtual bool EmptyOutputBuffer() = 0;
    virtual void TermDestination() = 0;

    jpeg_compress_struct cinfo_{};
    jpeg_destination_mgr dest_{};

private:
    bool grayscaleOutput_ = false;
    AnsiString comment_;
    int quality_ = 75;
    bool progressiveJPEG_ = false;
    bool writeAllTables_ = true;
};

class TJPEGStreamCompressor : public TJPEGCompressor {
    MG_CLASS(TJPEGStreamCompressor, TJPEGCompressor)

    explicit TJPEGStreamCompressor(TComponent* owner);
    ~TJPEGStreamCompressor() override;
    // Takes the default-compressor slot when DefaultCompressor is already
    // set (by a derived constructor) and the slot is empty.
    void AfterConstruction() override;

    // The stream the data goes to (not owned).
    void OpenStream(TStream* stream) { stream_ = stream; }
    // Lets the stream go, dropping any output an aborted compression left.
    void CloseStream();

    [[nodiscard]] int BufSize() const { return bufSize_; }
    // Raises "Cannot change buffer size while buffer is in use" while output
    // is pending.
    void SetBufSize(int size);

    [[nodiscard]] bool DefaultCompressor() const { return defaultCompressor_; }
    void SetDefaultCompressor(bool value) { defaultCompressor_ = value; }
    // The process-wide default compressor, or nullptr.
    [[nodiscard]] static TJPEGStreamCompressor* Default();

    void SaveBitMapToStream(TBitmap* bitmap, TStream& stream);
    void SaveStretchedBitMapToStream(TBitmap* bitmap, int width, int height, TStream& stream);
    void SaveMetaFileToStream(TMetafile* metafile, TStream& stream, int width, int height);
    void SaveDIBitmapToStream(TStream& stream, const BITMAPINFO& bitmapInfo, const BYTE* bits);
    // A bitmap or metafile picture; anything else raises "cannot save a
    // picture that is neither a bitmap nor metafile".
    void SavePictureToStream(TPicture* picture, TStream& stream);
    void SaveStretchedPictureToStream(TPicture* picture, int width, int height, TStream& stream);

protected:
    void InitDestination() override;
    bool EmptyOutputBuffer() override;
    void TermDestination() override;

private:
    TStream* stream_ = nullptr;
    std::unique_ptr<JOCTET[]> buffer_;
    int bufSize_ = 0;
    bool defaultCompressor_ = false;
};

class TJPEGFileCompressor : public TJPEGStreamCompressor {
    MG_CLASS(TJPEGFileCompressor, TJPEGStreamCompressor)

    explicit TJPEGFileCompressor(TComponent* owner) : TJPEGStreamCompressor(owner) {}
    static void Publish(TPublisher<TJPEGFileCompressor>& p);

    // Each creates (or replaces) the file and writes the JPEG data.
    void SavePictureToFile(TPicture* picture, const AnsiString& fileName);
    void SaveStretchedPictureToFile(TPicture* picture, int width, int height, const AnsiString& fileName);
    void SaveBitmapToFile(TBitmap* bitmap, const AnsiString& fileName);
    void SaveStretchedBitmapToFile(TBitmap* bitmap, int width, int height, const AnsiString& fileName);
    void SaveMetafileToFile(TMetafile* metafile, int width, int height, const AnsiString& fileName);
};

// ===== 3. Decompression ====================================================

enum TJPEGOutputType { jp24bit, jp8bit, jp4bit, jpGrayscale };

using TJPEGCommentEvent = TDelegate<void(TJPEGBase* sender, const char* comment)>;
// Marker is the code less 0xE0 (1..13, 15); a handler that sets done has
// read the whole segment itself with GetByte.
using TJPEGMarkerEvent = TDelegate<void(TJPEGBase* sender, int Marker, bool& done)>;

class TJPEGDecompressor : public TJPEGBase {
    MG_CLASS(TJPEGDecompressor, TJPEGBase)
    friend struct TJPEGHooks;

    explicit TJPEGDecompressor(TComponent* owner);
    ~TJPEGDecompressor() override;

    // The next input byte; raises "Read beyond end of JPEG source" when the
    // source has none.
    [[nodiscard]] std::uint8_t GetByte();
    // Reads the header and applies the decoding settings; the output size
    // is known afterwards.
    virtual void ReadHeader();

    // Pixel bytes and header-plus-colour-table bytes of a DIB of the type.
    // Raises when the picture is beyond the size the wrapper decodes.
    [[nodiscard]] std::int64_t GetDIBitsSize(TJPEGOutputType outputType);
    [[nodiscard]] static int GetBitmapInfoSize(TJPEGOutputType outputType);
    // Decodes into `bits` (GetDIBitsSize bytes) and fills the header and its
    // colour table (GetBitmapInfoSize bytes). A grey JPEG takes jpGrayscale
    // only: "Image is Grayscale but colour output requested".
    void ReadDIBitmap(BITMAPINFO& bitmapInfo, TJPEGOutputType outputType, BYTE* bits);
    // A BMP file of the decoded picture.
    void ReadDIBtoStream(TStream& stream, TJPEGOutputType outputType);
    // A new bitmap: 24-bit, or 8-bit with the 64-entry grey ramp.
    [[nodiscard]] TBitmap* ReadBitmap();
    // A device bitmap and, for an indexed result, its palette (else nullptr);
    // both belong to the caller.
    void ReadWinBitmap(HBITMAP& bitmap, HPALETTE& palette);

    // --- Settings ------------------------------------------------------------
    [[nodiscard]] int ColoursIn8bitMode() const { return coloursIn8bitMode_; }
    void SetColoursIn8bitMode(int value) { coloursIn8bitMode_ = value; }
    [[nodiscard]] bool GrayScaleOutput() const { return grayScaleOutput_; }
    void SetGrayScaleOutput(bool value) { grayScaleOutput_ = value; }
    [[nodiscard]] bool TwoPassQuantize() const { return twoPassQuantize_; }
    void SetTwoPassQuantize(bool value) { twoPassQuantize_ = value; }
    [[nodiscard]] J_DITHER_MODE DitherMode() const { return ditherMode_; }
    void SetDitherMode(J_DITHER_MODE value) { ditherMode_ = value; }
    [[nodiscard]] J_DCT_METHOD DCTMethod() const { return dctMethod_; }
    void SetDCTMethod(J_DCT_METHOD value) { dctMethod_ = value; }
    [[nodiscard]] bool DoFancyUpSampling() const { return doFancyUpSampling_; }
    void SetDoFancyUpSampling(bool value) { doFancyUpSampling_ = value; }
    [[nodiscard]] bool DoBlockSmoothing() const { return doBlockSmoothing_; }
    void SetDoBlockSmoothing(bool value) { doBlockSmoothing_ = value; }

    // The library object's fields of the same names.
    [[nodiscard]] J_COLOR_SPACE OutColorSpace() const { return cinfo_.out_color_space; }
    void SetOutColorSpace(J_COLOR_SPACE value) { cinfo_.out_color_space = value; }
    [[nodiscard]] unsigned ScaleNum() const { return cinfo_.scale_num; }
    void SetScaleNum(unsigned value) { cinfo_.scale_num = value; }
    [[nodiscard]] unsigned ScaleDenom() const { return cinfo_.scale_denom; }
    void SetScaleDenom(unsigned value) { cinfo_.scale_denom = value; }
    [[nodiscard]] double OutputGamma() const { return cinfo_.output_gamma; }
    void SetOutputGamma(double value) { cinfo_.output_gamma = value; }
    [[nodiscard]] bool QuantizeColors() const { return cinfo_.quantize_colors != 0; }
    void SetQuantizeColors(bool value) { cinfo_.quantize_colors = value ? TRUE : FALSE; }
    [[nodiscard]] int DesiredNumberOfColors() const { return cinfo_.desired_number_of_colors; }
    void SetDesiredNumberOfColors(int value) { cinfo_.desired_number_of_colors = value; }
    [[nodiscard]] JSAMPARRAY Colormap() const { return cinfo_.colormap; }
    [[nodiscard]] int ActualNumberOfColors() const { return cinfo_.actual_number_of_colors; }
    [[nodiscard]] int ImageWidth() const { return static_cast<int>(cinfo_.image_width); }
    [[nodiscard]] int ImageHeight() const { return static_cast<int>(cinfo_.image_height); }
    [[nodiscard]] J_COLOR_SPACE JpegColorSpace() const { return cinfo_.jpeg_color_space; }
    [[nodiscard]] bool SawJFIFMarker() const { return cinfo_.saw_JFIF_marker != 0; }
    [[nodiscard]] std::uint8_t DensityUnit() const { return cinfo_.density_unit; }
    [[nodiscard]] std::uint16_t X_Density() const { return cinfo_.X_density; }
    [[nodiscard]] std::uint16_t Y_Density() const { return cinfo_.Y_density; }
    [[nodiscard]] std::uint8_t AdobeTransform() const { return cinfo_.Adobe_transform; }
    [[nodiscard]] bool Enable1PassQuant() const { return cinfo_.enable_1pass_quant != 0; }
    void SetEnable1PassQuant(bool value) { cinfo_.enable_1pass_quant = value ? TRUE : FALSE; }
    [[nodiscard]] bool EnableExternalQuant() const { return cinfo_.enable_external_quant != 0; }
    void SetEnableExternalQuant(bool value) { cinfo_.enable_external_quant = value ? TRUE : FALSE; }
    [[nodiscard]] bool Enable2PassQuant() const { return cinfo_.enable_2pass_quant != 0; }
    void SetEnable2PassQuant(bool value) { cinfo_.enable_2pass_quant = value ? TRUE : FALSE; }
    [[nodiscard]] int OutputWidth() const { return static_cast<int>(cinfo_.output_width); }
    [[nodiscard]] int OutputHeight() const { return static_cast<int>(cinfo_.output_height); }
    [[nodiscard]] const JOCTET* NextInputByte() const { return src_.next_input_byte; }
    void SetNextInputByte(const JOCTET* value) { src_.next_input_byte = value; }
    [[nodiscard]] std::size_t BytesInBuffer() const { return src_.bytes_in_buffer; }
    void SetBytesInBuffer(std::size_t value) { src_.bytes_in_buffer = value; }

    TJPEGCommentEvent OnJPEGComment;
    TJPEGMarkerEvent OnJPEGMarker;

protected:
    void CreateJPEGObject(jpeg_error_mgr* errorManager) override;
    [[nodiscard]] j_common_ptr Library() override { return reinterpret_cast<j_common_ptr>(&cinfo_); }
    // The source manager's hooks. FillInputBuffer answers False when it has
    // nothing to give; the wrapper reads synchronously, so that ends the
    // read with "Read beyond end of JPEG source".
    virtual void InitSource() = 0;
    virtual bool FillInputBuffer() = 0;
    virtual void SkipInputBytes(long count) = 0;
    virtual bool ResyncToRestart(int desired) = 0;
    virtual void TermSource() = 0;
    virtual void DoJPEGComment(const char* text);

    jpeg_decompress_struct cinfo_{};
    jpeg_source_mgr src_{};

private:
    // The output size for the current scale (the library's computation).
    void UpdateOutputSize();
    // Raises when the output is beyond the size the wrapper decodes.
    void CheckOutputSize() const;

    int coloursIn8bitMode_ = 64;
    bool grayScaleOutput_ = false;
    bool twoPassQuantize_ = true;
    J_DITHER_MODE ditherMode_ = JDITHER_FS;
    J_DCT_METHOD dctMethod_ = JDCT_ISLOW;
    bool doFancyUpSampling_ = true;
    bool doBlockSmoothing_ = true;
};

class TJPEGStreamDecompressor : public TJPEGDecompressor {
    MG_CLASS(TJPEGStreamDecompressor, TJPEGDecompressor)

    explicit TJPEGStreamDecompressor(TComponent* owner);
    ~TJPEGStreamDecompressor() override;
    // Takes the default-decompressor slot as the stream compressor does.
    void AfterConstruction() override;

    // Keeps the stream (not owned) and reads the header; when that fails the
    // stream is let go again and the error passes on.
    void OpenStream(TStream* stream);
    // Lets the stream go, with whatever of it is still buffered.
    void CloseStream();

    [[nodiscard]] int BufSize() const { return bufSize_; }
    // Raises "Cannot change buffer size while buffer is in use" while the
    // buffer holds unread bytes.
    void SetBufSize(int size);

    [[nodiscard]] bool DefaultDecompressor() const { return defaultDecompressor_; }
    void SetDefaultDecompressor(bool value) { defaultDecompressor_ = value; }
    [[nodiscard]] static TJPEGStreamDecompressor* Default();

    void ConvertToDIB(TStream& source, TStream& target, TJPEGOutputType outputType);
    [[nodiscard]] TBitmap* ReadBitMapFromStream(TStream& stream);
    // The pixel bytes of the DIB; the header and colour table go to bitmapInfo
    // (GetBitmapInfoSize bytes).
    [[nodiscard]] std::vector<std::uint8_t> ReadDIBitmapFromStream(TStream& stream, BITMAPINFO& bitmapInfo,
                                                                   TJPEGOutputType outputType);
    // A nullptr picture raises "The Image Property is empty!".
    void LoadPictureFromStream(TPicture* picture, TStream& stream);
    // A resource of type "JPEG".
    void LoadPictureFromResource(TPicture* picture, HINSTANCE instance, const AnsiString& name);
    void LoadPictureFromResID(TPicture* picture, HINSTANCE instance, int resId);

protected:
    void InitSource() override;
    bool FillInputBuffer() override;
    void SkipInputBytes(long count) override;
    bool ResyncToRestart(int desired) override;
    void TermSource() override {}

private:
    TStream* stream_ = nullptr;
    std::unique_ptr<JOCTET[]> buffer_;
    int bufSize_ = 0;
    // Bytes taken from the stream since OpenStream: none means an empty source.
    std::int64_t bytesRead_ = 0;
    bool defaultDecompressor_ = false;
};

class TJPEGFileDecompressor : public TJPEGStreamDecompressor {
    MG_CLASS(TJPEGFileDecompressor, TJPEGStreamDecompressor)

    explicit TJPEGFileDecompressor(TComponent* owner) : TJPEGStreamDecompressor(owner) {}
    static void Publish(TPublisher<TJPEGFileDecompressor>& p);

    void LoadPictureFromFile(TPicture* picture, const AnsiString& fileName);
};

// ===== 4. Bitmap routines ==================================================

// A new bitmap of width x height holding the whole bitmap, stretched.
[[nodiscard]] TBitmap* ReSizeBitmap(TBitmap* bitmap, int width, int height);
// A new bitmap of width x height holding the part r of the bitmap, stretched
// with averaging.
[[nodiscard]] TBitmap* CropBitmap(TBitmap* bitmap, int width, int height, const RECT& r);
// A new bitmap of width x height with the metafile played over the canvas's
// brush. Raises "Unable to render metafile as a bitmap - PlayEnhMetaFile
// returned %d" with the last error.
[[nodiscard]] TBitmap* MetaToBitmap(TMetafile* metafile, int width, int height);

// ===== 5. TJPEGBitmap ======================================================

// A bitmap that loads and saves JPEG data: what pictures use for ".jpg" and
// ".jpeg" files once the unit has started. SaveToFile writes a plain BMP file
// for any other extension. Form streams keep it as a bitmap.
class TJPEGBitmap : public TBitmap {
    MG_CLASS(TJPEGBitmap, TBitmap)

    TJPEGBitmap() = default;

    void SaveToFile(const AnsiString& fileName) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

private:
    void DecompressProgress(TObject* sender);
    void CompressProgress(TObject* sender);

    bool plainBitmap_ = false;
};

// The unit's start-up and shut-down: registers TJPEGBitmap for "jpg" and
// "jpeg" ("JPEG Image") and removes it again. Counted: each init needs a
// shutdown.
void JpegWrapInit();
void JpegWrapShutdown();
