// Raising database errors, with the component name in front.
#include "platform/db/DatabaseError.h"

#include "platform/classes/Component.h"

// Builds the error text by putting the component's name and ": " in front of the message, then
// raises it. DatabaseErrorFmt formats first and passes on the same component. A null component or
// an empty name leaves the message as it is.
AnsiString DatabaseErrorText(std::string_view message, const TComponent* component)
{
    if (component != nullptr && !component->Name().empty())
        return component->Name() + ": " + AnsiString(message);
    return AnsiString(message);
}

void DatabaseError(std::string_view message, const TComponent* component)
{
    throw EDatabaseError(DatabaseErrorText(message, component));
}

void DatabaseErrorFmt(std::string_view format, std::initializer_list<FormatArg> args, const TComponent* component)
{
    DatabaseError(FormatArgs(format, std::span<const FormatArg>(args.begin(), args.size())), component);
}
