// Resources by name: the program's own bitmaps, cursors, icons, pictures and
// form streams, embedded at build time and found by (type, name or id); and
// resource strings by id.
//
// Generated registration functions (cmake: mg_resources, mg_forms) add their
// byte arrays here when a unit's init calls them; nothing registers itself
// during static initialisation. Names are matched without regard to case; a
// name "#123" stands for the numeric id 123, as on the original platform.
// There is one module: every instance handle finds every resource.
#pragma once

#include "platform/rtl/Stream.h"
#include "platform/rtl/Strings.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Resource lookups take an instance handle; library handles (HMODULE) are
// DynLib.h's and unrelated.
using HINSTANCE = std::uintptr_t;
// The program's own module.
inline constexpr HINSTANCE HInstance = 0x00400000;

// A resource type or name: a numeric id or a text.
class TResId {
public:
    TResId(int id) : id_(id) {}
    TResId(const char* name) : TResId(std::string_view(name)) {}
    TResId(const AnsiString& name) : TResId(std::string_view(name)) {}
    TResId(std::string_view name);

    [[nodiscard]] bool IsId() const { return isId_; }
    [[nodiscard]] int Id() const { return id_; }
    // "#123" for ids, the upper-cased text for names: the registry's key.
    [[nodiscard]] AnsiString Key() const;
    // The text error messages use: the name as given, or the id in decimal.
    [[nodiscard]] AnsiString Text() const;

private:
    bool isId_ = true;
    int id_ = 0;
    AnsiString name_;
};

// The platform's resource types.
inline constexpr int RT_CURSOR = 1;
inline constexpr int RT_BITMAP = 2;
inline constexpr int RT_ICON = 3;
inline constexpr int RT_STRING = 6;
inline constexpr int RT_RCDATA = 10;
inline constexpr int RT_GROUP_CURSOR = 12;
inline constexpr int RT_GROUP_ICON = 14;

// The bytes of a registered resource; they live as long as the program.
struct TResourceEntry {
    std::span<const std::uint8_t> Data;
};

// Registers bytes that outlive the registration (static arrays). A second
// registration of the same (type, name) replaces the first.
void RegisterResource(const TResId& type, const TResId& name, const void* data, std::size_t size);
void UnRegisterResource(const TResId& type, const TResId& name);
// The resource, or nullptr when there is none.
[[nodiscard]] const TResourceEntry* FindResource(HINSTANCE instance, const TResId& name, const TResId& type);

// A read-only stream over a resource's bytes. A missing resource raises
// EResNotFound "Resource X not found"; writing raises EStreamError.
class TResourceStream : public TStream {
public:
    TResourceStream(HINSTANCE instance, const TResId& name, const TResId& type);

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;

    [[nodiscard]] const std::uint8_t* Memory() const { return data_.data(); }

private:
    std::span<const std::uint8_t> data_;
    std::int64_t position_ = 0;
};

// --- Resource strings --------------------------------------------------------

struct TResStringEntry {
    int Id;
    const char* Text;
};

// Units register their constant tables from init and remove them at shutdown;
// a later table's text wins for an id both hold.
void RegisterStringTable(std::span<const TResStringEntry> table);
void UnRegisterStringTable(std::span<const TResStringEntry> table);
// The text of a resource string, or "" when no table has the id.
[[nodiscard]] AnsiString LoadStr(int id);
