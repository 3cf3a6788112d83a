// TMetafile and TMetafileCanvas over the drawing layer's enhanced metafiles.
#include "platform/vcl/Metafile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/gdi/Metafile.h"
#include "platform/rtl/Numeric.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Strings.h"

namespace {

// Message of the EInvalidGraphic raised by InvalidMetafile below.
constexpr const char* kInvalidMetafile = "Metafile is not valid";
// Hundredths of a millimetre per inch, and the screen's pixels per inch.
constexpr int kHundredthMMPerInch = 2540;
// With these two, 2540 hundredths of a millimetre (one inch) are 96 screen pixels; Width, Height
// and their setters convert between the two with MulDiv.
constexpr int kScreenPixelsPerInch = 96;

// Raised when a header cannot be read, when loaded bytes are rejected, or when a stored length
// does not fit the stream.
[[noreturn]] void InvalidMetafile()
{
    throw EInvalidGraphic(kInvalidMetafile);
}

// The description's two strings ("application\0picture\0\0").
std::vector<AnsiString> DescriptionParts(HENHMETAFILE metafile)
{
    std::vector<AnsiString> parts;
    if (metafile == nullptr)
        return parts;
    // Asked with no buffer, the call gives the description's length in UTF-16 units; zero means
    // the metafile has no description.
    const UINT length = GetEnhMetaFileDescriptionW(metafile, 0, nullptr);
    if (length == 0 || length == GDI_ERROR)
        return parts;
    std::u16string text(length, u'\0');
    GetEnhMetaFileDescriptionW(metafile, length, text.data());
    std::size_t start = 0;
    // Stops at the first empty part, so "app\0pic\0\0" gives two parts ("app", "pic"), and a text
    // that starts with a null gives none.
    while (start < text.size() && text[start] != u'\0') {
        const std::size_t end = text.find(u'\0', start);
        parts.push_back(WideToAnsi(text.substr(start, end - start)));
        // No terminator left: the last part ran to the end of the buffer.
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

// ===== TMetafile ===========================================================

TMetafile::TMetafile() = default;

TMetafile::~TMetafile()
{
    if (handle_ != nullptr)
        DeleteEnhMetaFile(handle_);
}

// Takes ownership of `metafile` and deletes the previous handle unless it is the same one. The
// millimetre sizes are read from the new header; adopting nullptr leaves them as they were, so
// Clear resets them itself.
void TMetafile::Adopt(HENHMETAFILE metafile)
{
    if (handle_ != nullptr && handle_ != metafile)
        DeleteEnhMetaFile(handle_);
    handle_ = metafile;
    if (metafile != nullptr) {
        ENHMETAHEADER header;
        if (GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0)
            InvalidMetafile();
        // The frame is inclusive: its size is one unit more than its span.
        // A file's frame may be anything; the size is taken in 64 bits and
        // kept within int.
        const auto extent = [](LONG low, LONG high) {
            // Example: a frame from 0 to 999 gives 1000 hundredths of a millimetre, that is 10 mm.
            const std::int64_t size = static_cast<std::int64_t>(high) - low + 1;
            return static_cast<int>(
                std::clamp<std::int64_t>(size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        };
        mmWidth_ = extent(header.rclFrame.left, header.rclFrame.right);
        mmHeight_ = extent(header.rclFrame.top, header.rclFrame.bottom);
    }
}

void TMetafile::Assign(TPersistent* source)
{
    if (source == this)
        return;
    if (source == nullptr) {
        Clear();
        return;
    }
    if (auto* metafile = dynamic_cast<TMetafile*>(source)) {
        // The handle is copied so that each TMetafile deletes only its own.
        HENHMETAFILE copy = nullptr;
        if (metafile->handle_ != nullptr) {
            copy = CopyEnhMetaFileA(metafile->handle_, nullptr);
            if (copy == nullptr)
                throw EOutOfResources("Out of system resources");
        }
        Adopt(copy);
        // Copied after Adopt, so the source's sizes win over the ones Adopt read from the copy's
        // header; a size set with SetMMWidth carries over.
        mmWidth_ = metafile->mmWidth_;
        mmHeight_ = metafile->mmHeight_;
        enhanced_ = metafile->enhanced_;
        Changed(this);
        return;
    }
    inherited::Assign(source);
}

// Example: an mmWidth_ of 2540 gives 96 pixels.
int TMetafile::Width() const
{
    return MulDiv(mmWidth_, kScreenPixelsPerInch, kHundredthMMPerInch);
}

void TMetafile::SetWidth(int width)
{
    SetMMWidth(MulDiv(width, kHundredthMMPerInch, kScreenPixelsPerInch));
}

int TMetafile::Height() const
{
    return MulDiv(mmHeight_, kScreenPixelsPerInch, kHundredthMMPerInch);
}

void TMetafile::SetHeight(int height)
{
    SetMMHeight(MulDiv(height, kHundredthMMPerInch, kScreenPixelsPerInch));
}

void TMetafile::SetMMWidth(int width)
{
    // Compared before clamping: a negative width is stored as 0.
    if (width == mmWidth_)
        return;
    mmWidth_ = std::max(width, 0);
    Changed(this);
}

void TMetafile::SetMMHeight(int height)
{
    if (height == mmHeight_)
        return;
    mmHeight_ = std::max(height, 0);
    Changed(this);
}

AnsiString TMetafile::CreatedBy() const
{
    const std::vector<AnsiString> parts = DescriptionParts(handle_);
    return parts.empty() ? AnsiString() : parts[0];
}

AnsiString TMetafile::Description() const
{
    const std::vector<AnsiString> parts = DescriptionParts(handle_);
    return parts.size() < 2 ? AnsiString() : parts[1];
}

void TMetafile::SetHandle(HENHMETAFILE metafile)
{
    if (metafile == handle_)
        return;
    Adopt(metafile);
    Changed(this);
}

// The caller then owns the handle. The sizes stay as they were and Changed is not called.
HENHMETAFILE TMetafile::ReleaseHandle()
{
    HENHMETAFILE metafile = handle_;
    handle_ = nullptr;
    return metafile;
}

void TMetafile::Clear()
{
    Adopt(nullptr);
    mmWidth_ = 0;
    mmHeight_ = 0;
    Changed(this);
}

void TMetafile::LoadBytes(std::span<const std::uint8_t> bytes)
{
    std::string error;
    HENHMETAFILE metafile = ReadEnhMetaFile(bytes, error);
    if (metafile == nullptr)
        InvalidMetafile();
    Adopt(metafile);
    Changed(this);
}

void TMetafile::LoadFromStream(TStream& stream)
{
    // Nothing left in the stream loads as an empty metafile rather than an error.
    const std::int64_t remaining = stream.Size() - stream.Position();
    if (remaining <= 0) {
        Clear();
        return;
    }
    // The header says how long the file is (nBytes, at offset 48); the stream
    // may go on after it.
    constexpr std::int64_t kSizeEnd = 52;
    if (remaining < kSizeEnd)
        InvalidMetafile();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSizeEnd));
    stream.ReadBuffer(bytes.data(), kSizeEnd);
    // nBytes is little-endian. For example, bytes 0x00 0x10 0x00 0x00 give 4096.
    const std::uint32_t length = static_cast<std::uint32_t>(bytes[48]) | static_cast<std::uint32_t>(bytes[49]) << 8 |
                                 static_cast<std::uint32_t>(bytes[50]) << 16 |
                                 static_cast<std::uint32_t>(bytes[51]) << 24;
    // The length is checked against what the stream holds before any allocation is made for it. It
    // must also cover at least the 52 bytes already read.
    if (length < kSizeEnd || length > remaining)
        InvalidMetafile();
    bytes.resize(length);
    // Only the rest of this file is read, so any data after it stays in the stream for the next
    // reader.
    stream.ReadBuffer(bytes.data() + kSizeEnd, static_cast<std::int64_t>(length) - kSizeEnd);
    LoadBytes(bytes);
}

void TMetafile::SaveToStream(TStream& stream)
{
    if (handle_ == nullptr)
        return;
    // The first call gives the size and the second copies the bits. An empty metafile writes
    // nothing at all.
    const UINT size = GetEnhMetaFileBits(handle_, 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    if (size == 0 || GetEnhMetaFileBits(handle_, size, bytes.data()) != size)
        InvalidMetafile();
    stream.WriteBuffer(bytes.data(), size);
}

void TMetafile::ReadData(TStream& stream)
{
    // The stored form is a 32-bit little-endian size followed by that many bytes of file; a size
    // of 0 stands for an empty metafile.
    const std::uint32_t size = stream.ReadUInt32LE();
    if (size == 0) {
        Clear();
        return;
    }
    if (static_cast<std::int64_t>(size) > stream.Size() - stream.Position())
        InvalidMetafile();
    std::vector<std::uint8_t> bytes(size);
    stream.ReadBuffer(bytes.data(), size);
    LoadBytes(bytes);
}

void TMetafile::WriteData(TStream& stream)
{
    TMemoryStream file;
    SaveToStream(file);
    // With no handle, SaveToStream writes nothing, so this writes a size of 0, which ReadData
    // reads back as Clear.
    stream.WriteUInt32LE(static_cast<std::uint32_t>(file.Size()));
    stream.WriteBuffer(file.Memory(), file.Size());
}

void TMetafile::Draw(TCanvas* canvas, const RECT& rect)
{
    // PlayEnhMetaFile stretches the picture to fill `rect`.
    if (handle_ != nullptr)
        PlayEnhMetaFile(CanvasDC(canvas), handle_, &rect);
}

// ===== TMetafileCanvas =====================================================

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC reference)
    : TMetafileCanvas(metafile, reference, AnsiString(), AnsiString())
{}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC reference, const AnsiString& createdBy,
                                 const AnsiString& description)
    : metafile_(metafile)
{
    if (metafile_ == nullptr)
        throw EInvalidGraphicOperation("A metafile canvas needs a metafile");
    // The frame is in hundredths of a millimetre and is taken from the metafile's present size.
    // When either side is not positive, nullptr is passed and the drawing layer sizes the frame
    // from what is drawn.
    RECT frame{0, 0, metafile_->MMWidth(), metafile_->MMHeight()};
    const bool framed = frame.right > 0 && frame.bottom > 0;
    std::string text;
    // The description is built as createdBy, a null, description and two nulls; this is the form
    // DescriptionParts splits. It is passed only when either string is non-empty.
    if (!createdBy.empty() || !description.empty()) {
        text = createdBy;
        text += '\0';
        text += description;
        text += '\0';
        text += '\0';
    }
    HDC dc = CreateEnhMetaFileA(reference, nullptr, framed ? &frame : nullptr, text.empty() ? nullptr : text.c_str());
    if (dc == nullptr)
        throw EOutOfResources("Out of system resources");
    SetHandle(dc);
}

TMetafileCanvas::~TMetafileCanvas()
{
    // The canvas lets go of the DC before it is closed. The finished picture then replaces the
    // metafile's handle, and SetHandle deletes the old one. If closing gives no picture, the
    // metafile keeps what it had.
    HDC dc = CurrentHandle();
    SetHandle(nullptr);
    HENHMETAFILE picture = CloseEnhMetaFile(dc);
    if (picture != nullptr)
        metafile_->SetHandle(picture);
}
