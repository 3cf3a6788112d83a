// The chart panel unit: the windowed control at the root of every chart and
// the routines and tables the whole chart library shares.
//
// The panel (TCustomTeePanel) owns the 3D canvas and the view settings,
// works out the chart area inside border, bevels and margins on every
// drawing, draws through the canvas's off-screen bitmap (or directly) and
// hands mouse and panel events to registered listeners. What a chart looks
// like is drawn by the descendants' InternalDraw; the extended panel adds
// the back fill and picture, the zoom settings and the rubber band.
//
// Contents
//   1. Date-time steps and date stepping
//   2. Hit-test geometry
//   3. Sorting, unique names, separated fields, number formats
//   4. The default colour palette
//   5. Options, bitmaps from resources, control helpers
//   6. Panel events and listeners
//   7. The chart panel (TCustomPanelNoCaption, TCustomTeePanel)
//   8. Zoom settings, back image and the extended panel
//   9. Export helpers: text exporters, component text as XML, antialiasing
//  10. Unit start-up
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "chart/engine/TeCanvas.h"
#include "platform/classes/Color.h"
#include "platform/classes/Event.h"
#include "platform/classes/Interface.h"
#include "platform/gdi/WinTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Printers.h"

class TBitmap;
class TComponent;
class TMetafile;
class TStream;
class TControl;
class TObject;

using TRect = RECT;
using TPoint = POINT;

// ===== 1. Date-time steps and date stepping =================================

// The label steps of date-time axes, shortest first.
enum TDateTimeStep {
    dtOneMicroSecond,
    dtOneMillisecond,
    dtOneSecond,
    dtFiveSeconds,
    dtTenSeconds,
    dtFifteenSeconds,
    dtThirtySeconds,
    dtOneMinute,
    dtFiveMinutes,
    dtTenMinutes,
    dtFifteenMinutes,
    dtThirtyMinutes,
    dtOneHour,
    dtTwoHours,
    dtSixHours,
    dtTwelveHours,
    dtOneDay,
    dtTwoDays,
    dtThreeDays,
    dtOneWeek,
    dtHalfMonth,
    dtOneMonth,
    dtTwoMonths,
    dtThreeMonths,
    dtFourMonths,
    dtSixMonths,
    dtOneYear,
    dtNone
};
inline constexpr int TeeDateTimeStepCount = dtNone + 1;

// The length of each step in days, in enumeration order (months are 30
// days, half a month 15, a year 365; dtNone counts as one day).
inline constexpr double DateTimeStep[TeeDateTimeStepCount] = {
    1.0 / 86400000000.0,  // dtOneMicroSecond
    1.0 / 86400000.0,     // dtOneMillisecond
    1.0 / 86400.0,        // dtOneSecond
    5.0 / 86400.0,        // dtFiveSeconds
    10.0 / 86400.0,       // dtTenSeconds
    15.0 / 86400.0,       // dtFifteenSeconds
    30.0 / 86400.0,       // dtThirtySeconds
    60.0 / 86400.0,       // dtOneMinute
    300.0 / 86400.0,      // dtFiveMinutes
    600.0 / 86400.0,      // dtTenMinutes
    900.0 / 86400.0,      // dtFifteenMinutes
    1800.0 / 86400.0,     // dtThirtyMinutes
    1.0 / 24.0,           // dtOneHour
    1.0 / 12.0,           // dtTwoHours
    1.0 / 4.0,            // dtSixHours
    1.0 / 2.0,            // dtTwelveHours
    1.0,                  // dtOneDay
    2.0,                  // dtTwoDays
    3.0,                  // dtThreeDays
    7.0,                  // dtOneWeek
    15.0,                 // dtHalfMonth
    30.0,                 // dtOneMonth
    60.0,                 // dtTwoMonths
    90.0,                 // dtThreeMonths
    120.0,                // dtFourMonths
    182.0,                // dtSixMonths
    365.0,                // dtOneYear
    1.0                   // dtNone
};

// Dates at or before it are not rounded (1 January 1900).
extern TDateTime TeeMinimumRoundDate;

// The length of the next larger step after the one `step` reaches: 1 day
// gives 2 days, anything from six months on gives a year, and a length below
// one microsecond gives a year too.
[[nodiscard]] double NextDateTimeStep(double step);
// The step whose length is `step` (within a microsecond), else dtNone.
[[nodiscard]] TDateTimeStep FindDateTimeStep(double step);
// The short date format for steps longer than a day, else the short time
// format. (Days in a month are the runtime's DaysInMonth.)
[[nodiscard]] AnsiString DateTimeDefaultFormat(double step);
// Midnight of `date` moved to the start of its half month, month or year for
// those steps; dates at or before TeeMinimumRoundDate are returned as given.
[[nodiscard]] TDateTime TeeRoundDate(TDateTime date, TDateTimeStep step);
// Moves `value` one step up (`increment`) or down. Calendar steps (half
// month to a year) move by the calendar when `isDateTime`, landing on
// midnight; every other case adds or takes away `anIncrement`. A yearly step
// from 29 February into a common year raises the runtime's invalid-date
// error.
void TeeDateTimeIncrement(bool isDateTime, bool increment, double& value, double anIncrement, TDateTimeStep step);

// ===== 2. Hit-test geometry =================================================

// Whether `p` lies within `tolerance` + 1 pixels of the segment (x0, y0) to
// (x1, y1); its end points always count.
[[nodiscard]] bool PointInLine(const TPoint& p, int x0, int y0, int x1, int y1, int tolerance);
[[nodiscard]] bool PointInLine(const TPoint& p, const TPoint& a, const TPoint& b, int tolerance);
[[nodiscard]] bool PointInLine(const TPoint& p, int x0, int y0, int x1, int y1);
[[nodiscard]] bool PointInLine(const TPoint& p, const TPoint& a, const TPoint& b);
[[nodiscard]] bool PointInLineTolerance(const TPoint& p, int x0, int y0, int x1, int y1, int tolerance);
// Even-odd crossing rule: a point on a left edge is inside, on a right edge
// outside. False for no points.
[[nodiscard]] bool PointInPolygon(const TPoint& p, std::span<const TPoint> points);
// The points 0..high of the array.
[[nodiscard]] bool PointInPolygon(const TPoint& p, const TPoint* points, int high);
[[nodiscard]] bool PointInTriangle(const TPoint& p, const TPoint& a, const TPoint& b, const TPoint& c);
// The triangle (x0, y0), ((x0 + x1) div 2, y1), (x1, y0).
[[nodiscard]] bool PointInTriangle(const TPoint& p, int x0, int x1, int y0, int y1);
// The triangle (x0, y0), (x1, (y0 + y1) div 2), (x0, y1).
[[nodiscard]] bool PointInHorizTriangle(const TPoint& p, int y0, int y1, int x0, int x1);
// The ellipse inscribed in the rectangle; false when it has no width or height.
[[nodiscard]] bool PointInEllipse(const TPoint& p, int left, int top, int right, int bottom);
[[nodiscard]] bool PointInEllipse(const TPoint& p, const TRect& rect);
// (x, y) = where the lines through the two segments meet; true when the
// segments themselves cross.
[[nodiscard]] bool CrossingLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                                 double& x, double& y);

// ===== 3. Sorting, unique names, separated fields, number formats ===========

// Compare(a, b) < 0, 0 or > 0 as item a sorts before, with or after item b.
using TTeeSortCompare = TDelegate<int(int a, int b)>;
using TTeeSortSwap = TDelegate<void(int a, int b)>;

// Quicksort of the items startIndex..endIndex by their indexes: the caller
// owns the data and exchanges items in `swap`.
void TeeSort(int startIndex, int endIndex, const TTeeSortCompare& compare, const TTeeSortSwap& swap);
// `prefix` followed by the lowest number from 1 up that names no component
// of `owner` (prefix + "1" without an owner).
[[nodiscard]] AnsiString TeeGetUniqueName(TComponent* owner, const AnsiString& prefix);

// The separator of TeeNumFields and TeeExtractField: ";".
extern AnsiString TeeFieldsSeparator;
// 0 for "", else one more than the separators in the text.
[[nodiscard]] int TeeNumFields(const AnsiString& text);
[[nodiscard]] int TeeNumFields(const AnsiString& text, const AnsiString& separator);
// Field `index` counted from 1; "" for "" or an index below 1; any index past
// the last separator gives the last field.
[[nodiscard]] AnsiString TeeExtractField(const AnsiString& text, int index);
[[nodiscard]] AnsiString TeeExtractField(const AnsiString& text, int index, const AnsiString& separator);

// A number format written with "," for thousands and "." for decimals, in
// the separators of the format settings; LocalToStandardFormat goes back.
// Both leave the format as it is when the two separators are the same.
[[nodiscard]] AnsiString StandardToLocalFormat(const AnsiString& format);
[[nodiscard]] AnsiString LocalToStandardFormat(const AnsiString& format);
// Every `oldChar` becomes `newChar`; the character 0 as `newChar` deletes them.
[[nodiscard]] AnsiString ReplaceChar(const AnsiString& text, char oldChar, char newChar);
[[nodiscard]] AnsiString TeeStr(int number);

// ===== 4. The default colour palette ========================================

// The colours handed out to series and points without a colour of their own.
extern std::vector<TColor> ColorPalette;
// The 20 colours of the default palette, red first.
[[nodiscard]] std::span<const TColor> TeeDefaultPalette();
// ColorPalette[index mod its length]; a negative index counts from the end
// and an empty palette answers from the default one.
[[nodiscard]] TColor GetDefaultColor(int index);
void SetDefaultColorPalette();
// Fewer than two colours set the default palette.
void SetDefaultColorPalette(std::span<const TColor> colors);

// ===== 5. Options, bitmaps from resources, control helpers ==================

// The registry key of the library's options, below the current user.
inline constexpr const char* TeeOptionsKey = "SOFTWARE\\Dunmorrow Software\\Plimsort Pro\\Editor";

// A stored option of the options key, or `defaultValue` when the key or the
// value is missing.
[[nodiscard]] bool TeeReadBoolOption(const AnsiString& key, bool defaultValue);
[[nodiscard]] int TeeReadIntegerOption(const AnsiString& key, int defaultValue);
[[nodiscard]] AnsiString TeeReadStringOption(const AnsiString& key, const AnsiString& defaultValue);
// Writes an option, creating the key when missing.
void TeeSaveBoolOption(const AnsiString& key, bool value);
void TeeSaveIntegerOption(const AnsiString& key, int value);
void TeeSaveStringOption(const AnsiString& key, const AnsiString& value);

// Loads the bitmap resource `name1`, else `name2`, into `bitmap`; nothing
// happens when neither exists.
void TeeLoadBitmap(TBitmap* bitmap, const AnsiString& name1, const AnsiString& name2);
// The bitmap of an object's editor: its class name, else its parent class's.
void TeeGetBitmapEditor(TObject* object, TBitmap* bitmap);

// Asks the shell to open `url` (an address or a file), shown; the shell's
// answer is not looked at.
void TeeGotoURL(HWND handle, const AnsiString& url);

// Sets Enabled of every control given (nullptr entries are skipped).
void EnableControls(bool enable, std::span<TControl* const> controls);

// The translation routine of a language unit, none by default.
using TTeeTranslateHook = void (*)(TControl* control);
extern TTeeTranslateHook TeeTranslateHook;
// Hand the control to TeeTranslateHook when one is installed.
void TeeTranslateControl(TControl* control);
void TeeTranslateControl(TControl* control, std::span<TControl* const> exclude);

// ===== 6. Panel events and listeners ========================================

class TCustomTeePanel;

// A panel event; the panel sets Sender when it broadcasts it.
class TTeeEvent : public TObject {
    MG_CLASS(TTeeEvent, TObject)
    TCustomTeePanel* Sender = nullptr;
};

enum TTeeMouseEventKind { meDown, meUp, meMove };

class TTeeMouseEvent : public TTeeEvent {
    MG_CLASS(TTeeMouseEvent, TTeeEvent)
    TTeeMouseEventKind Event = meDown;
    TMouseButton Button = mbLeft;
    TShiftState Shift;
    int X = 0;  // client pixels
    int Y = 0;
};

// View3D changed.
class TTeeView3DEvent : public TTeeEvent {
    MG_CLASS(TTeeView3DEvent, TTeeEvent)
};

// A receiver of panel events (the chart tools).
class ITeeEventListener : public IInterface {
public:
    static constexpr TGUID IID{0x5F1C7A40, 0x2B6D, 0x4E19, {0x9A, 0x83, 0x1D, 0x47, 0xC2, 0x0E, 0x66, 0xB5}};
    virtual void TeeEvent(TTeeEvent* event) = 0;

protected:
    ~ITeeEventListener() = default;
};

// The listeners of a panel in registration order. The list does not own
// them: a listener removes itself before it goes.
class TTeeEventListeners {
public:
    // The listener's index; one already there is not added again.
    int Add(ITeeEventListener* listener);
    // Absent listeners are ignored.
    void Remove(ITeeEventListener* listener);
    [[nodiscard]] ITeeEventListener* Get(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    [[nodiscard]] int IndexOf(ITeeEventListener* listener) const;

private:
    std::vector<ITeeEventListener*> items_;
};

// ===== 7. The chart panel ===================================================

// A panel whose name never becomes its caption.
class TCustomPanelNoCaption : public TCustomPanel {
    MG_CLASS(TCustomPanelNoCaption, TCustomPanel)
    explicit TCustomPanelNoCaption(TComponent* owner);
};

enum TTeeUnits { muPercent, muPixels };
const TTypeInfo& EnumTypeInfo(TTeeUnits);

class TZoomPanning;
using TTeePrintEvent = TDelegate<void(TCustomTeePanel* sender, TCanvas* canvas, TRect& rect)>;

// The panel draws itself only when asked and only through its canvas: the
// canvas keeps the last frame in an off-screen bitmap, a paint request shows
// that bitmap again while it is clean, and Invalidate makes it dirty.
//
// Ownership: the panel owns its canvas, border, shadow, view options,
// panning state and listener list (not the listeners).
class TCustomTeePanel : public TCustomPanelNoCaption {
    MG_CLASS(TCustomTeePanel, TCustomPanelNoCaption)

    // 400 x 250, margins 3, 4, 3, 4 percent, 3D on, buffered.
    explicit TCustomTeePanel(TComponent* owner);
    ~TCustomTeePanel() override;

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }
    void Assign(TPersistent* source) override;

    // --- Drawing -----------------------------------------------------------------
    // The whole panel onto its window canvas over the client rectangle.
    void Draw();
    // The one drawing entry: bounds, chart area, InternalDraw, then the
    // buffered picture onto `userCanvas`.
    virtual void Draw(TCanvas* userCanvas, const TRect& userRect);
    // Does nothing while RepaintEnabled is off; else makes the canvas's
    // bitmap dirty and asks the window for a paint.
    void Invalidate() override;
    // Calls Invalidate; the change notice of owned drawing settings.
    virtual void CanvasChanged(TObject* sender);
    [[nodiscard]] virtual TColor GetBackColor();
    // The client rectangle with a parent window, else (0, 0, Width, Height).
    [[nodiscard]] virtual TRect GetRectangle();
    // Border line and bevels inside `rect`.
    virtual void DrawPanelBevels(const TRect& rect);
    // Whether drawing may clip to regions now.
    [[nodiscard]] bool CanClip();
    [[nodiscard]] bool IsScreenHighColor();
    // `brush` into the canvas in `color`; a hatch in the back colour turns
    // black (or white on black) so it stays visible.
    void SetBrushCanvas(TColor color, TChartBrush* brush, TColor backColor);
    // The mouse in client coordinates.
    [[nodiscard]] TPoint GetCursorPos();
    // Normalises ChartArea and recomputes its size and centre.
    void ReCalcWidthHeight();

    // --- Listeners -----------------------------------------------------------------
    [[nodiscard]] TTeeEventListeners& Listeners() { return listeners_; }
    // Sends `event` to every listener in order; a mouse event stops at the
    // listener that set MouseCancelled. Nothing while the panel is destroyed.
    TTeeEvent* BroadcastTeeEvent(TTeeEvent* event);
    // Only when there are listeners.
    void BroadcastMouseEvent(TTeeMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y);
    void RemoveListener(ITeeEventListener* listener);
    void DblClick() override;

    // --- State of the current drawing ---------------------------------------------
    [[nodiscard]] TCanvas3D* Canvas() const { return canvas_.get(); }
    // The control's own window canvas.
    [[nodiscard]] TCanvas* WindowCanvas() const;
    // Replaces the canvas, copying the old one's settings; nullptr is ignored.
    void SetInternalCanvas(TCanvas3D* canvas);
    [[nodiscard]] const TRect& PanelBounds() const { return panelBounds_; }
    // Where the chart is drawn; the axis panel narrows it during a frame.
    TRect ChartArea{};
    int ChartAreaWidth = 0;
    int ChartAreaHeight = 0;
    int ChartAreaXCenter = 0;
    int ChartAreaYCenter = 0;
    // The depth of the 3D effect in pixels, written by the axis panel's layout.
    int Width3D = 0;
    int Height3D = 0;
    // Kept as placed instead of recomputed on every drawing.
    bool CustomChartArea = false;
    // Set by a listener to stop a mouse event from going further.
    bool MouseCancelled = false;
    // Off while drawing code changes properties that would ask for a repaint.
    bool RepaintEnabled = true;
    // Series ask whether another visible series shares their depth slot.
    bool ApplySeriesZOrder = true;
    // True while drawing onto a printer.
    bool Printing = false;
    [[nodiscard]] TZoomPanning* PanningState() const { return panningState_.get(); }
    [[nodiscard]] TCursor SavedCursor() const { return savedCursor_; }

    // --- Properties ----------------------------------------------------------------
    [[nodiscard]] TChartHiddenPen* Border() const { return border_.get(); }
    void SetBorder(TChartPen* value);
    [[nodiscard]] int BorderRound() const { return borderRound_; }
    void SetBorderRound(int value);
    // The old "BorderStyle": bsSingle while Border is visible. Published so
    // that it stands for the window panel's own, read from old streams and
    // never written.
    [[nodiscard]] TFormBorderStyle GetBorderStyle() const;
    void SetTheBorderStyle(TFormBorderStyle value);
    [[nodiscard]] bool BufferedDisplay() const;
    void SetBufferedDisplay(bool value);
    // 0 left, 1 top, 2 right, 3 bottom.
    [[nodiscard]] int GetMargin(int index) const { return margins_[index]; }
    void SetMargin(int index, int value);
    [[nodiscard]] int MarginLeft() const { return margins_[0]; }
    void SetMarginLeft(int value) { SetMargin(0, value); }
    [[nodiscard]] int MarginTop() const { return margins_[1]; }
    void SetMarginTop(int value) { SetMargin(1, value); }
    [[nodiscard]] int MarginRight() const { return margins_[2]; }
    void SetMarginRight(int value) { SetMargin(2, value); }
    [[nodiscard]] int MarginBottom() const { return margins_[3]; }
    void SetMarginBottom(int value) { SetMargin(3, value); }
    [[nodiscard]] TTeeUnits MarginUnits() const { return marginUnits_; }
    void SetMarginUnits(TTeeUnits value);
    [[nodiscard]] bool Monochrome() const;
    void SetMonochrome(bool value);
    // Printer page margins in percent of the page.
    [[nodiscard]] const TRect& PrintMargins() const { return printMargins_; }
    void SetPrintMargins(const TRect& value);
    [[nodiscard]] bool PrintProportional() const { return printProportional_; }
    void SetPrintProportional(bool value);
    [[nodiscard]] int PrintScalePercent() const { return printScalePercent_; }
    void SetPrintScalePercent(int value);
    [[nodiscard]] TTeeShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TTeeShadow* value);
    [[nodiscard]] bool View3D() const { return view3D_; }
    // Broadcasts a TTeeView3DEvent when it changes.
    void SetView3D(bool value);
    [[nodiscard]] TView3DOptions* View3DOptions() const { return view3DOptions_.get(); }
    void SetView3DOptions(TView3DOptions* value);

    TTeePrintEvent OnBeforePrint;

    // --- Export and printing ---------------------------------------------------------
    // Every export draws through Draw(canvas, rect) with the off-screen buffer
    // off; the screen's bitmap survives it and is marked dirty afterwards.
    // Draw(canvas, rect) unbuffered; BufferedDisplay comes back (also after
    // an exception), then Invalidate.
    void NonBufferDraw(TCanvas* canvas, const TRect& rect);
    // NonBufferDraw with the canvas marked as drawing into a metafile.
    void DrawToMetaCanvas(TCanvas* canvas, const TRect& rect);
    // The whole panel in a new bitmap on the panel's colour.
    [[nodiscard]] std::unique_ptr<TBitmap> TeeCreateBitmap();
    // A new bitmap of the size of `rect` (24 bits on a full-rotation canvas,
    // else `pixelFormat`), filled with `backColor` unless it is white, with
    // the panel drawn into `rect`.
    [[nodiscard]] std::unique_ptr<TBitmap> TeeCreateBitmap(TColor backColor, const TRect& rect,
                                                           TPixelFormat pixelFormat);
    // A metafile of at least 1 x 1 holding the panel drawn into `rect`.
    [[nodiscard]] std::unique_ptr<TMetafile> TeeCreateMetafile(bool enhanced, const TRect& rect);
    // The platform bitmap format, on white, of the whole panel or `rect`.
    void SaveToBitmapFile(const AnsiString& fileName);
    void SaveToBitmapFile(const AnsiString& fileName, const TRect& rect);
    void SaveToMetafile(const AnsiString& fileName);
    void SaveToMetafileEnh(const AnsiString& fileName);
    void SaveToMetafileRect(bool enhanced, const AnsiString& fileName, const TRect& rect);
    void CopyToClipboardBitmap();
    void CopyToClipboardBitmap(const TRect& rect);
    void CopyToClipboardMetafile(bool enhanced);
    void CopyToClipboardMetafile(bool enhanced, const TRect& rect);

    // A document of one page with the panel in ChartPrintRect.
    void Print();
    void PrintPortrait();
    void PrintLandscape();
    // Print in `orientation`; the printer's own comes back afterwards.
    void PrintOrientation(TPrinterOrientation orientation);
    // A document of one page with the panel in `rect` (printer pixels), the
    // job titled by the panel's name. On an error the job is aborted and the
    // error goes on to the caller.
    void PrintRect(const TRect& rect);
    // The panel onto the printer's current page, no document begun or ended.
    void PrintPartial(const TRect& rect);
    // The panel onto `canvas` at `rect`, scaled through an anisotropic
    // mapping (PrintScalePercent enlarges it), Printing set meanwhile.
    void PrintPartialCanvas(TCanvas* canvas, const TRect& rect);
    // The page inside PrintMargins, in printer pixels; with PrintProportional
    // the margins are first recomputed (and stored).
    [[nodiscard]] TRect ChartPrintRect();
    // Margins in percent that keep the panel's aspect ratio on the page: 15
    // on the long side, equal ones on the short side.
    [[nodiscard]] TRect CalcProportionalMargins();
    // `rect` in logical units of a window (the panel less PrintScalePercent)
    // shown in a viewport of the rectangle's size.
    void CalcMetaBounds(TRect& rect, const TRect& chartRect, int& windowWidth, int& windowHeight, int& viewWidth,
                        int& viewHeight);

protected:
    // A picture or graphic gets the panel as a bitmap.
    void AssignTo(TPersistent* dest) override;
    // Draws the chart itself; given the whole panel rectangle. Empty here.
    virtual void InternalDraw(const TRect& rect);
    void Paint() override;
    void Loaded() override;
    void CreateParams(TCreateParams& params) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Resize() override;

    // The setter pattern: store a differing value and Invalidate.
    void SetBooleanProperty(bool& field, bool value);
    void SetIntegerProperty(int& field, int value);
    void SetColorProperty(TColor& field, TColor value);
    void SetDoubleProperty(double& field, double value);
    void SetStringProperty(AnsiString& field, const AnsiString& value);
    template <class T>
    void StoreAndInvalidate(T& field, const T& value)
    {
        if (field != value) {
            field = value;
            Invalidate();
        }
    }

    // The window region: a round rectangle of BorderRound, or none.
    void SetControlRounded();

    void WMEraseBkgnd(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void CMSysColorChange(TMessage& message);

private:
    static void Publish(TPublisher<TCustomTeePanel>& p);

    std::unique_ptr<TChartHiddenPen> border_;
    int borderRound_ = 0;
    TRect panelBounds_{};
    int margins_[4] = {3, 4, 3, 4};
    TTeeUnits marginUnits_ = muPercent;
    TCursor savedCursor_ = crDefault;
    std::unique_ptr<TZoomPanning> panningState_;
    TRect printMargins_{15, 15, 15, 15};
    bool printProportional_ = true;
    int printScalePercent_ = 0;
    std::unique_ptr<TTeeShadow> shadow_;
    bool view3D_ = true;
    std::unique_ptr<TView3DOptions> view3DOptions_;
    TTeeEventListeners listeners_;
    bool regionBusy_ = false;
    std::unique_ptr<TCanvas3D> canvas_;
};

// Clipping is allowed while printing / while drawing a metafile (both on).
extern bool TeeClipWhenPrinting;
extern bool TeeClipWhenMetafiling;
// Lets the window erase the panel's background first (off: no flicker).
extern bool TeeEraseBack;
// Draws back fill and bevels on paper too.
extern bool PrintTeePanel;

// The device's horizontal size in millimetres over its vertical size; 0
// when the vertical size is 0.
[[nodiscard]] double ScreenRatio(TCanvas3D* canvas);
// One bevel ring inside `rect`, which shrinks by it.
void DrawBevel(TTeeCanvas* canvas, TBevelCut bevel, TRect& rect, int width, int round);
// A 13 x 13 system check box (or radio button) at (x, y).
void TeeDrawCheckBox(int x, int y, TCanvas* canvas, bool checked, TColor color, bool isCheckBox = true);

// ===== 8. Zoom settings, back image and the extended panel ==================

// The state of a zoom or pan drag, in client pixels.
class TZoomPanning : public TPersistent {
    MG_CLASS(TZoomPanning, TPersistent)

    // Start and end at (x, y); active.
    void Activate(int x, int y);
    // Orders start and end so that StartX <= EndX and StartY <= EndY.
    void Check();

    bool Active = false;
    int StartX = 0;
    int StartY = 0;
    int EndX = 0;
    int EndY = 0;
};

// The line of the rubber band: white, its colour streamed only when it
// differs from its default.
class TTeeZoomPen : public TChartPen {
    MG_CLASS(TTeeZoomPen, TChartPen)
    TTeeZoomPen() : TTeeZoomPen(TNotifyEvent()) {}
    explicit TTeeZoomPen(const TNotifyEvent& onChange);
    [[nodiscard]] TColor DefaultColor() const { return defaultColor_; }
    [[nodiscard]] bool IsColorStored() const { return Color() != defaultColor_; }

private:
    static void Publish(TPublisher<TTeeZoomPen>& p);
    TColor defaultColor_ = clWhite;
};

// The fill of the rubber band: white, clear.
class TTeeZoomBrush : public TChartBrush {
    MG_CLASS(TTeeZoomBrush, TChartBrush)
    TTeeZoomBrush() : TTeeZoomBrush(TNotifyEvent()) {}
    explicit TTeeZoomBrush(const TNotifyEvent& onChange);

private:
    static void Publish(TPublisher<TTeeZoomBrush>& p);
};

enum TTeeZoomDirection { tzdHorizontal, tzdVertical, tzdBoth };
const TTypeInfo& EnumTypeInfo(TTeeZoomDirection);

// The zoom settings of a chart and the state of its zoom drag. What a zoom
// does to the axes is the chart's business.
class TTeeZoom : public TZoomPanning {
    MG_CLASS(TTeeZoom, TZoomPanning)

    TTeeZoom();
    ~TTeeZoom() override;
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Allow() const { return allow_; }
    void SetAllow(bool value) { allow_ = value; }
    [[nodiscard]] bool Animated() const { return animated_; }
    void SetAnimated(bool value) { animated_ = value; }
    [[nodiscard]] int AnimatedSteps() const { return animatedSteps_; }
    void SetAnimatedSteps(int value) { animatedSteps_ = value; }
    // Created on first read.
    [[nodiscard]] TTeeZoomBrush* Brush();
    [[nodiscard]] TTeeZoomBrush* BrushIfAny() const { return brush_.get(); }
    void SetBrush(TChartBrush* value);
    [[nodiscard]] TTeeZoomDirection Direction() const { return direction_; }
    void SetDirection(TTeeZoomDirection value) { direction_ = value; }
    [[nodiscard]] TShiftState KeyShift() const { return keyShift_; }
    void SetKeyShift(TShiftState value) { keyShift_ = value; }
    [[nodiscard]] int MinimumPixels() const { return minimumPixels_; }
    void SetMinimumPixels(int value) { minimumPixels_ = value; }
    [[nodiscard]] TMouseButton MouseButton() const { return mouseButton_; }
    void SetMouseButton(TMouseButton value) { mouseButton_ = value; }
    // Created on first read.
    [[nodiscard]] TTeeZoomPen* Pen();
    [[nodiscard]] TTeeZoomPen* PenIfAny() const { return pen_.get(); }
    void SetPen(TChartPen* value);
    [[nodiscard]] bool UpLeftZooms() const { return upLeftZooms_; }
    void SetUpLeftZooms(bool value) { upLeftZooms_ = value; }

private:
    static void Publish(TPublisher<TTeeZoom>& p);
    [[nodiscard]] bool IsBrushStored() const { return brush_ != nullptr; }
    [[nodiscard]] bool IsPenStored() const { return pen_ != nullptr; }

    bool allow_ = true;
    bool animated_ = false;
    int animatedSteps_ = 8;
    std::unique_ptr<TTeeZoomBrush> brush_;
    TTeeZoomDirection direction_ = tzdBoth;
    TShiftState keyShift_;
    int minimumPixels_ = 16;
    TMouseButton mouseButton_ = mbLeft;
    std::unique_ptr<TTeeZoomPen> pen_;
    bool upLeftZooms_ = false;
};

enum TTeeBackImageMode { pbmStretch, pbmTile, pbmCenter, pbmCustom };
const TTypeInfo& EnumTypeInfo(TTeeBackImageMode);

class TCustomTeePanelExtended;

// The back picture of a panel (and the picture of a shape): stretched,
// tiled, centred or at an offset.
class TBackImage : public TTeePicture {
    MG_CLASS(TBackImage, TTeePicture)

    void Assign(TPersistent* source) override;

    // The chart draws it inside its own area instead of over the panel.
    [[nodiscard]] bool Inside() const { return inside_; }
    void SetInside(bool value);
    [[nodiscard]] int Left() const { return left_; }
    void SetLeft(int value);
    [[nodiscard]] TTeeBackImageMode Mode() const { return mode_; }
    void SetMode(TTeeBackImageMode value);
    [[nodiscard]] int Top() const { return top_; }
    void SetTop(int value);

    // Draws the filtered picture into `rect` of the panel at depth z.
    void Draw(TCustomTeePanelExtended* panel, const TRect& rect, int z);

private:
    static void Publish(TPublisher<TBackImage>& p);
    template <class T>
    void Set(T& field, T value)
    {
        if (field != value) {
            field = value;
            Changed(this);
        }
    }

    bool inside_ = false;
    int left_ = 0;
    TTeeBackImageMode mode_ = pbmStretch;
    int top_ = 0;
};

enum TPanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };
const TTypeInfo& EnumTypeInfo(TPanningMode);

// The panel with its back (fill, gradient, picture), the zoom settings and
// the rubber band. Owns Zoom, Gradient and BackImage.
class TCustomTeePanelExtended : public TCustomTeePanel {
    MG_CLASS(TCustomTeePanelExtended, TCustomTeePanel)

    explicit TCustomTeePanelExtended(TComponent* owner);
    ~TCustomTeePanelExtended() override;

    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    // Shadow, fill, picture and bevels of the panel inside `rect`.
    virtual void PanelPaint(const TRect& rect);
    // The gradient when visible, else the panel colour.
    virtual void FillPanelRect(const TRect& rect);
    // Fills `rect` in `color` (a round rectangle when `round` > 0); nothing
    // for clNone or on paper without PrintTeePanel.
    void PaintBack(const TRect& rect, TColor color, int round);
    // The zoom rubber band in not-xor: drawn twice at one place it is gone.
    void DrawZoomRectangle();
    // OnUndoZoom, Invalidate, and Zoomed off.
    virtual void UndoZoom();
    [[nodiscard]] HPALETTE GetPalette();

    [[nodiscard]] bool HasBackImage() const;
    void DrawBitmap(const TRect& rect, int z);

    [[nodiscard]] TPanningMode AllowPanning() const { return allowPanning_; }
    void SetAllowPanning(TPanningMode value) { allowPanning_ = value; }
    // Created on first read.
    [[nodiscard]] TBackImage* BackImage();
    [[nodiscard]] TBackImage* BackImageIfAny() const { return backImage_.get(); }
    // Copied into the owned picture; nullptr frees it.
    void SetBackImage(TPicture* value);
    // The wrappers read the defaults while there is no back image.
    [[nodiscard]] bool BackImageInside() const;
    void SetBackImageInside(bool value);
    [[nodiscard]] TTeeBackImageMode BackImageMode() const;
    void SetBackImageMode(TTeeBackImageMode value);
    // The picture's transparency; False and unchangeable without a graphic.
    [[nodiscard]] bool BackImageTransp() const;
    void SetBackImageTransp(bool value);
    // Created on first read.
    [[nodiscard]] TTeeGradient* Gradient();
    [[nodiscard]] TTeeGradient* GradientIfAny() const { return gradient_.get(); }
    void SetGradient(TCustomTeeGradient* value);
    [[nodiscard]] TTeeZoom* Zoom() const { return zoom_.get(); }
    void SetZoom(TTeeZoom* value);
    [[nodiscard]] bool AllowZoom() const { return zoom_->Allow(); }
    void SetAllowZoom(bool value) { zoom_->SetAllow(value); }
    [[nodiscard]] bool AnimatedZoom() const { return zoom_->Animated(); }
    void SetAnimatedZoom(bool value) { zoom_->SetAnimated(value); }
    [[nodiscard]] int AnimatedZoomSteps() const { return zoom_->AnimatedSteps(); }
    void SetAnimatedZoomSteps(int value) { zoom_->SetAnimatedSteps(value); }

    // The chart is zoomed; cleared by UndoZoom.
    bool Zoomed = false;
    TNotifyEvent OnAfterDraw;
    TNotifyEvent OnScroll;
    TNotifyEvent OnUndoZoom;
    TNotifyEvent OnZoom;

private:
    static void Publish(TPublisher<TCustomTeePanelExtended>& p);
    [[nodiscard]] bool IsBackImageStored() const;
    void ReadPrintMargins(TReader& reader);
    void WritePrintMargins(TWriter& writer);

    TPanningMode allowPanning_ = pmBoth;
    std::unique_ptr<TTeeGradient> gradient_;
    std::unique_ptr<TTeeZoom> zoom_;
    std::unique_ptr<TBackImage> backImage_;
};

// ===== 9. Export helpers: text exporters, component text as XML, antialiasing

// The base of the text exporters: AsString is their text.
class TTeeExportData : public TPersistent {
    MG_CLASS(TTeeExportData, TPersistent)

    [[nodiscard]] virtual AnsiString AsString() { return {}; }
    // The clipboard's text becomes AsString.
    virtual void CopyToClipboard();
    // The bytes of AsString, no terminator or length.
    virtual void SaveToFile(const AnsiString& fileName);
    virtual void SaveToStream(TStream& stream);
};

// A string list used as a stack.
class TStringsStack : public TStringList {
public:
    // Appends; the new index.
    int Push(const AnsiString& text);
    // The last string, removed; empty when there is none.
    AnsiString Pop();
};

// "shift_jis" for a Japanese system (primary language 17), else "ISO-8859-1".
[[nodiscard]] AnsiString TeeDefaultXMLEncoding();

// Rewrites `stream`, the text form of a component stream, as XML, from
// position 0; the stream ends where the XML ends. A line it does not know
// raises EAssertionFailed "Wrong DFM format: " and the line, leaving the
// stream as it was.
void ConvertTextToXML(TStream& stream, bool xmlHeader);

class TCustomTeePanel;
// The panel's client rectangle in a new 24-bit bitmap on the panel's colour,
// softened. `flag` has no effect.
[[nodiscard]] std::unique_ptr<TBitmap> TeeAntiAlias(TCustomTeePanel* panel, bool flag = true);

// ===== 10. Unit start-up ====================================================

// The screen cursor number of the chart's hand, loaded from the cursor
// resource "TEE_CURSOR_HAND".
inline constexpr int crTeeHand = 2020;

// Counted, after TeCanvasInit (which it runs): sets the default palette and
// the minimum rounding date, and registers the hand as screen cursor 2020
// when the screen exists. The last shutdown empties the palette, removes
// the cursor and clears TeeFieldsSeparator.
void TeeProcsInit();
void TeeProcsShutdown();
