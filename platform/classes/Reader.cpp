// TReader: the binary form stream into components and values.
//
// Contents: values | components | properties | references | form resources.
#include "platform/classes/Reader.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/Resources.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <bit>
#include <cstring>
#include <map>

namespace {

// Deeper nesting than any form has is taken for a malformed stream, before
// the recursion can exhaust the stack.
constexpr int kMaxNesting = 200;

[[noreturn]] void InvalidStream()
{
    throw EReadError("Invalid stream format");
}

[[noreturn]] void InvalidPropertyValue()
{
    throw EReadError("Invalid property value");
}

// These are the four integer markers that ReadInt64 accepts. ReadFloat and the collection readers
// use this to test a peeked marker without consuming it.
bool IsIntegerType(TValueType t)
{
    return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64;
}

// Counts recursion depth on the reader's depth_ for the lifetime of one nested read. On overflow
// it undoes its own increment before throwing, because the destructor of an object whose
// constructor throws does not run; without that the count would stay one too high.
struct NestingGuard {
    explicit NestingGuard(int& depth) : depth_(depth)
    {
        if (++depth_ > kMaxNesting) {
            --depth_;
            InvalidStream();
        }
    }
    ~NestingGuard() { --depth_; }
    int& depth_;
};

}  // namespace

TReader::TReader(TStream& stream) : TFiler(stream) {}

TReader::TReader(TStream& stream, TReader& outer) : TFiler(stream), outer_(&outer)
{
    // Copies root, owner and parent from the outer reader so names and methods in the nested data
    // resolve against the same root. Fixups are not copied; ReadPropValue instead walks outer_ up
    // to the outermost reader.
    root_ = outer.root_;
    owner_ = outer.owner_;
    parent_ = outer.parent_;
}

TReader::~TReader() = default;

// ============================================================================
// Values
// ============================================================================

std::int64_t TReader::Remaining()
{
    // Bytes left after the current position. Length fields are checked against this before
    // allocating, so a corrupt length fails with "Stream read error" instead of allocating a
    // buffer of that size.
    return stream_.Size() - stream_.Position();
}

void TReader::Read(void* buffer, std::int64_t count)
{
    stream_.ReadBuffer(buffer, count);
}

void TReader::ReadSignature()
{
    char signature[4];
    // A short read and a wrong signature both count as an invalid stream.
    if (stream_.Read(signature, 4) != 4 || std::memcmp(signature, kFilerSignature, 4) != 0)
        InvalidStream();
}

void TReader::ReadPrefix(int& flags, int& childPos)
{
    flags = 0;
    childPos = 0;
    // A prefix byte has its high nibble set, and its low nibble holds the flags (0xF5 gives flags
    // 5). A child position integer follows only when ffChildPos is among them. Any other byte is
    // left unread, since it starts the class name.
    if ((static_cast<std::uint8_t>(NextValue()) & 0xF0) == 0xF0) {
        flags = static_cast<std::uint8_t>(ReadValue()) & 0x0F;
        if (flags & ffChildPos)
            childPos = ReadInteger();
    }
}

TValueType TReader::ReadValue()
{
    return static_cast<TValueType>(stream_.ReadUInt8());
}

TValueType TReader::NextValue()
{
    // Peeks by reading one marker byte and seeking back, so the next ReadValue sees the same byte.
    const TValueType result = ReadValue();
    stream_.Seek(-1, soCurrent);
    return result;
}

void TReader::CheckValue(TValueType expected)
{
    if (ReadValue() != expected)
        InvalidStream();
}

bool TReader::EndOfList()
{
    // Lists end with a vaNull marker. This only peeks, so the caller still consumes the marker
    // with ReadListEnd.
    return NextValue() == vaNull;
}

void TReader::ReadListBegin()
{
    CheckValue(vaList);
}

void TReader::ReadListEnd()
{
    CheckValue(vaNull);
}

std::int64_t TReader::ReadInt64()
{
    // Each width is sign-extended from its stored size, so an Int8 byte 0xFF reads as -1.
    switch (ReadValue()) {
    case vaInt8: return static_cast<std::int8_t>(stream_.ReadUInt8());
    case vaInt16: return static_cast<std::int16_t>(stream_.ReadUInt16LE());
    case vaInt32: return static_cast<std::int32_t>(stream_.ReadUInt32LE());
    case vaInt64: return static_cast<std::int64_t>(stream_.ReadUInt64LE());
    default: InvalidPropertyValue();
    }
}

std::int32_t TReader::ReadInteger()
{
    // A 64-bit value is refused rather than truncated; the narrower kinds all fit in 32 bits.
    if (NextValue() == vaInt64)
        InvalidPropertyValue();
    return static_cast<std::int32_t>(ReadInt64());
}

bool TReader::ReadBoolean()
{
    const TValueType t = ReadValue();
    if (t == vaTrue)
        return true;
    if (t == vaFalse)
        return false;
    InvalidPropertyValue();
}

double TReader::ReadFloat()
{
    const TValueType t = NextValue();
    // Integers are accepted and widened. For them the marker is left for ReadInt64 to consume,
    // while the float kinds consume it at the next line.
    if (IsIntegerType(t))
        return static_cast<double>(ReadInt64());
    ReadValue();
    switch (t) {
    case vaExtended: {
        std::uint8_t bytes[10];
        Read(bytes, 10);
        // The 10-byte extended value is converted to a double, so any precision beyond a double is
        // lost.
        return ExtendedToDouble(bytes);
    }
    case vaSingle: return std::bit_cast<float>(stream_.ReadUInt32LE());
    case vaDate: return std::bit_cast<double>(stream_.ReadUInt64LE());
    // Currency is a 64-bit integer scaled by 10000, so raw 12345 reads as 1.2345.
    case vaCurrency: return static_cast<double>(static_cast<std::int64_t>(stream_.ReadUInt64LE())) / 10000.0;
    default: InvalidPropertyValue();
    }
}

double TReader::ReadSingle()
{
    // A stored single is read directly. Any other kind falls back to ReadFloat, which also takes
    // integers.
    if (NextValue() == vaSingle) {
        ReadValue();
        return std::bit_cast<float>(stream_.ReadUInt32LE());
    }
    return ReadFloat();
}

Currency TReader::ReadCurrency()
{
    // When the stream holds a currency, the raw scaled integer is kept exactly. Other kinds go
    // through a double first.
    if (NextValue() == vaCurrency) {
        ReadValue();
        return Currency::FromRaw(static_cast<std::int64_t>(stream_.ReadUInt64LE()));
    }
    return Currency::FromDouble(ReadFloat());
}

double TReader::ReadDate()
{
    if (NextValue() == vaDate) {
        ReadValue();
        return std::bit_cast<double>(stream_.ReadUInt64LE());
    }
    return ReadFloat();
}

AnsiString TReader::ReadStr()
{
    // There is one length byte, so names hold at most 255 characters. A zero length gives an empty
    // string, which ReadSet uses as its terminator.
    const std::uint8_t length = stream_.ReadUInt8();
    AnsiString s(length, '\0');
    Read(s.data(), length);
    return s;
}

AnsiString TReader::ReadString()
{
    const TValueType t = ReadValue();
    std::int64_t length = 0;
    // vaString has a one-byte length; vaLString and vaUTF8String have a four-byte little-endian
    // length.
    switch (t) {
    case vaString: length = stream_.ReadUInt8(); break;
    case vaLString:
    case vaUTF8String: length = stream_.ReadUInt32LE(); break;
    case vaWString: {
        // Puts the marker back so ReadWideString can consume it and do its own length check.
        stream_.Seek(-1, soCurrent);
        return WideToAnsi(ReadWideString());
    }
    default: InvalidPropertyValue();
    }
    if (length > Remaining())
        throw EReadError("Stream read error");
    AnsiString s(static_cast<size_t>(length), '\0');
    Read(s.data(), length);
    // UTF-8 bytes are converted to the ANSI code page; vaString and vaLString bytes are taken as
    // they are.
    return t == vaUTF8String ? Utf8ToAnsi(s) : s;
}

WideString TReader::ReadWideString()
{
    const TValueType t = NextValue();
    if (t != vaWString) {
        // vaUTF8String is decoded straight to a wide string without passing through ANSI. The
        // other narrow kinds go through ReadString.
        if (t == vaUTF8String) {
            ReadValue();
            const std::int64_t length = stream_.ReadUInt32LE();
            if (length > Remaining())
                throw EReadError("Stream read error");
            std::string s(static_cast<size_t>(length), '\0');
            Read(s.data(), length);
            return Utf8ToWide(s);
        }
        return AnsiToWide(ReadString());
    }
    ReadValue();
    const std::int64_t length = stream_.ReadUInt32LE();
    // The length counts UTF-16 units of two bytes each, so a length of 3 needs 6 bytes remaining.
    if (length * 2 > Remaining())
        throw EReadError("Stream read error");
    WideString w(static_cast<size_t>(length), u'\0');
    for (auto& ch : w)
        ch = static_cast<char16_t>(stream_.ReadUInt16LE());
    return w;
}

char TReader::ReadChar()
{
    const AnsiString s = ReadString();
    // A char is stored as a string of length one; empty and longer strings are rejected.
    if (s.size() != 1)
        InvalidPropertyValue();
    return s[0];
}

AnsiString TReader::ReadIdent()
{
    // The markers for False, True, nil and Null come back as those words, so lookups by name see
    // them like any identifier.
    switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: InvalidPropertyValue();
    }
}

std::uint64_t TReader::ReadSet(const TTypeInfo& setType)
{
    // Elements are identifiers of the set's component enumeration, ended by an empty string. Each
    // sets the bit at its ordinal, so ordinals 0 and 3 give mask 9. Unknown names (GetEnumValue
    // below zero) and ordinals of 64 or more are rejected, since the mask has 64 bits.
    CheckValue(vaSet);
    std::uint64_t bits = 0;
    for (;;) {
        const AnsiString ident = ReadStr();
        if (ident.empty())
            break;
        const int ordinal = GetEnumValue(*setType.CompType, ident);
        if (ordinal < 0 || ordinal >= 64)
            InvalidPropertyValue();
        bits |= std::uint64_t{1} << ordinal;
    }
    return bits;
}

std::string TReader::ReadBinaryBlock()
{
    // The caller has already consumed the vaBinary marker; only the four-byte length and the bytes
    // follow.
    const std::int64_t size = stream_.ReadUInt32LE();
    if (size > Remaining())
        throw EReadError("Stream read error");
    std::string bytes(static_cast<size_t>(size), '\0');
    Read(bytes.data(), size);
    return bytes;
}

void TReader::SkipValue()
{
    // Guarded because lists and collections recurse back into SkipValue.
    NestingGuard guard(depth_);
    const TValueType t = ReadValue();
    // Bounds each seek by the remaining bytes, so a corrupt length fails as a read error rather
    // than moving past the end.
    auto skip = [&](std::int64_t n) {
        if (n > Remaining())
            throw EReadError("Stream read error");
        stream_.Seek(n, soCurrent);
    };
    switch (t) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: break;
    case vaList:
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        break;
    case vaInt8: skip(1); break;
    case vaInt16: skip(2); break;
    case vaInt32:
    case vaSingle: skip(4); break;
    case vaInt64:
    case vaCurrency:
    case vaDate: skip(8); break;
    case vaExtended: skip(10); break;
    case vaString:
    case vaIdent: skip(stream_.ReadUInt8()); break;
    case vaLString:
    case vaUTF8String:
    case vaBinary: skip(stream_.ReadUInt32LE()); break;
    // Wide strings store a count of two-byte units, so the count is doubled. It is widened to 64
    // bits first so the product cannot overflow.
    case vaWString: skip(std::int64_t{stream_.ReadUInt32LE()} * 2); break;
    case vaSet:
        // A set is a run of names ended by an empty one.
        while (!ReadStr().empty()) {
        }
        break;
    case vaCollection:
        // Mirrors ReadCollection. Each item is an optional order integer, then a list of name and
        // value pairs with its end marker. The collection itself ends with one more vaNull.
        while (!EndOfList()) {
            if (IsIntegerType(NextValue()))
                ReadInt64();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        break;
    default: InvalidStream();
    }
}

// ============================================================================
// Components
// ============================================================================

TComponent* TReader::ReadRootComponent(TComponent* root)
{
    // The header order is signature, optional prefix, class name, then component name.
    ReadSignature();
    int flags = 0;
    int childPos = 0;
    ReadPrefix(flags, childPos);
    const AnsiString className = ReadStr();
    const AnsiString name = ReadStr();
    bool created = false;
    if (root == nullptr) {
        TClass cls = FindClass(className);
        // A class that does not descend from TComponent is refused before anything is created.
        if (!cls->InheritsFrom(TComponent::StaticClass()))
            InvalidStream();
        root = static_cast<TComponent*>(cls->Create(nullptr));
        created = true;
    }
    // Each root starts with empty lists, so entries left from an earlier call on this reader are
    // not loaded or fixed up again.
    loaded_.clear();
    fixups_.clear();
    try {
        // A second instance of a form under the same owner takes the next
        // free name ("Dialog_1"), as two windows of one kind may be open.
        AnsiString rootName = name;
        TComponent* rootOwner = root->Owner();
        // Tries the stream name, then name_1, name_2 and so on. It stops at the first name that is
        // free or already belongs to this root. A root without an owner, or with an empty name,
        // keeps the stream name.
        for (int n = 1; rootOwner != nullptr && !rootName.empty(); ++n) {
            TComponent* existing = rootOwner->FindComponent(rootName);
            if (existing == nullptr || existing == root)
                break;
            rootName = name + "_" + std::to_string(n);
        }
        root->SetName(rootName);
        root_ = root;
        // Children are owned by the root's child owner when it has one, otherwise by the root
        // itself. They are parented to its child parent, which may be null.
        owner_ = root->GetChildOwner() != nullptr ? root->GetChildOwner() : root;
        parent_ = root->GetChildParent();
        root->IncludeState(csLoading);
        root->IncludeState(csReading);
        // The root is first in loaded_, so it is also first to receive Loaded.
        loaded_.push_back(root);
        ReadComponentBody(root);
        // Fixups run only after the whole body, so references to components that appear later in
        // the stream resolve.
        FixupReferences();
    } catch (...) {
        // On any failure, every component read so far leaves both states. A root created here is
        // deleted; one passed in by the caller is kept.
        for (TComponent* c : loaded_) {
            c->ExcludeState(csReading);
            c->ExcludeState(csLoading);
        }
        loaded_.clear();
        fixups_.clear();
        if (created)
            delete root;
        throw;
    }
    // Moved to a local, so loaded_ is empty while the Loaded handlers run.
    const std::vector<TComponent*> loaded = std::move(loaded_);
    loaded_.clear();
    // csReading is dropped on all components before any Loaded runs, so each Loaded sees its
    // siblings already out of reading. Loaded then runs in creation order.
    for (TComponent* c : loaded)
        c->ExcludeState(csReading);
    for (TComponent* c : loaded) {
        c->Loaded();
        c->ExcludeState(csLoading);
    }
    return root;
}

TComponent* TReader::ReadComponent(TComponent* component)
{
    NestingGuard guard(depth_);
    int flags = 0;
    int childPos = 0;
    ReadPrefix(flags, childPos);
    const AnsiString className = ReadStr();
    const AnsiString name = ReadStr();
    if (component == nullptr) {
        // An inherited or inline child already exists in the owner. It is found by name and its
        // properties are read over it. A missing one is an error.
        if (flags & (ffInherited | ffInline)) {
            component = owner_ != nullptr ? owner_->FindComponent(name) : nullptr;
            if (component == nullptr)
                throw EReadError("Ancestor for '" + name + "' not found");
        } else {
            TClass cls = FindClass(className);
            if (!cls->InheritsFrom(TComponent::StaticClass()))
                throw EReadError("Invalid stream format: " + className + " is not a component class");
            // A new child is created with the current owner and enters both loading states. It is
            // recorded for Loaded and for cleanup on failure, and is named before its properties
            // are read.
            component = static_cast<TComponent*>(cls->Create(owner_));
            component->IncludeState(csLoading);
            component->IncludeState(csReading);
            loaded_.push_back(component);
            component->SetName(name);
        }
    }
    // The parent is set before the body, so property setters already see it.
    if (component->HasParent())
        component->SetParentComponent(parent_);
    ReadComponentBody(component);
    return component;
}

void TReader::ReadComponentBody(TComponent* component)
{
    // The body is two lists, first properties and then child components, each ended by vaNull.
    while (!EndOfList())
        ReadProperty(component);
    ReadListEnd();
    // For the children, owner_ and parent_ become this component's child owner and child parent.
    // These guards are there to put the outer values back.
    TRestoreOnExit restoreOwner(owner_);
    TRestoreOnExit restoreParent(parent_);
    if (TComponent* childOwner = component->GetChildOwner())
        owner_ = childOwner;
    // Unlike the owner, the parent is always replaced, even with null.
    parent_ = component->GetChildParent();
    while (!EndOfList())
        ReadComponent(nullptr);
    ReadListEnd();
}

// ============================================================================
// Properties
// ============================================================================

void TReader::PropertyError(const AnsiString& message) const
{
    AnsiString who;
    // A component is named by its Name, or by its class name when unnamed; other persistents are
    // named by GetNamePath. This gives texts such as "Error reading Button1.Font.Size: ...".
    if (auto* component = dynamic_cast<TComponent*>(instance_))
        who = component->Name().empty() ? component->ClassName() : component->Name();
    else if (instance_ != nullptr)
        who = instance_->GetNamePath();
    throw EReadError("Error reading " + who + (who.empty() ? "" : ".") + propPath_ + ": " + message);
}

void TReader::ReadProperty(TPersistent* instance)
{
    NestingGuard guard(depth_);
    // instance_ and propPath_ are saved and restored around each property. An error inside a
    // nested collection item then names that item, and the outer property's values return
    // afterwards.
    TRestoreOnExit restoreInstance(instance_);
    TRestoreOnExit restorePath(propPath_);
    const AnsiString path = ReadStr();
    instance_ = instance;
    propPath_ = path;
    try {
        TObject* target = instance;
        // A dotted path such as "Font.Style" walks through class-typed properties. Each part
        // before the last must be a published property holding a TPersistent or TStrings object,
        // which becomes the target for the next part.
        std::string_view rest = path;
        for (;;) {
            const size_t dot = rest.find('.');
            const std::string_view part = rest.substr(0, dot);
            if (dot == std::string_view::npos) {
                ReadLastPart(target, part);
                break;
            }
            const TPropInfo* prop = GetPropInfo(target, part);
            if (prop == nullptr)
                PropertyError("Property " + AnsiString(part) + " does not exist");
            TObject* next = prop->Kind() == tkClass ? GetObjectProp(target, *prop) : nullptr;
            if (dynamic_cast<TPersistent*>(next) == nullptr && dynamic_cast<TStrings*>(next) == nullptr)
                PropertyError("Invalid property path");
            target = next;
            rest = rest.substr(dot + 1);
        }
    } catch (const EClassNotFound&) {
        // An unknown class passes through unchanged rather than being wrapped as a property error.
        throw;
    } catch (const Exception& e) {
        // Errors already placed in a property pass unchanged; others get the
        // property's name.
        if (dynamic_cast<const EReadError*>(&e) != nullptr && e.Message().rfind("Error reading ", 0) == 0)
            throw;
        // A setter raising "Out of range" while Width of Panel1 is read becomes "Error reading
        // Panel1.Width: Out of range".
        PropertyError(e.Message());
    }
}

void TReader::ReadLastPart(TObject* target, std::string_view part)
{
    // A TStrings target has a pseudo-property "Strings" holding its lines; it is not a published
    // property.
    if (dynamic_cast<TStrings*>(target) != nullptr && SameText(part, "Strings")) {
        ReadStringsValue(target);
        return;
    }
    if (const TPropInfo* prop = GetPropInfo(target, part)) {
        ReadPropValue(target, *prop);
        return;
    }
    // Unknown names are offered to DefineProperties. propName_ holds the pending name, and the
    // DefineProperty call that matches it reads the value and clears it. A name still set
    // afterwards was not claimed by anyone.
    propName_ = AnsiString(part);
    if (auto* persistent = dynamic_cast<TPersistent*>(target))
        persistent->DefineProperties(*this);
    if (!propName_.empty()) {
        // Cleared before raising, so the stale name cannot match a later DefineProperty call.
        propName_.clear();
        PropertyError("Property " + AnsiString(part) + " does not exist");
    }
}

void TReader::ReadStringsValue(TObject* object)
{
    auto* strings = static_cast<TStrings*>(dynamic_cast<TStrings*>(object));
    // Existing lines are replaced, not appended to. The update is closed on both the normal and
    // the error path.
    strings->BeginUpdate();
    try {
        strings->Clear();
        ReadListBegin();
        while (!EndOfList())
            strings->Add(ReadString());
        ReadListEnd();
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TReader::ReadPropValue(TObject* instance, const TPropInfo& prop)
{
    const TTypeInfo& type = *prop.PropType;
    switch (type.Kind) {
    case tkInteger:
    case tkInt64: {
        std::int64_t value = 0;
        // Integer properties may also be written as identifiers, which the type's IdentToInt
        // converts. A type without IdentToInt rejects identifiers.
        if (NextValue() == vaIdent) {
            const AnsiString ident = ReadIdent();
            std::int32_t v = 0;
            if (type.IdentToInt == nullptr || !type.IdentToInt(ident, v))
                InvalidPropertyValue();
            value = v;
        } else {
            value = ReadInt64();
        }
        SetOrdProp(instance, prop, value);
        break;
    }
    case tkChar:
    // A char property takes the byte value of a one-character string. The char goes through
    // uint8_t so values above 127 stay positive.
    case tkWChar: SetOrdProp(instance, prop, static_cast<std::uint8_t>(ReadChar())); break;
    case tkEnumeration: {
        // Boolean properties accept the vaTrue and vaFalse markers directly. Other enumerations,
        // and booleans stored as identifiers, are looked up by name.
        if (type.IsBoolean() && (NextValue() == vaTrue || NextValue() == vaFalse)) {
            SetOrdProp(instance, prop, ReadBoolean() ? 1 : 0);
            break;
        }
        const int ordinal = GetEnumValue(type, ReadIdent());
        if (ordinal < 0)
            InvalidPropertyValue();
        SetOrdProp(instance, prop, ordinal);
        break;
    }
    case tkSet: SetOrdProp(instance, prop, static_cast<std::int64_t>(ReadSet(type))); break;
    case tkFloat: SetFloatProp(instance, prop, ReadFloat()); break;
    case tkString:
    case tkLString: SetStrProp(instance, prop, ReadString()); break;
    case tkWString: SetWideStrProp(instance, prop, ReadWideString()); break;
    case tkClass: {
        const TValueType next = NextValue();
        // A class property holds nil, a collection's items, or a component name. Collections fill
        // the object the property already holds. Component names are not resolved now but queued
        // as fixups.
        if (next == vaNil) {
            ReadValue();
            SetObjectProp(instance, prop, nullptr);
        } else if (next == vaCollection) {
            ReadValue();
            auto* collection = dynamic_cast<TCollection*>(GetObjectProp(instance, prop));
            if (collection == nullptr)
                InvalidPropertyValue();
            ReadCollection(collection);
        } else if (next == vaIdent && type.ClassType->InheritsFrom(TComponent::StaticClass())) {
            // Fixups go to the outermost reader, since that reader's ReadRootComponent runs
            // FixupReferences after the whole root is read.
            TReader* owner = outer_ != nullptr ? outer_ : this;
            while (owner->outer_ != nullptr)
                owner = owner->outer_;
            owner->fixups_.push_back(Fixup{instance, &prop, ReadIdent()});
        } else {
            InvalidPropertyValue();
        }
        break;
    }
    case tkMethod: {
        // Event handlers are published methods of the root, found by name. The method's Data is
        // the root adjusted by the entry. When the property declares an event type, the entry's
        // type must equal it.
        if (NextValue() == vaNil) {
            ReadValue();
            SetMethodProp(instance, prop, TMethod{});
            break;
        }
        const AnsiString name = ReadIdent();
        const TMethodEntry* entry = root_ != nullptr ? FindPublishedMethod(root_->ClassType(), name) : nullptr;
        if (entry == nullptr)
            throw EPropertyError("Method '" + name + "' not found");
        if (type.EventType != nullptr && *type.EventType != *entry->EventType)
            InvalidPropertyValue();
        TMethod method;
        method.Code = entry->Code;
        method.Data = entry->Adjust(root_);
        method.Signature = entry->EventType;
        SetMethodProp(instance, prop, method);
        break;
    }
    default: InvalidPropertyValue();
    }
}

void TReader::ReadCollection(TCollection* collection)
{
    NestingGuard guard(depth_);
    // Items are added between BeginUpdate and EndUpdate, and the update is closed on error too.
    collection->BeginUpdate();
    try {
        // An empty list in the stream leaves the collection's current items; otherwise they are
        // replaced.
        if (!EndOfList())
            collection->Clear();
        while (!EndOfList()) {
            // An optional order index stands before an item; nothing uses it.
            if (IsIntegerType(NextValue()))
                ReadInt64();
            TCollectionItem* item = collection->Add();
            ReadListBegin();
            while (!EndOfList())
                ReadProperty(item);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

void TReader::DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc&, bool)
{
    // Answers only the name left pending by ReadLastPart, compared case-insensitively. Clearing it
    // first marks the property claimed, so later DefineProperty calls in the same DefineProperties
    // do not read again.
    if (readData && !propName_.empty() && SameText(name, propName_)) {
        propName_.clear();
        readData(*this);
    }
}

void TReader::DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc&, bool)
{
    // The value must be a vaBinary block. Its bytes are copied into a memory stream rewound to the
    // start, so the handler reads from offset 0 without touching the form stream.
    if (readData && !propName_.empty() && SameText(name, propName_)) {
        propName_.clear();
        if (ReadValue() != vaBinary)
            InvalidPropertyValue();
        TMemoryStream data;
        const std::string bytes = ReadBinaryBlock();
        data.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        data.SetPosition(0);
        readData(data);
    }
}

// ============================================================================
// References
// ============================================================================

namespace {

// A registered finder, together with the id its registrant uses to remove it.
struct GlobalFinder {
    int id;
    TFindGlobalComponent finder;
};

std::vector<GlobalFinder>& GlobalFinders()
{
    // A function-local static, so registrations made during static initialization find the vector
    // already constructed.
    static std::vector<GlobalFinder> finders;
    return finders;
}

}  // namespace

int RegisterFindGlobalComponent(TFindGlobalComponent finder)
{
    // Ids start at 1 and are never reused, so removing one id cannot remove a later registration.
    static int nextId = 1;
    GlobalFinders().push_back({nextId, std::move(finder)});
    return nextId++;
}

void UnregisterFindGlobalComponent(int id)
{
    auto& finders = GlobalFinders();
    // An unknown id removes nothing.
    std::erase_if(finders, [id](const GlobalFinder& f) { return f.id == id; });
}

TComponent* FindGlobalComponent(const AnsiString& name)
{
    // The first finder that answers non-null wins.
    for (const GlobalFinder& f : GlobalFinders())
        if (TComponent* c = f.finder(name))
            return c;
    return nullptr;
}

TComponent* TReader::ResolveReference(const AnsiString& name) const
{
    // Without a root no name resolves, and the fixup reports it as unresolved.
    if (root_ == nullptr)
        return nullptr;
    // The root's own name, compared case-insensitively, means the root.
    if (SameText(name, root_->Name()))
        return root_;
    const size_t dot = name.find('.');
    if (dot == AnsiString::npos)
        return root_->FindComponent(name);
    // "Root.Component[.Component]": another root, or a path inside this one.
    const AnsiString head = name.substr(0, dot);
    // For a dotted name, the head may be the root, a direct component of the root, or a root found
    // by the global finders. The remaining parts are looked up one level at a time, so
    // "DataModule1.Query1" finds DataModule1 and then Query1 in it. Any missing step gives null.
    TComponent* current = SameText(head, root_->Name()) ? root_ : root_->FindComponent(head);
    if (current == nullptr)
        current = FindGlobalComponent(head);
    std::string_view rest = std::string_view(name).substr(dot + 1);
    while (current != nullptr && !rest.empty()) {
        const size_t next = rest.find('.');
        current = current->FindComponent(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    return current;
}

void TReader::FixupReferences()
{
    // Moved out so the pending list is empty even if resolution throws midway. The first
    // unresolved name aborts with an error naming the instance, the property and the reference,
    // and fixups after it are not applied.
    std::vector<Fixup> pending = std::move(fixups_);
    fixups_.clear();
    for (const Fixup& f : pending) {
        TComponent* target = ResolveReference(f.name);
        if (target == nullptr) {
            const auto* component = dynamic_cast<const TComponent*>(f.instance);
            const AnsiString who = component != nullptr ? component->Name() : f.instance->ClassName();
            throw EReadError("Error reading " + who + "." + f.prop->Name + ": Unresolved reference to '" + f.name +
                             "'");
        }
        SetObjectProp(f.instance, *f.prop, target);
    }
}

// ============================================================================
// Form resources
// ============================================================================

TComponent* ReadComponentFromStream(TStream& stream, TComponent* root)
{
    // A fresh reader for each stream, so each call starts with empty fixup and loaded lists.
    TReader reader(stream);
    return reader.ReadRootComponent(root);
}

bool ReadComponentRes(const AnsiString& resName, TComponent* root)
{
    // Checked first, so a missing resource answers false rather than reaching the resource stream.
    if (FindResource(HInstance, resName, RT_RCDATA) == nullptr)
        return false;
    TResourceStream stream(HInstance, resName, RT_RCDATA);
    ReadComponentFromStream(stream, root);
    return true;
}

void InitComponentFromResource(TComponent* root)
{
    // The resource name is the class name, so a TForm1 root reads the resource "TForm1".
    const AnsiString name = root->ClassName();
    if (!ReadComponentRes(name, root))
        throw EResNotFound("Resource " + name + " not found");
}
