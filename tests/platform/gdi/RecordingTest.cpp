// The recording canvas: which calls are logged, with which arguments and
// state, recording DCs, recorders attached to drawing DCs, and playing a
// recording back.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Recording.h"
#include "tests/platform/gdi/MixedScene.h"

namespace {

// Returns a new font of the test face, which the caller must delete. The height is negated so it
// is read as the character height rather than the cell height, so height 11 appears as -11 in the
// state dumps.
HFONT RecordingTestFont(int height = 13)
{
    return CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TestFontFaceName);
}

// A recording DC for one test.
struct TRecorded {
    // Members are initialised in declaration order, dc before log, so GetDCRecording receives the
    // DC just created. The 200 x 100 size is what the screen-like answers below are checked
    // against.
    TRecorded() : dc(CreateRecordingDC(200, 100)), log(GetDCRecording(dc)) {}
    // Deleting the DC is the only cleanup done here; log is obtained from the DC and is not
    // deleted by this struct.
    ~TRecorded() { DeleteDC(dc); }
    TRecorded(const TRecorded&) = delete;
    TRecorded& operator=(const TRecorded&) = delete;
    // With default options the dump lists state-setting calls such as SelectObject and appends no
    // state snapshot, as the first test's expected text shows.
    [[nodiscard]] std::string Dump(TGdiDumpOptions options = {}) const { return DumpGdiCalls(log->Calls, options); }

    HDC dc;
    TGdiRecording* log;
};

}  // namespace

TEST(TGdiRecording, LogsEveryCallWithItsArgumentsInOrder)
{
    TRecorded r;
    // The pen is red, RGB(255, 0, 0), but it is dumped as 0x0000FF because the dump prints the
    // COLORREF value, whose low byte holds red.
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(r.dc, pen);
    SetBkMode(r.dc, TRANSPARENT);
    Rectangle(r.dc, 10, 10, 50, 40);
    MoveToEx(r.dc, 1, 2, nullptr);
    LineTo(r.dc, 30, 4);
    const POINT triangle[] = {{0, 0}, {8, 0}, {4, 6}};
    Polygon(r.dc, triangle, 3);
    // The text is 8 characters long including both quotes; the dump escapes each quote with a
    // backslash.
    TextOutA(r.dc, 5, 6, "Hi \"you\"", 8);
    const RECT box{1, 2, 3, 4};
    // A system colour index plus one, cast to a brush handle. COLOR_WINDOW is 5, so the dump names
    // it COLOR+5 together with the colour it resolves to.
    FillRect(r.dc, &box, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
    // Restoring the old pen is recorded too, and on a fresh DC the old pen is the stock BLACK_PEN.
    // DeleteObject on the next line does not appear in the dump.
    SelectObject(r.dc, old);
    DeleteObject(pen);
    SetROP2(r.dc, R2_NOTXORPEN);
    PatBlt(r.dc, 0, 0, 5, 5, PATINVERT);
    EXPECT_EQ(r.Dump(), "SelectObject(pen PS_DOT 1 0x0000FF)\n"
                        "SetBkMode(TRANSPARENT)\n"
                        "Rectangle(10, 10, 50, 40)\n"
                        "MoveToEx(1, 2)\n"
                        "LineTo(30, 4)\n"
                        "Polygon([(0,0) (8,0) (4,6)])\n"
                        "TextOutA(5, 6, \"Hi \\\"you\\\"\")\n"
                        "FillRect(1, 2, 3, 4, brush COLOR+5 0xFFFFFF)\n"
                        "SelectObject(pen BLACK_PEN)\n"
                        "SetROP2(R2_NOTXORPEN)\n"
                        "PatBlt(0, 0, 5, 5, PATINVERT)\n");
    // The readable structure says the same.
    const std::vector<const TGdiCall*> lines = r.log->Find(TGdiOp::LineTo);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0]->Args, (std::vector<LONG>{30, 4}));
    // Calls[5] is the Polygon call, because indices 0 to 4 are SelectObject, SetBkMode, Rectangle,
    // MoveToEx and LineTo.
    EXPECT_EQ(r.log->Calls[5].Points, (std::vector<POINT>{{0, 0}, {8, 0}, {4, 6}}));
}

TEST(TGdiRecording, DrawingCallsCarryTheStateTheyDrawWith)
{
    TRecorded r;
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(r.dc, hatch);
    HFONT font = RecordingTestFont(11);
    HGDIOBJ oldFont = SelectObject(r.dc, font);
    // The text colour RGB(1, 2, 3) shows as 0x030201 in the snapshot, for the same byte-order
    // reason as the pen colour in the first test.
    SetTextColor(r.dc, RGB(1, 2, 3));
    SetROP2(r.dc, R2_XORPEN);
    IntersectClipRect(r.dc, 5, 5, 20, 20);
    // Ellipse is drawn while the IntersectClipRect clip is in force, so its snapshot shows that
    // rectangle. The clip is removed before LineTo, whose snapshot shows clip none.
    Ellipse(r.dc, 0, 0, 10, 10);
    SelectClipRgn(r.dc, nullptr);
    SelectObject(r.dc, GetStockObject(DC_PEN));
    SetDCPenColor(r.dc, RGB(9, 9, 9));
    // TA_BASELINE has the value 24, which is why the LineTo snapshot reads align 24.
    SetTextAlign(r.dc, TA_BASELINE);
    LineTo(r.dc, 3, 3);
    TGdiDumpOptions options;
    // Dropping state calls hides SelectObject, SetTextColor, IntersectClipRect and the other
    // setters, and State appends each drawing call's snapshot after " | ".
    options.StateCalls = false;
    options.State = true;
    EXPECT_EQ(r.Dump(options),
              "Ellipse(0, 0, 10, 10) | pen BLACK_PEN brush BS_HATCHED HS_CROSS 0xFF0000 font \"MG Test Fixed\" -11 "
              "text 0x030201 bk OPAQUE 0xFFFFFF rop R2_XORPEN align 0 clip {(5,5,20,20)}\n"
              "LineTo(3, 3) | pen DC_PEN 0x090909 brush BS_HATCHED HS_CROSS 0xFF0000 font \"MG Test Fixed\" -11 "
              "text 0x030201 bk OPAQUE 0xFFFFFF rop R2_XORPEN align 24 clip none\n");
    // The previous objects are restored before the created ones are deleted, so neither is still
    // selected when it is deleted.
    SelectObject(r.dc, oldBrush);
    SelectObject(r.dc, oldFont);
    DeleteObject(hatch);
    DeleteObject(font);
}

TEST(TGdiRecording, ACallIsOneRecordWhateverItCallsInside)
{
    TRecorded r;
    const POINT points[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    const DWORD sizes[] = {2, 2};
    HRGN region = CreateRectRgn(0, 0, 4, 4);
    // A 1 x 1, 32-bit header for SetDIBitsToDevice; every other header field stays zero from
    // value-initialisation.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biBitCount = 32;
    const std::uint32_t pixel = 0x00FF00;
    // Each entry pairs a call with the op it must log. Selecting a region with SelectObject is
    // expected to log as SelectClipRgn, not as SelectObject.
    const struct {
        const char* name;
        std::function<void()> call;
        TGdiOp op;
    } cases[] = {
        {"Polygon", [&] { Polygon(r.dc, points, 4); }, TGdiOp::Polygon},
        {"PolyPolyline", [&] { PolyPolyline(r.dc, points, sizes, 2); }, TGdiOp::PolyPolyline},
        {"ArcTo", [&] { ArcTo(r.dc, 0, 0, 10, 10, 10, 5, 0, 5); }, TGdiOp::ArcTo},
        {"SetPixelV", [&] { SetPixelV(r.dc, 1, 1, 0); }, TGdiOp::SetPixelV},
        {"SelectObject(region)", [&] { SelectObject(r.dc, region); }, TGdiOp::SelectClipRgn},
        {"SetDIBitsToDevice", [&] { SetDIBitsToDevice(r.dc, 0, 0, 1, 1, 0, 0, 0, 1, &pixel, &info, DIB_RGB_COLORS); },
         TGdiOp::SetDIBitsToDevice},
        {"BitBlt", [&] { BitBlt(r.dc, 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS); }, TGdiOp::BitBlt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared before each case, so the size check shows that one call adds exactly
        // one record.
        r.log->Clear();
        c.call();
        ASSERT_EQ(r.log->Calls.size(), 1U);
        EXPECT_EQ(r.log->Calls[0].Op, c.op);
    }
    DeleteObject(region);
}

TEST(TGdiRecording, QueriesAreNotRecorded)
{
    TRecorded r;
    SIZE size;
    RECT box;
    (void)GetTextExtentPoint32A(r.dc, "abc", 3, &size);
    (void)GetClipBox(r.dc, &box);
    (void)GetPixel(r.dc, 1, 1);
    (void)GetDeviceCaps(r.dc, HORZRES);
    POINT p;
    GetCurrentPositionEx(r.dc, &p);
    // None of the five queries (text extent, clip box, pixel, device caps, current position) adds
    // a record.
    EXPECT_TRUE(r.log->Calls.empty());
}

TEST(TGdiRecording, RecordingDcAnswersLikeAScreenOfItsSize)
{
    TRecorded r;
    EXPECT_EQ(GetDeviceCaps(r.dc, HORZRES), 200);
    EXPECT_EQ(GetDeviceCaps(r.dc, VERTRES), 100);
    EXPECT_EQ(GetDeviceCaps(r.dc, LOGPIXELSY), 96);
    RECT box;
    EXPECT_EQ(GetClipBox(r.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 200, 100}));
    // The recording DC holds no pixels, so reading one gives CLR_INVALID.
    EXPECT_EQ(GetPixel(r.dc, 1, 1), CLR_INVALID);

    // Text is measured and moves the current position, with no pixels.
    HFONT font = RecordingTestFont();
    HGDIOBJ old = SelectObject(r.dc, font);
    RECT text{0, 0, 100, 50};
    // DrawTextA returns the text height: two lines with the 13-high default test font give 2 x 13
    // = 26.
    EXPECT_EQ(DrawTextA(r.dc, "one\ntwo", -1, &text, 0), 26);
    SetTextAlign(r.dc, TA_UPDATECP);
    MoveToEx(r.dc, 10, 10, nullptr);
    // With TA_UPDATECP, TextOutA ignores (0, 0) and starts at the current position (10, 10). The
    // four characters advance it to x 34, so each is 24 / 4 = 6 wide in this font.
    EXPECT_TRUE(TextOutA(r.dc, 0, 0, "abcd", 4));
    POINT p;
    GetCurrentPositionEx(r.dc, &p);
    EXPECT_EQ(p, (POINT{34, 10}));
    SelectObject(r.dc, old);
    DeleteObject(font);

    // It keeps its own recording.
    TGdiRecording other;
    // A recording DC can neither take a second recorder nor drop its own, so both calls fail.
    EXPECT_FALSE(StartRecording(r.dc, &other));
    EXPECT_FALSE(StopRecording(r.dc));
    // A zero width is refused, and a null DC is returned.
    EXPECT_EQ(CreateRecordingDC(0, 10), nullptr);
}

TEST(TGdiRecording, AnAttachedRecorderLeavesTheDrawing)
{
    TTestCanvas c(6, 4);
    // The false argument means no state snapshots are taken, which the State check below relies
    // on.
    TGdiRecording log(false);
    ASSERT_TRUE(StartRecording(c.dc, &log));
    // A second StartRecording fails while a recorder is already attached to this DC.
    EXPECT_FALSE(StartRecording(c.dc, &log));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    Rectangle(c.dc, 1, 1, 5, 3);
    ASSERT_TRUE(StopRecording(c.dc));
    // This rectangle is drawn after recording stopped, so it appears in the picture as the '#' at
    // (0, 0) but not in the log.
    Rectangle(c.dc, 0, 0, 1, 1);
    EXPECT_EQ(c.Picture(), (std::vector<std::string>{"#.....", ".####.", ".####.", "......"}));
    EXPECT_EQ(DumpGdiCalls(log.Calls), "SelectObject(brush BLACK_BRUSH)\nRectangle(1, 1, 5, 3)\n");
    EXPECT_EQ(log.Calls[1].State, nullptr);  // no snapshots asked for
    // StopRecording fails once no recorder is attached.
    EXPECT_FALSE(StopRecording(c.dc));
}

TEST(TGdiRecording, BlitsKeepTheSourcePixelsTheyRead)
{
    TTestCanvas source(10, 10);
    // Seeded noise gives the source fixed, varied content.
    source.Noise(3);
    TRecorded r;
    BitBlt(r.dc, 0, 0, 4, 3, source.dc, 8, 2, SRCCOPY);
    ASSERT_EQ(r.log->Calls.size(), 1U);
    const TGdiBits& bits = *r.log->Calls[0].Bits;
    // Only the part on the source: columns 8..9, rows 2..4.
    EXPECT_EQ(bits.Width(), 2);
    EXPECT_EQ(bits.Height(), 3);
    EXPECT_EQ(bits.SrcX, 0);
    EXPECT_EQ(bits.SrcY, 0);
    EXPECT_EQ(bits.SrcWidth, 4);
    EXPECT_EQ(bits.SrcHeight, 3);
    // The dump shows the requested 4 x 3 blit and the saved source as 2 x 3 pixels of 32 bits.
    EXPECT_EQ(DumpGdiCall(r.log->Calls[0]), "BitBlt(0, 0, 4, 3, 8, 2, SRCCOPY, source 2x3x32)");
}

TEST(TGdiRecording, PlayingARecordingEqualsDrawingDirectly)
{
    TSceneSources sources;
    TTestCanvas direct(kSceneWidth, kSceneHeight);
    DrawMixedScene(direct.dc, sources);
    TRecorded r;
    DrawMixedScene(r.dc, sources);
    TTestCanvas played(kSceneWidth, kSceneHeight);
    // Playback onto a fresh canvas must give the same raw pixels as drawing the scene directly
    // with the same sources.
    ASSERT_TRUE(PlayGdiCalls(played.dc, r.log->Calls));
    EXPECT_EQ(played.Raw(), direct.Raw());
    // The DC is left as it was, and the objects made for the play are gone.
    EXPECT_EQ(SaveDC(played.dc), 1);
    // The stock pen is selected again, so no pen made for playback is still selected.
    EXPECT_EQ(GetCurrentObject(played.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
}

TEST(TGdiRecording, PlayingOntoARecordingDcRecordsTheCallsAgain)
{
    TRecorded first;
    SetBkColor(first.dc, RGB(1, 2, 3));
    Ellipse(first.dc, 1, 2, 3, 4);
    TRecorded second;
    // Each played call is logged again by the second recording DC, so the two dumps match.
    ASSERT_TRUE(PlayGdiCalls(second.dc, first.log->Calls));
    EXPECT_EQ(second.Dump(), first.Dump());
}
