// Run-time type information: the published properties of each class, found
// by name, with their kinds, their real getters and setters and their
// defaults, and the published methods that events are streamed by.
//
// A class publishes in declared order from a static Publish function:
//
//     static void Publish(TPublisher<TsuiButton>& p)
//     {
//         p.Property("UIStyle", &TsuiButton::GetUIStyle, &TsuiButton::SetUIStyle).Default(DeepBlue);
//         p.Property("FileTheme", &TsuiButton::GetFileTheme, &TsuiButton::SetFileTheme);
//         p.Color("BorderColor", &TsuiButton::GetBorderColor, &TsuiButton::SetBorderColor).Default(clBlack);
//         p.Property("Font", &TsuiButton::GetFont);          // a sub-object, streamed as Font.Name ...
//         p.Property("OnClick", &TsuiButton::GetOnClick, &TsuiButton::SetOnClick);
//         p.Method<&TsuiButton::DefaultClick>("DefaultClick");
//     }
//
// The kind follows from the getter's type: bool, enumerations (which need an
// EnumTypeInfo overload beside them), TSet<E>, integers of any width, double,
// AnsiString, WideString, object pointers (sub-objects, collections, string
// lists and component references) and TDelegate<...>. Integers that stream as
// identifiers (TColor, TCursor) use Color() and Cursor(), or Typed() with
// their own identifier map.
//
// Defaults decide what the writer skips: an ordinal is written unless equal to
// its Default (without one it is always written), a float unless equal to its
// Default (0 when none is given), a string unless empty; Stored() makes the
// decision per instance instead, and InstanceDefault() takes the default from
// the instance (a value its constructor recorded).
//
// Contents: type information | property information | publishing | access by name.
#pragma once

#include "platform/classes/Event.h"
#include "platform/classes/Set.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

// ============================================================================
// Type information
// ============================================================================

// The platform's numbering of the kinds.
enum TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray
};

// The width and signedness of an ordinal.
enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otSInt64 };

// Identifier maps of integer types that stream as names (TColor, TCursor).
using TIdentToInt = bool (*)(std::string_view ident, std::int32_t& value);
using TIntToIdent = bool (*)(std::int32_t value, AnsiString& ident);

class TTypeInfo {
public:
    TTypeKind Kind = tkUnknown;
    AnsiString Name;
    TOrdType OrdType = otSLong;
    // Enumerations: the identifiers of ordinals 0, 1, ...
    std::vector<AnsiString> EnumNames;
    // Sets: the element type.
    const TTypeInfo* CompType = nullptr;
    // Classes: the declared class of the property.
    TClass ClassType = nullptr;
    // Methods: the event type, to refuse a handler of another signature.
    const std::type_info* EventType = nullptr;
    // Integers with identifiers.
    TIdentToInt IdentToInt = nullptr;
    TIntToIdent IntToIdent = nullptr;

    [[nodiscard]] bool IsOrdinal() const
    {
        return Kind == tkInteger || Kind == tkChar || Kind == tkEnumeration || Kind == tkSet || Kind == tkWChar ||
               Kind == tkInt64;
    }
    [[nodiscard]] bool IsBoolean() const { return Kind == tkEnumeration && Name == "Boolean"; }
};

// A table of names for integer values, searched in order by the two
// functions below (names without regard to case; the first entry of a value
// names it).
struct TIdentMapEntry {
    std::int32_t Value;
    const char* Name;
};
[[nodiscard]] bool IdentToInt(std::string_view ident, std::int32_t& value, std::span<const TIdentMapEntry> map);
[[nodiscard]] bool IntToIdent(std::int32_t value, AnsiString& ident, std::span<const TIdentMapEntry> map);

// Makes the type information of an enumeration; declare it beside the enum:
//   inline const TTypeInfo& EnumTypeInfo(TAlign)
//   { static const TTypeInfo info = MakeEnumTypeInfo("TAlign", {"alNone", "alTop"}); return info; }
[[nodiscard]] TTypeInfo MakeEnumTypeInfo(const char* name, std::initializer_list<const char*> idents);
[[nodiscard]] TTypeInfo MakeIntTypeInfo(const char* name, TOrdType ordType, TIdentToInt identToInt = nullptr,
                                        TIntToIdent intToIdent = nullptr);

// The identifier of an ordinal ("" when out of range) and back (-1 when unknown;
// compared without regard to case).
[[nodiscard]] AnsiString GetEnumName(const TTypeInfo& type, std::int64_t value);
[[nodiscard]] int GetEnumValue(const TTypeInfo& type, std::string_view name);

// The built-in types.
const TTypeInfo& BooleanTypeInfo();
const TTypeInfo& CharTypeInfo();
const TTypeInfo& FloatTypeInfo();
const TTypeInfo& AnsiStringTypeInfo();
const TTypeInfo& WideStringTypeInfo();
const TTypeInfo& IntTypeInfo(TOrdType ordType);
// TColor and TCursor (Color.h, Cursor.h).
const TTypeInfo& ColorTypeInfo();
const TTypeInfo& CursorTypeInfo();

inline const TTypeInfo& EnumTypeInfo(bool)
{
    return BooleanTypeInfo();
}

template <class E>
const TTypeInfo& SetTypeInfo()
{
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkSet;
        t.Name = "set of " + EnumTypeInfo(E{}).Name;
        t.CompType = &EnumTypeInfo(E{});
        return t;
    }();
    return info;
}

template <class C>
const TTypeInfo& ClassTypeInfo()
{
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkClass;
        t.ClassType = C::StaticClass();
        t.Name = t.ClassType->ClassName();
        return t;
    }();
    return info;
}

template <class Ev>
const TTypeInfo& EventTypeInfo()
{
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkMethod;
        t.Name = "event";
        t.EventType = &typeid(Ev);
        return t;
    }();
    return info;
}

template <class T>
inline constexpr bool IsSetType = false;
template <class E>
inline constexpr bool IsSetType<TSet<E>> = true;

// The type information that a getter's value type V maps to.
template <class V>
const TTypeInfo& TypeInfoOf()
{
    if constexpr (std::is_same_v<V, bool>) {
        return BooleanTypeInfo();
    } else if constexpr (std::is_enum_v<V>) {
        return EnumTypeInfo(V{});
    } else if constexpr (IsSetType<V>) {
        return SetTypeInfo<typename V::Element>();
    } else if constexpr (std::is_same_v<V, char>) {
        return CharTypeInfo();
    } else if constexpr (std::is_integral_v<V>) {
        constexpr bool s = std::is_signed_v<V>;
        if constexpr (sizeof(V) == 1)
            return IntTypeInfo(s ? otSByte : otUByte);
        else if constexpr (sizeof(V) == 2)
            return IntTypeInfo(s ? otSWord : otUWord);
        else if constexpr (sizeof(V) == 4)
            return IntTypeInfo(s ? otSLong : otULong);
        else
            return IntTypeInfo(otSInt64);
    } else if constexpr (std::is_floating_point_v<V>) {
        return FloatTypeInfo();
    } else if constexpr (std::is_same_v<V, AnsiString>) {
        return AnsiStringTypeInfo();
    } else if constexpr (std::is_same_v<V, WideString>) {
        return WideStringTypeInfo();
    } else if constexpr (std::is_pointer_v<V>) {
        return ClassTypeInfo<std::remove_cv_t<std::remove_pointer_t<V>>>();
    } else if constexpr (IsEventType<V>) {
        return EventTypeInfo<V>();
    } else {
        static_assert(sizeof(V) == 0, "This type cannot be published");
    }
}

// ============================================================================
// Property information
// ============================================================================

class TPropInfo {
public:
    AnsiString Name;
    const TTypeInfo* PropType = nullptr;
    TClass Declarer = nullptr;

    // The real accessors, one group according to the kind. A property whose
    // setter group is empty is read-only (a sub-object owned by its holder).
    std::function<std::int64_t(TObject*)> GetOrd;
    std::function<void(TObject*, std::int64_t)> SetOrd;
    std::function<double(TObject*)> GetFloat;
    std::function<void(TObject*, double)> SetFloat;
    std::function<AnsiString(TObject*)> GetStr;
    std::function<void(TObject*, const AnsiString&)> SetStr;
    std::function<WideString(TObject*)> GetWStr;
    std::function<void(TObject*, const WideString&)> SetWStr;
    std::function<TObject*(TObject*)> GetObj;
    std::function<void(TObject*, TObject*)> SetObj;
    std::function<TMethod(TObject*)> GetMethod;
    std::function<void(TObject*, const TMethod&)> SetMethod;

    // What the writer skips; see the top of this file.
    std::optional<std::int64_t> DefaultOrd;
    std::optional<double> DefaultFloat;
    std::function<bool(TObject*)> Stored;
    std::function<std::int64_t(TObject*)> InstanceDefault;

    [[nodiscard]] TTypeKind Kind() const { return PropType->Kind; }
    [[nodiscard]] bool Writable() const { return SetOrd || SetFloat || SetStr || SetWStr || SetObj || SetMethod; }
};

// A method a class publishes by name, so an event can be streamed as that name.
struct TMethodEntry {
    AnsiString Name;
    void (*Code)() = nullptr;
    const std::type_info* EventType = nullptr;
    // The object pointer the method is called with, from the instance.
    void* (*Adjust)(TObject* instance) = nullptr;
};

// The published tables of one class: its own entries and, merged in declared
// order, those of its ancestors (a redeclared name keeps its first place).
struct TClassTables {
    std::vector<std::unique_ptr<TPropInfo>> OwnProps;
    std::vector<const TPropInfo*> Props;
    std::vector<TMethodEntry> OwnMethods;
    std::vector<const TMethodEntry*> Methods;
    TClass Class = nullptr;
};

// The tables of a class, built on first use.
const TClassTables& ClassTables(TClass cls);

// ============================================================================
// Publishing
// ============================================================================

// Raises EPropertyError "Invalid property value".
[[noreturn]] void ThrowInvalidPropertyValue();

template <class T>
class TPropBuilder {
public:
    explicit TPropBuilder(TPropInfo& info) : info_(info) {}

    template <class V>
    TPropBuilder& Default(V value)
    {
        if constexpr (std::is_floating_point_v<V>)
            info_.DefaultFloat = static_cast<double>(value);
        else if constexpr (IsSetType<V>)
            info_.DefaultOrd = static_cast<std::int64_t>(value.Bits());
        else
            info_.DefaultOrd = static_cast<std::int64_t>(value);
        return *this;
    }
    // Decides per instance whether the value is written: a member function
    // `bool IsXStored() const`, or any callable taking T*.
    template <class F>
    TPropBuilder& Stored(F predicate)
    {
        info_.Stored = [predicate](TObject* o) {
            return static_cast<bool>(std::invoke(predicate, static_cast<T*>(o)));
        };
        return *this;
    }
    // The default of each instance, read from it (an ordinal).
    template <class F>
    TPropBuilder& InstanceDefault(F getter)
    {
        info_.InstanceDefault = [getter](TObject* o) { return ToOrd(std::invoke(getter, static_cast<T*>(o))); };
        return *this;
    }

    template <class V>
    static std::int64_t ToOrd(V v)
    {
        if constexpr (IsSetType<V>)
            return static_cast<std::int64_t>(v.Bits());
        else
            return static_cast<std::int64_t>(v);
    }

private:
    TPropInfo& info_;
};

template <class T>
class TPublisher {
public:
    explicit TPublisher(TClassTables& tables) : tables_(tables) {}

    // A property whose kind follows from the getter's type.
    template <class G, class S>
    TPropBuilder<T> Property(const char* name, G getter, S setter)
    {
        using V = std::remove_cvref_t<std::invoke_result_t<G, T*>>;
        return Typed(name, TypeInfoOf<V>(), getter, setter);
    }
    // A read-only property: a sub-object or collection owned by the instance.
    template <class G>
    TPropBuilder<T> Property(const char* name, G getter)
    {
        return Property(name, getter, nullptr);
    }
    // TColor and TCursor properties (integers streamed as identifiers).
    template <class G, class S>
    TPropBuilder<T> Color(const char* name, G getter, S setter)
    {
        return Typed(name, ColorTypeInfo(), getter, setter);
    }
    template <class G, class S>
    TPropBuilder<T> Cursor(const char* name, G getter, S setter)
    {
        return Typed(name, CursorTypeInfo(), getter, setter);
    }

    // A property of the given type; the getter's value must fit its kind.
    template <class G, class S>
    TPropBuilder<T> Typed(const char* name, const TTypeInfo& type, G getter, S setter)
    {
        using V = std::remove_cvref_t<std::invoke_result_t<G, T*>>;
        auto info = std::make_unique<TPropInfo>();
        info->Name = name;
        info->PropType = &type;
        info->Declarer = T::StaticClass();
        Bind<V>(*info, getter, setter);
        if (type.Kind == tkString || type.Kind == tkLString || type.Kind == tkWString)
            info->DefaultOrd.reset();
        tables_.OwnProps.push_back(std::move(info));
        return TPropBuilder<T>(*tables_.OwnProps.back());
    }

    // Publishes a method of T under `name`, for events streamed by name.
    template <auto M>
    void Method(const char* name)
    {
        using Event = typename TDelegateOfMember<decltype(M)>::Event;
        TMethodEntry entry;
        entry.Name = name;
        entry.Code = Event::template MethodCode<M, T>();
        entry.EventType = &typeid(Event);
        entry.Adjust = [](TObject* o) { return static_cast<void*>(static_cast<T*>(o)); };
        tables_.OwnMethods.push_back(std::move(entry));
    }

private:
    template <class V, class G, class S>
    static void Bind(TPropInfo& info, G getter, S setter)
    {
        constexpr bool hasSetter = !std::is_same_v<S, std::nullptr_t>;
        if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V> || std::is_integral_v<V> || IsSetType<V>) {
            info.GetOrd = [getter](TObject* o) {
                return TPropBuilder<T>::ToOrd(std::invoke(getter, static_cast<T*>(o)));
            };
            if constexpr (hasSetter) {
                info.SetOrd = [setter](TObject* o, std::int64_t v) {
                    if constexpr (IsSetType<V>)
                        std::invoke(setter, static_cast<T*>(o), V::FromBits(static_cast<std::uint64_t>(v)));
                    else if constexpr (std::is_same_v<V, bool>)
                        std::invoke(setter, static_cast<T*>(o), v != 0);
                    else
                        std::invoke(setter, static_cast<T*>(o), static_cast<V>(v));
                };
            }
        } else if constexpr (std::is_floating_point_v<V>) {
            info.GetFloat = [getter](TObject* o) {
                return static_cast<double>(std::invoke(getter, static_cast<T*>(o)));
            };
            if constexpr (hasSetter)
                info.SetFloat = [setter](TObject* o, double v) {
                    std::invoke(setter, static_cast<T*>(o), static_cast<V>(v));
                };
        } else if constexpr (std::is_same_v<V, AnsiString>) {
            info.GetStr = [getter](TObject* o) { return AnsiString(std::invoke(getter, static_cast<T*>(o))); };
            if constexpr (hasSetter)
                info.SetStr = [setter](TObject* o, const AnsiString& v) { std::invoke(setter, static_cast<T*>(o), v); };
        } else if constexpr (std::is_same_v<V, WideString>) {
            info.GetWStr = [getter](TObject* o) { return WideString(std::invoke(getter, static_cast<T*>(o))); };
            if constexpr (hasSetter)
                info.SetWStr = [setter](TObject* o, const WideString& v) {
                    std::invoke(setter, static_cast<T*>(o), v);
                };
        } else if constexpr (std::is_pointer_v<V>) {
            using P = std::remove_cv_t<std::remove_pointer_t<V>>;
            info.GetObj = [getter](TObject* o) -> TObject* {
                return const_cast<P*>(std::invoke(getter, static_cast<T*>(o)));
            };
            if constexpr (hasSetter) {
                info.SetObj = [setter](TObject* o, TObject* v) {
                    P* typed = v == nullptr ? nullptr : dynamic_cast<P*>(v);
                    if (v != nullptr && typed == nullptr)
                        ThrowInvalidPropertyValue();
                    std::invoke(setter, static_cast<T*>(o), typed);
                };
            }
        } else if constexpr (IsEventType<V>) {
            info.GetMethod = [getter](TObject* o) { return V(std::invoke(getter, static_cast<T*>(o))).ToMethod(); };
            if constexpr (hasSetter)
                info.SetMethod = [setter](TObject* o, const TMethod& m) {
                    std::invoke(setter, static_cast<T*>(o), V::FromMethod(m));
                };
        }
    }

    TClassTables& tables_;
};

// Fills T's own tables when T declares `static void Publish(TPublisher<T>&)`
// itself (an inherited Publish takes a publisher of the ancestor: skipped).
template <class T>
void MgPublish(TClassTables& tables)
{
    if constexpr (requires { static_cast<void (*)(TPublisher<T>&)>(&T::Publish); }) {
        if constexpr (std::is_same_v<decltype(&T::Publish), void (*)(TPublisher<T>&)>) {
            TPublisher<T> publisher(tables);
            T::Publish(publisher);
        }
    }
}

// ============================================================================
// Access by name
// ============================================================================
//
// Names are matched without regard to case. A dotted name ("Marks.Arrow.Color")
// walks the sub-object properties; the by-name functions below raise
// EPropertyError "Property X does not exist" when the name is not published,
// and "Invalid property type: X" when the kind does not fit the call.

// The property of the instance's class, or nullptr (no dots).
[[nodiscard]] const TPropInfo* GetPropInfo(TClass cls, std::string_view name);
[[nodiscard]] const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name);
// The published properties in declared order, ancestors' first.
[[nodiscard]] std::span<const TPropInfo* const> GetPropList(TClass cls);
[[nodiscard]] bool IsPublishedProp(const TObject* instance, std::string_view name);
// The same test, under the name the skinned controls use.
[[nodiscard]] inline bool IsHasProperty(const TObject* instance, std::string_view name)
{
    return IsPublishedProp(instance, name);
}
// The published method of the class named `name`, or nullptr.
[[nodiscard]] const TMethodEntry* FindPublishedMethod(TClass cls, std::string_view name);
// The name under which `instance`'s class publishes the method, or "".
[[nodiscard]] AnsiString PublishedMethodName(TObject* instance, const TMethod& method);

// Resolves a dotted path: on return `instance` is the object holding the last
// property. Raises EPropertyError for a missing name or a nil sub-object.
const TPropInfo& ResolvePropPath(TObject*& instance, std::string_view path);

// By property information.
std::int64_t GetOrdProp(TObject* instance, const TPropInfo& prop);
void SetOrdProp(TObject* instance, const TPropInfo& prop, std::int64_t value);
double GetFloatProp(TObject* instance, const TPropInfo& prop);
void SetFloatProp(TObject* instance, const TPropInfo& prop, double value);
AnsiString GetStrProp(TObject* instance, const TPropInfo& prop);
void SetStrProp(TObject* instance, const TPropInfo& prop, const AnsiString& value);
WideString GetWideStrProp(TObject* instance, const TPropInfo& prop);
void SetWideStrProp(TObject* instance, const TPropInfo& prop, const WideString& value);
TObject* GetObjectProp(TObject* instance, const TPropInfo& prop);
void SetObjectProp(TObject* instance, const TPropInfo& prop, TObject* value);
TMethod GetMethodProp(TObject* instance, const TPropInfo& prop);
void SetMethodProp(TObject* instance, const TPropInfo& prop, const TMethod& value);

// By name (dotted paths allowed).
std::int64_t GetOrdProp(TObject* instance, std::string_view name);
void SetOrdProp(TObject* instance, std::string_view name, std::int64_t value);
double GetFloatProp(TObject* instance, std::string_view name);
void SetFloatProp(TObject* instance, std::string_view name, double value);
AnsiString GetStrProp(TObject* instance, std::string_view name);
void SetStrProp(TObject* instance, std::string_view name, const AnsiString& value);
TObject* GetObjectProp(TObject* instance, std::string_view name);
void SetObjectProp(TObject* instance, std::string_view name, TObject* value);
TMethod GetMethodProp(TObject* instance, std::string_view name);
void SetMethodProp(TObject* instance, std::string_view name, const TMethod& value);
// Enumerations by identifier; an unknown identifier raises EPropertyError
// "Invalid property value".
AnsiString GetEnumProp(TObject* instance, std::string_view name);
void SetEnumProp(TObject* instance, std::string_view name, std::string_view value);
// Sets as "[a,b]" text.
AnsiString GetSetProp(TObject* instance, std::string_view name, bool brackets = true);
void SetSetProp(TObject* instance, std::string_view name, std::string_view value);
// Set elements as text and back, for the given set type.
AnsiString SetToString(const TTypeInfo& setType, std::uint64_t value, bool brackets = true);
std::uint64_t StringToSet(const TTypeInfo& setType, std::string_view value);

// Whether the writer writes the property of this instance: its stored test
// passes and its value differs from the default (see the top of this file).
[[nodiscard]] bool IsStoredProp(TObject* instance, const TPropInfo& prop);
[[nodiscard]] bool IsDefaultPropValue(TObject* instance, const TPropInfo& prop);
