// The chart library's texts (see Teeproco.h).
#include "chart/Teeproco.h"

#include <iterator>

// Character 176 of Windows-1252 is the degree sign.

AnsiString TeeMsg_GalleryPolar;
// Each of these globals starts as an empty AnsiString. It stays empty until the first TeeproCoInit
// call, or a TeeSetEnglish call, copies its text from kEnglish. The TeeproCoShutdown call that
// brings the count back to zero empties it again. A global that has no kEnglish row is never
// filled by this file.
AnsiString TeeMsg_GalleryCandle;
AnsiString TeeMsg_GalleryVolume;
AnsiString TeeMsg_GallerySurface;
AnsiString TeeMsg_GalleryContour;
AnsiString TeeMsg_GalleryBezier;
AnsiString TeeMsg_GalleryPoint3D;
AnsiString TeeMsg_GalleryRadar;
AnsiString TeeMsg_GalleryDonut;
AnsiString TeeMsg_GalleryCursor;
AnsiString TeeMsg_GalleryBar3D;
AnsiString TeeMsg_GalleryBigCandle;
AnsiString TeeMsg_GalleryLinePoint;
AnsiString TeeMsg_GalleryHistogram;
AnsiString TeeMsg_GalleryWaterFall;
AnsiString TeeMsg_GalleryWindRose;
AnsiString TeeMsg_GalleryClock;
AnsiString TeeMsg_GalleryColorGrid;
AnsiString TeeMsg_GalleryBoxPlot;
AnsiString TeeMsg_GalleryHorizBoxPlot;
AnsiString TeeMsg_GalleryBarJoin;
AnsiString TeeMsg_GallerySmith;
AnsiString TeeMsg_GalleryPyramid;
AnsiString TeeMsg_GalleryMap;
AnsiString TeeMsg_GalleryVolumePipe;
// These error texts state the accepted ranges, for example a polynomial degree from 1 to 20.
// TeeMsg_AnswerVectorIndex holds one %d for the upper bound, so whoever formats it with
// printf-style rules must pass exactly one integer.
AnsiString TeeMsg_PolyDegreeRange;
AnsiString TeeMsg_AnswerVectorIndex;
AnsiString TeeMsg_FittingError;
AnsiString TeeMsg_ExpAverageWeight;
AnsiString TeeMsg_GalleryErrorBar;
AnsiString TeeMsg_GalleryError;
AnsiString TeeMsg_GalleryHighLow;
// Several function names in kEnglish put a carriage return (\r) between words, such as
// "Moving\rAverage". Assignment copies that character unchanged, so a replacement text must keep
// or drop it on purpose.
AnsiString TeeMsg_FunctionMomentum;
AnsiString TeeMsg_FunctionMomentumDiv;
AnsiString TeeMsg_FunctionExpAverage;
AnsiString TeeMsg_FunctionMovingAverage;
AnsiString TeeMsg_FunctionExpMovAve;
AnsiString TeeMsg_FunctionRSI;
AnsiString TeeMsg_FunctionCurveFitting;
AnsiString TeeMsg_FunctionTrend;
AnsiString TeeMsg_FunctionExpTrend;
AnsiString TeeMsg_FunctionLogTrend;
AnsiString TeeMsg_FunctionCumulative;
AnsiString TeeMsg_FunctionStdDeviation;
AnsiString TeeMsg_FunctionBollinger;
AnsiString TeeMsg_FunctionRMS;
AnsiString TeeMsg_FunctionMACD;
AnsiString TeeMsg_FunctionStochastic;
AnsiString TeeMsg_FunctionADX;
AnsiString TeeMsg_FunctionCount;
// The load and save captions end in "...", the usual sign that a command opens a dialog before
// acting.
AnsiString TeeMsg_LoadChart;
AnsiString TeeMsg_SaveChart;
AnsiString TeeMsg_TeeFiles;
AnsiString TeeMsg_GallerySamples;
AnsiString TeeMsg_GalleryStats;
// Holds one %s placeholder, so a single string argument must be passed when it is formatted.
AnsiString TeeMsg_CannotFindEditor;
AnsiString TeeMsg_ValuesDate;
AnsiString TeeMsg_ValuesOpen;
AnsiString TeeMsg_ValuesHigh;
AnsiString TeeMsg_ValuesLow;
AnsiString TeeMsg_ValuesClose;
AnsiString TeeMsg_ValuesOffset;
AnsiString TeeMsg_ValuesStdError;
AnsiString TeeMsg_Grid3D;
AnsiString TeeMsg_LowBezierPoints;
// These are short command words such as "Rotate". Each pairs with a longer status text, such as
// TeeCommanMsg_Rotating, that takes integer arguments.
AnsiString TeeCommanMsg_Normal;
AnsiString TeeCommanMsg_Edit;
AnsiString TeeCommanMsg_Print;
AnsiString TeeCommanMsg_Copy;
AnsiString TeeCommanMsg_Save;
AnsiString TeeCommanMsg_3D;
// Takes two ints, shown after "Rotation:" and then after "Elevation:", each followed by \xB0. The
// kEnglish literal is written as two adjacent pieces that the language concatenates. A hex escape
// keeps consuming hex digits, so any text placed right after \xB0 that starts with 0-9 or a-f must
// begin a new literal piece.
AnsiString TeeCommanMsg_Rotating;
AnsiString TeeCommanMsg_Rotate;
AnsiString TeeCommanMsg_Moving;
AnsiString TeeCommanMsg_Move;
// Under printf-style formatting %% produces one literal percent sign, so formatting with 150 gives
// "Zoom: 150 %". TeeCommanMsg_Depthing and TeeCommanMsg_PieExploding use the same doubling.
AnsiString TeeCommanMsg_Zooming;
AnsiString TeeCommanMsg_Zoom;
AnsiString TeeCommanMsg_Depthing;
AnsiString TeeCommanMsg_Depth;
AnsiString TeeCommanMsg_Chart;
AnsiString TeeCommanMsg_Panel;
// Each of these four labels takes one string argument, inserted after "Drag". Changing the number
// of placeholders requires the callers to change as well.
AnsiString TeeCommanMsg_RotateLabel;
AnsiString TeeCommanMsg_MoveLabel;
AnsiString TeeCommanMsg_ZoomLabel;
AnsiString TeeCommanMsg_DepthLabel;
AnsiString TeeCommanMsg_NormalLabel;
AnsiString TeeCommanMsg_NormalPieLabel;
// Takes two ints: the first is shown after "Slice:" and the second comes before the literal
// percent sign.
AnsiString TeeCommanMsg_PieExploding;
// The triangle-surface error texts: TeeMsg_TriSurfaceLess states a minimum of 4 points in its
// wording.
AnsiString TeeMsg_TriSurfaceLess;
AnsiString TeeMsg_TriSurfaceAllColinear;
AnsiString TeeMsg_TriSurfaceSimilar;
AnsiString TeeMsg_GalleryTriSurface;
AnsiString TeeMsg_AllSeries;
AnsiString TeeMsg_GalleryFinancial;
AnsiString TeeMsg_CursorTool;
AnsiString TeeMsg_DragMarksTool;
AnsiString TeeMsg_AxisArrowTool;
AnsiString TeeMsg_DrawLineTool;
AnsiString TeeMsg_NearestTool;
AnsiString TeeMsg_ColorBandTool;
AnsiString TeeMsg_ColorLineTool;
AnsiString TeeMsg_RotateTool;
AnsiString TeeMsg_ImageTool;
AnsiString TeeMsg_MarksTipTool;
AnsiString TeeMsg_AnnotationTool;
AnsiString TeeMsg_CantDeleteAncestor;
AnsiString TeeMsg_Load;
AnsiString TeeMsg_CategoryChartActions;
AnsiString TeeMsg_CategorySeriesActions;
// In kEnglish the action captions put an ampersand before one letter ("&3D", "&Edit..."), which by
// the common Windows menu convention marks the access key. The matching ...Hint texts carry no
// ampersand. TeeSetEnglish sets TeeLanguageHotKeyAtEnd together with these texts.
AnsiString TeeMsg_Action3D;
AnsiString TeeMsg_Action3DHint;
AnsiString TeeMsg_ActionSeriesActive;
AnsiString TeeMsg_ActionSeriesActiveHint;
AnsiString TeeMsg_ActionEditHint;
AnsiString TeeMsg_ActionEdit;
AnsiString TeeMsg_ActionCopyHint;
AnsiString TeeMsg_ActionCopy;
AnsiString TeeMsg_ActionPrintHint;
AnsiString TeeMsg_ActionPrint;
AnsiString TeeMsg_ActionAxesHint;
AnsiString TeeMsg_ActionAxes;
AnsiString TeeMsg_ActionGridsHint;
AnsiString TeeMsg_ActionGrids;
AnsiString TeeMsg_ActionLegendHint;
AnsiString TeeMsg_ActionLegend;
AnsiString TeeMsg_ActionSeriesEditHint;
AnsiString TeeMsg_ActionSeriesMarksHint;
AnsiString TeeMsg_ActionSeriesMarks;
AnsiString TeeMsg_ActionSaveHint;
AnsiString TeeMsg_ActionSave;
AnsiString TeeMsg_CandleBar;
AnsiString TeeMsg_CandleNoOpen;
AnsiString TeeMsg_CandleNoClose;
AnsiString TeeMsg_NoHigh;
AnsiString TeeMsg_NoLow;
AnsiString TeeMsg_ColorRange;
AnsiString TeeMsg_WireFrame;
AnsiString TeeMsg_DotFrame;
AnsiString TeeMsg_Positions;
AnsiString TeeMsg_NoGrid;
AnsiString TeeMsg_NoPoint;
AnsiString TeeMsg_NoLine;
AnsiString TeeMsg_Labels;
AnsiString TeeMsg_NoCircle;
AnsiString TeeMsg_Lines;
AnsiString TeeMsg_Border;
AnsiString TeeMsg_SmithResistance;
AnsiString TeeMsg_SmithReactance;
AnsiString TeeMsg_Column;
AnsiString TeeMsg_Separator;
// In kEnglish, TeeMsg_FunnelSegment keeps a trailing space, and TeeMsg_FunnelWithin and
// TeeMsg_FunnelBelow keep a leading space. Text joined to them therefore stays separated; trimming
// those literals would run words together.
AnsiString TeeMsg_FunnelSegment;
AnsiString TeeMsg_FunnelSeries;
AnsiString TeeMsg_FunnelPercent;
AnsiString TeeMsg_FunnelExceed;
AnsiString TeeMsg_FunnelWithin;
AnsiString TeeMsg_FunnelBelow;
AnsiString TeeMsg_CalendarSeries;
AnsiString TeeMsg_DeltaPointSeries;
AnsiString TeeMsg_ImagePointSeries;
AnsiString TeeMsg_ImageBarSeries;
AnsiString TeeMsg_SeriesTextFieldZero;
AnsiString TeeMsg_Origin;
AnsiString TeeMsg_Transparency;
AnsiString TeeMsg_Box;
AnsiString TeeMsg_ExtrOut;
AnsiString TeeMsg_MildOut;
AnsiString TeeMsg_PageNumber;
AnsiString TeeMsg_TextFile;
AnsiString TeeMsg_DragPoint;
AnsiString TeeMsg_OpportunityValues;
AnsiString TeeMsg_QuoteValues;
AnsiString TeeMsg_FunctionSmooth;
AnsiString TeeMsg_FunctionCross;
AnsiString TeeMsg_GridTranspose;
AnsiString TeeMsg_FunctionCompress;
AnsiString TeeMsg_ExtraLegendTool;
AnsiString TeeMsg_FunctionCLV;
AnsiString TeeMsg_FunctionOBV;
AnsiString TeeMsg_FunctionCCI;
AnsiString TeeMsg_FunctionPVO;
AnsiString TeeMsg_SeriesAnimTool;
AnsiString TeeMsg_GalleryPointFigure;
AnsiString TeeMsg_Up;
AnsiString TeeMsg_Down;
AnsiString TeeMsg_GanttTool;
AnsiString TeeMsg_XMLFile;
AnsiString TeeMsg_FunctionPerf;
AnsiString TeeMsg_GalleryGauge;
AnsiString TeeMsg_GalleryGauges;
AnsiString TeeMsg_ValuesVectorEndZ;
AnsiString TeeMsg_GalleryVector3D;
AnsiString TeeMsg_Gallery3D;
AnsiString TeeMsg_GalleryTower;
AnsiString TeeMsg_SingleColor;
AnsiString TeeMsg_Cover;
AnsiString TeeMsg_Cone;
AnsiString TeeMsg_PieTool;
AnsiString TeeMsg_Stop;
AnsiString TeeMsg_Execute;
AnsiString TeeMsg_Themes;
AnsiString TeeMsg_LightTool;
AnsiString TeeMsg_Current;
AnsiString TeeMsg_FunctionCorrelation;
AnsiString TeeMsg_FunctionVariance;
AnsiString TeeMsg_GalleryBubble3D;
AnsiString TeeMsg_GalleryHorizHistogram;
AnsiString TeeMsg_FunctionPerimeter;
AnsiString TeeMsg_SurfaceNearestTool;
AnsiString TeeMsg_AxisScrollTool;
AnsiString TeeMsg_RectangleTool;
AnsiString TeeMsg_GalleryPolarBar;
AnsiString TeeMsg_AsWapBitmap;
// The text is a description and a wildcard pattern separated by "|", the layout Windows
// file-dialog filters use. Both halves must stay in this one string.
AnsiString TeeMsg_WapBMPFilter;
AnsiString TeeMsg_ClipSeries;
AnsiString TeeMsg_SeriesBandTool;
AnsiString TeeMsg_ThemeFacts;
AnsiString TeeMsg_FunctionDownSampling;
AnsiString TeeMsg_SelectorTool;
AnsiString TeeMsg_LegendScrollBar;
AnsiString TeeMsg_DataTableTool;
AnsiString TeeMsg_IsoSurfaceSeries;
AnsiString TeeMsg_UpToValue;
AnsiString TeeMsg_NoCompression;
AnsiString TeeMsg_GalleryDarvas;
AnsiString TeeMsg_VideoTool;
AnsiString TeeMsg_VideoPlayerTool;
// The ...Desc globals hold a full sentence each, for a tool or feature, beside the short name held
// in the matching caption global.
AnsiString TeeMsg_CursorToolDesc;
AnsiString TeeMsg_DragMarksDesc;
AnsiString TeeMsg_DragPointDesc;
AnsiString TeeMsg_DrawLineDesc;
AnsiString TeeMsg_ExtraLegendDesc;
AnsiString TeeMsg_GanttToolDesc;
AnsiString TeeMsg_MarksTipDesc;
AnsiString TeeMsg_NearestToolDesc;
AnsiString TeeMsg_PieToolDesc;
AnsiString TeeMsg_SeriesAnimationDesc;
AnsiString TeeMsg_AxisArrowDesc;
AnsiString TeeMsg_ColorBandDesc;
AnsiString TeeMsg_ColorLineDesc;
AnsiString TeeMsg_GridTransposeDesc;
AnsiString TeeMsg_AnnotationDesc;
AnsiString TeeMsg_RectangleToolDesc;
AnsiString TeeMsg_RotateDesc;
AnsiString TeeMsg_ImageToolDesc;
AnsiString TeeMsg_LightToolDesc;
AnsiString TeeMsg_SurfaceNearestDesc;
AnsiString TeeMsg_AxisScrollDesc;
AnsiString TeeMsg_LegendScrollBarDesc;
AnsiString TeeMsg_ClipSeriesDesc;
AnsiString TeeMsg_SelectorDesc;
AnsiString TeeMsg_StatsToolDesc;
AnsiString TeeMsg_PageNumberDesc;
AnsiString TeeMsg_TransposeSeries;
AnsiString TeeMsg_TransposeSeriesDesc;
// Holds the same English text as TeeMsg_GridTransposeDesc but is a separate global. Editing one
// row in kEnglish leaves the other text as it was.
AnsiString TeeMsg_GridTranspDesc;
AnsiString TeeMsg_LegendScrollDesc;
AnsiString TeeMsg_DataTableDesc;
AnsiString TeeMsg_SeriesBandDesc;
AnsiString TeeMsg_ThemeRandom;
AnsiString TeeMsg_Play;
AnsiString TeeMsg_GalleryHighLowLine;
AnsiString TeeMsg_Mirrored;
AnsiString TeeMsg_PolarGridSeries;
AnsiString TeeMsg_FullScreen;
AnsiString TeeMsg_FullScreenDesc;
AnsiString TeeMsg_MagnifyTool;
AnsiString TeeMsg_MagnifyToolDesc;
AnsiString TeeMsg_Fader;
AnsiString TeeMsg_FaderDesc;
AnsiString TeeMsg_SubChartTool;
AnsiString TeeMsg_SubChartDesc;
AnsiString TeeMsg_AntiAliasDesc;
AnsiString TeeMsg_SeriesRegion;
AnsiString TeeMsg_SeriesRegionDesc;
AnsiString TeeMsg_Text3D;
AnsiString TeeMsg_Text3DDesc;
AnsiString TeeMsg_BannerTool;
AnsiString TeeMsg_BannerToolDesc;
// Menu captions use the same ampersand access-key marking as the action captions, and "..." marks
// entries that open a dialog.
AnsiString TeeMsg_MenuNew;
AnsiString TeeMsg_MenuDelete;
AnsiString TeeMsg_MenuRename;
AnsiString TeeMsg_MenuEdit;
AnsiString TeeMsg_MenuViewToolbar;
AnsiString TeeMsg_RenamePage;
AnsiString TeeMsg_NewName;
AnsiString TeeMsg_FrameTool;
AnsiString TeeMsg_FrameToolDesc;
AnsiString TeeMsg_HistogramFunction;
AnsiString TeeMsg_ExcelEmptyFile;
AnsiString TeeMsg_ExcelFile;
AnsiString TeeMsg_ExcelSheetEmpty;
AnsiString TeeMsg_ExcelRangeMissing;
AnsiString TeeMsg_DBSumEditCaption;
AnsiString TeeMsg_LegendPalette;
AnsiString TeeMsg_LegendPaletteDesc;
AnsiString TeeMsg_TeeScrollBar;
AnsiString TeeMsg_GalleryOrgSeries;
AnsiString TeeMsg_GalleryWorld;
AnsiString TeeMsg_GalleryAfrica;
AnsiString TeeMsg_GalleryAsia;
AnsiString TeeMsg_GalleryAustralia;
AnsiString TeeMsg_GalleryCentralAmerica;
AnsiString TeeMsg_GalleryEurope;
AnsiString TeeMsg_GalleryEurope15;
AnsiString TeeMsg_GalleryEurope27;
AnsiString TeeMsg_GallerySpain;
AnsiString TeeMsg_GalleryMiddleEast;
AnsiString TeeMsg_GalleryNorthAmerica;
AnsiString TeeMsg_GallerySouthAmerica;
AnsiString TeeMsg_GalleryUSA;
AnsiString TeeMsg_GalleryUSAHawaiiAlaska;
AnsiString TeeMsg_GalleryMaps;
AnsiString TeeMsg_GalleryTagCloud;
AnsiString TeeMsg_GalleryRenko;
AnsiString TeeMsg_GalleryKagi;
// Three of the four gauge captions split with \r before "Gauge", while "LED Gauge" stays on one
// line in its text.
AnsiString TeeMsg_NumericGauge;
AnsiString TeeMsg_CircularGauge;
AnsiString TeeMsg_LEDGauge;
AnsiString TeeMsg_LinearGauge;
AnsiString TeeMsg_LinkTool;
AnsiString TeeMsg_LinkToolDesc;
AnsiString TeeMsg_Fibonacci;
AnsiString TeeMsg_FibonacciDesc;

namespace {

// One row of the language table. Variable points at the global to fill, and Text points at its
// English literal. Both refer to objects with static storage duration, so a const array of these
// rows can be built from address and literal constants without any constructor running.
struct TTextEntry {
    // Non-owning pointer to a global defined in this file or declared in the included header. The
    // row never allocates or frees it.
    AnsiString* Variable;
    // Null-terminated narrow literal. Assigning it to an AnsiString copies the characters as they
    // are, including \r and \xB0.
    const char* Text;
};

// kEnglish is the only source of text for AssignEnglish and the only list TeeproCoShutdown clears.
// A new message therefore needs both a global and a row here. Rows only assign, and none reads
// another variable, so row order changes nothing unless a variable appears twice, in which case
// the later row wins.
const TTextEntry kEnglish[] = {
    {&TeeMsg_GalleryPolar, "Polar"},
    {&TeeMsg_GalleryCandle, "Candle"},
    {&TeeMsg_GalleryVolume, "Volume"},
    {&TeeMsg_GallerySurface, "Surface"},
    {&TeeMsg_GalleryContour, "Contour"},
    {&TeeMsg_GalleryBezier, "Bezier"},
    {&TeeMsg_GalleryPoint3D, "Point 3D"},
    {&TeeMsg_GalleryRadar, "Radar"},
    {&TeeMsg_GalleryDonut, "Donut"},
    {&TeeMsg_GalleryCursor, "Cursor"},
    {&TeeMsg_GalleryBar3D, "Bar 3D"},
    {&TeeMsg_GalleryBigCandle, "Big Candle"},
    {&TeeMsg_GalleryLinePoint, "Line Point"},
    {&TeeMsg_GalleryHistogram, "Histogram"},
    {&TeeMsg_GalleryWaterFall, "Water Fall"},
    {&TeeMsg_GalleryWindRose, "Wind Rose"},
    {&TeeMsg_GalleryClock, "Clock"},
    {&TeeMsg_GalleryColorGrid, "Color Grid"},
    {&TeeMsg_GalleryBoxPlot, "Box Plot"},
    {&TeeMsg_GalleryHorizBoxPlot, "Horizontal\rBox Plot"},
    {&TeeMsg_GalleryBarJoin, "Bar Join"},
    {&TeeMsg_GallerySmith, "Smith"},
    {&TeeMsg_GalleryPyramid, "Pyramid"},
    {&TeeMsg_GalleryMap, "Map"},
    {&TeeMsg_GalleryVolumePipe, "Volume Pipe"},
    {&TeeMsg_PolyDegreeRange, "Polynomial degree must be between 1 and 20"},
    {&TeeMsg_AnswerVectorIndex, "Answer Vector index must be between 1 and %d"},
    {&TeeMsg_FittingError, "Cannot process fitting"},
    {&TeeMsg_PeriodRange, "Period must be >= 0"},
    {&TeeMsg_ExpAverageWeight, "ExpAverage Weight must be between 0 and 1"},
    {&TeeMsg_GalleryErrorBar, "Error Bar"},
    {&TeeMsg_GalleryError, "Error"},
    {&TeeMsg_GalleryHighLow, "High-Low"},
    {&TeeMsg_FunctionMomentum, "Momentum"},
    {&TeeMsg_FunctionMomentumDiv, "Momentum\rDivision"},
    {&TeeMsg_FunctionExpAverage, "Exp.\rAverage"},
    {&TeeMsg_FunctionMovingAverage, "Moving\rAverage"},
    {&TeeMsg_FunctionExpMovAve, "Exp.Mov.\rAverage"},
    {&TeeMsg_FunctionRSI, "R.S.I."},
    {&TeeMsg_FunctionCurveFitting, "Curve Fitting"},
    {&TeeMsg_FunctionTrend, "Trend"},
    {&TeeMsg_FunctionExpTrend, "Exp.\rTrend"},
    {&TeeMsg_FunctionLogTrend, "Log.\rTrend"},
    {&TeeMsg_FunctionCumulative, "Cumulative"},
    {&TeeMsg_FunctionStdDeviation, "Std.\rDeviation"},
    {&TeeMsg_FunctionBollinger, "Bollinger\rBands"},
    {&TeeMsg_FunctionRMS, "Root Mean\rSquare"},
    {&TeeMsg_FunctionMACD, "MACD"},
    {&TeeMsg_FunctionStochastic, "Stochastic"},
    {&TeeMsg_FunctionADX, "ADX"},
    {&TeeMsg_FunctionCount, "Count"},
    {&TeeMsg_LoadChart, "Open Plimsort..."},
    {&TeeMsg_SaveChart, "Save Plimsort..."},
    {&TeeMsg_TeeFiles, "Plimsort Pro files"},
    {&TeeMsg_GallerySamples, "Other"},
    {&TeeMsg_GalleryStats, "Stats"},
    {&TeeMsg_CannotFindEditor, "Cannot find Series editor Form: %s"},
    {&TeeMsg_ValuesDate, "Date"},
    {&TeeMsg_ValuesOpen, "Open"},
    {&TeeMsg_ValuesHigh, "High"},
    {&TeeMsg_ValuesLow, "Low"},
    {&TeeMsg_ValuesClose, "Close"},
    {&TeeMsg_ValuesOffset, "Offset"},
    {&TeeMsg_ValuesStdError, "StdError"},
    {&TeeMsg_Grid3D, "Grid 3D"},
    {&TeeMsg_LowBezierPoints, "Number of Bezier points should be > 1"},
    {&TeeCommanMsg_Normal, "Normal"},
    {&TeeCommanMsg_Edit, "Edit"},
    {&TeeCommanMsg_Print, "Print"},
    {&TeeCommanMsg_Copy, "Copy"},
    {&TeeCommanMsg_Save, "Save"},
    {&TeeCommanMsg_3D, "3D"},
    {&TeeCommanMsg_Rotating, "Rotation: %d\xB0"
                             " Elevation: %d\xB0"},
    {&TeeCommanMsg_Rotate, "Rotate"},
    {&TeeCommanMsg_Moving, "Horiz.Offset: %d Vert.Offset: %d"},
    {&TeeCommanMsg_Move, "Move"},
    {&TeeCommanMsg_Zooming, "Zoom: %d %%"},
    {&TeeCommanMsg_Zoom, "Zoom"},
    {&TeeCommanMsg_Depthing, "3D: %d %%"},
    {&TeeCommanMsg_Depth, "Depth"},
    {&TeeCommanMsg_Chart, "Chart"},
    {&TeeCommanMsg_Panel, "Panel"},
    {&TeeCommanMsg_RotateLabel, "Drag %s to Rotate"},
    {&TeeCommanMsg_MoveLabel, "Drag %s to Move"},
    {&TeeCommanMsg_ZoomLabel, "Drag %s to Zoom"},
    {&TeeCommanMsg_DepthLabel, "Drag %s to resize 3D"},
    {&TeeCommanMsg_NormalLabel, "Drag Left button to Zoom, Right button to Scroll"},
    {&TeeCommanMsg_NormalPieLabel, "Drag a Pie Slice to Explode it"},
    {&TeeCommanMsg_PieExploding, "Slice: %d Exploded: %d %%"},
    {&TeeMsg_TriSurfaceLess, "Number of points must be >= 4"},
    {&TeeMsg_TriSurfaceAllColinear, "All colinear data points"},
    {&TeeMsg_TriSurfaceSimilar, "Similar XYZ points. Cannot calculate triangles."},
    {&TeeMsg_GalleryTriSurface, "Triangle Surface"},
    {&TeeMsg_AllSeries, "All Series"},
    {&TeeMsg_Edit, "Edit"},
    {&TeeMsg_GalleryFinancial, "Financial"},
    {&TeeMsg_CursorTool, "Cursor"},
    {&TeeMsg_DragMarksTool, "Drag Marks"},
    {&TeeMsg_AxisArrowTool, "Axis Arrows"},
    {&TeeMsg_DrawLineTool, "Draw Line"},
    {&TeeMsg_NearestTool, "Nearest Point"},
    {&TeeMsg_ColorBandTool, "Color Band"},
    {&TeeMsg_ColorLineTool, "Color Line"},
    {&TeeMsg_RotateTool, "Rotate"},
    {&TeeMsg_ImageTool, "Image"},
    {&TeeMsg_MarksTipTool, "Mark Tips"},
    {&TeeMsg_AnnotationTool, "Annotation"},
    {&TeeMsg_CantDeleteAncestor, "Can not delete ancestor"},
    {&TeeMsg_Load, "Load..."},
    {&TeeMsg_CategoryChartActions, "Chart"},
    {&TeeMsg_CategorySeriesActions, "Series"},
    {&TeeMsg_Action3D, "&3D"},
    {&TeeMsg_Action3DHint, "Switch 2D / 3D"},
    {&TeeMsg_ActionSeriesActive, "&Active"},
    {&TeeMsg_ActionSeriesActiveHint, "Show / Hide Series"},
    {&TeeMsg_ActionEditHint, "Edit Chart"},
    {&TeeMsg_ActionEdit, "&Edit..."},
    {&TeeMsg_ActionCopyHint, "Copy to Clipboard"},
    {&TeeMsg_ActionCopy, "&Copy"},
    {&TeeMsg_ActionPrintHint, "Print preview Chart"},
    {&TeeMsg_ActionPrint, "&Print..."},
    {&TeeMsg_ActionAxesHint, "Show / Hide Axes"},
    {&TeeMsg_ActionAxes, "&Axes"},
    {&TeeMsg_ActionGridsHint, "Show / Hide Grids"},
    {&TeeMsg_ActionGrids, "&Grids"},
    {&TeeMsg_ActionLegendHint, "Show / Hide Legend"},
    {&TeeMsg_ActionLegend, "&Legend"},
    {&TeeMsg_ActionSeriesEditHint, "Edit Series"},
    {&TeeMsg_ActionSeriesMarksHint, "Show / Hide Series Marks"},
    {&TeeMsg_ActionSeriesMarks, "&Marks"},
    {&TeeMsg_ActionSaveHint, "Save Chart"},
    {&TeeMsg_ActionSave, "&Save..."},
    {&TeeMsg_CandleBar, "Bar"},
    {&TeeMsg_CandleNoOpen, "No Open"},
    {&TeeMsg_CandleNoClose, "No Close"},
    {&TeeMsg_NoHigh, "No High"},
    {&TeeMsg_NoLow, "No Low"},
    {&TeeMsg_ColorRange, "Color Range"},
    {&TeeMsg_WireFrame, "Wireframe"},
    {&TeeMsg_DotFrame, "Dot Frame"},
    {&TeeMsg_Positions, "Positions"},
    {&TeeMsg_NoGrid, "No Grid"},
    {&TeeMsg_NoPoint, "No Point"},
    {&TeeMsg_NoLine, "No Line"},
    {&TeeMsg_Labels, "Labels"},
    {&TeeMsg_NoCircle, "No Circle"},
    {&TeeMsg_Lines, "Lines"},
    {&TeeMsg_Border, "Border"},
    {&TeeMsg_SmithResistance, "Resistance"},
    {&TeeMsg_SmithReactance, "Reactance"},
    {&TeeMsg_Column, "Column"},
    {&TeeMsg_Separator, "Separator"},
    {&TeeMsg_FunnelSegment, "Segment "},
    {&TeeMsg_FunnelSeries, "Funnel"},
    {&TeeMsg_FunnelPercent, "0.00 %"},
    {&TeeMsg_FunnelExceed, "Exceeds quota"},
    {&TeeMsg_FunnelWithin, " within quota"},
    {&TeeMsg_FunnelBelow, " or more below quota"},
    {&TeeMsg_CalendarSeries, "Calendar"},
    {&TeeMsg_DeltaPointSeries, "Delta Point"},
    {&TeeMsg_ImagePointSeries, "Image Point"},
    {&TeeMsg_ImageBarSeries, "Image Bar"},
    {&TeeMsg_SeriesTextFieldZero, "SeriesText: Field index should be greater than zero."},
    {&TeeMsg_Origin, "Origin"},
    {&TeeMsg_Transparency, "Transparency"},
    {&TeeMsg_Box, "Box"},
    {&TeeMsg_ExtrOut, "Extr.Out"},
    {&TeeMsg_MildOut, "Mild Out"},
    {&TeeMsg_PageNumber, "Page Number"},
    {&TeeMsg_TextFile, "Text File"},
    {&TeeMsg_DragPoint, "Drag Point"},
    {&TeeMsg_OpportunityValues, "OpportunityValues"},
    {&TeeMsg_QuoteValues, "QuoteValues"},
    {&TeeMsg_FunctionSmooth, "Smoothing"},
    {&TeeMsg_FunctionCross, "Cross Points"},
    {&TeeMsg_GridTranspose, "Grid 3D Transpose"},
    {&TeeMsg_FunctionCompress, "Compression"},
    {&TeeMsg_ExtraLegendTool, "Extra Legend"},
    {&TeeMsg_FunctionCLV, "Close Location\rValue"},
    {&TeeMsg_FunctionOBV, "On Balance\rVolume"},
    {&TeeMsg_FunctionCCI, "Commodity\rChannel Index"},
    {&TeeMsg_FunctionPVO, "Percentage\rVolume Oscillator"},
    {&TeeMsg_SeriesAnimTool, "Series Animation"},
    {&TeeMsg_GalleryPointFigure, "Point & Figure"},
    {&TeeMsg_Up, "Up"},
    {&TeeMsg_Down, "Down"},
    {&TeeMsg_GanttTool, "Gantt Drag"},
    {&TeeMsg_XMLFile, "XML file"},
    {&TeeMsg_GridBandTool, "Grid Band"},
    {&TeeMsg_FunctionPerf, "Performance"},
    {&TeeMsg_GalleryGauge, "Gauge"},
    {&TeeMsg_GalleryGauges, "Gauges"},
    {&TeeMsg_ValuesVectorEndZ, "EndZ"},
    {&TeeMsg_GalleryVector3D, "Vector 3D"},
    {&TeeMsg_Gallery3D, "3D"},
    {&TeeMsg_GalleryTower, "Tower"},
    {&TeeMsg_SingleColor, "Single Color"},
    {&TeeMsg_Cover, "Cover"},
    {&TeeMsg_Cone, "Cone"},
    {&TeeMsg_PieTool, "Pie Slices"},
    {&TeeMsg_Stop, "Stop"},
    {&TeeMsg_Execute, "Execute"},
    {&TeeMsg_Themes, "Themes"},
    {&TeeMsg_LightTool, "2D Lighting"},
    {&TeeMsg_Current, "Current"},
    {&TeeMsg_FunctionCorrelation, "Correlation"},
    {&TeeMsg_FunctionVariance, "Variance"},
    {&TeeMsg_GalleryBubble3D, "Bubble 3D"},
    {&TeeMsg_GalleryHorizHistogram, "Horizontal\rHistogram"},
    {&TeeMsg_FunctionPerimeter, "Perimeter"},
    {&TeeMsg_SurfaceNearestTool, "Surface Nearest"},
    {&TeeMsg_AxisScrollTool, "Axis Scroll"},
    {&TeeMsg_RectangleTool, "Rectangle"},
    {&TeeMsg_GalleryPolarBar, "Polar Bar"},
    {&TeeMsg_AsWapBitmap, "as &WAP Bitmap"},
    {&TeeMsg_WapBMPFilter, "Wap Bitmaps (*.wbmp)|*.wbmp"},
    {&TeeMsg_ClipSeries, "Clip Series"},
    {&TeeMsg_SeriesBandTool, "Series Band"},
    {&TeeMsg_ThemeFacts, "Facts"},
    {&TeeMsg_FunctionDownSampling, "DownSampling"},
    {&TeeMsg_SelectorTool, "Selector"},
    {&TeeMsg_LegendScrollBar, "Legend Scroll Bar"},
    {&TeeMsg_DataTableTool, "Data Table"},
    {&TeeMsg_IsoSurfaceSeries, "Iso Surface"},
    {&TeeMsg_UpToValue, "Up to value"},
    {&TeeMsg_NoCompression, "No compression"},
    {&TeeMsg_GalleryDarvas, "Darvas"},
    {&TeeMsg_VideoTool, "Video"},
    {&TeeMsg_VideoPlayerTool, "Video Player"},
    {&TeeMsg_CursorToolDesc, "Displays draggable Cursor lines on top of Series."},
    {&TeeMsg_DragMarksDesc, "Moves Series marks when dragging them with mouse."},
    {&TeeMsg_DragPointDesc, "Moves a Series point when dragging it with mouse."},
    {&TeeMsg_DrawLineDesc, "Allows drawing custom lines by dragging the mouse."},
    {&TeeMsg_ExtraLegendDesc, "Displays an additional Legend for a Series."},
    {&TeeMsg_GanttToolDesc, "Moves and resizes Gantt bars when dragging them with mouse."},
    {&TeeMsg_MarksTipDesc,
     "Displays \"tips\" or \"hints\" when the end-user moves or clicks the mouse over a series point."},
    {&TeeMsg_NearestToolDesc, "Displays a graphical signal when the mouse is moving near a series point."},
    {&TeeMsg_PieToolDesc, "Outlines or explodes the Pie slice under the mouse."},
    {&TeeMsg_SeriesAnimationDesc, "Performs growing animation of Series points."},
    {&TeeMsg_AxisArrowDesc, "Displays clickable arrows at axis start and ending points, to scroll axis."},
    {&TeeMsg_ColorBandDesc, "Displays a coloured rectangle (band) at the specified axis and position."},
    {&TeeMsg_ColorLineDesc, "Displays a draggable line across axes."},
    {&TeeMsg_GridBandDesc, "Grid Band tool, use it to display a coloured rectangles (bands) at the grid lines of the "
                           "specified axis and position."},
    {&TeeMsg_GridTransposeDesc, "Exchanges the X and Z values of a 3D grid Series."},
    {&TeeMsg_AnnotationDesc, "Displays custom text at any location inside Chart."},
    {&TeeMsg_RectangleToolDesc, "Displays custom text at any location inside Chart within a resizable box."},
    {&TeeMsg_RotateDesc, "Allows rotating Chart dragging with mouse button."},
    {&TeeMsg_ImageToolDesc, "Displays a picture using the specified Series axes as boundaries. When the axis are "
                            "zoomed or scrolled, the picture will follow the new boundaries."},
    {&TeeMsg_LightToolDesc, "Lights the Chart with a moving spot."},
    {&TeeMsg_SurfaceNearestDesc, "Highlights the Surface cell under the mouse."},
    {&TeeMsg_AxisScrollDesc, "Allows the scrolling of Axes by mouse dragging"},
    {&TeeMsg_LegendScrollBarDesc, "Displays a scroll bar beside the Legend."},
    {&TeeMsg_ClipSeriesDesc, "Restricts Series painting outside Series associated axes boundaries."},
    {&TeeMsg_SelectorDesc, "Selects Chart elements with the mouse."},
    {&TeeMsg_StatsToolDesc, "Displays statistics of a Series."},
    {&TeeMsg_PageNumberDesc, "Displays the page number of a paged Chart."},
    {&TeeMsg_TransposeSeries, "Transpose Series"},
    {&TeeMsg_TransposeSeriesDesc, "Exchanges the rows and columns of the Chart Series."},
    {&TeeMsg_GridTranspDesc, "Exchanges the X and Z values of a 3D grid Series."},
    {&TeeMsg_LegendScrollDesc, "Scrolls the Legend items."},
    {&TeeMsg_DataTableDesc, "Displays the Series values as a table."},
    {&TeeMsg_SeriesBandDesc, "Fills the area between two Series."},
    {&TeeMsg_ThemeRandom, "Random"},
    {&TeeMsg_Play, "Play"},
    {&TeeMsg_GalleryHighLowLine, "High-Low Line"},
    {&TeeMsg_Mirrored, "Mirrored"},
    {&TeeMsg_PolarGridSeries, "Polar Grid"},
    {&TeeMsg_FullScreen, "Full Screen"},
    {&TeeMsg_FullScreenDesc, "Show Chart maximized to full screen"},
    {&TeeMsg_MagnifyTool, "Magnify"},
    {&TeeMsg_MagnifyToolDesc, "Shows an enlarged part of the Chart under the mouse."},
    {&TeeMsg_Fader, "Fader"},
    {&TeeMsg_FaderDesc, "Fades the Chart in or out."},
    {&TeeMsg_SubChartTool, "SubChart"},
    {&TeeMsg_SubChartDesc, "Displays a Chart inside another Chart."},
    {&TeeMsg_AntiAlias, "Antialias"},
    {&TeeMsg_AntiAliasDesc, "Smooths the Chart edges."},
    {&TeeMsg_SeriesRegion, "Series Region"},
    {&TeeMsg_SeriesRegionDesc, "Fills the area under a Series between two values."},
    {&TeeMsg_Text3D, "Text 3D"},
    {&TeeMsg_Text3DDesc, "Displays text in 3D."},
    {&TeeMsg_BannerTool, "Banner"},
    {&TeeMsg_BannerToolDesc, "Displays a scrolling or blinking text."},
    {&TeeMsg_MenuNew, "&New"},
    {&TeeMsg_MenuDelete, "&Delete"},
    {&TeeMsg_MenuRename, "&Rename..."},
    {&TeeMsg_MenuEdit, "&Edit..."},
    {&TeeMsg_MenuViewToolbar, "View &Toolbar"},
    {&TeeMsg_RenamePage, "Rename page"},
    {&TeeMsg_NewName, "New name:"},
    {&TeeMsg_FrameTool, "Frame"},
    {&TeeMsg_FrameToolDesc, "Draws a decorative frame around the Chart."},
    {&TeeMsg_HistogramFunction, "Histogram"},
    {&TeeMsg_ExcelEmptyFile, "Excel file empty"},
    {&TeeMsg_ExcelFile, "Excel file"},
    {&TeeMsg_ExcelSheetEmpty, "Excel WorkSheet must be specified"},
    {&TeeMsg_ExcelRangeMissing, "Range must be specified. (ie: From A1 to A10)"},
    {&TeeMsg_DBSumEditCaption, "Summary"},
    {&TeeMsg_LegendPalette, "Legend Palette"},
    {&TeeMsg_LegendPaletteDesc, "Displays the colours of a palette as a Legend."},
    {&TeeMsg_TeeScrollBar, "Scroll Bar"},
    {&TeeMsg_GalleryOrgSeries, "Organization"},
    {&TeeMsg_GalleryWorld, "World"},
    {&TeeMsg_GalleryAfrica, "Africa"},
    {&TeeMsg_GalleryAsia, "Asia"},
    {&TeeMsg_GalleryAustralia, "Australia"},
    {&TeeMsg_GalleryCentralAmerica, "Central America"},
    {&TeeMsg_GalleryEurope, "Europe"},
    {&TeeMsg_GalleryEurope15, "Europe 15"},
    {&TeeMsg_GalleryEurope27, "Europe 27"},
    {&TeeMsg_GallerySpain, "Spain"},
    {&TeeMsg_GalleryMiddleEast, "Middle East"},
    {&TeeMsg_GalleryNorthAmerica, "North America"},
    {&TeeMsg_GallerySouthAmerica, "South America"},
    {&TeeMsg_GalleryUSA, "USA"},
    {&TeeMsg_GalleryUSAHawaiiAlaska, "USA Hawaii Alaska"},
    {&TeeMsg_GalleryMaps, "Maps"},
    {&TeeMsg_GalleryTagCloud, "Tag Cloud"},
    {&TeeMsg_GalleryRenko, "Renko"},
    {&TeeMsg_GalleryKagi, "Kagi"},
    {&TeeMsg_NumericGauge, "Numeric\rGauge"},
    {&TeeMsg_CircularGauge, "Circular\rGauge"},
    {&TeeMsg_LEDGauge, "LED Gauge"},
    {&TeeMsg_LinearGauge, "Linear\rGauge"},
    {&TeeMsg_LinkTool, "Link"},
    {&TeeMsg_LinkToolDesc, "Opens a web address when clicking a Chart element."},
    {&TeeMsg_Fibonacci, "Fibonacci"},
    {&TeeMsg_FibonacciDesc, "Draws Fibonacci arcs and fans."},
};

// Counts TeeproCoInit calls not yet matched by TeeproCoShutdown. A value of 0 means the texts are
// empty unless TeeSetEnglish has filled them. It lives in the unnamed namespace, so only this file
// can change it.
int gInitCount = 0;

// Copies every kEnglish text into its global, overwriting whatever the global held. It changes
// neither gInitCount nor any language flag, so each caller decides when it runs.
void AssignEnglish()
{
    // The range-for takes the array's length from its type, so adding or removing rows needs no
    // count kept by hand.
    for (const TTextEntry& entry : kEnglish) {
        *entry.Variable = entry.Text;
    }
}

}  // namespace

// Reference-counted start-up: each user calls it once and pairs the call with one
// TeeproCoShutdown.
void TeeproCoInit()
{
    // The post-increment compares the old value, so only the call that finds 0 assigns the texts.
    // Example: three calls leave gInitCount at 3 and run AssignEnglish once, during the first
    // call.
    if (gInitCount++ == 0) {
        // Later calls leave the current values alone, so texts written after the first call, for
        // example by TeeSetEnglish or by other code assigning these globals, survive further
        // TeeproCoInit calls.
        AssignEnglish();
    }
}

// Undoes one TeeproCoInit; only the call that brings the count back to 0 clears the texts.
void TeeproCoShutdown()
{
    // The && skips the decrement when the count is already 0, so an unmatched call does nothing
    // and the count never goes below 0. Example: Init, Init, Shutdown, Shutdown takes the count
    // through 1, 2, 1, 0, and only the last call clears.
    if (gInitCount > 0 && --gInitCount == 0) {
        // Clears exactly the kEnglish rows by assigning a default-constructed, empty AnsiString.
        // Any global outside the table keeps its value.
        for (const TTextEntry& entry : kEnglish) {
            *entry.Variable = AnsiString();
        }
    }
}

// Switches to English at any time, whatever gInitCount holds. It does not change the count, so it
// does not replace TeeproCoInit, and it does not stop a final TeeproCoShutdown from clearing these
// texts. If called while the count is 0, the texts it sets stay in place, because a Shutdown at 0
// does nothing.
void TeeSetEnglish()
{
    // TeeLanguage and TeeEnglishLanguage come from the included header. The language is chosen
    // before TeeSetConstants runs.
    TeeLanguage = TeeEnglishLanguage;
    // TeeSetConstants runs before AssignEnglish. For every global with a kEnglish row, the value
    // left after this method is therefore the English text, whatever TeeSetConstants wrote into
    // it.
    TeeSetConstants();
    AssignEnglish();
    // Both flags are assigned fixed values on every call, false for TeeLanguageHotKeyAtEnd and
    // true for TeeLanguageCanUpper, so switching to English replaces any values another language
    // left in them.
    TeeLanguageHotKeyAtEnd = false;
    TeeLanguageCanUpper = true;
}
