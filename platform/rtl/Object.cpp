// The descriptor of TObject itself, virtual constructors and the destruction
// order that lets observers see a dying object whole.
#include "platform/rtl/Object.h"

#include "platform/rtl/Exception.h"

TClass TObject::StaticClass()
{
    static const TMetaClass meta("TObject", nullptr, nullptr, nullptr, &TObject::ClassDescription,
                                 &TObject::ClassLongDescription, &TObject::ClassEditorClass);
    return &meta;
}

TObject* TMetaClass::Create(TObject* owner) const
{
    if (factory_ == nullptr)
        throw EAbstractError("Cannot create an instance of abstract class " + name_);
    TObject* object = factory_(owner);
    if (object == nullptr)
        throw EAbstractError("Cannot create an instance of abstract class " + name_);
    object->AfterConstruction();
    return object;
}

void TObject::operator delete(TObject* object, std::destroying_delete_t)
{
    // The object is still whole here: BeforeDestruction may call virtual
    // functions and observers may still dynamic_cast it.
    object->BeforeDestruction();
    void* whole = dynamic_cast<void*>(object);
    object->~TObject();
    ::operator delete(whole);
}
