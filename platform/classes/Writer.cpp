// TWriter: components and values into the binary form stream.
#include "platform/classes/Writer.h"

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <bit>
#include <limits>

TWriter::TWriter(TStream& stream) : TFiler(stream) {}

// Copies the outer writer's root_ and ancestor_, so component references and event names written
// into the nested stream resolve against the same root as the outer data.
TWriter::TWriter(TStream& stream, TWriter& outer) : TFiler(stream)
{
    root_ = outer.root_;
    ancestor_ = outer.ancestor_;
}

// ============================================================================
// Values
// ============================================================================

void TWriter::Write(const void* buffer, std::int64_t count)
{
    stream_.WriteBuffer(buffer, count);
}

void TWriter::WriteSignature()
{
    Write(kFilerSignature, 4);
}

void TWriter::WritePrefix(int flags, int childPos)
{
    // Zero flags write no prefix at all; otherwise one byte with high nibble 0xF0 carries the low
    // four flag bits, and the child position follows only when ffChildPos is among the flags.
    if (flags == 0)
        return;
    WriteValue(static_cast<TValueType>(0xF0 | (flags & 0x0F)));
    if (flags & ffChildPos)
        WriteInteger(childPos);
}

void TWriter::WriteValue(TValueType value)
{
    stream_.WriteUInt8(value);
}

void TWriter::WriteListBegin()
{
    WriteValue(vaList);
}

void TWriter::WriteListEnd()
{
    WriteValue(vaNull);
}

void TWriter::WriteStr(std::string_view value)
{
    // The name has a single length byte, so anything over 255 bytes cannot be stored; the message
    // quotes only its first 32 bytes.
    if (value.size() > 255)
        throw EWriteError("Name too long for the form stream: " + AnsiString(value.substr(0, 32)) + "...");
    stream_.WriteUInt8(static_cast<std::uint8_t>(value.size()));
    Write(value.data(), static_cast<std::int64_t>(value.size()));
}

void TWriter::WritePropName(std::string_view name)
{
    // propPath_ is the dotted path of the sub-object being written, so Name inside a Font property
    // comes out as "Font.Name"; at the top level it is empty.
    WriteStr(propPath_ + AnsiString(name));
}

void TWriter::WriteInteger(std::int64_t value)
{
    // Picks the smallest signed width that holds the value, tag byte first, then little-endian
    // bytes: -100 gives vaInt8 plus one byte, 200 exceeds 127 and gives vaInt16 plus two, 70000
    // gives vaInt32 plus four.
    if (value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max()) {
        WriteValue(vaInt8);
        stream_.WriteUInt8(static_cast<std::uint8_t>(value));
    } else if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
        WriteValue(vaInt16);
        stream_.WriteUInt16LE(static_cast<std::uint16_t>(value));
    } else if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        WriteValue(vaInt32);
        stream_.WriteUInt32LE(static_cast<std::uint32_t>(value));
    } else {
        WriteValue(vaInt64);
        stream_.WriteUInt64LE(static_cast<std::uint64_t>(value));
    }
}

void TWriter::WriteBoolean(bool value)
{
    WriteValue(value ? vaTrue : vaFalse);
}

void TWriter::WriteFloat(double value)
{
    WriteValue(vaExtended);
    std::uint8_t bytes[10];
    DoubleToExtended(value, bytes);
    Write(bytes, 10);
}

void TWriter::WriteSingle(float value)
{
    WriteValue(vaSingle);
    stream_.WriteUInt32LE(std::bit_cast<std::uint32_t>(value));
}

void TWriter::WriteCurrency(Currency value)
{
    WriteValue(vaCurrency);
    stream_.WriteUInt64LE(static_cast<std::uint64_t>(value.Raw()));
}

void TWriter::WriteDate(double value)
{
    WriteValue(vaDate);
    stream_.WriteUInt64LE(std::bit_cast<std::uint64_t>(value));
}

void TWriter::WriteString(std::string_view value)
{
    // A 255-byte string still fits the one-byte length of vaString; 256 bytes switch to vaLString
    // with a four-byte length.
    if (value.size() <= 255) {
        WriteValue(vaString);
        stream_.WriteUInt8(static_cast<std::uint8_t>(value.size()));
    } else {
        WriteValue(vaLString);
        stream_.WriteUInt32LE(static_cast<std::uint32_t>(value.size()));
    }
    Write(value.data(), static_cast<std::int64_t>(value.size()));
}

void TWriter::WriteWideString(std::u16string_view value)
{
    WriteValue(vaWString);
    // The length counts UTF-16 units, each following as two little-endian bytes, so three units
    // take six bytes.
    stream_.WriteUInt32LE(static_cast<std::uint32_t>(value.size()));
    for (char16_t ch : value)
        stream_.WriteUInt16LE(ch);
}

void TWriter::WriteUtf8String(std::string_view utf8)
{
    WriteValue(vaUTF8String);
    stream_.WriteUInt32LE(static_cast<std::uint32_t>(utf8.size()));
    Write(utf8.data(), static_cast<std::int64_t>(utf8.size()));
}

void TWriter::WriteChar(char value)
{
    WriteString(std::string_view(&value, 1));
}

void TWriter::WriteIdent(std::string_view ident)
{
    // These four identifiers, matched with SameText, become bare value-type bytes with no text;
    // anything else is vaIdent followed by its name as a length-prefixed string.
    if (SameText(ident, "False"))
        WriteValue(vaFalse);
    else if (SameText(ident, "True"))
        WriteValue(vaTrue);
    else if (SameText(ident, "nil"))
        WriteValue(vaNil);
    else if (SameText(ident, "Null"))
        WriteValue(vaNull);
    else {
        WriteValue(vaIdent);
        WriteStr(ident);
    }
}

void TWriter::WriteSet(const TTypeInfo& setType, std::uint64_t bits)
{
    WriteValue(vaSet);
    const TTypeInfo& element = *setType.CompType;
    // Bit i selects EnumNames[i], capped at 64 bits and at the number of names: bits 0b101 write
    // names 0 and 2. The empty string after them ends the set.
    for (size_t i = 0; i < element.EnumNames.size() && i < 64; ++i)
        if ((bits >> i) & 1)
            WriteStr(element.EnumNames[i]);
    WriteStr("");
}

void TWriter::WriteBinary(const void* data, std::int64_t size)
{
    WriteValue(vaBinary);
    stream_.WriteUInt32LE(static_cast<std::uint32_t>(size));
    Write(data, size);
}

// ============================================================================
// Components
// ============================================================================

void TWriter::WriteRootComponent(TComponent* root)
{
    WriteDescendent(root, nullptr);
}

void TWriter::WriteDescendent(TComponent* root, TComponent* ancestor)
{
    // root_ and rootAncestor_ must be set before WriteComponent, which compares each component
    // against root_ to pick its ancestor.
    root_ = root;
    rootAncestor_ = ancestor;
    WriteSignature();
    WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component)
{
    TComponentState state = component->ComponentState();
    // The restorer clears csWriting on every exit, a throw included, but only if this call set it,
    // so a component already being written keeps the flag.
    struct StateRestorer {
        TComponent* component;
        bool wasWriting;
        ~StateRestorer()
        {
            if (!wasWriting)
                component->ExcludeState(csWriting);
        }
    } restoreState{component, state.Contains(csWriting)};
    component->IncludeState(csWriting);
    // ancestor_ is put back when this call returns, so one child's ancestor never carries over to
    // its sibling or to the parent's later output.
    TRestoreOnExit restoreAncestor(ancestor_);
    // The ancestor of the root is the given ancestor; a child's is the
    // ancestor's component of the same name.
    if (component == root_)
        ancestor_ = rootAncestor_;
    else if (auto* ancestorRoot = dynamic_cast<TComponent*>(rootAncestor_))
        ancestor_ = ancestorRoot->FindComponent(component->Name());
    else
        ancestor_ = nullptr;
    // Layout: class name, name, properties, a vaNull, then each child written recursively in
    // GetChildren's order, then a closing vaNull; no children still gives both vaNulls.
    WriteStr(component->ClassName());
    WriteStr(component->Name());
    WriteProperties(component);
    WriteListEnd();
    component->GetChildren([this](TComponent* child) { WriteComponent(child); }, root_);
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance)
{
    // Properties come in GetPropList order, skipped when IsStoredProp says no; DefineProperties
    // then calls back DefineProperty and DefineBinaryProperty on this writer, so defined
    // properties follow the published ones.
    for (const TPropInfo* prop : GetPropList(instance->ClassType()))
        if (IsStoredProp(instance, *prop))
            WriteProperty(instance, *prop);
    instance->DefineProperties(*this);
}

bool TWriter::EqualsAncestor(TObject* instance, const TPropInfo& prop) const
{
    TPersistent* ancestor = ancestor_;
    // With no ancestor, or one of another class, the value is compared with the property's
    // default; otherwise both objects are read with the same getter and compared, and kinds
    // without a case fall back to the default test.
    if (ancestor == nullptr || ancestor->ClassType() != instance->ClassType())
        return IsDefaultPropValue(instance, prop);
    switch (prop.Kind()) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
    case tkInt64: return prop.GetOrd(instance) == prop.GetOrd(ancestor);
    case tkFloat: return prop.GetFloat(instance) == prop.GetFloat(ancestor);
    case tkString:
    case tkLString: return prop.GetStr(instance) == prop.GetStr(ancestor);
    case tkWString: return prop.GetWStr(instance) == prop.GetWStr(ancestor);
    default: return IsDefaultPropValue(instance, prop);
    }
}

AnsiString TWriter::ReferenceName(TComponent* component) const
{
    if (component == nullptr)
        return {};
    // An empty result means the reference is not written. The root, components it owns and
    // ownerless ones are named bare; any other gets "Owner.Name", e.g. "Other.Button1", or empty
    // when either name is.
    if (component == root_)
        return component->Name();
    if (component->Owner() == root_ || component->Owner() == nullptr)
        return component->Name();
    // A component of another root: "Root.Component".
    TComponent* owner = component->Owner();
    if (owner->Name().empty() || component->Name().empty())
        return {};
    return owner->Name() + "." + component->Name();
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo& prop)
{
    const TTypeInfo& type = *prop.PropType;
    switch (type.Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: {
        // Ordinal kinds share one path: skipped when equal to the ancestor or default, otherwise
        // the name and then a value in the form of the type.
        if (EqualsAncestor(instance, prop))
            return;
        const std::int64_t value = prop.GetOrd(instance);
        WritePropName(prop.Name);
        if (type.Kind == tkSet) {
            WriteSet(type, static_cast<std::uint64_t>(value));
        } else if (type.Kind == tkEnumeration) {
            if (type.IsBoolean())
                WriteBoolean(value != 0);
            else
                WriteIdent(GetEnumName(type, value));
        } else if (type.Kind == tkChar || type.Kind == tkWChar) {
            WriteChar(static_cast<char>(value));
        } else {
            AnsiString ident;
            // An integer goes out as an identifier only when the type has IntToIdent, the value
            // fits 32 bits and the lookup succeeds; otherwise it is a number.
            if (type.IntToIdent != nullptr && value >= std::numeric_limits<std::int32_t>::min() &&
                value <= std::numeric_limits<std::int32_t>::max() &&
                type.IntToIdent(static_cast<std::int32_t>(value), ident))
                WriteIdent(ident);
            else
                WriteInteger(value);
        }
        break;
    }
    case tkFloat:
        if (EqualsAncestor(instance, prop))
            return;
        WritePropName(prop.Name);
        WriteFloat(prop.GetFloat(instance));
        break;
    case tkString:
    case tkLString:
        if (EqualsAncestor(instance, prop))
            return;
        WritePropName(prop.Name);
        WriteString(prop.GetStr(instance));
        break;
    case tkWString:
        if (EqualsAncestor(instance, prop))
            return;
        WritePropName(prop.Name);
        WriteWideString(prop.GetWStr(instance));
        break;
    case tkClass: {
        TObject* value = prop.GetObj(instance);
        if (value == nullptr)
            return;
        // The collection test comes before the component test, and a collection writes its name
        // and vaCollection list even with no items.
        if (auto* collection = dynamic_cast<TCollection*>(value)) {
            WritePropName(prop.Name);
            WriteCollection(collection);
        } else if (type.ClassType->InheritsFrom(TComponent::StaticClass())) {
            // A component property is a reference: only its name is written, and one that yields
            // no name is left out.
            const AnsiString name = ReferenceName(static_cast<TComponent*>(dynamic_cast<TComponent*>(value)));
            if (name.empty())
                return;
            WritePropName(prop.Name);
            WriteIdent(name);
        } else if (auto* strings = dynamic_cast<TStrings*>(value)) {
            // An empty string list writes nothing; otherwise its name is the path plus ".Strings"
            // and each line is a string value inside the list.
            if (strings->Count() == 0)
                return;
            WriteStr(propPath_ + prop.Name + ".Strings");
            WriteListBegin();
            for (int i = 0; i < strings->Count(); ++i)
                WriteString(strings->Strings(i));
            WriteListEnd();
        } else if (auto* persistent = dynamic_cast<TPersistent*>(value)) {
            // A plain persistent sub-object has no entry of its own: its properties are written
            // with "Prop." added to the path. Its ancestor is the same property of the current
            // ancestor when that ancestor's class matches the instance's, else none; both come
            // back on exit.
            TRestoreOnExit restorePath(propPath_);
            TRestoreOnExit restoreAncestor(ancestor_);
            if (ancestor_ != nullptr && ancestor_->ClassType() == instance->ClassType())
                ancestor_ = dynamic_cast<TPersistent*>(prop.GetObj(ancestor_));
            else
                ancestor_ = nullptr;
            propPath_ += prop.Name + ".";
            WriteProperties(persistent);
        }
        break;
    }
    case tkMethod: {
        const TMethod method = prop.GetMethod(instance);
        if (!method.Assigned())
            return;
        // An event is written as the name PublishedMethodName finds on root_; an unassigned
        // handler or one with no name found writes nothing.
        const AnsiString name = PublishedMethodName(root_, method);
        if (name.empty())
            return;
        WritePropName(prop.Name);
        WriteIdent(name);
        break;
    }
    default: break;
    }
}

void TWriter::WriteCollection(TCollection* collection)
{
    WriteValue(vaCollection);
    {
        // Inside the list the path is cleared and there is no ancestor, so item properties use
        // bare names and are compared with defaults; each item sits between vaList and vaNull, and
        // both are restored before the closing vaNull.
        TRestoreOnExit restorePath(propPath_);
        TRestoreOnExit restoreAncestor(ancestor_);
        propPath_.clear();
        ancestor_ = nullptr;
        for (int i = 0; i < collection->Count(); ++i) {
            WriteListBegin();
            WriteProperties(collection->Items(i));
            WriteListEnd();
        }
    }
    WriteListEnd();
}

void TWriter::DefineProperty(const AnsiString& name, const TReaderProc&, const TWriterProc& writeData, bool hasData)
{
    // Written only when hasData is set and a writer callback exists; the reader callback is not
    // used here.
    if (hasData && writeData) {
        WritePropName(name);
        writeData(*this);
    }
}

void TWriter::DefineBinaryProperty(const AnsiString& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData)
{
    if (hasData && writeData) {
        WritePropName(name);
        // The callback fills a memory stream first, so the byte count is known for the vaBinary
        // length before the data.
        TMemoryStream data;
        writeData(data);
        WriteBinary(data.Memory(), data.Size());
    }
}

void WriteComponentToStream(TStream& stream, TComponent* root)
{
    // A whole form stream with no ancestor, so every property is compared with its default.
    TWriter writer(stream);
    writer.WriteRootComponent(root);
}
