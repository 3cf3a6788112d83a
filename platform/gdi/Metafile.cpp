// Enhanced metafiles (Metafile.h): metafile DCs, metafile handles, playing,
// and the file and byte calls over the EMF format (EmfFile.h).
#include "platform/gdi/Metafile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/EmfFile.h"
#include "platform/gdi/RecordHook.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Strings.h"

using namespace gdi;

// Handle object for a finished metafile; several handles may share one Picture, while each handle
// keeps its own Bytes cache.
struct TGdiEnhMetaFile final : TGdiObject {
    TGdiEnhMetaFile() : TGdiObject(OBJ_ENHMETAFILE) {}
    std::shared_ptr<const TEnhMetaPicture> Picture;
    // The file bytes, made when first asked for.
    std::vector<std::uint8_t> Bytes;

    // Serialises the picture on the first call and reuses the result afterwards. Picture is const,
    // so the cached bytes stay valid for the handle's whole life.
    const std::vector<std::uint8_t>& FileBytes()
    {
        if (Bytes.empty())
            Bytes = WriteEnhMetaFileBytes(*Picture);
        return Bytes;
    }
};

namespace {

// The screen, for a metafile made without a reference DC.
constexpr SIZE kScreenPixels{1024, 768};
// With 1024 x 768 pixels this gives a device of 270933 x 203200 micrometres (see the rounding
// below).
constexpr int kScreenPixelsPerInch = 96;

// What a metafile DC keeps until CloseEnhMetaFile.
struct TMetafileExtra final : TDcExtra {
    TGdiRecording Recording{false};
    TEnhMetaPicture Picture;  // everything but the calls
    std::string FileName;     // empty: none
};

// Null for any handle that is not a live OBJ_ENHMETAFILE object, which each caller turns into
// ERROR_INVALID_HANDLE.
TGdiEnhMetaFile* MetafileOf(HENHMETAFILE handle)
{
    return FindGdiObjectOf<TGdiEnhMetaFile>(handle, OBJ_ENHMETAFILE);
}

// The handle is the heap object itself; DeleteEnhMetaFile frees it.
HENHMETAFILE NewHandle(std::shared_ptr<const TEnhMetaPicture> picture)
{
    auto* handle = new TGdiEnhMetaFile();
    handle->Picture = std::move(picture);
    return handle;
}

// Lets each failure path set the error and return its failure value in one statement.
template <class T>
T Fail(unsigned error, T result)
{
    SetLastError(error);
    return result;
}

// Opens with truncation, so an empty byte vector leaves an empty file. The stream state is read
// after close, so a failed open, write or close each gives false.
bool WriteFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(NativePath(fileName), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

// The description up to its double zero, or nothing.
template <class Char>
std::u16string DescriptionOf(const Char* description)
{
    std::u16string out;
    if (description == nullptr)
        return out;
    std::size_t length = 0;
    // Stops at the first pair of zero units. For "app\0pic\0\0" length becomes 7, the inner zero
    // is kept, and two zeros are appended, giving 9 units.
    while (description[length] != 0 || description[length + 1] != 0)
        ++length;
    if constexpr (sizeof(Char) == 1)
        out = AnsiToWide(std::string_view(description, length));
    else
        out.assign(description, length);
    out.append(2, u'\0');
    return out;
}

HDC CreateMetafileDC(HDC reference, std::string fileName, const RECT* frame, std::u16string description)
{
    const TGdiDC* ref = nullptr;
    // A null reference means the default screen; a non-null handle that is not a DC fails instead
    // of falling back.
    if (reference != nullptr && (ref = DcOf(reference)) == nullptr)
        return Fail(ERROR_INVALID_HANDLE, HDC{nullptr});
    SIZE pixels = kScreenPixels;
    int dpiX = kScreenPixelsPerInch;
    int dpiY = kScreenPixelsPerInch;
    if (ref != nullptr) {
        pixels = SIZE{GetDeviceCaps(reference, HORZRES), GetDeviceCaps(reference, VERTRES)};
        dpiX = GetDeviceCaps(reference, LOGPIXELSX);
        dpiY = GetDeviceCaps(reference, LOGPIXELSY);
        // A reference reporting no area falls back to the screen size but keeps its own dpi.
        if (pixels.cx <= 0 || pixels.cy <= 0)
            pixels = kScreenPixels;
    }
    // Creating the empty file now reports an unwritable path here rather than only at
    // CloseEnhMetaFile.
    if (!fileName.empty() && !WriteFile(fileName, {}))
        return Fail(ERROR_WRITE_FAULT, HDC{nullptr});

    auto extra = std::make_unique<TMetafileExtra>();
    TEnhMetaPicture& p = extra->Picture;
    p.DevicePixels = pixels;
    // Rounded pixels-to-micrometres: (1024 * 25400 + 48) / 96 = 270933 and 768 * 25400 / 96 =
    // 203200 exactly.
    p.DeviceMicrometers = SIZE{static_cast<LONG>((static_cast<std::int64_t>(pixels.cx) * 25400 + dpiX / 2) / dpiX),
                               static_cast<LONG>((static_cast<std::int64_t>(pixels.cy) * 25400 + dpiY / 2) / dpiY)};
    if (frame != nullptr) {
        p.Frame = *frame;
        p.FramePixels = FrameToPixels(p.Frame, p.DevicePixels, p.DeviceMicrometers);
    } else {
        // Micrometres to 0.01 mm, rounded: (270933 + 5) / 10 = 27093 and (203200 + 5) / 10 =
        // 20320.
        p.Frame = RECT{0, 0, (p.DeviceMicrometers.cx + 5) / 10, (p.DeviceMicrometers.cy + 5) / 10};
        p.FramePixels = RECT{0, 0, pixels.cx, pixels.cy};
    }
    p.Description = std::move(description);
    extra->FileName = std::move(fileName);

    TGdiDC* dc = NewDeviceContext(OBJ_ENHMETADC);
    // GetDeviceCaps and GetClipBox on the metafile DC answer from this extent and these
    // resolutions, not from a real device.
    dc->Extent = RECT{0, 0, pixels.cx, pixels.cy};  // the reference device's area
    dc->LogPixels = dpiX;
    dc->LogPixelsY = dpiY;
    // The pointer is taken before the move into Extra. Moving a unique_ptr keeps the pointee's
    // address, so it stays valid while the DC owns the extra.
    dc->Recorder = &extra->Recording;
    dc->Extra = std::move(extra);
    dc->InvalidateClip();
    return dc;
}

}  // namespace

HDC CreateEnhMetaFileA(HDC reference, const char* fileName, const RECT* frame, const char* description)
{
    // The A path passes the name's bytes through unchanged, while the W path converts to UTF-8;
    // NativePath receives either form.
    return CreateMetafileDC(reference, fileName != nullptr ? std::string(fileName) : std::string(), frame,
                            DescriptionOf(description));
}

HDC CreateEnhMetaFileW(HDC reference, const char16_t* fileName, const RECT* frame, const char16_t* description)
{
    return CreateMetafileDC(reference, fileName != nullptr ? WideToUtf8(fileName) : std::string(), frame,
                            DescriptionOf(description));
}

HENHMETAFILE CloseEnhMetaFile(HDC handle)
{
    TGdiDC* dc = DcOf(handle);
    // The dynamic_cast separates metafile DCs from other DCs that also carry an Extra.
    auto* extra = dc != nullptr ? dynamic_cast<TMetafileExtra*>(dc->Extra.get()) : nullptr;
    if (extra == nullptr)
        return Fail(ERROR_INVALID_HANDLE, HENHMETAFILE{nullptr});
    // Picture, calls and file name are all moved out before DeleteDC, because the extra belongs to
    // the DC.
    auto picture = std::make_shared<TEnhMetaPicture>(std::move(extra->Picture));
    picture->Calls = std::move(extra->Recording.Calls);
    const std::string fileName = std::move(extra->FileName);
    DeleteDC(handle);
    HENHMETAFILE metafile = NewHandle(std::move(picture));
    // On a write failure the new handle is deleted before returning. The DC is already gone, so no
    // recording survives the failure.
    if (!fileName.empty() && !WriteFile(fileName, MetafileOf(metafile)->FileBytes())) {
        DeleteEnhMetaFile(metafile);
        return Fail(ERROR_WRITE_FAULT, HENHMETAFILE{nullptr});
    }
    return metafile;
}

BOOL PlayEnhMetaFile(HDC handle, HENHMETAFILE metafile, const RECT* rect)
{
    TGdiDC* dc = DcOf(handle);
    const TGdiEnhMetaFile* m = MetafileOf(metafile);
    if (dc == nullptr || m == nullptr)
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (rect == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // When the target DC itself records, the play is stored as one call that shares the picture
    // and carries the rectangle's four coordinates. The calls are still played below either way.
    TRecordScope rec(*dc);
    if (rec) {
        TGdiCall call = TRecordScope::Call(TGdiOp::PlayEnhMetaFile, {rect->left, rect->top, rect->right, rect->bottom});
        call.Picture = m->Picture;
        rec.Put(std::move(call));
    }
    // Maps the picture's pixel frame onto the rectangle; each axis scales on its own.
    const TPlayFrame frame{m->Picture->FramePixels, *rect};
    if (!PlayCalls(handle, m->Picture->Calls, &frame))
        return Fail(ERROR_INVALID_DATA, FALSE);
    return TRUE;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile)
{
    TGdiEnhMetaFile* m = MetafileOf(metafile);
    if (m == nullptr)
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    // Only this handle goes; other handles made by CopyEnhMetaFileA keep the shared picture alive.
    delete m;
    return TRUE;
}

HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE metafile, const char* fileName)
{
    TGdiEnhMetaFile* m = MetafileOf(metafile);
    if (m == nullptr)
        return Fail(ERROR_INVALID_HANDLE, HENHMETAFILE{nullptr});
    // Writing uses the source's cached bytes. The new handle starts with an empty cache and
    // rebuilds it when asked.
    if (fileName != nullptr && !WriteFile(fileName, m->FileBytes()))
        return Fail(ERROR_WRITE_FAULT, HENHMETAFILE{nullptr});
    return NewHandle(m->Picture);
}

HENHMETAFILE ReadEnhMetaFile(std::span<const std::uint8_t> data, std::string& error)
{
    std::shared_ptr<TEnhMetaPicture> picture = ReadEnhMetaFileBytes(data, error);
    if (picture == nullptr)
        return Fail(ERROR_INVALID_DATA, HENHMETAFILE{nullptr});
    return NewHandle(std::move(picture));
}

HENHMETAFILE GetEnhMetaFileA(const char* fileName)
{
    if (fileName == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, HENHMETAFILE{nullptr});
    std::ifstream file(NativePath(fileName), std::ios::binary);
    if (!file)
        return Fail(ERROR_FILE_NOT_FOUND, HENHMETAFILE{nullptr});
    // Reads the whole file; the extra parentheses make this a variable, not a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string error;
    // The reason text is dropped; callers see only ERROR_INVALID_DATA.
    return ReadEnhMetaFile(bytes, error);
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer)
{
    TGdiEnhMetaFile* m = MetafileOf(metafile);
    if (m == nullptr)
        return Fail(ERROR_INVALID_HANDLE, 0U);
    const std::vector<std::uint8_t>& bytes = m->FileBytes();
    // A size query ignores `size`.
    if (buffer == nullptr)
        return static_cast<UINT>(bytes.size());
    // A too-small buffer copies nothing and returns 0.
    if (size < bytes.size())
        return Fail(ERROR_INVALID_PARAMETER, 0U);
    std::copy(bytes.begin(), bytes.end(), buffer);
    return static_cast<UINT>(bytes.size());
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data)
{
    if (data == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, HENHMETAFILE{nullptr});
    std::string error;
    return ReadEnhMetaFile(std::span<const std::uint8_t>(data, size), error);
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header)
{
    TGdiEnhMetaFile* m = MetafileOf(metafile);
    if (m == nullptr)
        return Fail(ERROR_INVALID_HANDLE, 0U);
    if (header != nullptr)
        std::memcpy(header, m->FileBytes().data(), std::min<std::size_t>(size, sizeof(ENHMETAHEADER)));
    return sizeof(ENHMETAHEADER);
}

UINT GetEnhMetaFileDescriptionW(HENHMETAFILE metafile, UINT count, char16_t* buffer)
{
    const TGdiEnhMetaFile* m = MetafileOf(metafile);
    if (m == nullptr)
        return Fail(ERROR_INVALID_HANDLE, GDI_ERROR);
    const std::u16string& d = m->Picture->Description;
    // The length counts the two terminating zeros; a metafile created without a description
    // reports 0.
    if (buffer == nullptr)
        return static_cast<UINT>(d.size());
    // A short buffer receives a prefix, with no terminator added.
    const std::size_t n = std::min<std::size_t>(count, d.size());
    std::copy_n(d.begin(), n, buffer);
    return static_cast<UINT>(n);
}
