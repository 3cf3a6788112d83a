// The chart library's texts: English at start-up, the quoted ones byte for
// byte, one line break in the two-line captions, and TeeSetEnglish.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/Teeproco.h"

namespace {

// Each test starts the text unit afresh in SetUp and shuts it down in TearDown, so the texts and
// language flags one test assigns do not carry over into the next.
class TeeprocoTest : public ::testing::Test {
protected:
    void SetUp() override { TeeproCoInit(); }
    void TearDown() override { TeeproCoShutdown(); }
};

TEST_F(TeeprocoTest, QuotedTextsByteForByte)
{
    // Each entry pairs a global text, read through its address, with the exact bytes it must hold,
    // escapes such as \xB0, \r and the doubled %% included.
    const struct {
        const AnsiString* text;
        const char* expected;
    } cases[] = {
        {&TeeMsg_LoadChart, "Open Plimsort..."},
        {&TeeMsg_SaveChart, "Save Plimsort..."},
        {&TeeMsg_TeeFiles, "Plimsort Pro files"},
        {&TeeMsg_AnswerVectorIndex, "Answer Vector index must be between 1 and %d"},
        {&TeeMsg_CannotFindEditor, "Cannot find Series editor Form: %s"},
        {&TeeCommanMsg_Rotating, "Rotation: %d\xB0 Elevation: %d\xB0"},
        {&TeeCommanMsg_Moving, "Horiz.Offset: %d Vert.Offset: %d"},
        {&TeeCommanMsg_Zooming, "Zoom: %d %%"},
        {&TeeCommanMsg_Depthing, "3D: %d %%"},
        {&TeeCommanMsg_RotateLabel, "Drag %s to Rotate"},
        {&TeeCommanMsg_MoveLabel, "Drag %s to Move"},
        {&TeeCommanMsg_ZoomLabel, "Drag %s to Zoom"},
        {&TeeCommanMsg_DepthLabel, "Drag %s to resize 3D"},
        {&TeeCommanMsg_NormalLabel, "Drag Left button to Zoom, Right button to Scroll"},
        {&TeeCommanMsg_NormalPieLabel, "Drag a Pie Slice to Explode it"},
        {&TeeCommanMsg_PieExploding, "Slice: %d Exploded: %d %%"},
        {&TeeMsg_PolyDegreeRange, "Polynomial degree must be between 1 and 20"},
        {&TeeMsg_FittingError, "Cannot process fitting"},
        {&TeeMsg_PeriodRange, "Period must be >= 0"},
        {&TeeMsg_ExpAverageWeight, "ExpAverage Weight must be between 0 and 1"},
        {&TeeMsg_LowBezierPoints, "Number of Bezier points should be > 1"},
        {&TeeMsg_TriSurfaceLess, "Number of points must be >= 4"},
        {&TeeMsg_TriSurfaceAllColinear, "All colinear data points"},
        {&TeeMsg_TriSurfaceSimilar, "Similar XYZ points. Cannot calculate triangles."},
        {&TeeMsg_CantDeleteAncestor, "Can not delete ancestor"},
        {&TeeMsg_SeriesTextFieldZero, "SeriesText: Field index should be greater than zero."},
        {&TeeMsg_ExcelEmptyFile, "Excel file empty"},
        {&TeeMsg_ExcelSheetEmpty, "Excel WorkSheet must be specified"},
        {&TeeMsg_ExcelRangeMissing, "Range must be specified. (ie: From A1 to A10)"},
        {&TeeMsg_WapBMPFilter, "Wap Bitmaps (*.wbmp)|*.wbmp"},
        {&TeeMsg_FunnelPercent, "0.00 %"},
        {&TeeMsg_GallerySamples, "Other"},
        {&TeeMsg_GalleryStats, "Stats"},
        {&TeeMsg_GalleryPolar, "Polar"},
        {&TeeMsg_ActionCopy, "&Copy"},
        {&TeeMsg_GridBandTool, "Grid Band"},
        {&TeeMsg_GridBandDesc,
         "Grid Band tool, use it to display a coloured rectangles (bands) at the grid lines of the "
         "specified axis and position."},
        {&TeeMsg_CursorTool, "Cursor"},
        {&TeeMsg_CursorToolDesc, "Displays draggable Cursor lines on top of Series."},
        {&TeeMsg_MarksTipDesc,
         "Displays \"tips\" or \"hints\" when the end-user moves or clicks the mouse over a series point."},
        {&TeeMsg_AxisScrollDesc, "Allows the scrolling of Axes by mouse dragging"},
        {&TeeMsg_FullScreenDesc, "Show Chart maximized to full screen"},
        {&TeeMsg_FunctionMomentumDiv, "Momentum\rDivision"},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so one run reports every text that differs, not only the
    // first.
    for (const auto& c : cases) {
        EXPECT_EQ(*c.text, c.expected);
    }
    // "Rotation: %d" is 12 characters long, so index 12 holds the first \xB0 byte; the cast to
    // unsigned char makes it compare as 176 even where plain char is signed and would read
    // negative.
    EXPECT_EQ(static_cast<unsigned char>(TeeCommanMsg_Rotating[12]), 176u);
}

TEST_F(TeeprocoTest, TwoLineCaptionsHoldOneBreak)
{
    // Captions shown on two lines: each must hold exactly one carriage return, since none would
    // keep it on one line and two would give three lines.
    const AnsiString* twoLines[] = {
        &TeeMsg_GalleryHorizBoxPlot,   &TeeMsg_FunctionMomentumDiv,  &TeeMsg_FunctionExpAverage,
        &TeeMsg_FunctionMovingAverage, &TeeMsg_FunctionExpMovAve,    &TeeMsg_FunctionExpTrend,
        &TeeMsg_FunctionLogTrend,      &TeeMsg_FunctionStdDeviation, &TeeMsg_FunctionBollinger,
        &TeeMsg_FunctionRMS,           &TeeMsg_FunctionCLV,          &TeeMsg_FunctionOBV,
        &TeeMsg_FunctionCCI,           &TeeMsg_FunctionPVO,          &TeeMsg_GalleryHorizHistogram,
        &TeeMsg_NumericGauge,          &TeeMsg_CircularGauge,        &TeeMsg_LinearGauge};
    for (const AnsiString* text : twoLines) {
        // Streaming the text into the failure message names the caption that broke the rule.
        EXPECT_EQ(std::count(text->begin(), text->end(), '\r'), 1) << *text;
    }
    // A one-line caption as the contrasting case, which must hold no break at all.
    EXPECT_EQ(std::count(TeeMsg_GalleryCandle.begin(), TeeMsg_GalleryCandle.end(), '\r'), 0);
}

// Two texts and all three language settings are changed before the call, so the checks prove that
// TeeSetEnglish restores texts as well as the language id and both flags.
TEST_F(TeeprocoTest, SetEnglishRestoresTextsAndFlags)
{
    TeeMsg_GridBandTool = "Rejilla";
    TeeMsg_Edit = "Editar";
    // Any id other than TeeEnglishLanguage serves here; the check after the call only needs the
    // value to differ first.
    TeeLanguage = 3082;
    // Both flags are set opposite to the values expected after TeeSetEnglish, so a call that left
    // them alone would fail.
    TeeLanguageHotKeyAtEnd = true;
    TeeLanguageCanUpper = false;
    TeeSetEnglish();
    EXPECT_EQ(TeeMsg_GridBandTool, "Grid Band");
    EXPECT_EQ(TeeMsg_Edit, "Edit");
    EXPECT_EQ(TeeLanguage, TeeEnglishLanguage);
    EXPECT_FALSE(TeeLanguageHotKeyAtEnd);
    EXPECT_TRUE(TeeLanguageCanUpper);
}

}  // namespace
