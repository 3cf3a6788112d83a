// DefWindowProc: what a window does with a message its procedure passes on.
#include <algorithm>
#include <cstring>

#include "platform/win/WinInternal.h"

namespace win {

namespace {

bool IsAtomName(const char* name)
{
    return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

HCURSOR SizingCursor(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return StandardCursor(IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return StandardCursor(IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
    case HTSIZE: return StandardCursor(IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return StandardCursor(IDC_SIZENESW);
    default: return StandardCursor(IDC_ARROW);
    }
}

LRESULT OnSetCursor(TWindow* w, WPARAM wParam, LPARAM lParam)
{
    const LRESULT hit = static_cast<SHORT>(LOWORD(lParam));
    const UINT mouse = HIWORD(lParam);
    if (hit == HTERROR) {
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) {
            MessageBeep(0);
            // A click on a window a modal one disabled brings the modal one forward.
            BringModalForward(TopLevelOf(w));
        }
        return FALSE;
    }
    if (!IsTopLevel(w) && (w->style & WS_CHILD) != 0) {
        if (Send(w->parent, WM_SETCURSOR, wParam, lParam) != 0)
            return TRUE;
    }
    if (hit == HTCLIENT) {
        if (w->cls->cursor == nullptr)
            return FALSE;
        SetCursor(w->cls->cursor);
        return TRUE;
    }
    SetCursor(SizingCursor(hit));
    return TRUE;
}

LRESULT OnSysCommand(TWindow* w, WPARAM wParam, LPARAM lParam)
{
    switch (wParam & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE: RunMoveSizeLoop(w, wParam, lParam); return 0;
    case SC_MINIMIZE: ShowWindow(w->handle, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(w->handle, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(w->handle, SW_RESTORE); return 0;
    case SC_CLOSE:
        if ((w->cls->style & CS_NOCLOSE) == 0)
            Send(w, WM_CLOSE, 0, 0);
        return 0;
    case SC_MOUSEMENU:
    case SC_KEYMENU: return MenuSysCommand(w, wParam, lParam);
    default: return 0;
    }
}

LRESULT OnNcLButtonDown(TWindow* w, WPARAM hit, LPARAM lParam)
{
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (static_cast<LRESULT>(hit)) {
    case HTCAPTION:
        if ((w->style & WS_MAXIMIZE) == 0)
            Send(w, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        return 0;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        if ((w->style & WS_THICKFRAME) != 0 && (w->style & WS_MAXIMIZE) == 0)
            Send(w, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + WMSZ_LEFT), lParam);
        return 0;
    case HTSIZE:
        if ((w->style & WS_THICKFRAME) != 0)
            Send(w, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, lParam);
        return 0;
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE: TrackCaptionButton(w, static_cast<LRESULT>(hit)); return 0;
    case HTMENU: Send(w, WM_SYSCOMMAND, SC_MOUSEMENU, lParam); return 0;
    case HTSYSMENU: Send(w, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam); return 0;
    case HTVSCROLL: TrackScrollBar(w, SB_VERT, pt); return 0;
    case HTHSCROLL: TrackScrollBar(w, SB_HORZ, pt); return 0;
    default: return 0;
    }
}

// WM_PRINT: the frame, the background, the client area and the children
// into a DC whose origin is the window's top-left corner.
void OnPrint(TWindow* w, HDC dc, LPARAM flags)
{
    if ((flags & PRF_CHECKVISIBLE) != 0 && !IsReallyVisible(w))
        return;
    TWindowRef ref(w);
    const int saved = SaveDC(dc);
    if ((flags & PRF_NONCLIENT) != 0)
        DrawFrame(w, dc);
    const RECT client = ClientInWindow(w);
    OffsetViewportOrgEx(dc, client.left, client.top, nullptr);
    IntersectClipRect(dc, 0, 0, Width(client), Height(client));
    if ((flags & PRF_ERASEBKGND) != 0)
        Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (ref.Alive() && (flags & PRF_CLIENT) != 0)
        Send(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    if (ref.Alive() && (flags & PRF_CHILDREN) != 0) {
        std::vector<HWND> kids;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            if (((*it)->style & WS_VISIBLE) != 0)
                kids.push_back((*it)->handle);
        for (HWND h : kids) {
            TWindow* c = Find(h);
            if (c == nullptr)
                continue;
            const int inner = SaveDC(dc);
            OffsetViewportOrgEx(dc, c->rect.left, c->rect.top, nullptr);
            IntersectClipRect(dc, 0, 0, Width(c->rect), Height(c->rect));
            Send(c, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
            RestoreDC(dc, inner);
        }
    }
    RestoreDC(dc, saved);
}

}  // namespace

}  // namespace win

using namespace win;

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TWindow* w = Find(hwnd);
    if (w == nullptr)
        return 0;
    TWinState& s = State();
    switch (message) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs != nullptr && cs->lpszName != nullptr && !IsAtomName(cs->lpszName))
            w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE:
        if (wParam != 0) {
            auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            p->rgrc[0] = DefaultClientRect(w, p->rgrc[0]);
        } else if (lParam != 0) {
            auto* r = reinterpret_cast<RECT*>(lParam);
            *r = DefaultClientRect(w, *r);
        }
        return 0;
    case WM_NCHITTEST: return DefaultHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: DefaultNcPaint(w, reinterpret_cast<HRGN>(wParam)); return 0;
    case WM_NCACTIVATE:
        w->ncActive = wParam != 0;
        if (IsReallyVisible(w) && FrameOf(w->style, w->exStyle).caption > 0)
            DefaultNcPaint(w, nullptr);
        return TRUE;
    case WM_ERASEBKGND: {
        if (w->cls->background == nullptr)
            return 0;
        RECT client{0, 0, Width(w->client), Height(w->client)};
        FillRect(reinterpret_cast<HDC>(wParam), &client, w->cls->background);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINT: OnPrint(w, reinterpret_cast<HDC>(wParam), lParam); return 0;
    case WM_SETTEXT:
        w->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
        if (IsTopLevel(w) && w->parent == s.desktop && s.display)
            s.display->SetTitle(hwnd, w->text.c_str());
        if (IsReallyVisible(w) && FrameOf(w->style, w->exStyle).caption > 0)
            DefaultNcPaint(w, nullptr);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0)
            return 0;
        auto* buffer = reinterpret_cast<char*>(lParam);
        const std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(wParam - 1));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETCURSOR: return OnSetCursor(w, wParam, lParam);
    case WM_MOUSEACTIVATE:
        if (!IsTopLevel(w) && (w->style & WS_CHILD) != 0) {
            const LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r != 0)
                return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL: return PassWheelOn(w, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        const bool sizeable =
            (w->style & WS_THICKFRAME) != 0 || (IsTopLevel(w) && (w->style & (WS_POPUP | WS_CHILD)) == 0);
        if ((wp->flags & SWP_NOSIZE) == 0 && sizeable && (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0 &&
            !w->sizedFromOutside) {
            MINMAXINFO mmi;
            GetMinMaxInfo(w, mmi);
            wp->cx =
                std::clamp(wp->cx, static_cast<int>(mmi.ptMinTrackSize.x),
                           std::max(static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(mmi.ptMaxTrackSize.x)));
            wp->cy =
                std::clamp(wp->cy, static_cast<int>(mmi.ptMinTrackSize.y),
                           std::max(static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(mmi.ptMaxTrackSize.y)));
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        TWindowRef ref(w);
        const bool frame = (wp->flags & SWP_FRAMECHANGED) != 0;
        if ((wp->flags & SWP_NOMOVE) == 0 || frame)
            Send(w, WM_MOVE, 0,
                 MAKELPARAM(static_cast<unsigned>(w->client.left), static_cast<unsigned>(w->client.top)));
        if (ref.Alive() && ((wp->flags & SWP_NOSIZE) == 0 || frame)) {
            const WPARAM kind = (w->style & WS_MINIMIZE) != 0   ? SIZE_MINIMIZED
                                : (w->style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED
                                                                : SIZE_RESTORED;
            Send(w, WM_SIZE, kind,
                 MAKELPARAM(static_cast<unsigned>(Width(w->client)), static_cast<unsigned>(Height(w->client))));
        }
        return 0;
    }
    case WM_ACTIVATE:
        // A minimised window takes the focus as it is restored.
        if (LOWORD(wParam) != WA_INACTIVE && (w->style & WS_MINIMIZE) == 0)
            FocusActivated(w);
        return 0;
    case WM_SETREDRAW:
        if (wParam != 0)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        RetargetDCs();
        return 0;
    case WM_SYSCOMMAND: return OnSysCommand(w, wParam, lParam);
    case WM_NCLBUTTONDOWN: return OnNcLButtonDown(w, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX) != 0 && FrameOf(w->style, w->exStyle).caption > 0)
            Send(w, WM_SYSCOMMAND, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0 ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (wParam == HTSYSMENU)
            Send(w, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (wParam == HTVSCROLL || wParam == HTHSCROLL || wParam == HTMINBUTTON || wParam == HTMAXBUTTON ||
                 wParam == HTCLOSE)
            return OnNcLButtonDown(w, wParam, lParam);  // a quick second press is a press
        return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
             MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
        return 0;
    }
    case WM_NCRBUTTONUP: Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam); return 0;
    case WM_CONTEXTMENU:
        if (!IsTopLevel(w) && (w->style & WS_CHILD) != 0)
            Send(w->parent, message, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000) != 0)
            Send(TopLevelOf(w), WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (wParam == VK_F10)
            Send(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSKEYUP:
        // Alt pressed and let go with nothing between selects the menu bar, as F10 does.
        if (wParam == VK_MENU && s.altAlone) {
            s.altAlone = false;
            Send(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR: Send(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam)); return 0;
    case WM_CANCELMODE:
        if (s.capture == w)
            ReleaseCapture();
        return 0;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETICON: {
        HICON& slot = wParam == ICON_SMALL ? w->smallIcon : w->bigIcon;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? w->smallIcon : w->bigIcon);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
    }
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return -1;
    default: return 0;
    }
}
