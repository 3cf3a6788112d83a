// TReader: reads a form stream into components, or single values for the
// defined properties of the classes that have them.
//
// Reading a root (ReadRootComponent, ReadComponentRes):
//   1. every component read enters csLoading and csReading;
//   2. a child is created by its registered class with the root as owner,
//      named, and given its parent (SetParentComponent) before its own
//      properties are read;
//   3. published properties are set through their setters; names that are
//      not published go to the instance's DefineProperties;
//   4. references to components by name are resolved after the whole root
//      is read (in the root, then through the global finders);
//   5. csReading is left, and Loaded() runs on every component in creation
//      order (the inherited Loaded leaves csLoading).
// Malformed input raises EReadError ("Invalid stream format", "Stream read
// error", "Error reading X.Y: ..."); an unknown class raises EClassNotFound.
#pragma once

#include "platform/classes/Filer.h"
#include "platform/rtl/Currency.h"

#include <functional>
#include <string_view>
#include <vector>

class TCollection;
class TPropInfo;
class TTypeInfo;

class TReader : public TFiler {
public:
    explicit TReader(TStream& stream);
    // A reader on a stream nested in another's data (a binary property holding
    // property lists): it shares the outer reader's root and its references
    // are resolved with the outer reader's.
    TReader(TStream& stream, TReader& outer);
    ~TReader() override;

    // --- Components -----------------------------------------------------------
    // Reads the signature and the root. Without a root, the stream's class
    // is created (it must be registered); the root is named from the stream.
    TComponent* ReadRootComponent(TComponent* root);
    // Reads one component header, its properties and its children, creating
    // it unless `component` is given. Owner and parent are the reader's.
    TComponent* ReadComponent(TComponent* component);
    // Reads "name = value" into a published or defined property of `instance`.
    void ReadProperty(TPersistent* instance);
    // Reads a collection's items (after its vaCollection marker).
    void ReadCollection(TCollection* collection);
    // Resolves the component references read so far.
    void FixupReferences();

    [[nodiscard]] TComponent* Owner() const { return owner_; }
    void SetOwner(TComponent* owner) { owner_ = owner; }
    [[nodiscard]] TComponent* Parent() const { return parent_; }
    void SetParent(TComponent* parent) { parent_ = parent; }

    // --- Values -----------------------------------------------------------------
    void ReadSignature();
    void ReadPrefix(int& flags, int& childPos);
    TValueType ReadValue();
    // The type of the next value, without consuming it.
    [[nodiscard]] TValueType NextValue();
    void CheckValue(TValueType expected);
    [[nodiscard]] bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    std::int32_t ReadInteger();
    std::int64_t ReadInt64();
    bool ReadBoolean();
    // Any float kind, or an integer.
    double ReadFloat();
    double ReadSingle();
    Currency ReadCurrency();
    double ReadDate();
    // Any string kind, converted to Windows-1252.
    AnsiString ReadString();
    WideString ReadWideString();
    char ReadChar();
    // An identifier; False, True, nil and Null come back as those words.
    AnsiString ReadIdent();
    // A bare length-prefixed string (names in headers and properties).
    AnsiString ReadStr();
    // A set value as a bit mask of the element type's ordinals.
    std::uint64_t ReadSet(const TTypeInfo& setType);
    // The bytes of a vaBinary value (after its marker).
    std::string ReadBinaryBlock();
    // Skips one value of any kind.
    void SkipValue();
    void Read(void* buffer, std::int64_t count);

    void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

private:
    struct Fixup {
        TObject* instance;
        const TPropInfo* prop;
        AnsiString name;
    };

    void ReadLastPart(TObject* target, std::string_view part);
    void ReadPropValue(TObject* instance, const TPropInfo& prop);
    void ReadStringsValue(TObject* strings);
    void ReadComponentBody(TComponent* component);
    TComponent* ResolveReference(const AnsiString& name) const;
    [[noreturn]] void PropertyError(const AnsiString& message) const;
    std::int64_t Remaining();

    TReader* outer_ = nullptr;
    TComponent* owner_ = nullptr;
    TComponent* parent_ = nullptr;
    TPersistent* instance_ = nullptr;  // the object whose property is being read
    AnsiString propName_;              // the defined property waiting for its reader
    AnsiString propPath_;              // the full name, for error texts
    std::vector<Fixup> fixups_;
    std::vector<TComponent*> loaded_;
    int depth_ = 0;
};

// Finds a component that is not in the root being read ("DataModule1.Query1"
// names its root first). Finders are asked in registration order.
using TFindGlobalComponent = std::function<TComponent*(const AnsiString& name)>;
int RegisterFindGlobalComponent(TFindGlobalComponent finder);
void UnregisterFindGlobalComponent(int id);
[[nodiscard]] TComponent* FindGlobalComponent(const AnsiString& name);

// Reads the form resource of `root`'s class (RT_RCDATA named after the class)
// into `root`. Answers false when there is no such resource.
bool ReadComponentRes(const AnsiString& resName, TComponent* root);
// Reads the form resource named after root's class; raises EResNotFound
// "Resource X not found" when there is none. The constructor path of forms
// and data modules.
void InitComponentFromResource(TComponent* root);
// Reads a whole binary form stream into `root` (or a new instance of the
// stream's registered class when root is null).
TComponent* ReadComponentFromStream(TStream& stream, TComponent* root);
