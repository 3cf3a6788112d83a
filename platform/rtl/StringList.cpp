// String lists: the generic TStrings algorithms and the TStringList storage.
#include "platform/rtl/StringList.h"

#include "platform/rtl/Collation.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/List.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <exception>
#include <numeric>

namespace {

// Keeps a list in an update for the lifetime of the scope. Ending the update
// may fire OnChange, whose handler may raise; that exception propagates,
// unless the scope is being left by another exception already.
class UpdateScope {
public:
    // The count of exceptions already in flight is taken here, so the destructor can tell whether
    // it runs because an exception left this scope. A plain yes/no check would misjudge a scope
    // opened while some unrelated exception is being handled.
    explicit UpdateScope(TStrings& list) : list_(list), exceptions_(std::uncaught_exceptions()) { list_.BeginUpdate(); }
    // Destructors are noexcept by default. Without noexcept(false), an exception from an OnChange
    // handler raised inside EndUpdate would end the program instead of reaching the caller.
    ~UpdateScope() noexcept(false)
    {
        if (std::uncaught_exceptions() > exceptions_) {
            try {
                list_.EndUpdate();
            } catch (...) {
                // The exception already in flight is the one to report.
            }
        } else {
            list_.EndUpdate();
        }
    }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    TStrings& list_;
    int exceptions_;
};

[[noreturn]] void RaiseSortedListError()
{
    throw EListError("Operation not allowed on sorted list");
}

}  // namespace

// --- TStrings: storage defaults ------------------------------------------------

TObject* TStrings::Objects(int /*index*/) const
{
    // Lists without object storage answer null for every index, and the index is not checked here.
    return nullptr;
}

// Replaces the line by deleting it and inserting the new text with the same object. The object is
// read before Delete removes the line, and the scope turns the two steps into one change for
// listeners.
void TStrings::Put(int index, const AnsiString& s)
{
    UpdateScope update(*this);
    TObject* object = Objects(index);
    Delete(index);
    InsertObject(index, s, object);
}

// Lists that store no objects drop them, so InsertObject and AddObject keep only the text.
void TStrings::PutObject(int /*index*/, TObject* /*object*/) {}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object)
{
    UpdateScope update(*this);
    Insert(index, s);
    PutObject(index, object);
}

// A null answer makes LineView fall back to copying the line through Strings.
const AnsiString* TStrings::StoredString(int /*index*/) const
{
    return nullptr;
}

// Answers a view into the stored line when the list exposes one, otherwise into `scratch`. The
// view is valid only until `scratch` is reused or the list changes, which is why Equals holds two
// scratch strings at once.
std::string_view TStrings::LineView(int index, AnsiString& scratch) const
{
    if (const AnsiString* stored = StoredString(index))
        return *stored;
    scratch = Strings(index);
    return scratch;
}

// Case-insensitive by default; TStringList overrides this with its CaseSensitive rule.
bool TStrings::SameString(std::string_view a, std::string_view b) const
{
    return SameText(a, b);
}

// --- TStrings: adding and moving -------------------------------------------------

int TStrings::Add(const AnsiString& s)
{
    // Appends at the end and answers that index. Sorted lists override this to pick their own
    // place.
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* object)
{
    UpdateScope update(*this);
    // Add may place the line elsewhere in a sorted list, so the object goes to the index Add
    // answers, not to the old count.
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::AddStrings(const TStrings& source)
{
    UpdateScope update(*this);
    if (&source == this) {
        // Adding may reorder a sorted list, so the source is copied first.
        std::vector<std::pair<AnsiString, TObject*>> lines;
        for (int i = 0; i < Count(); ++i)
            lines.emplace_back(Strings(i), Objects(i));
        for (const auto& [text, object] : lines)
            AddObject(text, object);
        return;
    }
    // When the source differs from this list, its count stays fixed while lines are added here.
    const int count = source.Count();
    for (int i = 0; i < count; ++i)
        AddObject(source.Strings(i), source.Objects(i));
}

void TStrings::Assign(const TStrings& source)
{
    // Clearing would also empty the source, so assigning a list to itself changes nothing. Only
    // the three formatting fields below are copied along with the lines.
    if (&source == this)
        return;
    UpdateScope update(*this);
    Clear();
    delimiter_ = source.delimiter_;
    quoteChar_ = source.quoteChar_;
    nameValueSeparator_ = source.nameValueSeparator_;
    AddStrings(source);
}

void TStrings::Exchange(int index1, int index2)
{
    UpdateScope update(*this);
    // The first line is copied before Put overwrites it. The default Put keeps the old object, so
    // both objects are then set explicitly.
    const AnsiString text1 = Strings(index1);
    TObject* object1 = Objects(index1);
    Put(index1, Strings(index2));
    PutObject(index1, Objects(index2));
    Put(index2, text1);
    PutObject(index2, object1);
}

void TStrings::Move(int curIndex, int newIndex)
{
    // Equal indices return before any change or notification is made.
    if (curIndex == newIndex)
        return;
    UpdateScope update(*this);
    const AnsiString text = Strings(curIndex);
    TObject* object = Objects(curIndex);
    // `newIndex` counts positions after the removal, so it is the line's final place. For A,B,C,
    // Move(0,2) deletes A to get B,C, then inserts at 2, giving B,C,A.
    Delete(curIndex);
    InsertObject(newIndex, text, object);
}

// --- TStrings: searching -------------------------------------------------------

int TStrings::IndexOf(std::string_view s) const
{
    // Linear search using the list's own SameString rule; answers the first match or -1.
    AnsiString scratch;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        if (SameString(LineView(i, scratch), s))
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        // Compares by pointer identity. A null object matches the first line that has no object.
        if (Objects(i) == object)
            return i;
    }
    return -1;
}

bool TStrings::Equals(const TStrings& other) const
{
    const int count = Count();
    if (count != other.Count())
        return false;
    AnsiString mine;
    AnsiString theirs;
    for (int i = 0; i < count; ++i) {
        // The comparison is exact, byte for byte, whatever the case rule, and objects are ignored.
        if (LineView(i, mine) != other.LineView(i, theirs))
            return false;
    }
    return true;
}

// --- TStrings: name=value lines --------------------------------------------------

AnsiString TStrings::Names(int index) const
{
    AnsiString scratch;
    const std::string_view line = LineView(index, scratch);
    // The split is at the first separator. With "a=b=c" the name is "a" and the value is "b=c". A
    // line with no separator has an empty name and an empty value.
    const size_t at = line.find(nameValueSeparator_);
    return at == std::string_view::npos ? AnsiString() : AnsiString(line.substr(0, at));
}

AnsiString TStrings::ValueFromIndex(int index) const
{
    AnsiString scratch;
    const std::string_view line = LineView(index, scratch);
    const size_t at = line.find(nameValueSeparator_);
    return at == std::string_view::npos ? AnsiString() : AnsiString(line.substr(at + 1));
}

int TStrings::IndexOfName(std::string_view name) const
{
    AnsiString scratch;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const std::string_view line = LineView(i, scratch);
        const size_t at = line.find(nameValueSeparator_);
        // Lines without a separator never match, not even an empty name. A line "=x" does match
        // the empty name.
        if (at != std::string_view::npos && SameString(line.substr(0, at), name))
            return i;
    }
    return -1;
}

AnsiString TStrings::Values(std::string_view name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? AnsiString() : ValueFromIndex(index);
}

void TStrings::SetValue(std::string_view name, std::string_view value)
{
    const int index = IndexOfName(name);
    // An empty value removes the named line, if there is one. Otherwise the line is replaced, or
    // appended when absent, and it is written with the name as passed here.
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    AnsiString line(name);
    line += nameValueSeparator_;
    line += value;
    if (index < 0)
        Add(line);
    else
        Put(index, line);
}

void TStrings::SetValueFromIndex(int index, std::string_view value)
{
    // The existing name is kept. A line with no separator has an empty name, so it becomes
    // "=value". An empty value does not delete the line here.
    AnsiString line = Names(index);
    line += nameValueSeparator_;
    line += value;
    Put(index, line);
}

// --- TStrings: whole-list text -------------------------------------------------

AnsiString TStrings::Text() const
{
    AnsiString scratch;
    const int count = Count();
    size_t length = 0;
    for (int i = 0; i < count; ++i)
        length += LineView(i, scratch).size() + 2;
    AnsiString text;
    text.reserve(length);
    for (int i = 0; i < count; ++i) {
        text += LineView(i, scratch);
        text += "\r\n";
    }
    return text;
}

// CR, LF and CR LF each end a line, and a break at the end adds no empty line. "a\r\nb\n\nc" gives
// a, b, "", c, while "\n\r" gives two empty lines.
void TStrings::SetText(std::string_view text)
{
    UpdateScope update(*this);
    Clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            Add(AnsiString(text.substr(start)));
            break;
        }
        Add(AnsiString(text.substr(start, end - start)));
        start = end + 1;
        // Only CR followed by LF counts as one break; LF followed by CR is two.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

AnsiString TStrings::JoinDelimited(char delimiter, char quoteChar) const
{
    AnsiString scratch;
    const int count = Count();
    // A single empty line becomes two quote characters. Plain empty text would read back as an
    // empty list, not as one empty line.
    if (count == 1 && LineView(0, scratch).empty())
        return AnsiString(2, quoteChar);
    AnsiString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += delimiter;
        const std::string_view line = LineView(i, scratch);
        // A line is quoted when it holds a blank, the quote character or the delimiter, and inner
        // quotes are doubled. Lines a, b c and d"e join as a,"b c","d""e". An empty line among
        // others is left unquoted.
        const bool quote = std::any_of(line.begin(), line.end(),
                                       [&](char c) { return IsBlankByte(c) || c == quoteChar || c == delimiter; });
        if (!quote) {
            text += line;
            continue;
        }
        text += quoteChar;
        for (char c : line) {
            if (c == quoteChar)
                text += quoteChar;
            text += c;
        }
        text += quoteChar;
    }
    return text;
}

// Items are separated by the delimiter or by blanks (every byte up to ' ');
// blanks around items are skipped. A quoted item runs to the closing quote,
// with doubled quotes standing for one, or to the end of the text when the
// quote is never closed. A delimiter as the last character ends an empty
// item, so a list's own text always reads back as the same lines.
void TStrings::SplitDelimited(std::string_view text, char delimiter, char quoteChar)
{
    UpdateScope update(*this);
    Clear();
    const size_t n = text.size();
    size_t p = 0;
    // Trace of `a, "b ""c"" d" ,x,`: the items read are a, then b "c" d, then x, then an empty
    // item from the final comma.
    while (p < n && IsBlankByte(text[p]))
        ++p;
    while (p < n) {
        AnsiString item;
        if (text[p] == quoteChar) {
            ++p;
            while (p < n) {
                if (text[p] == quoteChar) {
                    // Two quote characters in a row inside a quoted item stand for one.
                    if (p + 1 < n && text[p + 1] == quoteChar) {
                        item += quoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const size_t start = p;
            // An unquoted item also ends at a blank, so "a b" reads as two items.
            while (p < n && !IsBlankByte(text[p]) && text[p] != delimiter)
                ++p;
            item.assign(text.substr(start, p - start));
        }
        Add(item);
        while (p < n && IsBlankByte(text[p]))
            ++p;
        if (p < n && text[p] == delimiter) {
            // The loop would end here without reading another item, so the trailing empty item is
            // added explicitly. Two delimiters in a row instead yield an empty unquoted item on
            // the next pass.
            if (p + 1 == n)
                Add(AnsiString());
            do
                ++p;
            while (p < n && IsBlankByte(text[p]));
        }
    }
}

AnsiString TStrings::CommaText() const
{
    // Always a comma with double quotes, whatever the Delimiter and QuoteChar settings are.
    return JoinDelimited(',', '"');
}

void TStrings::SetCommaText(std::string_view text)
{
    SplitDelimited(text, ',', '"');
}

AnsiString TStrings::DelimitedText() const
{
    return JoinDelimited(delimiter_, quoteChar_);
}

void TStrings::SetDelimitedText(std::string_view text)
{
    SplitDelimited(text, delimiter_, quoteChar_);
}

// --- TStrings: streams and files -------------------------------------------------

void TStrings::LoadFromStream(TStream& stream)
{
    // Reads from the current position to the end, not the whole stream. A position past the end
    // gives a negative size, so nothing is read and the list is cleared.
    const std::int64_t size = stream.Size() - stream.Position();
    AnsiString text;
    if (size > 0) {
        text.resize(static_cast<size_t>(size));
        // Read may answer fewer bytes than asked, so the text is cut to the count actually read.
        text.resize(static_cast<size_t>(stream.Read(text.data(), size)));
    }
    SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const
{
    const AnsiString text = Text();
    // WriteBuffer raises EWriteError when not every byte is written.
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TStrings::LoadFromFile(const AnsiString& fileName)
{
    // The file is closed by the stream's destructor when this scope ends, an exception included.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::SaveToFile(const AnsiString& fileName) const
{
    // fmCreate empties an existing file first. If writing then fails, the file is left short.
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// --- TStrings: batching --------------------------------------------------------

void TStrings::BeginUpdate()
{
    // Updates nest; SetUpdateState is called only when the outermost update begins.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the count never goes below zero.
    if (updateCount_ == 0)
        return;
    --updateCount_;
    if (updateCount_ == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool /*updating*/) {}

// --- TStringList -----------------------------------------------------------------

TStringList::~TStringList()
{
    // The handlers are cleared before any owned object is freed, so no notification reaches them
    // from a list being destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (ownsObjects_) {
        for (Item& item : items_)
            delete item.object;
    }
}

void TStringList::CheckIndex(int index) const
{
    // Valid indices run from 0 to Count()-1; any other raises the list index error with the index
    // given.
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
}

void TStringList::CheckUnsorted() const
{
    if (sorted_)
        RaiseSortedListError();
}

AnsiString TStringList::Strings(int index) const
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].text;
}

const AnsiString* TStringList::StoredString(int index) const
{
    CheckIndex(index);
    return &items_[static_cast<size_t>(index)].text;
}

TObject* TStringList::Objects(int index) const
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].object;
}

// Sorted lists refuse Put, since new text could break the order. The text is replaced in place, so
// the object stays. The inherited Delete-then-insert would free an owned object.
void TStringList::Put(int index, const AnsiString& s)
{
    CheckUnsorted();
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].text = s;
    Changed();
}

// Allowed on sorted lists, since only the text decides the order. The old object is not freed,
// even when the list owns its objects.
void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].object = object;
    Changed();
}

void TStringList::Insert(int index, const AnsiString& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const AnsiString& s, TObject* object)
{
    CheckUnsorted();
    // An index equal to Count() appends. Sorted lists refuse any explicit position.
    if (index < 0 || index > Count())
        RaiseListIndexError(index);
    InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const AnsiString& s, TObject* object)
{
    // No checks here: callers validate the index and the sorting first. OnChanging fires before
    // the insert, so its handler sees the old contents.
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

int TStringList::Add(const AnsiString& s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const AnsiString& s, TObject* object)
{
    int index = Count();
    // Find gives the first place not less than `s` under CompareStrings. With dupIgnore the
    // existing index is answered and `object` is not stored. With dupAccept, sorted [a,b,b,c] plus
    // "b" goes to UpperBound, 3, after the equal lines.
    if (sorted_) {
        if (Find(s, index)) {
            switch (duplicates_) {
            case dupIgnore: return index;
            case dupError: throw EListError("String list does not allow duplicates");
            case dupAccept: index = UpperBound(s); break;
            }
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    // The object is taken before the erase and freed after it, so its destructor sees the list
    // without the line, before Changed fires.
    TObject* object = items_[static_cast<size_t>(index)].object;
    items_.erase(items_.begin() + index);
    if (ownsObjects_)
        delete object;
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list sends no notifications.
    if (items_.empty())
        return;
    Changing();
    // The objects are freed after the list is empty, so that their
    // destructors never see a half-cleared list.
    std::vector<Item> old;
    old.swap(items_);
    if (ownsObjects_) {
        for (Item& item : old)
            delete item.object;
    }
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    CheckUnsorted();
    CheckIndex(index1);
    // Both indices are checked before the equal-index shortcut, so an out-of-range pair raises
    // even when the two are equal. Whole items swap, so each object moves with its text.
    CheckIndex(index2);
    if (index1 == index2)
        return;
    Changing();
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    CheckUnsorted();
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    const auto from = items_.begin() + curIndex;
    const auto to = items_.begin() + newIndex;
    // Rotating keeps `newIndex` as the final place. For A,B,C,D, Move(0,2) gives B,C,A,D, and
    // Move(3,1) gives A,D,B,C.
    if (curIndex < newIndex)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    Changed();
}

// The one place that decides how lines order: as the user's language
// expects, not by byte value.
int TStringList::CompareStrings(std::string_view a, std::string_view b) const
{
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Has the shape of a sort compare function and reads the items directly, with no index checks.
int TStringList::CompareLines(TStringList* list, int index1, int index2)
{
    return list->CompareStrings(list->items_[static_cast<size_t>(index1)].text,
                                list->items_[static_cast<size_t>(index2)].text);
}

bool TStringList::SameString(std::string_view a, std::string_view b) const
{
    // When case-sensitive, equality here is byte for byte, while sorted lookups decide equality
    // through CompareStrings.
    return caseSensitive_ ? a == b : SameText(a, b);
}

bool TStringList::Find(std::string_view s, int& index) const
{
    // Unsorted lists search linearly, and a miss sets `index` to Count(). Sorted lists search by
    // halves, which holds only while the items are in CompareStrings order. A miss then leaves the
    // insertion point: [a,c] with "b" gives false and 1.
    if (!sorted_) {
        const int found = IndexOf(s);
        index = found < 0 ? Count() : found;
        return found >= 0;
    }
    const auto at = std::lower_bound(items_.begin(), items_.end(), s, [this](const Item& item, std::string_view value) {
        return CompareStrings(item.text, value) < 0;
    });
    index = static_cast<int>(at - items_.begin());
    return at != items_.end() && CompareStrings(at->text, s) == 0;
}

int TStringList::UpperBound(std::string_view s) const
{
    // Answers the place after every line equal to `s`, where an accepted duplicate goes.
    const auto at = std::upper_bound(items_.begin(), items_.end(), s, [this](std::string_view value, const Item& item) {
        return CompareStrings(value, item.text) < 0;
    });
    return static_cast<int>(at - items_.begin());
}

int TStringList::IndexOf(std::string_view s) const
{
    // Sorted lists use Find's search by halves and its equality; unsorted ones use a linear
    // SameString search.
    if (sorted_) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        if (SameString(items_[i].text, s))
            return static_cast<int>(i);
    }
    return -1;
}

void TStringList::SetValue(std::string_view name, std::string_view value)
{
    // Put is refused on sorted lists, so an existing line gets its new value here. An empty value,
    // or a missing name, falls back to the inherited deletion or to Add, which keeps the order and
    // the Duplicates rule.
    const int index = sorted_ && !value.empty() ? IndexOfName(name) : -1;
    if (index < 0) {
        TStrings::SetValue(name, value);
        return;
    }
    AnsiString line(name);
    line += NameValueSeparator();
    line += value;
    Changing();
    // The item is moved out, so its object stays with the line, and it is reinserted at its sorted
    // place.
    Item item = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    item.text = std::move(line);
    // The line was in the list already, so the Duplicates rule does not
    // apply: it goes after any equal lines.
    const int at = UpperBound(item.text);
    items_.insert(items_.begin() + at, std::move(item));
    Changed();
}

void TStringList::SortItems(const TStringListSortCompare& compare)
{
    // The compare function names lines by index, so the lines stay where they
    // are while a permutation is sorted; an exception from `compare` thus
    // leaves the list untouched.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    // OnChanging fires only once the order is known, so an exception from `compare` sends no
    // notification.
    Changing();
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int index : order)
        sorted.push_back(std::move(items_[static_cast<size_t>(index)]));
    items_.swap(sorted);
    Changed();
}

void TStringList::Sort()
{
    // CustomSort skips lists whose Sorted flag is set, so Sort does nothing on such a list.
    CustomSort(&TStringList::CompareLines);
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    // Nothing happens, and no notification is sent, with fewer than two lines or a list that is
    // already kept sorted.
    if (!sorted_ && items_.size() > 1)
        SortItems(compare);
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    // Sorting runs while the flag is still off, since CustomSort would skip a list marked as
    // sorted. Turning the flag off leaves the order as it is.
    if (sorted)
        Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == caseSensitive_)
        return;
    caseSensitive_ = caseSensitive;
    // A new case rule can change the order that Find's search by halves relies on. SortItems is
    // called directly because CustomSort skips sorted lists.
    if (sorted_ && items_.size() > 1) {
        SortItems(&TStringList::CompareLines);
    }
}

void TStringList::Changing()
{
    // Outside an update every change is announced. Inside one, only the first change of the batch
    // is announced, until the update ends.
    if (UpdateCount() == 0) {
        if (OnChanging)
            OnChanging(this);
    } else if (!changingSent_) {
        changingSent_ = true;
        if (OnChanging)
            OnChanging(this);
    }
}

void TStringList::Changed()
{
    // Inside an update OnChange is held back and fired once when the update ends.
    if (UpdateCount() == 0) {
        if (OnChange)
            OnChange(this);
    } else {
        changePending_ = true;
    }
}

void TStringList::SetUpdateState(bool updating)
{
    // Beginning an update needs no work. At the outermost end, the update count is already zero,
    // so changes made by the OnChange handler are announced at once.
    if (updating)
        return;
    changingSent_ = false;
    if (changePending_) {
        changePending_ = false;
        if (OnChange)
            OnChange(this);
    }
}
