// THtmlContainer: the end of a page in pieces laid out before its middle,
// a stretch of the middle laid out apart, a selection kept while its
// pieces are gone and the reader's place laid out first at a new width
// (see "The end before the middle", "A selection kept apart" and "The
// reader's place at a new width" in HtmlContainer.h).
#include "platform/vcl/HtmlContainer.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace html {

double THtmlContainer::BytesPerPixel() const
{
    const double bytes = static_cast<double>(LaidTo() - headEnd_ + (EndApart() ? EndTo() - endFrom_ : 0));
    const double pixels = static_cast<double>(Height()) + (EndApart() ? endPieces_.Height() : 0);
    return bytes / std::max(pixels, 1.0);
}

void THtmlContainer::LayOutEnd(int height)
{
    if (LaidOutWhole())
        return;
    if (EndApart() && !EndIsLast()) {
        // A stretch of the middle apart: laid out on down to the end where
        // that is nearer than a new end's cut, else dropped (its selection
        // kept apart).
        const double want = 1.25 * BytesPerPixel() * height;
        if (static_cast<double>(source_.size() - EndTo()) < want) {
            LayOutEndDown(INT_MAX);
        } else {
            if (endSelection_)
                KeepSelection();
            DropTheEnd();
        }
        if (LaidOutWhole() || (EndApart() && !EndIsLast()))
            return;
    }
    LayOutEndUp(height);
}

void THtmlContainer::LayOutEndUp(int height)
{
    if (EndApart() && endPieces_.Height() >= height)
        return;
    const bool apart = EndApart();
    const bool last = !apart || EndIsLast();
    const std::size_t to = apart ? EndTo() : source_.size();
    const int top = EndTop();
    // From a cut as far before the end as `height` takes of what is laid
    // out (a quarter more), then twice as far back as the end laid out
    // reaches each time it is not tall enough: what is laid out again
    // stays as long as what is shown. Far more than a screen (a scroll far
    // down the page) is asked for from a cut that far back at once. A
    // stretch of the middle is laid out so down to where it stops.
    const auto want = static_cast<std::size_t>(1.25 * BytesPerPixel() * height);
    std::size_t back = apart                   ? 2 * (to - endFrom_)
                       : want > 4 * PieceBytes ? want
                                               : std::clamp(want, IdlePieceBytes, PieceBytes);
    const std::size_t laidOut = laidOut_;
    for (;; back *= 2) {
        const std::size_t cut = back < to ? Cut(to - back) : to;
        const std::size_t from = ReachKept(cut, LaidTo(), to - cut);
        if (back >= to || from < LaidTo() + 2 * PieceBytes) {
            // Little is left between the top and the end: it is met from the top.
            LayOutTo(last ? INT_MAX : endBottom_);
            return;
        }
        if (from >= (apart ? endFrom_ : to))
            continue;  // no cut before it
        if (!LayOutEndFrom(from, to)) {
            DropTheEnd();
            LayOutTo(INT_MAX);
            return;
        }
        if (endPieces_.Height() >= height)
            break;
    }
    laidOut_ = laidOut;
    if (!apart) {
        // The middle as tall for its bytes as what is laid out of the page.
        const double laid = static_cast<double>(LaidTo() - headEnd_ + source_.size() - endFrom_);
        const double middle = static_cast<double>(Height() + endPieces_.Height()) *
                              static_cast<double>(endFrom_ - LaidTo()) / std::max(laid, 1.0);
        endBottom_ = Height() + static_cast<int>(std::min<double>(middle, INT_MAX / 4)) + endPieces_.Height();
    } else if (EndTop() < Height()) {
        // Laid out further up than the middle was thought to reach: what
        // shows of the end moves down.
        MoveTheEnd(top, Height() - EndTop());
    }
}

bool THtmlContainer::LayOutEndFrom(std::size_t from, std::size_t to, int height)
{
    const int changed = changedFrom_;
    // A selection in the end stays on the same text, which is the new end's last.
    std::optional<TPageText> selected;
    if (endSelection_ && endText_.HasSelection())
        selected = endText_;
    const std::string_view head = std::string_view(source_).substr(0, headEnd_);
    const bool laid = AtTheEnd([&] {
        text_.Truncate(TPageText::TMark{});
        pieces_.Clear();
        // A table's rows, by pieces of rows from the row at `from`.
        if (rowTable_) {
            for (std::size_t at = from; at < to && pieces_.Height() < height; at = LaidTo())
                if (!AddRows(PieceBytes, to, pieces_.Empty() ? at : 0))
                    return false;
            return true;
        }
        for (std::size_t at = from; at < to && pieces_.Height() < height;) {
            TPieceEnd read{};
            std::size_t end = PieceEnd(source_, headEnd_, at, PieceBytes, read);
            end = StopAtKnownPlaces(at, end, read);
            if (end > to) {
                // The stretch stops where it stopped before.
                end = to;
                read = ReadStretch(head, std::string_view(source_).substr(at, end - at));
            }
            if (read == TPieceEnd::Whole || AddStretch(at, end, read) == TPieceEnd::Whole)
                return false;
            at = end;
        }
        return true;
    });
    changedFrom_ = changed;
    endFrom_ = from;
    if (selected && !endText_.TakeSelectionOf(*selected))
        endSelection_ = false;
    if (laid)
        ShowKeptSelection();
    return laid;
}

bool THtmlContainer::LayOutMiddle(int top, int bottom)
{
    // The gap `top` stands in (above the stretch apart or under it) and
    // the bytes it stands for.
    int gapTop = Height();
    int gapBottom = EstimatedHeight();
    std::size_t first = LaidTo();
    std::size_t last = source_.size();
    if (EndApart() && top < EndTop()) {
        gapBottom = EndTop();
        last = endFrom_;
    } else if (EndApart()) {
        gapTop = endBottom_;
        first = EndTo();
    }
    if (top < gapTop || gapBottom <= gapTop || last <= first)
        return false;
    const double bytesPerPixel = static_cast<double>(last - first) / (gapBottom - gapTop);
    const auto at = first + static_cast<std::size_t>(bytesPerPixel * (top - gapTop));
    // From a cut a little above it: the estimate is only an estimate.
    const std::size_t from = ReachKept(Cut(at - std::min(at - first, IdlePieceBytes)), first, PieceBytes);
    if (from < LaidTo() + 2 * PieceBytes || from >= last)
        return false;
    const int y = std::min(top, gapTop + static_cast<int>(static_cast<double>(from - first) / bytesPerPixel));
    LayOutStretch(from, y, bottom - y);
    return true;
}

void THtmlContainer::LayOutStretch(std::size_t from, int y, int height)
{
    // What it replaces keeps its selection apart.
    if (endSelection_)
        KeepSelection();
    DropTheEnd();
    const std::size_t laidOut = laidOut_;
    if (!LayOutEndFrom(from, source_.size(), height)) {
        DropTheEnd();
        LayOutTo(INT_MAX);
    } else {
        endBottom_ = y + endPieces_.Height();
    }
    laidOut_ = laidOut;
}

void THtmlContainer::LayOutEndDown(int bottom)
{
    const int top = EndTop();
    const std::size_t laidOut = laidOut_;
    const bool laid = LayOutEndOn([&] {
        while (LaidTo() < source_.size() && top + pieces_.Height() < bottom)
            if (!AddPiece(PieceBytes))
                return false;
        return true;
    });
    laidOut_ = laidOut;
    if (!laid) {
        DropTheEnd();
        LayOutTo(INT_MAX);
    }
}

void THtmlContainer::LayOutShown(int top, int bottom, bool byEstimate)
{
    if (LaidOutWhole() || (InTheEnd(top) && (EndIsLast() || bottom <= endBottom_)))
        return;
    if (bottom <= Height()) {
        // Shown from the top's pieces: laid out on until the last stands
        // alone (a page grown by a stretch that does not).
        if (!EndApart())
            LayOutTo(bottom);
        return;
    }
    // What each way lays out, in bytes: from the top down to the bottom
    // shown; the stretch apart up to the top shown (laid out again from
    // a cut that far back) or down to the bottom; the end up to the top;
    // a new stretch of the middle, a screen and the cuts around it.
    enum class TWay { FromTheTop, Up, Down, TheEnd, Middle };
    const double perPixel = BytesPerPixel();
    TWay way = TWay::FromTheTop;
    double cost = perPixel * (bottom - Height());
    const auto consider = [&](bool can, double bytes, TWay it) {
        if (can && bytes < cost) {
            cost = bytes;
            way = it;
        }
    };
    const int end = EstimatedHeight();
    if (EndApart()) {
        consider(top < EndTop(), 1.25 * perPixel * (endBottom_ - top), TWay::Up);
        consider(!EndIsLast() && bottom > endBottom_, perPixel * (bottom - endBottom_), TWay::Down);
    }
    // Only a file read to its end has an end to lay out (a selection on
    // what it replaces is kept apart).
    if (byEstimate && toCome_ == 0) {
        consider(top < end, 1.25 * perPixel * (end - top), TWay::TheEnd);
        consider(true, 1.25 * perPixel * (bottom - top) + 2.0 * PieceBytes, TWay::Middle);
    }
    switch (way) {
    case TWay::FromTheTop: LayOutTo(bottom); break;
    case TWay::Up:
        LayOutEndUp(endBottom_ - top);
        if (EndApart() && !EndIsLast() && bottom > endBottom_)
            LayOutEndDown(bottom);
        break;
    case TWay::Down:
        LayOutEndDown(bottom);
        if (EndApart() && top < EndTop())
            LayOutEndUp(endBottom_ - top);
        break;
    case TWay::TheEnd: LayOutEnd(end - top); break;
    case TWay::Middle:
        if (!LayOutMiddle(top, bottom))
            LayOutTo(bottom);
        break;
    }
}

bool THtmlContainer::MeetTheEnd()
{
    if (!EndApart())
        return true;
    const int top = EndTop();
    if (LaidTo() < endFrom_) {
        if (Height() > top)
            MoveTheEnd(top, Height() - top);
        return true;
    }
    // The top reached the stretch's bytes: it lays them out as its own, and
    // the stretch moves to where it truly stands, its selection with it.
    // The end's bottom is the page's; a stretch of the middle stands where
    // its first bytes do in the top's pieces: its body's content starts
    // where theirs ends where they stopped there (they do where a cut reads
    // clean), else as far down the last as the bytes are.
    const bool last = EndIsLast();
    const int bottom = endBottom_;
    const int height = endPieces_.Height();
    const bool exact = LaidTo() == endFrom_;
    const TPiece& piece = pieces_.Last();
    const double share = exact ? 1.0
                               : static_cast<double>(std::max(endFrom_, piece.begin) - piece.begin) /
                                     static_cast<double>(std::max<std::size_t>(piece.end - piece.begin, 1));
    const int met = piece.top + piece.bodyTop + static_cast<int>(share * piece.height) -
                    (endPieces_.Empty() ? 0 : endPieces_.Pieces().front().bodyTop);
    const TPageText::TMark mark = text_.Mark();
    std::optional<TPageText> selected;
    if (endSelection_ && endText_.HasSelection())
        selected = endText_;
    DropTheEnd();
    if (!AddPiecesTo(last ? INT_MAX : met + height, PieceBytes))
        return false;
    // Taken, the selection needs no press to start again from.
    if (selected && (last ? text_.TakeSelectionOf(*selected) : exact && text_.TakeSelectionOf(*selected, mark)))
        pressed_ = false;
    MoveTheEnd(top, last ? Height() - bottom : met - top);
    return true;
}

void THtmlContainer::GrowTheEnd(std::size_t from)
{
    // A stretch of the middle does not reach the new bytes: they are
    // under it, in the estimate.
    if (EndTo() == from && !LayOutEndOn([&] { return AddStretch(from, source_.size()) != TPieceEnd::Whole; }))
        Layout();
}

void THtmlContainer::MoveTheEnd(int from, int by)
{
    if (by == 0)
        return;
    movedFrom_ = std::min(movedFrom_, from);
    movedBy_ += by;
    if (EndApart())
        endBottom_ += by;
    if (pressed_ && pressAt_.y >= from)
        pressAt_.y += by;
}

std::size_t THtmlContainer::Cut(std::size_t from) const
{
    if (!rowTable_)
        return NextCut(source_, from);
    // A table of rows is cut between its rows.
    const std::vector<std::size_t>& starts = rowTable_->rows.starts;
    const auto rows = starts.begin() + static_cast<std::ptrdiff_t>(rowTable_->rows.Count());
    const auto at = std::lower_bound(starts.begin(), rows, from);
    return at == rows ? source_.size() : *at;
}

void THtmlContainer::DropTheEnd()
{
    endSelection_ = false;
    endText_.Truncate(TPageText::TMark{});
    endPieces_.Clear();
    endFrom_ = 0;
}

std::size_t THtmlContainer::StopAt(std::size_t at, std::size_t end, TPieceEnd& read, std::size_t stop) const
{
    if (stop <= at || stop >= end)
        return end;
    const TPieceEnd before =
        ReadStretch(std::string_view(source_).substr(0, headEnd_), std::string_view(source_).substr(at, stop - at));
    if (before != TPieceEnd::Clean)
        return end;
    read = before;
    return stop;
}

std::size_t THtmlContainer::ReachKept(std::size_t from, std::size_t lowest, std::size_t within) const
{
    if (kept_ && kept_->from < from && kept_->from >= lowest && from - kept_->from <= within)
        return kept_->from;
    return from;
}

std::size_t THtmlContainer::StopAtKnownPlaces(std::size_t at, std::size_t end, TPieceEnd& read) const
{
    if (kept_)
        end = StopAt(at, end, read, kept_->from);
    if (placeFrom_ != 0)
        end = StopAt(at, end, read, placeFrom_);
    return end;
}

namespace {

// The piece of `pieces` that begins at `from` in the source, if one does.
const THtmlPieceList::TPiece* PieceFrom(const THtmlPieceList& pieces, std::size_t from)
{
    const auto& list = pieces.Pieces();
    const auto piece = std::lower_bound(list.begin(), list.end(), from,
                                        [](const THtmlPieceList::TPiece& p, std::size_t at) { return p.begin < at; });
    return piece != list.end() && piece->begin == from ? &*piece : nullptr;
}

// The piece of `pieces` whose text holds run `run`.
const THtmlPieceList::TPiece& PieceOfRun(const THtmlPieceList& pieces, int run)
{
    const auto& list = pieces.Pieces();
    const auto after = std::upper_bound(list.begin(), list.end(), static_cast<std::size_t>(run),
                                        [](std::size_t r, const THtmlPieceList::TPiece& p) { return r < p.text.runs; });
    return after == list.begin() ? list.front() : *(after - 1);
}

}  // namespace

void THtmlContainer::KeepSelection()
{
    const bool inTheEnd = endSelection_;
    TPageText& text = inTheEnd ? endText_ : text_;
    const THtmlPieceList& pieces = inTheEnd ? endPieces_ : pieces_;
    endSelection_ = false;
    if (live_ || !text.HasSelection() || pieces.Empty())
        return;
    pressed_ = false;
    const auto [anchor, focus] = text.Selection();
    const TPiece& piece = PieceOfRun(pieces, std::min(anchor.run, focus.run));
    const std::optional<TWordPlace> from = text.WordPlace(piece.text.runs, anchor);
    const std::optional<TWordPlace> to = text.WordPlace(piece.text.runs, focus);
    if (from && to)
        kept_ = TKeptSelection{piece.begin, *from, *to, text.SelectedText()};
    text.ClearSelection();
}

void THtmlContainer::ShowKeptSelection()
{
    if (!kept_)
        return;
    for (const bool inTheEnd : {false, true}) {
        TPageText& text = inTheEnd ? endText_ : text_;
        const TPiece* piece = PieceFrom(inTheEnd ? endPieces_ : pieces_, kept_->from);
        if (piece == nullptr)
            continue;
        const auto shown = text.Selection();
        // Not laid out as far as it reaches yet, or a text of another
        // layout there: it waits.
        const std::optional<TTextPlace> anchor = text.PlaceOfWords(piece->text.runs, kept_->anchor);
        const std::optional<TTextPlace> focus = text.PlaceOfWords(piece->text.runs, kept_->focus);
        if (!anchor || !focus || !text.Select(*anchor, *focus))
            continue;
        if (text.SelectedText() != kept_->text) {
            text.Select(shown.first, shown.second);
            continue;
        }
        endSelection_ = inTheEnd;
        kept_.reset();
        changedFrom_ = 0;
        return;
    }
}

std::optional<THtmlContainer::TReadingPlace> THtmlContainer::ReadingPlace(int top) const
{
    if (!loaded_ || live_)
        return std::nullopt;
    TReadingPlace place;
    // A window at the page's top reads it from there, though it may show
    // the page whole (a short page, or one not laid out yet).
    if (top > 0 && (top > INT_MAX - viewHeight_ || top + viewHeight_ >= EstimatedHeight())) {
        place.end = true;
        return place;
    }
    const bool inTheEnd = InTheEnd(top);
    const THtmlPieceList& pieces = inTheEnd ? endPieces_ : pieces_;
    const TPageText& text = inTheEnd ? endText_ : text_;
    const int y = inTheEnd ? top - EndTop() : top;
    if (pieces.Empty() || (!inTheEnd && top >= Height()))
        return std::nullopt;
    // The first line shown: from the piece the window's top is on.
    const auto& list = pieces.Pieces();
    auto on = std::upper_bound(list.begin(), list.end(), y, [](int at, const TPiece& p) { return at < p.top; });
    if (on != list.begin())
        --on;
    const int run = text.FirstShownBelow(y, on->text.runs);
    if (run < 0)
        return std::nullopt;
    const TPiece& piece = PieceOfRun(pieces, run);
    place.from = piece.begin;
    place.run = run - static_cast<int>(piece.text.runs);
    place.within = y - text.RunBox(run).top;
    return place;
}

std::optional<int> THtmlContainer::LayOutPlace(const TReadingPlace& place)
{
    if (place.end) {
        LayOutEnd(std::max(viewHeight_, 1));
        return INT_MAX;
    }
    // Where the place's run stands on pieces laid out from where it begins.
    const auto where = [&](const THtmlPieceList& pieces, const TPageText& text, int dy) -> std::optional<int> {
        const TPiece* piece = PieceFrom(pieces, place.from);
        if (piece == nullptr)
            return std::nullopt;
        const std::size_t run = piece->text.runs + static_cast<std::size_t>(place.run);
        const std::size_t next = piece == &pieces.Last() ? text.Mark().runs : (piece + 1)->text.runs;
        if (run >= next)
            return dy + piece->top + piece->bodyTop;
        return dy + text.RunBox(static_cast<int>(run)).top + place.within;
    };
    placeFrom_ = place.from;
    std::optional<int> y;
    if (place.from < LaidTo() + 2 * PieceBytes) {
        // Near what is laid out from the top: laid out from there.
        while (!LaidOutWhole() && LaidTo() <= place.from)
            LayOutTo(Height() + 1);
        y = where(pieces_, text_, 0);
        if (y)
            LayOutTo(*y + viewHeight_);
    } else {
        // Apart, where the estimate puts its bytes: a screen under the
        // place's line, the middle above and under it laid out later.
        const double perPixel = static_cast<double>(source_.size() - LaidTo()) /
                                static_cast<double>(std::max(EstimatedHeight() - Height(), 1));
        const std::size_t from = ReachKept(place.from, LaidTo(), PieceBytes);
        const int top = Height() + static_cast<int>(static_cast<double>(from - LaidTo()) / perPixel);
        LayOutStretch(from, top, viewHeight_);
        y = EndApart() ? where(endPieces_, endText_, EndTop()) : where(pieces_, text_, 0);
        if (y && EndApart() && !EndIsLast() && *y + viewHeight_ > endBottom_)
            LayOutEndDown(*y + viewHeight_);
    }
    placeFrom_ = 0;
    if (y)
        *y = std::max(*y, 0);
    return y;
}

}  // namespace html
