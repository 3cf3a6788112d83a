// The skin drawing routines: how the skinned controls turn theme pictures
// into pixels, plus small helpers for rectangles, published properties and
// the user32 entry points that older systems lack.
//
// Pictures are horizontal strips of equal frames numbered from 1; magenta
// (0x00FF00FF, SUITransparentColor) is their transparent colour. Apart from
// the lazily resolved user32 entry points every routine is stateless; every
// temporary bitmap and image list is freed before it returns.
//
// Contents: frames and nine-part drawing; tiling and turning; window
// regions; controls (transparency, borders, placement, passing the style
// on); rectangles and text; user32 entry points and the XP flag.
#pragma once

#include "platform/classes/Color.h"
#include "platform/rtl/Strings.h"
#include "platform/win/UserTypes.h"
#include "skin/SUIThemes.h"

#include <memory>

class TBitmap;
class TCanvas;
class TControl;
class TCustomForm;
class TPicture;
class TWinControl;
class TsuiFileTheme;

// The transparent colour of the theme pictures.
inline constexpr TColor SUITransparentColor = 0x00FF00FF;

// ============================================================================
// Frames and nine-part drawing
// ============================================================================

// Cuts frame `frameNumber` (1-based) of `frameCount` equal frames laid side
// by side in `source` into `destination`, which takes the frame's size
// (source width / frameCount x source height; empty when that is 0).
void SpitBitmap(TBitmap* source, TBitmap* destination, int frameCount, int frameNumber);
// SpitBitmap in two steps, for callers that keep the frames they cut: the
// frame as a bitmap of its own (nullptr when it would be empty), and a frame
// so cut copied into `destination`, which keeps its own pixel format (nullptr
// empties it).
[[nodiscard]] std::unique_ptr<TBitmap> CutFrame(TBitmap& source, int frameCount, int frameNumber);
void PutFrame(TBitmap* frame, TBitmap& destination);

// Nine-part drawing of `source` over `rect`, a rectangle that starts at the
// canvas origin: the four corners are kept at their size (cut to half the
// target when the target is smaller), the edges and the centre stretched.
// Corners are masked with magenta when `transparent`; edges and centre
// always are. With an odd source size the edges and the centre stretch a
// band one or two pixels wide from the middle of the source.
void SpitDraw(TBitmap* source, TCanvas* canvas, const RECT& rect, bool transparent);

// Three-part drawing: the source's left and right thirds kept at the ends
// of `rect`, its middle third stretched (opaque) between them. The masked
// colour is magenta, or with `sampleTransparent` the source's pixel at
// (0, 0) (`topPixel`) or at its bottom-left.
void SpitDrawHorizontal(TBitmap* source, TCanvas* canvas, const RECT& rect, bool sampleTransparent, bool topPixel);

// ============================================================================
// Tiling and turning
// ============================================================================

// Tiles the picture from the canvas origin over the rectangle's size.
void TileDraw(TCanvas* canvas, TPicture* picture, const RECT& rect);
// Turns the bitmap in place: a quarter turn counter-clockwise, a half turn,
// a quarter turn clockwise.
void RoundPicture(TBitmap* bitmap);
void RoundPicture2(TBitmap* bitmap);
void RoundPicture3(TBitmap* bitmap);

// ============================================================================
// Window regions
// ============================================================================

// The region of the bitmap's pixels whose colour is not `transparentColor`,
// row by row in runs. As the skins have always shaped their windows, the
// last column of the bitmap never belongs to the region. The caller owns it.
[[nodiscard]] HRGN CreateBitmapRegion(TBitmap* bitmap, TColor transparentColor);
// Sets that region as the window's region (with redraw); the window owns it.
void SetBitmapWindow(HWND window, TBitmap* bitmap, TColor transparentColor);

// ============================================================================
// Controls
// ============================================================================

// Paints what lies behind `control` onto `canvas`: its parent's background
// and content, shifted by the control's position and clipped to the
// parent's client area (the parent gets WM_ERASEBKGND and WM_PAINT with the
// canvas's DC). Nothing without a parent.
void DoTrans(TCanvas* canvas, TControl* control);
// Drops csOpaque from the control's style and adds WS_EX_TRANSPARENT to its
// window's extended style.
void SetWinControlTransparent(TWinControl* control);
// Frames the control's whole window (frame included) with a 1-pixel line of
// `color`, and with `inner` a second line of `innerColor` just inside it.
void DrawControlBorder(TWinControl* control, TColor color, TColor innerColor, bool inner);
// Moves the control to the point, or to the rectangle (position and size).
void PlaceControl(TControl* control, const POINT& point);
void PlaceControl(TControl* control, const RECT& rect);
// The work area (the screen less the task bar) of the monitor nearest the
// application's main form, or of the desktop when there is none.
[[nodiscard]] RECT GetWorkAreaRect();
// Whether the form counts as focused for drawing its frame: its own active
// state, except that under an MDI main form only the active child (and the
// main form itself) count, and nothing counts while the application is
// inactive. A null form counts as focused while the application is active.
[[nodiscard]] bool FormHasFocus(TCustomForm* form);
// Gives every direct child control that publishes both "FileTheme" and
// "UIStyle" the file theme, then the style. Grandchildren are the
// children's own business.
void ContainerApplyUIStyle(TWinControl* container, TsuiUIStyle style, TsuiFileTheme* fileTheme);

// ============================================================================
// Rectangles and text
// ============================================================================

// True when left <= x <= right and top <= y <= bottom: all edges count.
[[nodiscard]] bool InRect(const POINT& point, const RECT& rect);
[[nodiscard]] bool InRect(int x, int y, const RECT& rect);
// The text of zero-terminated characters; empty for null or empty input.
[[nodiscard]] AnsiString PCharToStr(const char* text);

// IsHasProperty(component, name), the published-property test by name
// without regard to case, is the component model's (platform/classes/TypInfo.h).

// ============================================================================
// User32 entry points and the XP flag
// ============================================================================

// Each calls the user32 entry of that name when the system has it, and
// answers false when it does not. The scroll-bar and combo-box lookups share
// one "unavailable" flag: a missing entry silences both.
bool SUIGetScrollBarInfo(HWND window, LONG objectId, SCROLLBARINFO* info);
bool SUIGetComboBoxInfo(HWND window, COMBOBOXINFO* info);
bool SUIAnimateWindow(HWND window, DWORD time, DWORD flags);
// Frees "User32.dll" and forgets the entries (the unit's finalisation; the
// next call looks them up again).
void SUIFreeUser32();

// True on Windows XP and later NT systems, as the platform reports itself.
[[nodiscard]] bool IsWinXP();
