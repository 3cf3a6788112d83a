// TCustomMemo: its window style and its Lines bound to the text.
#include "platform/vcl/Memo.h"

#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/List.h"

// ===== TMemoStrings ========================================================

std::vector<TMemoStrings::TSpan> TMemoStrings::Spans() const
{
    // Lines are found again from the whole text on every call. "a\r\nb\nc" gives {0,1}, {3,1},
    // {5,1}; "a\r\n" gives only {0,1}; "\r\n\r\n" gives two empty lines. A lone CR also ends a
    // line here.
    const AnsiString& text = memo_->Text();
    const int n = static_cast<int>(text.size());
    std::vector<TSpan> spans;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const char ch = text[static_cast<std::size_t>(i)];
        if (ch != '\r' && ch != '\n')
            continue;
        spans.push_back({start, i - start});
        if (ch == '\r' && i + 1 < n && text[static_cast<std::size_t>(i) + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // The text after the last line end is a line unless it is empty.
    if (start < n)
        spans.push_back({start, n - start});
    return spans;
}

std::vector<TMemoStrings::TSpan> TMemoStrings::CheckedSpans(int index) const
{
    // Raises the list index error for an index outside the current lines; callers index the
    // returned spans only after this check.
    std::vector<TSpan> spans = Spans();
    if (index < 0 || index >= static_cast<int>(spans.size()))
        RaiseListIndexError(index);
    return spans;
}

int TMemoStrings::Count() const
{
    // Counting scans the whole text, so a loop over Count and Strings scans it once per call.
    return static_cast<int>(Spans().size());
}

AnsiString TMemoStrings::Strings(int index) const
{
    const std::vector<TSpan> spans = CheckedSpans(index);
    const TSpan& s = spans[static_cast<std::size_t>(index)];
    return memo_->Text().substr(static_cast<std::size_t>(s.Start), static_cast<std::size_t>(s.Length));
}

void TMemoStrings::Put(int index, const AnsiString& s)
{
    const std::vector<TSpan> spans = CheckedSpans(index);
    const TSpan& span = spans[static_cast<std::size_t>(index)];
    // Only the line's characters are replaced; its line end stays.
    memo_->ReplaceRange(span.Start, span.Length, s);
}

void TMemoStrings::Insert(int index, const AnsiString& s)
{
    const std::vector<TSpan> spans = Spans();
    const int count = static_cast<int>(spans.size());
    // An index equal to the count appends a line.
    if (index < 0 || index > count)
        RaiseListIndexError(index);
    const AnsiString& text = memo_->Text();
    const int n = static_cast<int>(text.size());
    if (index < count) {
        // A line inserted before an existing one brings its own CR LF, so the lines after it keep
        // theirs.
        memo_->ReplaceRange(spans[static_cast<std::size_t>(index)].Start, 0, s + "\r\n");
        return;
    }
    // After the last line: a text that ends in a line end takes the line
    // and its own line end; otherwise the line end goes first.
    const bool endsWithBreak = n > 0 && (text.back() == '\n' || text.back() == '\r');
    // "a\r\n" plus "X" gives "a\r\nX\r\n"; "a\r\nb" plus "X" gives "a\r\nb\r\nX"; an empty text
    // gives "X\r\n".
    if (n == 0 || endsWithBreak)
        memo_->ReplaceRange(n, 0, s + "\r\n");
    else
        memo_->ReplaceRange(n, 0, "\r\n" + s);
}

void TMemoStrings::Delete(int index)
{
    const std::vector<TSpan> spans = CheckedSpans(index);
    const TSpan& span = spans[static_cast<std::size_t>(index)];
    const int n = static_cast<int>(memo_->Text().size());
    if (index + 1 < static_cast<int>(spans.size())) {
        // A line that is not the last goes with everything up to the start of the next line, its
        // line end included.
        memo_->ReplaceRange(span.Start, spans[static_cast<std::size_t>(index) + 1].Start - span.Start, "");
        return;
    }
    // The last line goes with its own line end, or with the one before it.
    const int end = span.Start + span.Length;
    if (end < n)
        memo_->ReplaceRange(span.Start, n - span.Start, "");
    else if (index > 0) {
        const TSpan& previous = spans[static_cast<std::size_t>(index) - 1];
        const int from = previous.Start + previous.Length;
        memo_->ReplaceRange(from, n - from, "");
    } else
        memo_->ReplaceRange(0, n, "");
}

void TMemoStrings::SetUpdateState(bool updating)
{
    // Forwarded to the memo so a BeginUpdate / EndUpdate pair around several changes lays it out
    // once.
    memo_->LockLayout(updating);
}

void TMemoStrings::Clear()
{
    memo_->SetText("");
}

// ===== TCustomMemo =========================================================

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(this))
{
    // Keeps the position and sets only the 185 x 89 size; auto size is turned off for the
    // multi-line control.
    SetBounds(Left(), Top(), 185, 89);
    SetAutoSize(false);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::Publish(TPublisher<TCustomMemo>& p)
{
    p.Property("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
    p.Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
    p.Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
    p.Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true);
    p.Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
    p.Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
}

void TCustomMemo::SetLines(TStrings* value)
{
    // The content is copied into the memo's own Lines object, which stays in place; a null value
    // changes nothing.
    if (value != nullptr)
        lines_->Assign(*value);
}

void TCustomMemo::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    // The alignment is a window style taken only in CreateParams, so the window is made again
    // before the layout is redone.
    RecreateWnd();
    TextLayoutChanged();
    Invalidate();
}

void TCustomMemo::SetScrollBars(TScrollStyle value)
{
    if (value == scrollBars_)
        return;
    scrollBars_ = value;
    // The scroll bars are window styles too, so the window is made again.
    RecreateWnd();
    TextLayoutChanged();
}

void TCustomMemo::SetWordWrap(bool value)
{
    if (value == wordWrap_)
        return;
    wordWrap_ = value;
    // Wrapping is decided by whether ES_AUTOHSCROLL is in the style, so the window is made again.
    RecreateWnd();
    TextLayoutChanged();
    Invalidate();
}

void TCustomMemo::CreateParams(TCreateParams& params)
{
    TCustomEdit::CreateParams(params);
    // Multi-line with automatic vertical scrolling always; word wrap works by taking away
    // automatic horizontal scrolling that the edit's parameters may have set.
    params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    if (wordWrap_)
        params.Style &= ~ES_AUTOHSCROLL;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
        params.Style |= WS_HSCROLL;
    if (alignment_ == taRightJustify)
        params.Style |= ES_RIGHT;
    else if (alignment_ == taCenter)
        params.Style |= ES_CENTER;
}
