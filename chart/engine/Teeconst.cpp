// The English texts of the chart library and the unit's start-up.
#include "chart/engine/Teeconst.h"

#include <utility>

// Starts as the English language constant, which matches the English texts that TeeSetConstants
// writes; nothing in this file reads or changes it after this initialisation.
int TeeLanguage = TeeEnglishLanguage;
// Only declared and given its starting value here; no code in this file reads or writes it
// afterwards, so its effect lies entirely with the code that uses it.
bool TeeLanguageHotKeyAtEnd = false;
// Like the flag above, it is only initialised here; this file never consults it when filling or
// clearing the texts.
bool TeeLanguageCanUpper = true;

// Every text variable from here down begins as an empty string and gets its wording only when
// TeeSetConstants copies it from kEnglish during the first TeeconstInit call. A variable added to
// this list stays empty unless an entry pointing at it is also added to kEnglish. The last
// matching TeeconstShutdown empties all of these variables again.
AnsiString TeeMsg_Copyright;
AnsiString TeeMsg_Test;
// The validation messages in this group state their rule inside the text, such as "> 0" or ">= 0".
// If a check elsewhere changes its limit, the wording assigned in kEnglish has to be changed with
// it.
AnsiString TeeMsg_LegendFirstValue;
AnsiString TeeMsg_LegendColorWidth;
// Several texts, this one included, carry printf-style placeholders such as %s and %d. If the
// wording is edited, the number and order of the placeholders should stay as they are in the
// kEnglish entry.
AnsiString TeeMsg_SeriesSetDataSource;
AnsiString TeeMsg_SeriesInvDataSource;
AnsiString TeeMsg_FillSample;
AnsiString TeeMsg_AxisLogDateTime;
AnsiString TeeMsg_AxisLogNotPositive;
AnsiString TeeMsg_AxisLabelSep;
AnsiString TeeMsg_AxisIncrementNeg;
AnsiString TeeMsg_AxisMinMax;
AnsiString TeeMsg_AxisMaxMin;
AnsiString TeeMsg_AxisLogBase;
AnsiString TeeMsg_MaxPointsPerPage;
// Its text holds two %d placeholders, filled in that order with the lower and then the upper bound
// of the allowed range.
AnsiString TeeMsg_3dPercent;
AnsiString TeeMsg_CircularSeries;
AnsiString TeeMsg_WarningHiColor;
// The two "percent of" texts differ only in the separator between the two %s parts. The second one
// puts a carriage return there, so the result breaks onto two lines.
AnsiString TeeMsg_DefaultPercentOf;
AnsiString TeeMsg_DefaultPercentOf2;
// These three hold number format patterns rather than wording meant to be read. Changing them
// changes how values are formatted, not merely what a label says.
AnsiString TeeMsg_DefPercentFormat;
AnsiString TeeMsg_DefValueFormat;
AnsiString TeeMsg_DefLogValueFormat;
AnsiString TeeMsg_AxisTitle;
AnsiString TeeMsg_AxisLabels;
AnsiString TeeMsg_RefreshInterval;
AnsiString TeeMsg_SeriesParentNoSelf;
// Gallery names in this group sometimes embed a carriage return, as in the horizontal bar and line
// entries, so the name splits over two lines.
AnsiString TeeMsg_GalleryLine;
AnsiString TeeMsg_GalleryPoint;
AnsiString TeeMsg_GalleryArea;
AnsiString TeeMsg_GalleryBar;
AnsiString TeeMsg_GalleryHorizBar;
AnsiString TeeMsg_Stack;
AnsiString TeeMsg_GalleryPie;
AnsiString TeeMsg_GalleryCircled;
AnsiString TeeMsg_GalleryFastLine;
AnsiString TeeMsg_GalleryHorizLine;
// There are eight pie sample labels, numbered 1 to 8. Each one gets its own word in kEnglish, in
// numeric order.
AnsiString TeeMsg_PieSample1;
AnsiString TeeMsg_PieSample2;
AnsiString TeeMsg_PieSample3;
AnsiString TeeMsg_PieSample4;
AnsiString TeeMsg_PieSample5;
AnsiString TeeMsg_PieSample6;
AnsiString TeeMsg_PieSample7;
AnsiString TeeMsg_PieSample8;
// Holds a font name rather than a sentence, so translating it would change which font is
// requested.
AnsiString TeeMsg_GalleryLogoFont;
AnsiString TeeMsg_Editing;
AnsiString TeeMsg_GalleryStandard;
AnsiString TeeMsg_GalleryExtended;
AnsiString TeeMsg_GalleryFunctions;
// The ampersand inside menu texts such as this one marks the character that follows it.
AnsiString TeeMsg_EditChart;
AnsiString TeeMsg_PrintPreview;
AnsiString TeeMsg_ExportChart;
AnsiString TeeMsg_CustomAxes;
AnsiString TeeMsg_InvalidEditorClass;
AnsiString TeeMsg_MissingEditorClass;
AnsiString TeeMsg_GalleryArrow;
AnsiString TeeMsg_ExpFinish;
AnsiString TeeMsg_ExpNext;
AnsiString TeeMsg_GalleryGantt;
// There are ten Gantt sample texts, numbered 1 to 10, each filled by its own entry in kEnglish.
AnsiString TeeMsg_GanttSample1;
AnsiString TeeMsg_GanttSample2;
AnsiString TeeMsg_GanttSample3;
AnsiString TeeMsg_GanttSample4;
AnsiString TeeMsg_GanttSample5;
AnsiString TeeMsg_GanttSample6;
AnsiString TeeMsg_GanttSample7;
AnsiString TeeMsg_GanttSample8;
AnsiString TeeMsg_GanttSample9;
AnsiString TeeMsg_GanttSample10;
AnsiString TeeMsg_ChangeSeriesTitle;
AnsiString TeeMsg_NewSeriesTitle;
AnsiString TeeMsg_DateTime;
AnsiString TeeMsg_TopAxis;
AnsiString TeeMsg_BottomAxis;
AnsiString TeeMsg_LeftAxis;
AnsiString TeeMsg_RightAxis;
AnsiString TeeMsg_SureToDelete;
AnsiString TeeMsg_DateTimeFormat;
AnsiString TeeMsg_Default;
AnsiString TeeMsg_ValuesFormat;
AnsiString TeeMsg_Maximum;
AnsiString TeeMsg_Minimum;
AnsiString TeeMsg_DesiredIncrement;
AnsiString TeeMsg_IncorrectMaxMinValue;
AnsiString TeeMsg_EnterDateTime;
AnsiString TeeMsg_SureToApply;
AnsiString TeeMsg_SelectedSeries;
AnsiString TeeMsg_RefreshData;
// These three hold numbers stored as text, namely "8", "414" and "347". Any code that wants them
// as numbers has to convert the strings itself.
AnsiString TeeMsg_DefaultFontSize;
AnsiString TeeMsg_DefaultEditorSize;
AnsiString TeeMsg_DefaultEditorHeight;
AnsiString TeeMsg_FunctionAdd;
AnsiString TeeMsg_FunctionSubtract;
AnsiString TeeMsg_FunctionMultiply;
AnsiString TeeMsg_FunctionDivide;
AnsiString TeeMsg_FunctionHigh;
AnsiString TeeMsg_FunctionLow;
AnsiString TeeMsg_FunctionAverage;
AnsiString TeeMsg_GalleryShape;
AnsiString TeeMsg_GalleryBubble;
// Despite its name, kEnglish sets this variable to "Copy", not to a word meaning none.
AnsiString TeeMsg_FunctionNone;
AnsiString TeeMsg_None;
// These two texts are brace-wrapped declaration-section markers, not sentences shown to the user.
AnsiString TeeMsg_PrivateDeclarations;
AnsiString TeeMsg_PublicDeclarations;
AnsiString TeeMsg_DefaultFontName;
AnsiString TeeMsg_CheckPointerSize;
AnsiString TeeMsg_About;
// These three use a tc prefix instead of TeeMsg_, but they are filled and cleared by exactly the
// same table and loops as every other text.
AnsiString tcAdditional;
AnsiString tcDControls;
AnsiString tcQReport;
AnsiString TeeMsg_DataSet;
AnsiString TeeMsg_AskDataSet;
AnsiString TeeMsg_SingleRecord;
AnsiString TeeMsg_AskDataSource;
AnsiString TeeMsg_Summary;
AnsiString TeeMsg_FunctionPeriod;
AnsiString TeeMsg_WizardTab;
AnsiString TeeMsg_PlimsortWizard;
AnsiString TeeMsg_ClearImage;
AnsiString TeeMsg_BrowseImage;
AnsiString TeeMsg_WizardSureToClose;
AnsiString TeeMsg_FieldNotFound;
AnsiString TeeMsg_DepthAxis;
// Set to "Other", the single word kEnglish gives for this variable.
AnsiString TeeMsg_PieOther;
AnsiString TeeMsg_ShapeGallery1;
AnsiString TeeMsg_ShapeGallery2;
// The "Values" texts are short value-list names such as "X", "Start" and "Radius", one for each
// kind of value.
AnsiString TeeMsg_ValuesX;
AnsiString TeeMsg_ValuesY;
AnsiString TeeMsg_ValuesPie;
AnsiString TeeMsg_ValuesBar;
AnsiString TeeMsg_ValuesAngle;
AnsiString TeeMsg_ValuesGanttStart;
AnsiString TeeMsg_ValuesGanttEnd;
AnsiString TeeMsg_ValuesGanttNextTask;
AnsiString TeeMsg_ValuesBubbleRadius;
AnsiString TeeMsg_ValuesArrowEndX;
AnsiString TeeMsg_ValuesArrowEndY;
// Legend, title and footer captions follow, and the sub-title and sub-footer captions come later
// in the list.
AnsiString TeeMsg_Legend;
AnsiString TeeMsg_Title;
AnsiString TeeMsg_Foot;
AnsiString TeeMsg_Period;
AnsiString TeeMsg_PeriodRange;
AnsiString TeeMsg_CalcPeriod;
AnsiString TeeMsg_SmallDotsPen;
AnsiString TeeMsg_ChartAxesCategoryName;
AnsiString TeeMsg_ChartAxesCategoryDesc;
AnsiString TeeMsg_ChartWallsCategoryName;
AnsiString TeeMsg_ChartWallsCategoryDesc;
AnsiString TeeMsg_ChartTitlesCategoryName;
AnsiString TeeMsg_ChartTitlesCategoryDesc;
AnsiString TeeMsg_Chart3DCategoryName;
AnsiString TeeMsg_Chart3DCategoryDesc;
AnsiString TeeMsg_CustomAxesEditor;
AnsiString TeeMsg_Series;
AnsiString TeeMsg_SeriesList;
// Holds two %d placeholders, filled in that order with the current page number and the page count.
AnsiString TeeMsg_PageOfPages;
AnsiString TeeMsg_FileSize;
AnsiString TeeMsg_First;
AnsiString TeeMsg_Prior;
AnsiString TeeMsg_Next;
AnsiString TeeMsg_Last;
AnsiString TeeMsg_Insert;
AnsiString TeeMsg_Delete;
AnsiString TeeMsg_Edit;
AnsiString TeeMsg_Post;
AnsiString TeeMsg_Cancel;
AnsiString TeeMsg_All;
AnsiString TeeMsg_Index;
AnsiString TeeMsg_Text;
// Each As... text is a menu caption with an accelerator ampersand. The ...Filter text that follows
// it is the matching file filter.
AnsiString TeeMsg_AsBMP;
// Filter texts alternate a description and a wildcard pattern separated by '|'. The EMF filter
// holds two such pairs, so it lists four '|'-separated parts in all.
AnsiString TeeMsg_BMPFilter;
AnsiString TeeMsg_AsEMF;
AnsiString TeeMsg_EMFFilter;
AnsiString TeeMsg_ExportPanelNotSet;
AnsiString TeeMsg_Normal;
AnsiString TeeMsg_NoBorder;
AnsiString TeeMsg_Dotted;
AnsiString TeeMsg_Colors;
AnsiString TeeMsg_Filled;
AnsiString TeeMsg_Marks;
AnsiString TeeMsg_Stairs;
AnsiString TeeMsg_Points;
AnsiString TeeMsg_Height;
AnsiString TeeMsg_Hollow;
AnsiString TeeMsg_Point2D;
AnsiString TeeMsg_Triangle;
AnsiString TeeMsg_Star;
AnsiString TeeMsg_Circle;
AnsiString TeeMsg_DownTri;
AnsiString TeeMsg_Cross;
AnsiString TeeMsg_Diamond;
AnsiString TeeMsg_NoLines;
AnsiString TeeMsg_Stack100;
AnsiString TeeMsg_Pyramid;
AnsiString TeeMsg_Ellipse;
AnsiString TeeMsg_InvPyramid;
AnsiString TeeMsg_Sides;
AnsiString TeeMsg_SideAll;
AnsiString TeeMsg_Patterns;
AnsiString TeeMsg_Exploded;
AnsiString TeeMsg_Shadow;
AnsiString TeeMsg_SemiPie;
AnsiString TeeMsg_Rectangle;
AnsiString TeeMsg_VertLine;
AnsiString TeeMsg_HorizLine;
AnsiString TeeMsg_Line;
AnsiString TeeMsg_Cube;
AnsiString TeeMsg_DiagCross;
// The temporary-file and e-mail error texts follow. One of them carries a %d placeholder for the
// error number.
AnsiString TeeMsg_CanNotFindTempPath;
AnsiString TeeMsg_CanNotCreateTempChart;
AnsiString TeeMsg_CanNotEmailChart;
// Holds two %d placeholders, filled in order with the rejected value index and the highest valid
// index.
AnsiString TeeMsg_SeriesDelete;
AnsiString TeeMsg_NoSeriesSelected;
// Both download-error texts take a %d error code first and then a %s address, in that order.
AnsiString TeeMsg_CannotLoadChartFromURL;
AnsiString TeeMsg_CannotLoadSeriesDataFromURL;
AnsiString TeeMsg_AsJPEG;
AnsiString TeeMsg_JPEGFilter;
AnsiString TeeMsg_AsGIF;
AnsiString TeeMsg_GIFFilter;
AnsiString TeeMsg_AsPNG;
AnsiString TeeMsg_PNGFilter;
AnsiString TeeMsg_AsPCX;
AnsiString TeeMsg_PCXFilter;
AnsiString TeeMsg_AsVML;
AnsiString TeeMsg_VMLFilter;
AnsiString TeeMsg_AskLanguage;
AnsiString TeeMsg_Gradient;
AnsiString TeeMsg_WantToSave;
AnsiString TeeMsg_NativeFilter;
AnsiString TeeMsg_Property;
AnsiString TeeMsg_Value;
AnsiString TeeMsg_Yes;
AnsiString TeeMsg_No;
AnsiString TeeMsg_Image;
AnsiString TeeMsg_FunctionCustom;
AnsiString TeeMsg_AsPDF;
AnsiString TeeMsg_PDFFilter;
AnsiString TeeMsg_AsPS;
AnsiString TeeMsg_PSFilter;
AnsiString TeeMsg_GalleryHorizArea;
AnsiString TeeMsg_SelfStack;
AnsiString TeeMsg_DarkPen;
AnsiString TeeMsg_SelectFolder;
AnsiString TeeMsg_BDEAlias;
AnsiString TeeMsg_ADOConnection;
AnsiString TeeMsg_Apply;
AnsiString TeeMsg_AddNewGroup;
AnsiString TeeMsg_ChangeGroupName;
AnsiString TeeMsg_GroupName;
AnsiString TeeMsg_FunctionMedian;
AnsiString TeeMsg_FunctionMode;
AnsiString TeeMsg_Options;
AnsiString TeeMsg_DepthTopAxis;
AnsiString TeeMsg_View2D;
AnsiString TeeMsg_Outline;
// The five text filters are numbered 1 to 5. Each one is a single description|pattern pair, and
// several of them share the *.txt pattern.
AnsiString TeeMsg_TextFilter1;
AnsiString TeeMsg_TextFilter2;
AnsiString TeeMsg_TextFilter3;
AnsiString TeeMsg_TextFilter4;
AnsiString TeeMsg_TextFilter5;
AnsiString TeeMsg_XMLFilter;
AnsiString TeeMsg_HTMLFilter;
AnsiString TeeMsg_ExcelFilter;
AnsiString TeeMsg_ViewOrthoRight;
AnsiString TeeMsg_ViewOrthoLeft;
AnsiString TeeMsg_View3DFront;
AnsiString TeeMsg_View3DRight;
AnsiString TeeMsg_View3DLeft;
AnsiString TeeMsg_AsSVG;
AnsiString TeeMsg_SVGFilter;
AnsiString TeeMsg_SubTitle;
AnsiString TeeMsg_SubFoot;
AnsiString TeeMsg_FunctionSubset;
AnsiString TeeMsg_Hexagon;
AnsiString TeeMsg_AntiAlias;
AnsiString TeeMsg_Percent;
AnsiString TeeMsg_Smooth;
AnsiString TeeMsg_Blur;
AnsiString TeeMsg_Width;
AnsiString TeeMsg_Resize;
AnsiString TeeMsg_Left;
AnsiString TeeMsg_Top;
AnsiString TeeMsg_Crop;
AnsiString TeeMsg_Invert;
AnsiString TeeMsg_GrayScale;
AnsiString TeeMsg_Mosaic;
AnsiString TeeMsg_Flip;
AnsiString TeeMsg_Reverse;
AnsiString TeeMsg_Brightness;
AnsiString TeeMsg_Color;
AnsiString TeeMsg_HueLumSat;
AnsiString TeeMsg_Sharpen;
AnsiString TeeMsg_GammaCorrection;
AnsiString TeeMsg_Emboss;
AnsiString TeeMsg_Contrast;
AnsiString TeeMsg_Rotate;
AnsiString TeeMsg_Back;
AnsiString TeeMsg_Autosize;
AnsiString TeeMsg_Mirror;
AnsiString TeeMsg_Columns;
AnsiString TeeMsg_Rows;
AnsiString TeeMsg_Tile;
AnsiString TeeMsg_Bevel;
AnsiString TeeMsg_Zoom;
// The theme names run from here to the cool theme, each with its own one-word or short entry in
// kEnglish.
AnsiString TeeMsg_ThemeDefault;
AnsiString TeeMsg_ThemePlimsort;
AnsiString TeeMsg_ThemeExcel;
AnsiString TeeMsg_ThemeVictorian;
AnsiString TeeMsg_ThemePastels;
AnsiString TeeMsg_ThemeSolid;
AnsiString TeeMsg_ThemeClassic;
AnsiString TeeMsg_ThemeWeb;
AnsiString TeeMsg_ThemeModern;
AnsiString TeeMsg_ThemeRainbow;
AnsiString TeeMsg_ThemeWinXP;
AnsiString TeeMsg_ThemeMacOS;
AnsiString TeeMsg_ThemeWinVista;
AnsiString TeeMsg_ThemeGrayScale;
AnsiString TeeMsg_ThemeOpera;
AnsiString TeeMsg_ThemeWarm;
AnsiString TeeMsg_ThemeCool;
AnsiString TeeMsg_GridBandTool;
// Its kEnglish text is split across two adjacent literals, which the compiler joins into one
// string.
AnsiString TeeMsg_GridBandDesc;
AnsiString TeeMsg_MenuFilters;
// Last variable in the list. Its entry is also the last in kEnglish, so the two lists line up from
// start to end.
AnsiString TeeMsg_CrossTab;

namespace {

// Pairs one global text variable with the English literal it receives. TeeSetConstants and
// TeeconstShutdown both walk an array of these, so the array alone decides which variables get
// text and which are cleared.
struct TTextEntry {
    // Non-owning pointer to one of the global AnsiString variables above. The loops write through
    // it, so it must point at a variable that lives for the whole program.
    AnsiString* Variable;
    // Points at a string literal, which has static storage. Copying it into the variable at any
    // time is therefore valid.
    const char* Text;
};

// In the order the texts are set; the copyright notice first.
const TTextEntry kEnglish[] = {
    {&TeeMsg_Copyright, "Copyright (c) Plimsort"},
    {&TeeMsg_Test, "Test..."},
    {&TeeMsg_LegendFirstValue, "First Legend Value must be > 0"},
    {&TeeMsg_LegendColorWidth, "Legend Color Width must be > 0%"},
    {&TeeMsg_SeriesSetDataSource, "No ParentChart to validate DataSource"},
    {&TeeMsg_SeriesInvDataSource, "No valid DataSource: %s"},
    {&TeeMsg_FillSample, "FillSampleValues NumValues must be > 0"},
    {&TeeMsg_AxisLogDateTime, "DateTime Axis cannot be Logarithmic"},
    {&TeeMsg_AxisLogNotPositive, "Logarithmic Axis Min and Max values should be >= 0"},
    {&TeeMsg_AxisLabelSep, "Labels Separation % must be greater than 0"},
    {&TeeMsg_AxisIncrementNeg, "Axis increment must be >= 0"},
    {&TeeMsg_AxisMinMax, "Axis Minimum Value must be <= Maximum"},
    {&TeeMsg_AxisMaxMin, "Axis Maximum Value must be >= Minimum"},
    {&TeeMsg_AxisLogBase, "Axis Logarithmic Base should be <> 1 and > 0"},
    {&TeeMsg_MaxPointsPerPage, "MaxPointsPerPage must be >= 0"},
    {&TeeMsg_3dPercent, "3D effect percent must be between %d and %d"},
    {&TeeMsg_CircularSeries, "Circular Series dependences are not allowed"},
    {&TeeMsg_WarningHiColor, "16k Color or greater required to get better look"},
    {&TeeMsg_DefaultPercentOf, "%s of %s"},
    {&TeeMsg_DefaultPercentOf2, "%s\rof %s"},
    {&TeeMsg_DefPercentFormat, "##0.## %"},
    {&TeeMsg_DefValueFormat, "#,##0.###"},
    {&TeeMsg_DefLogValueFormat, "#.0 \"x10\" E+0"},
    {&TeeMsg_AxisTitle, "Axis Title"},
    {&TeeMsg_AxisLabels, "Axis Labels"},
    {&TeeMsg_RefreshInterval, "Refresh Interval must be between 0 and 60"},
    {&TeeMsg_SeriesParentNoSelf, "Series.ParentChart is not myself!"},
    {&TeeMsg_GalleryLine, "Line"},
    {&TeeMsg_GalleryPoint, "Point"},
    {&TeeMsg_GalleryArea, "Area"},
    {&TeeMsg_GalleryBar, "Bar"},
    {&TeeMsg_GalleryHorizBar, "Horizontal\rBar"},
    {&TeeMsg_Stack, "Stack"},
    {&TeeMsg_GalleryPie, "Pie"},
    {&TeeMsg_GalleryCircled, "Circled"},
    {&TeeMsg_GalleryFastLine, "Fast Line"},
    {&TeeMsg_GalleryHorizLine, "Horizontal\rLine"},
    {&TeeMsg_PieSample1, "Cars"},
    {&TeeMsg_PieSample2, "Phones"},
    {&TeeMsg_PieSample3, "Tables"},
    {&TeeMsg_PieSample4, "Monitors"},
    {&TeeMsg_PieSample5, "Lamps"},
    {&TeeMsg_PieSample6, "Keyboards"},
    {&TeeMsg_PieSample7, "Bikes"},
    {&TeeMsg_PieSample8, "Chairs"},
    {&TeeMsg_GalleryLogoFont, "Courier New"},
    {&TeeMsg_Editing, "Editing %s"},
    {&TeeMsg_GalleryStandard, "Standard"},
    {&TeeMsg_GalleryExtended, "Extended"},
    {&TeeMsg_GalleryFunctions, "Functions"},
    {&TeeMsg_EditChart, "E&dit Chart..."},
    {&TeeMsg_PrintPreview, "&Print Preview..."},
    {&TeeMsg_ExportChart, "E&xport Chart..."},
    {&TeeMsg_CustomAxes, "Custom Axes..."},
    {&TeeMsg_InvalidEditorClass, "%s: Invalid Editor Class: %s"},
    {&TeeMsg_MissingEditorClass, "%s: has no Editor Dialog"},
    {&TeeMsg_GalleryArrow, "Arrow"},
    {&TeeMsg_ExpFinish, "&Finish"},
    {&TeeMsg_ExpNext, "&Next >"},
    {&TeeMsg_GalleryGantt, "Gantt"},
    {&TeeMsg_GanttSample1, "Design"},
    {&TeeMsg_GanttSample2, "Prototyping"},
    {&TeeMsg_GanttSample3, "Development"},
    {&TeeMsg_GanttSample4, "Sales"},
    {&TeeMsg_GanttSample5, "Marketing"},
    {&TeeMsg_GanttSample6, "Testing"},
    {&TeeMsg_GanttSample7, "Manufacturing"},
    {&TeeMsg_GanttSample8, "Debugging"},
    {&TeeMsg_GanttSample9, "New Version"},
    {&TeeMsg_GanttSample10, "Banking"},
    {&TeeMsg_ChangeSeriesTitle, "Change Series Title"},
    {&TeeMsg_NewSeriesTitle, "New Series Title:"},
    {&TeeMsg_DateTime, "DateTime"},
    {&TeeMsg_TopAxis, "Top Axis"},
    {&TeeMsg_BottomAxis, "Bottom Axis"},
    {&TeeMsg_LeftAxis, "Left Axis"},
    {&TeeMsg_RightAxis, "Right Axis"},
    {&TeeMsg_SureToDelete, "Delete %s ?"},
    {&TeeMsg_DateTimeFormat, "DateTime Format:"},
    {&TeeMsg_Default, "Default: "},
    {&TeeMsg_ValuesFormat, "Values Format:"},
    {&TeeMsg_Maximum, "Maximum"},
    {&TeeMsg_Minimum, "Minimum"},
    {&TeeMsg_DesiredIncrement, "Desired %s Increment"},
    {&TeeMsg_IncorrectMaxMinValue, "Incorrect value. Reason: %s"},
    {&TeeMsg_EnterDateTime, "Enter [Number of Days] [hh:mm:ss]"},
    {&TeeMsg_SureToApply, "Apply Changes ?"},
    {&TeeMsg_SelectedSeries, "(Selected Series)"},
    {&TeeMsg_RefreshData, "&Refresh Data"},
    {&TeeMsg_DefaultFontSize, "8"},
    {&TeeMsg_DefaultEditorSize, "414"},
    {&TeeMsg_DefaultEditorHeight, "347"},
    {&TeeMsg_FunctionAdd, "Add"},
    {&TeeMsg_FunctionSubtract, "Subtract"},
    {&TeeMsg_FunctionMultiply, "Multiply"},
    {&TeeMsg_FunctionDivide, "Divide"},
    {&TeeMsg_FunctionHigh, "High"},
    {&TeeMsg_FunctionLow, "Low"},
    {&TeeMsg_FunctionAverage, "Average"},
    {&TeeMsg_GalleryShape, "Shape"},
    {&TeeMsg_GalleryBubble, "Bubble"},
    {&TeeMsg_FunctionNone, "Copy"},
    {&TeeMsg_None, "(none)"},
    {&TeeMsg_PrivateDeclarations, "{ Private declarations }"},
    {&TeeMsg_PublicDeclarations, "{ Public declarations }"},
    {&TeeMsg_DefaultFontName, "Arial"},
    {&TeeMsg_CheckPointerSize, "Pointer size must be greater than zero"},
    {&TeeMsg_About, "Abo&ut Plimsort..."},
    {&tcAdditional, "Additional"},
    {&tcDControls, "Data Controls"},
    {&tcQReport, "Reports"},
    {&TeeMsg_DataSet, "Dataset"},
    {&TeeMsg_AskDataSet, "&Dataset:"},
    {&TeeMsg_SingleRecord, "Single Record"},
    {&TeeMsg_AskDataSource, "&DataSource:"},
    {&TeeMsg_Summary, "Summary"},
    {&TeeMsg_FunctionPeriod, "Function Period should be >= 0"},
    {&TeeMsg_WizardTab, "Business"},
    {&TeeMsg_PlimsortWizard, "Plimsort Wizard"},
    {&TeeMsg_ClearImage, "Clea&r"},
    {&TeeMsg_BrowseImage, "B&rowse..."},
    {&TeeMsg_WizardSureToClose, "Are you sure that you want to close the Plimsort Wizard ?"},
    {&TeeMsg_FieldNotFound, "Field %s does not exist"},
    {&TeeMsg_DepthAxis, "Depth Right"},
    {&TeeMsg_PieOther, "Other"},
    {&TeeMsg_ShapeGallery1, "abc"},
    {&TeeMsg_ShapeGallery2, "123"},
    {&TeeMsg_ValuesX, "X"},
    {&TeeMsg_ValuesY, "Y"},
    {&TeeMsg_ValuesPie, "Pie"},
    {&TeeMsg_ValuesBar, "Bar"},
    {&TeeMsg_ValuesAngle, "Angle"},
    {&TeeMsg_ValuesGanttStart, "Start"},
    {&TeeMsg_ValuesGanttEnd, "End"},
    {&TeeMsg_ValuesGanttNextTask, "NextTask"},
    {&TeeMsg_ValuesBubbleRadius, "Radius"},
    {&TeeMsg_ValuesArrowEndX, "EndX"},
    {&TeeMsg_ValuesArrowEndY, "EndY"},
    {&TeeMsg_Legend, "Legend"},
    {&TeeMsg_Title, "Title"},
    {&TeeMsg_Foot, "Footer"},
    {&TeeMsg_Period, "Period"},
    {&TeeMsg_PeriodRange, "Period range"},
    {&TeeMsg_CalcPeriod, "Calculate %s every:"},
    {&TeeMsg_SmallDotsPen, "Small Dots"},
    {&TeeMsg_ChartAxesCategoryName, "Chart Axes"},
    {&TeeMsg_ChartAxesCategoryDesc, "Chart Axes properties and events"},
    {&TeeMsg_ChartWallsCategoryName, "Chart Walls"},
    {&TeeMsg_ChartWallsCategoryDesc, "Chart Walls properties and events"},
    {&TeeMsg_ChartTitlesCategoryName, "Chart Titles"},
    {&TeeMsg_ChartTitlesCategoryDesc, "Chart Titles properties and events"},
    {&TeeMsg_Chart3DCategoryName, "Chart 3D"},
    {&TeeMsg_Chart3DCategoryDesc, "Chart 3D properties and events"},
    {&TeeMsg_CustomAxesEditor, "Custom "},
    {&TeeMsg_Series, "Series"},
    {&TeeMsg_SeriesList, "Series..."},
    {&TeeMsg_PageOfPages, "Page %d of %d"},
    {&TeeMsg_FileSize, "%d bytes"},
    {&TeeMsg_First, "First"},
    {&TeeMsg_Prior, "Prior"},
    {&TeeMsg_Next, "Next"},
    {&TeeMsg_Last, "Last"},
    {&TeeMsg_Insert, "Insert"},
    {&TeeMsg_Delete, "Delete"},
    {&TeeMsg_Edit, "Edit"},
    {&TeeMsg_Post, "Post"},
    {&TeeMsg_Cancel, "Cancel"},
    {&TeeMsg_All, "(all)"},
    {&TeeMsg_Index, "Index"},
    {&TeeMsg_Text, "Text"},
    {&TeeMsg_AsBMP, "as &Bitmap"},
    {&TeeMsg_BMPFilter, "Bitmaps (*.bmp)|*.bmp"},
    {&TeeMsg_AsEMF, "as &Metafile"},
    {&TeeMsg_EMFFilter, "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"},
    {&TeeMsg_ExportPanelNotSet, "Panel property is not set in Export format"},
    {&TeeMsg_Normal, "Normal"},
    {&TeeMsg_NoBorder, "No Border"},
    {&TeeMsg_Dotted, "Dotted"},
    {&TeeMsg_Colors, "Colors"},
    {&TeeMsg_Filled, "Filled"},
    {&TeeMsg_Marks, "Marks"},
    {&TeeMsg_Stairs, "Stairs"},
    {&TeeMsg_Points, "Points"},
    {&TeeMsg_Height, "Height"},
    {&TeeMsg_Hollow, "Hollow"},
    {&TeeMsg_Point2D, "Point 2D"},
    {&TeeMsg_Triangle, "Triangle"},
    {&TeeMsg_Star, "Star"},
    {&TeeMsg_Circle, "Circle"},
    {&TeeMsg_DownTri, "Down Tri."},
    {&TeeMsg_Cross, "Cross"},
    {&TeeMsg_Diamond, "Diamond"},
    {&TeeMsg_NoLines, "No Lines"},
    {&TeeMsg_Stack100, "Stack 100%"},
    {&TeeMsg_Pyramid, "Pyramid"},
    {&TeeMsg_Ellipse, "Ellipse"},
    {&TeeMsg_InvPyramid, "Inv. Pyramid"},
    {&TeeMsg_Sides, "Sides"},
    {&TeeMsg_SideAll, "Side All"},
    {&TeeMsg_Patterns, "Patterns"},
    {&TeeMsg_Exploded, "Exploded"},
    {&TeeMsg_Shadow, "Shadow"},
    {&TeeMsg_SemiPie, "Semi Pie"},
    {&TeeMsg_Rectangle, "Rectangle"},
    {&TeeMsg_VertLine, "Vert.Line"},
    {&TeeMsg_HorizLine, "Horiz.Line"},
    {&TeeMsg_Line, "Line"},
    {&TeeMsg_Cube, "Cube"},
    {&TeeMsg_DiagCross, "Diag.Cross"},
    {&TeeMsg_CanNotFindTempPath, "Can not find Temp folder"},
    {&TeeMsg_CanNotCreateTempChart, "Can not create Temp file"},
    {&TeeMsg_CanNotEmailChart, "Can not email Plimsort. Mapi Error: %d"},
    {&TeeMsg_SeriesDelete, "Series Delete: ValueIndex %d out of bounds (0 to %d)."},
    {&TeeMsg_NoSeriesSelected, "No Series selected"},
    {&TeeMsg_CannotLoadChartFromURL, "Error code: %d downloading Chart from URL: %s"},
    {&TeeMsg_CannotLoadSeriesDataFromURL, "Error code: %d downloading Series data from URL: %s"},
    {&TeeMsg_AsJPEG, "as &JPEG"},
    {&TeeMsg_JPEGFilter, "JPEG files (*.jpg)|*.jpg"},
    {&TeeMsg_AsGIF, "as &GIF"},
    {&TeeMsg_GIFFilter, "GIF files (*.gif)|*.gif"},
    {&TeeMsg_AsPNG, "as &PNG"},
    {&TeeMsg_PNGFilter, "PNG files (*.png)|*.png"},
    {&TeeMsg_AsPCX, "as PC&X"},
    {&TeeMsg_PCXFilter, "PCX files (*.pcx)|*.pcx"},
    {&TeeMsg_AsVML, "as &VML (HTM)"},
    {&TeeMsg_VMLFilter, "VML files (*.htm)|*.htm"},
    {&TeeMsg_AskLanguage, "&Language..."},
    {&TeeMsg_Gradient, "Gradient"},
    {&TeeMsg_WantToSave, "Do you want to save %s?"},
    {&TeeMsg_NativeFilter, "Plimsort files"},
    {&TeeMsg_Property, "Property"},
    {&TeeMsg_Value, "Value"},
    {&TeeMsg_Yes, "Yes"},
    {&TeeMsg_No, "No"},
    {&TeeMsg_Image, "(image)"},
    {&TeeMsg_FunctionCustom, "y = f(x)"},
    {&TeeMsg_AsPDF, "as PDF"},
    {&TeeMsg_PDFFilter, "PDF files (*.pdf)|*.pdf"},
    {&TeeMsg_AsPS, "as PostScript"},
    {&TeeMsg_PSFilter, "PostScript files (*.eps)|*.eps"},
    {&TeeMsg_GalleryHorizArea, "Horizontal\rArea"},
    {&TeeMsg_SelfStack, "Self Stacked"},
    {&TeeMsg_DarkPen, "Dark Border"},
    {&TeeMsg_SelectFolder, "Select database folder"},
    {&TeeMsg_BDEAlias, "&Alias:"},
    {&TeeMsg_ADOConnection, "&Connection:"},
    {&TeeMsg_Apply, "&Apply"},
    {&TeeMsg_AddNewGroup, "Add new group"},
    {&TeeMsg_ChangeGroupName, "Change group name"},
    {&TeeMsg_GroupName, "Group name:"},
    {&TeeMsg_FunctionMedian, "Median"},
    {&TeeMsg_FunctionMode, "Mode"},
    {&TeeMsg_Options, "Options"},
    {&TeeMsg_DepthTopAxis, "Depth Top"},
    {&TeeMsg_View2D, "2D"},
    {&TeeMsg_Outline, "Outline"},
    {&TeeMsg_TextFilter1, "Text files (*.txt)|*.txt"},
    {&TeeMsg_TextFilter2, "Comma separated (*.csv)|*.csv"},
    {&TeeMsg_TextFilter3, "Tab separated (*.tsv)|*.tsv"},
    {&TeeMsg_TextFilter4, "Space separated (*.txt)|*.txt"},
    {&TeeMsg_TextFilter5, "Custom separated (*.txt)|*.txt"},
    {&TeeMsg_XMLFilter, "XML files (*.xml)|*.xml"},
    {&TeeMsg_HTMLFilter, "HTML files (*.htm)|*.htm"},
    {&TeeMsg_ExcelFilter, "Spreadsheet files (*.xls)|*.xls"},
    {&TeeMsg_ViewOrthoRight, "Orthogonal Right"},
    {&TeeMsg_ViewOrthoLeft, "Orthogonal Left"},
    {&TeeMsg_View3DFront, "3D Front"},
    {&TeeMsg_View3DRight, "3D Right"},
    {&TeeMsg_View3DLeft, "3D Left"},
    {&TeeMsg_AsSVG, "as &SVG"},
    {&TeeMsg_SVGFilter, "SVG files (*.svg)|*.svg"},
    {&TeeMsg_SubTitle, "SubTitle"},
    {&TeeMsg_SubFoot, "SubFoot"},
    {&TeeMsg_FunctionSubset, "Subset"},
    {&TeeMsg_Hexagon, "Hexagon"},
    {&TeeMsg_AntiAlias, "AntiAlias"},
    {&TeeMsg_Percent, "Percent"},
    {&TeeMsg_Smooth, "Smooth"},
    {&TeeMsg_Blur, "Blur"},
    {&TeeMsg_Width, "Width"},
    {&TeeMsg_Resize, "Resize"},
    {&TeeMsg_Left, "Left"},
    {&TeeMsg_Top, "Top"},
    {&TeeMsg_Crop, "Crop"},
    {&TeeMsg_Invert, "Invert"},
    {&TeeMsg_GrayScale, "Gray Scale"},
    {&TeeMsg_Mosaic, "Mosaic"},
    {&TeeMsg_Flip, "Flip"},
    {&TeeMsg_Reverse, "Reverse"},
    {&TeeMsg_Brightness, "Brightness"},
    {&TeeMsg_Color, "Color"},
    {&TeeMsg_HueLumSat, "Hue/Lum/Sat"},
    {&TeeMsg_Sharpen, "Sharpen"},
    {&TeeMsg_GammaCorrection, "Gamma Correction"},
    {&TeeMsg_Emboss, "Emboss"},
    {&TeeMsg_Contrast, "Contrast"},
    {&TeeMsg_Rotate, "Rotate"},
    {&TeeMsg_Back, "Back"},
    {&TeeMsg_Autosize, "Autosize"},
    {&TeeMsg_Mirror, "Mirror"},
    {&TeeMsg_Columns, "Columns"},
    {&TeeMsg_Rows, "Rows"},
    {&TeeMsg_Tile, "Tile"},
    {&TeeMsg_Bevel, "Bevel"},
    {&TeeMsg_Zoom, "Zoom"},
    {&TeeMsg_ThemeDefault, "Default"},
    {&TeeMsg_ThemePlimsort, "Plimsort"},
    {&TeeMsg_ThemeExcel, "Excel"},
    {&TeeMsg_ThemeVictorian, "Victorian"},
    {&TeeMsg_ThemePastels, "Pastels"},
    {&TeeMsg_ThemeSolid, "Solid"},
    {&TeeMsg_ThemeClassic, "Classic"},
    {&TeeMsg_ThemeWeb, "Web"},
    {&TeeMsg_ThemeModern, "Modern"},
    {&TeeMsg_ThemeRainbow, "Rainbow"},
    {&TeeMsg_ThemeWinXP, "Win. XP"},
    {&TeeMsg_ThemeMacOS, "Mac OS"},
    {&TeeMsg_ThemeWinVista, "Win. Vista"},
    {&TeeMsg_ThemeGrayScale, "Gray scale"},
    {&TeeMsg_ThemeOpera, "Opera"},
    {&TeeMsg_ThemeWarm, "Warm"},
    {&TeeMsg_ThemeCool, "Cool"},
    {&TeeMsg_GridBandTool, "Grid Band"},
    {&TeeMsg_GridBandDesc,
     "Grid Band tool, use it to display a coloured rectangles (bands) at the grid lines of the specified axis and "
     "position."},
    {&TeeMsg_MenuFilters, "Filters"},
    {&TeeMsg_CrossTab, "CrossTab"},
};

// Counts TeeconstInit calls that have not yet been matched by TeeconstShutdown. The texts are
// filled when it rises from 0 and cleared when it falls back to 0.
int gTeeconstInitCount = 0;

}  // namespace

// Overwrites every variable listed in kEnglish with its English text. It does not look at or
// change the init counter, so a direct call restores the English wording even between TeeconstInit
// and TeeconstShutdown.
void TeeSetConstants()
{
    for (const TTextEntry& entry : kEnglish) {
        *entry.Variable = entry.Text;
    }
}

// Reference-counted start-up: only the call that finds the counter at zero fills the texts, and
// every later call just counts.
void TeeconstInit()
{
    // The post-increment compares the old value. With the counter at 0, the test passes and the
    // counter becomes 1. A second call sees 1, skips the fill and leaves the counter at 2.
    if (gTeeconstInitCount++ == 0) {
        // Runs once per rise from zero, so the texts are re-filled after a full shutdown followed
        // by a new init.
        TeeSetConstants();
    }
}

// Matching half of TeeconstInit: only the call that brings the counter back to zero clears the
// texts.
void TeeconstShutdown()
{
    // The zero test comes first so that an extra shutdown returns without driving the counter
    // below zero. Otherwise the pre-decrement decides: a counter of 2 becomes 1 and the call
    // returns, while a counter of 1 becomes 0 and the clearing goes on.
    if (gTeeconstInitCount == 0 || --gTeeconstInitCount != 0) {
        return;
    }
    // Walks the same table as TeeSetConstants, so exactly the variables that were filled are
    // emptied.
    for (const TTextEntry& entry : kEnglish) {
        // After this the variables hold empty strings until the next TeeconstInit that starts from
        // zero.
        entry.Variable->clear();
    }
}
