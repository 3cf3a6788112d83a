// The EMF file format (see EmfFile.h): the writer turns recorded calls into
// records, the reader turns records back into calls.
//
// Contents
//   1. Record types and byte helpers
//   2. Frames
//   3. The writer: records, objects, DIBs, calls
//   4. The reader: records, objects, DIBs, calls
#include "platform/gdi/EmfFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/gdi/Metafile.h"
#include "platform/gdi/RecordHook.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Strings.h"

using namespace gdi;

namespace {

// ===== 1. Record types and byte helpers ====================================

enum : DWORD {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_SELECTPALETTE = 48,
    EMR_CREATEPALETTE = 49,
    EMR_REALIZEPALETTE = 52,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_SETARCDIRECTION = 57,
    EMR_SETMITERLIMIT = 58,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_FLATTENPATH = 65,
    EMR_WIDENPATH = 66,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_GDICOMMENT = 70,
    EMR_FILLRGN = 71,
    EMR_FRAMERGN = 72,
    EMR_INVERTRGN = 73,
    EMR_PAINTRGN = 74,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
    EMR_ALPHABLEND = 114,
    EMR_TRANSPARENTBLT = 116,
};

// Length of the header record this writer emits; the description, when there is one, starts at
// this offset, right after the micrometre size that ends at byte 104.
constexpr std::size_t kHeaderSize = 108;
// An object index with this bit set names a stock object by its number in the low bits; the writer
// creates no record for such an object and the reader builds its description from the number
// alone.
constexpr DWORD kStockFlag = 0x80000000;
// The text-option bit that marks a text record as carrying no clipping or opaquing rectangle; the
// writer sets it and the reader strips it, so it never reaches the call's options.
constexpr UINT ETO_NO_RECT = 0x0100;
constexpr DWORD GM_COMPATIBLE = 1;
constexpr DWORD RDH_RECTANGLES = 1;
// The first four data bytes of every private comment record; the reader treats any comment without
// them as someone else's and ignores it.
constexpr std::uint8_t kPrivateTag[4] = {'M', 'G', 'D', 'R'};
// Nesting limit for embedded metafiles: the top picture reads at depth 0, so at most three levels
// of PlayEnhMetaFile below it are accepted.
constexpr int kMaxNesting = 4;
// Largest pattern brush the reader accepts, counted in pixels: 1024 x 1024 passes, 1025 x 1024 is
// refused.
constexpr std::size_t kMaxPatternPixels = 1 << 20;

// The private records (GDI comments) for calls without a record of their own.
enum class TPrivate : DWORD {
    DrawTextA = 1,
    DrawTextW = 2,
    FillRect = 3,
    FrameRect = 4,
    InvertRect = 5,
    DrawFocusRect = 6,
    DrawFrameControl = 7,
    SetTextCharacterExtra = 8,
    SetDCBrushColor = 9,
    SetDCPenColor = 10,
    OffsetWindowOrgEx = 11,
    OffsetViewportOrgEx = 12,
    SaveClipRgn = 13,
    RestoreClipRgn = 14,
    PlayEnhMetaFile = 15,
    Note = 16,
};

// Counts the colour-table entries a DIB header implies: none above 8 bits per pixel, otherwise
// biClrUsed capped at 2^bpp, with zero meaning the full table (4 bpp: biClrUsed 20 gives 16, 0
// gives 16).
int DibTableEntries(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    const DWORD maxColors = 1u << h.biBitCount;
    return static_cast<int>(h.biClrUsed != 0 ? std::min(h.biClrUsed, maxColors) : maxColors);
}

// Right and bottom edges: exclusive in memory, inclusive in the file. The
// arithmetic wraps like the file's 32-bit fields, so no value overflows.
LONG Inclusive(LONG edge)
{
    return static_cast<LONG>(static_cast<DWORD>(edge) - 1U);
}

LONG Exclusive(LONG edge)
{
    return static_cast<LONG>(static_cast<DWORD>(edge) + 1U);
}

// Copies the 40-byte header from the front of Info; every caller relies on Info holding at least
// that many bytes.
BITMAPINFOHEADER HeaderOf(const TGdiBits& bits)
{
    BITMAPINFOHEADER h;
    std::memcpy(&h, bits.Info.data(), sizeof h);
    return h;
}

}  // namespace

// ===== 2. Frames ===========================================================

RECT FrameToPixels(const RECT& frame, SIZE devicePixels, SIZE deviceMicrometers)
{
    const auto convert = [](LONG value, LONG pixels, LONG micrometres) {
        if (micrometres <= 0)
            return LONG{0};
        // Example: right 21000 on a device 1920 pixels and 320000 micrometres wide gives 210000 *
        // 1920 / 320000 = 1260 pixels; long double keeps the product exact.
        const long double v = static_cast<long double>(value) * 10 * pixels / micrometres;
        return static_cast<LONG>(std::clamp<long double>(std::floor(v + 0.5L), INT32_MIN, INT32_MAX));
    };
    return RECT{convert(frame.left, devicePixels.cx, deviceMicrometers.cx),
                convert(frame.top, devicePixels.cy, deviceMicrometers.cy),
                convert(frame.right, devicePixels.cx, deviceMicrometers.cx),
                convert(frame.bottom, devicePixels.cy, deviceMicrometers.cy)};
}

// ===== 3. The writer =======================================================

namespace {

// Serialises one picture into EMF bytes: the header first, one or more records per recorded call,
// then EMR_EOF; object creation records are emitted lazily, just before the first record that
// refers to them.
class TWriter {
public:
    explicit TWriter(const TEnhMetaPicture& picture) : picture_(picture) {}

    // Call once per writer: the header's size, record count and handle count are patched into the
    // first record after everything else has been written.
    std::vector<std::uint8_t> Write()
    {
        WriteHeader();
        for (const TGdiCall& call : picture_.Calls)
            WriteCall(call);
        // EOF record of 20 bytes: no palette entries, the offset where entries would start (16)
        // and nSizeLast equal to the record's own size.
        const std::size_t eof = Begin(EMR_EOF);
        Put32(0);   // nPalEntries
        Put32(16);  // offPalEntries
        Put32(20);  // nSizeLast
        End(eof);
        // The header's counts, known only now.
        Patch32(48, static_cast<DWORD>(out_.size()));
        Patch32(52, records_);
        // nHandles is a 16-bit field at 56; handles_ starts at 1 because index 0 is reserved, and
        // the reader refuses creations at or above this count.
        out_[56] = static_cast<std::uint8_t>(handles_ & 0xFF);
        out_[57] = static_cast<std::uint8_t>(handles_ >> 8);
        return std::move(out_);
    }

private:
    // --- Records -----------------------------------------------------------

    std::size_t Begin(DWORD type)
    {
        const std::size_t start = out_.size();
        Put32(type);
        Put32(0);
        return start;
    }
    // Pads the record to a multiple of 4 before storing its size, because the reader refuses sizes
    // that are not multiples of 4; every record ends here, so records_ is the exact count.
    void End(std::size_t start)
    {
        while (out_.size() % 4 != 0)
            out_.push_back(0);
        Patch32(start + 4, static_cast<DWORD>(out_.size() - start));
        ++records_;
    }
    // All multi-byte fields are little-endian regardless of the host, matching ReadLE32/ReadLE16
    // in the reader.
    void Put32(DWORD v)
    {
        out_.push_back(static_cast<std::uint8_t>(v));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
        out_.push_back(static_cast<std::uint8_t>(v >> 16));
        out_.push_back(static_cast<std::uint8_t>(v >> 24));
    }
    void PutLong(LONG v) { Put32(static_cast<DWORD>(v)); }
    void Put16(WORD v)
    {
        out_.push_back(static_cast<std::uint8_t>(v));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void PutBytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    void PutRect(const RECT& r)
    {
        PutLong(r.left);
        PutLong(r.top);
        PutLong(r.right);
        PutLong(r.bottom);
    }
    // The bounds rectangle written into drawing records: left/top 0 with right/bottom -1, i.e. an
    // empty box; the reader never reads bounds.
    void PutNoBounds() { PutRect(RECT{0, 0, -1, -1}); }
    // Overwrites four bytes already written; `at` must lie at least four bytes inside out_.
    void Patch32(std::size_t at, DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            out_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void Pad()
    {
        while (out_.size() % 4 != 0)
            out_.push_back(0);
    }

    // A record whose body is just 32-bit fields in order, so its size is 8 + 4 * fields.size().
    void Simple(DWORD type, std::initializer_list<LONG> fields)
    {
        const std::size_t r = Begin(type);
        for (LONG v : fields)
            PutLong(v);
        End(r);
    }

    // Field offsets written here are the ones ReadHeader reads: bounds at 8, frame at 24,
    // signature at 40, counts at 48 to 57, description count and offset at 60 and 64, device
    // pixels at 72, millimetres at 80, micrometres at 100.
    void WriteHeader()
    {
        const RECT& fp = picture_.FramePixels;
        // An empty pixel frame is written as the conventional empty bounds rather than converting
        // its edges.
        const bool empty = fp.right <= fp.left || fp.bottom <= fp.top;
        const RECT& f = picture_.Frame;
        const std::size_t descUnits = picture_.Description.size();
        const std::size_t r = Begin(EMR_HEADER);
        PutRect(empty ? RECT{0, 0, -1, -1} : RECT{fp.left, fp.top, Inclusive(fp.right), Inclusive(fp.bottom)});
        PutRect(RECT{f.left, f.top, Inclusive(f.right), Inclusive(f.bottom)});
        Put32(ENHMETA_SIGNATURE);
        Put32(0x10000);
        Put32(0);  // nBytes, patched
        Put32(0);  // nRecords, patched
        Put16(0);  // nHandles, patched
        Put16(0);
        Put32(static_cast<DWORD>(descUnits));
        // The description offset is only written when there is text; it points just past the fixed
        // fields at kHeaderSize.
        Put32(descUnits != 0 ? kHeaderSize : 0);
        Put32(0);  // nPalEntries
        PutLong(picture_.DevicePixels.cx);
        PutLong(picture_.DevicePixels.cy);
        // Millimetres rounded half up from micrometres, in 64 bits so +500 cannot overflow: 320499
        // becomes 320, 320500 becomes 321.
        PutLong(static_cast<LONG>((static_cast<std::int64_t>(picture_.DeviceMicrometers.cx) + 500) / 1000));
        PutLong(static_cast<LONG>((static_cast<std::int64_t>(picture_.DeviceMicrometers.cy) + 500) / 1000));
        Put32(0);  // cbPixelFormat
        Put32(0);  // offPixelFormat
        Put32(0);  // bOpenGL
        PutLong(picture_.DeviceMicrometers.cx);
        PutLong(picture_.DeviceMicrometers.cy);
        for (const char16_t unit : picture_.Description)
            Put16(static_cast<WORD>(unit));
        End(r);
    }

    // --- Objects -----------------------------------------------------------

    // The object-table index of an object equal to the description, created
    // by a record the first time it is needed.
    DWORD ObjectIndex(const TGdiObjectInfo& info)
    {
        // Stock objects never enter the table and cost no handle.
        if (info.Stock >= 0)
            return kStockFlag | static_cast<DWORD>(info.Stock);
        std::vector<std::uint8_t> body = CreationBody(info);
        const DWORD type = CreationType(info);
        // The type is prefixed to the key so equal bytes from different creation records stay
        // distinct; only its low 16 bits go into the key.
        body.insert(body.begin(), {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8), 0, 0});
        const auto found = objects_.find(body);
        if (found != objects_.end())
            return found->second;
        // Indexes are handed out in order and never reused, because this writer emits no
        // EMR_DELETEOBJECT; handles_ therefore ends as one more than the number of distinct
        // objects.
        const DWORD index = handles_++;
        const std::size_t r = Begin(type);
        Put32(index);
        // The key's four-byte type prefix is skipped; the record holds the index followed by the
        // creation body.
        out_.insert(out_.end(), body.begin() + 4, body.end());
        End(r);
        objects_.emplace(std::move(body), index);
        return index;
    }

    // Pens, extended pens, fonts and palettes map by type; every other type falls to the brush
    // cases, where only a pattern brush without a system colour gets a DIB record.
    static DWORD CreationType(const TGdiObjectInfo& info)
    {
        switch (info.Type) {
        case OBJ_PEN: return EMR_CREATEPEN;
        case OBJ_EXTPEN: return EMR_EXTCREATEPEN;
        case OBJ_FONT: return EMR_EXTCREATEFONTINDIRECTW;
        case OBJ_PAL: return EMR_CREATEPALETTE;
        default:
            if (info.SysColor < 0 && info.Style == BS_PATTERN)
                return info.PatternMono ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT;
            return EMR_CREATEBRUSHINDIRECT;
        }
    }

    // The fields after the object index.
    std::vector<std::uint8_t> CreationBody(const TGdiObjectInfo& info) const
    {
        // Renders the body through a second writer on the same picture so the bytes can be
        // compared before anything is added to out_; only the scratch writer's bytes are kept.
        TWriter scratch(picture_);
        scratch.WriteCreation(info);
        return std::move(scratch.out_);
    }

    // Writes the creation fields that follow the object index for the record CreationType picks; a
    // pattern brush's offsets are relative to the record start, which is why the fixed size counts
    // the type, size and index.
    void WriteCreation(const TGdiObjectInfo& info)
    {
        switch (CreationType(info)) {
        // EMR_CREATEPEN body: style, width as an x/y pair with y always 0, then the colour.
        case EMR_CREATEPEN:
            Put32(info.Style);
            PutLong(info.Width);
            PutLong(0);
            Put32(info.Color);
            break;
        // No brush bitmap is stored with an extended pen, so all four DIB fields are zero and the
        // style entries follow at record offset 52.
        case EMR_EXTCREATEPEN:
            Put32(0);  // offBmi
            Put32(0);  // cbBmi
            Put32(0);  // offBits
            Put32(0);  // cbBits
            Put32(info.Style);
            PutLong(info.Width);
            Put32(info.PenBrushStyle);
            Put32(info.Color);
            PutLong(info.Hatch);
            Put32(static_cast<DWORD>(info.StyleEntries.size()));
            for (DWORD e : info.StyleEntries)
                Put32(e);
            break;
        case EMR_CREATEBRUSHINDIRECT:
            // A system-colour brush is written as solid with info.Color; the hatch index is kept
            // only for hatched brushes so other styles produce identical bytes and share one
            // object.
            Put32(info.SysColor >= 0 ? BS_SOLID : info.Style);
            Put32(info.Color);
            PutLong(info.Style == BS_HATCHED ? info.Hatch : 0);
            break;
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: {
            // The pattern as a bottom-up DIB: 1-bit bits, or 32-bit colours.
            const bool mono = info.PatternMono;
            const int w = info.PatternWidth;
            const int h = info.PatternHeight;
            const int bpp = mono ? 1 : 32;
            BITMAPINFOHEADER header;
            header.biWidth = w;
            header.biHeight = h;
            header.biBitCount = static_cast<WORD>(bpp);
            header.biClrUsed = mono ? 2 : 0;
            const std::size_t stride = DibStride(w, bpp);
            std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(h), 0);
            for (int y = 0; y < h; ++y) {
                // DIB rows run bottom-up: pattern row y from the top lands in DIB row h-1-y, so
                // with h 8 the top row is the last one stored.
                std::uint8_t* row = rows.data() + static_cast<std::size_t>(h - 1 - y) * stride;
                for (int x = 0; x < w; ++x) {
                    // Pattern pixels are row-major from the top: index y * w + x, the same order
                    // PatternBrush in the reader fills.
                    const std::size_t i =
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                    if (mono) {
                        if (info.PatternBits[i] != 0)
                            row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    } else {
                        const COLORREF c = info.PatternColors[i];
                        // 32-bit pixels are stored blue, green, red with the fourth byte left
                        // zero.
                        row[4 * x] = GetBValue(c);
                        row[4 * x + 1] = GetGValue(c);
                        row[4 * x + 2] = GetRValue(c);
                    }
                }
            }
            const std::size_t infoSize = sizeof header + (mono ? 8 : 0);
            // The info starts right after the fixed part at 32 (offsets are from the record
            // start), and the bits follow the 40-byte header plus an 8-byte black and white table
            // for a mono brush.
            constexpr std::size_t fixed = 8 + 4 + 20;  // type, size, index, usage and four offsets
            Put32(DIB_RGB_COLORS);
            Put32(static_cast<DWORD>(fixed));
            Put32(static_cast<DWORD>(infoSize));
            Put32(static_cast<DWORD>(fixed + infoSize));
            Put32(static_cast<DWORD>(rows.size()));
            PutBytes(&header, sizeof header);
            if (mono) {
                Put32(0x000000);
                Put32(0xFFFFFF);
            }
            PutBytes(rows.data(), rows.size());
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            const LOGFONTA& f = info.Font;
            LOGFONTW wide{};
            // LOGFONTA and LOGFONTW share the fields before the face name, so those bytes are
            // copied as they are and only the face is converted.
            std::memcpy(&wide, &f, offsetof(LOGFONTW, lfFaceName));
            const WideString face = AnsiToWide(std::string_view(f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE)));
            // At most 31 UTF-16 units are copied so the zero-initialised array keeps a terminator.
            std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), wide.lfFaceName);
            PutBytes(&wide, sizeof wide);
            break;
        }
        case EMR_CREATEPALETTE:
            Put16(0x300);
            // The entry count is 16-bit; a longer palette is cut to its first 0xFFFF entries, and
            // the loop stops at the same limit so count and entries agree.
            Put16(static_cast<WORD>(std::min<std::size_t>(info.Palette.size(), 0xFFFF)));
            for (std::size_t i = 0; i < info.Palette.size() && i < 0xFFFF; ++i)
                PutBytes(&info.Palette[i], sizeof(PALETTEENTRY));
            break;
        default: break;
        }
    }

    // --- DIBs --------------------------------------------------------------

    // A blit source as the record's DIB: 1-bit device bitmaps stay 1-bit
    // (read back as device bitmaps); 1-bit DIBs go out as 8-bit with the
    // same colour table, so the two kinds stay apart.
    static void SourceDib(const TGdiBits& bits, std::vector<std::uint8_t>& info, std::vector<std::uint8_t>& data)
    {
        info = bits.Info;
        data = bits.Data;
        BITMAPINFOHEADER h = HeaderOf(bits);
        // Device bitmaps and anything other than 1 bit per pixel go out unchanged.
        if (bits.MonoDdb || h.biBitCount != 1)
            return;
        const int width = h.biWidth;
        const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        const std::size_t from = DibStride(width, 1);
        const std::size_t to = DibStride(width, 8);
        data.assign(to * static_cast<std::size_t>(height), 0);
        // Each 1-bit pixel becomes one 8-bit index with the same value: pixel 9 comes from byte 1,
        // bit shift 6, and the widened row uses the 8-bit stride.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                data[static_cast<std::size_t>(y) * to + static_cast<std::size_t>(x)] =
                    (bits.Data[static_cast<std::size_t>(y) * from + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) &
                    1;
        h.biBitCount = 8;
        // The table keeps the original entry count, so the info block stays the same size and only
        // the header fields change.
        h.biClrUsed = static_cast<DWORD>(DibTableEntries(HeaderOf(bits)));
        std::memcpy(info.data(), &h, sizeof h);
    }

    // Appends a DIB after a record's fixed part and patches the four
    // offset/size fields at `fields` (offBmi, cbBmi, offBits, cbBits).
    void PutDib(std::size_t record, std::size_t fields, const std::vector<std::uint8_t>& info,
                const std::vector<std::uint8_t>& data)
    {
        // Both offsets are relative to the record start, as the reader's spans expect; Pad keeps
        // the bits 4-aligned after an info block of odd length, and the bits' own padding comes
        // from End.
        Patch32(fields, static_cast<DWORD>(out_.size() - record));
        Patch32(fields + 4, static_cast<DWORD>(info.size()));
        PutBytes(info.data(), info.size());
        Pad();
        Patch32(fields + 8, static_cast<DWORD>(out_.size() - record));
        Patch32(fields + 12, static_cast<DWORD>(data.size()));
        PutBytes(data.data(), data.size());
    }

    // --- Calls -------------------------------------------------------------

    void PutRegion(const std::vector<RECT>& rects)
    {
        RECT box{};
        bool any = false;
        // The bounding box is the union of all rectangles, seeded by the first; an empty list
        // leaves it all zero.
        for (const RECT& r : rects) {
            box = any ? RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                             std::max(box.bottom, r.bottom)}
                      : r;
            any = true;
        }
        Put32(32);
        Put32(RDH_RECTANGLES);
        Put32(static_cast<DWORD>(rects.size()));
        Put32(static_cast<DWORD>(rects.size() * 16));
        PutRect(box);
        for (const RECT& r : rects)
            PutRect(r);
    }
    static DWORD RegionBytes(const std::vector<RECT>& rects) { return static_cast<DWORD>(32 + rects.size() * 16); }

    // EMR_FILLRGN (with a brush), EMR_FRAMERGN (a brush and the frame's
    // width and height), EMR_PAINTRGN or EMR_INVERTRGN.
    void RegionCall(DWORD type, const std::vector<RECT>& region, DWORD brush, LONG width = 1, LONG height = 1)
    {
        // Layout shared with the reader: bounds, region size at 24, brush at 28 for fill and
        // frame, frame width and height at 32 and 36, then the region at 28, 32 or 40.
        const std::size_t r = Begin(type);
        PutNoBounds();
        Put32(RegionBytes(region));
        if (type == EMR_FILLRGN || type == EMR_FRAMERGN)
            Put32(brush);
        if (type == EMR_FRAMERGN) {
            PutLong(width);
            PutLong(height);
        }
        PutRegion(region);
        End(r);
    }

    // Only the 32-bit point records are written; the poly forms add the figure count, the total
    // point count and one count per figure before the points.
    void Points(DWORD type, const TGdiCall& call)
    {
        const std::size_t r = Begin(type);
        PutNoBounds();
        if (type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON) {
            Put32(static_cast<DWORD>(call.Counts.size()));
            Put32(static_cast<DWORD>(call.Points.size()));
            for (LONG n : call.Counts)
                PutLong(n);
        } else {
            Put32(static_cast<DWORD>(call.Points.size()));
        }
        for (const POINT& p : call.Points) {
            PutLong(p.x);
            PutLong(p.y);
        }
        End(r);
    }

    // A private record: the tag, the code, how many standard records follow
    // as its stand-in for other programs, and what `body` writes.
    template <class Body>
    void Private(TPrivate code, Body&& body, DWORD standIns = 0)
    {
        const std::size_t r = Begin(EMR_GDICOMMENT);
        Put32(0);  // cbData, patched
        const std::size_t data = out_.size();
        PutBytes(kPrivateTag, 4);
        Put32(static_cast<DWORD>(code));
        Put32(standIns);
        body();
        // cbData covers the tag, code, count and body, but not the padding End adds.
        Patch32(r + 8, static_cast<DWORD>(out_.size() - data));
        End(r);
    }

    // Writes a unit count and then the units, one byte each for narrow text or two for UTF-16,
    // padded to 4 so later fields stay aligned.
    template <class Text>
    void PutText(const Text& text)
    {
        Put32(static_cast<DWORD>(text.size()));
        for (const auto unit : text) {
            if constexpr (sizeof(unit) == 1)
                out_.push_back(static_cast<std::uint8_t>(unit));
            else
                Put16(static_cast<WORD>(unit));
        }
        Pad();
    }

    void Blit(const TGdiCall& call)
    {
        const bool bitBlt = call.Op == TGdiOp::BitBlt || call.Op == TGdiOp::PatBlt;
        // Source bits count only when present, non-empty and drawable; otherwise the record
        // carries no DIB and the reader takes it as a pattern operation.
        const bool hasBits = call.Bits != nullptr && !call.Bits->Data.empty() && UsableBits(*call.Bits);
        // BitBlt read as many source pixels as it covered: a stretch when
        // that differs from its logical size.
        const bool asStretch =
            !bitBlt || (hasBits && (call.Bits->SrcWidth != call.Arg(2) || call.Bits->SrcHeight != call.Arg(3)));
        DWORD type = EMR_STRETCHBLT;
        if (call.Op == TGdiOp::AlphaBlend)
            type = EMR_ALPHABLEND;
        else if (call.Op == TGdiOp::TransparentBlt)
            type = EMR_TRANSPARENTBLT;
        else if (!asStretch)
            type = EMR_BITBLT;
        // The raster operation is the fifth argument of PatBlt, the seventh of BitBlt and the
        // ninth of the stretching calls.
        const LONG rop = call.Op == TGdiOp::PatBlt   ? call.Arg(4)
                         : call.Op == TGdiOp::BitBlt ? call.Arg(6)
                                                     : call.Arg(8);
        const std::size_t r = Begin(type);
        PutNoBounds();
        // The destination rectangle as x, y, width, height from the first four arguments.
        for (std::size_t i = 0; i < 4; ++i)
            PutLong(call.Arg(i));
        PutLong(rop);
        PutLong(hasBits ? call.Bits->SrcX : 0);
        PutLong(hasBits ? call.Bits->SrcY : 0);
        // The source transform is always the identity: eM11 1, eM12 0, eM21 0, eM22 1, no offset,
        // as IEEE floats.
        for (const float f : {1.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F}) {
            DWORD bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            Put32(bits);
        }
        Put32(hasBits ? call.Bits->SrcBkColor : 0);
        Put32(DIB_RGB_COLORS);
        // Remembers where the four DIB offset/size fields sit; they stay zero when there are no
        // bits, which is how the reader tells a pattern operation.
        const std::size_t fields = out_.size();
        for (int i = 0; i < 4; ++i)
            Put32(0);
        // EMR_BITBLT ends after the DIB fields; the other record types add the source size at 100
        // and 104, using the destination size when there are no bits.
        if (type != EMR_BITBLT) {
            PutLong(hasBits ? call.Bits->SrcWidth : call.Arg(2));
            PutLong(hasBits ? call.Bits->SrcHeight : call.Arg(3));
        }
        if (hasBits) {
            std::vector<std::uint8_t> info;
            std::vector<std::uint8_t> data;
            SourceDib(*call.Bits, info, data);
            PutDib(r, fields, info, data);
        }
        End(r);
    }

    // The calls' arguments are x, y, width, height, xSrc, ySrc, then start scan and line count for
    // SetDIBitsToDevice, or source width, height and the raster operation for StretchDIBits.
    void DibCall(const TGdiCall& call)
    {
        const bool toDevice = call.Op == TGdiOp::SetDIBitsToDevice;
        // A call without drawable bits writes nothing; for SetDIBitsToDevice the usability check
        // is given the scan-line count, for StretchDIBits -1.
        if (call.Bits == nullptr || !UsableBits(*call.Bits, toDevice ? call.Arg(7) : -1))
            return;
        const std::size_t r = Begin(toDevice ? EMR_SETDIBITSTODEVICE : EMR_STRETCHDIBITS);
        PutNoBounds();
        PutLong(call.Arg(0));
        PutLong(call.Arg(1));
        PutLong(call.Arg(4));
        PutLong(call.Arg(5));
        // Offsets 40 and 44 hold the source size: the call's width and height for
        // SetDIBitsToDevice, its seventh and eighth arguments for StretchDIBits.
        PutLong(toDevice ? call.Arg(2) : call.Arg(6));
        PutLong(toDevice ? call.Arg(3) : call.Arg(7));
        const std::size_t fields = out_.size();
        for (int i = 0; i < 4; ++i)
            Put32(0);
        Put32(DIB_RGB_COLORS);
        // After the usage: start scan and line count at 68 and 72, or the raster operation at 68
        // and the destination size at 72 and 76.
        if (toDevice) {
            PutLong(call.Arg(6));
            PutLong(call.Arg(7));
        } else {
            PutLong(call.Arg(8));
            PutLong(call.Arg(2));
            PutLong(call.Arg(3));
        }
        PutDib(r, fields, call.Bits->Info, call.Bits->Data);
        End(r);
    }

    // TextOut and ExtTextOut both become an EMR_EXTTEXTOUT record; the reader always gives back
    // the Ext form, with options 0 for a plain TextOut.
    void Text(const TGdiCall& call)
    {
        const bool wide = call.Op == TGdiOp::TextOutW || call.Op == TGdiOp::ExtTextOutW;
        const bool ext = call.Op == TGdiOp::ExtTextOutA || call.Op == TGdiOp::ExtTextOutW;
        const std::size_t length = wide ? call.WideText.size() : call.Text.size();
        // An ExtTextOut call carries its rectangle as the fourth to seventh arguments; with fewer
        // than seven arguments there is no rectangle.
        const bool hasRect = ext && call.Args.size() >= 7;
        // Advances are only written when there is one for every character; otherwise offDx stays 0
        // and the reader takes none.
        const bool hasDx = ext && !call.Dx.empty() && call.Dx.size() >= length;
        const std::size_t r = Begin(wide ? EMR_EXTTEXTOUTW : EMR_EXTTEXTOUTA);
        PutNoBounds();
        Put32(GM_COMPATIBLE);
        Put32(0);  // exScale
        Put32(0);  // eyScale
        PutLong(call.Arg(0));
        PutLong(call.Arg(1));
        Put32(static_cast<DWORD>(length));
        const std::size_t offString = out_.size();
        Put32(0);
        // Without a rectangle the no-rect bit is added, and the rectangle field is written as
        // zeros.
        const UINT options = ext ? static_cast<UINT>(call.Arg(2)) : 0;
        Put32(hasRect ? options : options | ETO_NO_RECT);
        PutRect(hasRect ? call.ArgRect(3) : RECT{});
        const std::size_t offDx = out_.size();
        Put32(0);
        // The text always starts at record offset 76, right after the offDx field.
        Patch32(offString, static_cast<DWORD>(out_.size() - r));
        if (wide)
            for (const char16_t unit : call.WideText)
                Put16(static_cast<WORD>(unit));
        else
            PutBytes(call.Text.data(), call.Text.size());
        Pad();
        if (hasDx) {
            Patch32(offDx, static_cast<DWORD>(out_.size() - r));
            for (std::size_t i = 0; i < length; ++i)
                PutLong(call.Dx[i]);
        }
        End(r);
    }

    void Select(const TGdiObjectInfo* info, bool palette)
    {
        if (info == nullptr || info->Type == OBJ_BITMAP)
            return;
        const DWORD index = ObjectIndex(*info);
        Simple(palette || info->Type == OBJ_PAL ? EMR_SELECTPALETTE : EMR_SELECTOBJECT, {static_cast<LONG>(index)});
    }

    // One recorded call becomes zero, one or two records; calls GDI has no record for go into
    // private comments, and some of those are followed by standard records for other readers.
    void WriteCall(const TGdiCall& call)
    {
        const auto a = [&call](std::size_t i) { return call.Arg(i); };
        switch (call.Op) {
        case TGdiOp::SelectObject: Select(call.Object.get(), false); break;
        case TGdiOp::SelectPalette: Select(call.Object.get(), true); break;
        case TGdiOp::RealizePalette: Simple(EMR_REALIZEPALETTE, {}); break;
        case TGdiOp::SaveDC: Simple(EMR_SAVEDC, {}); break;
        case TGdiOp::RestoreDC: Simple(EMR_RESTOREDC, {a(0)}); break;
        case TGdiOp::SetBkColor: Simple(EMR_SETBKCOLOR, {a(0)}); break;
        case TGdiOp::SetBkMode: Simple(EMR_SETBKMODE, {a(0)}); break;
        case TGdiOp::SetTextColor: Simple(EMR_SETTEXTCOLOR, {a(0)}); break;
        case TGdiOp::SetTextAlign: Simple(EMR_SETTEXTALIGN, {a(0)}); break;
        case TGdiOp::SetROP2: Simple(EMR_SETROP2, {a(0)}); break;
        case TGdiOp::SetPolyFillMode: Simple(EMR_SETPOLYFILLMODE, {a(0)}); break;
        case TGdiOp::SetStretchBltMode: Simple(EMR_SETSTRETCHBLTMODE, {a(0)}); break;
        case TGdiOp::SetArcDirection: Simple(EMR_SETARCDIRECTION, {a(0)}); break;
        case TGdiOp::SetBrushOrgEx: Simple(EMR_SETBRUSHORGEX, {a(0), a(1)}); break;
        case TGdiOp::SetMiterLimit: Simple(EMR_SETMITERLIMIT, {a(0)}); break;
        case TGdiOp::SetMapMode: Simple(EMR_SETMAPMODE, {a(0)}); break;
        case TGdiOp::SetWindowOrgEx: Simple(EMR_SETWINDOWORGEX, {a(0), a(1)}); break;
        case TGdiOp::SetViewportOrgEx: Simple(EMR_SETVIEWPORTORGEX, {a(0), a(1)}); break;
        case TGdiOp::SetWindowExtEx: Simple(EMR_SETWINDOWEXTEX, {a(0), a(1)}); break;
        case TGdiOp::SetViewportExtEx: Simple(EMR_SETVIEWPORTEXTEX, {a(0), a(1)}); break;
        case TGdiOp::MoveToEx: Simple(EMR_MOVETOEX, {a(0), a(1)}); break;
        // These calls have no EMF record, so each goes out as a private record with its argument.
        case TGdiOp::SetTextCharacterExtra: Private(TPrivate::SetTextCharacterExtra, [&] { PutLong(a(0)); }); break;
        case TGdiOp::SetDCBrushColor: Private(TPrivate::SetDCBrushColor, [&] { PutLong(a(0)); }); break;
        case TGdiOp::SetDCPenColor: Private(TPrivate::SetDCPenColor, [&] { PutLong(a(0)); }); break;
        case TGdiOp::OffsetWindowOrgEx:
            Private(TPrivate::OffsetWindowOrgEx, [&] {
                PutLong(a(0));
                PutLong(a(1));
            });
            break;
        case TGdiOp::OffsetViewportOrgEx:
            Private(TPrivate::OffsetViewportOrgEx, [&] {
                PutLong(a(0));
                PutLong(a(1));
            });
            break;

        case TGdiOp::SelectClipRgn:
        case TGdiOp::ExtSelectClipRgn: {
            // SelectClipRgn has no mode and comes back from the reader as ExtSelectClipRgn with
            // RGN_COPY; a zero region argument writes a record with no region data.
            const bool ext = call.Op == TGdiOp::ExtSelectClipRgn;
            const bool hasRegion = (ext ? a(1) : a(0)) != 0;
            const std::size_t r = Begin(EMR_EXTSELECTCLIPRGN);
            // Layout: region byte size at 8, mode at 12, region from 16.
            Put32(hasRegion ? RegionBytes(call.Region) : 0);
            PutLong(ext ? a(0) : RGN_COPY);
            if (hasRegion)
                PutRegion(call.Region);
            End(r);
            break;
        }
        case TGdiOp::IntersectClipRect: Simple(EMR_INTERSECTCLIPRECT, {a(0), a(1), a(2), a(3)}); break;
        case TGdiOp::ExcludeClipRect: Simple(EMR_EXCLUDECLIPRECT, {a(0), a(1), a(2), a(3)}); break;
        case TGdiOp::OffsetClipRgn: Simple(EMR_OFFSETCLIPRGN, {a(0), a(1)}); break;
        // These markers carry no body; the reader turns them back into the same calls.
        case TGdiOp::SaveClipRgn: Private(TPrivate::SaveClipRgn, [] {}); break;
        case TGdiOp::RestoreClipRgn: Private(TPrivate::RestoreClipRgn, [] {}); break;

        case TGdiOp::BeginPath: Simple(EMR_BEGINPATH, {}); break;
        case TGdiOp::EndPath: Simple(EMR_ENDPATH, {}); break;
        case TGdiOp::AbortPath: Simple(EMR_ABORTPATH, {}); break;
        case TGdiOp::CloseFigure: Simple(EMR_CLOSEFIGURE, {}); break;
        // The path drawing records start with a bounds field, written as the empty box.
        case TGdiOp::FillPath: Simple(EMR_FILLPATH, {0, 0, -1, -1}); break;
        case TGdiOp::StrokePath: Simple(EMR_STROKEPATH, {0, 0, -1, -1}); break;
        case TGdiOp::StrokeAndFillPath: Simple(EMR_STROKEANDFILLPATH, {0, 0, -1, -1}); break;
        case TGdiOp::SelectClipPath: Simple(EMR_SELECTCLIPPATH, {a(0)}); break;
        case TGdiOp::WidenPath: Simple(EMR_WIDENPATH, {}); break;
        case TGdiOp::FlattenPath: Simple(EMR_FLATTENPATH, {}); break;

        case TGdiOp::LineTo: Simple(EMR_LINETO, {a(0), a(1)}); break;
        case TGdiOp::Polyline: Points(EMR_POLYLINE, call); break;
        case TGdiOp::PolylineTo: Points(EMR_POLYLINETO, call); break;
        case TGdiOp::PolyPolyline: Points(EMR_POLYPOLYLINE, call); break;
        case TGdiOp::PolyBezier: Points(EMR_POLYBEZIER, call); break;
        case TGdiOp::PolyBezierTo: Points(EMR_POLYBEZIERTO, call); break;
        case TGdiOp::Polygon: Points(EMR_POLYGON, call); break;
        case TGdiOp::PolyPolygon: Points(EMR_POLYPOLYGON, call); break;
        case TGdiOp::Arc: Simple(EMR_ARC, {a(0), a(1), a(2), a(3), a(4), a(5), a(6), a(7)}); break;
        case TGdiOp::ArcTo: Simple(EMR_ARCTO, {a(0), a(1), a(2), a(3), a(4), a(5), a(6), a(7)}); break;
        case TGdiOp::Pie: Simple(EMR_PIE, {a(0), a(1), a(2), a(3), a(4), a(5), a(6), a(7)}); break;
        case TGdiOp::Chord: Simple(EMR_CHORD, {a(0), a(1), a(2), a(3), a(4), a(5), a(6), a(7)}); break;
        case TGdiOp::Rectangle: Simple(EMR_RECTANGLE, {a(0), a(1), a(2), a(3)}); break;
        case TGdiOp::Ellipse: Simple(EMR_ELLIPSE, {a(0), a(1), a(2), a(3)}); break;
        case TGdiOp::RoundRect: Simple(EMR_ROUNDRECT, {a(0), a(1), a(2), a(3), a(4), a(5)}); break;
        case TGdiOp::FillRect:
        case TGdiOp::FrameRect:
        case TGdiOp::InvertRect: {
            // For other programs, the same as a region fill of the
            // rectangle (this reader takes the exact call instead).
            const RECT r = call.ArgRect(0);
            const bool shows = r.right > r.left && r.bottom > r.top;
            if (call.Op == TGdiOp::InvertRect) {
                Private(
                    TPrivate::InvertRect, [&] { PutRect(r); }, shows ? 1 : 0);
                if (shows)
                    RegionCall(EMR_INVERTRGN, {r}, 0);
                break;
            }
            // FillRect and FrameRect need a brush; without one no record is written.
            if (call.Object == nullptr)
                break;
            // The brush's creation record, if new, is emitted before the private record, so the
            // reader has it in its table when the private record names it.
            const DWORD brush = ObjectIndex(*call.Object);
            const bool fill = call.Op == TGdiOp::FillRect;
            Private(
                fill ? TPrivate::FillRect : TPrivate::FrameRect,
                [&] {
                    PutRect(r);
                    Put32(brush);
                },
                shows ? 1 : 0);
            if (shows)
                RegionCall(fill ? EMR_FILLRGN : EMR_FRAMERGN, {r}, brush);
            break;
        }
        case TGdiOp::DrawFocusRect: Private(TPrivate::DrawFocusRect, [&] { PutRect(call.ArgRect(0)); }); break;
        case TGdiOp::DrawFrameControl:
            Private(TPrivate::DrawFrameControl, [&] {
                PutRect(call.ArgRect(0));
                PutLong(a(4));
                PutLong(a(5));
            });
            break;
        case TGdiOp::FillRgn:
        case TGdiOp::FrameRgn:
            if (call.Object == nullptr)
                break;
            // The first two arguments are FrameRgn's frame width and height; EMR_FILLRGN does not
            // write them.
            RegionCall(call.Op == TGdiOp::FrameRgn ? EMR_FRAMERGN : EMR_FILLRGN, call.Region, ObjectIndex(*call.Object),
                       a(0), a(1));
            break;
        case TGdiOp::PaintRgn: RegionCall(EMR_PAINTRGN, call.Region, 0); break;
        case TGdiOp::InvertRgn: RegionCall(EMR_INVERTRGN, call.Region, 0); break;
        case TGdiOp::SetPixel:
        // SetPixel is written as EMR_SETPIXELV, so the reader gives it back as SetPixelV.
        case TGdiOp::SetPixelV: Simple(EMR_SETPIXELV, {a(0), a(1), a(2)}); break;

        case TGdiOp::PatBlt:
        case TGdiOp::BitBlt:
        case TGdiOp::StretchBlt:
        case TGdiOp::AlphaBlend:
        case TGdiOp::TransparentBlt: Blit(call); break;
        case TGdiOp::StretchDIBits:
        case TGdiOp::SetDIBitsToDevice: DibCall(call); break;

        case TGdiOp::TextOutA:
        case TGdiOp::TextOutW:
        case TGdiOp::ExtTextOutA:
        case TGdiOp::ExtTextOutW: Text(call); break;
        case TGdiOp::DrawTextA:
        case TGdiOp::DrawTextW:
            // A measuring call draws nothing.
            if ((static_cast<UINT>(a(4)) & DT_CALCRECT) != 0)
                break;
            // Body: the rectangle, the format, then the text with its unit count.
            Private(call.Op == TGdiOp::DrawTextA ? TPrivate::DrawTextA : TPrivate::DrawTextW, [&] {
                PutRect(call.ArgRect(0));
                PutLong(a(4));
                if (call.Op == TGdiOp::DrawTextA)
                    PutText(call.Text);
                else
                    PutText(call.WideText);
            });
            break;
        case TGdiOp::PlayEnhMetaFile: {
            if (call.Picture == nullptr)
                break;
            // The nested picture is written as a complete EMF of its own, with its own header,
            // object table and EOF, and stored whole inside the comment.
            const std::vector<std::uint8_t> nested = WriteEnhMetaFileBytes(*call.Picture);
            Private(TPrivate::PlayEnhMetaFile, [&] {
                PutRect(call.ArgRect(0));
                Put32(static_cast<DWORD>(nested.size()));
                PutBytes(nested.data(), nested.size());
            });
            break;
        }
        case TGdiOp::Note: Private(TPrivate::Note, [&] { PutText(call.Text); }); break;
        }
    }

    // The picture must outlive the writer, since only a reference is kept.
    const TEnhMetaPicture& picture_;
    std::vector<std::uint8_t> out_;
    DWORD records_ = 0;
    DWORD handles_ = 1;
    // Maps the type-prefixed creation bytes to the object index they received; entries are never
    // removed.
    std::map<std::vector<std::uint8_t>, DWORD> objects_;
};

}  // namespace

// Builds a new writer for each call, so object indexes and counts always start fresh.
std::vector<std::uint8_t> WriteEnhMetaFileBytes(const TEnhMetaPicture& picture)
{
    return TWriter(picture).Write();
}

// ===== 4. The reader =======================================================

namespace {

// A refusal, with the message for the caller.
struct TBadFile {
    std::string message;
};

[[noreturn]] void Refuse(std::string message)
{
    throw TBadFile{std::move(message)};
}

// One record's bytes, read with bounds checks that name the record.
class TRecord {
public:
    TRecord(const std::uint8_t* data, std::size_t size, DWORD type, std::size_t number)
        : data_(data), size_(size), type_(type), number_(number)
    {}
    [[nodiscard]] std::size_t Size() const { return size_; }
    [[nodiscard]] DWORD Type() const { return type_; }
    // The record number counts from 1 after the header, which is record 0.
    [[nodiscard]] std::string Name() const
    {
        return "record " + std::to_string(number_) + " (type " + std::to_string(type_) + ")";
    }
    void Need(std::size_t bytes) const
    {
        if (bytes > size_)
            Refuse(Name() + " is " + std::to_string(size_) + " bytes, shorter than its " + std::to_string(bytes) +
                   " bytes of fields");
    }
    [[nodiscard]] DWORD U32(std::size_t offset) const
    {
        Need(offset + 4);
        return ReadLE32(data_ + offset);
    }
    [[nodiscard]] LONG L(std::size_t offset) const { return static_cast<LONG>(U32(offset)); }
    [[nodiscard]] WORD U16(std::size_t offset) const
    {
        Need(offset + 2);
        return ReadLE16(data_ + offset);
    }
    [[nodiscard]] RECT Rect(std::size_t offset) const
    {
        return RECT{L(offset), L(offset + 4), L(offset + 8), L(offset + 12)};
    }
    // `count` items of `item` bytes at `offset`, all inside the record.
    [[nodiscard]] const std::uint8_t* Span(std::size_t offset, std::uint64_t count, std::size_t item,
                                           const char* what) const
    {
        const std::uint64_t bytes = count * item;
        if (offset > size_ || bytes > size_ - offset)
            Refuse(Name() + ": its " + what + " (" + std::to_string(count) + " at offset " + std::to_string(offset) +
                   ") run past its end");
        return data_ + offset;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    DWORD type_;
    std::size_t number_;
};

// Builds the description of stock object `stock`, choosing its type by where the number falls: up
// to NULL_BRUSH or DC_BRUSH a brush, up to NULL_PEN or DC_PEN a pen, DEFAULT_PALETTE a palette,
// anything else a font.
TGdiObjectInfo StockInfo(int stock)
{
    TGdiObjectInfo info;
    info.Stock = stock;
    if (stock <= NULL_BRUSH || stock == DC_BRUSH)
        info.Type = OBJ_BRUSH;
    else if (stock <= NULL_PEN || stock == DC_PEN)
        info.Type = OBJ_PEN;
    else if (stock == DEFAULT_PALETTE)
        info.Type = OBJ_PAL;
    else
        info.Type = OBJ_FONT;
    return info;
}

// Parses EMF bytes back into calls: the header sets the limits, each record is bounds-checked and
// dispatched, creation records fill a table by index, and selections and region fills take shared
// descriptions from it; any malformed input throws TBadFile.
class TReader {
public:
    // depth is 0 for a top-level file and one more for each nested metafile being read.
    TReader(std::span<const std::uint8_t> data, int depth) : data_(data), depth_(depth) {}

    // Call once per reader: reading fills the object table and the skip count, which carry over
    // from record to record.
    std::shared_ptr<TEnhMetaPicture> Read()
    {
        auto picture = std::make_shared<TEnhMetaPicture>();
        ReadHeader(*picture);
        // Records start after the header record's own size, not at a fixed offset, so a longer
        // header is passed over whole.
        std::size_t at = headerSize_;
        std::size_t number = 1;
        bool ended = false;
        while (!ended) {
            // A file must end with EMR_EOF inside nBytes; running out of bytes first is refused,
            // not taken as the end.
            if (at + 8 > end_)
                Refuse("The metafile ends after " + std::to_string(number) + " records without EMR_EOF");
            const DWORD type = ReadLE32(data_.data() + at);
            const DWORD size = ReadLE32(data_.data() + at + 4);
            // Sizes below 8 or not a multiple of 4 are refused, as are sizes past nBytes, so `at`
            // always stays inside the data.
            if (size < 8 || size % 4 != 0 || size > end_ - at)
                Refuse("record " + std::to_string(number) + " (type " + std::to_string(type) + ") has the size " +
                       std::to_string(size) + ", which " +
                       (size > end_ - at ? std::string("runs past the end of the metafile")
                                         : std::string("is not a multiple of 4 of at least 8")));
            const TRecord record(data_.data() + at, size, type, number);
            ended = type == EMR_EOF;
            if (!ended && skip_ > 0)
                --skip_;
            else if (!ended)
                ReadRecord(record, picture->Calls);
            at += size;
            ++number;
        }
        return picture;
    }

private:
    void ReadHeader(TEnhMetaPicture& picture)
    {
        // 88 bytes reach through the millimetre size at 80 to 87, the last field this reader
        // needs; the micrometre size is read only from a header of 108 bytes or more.
        if (data_.size() < 88)
            Refuse("The data is too short for a metafile header (" + std::to_string(data_.size()) + " bytes)");
        const std::uint8_t* p = data_.data();
        if (ReadLE32(p) != EMR_HEADER)
            Refuse("The data does not start with a metafile header record");
        if (ReadLE32(p + 40) != ENHMETA_SIGNATURE)
            Refuse("The header lacks the metafile signature \" EMF\"");
        const DWORD size = ReadLE32(p + 4);
        if (size < 88 || size % 4 != 0 || size > data_.size())
            Refuse("The header record has the size " + std::to_string(size) + ", which does not fit the data");
        const DWORD bytes = ReadLE32(p + 48);
        // nBytes must cover the header and fit the data; bytes past nBytes are ignored because
        // end_ stops the record loop there.
        if (bytes < size || bytes > data_.size())
            Refuse("The header says the metafile is " + std::to_string(bytes) + " bytes; the data holds " +
                   std::to_string(data_.size()));
        end_ = bytes;
        headerSize_ = size;
        handles_ = ReadLE16(p + 56);
        const TRecord header(p, size, EMR_HEADER, 0);
        // The frame is read from 24 and made exclusive; the bounds at 8 are not used, and
        // FramePixels is computed from the frame instead.
        RECT frame = header.Rect(24);
        frame.right = Exclusive(frame.right);
        frame.bottom = Exclusive(frame.bottom);
        picture.Frame = frame;
        picture.DevicePixels = SIZE{header.L(72), header.L(76)};
        const SIZE millimetres{header.L(80), header.L(84)};
        picture.DeviceMicrometers = size >= 108 ? SIZE{header.L(100), header.L(104)} : SIZE{};
        // Without a usable micrometre size the millimetres are scaled by 1000, but only up to
        // 2147483 mm so the product fits in 32 bits: 320 mm becomes 320000.
        if ((picture.DeviceMicrometers.cx <= 0 || picture.DeviceMicrometers.cy <= 0) && millimetres.cx > 0 &&
            millimetres.cy > 0 && millimetres.cx <= INT32_MAX / 1000 && millimetres.cy <= INT32_MAX / 1000)
            picture.DeviceMicrometers = SIZE{millimetres.cx * 1000, millimetres.cy * 1000};
        if (picture.DevicePixels.cx <= 0 || picture.DevicePixels.cy <= 0 || picture.DeviceMicrometers.cx <= 0 ||
            picture.DeviceMicrometers.cy <= 0)
            Refuse("The header gives no usable size of the reference device");
        picture.FramePixels = FrameToPixels(frame, picture.DevicePixels, picture.DeviceMicrometers);
        const DWORD units = header.U32(60);
        const DWORD offset = header.U32(64);
        if (units != 0) {
            // The description must lie inside the header record; Span refuses an offset or a
            // length that runs past it.
            const std::uint8_t* text = header.Span(offset, units, 2, "description");
            for (DWORD i = 0; i < units; ++i)
                picture.Description.push_back(static_cast<char16_t>(ReadLE16(text + 2 * i)));
        }
    }

    // --- Objects -----------------------------------------------------------

    void Create(const TRecord& r, DWORD index, TGdiObjectInfo info)
    {
        if (index == 0 || index >= handles_)
            Refuse(r.Name() + " creates object " + std::to_string(index) + " outside the header's table of " +
                   std::to_string(handles_));
        objects_[index] = std::make_shared<const TGdiObjectInfo>(std::move(info));
    }

    // Each stock lookup builds a fresh description; a table index that was never created, or was
    // deleted, is refused.
    std::shared_ptr<const TGdiObjectInfo> Object(const TRecord& r, DWORD index)
    {
        if ((index & kStockFlag) != 0) {
            const DWORD stock = index & ~kStockFlag;
            if (stock > static_cast<DWORD>(DC_PEN) || stock == 9)
                Refuse(r.Name() + " uses the unknown stock object " + std::to_string(stock));
            return std::make_shared<const TGdiObjectInfo>(StockInfo(static_cast<int>(stock)));
        }
        const auto found = objects_.find(index);
        if (found == objects_.end())
            Refuse(r.Name() + " uses object " + std::to_string(index) + ", which does not exist");
        return found->second;
    }

    // A DIB inside a record (offBmi, cbBmi, offBits, cbBits at `fields`) in
    // the layout TGdiBits keeps: a 40-byte header and an RGB table. False for
    // a DIB this reader cannot draw (compressed, palette indexes); malformed
    // offsets are refused.
    bool Dib(const TRecord& r, std::size_t fields, DWORD usage, int rows, TGdiBits& out)
    {
        const DWORD offBmi = r.U32(fields);
        const DWORD cbBmi = r.U32(fields + 4);
        const DWORD offBits = r.U32(fields + 8);
        const DWORD cbBits = r.U32(fields + 12);
        if (cbBmi < sizeof(BITMAPINFOHEADER))
            Refuse(r.Name() + " has a bitmap header of " + std::to_string(cbBmi) + " bytes");
        // Both spans are checked before the usage test, so bad offsets are refused even for a DIB
        // that is then skipped.
        const std::uint8_t* info = r.Span(offBmi, cbBmi, 1, "bitmap header");
        const std::uint8_t* bits = r.Span(offBits, cbBits, 1, "bitmap bits");
        BITMAPINFOHEADER h;
        std::memcpy(&h, info, sizeof h);
        // A table of palette indexes cannot be mapped to colours here, so the caller drops the
        // record.
        if (usage != DIB_RGB_COLORS)
            return false;
        const DWORD headerSize = h.biSize;
        if (headerSize < sizeof h || headerSize > cbBmi)
            Refuse(r.Name() + " has a bitmap header of size " + std::to_string(headerSize));
        std::size_t tableAt = headerSize;
        // With a 40-byte header, BI_BITFIELDS puts three masks before any colour table, so the
        // table starts 12 bytes later; the header is then treated as BI_RGB and the masks are
        // discarded.
        if (h.biCompression == BI_BITFIELDS && headerSize == sizeof h)
            tableAt += 12;  // the three masks
        // Larger header versions are cut to the 40-byte header, which is the only form TGdiBits
        // holds.
        h.biSize = sizeof h;
        h.biCompression = h.biCompression == BI_BITFIELDS ? BI_RGB : h.biCompression;
        if (!UsableDibHeader(h))
            return false;
        const auto entries = static_cast<std::size_t>(DibTableEntries(h));
        if (tableAt + entries * 4 > cbBmi)
            Refuse(r.Name() + ": its bitmap's colour table runs past the header it was given");
        // biClrUsed is rewritten to the exact table size, so later code finds the table length
        // without the zero-means-full rule.
        h.biClrUsed = static_cast<DWORD>(entries);
        out.Info.resize(sizeof h + entries * 4);
        std::memcpy(out.Info.data(), &h, sizeof h);
        std::memcpy(out.Info.data() + sizeof h, info + tableAt, entries * 4);
        // Bytes needed: one stride per kept row; only those bytes are copied, and any excess in
        // the record is ignored.
        const std::size_t needed =
            DibStride(h.biWidth, h.biBitCount) *
            static_cast<std::size_t>(
                rows >= 0 ? rows : (h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight));
        if (cbBits < needed)
            Refuse(r.Name() + " holds " + std::to_string(cbBits) + " bytes of bitmap bits; its bitmap needs " +
                   std::to_string(needed));
        out.Data.assign(bits, bits + needed);
        return true;
    }

    // The pixel (x, y from the top) of a DIB as a colour, or for 1-bit the bit.
    static DWORD DibPixel(const TGdiBits& dib, int x, int y, bool rawIndex)
    {
        const BITMAPINFOHEADER h = HeaderOf(dib);
        const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        // A positive height means bottom-up rows: with height 4, y 0 reads stored row 3; a
        // negative height is read top-down.
        const int row = h.biHeight < 0 ? y : height - 1 - y;
        const std::uint8_t* p = dib.Data.data() + static_cast<std::size_t>(row) * DibStride(h.biWidth, h.biBitCount);
        DWORD index = 0;
        switch (h.biBitCount) {
        case 1: index = (p[x / 8] >> (7 - x % 8)) & 1; break;
        // For 4 bits per pixel, even x takes the high nibble and odd x the low one.
        case 4: index = (p[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF; break;
        case 8: index = p[x]; break;
        default: {
            const std::uint8_t* px = p + static_cast<std::ptrdiff_t>(x) * (h.biBitCount / 8);
            // Deep pixels are stored blue, green, red and are reordered into a COLORREF.
            return RGB(px[2], px[1], px[0]);
        }
        }
        if (rawIndex)
            return index;
        const auto entries = static_cast<DWORD>(DibTableEntries(h));
        // An index beyond the table reads as 0.
        if (index >= entries)
            return 0;
        const std::uint8_t* c = dib.Info.data() + sizeof h + 4 * index;
        return RGB(c[2], c[1], c[0]);
    }

    // Layout: object index at 8, usage at 12, DIB fields from 16; the DIB is flattened into the
    // description's per-pixel arrays in the order the writer uses.
    void PatternBrush(const TRecord& r, bool mono)
    {
        TGdiBits dib;
        TGdiObjectInfo info;
        info.Type = OBJ_BRUSH;
        info.Style = BS_PATTERN;
        if (!Dib(r, 16, r.U32(12), -1, dib)) {
            // A pattern this reader cannot decode paints solid black.
            info.Style = BS_SOLID;
            Create(r, r.U32(8), std::move(info));
            return;
        }
        const int w = dib.Width();
        const int h = dib.Height();
        // Checked in 64 bits before any pixel is stored, so a huge header cannot make the arrays
        // grow without bound.
        if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kMaxPatternPixels)
            Refuse(r.Name() + " makes a pattern brush of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
        info.PatternWidth = w;
        info.PatternHeight = h;
        // Only a mono record with 1-bit bits keeps raw bits; a mono record whose DIB has more bits
        // per pixel is kept as colours.
        info.PatternMono = mono && dib.BitsPerPixel() == 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (info.PatternMono)
                    info.PatternBits.push_back(static_cast<std::uint8_t>(DibPixel(dib, x, y, true)));
                else
                    info.PatternColors.push_back(DibPixel(dib, x, y, false));
            }
        Create(r, r.U32(8), std::move(info));
    }

    // --- Calls -------------------------------------------------------------

    static TGdiCall Call(TGdiOp op, std::initializer_list<LONG> args = {})
    {
        TGdiCall call;
        call.Op = op;
        call.Args.assign(args.begin(), args.end());
        return call;
    }

    // Parses RGNDATA at `offset`: the span is checked first, then the 32-byte minimum, then the
    // rectangles against the header's own size; the region's type and bounding box are not read.
    std::vector<RECT> Region(const TRecord& r, std::size_t offset, DWORD bytes)
    {
        const std::uint8_t* p = r.Span(offset, bytes, 1, "region");
        if (bytes < 32)
            Refuse(r.Name() + " has a region of " + std::to_string(bytes) + " bytes");
        const DWORD headerSize = ReadLE32(p);
        const DWORD count = ReadLE32(p + 8);
        // The count is multiplied in 64 bits, so a huge count cannot wrap around the size check.
        if (headerSize < 32 || headerSize > bytes || static_cast<std::uint64_t>(count) * 16 > bytes - headerSize)
            Refuse(r.Name() + " has a region whose " + std::to_string(count) + " rectangles do not fit its " +
                   std::to_string(bytes) + " bytes");
        std::vector<RECT> rects;
        rects.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            const std::uint8_t* q = p + headerSize + 16 * i;
            rects.push_back(RECT{static_cast<LONG>(ReadLE32(q)), static_cast<LONG>(ReadLE32(q + 4)),
                                 static_cast<LONG>(ReadLE32(q + 8)), static_cast<LONG>(ReadLE32(q + 12))});
        }
        return rects;
    }

    // Point lists, 32-bit or 16-bit.
    TGdiCall Points(const TRecord& r, TGdiOp op, bool poly, bool small)
    {
        TGdiCall call = Call(op);
        std::size_t at = 24;
        std::uint64_t count = 0;
        if (poly) {
            const DWORD figures = r.U32(24);
            count = r.U32(28);
            const std::uint8_t* counts = r.Span(32, figures, 4, "figure sizes");
            std::uint64_t total = 0;
            for (DWORD i = 0; i < figures; ++i) {
                const DWORD n = ReadLE32(counts + 4 * i);
                // The sizes are summed in 64 bits so many large figures cannot wrap; each stored
                // count is capped at INT32_MAX to fit a LONG.
                total += n;
                call.Counts.push_back(static_cast<LONG>(std::min<DWORD>(n, INT32_MAX)));
            }
            // The figure sizes must add up exactly to the point count, so the figures cover the
            // point list with nothing left over.
            if (total != count)
                Refuse(r.Name() + ": its figure sizes add up to " + std::to_string(total) + ", not " +
                       std::to_string(count));
            at = 32 + 4 * static_cast<std::size_t>(figures);
        } else {
            count = r.U32(24);
            at = 28;
        }
        const std::uint8_t* p = r.Span(at, count, small ? 4 : 8, "points");
        call.Points.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            if (small)
                call.Points.push_back(POINT{static_cast<std::int16_t>(ReadLE16(p + 4 * i)),
                                            static_cast<std::int16_t>(ReadLE16(p + 4 * i + 2))});
            else
                call.Points.push_back(
                    POINT{static_cast<LONG>(ReadLE32(p + 8 * i)), static_cast<LONG>(ReadLE32(p + 8 * i + 4))});
        }
        return call;
    }

    // Field offsets follow the writer's Blit: destination at 24, raster operation at 40, source
    // origin at 44, background colour at 76, usage at 80, DIB fields at 84, source size at 100.
    void Blit(const TRecord& r, std::vector<TGdiCall>& calls)
    {
        const DWORD type = r.Type();
        const LONG x = r.L(24), y = r.L(28), w = r.L(32), h = r.L(36);
        const LONG rop = r.L(40);
        const LONG xSrc = r.L(44), ySrc = r.L(48);
        const COLORREF bk = r.U32(76);
        const DWORD usage = r.U32(80);
        const DWORD cbBmi = r.U32(88);
        // EMR_BITBLT has no source size field; its source is taken to be as large as the
        // destination.
        const bool stretch = type != EMR_BITBLT;
        const LONG srcW = stretch ? r.L(100) : w;
        const LONG srcH = stretch ? r.L(104) : h;
        // No bitmap info means no source; only BitBlt and StretchBlt records are kept, and
        // AlphaBlend or TransparentBlt records without a source are dropped.
        if (cbBmi == 0) {
            // No source: a pattern operation.
            if (type == EMR_BITBLT || type == EMR_STRETCHBLT) {
                // An operation that does not read a source becomes PatBlt with the operation as
                // its fifth argument.
                if (!RopUsesSource(static_cast<DWORD>(rop)))
                    calls.push_back(Call(TGdiOp::PatBlt, {x, y, w, h, rop}));
                else if (type == EMR_BITBLT)
                    calls.push_back(Call(TGdiOp::BitBlt, {x, y, w, h, xSrc, ySrc, rop}));
                else
                    calls.push_back(Call(TGdiOp::StretchBlt, {x, y, w, h, xSrc, ySrc, srcW, srcH, rop}));
            }
            return;
        }
        auto bits = std::make_shared<TGdiBits>();
        // A source that cannot be decoded drops the whole record.
        if (!Dib(r, 84, usage, -1, *bits))
            return;
        bits->SrcX = xSrc;
        bits->SrcY = ySrc;
        bits->SrcWidth = srcW;
        bits->SrcHeight = srcH;
        bits->SrcBkColor = bk & 0xFFFFFF;
        // A 1-bit source with the plain black and white table is a device
        // bitmap (its bits take the text and background colours).
        if (bits->BitsPerPixel() == 1 && bits->Info.size() >= 48 && ReadLE32(bits->Info.data() + 40) == 0 &&
            (ReadLE32(bits->Info.data() + 44) & 0xFFFFFF) == 0xFFFFFF)
            bits->MonoDdb = true;
        TGdiCall call;
        switch (type) {
        case EMR_BITBLT: call = Call(TGdiOp::BitBlt, {x, y, w, h, xSrc, ySrc, rop}); break;
        case EMR_STRETCHBLT: call = Call(TGdiOp::StretchBlt, {x, y, w, h, xSrc, ySrc, srcW, srcH, rop}); break;
        case EMR_ALPHABLEND: call = Call(TGdiOp::AlphaBlend, {x, y, w, h, xSrc, ySrc, srcW, srcH, rop}); break;
        default: call = Call(TGdiOp::TransparentBlt, {x, y, w, h, xSrc, ySrc, srcW, srcH, rop}); break;
        }
        call.Bits = std::move(bits);
        calls.push_back(std::move(call));
    }

    // The argument orders rebuilt here are the ones the writer's DibCall writes out:
    // SetDIBitsToDevice with start scan and line count, StretchDIBits with source size and the
    // raster operation last.
    void DibCall(const TRecord& r, std::vector<TGdiCall>& calls)
    {
        const bool toDevice = r.Type() == EMR_SETDIBITSTODEVICE;
        const LONG xDest = r.L(24), yDest = r.L(28), xSrc = r.L(32), ySrc = r.L(36), cxSrc = r.L(40), cySrc = r.L(44);
        const DWORD usage = r.U32(64);
        auto bits = std::make_shared<TGdiBits>();
        TGdiCall call;
        if (toDevice) {
            const LONG start = r.L(68);
            const LONG lines = r.L(72);
            // A SetDIBitsToDevice with no scan lines draws nothing and is dropped; otherwise only
            // `lines` rows of bits are required and kept.
            if (lines <= 0)
                return;
            if (!Dib(r, 48, usage, lines, *bits))
                return;
            call = Call(TGdiOp::SetDIBitsToDevice, {xDest, yDest, cxSrc, cySrc, xSrc, ySrc, start, lines});
        } else {
            if (!Dib(r, 48, usage, -1, *bits))
                return;
            // Destination size at 72 and 76 and the raster operation at 68 go into the argument
            // slots the writer read them from.
            call = Call(TGdiOp::StretchDIBits, {xDest, yDest, r.L(72), r.L(76), xSrc, ySrc, cxSrc, cySrc, r.L(68)});
        }
        call.Bits = std::move(bits);
        calls.push_back(std::move(call));
    }

    // Reads an EMRTEXT block at 36: origin, character count, string offset, options, rectangle at
    // 56 and advances offset at 72; the graphics mode and scales before it are ignored.
    void Text(const TRecord& r, std::vector<TGdiCall>& calls)
    {
        const bool wide = r.Type() == EMR_EXTTEXTOUTW;
        const LONG x = r.L(36), y = r.L(40);
        const DWORD chars = r.U32(44);
        const DWORD offString = r.U32(48);
        UINT options = r.U32(52);
        const RECT rect = r.Rect(56);
        const DWORD offDx = r.U32(72);
        // The string span is checked against the record before any unit is copied; a count of 0
        // gives an empty text.
        const std::uint8_t* text = r.Span(offString, chars, wide ? 2 : 1, "text");
        TGdiCall call = Call(wide ? TGdiOp::ExtTextOutW : TGdiOp::ExtTextOutA, {x, y});
        // The rectangle arguments are appended only when the no-rect bit is clear, so a written
        // TextOut comes back as ExtTextOut with options 0 and no rectangle.
        const bool hasRect = (options & ETO_NO_RECT) == 0;
        options &= ~ETO_NO_RECT;
        call.Args.push_back(static_cast<LONG>(options));
        if (hasRect)
            call.Args.insert(call.Args.end(), {rect.left, rect.top, rect.right, rect.bottom});
        if (wide)
            for (DWORD i = 0; i < chars; ++i)
                call.WideText.push_back(static_cast<char16_t>(ReadLE16(text + 2 * i)));
        else
            call.Text.assign(reinterpret_cast<const char*>(text), chars);
        // An offset of 0 means no advances; otherwise one advance per character must fit inside
        // the record.
        if (offDx != 0) {
            const std::uint8_t* dx = r.Span(offDx, chars, 4, "advances");
            for (DWORD i = 0; i < chars; ++i)
                call.Dx.push_back(static_cast<INT>(ReadLE32(dx + 4 * i)));
        }
        calls.push_back(std::move(call));
    }

    // Reads a length-prefixed text at `offset` in the layout PutText writes, one byte or two per
    // unit chosen by the string type.
    template <class Text>
    void ReadText(const TRecord& r, std::size_t offset, Text& text)
    {
        const DWORD length = r.U32(offset);
        const std::uint8_t* p = r.Span(offset + 4, length, sizeof(typename Text::value_type), "text");
        for (DWORD i = 0; i < length; ++i) {
            if constexpr (sizeof(typename Text::value_type) == 1)
                text.push_back(static_cast<char>(p[i]));
            else
                text.push_back(static_cast<char16_t>(ReadLE16(p + 2 * i)));
        }
    }

    void Comment(const TRecord& r, std::vector<TGdiCall>& calls)
    {
        // cbData must fit inside the record; comments shorter than 12 bytes or without the private
        // tag are ignored.
        const DWORD bytes = r.U32(8);
        (void)r.Span(12, bytes, 1, "comment");
        if (bytes < 12 || ReadLE32(kPrivateTag) != r.U32(12))
            return;  // someone else's comment
        const auto code = static_cast<TPrivate>(r.U32(16));
        // The stand-ins for other programs that follow are not read.
        skip_ = r.U32(20);
        constexpr std::size_t at = 24;
        switch (code) {
        case TPrivate::DrawTextA:
        case TPrivate::DrawTextW: {
            const RECT rect = r.Rect(at);
            TGdiCall call = Call(code == TPrivate::DrawTextA ? TGdiOp::DrawTextA : TGdiOp::DrawTextW,
                                 {rect.left, rect.top, rect.right, rect.bottom, r.L(at + 16)});
            if (code == TPrivate::DrawTextA)
                ReadText(r, at + 20, call.Text);
            else
                ReadText(r, at + 20, call.WideText);
            calls.push_back(std::move(call));
            break;
        }
        case TPrivate::FillRect:
        case TPrivate::FrameRect: {
            const RECT rect = r.Rect(at);
            TGdiCall call = Call(code == TPrivate::FillRect ? TGdiOp::FillRect : TGdiOp::FrameRect,
                                 {rect.left, rect.top, rect.right, rect.bottom});
            // The brush must already be in the table or be a stock object; the writer emits its
            // creation record before this one.
            call.Object = Object(r, r.U32(at + 16));
            calls.push_back(std::move(call));
            break;
        }
        case TPrivate::InvertRect:
        case TPrivate::DrawFocusRect: {
            const RECT rect = r.Rect(at);
            calls.push_back(Call(code == TPrivate::InvertRect ? TGdiOp::InvertRect : TGdiOp::DrawFocusRect,
                                 {rect.left, rect.top, rect.right, rect.bottom}));
            break;
        }
        case TPrivate::DrawFrameControl: {
            const RECT rect = r.Rect(at);
            calls.push_back(Call(TGdiOp::DrawFrameControl,
                                 {rect.left, rect.top, rect.right, rect.bottom, r.L(at + 16), r.L(at + 20)}));
            break;
        }
        case TPrivate::SetTextCharacterExtra: calls.push_back(Call(TGdiOp::SetTextCharacterExtra, {r.L(at)})); break;
        case TPrivate::SetDCBrushColor: calls.push_back(Call(TGdiOp::SetDCBrushColor, {r.L(at)})); break;
        case TPrivate::SetDCPenColor: calls.push_back(Call(TGdiOp::SetDCPenColor, {r.L(at)})); break;
        case TPrivate::OffsetWindowOrgEx:
            calls.push_back(Call(TGdiOp::OffsetWindowOrgEx, {r.L(at), r.L(at + 4)}));
            break;
        case TPrivate::OffsetViewportOrgEx:
            calls.push_back(Call(TGdiOp::OffsetViewportOrgEx, {r.L(at), r.L(at + 4)}));
            break;
        case TPrivate::SaveClipRgn: calls.push_back(Call(TGdiOp::SaveClipRgn)); break;
        case TPrivate::RestoreClipRgn: calls.push_back(Call(TGdiOp::RestoreClipRgn)); break;
        case TPrivate::PlayEnhMetaFile: {
            // At depth 3 a further nested metafile is refused, keeping recursion to kMaxNesting
            // levels including the top.
            if (depth_ + 1 >= kMaxNesting)
                Refuse(r.Name() + " nests metafiles deeper than " + std::to_string(kMaxNesting));
            const RECT rect = r.Rect(at);
            const DWORD size = r.U32(at + 16);
            const std::uint8_t* nested = r.Span(at + 20, size, 1, "nested metafile");
            TGdiCall call = Call(TGdiOp::PlayEnhMetaFile, {rect.left, rect.top, rect.right, rect.bottom});
            try {
                // The nested picture is read by its own reader with its own object table and
                // limits, so its indexes do not mix with this file's.
                call.Picture = TReader(std::span<const std::uint8_t>(nested, size), depth_ + 1).Read();
            } catch (const TBadFile& bad) {
                // A nested refusal is re-thrown with this record's name in front, so the message
                // shows where in the outer file the failure lies.
                Refuse(r.Name() + " holds a nested metafile: " + bad.message);
            }
            calls.push_back(std::move(call));
            break;
        }
        case TPrivate::Note: {
            TGdiCall call = Call(TGdiOp::Note);
            ReadText(r, at, call.Text);
            calls.push_back(std::move(call));
            break;
        }
        default: break;  // a newer private record: skipped
        }
    }

    // Dispatches one record by type; types that carry no call here are passed over, and creation
    // records only update the object table.
    void ReadRecord(const TRecord& r, std::vector<TGdiCall>& calls)
    {
        const auto l = [&r](std::size_t offset) { return r.L(offset); };
        switch (r.Type()) {
        // Refuse never returns, so this case does not fall into the next.
        case EMR_HEADER: Refuse(r.Name() + " is a second header");

        // Objects.
        case EMR_CREATEPEN: {
            TGdiObjectInfo info;
            info.Type = OBJ_PEN;
            // Pen layout: style at 12, width x at 16, colour at 24; the width's y at 20 is not
            // read.
            info.Style = r.U32(12);
            info.Width = l(16);
            // Colours keep only their low 24 bits.
            info.Color = r.U32(24) & 0xFFFFFF;
            Create(r, r.U32(8), std::move(info));
            break;
        }
        case EMR_EXTCREATEPEN: {
            TGdiObjectInfo info;
            info.Type = OBJ_EXTPEN;
            // Extended pen fields start at 28 after the four DIB fields, which are not read; the
            // style entries at 52 must fit the record.
            info.Style = r.U32(28);
            info.Width = l(32);
            info.PenBrushStyle = r.U32(36);
            info.Color = r.U32(40) & 0xFFFFFF;
            info.Hatch = l(44);
            const DWORD entries = r.U32(48);
            const std::uint8_t* p = r.Span(52, entries, 4, "style entries");
            for (DWORD i = 0; i < entries; ++i)
                info.StyleEntries.push_back(ReadLE32(p + 4 * i));
            Create(r, r.U32(8), std::move(info));
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            TGdiObjectInfo info;
            info.Type = OBJ_BRUSH;
            info.Style = r.U32(12);
            info.Color = r.U32(16) & 0xFFFFFF;
            info.Hatch = l(20);
            // Styles other than solid, null and hatched are turned into solid brushes.
            if (info.Style != BS_SOLID && info.Style != BS_NULL && info.Style != BS_HATCHED)
                info.Style = BS_SOLID;
            Create(r, r.U32(8), std::move(info));
            break;
        }
        case EMR_CREATEMONOBRUSH: PatternBrush(r, true); break;
        case EMR_CREATEDIBPATTERNBRUSHPT: PatternBrush(r, false); break;
        case EMR_EXTCREATEFONTINDIRECTW: {
            // The whole LOGFONTW at 12 must lie inside the record.
            const std::uint8_t* p = r.Span(12, 1, sizeof(LOGFONTW), "font");
            LOGFONTW wide;
            std::memcpy(&wide, p, sizeof wide);
            TGdiObjectInfo info;
            info.Type = OBJ_FONT;
            std::memcpy(&info.Font, &wide, offsetof(LOGFONTA, lfFaceName));
            std::size_t length = 0;
            // The face ends at its first zero unit or at 32 units, so a name with no terminator is
            // still bounded.
            while (length < LF_FACESIZE && wide.lfFaceName[length] != 0)
                ++length;
            const AnsiString face = WideToAnsi(std::u16string_view(wide.lfFaceName, length));
            // The converted face is cut to 31 bytes so the ANSI array keeps room for a terminator.
            std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), info.Font.lfFaceName);
            Create(r, r.U32(8), std::move(info));
            break;
        }
        case EMR_CREATEPALETTE: {
            // The version at 12 is not read; the entry count at 14 sets how many 4-byte entries
            // must follow from 16.
            const WORD count = r.U16(14);
            const std::uint8_t* p = r.Span(16, count, 4, "palette entries");
            TGdiObjectInfo info;
            info.Type = OBJ_PAL;
            for (WORD i = 0; i < count; ++i)
                info.Palette.push_back(PALETTEENTRY{p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]});
            Create(r, r.U32(8), std::move(info));
            break;
        }
        case EMR_DELETEOBJECT: {
            const DWORD index = r.U32(8);
            // Deleting a stock object is accepted and changes nothing; deleting an index that is
            // not in the table is refused.
            if ((index & kStockFlag) == 0 && objects_.erase(index) == 0)
                Refuse(r.Name() + " deletes object " + std::to_string(index) + ", which does not exist");
            break;
        }
        case EMR_SELECTOBJECT:
        case EMR_SELECTPALETTE: {
            TGdiCall call =
                r.Type() == EMR_SELECTPALETTE ? Call(TGdiOp::SelectPalette, {FALSE}) : Call(TGdiOp::SelectObject);
            call.Object = Object(r, r.U32(8));
            calls.push_back(std::move(call));
            break;
        }
        case EMR_REALIZEPALETTE: calls.push_back(Call(TGdiOp::RealizePalette)); break;

        // State.
        case EMR_SAVEDC: calls.push_back(Call(TGdiOp::SaveDC)); break;
        case EMR_RESTOREDC: calls.push_back(Call(TGdiOp::RestoreDC, {l(8)})); break;
        case EMR_SETBKCOLOR: calls.push_back(Call(TGdiOp::SetBkColor, {l(8)})); break;
        case EMR_SETTEXTCOLOR: calls.push_back(Call(TGdiOp::SetTextColor, {l(8)})); break;
        case EMR_SETBKMODE: calls.push_back(Call(TGdiOp::SetBkMode, {l(8)})); break;
        case EMR_SETTEXTALIGN: calls.push_back(Call(TGdiOp::SetTextAlign, {l(8)})); break;
        case EMR_SETROP2: calls.push_back(Call(TGdiOp::SetROP2, {l(8)})); break;
        case EMR_SETPOLYFILLMODE: calls.push_back(Call(TGdiOp::SetPolyFillMode, {l(8)})); break;
        case EMR_SETSTRETCHBLTMODE: calls.push_back(Call(TGdiOp::SetStretchBltMode, {l(8)})); break;
        case EMR_SETARCDIRECTION: calls.push_back(Call(TGdiOp::SetArcDirection, {l(8)})); break;
        case EMR_SETMITERLIMIT: calls.push_back(Call(TGdiOp::SetMiterLimit, {l(8)})); break;
        case EMR_SETMAPMODE: calls.push_back(Call(TGdiOp::SetMapMode, {l(8)})); break;
        case EMR_SETBRUSHORGEX: calls.push_back(Call(TGdiOp::SetBrushOrgEx, {l(8), l(12)})); break;
        case EMR_SETWINDOWORGEX: calls.push_back(Call(TGdiOp::SetWindowOrgEx, {l(8), l(12)})); break;
        case EMR_SETVIEWPORTORGEX: calls.push_back(Call(TGdiOp::SetViewportOrgEx, {l(8), l(12)})); break;
        case EMR_SETWINDOWEXTEX: calls.push_back(Call(TGdiOp::SetWindowExtEx, {l(8), l(12)})); break;
        case EMR_SETVIEWPORTEXTEX: calls.push_back(Call(TGdiOp::SetViewportExtEx, {l(8), l(12)})); break;
        case EMR_MOVETOEX: calls.push_back(Call(TGdiOp::MoveToEx, {l(8), l(12)})); break;

        // Clipping.
        case EMR_EXTSELECTCLIPRGN: {
            const DWORD bytes = r.U32(8);
            // Arguments: the mode at 12 and whether a region follows; a zero byte count gives no
            // region data.
            TGdiCall call = Call(TGdiOp::ExtSelectClipRgn, {l(12), bytes != 0});
            if (bytes != 0)
                call.Region = Region(r, 16, bytes);
            calls.push_back(std::move(call));
            break;
        }
        case EMR_INTERSECTCLIPRECT:
            calls.push_back(Call(TGdiOp::IntersectClipRect, {l(8), l(12), l(16), l(20)}));
            break;
        case EMR_EXCLUDECLIPRECT: calls.push_back(Call(TGdiOp::ExcludeClipRect, {l(8), l(12), l(16), l(20)})); break;
        case EMR_OFFSETCLIPRGN: calls.push_back(Call(TGdiOp::OffsetClipRgn, {l(8), l(12)})); break;

        // Paths.
        case EMR_BEGINPATH: calls.push_back(Call(TGdiOp::BeginPath)); break;
        case EMR_ENDPATH: calls.push_back(Call(TGdiOp::EndPath)); break;
        case EMR_ABORTPATH: calls.push_back(Call(TGdiOp::AbortPath)); break;
        case EMR_CLOSEFIGURE: calls.push_back(Call(TGdiOp::CloseFigure)); break;
        case EMR_FILLPATH: calls.push_back(Call(TGdiOp::FillPath)); break;
        case EMR_STROKEPATH: calls.push_back(Call(TGdiOp::StrokePath)); break;
        case EMR_STROKEANDFILLPATH: calls.push_back(Call(TGdiOp::StrokeAndFillPath)); break;
        case EMR_SELECTCLIPPATH: calls.push_back(Call(TGdiOp::SelectClipPath, {l(8)})); break;
        case EMR_WIDENPATH: calls.push_back(Call(TGdiOp::WidenPath)); break;
        case EMR_FLATTENPATH: calls.push_back(Call(TGdiOp::FlattenPath)); break;

        // Lines and shapes.
        case EMR_LINETO: calls.push_back(Call(TGdiOp::LineTo, {l(8), l(12)})); break;
        case EMR_POLYLINE: calls.push_back(Points(r, TGdiOp::Polyline, false, false)); break;
        case EMR_POLYLINE16: calls.push_back(Points(r, TGdiOp::Polyline, false, true)); break;
        case EMR_POLYLINETO: calls.push_back(Points(r, TGdiOp::PolylineTo, false, false)); break;
        case EMR_POLYLINETO16: calls.push_back(Points(r, TGdiOp::PolylineTo, false, true)); break;
        case EMR_POLYBEZIER: calls.push_back(Points(r, TGdiOp::PolyBezier, false, false)); break;
        case EMR_POLYBEZIER16: calls.push_back(Points(r, TGdiOp::PolyBezier, false, true)); break;
        case EMR_POLYBEZIERTO: calls.push_back(Points(r, TGdiOp::PolyBezierTo, false, false)); break;
        case EMR_POLYBEZIERTO16: calls.push_back(Points(r, TGdiOp::PolyBezierTo, false, true)); break;
        case EMR_POLYGON: calls.push_back(Points(r, TGdiOp::Polygon, false, false)); break;
        case EMR_POLYGON16: calls.push_back(Points(r, TGdiOp::Polygon, false, true)); break;
        case EMR_POLYPOLYLINE: calls.push_back(Points(r, TGdiOp::PolyPolyline, true, false)); break;
        case EMR_POLYPOLYLINE16: calls.push_back(Points(r, TGdiOp::PolyPolyline, true, true)); break;
        case EMR_POLYPOLYGON: calls.push_back(Points(r, TGdiOp::PolyPolygon, true, false)); break;
        case EMR_POLYPOLYGON16: calls.push_back(Points(r, TGdiOp::PolyPolygon, true, true)); break;
        case EMR_ARC:
        case EMR_ARCTO:
        case EMR_PIE:
        case EMR_CHORD: {
            const TGdiOp op = r.Type() == EMR_ARC     ? TGdiOp::Arc
                              : r.Type() == EMR_ARCTO ? TGdiOp::ArcTo
                              : r.Type() == EMR_PIE   ? TGdiOp::Pie
                                                      : TGdiOp::Chord;
            calls.push_back(Call(op, {l(8), l(12), l(16), l(20), l(24), l(28), l(32), l(36)}));
            break;
        }
        case EMR_RECTANGLE: calls.push_back(Call(TGdiOp::Rectangle, {l(8), l(12), l(16), l(20)})); break;
        case EMR_ELLIPSE: calls.push_back(Call(TGdiOp::Ellipse, {l(8), l(12), l(16), l(20)})); break;
        case EMR_ROUNDRECT: calls.push_back(Call(TGdiOp::RoundRect, {l(8), l(12), l(16), l(20), l(24), l(28)})); break;
        case EMR_FILLRGN:
        case EMR_FRAMERGN: {
            const bool frame = r.Type() == EMR_FRAMERGN;
            // FrameRgn takes the frame width and height at 32 and 36, and its region starts after
            // them at 40.
            TGdiCall call = frame ? Call(TGdiOp::FrameRgn, {l(32), l(36)}) : Call(TGdiOp::FillRgn);
            call.Object = Object(r, r.U32(28));
            // The region's byte size is read from 24 and checked against the record inside Region.
            call.Region = Region(r, frame ? 40 : 32, r.U32(24));
            calls.push_back(std::move(call));
            break;
        }
        case EMR_PAINTRGN:
        case EMR_INVERTRGN: {
            TGdiCall call = Call(r.Type() == EMR_PAINTRGN ? TGdiOp::PaintRgn : TGdiOp::InvertRgn);
            // Paint and invert records hold no brush, so their region starts at 28.
            call.Region = Region(r, 28, r.U32(24));
            calls.push_back(std::move(call));
            break;
        }
        case EMR_SETPIXELV: calls.push_back(Call(TGdiOp::SetPixelV, {l(8), l(12), l(16)})); break;

        // Blits and text.
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_ALPHABLEND:
        case EMR_TRANSPARENTBLT: Blit(r, calls); break;
        case EMR_STRETCHDIBITS:
        case EMR_SETDIBITSTODEVICE: DibCall(r, calls); break;
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW: Text(r, calls); break;
        case EMR_GDICOMMENT: Comment(r, calls); break;
        // Record types this reader has no case for, including ones it does not know, are passed
        // over without refusal.
        default: break;  // a record this reader does not use
        }
    }

    std::span<const std::uint8_t> data_;
    int depth_;
    // The metafile's length from the header; records are read only up to here.
    std::size_t end_ = 0;
    // Where the first record after the header begins.
    std::size_t headerSize_ = 0;
    // The header's handle count: valid table indexes are 1 up to one less than this.
    DWORD handles_ = 0;
    DWORD skip_ = 0;  // records still to pass over
    // Object descriptions by table index; entries are shared with the calls that select them, so
    // deleting or replacing an entry never changes a call already read.
    std::map<DWORD, std::shared_ptr<const TGdiObjectInfo>> objects_;
};

}  // namespace

// Returns the picture, or nullptr with `error` set to the refusal message; `error` is left alone
// on success, and only TBadFile is caught here.
std::shared_ptr<TEnhMetaPicture> ReadEnhMetaFileBytes(std::span<const std::uint8_t> data, std::string& error)
{
    try {
        return TReader(data, 0).Read();
    } catch (const TBadFile& bad) {
        error = bad.message;
        return nullptr;
    }
}
