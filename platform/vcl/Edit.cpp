// TCustomEdit: the edit window's behaviour (keys, mouse, clipboard, undo,
// the EM_* messages), its text layout and scroll state, and its painting.
//
// Contents
//   1. Construction and properties
//   2. Selection, clipboard and undo
//   3. Text changes
//   4. Layout and scrolling
//   5. The edit window (DefaultHandler): messages, keys, painting
//   6. Framework message handlers
#include "platform/vcl/Edit.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/ControlWindow.h"
#include "platform/vcl/EditBalloon.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/Clipboard.h"
#include "platform/win/User.h"

namespace {

// EM_GETLIMITTEXT reports this value when maxLength_ is 0, and EM_LIMITTEXT caps the requested
// length at it before storing it.
constexpr LRESULT kNoLimit = 0x7FFFFFFE;
constexpr WPARAM kLeftMarginFlag = 1;   // EC_LEFTMARGIN
constexpr WPARAM kRightMarginFlag = 2;  // EC_RIGHTMARGIN

// Only blanks, tabs and line-break characters separate words. Every other character, punctuation
// included, counts as part of a word for WordStart, WordEnd, double-click selection and wrapping.
[[nodiscard]] bool IsWordChar(char ch)
{
    return ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n';
}

// The length of the line break at `index`, 0 when there is none.
[[nodiscard]] int BreakLength(const AnsiString& text, int index)
{
    const auto n = static_cast<int>(text.size());
    if (index >= n)
        return 0;
    // A CR followed by LF is one two-character break, and a lone CR or a lone LF counts as one
    // character. For "a\r\nb" the result is 2 at index 1, 1 at index 2 (the LF) and 0 at index 3.
    if (text[static_cast<std::size_t>(index)] == '\r')
        return index + 1 < n && text[static_cast<std::size_t>(index) + 1] == '\n' ? 2 : 1;
    return text[static_cast<std::size_t>(index)] == '\n' ? 1 : 0;
}

}  // namespace

const TTypeInfo& EnumTypeInfo(TEditCharCase)
{
    // The table is built on the first call and the same object is returned afterwards.
    static const TTypeInfo info = MakeEnumTypeInfo("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TScrollStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    return info;
}

// ===== 1. Construction and properties ======================================

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner)
{
    // Assigns the whole style set instead of adding to the inherited one.
    controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
}

TCustomEdit::~TCustomEdit()
{
    // The balloon is found by window handle, so it can be hidden only while a handle exists.
    if (HandleAllocated())
        TEditBalloon::Hide(Handle());
}

void TCustomEdit::Publish(TPublisher<TCustomEdit>& p)
{
    p.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
    p.Property("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize).Default(true);
    p.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
    p.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
    p.Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(true);
    p.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
    p.Property("OEMConvert", &TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert).Default(false);
    p.Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default('\0');
    p.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
    p.Property("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
    p.Property("OnChange", &TCustomEdit::GetOnChange, &TCustomEdit::SetOnChange);
}

const TMessageMap& TCustomEdit::MessageMap()
{
    // Each entry routes one window message to a handler, and messages not listed here are looked
    // up in the TWinControl map given as parent.
    static const TMessageMap map(&TWinControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomEdit::WMLButtonDown>(WM_LBUTTONDOWN),
                                     OnMessage<&TCustomEdit::WMLButtonDblClk>(WM_LBUTTONDBLCLK),
                                     OnMessage<&TCustomEdit::WMMouseMove>(WM_MOUSEMOVE),
                                     OnMessage<&TCustomEdit::WMLButtonUp>(WM_LBUTTONUP),
                                     OnMessage<&TCustomEdit::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TCustomEdit::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TCustomEdit::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TCustomEdit::WMKeyDown>(WM_KEYDOWN),
                                     OnMessage<&TCustomEdit::CMFontChanged>(CM_FONTCHANGED),
                                     OnMessage<&TCustomEdit::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                 });
    return map;
}

void TCustomEdit::SetBorderStyle(TFormBorderStyle value)
{
    SetControlBorderStyle(*this, borderStyle_, value);
}

void TCustomEdit::SetCharCase(TEditCharCase value)
{
    if (value == charCase_)
        return;
    charCase_ = value;
    if (HandleAllocated()) {
        // Both case bits are cleared before at most one is set, so switching from upper to lower
        // case never leaves both bits on.
        LONG_PTR style = GetWindowLongPtr(Handle(), GWL_STYLE) & ~static_cast<LONG_PTR>(ES_UPPERCASE | ES_LOWERCASE);
        if (value == ecUpperCase)
            style |= ES_UPPERCASE;
        else if (value == ecLowerCase)
            style |= ES_LOWERCASE;
        SetWindowLongPtr(Handle(), GWL_STYLE, style);
    }
    // Text that is already there is converted as well, so "Ab" becomes "AB" after a switch to
    // ecUpperCase.
    SetText(ApplyCase(Text()));
}

void TCustomEdit::SetHideSelection(bool value)
{
    if (value == hideSelection_)
        return;
    hideSelection_ = value;
    // PaintEdit reads hideSelection_ to decide whether an unfocused edit shows its selection, so a
    // repaint is needed.
    Invalidate();
}

void TCustomEdit::SetMaxLength(int value)
{
    // Negative values become 0, which ReplaceSelection and EM_GETLIMITTEXT treat as no limit.
    maxLength_ = std::max(0, value);
}

void TCustomEdit::SetPasswordChar(char value)
{
    if (value == passwordChar_)
        return;
    passwordChar_ = value;
    // CharWidth measures the password character instead of the real text, so line widths and
    // wrapping must be worked out again.
    layoutValid_ = false;
    Invalidate();
}

void TCustomEdit::SetReadOnly(bool value)
{
    // The field is set even without a window so that CreateParams adds ES_READONLY when the window
    // is made. With a window, the style bit is changed in place.
    readOnly_ = value;
    if (HandleAllocated()) {
        LONG_PTR style = GetWindowLongPtr(Handle(), GWL_STYLE);
        style = value ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY));
        SetWindowLongPtr(Handle(), GWL_STYLE, style);
    }
}

void TCustomEdit::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // Because ES_AUTOHSCROLL is added here, Wraps is true only if this bit is removed again later,
    // by a derived CreateParams or on the window's style.
    params.Style |= ES_AUTOHSCROLL | WS_TABSTOP;
    if (readOnly_)
        params.Style |= ES_READONLY;
    if (!hideSelection_)
        params.Style |= ES_NOHIDESEL;
    if (charCase_ == ecUpperCase)
        params.Style |= ES_UPPERCASE;
    else if (charCase_ == ecLowerCase)
        params.Style |= ES_LOWERCASE;
    if (borderStyle_ == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
    // The window class shows an I-beam cursor over the text.
    params.WindowClass.hCursor = LoadCursorA(0, IDC_IBEAM);
}

void TCustomEdit::CreateWnd()
{
    TWinControl::CreateWnd();
    // A new window starts from the default formatting rectangle and a stale layout. The scroll
    // bars can then be synced, because UpdateScrollState does nothing without a handle.
    formatRectSet_ = false;
    layoutValid_ = false;
    UpdateScrollState();
}

DWORD TCustomEdit::EditStyle()
{
    // With a window, the live style is read so that changes made through SetWindowLongPtr count.
    // Before the window exists, the style CreateParams would produce is worked out instead.
    if (HandleAllocated())
        return static_cast<DWORD>(GetWindowLongPtr(Handle(), GWL_STYLE));
    TCreateParams params;
    CreateParams(params);
    return params.Style;
}

DWORD TCustomEdit::AlignmentStyle()
{
    return EditStyle() & (ES_CENTER | ES_RIGHT);
}

bool TCustomEdit::Wraps()
{
    const DWORD style = EditStyle();
    // Only multi-line edits wrap, and only when they have neither horizontal auto-scroll nor a
    // horizontal scroll bar.
    return (style & ES_MULTILINE) != 0 && (style & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0;
}

// ===== 2. Selection, clipboard and undo ====================================

int TCustomEdit::SelStart() const
{
    // anchor_ is where the selection began and caret_ is where it ends, and either one can be the
    // larger. Anchor 7 with caret 3 gives start 3 and length 4.
    return std::min(anchor_, caret_);
}

int TCustomEdit::SelLength() const
{
    return std::abs(caret_ - anchor_);
}

AnsiString TCustomEdit::SelText() const
{
    return Text().substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength()));
}

void TCustomEdit::SetSelStart(int value)
{
    const int n = static_cast<int>(Text().size());
    // The start is clamped to the text, and the selection collapses there.
    value = std::clamp(value, 0, n);
    SetSelection(value, value);
}

void TCustomEdit::SetSelLength(int value)
{
    const int n = static_cast<int>(Text().size());
    const int start = SelStart();
    // The length is added to the start, not to the anchor, and the new caret is clamped to the
    // text. A negative value selects backwards: start 5 with value -2 gives anchor 5 and caret 3.
    SetSelection(start, std::clamp(start + value, 0, n));
}

void TCustomEdit::SetSelText(const AnsiString& value)
{
    // Text set from code can be undone, ignores ReadOnly because fromUser is false, and never
    // joins a typing run.
    ReplaceSelection(value, true, false, false);
}

void TCustomEdit::SelectAll()
{
    SetSelection(0, static_cast<int>(Text().size()));
}

void TCustomEdit::ClearSelection()
{
    // These go through Perform so that menu items, keys and code all reach the same handling in
    // HandleEditMessage.
    Perform(WM_CLEAR);
}

void TCustomEdit::CopyToClipboard()
{
    Perform(WM_COPY);
}

void TCustomEdit::CutToClipboard()
{
    Perform(WM_CUT);
}

void TCustomEdit::PasteFromClipboard()
{
    Perform(WM_PASTE);
}

void TCustomEdit::Undo()
{
    Perform(WM_UNDO);
}

void TCustomEdit::ClearUndo()
{
    Perform(EM_EMPTYUNDOBUFFER);
}

void TCustomEdit::Clear()
{
    SetText("");
}

void TCustomEdit::SetSelection(int anchor, int caret, bool scrollToCaret)
{
    // Both ends are clamped to the text length. A selection that does not change returns before
    // any repaint.
    const int n = static_cast<int>(Text().size());
    anchor = std::clamp(anchor, 0, n);
    caret = std::clamp(caret, 0, n);
    if (anchor == anchor_ && caret == caret_)
        return;
    anchor_ = anchor;
    caret_ = caret;
    // Any real selection change ends a typing run, so the next typed character saves a new undo
    // state.
    typingRun_ = false;
    // Callers that replace the selection straight afterwards pass false, since ReplaceSelection
    // scrolls by itself.
    if (scrollToCaret)
        ScrollToCaret();
    Invalidate();
}

void TCustomEdit::SaveUndo()
{
    // Undo has one level. The whole text and both selection ends are copied, overwriting any
    // earlier snapshot.
    undoText_ = Text();
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    undoValid_ = true;
}

// ===== 3. Text changes =====================================================

AnsiString TCustomEdit::ApplyCase(AnsiString text) const
{
    switch (charCase_) {
    case ecUpperCase: return AnsiUpperCase(text);
    case ecLowerCase: return AnsiLowerCase(text);
    default: return text;
    }
}

// Returns true only when the text really changed. It refuses user edits on a read-only edit,
// converts the case, cuts at the first line break in a single-line edit, trims the text to
// MaxLength, saves undo, splices the text in and puts the caret after the inserted text.
bool TCustomEdit::ReplaceSelection(AnsiString text, bool canUndo, bool fromUser, bool typing)
{
    if (fromUser && readOnly_) {
        MessageBeep(0);
        return false;
    }
    const AnsiString& current = Text();
    const int start = SelStart();
    const int length = SelLength();
    text = ApplyCase(std::move(text));
    if (!IsMultiLine()) {
        // A single line takes what comes before the first line break.
        const auto cut = text.find_first_of("\r\n");
        if (cut != AnsiString::npos)
            text.resize(cut);
    }
    if (maxLength_ > 0) {
        // The room left is the limit minus the text that remains after the selection is removed.
        // With MaxLength 10 and 8 characters of which 3 are selected, 5 remain and room is 5, so a
        // 7-character paste keeps its first 5 characters.
        const int room = maxLength_ - (static_cast<int>(current.size()) - length);
        if (room < static_cast<int>(text.size())) {
            text.resize(static_cast<std::size_t>(std::max(0, room)));
            // The beep comes only when nothing fits and nothing is selected. With a selection, the
            // trimmed and possibly empty text still replaces it.
            if (text.empty() && length == 0) {
                MessageBeep(0);
                return false;
            }
        }
    }
    // Nothing to insert and nothing to delete is not a change.
    if (text.empty() && length == 0)
        return false;
    // Typed characters in one run share a single undo snapshot. Only the first key of the run
    // saves, so one Undo removes the whole run.
    if (canUndo && !(typing && typingRun_))
        SaveUndo();
    AnsiString next = current.substr(0, static_cast<std::size_t>(start));
    next += text;
    next += current.substr(static_cast<std::size_t>(start + length));
    const int caret = start + static_cast<int>(text.size());
    // An identical result only moves the caret. It sets neither modified_ nor calls Change.
    if (next == current) {
        SetSelection(caret, caret);
        return false;
    }
    SetTextQuietly(next);
    // The caret is set directly, collapsing the selection just past the inserted text.
    anchor_ = caret_ = caret;
    // This is set after the undo check, so the next typed character joins this run.
    typingRun_ = typing;
    modified_ = true;
    TextLayoutChanged();
    ScrollToCaret();
    Invalidate();
    // OnChange is not fired while the component is loading.
    if (!HasState(csLoading))
        Change();
    return true;
}

// Replaces any range without saving undo and without case conversion. Start and length are
// clamped, so start 8 and length 5 on a 10-character text replace positions 8 to 10.
void TCustomEdit::ReplaceRange(int start, int length, const AnsiString& text)
{
    const AnsiString& current = Text();
    const int n = static_cast<int>(current.size());
    start = std::clamp(start, 0, n);
    length = std::clamp(length, 0, n - start);
    AnsiString next = current.substr(0, static_cast<std::size_t>(start));
    next += text;
    next += current.substr(static_cast<std::size_t>(start + length));
    // The caret moves even when the text ends up the same.
    anchor_ = caret_ = start + static_cast<int>(text.size());
    typingRun_ = false;
    if (next == current)
        return;
    CommitText(next);
}

// This is the shared tail of undo and range edits. It marks the text modified, drops the layout,
// keeps the caret in view, repaints and notifies unless loading.
void TCustomEdit::CommitText(const AnsiString& text)
{
    SetTextQuietly(text);
    modified_ = true;
    TextLayoutChanged();
    ScrollToCaret();
    Invalidate();
    if (!HasState(csLoading))
        Change();
}

void TCustomEdit::TextChanged()
{
    // Text from code: the case style converts it, the caret goes to the
    // start and the undo buffer and the modified flag are cleared, as when
    // the window's text is set.
    if (charCase_ != ecNormal) {
        // SetTextQuietly is called only when the conversion actually changes something.
        const AnsiString converted = ApplyCase(Text());
        if (converted != Text())
            SetTextQuietly(converted);
    }
    anchor_ = caret_ = 0;
    undoValid_ = false;
    typingRun_ = false;
    modified_ = false;
    topLine_ = 0;
    scrollX_ = 0;
    TextLayoutChanged();
    Invalidate();
    // Unlike edits, change notification from code is also held back while reading.
    if (!HasState(csLoading) && !HasState(csReading))
        Change();
}

void TCustomEdit::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

void TCustomEdit::DoEnter()
{
    // AutoSelect does not act when focus came from a mouse press, because WMLButtonDown sets
    // csLButtonDown so the click can place the caret. Multi-line edits are also skipped.
    if (autoSelect_ && !controlState_.Contains(csLButtonDown) && !IsMultiLine())
        SelectAll();
    TWinControl::DoEnter();
}

// ===== 4. Layout and scrolling =============================================

void TCustomEdit::EnsureMetrics()
{
    // Widths for all 256 byte values and the line height are measured once from the current font
    // on a memory DC. CMFontChanged clears metricsValid_ to force a new measurement.
    if (metricsValid_)
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    GetCharWidth32A(dc, 0, 255, charWidths_.data());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // At least 1, so the divisions by lineHeight_ in CharFromPos and VisibleLines cannot divide by
    // zero.
    lineHeight_ = std::max<int>(1, tm.tmHeight);
    // The previous object is selected back before the DC is deleted, so the font is no longer
    // selected into it.
    SelectObject(dc, old);
    DeleteDC(dc);
    metricsValid_ = true;
}

int TCustomEdit::CharWidth(char ch) const
{
    // With a password character set, every character measures as that character, which matches
    // what PaintEdit draws.
    return charWidths_[static_cast<unsigned char>(passwordChar_ != '\0' ? passwordChar_ : ch)];
}

int TCustomEdit::TextWidth(int start, int length) const
{
    const AnsiString& text = Text();
    int width = 0;
    // Counting stops at the end of the text, so a range that runs past it measures only the
    // characters that exist.
    for (int i = start; i < start + length && i < static_cast<int>(text.size()); ++i)
        width += CharWidth(text[static_cast<std::size_t>(i)]);
    return width;
}

RECT TCustomEdit::FormatRect()
{
    // A rectangle set by EM_SETRECT wins. Otherwise the client area is inset by the margins, and
    // the right edge is kept from passing the left: a client of 0..100 with margins 4 and 200
    // gives 4..4.
    if (formatRectSet_)
        return formatRect_;
    const RECT c = ClientRect();
    return {c.left + leftMargin_, c.top, std::max(c.left + leftMargin_, c.right - rightMargin_), c.bottom};
}

void TCustomEdit::TextLayoutChanged()
{
    // The layout is rebuilt lazily by EnsureLayout. UpdateScrollState runs now and itself rebuilds
    // the layout when the edit has a scroll bar.
    layoutValid_ = false;
    UpdateScrollState();
}

// Fills lines_ with each layout line's start index, length without the line break, and pixel
// width. A single-line edit gets one line for all its text. Multi-line text splits at every break
// and, when wrapping, also at word boundaries to fit the formatting width.
void TCustomEdit::EnsureLayout()
{
    EnsureMetrics();
    if (layoutValid_)
        return;
    layoutValid_ = true;
    lines_.clear();
    const AnsiString& text = Text();
    const int n = static_cast<int>(text.size());
    if (!IsMultiLine()) {
        lines_.push_back({0, n, TextWidth(0, n)});
        return;
    }
    const bool wrap = Wraps();
    const RECT fr = FormatRect();
    const int width = fr.right - fr.left;
    int i = 0;
    for (;;) {
        int end = i;
        // end stops at the next line break or at the end of the text.
        while (end < n && BreakLength(text, end) == 0)
            ++end;
        // Unwrapped text, a zero width or an empty logical line gives one layout line for the
        // whole logical line.
        if (!wrap || width <= 0 || end == i) {
            lines_.push_back({i, end - i, TextWidth(i, end - i)});
        } else {
            int pos = i;
            while (pos < end) {
                int w = 0;
                int k = pos;
                int lastSpace = -1;
                // Characters are taken while they fit, and the first character of a line is always
                // taken, so a character wider than the width still moves on. lastSpace records the
                // last blank seen.
                while (k < end && (w + CharWidth(text[static_cast<std::size_t>(k)]) <= width || k == pos)) {
                    if (!IsWordChar(text[static_cast<std::size_t>(k)]))
                        lastSpace = k;
                    w += CharWidth(text[static_cast<std::size_t>(k)]);
                    ++k;
                }
                // Blanks after the last word stay on the line they end.
                while (k < end && !IsWordChar(text[static_cast<std::size_t>(k)]))
                    ++k;
                // If the line stopped inside a word after a blank, the break moves back to just
                // after that blank so the word starts the next line. A word wider than the whole
                // line is split where it stopped.
                if (k < end && lastSpace >= pos)
                    k = lastSpace + 1;
                lines_.push_back({pos, k - pos, TextWidth(pos, k - pos)});
                pos = k;
            }
        }
        if (end >= n)
            break;
        // Skips the one- or two-character break to reach the next logical line.
        i = end + BreakLength(text, end);
        // Text that ends in a break gets an empty last line at n, so the caret after it has a
        // line. "ab\r\n" gives lines {0,2} and {4,0}.
        if (i >= n) {
            lines_.push_back({n, 0, 0});
            break;
        }
    }
}

int TCustomEdit::LineCount()
{
    EnsureLayout();
    return static_cast<int>(lines_.size());
}

int TCustomEdit::LineOfChar(int index)
{
    EnsureLayout();
    auto it = std::upper_bound(lines_.begin(), lines_.end(), index,
                               [](int value, const TLine& line) { return value < line.Start; });
    return it == lines_.begin() ? 0 : static_cast<int>(it - lines_.begin()) - 1;
}

int TCustomEdit::LineLeft(const TLine& line)
{
    const RECT fr = FormatRect();
    const int width = fr.right - fr.left;
    const DWORD align = AlignmentStyle();
    // Right and centre alignment apply only when the line is narrower than the formatting width,
    // and then the horizontal scroll is ignored. With a width of 100, a line of 40 and centring,
    // the line starts at left + 30.
    if (line.Width < width) {
        if ((align & ES_RIGHT) != 0)
            return fr.right - line.Width - 1;
        if ((align & ES_CENTER) != 0)
            return fr.left + (width - line.Width) / 2;
    }
    return fr.left - scrollX_;
}

POINT TCustomEdit::PosFromChar(int index)
{
    EnsureLayout();
    const int li = LineOfChar(index);
    const TLine& line = lines_[static_cast<std::size_t>(li)];
    const RECT fr = FormatRect();
    // x is the width of the line's text before index, capped at the end of the line. y counts
    // lines from topLine_, so lines above the view get a negative y.
    return {LineLeft(line) + TextWidth(line.Start, std::min(index, line.Start + line.Length) - line.Start),
            fr.top + (li - topLine_) * lineHeight_};
}

int TCustomEdit::CharFromPos(int x, int y)
{
    EnsureLayout();
    const RECT fr = FormatRect();
    // Points above fr.top round down to negative line offsets. With lineHeight_ 16, 1 or 16 pixels
    // above gives -1 and 17 pixels above gives -2.
    int li = topLine_ + (y >= fr.top ? (y - fr.top) / lineHeight_ : -1 - (fr.top - y - 1) / lineHeight_);
    // Points above the first line or below the last one land on that line.
    li = std::clamp(li, 0, static_cast<int>(lines_.size()) - 1);
    const TLine& line = lines_[static_cast<std::size_t>(li)];
    const AnsiString& text = Text();
    int cx = LineLeft(line);
    for (int k = 0; k < line.Length; ++k) {
        const int w = CharWidth(text[static_cast<std::size_t>(line.Start + k)]);
        // The click goes before a character when x is left of its midpoint, with the midpoint
        // rounded up for odd widths. A character of width 7 starting at cx 10 splits at 14.
        if (x < cx + w / 2 + w % 2)
            return line.Start + k;
        cx += w;
    }
    // Past the end of a wrapped line that ends in a blank, the caret stays
    // before the blank so that it remains on this line.
    const int end = line.Start + line.Length;
    if (li + 1 < static_cast<int>(lines_.size()) && lines_[static_cast<std::size_t>(li) + 1].Start == end &&
        line.Length > 0)
        return end - 1;
    return end;
}

int TCustomEdit::VisibleLines()
{
    EnsureMetrics();
    const RECT fr = FormatRect();
    // Counts whole lines only, and at least 1 even when the rectangle is shorter than one line.
    return std::max(1, (fr.bottom - fr.top) / lineHeight_);
}

POINT TCustomEdit::CaretPos()
{
    EnsureLayout();
    const int li = LineOfChar(caret_);
    // x is the column inside the layout line and y is the line index.
    return {caret_ - lines_[static_cast<std::size_t>(li)].Start, li};
}

void TCustomEdit::LockLayout(bool locked)
{
    // Locks are counted, so nested calls must come in pairs, and an extra unlock stops at 0. Only
    // the outermost unlock rebuilds the layout, scrolls to the caret and repaints, so several
    // edits made while locked are laid out once.
    layoutLock_ = std::max(0, layoutLock_ + (locked ? 1 : -1));
    if (layoutLock_ > 0)
        return;
    TextLayoutChanged();
    ScrollToCaret();
    Invalidate();
}

void TCustomEdit::ScrollToCaret()
{
    // While the layout is locked, scrolling waits for the final unlock.
    if (layoutLock_ > 0)
        return;
    EnsureLayout();
    const int li = LineOfChar(caret_);
    const TLine& line = lines_[static_cast<std::size_t>(li)];
    if (IsMultiLine()) {
        const int visible = VisibleLines();
        // Scrolls vertically just far enough to bring the caret's line to the top or bottom edge
        // of the view.
        if (li < topLine_)
            topLine_ = li;
        else if (li >= topLine_ + visible)
            topLine_ = li - visible + 1;
    }
    const RECT fr = FormatRect();
    const int width = fr.right - fr.left;
    if (!Wraps() && width > 0) {
        const int x = TextWidth(line.Start, caret_ - line.Start);
        // Moving left past the view jumps back an extra third of the width. With width 90, caret x
        // 20 and scrollX_ 50, the new value is 0. Moving right past the view puts the caret at the
        // right edge: caret x 200 gives 111.
        if (x < scrollX_)
            scrollX_ = std::max(0, x - width / 3);
        else if (x >= scrollX_ + width)
            scrollX_ = x - width + 1;
    } else {
        // Wrapped text, or a zero or negative width, never scrolls sideways.
        scrollX_ = 0;
    }
    UpdateScrollState();
}

void TCustomEdit::SetTopLine(int line)
{
    // The top line is limited so that the last page stays full: 20 lines with 5 visible allow tops
    // 0 to 15.
    const int maxTop = std::max(0, LineCount() - VisibleLines());
    line = std::clamp(line, 0, maxTop);
    if (line == topLine_)
        return;
    topLine_ = line;
    Invalidate();
    UpdateScrollState();
}

void TCustomEdit::SetScrollX(int x)
{
    EnsureLayout();
    int widest = 0;
    for (const TLine& l : lines_)
        widest = std::max(widest, l.Width);
    const RECT fr = FormatRect();
    // The range ends where the widest line plus one pixel fits: a widest line of 300 and a width
    // of 100 allow 0 to 201.
    x = std::clamp(x, 0, std::max(0, widest + 1 - (fr.right - fr.left)));
    if (x == scrollX_)
        return;
    scrollX_ = x;
    Invalidate();
    UpdateScrollState();
}

void TCustomEdit::UpdateScrollState()
{
    // updatingScroll_ stops this from running again while the bars are being set, and a locked
    // layout defers the update to the unlock.
    if (!HandleAllocated() || updatingScroll_ || layoutLock_ > 0)
        return;
    const DWORD style = EditStyle();
    // Without a scroll-bar style there is nothing to update.
    if ((style & (WS_VSCROLL | WS_HSCROLL)) == 0)
        return;
    updatingScroll_ = true;
    EnsureLayout();
    if ((style & WS_VSCROLL) != 0) {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        // The range counts lines and the page is the number of visible lines, so the thumb
        // position is topLine_.
        si.nMax = static_cast<int>(lines_.size()) - 1;
        si.nPage = static_cast<UINT>(VisibleLines());
        si.nPos = topLine_;
        SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    }
    if ((style & WS_HSCROLL) != 0) {
        int widest = 0;
        for (const TLine& l : lines_)
            widest = std::max(widest, l.Width);
        const RECT fr = FormatRect();
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        // The horizontal bar is measured in pixels, from 0 to the widest line, with the formatting
        // width as its page.
        si.nMax = widest;
        si.nPage = static_cast<UINT>(std::max(0, static_cast<int>(fr.right - fr.left)));
        si.nPos = scrollX_;
        SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
    }
    updatingScroll_ = false;
}

// thumb is used only for the thumb codes. SB_BOTTOM passes LineCount, which SetTopLine clamps to
// the last full page.
void TCustomEdit::ScrollMessage(int bar, WORD code, int thumb)
{
    if (bar == SB_VERT) {
        const int visible = VisibleLines();
        switch (code) {
        case SB_LINEUP: SetTopLine(topLine_ - 1); break;
        case SB_LINEDOWN: SetTopLine(topLine_ + 1); break;
        case SB_PAGEUP: SetTopLine(topLine_ - visible); break;
        case SB_PAGEDOWN: SetTopLine(topLine_ + visible); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: SetTopLine(thumb); break;
        case SB_TOP: SetTopLine(0); break;
        case SB_BOTTOM: SetTopLine(LineCount()); break;
        default: break;
        }
        return;
    }
    EnsureMetrics();
    const RECT fr = FormatRect();
    // A horizontal line step is the width of 'x' in the current font, and at least 1.
    const int step = std::max(1, charWidths_[static_cast<unsigned char>('x')]);
    switch (code) {
    case SB_LINELEFT: SetScrollX(scrollX_ - step); break;
    case SB_LINERIGHT: SetScrollX(scrollX_ + step); break;
    case SB_PAGELEFT: SetScrollX(scrollX_ - (fr.right - fr.left)); break;
    case SB_PAGERIGHT: SetScrollX(scrollX_ + (fr.right - fr.left)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetScrollX(thumb); break;
    case SB_LEFT: SetScrollX(0); break;
    // A very large value that SetScrollX clamps to the rightmost position.
    case SB_RIGHT: SetScrollX(1 << 30); break;
    default: break;
    }
}

int TCustomEdit::WordStart(int index) const
{
    const AnsiString& text = Text();
    // Skips blanks to the left, then the word, landing on its first character. In "ab  cd", index
    // 4 gives 0 and index 6 gives 4.
    while (index > 0 && !IsWordChar(text[static_cast<std::size_t>(index) - 1]))
        --index;
    while (index > 0 && IsWordChar(text[static_cast<std::size_t>(index) - 1]))
        --index;
    return index;
}

int TCustomEdit::WordEnd(int index) const
{
    const AnsiString& text = Text();
    const int n = static_cast<int>(text.size());
    while (index < n && IsWordChar(text[static_cast<std::size_t>(index)]))
        ++index;
    // Skips the word and then the blanks after it, but stops before a line break. In "ab  cd",
    // index 0 gives 4.
    while (index < n && !IsWordChar(text[static_cast<std::size_t>(index)]) && BreakLength(text, index) == 0)
        ++index;
    return index;
}

// ===== 5. The edit window ==================================================

void TCustomEdit::DefaultHandler(TMessage& message)
{
    // Messages that HandleEditMessage does not claim go on to TWinControl's default handling.
    if (!HandleEditMessage(message))
        TWinControl::DefaultHandler(message);
}

// Returns true when the message was handled here, with message.Result set for messages that have a
// result. text and n are read once on entry, before any case changes the text.
bool TCustomEdit::HandleEditMessage(TMessage& message)
{
    const AnsiString& text = Text();
    const int n = static_cast<int>(text.size());
    switch (message.Msg) {
    case WM_PAINT:
        if (!HandleAllocated())
            return false;
        PaintOnMessage(this, message, [this](HDC dc) { PaintEdit(dc); });
        message.Result = 0;
        return true;
    case WM_SIZE:
        // A resize drops any EM_SETRECT rectangle and lays the text out for the new width. It
        // returns false so the base class also sees WM_SIZE.
        formatRectSet_ = false;
        TextLayoutChanged();
        ScrollToCaret();
        return false;
    case WM_KEYDOWN:
        KeyDownEdit(static_cast<WORD>(message.WParam));
        message.Result = 0;
        return true;
    case WM_CHAR:
        CharEdit(static_cast<char>(message.WParam));
        message.Result = 0;
        return true;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // A nonzero LParam names a scroll-bar control rather than the window's own bars, so the
        // message is left to the base class.
        if (message.LParam != 0)
            return false;
        const int bar = message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
        ScrollMessage(bar, message.WParamLo(), ScrollThumbPosition(this, bar, message));
        message.Result = 0;
        return true;
    }
    case WM_CONTEXTMENU:
        // Handles only menus for this window itself, which WParam names.
        if (!HandleAllocated() || reinterpret_cast<HWND>(message.WParam) != Handle())
            return false;
        ShowEditMenu(message.XPos(), message.YPos());
        message.Result = 0;
        return true;
    case WM_MOUSEWHEEL:
        if (!IsMultiLine())
            return false;
        // A positive delta scrolls up three lines per WHEEL_DELTA, so a delta of 120 lowers
        // topLine_ by 3.
        SetTopLine(topLine_ - 3 * GET_WHEEL_DELTA_WPARAM(message.WParam) / WHEEL_DELTA);
        message.Result = 0;
        return true;
    case WM_COPY:
        // Copy and cut refuse password text. Without a selection, the clipboard is left alone.
        if (passwordChar_ == '\0' && SelLength() > 0) {
            ClipboardStore().Clear();
            ClipboardStore().SetText(SelText());
        }
        return true;
    case WM_CUT:
        if (passwordChar_ == '\0' && SelLength() > 0 && !readOnly_) {
            ClipboardStore().Clear();
            ClipboardStore().SetText(SelText());
            // fromUser is true, so the cut can be undone and obeys ReadOnly.
            ReplaceSelection("", true, true, false);
        }
        return true;
    case WM_PASTE: {
        AnsiString pasted;
        // Pasted text goes through ReplaceSelection, so it is case-converted, cut at the first
        // break in a single-line edit, and trimmed to MaxLength.
        if (ClipboardStore().GetText(pasted))
            ReplaceSelection(pasted, true, true, false);
        return true;
    }
    case WM_CLEAR:
        if (SelLength() > 0)
            ReplaceSelection("", true, true, false);
        return true;
    case WM_UNDO:
    case EM_UNDO: {
        if (!undoValid_) {
            message.Result = FALSE;
            return true;
        }
        // Undoing swaps the text with the saved one, so undoing again redoes.
        const AnsiString before = undoText_;
        const int anchor = undoAnchor_;
        const int caret = undoCaret_;
        // SaveUndo captures the current state before it is replaced, which is what turns the
        // restore into a swap.
        SaveUndo();
        typingRun_ = false;
        SetTextQuietly(before);
        // The selection is restored before CommitText, so its ScrollToCaret uses the restored
        // caret, clamped to the restored text.
        anchor_ = std::clamp(anchor, 0, static_cast<int>(before.size()));
        caret_ = std::clamp(caret, 0, static_cast<int>(before.size()));
        CommitText(before);
        message.Result = TRUE;
        return true;
    }
    case EM_CANUNDO: message.Result = undoValid_ ? TRUE : FALSE; return true;
    case EM_EMPTYUNDOBUFFER:
        undoValid_ = false;
        typingRun_ = false;
        return true;
    case EM_GETSEL: {
        const auto start = static_cast<DWORD>(SelStart());
        const auto end = static_cast<DWORD>(SelStart() + SelLength());
        if (message.WParam != 0)
            *reinterpret_cast<DWORD*>(message.WParam) = start;
        if (message.LParam != 0)
            *reinterpret_cast<DWORD*>(message.LParam) = end;
        // The packed result holds 16-bit values, so positions past 0xFFFF report -1, while the
        // DWORD pointers still receive the full values.
        message.Result = start > 0xFFFF || end > 0xFFFF ? -1 : MAKELRESULT(start, end);
        return true;
    }
    case EM_SETSEL: {
        const auto start = static_cast<int>(static_cast<LONG>(message.WParam));
        auto end = static_cast<int>(static_cast<LONG>(message.LParam));
        // A start of -1 removes the selection and keeps the caret. A negative end selects to the
        // end of the text, so (0, -1) selects all.
        if (start == -1) {
            SetSelection(caret_, caret_);
            return true;
        }
        if (end < 0)
            end = n;
        SetSelection(std::clamp(start, 0, n), std::clamp(end, 0, n));
        return true;
    }
    case EM_REPLACESEL:
        // WParam says whether the replacement can be undone, and a null string deletes the
        // selection. fromUser is false, so this also works on a read-only edit.
        ReplaceSelection(message.LParam != 0 ? AnsiString(reinterpret_cast<const char*>(message.LParam)) : "",
                         message.WParam != 0, false, false);
        return true;
    case EM_GETRECT:
        if (message.LParam != 0)
            *reinterpret_cast<RECT*>(message.LParam) = FormatRect();
        return true;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // As in the window system's edit, only multi-line edits take a
        // formatting rectangle; a null one brings back the default.
        if (IsMultiLine()) {
            // EM_SETRECTNP differs only in not repainting.
            formatRectSet_ = message.LParam != 0;
            if (formatRectSet_)
                formatRect_ = *reinterpret_cast<const RECT*>(message.LParam);
            TextLayoutChanged();
            ScrollToCaret();
            if (message.Msg == EM_SETRECT)
                Invalidate();
        }
        return true;
    case EM_GETMODIFY: message.Result = modified_ ? TRUE : FALSE; return true;
    case EM_SETMODIFY: modified_ = message.WParam != 0; return true;
    case EM_GETLINECOUNT: message.Result = LineCount(); return true;
    case EM_LINEINDEX: {
        EnsureLayout();
        const auto line = static_cast<int>(static_cast<LONG>(message.WParam));
        const int li = line < 0 ? LineOfChar(caret_) : line;
        // A negative WParam asks for the caret's line, and a line past the end gives -1.
        message.Result = li < static_cast<int>(lines_.size()) ? lines_[static_cast<std::size_t>(li)].Start : -1;
        return true;
    }
    case EM_LINELENGTH: {
        EnsureLayout();
        const auto index = static_cast<int>(static_cast<LONG>(message.WParam));
        if (!IsMultiLine()) {
            message.Result = n;
            return true;
        }
        // A negative index means the caret's line, and other indices are capped at the text
        // length.
        const int li = LineOfChar(index < 0 ? caret_ : std::min(index, n));
        message.Result = lines_[static_cast<std::size_t>(li)].Length;
        return true;
    }
    case EM_GETLINE: {
        EnsureLayout();
        const auto line = static_cast<int>(message.WParam);
        auto* buffer = reinterpret_cast<char*>(message.LParam);
        message.Result = 0;
        if (buffer == nullptr || line < 0 || line >= static_cast<int>(lines_.size()))
            return true;
        WORD size = 0;
        // On input, the first WORD of the buffer holds its capacity in characters. It is read with
        // memcpy because a char buffer has no WORD alignment. The copied line is not
        // null-terminated.
        std::memcpy(&size, buffer, sizeof(size));
        const TLine& l = lines_[static_cast<std::size_t>(line)];
        const int count = std::min<int>(size, l.Length);
        std::copy_n(text.data() + l.Start, count, buffer);
        message.Result = count;
        return true;
    }
    case EM_LINEFROMCHAR: {
        const auto index = static_cast<int>(static_cast<LONG>(message.WParam));
        message.Result = LineOfChar(index < 0 ? SelStart() : std::min(index, n));
        return true;
    }
    // A WParam of 0 stores 0, which means no limit.
    case EM_LIMITTEXT: maxLength_ = static_cast<int>(std::min<WPARAM>(message.WParam, kNoLimit)); return true;
    case EM_GETLIMITTEXT: message.Result = maxLength_ == 0 ? kNoLimit : maxLength_; return true;
    case EM_SETPASSWORDCHAR: SetPasswordChar(static_cast<char>(message.WParam)); return true;
    case EM_SETREADONLY:
        SetReadOnly(message.WParam != 0);
        message.Result = TRUE;
        return true;
    case EM_GETFIRSTVISIBLELINE: {
        if (IsMultiLine()) {
            message.Result = topLine_;
            return true;
        }
        const RECT fr = FormatRect();
        // A single-line edit reports the index of the first visible character instead of a line.
        message.Result = CharFromPos(fr.left, fr.top);
        return true;
    }
    case EM_SCROLL: {
        if (!IsMultiLine()) {
            message.Result = 0;
            return true;
        }
        const int before = topLine_;
        // topLine_ is passed as the thumb because EM_SCROLL sends only line and page codes. The
        // low word of the result holds the number of lines moved, and the high word holds TRUE.
        ScrollMessage(SB_VERT, static_cast<WORD>(message.WParam), topLine_);
        message.Result = MAKELRESULT(static_cast<unsigned>(topLine_ - before), TRUE);
        return true;
    }
    case EM_LINESCROLL:
        if (!IsMultiLine()) {
            message.Result = FALSE;
            return true;
        }
        EnsureMetrics();
        // LParam counts lines and WParam counts characters, each character taken as the width of
        // 'x'.
        SetTopLine(topLine_ + static_cast<int>(static_cast<LONG>(message.LParam)));
        SetScrollX(scrollX_ +
                   static_cast<int>(static_cast<LONG>(message.WParam)) * charWidths_[static_cast<unsigned char>('x')]);
        message.Result = TRUE;
        return true;
    case EM_SCROLLCARET:
        ScrollToCaret();
        Invalidate();
        message.Result = TRUE;
        return true;
    case EM_SETMARGINS:
        // The margins come in the low and high words of LParam, and each one is applied only when
        // its flag is set.
        if ((message.WParam & kLeftMarginFlag) != 0)
            leftMargin_ = message.LParamLo();
        if ((message.WParam & kRightMarginFlag) != 0)
            rightMargin_ = message.LParamHi();
        TextLayoutChanged();
        Invalidate();
        return true;
    case EM_GETMARGINS:
        message.Result = MAKELRESULT(static_cast<unsigned>(leftMargin_), static_cast<unsigned>(rightMargin_));
        return true;
    case EM_POSFROMCHAR: {
        const auto index = static_cast<int>(message.WParam);
        // index == n is allowed, giving the position after the last character.
        if (index < 0 || index > n) {
            message.Result = -1;
            return true;
        }
        const POINT p = PosFromChar(index);
        message.Result = MAKELRESULT(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
        return true;
    }
    case EM_CHARFROMPOS: {
        const int index = CharFromPos(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
        // The character index and its line are packed into 16-bit words.
        message.Result = MAKELRESULT(static_cast<unsigned>(index), static_cast<unsigned>(LineOfChar(index)));
        return true;
    }
    default: return false;
    }
}

void TCustomEdit::ShowEditMenu(int x, int y)
{
    // The edit's own menu; each item's id is the message it sends.
    if (x == -1 && y == -1) {
        // (-1, -1) comes from a menu opened from the keyboard, so the menu opens at the caret.
        const POINT p = ClientToScreen(PosFromChar(caret_));
        x = p.x;
        y = p.y;
    }
    if (CanFocus() && !Focused())
        SetFocus();
    const bool hasSelection = SelLength() > 0;
    const bool secret = passwordChar_ != '\0';
    auto flags = [](bool enabled) { return MF_STRING | (enabled ? 0u : MF_GRAYED); };
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, flags(undoValid_ && !readOnly_), WM_UNDO, "&Undo");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, flags(hasSelection && !readOnly_ && !secret), WM_CUT, "Cu&t");
    AppendMenuA(menu, flags(hasSelection && !secret), WM_COPY, "&Copy");
    AppendMenuA(menu, flags(!readOnly_ && IsClipboardFormatAvailable(CF_TEXT)), WM_PASTE, "&Paste");
    AppendMenuA(menu, flags(hasSelection && !readOnly_), WM_CLEAR, "&Delete");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // Select All uses EM_SETSEL as its id but is handled here, because EM_SETSEL with zero
    // parameters would select nothing.
    AppendMenuA(menu, flags(SelLength() < static_cast<int>(Text().size())), EM_SETSEL, "Select &All");
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead
    // of posting WM_COMMAND.
    const auto chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, x, y, 0, Handle(), nullptr));
    DestroyMenu(menu);
    if (chosen == EM_SETSEL)
        SelectAll();
    else if (chosen != 0)
        Perform(chosen, 0, 0);
}

void TCustomEdit::KeyDownEdit(WORD key)
{
    const bool shift = KeyboardStateToShiftState().Contains(ssShift);
    const bool ctrl = KeyboardStateToShiftState().Contains(ssCtrl);
    const AnsiString& text = Text();
    const int n = static_cast<int>(text.size());
    const bool multi = IsMultiLine();
    // With Shift the anchor stays and only the caret moves, which extends the selection.
    auto moveTo = [&](int caret) { SetSelection(shift ? anchor_ : caret, caret); };
    auto prevChar = [&](int i) {
        // Arrow keys step over a CR LF pair as one unit in either direction.
        if (i >= 2 && text[static_cast<std::size_t>(i) - 2] == '\r' && text[static_cast<std::size_t>(i) - 1] == '\n')
            return i - 2;
        return std::max(0, i - 1);
    };
    auto nextChar = [&](int i) { return std::min(n, i + std::max(1, BreakLength(text, i))); };
    switch (key) {
    case VK_LEFT:
        // An unshifted arrow with a selection collapses it to the side pressed instead of moving
        // the caret.
        if (!shift && SelLength() > 0 && !ctrl)
            moveTo(SelStart());
        else
            moveTo(ctrl ? WordStart(caret_) : prevChar(caret_));
        break;
    case VK_RIGHT:
        if (!shift && SelLength() > 0 && !ctrl)
            moveTo(SelStart() + SelLength());
        else
            moveTo(ctrl ? WordEnd(caret_) : nextChar(caret_));
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!multi) {
            // In a single-line edit, Up and Page Up act as Left, and Down and Page Down act as
            // Right.
            moveTo(key == VK_UP || key == VK_PRIOR ? prevChar(caret_) : nextChar(caret_));
            break;
        }
        EnsureLayout();
        const int step = key == VK_UP || key == VK_DOWN ? 1 : VisibleLines();
        const int li = LineOfChar(caret_);
        const int target =
            std::clamp(li + (key == VK_UP || key == VK_PRIOR ? -step : step), 0, static_cast<int>(lines_.size()) - 1);
        if (key == VK_PRIOR || key == VK_NEXT)
            SetTopLine(topLine_ + (target - li));
        const POINT p = PosFromChar(caret_);
        const RECT fr = FormatRect();
        // Keeps the caret's x pixel and picks the nearest character on the target line.
        moveTo(CharFromPos(p.x, fr.top + (target - topLine_) * lineHeight_));
        break;
    }
    case VK_HOME:
        if (ctrl || !multi)
            moveTo(0);
        else
            moveTo(lines_[static_cast<std::size_t>(LineOfChar(caret_))].Start);
        break;
    case VK_END:
        if (ctrl || !multi) {
            moveTo(n);
        } else {
            const TLine& line = lines_[static_cast<std::size_t>(LineOfChar(caret_))];
            // End goes to the end of the layout line, which on a wrapped line is after its
            // trailing blanks.
            moveTo(line.Start + line.Length);
        }
        break;
    case VK_DELETE:
        // Shift+Delete cuts, whatever the read-only state, and WM_CUT checks ReadOnly itself.
        if (shift) {
            Perform(WM_CUT);
            break;
        }
        if (readOnly_)
            break;
        if (SelLength() == 0) {
            if (caret_ >= n)
                break;
            // With no selection, selects the next character or CR LF pair, or with Ctrl everything
            // up to the word end, so it is deleted as one undo step. The false avoids scrolling
            // before the text changes.
            SetSelection(caret_, ctrl ? WordEnd(caret_) : nextChar(caret_), false);
        }
        ReplaceSelection("", true, true, false);
        break;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes.
        if (ctrl)
            Perform(WM_COPY);
        else if (shift)
            Perform(WM_PASTE);
        break;
    case 'A':
        // Select all at the key-down too, so an edit whose key filter drops
        // the Ctrl+A character (a number edit's) still selects.
        if (ctrl && !shift)
            SelectAll();
        break;
    default: break;
    }
}

void TCustomEdit::CharEdit(char ch)
{
    const auto code = static_cast<unsigned char>(ch);
    switch (code) {
    case 1: SelectAll(); return;         // Ctrl+A
    case 3: Perform(WM_COPY); return;    // Ctrl+C
    case 22: Perform(WM_PASTE); return;  // Ctrl+V
    case 24: Perform(WM_CUT); return;    // Ctrl+X
    case 26: Perform(WM_UNDO); return;   // Ctrl+Z
    case 8:                              // Backspace
    case 127:                            // Ctrl+Backspace
    {
        if (readOnly_)
            return;
        if (SelLength() == 0) {
            if (caret_ == 0)
                return;
            const AnsiString& text = Text();
            // Backspace removes a CR LF pair together when the caret follows it, and
            // Ctrl+Backspace removes back to the word start.
            int from = caret_ - 1;
            if (code == 127)
                from = WordStart(caret_);
            else if (from >= 1 && text[static_cast<std::size_t>(from)] == '\n' &&
                     text[static_cast<std::size_t>(from) - 1] == '\r')
                --from;
            // Anchoring at the caret and moving the caret to from selects backwards over the range
            // to delete.
            SetSelection(caret_, from, false);
        }
        ReplaceSelection("", true, true, false);
        return;
    }
    case 13:
        // Return and Tab insert only in multi-line edits that want them. Otherwise they are
        // swallowed here.
        if (IsMultiLine() && WantsReturns())
            ReplaceSelection("\r\n", true, true, true);
        return;
    case 9:
        if (IsMultiLine() && WantsTabs())
            ReplaceSelection("\t", true, true, true);
        return;
    default: break;
    }
    // Other control codes are ignored.
    if (code < 32)
        return;
    // An ES_NUMBER edit refuses non-digits with a beep and a balloon, and WMKeyDown hides the
    // balloon at the next key.
    if ((EditStyle() & ES_NUMBER) != 0 && (ch < '0' || ch > '9')) {
        MessageBeep(0);
        ShowBalloonTip(TEditBalloon::kRefusedTitle, TEditBalloon::kNumberText);
        return;
    }
    // typing is true, so a run of characters forms one undo step.
    ReplaceSelection(AnsiString(1, ch), true, true, true);
}

// Fills the background, then clips to the formatting rectangle and draws each visible line in up
// to three runs: before, inside and after the selection, with the middle run on a highlight.
// Finally it draws a one-pixel caret when the edit has focus and no selection.
void TCustomEdit::PaintEdit(HDC dc)
{
    EnsureLayout();
    const RECT client = ClientRect();
    const bool enabled = Enabled();
    HBRUSH back = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &client, back);
    DeleteObject(back);

    // SaveDC and RestoreDC undo the clip, font, background mode and text colour together.
    const int saved = SaveDC(dc);
    const RECT fr = FormatRect();
    IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
    SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    const COLORREF textColor = ColorToRGB(enabled ? Font()->Color() : clGrayText);
    const bool focused = Focused();
    const bool showSelection = SelLength() > 0 && (focused || !hideSelection_);
    const int selStart = SelStart();
    const int selEnd = selStart + SelLength();
    const AnsiString& text = Text();

    auto shown = [&](int start, int length) {
        return passwordChar_ != '\0' ? AnsiString(static_cast<std::size_t>(length), passwordChar_)
                                     : text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    };
    // One extra line lets a partly visible line at the bottom be drawn.
    const int visible = VisibleLines() + 1;
    for (int li = topLine_; li < static_cast<int>(lines_.size()) && li < topLine_ + visible; ++li) {
        const TLine& line = lines_[static_cast<std::size_t>(li)];
        const int y = fr.top + (li - topLine_) * lineHeight_;
        const int left = LineLeft(line);
        // Before, inside and after the selection.
        const int a = std::clamp(selStart, line.Start, line.Start + line.Length);
        const int b = std::clamp(selEnd, line.Start, line.Start + line.Length);
        // Without a shown selection the middle and last runs are empty, so the line draws as one
        // run.
        const int parts[4] = {line.Start, showSelection ? a : line.Start + line.Length,
                              showSelection ? b : line.Start + line.Length, line.Start + line.Length};
        int x = left;
        for (int part = 0; part < 3; ++part) {
            const int from = parts[part];
            const int count = parts[part + 1] - from;
            if (count <= 0)
                continue;
            // Run widths come from TextWidth, the same measure the layout uses, so the runs join
            // without gaps.
            const int w = TextWidth(from, count);
            if (part == 1) {
                const RECT sel{x, y, x + w, y + lineHeight_};
                HBRUSH hb = CreateSolidBrush(ColorToRGB(clHighlight));
                FillRect(dc, &sel, hb);
                DeleteObject(hb);
                SetTextColor(dc, ColorToRGB(clHighlightText));
            } else {
                SetTextColor(dc, textColor);
            }
            const AnsiString s = shown(from, count);
            TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size()));
            x += w;
        }
    }
    if (focused && SelLength() == 0) {
        const POINT p = PosFromChar(caret_);
        const RECT caret{p.x, p.y, p.x + 1, p.y + lineHeight_};
        HBRUSH hb = CreateSolidBrush(textColor);
        FillRect(dc, &caret, hb);
        DeleteObject(hb);
    }
    RestoreDC(dc, saved);
}

// ===== 6. Framework message handlers =======================================

void TCustomEdit::WMLButtonDown(TMessage& message)
{
    if (!Focused() && CanFocus()) {
        // csLButtonDown is set before SetFocus, so DoEnter skips AutoSelect and the click places
        // the caret.
        controlState_ << csLButtonDown;
        SetFocus();
    }
    const int index = CharFromPos(message.XPos(), message.YPos());
    // Shift-click extends the selection from the existing anchor.
    if ((message.WParam & MK_SHIFT) != 0)
        SetSelection(anchor_, index);
    else
        SetSelection(index, index);
    // selecting_ makes WMMouseMove drag the caret until the button is released or focus is lost.
    selecting_ = true;
    Inherited<TCustomEdit>(message);
}

void TCustomEdit::WMLButtonDblClk(TMessage& message)
{
    const int index = CharFromPos(message.XPos(), message.YPos());
    // index + 1 makes WordStart find the start of the word that holds index rather than the one
    // before it. In "ab  cd", a double-click at 4 selects 4..6, and at 2, on a blank, it selects
    // 0..4.
    const int start = WordStart(std::min<int>(index + 1, static_cast<int>(Text().size())));
    SetSelection(std::min(start, index), WordEnd(index));
    Inherited<TCustomEdit>(message);
}

void TCustomEdit::WMMouseMove(TMessage& message)
{
    if (selecting_)
        SetSelection(anchor_, CharFromPos(message.XPos(), message.YPos()));
    Inherited<TCustomEdit>(message);
}

void TCustomEdit::WMLButtonUp(TMessage& message)
{
    selecting_ = false;
    Inherited<TCustomEdit>(message);
}

void TCustomEdit::WMGetDlgCode(TMessage& message)
{
    // Asks the dialog manager to send characters and arrows here, and Return and Tab only when a
    // multi-line edit wants them.
    message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    if (IsMultiLine() && WantsReturns())
        message.Result |= DLGC_WANTALLKEYS;
    if (IsMultiLine() && WantsTabs())
        message.Result |= DLGC_WANTTAB;
}

void TCustomEdit::WMSetFocus(TMessage& message)
{
    Inherited<TCustomEdit>(message);
    // A repaint draws or removes the caret and, depending on HideSelection, the selection.
    Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& message)
{
    // Losing focus ends any drag selection and removes a refusal balloon.
    selecting_ = false;
    HideBalloonTip();
    Inherited<TCustomEdit>(message);
    Invalidate();
}

void TCustomEdit::WMKeyDown(TMessage& message)
{
    // The next key takes a refusal's balloon away.
    HideBalloonTip();
    Inherited<TCustomEdit>(message);
}

void TCustomEdit::ShowBalloonTip(const AnsiString& title, const AnsiString& text)
{
    // Without a window there is nothing to attach the balloon to.
    if (HandleAllocated())
        TEditBalloon::Show(Handle(), title, text);
}

void TCustomEdit::HideBalloonTip()
{
    if (HandleAllocated())
        TEditBalloon::Hide(Handle());
}

void TCustomEdit::CMFontChanged(TMessage& message)
{
    Inherited<TCustomEdit>(message);
    // A new font makes the measured widths and line height stale, and with them the layout.
    metricsValid_ = false;
    TextLayoutChanged();
    Invalidate();
}

void TCustomEdit::CMEnabledChanged(TMessage& message)
{
    Inherited<TCustomEdit>(message);
    Invalidate();
}
