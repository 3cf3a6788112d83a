// The chart engine's data side: value lists, series and their lists.
//
// Contents
//   1. Globals
//   2. Value lists
//   3. Series-side lists
//   4. The chart seam and its axes lists
//  4b. Axes: scale, extent, conversions, increments, settings
//   5. Chart elements
//   6. Series: adding, deleting, clearing
//   7. Series: values, colours, order
//  7b. Series: drawing frame, mark and legend texts
//   8. Series: notifications, data sources and linked series
//  8b. Tools and series sources
//  8c. Series: the form stream ("Data" and the other extra properties)
//   9. Unit-level series routines
//  10. Unit start-up
#include "chart/engine/TeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/engine/Callout.h"
#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeeFunction.h"
#include "chart/engine/TeeProcs.h"
#include "chart/engine/Teeconst.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numeric.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/UserTypes.h"

// ===== 1. Globals ============================================================

int TeeDefaultCapacity = 1000;
// Largest pixel coordinate the engine hands out. TeeClampPixel and the checked axis conversions
// saturate to plus or minus this value so that coordinates far off screen still fit an int.
// TeEngineInit assigns it again on the first start-up, depending on IsWindowsNT, so code that runs
// before that sees this initial value.
int TeeMaxPixelPos = 67108863;

// Clamps a pixel sum worked in 64 bits into the symmetric range plus or minus TeeMaxPixelPos
// before narrowing to int. With the initial setting, 100000000 becomes 67108863 and -100000000
// becomes -67108863.
int TeeClampPixel(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, -TeeMaxPixelPos, TeeMaxPixelPos));
}
// When true, a series with no data and no source gets sample values even outside design time.
// CanAddRandomPoints reads this flag, and CheckDatasource acts on that answer.
bool TeeRandomAtRunTime = false;

namespace {

// Each range check in the value lists and in the series range delete ends here, so bad indexes
// surface as an EAssertionFailed tagged with this unit rather than being clamped quietly.
[[noreturn]] void EngineAssertFailed(const std::string& text)
{
    throw EAssertionFailed(text, TeEngineUnit);
}

// The %d placeholders in these texts are filled by Format with the offending index or count before
// EngineAssertFailed throws them.
const char* const kCountAboveCapacity = "ValueList Count (%d) greater than array length (%d).";
const char* const kCountNegative = "ValueList Count must be greater than zero.";
const char* const kDeleteTooMany = "Quantity of data to delete must be less than Count.";
const char* const kDeleteNone = "Quantity of data points to delete must be greater than zero.";
const char* const kIndexOutOfRange = "ValueList index (%d) out of range (0 to %d).";
const char* const kObsoleteMultiplier =
    "Error: Multiplier property is obsolete.\rModify TeeDefs (enable Multiplier) and recompile.";

// Wraps DateTimeToString so LegendString can fill a local string with a date-time pattern chosen
// from the value itself.
void FormatDateTimeInto(AnsiString& result, const AnsiString& pattern, double value)
{
    DateTimeToString(result, pattern, value);
}

// Runs EndUpdate when leaving the scope, also by an exception.
class TSeriesUpdate {
public:
    // While one of these lives, the series' update count is above zero. NotifyValue then returns
    // at once and AddXY skips NotifyNewValue. The destructor's EndUpdate brings the count back,
    // and the last one runs RefreshSeries once, which makes linked series re-read the points once
    // instead of once per point. The destructor also runs when an exception unwinds.
    explicit TSeriesUpdate(TChartSeries& series) : series_(series) { series_.BeginUpdate(); }
    ~TSeriesUpdate() { series_.EndUpdate(); }
    // Copying is deleted so that each BeginUpdate is matched by exactly one EndUpdate.
    TSeriesUpdate(const TSeriesUpdate&) = delete;
    TSeriesUpdate& operator=(const TSeriesUpdate&) = delete;

private:
    TChartSeries& series_;
};

}  // namespace

// The names are listed in enumerator order; the streaming publisher maps each name to its
// position, so this list must follow the enum declaration.
const TTypeInfo& EnumTypeInfo(TChartListOrder)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TChartListOrder", {"loNone", "loAscending", "loDescending"});
    return info;
}

// The thirteen mark styles, in the order MarkText switches on them.
const TTypeInfo& EnumTypeInfo(TSeriesMarksStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TSeriesMarksStyle", {"smsValue", "smsPercent", "smsLabel", "smsLabelPercent", "smsLabelValue",
                                               "smsLegend", "smsPercentTotal", "smsLabelPercentTotal", "smsXValue",
                                               "smsXY", "smsSeriesTitle", "smsPointIndex", "smsPercentRelative"});
    return info;
}

// Horizontal axis choices a series can stream; aBothHorizAxis lets a series count for both top and
// bottom axes in AssociatedToAxis.
const TTypeInfo& EnumTypeInfo(THorizAxis)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("THorizAxis", {"aTopAxis", "aBottomAxis", "aBothHorizAxis", "aCustomHorizAxis"});
    return info;
}

// Vertical counterpart of THorizAxis; aBothVertAxis makes a series count for both the left and the
// right axis.
const TTypeInfo& EnumTypeInfo(TVertAxis)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TVertAxis", {"aLeftAxis", "aRightAxis", "aBothVertAxis", "aCustomVertAxis"});
    return info;
}

// ===== 2. Value lists ========================================================

TChartValueList::TChartValueList(TChartSeries* owner, const AnsiString& name) : name_(name), owner_(owner)
{
    // Marked dirty so that the first MaxValue, MinValue, Total, TotalABS or Range call computes
    // the statistics.
    statsDirty_ = true;
    // The series constructor creates X first and Y second, so registration order gives X index 0
    // and Y index 1. AddXY, AddChartValue, ReadData and GetYValueList treat index 2 and up as the
    // extra lists.
    if (owner_ != nullptr) {
        owner_->ValuesList().Add(this);
    }
    // Qualified so the call binds to this class's ClearValues rather than an override; the
    // destructor does the same.
    TChartValueList::ClearValues();
}

TChartValueList::~TChartValueList()
{
    TChartValueList::ClearValues();
}

// Order is stored in every case, whatever its value; DateTime, Name and ValueSource are stored
// only when their predicates say so.
void TChartValueList::Publish(TPublisher<TChartValueList>& p)
{
    p.Property("DateTime", &TChartValueList::DateTime, &TChartValueList::SetDateTime)
        .Stored(&TChartValueList::IsDateStored);
    p.Property("Name", &TChartValueList::Name, &TChartValueList::SetName).Stored(&TChartValueList::IsNameStored);
    p.Property("Order", &TChartValueList::Order, &TChartValueList::SetOrder).Stored([](TChartValueList*) {
        return true;
    });
    p.Property("ValueSource", &TChartValueList::ValueSource, &TChartValueList::SetValueSource)
        .Stored(&TChartValueList::IsValueSourceStored);
}

// Copies only the settings (order, date-time flag, value source), never the values or the name, so
// a copied list keeps its own data and its slot name.
void TChartValueList::Assign(TPersistent* source)
{
    if (auto* list = dynamic_cast<TChartValueList*>(source)) {
        order_ = list->order_;
        dateTime_ = list->dateTime_;
        valueSource_ = list->valueSource_;
    }
}

// Grows storage in blocks of TeeDefaultCapacity entries (at least one) once count_ has reached
// Capacity(). With the default of 1000, the first add after ClearValues makes room for 1000
// values, and the 1001st add makes room for 1000 more.
void TChartValueList::GrowIfFull()
{
    if (count_ >= Capacity()) {
        value_.resize(value_.size() + static_cast<size_t>(std::max(1, TeeDefaultCapacity)));
    }
}

// Stores the value as the pending value and lets the parameterless overload place it, so both
// paths share the ordered insertion.
int TChartValueList::AddChartValue(double value)
{
    pendingValue_ = value;
    return AddChartValue();
}

// Inserts pendingValue_ where the list order wants it and returns that index; AddXY then inserts
// the other lists' values at the same index so all lists stay aligned. Equal values go after the
// existing ones. Example, ascending [1,3,5] with v=3: the scan starts at index 2, 5>3 moves t to
// 1, 3>3 fails, so p=2 and the list becomes [1,3,3,5].
int TChartValueList::AddChartValue()
{
    const double v = pendingValue_;
    const int n = count_;
    int p = n;
    if (order_ != loNone && n > 0) {
        const double* values = value_.data();
        // Fast path: when the new value does not break the order against the last value (equal
        // counts as in order), p stays n and no search runs, so adding data in order costs no
        // scan.
        if (order_ == loAscending ? v < values[n - 1] : v > values[n - 1]) {
            int t = n - 1;
            if (order_ == loAscending) {
                while (t >= 0 && values[t] > v) {
                    --t;
                }
            } else {
                while (t >= 0 && values[t] < v) {
                    --t;
                }
            }
            p = t + 1;
        }
    }
    // Growth happens before the data pointer is taken, because a resize may move the buffer and
    // leave an older pointer dangling.
    GrowIfFull();
    double* values = value_.data();
    // Shifts the tail up one slot to open index p; memmove is used because the source and target
    // overlap.
    if (p < n) {
        std::memmove(values + p + 1, values + p, static_cast<size_t>(n - p) * sizeof(double));
    }
    values[p] = v;
    ++count_;
    statsDirty_ = true;
    return p;
}

// Places a value at an explicit index with no ordering check; index may equal count_ to append.
// AddXY uses this for Y and the extra lists at the index the X list chose.
void TChartValueList::InsertChartValue(int index, double value)
{
    if (index < 0 || index > count_) {
        EngineAssertFailed(Format(kIndexOutOfRange, index, count_));
    }
    GrowIfFull();
    double* values = value_.data();
    if (index < count_) {
        std::memmove(values + index + 1, values + index, static_cast<size_t>(count_ - index) * sizeof(double));
    }
    values[index] = value;
    ++count_;
    statsDirty_ = true;
}

// Removes one value by shifting the tail down; the storage is kept, so a later add needs no
// growth.
void TChartValueList::Delete(int index)
{
    if (index < 0 || index >= count_) {
        EngineAssertFailed(kDeleteTooMany);
    }
    --count_;
    if (index < count_) {
        double* values = value_.data();
        std::memmove(values + index, values + index + 1, static_cast<size_t>(count_ - index) * sizeof(double));
    }
    statsDirty_ = true;
}

// Removes quantity values starting at start. A quantity of zero is accepted here; the series-level
// range delete rejects it before calling. Example: count 10, start 7, quantity 3 leaves count 7
// and moves nothing, because nothing followed the removed block.
void TChartValueList::Delete(int start, int quantity)
{
    if (start < 0 || quantity < 0 || start > count_ - quantity) {
        EngineAssertFailed(kDeleteTooMany);
    }
    count_ -= quantity;
    if (start < count_) {
        double* values = value_.data();
        std::memmove(values + start, values + start + quantity, static_cast<size_t>(count_ - start) * sizeof(double));
    }
    statsDirty_ = true;
}

// Swapping with an empty vector frees the storage itself rather than just zeroing the count, so a
// cleared series holds no memory for values.
void TChartValueList::ClearValues()
{
    count_ = 0;
    std::vector<double>().swap(value_);
    statsDirty_ = true;
}

// Reports count_ after checking that it never exceeds Capacity().
int TChartValueList::Count() const
{
    if (count_ > Capacity()) {
        EngineAssertFailed(Format(kCountAboveCapacity, count_, Capacity()));
    }
    return count_;
}

// Sets the logical count directly. Storage grows to exactly count when needed, and the slots added
// by that resize read 0. Slots that were already within capacity keep whatever they last held, so
// callers that raise the count are expected to write the new slots.
void TChartValueList::SetCount(int count)
{
    if (count < 0) {
        EngineAssertFailed(kCountNegative);
    }
    if (count > Capacity()) {
        value_.resize(static_cast<size_t>(count));
    }
    count_ = count;
    statsDirty_ = true;
}

// Bounds-checked read; the message reports the last valid index, count_-1, so on an empty list it
// reads "0 to -1".
double TChartValueList::Value(int index) const
{
    if (index < 0 || index >= count_) {
        EngineAssertFailed(Format(kIndexOutOfRange, index, count_ - 1));
    }
    return value_[static_cast<size_t>(index)];
}

// Writes a value, marks the statistics dirty and reports veModify to the owner, so that linked
// series with rOnModify take all points again.
void TChartValueList::SetValue(int index, double value)
{
    if (index < 0 || index >= count_) {
        EngineAssertFailed(Format(kIndexOutOfRange, index, count_ - 1));
    }
    value_[static_cast<size_t>(index)] = value;
    statsDirty_ = true;
    if (owner_ != nullptr) {
        owner_->NotifyValue(veModify, index);
    }
}

// Throws through Value when the list is empty; First and Last have no empty-list default.
double TChartValueList::First() const
{
    return Value(0);
}

double TChartValueList::Last() const
{
    return Value(count_ - 1);
}

// Searches the whole list by exact equality; -1 when absent.
int TChartValueList::Locate(double value) const
{
    return Locate(value, 0, count_ - 1);
}

// The window is clamped to the list, so out-of-range bounds are harmless; an empty window returns
// -1. The first exact match wins, so duplicates report their lowest index.
int TChartValueList::Locate(double value, int firstIndex, int lastIndex) const
{
    firstIndex = std::max(firstIndex, 0);
    lastIndex = std::min(lastIndex, count_ - 1);
    for (int t = firstIndex; t <= lastIndex; ++t) {
        if (value_[static_cast<size_t>(t)] == value) {
            return t;
        }
    }
    return -1;
}

// Plain float text with no axis or series format applied.
AnsiString TChartValueList::ToString(int index) const
{
    return FloatToStr(Value(index));
}

// Full recalculation from index 0, which resets every statistic first.
void TChartValueList::RecalcStats()
{
    RecalcStats(0);
}

// With startIndex <= 0 every statistic restarts at 0. A positive startIndex instead continues from
// the stored figures, so values appended after a full pass can be folded in without rescanning.
// Example: the values [NaN, 4, -2] give min -2, max 4, total 2 and totalAbs 6.
void TChartValueList::RecalcStats(int startIndex)
{
    // count_ is first pulled back within Capacity() so the loop cannot read past the storage.
    count_ = std::min(count_, Capacity());
    if (startIndex <= 0) {
        minValue_ = maxValue_ = total_ = totalAbs_ = 0;
        statsHaveNumber_ = false;
        startIndex = 0;
    }
    double minValue = minValue_;
    double maxValue = maxValue_;
    double total = total_;
    double totalAbs = totalAbs_;
    bool any = statsHaveNumber_;
    for (int t = startIndex; t < count_; ++t) {
        const double v = value_[static_cast<size_t>(t)];
        // A value that is not a number counts in no statistic (all 0 when
        // there is no other).
        if (std::isnan(v)) {
            continue;
        }
        // The first number seeds both min and max; only later values go through the comparisons.
        if (!any) {
            minValue = maxValue = v;
            any = true;
        } else if (v < minValue) {
            minValue = v;
        } else if (v > maxValue) {
            maxValue = v;
        }
        total += v;
        totalAbs += std::fabs(v);
    }
    minValue_ = minValue;
    maxValue_ = maxValue;
    total_ = total;
    totalAbs_ = totalAbs;
    statsHaveNumber_ = any;
    statsDirty_ = false;
}

// Each statistic getter recomputes the whole list only when a change has marked it dirty, so
// repeated reads between changes cost nothing.
double TChartValueList::MaxValue()
{
    if (statsDirty_) {
        RecalcStats();
    }
    return maxValue_;
}

double TChartValueList::MinValue()
{
    if (statsDirty_) {
        RecalcStats();
    }
    return minValue_;
}

double TChartValueList::Total()
{
    if (statsDirty_) {
        RecalcStats();
    }
    return total_;
}

double TChartValueList::TotalABS()
{
    if (statsDirty_) {
        RecalcStats();
    }
    return totalAbs_;
}

// Range is max minus min of the numbers; it is 0 for an empty list or one with no number.
double TChartValueList::Range()
{
    if (statsDirty_) {
        RecalcStats();
    }
    return maxValue_ - minValue_;
}

// Sorting needs the owner because the swap callback is the series' SwapValueIndex, which exchanges
// every value list, colour and label at once. Sorting this list alone would misalign the points,
// so a list with no owner or no order is left as it is.
void TChartValueList::Sort()
{
    if (order_ == loNone || owner_ == nullptr) {
        return;
    }
    TeeSort(0, count_ - 1, TTeeSortCompare::Bind<&TChartValueList::CompareValueIndex>(this),
            TTeeSortSwap::Bind<&TChartSeries::SwapValueIndex>(owner_));
}

// Three-way comparison used by TeeSort, negated for descending order. A NaN is neither less nor
// greater, so it compares equal to anything.
int TChartValueList::CompareValueIndex(int a, int b) const
{
    const double va = Value(a);
    const double vb = Value(b);
    int result = 0;
    if (va < vb) {
        result = -1;
    } else if (va > vb) {
        result = 1;
    }
    return order_ == loDescending ? -result : result;
}

// Swaps two values. Only index1 is reported as modified, which is enough because the owner's
// linked series re-read all points on veModify.
void TChartValueList::Exchange(int index1, int index2)
{
    const double first = Value(index1);
    const double second = Value(index2);
    value_[static_cast<size_t>(index1)] = second;
    value_[static_cast<size_t>(index2)] = first;
    statsDirty_ = true;
    if (owner_ != nullptr) {
        owner_->NotifyValue(veModify, index1);
    }
}

// Rotates the first count_ values left by one, e.g. [1,2,3] becomes [2,3,1]. The statistics stay
// valid because the same values remain, which is why nothing is marked dirty.
void TChartValueList::Scroll()
{
    if (count_ > 1) {
        std::rotate(value_.begin(), value_.begin() + 1, value_.begin() + count_);
    }
}

// Overwrites the values with 0..count-1. CheckOrder, SortByLabels and the gap-removing delete use
// this to renumber the non-mandatory list after points move.
void TChartValueList::FillSequence()
{
    for (int t = 0; t < count_; ++t) {
        value_[static_cast<size_t>(t)] = t;
    }
    statsDirty_ = true;
    if (owner_ != nullptr) {
        owner_->NotifyValue(veModify, 0);
    }
}

// Goes through the owner's SetBooleanProperty when there is one, so the chart repaints on a real
// change; a free list just stores the flag.
void TChartValueList::SetDateTime(bool value)
{
    if (owner_ != nullptr) {
        owner_->SetBooleanProperty(dateTime_, value);
    } else {
        dateTime_ = value;
    }
}

// Sets the flag and defaultDateTime_ together, directly, so nothing repaints and no owner is told.
void TChartValueList::InitDateTime(bool value)
{
    dateTime_ = value;
    defaultDateTime_ = value;
}

// A changed source makes the owner check its data source again, so the new field mapping takes
// effect.
void TChartValueList::SetValueSource(const AnsiString& value)
{
    if (valueSource_ != value) {
        valueSource_ = value;
        if (owner_ != nullptr) {
            owner_->CheckDataSource();
        }
    }
}

// Accepts a legacy "Multiplier" property: there is a reader and no writer, and the store flag is
// false, so old streams still load and nothing writes it again.
void TChartValueList::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    filer.DefineProperty(
        "Multiplier", [this](TReader& reader) { ReadMultiplier(reader); }, nullptr, false);
}

// The value read is discarded; any value other than 1 only shows a message, since the multiplier
// no longer scales anything.
void TChartValueList::ReadMultiplier(TReader& reader)
{
    if (reader.ReadFloat() != 1.0) {
        ShowMessageUser(kObsoleteMultiplier);
    }
}

// ===== 3. Series-side lists ==================================================

AnsiString TLabelsList::Labels(int index) const
{
    // The labels list may be shorter than the point count, because labels are stored only once
    // some point has one; indexes past its end read as empty text.
    if (index < 0 || index >= Count()) {
        return {};
    }
    return labels_[static_cast<size_t>(index)];
}

// Non-empty text grows the list up to index, padding with empty labels. Empty text past the end
// changes nothing, since missing labels already read as empty. The owner repaints either way.
void TLabelsList::SetLabels(int index, const AnsiString& text)
{
    if (index < 0) {
        return;
    }
    if (!text.empty()) {
        if (index >= Count()) {
            labels_.resize(static_cast<size_t>(index) + 1);
        }
        labels_[static_cast<size_t>(index)] = text;
    } else if (index < Count()) {
        labels_[static_cast<size_t>(index)].clear();
    }
    if (owner_ != nullptr) {
        owner_->Repaint();
    }
}

// Nothing is stored when the text is empty and no label exists yet, so a series that never had
// labels keeps an empty list and HasLabels stays cheap. An index past the end pads first, e.g. an
// empty list with InsertLabel(3,"a") becomes ["","","","a"].
void TLabelsList::InsertLabel(int index, const AnsiString& text)
{
    if (index < 0 || (text.empty() && labels_.empty())) {
        return;
    }
    if (index > Count()) {
        labels_.resize(static_cast<size_t>(index));
    }
    labels_.insert(labels_.begin() + index, text);
}

// Unlike Labels, deleting past the end throws; callers check the label count first.
void TLabelsList::DeleteLabel(int index)
{
    if (index < 0 || index >= Count()) {
        throw EListError(::Format("List index out of bounds (%d)", index));
    }
    labels_.erase(labels_.begin() + index);
}

// The case-insensitive match upper-cases both sides; the first match wins and -1 means none.
int TLabelsList::IndexOfLabel(const AnsiString& text, bool caseSensitive) const
{
    const AnsiString wanted = caseSensitive ? text : UpperCase(text);
    for (int t = 0; t < Count(); ++t) {
        const AnsiString& label = labels_[static_cast<size_t>(t)];
        if (caseSensitive ? label == wanted : UpperCase(label) == wanted) {
            return t;
        }
    }
    return -1;
}

void TLabelsList::Assign(const TLabelsList& source)
{
    labels_ = source.labels_;
}

// Pads the list so both indexes exist before swapping, because a label list shorter than the
// points must still follow a point swap. An empty list has nothing to move and is left empty.
void TLabelsList::Exchange(int index1, int index2)
{
    if (labels_.empty() || index1 < 0 || index2 < 0) {
        return;
    }
    const size_t needed = static_cast<size_t>(std::max(index1, index2)) + 1;
    if (labels_.size() < needed) {
        labels_.resize(needed);
    }
    std::swap(labels_[static_cast<size_t>(index1)], labels_[static_cast<size_t>(index2)]);
}

// Clears every series in the list through its own Clear, so each one notifies its linked series
// and repaints.
void TCustomSeriesList::ClearValues()
{
    for (int t = 0; t < Count(); ++t) {
        Items(t)->Clear();
    }
}

void TCustomSeriesList::FillSampleValues(int numValues)
{
    for (int t = 0; t < Count(); ++t) {
        Items(t)->FillSampleValues(numValues);
    }
}

// The groups collection belongs to this list; its owner is the list's owner cast to TPersistent,
// which is null when the owner is not a TPersistent.
TChartSeriesList::TChartSeriesList(TObject* owner)
    : TCustomSeriesList(owner), groups_(std::make_unique<TSeriesGroups>(dynamic_cast<TPersistent*>(owner)))
{}

TChartSeriesList::~TChartSeriesList() = default;

// Copies the given groups into the owned collection; the collection object itself never changes.
void TChartSeriesList::SetGroups(TSeriesGroups* value)
{
    groups_->Assign(value);
}

// Adds an item to the owned collection and names it; the collection keeps ownership of the group.
TSeriesGroup* TChartSeriesList::AddGroup(const AnsiString& name)
{
    auto* group = static_cast<TSeriesGroup*>(groups_->Add());
    group->SetName(name);
    return group;
}

// The default name is "Group" followed by the collection's item count at construction, or "Group1"
// without a collection. The member list is owned by the group and is parented to the collection's
// owner.
TSeriesGroup::TSeriesGroup(TCollection* collection)
    : TCollectionItem(collection), name_("Group" + std::to_string(collection != nullptr ? collection->Count() : 1)),
      series_(std::make_unique<TCustomSeriesList>(collection != nullptr ? collection->GetOwner() : nullptr))
{}

TSeriesGroup::~TSeriesGroup() = default;

void TSeriesGroup::Publish(TPublisher<TSeriesGroup>& p)
{
    p.Property("Name", &TSeriesGroup::Name, &TSeriesGroup::SetName);
}

// Copies the name and the membership; the same series objects are listed again, not copies of
// them.
void TSeriesGroup::Assign(TPersistent* source)
{
    if (auto* group = dynamic_cast<TSeriesGroup*>(source)) {
        name_ = group->name_;
        series_->Clear();
        for (int t = 0; t < group->series_->Count(); ++t) {
            series_->Add(group->series_->Items(t));
        }
        return;
    }
    inherited::Assign(source);
}

// gaYes when every member is active, gaNo when none is, gaSome otherwise. An empty group reports
// gaYes, because 0 active equals 0 members and that test comes first.
TSeriesGroupActive TSeriesGroup::Active() const
{
    int active = 0;
    for (int t = 0; t < series_->Count(); ++t) {
        active += series_->Items(t)->Active() ? 1 : 0;
    }
    if (active == series_->Count()) {
        return gaYes;
    }
    return active == 0 ? gaNo : gaSome;
}

// gaSome cannot be set, since it names no single state to apply, and asking for the current state
// does nothing; otherwise every member is switched on or off together.
void TSeriesGroup::SetActive(TSeriesGroupActive value)
{
    if (value == gaSome || value == Active()) {
        return;
    }
    for (int t = 0; t < series_->Count(); ++t) {
        series_->Items(t)->SetActive(value == gaYes);
    }
}

TSeriesGroups::TSeriesGroups(TPersistent* owner) : TOwnedCollection(owner, TSeriesGroup::StaticClass()) {}

TSeriesGroup* TSeriesGroups::Items(int index) const
{
    return static_cast<TSeriesGroup*>(TCollection::Items(index));
}

// Returns the index of the first group that lists the series, or -1; a series in several groups
// reports only the first.
int TSeriesGroups::Contains(TChartSeries* series) const
{
    for (int t = 0; t < Count(); ++t) {
        if (Items(t)->Series().IndexOf(series) >= 0) {
            return t;
        }
    }
    return -1;
}

// Case-insensitive matching upper-cases both names; the first match wins, null when none.
TSeriesGroup* TSeriesGroups::FindByName(const AnsiString& name, bool caseSensitive) const
{
    for (int t = 0; t < Count(); ++t) {
        TSeriesGroup* group = Items(t);
        if (caseSensitive ? group->Name() == name : UpperCase(group->Name()) == UpperCase(name)) {
            return group;
        }
    }
    return nullptr;
}

// Drops the series from every group; groups that do not hold it are unaffected.
void TSeriesGroups::RemoveSeries(TChartSeries* series)
{
    for (int t = 0; t < Count(); ++t) {
        (void)Items(t)->Series().Remove(series);
    }
}

// True when no series is inactive, so an empty list counts as all active.
bool TChartSeriesList::AllActive() const
{
    for (int t = 0; t < Count(); ++t) {
        if (!Items(t)->Active()) {
            return false;
        }
    }
    return true;
}

void TChartSeriesList::SetAllActive(bool value)
{
    for (int t = 0; t < Count(); ++t) {
        Items(t)->SetActive(value);
    }
}

// clearing_ is set so the per-item deletions during teardown do not call back into an owner that
// may itself be going.
TDataSourcesList::~TDataSourcesList()
{
    clearing_ = true;
    TList::Clear();
}

// Adding goes through the owner so validation, the cycle check and linking all run. The list is
// not cleared first, so sources accumulate. Returns the component's index; a component already
// listed stays where it is.
int TDataSourcesList::Add(TComponent* component)
{
    owner_->InternalSetDataSource(component, false);
    return IndexOf(component);
}

// Order matters: source series are unlinked while they are still listed, the list then empties
// under clearing_ so Notify does not call InternalRemoveDataSource once per item, and finally the
// points go, unless they came from a stream and stand on their own.
void TDataSourcesList::Clear()
{
    owner_->RemoveAllLinkedSeries();
    clearing_ = true;
    TList::Clear();
    clearing_ = false;
    if (!owner_->StreamedData()) {
        owner_->Clear();
    }
}

// A single removal outside Clear tells the owner which component left, so the owner can unlink
// from it and check its data again.
void TDataSourcesList::Notify(void* ptr, TListNotification action)
{
    if (action == lnDeleted && !clearing_) {
        owner_->InternalRemoveDataSource(static_cast<TComponent*>(ptr));
    }
}

// ===== 4. The axis panel =====================================================

// --- Paging ----------------------------------------------------------------------

void TChartPage::Publish(TPublisher<TChartPage>& p)
{
    // The paging settings streamed with the chart; Current starts at 1 because pages count from 1.
    p.Property("AutoScale", &TChartPage::AutoScale, &TChartPage::SetAutoScale).Default(false);
    p.Property("MaxPointsPerPage", &TChartPage::MaxPointsPerPage, &TChartPage::SetMaxPointsPerPage).Default(0);
    p.Property("ScaleLastPage", &TChartPage::ScaleLastPage, &TChartPage::SetScaleLastPage).Default(true);
    p.Property("Current", &TChartPage::Current, &TChartPage::SetCurrent).Default(1);
}

// Copies all four paging settings with no repaint and no event; other sources go to the inherited
// Assign.
void TChartPage::Assign(TPersistent* source)
{
    if (auto* page = dynamic_cast<TChartPage*>(source)) {
        autoScale_ = page->autoScale_;
        current_ = page->current_;
        maxPointsPerPage_ = page->maxPointsPerPage_;
        scaleLastPage_ = page->scaleLastPage_;
    } else {
        inherited::Assign(source);
    }
}

void TChartPage::SetAutoScale(bool value)
{
    if (autoScale_ != value) {
        autoScale_ = value;
        owner_->Invalidate();
    }
}

void TChartPage::SetScaleLastPage(bool value)
{
    if (scaleLastPage_ != value) {
        scaleLastPage_ = value;
        owner_->Invalidate();
    }
}

// Number of pages an axis needs: ceil(points / MaxPointsPerPage), using the active series on the
// axis with the most points, and at least 1. Example: 25 points at 10 per page gives (25+9)/10 =
// 3. The caller makes sure maxPointsPerPage_ is at least 1.
int TChartPage::CountOf(TChartAxis* axis) const
{
    int points = 0;
    for (int t = 0; t < owner_->SeriesCount(); ++t) {
        TChartSeries* series = owner_->Series(t);
        if (series->Active() && series->AssociatedToAxis(axis)) {
            points = std::max(points, series->Count());
        }
    }
    if (points < 1) {
        return 1;
    }
    return (points + maxPointsPerPage_ - 1) / maxPointsPerPage_;
}

// One page when paging is off or there are no series. Otherwise the first series decides the paged
// direction: with Y mandatory the points run along X, so the bottom and top axes are counted;
// otherwise the right and left axes are.
int TChartPage::Count() const
{
    if (maxPointsPerPage_ < 1 || owner_->SeriesCount() == 0) {
        return 1;
    }
    if (owner_->Series(0)->YMandatory()) {
        return std::max(CountOf(owner_->BottomAxis()), CountOf(owner_->TopAxis()));
    }
    return std::max(CountOf(owner_->RightAxis()), CountOf(owner_->LeftAxis()));
}

// The page is clamped to 1..Count(). A real change repaints, broadcasts TChartChangePage to the
// chart's listeners and then fires OnPageChange.
void TChartPage::SetCurrent(int value)
{
    value = std::clamp(value, 1, std::max(1, Count()));
    if (current_ == value) {
        return;
    }
    current_ = value;
    owner_->Invalidate();
    TChartChangePage event;
    (void)owner_->BroadcastTeeEvent(&event);
    if (owner_->OnPageChange) {
        owner_->OnPageChange(this);
    }
}

// Negative values throw. After a change the current page is pulled back if it now lies past the
// last page. The page-change event is broadcast even when the value was unchanged.
void TChartPage::SetMaxPointsPerPage(int value)
{
    if (value < 0) {
        throw ChartException(TeeMsg_MaxPointsPerPage);
    }
    if (maxPointsPerPage_ != value) {
        maxPointsPerPage_ = value;
        owner_->Invalidate();
    }
    if (Count() < current_) {
        SetCurrent(Count());
    }
    TChartChangePage event;
    (void)owner_->BroadcastTeeEvent(&event);
}

// Moves only when paging is on and a later page exists; the last page is not passed.
void TChartPage::NextPage()
{
    if (maxPointsPerPage_ > 0 && current_ < Count()) {
        SetCurrent(current_ + 1);
    }
}

// Moves only when paging is on and the current page is 2 or more; page 1 is not passed.
void TChartPage::PreviousPage()
{
    if (maxPointsPerPage_ > 0 && current_ >= 2) {
        SetCurrent(current_ - 1);
    }
}

// --- Construction ------------------------------------------------------------------

TCustomAxisPanel::TCustomAxisPanel(TComponent* owner)
    : TCustomTeePanelExtended(owner), tools_(this), seriesList_(this), axes_(this),
      customAxes_(std::make_unique<TChartCustomAxes>(this))
{
    // Repainting stays off while the axes are built, so their setters do not invalidate a panel
    // that is only half made.
    RepaintEnabled = false;
    // The first six axes are not items of the custom axes collection.
    auto* bottom = new TChartAxis(customAxes_.get());
    // Creation order fixes the axes list indexes: bottom 0, top 1, left 2, right 3, then the two
    // depth axes 4 and 5. LayoutAxes, Assign and IsCustom rely on these indexes.
    bottom->SetHorizontal(true);
    auto* top = new TChartAxis(customAxes_.get());
    top->SetHorizontal(true);
    top->SetOtherSide(true);
    // The top axis sits at the far end of the 3D depth (100 percent of Width3D), and so does its
    // grid.
    top->SetZPosition(100);
    top->Grid()->InitZPosition(100);
    auto* left = new TChartAxis(customAxes_.get());
    // The left title reads bottom to top (90 degrees) and the right title top to bottom (270).
    left->Title()->InitAngle(90);
    auto* right = new TChartAxis(customAxes_.get());
    right->SetOtherSide(true);
    right->Title()->InitAngle(270);
    right->SetZPosition(100);
    right->Grid()->InitZPosition(100);
    auto* depth = new TChartDepthAxis(customAxes_.get());
    depth->SetOtherSide(true);
    (void)new TChartDepthAxis(customAxes_.get());
    // Paging is created last; its setters invalidate through the panel, which is complete by then.
    pages_ = std::make_unique<TChartPage>(this);
    RepaintEnabled = true;
}

TCustomAxisPanel::~TCustomAxisPanel()
{
    RepaintEnabled = false;
    // The series belong to the panel's owner but die with the panel.
    FreeAllSeries(nullptr);
    // Paging goes after the series, because freeing a series may still reach the panel's paging
    // state.
    pages_.reset();
    // Axis tools let go of their axes before the tools and axes go.
    for (int t = 0; t < tools_.Count(); ++t) {
        if (auto* tool = dynamic_cast<TTeeCustomToolAxis*>(tools_.Items(t))) {
            tool->UnbindAxis();
        }
    }
    // Resetting the collection destroys the custom axes; each one's destructor detaches its series
    // and removes itself from the axes list.
    customAxes_.reset();
    // The standard axes belong to the panel.
    while (axes_.Count() > 0) {
        delete axes_.Get(axes_.Count() - 1);
    }
    // Tools go last, after the axes they may point to are gone.
    tools_.Clear();
}

// The published shape of the panel. CustomAxes and SeriesGroups are stored only when non-empty, so
// charts without them keep a short stream.
void TCustomAxisPanel::Publish(TPublisher<TCustomAxisPanel>& p)
{
    p.Property("AxisBehind", &TCustomAxisPanel::AxisBehind, &TCustomAxisPanel::SetAxisBehind).Default(true);
    p.Property("AxisVisible", &TCustomAxisPanel::AxisVisible, &TCustomAxisPanel::SetAxisVisible).Default(true);
    p.Property("BottomAxis", &TCustomAxisPanel::BottomAxis, &TCustomAxisPanel::SetBottomAxis);
    p.Property("Chart3DPercent", &TCustomAxisPanel::Chart3DPercent, &TCustomAxisPanel::SetChart3DPercent).Default(15);
    p.Property("ClipPoints", &TCustomAxisPanel::ClipPoints, &TCustomAxisPanel::SetClipPoints).Default(true);
    p.Property("CustomAxes", &TCustomAxisPanel::GetCustomAxes, &TCustomAxisPanel::SetCustomAxes)
        .Stored([](TCustomAxisPanel* panel) { return panel->GetCustomAxes()->Count() > 0; });
    p.Property("DepthAxis", &TCustomAxisPanel::DepthAxis, &TCustomAxisPanel::SetDepthAxis);
    p.Property("DepthTopAxis", &TCustomAxisPanel::DepthTopAxis, &TCustomAxisPanel::SetDepthTopAxis);
    p.Property("LeftAxis", &TCustomAxisPanel::LeftAxis, &TCustomAxisPanel::SetLeftAxis);
    p.Property("Pages", &TCustomAxisPanel::GetPages, &TCustomAxisPanel::SetPages);
    p.Property("RightAxis", &TCustomAxisPanel::RightAxis, &TCustomAxisPanel::SetRightAxis);
    p.Property("SeriesGroups", &TCustomAxisPanel::SeriesGroups, &TCustomAxisPanel::SetSeriesGroups)
        .Stored([](TCustomAxisPanel* panel) { return panel->SeriesGroups()->Count() > 0; });
    p.Property("TopAxis", &TCustomAxisPanel::TopAxis, &TCustomAxisPanel::SetTopAxis);
    p.Property("View3DWalls", &TCustomAxisPanel::View3DWalls, &TCustomAxisPanel::SetView3DWalls).Default(true);
}

// The six standard axes are copied pairwise by list index. Custom axes go through the collection's
// Assign, and paging through its own. The inherited Assign runs for any source, not only for
// panels.
void TCustomAxisPanel::Assign(TPersistent* source)
{
    if (auto* panel = dynamic_cast<TCustomAxisPanel*>(source)) {
        chart3DPercent_ = panel->chart3DPercent_;
        axisBehind_ = panel->axisBehind_;
        axisVisible_ = panel->axisVisible_;
        clipPoints_ = panel->clipPoints_;
        colorPalette_ = panel->colorPalette_;
        for (int t = 0; t < 6 && t < axes_.Count() && t < panel->axes_.Count(); ++t) {
            axes_.Get(t)->Assign(panel->axes_.Get(t));
        }
        customAxes_->Assign(panel->customAxes_.get());
        pages_->Assign(panel->pages_.get());
        view3DWalls_ = panel->view3DWalls_;
    }
    inherited::Assign(source);
}

// Old streams kept paging on the panel itself. These readers forward the values to pages_, and the
// store flag is false, so nothing writes them again.
void TCustomAxisPanel::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // Old streams kept the paging on the panel; nothing writes these.
    filer.DefineProperty(
        "MaxPointsPerPage", [this](TReader& reader) { pages_->SetMaxPointsPerPage(reader.ReadInteger()); }, {}, false);
    filer.DefineProperty(
        "Page", [this](TReader& reader) { pages_->SetCurrent(reader.ReadInteger()); }, {}, false);
    filer.DefineProperty(
        "ScaleLastPage", [this](TReader& reader) { pages_->SetScaleLastPage(reader.ReadBoolean()); }, {}, false);
}

// --- Events and series -------------------------------------------------------------

void TCustomAxisPanel::DoOnAfterDraw()
{
    // Raises OnAfterDraw when assigned; InternalDraw calls it last, after the canvas state is
    // reset.
    if (OnAfterDraw) {
        OnAfterDraw(this);
    }
}

void TCustomAxisPanel::DoOnBeforeDrawAxes()
{
    if (OnBeforeDrawAxes) {
        OnBeforeDrawAxes(this);
    }
}

void TCustomAxisPanel::DoOnBeforeDrawChart()
{
    if (OnBeforeDrawChart) {
        OnBeforeDrawChart(this);
    }
}

void TCustomAxisPanel::DoOnBeforeDrawSeries()
{
    if (OnBeforeDrawSeries) {
        OnBeforeDrawSeries(this);
    }
}

// Tells whether the back face at depth z is turned away from the viewer. It projects the four
// corners of the chart area at z and asks TeeCull. Canvases with full rotation always answer
// false. DrawAxes uses this to skip the bottom axis, and DrawAllSeries uses it to reverse the
// series order.
bool TCustomAxisPanel::DrawBackWallAfter(int z)
{
    if (Canvas()->GetSupportsFullRotation()) {
        return false;
    }
    // Corners in the order that makes an unrotated face front-facing.
    const TRect& r = ChartArea;
    const TPoint corners[4] = {
        Canvas()->Calculate3DPosition(r.left, r.top, z), Canvas()->Calculate3DPosition(r.left, r.bottom, z),
        Canvas()->Calculate3DPosition(r.right, r.bottom, z), Canvas()->Calculate3DPosition(r.right, r.top, z)};
    return TeeCull(corners);
}

// SuppressSeriesEvents silences every series event; otherwise listeners receive a TTeeSeriesEvent
// naming the series and what happened.
void TCustomAxisPanel::BroadcastSeriesEvent(TChartSeries* series, TChartSeriesEvent event)
{
    if (SuppressSeriesEvents) {
        return;
    }
    TTeeSeriesEvent seriesEvent;
    seriesEvent.Event = event;
    seriesEvent.Series = series;
    (void)BroadcastTeeEvent(&seriesEvent);
}

// Only active tools receive the chart event, in list order.
void TCustomAxisPanel::BroadcastToolEvent(TChartToolEvent event)
{
    for (int t = 0; t < tools_.Count(); ++t) {
        TTeeCustomTool* tool = tools_.Items(t);
        if (tool->Active()) {
            tool->ChartEvent(event);
        }
    }
}

// A custom palette wraps around, e.g. with 4 entries index 6 gives entry 2; without a palette the
// unit-wide default colours answer.
TColor TCustomAxisPanel::GetDefaultColor(int index)
{
    if (colorPalette_.empty()) {
        return ::GetDefaultColor(index);
    }
    return colorPalette_[static_cast<std::size_t>(index) % colorPalette_.size()];
}

// A colour is free when no series other than the given one uses it; the background flag is not
// consulted.
bool TCustomAxisPanel::IsFreeSeriesColor(TColor color, bool, TChartSeries* series)
{
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* other = seriesList_.Items(t);
        if (other != series && other->GetSeriesColor() == color) {
            return false;
        }
    }
    return true;
}

// Tries palette entries 0 to last-1 and returns the first colour no other series uses. When all of
// those are taken, the entry at last is returned whether or not it is in use. Example: a 5-colour
// palette tries entries 0 to 3, then falls back to entry 4.
TColor TCustomAxisPanel::GetFreeSeriesColor(bool checkBackground, TChartSeries* series)
{
    const int last = colorPalette_.empty() ? static_cast<int>(::ColorPalette.size()) - 1
                                           : static_cast<int>(colorPalette_.size()) - 1;
    for (int t = 0; t < last; ++t) {
        const TColor color = GetDefaultColor(t);
        if (IsFreeSeriesColor(color, checkBackground, series)) {
            return color;
        }
    }
    return GetDefaultColor(std::max(last, 0));
}

// Skipped while the series is loading, since its sources may not be resolved yet. With no source,
// a function that needs none recomputes, and an empty non-streamed series gets sample points where
// allowed. A series source copies its points in, and a TTeeSeriesSource reloads itself.
void TCustomAxisPanel::CheckDatasource(TChartSeries* series)
{
    if (series->HasState(csLoading)) {
        return;
    }
    TComponent* component = series->GetDataSource();
    if (component == nullptr) {
        TTeeFunction* function = series->FunctionType();
        if (function != nullptr) {
            if (function->NoSourceRequired) {
                // The clear and the recomputation run in one update, so linked series refresh once
                // at its end.
                TSeriesUpdate update(*series);
                series->Clear();
                function->AddPoints(nullptr);
            }
        } else if (series->Count() == 0 && !series->StreamedData() && series->CanAddRandomPoints()) {
            series->FillSampleValues(series->NumSampleValues());
        }
    } else if (auto* source = dynamic_cast<TChartSeries*>(component)) {
        series->AddValues(source);
    } else if (auto* seriesSource = dynamic_cast<TTeeSeriesSource*>(component)) {
        seriesSource->Refresh();
    }
}

// A series can feed another only if it is a different series that both sides accept as a source;
// any TTeeSeriesSource is accepted as is.
bool TCustomAxisPanel::IsValidDataSource(TChartSeries* series, TComponent* component)
{
    if (auto* source = dynamic_cast<TChartSeries*>(component)) {
        return source != series && series->IsValidSourceOf(source) && series->IsValidSeriesSource(source);
    }
    return dynamic_cast<TTeeSeriesSource*>(component) != nullptr;
}

void TCustomAxisPanel::CheckOtherSeries(TChartSeries* series, TChartSeries* source)
{
    // Every source of every series on the way is followed (not only the
    // first): a cycle through a second source would feed itself for ever.
    // Each series is looked at once, so a cycle already read from a stream
    // cannot hang the walk.
    std::vector<TChartSeries*> pending{source};
    std::vector<TChartSeries*> seen{source};
    while (!pending.empty()) {
        TChartSeries* current = pending.back();
        pending.pop_back();
        TDataSourcesList& sources = current->DataSources();
        for (int t = 0; t < sources.Count(); ++t) {
            auto* fed = dynamic_cast<TChartSeries*>(sources.Items(t));
            if (fed == nullptr) {
                continue;
            }
            // Example: B takes A as its source; making B the source of A calls this with series A
            // and source B. B's sources include A, so the exception fires before the cycle forms.
            if (fed == series) {
                throw ChartException(TeeMsg_CircularSeries);
            }
            if (std::find(seen.begin(), seen.end(), fed) == seen.end()) {
                seen.push_back(fed);
                pending.push_back(fed);
            }
        }
    }
}

// A series source bound to the series lets go of it, without the series touching its own list
// again, since the list has already dropped the source.
void TCustomAxisPanel::RemovedDataSource(TChartSeries* series, TComponent* component)
{
    auto* source = dynamic_cast<TTeeSeriesSource*>(component);
    if (source != nullptr && source->Series() == series) {
        source->ReleaseSeries();
    }
}

// A series already listed is ignored. Added runs before the series joins the list, so its colour,
// axes and data are ready when listeners and OnAddSeries see it.
void TCustomAxisPanel::InternalAddSeries(TChartSeries* series)
{
    if (seriesList_.IndexOf(series) >= 0) {
        return;
    }
    series->Added();
    seriesList_.Add(series);
    BroadcastSeriesEvent(series, seAdd);
    if (OnAddSeries) {
        OnAddSeries(series);
    }
    Invalidate();
}

// The event is broadcast while the series is still listed, so listeners can still look it up; the
// series is then removed from the list and from every group.
void TCustomAxisPanel::RemoveSeries(TChartSeries* series)
{
    const int index = seriesList_.IndexOf(series);
    if (index < 0) {
        return;
    }
    BroadcastSeriesEvent(series, seRemove);
    series->Removed();
    seriesList_.Delete(index);
    seriesList_.Groups().RemoveSeries(series);
    if (OnRemoveSeries) {
        OnRemoveSeries(series);
    }
    Invalidate();
}

// Besides the list swap, the two series swap component indexes when they share an owner, so the
// stream order follows the display order. Within a group they swap only when both are members of
// the first one's group.
void TCustomAxisPanel::ExchangeSeries(int a, int b)
{
    TChartSeries* first = seriesList_.Items(a);
    TChartSeries* second = seriesList_.Items(b);
    seriesList_.Exchange(a, b);
    const int firstIndex = first->ComponentIndex();
    const int secondIndex = second->ComponentIndex();
    if (firstIndex >= 0 && secondIndex >= 0 && first->Owner() == second->Owner()) {
        first->SetComponentIndex(secondIndex);
        second->SetComponentIndex(firstIndex);
    }
    const int group = seriesList_.Groups().Contains(first);
    if (group >= 0) {
        TCustomSeriesList& members = seriesList_.Groups().Items(group)->Series();
        const int i = members.IndexOf(first);
        const int j = members.IndexOf(second);
        if (j >= 0) {
            members.Exchange(i, j);
        }
    }
    BroadcastSeriesEvent(nullptr, seSwap);
    Invalidate();
}

// Counts active series; used when deciding whether depth labels are needed.
int TCustomAxisPanel::CountActiveSeries() const
{
    int result = 0;
    for (int t = 0; t < seriesList_.Count(); ++t) {
        if (seriesList_.Items(t)->Active()) {
            ++result;
        }
    }
    return result;
}

// The largest point count among active series; inactive series do not count.
int TCustomAxisPanel::GetMaxValuesCount() const
{
    int result = 0;
    for (int t = 0; t < seriesList_.Count(); ++t) {
        if (seriesList_.Items(t)->Active()) {
            result = std::max(result, seriesList_.Items(t)->Count());
        }
    }
    return result;
}

// A series being destroyed is dropped from the panel, so no dangling pointer stays in the list.
void TCustomAxisPanel::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove) {
        if (auto* series = dynamic_cast<TChartSeries*>(component)) {
            RemoveSeries(series);
        }
    }
}

// --- Settings ------------------------------------------------------------------------

void TCustomAxisPanel::SetAxisVisible(bool value)
{
    // Each setter repaints only on a real change, through SetBooleanProperty.
    SetBooleanProperty(axisVisible_, value);
}

void TCustomAxisPanel::SetAxisBehind(bool value)
{
    SetBooleanProperty(axisBehind_, value);
}

void TCustomAxisPanel::SetClipPoints(bool value)
{
    SetBooleanProperty(clipPoints_, value);
}

void TCustomAxisPanel::SetView3DWalls(bool value)
{
    SetBooleanProperty(view3DWalls_, value);
}

// Percentages outside 1..100 throw before anything changes.
void TCustomAxisPanel::SetChart3DPercent(int value)
{
    if (value < 1 || value > 100) {
        throw Exception(Format(TeeMsg_3dPercent, 1, 100));
    }
    SetIntegerProperty(chart3DPercent_, value);
}

// The palette is replaced wholesale and the panel repaints. Series colours are not reassigned
// here; ColorPaletteChanged does that.
void TCustomAxisPanel::SetColorPalette(std::vector<TColor> value)
{
    colorPalette_ = std::move(value);
    Invalidate();
}

// Only series on the automatic colour (clTeeColor) take a fresh free colour; series with a chosen
// colour keep it.
void TCustomAxisPanel::ColorPaletteChanged()
{
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* series = seriesList_.Items(t);
        if (series->SeriesColor() == clTeeColor) {
            series->ChangeInternalColor(GetFreeSeriesColor(true, series));
        }
    }
}

// --- Axes ----------------------------------------------------------------------------

bool TCustomAxisPanel::IsAxisVisible(TChartAxis* axis) const
{
    // Reads the visibility that LayoutAxes cached for this frame; before the first layout, and for
    // axes not in the list, it answers false.
    const int index = axes_.IndexOf(axis);
    return index >= 0 && static_cast<std::size_t>(index) < axisVisibility_.size() &&
           axisVisibility_[static_cast<std::size_t>(index)];
}

// Hidden when axes are off or the axis itself is hidden. Depth axes show exactly in 3D. Other axes
// show when HasActiveSeries finds an active series using them, or when there is no active series
// at all.
bool TCustomAxisPanel::CalcIsAxisVisible(TChartAxis* axis)
{
    if (!axisVisible_ || !axis->Visible()) {
        return false;
    }
    if (axis->IsDepthAxis()) {
        return View3D();
    }
    return HasActiveSeries(axis, true);
}

// Walks active series in list order. The first one that uses no axes makes the answer false, even
// if a later one would use this axis. The first one associated with the axis makes it true. With
// no active series, flag is returned.
bool TCustomAxisPanel::HasActiveSeries(TChartAxis* axis, bool flag) const
{
    bool seen = false;
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* series = seriesList_.Items(t);
        if (!series->Active()) {
            continue;
        }
        seen = true;
        if (!series->UseAxis()) {
            return false;
        }
        if (series->AssociatedToAxis(axis)) {
            return true;
        }
    }
    return seen ? false : flag;
}

// True when no active series is associated with the axis.
bool TCustomAxisPanel::NoActiveSeries(TChartAxis* axis) const
{
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* series = seriesList_.Items(t);
        if (series->Active() && series->AssociatedToAxis(axis)) {
            return false;
        }
    }
    return true;
}

// When no active series uses the axis, inactive ones count too, so the axis still finds a series
// to scale by; otherwise the first active associated series is returned.
TChartSeries* TCustomAxisPanel::GetAxisSeries(TChartAxis* axis) const
{
    const bool any = NoActiveSeries(axis);
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* series = seriesList_.Items(t);
        if ((any || series->Active()) && series->AssociatedToAxis(axis)) {
            return series;
        }
    }
    return nullptr;
}

// Same selection rule as GetAxisSeries, but the associated series with the most points wins; ties
// keep the earlier one.
TChartSeries* TCustomAxisPanel::GetAxisSeriesMaxPoints(TChartAxis* axis) const
{
    const bool any = NoActiveSeries(axis);
    TChartSeries* result = nullptr;
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* series = seriesList_.Items(t);
        if ((any || series->Active()) && series->AssociatedToAxis(axis) &&
            (result == nullptr || series->Count() > result->Count())) {
            result = series;
        }
    }
    return result;
}

// The automatic minimum or maximum of an axis. Depth axes use the series Z values, or slot bounds
// when they show titles. With paging on the paged direction, the current page's first and last
// values of the fullest series decide. Otherwise the extreme over every series that belongs to the
// axis is used. Nothing found gives 0.
double TCustomAxisPanel::InternalMinMax(TChartAxis* axis, bool isMin, bool isX)
{
    if (axis->IsDepthAxis()) {
        if (axis->CalcLabelStyle() != talValue) {
            // Text labels put one series per slot, so the span -0.5 to maxZOrder_+0.5 centres each
            // slot on an integer; e.g. three slots give -0.5..2.5.
            return isMin ? -0.5 : maxZOrder_ + 0.5;
        }
        bool found = false;
        double result = 0;
        for (int t = 0; t < seriesList_.Count(); ++t) {
            TChartSeries* series = seriesList_.Items(t);
            if (!series->Active()) {
                continue;
            }
            const double value = isMin ? series->MinZValue() : series->MaxZValue();
            if (!found || (isMin ? value < result : value > result)) {
                result = value;
            }
            found = true;
        }
        return result;
    }
    const int perPage = pages_->MaxPointsPerPage();
    TChartSeries* axisSeries = GetAxisSeries(axis);
    const bool pagedIsX = axisSeries == nullptr || axisSeries->YMandatory();
    // The paged direction is X when the axis series has Y mandatory (or there is none), so only
    // that axis takes its range from the page.
    if (perPage > 0 && isX == pagedIsX) {
        TChartSeries* series = GetAxisSeriesMaxPoints(axis);
        if (series == nullptr || series->Count() == 0) {
            return 0;
        }
        int first = 0;
        int last = 0;
        series->CalcFirstLastPage(first, last);
        TChartValueList& list = isX ? *series->XValues() : *series->YValues();
        if (first < 0 || last < first || last >= list.Count()) {
            return 0;
        }
        const double minimum = list.Value(first);
        if (isMin) {
            return minimum;
        }
        double maximum = list.Value(last);
        const int count = last - first + 1;
        // When the last page is short and ScaleLastPage is off, the maximum is stretched so the
        // points keep a full page's spacing. Example: 10 per page, last page 30..33 holding 4
        // points gives 30 + 3*10/4 = 37.5. Equal ends grow by perPage/count instead.
        if (!pages_->ScaleLastPage() && count < perPage) {
            if (maximum == minimum) {
                maximum = minimum + static_cast<double>(perPage) / count;
            } else {
                maximum = minimum + (maximum - minimum) * perPage / count;
            }
        }
        return maximum;
    }
    const bool anySeries = NoActiveSeries(axis);
    bool found = false;
    double result = 0;
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* series = seriesList_.Items(t);
        if (!(series->Active() || anySeries) || series->Count() == 0) {
            continue;
        }
        // A series belongs to the axis when it is set to both sides, or when its resolved axis is
        // this one.
        const bool belongs = isX ? (series->HorizAxis() == aBothHorizAxis || series->GetHorizAxis() == axis)
                                 : (series->VertAxis() == aBothVertAxis || series->GetVertAxis() == axis);
        if (!belongs) {
            continue;
        }
        double value = 0;
        // With AutoScale paging, each series contributes only the values on the current page (from
        // FirstValueIndex, at most perPage of them), so the scale fits the visible page.
        if (perPage > 0 && pages_->AutoScale()) {
            const int first = pages_->FirstValueIndex();
            // A series with fewer points than the page start has nothing on this page and is
            // skipped.
            if (first >= series->Count()) {
                continue;
            }
            const int last = std::min(first + perPage, series->Count()) - 1;
            TChartValueList& list = isX ? *series->XValues() : *series->YValues();
            value = list.Value(first);
            for (int i = first + 1; i <= last; ++i) {
                value = isMin ? std::min(value, list.Value(i)) : std::max(value, list.Value(i));
            }
        } else if (isX) {
            value = isMin ? series->MinXValue() : series->MaxXValue();
        } else {
            value = isMin ? series->MinYValue() : series->MaxYValue();
        }
        if (!found || (isMin ? value < result : value > result)) {
            result = value;
        }
        found = true;
    }
    return result;
}

// --- Sizes of the 3D box ---------------------------------------------------------------

void TCustomAxisPanel::CalcSize3DWalls()
{
    // In 2D the depth is zero. In 3D each series slot is Chart3DPercent per mille of the chart
    // width, doubled without orthogonal view, then shaped by the ortho ratio. Example: 15 percent,
    // a 400 px area, orthogonal, ratio 1 gives 6 px per slot; 3 z orders give Width3D = 18.
    if (!View3D()) {
        seriesWidth3D_ = 0;
        seriesHeight3D_ = 0;
        Width3D = 0;
        Height3D = 0;
        return;
    }
    TView3DOptions* options = View3DOptions();
    double f = chart3DPercent_ * 0.001;
    if (!options->Orthogonal()) {
        f *= 2;
    }
    seriesWidth3D_ = static_cast<int>(std::nearbyint(f * ChartAreaWidth));
    const double ratio = options->CalcOrthoRatio();
    if (ratio > 1.0) {
        seriesWidth3D_ = static_cast<int>(std::nearbyint(seriesWidth3D_ / ratio));
    }
    seriesHeight3D_ = static_cast<int>(std::nearbyint(seriesWidth3D_ * ratio));
    const int slots = ApplySeriesZOrder ? std::max(1, maxZOrder_ + 1) : 1;
    Height3D = seriesHeight3D_ * slots;
    Width3D = seriesWidth3D_ * slots;
}

// Orthogonal views count as inverted from an ortho angle of 91 up, rotated views below a rotation
// of 180; in 2D nothing is inverted.
void TCustomAxisPanel::CalcInvertedRotation()
{
    TView3DOptions* options = View3DOptions();
    invertedRotation_ = View3D() && (options->Orthogonal() ? options->OrthoAngle() >= 91 : options->Rotation() < 180);
}

// --- One frame ---------------------------------------------------------------------------

void TCustomAxisPanel::InternalDraw(const TRect& rect)
{
    // Repainting is off for the whole frame, so settings changed while drawing (fonts, brushes,
    // label items) do not queue another paint; the old state is restored at the end.
    const bool savedRepaint = RepaintEnabled;
    RepaintEnabled = false;
    TCanvas3D* canvas = Canvas();
    const bool fullRotation = canvas->GetSupportsFullRotation();
    CalcInvertedRotation();
    // Without full rotation the background and titles are drawn first in plain 2D; with it they
    // wait until after the projection, drawn in the walls rectangle.
    if (!fullRotation) {
        PanelPaint(rect);
    }
    BroadcastToolEvent(cteBeforeDraw);
    DoOnBeforeDrawChart();
    for (int t = 0; t < seriesList_.Count(); ++t) {
        if (seriesList_.Items(t)->Active()) {
            seriesList_.Items(t)->DoBeforeDrawChart();
        }
    }
    if (!fullRotation) {
        DrawTitlesAndLegend(true);
    }

    // Depth order of the series.
    const bool zOrders = ApplySeriesZOrder && View3D();
    // Z orders are worked out anew each frame: maxZOrder_ starts at -1 and each active series'
    // CalcZOrder raises it, so automatic series take slots 0, 1, 2 in list order.
    maxZOrder_ = 0;
    if (zOrders) {
        maxZOrder_ = -1;
        for (int t = 0; t < seriesList_.Count(); ++t) {
            if (seriesList_.Items(t)->Active()) {
                seriesList_.Items(t)->CalcZOrder();
            }
        }
    }
    // Unless the depth axis is inverted, each slot is mirrored (maxZOrder_ minus its z order), so
    // the first series ends up in the back slot.
    if (DepthAxis() == nullptr || !DepthAxis()->Inverted()) {
        for (int t = 0; t < seriesList_.Count(); ++t) {
            TChartSeries* series = seriesList_.Items(t);
            if (series->Active()) {
                series->SetInternalZOrder(zOrders ? maxZOrder_ - series->GetZOrder() : 0);
            }
        }
    }

    // The walls rectangle is kept before LayoutAxes shrinks ChartArea, because a fully rotated
    // canvas draws the background and titles in the unshrunk area.
    CalcWallsRect();
    const TRect wallsRect = ChartArea;
    LayoutAxes();
    for (int t = 0; t < seriesList_.Count(); ++t) {
        if (seriesList_.Items(t)->Active()) {
            seriesList_.Items(t)->CalcDepthPositions();
        }
    }
    // Margins come after the depth positions and before the projection, since they adjust axis
    // scales and pixel spans that the series drawing then uses.
    ApplySeriesMargins();
    canvas->Projection(Width3D, PanelBounds(), ChartArea);
    if (fullRotation) {
        const TRect saved = ChartArea;
        ChartArea = wallsRect;
        PanelPaint(rect);
        DrawTitlesAndLegend(true);
        ChartArea = saved;
    }
    DrawWalls();
    // With axes behind, axes are drawn before the series so the series cover them; otherwise
    // after, on top.
    if (axisBehind_) {
        BroadcastToolEvent(cteBeforeDrawAxes);
        DrawAxes();
    }
    BroadcastToolEvent(cteBeforeDrawSeries);
    DoOnBeforeDrawSeries();
    DrawAllSeries();
    BroadcastToolEvent(cteAfterDrawSeries);
    if (!axisBehind_) {
        BroadcastToolEvent(cteBeforeDrawAxes);
        DrawAxes();
    }
    DrawTitlesAndLegend(false);
    if (Zoom()->Active) {
        DrawZoomRectangle();
    }
    BroadcastToolEvent(cteAfterDraw);
    canvas->ResetState();
    DoOnAfterDraw();
    RepaintEnabled = savedRepaint;
}

// Three passes. First, each axis gets its visibility and automatic range. Second, positions are
// set from the current chart area, which label sizing needs. Third, each visible axis cuts its
// space out of a working rectangle. The area is then adopted unless it is custom, the 3D sizes
// follow, and positions are set again against the final area.
void TCustomAxisPanel::LayoutAxes()
{
    const int count = axes_.Count();
    axisVisibility_.assign(static_cast<std::size_t>(count), false);
    for (int t = 0; t < count; ++t) {
        TChartAxis* axis = axes_.Get(t);
        axisVisibility_[static_cast<std::size_t>(t)] = CalcIsAxisVisible(axis);
        axis->SetIsShown(axisVisibility_[static_cast<std::size_t>(t)]);
        axis->AdjustMaxMin();
    }
    for (int t = 0; t < count; ++t) {
        axes_.Get(t)->InternalCalcPositions();
    }
    TRect working = ChartArea;
    for (int t = 0; t < count; ++t) {
        TChartAxis* axis = axes_.Get(t);
        if (axisVisibility_[static_cast<std::size_t>(t)]) {
            TRect r = working;
            // Only the first five axes (the standard ones and the first depth axis) take space
            // from the chart rectangle; the others only record their positions within it.
            axis->CalcRect(r, t < 5);
            TRect common{};
            // The axis rectangle is intersected with what is left; if they do not meet, the
            // working rectangle is kept as it was.
            if (IntersectRect(&common, &r, &working)) {
                working = common;
            }
        } else if (AxisSizeHook) {
            // A hidden axis may still reserve space when AxisSizeHook answers a size for it.
            axis->InflateAxisRect(working, AxisSizeHook(axis));
        }
    }
    if (!CustomChartArea) {
        ChartArea = working;
    }
    ReCalcWidthHeight();
    CalcSize3DWalls();
    for (int t = 0; t < count; ++t) {
        axes_.Get(t)->InternalCalcPositions();
    }
}

// For each axis, takes the widest margins the associated active series ask for, but only on ends
// whose limits are automatic, adds the axis offsets, and lets AdjustMaxMinRect widen the scale by
// that many pixels. The round-scale step then runs again.
void TCustomAxisPanel::ApplySeriesMargins()
{
    for (int t = 0; t < axes_.Count(); ++t) {
        TChartAxis* axis = axes_.Get(t);
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        for (int s = 0; s < seriesList_.Count(); ++s) {
            TChartSeries* series = seriesList_.Items(s);
            if (!series->Active() || !series->AssociatedToAxis(axis)) {
                continue;
            }
            if (axis->Horizontal()) {
                int a = 0;
                int b = 0;
                series->CalcHorizMargins(a, b);
                if (axis->AutomaticMinimum()) {
                    left = std::max(left, a);
                }
                if (axis->AutomaticMaximum()) {
                    right = std::max(right, b);
                }
            } else {
                int a = 0;
                int b = 0;
                series->CalcVerticalMargins(a, b);
                if (axis->AutomaticMaximum()) {
                    top = std::max(top, a);
                }
                if (axis->AutomaticMinimum()) {
                    bottom = std::max(bottom, b);
                }
            }
        }
        const int minOffset = axis->MinimumOffset();
        const int maxOffset = axis->MaximumOffset();
        const bool offsets = minOffset != 0 || maxOffset != 0;
        if (offsets) {
            const bool inverted = axis->Inverted();
            if (axis->Horizontal()) {
                // An inverted axis swaps which end gets which offset, since its minimum is drawn
                // at the far end.
                left += inverted ? maxOffset : minOffset;
                right += inverted ? minOffset : maxOffset;
            } else {
                bottom += inverted ? maxOffset : minOffset;
                top += inverted ? minOffset : maxOffset;
            }
        }
        // For vertical axes the top slot carries the margin at the maximum end and the bottom slot
        // the margin at the minimum end, matching the start and end pixels AdjustMaxMinRect
        // adjusts.
        axis->AdjustMaxMinRect(TRect{left, top, right, bottom});
        axis->CalcRoundScales();
        // Offsets move where the axis sits relative to its labels, so the label position is worked
        // out again.
        if (offsets) {
            axis->RecalcLabelPosition();
        }
    }
}

// Draws each axis LayoutAxes marked visible. When the floor face at depth 0 is turned away, the
// bottom axis is skipped.
void TCustomAxisPanel::DrawAxes()
{
    if (!axisVisible_) {
        return;
    }
    Canvas()->BeginEntity("axes");
    DoOnBeforeDrawAxes();
    const bool skipBottom = DrawBackWallAfter(0);
    for (int t = 0; t < axes_.Count(); ++t) {
        TChartAxis* axis = axes_.Get(t);
        if (static_cast<std::size_t>(t) < axisVisibility_.size() && axisVisibility_[static_cast<std::size_t>(t)] &&
            !(skipBottom && axis == BottomAxis())) {
            axis->Draw(true);
        }
    }
    Canvas()->EndEntity();
}

// Clips to the chart area across the full depth; one extra bottom row keeps points lying on the
// bottom edge visible.
void TCustomAxisPanel::ClipSeries()
{
    if (CanClip()) {
        TRect r = ChartArea;
        ++r.bottom;
        Canvas()->ClipCube(r, 0, Width3D);
        clipped_ = true;
    }
}

// Undoes the clip only if ClipSeries set one, so it can be called unconditionally after drawing.
void TCustomAxisPanel::UnClipSeries()
{
    if (clipped_) {
        Canvas()->UnClipRectangle();
        clipped_ = false;
    }
}

// Marks are drawn only for series with points and visible marks, clipped only when the marks ask
// for it.
void TCustomAxisPanel::DrawSeriesMarks(TChartSeries* series)
{
    TSeriesMarks* marks = series->Marks();
    if (series->Count() == 0 || !marks->Visible()) {
        return;
    }
    if (marks->Clip()) {
        ClipSeries();
    }
    series->DrawMarks();
    UnClipSeries();
}

// The widest mark of any active series; the axis uses it when labels are series marks.
int TCustomAxisPanel::MaxMarkWidth()
{
    int result = 0;
    for (int t = 0; t < seriesList_.Count(); ++t) {
        if (seriesList_.Items(t)->Active()) {
            result = std::max(result, seriesList_.Items(t)->MaxMarkWidth());
        }
    }
    return result;
}

// Series are drawn back to front. The order is reversed when the depth axis is inverted, and
// reversed again when the back face is turned away, so the two cancel.
void TCustomAxisPanel::DrawAllSeries()
{
    bool d = DepthAxis() != nullptr && DepthAxis()->Inverted();
    if (DrawBackWallAfter(Width3D)) {
        d = !d;
    }
    const int count = seriesList_.Count();
    for (int i = 0; i < count; ++i) {
        TChartSeries* series = seriesList_.Items(d ? count - 1 - i : i);
        if (series->Active()) {
            DrawOneSeries(series);
        }
    }
}

// In 3D, series sharing a z slot are drawn interleaved point by point, so none hides another
// wholesale. Only the first active series of the slot does this work; the others return at once.
// Each point index is drawn for every member that has it. Marks and after-draw hooks follow once
// clipping ends.
void TCustomAxisPanel::DrawOneSeries(TChartSeries* series)
{
    clipped_ = false;
    if (View3D() && series->MoreSameZOrder()) {
        if (!series->FirstInZOrder()) {
            return;
        }
        const int start = seriesList_.IndexOf(series);
        const int zOrder = series->GetZOrder();
        std::vector<TChartSeries*> group;
        for (int t = start; t < seriesList_.Count(); ++t) {
            TChartSeries* other = seriesList_.Items(t);
            if (other->Active() && other->GetZOrder() == zOrder) {
                group.push_back(other);
            }
        }
        int first = -1;
        int last = -1;
        for (TChartSeries* other : group) {
            other->CalcFirstLastVisibleIndex();
            if (other->FirstValueIndex() != -1) {
                first = first == -1 ? other->FirstValueIndex() : std::max(first, other->FirstValueIndex());
                last = last == -1 ? other->LastValueIndex() : std::max(last, other->LastValueIndex());
                other->DoBeforeDrawValues();
                if (clipPoints_ && !clipped_) {
                    ClipSeries();
                }
            }
        }
        if (first != -1) {
            const bool forward = series->DrawValuesForward();
            // Indexes run forward or backward as the first series draws its values. At each index
            // the member order reverses when that series says that point draws backward.
            for (int n = 0; n <= last - first; ++n) {
                const int index = forward ? first + n : last - n;
                const bool reverse = index < series->Count() && !series->DrawSeriesForward(index);
                for (std::size_t g = 0; g < group.size(); ++g) {
                    TChartSeries* other = group[reverse ? group.size() - 1 - g : g];
                    if (other->Count() > index) {
                        other->DrawValue(index);
                    }
                }
            }
        }
        UnClipSeries();
        for (TChartSeries* other : group) {
            if (other->FirstValueIndex() != -1) {
                DrawSeriesMarks(other);
                other->DoAfterDrawValues();
            }
        }
        return;
    }
    series->CalcFirstLastVisibleIndex();
    if (series->FirstValueIndex() == -1) {
        return;
    }
    // A single series is one canvas entity named after it, so canvases that group output can tell
    // series apart.
    Canvas()->BeginEntity(SeriesNameOrIndex(series));
    series->DoBeforeDrawValues();
    if (series->UseAxis() && clipPoints_) {
        ClipSeries();
    }
    series->DrawAllValues();
    UnClipSeries();
    DrawSeriesMarks(series);
    series->DoAfterDrawValues();
    Canvas()->EndEntity();
}

// --- Texts -------------------------------------------------------------------------------

int TCustomAxisPanel::MultiLineTextWidth(const AnsiString& text, int& lines)
{
    // Splits at TeeLineSeparator and returns the widest piece; lines counts the pieces. A trailing
    // separator adds no empty line, while two separators in a row make an empty middle line.
    // Example: "a|" gives 1 line, "a||b" gives 3. Empty text gives 0 lines and width 0.
    lines = 0;
    int width = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(TeeLineSeparator, start);
        if (end == AnsiString::npos) {
            end = text.size();
        }
        ++lines;
        width = std::max(width, LineWidth(text.substr(start, end - start)));
        start = end + 1;
    }
    return width;
}

// Without a canvas every width reads 0.
int TCustomAxisPanel::LineWidth(const AnsiString& line)
{
    return Canvas() != nullptr ? Canvas()->TextWidth(line) : 0;
}

// The widest label of any series, active or not, measured in whatever font the canvas holds.
int TCustomAxisPanel::MaxTextWidth()
{
    int result = 0;
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* series = seriesList_.Items(t);
        for (int i = 0; i < series->Labels().Count(); ++i) {
            int lines = 0;
            result = std::max(result, MultiLineTextWidth(series->Labels().Labels(i), lines));
        }
    }
    return result;
}

// index counts only series shown in the legend (and only active ones when onlyActive), so it
// matches legend rows, not list positions.
TChartSeries* TCustomAxisPanel::SeriesLegend(int index, bool onlyActive) const
{
    int n = 0;
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* series = seriesList_.Items(t);
        if (!series->ShowInLegend() || (onlyActive && !series->Active())) {
            continue;
        }
        if (n++ == index) {
            return series;
        }
    }
    return nullptr;
}

AnsiString TCustomAxisPanel::SeriesTitleLegend(int index, bool onlyActive)
{
    TChartSeries* series = SeriesLegend(index, onlyActive);
    return series != nullptr ? SeriesTitleOrName(series) : AnsiString();
}

// When the swatch's brush equals the legend background, the outline is drawn again with a clear
// brush so the swatch stays visible; on a black background that outline is white.
void TCustomAxisPanel::DrawLegendShape(const TRect& rect)
{
    TCanvas3D* canvas = Canvas();
    canvas->Rectangle(rect);
    const TColor brushColor = canvas->Brush()->Color();
    if (brushColor == LegendColor) {
        const TColor oldPen = canvas->Pen()->Color();
        if (brushColor == clBlack) {
            canvas->Pen()->SetColor(clWhite);
        }
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(rect);
        canvas->Pen()->SetColor(oldPen);
    }
}

// Without a canvas font heights read 0, like text widths.
int TCustomAxisPanel::FontHeight()
{
    return Canvas() != nullptr ? Canvas()->GetFontHeight() : 0;
}

// Every axis chooses its conversion functions again, because the fast, unchecked ones are picked
// only while FastCalc is on.
void TChartAxes::SetFastCalc(bool value)
{
    fastCalc_ = value;
    for (int t = 0; t < Count(); ++t) {
        Get(t)->SetCalcPosValue();
    }
}

// These four forward to the owning panel; a list with no owner reads false and ignores writes.
bool TChartAxes::Behind() const
{
    return owner_ != nullptr && owner_->AxisBehind();
}

void TChartAxes::SetBehind(bool value)
{
    if (owner_ != nullptr) {
        owner_->SetAxisBehind(value);
    }
}

bool TChartAxes::Visible() const
{
    return owner_ != nullptr && owner_->AxisVisible();
}

void TChartAxes::SetVisible(bool value)
{
    if (owner_ != nullptr) {
        owner_->SetAxisVisible(value);
    }
}

// Turns every axis back to automatic scaling; each axis repaints if it changed.
void TChartAxes::Reset()
{
    for (int t = 0; t < Count(); ++t) {
        Get(t)->SetAutomatic(true);
    }
}

// Each axis destructor removes the axis from this list, so the loop always deletes the current
// last entry until none is left.
void TChartAxes::Clear()
{
    while (Count() > 0) {
        delete Get(Count() - 1);
    }
    TList::Clear();
}

// Copies into the existing custom axis rather than replacing it, so series pointing at it stay
// valid.
void TChartCustomAxes::SetItems(int index, TChartAxis* axis)
{
    Items(index)->Assign(axis);
}

TChartCustomAxes::TChartCustomAxes(TCustomAxisPanel* owner) : TOwnedCollection(owner, TChartAxis::StaticClass()) {}

TChartAxis* TChartCustomAxes::Items(int index) const
{
    return static_cast<TChartAxis*>(TCollection::Items(index));
}

// Custom axes whose master is this axis copy its limits, which keeps them scrolled and zoomed
// together; the axis itself is skipped.
void TChartCustomAxes::ResetScales(TChartAxis* axis)
{
    for (int t = 0; t < Count(); ++t) {
        TChartAxis* custom = Items(t);
        if (custom->MasterAxis() == axis && custom != axis) {
            custom->SetMinMax(axis->Minimum(), axis->Maximum());
        }
    }
}

// --- Published parts, series ownership, mouse, legend and printed pages -------------

const TMessageMap& TCustomAxisPanel::MessageMap()
{
    // Chains to the base map and adds only the mouse-leave message, so every other message follows
    // the base handlers.
    static const TMessageMap map(&TCustomTeePanelExtended::MessageMap(),
                                 {
                                     OnMessage<&TCustomAxisPanel::CMMouseLeave>(CM_MOUSELEAVE),
                                 });
    return map;
}

// After the inherited handling, tools hear cteMouseLeave so hover effects can end.
void TCustomAxisPanel::CMMouseLeave(TMessage& message)
{
    Inherited<TCustomAxisPanel>(message);
    BroadcastToolEvent(cteMouseLeave);
}

// Each axis setter copies into the existing axis object; the six axes themselves never change
// identity.
void TCustomAxisPanel::SetBottomAxis(TChartAxis* value)
{
    BottomAxis()->Assign(value);
}

void TCustomAxisPanel::SetTopAxis(TChartAxis* value)
{
    TopAxis()->Assign(value);
}

void TCustomAxisPanel::SetLeftAxis(TChartAxis* value)
{
    LeftAxis()->Assign(value);
}

void TCustomAxisPanel::SetRightAxis(TChartAxis* value)
{
    RightAxis()->Assign(value);
}

void TCustomAxisPanel::SetDepthAxis(TChartAxis* value)
{
    DepthAxis()->Assign(value);
}

void TCustomAxisPanel::SetDepthTopAxis(TChartAxis* value)
{
    DepthTopAxis()->Assign(value);
}

void TCustomAxisPanel::SetCustomAxes(TChartCustomAxes* value)
{
    customAxes_->Assign(value);
}

void TCustomAxisPanel::SetPages(TChartPage* value)
{
    pages_->Assign(value);
}

// Joining happens through SetParentChart, which leaves any old chart and calls InternalAddSeries.
TChartSeries* TCustomAxisPanel::AddSeries(TChartSeries* series)
{
    series->SetParentChart(this);
    return series;
}

// The series is created with the panel's owner as owner, so it streams and dies with that owner. A
// class that is not a series is deleted before the exception.
TChartSeries* TCustomAxisPanel::AddSeries(TClass seriesClass)
{
    TObject* object = seriesClass->Create(Owner());
    auto* series = dynamic_cast<TChartSeries*>(object);
    if (series == nullptr) {
        delete object;
        throw ChartException(std::string("Not a series class: ") + seriesClass->ClassName());
    }
    return AddSeries(series);
}

// Out-of-range indexes are ignored.
void TCustomAxisPanel::RemoveSeries(int index)
{
    if (index >= 0 && index < seriesList_.Count()) {
        RemoveSeries(seriesList_.Items(index));
    }
}

// Walks backwards because each removal shrinks the list. The guard skips an index that deleting a
// series has already pushed past the end. A null class frees every series.
void TCustomAxisPanel::FreeAllSeries(TClass seriesClass)
{
    for (int t = seriesList_.Count() - 1; t >= 0; --t) {
        if (t >= seriesList_.Count()) {
            continue;
        }
        TChartSeries* series = seriesList_.Items(t);
        if (seriesClass == nullptr || series->InheritsFrom(seriesClass)) {
            series->SetParentChart(nullptr);
            delete series;
        }
    }
}

void TCustomAxisPanel::ExchangeSeries(TChartSeries* series1, TChartSeries* series2)
{
    ExchangeSeries(seriesList_.IndexOf(series1), seriesList_.IndexOf(series2));
}

// Every active series is asked, with no early exit, so each one updates its own hover state.
bool TCustomAxisPanel::CheckMouseSeries(int x, int y)
{
    bool result = false;
    for (int t = seriesList_.Count() - 1; t >= 0; --t) {
        TChartSeries* series = seriesList_.Items(t);
        if (series->Active() && series->Clicked(x, y) != -1) {
            result = true;
        }
    }
    return result;
}

// Series marked InternalUse are not offered as children, so they are not streamed with the panel.
void TCustomAxisPanel::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    inherited::GetChildren(proc, root);
    for (int t = 0; t < seriesList_.Count(); ++t) {
        TChartSeries* series = seriesList_.Items(t);
        if (!series->InternalUse) {
            proc(series);
        }
    }
}

// A page number of 0 means the first page or the last page respectively. The current page is
// restored afterwards, and on an exception the print job is aborted and the exception rethrown.
void TCustomAxisPanel::PrintPages(int fromPage, int toPage)
{
    TPrinter* printer = Printer();
    if (!Name().empty()) {
        printer->Title = Name();
    }
    printer->BeginDoc();
    if (toPage == 0) {
        toPage = NumPages();
    }
    if (fromPage == 0) {
        fromPage = 1;
    }
    const int oldPage = Page();
    try {
        const TRect rect = ChartPrintRect();
        for (int page = fromPage; page <= toPage; ++page) {
            SetPage(page);
            PrintPartial(rect);
            if (page < toPage) {
                printer->NewPage();
            }
        }
    } catch (...) {
        SetPage(oldPage);
        if (printer->Printing()) {
            printer->Abort();
        }
        throw;
    }
    SetPage(oldPage);
    printer->EndDoc();
}

// ===== 4b. Axes ==============================================================

namespace {

// The first, third and last steps of the date-time step table, in days.
constexpr double kOneMicrosecond = 1.0 / 86400000000.0;
// A day holds 86400 seconds, so one second is 1/86400 in date-time units; values at or above it
// use the date-time step table.
constexpr double kOneSecond = 1.0 / 86400.0;
// At or above a year, the date-time step simply doubles.
constexpr double kOneYear = 365.0;

// To the nearest pixel, halves to even, saturated to 32 bits.
[[nodiscard]] int RoundPx(double value)
{
    // Used for every pixel from floating-point work, so all rounding in the axes follows one rule.
    return RoundToInt(value);
}

// A pixel sum worked in 64 bits, saturated to 32: settings read from a
// stream may be as large as they like without overflowing the layout.
[[nodiscard]] int SatPx(int64_t value)
{
    // Every pixel sum over stored settings goes through this, so sizes and offsets read from a
    // stream cannot overflow the layout.
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A pixel limited to the engine's largest coordinate.
[[nodiscard]] int ClampPx(int64_t value)
{
    // Used where a position must stay inside the engine's drawable range rather than just fit an
    // int.
    return TeeClampPixel(value);
}

// The low 32 bits of the rounded value, as unchecked conversions give them.
[[nodiscard]] int RoundLow32(double value)
{
    // Values beyond the 64-bit range, and NaN, give 0; otherwise the low 32 bits are kept, so
    // 4294967297 becomes 1. The fast conversions rely on this wrap-around.
    const double rounded = std::nearbyint(value);
    if (!(std::fabs(rounded) < 9.2e18)) {
        return 0;
    }
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(rounded)));
}

}  // namespace

// The next value in the 1-2-5 series, strictly above the input within each power of ten: 1 to 2, 2
// to 5, 3 to 5, 5 to 10, 30 to 50, 0.3 to 0.5. Zero, negatives, NaN and infinity give 1. Growth
// loops rely on the result being larger.
double NextStep(double value)
{
    if (std::isinf(value)) {
        return 1;
    }
    if (!(value > 0)) {
        return 1;
    }
    if (value >= 10) {
        return 10 * NextStep(value * 0.1);
    }
    if (value < 1) {
        return 0.1 * NextStep(value * 10);
    }
    if (value < 2) {
        return 2;
    }
    if (value < 5) {
        return 5;
    }
    return 10;
}

// An axis joins the collection only once the panel already has six axes, so the six standard axes
// stay out of the custom axes collection.
TCollection* TChartAxis::JoinedCollection(TCollection* collection)
{
    auto* chart = collection != nullptr ? dynamic_cast<TCustomAxisPanel*>(collection->GetOwner()) : nullptr;
    return chart != nullptr && chart->AxesList().Count() >= 6 ? collection : nullptr;
}

// Every pen and the label font report changes through PenChanged, which repaints the chart. The
// conversion functions are chosen before the axis joins the chart's axes list, whose position
// fixes its index.
TChartAxis::TChartAxis(TCollection* collection)
    : TCollectionItem(JoinedCollection(collection)), axisValuesFormat_(TeeMsg_DefValueFormat)
{
    if (collection != nullptr) {
        parentChart_ = dynamic_cast<TCustomAxisPanel*>(collection->GetOwner());
    }
    const TNotifyEvent changed = TNotifyEvent::Bind<&TChartAxis::PenChanged>(this);
    axisPen_ = std::make_unique<TChartAxisPen>(changed);
    ticks_ = std::make_unique<TDarkGrayPen>(changed);
    ticksInner_ = std::make_unique<TDarkGrayPen>(changed);
    minorTicks_ = std::make_unique<TDarkGrayPen>(changed);
    grid_ = std::make_unique<TAxisGridPen>(changed);
    minorGrid_ = std::make_unique<TChartHiddenPen>(changed);
    title_ = std::make_unique<TChartAxisTitle>(parentChart_);
    labelsFont_ = std::make_unique<TTeeFont>(changed);
    items_ = std::make_unique<TAxisItems>(this);
    SetCalcPosValue();
    if (parentChart_ != nullptr) {
        parentChart_->AxesList().Add(this);
    }
}

// Delegates to the collection constructor with the chart's custom axes, so an axis made from a
// chart becomes a custom axis of it.
TChartAxis::TChartAxis(TCustomAxisPanel* chart) : TChartAxis(chart != nullptr ? &chart->CustomAxes() : nullptr) {}

// Series using this axis fall back to the bottom or left axis before it goes, so none keeps a
// pointer to it; the axis then leaves the chart's axes list.
TChartAxis::~TChartAxis()
{
    if (parentChart_ != nullptr) {
        for (int t = 0; t < parentChart_->SeriesCount(); ++t) {
            TChartSeries* series = parentChart_->Series(t);
            if (series->CustomHorizAxis() == this) {
                series->SetCustomHorizAxis(nullptr);
                series->SetHorizAxis(aBottomAxis);
            }
            if (series->CustomVertAxis() == this) {
                series->SetCustomVertAxis(nullptr);
                series->SetVertAxis(aLeftAxis);
            }
        }
        (void)parentChart_->AxesList().Remove(this);
    }
}

// Custom axes are those listed after the six standard ones.
bool TChartAxis::IsCustom() const
{
    return parentChart_ != nullptr && parentChart_->AxesList().IndexOf(this) >= 6;
}

// --- Scale -------------------------------------------------------------------

void TChartAxis::AdjustMaxMin()
{
    // Takes the data range for automatic ends, makes it the scale, then rounds it when rounding is
    // on.
    CalcMinMax(minimum_, maximum_);
    scaleMaximum_ = maximum_;
    scaleMinimum_ = minimum_;
    InternalCalcRange();
    CalcRoundScales();
}

// Only automatic ends are replaced from the data; fixed ends keep their values.
void TChartAxis::CalcMinMax(double& minValue, double& maxValue)
{
    if (parentChart_ == nullptr) {
        return;
    }
    if (automatic_ || automaticMaximum_) {
        maxValue = parentChart_->InternalMinMax(this, false, horizontal_);
    }
    if (automatic_ || automaticMinimum_) {
        minValue = parentChart_->InternalMinMax(this, true, horizontal_);
    }
}

// Recomputes the derived scale figures. Example: 400 px over 0..100 gives 4 px per value. Log
// scales use the natural log of positive bounds and 0 for others, and a zero range gives 0 pixels
// per step, so the conversions fall back to the centre pixel.
void TChartAxis::InternalCalcRange()
{
    scaleRange_ = scaleMaximum_ - scaleMinimum_;
    rangeIsZero_ = scaleRange_ == 0;
    pixelsPerValue_ = rangeIsZero_ ? 0 : axisSizePixels_ / scaleRange_;
    if (logarithmic_) {
        logMinimum_ = scaleMinimum_ > 0 ? std::log(scaleMinimum_) : 0;
        logMaximum_ = scaleMaximum_ > 0 ? std::log(scaleMaximum_) : 0;
        logRange_ = logMaximum_ - logMinimum_;
        pixelsPerLog_ = logRange_ == 0 ? 0 : axisSizePixels_ / logRange_;
    }
    zPos_ = CalcZPos();
}

// Rounds automatic ends outward to multiples of the label increment, e.g. 3..97 with an increment
// of 10 becomes 0..100. The increment is computed at most once for both ends.
void TChartAxis::CalcRoundScales()
{
    if (axisSizePixels_ == 0 || rangeIsZero_) {
        return;
    }
    double step = 0;
    bool changed = false;
    if (maximumRound_ && (automatic_ || automaticMaximum_)) {
        step = CalcIncrement();
        if (step != 0) {
            scaleMaximum_ = std::ceil(scaleMaximum_ / step) * step;
            changed = true;
        }
    }
    if (minimumRound_ && (automatic_ || automaticMinimum_)) {
        if (step == 0) {
            step = CalcIncrement();
        }
        if (step != 0) {
            scaleMinimum_ = std::floor(scaleMinimum_ / step) * step;
            changed = true;
        }
    }
    if (changed) {
        InternalCalcRange();
    }
}

// Shrinks the pixel span by the margins, reads back the values at the old end pixels against that
// shorter span, then restores the full span from the chart rectangle with the widened scale.
// Example: 0..400 px over 0..100 with a 40 px left margin gives -11.1..100, so value 0 lands 40 px
// in.
void TChartAxis::AdjustMaxMinRect(const TRect& rect)
{
    const int a = horizontal_ ? rect.left : rect.top;
    const int b = horizontal_ ? rect.right : rect.bottom;
    const int oldStart = startPixel_;
    const int oldEnd = endPixel_;
    startPixel_ = ClampPx(int64_t{startPixel_} + a);
    endPixel_ = ClampPx(int64_t{endPixel_} - b);
    axisSizePixels_ = SatPx(int64_t{endPixel_} - startPixel_);
    const double atStart = CalcPosPoint(oldStart);
    const double atEnd = CalcPosPoint(oldEnd);
    InternalCalcPositions();
    scaleMaximum_ = atEnd;
    scaleMinimum_ = atStart;
    if (scaleMinimum_ > scaleMaximum_) {
        std::swap(scaleMinimum_, scaleMaximum_);
    }
    InternalCalcRange();
}

// The ends come from StartPosition and EndPosition as percentages of the chart rectangle, e.g.
// left 50, width 400, 0 to 50 percent gives 50..250. A depth axis spans Width3D from 0.
void TChartAxis::InternalCalcPositions()
{
    if (parentChart_ == nullptr) {
        return;
    }
    const TRect& r = parentChart_->ChartRect();
    int start = 0;
    int size = 0;
    if (isDepthAxis_) {
        size = parentChart_->Width3D;
    } else if (horizontal_) {
        start = r.left;
        size = r.right - r.left;
    } else {
        start = r.top;
        size = r.bottom - r.top;
    }
    startPixel_ = ClampPx(start + int64_t{RoundPx(size * 0.01 * startPosition_)});
    endPixel_ = ClampPx(start + int64_t{RoundPx(size * 0.01 * endPosition_)});
    RecalcSizeCenter();
}

// Size and centre are refreshed together with the scale figures, since both depend on the pixel
// ends.
void TChartAxis::RecalcSizeCenter()
{
    axisSizePixels_ = SatPx(int64_t{endPixel_} - startPixel_);
    centerPixel_ = SatPx((int64_t{startPixel_} + endPixel_) / 2);
    InternalCalcRange();
}

// ZPosition is a percentage of Width3D for ordinary axes, and of the chart height for depth axes,
// since those run across it.
int TChartAxis::CalcZPos() const
{
    if (parentChart_ == nullptr) {
        return 0;
    }
    const TRect& r = parentChart_->ChartRect();
    const int depth = isDepthAxis_ ? r.bottom - r.top : parentChart_->Width3D;
    return RoundPx(depth * zPosition_ * 0.01);
}

// Depth axes sit ZPosition percent in from the top edge, or up from the bottom edge on the other
// side.
int TChartAxis::DepthAxisPos() const
{
    if (parentChart_ == nullptr) {
        return 0;
    }
    const TRect& r = parentChart_->ChartRect();
    return SatPx(otherSide_ ? int64_t{r.bottom} - CalcZPos() : int64_t{r.top} + CalcZPos());
}

// Sets the scale directly, with no repaint and without touching the automatic flags; callers
// drawing by hand use this.
void TChartAxis::SetScale(double minimum, double maximum)
{
    scaleMinimum_ = minimum;
    scaleMaximum_ = maximum;
    InternalCalcRange();
}

// Sets the pixel ends directly and refreshes size, centre and scale figures.
void TChartAxis::SetPixels(int startPixel, int endPixel)
{
    startPixel_ = startPixel;
    endPixel_ = endPixel;
    RecalcSizeCenter();
}

// Fixes both ends, switching automatic scaling off. Reversed limits are swapped, and a range below
// MinAxisRange is widened from the minimum. Custom axes mastered by this one follow.
void TChartAxis::SetMinMax(double minValue, double maxValue)
{
    automatic_ = false;
    automaticMinimum_ = false;
    automaticMaximum_ = false;
    if (minValue > maxValue) {
        std::swap(minValue, maxValue);
    }
    if (parentChart_ != nullptr) {
        parentChart_->SetDoubleProperty(minimum_, minValue);
        parentChart_->SetDoubleProperty(maximum_, maxValue);
    } else {
        minimum_ = minValue;
        maximum_ = maxValue;
    }
    if (maximum_ - minimum_ < MinAxisRange) {
        maximum_ = minimum_ + MinAxisRange;
    }
    if (parentChart_ != nullptr) {
        parentChart_->CustomAxes().ResetScales(this);
    }
}

// With checkLimits, the axis moves only when the data extends past the current end in that
// direction, so scrolling stops at the data; without it the move is unconditional. Either way
// scaling becomes manual.
void TChartAxis::Scroll(double offset, bool checkLimits)
{
    if (checkLimits) {
        if (offset == 0 || parentChart_ == nullptr) {
            return;
        }
        if (offset > 0 && !(parentChart_->InternalMinMax(this, false, horizontal_) > maximum_)) {
            return;
        }
        if (offset < 0 && !(parentChart_->InternalMinMax(this, true, horizontal_) < minimum_)) {
            return;
        }
    }
    automatic_ = false;
    automaticMaximum_ = false;
    automaticMinimum_ = false;
    maximum_ += offset;
    minimum_ += offset;
    if (parentChart_ != nullptr) {
        parentChart_->Invalidate();
    }
}

// The first active series with a value list on this axis decides whether its labels are dates.
bool TChartAxis::IsDateTime() const
{
    if (parentChart_ == nullptr) {
        return false;
    }
    for (int t = 0; t < parentChart_->SeriesCount(); ++t) {
        TChartSeries* series = parentChart_->Series(t);
        if (series->Active()) {
            if (TChartValueList* list = series->ValueListOfAxis(const_cast<TChartAxis*>(this))) {
                return list->DateTime();
            }
        }
    }
    return false;
}

// --- Conversions -------------------------------------------------------------

void TChartAxis::SetCalcPosValue()
{
    // Member function pointers are chosen once here: depth first, then logarithmic, then fast or
    // checked linear. Every setter changing one of these inputs must call this again, or the axis
    // keeps converting the old way.
    if (isDepthAxis_) {
        calcX_ = calcY_ = &TChartAxis::InternalCalcDepthPosValue;
    } else if (logarithmic_) {
        calcX_ = &TChartAxis::LogXPosValue;
        calcY_ = &TChartAxis::LogYPosValue;
    } else if (parentChart_ != nullptr && parentChart_->AxesList().FastCalc()) {
        calcX_ = &TChartAxis::XPosValue;
        calcY_ = &TChartAxis::YPosValue;
    } else {
        calcX_ = &TChartAxis::XPosValueCheck;
        calcY_ = &TChartAxis::YPosValueCheck;
    }
    calcPos_ = horizontal_ ? calcX_ : calcY_;
}

int TChartAxis::XPosValueCheck(double value) const
{
    if (rangeIsZero_) {
        return centerPixel_;
    }
    double t = (value - scaleMinimum_) * pixelsPerValue_;
    t = inverted_ ? endPixel_ - t : startPixel_ + t;
    if (t > TeeMaxPixelPos) {
        return TeeMaxPixelPos;
    }
    if (t < -TeeMaxPixelPos) {
        return -TeeMaxPixelPos;
    }
    return RoundPx(t);
}

// Same as XPosValueCheck, but screen y grows downward, so a non-inverted axis counts back from the
// end pixel.
int TChartAxis::YPosValueCheck(double value) const
{
    if (rangeIsZero_) {
        return centerPixel_;
    }
    double t = (value - scaleMinimum_) * pixelsPerValue_;
    t = inverted_ ? startPixel_ + t : endPixel_ - t;
    if (t > TeeMaxPixelPos) {
        return TeeMaxPixelPos;
    }
    if (t < -TeeMaxPixelPos) {
        return -TeeMaxPixelPos;
    }
    return RoundPx(t);
}

// Fast path without clamping: the sum is worked in unsigned arithmetic so an out-of-range result
// wraps like unchecked code instead of being undefined.
int TChartAxis::XPosValue(double value) const
{
    if (rangeIsZero_) {
        return centerPixel_;
    }
    const int k = RoundLow32((value - scaleMinimum_) * pixelsPerValue_);
    return static_cast<int>(inverted_ ? static_cast<unsigned>(endPixel_) - static_cast<unsigned>(k)
                                      : static_cast<unsigned>(startPixel_) + static_cast<unsigned>(k));
}

// Fast counterpart of YPosValueCheck, wrapping the same way.
int TChartAxis::YPosValue(double value) const
{
    if (rangeIsZero_) {
        return centerPixel_;
    }
    const int k = RoundLow32((value - scaleMinimum_) * pixelsPerValue_);
    return static_cast<int>(inverted_ ? static_cast<unsigned>(startPixel_) + static_cast<unsigned>(k)
                                      : static_cast<unsigned>(endPixel_) - static_cast<unsigned>(k));
}

// Pixel offset of a positive value on a log scale. Example: scale 1..100 over 400 px puts 10 at ln
// 10 * (400 / ln 100) = 200 px.
double TChartAxis::LogStep(double value) const
{
    return inverted_ ? (logMaximum_ - std::log(value)) * pixelsPerLog_
                     : (std::log(value) - logMinimum_) * pixelsPerLog_;
}

// Non-positive values have no logarithm and are pinned to the minimum end; the result is clamped
// like the checked paths.
int TChartAxis::LogXPosValue(double value) const
{
    if (logRange_ == 0) {
        return centerPixel_;
    }
    if (value <= 0) {
        return inverted_ ? endPixel_ : startPixel_;
    }
    return ClampPx(startPixel_ + Round(LogStep(value)));
}

// Vertical log counterpart: offsets count back from the end pixel, and non-positive values pin to
// the bottom, or to the top when inverted.
int TChartAxis::LogYPosValue(double value) const
{
    if (logRange_ == 0) {
        return centerPixel_;
    }
    if (value <= 0) {
        return inverted_ ? startPixel_ : endPixel_;
    }
    return ClampPx(endPixel_ - Round(LogStep(value)));
}

// Depth positions are offsets from 0 along the depth, not from the start pixel.
int TChartAxis::InternalCalcDepthPosValue(double value) const
{
    if (rangeIsZero_) {
        return centerPixel_;
    }
    return inverted_ ? RoundPx((scaleMaximum_ - value) * pixelsPerValue_)
                     : RoundPx((value - scaleMinimum_) * pixelsPerValue_);
}

// Pixel length of a value span rather than a position, e.g. 25 on 4 px per value gives 100.
// Non-positive spans give 0; log scales measure ln(value).
int TChartAxis::CalcSizeValue(double value) const
{
    if (value <= 0) {
        return 0;
    }
    if (logarithmic_) {
        return logRange_ == 0 ? 0 : RoundPx(std::log(value) * pixelsPerLog_);
    }
    return scaleRange_ == 0 ? 0 : RoundPx(value * pixelsPerValue_);
}

// Inverse of the conversions: pixel to value. Example: 50..450 px over 0..100, pixel 150 gives 25.
// Log scales answer the end pixels exactly and interpolate in log space between them. A span under
// one pixel gives 0.
double TChartAxis::CalcPosPoint(int pixel) const
{
    const double along = inverted_ ? endPixel_ - pixel : pixel - startPixel_;
    if (logarithmic_) {
        const bool maxAtStart = horizontal_ == inverted_;
        if (pixel == startPixel_) {
            return maxAtStart ? scaleMaximum_ : scaleMinimum_;
        }
        if (pixel == endPixel_) {
            return maxAtStart ? scaleMinimum_ : scaleMaximum_;
        }
        if (logRange_ != 0 && axisSizePixels_ != 0) {
            const double t = along * logRange_ / axisSizePixels_;
            return horizontal_ ? std::exp(logMinimum_ + t) : std::exp(logMaximum_ - t);
        }
        return scaleMinimum_;
    }
    if (axisSizePixels_ >= 1) {
        const double t = along * scaleRange_ / axisSizePixels_;
        return horizontal_ ? scaleMinimum_ + t : scaleMaximum_ - t;
    }
    return 0;
}

// --- Increments --------------------------------------------------------------

double TChartAxis::CalcIncrement()
{
    // The label step. Labels at the minimum, the maximum and a fractional middle value are
    // measured and the size that fits is turned into a step. A step of 2 or more with no desired
    // increment is worked out again with a desired increment of 1. Alternating labels halve the
    // step, or divide it by the log base.
    double lo = scaleMinimum_;
    double hi = scaleMaximum_;
    if (roundFirstLabel_ && desiredIncrement_ != 0) {
        lo = RoundPx(scaleMinimum_) * desiredIncrement_;
        hi = std::trunc(scaleMaximum_) * desiredIncrement_;
    }
    double mid = (hi + lo) * 0.5;
    // The midpoint is halved until it has a fraction, so its label is as long as a fractional
    // value would print, e.g. 50, 25, 12.5. It stops at 0 or at a non-finite value.
    while (mid != 0 && std::isfinite(mid) && mid == std::trunc(mid)) {
        mid *= 0.5;
    }
    int size = std::max(
        {InternalLabelSize(mid, horizontal_), InternalLabelSize(hi, horizontal_), InternalLabelSize(lo, horizontal_)});
    if (desiredIncrement_ != 0) {
        size = std::max({size, InternalLabelSize(hi - desiredIncrement_, horizontal_),
                         InternalLabelSize(lo + desiredIncrement_, horizontal_)});
    }
    double result = CalcXYIncrement(size);
    // The rerun measures labels next to the ends too and starts the step search from 1. The
    // restore struct sets the desired increment back to 0 even if an exception leaves the rerun.
    if (!labelsAlternate_ && desiredIncrement_ == 0 && result >= 2.0) {
        struct TRestoreIncrement {
            TChartAxis& axis;
            ~TRestoreIncrement() { axis.SetDesiredIncrement(0); }
        } restore{*this};
        SetDesiredIncrement(1.0);
        result = CalcIncrement();
    }
    if (labelsAlternate_) {
        result = logarithmic_ ? result / logarithmicBase_ : result * 0.5;
    }
    return result;
}

// The extent a label takes along the axis: its width, or the font height times its lines when it
// is turned across the axis. Example: a 90-degree label on a horizontal axis counts as its height.
int TChartAxis::InternalLabelSize(double value, bool isWidth)
{
    if (parentChart_ == nullptr) {
        return 0;
    }
    int lines = 0;
    const int width = parentChart_->MultiLineTextWidth(LabelValue(value), lines);
    const bool across =
        isWidth ? (labelsAngle_ == 90 || labelsAngle_ == 270) : (labelsAngle_ == 0 || labelsAngle_ == 180);
    return across ? parentChart_->FontHeight() * lines : width;
}

// How many labels fit: axis pixels divided by label size plus the separation percentage. Example:
// 400 px, 30 px labels, 10 percent separation gives 400/33, so 12 labels.
double TChartAxis::CalcXYIncrement(int maxLabelSize)
{
    int labels = 1;
    if (maxLabelSize >= 1) {
        int size = maxLabelSize;
        if (labelsSeparation_ > 0) {
            size += RoundPx(labelsSeparation_ * 0.01 * maxLabelSize);
        }
        labels = RoundPx(axisSizePixels_ * 1.0 / size);
    }
    return CalcLabelsIncrement(labels);
}

// Starts from range / (labels + 1), rounded to a power of the base on log axes. With separation
// on, it then grows through 1-2-5 steps until no more than the label count is needed. Example:
// range 100, 12 labels gives 7.69, which needs 13 labels, so it grows to 10.
double TChartAxis::CalcLabelsIncrement(int maxNumLabels)
{
    if (maxNumLabels <= 0) {
        return axisDateTime_ ? kOneMicrosecond : MinAxisIncrement;
    }
    if (axisDateTime_) {
        return CalcDateTimeIncrement(maxNumLabels);
    }
    double step = 0;
    if (desiredIncrement_ > 0) {
        step = desiredIncrement_;
    } else if (scaleRange_ == 0) {
        step = 1.0;
    } else {
        step = std::fabs(scaleRange_) / (maxNumLabels + 1.0);
        if (logarithmic_) {
            step = RoundLogPower(step);
        }
        // A series whose mandatory axis lies across this one, with no more points than label
        // slots, forces a step of at least 1, so point positions are not labelled between
        // integers.
        if (scaleRange_ >= 1 && parentChart_ != nullptr) {
            for (int t = 0; t < parentChart_->SeriesCount(); ++t) {
                TChartSeries* series = parentChart_->Series(t);
                const TChartAxis* mandatory = series->MandatoryAxis();
                if (series->Active() && mandatory != nullptr && mandatory->Horizontal() != horizontal_ &&
                    series->AssociatedToAxis(this) && series->Count() <= maxNumLabels) {
                    step = std::max(step, 1.0);
                    break;
                }
            }
        }
    }
    if (labelsSeparation_ > 0) {
        // A base between 0 and 1 grows the step by its inverse. A step so
        // small that the 1-2-5 rule cannot grow it (a subnormal number)
        // doubles instead, so the loop always ends.
        const double logGrowth = logarithmicBase_ > 1 ? logarithmicBase_ : 1.0 / logarithmicBase_;
        auto grow = [&](double value) {
            const double next = logarithmic_ ? value * logGrowth : NextStep(value);
            return next > value ? next : (value > 0 ? value * 2 : 1.0);
        };
        // The count starts above the limit so the loop body always runs once; a division too large
        // for an int just grows the step.
        long long count = maxNumLabels + 1LL;
        do {
            const double q = scaleRange_ / step;
            if (std::fabs(q) < 2147483647.0) {
                count = RoundPx(q);
                if (count > maxNumLabels) {
                    step = grow(step);
                }
            } else {
                step = grow(step);
            }
        } while (count > maxNumLabels && step <= scaleRange_ && !std::isinf(step));
    }
    if (std::isinf(step)) {
        return scaleRange_;
    }
    return std::max(MinAxisIncrement, step);
}

// Date-time steps start at the desired increment (at least a microsecond) and are raised so no
// more than a million labels are needed, e.g. a 10-day range starts at 10/1e6 days. They then grow
// through the date-time table from a second, through 1-2-5 below it, and by doubling from a year.
double TChartAxis::CalcDateTimeIncrement(int maxNumLabels) const
{
    double step = std::max(kOneMicrosecond, desiredIncrement_);
    if (step > 0 && maxNumLabels > 0) {
        if (scaleRange_ / step > 1e6) {
            step = scaleRange_ / 1e6;
        }
        int count = 0;
        do {
            count = RoundPx(scaleRange_ / step);
            if (count > maxNumLabels) {
                double next = step * 2;
                if (step < kOneYear) {
                    next = step >= kOneSecond ? NextDateTimeStep(step) : NextStep(step);
                }
                step = next > step ? next : step * 2;
            }
        } while (count > maxNumLabels);
    }
    return std::max(kOneMicrosecond, step);
}

// The power of the base nearest to the value in log terms, e.g. base 10 and 300 gives 10^2 = 100.
double TChartAxis::RoundLogPower(double value) const
{
    return std::pow(logarithmicBase_, RoundPx(std::log(value) / std::log(logarithmicBase_)));
}

// Text for a value label. Date-time axes format non-negative values with the explicit format, or a
// default chosen from the range; negative dates give empty text. Others use AxisValuesFormat.
// OnGetAxisLabel may then rewrite the text (with no series and index -1), and multi-line labels
// turn spaces into line breaks.
AnsiString TChartAxis::LabelValue(double value)
{
    AnsiString text;
    if (axisDateTime_) {
        if (value >= 0) {
            const AnsiString pattern = dateTimeFormat_.empty() ? DateTimeDefaultFormat(scaleRange_) : dateTimeFormat_;
            DateTimeToString(text, pattern, value);
        }
    } else {
        text = FormatFloat(axisValuesFormat_, value);
    }
    if (parentChart_ != nullptr && parentChart_->OnGetAxisLabel.Assigned()) {
        parentChart_->OnGetAxisLabel(this, nullptr, -1, text);
    }
    if (labelsMultiLine_) {
        std::replace(text.begin(), text.end(), ' ', TeeLineSeparator);
    }
    return text;
}

// --- Settings ----------------------------------------------------------------

namespace {

// Stores and repaints only on a real change; with no chart only the store happens.
template <class T>
void StoreAndRepaint(TCustomAxisPanel* chart, T& field, T value)
{
    if (field != value) {
        field = value;
        if (chart != nullptr) {
            chart->Invalidate();
        }
    }
}

}  // namespace

// While the chart loads, the per-end flags keep their own streamed values; otherwise both ends
// follow the overall flag.
void TChartAxis::SetAutomatic(bool value)
{
    StoreAndRepaint(parentChart_, automatic_, value);
    if (parentChart_ == nullptr || !parentChart_->HasState(csLoading)) {
        automaticMinimum_ = value;
        automaticMaximum_ = value;
    }
}

// Fixing one end makes the axis non-automatic; freeing it makes the axis automatic only when the
// other end is free too.
void TChartAxis::SetAutomaticMaximum(bool value)
{
    StoreAndRepaint(parentChart_, automaticMaximum_, value);
    if (!value) {
        automatic_ = false;
    } else if (automaticMinimum_) {
        automatic_ = true;
    }
}

void TChartAxis::SetAutomaticMinimum(bool value)
{
    StoreAndRepaint(parentChart_, automaticMinimum_, value);
    if (!value) {
        automatic_ = false;
    } else if (automaticMaximum_) {
        automatic_ = true;
    }
}

// Negative increments throw; 0 means automatic, since the step code uses a desired increment only
// when it is above 0.
void TChartAxis::SetDesiredIncrement(double value)
{
    if (value < 0) {
        throw AxisException(TeeMsg_AxisIncrementNeg);
    }
    StoreAndRepaint(parentChart_, desiredIncrement_, value);
}

// A maximum below the minimum throws, except while reading a stream, where the minimum may arrive
// after the maximum.
void TChartAxis::SetMaximum(double value)
{
    if (value < minimum_ && (parentChart_ == nullptr || !parentChart_->HasState(csReading))) {
        throw AxisException(TeeMsg_AxisMaxMin);
    }
    StoreAndRepaint(parentChart_, maximum_, value);
}

void TChartAxis::SetMinimum(double value)
{
    if (value > maximum_ && (parentChart_ == nullptr || !parentChart_->HasState(csReading))) {
        throw AxisException(TeeMsg_AxisMinMax);
    }
    StoreAndRepaint(parentChart_, minimum_, value);
}

// Switching on is refused for date-time axes, and refused after a fresh range calculation when
// either end is negative; zero is allowed, and LogLabels replaces it.
void TChartAxis::SetLogarithmic(bool value)
{
    if (value) {
        if (IsDateTime()) {
            throw AxisException(TeeMsg_AxisLogDateTime);
        }
        AdjustMaxMin();
        if (scaleMinimum_ < 0 || scaleMaximum_ < 0) {
            throw AxisException(TeeMsg_AxisLogNotPositive);
        }
    }
    StoreAndRepaint(parentChart_, logarithmic_, value);
    SetCalcPosValue();
}

// A base of 1, zero or a negative base throws; bases between 0 and 1 are allowed and grow steps by
// their inverse.
void TChartAxis::SetLogarithmicBase(double value)
{
    if (value == 1 || value <= 0) {
        throw AxisException(TeeMsg_AxisLogBase);
    }
    StoreAndRepaint(parentChart_, logarithmicBase_, value);
}

// Negative separation throws; 0 turns off the step growth loop and the label overlap check.
void TChartAxis::SetLabelsSeparation(int value)
{
    if (value < 0) {
        throw AxisException(TeeMsg_AxisLabelSep);
    }
    StoreAndRepaint(parentChart_, labelsSeparation_, value);
}

void TChartAxis::SetInverted(bool value)
{
    StoreAndRepaint(parentChart_, inverted_, value);
}

// Orientation picks which of the two conversions CalcPosValue uses, so the functions are chosen
// again.
void TChartAxis::SetHorizontal(bool value)
{
    StoreAndRepaint(parentChart_, horizontal_, value);
    SetCalcPosValue();
}

// The depth flag is set quietly, with no repaint, and the conversions switch to depth positions.
void TChartAxis::SetIsDepthAxis(bool value)
{
    isDepthAxis_ = value;
    SetCalcPosValue();
}

// --- Pens, title, depth axis ---------------------------------------------------

const TTypeInfo& EnumTypeInfo(TAxisLabelStyle)
{
    // Order must match TAxisLabelStyle; talAuto lets CalcLabelStyle pick a style from the series.
    static const TTypeInfo info =
        MakeEnumTypeInfo("TAxisLabelStyle", {"talAuto", "talNone", "talValue", "talMark", "talText"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TAxisLabelAlign)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TAxisLabelAlign", {"alDefault", "alOpposite"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TPenLineMode)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TPenLineMode", {"lmLine", "lmCylinder", "lmRectangle"});
    return info;
}

// The axis line defaults to 2 px wide, matching the published default.
TChartAxisPen::TChartAxisPen(const TNotifyEvent& onChange) : TChartPen(onChange)
{
    SetWidth(2);
}

void TChartAxisPen::Publish(TPublisher<TChartAxisPen>& p)
{
    // LineMode selects between a line, a cylinder and a box for the axis line.
    p.Property("LineMode", &TChartAxisPen::LineMode, &TChartAxisPen::SetLineMode).Default(lmLine);
    p.Property("Width", &TChartAxisPen::Width, &TChartAxisPen::SetWidth).Default(2);
}

// The line mode is copied before the inherited pen settings.
void TChartAxisPen::Assign(TPersistent* source)
{
    if (auto* pen = dynamic_cast<TChartAxisPen*>(source)) {
        lineMode_ = pen->lineMode_;
    }
    inherited::Assign(source);
}

void TChartAxisPen::SetLineMode(TPenLineMode value)
{
    if (lineMode_ != value) {
        lineMode_ = value;
        Changed();
    }
}

// Starts as clDefault, which DrawGrids replaces with a fixed colour when drawing.
TAxisGridPen::TAxisGridPen(const TNotifyEvent& onChange) : TDottedGrayPen(onChange)
{
    SetColor(clDefault);
}

void TAxisGridPen::Publish(TPublisher<TAxisGridPen>& p)
{
    p.Color("Color", &TAxisGridPen::Color, &TAxisGridPen::SetColor).Default(clDefault);
    p.Property("DrawEvery", &TAxisGridPen::DrawEvery, &TAxisGridPen::SetDrawEvery).Default(1);
    // ZPosition is a percentage of the depth where the grid's depth line ends in 3D.
    p.Property("ZPosition", &TAxisGridPen::ZPosition, &TAxisGridPen::SetZPosition).Stored(&TAxisGridPen::IsZStored);
}

// Centering, draw-every and z position are copied before the inherited pen settings.
void TAxisGridPen::Assign(TPersistent* source)
{
    if (auto* pen = dynamic_cast<TAxisGridPen*>(source)) {
        centered_ = pen->centered_;
        drawEvery_ = pen->drawEvery_;
        zPosition_ = pen->zPosition_;
    }
    inherited::Assign(source);
}

void TAxisGridPen::SetCentered(bool value)
{
    if (centered_ != value) {
        centered_ = value;
        Changed();
    }
}

// DrawGrids treats values below 1 as 1.
void TAxisGridPen::SetDrawEvery(int value)
{
    if (drawEvery_ != value) {
        drawEvery_ = value;
        Changed();
    }
}

// Changes report through the pen's change event, which repaints the axis.
void TAxisGridPen::SetZPosition(double value)
{
    if (zPosition_ != value) {
        zPosition_ = value;
        Changed();
    }
}

// Axis titles start transparent, with no background box.
TChartAxisTitle::TChartAxisTitle(TCustomTeePanel* chart) : TTeeCustomShape(chart)
{
    InitTransparent(true);
}

void TChartAxisTitle::Publish(TPublisher<TChartAxisTitle>& p)
{
    p.Property("Angle", &TChartAxisTitle::Angle, &TChartAxisTitle::SetAngle).Stored(&TChartAxisTitle::IsAngleStored);
    p.Property("Bevel", &TChartAxisTitle::Bevel, &TChartAxisTitle::SetBevel).Default(bvNone);
    p.Property("BevelWidth", &TChartAxisTitle::BevelWidth, &TChartAxisTitle::SetBevelWidth).Default(2);
    p.Property("Brush", &TChartAxisTitle::Brush, &TChartAxisTitle::SetBrush);
    p.Property("Caption", &TChartAxisTitle::Caption, &TChartAxisTitle::SetCaption);
    p.Property("Color", &TChartAxisTitle::Color, &TChartAxisTitle::SetColor).Default(clWhite);
    p.Property("Font", &TChartAxisTitle::Font, &TChartAxisTitle::SetFont);
    p.Property("Gradient", &TChartAxisTitle::Gradient, &TChartAxisTitle::SetGradient)
        .Stored([](TChartAxisTitle* title) { return title->GradientIfAny() != nullptr; });
    p.Property("Pen", &TChartAxisTitle::Pen, &TChartAxisTitle::SetPen);
    p.Property("Picture", &TChartAxisTitle::Picture, &TChartAxisTitle::SetPicture).Stored([](TChartAxisTitle* title) {
        return title->PictureIfAny() != nullptr;
    });
    p.Property("RoundSize", &TChartAxisTitle::RoundSize, &TChartAxisTitle::SetRoundSize).Default(16);
    p.Property("Shadow", &TChartAxisTitle::Shadow, &TChartAxisTitle::SetShadow).Stored([](TChartAxisTitle* title) {
        return title->Shadow() != nullptr;
    });
    p.Property("ShapeStyle", &TChartAxisTitle::ShapeStyle, &TChartAxisTitle::SetShapeStyle).Default(fosRectangle);
    p.Property("Transparency", &TChartAxisTitle::Transparency, &TChartAxisTitle::SetTransparency).Default(0);
    p.Property("Transparent", &TChartAxisTitle::Transparent, &TChartAxisTitle::SetTransparent)
        .Stored(&TChartAxisTitle::IsTransparentStored);
    p.Property("Visible", &TChartAxisTitle::Visible, &TChartAxisTitle::SetVisible).Default(true);
}

// Angle and caption are copied before the shape settings.
void TChartAxisTitle::Assign(TPersistent* source)
{
    if (auto* title = dynamic_cast<TChartAxisTitle*>(source)) {
        angle_ = title->angle_;
        caption_ = title->caption_;
    }
    inherited::Assign(source);
}

// Angles are kept modulo 360, e.g. 450 becomes 90; in C++ a negative angle keeps its sign, so -90
// stays -90.
void TChartAxisTitle::SetAngle(int value)
{
    Store(angle_, value % 360);
}

void TChartAxisTitle::SetCaption(const AnsiString& value)
{
    Store(caption_, value);
}

// ShapeBounds is filled in when the title is drawn. An unrotated title tests that rectangle, and a
// rotated one tests the rectangle turned by the angle.
bool TChartAxisTitle::Clicked(int x, int y) const
{
    if (!Visible() || caption_.empty()) {
        return false;
    }
    if (angle_ == 0) {
        return PointInRect(ShapeBounds, x, y);
    }
    const std::array<TPoint, 4> corners = RectToFourPoints(ShapeBounds, angle_);
    return PointInPolygon(TPoint{x, y}, corners);
}

// --- Custom labels -------------------------------------------------------------

TAxisItem::TAxisItem(TCustomTeePanel* chart) : TTeeCustomShape(chart)
{
    // Custom axis labels start transparent like titles.
    InitTransparent(true);
}

void TAxisItem::Publish(TPublisher<TAxisItem>& p)
{
    p.Property("Bevel", &TAxisItem::Bevel, &TAxisItem::SetBevel).Default(bvNone);
    p.Property("BevelWidth", &TAxisItem::BevelWidth, &TAxisItem::SetBevelWidth).Default(2);
    p.Property("Color", &TAxisItem::Color, &TAxisItem::SetColor).Default(clWhite);
    p.Property("Font", &TAxisItem::Font, &TAxisItem::SetFont);
    p.Property("ShapeStyle", &TAxisItem::ShapeStyle, &TAxisItem::SetShapeStyle).Default(fosRectangle);
    p.Property("Text", &TAxisItem::Text, &TAxisItem::SetText);
    p.Property("Transparency", &TAxisItem::Transparency, &TAxisItem::SetTransparency).Default(0);
    p.Property("Transparent", &TAxisItem::Transparent, &TAxisItem::SetTransparent)
        .Stored(&TAxisItem::IsTransparentStored);
    p.Property("Value", &TAxisItem::Value, &TAxisItem::SetValue);
}

// Value and text are copied before the shape settings.
void TAxisItem::Assign(TPersistent* source)
{
    if (auto* item = dynamic_cast<TAxisItem*>(source)) {
        value_ = item->value_;
        text_ = item->text_;
    }
    inherited::Assign(source);
}

void TAxisItem::SetValue(double value)
{
    Store(value_, value);
}

void TAxisItem::SetText(const AnsiString& value)
{
    Store(text_, value);
}

// The shared format for custom labels is transparent by default.
TAxisItems::TAxisItems(TChartAxis* axis)
    : axis_(axis), format_(std::make_unique<TTeeShape>(axis != nullptr ? axis->ParentChart() : nullptr))
{
    format_->SetTransparent(true);
}

TAxisItems::~TAxisItems() = default;

// Adding any item switches the list off Automatic, which makes the axis draw these items instead
// of computed labels. EmitLabel switches it back on for the labels it records itself.
TAxisItem* TAxisItems::Add(double value)
{
    Automatic = false;
    auto item = std::make_unique<TAxisItem>(axis_ != nullptr ? axis_->ParentChart() : nullptr);
    item->Owner = this;
    item->SetTransparent(true);
    item->SetValue(value);
    items_.push_back(std::move(item));
    return items_.back().get();
}

// The text is set after the value, on an item that Add has already listed.
TAxisItem* TAxisItems::Add(double value, const AnsiString& text)
{
    TAxisItem* item = Add(value);
    item->SetText(text);
    return item;
}

// Removing items repaints the chart; the Automatic flag is left as it is.
void TAxisItems::Clear()
{
    items_.clear();
    if (axis_ != nullptr && axis_->ParentChart() != nullptr) {
        axis_->ParentChart()->Invalidate();
    }
}

// Copies the format and rebuilds the items through Add, so copying any item leaves Automatic off.
void TAxisItems::CopyFrom(TAxisItems* other)
{
    format_->Assign(other->format_.get());
    Clear();
    for (const auto& item : other->items_) {
        (void)Add(item->Value(), item->Text());
    }
}

// Out-of-range indexes throw EListError.
TAxisItem* TAxisItems::Get(int index) const
{
    if (index < 0 || index >= Count()) {
        throw EListError(::Format("List index out of bounds (%d)", index));
    }
    return items_[static_cast<std::size_t>(index)].get();
}

// Depth axes start hidden and convert with depth positions.
TChartDepthAxis::TChartDepthAxis(TCollection* collection) : TChartAxis(collection)
{
    SetVisible(false);
    SetIsDepthAxis(true);
}

// Values when any active series has a spread of Z values; otherwise text, i.e. series titles per
// slot.
TAxisLabelStyle TChartDepthAxis::InternalCalcLabelStyle()
{
    if (ParentChart() != nullptr) {
        for (int t = 0; t < ParentChart()->SeriesCount(); ++t) {
            TChartSeries* series = ParentChart()->Series(t);
            if (series->Active() && series->MaxZValue() != series->MinZValue()) {
                return talValue;
            }
        }
    }
    return talText;
}

// Both depth axes invert together. The base version is used on the other one so this override does
// not call itself back.
void TChartDepthAxis::SetInverted(bool value)
{
    inherited::SetInverted(value);
    if (ParentChart() != nullptr) {
        TChartAxes& axes = ParentChart()->AxesList();
        TChartAxis* other = axes.Depth() == this ? axes.DepthTop() : axes.Depth();
        if (other != nullptr && other != this) {
            other->TChartAxis::SetInverted(value);
        }
    }
}

// --- Labels ------------------------------------------------------------------

TAxisLabelStyle TChartAxis::CalcLabelStyle()
{
    // An explicit style wins; talAuto asks InternalCalcLabelStyle.
    return labelStyle_ == talAuto ? InternalCalcLabelStyle() : labelStyle_;
}

// talNone when no active series uses the axis, otherwise talValue. It becomes talText as soon as a
// series whose mandatory axis lies across this one has any non-empty label.
TAxisLabelStyle TChartAxis::InternalCalcLabelStyle()
{
    TAxisLabelStyle result = talNone;
    if (parentChart_ == nullptr) {
        return result;
    }
    for (int t = 0; t < parentChart_->SeriesCount(); ++t) {
        TChartSeries* series = parentChart_->Series(t);
        if (!series->Active() || !series->AssociatedToAxis(this)) {
            continue;
        }
        result = talValue;
        const TChartAxis* mandatory = series->MandatoryAxis();
        if (mandatory != nullptr && mandatory->Horizontal() != horizontal_) {
            for (int i = 0; i < series->Labels().Count(); ++i) {
                if (!series->Labels().Labels(i).empty()) {
                    return talText;
                }
            }
        }
    }
    return result;
}

// Widest label the axis may draw. Custom items are measured in their own fonts, and the canvas is
// left with the last item's font. Values measure both end labels without OnGetAxisLabel, with the
// handler restored even on an exception, plus one space. Marks and text use the chart's widest.
int TChartAxis::MaxLabelsWidth()
{
    if (parentChart_ == nullptr) {
        return 0;
    }
    if (!items_->Automatic) {
        int result = 0;
        for (int t = 0; t < items_->Count(); ++t) {
            TAxisItem* item = items_->Get(t);
            if (parentChart_->Canvas() != nullptr) {
                parentChart_->Canvas()->AssignFont(item->Font());
            }
            int lines = 0;
            result = std::max(result, parentChart_->MultiLineTextWidth(item->Text(), lines));
        }
        return result;
    }
    switch (CalcLabelStyle()) {
    case talValue: {
        double lo = scaleMinimum_;
        double hi = scaleMaximum_;
        // When exact dates or round first labels apply, the ends measured are truncated to
        // multiples of the increment, as the labels will be drawn.
        if ((IsDateTime() && exactDateTime_) || roundFirstLabel_) {
            const double inc = CalcIncrement();
            if (inc != 0) {
                lo = std::trunc(scaleMinimum_ / inc) * inc;
                hi = std::trunc(scaleMaximum_ / inc) * inc;
            }
        }
        auto saved = parentChart_->OnGetAxisLabel;
        parentChart_->OnGetAxisLabel = nullptr;
        int lines = 0;
        int result = 0;
        try {
            result = std::max(parentChart_->MultiLineTextWidth(LabelValue(hi), lines),
                              parentChart_->MultiLineTextWidth(LabelValue(lo), lines));
        } catch (...) {
            parentChart_->OnGetAxisLabel = saved;
            throw;
        }
        parentChart_->OnGetAxisLabel = saved;
        return result + parentChart_->MultiLineTextWidth(" ", lines);
    }
    case talMark: return parentChart_->MaxMarkWidth();
    case talText: return parentChart_->MaxTextWidth();
    default: return 0;
    }
}

// Exact calendar stepping applies only on date-time axes with exact dates on, and only for steps
// of half a month or more; smaller steps add plainly.
void TChartAxis::IncDecDateTime(bool increment, double& value, double anIncrement, int step) const
{
    TeeDateTimeIncrement(exactDateTime_ && axisDateTime_ && step >= dtHalfMonth, increment, value, anIncrement,
                         static_cast<TDateTimeStep>(step));
}

// Draws this frame's labels and collects tick positions. Custom items are drawn when present.
// Otherwise last frame's recorded labels are dropped, the font set, the increment found, and the
// style picks value, mark, text or depth labels.
void TChartAxis::DrawLabels()
{
    if (!items_->Automatic) {
        CustomItemLabels();
        return;
    }
    if (items_->Count() > 0) {
        // Last frame's labels; nothing of this frame asks for a repaint.
        const bool saved = parentChart_->RepaintEnabled;
        parentChart_->RepaintEnabled = false;
        items_->Clear();
        parentChart_->RepaintEnabled = saved;
    }
    const TAxisLabelStyle style = CalcLabelStyle();
    if (style == talNone) {
        return;
    }
    TCanvas3D* canvas = parentChart_->Canvas();
    if (canvas != nullptr) {
        canvas->AssignFont(labelsFont_.get());
    }
    const double inc = CalcIncrement();
    int idx = dtNone;
    // On exact date-time axes with a desired increment, the step table index starts at that
    // increment and moves up until it covers the computed increment, stopping at one year.
    if (axisDateTime_ && exactDateTime_ && desiredIncrement_ != 0) {
        idx = FindDateTimeStep(desiredIncrement_);
        if (idx != dtNone) {
            while (inc > DateTimeStep[idx] && idx != dtOneYear) {
                ++idx;
            }
        }
    }
    // Nothing is drawn without a positive step (or a month-to-year date step), or with a reversed
    // scale.
    if (!((inc > 0 || (idx >= dtHalfMonth && idx <= dtOneYear)) && scaleMaximum_ >= scaleMinimum_)) {
        return;
    }
    switch (style) {
    case talValue:
        // A handler for the next axis label that produces any label replaces the built-in value
        // labels.
        if (!(parentChart_->OnGetNextAxisLabel.Assigned() && EventLabels())) {
            if (logarithmic_ && desiredIncrement_ == 0) {
                LogLabels();
            } else {
                LinearLabels(inc, idx);
            }
        }
        break;
    case talMark: SeriesLabels(style); break;
    case talText:
        if (isDepthAxis_) {
            DepthLabels();
        } else {
            SeriesLabels(style);
        }
        break;
    default: break;
    }
}

// Walks from the maximum down to the minimum by the increment. A pass that would make 10000 or
// more labels makes none. Example: maximum 97 and increment 10 with round first labels start at 90
// and go down.
void TChartAxis::LinearLabels(double inc, int idx)
{
    if (std::fabs(scaleRange_ / inc) >= 10000) {
        return;
    }
    double tmp = scaleMaximum_ / inc;
    // Exact dates of a day or more start at a rounded date. Equal-looking ends, or round first
    // labels off, start at the maximum itself; otherwise the maximum is truncated to a multiple of
    // the increment.
    if (axisDateTime_ && exactDateTime_ && idx != dtNone && idx >= dtOneDay) {
        tmp = TeeRoundDate(scaleMaximum_, static_cast<TDateTimeStep>(idx));
    } else if (FloatToStr(scaleMinimum_) == FloatToStr(scaleMaximum_) || !roundFirstLabel_) {
        tmp = scaleMaximum_;
    } else {
        tmp = std::trunc(tmp) * inc;
    }
    // Date rounding may land past the maximum, so the start steps back until it is on the scale.
    while (tmp > scaleMaximum_) {
        IncDecDateTime(false, tmp, inc, idx);
    }
    // When the range is zero, or the step is too small to change the printed value, a single label
    // is drawn so the loop cannot run on without end.
    if (rangeIsZero_ || std::fabs(scaleMaximum_ - scaleMinimum_) < 1e-10 || FloatToStr(tmp) == FloatToStr(tmp - inc)) {
        EmitValue(tmp, idx, 0);
        return;
    }
    // For a non-negative minimum the lower bound sits a little below it, so rounding errors do not
    // drop the minimum's own label.
    const double lower =
        scaleMinimum_ >= 0 ? (scaleMinimum_ - MinAxisIncrement) / (1.0 + MinAxisIncrement) : scaleMinimum_;
    while (tmp >= lower) {
        EmitValue(tmp, idx, 0);
        IncDecDateTime(false, tmp, inc, idx);
    }
}

// Labels at powers of the base from the nearest power to the minimum. Example: base 10 over
// 1..1000 gives 1, 10, 100, 1000. A non-positive minimum is replaced in the scale itself. When no
// power falls in the range, linear steps of start/base are used instead.
void TChartAxis::LogLabels()
{
    if (scaleMinimum_ == scaleMaximum_) {
        return;
    }
    double start = 0;
    if (scaleMinimum_ <= 0) {
        scaleMinimum_ = scaleMinimum_ == 0 ? 0.1 : RoundLogPower(MinAxisRange);
        start = scaleMinimum_;
    } else {
        start = RoundLogPower(scaleMinimum_);
    }
    const bool minorGrid = minorGrid_->Visible();
    // With a minor grid, one tick is added below the first power so the minor lines of the partial
    // decade at the bottom have a start.
    if (minorGrid) {
        double first = start;
        if (first >= scaleMinimum_) {
            first = std::pow(logarithmicBase_, std::log(scaleMinimum_) / std::log(logarithmicBase_) - 1);
        }
        if (first < scaleMinimum_) {
            AddTick(CalcPosValue(first));
        }
    }
    // Like the linear loop, a pass that would make 10000 labels or more
    // (a base barely above 1, a step far below the range) makes none.
    constexpr double kMaxLabels = 10000;
    const bool fewSteps = start > 0 && std::log(scaleMaximum_ / start) / std::log(logarithmicBase_) < kMaxLabels;
    if (logarithmicBase_ > 1 && fewSteps) {
        bool emitted = false;
        for (double v = start; v <= scaleMaximum_; v *= logarithmicBase_) {
            if (v >= scaleMinimum_) {
                EmitValue(v, dtNone, 0);
                emitted = true;
            }
        }
        const double d = std::pow(logarithmicBase_, std::log(start) / std::log(logarithmicBase_) - 1);
        if (!emitted && d > 0 && (scaleMaximum_ - start) / d < kMaxLabels) {
            for (double v = start; v <= scaleMaximum_; v += d) {
                if (v >= scaleMinimum_) {
                    EmitValue(v, dtNone, 0);
                }
            }
        }
    }
    // With a minor grid, a start past the maximum still gets a tick, so the partial decade has
    // minor lines.
    if (minorGrid && start > scaleMaximum_) {
        AddTick(CalcPosValue(start));
    }
}

// Returns whether the handler supplied labels; a stop on the very first call returns false, and
// the built-in labels are drawn. Values off the scale by more than 1e-7 end the loop.
bool TChartAxis::EventLabels()
{
    constexpr int kMaxEventLabel = 2000;
    // Stop is set once: a handler that clears it keeps the loop going until
    // it sets it again, gives a value off the scale or label 2000 is out.
    double tmp = scaleMinimum_;
    bool stop = true;
    for (int i = 0;; ++i) {
        parentChart_->OnGetNextAxisLabel(this, i, tmp, stop);
        if (stop) {
            return i != 0;
        }
        if (tmp < scaleMinimum_ - 1e-7 || tmp > scaleMaximum_ + 1e-7) {
            return true;
        }
        EmitValue(tmp, dtNone, 0);
        if (i >= kMaxEventLabel) {
            return true;
        }
    }
}

// Labels strictly inside the axis span are kept unless LabelsOnAxis allows the ends too. The tick
// is added here only when ticks are not limited to labels; otherwise EmitLabel adds it.
void TChartAxis::EmitValue(double value, int, double)
{
    const int p = CalcPosValue(value);
    if (labelsOnAxis_ || (p > startPixel_ && p < endPixel_)) {
        if (!tickOnLabelsOnly_) {
            AddTick(p);
        }
        if (labels_) {
            EmitLabel(p, LabelValue(value), nullptr, value);
        }
    }
}

// Covers the union of visible index ranges of the series on this axis. At each index the first
// series with non-empty text (after OnGetAxisLabel) gives the label and its value along the axis.
// With separation on, a label is drawn only if it clears the previous one.
void TChartAxis::SeriesLabels(TAxisLabelStyle style)
{
    std::vector<TChartSeries*> labelSeries;
    int first = 2147483647;
    int last = -1;
    for (int t = 0; t < parentChart_->SeriesCount(); ++t) {
        TChartSeries* series = parentChart_->Series(t);
        if (series->Active() && series->AssociatedToAxis(this)) {
            labelSeries.push_back(series);
            series->CalcFirstLastVisibleIndex();
            if (series->FirstValueIndex() != -1) {
                first = std::min(first, series->FirstValueIndex());
            }
            last = std::max(last, series->LastValueIndex());
        }
    }
    if (first == 2147483647) {
        return;
    }
    TCanvas3D* canvas = parentChart_->Canvas();
    bool along = horizontal_;
    if (labelsAngle_ == 90 || labelsAngle_ == 270) {
        along = !along;
    }
    int previous = -1;
    int previousHalf = 0;
    bool drawnOne = false;
    for (int t = first; t <= last; ++t) {
        AnsiString text;
        double value = 0;
        bool found = false;
        for (TChartSeries* series : labelSeries) {
            if (t < series->FirstValueIndex() || t > series->LastValueIndex()) {
                continue;
            }
            // Mark texts come with the series marks; until then a mark
            // label reads as the point label.
            text = series->GetXLabel(t);
            (void)style;
            if (parentChart_->OnGetAxisLabel.Assigned()) {
                parentChart_->OnGetAxisLabel(this, series, t, text);
            }
            if (!text.empty()) {
                value = horizontal_ ? series->XValues()->Value(t) : series->YValues()->Value(t);
                found = true;
                break;
            }
        }
        if (!found || value < scaleMinimum_ || value > scaleMaximum_) {
            continue;
        }
        const int p = CalcPosValue(value);
        if (!tickOnLabelsOnly_) {
            AddTick(p);
        }
        if (!labels_) {
            continue;
        }
        // The size compared is the width along the axis, or the font height times the lines when
        // labels run across it.
        int lines = 0;
        int size = parentChart_->MultiLineTextWidth(text, lines);
        if (!along) {
            size = parentChart_->FontHeight() * lines;
        }
        if (labelsSeparation_ != 0 && drawnOne) {
            // Example: 40 px text, separation 10 percent gives (40 + 8) / 2 = 24. With the
            // previous label at 100 with half-size 20, a label at 150 fits because 150 - 24 >=
            // 120.
            size = (size + static_cast<int>(std::trunc(size * 0.02 * labelsSeparation_))) / 2;
            const bool fits = p >= previous ? p - size >= previous + previousHalf : p + size <= previous - previousHalf;
            if (fits) {
                EmitLabel(p, text, nullptr, value);
                previous = p;
                previousHalf = size;
            }
        } else {
            EmitLabel(p, text, nullptr, value);
            previous = p;
            previousHalf = size / 2;
            drawnOne = true;
        }
    }
    (void)canvas;
}

// One label per integer slot on the scale, at the slot's centre (maximum - t - 0.5), titled after
// the t-th active legend series.
void TChartAxis::DepthLabels()
{
    if (parentChart_->CountActiveSeries() == 0) {
        return;
    }
    for (int t = static_cast<int>(std::trunc(scaleMinimum_)); t <= static_cast<int>(std::trunc(scaleMaximum_)); ++t) {
        const double v = scaleMaximum_ - t - 0.5;
        const int p = CalcYPosValue(v);
        if (!tickOnLabelsOnly_) {
            AddTick(p);
        }
        if (labels_) {
            AnsiString text = parentChart_->SeriesTitleLegend(t, true);
            if (parentChart_->OnGetAxisLabel.Assigned()) {
                parentChart_->OnGetAxisLabel(this, nullptr, t, text);
            }
            EmitLabel(p, text, nullptr, v);
        }
    }
}

// Items outside the axis's set minimum and maximum are skipped; these are the stored limits, not
// the rounded scale. Items with no text show their formatted value.
void TChartAxis::CustomItemLabels()
{
    for (int t = 0; t < items_->Count(); ++t) {
        TAxisItem* item = items_->Get(t);
        if (item->Value() < minimum_ || item->Value() > maximum_) {
            continue;
        }
        const int p = CalcPosValue(item->Value());
        if (!tickOnLabelsOnly_) {
            AddTick(p);
        }
        if (item->Visible()) {
            EmitLabel(p, item->Text().empty() ? LabelValue(item->Value()) : item->Text(), item, item->Value());
        }
    }
}

// Draws one label at pos. Automatic labels are recorded as items so the next frame can clear them;
// Add switches Automatic off, so it is set back. Depth labels are placed across the depth.
// Alternating labels move every other one a row further out.
void TChartAxis::EmitLabel(int pos, const AnsiString& text, TTeeCustomShape* shape, double value)
{
    if (tickOnLabelsOnly_) {
        AddTick(pos);
    }
    TCanvas3D* canvas = parentChart_->Canvas();
    if (canvas == nullptr) {
        return;
    }
    if (shape != nullptr) {
        canvas->AssignFont(shape->Font());
    } else if (items_->Automatic) {
        // The label joins the items of this frame; the canvas keeps the labels font.
        shape = items_->Add(value, text);
        // Restores Automatic, which Add has just turned off, so the axis keeps computing its
        // labels.
        items_->Automatic = true;
    } else {
        canvas->AssignFont(items_->Format()->Font());
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetStyle(bsClear);
    const int fontHeight = parentChart_->FontHeight();
    if (isDepthAxis_) {
        canvas->SetTextAlign(static_cast<UINT>(DepthAxisAlign()));
        int z = pos;
        if (canvas->View3DOptions() != nullptr &&
            (canvas->View3DOptions()->Rotation() == 360 || canvas->View3DOptions()->Orthogonal())) {
            z += fontHeight / 2;
        }
        // On the near side, depth labels sit 2 px plus half a "W" outside the label position.
        const int x = otherSide_ ? labelsPos_ : labelsPos_ - 2 - canvas->TextWidth(AnsiString("W")) / 2;
        DrawAxisLabel(x, DepthAxisPos(), labelsAngle_, text, shape, z);
        return;
    }
    int row = labelsPos_;
    if (labelsAlternate_) {
        if (!alternateRow_) {
            if (horizontal_) {
                // The alternate row moves one font height outward on horizontal axes, or one
                // widest-label width on vertical ones.
                row = otherSide_ ? labelsPos_ - fontHeight : labelsPos_ + fontHeight;
            } else {
                row = otherSide_ ? labelsPos_ + MaxLabelsWidth() : labelsPos_ - MaxLabelsWidth();
            }
        }
        // Flips each label, so rows alternate; Draw resets the starting row every frame.
        alternateRow_ = !alternateRow_;
    }
    if (horizontal_) {
        DrawAxisLabel(pos, row, labelsAngle_, text, shape, 0);
    } else {
        DrawAxisLabel(row, pos, labelsAngle_, text, shape, 0);
    }
}

namespace {

// Alignment flags combine by addition; the bottom flag is added to centre for labels that sit
// above their reference point.
constexpr UINT kAlignLeft = 0;
constexpr UINT kAlignRight = 2;
constexpr UINT kAlignCenter = 6;
constexpr UINT kAlignBottom = 8;

// The label alignment of an axis orientation and side.
UINT SideAlign(bool horizontal, bool otherSide)
{
    // Bottom axis centred, top axis centred on the bottom of the text, left axis right-aligned and
    // right axis left-aligned, so text always reads away from the chart.
    if (horizontal) {
        return otherSide ? kAlignCenter + kAlignBottom : kAlignCenter;
    }
    return otherSide ? kAlignLeft : kAlignRight;
}

// The lines of a label text: separators, plus one for a rest after the last.
int CountLines(const AnsiString& text)
{
    // Counts separators plus one for a trailing piece: "a|b" gives 2, "a|" gives 1, "" gives 0.
    int lines = static_cast<int>(std::count(text.begin(), text.end(), TeeLineSeparator));
    if (!text.empty() && text.back() != TeeLineSeparator) {
        ++lines;
    }
    return lines;
}

}  // namespace

// Draws one possibly multi-line, rotated label. The alignment and a half-line shift come from
// angle and side. The start is moved back by whole lines, since the drawing loop advances a line
// before each piece. Shape bounds are recorded for hit tests and backgrounds, and OnDrawLabel may
// move, rewrite or cancel the label.
void TChartAxis::DrawAxisLabel(int x, int y, int angle, const AnsiString& text, TTeeCustomShape* format, int z)
{
    TCanvas3D* canvas = parentChart_ != nullptr ? parentChart_->Canvas() : nullptr;
    if (canvas == nullptr) {
        return;
    }
    const int h = parentChart_->FontHeight() / 2;
    const bool vertical = !horizontal_;
    UINT align = kAlignLeft;
    switch (angle) {
    case 0:
    case 360:
        if (horizontal_ || labelsAlign_ == alDefault) {
            align = SideAlign(horizontal_, otherSide_);
        } else {
            align = otherSide_ ? kAlignRight : kAlignLeft;
            // With opposite alignment on vertical axes, text is aligned to the far edge of the
            // label area, one label-size away.
            x = otherSide_ ? x + SizeLabels() : x - SizeLabels();
        }
        if (vertical && !isDepthAxis_) {
            y -= h;
        }
        break;
    case 90:
        if (horizontal_) {
            align = SideAlign(false, otherSide_);
            x -= h;
        } else {
            align = SideAlign(true, !otherSide_);
            if (isDepthAxis_) {
                y += h;
            }
        }
        break;
    case 180:
        align = SideAlign(horizontal_, !otherSide_);
        if (vertical) {
            y += h;
        }
        if (isDepthAxis_) {
            y += h;
        }
        break;
    case 270:
        if (horizontal_) {
            align = SideAlign(false, !otherSide_);
            x += h;
        } else {
            align = SideAlign(true, otherSide_);
            if (isDepthAxis_) {
                y += h;
            }
        }
        break;
    case 45:
        align = kAlignLeft;
        if (horizontal_) {
            if (otherSide_) {
                const int d = canvas->TextWidth(AnsiString("Wj"));
                x -= d;
                y -= d;
            } else {
                const int d = RoundPx(canvas->TextWidth(text) * std::sin(45 * TeePiStep));
                x -= d;
                y += d;
            }
        }
        break;
    default: break;
    }

    const int zz = isDepthAxis_ ? z : zPos_;
    int lines = CountLines(text);
    int lineHeight = parentChart_->FontHeight();
    if (angle == 180 || angle == 270) {
        // At 180 and 270 degrees the lines stack the other way, so the line step is negative.
        lineHeight = -lineHeight;
    }
    if (horizontal_) {
        if (angle == 0) {
            // Example: bottom axis, two lines of 12 px: y moves up 12, the loop adds 12 before
            // each piece, so the first line starts at y. On the top axis y moves up 24, so the
            // block ends at y.
            y -= otherSide_ ? lineHeight * lines : lineHeight;
        } else if (angle == 180) {
            y -= otherSide_ ? lineHeight : lineHeight * lines;
        } else if (angle == 90 || angle == 270) {
            x -= RoundPx(lineHeight * 0.5 * (lines + 1));
        }
    } else {
        if (angle == 0 || angle == 180) {
            // Vertical axes centre the block on the tick: one 12 px line moves up 12 and the loop
            // adds 12 back, leaving only the earlier half-line shift.
            y -= RoundPx(lineHeight * 0.5 * (lines + 1));
        } else if (angle == 90) {
            x -= otherSide_ ? lineHeight : lineHeight * lines;
        } else if (angle == 270) {
            x -= otherSide_ ? lineHeight * lines : lineHeight;
        }
    }

    // The title keeps the rectangle it takes, for its hit test.
    if (format != nullptr) {
        // The bounds add half a "W" of margin on each side and are projected into 3D when the
        // label has depth.
        const int w = canvas->TextWidth(AnsiString("W"));
        const int hw = w / 2;
        int n = 0;
        const int width = parentChart_->MultiLineTextWidth(text, n);
        const int height = parentChart_->FontHeight() * n;
        TRect r{x, y + lineHeight, 0, 0};
        UINT a = align;
        if (a >= kAlignBottom) {
            r.top -= height;
            a -= kAlignBottom;
        }
        if (angle == 90) {
            if (a == kAlignCenter) {
                r.left = otherSide_ ? x + height + hw : x + height / 2;
                r.top = y - width / 2 + height + hw;
            } else if (a == kAlignRight) {
                r.left = x + width - w;
                r.top = y + height + w;
            } else {
                r.left = x - height / 2 + hw;
                r.top = y - 2 * height;
            }
        } else if (angle == 180) {
            if (a == kAlignCenter) {
                r.top = align >= kAlignBottom ? y - height : y - 2 * height;
            } else if (a == kAlignRight) {
                r.left = x + width + hw / 2;
                r.top = y - 2 * height;
            } else {
                r.left = x - width;
                r.top = y - 2 * height;
            }
        } else if (angle == 270) {
            if (a == kAlignCenter) {
                r.left = otherSide_ ? x - height / 2 : x - width / 2;
                r.top = y - w;
            } else if (a == kAlignRight) {
                r.top = y - width / 2 - w;
            } else {
                r.left = x - width + w;
                r.top = y + height + w;
            }
        }
        r.right = r.left + width;
        r.bottom = r.top + height;
        if (a == kAlignRight) {
            r.right = r.left;
            r.left -= width;
        } else if (a == kAlignCenter) {
            const int shift = (r.right - r.left) / 2;
            r.left -= shift;
            r.right -= shift;
        }
        r.left -= hw;
        r.right += hw;
        if (zz != 0) {
            r = canvas->CalcRect3D(r, zz);
        }
        format->ShapeBounds = r;
    }
    if (format != nullptr && !format->Transparent()) {
        format->DrawRectRotated(format->ShapeBounds, angle, zz);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetStyle(bsClear);
    }

    canvas->SetTextAlign(align);
    AnsiString rest = text;
    bool drawLabel = true;
    int zArg = zz;
    // The handler may change where and what is drawn, or cancel it; when the text changes, the
    // lines are counted again.
    if (OnDrawLabel.Assigned()) {
        OnDrawLabel(this, x, y, zArg, rest, drawLabel);
        if (drawLabel) {
            lines = CountLines(rest);
        }
    }
    if (drawLabel && lines > 0) {
        for (int line = 0; line < lines; ++line) {
            const size_t end = rest.find(TeeLineSeparator);
            const AnsiString piece = rest.substr(0, end);
            if (angle == 0) {
                y += lineHeight;
                if (labelsExponent_) {
                    DrawExponent(x, y, zArg, piece);
                } else {
                    canvas->TextOut3D(x, y, zArg, piece);
                }
            } else {
                if (angle == 180) {
                    y += lineHeight;
                } else if (angle == 90 || angle == 270) {
                    x += lineHeight;
                }
                canvas->RotateLabel3D(x, y, zArg, piece, angle);
            }
            rest = end == AnsiString::npos ? AnsiString() : rest.substr(end + 1);
        }
    }
    canvas->SetTextAlign(kAlignLeft);
}

// Splits a label at its first E. The exponent is drawn at three quarters of the font size (e.g. 8
// becomes 6), raised half a line. Left-aligned text draws the mantissa first; other alignments
// draw the exponent at x and the mantissa to its left. The font size is restored afterwards.
void TChartAxis::DrawExponent(int x, int y, int z, const AnsiString& line)
{
    TCanvas3D* canvas = parentChart_->Canvas();
    const size_t e = UpperCase(line).find('E');
    if (e == AnsiString::npos) {
        canvas->TextOut3D(x, y, z, line);
        return;
    }
    const AnsiString mantissa = line.substr(0, e);
    const AnsiString exponent = line.substr(e + 1);
    const int h2 = parentChart_->FontHeight() - 1;
    TFont* font = canvas->Font();
    const int size = font->Size();
    if (canvas->GetTextAlign() == kAlignLeft) {
        canvas->TextOut3D(x, y, z, mantissa);
        const int d = canvas->TextWidth(mantissa) + 1;
        font->SetSize(size - size / 4);
        canvas->TextOut3D(x + d, y - h2 / 2 + 2, z, exponent);
    } else {
        font->SetSize(size - size / 4);
        const int d = canvas->TextWidth(exponent) + 1;
        canvas->TextOut3D(x + (canvas->GetTextAlign() == kAlignCenter ? d / 2 : 0), y - h2 / 2 + 2, z, exponent);
        font->SetSize(size);
        canvas->TextOut3D(x - d, y, z, mantissa);
    }
    font->SetSize(size);
}

// --- Drawing -----------------------------------------------------------------

void TChartAxis::Repaint()
{
    // An axis with no chart has nothing to repaint.
    if (parentChart_ != nullptr) {
        parentChart_->Invalidate();
    }
}

// The shared change handler of all axis pens and the label font.
void TChartAxis::PenChanged(TObject*)
{
    Repaint();
}

// Draws the title, labels, ticks, grid and line. Date-time mode is evaluated each draw. The axis
// position comes from the rectangle edge unless the caller has placed it (CustomDraw passes
// false). Ticks start empty and DrawLabels collects them.
void TChartAxis::Draw(bool calcPosAxis)
{
    if (parentChart_ == nullptr) {
        return;
    }
    TCanvas3D* canvas = parentChart_->Canvas();
    if (canvas != nullptr) {
        canvas->BeginEntity("axis");
    }
    axisDateTime_ = IsDateTime();
    const TRect& r = parentChart_->ChartRect();
    if (calcPosAxis) {
        axisPos_ = ApplyPosition(GetRectangleEdge(r), r);
    }
    if (title_->Visible() && !title_->Caption().empty()) {
        if (isDepthAxis_) {
            DrawTitle(titlePos_, DepthAxisPos());
        } else if (horizontal_) {
            DrawTitle(centerPixel_, titlePos_);
        } else {
            DrawTitle(titlePos_, centerPixel_);
        }
    }
    tickPositions_.clear();
    // Alternate rows start on the base row for horizontal axes and on the shifted row for vertical
    // ones.
    alternateRow_ = horizontal_;
    DrawLabels();
    DrawTicksGridAndLine();
    if (canvas != nullptr) {
        canvas->EndEntity();
    }
}

// Order: axis line, outer ticks, grid, inner ticks, minor ticks, minor grid. Modes other than a
// line fill a solid shape in the pen's colour with no outline.
void TChartAxis::DrawTicksGridAndLine()
{
    TCanvas3D* canvas = parentChart_->Canvas();
    if (canvas == nullptr) {
        return;
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetBackMode(cbmTransparent);
    const int wall = parentChart_->CalcWallSize(this);
    if (axisPen_->Visible()) {
        canvas->AssignVisiblePen(axisPen_.get());
        if (axisPen_->LineMode() != lmLine) {
            canvas->Pen()->SetStyle(psClear);
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(axisPen_->Color());
        }
        DrawAxisLine(wall);
    }
    if (ticks_->Visible()) {
        canvas->AssignVisiblePen(ticks_.get());
        for (int p : tickPositions_) {
            DrawTick(p, 1, tickLength_, wall);
        }
    }
    DrawGrids(static_cast<int>(tickPositions_.size()));
    if (ticksInner_->Visible()) {
        canvas->AssignVisiblePen(ticksInner_.get());
        for (int p : tickPositions_) {
            DrawTick(p, -1, -tickInnerLength_, wall);
        }
    }
    DrawMinor(false, wall);
    DrawMinor(true, wall);
    canvas->SetBackMode(cbmOpaque);
}

// The bottom axis runs past the left and right walls and sits below its own wall; vertical axes
// extend down past the bottom wall. Cylinders and boxes are twice the pen width thick. Depth axes
// run along z at their y.
void TChartAxis::DrawAxisLine(int wall)
{
    TCanvas3D* canvas = parentChart_->Canvas();
    const TRect& r = parentChart_->ChartRect();
    const int w = axisPen_->Width();
    const int z = zPos_;
    const TChartAxes& axes = parentChart_->AxesList();
    auto wallOf = [this](TChartAxis* axis) { return axis != nullptr ? parentChart_->CalcWallSize(axis) : 0; };
    if (isDepthAxis_) {
        const int y = otherSide_ ? r.bottom + wallOf(axes.Bottom()) - zPos_ : r.top - zPos_;
        canvas->MoveTo3D(axisPos_, y, startPixel_);
        canvas->LineTo3D(axisPos_, y, endPixel_);
        return;
    }
    if (horizontal_) {
        int x0 = startPixel_;
        int x1 = endPixel_;
        int y = axisPos_;
        if (!otherSide_) {
            x0 -= wallOf(axes.Left());
            x1 += wallOf(axes.Right());
            y += wall;
        }
        switch (axisPen_->LineMode()) {
        case lmLine: canvas->HorizLine3D(x0, x1, y, z); break;
        case lmCylinder: canvas->Cylinder(false, x0, y - w, x1, y + w, z - w, z + w, true); break;
        case lmRectangle: canvas->Cube(x0, x1, y - w, y + w, z - w, z + w, true); break;
        }
        return;
    }
    const int x = otherSide_ ? axisPos_ + wall : axisPos_ - wall;
    const int y1 = endPixel_ + wallOf(axes.Bottom());
    switch (axisPen_->LineMode()) {
    case lmLine: canvas->VertLine3D(x, startPixel_, y1, z); break;
    case lmCylinder: canvas->Cylinder(true, x - w, startPixel_, x + w, y1, z - w, z + w, true); break;
    case lmRectangle: canvas->Cube(x - w, x + w, startPixel_, y1, z - w, z + w, true); break;
    }
}

// Outer ticks pass offset 1 and a positive length, so they start a pixel off the axis and point
// outward; inner ticks pass -1 and a negative length, so they point into the chart. Near-side
// ticks also clear the wall, and in 2D the plain line calls are used.
void TChartAxis::DrawTick(int pos, int offset, int length, int wall)
{
    TCanvas3D* canvas = parentChart_->Canvas();
    const bool is3D = parentChart_->View3D();
    if (isDepthAxis_) {
        if (otherSide_) {
            canvas->HorizLine3D(axisPos_ + offset, axisPos_ + offset + length, DepthAxisPos(), pos);
        } else {
            canvas->HorizLine3D(axisPos_ - offset, axisPos_ - offset - length, DepthAxisPos(), pos);
        }
    } else if (horizontal_ && otherSide_) {
        canvas->VertLine3D(pos, axisPos_ - offset, axisPos_ - offset - length, zPos_);
    } else if (otherSide_) {
        offset += wall;
        canvas->HorizLine3D(axisPos_ + offset, axisPos_ + offset + length, pos, zPos_);
    } else if (horizontal_) {
        offset += wall;
        if (is3D) {
            canvas->VertLine3D(pos, axisPos_ + offset, axisPos_ + offset + length, zPos_);
        } else {
            canvas->DoVertLine(pos, axisPos_ + offset, axisPos_ + offset + length);
        }
    } else {
        offset += wall;
        if (is3D) {
            canvas->HorizLine3D(axisPos_ - offset, axisPos_ - offset - length, pos, zPos_);
        } else {
            canvas->DoHorizLine(axisPos_ - offset, axisPos_ - offset - length, pos);
        }
    }
}

// OnDrawGrids runs first, even when the grid is hidden. Centred grids fall midway between adjacent
// ticks. Only every DrawEvery-th position is drawn, counted from the first tick collected.
void TChartAxis::DrawGrids(int numTicks)
{
    if (OnDrawGrids.Assigned()) {
        OnDrawGrids(this);
    }
    TCanvas3D* canvas = parentChart_ != nullptr ? parentChart_->Canvas() : nullptr;
    if (canvas == nullptr || !grid_->Visible()) {
        return;
    }
    canvas->SetBackMode(cbmTransparent);
    canvas->Brush()->SetStyle(bsClear);
    canvas->AssignVisiblePenColor(grid_.get(), grid_->Color() == clDefault ? TColor{0x808080} : grid_->Color());
    const int every = std::max(1, grid_->DrawEvery());
    const int count = std::min(numTicks, static_cast<int>(tickPositions_.size()));
    if (grid_->Centered()) {
        for (int i = 1; i < count; ++i) {
            if (i % every == 0) {
                DrawGridLine(RoundPx(
                    (tickPositions_[static_cast<size_t>(i)] + tickPositions_[static_cast<size_t>(i - 1)]) * 0.5));
            }
        }
    } else {
        for (int i = 0; i < count; ++i) {
            if (i % every == 0) {
                DrawGridLine(tickPositions_[static_cast<size_t>(i)]);
            }
        }
    }
}

// Only positions strictly inside the span get a line. In 3D with axes behind, a line goes on the
// back wall plus a depth line from the back to the grid's ZPosition, unless the skip flags say
// otherwise. Axes in front draw at the front face, and depth axes draw on the left and bottom
// walls.
void TChartAxis::DrawGridLine(int pos)
{
    if (pos <= startPixel_ || pos >= endPixel_) {
        return;
    }
    TCanvas3D* canvas = parentChart_->Canvas();
    const TRect& r = parentChart_->ChartRect();
    const int depth = parentChart_->Width3D;
    if (isDepthAxis_) {
        canvas->VertLine3D(r.left, r.top, r.bottom, pos);
        canvas->HorizLine3D(r.left, r.right, r.bottom, pos);
    } else if (parentChart_->View3D()) {
        if (parentChart_->AxisBehind()) {
            if (!SkipBackGridLine) {
                if (horizontal_) {
                    canvas->VertLine3D(pos, r.top, r.bottom, depth);
                } else {
                    canvas->HorizLine3D(r.left, r.right, pos, depth);
                }
            }
            if (!SkipDepthGridLine) {
                const int g = RoundPx(depth * grid_->ZPosition() * 0.01);
                if (g != depth) {
                    if (horizontal_) {
                        canvas->ZLine3D(pos, axisPos_, depth, g);
                    } else {
                        canvas->ZLine3D(axisPos_, pos, depth, g);
                    }
                }
            }
        } else if (horizontal_) {
            canvas->VertLine3D(pos, r.top, r.bottom, 0);
        } else {
            canvas->HorizLine3D(r.left, r.right, pos, 0);
        }
    } else if (horizontal_) {
        canvas->DoVertLine(pos, r.top + 1, r.bottom);
    } else {
        canvas->DoHorizLine(r.left + 1, r.right, pos);
    }
}

// Linear axes put MinorTickCount marks evenly between adjacent ticks, plus as many beyond the
// first and last tick using the first gap. Example: ticks 100 and 140 with a count of 3 give 130,
// 120, 110. Log axes space marks through each decade, e.g. base 10 from 1 gives 3.25, 5.5, 7.75.
// Only marks inside the span are drawn.
void TChartAxis::DrawMinor(bool grid, int wall)
{
    TChartPen* pen = grid ? static_cast<TChartPen*>(minorGrid_.get()) : static_cast<TChartPen*>(minorTicks_.get());
    const int n = static_cast<int>(tickPositions_.size());
    if (n == 0 || !pen->Visible() || minorTickCount_ < 1) {
        return;
    }
    TCanvas3D* canvas = parentChart_->Canvas();
    canvas->SetBackMode(cbmTransparent);
    canvas->Brush()->SetStyle(bsClear);
    canvas->AssignVisiblePen(pen);
    const double f = 1.0 / (minorTickCount_ + 1);
    auto mark = [&](int m) {
        if (m > startPixel_ && m < endPixel_) {
            if (grid) {
                DrawGridLine(m);
            } else {
                DrawTick(m, 1, minorTickLength_, wall);
            }
        }
    };
    const std::vector<int>& tick = tickPositions_;
    if (!logarithmic_) {
        if (n >= 2) {
            const double d = (tick[1] - tick[0]) * f;
            for (int j = 1; j <= minorTickCount_; ++j) {
                mark(tick[0] - RoundPx(j * d));
                mark(tick[static_cast<size_t>(n - 1)] + RoundPx(j * d));
            }
        }
        for (int i = 1; i < n; ++i) {
            const double d = (tick[static_cast<size_t>(i)] - tick[static_cast<size_t>(i - 1)]) * f;
            for (int j = 1; j <= minorTickCount_; ++j) {
                mark(tick[static_cast<size_t>(i)] - RoundPx(j * d));
            }
        }
        return;
    }
    std::vector<double> processed;
    auto process = [&](double v) {
        // Decades already handled are skipped, since several ticks can map to the same starting
        // value.
        if (std::find(processed.begin(), processed.end(), v) != processed.end()) {
            return;
        }
        processed.push_back(v);
        const double d = (v * logarithmicBase_ - v) * f;
        for (int j = 1; j <= minorTickCount_; ++j) {
            v += d;
            if (scaleMinimum_ <= v && v <= scaleMaximum_) {
                mark(CalcPosValue(v));
            }
        }
    };
    // The decade below the last tick is handled first, and the ticks from the start are handled
    // after it.
    process(CalcPosPoint(tick[static_cast<size_t>(n - 1)]) / logarithmicBase_);
    for (int i = 0; i <= n - 3; ++i) {
        process(CalcPosPoint(tick[static_cast<size_t>(i)]));
    }
    process(CalcPosPoint(tick[static_cast<size_t>(n - 1)]));
}

// Depth titles are rotated at mid depth. Other titles use the label drawing with exponents off, so
// a caption containing E is not split, and their bounds are recorded for Clicked.
void TChartAxis::DrawTitle(int x, int y)
{
    TCanvas3D* canvas = parentChart_->Canvas();
    if (canvas == nullptr) {
        return;
    }
    canvas->BeginEntity("title");
    canvas->AssignFont(title_->Font());
    canvas->SetBackMode(cbmTransparent);
    if (isDepthAxis_) {
        canvas->SetTextAlign(static_cast<UINT>(DepthAxisAlign()));
        canvas->RotateLabel3D(x, y, parentChart_->Width3D / 2, title_->Caption(), title_->Angle());
    } else {
        const bool exponent = labelsExponent_;
        labelsExponent_ = false;
        DrawAxisLabel(x, y, title_->Angle(), title_->Caption(), title_.get(), 0);
        labelsExponent_ = exponent;
    }
    canvas->EndEntity();
}

// --- Layout and hit test ------------------------------------------------------

void TChartAxis::CalcRect(TRect& rect, bool inflateChartRectangle)
{
    // Without inflating, only the positions are set from the rectangle's edge. With it, the title,
    // labels and ticks plus wall each cut their size from the rectangle in that order, and the
    // label and title positions are then shifted by PositionPercent.
    axisDateTime_ = IsDateTime();
    if (!inflateChartRectangle) {
        axisPos_ = ApplyPosition(GetRectangleEdge(rect), rect);
        labelsPos_ = InflateAxisPos(axisPos_, SizeTickAxis());
        titlePos_ = InflateAxisPos(labelsPos_, SizeLabels());
        return;
    }
    if (isDepthAxis_) {
        titlePos_ = otherSide_ ? rect.right : rect.left;
    } else if (title_->Visible() && !title_->Caption().empty()) {
        InflateAxisRect(rect, InternalCalcSize(title_->Font(), title_->Angle(), title_->Caption(), titleSize_));
        titlePos_ = GetRectangleEdge(rect);
    }
    if (labels_) {
        InflateAxisRect(rect, SizeLabels());
        labelsPos_ = GetRectangleEdge(rect);
    }
    const int t = SatPx(int64_t{parentChart_ != nullptr ? parentChart_->CalcWallSize(this) : 0} + SizeTickAxis());
    if (t > 0) {
        InflateAxisRect(rect, t);
    }
    titlePos_ = ApplyPosition(titlePos_, rect);
    labelsPos_ = ApplyPosition(labelsPos_, rect);
}

// Room for the axis line (pen width + 1) and the outer ticks; minor ticks widen it only when
// longer than that.
int TChartAxis::SizeTickAxis() const
{
    int64_t result = axisPen_->Visible() ? axisPen_->Width() + int64_t{1} : 0;
    if (ticks_->Visible()) {
        result += tickLength_;
    }
    if (minorTicks_->Visible()) {
        result = std::max<int64_t>(result, minorTickLength_);
    }
    return SatPx(result);
}

// Alternating labels need two rows.
int TChartAxis::SizeLabels()
{
    const int size = InternalCalcSize(labelsFont_.get(), labelsAngle_, {}, labelsSize_);
    return labelsAlternate_ ? SatPx(int64_t{size} * 2) : size;
}

// A fixed size wins. Otherwise the size across the axis is the font height when labels lie along
// it, or the widest label (or the given text) when turned across it. The font is set on the canvas
// first so the measures use it.
int TChartAxis::InternalCalcSize(TTeeFont* font, int angle, const AnsiString& text, int size)
{
    if (size != 0) {
        return size;
    }
    if (parentChart_ == nullptr) {
        return 0;
    }
    if (parentChart_->Canvas() != nullptr) {
        parentChart_->Canvas()->AssignFont(font);
    }
    const bool across = horizontal_ ? (angle == 0 || angle == 180) : (angle == 90 || angle == 270);
    if (across) {
        return parentChart_->FontHeight();
    }
    if (text.empty()) {
        return MaxLabelsWidth();
    }
    int lines = 0;
    return parentChart_->MultiLineTextWidth(text, lines);
}

// Shrinks the chart rectangle on the axis's side by value; a negative value grows it.
void TChartAxis::InflateAxisRect(TRect& rect, int value) const
{
    if (horizontal_) {
        if (otherSide_) {
            rect.top = SatPx(int64_t{rect.top} + value);
        } else {
            rect.bottom = SatPx(int64_t{rect.bottom} - value);
        }
    } else if (otherSide_) {
        rect.right = SatPx(int64_t{rect.right} - value);
    } else {
        rect.left = SatPx(int64_t{rect.left} + value);
    }
}

void TChartAxis::RecalcLabelPosition()
{
    labelsPos_ = InflateAxisPos(axisPos_, SizeLabels());
}

// Moves outward from the chart, down for the bottom axis and right for the right axis, and the
// other way for top and left.
int TChartAxis::InflateAxisPos(int value, int amount) const
{
    const bool outward = horizontal_ ? !otherSide_ : otherSide_;
    return SatPx(outward ? int64_t{value} + amount : int64_t{value} - amount);
}

// The rectangle edge this axis sits on.
int TChartAxis::GetRectangleEdge(const TRect& rect) const
{
    if (horizontal_) {
        return otherSide_ ? rect.top : rect.bottom;
    }
    return otherSide_ ? rect.right : rect.left;
}

// PositionPercent moves the axis into the chart, as a percentage of the chart's height (horizontal
// axes) or width, or as raw pixels. Example: 10 percent of a 300 px height lifts the bottom axis
// 30 px. Top moves down, left moves right and right moves left.
int TChartAxis::ApplyPosition(int pos, const TRect& rect) const
{
    if (positionPercent_ == 0) {
        return pos;
    }
    double d = positionPercent_;
    if (positionUnits_ == muPercent) {
        d = 0.01 * positionPercent_ * (horizontal_ ? rect.bottom - rect.top : rect.right - rect.left);
    }
    int64_t result = RoundPx(d);
    if (otherSide_) {
        result = -result;
    }
    if (horizontal_) {
        result = -result;
    }
    return SatPx(int64_t{pos} + result);
}

// The clickable area spans the axis and its labels, plus a small gap on the axis side.
TRect TChartAxis::AxisRect() const
{
    const int lo = std::min(startPixel_, endPixel_);
    const int hi = std::max(startPixel_, endPixel_);
    int a = axisPos_;
    int b = axisPos_;
    if (labels_) {
        if (labelsPos_ < axisPos_) {
            a = labelsPos_;
            b = axisPos_ + TeeAxisClickGap;
        } else {
            a = axisPos_ - TeeAxisClickGap;
            b = labelsPos_;
        }
    }
    return horizontal_ ? TRect{lo, a, hi, b} : TRect{a, lo, b, hi};
}

// Only shown axes respond; in 3D the rectangle is projected at the axis's depth first.
bool TChartAxis::Clicked(int x, int y)
{
    if (parentChart_ == nullptr || !isShown_) {
        return false;
    }
    TRect r = AxisRect();
    if (parentChart_->View3D() && parentChart_->Canvas() != nullptr) {
        r = parentChart_->Canvas()->CalcRect3D(r, otherSide_ ? parentChart_->Width3D : 0);
    }
    return PointInRect(r, x, y);
}

// Positions are taken from the chart before drawing where the caller says.
void TChartAxis::CustomDraw(int posLabels, int posTitle, int posAxis, bool gridVisible)
{
    InternalCalcPositions();
    CustomDrawStartEnd(posLabels, posTitle, posAxis, gridVisible, startPixel_, endPixel_);
}

// Draws at caller-given positions. The grid is shown or hidden only for this draw, with its change
// handler detached so the switch does not repaint; the restore struct puts both back even on an
// exception.
void TChartAxis::CustomDrawStartEnd(int posLabels, int posTitle, int posAxis, bool gridVisible, int startPos,
                                    int endPos)
{
    labelsPos_ = posLabels;
    titlePos_ = posTitle;
    axisPos_ = posAxis;
    startPixel_ = startPos;
    endPixel_ = endPos;
    RecalcSizeCenter();
    const TNotifyEvent notify = grid_->OnChange;
    grid_->OnChange = nullptr;
    const bool visible = grid_->Visible();
    grid_->SetVisible(gridVisible);
    struct TRestore {
        TAxisGridPen& grid;
        bool visible;
        TNotifyEvent notify;
        ~TRestore()
        {
            grid.SetVisible(visible);
            grid.OnChange = notify;
        }
    } restore{*grid_, visible, notify};
    Draw(false);
}

// Uses the pixel span the axis already has.
void TChartAxis::CustomDrawMinMax(int posLabels, int posTitle, int posAxis, bool gridVisible, double minimum,
                                  double maximum, double increment)
{
    CustomDrawMinMaxStartEnd(posLabels, posTitle, posAxis, gridVisible, minimum, maximum, increment, startPixel_,
                             endPixel_);
}

// Draws with a temporary scale and increment. The restore struct puts back the limits, increment
// and automatic flag afterwards, and resets the scale to the restored limits, even on an
// exception.
void TChartAxis::CustomDrawMinMaxStartEnd(int posLabels, int posTitle, int posAxis, bool gridVisible, double minimum,
                                          double maximum, double increment, int startPos, int endPos)
{
    struct TRestore {
        TChartAxis& axis;
        double minimum;
        double maximum;
        double increment;
        bool automatic;
        ~TRestore()
        {
            axis.minimum_ = minimum;
            axis.maximum_ = maximum;
            axis.desiredIncrement_ = increment;
            axis.automatic_ = automatic;
            axis.scaleMaximum_ = maximum;
            axis.scaleMinimum_ = minimum;
            axis.InternalCalcRange();
        }
    } restore{*this, minimum_, maximum_, desiredIncrement_, automatic_};
    automatic_ = false;
    minimum_ = minimum;
    maximum_ = maximum;
    desiredIncrement_ = increment;
    scaleMaximum_ = maximum_;
    scaleMinimum_ = minimum_;
    InternalCalcRange();
    CustomDrawStartEnd(posLabels, posTitle, posAxis, gridVisible, startPos, endPos);
}

// --- Published properties -------------------------------------------------------

bool TChartAxis::IsZPosStored() const
{
    // Depth axes never store it. Other-side axes store anything but 100; others store values above
    // about zero.
    if (isDepthAxis_) {
        return false;
    }
    return otherSide_ ? zPosition_ != 100 : zPosition_ > 0.011;
}

// Only a format different from the default is written.
bool TChartAxis::IsFormatStored() const
{
    return axisValuesFormat_ != TeeMsg_DefValueFormat;
}

void TChartAxis::Publish(TPublisher<TChartAxis>& p)
{
    using A = TChartAxis;
    // The names and defaults here fix the stream form, so renaming breaks reading old streams.
    // Horizontal and OtherSide are stored through IsCustomStored.
    p.Property("Automatic", &A::Automatic, &A::SetAutomatic).Default(true);
    p.Property("AutomaticMaximum", &A::AutomaticMaximum, &A::SetAutomaticMaximum).Default(true);
    p.Property("AutomaticMinimum", &A::AutomaticMinimum, &A::SetAutomaticMinimum).Default(true);
    p.Property("Axis", &A::Axis, &A::SetAxis);
    p.Property("AxisValuesFormat", &A::AxisValuesFormat, &A::SetAxisValuesFormat).Stored(&A::IsFormatStored);
    p.Property("DateTimeFormat", &A::DateTimeFormat, &A::SetDateTimeFormat);
    p.Property("ExactDateTime", &A::ExactDateTime, &A::SetExactDateTime).Default(true);
    p.Property("Grid", &A::Grid, &A::SetGrid);
    p.Property("GridCentered", &A::GridCentered, &A::SetGridCentered).Default(false);
    p.Property("Increment", &A::DesiredIncrement, &A::SetDesiredIncrement);
    p.Property("Inverted", &A::Inverted, &A::SetInverted).Default(false);
    p.Property("Horizontal", &A::Horizontal, &A::SetHorizontal).Stored(&A::IsCustomStored);
    p.Property("OtherSide", &A::OtherSide, &A::SetOtherSide).Stored(&A::IsCustomStored);
    p.Property("Labels", &A::Labels, &A::SetLabels).Default(true);
    p.Property("LabelsAlign", &A::LabelsAlign, &A::SetLabelsAlign).Default(alDefault);
    p.Property("LabelsAlternate", &A::LabelsAlternate, &A::SetLabelsAlternate).Default(false);
    p.Property("LabelsAngle", &A::LabelsAngle, &A::SetLabelsAngle).Default(0);
    p.Property("LabelsExponent", &A::LabelsExponent, &A::SetLabelsExponent).Default(false);
    p.Property("LabelsFont", &A::LabelsFont, &A::SetLabelsFont);
    p.Property("LabelsMultiLine", &A::LabelsMultiLine, &A::SetLabelsMultiLine).Default(false);
    p.Property("LabelsOnAxis", &A::LabelsOnAxis, &A::SetLabelsOnAxis).Default(true);
    p.Property("LabelsSeparation", &A::LabelsSeparation, &A::SetLabelsSeparation).Default(10);
    p.Property("LabelsSize", &A::LabelsSize, &A::SetLabelsSize).Default(0);
    p.Property("LabelStyle", &A::LabelStyle, &A::SetLabelStyle).Default(talAuto);
    p.Property("Logarithmic", &A::Logarithmic, &A::SetLogarithmic).Default(false);
    p.Property("LogarithmicBase", &A::LogarithmicBase, &A::SetLogarithmicBase).Default(10.0);
    p.Property("Maximum", &A::Maximum, &A::SetMaximum).Stored(&A::IsMaxStored);
    p.Property("MaximumOffset", &A::MaximumOffset, &A::SetMaximumOffset).Default(0);
    p.Property("MaximumRound", &A::MaximumRound, &A::SetMaximumRound).Default(false);
    p.Property("Minimum", &A::Minimum, &A::SetMinimum).Stored(&A::IsMinStored);
    p.Property("MinimumOffset", &A::MinimumOffset, &A::SetMinimumOffset).Default(0);
    p.Property("MinimumRound", &A::MinimumRound, &A::SetMinimumRound).Default(false);
    p.Property("MinorGrid", &A::MinorGrid, &A::SetMinorGrid);
    p.Property("MinorTickCount", &A::MinorTickCount, &A::SetMinorTickCount).Default(3);
    p.Property("MinorTickLength", &A::MinorTickLength, &A::SetMinorTickLength).Default(2);
    p.Property("MinorTicks", &A::MinorTicks, &A::SetMinorTicks);
    p.Property("StartPosition", &A::StartPosition, &A::SetStartPosition).Default(0.0);
    p.Property("EndPosition", &A::EndPosition, &A::SetEndPosition).Default(100.0);
    p.Property("PositionPercent", &A::PositionPercent, &A::SetPositionPercent).Default(0.0);
    p.Property("PositionUnits", &A::PositionUnits, &A::SetPositionUnits).Default(muPercent);
    p.Property("RoundFirstLabel", &A::RoundFirstLabel, &A::SetRoundFirstLabel).Default(true);
    p.Property("TickInnerLength", &A::TickInnerLength, &A::SetTickInnerLength).Default(0);
    p.Property("TickLength", &A::TickLength, &A::SetTickLength).Default(4);
    p.Property("Ticks", &A::Ticks, &A::SetTicks);
    p.Property("TicksInner", &A::TicksInner, &A::SetTicksInner);
    p.Property("TickOnLabelsOnly", &A::TickOnLabelsOnly, &A::SetTickOnLabelsOnly).Default(true);
    p.Property("Title", &A::Title, &A::SetTitle);
    p.Property("TitleSize", &A::TitleSize, &A::SetTitleSize).Default(0);
    // Visible is stored when it differs from the class default: hidden for depth axes, shown for
    // others.
    p.Property("Visible", &A::Visible, &A::SetVisible).Stored([](TChartAxis* axis) {
        return axis->Visible() != !axis->InheritsFrom(TChartDepthAxis::StaticClass());
    });
    p.Property("ZPosition", &A::ZPosition, &A::SetZPosition).Stored(&A::IsZPosStored);
}

// --- Copy ----------------------------------------------------------------------

void TChartAxis::Assign(TPersistent* source)
{
    // Copies the settings but not the chart link, the list position, the custom items or the
    // computed pixels. The conversions are chosen again since orientation, log and depth may have
    // changed.
    auto* axis = dynamic_cast<TChartAxis*>(source);
    if (axis == nullptr) {
        inherited::Assign(source);
        return;
    }
    axisPen_->Assign(axis->axisPen_.get());
    labelsFont_->Assign(axis->labelsFont_.get());
    labels_ = axis->labels_;
    labelsAlign_ = axis->labelsAlign_;
    labelsAlternate_ = axis->labelsAlternate_;
    labelsAngle_ = axis->labelsAngle_;
    labelsExponent_ = axis->labelsExponent_;
    labelsMultiLine_ = axis->labelsMultiLine_;
    labelsSeparation_ = axis->labelsSeparation_;
    labelsSize_ = axis->labelsSize_;
    labelStyle_ = axis->labelStyle_;
    labelsOnAxis_ = axis->labelsOnAxis_;
    ticks_->Assign(axis->ticks_.get());
    ticksInner_->Assign(axis->ticksInner_.get());
    titleSize_ = axis->titleSize_;
    grid_->Assign(axis->grid_.get());
    minorTicks_->Assign(axis->minorTicks_.get());
    minorGrid_->Assign(axis->minorGrid_.get());
    tickLength_ = axis->tickLength_;
    minorTickLength_ = axis->minorTickLength_;
    minorTickCount_ = axis->minorTickCount_;
    tickInnerLength_ = axis->tickInnerLength_;
    axisValuesFormat_ = axis->axisValuesFormat_;
    desiredIncrement_ = axis->desiredIncrement_;
    maximum_ = axis->maximum_;
    maximumOffset_ = axis->maximumOffset_;
    maximumRound_ = axis->maximumRound_;
    minimum_ = axis->minimum_;
    minimumOffset_ = axis->minimumOffset_;
    minimumRound_ = axis->minimumRound_;
    automatic_ = axis->automatic_;
    automaticMaximum_ = axis->automaticMaximum_;
    automaticMinimum_ = axis->automaticMinimum_;
    title_->Assign(axis->title_.get());
    dateTimeFormat_ = axis->dateTimeFormat_;
    logarithmic_ = axis->logarithmic_;
    logarithmicBase_ = axis->logarithmicBase_;
    inverted_ = axis->inverted_;
    exactDateTime_ = axis->exactDateTime_;
    roundFirstLabel_ = axis->roundFirstLabel_;
    tickOnLabelsOnly_ = axis->tickOnLabelsOnly_;
    isDepthAxis_ = axis->isDepthAxis_;
    startPosition_ = axis->startPosition_;
    endPosition_ = axis->endPosition_;
    positionPercent_ = axis->positionPercent_;
    positionUnits_ = axis->positionUnits_;
    visible_ = axis->visible_;
    horizontal_ = axis->horizontal_;
    otherSide_ = axis->otherSide_;
    SetCalcPosValue();
}

// ===== 5. Chart elements =====================================================

TCustomChartElement::TCustomChartElement(TComponent* owner)
    : TComponent(owner),
      brush_(std::make_unique<TChartBrush>(TNotifyEvent::Bind<&TCustomChartElement::CanvasChanged>(this))),
      pen_(std::make_unique<TChartPen>(TNotifyEvent::Bind<&TCustomChartElement::CanvasChanged>(this)))
{}

// The brush and pen are owned by the element and go with it.
TCustomChartElement::~TCustomChartElement() = default;

// Active and ShowInEditor default to true.
void TCustomChartElement::Publish(TPublisher<TCustomChartElement>& p)
{
    p.Property("Active", &TCustomChartElement::Active, &TCustomChartElement::SetActive).Default(true);
    p.Property("ShowInEditor", &TCustomChartElement::ShowInEditor, &TCustomChartElement::SetShowInEditor).Default(true);
}

// The flags are copied directly, with no repaint; the brush and pen copy through their own Assign.
void TCustomChartElement::Assign(TPersistent* source)
{
    if (auto* element = dynamic_cast<TCustomChartElement*>(source)) {
        active_ = element->active_;
        brush_->Assign(element->brush_.get());
        pen_->Assign(element->pen_.get());
        SetTag(element->Tag());
        return;
    }
    inherited::Assign(source);
}

// Repaints only on a real change.
void TCustomChartElement::SetActive(bool value)
{
    SetBooleanProperty(active_, value);
}

// Elements not on a chart have nothing to invalidate.
void TCustomChartElement::Repaint()
{
    if (parentChart_ != nullptr) {
        parentChart_->Invalidate();
    }
}

void TCustomChartElement::CanvasChanged(TObject*)
{
    Repaint();
}

// Called while streaming; only a chart parent is taken, others are ignored.
void TCustomChartElement::SetParentComponent(TComponent* component)
{
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(component)) {
        SetParentChart(chart);
    }
}

// The typed setters share one rule: store and repaint only on a real change.
void TCustomChartElement::SetBooleanProperty(bool& variable, bool value)
{
    if (variable != value) {
        variable = value;
        Repaint();
    }
}

void TCustomChartElement::SetIntegerProperty(int& variable, int value)
{
    if (variable != value) {
        variable = value;
        Repaint();
    }
}

void TCustomChartElement::SetColorProperty(TColor& variable, TColor value)
{
    if (variable != value) {
        variable = value;
        Repaint();
    }
}

void TCustomChartElement::SetDoubleProperty(double& variable, double value)
{
    if (variable != value) {
        variable = value;
        Repaint();
    }
}

void TCustomChartElement::SetStringProperty(AnsiString& variable, const AnsiString& value)
{
    if (variable != value) {
        variable = value;
        Repaint();
    }
}

// Title is stored as given; ShowInLegend defaults to true.
void TCustomChartSeries::Publish(TPublisher<TCustomChartSeries>& p)
{
    p.Property("ShowInLegend", &TCustomChartSeries::ShowInLegend, &TCustomChartSeries::SetShowInLegend).Default(true);
    p.Property("Title", &TCustomChartSeries::Title, &TCustomChartSeries::SetTitle);
}

// Legend flag, title, identifier and style are copied before the element settings.
void TCustomChartSeries::Assign(TPersistent* source)
{
    if (auto* series = dynamic_cast<TCustomChartSeries*>(source)) {
        showInLegend_ = series->showInLegend_;
        title_ = series->title_;
        identifier_ = series->identifier_;
        style_ = series->style_;
    }
    inherited::Assign(source);
}

void TCustomChartSeries::SetTitle(const AnsiString& value)
{
    SetStringProperty(title_, value);
}

// Series with no room needs at the ends ask for none; subclasses widen these for their drawing.
void TCustomChartSeries::CalcHorizMargins(int& leftMargin, int& rightMargin)
{
    leftMargin = 0;
    rightMargin = 0;
}

void TCustomChartSeries::CalcVerticalMargins(int& topMargin, int& bottomMargin)
{
    topMargin = 0;
    bottomMargin = 0;
}

// Switches the whole chart between 2D and 3D when the series has one.
void TCustomChartSeries::GalleryChanged3D(bool is3D)
{
    if (ParentChart() != nullptr) {
        ParentChart()->SetView3D(is3D);
    }
}

// ===== 6. Series: adding, deleting, clearing =================================

TChartSeries::TChartSeries(TComponent* owner)
    : TCustomChartSeries(owner), dataSources_(std::make_unique<TDataSourcesList>(this)),
      linkedSeries_(std::make_unique<TCustomSeriesList>(this)), percentFormat_(TeeMsg_DefPercentFormat),
      valueFormat_(TeeMsg_DefValueFormat), labels_(std::make_unique<TLabelsList>(this))
{
    // X comes first, then Y, giving indexes 0 and 1 in the value lists. X starts ascending so
    // points stay sorted by X, and Y starts as the mandatory list.
    xValues_ = new TChartValueList(this, TeeMsg_ValuesX);
    xValues_->SetOrder(loAscending);
    yValues_ = new TChartValueList(this, TeeMsg_ValuesY);
    mandatory_ = yValues_;
    notMandatory_ = xValues_;
    marks_ = std::make_unique<TSeriesMarks>(this);
}

// The function is detached and deleted first. The linked list is copied and emptied before the
// linked series drop this source, because each drop notifies back into this series and would
// change the list being walked. The series then leaves its chart and frees its value lists.
TChartSeries::~TChartSeries()
{
    if (function_ != nullptr) {
        TTeeFunction* function = function_;
        ForgetFunction(function);
        delete function;
    }
    // Sources stop feeding this series; series fed by it lose their source.
    RemoveAllLinkedSeries();
    {
        TCustomSeriesList linked;
        for (int t = 0; t < linkedSeries_->Count(); ++t) {
            linked.Add(linkedSeries_->Items(t));
        }
        linkedSeries_->TList::Clear();
        for (int t = 0; t < linked.Count(); ++t) {
            linked.Items(t)->DataSources().Remove(this);
        }
    }
    // From here on, data source removal notifications are ignored by InternalRemoveDataSource.
    destroying_ = true;
    for (int t = 0; t < dataSources_->Count(); ++t) {
        TComponent* source = dataSources_->Items(t);
        if (dynamic_cast<TChartSeries*>(source) == nullptr) {
            source->RemoveFreeNotification(this);
        }
    }
    if (ParentChart() != nullptr) {
        ParentChart()->RemoveSeries(this);
    }
    dataSources_.reset();
    Clear();
    for (int t = valuesList_.Count() - 1; t >= 0; --t) {
        delete valuesList_.ValueList(t);
    }
    valuesList_.Clear();
}

// The value goes to the mandatory list and the other list gets the next sequence number, e.g.
// Add(7) on a 3-point vertical series is AddXY(3, 7).
int TChartSeries::Add(double value, const AnsiString& label, TColor color)
{
    if (mandatoryIsY_) {
        return AddXY(xValues_->Count(), value, label, color);
    }
    return AddXY(value, yValues_->Count(), label, color);
}

// The given x pairs with the next sequence number as y.
int TChartSeries::AddX(double x, const AnsiString& label, TColor color)
{
    return AddXY(x, xValues_->Count(), label, color);
}

// The next sequence number serves as x.
int TChartSeries::AddY(double y, const AnsiString& label, TColor color)
{
    return AddXY(xValues_->Count(), y, label, color);
}

// The X list decides the index (ordered insertion), and Y and each extra list insert their pending
// values there, so all stay aligned. Colour and label follow. OnBeforeAdd can veto, giving -1.
// Outside an update the new point is announced to handlers and linked series.
int TChartSeries::AddXY(double x, double y, const AnsiString& label, TColor color)
{
    xValues_->SetPendingValue(x);
    yValues_->SetPendingValue(y);
    if (OnBeforeAdd.Assigned() && !OnBeforeAdd(this)) {
        return -1;
    }
    const int index = xValues_->AddChartValue();
    yValues_->InsertChartValue(index, yValues_->PendingValue());
    // Extra lists take whatever pending value the caller set beforehand, as ReadData does;
    // otherwise their last pending value is reused.
    for (int t = 2; t < valuesList_.Count(); ++t) {
        TChartValueList* list = valuesList_.ValueList(t);
        list->InsertChartValue(index, list->PendingValue());
    }
    InsertColor(index, color);
    if (!label.empty() || labels_->Count() > 0) {
        labels_->InsertLabel(index, label);
    }
    if (updateCount_ == 0) {
        NotifyNewValue(this, index);
    }
    return index;
}

// A clNone colour marks a point as null; IsNull tests exactly that.
int TChartSeries::AddNull(double value)
{
    return Add(value, {}, clNone);
}

int TChartSeries::AddNull(const AnsiString& label)
{
    return Add(0, label, clNone);
}

int TChartSeries::AddNullXY(double x, double y, const AnsiString& label)
{
    return AddXY(x, y, label, clNone);
}

// One update around all the adds, so linked series refresh once; returns how many values were
// given.
int TChartSeries::AddArray(const std::vector<double>& values)
{
    TSeriesUpdate update(*this);
    for (double value : values) {
        Add(value, {}, clTeeColor);
    }
    return static_cast<int>(values.size());
}

// X and Y are swapped when the two series differ in orientation, so mandatory values stay
// mandatory. Extra lists the source lacks get 0.
int TChartSeries::AddChartValue(TChartSeries* source, int sourceIndex)
{
    double x = source->XValues()->Value(sourceIndex);
    double y = source->YValues()->Value(sourceIndex);
    if (mandatoryIsY_ != source->mandatoryIsY_) {
        std::swap(x, y);
    }
    const int index = xValues_->AddChartValue(x);
    yValues_->InsertChartValue(index, y);
    for (int t = 2; t < valuesList_.Count(); ++t) {
        const double value =
            t < source->valuesList_.Count() ? source->valuesList_.ValueList(t)->Value(sourceIndex) : 0.0;
        valuesList_.ValueList(t)->InsertChartValue(index, value);
    }
    return index;
}

// Copies one point from a source series, with its colour and label, and announces it outside
// updates.
void TChartSeries::AddedValue(TChartSeries* source, int sourceIndex)
{
    const int index = AddChartValue(source, sourceIndex);
    InsertColor(index, source->InternalColor(sourceIndex));
    const AnsiString label = source->labels_->Labels(sourceIndex);
    if (!label.empty() || labels_->Count() > 0) {
        labels_->InsertLabel(index, label);
    }
    if (updateCount_ == 0) {
        NotifyNewValue(this, index);
    }
}

// A deletion in the source removes the same index here; the source itself is not consulted.
void TChartSeries::DeletedValue(TChartSeries*, int index)
{
    Delete(index);
}

// Replaces all points within one update: a function computes them from the source, taking its
// date-time flags, and otherwise the points are copied when the source is valid. An invalid source
// leaves the series empty.
void TChartSeries::AddValues(TChartSeries* source)
{
    TSeriesUpdate update(*this);
    Clear();
    if (function_ != nullptr) {
        if (source != nullptr) {
            xValues_->SetDateTime(source->xValues_->DateTime());
            yValues_->SetDateTime(source->yValues_->DateTime());
        }
        function_->AddPoints(source);
    } else if (IsValidSourceOf(source)) {
        for (int t = 0; t < source->Count(); ++t) {
            AddedValue(source, t);
        }
    }
}

// Removes the point from every list, its colour, label and mark position and item, then tells
// linked series the index; active series repaint.
void TChartSeries::Delete(int index)
{
    if (index < 0 || index >= Count()) {
        throw ChartException(Format(TeeMsg_SeriesDelete, index, Count() - 1));
    }
    for (int t = 0; t < valuesList_.Count(); ++t) {
        valuesList_.ValueList(t)->Delete(index);
    }
    if (colors_ != nullptr && index < static_cast<int>(colors_->size())) {
        colors_->erase(colors_->begin() + index);
    }
    if (index < labels_->Count()) {
        labels_->DeleteLabel(index);
    }
    marks_->Positions().Delete(index, 1);
    marks_->Items().Delete(index, 1);
    NotifyValue(veDelete, index);
    if (Active()) {
        Repaint();
    }
}

// A range delete asserts on a quantity below 1 or a range past the end. Colours go and the list is
// dropped when empty, and labels are deleted from the top down so indexes stay valid. Linked
// series get -1 and take all points again. removeGap renumbers the other list as 0..n-1.
void TChartSeries::Delete(int start, int quantity, bool removeGap)
{
    if (quantity < 1) {
        EngineAssertFailed(kDeleteNone);
    }
    if (start < 0 || start > Count() - quantity) {
        EngineAssertFailed(kDeleteTooMany);
    }
    for (int t = 0; t < valuesList_.Count(); ++t) {
        valuesList_.ValueList(t)->Delete(start, quantity);
    }
    if (colors_ != nullptr) {
        const int size = static_cast<int>(colors_->size());
        const int last = std::min(size, start + quantity);
        if (start < last) {
            colors_->erase(colors_->begin() + start, colors_->begin() + last);
        }
        if (colors_->empty()) {
            colors_.reset();
        }
    }
    for (int t = std::min(labels_->Count(), start + quantity) - 1; t >= start; --t) {
        labels_->DeleteLabel(t);
    }
    marks_->Positions().Delete(start, quantity);
    marks_->Items().Delete(start, quantity);
    NotifyValue(veDelete, -1);
    if (Active()) {
        Repaint();
    }
    if (removeGap) {
        notMandatory_->FillSequence();
    }
}

// Resets the visible range, empties the lists, fires OnClearValues and tells linked series. A
// function is cleared too. Repainting is skipped while the chart is being destroyed.
void TChartSeries::Clear()
{
    firstVisible_ = -1;
    lastVisible_ = -1;
    ClearLists();
    if (OnClearValues.Assigned()) {
        OnClearValues(this);
    }
    NotifyValue(veClear, 0);
    if (function_ != nullptr) {
        function_->Clear();
    }
    if (Active() && ParentChart() != nullptr && !ParentChart()->HasState(csDestroying)) {
        Repaint();
    }
}

// Value lists are freed, colours dropped, and labels and marks emptied.
void TChartSeries::ClearLists()
{
    for (int t = 0; t < valuesList_.Count(); ++t) {
        valuesList_.ValueList(t)->ClearValues();
    }
    colors_.reset();
    labels_->Clear();
    marks_->Clear();
}

// ===== 7. Series: values, colours, order =====================================

int TChartSeries::VisibleCount() const
{
    // Based on the range from the last CalcFirstLastVisibleIndex; 0 when none is visible.
    if (firstVisible_ == -1 || lastVisible_ == -1) {
        return 0;
    }
    return lastVisible_ - firstVisible_ + 1;
}

// Null means the point's colour is clNone, whatever its values.
bool TChartSeries::IsNull(int index)
{
    return GetValueColor(index) == clNone;
}

// Points whose X or Y is NaN are skipped when drawing values and marks.
bool TChartSeries::IsNotANumber(int index) const
{
    return std::isnan(xValues_->Value(index)) || std::isnan(yValues_->Value(index));
}

// Clearing null restores the default colour, so any own colour the point had is lost.
void TChartSeries::SetNull(int index, bool value)
{
    SetValueColor(index, value ? clNone : clTeeColor);
}

// The list notifies linked series, then the series repaints.
void TChartSeries::SetXValue(int index, double value)
{
    xValues_->SetValue(index, value);
    Repaint();
}

void TChartSeries::SetYValue(int index, double value)
{
    yValues_->SetValue(index, value);
    Repaint();
}

// clTeeColor means the point has no own colour, also for points past the end of the list.
TColor TChartSeries::InternalColor(int index) const
{
    if (colors_ == nullptr || index < 0 || index >= static_cast<int>(colors_->size())) {
        return clTeeColor;
    }
    return (*colors_)[static_cast<size_t>(index)];
}

// A point's own colour wins. Otherwise the series colour applies, or a palette colour by point
// index when each point is coloured.
TColor TChartSeries::GetValueColor(int index)
{
    const TColor color = InternalColor(index);
    if (color != clTeeColor) {
        return color;
    }
    if (!colorEachPoint_) {
        return GetSeriesColor();
    }
    return ParentChart() != nullptr ? ParentChart()->GetDefaultColor(index) : ::GetDefaultColor(index);
}

// The colour list is created lazily, so setting the default on a series without one stores
// nothing.
void TChartSeries::SetValueColor(int index, TColor color)
{
    if (index < 0 || index >= Count()) {
        throw EListError(::Format("List index out of bounds (%d)", index));
    }
    if (colors_ == nullptr) {
        if (color == clTeeColor) {
            return;
        }
        GrowColors();
    }
    (*colors_)[static_cast<size_t>(index)] = color;
    Repaint();
}

// Pads with clTeeColor up to the point count, so points without a colour keep the default.
void TChartSeries::GrowColors()
{
    if (colors_ == nullptr) {
        colors_ = std::make_unique<std::vector<TColor>>();
    }
    colors_->resize(static_cast<size_t>(Count()), clTeeColor);
}

// Puts a new point's colour at `index`: into the colour list when there is
// one, else into a new list when the colour is not the default.
void TChartSeries::InsertColor(int index, TColor color)
{
    // Called after the values are inserted, so Count() already includes the new point when a new
    // list is made.
    if (colors_ != nullptr) {
        if (index > static_cast<int>(colors_->size())) {
            colors_->resize(static_cast<size_t>(index), clTeeColor);
        }
        colors_->insert(colors_->begin() + index, color);
    } else if (color != clTeeColor) {
        GrowColors();
        (*colors_)[static_cast<size_t>(index)] = color;
    }
}

// Colours points of the given list whose value lies within the bounds; null points keep their
// clNone.
void TChartSeries::ColorRange(TChartValueList* list, double fromValue, double toValue, TColor color)
{
    for (int t = 0; t < Count(); ++t) {
        const double value = list->Value(t);
        if (value >= fromValue && value <= toValue && !IsNull(t)) {
            if (colors_ == nullptr) {
                if (color == clTeeColor) {
                    continue;
                }
                GrowColors();
            }
            (*colors_)[static_cast<size_t>(t)] = color;
        }
    }
    Repaint();
}

// Every value list, the colours and the labels swap together; sorts pass this as their swap
// callback so points stay whole.
void TChartSeries::SwapValueIndex(int a, int b)
{
    for (int t = 0; t < valuesList_.Count(); ++t) {
        valuesList_.ValueList(t)->Exchange(a, b);
    }
    if (colors_ != nullptr) {
        std::swap((*colors_)[static_cast<size_t>(a)], (*colors_)[static_cast<size_t>(b)]);
    }
    labels_->Exchange(a, b);
}

// Extra lists are matched by name ignoring case; an unknown name gives the Y list.
TChartValueList* TChartSeries::GetYValueList(const AnsiString& name)
{
    for (int t = 2; t < valuesList_.Count(); ++t) {
        if (SameText(valuesList_.ValueList(t)->Name(), name)) {
            return valuesList_.ValueList(t);
        }
    }
    return yValues_;
}

// Sorts by the mandatory list when it is ordered, then renumbers the other list unless it is fed
// from a field.
void TChartSeries::CheckOrder()
{
    if (mandatory_->Order() != loNone) {
        mandatory_->Sort();
        if (notMandatory_->ValueSource().empty()) {
            notMandatory_->FillSequence();
        }
        Repaint();
    }
}

// Plain byte-wise text comparison, folded to -1, 0 or 1.
int TChartSeries::LabelCompare(int a, int b) const
{
    const int result = labels_->Labels(a).compare(labels_->Labels(b));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Sorts all point data by label, then renumbers the other list so positions follow the new order.
void TChartSeries::SortByLabels(TChartListOrder order)
{
    if (order == loNone) {
        return;
    }
    const TTeeSortCompare compare = TTeeSortCompare::FromFunction([this, order](int a, int b) {
        const int result = LabelCompare(a, b);
        return order == loDescending ? -result : result;
    });
    TeeSort(0, Count() - 1, compare, TTeeSortSwap::Bind<&TChartSeries::SwapValueIndex>(this));
    notMandatory_->FillSequence();
    Repaint();
}

// The new list takes the old one's slot and name, and the X, Y, mandatory and other pointers move
// with it. It is removed first, since an owned list registers itself at the end when constructed.
// The old list is deleted.
void TChartSeries::ReplaceList(TChartValueList* oldList, TChartValueList* newList)
{
    if (oldList == newList || valuesList_.IndexOf(oldList) < 0) {
        return;
    }
    (void)valuesList_.Remove(newList);
    valuesList_.Put(valuesList_.IndexOf(oldList), newList);
    newList->SetName(oldList->Name());
    if (xValues_ == oldList) {
        xValues_ = newList;
    } else if (yValues_ == oldList) {
        yValues_ = newList;
    }
    if (mandatory_ == oldList) {
        mandatory_ = newList;
    }
    if (notMandatory_ == oldList) {
        notMandatory_ = newList;
    }
    delete oldList;
}

// True when either class descends from the other.
bool TChartSeries::SameClass(TChartSeries* series) const
{
    return InheritsFrom(series->ClassType()) || series->InheritsFrom(ClassType());
}

// X becomes mandatory, so values given to Add go to X.
void TChartSeries::SetHorizontal()
{
    mandatory_ = xValues_;
    notMandatory_ = yValues_;
    mandatoryIsY_ = false;
}

// The explicit colour wins; clTeeColor falls back to the colour handed out by the chart.
TColor TChartSeries::GetSeriesColor() const
{
    return seriesColor_ != clTeeColor ? seriesColor_ : internalColor_;
}

// Nothing to do when the series is on automatic colour and the requested colour equals the one it
// already shows.
void TChartSeries::SetSeriesColor(TColor color)
{
    if (seriesColor_ == clTeeColor && color == internalColor_) {
        return;
    }
    SetColorProperty(seriesColor_, color);
    // Back to the default: the chart hands out a palette colour again.
    internalColor_ =
        color == clTeeColor && ParentChart() != nullptr ? ParentChart()->GetFreeSeriesColor(true, this) : color;
    NotifyColorChanged();
}

// Because internalColor_ is set first, a series on the automatic colour returns early from
// SetSeriesColor and stays automatic.
void TChartSeries::ChangeInternalColor(TColor color)
{
    internalColor_ = color;
    SetSeriesColor(color);
}

// Chart listeners hear seChangeColor.
void TChartSeries::NotifyColorChanged()
{
    if (ParentChart() != nullptr) {
        ParentChart()->BroadcastSeriesEvent(this, seChangeColor);
    }
}

// A changed colour field makes the series check its data source again.
void TChartSeries::SetColorSource(const AnsiString& value)
{
    if (colorSource_ != value) {
        colorSource_ = value;
        CheckDataSource();
    }
}

// A changed label field makes the series check its data source again.
void TChartSeries::SetLabelsSource(const AnsiString& value)
{
    if (xLabelsSource_ != value) {
        xLabelsSource_ = value;
        CheckDataSource();
    }
}

bool TChartSeries::IsValueFormatStored() const
{
    return valueFormat_ != TeeMsg_DefValueFormat;
}

bool TChartSeries::IsPercentFormatStored() const
{
    return percentFormat_ != TeeMsg_DefPercentFormat;
}

// -1 means automatic; the internal slot then starts at 0 until CalcZOrder assigns one.
void TChartSeries::SetZOrder(int value)
{
    SetIntegerProperty(zOrder_, value);
    iZOrder_ = value == -1 ? 0 : value;
}

// Turns the axis choices into axis objects; custom without an axis, and both-sides choices,
// resolve to bottom and left. Without a chart both are null and the conversions answer 0.
void TChartSeries::RecalcGetAxis()
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        getHorizAxis_ = nullptr;
        getVertAxis_ = nullptr;
        return;
    }
    const TChartAxes& axes = chart->AxesList();
    getHorizAxis_ = axes.Bottom();
    if (horizAxis_ == aTopAxis) {
        getHorizAxis_ = axes.Top();
    } else if (horizAxis_ == aCustomHorizAxis && customHorizAxis_ != nullptr) {
        getHorizAxis_ = customHorizAxis_;
    }
    getVertAxis_ = axes.Left();
    if (vertAxis_ == aRightAxis) {
        getVertAxis_ = axes.Right();
    } else if (vertAxis_ == aCustomVertAxis && customVertAxis_ != nullptr) {
        getVertAxis_ = customVertAxis_;
    }
}

// While loading, the custom axis pointer is kept, since it may have been read before this value.
void TChartSeries::SetHorizAxis(THorizAxis value)
{
    if (horizAxis_ != value) {
        horizAxis_ = value;
        if (value != aCustomHorizAxis && !HasState(csLoading)) {
            customHorizAxis_ = nullptr;
        }
        RecalcGetAxis();
        Repaint();
    }
}

void TChartSeries::SetVertAxis(TVertAxis value)
{
    if (vertAxis_ != value) {
        vertAxis_ = value;
        if (value != aCustomVertAxis && !HasState(csLoading)) {
            customVertAxis_ = nullptr;
        }
        RecalcGetAxis();
        Repaint();
    }
}

// Null reverts to the bottom axis.
void TChartSeries::SetCustomHorizAxis(TChartAxis* axis)
{
    customHorizAxis_ = axis;
    horizAxis_ = axis != nullptr ? aCustomHorizAxis : aBottomAxis;
    RecalcGetAxis();
    Repaint();
}

// Null reverts to the left axis.
void TChartSeries::SetCustomVertAxis(TChartAxis* axis)
{
    customVertAxis_ = axis;
    vertAxis_ = axis != nullptr ? aCustomVertAxis : aLeftAxis;
    RecalcGetAxis();
    Repaint();
}

// Series with no axes are associated with none; both-sides choices match any axis of that
// orientation.
bool TChartSeries::AssociatedToAxis(TChartAxis* axis) const
{
    if (!UseAxis() || axis == nullptr) {
        return false;
    }
    if (axis->Horizontal()) {
        return horizAxis_ == aBothHorizAxis || axis == getHorizAxis_;
    }
    return vertAxis_ == aBothVertAxis || axis == getVertAxis_;
}

// The X list for horizontal axes and Y for vertical ones, or null when not associated.
TChartValueList* TChartSeries::ValueListOfAxis(TChartAxis* axis) const
{
    if (!AssociatedToAxis(axis)) {
        return nullptr;
    }
    return axis->Horizontal() ? xValues_ : yValues_;
}

void TChartSeries::CalcFirstLastVisibleIndex()
{
    firstVisible_ = -1;
    lastVisible_ = -1;
    const int count = Count();
    if (count == 0) {
        return;
    }
    if (!visibleRangeOnly_ || notMandatory_->Order() == loNone || ParentChart() == nullptr) {
        firstVisible_ = 0;
        lastVisible_ = count - 1;
        return;
    }
    const TRect& r = ParentChart()->ChartRect();
    double minimum = 0;
    double maximum = 0;
    if (mandatoryIsY_) {
        if (getHorizAxis_ == nullptr) {
            return;
        }
        const bool inverted = getHorizAxis_->Inverted();
        minimum = getHorizAxis_->CalcPosPoint(inverted ? r.right : r.left);
        maximum = getHorizAxis_->CalcPosPoint(inverted ? r.left : r.right);
    } else {
        if (getVertAxis_ == nullptr) {
            return;
        }
        const bool inverted = getVertAxis_->Inverted();
        minimum = getVertAxis_->CalcPosPoint(inverted ? r.top : r.bottom);
        maximum = getVertAxis_->CalcPosPoint(inverted ? r.bottom : r.top);
    }
    const TChartValueList& list = *notMandatory_;
    int first = 0;
    // When every value lies below the minimum, both indexes stay -1.
    while (list.Value(first) < minimum) {
        if (++first > count - 1) {
            return;
        }
    }
    firstVisible_ = first;
    // When the last value is within the maximum, all the rest is visible and no scan is needed.
    if (!(list.Value(count - 1) > maximum)) {
        lastVisible_ = count - 1;
        return;
    }
    int last = first;
    while (last < count - 1 && list.Value(last) < maximum) {
        ++last;
    }
    if (!keepPointPastRange_ && list.Value(last) > maximum) {
        --last;
    }
    lastVisible_ = last;
}

// Conversions answer 0 when the series has no resolved axis.
int TChartSeries::CalcXPosValue(double value) const
{
    return getHorizAxis_ != nullptr ? getHorizAxis_->CalcXPosValue(value) : 0;
}

int TChartSeries::CalcYPosValue(double value) const
{
    return getVertAxis_ != nullptr ? getVertAxis_->CalcYPosValue(value) : 0;
}

int TChartSeries::CalcXSizeValue(double value) const
{
    return getHorizAxis_ != nullptr ? getHorizAxis_->CalcSizeValue(value) : 0;
}

int TChartSeries::CalcYSizeValue(double value) const
{
    return getVertAxis_ != nullptr ? getVertAxis_->CalcSizeValue(value) : 0;
}

double TChartSeries::XScreenToValue(int pixel) const
{
    return getHorizAxis_ != nullptr ? getHorizAxis_->CalcPosPoint(pixel) : 0;
}

double TChartSeries::YScreenToValue(int pixel) const
{
    return getVertAxis_ != nullptr ? getVertAxis_->CalcPosPoint(pixel) : 0;
}

// Explicit z orders raise the chart's maximum. Automatic ones take the next slot in 3D and slot 0
// in 2D. Called in list order after InternalDraw resets the maximum.
void TChartSeries::CalcZOrder()
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    if (zOrder_ != -1) {
        chart->SetMaxZOrder(std::max(chart->MaxZOrder(), GetZOrder()));
    } else if (!chart->View3D()) {
        iZOrder_ = 0;
    } else {
        chart->SetMaxZOrder(chart->MaxZOrder() + 1);
        iZOrder_ = chart->MaxZOrder();
    }
}

// The series occupies its z slot's depth, or depth_ px when set. Example: 6 px slots, z 2 give
// 12..18 with middle 15, where marks are drawn.
void TChartSeries::CalcDepthPositions()
{
    const int slot = ParentChart() != nullptr ? ParentChart()->SeriesWidth3D() : 0;
    startZ_ = slot * GetZOrder();
    endZ_ = startZ_ + (depth_ == -1 ? slot : depth_);
    middleZ_ = (startZ_ + endZ_) / 2;
    marks_->ZPosition = middleZ_;
}

// The marks follow the series to its chart.
void TChartSeries::SetParentChartField(TCustomAxisPanel* chart)
{
    TCustomChartElement::SetParentChart(chart);
    if (marks_ != nullptr) {
        marks_->SetParent(chart);
    }
}

// Copies into the owned marks object; it is never replaced.
void TChartSeries::SetMarks(TSeriesMarks* value)
{
    marks_->Assign(value);
}

// A per-point custom text wins, with a trailing CR LF trimmed; otherwise the text comes from the
// mark style.
AnsiString TChartSeries::GetMarkText(int index)
{
    if (TMarksItem* item = marks_->Items().Find(index); item != nullptr && item->TextIfAny() != nullptr) {
        AnsiString text = item->TextIfAny()->Text();
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
            text.resize(text.size() - 2);
        }
        return text;
    }
    return GetMarkText(index, marks_->Style(), marks_->MultiLine());
}

// Draws marks for every Every-th visible point, skipping null or NaN points, empty texts and
// hidden items.
void TChartSeries::DrawMarks()
{
    marks_->ForgetPlacedMarks();
    TSeriesMarkPosition position;
    const int every = marks_->Every();
    for (int t = FirstValueIndex(); t >= 0 && t <= LastValueIndex(); ++t) {
        if (t % every != 0 || IsNull(t) || IsNotANumber(t)) {
            continue;
        }
        const AnsiString text = GetMarkText(t);
        if (text.empty()) {
            continue;
        }
        TTeeCustomShape* item = marks_->MarkItem(t);
        if (!item->Visible()) {
            continue;
        }
        CalculateMarkPosition(item, text, CalcXPos(t), CalcYPos(t), position);
        DrawMark(t, text, position);
    }
}

// Mark size is the text plus margins, the symbol and the frame pen; fonts are scaled with zoom in
// 3D when the canvas cannot zoom text. The positions list then places the mark.
void TChartSeries::CalculateMarkPosition(TTeeCustomShape* shape, const AnsiString& text, int x, int y,
                                         TSeriesMarkPosition& position)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    canvas->AssignFont(shape->Font());
    TView3DOptions* options = chart->View3DOptions();
    if (chart->View3D() && !canvas->GetSupports3DText() && options->ZoomText() && options->Zoom() != 100) {
        canvas->Font()->SetSize(
            std::max(1, static_cast<int>(std::nearbyint(canvas->Font()->Size() * options->Zoom() * 0.01))));
    }
    int lines = 0;
    int width = chart->MultiLineTextWidth(text, lines);
    const int fontHeight = chart->FontHeight();
    int height = lines * fontHeight;
    marks_->Margins()->Calculate(width, height, fontHeight);
    width += marks_->Margins()->HorizSize();
    height += marks_->Margins()->VertSize();
    if (TSeriesMarksSymbol* symbol = marks_->SymbolIfAny(); symbol != nullptr && symbol->ShouldDraw()) {
        width += fontHeight - 4;
        symbol->ShapeBounds = TRect{0, 0, fontHeight, fontHeight};
    }
    if (shape->Pen()->Visible()) {
        width += shape->Pen()->Width() - 1;
        height += shape->Pen()->Width() - 1;
    } else {
        ++width;
        ++height;
    }
    position.Width = width;
    position.Height = height;
    marks_->Positions().MoveTo(position, x, y);
}

void TChartSeries::DrawMark(int index, const AnsiString& text, TSeriesMarkPosition& position)
{
    marks_->InternalDraw(index, GetValueColor(index), text, position);
}

// Counts only visible mark items.
int TChartSeries::MaxMarkWidth()
{
    int result = 0;
    for (int t = 0; t < Count(); ++t) {
        if (marks_->MarkItem(t)->Visible()) {
            result = std::max(result, marks_->TextWidth(t));
        }
    }
    return result;
}

// True when another active series shares this one's z slot and the chart applies z orders.
bool TChartSeries::MoreSameZOrder()
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr || !chart->ApplySeriesZOrder) {
        return false;
    }
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        TChartSeries* series = chart->Series(t);
        if (series != this && series->Active() && series->GetZOrder() == GetZOrder()) {
            return true;
        }
    }
    return false;
}

// True when no active series before this one shares its slot; inactive series are never first.
bool TChartSeries::FirstInZOrder()
{
    if (!Active()) {
        return false;
    }
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return true;
    }
    for (int t = 0; t < chart->SeriesCount(); ++t) {
        TChartSeries* series = chart->Series(t);
        if (series == this) {
            return true;
        }
        if (series->Active() && series->GetZOrder() == GetZOrder()) {
            return false;
        }
    }
    return true;
}

// Index range of the current page. Example: 25 points, 10 per page, page 3 gives 20..24. A page
// past the data falls back to the last full page: page 5 gives 10..19. No paging gives all points,
// and no points gives -1..-1.
void TChartSeries::CalcFirstLastPage(int& first, int& last) const
{
    const int count = Count();
    const int perPage = ParentChart() != nullptr ? ParentChart()->MaxPointsPerPage() : 0;
    if (count == 0) {
        first = last = -1;
        return;
    }
    if (perPage < 1) {
        first = 0;
        last = count - 1;
        return;
    }
    const int page = ParentChart()->Page();
    first = (page - 1) * perPage;
    if (first >= count) {
        first = perPage * std::max(0, count / perPage - 1);
    }
    last = first + perPage - 1;
    if (last >= count) {
        last = first + count % perPage - 1;
    }
}

// The point under the mouse, or -1.
int TChartSeries::GetCursorValueIndex()
{
    if (ParentChart() == nullptr) {
        return -1;
    }
    return Clicked(ParentChart()->MousePosition());
}

void TChartSeries::GetCursorValues(double& x, double& y)
{
    const TPoint p = ParentChart() != nullptr ? ParentChart()->MousePosition() : TPoint{};
    x = XScreenToValue(p.x);
    y = YScreenToValue(p.y);
}

// Skipped entirely without a cursor or hover handlers. Enter and leave fire once per crossing, not
// on every move.
bool TChartSeries::CheckMouse(int x, int y)
{
    if (cursor_ == 0 && !OnMouseEnter.Assigned() && !OnMouseLeave.Assigned()) {
        return false;
    }
    if (Clicked(x, y) != -1) {
        if (cursor_ != 0 && ParentChart() != nullptr) {
            ParentChart()->SetChartCursor(cursor_);
        }
        if (!mouseInside_) {
            mouseInside_ = true;
            if (OnMouseEnter.Assigned()) {
                OnMouseEnter(this);
            }
        }
        return true;
    }
    if (mouseInside_) {
        mouseInside_ = false;
        if (OnMouseLeave.Assigned()) {
            OnMouseLeave(this);
        }
    }
    return false;
}

// Sample bounds. With points already on the chart, the current axis ranges are used so samples
// fit; otherwise Y 0..1000 and X 0..n-1, or from today for dates. Horizontal series swap the
// roles. Example: 10 values over 0..9 give StepX 1.
TChartSeries::TRandomBounds TChartSeries::RandomBounds(int numValues)
{
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    TCustomAxisPanel* chart = ParentChart();
    bool chartHasPoints = false;
    if (chart != nullptr) {
        for (int t = 0; t < chart->SeriesCount() && !chartHasPoints; ++t) {
            chartHasPoints = chart->Series(t)->Count() > 0;
        }
    }
    if (chartHasPoints) {
        minY = chart->InternalMinMax(getVertAxis_, true, false);
        maxY = chart->InternalMinMax(getVertAxis_, false, false);
        if (minY == maxY) {
            maxY = minY == 0 ? 1000 : 2 * minY;
        }
        minX = chart->InternalMinMax(getHorizAxis_, true, true);
        maxX = chart->InternalMinMax(getHorizAxis_, false, true);
        if (minX == maxX) {
            maxX = minX == 0 ? numValues - 1.0 : 2 * minX;
        }
        if (!mandatoryIsY_) {
            std::swap(minX, minY);
            std::swap(maxX, maxY);
        }
    } else {
        minY = 0;
        maxY = 1000;
        if (xValues_->DateTime()) {
            minX = Date();
            maxX = minX + numValues - 1;
        } else {
            minX = 0;
            maxX = numValues - 1.0;
        }
    }
    TRandomBounds bounds;
    bounds.StepX = maxX - minX;
    if (numValues != 1) {
        bounds.StepX /= numValues - 1;
    }
    bounds.DifY = std::clamp(maxY - minY, -2147483647.0, 2147483647.0);
    bounds.StartY = Random(100) * bounds.DifY * 0.01 + minY;
    bounds.MinY = minY;
    bounds.StartX = minX;
    return bounds;
}

// A random walk: each step moves y by up to half a quarter of the Y span either way, and the
// absolute value keeps it non-negative.
void TChartSeries::AddSampleValues(int numValues, bool onlyMandatory)
{
    const TRandomBounds bounds = RandomBounds(numValues);
    const double q = bounds.DifY * 0.25;
    double x = bounds.StartX;
    double y = bounds.StartY;
    for (int t = 0; t < numValues; ++t) {
        y = std::fabs(y + Random(100) * q * 0.01 - q * 0.5);
        if (onlyMandatory) {
            Add(y);
        } else if (mandatoryIsY_) {
            AddXY(x, y);
        } else {
            AddXY(y, x);
        }
        x += bounds.StepX;
    }
}

// Negative counts throw, and 0 picks a default count. Points are replaced within one update, then
// sorted, and the data is marked as no longer streamed.
void TChartSeries::FillSampleValues(int numValues)
{
    if (numValues < 0) {
        throw ChartException(TeeMsg_FillSample);
    }
    if (numValues == 0) {
        numValues = sampleValues_ > 0 ? sampleValues_ : NumSampleValues();
    }
    Clear();
    SetRandSeed(static_cast<uint32_t>(Random(7774444)));
    {
        TSeriesUpdate update(*this);
        AddSampleValues(numValues, false);
        CheckOrder();
    }
    streamedData_ = false;
}

// Names read from the stream are resolved now that sibling components exist; unknown names are
// skipped. The data source is checked afterwards.
void TChartSeries::Loaded()
{
    inherited::Loaded();
    if (!pendingSources_.empty()) {
        RemoveAllLinkedSeries();
        dataSources_->TList::Clear();
        TComponent* owner = Owner();
        for (const AnsiString& name : pendingSources_) {
            TComponent* source = owner != nullptr ? owner->FindComponent(name) : nullptr;
            if (source != nullptr) {
                InternalAddDataSource(source);
            }
        }
        pendingSources_.clear();
    }
    CheckDataSource();
}

// ===== 7b. Series: drawing frame, mark and legend texts ======================

bool TChartSeries::DrawValuesForward() const
{
    // Values draw backward when the axis along the points is inverted, so drawing keeps the same
    // on-screen direction.
    const TChartAxis* axis = mandatoryIsY_ ? getHorizAxis_ : getVertAxis_;
    return axis == nullptr || !axis->Inverted();
}

// Only active series tools bound to this series hear the event.
void TChartSeries::BroadcastEvent(TChartToolEvent event)
{
    if (ParentChart() == nullptr) {
        return;
    }
    TChartTools& tools = ParentChart()->Tools();
    for (int t = 0; t < tools.Count(); ++t) {
        auto* tool = dynamic_cast<TTeeCustomToolSeries*>(tools.Items(t));
        if (tool != nullptr && tool->Active() && tool->Series() == this) {
            tool->SeriesEvent(event);
        }
    }
}

// Tools hear the event before the series' own handler.
void TChartSeries::DoBeforeDrawValues()
{
    BroadcastEvent(cteBeforeDrawSeries);
    if (BeforeDrawValues.Assigned()) {
        BeforeDrawValues(this);
    }
}

void TChartSeries::DoAfterDrawValues()
{
    BroadcastEvent(cteAfterDrawSeries);
    if (AfterDrawValues.Assigned()) {
        AfterDrawValues(this);
    }
}

// Draws the visible range in the drawing direction, skipping NaN points. Each point is its own
// canvas entity named by its index.
void TChartSeries::DrawAllValues()
{
    if (firstVisible_ < 0 || firstVisible_ > lastVisible_) {
        return;
    }
    TCanvas3D* canvas = ParentChart() != nullptr ? ParentChart()->Canvas() : nullptr;
    auto draw = [this, canvas](int index) {
        if (IsNotANumber(index)) {
            return;
        }
        if (canvas != nullptr) {
            canvas->BeginEntity(std::to_string(index));
        }
        DrawValue(index);
        if (canvas != nullptr) {
            canvas->EndEntity();
        }
    };
    if (DrawValuesForward()) {
        for (int t = firstVisible_; t <= lastVisible_; ++t) {
            draw(t);
        }
    } else {
        for (int t = lastVisible_; t >= firstVisible_; --t) {
            draw(t);
        }
    }
}

void TChartSeries::CalcSelectionPos(int index, int& x, int& y) const
{
    x = CalcXPos(index);
    y = CalcYPos(index);
}

// The share of the absolute total, e.g. 10 and 30 give 25 and 75; a zero total gives 100. With
// addTotal, the total is formatted alongside.
AnsiString TChartSeries::MarkPercent(int index, bool addTotal, bool multiLine) const
{
    const double total = mandatory_->TotalABS();
    const double percent = total == 0 ? 100 : std::fabs(GetMarkValue(index)) * 100 / total;
    AnsiString text = FormatFloat(percentFormat_, percent);
    if (addTotal) {
        text = Format(multiLine ? TeeMsg_DefaultPercentOf2 : TeeMsg_DefaultPercentOf, text.c_str(),
                      FormatFloat(valueFormat_, total).c_str());
    }
    return text;
}

// Missing labels fall back to the value text. X texts use the horizontal axis, so dates format as
// on the axis. Legend text turns column separators into spaces unless multi-line. Relative percent
// compares with the first point, e.g. first 50, value 75 gives 150.
AnsiString TChartSeries::MarkText(int index, TSeriesMarksStyle style, bool multiLine) const
{
    const AnsiString separator = multiLine ? AnsiString(1, TeeLineSeparator) : AnsiString(" ");
    const AnsiString value = FormatFloat(valueFormat_, GetMarkValue(index));
    AnsiString label = GetXLabel(index);
    if (label.empty()) {
        label = value;
    }
    auto xText = [&]() -> AnsiString {
        const double x = notMandatory_->Value(index);
        if (getHorizAxis_ != nullptr) {
            return getHorizAxis_->LabelValue(x);
        }
        return FormatFloat(valueFormat_, x);
    };
    switch (style) {
    case smsValue: return value;
    case smsPercent: return MarkPercent(index, false, multiLine);
    case smsLabel: return label;
    case smsLabelPercent: return label + separator + MarkPercent(index, false, multiLine);
    case smsLabelValue: return label + separator + value;
    case smsLegend: {
        if (ParentChart() == nullptr) {
            return {};
        }
        AnsiString text = ParentChart()->FormattedValueLegend(const_cast<TChartSeries*>(this), index);
        if (!multiLine) {
            std::replace(text.begin(), text.end(), TeeColumnSeparator, ' ');
        }
        return text;
    }
    case smsPercentTotal: return MarkPercent(index, true, multiLine);
    case smsLabelPercentTotal: return label + separator + MarkPercent(index, true, multiLine);
    case smsXValue: return xText();
    case smsXY: return xText() + separator + value;
    case smsSeriesTitle: return SeriesTitleOrName(const_cast<TChartSeries*>(this));
    case smsPointIndex: return std::to_string(index);
    case smsPercentRelative: {
        if (index == 0) {
            return FormatFloat(percentFormat_, 100);
        }
        const double first = GetMarkValue(0);
        // A first value of 0 has no share to compare with.
        return FormatFloat(percentFormat_, first == 0 ? 0 : GetMarkValue(index) * 100 / first);
    }
    }
    return {};
}

// The handler may rewrite the computed text.
AnsiString TChartSeries::GetMarkText(int index, TSeriesMarksStyle style, bool multiLine)
{
    AnsiString text = MarkText(index, style, multiLine);
    if (OnGetMarkText.Assigned()) {
        OnGetMarkText(this, index, text);
    }
    return text;
}

// Legend rows map to value indexes first. Values format as dates when the mandatory list holds
// dates, and percents are of the absolute total. Columns are joined with the column separator,
// e.g. "Apples" and "12" for a right value.
AnsiString TChartSeries::LegendString(int legendIndex, TLegendTextStyle style) const
{
    const int index = LegendToValueIndex(legendIndex);
    const AnsiString label = GetXLabel(index);
    if (style == ltsPlain) {
        return label;
    }
    const double value = GetMarkValue(index);
    AnsiString valueText;
    if (mandatory_->DateTime()) {
        FormatDateTimeInto(valueText, DateTimeDefaultFormat(value), value);
    } else {
        valueText = FormatFloat(valueFormat_, value);
    }
    const double total = mandatory_->TotalABS();
    const AnsiString percentText = FormatFloat(percentFormat_, total == 0 ? 100 : 100 * value / total);
    const double x = xValues_->Value(index);
    const AnsiString xText = getHorizAxis_ != nullptr ? getHorizAxis_->LabelValue(x) : FormatFloat(valueFormat_, x);
    const AnsiString c(1, TeeColumnSeparator);
    switch (style) {
    case ltsPlain: return label;
    case ltsLeftValue: return label.empty() ? valueText : valueText + c + label;
    case ltsRightValue: return label.empty() ? valueText : label + c + valueText;
    case ltsLeftPercent: return label.empty() ? percentText : percentText + c + label;
    case ltsRightPercent: return label.empty() ? percentText : label + c + percentText;
    case ltsXValue: return xText;
    case ltsValue: return valueText;
    case ltsPercent: return percentText;
    case ltsXAndValue: return xText + c + valueText;
    case ltsXAndPercent: return xText + c + percentText;
    }
    return label;
}

// ===== 8. Series: notifications, data sources and linked series ==============

void TChartSeries::Assign(TPersistent* source)
{
    // Copies the format first. A source function passes to this series when it has none. Sources
    // are copied unless the data was streamed; otherwise the points are copied when streamed or
    // outside design time. The data source is then checked.
    inherited::Assign(source);
    auto* series = dynamic_cast<TChartSeries*>(source);
    if (series == nullptr || series == this) {
        return;
    }
    AssignFormat(series);
    if (series->function_ != nullptr && function_ == nullptr) {
        series->function_->SetParentSeries(this);
    }
    streamedData_ = series->streamedData_;
    if (series->GetDataSource() != nullptr && !streamedData_) {
        RemoveAllLinkedSeries();
        dataSources_->TList::Clear();
        for (int t = 0; t < series->dataSources_->Count(); ++t) {
            InternalAddDataSource(series->dataSources_->Items(t));
        }
    } else if (streamedData_ || !HasState(csDesigning)) {
        AssignValues(series);
    }
    CheckDataSource();
}

// Copies the settings of another series, not its points.
void TChartSeries::AssignFormat(TChartSeries* source)
{
    // Drops any source first. X and Y settings swap when orientations differ, and extra lists copy
    // by index. ChangeInternalColor applies the colour without dropping automatic mode.
    SetDataSource(nullptr);
    const bool exchange = mandatoryIsY_ != source->mandatoryIsY_;
    xValues_->Assign(exchange ? source->yValues_ : source->xValues_);
    yValues_->Assign(exchange ? source->xValues_ : source->yValues_);
    xLabelsSource_ = source->xLabelsSource_;
    colorSource_ = source->colorSource_;
    const int lists = std::min(valuesList_.Count(), source->valuesList_.Count());
    for (int t = 2; t < lists; ++t) {
        valuesList_.ValueList(t)->Assign(source->valuesList_.ValueList(t));
    }
    seriesColor_ = source->seriesColor_;
    ChangeInternalColor(source->internalColor_);
    colorEachPoint_ = source->colorEachPoint_;
    valueFormat_ = source->valueFormat_;
    percentFormat_ = source->percentFormat_;
    horizAxis_ = source->horizAxis_;
    vertAxis_ = source->vertAxis_;
    recalcOptions_ = source->recalcOptions_;
    cursor_ = source->cursor_;
    depth_ = source->depth_;
}

// Leaves the old chart before joining the new one, so a series is never in two charts.
void TChartSeries::SetParentChart(TCustomAxisPanel* chart)
{
    TCustomAxisPanel* old = ParentChart();
    if (old == chart) {
        return;
    }
    if (old != nullptr) {
        old->RemoveSeries(this);
    }
    SetParentChartField(chart);
    if (chart != nullptr) {
        chart->InternalAddSeries(this);
    }
}

// A real change also tells chart listeners.
void TChartSeries::SetActive(bool value)
{
    if (Active() != value) {
        inherited::SetActive(value);
        if (ParentChart() != nullptr) {
            ParentChart()->BroadcastSeriesEvent(this, seChangeActive);
        }
    }
}

// An automatic colour is taken from the free palette when joining. Axes are resolved and the data
// source checked, so a new series shows its data at once.
void TChartSeries::Added()
{
    if (seriesColor_ == clTeeColor && ParentChart() != nullptr) {
        ChangeInternalColor(ParentChart()->GetFreeSeriesColor(true, this));
        NotifyColorChanged();
    }
    RecalcGetAxis();
    CheckDataSource();
}

// Source series stop feeding this one, and the axes are cleared with the chart link.
void TChartSeries::Removed()
{
    for (int t = 0; dataSources_ != nullptr && t < dataSources_->Count(); ++t) {
        if (auto* source = dynamic_cast<TChartSeries*>(dataSources_->Items(t))) {
            source->RemoveLinkedSeries(this);
        }
    }
    SetParentChartField(nullptr);
    RecalcGetAxis();
}

// Extra EndUpdate calls are ignored; the last one refreshes once.
void TChartSeries::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0) {
        RefreshSeries();
    }
}

// Linked series take all points again, and chart listeners hear seDataChanged.
void TChartSeries::RefreshSeries()
{
    NotifyValue(veRefresh, 0);
    if (ParentChart() != nullptr) {
        ParentChart()->BroadcastSeriesEvent(this, seDataChanged);
    }
}

// OnAfterAdd runs before linked series hear the new value.
void TChartSeries::NotifyNewValue(TChartSeries* sender, int valueIndex)
{
    if (OnAfterAdd.Assigned()) {
        OnAfterAdd(sender, valueIndex);
    }
    NotifyValue(veAdd, valueIndex);
    if (Active()) {
        Repaint();
    }
}

// Silent during updates; the final refresh covers everything. Each linked series reacts per its
// recalc options. Series with a function ignore single adds and deletes, and refresh always takes
// all points again.
void TChartSeries::NotifyValue(TValueEvent event, int valueIndex)
{
    if (updateCount_ > 0) {
        return;
    }
    // A linked series may leave the list while it is told (it may drop its
    // source), so walk a copy.
    std::vector<TChartSeries*> linked;
    linked.reserve(static_cast<size_t>(linkedSeries_->Count()));
    for (int t = 0; t < linkedSeries_->Count(); ++t) {
        linked.push_back(linkedSeries_->Items(t));
    }
    for (TChartSeries* series : linked) {
        const TSeriesRecalcOptions options = series->recalcOptions_;
        switch (event) {
        case veClear:
            if (options.Contains(rOnClear)) {
                series->Clear();
            }
            break;
        case veAdd:
            if (options.Contains(rOnInsert) && !series->HasFunction()) {
                series->AddedValue(this, valueIndex);
            }
            break;
        case veDelete:
            if (options.Contains(rOnDelete) && !series->HasFunction()) {
                // A range deletion names no single point: take the points again.
                if (valueIndex < 0) {
                    series->AddValues(this);
                } else {
                    series->DeletedValue(this, valueIndex);
                }
            }
            break;
        case veRefresh: series->AddValues(this); break;
        case veModify:
            if (options.Contains(rOnModify)) {
                series->AddValues(this);
            }
            break;
        }
    }
}

// The first source is the current one.
TComponent* TChartSeries::GetDataSource() const
{
    return dataSources_ != nullptr && dataSources_->Count() > 0 ? dataSources_->Items(0) : nullptr;
}

// Null drops every source and reports the first one removed.
void TChartSeries::SetDataSource(TComponent* component)
{
    if (component == nullptr) {
        if (TComponent* current = GetDataSource()) {
            dataSources_->Clear();
            InternalRemoveDataSource(current);
        }
        return;
    }
    InternalSetDataSource(component, true);
}

// Validates the source, ignores duplicates and checks for cycles. The list is replaced unless
// loading, where streamed sources accumulate. The source is then linked and the data checked.
void TChartSeries::InternalSetDataSource(TComponent* component, bool clearList)
{
    auto* sourceSeries = dynamic_cast<TChartSeries*>(component);
    if (ParentChart() != nullptr) {
        if (!ParentChart()->IsValidDataSource(this, component)) {
            const AnsiString name = component->Name().empty() ? component->ClassName() : component->Name();
            throw ChartException(Format(TeeMsg_SeriesInvDataSource, name.c_str()));
        }
    } else if (sourceSeries == nullptr || sourceSeries == this || !IsValidSeriesSource(sourceSeries)) {
        throw ChartException(TeeMsg_SeriesSetDataSource);
    }
    if (dataSources_->IndexOf(component) >= 0) {
        return;
    }
    if (sourceSeries != nullptr && ParentChart() != nullptr) {
        ParentChart()->CheckOtherSeries(this, sourceSeries);
    }
    if (clearList && !HasState(csLoading)) {
        dataSources_->Clear();
    }
    InternalAddDataSource(component);
    CheckDataSource();
}

// Series sources link back; other components send a free notification. A TTeeSeriesSource bound to
// another series is moved here, keeping it open if it was.
void TChartSeries::InternalAddDataSource(TComponent* component)
{
    if (component == nullptr) {
        return;
    }
    dataSources_->InheritedAdd(component);
    streamedData_ = false;
    if (auto* source = dynamic_cast<TChartSeries*>(component)) {
        source->AddLinkedSeries(this);
        return;
    }
    component->FreeNotification(this);
    auto* seriesSource = dynamic_cast<TTeeSeriesSource*>(component);
    TChartSeries* other = seriesSource != nullptr ? seriesSource->Series() : nullptr;
    if (other == nullptr || other == this) {
        return;
    }
    // A source feeds one series: it leaves the other one, with it as owner.
    const bool wasOpen = seriesSource->Active();
    seriesSource->Close();
    (void)other->dataSources_->Remove(seriesSource);
    if (seriesSource->Owner() == other) {
        other->RemoveComponent(seriesSource);
        InsertComponent(seriesSource);
    }
    seriesSource->SetSeries(this);
    if (wasOpen) {
        seriesSource->Open();
    }
}

// The list has already dropped the component.
void TChartSeries::InternalRemoveDataSource(TComponent* component)
{
    // Ignored while this series is being destroyed.
    if (destroying_ || HasState(csDestroying)) {
        return;
    }
    if (auto* source = dynamic_cast<TChartSeries*>(component)) {
        source->RemoveLinkedSeries(this);
    } else if (component != nullptr) {
        component->RemoveFreeNotification(this);
        if (ParentChart() != nullptr) {
            ParentChart()->RemovedDataSource(this, component);
        }
    }
    CheckDataSource();
}

// Duplicates are not added.
void TChartSeries::AddLinkedSeries(TChartSeries* series)
{
    if (linkedSeries_->IndexOf(series) < 0) {
        linkedSeries_->Add(series);
    }
}

void TChartSeries::RemoveLinkedSeries(TChartSeries* series)
{
    if (linkedSeries_ != nullptr) {
        (void)linkedSeries_->Remove(series);
    }
}

// Unlinks from source series; this series' own source list is unchanged.
void TChartSeries::RemoveAllLinkedSeries()
{
    for (int t = 0; t < dataSources_->Count(); ++t) {
        if (auto* source = dynamic_cast<TChartSeries*>(dataSources_->Items(t))) {
            source->RemoveLinkedSeries(this);
        }
    }
}

// Deferred during updates and without a chart.
void TChartSeries::CheckDataSource()
{
    if (updateCount_ == 0 && ParentChart() != nullptr) {
        ParentChart()->CheckDatasource(this);
    }
}

// A deleted function is forgotten. Losing the current source drops them all; a later source is
// removed alone.
void TChartSeries::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove) {
        return;
    }
    if (function_ != nullptr && component == function_) {
        ForgetFunction(function_);
    }
    if (dataSources_ == nullptr || dataSources_->IndexOf(component) < 0) {
        return;
    }
    // Losing the current source loses them all; a later one goes alone.
    if (component == GetDataSource()) {
        dataSources_->Clear();
        InternalRemoveDataSource(component);
    } else {
        (void)dataSources_->Remove(component);
    }
}

// Without a function any series is valid.
bool TChartSeries::IsValidSeriesSource(TChartSeries* value)
{
    return function_ == nullptr || function_->IsValidSource(value);
}

// The old function is deleted. The new one is taken from any previous series and watched, so
// deleting it clears the pointer. The data source is checked afterwards.
void TChartSeries::SetFunction(TTeeFunction* function)
{
    if (function == function_) {
        return;
    }
    if (function_ != nullptr) {
        TTeeFunction* old = function_;
        ForgetFunction(old);
        delete old;
    }
    if (function != nullptr) {
        if (function->parentSeries_ != nullptr) {
            function->parentSeries_->ForgetFunction(function);
        }
        function_ = function;
        function->parentSeries_ = this;
        streamedData_ = false;
        function->FreeNotification(this);
    }
    CheckDataSource();
}

// Only the current function is forgotten; the call is not deleted here.
void TChartSeries::ForgetFunction(TTeeFunction* function)
{
    if (function == nullptr || function != function_) {
        return;
    }
    function_ = nullptr;
    function->parentSeries_ = nullptr;
    function->RemoveFreeNotification(this);
}

// Samples are allowed at design time, or at run time when TeeRandomAtRunTime is set.
bool TChartSeries::CanAddRandomPoints() const
{
    return TeeRandomAtRunTime || HasState(csDesigning);
}

// The function streams as a child of the series.
void TChartSeries::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    inherited::GetChildren(proc, root);
    if (function_ != nullptr) {
        proc(function_);
    }
}

// ===== 8b. Tools and series sources ==========================================

TTeeCustomTool* TChartTools::Add(TTeeCustomTool* tool)
{
    // With an owner chart, the tool's SetParentChart puts it into this list; without one it is
    // added directly, once.
    if (owner_ != nullptr) {
        tool->SetParentChart(owner_);
    } else if (IndexOf(tool) < 0) {
        TList::Add(tool);
    }
    return tool;
}

// Non-tool classes throw. AfterConstruction runs before the tool is added.
TTeeCustomTool* TChartTools::Add(TClass toolClass)
{
    auto* tool = dynamic_cast<TTeeCustomTool*>(toolClass->Create(owner_));
    if (tool == nullptr) {
        throw ChartException(Format("%s is not a chart tool", toolClass->ClassName()));
    }
    tool->AfterConstruction();
    return Add(tool);
}

// Each tool leaves the list before its chart link is cut at the element level, so its own
// SetParentChart and destructor do not remove it again.
void TChartTools::Clear()
{
    while (Count() > 0) {
        TTeeCustomTool* tool = Items(Count() - 1);
        Delete(Count() - 1);
        tool->TCustomChartElement::SetParentChart(nullptr);
        delete tool;
    }
}

void TChartTools::SetActive(bool value)
{
    for (int t = 0; t < Count(); ++t) {
        Items(t)->SetActive(value);
    }
}

// A tool still on a chart leaves its tools list.
TTeeCustomTool::~TTeeCustomTool()
{
    if (ParentChart() != nullptr) {
        (void)ParentChart()->Tools().Remove(this);
    }
}

// Only a tool leaving all charts repaints the old one here; joining adds it to the new chart's
// list.
void TTeeCustomTool::SetParentChart(TCustomAxisPanel* chart)
{
    TCustomAxisPanel* old = ParentChart();
    if (old == chart) {
        return;
    }
    if (old != nullptr) {
        (void)old->Tools().Remove(this);
        if (chart == nullptr) {
            old->Invalidate();
        }
    }
    inherited::SetParentChart(chart);
    if (chart != nullptr) {
        chart->Tools().TList::Add(this);
    }
}

void TTeeCustomToolSeries::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TTeeCustomToolSeries*>(source)) {
        SetSeries(tool->series_);
    }
    inherited::Assign(source);
}

// Pairs free notifications, so deleting the series clears the pointer through Notification.
void TTeeCustomToolSeries::SetSeries(TChartSeries* series)
{
    if (series_ == series) {
        return;
    }
    if (series_ != nullptr) {
        series_->RemoveFreeNotification(this);
    }
    series_ = series;
    if (series_ != nullptr) {
        series_->FreeNotification(this);
    }
}

void TTeeCustomToolSeries::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == series_) {
        SetSeries(nullptr);
    }
}

namespace {

// The chart's first axis of `first`, `second` that carries an active series.
TChartAxis* AxisWithSeries(TCustomAxisPanel* chart, TChartAxis* first, TChartAxis* second)
{
    // Falls back to the first axis when neither carries an active series.
    auto hasActive = [chart](TChartAxis* axis) {
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            TChartSeries* series = chart->Series(t);
            if (series->Active() && series->AssociatedToAxis(axis)) {
                return true;
            }
        }
        return false;
    };
    if (first != nullptr && hasActive(first)) {
        return first;
    }
    if (second != nullptr && hasActive(second)) {
        return second;
    }
    return first;
}

}  // namespace

// The bound series decides; otherwise bottom or top, whichever carries an active series first.
TChartAxis* TTeeCustomToolSeries::GetHorizAxis() const
{
    if (series_ != nullptr) {
        return series_->GetHorizAxis();
    }
    if (ParentChart() == nullptr) {
        return nullptr;
    }
    TChartAxes& axes = ParentChart()->AxesList();
    return AxisWithSeries(ParentChart(), axes.Bottom(), axes.Top());
}

TChartAxis* TTeeCustomToolSeries::GetVertAxis() const
{
    if (series_ != nullptr) {
        return series_->GetVertAxis();
    }
    if (ParentChart() == nullptr) {
        return nullptr;
    }
    TChartAxes& axes = ParentChart()->AxesList();
    return AxisWithSeries(ParentChart(), axes.Left(), axes.Right());
}

void TTeeCustomToolAxis::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TTeeCustomToolAxis*>(source)) {
        SetAxis(tool->axis_);
    }
    inherited::Assign(source);
}

// The tool joins the axis's chart and repaints.
void TTeeCustomToolAxis::SetAxis(TChartAxis* axis)
{
    if (axis_ == axis) {
        return;
    }
    axis_ = axis;
    SetParentChart(axis != nullptr ? axis->ParentChart() : nullptr);
    Repaint();
}

// The axis is stored as its index in the axes list, written only when found.
void TTeeCustomToolAxis::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    const int index =
        axis_ != nullptr && axis_->ParentChart() != nullptr ? axis_->ParentChart()->AxesList().IndexOf(axis_) : -1;
    filer.DefineProperty(
        "AxisID", [this](TReader& reader) { ReadAxis(reader); },
        [index](TWriter& writer) { writer.WriteInteger(index); }, index >= 0);
}

// The chart may not be set while reading, so an owning chart stands in. Invalid indexes throw
// EReadError.
void TTeeCustomToolAxis::ReadAxis(TReader& reader)
{
    const int index = reader.ReadInteger();
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        if (auto* owner = dynamic_cast<TCustomAxisPanel*>(Owner())) {
            chart = owner;
        }
    }
    if (chart == nullptr || index < 0 || index >= chart->AxesList().Count()) {
        throw EReadError(Format("Invalid AxisID %d", index));
    }
    SetAxis(chart->AxesList().Get(index));
}

// Closing first may clear the series' data unless keepData_ is set.
TTeeSeriesSource::~TTeeSeriesSource()
{
    Close();
    if (series_ != nullptr) {
        series_->RemoveFreeNotification(this);
    }
}

void TTeeSeriesSource::Publish(TPublisher<TTeeSeriesSource>& p)
{
    p.Property("Active", &TTeeSeriesSource::Active, &TTeeSeriesSource::SetActive).Default(false);
}

// Closes first. series_ is set before SetDataSource, so InternalAddDataSource sees the source as
// already this series' own and does not move it again. The previous series loses its source unless
// it is being destroyed.
void TTeeSeriesSource::SetSeries(TChartSeries* series)
{
    if (series_ == series) {
        return;
    }
    Close();
    TChartSeries* previous = series_;
    if (previous != nullptr) {
        previous->RemoveFreeNotification(this);
    }
    series_ = series;
    if (series_ != nullptr) {
        series_->FreeNotification(this);
        series_->SetDataSource(this);
    } else if (previous != nullptr && !previous->HasState(csDestroying)) {
        previous->SetDataSource(nullptr);
    }
}

// Drops the link without touching the series' list, which has already dropped this source.
void TTeeSeriesSource::ReleaseSeries()
{
    if (series_ != nullptr) {
        series_->RemoveFreeNotification(this);
        series_ = nullptr;
    }
}

// Activating loads unless loading, where Loaded refreshes later. Deactivating clears the data
// unless destroying or keeping it. With no series only the flag changes.
void TTeeSeriesSource::SetActive(bool value)
{
    if (active_ != value && series_ != nullptr) {
        if (value) {
            active_ = true;
            if (!HasState(csLoading)) {
                Load();
            }
        } else if (!HasState(csDestroying) && !series_->HasState(csDestroying) && !keepData_) {
            series_->Clear();
        }
    }
    active_ = value;
}

// No effect during loading or destruction.
void TTeeSeriesSource::Close()
{
    if (!HasState(csLoading) && !HasState(csDestroying)) {
        SetActive(false);
    }
}

// Reloads only when active and not loading.
void TTeeSeriesSource::Refresh()
{
    if (active_ && !HasState(csLoading)) {
        Load();
    }
}

// After loading, an active source loads its data.
void TTeeSeriesSource::Loaded()
{
    inherited::Loaded();
    Refresh();
}

// Compares class names of the series' first source.
bool TTeeSeriesSource::HasSeries(TClass sourceClass, TChartSeries* series)
{
    TComponent* source = series != nullptr ? series->GetDataSource() : nullptr;
    return source != nullptr && source->ClassName() == sourceClass->ClassName();
}

// A deleted series clears the pointer without further calls.
void TTeeSeriesSource::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == series_) {
        series_ = nullptr;
    }
}

namespace {
// Created on first use and freed at shutdown.
std::unique_ptr<TList> gTeeSources;
}  // namespace

TList& TeeSources()
{
    if (gTeeSources == nullptr) {
        gTeeSources = std::make_unique<TList>();
    }
    return *gTeeSources;
}

// ===== 8c. Series: the form stream ===========================================

namespace {

// The fields of a "Data" block, little-endian whatever the host. Each read
// answers false when the block ends first.
class TDataBlockReader {
public:
    // Reads from the caller's stream.
    explicit TDataBlockReader(TStream& stream) : stream_(stream) {}

    // A short read answers false, so the caller stops at the last complete field.
    bool Bytes(void* buffer, std::int64_t count) { return stream_.Read(buffer, count) == count; }
    bool Int32(std::int32_t& value)
    {
        std::uint8_t bytes[4];
        if (!Bytes(bytes, 4)) {
            return false;
        }
        value = static_cast<std::int32_t>(ReadLE32(bytes));
        return true;
    }
    bool Double(double& value)
    {
        std::uint8_t bytes[8];
        if (!Bytes(bytes, 8)) {
            return false;
        }
        const std::uint64_t bits = ReadLE64(bytes);
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    // A packed 34-byte record: points at offsets 0 and 9, flags at 8 and 17, height at 18,
    // left-top at 22 and width at 30, so the 32-bit fields sit at odd offsets.
    bool Position(TSeriesMarkPosition& position)
    {
        std::uint8_t bytes[34];
        if (!Bytes(bytes, sizeof bytes)) {
            return false;
        }
        const auto int32At = [&bytes](int offset) { return static_cast<std::int32_t>(ReadLE32(bytes + offset)); };
        position.ArrowStart = TPoint{int32At(0), int32At(4)};
        position.ArrowStartFixed = bytes[8] != 0;
        position.ArrowEnd = TPoint{int32At(9), int32At(13)};
        position.Custom = bytes[17] != 0;
        position.Height = int32At(18);
        position.LeftTop = TPoint{int32At(22), int32At(26)};
        position.Width = int32At(30);
        return true;
    }

private:
    TStream& stream_;
};

// Collects a "Data" block and writes it to the stream in one piece.
class TDataBlockWriter {
public:
    // Fields are written in the order the reader expects.
    void Byte(std::uint8_t value) { bytes_.push_back(value); }
    void Int32(std::int32_t value)
    {
        const std::size_t at = Grow(4);
        WriteLE32(bytes_.data() + at, static_cast<std::uint32_t>(value));
    }
    void Double(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        const std::size_t at = Grow(8);
        WriteLE64(bytes_.data() + at, bits);
    }
    // The caller limits the length to the text size.
    void Text(const AnsiString& text, std::size_t length)
    {
        bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    }
    void Position(const TSeriesMarkPosition& position)
    {
        Int32(position.ArrowStart.x);
        Int32(position.ArrowStart.y);
        Byte(position.ArrowStartFixed ? 1 : 0);
        Int32(position.ArrowEnd.x);
        Int32(position.ArrowEnd.y);
        Byte(position.Custom ? 1 : 0);
        Int32(position.Height);
        Int32(position.LeftTop.x);
        Int32(position.LeftTop.y);
        Int32(position.Width);
    }
    void WriteTo(TStream& stream) const { stream.WriteBuffer(bytes_.data(), static_cast<std::int64_t>(bytes_.size())); }

private:
    std::size_t Grow(std::size_t count)
    {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + count);
        return at;
    }

    std::vector<std::uint8_t> bytes_;
};

// The content flag bits of a "Data" block, matching SeriesGuessContents.
enum : unsigned char { kDataXValues = 1, kDataColors = 2, kDataLabels = 4, kDataPositions = 8 };

}  // namespace

// Identifier is stored only when set, and Style only when not empty.
void TCustomChartSeries::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    filer.DefineProperty(
        "Identifier", [this](TReader& reader) { identifier_ = reader.ReadString(); },
        [this](TWriter& writer) { writer.WriteString(identifier_); }, !identifier_.empty());
    // Bits 1 .. 32: template, deny change type, deny delete, deny clone,
    // persistent, hidden data source.
    filer.DefineProperty(
        "Style", [this](TReader& reader) { style_ = TChartSeriesStyle::FromBits(reader.ReadInteger() & 0x3F); },
        [this](TWriter& writer) { writer.WriteInteger(static_cast<std::int64_t>(style_.Bits())); }, !style_.Empty());
}

// The source list is written only with more than one source; names read are kept pending until
// Loaded. Custom axes are stored as collection indexes. The data block is written when forced, or
// when streamed and not skipped.
void TChartSeries::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // One source goes as the published DataSource.
    filer.DefineProperty(
        "DataSources",
        [this](TReader& reader) {
            std::vector<AnsiString> names;
            reader.ReadListBegin();
            while (!reader.EndOfList()) {
                names.push_back(reader.ReadString());
            }
            reader.ReadListEnd();
            SetPendingDataSources(names);
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (int t = 0; t < dataSources_->Count(); ++t) {
                writer.WriteString(dataSources_->Items(t)->Name());
            }
            writer.WriteListEnd();
        },
        dataSources_->Count() > 1);
    const int horizIndex = customHorizAxis_ != nullptr ? customHorizAxis_->Index() : -1;
    filer.DefineProperty(
        "CustomHorizAxis", [this](TReader& reader) { SetCustomHorizAxis(ReadCustomAxis(reader, "CustomHorizAxis")); },
        [horizIndex](TWriter& writer) { writer.WriteInteger(horizIndex); }, horizIndex >= 0);
    const int vertIndex = customVertAxis_ != nullptr ? customVertAxis_->Index() : -1;
    filer.DefineProperty(
        "CustomVertAxis", [this](TReader& reader) { SetCustomVertAxis(ReadCustomAxis(reader, "CustomVertAxis")); },
        [vertIndex](TWriter& writer) { writer.WriteInteger(vertIndex); }, vertIndex >= 0);
    filer.DefineBinaryProperty(
        "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); },
        forceDataStore_ || (streamedData_ && !skipDataStore_));
}

// Indexes refer to the custom axes collection, not the axes list; invalid ones throw naming the
// property.
TChartAxis* TChartSeries::ReadCustomAxis(TReader& reader, const char* property)
{
    const std::int32_t index = reader.ReadInteger();
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr || index < 0 || index >= chart->CustomAxes().Count()) {
        throw EReadError(Format("Invalid %s %d", property, index));
    }
    return chart->CustomAxes().Items(index);
}

// Layout: a flags byte, an int32 count, then per point: the other value if flagged, the mandatory
// value, a colour if flagged, a length byte and label if flagged, the extra lists, and a position
// if flagged. Missing positions are filled with automatic ones first.
void TChartSeries::WriteData(TStream& stream)
{
    const unsigned char flags = SeriesGuessContents(this);
    const int count = Count();
    TDataBlockWriter block;
    block.Byte(flags);
    block.Int32(count);
    for (int t = 0; t < count; ++t) {
        if (flags & kDataXValues) {
            block.Double(notMandatory_->Value(t));
        }
        block.Double(mandatory_->Value(t));
        if (flags & kDataColors) {
            block.Int32(static_cast<std::int32_t>(InternalColor(t)));
        }
        if (flags & kDataLabels) {
            // Only the low byte of a longer label's length fits.
            const AnsiString label = GetXLabel(t);
            const std::size_t length = label.size() & 0xFF;
            block.Byte(static_cast<std::uint8_t>(length));
            block.Text(label, length);
        }
        for (int list = 2; list < valuesList_.Count(); ++list) {
            block.Double(valuesList_.ValueList(list)->Value(t));
        }
        if (flags & kDataPositions) {
            const TSeriesMarksPositions& positions = marks_->Positions();
            if (positions.Get(t) == nullptr) {
                TSeriesMarkPosition automatic;
                marks_->UsePosition(t, automatic);
            }
            block.Position(*positions.Get(t));
        }
    }
    block.WriteTo(stream);
}

// Clears, then reads within one update. Values are stored as (other, mandatory), so horizontal
// series swap them before AddXY. A truncated block stops at the last complete point. The data
// counts as streamed even when empty.
void TChartSeries::ReadData(TStream& stream)
{
    Clear();
    TDataBlockReader block(stream);
    std::uint8_t flags = 0;
    std::int32_t count = 0;
    if (block.Bytes(&flags, 1) && block.Int32(count)) {
        const bool horizontal = mandatory_ != yValues_;
        TSeriesUpdate update(*this);
        std::vector<double> further(static_cast<std::size_t>(std::max(0, valuesList_.Count() - 2)));
        for (std::int32_t t = 0; t < count; ++t) {
            double x = t;
            double y = 0;
            std::int32_t color = static_cast<std::int32_t>(clTeeColor);
            AnsiString label;
            TSeriesMarkPosition position;
            // A point is added only when all of its fields are there.
            if ((flags & kDataXValues) && !block.Double(x)) {
                break;
            }
            if (!block.Double(y)) {
                break;
            }
            if ((flags & kDataColors) && !block.Int32(color)) {
                break;
            }
            if (flags & kDataLabels) {
                std::uint8_t length = 0;
                if (!block.Bytes(&length, 1)) {
                    break;
                }
                label.resize(length);
                if (length > 0 && !block.Bytes(label.data(), length)) {
                    break;
                }
            }
            bool complete = true;
            for (double& value : further) {
                complete = complete && block.Double(value);
            }
            if (!complete || ((flags & kDataPositions) && !block.Position(position))) {
                break;
            }
            if (horizontal) {
                std::swap(x, y);
            }
            for (std::size_t list = 0; list < further.size(); ++list) {
                valuesList_.ValueList(static_cast<int>(list) + 2)->SetPendingValue(further[list]);
            }
            (void)AddXY(x, y, label, static_cast<TColor>(color));
            if (flags & kDataPositions) {
                TSeriesMarksPositions& positions = marks_->Positions();
                positions.Ensure(positions.Count()).Assign(position);
            }
        }
    }
    streamedData_ = true;
}

// Gallery previews get four sample points, small hidden marks and colour per point; disabled
// previews get a fixed colour.
void TChartSeries::PrepareForGallery(bool enabled)
{
    FillSampleValues(4);
    marks_->SetVisible(false);
    marks_->Font()->SetSize(7);
    marks_->Callout()->SetLength(4);
    marks_->SetDrawEvery(2);
    SetColorEachPoint(true);
    if (!enabled) {
        SetSeriesColor(static_cast<TColor>(0xC0C0C0));
    } else if (ParentChart() != nullptr) {
        SetSeriesColor(ParentChart()->GetDefaultColor(ParentChart()->SeriesList().IndexOf(this) == 0 ? 0 : 3));
    }
}

// Offers only the normal sub-style.
void TChartSeries::CreateSubGallery(const TChartSubGalleryProc& addSubChart, TCustomAxisPanel*) const
{
    addSubChart(TeeMsg_Normal);
}

// ===== 9. Unit-level series routines =========================================

bool HasNoMandatoryValues(TChartSeries* series)
{
    // True when X values must be stored because they are not 0..n-1: the ends are checked, then
    // the first 10001 values. Example: [0,1,5] ends at 5, not 2, so true.
    const int count = series->Count();
    if (!series->StoreXValues() || count == 0) {
        return false;
    }
    const TChartValueList* list = series->NotMandatoryValueList();
    if (list->First() != 0 || list->Last() != count - 1) {
        return true;
    }
    const int last = std::min(10000, count - 1);
    for (int t = 0; t <= last; ++t) {
        if (list->Value(t) != t) {
            return true;
        }
    }
    return false;
}

// Checks the first 10001 points; colours equal to the series colour do not count.
bool HasColors(TChartSeries* series)
{
    const TColor seriesColor = series->SeriesColor();
    const int last = std::min(10000, series->Count() - 1);
    for (int t = 0; t <= last; ++t) {
        const TColor color = series->InternalColor(t);
        if (color != clTeeColor && color != seriesColor) {
            return true;
        }
    }
    return false;
}

// Checks the first 101 points for any label.
bool HasLabels(TChartSeries* series)
{
    if (series->Labels().Count() == 0) {
        return false;
    }
    const int last = std::min(100, series->Count() - 1);
    for (int t = 0; t <= last; ++t) {
        if (!series->GetXLabel(t).empty()) {
            return true;
        }
    }
    return false;
}

// Flags as in the "Data" block: X values 1, colours 2, labels 4, custom positions 8.
unsigned char SeriesGuessContents(TChartSeries* series)
{
    unsigned char flags = 0;
    if (HasNoMandatoryValues(series)) {
        flags |= 1;
    }
    if (HasColors(series)) {
        flags |= 2;
    }
    if (HasLabels(series)) {
        flags |= 4;
    }
    if (series->Marks()->Positions().ExistCustom()) {
        flags |= 8;
    }
    return flags;
}

// Unnamed series on a chart read as TeeMsg_Series followed by their 1-based list position.
AnsiString SeriesNameOrIndex(TChartSeries* series)
{
    if (!series->Name().empty() || series->ParentChart() == nullptr) {
        return series->Name();
    }
    return TeeMsg_Series + std::to_string(series->ParentChart()->SeriesList().IndexOf(series) + 1);
}

// The series row is skipped when each point is coloured, since the points appear instead. Repaint
// is off while brushes change. The background falls back to the legend colour, then the chart
// colour. The brush style changes only temporarily, and not for picture brushes.
void TChartSeries::DrawLegend(int valueIndex, const TRect& rect)
{
    if (valueIndex == -1 && ColorEachPoint()) {
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    const bool savedRepaint = chart->RepaintEnabled;
    chart->RepaintEnabled = false;
    const TColor color = valueIndex == -1 ? SeriesColor() : LegendItemColor(valueIndex);
    TCanvas3D* canvas = chart->Canvas();
    canvas->Brush()->SetColor(color);
    if (color != clNone) {
        TColor background = chart->LegendColor;
        TBrushStyle style = Brush()->Style();
        canvas->AssignVisiblePen(Pen());
        PrepareLegendCanvas(valueIndex, background, style);
        if (chart->LegendPen != nullptr) {
            canvas->AssignVisiblePen(chart->LegendPen);
        }
        if (background == clTeeColor) {
            background = chart->LegendColor;
            if (background == clTeeColor) {
                background = chart->Color();
            }
        }
        const TBrushStyle oldStyle = Brush()->Style();
        TTeePicture* image = Brush()->ImageIfAny();
        const bool changeStyle = oldStyle != style && (image == nullptr || image->Graphic() == nullptr);
        if (changeStyle) {
            Brush()->SetStyle(style);
        }
        chart->SetBrushCanvas(color, Brush(), background);
        DrawLegendShape(valueIndex, rect);
        if (changeStyle) {
            Brush()->SetStyle(oldStyle);
        }
    }
    chart->RepaintEnabled = savedRepaint;
}

// Delegates the swatch to the chart's legend shape.
void TChartSeries::DrawLegendShape(int, const TRect& rect)
{
    ParentChart()->DrawLegendShape(rect);
}

// Column separators become spaces so a title fits one legend column.
AnsiString SeriesTitleOrName(TChartSeries* series)
{
    AnsiString title = series->Title();
    if (title.empty()) {
        return SeriesNameOrIndex(series);
    }
    std::replace(title.begin(), title.end(), TeeColumnSeparator, ' ');
    return title;
}

// EndUpdate runs on both paths, so the strings never stay locked.
void FillSeriesItems(TStrings* strings, TCustomSeriesList& list, bool useTitles)
{
    strings->BeginUpdate();
    try {
        for (int t = 0; t < list.Count(); ++t) {
            TChartSeries* series = list.Items(t);
            if (series->ShowInEditor()) {
                strings->AddObject(useTitles ? SeriesTitleOrName(series) : series->Name(), series);
            }
        }
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

// The text is cut to 1024 characters.
void ShowMessageUser(const AnsiString& text)
{
    (void)MessageBox(text.substr(0, 1024), "", MB_ICONHAND | MB_TASKMODAL);
}

// ===== 10. Unit start-up =====================================================

namespace {
// Counts nested start-ups; only the first registers and only the last shuts down.
int gTeEngineInitCount = 0;
}  // namespace

// Reference counted: only the first call sets up the canvas, the class groups, the pixel limit and
// the registrations.
void TeEngineInit()
{
    if (gTeEngineInitCount++ != 0) {
        return;
    }
    TeCanvasInit();
    // Chart elements, functions and series sources stream with the controls.
    StartClassGroup(TControl::StaticClass());
    ActivateClassGroup(TControl::StaticClass());
    GroupDescendentsWith(TCustomChartElement::StaticClass(), TControl::StaticClass());
    GroupDescendentsWith(TTeeFunction::StaticClass(), TControl::StaticClass());
    GroupDescendentsWith(TTeeSeriesSource::StaticClass(), TControl::StaticClass());
    TeeMaxPixelPos = IsWindowsNT ? 0x3FFFFFF : 32767;
    RegisterClasses({TChartAxisTitle::StaticClass(), TChartAxis::StaticClass(), TChartDepthAxis::StaticClass(),
                     TSeriesMarks::StaticClass()});
}

// Extra calls are ignored; the last one frees the source registry and unregisters the classes.
void TeEngineShutdown()
{
    if (gTeEngineInitCount == 0 || --gTeEngineInitCount != 0) {
        return;
    }
    gTeeSources.reset();
    UnRegisterClasses({TChartAxisTitle::StaticClass(), TChartAxis::StaticClass(), TChartDepthAxis::StaticClass(),
                       TSeriesMarks::StaticClass()});
    TeCanvasShutdown();
}
