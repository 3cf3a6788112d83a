// Enhanced metafiles: recording, playing into a rectangle, the file format
// and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/EmfFile.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/Recording.h"
#include "platform/rtl/Paths.h"
#include "tests/platform/gdi/MixedScene.h"
#include "tests/platform/gdi/TestCanvas.h"

namespace {

// A frame of w x h pixels at 96 dpi in 0.01 mm.
RECT FrameOf(int w, int h)
{
    // Each pixel is 2540/96 hundredths of a millimetre. Adding 48, half of 96, rounds to nearest:
    // 8 pixels give (20320 + 48) / 96 = 212.
    return RECT{0, 0, (w * 2540 + 48) / 96, (h * 2540 + 48) / 96};
}

HENHMETAFILE RecordScene(const TSceneSources& sources)
{
    const RECT frame = FrameOf(kSceneWidth, kSceneHeight);
    // The description is the application name and the picture name, each NUL-terminated, with a
    // second NUL ending the list. The null file name keeps the recording in memory.
    HDC meta = CreateEnhMetaFileA(nullptr, nullptr, &frame, "Tests\0Scene\0");
    DrawMixedScene(meta, sources);
    return CloseEnhMetaFile(meta);
}

// The pixels of a w x h part of a canvas.
std::vector<std::uint32_t> Part(const TTestCanvas& c, int x0, int y0, int w, int h)
{
    // Raw is row-major, so pixel (x, y) sits at y * width + x. The caller keeps the part inside
    // the canvas.
    const std::vector<std::uint32_t> all = c.Raw();
    std::vector<std::uint32_t> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            out.push_back(all[static_cast<std::size_t>(y * c.width + x)]);
    return out;
}

// How many pixels differ, for a readable failure.
int Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    // Pixels beyond the shorter vector count as differences too, so a size mismatch can never pass
    // as 0.
    return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

std::vector<std::uint8_t> BitsOf(HENHMETAFILE metafile)
{
    // The first call with no buffer returns the size. The second must copy exactly that many
    // bytes.
    std::vector<std::uint8_t> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    EXPECT_EQ(GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
    return bytes;
}

}  // namespace

TEST(EnhMetaFile, PlayedSceneEqualsDirectDrawingPixelForPixel)
{
    TSceneSources sources;
    TTestCanvas direct(kSceneWidth, kSceneHeight);
    DrawMixedScene(direct.dc, sources);

    HENHMETAFILE metafile = RecordScene(sources);
    ASSERT_NE(metafile, nullptr);
    TTestCanvas played(kSceneWidth, kSceneHeight);
    const RECT rect{0, 0, kSceneWidth, kSceneHeight};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, metafile, &rect));
    // Played into a rectangle equal to its own frame, the picture must match direct drawing in
    // every pixel.
    EXPECT_EQ(Differences(played.Raw(), direct.Raw()), 0);
    DeleteEnhMetaFile(metafile);
}

TEST(EnhMetaFile, PlayedAtAnOffsetTheSceneMovesByWholePixels)
{
    TSceneSources sources;
    TTestCanvas direct(kSceneWidth, kSceneHeight);
    DrawMixedScene(direct.dc, sources);

    HENHMETAFILE metafile = RecordScene(sources);
    // The canvas is 12 x 10 larger so the offset picture fits. Only the part at (7, 5) is
    // compared.
    TTestCanvas played(kSceneWidth + 12, kSceneHeight + 10);
    const RECT rect{7, 5, 7 + kSceneWidth, 5 + kSceneHeight};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, metafile, &rect));
    EXPECT_EQ(Differences(Part(played, 7, 5, kSceneWidth, kSceneHeight), direct.Raw()), 0);
    DeleteEnhMetaFile(metafile);
}

TEST(EnhMetaFile, SavedAndReadBackThePictureIsTheSame)
{
    TSceneSources sources;
    TTestCanvas direct(kSceneWidth, kSceneHeight);
    DrawMixedScene(direct.dc, sources);
    HENHMETAFILE metafile = RecordScene(sources);
    const std::vector<std::uint8_t> bytes = BitsOf(metafile);

    std::string error;
    HENHMETAFILE again = ReadEnhMetaFile(bytes, error);
    ASSERT_NE(again, nullptr) << error;
    // Re-serialising the read picture must give identical bytes.
    EXPECT_EQ(BitsOf(again), bytes);  // nothing lost that the file says
    TTestCanvas played(kSceneWidth, kSceneHeight);
    const RECT rect{0, 0, kSceneWidth, kSceneHeight};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, again, &rect));
    EXPECT_EQ(Differences(played.Raw(), direct.Raw()), 0);

    // Through a file.
    const TTempFile file("metafile");
    // CopyEnhMetaFileA writes the bytes to the named file and returns a further handle.
    // GetEnhMetaFileA then loads that file as a fourth one.
    HENHMETAFILE copy = CopyEnhMetaFileA(metafile, file.Name().c_str());
    ASSERT_NE(copy, nullptr);
    HENHMETAFILE loaded = GetEnhMetaFileA(file.Name().c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(BitsOf(loaded), bytes);
    // Every one of the four handles is independent and must delete on its own.
    for (HENHMETAFILE m : {metafile, again, copy, loaded})
        EXPECT_TRUE(DeleteEnhMetaFile(m));
}

namespace {

// A metafile of a w x h pixel frame drawn by `draw`.
template <class Draw>
HENHMETAFILE Picture(int w, int h, Draw&& draw)
{
    const RECT frame = FrameOf(w, h);
    // No reference DC and no description, only the frame.
    HDC meta = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    draw(meta);
    return CloseEnhMetaFile(meta);
}

}  // namespace

TEST(EnhMetaFile, PlayedIntoALargerRectangleItScalesCoordinatesAndText)
{
    HENHMETAFILE m = Picture(8, 8, [](HDC dc) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 1, 1, 4, 3);
        HFONT font = CreateFontA(-4, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TestFontFaceName);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 4, 4, "A", 1);
        SelectObject(dc, old);
        DeleteObject(font);
    });
    TTestCanvas c(16, 16);
    const RECT rect{0, 0, 16, 16};
    // The 8 x 8 frame played into 16 x 16 doubles both axes. Rectangle (1,1)-(4,3) covers logical
    // columns 1..3 and rows 1..2, which is device columns 2..7 and rows 2..5. The text at logical
    // (4, 4) starts at device (8, 8), so its box rows 1..5 become rows 9..13.
    ASSERT_TRUE(PlayEnhMetaFile(c.dc, m, &rect));
    // The rectangle doubles; the 4-pixel test font becomes an 8-pixel one:
    // a 4-column box on rows 1..5 of its cell (ascent 6).
    EXPECT_EQ(c.Picture(), (std::vector<std::string>{
                               "................",
                               "................",
                               "..######........",
                               "..######........",
                               "..######........",
                               "..######........",
                               "................",
                               "................",
                               "................",
                               "........###.....",
                               "........###.....",
                               "........###.....",
                               "........###.....",
                               "........###.....",
                               "................",
                               "................",
                           }));
    DeleteEnhMetaFile(m);
}

TEST(EnhMetaFile, PlayingStaysInsideTheClipAndLeavesTheDcAsItWas)
{
    HENHMETAFILE m = Picture(8, 8, [](HDC dc) {
        // The picture resets its clip, changes the mapping and origin, and leaves an uneven save
        // stack. None of this may reach the target DC.
        SelectClipRgn(dc, nullptr);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetViewportOrgEx(dc, 1, 0, nullptr);
        SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, -1, 0, 9, 9);  // white: the default brush, not the DC's
        SaveDC(dc);
        SaveDC(dc);
        RestoreDC(dc, 1);
    });
    TTestCanvas c(8, 4, 32, kRed);
    // The target clip (2,1)-(6,3) must still bound the played drawing, even though the picture
    // reset its own clip. Only those four columns of two rows come out white.
    IntersectClipRect(c.dc, 2, 1, 6, 3);
    HBRUSH blue = CreateSolidBrush(kBlue);
    HGDIOBJ oldBrush = SelectObject(c.dc, blue);
    // The canvas's own brush is blue. The white rectangle shows playback starts from default
    // objects rather than the target's.
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    const RECT rect{0, 0, 8, 8};
    ASSERT_TRUE(PlayEnhMetaFile(c.dc, m, &rect));
    EXPECT_EQ(c.Picture(), (std::vector<std::string>{"rrrrrrrr", "rr....rr", "rr....rr", "rrrrrrrr"}));
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 1, 6, 3}));
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), blue);
    // A first SaveDC returns 1 only when the stack is empty, so playback left no saved states
    // behind.
    EXPECT_EQ(SaveDC(c.dc), 1);  // no state left on the stack
    SelectObject(c.dc, oldBrush);
    DeleteObject(blue);
    DeleteEnhMetaFile(m);
}

TEST(EnhMetaFile, HeaderAndDescriptionDescribeThePicture)
{
    HDC reference = CreateRecordingDC(800, 600, 120);
    // At 120 ppi the 2540 x 1270 frame is 120 x 60 pixels.
    const RECT frame{0, 0, 2540, 1270};  // 1 x 0.5 inch: 120 x 60 pixels here
    HDC meta = CreateEnhMetaFileA(reference, nullptr, &frame, "App\0Chart\0");
    EXPECT_EQ(GetObjectType(meta), OBJ_ENHMETADC);
    EXPECT_EQ(GetDeviceCaps(meta, LOGPIXELSX), 120);
    Rectangle(meta, 0, 0, 10, 10);
    HENHMETAFILE m = CloseEnhMetaFile(meta);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetObjectType(m), OBJ_ENHMETAFILE);
    ENHMETAHEADER h;
    EXPECT_EQ(GetEnhMetaFileHeader(m, sizeof h, &h), sizeof h);
    EXPECT_EQ(h.iType, 1U);
    EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
    // Frame and bounds are inclusive, so each far edge is one less. The bounds are the frame in
    // reference pixels (0..119, 0..59), not the 10 x 10 rectangle drawn.
    EXPECT_EQ(h.rclFrame, (RECT{0, 0, 2539, 1269}));
    EXPECT_EQ(h.rclBounds, (RECT{0, 0, 119, 59}));
    EXPECT_EQ(h.szlDevice, (SIZE{800, 600}));
    // The sizes come from the reference device: 800 / 120 inches x 25.4 = 169.33 mm and 600 / 120
    // x 25.4 = 127 mm. They are truncated to 169 x 127 in millimetres and kept as 169333 x 127000
    // in micrometres.
    EXPECT_EQ(h.szlMillimeters, (SIZE{169, 127}));
    EXPECT_EQ(h.szlMicrometers, (SIZE{169333, 127000}));
    EXPECT_EQ(h.nRecords, 3U);  // header, rectangle, end
    EXPECT_EQ(h.nBytes, GetEnhMetaFileBits(m, 0, nullptr));
    // 11 UTF-16 units: "App", NUL, "Chart", NUL, and the final NUL.
    EXPECT_EQ(h.nDescription, 11U);
    // The first call with no buffer returns the length in characters to allocate.
    std::u16string description(GetEnhMetaFileDescriptionW(m, 0, nullptr), u'\0');
    EXPECT_EQ(GetEnhMetaFileDescriptionW(m, static_cast<UINT>(description.size()), description.data()), 11U);
    EXPECT_EQ(description, std::u16string(u"App\0Chart\0\0", 11));
    DeleteEnhMetaFile(m);
    DeleteDC(reference);
}

TEST(EnhMetaFile, BadHandlesAndArgumentsFailWithTheirErrorNumbers)
{
    TTestCanvas c(4, 4);
    HENHMETAFILE m = Picture(4, 4, [](HDC dc) { LineTo(dc, 2, 2); });
    const RECT rect{0, 0, 4, 4};
    const struct {
        const char* name;
        std::function<bool()> call;
        unsigned error;
    } cases[] = {
        {"play a null metafile", [&] { return PlayEnhMetaFile(c.dc, nullptr, &rect) != FALSE; }, ERROR_INVALID_HANDLE},
        {"play on a null DC", [&] { return PlayEnhMetaFile(nullptr, m, &rect) != FALSE; }, ERROR_INVALID_HANDLE},
        {"play without a rectangle", [&] { return PlayEnhMetaFile(c.dc, m, nullptr) != FALSE; },
         ERROR_INVALID_PARAMETER},
        {"close a memory DC", [&] { return CloseEnhMetaFile(c.dc) != nullptr; }, ERROR_INVALID_HANDLE},
        {"read a missing file", [&] { return GetEnhMetaFileA("no such folder/none.emf") != nullptr; },
         ERROR_FILE_NOT_FOUND},
        {"read no bytes", [&] { return SetEnhMetaFileBits(0, reinterpret_cast<const BYTE*>("")) != nullptr; },
         ERROR_INVALID_DATA},
        {"copy to a folder that is not there",
         [&] { return CopyEnhMetaFileA(m, "no such folder/copy.emf") != nullptr; }, ERROR_WRITE_FAULT},
        {"record to a folder that is not there",
         [&] { return CreateEnhMetaFileA(nullptr, "no such folder/x.emf", nullptr, nullptr) != nullptr; },
         ERROR_WRITE_FAULT},
        {"the header of a DC",
         [&] { return GetEnhMetaFileHeader(reinterpret_cast<HENHMETAFILE>(c.dc), 0, nullptr) != 0; },
         ERROR_INVALID_HANDLE},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Clearing the error first ensures each case sets its own number rather than passing on a
        // stale one.
        SetLastError(0);
        EXPECT_FALSE(test.call());
        EXPECT_EQ(GetLastError(), test.error);
    }
    EXPECT_TRUE(DeleteEnhMetaFile(m));
    SetLastError(0);
    // A metafile handle that has already been deleted is invalid for a second delete.
    EXPECT_FALSE(DeleteEnhMetaFile(m));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // DeleteObject refuses a DC, which must go through DeleteDC.
    EXPECT_FALSE(DeleteObject(c.dc));
}

namespace {

void Append32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    // Grows the buffer by one word, then writes the value into those last 4 bytes.
    bytes.resize(bytes.size() + 4);
    Put32(bytes, bytes.size() - 4, value);
}

// The bytes of a metafile with a header (108 bytes, one object slot) and
// the given records, then EMR_EOF.
std::vector<std::uint8_t> FileWith(const std::vector<std::vector<std::uint32_t>>& records, bool end = true)
{
    std::vector<std::uint8_t> bytes;
    // 27 words make the 108-byte header. Its byte and record counts are 0 here and patched below.
    // Its handle count of 2 gives the one slot the comment above mentions.
    const std::vector<std::uint32_t> header{1, 108, 0, 0, 9,  9,  0,  0,  264, 264, 0x464D4520, 0x10000, 0,    0,
                                            2, 0,   0, 0, 96, 96, 25, 25, 0,   0,   0,          25400,   25400};
    for (std::uint32_t v : header)
        Append32(bytes, v);
    // The header is the first record.
    std::uint32_t count = 1;
    for (const auto& r : records) {
        for (std::uint32_t v : r)
            Append32(bytes, v);
        ++count;
    }
    if (end) {
        // An EMR_EOF of 20 bytes with no palette entries.
        for (std::uint32_t v : {14U, 20U, 0U, 16U, 20U})
            Append32(bytes, v);
        ++count;
    }
    // Bytes 48 and 52 are header words 12 and 13: the total size in bytes and the record count,
    // including header and end.
    Put32(bytes, 48, static_cast<std::uint32_t>(bytes.size()));
    Put32(bytes, 52, count);
    return bytes;
}

}  // namespace

TEST(EnhMetaFile, ReadsTheRecordsOfOtherProgramsItKnows)
{
    // A 16-bit polyline (two points per record word), a record it does not
    // use (EMR_SETICMMODE) and a stock object.
    const std::vector<std::uint8_t> bytes = FileWith({
        {98, 12, 1},
        {37, 12, 0x80000007},
        {87, 40, 0, 0, 9, 9, 3, 0x00010001, 0x00050008, 0xFFFF0002},
    });
    std::string error;
    HENHMETAFILE m = ReadEnhMetaFile(bytes, error);
    ASSERT_NE(m, nullptr) << error;

    HDC dc = CreateRecordingDC(10, 10);
    const RECT rect{0, 0, 10, 10};
    ASSERT_TRUE(PlayEnhMetaFile(dc, m, &rect));
    // The played metafile shows up as one nested call holding the picture's calls. The ICM record
    // is skipped and does not appear in the dump.
    const TGdiCall& played = GetDCRecording(dc)->Calls.at(0);
    ASSERT_NE(played.Picture, nullptr);
    EXPECT_EQ(DumpGdiCalls(played.Picture->Calls), "SelectObject(pen BLACK_PEN)\n"
                                                   "Polyline([(1,1) (8,5) (2,-1)])\n");
    DeleteDC(dc);
    DeleteEnhMetaFile(m);
}

TEST(EnhMetaFile, MalformedBytesAreRefusedWithTheReason)
{
    std::vector<std::uint8_t> shortHeader = FileWith({});
    shortHeader.resize(50);
    std::vector<std::uint8_t> badSignature = FileWith({});
    badSignature[40] = 'X';
    std::vector<std::uint8_t> bigger = FileWith({});
    // The file built above holds 128 bytes, the 108-byte header plus the 20-byte end record.
    // Claiming 4000 therefore overstates it.
    Put32(bigger, 48, 4000);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"too short", shortHeader, "The data is too short for a metafile header (50 bytes)"},
        {"no signature", badSignature, "The header lacks the metafile signature \" EMF\""},
        {"size beyond the data", bigger, "The header says the metafile is 4000 bytes; the data holds 128"},
        {"no end", FileWith({{33, 8}}, false), "The metafile ends after 2 records without EMR_EOF"},
        {"odd record size", FileWith({{33, 10, 0}}),
         "record 1 (type 33) has the size 10, which is not a multiple of 4 of at least 8"},
        {"record past the end", FileWith({{33, 400}}),
         "record 1 (type 33) has the size 400, which runs past the end of the metafile"},
        {"short fields", FileWith({{54, 12, 1}}),
         "record 1 (type 54) is 12 bytes, shorter than its 16 bytes of fields"},
        {"too many points", FileWith({{4, 36, 0, 0, 9, 9, 9, 1, 1}}),
         "record 1 (type 4): its points (9 at offset 28) run past its end"},
        {"unknown object", FileWith({{37, 12, 1}}), "record 1 (type 37) uses object 1, which does not exist"},
        {"object outside the table", FileWith({{39, 24, 5, 0, 0, 0}}),
         "record 1 (type 39) creates object 5 outside the header's table of 2"},
        {"figure sizes", FileWith({{7, 48, 0, 0, 9, 9, 2, 3, 1, 1, 0, 0, 1, 1}}),
         "record 1 (type 7): its figure sizes add up to 2, not 3"},
        {"second header", FileWith({{1, 8}}), "record 1 (type 1) is a second header"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string error;
        SetLastError(0);
        EXPECT_EQ(ReadEnhMetaFile(test.bytes, error), nullptr);
        EXPECT_EQ(error, test.error);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
}

TEST(EnhMetaFile, AMetafilePlayedIntoAnotherIsKeptAndPlaysTheSame)
{
    HENHMETAFILE inner = Picture(8, 8, [](HDC dc) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Ellipse(dc, 1, 1, 7, 7);
    });
    // The outer recording plays the inner picture into two halves. The nesting must survive
    // recording, serialising and reading back.
    HENHMETAFILE outer = Picture(16, 8, [inner](HDC dc) {
        const RECT left{0, 0, 8, 8};
        const RECT right{8, 0, 16, 8};
        PlayEnhMetaFile(dc, inner, &left);
        PlayEnhMetaFile(dc, inner, &right);
    });
    TTestCanvas direct(16, 8);
    const RECT left{0, 0, 8, 8};
    const RECT right{8, 0, 16, 8};
    PlayEnhMetaFile(direct.dc, inner, &left);
    PlayEnhMetaFile(direct.dc, inner, &right);
    std::string error;
    const std::vector<std::uint8_t> bytes = BitsOf(outer);
    HENHMETAFILE again = ReadEnhMetaFile(bytes, error);
    ASSERT_NE(again, nullptr) << error;
    for (HENHMETAFILE m : {outer, again}) {
        TTestCanvas played(16, 8);
        const RECT all{0, 0, 16, 8};
        ASSERT_TRUE(PlayEnhMetaFile(played.dc, m, &all));
        // Both the recorded outer picture and its read-back copy must match the inner picture
        // played twice directly.
        EXPECT_EQ(played.Picture(), direct.Picture());
    }
    for (HENHMETAFILE m : {inner, outer, again})
        DeleteEnhMetaFile(m);
}

TEST(EnhMetaFile, WithoutAFrameThePictureIsTheReferenceDevice)
{
    HDC reference = CreateRecordingDC(40, 30);
    // Without a frame the recording takes the reference device's size: its clip box is the whole
    // 40 x 30.
    HDC meta = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
    RECT box;
    EXPECT_EQ(GetClipBox(meta, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 40, 30}));
    HENHMETAFILE m = CloseEnhMetaFile(meta);
    ENHMETAHEADER h;
    GetEnhMetaFileHeader(m, sizeof h, &h);
    EXPECT_EQ(h.rclBounds, (RECT{0, 0, 39, 29}));
    // FrameOf(40, 30) is {0, 0, 1058, 794}; the header keeps it inclusive, one less on each far
    // edge.
    EXPECT_EQ(h.rclFrame, (RECT{0, 0, 1057, 793}));
    DeleteEnhMetaFile(m);
    DeleteDC(reference);
}

TEST(EnhMetaFile, RectangleFillsAreWrittenForOtherProgramsTooAndReadOnce)
{
    HENHMETAFILE m = Picture(8, 8, [](HDC dc) {
        const RECT r{1, 1, 5, 5};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        InvertRect(dc, &r);
    });
    const std::vector<std::uint8_t> bytes = BitsOf(m);
    std::vector<std::uint32_t> types;
    // Walks the raw records by their size fields to list their types.
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        std::memcpy(&type, bytes.data() + at, 4);
        std::memcpy(&size, bytes.data() + at + 4, 4);
        types.push_back(type);
        at += size;
    }
    // Header, comment + EMR_FILLRGN, comment + EMR_INVERTRGN, end.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{1, 70, 71, 70, 73, 14}));
    std::string error;
    const std::shared_ptr<TEnhMetaPicture> picture = ReadEnhMetaFileBytes(bytes, error);
    ASSERT_NE(picture, nullptr) << error;
    // Reading yields one call per fill, not one for the comment and another for its region record.
    EXPECT_EQ(DumpGdiCalls(picture->Calls), "FillRect(1, 1, 5, 5, brush GRAY_BRUSH)\nInvertRect(1, 1, 5, 5)\n");
    DeleteEnhMetaFile(m);
}

TEST(EnhMetaFile, BlendsAndKeyedBlitsPlayWhateverTheirAlphaOrKey)
{
    // Alpha 0xF0 and key 0xF00000 look like an operation that reads no
    // source; they are not operations and must play as recorded.
    TTestCanvas source(4, 4);
    source.Noise(5);
    const auto draw = [&source](HDC dc) {
        BLENDFUNCTION blend;
        blend.SourceConstantAlpha = 0xF0;
        AlphaBlend(dc, 0, 0, 4, 4, source.dc, 0, 0, 4, 4, blend);
        TransparentBlt(dc, 4, 0, 4, 4, source.dc, 0, 0, 4, 4, 0xF00000);
    };
    TTestCanvas direct(8, 4);
    draw(direct.dc);
    HENHMETAFILE m = Picture(8, 4, draw);
    TTestCanvas played(8, 4);
    const RECT rect{0, 0, 8, 4};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, m, &rect));
    EXPECT_EQ(played.Raw(), direct.Raw());
    // A played picture that still matched direct drawing but was all white would mean neither blit
    // drew; this rules that out.
    EXPECT_NE(played.At(1, 1), kWhite);
    DeleteEnhMetaFile(m);
}
