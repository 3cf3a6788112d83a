// TWriter: writes components and values as a binary form stream.
//
// Properties are written in declared order, ancestors' first; a property is
// skipped when its stored test says no or its value equals its default (or
// the ancestor's value when an Ancestor is set). Sub-objects are written as
// dotted names ("Font.Name"), collections as vaCollection lists, string lists
// as "X.Strings" lists, component references and events by name. Defined
// properties follow the published ones.
#pragma once

#include "platform/classes/Filer.h"
#include "platform/rtl/Currency.h"

#include <string_view>

class TCollection;
class TPropInfo;
class TTypeInfo;

class TWriter : public TFiler {
public:
    explicit TWriter(TStream& stream);
    // A writer on a stream nested in another's data; it shares the outer
    // writer's root.
    TWriter(TStream& stream, TWriter& outer);

    // --- Components -----------------------------------------------------------
    // The signature and the root with everything it reports as children.
    void WriteRootComponent(TComponent* root);
    void WriteDescendent(TComponent* root, TComponent* ancestor);
    void WriteComponent(TComponent* component);
    void WriteProperties(TPersistent* instance);
    void WriteProperty(TPersistent* instance, const TPropInfo& prop);
    void WriteCollection(TCollection* collection);

    // --- Values -----------------------------------------------------------------
    void WriteSignature();
    void WritePrefix(int flags, int childPos);
    void WriteValue(TValueType value);
    void WriteListBegin();
    void WriteListEnd();
    // The property name, behind the path of the sub-object being written.
    void WritePropName(std::string_view name);
    // In the fewest bytes that hold the value.
    void WriteInteger(std::int64_t value);
    void WriteBoolean(bool value);
    void WriteFloat(double value);
    void WriteSingle(float value);
    void WriteCurrency(Currency value);
    void WriteDate(double value);
    // Up to 255 bytes as vaString, longer as vaLString.
    void WriteString(std::string_view value);
    void WriteWideString(std::u16string_view value);
    void WriteUtf8String(std::string_view utf8);
    void WriteChar(char value);
    // False, True, nil and Null become their value types.
    void WriteIdent(std::string_view ident);
    // A bare length-prefixed string; longer than 255 bytes raises EWriteError.
    void WriteStr(std::string_view value);
    void WriteSet(const TTypeInfo& setType, std::uint64_t bits);
    void WriteBinary(const void* data, std::int64_t size);
    void Write(const void* buffer, std::int64_t count);

    void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

private:
    [[nodiscard]] AnsiString ReferenceName(TComponent* component) const;
    [[nodiscard]] bool EqualsAncestor(TObject* instance, const TPropInfo& prop) const;

    AnsiString propPath_;
    // The ancestor given for the root; Ancestor() follows the object being
    // written (the ancestor's component of the same name, its sub-object).
    TComponent* rootAncestor_ = nullptr;
};

// Writes `root` as a whole binary form stream.
void WriteComponentToStream(TStream& stream, TComponent* root);
