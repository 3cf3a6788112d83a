// The resource registry, resource streams and resource strings.
#include "platform/classes/Resources.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

std::map<std::pair<AnsiString, AnsiString>, TResourceEntry>& ResourceRegistry()
{
    // A function-local static is built on first use, so units can register from their init in any
    // order. Entries are keyed by the (type key, name key) pair from TResId::Key.
    static std::map<std::pair<AnsiString, AnsiString>, TResourceEntry> registry;
    return registry;
}

std::vector<std::span<const TResStringEntry>>& StringTables()
{
    static std::vector<std::span<const TResStringEntry>> tables;
    return tables;
}

}  // namespace

TResId::TResId(std::string_view name)
{
    int id = 0;
    // A name becomes an id only if it is "#" followed by digits alone that fit in an int. "#123"
    // gives id 123, while "#", "#-5", "#12a" or an overflowing number stay names.
    if (name.size() > 1 && name.front() == '#' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        TryStrToInt(name.substr(1), id)) {
        id_ = id;
        return;
    }
    isId_ = false;
    name_ = AnsiString(name);
}

AnsiString TResId::Key() const
{
    // Ids key as "#" plus the decimal value, so the name "#123" and the id 123 reach the same
    // entry. Names are upper-cased, so "Logo" and "LOGO" match.
    return isId_ ? "#" + IntToStr(id_) : UpperCase(name_);
}

AnsiString TResId::Text() const
{
    return isId_ ? IntToStr(id_) : name_;
}

void RegisterResource(const TResId& type, const TResId& name, const void* data, std::size_t size)
{
    // Only the span is stored, so the bytes must stay valid while registered. Assigning to an
    // existing key replaces its entry.
    ResourceRegistry()[{type.Key(), name.Key()}] =
        TResourceEntry{std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size)};
}

void UnRegisterResource(const TResId& type, const TResId& name)
{
    ResourceRegistry().erase({type.Key(), name.Key()});
}

const TResourceEntry* FindResource(HINSTANCE, const TResId& name, const TResId& type)
{
    // The instance handle is not consulted. The returned pointer refers to the map's node, which
    // stays valid until that entry is unregistered.
    auto it = ResourceRegistry().find({type.Key(), name.Key()});
    return it == ResourceRegistry().end() ? nullptr : &it->second;
}

// --- TResourceStream ---------------------------------------------------------

TResourceStream::TResourceStream(HINSTANCE instance, const TResId& name, const TResId& type)
{
    const TResourceEntry* entry = FindResource(instance, name, type);
    if (entry == nullptr)
        throw EResNotFound("Resource " + name.Text() + " not found");
    // The stream keeps a view of the registered bytes, not a copy.
    data_ = entry->Data;
}

std::int64_t TResourceStream::Read(void* buffer, std::int64_t count)
{
    // Seek may leave the position past the end, making available negative, and then reading
    // returns 0. Example: size 10, position 8 and count 5 copy 2 bytes.
    const std::int64_t available = Size() - position_;
    if (count <= 0 || available <= 0)
        return 0;
    const std::int64_t n = std::min(count, available);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TResourceStream::Write(const void*, std::int64_t)
{
    throw EStreamError("Can't write to a read-only resource stream");
}

void TResourceStream::SetSize(std::int64_t)
{
    throw EStreamError("Can't write to a read-only resource stream");
}

std::int64_t TResourceStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == soCurrent)
        base = position_;
    else if (origin == soEnd)
        base = Size();
    const std::int64_t target = base + offset;
    // A negative target is refused with -1 and the position is left unchanged; targets past the
    // end are allowed.
    if (target < 0)
        return -1;
    position_ = target;
    return position_;
}

// --- Resource strings ----------------------------------------------------------

void RegisterStringTable(std::span<const TResStringEntry> table)
{
    StringTables().push_back(table);
}

void UnRegisterStringTable(std::span<const TResStringEntry> table)
{
    auto& tables = StringTables();
    // The search runs from the newest table and matches by address and length, not by content.
    // Only the latest registration of that span is removed, and an unknown span is ignored.
    for (auto it = tables.end(); it != tables.begin();) {
        --it;
        if (it->data() == table.data() && it->size() == table.size()) {
            tables.erase(it);
            return;
        }
    }
}

AnsiString LoadStr(int id)
{
    const auto& tables = StringTables();
    // Tables are searched newest first, so a later table wins for a shared id; within one table,
    // the first entry with the id wins.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        for (const TResStringEntry& entry : *it)
            if (entry.Id == id)
                return entry.Text;
    return {};
}
