// THtmlContainer: the end of a page in pieces laid out before its middle
// (see "The end before the middle" in HtmlContainer.h).
#include "platform/vcl/HtmlContainer.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace html {

void THtmlContainer::LayOutEnd(int height)
{
    if (LaidOutWhole())
        return;
    if (EndApart() && endPieces_.Height() >= height)
        return;
    const bool apart = EndApart();
    const int top = EndTop();
    // From a cut as far before the end as `height` takes of what is laid
    // out (a quarter more), then twice as far back as the end laid out
    // reaches each time it is not tall enough: what is laid out again
    // stays as long as what is shown. Far more than a screen (a scroll far
    // down the page) is asked for from a cut that far back at once.
    const double perPixel = static_cast<double>(LaidTo() - headEnd_) / std::max(Height(), 1);
    const auto want = static_cast<std::size_t>(1.25 * perPixel * height);
    std::size_t back = apart                   ? 2 * (source_.size() - endFrom_)
                       : want > 4 * PieceBytes ? want
                                               : std::clamp(want, IdlePieceBytes, PieceBytes);
    const std::size_t laidOut = laidOut_;
    for (;;) {
        const std::size_t from = back < source_.size() ? NextCut(source_, source_.size() - back) : source_.size();
        if (back >= source_.size() || from < LaidTo() + 2 * PieceBytes) {
            // Little is left between the top and the end: the rest from the top.
            LayOutTo(INT_MAX);
            return;
        }
        back *= 2;
        if (from >= source_.size())
            continue;  // no cut in the last bytes
        if (!LayOutEndFrom(from)) {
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

bool THtmlContainer::LayOutEndFrom(std::size_t from)
{
    const int changed = changedFrom_;
    // A selection in the end stays on the same text, which is the new end's last.
    std::optional<TPageText> selected;
    if (endSelection_ && endText_.HasSelection())
        selected = endText_;
    const bool laid = AtTheEnd([&] {
        text_.Truncate(TPageText::TMark{});
        pieces_.Clear();
        for (std::size_t at = from; at < source_.size();) {
            TPieceEnd read{};
            const std::size_t end = PieceEnd(source_, headEnd_, at, PieceBytes, read);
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
    return laid;
}

void THtmlContainer::LayOutShown(int top, int bottom)
{
    if (!EndApart()) {
        // Shown far down a page read to its end (the scroll bar's thumb
        // dragged there), nearer its end than what is laid out: the end is
        // laid out apart as far up as that.
        const int end = EstimatedHeight();
        if (toCome_ == 0 && bottom > Height() && top < end && end - top < bottom - Height())
            LayOutEnd(end - top);
        else
            LayOutTo(bottom);
        return;
    }
    const int endTop = EndTop();
    if (bottom <= Height() || top >= endTop)
        return;
    // The end laid out further up when it is nearer than the top's bottom.
    if (endTop - top < bottom - Height())
        LayOutEnd(endBottom_ - top);
    else
        LayOutTo(bottom);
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
    // The top reached the end's bytes: the rest laid out as its own, and
    // the end moves to where the page truly ends, its selection with it.
    const int bottom = endBottom_;
    std::optional<TPageText> selected;
    if (endSelection_ && endText_.HasSelection())
        selected = endText_;
    DropTheEnd();
    if (!AddPiecesTo(INT_MAX, PieceBytes))
        return false;
    // Taken, the selection needs no press to start again from.
    if (selected && text_.TakeSelectionOf(*selected))
        pressed_ = false;
    MoveTheEnd(top, Height() - bottom);
    return true;
}

void THtmlContainer::GrowTheEnd(std::size_t from)
{
    const int changed = changedFrom_;
    const int height = endPieces_.Height();
    changedFrom_ = INT_MAX;
    if (AtTheEnd([&] { return AddStretch(from, source_.size()); }) == TPieceEnd::Whole) {
        Layout();
        return;
    }
    // The end's top stays; its bottom, the page's, goes down with it.
    endBottom_ += endPieces_.Height() - height;
    changedFrom_ = std::min(changed, changedFrom_ == INT_MAX ? INT_MAX : EndTop() + changedFrom_);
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

void THtmlContainer::DropTheEnd()
{
    endSelection_ = false;
    endText_.Truncate(TPageText::TMark{});
    endPieces_.Clear();
    endFrom_ = 0;
}

}  // namespace html
