// The registry of classes by name.
#include "platform/classes/ClassRegistry.h"

#include "platform/classes/Filer.h"
#include "platform/rtl/Exception.h"

#include <map>

namespace {

// The map is a function-local static, so it is built on the first call whatever order the units
// initialise in.
std::map<AnsiString, TClass>& Registry()
{
    static std::map<AnsiString, TClass> registry;
    return registry;
}

}  // namespace

void RegisterClass(TClass cls)
{
    // Keys are upper-cased, so "TButton" and "tbutton" share one entry; UnRegisterClass and
    // GetClass build the same key.
    const AnsiString key = UpperCase(cls->ClassName());
    auto [it, inserted] = Registry().emplace(key, cls);
    // emplace leaves an existing entry untouched, so registering the same class again changes
    // nothing.
    if (!inserted && it->second != cls)
        throw EFilerError("A class named " + cls->ClassName() + " already exists");
}

void RegisterClasses(std::initializer_list<TClass> classes)
{
    for (TClass cls : classes)
        RegisterClass(cls);
}

void UnRegisterClass(TClass cls)
{
    auto it = Registry().find(UpperCase(cls->ClassName()));
    // Only the class that holds the name loses it; unregistering a different class with the same
    // name leaves the entry.
    if (it != Registry().end() && it->second == cls)
        Registry().erase(it);
}

void UnRegisterClasses(std::initializer_list<TClass> classes)
{
    for (TClass cls : classes)
        UnRegisterClass(cls);
}

TClass GetClass(std::string_view className)
{
    auto it = Registry().find(UpperCase(className));
    return it == Registry().end() ? nullptr : it->second;
}

TClass FindClass(std::string_view className)
{
    TClass cls = GetClass(className);
    if (cls == nullptr)
        throw EClassNotFound("Class " + AnsiString(className) + " not found");
    return cls;
}
