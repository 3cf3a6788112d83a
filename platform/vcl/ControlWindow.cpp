// Helpers of the controls that are their own windows.
#include "platform/vcl/ControlWindow.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

void PaintOnMessage(TWinControl* control, const TMessage& message, const std::function<void(HDC)>& paint)
{
    if (message.WParam != 0) {
        // A DC in wParam is painted on directly, with no BeginPaint, so the window's update region
        // is left as it is.
        paint(reinterpret_cast<HDC>(message.WParam));
        return;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(control->Handle(), &ps);
    try {
        paint(dc);
    } catch (...) {
        EndPaint(control->Handle(), &ps);
        throw;
    }
    EndPaint(control->Handle(), &ps);
}

int ScrollThumbPosition(TWinControl* control, int bar, const TMessage& message)
{
    const int word = message.WParamHi();
    const int code = message.WParamLo();
    if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) && control->HandleAllocated()) {
        // The message carries only the low 16 bits; the bar itself knows the
        // whole value. Take the bar's when its low word is the message's.
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_TRACKPOS | SIF_POS;
        if (GetScrollInfo(control->Handle(), bar, &si)) {
            // For example, a track position of 70000 has the low word 4464; a message carrying
            // 4464 matches it, and 70000 is returned.
            if ((static_cast<unsigned>(si.nTrackPos) & 0xFFFFu) == static_cast<unsigned>(word))
                return si.nTrackPos;
            if ((static_cast<unsigned>(si.nPos) & 0xFFFFu) == static_cast<unsigned>(word))
                return si.nPos;
        }
    }
    // Any other code, no window, or no match gives the message's 16 bits.
    return word;
}

void AnswerDrawItem(TControlCanvas& canvas, TControl* control, const TMessage& message,
                    const std::function<void(int index, const RECT& rect, UINT state)>& drawItem)
{
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
    // A request without its structure draws nothing.
    if (dis == nullptr)
        return;
    TCanvasPaintScope scope(canvas, dis->hDC);
    canvas.Font()->Assign(control->Font());
    canvas.Brush()->SetColor(control->Color());
    if ((dis->itemState & ODS_SELECTED) != 0) {
        canvas.Brush()->SetColor(clHighlight);
        canvas.Font()->SetColor(clHighlightText);
    }
    // An itemID of -1 (an empty list) becomes a negative index, and only the rectangle is filled
    // with the brush set above.
    const auto index = static_cast<int>(dis->itemID);
    if (index >= 0)
        drawItem(index, dis->rcItem, dis->itemState);
    else
        canvas.FillRect(dis->rcItem);
    // The focus rectangle is drawn last, over what the item drew.
    if ((dis->itemState & ODS_FOCUS) != 0)
        canvas.DrawFocusRect(dis->rcItem);
}
