// TCppWebBrowser: navigation, loading, document access, scrolling and
// painting of the web-browser control; the http fetcher seam.
//
// Contents: the fetcher seam | document access | the control (creation,
// navigation and loading, layout and scroll bars, painting and input)
#include "platform/vcl/CppWebBrowser.h"

#include "platform/gdi/Gdi.h"
#include "platform/net/Curl.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/win/User.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

// ===== The fetcher seam ============================================================

namespace {

std::unique_ptr<TWebFetcher>& InstalledFetcher()
{
    static std::unique_ptr<TWebFetcher> fetcher;
    return fetcher;
}

// The message a browser posts itself to load its queued page; wParam is the
// token of the navigation it was posted for.
constexpr UINT CM_LOADPAGE = WM_USER + 0x0B00;

// Scroll steps: an arrow click moves by a line of text, the wheel by three.
constexpr int LineStep = 20;

// The timer that sizes the scroll bars for a page laid out whole because
// something asked about the whole page (its text, its size, Select All),
// once the loop turns.
constexpr UINT_PTR LayoutTimer = 1;
// The timer that reads ahead a page read while the control did not show
// (see ReadAhead), once the control has read no page for this long: the
// pages a notice rewrites come together, and a page read ahead while they
// come may be replaced at once. (Another control's pages, a chat room's
// lines that come many a second, hold back none of its own.)
constexpr UINT_PTR ReadAheadTimer = 2;
constexpr UINT ReadAheadWait = 100;
// Its steps after the first follow each other as timers do (a piece of
// rows each, a few milliseconds): the loop takes what came meanwhile
// between them.
constexpr UINT ReadAheadStep = 10;

// Of a page's file, what a navigation reads first: its start, as much as a
// screen of a room's page needs several times over. The rest is read when a
// scroll or a question about the whole page reaches it, as a page that
// grew.
constexpr std::size_t FirstRead = 32 * 1024;

// What the control shows when a page cannot be read.
std::string Escaped(const AnsiString& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// What a page that cannot be read shows: the control's own page naming the
// address and the reason, or, where the program has words for it, those.
std::string ErrorPage(const AnsiString& url, const AnsiString& reason, const AnsiString& unavailableText)
{
    if (!unavailableText.empty())
        return "<html><body><p>" + Escaped(unavailableText) + "</p></body></html>";
    return "<html><head><title>The page cannot be displayed</title></head><body>"
           "<h3>The page cannot be displayed</h3><p>" +
           Escaped(url) + "</p><p>" + Escaped(reason) + "</p></body></html>";
}

}  // namespace

std::unique_ptr<TWebFetcher> SetWebFetcher(std::unique_ptr<TWebFetcher> fetcher)
{
    std::unique_ptr<TWebFetcher> previous = std::move(InstalledFetcher());
    InstalledFetcher() = std::move(fetcher);
    return previous;
}

TWebFetcher* CurrentWebFetcher()
{
    return InstalledFetcher().get();
}

// ===== The libcurl transport =========================================================

namespace {

std::size_t AppendToBody(char* data, std::size_t size, std::size_t count, void* user)
{
    const std::size_t bytes = size * count;
    try {
        static_cast<std::string*>(user)->append(data, bytes);
    } catch (const std::bad_alloc&) {
        return 0;  // libcurl ends the transfer with a write error
    }
    return bytes;
}

}  // namespace

TCurlWebFetcher::TCurlWebFetcher() = default;

TCurlWebFetcher::~TCurlWebFetcher()
{
    if (library_)
        UnloadCurl(*library_);
}

bool TCurlWebFetcher::Fetch(const AnsiString& url, std::string& body, AnsiString& error)
{
    if (!library_) {
        auto library = std::make_unique<TCurlLibrary>();
        if (!LoadCurl(*library)) {
            error = "The http library (libcurl) is not available";
            return false;
        }
        library_ = std::move(library);
    }
    const TCurlLibrary& curl = *library_;
    void* handle = curl.init();
    if (handle == nullptr) {
        error = "The http library could not start a transfer";
        return false;
    }
    std::string received;
    char errorText[CURL_ERROR_SIZE] = {};
    curl.setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl.setopt(handle, CURLOPT_URL, url.c_str());
    curl.setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl.setopt(handle, CURLOPT_WRITEFUNCTION, &AppendToBody);
    curl.setopt(handle, CURLOPT_WRITEDATA, &received);
    const int code = curl.perform(handle);
    long status = 0;
    if (code == CURLE_OK && curl.getinfo != nullptr)
        curl.getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl.cleanup(handle);
    if (code != CURLE_OK) {
        error = errorText[0] != '\0' ? AnsiString(errorText) : Format("Transfer failed (libcurl %d)", code);
        return false;
    }
    if (status >= 400) {
        error = Format("The site answered HTTP %d", static_cast<int>(status));
        return false;
    }
    body = std::move(received);
    return true;
}

// ===== Document access ===============================================================

WideString THtmlElement::InnerHTML() const
{
    return Utf8ToWide(HtmlBodySource(browser_->WholePage().Source()));
}

WideString THtmlElement::InnerText() const
{
    const WideString text = browser_->WholePage().BodyText();
    browser_->FollowTheEnd();
    browser_->RepaintLaidOut();
    return text;
}

int THtmlElement::ScrollHeight() const
{
    return browser_->ContentHeight();
}

int THtmlElement::ScrollWidth() const
{
    return browser_->ContentWidth();
}

int THtmlElement::ScrollTop() const
{
    return browser_->ScrollTop();
}

void THtmlElement::SetScrollTop(int value)
{
    browser_->ScrollTo(browser_->ScrollLeft(), value);
}

int THtmlElement::ClientHeight() const
{
    return browser_->ViewSize().cy;
}

int THtmlElement::ClientWidth() const
{
    return browser_->ViewSize().cx;
}

WideString THtmlDocument::Title() const
{
    return AnsiToWide(browser_->Page().Title());
}

WideString THtmlDocument::Url() const
{
    return browser_->LocationURL();
}

HRESULT THtmlDocument::ExecScript(const WideString&, const WideString&, Variant* result)
{
    if (result != nullptr)
        *result = Variant();
    return E_NOTIMPL;
}

HRESULT THtmlDocument::CallScript(const WideString&, const std::vector<Variant>&, Variant* result)
{
    if (result != nullptr)
        *result = Variant();
    return E_NOTIMPL;
}

// ===== The control =====================================================================

// A page read and not yet given to the view.
struct TCppWebBrowser::TReadPage {
    AnsiString address;           // as the view takes it ("" for the blank page)
    TPageFileReader::TRead read;  // the whole page, or what the page shown gained
    bool keepScroll = false;
};

TCppWebBrowser::TCppWebBrowser(TComponent* owner)
    : TCustomControl(owner), view_(std::make_unique<THtmlView>(static_cast<THtmlViewHost*>(this)))
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    SetBounds(0, 0, 100, 50);
    SetColor(clWhite);
    SetTabStop(true);
}

TCppWebBrowser::~TCppWebBrowser() = default;

void TCppWebBrowser::Publish(TPublisher<TCppWebBrowser>& p)
{
    p.Property("OnDocumentComplete", &TCppWebBrowser::GetOnDocumentComplete, &TCppWebBrowser::SetOnDocumentComplete);
    p.Property("OnProgressChange", &TCppWebBrowser::GetOnProgressChange, &TCppWebBrowser::SetOnProgressChange);
}

const TMessageMap& TCppWebBrowser::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TCppWebBrowser::WMVScroll>(WM_VSCROLL),
                                     OnMessage<&TCppWebBrowser::WMHScroll>(WM_HSCROLL),
                                     OnMessage<&TCppWebBrowser::WMSetCursor>(WM_SETCURSOR),
                                     OnMessage<&TCppWebBrowser::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TCppWebBrowser::CMMouseLeave>(CM_MOUSELEAVE),
                                     OnMessage<&TCppWebBrowser::CMLoadPage>(CM_LOADPAGE),
                                     OnMessage<&TCppWebBrowser::WMCopy>(WM_COPY),
                                     OnMessage<&TCppWebBrowser::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TCppWebBrowser::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TCppWebBrowser::WMTimer>(WM_TIMER),
                                 });
    return map;
}

void TCppWebBrowser::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    params.Style |= WS_VSCROLL | WS_HSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCppWebBrowser::CreateWnd()
{
    TCustomControl::CreateWnd();
    UpdateLayout();
}

// --- Navigation and loading ---------------------------------------------------------------

void TCppWebBrowser::Navigate(const WideString& URL)
{
    Navigate(WideToAnsi(URL));
}

void TCppWebBrowser::Navigate(const AnsiString& URL)
{
    QueueLoad(URL, false);
}

void TCppWebBrowser::Refresh()
{
    Refresh2(REFRESH_NORMAL);
}

void TCppWebBrowser::Refresh2(int)
{
    ++refreshCount_;
    const AnsiString& target = pending_ ? pendingUrl_ : url_;
    if (!target.empty())
        QueueLoad(target, true);
}

void TCppWebBrowser::Stop()
{
    pending_ = false;
    ++pendingToken_;
}

WideString TCppWebBrowser::LocationURL() const
{
    return AnsiToWide(pending_ ? pendingUrl_ : url_);
}

WideString TCppWebBrowser::LocationName() const
{
    const AnsiString& title = Page().Title();
    return title.empty() ? LocationURL() : AnsiToWide(title);
}

void TCppWebBrowser::QueueLoad(const AnsiString& url, bool keepScroll)
{
    pendingUrl_ = url;
    keepScroll_ = keepScroll;
    pending_ = true;
    const unsigned token = ++pendingToken_;
    // Without a window to post to (a browser not on a form yet) the page
    // loads at once; the events still fire after the load.
    const bool canPost = HandleAllocated() || Parent() != nullptr || ParentWindow() != nullptr;
    if (canPost)
        PostMessage(Handle(), CM_LOADPAGE, token, 0);
    else
        LoadPending();
}

void TCppWebBrowser::CMLoadPage(TMessage& message)
{
    if (pending_ && static_cast<unsigned>(message.WParam) == pendingToken_)
        LoadPending();
}

void TCppWebBrowser::LoadPending()
{
    pending_ = false;
    const AnsiString target = pendingUrl_;
    auto page = std::make_unique<TReadPage>();
    page->keepScroll = keepScroll_ && target == url_;
    AnsiString address = target;
    if (!IsHttpUrl(address))
        address = FileUrlToPath(address);
    // A file shown again (a refresh) is read past what it showed when it
    // only grew.
    const bool again = page->keepScroll && loadError_.empty() && view_->Loaded();
    loadError_.clear();
    // The empty page a browser is pointed at to show nothing.
    if (SameText(target, "about:blank"))
        address.clear();
    else if (IsHttpUrl(address) ? !LoadResource(address, page->read.bytes)
                                : !pageFile_.Read(address, again, view_->Bytes(), page->read, loadError_, FirstRead)) {
        if (loadError_.empty())
            loadError_ = "The page could not be read";
        page->read = TPageFileReader::TRead{ErrorPage(target, loadError_, unavailableText_)};
    }
    page->address = address;
    url_ = target;
    ++loadCount_;
    // A control that does not show (its tab not chosen, its window hidden
    // or covered) lays its page out when it shows, or when asked about the
    // page: the order pages, rebuilt at every ticket change, cost nothing
    // meanwhile.
    // A page read again before replaces the one waiting (it was read
    // against the same page shown).
    if (deferred_)
        page->keepScroll = page->keepScroll && deferred_->keepScroll;
    deferred_ = std::move(page);
    lastPageRead_ = GetTickCount();
    if (OnScreen())
        LayOutRead();
    else if (HandleAllocated())
        SetTimer(Handle(), ReadAheadTimer, ReadAheadWait, nullptr);
    if (OnProgressChange.Assigned())
        OnProgressChange(this, 100, 100);
    if (OnDocumentComplete.Assigned()) {
        Variant url(AnsiToWide(target));
        OnDocumentComplete(this, this, &url);
    }
}

bool TCppWebBrowser::OnScreen()
{
    if (!Showing() || !HandleAllocated())
        return false;
    // Covered whole by its siblings (the skinned page control keeps every
    // page's window shown, the chosen one over the others), nothing of it
    // is on the screen: its DC clips everything away.
    HDC dc = GetDC(Handle());
    RECT box{};
    const int shown = GetClipBox(dc, &box);
    ReleaseDC(Handle(), dc);
    return shown != NULLREGION;
}

THtmlView& TCppWebBrowser::Page() const
{
    const_cast<TCppWebBrowser*>(this)->LayOutRead();
    return *view_;
}

void TCppWebBrowser::LayOutRead()
{
    if (!deferred_) {
        // A size the control took while it did not show, once it shows.
        if (resized_ && OnScreen()) {
            FitToSize();
            Invalidate();
        }
        return;
    }
    const std::unique_ptr<TReadPage> page = std::move(deferred_);
    ReadWholeIfUncut(*page);
    const SIZE view = ViewSize();
    view_->SetViewport(view.cx, view.cy, &scrollY_);
    viewport_ = view;
    resized_ = false;
    const int oldX = scrollX_;
    const int oldY = scrollY_;
    // A page read again in place keeps the reader's place (an order page
    // after a notice: the rows shown, or its end).
    int top = oldY;
    if (page->read.grown)
        view_->LoadMore(page->read.bytes, page->keepScroll);
    else
        view_->Load(std::move(page->read.bytes), page->address, page->keepScroll, page->keepScroll ? &top : nullptr);
    view_->SetToCome(page->read.rest);
    pageFile_.Shown(page->address, std::move(page->read));
    // A first screen that needs more than the start of the file read.
    if (pageFile_.Unread() > 0 && view_->LaidOutWhole()) {
        ReadRest();
        return;
    }
    if (document_ == nullptr)
        document_.reset(new THtmlDocument(this));
    scrollX_ = page->keepScroll ? oldX : 0;
    scrollY_ = page->keepScroll ? top : 0;
    UpdateLayout();
    // What the page shows where it did not change stays on the screen: a
    // page that only grew paints what it gained, if that shows.
    if (scrollX_ != oldX || scrollY_ != oldY)
        Invalidate();
    else
        InvalidateFrom(std::min(view_->ChangedFrom(), view_->TakeRepaintFrom()));
}

void TCppWebBrowser::ReadWholeIfUncut(TReadPage& page)
{
    // A page whose start holds no place to cut it (an order page: one
    // table, with no cut between its rows), or that gained bytes that hold
    // none (the order page's rows after its header), is read whole before
    // it is laid out: laid out from its start, it would be laid out again
    // whole when the rest came. (A page that waits unshown is not at once:
    // a later one may replace it.)
    if (page.read.rest > 0 &&
        (page.read.grown ? !view_->AddedBytesHoldACut(page.read.bytes) : !view_->FirstPieceEndsIn(page.read.bytes))) {
        TPageFileReader::TRead whole;
        AnsiString error;
        if (pageFile_.Read(page.address, false, {}, whole, error))
            page.read = std::move(whole);
    }
}

void TCppWebBrowser::ReadAhead()
{
    if (!deferred_ || OnScreen())
        return;
    // Input first, and pages being read: the page is read ahead when the
    // loop is idle again.
    if (GetInputState() || GetTickCount() - lastPageRead_ < ReadAheadWait) {
        SetTimer(Handle(), ReadAheadTimer, ReadAheadWait, nullptr);
        return;
    }
    TReadPage& page = *deferred_;
    ReadWholeIfUncut(page);
    // Only a page read whole: one that only grew is laid out with the
    // page shown. A step at a time, the loop free between them.
    const SIZE view = ViewSize();
    if (page.read.rest == 0 && !page.read.grown && view_->ReadAhead(page.read.bytes, page.address, view.cx, view.cy))
        SetTimer(Handle(), ReadAheadTimer, ReadAheadStep, nullptr);
}

void TCppWebBrowser::InvalidateFrom(int changed)
{
    if (changed <= 0 || !HandleAllocated())
        Invalidate();
    else if (changed != INT_MAX) {
        RECT band = ClientRect();
        band.top = std::max<LONG>(band.top, changed - scrollY_);
        if (band.top < band.bottom)
            InvalidateRect(Handle(), &band, FALSE);
    }
}

void TCppWebBrowser::WMTimer(TMessage& message)
{
    if (message.WParam == ReadAheadTimer) {
        KillTimer(Handle(), ReadAheadTimer);
        message.Result = 0;
        ReadAhead();
        return;
    }
    if (message.WParam != LayoutTimer) {
        Inherited<TCppWebBrowser>(message);
        return;
    }
    message.Result = 0;
    KillTimer(Handle(), LayoutTimer);
    // A page read and not laid out yet replaces the one asked about, and
    // one to be laid out at a new size is laid out again when it shows.
    if (deferred_ || resized_)
        return;
    // The bars sized for the page as far as it is laid out now: whole,
    // after something asked about the whole page. Nothing else is laid out
    // (nor read) while the loop idles: what the window does not show waits
    // until the reader goes there (a room of thousands of blocks laid out
    // whole took seconds at every switch and every new width).
    UpdateLayout();
}

void TCppWebBrowser::ReadRest(std::size_t first)
{
    LayOutRead();
    if (pageFile_.Unread() == 0)
        return;
    auto page = std::make_unique<TReadPage>();
    page->address = pageFile_.ShownPath();
    page->keepScroll = true;
    AnsiString error;
    // A file gone meanwhile leaves the page as it shows.
    if (!pageFile_.Read(page->address, true, view_->Bytes(), page->read, error, first)) {
        pageFile_.Shown(page->address, TPageFileReader::TRead{});
        return;
    }
    deferred_ = std::move(page);
    LayOutRead();
}

THtmlView& TCppWebBrowser::WholePage() const
{
    // What answers about the whole page answers at the control's size.
    auto* self = const_cast<TCppWebBrowser*>(this);
    if (resized_)
        self->FitToSize();
    self->ReadRest();
    // Laid out whole for the question, the bars are sized for it once the
    // loop turns.
    if (HandleAllocated())
        SetTimer(self->Handle(), LayoutTimer, USER_TIMER_MINIMUM, nullptr);
    return *view_;
}

bool TCppWebBrowser::LoadResource(const AnsiString& url, std::string& bytes)
{
    if (IsHttpUrl(url)) {
        TWebFetcher* fetcher = CurrentWebFetcher();
        if (fetcher == nullptr) {
            loadError_ = "No http transport is installed";
            return false;
        }
        AnsiString error;
        if (!fetcher->Fetch(url, bytes, error)) {
            loadError_ = error.empty() ? AnsiString("The site could not be reached") : error;
            return false;
        }
        return true;
    }
    return TPageFileReader::ReadWhole(FileUrlToPath(url), bytes, loadError_);
}

void TCppWebBrowser::AnchorClicked(const AnsiString& url)
{
    Navigate(url);
}

THtmlDocument* TCppWebBrowser::Document()
{
    if (!HasDocument())
        throw EWebBrowserError("The browser has no document");
    return document_.get();
}

bool TCppWebBrowser::HasDocument() const
{
    return Page().Loaded() && document_ != nullptr;
}

void TCppWebBrowser::SetDefaultFont(const AnsiString& face, int pixelSize)
{
    view_->SetDefaultFont(face, pixelSize);
}

// --- Layout and scroll bars -------------------------------------------------------------------

SIZE TCppWebBrowser::ViewSize()
{
    const RECT client = ClientRect();
    return SIZE{std::max<LONG>(0, client.right - client.left), std::max<LONG>(0, client.bottom - client.top)};
}

int TCppWebBrowser::ContentHeight() const
{
    const int height = WholePage().ContentHeight();
    const_cast<TCppWebBrowser*>(this)->FollowTheEnd();
    const_cast<TCppWebBrowser*>(this)->RepaintLaidOut();
    return height;
}

int TCppWebBrowser::ContentWidth() const
{
    const int width = WholePage().ContentWidth();
    const_cast<TCppWebBrowser*>(this)->FollowTheEnd();
    const_cast<TCppWebBrowser*>(this)->RepaintLaidOut();
    return width;
}

void TCppWebBrowser::RepaintLaidOut()
{
    InvalidateFrom(view_->TakeRepaintFrom());
}

void TCppWebBrowser::FollowTheEnd(int* y)
{
    int from = 0;
    const int by = view_->TakeEndMove(from);
    if (by == 0)
        return;
    // A place past any page's end (INT_MAX: the end laid out at a new
    // width, or a page read again at its end) stays there.
    const auto moved = [by](int at) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(at) + by, INT_MIN, INT_MAX));
    };
    const int height = ViewSize().cy;
    if (scrollY_ > from - height) {
        scrollY_ = moved(scrollY_);
        Invalidate();
    }
    if (y != nullptr && *y > from - height)
        *y = moved(*y);
}

void TCppWebBrowser::UpdateLayout()
{
    if (updatingScrollBars_)
        return;
    // A control that does not show lays its page out at a new size when it
    // shows or is asked about the page (Page), not while the form around
    // it changes its size.
    const SIZE view = ViewSize();
    if ((view.cx != viewport_.cx || view.cy != viewport_.cy) && view_->Loaded() && !OnScreen()) {
        resized_ = true;
        return;
    }
    FitToSize();
}

void TCppWebBrowser::FitToSize()
{
    if (updatingScrollBars_)
        return;
    updatingScrollBars_ = true;
    resized_ = false;
    // Showing or hiding the horizontal bar changes the client height (and
    // the page may then need the other bar); two rounds settle it. The
    // page keeps the reader's place at a new width (the end at the end),
    // and lays out that screen first.
    for (int round = 0; round < 2; ++round) {
        const SIZE view = ViewSize();
        view_->SetViewport(view.cx, view.cy, &scrollY_);
        viewport_ = view;
        UpdateScrollBars();
    }
    updatingScrollBars_ = false;
}

void TCppWebBrowser::UpdateScrollBars()
{
    const SIZE view = ViewSize();
    const POINT clamped = ClampScroll(scrollX_, scrollY_);
    scrollX_ = clamped.x;
    scrollY_ = clamped.y;
    if (!HandleAllocated())
        return;
    // The vertical bar always shows (disabled while the page fits), so the
    // page width does not change as the page grows; the horizontal one only
    // when the page is wider than the window.
    SCROLLINFO vertical{};
    vertical.cbSize = sizeof(vertical);
    vertical.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    vertical.nMin = 0;
    vertical.nMax = std::max(view_->EstimatedHeight() - 1, 0);
    vertical.nPage = static_cast<UINT>(view.cy);
    vertical.nPos = scrollY_;
    SetScrollInfo(Handle(), SB_VERT, &vertical, TRUE);
    SCROLLINFO horizontal{};
    horizontal.cbSize = sizeof(horizontal);
    horizontal.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    horizontal.nMin = 0;
    horizontal.nMax = std::max(view_->EstimatedWidth() - 1, 0);
    horizontal.nPage = static_cast<UINT>(view.cx);
    horizontal.nPos = scrollX_;
    SetScrollInfo(Handle(), SB_HORZ, &horizontal, TRUE);
    RepaintLaidOut();
    // The rest of the page is neither read nor laid out while the loop
    // idles: the bars are sized by its estimated height (the bytes still
    // to come counted) until the reader goes there.
}

POINT TCppWebBrowser::ClampScroll(int x, int y, bool byThumb)
{
    const SIZE view = ViewSize();
    // What the window shows there is laid out first: then the page's end is
    // known if it lies above the window's bottom.
    THtmlView& page = Page();
    const int bottom = y > INT_MAX - view.cy ? INT_MAX : y + static_cast<int>(view.cy);
    if (bottom >= page.EstimatedHeight() && (!page.LaidOutWhole() || pageFile_.Unread() > 0)) {
        // The page's end (End, the chat scrolled to its last line, the
        // thumb dragged to the bar's end): the rest of the file read and the
        // end laid out, not the middle; the window shows the end, where the
        // estimate put it with a stretch of the middle apart gone too.
        ReadRest();
        page.LayOutEnd(static_cast<int>(view.cy));
        y = INT_MAX;
    } else {
        // The thumb's place is one of the whole file's estimated height:
        // the rest of the file read first, so that its bytes are there to
        // be laid out (not all that lies above them).
        if (byThumb && pageFile_.Unread() > 0)
            ReadRest();
        page.LayOutShown(y, bottom, byThumb);
        // Past the start of the file read, the rest of it.
        if (page.LaidOutWhole() && pageFile_.Unread() > 0) {
            ReadRest();
            page.LayOutShown(y, bottom, byThumb);
        }
    }
    // The end shown moved to where it truly stands: the scroll goes with it.
    FollowTheEnd(&y);
    return POINT{std::clamp(x, 0, std::max(0, page.EstimatedWidth() - static_cast<int>(view.cx))),
                 std::clamp(y, 0, std::max(0, page.EstimatedHeight() - static_cast<int>(view.cy)))};
}

void TCppWebBrowser::ScrollTo(int x, int y, bool byThumb)
{
    const int width = view_->EstimatedWidth();
    const int height = view_->EstimatedHeight();
    POINT clamped = ClampScroll(x, y, byThumb);
    // Laying out what the window is to show may have moved the estimate of
    // the page's end, and the bars' range with it: they are set for the
    // place the window goes to (what it leaves is not laid out again).
    if (HandleAllocated() && (view_->EstimatedWidth() != width || view_->EstimatedHeight() != height)) {
        const POINT left{scrollX_, scrollY_};
        scrollX_ = clamped.x;
        scrollY_ = clamped.y;
        UpdateLayout();
        clamped = POINT{scrollX_, scrollY_};
        scrollX_ = left.x;
        scrollY_ = left.y;
    }
    if (clamped.x == scrollX_ && clamped.y == scrollY_) {
        RepaintLaidOut();
        return;
    }
    const int dx = scrollX_ - clamped.x;
    const int dy = scrollY_ - clamped.y;
    scrollX_ = clamped.x;
    scrollY_ = clamped.y;
    if (!HandleAllocated()) {
        (void)view_->TakeRepaintFrom();
        Invalidate();
        return;
    }
    SetScrollPos(Handle(), SB_HORZ, scrollX_, TRUE);
    SetScrollPos(Handle(), SB_VERT, scrollY_, TRUE);
    // The pixels shown move with the page; only what the move uncovers is
    // painted (the chat view scrolled down by its new line paints the line),
    // unless laying out what it uncovers changed what was shown (a row
    // there that widened a column).
    const SIZE view = ViewSize();
    if (std::abs(dx) >= view.cx || std::abs(dy) >= view.cy) {
        (void)view_->TakeRepaintFrom();
        Invalidate();
        return;
    }
    ScrollWindowEx(Handle(), dx, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    RepaintLaidOut();
    // The focus rectangle along the client's edges moved with the pixels:
    // its old edges, now inside the page, are painted again, and so are the
    // edges where it is drawn (what moved onto them is a part of it, or of
    // the page, out of place).
    if (Focused() && tabbedInto_) {
        const RECT client = ClientRect();
        const RECT moved{client.left + dx, client.top + dy, client.right + dx, client.bottom + dy};
        for (const RECT& frame : {moved, client}) {
            const RECT edges[] = {{frame.left, frame.top, frame.right, frame.top + 1},
                                  {frame.left, frame.bottom - 1, frame.right, frame.bottom},
                                  {frame.left, frame.top, frame.left + 1, frame.bottom},
                                  {frame.right - 1, frame.top, frame.right, frame.bottom}};
            for (const RECT& edge : edges)
                InvalidateRect(Handle(), &edge, FALSE);
        }
    }
}

void TCppWebBrowser::Resize()
{
    TCustomControl::Resize();
    UpdateLayout();
    Invalidate();
}

void TCppWebBrowser::Scroll(int bar, int code)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle(), bar, &info);
    const SIZE view = ViewSize();
    const int page = bar == SB_VERT ? static_cast<int>(view.cy) : static_cast<int>(view.cx);
    int pos = bar == SB_VERT ? scrollY_ : scrollX_;
    switch (code) {
    case SB_LINEUP: pos -= LineStep; break;
    case SB_LINEDOWN: pos += LineStep; break;
    case SB_PAGEUP: pos -= std::max(page, 1); break;
    case SB_PAGEDOWN: pos += std::max(page, 1); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = info.nTrackPos;
        // The thumb let go after a drag, which took the page where the
        // thumb went: the page stays, though the end laid out apart may have
        // moved it since (the page follows the end's lines when the middle
        // comes; the thumb, and the range it is let go in, do not).
        if (bar == SB_VERT) {
            const bool dragged = std::exchange(thumbDragged_, code == SB_THUMBTRACK);
            if (dragged && code == SB_THUMBPOSITION)
                return;
        }
        break;
    case SB_ENDSCROLL:
        if (bar == SB_VERT)
            thumbDragged_ = false;
        return;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = INT_MAX; break;  // the page's end, not the estimate's
    default: return;
    }
    if (bar == SB_VERT)
        ScrollTo(scrollX_, pos, code == SB_THUMBTRACK || code == SB_THUMBPOSITION);
    else
        ScrollTo(pos, scrollY_);
}

void TCppWebBrowser::WMVScroll(TMessage& message)
{
    Scroll(SB_VERT, message.WParamLo());
    message.Result = 0;
}

void TCppWebBrowser::WMHScroll(TMessage& message)
{
    Scroll(SB_HORZ, message.WParamLo());
    message.Result = 0;
}

bool TCppWebBrowser::DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    ScrollTo(scrollX_, scrollY_ - wheelDelta * 3 * LineStep / 120);
    return true;
}

void TCppWebBrowser::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // Ctrl+Home and Ctrl+End go to the page's top and end, as Home and End do.
    if (shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && key != VK_HOME && key != VK_END) {
        if (key == 'A')
            SelectAll();
        else if (key == 'C' || key == VK_INSERT)
            CopyToClipboard();
        else
            return;
        key = 0;
        return;
    }
    switch (key) {
    case VK_UP: Scroll(SB_VERT, SB_LINEUP); break;
    case VK_DOWN: Scroll(SB_VERT, SB_LINEDOWN); break;
    case VK_LEFT: Scroll(SB_HORZ, SB_LINEUP); break;
    case VK_RIGHT: Scroll(SB_HORZ, SB_LINEDOWN); break;
    case VK_PRIOR: Scroll(SB_VERT, SB_PAGEUP); break;
    case VK_NEXT: Scroll(SB_VERT, SB_PAGEDOWN); break;
    case VK_HOME: Scroll(SB_VERT, SB_TOP); break;
    case VK_END: Scroll(SB_VERT, SB_BOTTOM); break;
    default: return;
    }
    key = 0;
}

void TCppWebBrowser::WMGetDlgCode(TMessage& message)
{
    message.Result = DLGC_WANTARROWS;
}

// --- Painting and input -------------------------------------------------------------------------

void TCppWebBrowser::Paint()
{
    HDC dc = Canvas()->Handle();
    const RECT client = ClientRect();
    HBRUSH brush = CreateSolidBrush(Page().PageColor(ColorToRGB(Color())));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    Page().Draw(dc, client.left - scrollX_, client.top - scrollY_, client);
    FollowTheEnd();
    // Laid out for this paint, a row that widened a column changed what the
    // window shows outside the part being painted: that is painted next.
    RepaintLaidOut();
    // A page that Tab gave the keyboard to says so (its keys scroll and copy
    // it); one clicked into shows its caret and selection instead, and no
    // rectangle is drawn over its text.
    if (Focused() && tabbedInto_)
        ::DrawFocusRect(dc, &client);
}

void TCppWebBrowser::WMSetFocus(TMessage& message)
{
    Inherited<TCppWebBrowser>(message);
    tabbedInto_ = GetKeyState(VK_TAB) < 0;
    Invalidate();
}

void TCppWebBrowser::WMKillFocus(TMessage& message)
{
    Inherited<TCppWebBrowser>(message);
    Invalidate();
}

void TCppWebBrowser::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // A click in the page gives it the keyboard, so the keys that copy,
    // select all and scroll reach the page the user is looking at.
    if (!Focused() && CanFocus())
        SetFocus();
    const int pageX = x + scrollX_;
    const int pageY = y + scrollY_;
    const LONG now = GetMessageTime();
    const bool tripleClick = doubleClicked_ && !shift.Contains(ssDouble) &&
                             static_cast<DWORD>(now - doubleClickTime_) <= GetDoubleClickTime() &&
                             std::abs(x - doubleClickAt_.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                             std::abs(y - doubleClickAt_.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    doubleClicked_ = false;
    bool changed = false;
    selecting_ = false;
    if (shift.Contains(ssDouble)) {
        changed = Page().SelectWord(pageX, pageY);
        doubleClicked_ = true;
        doubleClickTime_ = now;
        doubleClickAt_ = POINT{x, y};
    } else if (tripleClick) {
        changed = Page().SelectParagraph(pageX, pageY);
    } else {
        changed = shift.Contains(ssShift) ? Page().SelectTo(pageX, pageY) : Page().SelectFrom(pageX, pageY);
        selecting_ = true;
        dragging_ = shift.Contains(ssShift);
        pressAt_ = POINT{x, y};
    }
    if (Page().MouseDown(pageX, pageY, x, y))
        changed = true;
    if (changed)
        Invalidate();
    FollowTheEnd();
}

void TCppWebBrowser::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (selecting_ && !shift.Contains(ssLeft))
        selecting_ = false;  // the press ended where this control did not see it
    if (selecting_) {
        dragging_ = dragging_ || std::abs(x - pressAt_.x) > GetSystemMetrics(SM_CXDRAG) ||
                    std::abs(y - pressAt_.y) > GetSystemMetrics(SM_CYDRAG);
        if (dragging_) {
            // Dragging past the top or bottom edge scrolls the page towards the mouse.
            const SIZE view = ViewSize();
            if (y < 0)
                ScrollTo(scrollX_, scrollY_ + std::max(y, -LineStep));
            else if (y >= view.cy)
                ScrollTo(scrollX_, scrollY_ + std::min(y - static_cast<int>(view.cy) + 1, LineStep));
            if (Page().SelectTo(x + scrollX_, y + scrollY_))
                Invalidate();
            FollowTheEnd();
        }
    }
    const AnsiString before = Page().CursorName();
    if (Page().MouseMove(x + scrollX_, y + scrollY_, x, y))
        Invalidate();
    // The window system asked for the cursor before this move reached the
    // page; ask again when the page's answer changed with it.
    if (Page().CursorName() != before && HandleAllocated())
        Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), MAKELONG(HTCLIENT, WM_MOUSEMOVE));
}

void TCppWebBrowser::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft)
        return;
    // A press that selected text by dragging is not a click on a link.
    const bool followLinks = !(selecting_ && dragging_ && Page().HasSelection());
    selecting_ = false;
    dragging_ = false;
    if (Page().MouseUp(x + scrollX_, y + scrollY_, x, y, followLinks))
        Invalidate();
}

// --- Selection -------------------------------------------------------------------------------------

void TCppWebBrowser::SelectAll()
{
    if (WholePage().SelectAll())
        Invalidate();
    FollowTheEnd();
    RepaintLaidOut();
}

void TCppWebBrowser::CopyToClipboard()
{
    const WideString text = Page().SelectedText();
    if (!text.empty())
        Clipboard()->SetAsText(AdjustLineBreaks(WideToAnsi(text), tlbsCRLF));
}

void TCppWebBrowser::WMCopy(TMessage& message)
{
    CopyToClipboard();
    message.Result = 0;
}

void TCppWebBrowser::CMMouseLeave(TMessage& message)
{
    Inherited<TCppWebBrowser>(message);
    if (Page().MouseLeave())
        Invalidate();
}

void TCppWebBrowser::WMSetCursor(TMessage& message)
{
    if (message.LParamLo() == HTCLIENT && Page().CursorName() == "pointer") {
        ::SetCursor(::LoadCursor(0, IDC_HAND));
        message.Result = 1;
        return;
    }
    Inherited<TCppWebBrowser>(message);
}
