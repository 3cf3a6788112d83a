// The marks of a series (see SeriesMarks.h).
#include "chart/engine/SeriesMarks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chart/engine/Callout.h"
#include "chart/engine/TeeProcs.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

const TTypeInfo& EnumTypeInfo(TMarginUnits)
{
    // Built once on the first call; the names are listed in enum order.
    static const TTypeInfo info = MakeEnumTypeInfo("TMarginUnits", {"maPercentFont", "maPercentSize", "maPixels"});
    return info;
}

namespace {

// Erases entries start .. start + quantity - 1 of a per-point list as far as
// it reaches.
template <class T>
void EraseRange(std::vector<T>& items, int start, int quantity)
{
    // Both ends are clamped to 0 .. size in 64 bits, so start + quantity cannot overflow. Example:
    // size 5, start 3, quantity 10 erases entries 3 and 4. A negative quantity erases nothing.
    const long long size = static_cast<long long>(items.size());
    const long long first = std::clamp<long long>(start, 0, size);
    const long long last = std::clamp<long long>(static_cast<long long>(start) + quantity, first, size);
    items.erase(items.begin() + first, items.begin() + last);
}

}  // namespace

// ===== Margins =====================================================================

void TMargins::Publish(TPublisher<TMargins>& p)
{
    // Left (index 0) and Right (index 2) are compared with the horizontal default through
    // IsHorizStored. Top and Bottom have a fixed default of 5.
    p.Property("Left", &TMargins::Left, &TMargins::SetLeft).Stored([](TMargins* m) { return m->IsHorizStored(0); });
    p.Property("Top", &TMargins::Top, &TMargins::SetTop).Default(5);
    p.Property("Right", &TMargins::Right, &TMargins::SetRight).Stored([](TMargins* m) { return m->IsHorizStored(2); });
    p.Property("Bottom", &TMargins::Bottom, &TMargins::SetBottom).Default(5);
    p.Property("Units", &TMargins::Units, &TMargins::SetUnits).Default(maPercentFont);
}

void TMargins::Assign(TPersistent* source)
{
    if (auto* margins = dynamic_cast<TMargins*>(source)) {
        // All four margins and the units are copied. Any other kind of source goes to the
        // inherited Assign.
        std::copy(std::begin(margins->margins_), std::end(margins->margins_), std::begin(margins_));
        units_ = margins->units_;
    } else {
        inherited::Assign(source);
    }
}

void TMargins::Set(int index, int value)
{
    // Repaints only when the value really changes. The index is not range-checked, so callers must
    // pass 0 .. 3.
    if (margins_[index] != value) {
        margins_[index] = value;
        if (owner_ != nullptr) {
            owner_->Repaint();
        }
    }
}

void TMargins::SetUnits(TMarginUnits value)
{
    if (units_ != value) {
        units_ = value;
        if (owner_ != nullptr) {
            owner_->Repaint();
        }
    }
}

// Sets the stored default and both horizontal margins, with no repaint.
void TMargins::SetDefaultHoriz(int value)
{
    defaultHoriz_ = value;
    margins_[0] = value;
    margins_[2] = value;
}

// Indices run left, top, right, bottom, so even t scales by width and odd t by height. Example:
// margin 20 with maPercentFont and font height 15 gives 20 × 0.02 × 15 = 6 pixels. Margin 5 with
// maPercentSize and width 200 gives 10. With maPixels the value is used as it stands.
void TMargins::Calculate(int width, int height, int fontHeight)
{
    for (int t = 0; t < 4; ++t) {
        double pixels = margins_[t];
        if (units_ == maPercentFont) {
            pixels = margins_[t] * 0.02 * fontHeight;
        } else if (units_ == maPercentSize) {
            pixels = margins_[t] * 0.01 * (t % 2 == 0 ? width : height);
        }
        pixels_[t] = static_cast<int>(std::nearbyint(pixels));
    }
}

// ===== Positions ===================================================================

TSeriesMarksPositions::~TSeriesMarksPositions() = default;

// Read-only lookup with no notification. It returns nullptr outside the list or for a slot that
// was never filled.
const TSeriesMarkPosition* TSeriesMarksPositions::Get(int index) const
{
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index)].get();
}

// Unlike the const overload, this one reports the index first, because the caller may edit the
// returned position and make the placed-marks data stale.
TSeriesMarkPosition* TSeriesMarksPositions::Get(int index)
{
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    marks_->PositionChanged(index);
    return items_[static_cast<std::size_t>(index)].get();
}

// Grows the list with null slots up to index and creates the entry on demand. The change is
// reported even when nothing was created.
TSeriesMarkPosition& TSeriesMarksPositions::Ensure(int index)
{
    marks_->PositionChanged(index);
    if (index >= Count()) {
        items_.resize(static_cast<std::size_t>(index) + 1);
    }
    auto& slot = items_[static_cast<std::size_t>(index)];
    if (slot == nullptr) {
        slot = std::make_unique<TSeriesMarkPosition>();
    }
    return *slot;
}

void TSeriesMarksPositions::Put(int index, const TSeriesMarkPosition& position)
{
    TSeriesMarkPosition& stored = Ensure(index);
    stored.Assign(position);
    // Marking it Custom makes UsePosition keep this place instead of the computed one.
    stored.Custom = true;
}

void TSeriesMarksPositions::Automatic(int index)
{
    // Only the flag changes, not the place.
    if (index >= 0 && index < Count() && items_[static_cast<std::size_t>(index)] != nullptr) {
        items_[static_cast<std::size_t>(index)]->Custom = false;
    }
}

bool TSeriesMarksPositions::ExistCustom() const
{
    return std::any_of(items_.begin(), items_.end(), [](const auto& p) { return p != nullptr && p->Custom; });
}

void TSeriesMarksPositions::Clear()
{
    // Reporting index 0 drops the placed-marks data whenever any mark has been filed.
    marks_->PositionChanged(0);
    items_.clear();
}

void TSeriesMarksPositions::Delete(int start, int quantity)
{
    // The later entries move down to other indices.
    marks_->PositionChanged(start);
    EraseRange(items_, start, quantity);
}

// Makes a zero-length arrow at (x, y) with the box centred above it, its bottom row on y. Example:
// Width 40, Height 20 at (100, 50) gives LeftTop (80, 31). A symbol keeps its size and moves to 2
// pixels inside the box corner.
void TSeriesMarksPositions::MoveTo(TSeriesMarkPosition& position, int x, int y) const
{
    position.ArrowStart = TPoint{x, y};
    position.ArrowEnd = TPoint{x, y};
    position.LeftTop = TPoint{x - position.Width / 2, y - position.Height + 1};
    if (TSeriesMarksSymbol* symbol = marks_->SymbolIfAny()) {
        const TRect old = symbol->ShapeBounds;
        const int left = position.LeftTop.x + 2;
        const int top = position.LeftTop.y + 2;
        symbol->ShapeBounds = TRect{left, top, left + (old.right - old.left), top + (old.bottom - old.top)};
    }
}

// ===== Items =======================================================================

TMarksItem::TMarksItem(TCustomTeePanel* chart) : TTeeCustomShape(chart)
{
    // These defaults match Publish's Default(clInfoBk) and the shadow settings in InitShadow.
    SetColor(clInfoBk);
    InitShadow(Shadow());
}

TMarksItem::~TMarksItem() = default;

void TMarksItem::InitShadow(TTeeShadow* shadow)
{
    shadow->InitValues(clGray, 3);
}

void TMarksItem::Publish(TPublisher<TMarksItem>& p)
{
    p.Property("Bevel", &TMarksItem::Bevel, &TMarksItem::SetBevel).Default(bvNone);
    p.Property("BevelWidth", &TMarksItem::BevelWidth, &TMarksItem::SetBevelWidth).Default(2);
    p.Property("Color", &TMarksItem::Color, &TMarksItem::SetColor).Default(clInfoBk);
    p.Property("Font", &TMarksItem::Font, &TMarksItem::SetFont);
    p.Property("Gradient", &TMarksItem::Gradient, &TMarksItem::SetGradient).Stored([](TMarksItem* item) {
        return item->GradientIfAny() != nullptr;
    });
    p.Property("Picture", &TMarksItem::Picture, &TMarksItem::SetPicture).Stored([](TMarksItem* item) {
        return item->PictureIfAny() != nullptr;
    });
    p.Property("Shadow", &TMarksItem::Shadow, &TMarksItem::SetShadow).Stored([](TMarksItem* item) {
        return item->Shadow() != nullptr;
    });
    p.Property("ShapeStyle", &TMarksItem::ShapeStyle, &TMarksItem::SetShapeStyle).Default(fosRectangle);
    // An existing but empty list is left out of the stream, just like a missing one.
    p.Property("Text", &TMarksItem::Text, &TMarksItem::SetText).Stored([](TMarksItem* item) {
        return item->TextIfAny() != nullptr && item->TextIfAny()->Count() > 0;
    });
    p.Property("Transparency", &TMarksItem::Transparency, &TMarksItem::SetTransparency).Default(0);
    p.Property("Transparent", &TMarksItem::Transparent, &TMarksItem::SetTransparent)
        .Stored(&TMarksItem::IsTransparentStored);
}

void TMarksItem::Assign(TPersistent* source)
{
    if (auto* item = dynamic_cast<TMarksItem*>(source)) {
        // A source with no text clears this item's text through SetText(nullptr).
        SetText(item->TextIfAny());
    }
    inherited::Assign(source);
}

TStrings* TMarksItem::Text()
{
    // The list is created on first use, and its changes are routed to CanvasChanged.
    if (text_ == nullptr) {
        text_ = std::make_unique<TStringList>();
        text_->OnChange = TNotifyEvent::Bind<&TMarksItem::CanvasChanged>(this);
    }
    return text_.get();
}

TStrings* TMarksItem::TextIfAny() const
{
    return text_.get();
}

void TMarksItem::SetText(TStrings* value)
{
    // A null value drops the list entirely, so TextIfAny returns nullptr afterwards. Otherwise the
    // lines are copied. Either way the item repaints.
    if (value == nullptr) {
        text_.reset();
    } else {
        Text()->Assign(*value);
    }
    Repaint();
}

TMarksItems::~TMarksItems() = default;

TMarksItem* TMarksItems::Get(int index)
{
    // Unlike Find, this creates the item and any slots before it; negative indices give nullptr.
    if (index < 0) {
        return nullptr;
    }
    if (index >= Count()) {
        items_.resize(static_cast<std::size_t>(index) + 1);
    }
    auto& slot = items_[static_cast<std::size_t>(index)];
    if (slot == nullptr) {
        slot = std::make_unique<TMarksItem>(marks_->ParentChart());
    }
    return slot.get();
}

TMarksItem* TMarksItems::Find(int index) const
{
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index)].get();
}

void TMarksItems::Clear()
{
    // Clear repaints the marks, while Delete below does not.
    items_.clear();
    marks_->Repaint();
}

void TMarksItems::Delete(int start, int quantity)
{
    EraseRange(items_, start, quantity);
}

TSeriesMarksGradient::TSeriesMarksGradient(const TNotifyEvent& onChange) : TTeeGradient(onChange)
{
    // The defaults are silver to white, running right to left.
    SetDirection(gdRightLeft);
    SetEndColor(clWhite);
    SetStartColor(clSilver);
}

// ===== The marks ===================================================================

TSeriesMarks::TSeriesMarks(TChartSeries* series)
    : TTeeCustomShape(series != nullptr ? series->ParentChart() : nullptr), series_(series), items_(this),
      margins_(std::make_unique<TMargins>(this)), positions_(this)
{
    // Left and right margins start at 20 with the default units (percent of font height). Top and
    // bottom keep 5.
    margins_->SetDefaultHoriz(20);
    SetColor(clInfoBk);
    SetVisible(false);
    InitShadow(Shadow());
}

TSeriesMarks::~TSeriesMarks() = default;

TMarksCallout* TSeriesMarks::Callout()
{
    // Created on first use with the series and the current chart. Arrow, SetArrow, ArrowLength and
    // SetArrowLength all go through here, so reading any of them creates the callout.
    if (callout_ == nullptr) {
        callout_ = std::make_unique<TMarksCallout>(series_);
        callout_->SetParent(ParentChart());
    }
    return callout_.get();
}

void TSeriesMarks::SetCallout(TMarksCallout* value)
{
    // Null destroys the callout; otherwise its settings are copied into this marks' own callout.
    if (value == nullptr) {
        callout_.reset();
    } else {
        Callout()->Assign(value);
    }
}

TWhitePen* TSeriesMarks::Arrow()
{
    return Callout()->Arrow();
}

void TSeriesMarks::SetArrow(TChartPen* value)
{
    Callout()->SetArrow(value);
}

int TSeriesMarks::ArrowLength()
{
    return Callout()->Length();
}

void TSeriesMarks::SetArrowLength(int value)
{
    Callout()->SetLength(value);
}

TSeriesMarksSymbol* TSeriesMarks::Symbol()
{
    if (symbol_ == nullptr) {
        symbol_ = std::make_unique<TSeriesMarksSymbol>(ParentChart());
    }
    return symbol_.get();
}

void TSeriesMarks::SetSymbol(TSeriesMarksSymbol* value)
{
    // Null destroys the symbol; otherwise its settings are copied into this marks' own symbol.
    if (value == nullptr) {
        symbol_.reset();
    } else {
        Symbol()->Assign(value);
    }
}

void TSeriesMarks::ApplyArrowLength(TSeriesMarkPosition& position)
{
    // Without a callout, the position keeps its place and no Distance or Length is applied.
    if (callout_ != nullptr) {
        callout_->ApplyArrowLength(position);
    }
}

void TSeriesMarks::InitShadow(TTeeShadow* shadow)
{
    shadow->InitValues(clGray, 3);
}

void TSeriesMarks::SetParent(TCustomTeePanel* value)
{
    // The callout and symbol exist only if created, so each is told of the new chart only when
    // present.
    inherited::SetParent(value);
    if (callout_ != nullptr) {
        callout_->SetParent(value);
    }
    if (symbol_ != nullptr) {
        symbol_->SetParent(value);
    }
}

void TSeriesMarks::Publish(TPublisher<TSeriesMarks>& p)
{
    p.Property("Angle", &TSeriesMarks::Angle, &TSeriesMarks::SetAngle).Default(0);
    // Arrow is stored only with a callout. ArrowLength is never stored because the callout carries
    // its Length itself.
    p.Property("Arrow", &TSeriesMarks::Arrow, &TSeriesMarks::SetArrow).Stored([](TSeriesMarks* m) {
        return m->CalloutIfAny() != nullptr;
    });
    p.Property("ArrowLength", &TSeriesMarks::ArrowLength, &TSeriesMarks::SetArrowLength).Stored([](TSeriesMarks*) {
        return false;
    });
    p.Property("Callout", &TSeriesMarks::Callout, &TSeriesMarks::SetCallout).Stored([](TSeriesMarks* m) {
        return m->CalloutIfAny() != nullptr;
    });
    // BackColor and Color read and write the same colour.
    p.Property("BackColor", &TSeriesMarks::Color, &TSeriesMarks::SetColor).Default(clInfoBk);
    p.Property("Bevel", &TSeriesMarks::Bevel, &TSeriesMarks::SetBevel).Default(bvNone);
    p.Property("BevelWidth", &TSeriesMarks::BevelWidth, &TSeriesMarks::SetBevelWidth).Default(2);
    p.Property("Brush", &TSeriesMarks::Brush, &TSeriesMarks::SetBrush);
    p.Property("Clip", &TSeriesMarks::Clip, &TSeriesMarks::SetClip).Default(false);
    p.Property("Color", &TSeriesMarks::Color, &TSeriesMarks::SetColor).Default(clInfoBk);
    p.Property("DrawEvery", &TSeriesMarks::DrawEvery, &TSeriesMarks::SetDrawEvery).Default(1);
    p.Property("Font", &TSeriesMarks::Font, &TSeriesMarks::SetFont);
    p.Property("Frame", &TSeriesMarks::Pen, &TSeriesMarks::SetPen);
    p.Property("Gradient", &TSeriesMarks::Gradient, &TSeriesMarks::SetGradient).Stored([](TSeriesMarks* m) {
        return m->GradientIfAny() != nullptr;
    });
    p.Property("Margins", &TSeriesMarks::Margins, &TSeriesMarks::SetMargins);
    p.Property("MultiLine", &TSeriesMarks::MultiLine, &TSeriesMarks::SetMultiLine).Default(false);
    p.Property("Picture", &TSeriesMarks::Picture, &TSeriesMarks::SetPicture).Stored([](TSeriesMarks* m) {
        return m->PictureIfAny() != nullptr;
    });
    p.Property("Shadow", &TSeriesMarks::Shadow, &TSeriesMarks::SetShadow).Stored([](TSeriesMarks* m) {
        return m->Shadow() != nullptr;
    });
    p.Property("ShapeStyle", &TSeriesMarks::ShapeStyle, &TSeriesMarks::SetShapeStyle).Default(fosRectangle);
    p.Property("Style", &TSeriesMarks::Style, &TSeriesMarks::SetStyle).Default(smsLabel);
    p.Property("Symbol", &TSeriesMarks::Symbol, &TSeriesMarks::SetSymbol).Stored([](TSeriesMarks* m) {
        return m->SymbolIfAny() != nullptr;
    });
    p.Property("TextAlign", &TSeriesMarks::TextAlign, &TSeriesMarks::SetTextAlign).Default(taCenter);
    p.Property("Transparency", &TSeriesMarks::Transparency, &TSeriesMarks::SetTransparency).Default(0);
    p.Property("Transparent", &TSeriesMarks::Transparent, &TSeriesMarks::SetTransparent)
        .Stored(&TSeriesMarks::IsTransparentStored);
    // Compared with DefaultVisible, so the stream default follows whatever that field is set to.
    p.Property("Visible", &TSeriesMarks::Visible, &TSeriesMarks::SetVisible).Stored([](TSeriesMarks* m) {
        return m->Visible() != m->DefaultVisible;
    });
}

void TSeriesMarks::Assign(TPersistent* source)
{
    if (auto* marks = dynamic_cast<TSeriesMarks*>(source)) {
        angle_ = marks->angle_;
        clip_ = marks->clip_;
        drawEvery_ = marks->drawEvery_;
        margins_->Assign(marks->margins_.get());
        multiLine_ = marks->multiLine_;
        style_ = marks->style_;
        textAlign_ = marks->textAlign_;
        // A source without a callout or symbol destroys this one's, through the null case of the
        // setters.
        SetCallout(marks->callout_.get());
        SetSymbol(marks->symbol_.get());
    }
    inherited::Assign(source);
}

void TSeriesMarks::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // The binary Items block is written only when at least one item slot exists.
    filer.DefineBinaryProperty(
        "Items", [this](TStream& stream) { ReadItems(stream); }, [this](TStream& stream) { WriteItems(stream); },
        items_.Count() > 0);
}

void TSeriesMarks::ReadItems(TStream& stream)
{
    std::int32_t count = 0;
    // The count is a raw 32 bit value read in host byte order, matching WriteItems.
    stream.ReadBuffer(&count, sizeof count);
    // Every entry takes at least its two list markers.
    if (count < 0 || count > (stream.Size() - stream.Position()) / 2) {
        throw EReadError("Invalid property value");
    }
    TReader reader(stream);
    for (int t = 0; t < count; ++t) {
        // Get creates each item. Properties read between the markers are applied to it.
        TMarksItem* item = items_.Get(t);
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
            reader.ReadProperty(item);
        }
        reader.ReadListEnd();
    }
    // Loaded keeps these items when Clear runs later.
    items_.Loaded = true;
}

void TSeriesMarks::WriteItems(TStream& stream)
{
    const std::int32_t count = items_.Count();
    stream.WriteBuffer(&count, sizeof count);
    TWriter writer(stream);
    for (int t = 0; t < count; ++t) {
        writer.WriteListBegin();
        // An empty slot is still written as an empty list, so every later item keeps its index.
        if (TMarksItem* item = items_.Find(t)) {
            writer.WriteProperties(item);
        }
        writer.WriteListEnd();
    }
}

// A point without its own item is drawn with the marks' common settings.
TTeeCustomShape* TSeriesMarks::MarkItem(int index)
{
    if (TMarksItem* item = items_.Find(index)) {
        return item;
    }
    return this;
}

void TSeriesMarks::UsePosition(int index, TSeriesMarkPosition& position)
{
    // Ensure reports this index. While placing it equals Next, so the placed-marks data stays
    // valid.
    TSeriesMarkPosition& stored = positions_.Ensure(index);
    // A custom stored place replaces the computed one. If ArrowStartFixed is set, the computed
    // start is kept, so the arrow still leaves from the point.
    if (stored.Custom) {
        const TPoint arrowStart = position.ArrowStart;
        position.Assign(stored);
        if (stored.ArrowStartFixed) {
            position.ArrowStart = arrowStart;
        }
    } else {
        // A point that is not custom has its latest computed place recorded.
        stored.Assign(position);
    }
}

void TSeriesMarks::ResetPositions()
{
    // Only the Custom flags are cleared; the stored places stay until the next draw overwrites
    // them.
    for (int t = 0; t < positions_.Count(); ++t) {
        positions_.Automatic(t);
    }
    Repaint();
}

void TSeriesMarks::ConvertTo2D(const TPoint& reference, const TPoint& point, TPoint& result)
{
    TCustomTeePanel* chart = ParentChart();
    // Only in 3D without 3D text: reference is projected at ZPosition, and point keeps its offset
    // from it. Example: reference (100, 50) projects to (120, 40), so point (80, 30) becomes (100,
    // 20).
    if (chart != nullptr && chart->View3D() && !chart->Canvas()->GetSupports3DText()) {
        const TPoint projected = chart->Canvas()->Calculate3DPosition(reference.x, reference.y, ZPosition);
        result = TPoint{projected.x - (reference.x - point.x), projected.y - (reference.y - point.y)};
    } else {
        result = point;
    }
}

int TSeriesMarks::Clicked(int x, int y)
{
    const int every = Every();
    // Scans from the last point down, so where marks overlap, the later one drawn on top wins.
    // Points off the DrawEvery step and points without a position are skipped.
    for (int t = positions_.Count() - 1; t >= 0; --t) {
        const TSeriesMarkPosition* position = std::as_const(positions_).Get(t);
        if (t % every != 0 || position == nullptr) {
            continue;
        }
        TPoint leftTop{};
        ConvertTo2D(position->ArrowEnd, position->LeftTop, leftTop);
        const TRect box{leftTop.x, leftTop.y, leftTop.x + position->Width, leftTop.y + position->Height};
        if (angle_ > 0) {
            // A rotated mark is tested against its turned corners; an unrotated mark is tested
            // against its box.
            const auto corners = RectToFourPoints(box, angle_ % 360);
            if (PointInPolygon(TPoint{x, y}, corners)) {
                return t;
            }
        } else if (PointInRect(box, x, y)) {
            return t;
        }
    }
    return -1;
}

TRect TSeriesMarks::OccupiedRect(const TSeriesMarkPosition& position, int index)
{
    TTeeCustomShape* item = MarkItem(index);
    TRect r = position.Bounds();
    // A visible frame widens the box right and down by the pen width.
    if (item->Pen()->Visible()) {
        r.right += item->Pen()->Width();
        r.bottom += item->Pen()->Width();
    }
    if (TTeeShadow* shadow = item->Shadow()) {
        // A shadow extends the side its offset points to. Example: HorizSize -3 moves the left
        // edge 3 pixels further left.
        if (shadow->HorizSize() > 0) {
            r.right += shadow->HorizSize();
        } else {
            r.left += shadow->HorizSize();
        }
        if (shadow->VertSize() > 0) {
            r.bottom += shadow->VertSize();
        } else {
            r.top += shadow->VertSize();
        }
    }
    TPoint leftTop{};
    ConvertTo2D(position.ArrowEnd, TPoint{r.left, r.top}, leftTop);
    return TRect{leftTop.x, leftTop.y, leftTop.x + (r.right - r.left), leftTop.y + (r.bottom - r.top)};
}

// The occupied rectangles of the marks placed so far in one pass (points
// First .. Next - 1 that hold a position), each filed under the grid cells
// it covers; a rectangle over too many cells is kept in a list of its own.
struct TSeriesMarks::TPlacedMarks {
    // A cell key is the coordinate shifted right by 6. MaxCells lets a rectangle cover up to 64
    // cells, for example 8 × 8 cells, before it goes to the large list.
    static constexpr int CellShift = 6;  // cells of 64 x 64 pixels
    static constexpr long long MaxCells = 64;

    struct TPlaced {
        int Index;
        TRect Rect;
    };

    bool Valid = false;
    int First = 0;
    int ZPosition = 0;
    int Next = 0;
    std::vector<TPlaced> placed;
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
    std::vector<int> large;
    // seen runs parallel to placed and holds the stamp of the last query that visited each slot. A
    // rectangle filed under several cells is then reported only once per query.
    std::vector<unsigned> seen;
    unsigned stamp = 0;

    static std::uint64_t Key(int cx, int cy)
    {
        // Each cell coordinate goes through uint32 first, so negative cells get distinct keys
        // without sign extension.
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
    }
    // The cells of a non-empty rectangle, or false when they are too many.
    static bool CellRange(const TRect& r, int& x0, int& y0, int& x1, int& y1)
    {
        // right and bottom are exclusive, hence the - 1. The shift rounds negative values down.
        // Example: left 0, right 64 gives cells 0 .. 0, while right 65 gives 0 .. 1.
        x0 = r.left >> CellShift;
        y0 = r.top >> CellShift;
        x1 = (r.right - 1) >> CellShift;
        y1 = (r.bottom - 1) >> CellShift;
        return (static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(y1) - y0 + 1) <= MaxCells;
    }

    void Reset(int first, int zPosition)
    {
        Valid = true;
        First = first;
        ZPosition = zPosition;
        Next = first;
        placed.clear();
        cells.clear();
        large.clear();
        seen.clear();
    }

    void Add(int index, const TRect& r)
    {
        // An empty rectangle gets no slot at all, so it can never be reported.
        if (IsRectEmpty(&r)) {
            return;  // meets nothing
        }
        const int slot = static_cast<int>(placed.size());
        placed.push_back({index, r});
        seen.push_back(0);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // A rectangle over too many cells goes only into large, which every query scans in full.
        if (!CellRange(r, x0, y0, x1, y1)) {
            large.push_back(slot);
            return;
        }
        for (int cy = y0; cy <= y1; ++cy) {
            for (int cx = x0; cx <= x1; ++cx) {
                cells[Key(cx, cy)].push_back(slot);
            }
        }
    }

    // Calls f(rect) once for every placed rectangle that may meet r.
    template <class F>
    void ForEachNear(const TRect& r, F f)
    {
        if (IsRectEmpty(&r)) {
            return;
        }
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // A very large query just visits every rectangle once, so it needs no stamp.
        if (!CellRange(r, x0, y0, x1, y1)) {
            for (const TPlaced& p : placed) {
                f(p.Rect);
            }
            return;
        }
        // When the stamp wraps to 0, all marks are cleared and counting restarts at 1, so an old
        // stamp cannot look like the current query.
        if (++stamp == 0) {
            std::fill(seen.begin(), seen.end(), 0u);
            stamp = 1;
        }
        auto visit = [&](int slot) {
            if (seen[static_cast<std::size_t>(slot)] != stamp) {
                seen[static_cast<std::size_t>(slot)] = stamp;
                f(placed[static_cast<std::size_t>(slot)].Rect);
            }
        };
        for (int slot : large) {
            visit(slot);
        }
        for (int cy = y0; cy <= y1; ++cy) {
            for (int cx = x0; cx <= x1; ++cx) {
                auto found = cells.find(Key(cx, cy));
                if (found != cells.end()) {
                    for (int slot : found->second) {
                        visit(slot);
                    }
                }
            }
        }
    }
};

void TSeriesMarks::ForgetPlacedMarks()
{
    if (placed_ != nullptr) {
        // Keeps the allocation and only forces the next AntiOverlap to rebuild.
        placed_->Valid = false;
    }
}

void TSeriesMarks::PositionChanged(int index)
{
    // Only points before Next are filed; the mark being placed (stored by
    // UsePosition after its AntiOverlap) and the later ones are not.
    if (placed_ != nullptr && placed_->Valid && index < placed_->Next) {
        placed_->Valid = false;
    }
}

void TSeriesMarks::AntiOverlap(int first, int index, TSeriesMarkPosition& position)
{
    // A negative first index is treated as 0.
    first = std::max(first, 0);
    if (placed_ == nullptr) {
        placed_ = std::make_unique<TPlacedMarks>();
    }
    TPlacedMarks& placed = *placed_;
    // The placed rectangles hold while the pass goes forward at one depth.
    if (!placed.Valid || placed.First != first || placed.ZPosition != ZPosition || index < placed.Next) {
        placed.Reset(first, ZPosition);
    }
    // Files the points between the last call and this one; points with no stored position are
    // skipped.
    for (int t = placed.Next; t < index; ++t) {
        if (const TSeriesMarkPosition* other = std::as_const(positions_).Get(t)) {
            placed.Add(t, OccupiedRect(*other, t));
        }
    }
    // Next never moves back, but an index below Next has already caused a Reset above.
    placed.Next = std::max(placed.Next, index);

    // Each mark met moves the position by its own overlap with the first
    // rectangle; the sum does not depend on the order of the visits.
    const TRect r = OccupiedRect(position, index);
    int shift = 0;
    placed.ForEachNear(r, [&](const TRect& ri) {
        TRect common{};
        if (IntersectRect(&common, &r, &ri)) {
            // Overlap with a mark whose top is lower gives a positive shift, moving this mark up.
            // Otherwise the shift is negative and moves it down. Example: r from 100 to 120
            // against ri from 110 to 130 moves up 10; against ri from 90 to 105 moves down 5.
            shift += ri.top > r.top ? r.bottom - ri.top : r.top - ri.bottom;
        }
    });
    position.LeftTop.y -= shift;
    position.ArrowEnd.y -= shift;
    if (position.HasMidPoint) {
        position.MidPoint.y -= shift;
    }
}

int TSeriesMarks::TextWidth(int index)
{
    // Gives 0 without a series or chart. The line count that MultiLineTextWidth fills in is
    // discarded.
    if (series_ == nullptr || series_->ParentChart() == nullptr) {
        return 0;
    }
    int lines = 0;
    return series_->ParentChart()->MultiLineTextWidth(series_->GetMarkText(index), lines);
}

void TSeriesMarks::InternalDraw(int index, TColor color, const AnsiString& text, TSeriesMarkPosition& position)
{
    // The place is settled first, so a custom stored position is what gets drawn.
    UsePosition(index, position);
    DrawItem(MarkItem(index), color, text, position);
}

void TSeriesMarks::DrawItem(TTeeCustomShape* shape, TColor color, const AnsiString& text, TSeriesMarkPosition& position)
{
    TCustomTeePanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    // Draw is entered when either the figure or the arrow pen is visible, and it checks each of
    // them again itself. The callout is drawn before the box so the box covers the line's end.
    if (callout_ != nullptr && (callout_->Visible() || callout_->Arrow()->Visible())) {
        callout_->Draw(color, position.ArrowStart, position.MidPoint, position.ArrowEnd, ZPosition,
                       position.HasMidPoint);
    }
    if (shape->Transparent()) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->SetBackMode(cbmTransparent);
    } else {
        canvas->AssignBrush(shape->Brush(), shape->Color(), canvas->GetBackColor());
    }
    canvas->AssignVisiblePen(shape->Pen());
    TPoint leftTop{};
    ConvertTo2D(position.ArrowEnd, position.LeftTop, leftTop);
    TRect box{leftTop.x, leftTop.y, leftTop.x + position.Width, leftTop.y + position.Height};
    // The box and symbol are drawn at ZPosition + 1, while the callout uses ZPosition.
    shape->DrawRectRotated(chart, box, angle_ % 360, ZPosition + 1);
    const bool symbol = symbol_ != nullptr && symbol_->ShouldDraw();
    if (symbol) {
        const int fontHeight = canvas->GetFontHeight();
        // The symbol takes the point's colour on every draw and is forced opaque. Its box starts 4
        // in and 3 down. Example: font height 15 gives a 10 × 10 square.
        symbol_->SetColor(color);
        symbol_->SetTransparent(false);
        symbol_->ShapeBounds = TRect{box.left + 4, box.top + 3, box.left + fontHeight - 1, box.top + fontHeight - 2};
        symbol_->DrawRectRotated(chart, symbol_->ShapeBounds, angle_ % 360, ZPosition + 1);
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetBackMode(cbmTransparent);
    // The text area starts 2 pixels in, and a drawn symbol pushes it further by the symbol's width
    // plus 4.
    box.left += 2;
    if (symbol) {
        box.left += symbol_->Width() + 4;
    }
    canvas->AssignFont(shape->Font());
    DrawText(box, text);
}

void TSeriesMarks::DrawText(const TRect& rect, const AnsiString& text)
{
    TCustomTeePanel* chart = ParentChart();
    // No null check here: the only caller shown, DrawItem, has already returned when there is no
    // chart.
    TCanvas3D* canvas = chart->Canvas();
    // cx and cy are the centre of the box after the margins are removed. They are the anchor for
    // centred and rotated text.
    const int cx = (rect.left + margins_->PixelLeft() + rect.right - margins_->PixelRight()) / 2;
    const int cy = (rect.top + margins_->PixelTop() + rect.bottom - margins_->PixelBottom()) / 2;
    int x = cx;
    if (textAlign_ == taCenter) {
        canvas->SetTextAlign(TA_CENTER);
    } else if (textAlign_ == taLeftJustify) {
        x = rect.left + margins_->PixelLeft();
        canvas->SetTextAlign(TA_LEFT);
    } else {
        x = rect.right - margins_->PixelRight();
        canvas->SetTextAlign(TA_RIGHT);
    }
    // HTML text goes out in one call at the top margin, with no line splitting, rotation or 3D.
    if (TextFormat() == ttfHtml) {
        canvas->TextOut(x, rect.top + margins_->PixelTop(), text, true);
        canvas->SetTextAlign(TA_LEFT);
        return;
    }
    const int fontHeight = canvas->GetFontHeight();
    // A visible frame pushes the lines down by half of its width beyond the first pixel.
    const int frame = Pen()->Visible() ? (Pen()->Width() - 1) / 2 : 0;
    const bool text3D = chart->View3D() && canvas->GetSupports3DText();
    std::size_t start = 0;
    // Lines are split on TeeLineSeparator. Empty text draws nothing, and a trailing separator adds
    // no empty line.
    for (int k = 0; start < text.size(); ++k) {
        std::size_t end = text.find(TeeLineSeparator, start);
        if (end == AnsiString::npos) {
            end = text.size();
        }
        const AnsiString line = text.substr(start, end - start);
        start = end + 1;
        int lx = x;
        int ly = 0;
        if (angle_ == 0) {
            ly = rect.top + margins_->PixelTop() + k * fontHeight + frame;
        } else {
            const double a = angle_ * TeePiStep;
            // For rotated text, each line's offset from the centre is turned by sin and cos of
            // angle_ times TeePiStep. At exactly 90 one pixel is added to x.
            const int o = k * fontHeight - (rect.bottom + margins_->PixelBottom() - cy) + frame;
            lx = static_cast<int>(std::nearbyint(o * std::sin(a))) + cx + (angle_ == 90 ? 1 : 0);
            ly = static_cast<int>(std::nearbyint(o * std::cos(a))) + cy;
        }
        if (text3D) {
            if (angle_ != 0) {
                canvas->RotateLabel3D(lx, ly, ZPosition, line, angle_);
            } else {
                canvas->TextOut3D(lx, ly, ZPosition, line);
            }
        } else if (angle_ != 0) {
            canvas->RotateLabel(lx, ly, line, angle_);
        } else {
            canvas->TextOut(lx, ly, line);
        }
    }
    // Alignment is put back to left for later drawing on the canvas.
    canvas->SetTextAlign(TA_LEFT);
}

void TSeriesMarks::Clear()
{
    // The placed rectangles are dropped along with the positions they were built from.
    ForgetPlacedMarks();
    positions_.Clear();
    // Items read from a stream survive Clear; items made in code are removed.
    if (!items_.Loaded && items_.Count() > 0) {
        items_.Clear();
    }
}
