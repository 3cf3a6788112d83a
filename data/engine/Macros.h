// Macros: named text pieces that SQL refers to as the macro character
// followed by a name ("&order"). A command or dataset rebuilds its macro
// collection from its SQL text (Scan) and replaces every reference by the
// macro's value when it makes the final text (Expand). Parameters are found
// after expansion, so a macro value may itself hold parameters.
//
// Ownership: TMacros owns its macros; its owner (a command or dataset) is not
// owned and hears changes through TMacroOwner.
#pragma once

#include "platform/classes/Collection.h"
#include "platform/rtl/DateTime.h"

#include <functional>
#include <memory>

class TMacro;
class TParser;
class TStream;

// What a command or dataset implements to re-assemble its SQL when a macro
// changes. A dataset skips the work when it is active and its SQL does not
// refer to the macro (`macro` is none for a change of the whole collection).
class TMacroOwner {
public:
    virtual ~TMacroOwner() = default;
    virtual void MacroChanged(TMacro* macro) = 0;
};

class TMacro : public TCollectionItem {
    MG_CLASS(TMacro, TCollectionItem)

    explicit TMacro(TCollection* collection);
    static void Publish(TPublisher<TMacro>& p);

    [[nodiscard]] const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& value) { name_ = value; }
    [[nodiscard]] const AnsiString& Value() const { return value_; }
    void SetValue(const AnsiString& value);
    [[nodiscard]] bool Active() const { return active_; }
    void SetActive(bool value);

    // A quoted text: the setter writes 'S' with quotes and backslashes in S
    // escaped by a backslash; the getter gives the trimmed value without
    // its quotes, the escapes undone.
    [[nodiscard]] AnsiString AsString() const;
    void SetAsString(const AnsiString& value);
    [[nodiscard]] TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    // Numbers are not quoted; a bad text raises EConvertError.
    [[nodiscard]] double AsFloat() const;
    void SetAsFloat(double value);
    [[nodiscard]] int32_t AsInteger() const;
    void SetAsInteger(int32_t value);

    // Name (exact), value and active flag all equal.
    [[nodiscard]] bool IsEqual(const TMacro& other) const;
    [[nodiscard]] AnsiString GetDisplayName() override;

protected:
    void AssignTo(TPersistent* dest) override;

private:
    void NotifyOwner();

    AnsiString name_;
    AnsiString value_;
    bool active_ = true;
};

// Makes the lexer that Scan and Expand read SQL with.
using TParserFactory = std::function<std::unique_ptr<TParser>(const AnsiString& text)>;

class TMacros : public TOwnedCollection {
    MG_CLASS(TMacros, TOwnedCollection)

    explicit TMacros(TPersistent* owner = nullptr);

    [[nodiscard]] TMacro* Items(int index) const { return static_cast<TMacro*>(TCollection::Items(index)); }
    [[nodiscard]] TMacro* operator[](int index) const { return Items(index); }
    // The first macro of that name, any case, or none.
    [[nodiscard]] TMacro* FindMacro(std::string_view name) const;
    // Raises "Macro <name> not found." for the owner component.
    [[nodiscard]] TMacro* MacroByName(std::string_view name) const;
    // Each macro of `source` found here by name takes its name, value and
    // active flag.
    void AssignValues(const TMacros& source);
    // Same macros (name, value, active) in the same order.
    [[nodiscard]] bool IsEqual(const TMacros& other) const;

    // Rebuilds the collection from the references in `sql`; macros whose
    // names remain keep their values. Nothing changes (and nobody is told)
    // when the result equals the present collection.
    void Scan(const AnsiString& sql);
    // Replaces every reference to a known macro by its value (nothing for
    // an inactive one); everything else, string literals and a macro
    // character before no known name included, is copied unchanged.
    void Expand(AnsiString& sql) const;
    // The lexer class; the default is TParser.
    void SetParserClass(TParserFactory factory) { parserFactory_ = std::move(factory); }

    // The older stored form of the macro values ("Data"; read only).
    void DefineProperties(TFiler& filer) override;
    void ReadBinaryData(TStream& stream);

protected:
    void AssignTo(TPersistent* dest) override;
    void Update(TCollectionItem* item) override;

private:
    [[nodiscard]] std::unique_ptr<TParser> MakeParser(const AnsiString& text) const;

    TParserFactory parserFactory_;
};
