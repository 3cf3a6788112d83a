// TPersistent: objects that can be copied onto one another with Assign and
// whose published properties and defined properties can be streamed.
//
// Assign(Source) asks the source to copy itself (AssignTo) when the target
// does not know the source's class; the default AssignTo raises EConvertError
// "Cannot assign a <source class> to a <target class>". Owned sub-objects are
// copied with Assign, never shared.
#pragma once

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

class TFiler;

class TPersistent : public TObject {
    MG_CLASS(TPersistent, TObject)

    // Copies `source` onto this object. The inherited fallback asks the
    // source; a null source raises "Cannot assign a nil to a <class>".
    virtual void Assign(TPersistent* source);

    // "Owner.Name.Property" style path, used in stream error texts.
    [[nodiscard]] virtual AnsiString GetNamePath();

    // The object this one belongs to (a collection's owner, an item's
    // collection); nullptr when none.
    [[nodiscard]] virtual TPersistent* GetOwner() { return nullptr; }

    // Declares the properties streamed besides the published ones
    // (TFiler::DefineProperty / DefineBinaryProperty).
    virtual void DefineProperties(TFiler& filer);

protected:
    // Copies this object onto `dest`; the default raises the assign error.
    virtual void AssignTo(TPersistent* dest);
    // Raises EConvertError "Cannot assign a <source> to a <this class>".
    [[noreturn]] void AssignError(TPersistent* source);
};
