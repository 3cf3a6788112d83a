// The chart library's texts: the exact English texts and the unit's counted start-up.
#include "chart/engine/Teeconst.h"

#include <gtest/gtest.h>

#include "platform/rtl/Format.h"

namespace {

// One table row: the variable's name for failure traces, a pointer to the global text so the check
// reads its value when the test runs, and the exact English it must equal.
struct TTextCase {
    const char* Name;
    const AnsiString* Variable;
    const char* Text;
};

}  // namespace

// Relies on the unit having been started before any test runs. A test that leaves the texts
// cleared or changed would make this one fail, whatever order the tests run in.
TEST(Teeconst, TextsAreTheEnglishOnesAfterStartUp)
{
    // Entries with \r hold a real carriage return, so two-line texts compare byte for byte. Some
    // texts repeat under different names ("Bar", "Pie"), so each row is checked on its own.
    const TTextCase cases[] = {
        {"TeeMsg_AxisLogDateTime", &TeeMsg_AxisLogDateTime, "DateTime Axis cannot be Logarithmic"},
        {"TeeMsg_AxisLogNotPositive", &TeeMsg_AxisLogNotPositive, "Logarithmic Axis Min and Max values should be >= 0"},
        {"TeeMsg_AxisLabelSep", &TeeMsg_AxisLabelSep, "Labels Separation % must be greater than 0"},
        {"TeeMsg_AxisIncrementNeg", &TeeMsg_AxisIncrementNeg, "Axis increment must be >= 0"},
        {"TeeMsg_AxisMinMax", &TeeMsg_AxisMinMax, "Axis Minimum Value must be <= Maximum"},
        {"TeeMsg_AxisMaxMin", &TeeMsg_AxisMaxMin, "Axis Maximum Value must be >= Minimum"},
        {"TeeMsg_AxisLogBase", &TeeMsg_AxisLogBase, "Axis Logarithmic Base should be <> 1 and > 0"},
        {"TeeMsg_DefValueFormat", &TeeMsg_DefValueFormat, "#,##0.###"},
        {"TeeMsg_DefPercentFormat", &TeeMsg_DefPercentFormat, "##0.## %"},
        {"TeeMsg_DefaultPercentOf", &TeeMsg_DefaultPercentOf, "%s of %s"},
        {"TeeMsg_DefaultPercentOf2", &TeeMsg_DefaultPercentOf2, "%s\rof %s"},
        {"TeeMsg_PageOfPages", &TeeMsg_PageOfPages, "Page %d of %d"},
        {"TeeMsg_FileSize", &TeeMsg_FileSize, "%d bytes"},
        {"TeeMsg_DefaultFontSize", &TeeMsg_DefaultFontSize, "8"},
        {"TeeMsg_DefaultFontName", &TeeMsg_DefaultFontName, "Arial"},
        {"TeeMsg_GalleryLogoFont", &TeeMsg_GalleryLogoFont, "Courier New"},
        {"TeeMsg_DefaultEditorSize", &TeeMsg_DefaultEditorSize, "414"},
        {"TeeMsg_DefaultEditorHeight", &TeeMsg_DefaultEditorHeight, "347"},
        {"TeeMsg_ValuesX", &TeeMsg_ValuesX, "X"},
        {"TeeMsg_ValuesY", &TeeMsg_ValuesY, "Y"},
        {"TeeMsg_ValuesBar", &TeeMsg_ValuesBar, "Bar"},
        {"TeeMsg_ValuesPie", &TeeMsg_ValuesPie, "Pie"},
        {"TeeMsg_ValuesAngle", &TeeMsg_ValuesAngle, "Angle"},
        {"TeeMsg_ValuesGanttStart", &TeeMsg_ValuesGanttStart, "Start"},
        {"TeeMsg_ValuesGanttEnd", &TeeMsg_ValuesGanttEnd, "End"},
        {"TeeMsg_ValuesGanttNextTask", &TeeMsg_ValuesGanttNextTask, "NextTask"},
        {"TeeMsg_ValuesBubbleRadius", &TeeMsg_ValuesBubbleRadius, "Radius"},
        {"TeeMsg_ValuesArrowEndX", &TeeMsg_ValuesArrowEndX, "EndX"},
        {"TeeMsg_ValuesArrowEndY", &TeeMsg_ValuesArrowEndY, "EndY"},
        {"TeeMsg_LegendFirstValue", &TeeMsg_LegendFirstValue, "First Legend Value must be > 0"},
        {"TeeMsg_LegendColorWidth", &TeeMsg_LegendColorWidth, "Legend Color Width must be > 0%"},
        {"TeeMsg_SeriesSetDataSource", &TeeMsg_SeriesSetDataSource, "No ParentChart to validate DataSource"},
        {"TeeMsg_SeriesInvDataSource", &TeeMsg_SeriesInvDataSource, "No valid DataSource: %s"},
        {"TeeMsg_FillSample", &TeeMsg_FillSample, "FillSampleValues NumValues must be > 0"},
        {"TeeMsg_MaxPointsPerPage", &TeeMsg_MaxPointsPerPage, "MaxPointsPerPage must be >= 0"},
        {"TeeMsg_3dPercent", &TeeMsg_3dPercent, "3D effect percent must be between %d and %d"},
        {"TeeMsg_CircularSeries", &TeeMsg_CircularSeries, "Circular Series dependences are not allowed"},
        {"TeeMsg_SeriesParentNoSelf", &TeeMsg_SeriesParentNoSelf, "Series.ParentChart is not myself!"},
        {"TeeMsg_SeriesDelete", &TeeMsg_SeriesDelete, "Series Delete: ValueIndex %d out of bounds (0 to %d)."},
        {"TeeMsg_CheckPointerSize", &TeeMsg_CheckPointerSize, "Pointer size must be greater than zero"},
        {"TeeMsg_FunctionPeriod", &TeeMsg_FunctionPeriod, "Function Period should be >= 0"},
        {"TeeMsg_FieldNotFound", &TeeMsg_FieldNotFound, "Field %s does not exist"},
        {"TeeMsg_InvalidEditorClass", &TeeMsg_InvalidEditorClass, "%s: Invalid Editor Class: %s"},
        {"TeeMsg_MissingEditorClass", &TeeMsg_MissingEditorClass, "%s: has no Editor Dialog"},
        {"TeeMsg_RefreshInterval", &TeeMsg_RefreshInterval, "Refresh Interval must be between 0 and 60"},
        {"TeeMsg_ExportPanelNotSet", &TeeMsg_ExportPanelNotSet, "Panel property is not set in Export format"},
        {"TeeMsg_TopAxis", &TeeMsg_TopAxis, "Top Axis"},
        {"TeeMsg_BottomAxis", &TeeMsg_BottomAxis, "Bottom Axis"},
        {"TeeMsg_LeftAxis", &TeeMsg_LeftAxis, "Left Axis"},
        {"TeeMsg_RightAxis", &TeeMsg_RightAxis, "Right Axis"},
        {"TeeMsg_DepthAxis", &TeeMsg_DepthAxis, "Depth Right"},
        {"TeeMsg_DepthTopAxis", &TeeMsg_DepthTopAxis, "Depth Top"},
        {"TeeMsg_AxisTitle", &TeeMsg_AxisTitle, "Axis Title"},
        {"TeeMsg_AxisLabels", &TeeMsg_AxisLabels, "Axis Labels"},
        {"TeeMsg_Legend", &TeeMsg_Legend, "Legend"},
        {"TeeMsg_Title", &TeeMsg_Title, "Title"},
        {"TeeMsg_Foot", &TeeMsg_Foot, "Footer"},
        {"TeeMsg_SubTitle", &TeeMsg_SubTitle, "SubTitle"},
        {"TeeMsg_SubFoot", &TeeMsg_SubFoot, "SubFoot"},
        {"TeeMsg_PieOther", &TeeMsg_PieOther, "Other"},
        {"TeeMsg_None", &TeeMsg_None, "(none)"},
        {"TeeMsg_DateTime", &TeeMsg_DateTime, "DateTime"},
        {"TeeMsg_GalleryLine", &TeeMsg_GalleryLine, "Line"},
        {"TeeMsg_GalleryBar", &TeeMsg_GalleryBar, "Bar"},
        {"TeeMsg_GalleryArea", &TeeMsg_GalleryArea, "Area"},
        {"TeeMsg_GalleryHorizBar", &TeeMsg_GalleryHorizBar, "Horizontal\rBar"},
        {"TeeMsg_GalleryHorizLine", &TeeMsg_GalleryHorizLine, "Horizontal\rLine"},
        {"TeeMsg_GalleryHorizArea", &TeeMsg_GalleryHorizArea, "Horizontal\rArea"},
        {"TeeMsg_GalleryPoint", &TeeMsg_GalleryPoint, "Point"},
        {"TeeMsg_GalleryPie", &TeeMsg_GalleryPie, "Pie"},
        {"TeeMsg_GalleryFastLine", &TeeMsg_GalleryFastLine, "Fast Line"},
        {"TeeMsg_Blur", &TeeMsg_Blur, "Blur"},
        {"TeeMsg_About", &TeeMsg_About, "Abo&ut Plimsort..."},
        {"TeeMsg_PlimsortWizard", &TeeMsg_PlimsortWizard, "Plimsort Wizard"},
        {"TeeMsg_WizardSureToClose", &TeeMsg_WizardSureToClose,
         "Are you sure that you want to close the Plimsort Wizard ?"},
        {"TeeMsg_CanNotEmailChart", &TeeMsg_CanNotEmailChart, "Can not email Plimsort. Mapi Error: %d"},
        {"TeeMsg_NativeFilter", &TeeMsg_NativeFilter, "Plimsort files"},
        {"TeeMsg_ThemePlimsort", &TeeMsg_ThemePlimsort, "Plimsort"},
        {"TeeMsg_DefLogValueFormat", &TeeMsg_DefLogValueFormat, "#.0 \"x10\" E+0"},
    };
    // Every row is checked even after a mismatch, because EXPECT_EQ records the failure and
    // continues instead of leaving the loop.
    for (const TTextCase& c : cases) {
        // Tags any failure in this pass with the row's name, since the expression in the check is
        // the same for every row.
        SCOPED_TRACE(c.Name);
        // Dereferences the pointer, so the global's current value is compared, not a value
        // captured when the table was built.
        EXPECT_EQ(*c.Variable, c.Text);
    }
}

// Checks a few of the same texts directly, so an error in the table rows cannot hide a wrong value
// for these.
TEST(Teeconst, DefaultFontAndValueListNames)
{
    EXPECT_EQ(TeeMsg_DefaultFontName, "Arial");
    EXPECT_EQ(TeeMsg_DefaultFontSize, "8");
    EXPECT_EQ(TeeMsg_ValuesX, "X");
    EXPECT_EQ(TeeMsg_ValuesY, "Y");
}

// Texts with escapes must keep them as single characters: the carriage return between two words
// and the literal double quotes around x10.
TEST(Teeconst, TwoLineTextsHoldACarriageReturn)
{
    // Both sides are AnsiString, and the \r between the words must survive as exactly one byte.
    EXPECT_EQ(TeeMsg_GalleryHorizBar, AnsiString("Horizontal\rBar"));
    EXPECT_EQ(TeeMsg_DefaultPercentOf2, AnsiString("%s\rof %s"));
    EXPECT_EQ(TeeMsg_DefLogValueFormat, AnsiString("#.0 \"x10\" E+0"));
}

// Format fills %d placeholders left to right. With 7 and 3, the delete text becomes ValueIndex 7
// out of bounds (0 to 3), so the first argument is the bad index and the second the upper bound.
TEST(Teeconst, FormatArgumentsFillInOrder)
{
    EXPECT_EQ(Format(TeeMsg_3dPercent, 0, 100), "3D effect percent must be between 0 and 100");
    EXPECT_EQ(Format(TeeMsg_SeriesDelete, 7, 3), "Series Delete: ValueIndex 7 out of bounds (0 to 3).");
    EXPECT_EQ(Format(TeeMsg_PageOfPages, 2, 5), "Page 2 of 5");
}

TEST(Teeconst, SetConstantsReturnsToEnglish)
{
    // Saved before the change, so the restored text can be checked against what start-up set as
    // well as against the literal.
    const AnsiString saved = TeeMsg_AxisMinMax;
    // Overwrites one global text with a different string, as a translation would, to see whether
    // the reset reaches it.
    TeeMsg_AxisMinMax = "Achsenminimum";
    // After this call the overwritten text must equal both the saved value and the English
    // literal, so TeeSetConstants must reassign at least this global.
    TeeSetConstants();
    EXPECT_EQ(TeeMsg_AxisMinMax, saved);
    EXPECT_EQ(TeeMsg_AxisMinMax, "Axis Minimum Value must be <= Maximum");
}

// Start-up and shut-down are counted: only the shut-down matching the first start-up clears the
// texts. This test must restore the started state before it ends, or later tests would see empty
// texts.
TEST(Teeconst, StartUpIsCountedAndShutDownClears)
{
    // The test program holds one start-up; a second pair leaves the texts.
    TeeconstInit();
    // Pairs with the init just above and brings the count back to the test program's one start-up,
    // so the texts stay set.
    TeeconstShutdown();
    EXPECT_EQ(TeeMsg_Blur, "Blur");
    // The last shut-down clears every text; start again for the other tests.
    TeeconstShutdown();
    // Once the count reaches zero, the texts are empty. This includes TeeMsg_CrossTab, which the
    // English table does not check.
    EXPECT_TRUE(TeeMsg_Blur.empty());
    EXPECT_TRUE(TeeMsg_CrossTab.empty());
    // Starts the unit again so that tests running after this one see the English texts.
    TeeconstInit();
    // Confirms the second start-up set the texts again rather than leaving them empty.
    EXPECT_EQ(TeeMsg_Blur, "Blur");
}
