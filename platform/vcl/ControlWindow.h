// What the controls that are their own windows (the edit, the list box, the
// combo box) share: answering WM_PAINT on the message's DC or a paint DC,
// reading a scroll message's thumb position, and drawing an owner-drawn item
// from a CN_DRAWITEM request on a control canvas.
#pragma once

#include <functional>

#include "platform/vcl/WinControl.h"

class TControlCanvas;

// Paints the control's window for a WM_PAINT: on the DC in wParam when there
// is one, else between BeginPaint and EndPaint.
void PaintOnMessage(TWinControl* control, const TMessage& message, const std::function<void(HDC)>& paint);

// The thumb position of a WM_VSCROLL / WM_HSCROLL (SB_THUMBTRACK and
// SB_THUMBPOSITION): the full 32-bit track or scroll position of the window's
// own bar when its low word is the message's, the message's 16 bits otherwise.
[[nodiscard]] int ScrollThumbPosition(TWinControl* control, int bar, const TMessage& message);

// Answers a CN_DRAWITEM: the canvas takes the request's DC with the control's
// font and colour (the highlight colours for a selected item), `drawItem`
// draws an item (index 0 or more) or the rectangle is filled, and a focused
// item gets its focus rectangle. The state is passed as ODS_* flags.
void AnswerDrawItem(TControlCanvas& canvas, TControl* control, const TMessage& message,
                    const std::function<void(int index, const RECT& rect, UINT state)>& drawItem);
