// JpegWrap: the JPEG wrapper components over libjpeg-turbo, the bitmap
// routines they use, and TJPEGBitmap with its registration.
//
// How the library is kept free of C++ exceptions. The library calls back
// into the components (error and message hooks, progress, the source and
// destination managers, marker processors). Each callback is a trampoline in
// TJPEGHooks: it runs the component's virtual operation inside a try block,
// keeps whatever that raises in the component, and once the try block is
// over jumps back to the guard of the library call that is running
// (CallLibrary, over the shared JpegCall). The guard then raises the kept
// exception, or, for an error the library reported itself, calls Error().
// The frames the jump skips (the library's, the trampoline's) hold no object
// with a destructor. Every operation that drives the library aborts the
// library object when it ends by an exception, so the component can be used
// again.
//
// Contents:
//   1. Shared helpers: texts, blocks, the grey ramp, the default slots
//   2. TJPEGHooks: the library's callbacks
//   3. TJPEGBase
//   4. TJPEGCompressor, TJPEGStreamCompressor, TJPEGFileCompressor
//   5. TJPEGDecompressor, TJPEGStreamDecompressor, TJPEGFileDecompressor
//   6. ReSizeBitmap, CropBitmap, MetaToBitmap
//   7. TJPEGBitmap and the unit's start-up
#include "jpeg/JpegWrap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Metafile.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numeric.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/JpegLibrary.h"
#include "platform/vcl/Metafile.h"

// The error and progress managers of one component. The error manager comes
// first: the library sees its address as the jpeg_error_mgr.
struct TJPEGLink {
    // First member, so the jpeg_error_mgr pointer the library hands back to any callback is also
    // the address of this whole link; `pub` is the part the library reads and writes.
    TJpegError error;
    // Attached to the library object by AttachProgress; PercentDone reads its counters and
    // CompleteProgress overwrites them.
    jpeg_progress_mgr progress;
};

// ===== 1. Shared helpers ===================================================

namespace {

// Raised by CheckAbortRequest after Abort was asked for from inside a progress handler.
constexpr const char* kUserInterrupt = "User Interrupt";
// Raised by either SetBufSize while the current buffer still holds bytes not yet written out or
// not yet read.
constexpr const char* kBufferInUse = "Cannot change buffer size while buffer is in use";
// Raised when no byte is available where one is needed: a refill that produced nothing, a marker
// processor reading past the data, or a scanline read that returned no row.
constexpr const char* kReadBeyondEnd = "Read beyond end of JPEG source";

// A library error raised from the wrapper's own code (an empty source): the
// trampoline that catches it hands the code to the library's error_exit.
// Outside a callback it is an ordinary Exception with the library's text.
class TLibraryFault : public Exception {
    using Exception::Exception;
};

// A zero-filled block of `size` bytes, the stand-in for a moveable global
// memory block.
std::vector<std::uint8_t> AllocateBlock(std::int64_t size)
{
    // Negative sizes, and sizes above half of size_t's range, are refused before any allocation is
    // tried. A corrupt size computed from a header then fails the same way as an allocation that
    // fails.
    if (size < 0 || static_cast<std::uint64_t>(size) > std::numeric_limits<std::size_t>::max() / 2)
        throw EOutOfMemory("Out of memory");
    // The vector value-initialises its bytes, which is what makes the block zero-filled. Both
    // allocation failures become the platform's EOutOfMemory, so callers handle one exception
    // type.
    try {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
    } catch (const std::length_error&) {
        throw EOutOfMemory("Out of memory");
    }
}

// The transfer buffer of a stream compressor or decompressor.
std::unique_ptr<JOCTET[]> AllocateBuffer(int size)
{
    // At least two bytes: FillInputBuffer writes a two-byte end-of-image marker into this buffer
    // when a stream ends early. Example: AllocateBuffer(1) throws "Invalid JPEG buffer size 1".
    if (size < 2)
        throw Exception(Format("Invalid JPEG buffer size %d", size));
    try {
        return std::make_unique<JOCTET[]>(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
    }
}

// The colour table that follows a header in one block.
RGBQUAD* ColorTable(BITMAPINFO& info)
{
    // Assumes biSize equals sizeof(BITMAPINFOHEADER), as in every header this file builds; the
    // table starts right after those bytes.
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<std::uint8_t*>(&info) + sizeof(BITMAPINFOHEADER));
}

const RGBQUAD* ColorTable(const BITMAPINFO& info)
{
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(&info) + sizeof(BITMAPINFOHEADER));
}

// Grey output has 64 levels (the samples shifted right by 2); entry i is
// round(255 * sin(i * pi / 126)), which brightens the dark end.
const RGBQUAD* GreyRamp()
{
    // Built once, on first use, as a function-local static, and shared by every decompressor.
    static const auto ramp = [] {
        std::array<RGBQUAD, 64> entries{};
        for (int i = 0; i < 64; ++i) {
            // Worked values: i = 0 gives sin 0 = 0, black; i = 63 gives sin(pi / 2) = 1, so 255,
            // white. The sine rises fastest near 0, which lifts the dark levels.
            const auto level = static_cast<BYTE>(Round(255.0 * std::sin(i * std::numbers::pi / 126.0)));
            entries[static_cast<std::size_t>(i)] = RGBQUAD{level, level, level, 0};
        }
        return entries;
    }();
    return ramp.data();
}

// Clears a flag when the scope ends, however it ends.
class TFlagReset {
public:
    // Holds a reference, so the flag must outlive the guard.
    explicit TFlagReset(bool& flag) : flag_(flag) {}
    ~TFlagReset() { flag_ = false; }
    TFlagReset(const TFlagReset&) = delete;
    TFlagReset& operator=(const TFlagReset&) = delete;

private:
    bool& flag_;
};

// A bitmap in the screen's format (the screen is true colour: 32 bits, B, G,
// R, X); "screen-compatible" throughout this unit. No window system needed.
HBITMAP ScreenBitmap(int width, int height)
{
    // A zero or negative width or height yields a null handle instead of a call to CreateBitmap;
    // one plane of 32 bits gives the B, G, R, X layout described above.
    return width > 0 && height > 0 ? CreateBitmap(width, height, 1, 32, nullptr) : nullptr;
}

// Used by Warning when a component has no OnWarning handler; while it is null, such warnings are
// dropped.
TJPEGWarningBox gWarningBox = nullptr;
// Components registered by AfterConstruction as process-wide defaults, which TJPEGBitmap uses when
// they are set; each destructor clears its own entry.
TJPEGStreamCompressor* gDefaultCompressor = nullptr;
TJPEGStreamDecompressor* gDefaultDecompressor = nullptr;

}  // namespace

TJPEGWarningBox SetJPEGWarningBox(TJPEGWarningBox box)
{
    // Returns the previous box, so a caller can put it back later.
    return std::exchange(gWarningBox, box);
}

// ===== 2. TJPEGHooks =======================================================

struct TJPEGHooks {
    // Done: the body returned normally. Raised: it threw, and the exception is now kept in
    // pending_. LibraryError: it threw a TLibraryFault, whose code is already in the error
    // manager.
    enum class TOutcome { Done, Raised, LibraryError };

    // client_data holds a TJPEGBase* (CreateJPEGObject stores it cast to the base), so casting
    // back to the base and then down to the concrete component is valid.
    static TJPEGBase* Owner(j_common_ptr info) { return static_cast<TJPEGBase*>(info->client_data); }
    static TJPEGCompressor* Compressor(j_compress_ptr info)
    {
        return static_cast<TJPEGCompressor*>(Owner(reinterpret_cast<j_common_ptr>(info)));
    }
    static TJPEGDecompressor* Decompressor(j_decompress_ptr info)
    {
        return static_cast<TJPEGDecompressor*>(Owner(reinterpret_cast<j_common_ptr>(info)));
    }

    // Runs the component's code; nothing it raises gets past here.
    template <class F>
    static TOutcome Shield(TJPEGBase* self, F&& body) noexcept
    {
        // noexcept because no exception may unwind through the library's C frames. Everything is
        // caught here and turned into an outcome for Leave.
        try {
            body();
            return TOutcome::Done;
        } catch (const TLibraryFault&) {
            return TOutcome::LibraryError;
        } catch (...) {
            // Kept until CallLibrary, back in C++ frames, rethrows it.
            self->pending_ = std::current_exception();
            return TOutcome::Raised;
        }
    }

    // Leaves the library for the guard unless the body completed.
    static void Leave(j_common_ptr info, TOutcome outcome)
    {
        // For Raised, control jumps to the guard of the running library call; the frames skipped
        // are the library's and this trampoline's.
        if (outcome == TOutcome::Raised)
            JpegJump(info);
        // RaiseLibraryError set msg_code before throwing, so error_exit reports that code exactly
        // as if the library itself had raised it.
        if (outcome == TOutcome::LibraryError)
            (*info->err->error_exit)(info);
    }

    // Adapters for the compress and decompress objects, whose common part the library addresses as
    // a j_common_ptr.
    static void Leave(j_compress_ptr info, TOutcome outcome) { Leave(reinterpret_cast<j_common_ptr>(info), outcome); }
    static void Leave(j_decompress_ptr info, TOutcome outcome) { Leave(reinterpret_cast<j_common_ptr>(info), outcome); }

    // --- Messages and progress ----------------------------------------------

    static void EmitMessage(j_common_ptr info, int level)
    {
        TJPEGBase* self = Owner(info);
        // The library's warnings and trace messages land in TJPEGBase::Warning, which decides
        // whether OnWarning or the global warning box sees them.
        Leave(info, Shield(self, [self, level] { self->Warning(level); }));
    }

    static void Progress(j_common_ptr info)
    {
        TJPEGBase* self = Owner(info);
        // Called by the library between units of work; DoProgress runs OnProgressReport with
        // inCallback_ set.
        Leave(info, Shield(self, [self] { self->DoProgress(); }));
    }

    // --- Destination ----------------------------------------------------------

    static void InitDestination(j_compress_ptr info)
    {
        TJPEGCompressor* self = Compressor(info);
        // Each trampoline has the same shape: find the component through client_data, run its
        // virtual operation inside Shield, then let Leave act on the outcome.
        Leave(info, Shield(self, [self] { self->InitDestination(); }));
    }

    static boolean EmptyOutputBuffer(j_compress_ptr info)
    {
        TJPEGCompressor* self = Compressor(info);
        // The destination never suspends: a buffer it cannot hand on is an
        // error, raised from the stream, not a FALSE the library would take
        // for "try again later".
        Leave(info, Shield(self, [self] {
                  if (!self->EmptyOutputBuffer())
                      throw EWriteError("Stream write error");
              }));
        // Reached for a completed body. TRUE tells the library the buffer was emptied and it may
        // carry on.
        return TRUE;
    }

    static void TermDestination(j_compress_ptr info)
    {
        TJPEGCompressor* self = Compressor(info);
        Leave(info, Shield(self, [self] { self->TermDestination(); }));
    }

    // --- Source ---------------------------------------------------------------

    static void InitSource(j_decompress_ptr info)
    {
        TJPEGDecompressor* self = Decompressor(info);
        Leave(info, Shield(self, [self] { self->InitSource(); }));
    }

    static boolean FillInputBuffer(j_decompress_ptr info)
    {
        TJPEGDecompressor* self = Decompressor(info);
        Leave(info, Shield(self, [self] {
                  // A refill that reports failure, or that leaves zero bytes, counts as the end of
                  // the data.
                  if (!self->FillInputBuffer() || self->src_.bytes_in_buffer == 0)
                      throw Exception(kReadBeyondEnd);
              }));
        // TRUE: data was supplied. This source never suspends.
        return TRUE;
    }

    static void SkipInputData(j_decompress_ptr info, long count)
    {
        TJPEGDecompressor* self = Decompressor(info);
        Leave(info, Shield(self, [self, count] { self->SkipInputBytes(count); }));
    }

    static boolean ResyncToRestart(j_decompress_ptr info, int desired)
    {
        TJPEGDecompressor* self = Decompressor(info);
        bool result = false;
        // result stays false unless the body finished.
        Leave(info, Shield(self, [self, desired, &result] { result = self->ResyncToRestart(desired); }));
        return result ? TRUE : FALSE;
    }

    static void TermSource(j_decompress_ptr info)
    {
        TJPEGDecompressor* self = Decompressor(info);
        Leave(info, Shield(self, [self] { self->TermSource(); }));
    }

    // --- Markers --------------------------------------------------------------

    static int SegmentLength(TJPEGDecompressor* self)
    {
        // Reads the two-byte segment length, high byte first, which counts the length bytes
        // themselves. Example: bytes 0x00 0x10 give 16, so 14 bytes of data follow.
        const int high = self->GetByte();
        return (high << 8) | self->GetByte();
    }

    // A COM segment: its text, zero-terminated, to DoJPEGComment.
    static boolean CommentMarker(j_decompress_ptr info)
    {
        TJPEGDecompressor* self = Decompressor(info);
        Leave(info, Shield(self, [self] {
                  const int length = SegmentLength(self);
                  // A length of 2 or less carries no text, and nothing is reported.
                  if (length - 2 <= 0)
                      return;
                  // length - 1 bytes: length - 2 of text plus the terminator. For length 16 that
                  // is 15: 14 characters and a zero.
                  std::vector<char> text(static_cast<std::size_t>(length - 1));
                  for (int i = 0; i < length - 2; ++i)
                      text[static_cast<std::size_t>(i)] = static_cast<char>(self->GetByte());
                  text.back() = '\0';
                  // The text lives only for this call; a handler that keeps it must copy it.
                  self->DoJPEGComment(text.data());
              }));
        return TRUE;
    }

    // APP1..APP13 and APP15: to OnJPEGMarker, else skipped.
    static boolean ApplicationMarker(j_decompress_ptr info)
    {
        TJPEGDecompressor* self = Decompressor(info);
        // The APP number: APP1 gives 1, APP15 gives 15.
        const int marker = info->unread_marker - JPEG_APP0;
        Leave(info, Shield(self, [self, marker] {
                  bool done = false;
                  // A handler that consumes the segment itself sets done. The library then resumes
                  // reading from wherever the handler left the source.
                  if (self->OnJPEGMarker.Assigned())
                      self->OnJPEGMarker(self, marker, done);
                  if (done)
                      return;
                  // Otherwise the rest of the segment is skipped byte by byte through GetByte,
                  // which refills the buffer as needed.
                  const int length = SegmentLength(self);
                  for (int i = 0; i < length - 2; ++i)
                      (void)self->GetByte();
              }));
        return TRUE;
    }
};

// ===== 3. TJPEGBase ========================================================

TJPEGBase::TJPEGBase(TComponent* owner) : TComponent(owner)
{
    try {
        link_ = std::make_unique<TJPEGLink>();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
    }
    // InitJpegError fills the error manager first. emit_message is then replaced, so library
    // messages go through the trampoline, and the progress manager is zeroed so its counters start
    // empty.
    InitJpegError(link_->error);
    link_->error.pub.emit_message = &TJPEGHooks::EmitMessage;
    std::memset(&link_->progress, 0, sizeof link_->progress);
    link_->progress.progress_monitor = &TJPEGHooks::Progress;
}

TJPEGBase::~TJPEGBase() = default;

jpeg_error_mgr* TJPEGBase::ErrorManager()
{
    return &link_->error.pub;
}

void TJPEGBase::AttachProgress()
{
    // The library calls the progress monitor only once this pointer is set. Each concrete
    // constructor calls this after its library object exists.
    Library()->progress = &link_->progress;
}

template <class F>
void TJPEGBase::CallLibrary(F&& call)
{
    // JpegCall runs the call under the guard; true means it returned normally.
    if (JpegCall(link_->error, call))
        return;
    // An exception kept by a trampoline comes first, because the library only stopped on its
    // account. exchange clears pending_, so it is never thrown twice.
    if (pending_)
        std::rethrow_exception(std::exchange(pending_, nullptr));
    Error();
    // An Error that returned (a descendant's) must not make the failed call
    // look like a success; only an abort may end quietly.
    if (!aborting_)
        throw Exception(link_->error.message);
}

// For the wrapper's own code. Inside a trampoline the TLibraryFault reaches the library's
// error_exit through Shield and Leave; elsewhere it is an ordinary exception carrying the same
// text.
void TJPEGBase::RaiseLibraryError(int code)
{
    jpeg_error_mgr* error = ErrorManager();
    error->msg_code = code;
    // JMSG_LENGTH_MAX is the library's size for a formatted message buffer.
    char text[JMSG_LENGTH_MAX];
    (*error->format_message)(Library(), text);
    throw TLibraryFault(text);
}

// Default handling of an error the library reported itself: the text is formatted first, then the
// object is aborted, so it is reusable before the exception leaves.
void TJPEGBase::Error()
{
    // During Abort, an error from jpeg_abort is dropped rather than raised, which keeps Abort from
    // recursing into itself.
    if (aborting_)
        return;
    char text[JMSG_LENGTH_MAX];
    (*ErrorManager()->format_message)(Library(), text);
    Abort();
    throw Exception(text);
}

void TJPEGBase::Warning(int msgLevel)
{
    jpeg_error_mgr* error = ErrorManager();
    bool show = false;
    // A negative level is a corrupt-data warning. Only the first is shown unless trace_level is 3
    // or more, but each is counted. Example: with trace_level 0, three warnings show one message
    // and Warnings returns 3.
    if (msgLevel < 0) {
        show = error->num_warnings == 0 || error->trace_level >= 3;
        ++error->num_warnings;
    } else {
        // A non-negative level is a trace message, shown only when trace_level is at least that
        // level.
        show = error->trace_level >= msgLevel;
    }
    if (!show)
        return;
    char text[JMSG_LENGTH_MAX];
    (*error->format_message)(Library(), text);
    // OnWarning takes precedence; the global box is used only when no handler is assigned.
    if (OnWarning.Assigned())
        OnWarning(AnsiString(text));
    else if (gWarningBox != nullptr)
        gWarningBox(AnsiString(text));
}

// An exception from the handler passes on; the operation that is running
// aborts the library object once the library has been left.
void TJPEGBase::DoProgress()
{
    if (!OnProgressReport.Assigned())
        return;
    // While the handler runs, Abort only records the request. The row loops act on it between
    // rows, through CheckAbortRequest.
    inCallback_ = true;
    TFlagReset reset(inCallback_);
    OnProgressReport(this);
}

void TJPEGBase::Abort()
{
    // Inside a progress handler the library is in the middle of a call, so jpeg_abort cannot run
    // yet; the request is picked up after the current row.
    if (inCallback_) {
        abortRequested_ = true;
        return;
    }
    // While aborting_ is set, Error returns quietly and CallLibrary does not throw for a library
    // error, so a failing jpeg_abort stays silent.
    aborting_ = true;
    TFlagReset reset(aborting_);
    CallLibrary([this] { jpeg_abort(Library()); });
}

void TJPEGBase::CheckAbortRequest()
{
    if (!abortRequested_)
        return;
    // Cleared before Abort, so a later operation never acts on an old request. The exception then
    // ends the row loop, whose catch calls Abort again.
    abortRequested_ = false;
    Abort();
    throw Exception(kUserInterrupt);
}

int TJPEGBase::PercentDone() const
{
    const jpeg_progress_mgr& p = link_->progress;
    // Before any pass is known (total_passes 0), the answer is 0.
    if (p.total_passes <= 0)
        return 0;
    const double pass =
        p.pass_limit > 0 ? static_cast<double>(p.pass_counter) / static_cast<double>(p.pass_limit) : 0.0;
    // Example: total_passes 2, completed_passes 1, pass_counter 50 of pass_limit 100 gives (0.5 +
    // 1) / 2 * 100 = 75.
    return static_cast<int>(Round((pass + p.completed_passes) / p.total_passes * 100.0));
}

void TJPEGBase::CompleteProgress()
{
    // With counter 0 and every pass complete, PercentDone gives (0 + total) / total * 100 = 100
    // for the final report.
    link_->progress.pass_counter = 0;
    link_->progress.completed_passes = link_->progress.total_passes;
}

int TJPEGBase::Warnings() const
{
    // The library's count of corrupt-data warnings, which Warning increments.
    return static_cast<int>(link_->error.pub.num_warnings);
}

int TJPEGBase::Trace_Level() const
{
    return link_->error.pub.trace_level;
}

void TJPEGBase::SetTrace_Level(int level)
{
    link_->error.pub.trace_level = level;
}

// ===== 4. Compression ======================================================

TJPEGCompressor::TJPEGCompressor(TComponent* owner) : TJPEGBase(owner)
{
    // CreateJPEGObject sets err and client_data, then creates the library object; progress is
    // attached only once that exists.
    CreateJPEGObject(ErrorManager());
    AttachProgress();
    // Three components in JCS_EXT_BGR, the byte order of a 24-bit DIB row, so rows are handed over
    // without swapping bytes.
    cinfo_.input_components = 3;
    // Rows come in DIB order; the colour space must be set before the defaults.
    cinfo_.in_color_space = JCS_EXT_BGR;
    // jpeg_set_defaults derives its defaults from in_color_space, hence the order noted above.
    CallLibrary([this] { jpeg_set_defaults(&cinfo_); });
    // The destination callbacks are trampolines forwarding to the virtual InitDestination,
    // EmptyOutputBuffer and TermDestination.
    dest_.init_destination = &TJPEGHooks::InitDestination;
    dest_.empty_output_buffer = &TJPEGHooks::EmptyOutputBuffer;
    dest_.term_destination = &TJPEGHooks::TermDestination;
    cinfo_.dest = &dest_;
    // 75 is also the published default of Quality.
    SetQuality(75);
}

TJPEGCompressor::~TJPEGCompressor()
{
    jpeg_destroy_compress(&cinfo_);
}

void TJPEGCompressor::CreateJPEGObject(jpeg_error_mgr* errorManager)
{
    // Both fields are set before jpeg_create_compress, which keeps err and client_data while
    // clearing the rest of the object; the trampolines find the component through client_data.
    cinfo_.err = errorManager;
    cinfo_.client_data = static_cast<TJPEGBase*>(this);
    CallLibrary([this] { jpeg_create_compress(&cinfo_); });
}

void TJPEGCompressor::SetQuality(int value)
{
    quality_ = value;
    // force_baseline TRUE limits quantisation table entries to 1..255, keeping the output
    // baseline-compatible.
    CallLibrary([this] { jpeg_set_quality(&cinfo_, quality_, TRUE); });
}

void TJPEGCompressor::SetColorSpace(J_COLOR_SPACE colorSpace)
{
    CallLibrary([this, colorSpace] { jpeg_set_colorspace(&cinfo_, colorSpace); });
}

void TJPEGCompressor::AddQuantTable(int which, const unsigned* table, int scaleFactor, bool forceBaseline)
{
    CallLibrary([&] { jpeg_add_quant_table(&cinfo_, which, table, scaleFactor, forceBaseline ? TRUE : FALSE); });
}

void TJPEGCompressor::WriteMarker(int marker, const void* data, unsigned length)
{
    CallLibrary([&] { jpeg_write_marker(&cinfo_, marker, static_cast<const JOCTET*>(data), length); });
}

// Takes 4-, 8- and 24-bit uncompressed rows; every other depth is refused before the library is
// touched.
void TJPEGCompressor::WriteDIBitmap(const BITMAPINFO& bitmapInfo, const BYTE* bits)
{
    const BITMAPINFOHEADER& header = bitmapInfo.bmiHeader;
    const int bitCount = header.biBitCount;
    if (bitCount != 4 && bitCount != 8 && bitCount != 24)
        throw Exception(Format("Unable to compress at %d bit resolution", bitCount));
    const std::int64_t width = header.biWidth;
    // A negative biHeight marks a top-down bitmap, whose height is its absolute value. Example:
    // biHeight -100 gives height 100 and topDown true.
    const std::int64_t height = header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
    const bool topDown = header.biHeight < 0;
    try {
        SetImageWidth(static_cast<int>(width));
        SetImageHeight(static_cast<int>(height));
        // Greyscale is produced by the library's conversion; the input rows stay BGR either way.
        SetColorSpace(grayscaleOutput_ ? JCS_GRAYSCALE : JCS_YCbCr);
        CallLibrary([this] {
            // Progression, table suppression and the start run under one guard; start_compress
            // writes all tables only when writeAllTables_ is set.
            if (progressiveJPEG_)
                jpeg_simple_progression(&cinfo_);
            if (!writeAllTables_)
                jpeg_suppress_tables(&cinfo_, TRUE);
            jpeg_start_compress(&cinfo_, writeAllTables_ ? TRUE : FALSE);
        });
        // Markers go after jpeg_start_compress and before the first scanline, which is why the
        // comment and OnWriteMarkers come at this point.
        if (!comment_.empty())
            WriteMarker(JPEG_COM, comment_.data(), static_cast<unsigned>(comment_.size()));
        if (OnWriteMarkers.Assigned())
            OnWriteMarkers(this);

        // The library has accepted the size, so the buffers below are sane.
        std::int64_t rowLength = 0;
        std::vector<std::uint8_t> scanline;
        std::array<RGBQUAD, 256> colors{};
        if (bitCount == 24) {
            // A 24-bit row is width * 3 bytes, padded as DIB rows are to a multiple of four.
            // Example: width 5 gives 15, so 16 bytes per row.
            rowLength = Round4(width * cinfo_.input_components);
        } else {
            // 4-bit rows hold two pixels a byte, so width 5 takes 3 bytes, padded to 4. The BGR
            // scanline is sized from the padded width: width 5 gets 8 * 3 = 24 bytes, enough for
            // the 6 pixels (18 bytes) an odd width expands to.
            rowLength = bitCount == 4 ? Round4((width + 1) / 2) : Round4(width);
            scanline = AllocateBlock(Round4(width) * 3);
            // Pixel values beyond the table's entries stay black.
            const std::int64_t maxEntries = std::int64_t{1} << bitCount;
            // biClrUsed 0 means the full table for the depth, 16 or 256 entries; a larger count is
            // cut to that maximum. Example: 8 bits with biClrUsed 20 copies 20 entries.
            const std::int64_t entries =
                header.biClrUsed == 0 ? maxEntries : std::min<std::int64_t>(header.biClrUsed, maxEntries);
            std::copy_n(ColorTable(bitmapInfo), entries, colors.begin());
        }

        // A request left over from an earlier operation must not stop this one.
        ClearAbortRequest();
        while (cinfo_.next_scanline < cinfo_.image_height) {
            const std::int64_t y = cinfo_.next_scanline;
            // A bottom-up DIB stores the last image row first, so image row y comes from stored
            // row height - 1 - y. Example: height 3, y 0 reads stored row 2.
            const BYTE* source = bits + (topDown ? y : height - 1 - y) * rowLength;
            JSAMPROW row = const_cast<JSAMPROW>(source);
            if (bitCount != 24) {
                std::uint8_t* out = scanline.data();
                // Each index's table entry becomes three bytes in B, G, R order, the same layout
                // as 24-bit input.
                const auto put = [&out, &colors](unsigned index) {
                    const RGBQUAD& c = colors[index];
                    out[0] = c.rgbBlue;
                    out[1] = c.rgbGreen;
                    out[2] = c.rgbRed;
                    out += 3;
                };
                if (bitCount == 8) {
                    for (std::int64_t x = 0; x < width; ++x)
                        put(source[x]);
                } else {
                    // Two pixels a byte, the high nibble first; an odd width
                    // expands the last byte's low nibble too (the buffer has room).
                    for (std::int64_t x = 0; x < (width + 1) / 2; ++x) {
                        put(source[x] >> 4);
                        put(source[x] & 0x0F);
                    }
                }
                row = scanline.data();
            }
            // One row per call, so an abort requested from a progress handler takes effect between
            // rows.
            CallLibrary([this, &row] { jpeg_write_scanlines(&cinfo_, &row, 1); });
            CheckAbortRequest();
        }
        // Reports 100 percent before jpeg_finish_compress, which then flushes the last buffered
        // bytes through TermDestination.
        CompleteProgress();
        DoProgress();
        CallLibrary([this] { jpeg_finish_compress(&cinfo_); });
    } catch (...) {
        Abort();
        throw;
    }
}

void TJPEGCompressor::GetBitmapInfoHeader(HBITMAP bitmap, TBitmapResolution resolution, BITMAPINFOHEADER& header)
{
    BITMAP description{};
    // GetObject supplies width, height and depth; the header is rebuilt from scratch.
    GetObject(bitmap, sizeof description, &description);
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = description.bmWidth;
    header.biHeight = description.bmHeight;
    header.biPlanes = 1;
    int bitCount = description.bmBitsPixel * description.bmPlanes;
    switch (resolution) {
    case bmDefault:
        // bmDefault keeps depths of 8 bits or fewer and turns anything deeper into 24. Example: 32
        // bits becomes 24; 1 bit stays 1 and is then refused by WriteDIBitmap.
        if (bitCount >= 9)
            bitCount = 24;
        break;
    case bm16Colour: bitCount = 4; break;
    case bm256Colour: bitCount = 8; break;
    case bm24bit: bitCount = 24; break;
    }
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biCompression = BI_RGB;
    // Bits are rounded up to whole bytes, then padded to four. Example: width 10 at 4 bits gives
    // (40 + 7) / 8 = 5 bytes, padded to 8.
    const std::int64_t rowBytes = Round4((static_cast<std::int64_t>(header.biWidth) * bitCount + 7) / 8);
    const std::int64_t size = rowBytes * std::abs(static_cast<std::int64_t>(header.biHeight));
    // Clamped to the largest DWORD, so a huge image cannot wrap the field.
    header.biSizeImage = static_cast<DWORD>(std::min<std::int64_t>(size, std::numeric_limits<DWORD>::max()));
}

void TJPEGCompressor::GetDIBSizes(HBITMAP bitmap, TBitmapResolution resolution, std::int64_t& infoHeaderSize,
                                  std::int64_t& imageSize)
{
    BITMAPINFOHEADER header;
    GetBitmapInfoHeader(bitmap, resolution, header);
    // 24 bits needs no colour table; lower depths carry 4 bytes for each entry of the full range.
    // Example: 8 bits gives 40 + 1024 = 1064 bytes; 4 bits gives 40 + 64 = 104.
    infoHeaderSize = header.biBitCount >= 24 ? sizeof(BITMAPINFOHEADER)
                                             : sizeof(BITMAPINFOHEADER) + 4 * (std::int64_t{1} << header.biBitCount);
    imageSize = header.biSizeImage;
}

void TJPEGCompressor::Bitmap2DIB(TBitmap* bitmap, TBitmapResolution resolution, BITMAPINFO& bitmapInfo, void* bits)
{
    HBITMAP handle = bitmap->Handle();
    HPALETTE palette = bitmap->Palette();
    GetBitmapInfoHeader(handle, resolution, bitmapInfo.bmiHeader);
    // GetDIBits needs a device context; a screen-compatible memory DC is created with a one-pixel
    // bitmap selected into it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP placeholder = ScreenBitmap(1, 1);
    HGDIOBJ oldBitmap = SelectObject(dc, placeholder);
    HPALETTE oldPalette = nullptr;
    // A palette bitmap has its palette realised in the DC, so the colour table GetDIBits fills
    // comes from that palette.
    if (palette != nullptr) {
        oldPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    // Fills the colour table after the header and the pixel rows in bits, which must hold
    // biSizeImage bytes.
    const int rows = GetDIBits(dc, handle, 0, static_cast<UINT>(std::abs(bitmapInfo.bmiHeader.biHeight)), bits,
                               &bitmapInfo, DIB_RGB_COLORS);
    // Everything selected is put back and the temporary objects deleted before the result is
    // checked, so the exception path leaves none of them behind.
    if (oldPalette != nullptr)
        SelectPalette(dc, oldPalette, FALSE);
    SelectObject(dc, oldBitmap);
    DeleteObject(placeholder);
    DeleteDC(dc);
    // GetDIBits returns the number of rows copied; 0 means none were.
    if (rows == 0)
        throw Exception("Cannot obtain a Device Independent Bitmap");
}

void TJPEGCompressor::WriteBitmap(TBitmap* bitmap)
{
    // A 24-bit bitmap already holds its pixels as a bottom-up DIB: those
    // are the very bytes the copy below would make, so they go as they are.
    if (bitmap->PixelFormat() == pf24bit && !bitmap->Empty()) {
        BITMAPINFO info{};
        GetBitmapInfoHeader(bitmap->Handle(), bmDefault, info.bmiHeader);
        const std::int64_t rowLength = Round4(static_cast<std::int64_t>(bitmap->Width()) * 3);
        // The fast path needs a 24-bit header of the same height and rows that step down by
        // exactly one padded row: one contiguous bottom-up block.
        if (info.bmiHeader.biBitCount == 24 && info.bmiHeader.biHeight == bitmap->Height() &&
            bitmap->RowStep() == -rowLength) {
            // The last scanline is the lowest address of that block, which is where a bottom-up
            // DIB begins.
            WriteDIBitmap(info, bitmap->ScanLine(bitmap->Height() - 1));
            return;
        }
    }
    std::int64_t headerSize = 0;
    std::int64_t imageSize = 0;
    // Otherwise the bitmap is copied into a fresh header block and pixel block, sized by
    // GetDIBSizes at the default depth.
    GetDIBSizes(bitmap->Handle(), bmDefault, headerSize, imageSize);
    std::vector<std::uint8_t> header = AllocateBlock(headerSize);
    std::vector<std::uint8_t> image = AllocateBlock(imageSize);
    // The header block holds a BITMAPINFO header, with room after it for the colour table
    // GetDIBits writes.
    auto& info = *reinterpret_cast<BITMAPINFO*>(header.data());
    Bitmap2DIB(bitmap, bmDefault, info, image.data());
    WriteDIBitmap(info, image.data());
}

void TJPEGCompressor::WriteStretchedBitmap(TBitmap* bitmap, int width, int height)
{
    // The stretched copy is owned here and freed after the write, whether the write succeeds or
    // throws.
    std::unique_ptr<TBitmap> stretched(ReSizeBitmap(bitmap, width, height));
    WriteBitmap(stretched.get());
}

void TJPEGCompressor::WriteMetaFile(TMetafile* metafile, int width, int height)
{
    // The metafile is first drawn into a screen-compatible bitmap of the requested size.
    std::unique_ptr<TBitmap> picture(MetaToBitmap(metafile, width, height));
    WriteBitmap(picture.get());
}

// --- TJPEGStreamCompressor ---------------------------------------------------

TJPEGStreamCompressor::TJPEGStreamCompressor(TComponent* owner) : TJPEGCompressor(owner)
{
    dest_.free_in_buffer = static_cast<std::size_t>(bufSize_);
    // SetBufSize also points the destination at the new empty buffer.
    SetBufSize(4096);
}

TJPEGStreamCompressor::~TJPEGStreamCompressor()
{
    // Unregisters itself, so Default never returns a destroyed component.
    if (gDefaultCompressor == this)
        gDefaultCompressor = nullptr;
}

void TJPEGStreamCompressor::AfterConstruction()
{
    inherited::AfterConstruction();
    // Only the first component with defaultCompressor_ set becomes the default; later ones leave
    // it in place.
    if (defaultCompressor_ && gDefaultCompressor == nullptr)
        gDefaultCompressor = this;
}

TJPEGStreamCompressor* TJPEGStreamCompressor::Default()
{
    return gDefaultCompressor;
}

void TJPEGStreamCompressor::SetBufSize(int size)
{
    // free_in_buffer below bufSize_ means unwritten bytes are waiting; replacing the buffer would
    // drop them.
    if (buffer_ != nullptr && dest_.free_in_buffer != static_cast<std::size_t>(bufSize_))
        throw Exception(kBufferInUse);
    // The new buffer is allocated before the old one is released, so a failed allocation leaves
    // the component unchanged.
    std::unique_ptr<JOCTET[]> buffer = AllocateBuffer(size);
    buffer_ = std::move(buffer);
    bufSize_ = size;
    // The new buffer is empty: nothing is pending in it.
    dest_.next_output_byte = buffer_.get();
    dest_.free_in_buffer = static_cast<std::size_t>(bufSize_);
}

void TJPEGStreamCompressor::CloseStream()
{
    stream_ = nullptr;
    // Whatever an aborted compression left in the buffer can no longer go
    // anywhere.
    dest_.next_output_byte = buffer_.get();
    dest_.free_in_buffer = static_cast<std::size_t>(bufSize_);
}

void TJPEGStreamCompressor::InitDestination()
{
    // Called by the library at the start of each compression: the whole buffer is free.
    dest_.next_output_byte = buffer_.get();
    dest_.free_in_buffer = static_cast<std::size_t>(bufSize_);
}

bool TJPEGStreamCompressor::EmptyOutputBuffer()
{
    // Without an open stream there is nowhere for a full buffer to go.
    if (stream_ == nullptr)
        throw EWriteError("Stream write error");
    // WriteBuffer raises on a short write (a full disk), so a truncated
    // file never passes for a good one.
    stream_->WriteBuffer(buffer_.get(), bufSize_);
    dest_.next_output_byte = buffer_.get();
    dest_.free_in_buffer = static_cast<std::size_t>(bufSize_);
    return true;
}

void TJPEGStreamCompressor::TermDestination()
{
    // The bytes written since the last flush. Example: bufSize_ 4096 with free_in_buffer 1000
    // flushes 3096 bytes.
    const auto pending = static_cast<std::int64_t>(bufSize_) - static_cast<std::int64_t>(dest_.free_in_buffer);
    if (pending > 0) {
        if (stream_ == nullptr)
            throw EWriteError("Stream write error");
        stream_->WriteBuffer(buffer_.get(), pending);
    }
    dest_.next_output_byte = buffer_.get();
    dest_.free_in_buffer = static_cast<std::size_t>(bufSize_);
}

namespace {

// Runs one write with the stream open; the stream is let go (with anything
// an aborted compression left in the buffer) whatever happens.
template <class F>
void WithStream(TJPEGStreamCompressor& compressor, TStream& stream, F&& write)
{
    compressor.OpenStream(&stream);
    TFinally close([&compressor] { compressor.CloseStream(); });
    write();
}

}  // namespace

void TJPEGStreamCompressor::SaveBitMapToStream(TBitmap* bitmap, TStream& stream)
{
    WithStream(*this, stream, [&] { WriteBitmap(bitmap); });
}

void TJPEGStreamCompressor::SaveStretchedBitMapToStream(TBitmap* bitmap, int width, int height, TStream& stream)
{
    WithStream(*this, stream, [&] { WriteStretchedBitmap(bitmap, width, height); });
}

void TJPEGStreamCompressor::SaveMetaFileToStream(TMetafile* metafile, TStream& stream, int width, int height)
{
    WithStream(*this, stream, [&] { WriteMetaFile(metafile, width, height); });
}

void TJPEGStreamCompressor::SaveDIBitmapToStream(TStream& stream, const BITMAPINFO& bitmapInfo, const BYTE* bits)
{
    WithStream(*this, stream, [&] { WriteDIBitmap(bitmapInfo, bits); });
}

void TJPEGStreamCompressor::SavePictureToStream(TPicture* picture, TStream& stream)
{
    // A null picture, or a graphic of any other kind, falls through to the exception.
    TGraphic* graphic = picture != nullptr ? picture->Graphic() : nullptr;
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic))
        SaveBitMapToStream(bitmap, stream);
    else if (auto* metafile = dynamic_cast<TMetafile*>(graphic))
        SaveMetaFileToStream(metafile, stream, picture->Width(), picture->Height());
    else
        throw Exception("cannot save a picture that is neither a bitmap nor metafile");
}

void TJPEGStreamCompressor::SaveStretchedPictureToStream(TPicture* picture, int width, int height, TStream& stream)
{
    TGraphic* graphic = picture != nullptr ? picture->Graphic() : nullptr;
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic))
        SaveStretchedBitMapToStream(bitmap, width, height, stream);
    else if (auto* metafile = dynamic_cast<TMetafile*>(graphic))
        SaveMetaFileToStream(metafile, stream, width, height);
    else
        throw Exception("cannot save a picture that is neither a bitmap nor metafile");
}

// --- TJPEGFileCompressor -----------------------------------------------------

void TJPEGFileCompressor::SavePictureToFile(TPicture* picture, const AnsiString& fileName)
{
    // fmCreate creates the file or empties an existing one; the stream is closed when it leaves
    // scope, after success or failure.
    TFileStream file(fileName, fmCreate);
    SavePictureToStream(picture, file);
}

void TJPEGFileCompressor::SaveStretchedPictureToFile(TPicture* picture, int width, int height,
                                                     const AnsiString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveStretchedPictureToStream(picture, width, height, file);
}

void TJPEGFileCompressor::SaveBitmapToFile(TBitmap* bitmap, const AnsiString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveBitMapToStream(bitmap, file);
}

void TJPEGFileCompressor::SaveStretchedBitmapToFile(TBitmap* bitmap, int width, int height, const AnsiString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveStretchedBitMapToStream(bitmap, width, height, file);
}

void TJPEGFileCompressor::SaveMetafileToFile(TMetafile* metafile, int width, int height, const AnsiString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveMetaFileToStream(metafile, file, width, height);
}

// ===== 5. Decompression ====================================================

TJPEGDecompressor::TJPEGDecompressor(TComponent* owner) : TJPEGBase(owner)
{
    CreateJPEGObject(ErrorManager());
    AttachProgress();
    // The source callbacks are trampolines forwarding to the virtual source operations of the
    // concrete decompressor.
    src_.init_source = &TJPEGHooks::InitSource;
    src_.fill_input_buffer = &TJPEGHooks::FillInputBuffer;
    src_.skip_input_data = &TJPEGHooks::SkipInputData;
    src_.resync_to_restart = &TJPEGHooks::ResyncToRestart;
    src_.term_source = &TJPEGHooks::TermSource;
    cinfo_.src = &src_;
    // APP0 (JFIF) and APP14 (Adobe) stay with the library.
    CallLibrary([this] {
        // Comments go to CommentMarker; APP1 to APP13 and APP15 go to ApplicationMarker.
        jpeg_set_marker_processor(&cinfo_, JPEG_COM, &TJPEGHooks::CommentMarker);
        for (int marker = JPEG_APP0 + 1; marker <= JPEG_APP0 + 13; ++marker)
            jpeg_set_marker_processor(&cinfo_, marker, &TJPEGHooks::ApplicationMarker);
        jpeg_set_marker_processor(&cinfo_, JPEG_APP0 + 15, &TJPEGHooks::ApplicationMarker);
    });
}

TJPEGDecompressor::~TJPEGDecompressor()
{
    jpeg_destroy_decompress(&cinfo_);
}

void TJPEGDecompressor::CreateJPEGObject(jpeg_error_mgr* errorManager)
{
    cinfo_.err = errorManager;
    cinfo_.client_data = static_cast<TJPEGBase*>(this);
    CallLibrary([this] { jpeg_create_decompress(&cinfo_); });
}

std::uint8_t TJPEGDecompressor::GetByte()
{
    // An empty buffer is refilled first; a refill that fails or yields nothing raises "Read beyond
    // end", so marker parsing cannot run past the data.
    if (src_.bytes_in_buffer == 0 && (!FillInputBuffer() || src_.bytes_in_buffer == 0))
        throw Exception(kReadBeyondEnd);
    --src_.bytes_in_buffer;
    return *src_.next_input_byte++;
}

void TJPEGDecompressor::DoJPEGComment(const char* text)
{
    if (OnJPEGComment.Assigned())
        OnJPEGComment(this, text);
}

void TJPEGDecompressor::ReadHeader()
{
    try {
        // A header read always starts afresh, whatever the object did last.
        CallLibrary([this] {
            // Clears any unfinished decompression, so the object can read a new header.
            jpeg_abort_decompress(&cinfo_);
            // TRUE makes a tables-only stream an error rather than an accepted header.
            jpeg_read_header(&cinfo_, TRUE);
        });
        // Set after the header because jpeg_read_header resets the decompression parameters to
        // defaults for the image it finds.
        cinfo_.dct_method = dctMethod_;
        cinfo_.do_fancy_upsampling = doFancyUpSampling_ ? TRUE : FALSE;
        cinfo_.do_block_smoothing = doBlockSmoothing_ ? TRUE : FALSE;
        cinfo_.two_pass_quantize = twoPassQuantize_ ? TRUE : FALSE;
        cinfo_.dither_mode = ditherMode_;
        // Colour comes out in DIB order. Four-component pictures are asked for
        // the same, which the library refuses with its own message rather
        // than handing over rows no DIB can hold.
        if (cinfo_.out_color_space == JCS_RGB || cinfo_.out_color_space == JCS_CMYK ||
            cinfo_.out_color_space == JCS_YCCK)
            cinfo_.out_color_space = JCS_EXT_BGR;
        // Computes the output size for the parameters just set, so size queries are valid before
        // decompression starts.
        CallLibrary([this] { jpeg_calc_output_dimensions(&cinfo_); });
    } catch (...) {
        // A failed header read leaves the object aborted, so the next ReadHeader starts from a
        // usable state.
        Abort();
        throw;
    }
}

void TJPEGDecompressor::CheckOutputSize() const
{
    const std::int64_t pixels = static_cast<std::int64_t>(cinfo_.output_width) * cinfo_.output_height;
    // Bounds the buffers sized from the output dimensions; an oversized picture fails before any
    // allocation. Example: 40000 x 40000 is 1.6e9 pixels, compared against kJpegMaxPixels.
    if (pixels > kJpegMaxPixels)
        throw Exception(Format("JPEG image too large (%d x %d pixels)", static_cast<std::int64_t>(cinfo_.output_width),
                               static_cast<std::int64_t>(cinfo_.output_height)));
}

void TJPEGDecompressor::UpdateOutputSize()
{
    CallLibrary([this] { jpeg_calc_output_dimensions(&cinfo_); });
}

std::int64_t TJPEGDecompressor::GetDIBitsSize(TJPEGOutputType outputType)
{
    // The scale may have changed since the header was read.
    UpdateOutputSize();
    CheckOutputSize();
    const std::int64_t width = cinfo_.output_width;
    std::int64_t rowBytes = width;
    // 4-bit packs two pixels a byte, 24-bit takes three bytes a pixel, 8-bit and grey take one.
    // Example: width 101 at 24 bits gives 303 bytes, padded to 304 per row.
    if (outputType == jp4bit)
        rowBytes = (width + 1) / 2;
    else if (outputType == jp24bit)
        rowBytes = width * 3;
    return Round4(rowBytes) * cinfo_.output_height;
}

int TJPEGDecompressor::GetBitmapInfoSize(TJPEGOutputType outputType)
{
    switch (outputType) {
    // 40 bytes of header plus 4 bytes per palette entry; grey uses the 64-entry ramp.
    case jp8bit: return 40 + 256 * 4;
    case jp4bit: return 40 + 16 * 4;
    case jpGrayscale: return 40 + 64 * 4;
    case jp24bit: break;
    }
    return 40;
}

void TJPEGDecompressor::ReadDIBitmap(BITMAPINFO& bitmapInfo, TJPEGOutputType outputType, BYTE* bits)
{
    // A one-component picture cannot give colour output, so asking for it is refused before
    // decoding starts.
    if (cinfo_.out_color_space == JCS_GRAYSCALE && outputType != jpGrayscale)
        throw Exception("Image is Grayscale but colour output requested");
    CheckOutputSize();
    try {
        // Quantisation is off unless a palette output is asked for.
        cinfo_.quantize_colors = FALSE;
        switch (outputType) {
        case jp8bit:
            cinfo_.quantize_colors = TRUE;
            // 8-bit output asks for coloursIn8bitMode_ colours (published default 64); 4-bit asks
            // for 16.
            cinfo_.desired_number_of_colors = coloursIn8bitMode_;
            break;
        case jp4bit:
            cinfo_.quantize_colors = TRUE;
            cinfo_.desired_number_of_colors = 16;
            break;
        // Grey output needs the one-component colour space, whatever the picture holds.
        case jpGrayscale: cinfo_.out_color_space = JCS_GRAYSCALE; break;
        case jp24bit: break;
        }
        CallLibrary([this] { jpeg_start_decompress(&cinfo_); });
        const int components = cinfo_.output_components;
        // 24-bit needs three output components and the others need one; the rows are sized on that
        // basis, so a mismatch is reported as the library's conversion error before any row is
        // read.
        if (components != (outputType == jp24bit ? 3 : 1))
            RaiseLibraryError(JERR_CONVERSION_NOTIMPL);

        const std::int64_t width = cinfo_.output_width;
        const std::int64_t height = cinfo_.output_height;
        // Example: width 5 at 4 bits gives 3 bytes, padded to 4; at 24 bits it gives 15, padded to
        // 16.
        const std::int64_t rowLength = Round4(outputType == jp4bit ? (width + 1) / 2 : width * components);
        std::vector<std::uint8_t> indices;
        // 4-bit output is decoded one index per byte into this scratch row, then packed into the
        // bitmap.
        if (outputType == jp4bit)
            indices = AllocateBlock(width);

        ClearAbortRequest();
        while (cinfo_.output_scanline < cinfo_.output_height) {
            // Rows are stored bottom-up: output row 0 goes to the last stored row.
            BYTE* target = bits + (height - 1 - static_cast<std::int64_t>(cinfo_.output_scanline)) * rowLength;
            JSAMPROW row = outputType == jp4bit ? indices.data() : target;
            JDIMENSION read = 0;
            CallLibrary([this, &row, &read] { read = jpeg_read_scanlines(&cinfo_, &row, 1); });
            // A read of no rows would repeat forever, so it ends the decode with an exception.
            if (read == 0)
                throw Exception(kReadBeyondEnd);
            if (outputType == jp4bit) {
                // Two indices a byte, the first in the high nibble; an odd
                // width leaves the last byte's low nibble 0.
                std::int64_t x = 0;
                for (; x + 1 < width; x += 2)
                    target[x / 2] = static_cast<BYTE>((indices[x] << 4) | (indices[x + 1] & 0x0F));
                if (x < width)
                    target[x / 2] = static_cast<BYTE>(indices[x] << 4);
            } else if (outputType == jpGrayscale) {
                for (std::int64_t x = 0; x < width; ++x)
                    target[x] = static_cast<BYTE>(target[x] >> 2);
            }
            CheckAbortRequest();
        }

        BITMAPINFOHEADER& header = bitmapInfo.bmiHeader;
        header = BITMAPINFOHEADER{};
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = static_cast<LONG>(width);
        header.biHeight = static_cast<LONG>(height);
        header.biPlanes = 1;
        // 24 bits for three components; otherwise 4 for jp4bit and 8 for 8-bit and grey.
        header.biBitCount = static_cast<WORD>(components == 3 ? 24 : outputType == jp4bit ? 4 : 8);
        if (cinfo_.out_color_space == JCS_GRAYSCALE) {
            // The 64 entries match the samples shifted right by two above.
            header.biClrUsed = 64;
            std::copy_n(GreyRamp(), 64, ColorTable(bitmapInfo));
        } else if (header.biBitCount != 24) {
            // The colour map's rows are the output components: Blue, Green, Red.
            const int capacity = outputType == jp4bit ? 16 : 256;
            // Clamped to the table's room, 16 or 256 entries. The colormap rows follow the output
            // component order, which is B, G, R here.
            const int count = std::clamp(cinfo_.actual_number_of_colors, 0, capacity);
            header.biClrUsed = static_cast<DWORD>(count);
            RGBQUAD* table = ColorTable(bitmapInfo);
            for (int i = 0; i < count; ++i)
                table[i] = RGBQUAD{cinfo_.colormap[0][i], cinfo_.colormap[1][i], cinfo_.colormap[2][i], 0};
        }

        CompleteProgress();
        DoProgress();
        CallLibrary([this] { jpeg_finish_decompress(&cinfo_); });
    } catch (...) {
        Abort();
        throw;
    }
}

void TJPEGDecompressor::ReadDIBtoStream(TStream& stream, TJPEGOutputType outputType)
{
    // Sizes come first: GetDIBitsSize refreshes the output dimensions and checks the pixel limit
    // before anything is allocated.
    const std::int64_t imageSize = GetDIBitsSize(outputType);
    const int infoSize = GetBitmapInfoSize(outputType);
    std::vector<std::uint8_t> bits = AllocateBlock(imageSize);
    std::vector<std::uint8_t> info = AllocateBlock(infoSize);
    ReadDIBitmap(*reinterpret_cast<BITMAPINFO*>(info.data()), outputType, bits.data());
    // The BMP file header is 14 bytes, so the pixels start after it and the info block. Example:
    // 24 bits with infoSize 40 gives offset 54; a 304-byte row times 2 rows gives file size 54 +
    // 608 = 662.
    const std::int64_t offset = 14 + infoSize;
    std::uint8_t fileHeader[14] = {'B', 'M'};
    // Little-endian 32-bit values: file size at byte 2, pixel offset at byte 10; the reserved
    // bytes 6 to 9 stay zero from the initialiser.
    const auto put32 = [&fileHeader](int at, std::int64_t value) {
        for (int i = 0; i < 4; ++i)
            fileHeader[at + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    };
    put32(2, offset + imageSize);
    put32(10, offset);
    stream.WriteBuffer(fileHeader, sizeof fileHeader);
    stream.WriteBuffer(info.data(), infoSize);
    stream.WriteBuffer(bits.data(), imageSize);
}

TBitmap* TJPEGDecompressor::ReadBitmap()
{
    // Grey output is chosen when it is asked for or when the picture has one component.
    const bool grey = grayScaleOutput_ || cinfo_.out_color_space == JCS_GRAYSCALE;
    if (!grey) {
        // A 24-bit bitmap keeps its pixels as a bottom-up DIB, so the rows are
        // decoded straight into it: the same picture the BMP stream below
        // would give, without the two copies.
        UpdateOutputSize();
        CheckOutputSize();
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(OutputWidth(), OutputHeight());
        const std::int64_t rowLength = Round4(static_cast<std::int64_t>(OutputWidth()) * 3);
        // The fast path needs the bitmap's rows to form one bottom-up block, stepping down by a
        // padded 24-bit row.
        if (!bitmap->Empty() && bitmap->RowStep() == -rowLength) {
            BITMAPINFO info{};
            // Decoding from the last scanline's address writes the DIB rows in place; info is
            // filled and then discarded.
            ReadDIBitmap(info, jp24bit, bitmap->ScanLine(OutputHeight() - 1));
            return bitmap.release();
        }
    }
    // Otherwise the picture goes through an in-memory BMP file that TBitmap loads.
    TMemoryStream memory;
    ReadDIBtoStream(memory, grey ? jpGrayscale : jp24bit);
    memory.SetPosition(0);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromStream(memory);
    return bitmap.release();
}

void TJPEGDecompressor::ReadWinBitmap(HBITMAP& bitmap, HPALETTE& palette)
{
    bitmap = nullptr;
    palette = nullptr;
    TJPEGOutputType outputType = jp24bit;
    // The depth follows the screen: a palette device gets 8-bit quantised output, a 16-colour
    // device 4-bit, anything else 24-bit.
    if (grayScaleOutput_ || cinfo_.out_color_space == JCS_GRAYSCALE) {
        outputType = jpGrayscale;
    } else {
        HDC screen = CreateCompatibleDC(nullptr);
        if ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0)
            outputType = jp8bit;
        else if (GetDeviceCaps(screen, NUMCOLORS) == 16)
            outputType = jp4bit;
        DeleteDC(screen);
    }
    std::vector<std::uint8_t> bits = AllocateBlock(GetDIBitsSize(outputType));
    std::vector<std::uint8_t> infoBlock = AllocateBlock(GetBitmapInfoSize(outputType));
    auto& info = *reinterpret_cast<BITMAPINFO*>(infoBlock.data());
    ReadDIBitmap(info, outputType, bits.data());

    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE oldPalette = nullptr;
    if (info.bmiHeader.biBitCount != 24) {
        const DWORD count = info.bmiHeader.biClrUsed;
        // A LOGPALETTE with one entry for each used colour-table entry; 0x300 is the palette
        // version Windows expects.
        std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = static_cast<WORD>(count);
        const RGBQUAD* table = ColorTable(info);
        for (DWORD i = 0; i < count; ++i)
            logical->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
        palette = CreatePalette(logical);
        oldPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    // With the palette selected, CBM_INIT builds the device bitmap from the DIB; the caller
    // receives the bitmap and, for palette output, the palette handle.
    bitmap = CreateDIBitmap(dc, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
    if (oldPalette != nullptr)
        SelectPalette(dc, oldPalette, FALSE);
    DeleteDC(dc);
}

// --- TJPEGStreamDecompressor -------------------------------------------------

TJPEGStreamDecompressor::TJPEGStreamDecompressor(TComponent* owner) : TJPEGDecompressor(owner)
{
    SetBufSize(4096);
}

TJPEGStreamDecompressor::~TJPEGStreamDecompressor()
{
    if (gDefaultDecompressor == this)
        gDefaultDecompressor = nullptr;
}

void TJPEGStreamDecompressor::AfterConstruction()
{
    inherited::AfterConstruction();
    if (defaultDecompressor_ && gDefaultDecompressor == nullptr)
        gDefaultDecompressor = this;
}

TJPEGStreamDecompressor* TJPEGStreamDecompressor::Default()
{
    return gDefaultDecompressor;
}

void TJPEGStreamDecompressor::OpenStream(TStream* stream)
{
    // bytesRead_ is reset, so FillInputBuffer can tell an empty stream from one that ends early.
    stream_ = stream;
    bytesRead_ = 0;
    try {
        // The header is read at once, so output size and colour space are known as soon as the
        // stream is open.
        ReadHeader();
    } catch (...) {
        // A stream whose header cannot be read is let go before the exception leaves.
        CloseStream();
        throw;
    }
}

void TJPEGStreamDecompressor::CloseStream()
{
    stream_ = nullptr;
    // Unread bytes belong to the old stream and are dropped.
    src_.bytes_in_buffer = 0;
    src_.next_input_byte = nullptr;
}

void TJPEGStreamDecompressor::SetBufSize(int size)
{
    // Refused while unread bytes remain in the buffer.
    if (buffer_ != nullptr && src_.bytes_in_buffer > 0)
        throw Exception(kBufferInUse);
    std::unique_ptr<JOCTET[]> buffer = AllocateBuffer(size);
    buffer_ = std::move(buffer);
    bufSize_ = size;
    src_.next_input_byte = buffer_.get();
    src_.bytes_in_buffer = 0;
}

void TJPEGStreamDecompressor::InitSource()
{
    src_.bytes_in_buffer = 0;
}

bool TJPEGStreamDecompressor::FillInputBuffer()
{
    // With no stream, the read counts as zero bytes.
    const std::int64_t count = stream_ != nullptr ? stream_->Read(buffer_.get(), bufSize_) : 0;
    if (count > 0) {
        bytesRead_ += count;
        src_.next_input_byte = buffer_.get();
        src_.bytes_in_buffer = static_cast<std::size_t>(count);
        return true;
    }
    // Nothing at all is an error; a stream that ends early is finished with
    // an end-of-image marker after a warning, so the picture decodes as far
    // as its data goes.
    if (bytesRead_ == 0)
        RaiseLibraryError(JERR_INPUT_EMPTY);
    // Reported through Warning as the library's premature-end warning. Then a fake end-of-image
    // marker (0xFF, EOI) is supplied, which AllocateBuffer's two-byte minimum leaves room for.
    ErrorManager()->msg_code = JWRN_JPEG_EOF;
    Warning(-1);
    buffer_[0] = 0xFF;
    buffer_[1] = JPEG_EOI;
    src_.next_input_byte = buffer_.get();
    src_.bytes_in_buffer = 2;
    return true;
}

void TJPEGStreamDecompressor::SkipInputBytes(long count)
{
    // Zero or negative counts are ignored.
    if (count <= 0)
        return;
    const auto wanted = static_cast<std::size_t>(count);
    if (src_.bytes_in_buffer >= wanted) {
        src_.next_input_byte += wanted;
        src_.bytes_in_buffer -= wanted;
        return;
    }
    if (stream_ != nullptr)
        stream_->Seek(static_cast<std::int64_t>(wanted - src_.bytes_in_buffer), soCurrent);
    src_.bytes_in_buffer = 0;
}

bool TJPEGStreamDecompressor::ResyncToRestart(int desired)
{
    // Runs the library's own restart-marker resynchronisation on this object.
    return jpeg_resync_to_restart(&cinfo_, desired) != 0;
}

namespace {

template <class F>
auto WithSource(TJPEGStreamDecompressor& decompressor, TStream& stream, F&& read)
{
    // Opening reads the header, so read starts on a ready object; the stream is let go afterwards
    // whatever happens.
    decompressor.OpenStream(&stream);
    TFinally close([&decompressor] { decompressor.CloseStream(); });
    return read();
}

}  // namespace

void TJPEGStreamDecompressor::ConvertToDIB(TStream& source, TStream& target, TJPEGOutputType outputType)
{
    WithSource(*this, source, [&] { ReadDIBtoStream(target, outputType); });
}

TBitmap* TJPEGStreamDecompressor::ReadBitMapFromStream(TStream& stream)
{
    return WithSource(*this, stream, [this] { return ReadBitmap(); });
}

std::vector<std::uint8_t> TJPEGStreamDecompressor::ReadDIBitmapFromStream(TStream& stream, BITMAPINFO& bitmapInfo,
                                                                          TJPEGOutputType outputType)
{
    return WithSource(*this, stream, [&] {
        // The vector holds the pixel rows. bitmapInfo receives the header and, for palette
        // outputs, the colour table, so it needs room for GetBitmapInfoSize bytes.
        std::vector<std::uint8_t> bits = AllocateBlock(GetDIBitsSize(outputType));
        ReadDIBitmap(bitmapInfo, outputType, bits.data());
        return bits;
    });
}

void TJPEGStreamDecompressor::LoadPictureFromStream(TPicture* picture, TStream& stream)
{
    if (picture == nullptr)
        throw Exception("The Image Property is empty!");
    std::unique_ptr<TBitmap> bitmap(ReadBitMapFromStream(stream));
    // The decoded bitmap is assigned into the picture; the temporary is freed afterwards.
    picture->Assign(bitmap.get());
}

void TJPEGStreamDecompressor::LoadPictureFromResource(TPicture* picture, HINSTANCE instance, const AnsiString& name)
{
    // Looked up by name under the resource type "JPEG".
    TResourceStream resource(instance, TResId(name), TResId("JPEG"));
    LoadPictureFromStream(picture, resource);
}

void TJPEGStreamDecompressor::LoadPictureFromResID(TPicture* picture, HINSTANCE instance, int resId)
{
    TResourceStream resource(instance, TResId(resId), TResId("JPEG"));
    LoadPictureFromStream(picture, resource);
}

// --- TJPEGFileDecompressor ---------------------------------------------------

void TJPEGFileDecompressor::LoadPictureFromFile(TPicture* picture, const AnsiString& fileName)
{
    // Others may read the file during the load but not write it.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadPictureFromStream(picture, file);
}

// ===== 6. Bitmap routines ==================================================

namespace {

// A palette of the same colours, for a bitmap that must own its own.
HPALETTE CopyPalette(HPALETTE palette)
{
    // Room for 256 entries, the most GetPaletteEntries is asked for; the entry count is the number
    // it actually copied.
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(GetPaletteEntries(palette, 0, 256, logical->palPalEntry));
    return CreatePalette(logical);
}

}  // namespace

TBitmap* ReSizeBitmap(TBitmap* bitmap, int width, int height)
{
    // Resizing is cropping to the whole source rectangle.
    return CropBitmap(bitmap, width, height, RECT{0, 0, bitmap->Width(), bitmap->Height()});
}

TBitmap* CropBitmap(TBitmap* bitmap, int width, int height, const RECT& r)
{
    auto result = std::make_unique<TBitmap>();
    HPALETTE palette = bitmap->Palette();
    HBITMAP sourceBitmap = bitmap->Handle();
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    // The result is screen-compatible, whatever the source's format.
    HBITMAP created = ScreenBitmap(width, height);
    HPALETTE oldSourcePalette = nullptr;
    HPALETTE oldTargetPalette = nullptr;
    // The source's palette is realised in both DCs, so colours map the same way on each side.
    if (palette != nullptr) {
        oldSourcePalette = SelectPalette(source, palette, FALSE);
        RealizePalette(source);
        oldTargetPalette = SelectPalette(target, palette, FALSE);
        RealizePalette(target);
    }
    HGDIOBJ oldSource = SelectObject(source, sourceBitmap);
    HGDIOBJ oldTarget = SelectObject(target, created);
    // HALFTONE averages source pixels when shrinking; GDI requires the brush origin to be set
    // after choosing that mode.
    SetStretchBltMode(target, HALFTONE);
    SetBrushOrgEx(target, 0, 0, nullptr);
    // The rectangle r of the source is stretched over the whole width by height result.
    StretchBlt(target, 0, 0, width, height, source, r.left, r.top, r.right - r.left, r.bottom - r.top, SRCCOPY);
    // Bitmaps and palettes are selected back out before the DCs are deleted.
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
    if (oldSourcePalette != nullptr)
        SelectPalette(source, oldSourcePalette, FALSE);
    if (oldTargetPalette != nullptr)
        SelectPalette(target, oldTargetPalette, FALSE);
    DeleteDC(source);
    DeleteDC(target);
    // The result takes the created bitmap, and its palette is a copy, so it shares no palette
    // handle with the source.
    result->SetHandle(created);
    if (palette != nullptr)
        result->SetPalette(CopyPalette(palette));
    return result.release();
}

TBitmap* MetaToBitmap(TMetafile* metafile, int width, int height)
{
    auto result = std::make_unique<TBitmap>();
    result->SetHandle(ScreenBitmap(width, height));
    TCanvas* canvas = result->Canvas();
    HDC dc = canvas->Handle();
    HPALETTE palette = metafile->Palette();
    HPALETTE oldPalette = nullptr;
    if (palette != nullptr) {
        oldPalette = SelectPalette(dc, palette, TRUE);
        RealizePalette(dc);
    }
    const RECT rect{0, 0, width, height};
    // Filled with the canvas's current brush, so areas the metafile leaves untouched have a
    // defined colour.
    canvas->FillRect(rect);
    // The last error is cleared before playing and read right after, so the reported code comes
    // from PlayEnhMetaFile and not from the palette calls that follow.
    SetLastError(0);
    const BOOL played = PlayEnhMetaFile(dc, metafile->Handle(), &rect);
    const unsigned lastError = GetLastError();
    if (oldPalette != nullptr)
        SelectPalette(dc, oldPalette, TRUE);
    if (!played)
        throw Exception(
            Format("Unable to render metafile as a bitmap - PlayEnhMetaFile returned %d", static_cast<int>(lastError)));
    return result.release();
}

// ===== 7. TJPEGBitmap ======================================================

namespace {

constexpr RECT kNoRect{0, 0, 0, 0};

}  // namespace

void TJPEGBitmap::DecompressProgress(TObject* sender)
{
    const auto* component = dynamic_cast<TJPEGBase*>(sender);
    // A sender that is not a JPEG component reports 0; values are clamped to 0..100 to fit the
    // byte.
    const int percent = component != nullptr ? component->PercentDone() : 0;
    Progress(this, psRunning, static_cast<std::uint8_t>(std::clamp(percent, 0, 100)), false, kNoRect,
             "Decompressing Image");
}

void TJPEGBitmap::CompressProgress(TObject* sender)
{
    const auto* component = dynamic_cast<TJPEGBase*>(sender);
    const int percent = component != nullptr ? component->PercentDone() : 0;
    Progress(this, psRunning, static_cast<std::uint8_t>(std::clamp(percent, 0, 100)), false, kNoRect,
             "Compressing Image");
}

void TJPEGBitmap::LoadFromStream(TStream& stream)
{
    std::unique_ptr<TJPEGStreamDecompressor> own;
    // The registered default is used when there is one, with its settings; otherwise a temporary
    // decompressor with default settings, freed on return.
    TJPEGStreamDecompressor* decompressor = TJPEGStreamDecompressor::Default();
    if (decompressor == nullptr) {
        own = std::make_unique<TJPEGStreamDecompressor>(nullptr);
        decompressor = own.get();
    }
    Progress(this, psStarting, 0, false, kNoRect, "Opening JPEG Image");
    // The component's own handler is saved and put back on exit, so TJPEGBitmap's reporting does
    // not stay attached to a shared component.
    const TNotifyEvent saved = decompressor->OnProgressReport;
    decompressor->OnProgressReport = TNotifyEvent::Bind<&TJPEGBitmap::DecompressProgress>(this);
    TFinally restore([decompressor, &saved] {
        decompressor->CloseStream();
        decompressor->OnProgressReport = saved;
    });
    // Opening reads the header; from here on, errors pass through restore, which closes the stream
    // and restores the handler.
    decompressor->OpenStream(&stream);
    std::unique_ptr<TBitmap> bitmap(decompressor->ReadBitmap());
    Assign(bitmap.get());
    // Closed before the final report; restore closes it again, which only clears fields already
    // cleared.
    decompressor->CloseStream();
    Progress(this, psEnding, 0, false, kNoRect, "Decompression completed");
}

void TJPEGBitmap::SaveToStream(TStream& stream)
{
    // Set by SaveToFile for names not ending in .jpg or .jpeg; a SaveToStream reached while it is
    // set writes through the base class as an ordinary bitmap.
    if (plainBitmap_) {
        inherited::SaveToStream(stream);
        return;
    }
    std::unique_ptr<TJPEGStreamCompressor> own;
    TJPEGStreamCompressor* compressor = TJPEGStreamCompressor::Default();
    if (compressor == nullptr) {
        own = std::make_unique<TJPEGStreamCompressor>(nullptr);
        compressor = own.get();
    }
    Progress(this, psStarting, 0, false, kNoRect, "Opening JPEG Image");
    const TNotifyEvent saved = compressor->OnProgressReport;
    compressor->OnProgressReport = TNotifyEvent::Bind<&TJPEGBitmap::CompressProgress>(this);
    TFinally restore([compressor, &saved] { compressor->OnProgressReport = saved; });
    compressor->SaveBitMapToStream(this, stream);
    Progress(this, psEnding, 0, false, kNoRect, "Decompression completed");
}

void TJPEGBitmap::SaveToFile(const AnsiString& fileName)
{
    const AnsiString extension = ExtractFileExt(fileName);
    // Compared without regard to case: "photo.JPG" and "photo.jpeg" save as JPEG, "photo.bmp" as a
    // plain bitmap.
    plainBitmap_ = !SameText(extension, ".jpg") && !SameText(extension, ".jpeg");
    // Cleared when the save ends, even by an exception, so a later SaveToStream writes JPEG again.
    TFlagReset reset(plainBitmap_);
    inherited::SaveToFile(fileName);
}

// --- Published properties ----------------------------------------------------

const TTypeInfo& EnumTypeInfo(J_DCT_METHOD)
{
    // Names in the enumeration's order, for the published DCTMethod and DitherMode properties.
    static const TTypeInfo info = MakeEnumTypeInfo("J_DCT_METHOD", {"JDCT_ISLOW", "JDCT_IFAST", "JDCT_FLOAT"});
    return info;
}

const TTypeInfo& EnumTypeInfo(J_DITHER_MODE)
{
    static const TTypeInfo info = MakeEnumTypeInfo("J_DITHER_MODE", {"JDITHER_NONE", "JDITHER_ORDERED", "JDITHER_FS"});
    return info;
}

void TJPEGFileCompressor::Publish(TPublisher<TJPEGFileCompressor>& p)
{
    using T = TJPEGFileCompressor;
    // Read-only counters: published for the inspector, never streamed.
    p.Property("Warnings", &T::Warnings).Stored([](T*) { return false; });
    p.Property("Trace_Level", &T::Trace_Level, &T::SetTrace_Level);
    p.Property("PercentDone", &T::PercentDone).Stored([](T*) { return false; });
    // Default marks the value left out when the component is streamed; Stored(false) leaves a
    // property out always.
    p.Property("GrayscaleOutput", &T::GrayscaleOutput, &T::SetGrayscaleOutput).Default(false);
    p.Property("Comment", &T::Comment, &T::SetComment);
    p.Property("Quality", &T::Quality, &T::SetQuality).Default(75);
    p.Property("InputGamma", &T::InputGamma, &T::SetInputGamma);
    p.Property("ProgressiveJPEG", &T::ProgressiveJPEG, &T::SetProgressiveJPEG).Default(false);
    p.Property("DCTMethod", &T::DCTMethod, &T::SetDCTMethod);
    p.Property("OptimizeCoding", &T::OptimizeCoding, &T::SetOptimizeCoding);
    p.Property("RestartInterval", &T::RestartInterval, &T::SetRestartInterval);
    p.Property("RestartInRows", &T::RestartInRows, &T::SetRestartInRows);
    p.Property("SmoothingFactor", &T::SmoothingFactor, &T::SetSmoothingFactor);
    p.Property("WriteJFIFHeader", &T::WriteJFIFHeader, &T::SetWriteJFIFHeader);
    p.Property("DensityUnit", &T::DensityUnit, &T::SetDensityUnit);
    p.Property("X_Density", &T::X_Density, &T::SetX_Density);
    p.Property("Y_Density", &T::Y_Density, &T::SetY_Density);
    p.Property("WriteAllTables", &T::WriteAllTables, &T::SetWriteAllTables).Default(true);
    p.Property("DefaultCompressor", &T::DefaultCompressor, &T::SetDefaultCompressor);
    p.Property(
        "OnProgressReport", [](T* o) { return o->OnProgressReport; },
        [](T* o, const TNotifyEvent& e) { o->OnProgressReport = e; });
    p.Property(
        "OnWriteMarkers", [](T* o) { return o->OnWriteMarkers; },
        [](T* o, const TNotifyEvent& e) { o->OnWriteMarkers = e; });
    p.Property(
        "OnWarning", [](T* o) { return o->OnWarning; }, [](T* o, const TWarningEvent& e) { o->OnWarning = e; });
}

void TJPEGFileDecompressor::Publish(TPublisher<TJPEGFileDecompressor>& p)
{
    using T = TJPEGFileDecompressor;
    // Read-only counters: published for the inspector, never streamed.
    p.Property("Warnings", &T::Warnings).Stored([](T*) { return false; });
    p.Property("Trace_Level", &T::Trace_Level, &T::SetTrace_Level);
    p.Property("PercentDone", &T::PercentDone).Stored([](T*) { return false; });
    p.Property("ColoursIn8bitMode", &T::ColoursIn8bitMode, &T::SetColoursIn8bitMode).Default(64);
    p.Property("GrayScaleOutput", &T::GrayScaleOutput, &T::SetGrayScaleOutput).Default(false);
    p.Property(
        "OnJPEGComment", [](T* o) { return o->OnJPEGComment; },
        [](T* o, const TJPEGCommentEvent& e) { o->OnJPEGComment = e; });
    p.Property(
        "OnJPEGMarker", [](T* o) { return o->OnJPEGMarker; },
        [](T* o, const TJPEGMarkerEvent& e) { o->OnJPEGMarker = e; });
    p.Property("TwoPassQuantize", &T::TwoPassQuantize, &T::SetTwoPassQuantize).Default(true);
    p.Property("DitherMode", &T::DitherMode, &T::SetDitherMode).Default(JDITHER_FS);
    p.Property("DefaultDecompressor", &T::DefaultDecompressor, &T::SetDefaultDecompressor);
    p.Property("DCTMethod", &T::DCTMethod, &T::SetDCTMethod).Default(JDCT_ISLOW);
    p.Property("DoFancyUpSampling", &T::DoFancyUpSampling, &T::SetDoFancyUpSampling).Default(true);
    p.Property("DoBlockSmoothing", &T::DoBlockSmoothing, &T::SetDoBlockSmoothing).Default(true);
    p.Property(
        "OnProgressReport", [](T* o) { return o->OnProgressReport; },
        [](T* o, const TNotifyEvent& e) { o->OnProgressReport = e; });
    p.Property(
        "OnWarning", [](T* o) { return o->OnWarning; }, [](T* o, const TWarningEvent& e) { o->OnWarning = e; });
}

// --- Start-up ----------------------------------------------------------------

namespace {

int gJpegWrapUseCount = 0;

}  // namespace

void JpegWrapInit()
{
    // Only the first call registers the extensions; later calls just count, so several users can
    // each pair an init with a shutdown.
    if (gJpegWrapUseCount++ > 0)
        return;
    // Both extensions map to TJPEGBitmap.
    TPicture::RegisterFileFormat("jpg", "JPEG Image", TJPEGBitmap::StaticClass());
    TPicture::RegisterFileFormat("jpeg", "JPEG Image", TJPEGBitmap::StaticClass());
}

void JpegWrapShutdown()
{
    // A shutdown while the count is zero does nothing; only the call that brings the count back to
    // zero unregisters the class.
    if (gJpegWrapUseCount == 0 || --gJpegWrapUseCount > 0)
        return;
    TPicture::UnregisterGraphicClass(TJPEGBitmap::StaticClass());
}
