// Property tables built on first use, and reading and writing published
// properties by name.
#include "platform/classes/TypInfo.h"

#include "platform/rtl/Exception.h"

namespace {

[[noreturn]] void UnknownProperty(std::string_view name)
{
    // ResolvePropPath raises this for a path segment with no published property, and the message
    // names only that segment, e.g. "Nme" for "Font.Nme".
    throw EPropertyError("Property " + AnsiString(name) + " does not exist");
}

[[noreturn]] void InvalidPropertyType(const TPropInfo& prop)
{
    // Raised when the accessor for the requested kind is absent or the property's kind does not
    // match. The message names the property's type rather than the property.
    throw EPropertyError("Invalid property type: " + prop.PropType->Name);
}

TTypeInfo MakeKind(TTypeKind kind, const char* name)
{
    // Fields other than the kind and name keep their default values.
    TTypeInfo t;
    t.Kind = kind;
    t.Name = name;
    return t;
}

}  // namespace

// ============================================================================
// Type information
// ============================================================================

TTypeInfo MakeEnumTypeInfo(const char* name, std::initializer_list<const char*> idents)
{
    TTypeInfo t = MakeKind(tkEnumeration, name);
    // Up to 256 names fit ordinals 0..255 in a byte; more need a word.
    t.OrdType = idents.size() <= 256 ? otUByte : otUWord;
    for (const char* ident : idents)
        t.EnumNames.emplace_back(ident);
    return t;
}

TTypeInfo MakeIntTypeInfo(const char* name, TOrdType ordType, TIdentToInt identToInt, TIntToIdent intToIdent)
{
    // Only otSInt64 gives tkInt64. Every other ordinal type, signed or not, is tkInteger.
    TTypeInfo t = MakeKind(ordType == otSInt64 ? tkInt64 : tkInteger, name);
    t.OrdType = ordType;
    t.IdentToInt = identToInt;
    t.IntToIdent = intToIdent;
    return t;
}

bool IdentToInt(std::string_view ident, std::int32_t& value, std::span<const TIdentMapEntry> map)
{
    // Linear search that ignores case; the first match wins. On failure, value is left untouched.
    for (const TIdentMapEntry& entry : map) {
        if (SameText(entry.Name, ident)) {
            value = entry.Value;
            return true;
        }
    }
    return false;
}

bool IntToIdent(std::int32_t value, AnsiString& ident, std::span<const TIdentMapEntry> map)
{
    for (const TIdentMapEntry& entry : map) {
        // Reverse lookup. When several entries share a value, the first one's name is returned.
        if (entry.Value == value) {
            ident = entry.Name;
            return true;
        }
    }
    return false;
}

AnsiString GetEnumName(const TTypeInfo& type, std::int64_t value)
{
    // A negative or too-large ordinal yields an empty name rather than an error.
    if (value < 0 || value >= static_cast<std::int64_t>(type.EnumNames.size()))
        return {};
    return type.EnumNames[static_cast<size_t>(value)];
}

int GetEnumValue(const TTypeInfo& type, std::string_view name)
{
    // Case is ignored. The result -1 means no match, which SetEnumProp turns into an error.
    for (size_t i = 0; i < type.EnumNames.size(); ++i)
        if (SameText(type.EnumNames[i], name))
            return static_cast<int>(i);
    return -1;
}

const TTypeInfo& BooleanTypeInfo()
{
    // These function-local statics are built once, on the first call, and the returned references
    // stay valid for the rest of the run.
    static const TTypeInfo info = MakeEnumTypeInfo("Boolean", {"False", "True"});
    return info;
}

const TTypeInfo& CharTypeInfo()
{
    static const TTypeInfo info = [] {
        TTypeInfo t = MakeKind(tkChar, "Char");
        t.OrdType = otUByte;
        return t;
    }();
    return info;
}

const TTypeInfo& FloatTypeInfo()
{
    static const TTypeInfo info = MakeKind(tkFloat, "Double");
    return info;
}

const TTypeInfo& AnsiStringTypeInfo()
{
    static const TTypeInfo info = MakeKind(tkLString, "AnsiString");
    return info;
}

const TTypeInfo& WideStringTypeInfo()
{
    static const TTypeInfo info = MakeKind(tkWString, "WideString");
    return info;
}

const TTypeInfo& IntTypeInfo(TOrdType ordType)
{
    // The array is indexed directly by ordType, so its order must follow TOrdType's values from
    // zero, and ordType must be one of these seven.
    static const TTypeInfo infos[] = {
        MakeIntTypeInfo("ShortInt", otSByte), MakeIntTypeInfo("Byte", otUByte),    MakeIntTypeInfo("SmallInt", otSWord),
        MakeIntTypeInfo("Word", otUWord),     MakeIntTypeInfo("Integer", otSLong), MakeIntTypeInfo("Cardinal", otULong),
        MakeIntTypeInfo("Int64", otSInt64),
    };
    return infos[ordType];
}

// ============================================================================
// Class tables
// ============================================================================

const TClassTables& ClassTables(TClass cls)
{
    // Tables are built once per class and then served from cls->tables.
    if (cls->tables != nullptr)
        return *cls->tables;
    // Descriptors live for the whole run, and so do their tables.
    auto* tables = new TClassTables;
    tables->Class = cls;
    // The parent's tables are built first, recursively, and copied, so inherited entries come
    // before this class's own.
    if (cls->ClassParent() != nullptr) {
        const TClassTables& parent = ClassTables(cls->ClassParent());
        tables->Props = parent.Props;
        tables->Methods = parent.Methods;
    }
    // The publisher fills OwnProps and OwnMethods. A class without a publisher just repeats its
    // parent's lists.
    if (cls->Publisher() != nullptr)
        cls->Publisher()(*tables);
    // A property whose name matches an inherited one, ignoring case, replaces it at the same
    // position; new names are appended. The stored pointers point into OwnProps, which must not
    // change afterwards.
    for (const auto& own : tables->OwnProps) {
        bool replaced = false;
        for (auto& existing : tables->Props) {
            if (SameText(existing->Name, own->Name)) {
                existing = own.get();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            tables->Props.push_back(own.get());
    }
    // Methods are appended without replacing anything. Lookups return the first match, so an
    // inherited method is found before an own method with the same name.
    for (const auto& method : tables->OwnMethods)
        tables->Methods.push_back(&method);
    cls->tables = tables;
    return *tables;
}

// ============================================================================
// Access by name
// ============================================================================

void ThrowInvalidPropertyValue()
{
    throw EPropertyError("Invalid property value");
}

const TPropInfo* GetPropInfo(TClass cls, std::string_view name)
{
    // Searches the merged list, inherited entries first, ignoring case; nullptr means not found.
    for (const TPropInfo* prop : ClassTables(cls).Props)
        if (SameText(prop->Name, name))
            return prop;
    return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name)
{
    return instance == nullptr ? nullptr : GetPropInfo(instance->ClassType(), name);
}

std::span<const TPropInfo* const> GetPropList(TClass cls)
{
    return ClassTables(cls).Props;
}

bool IsPublishedProp(const TObject* instance, std::string_view name)
{
    return GetPropInfo(instance, name) != nullptr;
}

const TMethodEntry* FindPublishedMethod(TClass cls, std::string_view name)
{
    for (const TMethodEntry* m : ClassTables(cls).Methods)
        if (SameText(m->Name, name))
            return m;
    return nullptr;
}

AnsiString PublishedMethodName(TObject* instance, const TMethod& method)
{
    if (instance == nullptr || !method.Assigned())
        return {};
    for (const TMethodEntry* m : ClassTables(instance->ClassType()).Methods)
        if (m->Code == method.Code && m->Adjust(instance) == method.Data)
            return m->Name;
    return {};
}

const TPropInfo& ResolvePropPath(TObject*& instance, std::string_view path)
{
    // Each pass takes the text before the first dot. "Font.Name" looks up Font, requires a class
    // property, follows its object and then looks up Name there. Because instance is a reference,
    // the caller ends up holding the object that owns the last segment.
    for (;;) {
        const size_t dot = path.find('.');
        const std::string_view head = path.substr(0, dot);
        const TPropInfo* prop = GetPropInfo(instance, head);
        if (prop == nullptr)
            UnknownProperty(head);
        if (dot == std::string_view::npos)
            return *prop;
        if (prop->Kind() != tkClass)
            InvalidPropertyType(*prop);
        TObject* next = GetObjectProp(instance, *prop);
        // A nil object in the middle of a path cannot be followed.
        if (next == nullptr)
            throw EPropertyError("Invalid property path");
        instance = next;
        path = path.substr(dot + 1);
    }
}

std::int64_t GetOrdProp(TObject* instance, const TPropInfo& prop)
{
    // Reads accept any property that has the matching getter, whatever its kind. The setters below
    // check the kind first.
    if (!prop.GetOrd)
        InvalidPropertyType(prop);
    return prop.GetOrd(instance);
}

void SetOrdProp(TObject* instance, const TPropInfo& prop, std::int64_t value)
{
    // The kind is checked before the setter, so a wrong kind reports the type while a right kind
    // with no setter reports read-only.
    if (!prop.PropType->IsOrdinal())
        InvalidPropertyType(prop);
    if (!prop.SetOrd)
        throw EPropertyError("Property " + prop.Name + " is read-only");
    prop.SetOrd(instance, value);
}

double GetFloatProp(TObject* instance, const TPropInfo& prop)
{
    if (!prop.GetFloat)
        InvalidPropertyType(prop);
    return prop.GetFloat(instance);
}

void SetFloatProp(TObject* instance, const TPropInfo& prop, double value)
{
    if (prop.Kind() != tkFloat)
        InvalidPropertyType(prop);
    if (!prop.SetFloat)
        throw EPropertyError("Property " + prop.Name + " is read-only");
    prop.SetFloat(instance, value);
}

AnsiString GetStrProp(TObject* instance, const TPropInfo& prop)
{
    if (prop.GetStr)
        return prop.GetStr(instance);
    // Falls back to the wide getter and converts, so either string kind can be read as narrow.
    if (prop.GetWStr)
        return WideToAnsi(prop.GetWStr(instance));
    InvalidPropertyType(prop);
}

void SetStrProp(TObject* instance, const TPropInfo& prop, const AnsiString& value)
{
    // The narrow setter is preferred, and the wide one is used with conversion. A property with a
    // getter but no setter is read-only; one with neither is a type error.
    if (prop.SetStr)
        prop.SetStr(instance, value);
    else if (prop.SetWStr)
        prop.SetWStr(instance, AnsiToWide(value));
    else if (prop.GetStr || prop.GetWStr)
        throw EPropertyError("Property " + prop.Name + " is read-only");
    else
        InvalidPropertyType(prop);
}

WideString GetWideStrProp(TObject* instance, const TPropInfo& prop)
{
    if (prop.GetWStr)
        return prop.GetWStr(instance);
    if (prop.GetStr)
        return AnsiToWide(prop.GetStr(instance));
    InvalidPropertyType(prop);
}

void SetWideStrProp(TObject* instance, const TPropInfo& prop, const WideString& value)
{
    // Mirrors SetStrProp with the wide setter preferred.
    if (prop.SetWStr)
        prop.SetWStr(instance, value);
    else if (prop.SetStr)
        prop.SetStr(instance, WideToAnsi(value));
    else if (prop.GetStr || prop.GetWStr)
        throw EPropertyError("Property " + prop.Name + " is read-only");
    else
        InvalidPropertyType(prop);
}

TObject* GetObjectProp(TObject* instance, const TPropInfo& prop)
{
    if (!prop.GetObj)
        InvalidPropertyType(prop);
    return prop.GetObj(instance);
}

void SetObjectProp(TObject* instance, const TPropInfo& prop, TObject* value)
{
    if (prop.Kind() != tkClass)
        InvalidPropertyType(prop);
    if (!prop.SetObj)
        throw EPropertyError("Property " + prop.Name + " is read-only");
    prop.SetObj(instance, value);
}

TMethod GetMethodProp(TObject* instance, const TPropInfo& prop)
{
    if (!prop.GetMethod)
        InvalidPropertyType(prop);
    return prop.GetMethod(instance);
}

void SetMethodProp(TObject* instance, const TPropInfo& prop, const TMethod& value)
{
    if (prop.Kind() != tkMethod)
        InvalidPropertyType(prop);
    if (!prop.SetMethod)
        throw EPropertyError("Property " + prop.Name + " is read-only");
    // A conversion error from the setter is reported as an invalid value rather than passed on.
    try {
        prop.SetMethod(instance, value);
    } catch (const EConvertError&) {
        ThrowInvalidPropertyValue();
    }
}

std::int64_t GetOrdProp(TObject* instance, std::string_view name)
{
    // Each by-name overload resolves the dotted path first, so nested properties work and an
    // unknown segment raises before any getter or setter runs.
    const TPropInfo& prop = ResolvePropPath(instance, name);
    return GetOrdProp(instance, prop);
}

void SetOrdProp(TObject* instance, std::string_view name, std::int64_t value)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    SetOrdProp(instance, prop, value);
}

double GetFloatProp(TObject* instance, std::string_view name)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    return GetFloatProp(instance, prop);
}

void SetFloatProp(TObject* instance, std::string_view name, double value)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    SetFloatProp(instance, prop, value);
}

AnsiString GetStrProp(TObject* instance, std::string_view name)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    return GetStrProp(instance, prop);
}

void SetStrProp(TObject* instance, std::string_view name, const AnsiString& value)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    SetStrProp(instance, prop, value);
}

TObject* GetObjectProp(TObject* instance, std::string_view name)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    return GetObjectProp(instance, prop);
}

void SetObjectProp(TObject* instance, std::string_view name, TObject* value)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    SetObjectProp(instance, prop, value);
}

TMethod GetMethodProp(TObject* instance, std::string_view name)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    return GetMethodProp(instance, prop);
}

void SetMethodProp(TObject* instance, std::string_view name, const TMethod& value)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    SetMethodProp(instance, prop, value);
}

AnsiString GetEnumProp(TObject* instance, std::string_view name)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    if (prop.Kind() != tkEnumeration)
        InvalidPropertyType(prop);
    // An ordinal outside the name list yields an empty string.
    return GetEnumName(*prop.PropType, GetOrdProp(instance, prop));
}

void SetEnumProp(TObject* instance, std::string_view name, std::string_view value)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    if (prop.Kind() != tkEnumeration)
        InvalidPropertyType(prop);
    const int ordinal = GetEnumValue(*prop.PropType, value);
    // An unknown name is rejected here instead of being stored as -1.
    if (ordinal < 0)
        ThrowInvalidPropertyValue();
    SetOrdProp(instance, prop, ordinal);
}

AnsiString SetToString(const TTypeInfo& setType, std::uint64_t value, bool brackets)
{
    AnsiString text;
    const TTypeInfo& element = *setType.CompType;
    // Bit i stands for element name i, and only the first 64 names are considered. Set bits beyond
    // the name count are ignored. For example, value 5 with names a, b, c gives "a,c", or "[a,c]"
    // with brackets.
    for (size_t i = 0; i < element.EnumNames.size() && i < 64; ++i) {
        if ((value >> i) & 1) {
            if (!text.empty())
                text += ',';
            text += element.EnumNames[i];
        }
    }
    return brackets ? "[" + text + "]" : text;
}

std::uint64_t StringToSet(const TTypeInfo& setType, std::string_view value)
{
    // One '[' and one ']' are stripped after trimming. Pieces between commas are trimmed, and
    // empty ones are skipped, so " [ a , c ] " gives 5 and "[]" gives 0.
    AnsiString text = Trim(value);
    if (!text.empty() && text.front() == '[')
        text.erase(0, 1);
    if (!text.empty() && text.back() == ']')
        text.pop_back();
    std::uint64_t bits = 0;
    size_t start = 0;
    // The <= lets the piece after the last comma be read. After it, start becomes size + 1 and the
    // loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == AnsiString::npos)
            comma = text.size();
        const AnsiString ident = Trim(std::string_view(text).substr(start, comma - start));
        if (!ident.empty()) {
            const int ordinal = GetEnumValue(*setType.CompType, ident);
            // An unknown name, or an ordinal of 64 or more that has no bit, is an invalid value.
            if (ordinal < 0 || ordinal >= 64)
                ThrowInvalidPropertyValue();
            bits |= std::uint64_t{1} << ordinal;
        }
        start = comma + 1;
    }
    return bits;
}

AnsiString GetSetProp(TObject* instance, std::string_view name, bool brackets)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    if (prop.Kind() != tkSet)
        InvalidPropertyType(prop);
    return SetToString(*prop.PropType, static_cast<std::uint64_t>(GetOrdProp(instance, prop)), brackets);
}

void SetSetProp(TObject* instance, std::string_view name, std::string_view value)
{
    const TPropInfo& prop = ResolvePropPath(instance, name);
    if (prop.Kind() != tkSet)
        InvalidPropertyType(prop);
    SetOrdProp(instance, prop, static_cast<std::int64_t>(StringToSet(*prop.PropType, value)));
}

// ============================================================================
// Defaults
// ============================================================================

bool IsDefaultPropValue(TObject* instance, const TPropInfo& prop)
{
    switch (prop.Kind()) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
    case tkInt64: {
        // A per-instance default function takes precedence. Otherwise DefaultOrd must be set, so
        // an ordinal property with no default is never treated as default.
        const std::int64_t value = prop.GetOrd(instance);
        if (prop.InstanceDefault)
            return value == prop.InstanceDefault(instance);
        return prop.DefaultOrd.has_value() && value == *prop.DefaultOrd;
    }
    // A float with no declared default counts as default at 0.0.
    case tkFloat: return prop.GetFloat(instance) == prop.DefaultFloat.value_or(0.0);
    // Strings are default when empty, methods when unassigned and objects when nil. Any other kind
    // is never default.
    case tkString:
    case tkLString: return prop.GetStr(instance).empty();
    case tkWString: return prop.GetWStr(instance).empty();
    case tkMethod: return !prop.GetMethod(instance).Assigned();
    case tkClass: return prop.GetObj(instance) == nullptr;
    default: return false;
    }
}

bool IsStoredProp(TObject* instance, const TPropInfo& prop)
{
    // A property without a Stored predicate is always stored.
    return !prop.Stored || prop.Stored(instance);
}
