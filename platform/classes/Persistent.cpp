// TPersistent: Assign with its inherited fallback and the assign error.
#include "platform/classes/Persistent.h"

#include "platform/rtl/Exception.h"

void TPersistent::Assign(TPersistent* source)
{
    // Hands the copy to the source's AssignTo. Unless a subclass overrides it, that calls back
    // AssignError on this object, so the message names both classes.
    if (source != nullptr)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest)
{
    dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* source)
{
    // A null source is named "nil" in the message.
    const AnsiString sourceName = source != nullptr ? source->ClassName() : AnsiString("nil");
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

AnsiString TPersistent::GetNamePath()
{
    return ClassName();
}

void TPersistent::DefineProperties(TFiler&) {}
